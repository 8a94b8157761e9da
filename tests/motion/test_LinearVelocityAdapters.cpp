// Linear and velocity-based functions, and the editor adapters.
#include "MotionTestUtil.h"

#include "motion/CFunctionAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using V = std::vector<double>;

TEST(LinearFunction, KeysSegmentsAndSamples)
{
    std::unique_ptr<CInterpolation> f(new CInterpolation(1.0f, 2, 10.0, 10, 50.0));
    EXPECT_DOUBLE_EQ(f->ValueAt(2), 10);
    EXPECT_DOUBLE_EQ(f->ValueAt(6), 30);
    EXPECT_DOUBLE_EQ(f->ValueAt(10), 50);
    // Unlike ValueAt, this does not clamp: a frame outside the segment, or a key number that does
    // not exist such as 2, gives 0.
    EXPECT_DOUBLE_EQ(f->CurveValue(0, 1, 11), 0.0); // outside the segment
    EXPECT_DOUBLE_EQ(f->CurveValue(0, 2, 5), 0.0);
    CDiscretizedCurve c;
    // The 35 steps asked for are not used, because a straight segment needs just its ends. The
    // third sample comes from the first key being at frame 2: a leading one at frame 0 carries the
    // hold of value 10.
    f->DiscretizeCurve(c, 35);
    ASSERT_EQ(c.GetCurveLength(), 3);
    CCurvePoint p;
    c.GetCurvePoint(0, p);
    EXPECT_EQ(p, C2DPoint(0, 10));
    c.GetCurvePoint(1, p);
    EXPECT_EQ(p, C2DPoint(2, 10));
    c.GetCurvePoint(2, p);
    EXPECT_EQ(p, C2DPoint(10, 50));

    f->AddPoint(true, true, 6, 0, false);
    // Adding where a key stands changes nothing: key 1 keeps value 0 and its constant flag,
    // although 99 and a plain key were asked for.
    f->AddPoint(true, false, 6, 99, false); // a key exists there
    EXPECT_EQ(Values(*f), (V{10, 0, 50}));
    EXPECT_EQ(Numbers(*f), (std::vector<short>{0, 1, 2}));
    EXPECT_FALSE(f->GetPointList()[0]->IsConstantKeyFrame());
    EXPECT_TRUE(f->GetPointList()[1]->IsConstantKeyFrame());
    f->RemovePoint(0);
    EXPECT_EQ(Numbers(*f), (std::vector<short>{0, 1}));
    EXPECT_EQ(Frames(*f), (V{6, 10}));

    // Equal start and end frames make a single key with the first value's frame, and an end before
    // the start makes no key.
    CInterpolation one(0.0f, 3, 1.0, 3, 2.0);
    EXPECT_EQ(Frames(one), (V{3}));
    CInterpolation none(0.0f, 0, 1.0, -1, 2.0);
    EXPECT_EQ(none.GetPointCount(), 0);
}

TEST(VelocityBasedFunction, FollowsTheReference)
{
    std::unique_ptr<CFunctionBase> ease(new CSpline(0.0f, 0, 0.0, 10, 100.0, false));
    CFunctionBox reference(ease.get());
    CVelocityBased v;
    v.SetReferenceFunction(&reference);
    v.AddPoint(false, false, 0, 1, false);
    v.AddPoint(false, false, 10, 3, false);
    // The reference runs from 0 to 100 and gives the share of the way between two keys. From 1 to
    // 3 this is 1 + 2 * reference / 100, the same as reference / 50 + 1.
    for (double f : {1.0, 2.5, 5.0, 7.5, 9.0})
        EXPECT_NEAR(v.ValueAt(f), ease->ValueAt(f) / 50.0 + 1.0, 1e-12) << f;

    // A function installed in the holder later is followed at once.
    std::unique_ptr<CFunctionBase> lin(MakeLinear({{0, 0}, {10, 100}}));
    reference.Set(lin.get());
    EXPECT_NEAR(v.ValueAt(5), 2.0, 1e-12);

    std::unique_ptr<CFunctionBase> flat(MakeLinear({{0, 50}, {10, 50}}));
    // A flat reference has no climb to take a share of, so time is used instead: frame 2.5 is a
    // quarter of the way, 1 + 2 * 0.25 = 1.5. Reading its 50 as half way would give 2.
    reference.Set(flat.get());
    EXPECT_NEAR(v.ValueAt(2.5), 1.5, 1e-12);

    CDiscretizedCurve c;
    reference.Set(lin.get());
    // Here the 35 steps are used, as the curve between two keys can bend with the reference. The
    // last sample falls on the end key.
    v.DiscretizeCurve(c, 35);
    ASSERT_EQ(c.GetCurveLength(), 36);
    CCurvePoint p;
    c.GetCurvePoint(35, p);
    EXPECT_NEAR(p.m_ew, 10.0, 1e-12);
    EXPECT_NEAR(p.m_ns, 3.0, 1e-12);
}

TEST(VelocityBasedFunction, NumberingAndCopies)
{
    CFunctionBox reference(nullptr);
    CVelocityBased v;
    v.SetReferenceFunction(&reference);
    // Keys go in out of order and are sorted and numbered by frame. An empty holder is enough for
    // this, since no value between keys is asked for.
    v.AddPoint(false, false, 10, 1, false);
    v.AddPoint(false, false, 0, 0, false);
    v.AddPoint(false, false, 5, 0, false);
    EXPECT_EQ(Numbers(v), (std::vector<short>{0, 1, 2}));
    EXPECT_EQ(Frames(v), (V{0, 5, 10}));
    // The segment starts at key 1, so keys 1 and 2 both get the value 4 and key 0 keeps its own.
    v.ReshapeConstantOneSegment(1, 4);
    EXPECT_EQ(Values(v), (V{0, 4, 4}));

    std::unique_ptr<CFunctionBase> d(v.Duplicate(true));
    // The copy shares the holder and does not get one of its own, so both functions follow
    // whatever is installed there next. The holder has to outlive both.
    EXPECT_EQ(static_cast<CVelocityBased*>(d.get())->GetReferenceFunction(), &reference);
    EXPECT_EQ(Values(*d), Values(v));

    // Holders are slots whose address is kept: they can be neither copied nor moved.
    static_assert(!std::is_copy_constructible_v<CFunctionBox>);
    static_assert(!std::is_move_constructible_v<CFunctionBox>);
    static_assert(!std::is_copy_assignable_v<CFunctionBox>);
}

TEST(VelocityBasedFunction, ChangeDurationChangesTheReferenceFirst)
{
    std::unique_ptr<CFunctionBase> ref(MakeLinear({{0, 0}, {10, 100}}));
    CFunctionBox box(ref.get());
    CVelocityBased v;
    v.SetReferenceFunction(&box);
    v.AddPoint(false, false, 0, 1, false);
    v.AddPoint(false, false, 10, 3, false);
    // The last frame becomes 21 - 1 = 20. The reference gets a hold key at 10, so at frame 15 it
    // is still 100 and the value is 1 + 2 * 100 / 100 = 3.
    v.ChangeDuration(static_cast<short>(21));
    EXPECT_EQ(Frames(*ref), (V{0, 10, 20}));
    // The stretched reference already holds the end value at frame 10, so no
    // hold key is needed there.
    EXPECT_EQ(Frames(v), (V{0, 20}));
    EXPECT_NEAR(v.ValueAt(15), 3.0, 1e-12);
}

TEST(Adapters, ClippingAndPropertyRules)
{
    std::unique_ptr<CFunctionBase> rot(MakeStraightSpline({{0, 0}, {10, 90}}));
    CFunctionBox rotBox(rot.get());
    CRotationFunctionAdapter ra(&rotBox);
    double v = 20000, f = -1;
    // Values are clipped before they reach the function. The limits differ by adapter: 10000 at
    // the top here, and 10 to 150 below, where a handle asked for 400 stops at 150 but keeps its
    // frame 3.
    ra.MovePoint(0, v, f);
    EXPECT_EQ(rot->GetPointList()[0]->GetValue(), 10000);
    EXPECT_EQ(ra.GetCurveType(), kSPCurveSpline);
    EXPECT_EQ(ra.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(ra.ValueAt(10), 90);

    std::unique_ptr<CFunctionBase> fov(MakeStraightSpline({{0, 50}, {10, 60}}));
    CFunctionBox fovBox(fov.get());
    CFOVFunctionAdapter fa(&fovBox);
    v = 200;
    fa.MovePoint(0, v, f);
    EXPECT_EQ(fov->GetPointList()[0]->GetValue(), 150);
    v = 2;
    fa.MovePoint(1, v, f);
    EXPECT_EQ(fov->GetPointList()[1]->GetValue(), 10);
    C2DPoint h = fa.MoveControlPoint(1, CFunctionBase::kG0, 3, 400);
    EXPECT_EQ(h, C2DPoint(3, 150));
}

TEST(Adapters, VelocityStaysMonotonic)
{
    std::unique_ptr<CFunctionBase> vel(MakeStraightSpline({{0, 0}, {5, 50}, {10, 100}}));
    CFunctionBox box(vel.get());
    CVelocityFunctionAdapter va(&box);
    // The first key is pinned to 0 and the last to 100. An inner key stays 0.01 inside its
    // neighbours, so 120 becomes 100 - 0.01 and -5 becomes 0 + 0.01.
    struct Row { short key; double asked, result; } rows[] = {
        {0, 30, 0}, {2, 50, 100}, {1, 120, 99.99}, {1, -5, 0.01}, {1, 40, 40},
    };
    for (const Row& r : rows) {
        double v = r.asked, f = -1;
        va.MovePoint(r.key, v, f);
        EXPECT_NEAR(vel->GetPointList()[static_cast<size_t>(r.key)]->GetValue(), r.result, 1e-12) << r.key;
    }
    EXPECT_FALSE(va.AllowReshapeConstant());
    // Equal values in a row would break the rising order, so the call is ignored and the 40 set
    // above stays.
    va.ReshapeConstant(3);
    EXPECT_EQ(Values(*vel), (V{0, 40, 100}));

    // A constant request still makes a non-constant key; its handles stay
    // between the neighbours.
    va.AddPoint(false, true, 7, 60, false);
    ASSERT_EQ(vel->GetPointCount(), 4);
    const CFunctionPoint* k = vel->GetPointList()[2];
    EXPECT_FALSE(k->IsConstantKeyFrame());
    EXPECT_GE(k->GetLeftControlPoint()->GetValue(), 40);
    EXPECT_LE(k->GetRightControlPoint()->GetValue(), 100);

    // A handle cannot pass the next key's value.
    va.MoveControlPoint(k->GetRightControlPointID(), CFunctionBase::kG0, 8, 500);
    // A handle may reach the neighbour's value exactly, whereas a key has to stop 0.01 short of
    // it.
    EXPECT_EQ(vel->GetPointList()[2]->GetRightControlPoint()->GetValue(), 100);

    // Key making through the adapter applies its rules.
    EXPECT_EQ(va.MakeKeyPoint(9, 150, false, 0, false), 3);
    EXPECT_NEAR(vel->GetPointList()[3]->GetValue(), 99.99, 1e-12);
}

TEST(Adapters, ScaleSwitchesKindsAndKeepsKeys)
{
    std::unique_ptr<CFunctionBase> velocity(MakeLinear({{0, 0}, {10, 100}}));
    CFunctionBox velBox(velocity.get());
    CFunctionBox scaleBox(new CSpline(1.0f, 0, 1.0, 10, 3.0, false));
    CScaleFunctionAdapter sa(&scaleBox, &velBox);
    EXPECT_EQ(sa.GetCurveType(), kSPCurveSpline);
    // Switching the kind puts a new function object into the scale holder and carries the keys
    // over. The new one is tied to the velocity holder given to the adapter, which supplies its
    // reference: 1 + 2 * 50 / 100 = 2 at frame 5.
    sa.ChangeCurveType(kSPCurveVelocityBased);
    EXPECT_EQ(sa.GetCurveType(), kSPCurveVelocityBased);
    auto* vb = dynamic_cast<CVelocityBased*>(scaleBox.Get());
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->GetReferenceFunction(), &velBox);
    EXPECT_EQ(Frames(*vb), (V{0, 10}));
    EXPECT_NEAR(sa.ValueAt(5), 2.0, 1e-12);

    sa.ChangeCurveType(kSPCurveSpline);
    auto* sp = dynamic_cast<CSpline*>(scaleBox.Get());
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(Frames(*sp), (V{0, 10}));
    EXPECT_EQ(Values(*sp), (V{1, 3}));
    // The handles follow the velocity-based curve (a straight line here).
    EXPECT_NEAR(sp->ValueAt(5), 2.0, 1e-9);
    // A request for no kind leaves the same object installed, so the holder does not end up empty.
    sa.ChangeCurveType(kSPCurveNone);
    EXPECT_EQ(scaleBox.Get(), sp);
    // The holder does not own its function, and the switches have replaced the spline made at the
    // start, so the test deletes whatever is installed now.
    delete scaleBox.Get();
}
