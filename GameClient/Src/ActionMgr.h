// The character, monster and vehicle motion tables (placeholder until their loaders land; their owner
// extends this file, keeping these names). The intro scene makes them; shutdown destroys them.
#pragma once
#include "Common/GlobalMemory.h"

class CCharacterState : public CGlobalMemoryObject {
public:
    CCharacterState() = default;
    ~CCharacterState() = default;
};

class CMonsterState : public CGlobalMemoryObject {
public:
    CMonsterState() = default;
    ~CMonsterState() = default;
};

class CVehicleState : public CGlobalMemoryObject {
public:
    CVehicleState() = default;
    ~CVehicleState() = default;
};

extern CCharacterState* g_pCharacterState;
extern CMonsterState* g_pMonsterState;
extern CVehicleState* g_pVehicleState;
