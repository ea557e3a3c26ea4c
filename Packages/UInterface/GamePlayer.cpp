/*
 * Keeps the own character's values as text under names and writes most of them straight to the
 * status controls. Skills and quick slots hold skill ids as text: a click on a cell raises a cast,
 * while a drag only rearranges the quick slots. New skills wait for the base class's list update,
 * but a drag redraws the slots at once. The target bar and the death dialog follow two flags
 * through one shared method.
 */
#include "GamePlayer.h"

#include <algorithm>

namespace gui {

void GamePlayer::SetName(const char* name) {
    Keep("player", S(name));
    m_toolkit.SetText("TXT_PLAYER_NAME", S(name));
    m_toolkit.SetText("TXT_CINFO_NAME", S(name));
}

void GamePlayer::SetPosition(int x, int y) {
    Keep("position", Join(x, y));
    m_toolkit.SetText("TXT_POSITION", Join(x, y));
}

void GamePlayer::SetAlive(BOOL alive) {
    Keep("alive", alive ? "1" : "0");
    m_bAlive = alive != 0;
    ShowTargetAndDeath();
}

void GamePlayer::ShowTargetAndDeath() {
    // Both dialogs are set from the flags on each call, to hide as well as to show, so the callers
    // need not know what is in view.
    m_toolkit.ShowDialog("DLG_TARGET", m_bTarget, false);
    m_toolkit.ShowDialog("DLG_DEATH", !m_bAlive, false);
}

void GamePlayer::OnModeSet() { ShowTargetAndDeath(); }

void GamePlayer::SetBar(const char* bar, const char* text, int maximum, int current) {
    // The bar takes the maximum first, the text the current value: maximum 200 and current 50 read
    // "50 / 200".
    m_toolkit.SetProgress(bar, maximum, current, 0);
    m_toolkit.SetText(text, Join(current, "/", maximum));
}

void GamePlayer::SetHP(int maximum, int current) {
    Keep("hp", Join(maximum, current));
    SetBar("PRO_HP", "TXT_HP", maximum, current);
}

void GamePlayer::SetMP(int maximum, int current) {
    Keep("mp", Join(maximum, current));
    SetBar("PRO_MP", "TXT_MP", maximum, current);
}

void GamePlayer::SetClassExp(int cls, DWORD maximum, DWORD experience, int flag) {
    // Checked before Keep, so that a class out of range leaves no kept value either.
    if (cls < 0 || cls >= kClasses) return;
    Keep("classexp" + std::to_string(cls), Join(maximum, experience, flag));
    // Bars hold ints: values past their range are drawn as their share of the bar.
    while (maximum > 0x7FFFFFFFu) {
        // Halving both keeps their ratio: 0x80000000 of 0xFFFFFFFF becomes 0x40000000 of
        // 0x7FFFFFFF, still about half. The value kept above stays unscaled.
        maximum >>= 1;
        experience >>= 1;
    }
    // Experience past the maximum draws a full bar; the limit also makes the cast to int fit, as
    // the maximum is in range by now.
    m_toolkit.SetProgress(("PRO_CLASSEXP" + std::to_string(cls)).c_str(), static_cast<int>(maximum),
                          static_cast<int>(std::min<DWORD>(experience, maximum)), 0);
}

void GamePlayer::SetTypeValue(int index, WORD value) {
    if (index < 0 || index >= kTypeValues) return;
    Keep("typevalue" + std::to_string(index), std::to_string(value));
}

void GamePlayer::SetJob(BYTE job) {
    Keep("job", std::to_string(job));
    m_toolkit.SetText("TXT_CINFO_JOB", std::to_string(job));
}
void GamePlayer::SetInfo1(DWORD value) { Keep("info1", std::to_string(value)); }
void GamePlayer::SetInfo2(DWORD value) { Keep("info2", std::to_string(value)); }

void GamePlayer::SetTarget(DWORD id, int maximumHp, int hp, const char* name) {
    Keep("target", Join(id, maximumHp, hp, S(name)));
    m_toolkit.SetText("TXT_TARGET_NAME", S(name));
    m_toolkit.SetText("TXT_TARGET_ID", id ? "#" + std::to_string(id) : std::string());
    // An id or a non-empty name makes a target, so a named one with id 0 still shows its hit
    // points. The pointer is tested before its first character because the name may be null. The
    // flag below uses the same rule.
    m_toolkit.SetText("TXT_TARGET_HP", id || (name && *name) ? Join(hp, "/", maximumHp) : std::string());
    m_toolkit.SetProgress("PRO_TARGET_HP", maximumHp, hp, 0);
    m_bTarget = id != 0 || (name && *name);
    ShowTargetAndDeath();
}

void GamePlayer::AddSkill(WORD skill) {
    AddOnce(m_skills, std::to_string(skill));
    ListsChanged();
}

std::vector<std::string> GamePlayer::SkillNames(const std::vector<std::string>& skills) const {
    std::vector<std::string> names;
    // One name per cell in the same order, empty quick slots included, so that names and ids stay
    // matched by index.
    for (const std::string& skill : skills) names.push_back(m_names.SkillNameOfText(skill));
    return names;
}

void GamePlayer::ShowLists() {
    m_toolkit.SetLines("GRID_SKILL", m_skills, SkillNames(m_skills));
    ShowQuickSlots();
}

void GamePlayer::ShowQuickSlots() { m_toolkit.SetLines("GRID_QUICKSLOT", m_quickSlots, SkillNames(m_quickSlots)); }

void GamePlayer::CastSkill(const std::string& skill) {
    // An empty quick slot raises nothing; stoul would throw on its empty text.
    if (!skill.empty()) m_toolkit.Raise("", GUIEVENT_CAST_SKILL, static_cast<DWORD>(std::stoul(skill)), 0);
}

bool GamePlayer::OnClick(const std::string& control) {
    if (control != "CHK_CINFO_PKMODE") return false;
    GuiControlState check;
    m_toolkit.GetControl(control.c_str(), &check);
    m_toolkit.Raise(control, GUIEVENT_REQUEST_226, 0, check.checked ? 1 : 0);
    return true;
}

bool GamePlayer::OnCell(const std::string& grid, int cell, CellAction action) {
    // Other actions on these two grids do nothing but still return true.
    if (action != CellAction::Click) return grid == "GRID_SKILL" || grid == "GRID_QUICKSLOT";
    if (grid == "GRID_SKILL" && cell >= 0 && cell < static_cast<int>(m_skills.size())) {
        CastSkill(m_skills[static_cast<size_t>(cell)]);
        return true;
    }
    // An empty slot returns true as well, though CastSkill raises nothing for it.
    if (grid == "GRID_QUICKSLOT" && cell >= 0 && cell < kQuickSlots) {
        CastSkill(m_quickSlots[static_cast<size_t>(cell)]);
        return true;
    }
    return false;
}

bool GamePlayer::OnDrop(const std::string& grid, int cell, const std::string& target, int targetCell) {
    const bool toSlot = target == "GRID_QUICKSLOT" && targetCell >= 0 && targetCell < kQuickSlots;
    if (grid == "GRID_SKILL" && cell >= 0 && cell < static_cast<int>(m_skills.size())) {
        // The id is copied, so one skill may sit in several slots. A skill dropped elsewhere
        // changes nothing.
        if (toSlot) m_quickSlots[static_cast<size_t>(targetCell)] = m_skills[static_cast<size_t>(cell)];
    } else if (grid == "GRID_QUICKSLOT" && cell >= 0 && cell < kQuickSlots) {
        std::string& from = m_quickSlots[static_cast<size_t>(cell)];
        // Slots trade places, so nothing is overwritten: with 5 in slot 0 and 9 in slot 3, a drag
        // from 0 to 3 leaves 9 and 5.
        if (toSlot) std::swap(from, m_quickSlots[static_cast<size_t>(targetCell)]);
        else if (target.empty()) from.clear();
    } else {
        return false;
    }
    // Only the slots can have changed, so the skill grid is not filled again.
    ShowQuickSlots();
    return true;
}

void GamePlayer::SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2,
                            WORD w3, WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) {
    Keep("pet", Join(S(name), static_cast<int>(b), d1, exp, expMaximum, w1, w2, w3, w4, w5, w6, w7, w8));
    m_toolkit.SetText("TXT_PET_NAME", S(name));
}

void GamePlayer::Message146(BYTE b) { Keep("msg146", std::to_string(b)); }

bool GamePlayer::List(const std::string& name, std::vector<std::string>* out) const {
    if (name == "quickslots") {
        out->clear();
        // Empty slots are reported too, so that a line's position is its slot number.
        for (const std::string& slot : m_quickSlots) out->push_back(slot.empty() ? "0" : slot);
        return true;
    }
    return ListIs(name, "skills", m_skills, out);
}

}  // namespace gui
