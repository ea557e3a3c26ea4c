// What the world shows rather than the GUI: the weather, potion effects on the own player, status effects
// on monsters and bought items on characters, a skill item used on another creature, and ghosts.
#include <iterator>

#include "Common/Interface/Creature.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesEffect.h"
#include "net/Packet.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr BYTE WEATHER_KINDS = 3;  // clear, rain, snow
// The weather check's line, as the assertion on the byte reads (an unsigned byte has no lower bound to test).
constexpr char WEATHER_CHECK[] = "btWeather >= 0 && btWeather < 3";
constexpr int EFFECT_FLAG = 1;
constexpr BYTE TARGET_CHARACTER = 0;
constexpr BYTE TARGET_MONSTER = 1;

// The effect names by kind; a null entry, and every kind past the table, plays nothing.
// 힐링포션1..3, 마나포션1..3
const char* const POTION_EFFECTS[] = {
    nullptr,
    "\xc8\xfa\xb8\xb5\xc6\xf7\xbc\xc7" "1",
    "\xc8\xfa\xb8\xb5\xc6\xf7\xbc\xc7" "2",
    "\xc8\xfa\xb8\xb5\xc6\xf7\xbc\xc7" "3",
    "\xb8\xb6\xb3\xaa\xc6\xf7\xbc\xc7" "1",
    "\xb8\xb6\xb3\xaa\xc6\xf7\xbc\xc7" "2",
    "\xb8\xb6\xb3\xaa\xc6\xf7\xbc\xc7" "3",
};

// 스턴공격, 이동정지, 공격정지a
#define STUN_EFFECT "\xbd\xba\xc5\xcf\xb0\xf8\xb0\xdd"
const char* const STATUS_EFFECTS[] = {
    nullptr,
    STUN_EFFECT,
    "\xc0\xcc\xb5\xbf\xc1\xa4\xc1\xf6",
    "\xb0\xf8\xb0\xdd\xc1\xa4\xc1\xf6" "a",
};

// 캐쉬NNNN: the bought items' effects.
#define CASH_EFFECT(number) "\xc4\xb3\xbd\xac" number
const char* const CASH_EFFECTS[] = {
    nullptr,             STUN_EFFECT,         nullptr,             nullptr,             CASH_EFFECT("0032"),
    CASH_EFFECT("0002"), CASH_EFFECT("0003"), CASH_EFFECT("0006"), CASH_EFFECT("0040"), CASH_EFFECT("0008"),
    CASH_EFFECT("0012"), CASH_EFFECT("0028"), CASH_EFFECT("0029"), nullptr,             CASH_EFFECT("0021"),
    CASH_EFFECT("0022"), CASH_EFFECT("0023"), CASH_EFFECT("0024"), CASH_EFFECT("0025"), CASH_EFFECT("0026"),
    CASH_EFFECT("0027"), CASH_EFFECT("0005"), CASH_EFFECT("0010"), CASH_EFFECT("0014"), CASH_EFFECT("0015"),
    CASH_EFFECT("0016"), CASH_EFFECT("0017"), CASH_EFFECT("0018"), CASH_EFFECT("0019"), CASH_EFFECT("0020"),
    CASH_EFFECT("0038"), CASH_EFFECT("0046"), CASH_EFFECT("0060"), CASH_EFFECT("0061"), CASH_EFFECT("0062"),
    CASH_EFFECT("0063"), CASH_EFFECT("0064"), CASH_EFFECT("0065"), CASH_EFFECT("0066"), CASH_EFFECT("0070"),
    CASH_EFFECT("0071"), CASH_EFFECT("0072"), CASH_EFFECT("0073"),
};
static_assert(std::size(CASH_EFFECTS) == 43, "cash effects 0 to 42");
#undef CASH_EFFECT
#undef STUN_EFFECT

template <size_t N>
const char* EffectOf(const char* const (&table)[N], WORD wKind) {
    return wKind < N ? table[wKind] : nullptr;
}

// The effect on the creature alone (both ends the same creature).
void PlayOn(World& world, const char* szEffect, ICreature* pCreature) {
    if (szEffect) world.PlayEffect(szEffect, pCreature, pCreature, EFFECT_FLAG);
}

}  // namespace

void CGame::OnWeather() {
    WeatherMsg m{};
    ReadWeather(m_Packet, m);
    if (m.btWeather >= WEATHER_KINDS) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", WEATHER_CHECK);
    // A value the client does not know is still the World's to show.
    if (m_pWorld) m_pWorld->SetWeather(m.btWeather);
}

void CGame::OnPotionEffect() {
    EffectKindMsg m{};
    ReadEffectKind(m_Packet, m);
    // Before the own creature exists there is nothing to play on.
    if (!m_pWorld || !m_pPlayer) return;
    PlayOn(*m_pWorld, EffectOf(POTION_EFFECTS, m.wKind), m_pPlayer);
}

void CGame::OnUseOnTarget() {
    UseOnTargetMsg m{};
    ReadUseOnTarget(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pUser = m_pWorld->FindCharacter(m.dwUserID);
    ICreature* pTarget = nullptr;
    if (m.btTargetKind == TARGET_CHARACTER)
        pTarget = m_pWorld->FindCharacter(m.dwTargetID);
    else if (m.btTargetKind == TARGET_MONSTER)
        pTarget = m_pWorld->FindMonster(static_cast<WORD>(m.dwTargetID));
    if (pUser && pTarget) pUser->UseSkill(pTarget, m.wItemID);
}

void CGame::OnCharacterGhost() {
    GhostMsg m{};
    ReadGhost(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwID);
    if (!pCharacter) return;
    // The own ghost stays in view, see-through; other ghosts leave the view until they live again.
    if (m.dwID == g_dwMyID)
        pCharacter->SetTransparent(m.btGhost);
    else
        pCharacter->SetVisible(m.btGhost == 0 ? 1 : 0);
}

void CGame::OnMonsterStatusEffect() {
    CreatureEffectMsg m{};
    ReadCreatureEffect(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pMonster = m_pWorld->FindMonster(static_cast<WORD>(m.dwID));
    if (!pMonster) {
        LOG_ASSERT(!"Not Found the Creature!");
        return;
    }
    PlayOn(*m_pWorld, EffectOf(STATUS_EFFECTS, m.wKind), pMonster);
}

void CGame::OnCashEffect() {
    CreatureEffectMsg m{};
    ReadCreatureEffect(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwID);
    if (!pCharacter) {
        LOG_ASSERT(!"Not Found the Creature!");
        return;
    }
    PlayOn(*m_pWorld, EffectOf(CASH_EFFECTS, m.wKind), pCharacter);
}
