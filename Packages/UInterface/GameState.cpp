#include "GameState.h"

#include <algorithm>

namespace gui {

bool GameState::Value(const std::string& name, std::string* out) const {
    auto it = m_kept.find(name);
    if (it == m_kept.end()) return false;
    *out = it->second;
    return true;
}

const std::string& GameState::Kept(const std::string& name) const {
    static const std::string kNone;
    auto it = m_kept.find(name);
    return it == m_kept.end() ? kNone : it->second;
}

std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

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

void RemoveByKey(std::vector<std::string>& list, const std::string& key) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::string& l) { return FirstWord(l) == key; }),
               list.end());
}

void ReplaceByKey(std::vector<std::string>& list, const std::string& line) {
    std::string key = FirstWord(line);
    for (std::string& l : list)
        if (FirstWord(l) == key) {
            l = line;
            return;
        }
    list.push_back(line);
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
    for (const auto& [id, entry] : byId) out->push_back(std::to_string(id) + " " + entry);
    return true;
}

}  // namespace gui
