// Puts the client's globals back to their values at program start, between in-process tests.
#pragma once
#include "app/Global.h"

namespace ClientTest {

inline void ResetClientState() {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    g_nScreenBpp = 32;
    g_bFullScreen = 0;
    g_nSceneOption = 0;
    g_nShadowOption = 1;
    g_nWorldOption = 0;
    g_vecPackage.clear();
    g_strLoginServer.clear();
    g_btGameServerNum = 0;
    for (std::string& server : g_strGameServer) server.clear();
    g_btServerIndex = 0;
}

}  // namespace ClientTest
