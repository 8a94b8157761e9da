// The drawing tools' feedback objects read back from a software-rasterised
// canvas: the anchor with its two handles and the line through them, in the
// normal and the selected style, and the two-segment linked line.
#include "canvas/painter/VS_CanvasCG.h"
#include "render/RenderHelpers.h"
#include "views/util/DT_Util.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kSize = 200;
const VS_RGBA kWhite(255, 255, 255, 255);
const VS_RGBA kBlue(64, 128, 255, 255);
const VS_RGBA kRed(255, 0, 0, 255);

struct Surface {
    Surface()
    {
        canvas.Create(kSize, kSize, 32);
        canvas.SetBackground(kWhite);
        rt::Place(ops, kSize, kSize, 1.0);
    }
    void Draw(CCanvasObj& object)
    {
        rt::Attach(ops, &canvas);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        object.Draw(ops);
        canvas.EndDraw(false);
        rt::Attach(ops, nullptr);
    }
    VS_RGBA At(int x, int y) { return canvas.GetPixel(unsigned(x), unsigned(y)); }
    // The rows above and below y in column x that are not white, with y.
    int Extent(int x, int y)
    {
        int n = 1;
        for (int d = 1; d < 20 && !(At(x, y - d) == kWhite); ++d)
            ++n;
        for (int d = 1; d < 20 && !(At(x, y + d) == kWhite); ++d)
            ++n;
        return n;
    }
    VS_CanvasCG canvas{kSize, kSize, false};
    CGraphicOps ops;
};

TEST(DrawingHelpers, TheLinkedLineIsTwoStraightSegmentsThroughItsThreePoints)
{
    const GR_BezierPath2d path = Sg_BuilLinkedLine(GR_Point2d(0, 0), GR_Point2d(10, 5), GR_Point2d(20, 0));
    ASSERT_EQ(path.GetNumPointsOnCurve(), 3);
    EXPECT_EQ(path.GetPoint(0), GR_Point2d(0, 0));
    EXPECT_EQ(path.GetBox().GetWidth(), 20.0);
    EXPECT_EQ(path.GetBox().GetHeight(), 5.0);
    for (unsigned i = 0; i < path.GetNumPoints(); ++i)
        EXPECT_TRUE(path.IsOnCurve(i)) << i;
}

TEST(DrawingHelpers, AnAnchorIsAWhiteSquareOrARedOneWhenSelectedAndItsHandlesBlueCircles)
{
    struct Row {
        DT_Util::DT_DrawAnchorPoint::Style style;
        VS_RGBA anchorFill;
    } rows[] = {{DT_Util::DT_DrawAnchorPoint::kNormal, kWhite}, {DT_Util::DT_DrawAnchorPoint::kSelected, kRed}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.style));
        Surface s;
        DT_Util::DT_DrawAnchorPoint anchor(GR_Point2d(100, 100), GR_Point2d(60, 100), GR_Point2d(140, 100), row.style);
        EXPECT_EQ(anchor.GetAnchor().IsCircle(), false);
        EXPECT_TRUE(anchor.GetFirstHandle().IsCircle());
        s.Draw(anchor);
        EXPECT_EQ(s.At(100, 100), row.anchorFill);
        // The anchor's outline: blue when normal, red when selected.
        const VS_RGBA outline = row.style == DT_Util::DT_DrawAnchorPoint::kNormal ? kBlue : kRed;
        bool found = false;
        for (int y = 95; y < 100; ++y)
            found = found || s.At(100, y) == outline;
        EXPECT_TRUE(found);
        EXPECT_EQ(s.At(60, 100), kBlue);
        EXPECT_EQ(s.At(140, 100), kBlue);
        // The handle line between them, blue.
        EXPECT_EQ(s.At(80, 100), kBlue);
        EXPECT_EQ(s.At(80, 110), kWhite);
        // Handles one pixel wider than the anchor square (filled red when selected).
        if (row.style == DT_Util::DT_DrawAnchorPoint::kSelected)
            EXPECT_EQ(s.Extent(60, 100), s.Extent(100, 100) + 1);
    }
}

TEST(DrawingHelpers, PointsAreOnePixelLargerWhilePicking)
{
    Surface normal, picking;
    picking.ops.SetDrawMode(2);
    DT_Util::DT_DrawPoint point(GR_Point2d(50, 50), DT_Util::DT_DrawPoint::kHighlighted, false);
    normal.Draw(point);
    picking.Draw(point);
    EXPECT_EQ(normal.At(50, 50), kRed);
    EXPECT_EQ(picking.Extent(50, 50), normal.Extent(50, 50) + 1);
}

} // namespace
