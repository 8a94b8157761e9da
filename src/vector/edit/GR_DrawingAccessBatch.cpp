// Batches of stroke edits: carrying out the recorded edits, cutting every
// stroke where it crosses another of its layer, and cleaning up what the cuts
// left redundant, so that the strokes of a layer meet only at their ends.

#include "core/base/UT_Progress.h"
#include "core/platform/PL_Memory.h"
#include "core/platform/PL_WorkerPool.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_CrossingSearch.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_GeometricHashTable.h"
#include "vector/drawing/GR_PointOrder.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace {
// Cutting settles in a pass or two. Where rounding keeps finding that the
// pieces just cut meet again a hair away, it would never settle: a batch
// stops cutting after this many passes and keeps the strokes as they are.
constexpr int kMaxCutPasses = 256;

// Takes the stroke out of the layer that holds it. A layer lists a stroke
// and links its ends into its joints together (and takes both back
// together), so the layer listing it is the one whose joints hold it: no
// search of the joints is needed to know which. Its erase finds the joints
// by the ends' circles where an end is not a number, so no stroke is freed
// while a layer still lists it.
void unlink(GR_VectorStroke* stroke)
{
    if (stroke->IsLinked())
        if (GR_Layer* holder = stroke->GetHolder())
            holder->Erase(stroke);
}

bool sameTangent(const GR_Vector2d& a, const GR_Vector2d& b) { return a.x == b.x && a.y == b.y; }

// Whether cur, the right turn of prev in the circle starting at first, and
// prev are of two strokes leaving the joint with one tangent: the clean-up
// keeps one of such a pair.
bool overlapsPrevious(const GR_StrokeAccess& cur, const GR_StrokeAccess& prev, const GR_StrokeAccess& first)
{
    return cur != first && cur.GetStroke() != prev.GetStroke() && sameTangent(cur.GetTangent(), prev.GetTangent());
}

// Whether the joint's circle holds such a pair: the clean-up erases or
// copies strokes at such joints only. Reads the joint's circle only.
bool holdsOverlap(const GR_Joint& joint, std::size_t guardSteps)
{
    if (joint.IsEmpty())
        return false;
    const GR_StrokeAccess f = joint.GetFirst();
    GR_StrokeAccess prev = f;
    GR_StrokeAccess cur = f.GetRightTurn();
    for (std::size_t guard = 0; guard < guardSteps && !cur.IsNull(); ++guard) {
        if (overlapsPrevious(cur, prev, f))
            return true;
        prev = cur;
        cur = cur.GetRightTurn();
        if (prev == f)
            break;
    }
    return false;
}

bool isCutting(const GR_VectorStroke* s) { return s->GetLineStyle().GetLineType() == GR_LineStyle::CuttingLine; }

std::unordered_set<const GR_Layer*> layersMovedApartInto(const std::unordered_map<uint64_t, uint64_t>& movedApart,
                                                         const GR_DrawingAccess::OperationMap& map)
{
    // The layers that strokes moved apart out of one same layer go into,
    // where every other stroke is still to be searched and newer than all
    // of those (so searched after them): a stroke moved apart meets there
    // only strokes the search passes over.
    std::unordered_set<const GR_Layer*> out;
    if (movedApart.empty())
        return out;
    struct Into {
        uint64_t from = 0;
        uint64_t newest = 0;
        bool mixed = false;
    };
    std::unordered_map<const GR_Layer*, Into> into;
    for (const auto& [s, op] : map) {
        const auto a = movedApart.find(s->GetSerial());
        if (op != GR_DrawingAccess::Moved || a == movedApart.end())
            continue;
        Into& t = into[s->GetToLayer()];
        t.mixed = t.mixed || (t.from && t.from != a->second);
        t.from = a->second;
        t.newest = std::max(t.newest, s->GetSerial());
    }
    for (const auto& [layer, t] : into) {
        if (t.mixed)
            continue;
        bool only = true;
        for (const GR_VectorStroke* T : layer->GetStrokes()) {
            const auto a = movedApart.find(T->GetSerial());
            if (a != movedApart.end() && a->second == t.from)
                continue;
            if (T->GetSerial() > t.newest && map.count(const_cast<GR_VectorStroke*>(T)))
                continue;
            only = false;
            break;
        }
        if (only)
            out.insert(layer);
    }
    return out;
}

// Strokes still to enter from which a layer is told to make room for them.
constexpr std::size_t kExpectInsertsFrom = 256;
// The fewest pieces of a pass whose joints are entered apart, and into how
// many strips.
constexpr std::size_t kEnterApartFrom = 4096;
constexpr unsigned kEntryStrips = 12;

// The threads beside the walk's that enter them (the walkers enter some
// too, and one makes the new joints): only on cores the walk leaves free,
// where the calling thread need not wait for them.
unsigned entryHelpers(unsigned walkThreads)
{
    constexpr unsigned kHelpers = 6, kFewest = 3;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned spare = cores > walkThreads ? cores - walkThreads : 0;
    return spare >= kFewest ? std::min(spare, kHelpers) : 0;
}

// An index's entries taking fresh memory first (see
// GR_GeometricHashTable::SetFreshOnly) while this lives.
struct FreshMemory {
    FreshMemory(GR_GeometricHashTable& index, bool fresh, GR_GeometricHashTable::Memory which)
        : index(index), which(which)
    {
        index.SetFreshOnly(fresh, which);
    }
    ~FreshMemory() { index.SetFreshOnly(false, which); }
    GR_GeometricHashTable& index;
    const GR_GeometricHashTable::Memory which;
};

// On-curve points from which a stroke's interval boxes are tabled for the
// search (below it, walking the points costs no more).
constexpr unsigned kIndexedBoxesFrom = 16;

double lastParameter(const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPointsOnCurve();
    return n ? double(n - 1) : 0.0;
}

std::atomic<bool> s_parallelSearch{true};
std::atomic<uint64_t> s_parallelRounds{0};
std::atomic<uint64_t> s_apartWalks{0};
std::atomic<uint64_t> s_executedWalks{0};
std::atomic<uint64_t> s_apartCleanUps{0};
std::atomic<uint64_t> s_apartSplits{0};
std::atomic<uint64_t> s_apartEntries{0};
// From this much work (a millisecond or more) searches wait for several
// threads: waking them costs some tenths of a millisecond, and slows the
// caller's next steps a little more, which a local edit's searches (a
// hundred long ones and a thousand short) would not repay.
constexpr std::size_t kParallelFrom = 16384;
std::atomic<std::size_t> s_parallelFrom{kParallelFrom};

// Where the cut set takes a cut placed at `at` and whatever comes just after
// it: the place after it. Most cuts go last, and the step past the last
// element climbs the whole tree to its end.
GR_DrawingAccess::IntersectionSet::iterator insertBefore(GR_DrawingAccess::IntersectionSet& cuts,
                                                         GR_DrawingAccess::IntersectionSet::iterator at,
                                                         const GR_DrawingAccess::Intersection& cut)
{
    const auto it = cuts.insert(at, cut);
    return it == std::prev(cuts.end()) ? cuts.end() : std::next(it);
}

// One crossing search of a batch, with what turning its crossings into cuts
// needs. Which strokes are searched against which never depends on what a
// search finds, so the searches can run apart from the walk that picks
// them, on several threads, and their cuts be entered afterwards in the
// walk's order: the cut set keeps the first of equal cuts, so that order
// alone decides which stays.
struct CrossingSearch {
    const GR_BezierPath2d* path = nullptr;   // S's
    const GR_BezierPath2d* other = nullptr;  // T's; none: S against itself
    const GR_BezierPath2d::IntervalBoxes* boxes = nullptr;
    GR_VectorStroke* rep = nullptr;   // the first of S's group
    GR_VectorStroke* repT = nullptr;  // the first of T's group
    // S and T themselves, whose line kinds mark the cuts: read only for
    // crossings found (the strokes met lie scattered in memory).
    const GR_VectorStroke* byS = nullptr;
    const GR_VectorStroke* byT = nullptr;
    double lastS = 0.0;
    // Where its crossings lie once it ran: [first, last) of `results` where
    // that is set, else of the list of the thread that ran it.
    unsigned list = 0;
    std::size_t first = 0, last = 0;
    const GR_BezierPath2d::Intersection* results = nullptr;
    // What entering its cuts reads of the strokes, read by the thread that
    // ran it once it found crossings: the strokes met lie scattered in
    // memory, and the cuts are entered one search after another.
    bool prepared = false;
    bool cutByS = false, cutByT = false;
    double lastT = 0.0;
    uint64_t serialT = 0;
    void Prepare()
    {
        cutByS = isCutting(byS);
        if (other) {
            cutByT = isCutting(byT);
            lastT = lastParameter(*other);
            serialT = repT->GetSerial();
        }
        prepared = true;
    }

    // S (the first of its group rep, its path's last parameter lastS)
    // against T, through S's tables if any.
    static CrossingSearch Pair(const GR_BezierPath2d& path, const GR_BezierPath2d::IntervalBoxes* boxes,
                               GR_VectorStroke* rep, double lastS, const GR_VectorStroke* S, GR_VectorStroke* T)
    {
        CrossingSearch pair;
        pair.path = &path;
        pair.other = &T->GetPath();
        pair.boxes = boxes;
        pair.rep = rep;
        pair.repT = *T->GetSharingStrokesBegin();
        pair.lastS = lastS;
        pair.byS = S;
        pair.byT = T;
        return pair;
    }

    // Reads the paths and the tables only and adds to `found` only: any
    // number of these may run at once on strokes no one changes meanwhile.
    void Run(GR_BezierPath2d::IntersectionVector& found) const
    {
        if (!other)
            path->GetIntersections(false, found);
        else if (boxes)
            path->GetIntersections(*other, false, *boxes, found);
        else
            path->GetIntersections(*other, false, found);
    }

    // hintT: where the last cut of a stroke met went (cuts.end() at first).
    // Strokes are met in serial order, before any newer stroke searched
    // against them, so the next such cut goes just after it, and the set
    // takes it there without a search; placed anywhere, it is placed the same.
    // S's own cuts go to own when given (see OwnCuts), to the set otherwise.
    void Enter(const GR_BezierPath2d::Intersection* r, const GR_BezierPath2d::Intersection* end,
               GR_DrawingAccess::IntersectionSet& cuts, GR_DrawingAccess::IntersectionSet::iterator& hintT,
               std::vector<GR_DrawingAccess::Intersection>* own = nullptr) const
    {
        using Intersection = GR_DrawingAccess::Intersection;
        if (r == end)
            return;
        auto enterOwn = [&](const Intersection& cut) {
            if (own)
                own->push_back(cut);
            else
                cuts.insert(cut);
        };
        const bool cutByS = prepared ? this->cutByS : isCutting(byS);
        if (!other) {
            for (; r != end; ++r)
                for (double p : {r->first.ratio, r->second.ratio})
                    if (p != 0.0 && p != lastS)
                        enterOwn(Intersection{r->first.point, rep, p, cutByS, rep->GetSerial()});
            return;
        }
        const bool cutByT = prepared ? this->cutByT : isCutting(byT);
        const double lastT = prepared ? this->lastT : lastParameter(*other);
        const uint64_t serialT = prepared ? this->serialT : repT->GetSerial();
        const uint64_t serialS = rep->GetSerial();
        for (; r != end; ++r) {
            if (r->first.ratio != 0.0 && r->first.ratio != lastS)
                enterOwn(Intersection{r->first.point, rep, r->first.ratio, cutByT, serialS});
            if (r->second.ratio != 0.0 && r->second.ratio != lastT)
                hintT = insertBefore(cuts, hintT, Intersection{r->first.point, repT, r->second.ratio, cutByS, serialT});
        }
    }
};

// The cuts of one stroke S from many of its searches, entered together: a
// long stroke crossing thousands meets them in the order of the strokes it
// crosses, not along itself, and each would take a search of the whole set.
// Put in order first (of equal cuts the first entered stays first), they go
// in one after another, each beside the last.
class OwnCuts {
public:
    std::vector<GR_DrawingAccess::Intersection>* Of(const GR_VectorStroke* rep, GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (rep != m_rep) {
            Settle(cuts);
            m_rep = rep;
        }
        return &m_cuts;
    }
    void Settle(GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (m_cuts.empty())
            return;
        const GR_DrawingAccess::IntersectionLess less;
        // A parameter that is not a number puts the cuts in no order: they
        // go in as they came, as the set always took them.
        const bool ordered = std::none_of(m_cuts.begin(), m_cuts.end(),
                                          [](const GR_DrawingAccess::Intersection& c) { return std::isnan(c.parameter); });
        if (ordered) {
            std::stable_sort(m_cuts.begin(), m_cuts.end(), less);
            auto at = cuts.lower_bound(m_cuts.front());
            for (const GR_DrawingAccess::Intersection& c : m_cuts)
                at = insertBefore(cuts, at, c);
        } else {
            for (const GR_DrawingAccess::Intersection& c : m_cuts)
                cuts.insert(c);
        }
        m_cuts.clear();
    }

private:
    const GR_VectorStroke* m_rep = nullptr;
    std::vector<GR_DrawingAccess::Intersection> m_cuts;
};

// A batch's searches. Those of a long stroke (through its tables) run at
// once, on the caller's thread, until they come to a millisecond's work;
// from there they wait, and are run on several threads and entered when
// enough are waiting (between two strokes, so a stroke's tables outlive
// its searches), before a short stroke's search and at the end. A short
// stroke's searches always run at once: a tenth of a microsecond each,
// between steps of the walk that picks them, they would cost more waiting
// (the walk, finding its data gone cold, slows by more than they take).
class CrossingSearches {
public:
    // Waiting searches from which they are run (under six megabytes; each
    // round pays a third of a millisecond for waking the threads): fewer
    // are not run until more come, and the last of a batch at its end.
    static constexpr std::size_t kFlushAt = 65536;
    // The work of a search, in searches of a short stroke against another
    // (a tenth of a microsecond each): a long stroke's, through its tables,
    // costs fifteen to sixty, more the larger the strokes it meets.
    static constexpr std::size_t kTabledWork = 64;
    // Work per thread at the least; searches per turn a thread takes.
    static constexpr std::size_t kPerThread = 1000;
    static constexpr std::size_t kPerTurn = 8;
    // The searches work on paths more than they wait on memory: unlike the
    // walks (see apartThreads), they gain from nearly every core.
    static constexpr unsigned kMaxThreads = 14;

    // Before S's searches: runs those waiting when there are enough.
    void BeginStroke(GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (m_waiting.size() >= kFlushAt)
            Flush(cuts);
        else if (m_waiting.empty() && !m_tables.empty())
            m_tables.clear();
    }
    // Tables for a long stroke's searches, kept until they have run.
    const GR_BezierPath2d::IntervalBoxes* Table(const GR_BezierPath2d& path)
    {
        m_tables.emplace_back(path);
        return m_tables.back().IsUsable() ? &m_tables.back() : nullptr;
    }
    // Before a long stroke's searches against `count` strokes: work sure to
    // come to several threads' share waits from its first search on, rather
    // than after its first millisecond has run here.
    void Expect(std::size_t count, bool tabled)
    {
        if (tabled && !m_deferring && GR_CrossingSearch::Parallel() && m_done + count * kTabledWork >= 2 * m_from)
            m_deferring = true;
    }
    void Search(const CrossingSearch& search, bool tabled, GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (tabled) {
            if (!m_deferring && m_done >= m_from && GR_CrossingSearch::Parallel())
                m_deferring = true;
            if (m_deferring) {
                m_waiting.push_back(search);
                m_work += kTabledWork;
                return;
            }
            m_done += kTabledWork;
        } else if (!m_waiting.empty()) {
            Flush(cuts);  // what waits was picked before: its cuts go first
        }
        m_found.clear();
        search.Run(m_found);
        search.Enter(m_found.data(), m_found.data() + m_found.size(), cuts, hintT(cuts));
    }
    CrossingSearches() : m_lists(keptLists()) {}
    ~CrossingSearches() { m_lists.Release(); }
    CrossingSearches(const CrossingSearches&) = delete;
    CrossingSearches& operator=(const CrossingSearches&) = delete;

    void Flush(GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (m_waiting.empty())
            return;
        const unsigned threads = threadsFor();
        if (threads <= 1) {
            m_lists.ClearAll();
            for (CrossingSearch& s : m_waiting)
                runInto(s, 0);
            const GR_BezierPath2d::Intersection* r = m_lists.Of(0).data();
            for (const CrossingSearch& s : m_waiting)
                s.Enter(r + s.first, r + s.last, cuts, hintT(cuts), m_own.Of(s.rep, cuts));
            m_own.Settle(cuts);
        } else {
            runEntering(threads, cuts);
        }
        m_waiting.clear();
        m_work = 0;
        m_tables.clear();
    }

private:
    // One list of crossings for each thread of a round. They are kept from
    // batch to batch on the thread that searches: grown afresh each time,
    // on each of the threads, they cost a crossing stroke's first pass a
    // third of its searching. A list grown past kKept goes back.
    class Lists {
    public:
        static constexpr std::size_t kKept = 4096;
        explicit Lists(Lists* kept) : m_kept(kept && !kept->m_taken ? kept : nullptr)
        {
            if (m_kept)
                m_kept->m_taken = true;
        }
        GR_BezierPath2d::IntersectionVector& Of(unsigned list) { return (m_kept ? m_kept : this)->m_lists[list]; }
        void ClearAll()
        {
            for (auto& list : (m_kept ? m_kept : this)->m_lists) {
                if (list.capacity() > kKept)
                    GR_BezierPath2d::IntersectionVector().swap(list);
                list.clear();
            }
        }
        // The kept lists, emptied, for the next batch on the thread.
        void Release()
        {
            if (!m_kept)
                return;
            ClearAll();
            m_kept->m_taken = false;
            m_kept = nullptr;
        }
        Lists() = default;

    private:
        Lists* m_kept = nullptr;
        // A batch run on the thread while another runs (a listener's, say)
        // takes lists of its own.
        bool m_taken = false;
        GR_BezierPath2d::IntersectionVector m_lists[kMaxThreads];
    };
    // Out of line, so that the thread's lists are asked for once per batch.
    [[gnu::noinline]] static Lists* keptLists()
    {
        static thread_local Lists kept;
        return &kept;
    }

    GR_DrawingAccess::IntersectionSet::iterator& hintT(GR_DrawingAccess::IntersectionSet& cuts)
    {
        if (!m_hinted) {
            m_hintT = cuts.end();
            m_hinted = true;
        }
        return m_hintT;
    }
    unsigned threadsFor() const
    {
        if (!GR_CrossingSearch::Parallel())
            return 1;
        // Asking reads the system's files each time.
        static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        return unsigned(std::max<std::size_t>(1, std::min<std::size_t>({cores, kMaxThreads, m_work / kPerThread})));
    }
    // The waiting searches run on the other threads, a turn of kPerTurn at
    // a time, while this thread enters their cuts in their order, each turn
    // once it has run (running a turn not yet taken rather than wait):
    // entering thousands of cuts takes about as long as finding them. A
    // thread's crossings go where no later search moves them (a list grows
    // into a new block rather than move what it holds).
    void runEntering(unsigned threads, GR_DrawingAccess::IntersectionSet& cuts)
    {
        m_lists.ClearAll();
        ++s_parallelRounds;
        const std::size_t count = m_waiting.size();
        const std::size_t turns = (count + kPerTurn - 1) / kPerTurn;
        std::unique_ptr<std::atomic<bool>[]> ran(new std::atomic<bool>[turns]);
        for (std::size_t t = 0; t < turns; ++t)
            ran[t].store(false, std::memory_order_relaxed);
        std::atomic<std::size_t> next{0};
        std::atomic<unsigned> lists{0};
        std::atomic<bool> abandoned{false};
        std::exception_ptr failure;
        // Each thread's crossings, in its list and then in blocks of its own.
        struct Searcher {
            GR_BezierPath2d::IntersectionVector* into;
            std::vector<GR_BezierPath2d::IntersectionVector>& more;
            GR_BezierPath2d::IntersectionVector found;
            std::size_t kept = 0;
        };
        const auto makeSearcher = [&] {
            const unsigned list = lists.fetch_add(1);
            Searcher searcher{&m_lists.Of(list), m_more[list], {}, 0};
            if (searcher.into->capacity() < Lists::kKept)
                searcher.into->reserve(Lists::kKept);
            return searcher;
        };
        const auto runTurn = [&](Searcher& searcher, std::size_t t) {
            for (std::size_t k = t * kPerTurn; k < std::min(count, (t + 1) * kPerTurn); ++k) {
                CrossingSearch& s = m_waiting[k];
                searcher.found.clear();
                s.Run(searcher.found);
                if (searcher.found.empty())
                    continue;
                GR_BezierPath2d::IntersectionVector*& into = searcher.into;
                if (into->size() + searcher.found.size() > into->capacity()) {
                    searcher.more.emplace_back().reserve(std::max(searcher.found.size(), 2 * into->capacity()));
                    into = &searcher.more.back();
                }
                s.results = into->data();
                s.first = into->size();
                into->insert(into->end(), searcher.found.begin(), searcher.found.end());
                s.last = into->size();
                searcher.kept += searcher.found.size();
                s.Prepare();
            }
            ran[t].store(true, std::memory_order_release);
        };
        // Thousands of cuts make a split of thousands of pieces on the
        // threads next: a thread done searching takes back the blocks freed
        // on other threads since it last ran (an earlier split's pieces,
        // made on it, freed there); each would walk those as it made its
        // first pieces. With fewer cuts the walk may never come, or come
        // later where it costs no wait.
        constexpr std::size_t kTakeBackFrom = 4096;
        const std::thread::id caller = std::this_thread::get_id();
        PL_WorkerPool::Run(int(threads), [&] {
            try {
                if (std::this_thread::get_id() == caller) {
                    // Rather than wait for a turn still running, this thread runs one not yet taken.
                    std::optional<Searcher> own;
                    for (std::size_t t = 0; t < turns; ++t) {
                        while (!ran[t].load(std::memory_order_acquire)) {
                            if (abandoned.load(std::memory_order_acquire))
                                return;
                            const std::size_t u = next.load(std::memory_order_relaxed) < turns ? next.fetch_add(1) : turns;
                            if (u < turns) {
                                if (!own)
                                    own.emplace(makeSearcher());
                                runTurn(*own, u);
                            } else {
                                std::this_thread::yield();
                            }
                        }
                        for (std::size_t k = t * kPerTurn; k < std::min(count, (t + 1) * kPerTurn); ++k) {
                            const CrossingSearch& s = m_waiting[k];
                            s.Enter(s.results + s.first, s.results + s.last, cuts, hintT(cuts),
                                    m_own.Of(s.rep, cuts));
                        }
                    }
                    m_own.Settle(cuts);
                    return;
                }
                Searcher searcher = makeSearcher();
                for (std::size_t t = next.fetch_add(1); t < turns && !abandoned.load(std::memory_order_relaxed);
                     t = next.fetch_add(1))
                    runTurn(searcher, t);
                if (searcher.kept * (threads - 1) >= kTakeBackFrom)
                    PL_Memory::TakeBackFreed();
            } catch (...) {
                // The other threads stop at their next turn.
                if (!abandoned.exchange(true))
                    failure = std::current_exception();
            }
        });
        for (unsigned list = 0; list < threads; ++list)
            m_more[list].clear();
        if (failure)
            std::rethrow_exception(failure);
    }
    void runInto(CrossingSearch& s, unsigned list)
    {
        GR_BezierPath2d::IntersectionVector& found = m_lists.Of(list);
        s.list = list;
        s.first = found.size();
        s.Run(found);
        s.last = found.size();
        if (s.last != s.first)
            s.Prepare();
    }

    const std::size_t m_from = s_parallelFrom;
    // The batch's cuts never lose one while it searches: the place stays valid.
    GR_DrawingAccess::IntersectionSet::iterator m_hintT;
    bool m_hinted = false;
    bool m_deferring = false;
    std::size_t m_done = 0;  // the long strokes' work run at once
    GR_BezierPath2d::IntersectionVector m_found;
    std::vector<CrossingSearch> m_waiting;
    std::size_t m_work = 0;  // theirs
    Lists m_lists;
    // The blocks a thread's list grew into while its earlier crossings were entered.
    std::vector<GR_BezierPath2d::IntersectionVector> m_more[kMaxThreads];
    std::deque<GR_BezierPath2d::IntervalBoxes> m_tables;
    OwnCuts m_own;
};
} // namespace

void GR_CrossingSearch::SetParallel(bool on) { s_parallelSearch = on; }

bool GR_CrossingSearch::Parallel() { return s_parallelSearch; }

void GR_CrossingSearch::SetParallelFrom(std::size_t work) { s_parallelFrom = work; }

std::size_t GR_CrossingSearch::ParallelFrom() { return s_parallelFrom; }

uint64_t GR_CrossingSearch::ParallelRounds() { return s_parallelRounds; }

uint64_t GR_CrossingSearch::ApartWalks() { return s_apartWalks; }

uint64_t GR_CrossingSearch::ExecutedWalks() { return s_executedWalks; }

uint64_t GR_CrossingSearch::ApartEntries() { return s_apartEntries; }

uint64_t GR_CrossingSearch::ApartCleanUps() { return s_apartCleanUps; }

uint64_t GR_CrossingSearch::ApartSplits() { return s_apartSplits; }

bool GR_DrawingAccess::IntersectionLess::operator()(const Intersection& a, const Intersection& b) const
{
    // A cut made without the serial (0, which no stroke has) reads its stroke's.
    auto key = [](const Intersection& x) { return x.serial ? x.serial : (x.stroke ? x.stroke->GetSerial() : 0); };
    const uint64_t sa = key(a), sb = key(b);
    if (sa != sb)
        return sa < sb;
    return a.parameter < b.parameter;
}

GR_LineStyle GR_DrawingAccess::BoundaryLineStyle()
{
    return GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
}

void GR_DrawingAccess::releaseOperations()
{
    if (m_pending.empty())
        m_operationMemory.release();
}

void GR_DrawingAccess::discardCancelled()
{
    // Strokes that never entered a layer belong to nobody else: free them
    // (their paths leave the drawing's registry with them). Those in layers
    // stay for the caller's undo to revert.
    std::vector<GR_VectorStroke*> orphans;
    for (const auto& [s, op] : m_pending)
        if (!s->IsLinked())
            orphans.push_back(s);
    m_pending.clear();
    releaseOperations();
    m_movedApart.clear();
    for (GR_VectorStroke* s : orphans) {
        eraseFromIndex(s);
        delete s;
    }
    // The index may miss executed strokes; the next query rebuilds it.
    delete m_index;
    m_index = nullptr;
}

void GR_DrawingAccess::BeginOperations(FillType fill)
{
    if (!m_pending.empty())
        discardCancelled();
    m_inBatch = true;
    m_fillType = fill;
    m_touched.clear();
    // A partial index made for the batches of one region stays while current.
    const bool partialCurrent = m_index && !m_indexRegion.IsEmpty() && m_drawing &&
                                m_drawing->GetModifCounter().GetValue() == m_indexStamp;
    if (!partialCurrent)
        LoadMatrix();
}

bool GR_DrawingAccess::pollCancel()
{
    // Once seen, a cancellation holds for the rest of the batch.
    if (!m_cancelled)
        m_cancelled = UT_ProgressLogger::Canceled();
    return m_cancelled;
}

void GR_DrawingAccess::EndOperations(bool cleanUpColours)
{
    if (!m_drawing)
        return;
    m_cancelled = false;
    // After a cancelled batch the index was dropped: searches need it whole.
    if (!m_index)
        LoadMatrix();
    int passes = 0;
    // Every pass's cuts, freed at once when the batch ends.
    std::pmr::monotonic_buffer_resource cutMemory;
    while (!m_pending.empty() && !pollCancel()) {
        IntersectionSet cuts(&cutMemory);
        if (passes < kMaxCutPasses && executeWhileSearching(m_pending, cuts)) {
            ++passes;
            if (pollCancel())
                continue;
        } else {
            ExecuteOperations(m_pending);
            if (pollCancel())
                continue;
            if (++passes > kMaxCutPasses) {
                settleUncut(m_pending);
                break;
            }
            FindIntersections(m_pending, cuts);
        }
        SplitStrokes(cuts, m_pending);
    }
    m_split = SplitPass();
    m_movedApart.clear();
    if (m_cancelled) {
        discardCancelled();
        return;
    }

    const LayerSet touched = m_touched;
    for (GR_Layer* layer : touched) {
        ResolveColors(layer);
        CleanUpStrokes(layer, cleanUpColours);
        CleanUpColors(layer);
    }
    for (GR_Layer* layer : touched) {
        if (!m_touched.count(layer))
            continue;
        if (layer->GetStrokeCount() == 0 && layer->GetLayerNode())
            LowLevelEraseNode(layer->GetLayerNode());
    }
    if (!touched.empty())
        m_drawing->UpdateModificationFlags();
    m_inBatch = false;
    m_indexStamp = m_drawing->GetModifCounter().GetValue();
    releaseOperations();
}

struct GR_DrawingAccess::Execution {
    // The entries of the strokes that go, each kept by its place in the map
    // (erasing by key would search the map again by serial) and whether the
    // stroke is still in the index.
    struct Dropped {
        OperationMap::iterator at;
        bool indexed;
    };
    std::vector<Dropped> dropped;
    // The operations of the map when its execution began, and how many of
    // them were looked at.
    std::size_t total = 0;
    std::size_t n = 0;
    // The layer told last how many strokes may still come: most of a
    // batch's go to one layer.
    GR_Layer* expecting = nullptr;
    // The strokes cut go before their pieces come: the joints they leave
    // empty wait for the pieces' ends at the same points.
    std::vector<GR_Layer*> keeping;
    // Whether the map was executed to its end (unless cancelled).
    bool executedAll = false;
    bool cancelled = false;
    // Set while another thread takes the strokes that go out of the index:
    // how many of the stretch's entries were carried out, the index left out.
    std::atomic<std::size_t>* carriedOut = nullptr;
    // Set for a long stretch: its strokes in the map's order, from its first
    // entry on.
    const std::vector<GR_VectorStroke*>* coming = nullptr;
    // An execution that an error ends (a listener told of a layer, memory)
    // leaves no layer keeping its emptied joints: those would stay in the
    // joints, empty, for every later reader.
    ~Execution()
    {
        for (GR_Layer* layer : keeping)
            layer->DropEmptyJoints();
    }
};

namespace {
// Entering a stroke in its layer, or taking it out, reads the stroke (its
// links, ends, waiting place, attributes and topology: most of its lines),
// its path's entry (for its box) and the joints' slots at its ends: in a
// stretch of thousands each is a cache miss, and the slots and the entry
// need the stroke first. Loaded that many strokes ahead, step by step, they
// overlap instead.
void prefetchComing(const std::vector<GR_VectorStroke*>& coming, std::size_t k,
                    const std::vector<GR_Layer::JointHint>* tailHints = nullptr)
{
    constexpr std::size_t kStroke = 16, kEntry = 8, kJoints = 8;
    const std::size_t n = coming.size();
    if (k + kStroke < n)
        coming[k + kStroke]->PrefetchWhole();
    if (k + kEntry < n)
        __builtin_prefetch(coming[k + kEntry]->GetSharedPath());
    if (k + kJoints < n) {
        const GR_VectorStroke* s = coming[k + kJoints];
        if (const GR_Layer* layer = s->IsLinked() ? s->GetHolder() : s->GetToLayer())
            layer->PrefetchJoints(*s);
        // The node a new joint goes beside.
        if (tailHints && k + kJoints < tailHints->size()) {
            const GR_Layer::JointHint& hint = (*tailHints)[k + kJoints];
            if (hint.layer)
                hint.layer->PrefetchHint(hint);
        }
    }
}
} // namespace

struct GR_DrawingAccess::PassCells {
    // placing: the cells go straight into runs for the index (see
    // GR_GeometricHashTable::PlaceRuns), rather than into cells.
    // sharingWithGoing: the strokes (by place, in order) on the paths of
    // strokes that go before the walk, and of no others.
    explicit PassCells(const std::vector<GR_VectorStroke*>& of, bool placing = false,
                       std::vector<std::size_t> sharingWithGoing = {})
        : strokes(of), cells(placing ? 0 : of.size()), refusedByLayer(of.size(), 0),
          sharingWithGoing(std::move(sharingWithGoing)), placed(placing ? of.size() : 0)
    {
    }
    PassCells(const PassCells&) = delete;
    PassCells& operator=(const PassCells&) = delete;
    ~PassCells()
    {
        for (std::size_t k = placedTaken; k < placed.size(); ++k)
            GR_GeometricHashTable::FreeRuns(placed[k].runs);
    }
    bool Placing() const { return !placed.empty(); }
    // Stroke k's cells, wherever they were made.
    std::pair<const GR_GeometricHashTable::IndexStrokeSegment*, std::size_t> Of(std::size_t k) const
    {
        if (Placing())
            return {placed[k].runs, placed[k].count};
        return {cells[k].data(), cells[k].size()};
    }
    // Takes turns of strokes until none is left, a stroke refuses the walk
    // or stop() holds; the cells are those of the index as it is. A stroke
    // its layer refuses (the execution drops it, as it would before a
    // search) is neither entered nor walked.
    template <class Stop>
    void make(const GR_GeometricHashTable& index, const GR_Box2d& region, Stop&& stop)
    {
        constexpr std::size_t kPerTurn = 16;
        const std::size_t count = strokes.size();
        for (std::size_t i = next.fetch_add(kPerTurn); i < count && !refused.load(std::memory_order_relaxed);
             i = next.fetch_add(kPerTurn)) {
            const std::size_t end = std::min(count, i + kPerTurn);
            for (std::size_t k = i; k < end; ++k) {
                const GR_VectorStroke* s = strokes[k];
                if (!GR_Layer::Takes(*s)) {
                    refusedByLayer[k] = 1;
                    continue;
                }
                // The groups of those sharing with strokes going change as
                // those are freed: they are not read.
                const bool alone = std::binary_search(sharingWithGoing.begin(), sharingWithGoing.end(), k) ||
                                   (s->GetSharingStrokesEnd() - s->GetSharingStrokesBegin() == 1 &&
                                    *s->GetSharingStrokesBegin() == s);
                if (!alone || !index.HoldsWithoutGrowing(s->GetSharedPath()->box) ||
                    (!region.IsEmpty() && !region.IsContaining(s->GetBox()))) {
                    refused.store(true, std::memory_order_release);
                    return;
                }
                if (!Placing()) {
                    index.RangeQuery(s->GetPath(), cells[k]);
                    continue;
                }
                static thread_local GR_GeometricHashTable::NodeVector made;
                made.clear();
                index.RangeQuery(s->GetPath(), made);
                placed[k] = {GR_GeometricHashTable::PlaceRuns(made), made.size()};
            }
            made.fetch_add(end - i, std::memory_order_release);
            if (stop())
                return;
        }
    }
    const std::vector<GR_VectorStroke*>& strokes;
    std::vector<GR_GeometricHashTable::NodeVector> cells;
    std::vector<char> refusedByLayer;
    const std::vector<std::size_t> sharingWithGoing;
    // Placing, each stroke's runs; those before placedTaken are the index's.
    struct Placed {
        GR_GeometricHashTable::IndexStrokeSegment* runs = nullptr;
        std::size_t count = 0;
    };
    std::vector<Placed> placed;
    std::size_t placedTaken = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> made{0};
    std::atomic<bool> refused{false};
    // Memory for the strokes' index entries, made by the first thread to claim it.
    GR_GeometricHashTable::Spare spare;
    std::atomic<bool> spareClaimed{false};
};

void GR_DrawingAccess::ExecuteOperations(OperationMap& map)
{
    Execution x;
    x.total = map.size();
    executeStretch(map.begin(), map.end(), x);
    finishExecution(map, x);
}

void GR_DrawingAccess::executeStretch(OperationMap::iterator from, OperationMap::iterator to, Execution& x)
{
    const auto unlinkKeeping = [&x](GR_VectorStroke* s) {
        GR_Layer* holder = s->IsLinked() ? s->GetHolder() : nullptr;
        if (holder && !holder->KeepsEmptyJoints()) {
            holder->KeepEmptyJoints();
            x.keeping.push_back(holder);
        }
        unlink(s);
    };
    // The other thread is told every few strokes, and of the last as this
    // returns or throws: each telling takes the count's line from it.
    constexpr std::size_t kTellEvery = 32;
    std::size_t carried = 0;
    struct Tell {
        std::atomic<std::size_t>* to;
        const std::size_t& carried;
        ~Tell()
        {
            if (to)
                to->store(carried, std::memory_order_release);
        }
    } tell{x.carriedOut, carried};
    std::size_t k = 0;
    for (auto at = from; at != to && !x.cancelled; ++at, ++k) {
        if (x.coming)
            prefetchComing(*x.coming, k);
        if (++x.n % 1000 == 0 && pollCancel()) {
            x.cancelled = true;
            break;
        }
        GR_VectorStroke* s = at->first;
        switch (at->second) {
        case Inserted:
            if (!enterComing(s, x))
                x.dropped.push_back({at, true});
            break;
        case Moved:
            announce(s->GetLayer(), Event::Modify);
            announce(s->GetToLayer(), Event::Modify);
            unlinkKeeping(s);
            eraseFromIndex(s);
            if (!s->GetToLayer()->Insert(s))
                x.dropped.push_back({at, false});
            break;
        case Erased:
            announce(s->GetToLayer(), Event::Modify);
            unlinkKeeping(s);
            if (!x.carriedOut)
                eraseFromIndex(s);
            x.dropped.push_back({at, false});
            break;
        case Discarded:
            unlinkKeeping(s);
            if (!x.carriedOut)
                eraseFromIndex(s);
            x.dropped.push_back({at, false});
            break;
        case None:
        default:
            break;
        }
        if (++carried % kTellEvery == 0 && x.carriedOut)
            x.carriedOut->store(carried, std::memory_order_release);
    }
}

bool GR_DrawingAccess::enterComing(GR_VectorStroke* s, Execution& x, const GR_Layer::JointHint* tailHint)
{
    if (s->GetToLayer() != x.expecting && x.total - x.n >= kExpectInsertsFrom) {
        x.expecting = s->GetToLayer();
        x.expecting->ExpectInserts(x.total - x.n + 1);
    }
    announce(s->GetToLayer(), Event::Modify);
    return s->GetToLayer()->Insert(s, nullptr, tailHint);
}

void GR_DrawingAccess::executeComing(OperationMap& map, const std::vector<GR_VectorStroke*>& coming, Execution& x,
                                     const std::vector<GR_Layer::JointHint>& tailHints, GR_Layer::ApartEntry* apart,
                                     const std::function<void()>& opened)
{
    // Read from the list, not the map: a step through the tree is a cache
    // miss, and the map is needed only for a stroke its layer refuses.
    const bool hinted = tailHints.size() == coming.size();
    if (apart) {
        // The polls come first, at the counts they come at one by one: the
        // strokes before a cancel go in, as they would, and none after.
        const std::size_t n0 = x.n;
        std::size_t count = coming.size();
        for (std::size_t k = 0; k < coming.size(); ++k)
            if (++x.n % 1000 == 0 && pollCancel()) {
                x.cancelled = true;
                count = k;
                break;
            }
        const std::size_t polled = x.n;
        if (!coming.empty() && coming.front()->GetToLayer())
            coming.front()->GetToLayer()->ExpectInserts(count);
        apart->Open(count);
        GR_Layer::ApartEntry* entry = nullptr;
        std::size_t k = 0;
        try {
            if (opened)
                opened();
            entry = apart->Finish() ? apart : nullptr;
            if (entry)
                ++s_apartEntries;
            for (; k < count; ++k) {
                // Their joints are found already, and the helpers write
                // what the entry writes in the strokes themselves.
                if (!entry)
                    prefetchComing(coming, k, hinted ? &tailHints : nullptr);
                x.n = n0 + k + 1;
                // Their one layer heard of them before the walk.
                const bool taken = entry ? entry->Insert(k)
                                         : enterComing(coming[k], x, hinted && tailHints[k].layer ? &tailHints[k] : nullptr);
                if (!taken)
                    x.dropped.push_back({map.find(coming[k]), true});
            }
            if (entry)
                entry->Done();
        } catch (...) {
            x.n = n0 + k + 1;
            // Whatever the helpers entered comes out again.
            apart->Undo();
            throw;
        }
        x.n = polled;
        return;
    }
    for (std::size_t k = 0; k < coming.size(); ++k) {
        prefetchComing(coming, k, hinted ? &tailHints : nullptr);
        if (++x.n % 1000 == 0 && pollCancel()) {
            x.cancelled = true;
            return;
        }
        if (!enterComing(coming[k], x, hinted && tailHints[k].layer ? &tailHints[k] : nullptr))
            x.dropped.push_back({map.find(coming[k]), true});
    }
}

void GR_DrawingAccess::executeGoing(OperationMap& map, OperationMap::iterator firstInserted, Execution& x,
                                    PassCells* ahead, GR_Layer::ApartEntry* apart)
{
    // Many strokes going: they leave their layers on this thread while
    // another takes them out of the index, trailing it, so that a cancel or
    // an error leaves both as one thread would. Nothing else reads the index
    // meanwhile, and an erase from it reads no stroke.
    constexpr std::size_t kIndexApartFrom = 1024;
    std::vector<GR_VectorStroke*> going;
    if (m_index && apartThreads() > 1) {
        for (auto at = map.begin(); at != firstInserted; ++at)
            going.push_back(at->first);
    }
    if (going.size() < kIndexApartFrom) {
        executeStretch(map.begin(), firstInserted, x);
        return;
    }
    // The listeners hear of the layers before the other thread starts: a
    // listener may read the drawing.
    const GR_Layer* told = nullptr;
    for (auto at = map.begin(); at != firstInserted; ++at)
        if (at->second == Erased && at->first->GetToLayer() != told) {
            told = at->first->GetToLayer();
            announce(at->first->GetToLayer(), Event::Modify);
        }
    std::atomic<std::size_t> carriedOut{0};
    std::atomic<bool> over{false};
    std::exception_ptr failure;
    const std::thread::id caller = std::this_thread::get_id();
    x.carriedOut = &carriedOut;
    x.coming = &going;
    // The threads beyond the index's make the cells of the pass to come:
    // their strokes are not in the layers, the index or the map being
    // changed, and the cells read only the index's grid, which no erase
    // moves. They stop with the strokes going, leaving the rest to the walk.
    std::atomic<bool> erasing{false};
    PL_WorkerPool::Run(ahead ? int(apartThreads()) : 2, [&] {
        if (std::this_thread::get_id() == caller) {
            try {
                executeStretch(map.begin(), firstInserted, x);
            } catch (...) {
                failure = std::current_exception();
            }
            over.store(true, std::memory_order_release);
            return;
        }
        if (erasing.exchange(true)) {
            // The pieces' entries take fresh memory first, in order (see
            // walkApart), then the places of the strokes going.
            if (!ahead->spareClaimed.exchange(true)) {
                try {
                    const std::size_t coming = ahead->strokes.size();
                    ahead->spare = GR_GeometricHashTable::MakeSpare(coming - std::min(coming, going.size()),
                                                                  ahead->Placing() ? 0 : 2);
                } catch (const std::bad_alloc&) {
                    // The entries then find their memory as they enter.
                }
            }
            if (apart)
                apart->HelpGather();
            try {
                ahead->make(*m_index, m_indexRegion, [&over] { return over.load(std::memory_order_acquire); });
            } catch (...) {
                // Out of memory: the walk is given up, and the pass executed and searched in turn.
                ahead->refused.store(true, std::memory_order_release);
            }
            return;
        }
        std::size_t i = 0;
        for (;;) {
            // Read before the count: once over, the count read after it is the last.
            const bool last = over.load(std::memory_order_acquire);
            const std::size_t ready = carriedOut.load(std::memory_order_acquire);
            for (; i < ready; ++i)
                eraseFromIndex(going[i]);
            if (last || i == going.size())
                return;
            std::this_thread::yield();
        }
    });
    x.carriedOut = nullptr;
    x.coming = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

void GR_DrawingAccess::dropKeptJoints(Execution& x)
{
    for (GR_Layer* layer : x.keeping)
        layer->DropEmptyJoints();
    x.keeping.clear();
}

void GR_DrawingAccess::finishExecution(OperationMap& map, Execution& x)
{
    dropKeptJoints(x);
    freeDropped(map, x);
}

void GR_DrawingAccess::freeDropped(OperationMap& map, Execution& x)
{
    // Freeing a stroke reads its place in the map, the stroke, its path's
    // entry and the registry's slot for it: each a cache miss when thousands
    // go, and each needs the one before. Loaded some strokes ahead, step by
    // step, they overlap.
    constexpr std::size_t kPlace = 12, kStroke = 8, kEntry = 4, kSlot = 2;
    const std::size_t n = x.dropped.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kPlace < n)
            __builtin_prefetch(&*x.dropped[k + kPlace].at);
        if (k + kStroke < n)
            __builtin_prefetch(x.dropped[k + kStroke].at->first);
        if (k + kEntry < n)
            __builtin_prefetch(x.dropped[k + kEntry].at->first->GetSharedPath());
        if (k + kSlot < n && m_drawing)
            if (const GR_SharedPath* entry = x.dropped[k + kSlot].at->first->GetSharedPath())
                m_drawing->PrefetchSharedPath(entry->hash);
        const Execution::Dropped& d = x.dropped[k];
        GR_VectorStroke* s = d.at->first;
        map.erase(d.at);
        if (d.indexed)
            eraseFromIndex(s);
        delete s;
    }
    x.dropped.clear();
}

void GR_DrawingAccess::FindIntersections(OperationMap& map, IntersectionSet& cuts)
{
    if (!findIntersectionsApart(map, cuts))
        findIntersectionsInTurn(map, cuts);
}

void GR_DrawingAccess::findIntersectionsInTurn(OperationMap& map, IntersectionSet& cuts)
{
    // Kept across the batch's strokes: a crossing stroke cuts thousands.
    GR_GeometricHashTable::NodeVector cells;
    std::vector<GR_VectorStroke*> candidates;
    // The strokes sharing S's path, by serial as their entry keeps them.
    std::vector<GR_VectorStroke*> group;
    CrossingSearches searches;
    // The layers S is searched in; kept from stroke to stroke, as most of a
    // batch goes to one layer.
    GR_GeometricHashTable::LayerSet layers;
    const std::unordered_set<const GR_Layer*> apartOnly = layersMovedApartInto(m_movedApart, map);
    while (!map.empty()) {
        GR_VectorStroke* S = map.begin()->first;
        const Operation state = map.begin()->second;
        group.assign(S->GetSharingStrokesBegin(), S->GetSharingStrokesEnd());
        GR_VectorStroke* rep = group.front();

        if (group.size() == 1) {
            // Its own layer only: the one it leaves, if any, is another.
            GR_Layer* to = S->GetToLayer();
            if (!(layers.size() == 1 && *layers.begin() == to)) {
                layers.clear();
                layers.insert(to);
            }
        } else {
            layers.clear();
            for (GR_VectorStroke* g : group)
                layers.insert(g->GetToLayer());
            for (GR_VectorStroke* g : group)
                if (!g->HasFlag(GR_VectorStroke::NewStroke) && g->GetToLayer() != g->GetLayer())
                    layers.erase(g->GetLayer());
        }
        for (GR_VectorStroke* g : group)
            g->ClearFlag(GR_VectorStroke::NewStroke);

        const GR_BezierPath2d& path = S->GetPath();
        const double lastS = lastParameter(path);
        // A long stroke is searched against every stroke it meets: its boxes
        // are looked up rather than walked again for each.
        bool tablesMade = false;
        const GR_BezierPath2d::IntervalBoxes* boxes = nullptr;
        searches.BeginStroke(cuts);
        // The layer S was moved apart from, if it was (0: none).
        uint64_t apartFrom = 0;
        if (!m_movedApart.empty()) {
            const auto a = m_movedApart.find(S->GetSerial());
            if (a != m_movedApart.end())
                apartFrom = a->second;
        }
        if (!m_indexRegion.IsEmpty() && !m_indexRegion.IsContaining(S->GetBox())) {
            // Beyond the partial index: the whole one, as the batch would
            // hold it now (the strokes still to be searched not in it).
            LoadMatrix();
            for (const auto& [s, op] : map)
                eraseFromIndex(s);
        }
        if (apartFrom && state == Moved && group.size() == 1 && apartOnly.count(S->GetToLayer())) {
            // Every stroke S could meet in its layer is one it is not searched against.
            insertInIndex(S);
            map.erase(map.begin());
            continue;
        }
        cells.clear();
        if (m_index)
            m_index->RangeQuery(path, cells);
        // S's cells, for entering S and its sharing strokes below.
        const uint64_t cellsGrid = m_index ? m_index->GetGrid() : 0;

        if (state == Inserted) {
            CrossingSearch self;
            self.path = &path;
            self.rep = rep;
            self.repT = rep;
            self.lastS = lastS;
            self.byS = self.byT = S;
            searches.Search(self, path.GetNumPointsOnCurve() >= kIndexedBoxesFrom, cuts);
        }

        // The strokes met, by serial; only the first of a sharing group is
        // looked at.
        // Only strokes whose box meets S's can cross it (the search below
        // finds nothing for the others); the rest keep their serial order.
        candidates.clear();
        if (m_index)
            m_index->RangeQuery(cells, candidates, layers, S->GetSharedPath()->box);
        const bool tabled = path.GetNumPointsOnCurve() >= kIndexedBoxesFrom;
        for (GR_VectorStroke* T : candidates)
            T->ClearFlag(GR_VectorStroke::Visited);
        searches.Expect(candidates.size(), tabled);
        // S has the map's lowest serial: a stroke older than S is not in it
        // (nearly every stroke met is older, and the lookup is a tree walk).
        const uint64_t oldestPending = S->GetSerial();

        for (GR_VectorStroke* T : candidates) {
            if (T->HasFlag(GR_VectorStroke::Visited))
                continue;
            bool pending = false;
            for (auto t = T->GetSharingStrokesBegin(); t != T->GetSharingStrokesEnd(); ++t) {
                (*t)->SetFlag(GR_VectorStroke::Visited);
                if ((*t)->GetSerial() >= oldestPending && map.count(*t))
                    pending = true;
            }
            if (pending || T->GetSharedPath() == S->GetSharedPath())
                continue;
            if (apartFrom) {
                const auto a = m_movedApart.find(T->GetSerial());
                if (a != m_movedApart.end() && a->second == apartFrom)
                    continue;
            }
            if (tabled && !tablesMade) {
                boxes = searches.Table(path);
                tablesMade = true;
            }
            searches.Search(CrossingSearch::Pair(path, boxes, rep, lastS, S, T), tabled, cuts);
        }

        for (GR_VectorStroke* g : group) {
            // S, alone in its group, is still the map's first entry.
            auto e = group.size() == 1 && g == S ? map.begin() : map.find(g);
            if (e == map.end())
                continue;
            if (m_index)
                m_index->Insert(g, cells, cellsGrid);
            map.erase(e);
        }
    }
    searches.Flush(cuts);
}

bool GR_DrawingAccess::executeWhileSearching(OperationMap& map, IntersectionSet& cuts)
{
    // A pass of cut strokes going and their pieces coming: the strokes that
    // go (older, so first in the map) leave their layers and the index
    // first; then the new ones are entered in their layers on this thread
    // while the walk searches them on others. The walk reads only their
    // paths, their flags and the index; entering them in their layers
    // touches only the layers and the strokes' links into them.
    // Not even the whole map makes a pass to walk: it need not be read.
    SplitPass split;
    std::swap(split, m_split);
    if (!apartWalkable(map.size()))
        return false;
    std::vector<GR_VectorStroke*> strokes;
    std::vector<GR_Layer*> layers;
    std::vector<GR_Layer::JointHint> tailHints;
    std::vector<std::size_t> sharingWithGoing;
    auto firstInserted = map.end();
    if (split.map == &map && split.entries == map.size() && !split.pieces.empty())
        firstInserted = map.find(split.pieces.front());
    const bool handedOver = firstInserted != map.end();
    if (handedOver) {
        strokes.swap(split.pieces);
        layers.swap(split.layers);
        tailHints.swap(split.tailHints);
        sharingWithGoing.swap(split.sharingWithGoing);
    } else {
        for (auto at = map.begin(); at != map.end(); ++at) {
            if (at->second == Inserted) {
                if (firstInserted == map.end()) {
                    firstInserted = at;
                    strokes.reserve(map.size());
                }
                strokes.push_back(at->first);
            } else if (firstInserted != map.end() || (at->second != Erased && at->second != Discarded)) {
                return false;
            }
        }
        for (GR_VectorStroke* s : strokes)
            if (layers.empty() || s->GetToLayer() != layers.back())
                layers.push_back(s->GetToLayer());
    }
    if (!apartWalkable(strokes.size()))
        return false;
    Execution x;
    x.total = map.size();
    // Pieces a split handed over are each alone on a path of their own, so
    // their cells can be made before the strokes they were cut from leave
    // the drawing; their ends too are sorted for the entry apart meanwhile.
    std::optional<PassCells> ahead;
    std::optional<GR_Layer::ApartEntry> apart;
    if (handedOver) {
        // Their runs are linked on one thread and kept on another (see walkApart).
        ahead.emplace(strokes, apartThreads() >= 3, std::move(sharingWithGoing));
        if (layers.size() == 1 && layers.front() && strokes.size() >= kEnterApartFrom && entryHelpers(apartThreads()) > 0 &&
            GR_Layer::ApartEntry::Takes(*layers.front()))
            apart.emplace(*layers.front(), strokes, kEntryStrips, m_index->GetGridBox());
    }
    executeGoing(map, firstInserted, x, ahead ? &*ahead : nullptr, apart ? &*apart : nullptr);
    if (ahead && m_index)
        m_index->TakeSpare(std::move(ahead->spare));
    // The listeners hear of every layer the new strokes go to before they
    // go, and before the walk's threads start: a listener may read the
    // drawing.
    for (GR_Layer* layer : layers)
        announce(layer, Event::Modify);
    // The strokes gone leave the drawing before the walk searches, as after
    // a whole execution: a piece equal to its cut stroke shares no path with
    // it in the walk. With an entry apart, the walk frees them while the
    // pieces' joints are entered; none is in the index any more.
    const bool freeInWalk =
        apart && !x.cancelled && std::none_of(x.dropped.begin(), x.dropped.end(),
                                              [](const Execution::Dropped& d) { return d.indexed; });
    if (!freeInWalk)
        freeDropped(map, x);
    const bool walked = !x.cancelled && walkApart(map, cuts, strokes, &x, ahead ? &*ahead : nullptr, &tailHints,
                                                  freeInWalk ? &*apart : nullptr, freeInWalk);
    if (!x.executedAll)
        executeStretch(firstInserted, map.end(), x);
    finishExecution(map, x);
    if (x.cancelled)
        return true;
    if (walked)
        forgetOperations(map);
    else
        findIntersectionsInTurn(map, cuts);
    return true;
}

void GR_DrawingAccess::forgetOperations(OperationMap& map)
{
    // The pending map's nodes are the batch's own memory, all freed at once
    // when the map is next empty, and nothing in them needs destroying: a
    // fresh map takes the old one's place, rather than walk the tens of
    // thousands of nodes of a crossing stroke's pass to free nothing.
    if (&map != &m_pending || map.get_allocator().resource() != &m_operationMemory) {
        map.clear();
        return;
    }
    static_assert(std::is_trivially_destructible_v<OperationMap::value_type>);
    new (&m_pending) OperationMap(&m_operationMemory);
}

bool GR_DrawingAccess::apartWalkable(std::size_t strokes) const
{
    // A stroke's turn (cells, candidates, searches, entry): the work of
    // some eight short searches.
    constexpr std::size_t kWalkWork = 8;
    return m_index && m_movedApart.empty() && GR_CrossingSearch::Parallel() && apartThreads() > 1 &&
           strokes >= 2 && strokes * kWalkWork >= GR_CrossingSearch::ParallelFrom();
}

unsigned GR_DrawingAccess::apartThreads()
{
    // More threads than this walk no faster: they wait on memory.
    constexpr unsigned kMaxThreads = 8;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, kMaxThreads);
}

bool GR_DrawingAccess::findIntersectionsApart(OperationMap& map, IntersectionSet& cuts)
{
    if (!apartWalkable(map.size()))
        return false;
    std::vector<GR_VectorStroke*> strokes;
    strokes.reserve(map.size());
    for (const auto& [s, op] : map) {
        if (op != Inserted)
            return false;
        strokes.push_back(s);
    }
    return walkApart(map, cuts, strokes, nullptr);
}

bool GR_DrawingAccess::walkApart(OperationMap& map, IntersectionSet& cuts, const std::vector<GR_VectorStroke*>& strokes,
                                 Execution* executing, PassCells* ahead,
                                 const std::vector<GR_Layer::JointHint>* tailHints, GR_Layer::ApartEntry* apart,
                                 bool freeFirst)
{
    // The walk below, one stroke after another in the map's (serial) order,
    // searches each stroke S against the index as it stands at S's turn: the
    // strokes outside the pass, and those of the pass before S, entered
    // after their own searches. When every stroke of the pass is a new one
    // alone on its path, lies inside the index's grid and region (entering
    // it moves nothing else) and none was moved apart, S's candidates are
    // those of an index holding the whole pass, less the pass's strokes from
    // S on. Then the strokes are entered first, in the walk's order (the
    // index ends as the walk leaves it), each stroke's candidates gathered
    // and searched on several threads, and the crossings entered in the
    // walk's order: the cut set keeps the first of equal cuts.
    constexpr std::size_t kPerTurn = 16;
    const std::size_t count = strokes.size();
    const unsigned threads = apartThreads();

    // Each stroke's cells, made on the threads before anything is entered
    // (some may be made already), and whether every stroke is one of such a
    // pass (the grid stays as it is while they are entered).
    std::optional<PassCells> own;
    // A pass handed over with its cells brought memory for its entries too.
    const bool entriesFresh = executing && ahead;
    if (!ahead)
        ahead = &own.emplace(strokes);
    std::vector<GR_GeometricHashTable::NodeVector>& cells = ahead->cells;
    PassCells& made = *ahead;
    const std::vector<char>& refusedByLayer = ahead->refusedByLayer;
    const std::atomic<bool>& refused = ahead->refused;
    const std::atomic<std::size_t>& cellsMade = ahead->made;
    const auto makeCells = [&] { ahead->make(*m_index, m_indexRegion, [] { return false; }); };
    // An entry that throws (memory ran out), or an execution that throws or
    // is cancelled, stops the walk, and the error goes on from here once
    // every thread has left it.
    std::atomic<bool> abandoned{false};
    // True once every stroke's cells are made and none refused the walk.
    const auto cellsReady = [&] {
        while (cellsMade.load(std::memory_order_acquire) < count) {
            if (refused.load(std::memory_order_acquire) || abandoned.load(std::memory_order_acquire))
                return false;
            std::this_thread::yield();
        }
        return !refused.load(std::memory_order_acquire);
    };

    const uint64_t grid = m_index->GetGrid();
    // Each stroke's runs as entered: its candidates are those entered
    // before it, in its cells' lists after its own runs. One thread enters
    // them in the walk's order while the others walk: a turn is walked once
    // its strokes are in, and entering later strokes only puts runs before
    // those lists' starts (and sets the previous link of the run they go
    // before, which the walk never reads), so a turn finds the very
    // candidates it would find in the whole index.
    std::vector<std::pair<const GR_GeometricHashTable::IndexStrokeSegment*, std::size_t>> runs(count);
    std::atomic<std::size_t> entered{0};
    std::exception_ptr failure;
    // A pass of new strokes has their runs linked on one thread and their
    // entries kept on another (see GR_GeometricHashTable::Link): the walkers
    // wait for the runs only, and the entries took as long again. The
    // keeper follows the strokes linked, [0, linkedEnd) once the linking
    // is over, and an error leaves out of the lists those it never kept.
    const bool keepApart = entriesFresh && ahead->Placing();
    std::atomic<bool> linkingOver{false};
    std::size_t linkedEnd = 0, keptEnd = 0;
    std::exception_ptr keepFailure;
    // The strokes [0, flagged) may carry the walk's flag, taken off after
    // it: the walk may be abandoned between tellings, or as a stroke enters.
    std::size_t flagged = 0;
    const auto enterAll = [&] {
        // The pass's entries in the memory handed over for them (see
        // GR_GeometricHashTable::SetFreshOnly), until this thread is done.
        // Kept apart, they take it on the keeper's thread, and their runs
        // are placed already.
        std::optional<FreshMemory> fresh;
        if (!keepApart)
            fresh.emplace(*m_index, entriesFresh, GR_GeometricHashTable::AllMemory);
        try {
            // Each entry's misses, ahead: the stroke and its path box, its
            // cells, their slots, then the runs at their heads.
            constexpr std::size_t kStrokeAhead = 16, kSlotsAhead = 12, kHeadsAhead = 6;
            for (std::size_t k = 0; k < count && !abandoned.load(std::memory_order_relaxed); ++k) {
                if (k + kStrokeAhead < count) {
                    strokes[k + kStrokeAhead]->PrefetchSerial();
                    __builtin_prefetch(made.Of(k + kStrokeAhead).first, 1);
                }
                if (k + kSlotsAhead < count) {
                    __builtin_prefetch(&strokes[k + kSlotsAhead]->GetSharedPath()->box);
                    const auto [first, n] = made.Of(k + kSlotsAhead);
                    m_index->PrefetchSlots(first, n);
                }
                if (k + kHeadsAhead < count) {
                    const auto [first, n] = made.Of(k + kHeadsAhead);
                    m_index->PrefetchHeads(first, n);
                }
                if (!refusedByLayer[k]) {
                    flagged = k + 1;
                    strokes[k]->ClearFlag(GR_VectorStroke::NewStroke);
                    strokes[k]->SetFlag(GR_VectorStroke::InWalkedPass);
                    if (keepApart) {
                        m_index->Link(strokes[k], made.placed[k].runs, made.placed[k].count);
                        runs[k] = made.Of(k);
                    } else {
                        runs[k] = m_index->Insert(strokes[k], cells[k], grid);
                    }
                }
                linkedEnd = k + 1;
                // Told a turn at a time (what the walkers wait for): each
                // telling takes the count's line from the walkers reading it.
                if ((k + 1) % kPerTurn == 0 || k + 1 == count)
                    entered.store(k + 1, std::memory_order_release);
            }
        } catch (...) {
            failure = std::current_exception();
            abandoned.store(true, std::memory_order_release);
        }
        linkingOver.store(true, std::memory_order_release);
    };
    const auto keepAll = [&] {
        const FreshMemory fresh(*m_index, true, GR_GeometricHashTable::EntryMemory);
        try {
            for (std::size_t k = 0;; ++k) {
                while (entered.load(std::memory_order_acquire) <= k && !linkingOver.load(std::memory_order_acquire))
                    std::this_thread::yield();
                // Not told: the linking ended, its last strokes maybe untold.
                if (entered.load(std::memory_order_acquire) <= k && k >= linkedEnd)
                    return;
                if (!refusedByLayer[k])
                    m_index->Keep(strokes[k], made.placed[k].runs, made.placed[k].count);
                keptEnd = k + 1;
            }
        } catch (...) {
            keepFailure = std::current_exception();
            abandoned.store(true, std::memory_order_release);
        }
    };
    // False when the walk is abandoned.
    const auto waitEntered = [&entered, &abandoned](std::size_t n) {
        while (entered.load(std::memory_order_acquire) < n) {
            if (abandoned.load(std::memory_order_acquire))
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    // With the execution still to come, the calling thread carries it out
    // while another enters the strokes. The strokes it drops are freed
    // after the walk, when no thread reads them any more.
    std::exception_ptr executionFailure;
    // The pieces' joints entered on threads of their own beside the walk's
    // (see GR_Layer::ApartEntry), and the strokes gone freed meanwhile:
    // the walkers wait for that, the index's entry does not.
    GR_Layer::ApartEntry* const apartEntry = executing ? apart : nullptr;
    const unsigned helpers = apartEntry ? entryHelpers(threads) : 0;
    std::atomic<bool> freed{!(executing && freeFirst)};
    const std::function<void()> freeGone = [&] {
        if (freed.load(std::memory_order_relaxed))
            return;
        freeDropped(map, *executing);
        freed.store(true, std::memory_order_release);
    };
    const auto executeRest = [&] {
        try {
            if (!apartEntry)
                freeGone();
            executeComing(map, strokes, *executing, tailHints ? *tailHints : std::vector<GR_Layer::JointHint>(),
                          apartEntry, freeGone);
            executing->executedAll = true;
            dropKeptJoints(*executing);
        } catch (...) {
            executionFailure = std::current_exception();
        }
        // Its helpers wait no more, whatever came before it was opened.
        if (apartEntry)
            apartEntry->Close();
        if (!freed.load(std::memory_order_relaxed)) {
            // An error came first: the strokes gone are freed after the walk.
            freed.store(true, std::memory_order_release);
        }
        if (executionFailure || executing->cancelled)
            abandoned.store(true, std::memory_order_release);
    };
    const std::thread::id caller = std::this_thread::get_id();

    // The searches that found crossings, by turn of kPerTurn strokes: the
    // list of the thread that walked it and where in that list they lie.
    struct Turn {
        unsigned list = 0;
        std::size_t first = 0, last = 0;
    };
    const std::size_t turns = (count + kPerTurn - 1) / kPerTurn;
    std::vector<Turn> byTurn(turns);
    struct Lists {
        std::vector<CrossingSearch> searches;
        GR_BezierPath2d::IntersectionVector found;
    };
    std::vector<Lists> lists(threads);
    // Which turns are walked, and the strokes [0, unmarked) whose mark is off.
    std::unique_ptr<std::atomic<bool>[]> walkedTurn(new std::atomic<bool>[turns]);
    for (std::size_t t = 0; t < turns; ++t)
        walkedTurn[t].store(false, std::memory_order_relaxed);
    std::size_t unmarked = 0;
    {
        std::atomic<std::size_t> next{0};
        std::atomic<unsigned> listCount{0};
        std::atomic<bool> entering{false}, keeping{false};
        // The pass's entries are freed by a thread of the walk that is not
        // entering the strokes, unless they are still being executed.
        std::atomic<bool> freeing{false};
        std::atomic<unsigned> arrived{0};
        PL_WorkerPool::Run(int(threads + helpers), [&] {
            const bool isCaller = std::this_thread::get_id() == caller;
            // The threads beyond the walk's only help the entry.
            if (!isCaller && arrived.fetch_add(1) >= threads - 1) {
                apartEntry->Help();
                return;
            }
            // With an execution, the first other thread here enters the
            // strokes in the index, and the second keeps their entries.
            const bool enters = executing ? !isCaller && !entering.exchange(true) : isCaller;
            const bool keeps = keepApart && !isCaller && !enters && !keeping.exchange(true);
            if (executing && isCaller) {
                executeRest();
            } else {
                // The walkers' threads wait for the strokes gone to be freed:
                // they enter strips of the pieces' joints meanwhile, once
                // the cells are made (the index's entry waits for those).
                makeCells();
                if (!enters && apartEntry)
                    apartEntry->HelpEnter();
            }
            if (!cellsReady()) {
                if (enters)
                    linkingOver.store(true, std::memory_order_release);
                return;
            }
            if (enters)
                enterAll();
            else if (keeps)
                keepAll();
            else if (!executing && !freeing.exchange(true))
                map.clear();
            // The strokes gone leave the registry before any search reads it.
            while (!freed.load(std::memory_order_acquire) && !abandoned.load(std::memory_order_acquire))
                std::this_thread::yield();
            // The thread that entered the strokes takes the walk's mark off
            // each turn's once every turn up to it is walked (no walker
            // reads it any more), after each of its own turns: all left to
            // the end, it was a cache miss a stroke on the calling thread.
            const auto unmark = [&] {
                if (!enters)
                    return;
                for (std::size_t t = unmarked / kPerTurn; t < turns && walkedTurn[t].load(std::memory_order_acquire);
                     ++t) {
                    const std::size_t end = std::min(flagged, (t + 1) * kPerTurn);
                    for (std::size_t k = unmarked; k < end; ++k)
                        if (!refusedByLayer[k])
                            strokes[k]->ClearFlag(GR_VectorStroke::InWalkedPass);
                    unmarked = std::max(unmarked, end);
                    if (end < (t + 1) * kPerTurn)
                        break;
                }
            };
            const unsigned list = listCount.fetch_add(1);
            Lists& mine = lists[list];
            std::vector<GR_VectorStroke*> candidates;
            // The strokes met through a sharing group already looked at:
            // few, unless many copies share a path.
            std::vector<const GR_VectorStroke*> visited;
            std::unordered_set<const GR_VectorStroke*> manyVisited;
            auto seen = [&](const GR_VectorStroke* T) {
                return manyVisited.empty() ? std::find(visited.begin(), visited.end(), T) != visited.end()
                                           : manyVisited.count(T) != 0;
            };
            auto see = [&](const GR_VectorStroke* T) {
                constexpr std::size_t kFew = 32;
                if (!manyVisited.empty()) {
                    manyVisited.insert(T);
                } else if (visited.size() < kFew) {
                    visited.push_back(T);
                } else {
                    manyVisited.insert(visited.begin(), visited.end());
                    manyVisited.insert(T);
                }
            };
            GR_GeometricHashTable::LayerSet layers;
            std::optional<GR_BezierPath2d::IntervalBoxes> table;
            // Runs a search and keeps it if it found crossings.
            auto run = [&](CrossingSearch& search) {
                search.list = list;
                search.first = mine.found.size();
                search.Run(mine.found);
                search.last = mine.found.size();
                if (search.last != search.first) {
                    search.Prepare();
                    mine.searches.push_back(search);
                }
            };
            for (std::size_t t = next.fetch_add(1); t < turns; t = next.fetch_add(1)) {
                Turn& turn = byTurn[t];
                turn.list = list;
                turn.first = mine.searches.size();
                if (!waitEntered(std::min(count, (t + 1) * kPerTurn)))
                    break;
                for (std::size_t k = t * kPerTurn; k < std::min(count, (t + 1) * kPerTurn); ++k) {
                    if (refusedByLayer[k])
                        continue;
                    GR_VectorStroke* S = strokes[k];
                    const GR_BezierPath2d& path = S->GetPath();
                    const double lastS = lastParameter(path);
                    const uint64_t serialS = S->GetSerial();
                    CrossingSearch self;
                    self.path = &path;
                    self.rep = self.repT = S;
                    self.lastS = lastS;
                    self.byS = self.byT = S;
                    run(self);

                    if (!(layers.size() == 1 && *layers.begin() == S->GetToLayer())) {
                        layers.clear();
                        layers.insert(S->GetToLayer());
                    }
                    // A stroke that was in the index already has no runs
                    // of its own in this pass: all its cells' strokes are
                    // gathered, and those of the pass from S on left below.
                    if (runs[k].first) {
                        m_index->RangeQueryBefore(runs[k].first, runs[k].second, candidates, layers,
                                                  S->GetSharedPath()->box);
                    } else if (made.Placing()) {
                        // Only new strokes: it lies in no cell.
                        candidates.clear();
                    } else {
                        // Its cells' whole lists, the pass's later strokes in them too.
                        if (!waitEntered(count))
                            break;
                        m_index->RangeQuery(cells[k], candidates, layers, S->GetSharedPath()->box);
                    }
                    const bool tabled = path.GetNumPointsOnCurve() >= kIndexedBoxesFrom;
                    const GR_BezierPath2d::IntervalBoxes* boxes = nullptr;
                    bool tablesMade = false;
                    visited.clear();
                    if (!manyVisited.empty())
                        manyVisited = {};
                    for (GR_VectorStroke* T : candidates) {
                        if (seen(T))
                            continue;
                        // The pass's strokes from S on wait for their turn.
                        bool pending = false;
                        const bool alone = T->GetSharingStrokesEnd() - T->GetSharingStrokesBegin() == 1;
                        for (auto g = T->GetSharingStrokesBegin(); g != T->GetSharingStrokesEnd(); ++g) {
                            if (!alone)
                                see(*g);
                            // The serial first: the mark of a stroke before S may be coming off.
                            if ((*g)->GetSerial() >= serialS && (*g)->HasFlag(GR_VectorStroke::InWalkedPass))
                                pending = true;
                        }
                        if (pending || T->GetSharedPath() == S->GetSharedPath())
                            continue;
                        if (tabled && !tablesMade) {
                            table.emplace(path);
                            boxes = table->IsUsable() ? &*table : nullptr;
                            tablesMade = true;
                        }
                        CrossingSearch pair = CrossingSearch::Pair(path, boxes, S, lastS, S, T);
                        run(pair);
                    }
                }
                turn.last = mine.searches.size();
                // The turn's strokes are entered and walked: their cells are
                // freed here, beside the other threads, not by the caller after.
                for (std::size_t k = t * kPerTurn; k < std::min(count, (t + 1) * kPerTurn) && !made.Placing(); ++k)
                    GR_GeometricHashTable::NodeVector().swap(cells[k]);
                walkedTurn[t].store(true, std::memory_order_release);
                unmark();
            }
            // Those walked by others meanwhile; the rest come off below.
            unmark();
        });
    }
    for (std::size_t k = unmarked; k < flagged; ++k)
        if (!refusedByLayer[k])
            strokes[k]->ClearFlag(GR_VectorStroke::InWalkedPass);
    // The runs linked are the index's now, or freed with their strokes
    // left out of it.
    if (keepFailure) {
        for (std::size_t k = keptEnd; k < linkedEnd; ++k)
            if (!refusedByLayer[k])
                m_index->Unlink(made.placed[k].runs, made.placed[k].count);
    }
    if (keepApart)
        made.placedTaken = linkedEnd;
    if (executionFailure)
        std::rethrow_exception(executionFailure);
    if (failure)
        std::rethrow_exception(failure);
    if (keepFailure)
        std::rethrow_exception(keepFailure);
    if (refused)
        return false;
    ++s_parallelRounds;
    ++s_apartWalks;
    if (executing)
        ++s_executedWalks;
    // A cancelled execution leaves the pass as its layers hold it: the walk
    // is of no use.
    if (executing && executing->cancelled)
        return true;
    // Where the last cut of a stroke met went: see CrossingSearch::Enter.
    IntersectionSet::iterator hintT = cuts.end();
    for (const Turn& turn : byTurn) {
        const Lists& from = lists[turn.list];
        for (std::size_t i = turn.first; i < turn.last; ++i) {
            const CrossingSearch& s = from.searches[i];
            const GR_BezierPath2d::Intersection* r = from.found.data();
            s.Enter(r + s.first, r + s.last, cuts, hintT);
        }
    }
    return true;
}

void GR_DrawingAccess::settleUncut(OperationMap& map)
{
    // What the last pass executed stays in its layers, indexed as if searched.
    for (const auto& [s, op] : map) {
        s->ClearFlag(GR_VectorStroke::NewStroke);
        insertInIndex(s);
    }
    map.clear();
}

namespace {
// The pieces of the representative's path from one of its cuts to the next
// (from its start, or to its end, where one is null), one for each stroke
// of the group in turn: make(g, data, ready) makes g's from data's
// attributes and ready's path, or data's path where ready is null, and
// returns it (null: no more). A polyline's piece goes ready straight from
// the whole (its points rounded, boxed and hashed as they are copied); any
// other is truncated into data first. Either way only the piece's own
// points are copied: a stroke crossed thousands of times is not copied
// whole for each piece.
template <class Make>
void makePieces(const GR_VectorStroke* representative, const std::vector<GR_VectorStroke*>& group,
                const GR_DrawingAccess::Intersection* from, const GR_DrawingAccess::Intersection* to,
                GR_StrokeData& data, Make&& make)
{
    const GR_BezierPath2d& whole = representative->GetPath();
    const double a = from ? from->parameter : 0.0;
    const double b = to ? to->parameter : lastParameter(whole);
    const GR_Point2d* fromPoint = from ? &from->point : nullptr;
    const GR_Point2d* toPoint = to ? &to->point : nullptr;
    GR_PreparedPath ready;
    if (whole.GetUniformDegree() == 1)
        ready = GR_PreparedPath::MakePolylinePiece(whole, a, b, fromPoint, toPoint);
    const bool direct = ready.entry != nullptr;
    if (!direct) {
        GR_BezierPath2dOperator::AssignTruncated(data.GetPath(), whole, a, b);
        if (data.GetPath().GetNumPointsOnCurve() < 2)
            return;
        if (from)
            data.GetPath().SetFromPoint(from->point);
        if (to)
            data.GetPath().SetToPoint(to->point);
    }
    const bool atEnds = (!from || a == std::floor(a)) && (!to || b == std::floor(b));
    for (GR_VectorStroke* g : group) {
        g->CopyAttributes(data);
        if (from)
            data.SetHeadCut(from->cutByCuttingLine);
        if (to)
            data.SetTailCut(to->cutByCuttingLine);
        // Strokes sharing the path share the piece's: each after the first
        // finds the entry the first made.
        if (direct && !ready.entry)
            ready = GR_PreparedPath::MakePolylinePiece(whole, a, b, fromPoint, toPoint);
        GR_VectorStroke* piece = make(g, data, direct ? &ready : nullptr);
        if (!piece)
            return;
        if (atEnds)
            piece->ClearFlag(GR_VectorStroke::NewStroke);
    }
}

// The strokes sharing the representative's path, by serial, each once.
void sharingGroup(const GR_VectorStroke* rep, std::vector<GR_VectorStroke*>& group)
{
    const GR_VectorStroke::SerialLess bySerial;
    group.assign(rep->GetSharingStrokesBegin(), rep->GetSharingStrokesEnd());
    std::sort(group.begin(), group.end(), bySerial);
    group.erase(std::unique(group.begin(), group.end(),
                            [&bySerial](const GR_VectorStroke* x, const GR_VectorStroke* y) {
                                return !bySerial(x, y) && !bySerial(y, x);
                            }),
                group.end());
}
} // namespace

void GR_DrawingAccess::buildPieces(GR_VectorStroke* representative, const std::vector<GR_VectorStroke*>& group,
                                   const Intersection* from, const Intersection* to, GR_StrokeData& data,
                                   OperationMap& map, bool& cancelled)
{
    const bool middle = from && to;
    std::size_t n = 0;
    makePieces(representative, group, from, to, data,
               [&](GR_VectorStroke* g, GR_StrokeData& d, GR_PreparedPath* ready) -> GR_VectorStroke* {
                   if (middle && n > 0 && n % 1000 == 0 && pollCancel()) {
                       cancelled = true;
                       return nullptr;
                   }
                   ++n;
                   GR_VectorStroke* piece = ready ? new GR_VectorStroke(d, g->GetLayer(), std::move(*ready))
                                                  : new GR_VectorStroke(d, g->GetLayer());
                   piece->SetToLayer(g->GetToLayer());
                   // The newest serial of all: its place is at the map's end.
                   map.emplace_hint(map.end(), piece, Inserted);
                   return piece;
               });
}

// Marks the group's strokes as going: those in their layers are erased,
// those still to enter one discarded. Cut strokes come by serial, older
// than every piece: each goes just before the first piece made (hint, the
// map's end until there is one) unless it is in the map already.
void GR_DrawingAccess::markCut(const std::vector<GR_VectorStroke*>& group, OperationMap& map,
                               OperationMap::iterator hint)
{
    for (GR_VectorStroke* g : group) {
        Operation& op = map.emplace_hint(hint, g, None)->second;
        if (op == None) {
            op = Erased;
        } else if (op == Inserted) {
            op = Discarded;
            eraseFromIndex(g);
        }
    }
}

// The strokes of the group marked and cut along the run of the
// representative's cuts into their pieces, on this thread; false when
// cancelled. firstPiece: the first piece of the map (its end until there is one).
bool GR_DrawingAccess::cutRun(const Intersection* const* run, std::size_t runSize,
                              const std::vector<GR_VectorStroke*>& group, GR_StrokeData& data, OperationMap& map,
                              OperationMap::iterator& firstPiece)
{
    markCut(group, map, firstPiece);
    if (firstPiece == map.end()) {
        // Pieces go after everything in the map.
        const auto last = map.empty() ? map.end() : std::prev(map.end());
        const bool done = cutPieces(run, runSize, group, data, map);
        firstPiece = last == map.end() ? map.begin() : std::next(last);
        return done;
    }
    return cutPieces(run, runSize, group, data, map);
}

bool GR_DrawingAccess::cutPieces(const Intersection* const* run, std::size_t runSize,
                                 const std::vector<GR_VectorStroke*>& group, GR_StrokeData& data, OperationMap& map)
{
    GR_VectorStroke* rep = run[0]->stroke;
    bool cancelled = false;
    buildPieces(rep, group, nullptr, run[0], data, map, cancelled);
    for (std::size_t i = 0; i + 1 < runSize; ++i) {
        buildPieces(rep, group, run[i], run[i + 1], data, map, cancelled);
        if (cancelled || pollCancel())
            return false;
    }
    buildPieces(rep, group, run[runSize - 1], nullptr, data, map, cancelled);
    return true;
}

bool GR_DrawingAccess::splitApart(const std::vector<const Intersection*>& cutsInOrder,
                                  const std::vector<std::size_t>& runStarts, OperationMap& map, std::size_t paths)
{
    // The pieces of a thousand cut strokes and more are made on several
    // threads, unentered, while this thread enters them in the order one
    // thread would have made them: their serials, their paths in the
    // registry (the first of equal paths stays) and their places in the map.
    // A run's cutting: the work of some sixteen short searches.
    constexpr std::size_t kRunWork = 16;
    // A turn a thread takes: this many runs, or this many of their
    // sections (a run of n cuts has n + 1, each a piece of every stroke of
    // its group). A long stroke's run of thousands of cuts is shared out in
    // turns of its sections, or one thread would make all its pieces while
    // this one waits for them.
    constexpr std::size_t kRunsPerTurn = 32;
    constexpr std::size_t kSectionsPerTurn = 256;
    const std::size_t runs = runStarts.size() - 1;
    // Every stroke cut is still in its layer (no search left one pending),
    // so entering the pieces touches nothing the threads read.
    if (!m_drawing || runs == 0 || runs * kRunWork < GR_CrossingSearch::ParallelFrom() || !map.empty() ||
        !GR_CrossingSearch::Parallel() || apartThreads() <= 1)
        return false;
    ++s_apartSplits;
    // A piece made, or where none is (no stroke), a poll cutPieces makes there.
    struct Built {
        std::unique_ptr<GR_VectorStroke> stroke;
        GR_PreparedPath path;
        GR_Layer* toLayer = nullptr;
        GR_Layer::JointHint tailHint;
    };
    // A turn's share of a run: its sections [first, last), those before the
    // first cut, between two and after the last numbered 0 to its cuts.
    struct Task {
        std::size_t run, first, last;
    };
    struct Turn {
        std::size_t firstTask = 0, endTask = 0;
        // Each task's group, then its pieces, one task after the other.
        std::vector<GR_VectorStroke*> groups;
        std::vector<std::size_t> groupEnds;
        std::vector<Built> pieces;
        std::vector<std::size_t> pieceEnds;
        std::atomic<bool> built{false};
    };
    const auto runOf = [&](std::size_t r) { return cutsInOrder.data() + runStarts[r]; };
    const auto runSizeOf = [&](std::size_t r) { return runStarts[r + 1] - runStarts[r]; };
    std::vector<Task> tasks;
    std::vector<std::size_t> turnStarts(1, 0);
    {
        std::size_t sections = 0;
        for (std::size_t r = 0; r < runs; ++r) {
            const std::size_t all = runSizeOf(r) + 1;
            for (std::size_t first = 0; first < all;) {
                const std::size_t last = std::min(all, first + (kSectionsPerTurn - sections));
                tasks.push_back({r, first, last});
                sections += last - first;
                first = last;
                if (sections >= kSectionsPerTurn || tasks.size() - turnStarts.back() >= kRunsPerTurn) {
                    turnStarts.push_back(tasks.size());
                    sections = 0;
                }
            }
        }
        if (turnStarts.back() != tasks.size())
            turnStarts.push_back(tasks.size());
    }
    const std::size_t turns = turnStarts.size() - 1;
    std::vector<Turn> byTurn(turns);
    for (std::size_t t = 0; t < turns; ++t) {
        byTurn[t].firstTask = turnStarts[t];
        byTurn[t].endTask = turnStarts[t + 1];
    }
    // The group of a turn's j-th task, as read before any piece was entered.
    const auto groupOf = [](const Turn& turn, std::size_t j, std::vector<GR_VectorStroke*>& group) {
        group.assign(turn.groups.begin() + std::ptrdiff_t(j ? turn.groupEnds[j - 1] : 0),
                     turn.groups.begin() + std::ptrdiff_t(turn.groupEnds[j]));
    };
    std::atomic<std::size_t> nextGroups{0};
    std::atomic<std::size_t> groupsRead{0};
    std::atomic<std::size_t> nextBuilt{0};
    std::atomic<bool> abandoned{false};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const auto fail = [&] {
        if (!failed.exchange(true))
            failure = std::current_exception();
        abandoned.store(true, std::memory_order_release);
    };
    const std::thread::id caller = std::this_thread::get_id();

    const auto readGroups = [&] {
        std::vector<GR_VectorStroke*> group;
        // A task's cut, its stroke and the stroke's path entry, loaded some
        // tasks ahead, each step once the one before is in: each is a cache
        // miss, and each needs the one before.
        constexpr std::size_t kCut = 12, kStroke = 8, kEntry = 4;
        const auto cutOf = [&](std::size_t j) { return runOf(tasks[j].run)[0]; };
        for (std::size_t t = nextGroups.fetch_add(1); t < turns; t = nextGroups.fetch_add(1)) {
            Turn& turn = byTurn[t];
            for (std::size_t j = turn.firstTask; j < turn.endTask; ++j) {
                if (j + kCut < turn.endTask)
                    __builtin_prefetch(cutOf(j + kCut));
                if (j + kStroke < turn.endTask)
                    __builtin_prefetch(cutOf(j + kStroke)->stroke);
                if (j + kEntry < turn.endTask)
                    __builtin_prefetch(&cutOf(j + kEntry)->stroke->GetSharedPath()->strokes);
                sharingGroup(cutOf(j)->stroke, group);
                turn.groups.insert(turn.groups.end(), group.begin(), group.end());
                turn.groupEnds.push_back(turn.groups.size());
            }
            groupsRead.fetch_add(1, std::memory_order_acq_rel);
        }
    };
    // The pieces of a turn's runs, made as cutPieces makes them, unentered.
    const auto build = [&] {
        GR_StrokeData data;
        std::vector<GR_VectorStroke*> group;
        for (std::size_t t = nextBuilt.fetch_add(1); t < turns && !abandoned.load(std::memory_order_acquire);
             t = nextBuilt.fetch_add(1)) {
            Turn& turn = byTurn[t];
            // Each section gives a piece for each stroke of its group, and
            // a middle one a poll after them.
            std::size_t most = 0;
            for (std::size_t j = 0; j < turn.endTask - turn.firstTask; ++j)
                most += (tasks[turn.firstTask + j].last - tasks[turn.firstTask + j].first) *
                        (turn.groupEnds[j] - (j ? turn.groupEnds[j - 1] : 0) + 1);
            turn.pieces.reserve(most);
            for (std::size_t j = 0; j < turn.endTask - turn.firstTask; ++j) {
                groupOf(turn, j, group);
                const Task& task = tasks[turn.firstTask + j];
                const Intersection* const* run = runOf(task.run);
                const std::size_t runSize = runSizeOf(task.run);
                // A middle piece's strokes are made as cutPieces makes them,
                // its polls marked where it polls.
                bool middle = false;
                bool cutTail = false;
                std::size_t n = 0;
                const auto make = [&](GR_VectorStroke* g, GR_StrokeData& d, GR_PreparedPath* ready) {
                    if (middle && n > 0 && n % 1000 == 0)
                        turn.pieces.emplace_back();
                    ++n;
                    Built b;
                    b.path = ready ? std::move(*ready) : GR_PreparedPath::Make(d.GetPath(), true);
                    b.stroke = std::make_unique<GR_VectorStroke>(d, g->GetLayer(), b.path, GR_VectorStroke::Unentered{});
                    b.toLayer = g->GetToLayer();
                    // Every joint is where it was when the split began, and
                    // stays while the cut strokes go: its new joint's place
                    // is looked for here rather than as the piece enters.
                    if (cutTail && b.toLayer && b.path.entry)
                        b.tailHint = b.toLayer->HintJoint(b.path.entry->path.GetToPoint());
                    GR_VectorStroke* piece = b.stroke.get();
                    turn.pieces.push_back(std::move(b));
                    return piece;
                };
                for (std::size_t section = task.first; section < task.last; ++section) {
                    const Intersection* from = section ? run[section - 1] : nullptr;
                    const Intersection* to = section < runSize ? run[section] : nullptr;
                    middle = from && to;
                    cutTail = to != nullptr;
                    n = 0;
                    makePieces(run[0]->stroke, group, from, to, data, make);
                    if (middle)
                        turn.pieces.emplace_back();
                }
                turn.pieceEnds.push_back(turn.pieces.size());
            }
            turn.built.store(true, std::memory_order_release);
        }
    };
    // Whether every piece was entered from the threads' records, none
    // joining the path of a stroke that stays.
    bool whole = false;
    m_split.pieces.reserve(cutsInOrder.size() + runs);
    m_split.tailHints.reserve(cutsInOrder.size() + runs);
    // This thread's part, in the runs' order. A piece that joins an entry it
    // did not make may join a cut stroke's group: from then on each group
    // is read again, and a run whose group grew is cut here.
    const auto enter = [&] {
        GR_StrokeData data;
        std::vector<GR_VectorStroke*> group, current;
        bool joined = false, joinedStaying = false, recut = false;
        // A run whose group grew is cut here at its first task; its others go.
        std::size_t recutRun = runs;
        auto firstPiece = map.end();
        for (std::size_t t = 0; t < turns; ++t) {
            Turn& turn = byTurn[t];
            while (!turn.built.load(std::memory_order_acquire)) {
                if (abandoned.load(std::memory_order_acquire))
                    return;
                std::this_thread::yield();
            }
            std::size_t p0 = 0;
            for (std::size_t j = 0; j < turn.endTask - turn.firstTask; ++j) {
                const Task& task = tasks[turn.firstTask + j];
                const std::size_t r = task.run;
                groupOf(turn, j, group);
                const std::size_t p1 = turn.pieceEnds[j];
                bool grown = false;
                if (task.first == 0 && joined) {
                    sharingGroup(runOf(r)[0]->stroke, current);
                    grown = current != group;
                }
                if (grown || recutRun == r) {
                    for (std::size_t k = p0; k < p1; ++k)
                        turn.pieces[k] = Built();
                    if (grown) {
                        recutRun = r;
                        recut = true;
                        if (!cutRun(runOf(r), runSizeOf(r), current, data, map, firstPiece))
                            return;
                    }
                    p0 = p1;
                    continue;
                }
                if (task.first == 0)
                    markCut(group, map, firstPiece);
                // Serials in a row, as the pieces' constructors would take them.
                const auto pieces = std::count_if(turn.pieces.begin() + std::ptrdiff_t(p0),
                                                  turn.pieces.begin() + std::ptrdiff_t(p1),
                                                  [](const Built& b) { return b.stroke != nullptr; });
                uint64_t serial = GR_TakeSerials(std::size_t(pieces));
                for (std::size_t k = p0; k < p1; ++k) {
                    // The registry's slot for a piece some pieces on.
                    constexpr std::size_t kSlotAhead = 8;
                    if (k + kSlotAhead < turn.pieces.size() && turn.pieces[k + kSlotAhead].path.entry)
                        m_drawing->PrefetchSharedPath(turn.pieces[k + kSlotAhead].path.entry->hash);
                    Built& b = turn.pieces[k];
                    GR_VectorStroke* piece = b.stroke.get();
                    if (!piece) {
                        if (pollCancel())
                            return;
                        continue;
                    }
                    const GR_SharedPath* fresh = b.path.entry.get();
                    piece->Enter(std::move(b.path), serial++);
                    if (piece->GetSharedPath() != fresh) {
                        joined = true;
                        // A piece equal to strokes that all go (the one it
                        // was cut from) is alone on its path once they do.
                        if (!joinedStaying && sharesOnlyWithGoing(piece, map))
                            m_split.sharingWithGoing.push_back(m_split.pieces.size());
                        else
                            joinedStaying = true;
                    }
                    piece->SetToLayer(b.toLayer);
                    const auto at = map.emplace_hint(map.end(), piece, Inserted);
                    if (firstPiece == map.end())
                        firstPiece = at;
                    b.stroke.release();
                    m_split.pieces.push_back(piece);
                    m_split.tailHints.push_back(b.tailHint);
                    if (m_split.layers.empty() || m_split.layers.back() != b.toLayer)
                        m_split.layers.push_back(b.toLayer);
                }
                p0 = p1;
            }
            // The turn's records go while they are at hand: left to the end,
            // each would be read from memory again.
            std::vector<Built>().swap(turn.pieces);
        }
        whole = !joinedStaying && !recut;
    };

    PL_WorkerPool::Run(int(apartThreads()), [&] {
        const bool isCaller = std::this_thread::get_id() == caller;
        try {
            // The registry makes its room here, while the others read the
            // groups: no thread reads it until this one enters the pieces.
            if (isCaller)
                m_drawing->ReserveSharedPaths(paths);
            else
                readGroups();
        } catch (...) {
            fail();
        }
        // Nothing enters a piece until every group is read.
        while (groupsRead.load(std::memory_order_acquire) < turns) {
            if (abandoned.load(std::memory_order_acquire))
                return;
            std::this_thread::yield();
        }
        try {
            if (isCaller)
                enter();
            else
                build();
        } catch (...) {
            fail();
        }
        if (isCaller)
            abandoned.store(true, std::memory_order_release);
    });
    if (whole && !failure) {
        m_split.map = &map;
        m_split.entries = map.size();
    } else {
        m_split = SplitPass();
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool GR_DrawingAccess::sharesOnlyWithGoing(const GR_VectorStroke* piece, const OperationMap& map)
{
    for (auto g = piece->GetSharingStrokesBegin(); g != piece->GetSharingStrokesEnd(); ++g) {
        if (*g == piece)
            continue;
        const auto at = map.find(*g);
        if (at == map.end() || at->second != Erased)
            return false;
    }
    return true;
}

void GR_DrawingAccess::SplitStrokes(IntersectionSet& cuts, OperationMap& map)
{
    // One record for every piece, its room kept from piece to piece: each
    // piece sets its path, and each stroke of the group its attributes, anew.
    m_split = SplitPass();
    GR_StrokeData data;
    // The cuts of each stroke, one run after the other: a stroke's run
    // ends where the next begins.
    std::vector<const Intersection*> cutsInOrder;
    std::vector<std::size_t> runStarts;
    cutsInOrder.reserve(cuts.size());
    for (const Intersection& cut : cuts) {
        if (cutsInOrder.empty() || cutsInOrder.back()->stroke != cut.stroke)
            runStarts.push_back(cutsInOrder.size());
        cutsInOrder.push_back(&cut);
    }
    runStarts.push_back(cutsInOrder.size());
    // Every run gives at most one piece more than its cuts, and the strokes
    // sharing a path share their pieces' paths: the registry takes them all
    // without growing step by step (a crossing stroke's batch can make
    // three times the paths the drawing held).
    const std::size_t paths = cutsInOrder.size() + runStarts.size() - 1;
    if (splitApart(cutsInOrder, runStarts, map, paths))
        return;
    if (m_drawing && !cutsInOrder.empty())
        m_drawing->ReserveSharedPaths(paths);
    std::vector<GR_VectorStroke*> group;
    const std::size_t runs = runStarts.size() - 1;
    auto firstPiece = map.end();
    for (std::size_t r = 0; r < runs; ++r) {
        // The strokes cut some runs on have their first cut, the stroke, its
        // path's entry and its points loaded ahead, each step once the one
        // before is in (see prefetchComing).
        constexpr std::size_t kCut = 24, kStroke = 16, kEntry = 8, kPoints = 4;
        if (r + kCut < runs)
            __builtin_prefetch(cutsInOrder[runStarts[r + kCut]]);
        if (r + kStroke < runs)
            __builtin_prefetch(cutsInOrder[runStarts[r + kStroke]]->stroke);
        if (r + kEntry < runs)
            __builtin_prefetch(cutsInOrder[runStarts[r + kEntry]]->stroke->GetSharedPath());
        if (r + kPoints < runs)
            cutsInOrder[runStarts[r + kPoints]]->stroke->GetPath().PrefetchPoints();
        const Intersection* const* run = cutsInOrder.data() + runStarts[r];
        sharingGroup(run[0]->stroke, group);
        if (!cutRun(run, runStarts[r + 1] - runStarts[r], group, data, map, firstPiece))
            return;
    }
}

bool GR_DrawingAccess::jointsOfOverlaps(const GR_Layer& layer, std::size_t guardSteps,
                                        std::vector<const GR_Joint*>& out)
{
    // Every joint of a dense layer is told apart and tested on several
    // threads at once, a share of the hash's slots each: each joint is a
    // node and a first stroke to load, and those of several ends a circle.
    // Nothing changes the layer meanwhile. A slot costs about what a short
    // search does: the threads are woken from as many slots as from searches.
    const std::size_t slotCount = layer.GetJointSlotCount();
    const unsigned threads = apartThreads();
    if (slotCount == 0 || slotCount < GR_CrossingSearch::ParallelFrom() || !GR_CrossingSearch::Parallel() ||
        threads <= 1)
        return false;
    const std::size_t perTurn = std::clamp<std::size_t>(slotCount / (4 * threads), 64, 4096);
    const std::size_t turns = (slotCount + perTurn - 1) / perTurn;
    std::vector<std::vector<GR_Layer::PointedJoint>> found(turns);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    PL_WorkerPool::Run(int(threads), [&] {
        try {
            std::vector<GR_Layer::PointedJoint> several, kept;
            for (std::size_t t = next.fetch_add(1); t < turns && !failed.load(std::memory_order_relaxed);
                 t = next.fetch_add(1)) {
                several.clear();
                layer.GetJointsOfSeveral(t * perTurn, std::min(slotCount, (t + 1) * perTurn), several);
                for (const GR_Layer::PointedJoint& j : several)
                    if (holdsOverlap(*j.second, guardSteps))
                        kept.push_back(j);
                found[t].swap(kept);
                kept.clear();
            }
        } catch (...) {
            if (!failed.exchange(true))
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    ++s_apartCleanUps;
    std::vector<GR_Layer::PointedJoint> all;
    for (const auto& f : found)
        all.insert(all.end(), f.begin(), f.end());
    // By point, as the layer keeps its joints.
    GR_Layer::SortByPoint(all);
    out.clear();
    out.reserve(all.size());
    for (const GR_Layer::PointedJoint& j : all)
        out.push_back(j.second);
    return true;
}

void GR_DrawingAccess::CleanUpStrokes(GR_Layer* layer, bool cleanUpColours)
{
    if (!layer)
        return;
    GR_VectorStroke::StrokeSet erase;
    std::vector<GR_VectorStroke*> copies;

    // Strokes leaving a joint with identical tangents overlap: one copy stays.
    // Only a joint whose strokes changed since a clean-up last looked at it
    // can hold such a pair; the layer keeps those joints, in point order.
    const std::size_t guardSteps = 2 * layer->GetStrokeCount() + 2;
    auto atJoint = [&](const GR_Joint& joint) {
        if (joint.IsEmpty())
            return;
        const GR_StrokeAccess f = joint.GetFirst();
        GR_StrokeAccess prev = f;
        GR_StrokeAccess cur = f.GetRightTurn();
        GR_StrokeAccess runStart = f;
        GR_VectorStroke* remembered = nullptr;
        for (std::size_t guard = 0; guard < guardSteps; ++guard) {
            if (cur.IsNull())
                break;
            if (overlapsPrevious(cur, prev, f)) {
                erase.insert(prev.GetStroke());
                if (prev.GetStroke()->GetLineStyle().GetLineType() != GR_LineStyle::NoLine)
                    remembered = prev.GetStroke();
            } else {
                if (runStart != prev && !erase.count(prev.GetStroke())) {
                    GR_VectorStroke* p = prev.GetStroke();
                    erase.insert(p);
                    if (p->GetLineStyle().GetLineType() != GR_LineStyle::NoLine)
                        remembered = p;
                    auto* copy = new GR_VectorStroke(*p);
                    GR_StrokeAccess(copy, prev.GetExtremity()).SetOutsideColor(runStart.GetOutsideColor());
                    if (remembered)
                        copy->SetLineStyle(remembered->GetLineStyle());
                    copies.push_back(copy);
                }
                runStart = cur;
                remembered = nullptr;
            }
            prev = cur;
            cur = cur.GetRightTurn();
            if (prev == f)
                break;
        }
    };
    // Each stroke learns its layer; the no-line and cutting-line strokes,
    // the only ones the colour test below can touch, are noted (the joints'
    // pairs change no existing stroke's style or colours). The layer keeps
    // both kinds of stroke, so only when every joint is to be looked at does
    // one pass over the strokes find the joints of two or more accesses (an
    // access that is its own right turn is alone, and a joint of one access
    // holds no pair), and these with them: unless the layer hashes its
    // joints, whose table names them without a step through the strokes.
    std::vector<GR_Point2d> changed;
    const bool onlyChanged = layer->TakeChangedJoints(changed);
    std::vector<GR_VectorStroke*> styled;
    // Where the joints are not many more than the strokes, most ends meet
    // others, and the pass reads the point of each: the hash names the
    // joints of several ends for less (two reads a joint). Where most ends
    // are alone, as in art never cut, the pass reads little else.
    std::vector<const GR_Joint*> several;
    const bool everyHashed = !onlyChanged && layer->FindsJointsHashed() &&
                             5 * layer->GetJoints().size() < 7 * layer->GetStrokeCount();
    // Whether several holds only joints with an overlap.
    bool severalOverlap = false;
    if (onlyChanged || everyHashed) {
        for (GR_VectorStroke* s : layer->GetStrangerStrokes())
            s->SetLayer(layer);
        styled = layer->GetLinelessStrokes();
        if (everyHashed)
            severalOverlap = jointsOfOverlaps(*layer, guardSteps, several);
        if (everyHashed && !severalOverlap)
            layer->GetJointsOfSeveral(several);
    } else {
        for (GR_VectorStroke* s : layer->GetStrokes()) {
            s->SetLayer(layer);
            if (s->IsLineless())
                styled.push_back(s);
            for (int e = 0; e < 2; ++e) {
                const GR_StrokeAccess a(s, e);
                if (s->GetRightTurnLink(e) != a)
                    changed.push_back(a.GetJointPosition());
            }
        }
        // In point order, as the layer keeps its joints; by slots of x, as a
        // dense layer has ends all over its box. Equal points find one joint,
        // whichever of them is kept. A point that is not a number makes the
        // order no order: the comparison sort decides then, as it did.
        const GR_Layer::JointLessXY less;
        const auto isNan = [](const GR_Point2d& p) { return std::isnan(p.x) || std::isnan(p.y); };
        if (std::none_of(changed.begin(), changed.end(), isNan))
            GR_SortByX(changed, [](const GR_Point2d& p) { return p.x; }, less);
        else
            std::sort(changed.begin(), changed.end(), less);
        changed.erase(std::unique(changed.begin(), changed.end(),
                                  [&less](const GR_Point2d& a, const GR_Point2d& b) {
                                      return !less(a, b) && !less(b, a);
                                  }),
                      changed.end());
    }
    // The points come in the joints' order, each once. Where the layer
    // hashes its joints each is found through the hash: a step through the
    // tree is a cache miss in a dense layer, and the steps from one changed
    // joint to the next walked most of its joints. Otherwise, while that
    // order is strict, the joint at each is found a few steps on from the
    // last one, or by a search when far off.
    const auto notANumber = [](const GR_Point2d& p) { return std::isnan(p.x) || std::isnan(p.y); };
    if (!everyHashed && !layer->FindsJointsHashed() && layer->JointsInStrictOrder() &&
        std::none_of(changed.begin(), changed.end(), notANumber)) {
        const GR_Layer::JointMap& joints = layer->GetJoints();
        const auto less = joints.key_comp();
        constexpr int kSteps = 8;
        auto it = joints.begin();
        for (const GR_Point2d& p : changed) {
            for (int step = 0; step < kSteps && it != joints.end() && less(it->first, p); ++step)
                ++it;
            if (it != joints.end() && less(it->first, p))
                it = joints.lower_bound(p);
            if (it != joints.end() && !less(p, it->first))
                atJoint(it->second);
        }
    } else {
        // Nearly every changed joint holds no overlap, and finding that is
        // some cache misses for each: many joints are told apart on several
        // threads first (nothing changes the layer until every joint has
        // been looked at), and those holding one are looked at in turn.
        constexpr std::size_t kApartFrom = 4096;
        constexpr std::size_t kPerTurn = 256;
        const std::size_t count = everyHashed ? several.size() : changed.size();
        const auto jointAt = [&](std::size_t k) {
            return everyHashed ? several[k] : layer->FindJoint(changed[k]);
        };
        std::vector<char> overlaps;
        if (!severalOverlap && count >= kApartFrom && GR_CrossingSearch::Parallel() && apartThreads() > 1) {
            overlaps.assign(count, 0);
            std::atomic<std::size_t> next{0};
            PL_WorkerPool::Run(int(apartThreads()), [&] {
                for (std::size_t i = next.fetch_add(kPerTurn); i < count; i = next.fetch_add(kPerTurn))
                    for (std::size_t k = i; k < std::min(count, i + kPerTurn); ++k)
                        if (const GR_Joint* joint = jointAt(k))
                            overlaps[k] = holdsOverlap(*joint, guardSteps);
            });
            ++s_apartCleanUps;
        }
        for (std::size_t k = 0; k < count; ++k)
            if (overlaps.empty() || overlaps[k])
                if (const GR_Joint* joint = jointAt(k))
                    atJoint(*joint);
    }

    for (GR_VectorStroke* copy : copies) {
        copy->SetToLayer(layer);
        if (!layer->Insert(copy)) {
            delete copy;
            continue;
        }
        insertInIndex(copy);
        copy->SetLayer(layer);
        const GR_LineStyle::LineType type = copy->GetLineStyle().GetLineType();
        if (type == GR_LineStyle::NoLine || type == GR_LineStyle::CuttingLine)
            styled.push_back(copy);
    }

    for (GR_VectorStroke* s : styled) {
        const GR_LineStyle::LineType type = s->GetLineStyle().GetLineType();
        const UT_SharedPtr<GR_Color>& c0 = s->GetColor(0);
        const UT_SharedPtr<GR_Color>& c1 = s->GetColor(1);
        bool match = false;
        if (cleanUpColours) {
            if (c0 == c1)
                match = true;
            else if (c0 && c1)
                match = m_ops ? c1->LookTheSame(*c0, *m_ops)
                              : c1->GetColorID() == c0->GetColorID() && c1->GetMatrix() == c0->GetMatrix();
        }
        switch (type) {
        case GR_LineStyle::NoLine:
            if (match)
                erase.insert(s);
            break;
        case GR_LineStyle::CuttingLine:
            if (!c0 && !c1)
                erase.insert(s);
            else if (!match)
                s->SetLineStyle(BoundaryLineStyle());
            break;
        default:
            break;
        }
    }

    for (GR_VectorStroke* s : erase) {
        unlink(s);
        eraseFromIndex(s);
        delete s;
    }
}
