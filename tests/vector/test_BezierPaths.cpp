/*
 * Pins down the behaviour of GR_BezierPath2d with GoogleTest cases that build small paths with
 * MakePath and Ctl, apply one operation and compare the result exactly. A path is a list of float
 * points plus a record of which of them lie on the curve; the points between two on-curve points
 * are the controls of one segment. Path parameters count segments, so 1.5 is halfway along segment
 * 1. Most cases start from the path Mixed returns and check its structure through Degrees and
 * OnCurveIndices, so a change to those helpers shifts many expected values at once. The tests
 * share no mutable state and can run in any order.
 */
#include "PathHelpers.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// The rounding grid the rounding tests expect. It is a power of two, so multiples of it are exact
// in binary and can be compared with EXPECT_EQ.
constexpr double kStep = 1.0 / 1024.0;

// Translates each on-curve ordinal into its position among all points. The path from Mixed gives
// 0, 3, 4, 6.
std::vector<unsigned> OnCurveIndices(const GR_BezierPath2d& p)
{
    std::vector<unsigned> v;
    for (unsigned k = 0; k < p.GetNumPointsOnCurve(); ++k)
        v.push_back(p.GetOnCurveIndex(k));
    return v;
}

std::vector<unsigned> Degrees(const GR_BezierPath2d& p)
{
    std::vector<unsigned> v;
    // There is one segment fewer than on-curve points. Writing k + 1 on the left avoids
    // subtracting from an unsigned count, which would wrap on an empty path.
    for (unsigned k = 0; k + 1 < p.GetNumPointsOnCurve(); ++k)
        v.push_back(p.GetDegree(k));
    return v;
}

// Three segments: a cubic, a line and a quadratic.
GR_BezierPath2d Mixed()
{
    // On-curve points sit at indices 0, 3, 4 and 6, so parameters run from 0 to 3. The line covers
    // x = 400 to 500, which makes its cuts easy to check: 1.25 is x = 425 and 1.5 is x = 450.
    return MakePath({{0, 0}, Ctl(100, 200), Ctl(300, 200), {400, 0}, {500, 0}, Ctl(600, 100), {700, 0}});
}

TEST(BezierPath, StorageForms)
{
    GR_BezierPath2d p = MakePath({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // The return value is the degree shared by all segments, here 1. With a uniform degree the
    // on-curve positions can be computed, so the index list is dropped and its capacity released
    // too.
    EXPECT_EQ(p.OptimizeMemory(), 1u);
    EXPECT_TRUE(p.GetIndices().empty());
    EXPECT_EQ(p.GetIndices().capacity(), 0u);
    EXPECT_EQ(p.GetNumPointsOnCurve(), 4u);
    EXPECT_TRUE(p.IsOnCurve(2));
    EXPECT_TRUE(p.IsPolyline());
    EXPECT_EQ(p.OptimizeMemory(), 1u);  // already uniform
    // The twin gets its index list back, so the same path now exists in both storage forms.
    // Equality must ignore the form, whichever operand is the compact one.
    GR_BezierPath2d explicitTwin = p;
    explicitTwin.RecomputeIndices();
    EXPECT_TRUE(p == explicitTwin);
    EXPECT_TRUE(explicitTwin == p);
    // Appending a single point to a compact path brings the explicit list back, now with five
    // entries, and the uniform degree reads 0 again.
    p.Append(GR_Point2d(4, 0), true);
    EXPECT_EQ(p.GetUniformDegree(), 0u);
    EXPECT_EQ(p.GetIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 4}));

    GR_BezierPath2d m = MakePath({{0, 0}, Ctl(1, 1), Ctl(2, 1), {3, 0}, Ctl(4, 1), Ctl(5, 1), {6, 0}, Ctl(7, 1), {8, 0}});
    EXPECT_EQ(Degrees(m), (std::vector<unsigned>{3, 3, 2}));
    // Degrees 3, 3 and 2 have no common value, so the result is 0 and the list of on-curve indices
    // 0, 3, 6 and 8 stays.
    EXPECT_EQ(m.OptimizeMemory(), 0u);
    EXPECT_EQ(m.GetIndices().size(), 4u);

    // In compact form the on-curve points are the multiples of the degree: 0, 3 and 6 out of seven
    // points. Index 4 is therefore a control point.
    GR_BezierPath2d cubic = MakePath({{0, 0}, Ctl(1, 1), Ctl(2, 1), {3, 0}, Ctl(4, 1), Ctl(5, 1), {6, 0}});
    EXPECT_EQ(cubic.OptimizeMemory(), 3u);
    EXPECT_EQ(cubic.GetNumPointsOnCurve(), 3u);
    EXPECT_FALSE(cubic.IsOnCurve(4));
    EXPECT_TRUE(cubic.IsOnCurve(6));
    EXPECT_EQ(cubic.GetBackIndex(), 6u);
    EXPECT_FALSE(cubic.IsPolyline());

    // A path still being built does not end on-curve and is not optimised.
    GR_BezierPath2d building = MakePath({{0, 0}, Ctl(1, 1)});
    EXPECT_FALSE(building.IsLastPointOnCurve());
    EXPECT_EQ(building.OptimizeMemory(), 0u);
    GR_BezierPath2d controls = MakePath({Ctl(0, 0), Ctl(1, 1)});
    EXPECT_FALSE(controls.IsClosed());
    EXPECT_FALSE(controls.IsFirstPointOnCurve());
    EXPECT_FALSE(GR_BezierPath2d().IsClosed());
}

TEST(BezierPath, PointsAreFloats)
{
    GR_BezierPath2d p = MakePath({{0.1, 0.2}, {1, 1}});
    // Coordinates are stored as float and widened on reading, so the result equals 0.1f as a
    // double and not the double 0.1.
    EXPECT_EQ(p.GetPoint(0).x, double(0.1f));
    EXPECT_EQ(p.GetFromPoint().y, double(0.2f));
    p.SetToPoint({5, 6});
    EXPECT_EQ(p.GetToPoint(), GR_Point2d(5, 6));
    // 0.1 times 1024 is about 102.4, which rounds down to 102 steps.
    p.Round(kStep);
    EXPECT_EQ(p.GetPoint(0).x, 0.099609375);  // 102 / 1024
}

TEST(BezierPath, SegmentsAndBoxes)
{
    GR_BezierPath2d p = Mixed();
    EXPECT_EQ(Degrees(p), (std::vector<unsigned>{3, 1, 2}));
    GR_Bezier2d c;
    // The range is set to an unusual value first, to show that GetBezier replaces the degree and
    // points but not the range. A caller reusing one curve object keeps its old range.
    c.SetRange(5, 6);
    p.GetBezier(2, c);
    EXPECT_EQ(c.GetDegree(), 2u);
    EXPECT_EQ(c.GetPoint(1), GR_Point2d(600, 100));
    EXPECT_EQ(c.GetRangeStart(), 5.0);  // left alone
    EXPECT_EQ(p.GetFromPoint(1), GR_Point2d(400, 0));
    EXPECT_EQ(p.GetToPoint(1), GR_Point2d(500, 0));
    // The full box includes control points, so it reaches y = 200 although the cubic itself peaks
    // at 150. The inner box takes in on-curve points only and stays at y = 0.
    EXPECT_EQ(p.GetBox().GetMax(), GR_Point2d(700, 200));
    EXPECT_EQ(p.GetInnerBox().GetMax(), GR_Point2d(700, 0));
    GR_Box2d b;
    p.GetBox(0, b);
    EXPECT_EQ(b.GetMax(), GR_Point2d(400, 200));
    EXPECT_FALSE(p.IsClosed());
    // Closing adds a line from (700, 0) back to (0, 0), taking the path from 7 points to 8.
    p.ClosePath();
    EXPECT_TRUE(p.IsClosed());
    EXPECT_EQ(Degrees(p), (std::vector<unsigned>{3, 1, 2, 1}));
    p.ClosePath();  // nothing more
    EXPECT_EQ(p.GetNumPoints(), 8u);
}

TEST(BezierPath, Appending)
{
    GR_Bezier2d c(3);
    c.SetPoint(0, {50, 50});  // ignored: the path ends on-curve
    c.SetPoint(1, {1, 1});
    c.SetPoint(2, {2, 1});
    c.SetPoint(3, {3, 0});
    GR_BezierPath2d p = MakePath({{0, 0}});
    p.Append(c);
    EXPECT_EQ(p.GetNumPoints(), 4u);
    EXPECT_EQ(p.GetPoint(0), GR_Point2d(0, 0));
    EXPECT_EQ(OnCurveIndices(p), (std::vector<unsigned>{0, 3}));
    GR_BezierPath2d e;
    // An empty path has no end to join to, so here the curve's own first point is stored and all
    // four points go in.
    e.Append(c);
    EXPECT_EQ(e.GetFromPoint(), GR_Point2d(50, 50));
    EXPECT_EQ(OnCurveIndices(e), (std::vector<unsigned>{0, 3}));
    e.Append(GR_Segment2d(GR_Point2d(9, 9), GR_Point2d(4, 4)));
    EXPECT_EQ(e.GetToPoint(), GR_Point2d(4, 4));
    EXPECT_EQ(Degrees(e), (std::vector<unsigned>{3, 1}));

    GR_BezierPath2d a = MakePath({{0, 0}, {1, 0}});
    GR_BezierPath2d b = MakePath({{1, 0}, Ctl(2, 1), {3, 0}});
    // The joint is stored once: 2 + 3 - 1 = 4 points.
    a.Append(b);
    EXPECT_EQ(a.GetNumPoints(), 4u);
    EXPECT_EQ(Degrees(a), (std::vector<unsigned>{1, 2}));
    a.AppendReverse(b);  // b ends at (3, 0): its last point merges
    EXPECT_EQ(a.GetNumPoints(), 6u);
    EXPECT_EQ(a.GetToPoint(), GR_Point2d(1, 0));
    EXPECT_EQ(Degrees(a), (std::vector<unsigned>{1, 2, 2}));

    GR_BezierPath2d from = MakePath({{9, 9}});
    // Copies from on-curve point 1 onwards, that is the line and the quadratic. The existing end
    // takes the place of the source's start, even though (9, 9) and (400, 0) differ.
    from.AppendFrom(Mixed(), 1);
    EXPECT_EQ(Degrees(from), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(from.GetFromPoint(), GR_Point2d(9, 9));  // stands for on-curve point 1
    GR_BezierPath2d fresh;
    fresh.AppendFrom(Mixed(), 1);
    EXPECT_EQ(fresh.GetFromPoint(), GR_Point2d(400, 0));
    EXPECT_EQ(Degrees(fresh), (std::vector<unsigned>{1, 2}));
    GR_BezierPath2d to;
    // The counterpart copies up to on-curve point 2, which is (500, 0), and so leaves the
    // quadratic out.
    to.AppendTo(Mixed(), 2);
    EXPECT_EQ(Degrees(to), (std::vector<unsigned>{3, 1}));
    EXPECT_EQ(to.GetToPoint(), GR_Point2d(500, 0));

    GR_BezierPath2d self = MakePath({{0, 0}, {1, 0}});
    // Source and destination are the same object, so the source grows while it is being read. The
    // joint is merged as usual: 2 + 2 - 1 = 3 points.
    self.Append(self);  // the argument may be the path itself
    EXPECT_EQ(self.GetNumPoints(), 3u);
}

TEST(BezierPath, EditingSegments)
{
    GR_BezierPath2d p = Mixed();
    GR_Bezier2d q(2);
    q.SetPoint(0, {400, 0});
    q.SetPoint(1, {450, 50});
    q.SetPoint(2, {500, 0});
    // The new control goes in at index 4 and pushes (500, 0) to index 5, so every later on-curve
    // index has to move up by one as well.
    p.SetBezier(1, q);  // a line becomes a quadratic: one point inserted
    EXPECT_EQ(Degrees(p), (std::vector<unsigned>{3, 2, 2}));
    EXPECT_EQ(p.GetPoint(4), GR_Point2d(450, 50));
    EXPECT_EQ(p.GetPoint(5), GR_Point2d(500, 0));
    GR_Bezier2d l(1);
    l.SetPoint(0, {0, 0});
    l.SetPoint(1, {400, 0});
    p.SetBezier(0, l);  // a cubic becomes a line: two points removed
    EXPECT_EQ(Degrees(p), (std::vector<unsigned>{1, 2, 2}));
    EXPECT_EQ(p.GetNumPoints(), 6u);

    // The controls lie on their chords, those of the cubic unevenly spaced. Straightening drops
    // all three and leaves two lines through 6 - 3 = 3 points.
    GR_BezierPath2d s = MakePath({{0, 0}, Ctl(5, 0), {10, 0}, Ctl(10, 5), Ctl(10, 6), {10, 10}});
    s.OptimizeMemory();
    s.Straighten();
    EXPECT_EQ(Degrees(s), (std::vector<unsigned>{1, 1}));
    EXPECT_EQ(s.GetNumPoints(), 3u);

    GR_BezierPath2d e = MakePath({{0, 0}, {1, 0}, Ctl(2, 1), {3, 0}, {4, 0}});
    // The range is half-open: points 1 and 2 go, point 3 stays. The on-curve list 0, 1, 3, 4 loses
    // its entry 1, and the entries 3 and 4 move down to 1 and 2.
    e.Erase(1, 3);
    EXPECT_EQ(e.GetNumPoints(), 3u);
    EXPECT_EQ(OnCurveIndices(e), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(e.GetPoint(1), GR_Point2d(3, 0));
}

TEST(BezierPath, ReverseKeepsOnCurvePoints)
{
    // Odd number of on-curve points: the middle entry is mapped once.
    GR_BezierPath2d p = MakePath({{0, 0}, Ctl(1, 1), {2, 0}, {3, 0}, Ctl(4, 1), Ctl(5, 1), {6, 0}});
    ASSERT_EQ(p.GetNumPointsOnCurve(), 4u);
    GR_BezierPath2d odd = MakePath({{0, 0}, Ctl(1, 1), {2, 0}, {3, 0}});
    // Each on-curve index i becomes 3 - i and the list is turned round, so 0, 2, 3 becomes 0, 1,
    // 3. Mapping the middle entry twice would turn 2 into 1 and back into 2.
    odd.Reverse();
    EXPECT_EQ(OnCurveIndices(odd), (std::vector<unsigned>{0, 1, 3}));
    EXPECT_EQ(odd.GetPoint(2), GR_Point2d(1, 1));
    EXPECT_EQ(Degrees(odd), (std::vector<unsigned>{1, 2}));

    GR_BezierPath2d r;
    // With last index 6, the entries 0, 2, 3, 6 become 0, 3, 4, 6. The source is left as it was,
    // which the second reversal below relies on.
    p.GetReverse(r);
    EXPECT_EQ(OnCurveIndices(r), (std::vector<unsigned>{0, 3, 4, 6}));
    EXPECT_EQ(Degrees(r), (std::vector<unsigned>{3, 1, 2}));
    r.Reverse();
    EXPECT_TRUE(r == p);

    GR_BezierPath2d u = MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), {4, 0}});
    ASSERT_EQ(u.OptimizeMemory(), 2u);
    // A uniform degree puts the on-curve points at the same indices in both directions, so the
    // path can stay in compact form.
    u.Reverse();
    EXPECT_EQ(u.GetUniformDegree(), 2u);
    EXPECT_EQ(u.GetFromPoint(), GR_Point2d(4, 0));
    EXPECT_TRUE(u.IsOnCurve(2));
    EXPECT_EQ(u.GetPoint(1), GR_Point2d(3, 1));

    GR_BezierPath2d sq = Square(0, 0, 1);
    EXPECT_EQ(sq.GetPolygonArea(), 1.0);
    EXPECT_EQ(sq.GetPolygonLength(), 4.0);
    sq.Reverse();
    // The polygon area is signed by direction, so reversing the square flips it.
    EXPECT_EQ(sq.GetPolygonArea(), -1.0);
    EXPECT_EQ(GR_BezierPath2d().GetPolygonArea(), 0.0);
    EXPECT_EQ(GR_BezierPath2d().GetPolygonLength(), 0.0);
}

TEST(BezierPath, TransformAndEquality)
{
    GR_BezierPath2d p = Mixed();
    p.OptimizeMemory();
    GR_BezierPath2d moved = p * GR_Matrix2x3::CreateTranslate({10, 0});
    EXPECT_EQ(moved.GetFromPoint(), GR_Point2d(10, 0));
    EXPECT_EQ(Degrees(moved), Degrees(p));
    p *= GR_Matrix2x3::CreateTranslate({10, 0});
    EXPECT_TRUE(p == moved);
    EXPECT_FALSE(p == Mixed());

    // Same points, different on-curve points.
    GR_BezierPath2d a = MakePath({{0, 0}, {1, 1}, {2, 0}});
    GR_BezierPath2d b = MakePath({{0, 0}, Ctl(1, 1), {2, 0}});
    EXPECT_FALSE(a == b);
    GR_BezierPath2d::BezierPath2dLessXY less;
    EXPECT_TRUE(less(b, a));  // fewer segments first
    EXPECT_FALSE(less(a, b));
    GR_BezierPath2d three = MakePath({{9, 9}, {9, 9}, {9, 9}});
    GR_BezierPath2d four = MakePath({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // Size is compared before coordinates: three points at (9, 9) sort ahead of four at the
    // origin.
    EXPECT_TRUE(less(three, four));
    EXPECT_FALSE(less(four, three));
    GR_BezierPath2d c = MakePath({{0, 0}, {1, 2}, {2, 0}});
    EXPECT_TRUE(less(a, c));  // y decides at the first differing point
    GR_BezierPath2d d = MakePath({{0, 0}, {1, 1}, {3, 0}});
    EXPECT_TRUE(less(a, d));
    GR_BezierPath2d a2 = a;
    EXPECT_FALSE(less(a, a2));
    EXPECT_FALSE(less(a2, a));
    // Both paths have six points and two segments, and the degrees decide before the coordinates
    // are looked at.
    GR_BezierPath2d q1 = MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), Ctl(4, 1), {5, 0}});
    GR_BezierPath2d q2 = MakePath({{0, 0}, Ctl(1, 1), Ctl(2, 0), {3, 1}, Ctl(4, 1), {5, 0}});
    EXPECT_TRUE(less(q1, q2));  // degrees 2, 3 against 3, 2
    std::map<GR_BezierPath2d, int, GR_BezierPath2d::BezierPath2dLessXY> shared;
    shared[a] = 1;
    // This key is equivalent to the first, so it overwrites that entry. The path with a control
    // point gets its own, which makes two.
    shared[a2] = 2;
    shared[b] = 3;
    EXPECT_EQ(shared.size(), 2u);
}

// The one-pass equivalence is the order's own, pair by pair, and paths it
// holds equivalent hash alike, however their on-curve points are listed.
TEST(BezierPath, EquivalenceAndHashFollowTheOrder)
{
    const double nan = std::nan("");
    GR_BezierPath2d line = MakePath({{0, 0}, {1, 1}, {2, 0}});
    GR_BezierPath2d compact = line;
    compact.OptimizeMemory();
    // The checks after the loop address the first five entries by position, so new paths belong at
    // the end. The negative zeros compare equal to zero but differ in their bits, which a hash
    // over raw bytes would get wrong.
    std::vector<GR_BezierPath2d> paths = {
        line,
        compact,
        MakePath({{-0.0, 0}, {1, 1}, {2, -0.0}}),
        MakePath({{0, 0}, Ctl(1, 1), {2, 0}}),
        MakePath({{0, 0}, {1, 2}, {2, 0}}),
        MakePath({{0, 0}, {1, 1}, {3, 0}}),
        MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), Ctl(4, 1), {5, 0}}),
        MakePath({{0, 0}, Ctl(1, 1), Ctl(2, 0), {3, 1}, Ctl(4, 1), {5, 0}}),
        MakePath({{0, 0}, {1, 1}}),
        MakePath({{0, 0}, {1, nan}, {2, 0}}),
        MakePath({{0, 0}, {1, nan}, {7, 7}}),
        GR_BezierPath2d(),
        MakePath({{5, 5}}),
    };
    const GR_BezierPath2d::BezierPath2dLessXY less;
    // Runs over ordered pairs, each path with itself included, so both argument orders are
    // checked.
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = 0; j < paths.size(); ++j) {
            const GR_BezierPath2d& a = paths[i];
            const GR_BezierPath2d& b = paths[j];
            const bool same = !less(a, b) && !less(b, a);
            EXPECT_EQ(GR_BezierPath2d::EquivalentXY(a, b), same) << i << " " << j;
            // A NaN compares false in both directions, so the order can call differing paths
            // equivalent. Equal hashes are therefore asked of finite paths only.
            if (same && a.IsFinite() && b.IsFinite()) {
                EXPECT_EQ(a.HashXY(), b.HashXY()) << i << " " << j;
            }
        }
    // The zeros of either sign and the compacted list fall in line's class.
    EXPECT_TRUE(GR_BezierPath2d::EquivalentXY(paths[0], paths[1]));
    EXPECT_TRUE(GR_BezierPath2d::EquivalentXY(paths[0], paths[2]));
    EXPECT_NE(paths[0].HashXY(), paths[4].HashXY());
    EXPECT_NE(paths[0].HashXY(), paths[3].HashXY());
}

TEST(BezierPath, Evaluation)
{
    GR_BezierPath2d p = MakePath({{0, 0}, {1.0001, 0}, {2.0003, 0.0005}, {3, 0}});
    EXPECT_EQ(p.Evaluate(2.0), GR_Point2d(double(2.0003f), double(0.0005f)));
    GR_Point2d r = p.EvaluateAndRound(2.0);
    EXPECT_EQ(r.x, std::floor(double(2.0003f) * 1024 + 0.5) / 1024);
    // 0.0005 times 1024 is 0.512, which rounds up to one step.
    EXPECT_EQ(r.y, kStep);  // 0.0005 is past half a step
    EXPECT_EQ(r, GR_Point2d(r).Round(kStep));

    GR_BezierPath2d m = Mixed();
    GR_Segment2d::PointInfo info;
    // At a joint the two directions come from different segments: forward from the line that
    // starts there, backward from the cubic that ends there, negated. The ratio is the parameter
    // along the whole path, not within the segment.
    m.EvaluateAndRound(1.0, info);
    EXPECT_EQ(info.point, GR_Point2d(400, 0));
    EXPECT_EQ(info.ratio, 1.0);
    EXPECT_EQ(info.forward, GR_Vector2d(100, 0));
    EXPECT_LT(info.backward.x, 0.0);  // back up along the cubic's end
    EXPECT_GT(info.backward.y, 0.0);
    GR_Bezier2d first;
    m.GetBezier(0, first);
    EXPECT_EQ(info.backward, -first.GetToTangent());
    m.EvaluateAndRound(0.0, info);
    // Nothing lies behind the start or ahead of the end, and a zero vector says so.
    EXPECT_TRUE(info.backward.IsZero());
    m.EvaluateAndRound(3.0, info);
    EXPECT_TRUE(info.forward.IsZero());
    m.EvaluateAndRound(1.5, info);
    EXPECT_EQ(info.point, GR_Point2d(450, 0));
    EXPECT_EQ(info.ratio, 1.5);
    EXPECT_EQ(info.backward, GR_Vector2d(-100, 0));

    GR_Bezier2d cubic;
    m.GetBezier(0, cubic);
    GR_Point2d mid = m.Evaluate(0.5);
    EXPECT_EQ(mid, cubic.Evaluate(0.5));

    EXPECT_EQ(m.GetFromTangent(), cubic.GetFromTangent());
    GR_BezierPath2d flatEnd = MakePath({{0, 0}, {10, 0}, Ctl(10, 0), {10, 0}});
    // The last segment has all its points at (10, 0) and no direction of its own, so the tangent
    // comes from the segment before it.
    EXPECT_EQ(flatEnd.GetToTangent(), GR_Vector2d(10, 0));
    EXPECT_TRUE(MakePath({{1, 1}}).GetToTangent().IsZero());
    EXPECT_TRUE(MakePath({{1, 1}, {1, 1}}).GetFromTangent().IsZero());
}

// Cutting past an end, or at a parameter that is not a number, cuts at the
// end (or not at all): the points are never read past the path's last.
TEST(BezierPath, TruncatingBeyondTheEndsCutsAtTheEnds)
{
    const double nan = std::nan("");
    const GR_BezierPath2d m = Mixed();
    // Mixed has four on-curve points, so the last valid parameter is 3.
    const double last = double(m.GetNumPointsOnCurve() - 1);
    struct Case {
        double a, b;      // asked
        double ea, eb;    // as cut
    };
    // Each pair of bounds is clamped to 0..3, so -1 and 7 cut as 0 and 3, and 4 and 5 both cut at
    // 3. A NaN start counts as 0 and a NaN end as 3.
    for (const Case& c : {Case{-1.0, last + 4.0, 0.0, last}, Case{-0.5, 1.5, 0.0, 1.5}, Case{1.25, 1e9, 1.25, last},
                          Case{nan, 1.5, 0.0, 1.5}, Case{1.5, nan, 1.5, last}, Case{last + 1.0, last + 2.0, last, last},
                          Case{-3.0, -2.0, 0.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        GR_BezierPath2d got = m, want = m;
        got.Truncate(c.a, c.b);
        want.Truncate(c.ea, c.eb);
        EXPECT_TRUE(got == want);
        GR_BezierPath2d assigned;
        GR_BezierPath2dOperator::AssignTruncated(assigned, m, c.a, c.b);
        EXPECT_TRUE(assigned == want);
        GR_BezierPath2d to = m, toWant = m;
        // TruncateTo removes what lies before its parameter and TruncateFrom what lies after, so
        // they take the start and the end bound respectively.
        to.TruncateTo(c.a);
        toWant.TruncateTo(c.ea);
        EXPECT_TRUE(to == toWant);
        GR_BezierPath2d from = m, fromWant = m;
        from.TruncateFrom(c.b);
        fromWant.TruncateFrom(c.eb);
        EXPECT_TRUE(from == fromWant);
    }
    GR_BezierPath2d whole = m;
    whole.Truncate(-1.0, last + 1.0);
    EXPECT_TRUE(whole == m);
    GR_BezierPath2d empty;
    // With no on-curve points, the count minus one would wrap to a huge value, so an empty path
    // needs its own handling. It stays empty.
    empty.Truncate(0.5, 2.0);
    empty.TruncateTo(1.0);
    empty.TruncateFrom(1.0);
    EXPECT_EQ(empty.GetNumPoints(), 0u);
}

TEST(BezierPath, TruncateAndSplit)
{
    GR_BezierPath2d m = Mixed();
    GR_BezierPath2d a = m, b = m;
    // The bounds may come in either order; both calls keep the stretch from 1.5 to 2.25.
    a.Truncate(2.25, 1.5);
    b.Truncate(1.5, 2.25);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetFromPoint(), GR_Point2d(450, 0));
    EXPECT_EQ(Degrees(a), (std::vector<unsigned>{1, 2}));
    GR_BezierPath2d one = m;
    // Both cuts fall inside the line, so one segment remains, from 400 + 25 to 400 + 75.
    one.Truncate(1.25, 1.75);
    EXPECT_EQ(one.GetNumPointsOnCurve(), 2u);
    EXPECT_EQ(one.GetFromPoint(), GR_Point2d(425, 0));
    EXPECT_EQ(one.GetToPoint(), GR_Point2d(475, 0));

    GR_BezierPath2d to = m;
    to.TruncateTo(2.0);
    // What is left after parameter 2 is the quadratic alone.
    EXPECT_EQ(Degrees(to), (std::vector<unsigned>{2}));
    GR_BezierPath2d from = m;
    from.TruncateFrom(1.0);
    EXPECT_EQ(Degrees(from), (std::vector<unsigned>{3}));
    GR_BezierPath2d half = m;
    half.TruncateFromAndRound(0.3);
    EXPECT_EQ(half.GetToPoint(), GR_Point2d(half.GetToPoint()).Round(kStep));
    EXPECT_EQ(Degrees(half), (std::vector<unsigned>{3}));
    GR_BezierPath2d rounded = m;
    rounded.TruncateAndRound(0.3, 2.7);
    EXPECT_EQ(rounded.GetFromPoint(), GR_Point2d(rounded.GetFromPoint()).Round(kStep));
    EXPECT_EQ(Degrees(rounded), (std::vector<unsigned>{3, 1, 2}));

    GR_BezierPath2d before, after;
    m.Split(1.5, before, after);
    EXPECT_EQ(Degrees(before), (std::vector<unsigned>{3, 1}));
    EXPECT_EQ(Degrees(after), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(before.GetToPoint(), after.GetFromPoint());
    // A split exactly on an on-curve point cuts no segment. The point ends one half and starts the
    // other, and no zero-length piece appears.
    m.Split(2.0, before, after);
    EXPECT_EQ(Degrees(before), (std::vector<unsigned>{3, 1}));
    EXPECT_EQ(Degrees(after), (std::vector<unsigned>{2}));
    EXPECT_EQ(before.GetToPoint(), GR_Point2d(500, 0));
    EXPECT_EQ(after.GetFromPoint(), GR_Point2d(500, 0));
    m.SplitAndRound(0.3, before, after);
    // Both halves must hold the same rounded point, or a gap would open between them.
    EXPECT_EQ(before.GetToPoint(), after.GetFromPoint());
    EXPECT_EQ(before.GetToPoint(), GR_Point2d(before.GetToPoint()).Round(kStep));
}

TEST(BezierPath, InsertPoints)
{
    GR_BezierPath2d m = Mixed();
    GR_BezierPath2d copy = m;
    // Parameter 2 already names an on-curve point, so nothing is inserted and the path stays as it
    // was.
    EXPECT_FALSE(m.InsertPoint(2.0));
    EXPECT_TRUE(m == copy);

    std::vector<double> ts = {0.25, 1.5, 1.75, 2.5};
    EXPECT_TRUE(m.InsertPoints(ts));
    // The parameters are overwritten with the on-curve ordinals of the new points. The old points
    // 1, 2 and 3 move to 2, 5 and 7, which leaves 1, 3, 4 and 6 for the inserted ones.
    EXPECT_EQ(ts, (std::vector<double>{1, 3, 4, 6}));
    EXPECT_EQ(m.GetNumPointsOnCurve(), 8u);
    EXPECT_EQ(Degrees(m), (std::vector<unsigned>{3, 3, 1, 1, 1, 2, 2}));
    // Every inserted point lies where the original parameter named it.
    GR_Bezier2d c;
    copy.GetBezier(0, c);
    GR_Point2d p = c.Evaluate(0.25);
    // At 0.25 the cubic passes through (90.625, 112.5), which is already on the 1/1024 grid and
    // exact in float, so rounding changes nothing.
    EXPECT_EQ(m.GetPoint(m.GetOnCurveIndex(1)), GR_Point2d(float(p.Round(kStep).x), float(p.y)));
    EXPECT_EQ(m.GetFromPoint(4), GR_Point2d(475, 0));
    std::vector<double> none = {1.0, 2.0};
    EXPECT_FALSE(m.InsertPoints(none));
}

TEST(BezierPath, ClosestPoint)
{
    GR_BezierPath2d m = Mixed();
    double best = 1e12, t = -1;
    // The third argument is a squared distance, read as the limit and overwritten on success: 30
    // squared is 900. The limit is then 900 for the repeated query, which fails on the tie.
    ASSERT_TRUE(m.GetClosestPoint({450, 30}, best, t));
    EXPECT_EQ(t, 1.5);
    EXPECT_EQ(best, 900.0);
    EXPECT_FALSE(m.GetClosestPoint({450, 30}, best, t));  // not strictly nearer
    best = 1.0;
    EXPECT_FALSE(m.GetClosestPoint({450, 3000}, best, t));
    best = 1e12;
    // A single point forms no segment, so there is nothing to find even at distance zero.
    EXPECT_FALSE(MakePath({{0, 0}}).GetClosestPoint({0, 0}, best, t));
}

TEST(BezierPath, AtMost65535Points)
{
    GR_BezierPath2d p;
    // Every point is on-curve, so the index list fills up together with the points. The last
    // index, 65534, still fits the uint16_t entries.
    for (unsigned i = 0; i < GR_BezierPath2d::kMaxPoints; ++i)
        p.Append(GR_Point2d(i, 0), true);
    EXPECT_EQ(p.GetNumPoints(), 65535u);
    EXPECT_EQ(p.GetBackIndex(), 65534u);
    EXPECT_THROW(p.Append(GR_Point2d(0, 1), true), std::length_error);
    EXPECT_EQ(p.GetNumPoints(), 65535u);
    GR_BezierPath2d q = MakePath({{0, 0}, {1, 0}, {2, 0}});
    // This would add two points after merging the joint. The refusal must come before anything is
    // changed, so the points and the index list keep their sizes.
    EXPECT_THROW(p.Append(q), std::length_error);
    EXPECT_EQ(p.GetNumPoints(), 65535u);
    EXPECT_EQ(p.GetIndices().size(), 65535u);
}

}  // namespace
