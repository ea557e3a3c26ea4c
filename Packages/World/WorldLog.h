// The World's log lines ("World: ...", through the package log to the program's error log); a line that
// would repeat every frame is written once per key.
#pragma once
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "Common/PackageLog.h"

namespace world {

class WorldLog {
public:
    void Write(const std::string& text) {
        WritePackageLog("World: %s", text.c_str());
        m_strLast = text;
        ++m_nCount;
    }
    void Once(const std::string& key, const std::string& text) {
        if (m_setKeys.insert(key).second) Write(text);
    }
    // The same for a key of two parts, the text made only when the key is new: for a check that may fail
    // every frame, whose failure then costs a look-up and nothing more.
    template <class MakeText>
    void Once(std::string_view kind, std::string_view what, MakeText&& makeText) {
        char key[128];
        const size_t n = std::min(kind.size(), sizeof key / 2), m = std::min(what.size(), sizeof key / 2);
        std::memcpy(key, kind.data(), n);
        std::memcpy(key + n, what.data(), m);
        const std::string_view whole(key, n + m);
        if (m_setKeys.find(whole) != m_setKeys.end()) return;
        m_setKeys.emplace(whole);
        Write(makeText());
    }
    // Keys that belong to a zone are forgotten with it.
    void ForgetZone() {
        for (auto it = m_setKeys.begin(); it != m_setKeys.end();)
            it = it->rfind("zone:", 0) == 0 ? m_setKeys.erase(it) : std::next(it);
    }
    const std::string& Last() const { return m_strLast; }
    int Count() const { return m_nCount; }

private:
    std::set<std::string, std::less<>> m_setKeys;
    std::string m_strLast;
    int m_nCount = 0;
};

}  // namespace world
