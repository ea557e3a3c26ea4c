/*
 * Keeps the state of the map and mini-map. Changes to the mini-map, its markers or the own cell go
 * through ShowMap, which sets the dialog's visibility at once and leaves the points to ShowLists
 * at the next update.
 */
#include "GameWorld.h"

#include <cstdio>

namespace gui {

void GameWorld::SetMapId(WORD map) { Keep("mapid", std::to_string(map)); }

void GameWorld::SetMiniMap(int map) {
    // Compared before Keep overwrites the old id, so setting the same map again keeps its markers.
    if (Kept("minimap") != std::to_string(map)) {
        m_markers.clear();
        m_points.clear();
    }
    Keep("minimap", std::to_string(map));
    m_nMiniMap = map;
    char picture[32] = "";
    // Map 7 gives "Map/minimap0007.bmp"; outside 1 to 9999 the name stays empty.
    if (map > 0 && map <= 9999) std::snprintf(picture, sizeof picture, "Map/minimap%04d.bmp", map);
    m_toolkit.SetControlImage("MAP_MINIMAP", picture);
    ShowMap();
}

void GameWorld::AddMarker(int x, int y) {
    const size_t before = m_markers.size();
    AddOnce(m_markers, Join(x, y));
    // An unchanged size means the cell was already marked; returning here keeps m_points in step
    // with m_markers.
    if (m_markers.size() == before) return;
    m_points.push_back({x, y});
    ShowMap();
}

void GameWorld::SetPlayerCell(int x, int y) {
    m_self = {x, y};
    ShowMap();
}

void GameWorld::ShowMap() {
    ListsChanged();
    m_toolkit.ShowDialog("DLG_MINIMAP", m_nMiniMap != 0, false);
}

void GameWorld::ShowLists() { m_toolkit.SetPoints("MAP_MINIMAP", m_points, m_self); }

void GameWorld::OnModeSet() { ShowMap(); }

void GameWorld::SetDirection(float dx, float dy) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", dx, dy);
    Keep("direction", text);
}

bool GameWorld::Value(const std::string& name, std::string* out) const {
    if (name != "camera") return GameState::Value(name, out);
    *out = m_pCamera ? "1" : "0";
    return true;
}

bool GameWorld::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "markers", m_markers, out);
}

}  // namespace gui
