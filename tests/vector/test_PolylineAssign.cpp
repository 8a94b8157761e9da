// A path assigned a polyline at once is what clearing it, appending the
// points and compacting it make, over a table of point counts (none, one,
// two, many, the most a path holds) and of paths it replaces (empty, curved,
// listed by index, compacted): the same points bit for bit, the same
// uniform degree and index list; and past the most a path holds it throws
// as appending does, with the same points in.
#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_BezierPath2d.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Named: the test programs are built in unity batches.
namespace polylineassign {

GR_Point2d At(size_t i)
{
    // Signed zeros, a value that is not a number and an infinite one among the rest.
    switch (i % 7) {
    case 0:
        return {-0.0, 0.0};
    case 3:
        return {std::numeric_limits<double>::quiet_NaN(), 1.5};
    case 5:
        return {std::numeric_limits<double>::infinity(), -2.25};
    default:
        return {double(i) * 0.37 - 11.0, -double(i) * 1.3};
    }
}

std::vector<std::function<void(GR_BezierPath2d&)>> Before()
{
    return {
        [](GR_BezierPath2d&) {},
        [](GR_BezierPath2d& p) {
            GR_Bezier2d c(2, GR_Constants::Closed, GR_Constants::Closed);
            c.SetPoint(0, {0, 0});
            c.SetPoint(1, {1, 2});
            c.SetPoint(2, {3, 0});
            p.Append(c);
        },
        [](GR_BezierPath2d& p) { p.AppendPolyline(3, [](size_t i) { return GR_Point2d(double(i), 1.0); }); },
        [](GR_BezierPath2d& p) {
            p.AppendPolyline(4, [](size_t i) { return GR_Point2d(1.0, double(i)); });
            p.OptimizeMemory();
        },
    };
}

} // namespace polylineassign

TEST(PolylineAssign, AssignedIsClearedAppendedAndCompacted)
{
    const size_t counts[] = {0, 1, 2, 3, 9, GR_BezierPath2d::kMaxPoints, GR_BezierPath2d::kMaxPoints + size_t(1)};
    for (size_t n : counts)
        for (size_t b = 0; b < polylineassign::Before().size(); ++b) {
            SCOPED_TRACE("n " + std::to_string(n) + ", before " + std::to_string(b));
            GR_BezierPath2d made, expected;
            polylineassign::Before()[b](made);
            polylineassign::Before()[b](expected);
            bool madeThrew = false, expectedThrew = false;
            try {
                made.AssignPolyline(n, polylineassign::At);
            } catch (const std::length_error&) {
                madeThrew = true;
            }
            try {
                expected.Clear();
                expected.AppendPolyline(n, polylineassign::At);
                expected.OptimizeMemory();
            } catch (const std::length_error&) {
                expectedThrew = true;
            }
            EXPECT_EQ(madeThrew, expectedThrew);
            EXPECT_EQ(madeThrew, n > GR_BezierPath2d::kMaxPoints);
            EXPECT_TRUE(PathFields(made) == PathFields(expected));
            if (n >= 2 && n <= GR_BezierPath2d::kMaxPoints)
                EXPECT_EQ(made.GetUniformDegree(), 1u);
        }
}
