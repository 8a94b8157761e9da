#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_SamplingMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

// A stroke's row, as the stroke draws it (most pieces' rows straight into the
// line), against its pieces' rows shaded one after another by the scan line:
// the same masks, the same touched range and the same reaches noted.

namespace {

constexpr int W = 120, H = 64;

struct Stroke {
    float halfWidth;
    bool round;
    std::vector<SR_Point> points;
};

const std::vector<Stroke>& Strokes()
{
    static const std::vector<Stroke> strokes = {
        {3.0f, false, {{4, 4}, {30, 40}, {40, 6}, {60, 38}}},                  // zig-zag, mitred
        {2.5f, true, {{8, 50}, {50, 20}, {52, 44}, {90, 10}}},                 // round ends and joins
        {0.5f, false, {{-10, 20}, {130, 23}, {-5, 30}}},                        // thin and shallow, off both sides
        {5.5f, true, {{70, -6}, {72, 70}}},                                     // wide and steep, cut at top and bottom
        {1.5f, false, {{20, 30}, {100, 30.5f}, {20, 31}, {100, 31.5f}}},        // folded onto itself
        {6.0f, false, {{2, 10}, {118, 16}, {4, 24}}},                           // wide and shallow
        {4.0f, false, {{30, 5}, {30, 60}, {90, 60}, {90.5f, 5}}},               // upright and level sides
        {1.0f, true, {{10.3f, 3.7f}, {17.9f, 58.2f}, {25.1f, 3.3f}, {33.6f, 58.9f}}},  // thin and steep
        {2.2f, false, {{-4, 40}, {60, 47.3f}, {121, 39.1f}}},                   // off the left and right edges
        {3.7f, true, {{100, 50}, {80, 12}, {112, 30}, {60, 58}, {100, 50}}},    // closed, crossing itself
    };
    return strokes;
}

std::unique_ptr<SR_PolyLine> Make(const Stroke& k)
{
    auto l = std::make_unique<SR_PolyLine>(k.halfWidth, nullptr, k.round);
    for (const SR_Point& p : k.points)
        l->Add(p);
    return l;
}

bool SameMask(const SR_SamplingMask& a, const SR_SamplingMask& b)
{
    if (a.GetState() != b.GetState())
        return false;
    return !a.IsPartial() || std::memcmp(a.Words(), b.Words(), 8 * sizeof(uint32_t)) == 0;
}

// The stroke's rows (into an empty line, after other's row, and over a row
// with every fullStep-th pixel full from column row mod fullMod on) against
// its pieces, prepared again on their own, shaded one after another: the
// same masks, touched range and reaches. Counts the partial and full masks.
void CheckRowsAgainstPieces(SR_PolyLine& stroke, const SR_PolyLine& other, int fullMod, int fullStep, int& partial,
                            int& full)
{
    std::vector<std::unique_ptr<SR_Polygon>> pieces;
    for (const std::vector<SR_Point>& outline : stroke.GetPieceOutlines(H, W)) {
        pieces.push_back(std::make_unique<SR_Polygon>(false, nullptr));
        for (const SR_Point& q : outline)
            pieces.back()->Add(q.x, q.y);
        pieces.back()->Prepare(H, W, SR_Options());
    }
    for (int before = 0; before < 3; ++before)
        for (int row = 0; row < H; ++row) {
            SR_Sampling s(W, 0, false, true, nullptr);
            s.Reset(row);
            if (before == 2)
                for (int c = row % fullMod; c < W; c += fullStep) {
                    SR_SamplingMask m;
                    m.SetFull();
                    s.AddNoAlpha(c, m, SR_Colour(1, 2, 3, 1));
                }
            SR_MaskLine direct(W, row), general(W, row);
            direct.KeepReaches();
            general.KeepReaches();
            if (before == 1) {
                other.CalcCoverage(direct, &s);
                other.CalcCoverage(general, &s);
            }
            stroke.CalcCoverage(direct, &s);
            for (const std::unique_ptr<SR_Polygon>& p : pieces)
                if (const SR_ScanLineContainer* rows = p->GetScanLines())
                    if (row >= rows->firstRow && row < rows->firstRow + rows->rowCount)
                        rows->Line(row - rows->firstRow).Shade(general, &s);
            SCOPED_TRACE(testing::Message() << "row " << row << ", before " << before);
            ASSERT_EQ(direct.GetFirst(), general.GetFirst());
            ASSERT_EQ(direct.GetLast(), general.GetLast());
            for (int c = 0; c < W; ++c) {
                ASSERT_TRUE(SameMask(direct[c], general[c])) << "column " << c;
                partial += direct[c].IsPartial();
                full += direct[c].IsFull();
            }
            const std::vector<std::pair<int, int>>* a = direct.MergedReaches();
            const std::vector<std::pair<int, int>>* b = general.MergedReaches();
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                ASSERT_EQ(*a, *b);
            }
        }
}

} // namespace

TEST(SoftwareRasterStrokeRows, RowsMatchTheirPiecesShadedOneAfterAnother)
{
    // Another stroke's row drawn first in some runs: pieces then meet what
    // the line already holds.
    const std::unique_ptr<SR_PolyLine> other = Make({2.0f, false, {{0, 2}, {119, 61}}});
    ASSERT_TRUE(other->Prepare(H, W, SR_Options()));
    int partial = 0, full = 0;
    for (const Stroke& k : Strokes()) {
        const std::unique_ptr<SR_PolyLine> stroke = Make(k);
        ASSERT_TRUE(stroke->Prepare(H, W, SR_Options()));
        SCOPED_TRACE(testing::Message() << "half width " << k.halfWidth);
        ASSERT_NO_FATAL_FAILURE(CheckRowsAgainstPieces(*stroke, *other, 5, 4, partial, full));
    }
    EXPECT_GT(partial, 5000);
    EXPECT_GT(full, 5000);
}

// Strokes prepared on one thread share the room their pieces are built in:
// each stroke's rows are the same as when it is the first prepared on a
// thread of its own, whatever came before it (long round arcs, mitres,
// pieces off the canvas).
TEST(SoftwareRasterStrokeRows, RowsDoNotDependOnTheStrokesPreparedBefore)
{
    std::vector<std::unique_ptr<SR_PolyLine>> alone, after;
    for (const Stroke& k : Strokes()) {
        alone.push_back(Make(k));
        bool prepared = false;
        std::thread([&] { prepared = alone.back()->Prepare(H, W, SR_Options()); }).join();
        ASSERT_TRUE(prepared);
    }
    const std::unique_ptr<SR_PolyLine> first = Make({9.0f, true, {{-20, 30}, {60, -15}, {140, 40}, {60, 90}}});
    first->Prepare(H, W, SR_Options());
    for (const Stroke& k : Strokes()) {
        after.push_back(Make(k));
        ASSERT_TRUE(after.back()->Prepare(H, W, SR_Options()));
    }
    int partial = 0;
    for (size_t i = 0; i < alone.size(); ++i)
        for (int row = 0; row < H; ++row) {
            SR_Sampling s(W, 0, false, true, nullptr);
            s.Reset(row);
            SR_MaskLine a(W, row), b(W, row);
            alone[i]->CalcCoverage(a, &s);
            after[i]->CalcCoverage(b, &s);
            SCOPED_TRACE(testing::Message() << "stroke " << i << ", row " << row);
            ASSERT_EQ(a.GetFirst(), b.GetFirst());
            ASSERT_EQ(a.GetLast(), b.GetLast());
            for (int c = 0; c < W; ++c) {
                ASSERT_TRUE(SameMask(a[c], b[c])) << "column " << c;
                partial += a[c].IsPartial();
            }
        }
    EXPECT_GT(partial, 1000);
}

#if defined(__SSE2__) && defined(__x86_64__)
namespace {
__attribute__((target("avx2"))) bool LaneHeights(float& g0, float slope, int first, int count, uint8_t* heights)
{
    return sr_mask::LaneHeightsAvx2(g0, slope, first, count, heights);
}
} // namespace

// The heights strokes walk their edges with (all lanes at once) against the
// walk one sub-column at a time: walks of every length and first sub-column,
// from values across the row, its edges and beyond, give the same outcome,
// heights and value after the walk.
TEST(SoftwareRasterStrokeRows, LaneHeightsMatchTheWalkBySubColumn)
{
    if (!sr_mask::kHasAvx2)
        GTEST_SKIP() << "the processor lacks AVX2";
    const float inf = std::numeric_limits<float>::infinity();
    const float slopes[] = {2.5f, -2.5f, 0.93f, -0.93f, 7.0f, -7.0f, 0.125f, -1.0f / 3.0f, 1.0f, 0.0f, 40.0f, -0.0625f};
    std::vector<float> starts = {16.0f, std::nextafter(16.0f, 0.0f), -1.0f, std::nextafter(-1.0f, 0.0f), 0.0f, -0.0f,
                                 15.0f, inf, -inf, std::nanf("")};
    for (float g0 = -1.6f; g0 < 17.5f; g0 += 0.37f)
        starts.push_back(g0);
    int inside = 0, outside = 0;
    for (int first = 0; first < 16; ++first)
        for (int count = 1; first + count <= 16; ++count)
            for (float slope : slopes)
                for (float g0 : starts) {
                    alignas(16) uint8_t a[16], b[16];
                    std::memset(a, 0xAB, sizeof a);
                    float ga = g0, gb = g0;
                    const bool ra = LaneHeights(ga, slope, first, count, a);
                    const bool rb = SR_EdgeHeightsBySubColumn(gb, slope, first, count, b);
                    ASSERT_EQ(ra, rb) << g0 << " " << slope << " " << first << " " << count;
                    if (!ra) {
                        ++outside;
                        continue;
                    }
                    ++inside;
                    ASSERT_EQ(std::memcmp(a, b, 16), 0) << g0 << " " << slope << " " << first << " " << count;
                    ASSERT_EQ(std::memcmp(&ga, &gb, sizeof ga), 0) << g0 << " " << slope << " " << first << " " << count;
                }
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 5000);
}
#endif

namespace {

// Random strokes in the canvas and across its sides: short pieces, sharp
// turns and wide round joins give rows whose edges share columns.
std::vector<Stroke> RandomStrokes(unsigned seed, int count)
{
    std::vector<Stroke> strokes;
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        Stroke k{0.3f + 6.0f * next(), i % 2 == 0, {}};
        float x = -10.0f + (W + 20) * next(), y = -10.0f + (H + 20) * next();
        const int points = 2 + static_cast<int>(6 * next());
        const float reach = i % 3 == 0 ? 4.0f : 40.0f;
        for (int p = 0; p < points; ++p) {
            k.points.push_back({x, y});
            x += (next() - 0.5f) * 2.0f * reach;
            y += (next() - 0.5f) * 2.0f * reach;
        }
        strokes.push_back(std::move(k));
    }
    return strokes;
}

} // namespace

// Random strokes' rows against their pieces' rows shaded one after another
// (into an empty line, one another stroke reached first, and over a row
// partly full): the same masks, touched range and reaches.
TEST(SoftwareRasterStrokeRows, RandomRowsMatchTheGeneralWay)
{
    const std::unique_ptr<SR_PolyLine> other = Make({2.0f, false, {{0, 2}, {119, 61}}});
    ASSERT_TRUE(other->Prepare(H, W, SR_Options()));
    int partial = 0, full = 0;
    for (const Stroke& k : RandomStrokes(2027, 120)) {
        const std::unique_ptr<SR_PolyLine> stroke = Make(k);
        if (!stroke->Prepare(H, W, SR_Options()))
            continue;
        SCOPED_TRACE(testing::Message() << "half width " << k.halfWidth << ", first point " << k.points[0].x << " "
                                        << k.points[0].y);
        ASSERT_NO_FATAL_FAILURE(CheckRowsAgainstPieces(*stroke, *other, 3, 5, partial, full));
    }
    EXPECT_GT(partial, 20000);
}
