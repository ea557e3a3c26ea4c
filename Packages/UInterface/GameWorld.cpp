#include "GameWorld.h"

#include <cstdio>

namespace gui {

void GameWorld::SetMapId(WORD map) { Keep("mapid", std::to_string(map)); }

void GameWorld::SetMiniMap(int map) {
    if (Kept("minimap") != std::to_string(map)) m_markers.clear();
    Keep("minimap", std::to_string(map));
}

void GameWorld::AddMarker(int x, int y) { AddOnce(m_markers, Join(x, y)); }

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
