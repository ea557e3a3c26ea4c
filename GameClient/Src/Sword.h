// The weapon-trace table (placeholder until its loader lands; its owner extends this file, keeping these names).
#pragma once
#include "Common/GlobalMemory.h"

class CSwordTrace : public CGlobalMemoryObject {
public:
    CSwordTrace() = default;
    ~CSwordTrace() = default;
};

extern CSwordTrace* g_pSwordTrace;
