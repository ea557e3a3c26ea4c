// The network client (placeholder until the network client lands; its owner replaces this file,
// keeping these names).
#pragma once
#include "Common/GlobalMemory.h"

class CClient : public CGlobalMemoryObject {
public:
    CClient();
    ~CClient();
    void Close();
};

extern CClient* g_pClient;
