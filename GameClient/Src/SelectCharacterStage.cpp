// The selection stage as the scene drives it: the slots, their animations and turns, the camera
// producers and the frame's drawing. The stage's 3D models, light and camera are not made yet: the
// frame draws the GUI alone, and slots and producers keep the state the scene gives them.
#include <new>

#include "Common/Interface/Scene.h"
#include "Common/Interface/UInterface.h"
#include "ErrLog.h"
#include "Global.h"
#include "SelectCharProduce.h"
#include "SelectCharacter.h"

namespace {

// "할당실패"
constexpr char ALLOC_FAILED[] = "\xc7\xd2\xb4\xe7\xbd\xc7\xc6\xd0";

// The slots differ only in x, spaced 2.137 apart.
constexpr Vector3 SLOT_HOME[NUM_CHARACTER_SLOT] = {{2.344f, 0.604f, 4.011f}, {0.207f, 0.604f, 4.011f},
                                                    {-1.93f, 0.604f, 4.011f}};
constexpr Vector3 CREATE_HOME{0.153f, -15.601f, 0.02f};
// As parts of a half turn these are 185, 172 and 170 degrees.
constexpr float STANDING_TURN[NUM_CHARACTER_SLOT] = {SelectCharacter::PI * 1.0277778f, SelectCharacter::PI * 0.9555556f,
                                                      SelectCharacter::PI * 0.9444444f};

}  // namespace

// Sets the positions and the stage matrix, then makes the slots, places them and turns them to
// their standing angles. A failed allocation returns 0 and leaves m_apCharacter null, which the
// methods here that use the slots check for.
BOOL CSelectCharacter::InitStage() {
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_vSlotPos[i] = SLOT_HOME[i];
    m_vCreatePos = CREATE_HOME;
    m_mStage = Matrix4::World(Vector3(0.0f, 0.0f, 0.0f), SlotBaseRotation());
    m_apCharacter = new (std::nothrow) CharacterSlot[NUM_CHARACTER_SLOT];
    if (!m_apCharacter) {
        LOG_ASSERT_MSG(ALLOC_FAILED);
        return 0;
    }
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].m_vPosition = m_vSlotPos[i];
    SetStandingRotations();
    return 1;
}

// Rotate sets an absolute angle, so Render can call this on every frame in select mode without
// drift, and it replaces a turn that the creation view left on a slot.
void CSelectCharacter::SetStandingRotations() {
    if (!m_apCharacter) return;
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].Rotate('z', STANDING_TURN[i]);
}

// A slot that never had models loaded is passed over, as SetRange ignores it.
void CSelectCharacter::ResetSlotAnimations() {
    if (!m_apCharacter) return;
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].ResetIntro();
}

void CSelectCharacter::SetProduce(BYTE btMode) {
    // The old producer goes first and the pointer is cleared, so when no new one is made Render
    // finds null and draws the GUI alone.
    delete m_pProduce;
    m_pProduce = nullptr;
    const char* szCamera = nullptr;
    switch (btMode) {
        case Produce::MODE_WALK:
            m_pProduce = new (std::nothrow) CCameraOnlyProduce;
            szCamera = Produce::WALK_CAMERA;
            break;
        case Produce::MODE_SELECT:
            m_pProduce = new (std::nothrow) CSelectCameraProduce;
            szCamera = Produce::SELECT_CAMERA;
            break;
        case Produce::MODE_MAKE:
            m_pProduce = new (std::nothrow) CMakeCameraProduce;
            szCamera = Produce::MAKE_CAMERA;
            break;
        default: break;
    }
    // An unknown mode ends here too, with nothing created.
    if (!m_pProduce) {
        LOG_ASSERT_MSG(ALLOC_FAILED);
        return;
    }
    // A producer whose Init failed stays in place and does nothing.
    m_pProduce->Init(szCamera, m_pCamera);
}

void CSelectCharacter::BuildSlot(int nSlot, BOOL bForce) {
    if (!m_apCharacter || nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT || !g_pGUI) return;
    int nUsed = 0;
    int nKind = 0;
    // Zeroed so that any name the GUI does not fill in reads as an empty string.
    char aszNames[NUM_SLOT_MODEL][64] = {};
    g_pGUI->GetCharacterParts(nSlot, &nUsed, &nKind, aszNames);
    // bForce loads the slot even if the GUI reports it unused; without it, an unused slot loses
    // its names and is no longer occupied.
    if (bForce || nUsed) LoadSlotModels(nSlot, nKind, aszNames);
    else m_apCharacter[nSlot].ReleaseModels();
}

void CSelectCharacter::LoadSlotModels(int nSlot, int nKind, const char aszNames[NUM_SLOT_MODEL][64]) {
    if (!m_apCharacter || nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT) return;
    // Only the low byte of the kind is kept, so 256 would become 0 and count as male.
    m_apCharacter[nSlot].LoadModels(static_cast<BYTE>(nKind & 0xFF), aszNames);
}

void CSelectCharacter::Render(DWORD dwElapsed) {
    // When the scene cannot begin, no time or angle advances, and EndScene is not called without a
    // successful BeginScene.
    if (!g_pScene || !g_pScene->BeginScene()) return;
    if (m_pProduce && m_apCharacter) {
        const BYTE btState = static_cast<BYTE>(m_pProduce->GetState() & 0xFF);
        // The cut time restarts when the producer's state number changes; the current frame's time
        // is then added, so it starts at dwElapsed and not at 0.
        if (btState != m_btCutState) {
            m_dwCutTime = 0;
            m_btCutState = btState;
        }
        m_dwCutTime += dwElapsed;
        const BYTE btMode = m_pProduce->GetMode();
        if (btMode == Produce::MODE_MAKE && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT) {
            // The view turns by one fixed step per drawn frame: 1 lowers the angle, 2 raises it,
            // and other values hold it. In this mode only the selected slot is turned and
            // advanced; in walk mode no slot is.
            if (m_btViewTurn == 1) m_fCreateAngle -= SelectCharacter::VIEW_TURN_STEP;
            else if (m_btViewTurn == 2) m_fCreateAngle += SelectCharacter::VIEW_TURN_STEP;
            CharacterSlot& slot = m_apCharacter[m_nSelectedSlot];
            slot.Rotate('z', m_fCreateAngle);
            slot.Render(dwElapsed);
        } else if (btMode == Produce::MODE_SELECT) {
            SetStandingRotations();
            for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].Render(dwElapsed);
        }
        m_pProduce->Render();
    }
    if (g_pGUI) g_pGUI->Render();
    g_pScene->EndScene();
}
