// Bar moves, duration handles and stretches through the binding: the drag
// only shows a ghost, the drop writes one undo step, read back from the scene.

#include "timeline/edits/EditFixture.h"

#include "motion/AS_CameraLevelObj.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

const PL_Keyboard::Flags kNone(0);
const PL_Keyboard::Flags kCommand(static_cast<int>(Qt::ControlModifier));

TL_Layer* Layer(EditFixture& f, AS_DopeSheetLevelObj* level) { return f.binding.GetInternalLayer(f.Index(level)); }

// A drag left past frame 0 or right past the 16000-frame limit stops there;
// the drag itself writes nothing.
TEST(TimelineBarEdits, MovesAreClampedAtZeroAndTheLimit)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    TL_Layer* layer = Layer(f, f.peg);
    ASSERT_EQ(layer->GetTrack()->GetNumberOfFrames(), 12);
    f.NoStep([&] {
        f.binding.DragSelectionBars(4, 1, kNone);
        EXPECT_EQ(layer->GetGhostStartFrame(), 0);
        f.binding.DragSelectionBars(4, 20000, kNone);
        EXPECT_EQ(layer->GetGhostStartFrame(), 16000 - 12);
        EXPECT_EQ(layer->GetGhostNumberOfFrames(), 12);
        f.binding.DragSelectionBars(4, 9, kNone);
        EXPECT_EQ(layer->GetGhostStartFrame(), 5);
    });

    f.Step([&] { f.binding.DropSelectionBars(4, 20000, kNone); }, "Change the Start Frame");
    EXPECT_EQ(f.peg->GetStartFrame(), 16000 - 12);
    EXPECT_EQ(f.peg->GetPegDuration(), 12);
    EXPECT_EQ(Layer(f, f.peg)->GetGhostNumberOfFrames(), 0);
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropSelectionBars(0, -30, kNone); }, "Change the Start Frame");
    EXPECT_EQ(f.peg->GetStartFrame(), 0);
}

// An element moved later gets empty cells in front of its exposure and its
// own motion moved with it; moved earlier it loses the cells before.
TEST(TimelineBarEdits, AnElementBarMovesItsCellsAndMotion)
{
    EditFixture f;
    const int a = f.Index(f.vector);
    f.Select({a}, 0);
    f.Step([&] { f.binding.DropSelectionBars(0, 3, kNone); }, "Change the Start Frame");
    EXPECT_EQ(f.vector->FirstFrame(), 3);
    EXPECT_EQ(f.vector->Range(), 8);
    EXPECT_EQ(f.vector->GetCellDrawingId(2u).GetId(), -1);
    EXPECT_EQ(f.vector->GetCellDrawingId(3u), f.drawings[0]);
    EXPECT_EQ(f.vector->GetCellDrawingId(10u), f.drawings[3]);
    EXPECT_EQ(Layer(f, f.vector)->GetTrack()->GetStartFrame(), 3);

    // Back to frame 1: the two cells before go.
    f.Select({a}, 0);
    f.Step([&] { f.binding.DropSelectionBars(0, 1, kNone); }, "Change the Start Frame");
    EXPECT_EQ(f.vector->FirstFrame(), 1);
    EXPECT_EQ(f.vector->GetCellDrawingId(1u), f.drawings[0]);
    EXPECT_EQ(f.vector->GetCellDrawingId(8u), f.drawings[3]);
}

// The element's own motion moves with a later start.
TEST(TimelineBarEdits, AnElementsOwnMotionMovesWithALaterStart)
{
    EditFixture f;
    auto* motion = dynamic_cast<AS_PegLevelBase*>(f.vector);
    ASSERT_NE(motion, nullptr);
    motion->SetPegDuration(8);
    motion->SetStartFrame(0);
    f.Select({f.Index(f.vector)}, 0);
    f.Step([&] { f.binding.DropSelectionBars(0, 3, kNone); }, "Change the Start Frame");
    EXPECT_EQ(motion->GetStartFrame(), 3);
    EXPECT_EQ(motion->GetPegDuration(), 8);
    EXPECT_EQ(f.vector->GetCellDrawingId(3u), f.drawings[0]);
}

// A camera's start and an effect's start; the effect's start is a step of
// its own, so moving both is two steps.
TEST(TimelineBarEdits, CameraAndEffectStarts)
{
    EditFixture f;
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(f.camera);
    ASSERT_NE(camera, nullptr);
    // A camera with a field-of-view animation has a bar.
    camera->SetConstantFOV(false);
    const int start = camera->GetStartFrame();
    f.Select({f.Index(f.camera)}, 0);
    f.Step([&] { f.binding.DropSelectionBars(0, 4, kNone); }, "Change the Start Frame");
    EXPECT_EQ(camera->GetStartFrame(), start + 4);

    f.effect->SetStartFrame(0);
    f.effect->SetFunctionDuration(6);
    f.effect->SetRange(6);
    f.Rebuild();
    f.Select({f.Index(f.camera), f.Index(f.effect)}, 0);
    const size_t steps = f.Undo().GetUndoCount();
    f.binding.DropSelectionBars(0, 2, kNone);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(f.effect->GetStartFrame(), 2);
    EXPECT_EQ(camera->GetStartFrame(), start + 6);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(camera->GetStartFrame(), start + 4);
    EXPECT_EQ(f.effect->GetStartFrame(), 2);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.effect->GetStartFrame(), 0);
}

// Cells selected on a layer are not a bar: the drop writes no start.
TEST(TimelineBarEdits, SelectedCellsAreNotMovedAsABar)
{
    EditFixture f;
    f.Select({f.Index(f.vector)}, 2, TL_CellsSelection(2, 2));
    f.NoStep([&] { f.binding.DropSelectionBars(0, 6, kNone); });
}

// The duration handle of a peg: clamped to its minimum, one step.
TEST(TimelineBarEdits, ThePegHandleSetsItsDuration)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    TL_Layer* layer = Layer(f, f.peg);
    f.binding.DragHandle(-5, kNone);
    EXPECT_EQ(layer->GetGhostNumberOfFrames(), 2) << "at least the peg's two frames";
    f.binding.DragHandle(7, kNone);
    EXPECT_EQ(layer->GetGhostNumberOfFrames(), 8);
    f.Step([&] { f.binding.DropHandle(7, kNone); }, "Change Duration");
    EXPECT_EQ(f.peg->GetPegDuration(), 8);
}

struct StretchFixture : EditFixture {
    StretchFixture()
    {
        // P (12 frames) collapsed over A (drawings at 0 to 7) and B.
        Order()->SetCollapsed(Index(peg), true);
        Select({Index(peg)}, 0);
    }
};

// A Command-drag of the peg's end changes its duration (the motion loops)
// and holds each drawing child's last drawing up to the new end; shortening
// removes the children's cells after it.
TEST(TimelineBarEdits, ACommandDragOfThePegsEndChangesItsDurationWithItsChildren)
{
    StretchFixture f;
    f.Step([&] { f.binding.DropStretchSelectionFromEnd(15, kCommand, false); }, "Change Duration");
    EXPECT_EQ(f.peg->PegRange(), 16);
    EXPECT_EQ(f.peg->GetPegDuration(), 12) << "the motion keeps its length and loops";
    EXPECT_EQ(f.vector->LastFrame(), 15);
    for (unsigned frame = 7; frame <= 15; ++frame)
        EXPECT_EQ(f.vector->GetCellDrawingId(frame), f.drawings[3]) << frame;
    EXPECT_EQ(f.vector->GetCellDrawingId(3u), f.drawings[2]);

    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropStretchSelectionFromEnd(4, kCommand, false); }, "Change Duration");
    EXPECT_EQ(f.peg->PegRange(), 5);
    EXPECT_EQ(f.vector->LastFrame(), 4);
    EXPECT_EQ(f.vector->GetCellDrawingId(4u), f.drawings[2]);
}

// A plain drag of the end stretches the motion in time: the duration
// follows, the children are held or cut; back where it began, nothing.
TEST(TimelineBarEdits, APlainDragOfThePegsEndStretchesTheMotion)
{
    StretchFixture f;
    f.NoStep([&] { f.binding.DropStretchSelectionFromEnd(11, kNone, false); });
    f.Step([&] { f.binding.DropStretchSelectionFromEnd(22, kNone, false); }, "Change Duration");
    EXPECT_EQ(f.peg->GetPegDuration(), 23);
    EXPECT_EQ(f.peg->PegRange(), 23);
    EXPECT_EQ(f.vector->GetCellDrawingId(22u), f.drawings[3]);

    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropStretchSelectionFromEnd(5, kNone, false); }, "Change Duration");
    EXPECT_LT(f.peg->GetPegDuration(), 23);
    EXPECT_EQ(f.vector->LastFrame(), 5);
}

// From the start: the bar's start moves and its end stays.
TEST(TimelineBarEdits, StretchingFromTheStartKeepsTheEnd)
{
    StretchFixture f;
    f.peg->SetStartFrame(4); // frames 4 to 15
    f.Rebuild();
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropStretchSelectionFromStart(0, kCommand, false); }, "Change Duration");
    EXPECT_EQ(f.peg->GetStartFrame(), 0);
    EXPECT_EQ(f.peg->PegRange(), 16);
    EXPECT_EQ(f.peg->GetStartFrame() + f.peg->PegRange() - 1, 15);

    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropStretchSelectionFromStart(6, kCommand, false); }, "Change Duration");
    EXPECT_EQ(f.peg->GetStartFrame(), 6);
    EXPECT_EQ(f.peg->GetStartFrame() + f.peg->PegRange() - 1, 15);
    // A lost the cells before the new start.
    EXPECT_EQ(f.vector->GetCellDrawingId(5u).GetId(), -1);
}

// Spans over a layer and its descendants.
TEST(TimelineBarEdits, ChildSpansCoverTheDescendants)
{
    EditFixture f;
    f.peg->SetStartFrame(3);
    f.Rebuild();
    const int row = f.binding.GetVisibleIndex(f.Index(f.peg));
    EXPECT_EQ(f.binding.GetChildsStartFrame(row), 0) << "A starts at 0";
    EXPECT_EQ(f.binding.GetChildsEndFrame(row), 14) << "P ends at 14";
}

} // namespace

#include "core/cache/UT_InstanceFile.h"
#include "document/SoundTestSupport.h"
#include "document/sound/AS_DopeSheetSoundCell.h"

namespace {

// A sound bar moved later shifts its sounds by the same frames.
TEST(TimelineBarEdits, ASoundBarShiftsItsSounds)
{
    TestTempDir temporary;
    UT_TempFolder::SetOverride(UT_String(temporary.path().c_str()));
    {
        SoundEnvironment env;
        EditFixture f;
        UT_SharedPtr<SE_SoundData> tone = env.manager().CreateImportedFile(env.Tone("tone.wav", 1.0));
        ASSERT_TRUE(tone);
        SE_SoundBufferDesc desc;
        desc.m_startFrame = 2;
        desc.m_stopFrame = 10;
        desc.m_outTime = 8.0f / 24.0f;
        ASSERT_GT(f.sound->Import(tone, desc), 0);
        f.Select({f.Index(f.sound)}, 0);
        ASSERT_EQ(Layer(f, f.sound)->GetTrack()->GetStartFrame(), 2);
        f.Step([&] { f.binding.DropSelectionBars(0, 5, kNone); }, "Change the Start Frame");
        ASSERT_EQ(f.sound->GetCells().size(), 1u);
        EXPECT_EQ(f.sound->GetCells()[0].GetStartFrame(), 5u);
        EXPECT_EQ(f.sound->FirstFrame(), 5);
    }
    UT_TempFolder::SetOverride(UT_String());
}

} // namespace

namespace {

// The values the start, duration and loop prompts give are written as the drops write them.
TEST(TimelineBarEdits, StartDurationAndLoopsFromTheirPrompts)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.SetFirstSelectedBarStartFrame(6); }, "Change the Start Frame");
    EXPECT_EQ(f.peg->GetStartFrame(), 6);
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.SetFirstSelectedBarLoops(3); }, "Change Duration");
    EXPECT_EQ(f.peg->PegRange(), 36);
    EXPECT_EQ(f.peg->GetPegDuration(), 12);
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.SetFirstSelectedBarDuration(20); }, "Change Duration");
    EXPECT_EQ(f.peg->PegRange(), 20);
}

// A drop of the timeline's own whole bars on a track moves them by the shift.
TEST(TimelineBarEdits, AnInternalDropOfWholeBarsMovesThem)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
    ASSERT_TRUE(drag);
    DD_DropMode mode;
    mode.SetMove(true);
    f.Step([&] {
        f.binding.ExternalMoveOnTrack(*drag, mode, f.binding.GetVisibleIndex(f.Index(f.peg)), kNone, 4, 4, true);
    }, "Change the Start Frame");
    EXPECT_EQ(f.peg->GetStartFrame(), 4);
}

} // namespace

namespace {

// Grown from the start, a drawing child's first drawing is held back to the
// new start; a plain drag of the start stretches the motion in time.
TEST(TimelineBarEdits, GrowingFromTheStartHoldsTheFirstDrawing)
{
    StretchFixture f;
    f.bitmap->CreateCells(0, false, 8);
    const DopeSheetDrawingId first = f.bitmap->CreateDrawing();
    f.bitmap->SetCellDrawingId(first, 4, 4); // B exposed at 4 to 7
    f.peg->SetStartFrame(4);                  // P at 4 to 15
    f.Rebuild();
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DropStretchSelectionFromStart(1, kCommand, false); }, "Change Duration");
    EXPECT_EQ(f.peg->GetStartFrame(), 1);
    for (unsigned frame = 1; frame <= 4; ++frame)
        EXPECT_EQ(f.bitmap->GetCellDrawingId(frame), first) << frame;
    EXPECT_EQ(f.bitmap->GetCellDrawingId(0u).GetId(), -1);

    // The motion stretched to twice its length, its end kept.
    StretchFixture g;
    g.peg->SetStartFrame(12); // 12 to 23
    g.Rebuild();
    g.Select({g.Index(g.peg)}, 0);
    g.Step([&] { g.binding.DropStretchSelectionFromStart(1, kNone, false); }, "Change Duration");
    EXPECT_EQ(g.peg->GetStartFrame(), 1);
    EXPECT_EQ(g.peg->GetPegDuration(), 23);
}

} // namespace
