// The own character: name, cell, life, hit points and mana, class experience, type values, job, the
// opaque values, the target bar, the skills, the pet, and the own-character message handed on.
//
// On the game screen: the status window and the class experience strip; the target bar "DLG_TARGET"
// while a target is set; the death dialog "DLG_DEATH" while the own character is dead (its buttons raise
// the death option); the skills in "GRID_SKILL" and the quick slots "GRID_QUICKSLOT", each cell holding
// the skill's id and showing its name from the catalogue's skill record (a click on either
// raises the skill cast with p1 the skill id; a skill dragged onto a quick slot stays there, a quick slot
// dragged out of every window is emptied); the PK mode check raises the PK-mode request with p2 0 or 1.
#pragma once
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GamePlayer : public GameState {
public:
    static constexpr int kClasses = 4;
    static constexpr int kTypeValues = 3;

    GamePlayer(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

    void SetName(const char* name);
    void SetPosition(int x, int y);
    void SetAlive(BOOL alive);
    void SetHP(int maximum, int current);
    void SetMP(int maximum, int current);
    // Classes outside 0 to 3 are ignored.
    void SetClassExp(int cls, DWORD maximum, DWORD experience, int flag);
    // Indexes outside 0 to 2 are ignored.
    void SetTypeValue(int index, WORD value);
    void SetJob(BYTE job);
    void SetInfo1(DWORD value);
    void SetInfo2(DWORD value);
    // (0, 100, 0, null) clears the target: its bar "DLG_TARGET" goes out of view.
    void SetTarget(DWORD id, int maximumHp, int hp, const char* name);
    // A skill added again is listed once.
    void AddSkill(WORD skill);
    void SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2, WORD w3,
                    WORD w4, WORD w5, WORD w6, WORD w7, WORD w8);
    void Message146(BYTE b);

    // "skills" id; "quickslots" one skill id or 0 per slot.
    bool List(const std::string& name, std::vector<std::string>* out) const override;
    bool OnClick(const std::string& control) override;
    bool OnCell(const std::string& grid, int cell, CellAction action) override;
    bool OnDrop(const std::string& grid, int cell, const std::string& target, int targetCell) override;
    void OnModeSet() override;

    static constexpr int kQuickSlots = 8;

private:
    void ShowLists() override;
    void ShowQuickSlots();
    void ShowTargetAndDeath();
    void CastSkill(const std::string& skill);

    // A bar and the text beside it ("current / maximum").
    void SetBar(const char* bar, const char* text, int maximum, int current);

    // The skill names of cells holding skill ids.
    std::vector<std::string> SkillNames(const std::vector<std::string>& skills) const;

    ItemNames& m_names;
    std::vector<std::string> m_skills;
    std::vector<std::string> m_quickSlots = std::vector<std::string>(kQuickSlots);
    bool m_bAlive = true, m_bTarget = false;
};

}  // namespace gui
