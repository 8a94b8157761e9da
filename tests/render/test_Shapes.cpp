// Handle and marker shapes: the primitives the circle and rectangle builders
// emit, and screen-fixed handles measured on a QPainter render.

#include "render/VU_Shapes.h"

#include "RenderHelpers.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The circle tests pass kZ as the axis, which puts the ring in the xy plane, so the two helpers
// below can ignore z.
const VS_Vector kZ(0, 0, 1);
const VS_Vector kOrigin(0, 0, 0);
constexpr double kPi = 3.14159265358979323846;

// atan2 yields -pi to pi, so a clockwise step reads as a negative angle. The arc test stops at
// -157.5 degrees and so stays clear of the jump at pi.
double Angle(const VS_Vector& v) { return std::atan2(v.y, v.x); }
double Radius(const VS_Vector& v) { return std::hypot(v.x, v.y); }

TEST(CircleShapes, BuildPointCountsPerLevel)
{
    // The counts follow 4 * 2^level + 1 with the level held between 2 and 8: level 3 gives 32
    // segments and 33 points, level 12 is cut to 8 and gives 1025, and -4 is raised to 2 and gives
    // 17.
    const std::pair<int, size_t> table[] = {{0, 17}, {2, 17}, {3, 33}, {8, 1025}, {12, 1025}, {5, 129}, {-4, 17}};
    for (auto [level, points] : table) {
        TraceCanvas c;
        VU_Circle().Build(c, VS_Vector(5, 5, 0), kZ, 10.0, level);
        ASSERT_EQ(c.drawn.size(), 1u);
        EXPECT_EQ(c.drawn[0].kind, unsigned(VS_CanvasObjBuilder::Polyline));
        const auto& v = c.drawn[0].vertices;
        ASSERT_EQ(v.size(), points) << "level " << level;
        EXPECT_NEAR(v.front().x, 15.0f, 1e-4) << "angle 0 on +x";
        // Compared exactly, not with a tolerance: the closing point has to repeat the first one
        // bit for bit, or the polyline would show a gap.
        EXPECT_EQ(v.front().x, v.back().x);
        EXPECT_EQ(v.front().y, v.back().y);
        // The last point repeats the first, so points - 1 is the segment count; with 17 points the
        // quarter turn is index 4.
        EXPECT_NEAR(v[(points - 1) / 4].y, 15.0f, 1e-4) << "a quarter turn towards +y";
    }
}

TEST(CircleShapes, AxesChooseThePlane)
{
    // The start direction and the quarter-turn direction follow the axis in cyclic order: z gives
    // x then y, x gives y then z, y gives z then x. Swapping a pair would reverse the winding.
    const struct {
        VS_Vector axis;
        VS_Vector zeroAt, quarterAt;
    } table[] = {{VS_Vector(0, 0, 1), {1, 0, 0}, {0, 1, 0}},
                 {VS_Vector(1, 0, 0), {0, 1, 0}, {0, 0, 1}},
                 {VS_Vector(0, 1, 0), {0, 0, 1}, {1, 0, 0}}};
    for (const auto& row : table) {
        TraceCanvas c;
        VU_Circle().Build(c, kOrigin, row.axis, 1.0, 2);
        const auto& v = c.drawn.at(0).vertices;
        EXPECT_NEAR((v[0] - row.zeroAt).Magnitude(), 0, 1e-5);
        // Level 2 has 16 segments, so index 4 is 90 degrees.
        EXPECT_NEAR((v[4] - row.quarterAt).Magnitude(), 0, 1e-5);
    }
}

TEST(CircleShapes, ThickRingHasFourTimesTwoToTheNSegments)
{
    TraceCanvas c;
    VU_Circle().BuildThick(c, kOrigin, kZ, 10.0, 2, 2.0f);
    ASSERT_EQ(c.drawn.size(), 1u);
    EXPECT_EQ(c.drawn[0].kind, unsigned(VS_CanvasObjBuilder::TriangleList));
    // Six vertices per segment, as two separate triangles. The width of 2 is split across the
    // radius of 10, hence rims at 9 and 11.
    const auto& v = c.drawn[0].vertices;
    ASSERT_EQ(v.size(), 96u) << "16 segments, 32 triangles";
    for (const VS_Vector& p : v)
        EXPECT_TRUE(std::fabs(Radius(p) - 9) < 1e-4 || std::fabs(Radius(p) - 11) < 1e-4);
    // Closed: the last segment ends where the first begins.
    EXPECT_NEAR((v[95] - v[0]).Magnitude(), 0, 1e-5);
    EXPECT_NEAR((v[94] - v[1]).Magnitude(), 0, 1e-5);

    // Wider than the diameter: the inner rim lies across the centre.
    TraceCanvas wide;
    VU_Circle().BuildThick(wide, kOrigin, kZ, 2.0, 2, 6.0f);
    // Vertex 0 lies on the inner rim at angle 0, so its x is the signed inner radius, which
    // Radius() would hide.
    const VS_Vector inner = wide.drawn.at(0).vertices.at(0);
    EXPECT_NEAR(inner.x, -1.0f, 1e-5) << "radius 2 - 3 = -1 on the far side";
    EXPECT_NEAR(inner.y, 0.0f, 1e-5);
}

TEST(CircleShapes, ArcFromZeroToPiRunsSevenSegmentsClockwise)
{
    TraceCanvas c;
    VU_Circle().BuildThickArc(c, kOrigin, kZ, 10.0, 2, 0.0f, float(kPi), 2.0f);
    const auto& v = c.drawn.at(0).vertices;
    // A full turn at level 2 is 16 steps of 22.5 degrees; this arc covers seven of them, each with
    // six vertices.
    ASSERT_EQ(v.size(), 7u * 6u);
    EXPECT_NEAR(Angle(v[0]), 0.0, 1e-5);
    // Vertex 2 is the first one that belongs to the next step, so its sign shows the direction of
    // travel.
    EXPECT_NEAR(Angle(v[2]), -2 * kPi / 16, 1e-5) << "clockwise";
    EXPECT_NEAR(Angle(v.back()), -7 * 2 * kPi / 16, 1e-5) << "index 7 ends the arc, not closed";
}

TEST(CircleShapes, FilledDiscAndFilledOutline)
{
    TraceCanvas disc;
    VU_Circle().BuildFilled(disc, VS_Vector(1, 2, 0), kZ, 3.0, 1);
    const auto& v = disc.drawn.at(0).vertices;
    // Level 1 gives 8 segments here, whereas the outline from Build never goes below 16.
    ASSERT_EQ(v.size(), 8u * 3u);
    // The centre is the third vertex of each triangle, so the loop starts at 2 and steps by 3.
    for (size_t i = 2; i < v.size(); i += 3)
        EXPECT_NEAR((v[i] - VS_Vector(1, 2, 0)).Magnitude(), 0, 1e-6) << "each triangle closes on the centre";
    // With 24 vertices this is v[22], the far rim point of the last triangle, which must meet the
    // first rim point.
    EXPECT_NEAR((v[v.size() - 2] - v[0]).Magnitude(), 0, 1e-5) << "closed";

    TraceCanvas both;
    VU_Circle().BuildFilledOutline(both, kOrigin, kZ, 3.0, 1, VS_RGBA(1, 2, 3, 255), VS_RGBA(4, 5, 6, 255));
    // The fill comes first and the outline second, so the outline is painted over the edge of the
    // fill.
    ASSERT_EQ(both.drawn.size(), 2u);
    EXPECT_EQ(both.drawn[0].kind, unsigned(VS_CanvasObjBuilder::TriangleDuv));
    EXPECT_EQ(both.drawn[0].vertices.size(), 10u) << "centre, eight rim points, the first again";
    EXPECT_EQ(both.drawn[0].colours.front(), VS_RGBA(1, 2, 3, 255));
    EXPECT_EQ(both.drawn[1].kind, unsigned(VS_CanvasObjBuilder::Polyline));
    EXPECT_EQ(both.drawn[1].vertices.size(), 9u);
    EXPECT_EQ(both.drawn[1].colours.front(), VS_RGBA(4, 5, 6, 255));
}

TEST(RectangleShapes, FilledBoxAndThickFrame)
{
    TraceCanvas box;
    VU_Rectangle().BuildFilledBoxZ(box, VS_Vector(10, 20, 3), 4, 6);
    // Half sizes 2 and 3 around (10, 20) give x 8 and 12, y 17 and 23. The order zigzags by row,
    // as a strip needs, and does not walk round the perimeter.
    const std::vector<std::pair<float, float>> corners = {{8, 17}, {12, 17}, {8, 23}, {12, 23}};
    const auto& b = box.drawn.at(0).vertices;
    ASSERT_EQ(b.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].x, corners[i].first);
        EXPECT_EQ(b[i].y, corners[i].second);
        EXPECT_EQ(b[i].z, 3.0f);
    }

    TraceCanvas frame;
    VU_Rectangle().BuildThickZ(frame, kOrigin, 20, 10, 2);
    const auto& f = frame.drawn.at(0).vertices;
    // Five inner and outer pairs: one for each corner, then the first pair again to close the
    // strip. Half the thickness goes to each side of the edge, so half width 10 becomes 9 and 11,
    // and half height 5 becomes 4 and 6.
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(frame.drawn[0].kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
    EXPECT_EQ(f[0].x, -9.0f); // inner bottom-left
    EXPECT_EQ(f[0].y, -4.0f);
    EXPECT_EQ(f[1].x, -11.0f); // outer bottom-left
    EXPECT_EQ(f[1].y, -6.0f);
    EXPECT_EQ(f[4].x, 9.0f); // inner top-right
    EXPECT_EQ(f[4].y, 4.0f);
    EXPECT_EQ(f[8].x, f[0].x);
    EXPECT_EQ(f[9].y, f[1].y);

    // t/2 = 5 > w/2 = 3: the hole is swallowed.
    TraceCanvas solid;
    VU_Rectangle().BuildThickZ(solid, kOrigin, 6, 40, 10);
    const auto& s = solid.drawn.at(0).vertices;
    // Only the outer rectangle is left, as a plain four-vertex strip: 3 + 5 = 8 across and 20 + 5
    // = 25 up.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].x, -8.0f);
    EXPECT_EQ(s[0].y, -25.0f);
    EXPECT_EQ(s[3].x, 8.0f);
    EXPECT_EQ(s[3].y, 25.0f);
}

// World (0, 0) at device (cx, cy), zoom, view turned by rotation (radians).
void Camera(CGraphicOps& ops, unsigned w, unsigned h, double zoom, double rotation = 0)
{
    ops.SetWindowCoord(0, 0, int(w), int(h));
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(float(zoom), float(zoom), 1);
    p.Translate(float(w) / 2, float(h) / 2, 0);
    p.Scale(2.0f / float(w), -2.0f / float(h), 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
    VS_Matrix v = VS_Matrix::CreateIdentity();
    // The view turns about the world origin, which the projection puts at the window centre, so a
    // shape drawn at the origin stays there at any rotation.
    v.RotateZ(float(rotation));
    ops.SetViewMatrix(v);
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
}

TEST(RendUtils, ScreenSizeToWorldTruncatesToWholePixelSteps)
{
    CGraphicOps ops;
    for (double zoom : {0.5, 1.0, 3.0}) {
        Camera(ops, 200, 200, zoom);
        VS_Vector seven;
        VU_RendUtils::ScreenSizeToWorld(ops, kOrigin, 7, 7, seven);
        // The size is taken as a diagonal and divided by the square root of 2, then truncated: 10
        // gives 7.07 and so 7, 11.3 gives 7.99 and still 7, 11.32 gives 8.004 and so 8. The result
        // is the world length of that whole-pixel diagonal.
        EXPECT_NEAR(VU_RendUtils::ScreenSizeToWorld(ops, 10), seven.Magnitude(), 1e-6);
        EXPECT_NEAR(VU_RendUtils::ScreenSizeToWorld(ops, 10), 7 * std::sqrt(2.0) / zoom, 1e-3);
        EXPECT_NEAR(VU_RendUtils::ScreenSizeToWorld(ops, 11.3), 7 * std::sqrt(2.0) / zoom, 1e-3);
        EXPECT_NEAR(VU_RendUtils::ScreenSizeToWorld(ops, 11.32), 8 * std::sqrt(2.0) / zoom, 1e-3);
    }
}

// Renders one fixed-size square on a white bitmap and reads pixels back. The tests build a new one
// for each picture, so ink from an earlier draw cannot be counted.
struct Painter {
    static constexpr unsigned W = 120, H = 120;
    Painter() : canvas(W, H, false)
    {
        canvas.Create(W, H, 32);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    }
    // rotation is the view's turn in radians, while angle is the square's own turn in degrees. The
    // canvas is attached only for the length of the draw.
    void Draw(double zoom, double rotation, double angle, const VS_Vector& p = kOrigin)
    {
        Camera(ops, W, H, zoom, rotation);
        rt::Attach(ops, &canvas);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, p, angle, red, red, 8);
        canvas.EndDraw(false);
        rt::Attach(ops, nullptr);
    }
    // Matches the exact colour, so a pixel blended with the background does not count as ink.
    bool Ink(double x, double y) { return canvas.GetPixel(unsigned(x), unsigned(y)) == red; }
    // Counts inked pixels in the row, which equals the width only because the row crosses a single
    // solid shape.
    int RowSpan(unsigned y)
    {
        int n = 0;
        for (unsigned x = 0; x < W; ++x)
            n += Ink(x, y);
        return n;
    }
    VS_CanvasCG canvas;
    CGraphicOps ops;
    VS_RGBA red{200, 0, 0, 255};
};

TEST(RendUtils, FixedSizeSquareKeepsItsPixelSizeAtEveryZoom)
{
    int width = -1;
    for (double zoom : {0.25, 1.0, 4.0}) {
        Painter p;
        // Dividing by zoom cancels the camera's scale, so the centre lands 10 pixels right of and
        // 5 above the window centre each time.
        p.Draw(zoom, 0, 0, VS_Vector(float(10 / zoom), float(-5 / zoom), 0));
        // Centre at device (70, 55).
        const int span = p.RowSpan(55);
        // The nominal side is 8 pixels; the ninth allows for how the edges fall on the pixel grid.
        EXPECT_GE(span, 8) << zoom;
        EXPECT_LE(span, 9) << zoom;
        // The first zoom sets the reference width, and later zooms must match it exactly.
        if (width < 0)
            width = span;
        EXPECT_EQ(span, width) << "the same at zoom " << zoom;
        EXPECT_TRUE(p.Ink(70, 55));
        EXPECT_FALSE(p.Ink(76, 55));
        EXPECT_FALSE(p.Ink(70, 61));
    }
}

TEST(RendUtils, FixedSizeSquareKeepsItsScreenAngleUnderViewRotation)
{
    for (double rotation : {0.0, 0.5, 1.2}) {
        Painter upright;
        upright.Draw(2.0, rotation, 0);
        // Axis-aligned on screen whatever the view's turn: corners filled.
        for (auto [dx, dy] : {std::pair{-3, -3}, {3, -3}, {-3, 3}, {3, 3}})
            EXPECT_TRUE(upright.Ink(60 + dx, 60 + dy)) << rotation << " " << dx << "," << dy;
        EXPECT_FALSE(upright.Ink(60, 66)) << rotation;

        // Turned by 45 degrees on screen: a diamond.
        Painter turned;
        turned.Draw(2.0, rotation, 45);
        // The half diagonal is 4 * sqrt(2), about 5.66 pixels, so 5 along an axis is inside. The
        // point (4, 4) was the corner of the upright square but lies outside the diamond, since 4
        // + 4 exceeds 5.66.
        EXPECT_TRUE(turned.Ink(60, 65)) << rotation;
        EXPECT_TRUE(turned.Ink(65, 60)) << rotation;
        EXPECT_FALSE(turned.Ink(64, 64)) << rotation;
    }
}

TEST(RendUtils, RectanglesAndCirclesTakeThePickColourInObjectPicking)
{
    TraceCanvas c;
    CGraphicOps ops;
    rt::Attach(ops, &c);
    GR_PickingColorTransform picking;
    ops.SetColorTransform(&picking);
    // The first object registered gets index 1, the colour checked below. The returned context has
    // to go back to EndPickableObj.
    GR_PickingColorTransform::Context ctx = picking.BeginPickableObj(new GR_TextLayerData(nullptr));
    ops.m_pickMode = CGraphicOps::PickToolPass;
    VU_RendUtils::DrawRectangle(ops, &c, CDRect(0, 0, 4, 4), true, VS_RGBA(9, 9, 9, 255), true,
                                VS_RGBA(8, 8, 8, 255), 1);
    VU_RendUtils::DrawCircle(ops, &c, CDRect(0, 0, 4, 4), true, VS_RGBA(9, 9, 9, 255), false, VS_RGBA(), 0, 8);
    picking.EndPickableObj(ctx);
    ops.m_pickMode = CGraphicOps::NoPicking;
    // picking is destroyed before ops, so ops must stop pointing at it first.
    ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
    rt::Attach(ops, nullptr);
    // The rectangle gives a fill and a border, the circle only a fill. The colours passed in, 9
    // and 8, must not show up in any of them.
    ASSERT_EQ(c.drawn.size(), 3u);
    EXPECT_EQ(c.drawn[0].vertices.size(), 4u) << "the fan";
    EXPECT_EQ(c.drawn[1].vertices.size(), 5u) << "the closed border";
    EXPECT_EQ(c.drawn[2].vertices.size(), 18u) << "an octagon as six triangles";
    for (const auto& d : c.drawn)
        EXPECT_EQ(d.colours.front(), GR_PickingColorTransform::IndexColor(1));

    // Neither fill nor border: nothing.
    TraceCanvas none;
    VU_RendUtils::DrawCircle(ops, &none, CDRect(0, 0, 4, 4), false, VS_RGBA(), false, VS_RGBA(), 0, 8);
    EXPECT_TRUE(none.drawn.empty());
}

TEST(RendUtils, OriginMarkersSpanTheWindowThroughTheOrigin)
{
    TraceCanvas c(false, 200, 100);
    CGraphicOps ops;
    Camera(ops, 200, 100, 2.0);
    rt::Attach(ops, &c);
    VU_RendUtils::DrawOriginMarkers(ops, 0x0000ffu);
    // Takes the canvas as an argument, unlike the markers, which reach it through ops.
    VU_RendUtils::DrawLine(ops, &c, VS_Vector(1, 2, 0), VS_Vector(3, 4, 0), 0x00ff00u);
    rt::Attach(ops, nullptr);
    ASSERT_EQ(c.drawn.size(), 3u);
    // World (0, 0) is the window's centre; half the window is 50 world units wide at zoom 2.
    const auto& h = c.drawn[0].vertices;
    const auto& v = c.drawn[1].vertices;
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0].x, -50, 1e-3);
    EXPECT_NEAR(h[1].x, 50, 1e-3);
    EXPECT_NEAR(h[0].y, 0, 1e-3);
    // This camera keeps world y along device y (down).
    EXPECT_NEAR(v[0].y, -25, 1e-3) << "window top";
    EXPECT_NEAR(v[1].y, 25, 1e-3);
    EXPECT_NEAR(v[0].x, 0, 1e-3);
    EXPECT_EQ(c.drawn[0].colours.front(), VS_RGBA(255, 0, 0, 255)) << "red in the low byte";
    EXPECT_EQ(c.drawn[2].colours.front(), VS_RGBA(0, 255, 0, 255));
    EXPECT_EQ(c.drawn[2].vertices.size(), 2u);
}

TEST(RendUtils, BoxAroundAPointAlongTheScreenAxes)
{
    CGraphicOps ops;
    Camera(ops, 200, 200, 4.0);
    const VS_Matrix id = VS_Matrix::CreateIdentity();
    CDRect r;
    // With identity matrices the point stays in world units, and the 8 pixels are a reach to each
    // side, not the full width: x runs from 10 - 2 to 10 + 2.
    VU_RendUtils::SetBBoxFromPoint(id, id, ops, VS_Vector(10, 5, 0), r, 8);
    // 8 pixels at zoom 4 are 2 units; top comes from the (+x, +y) screen
    // corner, which this camera (world y along device y) puts at y + 2.
    EXPECT_NEAR(r.left, 8, 1e-3);
    EXPECT_NEAR(r.right, 12, 1e-3);
    EXPECT_NEAR(r.top, 7, 1e-3);
    EXPECT_NEAR(r.bottom, 3, 1e-3);
}

TEST(RendUtils, CirclesOnAPathCanvasAreEllipses)
{
    rt::PathTraceCanvas c;
    CGraphicOps ops;
    // The segment count of 8 has no effect here: a canvas that supports paths gets a true ellipse
    // fitted to the rectangle's corners.
    VU_RendUtils::DrawCircle(ops, &c, CDRect(0, 0, 10, 6), true, VS_RGBA(1, 1, 1, 255), true, VS_RGBA(2, 2, 2, 255),
                             0, 8);
    EXPECT_TRUE(c.drawn.empty()) << "no polygon";
    EXPECT_GE(c.CountPrefix("AddEllipseImpl 0,0,0 10,6,0"), 1u);
    // Fill and border go out as one path operation, not as two shapes.
    EXPECT_GE(c.CountPrefix("FillAndStrokePathImpl"), 1u);
}

} // namespace
