// The skill table: a skill's name to the effect the world plays for it and the male and female character
// animations. Filled from "Skill/Skill.dat" by each game scene's start and emptied when it ends.
#pragma once
#include <list>
#include <map>
#include <string>

#include "Common/ComponentRef.h"
#include "Common/Interface/AnimationMgr.h"

class IComponent;
class ICreature;
class CSkillLineReader;

// "Skill/Skill.dat": lines of at most 255 characters, read as bytes; the first blank-separated word of a
// line tells what it is. Outside a block "[SKILL]" opens one and "End" or "[END]" ends the file (nothing
// after it is read, so an installation may pad the file there); inside, "[NAME]", "[WEAPON]", "[EFFECT]",
// "[MALE_ACTION]" and "[FEMALE_ACTION]" take the line's second word and "[/SKILL]" closes the block.
// Shared by the table and its maker.
namespace SkillFile {
constexpr char FILE_NAME[] = "Skill/Skill.dat";
constexpr char ACTION_FOLDER[] = "Skill/Ani";
constexpr size_t MAX_LINE = 255;
constexpr size_t MAX_KEYWORD = 79;
constexpr size_t MAX_NAME = 31;    // skill and effect names
constexpr size_t MAX_ACTION = 87;  // animation file names
// A block is accepted when its counted lines plus one for a closing "[/SKILL]" are more than this.
constexpr int MIN_LINES = 5;
constexpr char BEGIN[] = "[SKILL]";
constexpr char CLOSE[] = "[/SKILL]";
constexpr char END[] = "End";
constexpr char END_UPPER[] = "[END]";
constexpr char NAME[] = "[NAME]";
constexpr char WEAPON[] = "[WEAPON]";
constexpr char EFFECT[] = "[EFFECT]";
constexpr char MALE_ACTION[] = "[MALE_ACTION]";
constexpr char FEMALE_ACTION[] = "[FEMALE_ACTION]";
}  // namespace SkillFile

struct SkillInfo {
    AnimRecord* pMaleAction = nullptr;    // from the table's AnimationMgr, start frame 1; null when none
    AnimRecord* pFemaleAction = nullptr;
    char szEffect[SkillFile::MAX_NAME + 1] = {};
    std::list<int> listWeapon;  // in file order
};

class CSkill {
public:
    // Plays a skill's effect between two creatures in the world given to Init.
    using EffectPlayer = void (*)(IComponent* world, const char* effect, ICreature* attacker, ICreature* target);

    CSkill() = default;
    ~CSkill();
    CSkill(const CSkill&) = delete;
    CSkill& operator=(const CSkill&) = delete;

    // Keeps the world, makes the table's "AnimationMgr" unless it has one, reads "Skill/Skill.dat".
    // True when the file could be opened.
    bool Init(IComponent* pWorld);
    // Plays the skill's effect and returns its female or male animation (either may be null).
    AnimRecord* Use(ICreature* pAttacker, ICreature* pTarget, const char* szSkill, int nFemale);
    // Deletes every record and gives back the table's AnimationMgr (the records Use returned end with it).
    void Clear();

    // Whether the skill lists the weapon value.
    bool HasWeapon(const char* szSkill, int nWeapon) const;
    const SkillInfo* Find(const char* szSkill) const;
    size_t GetCount() const { return m_mapSkill.size(); }
    // The game scene wires the World's PlaySkillEffect here (null: no effect is played).
    void SetEffectPlayer(EffectPlayer player) { m_pfnPlayEffect = player; }

private:
    bool Read(const char* path);
    void ReadBlock(CSkillLineReader& reader);
    AnimRecord* LoadAction(const std::string& file);
    void Delete(SkillInfo* info);

    IComponent* m_pWorld = nullptr;
    ComponentRef<AnimationMgr> m_pAnimationMgr;
    std::map<std::string, SkillInfo*> m_mapSkill;
    std::map<std::string, SkillInfo*> m_mapUnused;  // nothing fills it
    EffectPlayer m_pfnPlayEffect = nullptr;
};

extern CSkill g_Skill;
