// The stroke index's candidate search: the boxes its cell entries keep give
// the answers the strokes' own boxes give, for boxes of every side kind, and
// a stroke entered with cells worked out earlier lands where a plain insert
// puts it, also when the grid grew in between.
#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vt;

namespace {

using HT = GR_GeometricHashTable;

GR_Box2d PointBox(double x, double y)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x, y));
    return b;
}

GR_Box2d KindBox(double x0, double y0, double x1, double y1, int kinds)
{
    GR_Box2d b;
    b.Add(GR_Point2d(x0, y0), (kinds & 1) ? GR_Constants::Open : GR_Constants::Closed);
    b.Add(GR_Point2d(x1, y1), (kinds & 2) ? GR_Constants::Open : GR_Constants::Closed);
    return b;
}

std::vector<GR_VectorStroke*> Expected(const std::vector<GR_VectorStroke*>& strokes, const GR_Layer* only,
                                       const GR_Box2d& meeting)
{
    std::vector<GR_VectorStroke*> out;
    for (GR_VectorStroke* s : strokes)
        if ((!only || s->GetToLayer() == only) && meeting.IsIntersecting(s->GetBox()))
            out.push_back(s);
    std::sort(out.begin(), out.end(), GR_VectorStroke::SerialLess());
    return out;
}

TEST(CandidateSearch, KeptBoxesGiveTheStrokesOwnAnswers)
{
    GR_VectorDrawingObj d;
    GR_Layer* one = AddLayer(d);
    GR_Layer* two = AddLayer(d);
    std::vector<GR_VectorStroke*> strokes = {
        AddSegment(one, 0, 0, 10, 0),     // flat: a box of no height
        AddSegment(one, 10, 0, 10, 20),   // upright, ends on the first's end
        AddSegment(two, 5, 5, 15, 15),    // the other layer
        AddSegment(one, 20, 20, 30, 10),  // falling
        AddSegment(two, 64, 64, 130, 70), // over several cells
        AddStroke(one, MakePath({{0, 30}, Ctl(10, 50), {20, 30}})), // curved
        AddSegment(one, 12, 12, 12, 12.5),
    };
    HT t(PointBox(0, 0), 16, 16.0);
    for (GR_VectorStroke* s : strokes)
        t.Insert(s);
    HT::NodeVector cells;
    GR_Box2d all;
    all.AddClosed(GR_Point2d(-200, -200));
    all.AddClosed(GR_Point2d(200, 200));
    t.RangeQuery(all, cells, 0);
    // Meeting boxes touching the strokes' boxes at their sides, inside them,
    // missing them, of no size, and empty, with every kind of side.
    const double boxes[][4] = {
        {10, 0, 10, 0},   {10, 20, 40, 40}, {-5, -5, 0, 0},    {11, 1, 11.5, 1.5}, {15, 15, 20, 20},
        {0, 0, 200, 200}, {30, 10, 31, 11}, {12, 12.5, 13, 13}, {64, 70, 64, 70},  {131, 71, 140, 80},
        {0, 50, 20, 50},  {9.5, -1, 10, 0}, {20, 30, 20, 30},  {-1, 29, 0, 30},    {100, 60, 101, 61},
    };
    int checked = 0;
    for (const auto& b : boxes)
        for (int kinds = 0; kinds < 4; ++kinds) {
            const GR_Box2d meeting = KindBox(b[0], b[1], b[2], b[3], kinds);
            for (GR_Layer* only : {one, two}) {
                std::vector<GR_VectorStroke*> out;
                t.RangeQuery(cells, out, HT::LayerSet{only}, meeting);
                EXPECT_EQ(out, Expected(strokes, only, meeting))
                    << b[0] << "," << b[1] << " " << b[2] << "," << b[3] << " kinds " << kinds;
                ++checked;
            }
            std::vector<GR_VectorStroke*> out;
            t.RangeQuery(cells, out, HT::LayerSet{one, two}, meeting);
            EXPECT_EQ(out, Expected(strokes, nullptr, meeting));
        }
    std::vector<GR_VectorStroke*> out;
    t.RangeQuery(cells, out, HT::LayerSet{one, two}, GR_Box2d());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(checked, 15 * 4 * 2);
}

TEST(CandidateSearch, StrokesEnteredWithEarlierCellsAreFoundAsPlainInserts)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* s = AddSegment(l, 100, 100, 300, 140);
    GR_VectorStroke* far = AddSegment(l, 9000, 9000, 9100, 9000);
    const GR_Box2d probes[] = {PointBox(150, 110), PointBox(299, 139), PointBox(100, 100), PointBox(50, 50),
                               PointBox(9050, 9000)};
    for (bool grows : {false, true}) {
        HT plain(PointBox(0, 0), 32, 32.0);
        HT given(PointBox(0, 0), 32, 32.0);
        HT::NodeVector cells;
        given.RangeQuery(s->GetPath(), cells);
        const uint64_t grid = given.GetGrid();
        if (grows) {
            given.Insert(far);
            plain.Insert(far);
            ASSERT_NE(given.GetGrid(), grid);
        }
        given.Insert(s, cells, grid);
        plain.Insert(s);
        for (const GR_Box2d& p : probes) {
            HT::StrokeSet a, b;
            given.RangeQuery(p, a);
            plain.RangeQuery(p, b);
            EXPECT_EQ(a, b) << "grows " << grows << " at " << p.GetMin().x << "," << p.GetMin().y;
        }
        HT::StrokeSet near;
        given.RangeQuery(PointBox(150, 110), near);
        EXPECT_EQ(near, (HT::StrokeSet{s}));
    }
}

} // namespace
