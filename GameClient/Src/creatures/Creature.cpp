/*
 * Holds the state and behaviour that creatures share: place and goal, weapon class, hit points,
 * target mark, running magic, colour, layer and mount. Orders from outside change the fields here,
 * and a derived class such as CCharacter moves and draws from them frame by frame. Init must
 * supply the World before weapons, heights or mounts can work. The file also defines the global
 * pointers to the player and to the picked objects, and ForgetWorldObject clears those when their
 * object leaves the World, so that none is left pointing at it.
 */
#include "creatures/Creature.h"

#include "Common/Interface/Effect.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/SelectCreature.h"
#include "creatures/Vehicle.h"

ICreature* g_pPlayer = nullptr;
CHelper* g_pHelper = nullptr;
ICreature* g_pPickCharacter = nullptr;
ICreature* g_pPickMonster = nullptr;
ICreature* g_pPickNPC = nullptr;
GroundItem* g_pPickItem = nullptr;
FuncEntity* g_pFuncEntity = nullptr;

namespace {

// 아이템 메니져 실패 / 아이템 데이터 실패
constexpr char NO_ITEM_MANAGER[] = "\xbe\xc6\xc0\xcc\xc5\xdb \xb8\xde\xb4\xcf\xc1\xae \xbd\xc7\xc6\xd0";
constexpr char NO_ITEM_DATA[] = "\xbe\xc6\xc0\xcc\xc5\xdb \xb5\xa5\xc0\xcc\xc5\xcd \xbd\xc7\xc6\xd0";
constexpr WORD NO_WEAPON_ITEM = 0;  // every message names no weapon with item 0
// 이미 등록되어 있는 마법을 추가하려 합니다. / 등록되어 있지않은 마법을 끝내려 합니다.
constexpr char MAGIC_ALREADY_ADDED[] =
    "\xc0\xcc\xb9\xcc \xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xbb \xc3\xdf\xb0\xa1\xc7\xcf\xb7\xc1 "
    "\xc7\xd5\xb4\xcf\xb4\xd9.";
constexpr char MAGIC_NOT_ADDED[] =
    "\xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xc1\xf6\xbe\xca\xc0\xba \xb8\xb6\xb9\xfd\xc0\xbb \xb3\xa1\xb3\xbb\xb7\xc1 "
    "\xc7\xd5\xb4\xcf\xb4\xd9.";
// 이미 있는 마법입니다. / 등록되어 있지 않는 마법입니다.
constexpr char MAGIC_EFFECT_ALREADY_ADDED[] = "\xc0\xcc\xb9\xcc \xc0\xd6\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xd4\xb4\xcf\xb4\xd9.";
constexpr char MAGIC_EFFECT_NOT_ADDED[] =
    "\xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xc1\xf6 \xbe\xca\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xd4\xb4\xcf\xb4\xd9.";
// pVehicle 생성 실패
constexpr char VEHICLE_FAILED[] = "pVehicle \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";

// Half a turn in radians times 1/180: 90 degrees become about 1.5708.
constexpr float DEGREES_TO_RADIANS = 3.141592f * 0.0055555557f;

// The weapon class of an item's weapon kind; -1 keeps the class.
int WeaponClassOfKind(WORD kind) {
    // Kinds come in pairs, but the classes don't follow their order: 4 and 5 give class 3, 6 and 7
    // give class 2.
    switch (kind) {
    case 0: case 1: return 0;
    case 2: case 3: return 1;
    case 4: case 5: return 3;
    case 6: case 7: return 2;
    default: return -1;
    }
}

// g_btTargetType for a creature type: 1 character, 2 monster, 0 for the kinds that are never targets.
BYTE TargetTypeOf(int creatureType) {
    // Callers test the result for 0 before comparing it, as g_btTargetType is itself 0 when
    // nothing is targeted.
    if (creatureType == CREATURE_CHARACTER) return 1;
    if (creatureType == CREATURE_MONSTER) return 2;
    return 0;
}

}  // namespace

CCreature::CCreature() { _ComponentReference(this); }

CCreature::~CCreature() {
    // A creature marked by the player may still be shown in the target panel, so the panel is
    // emptied before the creature goes.
    if (m_dwMarkColor == MARK_COLOR_PLAYER && g_pGUI) g_pGUI->SetTargetInfo(0, 100, 0, nullptr);
    // The effect goes back through the World that made it, so the World has to outlive its
    // creatures.
    if (m_pMarkEffect && m_pWorld) m_pWorld->ReleaseEffect(m_pMarkEffect, MARK_EFFECT_NAME);
    m_pMarkEffect = nullptr;
    delete m_pVehicle;
    m_pVehicle = nullptr;
    m_pSound.Reset();
    m_pRectangle.Reset();
    // Magic still registered is ended here, since nobody can reach it through this creature
    // afterwards.
    for (auto& [id, pMagic] : m_mapMagic)
        if (pMagic) pMagic->End();
    m_mapMagic.clear();
    for (auto& [id, pMagic] : m_mapMagicEffect)
        if (pMagic) pMagic->Remove();
    m_mapMagicEffect.clear();
}

BOOL CCreature::Init(World* pWorld, DWORD dwID, const void* pData) {
    m_pWorld = pWorld;
    m_pScene = g_pScene;
    LOG_ASSERT(m_pScene);
    m_pRectangle.Reset(MakeComponentAs<Rectangle>("Rectangle"));
    LOG_ASSERT(m_pRectangle);
    m_mapMagic.clear();
    m_mapMagicEffect.clear();
    m_bTargetMark = 0;
    m_dwMarkTime = 0;
    if (m_pMarkEffect && m_pWorld) m_pWorld->ReleaseEffect(m_pMarkEffect, MARK_EFFECT_NAME);
    m_pMarkEffect = nullptr;
    if (m_pWorld)
        m_pMarkEffect = m_pWorld->CreateEffect(MARK_EFFECT_NAME);
    else
        LOG_ASSERT(m_pWorld);
    return 1;
}

void CCreature::SetModel(Model* pModel) {
    LOG_ASSERT(pModel);
    m_pModel = pModel;
}

// m_vGoal is the end of the whole way and m_vDestination the end of the present leg; here they are
// the same. CCharacter calls this for each way point as well, so its goal moves along with the
// legs.
void CCreature::MoveTo(const Vector3* pPos) {
    if (!pPos) return;
    m_vGoal = *pPos;
    m_vDestination = *pPos;
    Walk();
}

// All three are set together. With the position alone changed, the creature would set off for its
// old destination.
void CCreature::SetPosition(const Vector3* pPos) {
    if (!pPos) return;
    m_vPosition = *pPos;
    m_vDestination = *pPos;
    m_vGoal = *pPos;
}

void CCreature::Rotate(int nDegrees) {
    // From here on SetDirection has no effect, so the angle set here is not turned away by it.
    m_bFixedDirection = 1;
    Quaternion qRotation;
    qRotation.SetRotationZ(static_cast<float>(nDegrees) * DEGREES_TO_RADIANS);
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion() * qRotation;
}

void CCreature::SetDirection(const Vector3* pDir) {
    if (m_bFixedDirection || !pDir) return;
    // The height is dropped, so the creature turns about the vertical and does not lean when the
    // direction runs up or down a slope.
    m_qRotation = Vector3(pDir->x, pDir->y, 0.0f).GetQuaternion();
}

void CCreature::SetDrawMode(BOOL bMode) {
    if (!m_bTransparent) m_bDrawMode = bMode;
}

void CCreature::SetState(int nState) {
    m_nState = nState;
    // These motions play from their beginning, so their clock and effect flag start again. Other
    // states keep the clock running.
    if (nState == CREATURE_ATTACK || nState == CREATURE_SKILL || nState == CREATURE_DEAD) {
        m_dwMotionTime = 0;
        m_bMotionEffect = 0;
    }
}

// Works out only the weapon class, which Render and CanAttack go by. When the item can't be looked
// up, the class held before stays.
void CCreature::SetWeapon(WORD wItemID) {
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return;
    }
    // Item 0 is no weapon: bare hands, whatever was held before.
    if (wItemID == NO_WEAPON_ITEM) {
        m_nWeaponClass = 0;
        return;
    }
    ItemInfoMgr* pItemInfoMgr = m_pWorld->GetItemInfoMgr();
    if (!pItemInfoMgr) {
        LOG_ASSERT_MSG(NO_ITEM_MANAGER);
        return;
    }
    const ItemData* pItemData = pItemInfoMgr->GetItemData(wItemID);
    if (!pItemData) {
        LOG_ASSERT_MSG(NO_ITEM_DATA);
        return;
    }
    const int nClass = WeaponClassOfKind(pItemData->m_wKind);
    // An unknown kind gives -1 and changes nothing.
    if (nClass >= 0) m_nWeaponClass = nClass;
}

void CCreature::SetHP(int nHP, int nMaxHP) {
    m_nHP = nHP;
    // A maximum of 0 or less means that only the present value is to change.
    if (nMaxHP > 0) m_nMaxHP = nMaxHP;
}

void CCreature::GetHP(int* pHP, int* pMaxHP) {
    if (pHP) *pHP = m_nHP;
    if (pMaxHP) *pMaxHP = m_nMaxHP;
}

BOOL CCreature::CanAttack() {
    // Only a mounted creature is held back: with kind 6, class 2, it can't attack from the mount
    // but can on foot. Classes 0 and 1 work in both cases.
    return (m_bMounted && m_nWeaponClass != 0 && m_nWeaponClass != 1) ? 0 : 1;
}

// The ID is kept and not the pointer. CCharacter looks it up again when a leg ends, so a target
// that has left the World is simply not found.
void CCreature::SetTarget(ICreature* pTarget) { m_dwTargetID = pTarget ? pTarget->GetId() : 0; }

void CCreature::SetTargetMark(BOOL bByPlayer, BOOL bOn) {
    m_bTargetMark = bOn;
    // The colour is set even when the mark is turned off, and the destructor reads it to decide
    // about the target panel.
    m_dwMarkColor = bByPlayer ? MARK_COLOR_PLAYER : MARK_COLOR_OTHER;
}

void CCreature::AddMagic(Magic* pMagic) {
    if (!pMagic) return;
    // With an ID already registered, emplace keeps the first entry and does not store the new one.
    if (!m_mapMagic.emplace(pMagic->GetId(), pMagic).second) LOG_ASSERT_MSG(MAGIC_ALREADY_ADDED);
}

void CCreature::EndMagic(DWORD dwMagicID) {
    // Set before the look-up, so the creature can use magic again even if the ID is unknown.
    m_bMagicReady = 1;
    auto it = m_mapMagic.find(dwMagicID);
    if (it == m_mapMagic.end()) {
        LOG_ASSERT_MSG(MAGIC_NOT_ADDED);
        return;
    }
    Magic* pMagic = it->second;
    // The entry goes before End is called; should End lead back to this creature, it no longer
    // finds the magic there.
    m_mapMagic.erase(it);
    if (pMagic) pMagic->End();
}

void CCreature::AddMagicEffect(Magic* pMagic) {
    if (!pMagic) return;
    if (!m_mapMagicEffect.emplace(pMagic->GetId(), pMagic).second) LOG_ASSERT_MSG(MAGIC_EFFECT_ALREADY_ADDED);
}

void CCreature::RemoveMagicEffect(DWORD dwMagicID) {
    auto it = m_mapMagicEffect.find(dwMagicID);
    if (it == m_mapMagicEffect.end()) {
        LOG_ASSERT_MSG(MAGIC_EFFECT_NOT_ADDED);
        return;
    }
    Magic* pMagic = it->second;
    // The same order as in EndMagic: out of the map first, then Remove.
    m_mapMagicEffect.erase(it);
    if (pMagic) pMagic->Remove();
}

void CCreature::SetTransparent(BOOL bOn) {
    m_bTransparent = static_cast<BYTE>(bOn);
    if (m_bTransparent) {
        Stop();
        // Alpha 100 with grey 50 packs to 0x64323232. Turning it off brings back full white,
        // 0xffffffff.
        SetAlpha(100);
        SetColor(50, 50, 50);
        return;
    }
    SetAlpha(255);
    SetColor(255, 255, 255);
    // For the own character the end of transparency also tells the interface that the player is
    // alive.
    if (m_dwID == g_dwMyID && g_pGUI) g_pGUI->SetPlayerAlive(1);
}

void CCreature::ApplyLayer() {
    if (m_pWorld) m_pWorld->SetLayer(m_btLayer);
}

// The old mount is deleted first, whatever becomes of the new one. pInfo is written to: the
// caller's x and y become the creature's position, cut to whole numbers.
void CCreature::Mount(InfoVehicle* pInfo) {
    delete m_pVehicle;
    m_pVehicle = nullptr;
    CVehicle* pVehicle = new CVehicle;
    LOG_ASSERT(pVehicle);
    if (!pInfo) {
        LOG_ASSERT(pInfo);
        delete pVehicle;
        return;
    }
    InfoVehicle& infoVehicle = *pInfo;
    LOG_ASSERT(infoVehicle.wType);
    infoVehicle.x = static_cast<int>(m_vPosition.x);
    infoVehicle.y = static_cast<int>(m_vPosition.y);
    // The creature takes the vehicle over only once Init has succeeded; until then this method
    // must delete it on every way out.
    if (pVehicle && pVehicle->Init(m_pWorld, 0, &infoVehicle)) {
        m_bMounted = 1;
        m_pVehicle = pVehicle;
        Stand();
        return;
    }
    LOG_ASSERT_MSG(VEHICLE_FAILED);
    delete pVehicle;
}

void CCreature::Dismount() {
    delete m_pVehicle;
    m_pVehicle = nullptr;
    m_bMounted = 0;
}

void CCreature::SetAlpha(BYTE btAlpha) {
    m_btAlpha = btAlpha;
    PackColor();
}

void CCreature::SetColor(BYTE btRed, BYTE btGreen, BYTE btBlue) {
    m_btRed = btRed;
    m_btGreen = btGreen;
    m_btBlue = btBlue;
    PackColor();
}

void CCreature::PackColor() {
    m_dwColor = static_cast<DWORD>(m_btAlpha) << 24 | static_cast<DWORD>(m_btRed) << 16 |
                static_cast<DWORD>(m_btGreen) << 8 | static_cast<DWORD>(m_btBlue);
}

float CCreature::UpdateGround() {
    // The World looks heights up on its current layer, so the creature's own must be set before
    // GetHeight.
    ApplyLayer();
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return m_vPosition.z;
    }
    const float fHeight = m_pWorld->GetHeight(&m_vPosition);
    // Takes over the layer the terrain reports after the look-up. The height is returned and not
    // stored; the caller puts it into m_vPosition.z.
    if (Terrain* pTerrain = m_pWorld->GetTerrain()) SetLayer(pTerrain->GetLayer());
    return fHeight;
}

void CCreature::SetVisible(BOOL bVisible) {
    m_bVisible = bVisible;
    if (bVisible) {
        // Clears the flag alone; alpha and colour stay as they are, unlike in SetTransparent.
        m_bTransparent = 0;
        return;
    }
    if (g_pSelectCreature) {
        const int nType = GetType();
        // A hidden creature must not stay selected or targeted, so both are let go before it
        // stops.
        if (g_pSelectCreature->IsTarget(nType, m_dwID)) g_pSelectCreature->SetTarget(nullptr, 1);
        const BYTE btTargetType = TargetTypeOf(nType);
        // Type and ID must both match: a monster with the same number as a targeted character
        // leaves that target alone.
        if (btTargetType && g_btTargetType == btTargetType && g_dwTargetID == m_dwID) {
            m_bTargetMark = 0;
            g_btTargetType = 0;
            g_dwTargetID = 0;
        }
    }
    Stop();
    m_bTransparent = 1;
}

// Compares addresses and IDs with what the globals hold and clears those that match. The creature
// must still be alive here, as its type and ID are read.
void ForgetWorldObject(const WorldRemoval& removal) {
    if (ICreature* pCreature = removal.pCreature) {
        if (g_pPickCharacter == pCreature) g_pPickCharacter = nullptr;
        if (g_pPickMonster == pCreature) g_pPickMonster = nullptr;
        if (g_pPickNPC == pCreature) g_pPickNPC = nullptr;
        if (g_pSelectCreature) g_pSelectCreature->ForgetCreature(pCreature);
        const BYTE btTargetType = TargetTypeOf(pCreature->GetType());
        if (btTargetType && g_btTargetType == btTargetType && g_dwTargetID == pCreature->GetId()) {
            g_btTargetType = 0;
            g_dwTargetID = 0;
        }
        if (g_pPlayer == pCreature) {
            g_pPlayer = nullptr;
            g_pHelper = nullptr;  // the character owns its companion
        }
    }
    if (removal.pItem && g_pPickItem == removal.pItem) g_pPickItem = nullptr;
    if (removal.pEntity && g_pFuncEntity == removal.pEntity) g_pFuncEntity = nullptr;
}

// Gives ForgetWorldObject the form of a callback; the context is not needed, since the state it
// clears is global.
void OnWorldRemoval(void* pContext, const WorldRemoval& removal) { ForgetWorldObject(removal); }
