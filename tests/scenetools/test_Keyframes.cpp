// The keyframe helpers on the open project's peg, each example undone and
// redone through the undo round trip.
#include "PegTestSupport.h"

#include "core/commands/UT_Command.h"
#include "scenetools/SP_Keyframe.h"

#include <cmath>

namespace {
using K = DC_UpdatePegCommand;

// Runs a helper that returns the reverses of what it did and records them
// as done, as the callers do.
UndoRoundTrip::Result Helper(CAnimationSetObj& project, const std::function<UT_ComplexCommand*()>& run,
                             const UndoRoundTripHooks& hooks = {})
{
    return UndoRoundTrip(project).Run([&] {
        UT_ComplexCommand* done = run();
        ASSERT_NE(done, nullptr);
        project.GetUndoRedoManager()->AddUndo(done, UT_String("Add Keyframe"));
    },
                                      hooks);
}

std::vector<int> KeyFrames(CFunctionBase* f)
{
    std::vector<int> out;
    for (auto& [frame, value] : Keys(f))
        out.push_back(frame);
    return out;
}
} // namespace

TEST_F(PegProjectTest, RightKeyframeBetweenTwoKeysIsFlatOnBothSides)
{
    // Curved keys: with linear keys every segment is straight.
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool linear = prefs->m_useLinearSpline;
    prefs->m_useLinearSpline = false;
    struct Restore {
        PR_Preferences* p;
        bool linear;
        ~Restore() { p->m_useLinearSpline = linear; }
    } restore{prefs, linear};
    peg->SetStartFrame(0);
    SetKeys(peg->GetPegRotationAngle(), {{5, 0.0}, {20, 1.0}});
    const double at10 = peg->GetPegRotationAngle()->ValueAt(10);
    std::vector<double> left;
    for (double t = 5; t <= 10; t += 0.5)
        left.push_back(peg->GetPegRotationAngle()->ValueAt(t));
    const int level = PegIndex();
    ASSERT_GE(level, 0);
    notes.seen.clear();
    Helper(*project, [&] { return SP_Keyframe::AddKeyFrame(10, level, false, false, true, false, true, false, false, false, false, false); },
           {[&] {
                CFunctionBase* f = peg->GetPegRotationAngle();
                EXPECT_EQ(KeyFrames(f), (std::vector<int>{5, 10, 11, 20}));
                EXPECT_NEAR(f->ValueAt(10), at10, 1e-9);
                EXPECT_NEAR(f->ValueAt(11), 1.0, 1e-9);
                // Left of 10 the curve keeps its shape; with the handles
                // collapsed, 10 to 11 is a straight step without overshoot
                // and the curve stays flat at 1 from 11 to 20.
                for (size_t i = 0; i < left.size(); ++i)
                    EXPECT_NEAR(f->ValueAt(5 + 0.5 * double(i)), left[i], 1e-6) << i;
                for (double t = 10; t <= 11; t += 0.125)
                    EXPECT_NEAR(f->ValueAt(t), at10 + (1.0 - at10) * (t - 10), 1e-6) << t;
                for (double t = 11; t <= 20; t += 0.25)
                    EXPECT_NEAR(f->ValueAt(t), 1.0, 1e-9) << t;
                // Both handles of the new key sit on it.
                CFunctionPoint* added = f->GetPointList()[2];
                EXPECT_EQ(added->GetLeftControlPoint()->GetPosition().m_ew, 11.0);
                EXPECT_EQ(added->GetRightControlPoint()->GetPosition().m_ns, 1.0);
                ASSERT_FALSE(notes.seen.empty());
                EXPECT_EQ(notes.seen.back().kind, 30);
                EXPECT_EQ(notes.seen.back().level, peg);
            },
            {},
            {}});
}

TEST_F(PegProjectTest, BeforeIsClearedAtThePegsFirstFrame)
{
    const int level = PegIndex();
    // Only "before", at the first frame: nothing to do.
    EXPECT_EQ(SP_Keyframe::AddKeyFrame(5, level, false, true, false, false, true, false, false, false, false, false),
              nullptr);
    SetKeys(peg->GetPegRotationAngle(), {{3, 0.0}, {15, 90.0}});
    // With a key added too, "before" adds nothing more than "add" would.
    Helper(*project, [&] { return SP_Keyframe::AddKeyFrame(5, level, true, true, false, false, true, false, false, false, false, false); },
           {[&] { EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 3, 15})); }, {}, {}});
}

TEST_F(PegProjectTest, KeysBeforeThePegFirstMoveItsStart)
{
    const int level = PegIndex();
    Helper(*project, [&] { return SP_Keyframe::AddKeyFrame(4, 6, level, true, false, false, false, true, false, false, false, false, false); },
           {[&] {
                EXPECT_EQ(peg->GetStartFrame(), 4);
                EXPECT_EQ(peg->GetPegDuration(), 17);
                // Frames 0 to 2 of the peg keyed; the old keys stay at scene frames 5 and 20.
                EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 1, 2, 16}));
            },
            {},
            {}});
}

TEST_F(PegProjectTest, DeletingEveryKeyEmptiesThePeg)
{
    const int level = PegIndex();
    Helper(*project, [&] { return SP_Keyframe::DeleteKeyframe(5, 20, level, true, true, true, true, true, true); },
           {[&] {
                EXPECT_EQ(peg->GetStartFrame(), 0);
                EXPECT_EQ(peg->GetPegDuration(), 0);
            },
            {},
            {}});
}

TEST_F(PegProjectTest, DeletingTheFirstKeysMovesTheStartToTheFirstRemainingKey)
{
    const int level = PegIndex();
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {3, 30.0}, {15, 90.0}});
    EXPECT_EQ(SP_Keyframe::DeleteKeyframe(30, 40, level, true, true, true, true, false, true), nullptr)
        << "a range after the peg does nothing";
    Helper(*project, [&] { return SP_Keyframe::DeleteKeyframe(5, 6, level, true, true, true, true, false, true); },
           {[&] {
                EXPECT_EQ(peg->GetStartFrame(), 8);
                EXPECT_EQ(peg->GetPegDuration(), 13);
                // The remaining keys keep their scene frames 8 and 20.
                EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 12}));
            },
            {},
            {}});
}

TEST_F(PegProjectTest, UniformForwardRemovesAnEqualNextKeyUnlessItIsTheLast)
{
    const int level = PegIndex();
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {5, 10.0}, {8, 10.0}, {15, 10.0}});
    Helper(*project, [&] { return SP_Keyframe::UniformKeyframe(10, level, false, true, false, true, false); },
           {[&] { EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{0, 0.0}, {5, 10.0}, {15, 10.0}})); }, {}, {}});

    // A next key of another value takes the key's value.
    TearDown();
    SetUp();
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {5, 10.0}, {15, 40.0}});
    Helper(*project, [&] { return SP_Keyframe::UniformKeyframe(10, PegIndex(), false, true, false, true, false); },
           {[&] { EXPECT_EQ(Keys(peg->GetPegRotationAngle()), (KeyList{{0, 0.0}, {5, 10.0}, {15, 10.0}})); }, {}, {}});

    // Backward only at the first frame: nothing.
    EXPECT_EQ(SP_Keyframe::UniformKeyframe(5, PegIndex(), true, false, false, true, false), nullptr);
}

TEST_F(PegProjectTest, ConstantIntervalSetsTheFlagOnTheSegmentsKey)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {5, 10.0}, {15, 40.0}});
    UndoRoundTrip(*project).Run(
        [&] {
            auto complex = std::make_unique<UT_ComplexCommand>();
            SP_Keyframe::SetConstantInterval(peg, 7, true, true, true, false, false, complex.get());
            EXPECT_EQ(complex->GetCount(), 2u);
            // Forward commands, not yet run.
            EXPECT_FALSE(peg->GetPegRotationAngle()->GetPointList()[1]->IsConstantKeyFrame());
            project->GetUndoRedoManager()->ExecuteCommand(complex.get(), UT_String("Constant Interval"));
        },
        {[&] {
             const CFunctionPointList& keys = peg->GetPegRotationAngle()->GetPointList();
             EXPECT_FALSE(keys[0]->IsConstantKeyFrame());
             EXPECT_TRUE(keys[1]->IsConstantKeyFrame());
             EXPECT_FALSE(keys[2]->IsConstantKeyFrame());
             EXPECT_TRUE(peg->GetPegMotionPath()->GetPointList()[0]->IsConstant());
         },
         {[&] { EXPECT_FALSE(peg->GetPegRotationAngle()->GetPointList()[1]->IsConstantKeyFrame()); }},
         {}});
}
