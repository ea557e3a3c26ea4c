// One part of the game screen's state: kept as the client hands it over, put into the controls that
// the layouts have for it, and told to tests by name (IGuiProbe::GetValue and GetList).
#pragma once
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GuiText.h"
#include "GuiToolkit.h"

namespace gui {

class GameState {
public:
    explicit GameState(Toolkit& toolkit) : m_toolkit(toolkit) {}
    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // A value of this part by its probe name; false when the name is not one of its own.
    virtual bool Value(const std::string& name, std::string* out) const;
    // A list of this part by its probe name, one text line per entry; false when not one of its own.
    virtual bool List(const std::string& /*name*/, std::vector<std::string>* /*out*/) const { return false; }

protected:
    // Payloads whose meaning is the GUI's are kept as the last values received, as text.
    void Keep(const std::string& name, std::string text) { m_kept[name] = std::move(text); }
    const std::string& Kept(const std::string& name) const;

    Toolkit& m_toolkit;

private:
    std::map<std::string, std::string> m_kept;
};

// The values joined by single blanks, as the probe gives them (bytes are passed as int).
template <class... T>
std::string Join(const T&... values) {
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " ") << values, first = false), ...);
    return out.str();
}

// Lists of text lines keyed by their first word.
std::string FirstWord(const std::string& line);
void RemoveByKey(std::vector<std::string>& list, const std::string& key);
// Replaces the line with the same key, or appends it.
void ReplaceByKey(std::vector<std::string>& list, const std::string& line);
// Appends the line unless the list holds it already.
void AddOnce(std::vector<std::string>& list, const std::string& line);
// Whether the named list is asked for; then *out is that list.
bool ListIs(const std::string& asked, const char* name, const std::vector<std::string>& list,
            std::vector<std::string>* out);
// The same for entries by id: each line is the id and its entry, in id order.
bool ListIs(const std::string& asked, const char* name, const std::map<DWORD, std::string>& byId,
            std::vector<std::string>* out);

}  // namespace gui
