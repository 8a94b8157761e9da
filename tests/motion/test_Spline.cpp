// Spline functions: evaluation against an independent bezier computation,
// root finders, key editing, handle drags, shapes and conversions.
#include "MotionTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

using V = std::vector<double>;

namespace {

// One coordinate of a cubic bezier in Bernstein form. A segment needs two of these, one for frames
// and one for values, evaluated at the same t. The arithmetic is long double so that its rounding
// stays far below the test tolerances.
struct Bez {
    double p[4];
    long double at(long double t) const
    {
        long double u = 1 - t;
        return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
    }
};

// A spline with keys and handles set exactly as given: (frame, value, left
// frame, left value, right frame, right value).
CSpline* MakeSpline(std::initializer_list<std::array<double, 6>> keys)
{
    // Ownership of the spline passes to the caller; the tests put it straight into a unique_ptr.
    auto* s = new CSpline();
    for (const auto& k : keys) {
        auto* p = new CSplinePoint();
        p->SetFrame(k[0]);
        p->SetValue(k[1]);
        p->Left().SetPosition(k[2], k[3]);
        p->Right().SetPosition(k[4], k[5]);
        s->GetPointList().push_back(p);
    }
    // The keys went straight into the list without AddPoint, and the drag tests later address
    // their handles by id, so the sequence is settled here before the spline is used.
    s->Resequence();
    return s;
}

} // namespace

TEST(SplineEvaluation, StraightSegmentIsExact)
{
    // Arguments in order: default value, first key's frame and value, last key's frame and value,
    // then a flag. Here the keys are (0, 2) and (10, 12), a line of slope 1.
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 2.0, 10, 12.0, true));
    for (double f = 0; f <= 10; f += 0.25)
        EXPECT_NEAR(s->ValueAt(f), 2.0 + f, 1e-9) << f;
}

TEST(SplineEvaluation, AgreesWithIndependentBezier)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> val(-50, 50);
    std::uniform_real_distribution<double> frac(0.05, 0.95);
    for (int trial = 0; trial < 20; ++trial) {
        const double x0 = 0, x3 = 24;
        // x1 falls between 0.6 and 11.4 and x2 between 12.6 and 23.4, so frames rise with t and
        // each frame belongs to exactly one t. The bisection below depends on that.
        const double x1 = x0 + frac(rng) * 12, x2 = x3 - frac(rng) * 12; // frames stay monotonic
        const double y0 = val(rng), y1 = val(rng), y2 = val(rng), y3 = val(rng);
        // The outer handles sit on their keys; the segment between the keys is shaped by the two
        // inner ones.
        std::unique_ptr<CSpline> s(MakeSpline({{x0, y0, x0, y0, x1, y1}, {x3, y3, x2, y2, x3, y3}}));
        const Bez bx{{x0, x1, x2, x3}}, by{{y0, y1, y2, y3}};
        for (double f = 0.5; f < 24; f += 1.7) {
            long double lo = 0, hi = 1;
            // Keeps the frame at lo below f and the frame at hi at or above it. A hundred halvings
            // of 0..1 use up the precision of long double, so the error left in the comparison
            // comes from ValueAt.
            for (int i = 0; i < 100; ++i) {
                long double mid = (lo + hi) / 2;
                (bx.at(mid) < f ? lo : hi) = mid;
            }
            const double expected = static_cast<double>(by.at((lo + hi) / 2));
            // Seven bisection steps and a chord: within a small fraction of the value range.
            EXPECT_NEAR(s->ValueAt(f), expected, 0.05) << "trial " << trial << " frame " << f;
            // FindParameter solves the same equation exactly.
            auto* k0 = static_cast<CSplinePoint*>(s->GetPointList()[0]);
            auto* k1 = static_cast<CSplinePoint*>(s->GetPointList()[1]);
            // The returned t is checked by putting it back into the frame polynomial, so the
            // tolerance is in frames, not in t.
            const double t = CSpline::FindParameter(k0, k1, f);
            EXPECT_NEAR(static_cast<double>(bx.at(t)), f, 1e-9);
        }
    }
}

TEST(SplineRoots, QuadraticIsStable)
{
    double r1 = 0, r2 = 0;
    int n = 0;
    // Roots lie near -1e8 and -1e-8. The textbook formula would get the small one by subtracting
    // two nearly equal numbers of size 1e8, losing almost all its digits. The test also fixes the
    // order: r1 is the large root, r2 the small one.
    CSpline::FindQuadRealRoots(1.0, 1e8, 1.0, r1, r2, n);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(r1, -1e8, 1e-6);
    EXPECT_NEAR(r2 / -1e-8, 1.0, 1e-12); // the small root keeps full precision
    // With b negative the cancellation moves to the other sign of the square root; r2 must still
    // be the small root.
    CSpline::FindQuadRealRoots(1.0, -1e8, 1.0, r1, r2, n);
    EXPECT_NEAR(r2 / 1e-8, 1.0, 1e-12);
    CSpline::FindQuadRealRoots(2.0, -3.0, 1.0, r1, r2, n); // roots 1 and 0.5
    EXPECT_DOUBLE_EQ(std::max(r1, r2), 1.0);
    EXPECT_DOUBLE_EQ(std::min(r1, r2), 0.5);
    CSpline::FindQuadRealRoots(1.0, 0.0, 1.0, r1, r2, n);
    EXPECT_EQ(n, 0);
    // A double root counts as two. With b and c both zero, a solver that divides c by an
    // intermediate term would meet 0 / 0 here.
    CSpline::FindQuadRealRoots(1.0, 0.0, 0.0, r1, r2, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(r1, 0.0);
    EXPECT_EQ(r2, 0.0);
}

TEST(SplineRoots, CubicAgreesWithFactors)
{
    // (t - 0.2)(t - 0.5)(t - 0.9) = t^3 - 1.6 t^2 + 0.73 t - 0.09
    double r[3];
    int n = 0;
    CSpline::FindCubicRealRoots(1.0, -1.6, 0.73, -0.09, r[0], r[1], r[2], n);
    ASSERT_EQ(n, 3);
    // The order of the three roots is not part of what is tested, so they are sorted before
    // comparison.
    std::sort(r, r + 3);
    EXPECT_NEAR(r[0], 0.2, 1e-12);
    EXPECT_NEAR(r[1], 0.5, 1e-12);
    EXPECT_NEAR(r[2], 0.9, 1e-12);
    // One real root: (t - 0.3)(t^2 + 1)
    CSpline::FindCubicRealRoots(1.0, -0.3, 1.0, -0.3, r[0], r[1], r[2], n);
    // With n at 1 the real root must be in the first output; the other two are not looked at.
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(r[0], 0.3, 1e-12);
}

TEST(SplineEditing, AddPointKeepsShape)
{
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 0.0, 30, 100.0, false));
    std::vector<double> before;
    for (int f = 0; f <= 30; ++f)
        before.push_back(s->ValueAt(f));
    // The value passed is the curve's own at frame 12, so the new key splits the segment without
    // bending it. The last argument is true here; the next test passes false and expects handles
    // at thirds instead.
    s->AddPoint(false, false, 12, s->ValueAt(12), true);
    ASSERT_EQ(s->GetPointCount(), 3);
    EXPECT_EQ(Numbers(*s), (std::vector<short>{0, 1, 2}));
    for (int f = 0; f <= 30; ++f)
        EXPECT_NEAR(s->ValueAt(f), before[static_cast<size_t>(f)], 0.05) << f;
    // A key at an existing frame changes nothing.
    s->AddPoint(false, false, 12, 500, true);
    EXPECT_EQ(s->GetPointCount(), 3);
    EXPECT_NE(s->ValueAt(12), 500);
}

TEST(SplineEditing, AddPointAtTheEndsPlacesThirdHandles)
{
    // Starts with the single key (10, 10); the calls below add one key after it and one before it,
    // and the list must come out ordered by frame: 1, 10, 16.
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 10, 10.0));
    s->AddPoint(false, false, 16, 22, false);
    s->AddPoint(false, false, 1, 1, false);
    const auto* k0 = static_cast<CSplinePoint*>(s->GetPointList()[0]);
    const auto* k1 = static_cast<CSplinePoint*>(s->GetPointList()[1]);
    const auto* k2 = static_cast<CSplinePoint*>(s->GetPointList()[2]);
    // Handles lie at thirds of the straight line between neighbours. From (1, 1) to (10, 10) that
    // gives (4, 4) and (7, 7); from (10, 10) to (16, 22) it gives (12, 14) and (14, 18).
    EXPECT_EQ(k0->Right().GetPosition(), C2DPoint(4, 4));
    EXPECT_EQ(k1->Left().GetPosition(), C2DPoint(7, 7));
    EXPECT_EQ(k1->Right().GetPosition(), C2DPoint(12, 14));
    EXPECT_EQ(k2->Left().GetPosition(), C2DPoint(14, 18));
}

TEST(SplineEditing, RemovePointRenumbers)
{
    std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 0}, {10, 10}, {20, 0}}));
    s->RemovePoint(0);
    EXPECT_EQ(Numbers(*s), (std::vector<short>{0, 1}));
    // Key n has handle ids 2n and 2n + 1. The remaining keys were 1 and 2, so their ids shift down
    // by two, apart from the last right id, which stays at 5.
    EXPECT_EQ(s->GetPointList()[0]->GetLeftControlPointID(), 0);
    EXPECT_EQ(s->GetPointList()[0]->GetRightControlPointID(), 1);
    EXPECT_EQ(s->GetPointList()[1]->GetLeftControlPointID(), 2);
    EXPECT_EQ(s->GetPointList()[1]->GetRightControlPointID(), 5); // the last key keeps its right id
    // No key has index 7; the call must leave the list as it is.
    s->RemovePoint(7);
    EXPECT_EQ(s->GetPointCount(), 2);
}

TEST(SplineEditing, MovePointMovesHandles)
{
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));
    // A frame of -1 leaves the key where it is, and the call writes the real frame, 9, back into
    // f. The value drops from 9 to 5, and both handles drop by the same 4.
    double v = 5, f = -1;
    s->MovePoint(1, v, f);
    EXPECT_EQ(f, 9);
    const auto* k1 = static_cast<CSplinePoint*>(s->GetPointList()[1]);
    EXPECT_EQ(k1->Left().GetPosition(), C2DPoint(6, 5));
    EXPECT_EQ(k1->Right().GetPosition(), C2DPoint(12, 5));
}

// Three keys at frames 0, 10 and 20. Ids 2 and 3 are the middle key's handles; their neighbours, 1
// at frame 5 and 4 at frame 17, set the limits for drags. The spline is rebuilt for each test, but
// drags within one test build on each other.
class HandleDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.reset(MakeSpline({{0, 0, 0, 0, 5, 0}, {10, 10, 7, 10, 13, 10}, {20, 0, 17, 0, 20, 0}}));
    }
    C2DPoint left() { return s->GetControlPoint(2)->GetPosition(); }
    C2DPoint right() { return s->GetControlPoint(3)->GetPosition(); }
    std::unique_ptr<CSpline> s;
};

TEST_F(HandleDrag, G0ClampsFramesOnly)
{
    // Frame 25 stops at 17, the next key's left handle, while value 5 is taken as given. Likewise
    // -5 stops at 5 below. An unknown id returns (-1, -1).
    EXPECT_EQ(s->MoveControlPoint(3, CFunctionBase::kG0, 25, 5), C2DPoint(17, 5));
    EXPECT_EQ(left(), C2DPoint(7, 10));
    EXPECT_EQ(s->MoveControlPoint(2, CFunctionBase::kG0, -5, 12), C2DPoint(5, 12));
    EXPECT_EQ(s->MoveControlPoint(99, CFunctionBase::kG0, 1, 1), C2DPoint(-1, -1));
}

TEST_F(HandleDrag, G1KeepsOppositeLengthAndLine)
{
    s->MoveControlPoint(3, CFunctionBase::kG1, 13, 13);
    EXPECT_EQ(right(), C2DPoint(13, 13));
    // The right handle now points along the diagonal, so the left one, still 3 long, lies 3 /
    // sqrt(2) back on both axes.
    const double d = 3.0 / std::sqrt(2.0);
    EXPECT_NEAR(left().m_ew, 10 - d, 1e-12);
    EXPECT_NEAR(left().m_ns, 10 - d, 1e-12);
    // End keys drag as G0: the first key's left handle stays.
    s->MoveControlPoint(1, CFunctionBase::kG1, 3, 3);
    EXPECT_EQ(s->GetControlPoint(0)->GetPosition(), C2DPoint(0, 0));
}

TEST_F(HandleDrag, G1PullsOppositeBackIntoRange)
{
    s->GetControlPoint(2)->SetPosition(4, 10); // length 6
    // The opposite handle would land near frame 4.2, before the previous key's
    // right handle (5): it slides back along its line to frame 5.
    s->MoveControlPoint(3, CFunctionBase::kG1, 12, 10.5);
    // The dragged handle is offset by (2, 0.5), a slope of 0.25. Five frames back from the key at
    // (10, 10), the line is at 10 - 5 * 0.25 = 8.75.
    EXPECT_NEAR(left().m_ew, 5.0, 1e-12);
    EXPECT_NEAR(left().m_ns, 8.75, 1e-12);
}

TEST_F(HandleDrag, C1MirrorsAndSharesTheShorterLength)
{
    s->MoveControlPoint(3, CFunctionBase::kC1, 12, 12);
    EXPECT_NEAR(right().m_ew, 12, 1e-5);
    EXPECT_NEAR(left().m_ew, 8, 1e-5);
    EXPECT_NEAR(left().m_ns, 8, 1e-5);

    // The mirror (4, 8) passes the previous handle's frame 5: it is pulled
    // back to (5, 8.33) and both handles take its length.
    C2DPoint r = s->MoveControlPoint(3, CFunctionBase::kC1, 16, 12);
    // The offset (6, 2) is scaled by 5/6 to (5, 1.67), so the right handle ends near (15, 11.67),
    // not at the requested (16, 12). The returned point is this final position.
    const double w = std::hypot(5.0, 10.0 / 6.0);
    EXPECT_NEAR(left().m_ew, 5.0, 1e-5);
    EXPECT_NEAR(left().m_ns, 10.0 - 10.0 / 6.0, 1e-5);
    EXPECT_NEAR(std::hypot(right().m_ew - 10, right().m_ns - 10), w, 1e-4);
    EXPECT_NEAR((right().m_ns - 10) / (right().m_ew - 10), 2.0 / 6.0, 1e-5);
    EXPECT_EQ(r, right());
}

TEST(SplineShapes, SevenShapes)
{
    // Expected right handle of the first key and left handle of the second, for a segment 12
    // frames long and 60 high. Mode 1, for example, puts them a quarter of the length inside,
    // level with their keys: (3, 0) and (9, 60).
    struct Row { short mode; C2DPoint r, l; } rows[] = {
        {0, {4, 20}, {8, 40}},    {1, {3, 0}, {9, 60}},  {2, {6, 0}, {6, 60}},
        {3, {0, 60}, {1.2, 60}},  {4, {10.8, 0}, {12, 0}}, {5, {0, 15}, {12, 45}},
        {6, {0, 30}, {12, 30}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 0}, {12, 60}}));
        s->ReshapeOneSegment(1, row.mode); // the last key reshapes the segment that ends at it
        const auto* k0 = static_cast<CSplinePoint*>(s->GetPointList()[0]);
        const auto* k1 = static_cast<CSplinePoint*>(s->GetPointList()[1]);
        EXPECT_NEAR(k0->Right().GetFrame(), row.r.m_ew, 1e-12) << row.mode;
        EXPECT_NEAR(k0->Right().GetValue(), row.r.m_ns, 1e-12) << row.mode;
        EXPECT_NEAR(k1->Left().GetFrame(), row.l.m_ew, 1e-12) << row.mode;
        EXPECT_NEAR(k1->Left().GetValue(), row.l.m_ns, 1e-12) << row.mode;
    }
    std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 0}, {12, 60}, {24, 0}}));
    s->Reshape(1);
    EXPECT_EQ(s->GetControlPoint(3)->GetPosition(), C2DPoint(15, 60));
    EXPECT_EQ(s->GetControlPoint(4)->GetPosition(), C2DPoint(21, 0));
    // Sets the key values and the inner handles to 5 but leaves handle frames alone, so handle 3
    // is now at (15, 5). The lookups below hit it from 0.05 away and miss from 0.2 away, a miss
    // giving 0.
    s->ReshapeConstant(5);
    EXPECT_EQ(Values(*s), (V{5, 5, 5}));
    EXPECT_EQ(s->GetControlPoint(0)->GetValue(), 0);  // first key's left handle kept
    EXPECT_EQ(s->GetControlPoint(5)->GetValue(), 0);  // last key's right handle kept
    EXPECT_EQ(s->GetControlPoint(1)->GetValue(), 5);
    EXPECT_EQ(s->GetControlPointID(15.05, 5.05), 3);
    EXPECT_EQ(s->GetControlPointID(15.2, 5), 0);
    // Changes both ends of the segment that starts at key 1, so key 0 keeps its 5.
    s->ReshapeConstantOneSegment(1, 9);
    EXPECT_EQ(Values(*s), (V{5, 9, 9}));
}

TEST(SplineSamples, ConstantKeyHoldsAndEndsOnNextKey)
{
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 2, 1.0, 12, 9.0, false));
    s->SetConstantKeyFrame(0, true);
    CDiscretizedCurve c;
    s->DiscretizeCurve(c, 35.0);
    ASSERT_EQ(c.GetCurveLength(), 37);
    CCurvePoint p;
    // The samples start at frame 0 although the first key is at frame 2, and they already hold
    // that key's value.
    c.GetCurvePoint(0, p);
    EXPECT_EQ(p, C2DPoint(0, 1));
    EXPECT_EQ(p.m_constant, 1);
    // Frame of the first key: the samples from index 2 on must lie after it and keep rising.
    double prev = 2;
    for (int i = 2; i < 36; ++i) {
        c.GetCurvePoint(i, p);
        EXPECT_EQ(p.m_ns, 1.0);
        EXPECT_EQ(p.m_constant, 1);
        EXPECT_GT(p.m_ew, prev);
        prev = p.m_ew;
    }
    c.GetCurvePoint(36, p);
    EXPECT_EQ(p, C2DPoint(12, 9));
    // The maximum of 9 comes from the closing sample alone, since the held samples checked above
    // are all 1.
    EXPECT_DOUBLE_EQ(c.GetMin(), 1.0);
    EXPECT_DOUBLE_EQ(c.GetMax(), 9.0);
}

TEST(SplineCopies, ConvertFromLinear)
{
    std::unique_ptr<CInterpolation> lin(MakeLinear({{0, 0}, {10, 10}, {20, 0}}));
    lin->SetConstantKeyFrame(2, true);
    CSpline s;
    s.Convert(*lin);
    EXPECT_EQ(Frames(s), (V{0, 10, 20}));
    EXPECT_EQ(Values(s), (V{0, 10, 0}));
    EXPECT_TRUE(s.GetPointList()[2]->IsConstantKeyFrame());
    for (short id = 0; id < 6; ++id)
        EXPECT_NE(s.GetControlPoint(id), nullptr) << id;
    // Midway along each straight piece of the linear source, where the spline must give the same
    // values.
    EXPECT_NEAR(s.ValueAt(5), 5.0, 1e-9);
    EXPECT_NEAR(s.ValueAt(15), 5.0, 1e-9);
    EXPECT_EQ(s.GetControlPoint(0)->GetPosition(), C2DPoint(0, 0));
}

TEST(SplineCopies, DuplicateAndCopyFromValues)
{
    std::unique_ptr<CSpline> s(new CSpline(3.0f, 0, 0.0, 9, 9.0, false));
    s->SetNeverCreateConstantKeyFrame(true);
    std::unique_ptr<CFunctionBase> d(s->Duplicate(true));
    EXPECT_EQ(Frames(*d), Frames(*s));
    EXPECT_EQ(d->getDefaultValue(), 3.0);
    EXPECT_FALSE(d->CanCreateConstantKeyFrame());
    // Duplicate returns the base type, so the cast is needed to reach a handle. Handle 3 is the
    // last key's outer one, three frames past frame 9.
    EXPECT_EQ(static_cast<CSpline*>(d.get())->GetControlPoint(3)->GetPosition(), C2DPoint(12, 9));
    std::unique_ptr<CFunctionBase> e(s->Duplicate(false));
    EXPECT_EQ(e->GetPointCount(), 0);

    std::vector<double> vals{1, 2, 4, 8, 16, 32, 64};
    CSpline m;
    m.MakeCopyFromValues(vals, 3, 7, false);
    EXPECT_EQ(Frames(m), (V{3, 4, 5, 6, 7, 8, 9}));
    // The end handles reach 2 frames inward, a third of the whole span from 3 to 9, and not a
    // third of the one-frame gap between keys.
    EXPECT_EQ(m.GetControlPoint(1)->GetPosition(), C2DPoint(5, 1));
    EXPECT_EQ(m.GetControlPoint(12)->GetPosition(), C2DPoint(7, 64));
    // Reuses m on purpose: the seven keys from the call above must be gone afterwards.
    m.MakeCopyFromValues(vals, 3, 1, false); // one value: one key, not two on one frame
    EXPECT_EQ(Frames(m), (V{3}));
}

TEST(SplineCopies, DuplicatePointCopiesHandles)
{
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));
    // Returns the index of the new key. The handles keep their offsets from the source key, so
    // (-3, 0) and (3, 0) become (17, 0) and (23, 0).
    EXPECT_EQ(s->DuplicatePoint(0, 20, false), 2);
    const auto* k = static_cast<CSplinePoint*>(s->GetPointList()[2]);
    EXPECT_EQ(k->GetPosition(), C2DPoint(20, 0));
    EXPECT_EQ(k->Left().GetPosition(), C2DPoint(17, 0));
    EXPECT_EQ(k->Right().GetPosition(), C2DPoint(23, 0));
    EXPECT_EQ(k->GetRightControlPointID(), 5);
}

TEST(SplineConstruction, DurationZeroAndOne)
{
    // Made for duration d: keys at 0 and d - 1.
    CSpline d0(0.0f, 0, 0.0, -1, 100.0, true);
    EXPECT_EQ(d0.GetPointCount(), 0);
    // First and last frame coincide, so one key is made, and it takes the first value, 0, not 100.
    CSpline d1(0.0f, 0, 0.0, 0, 100.0, true);
    EXPECT_EQ(Frames(d1), (V{0}));
    EXPECT_EQ(Values(d1), (V{0}));
    CSpline d2(0.0f, 0, 0.0, 1, 100.0, true);
    EXPECT_EQ(Frames(d2), (V{0, 1}));
}
