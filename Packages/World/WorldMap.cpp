/*
 * Reads a zone's ground from text and answers height and walkability queries on it. Parse fills a
 * separate map keyword by keyword and takes it over only once the whole text is accepted, so a
 * failed read leaves what Reset made. GetHeight blends four values from Corner, while IsWalkable
 * looks in the blocked set.
 */
#include "WorldMap.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace world {
namespace {

constexpr char MAP_HEADER[] = "VDMAP";
constexpr int MAP_VERSION = 1;
// Bounds a hostile "size" line before anything is allocated for it.
constexpr int MAX_MAP_CELLS = 4096;

}  // namespace

void WorldMap::Reset() { *this = WorldMap(); }

bool WorldMap::Parse(const std::string& text) {
    Reset();
    std::istringstream in(text);
    // Decimals are read with a point, whatever locale the program has set.
    in.imbue(std::locale::classic());
    std::string header;
    int version = 0;
    if (!(in >> header >> version) || header != MAP_HEADER || version != MAP_VERSION) return false;
    WorldMap map;
    std::string keyword;
    bool ok = true;
    while (ok && in >> keyword) {
        // A comment is recognised only where a keyword may stand; a '#' among the numbers of a
        // heights list fails the read.
        if (keyword[0] == '#') {
            std::string rest;
            std::getline(in, rest);
        } else if (keyword == "size") {
            ok = static_cast<bool>(in >> map.m_nWidth >> map.m_nHeight) && map.m_nWidth > 0 && map.m_nHeight > 0 &&
                 map.m_nWidth <= MAX_MAP_CELLS && map.m_nHeight <= MAX_MAP_CELLS;
        } else if (keyword == "heights") {
            // Without an accepted size before it the width is still 0, and the text is refused.
            ok = map.m_nWidth > 0;
            const size_t count = ok ? static_cast<size_t>(map.m_nWidth + 1) * static_cast<size_t>(map.m_nHeight + 1) : 0;
            map.m_vecHeight.assign(count, 0.0f);
            for (size_t i = 0; ok && i < count; ++i) ok = static_cast<bool>(in >> map.m_vecHeight[i]);
        } else if (keyword == "water") {
            ok = static_cast<bool>(in >> map.m_fWater);
        } else if (keyword == "block") {
            int x = 0, y = 0;
            ok = static_cast<bool>(in >> x >> y);
            map.m_setBlocked.insert({x, y});
        } else if (keyword == "entity") {
            MapObject object{};
            ok = static_cast<bool>(in >> object.dwValue >> object.nKind >> object.x >> object.y);
            map.m_vecEntity.push_back(object);
        } else if (keyword == "door") {
            MapObject object{};
            ok = static_cast<bool>(in >> object.dwValue >> object.x >> object.y);
            map.m_vecDoor.push_back(object);
        } else {
            ok = false;
        }
    }
    if (!ok || !std::isfinite(map.m_fWater)) return false;
    for (float h : map.m_vecHeight)
        if (!std::isfinite(h)) return false;
    *this = std::move(map);
    return true;
}

float WorldMap::Corner(int x, int y) const {
    // Corners run up to the width and height inclusive. With a width of 3 a row holds 4, so corner
    // (1, 2) is at 2 * 4 + 1 = 9. The heights must not be empty, which GetHeight checks first.
    x = std::clamp(x, 0, m_nWidth);
    y = std::clamp(y, 0, m_nHeight);
    return m_vecHeight[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth + 1) + static_cast<size_t>(x)];
}

float WorldMap::GetHeight(float x, float y) const {
    if (m_vecHeight.empty() || !std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    const float cx = std::clamp(x, 0.0f, static_cast<float>(m_nWidth));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(m_nHeight));
    // The far edge belongs to the last cell: with a width of 10, x = 10 gives x0 = 9 and fx = 1,
    // which is corner 10.
    const int x0 = std::min(static_cast<int>(cx), m_nWidth - 1), y0 = std::min(static_cast<int>(cy), m_nHeight - 1);
    const float fx = cx - static_cast<float>(x0), fy = cy - static_cast<float>(y0);
    const float h0 = Corner(x0, y0) * (1.0f - fx) + Corner(x0 + 1, y0) * fx;
    const float h1 = Corner(x0, y0 + 1) * (1.0f - fx) + Corner(x0 + 1, y0 + 1) * fx;
    return h0 * (1.0f - fy) + h1 * fy;
}

bool WorldMap::IsWalkable(int x, int y) const {
    // A width of 0 means no bounds; then only the blocked set counts.
    if (m_nWidth > 0 && (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)) return false;
    return m_setBlocked.find({x, y}) == m_setBlocked.end();
}

}  // namespace world
