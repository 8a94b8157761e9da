// Editing a sound element as one undo step: the editor works on a copy,
// Cancel leaves the project's bytes as they were, OK installs the copy and
// undo and redo give back the bytes of before and after.

#include "media/editor/EditCommandSupport.h"

#include "media/editor/MMX_EditSoundLevelCmd.h"
#include "support/UndoRoundTrip.h"

#include <gtest/gtest.h>

#include <memory>

using editfx::DialogDouble;
using editfx::ProgressRecorder;
using editfx::StopCounter;

namespace {

// Runs the edit command against a dialog double instead of a window, so each test scripts what the
// user does. Command() builds a command on the sound element at a frame and hands it the fixture's
// dialog and progress recorder by raw pointer. EditProperties then stops the players, prepares
// waveform overviews and runs the dialog, whose edit function changes the command's copy. Only a
// true answer from it is followed by Execute, directly or through the undo round trip, and that is
// when the project changes.
class SoundEditCommand : public ::testing::Test, public editfx::SoundProject {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, so the tests can rely on clip 0 at frames 0 to
        // 12 and clip 1 at 20 to 30.
        ASSERT_GT(Place(stereo, 0, 12, 0.0f, 1.0f), 0);
        ASSERT_GT(Place(mono, 20, 30, 0.25f, 0.75f), 0);
    }

    std::unique_ptr<MMX_EditSoundLevelCmd> Command(int frame = 0)
    {
        auto command = std::make_unique<MMX_EditSoundLevelCmd>(project.get(), At(frame), scene->GetDopeSheetId());
        command->setDialog(&dialog);
        command->setProgressWnd(&progress);
        return command;
    }

    DialogDouble dialog;
    ProgressRecorder progress;
    StopCounter players;
};

} // namespace

TEST_F(SoundEditCommand, EditPropertiesStopsPlayersComputesOverviewsAndHandsTheDialogACopy)
{
    for (const AS_DopeSheetSoundCell& c : voice->GetCells())
        ASSERT_FALSE(c.GetSoundBuffer()->IsDisplayable()) << "the sounds start without overview";
    auto command = Command();
    bool playersStoppedFirst = false;
    // Runs inside Exec, so it sees the state the dialog is opened in. An ASSERT in a lambda leaves
    // only the lambda; the test body goes on after it.
    dialog.edit = [&](SE_SoundLevelDlgData& d) {
        playersStoppedFirst = players.stops == 1;
        // The copy: the same placement, buffers of its own.
        ASSERT_EQ(d.GetNbOfBuffer(), 2);
        EXPECT_NE(d.GetSoundBuffer(0), voice->GetCells()[0].GetSoundBuffer());
        EXPECT_EQ(d.GetStartFrame(1), 20);
        EXPECT_TRUE(d.GetSoundBuffer(0)->IsDisplayable());
        EXPECT_TRUE(d.GetSoundBuffer(1)->IsDisplayable());
    };
    dialog.answer = 0;
    EXPECT_FALSE(command->EditProperties(0x00112233));
    EXPECT_TRUE(playersStoppedFirst);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.givenRate, AS_SoundLevel::GetFrameRate());
    EXPECT_EQ(dialog.givenColour, 0x00112233u);
    // The same address means the dialog edits the command's own cell list, with no copying back
    // after OK.
    EXPECT_EQ(dialog.given, &command->GetCells());
    EXPECT_EQ(progress.caption, UT_String("Progress"));
    ASSERT_FALSE(progress.ranges.empty());
    // Only the first range is compared, because the recorder also keeps the ranges that the
    // sampling of each sound sets.
    EXPECT_EQ(progress.ranges.front(), (std::vector<unsigned>{0, 1, 1}));
    EXPECT_EQ(progress.events, (std::vector<std::string>{"show", "hide"}));

    // The overviews are kept with the sounds: a second opening shows no progress.
    progress.events.clear();
    // The old edit function and the answer 0 still apply. The function overwrites
    // playersStoppedFirst again, which is why that flag was checked before this second run.
    auto again = Command();
    EXPECT_FALSE(again->EditProperties(0));
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(SoundEditCommand, CancelLeavesTheStoredBytesAndFreesTheCopy)
{
    const QByteArray before = Stored();
    // The list holds the live buffers. It is counted before the command copies the cells and again
    // after the inner scope has destroyed the command, so a buffer left behind, even the erased
    // one, would show as a difference.
    const size_t buffers = SE_SoundBufferFactoryAbstract::sSoundBufferList.size();
    {
        auto command = Command();
        dialog.edit = [](SE_SoundLevelDlgData& d) {
            d.SetStartFrame(1, 14);
            d.SetVolume(0, 3);
            d.EraseSoundBuffer(0);
        };
        dialog.answer = 0;
        EXPECT_FALSE(command->EditProperties(0));
    }
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::sSoundBufferList.size(), buffers);
    // The spy was cleared before SetUp placed the clips, so this also relies on placing them
    // sending no update.
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(SoundEditCommand, OkInstallsTheCopyAsOneUndoStep)
{
    auto command = Command();
    dialog.edit = [](SE_SoundLevelDlgData& d) {
        // Clip 1 keeps its length of 10 frames: 20 to 30 becomes 15 to 25. It moves before clip 0
        // gets its loops, so the room for those ends at 15.
        d.MoveSounds({{1, 15}});
        d.SetLooping(0, 2);
        d.SetVolume(1, 0.5f);
        SE_EnvelopeDesc envelope;
        envelope.AddPoint(0.1f);
        envelope.MovePoint(0, 0.1f, 0.25f, true);
        d.SetEnvelope(1, envelope);
        d.SetStreamed(false);
    };
    ASSERT_TRUE(command->EditProperties(0));
    size_t sum = 0;
    for (const AS_DopeSheetSoundCell& c : command->GetCells())
        sum += static_cast<size_t>(c.GetSize());
    // Without this, a sum of zero would let the next comparison pass while proving nothing.
    EXPECT_GT(sum, 0u);
    EXPECT_EQ(command->GetSize(), sum);

    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        // Exactly one update for five kinds of change: observers hear of the edit once, as a
        // timing change.
        EXPECT_EQ(spy.kinds, (std::vector<int>{AS_DopeSheetUpdateData::TimingChanged}));
        ASSERT_EQ(voice->GetCells().size(), 2u);
        SE_SoundBufferDesc first, second;
        voice->GetCells()[0].GetProperties(&first);
        voice->GetCells()[1].GetProperties(&second);
        EXPECT_EQ(first.m_loopCount, 2u);
        EXPECT_EQ(first.m_stopFrame, 15u); // two loops want 48 frames; the next clip starts at 15
        EXPECT_EQ(second.m_startFrame, 15u);
        EXPECT_EQ(second.m_stopFrame, 25u);
        EXPECT_FLOAT_EQ(second.m_volume, 0.5f);
        EXPECT_EQ(second.m_envelope.GetPoints().size(), 1u);
        // The dialog's streamed flag ends up as the element's enabled state, so SetStreamed(false)
        // above has to read back as false here.
        EXPECT_FALSE(voice->IsEnabled());
    };
    UndoRoundTrip(*project).RunCommand(std::move(command), UT_String("Edit Sound Element"), hooks);
}

TEST_F(SoundEditCommand, NothingToEditGivesNoStep)
{
    // OK on an unchanged copy records nothing.
    auto unchanged = Command();
    // The double answers 1 by default and has no edit function, so false comes from the comparison
    // with the project and not from a Cancel.
    EXPECT_FALSE(unchanged->EditProperties(0));

    // An iterator on a scene without sound element.
    CDopeSheetObj* other = AddScene("Other");
    AS_VectorGraphicLevelObj* art = AddVector(other, "Art");
    AS_CellIterator onArt = Select(other, art, 0, 0);
    MMX_EditSoundLevelCmd command(project.get(), onArt, other->GetDopeSheetId());
    command.setDialog(&dialog);
    EXPECT_FALSE(command.EditProperties(0));
    // The one run belongs to the unchanged command above.
    EXPECT_EQ(dialog.runs, 1) << "no dialog without a sound element";
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_TRUE(command.ChangedNothing());
}

TEST_F(SoundEditCommand, RestoreContextMakesItsSceneCurrent)
{
    auto command = Command();
    CDopeSheetObj* other = AddScene("Other");
    project->SetCurrentDopeSheet(other->GetDopeSheetId());
    command->RestoreContext();
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene);
    dialog.edit = [](SE_SoundLevelDlgData& d) { d.SetStartFrame(1, 22); };
    ASSERT_TRUE(command->EditProperties(0));
    // Execute hands its inverse to the caller, who owns it. Here the test plays the undo manager:
    // restore the context, execute, keep the result.
    std::unique_ptr<UT_Command> inverse(command->Execute());
    ASSERT_TRUE(inverse);
    EXPECT_EQ(voice->GetCells()[1].GetStartFrame(), 22u);
    inverse->RestoreContext();
    std::unique_ptr<UT_Command> redo(inverse->Execute());
    EXPECT_EQ(voice->GetCells()[1].GetStartFrame(), 20u);
}

TEST(SoundEditing, TheMediaLibraryInstallsTheEditor)
{
    SE_SoundLevelEditing* editing = SE_SoundLevelEditing::GetInstance();
    ASSERT_NE(dynamic_cast<MMX_SoundLevelEditing*>(editing), nullptr);
    // An empty project and an iterator on nothing suffice, since creating the command must not
    // need a sound element yet.
    CAnimationSetObj project;
    AS_CellIterator none;
    EXPECT_NE(dynamic_cast<MMX_EditSoundLevelCmd*>(
                  editing->CreateEditCommand(&project, none, AS_DopeSheetId()).get()),
              nullptr);
}
