/*
 * Builds a zone from map text and answers questions about it: heights, colours, the layer a walker
 * stands on and whether a cell may be entered. Parse empties the zone, hands each line to
 * ParseLine, which fills the members straight away, and ends with ApplyBlocks, which checks and
 * closes cells that could be named before the grid was known. The size line has to precede lines
 * that fill cells, but not places or blocks. Reset and SetFlags renew the serial, so that a cell
 * copied by FillStepCell can be recognised as stale.
 */
#include "Zone.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include "Common/Interface/World.h"
#include "TextFile.h"

namespace world {
namespace {

constexpr float HEIGHT_LIMIT = 10000.0f;
constexpr float COORD_LIMIT = 100000.0f;
constexpr uint8_t OPEN = CELL_FLOOR | CELL_WALK;

// A file name below a folder of the installation: no way out of it, nothing but plain characters.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 63 || name[0] == '/' || name[0] == '\\') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // Read as unsigned so that bytes from 0x80 up pass; as a signed char they would be negative
    // and refused like control characters and the space.
    for (unsigned char c : name)
        if (c < 0x21 || c == 0x7F) return false;
    return true;
}

}  // namespace

// The initializer of m_dwSerial draws a new serial for the fresh Zone, so an emptied zone does not
// look like the one before it.
void Zone::Reset() { *this = Zone(); }

uint32_t Zone::NewSerial() {
    static std::atomic<uint32_t> s_last{0};
    // After 0xFFFFFFFF the increment wraps to 0, which the loop skips, so the next serial is 1.
    uint32_t serial = ++s_last;
    while (serial == 0) serial = ++s_last;
    return serial;
}

// Settles once per cell what HeightInCell works out per point. With bByPoint set, btFound, bGround
// and afCorner are left unwritten, so a reader has to test it first. Otherwise a ground cell gets
// four corner heights and an upper floor its one height in afCorner[0].
void Zone::FillStepCell(int x, int y, int layer, StepCell* cell) const {
    cell->dwZone = m_dwSerial;
    cell->x = x;
    cell->y = y;
    cell->btLayer = static_cast<BYTE>(layer);
    cell->bByPoint = m_vecCorner.empty();
    if (cell->bByPoint) return;
    // HeightInCell's walk down and up the layers, without the point.
    int standing = layer < 0 ? 0 : layer;
    float here = 0.0f;  // a floor's height; the ground's is the point's
    if (standing < m_nLayers && !(standing == 0 && m_nLayers == 1)) {
        const size_t at = Index(x, y);
        const auto floorAt = [&](int l) {
            const std::vector<uint8_t>& flags = m_aLayer[l].flags;
            return !flags.empty() && (flags[at] & CELL_FLOOR);
        };
        while (standing > 0 && !floorAt(standing)) --standing;
        // A walk down from a higher layer reaches 0 only past a layer 1 without floor, so this
        // case arises for a walker who started on the ground. The ground can slope within the
        // cell, so the floor above may be within a step at one point and not at another.
        if (standing == 0 && 1 < m_nLayers && floorAt(1)) {
            cell->bByPoint = true;  // the ground's height decides the step up
            return;
        }
        if (standing > 0) here = m_aLayer[standing].heights[at];
        // Each rise is measured from the floor just reached: floors at 2.0, 2.5 and 3.0 on layers
        // 1 to 3 carry a walker from layer 1 to 3, as 0.5 is within STEP_HEIGHT.
        while (standing > 0 && standing + 1 < m_nLayers && floorAt(standing + 1) &&
               std::fabs(m_aLayer[standing + 1].heights[at] - here) <= STEP_HEIGHT) {
            ++standing;
            here = m_aLayer[standing].heights[at];
        }
    }
    cell->btFound = static_cast<BYTE>(standing);
    cell->bGround = standing == 0 || standing >= m_nLayers;
    if (!cell->bGround) {
        cell->afCorner[0] = here;
        return;
    }
    // A row of corners is one longer than a row of cells. With a width of 10, cell (3, 2) starts
    // at 2 * 11 + 3 = 25 and uses corners 25, 26, 36 and 37, in the order Bilinear takes them.
    const size_t row = static_cast<size_t>(m_nWidth) + 1;
    const float* corner = m_vecCorner.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x);
    cell->afCorner[0] = corner[0];
    cell->afCorner[1] = corner[1];
    cell->afCorner[2] = corner[row];
    cell->afCorner[3] = corner[row + 1];
}

void Zone::MakeGrid(int width, int height) {
    Reset();
    m_nWidth = std::clamp(width, 1, ZONE_MAX_CELLS);
    m_nHeight = std::clamp(height, 1, ZONE_MAX_CELLS);
    m_aLayer[0].flags.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), OPEN);
}

// Gives a layer its cells on first use, all 0, so without floor. The grid size must be set before.
// Using layer 3 first makes m_nLayers 4 while layers 1 and 2 keep empty vectors, which is why
// readers test flags.empty() before indexing.
Zone::Layer& Zone::UseLayer(int layer) {
    Layer& l = m_aLayer[layer];
    if (l.flags.empty()) {
        l.flags.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
        l.heights.assign(l.flags.size(), 0.0f);
    }
    m_nLayers = std::max(m_nLayers, layer + 1);
    return l;
}

void Zone::SetFlags(int x, int y, int layer, uint8_t flags, float height) {
    if (!IsBounded() || !OnGrid(x, y) || layer < 0 || layer >= ZONE_LAYERS) return;
    if (layer == 0) flags |= CELL_FLOOR;
    Layer& l = layer == 0 ? m_aLayer[0] : UseLayer(layer);
    l.flags[Index(x, y)] = flags;
    if (layer > 0) l.heights[Index(x, y)] = height;
    // Cells filled earlier by FillStepCell carry the old serial; without a new one they would
    // still seem current.
    m_dwSerial = NewSerial();
}

// Stops at the first bad line. Lines write straight into the members, so a failure must reset the
// zone again or half a map would remain.
bool Zone::Parse(std::string_view text, std::string* error) {
    Reset();
    TextFile in(text);
    if (!in.ReadHeader(ZONE_HEADER, ZONE_VERSION)) {
        if (error) *error = "not a zone file";
        return false;
    }
    std::string problem;
    bool ok = true;
    while (ok && in.NextLine()) ok = ParseLine(in, &problem);
    if (ok) ok = ApplyBlocks(&problem);
    if (!ok) {
        if (error) *error = in.Error(problem);
        Reset();
    }
    return ok;
}

// Takes the two corners in either order: 5 2 1 7 gives x from 1 to 5 and y from 2 to 7. Fails
// without a grid, which keeps rectangle lines from coming before size.
bool Zone::ParseRect(TextFile& in, size_t first, int* x0, int* y0, int* x1, int* y1) const {
    if (!IsBounded()) return false;
    int a = 0, b = 0, c = 0, d = 0;
    if (!in.Int(first, 0, m_nWidth - 1, &a) || !in.Int(first + 1, 0, m_nHeight - 1, &b) ||
        !in.Int(first + 2, 0, m_nWidth - 1, &c) || !in.Int(first + 3, 0, m_nHeight - 1, &d))
        return false;
    *x0 = std::min(a, c), *x1 = std::max(a, c);
    *y0 = std::min(b, d), *y1 = std::max(b, d);
    return true;
}

// Reads one raw line per grid row, so '#' is a closed cell here. Only flags change: an upper layer
// keeps the heights of an earlier floor or stairs line, or 0 if it is new, whereas a floor line
// after the rows sets its cells to OPEN again.
bool Zone::ParseRows(TextFile& in, int layer, std::string* error) {
    Layer& l = layer == 0 ? m_aLayer[0] : UseLayer(layer);
    for (int y = 0; y < m_nHeight; ++y) {
        std::string_view row;
        if (!in.NextRawLine(&row) || row.size() != static_cast<size_t>(m_nWidth)) {
            *error = "a row of rows is missing or not " + std::to_string(m_nWidth) + " cells long";
            return false;
        }
        for (int x = 0; x < m_nWidth; ++x) {
            uint8_t& flags = l.flags[Index(x, y)];
            switch (row[static_cast<size_t>(x)]) {
            case '.': flags = OPEN; break;
            case '#': flags = CELL_FLOOR; break;
            case 'm': flags = OPEN | CELL_NO_MOUNT; break;
            case '-':
                if (layer == 0) {
                    *error = "the ground has no cell without floor";
                    return false;
                }
                flags = 0;
                break;
            default: *error = "unknown cell in rows"; return false;
            }
        }
    }
    return true;
}

bool Zone::ParseLine(TextFile& in, std::string* error) {
    const std::string_view key = in.Word(0);
    const size_t n = in.Count();
    auto fail = [&](const char* what) {
        *error = std::string(key) + ": " + what;
        return false;
    };
    int layer = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (key == "size") {
        if (IsBounded() || n != 3 || !in.Int(1, 1, ZONE_MAX_CELLS, &m_nWidth) || !in.Int(2, 1, ZONE_MAX_CELLS, &m_nHeight)) {
            // A width may have been stored before the height failed, and a width above 0 already
            // counts as a grid, so both return to 0.
            m_nWidth = m_nHeight = 0;
            return fail("a second size, or not two counts of 1 to 500");
        }
        m_aLayer[0].flags.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), OPEN);
        return true;
    }
    if (key == "heights") {
        if (!IsBounded() || !m_vecCorner.empty()) return fail("before size, or twice");
        m_vecCorner.assign(static_cast<size_t>(m_nWidth + 1) * static_cast<size_t>(m_nHeight + 1), 0.0f);
        in.ListFrom(1);
        for (float& h : m_vecCorner)
            if (!in.NextFloat(&h, HEIGHT_LIMIT)) return fail("fewer heights than corners, or a bad one");
        return in.LineDone() || fail("more heights than corners");
    }
    if (key == "water") return (n == 2 && in.Float(1, &m_fWater, HEIGHT_LIMIT)) || fail("not one height");
    if (key == "ground") {
        uint32_t colour = 0;
        if (n != 6 || !ParseRect(in, 1, &x0, &y0, &x1, &y1) || !in.Colour(5, &colour)) return fail("bad rectangle or colour");
        if (m_vecColour.empty()) m_vecColour.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), DEFAULT_GROUND_COLOUR);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m_vecColour[Index(x, y)] = colour | 0xFF000000u;
        return true;
    }
    if (key == "rows") {
        if (!IsBounded() || n != 2 || !in.Int(1, 0, ZONE_LAYERS - 1, &layer)) return fail("before size, or a bad layer");
        return ParseRows(in, layer, error);
    }
    if (key == "floor" || key == "stairs") {
        const bool stairs = key == "stairs";
        float z0 = 0.0f, z1 = 0.0f;
        if (n != (stairs ? 9u : 7u) || !in.Int(1, 1, ZONE_LAYERS - 1, &layer) || !ParseRect(in, 2, &x0, &y0, &x1, &y1) ||
            !in.Float(6, &z0, HEIGHT_LIMIT) || (stairs && !in.Float(7, &z1, HEIGHT_LIMIT)))
            return fail("bad layer, rectangle or height");
        int dx = 0, dy = 0;
        if (stairs) {
            const std::string_view way = in.Word(8);
            if (way == "+x") dx = 1;
            else if (way == "-x") dx = -1;
            else if (way == "+y") dy = 1;
            else if (way == "-y") dy = -1;
            else return fail("the way is not +x, -x, +y or -y");
        }
        // The number of rises, one less than the cells along the way. For stairs from x 4 to 8, z
        // 0 to 2 and way +x this is 4, so x = 6 is step 2 with height 0 + 2 * 2 / 4 = 1.0. A floor
        // has no way, stays at step 0 and so at z0.
        const int steps = dx ? x1 - x0 : y1 - y0;
        Layer& l = UseLayer(layer);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int step = 0;
                if (dx > 0) step = x - x0;
                if (dx < 0) step = x1 - x;
                if (dy > 0) step = y - y0;
                if (dy < 0) step = y1 - y;
                l.flags[Index(x, y)] = OPEN;
                // Stairs one cell long have no rise; the test avoids a division by 0 and gives
                // them z0.
                l.heights[Index(x, y)] = steps > 0 ? z0 + (z1 - z0) * static_cast<float>(step) / static_cast<float>(steps) : z0;
            }
        return true;
    }
    if (key == "wall" || key == "nomount") {
        if (n != 6 || !in.Int(1, 0, ZONE_LAYERS - 1, &layer) || !ParseRect(in, 2, &x0, &y0, &x1, &y1))
            return fail("bad layer or rectangle");
        Layer& l = layer == 0 ? m_aLayer[0] : UseLayer(layer);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t& flags = l.flags[Index(x, y)];
                // A cell without floor stays 0, so a wall or nomount line has to follow the floor,
                // stairs or rows line it applies to.
                if (!(flags & CELL_FLOOR)) continue;
                // A wall clears only CELL_WALK, turning 3 into 1. The floor stays, so a walker is
                // stopped there instead of being taken to the layer below.
                flags = key == "wall" ? static_cast<uint8_t>(flags & ~CELL_WALK) : static_cast<uint8_t>(flags | CELL_NO_MOUNT);
            }
        return true;
    }
    if (key == "block") {
        // The wide range stands in for the grid, which may not be known yet; ApplyBlocks makes the
        // real check, as it does for places.
        if (n != 3 || !in.Int(1, -1000000, 1000000, &x0) || !in.Int(2, -1000000, 1000000, &y0)) return fail("not a cell");
        if (m_setBlocked.size() >= static_cast<size_t>(ZONE_MAX_CELLS) * ZONE_MAX_CELLS) return fail("too many");
        m_setBlocked.insert({x0, y0});
        return true;
    }
    // The things placed on the zone: their cells must lie on the grid.
    auto cell = [&](size_t i, int* x, int* y) {
        const int limit = 1000000;
        return in.Int(i, IsBounded() ? 0 : -limit, IsBounded() ? m_nWidth - 1 : limit, x) &&
               in.Int(i + 1, IsBounded() ? 0 : -limit, IsBounded() ? m_nHeight - 1 : limit, y);
    };
    // A line too short to hold word i leaves layer 0. The bound is ZONE_LAYERS and not m_nLayers,
    // which later lines may still raise.
    auto optionalLayer = [&](size_t i, int* out) {
        *out = 0;
        return n <= i || in.Int(i, 0, ZONE_LAYERS - 1, out);
    };
    long long id = 0;
    if (key == "object") {
        ZoneObject o{std::string(in.Word(1)), Vector3(), false, 0.0f, Vector3(1.0f, 1.0f, 1.0f), 0xFFFFFFFF};
        o.bOnGround = in.Word(4) == "-";
        // After the facing: one scale or three, then a tint, each optional.
        size_t scales = n > 6 ? n - 6 : 0;
        // Only the 0x prefix tells a tint from a scale. For "object a.x 10 20 - 90 2 0xFF8080FF" n
        // is 8, two words follow the facing, the last is the tint and one scale remains.
        const bool tinted = n > 6 && in.Word(n - 1).substr(0, 2) == "0x";
        if (tinted) --scales;
        auto scale = [&](size_t i, float* out) { return in.Float(i, out, 1000.0f) && *out > 0.0f; };
        bool ok = n >= 6 && IsPlainFileName(in.Word(1)) && in.Float(2, &o.vPosition.x, COORD_LIMIT) &&
                  in.Float(3, &o.vPosition.y, COORD_LIMIT) && (o.bOnGround || in.Float(4, &o.vPosition.z, HEIGHT_LIMIT)) &&
                  in.Float(5, &o.fFacing, 3600.0f) && (scales == 0 || scales == 1 || scales == 3) &&
                  (!tinted || in.Colour(n - 1, &o.dwTint));
        if (ok && scales == 1) ok = scale(6, &o.vScale.x) && ((o.vScale.y = o.vScale.z = o.vScale.x), true);
        if (ok && scales == 3) ok = scale(6, &o.vScale.x) && scale(7, &o.vScale.y) && scale(8, &o.vScale.z);
        if (!ok) return fail("bad file, point, facing, scale or tint");
        if (m_vecObject.size() >= ZONE_MAX_OBJECTS) return fail("too many");
        m_vecObject.push_back(std::move(o));
        return true;
    }
    if (key == "entity") {
        ZoneEntity e{0, 0, 0, 0, 0, ""};
        if (n < 5 || n > 7 || !in.Int(1, 0, 0xFFFFFFFFLL, &id) || !in.Int(2, -1000000, 1000000, &e.nKind) ||
            !cell(3, &e.x, &e.y) || !optionalLayer(5, &e.nLayer))
            return fail("bad id, kind, cell or layer");
        e.dwID = static_cast<DWORD>(id);
        if (n == 7) e.strName = std::string(in.Word(6));
        if (m_vecEntity.size() >= ZONE_MAX_PLACES) return fail("too many");
        m_vecEntity.push_back(std::move(e));
        return true;
    }
    if (key == "door") {
        ZoneDoor d{0, 0, 0, 0, 0.0f};
        if (n < 4 || n > 6 || !in.Int(1, 0, 0xFFFFFFFFLL, &id) || !cell(2, &d.x, &d.y) || !optionalLayer(4, &d.nLayer) ||
            (n == 6 && !in.Float(5, &d.fFacing, 3600.0f)))
            return fail("bad value, cell, layer or facing");
        d.dwValue = static_cast<DWORD>(id);
        if (m_vecDoor.size() >= ZONE_MAX_PLACES) return fail("too many");
        m_vecDoor.push_back(d);
        return true;
    }
    if (key == "npc") {
        ZoneNpc p{0, 0, 0, 0.0f, 0};
        if (n < 5 || n > 6 || !in.Int(1, 0, 0xFFFFFFFFLL, &id) || !cell(2, &p.x, &p.y) || !in.Float(4, &p.fFacing, 3600.0f) ||
            !optionalLayer(5, &p.nLayer))
            return fail("bad id, cell, facing or layer");
        p.dwID = static_cast<DWORD>(id);
        if (m_vecNpc.size() >= ZONE_MAX_PLACES) return fail("too many");
        m_vecNpc.push_back(p);
        return true;
    }
    if (key == "mercenary") {
        ZoneMercenary m{0, 0, 0, 0};
        long long type = 0;
        if (n != 5 || !in.Int(1, 0, 0xFFFFFFFFLL, &id) || !in.Int(2, 0, 0xFFFF, &type) || !cell(3, &m.x, &m.y))
            return fail("bad owner, type or cell");
        m.dwOwner = static_cast<DWORD>(id);
        m.wType = static_cast<WORD>(type);
        if (m_vecMercenary.size() >= ZONE_MAX_PLACES) return fail("too many");
        m_vecMercenary.push_back(m);
        return true;
    }
    if (key == "lamp") {
        ZoneLamp l{Vector3(), 0, 0.0f};
        if (n != 6 || !in.Float(1, &l.vPosition.x, COORD_LIMIT) || !in.Float(2, &l.vPosition.y, COORD_LIMIT) ||
            !in.Float(3, &l.vPosition.z, HEIGHT_LIMIT) || !in.Colour(4, &l.dwColour) || !in.Float(5, &l.fRange, 10000.0f) ||
            l.fRange <= 0.0f)
            return fail("bad point, colour or range");
        if (m_vecLamp.size() >= ZONE_MAX_PLACES) return fail("too many");
        m_vecLamp.push_back(l);
        return true;
    }
    *error = "unknown word \"" + std::string(key.substr(0, 32)) + "\"";
    return false;
}

// Runs after the last line because keywords may come in any order. Done earlier, a later rows line
// could open blocked cells again.
bool Zone::ApplyBlocks(std::string* error) {
    if (!IsBounded()) return true;  // an unbounded zone keeps its blocks apart
    // Places read before the size line are checked against the grid now.
    auto onGrid = [&](const auto& places) {
        for (const auto& p : places)
            if (!OnGrid(p.x, p.y)) return false;
        return true;
    };
    if (!onGrid(m_vecEntity) || !onGrid(m_vecDoor) || !onGrid(m_vecNpc) || !onGrid(m_vecMercenary)) {
        *error = "a place off the grid";
        return false;
    }
    for (const auto& [x, y] : m_setBlocked) {
        if (!OnGrid(x, y)) {
            *error = "block: a cell off the grid";
            return false;
        }
        m_aLayer[0].flags[Index(x, y)] &= static_cast<uint8_t>(~CELL_WALK);
    }
    m_setBlocked.clear();
    return true;
}

float Zone::GroundHeight(float x, float y) const {
    // NaN would pass through the clamp and has no defined conversion to int, so values that are
    // not finite give 0.
    if (m_vecCorner.empty() || !std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    // The clamp includes the far edge: with a width of 10, x = 10.0 falls in cell 9 at fraction 1,
    // on its right-hand corners.
    const float cx = std::clamp(x, 0.0f, static_cast<float>(m_nWidth));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(m_nHeight));
    // The far edges belong to the last cells.
    const int x0 = std::min(static_cast<int>(cx), m_nWidth - 1), y0 = std::min(static_cast<int>(cy), m_nHeight - 1);
    return GroundInCell(x0, y0, cx, cy);
}

float Zone::CellHeight(int x, int y, int layer) const {
    if (IsBounded() && OnGrid(x, y)) return CellHeightInGrid(x, y, layer);
    return GroundHeight(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
}

uint8_t Zone::Flags(int x, int y, int layer) const {
    if (!IsBounded()) {
        if (layer != 0) return 0;
        return m_setBlocked.count({x, y}) ? static_cast<uint8_t>(CELL_FLOOR) : OPEN;
    }
    if (!OnGrid(x, y) || layer < 0 || layer >= m_nLayers) return 0;
    return FlagsInGrid(x, y, layer);
}

int Zone::StandingLayer(int x, int y, int layer, float here) const {
    if (layer < 0) layer = 0;
    // Returned unchanged, so a caller must compare the result with m_nLayers before using it as an
    // index.
    if (layer >= m_nLayers || !IsBounded() || !OnGrid(x, y)) return layer;  // a layer the zone does not have
    return StandingLayerInGrid(x, y, layer, here);
}

bool Zone::IsWalkable(int x, int y, int layer, bool mounted) const {
    if (!OnGrid(x, y)) return false;
    const int standing = StandingLayer(x, y, layer);
    // A layer the zone lacks is walked as ground, so the flags of layer 0 decide.
    const uint8_t flags = Flags(x, y, standing < m_nLayers ? standing : 0);
    return (flags & CELL_WALK) && !(mounted && (flags & CELL_NO_MOUNT));
}

uint32_t Zone::GroundColour(int x, int y) const {
    if (m_vecColour.empty() || !IsBounded() || !OnGrid(x, y)) return DEFAULT_GROUND_COLOUR;
    return m_vecColour[Index(x, y)];
}

}  // namespace world
