// The messages are written here from their field tables, apart from the client's readers.
#include "WorldFight.h"

#include <algorithm>
#include <cstdlib>

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

constexpr uint8_t kKindCharacter = 0;
constexpr uint8_t kKindMonster = 1;
constexpr uint8_t kCloseAttack = 0;
constexpr int kCriticalEvery = 3;         // every third hit of an entry
constexpr uint32_t kTotalLevelBar = 400;  // the total-level bar's maximum
constexpr uint32_t kStrikeMs = 800;       // a monster's attack motion

// Counts a diagonal step as one cell: from (0,0) to (3,4) the gap is 4, so reach covers a square
// around the character, not a circle.
int Gap(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

}  // namespace

Fields CharacterAttackFields(uint32_t target, uint32_t attacker, uint8_t targetKind, uint32_t ms) {
    return Fields().Dword(target).Dword(attacker).Word(0).Byte(targetKind).Dword(ms);
}

Fields CharacterHitMonsterFields(uint16_t monster, uint32_t character, uint16_t damage, uint8_t critical) {
    return Fields().Word(monster).Dword(character).Word(damage).Byte(critical);
}

Fields MonsterHitCharacterFields(uint16_t monster, uint32_t character, uint16_t damage, uint8_t critical, uint32_t ms) {
    return Fields().Word(monster).Dword(character).Word(damage).Byte(critical).Word(0).Word(0).Dword(ms);
}

Fields MonsterHpFields(uint16_t id, uint32_t hp, uint32_t maxHp) { return Fields().Word(id).Dword(hp).Dword(maxHp); }

Fields DwordFields(uint32_t value) { return Fields().Dword(value); }

Fields MaxHpMpFields(uint32_t maxHp, uint32_t maxMp) { return Fields().Dword(maxHp).Dword(maxMp); }

Fields AttackRangeFields(uint8_t range) { return Fields().Byte(range); }

// The gain keeps its sign as a 32-bit pattern: -1 is written as 0xFFFFFFFF.
Fields ClassExpFields(uint8_t cls, int32_t gain) { return Fields().Byte(cls).Dword(static_cast<uint32_t>(gain)); }

Fields ClassLevelUpFields(uint8_t cls, uint16_t level, uint32_t expMax, uint32_t exp) {
    return Fields().Byte(cls).Word(level).Dword(expMax).Dword(exp);
}

Fields TotalLevelFields(uint32_t total, uint32_t bar, uint32_t barMax) {
    return Fields().Dword(total).Dword(bar).Dword(barMax);
}

Fields SkillCastFields(uint16_t skill, uint32_t caster, uint32_t target, uint8_t targetKind, uint16_t value) {
    return Fields().Word(skill).Dword(caster).Dword(target).Byte(targetKind).Word(value);
}

// The count goes out as one byte, so the list is cut to 255 and the loop stops at the same number;
// count and entries then agree even for a longer list.
Fields SkillListFields(const std::vector<uint16_t>& skills) {
    const size_t n = std::min<size_t>(skills.size(), 255);
    Fields f;
    f.Byte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) f.Word(skills[i]);
    return f;
}

Fields GhostFields(bool ghost) { return Fields().Byte(ghost ? 1 : 0); }

Fields CharacterGhostFields(uint32_t character, bool ghost) { return Fields().Dword(character).Byte(ghost ? 1 : 0); }

void WorldFight::SetOptions(const FightOptions& options) {
    Change([&](FightOptions& o) { o = options; });
}

FightOptions WorldFight::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// Runs the callback with m_mutex held, so an edit of several options is seen whole by the handlers
// and the step. The callback must not call back into this object, for instance Options(), because
// the mutex is not recursive.
void WorldFight::Change(const std::function<void(FightOptions&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_options);
}

Fighter WorldFight::Progress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}

// Resets the character's levels, experience, hit count and death state only; the options stay, and
// the monsters are not touched here.
void WorldFight::OnEnter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = Fighter{};
}

// Takes the world's lock before its own, the order that the handlers and the step follow too;
// taking them the other way round could deadlock with one of those.
void WorldFight::SendFirst(Session& session) {
    std::lock_guard<std::mutex> world(m_world.m_mutex);
    if (!m_world.PlayingLocked(session)) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const OwnCharacter& own = m_world.m_own;
    session.Send(SC_ATTACK_RANGE, AttackRangeFields(m_options.attackRange));
    session.Send(SC_MAX_HP_MP, MaxHpMpFields(static_cast<uint32_t>(own.maxHp), static_cast<uint32_t>(own.maxMp)));
    session.Send(SC_HP, DwordFields(static_cast<uint32_t>(own.hp)));
    session.Send(SC_SKILL_LIST, SkillListFields(m_options.skills));
}

// Needs both locks. A dead or removed monster is passed over, and one out of reach ends the
// search; either way the attack is counted as refused and the client gets no message. With reach
// 4, a gap of 4 is accepted and 5 is not. The result points at the world's own monster, so it may
// be used only while the world's lock is held.
Monster* WorldFight::TargetLocked(uint32_t id) {
    const PositionReport own = m_world.OwnCellLocked();
    if (m_progress.dead) {
        // The dead and the ghosts fight no one.
        ++m_world.m_counts.refusedAttacks;
        return nullptr;
    }
    for (Monster& m : m_world.m_monsters) {
        if (m.id != id || m.dead || m.away) continue;
        if (Gap(m.x, m.y, own.x, own.y) > m_options.reach) break;
        return &m;
    }
    ++m_world.m_counts.refusedAttacks;
    return nullptr;
}

// Applies one hit and everything that follows from it: the messages, the monster's turn to battle
// and, at 0 hit points, its death and the reward. The caller must have got the monster from
// TargetLocked, since nothing here checks that it is alive or near.
void WorldFight::HitLocked(Session& session, Monster& m) {
    // The counter goes up before the test, so hits 3, 6 and 9 are the critical ones. With
    // hitDamage 30, three hits deal 30, 30 and 60.
    const bool critical = ++m_progress.hits % kCriticalEvery == 0;
    // The message carries damage as a 16-bit word, so the limit keeps the number shown equal to
    // the number subtracted.
    const int damage = std::clamp(m_options.hitDamage * (critical ? 2 : 1), 0, 0xFFFF);
    // Hit points are unsigned, so the subtraction stops at 0: 50 left and 60 dealt gives 0 instead
    // of wrapping round to a huge value.
    m.hp = m.hp > static_cast<uint32_t>(damage) ? m.hp - static_cast<uint32_t>(damage) : 0;
    session.Send(SC_CHARACTER_HIT_MONSTER,
                 CharacterHitMonsterFields(m.id, m_world.m_own.id, static_cast<uint16_t>(damage), critical ? 1 : 0));
    session.Send(SC_MONSTER_HP, MonsterHpFields(m.id, m.hp, m.maxHp));
    session.Send(SC_TARGET_HP, DwordFields(m.hp));
    ++m_world.m_counts.hits;
    m.provoked = true;
    if (!m.battle) {
        // Attacked, it fights back wherever the own character is.
        m.battle = true;
        session.Send(SC_MONSTER_BATTLE, MonsterBattleFields(m.id, true));
        ++m_world.m_counts.monsterBattles;
    }
    if (m.hp > 0) return;
    // Dead but not yet away means a corpse: it can't be targeted, and StepLocked removes it once
    // goneAt is reached. At least one step is added, so killed at step 10 with corpseSteps 2 it
    // goes at 12, and with 0 at 11.
    m.dead = true;
    m.battle = false;
    m.goneAt = m_world.m_counts.steps + std::max(m_options.corpseSteps, 1);
    session.Send(SC_MONSTER_DIE, MonsterIdFields(m.id));
    ++m_world.m_counts.monsterDeaths;
    GainLocked(session);
}

void WorldFight::GainLocked(Session& session) {
    session.Send(SC_CLASS_EXP, ClassExpFields(kCloseAttack, m_options.killExp));
    // A negative killExp adds nothing, so the unsigned sum can't wrap below zero.
    m_progress.exp += static_cast<uint32_t>(std::max(m_options.killExp, 0));
    const uint32_t expMax = static_cast<uint32_t>(std::max(m_options.expMax, 1));
    // A kill gives at most one level, and the surplus stays for the next. With 40 a kill and a bar
    // of 100, the third kill reaches 120, which leaves level 2 and 20 points.
    if (m_progress.exp < expMax) return;
    m_progress.exp -= expMax;
    ++m_progress.levels[kCloseAttack];
    session.Send(SC_CLASS_LEVEL_UP, ClassLevelUpFields(kCloseAttack, m_progress.levels[kCloseAttack], expMax, m_progress.exp));
    session.Send(SC_LEVEL_UP_EFFECT, DwordFields(m_world.m_own.id));
    // The total is the sum of the four class levels: the first level-up gives 2+1+1+1 = 5, shown
    // as 5 of 400.
    uint32_t total = 0;
    for (uint16_t level : m_progress.levels) total += level;
    session.Send(SC_TOTAL_LEVEL, TotalLevelFields(total, total, kTotalLevelBar));
    ++m_world.m_counts.levelUps;
}

// The attack motion is sent before the hit it leads to. The session and the request are checked
// before the target is looked up, so a malformed request is dropped without counting as a refused
// attack.
void WorldFight::OnAttackMonster(Session& session, const Request& request) {
    std::lock_guard<std::mutex> world(m_world.m_mutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    FieldReader r = request.Reader();
    const uint32_t id = r.Dword();
    if (!m_world.PlayingLocked(session) || !r.Ok()) return;
    Monster* m = TargetLocked(id);
    if (!m) return;
    ++m_world.m_counts.attacks;
    session.Send(SC_CHARACTER_ATTACK, CharacterAttackFields(m->id, m_world.m_own.id, kKindMonster, m_options.attackMs));
    HitLocked(session, *m);
}

void WorldFight::OnMagicHit(Session& session, const Request& request) {
    std::lock_guard<std::mutex> world(m_world.m_mutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    FieldReader r = request.Reader();
    const uint32_t id = r.Dword();
    const uint32_t monster = r.Dword();
    // A zero second field drops the request before the target lookup, so it is not counted as
    // refused.
    if (!m_world.PlayingLocked(session) || !r.Ok() || monster == 0) return;
    // The cast is under way already: only its hit.
    if (Monster* m = TargetLocked(id)) {
        ++m_world.m_counts.attacks;
        HitLocked(session, *m);
    }
}

// The target kind decides the path. Only a cast on a monster goes through the target check and the
// hit; the skill number is sent back as it came.
void WorldFight::OnSkillCast(Session& session, const Request& request) {
    std::lock_guard<std::mutex> world(m_world.m_mutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    FieldReader r = request.Reader();
    const uint16_t skill = r.Word();
    const uint32_t target = r.Dword();
    const uint8_t monster = r.Byte();
    if (!m_world.PlayingLocked(session) || !r.Ok()) return;
    if (!monster) {
        // On a character (the own one, most often): the cast shows, nothing is hit.
        session.Send(SC_SKILL_CAST, SkillCastFields(skill, m_world.m_own.id, target, kKindCharacter, 0));
        return;
    }
    Monster* m = TargetLocked(target);
    if (!m) return;
    ++m_world.m_counts.attacks;
    session.Send(SC_SKILL_CAST, SkillCastFields(skill, m_world.m_own.id, m->id, kKindMonster, 0));
    HitLocked(session, *m);
}

void WorldFight::OnDeathOption(Session& session, const Request& request) {
    std::lock_guard<std::mutex> world(m_world.m_mutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    FieldReader r = request.Reader();
    const uint8_t option = r.Byte();
    // Accepted once per death: when the ghost flag is set, further requests are ignored and can't
    // move backAt.
    if (!m_world.PlayingLocked(session) || !r.Ok() || !m_progress.dead || m_progress.ghost) return;
    m_progress.ghost = true;
    // A value other than kDeathAsGhost counts as the return to the village. At step 20 with
    // ghostSteps 10, the ghost comes back at 30, the other at 21.
    m_progress.backAt = m_world.m_counts.steps + (option == kDeathAsGhost ? std::max(m_options.ghostSteps, 1) : 1);
    const uint32_t id = m_world.m_own.id;
    session.Send(SC_GHOST, GhostFields(true));
    session.Send(SC_CHARACTER_GHOST, CharacterGhostFields(id, true));
}

// The damage must already fit 16 bits, which StepLocked ensures, as it is cast to a word for the
// message.
void WorldFight::HurtLocked(Session& session, const Monster& m, int damage) {
    OwnCharacter& own = m_world.m_own;
    // With ownDeath off the floor is 1, so the death part below is not reached: 4 hit points
    // struck for 6 leave 1 instead of 0.
    own.hp = std::max(own.hp - damage, m_options.ownDeath ? 0 : 1);
    session.Send(SC_MONSTER_HIT_CHARACTER, MonsterHitCharacterFields(m.id, own.id, static_cast<uint16_t>(damage), 0, kStrikeMs));
    session.Send(SC_HP, DwordFields(static_cast<uint32_t>(own.hp)));
    ++m_world.m_counts.strikes;
    if (own.hp > 0) return;
    m_progress.dead = true;
    ++m_progress.deaths;
    session.Send(SC_CHARACTER_DIE, DwordFields(own.id));
}

// Ends the death and restores full hit points; levels and experience are kept.
void WorldFight::ComeBackLocked(Session& session) {
    OwnCharacter& own = m_world.m_own;
    m_progress.dead = m_progress.ghost = false;
    ++m_progress.returns;
    own.hp = own.maxHp;
    session.Send(SC_GHOST, GhostFields(false));
    session.Send(SC_CHARACTER_GHOST, CharacterGhostFields(own.id, false));
    session.Send(SC_HP, DwordFields(static_cast<uint32_t>(own.hp)));
}

// Moves each monster through at most one phase a step: corpse to away, away to back, or a strike.
// The world's lock is already held, so only m_mutex is taken. The ghost's return comes first, so a
// character back this step can be struck in it.
void WorldFight::StepLocked(Session& session, int step) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_progress.ghost && step >= m_progress.backAt) ComeBackLocked(session);
    const PositionReport own = m_world.OwnCellLocked();
    for (Monster& m : m_world.m_monsters) {
        if (m.dead && !m.away && step >= m.goneAt) {
            m.away = true;
            m.backAt = step + std::max(m_options.respawnSteps, 1);
            session.Send(SC_MONSTER_DISAPPEAR, MonsterIdFields(m.id));
            ++m_world.m_counts.monsterDisappears;
        } else if (m.away && step >= m.backAt) {
            // Back elsewhere in its area, whole; it tries again next step when the area has no room.
            if (!m_world.PlaceMonsterLocked(m)) continue;
            // Clearing battle and provoked makes it return peaceful, not carrying on the fight in
            // which it died.
            m.dead = m.away = m.battle = m.provoked = false;
            m.hp = m.maxHp;
            session.Send(SC_MONSTER_APPEAR, MonsterAppearFields(m));
            ++m_world.m_counts.monsterAppears;
            ++m_world.m_counts.monsterReturns;
        } else if (!m.dead && !m.away && m.battle && !m_progress.dead && m_options.strikeSteps > 0 &&
                   Gap(m.x, m.y, own.x, own.y) <= 1 && step - m.struckAt >= m_options.strikeSteps) {
            // Spaces out the strikes: with strikeSteps 2, one at step 10 allows the next at 12.
            // The dead flag is tested again for each monster, so once a strike kills, those later
            // in the list hold back.
            m.struckAt = step;
            HurtLocked(session, m, std::clamp(m_options.monsterDamage, 0, 0xFFFF));
        }
    }
}

// The handlers keep a pointer to this object, so it must live as long as the server can call them.
void WorldFight::Install(TestServer& server) {
    server.SetReply(GAME, CS_ATTACK_MONSTER, [this](Session& session, const Request& request) { OnAttackMonster(session, request); });
    server.SetReply(GAME, CS_MAGIC_HIT, [this](Session& session, const Request& request) { OnMagicHit(session, request); });
    server.SetReply(GAME, CS_SKILL_CAST, [this](Session& session, const Request& request) { OnSkillCast(session, request); });
    server.SetReply(GAME, CS_DEATH_OPTION, [this](Session& session, const Request& request) { OnDeathOption(session, request); });
}

}  // namespace testserver
