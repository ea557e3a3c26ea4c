// The World's log lines ("World: ..." on standard error); a line that would repeat every frame is written
// once per key.
#pragma once
#include <cstdio>
#include <set>
#include <string>

namespace world {

class WorldLog {
public:
    void Write(const std::string& text) {
        std::fprintf(stderr, "World: %s\n", text.c_str());
        m_strLast = text;
        ++m_nCount;
    }
    void Once(const std::string& key, const std::string& text) {
        if (m_setKeys.insert(key).second) Write(text);
    }
    // Keys that belong to a zone are forgotten with it.
    void ForgetZone() {
        for (auto it = m_setKeys.begin(); it != m_setKeys.end();)
            it = it->rfind("zone:", 0) == 0 ? m_setKeys.erase(it) : std::next(it);
    }
    const std::string& Last() const { return m_strLast; }
    int Count() const { return m_nCount; }

private:
    std::set<std::string> m_setKeys;
    std::string m_strLast;
    int m_nCount = 0;
};

}  // namespace world
