// The ground of a zone, read from a map file of this format (text, '#' starts a comment line):
//
//   VDMAP 1
//   size <width> <height>          cells; without it the ground is flat, unbounded and walkable
//   heights                        followed by (width + 1) x (height + 1) corner heights, row by row
//   water <z>                      the water level (none: far below the ground)
//   block <x> <y>                  a cell that cannot be walked on
//   entity <id> <kind> <x> <y>     a function entity on a cell
//   door <value> <x> <y>           a door on a cell
//
// Every floor (layer) shares the one ground.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Platform/WinTypes.h"

namespace world {

constexpr float NO_WATER = -1.0e4f;

struct MapObject {
    DWORD dwValue;  // entity id or door value
    int nKind;      // entities only
    int x, y;
};

class WorldMap {
public:
    // The flat, unbounded ground.
    void Reset();
    // False when the text is not a map or is damaged; the ground is then flat.
    bool Parse(const std::string& text);

    // Bilinear between the corner heights; positions off the grid take the nearest edge.
    float GetHeight(float x, float y) const;
    bool IsWalkable(int x, int y) const;
    float GetWaterHeight() const { return m_fWater; }
    const std::vector<MapObject>& GetEntities() const { return m_vecEntity; }
    const std::vector<MapObject>& GetDoors() const { return m_vecDoor; }
    bool IsBounded() const { return m_nWidth > 0; }

private:
    float Corner(int x, int y) const;

    int m_nWidth = 0, m_nHeight = 0;
    std::vector<float> m_vecHeight;  // (width + 1) x (height + 1), empty: all 0
    float m_fWater = NO_WATER;
    std::set<std::pair<int, int>> m_setBlocked;
    std::vector<MapObject> m_vecEntity;
    std::vector<MapObject> m_vecDoor;
};

}  // namespace world
