// Paths over a zone's cells: A* over (cell, layer) with eight neighbours, never cutting the corner of a
// closed cell and moving between layers as a walker does (Zone::StandingLayer). The cells found are then
// thinned: first to the corners of straight runs, then to the farthest corner a walker reaches on a
// straight line without touching a closed cell.
//
// What a search needs of a zone is learnt once per zone (and per mounted or not): the moves open from
// each cell, the regions (cells apart from each other, as in a closed room, are told at once), and for
// long searches the distances from a few landmarks along the zone's edges, which sharpen the estimate
// of the way left (d(goal) - d(here) from a landmark never exceeds it). The estimate is weighted a
// little, so that paths are nearly the shortest but found several times sooner.
#pragma once
#include <cstdint>
#include <vector>
#include "Common/Math3D.h"
#include "Zone.h"

namespace world {

class PathFinder {
public:
    // The zone changed: what was learnt of the old one is dropped.
    void Reset();
    // From a point on `layer` to the goal, on the goal cell's layer whose floor lies nearest the goal's
    // height (false when that floor is closed). points: the way points after the start, the goal itself
    // last. False when no way exists or either end lies off the grid (an unbounded zone goes straight
    // to a walkable goal).
    bool Find(const Zone& zone, const Vector3& from, int layer, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points);
    // Whether a walker on `layer` goes straight from one point to the other through walkable cells
    // only; endLayer gets the layer it arrives on.
    static bool IsClear(const Zone& zone, const Vector3& from, const Vector3& to, int layer, bool mounted, int* endLayer);

    // For tests and benchmarks: the cells the last search took from its open list.
    int LastExpanded() const { return m_nExpanded; }

private:
    struct Node {
        uint32_t stamp = 0;  // the search that last touched it
        uint32_t g = 0;
        int32_t parent = -1;
        bool closed = false;
    };
    struct Open {
        uint32_t f, h;
        int32_t node;
    };
    // What is learnt of the zone for walkers on foot or mounted.
    struct Graph {
        bool built = false;
        bool mounted = false;
        std::vector<uint8_t> moves;    // per node: the directions open from it
        std::vector<uint8_t> climbs;   // per node: the open directions that change the layer
        std::vector<int32_t> region;
        // The distances from each landmark, node by node (landmarkCount of them per node); empty until
        // a long search needs them.
        std::vector<uint32_t> landmarks;
        int landmarkCount = 0;
    };

    int NodeOf(int x, int y, int layer) const { return (layer * m_nHeight + y) * m_nWidth + x; }
    void Prepare(const Zone& zone);
    Graph& Learn(const Zone& zone, bool mounted);
    void FindLandmarks(const Zone& zone, Graph& graph);
    // The node a move from a node leads to (the move must be open).
    int32_t Target(const Zone& zone, const Graph& graph, int32_t node, int direction) const {
        if (!(graph.climbs[static_cast<size_t>(node)] & (1u << direction))) return node + m_aStep[direction];
        return Climb(zone, graph, node, direction);
    }
    int32_t Climb(const Zone& zone, const Graph& graph, int32_t node, int direction) const;
    // The estimate of the way left from a node at (x, y) to the goal's node at (gx, gy).
    uint32_t Estimate(const Graph& graph, int32_t node, int x, int y, int gx, int gy, int32_t goal) const;
    void Thin(const Zone& zone, const std::vector<int32_t>& cells, const Vector3& from, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points) const;

    const Zone* m_pZone = nullptr;
    int m_nWidth = 0, m_nHeight = 0, m_nLayers = 0;
    int32_t m_aStep[8] = {};  // the node a move on the same layer leads to, less the node
    std::vector<Node> m_vecNode;
    std::vector<Open> m_vecOpen;
    uint32_t m_dwStamp = 0;
    Graph m_aGraph[2];  // on foot, mounted
    int m_nExpanded = 0;
};

}  // namespace world
