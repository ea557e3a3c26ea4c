// "Launcher/server.txt" through the launcher's server list.
#include "fuzz/FuzzFolder.h"
#include "launcher/LauncherTexts.h"
#include "launcher/ServerList.h"

// Turns each input into the server list file, loads it with a fresh CServerList and walks its
// pages, areas and servers. A broken rule traps, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-servers");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, kServerListFile);
    CServerList list;
    // Any bytes, even none at all, must load.
    if (!list.Load()) __builtin_trap();
    // Servers are numbered in file order across pages and areas; names fit their room.
    int next = 0;
    for (int page = 0; page < list.GetPageCount(); ++page) {
        for (int area = 0; area < list.GetAreaCount(page); ++area) {
            const CServerArea* a = list.GetArea(page, area);
            if (!a || a->m_strName.size() >= CServerList::kNameRoom) __builtin_trap();
            int position = 0;
            for (const auto& [at, server] : a->m_servers) {
                // position restarts in each area while next runs on: areas of 2 and 3 servers have
                // keys 0-1 and 0-2 but indexes 0-1 and 2-4.
                if (at != position++ || server.m_nIndex != next++ || server.m_strName.size() >= CServerList::kNameRoom)
                    __builtin_trap();
            }
        }
        if (list.GetArea(page, list.GetAreaCount(page))) __builtin_trap();
    }
    if (next != list.GetServerCount() || list.GetAreaCount(list.GetPageCount()) != 0) __builtin_trap();
    return 0;
}
