#include "vector/drawing/GR_GeometricHashTable.h"

#include "vector/drawing/GR_Layer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <utility>

namespace {
constexpr int kMaxWalkSteps = 100000;
// Each growth pass about triples the grid; this many passes reach far beyond
// any finite drawing, so a box still outside afterwards cannot be reached.
constexpr int kMaxGrowthPasses = 700;
// Grids above this many cells a side are refused (n · n must fit in int32).
constexpr int kMaxCellsPerSide = 4096;

// A cell coordinate clamped to [lo, hi] before it becomes an int; NaN gives lo.
int clampToInt(double v, int lo, int hi)
{
    if (!(v >= double(lo)))
        return lo;
    if (v > double(hi))
        return hi;
    return int(v);
}
// GR_Box2d::IsIntersecting, where the candidate walk can inline it.
inline bool meets(const GR_Box2d& a, const GR_Box2d& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    auto apart = [](double lo, GR_Constants::Boundary loKind, double hi, GR_Constants::Boundary hiKind) {
        const bool bothClosed = loKind == GR_Constants::Closed && hiKind == GR_Constants::Closed;
        return bothClosed ? lo > hi : lo >= hi;
    };
    return !apart(a.GetMin().x, a.GetMinXKind(), b.GetMax().x, b.GetMaxXKind()) &&
           !apart(a.GetMin().y, a.GetMinYKind(), b.GetMax().y, b.GetMaxYKind()) &&
           !apart(b.GetMin().x, b.GetMinXKind(), a.GetMax().x, a.GetMaxXKind()) &&
           !apart(b.GetMin().y, b.GetMinYKind(), a.GetMax().y, a.GetMaxYKind());
}

bool isClosedBox(const GR_Box2d& b)
{
    return !b.IsEmpty() && b.GetMinXKind() == GR_Constants::Closed && b.GetMinYKind() == GR_Constants::Closed &&
           b.GetMaxXKind() == GR_Constants::Closed && b.GetMaxYKind() == GR_Constants::Closed;
}

// meets() for two closed boxes with something in them.
inline bool closedMeet(const GR_Box2d& a, const GR_Box2d& b)
{
    return !(a.GetMin().x > b.GetMax().x) && !(a.GetMin().y > b.GetMax().y) && !(b.GetMin().x > a.GetMax().x) &&
           !(b.GetMin().y > a.GetMax().y);
}

// Cell heads of tables gone, every one null again. A dense drawing's batch
// makes a table of a quarter million cells; clearing that memory (and, from
// the allocator, faulting it in) anew for each drawing cost more than the
// searches in it, while a table leaves only the cells its strokes used set.
using Heads = std::vector<GR_GeometricHashTable::IndexStrokeSegment*>;
constexpr std::size_t kPooledHeads = 2;
constexpr std::size_t kMaxPooledCells = std::size_t(1) << 20;
thread_local bool t_headsPoolGone = false;
struct HeadsPool {
    std::vector<Heads> free;
    ~HeadsPool() { t_headsPoolGone = true; }
};
HeadsPool& headsPool()
{
    thread_local HeadsPool pool;
    return pool;
}
// A cleared list of count heads into heads, if one is kept.
bool takeClearHeads(std::size_t count, Heads& heads)
{
    if (t_headsPoolGone)
        return false;
    std::vector<Heads>& free = headsPool().free;
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->size() == count) {
            heads.swap(*it);
            free.erase(it);
            return true;
        }
    return false;
}
// heads must be all null.
void keepClearHeads(Heads& heads)
{
    if (t_headsPoolGone || heads.empty() || heads.size() > kMaxPooledCells)
        return;
    std::vector<Heads>& free = headsPool().free;
    if (free.size() >= kPooledHeads)
        free.erase(free.begin());
    free.push_back(std::move(heads));
}
// A candidate search's lists, kept by each thread from search to search.
struct CollectLists {
    // Sorted by serials read once each: the comparisons would otherwise go
    // back to the strokes, scattered in memory, for every one.
    std::vector<std::pair<uint64_t, GR_VectorStroke*>> found;
    // Each cell once (with the first of the query's entries in it): a path's
    // segments list the cells they pass through in turn, and a long zigzag
    // passes most of its cells several times.
    std::vector<std::pair<int32_t, int32_t>> visit;
    // Room for the sorts by digits below.
    std::vector<std::pair<uint64_t, GR_VectorStroke*>> foundScratch;
    std::vector<std::pair<int32_t, int32_t>> visitScratch;
};

// Sorts the items by key (unsigned), equal keys keeping their order, a
// digit of the key's spread at a time: a long stroke's query gathers tens
// of thousands, which a comparison sort takes some fourteen passes over.
template <class T, class Key>
void sortByDigits(std::vector<T>& items, std::vector<T>& scratch, const Key& key)
{
    const std::size_t n = items.size();
    uint64_t lo = ~uint64_t(0), hi = 0;
    for (const T& t : items) {
        const uint64_t k = key(t);
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    const uint64_t spread = n ? hi - lo : 0;
    scratch.resize(n);
    std::vector<std::size_t> starts(kBuckets);
    for (int shift = 0; shift < 64 && (spread >> shift) != 0; shift += kBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const T& t : items)
            ++starts[((key(t) - lo) >> shift) & (kBuckets - 1)];
        std::size_t at = 0;
        for (std::size_t& b : starts)
            at += std::exchange(b, at);
        for (const T& t : items)
            scratch[starts[((key(t) - lo) >> shift) & (kBuckets - 1)]++] = t;
        items.swap(scratch);
    }
}
// Below this many, a comparison sort costs less.
constexpr std::size_t kSortByDigitsFrom = 1024;
// Out of line, so a search asks where its thread's lists are once: in a
// shared library every use of a thread's own variable inlined in the search
// asks the loader again, some seven times a search.
[[gnu::noinline]] CollectLists& collectLists()
{
    static thread_local CollectLists lists;
    return lists;
}
} // namespace

bool GR_GeometricHashTable::StrokeIntersection::operator<(const StrokeIntersection& o) const
{
    const uint64_t a = stroke ? stroke->GetSerial() : 0;
    const uint64_t b = o.stroke ? o.stroke->GetSerial() : 0;
    if (a != b)
        return a < b;
    if (rangeIndex != o.rangeIndex)
        return rangeIndex < o.rangeIndex;
    return first < o.first;
}

void* GR_GeometricHashTable::RunMemory::NewChunk() { return ::operator new(kChunk, std::align_val_t(kGrain)); }

void GR_GeometricHashTable::RunMemory::FreeChunk(void* chunk) { ::operator delete(chunk, std::align_val_t(kGrain)); }

void GR_GeometricHashTable::RunMemory::Take(std::vector<void*>&& chunks)
{
    if (m_spare.empty())
        m_spare.swap(chunks);
    else
        m_spare.insert(m_spare.end(), chunks.begin(), chunks.end());
    chunks.clear();
}

GR_GeometricHashTable::RunMemory::~RunMemory()
{
    for (void* chunk : m_chunks)
        FreeChunk(chunk);
    for (void* chunk : m_spare)
        FreeChunk(chunk);
    while (Large* l = m_large) {
        m_large = l->next;
        ::operator delete(l, std::align_val_t(kGrain));
    }
}

void* GR_GeometricHashTable::RunMemory::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (alignment > kGrain)
        throw std::bad_alloc();
    const std::size_t grains = (std::max<std::size_t>(bytes, 1) + kGrain - 1) / kGrain;
    if (grains <= kClasses) {
        const std::size_t size = grains * kGrain;
        // Fresh memory first while it lasts (see SetFreshOnly): no more is
        // made for it, so the blocks freed are all taken again in the end.
        const bool fresh = m_freshOnly && (std::size_t(m_end - m_next) >= size || !m_spare.empty());
        if (void* p = fresh ? nullptr : m_free[grains]) {
            m_free[grains] = *static_cast<void**>(p);
            // The next block of the class was freed long ago, anywhere: a
            // pass of pieces taking the entries of the strokes it cut
            // reads each link a cache miss apart.
            if (m_free[grains])
                __builtin_prefetch(m_free[grains], 1);
            return p;
        }
        if (std::size_t(m_end - m_next) < size) {
            // Room for the chunk's entry before the chunk, so a failed push
            // cannot lose it; doubled, as one more each time copied the
            // whole list at every chunk (a dense index has thousands).
            if (m_chunks.size() == m_chunks.capacity())
                m_chunks.reserve(std::max<std::size_t>(64, 2 * m_chunks.capacity()));
            if (!m_spare.empty()) {
                m_next = static_cast<char*>(m_spare.back());
                m_spare.pop_back();
            } else {
                m_next = static_cast<char*>(NewChunk());
            }
            m_end = m_next + kChunk;
            m_chunks.push_back(m_next);
        }
        void* p = m_next;
        m_next += size;
        return p;
    }
    // The block behind a header of one grain, which links it.
    auto* l = static_cast<Large*>(::operator new(grains * kGrain + kGrain, std::align_val_t(kGrain)));
    l->previous = nullptr;
    l->next = m_large;
    if (m_large)
        m_large->previous = l;
    m_large = l;
    return reinterpret_cast<char*>(l) + kGrain;
}

void GR_GeometricHashTable::RunMemory::do_deallocate(void* p, std::size_t bytes, std::size_t)
{
    const std::size_t grains = (std::max<std::size_t>(bytes, 1) + kGrain - 1) / kGrain;
    if (grains <= kClasses) {
        *static_cast<void**>(p) = m_free[grains];
        m_free[grains] = p;
        return;
    }
    auto* l = reinterpret_cast<Large*>(static_cast<char*>(p) - kGrain);
    if (l->previous)
        l->previous->next = l->next;
    else
        m_large = l->next;
    if (l->next)
        l->next->previous = l->previous;
    ::operator delete(l, std::align_val_t(kGrain));
}

GR_GeometricHashTable::GR_GeometricHashTable(const GR_Box2d& box, int n, double cellSize)
{
    // Made here rather than in the initialiser list: there, clang plans the
    // entry map's destruction should the body throw, a destructor it never
    // emits, and the library fails to link.
    new (&m_strokes) StrokeMap(&m_memory);
    n = std::clamp(n, 1, kMaxCellsPerSide);
    m_rows = m_columns = n;
    const GR_Point2d c = box.IsEmpty() ? GR_Point2d() : box.GetCenter();
    m_box.AddClosed(c);
    m_box.Enlarge(double(n / 2) * cellSize);
    Init();
    Enlarge(box);
    m_grown = false;
}

GR_GeometricHashTable::~GR_GeometricHashTable()
{
    // Every head set is a run of a stroke still entered (Erase unlinks what
    // it removes); runs linked from outside could be anywhere.
    // Runs placed apart are the only ones not freed with the pools.
    for (auto& entry : m_strokes) {
        if (!m_foreignRuns)
            for (const IndexStrokeSegment& n : entry.second)
                if (n.cell >= 0 && std::size_t(n.cell) < m_heads.size())
                    m_heads[std::size_t(n.cell)] = nullptr;
        if (entry.second.placed)
            FreeRuns(entry.second.data);
    }
    if (!m_foreignRuns)
        keepClearHeads(m_heads);
}

void GR_GeometricHashTable::Init()
{
    static std::atomic<uint64_t> s_grids{0};
    m_grid = ++s_grids;
    const GR_Point2d m = m_box.GetMin();
    const GR_Point2d M = m_box.GetMax();
    m_cellWidth = (M.x - m.x) / m_columns;
    m_cellHeight = (M.y - m.y) / m_rows;
    m_threshold = (2.0 * m_cellWidth + 2.0 * m_cellHeight) * 4.0;
    m_box.SetEmpty();
    m_box.AddClosed(m);
    m_box.AddOpen(GR_Point2d(m.x + m_columns * m_cellWidth, m.y + m_rows * m_cellHeight));
    const std::size_t cells = std::size_t(m_rows) * std::size_t(m_columns);
    if (!(m_heads.capacity() == 0 && takeClearHeads(cells, m_heads)))
        m_heads.assign(cells, nullptr);
}

void GR_GeometricHashTable::Enlarge(const GR_Box2d& box)
{
    if (box.IsEmpty() || insideGrid(box) || m_box.IsContaining(box))
        return;
    if (!std::isfinite(box.GetMin().x) || !std::isfinite(box.GetMin().y) || !std::isfinite(box.GetMax().x) ||
        !std::isfinite(box.GetMax().y))
        return;
    GR_Box2d grown = m_box;
    int pass = 0;
    for (; pass < kMaxGrowthPasses && !grown.IsContaining(box); ++pass) {
        const double step = std::max(grown.GetHeight(), grown.GetWidth());
        if (!(step > 0.0) || !std::isfinite(step))
            return;
        grown.Enlarge(step);
    }
    if (!grown.IsContaining(box))
        return;
    m_heads.clear();
    m_box = grown;
    m_grown = true;
    Init();
    NodeVector cells;
    for (auto& [stroke, runs] : m_strokes) {
        cells.clear();
        RangeQuery(stroke->GetPath(), cells);
        StrokeRuns laid = newRuns(cells);
        freeRuns(runs);
        runs = laid;
        link(stroke, runs.begin(), runs.end());
    }
}

GR_GeometricHashTable::Spare::~Spare()
{
    for (void* chunk : m_chunks)
        RunMemory::FreeChunk(chunk);
    for (void* chunk : m_runChunks)
        RunMemory::FreeChunk(chunk);
}

GR_GeometricHashTable::Spare GR_GeometricHashTable::MakeSpare(std::size_t strokes, std::size_t runsEach)
{
    // An entry's node in the map of strokes and its runs, each block
    // rounded up to the memory's grain.
    const auto rounded = [](std::size_t bytes) {
        return (bytes + RunMemory::kGrain - 1) / RunMemory::kGrain * RunMemory::kGrain;
    };
    // The map's node: the entry behind the tree's links and colour.
    constexpr std::size_t kNode = sizeof(StrokeMap::value_type) + 4 * sizeof(void*);
    const auto make = [](std::vector<void*>& chunks, std::size_t bytes) {
        chunks.reserve(bytes / RunMemory::kChunk + 1);
        for (std::size_t made = 0; made < bytes; made += RunMemory::kChunk) {
            auto* chunk = static_cast<char*>(RunMemory::NewChunk());
            chunks.push_back(chunk);
            // A write to each page, which the system then provides.
            for (std::size_t at = 0; at < RunMemory::kChunk; at += 4096)
                chunk[at] = 0;
        }
    };
    Spare spare;
    make(spare.m_chunks, strokes * rounded(kNode));
    make(spare.m_runChunks, strokes * rounded(runsEach * sizeof(IndexStrokeSegment)));
    return spare;
}

void GR_GeometricHashTable::TakeSpare(Spare&& spare)
{
    m_memory.Take(std::move(spare.m_chunks));
    m_runMemory.Take(std::move(spare.m_runChunks));
}

GR_GeometricHashTable::StrokeRuns GR_GeometricHashTable::newRuns(const NodeVector& cells)
{
    StrokeRuns runs;
    if (cells.empty())
        return runs;
    void* p = m_runMemory.allocate(cells.size() * sizeof(IndexStrokeSegment), alignof(IndexStrokeSegment));
    runs.data = static_cast<IndexStrokeSegment*>(p);
    std::uninitialized_copy(cells.begin(), cells.end(), runs.data);
    runs.size = cells.size();
    return runs;
}

void GR_GeometricHashTable::freeRuns(StrokeRuns& runs)
{
    if (runs.placed)
        FreeRuns(runs.data);
    else if (runs.data)
        m_runMemory.deallocate(runs.data, runs.size * sizeof(IndexStrokeSegment), alignof(IndexStrokeSegment));
    runs = StrokeRuns();
}

GR_GeometricHashTable::IndexStrokeSegment* GR_GeometricHashTable::PlaceRuns(const NodeVector& cells)
{
    if (cells.empty())
        return nullptr;
    auto* runs = static_cast<IndexStrokeSegment*>(::operator new(cells.size() * sizeof(IndexStrokeSegment)));
    std::uninitialized_copy(cells.begin(), cells.end(), runs);
    return runs;
}

void GR_GeometricHashTable::FreeRuns(IndexStrokeSegment* runs) { ::operator delete(runs); }

void GR_GeometricHashTable::Insert(GR_VectorStroke* s) { Insert(s, NodeVector(), 0); }

std::pair<const GR_GeometricHashTable::IndexStrokeSegment*, std::size_t>
GR_GeometricHashTable::Insert(GR_VectorStroke* s, const NodeVector& given, uint64_t grid)
{
    // Nearly every stroke lies well inside the grid.
    const GR_Box2d& box = s->GetSharedPath()->box;
    if (!insideGrid(box))
        Enlarge(box);
    const auto [it, entered] = emplace(s);
    if (!entered)
        return {nullptr, 0};
    try {
        it->second = runsFor(s, given, grid);
    } catch (...) {
        m_strokes.erase(it);
        throw;
    }
    link(s, it->second.begin(), it->second.end());
    return {it->second.data, it->second.size};
}

std::pair<GR_GeometricHashTable::StrokeMap::iterator, bool> GR_GeometricHashTable::emplace(GR_VectorStroke* s)
{
    // Strokes mostly come in serial order (a whole index is filled layer by
    // layer): the end is tried as the place first.
    const std::size_t before = m_strokes.size();
    const auto hint = m_strokes.empty() || GR_VectorStroke::SerialLess()(m_strokes.rbegin()->first, s)
                          ? m_strokes.end()
                          : m_strokes.lower_bound(s);
    const auto it = m_strokes.try_emplace(hint, s);
    return {it, m_strokes.size() != before};
}

GR_GeometricHashTable::StrokeRuns GR_GeometricHashTable::runsFor(GR_VectorStroke* s, const NodeVector& given,
                                                                 uint64_t grid)
{
    if (grid != 0 && grid == m_grid)
        return newRuns(given);
    // The cells gathered apart and kept at their number.
    static thread_local NodeVector cells;
    cells.clear();
    RangeQuery(s->GetPath(), cells);
    return newRuns(cells);
}

void GR_GeometricHashTable::Link(GR_VectorStroke* s, IndexStrokeSegment* runs, std::size_t count)
{
    link(s, runs, runs + count);
}

void GR_GeometricHashTable::Keep(GR_VectorStroke* s, IndexStrokeSegment* runs, std::size_t count)
{
    emplace(s).first->second = StrokeRuns{runs, count, true};
}

void GR_GeometricHashTable::Unlink(IndexStrokeSegment* runs, std::size_t count)
{
    StrokeRuns taken{runs, count, true};
    unlink(taken.begin(), taken.end());
    freeRuns(taken);
}

void GR_GeometricHashTable::InsertShare(GR_VectorStroke* s, NodeVector& nodes)
{
    m_foreignRuns = true;
    link(s, nodes.data(), nodes.data() + nodes.size());
}

void GR_GeometricHashTable::link(GR_VectorStroke* s, IndexStrokeSegment* first, IndexStrokeSegment* last)
{
    const GR_SharedPath* shared = s ? s->GetSharedPath() : nullptr;
    for (; first != last; ++first) {
        IndexStrokeSegment& n = *first;
        n.stroke = s;
        n.boxed = shared != nullptr;
        n.closedBox = shared && isClosedBox(shared->box);
        if (shared)
            n.box = shared->box;
        if (n.cell < 0 || std::size_t(n.cell) >= m_heads.size())
            continue;
        IndexStrokeSegment*& head = m_heads[std::size_t(n.cell)];
        n.previous = nullptr;
        n.next = head;
        if (head)
            head->previous = &n;
        head = &n;
    }
}

void GR_GeometricHashTable::Erase(GR_VectorStroke* s)
{
    auto it = m_strokes.find(s);
    if (it == m_strokes.end())
        return;
    unlink(it->second.begin(), it->second.end());
    freeRuns(it->second);
    m_strokes.erase(it);
}

void GR_GeometricHashTable::unlink(IndexStrokeSegment* first, IndexStrokeSegment* last)
{
    for (; first != last; ++first) {
        IndexStrokeSegment& n = *first;
        if (n.next)
            n.next->previous = n.previous;
        if (n.previous)
            n.previous->next = n.next;
        else if (n.cell >= 0 && std::size_t(n.cell) < m_heads.size() && m_heads[std::size_t(n.cell)] == &n)
            m_heads[std::size_t(n.cell)] = n.next;
    }
}

const GR_GeometricHashTable::IndexStrokeSegment* GR_GeometricHashTable::GetCellHead(int cell) const
{
    if (cell < 0 || std::size_t(cell) >= m_heads.size())
        return nullptr;
    return m_heads[std::size_t(cell)];
}

void GR_GeometricHashTable::RangeQuery(const GR_Segment2d& s, NodeVector& nodes, int segment) const
{
    const GR_Point2d m = m_box.GetMin();
    const double W = m_cellWidth, H = m_cellHeight;
    GR_Point2d a = s.GetFrom();
    GR_Point2d b = s.GetTo();
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) || !(W > 0.0) ||
        !(H > 0.0))
        return;
    // Ends far outside the grid are first moved along the segment onto a box
    // one cell larger than the grid, so cell indexes stay small and the walk
    // stays on the segment's own cells. Each end is moved from the boundary
    // it crosses, which keeps the precision of very long segments.
    {
        const double x0 = m.x - W, y0 = m.y - H;
        const double x1 = m.x + (m_columns + 1) * W, y1 = m.y + (m_rows + 1) * H;
        auto pull = [&](GR_Point2d p, const GR_Point2d& q) {
            if ((p.x < x0 || p.x > x1) && q.x != p.x) {
                const double bx = p.x < x0 ? x0 : x1;
                p.y += (bx - p.x) * ((q.y - p.y) / (q.x - p.x));
                p.x = bx;
            }
            if ((p.y < y0 || p.y > y1) && q.y != p.y) {
                const double by = p.y < y0 ? y0 : y1;
                p.x += (by - p.y) * ((q.x - p.x) / (q.y - p.y));
                p.y = by;
            }
            return p;
        };
        // Both ends beyond one side: the segment misses the grid.
        if ((a.x < x0 && b.x < x0) || (a.x > x1 && b.x > x1) || (a.y < y0 && b.y < y0) || (a.y > y1 && b.y > y1))
            return;
        const GR_Point2d na = pull(a, b);
        const GR_Point2d nb = pull(b, a);
        a = na;
        b = nb;
    }
    int c, r, ce, re;
    cellOf(a, c, r);
    cellOf(b, ce, re);
    walk(s.GetFrom(), s.GetTo(), c, r, ce, re, nodes, segment);
}

inline void GR_GeometricHashTable::cellOf(const GR_Point2d& p, int& c, int& r) const
{
    const GR_Point2d m = m_box.GetMin();
    c = clampToInt(std::floor((p.x - m.x) / m_cellWidth), -2, m_columns + 1);
    r = clampToInt(std::floor((p.y - m.y) / m_cellHeight), -2, m_rows + 1);
}

inline void GR_GeometricHashTable::walk(const GR_Point2d& from, const GR_Point2d& to, int c, int r, int ce, int re,
                                        NodeVector& nodes, int segment) const
{
    // Most segments of dense art start and end in one cell: the walk
    // would enter it and stop.
    if (c == ce && r == re) {
        if (c >= 0 && r >= 0 && c < m_columns && r < m_rows)
            AddIndex(nodes, segment, c + r * m_columns);
        return;
    }
    const GR_Point2d m = m_box.GetMin();
    const double W = m_cellWidth, H = m_cellHeight;
    const int sx = to.x - from.x >= 0.0 ? 1 : -1;
    const int sy = to.y - from.y >= 0.0 ? 1 : -1;
    GR_Point2d k(m.x + (c + (sx > 0 ? 1 : 0)) * W, m.y + (r + (sy > 0 ? 1 : 0)) * H);
    const bool same = sx == sy;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        if (c >= 0 && r >= 0 && c < m_columns && r < m_rows)
            AddIndex(nodes, segment, c + r * m_columns);
        if (c == ce && r == re)
            break;
        // GR_Segment2d::GetSide, inlined: the side of the corner ahead.
        const double cross = (k.y - from.y) * (to.x - from.x) - (k.x - from.x) * (to.y - from.y);
        const int side = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
        bool moveX = false, moveY = false;
        if (side == 0) {
            if (same)
                moveX = moveY = true;
            else if (sx == 1)
                moveX = true;
            else
                moveY = true;
        } else if (side == 1) {
            (same ? moveX : moveY) = true;
        } else {
            (same ? moveY : moveX) = true;
        }
        if (moveX) {
            c += sx;
            k.x += sx * W;
        }
        if (moveY) {
            r += sy;
            k.y += sy * H;
        }
    }
}

void GR_GeometricHashTable::RangeQuery(const GR_Box2d& b, NodeVector& nodes, int segment) const
{
    if (b.IsEmpty() || !(m_cellWidth > 0.0) || !(m_cellHeight > 0.0))
        return;
    const GR_Point2d m = m_box.GetMin();
    // Truncation toward zero of values already clamped near the grid.
    auto bound = [](double v, int hi) {
        if (!(v > -1.0))
            return -1;
        if (v > double(hi) + 1.0)
            return hi + 1;
        return int(v);
    };
    int c0 = bound((b.GetMin().x - m.x) / m_cellWidth, m_columns);
    int c1 = bound((b.GetMax().x - m.x) / m_cellWidth, m_columns);
    int r0 = bound((b.GetMin().y - m.y) / m_cellHeight, m_rows);
    int r1 = bound((b.GetMax().y - m.y) / m_cellHeight, m_rows);
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, m_columns - 1);
    r1 = std::min(r1, m_rows - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            AddIndex(nodes, segment, c + r * m_columns);
}

bool GR_GeometricHashTable::isBeyondGrid(const GR_Box2d& b) const
{
    // No cell to enter: box cells and the cell walk add nothing either.
    if (!(m_cellWidth > 0.0) || !(m_cellHeight > 0.0))
        return true;
    // Box cells are truncated toward zero, so a box up to one cell below the
    // grid still enters its first row or column; halves of a curve stray from
    // its box by their rounding only. Beyond that margin no piece of the
    // curve can reach a cell, however finely it is halved.
    const GR_Point2d m = m_box.GetMin();
    const double slackX = m_cellWidth + 1.0, slackY = m_cellHeight + 1.0;
    return b.GetMax().x < m.x - slackX || b.GetMax().y < m.y - slackY ||
           b.GetMin().x > m.x + m_columns * m_cellWidth + 1.0 || b.GetMin().y > m.y + m_rows * m_cellHeight + 1.0;
}

void GR_GeometricHashTable::RangeQuery(const GR_Bezier2d& c, NodeVector& nodes, int segment) const
{
    if (c.GetDegree() == 1) {
        RangeQuery(GR_Segment2d(c.GetPoint(0), c.GetPoint(1)), nodes, segment);
        return;
    }
    const GR_Box2d box = c.GetBox();
    // A curve far larger than the grid would otherwise be halved down to cell
    // size along all its length, outside the grid too.
    if (isBeyondGrid(box))
        return;
    if (box.GetPerimeter() < m_threshold || !std::isfinite(box.GetPerimeter())) {
        RangeQuery(box, nodes, segment);
        return;
    }
    GR_Bezier2d left(c.GetDegree()), right(c.GetDegree());
    c.SplitAndRound(0.5, left, right);
    // A curve that no longer shrinks is entered by its box.
    if (!(left.GetBox().GetPerimeter() < box.GetPerimeter()) || !(right.GetBox().GetPerimeter() < box.GetPerimeter())) {
        RangeQuery(box, nodes, segment);
        return;
    }
    RangeQuery(left, nodes, segment);
    RangeQuery(right, nodes, segment);
}

void GR_GeometricHashTable::RangeQuery(const GR_Bezier2d& c, double margin, NodeVector& nodes, int segment) const
{
    const GR_Box2d box = c.GetBox();
    GR_Box2d reach = box;
    reach.Enlarge(margin);
    if (isBeyondGrid(reach))
        return;
    if (c.GetDegree() > 1 && box.GetPerimeter() >= m_threshold && std::isfinite(box.GetPerimeter())) {
        GR_Bezier2d left(c.GetDegree()), right(c.GetDegree());
        c.SplitAndRound(0.5, left, right);
        if (left.GetBox().GetPerimeter() < box.GetPerimeter() && right.GetBox().GetPerimeter() < box.GetPerimeter()) {
            RangeQuery(left, margin, nodes, segment);
            RangeQuery(right, margin, nodes, segment);
            return;
        }
    }
    GR_Box2d grown = box;
    grown.Enlarge(margin);
    RangeQuery(grown, nodes, segment);
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& p, NodeVector& nodes) const
{
    const unsigned n = p.GetNumPointsOnCurve();
    if (n < 2)
        return;
    // A segment whose ends both lie within a cell of the grid is walked as
    // RangeQuery(segment) walks it (nothing to pull onto the grid), and a
    // run of such segments works out each point's cell once.
    const GR_Point2d m = m_box.GetMin();
    const double W = m_cellWidth, H = m_cellHeight;
    const double x0 = m.x - W, y0 = m.y - H;
    const double x1 = m.x + (m_columns + 1) * W, y1 = m.y + (m_rows + 1) * H;
    // Within finite bounds a point is finite too.
    const bool cells = W > 0.0 && H > 0.0 && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) &&
                       std::isfinite(y1);
    const auto near = [&](const GR_Point2d& q) { return q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1; };
    bool known = false;
    int c = 0, r = 0;
    // The points as GetFromPoint and GetToPoint give them: a run's next
    // segment starts where the last one ended.
    unsigned to = p.GetOnCurveIndex(0);
    for (unsigned i = 0; i + 1 < n; ++i) {
        const unsigned from = to;
        to = p.GetOnCurveIndex(i + 1);
        if (to - from == 1) {
            const GR_Point2d a = p.GetPoint(from), b = p.GetPoint(to);
            if (cells && near(b) && (known || near(a))) {
                if (!known)
                    cellOf(a, c, r);
                int ce, re;
                cellOf(b, ce, re);
                walk(a, b, c, r, ce, re, nodes, int(i));
                c = ce, r = re;
                known = true;
            } else {
                RangeQuery(GR_Segment2d(a, b), nodes, int(i));
                known = false;
            }
            continue;
        }
        known = false;
        GR_Box2d box;
        p.GetBox(int(i), box);
        if (box.GetPerimeter() >= m_threshold) {
            GR_Bezier2d curve;
            p.GetBezier(int(i), curve);
            RangeQuery(curve, nodes, int(i));
        } else {
            RangeQuery(box, nodes, int(i));
        }
    }
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& p, double margin, NodeVector& nodes) const
{
    const unsigned n = p.GetNumPointsOnCurve();
    for (unsigned i = 0; i + 1 < n; ++i) {
        GR_Box2d box;
        p.GetBox(int(i), box);
        if (p.GetDegree(i) > 1 && box.GetPerimeter() >= m_threshold) {
            GR_Bezier2d curve;
            p.GetBezier(int(i), curve);
            RangeQuery(curve, margin, nodes, int(i));
        } else {
            box.Enlarge(margin);
            RangeQuery(box, nodes, int(i));
        }
    }
}

void GR_GeometricHashTable::collect(const NodeVector& nodes, StrokeSet& out) const
{
    for (const IndexStrokeSegment& q : nodes)
        for (const IndexStrokeSegment* n = GetCellHead(q.cell); n; n = n->next)
            out.insert(n->stroke);
}

void GR_GeometricHashTable::RangeQuery(const GR_Box2d& b, StrokeSet& out) const
{
    NodeVector nodes;
    RangeQuery(b, nodes, 0);
    collect(nodes, out);
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& p, StrokeSet& out) const
{
    NodeVector nodes;
    RangeQuery(p, nodes);
    collect(nodes, out);
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& p, double margin, StrokeSet& out) const
{
    NodeVector nodes;
    if (margin > 0.0)
        RangeQuery(p, margin, nodes);
    else
        RangeQuery(p, nodes);
    collect(nodes, out);
}

void GR_GeometricHashTable::RangeQuery(const NodeVector& cells, NodeVector& ranges, std::set<StrokeIntersection>& out,
                                       const LayerSet& layers) const
{
    ranges.clear();
    for (const IndexStrokeSegment& q : cells) {
        const IndexStrokeSegment* head = GetCellHead(q.cell);
        if (!head)
            continue;
        if (ranges.empty() || q.first < ranges.back().end)
            ranges.push_back(q);
        else
            ranges.back().end = q.end;
        const int32_t rangeIndex = int32_t(ranges.size() - 1);
        for (const IndexStrokeSegment* n = head; n; n = n->next) {
            if (!layers.count(n->stroke->GetToLayer()))
                continue;
            out.insert(StrokeIntersection{n->stroke, n->first, n->end, rangeIndex});
        }
    }
    for (auto it = out.begin(); it != out.end();) {
        auto next = std::next(it);
        if (next == out.end())
            break;
        if (next->stroke == it->stroke && next->rangeIndex == it->rangeIndex && it->end >= next->first) {
            it->end = std::max(it->end, next->end);
            out.erase(next);
        } else {
            it = next;
        }
    }
}

void GR_GeometricHashTable::RangeQuery(const NodeVector& cells, std::vector<GR_VectorStroke*>& out,
                                       const LayerSet& layers) const
{
    collect(cells.data(), cells.size(), out, layers, nullptr, false);
}

void GR_GeometricHashTable::RangeQuery(const NodeVector& cells, std::vector<GR_VectorStroke*>& out,
                                       const LayerSet& layers, const GR_Box2d& meeting) const
{
    collect(cells.data(), cells.size(), out, layers, &meeting, false);
}

void GR_GeometricHashTable::RangeQueryBefore(const IndexStrokeSegment* runs, std::size_t count,
                                             std::vector<GR_VectorStroke*>& out, const LayerSet& layers,
                                             const GR_Box2d& meeting) const
{
    collect(runs, count, out, layers, &meeting, true);
}

void GR_GeometricHashTable::collect(const IndexStrokeSegment* cells, std::size_t count,
                                    std::vector<GR_VectorStroke*>& out, const LayerSet& layers,
                                    const GR_Box2d* meeting, bool own) const
{
    out.clear();
    CollectLists& lists = collectLists();
    std::vector<std::pair<uint64_t, GR_VectorStroke*>>& found = lists.found;
    std::vector<std::pair<int32_t, int32_t>>& visit = lists.visit;
    found.clear();
    // Where the walk of cell i's list starts: its head, or after the first
    // of the own runs in that cell (linked first, so the one furthest from
    // the head; the others come before it).
    auto start = [&](std::size_t i) -> const IndexStrokeSegment* {
        const int32_t cell = cells[i].cell;
        if (!own)
            return GetCellHead(cell);
        if (cell < 0 || std::size_t(cell) >= m_heads.size())
            return nullptr;
        return cells[i].next;
    };
    const GR_Layer* only = layers.size() == 1 ? *layers.begin() : nullptr;
    const bool closedMeeting = meeting && isClosedBox(*meeting);
    auto take = [&](const IndexStrokeSegment* n) {
        if (meeting) {
            if (closedMeeting && n->closedBox) {
                if (!closedMeet(*meeting, n->box))
                    return;
            } else if (!meets(*meeting, n->boxed ? n->box : n->stroke->GetSharedPath()->box)) {
                return;
            }
        }
        GR_Layer* layer = n->stroke->GetToLayer();
        if (!(only ? layer == only : layers.count(layer) != 0))
            return;
        found.emplace_back(n->stroke->GetSerial(), n->stroke);
    };
    // A short path's few cells are walked one after the other: sorting them
    // and keeping lanes would cost more than the lists (a cell walked twice
    // only finds its strokes twice, and the sort below keeps them once).
    constexpr std::size_t kFewCells = 16;
    if (count <= kFewCells) {
        for (std::size_t i = 0; i < count; ++i) {
            // Own: from the first run in that cell.
            std::size_t first = i;
            if (own)
                for (std::size_t j = 0; j < i; ++j)
                    if (cells[j].cell == cells[i].cell) {
                        first = j;
                        break;
                    }
            for (const IndexStrokeSegment* n = start(first); n; n = n->next)
                take(n);
        }
    } else {
        visit.clear();
        for (std::size_t i = 0; i < count; ++i)
            visit.emplace_back(cells[i].cell, int32_t(i));
        // By cell, each once, with the first of its runs (the entries come
        // in their order: sorted by cell alone, each cell's stay in it).
        if (visit.size() >= kSortByDigitsFrom)
            sortByDigits(visit, lists.visitScratch,
                         [](const std::pair<int32_t, int32_t>& v) { return uint64_t(uint32_t(v.first) ^ 0x80000000u); });
        else
            std::sort(visit.begin(), visit.end());
        visit.erase(std::unique(visit.begin(), visit.end(),
                                [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
                                    return a.first == b.first;
                                }),
                    visit.end());
        // The cells' lists are walked side by side, a step of each in turn:
        // a step is a cache miss, and misses of different lists overlap where
        // those of one list wait for each other.
        constexpr int kLanes = 8;
        const IndexStrokeSegment* lane[kLanes];
        std::size_t next = 0;
        auto head = [&]() -> const IndexStrokeSegment* {
            while (next < visit.size())
                if (const IndexStrokeSegment* h = start(std::size_t(visit[next++].second)))
                    return h;
            return nullptr;
        };
        int active = 0;
        while (active < kLanes)
            if (const IndexStrokeSegment* h = head())
                lane[active++] = h;
            else
                break;
        while (active > 0)
            for (int i = 0; i < active;) {
                const IndexStrokeSegment* n = lane[i];
                take(n);
                n = n->next;
                if (!n)
                    n = head();
                if (n) {
                    lane[i++] = n;
                } else {
                    lane[i] = lane[--active];
                }
            }
    }
    // Serials are unique to their strokes: equal pairs are one stroke met
    // twice, and sorted by serial alone they are sorted whole.
    if (found.size() >= kSortByDigitsFrom)
        sortByDigits(found, lists.foundScratch, [](const std::pair<uint64_t, GR_VectorStroke*>& f) { return f.first; });
    else
        std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (const auto& f : found)
        out.push_back(f.second);
}
