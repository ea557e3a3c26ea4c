#include "PathFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace world {
namespace {

constexpr uint32_t STRAIGHT = 10, DIAGONAL = 14;
constexpr uint32_t UNREACHED = 0xFFFFFFFFu;
// The first four moves are straight: +x, -x, +y, -y; then the diagonals.
constexpr int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr uint32_t COST[8] = {STRAIGHT, STRAIGHT, STRAIGHT, STRAIGHT, DIAGONAL, DIAGONAL, DIAGONAL, DIAGONAL};
// Searches longer than this (in cells) learn the landmarks first.
constexpr int LANDMARK_REACH = 64;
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

int Root(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

// Whether a walker on a layer may enter the cell, and the layer it then stands on.
bool Enter(const Zone& zone, int x, int y, int layer, bool mounted, int* toLayer) {
    if (!zone.OnGrid(x, y)) return false;
    int standing = zone.StandingLayer(x, y, layer);
    if (standing >= zone.LayerCount()) standing = 0;
    const uint8_t flags = zone.Flags(x, y, standing);
    if (!(flags & CELL_WALK) || (mounted && (flags & CELL_NO_MOUNT))) return false;
    *toLayer = standing;
    return true;
}

}  // namespace

void PathFinder::Reset() {
    m_pZone = nullptr;
    m_aGraph[0] = Graph();
    m_aGraph[1] = Graph();
}

void PathFinder::Prepare(const Zone& zone) {
    const int layers = zone.LayerCount();
    if (m_pZone == &zone && m_nWidth == zone.Width() && m_nHeight == zone.Height() && m_nLayers == layers) return;
    Reset();
    m_pZone = &zone;
    m_nWidth = zone.Width();
    m_nHeight = zone.Height();
    m_nLayers = layers;
    for (int d = 0; d < 8; ++d) m_aStep[d] = DX[d] + DY[d] * m_nWidth;
    m_vecNode.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * static_cast<size_t>(m_nLayers), Node{});
    m_dwStamp = 0;
}

// The open moves of every cell, then the regions they join.
PathFinder::Graph& PathFinder::Learn(const Zone& zone, bool mounted) {
    Graph& graph = m_aGraph[mounted ? 1 : 0];
    if (graph.built) return graph;
    graph.built = true;
    graph.mounted = mounted;
    const size_t count = m_vecNode.size();
    graph.moves.assign(count, 0);
    graph.climbs.assign(count, 0);
    for (int layer = 0; layer < m_nLayers; ++layer)
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x) {
                if (!(zone.Flags(x, y, layer) & CELL_FLOOR)) continue;
                const size_t node = static_cast<size_t>(NodeOf(x, y, layer));
                uint8_t moves = 0, climbs = 0;
                for (int d = 0; d < 8; ++d) {
                    // A diagonal move needs both straight moves beside it open: no closed corner is cut.
                    if (d >= 4 && (!(moves & (1u << (DX[d] > 0 ? 0 : 1))) || !(moves & (1u << (DY[d] > 0 ? 2 : 3))))) continue;
                    int to = 0;
                    if (!Enter(zone, x + DX[d], y + DY[d], layer, mounted, &to)) continue;
                    moves |= static_cast<uint8_t>(1u << d);
                    if (to != layer) climbs |= static_cast<uint8_t>(1u << d);
                }
                graph.moves[node] = moves;
                graph.climbs[node] = climbs;
            }
    graph.region.resize(count);
    for (size_t i = 0; i < count; ++i) graph.region[i] = static_cast<int32_t>(i);
    for (size_t node = 0; node < count; ++node) {
        const int x = static_cast<int>(node % static_cast<size_t>(m_nWidth));
        const int y = static_cast<int>((node / static_cast<size_t>(m_nWidth)) % static_cast<size_t>(m_nHeight));
        const int layer = static_cast<int>(node / (static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight)));
        if (!(zone.Flags(x, y, layer) & CELL_WALK)) continue;
        for (int d = 0; d < 8; ++d) {
            if (!(graph.moves[node] & (1u << d))) continue;
            const int a = Root(graph.region, static_cast<int32_t>(node)), b = Root(graph.region, Target(zone, graph, static_cast<int32_t>(node), d));
            if (a != b) graph.region[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    for (size_t i = 0; i < count; ++i) graph.region[i] = Root(graph.region, static_cast<int32_t>(i));
    return graph;
}

int32_t PathFinder::Climb(const Zone& zone, const Graph& graph, int32_t node, int direction) const {
    const int plane = m_nWidth * m_nHeight;
    const int x = node % m_nWidth, y = (node / m_nWidth) % m_nHeight, layer = node / plane;
    int to = 0;
    Enter(zone, x + DX[direction], y + DY[direction], layer, graph.mounted, &to);
    return NodeOf(x + DX[direction], y + DY[direction], to);
}

// Landmarks on the ground near the corners and the middles of the edges; from each, the distance to
// every cell (Dijkstra over buckets, the costs being small whole numbers).
void PathFinder::FindLandmarks(const Zone& zone, Graph& graph) {
    const int inset = 2;
    const int xs[3] = {inset, m_nWidth / 2, m_nWidth - 1 - inset}, ys[3] = {inset, m_nHeight / 2, m_nHeight - 1 - inset};
    std::vector<int> sources;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1) continue;  // the middle tells little
            // The nearest walkable ground cell, looking outwards.
            int source = -1;
            for (int r = 0; r < 24 && source < 0; ++r)
                for (int dy = -r; dy <= r && source < 0; ++dy)
                    for (int dx = -r; dx <= r && source < 0; ++dx) {
                        const int x = xs[i] + dx, y = ys[j] + dy;
                        if (zone.OnGrid(x, y) && (zone.Flags(x, y, 0) & CELL_WALK) && graph.moves[static_cast<size_t>(NodeOf(x, y, 0))])
                            source = NodeOf(x, y, 0);
                    }
            if (source >= 0) sources.push_back(source);
        }
    const size_t k = sources.size();
    graph.landmarkCount = static_cast<int>(k);
    graph.landmarks.assign(m_vecNode.size() * k, UNREACHED);
    std::vector<uint32_t> ring[DIAGONAL + 1];
    for (size_t l = 0; l < k; ++l) {
        auto distance = [&](uint32_t node) -> uint32_t& { return graph.landmarks[node * k + l]; };
        distance(static_cast<uint32_t>(sources[l])) = 0;
        ring[0].assign(1, static_cast<uint32_t>(sources[l]));
        size_t pending = 1;
        for (uint32_t at = 0; pending > 0; ++at) {
            std::vector<uint32_t>& bucket = ring[at % (DIAGONAL + 1)];
            for (size_t b = 0; b < bucket.size(); ++b) {
                const uint32_t node = bucket[b];
                --pending;
                if (distance(node) != at) continue;
                const uint8_t moves = graph.moves[node];
                for (int d = 0; d < 8; ++d) {
                    if (!(moves & (1u << d))) continue;
                    const uint32_t next = static_cast<uint32_t>(Target(zone, graph, static_cast<int32_t>(node), d));
                    const uint32_t through = at + COST[d];
                    if (through >= distance(next)) continue;
                    distance(next) = through;
                    ring[through % (DIAGONAL + 1)].push_back(next);
                    ++pending;
                }
            }
            bucket.clear();
        }
    }
}

uint32_t PathFinder::Estimate(const Graph& graph, int32_t node, int x, int y, int gx, int gy, int32_t goal) const {
    uint32_t h = Octile(x, y, gx, gy);
    const size_t k = static_cast<size_t>(graph.landmarkCount);
    const uint32_t* here = graph.landmarks.data() + static_cast<size_t>(node) * k;
    const uint32_t* there = graph.landmarks.data() + static_cast<size_t>(goal) * k;
    for (size_t l = 0; l < k; ++l)
        if (there[l] != UNREACHED && here[l] != UNREACHED && there[l] > here[l]) h = std::max(h, there[l] - here[l]);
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
    Prepare(zone);
    Graph& graph = Learn(zone, mounted);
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
    const bool startOpen = (zone.Flags(sx, sy, startLayer) & CELL_WALK) != 0;
    if (startOpen && graph.region[static_cast<size_t>(start)] != graph.region[static_cast<size_t>(target)]) return false;
    if (graph.landmarks.empty() && std::max(std::abs(sx - gx), std::abs(sy - gy)) > LANDMARK_REACH) FindLandmarks(zone, graph);

    if (++m_dwStamp == 0) {  // after four billion searches the stamps start again
        for (Node& n : m_vecNode) n.stamp = 0;
        m_dwStamp = 1;
    }
    auto later = [](const Open& a, const Open& b) { return a.f != b.f ? a.f > b.f : a.h > b.h; };
    m_vecOpen.clear();
    m_vecNode[static_cast<size_t>(start)] = Node{m_dwStamp, 0, -1, false};
    const uint32_t h0 = Estimate(graph, start, sx, sy, gx, gy, target);
    m_vecOpen.push_back(Open{h0, h0, start});
    bool found = false;
    while (!m_vecOpen.empty()) {
        std::pop_heap(m_vecOpen.begin(), m_vecOpen.end(), later);
        const Open top = m_vecOpen.back();
        m_vecOpen.pop_back();
        Node& node = m_vecNode[static_cast<size_t>(top.node)];
        if (node.closed) continue;  // an older entry of a node reached more cheaply since
        node.closed = true;
        ++m_nExpanded;
        if (top.node == target) {
            found = true;
            break;
        }
        const uint8_t moves = graph.moves[static_cast<size_t>(top.node)];
        const int x = top.node % m_nWidth, y = (top.node / m_nWidth) % m_nHeight;
        for (int d = 0; d < 8; ++d) {
            if (!(moves & (1u << d))) continue;
            const int32_t next = Target(zone, graph, top.node, d);
            Node& n = m_vecNode[static_cast<size_t>(next)];
            const uint32_t g = node.g + COST[d];
            if (n.stamp == m_dwStamp && (n.closed || n.g <= g)) continue;
            n = Node{m_dwStamp, g, top.node, false};
            const uint32_t h = Estimate(graph, next, x + DX[d], y + DY[d], gx, gy, target);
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
