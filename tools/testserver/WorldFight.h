// The world's fight: after CS_MAP_LOADED it gives the attack range, the own hit points and the skills;
// the own character's attack on a monster near it (CS_ATTACK_MONSTER, also CS_MAGIC_HIT and CS_SKILL_CAST)
// is answered with the attack, the hit and the monster's hit points; a monster at 0 dies (SC_MONSTER_DIE),
// lies a few steps, is taken away and comes back later elsewhere in its area with full hit points. A kill
// gives close-attack experience, and enough of it a class level. A monster in battle beside the own
// character strikes now and then (SC_MONSTER_HIT_CHARACTER, SC_HP). At 0 hit points the own character dies
// (SC_CHARACTER_DIE); its death option (CS_DEATH_OPTION) makes it a ghost (SC_GHOST, SC_CHARACTER_GHOST),
// which comes back whole at the next step (back to the village) or after the ghost's steps (wandering as a
// ghost); while dead it neither strikes nor is struck. The own id and hit points are the own character's
// (OwnCharacter.h); the rest of the fight has options of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "TestServer.h"

namespace testserver {

class World;
struct Monster;

constexpr uint16_t kFireBolt = 2501;  // a skill item of the installation's catalogue, cast at another creature

struct FightOptions {
    uint8_t attackRange = 2;   // SC_ATTACK_RANGE, in cells
    int reach = 4;             // an attack on a monster farther than this many cells is refused
    int hitDamage = 30;        // the own character's hit; every third hit is critical and doubled
    uint32_t attackMs = 1000;  // the attack motion's time in SC_CHARACTER_ATTACK
    int monsterDamage = 6;     // a monster's strike
    int strikeSteps = 2;       // a monster beside the own character in battle strikes every that many steps; 0 never
    int corpseSteps = 2;       // a dead monster lies this many steps before it is taken away
    int respawnSteps = 6;      // and comes back that many steps later
    bool ownDeath = true;      // the own character dies at 0 hit points; false: they stop at 1
    int ghostSteps = 10;       // a ghost wanders this many steps before it comes back
    int killExp = 40;          // close-attack experience for a kill
    int expMax = 100;          // the experience of a close-attack level
    std::vector<uint16_t> skills = {kFireBolt};  // SC_SKILL_LIST after the map is loaded
};

// The own character's progress in the fight of an entry.
struct Fighter {
    uint16_t levels[4] = {1, 1, 1, 1};  // close attack, range attack, dark magic, white magic
    uint32_t exp = 0;                    // close-attack experience towards the next level
    int hits = 0;                        // hits dealt this entry
    bool dead = false;                   // from its death until it comes back
    bool ghost = false;                  // from its death option until it comes back
    int backAt = 0;                      // the step at which the ghost comes back
    int deaths = 0, returns = 0;         // this entry
};

// The death options of the death dialog.
constexpr uint8_t kDeathToVillage = 1, kDeathAsGhost = 2;

// The fight's messages.
Fields CharacterAttackFields(uint32_t target, uint32_t attacker, uint8_t targetKind, uint32_t ms);
Fields CharacterHitMonsterFields(uint16_t monster, uint32_t character, uint16_t damage, uint8_t critical);
Fields MonsterHitCharacterFields(uint16_t monster, uint32_t character, uint16_t damage, uint8_t critical, uint32_t ms);
Fields MonsterHpFields(uint16_t id, uint32_t hp, uint32_t maxHp);
Fields DwordFields(uint32_t value);  // SC_TARGET_HP, SC_HP, SC_MP, SC_LEVEL_UP_EFFECT, SC_CHARACTER_DIE
Fields MaxHpMpFields(uint32_t maxHp, uint32_t maxMp);
Fields AttackRangeFields(uint8_t range);
Fields ClassExpFields(uint8_t cls, int32_t gain);
Fields ClassLevelUpFields(uint8_t cls, uint16_t level, uint32_t expMax, uint32_t exp);
Fields TotalLevelFields(uint32_t total, uint32_t bar, uint32_t barMax);
Fields SkillCastFields(uint16_t skill, uint32_t caster, uint32_t target, uint8_t targetKind, uint16_t value);
Fields SkillListFields(const std::vector<uint16_t>& skills);  // at most 255
Fields GhostFields(bool ghost);                                  // SC_GHOST
Fields CharacterGhostFields(uint32_t character, bool ghost);     // SC_CHARACTER_GHOST

class WorldFight {
public:
    explicit WorldFight(World& world) : m_world(world) {}

    void SetOptions(const FightOptions& options);
    FightOptions Options() const;
    void Change(const std::function<void(FightOptions&)>& change);
    Fighter Progress() const;

    // An entry starts the progress afresh.
    void OnEnter();
    void SendFirst(Session& session);
    void OnAttackMonster(Session& session, const Request& request);
    void OnMagicHit(Session& session, const Request& request);
    void OnSkillCast(Session& session, const Request& request);
    void OnDeathOption(Session& session, const Request& request);
    void Install(TestServer& server);

private:
    friend class World;
    // Under the world's lock, from its step.
    void StepLocked(Session& session, int step);
    // The own character's hit on a monster of the world near it; null when it is refused.
    Monster* TargetLocked(uint32_t id);
    void HitLocked(Session& session, Monster& monster);
    void GainLocked(Session& session);
    // The own character struck by a monster: its hit points fall, and at 0 it dies.
    void HurtLocked(Session& session, const Monster& monster, int damage);
    void ComeBackLocked(Session& session);

    World& m_world;
    // Taken after the world's lock, never before it.
    mutable std::mutex m_mutex;
    FightOptions m_options;
    Fighter m_progress;
};

}  // namespace testserver
