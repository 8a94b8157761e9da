// The path-drawing back end on an off-screen premultiplied image: primitives
// as paths, clip-path masks, flattening, gradient and texture fills, pixel
// read-back, and the same scene against the software rasteriser.

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "canvas/painter/VS_ShadersCG.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/PR_Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Every Canvas and the Pixels() walk use this size, and the tests spell it out as literals: the
// quad (0, 0)..(64, 48) means the whole canvas, and the sampled pixels are chosen to lie inside
// it. A change here has to be carried into those numbers.
constexpr unsigned W = 64, H = 48;

// World units are pixels with y downwards from the top-left corner, as
// memory rows run.
VS_Matrix PixelProjection(unsigned w, unsigned h)
{
    // The offset is added after the scaling, so it is in device units. For 64 x 48, pixel (16, 12)
    // gives x = 16 * 2/64 - 1 = -0.5 and y = -12 * 2/48 + 1 = 0.5; swapping the two steps would
    // scale the offset as well.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(2.0f / w, -2.0f / h, 1);
    m.Translate(-1, 1, 0);
    return m;
}

// Holds a frame open for its whole life, so a test can draw as soon as it has one. The projection
// and the background are set before BeginDraw because that call clears to the background. Code
// that closes the frame midway has to open another, as Clear() does, so that the destructor still
// has one to end.
struct Canvas {
    Canvas() : c(W, H, true)
    {
        c.Create(W, H, 32);
        c.SetProjectionMatrix(PixelProjection(W, H));
        c.SetBackground(VS_RGBA(255, 255, 255, 255));
        // A constructor cannot hold a fatal gtest assertion, so a frame that fails to open is
        // recorded as a failure and the test runs on.
        EXPECT_TRUE(c.BeginDraw(true, true, false));
    }
    ~Canvas() { c.EndDraw(true); }
    VS_CanvasCG c;
};

// A render context bound to a canvas. The tests declare it after the canvas it points to, so it is
// destroyed first.
struct Ops : CGraphicOps {
    explicit Ops(VS_Canvas* canvas)
    {
        // Binding loads the context's own matrices into the canvas. They are read before and
        // written back after; otherwise the pixel projection would be lost and every later
        // coordinate would land elsewhere.
        VS_Matrix p, m;
        canvas->GetProjectionMatrix(p);
        canvas->GetModelMatrix(m);
        VS_RendPart::Of(*this)->SetVisualCanvas(canvas);
        canvas->SetProjectionMatrix(p);
        canvas->SetModelMatrix(m);
    }
};

// Draws one primitive of the given kind straight from a vertex array, without building a path. The
// local copy stays alive until ClearArrays has unbound it, so the canvas is not left pointing at
// freed storage.
void Fill(VS_CanvasCG& c, unsigned kind, const std::vector<VS_Vector>& v, VS_RGBA colour)
{
    std::vector<VS_Vector> copy(v);
    c.SetArray(copy.data(), copy.size(), colour);
    c.RenderVertices(kind, static_cast<unsigned>(copy.size()), 0, nullptr, nullptr);
    c.ClearArrays();
}

// Builds the outline and leaves it unpainted: FillRect fills it, the clipping test turns it into a
// clip, and RecordPaths adds a second contour to it. The corners run in one fixed direction, which
// matters wherever contours overlap under the winding rule.
void Rect(VS_CanvasCG& c, float x0, float y0, float x1, float y1)
{
    c.BeginPath();
    c.AddVertice(VS_Vector(x0, y0, 0));
    c.AddVertice(VS_Vector(x1, y0, 0));
    c.AddVertice(VS_Vector(x1, y1, 0));
    c.AddVertice(VS_Vector(x0, y1, 0));
    c.EndObject();
}

// A path's primitive binds its vertices in the current colour, which becomes
// the fill colour too: fill colours are set once the path is built.
void FillRect(VS_CanvasCG& c, float x0, float y0, float x1, float y1, VS_RGBA colour)
{
    Rect(c, x0, y0, x1, y1);
    c.SetFillColor(colour);
    c.FillPath();
}

// White is also the background of Canvas, so a pixel expected to be kWhite is one that nothing
// painted. Opaque black is what GetPixel answers outside the image.
const VS_RGBA kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255);

} // namespace

TEST(CanvasCG, TrianglesAndLinesTakeWholeGroups)
{
    Canvas f;
    // Seven vertices: two triangles; the seventh is ignored.
    Fill(f.c, VS_CanvasObjBuilder::TriangleList,
         {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {30, 0, 0}, {50, 0, 0}, {50, 20, 0}, {60, 40, 0}}, kRed);
    // (4, 4) is inside the first triangle, where x + y < 20, and (46, 4) inside the second, where
    // y < x - 30. (58, 44) is close to the leftover vertex.
    EXPECT_EQ(f.c.GetPixel(4, 4), kRed);
    EXPECT_EQ(f.c.GetPixel(46, 4), kRed);
    EXPECT_EQ(f.c.GetPixel(58, 44), kWhite);
    // Five vertices: two segments, 6 pixels wide.
    f.c.SetLineWidth(6);
    // The strokes cover y 27..33. The gap between the segments is x 25..35, and caps of half the
    // width would reach only 28 and 32, so x 30 stays white whatever the cap. A segment to the
    // fifth vertex would pass x 58 at y 40 and cover (59, 40).
    Fill(f.c, VS_CanvasObjBuilder::LineList, {{5, 30, 0}, {25, 30, 0}, {35, 30, 0}, {55, 30, 0}, {60, 45, 0}},
         kBlue);
    EXPECT_EQ(f.c.GetPixel(15, 30), kBlue);
    EXPECT_EQ(f.c.GetPixel(45, 30), kBlue);
    EXPECT_EQ(f.c.GetPixel(30, 30), kWhite) << "no segment from the second to the third vertex";
    EXPECT_EQ(f.c.GetPixel(59, 40), kWhite) << "the fifth vertex starts nothing";
}

TEST(CanvasCG, StripFillsItsOutlineAndFanItsPolygon)
{
    Canvas f;
    // A ribbon: even vertices along the top, odd along the bottom; its
    // outline is p3, p1, p0, p2, p4.
    Fill(f.c, VS_CanvasObjBuilder::TriangleStrip, {{4, 4, 0}, {4, 20, 0}, {30, 4, 0}, {30, 20, 0}, {56, 4, 0}},
         kRed);
    // The outline takes the odd vertices backwards and then the even ones forwards, which walks
    // round the ribbon without crossing itself. On the slanted edge from p3 to p4, x 34 is at y
    // 17.5, so (34, 6) is inside, while (54, 18) is beyond that edge.
    EXPECT_EQ(f.c.GetPixel(10, 12), kRed);
    EXPECT_EQ(f.c.GetPixel(28, 12), kRed);
    EXPECT_EQ(f.c.GetPixel(34, 6), kRed) << "the last triangle p2, p3, p4";
    EXPECT_EQ(f.c.GetPixel(54, 18), kWhite);
    // Two vertices draw nothing.
    Fill(f.c, VS_CanvasObjBuilder::TriangleStrip, {{0, 30, 0}, {60, 46, 0}}, kBlue);
    // A fan is the polygon of its vertices.
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{10, 28, 0}, {30, 28, 0}, {30, 44, 0}, {10, 44, 0}}, kBlue);
    EXPECT_EQ(f.c.GetPixel(20, 36), kBlue);
    EXPECT_EQ(f.c.GetPixel(40, 36), kWhite);
}

TEST(CanvasCG, IndexedKindsUseTheNamedVertices)
{
    Canvas f;
    std::vector<VS_Vector> v{{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    // All four corners are bound but the indices name three. The triangle's long edge is y =
    // 0.75x, so (35, 5) is inside and (5, 25) is not; drawing the whole array as a quad would turn
    // the second one red.
    f.c.SetArray(v.data(), v.size(), kRed);
    const unsigned long tri[] = {0, 1, 2};
    f.c.RenderIndexVertices(VS_CanvasObjBuilder::IndexedTriangleSet, 3, tri);
    f.c.ClearArrays();
    EXPECT_EQ(f.c.GetPixel(35, 5), kRed);
    EXPECT_EQ(f.c.GetPixel(5, 25), kWhite);
}

TEST(CanvasCG, EllipseFollowsItsBoxUnderTheMatrix)
{
    Canvas f;
    VS_Matrix stretch;
    stretch.ScaleMatrix(2, 1, 1);
    f.c.SetModelMatrix(stretch);
    // Here the colour may come before the shape: an ellipse goes into the path without binding
    // vertices, so the fill colour is not replaced as it is in FillRect.
    f.c.SetFillColor(kBlue);
    // The box (2, 4)..(22, 44) becomes (4, 4)..(44, 44): a circle of radius 20 at (24, 24).
    f.c.AddEllipse(VS_Vector(2, 4, 0), VS_Vector(22, 44, 0));
    // FillPath uses the path up. A second fill or stroke needs a new path.
    EXPECT_TRUE(f.c.HasCurrentPath());
    f.c.FillPath();
    EXPECT_FALSE(f.c.HasCurrentPath());
    // The blue samples are at most 18 from the centre. (7, 7) is 17 away on both axes, about 24 in
    // all, so it is beyond the radius of 20 yet inside the box, which a rectangle would have
    // filled.
    EXPECT_EQ(f.c.GetPixel(24, 24), kBlue);
    EXPECT_EQ(f.c.GetPixel(42, 24), kBlue);
    EXPECT_EQ(f.c.GetPixel(24, 6), kBlue);
    EXPECT_EQ(f.c.GetPixel(7, 7), kWhite) << "outside the circle, inside its box";
    EXPECT_EQ(f.c.GetPixel(47, 24), kWhite);
}

TEST(CanvasCG, PathsFillWithTheWindingRuleAndStroke)
{
    Canvas f;
    // Two overlapping squares in the same direction: the overlap stays filled.
    f.c.BeginPath();
    f.c.AddVertice(VS_Vector(4, 4, 0));
    f.c.AddVertice(VS_Vector(30, 4, 0));
    f.c.AddVertice(VS_Vector(30, 30, 0));
    f.c.AddVertice(VS_Vector(4, 30, 0));
    f.c.EndObject();
    // BeginSubPath adds a contour to the same path, so one FillPath sees both squares together.
    f.c.BeginSubPath();
    f.c.AddVertice(VS_Vector(16, 16, 0));
    f.c.AddVertice(VS_Vector(44, 16, 0));
    f.c.AddVertice(VS_Vector(44, 44, 0));
    f.c.AddVertice(VS_Vector(16, 44, 0));
    f.c.EndObject();
    f.c.SetFillColor(kRed);
    f.c.FillPath();
    // (22, 22) is in both squares and has winding number 2: filled under the non-zero rule, a hole
    // under the even-odd rule. (40, 40) is in the second square only.
    EXPECT_EQ(f.c.GetPixel(22, 22), kRed);
    EXPECT_EQ(f.c.GetPixel(40, 40), kRed);
    // Path operations without a path do nothing.
    f.c.FillPath();
    f.c.StrokePath();
    f.c.SetLineWidth(4);
    f.c.BeginPath();
    f.c.AddVertice(VS_Vector(50, 2, 0));
    f.c.AddVertice(VS_Vector(50, 46, 0));
    f.c.EndObject();
    // Set after EndObject for the same reason as a fill colour. With width 4 the line covers x
    // 48..52.
    f.c.SetStrokeColor(kBlue);
    f.c.StrokePath();
    EXPECT_EQ(f.c.GetPixel(50, 20), kBlue);
}

TEST(CanvasCG, ClipMasksAreTheUnionOfTheirPathsAndNestedOnesIntersect)
{
    Canvas f;
    // A mask has two phases. Between Begin and End the filled paths are collected and
    // StencilPathCount is 1; after End their union clips all drawing until the matching
    // ClearClippingMaskImpl.
    f.c.BeginClippingMaskImpl(true);
    EXPECT_EQ(f.c.StencilPathCount(), 1u);
    FillRect(f.c, 0, 0, 20, 20, VS_RGBA(0, 255, 0, 255));
    FillRect(f.c, 30, 0, 50, 20, VS_RGBA(0, 255, 0, 255));
    f.c.EndClippingMaskImpl();
    EXPECT_EQ(f.c.StencilPathCount(), 0u);
    // The mask's paths were drawn like any other.
    EXPECT_EQ(f.c.GetPixel(10, 10), VS_RGBA(0, 255, 0, 255));
    // The quad covers the whole canvas, so what turns red is exactly the mask: x 0..20 and 30..50,
    // with y 0..20.
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kRed);
    EXPECT_EQ(f.c.GetPixel(10, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(40, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(25, 10), kWhite) << "between the two paths";
    EXPECT_EQ(f.c.GetPixel(10, 30), kWhite);

    // A second mask inside the first: only where both hold.
    f.c.BeginClippingMaskImpl(true);
    FillRect(f.c, 10, 0, 40, 48, kWhite);
    f.c.EndClippingMaskImpl();
    // The inner mask is x 10..40, which leaves x 10..20 and 30..40 of the outer one. Pixels 15 and
    // 35 pass both masks, 5 and 45 fail the inner one, and 25 fails the outer one.
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kBlue);
    EXPECT_EQ(f.c.GetPixel(15, 10), kBlue);
    EXPECT_EQ(f.c.GetPixel(35, 10), kBlue);
    EXPECT_EQ(f.c.GetPixel(5, 10), kRed) << "outside the inner mask";
    EXPECT_EQ(f.c.GetPixel(45, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(25, 10), kWhite);
    // Masks stack: each Clear removes the innermost one only, so it takes as many clears as there
    // were masks to draw unclipped again.
    f.c.ClearClippingMaskImpl();
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kBlack);
    EXPECT_EQ(f.c.GetPixel(5, 10), kBlack) << "the outer mask holds again";
    EXPECT_EQ(f.c.GetPixel(25, 10), kWhite);
    f.c.ClearClippingMaskImpl();
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kBlack);
    EXPECT_EQ(f.c.GetPixel(25, 10), kBlack) << "no mask left";
}

TEST(CanvasCG, ClippingPathsIntersectUntilRestored)
{
    Canvas f;
    Rect(f.c, 0, 0, 30, 48);
    // The first clip is x 0..30 and the second x 20..64, so the red fill reaches x 20..30 alone.
    // Had the second replaced the first, (40, 20) would be red.
    f.c.SetClippingPathImpl();
    Rect(f.c, 20, 0, 64, 48);
    f.c.SetClippingPathImpl();
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kRed);
    EXPECT_EQ(f.c.GetPixel(25, 20), kRed);
    EXPECT_EQ(f.c.GetPixel(10, 20), kWhite);
    EXPECT_EQ(f.c.GetPixel(40, 20), kWhite);
    // One clear for each path set. The blue pixel at (10, 20), outside the second path, shows that
    // both are gone.
    f.c.ClearClippingPathImpl();
    f.c.ClearClippingPathImpl();
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kBlue);
    EXPECT_EQ(f.c.GetPixel(10, 20), kBlue);
}

TEST(CanvasCG, FlattenFillsTheUnionOnce)
{
    Canvas f;
    Ops ops(&f.c);
    const VS_RGBA half(255, 0, 0, 128);
    // Without the option nothing is collected: the second fill darkens the overlap.
    f.c.BeginFlatten(ops, false);
    EXPECT_FALSE(f.c.IsFlattening());
    FillRect(f.c, 0, 0, 20, 20, half);
    FillRect(f.c, 10, 0, 30, 20, half);
    f.c.EndFlatten(ops, false, kBlack);
    // The overlap is blended twice: green and blue fall from 255 to 127 and then to about 63. The
    // black given to EndFlatten is not painted when the option is off, since it would have made
    // the two pixels equal.
    EXPECT_NE(f.c.GetPixel(15, 10), f.c.GetPixel(5, 10));

    f.c.BeginFlatten(ops, true);
    EXPECT_TRUE(f.c.IsFlattening());
    FillRect(f.c, 0, 26, 20, 46, half);
    FillRect(f.c, 10, 26, 30, 46, half);
    EXPECT_EQ(f.c.GetPixel(5, 36), kWhite) << "nothing is painted before the end";
    // The colour given here paints the collected union; the red of the two fills is dropped. Over
    // white, blue at alpha 128 leaves red at 255 * 127 / 255 = 127 and blue at 255.
    f.c.EndFlatten(ops, true, VS_RGBA(0, 0, 255, 128));
    EXPECT_FALSE(f.c.IsFlattening());
    const VS_RGBA once = f.c.GetPixel(5, 36);
    EXPECT_EQ(f.c.GetPixel(15, 36), once) << "the overlap is painted once";
    EXPECT_EQ(f.c.GetPixel(25, 36), once);
    EXPECT_NEAR(once.red, 127, 2);
    EXPECT_EQ(once.blue, 255);
}

TEST(CanvasCG, GetPixelReadsPremultipliedBytesAndBlackOutside)
{
    // No projection is set on this canvas, so the vertices are in normalised device space with y
    // upwards. The clear background keeps the bytes premultiplied by the quad's own alpha alone.
    VS_CanvasCG c(4, 2, false);
    c.Create(4, 2, 32);
    c.SetBackground(VS_RGBA(0, 0, 0, 0));
    ASSERT_TRUE(c.BeginDraw(true, true, false));
    EXPECT_FALSE(c.BeginDraw(true, true, false)) << "a frame is already open";
    std::vector<VS_Vector> quad{{-1, -1, 0}, {1, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    c.SetArray(quad.data(), quad.size(), VS_RGBA(200, 100, 0, 128));
    c.RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 4, 0, nullptr, nullptr);
    c.EndDraw(true);
    // The lower half in normalised device space is memory row 1.
    EXPECT_EQ(c.GetPixel(0, 0), VS_RGBA(0, 0, 0, 0));
    // Premultiplied by 128/255, red 200 reads back as about 100 and green 100 as about 50. The
    // tolerance of 1 allows for rounding.
    const VS_RGBA p = c.GetPixel(1, 1);
    EXPECT_EQ(p.alpha, 128);
    EXPECT_NEAR(p.red, 100, 1);
    EXPECT_NEAR(p.green, 50, 1);
    // x 4 and y 2 are the first positions past a 4 x 2 image. They give opaque black, not the
    // transparent background.
    EXPECT_EQ(c.GetPixel(4, 0), kBlack);
    EXPECT_EQ(c.GetPixel(0, 2), kBlack);
    // Transparency off: colours are drawn opaque.
    ASSERT_TRUE(c.BeginDraw(true, false, false));
    c.SetTransparency(false);
    c.SetArray(quad.data(), quad.size(), VS_RGBA(200, 100, 0, 128));
    c.RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 4, 0, nullptr, nullptr);
    c.EndDraw(true);
    // The frame was opened without clearing, so the quad went over the earlier half-transparent
    // pixel. At full alpha it replaces that pixel, and premultiplying changes nothing, so the
    // match is exact.
    EXPECT_EQ(c.GetPixel(1, 1), VS_RGBA(200, 100, 0, 255));
}

TEST(CanvasCG, FrameworkAndWindowGuard)
{
    VS_FrameworkCG* framework = VS_FrameworkCG::GetInstance();
    EXPECT_EQ(framework->MaximumTileSize(), 2147483647u);
    EXPECT_EQ(framework->CreateBitmapCanvas(), nullptr);
    // A canvas made by the framework is given back through DestroyCanvas. The static_cast below
    // relies on the dynamic_cast having been asserted first.
    VS_Canvas* picking = framework->CreatePickingCanvas(8, 6);
    ASSERT_TRUE(dynamic_cast<VS_CanvasCG*>(picking));
    EXPECT_EQ(static_cast<VS_CanvasCG*>(picking)->GetImage().size(), QSize(8, 6));
    framework->DestroyCanvas(picking);
    VS_Canvas* window = framework->CreateCanvas();
    EXPECT_FALSE(window->BeginDraw(true, true, false)) << "no window painter outside a guard";
    framework->DestroyCanvas(window);

    // Another renderer: the guard only counts.
    const int before = PR_Preferences::GetInstance()->RendererType();
    PR_Preferences::GetInstance()->SetRendererType(14);
    {
        // The constructor raises the count and the end of the block lowers it. Under this renderer
        // type s_context stays null, while the window test sets type 13 and finds a painter there.
        SetCurrentCGContext guard(nullptr);
        EXPECT_EQ(SetCurrentCGContext::Count(), 1);
        EXPECT_EQ(VS_CanvasCG::s_context, nullptr);
    }
    EXPECT_EQ(SetCurrentCGContext::Count(), 0);
    PR_Preferences::GetInstance()->SetRendererType(before);

    // The current framework is a process-wide pointer that the next call replaces. It is saved and
    // put back so that other tests keep the one they had.
    VS_Framework* current = VS_Framework::m_pInst;
    EXPECT_TRUE(VS_Framework::CreateCoreGraphicsFramework());
    EXPECT_EQ(VS_Framework::m_pInst, framework);
    VS_Framework::m_pInst = current;
}

// ---------------------------------------------------------------- shaders

namespace {
// The colour that the gradient tests define. Its address travels through the shader as a CM_Color
// pointer and Resolver::Of casts it back, so nothing in between may read it as a real CM_Color.
// Type 1 gives a linear gradient and type 2 a radial one.
struct TestColour {
    int type = 1;
    std::vector<VS_GradientStop> stops;
};

// Answers the shaders' questions about a colour from a TestColour. It registers itself as the
// instance while it lives and leaves none behind, so a test declares it before the shaders and
// draws with them only while it exists.
class Resolver : public VS_GradientColorResolver {
public:
    Resolver() { SetInstance(this); }
    ~Resolver() override { SetInstance(nullptr); }
    int GetColorType(const CM_Color* c) const override { return Of(c)->type; }
    VS_RGBA GetColor(CGraphicOps&, const CM_Color* c, double position) const override
    {
        // Only a position equal to a stop has a colour; nothing is interpolated. Other positions
        // give a dark grey that no test expects, so a wrong lookup shows up in the pixels.
        for (const auto& s : Of(c)->stops)
            if (s.position == position)
                return s.colour;
        return VS_RGBA(9, 9, 9, 255);
    }
    void GetStops(CGraphicOps&, const CM_Color* c, std::vector<VS_GradientStop>& out) const override
    {
        out = Of(c)->stops;
    }

private:
    static const TestColour* Of(const CM_Color* c) { return reinterpret_cast<const TestColour*>(c); }
};

// Forces green to 255 and keeps the other channels, so red becomes yellow (255, 255, 0). Only the
// one-colour form maps anything; the range form writes nothing. The shade flag decides whether
// textures are shaded too.
struct Tint : VS_ColorTransform {
    bool ShadeTexture() const override { return shade; }
    void ApplyColorTransform(const_iterator, const_iterator, iterator) override {}
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override { return VS_RGBA(c.red, 255, c.blue, c.alpha); }
    bool NeedReference() override { return false; }
    void SetReference(unsigned) override {}
    int GetColorId() override { return 0; }
    bool shade = false;
};
} // namespace

TEST(CanvasCG, LinearAndRadialGradientsPadFromTheirStops)
{
    Resolver resolver;
    TestColour colour{1, {{0.0, kRed}, {1.0, kBlue}}};
    VS_GradientShaderCG shader(reinterpret_cast<CM_Color*>(&colour));
    Canvas f;
    Ops ops(&f.c);
    // The gradient's unit space spans x 16..48 of the canvas.
    VS_Matrix place;
    // Scale first, then move: unit x 0 lands on 16 and unit x 1 on 48. Pixel 32 is therefore at
    // position 0.5, half red and half blue.
    place.ScaleMatrix(32, 32, 1);
    place.Translate(16, 0, 0);
    f.c.SetModelMatrix(place);
    shader.Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(shader.ShadingBuilds(), 1);
    EXPECT_TRUE(shader.IsLinear());
    EXPECT_EQ(f.c.GetPixel(4, 10), kRed) << "padded before 0";
    EXPECT_EQ(f.c.GetPixel(60, 10), kBlue) << "padded after 1";
    const VS_RGBA mid = f.c.GetPixel(32, 10);
    EXPECT_NEAR(mid.red, 128, 6);
    EXPECT_NEAR(mid.blue, 128, 6);
    // The transform belongs to the caller and may be gone by the next draw, so the record must not
    // keep its pointer.
    EXPECT_EQ(shader.GetRecord().transform, nullptr) << "the record is emptied after the draw";

    // A tint reaches every stop; the next draw without it shows plain colours.
    Tint tint;
    shader.Draw(ops, &tint, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(f.c.GetPixel(4, 10), VS_RGBA(255, 255, 0, 255));
    shader.Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(f.c.GetPixel(4, 10), kRed);
    // Three draws, one of them tinted, count as one build. The tint is applied at each draw and
    // does not stay in what is kept.
    EXPECT_EQ(shader.ShadingBuilds(), 1) << "kept while the colour is unchanged";

    // A circular colour rebuilds a radial gradient around the origin.
    colour.type = 2;
    VS_Matrix centre;
    centre.ScaleMatrix(16, 16, 1);
    centre.Translate(32, 24, 0);
    f.c.SetModelMatrix(centre);
    shader.Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(shader.ShadingBuilds(), 2);
    EXPECT_FALSE(shader.IsLinear());
    // Sampled at its centre, this pixel is about 0.7 from the gradient's origin, or 0.044 of the
    // radius of 16. Red has already dropped by about 11 there, hence the tolerance of 12.
    EXPECT_NEAR(f.c.GetPixel(32, 24).red, 255, 12);
    EXPECT_EQ(f.c.GetPixel(2, 2), kBlue) << "beyond the radius";
    // A colour change rebuilds too.
    shader.SetColorDirty(true);
    shader.Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(shader.ShadingBuilds(), 3);
}

TEST(CanvasCG, TextureFillsOneCopyPerCellAndIsRebuiltAfterFlush)
{
    // Two pixels: red on the left, blue on the right.
    auto* image = new BM_PixelMap<BM_PixelRgba32>(2, 1);
    image->SetPixelAt(0u, 0u, BM_PixelRgba32{255, 0, 0, 255});
    image->SetPixelAt(1u, 0u, BM_PixelRgba32{0, 0, 255, 255});
    BM_VZTBitmap payload(image);
    VS_TextureShaderCG shader(&payload);
    const bool smooth = PR_Preferences::GetInstance()->m_smoothTextures;
    // Each source pixel is enlarged to a block 8 wide. With smoothing off the blocks stay flat, so
    // exact red and blue can be expected. The preference is global and is put back near the end.
    PR_Preferences::GetInstance()->m_smoothTextures = false;
    ASSERT_NE(shader.GetImageObject(), nullptr) << "made at construction";
    EXPECT_EQ(shader.GetImageObject()->GetImage()->size(), QSize(2, 1));

    Canvas f;
    Ops ops(&f.c);
    // Cells of 16 pixels, the origin cell at (16, 16)..(32, 32) with y up in cell space.
    VS_Matrix place;
    place.ScaleMatrix(16, -16, 1);
    place.Translate(16, 32, 0);
    f.c.SetModelMatrix(place);
    // The region maps to x 8..40 and y 24..40, but whole cells are drawn wherever it touches one.
    // The copies therefore cover x 0..48 and y 16..48, which is why (4, 20) is painted while (52,
    // 20) and (20, 4) are not.
    shader.Draw(ops, nullptr, true, VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), 16);
    // Cells x -1, 0, 1 and y -1, 0: six copies, each red then blue.
    for (int cx : {0, 16, 32})
        for (int cy : {20, 36}) {
            EXPECT_EQ(f.c.GetPixel(cx + 4, cy), kRed) << cx << "," << cy;
            EXPECT_EQ(f.c.GetPixel(cx + 12, cy), kBlue) << cx << "," << cy;
        }
    EXPECT_EQ(f.c.GetPixel(52, 20), kWhite);
    EXPECT_EQ(f.c.GetPixel(20, 4), kWhite);

    // Tiling off: the origin cell only. A shading transform tints the region.
    Canvas g;
    Ops ops2(&g.c);
    g.c.SetModelMatrix(place);
    shader.SetTile(false);
    Tint tint;
    tint.shade = true;
    shader.Draw(ops2, &tint, true, VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), 16);
    EXPECT_GT(g.c.GetPixel(20, 20).red, g.c.GetPixel(20, 20).blue) << "the one copy, shaded";
    EXPECT_GT(g.c.GetPixel(28, 20).blue, g.c.GetPixel(28, 20).red);
    // (10, 30) and (38, 38) are inside the region but outside the single copy at 16..32, so they
    // show the shade alone and must be equal. (4, 20) is outside the region as well.
    EXPECT_NE(g.c.GetPixel(10, 30), kWhite) << "the shade covers the whole region";
    EXPECT_EQ(g.c.GetPixel(10, 30), g.c.GetPixel(38, 38));
    EXPECT_EQ(g.c.GetPixel(4, 20), kWhite);
    // The tinted grey (128, 255, 128) at half alpha over white.
    EXPECT_NEAR(g.c.GetPixel(10, 30).red, 191, 2);
    EXPECT_EQ(g.c.GetPixel(10, 30).green, 255);

    const GR_CacheableCGImageRef* first = shader.GetImageObject();
    // Flushing drops the image object and marks the shader dirty; the object is null until the
    // next Draw makes another.
    shader.FLushTexture();
    EXPECT_EQ(shader.GetImageObject(), nullptr);
    EXPECT_TRUE(shader.IsDirty());
    shader.Draw(ops2, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    ASSERT_NE(shader.GetImageObject(), nullptr) << "a new image object after the flush";
    (void)first;

    // Swapped out, the image is dropped without a file and made again on use.
    GR_CacheableCGImageRef* object = shader.GetImageObject();
    UT_String path;
    EXPECT_EQ(object->FreeMemoryToFile(path), 0u);
    EXPECT_TRUE(object->NeedsRestore());
    // Nothing was written out, so the picture has to be made again from the bitmap. The bitmap is
    // declared before the shader and so outlives it.
    object->Load(path, 0);
    ASSERT_NE(object->GetImage(), nullptr);
    EXPECT_FALSE(object->GetImage()->isNull());

    PR_Preferences::GetInstance()->m_smoothTextures = smooth;
    // Without a bitmap a draw has nothing to paint and must make no image object.
    VS_TextureShaderCG empty(nullptr);
    empty.Draw(ops2, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 16);
    EXPECT_EQ(empty.GetImageObject(), nullptr);
}

TEST(CanvasCG, ColourReferenceClipsToThePathAndLetsTheShaderPaint)
{
    Resolver resolver;
    // Both stops are red, so every position gives red, padding included, and the test does not
    // depend on where the gradient lies.
    TestColour colour{1, {{0.0, kRed}, {1.0, kRed}}};
    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());
    VS_CanvasObjManager::Instance().AddCanvasObj(
        id, SmPtr<VS_Shader>(new VS_GradientShaderCG(reinterpret_cast<CM_Color*>(&colour))), 0.0f);
    Canvas f;
    Ops ops(&f.c);
    f.c.BeginColorRefImpl(nullptr, 16, id, nullptr, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0),
                          VS_Matrix::CreateIdentity());
    EXPECT_EQ(f.c.GetColorRefColour(), kBlack);
    Rect(f.c, 10, 10, 30, 30);
    // Inside a colour reference a fill only keeps the path. EndColorRefImpl clips to it, lets the
    // shader paint through the clip, and then drops both the path and the clip.
    f.c.FillPathImpl();
    EXPECT_TRUE(f.c.HasCurrentPath()) << "kept for the end of the reference";
    f.c.EndColorRefImpl(nullptr, 16, ops);
    EXPECT_FALSE(f.c.HasCurrentPath());
    EXPECT_EQ(f.c.GetPixel(20, 20), kRed);
    EXPECT_EQ(f.c.GetPixel(5, 5), kWhite);
    // The clip ended with the reference.
    Fill(f.c, VS_CanvasObjBuilder::TriangleDuv, {{0, 0, 0}, {64, 0, 0}, {64, 48, 0}, {0, 48, 0}}, kBlue);
    EXPECT_EQ(f.c.GetPixel(5, 5), kBlue);
    // The manager is shared by the whole process, while its shader points at a colour on this
    // stack. The entry has to go before the test returns.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(id);
}

// ---------------------------------------------------------------- against the software rasteriser

TEST(CanvasCG, SameSceneAsTheSoftwareRasteriser)
{
    struct Shape {
        std::vector<std::pair<float, float>> outline;
        VS_RGBA colour;
    };
    const std::vector<Shape> scene = {
        {{{5, 5}, {58, 9}, {30, 44}}, VS_RGBA(200, 30, 40, 255)},
        {{{10, 40}, {20, 10}, {50, 30}, {40, 46}}, VS_RGBA(20, 160, 90, 160)},
        {{{32, 2}, {62, 24}, {32, 46}, {2, 24}}, VS_RGBA(40, 60, 220, 96)},
    };
    // Ours.
    Canvas f;
    for (const Shape& s : scene) {
        f.c.BeginPath();
        for (auto [x, y] : s.outline)
            f.c.AddVertice(VS_Vector(x, y, 0));
        f.c.EndObject();
        f.c.SetFillColor(s.colour);
        f.c.FillPath();
    }
    // The software rasteriser's.
    BM_PixelMap<BM_PixelBgra32> theirs(W, H);
    {
        SR_BitMapCanvasBitmap canvas;
        canvas.SetRenderTarget(theirs);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        canvas.BeginDraw(false, true, false);
        SR_LayerContainer tree;
        for (const Shape& s : scene) {
            // This rasteriser takes premultiplied colours in blue, green, red order, with alpha as
            // a fraction. The second shape's alpha is 160/255 = 0.627, so its green of 160 is
            // passed as about 100.
            const float a = s.colour.alpha / 255.0f;
            auto* p = new SR_Polygon(
                false, new SR_ConstantShader(SR_Colour(s.colour.blue * a, s.colour.green * a, s.colour.red * a, a)));
            for (auto [x, y] : s.outline)
                p->Add(x, y);
            p->CloseOutline();
            // One layer for each shape, added in the order the path canvas fills them. The
            // translucent shapes overlap, so the order of blending affects the result.
            auto* l = new SR_DrawingLayer;
            l->GetPolygonContainer().Add(p);
            tree.Add(l);
        }
        SR_ShadeFrame(canvas, tree, SR_Options(), true, true);
        canvas.EndDraw(false);
    }
    double se = 0;
    int worst = 0, bad = 0;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            const VS_RGBA p = f.c.GetPixel(x, y);
            const BM_PixelBgra32* q = theirs.GetPixelAt(x, y);
            // The background is opaque on both sides, so premultiplied and plain colours agree and
            // the channels can be subtracted directly.
            const int d[3] = {p.red - q->r, p.green - q->g, p.blue - q->b};
            for (int k : d) {
                se += double(k) * k;
                worst = std::max(worst, std::abs(k));
                bad += std::abs(k) > 24;
            }
        }
    // Above 35 dB the mean squared error must be below about 20.6, some 4.5 levels per channel.
    // The floor of 1e-9 avoids dividing by zero when the images are identical.
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(se / (W * H * 3), 1e-9));
    EXPECT_GT(psnr, 35.0);
    // The count is of channels, not pixels: one pixel off by more than 24 in red, green and blue
    // adds 3 towards the limit of 112.
    EXPECT_LT(bad, static_cast<int>(W + H)) << "only edge pixels may differ more; worst " << worst;
}

TEST(CanvasCG, WindowCanvasDrawsOnlyInsideTheGuard)
{
    // The views' adapter: every widget paints into one image here.
    struct Adapter : PL_WindowAdapter {
        QPaintDevice* PaintDevice(QWidget*) const override { return &image; }
        QSize Size(QWidget*) const override { return image.size(); }
        void Update(QWidget*) const override {}
        QPoint MouseLocation(QWidget*) const override { return QPoint(); }
        // PaintDevice is const but hands out a pointer for painting, so the image has to be
        // mutable.
        mutable QImage image{40, 30, QImage::Format_ARGB32_Premultiplied};
    } adapter;
    adapter.image.fill(Qt::white);
    const PL_WindowAdapter* previousAdapter = PL_Window::GetAdapter();
    PL_Window::SetAdapter(&adapter);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int renderer = prefs->RendererType();
    prefs->SetRendererType(13);

    static int token;
    QWidget* widget = reinterpret_cast<QWidget*>(&token); // a key for the adapter only
    std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreateCanvas());
    canvas->Create(PL_Window(widget));
    // The view's lower half, given from its top edge.
    canvas->SetWindowPos(0, 15, 40, 15);
    int x, y;
    unsigned w, h;
    canvas->GetWindowPos(x, y, w, h);
    EXPECT_EQ(y, 0) << "from the bottom edge";
    EXPECT_FALSE(canvas->BeginDraw(true, false, false));
    {
        // Guards nest by counting. The painter is there while any of them is open and s_context is
        // null again once the last has closed, so the frame must also end inside this block.
        SetCurrentCGContext outer(widget);
        SetCurrentCGContext inner(widget);
        EXPECT_EQ(SetCurrentCGContext::Count(), 2);
        ASSERT_NE(VS_CanvasCG::s_context, nullptr);
        canvas->SetBackground(kBlue);
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        // No projection is set, so these are device coordinates: the triangle fills the lower left
        // half of the view, which is image rows 15..29. Pixel (2, 27) is inside it, and (37, 17),
        // near the opposite corner, shows the background.
        std::vector<VS_Vector> tri{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
        canvas->SetArray(tri.data(), tri.size(), kRed);
        canvas->RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 3, 0, nullptr, nullptr);
        canvas->ClearArrays();
        canvas->EndDraw(true);
    }
    EXPECT_EQ(SetCurrentCGContext::Count(), 0);
    EXPECT_EQ(VS_CanvasCG::s_context, nullptr);
    EXPECT_FALSE(canvas->BeginDraw(true, false, false)) << "the window is forgotten after the frame";
    EXPECT_EQ(adapter.image.pixelColor(2, 27), QColor(255, 0, 0)) << "the triangle's corner";
    EXPECT_EQ(adapter.image.pixelColor(37, 17), QColor(0, 0, 255)) << "cleared with the background";
    EXPECT_EQ(adapter.image.pixelColor(20, 5), QColor(255, 255, 255)) << "outside the view's rectangle";

    prefs->SetRendererType(renderer);
    // The adapter is a local object, so PL_Window must let go of its address before the test
    // returns.
    PL_Window::SetAdapter(previousAdapter);
}

namespace {
// A list of a filled square (two contours, the second one small) and a wide
// stroked bent line, recorded on the canvas itself.
std::unique_ptr<VS_CanvasObj> RecordPaths(VS_CanvasCG& c)
{
    // Calls between Begin and End go into a list that the caller owns. The line width is set to 4
    // and back to 1 inside it, so a replay does not depend on the width the canvas happens to
    // have.
    c.Begin(false);
    Rect(c, 4, 4, 24, 24);
    c.BeginSubPath();
    c.AddVertice(VS_Vector(40, 30, 0));
    c.AddVertice(VS_Vector(46, 30, 0));
    c.AddVertice(VS_Vector(46, 36, 0));
    c.EndObject();
    c.SetFillColor(kRed);
    c.FillPath();
    c.SetLineWidth(4);
    c.BeginPath();
    c.AddVertice(VS_Vector(30, 4, 0));
    c.AddVertice(VS_Vector(30, 20, 0));
    c.AddVertice(VS_Vector(56, 20, 0));
    c.EndObject();
    c.SetStrokeColor(kBlue);
    c.StrokePath();
    c.SetLineWidth(1);
    return std::unique_ptr<VS_CanvasObj>(c.End());
}

// All 64 * 48 = 3072 pixels, row by row. Two results can be compared with == only for canvases of
// this size.
std::vector<VS_RGBA> Pixels(VS_CanvasCG& c)
{
    std::vector<VS_RGBA> all;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            all.push_back(c.GetPixel(x, y));
    return all;
}

// Ends the open frame and starts a cleared one, leaving it open for the test and for ~Canvas. The
// assertion returns from this helper only, not from the test that called it.
void Clear(VS_CanvasCG& c)
{
    c.EndDraw(true);
    ASSERT_TRUE(c.BeginDraw(true, true, false));
}
} // namespace

TEST(CanvasCG, ReplayedListsReusePreparedPathsUntilTheListOrTransformChanges)
{
    Canvas f;
    Ops ops(&f.c);
    std::unique_ptr<VS_CanvasObj> list = RecordPaths(f.c);
    // Recording prepares nothing; the first Draw does.
    EXPECT_FALSE(list->HasReplayMemo());
    const VS_Vector lo(-1e6f, -1e6f, 0), hi(1e6f, 1e6f, 0);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_TRUE(list->HasReplayMemo());
    const std::vector<VS_RGBA> first = Pixels(f.c);
    EXPECT_EQ(f.c.GetPixel(10, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(43, 31), kRed) << "the second contour";
    EXPECT_EQ(f.c.GetPixel(30, 12), kBlue);
    EXPECT_EQ(f.c.GetPixel(45, 20), kBlue);
    EXPECT_EQ(f.c.GetPixel(30, 40), kWhite);

    // Replayed again from what was prepared: the same pixels.
    Clear(f.c);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(Pixels(f.c), first);

    // Culled to the square, the second contour is left out of the fill.
    Clear(f.c);
    // The box ends at 26 and the second contour starts at x 40, so culling leaves it out even
    // though both contours share one fill. The full replay that follows shows that the reduced
    // path was not kept as the prepared one.
    list->Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(26, 26, 0), 255);
    EXPECT_EQ(f.c.GetPixel(10, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(43, 31), kWhite);
    Clear(f.c);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(Pixels(f.c), first);

    // A moved model space moves the replay.
    Clear(f.c);
    VS_Matrix shift;
    shift.TranslateMatrix(0, 20, 0);
    f.c.PushMatrix();
    // With y moved by 20 the square covers y 24..44 and the horizontal arm is centred on y 40.
    // Paths prepared for the old transform would still paint (10, 10).
    f.c.AddModelMatrix(shift);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    f.c.PopMatrix();
    EXPECT_EQ(f.c.GetPixel(10, 10), kWhite);
    EXPECT_EQ(f.c.GetPixel(10, 30), kRed);
    EXPECT_EQ(f.c.GetPixel(45, 40), kBlue);
    EXPECT_EQ(f.c.GetPixel(45, 20), kWhite);

    // Back in place, the canvas's own line width set: the list sets its own.
    Clear(f.c);
    f.c.SetLineWidth(9);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(Pixels(f.c), first);

    // Changed vertices drop what was prepared: the replay shows the change.
    for (VS_Vector& v : list->Vertices())
        if (v.x == 24)
            v.x = 14;
    // Asked before the next Draw, because that draw prepares paths again. Only the square's two
    // right corners have x 24, so it shrinks to x 4..14.
    EXPECT_FALSE(list->HasReplayMemo());
    Clear(f.c);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(f.c.GetPixel(10, 10), kRed);
    EXPECT_EQ(f.c.GetPixel(20, 10), kWhite) << "the square is narrower now";

    // A dirty list holds nothing and draws nothing.
    list->SetDirty(true);
    EXPECT_FALSE(list->HasReplayMemo());
    Clear(f.c);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(f.c.GetPixel(10, 10), kWhite);
    EXPECT_EQ(f.c.GetPixel(30, 12), kWhite);
}

TEST(CanvasCG, ReplayedStrokeOutlinesMatchTheDirectStroke)
{
    // Bent wide lines with round joins and caps, stroked directly and
    // replayed twice from a list: the same pixels every time.
    auto draw = [](VS_CanvasCG& c) {
        // The same calls serve for the direct stroke and for the recording, so any difference in
        // the pixels comes from the replay.
        c.SetLineWidth(5.5f);
        c.BeginPath();
        for (int i = 0; i < 12; ++i)
            c.AddVertice(VS_Vector(4.0f + 5.0f * i, 24.0f + 14.0f * std::sin(0.9f * i), 0));
        c.EndObject();
        c.BeginSubPath();
        c.AddVertice(VS_Vector(8, 4, 0));
        c.AddVertice(VS_Vector(56, 10, 0));
        c.EndObject();
        c.SetStrokeColor(VS_RGBA(20, 120, 40, 255));
        c.StrokePath();
    };
    Canvas direct;
    draw(direct.c);
    const std::vector<VS_RGBA> expected = Pixels(direct.c);
    Canvas f;
    Ops ops(&f.c);
    f.c.Begin(false);
    draw(f.c);
    std::unique_ptr<VS_CanvasObj> list(f.c.End());
    // The first round prepares the outlines and the second reuses them. Clearing before each one
    // leaves only the pixels of that replay to compare.
    for (int round = 0; round < 2; ++round) {
        Clear(f.c);
        list->Draw(ops, nullptr, false, VS_Vector(-1e6f, -1e6f, 0), VS_Vector(1e6f, 1e6f, 0), 255);
        EXPECT_EQ(Pixels(f.c), expected) << "replay " << round;
    }
    EXPECT_TRUE(list->HasReplayMemo());
}

TEST(CanvasCG, ListsRebuiltWithTheSameContoursTakeThePathsOfTheDroppedOnes)
{
    Canvas f;
    Ops ops(&f.c);
    const VS_Vector lo(-1e6f, -1e6f, 0), hi(1e6f, 1e6f, 0);
    std::unique_ptr<VS_CanvasObj> list = RecordPaths(f.c);
    list->Draw(ops, nullptr, false, lo, hi, 255);
    const std::vector<VS_RGBA> first = Pixels(f.c);

    // An edit drops the list and records the same art again: the next frame
    // builds no path and shows the same pixels.
    list.reset();
    list = RecordPaths(f.c);
    Clear(f.c);
    // The counter is shared by all canvases and keeps growing, so only its change across one Draw
    // says anything. It is read after recording, which keeps the recording out of the difference.
    uint64_t before = VS_CanvasCG::PathsPrepared();
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_EQ(VS_CanvasCG::PathsPrepared(), before);
    EXPECT_EQ(Pixels(f.c), first);

    // Moved art is new art: its paths are built, and drawn where it now is.
    list.reset();
    list = RecordPaths(f.c);
    for (VS_Vector& v : list->Vertices())
        v.y += 20;
    Clear(f.c);
    before = VS_CanvasCG::PathsPrepared();
    list->Draw(ops, nullptr, false, lo, hi, 255);
    EXPECT_GT(VS_CanvasCG::PathsPrepared(), before);
    EXPECT_EQ(f.c.GetPixel(10, 10), kWhite);
    EXPECT_EQ(f.c.GetPixel(10, 30), kRed);

    // The same art under another transform is built again too.
    list.reset();
    list = RecordPaths(f.c);
    Clear(f.c);
    VS_Matrix shift;
    shift.TranslateMatrix(0, 20, 0);
    // The unmoved art shifted by the matrix lands on the same pixels as the moved art before it.
    // Its paths are still built anew, so the transform counts as well as the contours.
    f.c.PushMatrix();
    f.c.AddModelMatrix(shift);
    before = VS_CanvasCG::PathsPrepared();
    list->Draw(ops, nullptr, false, lo, hi, 255);
    f.c.PopMatrix();
    EXPECT_GT(VS_CanvasCG::PathsPrepared(), before);
    EXPECT_EQ(f.c.GetPixel(10, 30), kRed);
    EXPECT_EQ(f.c.GetPixel(10, 10), kWhite);
}
