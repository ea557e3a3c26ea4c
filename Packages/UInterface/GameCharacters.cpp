/*
 * Keeps the characters in view as ready-made text lines by id, and the flagged names as a separate
 * list that does not depend on who is in view.
 */
#include "GameCharacters.h"

#include <algorithm>

namespace gui {

void GameCharacters::Add(DWORD id, const char* name, BYTE b, DWORD value) {
    m_inView[id] = S(name) + " " + Join(static_cast<int>(b), value);
}

void GameCharacters::Remove(DWORD id) { m_inView.erase(id); }

void GameCharacters::SetNameFlag(const char* name, BOOL on) {
    // Erasing first keeps a name from being listed twice; a name flagged again moves to the end.
    m_flags.erase(std::remove(m_flags.begin(), m_flags.end(), S(name)), m_flags.end());
    if (on) m_flags.push_back(S(name));
}

bool GameCharacters::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "characters", m_inView, out) || ListIs(name, "nameflags", m_flags, out);
}

}  // namespace gui
