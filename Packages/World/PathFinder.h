// Paths over a zone's cells: A* over (cell, layer) with eight neighbours, never cutting the corner of a
// closed cell and moving between layers as a walker does (Zone::StandingLayer). The cells found are then
// thinned: first to the corners of straight runs, then to the farthest corner a walker reaches on a
// straight line without touching a closed cell.
//
// What a search needs of a zone is learnt while the zone loads, for walkers on foot and mounted: the
// moves open from each cell, and a coarse map of the zone. The zone is cut into sectors of 16 x 16 cells;
// the cells of a sector that join each other inside it form its components, and a portal is a run of
// steps from one component into a neighbouring sector's, kept at its middle step. Within a component
// the way from every portal in to every portal out is measured once (in a sector of open ground it is
// the octile distance, and a sector without cells closed to mounts shares the foot's ways where its
// portals are the same). A search then runs over the portals first (a few thousand, against a quarter
// of a million cells), and the cell search after it only enters the components that way goes through,
// each node aiming at the cell its component is left by, so that every search takes about as many cells
// as its way is long whatever the zone holds. Components joined by any step form regions: a goal in
// another region has no way, told at once.
#pragma once
#include <cstdint>
#include <vector>
#include "Common/Math3D.h"
#include "Zone.h"

namespace world {

class PathFinder {
public:
    PathFinder() = default;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // The zone changed: what was learnt of the old one is dropped.
    void Reset();
    // Learns what searches of the zone need, here and now (on several cores, all of them done when it
    // returns, so nothing runs on once the zone is changed). A zone not learnt is learnt on its first search.
    void Learn(const Zone& zone);
    // From a point on `layer` to the goal, on the goal cell's layer whose floor lies nearest the goal's
    // height (false when that floor is closed). points: the way points after the start, the goal itself
    // last. False when no way exists or either end lies off the grid (an unbounded zone goes straight
    // to a walkable goal).
    bool Find(const Zone& zone, const Vector3& from, int layer, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points);
    // Whether a walker on `layer` goes straight from one point to the other through walkable cells
    // only; endLayer gets the layer it arrives on.
    static bool IsClear(const Zone& zone, const Vector3& from, const Vector3& to, int layer, bool mounted, int* endLayer);

    // For tests and benchmarks: the cells the last search took from its open list (0 when the regions
    // told there is no way), the portals it took, what is kept of the zone once learnt and the
    // searches' own arrays, in bytes.
    int LastExpanded() const { return m_nExpanded; }
    int LastPortals() const { return m_nPortalsTaken; }
    size_t LearntBytes() const;
    size_t ScratchBytes() const;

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
    static constexpr uint32_t UNREACHED = 0xFFFFFFFFu;
    static constexpr uint8_t NO_COMPONENT = 0xFF;  // closed cells, and past a sector's 255th component
    static constexpr uint16_t FAR = 0xFFFF;        // no way inside the component
    static constexpr int SECTOR_SHIFT = 4;
    static constexpr int SECTOR = 1 << SECTOR_SHIFT;

    // A step from a cell of one component into a neighbouring sector's component.
    struct Portal {
        int32_t from, to;            // the nodes on either side
        uint32_t fromPart, toPart;   // their components
        uint32_t entry;              // its place among the ways into toPart
    };
    struct Part {
        uint32_t firstEntry = 0, entries = 0;  // in Graph::entries
        uint32_t firstExit = 0, exits = 0;     // in Graph::exits
        uint32_t table = 0;                    // entries x exits distances in Graph::table
        uint32_t region = 0;
    };
    // What is learnt of the zone for walkers on foot or mounted.
    struct Graph {
        std::vector<uint8_t> moves;        // per node: the directions open from it
        std::vector<uint8_t> part;         // per node: its component among its sector's
        std::vector<uint32_t> sectorPart;  // per sector: its first component; one more at the end
        std::vector<Part> parts;
        std::vector<Portal> portals;
        std::vector<uint32_t> entries, exits;  // portals, by the component they lead into or out of
        std::vector<uint16_t> table;           // per component: entry x exit, the way inside it
        size_t Bytes() const;
    };
    // Which nodes a cell search may take: those of the marked components, and every node of the start's
    // and the goal's sectors.
    struct Corridor {
        int startSector, goalSector;
    };
    // One sector's nodes for a walker, numbered by layer, then y, then x, with their moves that stay
    // inside it; and a Dijkstra over them, from a node or (backwards) to it.
    struct SectorSearch {
        int sector = -1, x0 = 0, y0 = 0, w = 0, h = 0, layers = 1, count = 0;
        std::vector<int16_t> next;                // per node x 8 directions: the node a move leads to, or -1
        std::vector<uint16_t> prevFirst, prev;    // the moves into each node: its node x 8 + direction
        std::vector<uint32_t> dist;
        std::vector<uint16_t> ring[15];           // the nodes waiting, by their distance modulo 15
    };
    int NodeOf(int x, int y, int layer) const { return (layer * m_nHeight + y) * m_nWidth + x; }
    int SectorOfCell(int x, int y) const { return (y >> SECTOR_SHIFT) * m_nSectorsX + (x >> SECTOR_SHIFT); }
    int SectorOf(int32_t node) const {
        const int cell = node % (m_nWidth * m_nHeight);
        return SectorOfCell(cell % m_nWidth, cell / m_nWidth);
    }
    // The component a node belongs to over the whole zone, or UNREACHED.
    uint32_t PartOf(const Graph& graph, int32_t node) const {
        const uint8_t local = graph.part[static_cast<size_t>(node)];
        return local == NO_COMPONENT ? UNREACHED : graph.sectorPart[static_cast<size_t>(SectorOf(node))] + local;
    }
    // What a sector holds: the layers with floor in it (the lower ones), whether all its ground is
    // open and nothing lies above it (then the way between two of its cells is the octile distance),
    // and whether any of its cells is closed to mounts.
    struct SectorInfo {
        uint8_t layers = 1;
        bool open = false, noMount = false;
    };
    // A step between components of neighbouring sectors, from a sector's edge.
    struct Link {
        uint32_t fromPart, toPart;
    };
    bool IsOpen(const Graph& graph, int sector) const {
        const SectorInfo& info = m_vecSector[static_cast<size_t>(sector)];
        return info.open && !(&graph == &m_aGraph[1] && info.noMount);
    }
    const Graph& GraphFor(bool mounted) const { return m_aGraph[mounted && !m_bMountsAsFoot ? 1 : 0]; }
    void Prepare(const Zone& zone);
    void LearnMoves(const Zone& zone, int sector);
    void LearnParts(Graph& graph, bool mounted, int sector, SectorSearch& search) const;
    void LearnPortals(const Graph& graph, int sector, std::vector<Portal>* portals, std::vector<Link>* links) const;
    void LinkPortals(Graph& graph, std::vector<std::vector<Portal>>& portals, std::vector<std::vector<Link>>& links) const;
    void LearnTable(Graph& graph, int sector, SectorSearch& search) const;
    bool CopyTable(int sector);
    bool Walkable(int32_t node) const;
    // The node a move from a node leads to (the move must be open).
    int32_t Target(int32_t node, int direction) const {
        if (!(m_vecClimb[static_cast<size_t>(node)] & (1u << direction))) return node + m_aStep[direction];
        return Climb(node, direction);
    }
    int32_t Climb(int32_t node, int direction) const;
    // Inside a sector: its node's place in SectorSearch::dist, or -1 for a node outside it.
    int LocalOf(const SectorSearch& search, int32_t node) const;
    void BeginSector(const Graph& graph, SectorSearch& search, int sector, bool backwards) const;
    void Spread(SectorSearch& search, int source, bool backwards) const;
    // Over the portals: marks the components of the best way (false when there is none).
    bool SearchPortals(const Graph& graph, int32_t start, int32_t target);
    // Over the cells, within the corridor when one is given; the way is left in m_vecNode's parents.
    bool SearchCells(const Graph& graph, int32_t start, int32_t target, const Corridor* corridor);
    void Thin(const Zone& zone, const std::vector<int32_t>& cells, const Vector3& from, const Vector3& goal, bool mounted,
              std::vector<Vector3>* points) const;

    const Zone* m_pZone = nullptr;
    bool m_bLearnt = false;
    int m_nWidth = 0, m_nHeight = 0, m_nLayers = 0;
    int m_nSectorsX = 0, m_nSectorsY = 0;
    int32_t m_aStep[8] = {};  // the node a move on the same layer leads to, less the node
    Graph m_aGraph[2];        // on foot, mounted
    bool m_bMountsAsFoot = false;  // no cell is closed to mounts: the mounted walker uses the first
    std::vector<SectorInfo> m_vecSector;
    std::vector<uint8_t> m_vecClimb;  // per node: the open directions that change the layer
    // The searches' own arrays.
    std::vector<Node> m_vecNode;
    std::vector<Open> m_vecOpen;
    uint32_t m_dwStamp = 0;
    struct PortalNode {
        uint32_t stamp = 0, g = 0;
        int32_t parent = -1;
    };
    std::vector<PortalNode> m_vecPortal;
    std::vector<Open> m_vecPortalOpen;
    // Per component: the search whose corridor holds it, the cell its way leaves it by and the way on from there.
    struct Mark {
        uint32_t stamp = 0;
        int x = 0, y = 0;
        uint32_t rest = 0;
    };
    std::vector<Mark> m_vecMark;
    uint32_t m_dwPortalStamp = 0;
    SectorSearch m_startSearch, m_goalSearch;
    int m_nExpanded = 0, m_nPortalsTaken = 0;
};

}  // namespace world
