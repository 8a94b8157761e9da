// The OpenGL canvas on an off-screen host (Mesa's software driver under
// Xvfb): frames, the state tables, stencil masks and flattening, overlays,
// tile sizes, and bitmaps uploaded as power-of-two textures and read back.

#include "canvas/VS_RenderContext.h"
#include "canvas/opengl/VS_BitmapRenderGL.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_ReducedBitmap.h"
#include "canvas/VS_CanvasObj.h"
#include "core/settings/PR_Preferences.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <GL/gl.h>
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Mesa unloads its software driver when the last context goes; what the
// driver still holds then looks leaked to the leak checker. Keeping the
// driver resident leaves those blocks reachable.
const bool g_driverKept = [] {
    // Stops at the first path that loads. RTLD_NODELETE keeps the library mapped whatever is
    // closed later, and a machine with none of these paths merely gets false. As a namespace-scope
    // initializer, this runs before the tests start.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            return true;
    return false;
}();

// Maps pixels, with y counted downwards, to the clip range. For 64 by 48, (0, 0) goes to (-1, 1),
// (32, 24) to the centre and (64, 48) to (1, -1). Neither size may be zero.
VS_Matrix PixelProjection(unsigned w, unsigned h)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(2.0f / w, -2.0f / h, 1);
    m.Translate(-1, 1, 0);
    return m;
}

// A render context for a canvas the test has already set up. The two matrices are read before the
// canvas is bound and put back afterwards, so the test's projection holds whatever the binding
// does to it.
struct Ops : CGraphicOps {
    explicit Ops(VS_Canvas* canvas)
    {
        VS_Matrix p, m;
        canvas->GetProjectionMatrix(p);
        canvas->GetModelMatrix(m);
        VS_RendPart::Of(*this)->SetVisualCanvas(canvas);
        canvas->SetProjectionMatrix(p);
        canvas->SetModelMatrix(m);
    }
};

// A framework whose tile size the test chooses.
struct SizedFramework : VS_Framework {
    // The comma expression saves the installed framework before replacing it. The destructor puts
    // that one back, so nested instances must end in reverse order, as locals do.
    explicit SizedFramework(unsigned max) : m_max(max) { m_previous = m_pInst, m_pInst = this; }
    ~SizedFramework() override { m_pInst = m_previous; }
    // No canvases come from here; the tests make their own and use this framework for its tile
    // size.
    VS_Canvas* CreateCanvas() override { return nullptr; }
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas* c) override { delete c; }
    unsigned MaximumTileSize() override { return m_max; }
    unsigned m_max;
    VS_Framework* m_previous;
};

// Gives each test a fresh 64 by 48 canvas on its own off-screen host. Tests draw with Quad in
// pixels counted from the top left and read back with At and Stencil, which use the same counting.
class GL : public ::testing::Test {
protected:
    void Open(unsigned w, unsigned h)
    {
        host = std::make_unique<VS_GLOffscreenHost>(QSize(static_cast<int>(w), static_cast<int>(h)));
        // The skip returns from Open alone. When SetUp called it, the test body is not run, but a
        // body that gets here through Draw carries on and has to test the host again. The canvas
        // has not been created at this point.
        if (!host->IsValid())
            GTEST_SKIP() << "no OpenGL context can be made here";
        canvas = std::make_unique<VS_CanvasGLQt>();
        canvas->Create(host.get());
        canvas->SetWindowPos(0, 0, w, h);
        canvas->SetProjectionMatrix(PixelProjection(w, h));
        width = w;
        height = h;
    }
    void SetUp() override { Open(64, 48); }
    void TearDown() override
    {
        // A test can stop at a failed assertion with its frame still open, so the frame is ended
        // here. The canvas then goes before the host it was created on.
        if (canvas && canvas->IsDrawing())
            canvas->EndDraw(false);
        canvas.reset();
        host.reset();
    }

    void Quad(float x0, float y0, float x1, float y1, VS_RGBA colour)
    {
        // The corners run around the rectangle. The array is local, so the canvas must let go of
        // it through ClearArrays before this function returns.
        std::vector<VS_Vector> v{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        canvas->SetArray(v.data(), v.size(), colour);
        canvas->RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 4, 0, nullptr, nullptr);
        canvas->ClearArrays();
    }
    // Pixel (x, y) with y counted from the top, as the projection places it.
    VS_RGBA At(unsigned x, unsigned y) { return canvas->GetPixel(x, height - 1 - y); }
    // Needs a current context. A name the driver rejects leaves v untouched, so the result is then
    // 0.
    static GLint Get(GLenum e)
    {
        GLint v = 0;
        glGetIntegerv(e, &v);
        return v;
    }
    unsigned char Stencil(unsigned x, unsigned y)
    {
        unsigned char s = 0;
        // OpenGL counts rows from the bottom: in a canvas 48 high, y = 10 is row 37.
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(height - 1 - y), 1, 1, GL_STENCIL_INDEX,
                     GL_UNSIGNED_BYTE, &s);
        return s;
    }

    // Declared before the canvas, so it is also destroyed after it when members are destroyed in
    // reverse order.
    std::unique_ptr<VS_GLOffscreenHost> host;
    std::unique_ptr<VS_CanvasGLQt> canvas;
    unsigned width = 0, height = 0;
};

const VS_RGBA kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255);

} // namespace

// As the checks show, BeginDraw's flags choose the back buffer over the front, ask for a clear,
// and ask for a copy of the front as the starting picture. EndDraw's flag decides whether the
// frame is shown.
TEST_F(GL, FramesCopyTheFrontAndFlushWhenDrawnToIt)
{
    canvas->SetBackground(VS_RGBA(255, 0, 0, 7));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    // The refused call leaves the first frame open, so the reads and the EndDraw below still
    // belong to it.
    EXPECT_FALSE(canvas->BeginDraw(true, true, false)) << "a frame is already open";
    EXPECT_EQ(VS_CanvasGL::m_pCurrentCanvas, canvas.get());
    EXPECT_EQ(At(3, 3), kRed) << "cleared with the background, its alpha ignored";
    canvas->EndDraw(true);
    EXPECT_TRUE(canvas->IsBackEqFront());
    EXPECT_EQ(VS_CanvasGL::m_pCurrentCanvas, nullptr);

    // A frame left in the back buffer does not reach the front ...
    canvas->SetBackground(kBlue);
    // From here the front holds red and the back holds blue, so a later read tells which buffer it
    // came from.
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->EndDraw(false);
    EXPECT_FALSE(canvas->IsBackEqFront());
    EXPECT_EQ(At(3, 3), kBlue);
    // ... and copying the front puts the shown frame back; clearing copies nothing.
    ASSERT_TRUE(canvas->BeginDraw(true, false, true));
    EXPECT_EQ(At(3, 3), kRed);
    canvas->EndDraw(false);
    canvas->SetBackground(kGreen);
    // Both a clear and a copy are asked for. Green shows that the clear wins, as a copy would have
    // brought back red.
    ASSERT_TRUE(canvas->BeginDraw(true, true, true));
    EXPECT_EQ(At(3, 3), kGreen);
    canvas->EndDraw(false);

    // Drawing to the front flushes instead of swapping, and the front then equals the back.
    ASSERT_TRUE(canvas->BeginDraw(false, false, false));
    // Covers the whole front, which was red until now. The next frame copies the front, so blue
    // there proves where this quad landed.
    Quad(0, 0, 64, 48, kBlue);
    canvas->EndDraw(true);
    EXPECT_TRUE(canvas->IsBackEqFront());
    ASSERT_TRUE(canvas->BeginDraw(true, false, true));
    EXPECT_EQ(At(30, 20), kBlue) << "the quad went to the front";
    canvas->EndDraw(false);
}

// Walks each mode through the canvas and asks the driver what was set. The tables are indexed by
// the enum's number, so their order must follow the enum's order.
TEST_F(GL, BlendLogicAndDepthTables)
{
    // Set before any frame is open. The frame then starts with GL_SRC_ALPHA, the normal source
    // factor, where this mode would give GL_ONE.
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::BlendAlphaReplace);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << "an outside-frame mode is only stored, not reapplied";
    struct Blend {
        VS_CanvasObjBuilder::BlendMode mode;
        GLint src, dst;
        bool rgb, alpha;
    };
    // Normal and destination-alpha blending write colour and leave alpha alone; the other two
    // write alpha alone. The last two columns are the expected write masks.
    const Blend blends[] = {
        {VS_CanvasObjBuilder::BlendNormal, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, false},
        {VS_CanvasObjBuilder::BlendAlphaReplace, GL_ONE, GL_ZERO, false, true},
        {VS_CanvasObjBuilder::BlendDestinationAlpha, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, true, false},
        {VS_CanvasObjBuilder::BlendAlphaMultiply, GL_DST_ALPHA, GL_ZERO, false, true},
    };
    for (const Blend& b : blends) {
        canvas->SetBlendModeImpl(b.mode);
        EXPECT_EQ(Get(GL_BLEND_SRC_RGB), b.src) << b.mode;
        EXPECT_EQ(Get(GL_BLEND_DST_RGB), b.dst) << b.mode;
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        // Entry 0 is the red mask and entry 3 the alpha mask; red stands for the three colour
        // channels.
        EXPECT_EQ(mask[0] == GL_TRUE, b.rgb) << b.mode;
        EXPECT_EQ(mask[3] == GL_TRUE, b.alpha) << b.mode;
    }
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::BlendNormal);
    // Normal mode leaves alpha writes off, so all four channels are opened by hand before the next
    // checks.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const GLenum logic[] = {GL_CLEAR, GL_COPY, GL_NOOP, GL_SET, GL_COPY_INVERTED, GL_INVERT, GL_AND_REVERSE,
                            GL_OR_REVERSE, GL_AND, GL_OR, GL_NAND, GL_NOR, GL_XOR, GL_EQUIV, GL_AND_INVERTED,
                            GL_OR_INVERTED};
    for (int op = 0; op < 16; ++op) {
        canvas->SetLogicOp(static_cast<VS_Canvas::LogicOp>(op));
        // Copying is what happens without a logic operation, so that entry turns the feature off;
        // its mode is set all the same.
        EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP) == GL_TRUE, op != VS_Canvas::LogicCopy) << op;
        EXPECT_EQ(Get(GL_LOGIC_OP_MODE), static_cast<GLint>(logic[op])) << op;
    }
    canvas->SetLogicOp(VS_Canvas::LogicXor);
    // 16 is one past the last table entry. XOR was set just before, so a kept value can be told
    // from a default.
    canvas->SetLogicOp(static_cast<VS_Canvas::LogicOp>(16));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_LOGIC_OP));
    EXPECT_EQ(Get(GL_LOGIC_OP_MODE), GL_XOR) << "an unknown operation keeps the previous one";
    canvas->SetLogicOp(VS_Canvas::LogicCopy);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP));

    const GLenum depth[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_ALWAYS, GL_NEVER};
    for (int mode = 0; mode < 6; ++mode) {
        canvas->SetDepthTestImpl(static_cast<VS_CanvasObjBuilder::DepthMode>(mode));
        EXPECT_EQ(Get(GL_DEPTH_FUNC), static_cast<GLint>(depth[mode]));
        EXPECT_EQ(canvas->GetDepthTest(), mode);
    }
    // The loop ended on mode 5, so GL_NEVER is still what the driver holds.
    canvas->SetDepthTestImpl(static_cast<VS_CanvasObjBuilder::DepthMode>(7));
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_NEVER) << "a mode above 5 is only stored";
    // The first flag switches the depth test, the second depth clipping. With the test on but
    // clipping off, the function becomes GL_ALWAYS and every fragment passes.
    canvas->SetDepthMode(true, false);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_ALWAYS) << "no depth clipping";
    // Replaces the stored 7 with a mode from the table before clipping comes back on.
    canvas->SetDepthTestImpl(VS_CanvasObjBuilder::DepthLess);
    canvas->SetDepthMode(true, true);
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_LESS);
    canvas->SetDepthMode(false, true);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    canvas->EndDraw(false);
}

// The outer mask covers x 0 to 40. The inner one covers x 20 to 64 and y 0 to 24, so both hold
// only for x 20 to 40 in the top half. Each level adds a bit: 1 for the outer, 1 + 2 = 3 inside
// both.
TEST_F(GL, NestedMasksUseStencilBitsOneAndTwo)
{
    canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->BeginClippingMaskImpl(true);
    Quad(0, 0, 40, 48, kGreen);
    canvas->EndClippingMaskImpl();
    EXPECT_EQ(At(10, 10), VS_RGBA(0, 0, 0, 255)) << "a mask draws no colour";
    EXPECT_EQ(Stencil(10, 10), 1);
    EXPECT_EQ(Stencil(50, 10), 0);
    // Ending a mask switches from marking to testing: drawing now passes only where the stencil
    // equals the reference.
    EXPECT_EQ(Get(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(Get(GL_STENCIL_REF), 1);

    canvas->BeginClippingMaskImpl(true);
    Quad(20, 0, 64, 24, kGreen);
    canvas->EndClippingMaskImpl();
    EXPECT_EQ(Stencil(30, 10), 3) << "bits 1 and 2 where both masks hold";
    EXPECT_EQ(Stencil(50, 10), 0) << "the inner mask is cut by the outer";
    EXPECT_EQ(Stencil(10, 10), 1);
    EXPECT_EQ(Get(GL_STENCIL_REF), 3);
    // Covers the whole canvas, but only pixels with stencil 3 take it. The three reads lie in both
    // masks, in the outer alone by column, and in the outer alone by row.
    Quad(0, 0, 64, 48, kRed);
    EXPECT_EQ(At(30, 10), kRed);
    EXPECT_EQ(At(10, 10), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(At(30, 40), VS_RGBA(0, 0, 0, 255));

    canvas->ClearClippingMaskImpl();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Get(GL_STENCIL_REF), 1) << "the outer mask's test again";
    // Comparing bit 1 alone lets a pixel that still held 3 pass too, since 3 & 1 is 1.
    EXPECT_EQ(Get(GL_STENCIL_VALUE_MASK), 1);
    Quad(0, 0, 64, 48, kBlue);
    EXPECT_EQ(At(10, 40), kBlue);
    EXPECT_EQ(At(50, 40), VS_RGBA(0, 0, 0, 255));
    // Clearing the last mask empties the mode stack and turns the stencil test off altogether.
    canvas->ClearClippingMaskImpl();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(canvas->GetStencilModes().size(), 0u);
    canvas->EndDraw(false);
}

TEST_F(GL, FlattenDrawsEachPixelOnce)
{
    canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    // Flattening takes a render context, so one is bound to the canvas inside the open frame.
    Ops ops(canvas.get());
    const VS_RGBA half(0, 0, 0, 128);
    // The quads between begin and end settle which pixels are covered, and EndFlatten then applies
    // the colour once to that area.
    canvas->BeginFlatten(ops, true);
    Quad(0, 0, 30, 20, half);
    Quad(15, 0, 45, 20, half);
    canvas->EndFlatten(ops, true, half);
    const VS_RGBA once = At(5, 10);
    // Black at alpha 128 over white leaves 255 * (1 - 128/255) = 127. A second layer would bring
    // it to about 63.
    EXPECT_NEAR(once.red, 127, 2);
    EXPECT_EQ(At(20, 10), once) << "the overlap is drawn once";
    EXPECT_EQ(At(40, 10), once);
    // Without flattening the overlap darkens.
    Quad(0, 26, 30, 46, half);
    Quad(15, 26, 45, 46, half);
    // This pair lies below the flattened one, on untouched white. One layer gives about 127 and
    // the overlap about 63.
    EXPECT_LT(At(20, 36).red, At(5, 36).red);
    canvas->EndDraw(false);
}

TEST_F(GL, OverlayCopyAndRestore)
{
    canvas->SetBackground(kRed);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    // The small green corner makes position count: a restore that merely filled the canvas with
    // one colour would fail the check at (5, 5).
    Quad(0, 0, 10, 10, kGreen);
    canvas->EndDraw(true);
    EXPECT_FALSE(canvas->RestoreOverlay()) << "nothing saved yet";
    canvas->CopyOverlay();
    EXPECT_TRUE(canvas->HasOverlay());

    canvas->SetBackground(kBlue);
    // The clear to blue wipes the picture first, so the red and green read below can come only
    // from the saved overlay.
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    EXPECT_EQ(At(30, 30), kBlue);
    EXPECT_TRUE(canvas->RestoreOverlay());
    EXPECT_EQ(At(30, 30), kRed);
    EXPECT_EQ(At(5, 5), kGreen);
    canvas->EndDraw(false);

    canvas->SetWindowPos(0, 0, 64, 48);
    EXPECT_TRUE(canvas->HasOverlay()) << "unchanged values keep it";
    // One pixel less in height is enough to drop the overlay, as its picture no longer matches the
    // window.
    canvas->SetWindowPos(0, 0, 64, 47);
    EXPECT_FALSE(canvas->HasOverlay());
    EXPECT_FALSE(canvas->RestoreOverlay());
}

TEST_F(GL, PointsTakeTheirColours)
{
    canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    // The half offsets put each point on a pixel centre, so it lands on pixel 4, 10 or 16 and not
    // on the edge between two.
    const VS_Vector p[3] = {{4.5f, 4.5f, 0}, {10.5f, 4.5f, 0}, {16.5f, 4.5f, 0}};
    const VS_RGBA c[2] = {kRed, kBlue};
    canvas->Points(3, 1, p, c);
    EXPECT_EQ(At(4, 4), kRed);
    EXPECT_EQ(At(16, 4), kRed) << "every point in the first colour";
    // The second argument is the number of colours, and point i takes colour i % 2 here: red,
    // blue, red.
    canvas->Points(3, 2, p, c);
    EXPECT_EQ(At(10, 4), kBlue);
    EXPECT_EQ(At(16, 4), kRed);
    canvas->AddColor(kGreen);
    // With no colours, the passed array is ignored and the colour set by AddColor applies to all
    // the points.
    canvas->Points(3, 0, p, c);
    EXPECT_EQ(At(10, 4), kGreen) << "the current colour";
    canvas->EndDraw(false);
}

// With the preference on, the tile size is 256 whatever the driver offers; with it off, it is half
// the driver's largest texture. The preference and the installed framework are global, so both are
// saved and put back.
TEST_F(GL, TileSizeUnderTheConservativePreference)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool before = prefs->m_conservativeTextureManagement;
    prefs->m_conservativeTextureManagement = true;
    EXPECT_EQ(VS_FrameworkGL::GetInstance()->MaximumTileSize(), 256u);
    prefs->m_conservativeTextureManagement = false;
    // The driver's limit can be read only while a context is current.
    ASSERT_TRUE(canvas->Current());
    const unsigned half = static_cast<unsigned>(Get(GL_MAX_TEXTURE_SIZE)) / 2;
    EXPECT_EQ(VS_FrameworkGL::GetInstance()->MaximumTileSize(), half);
    EXPECT_GE(half, 256u);
    prefs->m_conservativeTextureManagement = before;

    // CreateOpenGLFramework installs its framework globally, so the earlier pointer is kept and
    // put back at the end.
    VS_Framework* current = VS_Framework::m_pInst;
    EXPECT_TRUE(VS_Framework::CreateOpenGLFramework());
    EXPECT_EQ(VS_Framework::m_pInst, VS_FrameworkGL::GetInstance());
    VS_Framework::m_pInst = current;
}

// ---------------------------------------------------------------- bitmaps

TEST(GLBitmaps, BestPowerOfTwoSizes)
{
    // Sizes round up to the next power of two, and the second argument caps them at this
    // framework's tile size: 257 becomes 512 uncapped and 256 capped. Zero stays zero.
    SizedFramework framework(256);
    EXPECT_EQ(Sg_GetBestPower2Size(0, true), 0u);
    EXPECT_EQ(Sg_GetBestPower2Size(1, false), 1u);
    EXPECT_EQ(Sg_GetBestPower2Size(256, false), 256u);
    EXPECT_EQ(Sg_GetBestPower2Size(257, false), 512u);
    EXPECT_EQ(Sg_GetBestPower2Size(257, true), 256u);
    EXPECT_EQ(Sg_GetOpenGLMaxTextureSize(), 256u);
}

namespace {
// Builds a map whose colours change from pixel to pixel, so a picture shifted by one column or row
// no longer matches.
template <class P>
std::unique_ptr<BM_PixelMap<P>> Pattern(unsigned w, unsigned h)
{
    auto map = std::make_unique<BM_PixelMap<P>>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            P& p = *map->GetPixelAt(x, y);
            // The cast wraps modulo 256: x = 40, y = 0 gives 280, stored as 24. One step in x
            // changes red by 7.
            p.r = static_cast<unsigned char>(x * 7 + y);
            p.g = static_cast<unsigned char>(y * 5);
            p.b = static_cast<unsigned char>(x ^ y);
            // Pixel types without 32 bits may have no alpha member. The constexpr branch is
            // dropped for them, so the template still compiles.
            if constexpr (P::kBits == 32)
                p.a = 255;
        }
    return map;
}

// Leaves the canvas to each test, since its size has to equal the bitmap's for texels and pixels
// to match one to one.
class GLBitmap : public GL {
protected:
    void SetUp() override {}
    // Canvas pixels that differ from the map's colours (drawn opaque), over the whole map.
    template <class P>
    int Mismatches(const BM_PixelMap<P>& map)
    {
        // Returns a count rather than failing at the first difference, so one failed check reports
        // how much of the picture is wrong.
        int wrong = 0;
        for (unsigned y = 0; y < map.GetHeight(); ++y)
            for (unsigned x = 0; x < map.GetWidth(); ++x) {
                const P& p = *map.GetPixelAt(x, y);
                wrong += At(x, y) != VS_RGBA(p.r, p.g, p.b, 255);
            }
        return wrong;
    }
    // Draws the bitmap over the whole canvas, one texel per pixel.
    void Draw(const BM_Bitmap& bitmap, std::vector<VS_TileTrace>* trace = nullptr)
    {
        Open(bitmap.GetWidth(), bitmap.GetHeight());
        // The skip inside Open ends only Open. Without a context there is no canvas to draw on, so
        // this returns and the test makes the same check.
        if (!host->IsValid())
            return;
        VS_Matrix fit = VS_Matrix::CreateIdentity();
        // A bitmap of unit size centred on the origin is doubled to fill the clip range of -1 to 1
        // in both directions.
        fit.ScaleMatrix(2, 2, 1);
        canvas->SetProjectionMatrix(fit);
        canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        // The trace pointer is static and points at the caller's vector, so it is set around this
        // one call and cleared before that vector can go away. The frame stays open for the
        // caller's reads.
        VS_CanvasGL::s_tileTrace = trace;
        canvas->AddBitmap(bitmap);
        VS_CanvasGL::s_tileTrace = nullptr;
    }
    void SetUpSmooth() { m_smooth = PR_Preferences::GetInstance()->m_smoothTextures; }
    // The preference is global, so it is put back here even when a test stopped early; the base
    // then closes the canvas.
    void TearDown() override
    {
        PR_Preferences::GetInstance()->m_smoothTextures = m_smooth;
        GL::TearDown();
    }
    // Read while the fixture is constructed, before the test body can change the preference.
    bool m_smooth = PR_Preferences::GetInstance()->m_smoothTextures;
};

// Texels are four bytes each, and rows are as long as the texture, not the picture in it. In a
// texture 512 wide, (300, 2) starts at (2 * 512 + 300) * 4 = 5296.
const unsigned char* Texel(const VS_TileTrace& t, int x, int y)
{
    return t.texels.data() + (static_cast<size_t>(y) * t.textureWidth + x) * 4;
}
} // namespace

TEST_F(GLBitmap, OneTextureRepeatsTheLastRowAndColumn)
{
    // A tile size of 512 holds the 300 by 200 map in one piece, rounded up to 512 by 256.
    SizedFramework framework(512);
    // With smoothing off, a pixel takes one texel's colour unmixed, which the exact comparison at
    // the end needs.
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    auto map = Pattern<BM_PixelRgb24>(300, 200);
    std::vector<VS_TileTrace> trace;
    Draw(*map, &trace);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    ASSERT_EQ(trace.size(), 1u);
    const VS_TileTrace& t = trace[0];
    EXPECT_EQ(t.textureWidth, 512);
    EXPECT_EQ(t.textureHeight, 256);
    // The coordinates stop at the picture's edge, about 0.586 across, so the repeated column at
    // 300 lies just outside the drawn range.
    EXPECT_FLOAT_EQ(t.s1, 300.0f / 512);
    EXPECT_FLOAT_EQ(t.t1, 200.0f / 256);
    EXPECT_EQ(t.x0, 0.0f);
    EXPECT_EQ(t.x1, 1.0f);
    for (int y : {0, 99, 199}) {
        EXPECT_EQ(Texel(t, 300, y)[0], Texel(t, 299, y)[0]);
        EXPECT_EQ(Texel(t, 300, y)[2], Texel(t, 299, y)[2]);
    }
    EXPECT_EQ(Texel(t, 17, 200)[0], Texel(t, 17, 199)[0]);
    // The corner belongs to both the repeated row and the repeated column, so it takes the map's
    // last pixel.
    EXPECT_EQ(Texel(t, 300, 200)[0], Texel(t, 299, 199)[0]);
    EXPECT_EQ(Texel(t, 301, 10)[0], 0) << "beyond the repeat stays zero";
    // Read back: every pixel is the source's.
    EXPECT_EQ(Mismatches(*map), 0);
}

TEST_F(GLBitmap, ExactTileSizeNeedsNoRepeat)
{
    // The map fills the texture exactly, which leaves no room for a repeated edge; the coordinates
    // run all the way to 1.
    SizedFramework framework(256);
    auto map = Pattern<BM_PixelRgba32>(256, 256);
    std::vector<VS_TileTrace> trace;
    Draw(*map, &trace);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].textureWidth, 256);
    EXPECT_EQ(trace[0].textureHeight, 256);
    EXPECT_EQ(trace[0].s1, 1.0f);
    EXPECT_EQ(trace[0].t1, 1.0f);
}

TEST_F(GLBitmap, WideMapsAreCutIntoBorderedPieces)
{
    // Each 512 texture keeps one texel at either side for its neighbour's pixels, so pieces
    // advance by 510. For 1000 columns that makes two pieces, of 510 and 490, and the height of
    // 100 rounds up to 128.
    SizedFramework framework(512);
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    auto map = Pattern<BM_PixelRgb24>(1000, 100);
    std::vector<VS_TileTrace> trace;
    Draw(*map, &trace);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    ASSERT_EQ(trace.size(), 2u);
    for (const VS_TileTrace& t : trace) {
        EXPECT_EQ(t.textureWidth, 512);
        EXPECT_EQ(t.textureHeight, 128);
    }
    const VS_TileTrace& a = trace[0];
    const VS_TileTrace& b = trace[1];
    // The first piece ends exactly where the second begins, so no gap or overlap shows at the
    // seam.
    EXPECT_FLOAT_EQ(a.x1, 510.0f / 1000);
    EXPECT_FLOAT_EQ(b.x0, 510.0f / 1000);
    EXPECT_FLOAT_EQ(b.x1, 1.0f);
    EXPECT_FLOAT_EQ(a.s0, 0.0f);
    EXPECT_FLOAT_EQ(a.s1, 510.0f / 512);
    // Texel 0 of the second piece is its border, so drawing starts at texel 1 and ends after 490
    // more, at 491. The first piece has no left neighbour and starts at 0.
    EXPECT_FLOAT_EQ(b.s0, 1.0f / 512);
    EXPECT_FLOAT_EQ(b.s1, 491.0f / 512);
    // The first copies x 0 to 510, the second x 509 to 999 and repeats the last.
    EXPECT_EQ(Texel(a, 510, 3)[0], map->GetPixelAt(510, 3)->r);
    EXPECT_EQ(Texel(b, 0, 3)[0], map->GetPixelAt(509, 3)->r);
    EXPECT_EQ(Texel(b, 490, 3)[0], map->GetPixelAt(999, 3)->r);
    EXPECT_EQ(Texel(b, 491, 3)[0], map->GetPixelAt(999, 3)->r);
    EXPECT_EQ(Texel(a, 5, 100)[0], map->GetPixelAt(5, 99)->r) << "the bottom row repeated";
    EXPECT_EQ(Mismatches(*map), 0);
}

TEST_F(GLBitmap, BgraDrawsAsRgba)
{
    SizedFramework framework(256);
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    auto rgba = Pattern<BM_PixelRgba32>(40, 30);
    // Holds the same colours with the bytes in the other order, built by hand from the RGBA map.
    // Reading back is compared with that map, so an upload that kept the byte order would swap red
    // and blue and count as mismatches.
    BM_PixelMap<BM_PixelBgra32> bgra(40, 30);
    for (unsigned y = 0; y < 30; ++y)
        for (unsigned x = 0; x < 40; ++x) {
            const BM_PixelRgba32& p = *rgba->GetPixelAt(x, y);
            *bgra.GetPixelAt(x, y) = BM_PixelBgra32{p.b, p.g, p.r, p.a};
        }
    Draw(bgra);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    EXPECT_EQ(Mismatches(*rgba), 0);
}

TEST_F(GLBitmap, GreyMapsStretchAndDrawOnlyTheirListedTiles)
{
    SizedFramework framework(256);
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    BM_PixelMap<BM_PixelGray8> grey(32, 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            grey.GetPixelAt(x, y)->v = x < 16 ? 16 : 235;
    // The two annotations name the range to stretch: 16 goes to 0 and 235 to 255. Unstretched, the
    // left half would read 16 and not black.
    grey.AppendAnnotation(BM_MinimumGreyAnnotation(16).Record());
    grey.AppendAnnotation(BM_MaximumGreyAnnotation(235).Record());
    Draw(grey);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    // White quads with the grey as alpha over black: stretched to 0 and 255.
    EXPECT_EQ(At(4, 4), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(At(20, 4), VS_RGBA(255, 255, 255, 255));
    // The frame is closed because the next Draw opens a new canvas.
    canvas->EndDraw(false);

    // Annotations of 0 and 255 (or none) leave the values as they are.
    BM_PixelMap<BM_PixelGray8> plain(8, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            plain.GetPixelAt(x, y)->v = 100;
    // Only the minimum is given, and it is 0, so nothing is stretched.
    plain.AppendAnnotation(BM_MinimumGreyAnnotation(0).Record());
    Draw(plain);
    // White at alpha 100 over black gives 100; the tolerance of 1 allows for rounding in the
    // blend.
    EXPECT_NEAR(At(3, 3).red, 100, 1);
    canvas->EndDraw(false);
}

TEST_F(GLBitmap, OtherPixelTypesAreNotDrawn)
{
    SizedFramework framework(256);
    BM_PixelMap<BM_PixelArgb32> argb(8, 8);
    std::vector<VS_TileTrace> trace;
    Draw(argb, &trace);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    // An empty trace shows that no tile was uploaded, and the black pixel that the cleared
    // background was left alone.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(At(3, 3), VS_RGBA(0, 0, 0, 255));
}

TEST_F(GLBitmap, GreyTileListsLeaveUnlistedAreasUndrawn)
{
    SizedFramework framework(256);
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    BM_PixelMap<BM_PixelGray8> grey(32, 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            grey.GetPixelAt(x, y)->v = 255;
    // Level 4 tiles are 14 pixels: one listed tile at column 1, row 0.
    const unsigned char tiles[] = {4, 4, 1, 0, 0, 0, 255};
    // Added before the compressed copy is made, so that copy is built from a map that already has
    // the list.
    grey.AppendAnnotation(BM_Bitmap::eTileList, tiles, sizeof tiles);
    const BM_RLECompressedGray8Bitmap rle(grey);
    // Both forms of the map must give the same single tile. The casts give the two pointers one
    // type, which the braced list needs.
    for (const BM_Bitmap* bitmap : {static_cast<const BM_Bitmap*>(&grey), static_cast<const BM_Bitmap*>(&rle)}) {
        std::vector<VS_TileTrace> trace;
        Draw(*bitmap, &trace);
        if (!host->IsValid())
            GTEST_SKIP() << "no OpenGL context can be made here";
        ASSERT_EQ(trace.size(), 1u);
        // Column 1 at 14 pixels a tile covers x 14 to 28 of 32. The texture is 16 wide: the 14
        // pixels and one border texel on each side.
        EXPECT_FLOAT_EQ(trace[0].x0, 14.0f / 32);
        EXPECT_FLOAT_EQ(trace[0].x1, 28.0f / 32);
        EXPECT_EQ(trace[0].textureWidth, 16);
        EXPECT_EQ(At(20, 5), VS_RGBA(255, 255, 255, 255));
        // (5, 5) lies in column 0 and (20, 20) in row 1. The map is white there too, so black
        // means the tile was left out.
        EXPECT_EQ(At(5, 5), VS_RGBA(0, 0, 0, 255)) << "not listed";
        EXPECT_EQ(At(20, 20), VS_RGBA(0, 0, 0, 255)) << "not listed";
        canvas->EndDraw(false);
    }
    // Without a list the whole map is drawn.
    BM_PixelMap<BM_PixelGray8> plain(32, 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            plain.GetPixelAt(x, y)->v = 255;
    // Same pixels without a list: (5, 20), which lies outside the tile listed above, is now white.
    Draw(plain);
    EXPECT_EQ(At(5, 20), VS_RGBA(255, 255, 255, 255));
}

TEST_F(GLBitmap, ReducedCopiesUploadTheirStoredTiles)
{
    SizedFramework framework(256);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int slider = prefs->m_bitmapMaxResSliderValue;
    prefs->m_bitmapMaxResSliderValue = 9; // full resolution
    prefs->m_smoothTextures = false;
    auto image = Pattern<BM_PixelRgba32>(600, 300);
    std::unique_ptr<BM_ReducedBitmap> reduced(BM_ReducedBitmap::Create(*image));
    // The reduced copy has been built, so the slider goes back before the first assertion, which
    // could otherwise leave the test with the global value changed.
    prefs->m_bitmapMaxResSliderValue = slider;
    ASSERT_TRUE(reduced);
    ASSERT_TRUE(reduced->GetTiling().tiled);
    // Still the full width of 600, so the picture can be compared pixel by pixel with the source
    // at the end.
    ASSERT_EQ(reduced->GetReducedWidth(), 600u);
    std::vector<VS_TileTrace> trace;
    Draw(*reduced, &trace);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    // The stored tiles are uploaded one for one rather than cut again.
    EXPECT_EQ(trace.size(), reduced->GetTiling().tiles.size());
    for (const VS_TileTrace& t : trace) {
        EXPECT_EQ(t.textureWidth, 256);
        EXPECT_FLOAT_EQ(t.s0, 1.0f / 256) << "the border is outside the coordinates";
    }
    EXPECT_EQ(Mismatches(*image), 0);
}

TEST_F(GLBitmap, RecordedBitmapsKeepTheirTextures)
{
    SizedFramework framework(256);
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    auto map = Pattern<BM_PixelRgb24>(20, 10);
    // Opened directly, since Draw would draw the bitmap at once and this test has to record it
    // first.
    Open(20, 10);
    if (!host->IsValid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    VS_Matrix fit = VS_Matrix::CreateIdentity();
    fit.ScaleMatrix(2, 2, 1);
    canvas->SetProjectionMatrix(fit);
    ASSERT_TRUE(canvas->Current());
    // Between Begin and End, drawing goes into a list, which the test then owns. No frame is open,
    // so the context is made current by hand.
    canvas->Begin(false);
    canvas->AddBitmap(*map);
    std::unique_ptr<VS_CanvasObj> list(canvas->End());
    ASSERT_TRUE(list);
    // The 20 by 10 map needs a 32 by 16 texture, and at three bytes a texel that is 1536 bytes.
    EXPECT_GE(list->UsedMemory(), 32u * 16u * 3u) << "the texture is counted in the list";
    canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
    // The second frame replays the same list after the first was shown, so the texture has to
    // outlive a frame.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        Ops ops(canvas.get());
        list->Draw(ops, nullptr, false, VS_Vector(-1, -1, 0), VS_Vector(1, 1, 0), 255);
        const BM_PixelRgb24& p = *map->GetPixelAt(13, 7);
        // By the pattern's formula this pixel is 13 * 7 + 7 = 98 red, 35 green and 13 ^ 7 = 10
        // blue.
        EXPECT_EQ(At(13, 7), VS_RGBA(p.r, p.g, p.b, 255)) << "frame " << frame;
        canvas->EndDraw(true);
    }
}

TEST_F(GL, TexturesDieWithTheirShareGroupCurrent)
{
    ASSERT_TRUE(canvas->Current());
    ASSERT_TRUE(canvas->BeginTexture());
    std::unique_ptr<VS_CanvasTextureObj> texture(canvas->EndTexture());
    const unsigned name = static_cast<VS_CanvasTextureObjGL*>(texture.get())->Name();
    ASSERT_NE(name, 0u);
    // A generated name becomes a texture only once it has been bound, and glIsTexture says no
    // before that. The second bind releases it again.
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(glIsTexture(name));
    // Another view's context (sharing) is current when the texture dies.
    VS_GLOffscreenHost other(QSize(8, 8));
    ASSERT_TRUE(other.IsValid());
    ASSERT_TRUE(other.MakeCurrent());
    EXPECT_TRUE(glIsTexture(name)) << "textures are shared between views";
    // Destroyed while the other context is current; the name must be gone from the shared set, not
    // merely from the first view.
    texture.reset();
    EXPECT_FALSE(glIsTexture(name));

    // With no context current, the owner's context is borrowed.
    ASSERT_TRUE(canvas->Current());
    ASSERT_TRUE(canvas->BeginTexture());
    texture.reset(canvas->EndTexture());
    const unsigned second = static_cast<VS_CanvasTextureObjGL*>(texture.get())->Name();
    glBindTexture(GL_TEXTURE_2D, second);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Takes away the current context, so the deletion on the next line has none to use unless it
    // borrows one.
    host->Context()->doneCurrent();
    texture.reset();
    // glIsTexture needs a context as well, so one is made current before asking.
    ASSERT_TRUE(canvas->Current());
    EXPECT_FALSE(glIsTexture(second));
}

// What the process writes to its standard error while it lives (the driver
// reports its own faults there).
class StderrCapture {
public:
    // Redirects descriptor 2 and not just the stream, so text written straight to the descriptor
    // is caught too. If the temporary file or the duplicate cannot be made, nothing is redirected.
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(2);
        if (m_file && m_saved >= 0)
            dup2(fileno(m_file), 2);
    }
    // Puts standard error back even when an assertion leaves the test before Take is called.
    ~StderrCapture() { Take(); }
    // Ends the capture and returns the text. A second call finds m_saved at -1 and returns an
    // empty string, so the destructor may follow an explicit call.
    std::string Take()
    {
        std::string text;
        if (m_saved < 0)
            return text;
        // Flushed before the descriptor is switched back, or text still buffered would go to the
        // real standard error.
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
        if (m_file) {
            // Writes through the duplicated descriptor moved the shared file position to the end,
            // so reading has to start over.
            std::rewind(m_file);
            char buffer[512];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
                text.append(buffer, n);
            std::fclose(m_file);
            m_file = nullptr;
        }
        return text;
    }

private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

TEST_F(GL, TheDriverProbeAsksNothingTheDriverCallsItsOwnFault)
{
    const bool checked = VS_CanvasGL::s_openGLBugsChecked;
    const bool alternate = VS_CanvasGL::s_alternateDisableBackBuffer;
    // The probe runs once per program and an earlier test may have set this flag, so it is cleared
    // to make the next frame probe again.
    VS_CanvasGL::s_openGLBugsChecked = false;
    VS_CanvasGL::s_alternateDisableBackBuffer = false;
    StderrCapture capture;
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->EndDraw(false);
    // Taken before the checks, so their own messages go to the real standard error.
    const std::string printed = capture.Take();
    EXPECT_TRUE(VS_CanvasGL::s_openGLBugsChecked);
    EXPECT_EQ(printed.find("implementation error"), std::string::npos) << printed;
    // An RGBA context has no colour-index read: colour goes off by masks.
    EXPECT_TRUE(VS_CanvasGL::s_alternateDisableBackBuffer);
    GLint error = glGetError();
    EXPECT_EQ(error, GL_NO_ERROR);
    // Combining with the old value keeps the flag set once a probe has run, even if it was clear
    // on entry; later tests then do not probe again.
    VS_CanvasGL::s_openGLBugsChecked = checked || VS_CanvasGL::s_openGLBugsChecked;
    VS_CanvasGL::s_alternateDisableBackBuffer = alternate || VS_CanvasGL::s_alternateDisableBackBuffer;
}

// The probe's quad goes to no colour channel: it is drawn only when a depth
// or stencil test could let it change a buffer, and then changes it as
// before. Counted by the primitives the driver was given.
TEST_F(GL, TheDriverProbeDrawsOnlyWhereABufferCouldTakeIt)
{
    struct Case {
        bool depthTest, stencilTest;
        GLuint primitives;
        float depth; // at a pixel after the probe; cleared to 1
    };
    // A quad is two triangles, so it counts as 2 primitives. At clip depth 0 it writes 0.5. With
    // only the stencil test on it is still drawn, but depth stays at 1, as depth is not written
    // while the depth test is off.
    const Case cases[] = {
        {false, false, 0, 1.0f},
        {true, false, 2, 0.5f},
        {false, true, 2, 1.0f},
    };
    const bool checked = VS_CanvasGL::s_openGLBugsChecked;
    const bool alternate = VS_CanvasGL::s_alternateDisableBackBuffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth test " << c.depthTest << ", stencil test " << c.stencilTest);
        // Each on a canvas of its own, as the probe runs once per program.
        canvas.reset();
        host.reset();
        Open(64, 48);
        ASSERT_TRUE(host->MakeCurrent());
        // Primitive queries are not in the plain GL header's older interface, so they are reached
        // through Qt, which needs the context made current above.
        QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
        glClearDepth(1.0);
        // The frame below is opened without a clear, so the starting depth is set here.
        glClear(GL_DEPTH_BUFFER_BIT);
        if (c.depthTest)
            glEnable(GL_DEPTH_TEST);
        if (c.stencilTest)
            glEnable(GL_STENCIL_TEST);
        GLuint query = 0;
        f->glGenQueries(1, &query);
        // Started before BeginDraw, since the probe runs inside that call, and ended before
        // anything else is drawn.
        f->glBeginQuery(0x8C87 /* GL_PRIMITIVES_GENERATED */, query);
        VS_CanvasGL::s_openGLBugsChecked = false;
        ASSERT_TRUE(canvas->BeginDraw(true, false, false));
        EXPECT_TRUE(VS_CanvasGL::s_openGLBugsChecked);
        EXPECT_TRUE(VS_CanvasGL::s_alternateDisableBackBuffer);
        f->glEndQuery(0x8C87);
        // 99 is no expected count, so a query that returned nothing cannot pass for zero
        // primitives.
        GLuint primitives = 99;
        f->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        f->glDeleteQueries(1, &query);
        EXPECT_EQ(primitives, c.primitives);
        // Outside the depth range of 0 to 1, so a failed read cannot look like a real depth.
        float depth = -1;
        glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_FLOAT_EQ(depth, c.depth);
        // Both tests were switched on by hand for this case, so they are switched off before the
        // frame ends.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        canvas->EndDraw(false);
    }
    VS_CanvasGL::s_openGLBugsChecked = checked || VS_CanvasGL::s_openGLBugsChecked;
    VS_CanvasGL::s_alternateDisableBackBuffer = alternate || VS_CanvasGL::s_alternateDisableBackBuffer;
}

TEST_F(GL, AnEmptyCanvasNeverRunsTheDriverProbe)
{
    const bool checked = VS_CanvasGL::s_openGLBugsChecked;
    VS_CanvasGL::s_openGLBugsChecked = false;
    // With no width there is nothing to probe on. BeginDraw still succeeds, and the probe waits
    // for a frame that has some area.
    canvas->SetWindowPos(0, 0, 0, 48);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->EndDraw(false);
    EXPECT_FALSE(VS_CanvasGL::s_openGLBugsChecked);
    // The first frame with a real size runs the probe that the empty one left undone.
    canvas->SetWindowPos(0, 0, 64, 48);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->EndDraw(false);
    EXPECT_TRUE(VS_CanvasGL::s_openGLBugsChecked);
    VS_CanvasGL::s_openGLBugsChecked = checked || VS_CanvasGL::s_openGLBugsChecked;

    // Masks drawn after the probe leave the colour buffer untouched.
    canvas->SetBackground(kRed);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    Quad(0, 0, 5, 5, kBlue);
    EXPECT_EQ(At(2, 2), kBlue) << "the probe leaves drawing as it was";
    canvas->BeginClippingMaskImpl(true);
    // The quad marks the stencil over the whole canvas and leaves the red background visible. With
    // stencil 1 everywhere, the green quad after the mask passes the test at each pixel.
    Quad(0, 0, 64, 48, kBlue);
    canvas->EndClippingMaskImpl();
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(Stencil(10, 10), 1);
    Quad(0, 0, 64, 48, kGreen);
    EXPECT_EQ(At(10, 10), kGreen) << "colour is back on after the mask";
    canvas->ClearClippingMaskImpl();
    canvas->EndDraw(false);
}
