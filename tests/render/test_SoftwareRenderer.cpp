// The software renderer adaptor: its option sets, the group stack, lines,
// shaders and images, rendered into QImage canvases (PNG files read back by
// ImageMagick where the file is what matters).

#include "render/SoftwareTestSupport.h"

#include "support/TempDir.h"

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"
#include "canvas/software/SR_Texture.h"
#include "core/settings/PR_Preferences.h"
#include "render/frame/MMX_SoftRenderOptions.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace sw;

namespace {

// No colour channel here is 0 or 255, so a pixel that equals one of these two cannot be mistaken
// for black, white or a pure primary.
const CM_Rgba kRed(220, 30, 30, 255);
const CM_Rgba kBlue(30, 30, 220, 255);

// Failures come back as text rather than as a test failure: the caller compares the result with an
// expected string, so a timeout or a non-zero exit shows up as a mismatch that carries the error
// output. The output is not trimmed.
std::string Identify(const QString& format, const QString& file)
{
    QProcess p;
    p.start("identify", {"-format", format, file});
    if (!vztest::WaitForFinished(p, 30000) || p.exitCode() != 0)
        return "identify failed: " + p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// Null for an empty container, for two or more layers, and for a single layer of another type such
// as a stencil, so callers check it first. The pointer is borrowed, and the tests use it before
// soft.End(), which leaves the stack empty.
SR_DrawingLayer* OnlyDrawingLayer(const SR_LayerContainer& c)
{
    return c.GetLayers().size() == 1 ? dynamic_cast<SR_DrawingLayer*>(c.GetLayers()[0]) : nullptr;
}

} // namespace

// ---- options ----

TEST(SoftwareRenderer, OptionSetsGiveTheirOptions)
{
    // The flags are the seven constructor arguments in order, and the bools after them are what
    // the getters must then answer. Index 1 comes back as exact transparency, 4 as anti-aliasing,
    // 5 as edge coverage and 6 as keep alpha.
    struct Row {
        const char* users;
        bool flags[7];
        bool exact, antiAliasing, edge, keepAlpha, smooth;
    };
    const Row rows[] = {
        {"previews and template thumbnails", {true, true, false, false, true, true, false}, true, true, true, false,
         true},
        {"light table and sheet thumbnails", {false, false, false, false, true, true, false}, false, true, true,
         false, false},
        {"movie export and vectorisation", {true, true, true, true, true, true, false}, true, true, true, false, true},
        {"hard edges, alpha kept, no edge coverage", {false, false, false, false, false, false, true}, false, false,
         false, true, false},
    };
    // An image in progress has this preference as its texture budget, as the next test checks. The
    // smooth column can only be expected to hold while that value is above zero.
    ASSERT_GT(PR_Preferences::GetInstance()->GetTextureMemoryBufferSize(), 0);
    for (const Row& r : rows) {
        SR_BitMapRenderer renderer(r.flags[0], r.flags[1], r.flags[2], r.flags[3], r.flags[4], r.flags[5],
                                   r.flags[6]);
        EXPECT_EQ(renderer.IsExactTransparency(), r.exact) << r.users;
        EXPECT_EQ(renderer.IsAntiAliasing(), r.antiAliasing) << r.users;
        EXPECT_TRUE(renderer.FillsAllowed()) << r.users;
        EXPECT_EQ(renderer.GetFlag3(), r.flags[2]) << r.users;
        const SR_Options options = renderer.GetOptions();
        EXPECT_EQ(options.edgeAntiAliasing, r.edge) << r.users;
        EXPECT_EQ(options.keepAlpha, r.keepAlpha) << r.users;
        EXPECT_FALSE(renderer.TexturesSmooth()) << "no budget before the first image: " << r.users;
        // Smoothing is asked on both sides of this call: the first and third rows turn from false
        // to true here, the other two stay false.
        renderer.StartNewImage();
        EXPECT_EQ(renderer.TexturesSmooth(), r.smooth) << r.users;
        renderer.FinishImage();
    }
}

TEST(SoftwareRenderer, TextureSmoothingFollowsTheMediaOption)
{
    // The option is set through a free function and belongs to no renderer. Each renderer below is
    // constructed after the switch, so the test does not tell whether the constructor or
    // StartNewImage picks the value up.
    MMX_SoftRenderOptions_SetTextureUseAA(false);
    {
        SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
        renderer.StartNewImage();
        EXPECT_FALSE(renderer.TexturesSmooth());
        renderer.FinishImage();
    }
    // This also leaves the option on for whatever runs later in the same process.
    MMX_SoftRenderOptions_SetTextureUseAA(true);
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    renderer.StartNewImage();
    EXPECT_TRUE(renderer.TexturesSmooth());
    EXPECT_EQ(renderer.GetTextureManager()->GetBudget(), PR_Preferences::GetInstance()->GetTextureMemoryBufferSize());
    renderer.FinishImage();
}

// Two half-transparent squares overlapping on white: exact transparency gives
// the composed colour; screen-door thinning approximates it.
TEST(SoftwareRenderer, ExactTransparencyComposesOverlapsExactly)
{
    for (bool exact : {true, false}) {
        SR_BitMapRenderer renderer(false, exact, false, false, true, true, false);
        Soft soft(&renderer, 80, 80);
        Art back, front;
        // The centres lie 8 units left and right of the middle of the 80 pixel canvas, so the
        // middle pixel (40, 40) is covered by both squares.
        back.Square(-8, 0, 20, soft.pal.Add(CM_Rgba(255, 0, 0, 128))->GetColorId());
        front.Square(8, 0, 20, soft.pal.Add(CM_Rgba(0, 0, 255, 128))->GetColorId());
        soft.Begin();
        soft.Draw(back.layer);
        // The later drawing lies in front. With the two calls swapped, the expected red and blue
        // shares would swap too.
        soft.Draw(front.layer);
        soft.End();
        // Blue (front) over red over white, each alpha 128/255.
        const double a = 128.0 / 255.0;
        // With a at about 0.502, a * (1 - a) is 0.250 and (1 - a) squared is 0.248. That makes red
        // 63.7 + 63.3 = 127, green 63 and blue 128 + 63 = 191.
        const double red = 255 * a * (1 - a) + 255 * (1 - a) * (1 - a);
        const double green = 255 * (1 - a) * (1 - a);
        const double blue = 255 * a + 255 * (1 - a) * (1 - a);
        const QRgb overlap = soft.At(40, 40);
        // Exact composition may differ by rounding only, while thinning drops whole samples and so
        // needs a much wider margin.
        const int tolerance = exact ? 2 : 24;
        EXPECT_NEAR(qRed(overlap), red, tolerance) << "exact " << exact;
        EXPECT_NEAR(qGreen(overlap), green, tolerance) << "exact " << exact;
        EXPECT_NEAR(qBlue(overlap), blue, tolerance) << "exact " << exact;
        // Outside both: the white background, opaque.
        EXPECT_EQ(soft.At(2, 2), qRgba(255, 255, 255, 255));
    }
}

// A slanted edge: without anti-aliasing every pixel is fill or background;
// with it, edge pixels take their covered share, closer still with edge coverage.
TEST(SoftwareRenderer, AntiAliasingAndEdgeCoverage)
{
    struct Case {
        bool antiAliasing, edge;
    };
    // The covered share of each pixel of a triangle row band, by fine sampling.
    auto exactShare = [](const Soft& soft, int x, int y) {
        // 32 by 32 samples make 1024 per pixel, so the share is known to about a thousandth, far
        // finer than the 0.05 limit it is used for.
        int inside = 0;
        const int n = 32;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Samples sit in the middle of their cells, so none falls on a pixel border, where
                // it could count for two pixels.
                const double px = x + (i + 0.5) / n, py = y + (j + 0.5) / n;
                // Model triangle (-30,-30) (30,-30) (-30, 20): device y down.
                const double mx = px - soft.w / 2.0, my = soft.h / 2.0 - py;
                // The last term is the slanted side: at mx = -30 it allows my up to 20, at mx = 30
                // only up to -30. The two straight sides lie on whole pixels (x = 10, y = 70), so
                // only the slope produces partly covered pixels.
                if (mx >= -30 && my >= -30 && my <= 20 - (mx + 30) * 50.0 / 60.0)
                    ++inside;
            }
        return double(inside) / (n * n);
    };
    // Indexed by the order of the cases below: 0 is hard edges, 1 anti-aliasing alone, 2
    // anti-aliasing with edge coverage. The comparisons after the loop depend on that order.
    double errors[3] = {0, 0, 0};
    int index = 0;
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        SR_BitMapRenderer renderer(false, false, false, false, c.antiAliasing, c.edge, false);
        Soft soft(&renderer, 80, 80);
        Art art;
        rt::AddRing(art.layer, {{-30, -30}, {30, -30}, {-30, 20}});
        // The paint point must lie inside the ring: at x = -20 the slope is at about 11.7, well
        // above y = -20.
        art.Paint(GR_Point2d(-20, -20), GR_Color::CreateWith(soft.pal.Add(CM_Rgba(0, 0, 0, 255))->GetColorId()));
        soft.Begin();
        soft.Draw(art.layer);
        soft.End();
        int partial = 0;
        double error = 0;
        int edgePixels = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const int v = qRed(soft.At(x, y));
                if (v != 0 && v != 255)
                    ++partial;
                const double share = exactShare(soft, x, y);
                if (share > 0 && share < 1) {
                    // Black on white makes the red channel a direct measure of the ink: v = 191
                    // stands for (255 - 191) / 255, about a quarter covered.
                    error += std::fabs((255 - v) / 255.0 - share);
                    ++edgePixels;
                }
            }
        // The slope runs 60 pixels across and 50 down and meets a pixel corner every 6 across, so
        // it crosses 60 + 50 - 10 = 100 pixels. The check also keeps the division below from
        // dividing by zero.
        ASSERT_GT(edgePixels, 50);
        errors[index++] = error / edgePixels;
        if (!c.antiAliasing)
            EXPECT_EQ(partial, 0) << "hard edges";
        else
            EXPECT_GT(partial, 40) << "edge coverage " << c.edge;
    }
    EXPECT_LT(errors[2], 0.05);
    // The two anti-aliased cases may tie, but hard edges must be strictly worse than full edge
    // coverage, because they turn each share into 0 or 1.
    EXPECT_LE(errors[2], errors[1]) << "edge coverage brings edges closer to their covered share";
    EXPECT_GT(errors[0], errors[2]);
}

// Keep alpha: the PNG of a frame has transparent empty pixels with it and
// opaque ones without, as ImageMagick reads the files.
TEST(SoftwareRenderer, KeepAlphaInThePng)
{
    TestTempDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool keep : {false, true}) {
        SR_BitMapRenderer renderer(false, false, false, false, true, true, keep);
        Soft soft(&renderer, 40, 40);
        Art art;
        art.Square(0, 0, 10, soft.pal.Add(kRed)->GetColorId());
        // The background is fully transparent in both runs. An opaque corner without keep alpha is
        // therefore the renderer's doing and not the background's.
        soft.Begin(&soft.canvas, VS_RGBA(0, 0, 0, 0));
        soft.Draw(art.layer);
        soft.End();
        // Separate names keep the second frame from overwriting the first.
        const QString file = QString::fromStdString(dir.file(keep ? "keep.png" : "opaque.png"));
        ASSERT_TRUE(soft.canvas.GetImage()->save(file, "PNG"));
        EXPECT_EQ(Identify("%w %h", file), "40 40");
        EXPECT_EQ(Identify("%[opaque]", file), keep ? "false" : "true") << "keep " << keep;
        // Pixel (1, 1) lies outside the square. The fx channel values run from 0 to 1, hence the
        // factor 255.
        const std::string corner = Identify("%[fx:int(255*p{1,1}.a)]", file);
        EXPECT_EQ(corner, keep ? "0" : "255") << "keep " << keep;
        // The filled middle must read the same in both runs: keeping alpha changes the empty
        // pixels, not the opaque fill.
        EXPECT_EQ(Identify("%[fx:int(255*p{20,20}.r)] %[fx:int(255*p{20,20}.a)]", file), "220 255");
    }
}

// ---- the stack ----

TEST(SoftwareRenderer, StencilAndFlattenGroupsNestOnTheStack)
{
    SR_BitMapRenderer r(false, false, false, false, true, true, false);
    // No canvas is attached, as the nesting of groups is checked without rendering anything.
    CGraphicOps ops;
    r.StartNewImage();
    // StartNewImage puts one container at the bottom of the stack. Groups open above it, and each
    // one closed is handed to the container below.
    ASSERT_EQ(r.GetStack().size(), 1u);
    r.BeginStencil(true);
    ASSERT_EQ(r.GetStack().size(), 2u);
    auto* stencil = dynamic_cast<SR_StencilLayer*>(r.GetStack().back());
    ASSERT_NE(stencil, nullptr);
    EXPECT_TRUE(stencil->IsBuildingMask());
    // Ends of the wrong kind are ignored.
    r.EndFlatten(ops, false, VS_RGBA(0, 0, 0, 0));
    EXPECT_EQ(r.GetStack().size(), 2u);
    // This ends only the building of the mask. The stencil leaves the stack with ClearStencil, so
    // a complete stencil takes three calls: begin, end and clear.
    r.EndStencil();
    EXPECT_FALSE(stencil->IsBuildingMask());
    EXPECT_EQ(r.GetStack().size(), 2u) << "an ended stencil stays open for its content";
    r.BeginFlatten(ops, true);
    ASSERT_EQ(r.GetStack().size(), 3u);
    auto* flatten = dynamic_cast<SR_FlattenLayer*>(r.GetStack().back());
    ASSERT_NE(flatten, nullptr);
    // With the flatten group on top, neither stencil call reaches the stencil below it: the
    // innermost group has to be closed first.
    r.ClearStencil();
    r.EndStencil();
    EXPECT_EQ(r.GetStack().size(), 3u);
    // Closing moves the flatten group off the stack and into the stencil, which is why the same
    // pointer is found among the stencil's layers.
    r.EndFlatten(ops, false, VS_RGBA(0, 0, 0, 0));
    ASSERT_EQ(r.GetStack().size(), 2u);
    ASSERT_EQ(stencil->GetLayers().size(), 1u);
    EXPECT_EQ(stencil->GetLayers()[0], static_cast<SR_Layer*>(flatten));
    r.ClearStencil();
    ASSERT_EQ(r.GetStack().size(), 1u);
    ASSERT_EQ(r.GetStack()[0]->GetLayers().size(), 1u);
    EXPECT_EQ(r.GetStack()[0]->GetLayers()[0], static_cast<SR_Layer*>(stencil));
    // At the bottom an end finds nothing to close.
    r.ClearStencil();
    r.EndFlatten(ops, false, VS_RGBA(0, 0, 0, 0));
    EXPECT_EQ(r.GetStack().size(), 1u);
    // The stack is empty after this, so the layer pointers taken above are not used any further.
    r.FinishImage();
    EXPECT_TRUE(r.GetStack().empty());
}

// Only the container on top of the stack is rendered; what lies below an
// open group is deleted unrendered, and the next image starts clean.
TEST(SoftwareRenderer, OnlyTheTopContainerIsRendered)
{
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    Soft soft(&renderer, 60, 60);
    Art red, blue;
    red.Square(-15, 0, 10, soft.pal.Add(kRed)->GetColorId());
    blue.Square(15, 0, 10, soft.pal.Add(kBlue)->GetColorId());
    soft.Begin();
    soft.Draw(red.layer);
    // From here the stack grows to three: the bottom container and the stencil each hold a red
    // square, and the flatten group holds the blue one.
    renderer.BeginStencil(false);
    soft.Draw(red.layer);
    renderer.EndStencil();
    renderer.BeginFlatten(soft.ops, false);
    soft.Draw(blue.layer);
    // Both groups are still open at this point on purpose. EndStencil did not close the stencil,
    // and EndFlatten is never called.
    soft.End();
    EXPECT_TRUE(renderer.GetStack().empty());
    EXPECT_EQ(soft.At(15, 30), qRgb(255, 255, 255)) << "red lay below the open groups";
    EXPECT_EQ(soft.At(45, 30), qRgb(30, 30, 220));

    // The second image uses the same renderer and canvas with the colours' places reversed, so a
    // leftover blue square or a missing red one would show.
    soft.Begin();
    soft.Draw(red.layer);
    soft.End();
    EXPECT_EQ(soft.At(15, 30), qRgb(220, 30, 30));
    EXPECT_EQ(soft.At(45, 30), qRgb(255, 255, 255));
}

// While a stencil builds its mask, fills build it and centre lines add nothing.
TEST(SoftwareRenderer, StencilMasksWithFillsOnly)
{
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    Soft soft(&renderer, 60, 60);
    const CM_ColorId_t red = soft.pal.Add(kRed)->GetColorId();
    Art mask, pencil, content;
    mask.Square(-10, 0, 8, red);
    // At y = 0 the line's centre is at x = 15, which is pixel 45. The probe at (48, 30) is less
    // than 3 pixels from it and well inside the stroke, so it would show the content if lines
    // added to the mask.
    pencil.Line({{5, -20}, {25, 20}}, GR_LineStyle(GR_LineStyle::ThickLine, red, 6.0f, true));
    content.Square(0, 0, 28, soft.pal.Add(kBlue)->GetColorId());

    soft.Begin();
    renderer.BeginStencil(true);
    soft.Draw(mask.layer);
    soft.Draw(pencil.layer);
    auto* stencil = dynamic_cast<SR_StencilLayer*>(renderer.GetStack().back());
    ASSERT_NE(stencil, nullptr);
    // While the mask is being built, drawings go to the mask container and not to the stencil's
    // own layers. The pencil drawing still gets a layer there, but one without any lines.
    ASSERT_EQ(stencil->GetMaskContainer().GetLayers().size(), 2u);
    auto* maskLayer = dynamic_cast<SR_DrawingLayer*>(stencil->GetMaskContainer().GetLayers()[0]);
    auto* pencilLayer = dynamic_cast<SR_DrawingLayer*>(stencil->GetMaskContainer().GetLayers()[1]);
    ASSERT_TRUE(maskLayer && pencilLayer);
    EXPECT_EQ(maskLayer->GetPolygonContainer().GetPolygons().size(), 1u);
    EXPECT_TRUE(pencilLayer->GetPolyLineContainers().empty());
    // From here on drawings become the stencil's content, listed by GetLayers().
    renderer.EndStencil();
    soft.Draw(content.layer);
    soft.Draw(pencil.layer);  // after the mask is built, lines draw again
    // The helper answers null because the stencil now holds two layers, the content and the pencil
    // line.
    EXPECT_EQ(OnlyDrawingLayer(*stencil) == nullptr, true);
    ASSERT_EQ(stencil->GetLayers().size(), 2u);
    EXPECT_FALSE(dynamic_cast<SR_DrawingLayer*>(stencil->GetLayers()[1])->GetPolyLineContainers().empty());
    // This hands the stencil to the bottom container. It has to come before End, since only the
    // container on top of the stack is rendered.
    renderer.ClearStencil();
    soft.End();

    // The mask square is centred on x = -10, which is pixel 20, and the content square reaches
    // over all three probes. What tells the probes apart is therefore the mask alone.
    EXPECT_EQ(soft.At(20, 30), qRgb(30, 30, 220)) << "content inside the fill's mask";
    EXPECT_EQ(soft.At(48, 30), qRgb(255, 255, 255)) << "no mask under the pencil line";
    EXPECT_EQ(soft.At(5, 30), qRgb(255, 255, 255)) << "outside every mask";
}

TEST(SoftwareRenderer, AnotherCanvasRendersNothingAndEmptiesTheStack)
{
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    Soft soft(&renderer, 40, 40);
    Art art;
    art.Square(0, 0, 10, soft.pal.Add(kRed)->GetColorId());
    // A canvas of a kind the renderer does not render to. Vectors and images must then be skipped
    // without adding a layer, while the stack still opens and closes as usual.
    TraceCanvas trace;
    soft.Begin(&trace);
    soft.Draw(art.layer);
    BM_VZTBitmap payload(new BM_PixelMap<BM_PixelBgra32>(4, 4));
    renderer.DrawImage(soft.ops, &payload);
    ASSERT_EQ(renderer.GetStack().size(), 1u);
    EXPECT_TRUE(renderer.GetStack()[0]->GetLayers().empty());
    // The group is left open so that End has more than the bottom container to clear, even though
    // nothing is rendered.
    renderer.BeginFlatten(soft.ops, false);
    soft.End();
    EXPECT_TRUE(renderer.GetStack().empty());
}

// ---- lines ----

// The ink across a horizontal line, in pixels of full coverage (column 30).
double InkAcross(const Soft& soft, int column)
{
    // Summing the whole column makes the result independent of where the line falls on the pixel
    // grid. A hairline at y = 1.3 covers device rows 28.2 to 29.2: 0.8 in one row and 0.2 in the
    // next, together 1. It holds for black lines on white only.
    double ink = 0;
    for (int y = 0; y < int(soft.h); ++y)
        ink += (255 - qRed(soft.At(column, y))) / 255.0;
    return ink;
}

TEST(SoftwareRenderer, HairlinesKeepOnePixelAndPencilLinesScale)
{
    struct Case {
        GR_LineStyle::LineType type;
        float thickness;
        double zoom;
        double width;  // expected pixels across
    };
    // A thick line's thickness counts on each side of its centre and scales with the zoom: 2 * 2.0
    // * 3 = 12 pixels, and 2 * 1.5 * 0.5 = 1.5. Hairlines ignore both values, and the last two
    // types draw nothing.
    const Case cases[] = {
        {GR_LineStyle::Hairline, 0.0f, 1.0, 1.0},    {GR_LineStyle::Hairline, 0.0f, 3.0, 1.0},
        {GR_LineStyle::Hairline, 0.0f, 0.5, 1.0},    {GR_LineStyle::ThickLine, 2.0f, 1.0, 4.0},
        {GR_LineStyle::ThickLine, 2.0f, 3.0, 12.0},  {GR_LineStyle::ThickLine, 1.5f, 0.5, 1.5},
        {GR_LineStyle::ThinLine, 2.0f, 1.0, 0.0},    {GR_LineStyle::NoLine, 2.0f, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
        Soft soft(&renderer, 60, 60, c.zoom);
        Art art;
        const CM_ColorId_t black = soft.pal.Add(CM_Rgba(0, 0, 0, 255))->GetColorId();
        // At the smallest zoom, 0.5, the line still spans 100 pixels on a canvas of 60, so no line
        // end comes near the measured column.
        art.Line({{-100, 1.3}, {100, 1.3}}, GR_LineStyle(c.type, black, c.thickness, false));
        soft.Begin();
        soft.Draw(art.layer);
        soft.End();
        EXPECT_NEAR(InkAcross(soft, 30), c.width, 0.1) << int(c.type) << " zoom " << c.zoom;
    }
}

TEST(SoftwareRenderer, LineColoursGroupByColour)
{
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    Soft soft(&renderer, 60, 60);
    CM_Color* gradient =
        rt::AddColour(soft.pal.palette, CM_Rgba(10, 200, 30, 100), CM_Color::LinearGradient, &kBlue);
    const CM_ColorId_t red = soft.pal.Add(kRed)->GetColorId();
    // The image's pixels play no part, because a line in a texture colour is drawn in opaque
    // black.
    auto* texture = new CM_Texture(soft.pal.palette->GetCurrentStyleId(), UT_String("t"), QImage(4, 4, QImage::Format_ARGB32), true);
    soft.pal.palette->AddColor(texture);
    Art art;
    // Two of the four lines share the red but differ in type and thickness. They must fall into
    // one container, which leaves three keys.
    art.Line({{-20, -20}, {20, -20}}, GR_LineStyle(GR_LineStyle::Hairline, red, 0, false));
    art.Line({{-20, 0}, {20, 0}}, GR_LineStyle(GR_LineStyle::ThickLine, red, 1, false));
    art.Line({{-20, 10}, {20, 10}}, GR_LineStyle(GR_LineStyle::ThickLine, gradient->GetColorId(), 1, false));
    art.Line({{-20, 20}, {20, 20}}, GR_LineStyle(GR_LineStyle::ThickLine, texture->GetColorId(), 1, false));
    soft.Begin();
    soft.Draw(art.layer);
    SR_DrawingLayer* layer = OnlyDrawingLayer(*renderer.GetStack().back());
    ASSERT_NE(layer, nullptr);
    std::map<unsigned, SR_Colour> colours;
    // The colours are copied out here because the layers do not outlast soft.End().
    for (const auto& [key, lines] : layer->GetPolyLineContainers())
        colours[key] = lines.GetColour();
    soft.End();
    // The key holds red in the lowest byte and alpha in the highest, here 0xFF1E1EDC. The unsigned
    // 255u matters: shifting a signed 255 by 24 would not fit an int.
    const unsigned redKey = 220 | 30 << 8 | 30 << 16 | 255u << 24;
    const unsigned gradientKey = 10 | 200 << 8 | 30 << 16 | 100u << 24;  // the first marker, its alpha kept
    const unsigned blackKey = 255u << 24;                                  // textures draw opaque black
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(colours.count(redKey));
    ASSERT_TRUE(colours.count(gradientKey));
    EXPECT_TRUE(colours.count(blackKey));
    const SR_Colour g = colours[gradientKey];
    EXPECT_FLOAT_EQ(g.alpha, 100.0f / 255.0f);
    // The key keeps the plain green of 200, while the stored colour is multiplied by its alpha:
    // 200 * 100 / 255 is about 78.4. Colour channels run to 255 here, but alpha only to 1.
    EXPECT_FLOAT_EQ(g.green, 200.0f * 100.0f / 255.0f) << "premultiplied";
}

// A mirrored view turns the orientation flag; the fill covers the same pixels mirrored.
TEST(SoftwareRenderer, OrientationFollowsTheHandedness)
{
    QImage images[2];
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
        Soft soft(&renderer, 60, 60);
        Art art;
        // A right-angled triangle with legs of 35 and 32, so its area is 35 * 32 / 2 = 560 pixels
        // at this scale. It has no mirror symmetry, so an unmirrored result would be noticed.
        rt::AddRing(art.layer, {{-20, -20}, {15, -20}, {-20, 12}});
        art.Paint(GR_Point2d(-15, -15), GR_Color::CreateWith(soft.pal.Add(kRed)->GetColorId()));
        soft.Begin();
        VS_Matrix m = VS_Matrix::CreateIdentity();
        // A negative scale on one axis reverses the winding of the ring as it is seen on the
        // device.
        if (mirrored)
            m.Scale(-1, 1, 1);
        soft.ops.SetModelMatrix(m);
        soft.Draw(art.layer);
        SR_DrawingLayer* layer = OnlyDrawingLayer(*renderer.GetStack().back());
        ASSERT_NE(layer, nullptr);
        // The polygon must still be there in the mirrored pass, where its winding is reversed.
        ASSERT_EQ(layer->GetPolygonContainer().GetPolygons().size(), 1u);
        soft.End();
        // The copy is needed because soft, which holds the canvas, is destroyed at the end of each
        // pass.
        images[mirrored] = *soft.canvas.GetImage();
    }
    // The same coverage, mirrored: edge pixels may round differently.
    double ink[2] = {0, 0};
    int largest = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            ink[0] += 255 - qGreen(images[0].pixel(x, y));
            ink[1] += 255 - qGreen(images[1].pixel(x, y));
            // On a canvas 60 wide, column x mirrors to 59 - x: column 0 to 59, and column 18 to
            // 41, the pair probed at the end of the test.
            largest = std::max(largest, Distance(images[0].pixel(x, y), images[1].pixel(59 - x, y)));
        }
    EXPECT_NEAR(ink[0], ink[1], ink[0] * 0.002);
    // A pixel filled with the red loses 255 - 30 = 225 of its green, so the whole triangle should
    // lose 560 * 225 = 126000.
    EXPECT_NEAR(ink[0], 560.0 * 225, 560.0 * 225 * 0.01) << "the triangle's area";
    EXPECT_LT(largest, 64);
    EXPECT_EQ(images[0].pixel(18, 40), qRgb(220, 30, 30));
    EXPECT_EQ(images[1].pixel(41, 40), qRgb(220, 30, 30));
}

// ---- shaders ----

struct Shaded {
    // Which shader class the fill got. All four stay false when the drawing did not end up as one
    // polygon in a single layer, so a true flag also proves that the fill exists.
    bool dual = false, multiple = false, bitmap = false, constant = false;
    QRgb centre = 0;
    // Four points just inside the square, which covers pixels 5 to 55. Columns 8 and 51 both lie 3
    // pixels from their edge, so opposite samples are equally far from the centre.
    QRgb left = 0, right = 0, top = 0, bottom = 0;
    QImage image;
};

Shaded FillWith(const std::function<UT_SharedPtr<GR_Color>(rt::Palettes&)>& colour, bool shadedFills = true)
{
    Shaded out;
    SR_BitMapRenderer renderer(false, true, false, false, true, true, false);
    Soft soft(&renderer, 60, 60);
    Art art;
    rt::AddRing(art.layer, {{-25, -25}, {25, -25}, {25, 25}, {-25, 25}});
    art.Paint(GR_Point2d(0, 0), colour(soft.pal));
    // Has to be set before Draw, because the shader is chosen while the drawing is added and not
    // at the end of the image.
    soft.ops.m_shadedFills = shadedFills;
    soft.Begin();
    soft.Draw(art.layer);
    // The shader can only be inspected between Draw and End, while the layers exist; the pixels
    // can only be read after End.
    if (SR_DrawingLayer* layer = OnlyDrawingLayer(*renderer.GetStack().back()))
        if (layer->GetPolygonContainer().GetPolygons().size() == 1)
        {
            const SR_Shader* shader = layer->GetPolygonContainer().GetPolygons()[0]->GetShader();
            out.dual = dynamic_cast<const SR_GradientShaderDual*>(shader) != nullptr;
            out.multiple = dynamic_cast<const SR_GradientShaderMultiple*>(shader) != nullptr;
            out.bitmap = dynamic_cast<const SR_BitMapShader*>(shader) != nullptr;
            out.constant = dynamic_cast<const SR_ConstantShader*>(shader) != nullptr;
        }
    soft.End();
    out.image = *soft.canvas.GetImage();
    out.centre = soft.At(30, 30);
    out.left = soft.At(8, 30);
    out.right = soft.At(51, 30);
    out.top = soft.At(30, 8);
    out.bottom = soft.At(30, 51);
    return out;
}

// A gradient across the square's box: from its left edge to its right, or
// (radial) from its centre outwards.
UT_SharedPtr<GR_Color> Gradient(rt::Palettes& p, CM_Color::enColorType type, int markers)
{
    CM_Color* c = rt::AddColour(p.palette, CM_Rgba(255, 0, 0, 255), type, &kBlue);
    // Any value other than 3 gives the two-marker gradient from red to blue.
    if (markers == 3)
        c->AddColorMarker(p.palette->GetCurrentStyleId(), CM_GradientData(0.5, CM_Rgba(0, 255, 0, 255)));
    // The green marker is added last but belongs at 0.5, between the two ends, so the markers are
    // put in order before use.
    c->Sort(p.palette->GetCurrentStyleId());
    // The linear placement maps 0..1 to -25..25 (50 * 0 - 25 and 50 * 1 - 25), the width of the
    // square. The radial one puts the centre at the origin with a radius of 25.
    const GR_Matrix2x3 placement = type == CM_Color::RadialGradient ? GR_Matrix2x3(25, 0, 0, 25, 0, 0)
                                                                    : GR_Matrix2x3(50, 0, 0, 50, -25, -25);
    return GR_Color::CreateWith(c->GetColorId(), placement);
}

TEST(SoftwareRenderer, GradientsChooseTheirShaders)
{
    const Shaded dual = FillWith([](rt::Palettes& p) { return Gradient(p, CM_Color::LinearGradient, 2); });
    EXPECT_TRUE(dual.dual);
    // The left sample lies at (8.5 - 5) / 50 = 0.07 of the way, where a linear blend gives red of
    // about 239. The right one at 0.93 gives blue of about 205. The limits leave room below both.
    EXPECT_GT(qRed(dual.left), 200);
    EXPECT_GT(qBlue(dual.right), 190);
    EXPECT_LE(Distance(dual.top, dual.bottom), 2) << "linear: constant along the vertical";

    const Shaded multiple = FillWith([](rt::Palettes& p) { return Gradient(p, CM_Color::LinearGradient, 3); });
    EXPECT_TRUE(multiple.multiple);
    EXPECT_GT(qGreen(multiple.centre), 220) << "the middle marker";

    const Shaded radial = FillWith([](rt::Palettes& p) { return Gradient(p, CM_Color::RadialGradient, 2); });
    EXPECT_TRUE(radial.dual);
    EXPECT_GT(qRed(radial.centre), 200);
    // All four outer samples lie 21.5 pixels from the centre, so they sit on one ring at 21.5 / 25
    // = 0.86 of the radius. Blue there is about 189.
    EXPECT_LE(Distance(radial.left, radial.top), 3);
    EXPECT_LE(Distance(radial.right, radial.bottom), 3);
    EXPECT_GT(qBlue(radial.left), 150);
}

TEST(SoftwareRenderer, TexturesAndFallbacks)
{
    QImage checker(2, 2, QImage::Format_ARGB32);
    checker.setPixel(0, 0, qRgb(255, 0, 0));
    checker.setPixel(1, 0, qRgb(0, 255, 0));
    checker.setPixel(0, 1, qRgb(0, 0, 255));
    checker.setPixel(1, 1, qRgb(255, 255, 0));
    auto texture = [](const QImage& image) {
        // The image is captured by value because the returned function outlives this call. A
        // reference would dangle for the temporary QImage() passed in the cases below.
        return [image](rt::Palettes& p) {
            auto* t = new CM_Texture(p.palette->GetCurrentStyleId(), UT_String("t"), image, false);
            p.palette->AddColor(t);
            return GR_Color::CreateWith(t->GetColorId(), GR_Matrix2x3(50, 0, 0, 50, -25, -25));
        };
    };
    const Shaded textured = FillWith(texture(checker));
    EXPECT_TRUE(textured.bitmap);
    // The placement's unit square shows the image upright: its top row at the top.
    EXPECT_EQ(textured.image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(textured.image.pixel(45, 15), qRgb(0, 255, 0));
    EXPECT_EQ(textured.image.pixel(15, 45), qRgb(0, 0, 255));
    EXPECT_EQ(textured.image.pixel(45, 45), qRgb(255, 255, 0));

    struct Case {
        const char* what;
        std::function<UT_SharedPtr<GR_Color>(rt::Palettes&)> colour;
        bool shadedFills;
        QRgb expected;
    };
    const Case cases[] = {
        {"texture without image", texture(QImage()), true, qRgb(0, 0, 0)},
        {"texture, fills off", texture(checker), false, qRgb(0, 0, 0)},
        {"gradient, fills off: first marker",
         [](rt::Palettes& p) { return Gradient(p, CM_Color::LinearGradient, 2); }, false, qRgb(255, 0, 0)},
        {"gradient with a singular placement: its value",
         [](rt::Palettes& p) {
             CM_Color* c = rt::AddColour(p.palette, CM_Rgba(255, 0, 0, 255), CM_Color::LinearGradient, &kBlue);
             // An all-zero matrix has no inverse, so no canvas point can be traced back to a
             // position on the gradient. One flat colour is expected instead.
             return GR_Color::CreateWith(c->GetColorId(), GR_Matrix2x3(0, 0, 0, 0, 0, 0));
         },
         true, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        const Shaded s = FillWith(c.colour, c.shadedFills);
        // This fails as well when no polygon was made, so the colours below are never compared for
        // a fill that is absent.
        ASSERT_TRUE(s.constant) << c.what;
        for (QRgb at : {s.centre, s.left, s.right, s.top, s.bottom})
            EXPECT_EQ(at, c.expected) << c.what;
    }
}

// ---- images ----

std::unique_ptr<BM_VZTBitmap> Payload(unsigned w, unsigned h)
{
    auto* map = new BM_PixelMap<BM_PixelBgra32>(w, h);
    // The upper half is blue and the lower half red, since the pixel's first byte is blue. With an
    // odd height the division rounds down: for h = 3 only row 0 is blue. With a width of 0 no
    // pixel is written.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            *map->GetPixelAt(x, y) = BM_PixelBgra32{uint8_t(y < h / 2 ? 200 : 0), 0, uint8_t(y < h / 2 ? 0 : 200),
                                                    255};
    return std::make_unique<BM_VZTBitmap>(map);
}

TEST(SoftwareRenderer, ImagesCoverTheWorldSquareScaledByTheirAspect)
{
    struct Case {
        unsigned w, h;
        // Height divided by width. A width of 0 counts as 1, so 0 by 3 gives 3.0 rather than a
        // division by zero.
        double aspect;
    };
    for (const Case c : {Case{8, 4, 0.5}, Case{4, 8, 2.0}, Case{0, 3, 3.0}}) {
        SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
        Soft soft(&renderer, 100, 100, 0.01);  // the world square on 50 pixels
        std::unique_ptr<BM_VZTBitmap> payload = Payload(c.w, c.h);
        soft.Begin();
        renderer.DrawImage(soft.ops, payload.get());
        renderer.DrawImageBoundingBox(soft.ops, payload.get(), VS_RGBA(255, 0, 0, 255));
        SR_DrawingLayer* layer = OnlyDrawingLayer(*renderer.GetStack().back());
        ASSERT_NE(layer, nullptr) << c.w << "x" << c.h << ": one layer, the box adds nothing";
        ASSERT_EQ(layer->GetPolygonContainer().GetPolygons().size(), 1u);
        const SR_Polygon* quad = layer->GetPolygonContainer().GetPolygons()[0];
        ASSERT_EQ(quad->GetOutlines().size(), 1u);
        const std::vector<SR_Point>& corners = quad->GetOutlines()[0];
        ASSERT_EQ(corners.size(), 4u);
        // Half the world square of 5000 units; the height alone follows the aspect. For 8 by 4 the
        // quad is 50 by 25 pixels, for 4 by 8 it is 50 by 100, and for 0 by 3 it is 150 high. The
        // last is taller than the canvas, so the corners are expected unclipped.
        const double half = 2500, halfY = 2500 * c.aspect;
        // The order matters, as corners are compared index by index: lower left, upper left, upper
        // right, lower right in model space, where y points up.
        const GR_Point2d expected[4] = {soft.Device({-half, -halfY}), soft.Device({-half, halfY}),
                                        soft.Device({half, halfY}), soft.Device({half, -halfY})};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[size_t(i)].x, expected[i].x, 0.01) << c.w << "x" << c.h;
            EXPECT_NEAR(corners[size_t(i)].y, expected[i].y, 0.01) << c.w << "x" << c.h;
        }
        soft.End();
        // Colours are checked for the wide image only. The tall one fills the canvas from top to
        // bottom, so (50, 20) would not be background, and the one without width has no pixels to
        // show.
        if (c.w == 8) {
            // Top half blue (rows 0..1 of the payload), bottom half red: the image stands upright.
            EXPECT_LE(Distance(soft.At(50, 44), qRgb(0, 0, 200)), 2);
            EXPECT_LE(Distance(soft.At(50, 56), qRgb(200, 0, 0)), 2);
            EXPECT_EQ(soft.At(50, 20), qRgb(255, 255, 255));
        }
    }
}
