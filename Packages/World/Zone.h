// A zone of the World, read from "Map/<name>.map": text lines of words (see TextFile: '#' starts a
// comment), keywords in any order after the first line, every value checked.
//
//   VDMAP 1                                      the first line
//   size <w> <h>                                 the cell grid, 1 to 500 each way; without it the zone is
//                                                flat, open and unbounded (only its blocks close cells)
//   heights                                      the ground's (w + 1) x (h + 1) corner heights, row by row
//                                                from y = 0, on this and the following lines (default 0)
//   water <z>                                    the water level (default: none, far below the ground)
//   ground <x0> <y0> <x1> <y1> <0xRRGGBB>         the ground colour of a rectangle's cells
//   rows <layer>                                 then h lines of w characters, from y = 0: '.' walkable,
//                                                '#' closed, 'm' walkable but not mounted, '-' no floor
//                                                (upper layers only; a floor's height comes from floor/stairs)
//   floor <layer> <x0> <y0> <x1> <y1> <z>          a flat, walkable floor of an upper layer (1 to 3)
//   stairs <layer> <x0> <y0> <x1> <y1> <z0> <z1> <+x|-x|+y|-y>
//                                                a floor rising cell by cell from z0 to z1 that way
//   wall <layer> <x0> <y0> <x1> <y1>             closes the rectangle's cells of the layer (where it has floor)
//   nomount <layer> <x0> <y0> <x1> <y1>          cells a mounted character may not enter
//   block <x> <y>                                closes one ground cell
//   object <file> <x> <y> <z or -> <facing> [<scale> | <sx> <sy> <sz>] [<0xAARRGGBB>]
//                                                a model "Object/<file>" at a point ("-": on the ground),
//                                                facing in degrees about z, scaled, tinted
//   entity <id> <kind> <x> <y> [<layer> [<name>]]  a function entity on a cell (kind 1 is usable)
//   door <value> <x> <y> [<layer> [<facing>]]     a door on a cell; its value is the door-use request's
//   npc <id> <x> <y> <facing> [<layer>]          an NPC's place: a cell and a facing in degrees about z
//   mercenary <owner id> <type> <x> <y>          a mercenary, placed once its owner character exists
//   lamp <x> <y> <z> <0xRRGGBB> <range>           a point light of the zone
//
// Rectangles are inclusive; x runs east, y north, z up; a cell is one unit. Layer 0 is the ground and is
// everywhere; layers 1 to 3 are the floors of buildings and bridges, only where a line puts them. A walker
// on a layer stands on that layer where it has floor, else on the highest layer below, and steps up onto
// the floor of the layer above when it lies within STEP_HEIGHT: so stairs lead from one layer to the next.
// Layers the zone does not have are the ground's and stay as they are.
#pragma once
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

struct StepCell;

namespace world {

constexpr char ZONE_HEADER[] = "VDMAP";
constexpr int ZONE_VERSION = 1;
constexpr int ZONE_MAX_CELLS = 500;
constexpr int ZONE_LAYERS = 4;
constexpr float NO_WATER = -1.0e4f;
constexpr float STEP_HEIGHT = 0.6f;
constexpr uint32_t DEFAULT_GROUND_COLOUR = 0xFF5E8C3E;
constexpr size_t ZONE_MAX_OBJECTS = 50000;
constexpr size_t ZONE_MAX_PLACES = 4096;  // entities, doors, NPCs, mercenaries and lamps, each

// A cell of a layer: whether the layer has floor there, may be walked, and not mounted.
enum : uint8_t { CELL_FLOOR = 1, CELL_WALK = 2, CELL_NO_MOUNT = 4 };

struct ZoneObject {
    std::string strFile;  // below "Object/"
    Vector3 vPosition;
    bool bOnGround;
    float fFacing;  // degrees about z
    Vector3 vScale;
    uint32_t dwTint;
};
struct ZoneEntity {
    DWORD dwID;
    int nKind;
    int x, y, nLayer;
    std::string strName;
};
struct ZoneDoor {
    DWORD dwValue;
    int x, y, nLayer;
    float fFacing;
};
struct ZoneNpc {
    DWORD dwID;
    int x, y;
    float fFacing;
    int nLayer;
};
struct ZoneMercenary {
    DWORD dwOwner;
    WORD wType;
    int x, y;
};
struct ZoneLamp {
    Vector3 vPosition;
    uint32_t dwColour;
    float fRange;
};

class Zone {
public:
    // Flat, open and unbounded, without objects.
    void Reset();
    // False, with the line and what is wrong in error, when the text is not a zone or is damaged; the
    // zone is then as Reset leaves it.
    bool Parse(std::string_view text, std::string* error);

    bool IsBounded() const { return m_nWidth > 0; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The layers that have floor somewhere, 1 to ZONE_LAYERS.
    int LayerCount() const { return m_nLayers; }
    // Always true for an unbounded zone.
    bool OnGrid(int x, int y) const {
        return !IsBounded() || (x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight);
    }

    // The ground between its corner heights; points off the grid take the nearest edge.
    float GroundHeight(float x, float y) const;
    // The height of a layer's floor at a cell (the ground's at the cell's centre for layer 0 and for
    // layers the zone does not have).
    float CellHeight(int x, int y, int layer) const;
    // The cell's flags on a layer; off the grid 0.
    uint8_t Flags(int x, int y, int layer) const;
    // A bounded zone's flags of a whole layer, row by row from y = 0; null for a layer without cells.
    const uint8_t* LayerFlags(int layer) const {
        if (!IsBounded() || layer < 0 || layer >= m_nLayers || m_aLayer[layer].flags.empty()) return nullptr;
        return m_aLayer[layer].flags.data();
    }
    // The layer a walker on `layer` stands on at the cell, where `here` is its height on that layer.
    int StandingLayer(int x, int y, int layer, float here) const;
    // The same for a walker at the cell's centre.
    int StandingLayer(int x, int y, int layer) const { return StandingLayer(x, y, layer, CellHeight(x, y, layer)); }
    // For a point (px, py) in the cell (x, y) of a bounded zone's grid, walked on `layer`: the height
    // it stands at, and in *found the layer it stands on. The same as GroundHeight, CellHeight and
    // StandingLayer give, without the checks for cells off the grid: every walker asks each frame.
    // The cell's index is worked out once, and a floor's height is read only where the floor is.
    [[gnu::always_inline]] float HeightInCell(int x, int y, float px, float py, int layer, int* found) const {
        const float ground = GroundInCell(x, y, px, py);
        int standing = layer < 0 ? 0 : layer;
        if (standing >= m_nLayers || (standing == 0 && m_nLayers == 1)) {
            *found = standing;
            return ground;
        }
        const size_t cell = Index(x, y);
        const auto floorAt = [&](int l) {
            const std::vector<uint8_t>& flags = m_aLayer[l].flags;
            return !flags.empty() && (flags[cell] & CELL_FLOOR);
        };
        const auto floorHeight = [&](int l) { return m_aLayer[l].heights[cell]; };
        float here = standing > 0 && floorAt(standing) ? floorHeight(standing) : ground;
        // Down to a floor; one that ends on the ground passed layer 1 without a floor, so it climbs no
        // more and the height it had there is not asked.
        while (standing > 0 && !floorAt(standing)) {
            --standing;
            if (standing > 0 && floorAt(standing)) here = floorHeight(standing);
        }
        while (standing + 1 < m_nLayers && floorAt(standing + 1) && std::fabs(floorHeight(standing + 1) - here) <= STEP_HEIGHT) {
            ++standing;
            here = floorHeight(standing);
        }
        *found = standing;
        return standing == 0 ? ground : floorHeight(standing);
    }
    // For a walker's cell on `layer`: the layer HeightInCell finds at every point of the cell and what
    // its height is made of, in *cell (with the cell, the layer and the zone's serial); bByPoint where
    // the point decides (the ground under a floor within a step of it) or the ground has no corners.
    void FillStepCell(int x, int y, int layer, StepCell* cell) const;
    // HeightInCell's ground from a cell's four corners, the same sums in the same order.
    [[gnu::always_inline]] static float Bilinear(float c00, float c10, float c01, float c11, float fx, float fy) {
        const float h0 = c00 * (1.0f - fx) + c10 * fx;
        const float h1 = c01 * (1.0f - fx) + c11 * fx;
        return h0 * (1.0f - fy) + h1 * fy;
    }
    // Changes with every change of the zone, never 0; no two zones share one.
    uint32_t Serial() const { return m_dwSerial; }
    // Whether the cell may be entered on the layer a walker on `layer` stands on there.
    bool IsWalkable(int x, int y, int layer, bool mounted) const;
    float WaterHeight() const { return m_fWater; }
    uint32_t GroundColour(int x, int y) const;

    const std::vector<ZoneObject>& Objects() const { return m_vecObject; }
    const std::vector<ZoneEntity>& Entities() const { return m_vecEntity; }
    const std::vector<ZoneDoor>& Doors() const { return m_vecDoor; }
    const std::vector<ZoneNpc>& Npcs() const { return m_vecNpc; }
    const std::vector<ZoneMercenary>& Mercenaries() const { return m_vecMercenary; }
    const std::vector<ZoneLamp>& Lamps() const { return m_vecLamp; }

    // For the makers and the benchmarks: a bounded, flat zone of open ground, and its cells.
    void MakeGrid(int width, int height);
    void SetFlags(int x, int y, int layer, uint8_t flags, float height);

private:
    struct Layer {
        std::vector<uint8_t> flags;   // per cell, y * width + x
        std::vector<float> heights;   // per cell (upper layers)
    };
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x); }
    // The ...InGrid forms take a cell on a bounded zone's grid.
    // The ground of a point in (or on the edge of) the cell, between the cell's four corners.
    float GroundInCell(int x, int y, float px, float py) const {
        if (m_vecCorner.empty()) return 0.0f;
        const float fx = px - static_cast<float>(x), fy = py - static_cast<float>(y);
        const size_t row = static_cast<size_t>(m_nWidth) + 1;
        const float* corner = m_vecCorner.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x);
        return Bilinear(corner[0], corner[1], corner[row], corner[row + 1], fx, fy);
    }
    // Flags of a layer the zone has (0 to m_nLayers - 1).
    uint8_t FlagsInGrid(int x, int y, int layer) const {
        const Layer& l = m_aLayer[layer];
        return l.flags.empty() ? 0 : l.flags[Index(x, y)];
    }
    float CellHeightInGrid(int x, int y, int layer) const {
        if (layer > 0 && layer < m_nLayers) {
            const Layer& l = m_aLayer[layer];
            if (!l.flags.empty() && (l.flags[Index(x, y)] & CELL_FLOOR)) return l.heights[Index(x, y)];
        }
        return GroundInCell(x, y, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    }
    int StandingLayerInGrid(int x, int y, int layer, float here) const {
        if (layer < 0) layer = 0;
        if (layer >= m_nLayers) return layer;  // a layer the zone does not have
        while (layer > 0 && !(FlagsInGrid(x, y, layer) & CELL_FLOOR)) {
            --layer;
            here = CellHeightInGrid(x, y, layer);
        }
        while (layer + 1 < m_nLayers && (FlagsInGrid(x, y, layer + 1) & CELL_FLOOR) &&
               std::fabs(CellHeightInGrid(x, y, layer + 1) - here) <= STEP_HEIGHT) {
            ++layer;
            here = CellHeightInGrid(x, y, layer);
        }
        return layer;
    }
    Layer& UseLayer(int layer);

    // The parts of Parse, one per kind of line.
    bool ParseLine(class TextFile& in, std::string* error);
    bool ParseRect(class TextFile& in, size_t first, int* x0, int* y0, int* x1, int* y1) const;
    bool ParseRows(class TextFile& in, int layer, std::string* error);
    bool ApplyBlocks(std::string* error);

    int m_nWidth = 0, m_nHeight = 0;
    int m_nLayers = 1;
    std::vector<float> m_vecCorner;  // (width + 1) x (height + 1), empty: all 0
    Layer m_aLayer[ZONE_LAYERS];
    std::vector<uint32_t> m_vecColour;  // per cell, empty: the default
    float m_fWater = NO_WATER;
    static uint32_t NewSerial();
    uint32_t m_dwSerial = NewSerial();
    std::set<std::pair<int, int>> m_setBlocked;  // ground cells, until the grid is known
    std::vector<ZoneObject> m_vecObject;
    std::vector<ZoneEntity> m_vecEntity;
    std::vector<ZoneDoor> m_vecDoor;
    std::vector<ZoneNpc> m_vecNpc;
    std::vector<ZoneMercenary> m_vecMercenary;
    std::vector<ZoneLamp> m_vecLamp;
};

}  // namespace world
