// 3D motion paths: lookups, linear and Kochanek-Bartels evaluation, timing
// edits and the path adapters.
#include "MotionTestUtil.h"

#include "core/settings/UT_MessageHandler.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

using V = std::vector<double>;

namespace {

C3DPoint P(float x, float y, float z = 0) { return C3DPoint(x, y, z); }

void ExpectPoint(const C3DPoint& a, const C3DPoint& b, double tol = 1e-5)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

std::vector<double> PathFrames(const C3DFunction& f)
{
    std::vector<double> out;
    for (const C3DFunctionPoint* p : f.GetPointList())
        out.push_back(p->GetFrame());
    return out;
}

// A Kochanek-Bartels path with all tension, continuity and bias 0; points
// are (frame, position, key frame?).
struct KB {
    explicit KB(std::initializer_list<std::tuple<double, C3DPoint, bool>> pts) : path(C3DPoint(), &velocityBox)
    {
        // Points go straight into the list so that a test can put two of them on one frame, which
        // AddPoint refuses.
        for (auto [frame, pos, key] : pts) {
            auto* p = new CCatmullPoint(true, key, 0, 0, 0);
            p->SetFrame(frame);
            p->SetPosition(pos);
            path.GetPointList().push_back(p);
        }
        // Filling the list by hand skips the path's own bookkeeping: the points still have to be
        // numbered, and the samples marked as out of date, before the path is read.
        path.Resequence();
        path.MakeDirty();
    }
    // The velocity climbs evenly from 0 to 100, so the share of distance covered equals the share
    // of time passed. That lets the tests expect half the length at half the time.
    void linearVelocity(double lastFrame)
    {
        velocity.reset(MakeLinear({{0, 0}, {lastFrame, 100}}));
        velocityBox.Set(velocity.get());
    }
    std::unique_ptr<CFunctionBase> velocity;
    // The path keeps this holder's address. Members are built in order of declaration and
    // destroyed in reverse, so the holder has to stand before the path to exist for the whole of
    // its life.
    CFunctionBox velocityBox;
    CCatmullCurve path;
};

// Adds up the straight distances between neighbouring samples. Equal bounds give 0; both must be
// valid sample numbers, as nothing is checked here.
double PolylineLength(const CDiscretized3DCurve& c, int from, int to)
{
    double l = 0;
    for (int i = from + 1; i <= to; ++i)
        l += c.Curve()[static_cast<size_t>(i)].m_position.Distance(&c.Curve()[static_cast<size_t>(i - 1)].m_position);
    return l;
}

} // namespace

TEST(Path3D, PointValuesAndStorageFreeOps)
{
    C3DPoint a(1, 2, 3), b(4, 6, 3);
    // The offsets are 3, 4 and 0, so the distance is the root of 9 + 16, which is 5.
    EXPECT_DOUBLE_EQ(a.Distance(&b), 5.0);
    C3DPoint m;
    m.Interpolate(a, b, 0.5);
    ExpectPoint(m, P(2.5, 4, 3));
    C3DPoint d = a;
    d.Offset(b);
    d.Subtract(a);
    EXPECT_EQ(d, b);
}

TEST(LinearPath, EvaluationTable)
{
    C3DInterpolation path(P(9, 9, 9), 0, P(0, 0), 10, P(10, 20), false);
    EXPECT_EQ(path.GetFunctionResolution(), 1);
    ExpectPoint(path.ValueAt(2.5), P(2.5, 5));
    // Frames outside the points clamp to the end positions. The default (9, 9, 9) is returned only
    // by a path without points, as checked below.
    ExpectPoint(path.ValueAt(-4), P(0, 0));
    ExpectPoint(path.ValueAt(12), P(10, 20));
    path.GetFunctionPoint(0)->SetConstant(true);
    // The hold lasts right up to the next point: 9.9 still gives the first position, and 10 gives
    // the second.
    ExpectPoint(path.ValueAt(9.9), P(0, 0));
    ExpectPoint(path.ValueAt(10), P(10, 20));

    C3DInterpolation empty(P(9, 9, 9));
    ExpectPoint(empty.ValueAt(3), P(9, 9, 9));
    EXPECT_EQ(empty.GetDuration(), 0);
    EXPECT_EQ(empty.GetKeyPointNumber(0), -1);
    empty.RemovePoint(0);
    EXPECT_EQ(empty.GetPointCount(), 0);
}

TEST(LinearPath, AddMoveAndSamples)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 0), 10, P(10, 20), false);
    short n = 77;
    // A negative frame is refused and the number is left as it was. The 77 makes that visible: a
    // caller learns the number only when a point was really added.
    path.AddPoint(false, P(1, 1), -1, n, true, false, 0);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(path.GetPointCount(), 2);
    // The new point takes number 1, and the old last point moves up to 2.
    path.AddPoint(false, P(5, 0), 5, n, true, false, 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(path.GetFunctionPoint(2)->GetPointNumber(), 2);
    EXPECT_EQ(PathFrames(path), (V{0, 5, 10}));
    // Within the tolerance of the path nothing is added.
    path.AddPoint(false, P(7.5, 10.004), 7.5, n, true, true, 0.01);
    EXPECT_EQ(path.GetPointCount(), 3);

    double f = 0;
    // For a point that does not exist the frame comes back as -1. A successful move reports the
    // point's own frame, here 5.
    path.MovePoint(9, P(1, 1), f);
    EXPECT_EQ(f, -1.0);
    path.MovePoint(1, P(5, 10), f);
    EXPECT_EQ(f, 5.0);

    const CDiscretized3DCurve& c = path.GetDiscretizedCurve();
    ASSERT_EQ(c.GetCurveCount(), 3);
    ASSERT_EQ(c.GetFrameCount(), 3);
    // A linear path has one curve sample and one frame entry for each point. An entry names the
    // curve samples around it by index, clamped at the ends: the first has 0 and 1, and the last
    // has 1 and 2.
    EXPECT_EQ(c.Frames()[0].m_before, 0u);
    EXPECT_EQ(c.Frames()[0].m_after, 1u);
    EXPECT_EQ(c.Frames()[2].m_before, 1u);
    EXPECT_EQ(c.Frames()[2].m_after, 2u);
    ExpectPoint(c.Curve()[1].m_position, P(5, 10));
}

TEST(LinearPath, ChangeDuration)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 0), 10, P(10, 0), false);
    short n;
    path.AddPoint(false, P(5, 0), 5, n, true, false, 0);
    // The last point goes from 10 to 21 - 1 = 20, and the factor 2 moves the middle one from 5 to
    // 10.
    path.ChangeDuration(21);
    EXPECT_EQ(PathFrames(path), (V{0, 10, 20}));

    C3DInterpolation q(P(0, 0), 0, P(0, 0), 10, P(10, 0), false);
    q.AddPoint(false, P(4, 0), 4, n, true, false, 0);
    q.AddPoint(false, P(5, 0), 5, n, true, false, 0);
    // With a factor of 2 / 10 the points at 4 and 5 become 0.8 and 1, which are both frame 1. The
    // earlier one stays, as its position (4, 0) shows, and the rest are numbered again.
    q.ChangeDuration(3);
    EXPECT_EQ(PathFrames(q), (V{0, 1, 2}));
    ExpectPoint(q.GetFunctionPoint(1)->GetPosition(), P(4, 0));
    EXPECT_EQ(q.GetFunctionPoint(2)->GetPointNumber(), 2);
}

TEST(PathLookups, KeyNumbersLocksAndNeighbours)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 0), 24, P(10, 0), false);
    short n;
    path.AddPoint(false, P(1, 0), 12.5, n, true, false, 0);
    EXPECT_EQ(path.GetKeyPointNumber(12.5), 1);
    EXPECT_EQ(path.GetKeyPointNumber(12), -1);
    // A point locked in space may stand between frames, so 12.7 is kept. Locking it in time forces
    // a whole frame by cutting off the fraction, so it becomes 12 and not 13.
    path.SetLockedInSpace(1, 12.7, true);
    EXPECT_DOUBLE_EQ(path.GetFunctionPoint(1)->GetFrame(), 12.7);
    path.SetLockedInTime(1, 12.7, true);
    EXPECT_DOUBLE_EQ(path.GetFunctionPoint(1)->GetFrame(), 12.0);
    EXPECT_TRUE(path.GetFunctionPoint(1)->GetLockedInTime());

    // Past the last point there is no segment, so -1 comes back even though points lie before
    // frame 30. In the same way frame 24, the last point itself, has no next point.
    EXPECT_EQ(path.GetPreviousPoint(30), -1);
    EXPECT_EQ(path.GetPreviousPoint(-5), -1);
    EXPECT_EQ(path.GetPreviousPoint(13), 1);
    EXPECT_EQ(path.GetNextPoint(13), 2);
    EXPECT_EQ(path.GetNextPoint(24), -1);
    EXPECT_EQ(path.GetSegmentKeyPoint(-1), nullptr);
    EXPECT_EQ(path.GetSegmentKeyPoint(13)->GetPointNumber(), 1);
    EXPECT_EQ(path.GetFunctionPoint(3), nullptr);
    EXPECT_EQ(path.GetFunctionPoint(-1), nullptr);

    // Making a key where a point is moves that point.
    EXPECT_EQ(path.MakeKeyPoint(P(3, 3), 12, n, true, false, 0), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(path.GetPointCount(), 3);
    ExpectPoint(path.GetFunctionPoint(1)->GetPosition(), P(3, 3));

    path.RemovePoint(1);
    EXPECT_EQ(PathFrames(path), (V{0, 24}));
    EXPECT_EQ(path.GetFunctionPoint(1)->GetPointNumber(), 1);
    EXPECT_FALSE(path.ClearKeyPoint(5));
    EXPECT_TRUE(path.ClearKeyPoint(24));
}

TEST(PathLookups, FramePointsClamp)
{
    C3DInterpolation path(P(0, 0), 0, P(1, 0), 10, P(2, 0), false);
    C3DPoint p;
    // Frames outside the table are clamped, so -3 reads the first entry and 400 the last.
    path.GetDiscretizedCurve().GetFramePoint(-3, p);
    ExpectPoint(p, P(1, 0));
    path.GetDiscretizedCurve().GetFramePoint(400, p);
    ExpectPoint(p, P(2, 0));
    C3DPoint at, before, after;
    // No samples lie between the two points of a linear path, so the neighbours of frame 0 are the
    // point itself and the one at frame 10.
    path.GetBracketedFramePoint(0, at, before, after);
    ExpectPoint(before, P(1, 0));
    ExpectPoint(after, P(2, 0));
}

TEST(KochanekBartels, TwoKeysEaseAndHalfArcAtHalfTime)
{
    KB kb({{0, P(0, 0), true}, {10, P(100, 40), true}});
    kb.linearVelocity(10);
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    // steps = min(2 * 10, 40) = 20: 19 inner samples between the two keys.
    ASSERT_EQ(c.GetCurveCount(), 21);
    // One entry for each whole frame from 0 to 10, apart from the 21 curve samples: curve samples
    // follow the shape, frame entries follow the time.
    ASSERT_EQ(c.GetFrameCount(), 11);
    // Zero end tangents: the first step is shorter than the middle one.
    const double first = PolylineLength(c, 0, 1);
    const double middle = PolylineLength(c, 10, 11);
    EXPECT_LT(first, middle / 2);
    // Frame sample 5 lies at half the length of the sampled polyline.
    const double total = PolylineLength(c, 0, 20);
    C3DPoint at5 = c.Frames()[5].m_position;
    EXPECT_NEAR(at5.x, 50.0, 1e-3);
    EXPECT_NEAR(at5.y, 20.0, 1e-3);
    EXPECT_NEAR(total, std::hypot(100.0, 40.0), 1e-3);
    // Every curve sample carries the frame at which the path passes it.
    for (int i = 1; i < c.GetCurveCount(); ++i)
        EXPECT_GE(c.Curve()[static_cast<size_t>(i)].m_frame, c.Curve()[static_cast<size_t>(i - 1)].m_frame);
    EXPECT_EQ(c.Curve().back().m_frame, 10.0);
    // ValueAt has to agree with the frame table, since both are read for the same moment of the
    // motion.
    ExpectPoint(kb.path.ValueAt(5), at5);
    ExpectPoint(kb.path.ValueAt(10), P(100, 40));
}

TEST(KochanekBartels, StepsAreBoundedByTheResolution)
{
    KB kb({{0, P(0, 0), true}, {30, P(300, 0), true}});
    kb.linearVelocity(30);
    kb.path.DiscretizeCurve(false);
    // Twice the 30 frames would be 60 steps, but the resolution caps this at 40. Lowering the
    // resolution to 10 gives 10 steps, so 11 samples.
    EXPECT_EQ(kb.path.GetDiscretizedCurve().GetCurveCount(), 41); // 40 steps, not 60
    kb.path.SetFunctionResolution(10);
    kb.path.DiscretizeCurve(true);
    EXPECT_EQ(kb.path.GetDiscretizedCurve().GetCurveCount(), 11);
}

TEST(KochanekBartels, ConstantKeyHoldsThenJumps)
{
    KB kb({{0, P(0, 0), true}, {10, P(50, 10), true}, {20, P(100, 0), true}});
    kb.linearVelocity(20);
    // Makes key 0 constant. The hold covers frames 0 to 9, and frame 10 already shows the next
    // key, with no position in between.
    kb.path.SetConstantInterval(0, 0, true);
    for (double f : {0.0, 1.0, 5.0, 9.0})
        ExpectPoint(kb.path.ValueAt(f), P(0, 0));
    ExpectPoint(kb.path.ValueAt(10), P(50, 10));
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    ASSERT_EQ(c.GetFrameCount(), 21);
    for (int f = 0; f < 10; ++f)
        ExpectPoint(c.Frames()[static_cast<size_t>(f)].m_position, P(0, 0));
    ExpectPoint(c.Frames()[10].m_position, P(50, 10));
}

TEST(KochanekBartels, MotionPointsInsideAHoldTakeItsFrame)
{
    KB kb({{0, P(0, 0), true}, {0, P(30, 30), false}, {10, P(50, 10), true}, {20, P(100, 0), true}});
    kb.linearVelocity(20);
    // The second point is no key and lies inside the hold. Since nothing moves there, it stays on
    // the hold's frame 0 and its position (30, 30) shows up in no frame.
    kb.path.SetConstantInterval(0, 0, true);
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    ASSERT_EQ(c.GetFrameCount(), 21);
    EXPECT_EQ(kb.path.GetFunctionPoint(1)->GetFrame(), 0.0);
    for (int f = 0; f < 10; ++f)
        ExpectPoint(c.Frames()[static_cast<size_t>(f)].m_position, P(0, 0));
    ExpectPoint(c.Frames()[10].m_position, P(50, 10));
    ExpectPoint(c.Frames()[20].m_position, P(100, 0));
    // Samples: the first key, the held key 10, then 20 steps to key 20.
    EXPECT_EQ(c.GetCurveCount(), 22);
}

TEST(KochanekBartels, FirstKeyLaterHoldsItsPosition)
{
    KB kb({{5, P(10, 10), true}, {15, P(20, 10), true}});
    kb.linearVelocity(15);
    // The points start with values that cannot be the answer, so the checks show that both were
    // really written.
    C3DPoint first(1, 1, 1), second(2, 2, 2);
    ExpectPoint(kb.path.ValueAt(2.5, false, &first, &second), P(10, 10));
    ExpectPoint(first, P(10, 10));
    ExpectPoint(second, P(10, 10));
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    // The table counts from frame 0 and not from the first key: 15 + 1 = 16 entries, the first six
    // of them at the first key's position.
    ASSERT_EQ(c.GetFrameCount(), 16);
    for (int f = 0; f <= 5; ++f)
        ExpectPoint(c.Frames()[static_cast<size_t>(f)].m_position, P(10, 10));
}

TEST(KochanekBartels, KeyFrameOfADirtyPathNeedsNoRebuild)
{
    KB kb({{0, P(0, 0), true}, {10, P(10, 0), true}, {20, P(0, 0), true}});
    kb.linearVelocity(20);
    EXPECT_TRUE(kb.path.IsDirty());
    // A frame with a key is answered from the key itself, so the path stays dirty. Frame 3 lies
    // between keys and needs the samples, and building them clears the flag.
    ExpectPoint(kb.path.ValueAt(10), P(10, 0));
    EXPECT_TRUE(kb.path.IsDirty());
    kb.path.ValueAt(3);
    EXPECT_FALSE(kb.path.IsDirty());
}

TEST(KochanekBartels, FlatVelocityGivesConstantSpeedAlongTheArc)
{
    KB kb({{0, P(0, 0), true}, {10, P(100, 0), true}});
    // A flat velocity has no climb to time the samples by, so the share of length is used: a
    // sample half way along the path gets frame 5 of 10.
    kb.velocity.reset(MakeLinear({{0, 50}, {10, 50}}));
    kb.velocityBox.Set(kb.velocity.get());
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    const double total = PolylineLength(c, 0, 20);
    for (int i = 1; i <= 20; ++i)
        EXPECT_NEAR(c.Curve()[static_cast<size_t>(i)].m_frame, 10.0 * PolylineLength(c, 0, i) / total, 1e-9);
}

TEST(KochanekBartels, ConstantZKeepsTheStartDepth)
{
    KB kb({{0, P(0, 0, 0), true}, {10, P(100, 0, 50), true}});
    kb.linearVelocity(10);
    // Between the keys the depth stays at the start key's 0. The last key still has its own depth,
    // so z jumps to 50 at frame 10.
    kb.path.SetConstantZ(true);
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    for (int f = 1; f < 10; ++f)
        EXPECT_EQ(c.Frames()[static_cast<size_t>(f)].m_position.z, 0.0f) << f;
    EXPECT_EQ(c.Frames()[10].m_position.z, 50.0f);
}

TEST(KochanekBartels, MotionPointsGetChordFrames)
{
    KB kb({{0, P(0, 0), true}, {0, P(30, 0), false}, {10, P(100, 0), true}});
    kb.linearVelocity(10);
    kb.path.DiscretizeCurve(false);
    // The motion point's frame follows from the re-timed path: 30 % of the way.
    EXPECT_NEAR(kb.path.GetFunctionPoint(1)->GetFrame(), 3.0, 0.05);
    ExpectPoint(kb.path.ValueAt(10), P(100, 0));
}

TEST(KochanekBartels, LooseLastPointNeverWalksPastTheList)
{
    KB kb({{0, P(0, 0), true}, {10, P(100, 0), true}, {14, P(140, 0), false}});
    kb.linearVelocity(14);
    kb.path.DiscretizeCurve(false);
    // The last point is no key, so no key closes the final segment. Its position is still returned
    // at its frame, and the table reaches at least the last key, frame 10.
    ExpectPoint(kb.path.ValueAt(14), P(140, 0));
    EXPECT_GE(kb.path.GetDiscretizedCurve().GetFrameCount(), 11);
}

// A velocity function that never finds a frame for a value.
class NoInverse : public CInterpolation {
public:
    // Answers each lookup with -1, the result for a value the curve does not reach. Evaluation by
    // frame is inherited and still works, so just the way back from value to frame fails.
    double FrameFromValue(CDiscretizedCurve&, double, double) override { return -1.0; }
};

TEST(KochanekBartels, UnreachedVelocityValuesStayInTheRun)
{
    KB kb({{0, P(0, 0), true}, {10, P(100, 0), true}, {20, P(200, 0), true}});
    auto* v = new NoInverse();
    v->AddPoint(true, false, 0, 0, false);
    v->AddPoint(true, false, 20, 100, false);
    kb.velocity.reset(v);
    kb.velocityBox.Set(v);
    kb.path.DiscretizeCurve(false);
    const CDiscretized3DCurve& c = kb.path.GetDiscretizedCurve();
    ASSERT_EQ(c.GetFrameCount(), 21);
    for (const C3DCurvePoint& s : c.Curve()) {
        // Used as it is, -1 would put samples before the start of the path. The frames have to
        // stay within 0 to 20, and the keys keep their positions.
        EXPECT_GE(s.m_frame, 0.0);
        EXPECT_LE(s.m_frame, 20.0);
    }
    ExpectPoint(c.Frames()[10].m_position, P(100, 0));
    ExpectPoint(c.Frames()[20].m_position, P(200, 0));
}

TEST(KochanekBartels, WithoutVelocityTimesByArcLength)
{
    CCatmullCurve path(P(0, 0), 0, P(0, 0), 10, P(100, 0), nullptr, false);
    for (C3DFunctionPoint* p : path.GetPointList())
        static_cast<CCatmullPoint*>(p)->SetTension(0);
    // With no velocity holder, time is shared out by length, so frame 5 of 10 lies at 50 of 100.
    path.DiscretizeCurve(true);
    EXPECT_NEAR(path.GetDiscretizedCurve().Frames()[5].m_position.x, 50.0, 1e-3);
}

TEST(KochanekBartels, AddPointAndCopies)
{
    KB kb({{0, P(0, 0), true}, {10, P(100, 0), true}});
    kb.linearVelocity(10);
    short n = 42;
    // A point already stands at frame 10, so nothing is added and the number keeps its earlier
    // value 42.
    kb.path.AddPoint(false, P(5, 5), 10, n, true, false, 0);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(kb.path.GetPointCount(), 2);
    kb.path.AddPoint(true, P(5, 5), 5, n, true, false, 0);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(kb.path.GetFunctionPoint(1)->IsConstant());
    EXPECT_EQ(kb.path.GetFunctionPoint(2)->GetPointNumber(), 2);

    kb.path.SetConstantZ(true);
    // The copy takes over points and the constant depth flag, but shares the velocity holder
    // instead of copying it. The holder must therefore live as long as the copy is evaluated.
    std::unique_ptr<C3DFunction> d(kb.path.Duplicate(true));
    auto* dc = static_cast<CCatmullCurve*>(d.get());
    EXPECT_EQ(dc->GetVelocityBox(), &kb.velocityBox);
    EXPECT_TRUE(dc->IsConstantZ());
    EXPECT_EQ(PathFrames(*dc), PathFrames(kb.path));
    ExpectPoint(dc->ValueAt(7), kb.path.ValueAt(7));
    // The copy follows a velocity function installed later, like the original.
    std::unique_ptr<CFunctionBase> late(MakeLinear({{0, 0}, {10, 100}}));
    kb.velocityBox.Set(late.get());
    EXPECT_EQ(dc->GetVelocity(), late.get());

    CCatmullCurve fromPositions;
    // Three points start at frame 4 and take one frame each, so they stand at 4, 5 and 6, locked
    // in time.
    fromPositions.MakeCopyFromPoints({P(0, 0), P(1, 0), P(2, 0)}, 4, 3, &kb.velocityBox);
    EXPECT_EQ(PathFrames(fromPositions), (V{4, 5, 6}));
    EXPECT_TRUE(fromPositions.GetFunctionPoint(1)->GetLockedInTime());
}

TEST(KochanekBartels, DurationZeroAndOne)
{
    // An end frame of -1 means there is no frame to put a point on. With start and end both on 0,
    // the two would coincide and only one is made.
    CCatmullCurve none(P(0, 0), 0, P(0, 0), -1, P(0, 0), nullptr, false);
    EXPECT_EQ(none.GetPointCount(), 0);
    CCatmullCurve one(P(0, 0), 0, P(0, 0), 0, P(0, 0), nullptr, false);
    EXPECT_EQ(one.GetPointCount(), 1);
    C3DInterpolation lone(P(0, 0), 0, P(0, 0), 0, P(0, 0), false);
    EXPECT_EQ(lone.GetPointCount(), 1);
}

// ---------------------------------------------------------------- timing edits

class PathTiming : public ::testing::Test {
protected:
    // Key frames (and motion points, negative entries) at the given frames.
    void make(std::initializer_list<double> frames)
    {
        path = std::make_unique<C3DInterpolation>(P(0, 0));
        for (double f : frames) {
            auto* p = new C3DInterpolationPoint();
            // The sign stands for the kind and is then dropped: -6.5 gives a motion point at 6.5.
            // Zero counts as a key, so a motion point at frame 0 cannot be written this way.
            p->SetLockInTime(f >= 0);
            p->SetFrame(std::fabs(f));
            // The position repeats the frame, so that after an edit a test can tell from x which
            // of the points has survived.
            p->SetPosition(P(static_cast<float>(std::fabs(f)), 0));
            path->GetPointList().push_back(p);
        }
        path->Resequence();
    }
    std::unique_ptr<C3DInterpolation> path;
};

TEST_F(PathTiming, DurationAndStretch)
{
    make({0, 23.6});
    EXPECT_EQ(path->GetDuration(), 24);

    make({0, -6.5, 12, 24});
    // The last point goes from 24 to 48, a factor of 2. The motion point moves along with the
    // keys, from 6.5 to 13.
    path->StretchDuration(static_cast<short>(49));
    EXPECT_EQ(PathFrames(*path), (V{0, 13.0, 24, 48}));

    make({0, 1, 2});
    // The points at 1 and 2 scale to 0.5 and 1 and meet on frame 1. Here the last point stays, as
    // x = 2 shows, while a function of frame keeps the earlier key in the same case.
    path->StretchDuration(0.5, 0);
    EXPECT_EQ(PathFrames(*path), (V{0, 1}));
    ExpectPoint(path->GetFunctionPoint(1)->GetPosition(), P(2, 0)); // the second went

    make({0, 5});
    path->StretchDuration(1.0, 0);
    path->StretchDuration(-2.0, 0);
    EXPECT_EQ(PathFrames(*path), (V{0, 5}));
}

TEST_F(PathTiming, ExtendAndShorten)
{
    make({0, 24});
    path->GetFunctionPoint(1)->SetPosition(P(10, 10));
    // The end point moves to frame 29. A copy of its position is left at 24, so the motion up to
    // there keeps its timing and the path then stands still.
    path->ExtendDuration(30, false);
    EXPECT_EQ(PathFrames(*path), (V{0, 24, 29}));
    ExpectPoint(path->GetFunctionPoint(1)->GetPosition(), P(10, 10));

    make({0, 19, 20, 21, 22, 23, 24});
    // The new end is frame 19, where a key already stands. The last key replaces it and brings its
    // position x = 24, and the keys from 20 to 23 are gone.
    path->ExtendDuration(20, false);
    EXPECT_EQ(PathFrames(*path), (V{0, 19}));
    ExpectPoint(path->GetFunctionPoint(1)->GetPosition(), P(24, 0));

    make({0, 10});
    // The 16 - 11 = 5 new frames go in front: both points move 5 on, and a key at 0 holds the
    // first position.
    path->ExtendDuration(16, true);
    EXPECT_EQ(PathFrames(*path), (V{0, 5, 15}));
    ExpectPoint(path->GetFunctionPoint(1)->GetPosition(), P(0, 0));

    // Within 0.01 of the path no hold key is added.
    make({0, 10});
    path->GetFunctionPoint(1)->SetPosition(P(0, 0));
    // Both points are at the same place, so the path stands still anyway and moving the last point
    // to 15 is enough.
    path->ExtendDuration(16, false);
    EXPECT_EQ(PathFrames(*path), (V{0, 15}));
}

TEST_F(PathTiming, OffsetClearShiftAndChangeDuration)
{
    make({0, 10, 11, 12, 13});
    // The points from 10, 11 and 12 would land on 7, 8 and 9, before the frame where the move
    // starts. They are dropped even though those frames are free.
    path->OffsetPoints(10, -3);
    EXPECT_EQ(PathFrames(*path), (V{0, 10}));
    ExpectPoint(path->GetFunctionPoint(1)->GetPosition(), P(13, 0));

    make({0, 3, 4, 6});
    EXPECT_EQ(path->ClearPoints(3, 2), 7);
    EXPECT_EQ(PathFrames(*path), (V{0, 6}));
    path->shiftAllKeyFrames(2);
    EXPECT_EQ(PathFrames(*path), (V{2, 8}));

    make({0, 10});
    // The qualified name calls the base class version directly, without going through an override.
    // It stretches the two points and adds no hold at 10.
    path->C3DFunction::ChangeDuration(static_cast<short>(21), true, false);
    EXPECT_EQ(PathFrames(*path), (V{0, 20}));
}

TEST_F(PathTiming, InsertFunctionRange)
{
    C3DInterpolation src(P(0, 0), 0, P(100, 0), 4, P(140, 0), false);
    make({0, 10});
    // Source frames 0 to 4 take up 3 to 7, and the target's point at 10 moves 5 frames on to 15.
    path->InsertFunctionRange(&src, 0, 5, 3, true, true, 1, 1, 1);
    EXPECT_EQ(PathFrames(*path), (V{0, 3, 7, 15}));
    ExpectPoint(path->GetPointList()[1]->GetPosition(), P(100, 0)); // no offset when inserting

    make({0, 5, 10});
    // When overwriting, the point at 5 is replaced and the one at 10 stays. The offset (1, 2, 3)
    // is added to the copied points, so (100, 0, 0) becomes (101, 2, 3).
    path->InsertFunctionRange(&src, 0, 5, 3, true, false, 1, 2, 3);
    EXPECT_EQ(PathFrames(*path), (V{0, 3, 7, 10}));
    ExpectPoint(path->GetPointList()[1]->GetPosition(), P(101, 2, 3));

    // End keys from the source's path where it has no point, without offset.
    C3DInterpolation ramp(P(0, 0), 0, P(0, 0), 10, P(100, 0), false);
    make({});
    // Source frames 2 to 5 land on 20 to 23, with positions read from the ramp at x = 20 and x =
    // 50.
    path->InsertFunctionRange(&ramp, 2, 4, 20, true, false, 1, 1, 1);
    EXPECT_EQ(PathFrames(*path), (V{20, 23}));
    ExpectPoint(path->GetPointList()[0]->GetPosition(), P(20, 0));
    ExpectPoint(path->GetPointList()[1]->GetPosition(), P(50, 0));
}

TEST_F(PathTiming, FixEndsAndLooseKeys)
{
    make({-2.5, 5, -8.5});
    // The new end keys go to the whole frames just outside the loose points, 2 before 2.5 and 9
    // after 8.5. They do not go to 0 and 19, the ends of the given duration.
    path->FixFunctionEnds(20);
    EXPECT_EQ(PathFrames(*path), (V{2, 2.5, 5, 8.5, 9}));
    EXPECT_TRUE(path->GetPointList().front()->GetLockedInTime());
    EXPECT_TRUE(path->GetPointList().back()->GetLockedInTime());

    UT_RecordingMessageHandler messages;
    // Sends messages to the recorder while the setter exists, so the warning can be checked as
    // text.
    UT_MsgHandlerSetter setter(&messages);
    make({0, 10});
    int last = -1;
    // With keys at both ends nothing is changed and false comes back, but the last key's frame 10
    // is still reported.
    EXPECT_FALSE(path->fixMotionPathLooseKeys(last, 0));
    EXPECT_EQ(last, 10);
    EXPECT_TRUE(messages.records.empty());

    make({-0.5, 5, -8.5});
    path->Resequence();
    // Both loose ends become keys on whole frames, 0.5 down to 0 and 8.5 up to 9. Only one warning
    // is recorded for the two changes.
    EXPECT_TRUE(path->fixMotionPathLooseKeys(last, 0));
    EXPECT_EQ(last, 9);
    EXPECT_EQ(PathFrames(*path), (V{0, 5, 9}));
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(messages.records[0].text,
              "Motion points were found between the last two key frames.\nTo preserve the peg's motion path, the "
              "last motion point was converted to a key frame.");
}

TEST_F(PathTiming, DuplicatePoint)
{
    make({0, 10});
    // Frame 5 has no point, so one is made on the path at (5, 0), and its position is used for
    // frame 20.
    path->DuplicatePoint(5, 20, true);
    EXPECT_EQ(PathFrames(*path), (V{0, 5, 10, 20}));
    ExpectPoint(path->GetFunctionPoint(3)->GetPosition(), P(5, 0));
}

// ---------------------------------------------------------------- adapters

TEST(PathAdapter, OneAxisAsAFunction)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 0, 0), 10, P(10, 20, 5), false);
    C3DFunctionBox box(&path);
    C3DFunctionAdapter a(&box, false, C3DFunctionAdapter::kY);
    const CFunctionPointList& keys = a.GetPointList();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->GetPosition(), C2DPoint(0, 0));
    EXPECT_EQ(keys[1]->GetPosition(), C2DPoint(10, 20));
    EXPECT_DOUBLE_EQ(a.ValueAt(5), 10.0);
    // The segment numbers 7 and 9 do not exist and are not needed: the path is evaluated at frame
    // 5 directly.
    EXPECT_DOUBLE_EQ(a.CurveValue(7, 9, 5), 10.0);

    double v = 30, f = -1;
    a.MovePoint(1, v, f);
    // The frame is an output as well: the -1 passed in is replaced by the point's own frame. Only
    // y changes, and x and z of the point stay.
    EXPECT_EQ(f, 10);
    ExpectPoint(path.GetFunctionPoint(1)->GetPosition(), P(10, 30, 5));
    EXPECT_EQ(a.GetPointList()[1]->GetValue(), 30);

    // A point already stands at frame 10, so the value 99 is ignored.
    a.AddPoint(true, false, 10, 99, false);
    EXPECT_EQ(path.GetPointCount(), 2);
    a.AddPoint(true, false, 5, 99, false);
    ASSERT_EQ(path.GetPointCount(), 3);
    // The caller supplies only y. The other axes are read from the path at frame 5, half of 10 and
    // half of 5, so the new point does not bend them.
    ExpectPoint(path.GetFunctionPoint(1)->GetPosition(), P(5, 99, 2.5));
    a.OffsetFunction(1);
    ExpectPoint(path.GetFunctionPoint(1)->GetPosition(), P(5, 100, 2.5));
    a.RemovePoint(1);
    EXPECT_EQ(a.GetPointList().size(), 2u);
    a.SetConstantKeyFrame(0, true);
    EXPECT_TRUE(path.GetFunctionPoint(0)->IsConstant());
    // A missing key counts as not locked and raises no error.
    EXPECT_FALSE(a.GetLockedInTime(7));
    EXPECT_TRUE(a.GetLockedInTime(0));
    // A path axis has no handles to move and cannot be copied as a function of frame, so callers
    // get a zero point and a null pointer.
    EXPECT_EQ(a.MoveControlPoint(1, CFunctionBase::kG0, 3, 3), C2DPoint(0, 0));
    EXPECT_EQ(a.Duplicate(true), nullptr);

    // A replaced path in the holder is seen at once.
    C3DInterpolation other(P(0, 0), 0, P(0, 7), 10, P(0, 7), false);
    box.Set(&other);
    EXPECT_DOUBLE_EQ(a.ValueAt(5), 7.0);
}

TEST(PathAdapter, ProjectionShowsHoldsAsSteps)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 1), 10, P(0, 3), false);
    path.GetFunctionPoint(0)->SetConstant(true);
    C3DFunctionBox box(&path);
    C3DFunctionAdapter a(&box, false, C3DFunctionAdapter::kY);
    CDiscretized3DCurveAdapter curve;
    EXPECT_EQ(curve.GetMin(), 0.0);
    EXPECT_EQ(curve.GetMax(), 0.0);
    a.DiscretizeCurve(curve, 35);
    // Two points give three samples: the hold's value is repeated at frame 10 before the jump to
    // 3. With just the two ends, the hold would be drawn as a slope.
    ASSERT_EQ(curve.GetCurveLength(), 3);
    CCurvePoint p;
    curve.GetCurvePoint(0, p);
    EXPECT_EQ(p, C2DPoint(0, 1));
    curve.GetCurvePoint(1, p);
    EXPECT_EQ(p, C2DPoint(10, 1));
    curve.GetCurvePoint(2, p);
    EXPECT_EQ(p, C2DPoint(10, 3));
    EXPECT_EQ(curve.GetMin(), 1.0);
    EXPECT_EQ(curve.GetMax(), 3.0);
    // This curve shows the path and takes no samples of its own, so the call has no effect.
    curve.AppendCurvePoint(CCurvePoint(1, 1, 0, 0));
    EXPECT_EQ(curve.GetCurveLength(), 3);
    EXPECT_EQ(curve.Duplicate(), nullptr);

    CDiscretizedCurve plain;
    // The adapter fills just its own kind of curve. A plain one is left empty, so the caller has
    // to pass a CDiscretized3DCurveAdapter.
    a.DiscretizeCurve(plain, 35);
    EXPECT_EQ(plain.GetCurveLength(), 0);
}

TEST(PathAdapter, DuplicatePointLocksTheTarget)
{
    C3DInterpolation path(P(0, 0), 0, P(0, 0), 10, P(0, 10), false);
    C3DFunctionBox box(&path);
    C3DFunctionAdapter a(&box, false, C3DFunctionAdapter::kY);
    int n = -1;
    // Frame 5 has no point, so one is made there with y = 5. The copy at 20 becomes number 3,
    // which is returned through the last argument.
    a.DuplicatePoint(5, 20, true, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(PathFrames(path), (V{0, 5, 10, 20}));
    EXPECT_DOUBLE_EQ(a.ValueAt(20), 5.0);
    EXPECT_TRUE(path.GetFunctionPoint(3)->GetLockedInTime());
}
