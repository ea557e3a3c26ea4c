// The other characters in view, by id, and the flags shown with characters' names.
#pragma once
#include <map>

#include "GameState.h"

namespace gui {

class GameCharacters : public GameState {
public:
    explicit GameCharacters(Toolkit& toolkit) : GameState(toolkit) {}

    // A character that appears again replaces its entry: one entry per id.
    void Add(DWORD id, const char* name, BYTE b, DWORD value);
    void Remove(DWORD id);
    void SetNameFlag(const char* name, BOOL on);

    // "characters" id name byte value (by id); "nameflags" name.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    std::map<DWORD, std::string> m_inView;  // id -> "name byte value"
    std::vector<std::string> m_flags;
};

}  // namespace gui
