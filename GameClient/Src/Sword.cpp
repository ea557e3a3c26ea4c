/*
 * Defines the global sword-trace pointer, which is null at start.
 */
#include "Sword.h"

CSwordTrace* g_pSwordTrace = nullptr;
