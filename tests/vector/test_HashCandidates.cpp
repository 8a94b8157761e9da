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

TEST(HashCandidates, TheStrokesOfThePairingQueryEachOnceBySerial)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> pos(-2000.0, 2000.0);
    std::uniform_real_distribution<double> step(-300.0, 300.0);
    GR_VectorDrawingObj d;
    GR_Layer* a = AddLayer(d);
    GR_Layer* b = AddLayer(d);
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
        HT::NodeVector cells, ranges;
        t.RangeQuery(randomPath(1 + int(rng() % 6)), cells);
        for (const HT::LayerSet& layers : searched) {
            std::set<HT::StrokeIntersection> pairs;
            t.RangeQuery(cells, ranges, pairs, layers);
            std::vector<GR_VectorStroke*> expected;
            for (const HT::StrokeIntersection& p : pairs)
                if (expected.empty() || expected.back() != p.stroke)
                    expected.push_back(p.stroke);
            std::vector<GR_VectorStroke*> strokes{nullptr}; // filled anew
            t.RangeQuery(cells, strokes, layers);
            ASSERT_EQ(strokes, expected) << "query " << q << ", layers " << layers.size();
            met += int(strokes.size());
        }
    }
    EXPECT_GT(met, 500) << "the queries meet strokes";
}

} // namespace
