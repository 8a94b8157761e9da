#pragma once
// A uniform grid over a box; each cell lists the runs of stroke path segments
// that pass through it. Candidate queries for intersection, closest-point and
// hit tests touch only the cells a query covers. The grid grows by itself
// when a stroke falls outside it.
//
// Queries far outside the grid are clamped in floating point before any cell
// index is formed, and growth is bounded: a box that cannot be reached
// (infinite, or a grid of no size) leaves the grid as it is.

#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <cstdint>
#include <map>
#include <memory_resource>
#include <set>
#include <utility>
#include <vector>

class GR_Layer;

class GR_GeometricHashTable {
public:
    struct IndexStrokeSegment {
        GR_VectorStroke* stroke = nullptr;
        int32_t first = 0;
        int32_t end = 0;
        int32_t cell = 0;
        // Whether box holds the stroke's path box (set when linked), and
        // whether that box is a closed one with something in it.
        bool boxed = false;
        bool closedBox = false;
        IndexStrokeSegment* next = nullptr;
        IndexStrokeSegment* previous = nullptr;
        // The stroke's path box, beside the cell's links: a candidate search
        // tests thousands of them, and reaching each through its stroke and
        // path is a cache miss apiece. A stroke's path never changes while
        // it lives (it is the drawing's registry key), so the copy stays true.
        GR_Box2d box;
    };
    using NodeVector = std::vector<IndexStrokeSegment>;

    // A candidate stroke's run [first, end) paired with a query range.
    struct StrokeIntersection {
        GR_VectorStroke* stroke = nullptr;
        int32_t first = 0;
        mutable int32_t end = 0;
        int32_t rangeIndex = 0;
        // Stroke serial, then range index, then first.
        bool operator<(const StrokeIntersection& o) const;
    };
    using StrokeSet = GR_VectorStroke::StrokeSet;
    using LayerSet = std::set<GR_Layer*>;

    // n × n cells; the grid starts as the box's centre enlarged by
    // (n / 2) · cellSize on every side, then grows to hold the box.
    GR_GeometricHashTable(const GR_Box2d& box, int n, double cellSize);
    GR_GeometricHashTable(const GR_GeometricHashTable&) = delete;
    GR_GeometricHashTable& operator=(const GR_GeometricHashTable&) = delete;
    ~GR_GeometricHashTable();

    void Init();
    void Enlarge(const GR_Box2d& box);
    void Insert(GR_VectorStroke* s);
    // The same, given the cells RangeQuery(s->GetPath(), cells) gave while
    // the grid was grid (GetGrid()); they are worked out again if it grew since.
    // Gives s's runs as they are linked, none when s was in the table already.
    std::pair<const IndexStrokeSegment*, std::size_t> Insert(GR_VectorStroke* s, const NodeVector& cells,
                                                              uint64_t grid);
    // The same in two halves, for a pass of new strokes entered on two
    // threads: Link puts s's runs in its cells' lists (all a query reads),
    // Keep enters s with those runs (what Erase and Contains read, and what
    // a grown grid lays out again). The runs are cells that PlaceRuns put
    // in memory of their own, made on any thread while the table is busy,
    // for cells RangeQuery(s->GetPath(), cells) gave for the grid as it
    // stands; Link takes them, for s not in the table and inside the grid.
    // Keep takes them back from Link for s, in the order Link linked them.
    // Each may run beside the other, but never two of either, nor anything
    // else. Unlink takes out runs Link linked and Keep was never given (an
    // entry given up); FreeRuns frees runs placed and never linked.
    static IndexStrokeSegment* PlaceRuns(const NodeVector& cells);
    static void FreeRuns(IndexStrokeSegment* runs);
    void Link(GR_VectorStroke* s, IndexStrokeSegment* runs, std::size_t count);
    void Keep(GR_VectorStroke* s, IndexStrokeSegment* runs, std::size_t count);
    void Unlink(IndexStrokeSegment* runs, std::size_t count);
    // Ahead of Insert(s, cells, grid), the lines it reads of the cells' heads
    // (the slots, then the runs they point to, once the slots are in).
    void PrefetchSlots(const IndexStrokeSegment* cells, std::size_t count) const
    {
        for (const IndexStrokeSegment* n = cells; n != cells + count; ++n)
            if (n->cell >= 0 && std::size_t(n->cell) < m_heads.size())
                __builtin_prefetch(&m_heads[std::size_t(n->cell)], 1);
    }
    void PrefetchHeads(const IndexStrokeSegment* cells, std::size_t count) const
    {
        for (const IndexStrokeSegment* n = cells; n != cells + count; ++n)
            if (n->cell >= 0 && std::size_t(n->cell) < m_heads.size())
                if (const IndexStrokeSegment* head = m_heads[std::size_t(n->cell)])
                    __builtin_prefetch(&head->previous, 1);
    }
    // Changes whenever the cells are laid out anew (unique across tables).
    uint64_t GetGrid() const { return m_grid; }
    // Whether a stroke outside the grid made it grow since the table was
    // made: its cells are then several times the size asked for, and hold
    // as many times the runs.
    bool HasGrown() const { return m_grown; }
    // Whether entering a stroke of that path box leaves the grid as it is.
    bool HoldsWithoutGrowing(const GR_Box2d& box) const { return insideGrid(box); }
    // Memory for the entries of strokes to come, its pages touched: made on
    // any thread while the table is busy (a batch's thousands of pieces
    // would each wait on fresh pages as they enter), then handed to it.
    // What the table never takes is freed with it, or with this if never given.
    class Spare {
    public:
        Spare() = default;
        Spare(Spare&& other) noexcept
        {
            m_chunks.swap(other.m_chunks);
            m_runChunks.swap(other.m_runChunks);
        }
        Spare& operator=(Spare&& other) noexcept
        {
            m_chunks.swap(other.m_chunks);
            m_runChunks.swap(other.m_runChunks);
            return *this;
        }
        ~Spare();
        std::size_t GetChunkCount() const { return m_chunks.size() + m_runChunks.size(); }

    private:
        friend class GR_GeometricHashTable;
        // For the entries, and for their runs.
        std::vector<void*> m_chunks, m_runChunks;
    };
    // For that many strokes, each of about that many runs.
    static Spare MakeSpare(std::size_t strokes, std::size_t runsEach);
    void TakeSpare(Spare&& spare);
    // While set, entries take the fresh memory the table holds (the rest of
    // its chunk, and what TakeSpare gave) before blocks freed before: those
    // lie anywhere, each a cache miss to reach and the next block's link in
    // it, where fresh memory comes in order. A pass of thousands of pieces
    // enters right after the strokes they were cut from left.
    // The entries' memory and the runs' are set apart: a thread calling
    // Keep beside another sets the entries' alone.
    enum Memory { EntryMemory = 1, RunsMemory = 2, AllMemory = 3 };
    void SetFreshOnly(bool fresh, Memory which = AllMemory)
    {
        if (which & EntryMemory)
            m_memory.SetFreshOnly(fresh);
        if (which & RunsMemory)
            m_runMemory.SetFreshOnly(fresh);
    }
    // The chunks of memory the entries and their runs have taken so far.
    std::size_t GetChunkCount() const { return m_memory.ChunkCount() + m_runMemory.ChunkCount(); }
    void InsertShare(GR_VectorStroke* s, NodeVector& nodes);
    void Erase(GR_VectorStroke* s);
    // A run of segment in cell, joined to the last run when it continues it.
    static void AddIndex(NodeVector& nodes, int segment, int cell)
    {
        if (!nodes.empty() && nodes.back().cell == cell && nodes.back().end >= segment) {
            nodes.back().end = segment + 1;
            return;
        }
        IndexStrokeSegment& n = nodes.emplace_back();
        n.first = segment;
        n.end = segment + 1;
        n.cell = cell;
    }

    void RangeQuery(const GR_Segment2d& s, NodeVector& nodes, int segment) const;
    void RangeQuery(const GR_Box2d& b, NodeVector& nodes, int segment) const;
    void RangeQuery(const GR_Bezier2d& c, NodeVector& nodes, int segment) const;
    void RangeQuery(const GR_Bezier2d& c, double margin, NodeVector& nodes, int segment) const;
    void RangeQuery(const GR_BezierPath2d& p, NodeVector& nodes) const;
    void RangeQuery(const GR_BezierPath2d& p, double margin, NodeVector& nodes) const;
    void RangeQuery(const GR_Box2d& b, StrokeSet& out) const;
    void RangeQuery(const GR_BezierPath2d& p, StrokeSet& out) const;
    void RangeQuery(const GR_BezierPath2d& p, double margin, StrokeSet& out) const;
    void RangeQuery(const NodeVector& cells, NodeVector& ranges, std::set<StrokeIntersection>& out,
                    const LayerSet& layers) const;
    // The strokes of those layers in the cells, each once, by serial.
    void RangeQuery(const NodeVector& cells, std::vector<GR_VectorStroke*>& out, const LayerSet& layers) const;
    // Those of them whose path's box meets meeting: a stroke whose box
    // misses it cannot cross a path inside it. After cutting, a cell holds
    // dozens of pieces a short piece never reaches.
    void RangeQuery(const NodeVector& cells, std::vector<GR_VectorStroke*>& out, const LayerSet& layers,
                    const GR_Box2d& meeting) const;
    // The same over the cells of a stroke's runs (as Insert gave them) for
    // the strokes entered before it only: a cell's list runs from the newest
    // entry on, so those after the stroke's own run there. It is what the
    // query over its cells gave just before it was entered, whatever came
    // in after it.
    void RangeQueryBefore(const IndexStrokeSegment* runs, std::size_t count, std::vector<GR_VectorStroke*>& out,
                          const LayerSet& layers, const GR_Box2d& meeting) const;

    const GR_Box2d& GetGridBox() const { return m_box; }
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    double GetCellWidth() const { return m_cellWidth; }
    double GetCellHeight() const { return m_cellHeight; }
    double GetCurveThreshold() const { return m_threshold; }
    const IndexStrokeSegment* GetCellHead(int cell) const;
    bool Contains(const GR_VectorStroke* s) const { return m_strokes.count(const_cast<GR_VectorStroke*>(s)) != 0; }
    std::size_t GetStrokeCount() const { return m_strokes.size(); }

private:
    // Whether b lies strictly inside the grid's box, whatever the kinds of
    // their sides (then the grid's box contains it); false does not say it
    // does not.
    bool insideGrid(const GR_Box2d& b) const
    {
        return !b.IsEmpty() && !m_box.IsEmpty() && m_box.GetMin().x < b.GetMin().x &&
               m_box.GetMin().y < b.GetMin().y && b.GetMax().x < m_box.GetMax().x && b.GetMax().y < m_box.GetMax().y;
    }
    // own: the runs linked for cells, whose lists are walked from after them.
    void collect(const IndexStrokeSegment* cells, std::size_t count, std::vector<GR_VectorStroke*>& out,
                 const LayerSet& layers, const GR_Box2d* meeting, bool own) const;
    // The cell coordinates of a point (clamped to two cells around the grid).
    void cellOf(const GR_Point2d& p, int& c, int& r) const;
    // The cells a segment from cell (c, r) to cell (ce, re) passes through.
    void walk(const GR_Point2d& from, const GR_Point2d& to, int c, int r, int ce, int re, NodeVector& nodes,
              int segment) const;
    // Whether no piece of a curve within b can enter a cell.
    bool isBeyondGrid(const GR_Box2d& b) const;
    void collect(const NodeVector& nodes, StrokeSet& out) const;
    // Links the runs into the heads of their cells.
    void link(GR_VectorStroke* s, IndexStrokeSegment* first, IndexStrokeSegment* last);

    // A stroke's runs, in m_runMemory or placed (PlaceRuns).
    struct StrokeRuns {
        IndexStrokeSegment* data = nullptr;
        std::size_t size = 0;
        bool placed = false;
        IndexStrokeSegment* begin() const { return data; }
        IndexStrokeSegment* end() const { return data + size; }
    };
    using StrokeMap = std::pmr::map<GR_VectorStroke*, StrokeRuns, GR_VectorStroke::SerialLess>;

    // Blocks of up to 512 bytes in size classes of 16, each class a free
    // list, cut from chunks freed all at once with the resource; larger ones
    // come from the heap, listed until they are given back.
    class RunMemory final : public std::pmr::memory_resource {
    public:
        RunMemory() = default;
        RunMemory(const RunMemory&) = delete;
        RunMemory& operator=(const RunMemory&) = delete;
        ~RunMemory() override;

    private:
        struct Large {
            Large* previous;
            Large* next;
        };
    public:
        static constexpr std::size_t kGrain = 16, kClasses = 32, kChunk = 16384;
        static void* NewChunk();
        static void FreeChunk(void* chunk);
        void Take(std::vector<void*>&& chunks);
        void SetFreshOnly(bool fresh) { m_freshOnly = fresh; }
        std::size_t ChunkCount() const { return m_chunks.size(); }

    private:
        void* do_allocate(std::size_t bytes, std::size_t alignment) override;
        void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
        void* m_free[kClasses + 1] = {};
        std::vector<void*> m_chunks;
        // Chunks given ahead (GR_GeometricHashTable::Spare), taken before fresh ones.
        std::vector<void*> m_spare;
        char* m_next = nullptr;
        char* m_end = nullptr;
        Large* m_large = nullptr;
        bool m_freshOnly = false;
    };

    // s's entry, at its place, and whether it is new.
    std::pair<StrokeMap::iterator, bool> emplace(GR_VectorStroke* s);
    // s's runs for cells made while the grid was grid, or made again.
    StrokeRuns runsFor(GR_VectorStroke* s, const NodeVector& cells, uint64_t grid);
    // Runs made from cells (their links and boxes not yet set), and given back.
    StrokeRuns newRuns(const NodeVector& cells);
    void freeRuns(StrokeRuns& runs);
    // Takes runs out of their cells' lists.
    void unlink(IndexStrokeSegment* first, IndexStrokeSegment* last);

    std::vector<IndexStrokeSegment*> m_heads;
    // The entry of each stroke and its runs come from the table's own pools:
    // a dense drawing's index is ten thousand of each, made and dropped
    // together. One for each, so that a pass's entries can be made beside
    // the runs freed. Declared before the entries, so they outlive them.
    RunMemory m_memory;
    RunMemory m_runMemory;
    // Never destroyed: every node and run is in the pools, which free them
    // all at once after it (freeing them one by one cost as much again as
    // making them). Nothing in an entry needs its destructor otherwise.
    union {
        StrokeMap m_strokes;
    };
    GR_Box2d m_box;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    double m_threshold = 0.0;
    uint64_t m_grid = 0;
    // Whether InsertShare linked runs the table does not hold.
    bool m_foreignRuns = false;
    bool m_grown = false;
};
