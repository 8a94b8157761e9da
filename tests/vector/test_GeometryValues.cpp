/*
 * Checks the 2D value types (points, vectors, 2x3 matrices, boxes and rects) against results
 * worked out by hand. The tests share only the two constants below and build their own values, so
 * they can run in any order. Comparisons are exact, which pins tie-breaking and zero handling; a
 * tolerance appears only where a rotation by pi or a matrix inverse brings in rounding. Boxes
 * start empty and grow point by point, each side remembering whether its limit is open or closed.
 * Matrices are built up step by step, so there the order of calls is part of what is tested.
 */
#include "vector/geometry/GR_Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A power of two, so multiples of the step are exact doubles and rounded results can be compared
// with ==.
constexpr double kStep = 1.0 / 1024.0;
const double kPi = std::acos(-1.0);

TEST(GeometryPoint, RoundTable)
{
    // Rounding goes to the nearest step with halves going up, not away from zero: -0.00048828125
    // is -0.5 steps and gives 0, while -0.0006 is about -0.61 steps and gives -1 step.
    struct Case {
        double in, out;
    } cases[] = {
        {0.00048828125, 0.0009765625},  // half a step goes up
        {-0.00048828125, 0.0},
        {0.0004, 0.0},
        {1.0, 1.0},
        {-0.0006, -0.0009765625},
    };
    for (const Case& c : cases) {
        GR_Point2d p(c.in, c.in);
        p.Round(kStep);
        EXPECT_EQ(p.x, c.out) << c.in;
        EXPECT_EQ(p.y, c.out) << c.in;
    }
    GR_Point2d q(0.0001, 0.0001);
    // With a direction, its sign on each axis picks the way to round, however near the other step
    // is. 0.0001 is about 0.1 of a step: x goes up to a full step, y goes down to 0.
    q.Round(GR_Vector2d(1, -1), kStep);
    EXPECT_EQ(q.x, 0.0009765625);
    EXPECT_EQ(q.y, 0.0);
    GR_Point2d r(-0.0001, 3.0);
    r.Round(GR_Vector2d(0, 1), kStep);  // zero direction rounds down
    EXPECT_EQ(r.x, -0.0009765625);
    // 3.0 is already a whole number of steps, so rounding up leaves it alone.
    EXPECT_EQ(r.y, 3.0);
}

TEST(GeometryPoint, InterpolateAndOrders)
{
    // The numbers weigh the first two points and the third gets the rest, here 1 - 0.25 - 0.5 =
    // 0.25: x = 0.5 * 4 = 2 and y = 0.25 * 8 = 2.
    GR_Point2d p = GR_Point2d::Interpolate({0, 0}, 0.25, {4, 0}, 0.5, {0, 8});
    EXPECT_EQ(p, GR_Point2d(2, 2));
    EXPECT_TRUE(GR_Point2d::PointLessXY({1, 5}, {2, 0}));
    EXPECT_TRUE(GR_Point2d::PointLessXY({1, 0}, {1, 5}));
    // Equal points are not less than each other, as std::sort and ordered containers require of a
    // comparison.
    EXPECT_FALSE(GR_Point2d::PointLessXY({1, 5}, {1, 5}));
    EXPECT_TRUE(GR_Point2d::PointLessYX({5, 1}, {0, 2}));
    EXPECT_FALSE(GR_Point2d::PointLessYX({5, 2}, {0, 2}));
    EXPECT_EQ(GR_Point2d(3, 4).GetDistance(), 5.0);
    EXPECT_EQ(GR_Point2d(1, 1).GetDistance({4, 5}), 5.0);
}

TEST(GeometryVector, AnglesAndAlignment)
{
    EXPECT_EQ(GR_Vector2d(0, 0).GetRadian(), 0.0);
    EXPECT_EQ(GR_Vector2d(-1, 0).GetRadian(), kPi);
    EXPECT_EQ(GR_Vector2d(0, 1).GetRadian(), kPi / 2);

    // The zero vector counts as both aligned and anti-aligned, so callers that need a real
    // direction must test for zero themselves.
    GR_Vector2d zero;
    for (GR_Vector2d v : {GR_Vector2d(1, 0), GR_Vector2d(-3, 2), GR_Vector2d()}) {
        EXPECT_TRUE(zero.IsAligned(v));
        EXPECT_TRUE(zero.IsAntiAligned(v));
    }
    // Alignment has no tolerance: the cross product here is 1e-300, and that is enough to fail
    // both tests.
    EXPECT_FALSE(GR_Vector2d(1, 0).IsAligned({2, 1e-300}));
    EXPECT_FALSE(GR_Vector2d(1, 0).IsAntiAligned({2, 1e-300}));
    EXPECT_TRUE(GR_Vector2d(1, 2).IsAligned({2, 4}));
    EXPECT_FALSE(GR_Vector2d(1, 2).IsAntiAligned({2, 4}));
    EXPECT_TRUE(GR_Vector2d(1, 2).IsAntiAligned({-2, -4}));
    // Perpendicular vectors are both (cross 0 fails) neither.
    EXPECT_FALSE(GR_Vector2d(1, 0).IsAligned({0, 1}));
}

TEST(GeometryVector, LengthsProjectionsSinCos)
{
    GR_Vector2d v(3, 4);
    EXPECT_EQ(v.GetLength(), 5.0);
    EXPECT_EQ(GR_Vector2d(3, 4).SetLength(10), GR_Vector2d(6, 8));
    // A zero vector has no direction to scale, so it stays zero; dividing by its length would give
    // NaN, which compares unequal.
    EXPECT_EQ(GR_Vector2d().SetLength(10), GR_Vector2d());
    EXPECT_EQ(v.GetNormalizedVector(), GR_Vector2d(0.6, 0.8));
    EXPECT_EQ(GR_Vector2d().GetNormalizedVector(), GR_Vector2d());
    // The ratio is the dot product over the target's squared length, 6 / 4 = 1.5, and the
    // projected vector is that ratio times the target. A zero target gives 0 for both.
    EXPECT_EQ(v.GetProjectedRatio({2, 0}), 1.5);
    EXPECT_EQ(v.GetProjectedRatio({0, 0}), 0.0);
    EXPECT_EQ(v.GetProjectedVector({2, 0}), GR_Vector2d(3, 0));
    EXPECT_EQ(v.GetProjectedVector({0, 0}), GR_Vector2d());
    // The sine is signed by the turn from this vector to the argument: cross product 1 * 2 over
    // lengths 1 * 2 gives 1, and the mirrored argument gives -1.
    EXPECT_EQ(GR_Vector2d(1, 0).GetSin({0, 2}), 1.0);
    EXPECT_EQ(GR_Vector2d(1, 0).GetSin({0, -2}), -1.0);
    EXPECT_EQ(GR_Vector2d(1, 0).GetCos({2, 0}), 1.0);
    EXPECT_EQ(GR_Vector2d(1, 0).GetSin({0, 0}), 0.0);
    EXPECT_EQ(GR_Vector2d(0, 0).GetCos({1, 0}), 0.0);
    GR_Vector2d r = GR_Vector2d(1, 0).GetRotatedVector(kPi / 2);
    // kPi / 2 is a rounded value, so its cosine is a tiny number rather than 0; the sine still
    // rounds to exactly 1.
    EXPECT_NEAR(r.x, 0.0, 1e-16);
    EXPECT_EQ(r.y, 1.0);
    GR_Vector2d s(2, 0);
    s.SetRadian(kPi);
    EXPECT_EQ(s.x, -2.0);
    EXPECT_NEAR(s.y, 0.0, 1e-15);
}

TEST(GeometryVector, SignedAngleOrder)
{
    std::vector<GR_Vector2d> v = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    std::sort(v.begin(), v.end(), GR_Vector2d::VectorLessSignedAngle);
    // Angles run from just above -pi up to and including pi, so (-1, 0) sorts last as pi, not
    // first as -pi.
    std::vector<GR_Vector2d> expected = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    EXPECT_EQ(v, expected);

    // Same direction: not less either way; the zero vector is less than nothing
    // and only vectors below the axis are less than it.
    EXPECT_FALSE(GR_Vector2d::VectorLessSignedAngle({1, 1}, {2, 2}));
    EXPECT_FALSE(GR_Vector2d::VectorLessSignedAngle({2, 2}, {1, 1}));
    EXPECT_FALSE(GR_Vector2d::VectorLessSignedAngle({0, 0}, {1, 0}));
    EXPECT_FALSE(GR_Vector2d::VectorLessSignedAngle({0, 0}, {-1, 1}));
    EXPECT_TRUE(GR_Vector2d::VectorLessSignedAngle({1, -1}, {0, 0}));
    EXPECT_FALSE(GR_Vector2d::VectorLessSignedAngle({1, 1}, {0, 0}));
    EXPECT_TRUE(GR_Vector2d::VectorLessSignedAngle({-1, -1}, {1, -1}));
}

TEST(GeometryVector, InBetweenAngleTable)
{
    // True when a counterclockwise turn starting at p reaches q before r. From (-1, 0), q = (0,
    // -1) comes after 90 degrees and r = (1, -1) after 135, so the result is true. Equal q and r
    // give false, and the zero rows fix results that no angle could decide.
    struct Case {
        GR_Vector2d p, q, r;
        bool expected;
    } cases[] = {
        {{1, 0}, {0, 1}, {0, -1}, true},
        {{1, 0}, {0, -1}, {0, 1}, false},
        {{1, 0}, {0, 1}, {0, 1}, false},
        {{1, 0}, {0, 0}, {0, 1}, false},   // zero q
        {{0, 0}, {0, 1}, {0, 1}, true},    // zero p
        {{1, 0}, {0, 1}, {0, 0}, true},    // zero r
        {{1, 0}, {2, 0}, {-1, 0}, true},   // q along p, r opposite
        {{1, 0}, {-1, 0}, {2, 0}, false},  // r along p
        {{1, 0}, {-1, 0}, {0, -1}, true},  // q opposite, r below
        {{1, 0}, {-1, 0}, {0, 1}, false},  // r above comes first
        {{1, 0}, {0, -1}, {1, -1}, true},
        {{1, 0}, {1, -1}, {0, -1}, false},
        {{1, 0}, {0, -1}, {1, -1}, true},
        {{-1, 0}, {0, -1}, {1, -1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_Vector2d::VectorInBetweenAngle(c.p, c.q, c.r), c.expected)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y << " " << c.r.x << "," << c.r.y;
}

TEST(GeometryMatrix, OrderOfSteps)
{
    // Each step applies after those already in the matrix: (1, 0) moves to (6, 0), then turns to
    // (0, 6). Rotating first would give (5, 1).
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate({5, 0});
    m.Rotate(kPi / 2);
    GR_Point2d p = m.Transform(GR_Point2d(1, 0));
    EXPECT_NEAR(p.x, 0.0, 1e-14);
    EXPECT_NEAR(p.y, 6.0, 1e-14);
    // A vector maps without the translation.
    GR_Vector2d v = GR_Matrix2x3(1, 2, 3, 4, 5, 6).Transform(GR_Vector2d(1, 1));
    // Points are row vectors: x = 1 * 1 + 3 * 1 = 4 and y = 2 * 1 + 4 * 1 = 6. The point below
    // also gets the last pair, (5, 6), added.
    EXPECT_EQ(v, GR_Vector2d(4, 6));
    EXPECT_EQ(GR_Matrix2x3(1, 2, 3, 4, 5, 6).Transform(GR_Point2d(1, 1)), GR_Point2d(9, 12));
    GR_Matrix2x3 s;
    s.Scale({2, 3}).Translate({1, 1});
    EXPECT_EQ(s.Transform(GR_Point2d(1, 1)), GR_Point2d(3, 4));
    EXPECT_TRUE(GR_Matrix2x3().IsIdentity());
    EXPECT_EQ(GR_Matrix2x3(1, 2, 3, 4, 5, 6).Determinant(), -2.0);
    EXPECT_FALSE(GR_Matrix2x3(1, 2, 3, 4, 5, 6).IsIdentity());
    EXPECT_TRUE(GR_Matrix2x3(1, 2, 3, 4, 5, 6).Identity().IsIdentity());
    // Byte identity: 0 and -0 differ.
    EXPECT_FALSE(GR_Matrix2x3(1, 0, 0, 1, 0, 0) == GR_Matrix2x3(1, -0.0, 0, 1, 0, 0));
}

TEST(GeometryMatrix, InverseAndMultiplyWithAliasing)
{
    // A singular argument makes the inverse return false and leaves the target as it was; the
    // nines would show a partial write.
    GR_Matrix2x3 target(9, 9, 9, 9, 9, 9);
    EXPECT_FALSE(target.MatrixInverse(GR_Matrix2x3(2, 0, 0, 0, 1, 1)));
    EXPECT_EQ(target, GR_Matrix2x3(9, 9, 9, 9, 9, 9));

    const GR_Matrix2x3 m(2, 1, 1, 3, 4, -2);
    GR_Matrix2x3 inv;
    ASSERT_TRUE(inv.MatrixInverse(m));
    // Inverting in place works only if the argument's elements are read before the result
    // overwrites them.
    GR_Matrix2x3 same = m;
    ASSERT_TRUE(same.MatrixInverse(same));  // the argument is the result
    EXPECT_EQ(same, inv);
    GR_Point2d p = inv.Transform(m.Transform(GR_Point2d(3, -7)));
    EXPECT_NEAR(p.x, 3.0, 1e-12);
    EXPECT_NEAR(p.y, -7.0, 1e-12);

    const GR_Matrix2x3 a(1, 2, 3, 4, 5, 6), b(0, 1, -1, 0, 2, 3);
    GR_Matrix2x3 ab;
    ab.Multiply(a, b);
    // The product applies a first, then b. The last pair shows it: (5, 6) turned by b is (-6, 5),
    // and adding b's (2, 3) gives (-4, 8).
    EXPECT_EQ(ab, GR_Matrix2x3(-2, 1, -4, 3, -4, 8));
    // The target may be the left operand, the right one or both, and must match the product
    // written to a separate matrix.
    GR_Matrix2x3 x = a;
    x.Multiply(x, b);
    EXPECT_EQ(x, ab);
    GR_Matrix2x3 y = b;
    y.Multiply(a, y);
    EXPECT_EQ(y, ab);
    GR_Matrix2x3 z = a;
    z.Multiply(z, z);
    EXPECT_EQ(z, a * a);
    GR_Matrix2x3 w = a;
    w *= w;
    EXPECT_EQ(w, a * a);
}

TEST(GeometryBox, OpenAndClosedSides)
{
    GR_Box2d box;
    box.AddOpen({1, 1}).AddOpen({3, 3}).AddOpen({3, 2});
    EXPECT_EQ(box.GetMaxXKind(), GR_Constants::Open);
    EXPECT_EQ(box.GetMax().x, 3.0);
    EXPECT_FALSE(box.IsContaining(GR_Point2d(3, 2)));
    EXPECT_TRUE(box.IsContaining(GR_Point2d(2, 2)));
    // A closed point on an open limit closes that side. Only x is affected: the top limit is 3 and
    // this point's y is 2, so that side stays open.
    box.AddClosed({3, 2});
    EXPECT_EQ(box.GetMaxXKind(), GR_Constants::Closed);
    EXPECT_TRUE(box.IsContaining(GR_Point2d(3, 2)));
    EXPECT_EQ(box.GetMaxYKind(), GR_Constants::Open);

    GR_Box2d a, b;
    a.AddClosed({0, 0}).AddClosed({1, 1});
    // The boxes share only the edge x = 1. That counts as meeting when both sides are closed, but
    // not when one of them is open, as with bo below.
    b.AddClosed({1, 0}).AddClosed({2, 1});
    EXPECT_TRUE(a.IsIntersecting(b));
    EXPECT_TRUE(b.IsIntersecting(a));
    GR_Box2d bo;
    bo.AddOpen({1, 0}).AddOpen({2, 1});
    EXPECT_FALSE(a.IsIntersecting(bo));
    EXPECT_FALSE(bo.IsIntersecting(a));
    EXPECT_FALSE(a.IsIntersecting(GR_Box2d()));
}

TEST(GeometryBox, ContainmentOfBoxesTable)
{
    auto closed = [](double x0, double y0, double x1, double y1) {
        GR_Box2d b;
        return b.AddClosed({x0, y0}).AddClosed({x1, y1});
    };
    auto open = [](double x0, double y0, double x1, double y1) {
        GR_Box2d b;
        return b.AddOpen({x0, y0}).AddOpen({x1, y1});
    };
    // On a shared limit, containment fails only for an open outer side against a closed inner one.
    // An empty box is not contained.
    struct Case {
        GR_Box2d outer, inner;
        bool expected;
    } cases[] = {
        {closed(0, 0, 10, 10), closed(0, 0, 10, 10), true},
        {open(0, 0, 10, 10), closed(0, 0, 10, 10), false},  // shared limit, open outer, closed inner
        {closed(0, 0, 10, 10), open(0, 0, 10, 10), true},
        {open(0, 0, 10, 10), open(0, 0, 10, 10), true},
        {closed(0, 0, 10, 10), closed(1, 1, 11, 9), false},
        {closed(0, 0, 10, 10), closed(-1, 1, 9, 9), false},
        {closed(0, 0, 10, 10), GR_Box2d(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outer.IsContaining(c.inner), c.expected);
}

TEST(GeometryBox, UnionEnlargeMeasures)
{
    GR_Box2d a;
    a.AddClosed({0, 0}).AddClosed({2, 1});
    GR_Box2d copy = a;
    // Zero or negative amounts do nothing, so Enlarge cannot shrink a box, and an empty box stays
    // empty.
    a.Enlarge(-1);
    a.Enlarge(0);
    EXPECT_EQ(a.GetMin(), copy.GetMin());
    EXPECT_EQ(a.GetMax(), copy.GetMax());
    GR_Box2d e;
    e.Enlarge(5);
    EXPECT_TRUE(e.IsEmpty());
    a.Add(GR_Box2d());
    EXPECT_EQ(a.GetMax(), GR_Point2d(2, 1));

    GR_Box2d o;
    o.AddOpen({1, 1}).AddOpen({3, 4});
    GR_Box2d n;
    // An empty box takes over the other's limits together with their open or closed kinds.
    n.Add(o);
    EXPECT_FALSE(n.IsEmpty());
    EXPECT_EQ(n.GetMinXKind(), GR_Constants::Open);
    EXPECT_EQ(n.GetMax(), GR_Point2d(3, 4));

    // An open side is taken only when strictly farther out; a closed one also on equality.
    GR_Box2d u;
    u.AddClosed({0, 0}).AddClosed({3, 3});
    GR_Box2d v;
    v.AddOpen({0, -1}).AddOpen({3, 5});
    u.Add(v);
    EXPECT_EQ(u.GetMinXKind(), GR_Constants::Closed);  // equal, open: not taken
    EXPECT_EQ(u.GetMinYKind(), GR_Constants::Open);    // farther: taken
    EXPECT_EQ(u.GetMin().y, -1.0);
    EXPECT_EQ(u.GetMaxXKind(), GR_Constants::Closed);
    EXPECT_EQ(u.GetMaxYKind(), GR_Constants::Open);

    EXPECT_EQ(copy.GetWidth(), 2.0);
    EXPECT_EQ(copy.GetHeight(), 1.0);
    EXPECT_EQ(copy.GetArea(), 2.0);
    EXPECT_EQ(copy.GetPerimeter(), 6.0);
    EXPECT_EQ(GR_Box2d().GetPerimeter(), 0.0);
    EXPECT_EQ(copy.GetCenter(), GR_Point2d(1, 0.5));
    EXPECT_EQ(copy.GetClip({5, -3}), GR_Point2d(2, 0));
    // An empty box has no limits to clamp to, so the point comes back unchanged.
    EXPECT_EQ(GR_Box2d().GetClip({5, -3}), GR_Point2d(5, -3));
}

TEST(GeometryBox, DistanceTable)
{
    GR_Box2d b;
    b.AddClosed({0, 0}).AddClosed({2, 2});
    // Inside, the distance is 0; beside the box it is the gap on one axis; off a corner both gaps
    // count. (5, 6) is 3 and 4 away, giving 5, so the root and its square are exact.
    struct Case {
        GR_Point2d p;
        double d;
    } cases[] = {
        {{1, 1}, 0},   {{-1, 1}, 1}, {{5, 1}, 3},  {{1, -2}, 2},  {{1, 6}, 4},
        {{-3, -4}, 5}, {{5, -4}, 5}, {{-3, 6}, 5}, {{5, 6}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.GetDistance(c.p), c.d);
        EXPECT_EQ(b.GetDistanceSq(c.p), c.d * c.d);
    }
    EXPECT_EQ(GR_Box2d().GetDistance({7, 7}), 0.0);
}

TEST(GeometryBox, RectsPassThroughFloats)
{
    GR_Box2d b;
    b.AddClosed({0.1, 0.1}).AddClosed({1, 1});
    GR_Rect2d r = b.GetRect();
    // The rect's coordinates go through float, so 0.1 comes back as the double nearest to 0.1f. Do
    // not expect a box to survive the trip bit for bit.
    EXPECT_EQ(r.first.x, double(0.1f));
    EXPECT_NE(r.first.x, 0.1);
    // Building a box from a rect sorts the corners on each axis, unlike SetPoints below.
    GR_Box2d back = GR_Rect2d(GR_Point2d(3, 1), GR_Point2d(1, 2)).GetBox();
    EXPECT_EQ(back.GetMin(), GR_Point2d(1, 1));
    EXPECT_EQ(back.GetMax(), GR_Point2d(3, 2));

    GR_Box2d sp;
    sp.SetPoints({5, 5}, {1, 1});  // stored as given
    EXPECT_EQ(sp.GetMin(), GR_Point2d(5, 5));

    CDRect c(1, 2, 5, 10);
    EXPECT_EQ(c.Width(), 4.0);
    EXPECT_EQ(c.Height(), 8.0);
    EXPECT_EQ(c.CenterPoint(), std::make_pair(3.0, 6.0));
    EXPECT_EQ(c.SetRectEmpty().Size(), std::make_pair(0.0, 0.0));
}

}  // namespace
