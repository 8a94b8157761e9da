// Functions of frame: evaluation, key finders, key making and the range operations.
#include "MotionTestUtil.h"

#include "core/settings/PR_Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using V = std::vector<double>;

// Outside the keys the value clamps to the nearest end key and not to the 7 passed at creation:
// frame -5 gives 10 and frame 12 gives 0. On the ramp, frame 5.5 gives 10 + 10 * 3.5 / 4 = 18.75.
TEST(FunctionEvaluation, TableAroundKeysAndHolds)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{2, 10}, {6, 20}, {10, 0}}, 7.0f));
    f->SetConstantKeyFrame(1, true);
    struct Row { double frame, value; } rows[] = {
        {-5, 10}, {0, 10}, {2, 10}, {4, 15}, {5.5, 18.75}, {6, 20},  // exact at a key after a ramp
        {8, 20}, {9.999, 20},                                        // constant hold up to the next key
        {10, 0}, {12, 0},                                            // exact at the key that ends the hold
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(f->ValueAt(r.frame), r.value) << "frame " << r.frame;

    // The default value only counts while there are no keys. The duration is the last key's frame
    // plus 1, here 10 + 1 = 11, even though the first key stands at 2.
    CInterpolation empty;
    empty.setDefaultValue(7.0f);
    EXPECT_DOUBLE_EQ(empty.ValueAt(-3), 7.0);
    EXPECT_DOUBLE_EQ(empty.ValueAt(100), 7.0);
    EXPECT_EQ(empty.GetDuration(), 0);
    EXPECT_EQ(f->GetDuration(), 11);
}

TEST(FunctionEvaluation, ExactAtKeyAfterConstantKey)
{
    std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 1}, {4, 5}, {8, 9}}));
    s->SetConstantKeyFrame(0, true);
    s->SetConstantKeyFrame(1, true);
    // A hold runs up to the next key but does not include it: 3.99 still gives 1, and 4 gives 5.
    // Key 1 ends one hold and starts the next.
    EXPECT_DOUBLE_EQ(s->ValueAt(3.99), 1.0);
    EXPECT_DOUBLE_EQ(s->ValueAt(4), 5.0);
    EXPECT_DOUBLE_EQ(s->ValueAt(7), 5.0);
    EXPECT_DOUBLE_EQ(s->ValueAt(8), 9.0);
}

TEST(FunctionKeys, Finders)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{2, 10}, {6, 20}, {10, 0}}));
    EXPECT_EQ(f->GetKeyPointNumber(6), 1);
    EXPECT_EQ(f->GetKeyPointNumber(6.5), -1);
    EXPECT_TRUE(f->IsKeyPoint(10));
    EXPECT_FALSE(f->IsKeyPoint(9));
    // Turns the null pointer for a frame outside the key range into -1, so that each row can be
    // compared as a plain key number.
    auto seg = [&](double frame) -> int {
        CFunctionPoint* p = f->GetSegmentKeyPoint(frame);
        return p ? p->GetPointNumber() : -1;
    };
    EXPECT_EQ(seg(-1), -1);
    EXPECT_EQ(seg(1), -1);  // before the first key
    EXPECT_EQ(seg(2), 0);
    EXPECT_EQ(seg(4), 0);
    EXPECT_EQ(seg(6), 1);   // the key itself at its frame
    EXPECT_EQ(seg(10), 2);
    EXPECT_EQ(seg(11), -1); // after the last key
    ASSERT_NE(f->GetKeyPoint(2), nullptr);
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(2)->GetFrame(), 10.0);
    EXPECT_EQ(f->GetKeyPoint(3), nullptr);
    // Removal reports whether a key stood at that frame, so the second call fails. The keys left
    // are numbered from 0 again, which keeps point numbers equal to list positions.
    EXPECT_TRUE(f->ClearKeyPoint(6));
    EXPECT_FALSE(f->ClearKeyPoint(6));
    EXPECT_EQ(Numbers(*f), (std::vector<short>{0, 1}));
}

TEST(FunctionKeys, MakeKeyPointWithTolerance)
{
    std::unique_ptr<CSpline> f(MakeStraightSpline({{0, 0}, {10, 10}}));
    // The line already gives 5 at frame 5, and 5.005 is within 0.01 of that, so no key is made and
    // -1 comes back. The value 8 is 3 away and makes key 1.
    EXPECT_EQ(f->MakeKeyPoint(5, 5.005, true, 0.01, false), -1);
    EXPECT_EQ(f->GetPointCount(), 2);
    EXPECT_EQ(f->MakeKeyPoint(5, 8, true, 0.01, false), 1);
    EXPECT_EQ(f->GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(f->ValueAt(5), 8.0);
    // With a key at the frame the value is always set.
    EXPECT_EQ(f->MakeKeyPoint(5, 8.001, true, 0.01, false), 1);
    EXPECT_DOUBLE_EQ(f->ValueAt(5), 8.001);
    EXPECT_EQ(Numbers(*f), (std::vector<short>{0, 1, 2}));
}

TEST(FunctionKeys, MakeKeyPointFollowsConstantPreference)
{
    PR_Preferences::GetInstance()->m_createConstantKeyFrame = true;
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 0}, {10, 10}}));
    f->MakeKeyPoint(4, 1, false, 0, false);
    // The key at 4 took its constant flag from the preference. From this call on the function
    // ignores the preference, so the key at 6 is an ordinary one.
    f->SetNeverCreateConstantKeyFrame(true);
    f->MakeKeyPoint(6, 1, false, 0, false);
    // The preference belongs to the whole process, so it is switched off again before the checks
    // and does not reach later tests.
    PR_Preferences::GetInstance()->m_createConstantKeyFrame = false;
    EXPECT_TRUE(f->GetPointList()[1]->IsConstantKeyFrame());
    EXPECT_FALSE(f->GetPointList()[2]->IsConstantKeyFrame());
}

TEST(FunctionKeys, DuplicatePoint)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 0}, {10, 100}}));
    // Frame 5 has no key, so one appears there with the curve's value 50, and frame 20 gets the
    // same value. The result 3 is the number of the copy in the ordered list.
    EXPECT_EQ(f->DuplicatePoint(5, 20, true), 3);
    EXPECT_EQ(Frames(*f), (V{0, 5, 10, 20}));
    EXPECT_EQ(Values(*f), (V{0, 50, 100, 50}));
}

TEST(FunctionRanges, StretchDuration)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 1}, {10, 2}, {20, 3}}));
    // A duration counts frames from 0, so 41 puts the last key on frame 40. The factor is 40 / 20
    // = 2, which takes the middle key from 10 to 20.
    f->StretchDuration(static_cast<short>(41));
    EXPECT_EQ(Frames(*f), (V{0, 20, 40}));

    // Duration 1 has room for frame 0 only, and the key left there carries the last key's value 3.
    // Duration 0 leaves no keys at all.
    f->StretchDuration(static_cast<short>(1));
    EXPECT_EQ(Frames(*f), (V{0}));
    EXPECT_EQ(Values(*f), (V{3}));

    f.reset(MakeLinear({{0, 1}, {10, 2}}));
    f->StretchDuration(static_cast<short>(0));
    EXPECT_EQ(f->GetPointCount(), 0);

    // Two keys on one rounded frame: the later one goes.
    f.reset(MakeLinear({{0, 1}, {1, 2}, {2, 3}}));
    // The keys at 1 and 2 scale to 0.5 and 1. Since 0.5 rounds up to 1 both claim frame 1, and the
    // key with value 3 is dropped.
    f->StretchDuration(0.5, 0);
    EXPECT_EQ(Frames(*f), (V{0, 1}));
    EXPECT_EQ(Values(*f), (V{1, 2}));

    // A first key away from 0 lands on frame 0.
    f.reset(MakeLinear({{5, 1}, {15, 2}}));
    f->StretchDuration(static_cast<short>(21));
    EXPECT_EQ(Frames(*f), (V{0, 20}));

    // A factor of 1 and a negative factor both leave the keys untouched.
    f->StretchDuration(1.0, 0);
    f->StretchDuration(-2.0, 0);
    EXPECT_EQ(Frames(*f), (V{0, 20}));
}

TEST(FunctionRanges, StretchMovesHandlesWithKeys)
{
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));
    // New handles are a third of the segment long, here 3 frames, so key 9 has them at 6 and 12.
    // The factor 18 / 9 = 2 applies to handles as well; had only the key moved, the curve would
    // change its shape.
    s->StretchDuration(static_cast<short>(19));
    const auto* k1 = static_cast<CSplinePoint*>(s->GetPointList()[1]);
    EXPECT_DOUBLE_EQ(k1->GetFrame(), 18.0);
    EXPECT_DOUBLE_EQ(k1->Left().GetFrame(), 12.0);
    EXPECT_DOUBLE_EQ(k1->Right().GetFrame(), 24.0);
}

TEST(FunctionRanges, ExtendDurationHoldsEnds)
{
    std::unique_ptr<CSpline> f(MakeStraightSpline({{0, 0}, {10, 10}}));
    // The function already lasts 11 frames, so there is nothing to do and false comes back.
    // Duration 16 moves the last key to 15 and leaves a new key at 10, so the old ramp keeps its
    // slope before the hold.
    EXPECT_FALSE(f->ExtendDuration(11, false));
    EXPECT_TRUE(f->ExtendDuration(16, false));
    EXPECT_EQ(Frames(*f), (V{0, 10, 15}));
    for (double fr : {2.0, 5.0, 7.5})
        EXPECT_NEAR(f->ValueAt(fr), fr, 1e-9);
    EXPECT_DOUBLE_EQ(f->ValueAt(12), 10.0);
    EXPECT_DOUBLE_EQ(f->ValueAt(15), 10.0);

    std::unique_ptr<CSpline> g(MakeStraightSpline({{0, 0}, {10, 10}}));
    // Extending at the start adds the 16 - 11 = 5 frames in front. What used to be at frame 5 is
    // now read at frame 10, and frames 0 to 5 hold the first value.
    EXPECT_TRUE(g->ExtendDuration(16, true));
    EXPECT_EQ(Frames(*g), (V{0, 5, 15}));
    EXPECT_DOUBLE_EQ(g->ValueAt(2.5), 0.0);
    EXPECT_NEAR(g->ValueAt(10), 5.0, 1e-9);

    // Shortening at the end drops the keys beyond and moves the last key.
    std::unique_ptr<CInterpolation> h(MakeLinear({{0, 0}, {5, 1}, {8, 2}, {10, 3}}));
    // Duration 8 ends at frame 7. The last key brings its own value 3 there; the old curve had
    // about 1.67 at that frame.
    EXPECT_TRUE(h->ExtendDuration(8, false));
    EXPECT_EQ(Frames(*h), (V{0, 5, 7}));
    EXPECT_EQ(Values(*h), (V{0, 1, 3}));

    CInterpolation empty;
    EXPECT_TRUE(empty.ExtendDuration(10, false));
}

TEST(FunctionRanges, ExtendDurationAndScale)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 0}, {5, 50}, {10, 100}}));
    // Only the inner key is rescaled, by old over new duration: 50 * 11 / 21 is about 26.19. It
    // stays on frame 5, while the last key moves to 20 and keeps 100.
    EXPECT_TRUE(f->ExtendDurationAndScale(21, false));
    EXPECT_EQ(Frames(*f), (V{0, 5, 20}));
    EXPECT_NEAR(f->GetPointList()[1]->GetValue(), 50.0 * 11.0 / 21.0, 1e-12);
    EXPECT_DOUBLE_EQ(f->GetPointList()[2]->GetValue(), 100.0);
    EXPECT_FALSE(f->ExtendDurationAndScale(21, false));
}

TEST(FunctionRanges, OffsetAndClearPoints)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{9, 0}, {10, 1}, {11, 2}, {12, 3}, {13, 4}}));
    // Keys from frame 10 on move 3 frames back. Those from 10, 11 and 12 would land on 7, 8 and 9
    // and are dropped; the one from 13 becomes the key at 10 with its value 4.
    f->OffsetPoints(10, -3);
    EXPECT_EQ(Frames(*f), (V{9, 10}));
    EXPECT_EQ(Values(*f), (V{0, 4}));
    f->OffsetPoints(10, 5);
    EXPECT_EQ(Frames(*f), (V{9, 15}));

    std::unique_ptr<CInterpolation> g(MakeLinear({{0, 0}, {3, 1}, {4, 2}, {6, 3}}));
    // The range is 2 frames long from frame 3, so keys 3 and 4 go. The returned 7 equals the last
    // key's frame 6 plus 1.
    EXPECT_EQ(g->ClearPoints(3, 2), 7);
    EXPECT_EQ(Frames(*g), (V{0, 6}));
    g->shiftAllKeyFrames(2);
    EXPECT_EQ(Frames(*g), (V{2, 8}));
    g->OffsetFunction(1.5);
    EXPECT_EQ(Values(*g), (V{1.5, 4.5}));
}

TEST(FunctionRanges, InsertFunctionRange)
{
    std::unique_ptr<CInterpolation> src(MakeLinear({{0, 100}, {4, 140}}));

    std::unique_ptr<CInterpolation> ins(MakeLinear({{0, 0}, {10, 10}}));
    // Source frames 0 to 4 land on 3 to 7. In this inserting mode the target's key at 10 makes
    // room and moves 5 frames on to 15.
    ins->InsertFunctionRange(src.get(), 0, 5, 3, true, true, 0.0f, 1.0f);
    ins->Resequence();
    EXPECT_EQ(Frames(*ins), (V{0, 3, 7, 15}));
    EXPECT_EQ(Values(*ins), (V{0, 100, 140, 10}));

    std::unique_ptr<CInterpolation> over(MakeLinear({{0, 0}, {5, 50}, {10, 10}}));
    // In overwriting mode nothing moves: the target's key at 5 lies inside 3 to 7 and is replaced,
    // and the key at 10 stays. The factor 2 turns 100 and 140 into 200 and 280.
    over->InsertFunctionRange(src.get(), 0, 5, 3, true, false, 0.0f, 2.0f);
    EXPECT_EQ(Frames(*over), (V{0, 3, 7, 10}));
    EXPECT_EQ(Values(*over), (V{0, 200, 280, 10}));

    // End keys come from the source's curve where it has no key.
    std::unique_ptr<CInterpolation> ramp(MakeLinear({{0, 0}, {10, 100}}));
    CInterpolation target;
    // Source frames 2 to 5 land on 20 to 23. The ramp has no key at either end, so its values 20
    // and 50 become keys.
    target.InsertFunctionRange(ramp.get(), 2, 4, 20, true, false, 0.0f, 1.0f);
    EXPECT_EQ(Frames(target), (V{20, 23}));
    EXPECT_EQ(Values(target), (V{20, 50}));

    // A range copied within one function reads the keys as they were.
    std::unique_ptr<CInterpolation> self(MakeLinear({{0, 1}, {2, 3}}));
    // Three frames go in at the front: the old keys move to 3 and 5, and their copies stand at 0
    // and 2.
    self->InsertFunctionRange(self.get(), 0, 3, 0, false, true, 0.0f, 1.0f);
    EXPECT_EQ(Frames(*self), (V{0, 2, 3, 5}));
    EXPECT_EQ(Values(*self), (V{1, 3, 1, 3}));
}

TEST(FunctionRanges, InsertFixesAdjacentHandles)
{
    std::unique_ptr<CSpline> target(new CSpline(0.0f, 0, 0.0, 30, 30.0, false)); // handles 10 frames long
    std::unique_ptr<CSpline> src(MakeStraightSpline({{0, 5}, {2, 5}}));
    // The first new key lands on frame 5, inside the 10 frame handle of key 0. The handle is cut
    // back to 5 so that it does not reach past its new neighbour.
    target->InsertFunctionRange(src.get(), 0, 3, 5, false, false, 0.0f, 1.0f);
    const auto* k0 = static_cast<CSplinePoint*>(target->GetPointList()[0]);
    EXPECT_DOUBLE_EQ(k0->Right().GetFrame(), 5.0);
}

TEST(VelocityFunctions, FixFunctionEnds)
{
    CInterpolation empty;
    // With duration 1 the first and last frame are both 0. One key is made, and it takes the end
    // value 100 rather than the start value 0.
    empty.FixFunctionEnds(1, true);
    EXPECT_EQ(Frames(empty), (V{0}));
    EXPECT_EQ(Values(empty), (V{100}));

    std::unique_ptr<CInterpolation> f(MakeLinear({{2, 10}, {8, 90}}));
    // With false, the missing end keys are not added. With true, value 0 is added at frame 0 and
    // 100 at frame 11 - 1 = 10, and the keys between stay.
    f->FixFunctionEnds(11, false);
    EXPECT_EQ(Frames(*f), (V{2, 8}));
    f->FixFunctionEnds(11, true);
    EXPECT_EQ(Frames(*f), (V{0, 2, 8, 10}));
    EXPECT_EQ(Values(*f), (V{0, 10, 90, 100}));

    // Keys already at 0 and 100 move to the ends with their handles.
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 3, 0.0, 6, 100.0, false));
    s->FixFunctionEnds(10, true);
    EXPECT_EQ(Frames(*s), (V{0, 9}));
    const auto* last = static_cast<CSplinePoint*>(s->GetPointList()[1]);
    EXPECT_DOUBLE_EQ(last->Left().GetFrame(), 9.0);
    EXPECT_DOUBLE_EQ(last->Left().GetValue(), 100.0);
}

TEST(VelocityFunctions, FixVelocityScaleAndMapImage)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 0}, {5, 80}, {10, 60}}));
    // Falling from 80 to 60 breaks the rule that velocity rises, so the values become an even
    // climb from 0 to 100. The rising 0, 80, 90 below is left alone although it ends short of 100.
    f->FixVelocityScale();
    EXPECT_EQ(Values(*f), (V{0, 50, 100}));

    std::unique_ptr<CInterpolation> mono(MakeLinear({{0, 0}, {5, 80}, {10, 90}}));
    mono->FixVelocityScale();
    EXPECT_EQ(Values(*mono), (V{0, 80, 90}));

    std::unique_ptr<CInterpolation> g(MakeLinear({{0, 10}, {5, 20}, {10, 30}}));
    g->mapImage(0, 100);
    EXPECT_EQ(Values(*g), (V{0, 50, 100}));
    std::unique_ptr<CInterpolation> flat(MakeLinear({{0, 7}, {5, 7}, {10, 7}}));
    // Equal values leave no range to divide by, so the keys are spread evenly over 0 to 100
    // instead of being scaled.
    flat->mapImage(0, 100);
    EXPECT_EQ(Values(*flat), (V{0, 50, 100}));

    CUIControlPoint h(5, 0);
    // The handle stands at 5 of 10 on the old segment, so it gets half of the new segment's climb,
    // 50 / 2 = 25. The old segment is flat, so the share has to come from frames, not values.
    clacNewVelocityHandle(&h, C2DPoint(0, 0), C2DPoint(10, 0), C2DPoint(0, 0), C2DPoint(10, 50));
    EXPECT_DOUBLE_EQ(h.GetValue(), 25.0);
}

TEST(InverseEvaluation, FrameFromValue)
{
    std::unique_ptr<CInterpolation> f(MakeLinear({{0, 0}, {10, 100}}));
    CDiscretizedCurve cache;
    EXPECT_DOUBLE_EQ(f->FrameFromValue(cache, 25, 0.0), 2.5);
    // The curve ends at 100, so 150 is never reached and the answer is -1.
    EXPECT_DOUBLE_EQ(f->FrameFromValue(cache, 150, 0.0), -1.0);

    std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 0}, {10, 100}}));
    CDiscretizedCurve sc;
    EXPECT_NEAR(s->FrameFromValue(sc, 37.0, 0.0), 3.7, 1e-6);
    // One spline segment is stored as 35 steps, which makes 36 samples. They lie about 0.29 frames
    // apart, so 3.7 is not simply the nearest sample.
    EXPECT_EQ(sc.GetCurveLength(), 36);
    EXPECT_NEAR(s->FrameFromValue(sc, 80.0, 5.0), 8.0, 1e-6);

    // Linear functions sample once per key, and a first key after frame 0
    // adds a leading hold sample: the refinement still uses the right segment.
    std::unique_ptr<CInterpolation> three(MakeLinear({{2, 0}, {10, 100}, {20, 300}}));
    CDiscretizedCurve tc;
    // 200 is half way from 100 to 300, hence frame 15; 50 is half way up the first ramp, hence 2 +
    // 8 / 2 = 6.
    EXPECT_DOUBLE_EQ(three->FrameFromValue(tc, 200, 0.0), 15.0);
    EXPECT_DOUBLE_EQ(three->FrameFromValue(tc, 50, 0.0), 6.0);

    CSpline empty(4.0f);
    CDiscretizedCurve one;
    // Without keys the curve is the default value 4 everywhere: that value is found at frame 0,
    // and any other value gives -1.
    EXPECT_DOUBLE_EQ(empty.FrameFromValue(one, 4.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(empty.FrameFromValue(one, 4.5, 0.0), -1.0);
}

TEST(InverseEvaluation, TangentAtFrame)
{
    std::unique_ptr<CSpline> s(MakeStraightSpline({{0, 0}, {10, 10}}));
    // The slope is 1, so the unit tangent has two equal parts of sqrt(0.5). A frame without a key,
    // and the first key, which has no segment before it, give the zero point.
    C2DPoint t = s->GetTangentAtFrame(10.0);
    EXPECT_NEAR(t.m_ew, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(t.m_ns, std::sqrt(0.5), 1e-9);
    EXPECT_EQ(s->GetTangentAtFrame(5.0), C2DPoint());
    EXPECT_EQ(s->GetTangentAtFrame(0.0), C2DPoint());
}

TEST(FunctionRanges, ExtendDurationKeepsTheCurveShapeOfSplines)
{
    std::unique_ptr<CSpline> original(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));

    std::unique_ptr<CSpline> start(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));
    // The duration grows from 10 to 15, so the old curve starts 5 frames later. Handles must
    // travel with their keys, or the shifted curve would not match at the half frames sampled
    // below.
    ASSERT_TRUE(start->ExtendDuration(15, true));
    EXPECT_EQ(Frames(*start), (V{0, 5, 14}));
    for (double f = 0; f <= 5; f += 0.5)
        EXPECT_DOUBLE_EQ(start->ValueAt(f), 0.0) << f;
    for (double f = 0; f <= 9; f += 0.5)
        EXPECT_NEAR(start->ValueAt(f + 5), original->ValueAt(f), 1e-9) << f;

    std::unique_ptr<CSpline> end(new CSpline(0.0f, 0, 0.0, 9, 9.0, false));
    ASSERT_TRUE(end->ExtendDuration(15, false));
    EXPECT_EQ(Frames(*end), (V{0, 9, 14}));
    for (double f = 0; f <= 9; f += 0.5)
        EXPECT_NEAR(end->ValueAt(f), original->ValueAt(f), 1e-9) << f;
    for (double f = 9; f <= 14; f += 0.5)
        EXPECT_DOUBLE_EQ(end->ValueAt(f), 9.0) << f;
}
