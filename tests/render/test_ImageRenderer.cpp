// The image renderer on a recording canvas: the image rectangle, picking, the
// tint pattern, the frame, and the payload's texture cached through its hook.

#include "render/GR_ImageRenderer.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/TraceCanvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_TextureShader.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A framework that counts the texture shaders it makes.
struct CountingFramework : VS_Framework {
    // The initialiser reads the installed framework before the body replaces it, and the
    // destructor puts that one back. Two of these must therefore be destroyed in the reverse order
    // of their construction, or a stale pointer is reinstalled.
    CountingFramework() : previous(m_pInst) { m_pInst = this; }
    ~CountingFramework() override { m_pInst = previous; }
    VS_Canvas* CreateCanvas() override { return nullptr; }
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas* c) override { delete c; }
    unsigned MaximumTileSize() override { return 1024; }
    // The base class still makes the shader, so the cache works with a real texture; the counter
    // tells a rebuild from a reuse.
    VS_Shader* CreateTextureShader(BM_VZTBitmap* bitmap) override
    {
        ++made;
        return VS_Framework::CreateTextureShader(bitmap);
    }
    VS_Framework* previous;
    int made = 0;
};

// A recording canvas whose transparency can be switched off (no blending).
struct BlendCanvas : TraceCanvas {
    // With blending off, a request for transparency is still stored and recorded, but reads back
    // as false.
    bool GetTransparency() const override { return blending && transparency; }
    void SetTransparencyImpl(bool on) override
    {
        transparency = on;
        TraceCanvas::SetTransparencyImpl(on);
    }
    bool blending = true;
    bool transparency = true;
};

// Red and green carry the pixel's column and row, cut to eight bits, so they would repeat from 256
// on; the sizes used here stay below that.
std::unique_ptr<BM_VZTBitmap> Payload(unsigned w, unsigned h)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            *map->GetPixelAt(x, y) = BM_PixelRgba32{uint8_t(x), uint8_t(y), 7, 255};
    return std::make_unique<BM_VZTBitmap>(map);
}

// Ties a graphics context to a canvas for the length of a test. The canvas is borrowed and must
// outlive the scene, because the destructor detaches it from the context.
struct Scene {
    explicit Scene(BlendCanvas* c) : canvas(c)
    {
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(canvas);
        // Whatever the canvas has recorded so far, attaching included, is dropped, so the tests
        // can count from zero.
        canvas->calls.clear();
        canvas->drawn.clear();
    }
    ~Scene() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    // Copies the triangle strips in drawing order, which lets a test look at the tint without the
    // other recorded shapes.
    std::vector<TraceCanvas::Drawn> Strips() const
    {
        std::vector<TraceCanvas::Drawn> out;
        for (const auto& d : canvas->drawn)
            if (d.kind == VS_CanvasObjBuilder::TriangleStrip)
                out.push_back(d);
        return out;
    }
    CGraphicOps ops;
    BlendCanvas* canvas;
    GR_ImageRenderer renderer;
};

// Reports its own destruction through a flag owned by the test, which shows whether replacing a
// hook also deletes it.
struct DyingHook : BM_VZTBitmapHook {
    explicit DyingHook(bool& d) : dead(d) {}
    ~DyingHook() override { dead = true; }
    bool& dead;
};

} // namespace

// The half width is 2500 for any size and the half height is 2500 · h / w: 200 x 100 gives 1250
// and 100 x 200 gives 5000. A zero width counts as 1, so 0 x 10 gives 25000 rather than a division
// by zero.
TEST(ImageRenderer, TheRectangleIsTheWorldWideAndFollowsTheAspect)
{
    struct Case {
        int w, h;
        float x, y;
    };
    const Case cases[] = {{200, 100, 2500, 1250}, {100, 200, 2500, 5000}, {0, 0, 2500, 0}, {0, 10, 2500, 25000}};
    for (const Case& c : cases) {
        const GR_ImageRenderer::Rect r = GR_ImageRenderer::ImageRect(c.w, c.h);
        EXPECT_EQ(r.lowerLeft, VS_Vector(-c.x, -c.y, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(r.lowerRight, VS_Vector(c.x, -c.y, 0));
        EXPECT_EQ(r.upperLeft, VS_Vector(-c.x, c.y, 0));
        EXPECT_EQ(r.upperRight, VS_Vector(c.x, c.y, 0));
    }
    auto payload = Payload(200, 100);
    EXPECT_EQ(GR_ImageRenderer::ImageRect(payload.get()).upperRight, VS_Vector(2500, 1250, 0));
}

// Picking has to leave the colour already set on the canvas alone, since that colour identifies
// what was hit. The payload must also come out without a hook.
TEST(ImageRenderer, PickingDrawsTheFlatRectangleInTheCurrentColour)
{
    CountingFramework framework;
    BlendCanvas canvas;
    Scene s(&canvas);
    auto payload = Payload(200, 100);
    s.ops.m_pickMode = CGraphicOps::PickToolPass;
    const VS_RGBA pick(3, 0, 0, 255);
    canvas.AddColor(pick);
    s.renderer.Draw(s.ops, payload.get());
    ASSERT_EQ(canvas.drawn.size(), 1u);
    const auto& d = canvas.drawn[0];
    EXPECT_EQ(d.kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
    // Strip order: lower left, upper left, lower right, upper right, which makes two triangles
    // sharing a diagonal.
    const std::vector<VS_Vector> expected = {{-2500, -1250, 0}, {-2500, 1250, 0}, {2500, -1250, 0}, {2500, 1250, 0}};
    EXPECT_EQ(d.vertices, expected);
    ASSERT_EQ(d.colours.size(), 1u);
    EXPECT_EQ(d.colours[0], pick);
    EXPECT_EQ(framework.made, 0) << "no texture while picking";
    EXPECT_EQ(payload->GetHook(), nullptr);
    EXPECT_FALSE(canvas.Has("AddBitmapImpl"));
}

// Cells are 200 wide and squares at most 50. Squares sit in every second cell, hence steps of 400
// along a row, and odd rows are shifted by 200. For 430 x 420 the columns start at 0, 200 and 400,
// leaving 30 for the last one, and the rows leave 20.
TEST(ImageRenderer, TintPatternTable)
{
    using Sq = GR_ImageRenderer::TintSquare;
    struct Case {
        double X, Y;
        std::vector<Sq> squares; // relative to the lower left corner
    };
    const std::vector<Case> cases = {
        // Remainders under 50 cut the last column (30) and row (20).
        {430, 420, {{0, 0, 50, 50}, {400, 0, 30, 50}, {200, 200, 50, 50}, {0, 400, 50, 20}, {400, 400, 30, 20}}},
        // Remainder 50 and 30; odd rows start one cell in.
        {450, 230, {{0, 0, 50, 50}, {400, 0, 50, 50}, {200, 200, 50, 30}}},
        // Whole cells: no remainder, so full squares everywhere.
        {400, 200, {{0, 0, 50, 50}}},
        {600, 400, {{0, 0, 50, 50}, {400, 0, 50, 50}, {200, 200, 50, 50}}},
        // Smaller than one square.
        {10, 5, {{0, 0, 10, 5}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        GR_ImageRenderer::Rect r;
        // A corner away from the origin shows that squares are placed relative to the rectangle.
        // Just these two corners are set, so the pattern has to be derived from them.
        r.lowerLeft = VS_Vector(-100, 40, 0);
        r.upperRight = VS_Vector(float(-100 + c.X), float(40 + c.Y), 0);
        const auto got = GR_ImageRenderer::TintPattern(r);
        ASSERT_EQ(got.size(), c.squares.size()) << c.X << "x" << c.Y;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, -100 + c.squares[i].x) << c.X << "x" << c.Y << " square " << i;
            EXPECT_EQ(got[i].y, 40 + c.squares[i].y) << c.X << "x" << c.Y << " square " << i;
            EXPECT_EQ(got[i].dx, c.squares[i].dx) << c.X << "x" << c.Y << " square " << i;
            EXPECT_EQ(got[i].dy, c.squares[i].dy) << c.X << "x" << c.Y << " square " << i;
        }
    }
    // The 200 x 100 image: 13 rows of 25 cells, 7 × 13 + 6 × 12 squares; the last
    // row's cells are 100 high, still cut to 50.
    const auto image = GR_ImageRenderer::TintPattern(GR_ImageRenderer::ImageRect(200, 100));
    EXPECT_EQ(image.size(), 163u);
    // Row 12 is even, so its last square is in column 24: x is -2500 + 4800 = 2300 and y is -1250
    // + 2400 = 1150.
    EXPECT_EQ(image.back().y, -1250 + 12 * 200);
    EXPECT_EQ(image.back().x, -2500 + 24 * 200);
}

// The wash tint has two forms. Where blending is possible, one half-transparent strip covers the
// image; otherwise a pattern of opaque squares leaves gaps through which the image shows.
TEST(ImageRenderer, ColourTransformTintsWithOrWithoutBlending)
{
    CountingFramework framework;
    auto payload = Payload(200, 100);
    GR_GraphicOpsWashColorTransform wash(0.5f);
    for (int mode = 0; mode < 3; ++mode) {
        // 0: blending; 1: no blending, drawing mode (blends anyway); 2: no blending.
        BlendCanvas canvas;
        canvas.blending = mode == 0;
        Scene s(&canvas);
        s.ops.SetRenderMode(mode == 1);
        s.ops.SetColorTransform(&wash);
        VS_RGBA grey = s.ops.ApplyColor(0x404040ul);
        ASSERT_NE(grey, VS_RGBA(64, 64, 64, 255)) << "the tint goes through the transform";
        s.renderer.Draw(s.ops, payload.get());
        const auto strips = s.Strips();
        if (mode < 2) {
            ASSERT_EQ(strips.size(), 1u) << "mode " << mode;
            // The blended cover keeps the transformed grey but takes alpha 128; the squares of
            // mode 2 keep the alpha that ApplyColor returned.
            grey.alpha = 128;
            EXPECT_EQ(strips[0].colours[0], grey);
            const std::vector<VS_Vector> cover = {
                {2500, 1250, 0}, {-2500, 1250, 0}, {2500, -1250, 0}, {-2500, -1250, 0}};
            EXPECT_EQ(strips[0].vertices, cover);
            EXPECT_TRUE(canvas.Has("SetTransparencyImpl 1"));
        } else {
            EXPECT_EQ(strips.size(), 163u);
            for (const auto& st : strips)
                EXPECT_EQ(st.colours[0], grey);
            const std::vector<VS_Vector> first = {
                {-2450, -1200, 0}, {-2500, -1200, 0}, {-2450, -1250, 0}, {-2500, -1250, 0}};
            EXPECT_EQ(strips[0].vertices, first);
        }
        // Back to the default transform on the same scene, with the recording emptied below, so a
        // strip found afterwards could come from the second draw alone.
        s.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
        canvas.drawn.clear();
        s.renderer.Draw(s.ops, payload.get());
        EXPECT_TRUE(s.Strips().empty()) << "no tint through the identity";
    }
}

// A polyline is open by nature, so the frame repeats its first corner as a fifth point to close
// the loop. The 100 x 50 payload has the 2:1 aspect that gives a half height of 1250.
TEST(ImageRenderer, TheFrameIsAOneUnitPolyline)
{
    BlendCanvas canvas;
    Scene s(&canvas);
    auto payload = Payload(100, 50);
    s.renderer.DrawBoundingDox(s.ops, payload.get(), VS_RGBA(9, 8, 7, 255));
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.drawn[0].kind, unsigned(VS_CanvasObjBuilder::Polyline));
    const std::vector<VS_Vector> loop = {
        {-2500, -1250, 0}, {2500, -1250, 0}, {2500, 1250, 0}, {-2500, 1250, 0}, {-2500, -1250, 0}};
    EXPECT_EQ(canvas.drawn[0].vertices, loop);
    EXPECT_EQ(canvas.drawn[0].colours[0], VS_RGBA(9, 8, 7, 255));
    EXPECT_TRUE(canvas.Has("SetLineWidthImpl 1.000000"));
}

// Follows one texture through its life: built on the first draw, reused on the second, marked
// dirty by a change, rebuilt, and removed from the cache with the payload.
TEST(ImageRenderer, TheHookCachesTheTextureUntilAChangeOrDeath)
{
    CountingFramework framework;
    BlendCanvas canvas;
    Scene s(&canvas);
    auto payload = Payload(200, 100);
    bool oldHookDead = false;
    payload->SetHook(new DyingHook(oldHookDead));

    s.renderer.Draw(s.ops, payload.get());
    EXPECT_TRUE(oldHookDead) << "another hook is replaced";
    auto* hook = dynamic_cast<VS_VZTBitmapHook*>(payload->GetHook());
    ASSERT_NE(hook, nullptr);
    // The id is copied out of the hook so the cache can still be asked for it once the payload is
    // gone.
    const VS_CanvasObjId id = hook->GetCanvasObjId();
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    SmPtr<VS_Shader> first = cache.GetCanvasObj(id, 0.0f, 2.0f);
    ASSERT_TRUE(first);
    auto* texture = dynamic_cast<VS_TextureShader*>(first.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->GetTile());
    EXPECT_EQ(texture->GetPayload(), payload.get());
    EXPECT_EQ(framework.made, 1);
    EXPECT_TRUE(canvas.Has("AddBitmapImpl")) << "the image is drawn";

    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity()) << "the model matrix is restored";

    s.renderer.Draw(s.ops, payload.get());
    EXPECT_EQ(framework.made, 1) << "cached";
    EXPECT_EQ(cache.GetCanvasObj(id, 0.0f, 2.0f).get(), first.get());

    // A change marks the cached texture dirty but builds nothing yet; the rebuild waits for the
    // next draw.
    payload->NotifyChange();
    EXPECT_TRUE(first->IsDirty());
    first = SmPtr<VS_Shader>();
    s.renderer.Draw(s.ops, payload.get());
    EXPECT_EQ(framework.made, 2) << "a dirty texture is rebuilt";
    SmPtr<VS_Shader> second = cache.GetCanvasObj(id, 0.0f, 2.0f);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->IsDirty());
    EXPECT_EQ(payload->GetHook(), hook) << "the hook stays";
    // The test lets go of its own reference first, so it does not keep the texture alive when the
    // payload dies.
    second = SmPtr<VS_Shader>();

    payload.reset();
    EXPECT_FALSE(cache.GetCanvasObj(id, 0.0f, 2.0f)) << "the payload's death removes its texture";
}

// The first context has no canvas attached, and both drawing calls must return without making a
// texture. The second has a canvas but gets a null payload, and must draw nothing.
TEST(ImageRenderer, NothingWithoutCanvasOrPayload)
{
    CountingFramework framework;
    CGraphicOps ops;
    GR_ImageRenderer renderer;
    auto payload = Payload(4, 4);
    renderer.Draw(ops, payload.get());
    renderer.DrawBoundingDox(ops, payload.get(), VS_RGBA());
    EXPECT_EQ(framework.made, 0);
    BlendCanvas canvas;
    Scene s(&canvas);
    s.renderer.Draw(s.ops, nullptr);
    EXPECT_TRUE(canvas.drawn.empty());
}
