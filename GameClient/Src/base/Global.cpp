/*
 * Defines the client's shared state with its start values and a function that restores them. The
 * reset repeats those values by hand, so a changed default or a new variable has to be entered in
 * both places. It leaves the window handle and the service pointers (GUI, input, scene, sound,
 * media, item information) as they are.
 */
#include "base/Global.h"

int g_nScreenWidth = 800;
int g_nScreenHeight = 600;
int g_nScreenBpp = 32;
int g_bFullScreen = 0;
int g_nSceneOption = 0;
// SetVideo stores the reverse of the script's argument: 0 gives 1 and any other number gives 0.
int g_nShadowOption = 1;
int g_nWorldOption = 0;

std::vector<std::string> g_vecPackage;

HWND g_hWnd = nullptr;
UInterface* g_pGUI = nullptr;
Input* g_pInput = nullptr;
Scene* g_pScene = nullptr;
SoundMgr* g_pSoundMgr = nullptr;
MediaPlayer* g_pMediaPlayer = nullptr;
ItemInfoMgr* g_pItemInfoMgr = nullptr;

std::string g_strLoginServer;
// SetLoginServer keeps the script's count here even above NUM_GAMESERVER but fills at most that
// many entries, so a loop over the table needs both bounds.
BYTE g_btGameServerNum = 0;
std::string g_strGameServer[NUM_GAMESERVER];
BYTE g_btServerIndex = 0;
std::string g_strSession1;
std::string g_strSession2;

DWORD g_dwMyID = 0;
std::string g_strMyName;
BYTE g_btMyKind = 0;
WORD g_awMyLook[6] = {};
DWORD* g_pdwMyHP = nullptr;
DWORD g_dwMyMP = 0;
DWORD g_dwMyMaxMP = 0;
WORD g_awMyClassLevel[4] = {};
ClassExp g_aMyClassExp[4] = {};
WORD g_awMyTypeValue[3] = {};
DWORD g_dwMyCha = 0;
DWORD g_dwMyInfo1 = 0;
DWORD g_dwMyInfo2 = 0;
BYTE g_btMySpeed = 0;
WORD g_wMyVehicle = 0;
BYTE g_btMyJob = 0;
DWORD g_dwMyGuildID = 0;
std::string g_strMyGuild;
DWORD g_adwColorGuild[6] = {};

BYTE g_btTargetType = 0;
DWORD g_dwTargetID = 0;
char g_szEventName[64] = {};
int g_nEventType = 0;
DWORD g_dwEventParam1 = 0;
DWORD g_dwEventParam2 = 0;
std::map<WORD, BYTE> g_mapIDState;
BOOL g_bSpiritGuide = 1;

void ResetClientGlobals() {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    g_nScreenBpp = 32;
    g_bFullScreen = 0;
    g_nSceneOption = 0;
    g_nShadowOption = 1;
    g_nWorldOption = 0;

    // AddPackage only appends, so without this a second start-up in the same process would list
    // its packages after the first one's.
    g_vecPackage.clear();

    g_strLoginServer.clear();
    g_btGameServerNum = 0;
    for (std::string& server : g_strGameServer) server.clear();
    g_btServerIndex = 0;
    g_strSession1.clear();
    g_strSession2.clear();

    g_dwMyID = 0;
    g_strMyName.clear();
    g_btMyKind = 0;
    for (WORD& look : g_awMyLook) look = 0;
    // Only the pointer is dropped; the values it points to are not freed here.
    g_pdwMyHP = nullptr;
    g_dwMyMP = 0;
    g_dwMyMaxMP = 0;
    for (WORD& level : g_awMyClassLevel) level = 0;
    for (ClassExp& exp : g_aMyClassExp) exp = ClassExp{};
    for (WORD& value : g_awMyTypeValue) value = 0;
    g_dwMyCha = 0;
    g_dwMyInfo1 = 0;
    g_dwMyInfo2 = 0;
    g_btMySpeed = 0;
    g_wMyVehicle = 0;
    g_btMyJob = 0;
    g_dwMyGuildID = 0;
    g_strMyGuild.clear();
    for (DWORD& guild : g_adwColorGuild) guild = 0;

    g_btTargetType = 0;
    g_dwTargetID = 0;
    for (char& c : g_szEventName) c = 0;
    g_nEventType = 0;
    g_dwEventParam1 = 0;
    g_dwEventParam2 = 0;
    g_mapIDState.clear();
    g_bSpiritGuide = 1;
}
