/*
 * Defines three global state pointers, all null at start.
 */
#include "ActionMgr.h"

CCharacterState* g_pCharacterState = nullptr;
CMonsterState* g_pMonsterState = nullptr;
CVehicleState* g_pVehicleState = nullptr;
