// The arithmetic of the scale and drop-shadow tools without a view: the
// scale factors a pointer gives (edges, corner, ratio constraints, the
// 500-unit box, the smallest factor), the resize cursor of each fifteen-
// degree sector and the on-screen handle angle, and the shadow placements
// of each handle with the guards that keep the axes apart and finite.
#include "scenetools/scale/SP_ScaleGeometry.h"
#include "scenetools/shadow/SP_ShadowGeometry.h"

#include "core/settings/RM_CursorManagerInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

namespace S = SP_ScaleGeometry;
namespace D = SP_ShadowGeometry;
constexpr double kPi = 3.14159265358979323846;

TEST(ScaleGeometry, FarEdgesTieToTheLargerCoordinate)
{
    const CDRect box(-100, 400, 300, -50); // left, top, right, bottom
    EXPECT_EQ(S::FarX(box, 0), 300);
    EXPECT_EQ(S::NearX(box, 0), -100);
    EXPECT_EQ(S::FarX(box, 250), -100);
    EXPECT_EQ(S::FarX(box, 100), 300); // equally far: the larger x
    EXPECT_EQ(S::FarY(box, 0), 400);
    EXPECT_EQ(S::FarY(box, 300), -50);
    EXPECT_EQ(S::FarY(box, 175), 400); // tie: the larger y
    EXPECT_EQ(S::NearY(box, 175), -50);
}

TEST(ScaleGeometry, ExtendedBoxKeepsLeftAndBottom)
{
    struct Row {
        double x0, y0, x1, y1;
        CDRect expected;
    };
    const Row rows[] = {
        {10, 20, 110, 70, CDRect(10, 520, 510, 20)},          // both sides short
        {-300, -300, 400, 100, CDRect(-300, 200, 400, -300)}, // only the height short
        {0, 0, 800, 600, CDRect(0, 600, 800, 0)},             // big enough
        {0.1, 0.2, 0.3, 0.4, CDRect(float(0.1), float(0.2) + 500.0, float(0.1) + 500.0, float(0.2))},
    };
    for (const Row& r : rows) {
        GR_Box2d box;
        box.AddClosed(GR_Point2d(r.x0, r.y0));
        box.AddClosed(GR_Point2d(r.x1, r.y1));
        const CDRect got = S::ExtendedBox(box);
        EXPECT_EQ(got.left, r.expected.left) << r.x0;
        EXPECT_EQ(got.bottom, r.expected.bottom) << r.x0;
        EXPECT_EQ(got.right, r.expected.right) << r.x0;
        EXPECT_EQ(got.top, r.expected.top) << r.x0;
    }
    const CDRect empty = S::ExtendedBox(GR_Box2d());
    EXPECT_EQ(empty.left, 0);
    EXPECT_EQ(empty.right, 500);
    EXPECT_EQ(empty.top, 500);
}

TEST(ScaleGeometry, CursorOfEveryFifteenDegreeSectorIsHalfOpen)
{
    using C = RM_CursorManagerInterface;
    struct Row {
        double degrees;
        int cursor;
    };
    const double below = -1e-9;
    const Row rows[] = {
        {-7.5, C::kResize0},          {0, C::kResize0},           {7.5 + below, C::kResize0},
        {7.5, C::kResize15},          {22.5 + below, C::kResize15}, {22.5, C::kResize30},
        {37.5, C::kResize45},         {52.5, C::kResize60},       {67.5, C::kResize75},
        {82.5 + below, C::kResize75}, {82.5, C::kResize90},       {90, C::kResize90},
        {1000, C::kResize90},         {-82.5 + below, C::kResize90}, {-90, C::kResize90},
        {-82.5, C::kResizeMinus75},   {-67.5 + below, C::kResizeMinus75}, {-67.5, C::kResizeMinus60},
        {-52.5, C::kResizeMinus45},   {-37.5, C::kResizeMinus30}, {-22.5, C::kResizeMinus15},
        {-7.5 + below, C::kResizeMinus15},
        {std::numeric_limits<double>::quiet_NaN(), C::kArrow},
        {std::numeric_limits<double>::infinity(), C::kResize90},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S::GetCursorFromAngle(r.degrees), r.cursor) << r.degrees;
    // The numbers name the cursor images the cursor manager loads.
    EXPECT_EQ(int(C::kResize0), 51);
    EXPECT_EQ(int(C::kResizeMinus75), 62);
}

TEST(ScaleGeometry, HandleAngleUsesTheFourDigitPi)
{
    EXPECT_EQ(S::HandleAngle(0, 5), 90.0);
    EXPECT_EQ(S::HandleAngle(0, -5), 90.0);
    EXPECT_EQ(S::HandleAngle(3, 0), -0.0);
    // 45 degrees on screen is atan(1) · 180 / 3.1416, a little under 45.
    EXPECT_DOUBLE_EQ(S::HandleAngle(10, -10), std::atan(1.0) * 180.0 / 3.1416);
    EXPECT_LT(S::HandleAngle(10, -10), 45.0);
    EXPECT_DOUBLE_EQ(S::HandleAngle(-4, -4), -std::atan(1.0) * 180.0 / 3.1416);
    // Device y grows downwards: a step up and right reads as a positive angle.
    EXPECT_GT(S::HandleAngle(1, -2), 0.0);
}

// A level whose box is [0, 500] x [0, 500] with its pivot at the origin,
// scales 1 unless a row says otherwise.
S::FactorInput Input(int handle, double x, double y)
{
    S::FactorInput in;
    in.box = CDRect(0, 500, 500, 0);
    in.handle = handle;
    in.pointX = x;
    in.pointY = y;
    return in;
}

TEST(ScaleGeometry, ScaleFactorTable)
{
    struct Row {
        std::string name;
        S::FactorInput in;
        double vertical, horizontal;
    };
    std::vector<Row> rows;
    rows.push_back({"horizontal edge to 750", Input(S::kHorizontalEdge, 750, 100), 1, 1.5});
    rows.push_back({"vertical edge to 250", Input(S::kVerticalEdge, 900, 250), 0.5, 1});
    rows.push_back({"corner free", Input(S::kCorner, 1000, 250), 0.5, 2});
    rows.push_back({"horizontal edge across the pivot", Input(S::kHorizontalEdge, -250, 0), 1, -0.5});
    rows.push_back({"horizontal edge over the pivot", Input(S::kHorizontalEdge, 0, 300), 1, -0.001});
    rows.push_back({"tiny positive factor", Input(S::kHorizontalEdge, 0.2, 300), 1, 0.001});
    rows.push_back({"tiny negative factor", Input(S::kHorizontalEdge, -0.2, 300), 1, -0.001});
    rows.push_back({"no handle keeps the start", Input(S::kNoHandle, 900, 900), 1, 1});
    {
        // Scales now 2 (horizontal) and 3: the pointer is read in the
        // scaled level's coordinates.
        S::FactorInput in = Input(S::kCorner, 100, 100);
        in.horizontal = 2;
        in.vertical = 3;
        rows.push_back({"current scales", in, 0.6, 0.4});
    }
    {
        // The pivot off the origin: far edges on the other side.
        S::FactorInput in = Input(S::kCorner, 100, 600);
        in.pivotX = 400;
        in.pivotY = 100;
        rows.push_back({"pivot inside", in, 1.25, 0.75});
    }
    {
        S::FactorInput in = Input(S::kHorizontalEdge, 500, 1000);
        in.proportional = true; // the edge becomes the corner: |v| = |h|
        rows.push_back({"proportional, horizontal drives", Input(S::kCorner, 0, 0), 0, 0});
        rows.back().in = in;
        rows.back().vertical = 2;
        rows.back().horizontal = 2;
    }
    {
        S::FactorInput in = Input(S::kCorner, 1500, -500);
        in.proportional = true;
        rows.push_back({"proportional keeps each sign", in, -3, 3});
    }
    {
        S::FactorInput in = Input(S::kCorner, 750, 750); // a tie: the vertical drives
        in.proportional = true;
        in.pointX = -750;
        rows.push_back({"tie lets the vertical drive", in, 1.5, -1.5});
    }
    {
        // Shift: the ratio of the start scales 2 : 1 (h : v).
        S::FactorInput in = Input(S::kCorner, 500, 1000);
        in.shift = true;
        in.startHorizontal = 2;
        in.startVertical = 1;
        rows.push_back({"shift, vertical drives", in, 2, 4});
    }
    {
        S::FactorInput in = Input(S::kVerticalEdge, 2500, 1000);
        in.shift = true;
        in.startHorizontal = -2;
        in.startVertical = 1;
        rows.push_back({"shift, horizontal drives", in, 2.5, 5});
    }
    {
        // A start scale of 0 has no ratio: the free factors.
        S::FactorInput in = Input(S::kCorner, 1000, 250);
        in.shift = true;
        in.startHorizontal = 0;
        in.startVertical = 1;
        rows.push_back({"shift, zero start horizontal", in, 0.5, 2});
        in.startHorizontal = 1;
        in.startVertical = 0;
        rows.push_back({"shift, zero start vertical", in, 0.5, 2});
    }
    {
        // A 500-wide box whose far edge came from widening.
        S::FactorInput in = Input(S::kHorizontalEdge, 260, 0);
        in.box = CDRect(10, 520, 510, 20);
        in.pivotX = 10;
        rows.push_back({"narrow level", in, 1, 0.5});
    }
    for (const Row& r : rows) {
        double v = -99, h = -99;
        S::ScaleFactors(r.in, v, h);
        EXPECT_NEAR(v, r.vertical, 1e-6) << r.name;
        EXPECT_NEAR(h, r.horizontal, 1e-6) << r.name;
        EXPECT_TRUE(std::isfinite(v) && std::isfinite(h)) << r.name;
    }
}

// ---- drop shadow ----

struct Placement {
    GR_Vector2d a{1, 0}, b{0, 1};
    GR_Point2d o{0, 0};
};

TEST(ShadowGeometry, EachHandleLandsOnThePointer)
{
    const VS_Vector noGrab(0, 0, 0);
    {
        // The second-axis handle (250, 500) goes to the pointer.
        Placement p;
        p.o = GR_Point2d(10, 20);
        ASSERT_TRUE(D::Place(D::kSecondAxis, VS_Vector(10 + 250 + 100, 20 + 400, 0), noGrab, p.a, p.b, p.o));
        EXPECT_NEAR(p.b.x, 0.2, 1e-9);
        EXPECT_NEAR(p.b.y, 0.8, 1e-9);
        EXPECT_EQ(p.a, GR_Vector2d(1, 0));
        EXPECT_EQ(p.o, GR_Point2d(10, 20));
    }
    {
        Placement p;
        ASSERT_TRUE(D::Place(D::kFirstAxis, VS_Vector(1000, 250 + 500, 0), noGrab, p.a, p.b, p.o));
        EXPECT_NEAR(p.a.x, 2, 1e-9);
        EXPECT_NEAR(p.a.y, 1, 1e-9);
    }
    {
        // The move keeps the grab offset between pointer and origin.
        Placement p;
        ASSERT_TRUE(D::Place(D::kMove, VS_Vector(300, -40, 0), VS_Vector(30, 60, 0), p.a, p.b, p.o));
        EXPECT_EQ(p.o, GR_Point2d(270, -100));
        EXPECT_EQ(p.a, GR_Vector2d(1, 0));
    }
    {
        // No handle: nothing moves.
        Placement p;
        ASSERT_TRUE(D::Place(D::kNoHandle, VS_Vector(300, -40, 0), noGrab, p.a, p.b, p.o));
        EXPECT_EQ(p.a, GR_Vector2d(1, 0));
        EXPECT_EQ(p.b, GR_Vector2d(0, 1));
    }
}

TEST(ShadowGeometry, CornerKeepsDirectionsAndReversesAcrossThem)
{
    struct Row {
        std::string name;
        GR_Vector2d a, b;
        VS_Vector point;
        GR_Vector2d expectA, expectB;
    };
    const double s = std::sqrt(0.5);
    const Row rows[] = {
        {"towards the origin", {1, 0}, {0, 1}, VS_Vector(250, 100, 0), {0.5, 0}, {0, 0.2}},
        {"sheared frame", {1, 0}, {1, 1}, VS_Vector(750, 250, 0), {1, 0}, {0.5, 0.5}},
        {"across the second direction", {1, 0}, {0, 1}, VS_Vector(-250, 500, 0), {-0.5, 0}, {0, 1}},
        {"across the first direction", {2, 0}, {0, 2}, VS_Vector(500, -500, 0), {1, 0}, {0, -1}},
        {"turned frame", {s, s}, {-s, s}, VS_Vector(0, 500 * std::sqrt(2.0), 0), {s, s}, {-s, s}},
    };
    for (const Row& r : rows) {
        Placement p;
        p.a = r.a;
        p.b = r.b;
        ASSERT_TRUE(D::Place(D::kCorner, r.point, VS_Vector(0, 0, 0), p.a, p.b, p.o)) << r.name;
        EXPECT_NEAR(p.a.x, r.expectA.x, 1e-6) << r.name;
        EXPECT_NEAR(p.a.y, r.expectA.y, 1e-6) << r.name;
        EXPECT_NEAR(p.b.x, r.expectB.x, 1e-6) << r.name;
        EXPECT_NEAR(p.b.y, r.expectB.y, 1e-6) << r.name;
    }
}

TEST(ShadowGeometry, ZeroComponentsAndLinedUpAxesArePushedApart)
{
    {
        // B dragged onto A's line: A turns by 0.01 rad, keeping its length.
        Placement p;
        ASSERT_TRUE(D::Place(D::kSecondAxis, VS_Vector(250 + 400, 2, 0), VS_Vector(0, 0, 0), p.a, p.b, p.o));
        EXPECT_NEAR(p.b.x, 0.8, 1e-12);
        EXPECT_NEAR(p.b.y, 0.004, 1e-12);
        EXPECT_NEAR(p.a.GetRadian(), 0.01, 1e-12);
        EXPECT_NEAR(p.a.GetLength(), 1.0, 1e-12);
    }
    {
        // B.y exactly 0 becomes 0.01, and A.x exactly 0 too.
        Placement p;
        p.a = GR_Vector2d(0, 1);
        p.b = GR_Vector2d(-1, 1);
        ASSERT_TRUE(D::Place(D::kSecondAxis, VS_Vector(-500, 250, 0), VS_Vector(0, 0, 0), p.a, p.b, p.o));
        EXPECT_EQ(p.b.y, 0.01);
        EXPECT_EQ(p.a.x, 0.01);
    }
    {
        // Axes either side of the ±π wrap are lined up too: A turns on by 0.01.
        Placement p;
        p.a = GR_Vector2d(-1, 0.001);
        p.b = GR_Vector2d(-1, -0.002);
        const double before = p.a.GetRadian();
        ASSERT_TRUE(D::Place(D::kMove, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0), p.a, p.b, p.o));
        EXPECT_NEAR(D::AngleBetween(before, p.a.GetRadian()), 0.01, 1e-12);
        EXPECT_LT(p.a.GetRadian(), 0.0) << "past the wrap";
        EXPECT_EQ(p.b, GR_Vector2d(-1, -0.002));
    }
}

TEST(ShadowGeometry, CornerRefusesParallelAntiparallelAndWrappedAxes)
{
    struct Row {
        std::string name;
        GR_Vector2d a, b;
    };
    const Row rows[] = {
        {"antiparallel", {1, 0}, {-2, 0}},
        {"antiparallel, slanted", {1, 1}, {-3, -3}},
        {"parallel", {1, 1}, {2, 2}},
        {"across the wrap", {-1, 1e-12}, {-1, -1e-12}},
        {"antiparallel across the wrap", {-1, 1e-12}, {1, -1e-12}},
        {"zero axis", {0, 0}, {0, 0}},
    };
    for (const Row& r : rows) {
        Placement p;
        p.a = r.a;
        p.b = r.b;
        p.o = GR_Point2d(5, 6);
        EXPECT_FALSE(D::Place(D::kCorner, VS_Vector(321, 123, 0), VS_Vector(0, 0, 0), p.a, p.b, p.o)) << r.name;
        EXPECT_EQ(p.a, r.a) << r.name;
        EXPECT_EQ(p.b, r.b) << r.name;
        EXPECT_EQ(p.o, GR_Point2d(5, 6)) << r.name;
    }
    EXPECT_NEAR(D::AngleBetween(kPi - 0.001, -kPi + 0.001), 0.002, 1e-12);
    EXPECT_NEAR(D::AngleBetween(0, kPi), kPi, 1e-12);
}

} // namespace
