// Placing, removing and shifting sounds and the lip-sync commands, each
// undone and redone through the round-trip harness.
#include "SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"

#include "sheetcommands/DC_SoundCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Kind = AS_DopeSheetUpdateData;

// The tests work on the voice level and share two helpers, one for the round-trip harness and one
// for finding cells.
class SoundCommands : public ::testing::Test, public SoundSheet {
protected:
    UndoRoundTrip Trip() { return UndoRoundTrip(*project); }
    // Looks the cell up at each call, so that no pointer is held across a command that removes or
    // recreates it. Any frame the sound covers will do: CellAt(5) finds a sound placed from 0 to
    // 12.
    AS_DopeSheetSoundCell* CellAt(int frame) { return voice->GetSoundCellAt(frame); }
};

TEST_F(SoundCommands, ShiftingFramesTenToFortyByFiveIsUndoneByMinusFiveOnFifteenToFortyFive)
{
    // Six sounds of five frames each. Those at 0 and 60 lie outside the range shifted below and
    // must stay where they are.
    for (uint32_t start : {0u, 10u, 20u, 30u, 40u, 60u})
        ASSERT_GT(Place(start, start + 5), 0);
    CountingPlayers players;

    // Both ends of the range count: the sounds starting at 10, 20, 30 and 40 move to 15, 25, 35
    // and 45.
    DC_ShiftSoundCommand shift(project.get(), true, At(10), 5, 10, 40, scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> inverse(shift.Execute());
    ASSERT_TRUE(inverse);
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{0, 15, 25, 35, 45, 60}));
    EXPECT_EQ(players.stops, 1) << "players stop once the sounds moved";
    ASSERT_EQ(spy.kinds, (std::vector<int>{Kind::TimingChanged}));
    auto* back = dynamic_cast<DC_ShiftSoundCommand*>(inverse.get());
    ASSERT_NE(back, nullptr);
    // The inverse has to find the sounds where they are now, so its range moves along: 10 + 5 = 15
    // and 40 + 5 = 45, with the shift negated.
    EXPECT_EQ(back->GetShift(), -5);
    EXPECT_EQ(back->GetFirst(), 15);
    EXPECT_EQ(back->GetLast(), 45);
    EXPECT_EQ(back->GetSize(), 4u);
    // Back at the original starts, so the same shift can run again through the harness.
    std::unique_ptr<UT_Command> again(inverse->Execute());
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{0, 10, 20, 30, 40, 60}));

    // The same shift as one undo step: exact bytes back and forth.
    Trip().RunCommand(std::make_unique<DC_ShiftSoundCommand>(project.get(), true, At(10), 5, 10, 40,
                                                             scene->GetDopeSheetId()),
                      UT_String("Change the Start Frame"));
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{0, 15, 25, 35, 45, 60}));
}

TEST_F(SoundCommands, ARemovedTrimmedSoundWithAnEnvelopeComesBackAsItWas)
{
    ASSERT_GT(Place(12, 30, 0.75f), 0);
    SE_SoundBufferDesc placed;
    ASSERT_TRUE(voice->GetSoundDesc(12, &placed));
    // Volume and envelope get values of their own, so a sound merely placed again at the same
    // frames would not pass.
    placed.m_volume = 0.6f;
    placed.m_envelope.GetPoints() = {{0.0f, 0.2f, 0.3f}, {0.4f, 1.0f, 0.8f}, {0.7f, 0.1f, 0.0f}};
    ASSERT_TRUE(voice->SetSoundDesc(12, &placed));
    voice->SetLipSyncInfo(14, 5);
    voice->SetLipSyncName(14, UT_String("oh"));
    CellAt(12)->SetLipSyncMode(true);
    // Read back after the write, so the check after undo compares with what the cell really
    // stored, in and out times included.
    ASSERT_TRUE(voice->GetSoundDesc(12, &placed));

    // Run takes the whole edit as a function instead of a command, which lets the test examine the
    // inverse before AddUndo hands it to the history.
    const auto trip = Trip().Run([&] {
        // Frame 20 is inside the sound, not its start. The command removes the sound that covers
        // the frame, here 12 to 30.
        DC_RemoveSoundCommand remove(project.get(), true, At(20), 20, scene->GetDopeSheetId());
        UT_Command* inverse = remove.Execute();
        ASSERT_NE(inverse, nullptr);
        // The copied sound counts in the history's byte limit.
        unsigned long size = 0;
        // Called for the byte count it writes into size. UnlockData pairs with it, so the sound is
        // not left locked.
        tone->GetSoundDataPtr(size);
        tone->UnlockData();
        EXPECT_GE(inverse->GetSize(), size);
        EXPECT_TRUE(voice->GetCells().empty());
        Undo().AddUndo(inverse, UT_String("Remove Sound"));
    }, {nullptr, [&] {
        // The checks given to the harness run after the command, after undo and after redo, and a
        // null one is skipped. This one runs after undo.
        SE_SoundBufferDesc back;
        ASSERT_TRUE(voice->GetSoundDesc(12, &back));
        EXPECT_EQ(back.m_startFrame, 12u);
        EXPECT_EQ(back.m_stopFrame, 30u);
        EXPECT_FLOAT_EQ(back.m_inTime, placed.m_inTime);
        EXPECT_FLOAT_EQ(back.m_outTime, placed.m_outTime);
        EXPECT_FLOAT_EQ(back.m_volume, 0.6f);
        EXPECT_EQ(back.m_envelope, placed.m_envelope);
        EXPECT_EQ(voice->GetLipSyncInfo(14), 5);
        EXPECT_TRUE(voice->InLipSyncMode(14));
    }});
    EXPECT_TRUE(trip.recorded);

    // Nothing at the frame: no step.
    const size_t steps = Undo().GetUndoCount();
    DC_RemoveSoundCommand none(project.get(), true, At(50), 50, scene->GetDopeSheetId());
    EXPECT_FALSE(Undo().ExecuteCommand(&none, UT_String("Remove Sound")));
    EXPECT_TRUE(none.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(SoundCommands, ImportingASoundPlacesItsBytesAtTheFrameAndACoveredFrameRefuses)
{
    Trip().RunCommand(std::make_unique<DC_ImportSoundCommand>(project.get(), true, At(50), 50, tone.get(), nullptr,
                                                              scene->GetDopeSheetId()),
                      UT_String("Import Sound"));
    ASSERT_EQ(Starts(), (std::vector<uint32_t>{50}));
    EXPECT_EQ(voice->GetSoundData(50)->GetName(), tone->GetName());

    const size_t steps = Undo().GetUndoCount();
    // The sound placed at 50 still covers frame 55, so the import is refused and does not cut or
    // replace it.
    DC_ImportSoundCommand covered(project.get(), true, At(55), 55, tone.get(), nullptr, scene->GetDopeSheetId());
    EXPECT_FALSE(Undo().ExecuteCommand(&covered, UT_String("Import Sound")));
    EXPECT_TRUE(covered.ChangedNothing());
    // Frame 0 is free, which leaves the null sound as the reason for this refusal.
    DC_ImportSoundCommand empty(project.get(), true, At(0), 0, nullptr, nullptr, scene->GetDopeSheetId());
    EXPECT_FALSE(Undo().ExecuteCommand(&empty, UT_String("Import Sound")));
    EXPECT_TRUE(empty.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(SoundCommands, ImportingASoundFileGivesItsRemovalOrNothing)
{
    // The function imports at once and returns the command that takes the sound out again. The
    // caller owns that command.
    std::unique_ptr<UT_Command> removal(
        DC_ImportSoundFile(project.get(), true, At(4), toneFile, scene->GetDopeSheetId()));
    ASSERT_TRUE(removal);
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{4}));
    EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::TimingChanged}));
    std::unique_ptr<UT_Command> back(removal->Execute());
    EXPECT_TRUE(voice->GetCells().empty());

    // An AIFF the sound buffers cannot read, and a vector element: none.
    const std::string aiff = env.file("tone.aiff");
    // The file must really exist, or the null below could come from a missing file instead of its
    // format.
    ASSERT_TRUE(MakeSoxTone(aiff, 1.0));
    EXPECT_EQ(DC_ImportSoundFile(project.get(), true, At(4), PL_FileSpec(UT_String(aiff.c_str())),
                                 scene->GetDopeSheetId()),
              nullptr);
    // A scene without sound element.
    CDopeSheetObj* silent = AddScene("Silent");
    AS_CellIterator onArt = Cursor(silent, AddVector(silent, "Art"), 0);
    // The same toneFile was imported above, so the null here comes from the scene having no sound
    // element.
    EXPECT_EQ(DC_ImportSoundFile(project.get(), true, onArt, toneFile, silent->GetDopeSheetId()), nullptr);
    EXPECT_TRUE(voice->GetCells().empty());
}

TEST_F(SoundCommands, HidingAndUndoingShowsTheSameMouthsWithoutANewAnalysis)
{
    ASSERT_GT(Place(0, 12), 0);
    // Must exist before SetActiveLipSync, or that analysis would go uncounted.
    CountingConverters converters;
    SilentProgress progress;
    voice->SetActiveLipSync(3, &progress);
    ASSERT_EQ(converters.Analyses(), 1);
    const std::vector<char> mouths = CellAt(3)->GetMouths();

    // No progress object is passed, as hiding runs no analysis.
    Trip().RunCommand(std::make_unique<DC_ShowHideLipSyncCommand>(project.get(), true, At(3), nullptr,
                                                                  scene->GetDopeSheetId()),
                      UT_String("Hide Lip-Sync"),
                      {[&] { EXPECT_FALSE(voice->InLipSyncMode(3)); },
                       [&] {
                           EXPECT_TRUE(voice->InLipSyncMode(3));
                           EXPECT_EQ(CellAt(3)->GetMouths(), mouths);
                       },
                       nullptr});
    // Still the one analysis from the setup: hiding, undo and redo added none, because the mouths
    // stayed on the cell.
    EXPECT_EQ(converters.Analyses(), 1);
    EXPECT_EQ(CellAt(3)->GetMouths(), mouths) << "hiding keeps the data on the cell";
}

TEST_F(SoundCommands, ShowingOnACellWithoutDataAnalysesOnceAndUndoAndRedoAddNone)
{
    ASSERT_GT(Place(0, 12), 0);
    CountingConverters converters;
    SilentProgress progress;
    // Declared outside the checks because the first one fills it and the one after redo compares
    // with it.
    std::vector<char> found;
    Trip().RunCommand(std::make_unique<DC_ShowHideLipSyncCommand>(project.get(), true, At(5), &progress,
                                                                  scene->GetDopeSheetId()),
                      UT_String("Show Lip-Sync"),
                      {[&] {
                           EXPECT_EQ(converters.Analyses(), 1);
                           EXPECT_TRUE(voice->InLipSyncMode(5));
                           found = CellAt(5)->GetMouths();
                           // One mouth per frame: a sound from 0 to 12 covers frames 0 to 11, so
                           // the stop frame is not counted.
                           EXPECT_EQ(found.size(), 12u);
                       },
                       [&] {
                           EXPECT_FALSE(voice->InLipSyncMode(5));
                           EXPECT_FALSE(voice->ContainLipSync()) << "undo takes the analysis back";
                       },
                       [&] { EXPECT_EQ(CellAt(5)->GetMouths(), found) << "redo puts the same mouths back"; }});
    // The command analysed once. Redo puts stored mouths back instead of computing them again.
    EXPECT_EQ(converters.Analyses(), 1);
    EXPECT_EQ(spy.kinds.back(), Kind::LevelLipSyncChanged);
}

TEST_F(SoundCommands, AMouthSetAndUndoneIsValidatedOnlyWhenItWasBefore)
{
    struct Case {
        bool validBefore;
        bool validate;
    };
    // All four pairs are needed: after the command the valid flag equals validate, and after undo
    // it equals validBefore, whatever the other value is.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "valid before " << c.validBefore << ", validate " << c.validate);
        // Clears the sound left by the previous case, so that frames 0 to 6 are free for Place.
        voice->PurgeForDelete();
        ASSERT_GT(Place(0, 6), 0);
        for (int f = 0; f < 6; ++f)
            CellAt(0)->SetLipSyncInfo(f, 2, false);
        // Set after the mouths are filled in, so the cell starts with the flag this case asks for.
        CellAt(0)->SetLipSyncValidFlag(c.validBefore);
        Trip().RunCommand(std::make_unique<DC_SetLipSyncUserInfoCommand>(project.get(), true, At(3), 6, c.validate,
                                                                         scene->GetDopeSheetId()),
                          UT_String("Rename Cell"),
                          {[&] {
                               EXPECT_EQ(voice->GetLipSyncInfo(3), 6);
                               EXPECT_EQ(voice->IsLipSyncValid(3), c.validate);
                           },
                           [&] {
                               EXPECT_EQ(voice->GetLipSyncInfo(3), 2);
                               EXPECT_EQ(voice->IsLipSyncValid(3), c.validBefore);
                           },
                           nullptr});
    }
    // A mouth on a cell without mouths: undo gives back a cell without any.
    voice->PurgeForDelete();
    ASSERT_GT(Place(0, 6), 0);
    // No checks of its own are passed; the harness comparing the stored bytes shows whether undo
    // leaves the cell without mouths again.
    Trip().RunCommand(std::make_unique<DC_SetLipSyncUserInfoCommand>(project.get(), true, At(4), 3, false,
                                                                     scene->GetDopeSheetId()),
                      UT_String("Rename Cell"));
}

TEST_F(SoundCommands, RecomputeUndoRedoNeedsNoSecondAnalysis)
{
    ASSERT_GT(Place(2, 10), 0);
    // Gives frames 2 to 9 a known mouth and a different name each, "n2" to "n9", so undo has to
    // restore them frame by frame.
    for (int f = 2; f < 10; ++f) {
        voice->SetLipSyncInfo(f, 7);
        voice->SetLipSyncName(f, UT_String(("n" + std::to_string(f)).c_str()));
    }
    CountingConverters converters;
    SilentProgress progress;
    std::vector<char> computed;
    Trip().RunCommand(std::make_unique<DC_RecomputeLipSyncCommand>(project.get(), true, At(6),
                                                                   scene->GetDopeSheetId(), &progress),
                      UT_String("Recompute Lip-Sync"),
                      {[&] { computed = CellAt(6)->GetMouths(); },
                       [&] {
                           for (int f = 2; f < 10; ++f) {
                               UT_String name;
                               EXPECT_EQ(voice->GetLipSyncInfo(f), 7);
                               EXPECT_TRUE(voice->GetLipSyncName(f, name));
                               EXPECT_EQ(name, UT_String(("n" + std::to_string(f)).c_str()));
                           }
                       },
                       [&] { EXPECT_EQ(CellAt(6)->GetMouths(), computed); }});
    // One analysis serves the command, its undo and its redo, so the redo has to reuse the first
    // result.
    EXPECT_EQ(converters.Analyses(), 1);
    // Eight frames from 2 to 9 held mouth 7. If the analysis had given the same, the check after
    // undo would prove nothing.
    EXPECT_NE(computed, std::vector<char>(8, 7));
}

TEST_F(SoundCommands, ALipSyncNameChangeIsUndoneToTheOldName)
{
    ASSERT_GT(Place(0, 8), 0);
    for (int f = 0; f < 8; ++f) {
        voice->SetLipSyncInfo(f, 3);
        voice->SetLipSyncName(f, UT_String("a"));
    }
    // The command takes the old name as well as the new one, and undo has to bring "a" back.
    Trip().RunCommand(std::make_unique<DC_SetLipSyncNameCommand>(project.get(), true, At(5), UT_String("a"),
                                                                 UT_String("eh"), scene->GetDopeSheetId()),
                      UT_String("Change Label"));
    // The harness ends with the command redone, so the new name is the one found here.
    UT_String name;
    EXPECT_TRUE(voice->GetLipSyncName(5, name));
    EXPECT_EQ(name, UT_String("eh"));
    // A name on a cell without names grows its list, and undo shrinks it back.
    voice->PurgeForDelete();
    ASSERT_GT(Place(0, 8), 0);
    Trip().RunCommand(std::make_unique<DC_SetLipSyncNameCommand>(project.get(), true, At(5), UT_String(),
                                                                 UT_String("oo"), scene->GetDopeSheetId()),
                      UT_String("Change Label"));
}

TEST_F(SoundCommands, WithoutASoundElementOrCellEveryCommandChangesNothing)
{
    ASSERT_GT(Place(0, 4), 0);
    // A scene without sound element; in the voice's scene, a frame without cell.
    CDopeSheetObj* silent = AddScene("Silent");
    AS_CellIterator onArt = Cursor(silent, AddVector(silent, "Art"), 2);
    SilentProgress progress;
    const AS_DopeSheetId id = scene->GetDopeSheetId();
    using Make = std::function<UT_Command*(const AS_CellIterator&)>;
    // Each entry builds a new command for a given cursor, so one loop can aim the same command at
    // a vector element and at a frame without a cell.
    const std::vector<std::pair<const char*, Make>> commands = {
        {"import", [&](const AS_CellIterator& it) { return new DC_ImportSoundCommand(project.get(), true, it, 20, tone.get(), nullptr, id); }},
        {"remove", [&](const AS_CellIterator& it) { return new DC_RemoveSoundCommand(project.get(), true, it, it.GetCurrentFrame(), id); }},
        {"shift", [&](const AS_CellIterator& it) { return new DC_ShiftSoundCommand(project.get(), true, it, 3, 0, 10, id); }},
        {"show", [&](const AS_CellIterator& it) { return new DC_ShowHideLipSyncCommand(project.get(), true, it, &progress, id); }},
        {"name", [&](const AS_CellIterator& it) { return new DC_SetLipSyncNameCommand(project.get(), true, it, UT_String(), UT_String("x"), id); }},
        {"mouth", [&](const AS_CellIterator& it) { return new DC_SetLipSyncUserInfoCommand(project.get(), true, it, 2, true, id); }},
        {"recompute", [&](const AS_CellIterator& it) { return new DC_RecomputeLipSyncCommand(project.get(), true, it, id, &progress); }},
    };
    // Taken after all setup, so a difference at the end can come from the commands alone.
    const QByteArray before = Stored();
    for (const auto& [name, make] : commands) {
        SCOPED_TRACE(name);
        std::unique_ptr<UT_Command> onVector(make(onArt));
        EXPECT_EQ(onVector->Execute(), nullptr);
        EXPECT_TRUE(onVector->ChangedNothing());
        // Import and shift need no cell at the cursor: import places at frame 20, which is free,
        // and shift moves what starts in 0 to 10, which includes the sound at 0. At frame 30 both
        // would find work to do.
        if (std::string(name) != "import" && std::string(name) != "shift") {
            std::unique_ptr<UT_Command> offCell(make(At(30)));
            EXPECT_EQ(offCell->Execute(), nullptr);
            EXPECT_TRUE(offCell->ChangedNothing());
        }
    }
    // One comparison after the loop covers all the commands, since none of them may leave a trace
    // in the project.
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(spy.kinds.empty());
}

} // namespace
