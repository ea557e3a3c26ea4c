/*
 * Reads the server list file into pages, areas and servers. The text is split at white space into
 * tokens, and a three-level state machine turns them into nested maps keyed by position from 0.
 * Faults in the file do not stop the parsing: they are logged and collected as warnings, and what
 * could be read is kept. Load shows a message box only when the file cannot be read.
 */
#include "launcher/ServerList.h"
#include <cstdio>
#include "Platform/Display.h"
#include "Platform/Files.h"
#include "Platform/Text.h"
#include "launcher/LauncherTexts.h"

namespace {

constexpr char kPage[] = "PAGE";
constexpr char kArea[] = "AREA";
constexpr char kServer[] = "SERVER";
// Closes an area or a page. An opening brace has no constant because tokens that mean nothing at
// the current level are passed over.
constexpr char kClose[] = "}";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// At most room-1 bytes, never half of a double-byte character.
std::string Cut(const std::string& s, size_t room) {
    // room counts a closing zero and must be at least 1. With room 4, "ab" followed by a
    // double-byte character keeps just "ab", as the pair would need a fourth byte. A lead byte at
    // the very end counts as a single byte.
    size_t keep = 0;
    while (keep < s.size()) {
        size_t len = Platform::IsCp949LeadByte(static_cast<unsigned char>(s[keep])) && keep + 1 < s.size() ? 2 : 1;
        if (keep + len > room - 1) break;
        keep += len;
    }
    return s.substr(0, keep);
}

// Keeps a reference to the text, which must outlive it.
class CTokens {
public:
    explicit CTokens(const std::string& text) : m_text(text) {}
    // The next white-space-separated token; false at the end. Long tokens are cut to the token room.
    bool Next(std::string* token, bool* cut) {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
        if (m_pos >= m_text.size()) return false;
        size_t start = m_pos;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos])) ++m_pos;
        std::string whole = m_text.substr(start, m_pos - start);
        *token = Cut(whole, CServerList::kTokenRoom);
        *cut = token->size() != whole.size();
        ++m_nCount;
        return true;
    }
    // The number of the latest token, counted from 1, as the warnings quote it.
    int Count() const { return m_nCount; }

private:
    const std::string& m_text;
    size_t m_pos = 0;
    int m_nCount = 0;
};

}  // namespace

void CServerList::Warn(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kServerListFile, text.c_str());
    m_warnings.push_back(text);
}

void CServerList::Clear() {
    m_pages.clear();
    m_nServers = 0;
    m_warnings.clear();
}

BOOL CServerList::Load() {
    Clear();
    std::string text;
    // Clear has already run, so a failed load leaves an empty list and not the previous one.
    if (!Platform::ReadWholeFile(kServerListFile, &text)) {
        Platform::MessageBox(nullptr, LauncherText::kServerFileMissing, LauncherText::kServerFileCaption, MB_OK);
        return FALSE;
    }
    Parse(text);
    return TRUE;
}

// For PAGE { AREA a { SERVER s } } the level goes from TOP to IN_PAGE to IN_AREA and back through
// the two closing braces. Each keyword counts only at its own level: a SERVER directly inside a
// page is ignored.
void CServerList::Parse(const std::string& text) {
    Clear();
    enum { TOP, IN_PAGE, IN_AREA } level = TOP;
    // Both point into the maps, whose elements stay where they are as more are added.
    CServerPage* page = nullptr;
    CServerArea* area = nullptr;
    CTokens tokens(text);
    std::string token;
    bool cut = false;
    auto next = [&]() {
        if (!tokens.Next(&token, &cut)) return false;
        if (cut) Warn("token " + std::to_string(tokens.Count()) + " cut to " + std::to_string(kTokenRoom - 1) + " bytes");
        return true;
    };
    // The name after "AREA" or "SERVER"; false when the file ends first.
    auto name = [&](const char* what, std::string* out) {
        if (!next()) {
            Warn(std::string("the file ends after ") + what);
            return false;
        }
        *out = Cut(token, kNameRoom);
        if (out->size() != token.size())
            Warn(std::string(what) + " name \"" + token + "\" cut to " + std::to_string(kNameRoom - 1) + " bytes");
        return true;
    };
    while (next()) {
        switch (level) {
        case TOP:
            if (token == kPage) {
                int position = GetPageCount();
                // Equality makes the warning come once, at the first page over the limit. That
                // page and later ones are still stored.
                if (position == kMostPages) Warn("more than " + std::to_string(kMostPages) + " pages: the rest are not shown");
                page = &m_pages[position];
                level = IN_PAGE;
            } else if (token == kClose) {
                Warn("\"}\" outside a page is skipped");
            }
            break;
        case IN_PAGE:
            if (token == kArea) {
                std::string areaName;
                // name fails only at the end of the text, so this break leads to the end of the
                // loop too.
                if (!name(kArea, &areaName)) break;
                int position = static_cast<int>(page->m_areas.size());
                // Indexing with the current size adds a new area, so positions run without gaps
                // and repeated names stay separate.
                area = &page->m_areas[position];
                area->m_strName = areaName;
                level = IN_AREA;
            } else if (token == kClose) {
                page = nullptr;
                level = TOP;
            }
            break;
        case IN_AREA:
            if (token == kServer) {
                std::string serverName;
                if (!name(kServer, &serverName)) break;
                int position = static_cast<int>(area->m_servers.size());
                if (position == kMostServersInArea)
                    Warn("area \"" + area->m_strName + "\" has more than " + std::to_string(kMostServersInArea) +
                         " servers: the rest are not shown");
                if (m_nServers == kMostServers)
                    Warn("more than " + std::to_string(kMostServers) + " servers: the client cannot take the rest");
                // The server's number runs on through all areas and pages, while position starts
                // at 0 in each area.
                area->m_servers[position] = CServerInfo{m_nServers++, serverName};
            } else if (token == kClose) {
                area = nullptr;
                level = IN_PAGE;
            }
            break;
        }
    }
    // An area left open means its page is open as well, so both warnings appear.
    if (level == IN_AREA) Warn("the file ends inside area \"" + area->m_strName + "\"");
    if (level != TOP) Warn("the file ends inside a page");
}

int CServerList::GetAreaCount(int page) const {
    auto it = m_pages.find(page);
    return it == m_pages.end() ? 0 : static_cast<int>(it->second.m_areas.size());
}

// Returns null for an unknown page or area. The pointer leads into the list and is invalid after
// the next Load, Parse or Clear.
const CServerArea* CServerList::GetArea(int page, int area) const {
    auto p = m_pages.find(page);
    if (p == m_pages.end()) return nullptr;
    auto a = p->second.m_areas.find(area);
    return a == p->second.m_areas.end() ? nullptr : &a->second;
}
