/*
 * Defines the global client pointer, null at start, and the client's members.
 */
#include "Client.h"

CClient* g_pClient = nullptr;

CClient::CClient() = default;
CClient::~CClient() { Close(); }
void CClient::Close() {}
