// The pieces a batch cuts are searched again, like any new stroke: they are
// cut where they meet what the layer already held without being cut there
// (a drawing as loaded, a crossing left by a batch that stopped), so what
// the batch leaves meets only at stroke ends.

#include "EditHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct HeldCase {
    const char* name;
    // The stroke the layer holds, uncut, against the diagonal (0,0)-(100,100).
    double x0, y0, x1, y1;
    // Where the diagonal's piece beyond the batch's cut meets it.
    GR_Point2d meeting;
    // Strokes after the batch, and stroke ends at the meeting point.
    std::size_t strokes;
    std::size_t endsAtMeeting;
};

class BatchRecuts : public ::testing::TestWithParam<HeldCase> {};

std::size_t endsAt(const GR_Layer* layer, const GR_Point2d& p)
{
    std::size_t n = 0;
    for (const GR_VectorStroke* s : layer->GetStrokes())
        n += (s->GetPath().GetFromPoint() == p) + (s->GetPath().GetToPoint() == p);
    return n;
}

TEST_P(BatchRecuts, PiecesAreCutWhereTheyMeetWhatTheLayerHeld)
{
    const HeldCase& c = GetParam();
    GR_VectorDrawingObj d;
    GR_Layer* layer = vt::AddLayer(d);
    // Both straight into the layer, as a loaded drawing puts them: the held
    // stroke meets the diagonal away from their ends.
    // (Drawn lines: a clean-up keeps them.)
    ASSERT_NE(vt::AddStyledStroke(layer, MakePath({{0, 0}, {100, 100}}), GR_LineStyle::ThinLine), nullptr);
    ASSERT_NE(vt::AddStyledStroke(layer, MakePath({{c.x0, c.y0}, {c.x1, c.y1}}), GR_LineStyle::ThinLine), nullptr);
    ASSERT_FALSE(et::IsPlanar(layer));

    // A short upright stroke cuts the diagonal at (20, 20) only.
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(et::Line({{20, -10}, {20, 40}}, GR_LineStyle::ThinLine), layer);
    access.EndOperations(true);

    EXPECT_EQ(endsAt(layer, GR_Point2d(20, 20)), 4u);
    EXPECT_EQ(endsAt(layer, c.meeting), c.endsAtMeeting);
    EXPECT_EQ(layer->GetStrokeCount(), c.strokes);
    EXPECT_TRUE(et::IsPlanar(layer));
}

INSTANTIATE_TEST_SUITE_P(
    Held, BatchRecuts,
    ::testing::Values(
        // Crossing the diagonal's far piece: both are cut there.
        HeldCase{"Crossing", 0, 100, 100, 0, GR_Point2d(50, 50), 7, 4},
        // Ending on the diagonal's far piece: that piece is cut there.
        HeldCase{"EndingOnIt", 60, 60, 100, 20, GR_Point2d(60, 60), 6, 3}),
    [](const ::testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// Bit for bit, as a cut point is kept.
bool samePoint(const GR_Point2d& a, const GR_Point2d& b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

// A line drawn across a stroke that the same batch copies into another
// layer: the stroke and its copy share their path and are searched once, as
// a group, after the line. So the line is not searched against the stroke
// as well, and every cut is the one the stroke's own search finds.
TEST(BatchRecuts, AStrokeCopiedInTheBatchIsSearchedOnceWithItsCopy)
{
    const GR_BezierPath2d held = MakePath({{0, 0.125}, {100, 33.375}});
    const GR_BezierPath2d line = MakePath({{10, 50}, {70, -0.125}});
    GR_BezierPath2d::IntersectionVector fromHeld, fromLine;
    ASSERT_EQ(held.GetIntersections(line, false, fromHeld), 1);
    ASSERT_EQ(line.GetIntersections(held, false, fromLine), 1);
    // The two searches put the crossing a hair apart: which one cut shows.
    ASSERT_FALSE(samePoint(fromHeld[0].first.point, fromLine[0].first.point));

    GR_VectorDrawingObj d;
    GR_Layer* layer = vt::AddLayer(d);
    GR_Layer* other = vt::AddLayer(d);
    GR_VectorStroke* original = vt::AddStyledStroke(layer, held, GR_LineStyle::ThinLine);
    ASSERT_NE(original, nullptr);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // The batch's first pass, step by step: the line, then the copy.
    auto* drawn = new GR_VectorStroke(et::Line({{10, 50}, {70, -0.125}}, GR_LineStyle::ThinLine), layer);
    auto* copy = new GR_VectorStroke(*original);
    copy->SetToLayer(other);
    GR_DrawingAccess::OperationMap map{{drawn, GR_DrawingAccess::Inserted}, {copy, GR_DrawingAccess::Inserted}};
    access.ExecuteOperations(map);
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map.begin()->first, drawn);
    GR_DrawingAccess::IntersectionSet cuts;
    access.FindIntersections(map, cuts);
    EXPECT_TRUE(map.empty());

    ASSERT_EQ(cuts.size(), 2u);
    for (const GR_DrawingAccess::Intersection& c : cuts)
        EXPECT_TRUE(samePoint(c.point, fromHeld[0].first.point));
    EXPECT_EQ(cuts.begin()->stroke, original);
    EXPECT_EQ(cuts.begin()->parameter, fromHeld[0].first.ratio);
    EXPECT_EQ(std::next(cuts.begin())->stroke, drawn);
    EXPECT_EQ(std::next(cuts.begin())->parameter, fromHeld[0].second.ratio);
    // (The strokes stay in their layers, uncut, for the drawing to free.)
    access.EndOperations(true);
    EXPECT_EQ(layer->GetStrokeCount(), 2u);
    EXPECT_EQ(other->GetStrokeCount(), 1u);
}

} // namespace
