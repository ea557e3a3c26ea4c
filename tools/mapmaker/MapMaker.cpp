// mapmaker: writes a zone of the World ("Map/<name>.map", see Packages/World/Zone.h) and the client's map
// settings ("Map/land%04d.ini") from a short description, then reads the zone back with the World's own
// reader, so a zone it writes always loads.
//   mapmaker <description> <output folder>
// Lines, in order; cells are whole numbers, rectangles inclusive:
//   zone <file> <width> <height>               the zone file below the output folder, and its grid
//   settings <file>                            the map settings file (outdoor zones)
//   name <word>                                the map's name in the settings
//   ground <0xRRGGBB>                          the colour of all ground
//   base <z>                                   the height of all ground
//   hill <x> <y> <radius> <height>             a round hill raised on the ground
//   basin <x0> <y0> <x1> <y1> <depth> <shore>  ground sunk by depth, sloping up over shore cells around
//   water <z> <shore 0xRRGGBB>                 the water level; cells it covers are coloured as shore,
//                                              and those deeper than a wade are closed
//   paint <x0> <y0> <x1> <y1> <0xRRGGBB>        a rectangle of ground in a colour
//   road <x0> <y0> <x1> <y1> <width> <0xRRGGBB> a straight road between two cells
//   fence <x0> <y0> <x1> <y1> <height> <0xRRGGBB>   a closed line along x or y, drawn as a wall
//   house <x0> <y0> <x1> <y1> <n|s|e|w> <0xRRGGBB> [<upper floor height>]
//                                              walls round a flattened rectangle with a doorway in the
//                                              middle of a side, closed to mounts inside; with an upper
//                                              floor, stairs inside along the wall across from the
//                                              doorway lead up to it
//   bridge <x0> <y0> <x1> <y1> <height> <0xRRGGBB>
//                                              a bridge on layer 1 along the rectangle's longer side: a
//                                              deck <height> above the higher of its two ends, a ramp
//                                              down to the ground at each end, railings along both
//                                              sides (so at least 3 cells wide); the ground under the
//                                              deck is closed where there is no room to stand below it
//   trees <x0> <y0> <x1> <y1> <count> <seed>    trees on open ground cells, closing them
//   rocks <x0> <y0> <x1> <y1> <count> <seed>    rocks, the same
//   npc <id> <x> <y> <facing>                  an NPC's place
//   mercenary <owner id> <type> <x> <y>        a mercenary's place
//   entity <id> <kind> <x> <y> <name>          a function entity (a well, a sign)
//   door <value> <x> <y> <facing>              a door, on a cell that stays closed; in a wall of a house
//                                              or fence the wall opens round it (the door stands along
//                                              the wall), so that it is seen from either side
//   lamp <x> <y> <height> <0xRRGGBB> <range>    a lamp post with its light
//   area <keyword> <id> <x0> <y0> <x1> <y1>      an area of the settings (a rectangle)
//   monsters <x0> <y0> <x1> <y1>               where monsters roam, for the servers (the client skips it)
//   minimap <file> <cells per pixel>           the zone's picture for the GUI's mini-map (a 24-bit BMP,
//                                              north up): the ground's colours and its roads, water,
//                                              walls, and trees and rocks as dark dots
// The drawn parts are tinted boxes of "Object/block.mod" (a cube of side 1 standing on its base).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Packages/World/Zone.h"
#include "tools/common/BmpWriter.h"
#include "tools/datamakers/Description.h"

namespace {

using DataMaker::Description;
using DataMaker::Line;

constexpr char BLOCK[] = "block.mod";
constexpr float WADE_DEPTH = 0.6f;  // water deeper than this closes the cell
constexpr float PI = 3.14159265f;
constexpr float LINTEL = 2.2f;  // the top of a doorway

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

struct Maker {
    const Description& d;
    std::string zoneFile, settingsFile, miniMapFile;
    int miniMapScale = 1;  // cells per pixel of the mini-map
    int w = 0, h = 0;
    std::vector<float> corner;     // (w + 1) x (h + 1)
    std::vector<uint32_t> colour;  // w x h
    std::vector<char> cell;        // the ground's rows: '.', '#', 'm'
    std::vector<bool> built;       // cells under houses and fences
    float water = world::NO_WATER;
    uint32_t shore = 0;
    std::vector<std::string> upperLines, places, settings;
    uint32_t random = 1;
    // A straight wall of houses and fences over cells [from, to] of a row (along x) or column, its middle
    // across at cross: drawn once every line is read, opened where a doorway or a door stands, with a
    // lintel over each opening it is tall enough for.
    struct Wall {
        bool alongX;
        int line, from, to;
        float cross, thickness, base, height;
        uint32_t tint;
        std::vector<int> openings;  // cells along it
    };
    std::vector<Wall> walls;
    struct DoorCell {
        int x, y;
        float facing;
        int line;
    };
    std::vector<DoorCell> doors;

    explicit Maker(const Description& description) : d(description) {}

    size_t At(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); }
    float& Corner(int x, int y) { return corner[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)]; }
    float CornerAt(int x, int y) const { return corner[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)]; }
    float CellLow(int x, int y) const {
        return std::min({CornerAt(x, y), CornerAt(x + 1, y), CornerAt(x, y + 1), CornerAt(x + 1, y + 1)});
    }
    float CellMid(int x, int y) const {
        return (CornerAt(x, y) + CornerAt(x + 1, y) + CornerAt(x, y + 1) + CornerAt(x + 1, y + 1)) * 0.25f;
    }
    uint32_t Next() {
        random = random * 1103515245u + 12345u;
        return (random >> 8) & 0xFFFFFF;
    }

    bool Cell(const Line& line, size_t i, int* x, int* y) const {
        return d.Integer(line, i, 0, w - 1, x) && d.Integer(line, i + 1, 0, h - 1, y);
    }
    bool Rect(const Line& line, size_t i, int* x0, int* y0, int* x1, int* y1) const {
        int a, b, c, e;
        if (!Cell(line, i, &a, &b) || !Cell(line, i + 2, &c, &e)) return false;
        *x0 = std::min(a, c), *x1 = std::max(a, c), *y0 = std::min(b, e), *y1 = std::max(b, e);
        return true;
    }
    bool Colour(const Line& line, size_t i, uint32_t* out) const {
        long long value = 0;
        if (!d.Integer(line, i, 0, 0xFFFFFF, &value)) return false;
        *out = static_cast<uint32_t>(value);
        return true;
    }

    // A tinted block: centre of its base at (x, y, z), its size, turned about z.
    void Block(float x, float y, float z, float sx, float sy, float sz, uint32_t tint, float facing = 0.0f) {
        places.push_back(Format("object %s %g %g %g %g %g %g %g 0x%06X", BLOCK, x, y, z, facing, sx, sy, sz, tint));
    }

    bool Build();
    bool Line_(const Line& line);
    void House(int x0, int y0, int x1, int y1, char side, uint32_t tint, float upper);
    bool Bridge(const Line& line, int x0, int y0, int x1, int y1, float height, uint32_t tint);
    void Scatter(int x0, int y0, int x1, int y1, int count, bool trees);
    bool OpenWallsAtDoors();
    void DrawWalls();
    bool Finish();
    std::string ZoneText() const;
    std::string MiniMap() const;
};

bool Maker::Build() {
    const auto& lines = d.Lines();
    if (lines.empty() || lines[0].words[0] != "zone") return d.Fail(lines.empty() ? 0 : lines[0].number, "the first line must be \"zone\"");
    for (const Line& line : lines)
        if (!Line_(line)) return false;
    return Finish();
}

bool Maker::Line_(const Line& line) {
    const std::string& key = line.words[0];
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, n = 0;
    float a = 0, b = 0;
    uint32_t tint = 0;
    if (key == "zone") {
        if (!d.Words(line, 4) || !d.Integer(line, 2, 1, world::ZONE_MAX_CELLS, &w) || !d.Integer(line, 3, 1, world::ZONE_MAX_CELLS, &h))
            return false;
        zoneFile = line.words[1];
        corner.assign(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0.0f);
        colour.assign(static_cast<size_t>(w) * static_cast<size_t>(h), world::DEFAULT_GROUND_COLOUR & 0xFFFFFF);
        cell.assign(colour.size(), '.');
        built.assign(colour.size(), false);
        return true;
    }
    if (key == "settings") return d.Words(line, 2) && (settingsFile = line.words[1], true);
    if (key == "minimap")
        return d.Words(line, 3) && d.Integer(line, 2, 1, 64, &miniMapScale) && (miniMapFile = line.words[1], true);
    if (key == "name") return d.Words(line, 2) && (settings.push_back("map_name " + line.words[1]), true);
    if (key == "ground") {
        if (!d.Words(line, 2) || !Colour(line, 1, &tint)) return false;
        std::fill(colour.begin(), colour.end(), tint);
        return true;
    }
    if (key == "base") {
        if (!d.Words(line, 2) || !d.Float(line, 1, &a)) return false;
        std::fill(corner.begin(), corner.end(), a);
        return true;
    }
    if (key == "hill") {
        if (!d.Words(line, 5) || !Cell(line, 1, &x0, &y0) || !d.Float(line, 3, &a) || !d.Float(line, 4, &b) || a <= 0) return false;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x) {
                const float r = std::hypot(static_cast<float>(x - x0), static_cast<float>(y - y0));
                if (r < a) Corner(x, y) += b * 0.5f * (std::cos(PI * r / a) + 1.0f);
            }
        return true;
    }
    if (key == "basin") {
        if (!d.Words(line, 7) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !d.Float(line, 5, &a) || !d.Float(line, 6, &b) || b < 1) return false;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x) {
                // How far outside the rectangle the corner lies, in cells.
                const float dx = static_cast<float>(std::max({x0 - x, x - (x1 + 1), 0}));
                const float dy = static_cast<float>(std::max({y0 - y, y - (y1 + 1), 0}));
                const float out = std::hypot(dx, dy);
                if (out < b) Corner(x, y) -= a * (1.0f - out / b);
            }
        return true;
    }
    if (key == "water") {
        if (!d.Words(line, 3) || !d.Float(line, 1, &water) || !Colour(line, 2, &shore)) return false;
        return true;
    }
    if (key == "paint") {
        if (!d.Words(line, 6) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !Colour(line, 5, &tint)) return false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) colour[At(x, y)] = tint;
        return true;
    }
    if (key == "road") {
        if (!d.Words(line, 7) || !Cell(line, 1, &x0, &y0) || !Cell(line, 3, &x1, &y1) || !d.Float(line, 5, &a) || !Colour(line, 6, &tint))
            return false;
        const float ax = static_cast<float>(x0) + 0.5f, ay = static_cast<float>(y0) + 0.5f;
        const float bx = static_cast<float>(x1) + 0.5f, by = static_cast<float>(y1) + 0.5f;
        const float lx = bx - ax, ly = by - ay, length = lx * lx + ly * ly;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float px = static_cast<float>(x) + 0.5f - ax, py = static_cast<float>(y) + 0.5f - ay;
                const float t = length > 0 ? std::clamp((px * lx + py * ly) / length, 0.0f, 1.0f) : 0.0f;
                if (std::hypot(px - lx * t, py - ly * t) <= a * 0.5f) colour[At(x, y)] = tint;
            }
        return true;
    }
    if (key == "fence") {
        if (!d.Words(line, 7) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !d.Float(line, 5, &a) || !Colour(line, 6, &tint)) return false;
        if (x0 != x1 && y0 != y1) return d.Fail(line, "a fence runs along x or y");
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                cell[At(x, y)] = '#';
                built[At(x, y)] = true;
            }
        const float base = CellMid(x0, y0);
        if (x0 == x1 && y0 == y1)
            Block(static_cast<float>(x0) + 0.5f, static_cast<float>(y0) + 0.5f, base, 0.3f, 0.3f, a, tint);
        else if (y0 == y1)
            walls.push_back({true, y0, x0, x1, static_cast<float>(y0) + 0.5f, 0.3f, base, a, tint, {}});
        else
            walls.push_back({false, x0, y0, y1, static_cast<float>(x0) + 0.5f, 0.3f, base, a, tint, {}});
        return true;
    }
    if (key == "house") {
        if ((line.words.size() != 7 && line.words.size() != 8) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !Colour(line, 6, &tint))
            return d.Fail(line, "house <x0> <y0> <x1> <y1> <n|s|e|w> <0xRRGGBB> [<upper floor height>]");
        const std::string& side = line.words[5];
        if (side.size() != 1 || std::string("nsew").find(side[0]) == std::string::npos) return d.Fail(line, "the doorway's side is n, s, e or w");
        if (x1 - x0 < 4 || y1 - y0 < 4) return d.Fail(line, "a house is at least 5 x 5 cells");
        a = 0.0f;
        if (line.words.size() == 8 && (!d.Float(line, 7, &a) || a < 1.5f || a > 12.0f)) return d.Fail(line, "an upper floor lies 1.5 to 12 above the ground");
        const int steps = static_cast<int>(std::ceil((a - 0.5f) / 0.5f)) + 1;
        const int room = side[0] == 's' || side[0] == 'n' ? x1 - x0 - 1 : y1 - y0 - 1;
        if (a > 0.0f && steps > room) return d.Fail(line, "the stairs to that floor do not fit in the house");
        House(x0, y0, x1, y1, side[0], tint, a);
        return true;
    }
    if (key == "bridge") {
        if (!d.Words(line, 7) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !d.Float(line, 5, &a) || !Colour(line, 6, &tint))
            return false;
        return Bridge(line, x0, y0, x1, y1, a, tint);
    }
    if (key == "trees" || key == "rocks") {
        long long seed = 0;
        if (!d.Words(line, 7) || !Rect(line, 1, &x0, &y0, &x1, &y1) || !d.Integer(line, 5, 0, 100000, &n) ||
            !d.Integer(line, 6, 0, 0xFFFFFFFFLL, &seed))
            return false;
        random = static_cast<uint32_t>(seed) | 1u;
        Scatter(x0, y0, x1, y1, n, key == "trees");
        return true;
    }
    if (key == "npc" || key == "door") {
        long long id = 0;
        if (!d.Words(line, 5) || !d.Integer(line, 1, 0, 0xFFFFFFFFLL, &id) || !Cell(line, 2, &x0, &y0) || !d.Float(line, 4, &a)) return false;
        places.push_back(Format("%s %lld %d %d %g", key.c_str(), id, x0, y0, a));
        if (key == "door") {
            cell[At(x0, y0)] = '#';  // the World draws the door there
            doors.push_back({x0, y0, a, line.number});
        }
        return true;
    }
    if (key == "mercenary") {
        long long owner = 0;
        if (!d.Words(line, 5) || !d.Integer(line, 1, 0, 0xFFFFFFFFLL, &owner) || !d.Integer(line, 2, 0, 0xFFFF, &n) || !Cell(line, 3, &x0, &y0))
            return false;
        places.push_back(Format("mercenary %lld %d %d %d", owner, n, x0, y0));
        return true;
    }
    if (key == "entity") {
        long long id = 0;
        if (!d.Words(line, 6) || !d.Integer(line, 1, 0, 0xFFFFFFFFLL, &id) || !d.Integer(line, 2, -1000, 1000, &n) || !Cell(line, 3, &x0, &y0))
            return false;
        places.push_back(Format("entity %lld %d %d %d 0 %s", id, n, x0, y0, line.words[5].c_str()));
        cell[At(x0, y0)] = '#';  // it stands there: walkers go round it
        return true;
    }
    if (key == "lamp") {
        if (!d.Words(line, 6) || !Cell(line, 1, &x0, &y0) || !d.Float(line, 3, &a) || !Colour(line, 4, &tint) || !d.Float(line, 5, &b)) return false;
        const float x = static_cast<float>(x0) + 0.5f, y = static_cast<float>(y0) + 0.5f, z = CellMid(x0, y0);
        places.push_back(Format("lamp %g %g %g 0x%06X %g", x, y, z + a, tint, b));
        Block(x, y, z, 0.15f, 0.15f, a, 0x303030);
        Block(x, y, z + a - 0.1f, 0.45f, 0.45f, 0.4f, tint);
        cell[At(x0, y0)] = '#';
        return true;
    }
    if (key == "area") {
        long long id = 0;
        if (!d.Words(line, 7) || !d.Integer(line, 2, 1, 0x7FFFFFFF, &id) || !Rect(line, 3, &x0, &y0, &x1, &y1)) return false;
        settings.push_back(Format("%s 4 %lld %d %d %d %d %d %d %d %d", line.words[1].c_str(), id, x0, y0, x1 + 1, y0, x1 + 1, y1 + 1, x0, y1 + 1));
        return true;
    }
    if (key == "monsters") {
        if (!d.Words(line, 5) || !Rect(line, 1, &x0, &y0, &x1, &y1)) return false;
        settings.push_back(Format("monster_area %d %d %d %d", x0, y0, x1, y1));
        return true;
    }
    return d.Fail(line, "unknown word \"" + key + "\"");
}

// Walls round the rectangle; a doorway in the middle of one side. An upper floor covers the whole
// house, walled round, with stairs inside along the wall across from the doorway and a railing beside them.
void Maker::House(int x0, int y0, int x1, int y1, char side, uint32_t tint, float upper) {
    // The ground under a house is flat at its middle's height.
    const float base = CellMid((x0 + x1) / 2, (y0 + y1) / 2);
    for (int y = y0; y <= y1 + 1; ++y)
        for (int x = x0; x <= x1 + 1; ++x) Corner(x, y) = base;
    int gx = (x0 + x1) / 2, gy = (y0 + y1) / 2;
    if (side == 'n') gy = y1;
    if (side == 's') gy = y0;
    if (side == 'e') gx = x1;
    if (side == 'w') gx = x0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            built[At(x, y)] = true;
            const bool rim = x == x0 || x == x1 || y == y0 || y == y1;
            cell[At(x, y)] = rim && !(x == gx && y == gy) ? '#' : 'm';  // no mounts indoors
            colour[At(x, y)] = 0x9A8060;  // a wooden floor
        }
    const float height = upper > 0.0f ? upper + 1.1f : 3.0f;
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1 + 1), fy1 = static_cast<float>(y1 + 1);
    // The walls, the doorway's side open at it.
    walls.push_back({true, y0, x0, x1, fy0 + 0.2f, 0.4f, base, height, tint, {}});
    if (side == 's') walls.back().openings.push_back(gx);
    walls.push_back({true, y1, x0, x1, fy1 - 0.2f, 0.4f, base, height, tint, {}});
    if (side == 'n') walls.back().openings.push_back(gx);
    walls.push_back({false, x0, y0, y1, fx0 + 0.2f, 0.4f, base, height, tint, {}});
    if (side == 'w') walls.back().openings.push_back(gy);
    walls.push_back({false, x1, y0, y1, fx1 - 0.2f, 0.4f, base, height, tint, {}});
    if (side == 'e') walls.back().openings.push_back(gy);
    const bool alongX = side == 's' || side == 'n';
    if (upper <= 0.0f) {
        Block((fx0 + fx1) * 0.5f, (fy0 + fy1) * 0.5f, base + height, fx1 - fx0 + 0.4f, fy1 - fy0 + 0.4f, 0.25f, 0x8A3A2A);  // the roof
        return;
    }
    // The stairs run along the inside of the wall across from the doorway.
    const int steps = static_cast<int>(std::ceil((upper - 0.5f) / 0.5f)) + 1;
    const float top = base + upper;
    upperLines.push_back(Format("floor 1 %d %d %d %d %g", x0, y0, x1, y1, top));
    upperLines.push_back(Format("wall 1 %d %d %d %d", x0, y0, x1, y0));
    upperLines.push_back(Format("wall 1 %d %d %d %d", x0, y1, x1, y1));
    upperLines.push_back(Format("wall 1 %d %d %d %d", x0, y0, x0, y1));
    upperLines.push_back(Format("wall 1 %d %d %d %d", x1, y0, x1, y1));
    // Stairs: a row (or column) inside the far wall, from its foot at half a step above the ground.
    int sx0, sy0, sx1, sy1, rx0, ry0, rx1, ry1;
    const char* way;
    if (alongX) {
        const int row = side == 's' ? y1 - 1 : y0 + 1, rail = side == 's' ? row - 1 : row + 1;
        sx0 = x0 + 1, sx1 = x0 + steps, sy0 = sy1 = row, way = "+x";
        rx0 = x0 + 1, rx1 = x0 + steps - 1, ry0 = ry1 = rail;
    } else {
        const int column = side == 'w' ? x1 - 1 : x0 + 1, rail = side == 'w' ? column - 1 : column + 1;
        sy0 = y0 + 1, sy1 = y0 + steps, sx0 = sx1 = column, way = "+y";
        ry0 = y0 + 1, ry1 = y0 + steps - 1, rx0 = rx1 = rail;
    }
    upperLines.push_back(Format("stairs 1 %d %d %d %d %g %g %s", sx0, sy0, sx1, sy1, base + 0.5f, top, way));
    upperLines.push_back(Format("wall 1 %d %d %d %d", rx0, ry0, rx1, ry1));
    // Under the stairs the ground is closed, but for their foot.
    for (int y = sy0; y <= sy1; ++y)
        for (int x = sx0; x <= sx1; ++x)
            if (!(x == sx0 && y == sy0)) cell[At(x, y)] = '#';
    // Drawn: the steps, the floor beside them, and the railing.
    for (int i = 0; i < steps; ++i) {
        const float z = base + 0.5f + (upper - 0.5f) * static_cast<float>(i) / static_cast<float>(std::max(1, steps - 1));
        const float cx = alongX ? static_cast<float>(sx0 + i) + 0.5f : static_cast<float>(sx0) + 0.5f;
        const float cy = alongX ? static_cast<float>(sy0) + 0.5f : static_cast<float>(sy0 + i) + 0.5f;
        Block(cx, cy, base, 1.0f, 1.0f, z - base, 0x7A6040);
    }
    if (alongX) {
        const int row = sy0;
        const float slabY0 = row > (y0 + y1) / 2 ? fy0 + 0.4f : static_cast<float>(row + 1);
        const float slabY1 = row > (y0 + y1) / 2 ? static_cast<float>(row) : fy1 - 0.4f;
        Block((fx0 + fx1) * 0.5f, (slabY0 + slabY1) * 0.5f, top - 0.2f, fx1 - fx0 - 0.8f, slabY1 - slabY0, 0.2f, 0xA08A60);
        Block(static_cast<float>(sx1 + 1 + x1) * 0.5f, static_cast<float>(row) + 0.5f, top - 0.2f, static_cast<float>(x1 - sx1 - 1), 1.0f, 0.2f, 0xA08A60);
        Block((static_cast<float>(rx0) + static_cast<float>(rx1) + 1.0f) * 0.5f, static_cast<float>(ry0) + 0.5f, top, static_cast<float>(rx1 - rx0 + 1), 0.15f, 1.0f, tint);
    } else {
        const int column = sx0;
        const float slabX0 = column > (x0 + x1) / 2 ? fx0 + 0.4f : static_cast<float>(column + 1);
        const float slabX1 = column > (x0 + x1) / 2 ? static_cast<float>(column) : fx1 - 0.4f;
        Block((slabX0 + slabX1) * 0.5f, (fy0 + fy1) * 0.5f, top - 0.2f, slabX1 - slabX0, fy1 - fy0 - 0.8f, 0.2f, 0xA08A60);
        Block(static_cast<float>(column) + 0.5f, static_cast<float>(sy1 + 1 + y1) * 0.5f, top - 0.2f, 1.0f, static_cast<float>(y1 - sy1 - 1), 0.2f, 0xA08A60);
        Block(static_cast<float>(rx0) + 0.5f, (static_cast<float>(ry0) + static_cast<float>(ry1) + 1.0f) * 0.5f, top, 0.15f, static_cast<float>(ry1 - ry0 + 1), 1.0f, tint);
    }
}

// A walker steps from the ground onto a ramp's foot and up each ramp cell (each rise well within a step),
// crosses the deck between the railings and comes down the other ramp; below, the ground stays as it is
// where there is head room (a boat, a walker on the shore), and is closed where there is none.
bool Maker::Bridge(const Line& line, int x0, int y0, int x1, int y1, float height, uint32_t tint) {
    constexpr float RISE = 0.3f, FOOT = 0.3f, HEAD_ROOM = 2.0f;
    const bool alongY = y1 - y0 >= x1 - x0;
    const int length = alongY ? y1 - y0 + 1 : x1 - x0 + 1, width = alongY ? x1 - x0 + 1 : y1 - y0 + 1;
    if (width < 3) return d.Fail(line, "a bridge is at least 3 cells wide: railings and a way between them");
    if (height < FOOT + RISE || height > 12.0f) return d.Fail(line, "a bridge's deck lies 0.6 to 12 above its ends");
    const float base = std::max(CellMid(x0, y0), CellMid(x1, y1)), deck = base + height;
    const int ramp = static_cast<int>(std::ceil((height - FOOT) / RISE)) + 1;
    if (2 * ramp + 1 > length) return d.Fail(line, "the bridge is too short for its ramps");
    // Cells along (a) and across (c) the bridge.
    auto cellOf = [&](int a, int c) { return alongY ? std::pair<int, int>{x0 + c, y0 + a} : std::pair<int, int>{x0 + a, y0 + c}; };
    const auto [nx0, ny0] = cellOf(0, 0);
    const auto [nx1, ny1] = cellOf(ramp - 1, width - 1);
    const auto [fx0, fy0] = cellOf(length - ramp, 0);
    const auto [fx1, fy1] = cellOf(length - 1, width - 1);
    const auto [dx0, dy0] = cellOf(ramp, 0);
    const auto [dx1, dy1] = cellOf(length - ramp - 1, width - 1);
    upperLines.push_back(Format("stairs 1 %d %d %d %d %g %g %s", nx0, ny0, nx1, ny1, base + FOOT, deck, alongY ? "+y" : "+x"));
    upperLines.push_back(Format("floor 1 %d %d %d %d %g", dx0, dy0, dx1, dy1, deck));
    upperLines.push_back(Format("stairs 1 %d %d %d %d %g %g %s", fx0, fy0, fx1, fy1, base + FOOT, deck, alongY ? "-y" : "-x"));
    const auto [rx0, ry0] = cellOf(0, 0);
    const auto [rx1, ry1] = cellOf(length - 1, 0);
    const auto [sx0, sy0] = cellOf(0, width - 1);
    const auto [sx1, sy1] = cellOf(length - 1, width - 1);
    upperLines.push_back(Format("wall 1 %d %d %d %d", rx0, ry0, rx1, ry1));
    upperLines.push_back(Format("wall 1 %d %d %d %d", sx0, sy0, sx1, sy1));
    for (int a = ramp; a < length - ramp; ++a)
        for (int c = 0; c < width; ++c) {
            const auto [x, y] = cellOf(a, c);
            if (deck - CellMid(x, y) < HEAD_ROOM) cell[At(x, y)] = '#';
        }
    // Drawn: the deck, the ramps' steps, the railings, and piers down to the ground every few cells.
    const float across = static_cast<float>(width), fa0 = static_cast<float>(alongY ? y0 : x0);
    const float fc = static_cast<float>(alongY ? x0 : y0) + across * 0.5f;
    auto block = [&](float a, float c, float z, float sa, float sc, float sz, uint32_t t) {
        if (alongY) Block(c, a, z, sc, sa, sz, t); else Block(a, c, z, sa, sc, sz, t);
    };
    block(fa0 + (static_cast<float>(length) * 0.5f), fc, deck - 0.2f, static_cast<float>(length - 2 * ramp), across, 0.2f, tint);
    for (int i = 0; i < ramp; ++i) {
        const float z = base + FOOT + (deck - base - FOOT) * static_cast<float>(i) / static_cast<float>(ramp - 1);
        for (const int a : {i, length - 1 - i}) {
            const auto [x, y] = cellOf(a, width / 2);
            const float ground = CellMid(x, y);
            block(fa0 + static_cast<float>(a) + 0.5f, fc, std::min(ground, z - 0.2f), 1.0f, across, z - std::min(ground, z - 0.2f), tint);
        }
    }
    for (const float side : {0.1f, across - 0.1f})
        block(fa0 + static_cast<float>(length) * 0.5f, fc - across * 0.5f + side, deck, static_cast<float>(length - 2 * ramp), 0.12f, 0.9f, 0x6A4A2A);
    for (int a = ramp; a < length - ramp; a += 6)
        for (const int c : {0, width - 1}) {
            const auto [x, y] = cellOf(a, c);
            const float ground = CellMid(x, y);
            block(fa0 + static_cast<float>(a) + 0.5f, static_cast<float>(alongY ? x : y) + 0.5f, ground, 0.4f, 0.4f, deck - 0.2f - ground, 0x5A4030);
        }
    return true;
}

// Trees and rocks on open ground: never on a built, closed or road cell, nor next to another.
void Maker::Scatter(int x0, int y0, int x1, int y1, int count, bool trees) {
    const uint32_t plain = colour[At(x0, y0)];
    int placed = 0;
    for (int tries = 0; placed < count && tries < count * 50; ++tries) {
        const int x = x0 + static_cast<int>(Next() % static_cast<uint32_t>(x1 - x0 + 1));
        const int y = y0 + static_cast<int>(Next() % static_cast<uint32_t>(y1 - y0 + 1));
        bool free = true;
        for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1) && free; ++j)
            for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1) && free; ++i)
                free = cell[At(i, j)] == '.' && !built[At(i, j)];
        if (!free || colour[At(x, y)] != plain || (water > world::NO_WATER && CellLow(x, y) < water + 0.3f)) continue;
        cell[At(x, y)] = '#';
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f, z = CellLow(x, y);
        const float size = 0.8f + static_cast<float>(Next() % 100) / 100.0f;
        if (trees) {
            Block(px, py, z, 0.3f, 0.3f, 1.4f * size, 0x6A4A2A);
            Block(px, py, z + 1.2f * size, 1.3f * size, 1.3f * size, 1.6f * size, 0x2E7A32, static_cast<float>(Next() % 90));
        } else {
            Block(px, py, z - 0.1f, 0.9f * size, 0.8f * size, 0.7f * size, 0x8A8A86, static_cast<float>(Next() % 90));
        }
        ++placed;
    }
}

// A door standing in a wall opens it there, so that it is seen from either side; it stands along the wall.
bool Maker::OpenWallsAtDoors() {
    for (const DoorCell& door : doors) {
        int found = 0;
        for (Wall& wall : walls) {
            const int along = wall.alongX ? door.x : door.y, across = wall.alongX ? door.y : door.x;
            if (across != wall.line || along < wall.from || along > wall.to) continue;
            const float turn = std::fmod(std::fabs(door.facing), 180.0f);
            if (turn != (wall.alongX ? 0.0f : 90.0f))
                return d.Fail(door.line, "a door in a wall stands along it: facing 0 or 180 in a wall along x, 90 or 270 along y");
            wall.openings.push_back(along);
            ++found;
        }
        if (found > 1) return d.Fail(door.line, "a door stands in one wall, not where two meet");
    }
    return true;
}

void Maker::DrawWalls() {
    for (Wall& wall : walls) {
        std::sort(wall.openings.begin(), wall.openings.end());
        wall.openings.erase(std::unique(wall.openings.begin(), wall.openings.end()), wall.openings.end());
        auto block = [&](float from, float to, float z, float height) {
            if (to <= from || height <= 0.0f) return;
            if (wall.alongX) Block((from + to) * 0.5f, wall.cross, z, to - from, wall.thickness, height, wall.tint);
            else Block(wall.cross, (from + to) * 0.5f, z, wall.thickness, to - from, height, wall.tint);
        };
        float start = static_cast<float>(wall.from);
        for (int opening : wall.openings) {
            const float at = static_cast<float>(opening);
            block(start, at, wall.base, wall.height);
            block(at, at + 1.0f, wall.base + LINTEL, wall.height - LINTEL);
            start = at + 1.0f;
        }
        block(start, static_cast<float>(wall.to + 1), wall.base, wall.height);
    }
}

// The walls with their openings; water: cells it covers are shore-coloured, and too deep to wade is closed.
bool Maker::Finish() {
    if (!OpenWallsAtDoors()) return false;
    DrawWalls();
    if (water <= world::NO_WATER) return true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (built[At(x, y)]) continue;
            if (CellLow(x, y) < water + 0.15f) colour[At(x, y)] = shore;
            if (CellMid(x, y) < water - WADE_DEPTH) cell[At(x, y)] = '#';
        }
    return true;
}

std::string Maker::ZoneText() const {
    std::string out = "VDMAP 1\n# Made by mapmaker; see Packages/World/Zone.h for the lines.\n";
    out += Format("size %d %d\n", w, h);
    if (std::any_of(corner.begin(), corner.end(), [](float z) { return z != 0.0f; })) {
        out += "heights\n";
        for (int y = 0; y <= h; ++y) {
            for (int x = 0; x <= w; ++x) out += Format(x ? " %.3g" : "%.3g", CornerAt(x, y));
            out += "\n";
        }
    }
    if (water > world::NO_WATER) out += Format("water %g\n", water);
    // The colours as rectangles: runs of a row grown down while the rows below match.
    std::vector<bool> done(colour.size(), false);
    const uint32_t plain = world::DEFAULT_GROUND_COLOUR & 0xFFFFFF;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour[At(x, y)];
            if (done[At(x, y)] || c == plain) continue;
            int x1 = x;
            while (x1 + 1 < w && !done[At(x1 + 1, y)] && colour[At(x1 + 1, y)] == c) ++x1;
            int y1 = y;
            for (bool grow = true; grow && y1 + 1 < h;) {
                for (int i = x; i <= x1 && grow; ++i) grow = !done[At(i, y1 + 1)] && colour[At(i, y1 + 1)] == c;
                if (grow) ++y1;
            }
            for (int j = y; j <= y1; ++j)
                for (int i = x; i <= x1; ++i) done[At(i, j)] = true;
            out += Format("ground %d %d %d %d 0x%06X\n", x, y, x1, y1, c);
        }
    out += "rows 0\n";
    for (int y = 0; y < h; ++y) {
        out.append(&cell[At(0, y)], static_cast<size_t>(w));
        out += "\n";
    }
    for (const std::string& l : upperLines) out += l + "\n";
    for (const std::string& l : places) out += l + "\n";
    return out;
}

// Each pixel is a square of cells: a wall in it shows, then water at its middle, then a tree or rock in
// it, else the colour of its middle cell (so a road as wide as the square is never lost).
std::string Maker::MiniMap() const {
    const int s = miniMapScale, pw = (w + s - 1) / s, ph = (h + s - 1) / s;
    constexpr uint32_t WALL = 0x3C3026, WATER = 0x3A6EA8, TREE = 0x24482A;
    return BmpWriter::Bmp24(pw, ph, [&](int px, int py) {
        const int x0 = px * s, y0 = (ph - 1 - py) * s;  // the top row is the north
        const int x1 = std::min(w, x0 + s), y1 = std::min(h, y0 + s);
        const int mx = std::min(w - 1, x0 + s / 2), my = std::min(h - 1, y0 + s / 2);
        bool wall = false, closed = false;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (cell[At(x, y)] != '#') continue;
                const bool wet = water > world::NO_WATER && CellMid(x, y) < water;
                (built[At(x, y)] ? wall : closed) |= !wet || built[At(x, y)];
            }
        if (wall) return WALL;
        if (water > world::NO_WATER && CellMid(mx, my) < water) return WATER;
        return closed ? TREE : colour[At(mx, my)];
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mapmaker <description> <output folder>\n");
        return 2;
    }
    Description d("mapmaker");
    Maker maker(d);
    if (!d.Read(argv[1]) || !maker.Build()) return 1;
    const std::string zone = maker.ZoneText();
    // The World's own reader must take what was written.
    world::Zone check;
    std::string error;
    if (!check.Parse(zone, &error)) {
        std::fprintf(stderr, "mapmaker: %s: the zone written does not read back: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string folder = std::string(argv[2]) + "/";
    if (!DataMaker::WriteFile(folder + maker.zoneFile, zone)) return 1;
    if (!maker.settingsFile.empty()) {
        // No comment line: the client reads the file word by word.
        std::string text;
        for (const std::string& l : maker.settings) text += l + "\n";
        if (!DataMaker::WriteFile(folder + maker.settingsFile, text)) return 1;
    }
    if (!maker.miniMapFile.empty() && !DataMaker::WriteFile(folder + maker.miniMapFile, maker.MiniMap())) return 1;
    return 0;
}
