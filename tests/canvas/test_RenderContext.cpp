#include "canvas/VS_RenderContext.h"
#include "TraceCanvas.h"

#include <gtest/gtest.h>

// The canvas library's renderer part rides on the vector library's render
// context: every context made once the canvas is loaded carries a visual
// canvas slot, and copies keep the canvas they draw on.
TEST(RenderContext, ContextsCarryAVisualCanvas)
{
    TraceCanvas canvas(false, 64, 32);
    CGraphicOps ops;
    VS_RendPart* part = VS_RendPart::Of(ops);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(VS_RendPart::VisualCanvas(ops), nullptr);
    part->SetVisualCanvas(&canvas);
    EXPECT_EQ(VS_RendPart::VisualCanvas(ops), &canvas);

    CGraphicOps copy(ops);
    EXPECT_EQ(VS_RendPart::VisualCanvas(copy), &canvas);
    EXPECT_NE(VS_RendPart::Of(copy), part);
    EXPECT_EQ(VS_RendPart::Of(copy)->GetGraphicOps(), &copy);

    // Matrix changes of the context reach the visual canvas (view folded in).
    ops.SetModelMatrix(VS_Matrix::CreateScale(VS_Vector(2, 1, 1)));
    VS_Matrix model;
    canvas.GetModelMatrix(model);
    EXPECT_EQ(model.m[0], 2.0f);

    ops.SetFlatten(true);
    EXPECT_TRUE(ops.GetFlatten());
    ops.SetDrawMode(4);
    EXPECT_EQ(ops.GetDrawMode(), 4);
}

TEST(RenderContext, ScreenSizeToWorldFollowsTheContextWindow)
{
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 200, 100);
    VS_Vector out;
    VU_RendUtils::ScreenSizeToWorld(ops, VS_Vector(0, 0, 0), 50, 25, out);
    // 200 device pixels span the 2 units of normalised x; y runs downwards.
    EXPECT_NEAR(out.x, 0.5f, 1e-6f);
    EXPECT_NEAR(out.y, -0.5f, 1e-6f);
}
