// An interval's box, walked or tabled, is the box GR_Box2d's additions make
// of its points: the first and last with the interval's ends, those between
// closed. The walked one is that box bit for bit (signed zeros and values
// that are not numbers included), the tabled one has its values and kinds.

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Interval = GR_BezierPath2d::Interval;
constexpr auto Open = GR_Constants::Open;
constexpr auto Closed = GR_Constants::Closed;

// Comparing bytes tells -0.0 from 0.0, which == takes as equal, and lets a NaN match a NaN of the
// same bits, which == never does.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

GR_Box2d additions(const GR_BezierPath2d& path, const Interval& i)
{
    GR_Box2d box;
    // The interval counts on-curve points only, so its ends are turned into indices among all
    // points before the walk.
    const unsigned s = path.GetOnCurveIndex(i.first), e = path.GetOnCurveIndex(i.last);
    // An interval whose first and last are the same point yields the empty box, whatever its end
    // kinds.
    if (s >= e)
        return box;
    box.Add(path.GetPoint(s), i.start);
    // Control points between the ends are added like the on-curve ones, so the box bounds the
    // control polygon rather than the tight curve.
    for (unsigned k = s + 1; k < e; ++k)
        box.AddClosed(path.GetPoint(k));
    box.Add(path.GetPoint(e), i.end);
    return box;
}

bool sameKinds(const GR_Box2d& a, const GR_Box2d& b)
{
    return a.GetMinXKind() == b.GetMinXKind() && a.GetMinYKind() == b.GetMinYKind() &&
           a.GetMaxXKind() == b.GetMaxXKind() && a.GetMaxYKind() == b.GetMaxYKind();
}

// Coordinates that tie often, as signed zeros too; `odd` adds values that
// are not numbers and infinities.
double coord(std::mt19937& rng, bool odd)
{
    // The cast to int comes before the subtraction, so that a draw of 0 gives -20 instead of
    // wrapping round; the values are -20, -10, 0, 10 and 20.
    const double v = double(int(rng() % 5) - 2) * 10.0;
    // Cases 7 and 8 can be drawn only with nine outcomes, so a path that is not odd stays finite.
    switch (rng() % (odd ? 9 : 7)) {
    case 0:
        return -0.0;
    case 1:
        return 0.0;
    case 2:
        // One representable step above v: a near tie that a comparison with any tolerance would
        // miss.
        return std::nextafter(v, 1e9);
    case 7:
        return std::numeric_limits<double>::quiet_NaN();
    case 8:
        return rng() % 2 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    default:
        return v;
    }
}

// Each curve adds degree - 1 control points and then its on-curve end. Degrees 1 and 3 give five
// points with the on-curve ones at 0, 1 and 4, so the interval from 1 to 2 covers points 1 to 4.
GR_BezierPath2d path(std::mt19937& rng, bool odd)
{
    GR_BezierPath2d p;
    const unsigned curves = 1 + rng() % 20;
    p.Append(GR_Point2d(coord(rng, odd), coord(rng, odd)), true);
    for (unsigned c = 0; c < curves; ++c) {
        const unsigned degree = 1 + rng() % 3;
        for (unsigned k = 1; k < degree; ++k)
            p.Append(GR_Point2d(coord(rng, odd), coord(rng, odd)), false);
        p.Append(GR_Point2d(coord(rng, odd), coord(rng, odd)), true);
    }
    return p;
}

TEST(IntervalBoxAdditions, WalkedAndTabledBoxesAreThoseOfTheAdditions)
{
    std::mt19937 rng(31);
    const GR_Constants::Boundary kinds[] = {Closed, Open};
    int closedBoxes = 0, signedZeroSides = 0;
    for (int n = 0; n < 400; ++n) {
        const bool odd = n % 2 == 1;
        const GR_BezierPath2d p = path(rng, odd);
        const GR_BezierPath2d::IntervalBoxes boxes(p);
        // The table must be usable exactly when every point is finite; the points are scanned only
        // for odd paths, which may by chance hold none of the odd values.
        ASSERT_EQ(boxes.IsUsable(), !odd || [&] {
            for (unsigned i = 0; i < p.GetNumPoints(); ++i)
                if (!p.GetPoint(i).IsFinite())
                    return false;
            return true;
        }());
        const unsigned count = p.GetNumPointsOnCurve();
        for (unsigned first = 0; first < count; ++first)
            for (unsigned last = first; last < count; ++last)
                for (auto start : kinds)
                    for (auto end : kinds) {
                        // A path has at most 21 on-curve points, so the narrowing loses nothing.
                        const Interval i{uint16_t(first), uint16_t(last), start, end};
                        SCOPED_TRACE(testing::Message() << "path " << n << " [" << first << ", " << last << "]");
                        const GR_Box2d want = additions(p, i), walked = p.GetBox(i);
                        ASSERT_EQ(walked.IsEmpty(), want.IsEmpty());
                        if (want.IsEmpty())
                            continue;
                        ASSERT_TRUE(sameBits(walked.GetMin().x, want.GetMin().x) &&
                                    sameBits(walked.GetMin().y, want.GetMin().y) &&
                                    sameBits(walked.GetMax().x, want.GetMax().x) &&
                                    sameBits(walked.GetMax().y, want.GetMax().y));
                        ASSERT_TRUE(sameKinds(walked, want));
                        closedBoxes += start == Closed && end == Closed;
                        signedZeroSides += std::signbit(want.GetMin().x) && want.GetMin().x == 0.0;
                        if (!boxes.IsUsable())
                            continue;
                        const GR_Box2d tabled = boxes.GetBox(i);
                        ASSERT_FALSE(tabled.IsEmpty());
                        // Compared by value, so a tabled 0.0 may stand for a -0.0 here, unlike in
                        // the walked box.
                        ASSERT_TRUE(tabled.GetMin() == want.GetMin() && tabled.GetMax() == want.GetMax());
                        ASSERT_TRUE(sameKinds(tabled, want));
                    }
    }
    // These floors keep the test from passing on paths that seldom reach closed boxes or zero
    // sides with a sign.
    EXPECT_GT(closedBoxes, 10000);
    EXPECT_GT(signedZeroSides, 1000);
}

} // namespace
