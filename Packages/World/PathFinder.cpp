#include "PathFinder.h"

#include <algorithm>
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
constexpr int REVERSE[8] = {1, 0, 3, 2, 7, 6, 5, 4};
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
    const int standing = zone.StandingLayer(x, y, layer);
    return standing >= zone.LayerCount() ? 0 : standing;
}

// Whether a walker on a layer may enter the cell, and the layer it then stands on.
bool Enter(const Zone& zone, int x, int y, int layer, bool mounted, int* toLayer) {
    const int standing = Standing(zone, x, y, layer);
    if (standing < 0) return false;
    const uint8_t flags = zone.Flags(x, y, standing);
    if (!(flags & CELL_WALK) || (mounted && (flags & CELL_NO_MOUNT))) return false;
    *toLayer = standing;
    return true;
}

}  // namespace

void PathFinder::Reset() {
    if (m_worker.joinable()) {
        m_bCancel.store(true, std::memory_order_relaxed);
        m_worker.join();
    }
    m_bCancel.store(false, std::memory_order_relaxed);
    m_bReady.store(false, std::memory_order_relaxed);
    m_pZone = nullptr;
    m_bLearnt = false;
    m_nWidth = m_nHeight = m_nLayers = 0;
    for (Graph& graph : m_aGraph) graph = Graph();
    m_vecClimb = {};
    m_vecLandmark = {};
    m_nLandmarks = 0;
    m_vecNode = {};
    m_vecOpen = {};
}

size_t PathFinder::LearntBytes() const {
    size_t bytes = m_vecClimb.capacity() + m_vecLandmark.capacity() * sizeof(uint16_t);
    for (const Graph& graph : m_aGraph) bytes += graph.moves.capacity() + graph.region.capacity() * sizeof(uint16_t);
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
    for (int d = 0; d < 8; ++d) m_aStep[d] = DX[d] + DY[d] * m_nWidth;
    m_vecNode.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * static_cast<size_t>(m_nLayers), Node{});
    m_dwStamp = 0;
}

void PathFinder::Learn(const Zone& zone, bool background) {
    if (!zone.IsBounded()) {
        Reset();
        return;
    }
    Prepare(zone);
    if (m_bLearnt) return;
    LearnMoves(zone);
    m_bLearnt = true;
    auto rest = [this, &zone] {
        LearnRegionsAndLandmarks(zone);
        if (!m_bCancel.load(std::memory_order_relaxed)) m_bReady.store(true, std::memory_order_release);
    };
    if (background) {
        try {
            m_worker = std::thread(rest);
            return;
        } catch (const std::system_error&) {
            // no thread to be had: learnt here and now
        }
    }
    rest();
}

// The open moves of every cell with floor, on foot and mounted at once. Most cells have no floor above
// them, and their walker stays on its layer without asking the zone.
void PathFinder::LearnMoves(const Zone& zone) {
    const size_t count = m_vecNode.size(), plane = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    Graph& foot = m_aGraph[0];
    Graph& mount = m_aGraph[1];
    foot.moves.assign(count, 0);
    mount.moves.assign(count, 0);
    m_vecClimb.assign(count, 0);
    const uint8_t* flags[ZONE_LAYERS] = {};
    for (int l = 0; l < m_nLayers; ++l) flags[l] = zone.LayerFlags(l);
    auto floorAt = [&](int l, size_t cell) { return l < m_nLayers && flags[l] && (flags[l][cell] & CELL_FLOOR); };
    for (int layer = 0; layer < m_nLayers; ++layer) {
        if (!flags[layer]) continue;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x) {
                const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x);
                if (!(flags[layer][cell] & CELL_FLOOR)) continue;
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
                const size_t node = static_cast<size_t>(layer) * plane + cell;
                foot.moves[node] = onFoot;
                mount.moves[node] = mounted;
                m_vecClimb[node] = climbs;
            }
    }
}

// The regions the moves join, numbered from the largest; past the 65535th, the smallest share
// NO_REGION (a search from one of those ends soon, its region being small).
void PathFinder::LearnRegions(Graph& graph) const {
    const size_t count = m_vecNode.size();
    const int plane = m_nWidth * m_nHeight;
    // Whether a node's cell may be walked: only those join regions (a closed cell one may only step off
    // belongs to none).
    std::vector<const uint8_t*> flags(static_cast<size_t>(m_nLayers));
    for (int l = 0; l < m_nLayers; ++l) flags[static_cast<size_t>(l)] = m_pZone->LayerFlags(l);
    auto walkable = [&](size_t node) {
        const uint8_t* f = flags[node / static_cast<size_t>(plane)];
        return f && (f[node % static_cast<size_t>(plane)] & CELL_WALK);
    };
    std::vector<int32_t> parent(count);
    for (size_t i = 0; i < count; ++i) parent[i] = static_cast<int32_t>(i);
    for (size_t node = 0; node < count; ++node) {
        if ((node & 0xFFFF) == 0 && m_bCancel.load(std::memory_order_relaxed)) return;
        const uint8_t moves = graph.moves[node];
        if (!moves || !walkable(node)) continue;
        for (int d = 0; d < 8; ++d) {
            if (!(moves & (1u << d))) continue;
            // A move on the layer whose way back is open too is joined from the other end.
            const bool climb = m_vecClimb[node] & (1u << d);
            if (!climb && (d & 1) && (graph.moves[node + static_cast<size_t>(m_aStep[d])] & (1u << REVERSE[d])) &&
                !(m_vecClimb[node + static_cast<size_t>(m_aStep[d])] & (1u << REVERSE[d])))
                continue;
            const int32_t a = Root(parent, static_cast<int32_t>(node)), b = Root(parent, Target(static_cast<int32_t>(node), d));
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    std::vector<uint32_t> size(count, 0);
    for (size_t node = 0; node < count; ++node) {
        parent[node] = Root(parent, static_cast<int32_t>(node));
        if (walkable(node)) ++size[static_cast<size_t>(parent[node])];
    }
    std::vector<int32_t> roots;
    for (size_t node = 0; node < count; ++node)
        if (size[node]) roots.push_back(static_cast<int32_t>(node));
    std::stable_sort(roots.begin(), roots.end(), [&](int32_t a, int32_t b) { return size[static_cast<size_t>(a)] > size[static_cast<size_t>(b)]; });
    std::vector<uint16_t> name(count, NO_REGION);
    for (size_t i = 0; i < roots.size() && i < NO_REGION; ++i) name[static_cast<size_t>(roots[i])] = static_cast<uint16_t>(i);
    graph.region.assign(count, NO_REGION);
    for (size_t node = 0; node < count; ++node) graph.region[node] = size[static_cast<size_t>(parent[node])] ? name[static_cast<size_t>(parent[node])] : NO_REGION;
}

int32_t PathFinder::Climb(int32_t node, int direction) const {
    const int plane = m_nWidth * m_nHeight;
    const int x = node % m_nWidth + DX[direction], y = (node / m_nWidth) % m_nHeight + DY[direction];
    return NodeOf(x, y, Standing(*m_pZone, x, y, node / plane));
}

// The distance from a node to every node on foot (Dijkstra over buckets, the costs being small whole
// numbers); nodes as far as FAR or farther stay FAR, which the estimate takes as unknown.
void PathFinder::Measure(int32_t source, std::vector<uint16_t>* distance) const {
    std::vector<uint16_t>& dist = *distance;
    dist.assign(m_vecNode.size(), FAR);
    const std::vector<uint8_t>& moves = m_aGraph[0].moves;
    std::vector<uint32_t> ring[DIAGONAL + 1];
    dist[static_cast<size_t>(source)] = 0;
    ring[0].push_back(static_cast<uint32_t>(source));
    size_t pending = 1;
    for (uint32_t at = 0; pending > 0; ++at) {
        if (m_bCancel.load(std::memory_order_relaxed)) return;
        std::vector<uint32_t>& bucket = ring[at % (DIAGONAL + 1)];
        for (size_t b = 0; b < bucket.size(); ++b) {
            const uint32_t node = bucket[b];
            --pending;
            if (dist[node] != at) continue;
            const uint8_t open = moves[node];
            for (int d = 0; d < 8; ++d) {
                if (!(open & (1u << d))) continue;
                const uint32_t next = static_cast<uint32_t>(Target(static_cast<int32_t>(node), d));
                const uint32_t through = at + COST[d];
                if (through >= dist[next]) continue;
                dist[next] = static_cast<uint16_t>(through);
                ring[through % (DIAGONAL + 1)].push_back(next);
                ++pending;
            }
        }
        bucket.clear();
    }
}

// Landmarks on the ground near the corners and the middles of the edges, their distances kept for the
// ground cells; they and the regions are learnt side by side on the processor's cores.
void PathFinder::LearnRegionsAndLandmarks(const Zone& zone) {
    const int inset = 2;
    const int xs[3] = {inset, m_nWidth / 2, m_nWidth - 1 - inset}, ys[3] = {inset, m_nHeight / 2, m_nHeight - 1 - inset};
    const std::vector<uint8_t>& moves = m_aGraph[0].moves;
    std::vector<int32_t> sources;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1) continue;  // the middle tells little
            // The nearest walkable ground cell, looking outwards.
            int source = -1;
            for (int r = 0; r < 24 && source < 0; ++r)
                for (int dy = -r; dy <= r && source < 0; ++dy)
                    for (int dx = -r; dx <= r && source < 0; ++dx) {
                        const int x = xs[i] + dx, y = ys[j] + dy;
                        if (zone.OnGrid(x, y) && (zone.Flags(x, y, 0) & CELL_WALK) && moves[static_cast<size_t>(NodeOf(x, y, 0))])
                            source = NodeOf(x, y, 0);
                    }
            if (source >= 0 && std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
        }
    const size_t k = sources.size(), plane = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    m_nLandmarks = static_cast<int>(k);
    m_vecLandmark.assign(plane * k, FAR);
    // The jobs: the two walkers' regions, then each landmark's distances.
    const size_t jobs = 2 + k;
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<uint16_t> distance;
        for (size_t job = next++; job < jobs && !m_bCancel.load(std::memory_order_relaxed); job = next++) {
            if (job < 2) {
                LearnRegions(m_aGraph[job]);
                continue;
            }
            const size_t l = job - 2;
            Measure(sources[l], &distance);
            for (size_t node = 0; node < plane; ++node)
                m_vecLandmark[node * k + l] = distance[node];
        }
    };
    const size_t helpers = std::min<size_t>(jobs, std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads: the rest is measured here
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

uint32_t PathFinder::Estimate(int32_t node, int x, int y, int gx, int gy, int32_t goal, bool landmarks) const {
    uint32_t h = Octile(x, y, gx, gy);
    const int32_t plane = m_nWidth * m_nHeight;
    if (landmarks && node < plane && goal < plane) {
        const size_t k = static_cast<size_t>(m_nLandmarks);
        const uint16_t* here = m_vecLandmark.data() + static_cast<size_t>(node) * k;
        const uint16_t* there = m_vecLandmark.data() + static_cast<size_t>(goal) * k;
        for (size_t l = 0; l < k; ++l)
            if (there[l] != FAR && here[l] != FAR && there[l] > here[l]) h = std::max<uint32_t>(h, there[l] - here[l]);
    }
    return h + h / ESTIMATE_WEIGHT_DIVISOR;
}

bool PathFinder::Find(const Zone& zone, const Vector3& from, int layer, const Vector3& goal, bool mounted,
                      std::vector<Vector3>* points) {
    points->clear();
    m_nExpanded = 0;
    int sx = 0, sy = 0, gx = 0, gy = 0;
    if (!CellOf(from, &sx, &sy) || !CellOf(goal, &gx, &gy) || !zone.OnGrid(sx, sy) || !zone.OnGrid(gx, gy)) return false;
    if (!zone.IsBounded()) {
        if (!zone.IsWalkable(gx, gy, 0, mounted)) return false;
        points->push_back(goal);
        return true;
    }
    Learn(zone);
    const Graph& graph = m_aGraph[mounted ? 1 : 0];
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
    // A walker standing on a closed cell may still step off it; otherwise apart regions have no way.
    // (Before the regions are learnt, the search itself finds that out.)
    const bool ready = Ready();
    const bool startOpen = (zone.Flags(sx, sy, startLayer) & CELL_WALK) != 0;
    if (ready) {
        const uint16_t here = graph.region[static_cast<size_t>(start)], there = graph.region[static_cast<size_t>(target)];
        if (startOpen && here != there && (here != NO_REGION || there != NO_REGION)) return false;
    }

    if (++m_dwStamp == 0) {  // after four billion searches the stamps start again
        for (Node& n : m_vecNode) n.stamp = 0;
        m_dwStamp = 1;
    }
    auto later = [](const Open& a, const Open& b) { return a.f != b.f ? a.f > b.f : a.h > b.h; };
    m_vecOpen.clear();
    m_vecNode[static_cast<size_t>(start)] = Node{m_dwStamp, 0, -1};
    const uint32_t h0 = Estimate(start, sx, sy, gx, gy, target, ready);
    m_vecOpen.push_back(Open{h0, h0, start});
    bool found = false;
    while (!m_vecOpen.empty()) {
        std::pop_heap(m_vecOpen.begin(), m_vecOpen.end(), later);
        const Open top = m_vecOpen.back();
        m_vecOpen.pop_back();
        Node& node = m_vecNode[static_cast<size_t>(top.node)];
        if (node.g & CLOSED) continue;  // an older entry of a node reached more cheaply since
        node.g |= CLOSED;
        ++m_nExpanded;
        if (top.node == target) {
            found = true;
            break;
        }
        const uint8_t moves = graph.moves[static_cast<size_t>(top.node)];
        const int x = top.node % m_nWidth, y = (top.node / m_nWidth) % m_nHeight;
        for (int d = 0; d < 8; ++d) {
            if (!(moves & (1u << d))) continue;
            const int32_t next = Target(top.node, d);
            Node& n = m_vecNode[static_cast<size_t>(next)];
            const uint32_t g = (node.g & ~CLOSED) + COST[d];
            if (n.stamp == m_dwStamp && ((n.g & CLOSED) || n.g <= g)) continue;
            n = Node{m_dwStamp, g, top.node};
            const uint32_t h = Estimate(next, x + DX[d], y + DY[d], gx, gy, target, ready);
            m_vecOpen.push_back(Open{g + h, h, next});
            std::push_heap(m_vecOpen.begin(), m_vecOpen.end(), later);
        }
    }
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
    // From each kept corner, on to the farthest corner in straight reach.
    size_t anchor = 0;
    while (anchor + 1 < corners.size()) {
        size_t reach = anchor + 1;
        for (size_t k = anchor + 2; k < corners.size(); ++k) {
            int end = 0;
            const size_t a = corners[anchor], b = corners[k];
            if (!IsClear(zone, point(a), point(b), layerOf(cells[a]), mounted, &end) || end != layerOf(cells[b])) break;
            reach = k;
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
