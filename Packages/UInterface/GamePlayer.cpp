#include "GamePlayer.h"

namespace gui {

void GamePlayer::SetName(const char* name) {
    Keep("player", S(name));
    m_toolkit.SetText("TXT_PLAYER_NAME", S(name));
}

void GamePlayer::SetPosition(int x, int y) {
    Keep("position", Join(x, y));
    m_toolkit.SetText("TXT_POSITION", Join(x, y));
}

void GamePlayer::SetAlive(BOOL alive) { Keep("alive", alive ? "1" : "0"); }

void GamePlayer::SetBar(const char* bar, const char* text, int maximum, int current) {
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
    if (cls < 0 || cls >= kClasses) return;
    Keep("classexp" + std::to_string(cls), Join(maximum, experience, flag));
}

void GamePlayer::SetTypeValue(int index, WORD value) {
    if (index < 0 || index >= kTypeValues) return;
    Keep("typevalue" + std::to_string(index), std::to_string(value));
}

void GamePlayer::SetJob(BYTE job) { Keep("job", std::to_string(job)); }
void GamePlayer::SetInfo1(DWORD value) { Keep("info1", std::to_string(value)); }
void GamePlayer::SetInfo2(DWORD value) { Keep("info2", std::to_string(value)); }

void GamePlayer::SetTarget(DWORD id, int maximumHp, int hp, const char* name) {
    Keep("target", Join(id, maximumHp, hp, S(name)));
    m_toolkit.SetText("TXT_TARGET_NAME", S(name));
    m_toolkit.SetProgress("PRO_TARGET_HP", maximumHp, hp, 0);
    m_toolkit.ShowDialog("DLG_TARGET", id != 0 || (name && *name), false);
}

void GamePlayer::AddSkill(WORD skill) { AddOnce(m_skills, std::to_string(skill)); }

void GamePlayer::SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2,
                            WORD w3, WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) {
    Keep("pet", Join(S(name), static_cast<int>(b), d1, exp, expMaximum, w1, w2, w3, w4, w5, w6, w7, w8));
}

void GamePlayer::Message146(BYTE b) { Keep("msg146", std::to_string(b)); }

bool GamePlayer::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "skills", m_skills, out);
}

}  // namespace gui
