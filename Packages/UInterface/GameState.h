// One part of the game screen's state: kept as the client hands it over, put into the controls that
// the layouts have for it, and told to tests by name (IGuiProbe::GetValue and GetList).
#pragma once
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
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

    // The player's doings on the game screen, offered to every part; true when the control is its own.
    virtual bool OnClick(const std::string& /*control*/) { return false; }
    virtual bool OnCell(const std::string& /*grid*/, int /*cell*/, CellAction /*action*/) { return false; }
    virtual bool OnDrop(const std::string& /*grid*/, int /*cell*/, const std::string& /*target*/,
                        int /*targetCell*/) {
        return false;
    }
    // A mode was set: the dialogs that follow this part's state are shown or hidden again.
    virtual void OnModeSet() {}
    // The game shows or hides a dialog (UInterface::ShowDialog), before it is shown or hidden.
    virtual void OnShowDialog(const std::string& /*dialog*/, bool /*show*/) {}
    // Puts the lists that changed into their controls (the toolkit asks once a frame, and before
    // anything reads or shows the controls).
    void UpdateLists();

protected:
    // An entry came or went: the part's lists are put into their controls at the next update, once
    // however many entries came (a list message of n entries costs n, not n squared).
    void ListsChanged();
    // Puts every list of the part into its controls.
    virtual void ShowLists() {}

    // Payloads whose meaning is the GUI's are kept as the last values received, as text.
    void Keep(const std::string& name, std::string text) { m_kept[name] = std::move(text); }
    const std::string& Kept(const std::string& name) const;

    Toolkit& m_toolkit;

private:
    std::map<std::string, std::string> m_kept;
    bool m_bListsChanged = false;
};

// Text lines keyed by their first word, in the order their keys first came; a line put again with a
// key held replaces that key's line in its place. Putting is constant time.
class KeyedLines {
public:
    void Put(const std::string& line);
    void Remove(const std::string& key);
    void Clear();
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::unordered_map<std::string, size_t> m_at;  // key -> index in m_lines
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
// The number a line begins with (its first word, all digits); false for a line that begins otherwise.
bool LeadingNumber(const std::string& line, unsigned long* number);
// Word n (from 0) of a line of blank-separated words; "" past the last.
std::string WordOf(const std::string& line, size_t n);
// Word n of every line, as the cells of a grid show them.
std::vector<std::string> WordsOf(const std::vector<std::string>& lines, size_t n);
// Appends the line unless the list holds it already.
void AddOnce(std::vector<std::string>& list, const std::string& line);
// Whether the named list is asked for; then *out is that list.
bool ListIs(const std::string& asked, const char* name, const std::vector<std::string>& list,
            std::vector<std::string>* out);
inline bool ListIs(const std::string& asked, const char* name, const KeyedLines& list, std::vector<std::string>* out) {
    return ListIs(asked, name, list.Lines(), out);
}
// The same for entries by id: each line is the id and its entry, in id order.
bool ListIs(const std::string& asked, const char* name, const std::map<DWORD, std::string>& byId,
            std::vector<std::string>* out);

}  // namespace gui
