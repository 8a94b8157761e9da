#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// A stroke enters its pieces' edges into one collector at an offset
// (Collect) instead of each piece preparing rows of its own: the rows
// entered are those Prepare lays out, row for row, bit for bit.
TEST(SoftwareRasterPolygonRows, CollectedRowsAreThosePrepared)
{
    constexpr int kHeight = 40, kWidth = 60;
    constexpr size_t kOffset = 7;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Outline> table = {
        {{1, 1}, {5, 1}, {5, 5}, {1, 5}},
        {{10, -5}, {20, 60}, {30, -5}},
        {{5, 5}, {nan, 20}, {30, 10}},
        {{-100, 10}, {200, 10.5f}, {200, 11}, {-100, 11}},
        {{0.5f, 3}, {59.5f, 3.0000005f}, {30, 38}},
        {{-20, -30}, {-10, -2}, {-5, -30}},  // above the canvas
    };
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(-10.0f, 70.0f);
    for (int k = 0; k < 40; ++k) {
        Outline o;
        for (int i = 0, n = 3 + k % 7; i < n; ++i)
            o.emplace_back(u(rng), u(rng));
        table.push_back(o);
    }
    int rowsCompared = 0;
    for (size_t k = 0; k < table.size(); ++k)
        for (bool aa : {true, false}) {
            SCOPED_TRACE(testing::Message() << "shape " << k << ", anti-aliasing " << aa);
            SR_Options options;
            options.edgeAntiAliasing = aa;
            SR_Polygon collected(k % 2 == 1, nullptr), prepared(k % 2 == 1, nullptr);
            for (const SR_Point& p : table[k]) {
                collected.Add(p.x, p.y);
                prepared.Add(p.x, p.y);
            }
            SR_ScanLineContainer::Collector& c = SR_ScanLineContainer::Local();
            c.crossingCount = c.partialCount = 0;
            int first = 0, count = 0;
            const bool entered = collected.Collect(kHeight, kWidth, options, c, kOffset, first, count);
            ASSERT_EQ(entered, prepared.Prepare(kHeight, kWidth, options));
            if (!entered) {
                EXPECT_EQ(c.crossingCount + c.partialCount, 0u);
                continue;
            }
            // Prepare reused the collector: what Collect entered is read
            // first (Prepare is called again below).
            std::vector<std::vector<float>> crossings(static_cast<size_t>(count));
            std::vector<std::vector<SR_PartialSegment>> partial(static_cast<size_t>(count));
            collected.Collect(kHeight, kWidth, options, c, kOffset, first, count);
            for (size_t i = 0; i < c.crossingCount; ++i) {
                const size_t row = static_cast<size_t>(c.crossings[i].first) - kOffset;
                ASSERT_LT(row, crossings.size());
                crossings[row].push_back(c.crossings[i].second);
            }
            for (size_t i = 0; i < c.partialCount; ++i) {
                const size_t row = static_cast<size_t>(c.partial[i].first) - kOffset;
                ASSERT_LT(row, partial.size());
                partial[row].push_back(c.partial[i].second);
            }
            for (size_t r = 0; r < crossings.size(); ++r) {
                ASSERT_EQ(c.rowCounts[kOffset + r].first, crossings[r].size());
                ASSERT_EQ(c.rowCounts[kOffset + r].second, partial[r].size());
            }
            ASSERT_TRUE(prepared.Prepare(kHeight, kWidth, options));
            const SR_ScanLineContainer* sl = prepared.GetScanLines();
            ASSERT_EQ(sl->firstRow, first);
            ASSERT_EQ(sl->rowCount, count);
            for (int i = 0; i < count; ++i) {
                std::vector<float>& x = crossings[static_cast<size_t>(i)];
                SR_ScanLineContainer::SortCrossings(x.data(), x.data() + x.size());
                const std::vector<SR_PartialSegment>& seg = partial[static_cast<size_t>(i)];
                const SR_ScanLine line = sl->Line(i);
                ASSERT_EQ(line.GetCrossingCount(), x.size()) << "row " << i;
                ASSERT_EQ(line.GetPartialSegmentCount(), seg.size()) << "row " << i;
                for (size_t j = 0; j < x.size(); ++j) {
                    const float y = line.GetCrossing(j);
                    EXPECT_EQ(std::memcmp(&x[j], &y, sizeof y), 0) << "row " << i << " crossing " << j;
                }
                for (size_t j = 0; j < seg.size(); ++j)
                    EXPECT_EQ(std::memcmp(&seg[j], &line.GetPartialSegment(j), sizeof seg[j]), 0)
                        << "row " << i << " segment " << j;
                rowsCompared += !x.empty() || !seg.empty();
            }
        }
    EXPECT_GT(rowsCompared, 1000);
}

// Edges enter eight rows at a time where the build can: the rows are those
// entered one at a time, bit for bit, for long and short edges, steep and
// shallow, off the canvas, and with points not a number or infinite.
TEST(SoftwareRasterPolygonRows, EightRowsAtATimeAreThoseOneAtATime)
{
    constexpr int kHeight = 120, kWidth = 90;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Outline> table = {
        {{10, 2}, {80, 3}, {60, 110}, {11, 100}},
        {{-30, -20}, {120, 40}, {45, 150}},
        {{40, 0.5f}, {40.001f, 117.5f}, {41, 60}},                          // nearly upright
        {{-1e6f, 10}, {1e6f, 13}, {0, 100}},                                // nearly level, far off
        {{5, 5}, {nan, 80}, {70, 20}},
        {{5, 5}, {inf, 90}, {70, 20}, {-inf, 60}},
        {{89.9f, 0.25f}, {0.1f, 119.75f}, {0.1f, 0.25f}},
        {{30, 10}, {31, 100}, {32, 10}, {33, 100}, {34, 10}},             // thin spikes
        {{1e-20f, 3}, {-1e-20f, 100}, {50, 50}},
        {{10, 30}, {10, 30.5f}, {80, 31}, {80, 70}},
    };
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(-20.0f, 130.0f);
    for (int k = 0; k < 60; ++k) {
        Outline o;
        for (int i = 0, n = 3 + k % 6; i < n; ++i)
            o.emplace_back(u(rng), u(rng));
        table.push_back(o);
    }
    int rowsCompared = 0;
    for (size_t k = 0; k < table.size(); ++k)
        for (bool aa : {true, false}) {
            SCOPED_TRACE(testing::Message() << "shape " << k << ", anti-aliasing " << aa);
            SR_Options options;
            options.edgeAntiAliasing = aa;
            SR_Polygon wide(k % 2 == 1, new SR_ConstantShader(SR_Colour(1, 2, 3, 1)));
            SR_Polygon single(k % 2 == 1, new SR_ConstantShader(SR_Colour(1, 2, 3, 1)));
            for (const SR_Point& p : table[k]) {
                wide.Add(p.x, p.y);
                single.Add(p.x, p.y);
            }
            SR_Polygon::SetEightRowsAtATime(false);
            const bool prepared = single.Prepare(kHeight, kWidth, options);
            SR_Polygon::SetEightRowsAtATime(true);
            ASSERT_EQ(wide.Prepare(kHeight, kWidth, options), prepared);
            if (!prepared)
                continue;
            const SR_ScanLineContainer* a = wide.GetScanLines();
            const SR_ScanLineContainer* b = single.GetScanLines();
            ASSERT_EQ(a->firstRow, b->firstRow);
            ASSERT_EQ(a->rowCount, b->rowCount);
            ASSERT_EQ(a->crossings.size(), b->crossings.size());
            ASSERT_EQ(a->partial.size(), b->partial.size());
            EXPECT_EQ(std::memcmp(a->starts.data(), b->starts.data(), a->starts.size() * sizeof(a->starts[0])), 0);
            EXPECT_EQ(std::memcmp(a->crossings.data(), b->crossings.data(), a->crossings.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(a->partial.data(), b->partial.data(), a->partial.size() * sizeof(SR_PartialSegment)),
                      0);
            EXPECT_EQ(wide.GetEdgeCount(), single.GetEdgeCount());
            rowsCompared += a->rowCount;
        }
    EXPECT_GT(rowsCompared, 5000);
}

// Laying out the rows puts a row's two crossings in order without a jump:
// each row's crossings are those entered, ordered bit for bit as
// SortCrossings orders them, for pairs in either order, equal, signed zeros
// and not a number, with and without bounds noted.
TEST(SoftwareRasterPolygonRows, LaidOutPairsAreSortedAsSortCrossings)
{
    constexpr int kHeight = 20, kWidth = 30;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> pairs = {
        {3, 7}, {7, 3}, {5, 5}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {nan, 4}, {4, nan}, {inf, -inf}, {-inf, inf}};
    int pairsCompared = 0;
    for (const auto& [xa, xb] : pairs)
        for (bool shaded : {false, true}) {
            SCOPED_TRACE(testing::Message() << xa << ", " << xb << (shaded ? ", shaded" : ""));
            // Two upright sides: every row from 3 to 9 enters xa, then xb.
            const Outline o = {{xa, 2}, {xa, 9}, {xb, 9}, {xb, 2}};
            SR_Polygon collected(false, nullptr);
            SR_Polygon prepared(false, shaded ? new SR_ConstantShader(SR_Colour(1, 2, 3, 1)) : nullptr);
            for (const SR_Point& p : o) {
                collected.Add(p.x, p.y);
                prepared.Add(p.x, p.y);
            }
            SR_ScanLineContainer::Collector& c = SR_ScanLineContainer::Local();
            c.crossingCount = c.partialCount = 0;
            int first = 0, count = 0;
            ASSERT_TRUE(collected.Collect(kHeight, kWidth, SR_Options(), c, 0, first, count));
            std::vector<std::vector<float>> rows(static_cast<size_t>(count));
            for (size_t i = 0; i < c.crossingCount; ++i)
                rows[static_cast<size_t>(c.crossings[i].first)].push_back(c.crossings[i].second);
            ASSERT_TRUE(prepared.Prepare(kHeight, kWidth, SR_Options()));
            const SR_ScanLineContainer* sl = prepared.GetScanLines();
            ASSERT_EQ(sl->rowCount, count);
            for (int i = 0; i < count; ++i) {
                std::vector<float>& x = rows[static_cast<size_t>(i)];
                SR_ScanLineContainer::SortCrossings(x.data(), x.data() + x.size());
                const SR_ScanLine line = sl->Line(i);
                ASSERT_EQ(line.GetCrossingCount(), x.size()) << "row " << i;
                for (size_t j = 0; j < x.size(); ++j) {
                    const float y = line.GetCrossing(j);
                    EXPECT_EQ(std::memcmp(&x[j], &y, sizeof y), 0) << "row " << i << " crossing " << j;
                }
                pairsCompared += x.size() == 2;
            }
        }
    EXPECT_GT(pairsCompared, 100);
}
