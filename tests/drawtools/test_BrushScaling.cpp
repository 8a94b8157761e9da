// The brush's scaling between device pixels and the vectorisation canvas.
#include "drawtools/brush/DT_BrushTool.h"

#include "core/geometry/VS_Matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(BrushScaling, TransformationMatrixPerAxis)
{
    struct Row {
        UT_Rect device;
        float sx, sy;
        float backX, backY;
        int width, height;
    };
    // Each axis is scaled by its own extent: a width of 5000 gets 1/3 while its height of 10 gets
    // 3. The bitmap size drops the fraction, so 5000 / 3 gives 1666 and 2049 x 0.5 = 1024.5 gives
    // 1024. An empty box still gets a scale of 3, with a 0 x 0 bitmap.
    const Row rows[] = {
        {UT_Rect(10, 20, 110, 30), 3.0f, 3.0f, 0.33333334f, 0.33333334f, 300, 30},
        {UT_Rect(0, 0, 5000, 10), 1.0f / 3.0f, 3.0f, 3.0f, 0.33333334f, 1666, 30},
        {UT_Rect(7, 7, 7, 7), 3.0f, 3.0f, 0.33333334f, 0.33333334f, 0, 0},
        {UT_Rect(-5, 0, 2044, 700), 0.5f, 2.0f, 2.0f, 0.5f, 1024, 1400},
        {UT_Rect(0, 0, 1000, 2048), 2.0f, 1.0f, 0.5f, 1.0f, 2000, 2048},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device.Width());
        // CalculateTransformationMatrix overwrites the rectangle it is given with the bitmap's, so
        // it gets a copy and row.device keeps the corner needed below.
        UT_Rect rect = row.device;
        VS_Matrix to, from;
        DT_BrushTool::CalculateTransformationMatrix(rect, to, from);
        EXPECT_FLOAT_EQ(to.GetScaling().x, row.sx);
        EXPECT_FLOAT_EQ(to.GetScaling().y, row.sy);
        EXPECT_EQ(from.GetScaling().x, row.backX);
        EXPECT_EQ(from.GetScaling().y, row.backY);
        EXPECT_EQ(rect.topLeft.x, 0);
        EXPECT_EQ(rect.topLeft.y, 0);
        EXPECT_EQ(rect.bottomRight.x, row.width);
        EXPECT_EQ(rect.bottomRight.y, row.height);
        // The device box's corner lands on the bitmap's origin and comes back.
        double bx = 0, by = 0, dx = 0, dy = 0;
        to.TransformVector2D(row.device.topLeft.x, row.device.topLeft.y, &bx, &by);
        EXPECT_NEAR(bx, 0.0, 1e-3);
        EXPECT_NEAR(by, 0.0, 1e-3);
        to.TransformVector2D(row.device.topLeft.x + 30, row.device.topLeft.y + 9, &bx, &by);
        EXPECT_NEAR(bx, 30 * row.sx, 1e-3);
        EXPECT_NEAR(by, 9 * row.sy, 1e-3);
        // bx and by still hold the image of the point offset by (30, 9), so the inverse has to
        // return that point, not the corner.
        from.TransformVector2D(bx, by, &dx, &dy);
        EXPECT_NEAR(dx, row.device.topLeft.x + 30, 1e-2);
        EXPECT_NEAR(dy, row.device.topLeft.y + 9, 1e-2);
    }
}

} // namespace
