/*
 * Builds and tears down a player character. Init copies the record, then makes the sound, action,
 * models, shadow, trace, helper, mount and light in an order where later steps use earlier ones,
 * and returns 0 when a required one fails. The destructor first takes the character out of the
 * globals and the other creatures' links, then gives its models back. MakeShadow and ReleaseShadow
 * keep the reference counts of two global shadows, one for the own character and one for all
 * others.
 */
#include "creatures/Character.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Light.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/BodyMgr.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/May.h"
#include "creatures/SelectCreature.h"
#include "data/Sword.h"

ModelCache<std::string, SceneReleases> gs_mapBoundBoxModel;
Shadow* g_pMyShadow = nullptr;
Shadow* g_pCharacterShadow = nullptr;
BOOL g_bWarCastle = 0;
DWORD g_dwWarGuild1 = 0;
DWORD g_dwWarGuild2 = 0;
DWORD g_hPointerEffect = 0;

namespace {

// 없는 얼굴
constexpr char NO_FACE[] = "\xbe\xf8\xb4\xc2 \xbe\xf3\xb1\xbc";
// 모델 로드 실패
constexpr char MODEL_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// 모델 로드실패
constexpr char EQUIP_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0";
// 그림자 초기화 실패
constexpr char SHADOW_INIT_FAILED[] = "\xb1\xd7\xb8\xb2\xc0\xda \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";
// 검흔
constexpr char TRACE_NAME[] = "\xb0\xcb\xc8\xe7";
constexpr char SPIRIT_GREETING[] = "Hi! The spirit woudld after you when you level lower than 10";
constexpr char NAME_TOO_SHORT[] = "model name too short for its variant";

constexpr char BODY_FOLDER[] = "Body";
constexpr char BOUND_BOX[] = "charBound.mod";
constexpr int SHADOW_TYPE = 3;
constexpr int MAX_SPIRIT_LEVELS = 9;

}  // namespace

bool GetEmblemFileName(char* szFile, size_t nSize, const EmblemRecord* pEmblem) {
    if (!szFile) {
        LOG_ASSERT(szFile);
        return false;
    }
    if (!pEmblem) {
        LOG_ASSERT(pEmblem);
        return false;
    }
    // An emblem id of 12 gives "Emblem/em_12.tag"; snprintf cuts the name at nSize.
    std::snprintf(szFile, nSize, "Emblem/em_%d.tag", static_cast<int>(pEmblem->dwEmblemID));
    return true;
}

void ReleaseBoundBoxModels() {
    // Each character holds body-model references, so an empty body cache stands for no characters
    // left. Releasing the bound boxes earlier would leave living characters with dangling borrowed
    // pointers.
    if (!gs_mapBodyModel.empty()) return;
    gs_mapBoundBoxModel.ReleaseAll();
    LOG_ASSERT(gs_mapBoundBoxModel.empty());
}

IComponent* CCharacter::Create() { return new (std::nothrow) CCharacter; }

CCharacter::CCharacter() {
    m_DamageInfo.pCreature = this;
    m_bMagicPending = 1;
}

CCharacter::~CCharacter() {
    // The next character to update writes into the one noted here, so a destroyed character must
    // not stay noted.
    if (s_pUpdatedLast == this) s_pUpdatedLast = nullptr;
    LOG_ASSERT(m_pWorld);
    if (g_pPickCharacter == this) g_pPickCharacter = nullptr;
    if (g_btTargetType == 1 && g_dwTargetID == m_dwID) {
        g_btTargetType = 0;
        g_dwTargetID = 0;
    }
    // For the own character this also clears g_pPlayer and g_pHelper, before the helper itself is
    // deleted below.
    ReleaseShadow();
    if (g_pSelectCreature && g_pSelectCreature->IsTarget(CREATURE_CHARACTER, m_dwID))
        g_pSelectCreature->SetTarget(nullptr, 1);
    // Attackers and targets keep plain pointers to this character in their maps, so they must
    // forget it while it still exists.
    ReleaseCombatLinks();
    // Null when Init never got a World.
    if (m_pWorld) {
        if (TraceEffect* pTraceEffect = m_pWorld->GetTraceEffect())
            pTraceEffect->Remove(m_dwID);
        else
            LOG_ASSERT(pTraceEffect);
    }
    // The exchange empties the member before the delete runs, so nothing reached from the helper's
    // destructor finds a half-destroyed helper here.
    delete std::exchange(m_pHelper, nullptr);
    delete std::exchange(m_pCharacterAction, nullptr);
    if (m_pEmblem) {
        if (m_pEmblem->pComponent) m_pEmblem->pComponent->Release();
        delete std::exchange(m_pEmblem, nullptr);
    }
    for (int i = 0; i < NUM_PARTS; ++i) ReleaseBodyModel(&m_apModel[i], m_strPartName[i]);
    // Equipment follows the six body parts in m_apModel: m_strEquipName[0] belongs to
    // m_apModel[6].
    for (int i = 0; i < NUM_EQUIPS; ++i) ReleaseBodyModel(&m_apModel[NUM_PARTS + i], m_strEquipName[i]);
    // Another player's end leaves the own destination marker alone.
    if (m_bPlayer && g_hPointerEffect) {
        if (m_pWorld) m_pWorld->RemoveEffect(g_hPointerEffect);
        g_hPointerEffect = 0;
    }
}

void CCharacter::ReleaseShadow() {
    if (m_bPlayer) {
        // Cleared only while it still points here, so another character set there stays.
        if (g_pPlayer == this) g_pPlayer = nullptr;
        g_pHelper = nullptr;
    }
    // Only a reference this character took is given back: one whose Init stopped before its shadow
    // leaves the shared shadow to the characters that hold it.
    if (!m_pShadow) return;
    Shadow*& pShared = m_bPlayer ? g_pMyShadow : g_pCharacterShadow;
    // A count of 1 means this character holds the last reference. The global is cleared before
    // that release, or MakeShadow would later add a reference to a destroyed shadow. With three
    // holders the first two releases leave the global alone and the third clears it.
    if (pShared == m_pShadow && pShared->GetRefCount() <= 1) pShared = nullptr;
    m_pShadow->Release();
    m_pShadow = nullptr;
}

// A return of 0 leaves what was built so far in place; the destructor copes with the members still
// null.
BOOL CCharacter::Init(World* pWorld, DWORD dwID, const void* pData) {
    CCreature::Init(pWorld, dwID, pData);
    // The World passes a writable record: empty body parts get their defaults written into it.
    auto* pInfo = static_cast<InfoCharacter*>(const_cast<void*>(pData));
    if (!pInfo) {
        LOG_ASSERT(pData);
        return 0;
    }
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return 0;
    }
    // Settled early because the shadow, helper and light steps below branch on it.
    m_bPlayer = dwID == g_dwMyID;
    m_dwID = dwID;
    m_dwGuildID = pInfo->dwGuildID;
    m_nBodyType = pInfo->btKind;
    m_bSpecialBody = pInfo->btKind == 2;
    // The bound lets a name fill its whole field without a terminator.
    m_strName.assign(pInfo->szName, strnlen(pInfo->szName, sizeof pInfo->szName));

    // Cell numbers become the cell's centre: nX 10 gives 10.5.
    m_vPosition.x = static_cast<float>(pInfo->nX) + 0.5f;
    m_vPosition.y = static_cast<float>(pInfo->nY) + 0.5f;
    m_btLayer = pInfo->btLayer;
    m_pWorld->SetLayer(m_btLayer);
    m_vPosition.z = UpdateGround();

    m_szGuildTitle[0] = '\0';
    // The record holds tenths: btSpeed 25 gives 2.5.
    m_fSpeed = static_cast<float>(pInfo->btSpeed) * 0.1f;
    UpdateGuildColor();
    // Taken after the height is known, so the character starts with no way left to walk.
    m_vDestination = m_vPosition;
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion();

    if (const ItemInfo* pFace = FindItem(pInfo->wFace)) {
        const char* szName = ModelName(pFace);
        const size_t nLength = std::strlen(szName);
        // The digit is the seventh character from the end: "abcd3ef.mod" has 11 characters, so
        // index 4 gives '3'. The length test keeps the unsigned subtraction from wrapping; a short
        // name or missing face leaves the digit at its earlier value, '0' at first.
        if (nLength >= 7)
            m_cFaceDigit = szName[nLength - 7];
        else
            LOG_ASSERT_MSG(NAME_TOO_SHORT);
    } else {
        LOG_ASSERT_MSG(NO_FACE);
    }

    m_pSound.Reset(MakeComponentAs<SoundObject3D>("SoundObject3D"));
    if (m_pSound) m_pSound->SetPosition(m_vPosition);

    delete m_pCharacterAction;
    m_pCharacterAction = new CCharacterAction;
    if (!m_pCharacterAction) {
        LOG_ASSERT(m_pCharacterAction);
        return 0;
    }
    if (!BuildBodyModels(pInfo)) {
        LOG_ASSERT_MSG(MODEL_LOAD_FAILED);
        return 0;
    }
    // The action gets the address of the upper part's slot, not the model, so the body models are
    // built first.
    m_pCharacterAction->Init(&m_apModel[UPPER_PART], m_pWorld, this);
    m_pCharacterAction->SetKind(m_nBodyType);
    if (!BuildEquipment(pInfo)) {
        LOG_ASSERT_MSG(EQUIP_LOAD_FAILED);
        return 0;
    }
    // The result is ignored: a character without a bound box still starts.
    LoadBoundBox(BODY_FOLDER, BOUND_BOX);
    if (!MakeShadow()) return 0;

    if (TraceEffect* pTraceEffect = m_pWorld->GetTraceEffect())
        pTraceEffect->Create(TRACE_NAME, m_dwID);
    else
        LOG_ASSERT(pTraceEffect);
    m_pAnimation = m_pCharacterAction->GetAction();

    delete std::exchange(m_pHelper, nullptr);
    if (m_bPlayer && !m_bSpecialBody) {
        int nLevels = 0;
        for (WORD wLevel : g_awMyClassLevel) nLevels += wLevel;
        // The levels of all classes count together: 4 + 3 + 2 = 9 still gets the spirit, 5 + 3 + 2
        // = 10 does not.
        if (nLevels <= MAX_SPIRIT_LEVELS && g_bSpiritGuide) {
            CMay* pMay = new CMay;
            pMay->Init(m_pWorld, this);
            pMay->Setup(0, 0, &m_bPlayer);
            pMay->SetMoveSpeed(m_fSpeed);
            m_pHelper = pMay;
            // A second, non-owning pointer; m_pHelper is the one that gets deleted.
            g_pHelper = pMay;
            if (g_pGUI) g_pGUI->AddChatLine("", SPIRIT_GREETING, 0xffffff00, 0, 0);
        }
        g_hPointerEffect = 0;
    }

    // A nonzero vehicle means the character is already riding when it appears. The link needs the
    // mount's action, so it comes after Mount.
    if (pInfo->wVehicle) {
        InfoVehicle vehicle{};
        vehicle.wType = pInfo->wVehicle;
        vehicle.nRiderKind = pInfo->btKind;
        Mount(&vehicle);
        LinkMountAction();
    }

    m_pLight = nullptr;
    if (m_bPlayer) MakeLight();

    if (m_pEmblem) {
        if (m_pEmblem->pComponent) m_pEmblem->pComponent->Release();
        delete m_pEmblem;
    }
    m_pEmblem = new EmblemRecord;
    return 1;
}

// Returns 0 only when the component cannot be made. A shadow that fails to start is logged and
// dropped, and the character goes on with a null m_pShadow.
BOOL CCharacter::MakeShadow() {
    if (m_bPlayer) {
        if (g_pMyShadow) g_pMyShadow->Release();
        g_pMyShadow = MakeComponentAs<Shadow>("Shadow");
        if (!g_pMyShadow) return 0;
        g_pMyShadow->SetType(SHADOW_TYPE);
        if (!g_pMyShadow->Init(g_nShadowOption)) {
            LOG_ASSERT_MSG(SHADOW_INIT_FAILED);
            g_pMyShadow->Release();
            g_pMyShadow = nullptr;
        }
        m_pShadow = g_pMyShadow;
        return 1;
    }
    if (g_pCharacterShadow) {
        // One reference for each character: the first keeps the one from creation, a second brings
        // the count to 2, and ReleaseShadow gives each back.
        _ComponentReference(g_pCharacterShadow);
    } else {
        g_pCharacterShadow = MakeComponentAs<Shadow>("Shadow");
        if (!g_pCharacterShadow) return 0;
        g_pCharacterShadow->SetType(SHADOW_TYPE);
        if (!g_pCharacterShadow->Init(0)) {
            LOG_ASSERT_MSG(SHADOW_INIT_FAILED);
            g_pCharacterShadow->Release();
            g_pCharacterShadow = nullptr;
        }
    }
    m_pShadow = g_pCharacterShadow;
    return 1;
}

void CCharacter::MakeLight() {
    m_pLight = m_pWorld->CreateLight(4);
    // The light is optional, and Init does not learn that it is missing.
    if (!m_pLight) return;
    m_pLight->SetPointType();
    m_pLight->SetAmbient(0xffffffff);
    m_pLight->SetDiffuse(0xffffffff);
    m_pLight->SetSpecular(0xffffffff);
    m_pLight->SetRange(140.0f);
    m_pLight->SetDirection(Vector3(0.0f, 1.0f, 0.0f));
    m_pLight->SetAttenuation(0.6f);
    m_pLight->SetPosition(m_vPosition);
}

Model* CCharacter::GetPartModel(UINT nPart) {
    if (nPart >= NUM_MODELS || !m_apModel[nPart]) return nullptr;
    // Models are shared between characters through the cache, so another one may have left its own
    // animation on this model; it is set again at each request.
    m_apModel[nPart]->SetAnimation(m_pAnimation);
    return m_apModel[nPart];
}
