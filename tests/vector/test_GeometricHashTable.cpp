#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <thread>

using namespace vt;

namespace {

using HT = GR_GeometricHashTable;

GR_Box2d PointBox(double x, double y)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x, y));
    return b;
}

TEST(GeometricHashTable, InitialGrid)
{
    HT t(PointBox(0, 0), 128, 64.0);
    EXPECT_EQ(t.GetGridBox().GetMin(), GR_Point2d(-4096, -4096));
    EXPECT_EQ(t.GetGridBox().GetMax(), GR_Point2d(4096, 4096));
    EXPECT_EQ(t.GetGridBox().GetMaxXKind(), GR_Constants::Open);
    EXPECT_EQ(t.GetGridBox().GetMinXKind(), GR_Constants::Closed);
    EXPECT_EQ(t.GetCellWidth(), 64.0);
    EXPECT_EQ(t.GetCurveThreshold(), 1024.0);
}

TEST(GeometricHashTable, CellWalkAlongARow)
{
    HT t(PointBox(4096, 4096), 128, 64.0);
    ASSERT_EQ(t.GetGridBox().GetMin(), GR_Point2d(0, 0));
    HT::NodeVector nodes;
    t.RangeQuery(GR_Segment2d(GR_Point2d(0.5, 0.5), GR_Point2d(130.5, 0.5)), nodes, 0);
    ASSERT_EQ(nodes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nodes[i].cell, i);
        EXPECT_EQ(nodes[i].first, 0);
        EXPECT_EQ(nodes[i].end, 1);
    }
}

TEST(GeometricHashTable, CellWalkThroughCorners)
{
    HT t(PointBox(4096, 4096), 128, 64.0);
    HT::NodeVector up;
    t.RangeQuery(GR_Segment2d(GR_Point2d(32, 32), GR_Point2d(96, 96)), up, 0);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].cell, 0);
    EXPECT_EQ(up[1].cell, 1 + 128);
    HT::NodeVector down;
    t.RangeQuery(GR_Segment2d(GR_Point2d(32, 96), GR_Point2d(96, 32)), down, 0);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[0].cell, 128);
    EXPECT_EQ(down[1].cell, 129);
    EXPECT_EQ(down[2].cell, 1);
}

TEST(GeometricHashTable, ConsecutiveSegmentsShareANode)
{
    HT t(PointBox(4096, 4096), 128, 64.0);
    HT::NodeVector nodes;
    t.RangeQuery(MakePath({{1, 1}, {5, 5}, {9, 1}}), nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].first, 0);
    EXPECT_EQ(nodes[0].end, 2);
}

// A path's cells are those of its segments queried one after the other into
// the same list: for points inside the grid, on its edges, on the bounds one
// cell around it and just past them, far away and not finite, with a curve
// between straight runs and points repeated.
TEST(GeometricHashTable, APathsCellsAreItsSegmentsCellsInTurn)
{
    HT t(PointBox(0, 0), 16, 64.0);
    ASSERT_EQ(t.GetGridBox().GetMin(), GR_Point2d(-512, -512));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using Points = std::vector<std::pair<GR_Point2d, bool>>; // a point, and whether it is on the curve
    auto lines = [](std::vector<GR_Point2d> points) {
        Points out;
        for (const GR_Point2d& p : points)
            out.push_back({p, true});
        return out;
    };
    std::vector<std::pair<const char*, Points>> table = {
        {"inside", lines({{1, 1}, {100, 30}, {90, -200}, {-300, -310}})},
        {"repeated points", lines({{5, 5}, {5, 5}, {70, 5}, {70, 5}, {70, 5}})},
        {"on the grid's edges", lines({{-512, -512}, {511.999, -512}, {512, 512}, {-512, 512}})},
        {"on the bounds around it", lines({{-576, 0}, {576, 0}, {576, -576}, {0, 576}, {-576, -576}})},
        {"just past them", lines({{-576.001, 10}, {0, 0}, {576.001, 3}, {100, 576.001}, {-50, -576.001}})},
        {"far away", lines({{0, 0}, {1e6, 20}, {1e6, -1e6}, {-1e9, 3}, {40, 40}})},
        {"not finite", lines({{0, 0}, {nan, 5}, {10, 10}, {inf, 0}, {20, -20}, {30, -inf}, {35, 35}})},
        {"a curve between runs",
         {{{0, 0}, true}, {{200, 10}, true}, {{230, 60}, false}, {{180, 90}, true}, {{-380, 90}, true}, {{0, 0}, true}}},
    };
    std::mt19937 random(5);
    for (int k = 0; k < 40; ++k) {
        std::vector<GR_Point2d> points;
        for (int n = 2 + int(random() % 7); n > 0; --n)
            points.push_back({double(int(random() % 1400) - 700) * 0.99, double(int(random() % 1400) - 700) * 0.99});
        table.push_back({"random", lines(points)});
    }
    for (const auto& [what, points] : table) {
        GR_BezierPath2d path;
        for (const auto& [p, on] : points)
            path.Append(p, on);
        HT::NodeVector got, want;
        t.RangeQuery(path, got);
        for (unsigned i = 0; i + 1 < path.GetNumPointsOnCurve(); ++i) {
            if (path.GetDegree(i) == 1) {
                t.RangeQuery(GR_Segment2d(path.GetFromPoint(int(i)), path.GetToPoint(int(i))), want, int(i));
                continue;
            }
            GR_Box2d box;
            path.GetBox(int(i), box);
            ASSERT_LT(box.GetPerimeter(), t.GetCurveThreshold()) << what;
            t.RangeQuery(box, want, int(i));
        }
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].cell, want[i].cell) << what << " run " << i;
            EXPECT_EQ(got[i].first, want[i].first) << what << " run " << i;
            EXPECT_EQ(got[i].end, want[i].end) << what << " run " << i;
        }
    }
}

TEST(GeometricHashTable, InsertEnlargeEraseAndHeads)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    HT t(PointBox(0, 0), 128, 64.0);
    GR_VectorStroke* a = AddSegment(l, 0, 0, 10, 0);
    GR_VectorStroke* b = AddSegment(l, 1, 1, 9, 1);
    t.Insert(a);
    t.Insert(b);
    t.Insert(a);
    EXPECT_EQ(t.GetStrokeCount(), 2u);
    const int cell = 64 + 64 * 128;
    ASSERT_NE(t.GetCellHead(cell), nullptr);
    EXPECT_EQ(t.GetCellHead(cell)->stroke, b);
    // Reaching x = 4096 with a closed side: the open upper side grows the grid.
    GR_VectorStroke* far = AddSegment(l, 4000, 0, 4096, 0);
    t.Insert(far);
    EXPECT_GT(t.GetGridBox().GetMax().x, 4096.0);
    HT::StrokeSet found;
    t.RangeQuery(PointBox(5, 0.5), found);
    EXPECT_EQ(found, (HT::StrokeSet{a, b}));
    t.Erase(b);
    found.clear();
    t.RangeQuery(PointBox(5, 0.5), found);
    EXPECT_EQ(found, (HT::StrokeSet{a}));
    GR_VectorStroke* never = AddSegment(l, 50, 50, 60, 60);
    t.Erase(never);
    EXPECT_EQ(t.GetStrokeCount(), 2u);
}

// Linking a pass's placed runs on one thread while another keeps their
// entries leaves the table as inserting them in turn: the same lists in the
// same order, the same entries for erasing and for a grown grid. Runs linked
// and never kept come out again.
TEST(GeometricHashTable, LinkedAndKeptApartAsInserted)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    HT inserted(PointBox(0, 0), 32, 64.0), apart(PointBox(0, 0), 32, 64.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-900.0, 900.0), step(-150.0, 150.0);
    std::vector<GR_VectorStroke*> strokes;
    std::vector<HT::NodeVector> cells;
    for (int i = 0; i < 400; ++i) {
        const double x = at(rng), y = at(rng);
        strokes.push_back(AddSegment(l, x, y, x + step(rng), y + step(rng)));
        cells.emplace_back();
        apart.RangeQuery(strokes.back()->GetPath(), cells.back());
    }
    std::vector<std::pair<const HT::IndexStrokeSegment*, std::size_t>> insertedRuns;
    for (std::size_t k = 0; k < strokes.size(); ++k)
        insertedRuns.push_back(inserted.Insert(strokes[k], cells[k], inserted.GetGrid()));
    std::vector<HT::IndexStrokeSegment*> placed;
    for (const HT::NodeVector& c : cells)
        placed.push_back(HT::PlaceRuns(c));
    std::atomic<std::size_t> linked{0};
    std::thread keeper([&] {
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            while (linked.load(std::memory_order_acquire) <= k)
                std::this_thread::yield();
            apart.Keep(strokes[k], placed[k], cells[k].size());
        }
    });
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        apart.Link(strokes[k], placed[k], cells[k].size());
        linked.store(k + 1, std::memory_order_release);
    }
    keeper.join();
    const HT::LayerSet layers{l};
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(apart.GetStrokeCount(), inserted.GetStrokeCount());
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            ASSERT_EQ(apart.Contains(strokes[k]), inserted.Contains(strokes[k]));
            std::vector<GR_VectorStroke*> a, b;
            HT::NodeVector own;
            inserted.RangeQuery(strokes[k]->GetPath(), own);
            inserted.RangeQuery(own, a, layers);
            apart.RangeQuery(own, b, layers);
            ASSERT_EQ(a, b) << k;
        }
    };
    same("entered");
    // Each stroke's lists hold the strokes before it in the same order.
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        std::vector<GR_VectorStroke*> a, b;
        inserted.RangeQueryBefore(insertedRuns[k].first, insertedRuns[k].second, a, layers,
                                  strokes[k]->GetSharedPath()->box);
        apart.RangeQueryBefore(placed[k], cells[k].size(), b, layers, strokes[k]->GetSharedPath()->box);
        ASSERT_EQ(a, b) << k;
    }
    for (std::size_t k = 0; k < strokes.size(); k += 2) {
        inserted.Erase(strokes[k]);
        apart.Erase(strokes[k]);
    }
    same("half erased");
    for (HT* t : {&inserted, &apart})
        t->Insert(AddSegment(l, 5000, 0, 5100, 0));
    ASSERT_TRUE(apart.HasGrown());
    same("grown");
    for (std::size_t k = 1; k < strokes.size(); k += 4) {
        inserted.Erase(strokes[k]);
        apart.Erase(strokes[k]);
    }
    same("grown and erased");

    // Linked, never kept: out of the lists again, and never in the table.
    GR_VectorStroke* unkept = AddSegment(l, -2000, -2000, -1990, -1990);
    HT::NodeVector unkeptCells;
    apart.RangeQuery(unkept->GetPath(), unkeptCells);
    HT::IndexStrokeSegment* runs = HT::PlaceRuns(unkeptCells);
    apart.Link(unkept, runs, unkeptCells.size());
    HT::StrokeSet found;
    apart.RangeQuery(PointBox(-1995, -1995), found);
    EXPECT_EQ(found, HT::StrokeSet{unkept});
    apart.Unlink(runs, unkeptCells.size());
    found.clear();
    apart.RangeQuery(PointBox(-1995, -1995), found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(apart.Contains(unkept));
    same("unlinked");
}

// Entries that take fresh memory first still take the blocks freed before
// once it is gone: a walked pass after pass takes no more memory than the
// strokes it holds.
TEST(GeometricHashTable, FreshMemoryFirstTakesTheFreedBlocksOnceItIsGone)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    HT t(PointBox(0, 0), 128, 64.0);
    const auto fill = [&](int n) {
        std::vector<GR_VectorStroke*> made;
        for (int i = 0; i < n; ++i) {
            const double x = -3000.0 + 3.0 * (i % 2000), y = -3000.0 + 20.0 * (i / 2000);
            made.push_back(AddSegment(l, x, y, x + 2.0, y + 1.0));
            t.Insert(made.back(), HT::NodeVector(), 0);
        }
        return made;
    };
    for (const auto& [spare, fresh] : {std::pair{0, true}, std::pair{1000, true}, std::pair{0, false}}) {
        SCOPED_TRACE(std::to_string(spare) + (fresh ? " fresh first" : ""));
        const std::vector<GR_VectorStroke*> gone = fill(4000);
        for (GR_VectorStroke* s : gone)
            t.Erase(s);
        const std::size_t chunks = t.GetChunkCount();
        HT::Spare given = HT::MakeSpare(spare, 2);
        const std::size_t spareChunks = given.GetChunkCount();
        t.TakeSpare(std::move(given));
        t.SetFreshOnly(fresh);
        const std::vector<GR_VectorStroke*> coming = fill(4000);
        t.SetFreshOnly(false);
        // The rest of the last chunk and the spare's, then the freed blocks.
        EXPECT_LE(t.GetChunkCount(), chunks + 1 + spareChunks);
        EXPECT_EQ(t.GetStrokeCount(), coming.size());
        // Every new stroke is found, and none of those gone.
        GR_Box2d all = PointBox(-3100.0, -3100.0);
        all.AddClosed(GR_Point2d(3100.0, -2900.0));
        HT::StrokeSet found;
        t.RangeQuery(all, found);
        EXPECT_EQ(found, HT::StrokeSet(coming.begin(), coming.end()));
        for (GR_VectorStroke* s : coming)
            t.Erase(s);
    }
}

TEST(GeometricHashTable, QueriesFarOutsideAndUnreachableBoxes)
{
    HT t(PointBox(0, 0), 16, 64.0);
    const double big = 1e300;
    HT::NodeVector nodes;
    t.RangeQuery(GR_Segment2d(GR_Point2d(-big, 10), GR_Point2d(big, 10)), nodes, 0);
    EXPECT_EQ(nodes.size(), 16u);
    nodes.clear();
    t.RangeQuery(GR_Segment2d(GR_Point2d(-big, -big), GR_Point2d(-big, big)), nodes, 0);
    EXPECT_TRUE(nodes.empty());
    GR_Box2d huge = PointBox(-big, -big);
    huge.AddClosed(GR_Point2d(big, big));
    nodes.clear();
    t.RangeQuery(huge, nodes, 0);
    EXPECT_EQ(nodes.size(), 256u);
    const double inf = std::numeric_limits<double>::infinity();
    GR_Box2d infinite = PointBox(0, 0);
    infinite.AddClosed(GR_Point2d(inf, 0));
    const GR_Box2d before = t.GetGridBox();
    t.Enlarge(infinite);
    EXPECT_EQ(t.GetGridBox().GetMax(), before.GetMax());
    // A grid of no size cannot grow: the bounded loop gives up.
    HT flat(PointBox(0, 0), 4, 0.0);
    flat.Enlarge(PointBox(10, 10));
    EXPECT_EQ(flat.GetGridBox().GetMax(), GR_Point2d(0, 0));
}

TEST(GeometricHashTable, CompositeQueryPairsAndMerges)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_Layer* other = AddLayer(d);
    HT t(PointBox(4096, 4096), 128, 64.0);
    GR_VectorStroke* s = AddStroke(l, MakePath({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}}));
    GR_VectorStroke* o = AddSegment(other, 10, 20, 60, 20);
    t.Insert(s);
    t.Insert(o);
    HT::NodeVector cells, ranges;
    t.RangeQuery(MakePath({{30, 0}, {30, 50}}), cells);
    std::set<HT::StrokeIntersection> out;
    t.RangeQuery(cells, ranges, out, {l});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->stroke, s);
    EXPECT_EQ(out.begin()->first, 0);
    EXPECT_EQ(out.begin()->end, 5);
    EXPECT_EQ(ranges.size(), 1u);
    out.clear();
    // Runs [2, 5) and [3, 4) of one stroke with one range merge.
    out.insert({s, 2, 5, 0});
    out.insert({s, 3, 4, 0});
    t.RangeQuery(HT::NodeVector{}, ranges, out, {l});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->first, 2);
    EXPECT_EQ(out.begin()->end, 5);
}

// Every stroke that passes through a query box is reported, and a stroke is
// reported only when one of its cells meets a cell of the query.
TEST(GeometricHashTable, AgreesWithBruteForce)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> pos(-3000.0, 3000.0);
    std::uniform_real_distribution<double> step(-400.0, 400.0);
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    HT t(PointBox(0, 0), 32, 64.0);
    std::vector<GR_VectorStroke*> strokes;
    for (int i = 0; i < 150; ++i) {
        GR_BezierPath2d p;
        GR_Point2d at(pos(rng), pos(rng));
        p.Append(at, true);
        const int pieces = 1 + int(rng() % 3);
        for (int k = 0; k < pieces; ++k) {
            const unsigned degree = 1 + rng() % 3;
            for (unsigned c = 1; c < degree; ++c)
                p.Append(GR_Point2d(at.x + step(rng), at.y + step(rng)), false);
            at = GR_Point2d(at.x + step(rng) * 4, at.y + step(rng) * 4);
            p.Append(at, true);
        }
        GR_VectorStroke* s = AddStroke(l, p);
        if (!s)
            continue;
        strokes.push_back(s);
        t.Insert(s);
    }
    for (int q = 0; q < 200; ++q) {
        GR_Box2d box = PointBox(pos(rng) * 1.5, pos(rng) * 1.5);
        box.AddClosed(GR_Point2d(box.GetMin().x + std::abs(step(rng)), box.GetMin().y + std::abs(step(rng))));
        HT::StrokeSet found;
        t.RangeQuery(box, found);
        for (GR_VectorStroke* s : strokes) {
            const GR_BezierPath2d& p = s->GetPath();
            bool touches = false;
            const double last = double(p.GetNumPointsOnCurve() - 1);
            for (int i = 0; i <= 400 && !touches; ++i)
                touches = box.IsContaining(p.Evaluate(last * i / 400.0));
            if (touches) {
                EXPECT_TRUE(found.count(s)) << "query " << q;
            }
            if (found.count(s)) {
                // Within one cell of the box in both directions.
                GR_Box2d near = box;
                near.Enlarge(std::max(t.GetCellWidth(), t.GetCellHeight()) * 1.01 + t.GetCurveThreshold());
                EXPECT_TRUE(near.IsIntersecting(s->GetBox()));
            }
        }
    }
}

// Curves reaching far past the grid are halved only where their pieces can
// still meet a cell: the results are those of halving them all the way, which
// for these curves would take billions of pieces.
TEST(GeometricHashTable, CurvesFarBeyondTheGridAreHalvedOnlyNearIt)
{
    auto curve = [](std::initializer_list<GR_Point2d> pts) {
        GR_BezierPath2d p;
        const std::vector<GR_Point2d> v(pts);
        for (std::size_t i = 0; i < v.size(); ++i)
            p.Append(v[i], i == 0 || i + 1 == v.size());
        return p;
    };
    auto cells = [](const HT::NodeVector& nodes) {
        std::set<int> c;
        for (const auto& n : nodes)
            c.insert(n.cell);
        return c;
    };
    HT t(PointBox(0, 0), 16, 64.0);
    ASSERT_EQ(t.GetGridBox().GetMin(), GR_Point2d(-512, -512));
    std::set<int> row8;
    for (int c = 0; c < 16; ++c)
        row8.insert(8 * 16 + c);

    // Straight through row 8, far past both sides.
    const GR_BezierPath2d across = curve({{-1e12, 10}, {0, 10}, {1e12, 10}});
    HT::NodeVector nodes;
    t.RangeQuery(across, nodes);
    EXPECT_EQ(cells(nodes), row8);
    nodes.clear();
    t.RangeQuery(across, 5.0, nodes);
    EXPECT_EQ(cells(nodes), row8);
    // Wholly outside, and a spike out of the grid and back onto its top row.
    nodes.clear();
    t.RangeQuery(curve({{1e12, 0}, {2e12, 1e12}, {2.5e12, -1e12}, {3e12, 0}}), nodes);
    EXPECT_TRUE(nodes.empty());
    nodes.clear();
    t.RangeQuery(curve({{-500, 500}, {-500, 1e13}, {-480, 1e13}, {-480, 500}}), nodes);
    EXPECT_EQ(cells(nodes), (std::set<int>{15 * 16}));

    // The stroke sets, through both query forms.
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* onRow = AddSegment(l, 0, 0, 10, 10);
    GR_VectorStroke* above = AddSegment(l, 0, 300, 10, 310);
    t.Insert(onRow);
    t.Insert(above);
    HT::StrokeSet found;
    t.RangeQuery(across, found);
    EXPECT_EQ(found, (HT::StrokeSet{onRow}));
    found.clear();
    t.RangeQuery(across, 5.0, found);
    EXPECT_EQ(found, (HT::StrokeSet{onRow}));

    // A grid too far out to have any size has no cell to enter.
    HT lost(PointBox(3e38, 3e38), 16, 64.0);
    ASSERT_EQ(lost.GetCellWidth(), 0.0);
    nodes.clear();
    lost.RangeQuery(curve({{-300, 0}, {0, 600}, {300, 0}}), nodes);
    EXPECT_TRUE(nodes.empty());
}

} // namespace
