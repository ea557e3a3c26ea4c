// Paths over a zone's cells: A* over (cell, layer) with eight neighbours, never cutting the corner of a
// closed cell and moving between layers as a walker does (Zone::StandingLayer). The cells found are then
// thinned: first to the corners of straight runs, then to the farthest corner a walker reaches on a
// straight line without touching a closed cell.
//
// What a search needs of a zone is learnt when the zone is loaded, for walkers on foot and mounted: the
// moves open from each cell, the regions (cells apart from each other, as in a closed room, are told at
// once), and the distances from a few landmarks along the zone's edges to every ground cell, which
// sharpen the estimate of the way left (d(goal) - d(here) from a landmark never exceeds it). The
// landmarks are measured on the walkers on foot; a mounted walker's ways are never shorter, so the
// estimate holds for it too. The estimate is weighted a little, so that paths are nearly the shortest
// but found several times sooner.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>
#include "Common/Math3D.h"
#include "Zone.h"

namespace world {

class PathFinder {
public:
    PathFinder() = default;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;
    ~PathFinder() { Reset(); }

    // The zone changed: what was learnt of the old one is dropped (a learning still under way is
    // stopped first). The zone must not change while it is being learnt.
    void Reset();
    // Learns what searches of the zone need. The moves are learnt at once; the regions and the landmark
    // distances too, or, in the background, on a worker: until it is done a search runs as a plain A*
    // over the moves rather than waiting. A zone not learnt is learnt at once on its first search.
    void Learn(const Zone& zone, bool background = false);
    // Whether the regions and landmarks are there (always, after a learning at once).
    bool Ready() const { return m_bReady.load(std::memory_order_acquire); }
    // From a point on `layer` to the goal, on the goal cell's layer whose floor lies nearest the goal's
    // height (false when that floor is closed). points: the way points after the start, the goal itself
    // last. False when no way exists or either end lies off the grid (an unbounded zone goes straight
    // to a walkable goal).
    bool Find(const Zone& zone, const Vector3& from, int layer, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points);
    // Whether a walker on `layer` goes straight from one point to the other through walkable cells
    // only; endLayer gets the layer it arrives on.
    static bool IsClear(const Zone& zone, const Vector3& from, const Vector3& to, int layer, bool mounted, int* endLayer);

    // For tests and benchmarks: the cells the last search took from its open list, what is kept of
    // the zone once learnt and the search's own arrays, in bytes.
    int LastExpanded() const { return m_nExpanded; }
    size_t LearntBytes() const;
    size_t ScratchBytes() const { return m_vecNode.capacity() * sizeof(Node) + m_vecOpen.capacity() * sizeof(Open); }

private:
    struct Node {
        uint32_t stamp = 0;  // the search that last touched it
        uint32_t g = 0;      // the top bit: taken from the open list
        int32_t parent = -1;
    };
    struct Open {
        uint32_t f, h;
        int32_t node;
    };
    static constexpr uint32_t CLOSED = 0x80000000u;
    static constexpr uint16_t NO_REGION = 0xFFFF;  // closed cells, and the smallest regions past 65535
    static constexpr uint16_t FAR = 0xFFFF;        // unreached from a landmark, or too far to keep
    // What is learnt of the zone for walkers on foot or mounted.
    struct Graph {
        std::vector<uint8_t> moves;     // per node: the directions open from it
        std::vector<uint16_t> region;   // per node
    };

    int NodeOf(int x, int y, int layer) const { return (layer * m_nHeight + y) * m_nWidth + x; }
    void Prepare(const Zone& zone);
    void LearnMoves(const Zone& zone);
    void LearnRegions(Graph& graph) const;
    void LearnRegionsAndLandmarks(const Zone& zone);
    void Measure(int32_t source, std::vector<uint16_t>* distance) const;
    // The node a move from a node leads to (the move must be open).
    int32_t Target(int32_t node, int direction) const {
        if (!(m_vecClimb[static_cast<size_t>(node)] & (1u << direction))) return node + m_aStep[direction];
        return Climb(node, direction);
    }
    int32_t Climb(int32_t node, int direction) const;
    // The estimate of the way left from a node at (x, y) to the goal's node at (gx, gy).
    uint32_t Estimate(int32_t node, int x, int y, int gx, int gy, int32_t goal, bool landmarks) const;
    void Thin(const Zone& zone, const std::vector<int32_t>& cells, const Vector3& from, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points) const;

    const Zone* m_pZone = nullptr;
    bool m_bLearnt = false;
    int m_nWidth = 0, m_nHeight = 0, m_nLayers = 0;
    int32_t m_aStep[8] = {};  // the node a move on the same layer leads to, less the node
    std::vector<Node> m_vecNode;
    std::vector<Open> m_vecOpen;
    uint32_t m_dwStamp = 0;
    Graph m_aGraph[2];             // on foot, mounted
    std::vector<uint8_t> m_vecClimb;  // per node: the open directions that change the layer
    // Per ground cell, the distance from each landmark (m_nLandmarks of them, side by side).
    std::vector<uint16_t> m_vecLandmark;
    int m_nLandmarks = 0;
    int m_nExpanded = 0;
    std::thread m_worker;  // learning the regions and landmarks in the background
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bCancel{false};
};

}  // namespace world
