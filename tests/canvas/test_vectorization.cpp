#include "TraceCanvas.h"

#include "canvas/VS_VectorizationCanvas.h"

#include <gtest/gtest.h>

#include <random>

namespace {
unsigned char Byte(VS_VectorizationCanvas& canvas, unsigned x, unsigned y)
{
    BM_BufferRef ref;
    BM_PixelMap<BM_Pixel1>* map = canvas.GetBitmap();
    map->GetRef(ref, false);
    return map->GetConstData(ref)[y * map->GetRowBytes() + x / 8];
}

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
    EXPECT_EQ(canvas.ByteMask(3, 5), 0x1C);
    canvas.RenderSpan(3, 5, 0);
    EXPECT_EQ(Byte(canvas, 0, 0), 0x1C);
    canvas.RenderSpan(17, 6, 1);
    EXPECT_EQ(Byte(canvas, 0, 1), 0x03);
    EXPECT_EQ(Byte(canvas, 8, 1), 0xFF);
    EXPECT_EQ(Byte(canvas, 16, 1), 0xC0);
    EXPECT_EQ(Byte(canvas, 24, 1), 0x00);
    canvas.RenderSpan(-4, 2, 2);
    EXPECT_EQ(Byte(canvas, 0, 2), 0xE0);
    canvas.RenderSpan(8, 15, 3);
    EXPECT_EQ(Byte(canvas, 8, 3), 0xFF);
    EXPECT_EQ(Byte(canvas, 0, 3), 0x00);
    EXPECT_EQ(Byte(canvas, 16, 3), 0x00);
    canvas.RenderSpan(30, 90, 3); // clipped at the right edge
    EXPECT_EQ(Byte(canvas, 32, 3), 0xFF);
    canvas.RenderSpan(0, 10, 4);  // below the raster
    canvas.RenderSpan(45, 50, 2); // beside it
    EXPECT_EQ(Ink(canvas), 3u + 12 + 3 + 8 + 10);
    EXPECT_EQ(canvas.GetPixel(3, 0), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(6, 0), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(40, 0), VS_RGBA(0, 0, 0, 255));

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

    Draw(canvas, VS_CanvasObjBuilder::Polyline, {{0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}, {5.5f, 3.5f, 0}});
    EXPECT_EQ(Ink(canvas), 6u + 3);
    canvas.BeginDraw(false, true, false);
    Draw(canvas, VS_CanvasObjBuilder::TriangleList, {{2, 2, 0}, {12, 2, 0}, {2, 12, 0}});
    EXPECT_EQ(canvas.GetPixel(4, 4), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(2, 11), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(2, 12), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(13, 4), VS_RGBA(0, 0, 0, 255));
    const std::size_t triangle = Ink(canvas);
    canvas.BeginDraw(false, true, false);
    Draw(canvas, VS_CanvasObjBuilder::TriangleDuv, {{2, 2, 0}, {12, 2, 0}, {2, 12, 0}});
    EXPECT_EQ(Ink(canvas), triangle);

    // The model and projection matrices place the vertices.
    canvas.BeginDraw(false, true, false);
    VS_Matrix shift;
    shift.TranslateMatrix(5, 5, 0);
    canvas.SetModelMatrix(shift);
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
    std::uniform_int_distribution<int> c(-60, 40);
    for (int trial = 0; trial < 400; ++trial) {
        int64_t x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = c(random);
            y[i] = c(random);
        }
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
    Draw(canvas, VS_CanvasObjBuilder::TriangleList, {{-1e30f, -1e30f, 0}, {1e30f, -1e30f, 0}, {8, 1e30f, 0}});
    EXPECT_EQ(canvas.GetPixel(8, 8), VS_RGBA(1, 1, 1, 255));
    canvas.BeginDraw(false, true, false);
    Draw(canvas, VS_CanvasObjBuilder::TriangleList,
         {{-4e9f, -4e9f, 0}, {-3e9f, -4e9f, 0}, {-4e9f, 4e9f, 0}, {0, 0, 0}, {std::nanf(""), 0, 0}, {1, 1, 0}});
    EXPECT_EQ(Ink(canvas), 0u);
    Draw(canvas, VS_CanvasObjBuilder::Polyline, {{-3e9f, -3e9f, 0}, {3e9f, 3e9f, 0}});
    EXPECT_EQ(Ink(canvas), 16u);
}

TEST(VectorizationCanvas, TriangleListHelperFans)
{
    TraceCanvas canvas;
    canvas.Begin(false);
    canvas.BeginTriangleList();
    {
        VS_TriangleListHelper fan(&canvas, VS_TriangleListHelper::Fan);
        for (int i = 0; i < 5; ++i)
            fan.AddVector(VS_Vector(float(i), float(i * i), 0));
        EXPECT_EQ(fan.GetListType(), VS_TriangleListHelper::Fan);
    }
    canvas.EndObject();
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ASSERT_EQ(list->Vertices().size(), 9u);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(list->Vertices()[3 * t], VS_Vector(float(t + 1), float((t + 1) * (t + 1)), 0));
        EXPECT_EQ(list->Vertices()[3 * t + 1], VS_Vector(float(t + 2), float((t + 2) * (t + 2)), 0));
        EXPECT_EQ(list->Vertices()[3 * t + 2], VS_Vector(0, 0, 0));
    }
    VS_TriangleListHelper none(nullptr, VS_TriangleListHelper::Strip);
    for (int i = 0; i < 4; ++i)
        none.AddVector(VS_Vector(1, 2, 3));
}
