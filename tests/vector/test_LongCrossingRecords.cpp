// Long strokes committed across dense art: a 200-segment zigzag over a grid
// of short strokes, some of which end on its vertices or pass through them
// (crossings that two of its pieces both find), curved strokes, a stroke
// that crosses itself, and a long cutting line over filled faces. The
// records they give are pinned by digests of the bytes the facade gave when
// these tests were written, so a faster search for crossings or a faster
// topology update must give the very same drawings.

#include "EditHelpers.h"
#include "StoreHelpers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace et;
using vz_vec_test::Bytes;
using vz_vec_test::Digest;
using vz_vec_test::Record;

namespace {

// The zigzag's vertices: (10 i, 0 or 200), on whole numbers.
GR_Point2d ZigVertex(int i) { return GR_Point2d(10.0 * i, i % 2 ? 200.0 : 0.0); }

// A grid of short strokes over 2000 × 200 units; every seventh bent, every
// eleventh with a fill on its left; beside them strokes that end on
// vertices of the zigzag to come and strokes that pass through them.
void Art(GR_DrawingAccess& access, GR_Layer* layer)
{
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 100; ++col) {
            const double x = col * 20.0 + (row % 3) * 1.5, y = row * 20.0 + 3.0 + (col % 4) * 0.5;
            GR_StrokeData s = col % 7 == 0
                                  ? Polyline({{x, y}, {x + 6.0, y + 8.0}, {x + 13.0, y + 3.0}}, GR_LineStyle::ThinLine, 2)
                                  : Polyline({{x, y}, {x + 12.0, y + 9.0}}, GR_LineStyle::ThinLine, 2);
            if ((row * 100 + col) % 11 == 0)
                s.SetColor(Colour(120 + row % 3), 0);
            access.Insert(s, layer);
        }
    for (int i = 4; i < 200; i += 9) {
        const GR_Point2d v = ZigVertex(i);
        const double dy = i % 2 ? 15.0 : -15.0;
        access.Insert(Polyline({v, {v.x + 7.0, v.y + dy}}, GR_LineStyle::ThinLine, 3), layer);
        access.Insert(Polyline({{v.x - 5.0, v.y + dy}, v, {v.x + 5.0, v.y - dy}}, GR_LineStyle::ThinLine, 4), layer);
    }
    // Curved strokes (off-curve points) along the middle.
    for (int k = 0; k < 40; ++k) {
        GR_StrokeData c;
        const double x = 25.0 + 50.0 * k;
        c.GetPath().Append(GR_Point2d(x, 90.0), true);
        c.GetPath().Append(GR_Point2d(x + 10.0, 130.0), false);
        c.GetPath().Append(GR_Point2d(x + 20.0, 60.0), false);
        c.GetPath().Append(GR_Point2d(x + 30.0, 100.0), true);
        c.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(5), 1.0f, true));
        access.Insert(c, layer);
    }
    access.EndOperations(true);
    for (int k = 0; k < 8; ++k) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(access, layer, 100.0 + 240.0 * k + 0.5, 40.0 + 0.25, 80.0, Colour(130 + k % 2), 2);
        access.EndOperations(true);
    }
}

void Commit(GR_DrawingAccess& access, GR_Layer* layer, const GR_StrokeData& s)
{
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(s, layer);
    access.EndOperations(true);
}

GR_StrokeData Zigzag()
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i <= 200; ++i)
        points.push_back(ZigVertex(i));
    GR_StrokeData z = Polyline(points, GR_LineStyle::ThinLine, 6);
    z.SetColor(Colour(150), 1);
    return z;
}

// Loops back over itself: a wave out along y = 50 and back along y = 150,
// crossing its own way out at the turn.
GR_StrokeData SelfCrossing()
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i <= 60; ++i)
        points.push_back(GR_Point2d(15.0 + 30.0 * i + 0.25, 50.0 + (i % 2 ? 12.0 : -12.0)));
    points.push_back(GR_Point2d(1850.0, 10.0));
    for (int i = 60; i >= 0; --i)
        points.push_back(GR_Point2d(30.0 * i + 0.75, 150.0 + (i % 2 ? 9.0 : -9.0)));
    points.push_back(GR_Point2d(900.5, 0.5));
    return Polyline(points, GR_LineStyle::ThickLine, 7);
}

GR_StrokeData LongCuttingLine()
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i <= 80; ++i)
        points.push_back(GR_Point2d(5.0 + 25.0 * i + 0.125, 75.0 + (i % 3) * 9.0 + 0.5));
    return Polyline(points, GR_LineStyle::CuttingLine, 0);
}

// What each commit gave when these tests were written, in turn on one drawing.
const char* const kAfter[] = {
    "110889:cd80a41f573ad349",
    "377821:43b119db118b2b16",
    "480951:a43cc4f5c8408704",
    "516765:15e39739d5c61d03",
};

TEST(LongCrossingRecords, EachLongStrokeGivesThePinnedRecord)
{
    GR_VectorDrawingObj d;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    GR_Layer* layer = vt::AddLayer(d);
    Art(access, layer);
    std::vector<std::string> got{Digest(Record(d))};
    const std::size_t before = layer->GetStrokeCount();
    Commit(access, layer, Zigzag());
    EXPECT_GT(layer->GetStrokeCount(), before + 1500) << "the zigzag cuts most of the grid";
    got.push_back(Digest(Record(d)));
    Commit(access, layer, SelfCrossing());
    got.push_back(Digest(Record(d)));
    Commit(access, layer, LongCuttingLine());
    got.push_back(Digest(Record(d)));
    ASSERT_EQ(got.size(), std::size(kAfter));
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], kAfter[i]) << "commit " << i;
}

} // namespace
