// Skill casts of any character, in the server's two forms, and the skills the own character knows. The
// handlers only find caster and target and start the cast; the character picks and plays the effect.
#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesSkill.h"
#include "net/Packet.h"

#undef LOG_SOURCE
// Both cast handlers resolve the ids of a message to creatures, turn the caster towards the target
// and call CastMagic with it. OnSkillCast gives up when either creature is missing, while
// OnSkillCast2 needs only the target and also clears m_bAttackSent. The remaining handlers pass
// skill numbers to the GUI or a value to the own character.
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr BYTE KIND_CHARACTER = 0;
constexpr BYTE KIND_MONSTER = 1;
constexpr BYTE OWN_MAGIC_KIND = 0;
// 없는 대상
constexpr char NO_SUCH_TARGET[] = "\xbe\xf8\xb4\xc2 \xb4\xeb\xbb\xf3";

}  // namespace

void CGame::OnSkillCast() {
    SkillCastMsg m{};
    ReadSkillCast(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pTarget = nullptr;
    if (m.btTargetKind == KIND_CHARACTER) {
        pTarget = m_pWorld->FindCharacter(m.dwTargetID);
    } else if (m.btTargetKind == KIND_MONSTER) {
        // Monsters are looked up by a 16-bit id, so only the low half of the double word counts:
        // 70000 would look up 4464.
        pTarget = m_pWorld->FindMonster(static_cast<WORD>(m.dwTargetID));
    } else {
        // Only kinds 0 and 1 are accepted here. OnSkillCast2 differs: it takes every nonzero kind,
        // 2 for instance, as a monster.
        LOG_ASSERT_MSG(NO_SUCH_TARGET);
        return;
    }
    if (!pTarget) return;
    // A cast on oneself names the caster as its target.
    ICreature* pOwner = m.btTargetKind == KIND_CHARACTER && m.dwCasterID == m.dwTargetID
                            ? pTarget
                            : m_pWorld->FindCharacter(m.dwCasterID);
    if (!pOwner) {
        LOG_ASSERT(pOwner);
        return;
    }
    // FacingOf works from both creatures, so this has to stay below the two null checks.
    const Vector3 direction = FacingOf(pOwner, pTarget);
    pOwner->SetDirection(&direction);
    pOwner->BeginCast();
    pOwner->CastMagic(m.wSkill, m.wValue, pTarget, 1);
}

void CGame::OnSkillCast2() {
    SkillCast2Msg m{};
    ReadSkillCast2(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCaster = m_pWorld->FindCharacter(m.dwCasterID);
    ICreature* pTarget = m.btTargetKind != KIND_CHARACTER ? m_pWorld->FindMonster(static_cast<WORD>(m.dwTargetID))
                                                          : m_pWorld->FindCharacter(m.dwTargetID);
    if (!pTarget) return;
    if (pCaster) {
        pCaster->SetMagicTarget(m.dwTargetID, m.wSkill);
        pCaster->CastMagic(m.wSkill, 0, pTarget, 0);
        const Vector3 direction = FacingOf(pCaster, pTarget);
        pCaster->SetDirection(&direction);
    }
    // Reached even when the caster is not found, and whoever the caster is; a missing target
    // returns earlier and leaves the flag as it was.
    m_bAttackSent = 0;
}

void CGame::OnOp105() {
    const ByteMsg m = ReadMessage(m_Packet, ReadByteMsg);
    // OnEnterWorld clears m_pPlayer and returns before CreatePlayer when an outdoor map fails to
    // load, so a null here is possible.
    if (!m_pPlayer) {
        LOG_ASSERT(m_pPlayer);
        return;
    }
    m_pPlayer->SetMagicWeapon(OWN_MAGIC_KIND, m.btValue);
}

void CGame::OnSkillAdd() {
    const WordMsg m = ReadMessage(m_Packet, ReadWordMsg);
    if (g_pGUI) g_pGUI->AddSkill(m.wValue);
}

void CGame::OnSkillList() {
    if (!g_pGUI) return;
    const SkillListMsg m = ReadMessage(m_Packet, ReadSkillList);
    for (WORD wSkill : m.vecEntries) g_pGUI->AddSkill(wSkill);
    // A first refresh that reports failure is tried once more; the second result is ignored.
    if (!g_pGUI->Refresh()) g_pGUI->Refresh();
}
