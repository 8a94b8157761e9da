// Bitmap payloads drawn by the image renderer on the real canvases: the
// QPainter canvas on an image and the OpenGL canvas on an off-screen host
// under Xvfb, read back at one canvas pixel per image pixel.

#include "render/GR_ImageRenderer.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/VS_CanvasObj.h"
#include "core/settings/PR_Preferences.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_RendererAdaptor.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include "render/gl/GLDriverKept.h"
#include "support/OffscreenCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The canvas and the payload are both W x H and the 5000 x 2500 rectangle has the same 2:1 shape,
// so one pixel covers 25 model units each way and no image pixel is stretched or shared.
constexpr unsigned W = 200, H = 100;

using Kind = OffscreenCanvas::Kind;

// Runs every test once for each kind of canvas. SetUp ties the canvas to ops, a test makes its
// payload and draws it between BeginDraw and EndDraw, and At reads the result back from the
// surface. TearDown undoes this in a fixed order: canvas detached, payload freed, surface freed.
class ImageOnCanvas : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // Kept before the skip below can return, because TearDown runs for a skipped test too and
        // writes this value back to the shared preferences.
        m_smooth = PR_Preferences::GetInstance()->m_smoothTextures;
        PR_Preferences::GetInstance()->m_smoothTextures = false;
        m_surface = std::make_unique<OffscreenCanvas>(GetParam(), W, H);
        if (!m_surface->Valid())
            GTEST_SKIP() << "no OpenGL context can be made here";
        m_canvas = m_surface->canvas();
        m_canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
        // Model units to the canvas: the 5000 x 2500 rectangle fills it.
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p;
        // Takes x from -2500..2500 and y from -1250..1250 to -1..1, the whole viewport; x = 1250
        // comes to 0.5, three quarters of the way across.
        p.ScaleMatrix(2.0f / 5000, 2.0f / 2500, 1);
        ops.SetProjectionMatrix(p);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(m_canvas);
    }
    void TearDown() override
    {
        // ops outlives the surface, so it must let go of the canvas before the surface is freed.
        if (CGraphicOpsRend* part = CGraphicOpsRend::Of(ops))
            part->SetVisualCanvas(nullptr);
        payload.reset(); // its texture dies with the context still alive
        m_surface.reset();
        PR_Preferences::GetInstance()->m_smoothTextures = m_smooth;
    }
    // Pixel (x, y) counted from the top.
    VS_RGBA At(unsigned x, unsigned y) { return m_surface->At(x, y); }
    // Red moves by 7 from column to column and green by 5 from row to row, wrapping at 256, so an
    // image shifted by one pixel or turned upside down goes past the tolerance of Mismatches.
    // Pixel (10, 3) is (73, 18, 9).
    void MakePayload()
    {
        m_map = new BM_PixelMap<BM_PixelRgba32>(W, H);
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                *m_map->GetPixelAt(x, y) =
                    BM_PixelRgba32{uint8_t(x * 7 + y), uint8_t(y * 5 + 3), uint8_t((x ^ y) & 255), 255};
        payload = std::make_unique<BM_VZTBitmap>(m_map);
    }
    // Pixels differing from the image by more than 1 in a channel.
    int Mismatches()
    {
        int wrong = 0;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x) {
                const BM_PixelRgba32& p = *m_map->GetPixelAt(x, y);
                const VS_RGBA c = At(x, y);
                // A pixel counts once however many of its channels are off; alpha is not compared.
                wrong += std::abs(c.red - p.r) > 1 || std::abs(c.green - p.g) > 1 || std::abs(c.blue - p.b) > 1;
            }
        return wrong;
    }

    CGraphicOps ops;
    std::unique_ptr<BM_VZTBitmap> payload;
    VS_Canvas* m_canvas = nullptr;

private:
    std::unique_ptr<OffscreenCanvas> m_surface;
    BM_PixelMap<BM_PixelRgba32>* m_map = nullptr; // owned by the payload
    bool m_smooth = false;
};

} // namespace

TEST_P(ImageOnCanvas, TheImageFillsItsRectangleOnePixelPerPixel)
{
    MakePayload();
    GR_RendererAdaptor* adaptor = CGraphicOpsRend::Of(ops)->m_adaptor;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(m_canvas->BeginDraw(true, true, false));
        adaptor->StartNewImage();
        adaptor->DrawImage(ops, payload.get());
        adaptor->FinishImage();
        EXPECT_EQ(Mismatches(), 0) << "frame " << frame << " (the second one replays the cached texture)";
        m_canvas->EndDraw(false);
    }
}

TEST_P(ImageOnCanvas, PickingPaintsTheWholeRectangleInTheCurrentColour)
{
    MakePayload();
    ASSERT_TRUE(m_canvas->BeginDraw(true, true, false));
    ops.m_pickMode = CGraphicOps::PickToolPass;
    m_canvas->AddColor(VS_RGBA(0, 0, 9, 255));
    GR_ImageRenderer().Draw(ops, payload.get());
    int wrong = 0;
    // Every seventh pixel each way gives 29 x 15 = 435 samples, compared exactly. Green in the
    // payload is y * 5 + 3, which is never 0 in these rows, and the background has blue 0, so
    // neither the image's own pixels nor a gap can pass for the pick colour.
    for (unsigned y = 0; y < H; y += 7)
        for (unsigned x = 0; x < W; x += 7)
            wrong += At(x, y) != VS_RGBA(0, 0, 9, 255);
    EXPECT_EQ(wrong, 0);
    m_canvas->EndDraw(false);
}

TEST_P(ImageOnCanvas, AChangedImageIsDrawnAnew)
{
    MakePayload();
    ASSERT_TRUE(m_canvas->BeginDraw(true, true, false));
    // The same renderer draws both times, so anything it keeps from the first image is there to be
    // wrongly used again: the top left pixel would then read (0, 3, 0).
    GR_ImageRenderer renderer;
    renderer.Draw(ops, payload.get());
    m_canvas->EndDraw(false);
    auto* other = new BM_PixelMap<BM_PixelRgba32>(W, H);
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            *other->GetPixelAt(x, y) = BM_PixelRgba32{200, 10, 60, 255};
    payload->Assign(other); // notifies the hook
    ASSERT_TRUE(m_canvas->BeginDraw(true, true, false));
    renderer.Draw(ops, payload.get());
    EXPECT_EQ(At(0, 0), VS_RGBA(200, 10, 60, 255));
    EXPECT_EQ(At(W - 1, H - 1), VS_RGBA(200, 10, 60, 255));
    m_canvas->EndDraw(false);
}

INSTANTIATE_TEST_SUITE_P(Canvases, ImageOnCanvas, ::testing::Values(Kind::Painter, Kind::GL),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::GL ? std::string("OpenGL") : std::string("QPainter");
                         });
