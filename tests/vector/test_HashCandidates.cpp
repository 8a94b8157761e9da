// The crossing search's candidates: the strokes of the searched layers met
// by a path's cells, each once and by serial, as the pairing query gives
// them run by run.
#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace vt;

namespace {

using HT = GR_GeometricHashTable;

// A drawing of two layers.
struct TwoLayers {
    GR_VectorDrawingObj d;
    GR_Layer* a = AddLayer(d);
    GR_Layer* b = AddLayer(d);
};

// The square of that half side about the origin.
GR_Box2d CentredSquare(double half)
{
    GR_Box2d box;
    box.AddClosed(GR_Point2d(-half, -half));
    box.AddClosed(GR_Point2d(half, half));
    return box;
}

// The strokes of the layers met by the cells, each once and by serial, as
// the pairing query gives them run by run.
std::vector<GR_VectorStroke*> ByPairingQuery(const HT& t, const HT::NodeVector& cells, const HT::LayerSet& layers)
{
    HT::NodeVector ranges;
    std::set<HT::StrokeIntersection> pairs;
    t.RangeQuery(cells, ranges, pairs, layers);
    std::vector<GR_VectorStroke*> out;
    for (const HT::StrokeIntersection& p : pairs)
        if (out.empty() || out.back() != p.stroke)
            out.push_back(p.stroke);
    return out;
}

TEST(HashCandidates, TheStrokesOfThePairingQueryEachOnceBySerial)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> pos(-2000.0, 2000.0);
    std::uniform_real_distribution<double> step(-300.0, 300.0);
    TwoLayers two;
    GR_Layer* a = two.a;
    GR_Layer* b = two.b;
    GR_Box2d start;
    start.AddClosed(GR_Point2d(0, 0));
    HT t(start, 32, 64.0);
    auto randomPath = [&](int pieces) {
        GR_BezierPath2d p;
        GR_Point2d at(pos(rng), pos(rng));
        p.Append(at, true);
        for (int k = 0; k < pieces; ++k) {
            if (rng() % 2)
                p.Append(GR_Point2d(at.x + step(rng), at.y + step(rng)), false);
            at = GR_Point2d(at.x + step(rng) * 3, at.y + step(rng) * 3);
            p.Append(at, true);
        }
        return p;
    };
    for (int i = 0; i < 400; ++i)
        if (GR_VectorStroke* s = AddStroke(i % 3 ? a : b, randomPath(1 + int(rng() % 4))))
            t.Insert(s);
    const std::vector<HT::LayerSet> searched = {{a}, {b}, {a, b}, {}};
    int met = 0;
    for (int q = 0; q < 120; ++q) {
        HT::NodeVector cells;
        t.RangeQuery(randomPath(1 + int(rng() % 6)), cells);
        for (const HT::LayerSet& layers : searched) {
            const std::vector<GR_VectorStroke*> expected = ByPairingQuery(t, cells, layers);
            std::vector<GR_VectorStroke*> strokes{nullptr}; // filled anew
            t.RangeQuery(cells, strokes, layers);
            ASSERT_EQ(strokes, expected) << "query " << q << ", layers " << layers.size();
            met += int(strokes.size());
        }
    }
    EXPECT_GT(met, 500) << "the queries meet strokes";
}

// A stroke's candidates among the strokes entered before it, read after
// more came in over its cells: what the query over its cells gave just
// before it was entered. Short and long paths (past the few cells walked
// one by one), paths back over their own cells, two layers searched apart
// and together.
TEST(HashCandidates, TheStrokesEnteredBeforeAStrokeAreThoseItsCellsHeldThen)
{
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> pos(-1500.0, 1500.0);
    std::uniform_real_distribution<double> step(-200.0, 200.0);
    TwoLayers two;
    GR_Layer* a = two.a;
    GR_Layer* b = two.b;
    HT t(CentredSquare(4000), 40, 128.0);
    auto randomPath = [&](int pieces, bool back) {
        GR_BezierPath2d p;
        GR_Point2d at(pos(rng), pos(rng));
        const GR_Point2d first = at;
        p.Append(at, true);
        for (int k = 0; k < pieces; ++k) {
            if (rng() % 3 == 0)
                p.Append(GR_Point2d(at.x + step(rng), at.y + step(rng)), false);
            at = GR_Point2d(at.x + step(rng) * 2, at.y + step(rng) * 2);
            p.Append(at, true);
        }
        if (back)
            p.Append(GR_Point2d(first.x + 3.0, first.y - 2.0), true);
        return p;
    };
    for (int i = 0; i < 300; ++i)
        if (GR_VectorStroke* s = AddStroke(i % 3 ? a : b, randomPath(1 + int(rng() % 3), false)))
            t.Insert(s);
    struct Entered {
        GR_VectorStroke* stroke;
        std::pair<const HT::IndexStrokeSegment*, std::size_t> runs;
        std::vector<GR_VectorStroke*> before[2];
    };
    const HT::LayerSet searched[2] = {{a}, {a, b}};
    std::vector<Entered> entered;
    std::size_t many = 0;
    for (int i = 0; i < 80; ++i) {
        GR_VectorStroke* s = AddStroke(i % 4 ? a : b, randomPath(i % 5 == 0 ? 12 : 1 + int(rng() % 3), i % 2 == 0));
        if (!s)
            continue;
        HT::NodeVector cells;
        t.RangeQuery(s->GetPath(), cells);
        many += cells.size() > 16;
        Entered e{s, {}, {}};
        for (int l = 0; l < 2; ++l)
            t.RangeQuery(cells, e.before[l], searched[l], s->GetSharedPath()->box);
        e.runs = t.Insert(s, cells, t.GetGrid());
        ASSERT_NE(e.runs.first, nullptr);
        ASSERT_EQ(e.runs.second, cells.size());
        entered.push_back(e);
    }
    EXPECT_GT(many, 5u) << "long paths walk their cells' lists side by side";
    EXPECT_FALSE(t.HasGrown()) << "every stroke went in without moving the others";
    std::size_t met = 0;
    for (const Entered& e : entered)
        for (int l = 0; l < 2; ++l) {
            std::vector<GR_VectorStroke*> got{nullptr};
            t.RangeQueryBefore(e.runs.first, e.runs.second, got, searched[l], e.stroke->GetSharedPath()->box);
            EXPECT_EQ(got, e.before[l]) << "stroke " << e.stroke->GetSerial() << ", layers " << l;
            met += got.size();
        }
    EXPECT_GT(met, 300u) << "the queries meet strokes";
    // A stroke entered again keeps its runs and gives none.
    HT::NodeVector cells;
    t.RangeQuery(entered.front().stroke->GetPath(), cells);
    EXPECT_EQ(t.Insert(entered.front().stroke, cells, t.GetGrid()).first, nullptr);
}

} // namespace

// A long stroke over dense art meets thousands of cells and strokes, whose
// serials lie far apart (strokes made between them elsewhere): each once and
// by serial still, as the pairing query gives them.
TEST(HashCandidates, ALongPathMeetsThousandsOfStrokesEachOnceBySerial)
{
    TwoLayers two;
    GR_Layer* a = two.a;
    GR_Layer* b = two.b;
    HT t(CentredSquare(2000), 32, 64.0);
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> jitter(-6.0, 6.0);
    constexpr int kSide = 80;
    const double cell = 4000.0 / kSide;
    for (int i = 0; i < kSide * kSide; ++i) {
        // Serials some 2^36 apart every thousand strokes, low bits and all.
        if (i % 1000 == 999)
            GR_TakeSerials((std::size_t(1) << 36) + 999983 * std::size_t(i));
        const double x = -2000.0 + (i % kSide) * cell, y = -2000.0 + (i / kSide) * cell;
        GR_BezierPath2d p;
        p.Append(GR_Point2d(x + jitter(rng), y + jitter(rng)), true);
        p.Append(GR_Point2d(x + cell * 0.6, y + cell * 0.5 + jitter(rng)), true);
        if (GR_VectorStroke* s = AddStroke(i % 5 ? a : b, p))
            t.Insert(s);
    }
    GR_BezierPath2d zigzag;
    for (int i = 0; i <= 120; ++i)
        zigzag.Append(GR_Point2d(-2050.0 + i * 34.0, (i % 2 ? 1950.0 : -1950.0) - i * 2.0), true);
    HT::NodeVector cells;
    t.RangeQuery(zigzag, cells);
    EXPECT_GT(cells.size(), 1024u);
    for (const HT::LayerSet& layers : {HT::LayerSet{a}, HT::LayerSet{b}, HT::LayerSet{a, b}}) {
        std::vector<GR_VectorStroke*> strokes{nullptr};
        t.RangeQuery(cells, strokes, layers);
        EXPECT_GT(strokes.size(), 1024u);
        EXPECT_EQ(strokes, ByPairingQuery(t, cells, layers)) << "layers " << layers.size();
    }
}
