/*
 * Keeps a text line per id with its state, and apart from these the last answer as a single kept
 * value.
 */
#include "GameIdStates.h"

namespace gui {

void GameIdStates::Set(DWORD id, BYTE state) { m_states.Put(Join(id, static_cast<int>(state))); }

void GameIdStates::Answer(DWORD p1, DWORD p2, BYTE state) { Keep("idanswer", Join(p1, p2, static_cast<int>(state))); }

bool GameIdStates::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "idstates", m_states, out);
}

}  // namespace gui
