// Cell commands: create, remove, add back, add frames and cycle, each run
// through the undo manager with the stored bytes compared before and after.
#include "CellTestSupport.h"

#include "sheetcommands/cells/DC_CellCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Cells = std::vector<std::string>;

// Fixture with one column of seven numbered drawings over thirteen frames, against which the
// expected cell names are worked out. Most tests run a command through the undo manager with
// RunCommand, which leaves it redone, and then undo it by hand. Others call Execute directly and
// own the inverse command it returns, which keeps the undo history out of the test. The spy
// collects what observers hear, so a test can also require silence.
class CellCommands : public ::testing::Test, public CellScene {
protected:
    CellCommands()
    {
        anna = AddNumbered("Anna", 7);
        // Frames 0-12: 1 1 2 2 3 3 4 4 5 5 6 6 7
        Lay(anna, 0, {"1", "1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "6", "7"});
        // Building the column may already have notified observers; clearing here leaves only what
        // the tested command sends.
        spy.Clear();
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
};

TEST_F(CellCommands, NumberedCellsAtFrameTenGetTheNextNamesAndUndoTakesThemAway)
{
    DD_DropMode insert(DD_DropMode::kInsert);
    // The cursor marks only the place, frame 10; the number of cells comes from the 3. Seven
    // drawings exist, so the new names start at 8.
    DC_CreateCellsCommand create(project.get(), true, 3, true, At(anna, 10, 10), insert, scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(create, {anna}, "Create Numbered Cell");
    ASSERT_TRUE(r.recorded);
    // Redone: cells 10-12 show new drawings 8, 9, 10; the old cells moved down.
    EXPECT_EQ(Names(anna, 8, 8), (Cells{"5", "5", "8", "9", "10", "6", "6", "7"}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(anna, 8, 5), (Cells{"5", "5", "6", "6", "7"}));
    // An id of -1 means no drawing has that name. The undo must remove the drawings as well as
    // their cells.
    for (const char* gone : {"8", "9", "10"})
        EXPECT_EQ(anna->FindDrawing(UT_String(gone)).GetId(), -1) << gone;
}

TEST_F(CellCommands, CellsMadePastTheLastCellAreUndoneWithTheirPaddingByteForByte)
{
    // Anna's last cell is frame 12; blank and numbered cells at the end and
    // past it pad the column, the undo takes the padding away too.
    struct Row {
        int frame;
        bool numbered;
    };
    // Frame 13 directly follows the last cell, while 16 and 40 leave a gap that has to be padded,
    // 13 to 15 in the case of 16.
    for (const Row row : {Row{13, false}, Row{16, false}, Row{16, true}, Row{40, true}}) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame << (row.numbered ? " numbered" : " blank"));
        DC_CreateCellsCommand create(project.get(), true, 2, row.numbered, At(anna, row.frame, row.frame),
                                     DD_DropMode(DD_DropMode::kInsert), scene->GetDopeSheetId());
        // Read anew for each row. The rows share one column, so each pass has to end undone for
        // the next to start from 13 cells.
        const size_t cells = anna->GetCells().size();
        const int32_t nextDrawing = anna->GetCommon()->GetNextDrawingId();
        const UndoRoundTrip::Result r = RunCommand(create, {anna}, "Create Cell");
        ASSERT_TRUE(r.recorded);
        // Two cells from frame 13 on make 15, which is more than 14, so both new cells are there
        // and not just the first.
        EXPECT_GT(anna->GetCells().size(), static_cast<size_t>(row.frame + 1));
        // A second undo and redo are as exact as the first (the drawing
        // counter only advances: compared with it put back).
        const auto undone = [&] {
            const int32_t now = anna->GetCommon()->GetNextDrawingId();
            // The counter is part of the stored bytes, so it is put back only while storing. The
            // advanced value then returns, leaving the project as the undo left it for the redo
            // that follows.
            anna->GetCommon()->SetNextDrawingId(nextDrawing);
            const UndoRoundTrip::Bytes bytes = UndoRoundTrip(*project).Store();
            anna->GetCommon()->SetNextDrawingId(now);
            return bytes;
        };
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(anna->GetCells().size(), cells);
        EXPECT_TRUE(undone() == r.before);
        ASSERT_TRUE(Undo().Redo());
        // No counter adjustment is needed here, because the bytes in r.redone were also taken
        // after the counter had advanced.
        EXPECT_TRUE(UndoRoundTrip(*project).Store() == r.redone);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_TRUE(undone() == r.before);
    }
}

TEST_F(CellCommands, WithoutNotifyAddCellsStillGivesItsInverseAndRedoes)
{
    // Remembered so the end of the test can show that no step moved the global cursor.
    const AS_LevelsSelection cursor = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    const QByteArray before = Stored();
    DC_RemoveCellsCommand cut(project.get(), false, At(anna, 2, 5), remove, scene->GetDopeSheetId(), -1);
    // Execute returns the inverse, here the command that adds the cells back. The caller owns it.
    std::unique_ptr<UT_Command> add(cut.Execute());
    ASSERT_NE(add, nullptr);
    const QByteArray removed = Stored();
    // Without a real change here, the comparisons below would hold even if the commands did
    // nothing.
    ASSERT_NE(removed, before);
    // add, remove again, add again: every step silent and exact.
    std::unique_ptr<UT_Command> undoAdd(add->Execute());
    EXPECT_EQ(Stored(), before);
    ASSERT_NE(undoAdd, nullptr);
    std::unique_ptr<UT_Command> redoAdd(undoAdd->Execute());
    EXPECT_EQ(Stored(), removed);
    ASSERT_NE(redoAdd, nullptr);
    std::unique_ptr<UT_Command> last(redoAdd->Execute());
    EXPECT_EQ(Stored(), before);
    EXPECT_NE(last, nullptr);
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.GetAbsoluteSelection() == cursor);
}

TEST_F(CellCommands, BlankCellsInACameraColumnChangeNothingThereButStillUndo)
{
    AS_DopeSheetLevelObj* camera = nullptr;
    // The camera is found by its level type, since the test does not create it and has no pointer
    // to it.
    for (const auto& elem : scene->GetLevelList())
        if (elem.m_level && elem.m_level->GetLevelType().Get() == AS_DopeSheetLevelType::kCamera)
            camera = elem.m_level;
    ASSERT_NE(camera, nullptr);
    DC_CreateCellsCommand create(project.get(), true, 2, false, At(camera, 3, 3), DD_DropMode(),
                                 scene->GetDopeSheetId());
    const QByteArray before = Stored();
    std::unique_ptr<UT_Command> inverse(create.Execute());
    // An inverse is returned although no byte changed, unlike the commands with nothing to do
    // further down, which report ChangedNothing.
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(Stored(), before);
}

TEST_F(CellCommands, RemoveWithReadModeZeroClosesTheGapAndAddCellsPutsThemBack)
{
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    DC_RemoveCellsCommand cut(project.get(), true, At(anna, 2, 5), remove, scene->GetDopeSheetId(), -1);
    const UndoRoundTrip::Result r = RunCommand(cut, {anna}, "Delete Cells");
    ASSERT_TRUE(r.recorded);
    // Frames 2 to 5 held 2 2 3 3. With kRemove the cells below move up, so 13 cells become 9.
    EXPECT_EQ(All(anna), (Cells{"1", "1", "4", "4", "5", "5", "6", "6", "7"}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(All(anna), (Cells{"1", "1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "6", "7"}));
    // The spy was not cleared after the run, so this only shows that the notification was sent at
    // some point.
    EXPECT_NE(std::find(spy.kinds.begin(), spy.kinds.end(), AS_DopeSheetUpdateData::CellsRemoved), spy.kinds.end());
}

TEST_F(CellCommands, AutoExtendInKeyFrameModeSnapshotsTheLargerRangeTheLevelReports)
{
    Lay(anna, 0, {"1", "1", "2", "2", "2", "2", "3"});
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kEmpty);
    mode.SetAutoExtendExposure(true);
    mode.SetKeyFrameMode(true);
    DC_RemoveCellsCommand remove(project.get(), true, At(anna, 2, 3), mode, scene->GetDopeSheetId(), -1);
    // The reverse command is built before anything is removed, so it has to capture the cells
    // while they are still there.
    std::unique_ptr<UT_Command> reverse(remove.GetReverseCommand());
    // A view into the command that reverse owns, used to read its range and mode.
    auto* add = dynamic_cast<DC_AddCellsCommand*>(reverse.get());
    ASSERT_NE(add, nullptr);
    // Two rows asked; the run of "2" reaches frame 5, so four rows are kept.
    EXPECT_EQ(add->GetIterator().GetTopFrame(), 2);
    EXPECT_EQ(add->GetIterator().GetBottomFrame(), 5);
    // This removal does not close the gap, so its reverse has to write over the cells; inserting
    // them would push the rest down.
    EXPECT_EQ(add->GetMode().GetWriteMode(), DD_DropMode::kOverwrite);

    const UndoRoundTrip::Result r = RunCommand(remove, {anna}, "Delete Cells");
    ASSERT_TRUE(r.recorded);
    // The exposure of drawing 1 is extended over the emptied frames 2 to 5, and the 3 stays on
    // frame 6.
    EXPECT_EQ(Names(anna, 0, 7), (Cells{"1", "1", "1", "1", "1", "1", "3"}));
}

TEST_F(CellCommands, ClonesOfOnePegAreShortenedOnce)
{
    AS_PegLevelObj* peg = AddPeg("Peg", 20);
    const DopeSheetLevelId cloneId = scene->GetNextLevelId();
    ASSERT_TRUE(scene->CloneLevel(peg->GetLevelId(), cloneId, false).IsValid());
    AS_DopeSheetLevelObj* clone = scene->GetLevelPtr(cloneId);
    ASSERT_NE(clone, nullptr);
    AS_CellIterator both(scene, Order());
    const AS_COVisIdx a = Column(peg), b = Column(clone);
    // Selects frames 2 to 4 in both columns. The smaller index has to come first, and the clone
    // may lie on either side of the peg.
    both.SetSelection(AS_COVisIdx::AllGroup, 2, std::min(a.GetIndex(), b.GetIndex()), 4,
                      std::max(a.GetIndex(), b.GetIndex()));
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kRemove);
    DC_RemoveCellsCommand remove(project.get(), true, both, mode, scene->GetDopeSheetId(), -1);
    const UndoRoundTrip::Result r = RunCommand(remove, {}, "Delete Cells");
    ASSERT_TRUE(r.recorded);
    // Three frames are cut from 20, leaving 17. Cutting once for each selected column would leave
    // 14, because the clone shares the peg's length.
    EXPECT_EQ(peg->GetPegDuration(), 17);
    EXPECT_EQ(dynamic_cast<AS_PegLevelObj*>(clone)->GetPegDuration(), 17);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(peg->GetPegDuration(), 20);
}

TEST_F(CellCommands, CycleOfCountThreeOverFourFramesFillsEightFramesBelow)
{
    // The count includes the original run: 4 frames times 3 make 12, of which 8 are new.
    DC_CycleCommand cycle(project.get(), At(anna, 0, 3), scene->GetDopeSheetId(), 3);
    const UndoRoundTrip::Result r = RunCommand(cycle, {anna}, "Create Cycle");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(anna, 0, 14), (Cells{"1", "1", "2", "2", "1", "1", "2", "2", "1", "1", "2", "2", "3", "3"}));
    // The old cells from frame 4 on move down by 8, so 13 cells become 21.
    EXPECT_EQ(anna->GetCells().size(), 21u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(anna->GetCells().size(), 13u);
}

TEST_F(CellCommands, CycleOfCountOneAndEmptyCommandsChangeNothingAndKeepTheHistory)
{
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    // Puts one real step into the history first, so a lost or added entry would show in the final
    // count.
    DC_RemoveCellsCommand first(project.get(), true, At(anna, 0, 0), remove, scene->GetDopeSheetId(), -1);
    ASSERT_TRUE(Undo().ExecuteCommand(&first, UT_String("Delete Cells")));
    const QByteArray before = Stored();

    DC_CycleCommand once(project.get(), At(anna, 0, 3), scene->GetDopeSheetId(), 1);
    // Four ways of having nothing to do: a cycle of one, zero cells, an empty selection and zero
    // frames.
    DC_CreateCellsCommand none(project.get(), true, 0, false, At(anna, 2, 2), DD_DropMode(), scene->GetDopeSheetId());
    AS_CellIterator empty(scene, Order());
    empty.SetEmptySelection();
    DC_RemoveCellsCommand nowhere(project.get(), true, empty, remove, scene->GetDopeSheetId(), -1);
    DC_AddFramesCommand noFrames(project.get(), true, 0, 2, At(anna, 2, 2), false, DD_DropMode(),
                                 scene->GetDopeSheetId());
    // The list type is spelled out because pointers to different command classes do not deduce to
    // a common type.
    for (UT_Command* command : std::initializer_list<UT_Command*>{&once, &none, &nowhere, &noFrames}) {
        // ExecuteCommand answers false when nothing changed, and no step may be recorded then.
        EXPECT_FALSE(Undo().ExecuteCommand(command, UT_String("Nothing")));
        EXPECT_TRUE(command->ChangedNothing());
    }
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
}

TEST_F(CellCommands, AddFramesInsertsBlankRowsInEveryColumnWithCells)
{
    AS_VectorGraphicLevelObj* bert = AddNumbered("Bert", 2);
    Lay(bert, 0, {"1", "1", "1", "2", "2", "2", "2"});
    AS_CellIterator all(scene, Order());
    // Selects the single row 5 across all visible columns, from index 0 to the last.
    all.SetSelection(AS_COVisIdx::AllGroup, 5, 0, 5, Order()->GetVisibleSize(AS_COVisIdx::AllGroup) - 1);
    all.SetCurrentPos(5, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
    DC_AddFramesCommand frames(project.get(), true, 2, 5, all, false, DD_DropMode(), scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(frames, {anna, bert}, "Insert Blank Cell");
    ASSERT_TRUE(r.recorded);
    // The new rows are frames 5 and 6 and stay blank, even in the middle of a held drawing. The
    // cell that was on frame 5 is now on frame 7.
    EXPECT_EQ(Names(anna, 4, 4), (Cells{"3", "", "", "3"}));
    EXPECT_EQ(Names(bert, 4, 4), (Cells{"2", "", "", "2"}));
}

TEST_F(CellCommands, WithoutNotifyNoObserverHearsAndTheCursorStays)
{
    const AS_LevelsSelection cursor = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    DC_CreateCellsCommand create(project.get(), false, 2, true, At(anna, 4, 4), DD_DropMode(),
                                 scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> inverse(create.Execute());
    ASSERT_NE(inverse, nullptr);
    // The 3 on frame 6 shows that a default drop mode inserts here: overwriting frames 4 and 5
    // would have left the 4 of frame 6 in view.
    EXPECT_EQ(Names(anna, 4, 3), (Cells{"8", "9", "3"}));
    std::unique_ptr<UT_Command> again(inverse->Execute());
    EXPECT_EQ(Names(anna, 4, 2), (Cells{"3", "3"}));
    // Covers both the command and its inverse, so the inverse has to take over the choice not to
    // notify.
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.GetAbsoluteSelection() == cursor);
}

TEST_F(CellCommands, UndoInAnotherSceneSwitchesToItFirst)
{
    CDopeSheetObj* second = AddScene("Second");
    AS_VectorGraphicLevelObj* cleo = AddVector(second, "Cleo");
    const DopeSheetDrawingId one = AddDrawing(cleo, 1, 3.0);
    Expose(cleo, one, 0, 4);
    project->SetCurrentDopeSheet(second->GetDopeSheetId());
    AS_CellIterator it = Select(second, cleo, 1, 2);
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    DC_RemoveCellsCommand cut(project.get(), true, it, remove, second->GetDopeSheetId(), -1);
    ASSERT_TRUE(Undo().ExecuteCommand(&cut, UT_String("Delete Cells")));
    // Frames 1 and 2 are cut from four cells, leaving two.
    EXPECT_EQ(cleo->GetCells().size(), 2u);
    // Leaves the scene the step belongs to, so the undo has to bring it back. The spy is cleared
    // next so that this switch is not counted.
    project->SetCurrentDopeSheet(scene->GetDopeSheetId());
    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(project->GetCurrentDopeSheet(), second);
    // Guards the access to the second entry below; the scene change has to be exactly the second
    // notification of the undo.
    ASSERT_GE(spy.kinds.size(), 2u);
    EXPECT_EQ(spy.kinds[1], AS_DopeSheetUpdateData::CurrentSceneChanged);
    EXPECT_EQ(cleo->GetCells().size(), 4u);
    EXPECT_EQ(Names(cleo, 0, 4), (Cells{"1", "1", "1", "1"}));
}

} // namespace
