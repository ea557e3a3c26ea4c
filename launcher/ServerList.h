// The server list "Launcher/server.txt": pages of areas of servers. A server's index is its position
// among all the servers of the file, from 0; the client uses it as the index into its own table.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

struct CServerInfo {
    int m_nIndex = 0;
    std::string m_strName;  // at most 39 bytes
};

struct CServerArea {
    std::string m_strName;  // at most 39 bytes
    std::map<int, CServerInfo> m_servers;  // by position in the area
};

struct CServerPage {
    std::map<int, CServerArea> m_areas;  // by position on the page
};

class CServerList {
public:
    static constexpr size_t kTokenRoom = 128;  // a token keeps at most 127 bytes
    static constexpr size_t kNameRoom = 40;    // a name keeps at most 39 bytes
    // What the screen and the client rely on; more is kept (and counted) but not shown.
    static constexpr int kMostPages = 4;
    static constexpr int kMostServersInArea = 10;
    static constexpr int kMostServers = 20;

    // Empties the list and parses "Launcher/server.txt"; a missing file shows its box and leaves the
    // list empty (0).
    BOOL Load();
    // Parses the file's text; the problems found are in Warnings().
    void Parse(const std::string& text);
    void Clear();

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetAreaCount(int page) const;  // 0 for a missing page
    const CServerArea* GetArea(int page, int area) const;
    int GetServerCount() const { return m_nServers; }
    // One line per problem, in file order ("cut", "unclosed", ...), as also written to standard error.
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    void Warn(const std::string& text);

    std::map<int, CServerPage> m_pages;
    int m_nServers = 0;
    std::vector<std::string> m_warnings;
};


