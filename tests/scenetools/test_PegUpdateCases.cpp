// The peg update command's own cases: snapping, proportional scaling,
// re-timing and its loop rules, exposure changes, stretching, clearing and
// widening a peg to hold a frame; each through the undo round trip.
#include "PegTestSupport.h"

#include <cmath>

namespace {
using K = DC_UpdatePegCommand;
using Data = DC_UpdatePegCommand::stPegData_t;
} // namespace

TEST_F(PegProjectTest, SnappingFollowsThePreferenceAndNoSnap)
{
    // Each row gives the preference, the command's own noSnap flag and the value the untouched
    // last key should end with. A last value of 45 means that key followed its neighbour; 90 means
    // it stayed where it was.
    struct Case {
        bool pref, noSnap;
        double expectedLast;
    };
    for (Case c : {Case{true, false, 45.0}, Case{true, true, 90.0}, Case{false, false, 90.0}}) {
        SCOPED_TRACE(testing::Message() << "pref " << c.pref << " noSnap " << c.noSnap);
        // The fixture is rebuilt for each case, because a round trip ends in the redone state and
        // leaves the peg changed. SetUp also assigns a new peg, so keys and data have to be built
        // after it.
        TearDown();
        SetUp();
        SnapPref pref(c.pref);
        // The last key repeats the previous one...
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {10, 90.0}, {15, 90.0}});
        Data d;
        d.noSnap = c.noSnap;
        // ...and the change moves only the middle key.
        d.function = KeyedCopy(peg->GetPegRotationAngle(), {{0, 0.0}, {10, 45.0}, {15, 90.0}});
        // The three callbacks run after the doing, after undo and after redo; an empty one adds no
        // check of its own. Here the last key held 90 like the middle one before it, so when the
        // middle goes to 45 with the preference on and noSnap off, the last goes to 45 as well.
        RoundTrip(K::ePegRotationFunction, d,
                  {[&] { EXPECT_EQ(Keys(peg->GetPegRotationAngle()).back().second, c.expectedLast); }, {}, {}});
    }
}

TEST_F(PegProjectTest, ProportionalHorizontalScaleLeavesAnEqualSeparateVerticalScale)
{
    peg->SetProportionalScaling(true);
    // Both scales begin with the same keys, so the single list oldEW can describe the two of them
    // after undo.
    SetKeys(peg->GetPegScaleNS(), Keys(peg->GetPegScaleEW()));
    const KeyList oldEW = Keys(peg->GetPegScaleEW());
    const KeyList newEW{{0, 1.0}, {15, 4.0}};
    Data d;
    d.flag1 = true;
    d.function = KeyedCopy(peg->GetPegScaleEW(), newEW);
    // Equal keys are not enough: the pointers must differ too. If both scales shared one function
    // object, a later edit of one would silently change the other.
    auto equalButSeparate = [&](const KeyList& expected) {
        EXPECT_EQ(Keys(peg->GetPegScaleEW()), expected);
        EXPECT_EQ(Keys(peg->GetPegScaleNS()), expected);
        EXPECT_NE(peg->GetPegScaleNS(), peg->GetPegScaleEW());
    };
    RoundTrip(K::ePegScaleEWFunction, d,
              {[&] { equalButSeparate(newEW); }, [&] { equalButSeparate(oldEW); }, [&] { equalButSeparate(newEW); }});
}

TEST_F(PegProjectTest, TurningProportionsOffWhenOffKeepsTheVerticalScale)
{
    // The pointer is taken before the command so that undo can be checked for identity. An equal
    // copy in its place would fail, even with the same keys.
    CFunctionBase* vertical = peg->GetPegScaleNS();
    Data d;
    d.flag1 = false;
    d.value = 1.5;
    RoundTrip(K::ePegKeepProportions, d, {{}, [&] { EXPECT_EQ(peg->GetPegScaleNS(), vertical); }, {}});
}

// A nonzero value2 slides the keys by that many frames instead of spreading them over the new
// duration. The keys 0 and 15 become 2 and 17, still 15 frames apart, although the duration grows
// from 16 to 24. Loop type 2 with a value equal to the duration leaves the loop flag off.
TEST_F(PegProjectTest, RetimeWithAShiftMovesKeysWithoutRetiming)
{
    Data d;
    d.startFrame = 5;
    d.duration = 24;
    d.loopType = 2;
    d.value = 24;
    d.value2 = 2;
    RoundTrip(K::ePegRetime, d, {[&] {
                  EXPECT_EQ(peg->GetPegDuration(), 24);
                  EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{2, 0.0}, {17, 90.0}}));
                  EXPECT_FALSE(peg->GetLoopFlag());
              }, {}, {}});
    // Without a shift the same duration change re-times the keys.
    TearDown();
    SetUp();
    // Only the shift and flag1 differ from the first run. The data holds no functions, so the same
    // struct can be given to a second command without two owners for one object.
    d.value2 = 0;
    d.flag1 = true;
    RoundTrip(K::ePegRetime, d, {[&] { EXPECT_FALSE(peg->GetPegRotationAngle()->IsKeyPoint(15)); }, {}, {}});
}

// What counts as looping depends on the type. Type 2 compares the value with the duration, so 16
// does not loop and 20 does. Type 1 compares it with the last scene frame, 5 + 16 - 1 = 20, so 20
// does not loop and 30 does. For type 0 a value of 1 does not loop and 3 does.
TEST_F(PegProjectTest, RetimeLoopRules)
{
    struct Case {
        int loopType;
        double value;
        bool loops;
    };
    // duration 16, start 5
    for (Case c : {Case{2, 16, false}, Case{2, 20, true}, Case{1, 20, false}, Case{1, 30, true}, Case{0, 1, false},
                   Case{0, 3, true}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.loopType << " value " << c.value);
        TearDown();
        SetUp();
        Data d;
        d.startFrame = 5;
        d.duration = 16;
        d.loopType = c.loopType;
        d.value = c.value;
        RoundTrip(K::ePegRetime, d, {[&] { EXPECT_EQ(peg->GetLoopFlag(), c.loops); }, {}, {}});
    }
}

TEST_F(PegProjectTest, ExposureChanges)
{
    // Inserting at the last frame (scene 20) copies its values onto the new frame.
    Data d;
    // The frame is a scene frame, while keys are counted from the peg's start: with start 5, scene
    // 20 is peg frame 15. The added frame is therefore peg frame 16, which has to repeat the 90
    // and 3 of frame 15.
    d.frame = 20;
    d.duration = 1;
    RoundTrip(K::ePegAddRemoveExposure, d, {[&] {
                  EXPECT_EQ(peg->GetPegDuration(), 17);
                  EXPECT_DOUBLE_EQ(peg->GetPegRotationAngle()->ValueAt(16), 90.0);
                  EXPECT_DOUBLE_EQ(peg->GetPegScaleNS()->ValueAt(16), 3.0);
              }, {}, {}});

    // Inserting in the middle shifts the later keys.
    TearDown();
    SetUp();
    // Scene 10 is peg frame 5, between the two keys. The key at 0 stays, the one at 15 goes to 17
    // and the duration becomes 16 + 2 = 18.
    d.frame = 10;
    d.duration = 2;
    RoundTrip(K::ePegAddRemoveExposure, d, {[&] {
                  EXPECT_EQ(peg->GetPegDuration(), 18);
                  EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{0, 0.0}, {17, 90.0}}));
              }, {}, {}});

    // Inserting before the peg moves its start.
    TearDown();
    SetUp();
    // Frame 2 lies before the start at 5, so the peg slides whole: start 5 + 2 = 7, with the
    // duration still 16.
    d.frame = 2;
    d.duration = 2;
    RoundTrip(K::ePegAddRemoveExposure, d, {[&] {
                  EXPECT_EQ(peg->GetStartFrame(), 7);
                  EXPECT_EQ(peg->GetPegDuration(), 16);
              }, {}, {}});

    // Removing frames 2 to 6 starts the peg at 2 and removes only frames 5 and 6 of it.
    TearDown();
    SetUp();
    d.frame = 2;
    // A negative duration removes frames. Of the five removed, 2 to 4 lie before the peg and only
    // pull its start back to 2, while 5 and 6 belong to it, which leaves 16 - 2 = 14.
    d.duration = -5;
    RoundTrip(K::ePegAddRemoveExposure, d, {[&] {
                  EXPECT_EQ(peg->GetStartFrame(), 2);
                  EXPECT_EQ(peg->GetPegDuration(), 14);
              }, {}, {}});
}

TEST_F(PegProjectTest, StretchRoundsAsWorkedOut)
{
    // Duration and loop length are rounded separately, which is why they can disagree and switch
    // the loop flag on. The loop length of the first case follows the same formula as the second:
    // trunc(15 * 1.5 + 0.5) + 1 = 24.
    struct Case {
        int anchor;
        double factor;
        int shift, start, duration;
        bool loops;
    };
    // Start 5, duration 16 (frames 5 to 20).
    // a 5, f 1.5: start trunc(5.5) = 5; end 15 * 1.5 + 5.5 = 28, duration 24 = loop 24: no loop.
    // a 0, f 0.5, k 1: start trunc(3.0) + 1 = 4; end 20 * 0.5 + 1.5 = 11.5, duration trunc(8.5) = 8;
    // loop trunc(7.5 + 0.5) + 1 = 9 differs: loops.
    for (Case c : {Case{5, 1.5, 0, 5, 24, false}, Case{0, 0.5, 1, 4, 8, true}}) {
        SCOPED_TRACE(c.factor);
        TearDown();
        SetUp();
        Data d;
        // For a stretch, startFrame carries the anchor and not a new start, value the factor and
        // value2 the shift in frames.
        d.startFrame = c.anchor;
        d.value = c.factor;
        d.value2 = c.shift;
        d.loopType = 2;
        RoundTrip(K::ePegStretch, d, {[&] {
                      EXPECT_EQ(peg->GetStartFrame(), c.start);
                      EXPECT_EQ(peg->GetPegDuration(), c.duration);
                      EXPECT_EQ(peg->GetLoopFlag(), c.loops);
                      EXPECT_EQ(peg->GetLoopType(), AS_PegLevelBase::LoopFixedLength);
                  }, {}, {}});
    }
}

TEST_F(PegProjectTest, ClearAndItsUndoAreExact)
{
    // Each setting gets a value of its own before the clear, so that undo has something
    // recognisable to bring back. A setting that the reverse forgot would show up as its cleared
    // value.
    peg->SetPegStaticRotation(12);
    peg->SetPegStaticSkewing(3);
    peg->SetPegStaticScaleEW(2);
    peg->SetPegStaticScaleNS(0.5);
    peg->SetOffsetEW(4);
    peg->SetOffsetNS(-4);
    peg->SetOffsetFB(1);
    peg->SetVelocityScalingLink(true);
    peg->SetPivotAppliesToScaling(true);
    peg->SetProportionalScaling(true);
    RoundTrip(K::ePegClear, Data(),
              {[&] {
                   EXPECT_EQ(peg->GetStartFrame(), 0);
                   EXPECT_EQ(peg->GetPegStaticScaleEW(), 1.0);
                   EXPECT_FALSE(peg->GetProportionalScaling());
               },
               [&] {
                   EXPECT_EQ(peg->GetStartFrame(), 5);
                   EXPECT_EQ(peg->GetPegDuration(), 16);
                   EXPECT_EQ(peg->GetPegStaticRotation(), 12);
                   EXPECT_EQ(peg->GetPegStaticScaleNS(), 0.5);
                   EXPECT_EQ(peg->GetOffsetNS(), -4);
                   EXPECT_TRUE(peg->IsVelocityScalingLinked());
                   EXPECT_TRUE(peg->GetPivotAppliesToScaling());
                   EXPECT_TRUE(peg->GetProportionalScaling());
                   EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{0, 0.0}, {15, 90.0}}));
               },
               {}});
}

// Extending turns the loop into a fixed length equal to the new duration, 40. The reverse
// therefore has to carry the loop type, value and flag as well as the old duration; restoring the
// duration alone would leave a peg that had cycled three times with another loop.
TEST_F(PegProjectTest, ExtendingALoopingPegUndoesItsLoopToo)
{
    peg->SetLoopType(AS_PegLevelBase::LoopCycles);
    peg->SetLoopValue(3);
    peg->SetLoopFlag(true);
    Data d;
    d.duration = 40;
    RoundTrip(K::ePegExtend, d,
              {[&] {
                   EXPECT_EQ(peg->GetLoopType(), AS_PegLevelBase::LoopFixedLength);
                   EXPECT_EQ(peg->GetLoopValue(), 40);
               },
               [&] {
                   EXPECT_EQ(peg->GetLoopType(), AS_PegLevelBase::LoopCycles);
                   EXPECT_EQ(peg->GetLoopValue(), 3);
                   EXPECT_TRUE(peg->GetLoopFlag());
               },
               {}});
}

// The frame passed here is counted from the peg's start, so 0 to 15 are inside the range. The
// function changes the peg at once and returns the reverse command, or null when there was nothing
// to do or no peg; the caller has to put that reverse into the history.
TEST_F(PegProjectTest, FixPegStartAndDuration)
{
    UndoRoundTrip trip(*project);
    const auto before = trip.Store();
    notes.seen.clear();
    EXPECT_EQ(K::fixPegStartNDuration(peg, 7, project.get()), nullptr);
    EXPECT_EQ(K::fixPegStartNDuration(nullptr, 7, project.get()), nullptr);
    EXPECT_TRUE(trip.Store() == before) << "a frame inside the range changes nothing";

    trip.Run([&] {
        // Frame -3 lies three frames before the start: the start goes from 5 to 2 and the duration
        // from 16 to 19. The keys must move by the same 3, from 0 and 15 to 3 and 18, or the
        // animation would slide in the scene.
        UT_Command* reverse = K::fixPegStartNDuration(peg, -3, project.get());
        ASSERT_NE(reverse, nullptr);
        project->GetUndoRedoManager()->AddUndo(reverse, UT_String("Widen"));
    },
             {[&] {
                  EXPECT_EQ(peg->GetStartFrame(), 2);
                  EXPECT_EQ(peg->GetPegDuration(), 19);
                  // The keys stay at their scene frames 5 and 20.
                  EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{3, 0.0}, {18, 90.0}}));
                  EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), (std::vector<int>{3, 18}));
              },
              {},
              {}});

    // Past the end: the duration grows, the start stays.
    TearDown();
    SetUp();
    // A new round trip is needed, because the earlier one was built on the project that SetUp has
    // since replaced. Frame 19 is past the last peg frame 15, so the duration becomes 20 and no
    // key has to move.
    UndoRoundTrip(*project).Run([&] {
        project->GetUndoRedoManager()->AddUndo(K::fixPegStartNDuration(peg, 19, project.get()), UT_String("Widen"));
    },
                                {[&] {
                                     EXPECT_EQ(peg->GetStartFrame(), 5);
                                     EXPECT_EQ(peg->GetPegDuration(), 20);
                                 },
                                 {},
                                 {}});
}
