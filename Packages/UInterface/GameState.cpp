/*
 * Holds values by name, puts off list redraws, and offers helpers for lines of words split by
 * spaces. A change sets a flag and tells the toolkit; the next UpdateLists redraws once, however
 * many changes came before. KeyedLines keeps its lines in order beside a map from each first word
 * to the line's index, and the two must change together.
 */
#include "GameState.h"

#include <algorithm>
#include <cstdlib>

namespace gui {

bool GameState::Value(const std::string& name, std::string* out) const {
    auto it = m_kept.find(name);
    if (it == m_kept.end()) return false;
    *out = it->second;
    return true;
}

const std::string& GameState::Kept(const std::string& name) const {
    // Static because a reference is returned; a local string would be gone by then.
    static const std::string kNone;
    auto it = m_kept.find(name);
    return it == m_kept.end() ? kNone : it->second;
}

void GameState::ListsChanged() {
    m_bListsChanged = true;
    m_toolkit.ListsChanged();
}

void GameState::UpdateLists() {
    if (!m_bListsChanged) return;
    // Cleared before drawing, so that a change reported during ShowLists is not lost.
    m_bListsChanged = false;
    ShowLists();
}

void KeyedLines::Put(const std::string& line) {
    // emplace leaves a known key alone, so its line is replaced in place; a new key gets the index
    // its line is about to take.
    auto [at, added] = m_at.emplace(FirstWord(line), m_lines.size());
    if (added) m_lines.push_back(line);
    else m_lines[at->second] = line;
}

void KeyedLines::Remove(const std::string& key) {
    auto at = m_at.find(key);
    if (at == m_at.end()) return;
    // Copied first, because erasing makes the iterator invalid.
    const size_t index = at->second;
    m_at.erase(at);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    // Later lines move up by one: with index 1 removed, index 2 becomes 1.
    for (auto& [k, i] : m_at)
        if (i > index) --i;
}

void KeyedLines::Clear() {
    m_lines.clear();
    m_at.clear();
}

// Without a space, find gives npos and the whole line is returned.
std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

bool LeadingNumber(const std::string& line, unsigned long* number) {
    const std::string first = FirstWord(line);
    char* end = nullptr;
    *number = std::strtoul(first.c_str(), &end, 10);
    // The whole word must be digits to its end: "12 x" passes, "12a" fails. The number is written
    // even on failure.
    return !first.empty() && *end == '\0';
}

std::string WordOf(const std::string& line, size_t n) {
    std::istringstream words(line);
    std::string word;
    for (size_t i = 0; i <= n; ++i)
        if (!(words >> word)) return "";
    return word;
}

std::vector<std::string> WordsOf(const std::vector<std::string>& lines, size_t n) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(WordOf(l, n));
    return out;
}

void AddOnce(std::vector<std::string>& list, const std::string& line) {
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
}

bool ListIs(const std::string& asked, const char* name, const std::vector<std::string>& list,
            std::vector<std::string>* out) {
    if (asked != name) return false;
    *out = list;
    return true;
}

bool ListIs(const std::string& asked, const char* name, const std::map<DWORD, std::string>& byId,
            std::vector<std::string>* out) {
    if (asked != name) return false;
    out->clear();
    // The map yields ids in numeric order, 9 before 10.
    for (const auto& [id, entry] : byId) out->push_back(std::to_string(id) + " " + entry);
    return true;
}

}  // namespace gui
