// What the player's clicks in the world do (pick up, select, follow, talk, attack, open a door, use an
// entity, walk), the attack permission for characters, and the per-frame target tick: the chase up to
// attack range, the attack request there, and the player's cell reported to the server when it changes.
#include "game/Game.h"

#include <cmath>
#include <iterator>

#include "Common/Interface/Camera.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "creatures/SelectCreature.h"
#include "net/Requests.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

BYTE g_bClickLock = 0;
BYTE g_btPKMode = 0;
DWORD g_dwMoveReportTime = 0;
int g_nLastCellX = 0;
int g_nLastCellY = 0;

void ResetClickGlobals() {
    g_bClickLock = 0;
    g_btPKMode = 0;
    g_dwMoveReportTime = 0;
    g_nLastCellX = 0;
    g_nLastCellY = 0;
}

namespace {

// 아이템 메니져 실패
constexpr char NO_ITEM_MANAGER[] = "\xbe\xc6\xc0\xcc\xc5\xdb \xb8\xde\xb4\xcf\xc1\xae \xbd\xc7\xc6\xd0";
// 아이템 데이터 실패
constexpr char NO_ITEM_DATA[] = "\xbe\xc6\xc0\xcc\xc5\xdb \xb5\xa5\xc0\xcc\xc5\xcd \xbd\xc7\xc6\xd0";
// 미행이 있습니다 (someone is following you)
constexpr char FOLLOW_WHISPER[] = "\xb9\xcc\xc7\xe0\xc0\xcc \xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9";
constexpr char NOT_ENOUGH_SPACE[] = "Not enough space";
constexpr char NOT_ENOUGH_ID[] = "NOTENOUGH";
constexpr char RIDING_NO_ATTACK[] = "Can not cast when riding a horse";
constexpr char BTN_YOUME_5[] = "BTN_YOUME_5";
constexpr char PREMIUM_ZONE[] = "Premium Zone";

constexpr BYTE TARGET_CHARACTER = 1;
constexpr BYTE TARGET_MONSTER = 2;
constexpr BYTE MARK_NPC = 3;

constexpr int KEY_LEFT_SHIFT = 42;
constexpr int EQUIP_CLOSE_WEAPON = 1;
constexpr WORD ITEM_NO_MONSTER_ATTACK = 10385;  // a tool: its holder cannot attack monsters
constexpr WORD ITEM_ROOM_FIRST = 10095;         // picked up with a full inventory when the GUI has room
constexpr WORD ITEM_ROOM_LAST = 10100;
constexpr WORD ITEM_ALWAYS_TAKEN = 10196;
constexpr DWORD PREMIUM_NPC = 66;
constexpr WORD PREMIUM_MAP = 20;

constexpr DWORD MOVE_REPORT_MS = 400;
constexpr DWORD ATTACK_CYCLE_MS = 2000;
constexpr float STAND_OFF = 0.001f;  // keeps the facing defined when both stand on one point
constexpr int MAGIC_WEAPON_FIRST = 2;
constexpr int MAGIC_WEAPON_LAST = 3;

// The dialog flags of an NPC's second link byte, 1 to 6.
constexpr DWORD NPC_BYTE_FLAGS[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x800};

void SetCursor(const char* szCursor) {
    if (g_pGUI) g_pGUI->SetCursor(szCursor);
}

void ClearCurrentTarget() {
    g_btTargetType = 0;
    g_dwTargetID = 0;
}

void SetCurrentTarget(BYTE btType, DWORD dwID) {
    g_btTargetType = btType;
    g_dwTargetID = dwID;
}

void SelectWithMarker(ICreature* pCreature, BYTE btType) {
    if (g_pSelectCreature) g_pSelectCreature->SetTarget(pCreature, btType);
}

// Weapon kinds that may strike anyone.
bool IsFreeAttackKind(WORD wKind) {
    return wKind == 1 || wKind == 3 || wKind == 5 || wKind == 7 || wKind == 9;
}

// The cell of a position: x and y cut toward zero.
void CellOf(const Vector3& v, int* pX, int* pY) {
    *pX = static_cast<int>(v.x);
    *pY = static_cast<int>(v.y);
}

}  // namespace

void SendTargetAttack() {
    if (g_btTargetType == TARGET_CHARACTER) SendAttackCharacter(g_dwTargetID);
    else if (g_btTargetType == TARGET_MONSTER) SendAttackMonster(g_dwTargetID);
}

void CGame::OnLeftClick(int nFloor, const Vector3* pGround) {
    if (!m_pPlayer) return;
    const int nState = m_pPlayer->GetState();
    if (nState == CREATURE_STAND || nState == CREATURE_MOVE) {
        m_pPlayer->SetTarget(nullptr);
        if (g_pPickItem) PickUpItem();
        else if (g_pPickMonster) SelectMonster();
        else if (g_pPickCharacter) SelectCharacter();
        else if (m_pPickDoor) return;  // doors open with the second button
        else if (g_pPickNPC) TalkToNpc();
        else if (nFloor) MoveToGround(pGround, m_pPlayer);
        return;
    }
    // While striking, another monster under the cursor does not break the attack.
    if (nState == CREATURE_ATTACK && g_pPickMonster) return;
    if (nFloor) MoveToGround(pGround, m_pPlayer);
}

void CGame::OnRightClick() {
    if (g_pPickItem) return;
    if (g_pPickMonster) return AttackMonster();
    if (g_pPickCharacter) return AttackCharacter();
    if (m_pPickDoor) return UseDoor();
    if (g_pPickNPC) return;
    if (g_pFuncEntity) return UseFuncEntity();

    // Nothing under the cursor: the creature the marker shows.
    if (!g_pSelectCreature || !g_pSelectCreature->GetTarget()) return;
    ICreature* pMarked = g_pSelectCreature->GetTarget();
    switch (g_pSelectCreature->GetTargetType()) {
    case TARGET_MONSTER:
        g_pPickMonster = pMarked;
        AttackMonster();
        break;
    case TARGET_CHARACTER:
        g_pPickCharacter = pMarked;
        AttackCharacter();
        break;
    default:
        break;
    }
}

void CGame::PickUpItem() {
    GroundItem* pItem = g_pPickItem;
    const DWORD dwID = pItem->GetId();
    const WORD wType = pItem->GetType();
    if (g_pGUI && !g_pGUI->HasEmptyInventorySlot()) {
        const bool bTaken = wType == ITEM_ALWAYS_TAKEN ||
                            (wType >= ITEM_ROOM_FIRST && wType <= ITEM_ROOM_LAST && g_pGUI->HasRoomForItem(wType));
        if (!bTaken) {
            g_pGUI->MessageBox(NOT_ENOUGH_SPACE, NOT_ENOUGH_ID, MSGBOX_OK);
            return;
        }
    }
    g_pPickItem = nullptr;
    SendPickupItem(dwID);
}

void CGame::SelectMonster() {
    if (!m_pPlayer || !g_pPickMonster) {
        LOG_ASSERT_MSG(GameScene::NO_PLAYER);
        return;
    }
    SelectWithMarker(g_pPickMonster, TARGET_MONSTER);
}

void CGame::AttackMonster() {
    if (!m_pPlayer || !g_pPickMonster) {
        LOG_ASSERT_MSG(GameScene::NO_PLAYER);
        return;
    }
    ICreature* pMonster = g_pPickMonster;
    if ((g_pGUI && g_pGUI->GetEquippedItem(EQUIP_CLOSE_WEAPON) == ITEM_NO_MONSTER_ATTACK) || pMonster->IsDead()) {
        ClearCurrentTarget();
        return;
    }
    if (m_pPlayer->GetState() == CREATURE_SKILL) return;

    const DWORD dwID = pMonster->GetId();
    SetCurrentTarget(TARGET_MONSTER, dwID);
    m_bAttacking = 0;
    m_bChaseStarted = 0;
    m_bTargetHeld = 1;
    int nHP = 0, nMaxHP = 0;
    pMonster->GetHP(&nHP, &nMaxHP);
    if (g_pGUI) g_pGUI->SetTargetInfo(dwID, nMaxHP, nHP, pMonster->GetName());
}

void CGame::SelectCharacter() {
    if (!m_pPlayer || !g_pPickCharacter) {
        LOG_ASSERT_MSG(GameScene::NO_PLAYER);
        return;
    }
    ICreature* pCharacter = g_pPickCharacter;
    SelectWithMarker(pCharacter, TARGET_CHARACTER);
    if (!g_pInput || !g_pInput->IsKeyDown(KEY_LEFT_SHIFT) || m_bActionLock) return;

    // Following: the player walks after it, and it is told so.
    m_pPlayer->SetTarget(pCharacter);
    const Vector3 vPosition = pCharacter->GetPosition();
    m_pPlayer->WalkTo(&vPosition);
    const char* szName = pCharacter->GetName();
    SendWhisper(szName ? szName : "", FOLLOW_WHISPER);
}

void CGame::AttackCharacter() {
    if (!m_pPlayer || !g_pPickCharacter) {
        LOG_ASSERT_MSG(GameScene::NO_PLAYER);
        return;
    }
    ICreature* pCharacter = g_pPickCharacter;
    const DWORD dwID = pCharacter->GetId();
    if (g_btTargetType == TARGET_CHARACTER && g_dwTargetID == dwID) return;
    if (pCharacter->IsDead()) {
        ClearCurrentTarget();
        return;
    }
    if (!CanAttackPickedCharacter()) return;

    SetCursor(GameScene::CURSOR_ATTACK);
    if (m_pPlayer->GetState() == CREATURE_SKILL) return;
    SetCurrentTarget(TARGET_CHARACTER, dwID);
    m_bAttacking = 0;
    m_bChaseStarted = 0;
    m_bTargetHeld = 1;
}

int CGame::CanAttackPickedCharacter() {
    if (!g_pPickCharacter) return 0;
    // Item 0 is no weapon: nothing the catalogue is asked for.
    if (m_dwWeaponItem == 0) return 0;
    ItemInfoMgr* pItems = m_pWorld ? m_pWorld->GetItemInfoMgr() : nullptr;
    if (!pItems) {
        LOG_ASSERT_MSG(NO_ITEM_MANAGER);
        return 0;
    }
    const ItemData* pWeapon = pItems->GetItemData(m_dwWeaponItem);
    if (!pWeapon) {
        LOG_ASSERT_MSG(NO_ITEM_DATA);
        return 0;
    }
    if (IsFreeAttackKind(pWeapon->m_wKind)) return 1;
    if (g_pPickCharacter->GetId() == g_dwMyID) return 0;

    switch (g_btPKMode) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2: {
        // The server has the last word on guild fights.
        const char* szName = g_pPickCharacter->GetName();
        return g_strMyGuild != (szName ? szName : "") ? 1 : 0;
    }
    case 3:
        return g_pGUI && g_pGUI->IsPartyMember(g_pPickCharacter->GetId()) ? 0 : 1;
    default:
        return 1;
    }
}

void CGame::TalkToNpc() {
    ICreature* pNpc = g_pPickNPC;
    SelectWithMarker(pNpc, MARK_NPC);
    if (m_pCamera) m_pCamera->FocusOn(pNpc->GetPosition(), pNpc->GetDirection(), 1);
    m_nCameraMode = CAMERA_MODE_FOCUS;

    const DWORD dwID = pNpc->GetId();
    WORD wLink1 = 0, wLink2 = 0;
    BYTE btByte1 = 0, btByte2 = 0;
    pNpc->GetNpcLink(&wLink1, &wLink2, &btByte1, &btByte2);
    if (!g_pGUI) return;
    DWORD dwFlags = 1;
    if (wLink1) {
        g_pGUI->SetNpcLink1(wLink1);
        dwFlags = 3;
    }
    if (wLink2) {
        g_pGUI->SetNpcLink2(wLink2);
        dwFlags |= 4;
    }
    if (btByte1) dwFlags |= 8;
    if (btByte2 >= 1 && btByte2 <= std::size(NPC_BYTE_FLAGS)) dwFlags |= NPC_BYTE_FLAGS[btByte2 - 1];
    g_pGUI->OpenNpcDialog(dwID, 0, dwFlags);
    if (dwID == PREMIUM_NPC && m_wMapID == PREMIUM_MAP) g_pGUI->SetControlText(BTN_YOUME_5, PREMIUM_ZONE, 0);
}

void CGame::UseFuncEntity() {
    LOG_ASSERT(g_pFuncEntity);
    if (g_pFuncEntity && g_pFuncEntity->GetKind() == 1) SendFuncEntityUse();
}

void CGame::UseDoor() {
    SendDoorUse(m_pPickDoor->GetValue());
    SetCursor(GameScene::CURSOR_DOOR2);
}

void CGame::DropTarget() {
    if (g_pGUI) g_pGUI->SetTargetInfo(0, 100, 0, nullptr);
    ClearCurrentTarget();
    m_bTargetHeld = 0;
}

void CGame::ForgetGoneTarget() {
    DropTarget();
    m_bAttacking = 0;
    m_bChaseStarted = 0;
}

void CGame::MoveToGround(const Vector3* pGround, ICreature* pPlayer) {
    if (m_nCameraMode == CAMERA_MODE_FOCUS) return;
    if (!pGround || !pPlayer || !m_pWorld) return;
    int nX = 0, nY = 0;
    CellOf(*pGround, &nX, &nY);
    pPlayer->ApplyLayer();
    if (!m_pWorld->IsWalkable(nX, nY, pPlayer->GetLayer())) {
        SetCursor(GameScene::CURSOR_NOMOVE);
        return;
    }

    Vector3 vTarget(static_cast<float>(nX) + 0.5f, static_cast<float>(nY) + 0.5f, 0.0f);
    int nLayer = m_nFloor - 1;
    if (nLayer < 1) nLayer = 0;
    m_pWorld->SetLayer(nLayer);
    vTarget.z = m_pWorld->GetHeight(&vTarget);

    const Vector3 vPosition = pPlayer->GetPosition();
    const float fDX = vTarget.x - vPosition.x;
    const float fDY = vTarget.y - vPosition.y;
    if (g_pGUI) g_pGUI->SetDirection(fDX, fDY);
    // A click within one step of the player only turns the GUI's compass.
    if (!m_bActionLock && std::sqrt(fDX * fDX + fDY * fDY) > pPlayer->GetSpeedFactor()) pPlayer->WalkTo(&vTarget);

    DropTarget();
    m_bAttacking = 0;
}

void CGame::UpdateTarget(DWORD dwElapsed) {
    // The World's removal listener clears g_pPlayer: the tick never reaches a removed own creature.
    m_pPlayer = g_pPlayer;
    if (!m_pPlayer) return;
    m_pPlayer->SetChasing(0);
    if (g_btTargetType) {
        if (m_bAttacking) m_dwAttackTime += dwElapsed;
        ChaseTarget();
    } else if (m_bTargetHeld || m_bAttacking) {
        // Cleared while its creature was removed: as when the chase finds it gone, so that the bar
        // empties and the position reports go on. A target that a click or the chase let go itself
        // is not held any more: its bar stays as they left it.
        ForgetGoneTarget();
    }

    if (g_dwMoveReportTime > MOVE_REPORT_MS && !m_bAttacking) {
        int nX = 0, nY = 0;
        CellOf(m_pPlayer->GetPosition(), &nX, &nY);
        if (nX != g_nLastCellX || nY != g_nLastCellY) {
            g_nLastCellX = nX;
            g_nLastCellY = nY;
            if (g_pGUI) g_pGUI->SetPlayerPosition(nX, nY);
            SendPosition();
        }
        g_dwMoveReportTime = dwElapsed;
    } else {
        g_dwMoveReportTime += dwElapsed;
    }
}

void CGame::ChaseTarget() {
    ICreature* pTarget = nullptr;
    if (m_pWorld) {
        if (g_btTargetType == TARGET_MONSTER) pTarget = m_pWorld->FindMonster(static_cast<WORD>(g_dwTargetID));
        else if (g_btTargetType == TARGET_CHARACTER) pTarget = m_pWorld->FindCharacter(g_dwTargetID);
    }
    if (!pTarget) {
        ForgetGoneTarget();
        return;
    }
    if (m_bAttackSent && m_dwAttackTime >= ATTACK_CYCLE_MS) m_dwAttackTime = 0;

    const Vector3 vTarget = pTarget->GetPosition();
    Vector3 vPosition = m_pPlayer->GetPosition();
    Vector3 vDelta = vTarget - vPosition;
    if (vDelta.Length() >= m_fAttackRange) {
        m_pPlayer->SetChasing(1);
        if (!m_bChaseStarted) {
            m_bChaseStarted = 1;
            m_pPlayer->Walk();
        }
        if (!m_bActionLock) m_pPlayer->MoveTo(&vTarget);
        m_bAttacking = 0;
        return;
    }
    if (m_bAttacking) return;

    if (!m_pPlayer->CanAttack()) {
        if (g_pGUI) g_pGUI->AddChatLine("", RIDING_NO_ATTACK, 0, 0, 0);
        ClearCurrentTarget();
        m_bTargetHeld = 0;
        return;
    }
    if (vDelta == Vector3()) {
        vPosition.x += STAND_OFF;
        m_pPlayer->SetPosition(&vPosition);
        vDelta = Vector3(STAND_OFF, 0.0f, 0.0f);
    }
    if (!m_bActionLock) m_pPlayer->MoveTo(&vPosition);
    m_pPlayer->Stand();
    SendPosition();

    // Already swinging (a second click on the same target): the swing's own timing asks for the next,
    // and the tick waits as after a request, not reporting the same cell frame after frame.
    if (m_pPlayer->GetState() == CREATURE_ATTACK) {
        m_bAttacking = 1;
        return;
    }
    m_pPlayer->SetChasing(0);
    const int nWeaponClass = m_pPlayer->GetWeaponClass();
    // A magic weapon's attack sends its own requests.
    if (nWeaponClass >= MAGIC_WEAPON_FIRST && nWeaponClass <= MAGIC_WEAPON_LAST) m_pPlayer->Attack(pTarget);
    else SendAttackRequest();
    m_pPlayer->SetDirection(&vDelta);
    m_bAttacking = 1;
    m_bChaseStarted = 0;
    m_bAttackSent = 1;
    m_dwAttackTime = 0;
}

void CGame::SendPosition() {
    if (!m_pPlayer) return;
    int nX = 0, nY = 0;
    CellOf(m_pPlayer->GetPosition(), &nX, &nY);
    // A cell off the grid is still reported: the server decides.
    LOG_ASSERT(0 <= nX && nX < 500);
    LOG_ASSERT(0 <= nY && nY < 500);
    SendMove(nX, nY, m_pPlayer->GetLayer());
}
