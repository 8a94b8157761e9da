#pragma once
// The bookkeeping behind the exposure sheet's background thumbnail renewal:
// per cell whether its thumbnail is settled (up to date or already queued),
// and the queue of cells to renew next, front first. It knows nothing of
// drawings: the window says what is out of date and when a cell is done.

#include "document/elements/AS_LevelIds.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class AS_CompositionOrder;

// One cell: its frame (row) and its element (column); ordered by element
// id, then frame.
struct ColRow {
    ColRow() = default;
    ColRow(long frame, const DopeSheetLevelId& level) : m_frame(frame), m_level(level) {}

    bool operator<(const ColRow& other) const
    {
        if (m_level != other.m_level)
            return m_level < other.m_level;
        return m_frame < other.m_frame;
    }
    bool operator==(const ColRow& other) const { return m_frame == other.m_frame && m_level == other.m_level; }

    long m_frame = 0;
    DopeSheetLevelId m_level;
};

struct ColRowHash {
    size_t operator()(const ColRow& cell) const
    {
        return std::hash<long long>()((static_cast<long long>(cell.m_level.GetId()) << 32) ^
                                      static_cast<long long>(cell.m_frame));
    }
};

// A full refresh queues every cell of a sheet (hundreds of thousands), and
// each is removed once done: removal must not scan the queue, and the common
// path (a cell queued once, then done from the front) must cost no more than
// a plain queue and set. Every cell heard of has one node in an ordered map
// (stable, so queue entries point at it) holding its state and the sequence
// numbers of its live entries (front pushes count down, back pushes up, so
// the queue is sorted by them); entries removed from the middle are dropped
// lazily when they reach the front.
class DS_RefreshThumbSys {
public:
    // The front of the queue into out; false when empty or out is null.
    bool GetCurrent(ColRow* out) const;
    // The composition-order index of the cell's element.
    static int GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order);
    // Records the cell's state, adding the cell when new.
    void UpdateGlobal(const DopeSheetLevelId& level, long frame, bool settled);
    // Queues the cell (front or back) and marks it settled. A cell not heard
    // of is queued only without onlyKnown (and stays unrecorded); a settled
    // cell is not queued again with onlyKnown.
    void UpdateCurrent(const DopeSheetLevelId& level, long frame, bool onlyKnown, bool toFront);
    // Queues at the back, in map order, every unsettled cell, marking each settled.
    void MakeAllunSynchCurrent();
    // Drops the first queued entry of the cell and marks it unsettled.
    void SkipCurrent(const ColRow& cell);
    // The cell is done: settled (recorded when new), every entry dropped.
    void RemoveCurrent(const DopeSheetLevelId& level, long frame);
    // Every queued cell becomes unsettled; the queue empties.
    void ResetCurrent();
    void ClearAll();

    size_t QueueSize() const { return m_liveCount; }
    // The queued cells, front first.
    std::vector<ColRow> GetQueue() const;
    // The recorded cells and whether each is settled.
    std::map<ColRow, bool> GetStates() const;

private:
    struct Cell {
        bool recorded = false; // false: only queued, never given a state
        bool settled = false;
        uint32_t live = 0;            // live queue entries
        long long first = 0;          // the lowest live sequence, when live
        std::vector<long long> rest;  // the other live sequences, ascending
    };
    using Node = std::map<ColRow, Cell>::value_type;

    Node& node(const ColRow& cell);
    void push(Node& cell, bool toFront);
    static void dropFirst(Cell& cell);
    // Drops removed entries from the front.
    void prune();
    static bool isLive(const Cell& cell, long long sequence);

    std::map<ColRow, Cell> m_cells;
    std::deque<std::pair<Node*, long long>> m_queue;
    size_t m_liveCount = 0;
    long long m_frontSequence = 0;
    long long m_backSequence = 0;
};
