// The configuration scripts: one bare Lua state that holds nothing but SetVideo, SetLoginServer and
// AddPackage, which set the video settings, the server table and the package list (Global.h).
#pragma once
#include "Platform/WinTypes.h"

struct lua_State;

extern lua_State* g_pLuaVM;  // null before start-up and after CloseScript

// Opens the state into g_pLuaVM and registers the three functions; 0 after the error box when the
// state cannot be opened.
BOOL RegisterScriptFunctions();
// Loads and runs one chunk (source or precompiled) in the state; the script's error goes to stderr.
BOOL RunScriptFile(const char* fileName);
void CloseScript();

// A script number as an int: truncated toward zero, clamped to the int range, NaN 0.
int ScriptNumberToInt(double value);
