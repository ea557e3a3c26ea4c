// Start-up and shutdown of the client.
#pragma once
#include <string>

#include "Platform/WinTypes.h"

class CSceneBase;

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow);
