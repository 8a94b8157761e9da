// The drop-shadow tool's drag: the geometry previewed and recorded as one
// "Change Drop Shadow" step; alpha, colour and the hide-elements flag go
// through untouched, the alpha exactly (no 1/255 rounding).

#include "DragCommandSupport.h"

#include "scenetools/commands/DC_InteractiveShadowCommand.h"
#include "vector/geometry/GR_Geometry.h"

namespace {

// Tests the drop-shadow drag on a level whose values are chosen so that any rounding shows. A
// press saves the six geometry numbers, each Transform writes a complete new geometry straight
// into the effect, and the release records one undo step and lets go of the level. Opacity, colour
// and the hide flag must come through every stage unchanged, so they are checked apart from the
// geometry. Calls outside a press, or on a level that is no drop shadow, must do nothing.
class ShadowCommandTest : public DragCommandTest {
protected:
    void SetUp() override
    {
        DragCommandTest::SetUp();
        level = DropShadow("Shadow", &shadow);
        shadow->m_xAxis[0] = 1.25;
        shadow->m_xAxis[1] = 0.1;
        shadow->m_yAxis[0] = 0.3;
        shadow->m_yAxis[1] = 0.9;
        shadow->m_origin[0] = 4.4;
        shadow->m_origin[1] = -2.2;
        // In steps of 1/255 this would be 76.5, so a trip through a byte would give about 0.298 or
        // 0.302, and the exact comparison would fail.
        shadow->m_opacity = 0.3f; // no whole 1/255 step
        shadow->m_color = 0x00336699;
        shadow->m_hideElements = true;
        Select({level}, 2);
    }
    // The order, x axis, y axis, then origin, matches the array from GetSavedGeometry, which is
    // compared with this list element by element. Changing one means changing the other.
    std::vector<double> Geometry() const
    {
        return {shadow->m_xAxis[0], shadow->m_xAxis[1], shadow->m_yAxis[0],
                shadow->m_yAxis[1], shadow->m_origin[0], shadow->m_origin[1]};
    }
    void ExpectUntouched() const
    {
        EXPECT_EQ(shadow->m_opacity, 0.3f);
        EXPECT_EQ(shadow->m_color, 0x00336699u);
        EXPECT_TRUE(shadow->m_hideElements);
    }

    AS_EffectLevel* level = nullptr;
    FX_DropShadow* shadow = nullptr;
};

} // namespace

TEST_F(ShadowCommandTest, UndoRestoresTheGeometryAndTheRestGoesThroughUnchanged)
{
    const std::vector<double> before = Geometry();
    DC_InteractiveShadowCommand command(nullptr, level);
    command.SetSelectedHandle(2);
    EXPECT_EQ(command.GetSelectedHandle(), 2);
    UndoRoundTrip::Bytes previewed;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Change Drop Shadow");
        // Transform takes absolute values: the second call replaces the first completely, and
        // nothing of (1, 1), (0, 1), (5, 5) remains.
        EXPECT_EQ(Geometry(), (std::vector<double>{2, 0.5, -0.5, 1.5, 10, 20}));
        ExpectUntouched();
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(Geometry(), before);
        ExpectUntouched();
    };
    hooks.afterRedo = [&] { ExpectUntouched(); };
    const auto r = UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), level);
            EXPECT_TRUE(command.IsActive());
            EXPECT_EQ(command.GetLevelObj(), level);
            EXPECT_EQ(std::vector<double>(command.GetSavedGeometry(), command.GetSavedGeometry() + 6), before);
            Listen(true);
            command.Transform(GR_Vector2d(1, 1), GR_Vector2d(0, 1), GR_Point2d(5, 5));
            command.Transform(GR_Vector2d(2, 0.5), GR_Vector2d(-0.5, 1.5), GR_Point2d(10, 20));
            EXPECT_EQ(Heard(), (Heard_t(2, {39, level})));
            Listen(false);
            // The moves already show in the effect, but the step is recorded only at the release.
            EXPECT_EQ(Undo()->GetUndoCount(), 0u);
            // Taken after the last move and before the release, to be compared below with the
            // state after the whole drag. The release must not alter what was previewed.
            previewed = Bytes();
            command.Finalize(context);
            EXPECT_FALSE(command.IsActive());
            EXPECT_EQ(command.GetLevelObj(), nullptr);
        },
        hooks);
    EXPECT_TRUE(r.done == previewed) << "the release keeps what the last move showed";
}

// A press and release alone still records, and changes no stored byte.
TEST_F(ShadowCommandTest, APressAndReleaseWithoutAMoveStillRecords)
{
    DC_InteractiveShadowCommand command(nullptr, level);
    const UndoRoundTrip::Bytes before = Bytes();
    command.Initialize(Project(), level);
    command.Finalize(context);
    // Unlike the select drags, this command records a step even when nothing moved. The undo and
    // the redo of that step must then leave the bytes alone too.
    EXPECT_EQ(Undo()->GetUndoCount(), 1u);
    EXPECT_EQ(UndoLabel(), "Change Drop Shadow");
    EXPECT_TRUE(Bytes() == before) << "the alpha was not rounded";
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_TRUE(Bytes() == before);
    ASSERT_TRUE(Undo()->Redo());
    EXPECT_TRUE(Bytes() == before);
}

TEST_F(ShadowCommandTest, FinalizeTwiceRecordsOnce)
{
    DC_InteractiveShadowCommand command(nullptr, level);
    command.Initialize(Project(), level);
    command.Transform(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(1, 1));
    command.Finalize(context);
    // The state after the first release is the reference: the second Finalize and the late
    // Transform find no active level, so they may neither notify, nor record, nor write.
    const UndoRoundTrip::Bytes after = Bytes();
    Listen(true);
    command.Finalize(context);
    command.Transform(GR_Vector2d(3, 0), GR_Vector2d(0, 3), GR_Point2d(2, 2));
    EXPECT_TRUE(Heard().empty());
    Listen(false);
    EXPECT_EQ(Undo()->GetUndoCount(), 1u);
    EXPECT_TRUE(Bytes() == after);
}

// Any other level, a colour-transform effect among them, makes every call a no-op.
TEST_F(ShadowCommandTest, ALevelThatIsNoDropShadowChangesNothing)
{
    AS_EffectLevel* colour = scene->Effect("Colour");
    AS_PegLevelObj* peg = MakePeg("Peg");
    const UndoRoundTrip::Bytes before = Bytes();
    // Three ways of not being a drop shadow: an effect level of another kind, a level that is no
    // effect, and no level at all. In each case the press stays inactive, which turns the move and
    // the release into no-ops.
    for (AS_DopeSheetLevelObj* other : std::initializer_list<AS_DopeSheetLevelObj*>{colour, peg, nullptr}) {
        DC_InteractiveShadowCommand command(nullptr, colour);
        command.Initialize(Project(), other);
        EXPECT_FALSE(command.IsActive());
        Listen(true);
        command.Transform(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(1, 1));
        command.Finalize(context);
        EXPECT_TRUE(Heard().empty());
        Listen(false);
    }
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
    EXPECT_TRUE(Bytes() == before);
}

// A shadow command deleted mid-drag keeps the preview and records nothing.
TEST_F(ShadowCommandTest, DeletedMidDragKeepsThePreview)
{
    auto command = std::make_unique<DC_InteractiveShadowCommand>(nullptr, level);
    command->Initialize(Project(), level);
    command->Transform(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(1, 1));
    // Destroying the command without a release neither rolls the geometry back nor records it, so
    // the shadow keeps the values of the last Transform.
    command.reset();
    EXPECT_EQ(Geometry(), (std::vector<double>{2, 0, 0, 2, 1, 1}));
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
}
