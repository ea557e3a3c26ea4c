// The selection stage as the scene drives it: the light, the camera, the stage and cut models, the
// slots with their animations and turns, the camera producers and the frame's drawing.
#include <cstdio>
#include <new>

#include "Common/Interface/Camera.h"
#include "Common/Interface/Light.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"

namespace {

// "할당실패", "로드실패", "없는 포인터"
constexpr char ALLOC_FAILED[] = "\xc7\xd2\xb4\xe7\xbd\xc7\xc6\xd0";
constexpr char LOAD_FAILED[] = "\xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0";
constexpr char NO_POINTER[] = "\xbe\xf8\xb4\xc2 \xc6\xf7\xc0\xce\xc5\xcd";

// The places lie 2.137 apart along x: 2.344 - 0.207 and 0.207 + 1.93 both give it. InitStage
// copies them to m_vSlotPos, and FollowCamera aims the light at the middle one.
constexpr Vector3 SLOT_HOME[NUM_CHARACTER_SLOT] = {{2.344f, 0.604f, 4.011f}, {0.207f, 0.604f, 4.011f},
                                                    {-1.93f, 0.604f, 4.011f}};
constexpr Vector3 CREATE_HOME{0.153f, -15.601f, 0.02f};
// Turns about z in radians, in slot order: 185, 172 and 170 degrees.
constexpr float STANDING_TURN[NUM_CHARACTER_SLOT] = {SelectCharacter::PI * 1.0277778f, SelectCharacter::PI * 0.9555556f,
                                                      SelectCharacter::PI * 0.9444444f};

constexpr Vector3 LIGHT_POSITION{0.0f, 10.0f, SelectCharacter::PI * 1.1111111f};
constexpr Vector3 LIGHT_DIRECTION{0.0f, -1.0f, -1.0f};
constexpr DWORD LIGHT_DIFFUSE = 0xFFFFDA;
constexpr DWORD LIGHT_AMBIENT = 0x382E1E;
constexpr DWORD LIGHT_SPECULAR = 0xFFFFFF;

constexpr char STAGE_FOLDER[] = "Object";
constexpr char STAGE_MODEL[] = "stage_always_01.mod";
constexpr char STAGE_LIGHT_MODEL[] = "stage_lighton_always_01.mod";

// The cut-model groups in loading order.
struct CutGroup {
    const char* prefix;
    int count;
};
// A row gives the start of the file names and how many there are: {"cut1_", 6} stands for
// cut1_1.mod to cut1_6.mod. The row number is also the index into m_alstCutModel, so the rows must
// keep the order of the enum below.
constexpr CutGroup CUT_GROUPS[SelectCharacter::NUM_CUT_GROUP] = {{"cut1_", 6}, {"cut2_", 7}, {"cut3_", 1}, {"cut4_", 1},
                                                                  {"cut8_", 4}, {"cut16_", 1}, {"cut_de_", 4}};
enum { CUT1, CUT2, CUT3, CUT4, CUT8, CUT16, CUT_DE };

}  // namespace

// Builds the stage in steps and stops with 0 at the first part that can't be had. What was made
// before that stays in its member until ReleaseStage.
BOOL CSelectCharacter::InitStage() {
    m_pLight.Reset(MakeComponentAs<Light>("Light"));
    // A missing component ends Init without a line of its own: the scene shows the error box.
    if (!m_pLight) return 0;
    m_pLight->SetPosition(LIGHT_POSITION);
    m_pLight->SetDirectionalType();
    m_pLight->SetDiffuse(LIGHT_DIFFUSE);
    m_pLight->SetAmbient(LIGHT_AMBIENT);
    m_pLight->SetSpecular(LIGHT_SPECULAR);
    m_pLight->SetDirection(LIGHT_DIRECTION);
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_vSlotPos[i] = SLOT_HOME[i];
    m_vCreatePos = CREATE_HOME;
    m_pCamera.Reset(MakeComponentAs<Camera>("Camera"));
    if (!m_pCamera) return 0;
    m_pStageModel.Reset(MakeComponentAs<Model>("Model"));
    m_pStageLightModel.Reset(MakeComponentAs<Model>("Model"));
    if (!m_pStageModel || !m_pStageLightModel) return 0;
    if (!m_pStageModel->Load(STAGE_FOLDER, STAGE_MODEL) || !m_pStageLightModel->Load(STAGE_FOLDER, STAGE_LIGHT_MODEL)) {
        LOG_ASSERT_MSG(LOAD_FAILED);
        return 0;
    }
    // The result isn't looked at, so the stage still comes up when cut models are missing.
    LoadCutModels();
    // One matrix serves the stage, the cut models and, through SetProduce, the camera producer, so
    // they stay aligned.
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

// In the order of the scene's end: the slots, the producer, the stage models, the light, the camera and
// the cut models.
void CSelectCharacter::ReleaseStage() {
    // The producer was given m_pCamera in SetProduce, so it goes before the camera does. The
    // pointers are set to null because other methods test them before use.
    delete[] m_apCharacter;
    m_apCharacter = nullptr;
    delete m_pProduce;
    m_pProduce = nullptr;
    m_pStageModel.Reset();
    m_pStageLightModel.Reset();
    m_pLight.Reset();
    m_pCamera.Reset();
    for (int i = 0; i < SelectCharacter::NUM_CUT_GROUP; ++i) ReleaseModelGroup(i);
}

BOOL CSelectCharacter::LoadCutModels() {
    BOOL bAll = 1;
    for (int i = 0; i < SelectCharacter::NUM_CUT_GROUP; ++i)
        if (!LoadModelGroup(i, CUT_GROUPS[i].prefix, CUT_GROUPS[i].count)) bAll = 0;
    return bAll;
}

// Returns 0 only when a model component can't be made; a file that fails to load is logged and
// left out, and the group still counts as loaded. Models are added to the list without clearing
// it, so a second load without ReleaseModelGroup would draw them twice.
BOOL CSelectCharacter::LoadModelGroup(int nGroup, const char* szPrefix, int nCount) {
    for (int i = 1; i <= nCount; ++i) {
        ComponentRef<Model> model = MakeComponentRef<Model>("Model");
        if (!model) return 0;
        char szName[128];
        std::snprintf(szName, sizeof szName, "%s%d.mod", szPrefix, i);
        if (!model->Load(STAGE_FOLDER, szName)) {
            LOG_ASSERT_MSG(LOAD_FAILED);
            continue;
        }
        // The animation has the model's name with the last three letters changed: cut1_1.mod gives
        // cut1_1.ani. The result of loading it isn't tested, so a model without an animation is
        // kept.
        std::string animation = szName;
        animation.replace(animation.size() - 3, 3, "ani");
        model->LoadAnimation(STAGE_FOLDER, animation.c_str());
        m_alstCutModel[nGroup].push_back(std::move(model));
    }
    return 1;
}

void CSelectCharacter::ReleaseModelGroup(int nGroup) { m_alstCutModel[nGroup].clear(); }

void CSelectCharacter::SetStandingRotations() {
    if (!m_apCharacter) return;
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].Rotate('z', STANDING_TURN[i]);
}

void CSelectCharacter::ResetSlotAnimations() {
    if (!m_apCharacter) return;
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].ResetIntro();
}

// Replaces the camera producer. The old one is deleted first, so m_pProduce is null after an
// unknown mode or a failed allocation, and Render then leaves out the stage, the slots and the cut
// models.
void CSelectCharacter::SetProduce(BYTE btMode) {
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
    if (!m_pProduce) {
        LOG_ASSERT_MSG(ALLOC_FAILED);
        return;
    }
    // A producer whose Init failed stays in place and does nothing.
    if (m_pProduce->Init(szCamera, m_pCamera)) m_pProduce->m_mStage = m_mStage;
}

// Asks the interface for the slot's parts and loads them, or drops the slot's models when it is
// unused. bForce loads even an unused slot.
void CSelectCharacter::BuildSlot(int nSlot, BOOL bForce) {
    if (!m_apCharacter || nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT || !g_pGUI) return;
    int nUsed = 0;
    int nKind = 0;
    char aszNames[NUM_SLOT_MODEL][64] = {};
    g_pGUI->GetCharacterParts(nSlot, &nUsed, &nKind, aszNames);
    // Ends a name that fills all 64 bytes, so that reading it can't run into the next name.
    for (char* szName : aszNames) szName[63] = '\0';
    if (bForce || nUsed) LoadSlotModels(nSlot, nKind, aszNames);
    else m_apCharacter[nSlot].ReleaseModels();
}

void CSelectCharacter::LoadSlotModels(int nSlot, int nKind, const char aszNames[NUM_SLOT_MODEL][64]) {
    if (!m_apCharacter || nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT) return;
    // Only the low byte of the kind is passed on: 0x102 becomes 2.
    m_apCharacter[nSlot].LoadModels(static_cast<BYTE>(nKind & 0xFF), aszNames);
}

// Puts the light at the camera and points it at the middle slot. It reads the camera's place at
// the moment of the call, so the camera has to be moved first.
void CSelectCharacter::FollowCamera() {
    if (!m_pCamera || !m_pLight) return;
    const Vector3 eye = m_pCamera->GetPosition();
    m_pLight->SetPosition(eye);
    m_pLight->SetDirection(m_vSlotPos[1] - eye);
}

void CSelectCharacter::Render(DWORD dwElapsed) {
    LOG_ASSERT(m_pLight);
    if (!g_pScene || !g_pScene->BeginScene()) return;
    if (m_pProduce) {
        if (m_pLight) m_pLight->Apply(0);
        if (m_pStageModel) {
            m_pStageModel->SetWorldMatrix(m_mStage);
            m_pStageModel->Render(dwElapsed, 1, 1);
        }
        if (m_pStageLightModel) {
            m_pStageLightModel->SetWorldMatrix(m_mStage);
            m_pStageLightModel->Render(dwElapsed, 0, 1);
        }
        const BYTE btState = static_cast<BYTE>(m_pProduce->GetState() & 0xFF);
        // A new state starts its cut from the beginning. RenderCutModels adds this frame's time
        // after the reset, so with frames of 16 ms the first picture of the cut is at 16, not 0.
        if (btState != m_btCutState) {
            m_dwCutTime = 0;
            m_btCutState = btState;
        }
        RenderSlots(dwElapsed);
        RenderCutModels(btState, dwElapsed);
        m_pProduce->Render();
    }
    if (g_pGUI) g_pGUI->Render();
    g_pScene->EndScene();
}

// Draws one turning slot while a character is made, all slots while one is selected and none in
// walk mode.
void CSelectCharacter::RenderSlots(DWORD dwElapsed) {
    if (!m_apCharacter || !m_pProduce) return;
    const BYTE btMode = m_pProduce->GetMode();
    if (btMode == Produce::MODE_MAKE && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT) {
        // Radians a frame, whatever the frame time.
        if (m_btViewTurn == 1) m_fCreateAngle -= SelectCharacter::VIEW_TURN_STEP;
        else if (m_btViewTurn == 2) m_fCreateAngle += SelectCharacter::VIEW_TURN_STEP;
        CharacterSlot& slot = m_apCharacter[m_nSelectedSlot];
        slot.Rotate('z', m_fCreateAngle);
        slot.Render(dwElapsed);
    } else if (btMode == Produce::MODE_SELECT) {
        // Done each frame, so a turn left on a slot by the making view doesn't show here.
        SetStandingRotations();
        for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) m_apCharacter[i].Render(dwElapsed);
    }
}

// Fills anGroups with the groups to draw and returns how many, 0 to 2; entries past that count
// aren't set. The state matters only in walk mode: 3 gives CUT_DE and CUT3, while 5 and 7 give
// nothing.
int CSelectCharacter::CutGroupsOf(BYTE btMode, BYTE btState, int anGroups[2]) {
    if (btMode != Produce::MODE_WALK) {
        anGroups[0] = CUT_DE;
        return 1;
    }
    switch (btState) {
        case 1: anGroups[0] = CUT1; return 1;
        case 2: anGroups[0] = CUT2; return 1;
        case 3: anGroups[0] = CUT_DE; anGroups[1] = CUT3; return 2;
        case 4: anGroups[0] = CUT_DE; anGroups[1] = CUT4; return 2;
        case 5:
        case 7: return 0;
        case 8: anGroups[0] = CUT8; return 1;
        case 16: anGroups[0] = CUT16; return 1;
        default: anGroups[0] = CUT_DE; return 1;
    }
}

void CSelectCharacter::RenderCutModels(BYTE btState, DWORD dwElapsed) {
    m_dwCutTime += dwElapsed;
    if (!m_pProduce) return;
    int anGroups[2] = {};
    const int nGroups = CutGroupsOf(m_pProduce->GetMode(), btState, anGroups);
    for (int i = 0; i < nGroups; ++i) RenderModelGroup(anGroups[i], m_dwCutTime);
}

// The time is the cut's whole time so far, whereas the stage models get the frame's own. The
// models of a group share it and so stay in step.
void CSelectCharacter::RenderModelGroup(int nGroup, DWORD dwTime) {
    for (Model* model : m_alstCutModel[nGroup]) {
        if (!model) {
            LOG_ASSERT_MSG(NO_POINTER);
            continue;
        }
        model->SetWorldMatrix(m_mStage);
        model->Render(dwTime, 0, 0);
    }
}
