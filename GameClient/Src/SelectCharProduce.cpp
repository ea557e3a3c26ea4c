/*
 * Times the camera states and records a field-of-view entry for them. A derived Init runs the base
 * Init, sets its mode and enters a first state; SetState restarts the state clock, which the
 * derived Updates advance through StatePlayed while active. The walk steps through numbered states
 * until it finishes, while the other two producers go inactive and keep their last state.
 */
#include "SelectCharProduce.h"

#include "Common/Interface/MediaPlayer.h"
#include "ErrLog.h"
#include "Global.h"

BOOL CSelectCharProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    // The stage has no camera yet, so only the model name is checked.
    LOG_ASSERT(szCameraModel);
    m_pCamera = pCamera;
    m_wState = 0;
    return szCameraModel ? 1 : 0;
}

void CSelectCharProduce::SetState(WORD wState) {
    m_wState = wState;
    m_dwStateTime = 0;
    m_bActive = 1;
}

int CSelectCharProduce::Update(DWORD dwElapsed) {
    m_dwTime += dwElapsed;
    return 1;
}

void CSelectCharProduce::SetFovEntry(int nEntry) {
    // While the table is empty any non-negative entry is accepted; otherwise it must lie below the
    // table's size. A refused entry leaves the old one in place and is logged as a state number
    // counted from 1, so entry 2 appears as state 3.
    if (nEntry < 0 || (!m_vecFov.empty() && nEntry >= static_cast<int>(m_vecFov.size()))) {
        WriteErrLog("No field of view for camera state %d", nEntry + 1);
        return;
    }
    m_nFovEntry = nEntry;
}

bool CSelectCharProduce::StatePlayed(DWORD dwElapsed) {
    m_dwStateTime += dwElapsed;
    return m_dwStateTime >= Produce::STATE_MS;
}

BOOL CCameraOnlyProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!CSelectCharProduce::Init(szCameraModel, pCamera)) return 0;
    m_btMode = Produce::MODE_WALK;
    m_nActionCount = Produce::WALK_STATES;
    SetState(0);
    return 1;
}

int CCameraOnlyProduce::Update(DWORD dwElapsed) {
    if (!m_bActive) return 1;
    if (m_wState == 0 && g_pMediaPlayer) {
        g_pMediaPlayer->Stop();
        g_pMediaPlayer->Play(Produce::WALK_MUSIC_KIND, Produce::WALK_MUSIC_TRACK);
    }
    m_dwTime += dwElapsed;
    if (StatePlayed(dwElapsed)) {
        const WORD wNext = static_cast<WORD>(m_wState + 1);
        // With WALK_STATES at 3 the walk plays states 0, 1, 2 and 3 and ends when the next would
        // be 4. Only this update returns 0, since later ones leave at the m_bActive check.
        if (wNext > m_nActionCount) {
            m_wState = wNext;
            m_bActive = 0;
            return 0;
        }
        // Entries count from 0 and these states from 1, so state 1 uses entry 0.
        SetFovEntry(wNext - 1);
        SetState(wNext);
    }
    return 1;
}

BOOL CSelectCameraProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!CSelectCharProduce::Init(szCameraModel, pCamera)) return 0;
    m_btMode = Produce::MODE_SELECT;
    // With m_btSlot still at NO_SLOT this enters state 1 with entry 0.
    SetView();
    return 1;
}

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
    if (StatePlayed(dwElapsed)) {
        m_bActive = 0;
        // The slot is forgotten only after the state for a clear view flag has played out, because
        // ViewState needs the slot number to choose that state.
        if (!m_bView) m_btSlot = Produce::NO_SLOT;
    }
    return 1;
}

BOOL CMakeCameraProduce::Init(const char* szCameraModel, IComponent* pCamera) {
    if (!CSelectCharProduce::Init(szCameraModel, pCamera)) return 0;
    m_btMode = Produce::MODE_MAKE;
    SetFovEntry(Produce::MAKE_FOV_NORMAL);
    SetState(Produce::MAKE_STATE_NORMAL);
    return 1;
}

int CMakeCameraProduce::Update(DWORD dwElapsed) {
    m_dwTime += dwElapsed;
    if (m_bActive && StatePlayed(dwElapsed)) m_bActive = 0;
    return 1;
}
