/*
 * Plays recorded camera moves for the character screens. A CProduceModel joins a model, its
 * animation and the numbered frame ranges read from an .act text; SetAction picks a range and
 * restarts its clock. The three camera variants load such a model and a table of field-of-view
 * values through InitCommon; during Update, CameraActionPlayed advances the clock and PlaceCamera
 * derives the camera's matrix from the animated one. They differ in what follows a finished
 * action: the walk goes on to the next state, the other two stop.
 */
#include "scenes/SelectCharProduce.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "Common/Interface/Animation.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "Platform/Files.h"

namespace {

// "로드실패"
constexpr char LOAD_FAILED[] = "\xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0";
// "파일이 없습니다."
constexpr char NO_FILE[] = "\xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "파일열기 실패", "열기실패"
constexpr char FILE_OPEN_FAILED[] = "\xc6\xc4\xc0\xcf\xbf\xad\xb1\xe2 \xbd\xc7\xc6\xd0";
constexpr char OPEN_FAILED[] = "\xbf\xad\xb1\xe2\xbd\xc7\xc6\xd0";
// "sscanf 오류"
constexpr char SCAN_FAILED[] = "sscanf \xbf\xc0\xb7\xf9";
// "할당실패"
constexpr char ALLOC_FAILED[] = "\xc7\xd2\xb4\xe7\xbd\xc7\xc6\xd0";
constexpr char ACTION_WORD[] = "[ACTION]";
constexpr size_t ACT_LINE_ROOM = 255;
constexpr size_t FOV_WORD_ROOM = 7;

}  // namespace

// For folder F and name N this needs F/N.act and F/N.ani besides the model N.mod. The animation
// has to be loaded before ReadActions, which stores its pointer and handle in each action. A
// failed Load can leave the new model set, so callers go by the result.
BOOL CProduceModel::Load(const char* szFolder, const char* szName) {
    if (!szFolder || !szName) return 0;
    m_pModel.Reset();
    m_pModel.Reset(MakeComponentAs<Model>("Model"));
    if (!m_pModel) return 0;
    const std::string base = std::string(szFolder) + "/" + szName;
    if (!m_pModel->Load(szFolder, (std::string(szName) + ".mod").c_str())) {
        LOG_ASSERT_MSG(LOAD_FAILED);
        return 0;
    }
    std::string text;
    if (!Platform::ReadWholeFile(base + ".act", &text)) {
        LOG_ASSERT_MSG(NO_FILE);
        LOG_ASSERT_MSG(LOAD_FAILED);
        return 0;
    }
    m_pAnimation.Reset();
    m_pAnimation.Reset(MakeComponentAs<Animation>("Animation"));
    if (!m_pAnimation || !m_pAnimation->Load((base + ".ani").c_str())) {
        LOG_ASSERT_MSG(LOAD_FAILED);
        return 0;
    }
    ReadActions(text);
    return 1;
}

void CProduceModel::ReadActions(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > ACT_LINE_ROOM) line.resize(ACT_LINE_ROOM);
        char szWord[ACT_LINE_ROOM + 1] = {};
        // Blank lines and lines whose first word is not exactly [ACTION] are passed over without a
        // message.
        if (std::sscanf(line.c_str(), "%255s", szWord) != 1 || std::strcmp(szWord, ACTION_WORD) != 0) continue;
        char szKey[ACT_LINE_ROOM + 1] = {};
        int nFirst = 0, nLast = 0;
        if (std::sscanf(line.c_str(), "%255s %255s %d %d", szWord, szKey, &nFirst, &nLast) != 4) {
            // The record's frames would be undefined: the line is skipped.
            LOG_ASSERT_MSG(SCAN_FAILED);
            continue;
        }
        const int nKey = std::atoi(szKey);
        // For a repeated key the first line wins.
        if (m_mapAction.count(nKey)) continue;
        const DWORD dwHandle = m_pAnimation ? m_pAnimation->GetHandle() : 0;
        // Both end frames count: "[ACTION] 3 10 49" stores key 3 with 49 - 10 + 1 = 40 frames.
        m_mapAction[nKey] = ProduceAction{
            {static_cast<uint32_t>(nFirst), static_cast<uint32_t>(nLast),
             static_cast<uint32_t>(nLast) - static_cast<uint32_t>(nFirst) + 1, dwHandle},
            m_pAnimation.Get()};
    }
}

// m_pAction points into m_mapAction, so the entry has to stay there while it is selected. An
// unknown key sets the pointer to null, but the model is given no new animation and the clock is
// not reset.
void CProduceModel::SetAction(int nKey) {
    const auto found = m_mapAction.find(nKey);
    if (found == m_mapAction.end()) {
        m_pAction = nullptr;
        return;
    }
    m_pAction = &found->second;
    if (m_pModel) m_pModel->SetAnimation(&m_pAction->record);
    m_dwTime = 0;
}

BOOL CSelectCharProduce::ReadFovTable(const char* szFile, std::vector<DWORD>* pTable) {
    std::string text;
    if (!szFile || !pTable || !Platform::ReadWholeFile(szFile, &text)) return 0;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // A longer word is shortened, not refused: 12345678 is stored as 1234567.
        if (word.size() > FOV_WORD_ROOM) {
            WriteErrLog("Field of view word cut: %s", word.c_str());
            word.resize(FOV_WORD_ROOM);
        }
        // Values are appended, which is why InitCommon clears the table first.
        pTable->push_back(static_cast<DWORD>(std::strtol(word.c_str(), nullptr, 10)));
    }
    return 1;
}

BOOL CSelectCharProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    LOG_ASSERT(pCamera);
    LOG_ASSERT(szCameraModel);
    m_pCamera = static_cast<Camera*>(pCamera);
    if (!m_CameraModel.Load(Produce::FOLDER, szCameraModel)) return 0;
    m_wState = 0;
    m_nActionCount = static_cast<int>(m_CameraModel.m_mapAction.size());
    return 1;
}

BOOL CSelectCharProduce::InitCommon(const char* szCameraModel, IComponent* pCamera, BYTE btMode, const char* szFov) {
    LOG_ASSERT(pCamera);
    LOG_ASSERT(szCameraModel);
    m_btMode = btMode;
    m_pCamera = static_cast<Camera*>(pCamera);
    if (!m_CameraModel.Load(Produce::FOLDER, szCameraModel)) return 0;
    m_nActionCount = static_cast<int>(m_CameraModel.m_mapAction.size());
    m_wState = 0;
    m_vecFov.clear();
    if (!ReadFovTable(szFov, &m_vecFov)) {
        LOG_ASSERT_MSG(FILE_OPEN_FAILED);
        LOG_ASSERT_MSG(OPEN_FAILED);
        return 0;
    }
    if (m_pCamera) m_pCamera->SetNearPlane(Produce::NEAR_PLANE);
    return 1;
}

void CSelectCharProduce::SetState(WORD wState) {
    m_CameraModel.SetAction(wState);
    m_bActive = 1;
}

int CSelectCharProduce::Update(DWORD dwElapsed) {
    m_dwTime += dwElapsed;
    return 1;
}

void CSelectCharProduce::SetFovEntry(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_vecFov.size())) {
        // The walk and select classes count states from 1 and entries from 0, so the message adds
        // 1. The camera keeps its former field of view.
        WriteErrLog("No field of view for camera state %d", nEntry + 1);
        return;
    }
    m_nFovEntry = nEntry;
    // Only the low 16 bits count: an entry of 65581 (65536 + 45) sets 45.
    if (m_pCamera) m_pCamera->SetFov(static_cast<float>(m_vecFov[nEntry] & 0xFFFF));
}

// Advances the camera's clock as well as testing it, so it should run only once per Update.
// Without a model the length is 0 and the action counts as played.
bool CSelectCharProduce::CameraActionPlayed(DWORD dwElapsed) {
    m_CameraModel.m_dwTime += dwElapsed;
    const DWORD length = m_CameraModel.m_pModel ? m_CameraModel.m_pModel->GetAnimationLength() : 0;
    return length <= m_CameraModel.m_dwTime;
}

Matrix4 CProduceModel::AnimatedMatrix() const {
    Matrix4 animated;
    LOG_ASSERT(m_pModel);
    if (m_pModel) m_pModel->GetAnimatedMatrix(&animated, m_dwTime);
    return animated;
}

void CSelectCharProduce::PlaceCamera() {
    const Matrix4 animated = m_CameraModel.AnimatedMatrix();
    LOG_ASSERT(m_pCamera);
    if (!m_pCamera) return;
    m_pCamera->SetMatrix(animated * m_mStage);
    m_pCamera->Apply();
}

BOOL CCameraOnlyProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!InitCommon(szCameraModel, pCamera, Produce::MODE_WALK, Produce::WALK_FOV)) return 0;
    for (int i = 0; i < 4; ++i)
        if (!m_aModel[i].Load(Produce::FOLDER, Produce::WALK_MODELS[i])) return 0;
    for (ComponentRef<Rectangle>& bar : m_apBar) {
        bar.Reset(MakeComponentAs<Rectangle>("Rectangle"));
        if (!bar) LOG_ASSERT_MSG(ALLOC_FAILED);
    }
    m_nWidth = g_nScreenWidth;
    m_nHeight = g_nScreenHeight;
    m_nTopBar = m_nBottomBar = m_nWidth == 800 ? Produce::BAR_HEIGHT_800 : Produce::BAR_HEIGHT_OTHER;
    SetState(0);
    return 1;
}

// Camera and models switch to the same key together, so the clocks of those that have the key
// restart at 0 and stay in step.
void CCameraOnlyProduce::SetState(WORD wState) {
    CSelectCharProduce::SetState(wState);
    for (CProduceModel& model : m_aModel) model.SetAction(wState);
}

int CCameraOnlyProduce::Update(DWORD dwElapsed) {
    if (!m_bActive) return 1;
    if (m_wState == 0 && g_pMediaPlayer) {
        g_pMediaPlayer->Stop();
        g_pMediaPlayer->Play(Produce::WALK_MUSIC_KIND, Produce::WALK_MUSIC_TRACK);
    }
    m_dwTime += dwElapsed;
    LOG_ASSERT(m_pCamera);
    for (CProduceModel& model : m_aModel) model.m_dwTime += dwElapsed;
    if (CameraActionPlayed(dwElapsed)) {
        ++m_wState;
        // With 3 actions, states 1 to 3 follow state 0 and state 4 ends the walk. The 0 is
        // returned this once; later calls find m_bActive clear and return 1.
        if (m_wState > m_nActionCount) {
            m_bActive = 0;
            return 0;
        }
        SetFovEntry(m_wState - 1);
        SetState(m_wState);
    }
    PlaceCamera();
    return 1;
}

void CCameraOnlyProduce::Render() {
    for (CProduceModel& model : m_aModel) {
        if (!model.m_pModel) continue;
        model.m_pModel->SetWorldMatrix(m_mStage);
        if (model.m_pAction) model.m_pModel->Render(model.m_dwTime, 1, 1);
    }
    if (m_apBar[0]) m_apBar[0]->Draw(0, 0, m_nWidth, m_nTopBar, Produce::BAR_COLOUR);
    if (m_apBar[1]) m_apBar[1]->Draw(0, m_nHeight - m_nBottomBar, m_nWidth, m_nBottomBar, Produce::BAR_COLOUR);
}

BOOL CSelectCameraProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!InitCommon(szCameraModel, pCamera, Produce::MODE_SELECT, Produce::SELECT_FOV)) return 0;
    m_wState = ViewState();
    LOG_ASSERT(m_wState > 0);
    SetFovEntry(m_wState - 1);
    SetState(m_wState);
    return 1;
}

// For slots 0 to 2 a set m_bView picks the even state and a cleared one the odd state after it:
// slot 1 gives 4 or 5. The result is never below 1, so the callers' m_wState - 1 is never
// negative.
WORD CSelectCameraProduce::ViewState() const {
    switch (m_btSlot) {
        case 0: return m_bView ? 6 : 7;
        case 1: return m_bView ? 4 : 5;
        case 2: return m_bView ? 2 : 3;
        default: return 1;
    }
}

void CSelectCameraProduce::SetView() {
    m_wState = ViewState();
    LOG_ASSERT(m_wState > 0);
    SetFovEntry(m_wState - 1);
    SetState(m_wState);
}

int CSelectCameraProduce::Update(DWORD dwElapsed) {
    m_dwTime += dwElapsed;
    if (!m_bActive) return 1;
    if (CameraActionPlayed(dwElapsed)) {
        m_bActive = 0;
        // The slot is given up only when the move with m_bView cleared has ended, since ViewState
        // needs it to choose that move.
        if (!m_bView) m_btSlot = Produce::NO_SLOT;
        return 1;
    }
    PlaceCamera();
    return 1;
}

BOOL CMakeCameraProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!InitCommon(szCameraModel, pCamera, Produce::MODE_MAKE, Produce::MAKE_FOV)) return 0;
    // Entry and state are separate constants here, not state - 1 as in the other two classes;
    // m_wState keeps the 0 from InitCommon.
    SetFovEntry(Produce::MAKE_FOV_NORMAL);
    SetState(Produce::MAKE_STATE_NORMAL);
    return 1;
}

int CMakeCameraProduce::Update(DWORD dwElapsed) {
    m_dwTime += dwElapsed;
    if (!m_bActive) return 1;
    // On the Update that ends the action the camera is not placed again and holds its previous
    // position.
    if (CameraActionPlayed(dwElapsed)) {
        m_bActive = 0;
        return 1;
    }
    PlaceCamera();
    return 1;
}
