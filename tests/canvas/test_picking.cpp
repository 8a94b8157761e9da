/*
 * Checks the software rasteriser pixel by pixel, both through the ordinary drawing calls and
 * through its scan conversion routines. The Picking helper cancels the viewport transform, so
 * vertices can be written as pixel coordinates, and its Row, Column and Count read the raster back
 * as sets to compare. Filled shapes include both ends of a span but leave out their bottom row,
 * which explains many of the expected ranges. The last tests call VS_Scan directly, comparing
 * shortcuts and clipping with plain stepping.
 */
#include "canvas/VS_PickingCanvas.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_ScanConvert.h"

#include <cmath>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {
const VS_RGBA kIndex1(1, 0, 0, 255);
const VS_RGBA kIndex2(2, 0, 0, 255);
const VS_RGBA kNone(0, 0, 0, 0);

// Opens drawing on construction, so a test can draw at once. Vertices go through the inverted
// viewport and then the canvas's own viewport, which cancel out.
class Picking : public VS_PickingCanvas {
public:
    Picking(long w, long h, bool swap = false) : VS_PickingCanvas(w, h, swap)
    {
        BeginDraw(true, true, false);
        // World coordinates are pixel coordinates.
        VS_Matrix inverse;
        VS_Matrix viewport;
        viewport.IdentityMatrix();
        // Maps -1..1 to the raster with y pointing down. For a height of 30, pixel row 10.5
        // becomes (15 - 10.5) / 15 = 0.3 under the inverse, and -0.3 * 15 + 15 brings it back to
        // 10.5.
        viewport.Scale(float(w) / 2, -float(h) / 2, 1);
        viewport.Translate(float(w) / 2, float(h) / 2, 0);
        inverse.MatrixInverse(viewport);
        SetProjectionMatrix(inverse);
    }
    // Sets the bound colour directly, for tests that call the span, line and triangle routines
    // without going through AddColor.
    void Colour(const VS_RGBA& c) { m_colorRefColour = c; }
    // Pixels of row y holding c.
    std::set<int> Row(int y, const VS_RGBA& c)
    {
        std::set<int> xs;
        for (unsigned x = 0; x < RasterWidth(); ++x)
            if (GetPixel(x, y) == c)
                xs.insert(int(x));
        return xs;
    }
    std::set<int> Column(int x, const VS_RGBA& c)
    {
        std::set<int> ys;
        for (unsigned y = 0; y < RasterHeight(); ++y)
            if (GetPixel(x, y) == c)
                ys.insert(int(y));
        return ys;
    }
    std::size_t Count(const VS_RGBA& c)
    {
        std::size_t n = 0;
        for (unsigned y = 0; y < RasterHeight(); ++y)
            n += Row(int(y), c).size();
        return n;
    }
    void FrontTriangle(const VS_Vector& a, const VS_Vector& b, const VS_Vector& c, const VS_RGBA& colour)
    {
        BeginTriangleList();
        AddColor(colour);
        AddVertice(a);
        AddVertice(b);
        AddVertice(c);
        EndObject();
    }
    // The corners go in zigzag order, as a strip needs. The right column is filled and the bottom
    // row is not: Rect(0, 0, 5, 10) covers columns 0 to 5 and rows 0 to 9.
    void Rect(float x0, float y0, float x1, float y1, const VS_RGBA& colour)
    {
        BeginTriangleStrip();
        AddColor(colour);
        AddVertice(VS_Vector(x0, y0, 0));
        AddVertice(VS_Vector(x1, y0, 0));
        AddVertice(VS_Vector(x0, y1, 0));
        AddVertice(VS_Vector(x1, y1, 0));
        EndObject();
    }
};

std::set<int> Range(int a, int b)
{
    std::set<int> s;
    for (int i = a; i <= b; ++i)
        s.insert(i);
    return s;
}
} // namespace

TEST(PickingCanvas, TriangleRows)
{
    Picking canvas(40, 30);
    canvas.FrontTriangle(VS_Vector(5.5f, 10.5f, 0), VS_Vector(15.5f, 20.5f, 0), VS_Vector(0.5f, 20.5f, 0), kIndex1);
    EXPECT_FALSE(canvas.Row(10, kIndex1).empty());
    EXPECT_FALSE(canvas.Row(19, kIndex1).empty());
    EXPECT_TRUE(canvas.Row(20, kIndex1).empty()) << "the bottom row is not filled";
    EXPECT_TRUE(canvas.Row(9, kIndex1).empty());
    // The apex row is one pixel wide, at 5.5 truncated to 5.
    EXPECT_EQ(canvas.Row(10, kIndex1), Range(5, 5));

    // Three vertices on one row: nothing.
    Picking flat(40, 30);
    flat.FrontTriangle(VS_Vector(1.5f, 5.5f, 0), VS_Vector(30.5f, 5.5f, 0), VS_Vector(9.5f, 5.5f, 0), kIndex1);
    EXPECT_EQ(flat.Count(kIndex1), 0u);
    // Entirely above the raster: nothing.
    flat.ScanConvertTriangle(0, -20, 30, -10, 5, -1);
    EXPECT_EQ(flat.Count(kIndex1), 0u);
}

TEST(PickingCanvas, ClippingAtRowZero)
{
    Picking canvas(40, 30);
    canvas.Colour(kIndex2);
    // The edge runs from (0, -10) to (20, 10), so at row 0 it is 10 / 20 of the way and x is 10.
    // Starting it at row 0 without this advance would leave the span at column 0.
    canvas.ScanConvertTriangle(0, -10, 20, 10, 0, 10);
    // The slanted edge enters row 0 at x = 10 (half way, rounded half up).
    EXPECT_EQ(canvas.Row(0, kIndex2), Range(0, 10));
    EXPECT_FALSE(canvas.Row(9, kIndex2).empty());
    EXPECT_TRUE(canvas.Row(10, kIndex2).empty());
    // An odd cut rounds half up: t = 5 / 10 of dx 5 = 2.5 -> 3.
    Picking odd(40, 30);
    odd.Colour(kIndex2);
    odd.ScanConvertTriangle(0, -5, 5, 5, 0, 5);
    EXPECT_EQ(odd.Row(0, kIndex2), Range(0, 3));
}

TEST(PickingCanvas, Spans)
{
    Picking canvas(10, 4);
    canvas.Colour(kIndex1);
    // The ends may come in either order; -5 is clamped to column 0.
    canvas.RenderSpan(3, -5, 1);
    EXPECT_EQ(canvas.Row(1, kIndex1), Range(0, 3));
    // Both ends lie past the last column, 9. Clamping them without rejecting the span first would
    // paint that column by mistake, and likewise column 0 for the span from -9 to -1.
    canvas.RenderSpan(11, 20, 2);
    EXPECT_TRUE(canvas.Row(2, kIndex1).empty()) << "a span starting beyond the width fills nothing";
    canvas.RenderSpan(-9, -1, 2);
    EXPECT_TRUE(canvas.Row(2, kIndex1).empty());
    canvas.RenderSpan(8, 30, 3);
    EXPECT_EQ(canvas.Row(3, kIndex1), Range(8, 9));
}

TEST(PickingCanvas, BresenhamLines)
{
    Picking canvas(20, 20);
    canvas.Colour(kIndex1);
    // Equal distances in x and y with x falling: the line must step both coordinates each time,
    // giving six pixels with both ends included.
    canvas.DrawLine(5, 5, 0, 10);
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i <= 5; ++i)
        expected.insert({5 - i, 5 + i});
    std::set<std::pair<int, int>> got;
    for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < 20; ++x)
            if (canvas.GetPixel(x, y) == kIndex1)
                got.insert({int(x), int(y)});
    EXPECT_EQ(got, expected);

    // A shallow line: x major, decision 2m - M; both ends plotted.
    Picking shallow(20, 20);
    shallow.Colour(kIndex1);
    // Here M = 6 and m = 2, so the decision starts at -2. It grows by 4 on a flat step and changes
    // by 4 - 12 = -8 when y moves: -2, 2, -6, -2, 2, -6. The positive values move y on reaching x
    // = 2 and x = 5.
    shallow.DrawLine(0, 0, 6, 2);
    EXPECT_EQ(shallow.Row(0, kIndex1), Range(0, 1));
    EXPECT_EQ(shallow.Row(1, kIndex1), Range(2, 4));
    EXPECT_EQ(shallow.Row(2, kIndex1), Range(5, 6));

    // Through the front: a polyline of two segments in one pixel width.
    Picking front(20, 20);
    // The width of 5 must have no effect, since lines are always one pixel wide on this canvas.
    front.SetLineWidth(5);
    front.BeginPolyline();
    front.AddColor(kIndex2);
    front.AddVertice(VS_Vector(2.5f, 2.5f, 0));
    front.AddVertice(VS_Vector(12.5f, 2.5f, 0));
    front.AddVertice(VS_Vector(12.5f, 7.5f, 0));
    front.EndObject();
    EXPECT_EQ(front.Row(2, kIndex2), Range(2, 12));
    EXPECT_EQ(front.Column(12, kIndex2), Range(2, 7));
}

TEST(PickingCanvas, PointSizes)
{
    Picking canvas(30, 30);
    const VS_Vector p(10.5f, 10.5f, 0);
    const VS_RGBA colours[1] = {kIndex1};
    canvas.SetPointSize(1);
    canvas.Points(1, 1, &p, colours);
    // Half the size is truncated, so size 1 gives a square without height, and nothing is filled.
    EXPECT_EQ(canvas.Count(kIndex1), 0u);
    canvas.SetPointSize(4);
    canvas.Points(1, 1, &p, colours);
    // Corners x +- 2, y +- 2: rows 8 to 11 (the bottom row excluded).
    EXPECT_EQ(canvas.Column(10, kIndex1), Range(8, 11));
    EXPECT_EQ(canvas.Row(9, kIndex1), Range(8, 12));
    Picking three(30, 30);
    three.SetPointSize(3);
    three.Points(1, 0, &p, nullptr);
    // Size 3 has a truncated half of 1: rows 9 to 11 less the bottom one leave 9 and 10.
    EXPECT_EQ(three.Column(10, VS_RGBA(0, 0, 0, 255)), Range(9, 10)) << "bound colour when none is given";
}

TEST(PickingCanvas, GetPixelAndSwap)
{
    Picking canvas(8, 6, true);
    // Reading outside the raster gives opaque black, which differs from a cleared pixel only in
    // its alpha.
    EXPECT_EQ(canvas.GetPixel(8, 0), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(0, 6), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(3, 3), kNone);
    // Three different channel values make a swap that is not undone on reading visible.
    canvas.Rect(0, 0, 8, 6, VS_RGBA(1, 2, 3, 255)); // stored swapped
    EXPECT_EQ(canvas.GetPixel(3, 3), VS_RGBA(1, 2, 3, 255)) << "swapped back on reading";
    // The second argument decides whether the raster is cleared: false keeps the pixels and true
    // wipes them.
    canvas.BeginDraw(true, false, false);
    EXPECT_EQ(canvas.GetPixel(3, 3), VS_RGBA(1, 2, 3, 255));
    canvas.BeginDraw(true, true, false);
    EXPECT_EQ(canvas.GetPixel(3, 3), kNone);

    VS_PickingCanvas empty(5, 0, false);
    // A raster without rows still begins drawing successfully; reading any pixel then takes the
    // out-of-range path.
    EXPECT_TRUE(empty.BeginDraw(true, true, false));
    EXPECT_EQ(empty.GetPixel(0, 0), VS_RGBA(0, 0, 0, 255));
}

TEST(PickingCanvas, NestedStencils)
{
    Picking canvas(20, 20);
    canvas.BeginClippingMask(true, 1); // level 0
    canvas.Rect(0, 0, 10, 20, kIndex2);
    canvas.EndClippingMask(1);
    EXPECT_EQ(canvas.Count(kIndex2), 0u) << "masks draw no colour";
    canvas.BeginClippingMask(true, 1); // level 1
    canvas.Rect(5, 0, 20, 10, kIndex2);
    canvas.EndClippingMask(1);
    canvas.Rect(0, 0, 20, 20, kIndex1);
    // The first mask holds columns 0 to 10 and the second columns 5 to 19 of rows 0 to 9, so they
    // share columns 5 to 10.
    EXPECT_EQ(canvas.Row(3, kIndex1), Range(5, 10)) << "only where both masks were drawn (spans hold both ends)";
    EXPECT_TRUE(canvas.Row(15, kIndex1).empty());
    // Each mask level has a bit of its own: level 0 adds 1 and level 1 adds 2.
    EXPECT_EQ(canvas.StencilAt(7, 3), 3);
    // Removes the innermost level only, so masks must be cleared as often as they were begun.
    canvas.ClearClippingMask(VS_Vector(), VS_Vector(), 1);
    canvas.Rect(0, 0, 20, 20, kIndex2);
    EXPECT_EQ(canvas.Row(15, kIndex2), Range(0, 10)) << "the outer mask alone";
    canvas.ClearClippingMask(VS_Vector(), VS_Vector(), 1);
    EXPECT_EQ(canvas.GetStencilMode(), VS_Canvas::StencilNone);
    canvas.Rect(0, 0, 20, 20, kIndex1);
    EXPECT_EQ(canvas.Count(kIndex1), 400u);

    // Flattening: the first shape drawn keeps each pixel.
    Picking flat(10, 10);
    CGraphicOps ops;
    flat.BeginFlatten(ops, false);
    flat.Rect(0, 0, 5, 10, kIndex1);
    // Overlaps the first rectangle on columns 0 to 5, which keep their colour; only columns 6 to 9
    // are new.
    flat.Rect(0, 0, 10, 10, kIndex2);
    flat.EndFlatten(ops, false, kNone);
    EXPECT_EQ(flat.Row(4, kIndex1), Range(0, 5));
    EXPECT_EQ(flat.Row(4, kIndex2), Range(6, 9));
}

TEST(PickingCanvas, FarOffGeometryIsClamped)
{
    Picking canvas(16, 16);
    // The coordinates are far outside the integer range, so they have to be clamped before
    // conversion for the middle of the raster to be covered.
    canvas.FrontTriangle(VS_Vector(-1e30f, -1e30f, 0), VS_Vector(1e30f, -1e30f, 0), VS_Vector(8, 1e30f, 0), kIndex1);
    EXPECT_EQ(canvas.GetPixel(8, 8), kIndex1);
    canvas.BeginDraw(true, true, false);
    canvas.BeginLineList();
    canvas.AddColor(kIndex2);
    canvas.AddVertice(VS_Vector(-3e9f, -3e9f, 0));
    canvas.AddVertice(VS_Vector(3e9f, 3e9f, 0));
    // A NaN end has no pixel, so this segment is dropped while the one before it is still drawn.
    canvas.AddVertice(VS_Vector(std::nanf(""), 0, 0));
    canvas.AddVertice(VS_Vector(4, 4, 0));
    canvas.EndObject();
    // The diagonal of a 16 by 16 raster is 16 pixels, so clamping must keep the slope at exactly
    // one.
    EXPECT_EQ(canvas.Count(kIndex2), 16u);
    EXPECT_EQ(canvas.GetPixel(5, 5), kIndex2);
}

TEST(ScanConversion, AdvanceMatchesSteppingAndClippedLinesMatchFullLines)
{
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 random(7);
    for (int trial = 0; trial < 2000; ++trial) {
        VS_Scan::Edge e;
        e.dx = std::uniform_int_distribution<int>(-40, 40)(random);
        e.dy = std::uniform_int_distribution<int>(1, 30)(random);
        e.x = 3;
        e.startY = e.dy;
        VS_Scan::Edge stepped = e;
        for (int k = 1; k < 70; ++k) {
            VS_Scan::NextScanLine(stepped);
            VS_Scan::Edge jumped = e;
            // Jumping k rows at once must give the same x and the same remainder in startY as k
            // single steps; a differing remainder would shift x on some later row.
            VS_Scan::Advance(jumped, k);
            ASSERT_EQ(jumped.x, stepped.x) << e.dx << "/" << e.dy << " k " << k;
            ASSERT_EQ(jumped.startY, stepped.startY);
        }
    }
    for (int trial = 0; trial < 2000; ++trial) {
        // Shifted by 100, these ends lie between 70 and 140, well inside the 1000 by 1000 raster.
        // The reference line is thus never clipped, and its window from 100 is compared with the
        // line clipped to 12 by 9.
        std::uniform_int_distribution<int> c(-30, 40);
        const int x0 = c(random), y0 = c(random), x1 = c(random), y1 = c(random);
        std::set<std::pair<int64_t, int64_t>> clipped, full;
        VS_Scan::DrawLine(x0, y0, x1, y1, 12, 9, [&](int64_t x, int64_t y) { clipped.insert({x, y}); });
        VS_Scan::DrawLine(x0, y0, x1, y1, 1000, 1000, [&](int64_t x, int64_t y) {
            if (x < 12 && y < 9)
                full.insert({x, y});
        });
        // The big raster starts at 0 as well: shift both lines into it.
        std::set<std::pair<int64_t, int64_t>> shifted, shiftedFull;
        VS_Scan::DrawLine(x0 + 100, y0 + 100, x1 + 100, y1 + 100, 1000, 1000, [&](int64_t x, int64_t y) {
            if (x >= 100 && x < 112 && y >= 100 && y < 109)
                shiftedFull.insert({x - 100, y - 100});
        });
        ASSERT_EQ(clipped, shiftedFull) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

// Pixel coordinates a hair off a pixel edge (the float error of the
// world-to-pixel transform) land on the edge; anything farther truncates.
TEST(ScanConvert, CoordinatesWithinTheEdgeToleranceLandOnTheEdge)
{
    struct Case {
        float value;
        int64_t pixel;
    };
    // 59.99998 snaps to 60 but 59.998 does not, so the tolerance lies between 0.00002 and 0.002.
    // Truncation goes towards zero, which takes -1.5 to -1, and huge values stop at
    // kMaxCoordinate.
    const Case cases[] = {
        {59.99998f, 60}, {60.00002f, 60}, {59.9f, 59},   {59.998f, 59}, {-0.00001f, 0},
        {-1.5f, -1},     {0.5f, 0},       {1e9f, VS_Scan::kMaxCoordinate},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a conversion that reports success without writing its result
        // fails.
        int64_t out = -7;
        ASSERT_TRUE(VS_Scan::ToPixel(c.value, out)) << c.value;
        EXPECT_EQ(out, c.pixel) << c.value;
    }
    int64_t out = 0;
    EXPECT_FALSE(VS_Scan::ToPixel(std::nanf(""), out));
}
