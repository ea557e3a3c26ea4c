#include "PathFinder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace world {
namespace {

constexpr uint32_t STRAIGHT = 10, DIAGONAL = 14;
// The first four moves are straight: +x, -x, +y, -y; then the diagonals.
constexpr int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr uint32_t COST[8] = {STRAIGHT, STRAIGHT, STRAIGHT, STRAIGHT, DIAGONAL, DIAGONAL, DIAGONAL, DIAGONAL};
// The estimate is taken a tenth larger: a path is then at most a tenth longer than the shortest (a few
// hundredths in practice), and a search across a crowded zone looks at a tenth of the cells.
constexpr uint32_t ESTIMATE_WEIGHT_DIVISOR = 10;

uint32_t Octile(int x, int y, int gx, int gy) {
    const uint32_t dx = static_cast<uint32_t>(std::abs(x - gx)), dy = static_cast<uint32_t>(std::abs(y - gy));
    return STRAIGHT * std::max(dx, dy) + (DIAGONAL - STRAIGHT) * std::min(dx, dy);
}

// A cell of a point, or false for a point no cell can hold.
bool CellOf(const Vector3& p, int* x, int* y) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1.0e6f || std::fabs(p.y) > 1.0e6f) return false;
    *x = static_cast<int>(std::floor(p.x));
    *y = static_cast<int>(std::floor(p.y));
    return true;
}

int32_t Root(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

// The layer a walker on a layer stands on at a cell, or -1 off the grid.
int Standing(const Zone& zone, int x, int y, int layer) {
    if (!zone.OnGrid(x, y)) return -1;
    if (zone.IsBounded() && layer >= 0 && layer < zone.LayerCount()) {
        // Where the layer has floor (the ground always) and the one above none, the walker stays on it:
        // no heights to compare.
        const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(zone.Width()) + static_cast<size_t>(x);
        const uint8_t* here = zone.LayerFlags(layer);
        const uint8_t* above = layer + 1 < zone.LayerCount() ? zone.LayerFlags(layer + 1) : nullptr;
        if ((layer == 0 || (here && (here[cell] & CELL_FLOOR))) && !(above && (above[cell] & CELL_FLOOR))) return layer;
    }
    const int standing = zone.StandingLayer(x, y, layer);
    return standing >= zone.LayerCount() ? 0 : standing;
}

// The moves open of those whose cells may be entered: a diagonal one needs both straight ones beside it.
constexpr std::array<uint8_t, 256> DiagonalsBesideTable() {
    std::array<uint8_t, 256> table{};
    for (unsigned enter = 0; enter < 256; ++enter) {
        uint8_t moves = static_cast<uint8_t>(enter & 0x0F);
        for (int d = 4; d < 8; ++d) {
            const unsigned straights = (1u << (DX[d] > 0 ? 0 : 1)) | (1u << (DY[d] > 0 ? 2 : 3));
            if ((enter & (1u << d)) && (enter & straights) == straights) moves = static_cast<uint8_t>(moves | (1u << d));
        }
        table[enter] = moves;
    }
    return table;
}
constexpr std::array<uint8_t, 256> DIAGONALS_BESIDE = DiagonalsBesideTable();
uint8_t DiagonalsBeside(uint8_t enter) { return DIAGONALS_BESIDE[enter]; }

// Whether a layer has floor at a cell or any of its eight neighbours (the cell inside the grid's edge).
bool FloorAround(const uint8_t* const* flags, int layer, size_t cell, size_t width) {
    if (layer >= ZONE_LAYERS || !flags[layer]) return false;
    const uint8_t* f = flags[layer];
    for (size_t row : {cell - width, cell, cell + width})
        if ((f[row - 1] | f[row] | f[row + 1]) & CELL_FLOOR) return true;
    return false;
}

// Whether a walker on a layer may enter the cell, and the layer it then stands on.
bool Enter(const Zone& zone, int x, int y, int layer, bool mounted, int* toLayer) {
    const int standing = Standing(zone, x, y, layer);
    if (standing < 0) return false;
    const uint8_t* layerFlags = zone.IsBounded() ? zone.LayerFlags(standing) : nullptr;
    const uint8_t flags = layerFlags ? layerFlags[static_cast<size_t>(y) * static_cast<size_t>(zone.Width()) + static_cast<size_t>(x)]
                                     : zone.Flags(x, y, standing);
    if (!(flags & CELL_WALK) || (mounted && (flags & CELL_NO_MOUNT))) return false;
    *toLayer = standing;
    return true;
}

}  // namespace

void PathFinder::Reset() {
    m_pZone = nullptr;
    m_bLearnt = false;
    m_nWidth = m_nHeight = m_nLayers = m_nSectorsX = m_nSectorsY = 0;
    for (Graph& graph : m_aGraph) graph = Graph();
    m_vecClimb = {};
    m_vecSector = {};
    m_bMountsAsFoot = false;
    m_vecNode = {};
    m_vecOpen = {};
    m_dwStamp = 0;
    m_vecPortal = {};
    m_vecPortalOpen = {};
    m_vecMark = {};
    m_dwPortalStamp = 0;
    m_startSearch = SectorSearch();
    m_goalSearch = SectorSearch();
}

size_t PathFinder::Graph::Bytes() const {
    return moves.capacity() + part.capacity() + sectorPart.capacity() * sizeof(uint32_t) + parts.capacity() * sizeof(Part) +
           portals.capacity() * sizeof(Portal) + (entries.capacity() + exits.capacity()) * sizeof(uint32_t) +
           table.capacity() * sizeof(uint16_t);
}

size_t PathFinder::LearntBytes() const {
    return m_vecClimb.capacity() + m_vecSector.capacity() * sizeof(SectorInfo) + m_aGraph[0].Bytes() + m_aGraph[1].Bytes();
}

size_t PathFinder::ScratchBytes() const {
    size_t bytes = m_vecNode.capacity() * sizeof(Node) + (m_vecOpen.capacity() + m_vecPortalOpen.capacity()) * sizeof(Open) +
                   m_vecPortal.capacity() * sizeof(PortalNode) + m_vecMark.capacity() * sizeof(Mark);
    for (const SectorSearch* s : {&m_startSearch, &m_goalSearch})
        bytes += s->dist.capacity() * sizeof(uint32_t) + s->next.capacity() * sizeof(int16_t) + (s->prev.capacity() + s->prevFirst.capacity()) * sizeof(uint16_t);
    return bytes;
}

void PathFinder::Prepare(const Zone& zone) {
    const int layers = zone.LayerCount();
    if (m_bLearnt && m_pZone == &zone && m_nWidth == zone.Width() && m_nHeight == zone.Height() && m_nLayers == layers) return;
    Reset();
    m_pZone = &zone;
    m_nWidth = zone.Width();
    m_nHeight = zone.Height();
    m_nLayers = layers;
    m_nSectorsX = (m_nWidth + SECTOR - 1) / SECTOR;
    m_nSectorsY = (m_nHeight + SECTOR - 1) / SECTOR;
    for (int d = 0; d < 8; ++d) m_aStep[d] = DX[d] + DY[d] * m_nWidth;
    m_vecNode.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * static_cast<size_t>(m_nLayers), Node{});
    m_dwStamp = 0;
}

namespace {

// Runs jobs 0 to count - 1 on the processor's cores, each thread with its own scratch; all are done when
// it returns.
template <class Scratch, class Job>
void RunJobs(size_t count, Job job) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        Scratch scratch;
        for (size_t i = next++; i < count; i = next++) job(i, scratch);
    };
    const size_t helpers = std::min<size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 8}) - 1;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads: the rest is done here
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

}  // namespace

void PathFinder::Learn(const Zone& zone) {
    if (!zone.IsBounded()) {
        Reset();
        return;
    }
    Prepare(zone);
    if (m_bLearnt) return;
    const size_t count = m_vecNode.size(), sectors = static_cast<size_t>(m_nSectorsX) * static_cast<size_t>(m_nSectorsY);
    const size_t plane = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    m_bMountsAsFoot = true;
    for (int l = 0; l < m_nLayers && m_bMountsAsFoot; ++l)
        if (const uint8_t* flags = zone.LayerFlags(l))
            m_bMountsAsFoot = std::none_of(flags, flags + plane, [](uint8_t f) { return (f & CELL_NO_MOUNT) != 0; });
    const int graphs = m_bMountsAsFoot ? 1 : 2;
    m_vecClimb.assign(count, 0);
    m_vecSector.assign(sectors, SectorInfo{});
    for (int g = 0; g < graphs; ++g) {
        m_aGraph[g].moves.assign(count, 0);
        m_aGraph[g].part.assign(count, NO_COMPONENT);
        m_aGraph[g].sectorPart.assign(sectors + 1, 0);
    }
    // Each sector on its own: its moves, then its components on foot and mounted.
    RunJobs<SectorSearch>(sectors, [&](size_t s, SectorSearch& search) {
        const int sector = static_cast<int>(s);
        LearnMoves(zone, sector);
        LearnParts(m_aGraph[0], false, sector, search);
        if (graphs < 2) return;
        if (m_vecSector[s].noMount) {
            LearnParts(m_aGraph[1], true, sector, search);
            return;
        }
        // No cell of the sector is closed to mounts: its moves inside it and its components are those on foot.
        const int x0 = (sector % m_nSectorsX) * SECTOR, y0 = (sector / m_nSectorsX) * SECTOR;
        const int w = std::min(SECTOR, m_nWidth - x0), h = std::min(SECTOR, m_nHeight - y0);
        for (int l = 0; l < m_vecSector[s].layers; ++l)
            for (int y = y0; y < y0 + h; ++y) {
                const size_t first = static_cast<size_t>(NodeOf(x0, y, l));
                std::copy_n(m_aGraph[0].part.begin() + static_cast<std::ptrdiff_t>(first), w,
                            m_aGraph[1].part.begin() + static_cast<std::ptrdiff_t>(first));
            }
        m_aGraph[1].sectorPart[s + 1] = m_aGraph[0].sectorPart[s + 1];
    });
    std::vector<std::vector<Portal>> portals[2];
    std::vector<std::vector<Link>> links[2];
    for (int g = 0; g < graphs; ++g) {
        Graph& graph = m_aGraph[g];
        for (size_t s = 0; s < sectors; ++s) graph.sectorPart[s + 1] += graph.sectorPart[s];
        graph.parts.assign(graph.sectorPart[sectors], Part{});
        portals[g].resize(sectors);
        links[g].resize(sectors);
    }
    RunJobs<int>(static_cast<size_t>(graphs) * sectors, [&](size_t job, int&) {
        const size_t g = job / sectors, s = job % sectors;
        LearnPortals(m_aGraph[g], static_cast<int>(s), &portals[g][s], &links[g][s]);
    });
    for (int g = 0; g < graphs; ++g) LinkPortals(m_aGraph[g], portals[g], links[g]);
    RunJobs<SectorSearch>(sectors, [&](size_t s, SectorSearch& search) {
        LearnTable(m_aGraph[0], static_cast<int>(s), search);
        if (graphs < 2) return;
        if (!m_vecSector[s].noMount && CopyTable(static_cast<int>(s))) return;
        LearnTable(m_aGraph[1], static_cast<int>(s), search);
    });
    m_bLearnt = true;
}

// The open moves of a sector's cells with floor, on foot and mounted at once. Most cells have no floor
// above them, and their walker stays on its layer without asking the zone.
void PathFinder::LearnMoves(const Zone& zone, int sector) {
    const size_t plane = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    Graph& foot = m_aGraph[0];
    Graph& mount = m_aGraph[m_bMountsAsFoot ? 0 : 1];
    const uint8_t* flags[ZONE_LAYERS] = {};
    for (int l = 0; l < m_nLayers; ++l) flags[l] = zone.LayerFlags(l);
    auto floorAt = [&](int l, size_t cell) { return l < m_nLayers && flags[l] && (flags[l][cell] & CELL_FLOOR); };
    const int x0 = (sector % m_nSectorsX) * SECTOR, y0 = (sector / m_nSectorsX) * SECTOR;
    const int x1 = std::min(x0 + SECTOR, m_nWidth), y1 = std::min(y0 + SECTOR, m_nHeight);
    SectorInfo& info = m_vecSector[static_cast<size_t>(sector)];
    bool open = true, noMount = false;
    int layers = 1;
    for (int layer = 0; layer < m_nLayers; ++layer) {
        if (!flags[layer]) {
            open = open && layer > 0;
            continue;
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x);
                const uint8_t here = flags[layer][cell];
                if (layer == 0 && (here & (CELL_FLOOR | CELL_WALK)) != (CELL_FLOOR | CELL_WALK)) open = false;
                if (!(here & CELL_FLOOR)) continue;
                layers = std::max(layers, layer + 1);
                if (here & CELL_NO_MOUNT) noMount = true;
                if (layer > 0) open = false;
                const size_t node = static_cast<size_t>(layer) * plane + cell;
                if (x > 0 && y > 0 && x + 1 < m_nWidth && y + 1 < m_nHeight && !FloorAround(flags, layer + 1, cell, static_cast<size_t>(m_nWidth))) {
                    // Inside the grid with floor at every neighbour and none above: every move stays on the layer.
                    const uint8_t* f = flags[layer];
                    uint8_t walk = 0, ride = 0, floors = CELL_FLOOR;
                    for (int d = 0; d < 8; ++d) {
                        const uint8_t n = f[cell + static_cast<size_t>(m_aStep[d])];
                        floors &= n;
                        const bool open = (n & (CELL_FLOOR | CELL_WALK)) == (CELL_FLOOR | CELL_WALK);
                        walk |= static_cast<uint8_t>(open << d);
                        ride |= static_cast<uint8_t>((open && !(n & CELL_NO_MOUNT)) << d);
                    }
                    if (floors) {
                        foot.moves[node] = DiagonalsBeside(walk);
                        if (&mount != &foot) mount.moves[node] = DiagonalsBeside(ride);
                        continue;
                    }
                }
                uint8_t onFoot = 0, mounted = 0, climbs = 0;
                for (int d = 0; d < 8; ++d) {
                    const int nx = x + DX[d], ny = y + DY[d];
                    if (nx < 0 || ny < 0 || nx >= m_nWidth || ny >= m_nHeight) continue;
                    // A diagonal move needs both straight moves beside it open: no closed corner is cut.
                    const uint8_t straights = static_cast<uint8_t>((1u << (DX[d] > 0 ? 0 : 1)) | (1u << (DY[d] > 0 ? 2 : 3)));
                    const bool footSides = d < 4 || (onFoot & straights) == straights;
                    if (!footSides) continue;
                    const size_t next = cell + static_cast<size_t>(m_aStep[d]);
                    const int standing = floorAt(layer, next) && !floorAt(layer + 1, next) ? layer : Standing(zone, nx, ny, layer);
                    const uint8_t f = flags[standing] ? flags[standing][next] : 0;
                    if (!(f & CELL_WALK)) continue;
                    const uint8_t bit = static_cast<uint8_t>(1u << d);
                    onFoot |= bit;
                    if (standing != layer) climbs |= bit;
                    if (!(f & CELL_NO_MOUNT) && (d < 4 || (mounted & straights) == straights)) mounted |= bit;
                }
                foot.moves[node] = onFoot;
                if (&mount != &foot) mount.moves[node] = mounted;
                m_vecClimb[node] = climbs;
            }
    }
    info.layers = static_cast<uint8_t>(layers);
    info.open = open && layers == 1;
    info.noMount = noMount;
}

int32_t PathFinder::Climb(int32_t node, int direction) const {
    const int plane = m_nWidth * m_nHeight;
    const int x = node % m_nWidth + DX[direction], y = (node / m_nWidth) % m_nHeight + DY[direction];
    return NodeOf(x, y, Standing(*m_pZone, x, y, node / plane));
}

bool PathFinder::Walkable(int32_t node) const {
    const int plane = m_nWidth * m_nHeight;
    const uint8_t* flags = m_pZone->LayerFlags(node / plane);
    return flags && (flags[node % plane] & CELL_WALK);
}

// The sector's nodes are those of the layers with floor in it.
void PathFinder::BeginSector(const Graph& graph, SectorSearch& search, int sector, bool backwards) const {
    search.sector = sector;
    search.x0 = (sector % m_nSectorsX) * SECTOR;
    search.y0 = (sector / m_nSectorsX) * SECTOR;
    search.w = std::min(SECTOR, m_nWidth - search.x0);
    search.h = std::min(SECTOR, m_nHeight - search.y0);
    search.layers = m_vecSector[static_cast<size_t>(sector)].layers;
    search.count = search.w * search.h * search.layers;
    search.next.assign(static_cast<size_t>(search.count) * 8, -1);
    search.dist.assign(static_cast<size_t>(search.count), UNREACHED);
    int i = -1;
    for (int layer = 0; layer < search.layers; ++layer)
    for (int y = 0; y < search.h; ++y)
    for (int x = 0; x < search.w; ++x) {
        ++i;
        const int32_t node = NodeOf(search.x0 + x, search.y0 + y, layer);
        const uint8_t moves = graph.moves[static_cast<size_t>(node)];
        if (!moves) continue;
        const uint8_t climbs = m_vecClimb[static_cast<size_t>(node)];
        for (int d = 0; d < 8; ++d) {
            if (!(moves & (1u << d))) continue;
            const int nx = x + DX[d], ny = y + DY[d];
            if (nx < 0 || ny < 0 || nx >= search.w || ny >= search.h) continue;
            const int j = (climbs & (1u << d)) ? LocalOf(search, Climb(node, d)) : i + DX[d] + DY[d] * search.w;
            search.next[static_cast<size_t>(i) * 8 + static_cast<size_t>(d)] = static_cast<int16_t>(j);
        }
    }
    if (!backwards) return;
    search.prevFirst.assign(static_cast<size_t>(search.count) + 1, 0);
    for (int16_t j : search.next)
        if (j >= 0) ++search.prevFirst[static_cast<size_t>(j) + 1];
    for (int i = 0; i < search.count; ++i) search.prevFirst[static_cast<size_t>(i) + 1] += search.prevFirst[static_cast<size_t>(i)];
    search.prev.assign(search.prevFirst.back(), 0);
    std::vector<uint16_t> fill(search.prevFirst.begin(), search.prevFirst.end() - 1);
    for (size_t k = 0; k < search.next.size(); ++k)
        if (search.next[k] >= 0) search.prev[fill[static_cast<size_t>(search.next[k])]++] = static_cast<uint16_t>(k);
}

int PathFinder::LocalOf(const SectorSearch& search, int32_t node) const {
    const int plane = m_nWidth * m_nHeight;
    const int cell = node % plane, x = cell % m_nWidth - search.x0, y = cell / m_nWidth - search.y0;
    if (x < 0 || y < 0 || x >= search.w || y >= search.h || node / plane >= search.layers) return -1;
    return (node / plane * search.h + y) * search.w + x;
}

// A sector's components: its walkable nodes joined by the moves between them that stay inside it (for
// a mounted walker, those it may enter mounted). An open sector is one component.
void PathFinder::LearnParts(Graph& graph, bool mounted, int sector, SectorSearch& search) const {
    const SectorInfo& info = m_vecSector[static_cast<size_t>(sector)];
    if (info.open && !(mounted && info.noMount)) {
        const int x0 = (sector % m_nSectorsX) * SECTOR, y0 = (sector / m_nSectorsX) * SECTOR;
        const int w = std::min(SECTOR, m_nWidth - x0), h = std::min(SECTOR, m_nHeight - y0);
        for (int y = y0; y < y0 + h; ++y) std::fill_n(graph.part.begin() + NodeOf(x0, y, 0), w, uint8_t{0});
        graph.sectorPart[static_cast<size_t>(sector) + 1] = 1;
        return;
    }
    BeginSector(graph, search, sector, false);
    const int local = search.count;
    const int plane = m_nWidth * m_nHeight;
    std::vector<int32_t> parent(static_cast<size_t>(local), -1);  // -1: no member
    auto nodeOf = [&](int i) { return NodeOf(search.x0 + i % search.w, search.y0 + i / search.w % search.h, i / (search.w * search.h)); };
    for (int i = 0; i < local; ++i) {
        const int32_t node = nodeOf(i);
        if (Walkable(node) && !(mounted && (m_pZone->LayerFlags(node / plane)[node % plane] & CELL_NO_MOUNT)))
            parent[static_cast<size_t>(i)] = i;
    }
    for (int i = 0; i < local; ++i) {
        if (parent[static_cast<size_t>(i)] < 0) continue;
        for (int d = 0; d < 8; ++d) {
            const int j = search.next[static_cast<size_t>(i) * 8 + static_cast<size_t>(d)];
            if (j < 0 || parent[static_cast<size_t>(j)] < 0) continue;
            const int32_t a = Root(parent, i), b = Root(parent, j);
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    // Numbered in the order met; past the 255th, a component's nodes belong to none (searches that meet
    // one go over the cells alone).
    std::vector<uint8_t> name(static_cast<size_t>(local), NO_COMPONENT);
    uint32_t count = 0;
    for (int i = 0; i < local; ++i) {
        if (parent[static_cast<size_t>(i)] < 0) continue;
        const int32_t root = Root(parent, i);
        if (root == i && count < NO_COMPONENT) name[static_cast<size_t>(i)] = static_cast<uint8_t>(count++);
        graph.part[static_cast<size_t>(nodeOf(i))] = name[static_cast<size_t>(root)];
    }
    graph.sectorPart[static_cast<size_t>(sector) + 1] = count;
}

// The portals out of a sector's components: every straight step from one into a neighbouring sector's
// component, grouped in runs along the sectors' edge, each run kept at its middle step. links gets the
// components that any step out of the sector joins, diagonal ones too.
void PathFinder::LearnPortals(const Graph& graph, int sector, std::vector<Portal>* portals, std::vector<Link>* links) const {
    struct Crossing {
        uint32_t fromPart, toPart;
        int pos;
        int32_t from, to;
    };
    std::vector<Crossing> crossings;
    const int x0 = (sector % m_nSectorsX) * SECTOR, y0 = (sector / m_nSectorsX) * SECTOR;
    const int x1 = std::min(x0 + SECTOR, m_nWidth) - 1, y1 = std::min(y0 + SECTOR, m_nHeight) - 1;
    const int layers = m_vecSector[static_cast<size_t>(sector)].layers;
    const uint32_t firstPart = graph.sectorPart[static_cast<size_t>(sector)];
    auto edgeCell = [&](int x, int y) {
        for (int layer = 0; layer < layers; ++layer) {
            const int32_t node = NodeOf(x, y, layer);
            const uint8_t moves = graph.moves[static_cast<size_t>(node)];
            if (!moves || graph.part[static_cast<size_t>(node)] == NO_COMPONENT) continue;
            const uint32_t from = firstPart + graph.part[static_cast<size_t>(node)];
            for (int d = 0; d < 8; ++d) {
                const int nx = x + DX[d], ny = y + DY[d];
                if (!(moves & (1u << d)) || (nx >= x0 && nx <= x1 && ny >= y0 && ny <= y1)) continue;
                const int32_t next = Target(node, d);
                const uint8_t local = graph.part[static_cast<size_t>(next)];
                if (local == NO_COMPONENT) continue;
                const uint32_t to = graph.sectorPart[static_cast<size_t>(SectorOfCell(nx, ny))] + local;
                if (links->empty() || links->back().fromPart != from || links->back().toPart != to) links->push_back(Link{from, to});
                if (d < 4) crossings.push_back(Crossing{from, to, d < 2 ? y : x, node, next});
            }
        }
    };
    for (int y = y0; y <= y1; ++y) {
        edgeCell(x0, y);
        if (x1 != x0) edgeCell(x1, y);
    }
    for (int x = x0 + 1; x < x1; ++x) {
        edgeCell(x, y0);
        if (y1 != y0) edgeCell(x, y1);
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
        return a.fromPart != b.fromPart ? a.fromPart < b.fromPart : a.toPart != b.toPart ? a.toPart < b.toPart : a.pos < b.pos;
    });
    for (size_t first = 0; first < crossings.size();) {
        size_t last = first;
        while (last + 1 < crossings.size() && crossings[last + 1].fromPart == crossings[first].fromPart &&
               crossings[last + 1].toPart == crossings[first].toPart && crossings[last + 1].pos <= crossings[last].pos + 1)
            ++last;
        const Crossing& middle = crossings[(first + last) / 2];
        portals->push_back(Portal{middle.from, middle.to, middle.fromPart, middle.toPart, 0});
        first = last + 1;
    }
    std::sort(links->begin(), links->end(), [](const Link& a, const Link& b) {
        return a.fromPart != b.fromPart ? a.fromPart < b.fromPart : a.toPart < b.toPart;
    });
    links->erase(std::unique(links->begin(), links->end(), [](const Link& a, const Link& b) {
        return a.fromPart == b.fromPart && a.toPart == b.toPart;
    }), links->end());
}

// The sectors' portals in one list, each component's ways in and out side by side; and the regions:
// components joined by any step between sectors, straight or diagonal.
void PathFinder::LinkPortals(Graph& graph, std::vector<std::vector<Portal>>& portals, std::vector<std::vector<Link>>& links) const {
    graph.portals.clear();
    size_t total = 0;
    for (const auto& list : portals) total += list.size();
    graph.portals.reserve(total);
    for (auto& list : portals) graph.portals.insert(graph.portals.end(), list.begin(), list.end());
    for (const Portal& p : graph.portals) {
        ++graph.parts[p.toPart].entries;
        ++graph.parts[p.fromPart].exits;
    }
    uint32_t entries = 0, exits = 0, table = 0;
    for (Part& part : graph.parts) {
        part.firstEntry = entries;
        part.firstExit = exits;
        part.table = table;
        entries += part.entries;
        exits += part.exits;
        table += part.entries * part.exits;
        part.entries = part.exits = 0;
    }
    graph.entries.assign(entries, 0);
    graph.exits.assign(exits, 0);
    graph.table.assign(table, FAR);
    for (uint32_t i = 0; i < graph.portals.size(); ++i) {
        Portal& p = graph.portals[i];
        Part& into = graph.parts[p.toPart];
        p.entry = into.entries;
        graph.entries[into.firstEntry + into.entries++] = i;
        Part& out = graph.parts[p.fromPart];
        graph.exits[out.firstExit + out.exits++] = i;
    }
    std::vector<int32_t> parent(graph.parts.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int32_t>(i);
    for (const auto& list : links)
        for (const Link& link : list) {
            const int32_t a = Root(parent, static_cast<int32_t>(link.fromPart)), b = Root(parent, static_cast<int32_t>(link.toPart));
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    for (size_t i = 0; i < parent.size(); ++i) graph.parts[i].region = static_cast<uint32_t>(Root(parent, static_cast<int32_t>(i)));
}

// A sector without cells closed to mounts has the same components mounted as on foot; where their
// portals are the same steps too, so are the ways between them. False when any differ.
bool PathFinder::CopyTable(int sector) {
    const Graph& foot = m_aGraph[0];
    Graph& mount = m_aGraph[1];
    const uint32_t first = foot.sectorPart[static_cast<size_t>(sector)], end = foot.sectorPart[static_cast<size_t>(sector) + 1];
    const uint32_t offset = mount.sectorPart[static_cast<size_t>(sector)];
    if (end - first != mount.sectorPart[static_cast<size_t>(sector) + 1] - offset) return false;
    auto same = [&](const std::vector<uint32_t>& a, uint32_t firstA, const std::vector<uint32_t>& b, uint32_t firstB, uint32_t n, bool entries) {
        for (uint32_t i = 0; i < n; ++i) {
            const Portal& pa = foot.portals[a[firstA + i]];
            const Portal& pb = mount.portals[b[firstB + i]];
            if (entries ? pa.to != pb.to : pa.from != pb.from) return false;
        }
        return true;
    };
    for (uint32_t p = first; p < end; ++p) {
        const Part& f = foot.parts[p];
        const Part& m = mount.parts[offset + (p - first)];
        if (f.entries != m.entries || f.exits != m.exits || !same(foot.entries, f.firstEntry, mount.entries, m.firstEntry, f.entries, true) ||
            !same(foot.exits, f.firstExit, mount.exits, m.firstExit, f.exits, false))
            return false;
    }
    for (uint32_t p = first; p < end; ++p) {
        const Part& f = foot.parts[p];
        std::copy_n(foot.table.begin() + f.table, static_cast<size_t>(f.entries) * f.exits, mount.table.begin() + mount.parts[offset + (p - first)].table);
    }
    return true;
}

// The ways inside each of a sector's components, from every portal in to every portal out: in an open
// sector the octile distance, elsewhere measured over its moves.
void PathFinder::LearnTable(Graph& graph, int sector, SectorSearch& search) const {
    const uint32_t first = graph.sectorPart[static_cast<size_t>(sector)], end = graph.sectorPart[static_cast<size_t>(sector) + 1];
    const bool open = IsOpen(graph, sector);
    bool begun = false;
    const int plane = m_nWidth * m_nHeight;
    for (uint32_t p = first; p < end; ++p) {
        const Part& part = graph.parts[p];
        if (!part.entries || !part.exits) continue;
        if (!open && !begun) {
            BeginSector(graph, search, sector, false);
            begun = true;
        }
        for (uint32_t e = 0; e < part.entries; ++e) {
            const int32_t in = graph.portals[graph.entries[part.firstEntry + e]].to % plane;
            if (!open) Spread(search, LocalOf(search, graph.portals[graph.entries[part.firstEntry + e]].to), false);
            uint16_t* row = graph.table.data() + part.table + static_cast<size_t>(e) * part.exits;
            for (uint32_t x = 0; x < part.exits; ++x) {
                const int32_t out = graph.portals[graph.exits[part.firstExit + x]].from;
                const uint32_t d = open ? Octile(in % m_nWidth, in / m_nWidth, out % plane % m_nWidth, out % plane / m_nWidth)
                                        : search.dist[static_cast<size_t>(LocalOf(search, out))];
                row[x] = d < FAR ? static_cast<uint16_t>(d) : FAR;
            }
        }
    }
}

// Dijkstra inside the search's sector from a node over the moves, or backwards: how far every node of
// the sector lies from it, or to it. The costs being small whole numbers, the nodes wait in buckets.
void PathFinder::Spread(SectorSearch& search, int source, bool backwards) const {
    std::fill(search.dist.begin(), search.dist.end(), UNREACHED);
    constexpr uint32_t RING = DIAGONAL + 1;
    search.dist[static_cast<size_t>(source)] = 0;
    search.ring[0].push_back(static_cast<uint16_t>(source));
    size_t pending = 1;
    auto reach = [&](int j, uint32_t d) {
        if (search.dist[static_cast<size_t>(j)] <= d) return;
        search.dist[static_cast<size_t>(j)] = d;
        search.ring[d % RING].push_back(static_cast<uint16_t>(j));
        ++pending;
    };
    for (uint32_t at = 0; pending > 0; ++at) {
        std::vector<uint16_t>& bucket = search.ring[at % RING];
        for (size_t b = 0; b < bucket.size(); ++b) {
            const int i = bucket[b];
            --pending;
            if (search.dist[static_cast<size_t>(i)] != at) continue;
            if (!backwards) {
                const int16_t* next = search.next.data() + static_cast<size_t>(i) * 8;
                for (int d = 0; d < 8; ++d)
                    if (next[d] >= 0) reach(next[d], at + COST[d]);
                continue;
            }
            for (uint16_t k = search.prevFirst[static_cast<size_t>(i)]; k < search.prevFirst[static_cast<size_t>(i) + 1]; ++k)
                reach(search.prev[k] >> 3, at + COST[search.prev[k] & 7]);
        }
        bucket.clear();
    }
}

bool PathFinder::SearchPortals(const Graph& graph, int32_t start, int32_t target) {
    const int startSector = SectorOf(start), goalSector = SectorOf(target);
    const int plane = m_nWidth * m_nHeight;
    const int sx = start % plane % m_nWidth, sy = start % plane / m_nWidth;
    const int gx = target % plane % m_nWidth, gy = target % plane / m_nWidth;
    // The ways from the start across its sector and to the goal across its own: in an open sector the
    // octile distance, else measured.
    const bool startOpen = IsOpen(graph, startSector), goalOpen = IsOpen(graph, goalSector);
    if (!startOpen) {
        BeginSector(graph, m_startSearch, startSector, false);
        Spread(m_startSearch, LocalOf(m_startSearch, start), false);
    }
    if (!goalOpen) {
        BeginSector(graph, m_goalSearch, goalSector, true);
        Spread(m_goalSearch, LocalOf(m_goalSearch, target), true);
    }
    auto fromStart = [&](int32_t node) {  // node: in the start's sector
        if (startOpen) return Octile(sx, sy, node % plane % m_nWidth, node % plane / m_nWidth);
        return m_startSearch.dist[static_cast<size_t>(LocalOf(m_startSearch, node))];
    };
    auto toGoal = [&](int32_t node) {  // UNREACHED for a node outside the goal's sector
        if (SectorOf(node) != goalSector) return UNREACHED;
        if (goalOpen) return Octile(node % plane % m_nWidth, node % plane / m_nWidth, gx, gy);
        return m_goalSearch.dist[static_cast<size_t>(LocalOf(m_goalSearch, node))];
    };
    if (m_vecPortal.size() != graph.portals.size()) m_vecPortal.assign(graph.portals.size(), PortalNode{});
    if (m_vecMark.size() < graph.parts.size()) m_vecMark.resize(graph.parts.size(), Mark{});
    if (++m_dwPortalStamp == 0) {  // after four billion searches the stamps start again
        for (PortalNode& n : m_vecPortal) n.stamp = 0;
        std::fill(m_vecMark.begin(), m_vecMark.end(), Mark{});
        m_dwPortalStamp = 1;
    }
    uint32_t best = UNREACHED;
    int32_t last = -1;  // the portal the best way comes in by; -1: none, the goal lies in the start's sector
    if (startSector == goalSector) best = fromStart(target);
    const auto later = [](const Open& a, const Open& b) { return a.f != b.f ? a.f > b.f : a.h > b.h; };
    m_vecPortalOpen.clear();
    auto reach = [&](uint32_t portal, uint32_t g, int32_t parent) {
        PortalNode& n = m_vecPortal[portal];
        if (n.stamp == m_dwPortalStamp && ((n.g & CLOSED) || n.g <= g)) return;
        n = PortalNode{m_dwPortalStamp, g, parent};
        const int32_t to = graph.portals[portal].to % plane;
        uint32_t h = Octile(to % m_nWidth, to / m_nWidth, gx, gy);
        h += h / ESTIMATE_WEIGHT_DIVISOR;
        m_vecPortalOpen.push_back(Open{g + h, h, static_cast<int32_t>(portal)});
        std::push_heap(m_vecPortalOpen.begin(), m_vecPortalOpen.end(), later);
    };
    for (uint32_t p = graph.sectorPart[static_cast<size_t>(startSector)]; p < graph.sectorPart[static_cast<size_t>(startSector) + 1]; ++p) {
        const Part& part = graph.parts[p];
        for (uint32_t x = 0; x < part.exits; ++x) {
            const uint32_t portal = graph.exits[part.firstExit + x];
            const uint32_t d = fromStart(graph.portals[portal].from);
            if (d != UNREACHED) reach(portal, d + STRAIGHT, -1);
        }
    }
    while (!m_vecPortalOpen.empty() && m_vecPortalOpen.front().f < best) {
        std::pop_heap(m_vecPortalOpen.begin(), m_vecPortalOpen.end(), later);
        const int32_t at = m_vecPortalOpen.back().node;
        m_vecPortalOpen.pop_back();
        PortalNode& node = m_vecPortal[static_cast<size_t>(at)];
        if (node.g & CLOSED) continue;
        node.g |= CLOSED;
        ++m_nPortalsTaken;
        const uint32_t g = node.g & ~CLOSED;
        const Portal& portal = graph.portals[static_cast<size_t>(at)];
        const uint32_t rest = toGoal(portal.to);
        if (rest != UNREACHED && g + rest < best) {
            best = g + rest;
            last = at;
        }
        const Part& part = graph.parts[portal.toPart];
        const uint16_t* row = graph.table.data() + part.table + static_cast<size_t>(portal.entry) * part.exits;
        for (uint32_t x = 0; x < part.exits; ++x)
            if (row[x] != FAR) reach(graph.exits[part.firstExit + x], g + row[x] + STRAIGHT, at);
    }
    if (best == UNREACHED) return false;
    // The components of the way, each with the cell it is left by towards the goal and the way on from
    // there (the goal's own: the goal); where the way passes one twice, the later pass.
    for (int32_t p = last; p >= 0; p = m_vecPortal[static_cast<size_t>(p)].parent) {
        const Portal& portal = graph.portals[static_cast<size_t>(p)];
        Mark& into = m_vecMark[portal.toPart];
        if (into.stamp != m_dwPortalStamp) into = Mark{m_dwPortalStamp, gx, gy, 0};
        Mark& out = m_vecMark[portal.fromPart];
        const uint32_t rest = best - (m_vecPortal[static_cast<size_t>(p)].g & ~CLOSED) + STRAIGHT;
        if (out.stamp != m_dwPortalStamp)
            out = Mark{m_dwPortalStamp, portal.from % plane % m_nWidth, portal.from % plane / m_nWidth, rest};
    }
    return true;
}

bool PathFinder::SearchCells(const Graph& graph, int32_t start, int32_t target, const Corridor* corridor) {
    if (++m_dwStamp == 0) {  // after four billion searches the stamps start again
        for (Node& n : m_vecNode) n.stamp = 0;
        m_dwStamp = 1;
    }
    const int plane = m_nWidth * m_nHeight;
    const int gx = target % plane % m_nWidth, gy = target % plane / m_nWidth;
    // Within a corridor, a node of a component on the way aims at the cell the way leaves it by: the
    // search then follows the way over the portals instead of spreading into the corridor's dead ends.
    const Mark* aim = nullptr;
    auto estimate = [&](int x, int y) {
        uint32_t h = Octile(x, y, gx, gy);
        if (aim) h = std::max(h, Octile(x, y, aim->x, aim->y) + aim->rest);
        return h + h / ESTIMATE_WEIGHT_DIVISOR;
    };
    auto inside = [&](int32_t node, int x, int y) {
        aim = nullptr;
        if (!corridor) return true;
        const int sector = SectorOfCell(x, y);
        const uint8_t local = graph.part[static_cast<size_t>(node)];
        const Mark* mark = local == NO_COMPONENT ? nullptr : &m_vecMark[graph.sectorPart[static_cast<size_t>(sector)] + local];
        if (mark && mark->stamp == m_dwPortalStamp) {
            aim = mark;
            return true;
        }
        return sector == corridor->startSector || sector == corridor->goalSector;
    };
    auto later = [](const Open& a, const Open& b) { return a.f != b.f ? a.f > b.f : a.h > b.h; };
    m_vecOpen.clear();
    m_vecNode[static_cast<size_t>(start)] = Node{m_dwStamp, 0, -1};
    inside(start, start % plane % m_nWidth, start % plane / m_nWidth);
    const uint32_t h0 = estimate(start % plane % m_nWidth, start % plane / m_nWidth);
    m_vecOpen.push_back(Open{h0, h0, start});
    while (!m_vecOpen.empty()) {
        std::pop_heap(m_vecOpen.begin(), m_vecOpen.end(), later);
        const Open top = m_vecOpen.back();
        m_vecOpen.pop_back();
        Node& node = m_vecNode[static_cast<size_t>(top.node)];
        if (node.g & CLOSED) continue;  // an older entry of a node reached more cheaply since
        node.g |= CLOSED;
        ++m_nExpanded;
        if (top.node == target) return true;
        const uint8_t moves = graph.moves[static_cast<size_t>(top.node)], climbs = m_vecClimb[static_cast<size_t>(top.node)];
        const int x = top.node % m_nWidth, y = (top.node / m_nWidth) % m_nHeight;
        for (int d = 0; d < 8; ++d) {
            if (!(moves & (1u << d))) continue;
            const int32_t next = (climbs & (1u << d)) ? Climb(top.node, d) : top.node + m_aStep[d];
            if (!inside(next, x + DX[d], y + DY[d])) continue;
            Node& n = m_vecNode[static_cast<size_t>(next)];
            const uint32_t g = (node.g & ~CLOSED) + COST[d];
            if (n.stamp == m_dwStamp && ((n.g & CLOSED) || n.g <= g)) continue;
            n = Node{m_dwStamp, g, top.node};
            const uint32_t h = estimate(x + DX[d], y + DY[d]);
            m_vecOpen.push_back(Open{g + h, h, next});
            std::push_heap(m_vecOpen.begin(), m_vecOpen.end(), later);
        }
    }
    return false;
}

bool PathFinder::Find(const Zone& zone, const Vector3& from, int layer, const Vector3& goal, bool mounted,
                      std::vector<Vector3>* points) {
    points->clear();
    m_nExpanded = m_nPortalsTaken = 0;
    int sx = 0, sy = 0, gx = 0, gy = 0;
    if (!CellOf(from, &sx, &sy) || !CellOf(goal, &gx, &gy) || !zone.OnGrid(sx, sy) || !zone.OnGrid(gx, gy)) return false;
    if (!zone.IsBounded()) {
        if (!zone.IsWalkable(gx, gy, 0, mounted)) return false;
        points->push_back(goal);
        return true;
    }
    Learn(zone);
    const Graph& graph = GraphFor(mounted);
    int startLayer = zone.StandingLayer(sx, sy, layer);
    if (startLayer >= m_nLayers) startLayer = 0;

    // The goal's layer: the floor nearest the goal's height, which must be open.
    int goalLayer = 0;
    float best = std::numeric_limits<float>::max();
    for (int l = 0; l < m_nLayers; ++l) {
        if (!(zone.Flags(gx, gy, l) & CELL_FLOOR)) continue;
        const float distance = std::isfinite(goal.z) ? std::fabs(zone.CellHeight(gx, gy, l) - goal.z) : static_cast<float>(l);
        if (distance < best) {
            best = distance;
            goalLayer = l;
        }
    }
    const uint8_t goalFlags = zone.Flags(gx, gy, goalLayer);
    if (!(goalFlags & CELL_WALK) || (mounted && (goalFlags & CELL_NO_MOUNT))) return false;
    const int start = NodeOf(sx, sy, startLayer), target = NodeOf(gx, gy, goalLayer);
    if (start == target) {
        points->push_back(goal);
        return true;
    }
    // Apart regions have no way (a walker standing on a closed cell belongs to none, and may still step off it).
    const uint32_t here = PartOf(graph, start), there = PartOf(graph, target);
    if (here != UNREACHED && there != UNREACHED && graph.parts[here].region != graph.parts[there].region) return false;
    // Over the portals, then over the cells of the components on that way. The cells alone are searched
    // for a goal past a sector's 255th component, or when the portals find nothing (a way they miss,
    // through a diagonal step between layers).
    bool found = false;
    if (there != UNREACHED && SearchPortals(graph, start, target)) {
        const Corridor corridor{SectorOf(start), SectorOf(target)};
        found = SearchCells(graph, start, target, &corridor);
    }
    if (!found) found = SearchCells(graph, start, target, nullptr);
    if (!found) return false;
    std::vector<int32_t> cells;
    for (int32_t at = target; at >= 0; at = m_vecNode[static_cast<size_t>(at)].parent) cells.push_back(at);
    std::reverse(cells.begin(), cells.end());
    Thin(zone, cells, from, goal, mounted, points);
    return !points->empty();
}

void PathFinder::Thin(const Zone& zone, const std::vector<int32_t>& cells, const Vector3& from, const Vector3& goal,
                      bool mounted, std::vector<Vector3>* points) const {
    const int plane = m_nWidth * m_nHeight;
    auto cellX = [&](int32_t c) { return c % m_nWidth; };
    auto cellY = [&](int32_t c) { return (c / m_nWidth) % m_nHeight; };
    auto layerOf = [&](int32_t c) { return c / plane; };
    auto centre = [&](int32_t c) {
        return Vector3(static_cast<float>(cellX(c)) + 0.5f, static_cast<float>(cellY(c)) + 0.5f,
                       zone.CellHeight(cellX(c), cellY(c), layerOf(c)));
    };
    // The corners of straight runs: where the step or the layer changes.
    std::vector<size_t> corners{0};
    for (size_t i = 1; i + 1 < cells.size(); ++i) {
        const int dx0 = cellX(cells[i]) - cellX(cells[i - 1]), dy0 = cellY(cells[i]) - cellY(cells[i - 1]);
        const int dx1 = cellX(cells[i + 1]) - cellX(cells[i]), dy1 = cellY(cells[i + 1]) - cellY(cells[i]);
        if (dx0 != dx1 || dy0 != dy1 || layerOf(cells[i]) != layerOf(cells[i - 1]) || layerOf(cells[i + 1]) != layerOf(cells[i]))
            corners.push_back(i);
    }
    corners.push_back(cells.size() - 1);
    auto point = [&](size_t i) { return i == 0 ? from : i == cells.size() - 1 ? goal : centre(cells[i]); };
    // From each kept corner, on to a far corner in straight reach: steps that double while the line
    // stays open, then halve back, so that a long open way costs a few lines, not one per corner.
    size_t anchor = 0;
    auto inReach = [&](size_t k) {
        int end = 0;
        const size_t a = corners[anchor], b = corners[k];
        return IsClear(zone, point(a), point(b), layerOf(cells[a]), mounted, &end) && end == layerOf(cells[b]);
    };
    while (anchor + 1 < corners.size()) {
        size_t reach = anchor + 1, beyond = corners.size();
        for (size_t step = 1; reach + step < beyond; step *= 2) {
            if (!inReach(reach + step)) {
                beyond = reach + step;
                break;
            }
            reach += step;
        }
        while (beyond - reach > 1) {
            const size_t middle = reach + (beyond - reach) / 2;
            (inReach(middle) ? reach : beyond) = middle;
        }
        const size_t c = corners[reach];
        Vector3 p = point(c);
        if (c == cells.size() - 1) p.z = layerOf(cells[c]) == 0 ? zone.GroundHeight(goal.x, goal.y) : zone.CellHeight(cellX(cells[c]), cellY(cells[c]), layerOf(cells[c]));
        points->push_back(p);
        anchor = reach;
    }
}

bool PathFinder::IsClear(const Zone& zone, const Vector3& from, const Vector3& to, int layer, bool mounted, int* endLayer) {
    int x = 0, y = 0, ex = 0, ey = 0;
    if (!CellOf(from, &x, &y) || !CellOf(to, &ex, &ey) || !zone.OnGrid(x, y) || !zone.OnGrid(ex, ey)) return false;
    const float dx = to.x - from.x, dy = to.y - from.y;
    const int stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0), stepY = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const float inf = std::numeric_limits<float>::infinity();
    const float deltaX = stepX ? 1.0f / std::fabs(dx) : inf, deltaY = stepY ? 1.0f / std::fabs(dy) : inf;
    float maxX = stepX ? (stepX > 0 ? static_cast<float>(x + 1) - from.x : from.x - static_cast<float>(x)) * deltaX : inf;
    float maxY = stepY ? (stepY > 0 ? static_cast<float>(y + 1) - from.y : from.y - static_cast<float>(y)) * deltaY : inf;
    int standing = zone.StandingLayer(x, y, layer);
    if (standing >= zone.LayerCount()) standing = 0;
    auto enter = [&](int cx, int cy, int* onto) { return Enter(zone, cx, cy, standing, mounted, onto); };
    const int limit = std::abs(ex - x) + std::abs(ey - y) + 2;
    constexpr float EPSILON = 1.0e-5f;
    for (int steps = 0; (x != ex || y != ey) && steps < limit; ++steps) {
        int side = 0;
        if (maxX < maxY - EPSILON) {
            x += stepX;
            maxX += deltaX;
        } else if (maxY < maxX - EPSILON) {
            y += stepY;
            maxY += deltaY;
        } else {
            // Through a corner: both cells beside it must be open too.
            if (!enter(x + stepX, y, &side) || !enter(x, y + stepY, &side)) return false;
            x += stepX;
            y += stepY;
            maxX += deltaX;
            maxY += deltaY;
        }
        if (!enter(x, y, &standing)) return false;
    }
    if (x != ex || y != ey) return false;
    if (endLayer) *endLayer = standing;
    return true;
}

}  // namespace world
