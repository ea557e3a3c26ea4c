#include "base/Script.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <lauxlib.h>
#include <lua.h>

#include "base/ErrLog.h"
#include "base/Global.h"
#include "Platform/Files.h"

lua_State* g_pLuaVM = nullptr;

namespace {

// 스크립트 엔진 초기화 실패 / 스크립트 엔진 초기화 실패입니다.
constexpr char SCRIPT_ENGINE_FAILED[] = "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xa3\xc1\xf8 \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";
constexpr char SCRIPT_ENGINE_FAILED_BOX[] =
    "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xa3\xc1\xf8 \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";

// The hook runs every HOOK_STEP instructions and counts them against the budget.
constexpr int HOOK_STEP = 1000;
constexpr char BUDGET_EXCEEDED[] = "script ran past its instruction budget";

// What the state holds and what the running file has executed; the allocator's user data.
struct ScriptLimits {
    size_t bytes = 0;
    long long instructions = 0;
};
ScriptLimits s_limits;

void* LimitedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* limits = static_cast<ScriptLimits*>(ud);
    const size_t old = ptr ? osize : 0;  // without a block, osize names the kind of object
    if (nsize == 0) {
        std::free(ptr);
        limits->bytes -= old;
        return nullptr;
    }
    // The library relies on shrinking never failing.
    if (nsize > old && nsize - old > SCRIPT_MEMORY_LIMIT - limits->bytes) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    limits->bytes = limits->bytes - old + nsize;
    return block;
}

void CountInstructions(lua_State* L, lua_Debug*) {
    s_limits.instructions += HOOK_STEP;
    if (s_limits.instructions <= SCRIPT_INSTRUCTION_BUDGET) return;
    luaL_where(L, 0);  // inside a hook, level 0 is the running script
    lua_pushstring(L, BUDGET_EXCEEDED);
    lua_concat(L, 2);
    lua_error(L);
}

int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    std::fflush(stderr);
    return 0;  // the library aborts
}

int ArgInt(lua_State* L, int index) {
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L, index, &isNumber);
    return isNumber ? ScriptNumberToInt(static_cast<double>(value)) : 0;
}

// Scripts always pass strings; anything else reads as "".
std::string ArgString(lua_State* L, int index) {
    if (!lua_isstring(L, index)) return {};
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

int SetVideo(lua_State* L) {
    g_nScreenWidth = ArgInt(L, 1);
    g_nScreenHeight = ArgInt(L, 2);
    g_nScreenBpp = ArgInt(L, 3);
    g_bFullScreen = ArgInt(L, 4);
    g_nSceneOption = ArgInt(L, 5);
    g_nShadowOption = ArgInt(L, 6) == 0 ? 1 : 0;
    g_nWorldOption = ArgInt(L, 7);
    lua_pushinteger(L, 1);
    return 1;
}

int SetLoginServer(lua_State* L) {
    g_strLoginServer = ArgString(L, 1);
    g_btGameServerNum = static_cast<BYTE>(ArgInt(L, 2));
    LOG_ASSERT(g_btGameServerNum <= NUM_GAMESERVER);
    // The table has room for NUM_GAMESERVER entries; a larger count stores only those.
    const int count = g_btGameServerNum < NUM_GAMESERVER ? g_btGameServerNum : NUM_GAMESERVER;
    for (int i = 0; i < count; ++i) g_strGameServer[i] = ArgString(L, i + 3);
    lua_pushinteger(L, 1);
    return 1;
}

int AddPackage(lua_State* L) {
    std::string name = ArgString(L, 1);
    if (!name.empty()) g_vecPackage.push_back(std::move(name));
    lua_pushinteger(L, 1);
    return 1;
}

}  // namespace

int ScriptNumberToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

BOOL RegisterScriptFunctions() {
    LOG_ASSERT(NULL == g_pLuaVM);
    CloseScript();
    // No standard library is opened: the scripts see the three functions and nothing else.
    s_limits = ScriptLimits{};
    g_pLuaVM = lua_newstate(LimitedAlloc, &s_limits);
    if (!g_pLuaVM) {
        LOG_ASSERT_MSG(SCRIPT_ENGINE_FAILED);
        ShowErrorBox(SCRIPT_ENGINE_FAILED_BOX);
        return FALSE;
    }
    lua_atpanic(g_pLuaVM, Panic);
    lua_sethook(g_pLuaVM, CountInstructions, LUA_MASKCOUNT, HOOK_STEP);
    lua_register(g_pLuaVM, "SetVideo", SetVideo);
    lua_register(g_pLuaVM, "SetLoginServer", SetLoginServer);
    lua_register(g_pLuaVM, "AddPackage", AddPackage);
    return TRUE;
}

BOOL RunScriptFile(const char* fileName) {
    if (!g_pLuaVM || !fileName) return FALSE;
    const std::string path = Platform::ResolvePath(fileName);
    s_limits.instructions = 0;
    if (luaL_loadfilex(g_pLuaVM, path.c_str(), "t") != LUA_OK ||
        lua_pcall(g_pLuaVM, 0, LUA_MULTRET, 0) != LUA_OK) {
        const char* text = lua_tostring(g_pLuaVM, -1);
        const std::string message = text ? text : "(script error)";
        // A refused binary chunk and a memory error carry no position: name the file.
        if (message.find(path) == std::string::npos)
            std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
        else
            std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        lua_settop(g_pLuaVM, 0);
        return FALSE;
    }
    lua_settop(g_pLuaVM, 0);
    return TRUE;
}

void CloseScript() {
    if (g_pLuaVM) lua_close(g_pLuaVM);
    g_pLuaVM = nullptr;
}
