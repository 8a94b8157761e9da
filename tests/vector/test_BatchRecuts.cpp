// The pieces a batch cuts are searched again, like any new stroke: they are
// cut where they meet what the layer already held without being cut there
// (a drawing as loaded, a crossing left by a batch that stopped), so what
// the batch leaves meets only at stroke ends.

#include "EditHelpers.h"

#include <gtest/gtest.h>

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
