#include "game/Game.h"

#include <algorithm>

#include "creatures/BodyMgr.h"
#include "net/Client.h"
#include "net/Requests.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "creatures/Character.h"
#include "creatures/Creature.h"
#include "creatures/Monster.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/SelectCreature.h"
#include "data/Skill.h"

int g_bMusicOn = 1;
DWORD g_dwFrameCheckTime = 0;
BYTE g_btFrameLevel = GameScene::MAX_FRAME_LEVEL;
float g_fFrameRate = 0.0f;

void ResetGameGlobals() {
    g_bMusicOn = 1;
    g_dwFrameCheckTime = 0;
    g_btFrameLevel = GameScene::MAX_FRAME_LEVEL;
    g_fFrameRate = 0.0f;
    g_dwGameKeepAliveTime = 0;
    g_bShowDisconnect = 1;
    g_nCaptureNumber = 0;
    g_dwMyPetExp = g_dwMyPetMaxExp = 0;
    ResetClickGlobals();
    ResetEventGlobals();
}

namespace {

// -=-=- 게임 초기화 : GUI 생성 성공 -=-=-
constexpr char GUI_READY[] =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : GUI \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";
// -=-=- 게임 초기화 성공 -=-=-
constexpr char GAME_READY[] = "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad \xbc\xba\xb0\xf8 -=-=-";

// The skill table plays its effects through the game scene's World.
void PlaySkillEffect(IComponent* pWorld, const char* szEffect, ICreature* pAttacker, ICreature* pTarget) {
    if (pWorld) static_cast<World*>(pWorld)->PlaySkillEffect(szEffect, pAttacker, pTarget);
}

bool IsConnectionLost() { return g_pClient && !g_pClient->IsConnected(); }

}  // namespace

CSceneBase* CGame::Create() { return new CGame; }

CGame::CGame() : m_dwPlayer(g_dwMyID) {
    g_pPickCharacter = nullptr;
    g_pPickMonster = nullptr;
    g_pPickNPC = nullptr;
    g_pPickItem = nullptr;
    g_pFuncEntity = nullptr;
}

CGame::~CGame() {
    // The game-server connection ends with the game scene; the next selection scene connects again.
    LOG_ASSERT(g_pClient);
    if (g_pClient) g_pClient->Close();
    SetAttackRequest(nullptr);
    g_BodyMgr.ReleaseModels();
    delete g_pSelectCreature;
    g_pSelectCreature = nullptr;
    // The GUI keeps no pointer to a camera that is about to go.
    if (g_pGUI && m_pCamera) g_pGUI->SetCamera(nullptr);
    m_pWorld.Reset();
    m_pCamera.Reset();
    // The world's monsters and characters are gone with it: nothing borrows their models any more.
    ReleaseMonsterModels();
    ReleaseBoundBoxModels();
    m_pPlayer = nullptr;
    g_Skill.Clear();
}

int CGame::Fail() {
    m_bFatal = 1;
    ShowErrorBox(GameScene::INIT_FAILED);
    return 0;
}

int CGame::Init() {
    WriteErrLog("== CGame Start ==");
    LOG_ASSERT(g_pScene);

    m_pCamera.Reset(MakeComponentAs<Camera>("Camera"));
    if (!m_pCamera) {
        LOG_ASSERT(m_pCamera);
        return Fail();
    }
    m_pCamera->SetFov(GameScene::CAMERA_FOV);

    m_pWorld.Reset(MakeComponentAs<World>("World"));
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return Fail();
    }
    // Whatever the World removes is forgotten by the picks, the marker, the target and the player.
    m_pWorld->SetRemoveListener(OnWorldRemoval, nullptr);
    m_pWorld->SetOption(g_nWorldOption);

    WriteErrLog("== World Init ==");
    m_pWorld->Init(g_pScene, m_pCamera);

    WriteErrLog("== InitGUI ==");
    InitGUI();

    WriteErrLog("== InitFuncArray ==");
    InitFuncArray();

    WriteErrLog("== Skill Init ==");
    g_Skill.SetEffectPlayer(PlaySkillEffect);
    SetAttackRequest(SendTargetAttack);
    g_Skill.Init(m_pWorld);
    g_BodyMgr.OnGameStart();

    // The world holds no creature yet: the own one is made when the first zone is entered.
    m_pPlayer = m_pWorld->FindCharacter(g_dwMyID);
    g_pPlayer = m_pPlayer;
    if (!m_pPlayer) return 0;

    WriteErrLog("%s", GAME_READY);
    return 1;
}

void CGame::InitGUI() {
    LOG_ASSERT(g_pGUI);
    if (!g_pGUI) return;
    g_pGUI->SetMode(GameScene::GAME_MODE);
    g_pGUI->SetCamera(m_pCamera);
    WriteErrLog("%s", GUI_READY);
}

int CGame::Update(DWORD dwElapsed, std::string* psName) {
    if (m_bFatal) return 0;
    LOG_ASSERT(psName);
    LOG_ASSERT(g_pMediaPlayer);
    LOG_ASSERT(g_pInput);
    LOG_ASSERT(g_pScene);
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(m_pWorld);

    g_dwFrameCheckTime += dwElapsed;
    if (g_dwFrameCheckTime >= m_dwFrameCheckInterval) {
        g_dwFrameCheckTime = 0;
        CheckFrameRate();
    }
    if (g_bMusicOn && g_pMediaPlayer) g_pMediaPlayer->Update(dwElapsed, m_pWorld ? m_pWorld->GetClock() : 0);

    ProcessNetwork(dwElapsed);
    if (m_pWorld) m_pWorld->Update(dwElapsed);
    ProcessInput(dwElapsed);
    UpdateTarget(dwElapsed);
    if (m_pCamera) m_pCamera->Update(dwElapsed);

    if (m_bQuit) return 0;
    if (m_bRestart) {
        if (psName) *psName = GameScene::NEXT_SCENE_RESTART;
        return 1;
    }
    Render(dwElapsed);
    return 1;
}

void CGame::Render(DWORD dwElapsed) {
    LOG_ASSERT(m_pCamera);
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pScene);
    LOG_ASSERT(g_pGUI);
    if (!g_pScene) return;
    if (!m_bMapLoaded) {
        // Without a zone only the box of a lost connection is drawn, so that it can be answered.
        if (IsConnectionLost()) RenderGuiOnly();
        return;
    }
    if (!g_pScene->BeginScene()) return;
    if (m_pCamera) m_pCamera->Apply();
    if (m_pWorld) m_pWorld->Render();
    if (g_pSelectCreature) g_pSelectCreature->Update(dwElapsed);
    if (g_pGUI) g_pGUI->Render();
    g_pScene->EndScene();
}

void CGame::RenderGuiOnly() {
    if (!g_pScene->BeginScene()) return;
    if (g_pGUI) g_pGUI->Render();
    g_pScene->EndScene();
}

void CGame::CheckFrameRate() {
    if (!g_pScene) return;
    g_fFrameRate = g_pScene->GetFrameRate();
    const float fRate = g_fFrameRate;
    int nLevel = g_btFrameLevel;
    if (fRate >= 1.5f * nLevel && fRate <= 4.5f * nLevel) {
        m_dwFrameCheckInterval = 0;
    } else if (fRate > 4.0f * nLevel + 3.7f) {
        ++nLevel;
        m_dwFrameCheckInterval = GameScene::FRAME_CHECK_AFTER_RISE_MS;
    } else if (fRate < 1.5f * nLevel) {
        --nLevel;
        m_dwFrameCheckInterval = GameScene::FRAME_CHECK_AFTER_FALL_MS;
    }
    g_btFrameLevel = static_cast<BYTE>(std::clamp(nLevel, 0, GameScene::MAX_FRAME_LEVEL));
}

// The input device and the camera, the frame's one GUI event, the keys unless an edit box has them, the
// GUI's frame, and the world under the mouse unless the GUI took it.
void CGame::ProcessInput(DWORD dwElapsed) {
    if (!m_bMapLoaded) {
        if (IsConnectionLost()) PumpEvent(dwElapsed);
        return;
    }
    LOG_ASSERT(g_pInput);
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(m_pCamera);
    if (g_pInput) g_pInput->Update();
    UpdateCameraInput(dwElapsed);
    if (!g_pGUI) return;
    TakeEvent();
    if (!g_pGUI->HasKeyboardFocus()) ProcessKeyboard(dwElapsed);
    if (g_pGUI->Update(dwElapsed)) {
        // The cursor rests on a window: the view still follows the player, or the ground near it would
        // not be drawn and the camera would stay behind.
        FollowPlayer();
        return;
    }
    ProcessMouse(dwElapsed);
}

// One GUI event, then the GUI's own frame.
void CGame::PumpEvent(DWORD dwElapsed) {
    if (!g_pGUI) return;
    TakeEvent();
    g_pGUI->Update(dwElapsed);
}
