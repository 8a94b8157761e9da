#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Outline = std::vector<SR_Point>;

// Whether the bounds a filled polygon noted for a row while laying out its
// rows are those the row itself gives: the same least and greatest x (the
// sign of a zero aside, which no column tells apart), or not a number where
// the row cannot tell.
void ExpectNotedBoundsOfRows(const std::vector<Outline>& outlines, bool reverse, const std::string& what)
{
    constexpr int kHeight = 40, kWidth = 60;
    SR_Polygon poly(reverse, new SR_ConstantShader(SR_Colour(1, 2, 3, 1)));
    for (const Outline& o : outlines) {
        poly.OpenOutline();
        for (const SR_Point& p : o)
            poly.Add(p.x, p.y);
        poly.CloseOutline();
    }
    if (!poly.Prepare(kHeight, kWidth, SR_Options()))
        return;
    const SR_ScanLineContainer* sl = poly.GetScanLines();
    ASSERT_NE(sl, nullptr) << what;
    ASSERT_TRUE(sl->hasBounds) << what;
    for (int i = 0; i < sl->rowCount; ++i) {
        const SR_ScanLineContainer::RowStart& noted = sl->starts[static_cast<size_t>(i)];
        float lo, hi;
        if (!sl->Line(i).Bounds(lo, hi)) {
            EXPECT_TRUE(std::isnan(noted.lo) && std::isnan(noted.hi)) << what << " row " << i;
            continue;
        }
        EXPECT_EQ(noted.lo, lo) << what << " row " << i;
        EXPECT_EQ(noted.hi, hi) << what << " row " << i;
    }
}

} // namespace

// Filled polygons note each row's bounds while their rows are laid out, not
// by reading the rows again: for awkward outlines (vertical and horizontal
// edges, empty rows, signed zeros, NaN, infinities, far-off points, holes)
// and random ones, each row's noted bounds are the row's own.
TEST(SoftwareRasterPolygonRows, NotedBoundsAreTheRowsOwn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<Outline>> table = {
        {{{1, 1}, {5, 1}, {5, 5}, {1, 5}}},
        {{{-0.0f, 2}, {-0.0f, 9}, {0.0f, 9}, {0.0f, 2}}},
        {{{10, -5}, {20, 60}, {30, -5}}, {{12, 3}, {28, 3}, {20, 30}}},
        {{{5, 5}, {nan, 20}, {30, 10}}},
        {{{5, 5}, {inf, 20}, {30, 10}, {-inf, 30}}},
        {{{1e30f, -1e30f}, {-1e30f, 1e30f}, {3, 3}}},
        {{{-100, 10}, {200, 10}, {200, 11}, {-100, 11}}},
        {{{2, 2}, {8, 2}, {8, 3}, {2, 3}}, {{20, 30}, {50, 30}, {50, 36}, {20, 36}}},  // rows with nothing between
        {{{0.5f, 3}, {59.5f, 3.0000005f}, {30, 38}}},
    };
    for (size_t k = 0; k < table.size(); ++k)
        for (bool reverse : {false, true})
            ExpectNotedBoundsOfRows(table[k], reverse, "shape " + std::to_string(k));
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> u(-10.0f, 70.0f);
    for (int k = 0; k < 60; ++k) {
        Outline o;
        for (int i = 0, n = 3 + k % 9; i < n; ++i)
            o.emplace_back(u(rng), u(rng));
        ExpectNotedBoundsOfRows({o}, k % 2 == 1, "random " + std::to_string(k));
    }
}
