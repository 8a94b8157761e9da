// The overlay canvas on the OpenGL canvas of an off-screen host under Xvfb:
// a rubber band drawn over the restored front frame equals a full redraw.

#include "render/CCanvas.h"

#include "canvas/VS_RenderContext.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"

#include "render/gl/GLDriverKept.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr unsigned W = 160, H = 120;

struct Box : CCanvasObj {
    Box(CDRect r, VS_RGBA c) : rect(r), colour(c) {}
    void Draw(CGraphicOps& ops) override
    {
        ++draws;
        VU_RendUtils::DrawRectangle(ops, VS_RendPart::VisualCanvas(ops), rect, true, colour, true, colour, 1);
    }
    CDRect rect;
    VS_RGBA colour;
    int draws = 0;
};

struct GLView {
    GLView() : host(QSize(int(W), int(H)))
    {
        if (!host.IsValid())
            return;
        gl.Create(&host);
        gl.SetWindowPos(0, 0, W, H);
        gl.SetBackground(VS_RGBA(255, 255, 255, 255));
        gl.SetTransparency(true);
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.Scale(2.0f / W, -2.0f / H, 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        view.SetWindow(PL_Window(), &gl);
        a = new Box(CDRect(10, 10, 90, 70), VS_RGBA(220, 40, 40, 255));
        b = new Box(CDRect(50, 40, 140, 110), VS_RGBA(40, 40, 220, 200));
        view.AddCanvasObj(a);
        view.AddCanvasObj(nullptr);
        view.AddCanvasObj(b);
    }
    ~GLView() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    bool Valid() { return host.IsValid(); }
    // Rows from the top; colour only (the kept front frame holds no alpha).
    std::vector<VS_RGBA> Image()
    {
        std::vector<VS_RGBA> out;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x) {
                VS_RGBA c = gl.GetPixel(x, H - 1 - y);
                c.alpha = 255;
                out.push_back(c);
            }
        return out;
    }
    VS_GLOffscreenHost host;
    VS_CanvasGLQt gl;
    CGraphicOps ops;
    CCanvas view;
    Box* a = nullptr;
    Box* b = nullptr;
};

TEST(OverlayCanvasGL, BandOverTheRestoredFrameEqualsAFullRedraw)
{
    GLView v;
    if (!v.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    Box firstBand(CDRect(20, 30, 120, 60), VS_RGBA(0, 160, 0, 128));
    Box band(CDRect(30, 20, 70, 100), VS_RGBA(0, 160, 0, 128));

    ASSERT_TRUE(v.view.Draw(v.ops));
    ASSERT_TRUE(v.view.BeginOverlay());
    // Two moves of the band: the second starts from the saved frame again.
    ASSERT_TRUE(v.view.DrawOverlay(v.ops, v.ops, firstBand, false));
    ASSERT_TRUE(v.view.DrawOverlay(v.ops, v.ops, band, false));
    EXPECT_EQ(v.a->draws, 1) << "the list is not redrawn on the fast path";
    const std::vector<VS_RGBA> overlaid = v.Image();
    EXPECT_TRUE(v.view.EndOverlay());

    ASSERT_TRUE(v.view.Draw(v.ops, band));
    EXPECT_EQ(v.a->draws, 2);
    const std::vector<VS_RGBA> full = v.Image();
    size_t differing = 0;
    for (size_t i = 0; i < full.size(); ++i)
        differing += !(full[i] == overlaid[i]);
    EXPECT_EQ(differing, 0u) << "pixel for pixel";
    // Sanity: the band is there, blended over the red box, and the first
    // band's own area outside the second is not.
    EXPECT_NE(full[40 * W + 40], VS_RGBA(220, 40, 40, 255));
    EXPECT_EQ(overlaid[45 * W + 110], full[45 * W + 110]);
    EXPECT_EQ(overlaid[45 * W + 15], VS_RGBA(220, 40, 40, 255));
}

TEST(OverlayCanvasGL, EndOverlayWithoutBeginIsFalse)
{
    GLView v;
    if (!v.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    EXPECT_FALSE(v.view.EndOverlay());
    EXPECT_TRUE(v.view.BeginOverlay());
    EXPECT_TRUE(v.view.EndOverlay());
}

} // namespace
