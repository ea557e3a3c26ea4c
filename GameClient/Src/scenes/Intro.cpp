/*
 * Runs the start screen as a small state machine and loads the motion data in the middle of it.
 * Init prepares the picture and the music; Update handles the current state, adds the elapsed time
 * and draws. A fade ends when its time passes 1500 ms, loading is done within a single Update, and
 * the hand-over names the next scene without drawing. If the picture or a motion table fails to
 * load, Update clears the scene name and returns 0.
 */
#include "scenes/Intro.h"

#include <cstdio>
#include <new>

#include "data/ActionMgr.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Sprite.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "data/Sword.h"

namespace {

// "비트맵 파일 로드 실패"
constexpr char PICTURE_FAILED[] = "\xba\xf1\xc6\xae\xb8\xca \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "Trace 정보 로드 실패"
constexpr char TRACE_FAILED[] = "Trace \xc1\xa4\xba\xb8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "Trace Effect 정도 로드 실패입니다."
constexpr char TRACE_WARNING[] = "Trace Effect \xc1\xa4\xb5\xb5 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// "Creature State Load 실패"
constexpr char STATE_FAILED[] = "Creature State Load \xbd\xc7\xc6\xd0";
// "Creature의 정보 로드 실패입니다."
constexpr char STATE_ERROR[] = "Creature\xc0\xc7 \xc1\xa4\xba\xb8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";

constexpr char CHARACTER_FILE[] = "Body/Character.pkz";
constexpr char MONSTER_FILE[] = "Monster/monster.pkz";
constexpr char VEHICLE_FILE[] = "Vehicle/vehicle.pkz";
constexpr double FADE_PER_MS = 0.17;  // 255 grey steps over 1500 ms

// The opaque grey of a fade step, 0 (black) to 255 (white).
DWORD Grey(double level) {
    int g = static_cast<int>(level);  // truncated
    if (g < 0) g = 0;
    if (g > 255) g = 255;
    // The multiplication copies the grey into all three colour bytes: level 127.5 is cut to 127
    // (0x7F) and gives 0xFF7F7F7F.
    return 0xFF000000u + static_cast<DWORD>(g) * 0x010101u;
}

void RestartIntroMusic() {
    if (!g_pMediaPlayer) return;
    g_pMediaPlayer->Stop();
    g_pMediaPlayer->Play(Intro::MUSIC_KIND, Intro::MUSIC_TRACK);
}

// Replaces a global table with a newly made one, so nothing from an earlier load stays in it;
// deleting a null pointer has no effect.
template <class T>
void Remake(T*& table) {
    delete table;
    table = new T;
}

}  // namespace

std::string IntroPictureName(int screenWidth) {
    char name[64];
    std::snprintf(name, sizeof name, Intro::PICTURE_FORMAT, screenWidth);
    return name;
}

CSceneBase* CIntro::Create() { return new CIntro; }

int CIntro::Init() {
    m_pPicture.Reset();
    m_pPicture.Reset(MakeComponentAs<Sprite>("Sprite"));
    const bool bLoaded =
        m_pPicture && m_pPicture->Load(IntroPictureName(g_nScreenWidth).c_str(), g_nScreenWidth, g_nScreenHeight, 0);
    if (!bLoaded) {
        if (m_pPicture) LOG_ASSERT_MSG(PICTURE_FAILED);
        // No scene runs over a black window: the box, then the first Update ends the program.
        m_pPicture.Reset();
        m_bInitFailed = true;
        ShowErrorBox(Intro::INIT_FAILED);
        return 0;
    }
    m_nState = Intro::STATE_FADE_IN;
    m_dwStateTime = 0;
    RestartIntroMusic();
    return 1;
}

int CIntro::Update(DWORD dwElapsedMs, std::string* pNextScene) {
    if (m_bInitFailed) {
        if (pNextScene) pNextScene->clear();
        return 0;
    }
    if (g_pInput) g_pInput->Update();
    switch (m_nState) {
        case Intro::STATE_FADE_IN:
            // Uses the time before this Update's share is added, so the picture starts black: 0 ms
            // gives 0, 750 ms gives 127.
            if (m_pPicture) m_pPicture->SetColour(Grey(m_dwStateTime * FADE_PER_MS));
            break;
        case Intro::STATE_LOADING:
            // Blocks until the data is read; the picture keeps the colour of the last fade-in step
            // meanwhile.
            if (!LoadGameData()) {
                if (pNextScene) pNextScene->clear();
                return 0;
            }
            m_dwStateTime = 0;
            m_nState = Intro::STATE_FADE_OUT;
            break;
        case Intro::STATE_FADE_OUT:
            RestartIntroMusic();
            if (m_pPicture) m_pPicture->SetColour(Grey(255.0 - m_dwStateTime * FADE_PER_MS));
            break;
        // The step to STATE_LOGIN happens once; from then on the default branch names the login
        // scene on every further Update.
        case Intro::STATE_HAND_OVER:
            m_nState = Intro::STATE_LOGIN;
            m_dwStateTime = 0;
            [[fallthrough]];
        default:
            if (pNextScene) *pNextScene = Intro::NEXT_SCENE;
            return 1;
    }
    m_dwStateTime += dwElapsedMs;
    // The overshoot is dropped, not carried over: 1490 ms plus 20 ms ends the state, and the next
    // one starts at 0.
    if (m_dwStateTime > Intro::FADE_MS) {
        m_dwStateTime = 0;
        ++m_nState;
    }
    Draw();
    return 1;
}

void CIntro::Draw() {
    // EndScene is called only after a BeginScene that succeeded.
    if (!g_pScene || !g_pScene->BeginScene()) return;
    if (m_pPicture) m_pPicture->Draw(0, 0);
    g_pScene->EndScene();
}

BOOL LoadGameData() {
    if (!g_pSwordTrace || !g_pSwordTrace->Load(TraceFile::FILE_NAME)) {
        LOG_ASSERT_MSG(TRACE_FAILED);
        ShowWarningBox(TRACE_WARNING);
    }
    Remake(g_pCharacterState);
    Remake(g_pMonsterState);
    Remake(g_pVehicleState);
    // The && chain stops at the first failure, so a bad character file leaves the monster and
    // vehicle tables newly made and unread.
    const bool bLoaded = g_pCharacterState && g_pCharacterState->Load(CHARACTER_FILE) && g_pMonsterState &&
                         g_pMonsterState->Load(MONSTER_FILE) && g_pVehicleState && g_pVehicleState->Load(VEHICLE_FILE);
    if (bLoaded) return 1;
    LOG_ASSERT_MSG(STATE_FAILED);
    ShowErrorBox(STATE_ERROR);
    return 0;
}
