#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Sampling.h"

#include "core/geometry/VS_RGBA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

SR_SamplingMask Full()
{
    SR_SamplingMask m;
    m.SetFull();
    return m;
}

SR_SamplingMask LeftHalf()
{
    SR_SamplingMask m;
    m.SetLastColumn(8);
    return m;
}

SR_SamplingMask RightHalf()
{
    SR_SamplingMask m;
    m.SetLastColumnRight(8);
    return m;
}

const SR_Colour kRed(0, 0, 255, 1), kBlue(255, 0, 0, 1), kHalfRed(0, 0, 127.5f, 0.5f);

} // namespace

TEST(SoftwareRasterColour, ClampCopyCompose)
{
    EXPECT_EQ(ClampValue8(1.0f), 255);
    EXPECT_EQ(ClampValue8(2.0f), 255);
    EXPECT_EQ(ClampValue8(0.5f), 127);
    EXPECT_EQ(ClampValue8(0.0f), 0);
    EXPECT_EQ(ClampValue8(-1.0f), 0);
    EXPECT_EQ(ClampValue16(1.0f), 32767);
    EXPECT_EQ(ClampValue16(0.5f), 16383);
    EXPECT_EQ(ClampValue16(-0.5f), 0);

    unsigned char px[4] = {9, 8, 7, 6};
    SR_Colour(10, 20, 30, 0).Copy(px, 0, 1, 2, 3);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[0], 9);  // colour channels untouched at alpha 0
    EXPECT_EQ(px[2], 7);

    unsigned char stored[3] = {255, 0, 0};
    kHalfRed.Compose(stored, 0, 1, 2);
    EXPECT_EQ(stored[0], 255);

    const SR_Colour fromRgba(VS_RGBA(200, 100, 50, 51));
    EXPECT_FLOAT_EQ(fromRgba.alpha, 0.2f);
    EXPECT_FLOAT_EQ(fromRgba.red, 40.0f);
    const SR_ColourNonPreMul straight(VS_RGBA(200, 100, 50, 51));
    EXPECT_FLOAT_EQ(straight.red, 200.0f);
    int16_t deep[4] = {0, 0, 0, 0};
    SR_Colour(0, 0, 127.5f, 0.5f).Copy(deep, 0, 1, 2, 3);
    EXPECT_EQ(deep[0], 32767);
    EXPECT_EQ(deep[3], 16383);
}

// A translucent red in front of an opaque blue, in exact and screen-door mode.
TEST(SoftwareRasterSampling, WorkedExampleBothModes)
{
    for (bool exact : {true, false}) {
        SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(1) : nullptr;
        SR_Sampling s(1, 0, exact, true, pool);
        s.Reset(0);
        SR_SamplingMask m = Full();
        s.AddWithAlpha(0, m, kHalfRed);
        m = Full();
        s.AddWithAlpha(0, m, kBlue);
        const SR_Colour k = s.PixelColour(0);
        EXPECT_FLOAT_EQ(k.red, 127.5f) << exact;
        EXPECT_FLOAT_EQ(k.blue, 127.5f) << exact;
        EXPECT_FLOAT_EQ(k.alpha, 1.0f) << exact;
        unsigned char px[3] = {1, 2, 3};
        s.Compose(SR_Options(), px, 3, 0, 1, 2, 255);
        EXPECT_EQ(px[0], 127);
        EXPECT_EQ(px[1], 0);
        EXPECT_EQ(px[2], 127);
        SR_Sampling::DeletePool(pool);
    }
}

TEST(SoftwareRasterSampling, HalfPixelWithAndWithoutKeepAlpha)
{
    SR_Sampling s(1, 0, false, true, nullptr);
    s.Reset(0);
    SR_SamplingMask m = LeftHalf();
    s.AddNoAlpha(0, m, kRed);
    SR_Options keep;
    keep.keepAlpha = true;
    unsigned char a[4] = {0, 0, 0, 0};
    s.Compose(keep, a, 4, 0, 1, 2, 3);
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[3], 127);
    unsigned char w[4] = {255, 255, 255, 255};
    s.Compose(SR_Options(), w, 4, 0, 1, 2, 3);
    EXPECT_EQ(w[0], 255);
    EXPECT_EQ(w[1], 127);
    EXPECT_EQ(w[2], 127);
    EXPECT_EQ(w[3], 255);
}

TEST(SoftwareRasterSampling, EmptyRowsAndAlphaZero)
{
    SR_Sampling s(2, 0, false, true, nullptr);
    s.Reset(0);
    SR_SamplingMask m = Full();
    s.AddWithAlpha(0, m, SR_Colour(10, 10, 10, 0));
    EXPECT_TRUE(s.IsRowEmpty());
    unsigned char px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SR_Options keep;
    keep.keepAlpha = true;
    s.Compose(keep, px, 4, 0, 1, 2, 3);
    EXPECT_EQ(px[3], 4);
    EXPECT_EQ(px[7], 8);
    s.Compose(SR_Options(), px, 4, 0, 1, 2, 3);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[0], 1);
    unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    s.Compose(SR_Options(), rgb, 3, 0, 1, 2, 255);
    EXPECT_EQ(rgb[5], 6);
}

TEST(SoftwareRasterSampling, ComplementaryHalvesAndFull)
{
    SR_Sampling s(2, 0, false, true, nullptr);
    s.Reset(0);
    SR_SamplingMask l = LeftHalf(), r = RightHalf();
    s.AddNoAlpha(0, l, kRed);
    s.AddNoAlpha(0, r, kBlue);
    const SR_Colour k = s.PixelColour(0);
    EXPECT_FLOAT_EQ(k.red, 127.5f);
    EXPECT_FLOAT_EQ(k.blue, 127.5f);
    EXPECT_FLOAT_EQ(k.alpha, 1.0f);
    EXPECT_TRUE(s.GetSubPixel(0).mask.IsFull());
    EXPECT_FALSE(s.Full());
    SR_SamplingMask f = Full();
    s.AddNoAlpha(1, f, kRed);
    EXPECT_TRUE(s.Full());
    f = Full();
    s.AddNoAlpha(1, f, kBlue);  // behind an opaque pixel: nothing
    EXPECT_FLOAT_EQ(s.PixelColour(1).blue, 0.0f);
}

TEST(SoftwareRasterSampling, TwoTranslucentObjectsAndFlatten)
{
    for (bool flatten : {false, true}) {
        SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(4);
        SR_Sampling s(1, 0, true, true, pool);
        s.Reset(0);
        s.SetFlattenActive(flatten);
        SR_SamplingMask m = Full();
        s.AddWithAlpha(0, m, kHalfRed);
        m = Full();
        s.AddWithAlpha(0, m, SR_Colour(127.5f, 0, 0, 0.5f));
        s.SetFlattenActive(false);
        const SR_Colour k = s.PixelColour(0);
        EXPECT_FLOAT_EQ(k.alpha, flatten ? 0.5f : 0.75f) << flatten;
        EXPECT_FLOAT_EQ(k.red, 127.5f);
        EXPECT_FLOAT_EQ(k.blue, flatten ? 0.0f : 63.75f);
        if (!flatten) {
            // The first fragment lies wholly under the second colour: it
            // takes the mixed colour, and no other fragment is made.
            const SR_TransparencySubPixel* f = s.GetFragments(0);
            ASSERT_NE(f, nullptr);
            EXPECT_FLOAT_EQ(f->mask.Coverage(), 1.0f);
            EXPECT_FLOAT_EQ(f->colour.alpha, 0.75f);
            EXPECT_EQ(f->next, nullptr);
        }
        SR_Sampling::DeletePool(pool);
    }
}

// Translucent colours over fragments that lie wholly, partly or not at all
// under them give the colour of drawing them in turn: fragments split where
// a colour covers only part of them, and the pixel sums every share.
TEST(SoftwareRasterSampling, TranslucentLayersOverFragments)
{
    SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(8);
    SR_Sampling s(1, 0, true, true, pool);
    s.Reset(0);
    SR_SamplingMask m = LeftHalf();
    s.AddWithAlpha(0, m, SR_Colour(0, 0, 255 * 0.5f, 0.5f));  // red, half, left
    m = Full();
    s.AddWithAlpha(0, m, SR_Colour(255 * 0.5f, 0, 0, 0.5f));  // blue, half, everywhere
    m = Full();
    s.AddWithAlpha(0, m, SR_Colour(0, 255 * 0.25f, 0, 0.25f));  // green, quarter, everywhere
    // Left half: red over blue over green; right half: blue over green.
    // Alpha: left 1 - 0.5 * 0.5 * 0.75, right 1 - 0.5 * 0.75; the pixel averages them.
    const SR_Colour k = s.PixelColour(0);
    EXPECT_NEAR(k.alpha, 0.5f * (1 - 0.1875f) + 0.5f * (1 - 0.375f), 1e-5f);
    EXPECT_NEAR(k.red, 0.5f * 127.5f, 1e-3f);
    EXPECT_NEAR(k.blue, 0.5f * (0.5f * 127.5f) + 0.5f * 127.5f, 1e-3f);
    EXPECT_NEAR(k.green, 0.5f * (0.25f * 63.75f) + 0.5f * (0.5f * 63.75f), 1e-3f);
    // An opaque colour behind fills what is left.
    m = Full();
    s.AddNoAlpha(0, m, SR_Colour(255, 255, 255, 1));
    const SR_Colour white = s.PixelColour(0);
    EXPECT_NEAR(white.alpha, 1.0f, 1e-5f);
    EXPECT_NEAR(white.green, k.green + 255 * (1 - k.alpha), 1e-3f);
    SR_Sampling::DeletePool(pool);
}

TEST(SoftwareRasterSampling, UntouchedClippingColumnReceivesNothing)
{
    SR_Sampling s(3, 0, false, true, nullptr);
    s.Reset(0);
    SR_MaskLine forbid(3, 0);
    forbid.Touch(1, 1);  // column 1 allowed entirely (empty forbidden mask)
    s.PushMask(forbid);
    for (int c = 0; c < 3; ++c) {
        SR_SamplingMask m = Full();
        s.ClipWithClippingPlane(c, m);
        EXPECT_EQ(m.IsEmpty(), c != 1) << c;
    }
    s.PopMask();
    EXPECT_FALSE(s.HasMasks());
}

TEST(SoftwareRasterSampling, PoolGrowsAndRefusesTooWideRows)
{
    EXPECT_THROW(SR_Sampling::CreatePool(65536), std::length_error);
    EXPECT_THROW(SR_Sampling::CreatePool(0), std::length_error);
    SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(2);
    SR_Sampling s(5, 0, true, true, pool);
    s.Reset(0);
    for (int c = 0; c < 5; ++c) {
        SR_SamplingMask m = Full();
        s.AddWithAlpha(c, m, kHalfRed);
    }
    EXPECT_EQ(pool->GetBlockCount(), 3);
    s.Reset(1);
    for (int c = 0; c < 5; ++c) {
        SR_SamplingMask m = LeftHalf();
        s.AddWithAlpha(c, m, kHalfRed);
        EXPECT_FLOAT_EQ(s.PixelColour(c).alpha, 0.25f);
    }
    EXPECT_EQ(pool->GetBlockCount(), 3);  // blocks are reused from row to row
    SR_Sampling::DeletePool(pool);
    SR_Sampling::DeletePool(nullptr);
}

// --- wide polylines ---

namespace {

// Piece i's outline, as the stroke draws it on a canvas that size.
std::vector<SR_Point> PolygonPoints(SR_PolyLine& l, size_t i, int height, int width)
{
    return l.GetPieceOutlines(height, width).at(i);
}

bool Near(const SR_Point& p, float x, float y) { return std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f; }

} // namespace

TEST(SoftwareRasterPolyLine, FlatSegmentIsARectangle)
{
    SR_PolyLine l(1.0f, nullptr, false);
    l.Add(SR_Point(2, 5));
    l.Add(SR_Point(8, 5));
    ASSERT_TRUE(l.Prepare(10, 10, SR_Options()));
    ASSERT_EQ(l.GetPieceOutlines(10, 10).size(), 1u);
    const std::vector<SR_Point> p = PolygonPoints(l, 0, 10, 10);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(Near(p[0], 2, 4));
    EXPECT_TRUE(Near(p[1], 8, 4));
    EXPECT_TRUE(Near(p[2], 8, 6));
    EXPECT_TRUE(Near(p[3], 2, 6));
}

TEST(SoftwareRasterPolyLine, RoundCaps)
{
    SR_PolyLine l(3.0f, nullptr, true);
    l.Add(SR_Point(2, 5));
    l.Add(SR_Point(8, 5));
    ASSERT_TRUE(l.Prepare(20, 20, SR_Options()));
    const std::vector<SR_Point> p = PolygonPoints(l, 0, 20, 20);
    ASSERT_EQ(p.size(), 10u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(p[i].x, 2.0f);
        EXPECT_NEAR(std::hypot(p[i].x - 2, p[i].y - 5), 3.0, 1e-4);
        EXPECT_GT(p[5 + i].x, 8.0f);
        EXPECT_NEAR(std::hypot(p[5 + i].x - 8, p[5 + i].y - 5), 3.0, 1e-4);
    }
    EXPECT_TRUE(Near(p[3], 2, 2));
    EXPECT_TRUE(Near(p[4], 8, 2));
    EXPECT_TRUE(Near(p[8], 8, 8));
    EXPECT_TRUE(Near(p[9], 2, 8));
}

TEST(SoftwareRasterPolyLine, MitresOfRightAndLeftTurns)
{
    struct Case {
        float gy;
        float mx, my;
    } cases[] = {{10, 11, -1}, {-10, 11, 1}};
    for (const Case& c : cases) {
        SR_PolyLine l(1.0f, nullptr, false);
        l.Add(SR_Point(0, 0));
        l.Add(SR_Point(10, 0));
        l.Add(SR_Point(10, c.gy));
        ASSERT_TRUE(l.Prepare(40, 40, SR_Options()));
        const std::vector<SR_Point> p = PolygonPoints(l, 0, 40, 40);
        bool found = false;
        for (const SR_Point& q : p)
            found = found || Near(q, c.mx, c.my);
        EXPECT_TRUE(found) << c.gy;
    }
}

TEST(SoftwareRasterPolyLine, ClosedOutlineMitresOrCaps)
{
    const SR_Point sq[5] = {{4, 4}, {14, 4}, {14, 14}, {4, 14}, {4, 4}};
    SR_PolyLine flat(1.0f, nullptr, false);
    SR_PolyLine round(2.0f, nullptr, true);
    for (const SR_Point& p : sq) {
        flat.Add(p);
        round.Add(p);
    }
    ASSERT_TRUE(flat.Prepare(20, 20, SR_Options()));
    ASSERT_EQ(flat.GetPieceOutlines(20, 20).size(), 4u);
    // The last segment (4,14)->(4,4) joins the first: its outer mitre is (3, 3).
    bool mitre = false;
    for (const SR_Point& q : PolygonPoints(flat, 3, 20, 20))
        mitre = mitre || Near(q, 3, 3);
    EXPECT_TRUE(mitre);
    ASSERT_TRUE(round.Prepare(20, 20, SR_Options()));
    // No closing join with round ends: the last segment ends in a cap of n = 2
    // points around (4, 4), beyond the end.
    const std::vector<SR_Point> last = PolygonPoints(round, 3, 20, 20);
    ASSERT_EQ(last.size(), 6u);
    for (int i = 2; i < 4; ++i) {
        EXPECT_LT(last[i].y, 4.0f);
        EXPECT_NEAR(std::hypot(last[i].x - 4, last[i].y - 4), 2.0, 1e-4);
    }
    EXPECT_LT(PolygonPoints(round, 0, 20, 20)[0].x, 4.0f);  // the start cap comes first
}

TEST(SoftwareRasterPolyLine, CullingAndDegenerateLines)
{
    SR_PolyLine far(1.0f, nullptr, false);
    far.Add(SR_Point(-5, 2));
    far.Add(SR_Point(-3, 8));
    EXPECT_FALSE(far.Prepare(10, 10, SR_Options()));
    SR_PolyLine across(1.0f, nullptr, false);  // both ends outside, crossing the canvas
    across.Add(SR_Point(-20, 5));
    across.Add(SR_Point(30, 6));
    EXPECT_TRUE(across.Prepare(10, 10, SR_Options()));
    SR_PolyLine corner(1.0f, nullptr, false);  // passing beside a corner
    corner.Add(SR_Point(-20, 5));
    corner.Add(SR_Point(5, -20));
    EXPECT_FALSE(corner.Prepare(10, 10, SR_Options()));
    SR_PolyLine single(3.0f, nullptr, true);
    single.Add(SR_Point(5, 5));
    EXPECT_FALSE(single.Prepare(10, 10, SR_Options()));
}

TEST(SoftwareRasterPolyLine, HugeAndFarOffStrokesStayBounded)
{
    SR_PolyLine huge(1e30f, nullptr, true);
    huge.Add(SR_Point(-1e20f, 3));
    huge.Add(SR_Point(1e20f, 4));
    huge.Add(SR_Point(5, 1e25f));
    EXPECT_TRUE(huge.Prepare(10, 10, SR_Options()));
    EXPECT_EQ(SR_HemicycleGenerator(1e30f).GetStepCount(), 4096);
    EXPECT_EQ(SR_HemicycleGenerator(2.9f).GetStepCount(), 2);
    EXPECT_EQ(SR_HemicycleGenerator(0.5f).GetStepCount(), 1);  // a quarter turn
    SR_PolyLine nan(1.0f, nullptr, false);
    nan.Add(SR_Point(std::nanf(""), 3));
    nan.Add(SR_Point(5, std::nanf("")));
    nan.Prepare(10, 10, SR_Options());
}

TEST(SoftwareRasterPolyLine, CoverageOfAStroke)
{
    SR_PolyLine l(1.0f, nullptr, false);
    l.Add(SR_Point(2, 5));
    l.Add(SR_Point(8, 5));
    ASSERT_TRUE(l.Prepare(10, 10, SR_Options()));
    SR_Sampling s(10, 0, false, true, nullptr);
    for (int row = 3; row <= 6; ++row) {
        s.Reset(row);
        SR_MaskLine& line = s.GetMaskLine2();
        line.Reset(row);
        l.CalcCoverage(line, &s);
        for (int c = 0; c < 10; ++c) {
            const SR_SamplingMask& m = line[c];
            const float cov = m.HasNoBit() ? 0.0f : m.Coverage();
            const bool in = (row == 4 || row == 5) && c >= 2 && c <= 7;
            EXPECT_FLOAT_EQ(cov, in ? 1.0f : 0.0f) << row << "," << c;
        }
    }
}

// A stroke's rows give, row by row, the coverage its pieces give shaded one
// after another as polygons of their own (the same outlines): mask by mask,
// with the same touched columns and the same noted ranges, including rows
// where pieces overlap (joins), lie far apart, are cut by the canvas' edge,
// and where some pixels are already full.
TEST(SoftwareRasterPolyLine, StrokeRowsMatchItsPiecesShadedInTurn)
{
    constexpr int W = 64, H = 48;
    struct Case {
        float halfWidth;
        bool round;
        std::vector<SR_Point> points;
    };
    const std::vector<Case> cases = {
        {3.0f, false, {{4, 4}, {30, 40}, {40, 6}, {60, 38}}},                 // zig-zag, mitred joins
        {2.5f, true, {{4, 4}, {30, 40}, {40, 6}, {60, 38}}},                  // the same, round
        {0.5f, false, {{-10, 20}, {70, 23}, {-5, 30}}},                       // thin, shallow, off both sides
        {4.0f, false, {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}}},    // closed outline
        {1.5f, true, {{20, -8}, {22, 60}, {40, 20.5f}, {41, 20.25f}}},        // cut at top and bottom, tiny piece
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SR_PolyLine l(c.halfWidth, nullptr, c.round);
        for (const SR_Point& p : c.points)
            l.Add(p);
        ASSERT_TRUE(l.Prepare(H, W, SR_Options())) << k;
        std::vector<std::unique_ptr<SR_Polygon>> pieces;
        const std::vector<std::vector<SR_Point>> outlines = l.GetPieceOutlines(H, W);
        for (size_t i = 0; i < outlines.size(); ++i) {
            auto piece = std::make_unique<SR_Polygon>(false, nullptr);
            for (const SR_Point& p : outlines[i])
                piece->Add(p.x, p.y);
            ASSERT_TRUE(piece->Prepare(H, W, SR_Options())) << k << " piece " << i;
            pieces.push_back(std::move(piece));
        }
        ASSERT_GT(pieces.size(), 1u) << k;
        for (const bool someFull : {false, true}) {
            SR_Sampling s(W, 0, false, true, nullptr);
            SR_MaskLine expected(W, 0);
            int rowsDrawn = 0;
            for (int row = 0; row < H; ++row) {
                s.Reset(row);
                if (someFull)
                    for (int col = 20; col < 28; ++col) {
                        SR_SamplingMask m = Full();
                        s.AddNoAlpha(col, m, kRed);
                    }
                SR_MaskLine& line = s.GetMaskLine2();
                line.Reset(row);
                line.KeepReaches();
                l.CalcCoverage(line, &s);
                expected.Reset(row);
                expected.KeepReaches();
                for (const std::unique_ptr<SR_Polygon>& piece : pieces)
                    piece->Shade(expected, &s);
                ASSERT_EQ(line.IsTouched(), expected.IsTouched()) << k << " row " << row;
                if (!line.IsTouched())
                    continue;
                ++rowsDrawn;
                ASSERT_EQ(line.GetFirst(), expected.GetFirst()) << k << " row " << row;
                ASSERT_EQ(line.GetLast(), expected.GetLast()) << k << " row " << row;
                const std::vector<std::pair<int, int>>* got = line.MergedReaches();
                const std::vector<std::pair<int, int>>* want = expected.MergedReaches();
                ASSERT_EQ(got == nullptr, want == nullptr) << k << " row " << row;
                if (got) {
                    EXPECT_EQ(*got, *want) << k << " row " << row;
                }
                for (int col = 0; col < W; ++col) {
                    const SR_SamplingMask& a = line[col];
                    const SR_SamplingMask& b = expected[col];
                    ASSERT_EQ(a.GetState(), b.GetState()) << k << " row " << row << " column " << col;
                    if (!a.IsPartial())
                        continue;
                    for (int w = 0; w < 8; ++w)
                        ASSERT_EQ(a.Words()[w], b.Words()[w]) << k << " row " << row << " column " << col;
                }
            }
            EXPECT_GT(rowsDrawn, 10) << k;
        }
    }
}

// A whole-pixel colour behind one translucent fragment covering the pixel
// gives the colour it gives behind the same fragment made of two halves (the
// adds through every fragment), opaque or translucent, added with or
// without alpha; it leaves its own mask empty and, opaque, the pixel full
// and the fragment empty.
TEST(SoftwareRasterSampling, WholePixelBehindOneWholeFragment)
{
    const SR_Colour front(40.5f, 80.25f, 120.125f, 0.6f);
    const SR_Colour backs[] = {SR_Colour(10, 200, 30, 1), SR_Colour(90.5f, 20, 60.75f, 0.5f)};
    for (const SR_Colour& back : backs)
        for (const bool withAlpha : {false, true}) {
            // Without alpha a colour is added as opaque, whatever its alpha.
            const bool opaque = !withAlpha || back.alpha >= 1.0f;
            SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(16);
            SR_Sampling s(2, 0, true, true, pool);
            s.Reset(0);
            SR_SamplingMask whole = Full(), left = LeftHalf(), right = RightHalf();
            s.AddWithAlpha(0, whole, front);
            s.AddWithAlpha(1, left, front);
            s.AddWithAlpha(1, right, front);
            SR_SamplingMask m0 = Full(), m1 = Full();
            if (withAlpha) {
                s.AddWithAlpha(0, m0, back);
                s.AddWithAlpha(1, m1, back);
            } else {
                s.AddNoAlpha(0, m0, back);
                s.AddNoAlpha(1, m1, back);
            }
            EXPECT_TRUE(m0.IsEmpty());
            const SR_TransparencySubPixel* f = s.GetFragments(0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->next, nullptr);
            if (opaque) {
                EXPECT_TRUE(s.GetSubPixel(0).mask.IsFull());
                EXPECT_TRUE(f->mask.IsEmpty());
                EXPECT_EQ(s.NextOpen(0, 0), 1);  // nothing more shows there
            } else {
                EXPECT_TRUE(s.GetSubPixel(0).mask.IsEmpty());
                EXPECT_TRUE(f->mask.IsFull());
            }
            const SR_Colour a = s.PixelColour(0), b = s.PixelColour(1);
            EXPECT_EQ(a.blue, b.blue);
            EXPECT_EQ(a.green, b.green);
            EXPECT_EQ(a.red, b.red);
            EXPECT_EQ(a.alpha, b.alpha);
            const float k = 1.0f - front.alpha;
            EXPECT_EQ(a.blue, front.blue + k * back.blue);
            EXPECT_EQ(a.alpha, opaque ? 1.0f : front.alpha + k * back.alpha);
            SR_Sampling::DeletePool(pool);
        }
}

namespace {
// Two sampling rows hold the same pixels: sub-pixels, fragments (in order),
// row flags and full columns.
void ExpectSameMask(const SR_SamplingMask& a, const SR_SamplingMask& b, int c)
{
    ASSERT_EQ(a.GetState(), b.GetState()) << c;
    if (a.IsPartial()) {
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(a.Words()[i], b.Words()[i]) << c;
    }
}
void ExpectSameColour(const SR_Colour& a, const SR_Colour& b, int c)
{
    ASSERT_EQ(a.blue, b.blue) << c;
    ASSERT_EQ(a.green, b.green) << c;
    ASSERT_EQ(a.red, b.red) << c;
    ASSERT_EQ(a.alpha, b.alpha) << c;
}
void ExpectSameRow(const SR_Sampling& a, const SR_Sampling& b)
{
    const int w = a.GetWidth();
    ASSERT_EQ(a.IsRowEmpty(), b.IsRowEmpty());
    ASSERT_EQ(a.IsListActive(), b.IsListActive());
    for (int c = 0; c < w; ++c) {
        ExpectSameMask(a.GetSubPixel(c).mask, b.GetSubPixel(c).mask, c);
        ExpectSameColour(a.GetSubPixel(c).colour, b.GetSubPixel(c).colour, c);
        ASSERT_EQ(a.NextOpen(c, w - 1), b.NextOpen(c, w - 1)) << c;
        const SR_TransparencySubPixel *f = a.GetFragments(c), *g = b.GetFragments(c);
        for (; f && g; f = f->next, g = g->next) {
            ExpectSameMask(f->mask, g->mask, c);
            ExpectSameColour(f->colour, g->colour, c);
        }
        ASSERT_EQ(f == nullptr, g == nullptr) << c;
    }
}
// A mask of a kind: 0 empty, 1 full, 2 partial without samples, 3 the left
// half, 4 the right five sub-columns, else random samples (dense: about
// three in four, else one in four).
SR_SamplingMask KindMask(std::mt19937& rng, int kind, bool dense)
{
    SR_SamplingMask m;
    switch (kind) {
    case 0: m.SetEmpty(); break;
    case 1: m.SetFull(); break;
    case 2: m.SetPartialBits(0); break;
    case 3: m.SetLastColumn(8); break;
    case 4: m.SetLastColumnRight(5); break;
    default:
        m.SetPartialBits(0);
        for (int i = 0; i < 8; ++i) {
            const uint32_t x = static_cast<uint32_t>(rng()), y = static_cast<uint32_t>(rng());
            m.Words()[i] = dense ? x | y : x & y;
        }
    }
    return m;
}
// Both rows composed give the same bytes.
void ExpectSameComposed(const SR_Sampling& a, const SR_Sampling& b)
{
    std::vector<unsigned char> x(4 * static_cast<size_t>(a.GetWidth())), y(x.size());
    a.Compose(SR_Options(), x.data(), 4, 2, 1, 0, 3);
    b.Compose(SR_Options(), y.data(), 4, 2, 1, 0, 3);
    EXPECT_EQ(x, y);
}
} // namespace

#if defined(__SSE2__)
// The thinning rows loaded at once are the screen-door tables' rows.
TEST(SoftwareRasterSampling, ThinningRowsAreTheTablesRows)
{
    for (int level = 0; level < 256; ++level) {
        const uint16_t* rows = SR_SamplingMask::ThinningRows(level);
        ASSERT_EQ(rows, SR_SamplingMask::ThinningRows(0) + SR_SamplingMask::kThinningLevelStride * level);
        for (int order = 0; order < 256; ++order) {
            __m128i lo, hi;
            sr_mask::LoadThinning(rows, order, lo, hi);
            alignas(16) uint16_t got[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(got), lo);
            _mm_store_si128(reinterpret_cast<__m128i*>(got + 8), hi);
            // The library's own build (which may have other instructions)
            // thins a mask by the same rows.
            SR_SamplingMask m;
            m.SetPartialBits(0xFFFFFFFFu);
            int before = (order + 255) & 255;
            const float alpha = (static_cast<float>(level) + 0.5f) / 256.0f;
            ASSERT_EQ(SR_SamplingMask::ThinningLevel(alpha), level);
            m.SetTransparancy(alpha, before);
            ASSERT_EQ(before, order);
            for (int r = 0; r < 16; ++r) {
                const uint16_t want = SR_SamplingMask::MaskRow(level, SR_SamplingMask::OrderRow(order, r));
                ASSERT_EQ(got[r], want) << level << " " << order << " " << r;
                ASSERT_EQ(m.Row(r), want) << level << " " << order << " " << r;
            }
        }
    }
}

// The screen-door add stands in for the general add of translucent colours:
// every pixel, mask state, colour, order step and row flag must come out the
// same, from every state a pixel can be in (nothing, no sample, some, full).
TEST(SoftwareRasterSampling, ScreenDoorAddAsTheGeneralAdd)
{
    std::mt19937 rng(7);
    auto randomMask = [&](int kind) { return KindMask(rng, kind, true); };
    // Alphas at thinning level 0, in between, and at the last level.
    const float alphas[] = {0.003f, 0.25f, 0.5f, 0.7f, 0.999f, 0.9999f};
    constexpr int kColumns = 6 * 6;  // a column per (state before, coverage) pair
    SR_Sampling general(kColumns, 0, false, true, nullptr), quick(kColumns, 0, false, true, nullptr);
    for (int row = 0; row < 3; ++row) {
        general.Reset(row);
        quick.Reset(row);
        for (int c = 0; c < kColumns; ++c) {
            const int before = c / 6, cover = c % 6;
            if (before != 0) {  // an opaque add sets the state the pixel starts from
                SR_SamplingMask a = randomMask(before), b = a;
                general.AddNoAlpha(c, a, kRed);
                quick.AddNoAlpha(c, b, kRed);
            }
            ASSERT_EQ(quick.IsRowEmpty(), general.IsRowEmpty());
            // Translucent adds until the pixel fills or many have gone by.
            for (int step = 0; step < 24; ++step) {
                const float alpha = alphas[(row + before + step) % 6];
                const SR_Colour colour(30.5f * alpha, 100.25f * alpha, 7.0f * alpha, alpha);
                const SR_SamplingMask m = randomMask(step == 0 ? cover : 1 + static_cast<int>(rng() % 5));
                SR_SamplingMask g = m;
                general.AddWithAlpha(c, g, colour);
                const int level = SR_SamplingMask::ThinningLevel(alpha);
                quick.AddScreenDoor(c, m.IsFull() && step % 2 == 0, m, colour, SR_SamplingMask::ThinningRows(level),
                                    level);
                SCOPED_TRACE(step);
                ExpectSameRow(general, quick);
                if (HasFailure())
                    return;
            }
        }
        ExpectSameComposed(general, quick);
    }
}
#endif


// The inline exact add of translucent colours stands in for the general
// add: from every state a pixel can be in (nothing; opaque samples; one
// whole, one partial or several fragments; both) and for every coverage.
TEST(SoftwareRasterSampling, FragmentAddAsTheGeneralAdd)
{
    std::mt19937 rng(11);
    auto mask = [&](int kind) { return KindMask(rng, kind, false); };
    const SR_Colour front(40.5f, 80.25f, 120.125f, 0.6f), opaque(10, 200, 30, 1);
    // What each pixel holds before: translucent and opaque masks added in turn.
    const std::vector<std::vector<std::pair<int, bool>>> befores = {
        {},
        {{1, false}},
        {{3, true}},
        {{5, true}},
        {{3, true}, {4, true}},
        {{5, true}, {1, true}},
        {{4, false}},
        {{4, false}, {1, true}},
        {{3, true}, {5, false}},
    };
    const int covers = 6;
    const int columns = static_cast<int>(befores.size()) * covers;
    SR_TSP_MemoryPool* poolA = SR_Sampling::CreatePool(64);
    SR_TSP_MemoryPool* poolB = SR_Sampling::CreatePool(64);
    SR_Sampling general(columns, 0, true, true, poolA), quick(columns, 0, true, true, poolB);
    for (int row = 0; row < 2; ++row) {
        general.Reset(row);
        quick.Reset(row);
        ASSERT_TRUE(quick.CanAddFragment());
        for (int c = 0; c < columns; ++c)
            for (const std::pair<int, bool>& b : befores[static_cast<size_t>(c / covers)]) {
                SR_SamplingMask x = mask(b.first), y = x;
                if (b.second) {
                    general.AddWithAlpha(c, x, front);
                    quick.AddWithAlpha(c, y, front);
                } else {
                    general.AddNoAlpha(c, x, opaque);
                    quick.AddNoAlpha(c, y, opaque);
                }
            }
        ExpectSameRow(general, quick);
        // Then a few translucent adds on each pixel, the first of each coverage.
        for (int step = 0; step < 4; ++step)
            for (int c = 0; c < columns; ++c) {
                const float alpha = step % 2 ? 0.25f : 0.5f + 0.125f * static_cast<float>(row);
                const SR_Colour colour(30.5f * alpha, 100.25f * alpha, 7.0f * alpha, alpha);
                SR_SamplingMask x = mask(step == 0 ? c % covers : 1 + static_cast<int>(rng() % 5)), y = x;
                general.AddWithAlpha(c, x, colour);
                quick.AddFragment(c, y, colour);
                ExpectSameMask(x, y, c);
            }
        ExpectSameRow(general, quick);
        ExpectSameComposed(general, quick);
    }
    SR_Sampling::DeletePool(poolA);
    SR_Sampling::DeletePool(poolB);
}

// An opaque add over a pixel with fragments gives what the general steps
// give, written out here on copies of the pixel: the sub-pixel, each
// fragment and the added mask left as they leave them, whatever is partial.
TEST(SoftwareRasterSampling, OpaqueAddThroughFragmentsAsItsSteps)
{
    std::mt19937 rng(5);
    auto randomMask = [&](int kind) {
        SR_SamplingMask m;
        switch (kind) {
        case 0: m.SetFull(); break;
        case 1: m.SetLastColumn(1 + static_cast<int>(rng() % 15)); break;
        case 2: m.SetLastColumnRight(1 + static_cast<int>(rng() % 15)); break;
        default:
            m.SetPartialBits(0);
            for (int i = 0; i < 8; ++i)
                m.Words()[i] = static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng());
        }
        return m;
    };
    constexpr int kColumns = 64;
    SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(256);
    SR_Sampling s(kColumns, 0, true, true, pool);
    for (int row = 0; row < 8; ++row) {
        s.Reset(row);
        for (int c = 0; c < kColumns; ++c) {
            // Opaque samples first (or none), then one to three fragments.
            if (c % 4 != 0) {
                SR_SamplingMask o = randomMask(1 + static_cast<int>(rng() % 3));
                s.AddNoAlpha(c, o, kBlue);
            }
            for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) {
                SR_SamplingMask t = randomMask(static_cast<int>(rng() % 4));
                const float a = 0.25f + 0.125f * static_cast<float>(k);
                s.AddWithAlpha(c, t, SR_Colour(50.5f * a, 20.25f * a, 90.0f * a, a));
            }
        }
        for (int c = 0; c < kColumns; ++c) {
            if (s.GetSubPixel(c).mask.IsFull())
                continue;
            // The pixel as it is, then the steps of the opaque add on it.
            SR_SubPixel sub = s.GetSubPixel(c);
            std::vector<SR_TransparencySubPixel> frags;
            for (const SR_TransparencySubPixel* f = s.GetFragments(c); f; f = f->next)
                frags.push_back(*f);
            const SR_Colour colour(10.5f, 200.25f, 30.125f, 1.0f);
            SR_SamplingMask m = randomMask(static_cast<int>(rng() % 4)), expected = m;
            if (expected.IsFull() && sub.mask.IsEmpty() && frags.size() == 1 && frags[0].mask.IsFull()) {
                sub.colour = SR_Over(frags[0].colour, colour, true);
                sub.mask.SetFull();
                frags[0].mask.SetEmpty();
                expected.SetEmpty();
            } else {
                expected.ClipWith(sub.mask);
                for (SR_TransparencySubPixel& f : frags) {
                    SR_SamplingMask t = f.mask;
                    t.Intersect(expected);
                    if (!t.IsEmpty() && !t.HasNoBit())
                        sub.Add(t, SR_Over(f.colour, colour, true));
                    expected.ClipWith(sub.mask);
                    f.mask.ClipWith(sub.mask);
                }
                if (expected.HasNoBit())
                    expected.SetEmpty();
                else if (!expected.IsEmpty())
                    sub.Add(expected, colour);
                if (sub.mask.HasAllBits())
                    sub.mask.SetFull();
            }
            s.AddNoAlpha(c, m, colour);
            ExpectSameMask(m, expected, c);
            ExpectSameMask(s.GetSubPixel(c).mask, sub.mask, c);
            ExpectSameColour(s.GetSubPixel(c).colour, sub.colour, c);
            size_t i = 0;
            for (const SR_TransparencySubPixel* f = s.GetFragments(c); f; f = f->next, ++i) {
                ASSERT_LT(i, frags.size());
                ExpectSameMask(f->mask, frags[i].mask, c);
                ExpectSameColour(f->colour, frags[i].colour, c);
            }
            ASSERT_EQ(i, frags.size());
            ASSERT_EQ(s.NextOpen(c, c) > c, sub.mask.IsFull()) << c;
        }
    }
    SR_Sampling::DeletePool(pool);
}

// Filling a stretch of whole pixels in one colour stands for the general add
// of a full mask at each open pixel: from every state a pixel can be in
// (free, some samples, full, behind fragments, in a flatten group), on
// stretches that start and end inside and at the ends of the full bits' words.
TEST(SoftwareRasterSampling, FillOpaqueAsTheGeneralAdd)
{
    std::mt19937 rng(11);
    constexpr int kWidth = 200;
    const SR_Colour colour(12.5f, 200.25f, 99.0f, 1.0f);
    const std::pair<int, int> stretches[] = {{0, kWidth - 1}, {5, 63}, {63, 64}, {64, 127}, {70, 70}, {3, 190}};
    for (const bool exact : {false, true})
        for (const bool flatten : {false, true})
            for (const auto& [first, last] : stretches) {
                SR_TSP_MemoryPool* pa = exact ? SR_Sampling::CreatePool(64) : nullptr;
                SR_TSP_MemoryPool* pb = exact ? SR_Sampling::CreatePool(64) : nullptr;
                SR_Sampling general(kWidth, 0, exact, true, pa), quick(kWidth, 0, exact, true, pb);
                general.Reset(4);
                quick.Reset(4);
                // The same earlier adds to both: each pixel of the middle left
                // in a state of its own (the stretches reach past them).
                for (int c = 40; c < 150; ++c) {
                    const unsigned kind = rng() % 5;
                    SR_SamplingMask m;
                    m.SetPartialBits(0);
                    for (int i = 0; i < 8; ++i)
                        m.Words()[i] = static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng());
                    if (kind == 1)
                        m.SetFull();
                    const SR_Colour k(3.0f * static_cast<float>(c), 7.5f, 1.25f, kind == 3 ? 0.4f : 1.0f);
                    if (kind == 0)
                        continue;  // left free
                    SR_SamplingMask a = m, b = m;
                    general.AddWithAlpha(c, a, k);
                    quick.AddWithAlpha(c, b, k);
                }
                general.SetFlattenActive(flatten);
                quick.SetFlattenActive(flatten);
                for (int c = first; c <= last; ++c)
                    if (general.NextOpen(c, c) == c) {
                        SR_SamplingMask m;
                        m.SetFull();
                        general.AddNoAlpha(c, m, colour);
                    }
                quick.FillOpaque(first, last, colour);
                general.SetFlattenActive(false);
                quick.SetFlattenActive(false);
                ExpectSameRow(general, quick);
                EXPECT_EQ(quick.Full(), general.Full());
                ExpectSameComposed(general, quick);
                // The next row starts from the same state.
                general.Reset(5);
                quick.Reset(5);
                EXPECT_EQ(quick.NextOpen(0, kWidth - 1), general.NextOpen(0, kWidth - 1));
                for (int c = 0; c < kWidth; ++c)
                    ASSERT_TRUE(quick.GetSubPixel(c).mask.IsEmpty()) << c;
                SR_Sampling::DeletePool(pa);
                SR_Sampling::DeletePool(pb);
            }
}

// A line of masks added at once stands for the general add of each mask with
// samples at each open pixel, left to right: from every state a pixel can be
// in (free, some samples, full, behind fragments, in a flatten group), with
// masks of every kind, on stretches inside and across the full bits' words.
TEST(SoftwareRasterSampling, AddMasksAsTheGeneralAdd)
{
    std::mt19937 rng(23);
    constexpr int kWidth = 200;
    const SR_Colour colour(12.5f, 200.25f, 99.0f, 1.0f);
    const std::pair<int, int> stretches[] = {{0, kWidth - 1}, {5, 63}, {63, 64}, {64, 127}, {70, 70}, {3, 190}};
    for (const bool exact : {false, true})
        for (const bool flatten : {false, true})
            for (const bool allFull : {false, true})
                for (const auto& [first, last] : stretches) {
                    SR_TSP_MemoryPool* pa = exact ? SR_Sampling::CreatePool(64) : nullptr;
                    SR_TSP_MemoryPool* pb = exact ? SR_Sampling::CreatePool(64) : nullptr;
                    SR_Sampling general(kWidth, 0, exact, true, pa), quick(kWidth, 0, exact, true, pb);
                    general.Reset(4);
                    quick.Reset(4);
                    // The same earlier adds to both, translucent ones only
                    // where the pixel is in a state of its own anyway.
                    for (int c = 40; c < 150; ++c) {
                        const int kind = static_cast<int>(rng() % 5);
                        if (kind == 0)
                            continue;  // left free
                        SR_SamplingMask m = KindMask(rng, kind == 1 ? 1 : 5, kind == 2);
                        const SR_Colour k(3.0f * static_cast<float>(c), 7.5f, 1.25f, kind == 3 ? 0.4f : 1.0f);
                        SR_SamplingMask a = m, b = m;
                        general.AddWithAlpha(c, a, k);
                        quick.AddWithAlpha(c, b, k);
                    }
                    // The line: every kind of mask, a partial one with all
                    // samples among them, or full masks only.
                    SR_MaskLine line(kWidth, 4);
                    for (int c = 0; c < kWidth; ++c) {
                        const int kind = static_cast<int>(rng() % 7);
                        line[c] = allFull ? KindMask(rng, 1, false) : KindMask(rng, kind, rng() & 1);
                        if (!allFull && kind == 6 && (rng() & 1))
                            line[c].SetPartialBits(0xFFFFFFFFu);
                    }
                    std::vector<SR_SamplingMask> before(line.GetWidth());
                    for (int c = 0; c < kWidth; ++c)
                        before[static_cast<size_t>(c)] = line[c];
                    general.SetFlattenActive(flatten);
                    quick.SetFlattenActive(flatten);
                    for (int c = first; c <= last; ++c) {
                        SR_SamplingMask m = line[c];
                        if (general.NextOpen(c, c) == c && !m.IsEmpty() && !m.HasNoBit())
                            general.AddNoAlpha(c, m, colour);
                    }
                    quick.AddMasksNoAlpha(&line[0], first, last, colour);
                    general.SetFlattenActive(false);
                    quick.SetFlattenActive(false);
                    ExpectSameRow(general, quick);
                    EXPECT_EQ(quick.Full(), general.Full());
                    ExpectSameComposed(general, quick);
                    // Emptied in the stretch, left as they were around it.
                    for (int c = 0; c < kWidth; ++c) {
                        if (c >= first && c <= last)
                            ASSERT_TRUE(line[c].IsEmpty()) << c;
                        else
                            ExpectSameMask(line[c], before[static_cast<size_t>(c)], c);
                    }
                    // The next row starts from the same state.
                    general.Reset(5);
                    quick.Reset(5);
                    EXPECT_EQ(quick.NextOpen(0, kWidth - 1), general.NextOpen(0, kWidth - 1));
                    for (int c = 0; c < kWidth; ++c)
                        ASSERT_TRUE(quick.GetSubPixel(c).mask.IsEmpty()) << c;
                    SR_Sampling::DeletePool(pa);
                    SR_Sampling::DeletePool(pb);
                }
}

// The ranges a line keeps come out as sorting them whole and merging those
// that overlap or meet gives: few or many, in any order, with equal starts.
TEST(SoftwareRasterSampling, MergedReachesAsSortedAndMerged)
{
    std::mt19937 rng(5);
    for (int count = 1; count <= 40; ++count)
        for (int round = 0; round < 20; ++round) {
            SR_MaskLine line(200, 0);
            line.KeepReaches();
            std::vector<std::pair<int, int>> expected;
            for (int i = 0; i < count; ++i) {
                const int a = static_cast<int>(rng() % 190), b = a + static_cast<int>(rng() % (round % 2 ? 3 : 12));
                line.Touch(a, b);
                line.NoteReach(a, b);
                expected.emplace_back(a, b);
            }
            std::sort(expected.begin(), expected.end());
            size_t n = 0;
            for (size_t i = 1; i < expected.size(); ++i) {
                if (expected[i].first <= expected[n].second + 1)
                    expected[n].second = std::max(expected[n].second, expected[i].second);
                else
                    expected[++n] = expected[i];
            }
            expected.resize(n + 1);
            const std::vector<std::pair<int, int>>* merged = line.MergedReaches();
            ASSERT_NE(merged, nullptr);
            ASSERT_EQ(*merged, expected) << count << " " << round;
            ASSERT_EQ(line.MergedReaches(), merged);  // asked again: the same
            ASSERT_EQ(*merged, expected);
        }
}

#if defined(__SSE2__)
// The quick opaque add stands in for the general one: from every state a
// pixel can be in (nothing; opaque samples; fragments, whole or partial, with
// or without opaque samples), in both transparency modes, in and outside a
// flatten group, for a whole pixel and for every kind of mask.
TEST(SoftwareRasterSampling, QuickOpaqueAddAsTheGeneralAdd)
{
    std::mt19937 rng(13);
    auto mask = [&](int kind) { return KindMask(rng, kind, false); };
    const SR_Colour front(40.5f, 80.25f, 120.125f, 0.6f), earlier(10, 200, 30, 1);
    // What each pixel holds before: masks added in turn (true: translucent).
    const std::vector<std::vector<std::pair<int, bool>>> befores = {
        {},
        {{1, false}},
        {{3, false}},
        {{5, false}},
        {{3, false}, {4, false}},
        {{1, true}},
        {{3, true}},
        {{5, true}, {4, true}},
        {{4, false}, {1, true}},
        {{1, true}, {5, true}},
    };
    constexpr int kCovers = 7;  // the mask kinds 0 to 5, then a whole pixel
    const int columns = static_cast<int>(befores.size()) * kCovers;
    for (const bool exact : {false, true})
        for (const bool flatten : {false, true}) {
            SR_TSP_MemoryPool* pa = exact ? SR_Sampling::CreatePool(256) : nullptr;
            SR_TSP_MemoryPool* pb = exact ? SR_Sampling::CreatePool(256) : nullptr;
            SR_Sampling general(columns, 0, exact, true, pa), quick(columns, 0, exact, true, pb);
            for (int row = 0; row < 2; ++row) {
                general.Reset(row);
                quick.Reset(row);
                for (int c = 0; c < columns; ++c)
                    for (const std::pair<int, bool>& b : befores[static_cast<size_t>(c / kCovers)]) {
                        SR_SamplingMask x = mask(b.first), y = x;
                        general.AddWithAlpha(c, x, b.second ? front : earlier);
                        quick.AddWithAlpha(c, y, b.second ? front : earlier);
                    }
                general.SetFlattenActive(flatten);
                quick.SetFlattenActive(flatten);
                for (int step = 0; step < 3; ++step)
                    for (int c = 0; c < columns; ++c) {
                        const int cover = step == 0 ? c % kCovers : static_cast<int>(rng() % kCovers);
                        const bool whole = cover == kCovers - 1;
                        const SR_SamplingMask m = mask(whole ? 1 : cover);
                        SR_SamplingMask x = m, y = m;
                        const SR_Colour colour(3.5f * static_cast<float>(step + 1), 100.25f, 7.0f, 1.0f);
                        general.AddNoAlpha(c, x, colour);
                        quick.AddNoAlphaQuick(c, whole, y, colour);
                        if (!whole)
                            ExpectSameMask(y, m, c);  // left as it was
                    }
                general.SetFlattenActive(false);
                quick.SetFlattenActive(false);
                SCOPED_TRACE(exact * 2 + flatten);
                ExpectSameRow(general, quick);
                EXPECT_EQ(quick.Full(), general.Full());
                ExpectSameComposed(general, quick);
                if (HasFailure())
                    break;
            }
            SR_Sampling::DeletePool(pa);
            SR_Sampling::DeletePool(pb);
        }
}
#endif

// Filling a stretch of whole pixels with fragments of one translucent colour
// stands for the general add of a full mask at each open pixel: from every
// state a pixel can be in (free, opaque samples, full, one whole or partial
// fragment, several, both), on stretches across the full bits' words.
TEST(SoftwareRasterSampling, FillFragmentsAsTheGeneralAdd)
{
    std::mt19937 rng(17);
    constexpr int kWidth = 200;
    const SR_Colour front(40.5f, 80.25f, 120.125f, 0.6f), opaque(10, 200, 30, 1);
    const SR_Colour colour(30.5f * 0.3f, 100.25f * 0.3f, 7.0f * 0.3f, 0.3f);
    const std::pair<int, int> stretches[] = {{0, kWidth - 1}, {5, 63}, {63, 64}, {64, 127}, {70, 70}, {3, 190}};
    for (const auto& [first, last] : stretches)
        for (int row = 0; row < 2; ++row) {
            SR_TSP_MemoryPool* pa = SR_Sampling::CreatePool(64);
            SR_TSP_MemoryPool* pb = SR_Sampling::CreatePool(64);
            SR_Sampling general(kWidth, 0, true, true, pa), quick(kWidth, 0, true, true, pb);
            general.Reset(row);
            quick.Reset(row);
            // The same earlier adds to both, a state of its own in each pixel
            // of the middle (row 1 leaves some rows without any).
            if (row == 0)
                for (int c = 40; c < 150; ++c) {
                    const int kind = static_cast<int>(rng() % 7);
                    auto add = [&](int maskKind, bool translucent) {
                        SR_SamplingMask x = KindMask(rng, maskKind, false), y = x;
                        general.AddWithAlpha(c, x, translucent ? front : opaque);
                        quick.AddWithAlpha(c, y, translucent ? front : opaque);
                    };
                    switch (kind) {
                    case 0: break;
                    case 1: add(1, false); break;
                    case 2: add(5, false); break;
                    case 3: add(1, true); break;
                    case 4: add(3, true); break;
                    case 5: add(3, true), add(4, true); break;
                    default: add(4, false), add(1, true); break;
                    }
                }
            for (int c = first; c <= last; ++c)
                if (general.NextOpen(c, c) == c) {
                    SR_SamplingMask m;
                    m.SetFull();
                    general.AddWithAlpha(c, m, colour);
                }
            quick.FillFragments(first, last, colour);
            SCOPED_TRACE(first);
            ExpectSameRow(general, quick);
            ExpectSameComposed(general, quick);
            // The next row starts with no fragment anywhere.
            quick.Reset(row + 2);
            quick.ActivateTransparencyList();
            for (int c = 0; c < kWidth; ++c)
                ASSERT_EQ(quick.GetFragments(c), nullptr) << c;
            SR_Sampling::DeletePool(pa);
            SR_Sampling::DeletePool(pb);
        }
}

// FillOpaque over pixels behind translucent fragments (one whole fragment
// on a free pixel, taken at once; one behind some samples; two; a partial
// one) stands for the general add of each open pixel.
TEST(SoftwareRasterSampling, FillOpaqueBehindFragmentsAsTheGeneralAdd)
{
    constexpr int kWidth = 150;
    const SR_Colour colour(40.0f, 10.5f, 220.0f, 1.0f);
    SR_TSP_MemoryPool* pa = SR_Sampling::CreatePool(64);
    SR_TSP_MemoryPool* pb = SR_Sampling::CreatePool(64);
    SR_Sampling general(kWidth, 0, true, true, pa), quick(kWidth, 0, true, true, pb);
    general.Reset(2);
    quick.Reset(2);
    long taken = 0;
    for (SR_Sampling* s : {&general, &quick})
        for (int c = 0; c < kWidth; ++c) {
            const SR_Colour front(2.0f * static_cast<float>(c), 30.5f, 5.25f, 0.25f + 0.125f * static_cast<float>(c % 4));
            SR_SamplingMask whole, again, half, left;
            whole.SetFull();
            again.SetFull();
            half.SetLastColumn(8);
            left.SetLastColumn(5);
            switch (c % 6) {
            case 1:
            case 5:
                s->AddWithAlpha(c, whole, front);
                break;
            case 2:
                s->AddWithAlpha(c, whole, front);
                s->AddWithAlpha(c, again, front);
                break;
            case 3:
                s->AddNoAlpha(c, left, SR_Colour(9.0f, 8.0f, 7.0f, 1.0f));
                s->AddWithAlpha(c, whole, front);
                break;
            case 4:
                s->AddWithAlpha(c, half, front);
                break;
            default:
                break;  // left free
            }
        }
    for (int c = 3; c <= kWidth - 4; ++c)
        if (general.NextOpen(c, c) == c) {
            const SR_TransparencySubPixel* f = general.GetFragments(c);
            taken += f && !f->next && f->mask.IsFull() && general.GetSubPixel(c).mask.IsEmpty();
            SR_SamplingMask m;
            m.SetFull();
            general.AddNoAlpha(c, m, colour);
        }
    quick.FillOpaque(3, kWidth - 4, colour);
    EXPECT_GT(taken, 30);
    ExpectSameRow(general, quick);
    EXPECT_EQ(quick.Full(), general.Full());
    ExpectSameComposed(general, quick);
    general.Reset(3);
    quick.Reset(3);
    EXPECT_EQ(quick.NextOpen(0, kWidth - 1), general.NextOpen(0, kWidth - 1));
    SR_Sampling::DeletePool(pa);
    SR_Sampling::DeletePool(pb);
}

#if defined(__SSE2__)
// The opaque add over translucent fragments, on the bits at once, stands for
// the general add: pixels free or with opaque samples, behind one to three
// fragments (whole, partial, without samples, a whole one after partial
// ones), added to once or twice with masks of every kind or whole.
TEST(SoftwareRasterSampling, OpaqueAddOverFragmentsAsTheGeneralAdd)
{
    std::mt19937 rng(29);
    constexpr int kWidth = 300;
    const int fragmentKinds[] = {1, 2, 3, 4, 5, 5};
    SR_TSP_MemoryPool* pa = SR_Sampling::CreatePool(1024);
    SR_TSP_MemoryPool* pb = SR_Sampling::CreatePool(1024);
    SR_Sampling general(kWidth, 0, true, true, pa), quick(kWidth, 0, true, true, pb);
    int wholeAfterPartial = 0, freeBehind = 0;
    for (int row = 0; row < 4; ++row) {
        general.Reset(row);
        quick.Reset(row);
        for (int c = 0; c < kWidth; ++c) {
            std::vector<std::pair<SR_SamplingMask, SR_Colour>> adds;
            const int opaque = static_cast<int>(rng() % 4);  // none, left, right, random
            if (opaque)
                adds.emplace_back(KindMask(rng, opaque + 2, false), SR_Colour(9.0f, 8.0f, 7.0f, 1.0f));
            else
                ++freeBehind;
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < n; ++k) {
                int kind = fragmentKinds[rng() % 6];
                if (k == n - 1 && n > 1 && (rng() & 1)) {
                    kind = 1;
                    ++wholeAfterPartial;
                }
                const float a = 0.2f + 0.15f * static_cast<float>(k);
                adds.emplace_back(KindMask(rng, kind, rng() & 1), SR_Colour(60.0f * a, 20.5f * a, 3.25f * a, a));
            }
            for (auto& [m, k] : adds) {
                SR_SamplingMask x = m, y = m;
                general.AddWithAlpha(c, x, k);
                quick.AddWithAlpha(c, y, k);
            }
        }
        for (int step = 0; step < 2; ++step)
            for (int c = 0; c < kWidth; ++c) {
                const int cover = static_cast<int>(rng() % 7);  // 6: whole
                const SR_SamplingMask m = KindMask(rng, cover == 6 ? 1 : cover, rng() & 1);
                SR_SamplingMask x = m;
                const SR_Colour colour(3.5f + static_cast<float>(step), 100.25f, 7.0f, 1.0f);
                general.AddNoAlpha(c, x, colour);
                quick.AddNoAlphaQuick(c, cover == 6, m, colour);
            }
        ExpectSameRow(general, quick);
        EXPECT_EQ(quick.Full(), general.Full());
        ExpectSameComposed(general, quick);
    }
    EXPECT_GT(wholeAfterPartial, 50);
    EXPECT_GT(freeBehind, 50);
    SR_Sampling::DeletePool(pa);
    SR_Sampling::DeletePool(pb);
}

// A translucent colour added to a pixel's fragments takes the steps of the
// general clip and add: fragments and coverage of every kind (whole,
// partial, without samples), one to four fragments.
TEST(SoftwareRasterSampling, FragmentClipAndAddAsItsSteps)
{
    std::mt19937 rng(31);
    struct Fragment {
        SR_SamplingMask mask;
        SR_Colour colour;
    };
    SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(64);
    const SR_Colour c(30.0f, 12.5f, 4.25f, 0.5f);
    int splits = 0;
    for (int round = 0; round < 2000; ++round) {
        pool->Reset();
        // Kinds 1 to 5 (full, no sample, halves, random), sparse or dense.
        std::vector<Fragment> expected;
        const int n = 1 + static_cast<int>(rng() % 4);
        SR_TransparencySubPixel* head = nullptr;
        SR_TransparencySubPixel* tail = nullptr;
        for (int i = 0; i < n; ++i) {
            SR_SamplingMask m = KindMask(rng, 1 + static_cast<int>(rng() % 5), rng() & 1);
            const SR_Colour k(static_cast<float>(i) * 10.0f, 1.5f, 2.0f, 0.25f);
            expected.push_back({m, k});
            SR_TransparencySubPixel* f = pool->Allocate(m, k);
            (tail ? tail->next : head) = f;
            tail = f;
        }
        const SR_SamplingMask added = KindMask(rng, 1 + static_cast<int>(rng() % 5), rng() & 1);
        SR_SamplingMask m = added, e = added;
        // The steps, on a copy.
        bool done = false;
        for (size_t i = 0; i < expected.size() && !done;) {
            SR_SamplingMask both = e;
            both.Intersect(expected[i].mask);
            if (both.HasNoBit())
                both.SetEmpty();
            size_t step = 1;
            if (!both.IsEmpty() && e.IsFull()) {
                expected[i].colour = SR_Over(expected[i].colour, c, false);
                e.ClipWith(expected[i].mask);
            } else if (!both.IsEmpty()) {
                Fragment t{both, expected[i].colour};
                expected[i].mask.ClipWith(t.mask);
                e.ClipWith(t.mask);
                t.colour = SR_Over(expected[i].colour, c, false);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(i) + 1, t);
                step = 2;
                ++splits;
            }
            if (e.HasNoBit())
                e.SetEmpty();
            done = e.IsEmpty();
            i += step;
        }
        if (!done)
            expected.push_back({e, c});
        head->ClipAndAdd(m, c, *pool);
        ExpectSameMask(m, e, round);
        size_t i = 0;
        for (const SR_TransparencySubPixel* f = head; f; f = f->next, ++i) {
            ASSERT_LT(i, expected.size()) << round;
            ExpectSameMask(f->mask, expected[i].mask, round);
            ExpectSameColour(f->colour, expected[i].colour, round);
        }
        ASSERT_EQ(i, expected.size()) << round;
    }
    EXPECT_GT(splits, 500);
    SR_Sampling::DeletePool(pool);
}

// Masks added over several ranges at once, each clamped to the columns
// given, stand for the general add at each open pixel with samples inside
// them, left to right; masks are emptied inside them and kept outside.
TEST(SoftwareRasterSampling, AddMaskRangesAsTheGeneralAdd)
{
    std::mt19937 rng(37);
    constexpr int kWidth = 260;
    const SR_Colour colour(12.5f, 200.25f, 99.0f, 1.0f);
    const std::vector<std::pair<int, int>> ranges = {{-5, 3}, {10, 60}, {62, 70}, {127, 128}, {140, 255}, {257, 300}};
    for (const auto& [lo, hi] : {std::pair<int, int>(0, kWidth - 1), std::pair<int, int>(20, 250)}) {
        SR_Sampling general(kWidth, 0, false, true, nullptr), quick(kWidth, 0, false, true, nullptr);
        general.Reset(4);
        quick.Reset(4);
        for (int c = 0; c < kWidth; ++c) {
            const int kind = static_cast<int>(rng() % 4);
            if (kind == 0)
                continue;  // left free
            SR_SamplingMask a = KindMask(rng, kind == 1 ? 1 : 5, kind == 2), b = a;
            general.AddNoAlpha(c, a, SR_Colour(3.0f * static_cast<float>(c), 7.5f, 1.25f, 1.0f));
            quick.AddNoAlpha(c, b, SR_Colour(3.0f * static_cast<float>(c), 7.5f, 1.25f, 1.0f));
        }
        SR_MaskLine line(kWidth, 4);
        for (int c = 0; c < kWidth; ++c)
            line[c] = KindMask(rng, static_cast<int>(rng() % 7), rng() & 1);
        std::vector<SR_SamplingMask> before(static_cast<size_t>(kWidth));
        for (int c = 0; c < kWidth; ++c)
            before[static_cast<size_t>(c)] = line[c];
        std::vector<bool> inside(static_cast<size_t>(kWidth), false);
        for (const auto& [first, last] : ranges)
            for (int c = std::max({first, lo, 0}); c <= std::min(last, hi); ++c) {
                inside[static_cast<size_t>(c)] = true;
                SR_SamplingMask m = line[c];
                if (general.NextOpen(c, c) == c && !m.IsEmpty() && !m.HasNoBit())
                    general.AddNoAlpha(c, m, colour);
            }
        quick.AddMaskRangesNoAlpha(&line[0], ranges.data(), ranges.size(), lo, hi, colour);
        ExpectSameRow(general, quick);
        EXPECT_EQ(quick.Full(), general.Full());
        for (int c = 0; c < kWidth; ++c) {
            if (inside[static_cast<size_t>(c)])
                ASSERT_TRUE(line[c].IsEmpty()) << c;
            else
                ExpectSameMask(line[c], before[static_cast<size_t>(c)], c);
        }
    }
}
#endif
