// The client's shared globals go back to their start values between in-process tests.
#include <gtest/gtest.h>

#include "base/Global.h"

namespace {

// Gives the client's globals values that differ from their start values, calls ResetClientGlobals
// and then checks them one by one. The first block matters as much as the last: a global still at
// its start value there would pass even if the reset forgot it. A global added to the reset
// therefore needs a line in both blocks.
TEST(ClientGlobals, ResetGivesEveryGlobalItsStartValue) {
    DWORD hp[2] = {5, 9};
    g_nScreenWidth = g_nScreenHeight = g_nScreenBpp = 1;
    g_bFullScreen = g_nSceneOption = g_nShadowOption = g_nWorldOption = 7;
    g_vecPackage = {"Scene"};
    g_strLoginServer = "host";
    g_btGameServerNum = 3;
    for (std::string& server : g_strGameServer) server = "game";
    g_btServerIndex = 19;
    g_strSession1 = g_strSession2 = "session";
    g_dwMyID = 1000;
    g_strMyName = "kim";
    g_btMyKind = 1;
    for (WORD& look : g_awMyLook) look = 4;
    // Points at a local array that ends with this test, so without the reset later tests would
    // find a dangling pointer here.
    g_pdwMyHP = hp;
    g_dwMyMP = g_dwMyMaxMP = 50;
    for (WORD& level : g_awMyClassLevel) level = 2;
    for (ClassExp& exp : g_aMyClassExp) exp = ClassExp{10, 20};
    for (WORD& value : g_awMyTypeValue) value = 3;
    g_dwMyCha = g_dwMyInfo1 = g_dwMyInfo2 = 8;
    g_btMySpeed = 2;
    g_wMyVehicle = 12;
    g_btMyJob = 5;
    g_dwMyGuildID = 77;
    g_strMyGuild = "guild";
    g_btTargetType = 2;
    g_dwTargetID = 40;
    g_szEventName[0] = 'B';
    // A mark far from the front shows whether the buffer itself is cleared: a terminator at index
    // 0 alone would empty the string but leave this Z for the loop below to find.
    g_szEventName[63] = 'Z';
    g_nEventType = 201;
    g_dwEventParam1 = g_dwEventParam2 = 6;
    g_mapIDState[3] = 1;

    ResetClientGlobals();

    EXPECT_EQ(g_nScreenWidth, 800);
    EXPECT_EQ(g_nScreenHeight, 600);
    EXPECT_EQ(g_nScreenBpp, 32);
    EXPECT_EQ(g_bFullScreen, 0);
    EXPECT_EQ(g_nSceneOption, 0);
    // This option starts at 1 while its neighbours start at 0, so the group cannot simply be
    // zeroed.
    EXPECT_EQ(g_nShadowOption, 1);
    EXPECT_EQ(g_nWorldOption, 0);
    EXPECT_TRUE(g_vecPackage.empty());
    EXPECT_EQ(g_strLoginServer, "");
    EXPECT_EQ(g_btGameServerNum, 0);
    for (const std::string& server : g_strGameServer) EXPECT_EQ(server, "");
    EXPECT_EQ(g_btServerIndex, 0);
    EXPECT_EQ(g_strSession1, "");
    EXPECT_EQ(g_strSession2, "");
    EXPECT_EQ(g_dwMyID, 0u);
    EXPECT_EQ(g_strMyName, "");
    EXPECT_EQ(g_btMyKind, 0);
    for (WORD look : g_awMyLook) EXPECT_EQ(look, 0);
    EXPECT_EQ(g_pdwMyHP, nullptr);
    EXPECT_EQ(g_dwMyMP, 0u);
    EXPECT_EQ(g_dwMyMaxMP, 0u);
    for (WORD level : g_awMyClassLevel) EXPECT_EQ(level, 0);
    for (const ClassExp& exp : g_aMyClassExp) {
        EXPECT_EQ(exp.dwExp, 0u);
        EXPECT_EQ(exp.dwExpMax, 0u);
    }
    for (WORD value : g_awMyTypeValue) EXPECT_EQ(value, 0);
    EXPECT_EQ(g_dwMyCha, 0u);
    EXPECT_EQ(g_dwMyInfo1, 0u);
    EXPECT_EQ(g_dwMyInfo2, 0u);
    EXPECT_EQ(g_btMySpeed, 0);
    EXPECT_EQ(g_wMyVehicle, 0);
    EXPECT_EQ(g_btMyJob, 0);
    EXPECT_EQ(g_dwMyGuildID, 0u);
    EXPECT_EQ(g_strMyGuild, "");
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    for (char c : g_szEventName) EXPECT_EQ(c, 0);
    EXPECT_EQ(g_nEventType, 0);
    EXPECT_EQ(g_dwEventParam1, 0u);
    EXPECT_EQ(g_dwEventParam2, 0u);
    EXPECT_TRUE(g_mapIDState.empty());
}

}  // namespace
