// One stroke index through rounds of strokes entered and erased, short and
// long (a few runs and hundreds, so the table's memory hands out and takes
// back blocks of every size): each round it lists in every cell exactly the
// runs a table that only entered the strokes kept lists there.

#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

using ChurnHT = GR_GeometricHashTable;
using Run = std::tuple<const GR_VectorStroke*, int, int>;

GR_Box2d ChurnBox(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x0, y0));
    b.AddClosed(GR_Point2d(x1, y1));
    return b;
}

// Every cell's runs; a run listed in a cell that is not its own, or with a
// box that is not its stroke's, and a list without an end, go under cell -1.
std::map<int, std::multiset<Run>> ChurnCells(const ChurnHT& t)
{
    std::map<int, std::multiset<Run>> out;
    for (int c = 0; c < t.GetRowCount() * t.GetColumnCount(); ++c) {
        // A list running on past any count the table can hold has lost its end.
        std::size_t steps = 0;
        for (const ChurnHT::IndexStrokeSegment* n = t.GetCellHead(c); n; n = n->next) {
            if (++steps > 100000) {
                out[-1].insert(Run{nullptr, c, -1});
                break;
            }
            const GR_Box2d box = n->stroke->GetSharedPath()->box;
            const bool sound = n->cell == c && n->boxed && n->box.GetMin() == box.GetMin() &&
                               n->box.GetMax() == box.GetMax();
            out[sound ? c : -1].insert(Run{n->stroke, n->first, n->end});
        }
    }
    return out;
}

} // namespace

TEST(StrokeIndexChurn, EveryCellListsTheRunsOfTheStrokesKept)
{
    std::mt19937 rng(31u);
    std::uniform_real_distribution<double> coord(-2800.0, 2800.0), unit(0.0, 1.0);
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    const GR_Box2d box = ChurnBox(-3200.0, -3200.0, 3200.0, 3200.0);
    auto t = std::make_unique<ChurnHT>(box, 128, 50.0);
    const int rows = t->GetRowCount(), columns = t->GetColumnCount();
    std::vector<GR_VectorStroke*> kept;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // New strokes: mostly short, some long zigzags over many cells (runs
        // of hundreds of bytes to tens of kilobytes), all inside the grid.
        for (int k = 0; k < 80; ++k) {
            const int points = unit(rng) < 0.15 ? 20 + int(unit(rng) * 120) : 2 + int(unit(rng) * 4);
            double x = coord(rng), y = coord(rng);
            GR_StrokeData data;
            for (int p = 0; p < points; ++p) {
                data.GetPath().Append(GR_Point2d(x, y), true);
                x = std::clamp(x + (unit(rng) - 0.5) * 700.0, -3000.0, 3000.0);
                y = std::clamp(y + (unit(rng) - 0.5) * 700.0, -3000.0, 3000.0);
            }
            auto* s = new GR_VectorStroke(data, l);
            if (!l->Insert(s)) {
                delete s;
                continue;
            }
            t->Insert(s);
            kept.push_back(s);
        }
        // Some go, in no order: their blocks are handed out again.
        std::shuffle(kept.begin(), kept.end(), rng);
        const std::size_t drop = kept.size() / 3;
        for (std::size_t k = 0; k < drop; ++k)
            t->Erase(kept[k]);
        kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(drop));
        ASSERT_EQ(t->GetRowCount(), rows);
        ASSERT_EQ(t->GetColumnCount(), columns);

        ChurnHT fresh(box, 128, 50.0);
        std::vector<GR_VectorStroke*> bySerial = kept;
        std::sort(bySerial.begin(), bySerial.end(), GR_VectorStroke::SerialLess());
        for (GR_VectorStroke* s : bySerial)
            fresh.Insert(s);
        ASSERT_EQ(fresh.GetRowCount(), rows);
        const auto got = ChurnCells(*t), want = ChurnCells(fresh);
        EXPECT_EQ(got.count(-1), 0u);
        EXPECT_TRUE(got == want);
    }
    t.reset();
}
