/*
 * Keeps the friends' names in the order they were added and reports each change through
 * ListsChanged, while the two messages are kept as text.
 */
#include "GameFriends.h"

#include <algorithm>

namespace gui {

void GameFriends::Add(const char* name) {
    // Has answers 0 for null, so null needs its own test before a string is made from it.
    if (!name || Has(name)) return;
    m_names.push_back(name);
    ListsChanged();
}

void GameFriends::Remove(const char* name) {
    m_names.erase(std::remove(m_names.begin(), m_names.end(), S(name)), m_names.end());
    ListsChanged();
}

BOOL GameFriends::Has(const char* name) const {
    return name && std::find(m_names.begin(), m_names.end(), name) != m_names.end() ? 1 : 0;
}

void GameFriends::Message164(const char* text1, const char* text2) { Keep("msg164", Join(S(text1), S(text2))); }

void GameFriends::Message165(WORD w, DWORD d, const char* text) { Keep("msg165", Join(w, d, S(text))); }

bool GameFriends::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "friends", m_names, out);
}

}  // namespace gui
