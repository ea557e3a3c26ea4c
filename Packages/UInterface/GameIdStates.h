// The GUI's copy of the ids' states (2: requested) and the client's last answer to a state query.
#pragma once
#include "GameState.h"

namespace gui {

class GameIdStates : public GameState {
public:
    explicit GameIdStates(Toolkit& toolkit) : GameState(toolkit) {}

    // One state per id: a later state replaces it.
    void Set(DWORD id, BYTE state);
    void Answer(DWORD p1, DWORD p2, BYTE state);

    // "idstates" id state.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    KeyedLines m_states;
};

}  // namespace gui
