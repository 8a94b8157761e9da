#include "canvas/software/SR_Polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// One row of a polygon's scan conversion: crossings (sorted) and partial
// segments in the order the edges were entered.
struct PlainRow {
    std::vector<float> crossings;
    std::vector<SR_PartialSegment> partial;
};

// The scan conversion written the plain way: every edge row by row straight
// into lists of its rows, each row's crossings sorted at the end.
struct PlainScan {
    int base = 0;
    int end = 0;
    float width = 0.0f;
    bool antiAliasing = true;
    std::vector<PlainRow> rows;
    size_t edgeCount = 0;

    void Edge(const SR_Point& p, const SR_Point& q)
    {
        const int E = end;
        const float ymin = std::min(p.y, q.y), ymax = std::max(p.y, q.y);
        const float xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x);
        if (!(ymin < static_cast<float>(E) && ymax >= 0.0f))
            return;
        const int last = SR_ClampedInt(ymax, 0, E - 1);
        int first = ymin < 0.0f ? 0 : SR_ClampedInt(ymin, 0, E - 1);
        if (first < base)
            first = base;
        if (p.x == q.x) {
            if (first > 0 || ymin >= 0.0f)
                ++first;
            for (int k = first; k <= last; ++k)
                rows[static_cast<size_t>(k - base)].crossings.push_back(p.x);
            return;
        }
        if (p.y != q.y) {
            const SR_Segment seg{&p, &q};
            const float m = seg.M();
            const float b = seg.B();
            const SR_PartialSegmentInfo info{q.x > p.x ? 1.0f : -1.0f, m, b};
            bool used = false;
            for (int k = first; k <= last; ++k) {
                PlainRow& row = rows[static_cast<size_t>(k - base)];
                const float fk = static_cast<float>(k);
                float w = (fk - b) / m;
                if (ymin < fk)
                    row.crossings.push_back(w);
                if (!antiAliasing)
                    continue;
                float w2 = w + 1.0f / m;
                if (w2 < w)
                    std::swap(w, w2);
                if (!(width >= w && w2 > 0.0f && w2 != w))
                    continue;
                const float x0 = std::max(xmin, w);
                const float x1 = std::min(xmax, w2);
                if (static_cast<double>(x1) - static_cast<double>(x0) > 0.01) {
                    row.partial.push_back(SR_PartialSegment{x0, x1, info});
                    used = true;
                }
            }
            if (used)
                ++edgeCount;
            return;
        }
        if (antiAliasing && width >= xmin && xmax >= 0.0f &&
            static_cast<double>(xmax) - static_cast<double>(xmin) > 0.01) {
            ++edgeCount;
            const SR_PartialSegmentInfo info{q.x > p.x ? 1.0f : -1.0f, 0.0f, p.y};
            rows[static_cast<size_t>(first - base)].partial.push_back(SR_PartialSegment{xmin, xmax, info});
        }
    }

    void Run(const SR_Polygon& poly, bool reverse)
    {
        for (const std::vector<SR_Point>& o : poly.GetOutlines()) {
            const size_t n = o.size();
            for (size_t i = 0; i < n; ++i) {
                const SR_Point& p = o[i];
                const SR_Point& q = o[(i + 1) % n];
                if (reverse)
                    Edge(q, p);
                else
                    Edge(p, q);
            }
        }
        for (PlainRow& r : rows) {
            std::vector<float>& c = r.crossings;
            if (c.size() > 2)
                std::sort(c.begin(), c.end());
            else if (c.size() == 2 && c[1] < c[0])
                std::swap(c[0], c[1]);
        }
    }
};

bool SameBits(const void* a, const void* b, size_t bytes) { return bytes == 0 || std::memcmp(a, b, bytes) == 0; }

struct Shape {
    std::vector<std::vector<SR_Point>> outlines;
    bool reverse = false;
    bool antiAliasing = true;
};

// Prepares the shape as a polygon on a canvas of height x width and checks
// every row against the plain scan conversion, bit for bit and in order.
void ExpectSameRows(const Shape& shape, int height, int width, const std::string& what)
{
    SR_Polygon poly(shape.reverse, nullptr);
    for (const std::vector<SR_Point>& o : shape.outlines) {
        poly.OpenOutline();
        for (const SR_Point& p : o)
            poly.Add(p.x, p.y);
        poly.CloseOutline();
    }
    SR_Options options;
    options.edgeAntiAliasing = shape.antiAliasing;
    const bool prepared = poly.Prepare(height, width, options);
    const int first = std::max(poly.GetFirstRow(), 0);
    const long long end = std::min<long long>(height, static_cast<long long>(poly.GetLastRow()) + 1);
    ASSERT_EQ(prepared, poly.GetFirstRow() < height && end > first) << what;
    if (!prepared)
        return;
    const SR_ScanLineContainer* sl = poly.GetScanLines();
    ASSERT_NE(sl, nullptr) << what;
    ASSERT_EQ(sl->firstRow, first) << what;
    ASSERT_EQ(sl->rowCount, static_cast<int>(end - first)) << what;
    PlainScan plain;
    plain.base = first;
    plain.end = static_cast<int>(end);
    plain.width = static_cast<float>(width);
    plain.antiAliasing = shape.antiAliasing;
    plain.rows.resize(static_cast<size_t>(sl->rowCount));
    plain.Run(poly, shape.reverse);
    EXPECT_EQ(poly.GetEdgeCount(), plain.edgeCount) << what;
    size_t crossings = 0, partial = 0;
    for (int i = 0; i < sl->rowCount; ++i) {
        const SR_ScanLine line = sl->Line(i);
        const PlainRow& want = plain.rows[static_cast<size_t>(i)];
        crossings += want.crossings.size();
        partial += want.partial.size();
        ASSERT_EQ(line.GetCrossingCount(), want.crossings.size()) << what << " row " << first + i;
        ASSERT_EQ(line.GetPartialSegmentCount(), want.partial.size()) << what << " row " << first + i;
        for (size_t k = 0; k < want.crossings.size(); ++k) {
            const float got = line.GetCrossing(k);
            EXPECT_TRUE(SameBits(&got, &want.crossings[k], sizeof got))
                << what << " row " << first + i << " crossing " << k << ": " << got << " vs " << want.crossings[k];
        }
        for (size_t k = 0; k < want.partial.size(); ++k)
            EXPECT_TRUE(SameBits(&line.GetPartialSegment(k), &want.partial[k], sizeof(SR_PartialSegment)))
                << what << " row " << first + i << " segment " << k;
    }
    EXPECT_EQ(sl->crossings.size(), crossings) << what;
    EXPECT_EQ(sl->partial.size(), partial) << what;
}

} // namespace

// The rows a polygon's preparation lays out hold what entering its edges
// row by row into per-row lists gives: same crossings (sorted), same partial
// segments in the edges' order, bit for bit, for awkward outlines (vertical
// and horizontal edges, points on row boundaries, equal and signed-zero
// crossings, NaN, infinities, far-off points), both directions, with and
// without edge antialiasing, one polygon after another on the same thread
// (the collecting room grows inside a polygon too).
TEST(SoftwareRasterPrepare, RowsMatchThePlainScanConversion)
{
    constexpr int kHeight = 48, kWidth = 64;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Shape> shapes;
    // Hand-made cases.
    shapes.push_back({{{{1, 1}, {5, 1}, {5, 5}, {1, 5}}}, false, true});                       // square, vertical edges
    shapes.push_back({{{{1, 1}, {5, 1}, {5, 5}, {1, 5}}}, true, true});                        // reversed
    shapes.push_back({{{{0, 0}, {64, 0}, {64, 48}, {0, 48}}}, false, false});                  // the canvas, no antialiasing
    shapes.push_back({{{{-0.0f, 2}, {0.0f, 9}, {3, 9.5f}}}, false, true});                     // signed zeros
    shapes.push_back({{{{-0.0f, 2}, {-0.0f, 9}, {0.0f, 9}, {0.0f, 2}}}, false, true});         // -0 and +0 in a row
    shapes.push_back({{{{-0.0f, 2}, {-0.0f, 9}, {0.0f, 9}, {0.0f, 2}}}, true, true});
    shapes.push_back({{{{10, -5}, {20, 60}, {30, -5}}, {{12, 3}, {28, 3}, {20, 40}}}, false, true});  // crossings meet
    shapes.push_back({{{{5, 5}, {nan, 20}, {30, 10}}}, false, true});                          // NaN point
    shapes.push_back({{{{5, 5}, {inf, 20}, {30, 10}, {-inf, 30}}}, false, true});              // infinities
    shapes.push_back({{{{1e30f, -1e30f}, {-1e30f, 1e30f}, {3, 3}}}, true, true});               // far off
    shapes.push_back({{{{-20, -20}, {-10, -20}, {-10, -5}}}, false, true});                    // wholly above
    shapes.push_back({{{{2, 47.999f}, {40, 48.001f}, {20, 1e-7f}}}, false, true});             // near the bottom
    shapes.push_back({{{{0.5f, 3}, {60.5f, 3.0000005f}, {30, 44}}}, false, true});             // nearly flat
    shapes.push_back({{{{-100, 10}, {200, 10}, {200, 11}, {-100, 11}}}, false, true});         // wider than the canvas
    // Random outlines, their coordinates often on a coarse grid so that edges
    // are vertical or horizontal and crossings coincide.
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto coordinate = [&](float lo, float hi) {
        const float v = lo + (hi - lo) * u(rng);
        const float pick = u(rng);
        if (pick < 0.35f)
            return std::round(v);
        if (pick < 0.5f)
            return std::round(v * 2.0f) / 2.0f;
        if (pick < 0.51f)
            return nan;
        if (pick < 0.52f)
            return u(rng) < 0.5f ? -1e20f : 1e20f;
        return v;
    };
    for (int n = 0; n < 600; ++n) {
        Shape s;
        s.reverse = u(rng) < 0.5f;
        s.antiAliasing = u(rng) < 0.85f;
        const int outlines = 1 + static_cast<int>(u(rng) * 3.0f);
        for (int o = 0; o < outlines; ++o) {
            std::vector<SR_Point> pts;
            const int count = 3 + static_cast<int>(u(rng) * (n % 50 == 49 ? 400.0f : 12.0f));
            for (int k = 0; k < count; ++k)
                pts.emplace_back(coordinate(-20.0f, kWidth + 20.0f), coordinate(-20.0f, kHeight + 20.0f));
            s.outlines.push_back(pts);
        }
        shapes.push_back(s);
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        ExpectSameRows(shapes[i], kHeight, kWidth, "shape " + std::to_string(i));
}
