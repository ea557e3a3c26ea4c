// The friend list, shown in "SSTR_FRIEND_LIST", and the friend messages handed on.
#pragma once
#include "GameState.h"

namespace gui {

class GameFriends : public GameState {
public:
    explicit GameFriends(Toolkit& toolkit) : GameState(toolkit) {}

    // A name held already is not added twice; names compare byte for byte.
    void Add(const char* name);
    // An unknown name is harmless.
    void Remove(const char* name);
    BOOL Has(const char* name) const;
    void Message164(const char* text1, const char* text2);
    void Message165(WORD w, DWORD d, const char* text);

    // "friends" name.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    void ShowLists() override { m_toolkit.SetLines("SSTR_FRIEND_LIST", m_names); }

    std::vector<std::string> m_names;
};

}  // namespace gui
