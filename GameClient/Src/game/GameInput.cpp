// The game scene's camera, keyboard and mouse steps: turning and zooming the camera, the whisper target
// and the screenshot key, the camera following the player, picking what lies under the cursor (one kind
// asked of the world per frame) and handing the clicks on to the click actions.
#include "game/Game.h"

#include "Common/Interface/Camera.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/SoundMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

namespace {

// Scan codes of the keys the scene reads.
constexpr int KEY_A = 30;
constexpr int KEY_D = 32;
constexpr int KEY_R = 19;
constexpr int KEY_F = 33;
constexpr int KEY_W = 17;
constexpr int KEY_S = 31;
constexpr int KEY_GRAVE = 41;
constexpr int KEY_LEFT_ALT = 56;

// A held key or the screen's edge turns the view by 90 degrees a second, whatever the frame rate:
// a frame of 16 ms gives 1.44.
constexpr float TURN_PER_MS = 0.09f;      // degrees of key and screen-edge turning
constexpr float DRAG_PER_MS = 0.006f;     // degrees per pixel of middle-button dragging
constexpr float WHEEL_ZOOM = 0.005f;      // per wheel unit (120 a notch)
constexpr float BACK_IN_ZOOM = 5.0f;      // beyond the largest distance the camera comes back at once
constexpr float KEY_ZOOM = 0.5f;
constexpr int EDGE = 4;                   // pixels from the screen's border that turn the camera
constexpr int NUM_PICK_PHASE = 4;
constexpr float NPC_PICK_RANGE = 10.0f;
constexpr float ITEM_PICK_RANGE = 3.0f;
constexpr char DOOR_TAG[] = "Door";
constexpr DWORD DOOR_TAG_COLOUR = 0xff0000c2;

void SetCursor(const char* szCursor) {
    if (g_pGUI) g_pGUI->SetCursor(szCursor);
}

float DistanceBetween(const Vector3& a, const Vector3& b) { return (a - b).Length(); }

using PickFunc = int (CGame::*)(const Vector3&, const Vector3&, const Vector3&, int);

// By the pick phase: the kind asked of the world first, then the three that only show their result.
const PickFunc PICK_ORDER[NUM_PICK_PHASE][4] = {
    {&CGame::PickGroundObject, &CGame::PickCharacter, &CGame::PickMonster, &CGame::PickNpc},
    {&CGame::PickNpc, &CGame::PickGroundObject, &CGame::PickCharacter, &CGame::PickMonster},
    {&CGame::PickMonster, &CGame::PickNpc, &CGame::PickGroundObject, &CGame::PickCharacter},
    {&CGame::PickCharacter, &CGame::PickMonster, &CGame::PickNpc, &CGame::PickGroundObject},
};

}  // namespace

// Must run before ProcessKeyboard in a frame: it sets m_fZoom from the wheel, and the keyboard
// step adds W or S to that value.
void CGame::UpdateCameraInput(DWORD dwElapsed) {
    if (!m_pCamera || !g_pInput) return;
    if (m_nCameraMode == CAMERA_MODE_FOLLOW) {
        // A camera beyond the largest distance is pulled in by 5.0, and the wheel is ignored for
        // this frame. Otherwise the wheel decides: one notch gives 120 * 0.005 = 0.6 and a wheel
        // at rest gives 0, which also clears the zoom left from the frame before.
        if (m_pCamera->GetMaxDistance() < m_pCamera->GetDistance()) {
            m_fZoom = BACK_IN_ZOOM;
        } else {
            m_fZoom = static_cast<float>(g_pInput->GetWheel()) * WHEEL_ZOOM;
            m_pCamera->ResetMinDistance();
        }
        m_pCamera->Zoom(m_fZoom);
    }

    if (g_pInput->IsRightButtonDown()) {
        const float fStep = static_cast<float>(dwElapsed) * TURN_PER_MS;
        const int x = g_pInput->GetMouseX();
        const int y = g_pInput->GetMouseY();
        // The right button turns the view only while the cursor is at the border. On a screen 800
        // wide that is x below 4 or from 796 up. A corner turns the view on both axes at once.
        if (x < EDGE) m_pCamera->RotateYaw(-fStep);
        else if (x >= g_nScreenWidth - EDGE) m_pCamera->RotateYaw(fStep);
        if (y < EDGE) m_pCamera->RotatePitch(fStep);
        else if (y >= g_nScreenHeight - EDGE) m_pCamera->RotatePitch(-fStep);
    } else if (g_pInput->IsMiddleButtonDown()) {
        const float fDrag = static_cast<float>(dwElapsed) * DRAG_PER_MS;
        m_pCamera->RotateYaw(static_cast<float>(g_pInput->GetMouseDX()) * fDrag);
        m_pCamera->RotatePitch(static_cast<float>(g_pInput->GetMouseDY()) * -fDrag);
    }

    // Done last, so the listener gets the camera's place and direction after the zoom and the
    // turning above.
    if (!g_pSoundMgr) return;
    const Vector3 vEye = m_pCamera->GetPosition();
    g_pSoundMgr->SetListener(vEye, m_pCamera->GetDirection());
}

void CGame::ProcessKeyboard(DWORD dwElapsed) {
    if (!g_pInput) return;
    // The NPC view is the one mode that lasts; another mode falls back to following here, even
    // without a camera.
    if (m_nCameraMode != CAMERA_MODE_FOCUS) m_nCameraMode = CAMERA_MODE_FOLLOW;

    if (m_pCamera) {
        const float fStep = static_cast<float>(dwElapsed) * TURN_PER_MS;
        // Of two opposed keys held together the first tested wins: A over D, R over F and W over
        // S.
        if (g_pInput->IsKeyDown(KEY_A)) m_pCamera->RotateYaw(-fStep);
        else if (g_pInput->IsKeyDown(KEY_D)) m_pCamera->RotateYaw(fStep);
        if (g_pInput->IsKeyDown(KEY_R)) m_pCamera->RotatePitch(fStep);
        else if (g_pInput->IsKeyDown(KEY_F)) m_pCamera->RotatePitch(-fStep);

        // The wheel's zoom of this frame is already in m_fZoom: a held key adds to it.
        if (m_nCameraMode == CAMERA_MODE_FOLLOW) {
            if (g_pInput->IsKeyDown(KEY_W)) {
                m_fZoom += KEY_ZOOM;
                m_pCamera->Zoom(m_fZoom);
            } else if (g_pInput->IsKeyDown(KEY_S)) {
                m_fZoom -= KEY_ZOOM;
                m_pCamera->Zoom(m_fZoom);
            }
        }
    }

    if (g_pInput->IsKeyDown(KEY_LEFT_ALT) && g_pInput->IsRightButtonDown() && g_pPickCharacter) {
        const char* pName = g_pPickCharacter->GetName();
        LOG_ASSERT(pName);
        if (pName && g_pGUI) g_pGUI->SetWhisperTarget(pName);
    }

    // One screenshot per press, however long the key is held.
    const int bDown = g_pInput->IsKeyDown(KEY_GRAVE) ? 1 : 0;
    if (bDown && !m_bScreenshotKey) {
        m_bScreenshotKey = 1;
        CaptureScreen();
    }
    m_bScreenshotKey = bDown;
}

// Takes the player anew from g_pPlayer on each call, so m_pPlayer is up to date even when the
// answer is false. False means no player, a dead one or the NPC view, and ProcessMouse then
// neither picks nor handles clicks. The position kept in m_vMousePlayer is the one that picking
// and the floor search use afterwards.
bool CGame::FollowPlayer() {
    m_pPlayer = g_pPlayer;
    if (!m_pPlayer || m_pPlayer->GetState() == CREATURE_DEAD || m_nCameraMode == CAMERA_MODE_FOCUS) return false;
    m_vMousePlayer = m_pPlayer->GetPosition();
    if (m_pCamera) m_pCamera->SetTarget(m_vMousePlayer);
    if (m_pWorld)
        if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->SetViewPosition(m_vMousePlayer);
    UpdateAreaSound(static_cast<int>(m_vMousePlayer.x), static_cast<int>(m_vMousePlayer.y));
    return true;
}

void CGame::ProcessMouse(DWORD) {
    if (!FollowPlayer() || !g_pInput) return;
    const int nMouseX = g_pInput->GetMouseX();
    const int nMouseY = g_pInput->GetMouseY();

    // Picking comes before the clicks, so that a click acts on what is picked as of this frame.
    if (!PickAll(m_vMousePlayer, nMouseX, nMouseY)) SetCursor(GameScene::CURSOR_NORMAL);

    // A left click goes first and ends the step, so a right click in the same frame isn't handled.
    // With g_bClickLock set the left click is passed over and the right one still counts.
    if (g_pInput->IsLeftClicked() && !g_bClickLock) {
        m_pPlayer->ApplyLayer();
        m_nFloor = m_pWorld ? m_pWorld->GetFloorIndex(m_pPlayer->GetLayer(), m_vMousePlayer.z, nMouseX, nMouseY,
                                                      &m_vGroundPoint)
                            : 0;
        OnLeftClick(m_nFloor, &m_vGroundPoint);
        return;
    }
    if (g_pInput->IsRightClicked()) OnRightClick();
}

int CGame::PickAll(const Vector3& vPlayer, int nMouseX, int nMouseY) {
    if (g_pScene) g_pScene->GetPickRay(nMouseX, nMouseY, &m_vPickOrigin, &m_vPickDirection);
    const PickFunc* pOrder = PICK_ORDER[m_nPickPhase];
    (this->*pOrder[0])(vPlayer, m_vPickOrigin, m_vPickDirection, 0);
    for (int i = 1; i < 4; ++i) (this->*pOrder[i])(vPlayer, m_vPickOrigin, m_vPickDirection, 1);

    // A round takes four calls, and m_bPicked marks that something was found in it. With nothing
    // under the cursor the calls return 1, 1, 1 and 0, so the normal cursor waits until each kind
    // has been asked for. A monster found in phase 2 stops the asking in phase 3, which returns 1
    // and clears the flag for the next round.
    if (++m_nPickPhase < NUM_PICK_PHASE) return 1;
    m_nPickPhase = 0;
    if (!m_bPicked) return 0;
    m_bPicked = 0;
    return 1;
}

// Called just before a new pick is stored, so at most one of the six pointers is set. m_bPicked
// isn't touched here; the caller sets it.
void CGame::ClearPicks() {
    g_pPickCharacter = nullptr;
    g_pPickMonster = nullptr;
    g_pPickNPC = nullptr;
    g_pPickItem = nullptr;
    g_pFuncEntity = nullptr;
    m_pPickDoor = nullptr;
}

void CGame::ShowCreatureHover(ICreature* pCreature, const char* szCursor) {
    pCreature->SetDrawMode(0);
    SetCursor(szCursor);
}

int CGame::ShowGroundObjectHover() {
    if (g_pPickItem) {
        g_pPickItem->ShowLabel(0);
        SetCursor(GameScene::CURSOR_HAND);
    } else if (g_pFuncEntity) {
        g_pFuncEntity->ShowLabel(0);
        SetCursor(GameScene::CURSOR_SELECT);
    } else if (m_pPickDoor) {
        if (g_pGUI) g_pGUI->ShowNameTag(DOOR_TAG, DOOR_TAG_COLOUR);
        SetCursor(GameScene::CURSOR_DOOR1);
    } else {
        return 0;
    }
    return 1;
}

int CGame::PickCreature(ICreature*& rPick, CreaturePick pfnAsk, float fRange, const Vector3& vPlayer,
                        const Vector3& vOrigin, const Vector3& vDirection, int bKeep) {
    // The world is asked only for the first kind of a phase, and only if the round has no pick
    // yet; otherwise the earlier pick is just reported. That pick is dropped before asking, so a
    // creature that is gone or too far doesn't linger.
    if (!bKeep && !m_bPicked) {
        rPick = nullptr;
        ICreature* pFound = m_pWorld ? (m_pWorld->*pfnAsk)(vPlayer, vOrigin, vDirection) : nullptr;
        if (!pFound) return 0;
        // A range of 0 means no limit. The limit itself is outside: an NPC at exactly 10.0 isn't
        // picked.
        if (fRange > 0.0f && DistanceBetween(pFound->GetPosition(), vPlayer) >= fRange) return 0;
        // rPick is one of the pointers that ClearPicks empties, so it must be set after this call,
        // not before.
        ClearPicks();
        rPick = pFound;
        m_bPicked = 1;
    }
    return rPick != nullptr;
}

int CGame::PickCharacter(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep) {
    if (!PickCreature(g_pPickCharacter, &World::PickCharacter, 0.0f, vPlayer, vOrigin, vDirection, bKeep)) return 0;
    ShowCreatureHover(g_pPickCharacter,
                      CanAttackPickedCharacter() ? GameScene::CURSOR_ATTACK : GameScene::CURSOR_NORMAL);
    return 1;
}

int CGame::PickMonster(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep) {
    if (!PickCreature(g_pPickMonster, &World::PickMonster, 0.0f, vPlayer, vOrigin, vDirection, bKeep)) return 0;
    ShowCreatureHover(g_pPickMonster, GameScene::CURSOR_ATTACK);
    return 1;
}

// Only NPCs near enough to talk to.
int CGame::PickNpc(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep) {
    if (!PickCreature(g_pPickNPC, &World::PickNpc, NPC_PICK_RANGE, vPlayer, vOrigin, vDirection, bKeep)) return 0;
    ShowCreatureHover(g_pPickNPC, GameScene::CURSOR_TALK);
    return 1;
}

int CGame::PickGroundObject(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep) {
    if (!bKeep && !m_bPicked) {
        g_pPickItem = nullptr;
        g_pFuncEntity = nullptr;
        m_pPickDoor = nullptr;
        if (!m_pWorld) return 0;
        // The three kinds share one phase, and the first hit wins: an item before a FuncEntity,
        // and that before a door.
        if (GroundItem* pItem = m_pWorld->PickGroundItem(vPlayer, vOrigin, vDirection)) {
            // A far item hides what lies behind it.
            if (DistanceBetween(pItem->GetPosition(), vPlayer) >= ITEM_PICK_RANGE) return 0;
            ClearPicks();
            g_pPickItem = pItem;
        } else if (FuncEntity* pEntity = m_pWorld->PickFuncEntity(vPlayer, vOrigin, vDirection)) {
            ClearPicks();
            g_pFuncEntity = pEntity;
        } else if (Door* pDoor = m_pWorld->PickDoor(vPlayer, vOrigin, vDirection)) {
            ClearPicks();
            m_pPickDoor = pDoor;
        } else {
            return 0;
        }
        m_bPicked = 1;
    }
    return ShowGroundObjectHover();
}
