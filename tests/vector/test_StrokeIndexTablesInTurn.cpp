// Stroke index tables made one after another, as one per drawing's batch:
// a table starts with every cell empty whatever the tables before it held,
// grew or erased, and lists only its own strokes.

#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using TurnHT = GR_GeometricHashTable;

GR_Box2d TurnPointBox(double x, double y)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x, y));
    return b;
}

int TurnCellCount(const TurnHT& t) { return t.GetRowCount() * t.GetColumnCount(); }

// The strokes listed in the table's cells, each once.
std::set<const GR_VectorStroke*> TurnListed(const TurnHT& t)
{
    std::set<const GR_VectorStroke*> out;
    for (int c = 0; c < TurnCellCount(t); ++c)
        for (const TurnHT::IndexStrokeSegment* n = t.GetCellHead(c); n; n = n->next)
            out.insert(n->stroke);
    return out;
}

} // namespace

TEST(StrokeIndexTablesInTurn, EachTableStartsEmptyAndListsOnlyItsOwnStrokes)
{
    std::mt19937 rng(7u);
    std::uniform_real_distribution<double> coord(-3000.0, 3000.0), step(-200.0, 200.0);
    // Three grid sizes, in turn and repeated, so tables of one size follow
    // tables of another; some rounds grow their grid, some erase strokes.
    const int sizes[] = {128, 128, 256, 128, 16, 256, 256, 128, 128, 16};
    for (int round = 0; round < int(std::size(sizes)); ++round) {
        GR_VectorDrawingObj d;
        GR_Layer* l = vt::AddLayer(d);
        auto t = std::make_unique<TurnHT>(TurnPointBox(0, 0), sizes[round], 64.0 / (sizes[round] / 128.0 + 0.5));
        for (int c = 0; c < TurnCellCount(*t); ++c)
            ASSERT_EQ(t->GetCellHead(c), nullptr) << "round " << round << " cell " << c;
        std::vector<GR_VectorStroke*> strokes;
        for (int k = 0; k < 60 + 40 * (round % 3); ++k) {
            const double x = coord(rng), y = coord(rng);
            GR_VectorStroke* s = vt::AddStroke(l, MakePath({{x, y}, {x + step(rng), y + step(rng)},
                                                        {x + step(rng), y + step(rng)}}));
            ASSERT_NE(s, nullptr);
            t->Insert(s);
            strokes.push_back(s);
        }
        if (round % 4 == 1) {
            // Far outside: the grid is laid out again.
            GR_VectorStroke* far = vt::AddSegment(l, 20000.0 + round, 0.0, 20100.0, 50.0);
            ASSERT_NE(far, nullptr);
            t->Insert(far);
            strokes.push_back(far);
        }
        std::set<const GR_VectorStroke*> kept(strokes.begin(), strokes.end());
        if (round % 3 == 2)
            for (std::size_t k = 0; k < strokes.size(); k += 3) {
                t->Erase(strokes[k]);
                kept.erase(strokes[k]);
            }
        EXPECT_EQ(TurnListed(*t), kept) << "round " << round;
        t.reset();
    }
}
