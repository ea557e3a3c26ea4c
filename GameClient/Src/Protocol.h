// Message types of the login and game servers: CS_ requests from the client, SC_ messages to it.
#pragma once
#include "Platform/WinTypes.h"

// Requests.
constexpr WORD CS_KEEP_ALIVE = 0;  // no fields: the 4 bytes 04 00 00 00
