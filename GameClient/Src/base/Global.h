// The program-wide state the scenes, the creatures and the message handlers share, and the video
// settings and package list the configuration scripts set. One definition each, in Global.cpp.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Platform/WinTypes.h"

constexpr int NUM_GAMESERVER = 20;

// Video settings (SetVideo); these are the values when no script sets them.
extern int g_nScreenWidth;    // 800
extern int g_nScreenHeight;   // 600
extern int g_nScreenBpp;      // 32
extern int g_bFullScreen;     // 0: a window
extern int g_nSceneOption;    // 0
extern int g_nShadowOption;   // 1
extern int g_nWorldOption;    // 0

// Component packages in the order the scripts named them (AddPackage).
extern std::vector<std::string> g_vecPackage;

// Servers and the login server's hand-over.
extern std::string g_strLoginServer;
extern BYTE g_btGameServerNum;
extern std::string g_strGameServer[NUM_GAMESERVER];
extern BYTE g_btServerIndex;  // 0 to 19, from "si.tmp"
extern std::string g_strSession1;
extern std::string g_strSession2;

// The own character, as the own-character message and its updates give it.
struct ClassExp {
    DWORD dwExp;
    DWORD dwExpMax;
};
extern DWORD g_dwMyID;
extern std::string g_strMyName;
extern BYTE g_btMyKind;
extern WORD g_awMyLook[6];
extern DWORD* g_pdwMyHP;  // {current, maximum}
extern DWORD g_dwMyMP;
extern DWORD g_dwMyMaxMP;
extern WORD g_awMyClassLevel[4];
extern ClassExp g_aMyClassExp[4];
extern WORD g_awMyTypeValue[3];
extern DWORD g_dwMyCha;
extern DWORD g_dwMyInfo1;
extern DWORD g_dwMyInfo2;
extern BYTE g_btMySpeed;
extern WORD g_wMyVehicle;  // 0: on foot
extern BYTE g_btMyJob;
extern DWORD g_dwMyGuildID;
extern std::string g_strMyGuild;
// The guilds of the last guild-colour message, in message order (0: none); each character colours its
// guild title from them.
extern DWORD g_adwColorGuild[6];

// The current target and the GUI event of this frame.
extern BYTE g_btTargetType;  // 0 none, 1 character, 2 monster
extern DWORD g_dwTargetID;
extern char g_szEventName[64];
extern int g_nEventType;
extern DWORD g_dwEventParam1;
extern DWORD g_dwEventParam2;
extern std::map<WORD, BYTE> g_mapIDState;

// The spirit-guide option: while 0 the own character makes no spirit guide. The spirit's own chat
// commands switch it; it outlives the spirit.
extern BOOL g_bSpiritGuide;  // 1

// Every variable defined in Global.cpp back to its value at program start (tests run start-ups and
// scenes one after another in one process).
void ResetClientGlobals();

// The main window while it exists (MainWindow.cpp sets it), the owner of the error log's boxes.
extern HWND g_hWnd;

// Services made at start-up and released at shutdown (WinMain.cpp); g_pClient is in Client.h, the
// weapon-trace table in Sword.h and the motion tables in ActionMgr.h.
class UInterface;
class Input;
class Scene;
class SoundMgr;
class MediaPlayer;
class ItemInfoMgr;
extern UInterface* g_pGUI;
extern Input* g_pInput;
extern Scene* g_pScene;
extern SoundMgr* g_pSoundMgr;
extern MediaPlayer* g_pMediaPlayer;
extern ItemInfoMgr* g_pItemInfoMgr;
