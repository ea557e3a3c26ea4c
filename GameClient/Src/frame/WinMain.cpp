/*
 * Starts the client, runs the main loop and takes everything down again. WinMain first settles
 * memory, the working folder and the launcher, and may end there; otherwise InitGame swaps in a
 * new server list, runs the scripts, reads the server index, builds the devices and makes the
 * first scene. Services are held by the static references here and lent out through globals, so
 * both must be cleared together. A failure before InitDevices releases just the script state and
 * the client, while a later one goes through the full Shutdown.
 */
#include "frame/WinMain.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "Common/ComponentRef.h"
#include "Common/PackageLog.h"
#include "data/ActionMgr.h"
#include "creatures/BodyMgr.h"
#include "creatures/Character.h"
#include "creatures/Creature.h"
#include "creatures/Monster.h"
#include "creatures/Mercenary.h"
#include "creatures/NPC.h"
#include "net/Client.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/SoundMgr.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "frame/MainWindow.h"
#include "Platform/Display.h"
#include "Platform/Files.h"
#include "Platform/System.h"
#include "Platform/Window.h"
#include "frame/SceneFactory.h"
#include "base/Script.h"
#include "Settings.h"
#include "data/Sword.h"

namespace {

// The references start-up takes to the services; the globals above lend them to the client until
// Shutdown gives them back.
ComponentRef<UInterface> s_GUI;
ComponentRef<Input> s_Input;
ComponentRef<Scene> s_Scene;
ComponentRef<SoundMgr> s_SoundMgr;
ComponentRef<MediaPlayer> s_MediaPlayer;
ComponentRef<ItemInfoMgr> s_ItemInfoMgr;

// A creature of a kind whose class is not written yet: it cannot start, so the World leaves it out as
// it leaves out any creature whose Init fails. The classes' own create functions replace it.
template <int TYPE>
class CCreatureNotBuilt : public CCreature {
public:
    static IComponent* Create() { return new (std::nothrow) CCreatureNotBuilt; }

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override { return 0; }
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override { return 0; }
    BOOL Update(DWORD dwElapsedMs) override { return 0; }
    void RenderOverlay() override {}
    int GetType() override { return TYPE; }
    BOOL WalkTo(const Vector3* pPos) override { return 0; }
    void SetMercenary(ICreature* pCreature) override {}
    int GetBodyType() override { return 0; }
};

// Exactly this many bytes still counts as too little, since WinMain compares with <=.
constexpr uint64_t MIN_PAGE_FILE_BYTES = 94003200;
constexpr char ERROR_CAPTION[] = "Error message";
constexpr char NOT_ENOUGH_MEMORY[] =
    "Not enough memory, can not execute the application.Please read the memory.txt and be sure you have enough "
    "memory, the game would end illgally.";
constexpr char LAUNCHER[] = "Brakkel.exe";
constexpr char NEW_LAUNCHER[] = "_Brakkel.exe";
constexpr char LAUNCHER_CHECK[] = "NOCHECK";
constexpr DWORD LAUNCHER_REPLACE_WAIT_MS = 1000;
constexpr char SERVER_SCRIPT[] = "server.ini";
constexpr char SERVER_SCRIPT_KEPT[] = "server_k.ini";
constexpr char SERVER_SCRIPT_NEW[] = "server_c.ini";
constexpr char SERVER_INDEX_FILE[] = "si.tmp";
constexpr char SKILL_DATA_FILE[] = "Skill/skill.dat";
// Run in this order, and the first failure ends start-up. SwapServerScript must come before, so
// that a new server.ini is the one read.
constexpr const char* SCRIPT_FILES[] = {"./config.ini", "./server.ini", "./start.lua"};
constexpr char FIRST_SCENE[] = "Intro";

// 스크립트 에러 / 스크립트 오류입니다.
constexpr char SCRIPT_ERROR[] = "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xa1\xb7\xaf";
constexpr char SCRIPT_ERROR_BOX[] = "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xc0\xb7\xf9\xc0\xd4\xb4\xcf\xb4\xd9.";
// 할당실패
constexpr char ALLOC_FAILED[] = "\xc7\xd2\xb4\xe7\xbd\xc7\xc6\xd0";
// 없는 서버인덱스
constexpr char BAD_SERVER_INDEX[] = "\xbe\xf8\xb4\xc2 \xbc\xad\xb9\xf6\xc0\xce\xb5\xa6\xbd\xba";
// GUI생성 실패 / GUI생성 실패입니다.
constexpr char GUI_FAILED[] = "GUI\xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";
constexpr char GUI_FAILED_BOX[] = "GUI\xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// 다이렉트 인풋 초기화 실패 / Direct Input 초기화 실패입니다.
constexpr char INPUT_FAILED[] = "\xb4\xd9\xc0\xcc\xb7\xba\xc6\xae \xc0\xce\xc7\xb2 \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";
constexpr char INPUT_FAILED_BOX[] = "Direct Input \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// Scene 초기화 실패입니다. (the assertion and the box)
constexpr char SCENE_FAILED[] = "Scene \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// 사운드 매니저 생성 실패 / 사운드 생성 실패입니다.
constexpr char SOUND_FAILED[] = "\xbb\xe7\xbf\xee\xb5\xe5 \xb8\xc5\xb4\xcf\xc0\xfa \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";
constexpr char SOUND_FAILED_BOX[] = "\xbb\xe7\xbf\xee\xb5\xe5 \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// 미디어 매니저 생성 실패 / 미디어 생성 실패입니다.
constexpr char MEDIA_FAILED[] = "\xb9\xcc\xb5\xf0\xbe\xee \xb8\xc5\xb4\xcf\xc0\xfa \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";
constexpr char MEDIA_FAILED_BOX[] = "\xb9\xcc\xb5\xf0\xbe\xee \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// Item정보 생성 실패 / Item정보 생성 실패입니다.
constexpr char ITEM_FAILED[] = "Item\xc1\xa4\xba\xb8 \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";
constexpr char ITEM_FAILED_BOX[] = "Item\xc1\xa4\xba\xb8 \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";

// A failed start is logged and nothing more; the callers in WinMain end the program either way.
void StartLauncher(const char* programName) {
    if (!Platform::StartProgram(programName, {})) WriteErrLog("Can not start %s", programName);
}

// A program file, not a folder of that name.
bool ProgramExists(const char* programName) { return Platform::FileSize(Platform::ExecutableName(programName)) >= 0; }

// "_Brakkel.exe" replaces "Brakkel.exe" in one rename, so that some launcher is always there.
void ReplaceLauncher() {
    Platform::Sleep(LAUNCHER_REPLACE_WAIT_MS);
    if (!Platform::RenameReplace(Platform::ExecutableName(NEW_LAUNCHER), Platform::ExecutableName(LAUNCHER)))
        WriteErrLog("Can not replace %s with %s", LAUNCHER, NEW_LAUNCHER);
    // After a failed rename the old launcher, if present, is started again. The new one runs under
    // its own name when there is no file under the usual name.
    StartLauncher(ProgramExists(LAUNCHER) ? LAUNCHER : NEW_LAUNCHER);
}

// The hand-over of a patched server list: rename never replaces, so a kept list is never lost.
void SwapServerScript() {
    if (!Platform::FileExists(SERVER_SCRIPT_NEW)) return;
    // With no kept list, the current one moves aside and the new one takes its name. With a kept
    // list already there, this rename does nothing, server.ini stays, and so the next rename does
    // nothing either: the new list waits under its own name.
    Platform::RenameNoReplace(SERVER_SCRIPT, SERVER_SCRIPT_KEPT);
    Platform::RenameNoReplace(SERVER_SCRIPT_NEW, SERVER_SCRIPT);
}

// The packages' lines (a GUI layout that cannot be read, ...) belong in the error log.
void WritePackageLine(const char* text) { WriteErrLog("%s", text); }

// Start-up ended before the services: the script state and the network client go without a shutdown.
void ReleaseScriptAndClient() {
    // The global is null before the destructor runs. Deleting null is harmless, so this also
    // serves when InitScript failed before making the client.
    delete std::exchange(g_pClient, nullptr);
    CloseScript();
}

}  // namespace

// The null row marks the end of the table; new kinds go above it.
const ComponentInfo g_apCreatureInfo[] = {
    {"Character", CCharacter::Create},
    {"Monster", CMonster::Create},
    {"NPC", CNPC::Create},
    {"Mercenary", CMercenary::Create},
    {nullptr, nullptr},
};

// The scripts, the skill data and the server files are opened by relative paths, so this must run
// before any of them is touched.
void SetCurrentFolder() { Platform::SetCurrentFolder(Platform::ProgramFolder()); }

BOOL CheckSkillData() {
    FILE* file = Platform::OpenFile(SKILL_DATA_FILE, "rb");
    if (!file) return FALSE;
    // The length is found by seeking to the end; the content is not read. A failed seek or ftell
    // gives -1, which then fails the comparison like any wrong length.
    const bool measured = std::fseek(file, 0, SEEK_END) == 0;
    const long size = measured ? std::ftell(file) : -1;
    std::fclose(file);
    return size == Settings::kSkillDatSize;
}

void LoadPackages() {
    for (const std::string& name : g_vecPackage) LoadComponentPackage(name.c_str());
    AddComponent(g_apCreatureInfo);
}

// The creature kinds go first, the reverse of LoadPackages. Both loops walk g_vecPackage, so the
// list must not change between loading and unloading.
void UnloadPackages() {
    RemoveComponent(g_apCreatureInfo);
    for (const std::string& name : g_vecPackage) UnloadComponentPackage(name.c_str());
}

BOOL ReadServerIndex() {
    FILE* file = Platform::OpenFile(SERVER_INDEX_FILE, "rb");
    if (!file) return TRUE;
    // Zeroed first, so a short file reads as if padded with zero bytes: a single byte 2 gives
    // index 2, and an empty file gives 0.
    unsigned char bytes[4] = {};
    std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    Platform::DeleteFile(SERVER_INDEX_FILE);
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                               static_cast<uint32_t>(bytes[2]) << 16 |
                                               static_cast<uint32_t>(bytes[3]) << 24);
    // Four bytes of 0xFF make -1 and are refused here. The test must come before the cast to BYTE
    // below, which would turn 256 into 0.
    if (index < 0 || index >= NUM_GAMESERVER) {
        LOG_ASSERT_MSG(BAD_SERVER_INDEX);
        return FALSE;
    }
    g_btServerIndex = static_cast<BYTE>(index);
    return TRUE;
}

// Registers the script functions before running any file, because a script can call just what is
// already registered. The client is made last, so a script error leaves g_pClient unset.
BOOL InitScript() {
    // Sockets need no start-up on this platform.
    if (!RegisterScriptFunctions()) return FALSE;
    for (const char* file : SCRIPT_FILES) {
        if (!RunScriptFile(file)) {
            LOG_ASSERT_MSG(SCRIPT_ERROR);
            ShowErrorBox(SCRIPT_ERROR_BOX);
            return FALSE;
        }
    }
    try {
        // If the constructor throws, the assignment does not happen and g_pClient keeps its former
        // value. Catching here turns the exception into an ordinary start-up failure.
        g_pClient = new CClient;
    } catch (const std::exception& e) {
        WriteErrLog("Can not start the socket layer: %s", e.what());
        return FALSE;
    } catch (...) {
        WriteErrLog("Can not start the socket layer");
        return FALSE;
    }
    if (!g_pClient) {
        LOG_ASSERT_MSG(ALLOC_FAILED);
        return FALSE;
    }
    return TRUE;
}

// Builds the devices in order of need and returns at the first fatal failure without cleaning up.
// The caller must then run Shutdown, which copes with a half-finished start.
BOOL InitDevices(HINSTANCE hInstance, int nCmdShow) {
    const int width = g_nScreenWidth;
    const int height = g_nScreenHeight;
    if (!CheckSkillData()) return FALSE;
    // Set before the packages load, so that lines they write while loading reach the error log
    // too.
    SetPackageLogWriter(WritePackageLine);
    LoadPackages();
    // Zero width and height leave the size open, so this asks for a depth of 32 bits alone. The
    // full-screen size follows once the GUI exists.
    SetDisplayMode(1, 0, 0, 32);

    // The static reference owns the service and the global borrows it. The same pattern repeats
    // for each service below.
    s_GUI.Reset(MakeComponentAs<UInterface>("UInterface"));
    g_pGUI = s_GUI;
    if (!g_pGUI || !g_pGUI->Create(width, height, 1)) {
        LOG_ASSERT_MSG(GUI_FAILED);
        ShowErrorBox(GUI_FAILED_BOX);
        return FALSE;
    }
    if (g_bFullScreen) SetDisplayMode(1, width, height, g_nScreenBpp);
    // The input, scene and media services and the GUI's SetDevice all take g_hWnd, so the window
    // must exist before them.
    if (!CreateMainWindow(hInstance, nCmdShow, width, height, g_bFullScreen)) return FALSE;

    s_Input.Reset(MakeComponentAs<Input>("Input"));
    g_pInput = s_Input;
    if (!g_pInput || !g_pInput->Init(hInstance, g_hWnd, 1)) {
        LOG_ASSERT_MSG(INPUT_FAILED);
        ShowErrorBox(INPUT_FAILED_BOX);
        return FALSE;
    }
    g_pInput->SetMouseArea(0, 0, width, height);

    s_Scene.Reset(MakeComponentAs<Scene>("Scene"));
    g_pScene = s_Scene;
    if (!g_pScene || !g_pScene->Init(g_hWnd, width, height, g_nScreenBpp, g_bFullScreen)) {
        LOG_ASSERT_MSG(SCENE_FAILED);
        ShowErrorBox(SCENE_FAILED);
        return FALSE;
    }
    g_pScene->SetOption(static_cast<BYTE>(g_nSceneOption));
    g_pScene->SetAmbientLight(0.8f, 0.8f, 0.8f);

    // Sound and music may fail: the game goes on without them.
    s_SoundMgr.Reset(MakeComponentAs<SoundMgr>("SoundMgr"));
    g_pSoundMgr = s_SoundMgr;
    if (!g_pSoundMgr || !g_pSoundMgr->Init()) {
        LOG_ASSERT_MSG(SOUND_FAILED);
        ShowWarningBox(SOUND_FAILED_BOX);
    }
    // Tested again because a missing sound manager brings a warning above but no return.
    if (g_pSoundMgr) g_pSoundMgr->SetListener(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 0.0f));

    s_MediaPlayer.Reset(MakeComponentAs<MediaPlayer>("MediaPlayer"));
    g_pMediaPlayer = s_MediaPlayer;
    if (!g_pMediaPlayer || !g_pMediaPlayer->Init(g_hWnd)) {
        LOG_ASSERT_MSG(MEDIA_FAILED);
        ShowWarningBox(MEDIA_FAILED_BOX);
    }

    s_ItemInfoMgr.Reset(MakeComponentAs<ItemInfoMgr>("ItemInfoMgr"));
    g_pItemInfoMgr = s_ItemInfoMgr;
    if (!g_pItemInfoMgr || !g_pItemInfoMgr->Init()) {
        LOG_ASSERT_MSG(ITEM_FAILED);
        ShowErrorBox(ITEM_FAILED_BOX);
        return FALSE;
    }

    // The GUI was created before the window and the input service, so it receives both here, once
    // they exist.
    if (!g_pGUI->SetDevice(g_hWnd, g_pInput)) {
        LOG_ASSERT(!"Filed Setting Device UInterface");
        return FALSE;
    }

    g_pSwordTrace = new CSwordTrace;
    if (!g_pSwordTrace) LOG_ASSERT_MSG(ALLOC_FAILED);
    return TRUE;
}

// Also runs after a partial start-up, so each step must accept something that was not made:
// deletes of null, resets of empty references, and a window that may not exist.
void Shutdown() {
    // The model loader may hold models of the packages: it ends before anything is released.
    StopBodyMgr();
    Platform::ShowCursor(true);
    SetDisplayMode(0, 0, 0, 0);

    delete std::exchange(g_pMonsterState, nullptr);
    delete std::exchange(g_pCharacterState, nullptr);
    delete std::exchange(g_pVehicleState, nullptr);
    delete std::exchange(g_pSwordTrace, nullptr);

    // The globals are cleared before the references are released, so code that runs while a
    // service is being destroyed finds null instead of a pointer to something already gone.
    g_pGUI = nullptr;
    g_pItemInfoMgr = nullptr;
    g_pMediaPlayer = nullptr;
    g_pSoundMgr = nullptr;
    g_pScene = nullptr;
    g_pInput = nullptr;
    s_GUI.Reset();
    s_ItemInfoMgr.Reset();
    s_MediaPlayer.Reset();
    s_SoundMgr.Reset();
    s_Scene.Reset();
    s_Input.Reset();

    // Its destructor closes the connection.
    delete std::exchange(g_pClient, nullptr);
    // The window goes after the services that were given its handle, and the packages after the
    // service references have been released.
    DestroyMainWindow();
    UnloadPackages();
    Platform::ShutdownVideo();
    CloseScript();
    WriteErrLog("== Exit Game ==");
}

// Empties the next scene's name and leaves it empty; lpCmdLine is not used. Null means that
// everything made so far has already been released, so the caller must not run Shutdown again.
CSceneBase* InitGame(HINSTANCE hInstance, const char* lpCmdLine, int nCmdShow, std::string* pNextScene) {
    pNextScene->clear();
    SwapServerScript();
    if (!InitScript()) {
        ReleaseScriptAndClient();
        return nullptr;
    }
    if (!ReadServerIndex()) {
        ReleaseScriptAndClient();
        return nullptr;
    }
    if (!InitDevices(hInstance, nCmdShow)) {
        Shutdown();
        return nullptr;
    }
    // Started after the devices and packages are ready. Its counterpart StopBodyMgr is the first
    // step of Shutdown, which can also run when this line was not reached.
    StartBodyMgr();
    CSceneBase* pScene = CreateScene(FIRST_SCENE);
    if (!pScene) {
        LOG_ASSERT(NULL != pScene);
        Shutdown();
        return nullptr;
    }
    pScene->Init();
    return pScene;
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow) {
    if (Platform::GetAvailablePageFile() <= MIN_PAGE_FILE_BYTES) {
        Platform::MessageBox(nullptr, NOT_ENOUGH_MEMORY, ERROR_CAPTION, MB_OK);
        return 0;
    }
    SetCurrentFolder();

    // Tested before the command line, so a waiting new launcher is put in place even when the game
    // was started the proper way. The game itself does not run this time.
    if (ProgramExists(NEW_LAUNCHER)) {
        ReplaceLauncher();
        return 0;
    }
    // Only the launcher starts the game.
    if (!lpCmdLine || std::strcmp(lpCmdLine, LAUNCHER_CHECK) != 0) {
        // The match is exact: a missing argument, different case or an additional argument all
        // lead here, and this process ends after starting the launcher.
        StartLauncher(LAUNCHER);
        return 0;
    }

    std::string strNextScene;
    CSceneBase* pScene = InitGame(hInstance, lpCmdLine, nCmdShow, &strNextScene);
    if (!pScene) {
        // Covers the failures that end before InitDevices as well; after a failure that went
        // through Shutdown it repeats the restore done there.
        SetDisplayMode(0, 0, 0, 0);
        return 0;
    }
    const WPARAM exitCode = RunMainLoop(pScene, DefaultMainLoopHooks());
    Shutdown();
    return static_cast<int>(exitCode);
}
