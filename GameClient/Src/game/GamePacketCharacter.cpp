// The other characters in view: made with their look and state, removed, moved and checked. The World
// makes and owns them; these handlers keep the GUI's list of characters, the pick and the own character
// in step with it.
#include <cstring>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "game/SpecialBody.h"
#include "net/MessagesCharacter.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char ARRIVAL_EFFECT[] = "loading.fxo";  // arriving and leaving
constexpr DWORD NAME_ALPHA = 0xFF000000;

static_assert(sizeof(InfoCharacter::szName) == CHARACTER_NAME_SIZE);

InfoCharacter CharacterRecordOf(const CharacterAppearMsg& m) {
    InfoCharacter info;
    std::memcpy(info.szName, m.szName, sizeof info.szName);
    info.btKind = m.btKind;
    info.nX = m.nX;
    info.nY = m.nY;
    info.dwGuildID = m.dwGuildID;
    info.btLayer = m.btLayer;
    info.btSpeed = m.btSpeed;
    if (m.btKind == SPECIAL_BODY_KIND) {
        // The message's items and mount are not worn.
        WearSpecialBody(info);
        return info;
    }
    info.wLook = m.wLook;
    info.wFace = m.wFace;
    info.wRangeWeapon = m.wRangeWeapon;
    info.wCloseWeapon = m.wCloseWeapon;
    info.wPart1 = m.wPart1;
    info.wHelmet = m.wHelmet;
    info.wUpper = m.wUpper;
    info.wPart2 = m.wPart2;
    info.wShield = m.wShield;
    info.wPart0 = m.wPart0;
    info.wVehicle = m.wVehicle;
    return info;
}

// The middle of a ground cell, on the ground.
Vector3 CellCentre(World& world, int x, int y) {
    Vector3 position(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f);
    position.z = world.GetHeight(&position);
    return position;
}

Quaternion EffectRotation() { return Vector3(0.0f, 1.0f, 0.0f).GetQuaternion(); }

// Reads the message into its record; false, with the assertion line, while the scene has no World.
template <class Msg>
bool ReadWithWorld(Packet& packet, void (*read)(Packet&, Msg&), Msg& m, const World* pWorld) {
    read(packet, m);
    if (!pWorld) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "m_pWorld");
    return pWorld != nullptr;
}

}  // namespace

void CGame::OnCharacterAppear() {
    CharacterAppearMsg m{};
    if (!ReadWithWorld(m_Packet, ReadCharacterAppear, m, m_pWorld)) return;
    const DWORD dwId = m.dwID;
    const InfoCharacter info = CharacterRecordOf(m);

    // A repeated appear replaces the creature; the World's listener forgets the old one.
    if (m_pWorld->FindCharacter(dwId)) m_pWorld->RemoveCharacter(dwId);
    m_pWorld->CreateCharacter(dwId, &info);
    if (g_pPickCharacter && g_pPickCharacter->GetId() == dwId) g_pPickCharacter = m_pWorld->FindCharacter(dwId);

    if (m.btAppearEffect) m_pWorld->SpawnEffect(ARRIVAL_EFFECT, CellCentre(*m_pWorld, m.nX, m.nY), EffectRotation(), 0);

    ICreature* pCharacter = m_pWorld->FindCharacter(dwId);
    // The own character made anew is the player from now on (null when it could not be made).
    if (dwId == m_dwPlayer) m_pPlayer = g_pPlayer = pCharacter;
    if (!pCharacter) {
        LOG_ASSERT(0);
        return;
    }

    if (g_pGUI) g_pGUI->AddCharacter(dwId, info.szName, m.btListValue, m.dwListValue);
    pCharacter->SetGuild(m.szGuild, m.dwGuildID, m.btGuildRank, m.wGuildValue);
    if (m.btShopTitle) pCharacter->SetShopTitle(m.szShopTitle);
    if (g_pGUI && g_pGUI->IsPartyMember(dwId)) pCharacter->SetPartyMember(1);
    pCharacter->SetWeapon(m.wWeapon);
    pCharacter->SetNameColor(NAME_ALPHA + (static_cast<DWORD>(m.btRed) << 16) + (static_cast<DWORD>(m.btGreen) << 8) +
                             m.btBlue);
    if (m.btGhost) {
        // The player sees the own ghost see-through; other ghosts are not shown.
        if (dwId == g_dwMyID)
            pCharacter->SetTransparent(m.btGhost);
        else
            pCharacter->SetVisible(0);
    }
    if (m.btHoldMotion) {
        const Vector3 direction =
            Vector3(static_cast<float>(m.nPointX), static_cast<float>(m.nPointY), 0.0f) - pCharacter->GetPosition();
        pCharacter->Stand();
        pCharacter->SetDirection(&direction);
        pCharacter->HoldMotion();
    }
}

void CGame::OnCharacterDisappear() {
    CharacterDisappearMsg m{};
    if (!ReadWithWorld(m_Packet, ReadCharacterDisappear, m, m_pWorld)) return;
    const DWORD dwId = m.dwID;
    if (g_pPickCharacter && g_pPickCharacter->GetId() == dwId) g_pPickCharacter = nullptr;

    if (ICreature* pCharacter = m_pWorld->FindCharacter(dwId)) {
        if (m.btLeaveEffect) m_pWorld->SpawnEffect(ARRIVAL_EFFECT, pCharacter->GetPosition(), EffectRotation(), 0);
        if (g_pGUI) g_pGUI->RemoveCharacter(dwId, pCharacter->GetName());
        m_pWorld->RemoveCharacter(dwId);
    }
    // The player pointer never outlives the own creature.
    if (dwId == m_dwPlayer) m_pPlayer = g_pPlayer = m_pWorld->FindCharacter(dwId);
}

void CGame::OnCharacterMove() {
    CharacterMoveMsg m{};
    if (!ReadWithWorld(m_Packet, ReadCharacterMove, m, m_pWorld)) return;
    const DWORD dwId = m.dwID;
    // The server does not move the own character; when it does, the move is applied all the same.
    LOG_ASSERT(dwId != m_dwPlayer);
    const Vector3 destination = CellCentre(*m_pWorld, m.nX, m.nY);
    if (ICreature* pCharacter = m_pWorld->FindCharacter(dwId)) {
        pCharacter->WalkTo(&destination);
        pCharacter->SetLayer(m.btLayer);
    }
}

// The two checks have no assertion of their own for a missing World.
void CGame::OnCharacterCheck() {
    CharacterCheckMsg m{};
    ReadCharacterCheck(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwID);
    LOG_ASSERT(pCharacter);
}

void CGame::OnOp103() {
    CharacterIdMsg m{};
    ReadCharacterId(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwID);
    if (!pCharacter) {
        LOG_ASSERT(pCharacter);
        return;
    }
    pCharacter->ClearMercenary();
}
