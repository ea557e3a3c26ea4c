// The configuration scripts: one bare Lua state that holds nothing but SetVideo, SetLoginServer and
// AddPackage, which set the video settings, the server table and the package list (Global.h).
#pragma once
#include <cstddef>

#include "Platform/WinTypes.h"

struct lua_State;

extern lua_State* g_pLuaVM;  // null before start-up and after CloseScript

// A real script needs a few MB and some million instructions; a script past either limit fails, so a
// hostile one cannot exhaust the machine or hang start-up.
constexpr size_t SCRIPT_MEMORY_LIMIT = 64u * 1024 * 1024;      // bytes held by the whole state
constexpr long long SCRIPT_INSTRUCTION_BUDGET = 100'000'000;  // per file

// Opens the state into g_pLuaVM and registers the three functions; 0 after the error box when the
// state cannot be opened.
BOOL RegisterScriptFunctions();
// Loads and runs one chunk in the state, as source text only: binary chunks are not verified by the
// library, so a damaged one could crash the client. The script's error goes to stderr.
BOOL RunScriptFile(const char* fileName);
void CloseScript();

// A script number as an int: truncated toward zero, clamped to the int range, NaN 0.
int ScriptNumberToInt(double value);
