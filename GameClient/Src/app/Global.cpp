/*
 * Defines the client's shared global values and what they hold at start: display settings,
 * packages, servers, the player's own data, and the current target and event.
 */
#include "app/Global.h"

// These video values hold until a configuration script calls SetVideo.
int g_nScreenWidth = 800;
int g_nScreenHeight = 600;
int g_nScreenBpp = 32;
int g_bFullScreen = 0;
int g_nSceneOption = 0;
int g_nShadowOption = 1;
int g_nWorldOption = 0;

std::vector<std::string> g_vecPackage;

std::string g_strLoginServer;
BYTE g_btGameServerNum = 0;
std::string g_strGameServer[NUM_GAMESERVER];
BYTE g_btServerIndex = 0;
std::string g_strSession1;
std::string g_strSession2;

DWORD g_dwMyID = 0;
std::string g_strMyName;
BYTE g_btMyKind = 0;
WORD g_awMyLook[6] = {};
// Unlike g_dwMyMP this is a pointer, null at start, so test it before reading through it.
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

BYTE g_btTargetType = 0;
DWORD g_dwTargetID = 0;
char g_szEventName[64] = {};
int g_nEventType = 0;
DWORD g_dwEventParam1 = 0;
DWORD g_dwEventParam2 = 0;
std::map<WORD, BYTE> g_mapIDState;
