// A path of straight segments that runs one way along an axis is answered
// without the halving search for its own crossings. The answer must be the
// search's own: layouts that tie, touch, overlap and double back, in both
// stored forms of a polyline, and seeded ones on a coarse grid.

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using OneWayCrossing = GR_Segment2d::Intersection;
using OneWayPoints = std::vector<GR_Point2d>;

GR_BezierPath2d OneWayPolyline(const OneWayPoints& pts)
{
    GR_BezierPath2d p;
    for (const GR_Point2d& q : pts)
        p.Append(q, true);
    return p;
}

// The halving search from the whole path, set up as the closure search sets it.
std::vector<OneWayCrossing> OneWaySearched(const GR_BezierPath2d& p, bool closure)
{
    std::vector<OneWayCrossing> out;
    if (p.GetNumPointsOnCurve() < 2)
        return out;
    GR_BezierPath2d::Interval i = p.GetWholeInterval();
    if (!closure && p.IsClosed())
        i.end = GR_Constants::Open;
    p.GetIntersections(i, out);
    return out;
}

bool OneWaySameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool OneWaySamePoint(const GR_Point2d& a, const GR_Point2d& b) { return OneWaySameBits(a.x, b.x) && OneWaySameBits(a.y, b.y); }

// Both answers for p, at both closures: the same count and the same crossings.
void ExpectAsOneWaySearched(const GR_BezierPath2d& p, const std::string& what)
{
    for (bool closure : {false, true}) {
        const std::vector<OneWayCrossing> expected = OneWaySearched(p, closure);
        std::vector<OneWayCrossing> got;
        const int n = p.GetIntersections(closure, got);
        EXPECT_EQ(n, int(expected.size())) << what << " closure " << closure;
        ASSERT_EQ(got.size(), expected.size()) << what << " closure " << closure;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_TRUE(OneWaySamePoint(got[k].first.point, expected[k].first.point)) << what << " #" << k;
            EXPECT_TRUE(OneWaySameBits(got[k].first.ratio, expected[k].first.ratio)) << what << " #" << k;
            EXPECT_TRUE(OneWaySameBits(got[k].second.ratio, expected[k].second.ratio)) << what << " #" << k;
        }
    }
}

// The path as appended (one degree for all) and with its indices listed.
void ExpectBothFormsAsOneWaySearched(const GR_BezierPath2d& p, const std::string& what)
{
    ExpectAsOneWaySearched(p, what);
    GR_BezierPath2d listed = p;
    listed.RecomputeIndices();
    ASSERT_EQ(listed.GetUniformDegree(), 0u);
    ExpectAsOneWaySearched(listed, what + " (listed)");
}

} // namespace

TEST(PathOneWaySelfCrossings, LayoutsGetTheSearchesAnswer)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double ulp10 = double(std::nextafter(10.0f, 20.0f));
    const double big = 1048576.0, bigStep = double(std::nextafter(float(big), 2.0f * float(big)));
    struct Layout {
        const char* name;
        OneWayPoints pts;
        int crossings; // the search's count without closure, -1: not pinned
    };
    const std::vector<Layout> layouts = {
        {"one segment", {{0, 0}, {10, 5}}, 0},
        {"one point twice", {{5, 5}, {5, 5}}, 0},
        {"zigzag along x", {{0, 0}, {10, 100}, {20, -100}, {30, 100}, {40, -100}}, 0},
        {"zigzag along x, backwards", {{40, 0}, {30, 100}, {20, -100}, {10, 100}, {0, -100}}, 0},
        {"zigzag along y", {{0, 0}, {100, 1}, {0, 2}, {100, 3}, {0, 4}}, 0},
        {"zigzag along y, downwards", {{0, 4}, {100, 3}, {0, 2}, {100, 1}, {0, 0}}, 0},
        {"collinear, one way", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0},
        {"collinear, doubling back", {{0, 0}, {2, 0}, {1, 0}, {3, 0}}, -1},
        {"vertical, doubling back", {{0, 0}, {0, 10}, {0, 5}, {1, 5}}, -1},
        {"a point repeated", {{0, 0}, {1, 1}, {1, 1}, {2, 2}}, -1},
        {"flat then rising", {{0, 0}, {0, 1}, {1, 1}}, 0},
        {"steps of one float apart", {{0, 0}, {10, 100}, {ulp10, 0}, {20, 100}}, 0},
        {"steps of one float at a far coordinate", {{big, 0}, {bigStep, 50}, {bigStep + 0.25, -50}}, 0},
        {"a tooth touching the next", {{0, 0}, {10, 10}, {10, 0}, {20, 10}}, -1},
        {"a tooth just apart", {{0, 0}, {10, 10}, {ulp10, 0}, {20, 10}}, 0},
        {"figure of eight", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, 1},
        {"turning back across itself", {{0, 0}, {100, 0}, {100, 10}, {50, -10}}, 1},
        {"rising spiral in x", {{0, 0}, {100, 10}, {10, 20}, {90, 30}, {20, 40}}, 0},
        {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0},
        {"closed sliver", {{0, 0}, {10, 1}, {20, 0}, {0, 0}}, -1},
        {"infinite point", {{0, 0}, {inf, 1}, {20, 2}}, -1},
        {"not a number", {{0, 0}, {nan, 1}, {20, 2}}, -1},
        {"not a number first", {{nan, nan}, {10, 1}, {20, 2}}, -1},
    };
    for (const Layout& l : layouts) {
        const GR_BezierPath2d p = OneWayPolyline(l.pts);
        if (l.crossings >= 0) {
            std::vector<OneWayCrossing> out;
            EXPECT_EQ(p.GetIntersections(false, out), l.crossings) << l.name;
        }
        ExpectBothFormsAsOneWaySearched(p, l.name);
    }
    // A straight start and a curve later: the curve's own search decides.
    ExpectBothFormsAsOneWaySearched(MakePath({{0, 0}, {10, 0}, Ctl(40, 30), Ctl(-10, 30), {30, 0}}), "a looping curve");
    ExpectBothFormsAsOneWaySearched(MakePath({{0, 0}, {10, 0}, Ctl(15, 5), {20, 0}, {30, 1}}), "a gentle curve");
}

TEST(PathOneWaySelfCrossings, SeededPolylinesGetTheSearchesAnswer)
{
    // OneWayPoints on a coarse grid, so ties on every side of the boxes are common;
    // the steps along the leading axis mostly one way, sometimes zero or back.
    std::mt19937 rng(20261229u);
    std::uniform_int_distribution<int> count(2, 9), lead(-1, 4), other(-4, 4), axis(0, 1), sign(0, 1);
    int oneWay = 0;
    for (int run = 0; run < 3000; ++run) {
        const bool alongX = axis(rng) == 0;
        const int direction = sign(rng) ? 1 : -1;
        const int n = count(rng);
        OneWayPoints pts;
        double a = 0.0, b = 0.0;
        bool strict = true;
        for (int k = 0; k < n; ++k) {
            pts.push_back(alongX ? GR_Point2d(a, b) : GR_Point2d(b, a));
            const int step = lead(rng);
            strict = strict && (k + 1 == n || step > 0);
            a += direction * step;
            b = other(rng);
        }
        if (strict)
            ++oneWay;
        ExpectBothFormsAsOneWaySearched(OneWayPolyline(pts), "seeded run " + std::to_string(run));
    }
    // Both kinds are well represented.
    EXPECT_GT(oneWay, 300);
    EXPECT_LT(oneWay, 2700);
}
