/*
 * Checks how two GR_Segment2d objects meet, overlap or pass within a given distance, and how the
 * Intersection records describing this are sorted. The intersection and gap calls return the
 * number of records, 0 to 2, and each record holds the ratio, point and directions on both
 * segments plus the gap between them. The later tests build records by hand and run their
 * direction lists and ordering without any segments. Exact comparisons are used in most places, so
 * the inputs are chosen to give exact ratios or known rounding.
 */
#include "vector/geometry/GR_Segment2d.h"

#include <gtest/gtest.h>

namespace {

using I = GR_Segment2d::Intersection;
constexpr auto O = GR_Constants::Open;
constexpr auto C = GR_Constants::Closed;

// Both ends are closed unless given otherwise; an open end does not belong to the segment.
GR_Segment2d Seg(double x0, double y0, double x1, double y1, GR_Constants::Boundary k0 = C,
                 GR_Constants::Boundary k1 = C)
{
    return GR_Segment2d({x0, y0}, k0, {x1, y1}, k1);
}

TEST(Segment, CrossingAndKinds)
{
    I r1, r2;
    GR_Segment2d a = Seg(0, 0, 2, 2);
    ASSERT_EQ(a.GetIntersection(Seg(0, 2, 2, 0), r1, r2), 1);
    EXPECT_EQ(r1.first.ratio, 0.5);
    EXPECT_EQ(r1.second.ratio, 0.5);
    EXPECT_EQ(r1.first.point, GR_Point2d(1, 1));
    EXPECT_EQ(r1.second.point, GR_Point2d(1, 1));
    // The directions are the whole segment's vector, not the way left to its end: at the middle of
    // (0, 0) to (2, 2) forward is (2, 2), not (1, 1).
    EXPECT_EQ(r1.first.backward, GR_Vector2d(-2, -2));
    EXPECT_EQ(r1.first.forward, GR_Vector2d(2, 2));
    EXPECT_EQ(r1.second.forward, GR_Vector2d(2, -2));
    EXPECT_EQ(r1.gapLengthSq, 0.0);

    GR_Segment2d::IntersectionType t;
    ASSERT_TRUE(a.GetNonColinearIntersection(Seg(0, 2, 2, 0), t));
    // The sign follows the cross product of the two directions: (2, 2) x (2, -2) = -8 gives -4,
    // and reversing the other segment flips it. The size is 4 for a crossing inside both segments.
    EXPECT_EQ(t.kind, -4);
    EXPECT_EQ(t.point, GR_Point2d(1, 1));
    ASSERT_TRUE(a.GetNonColinearIntersection(Seg(2, 0, 0, 2), t));
    EXPECT_EQ(t.kind, 4);
    EXPECT_FALSE(t.atEndOfThis);
    EXPECT_FALSE(t.atEndOfOther);
}

TEST(Segment, EndContactsTable)
{
    // One row per kind of contact. The size of kind halves for each segment that is met at an end:
    // 2 when one end touches an interior, 1 when two ends touch. An open end on either side
    // removes the contact, and the last row's line passes beyond a's end.
    struct Case {
        GR_Segment2d a, b;
        int records;
        double r1First, r1Second;
        bool nonColinear;
        int absKind;
        bool endThis, endOther;
    } cases[] = {
        {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), 1, 1.0, 0.0, true, 1, true, true},
        {Seg(0, 0, 1, 0, C, O), Seg(1, 0, 1, 1), 0, 0, 0, false, 0, false, false},
        {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1, O, C), 0, 0, 0, false, 0, false, false},
        {Seg(0, 0, 2, 0), Seg(1, 0, 1, 1), 1, 0.5, 0.0, true, 2, false, true},
        {Seg(1, 0, 1, 1), Seg(0, 0, 2, 0), 1, 0.0, 0.5, true, 2, true, false},
        {Seg(0, 0, 1, 0), Seg(2, 1, 2, -1), 0, 0, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        I r1, r2;
        int n = c.a.GetIntersection(c.b, r1, r2);
        EXPECT_EQ(n, c.records);
        EXPECT_EQ(c.a.IsIntersecting(c.b), c.records > 0);
        // Without a record r1 holds nothing to compare, so the ratios in such rows are fillers.
        if (n == 1) {
            EXPECT_EQ(r1.first.ratio, c.r1First);
            EXPECT_EQ(r1.second.ratio, c.r1Second);
        }
        GR_Segment2d::IntersectionType t;
        EXPECT_EQ(c.a.GetNonColinearIntersection(c.b, t), c.nonColinear);
        if (c.nonColinear) {
            EXPECT_EQ(std::abs(t.kind), c.absKind);
            EXPECT_EQ(t.atEndOfThis, c.endThis);
            EXPECT_EQ(t.atEndOfOther, c.endOther);
        }
    }
    // At a ratio of exactly 1 the forward direction is zero, at 0 the backward one.
    I r1, r2;
    Seg(0, 0, 1, 0).GetIntersection(Seg(1, 0, 1, 1), r1, r2);
    EXPECT_TRUE(r1.first.forward.IsZero());
    EXPECT_EQ(r1.first.backward, GR_Vector2d(-1, 0));
    EXPECT_TRUE(r1.second.backward.IsZero());
    EXPECT_EQ(r1.second.forward, GR_Vector2d(0, 1));
}

TEST(Segment, ColinearOverlaps)
{
    I r1, r2;
    // An overlap gives two records, ordered along the first segment even though the other runs
    // backwards: x = 2 comes first with ratios 0.2 and 1, then x = 5 with 0.5 and 0.
    ASSERT_EQ(Seg(0, 0, 10, 0).GetIntersection(Seg(5, 0, 2, 0), r1, r2), 2);
    EXPECT_EQ(r1.first.ratio, 0.2);
    EXPECT_EQ(r1.second.ratio, 1.0);
    EXPECT_EQ(r2.first.ratio, 0.5);
    EXPECT_EQ(r2.second.ratio, 0.0);

    // Colinear segments that share a single point still give two records, both at that point. A
    // caller must not take two records to mean an overlap with length.
    ASSERT_EQ(Seg(0, 0, 1, 0).GetIntersection(Seg(1, 0, 2, 0), r1, r2), 2);
    EXPECT_EQ(r1.first.ratio, 1.0);
    EXPECT_EQ(r2.first.ratio, 1.0);
    EXPECT_EQ(Seg(0, 0, 1, 0, C, O).GetIntersection(Seg(1, 0, 2, 0), r1, r2), 0);
    EXPECT_EQ(Seg(0, 0, 1, 0).GetIntersection(Seg(1, 0, 2, 0, O, C), r1, r2), 0);
    // Parallel lines apart and a colinear segment beyond the end.
    EXPECT_EQ(Seg(0, 0, 1, 0).GetIntersection(Seg(0, 1, 1, 1), r1, r2), 0);
    EXPECT_EQ(Seg(0, 0, 1, 0).GetIntersection(Seg(2, 0, 3, 0), r1, r2), 0);
    GR_Segment2d::IntersectionType t;
    // This call leaves colinear pairs to GetIntersection and answers false even though they
    // overlap.
    EXPECT_FALSE(Seg(0, 0, 10, 0).GetNonColinearIntersection(Seg(5, 0, 2, 0), t));
}

TEST(Segment, DegenerateNeverMeets)
{
    GR_Segment2d d = Seg(1, 1, 1, 1);
    I r1, r2;
    // A segment without length has no direction, so it meets nothing: not itself, nor a segment
    // running straight through its point.
    EXPECT_EQ(d.GetIntersection(d, r1, r2), 0);
    EXPECT_EQ(d.GetIntersection(Seg(0, 0, 2, 2), r1, r2), 0);
    EXPECT_EQ(Seg(0, 0, 2, 2).GetIntersection(d, r1, r2), 0);
    // The gap search follows the same rule, even with a limit far above the distance.
    EXPECT_EQ(d.GetGap(d, 100.0, r1, r2), 0);
    EXPECT_EQ(d.GetGap(Seg(0, 0, 2, 0), 100.0, r1, r2), 0);
    GR_Segment2d::IntersectionType t;
    EXPECT_FALSE(d.GetNonColinearIntersection(Seg(0, 0, 2, 2), t));
}

TEST(Segment, GapsTable)
{
    I r1, r2;
    r2.first.ratio = 42.0;  // must stay untouched
    GR_Segment2d a = Seg(0, 0, 10, 0);
    // The limit is inclusive: a distance of exactly 1 passes with 1.0, and the same pair fails
    // with 0.99 below.
    ASSERT_EQ(a.GetGap(Seg(5, 1, 5, 3), 1.0, r1, r2), 1);
    EXPECT_EQ(r1.gapLengthSq, 1.0);
    EXPECT_EQ(r1.first.ratio, 0.5);
    EXPECT_EQ(r1.second.ratio, 0.0);
    // The gap runs from the point on the first segment to the point on the second. With one record
    // returned, r2 keeps the caller's values.
    EXPECT_EQ(r1.gap, GR_Vector2d(0, 1));
    EXPECT_EQ(r2.first.ratio, 42.0);
    EXPECT_EQ(a.GetGap(Seg(5, 1, 5, 3), 0.99, r1, r2), 0);

    // Parallel segments facing each other give the two ends of the stretch they share, here x = 2
    // and x = 4.
    ASSERT_EQ(a.GetGap(Seg(2, 1, 4, 1), 1.0, r1, r2), 2);
    EXPECT_EQ(r1.first.point, GR_Point2d(2, 0));
    EXPECT_EQ(r1.second.point, GR_Point2d(2, 1));
    EXPECT_EQ(r2.first.point, GR_Point2d(4, 0));
    EXPECT_EQ(r2.second.point, GR_Point2d(4, 1));
    EXPECT_EQ(r1.gapLengthSq, 1.0);
    EXPECT_EQ(r2.gapLengthSq, 1.0);

    // The inner end is snapped to the grid away from the other segment.
    I g1, g2;
    ASSERT_EQ(a.GetGap(Seg(3.0001, 1, 3.0001, 3), 1.0, g1, g2), 1);
    // Only the point is snapped. The ratio and gapLengthSq still describe the exact nearest point,
    // while the gap vector starts at the snapped one, so its squared length is slightly more than
    // gapLengthSq.
    EXPECT_EQ(g1.first.ratio, 0.30001);
    EXPECT_EQ(g1.second.ratio, 0.0);
    EXPECT_EQ(g1.gapLengthSq, 1.0);
    EXPECT_EQ(g1.first.point, GR_Point2d(3, 0));
    EXPECT_EQ(g1.second.point, GR_Point2d(3.0001, 1));
    EXPECT_EQ(g1.gap.x, 3.0001 - 3.0);
    EXPECT_EQ(g1.gap.y, 1.0);

    // Away from a second segment below: up in y; along the axis still down.
    ASSERT_EQ(a.GetGap(Seg(3.0001, -1, 3.0001, -3), 1.0, g1, g2), 1);
    EXPECT_EQ(g1.first.point, GR_Point2d(3, 0));
    GR_Segment2d diag = Seg(0, 0.0001, 10, 10.0001);
    // The expected values lie on a grid of 1/1024: 2.49995 * 1024 = 2559.95 goes down to 2559, and
    // 2.50005 * 1024 = 2560.05 goes up to 2561. Rounding to nearest would give 2560 for both.
    ASSERT_EQ(diag.GetGap(Seg(5, 0, 5, -3), 100.0, g1, g2), 1);
    EXPECT_EQ(g1.second.ratio, 0.0);
    // Nearest point (2.49995, 2.50005); the other segment lies to the lower right, so
    // the point moves up and left: x down, y up.
    EXPECT_EQ(g1.first.point, GR_Point2d(2.4990234375, 2.5009765625));

    // A crossing is a gap of length 0, nothing rounded.
    ASSERT_EQ(a.GetGap(Seg(3.0001, -1, 3.0001, 1), 0.0, g1, g2), 1);
    EXPECT_EQ(g1.gapLengthSq, 0.0);
    EXPECT_EQ(g1.first.point, a.Interpolate(g1.first.ratio));
    EXPECT_TRUE(g1.gap.IsZero());

    // Segments facing only end to end report one pair (both projections land on the same end).
    ASSERT_EQ(a.GetGap(Seg(11, 0.5, 13, 0.5), 2.0, g1, g2), 1);
    EXPECT_EQ(g1.first.ratio, 1.0);
    EXPECT_EQ(g1.second.ratio, 0.0);
    // From (10, 0) to (11, 0.5): 1 * 1 + 0.5 * 0.5.
    EXPECT_EQ(g1.gapLengthSq, 1.25);
}

TEST(Segment, GapCodesBeyondBothEnds)
{
    // Lines meet before A's start and before B's start (code 5): projected twice.
    I r1, r2;
    // The lines cross at the origin, outside both segments, so the nearest pair is the two starts
    // (1, 0) and (0, 1), with squared distance 1 + 1 = 2.
    GR_Segment2d a = Seg(1, 0, 3, 0);
    GR_Segment2d b = Seg(0, 1, 0, 3);
    ASSERT_EQ(a.GetGap(b, 10.0, r1, r2), 1);
    EXPECT_EQ(r1.first.ratio, 0.0);
    EXPECT_EQ(r1.second.ratio, 0.0);
    EXPECT_EQ(r1.gapLengthSq, 2.0);
    EXPECT_EQ(r1.gap, GR_Vector2d(-1, 1));
    // Code 10: after both ends.
    ASSERT_EQ(Seg(-3, 0, -1, 0).GetGap(Seg(0, -3, 0, -1), 10.0, r1, r2), 1);
    // Here the ends (-1, 0) and (0, -1) are nearest, hence ratio 1 on both.
    EXPECT_EQ(r1.first.ratio, 1.0);
    EXPECT_EQ(r1.second.ratio, 1.0);
    EXPECT_EQ(r1.gapLengthSq, 2.0);
}

TEST(Segment, DistanceSideNormal)
{
    GR_Segment2d a = Seg(0, 0, 2, 0);
    double ratio = -1;
    // The distance is measured to the segment, not its line, so the ratio is clamped: the nearest
    // point to (5, 4) is the end (2, 0), and 3 * 3 + 4 * 4 = 25. GetProjectedRatio does not clamp
    // and gives 5 / 2.
    EXPECT_EQ(a.GetDistanceSq({5, 4}, ratio), 25.0);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(a.GetProjectedRatio({5, 4}), 2.5);
    EXPECT_EQ(a.GetDistanceSq({-3, 4}, ratio), 25.0);
    EXPECT_EQ(ratio, 0.0);
    EXPECT_EQ(a.GetProjectedRatio({-3, 4}), -1.5);
    EXPECT_EQ(a.GetDistanceSq({1, 3}, ratio), 9.0);
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(a.GetDistance({1, -3}), 3.0);
    // With no length to divide by, the ratio is defined as 0.
    EXPECT_EQ(Seg(1, 1, 1, 1).GetProjectedRatio({4, 4}), 0.0);
    EXPECT_EQ(a.GetSide({1, 0}), 0);
    // Positive is to the left when looking from start to end.
    EXPECT_EQ(a.GetSide({1, 1}), 1);
    EXPECT_EQ(a.GetSide({1, -1}), -1);
    // The normal is the direction turned left by 90 degrees and keeps the segment's length; it is
    // not a unit vector.
    EXPECT_EQ(a.GetNormal(), GR_Vector2d(0, 2));
    EXPECT_EQ(a.Interpolate(0.25), GR_Point2d(0.5, 0));
    GR_Box2d box = Seg(0, 0, 2, 1, C, O).GetBox();
    // Each side of the box takes its kind from the end that lies on it, so the open end at x = 2
    // opens the right side.
    EXPECT_EQ(box.GetMaxXKind(), GR_Constants::Open);
    EXPECT_EQ(box.GetMinXKind(), GR_Constants::Closed);
    EXPECT_TRUE(Seg(0, 0, 1, 1) == Seg(0, 0, 1, 1));
    // The kinds of the ends count in the comparison, not just the coordinates.
    EXPECT_FALSE(Seg(0, 0, 1, 1) == Seg(0, 0, 1, 1, O, C));
}

// Builds a record for a true contact, gapLengthSq being 0; a case that needs a gap sets it
// afterwards. The points are not set, as these cases depend on directions and ratio alone.
I Record(GR_Vector2d fb, GR_Vector2d ff, GR_Vector2d sb, GR_Vector2d sf, double ratio = 0.5)
{
    I r;
    r.first.backward = fb;
    r.first.forward = ff;
    r.second.backward = sb;
    r.second.forward = sf;
    r.first.ratio = ratio;
    r.gapLengthSq = 0.0;
    return r;
}

TEST(SegmentIntersection, DirectionLists)
{
    I r = Record({-1, 0}, {1, 0}, {0, -1}, {0, 1});
    r.ComputeDirections();
    ASSERT_EQ(r.directionCount, 4);
    // The list runs counter-clockwise by angle: -90, 0, 90 and 180 degrees.
    I::Direction order[] = {I::SecondBackward, I::FirstForward, I::SecondForward, I::FirstBackward};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.directions[i].direction, order[i]);
        EXPECT_FALSE(r.directions[i].alignedWithNext);
    }
    // The search wraps round: after 180 degrees, the last entry, comes the first one at -90.
    EXPECT_EQ(r.GetNextNonAlignedDirection(I::FirstBackward), I::SecondBackward);
    EXPECT_EQ(r.GetNextNonAlignedDirection(I::SecondBackward), I::FirstForward);
    // A direction that is not in the list, as Gap is for a true contact, has no successor.
    EXPECT_EQ(r.GetNextNonAlignedDirection(I::Gap), I::None);

    // The second curve runs along the first: its backward direction is stepped over.
    I along = Record({-1, 0}, {1, 0}, {-2, 0}, {3, 0});
    // Length does not matter for alignment: (-1, 0) and (-2, 0) count as one direction. The query
    // also works without a call to ComputeDirections before it.
    EXPECT_EQ(along.GetNextNonAlignedDirection(I::FirstBackward), I::FirstForward);
    EXPECT_FALSE(along.IsLess(Record({-1, 0}, {1, 0}, {0, -1}, {0, 1})));

    // Zero directions are left out; all one way gives none.
    I end = Record({-1, 0}, {0, 0}, {-1, 0}, {0, 0});
    end.ComputeDirections();
    EXPECT_EQ(end.directionCount, 2);
    EXPECT_EQ(end.GetNextNonAlignedDirection(I::FirstBackward), I::None);

    // A gap replaces the second curve's directions.
    I gap = Record({-1, 0}, {1, 0}, {0, -1}, {0, 1});
    gap.gapLengthSq = 1.0;
    gap.gap = GR_Vector2d(0, 1);
    // Called after the gap is set, since the list depends on gapLengthSq. It now holds the first
    // curve's two directions and the gap.
    gap.ComputeDirections();
    ASSERT_EQ(gap.directionCount, 3);
    EXPECT_EQ(gap.GetNextNonAlignedDirection(I::FirstForward), I::Gap);
}

TEST(SegmentIntersection, OrderAtTheSameParameter)
{
    I r = Record({-1, 0}, {1, 0}, {0, -1}, {0, 1});
    I o = Record({-1, 0}, {1, 0}, {1, -1}, {-1, 1});
    EXPECT_EQ(r.GetNextNonAlignedDirection(I::FirstBackward), I::SecondBackward);
    EXPECT_EQ(o.GetNextNonAlignedDirection(I::FirstBackward), I::SecondBackward);
    // The ratios are equal, so the turn from first.backward at 180 degrees decides: r's second
    // curve lies 90 degrees on, o's lies 135, and the smaller turn comes first.
    EXPECT_TRUE(r.IsLess(o));
    EXPECT_FALSE(o.IsLess(r));

    // Different parameters decide first.
    I early = Record({-1, 0}, {1, 0}, {0, -1}, {0, 1}, 0.25);
    EXPECT_TRUE(early.IsLess(r));
    EXPECT_FALSE(r.IsLess(early));
    EXPECT_TRUE(r.IsGreater(early));
    EXPECT_FALSE(early.IsGreater(r));

    // True because the next direction counter-clockwise from first.backward is second.backward.
    EXPECT_TRUE(r.IsLessFrom());
    EXPECT_FALSE(r.IsGreaterFrom());  // after the forward direction comes second.forward

    I s = r;
    s.gap = GR_Vector2d(1, 2);
    s.gapLengthSq = 5;
    // Exchanging the curves also turns the gap round, since it points from the first to the
    // second; its length stays.
    s.Swap();
    EXPECT_EQ(s.first.backward, GR_Vector2d(0, -1));
    EXPECT_EQ(s.second.backward, GR_Vector2d(-1, 0));
    EXPECT_EQ(s.gap, GR_Vector2d(-1, -2));
    EXPECT_EQ(s.gapLengthSq, 5.0);
}

}  // namespace
