/*
 * Checks a canvas that draws into a raster of one bit per pixel: spans, triangles and polylines,
 * clipping at the borders, extreme coordinates, and many triangles drawn in bands. The helpers
 * hand over vertex arrays and read the result as bytes or pixels. Ink adds up from draw to draw
 * until BeginDraw is called with its second argument true, so tests clear between shapes. The
 * larger tests draw the same triangles in a second way through ScanConvertTriangle and require
 * equal pixels. The fan helper is tested apart, on a recording canvas.
 */
#include "TraceCanvas.h"

#include "canvas/VS_VectorizationCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {
// Returns the byte that holds pixel x of row y. Eight pixels share a byte, so x = 16 to 23 all
// give byte 2 of the row. The buffer reference stays alive until the byte has been read.
unsigned char Byte(VS_VectorizationCanvas& canvas, unsigned x, unsigned y)
{
    BM_BufferRef ref;
    BM_PixelMap<BM_Pixel1>* map = canvas.GetBitmap();
    map->GetRef(ref, false);
    return map->GetConstData(ref)[y * map->GetRowBytes() + x / 8];
}

// Counts the set pixels. A set pixel reads as (1, 1, 1, 255), not as full white, and a clear one
// as (0, 0, 0, 255).
std::size_t Ink(VS_VectorizationCanvas& canvas)
{
    std::size_t n = 0;
    unsigned w = 0, h = 0;
    w = canvas.GetBitmap()->GetWidth();
    h = canvas.GetBitmap()->GetHeight();
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            n += canvas.GetPixel(x, y) == VS_RGBA(1, 1, 1, 255);
    return n;
}

// Draws one primitive from an array. Taking the vertices by value gives SetArray a writable
// buffer, and the arrays are cleared before that buffer goes out of scope.
void Draw(VS_VectorizationCanvas& canvas, unsigned kind, std::vector<VS_Vector> vertices)
{
    canvas.SetArray(vertices.data(), vertices.size(), VS_RGBA(0, 0, 0, 255));
    canvas.RenderVertices(kind, static_cast<unsigned>(vertices.size()), 0, nullptr, nullptr);
    canvas.ClearArrays();
}
} // namespace

TEST(VectorizationCanvas, SpansUseByteMasks)
{
    VS_VectorizationCanvas canvas(40, 4);
    // Both ends are included and the leftmost pixel is the highest bit: pixels 3, 4 and 5 give
    // 00011100, which is 0x1C.
    EXPECT_EQ(canvas.ByteMask(3, 5), 0x1C);
    canvas.RenderSpan(3, 5, 0);
    EXPECT_EQ(Byte(canvas, 0, 0), 0x1C);
    // The ends may come in either order. Pixels 6 to 17 take the last two bits of byte 0, all of
    // byte 1 and the first two bits of byte 2.
    canvas.RenderSpan(17, 6, 1);
    EXPECT_EQ(Byte(canvas, 0, 1), 0x03);
    EXPECT_EQ(Byte(canvas, 8, 1), 0xFF);
    EXPECT_EQ(Byte(canvas, 16, 1), 0xC0);
    EXPECT_EQ(Byte(canvas, 24, 1), 0x00);
    // Clipped at the left edge to pixels 0 to 2, hence 11100000.
    canvas.RenderSpan(-4, 2, 2);
    EXPECT_EQ(Byte(canvas, 0, 2), 0xE0);
    // A span that ends on byte borders must fill its byte and leave both neighbours alone.
    canvas.RenderSpan(8, 15, 3);
    EXPECT_EQ(Byte(canvas, 8, 3), 0xFF);
    EXPECT_EQ(Byte(canvas, 0, 3), 0x00);
    EXPECT_EQ(Byte(canvas, 16, 3), 0x00);
    canvas.RenderSpan(30, 90, 3); // clipped at the right edge
    EXPECT_EQ(Byte(canvas, 32, 3), 0xFF);
    canvas.RenderSpan(0, 10, 4);  // below the raster
    canvas.RenderSpan(45, 50, 2); // beside it
    // The terms follow the spans: 3 in row 0, 12 in row 1, 3 in row 2, then 8 and the 10 pixels
    // from 30 to 39 in row 3. The two spans outside add nothing.
    EXPECT_EQ(Ink(canvas), 3u + 12 + 3 + 8 + 10);
    EXPECT_EQ(canvas.GetPixel(3, 0), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(6, 0), VS_RGBA(0, 0, 0, 255));
    // Column 40 is just past the raster and reads as clear.
    EXPECT_EQ(canvas.GetPixel(40, 0), VS_RGBA(0, 0, 0, 255));

    // With the second argument false the ink stays; the next call, with it true, clears the
    // raster.
    canvas.BeginDraw(false, false, false);
    EXPECT_EQ(canvas.GetPixel(3, 0), VS_RGBA(1, 1, 1, 255));
    canvas.BeginDraw(false, true, false);
    EXPECT_EQ(Ink(canvas), 0u);
}

TEST(VectorizationCanvas, KindsTrianglesAndLines)
{
    VS_VectorizationCanvas canvas(20, 20);
    Draw(canvas, VS_CanvasObjBuilder::TriangleStrip, {{1, 1, 0}, {10, 1, 0}, {1, 10, 0}, {10, 10, 0}});
    Draw(canvas, VS_CanvasObjBuilder::LineList, {{1, 1, 0}, {10, 10, 0}});
    EXPECT_EQ(Ink(canvas), 0u) << "strips and line lists draw nothing";

    // Coordinates drop their fraction, so the first segment covers pixels 0 to 5. The second adds
    // only three, since the corner pixel is shared, and the path is not closed back to its start.
    Draw(canvas, VS_CanvasObjBuilder::Polyline, {{0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}, {5.5f, 3.5f, 0}});
    EXPECT_EQ(Ink(canvas), 6u + 3);
    canvas.BeginDraw(false, true, false);
    // The bottom row is left out: the corner at y = 12 sets row 11 but not row 12.
    Draw(canvas, VS_CanvasObjBuilder::TriangleList, {{2, 2, 0}, {12, 2, 0}, {2, 12, 0}});
    EXPECT_EQ(canvas.GetPixel(4, 4), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(2, 11), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(2, 12), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(13, 4), VS_RGBA(0, 0, 0, 255));
    const std::size_t triangle = Ink(canvas);
    canvas.BeginDraw(false, true, false);
    // Three vertices of a fan are one triangle, so the ink must equal that of the triangle list.
    Draw(canvas, VS_CanvasObjBuilder::TriangleDuv, {{2, 2, 0}, {12, 2, 0}, {2, 12, 0}});
    EXPECT_EQ(Ink(canvas), triangle);

    // The model and projection matrices place the vertices.
    canvas.BeginDraw(false, true, false);
    VS_Matrix shift;
    shift.TranslateMatrix(5, 5, 0);
    canvas.SetModelMatrix(shift);
    // Shifted by 5, the point 0.5 becomes 5.5 and lands in pixel 5. A segment of no length still
    // sets one pixel.
    Draw(canvas, VS_CanvasObjBuilder::Polyline, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    EXPECT_EQ(canvas.GetPixel(5, 5), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(Ink(canvas), 1u);
}

TEST(VectorizationCanvas, RowsAboveTheRasterMatchAFullWalk)
{
    // Triangles starting above row 0 are walked from row 0 with their edges
    // stepped in closed form; compare with the same triangle drawn lower in a
    // taller raster, walked row by row from its top.
    std::mt19937 random(11);
    // The lowest y is -60, so with 100 added no triangle in the tall raster starts above row 0,
    // and its walk needs no shortcut.
    std::uniform_int_distribution<int> c(-60, 40);
    for (int trial = 0; trial < 400; ++trial) {
        int64_t x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = c(random);
            y[i] = c(random);
        }
        // Rows 0 to 23 of the small raster correspond to rows 100 to 123 of the tall one.
        VS_VectorizationCanvas small(32, 24);
        VS_VectorizationCanvas tall(32, 24 + 100);
        small.ScanConvertTriangle(x[0], y[0], x[1], y[1], x[2], y[2]);
        tall.ScanConvertTriangle(x[0], y[0] + 100, x[1], y[1] + 100, x[2], y[2] + 100);
        for (unsigned row = 0; row < 24; ++row)
            for (unsigned col = 0; col < 32; ++col)
                ASSERT_EQ(small.GetPixel(col, row), tall.GetPixel(col, row + 100))
                    << trial << ": " << col << "," << row;
    }
}

TEST(VectorizationCanvas, FarOffGeometryNeitherHangsNorOverflows)
{
    VS_VectorizationCanvas canvas(16, 16);
    // 1e30 does not fit a 64-bit integer, and converting it directly would be undefined, so it has
    // to be limited first. The triangle still covers the whole raster.
    Draw(canvas, VS_CanvasObjBuilder::TriangleList, {{-1e30f, -1e30f, 0}, {1e30f, -1e30f, 0}, {8, 1e30f, 0}});
    EXPECT_EQ(canvas.GetPixel(8, 8), VS_RGBA(1, 1, 1, 255));
    canvas.BeginDraw(false, true, false);
    // The first triangle lies wholly left of the raster but spans billions of rows; the second has
    // a NaN corner. Neither may leave ink.
    Draw(canvas, VS_CanvasObjBuilder::TriangleList,
         {{-4e9f, -4e9f, 0}, {-3e9f, -4e9f, 0}, {-4e9f, 4e9f, 0}, {0, 0, 0}, {std::nanf(""), 0, 0}, {1, 1, 0}});
    EXPECT_EQ(Ink(canvas), 0u);
    // Only the part of the diagonal inside the raster counts, one pixel for each of the 16 rows.
    Draw(canvas, VS_CanvasObjBuilder::Polyline, {{-3e9f, -3e9f, 0}, {3e9f, 3e9f, 0}});
    EXPECT_EQ(Ink(canvas), 16u);
}

TEST(VectorizationCanvas, TriangleListHelperFans)
{
    TraceCanvas canvas;
    canvas.Begin(false);
    canvas.BeginTriangleList();
    {
        // The inner scope ends the helper while the triangle list is still open.
        VS_TriangleListHelper fan(&canvas, VS_TriangleListHelper::Fan);
        for (int i = 0; i < 5; ++i)
            fan.AddVector(VS_Vector(float(i), float(i * i), 0));
        EXPECT_EQ(fan.GetListType(), VS_TriangleListHelper::Fan);
    }
    canvas.EndObject();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    // Five points make three triangles. Each lists its two rim points first and the centre last;
    // for t = 1 that is (2, 4), (3, 9), (0, 0).
    ASSERT_EQ(list->Vertices().size(), 9u);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(list->Vertices()[3 * t], VS_Vector(float(t + 1), float((t + 1) * (t + 1)), 0));
        EXPECT_EQ(list->Vertices()[3 * t + 1], VS_Vector(float(t + 2), float((t + 2) * (t + 2)), 0));
        EXPECT_EQ(list->Vertices()[3 * t + 2], VS_Vector(0, 0, 0));
    }
    // Without a canvas the helper must accept points quietly; the check is that nothing crashes.
    VS_TriangleListHelper none(nullptr, VS_TriangleListHelper::Strip);
    for (int i = 0; i < 4; ++i)
        none.AddVector(VS_Vector(1, 2, 3));
}

// Many triangles go in bands of rows on several threads: the raster is the
// one drawing them one by one gives. Small ones (in bands of columns, and in
// bands of rows when they stand in a column), tall slivers of a fan, flat
// ones, and ones reaching past every side of the raster; and small ones drawn
// 30 at a time, as a brush stroke draws them, which wait to be drawn together
// until the raster is read, and are dropped when it is cleared first.
TEST(VectorizationCanvas, TrianglesInBandsMatchOneByOne)
{
    const unsigned w = 300, h = 200;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> nudge(-4, 4), across(-60, 360), anywhere(-400, 700);
    // One set of triangles. vertex must be called once per index in ascending order, because the
    // generators keep state from one corner to the next.
    struct Case {
        const char* name;
        unsigned kind;
        int count;
        std::function<VS_Vector(int)> vertex;
        std::size_t perDraw = 0; // vertices per draw; 0: all in one
    };
    // The anchor of the current triangle, shared by the generators through reference captures. It
    // is chosen at the first corner of three and reused for the other two.
    int cx = 0, cy = 0;
    // Each triangle's corners a few pixels around a point anywhere across.
    const auto smallOnes = [&](int i) {
        if (i % 3 == 0) {
            cx = across(random);
            cy = across(random);
        }
        return VS_Vector(float(cx + nudge(random)), float(cy + nudge(random)), 0);
    };
    const Case cases[] = {
        {"small ones", VS_CanvasObjBuilder::TriangleList, 3 * 3000, smallOnes},
        {"large and far", VS_CanvasObjBuilder::TriangleList, 3 * 900,
         [&](int) { return VS_Vector(float(anywhere(random)), float(anywhere(random)), 0); }},
        {"flat ones among them", VS_CanvasObjBuilder::TriangleList, 3 * 1200,
         [&](int i) {
             if (i % 3 == 0)
                 cy = across(random);
             // Of every six vertices the first three share one y, so every second triangle has no
             // height.
             return VS_Vector(float(across(random)), float(i % 6 < 3 ? cy : cy + nudge(random)), 0);
         }},
        {"a fan", VS_CanvasObjBuilder::TriangleDuv, 2000,
         [&](int i) {
             if (i == 0)
                 return VS_Vector(150, 100, 0);
             // The index runs from 1 to 1999, which closes the circle. The radii 180 and 130
             // exceed half the raster's width and height, so the slivers reach past all four
             // sides.
             const double a = 6.283185307179586 * i / 1999.0;
             return VS_Vector(float(std::lround(150 + 180 * std::cos(a))), float(std::lround(100 + 130 * std::sin(a))),
                              0);
         }},
        {"a tall column of them", VS_CanvasObjBuilder::TriangleList, 3 * 3000,
         [&](int i) {
             if (i % 3 == 0) {
                 // Anchors stay between x = 80 and 120 while y runs from -60 to 220, so the
                 // triangles pile up in one narrow column over the full height.
                 cx = 100 + nudge(random) * 5;
                 cy = across(random) * 2 / 3 - 20;
             }
             return VS_Vector(float(cx + nudge(random)), float(cy + nudge(random)), 0);
         }},
        {"too few for bands", VS_CanvasObjBuilder::TriangleList, 3 * 100,
         [&](int) { return VS_Vector(float(across(random)), float(across(random)), 0); }},
        {"drawn 30 at a time", VS_CanvasObjBuilder::TriangleList, 3 * 6000, smallOnes, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Generated once and kept, so that both canvases draw exactly the same triangles.
        std::vector<VS_Vector> vertices;
        for (int i = 0; i < c.count; ++i)
            vertices.push_back(c.vertex(i));
        VS_VectorizationCanvas banded(w, h), single(w, h);
        // The vertices c.perDraw at a time, as a stroke hands them over.
        auto drawInParts = [&] {
            // Must not run with perDraw at 0, as the index would never advance; the condition
            // below sees to that.
            for (std::size_t i = 0; i < vertices.size(); i += c.perDraw)
                Draw(banded, c.kind,
                     std::vector<VS_Vector>(vertices.begin() + long(i),
                                            vertices.begin() + long(std::min(vertices.size(), i + c.perDraw))));
        };
        if (c.perDraw) {
            // A stroke drawn and cleared before it is read leaves nothing.
            drawInParts();
            banded.BeginDraw(false, true, false);
            // Counting the ink reads the raster, so triangles still waiting despite the clear
            // would show up here.
            EXPECT_EQ(Ink(banded), 0u);
            drawInParts();
            banded.EndDraw(false);
        } else {
            Draw(banded, c.kind, vertices);
        }
        // The generators yield whole numbers only, so these casts lose nothing and cannot cause a
        // difference of their own.
        auto one = [&](const VS_Vector& a, const VS_Vector& b, const VS_Vector& d) {
            single.ScanConvertTriangle(int64_t(a.x), int64_t(a.y), int64_t(b.x), int64_t(b.y), int64_t(d.x),
                                       int64_t(d.y));
        };
        // Splits the vertices as the canvas should: separate triples for a list, otherwise a fan
        // in which vertex 0 joins each neighbouring pair.
        if (c.kind == VS_CanvasObjBuilder::TriangleList)
            for (std::size_t i = 0; i + 3 <= vertices.size(); i += 3)
                one(vertices[i], vertices[i + 1], vertices[i + 2]);
        else
            for (std::size_t i = 2; i < vertices.size(); ++i)
                one(vertices[0], vertices[i - 1], vertices[i]);
        // Guards against a pass in which two empty rasters are compared.
        EXPECT_GT(Ink(single), 0u);
        for (unsigned row = 0; row < h; ++row)
            for (unsigned col = 0; col < w; ++col)
                ASSERT_EQ(banded.GetPixel(col, row), single.GetPixel(col, row)) << col << "," << row;
    }
}
