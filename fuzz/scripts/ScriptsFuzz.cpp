// The three configuration scripts through the real script runner, as start-up runs them: one state,
// "./config.ini", "./server.ini" and "./start.lua" in this order, the first that fails stops the rest.
//
// Input: the three files' texts, separated by NUL bytes (missing parts are empty files; a fourth part
// and beyond go into "start.lua" with their NULs).
#include <cstdint>
#include <string>

#include "base/Global.h"
#include "base/Script.h"
#include "fuzz/FuzzFolder.h"

namespace {

constexpr const char* kFiles[] = {"config.ini", "server.ini", "start.lua"};
constexpr const char* kRunNames[] = {"./config.ini", "./server.ini", "./start.lua"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-scripts-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? input.find('\0', start) : std::string::npos;
        if (end == std::string::npos) end = input.size();
        const std::string part = start < input.size() ? input.substr(start, end - start) : std::string();
        if (!FuzzFolder::Write(reinterpret_cast<const uint8_t*>(part.data()), part.size(), kFiles[i])) return 0;
        start = end + 1;
    }
    g_vecPackage.clear();
    if (!RegisterScriptFunctions()) __builtin_trap();
    for (const char* file : kRunNames)
        if (!RunScriptFile(file)) break;
    // Whatever ran, the state still answers and closes, and no package has an empty name.
    if (!g_pLuaVM) __builtin_trap();
    for (const std::string& name : g_vecPackage)
        if (name.empty()) __builtin_trap();
    CloseScript();
    FuzzFolder::ForgetLog();
    return 0;
}
