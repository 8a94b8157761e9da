// Exposure add and remove, restore timing, extend and frame copy: the cells
// and peg keys afterwards, undo and redo through the stored bytes.
#include "CellTestSupport.h"
#include "SheetSoundSupport.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "motion/CFunctionBase.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/cells/DS_ExtendExposureDlgInterface.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;
using Keys = std::vector<std::pair<int, double>>;

// Clears the function first, so afterwards it holds exactly the listed keys. KeysOf reads them
// back in the point list's order, which lets a test compare two lists directly.
void SetKeys(CFunctionBase* f, const Keys& keys)
{
    f->clearAllPoints();
    for (auto [frame, value] : keys)
        f->AddPoint(true, false, frame, value, true);
}

Keys KeysOf(CFunctionBase* f)
{
    Keys out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.emplace_back(static_cast<int>(p->GetFrame()), p->GetValue());
    return out;
}

// The extend dialog as a test sets it up: what it was shown, what it answers.
class ExtendDialogDouble : public DS_ExtendExposureDlgInterface {
public:
    // Answers from the preset accept flag without showing anything, and counts the runs so that a
    // test can prove the dialog was not needed.
    int Exec() override
    {
        ++runs;
        return accept ? 1 : 0;
    }
    int GetFrame() const override { return answer; }
    void SetFrame(int frame) override { shown = frame; }
    void setFirstFrame(int first) override { firstFrame = first; }
    void setMaxValue(unsigned int) override {}

    bool accept = true;
    int answer = 0;
    int runs = 0;
    // Frame -1 is no real frame: a value still at -1 means the command did not set it.
    int shown = -1;
    int firstFrame = -1;
};

// Anna's twelve cells are runs of 2, 4, 2, 2 and 2, and her rotation keys stand at frames 0 and 8.
// Frame 8 is where the run of "4" begins, so a change to the run of "2" at frames 2 to 5 should
// carry that key along with the cells.
class ExposureTiming : public ::testing::Test, public CellScene {
protected:
    ExposureTiming()
    {
        anna = AddNumbered("Anna", 7);
        Lay(anna, 0, {"1", "1", "2", "2", "2", "2", "3", "3", "4", "4", "5", "5"});
        anna->SetPegDuration(12);
        SetKeys(anna->GetPegRotationAngle(), {{0, 0.0}, {8, 90.0}});
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
    void Cursor(AS_DopeSheetLevelObj* level, int frame)
    {
        // Sets both selection and current position, as the global observable outlives a single
        // test and would otherwise keep the place an earlier one left.
        AS_GlobalCellIteratorObservable.SetSelection(frame, Column(level), frame, Column(level));
        AS_GlobalCellIteratorObservable.SetCurrentPos(frame, Column(level));
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
};

TEST_F(ExposureTiming, OneMoreFrameOnARunMovesTheLaterCellsAndKeys)
{
    // DC_AddRemoveExposure changes the cells at once and returns the inverse command, so
    // RunInverse gets a function that does the work rather than a command to run.
    const UndoRoundTrip::Result r = RunInverse([&] {
        return DC_AddRemoveExposure(project.get(), true, 1, At(anna, 4, 4, 4), scene->GetDopeSheetId());
    }, {anna}, "Add Frame");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(anna, 0, 13), (Cells{"1", "1", "2", "2", "2", "2", "2", "3", "3", "4", "4", "5", "5"}));
    // The run grows from frames 2-5 to 2-6. The key at 8 lies behind it and follows its cell to 9,
    // while the key at 0 lies in front and stays.
    EXPECT_EQ(KeysOf(anna->GetPegRotationAngle()), (Keys{{0, 0.0}, {9, 90.0}}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(KeysOf(anna->GetPegRotationAngle()), (Keys{{0, 0.0}, {8, 90.0}}));
}

TEST_F(ExposureTiming, ThreeMoreOnAnEmptyCellInsertOneEmptyCell)
{
    Lay(anna, 2, {"", ""});
    const UndoRoundTrip::Result r = RunInverse([&] {
        return DC_AddRemoveExposure(project.get(), true, 3, At(anna, 2, 2, 2), scene->GetDopeSheetId());
    }, {anna}, "Add Frame");
    ASSERT_TRUE(r.recorded);
    // The two empty cells become three although three more were asked for: on an empty cell the
    // amount does not set how many cells go in.
    EXPECT_EQ(Names(anna, 0, 8), (Cells{"1", "1", "", "", "", "2", "2", "3"}));
}

TEST_F(ExposureTiming, TwoFewerRemoveTheCellsAndPullTheKeysUp)
{
    const UndoRoundTrip::Result r = RunInverse([&] {
        return DC_AddRemoveExposure(project.get(), true, -2, At(anna, 4, 4, 4), scene->GetDopeSheetId());
    }, {anna}, "Remove Frame");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(anna, 0, 10), (Cells{"1", "1", "2", "2", "3", "3", "4", "4", "5", "5"}));
    // Frames 2-5 shrink to 2-3, and the key at 8 moves up by the same two frames to 6.
    EXPECT_EQ(KeysOf(anna->GetPegRotationAngle()), (Keys{{0, 0.0}, {6, 90.0}}));
}

TEST_F(ExposureTiming, OnAPegOnlyThePegChanges)
{
    AS_PegLevelObj* peg = AddPeg("Peg", 10);
    const QByteArray annaBefore = Art(anna, anna->FindDrawing(UT_String("1")));
    const Cells cellsBefore = All(anna);
    const UndoRoundTrip::Result r = RunInverse([&] {
        return DC_AddRemoveExposure(project.get(), true, 1, At(peg, 4, 4, 4), scene->GetDopeSheetId());
    }, {}, "Add Frame");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(peg->GetPegDuration(), 11);
    EXPECT_EQ(All(anna), cellsBefore);
}

TEST_F(ExposureTiming, NothingToChangeGivesNothing)
{
    AS_DopeSheetLevelObj* camera = nullptr;
    for (const auto& elem : scene->GetLevelList())
        if (elem.m_level && elem.m_level->GetLevelType().Get() == AS_DopeSheetLevelType::kCamera)
            camera = elem.m_level;
    ASSERT_NE(camera, nullptr);
    const QByteArray before = Stored();
    // The camera, and then a change of 0 frames on Anna, both give a null command. The unique_ptr
    // frees the result should one come back after all.
    EXPECT_EQ(std::unique_ptr<UT_Command>(
                  DC_AddRemoveExposure(project.get(), true, 1, At(camera, 2, 2, 2), scene->GetDopeSheetId())),
              nullptr);
    EXPECT_EQ(std::unique_ptr<UT_Command>(
                  DC_AddRemoveExposure(project.get(), true, 0, At(anna, 2, 2, 2), scene->GetDopeSheetId())),
              nullptr);
    EXPECT_EQ(Stored(), before);
}

TEST_F(ExposureTiming, LengthsTwoAndFourSetToThreeGiveThreeAndThree)
{
    Lay(anna, 0, {"1", "1", "2", "2", "2", "2", "3"});
    std::vector<int> none;
    // The six selected frames hold runs of 2 and 4. A length of 3 for both keeps the total at 6,
    // so "3" at frame 6 does not move. The list of lengths stays empty, since one fixed length is
    // given.
    DC_RestoreTimingCommand set(project.get(), true, false, 3, none, 6, At(anna, 0, 5), scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(set, {anna}, "Change Exposure");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(anna, 0, 7), (Cells{"1", "1", "1", "2", "2", "2", "3"}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(anna, 0, 7), (Cells{"1", "1", "2", "2", "2", "2", "3"}));
}

TEST_F(ExposureTiming, RestoringAnEmptyListChangesNothingAndTellsNoOne)
{
    std::vector<int> none;
    DC_RestoreTimingCommand restore(project.get(), true, false, -1, none, 1, At(anna, 0, 5), scene->GetDopeSheetId());
    const QByteArray before = Stored();
    // With -1 in place of a length and an empty list there is no timing to restore. ExecuteCommand
    // reports false, and no notification may go out, as views would refresh for nothing.
    EXPECT_FALSE(Undo().ExecuteCommand(&restore, UT_String("Change Exposure")));
    EXPECT_TRUE(restore.ChangedNothing());
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(ExposureTiming, ExtendFromAnEmptyCellNeedsNoDialog)
{
    AS_VectorGraphicLevelObj* cleo = AddNumbered("Cleo", 2);
    Lay(cleo, 0, {"", "", "", "2", "2", "2", "", "", "", ""});
    Cursor(cleo, 7);
    ExtendDialogDouble dialog;
    // Cleo's drawing "2" covers frames 3-5 and the cursor stands on the empty cell at 7. The end
    // is therefore known without asking: the run is stretched to 3-7, and frame 8 stays empty.
    DC_ExtendLevels extend(project.get(), AS_COVisIdxCol{Column(cleo)}, At(cleo, 7, 7, 7));
    extend.setDialog(&dialog);
    const UndoRoundTrip::Result r = RunCommand(extend, {cleo}, "Change Exposure");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_EQ(Names(cleo, 2, 7), (Cells{"", "2", "2", "2", "2", "2", ""}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(cleo, 2, 7), (Cells{"", "2", "2", "2", "", "", ""}));
}

TEST_F(ExposureTiming, ExtendOnADrawingAsksAndTwelveAsShownEndsAtEleven)
{
    Cursor(anna, 4);
    ExtendDialogDouble dialog;
    // The dialog counts frames from 1 and the sheet from 0, so the answer 12 means frame 11 and
    // the proposal 5 stands for the cursor's frame 4.
    dialog.answer = 12;
    DC_ExtendLevels extend(project.get(), AS_COVisIdxCol{Column(anna)}, At(anna, 4, 4, 4));
    extend.setDialog(&dialog);
    const UndoRoundTrip::Result r = RunCommand(extend, {anna}, "Change Exposure");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.firstFrame, 4);
    EXPECT_EQ(dialog.shown, 5);
    // The run of "2" from frame 2 now ends at frame 11; later cells follow.
    EXPECT_EQ(Names(anna, 0, 14), (Cells{"1", "1", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "3", "3"}));

    ExtendDialogDouble cancelled;
    cancelled.accept = false;
    // Taken with the first extension in place: refusing the dialog must leave the bytes exactly as
    // that extension made them.
    const QByteArray before = Stored();
    DC_ExtendLevels again(project.get(), AS_COVisIdxCol{Column(anna)}, At(anna, 4, 4, 4));
    again.setDialog(&cancelled);
    EXPECT_FALSE(Undo().ExecuteCommand(&again, UT_String("Change Exposure")));
    EXPECT_TRUE(again.ChangedNothing());
    EXPECT_EQ(Stored(), before);
}

TEST_F(ExposureTiming, ExtendOverAPegAsksFromThePegStartAndLeavesThePeg)
{
    AS_PegLevelObj* peg = AddPeg("Peg", 10);
    peg->SetStartFrame(2);
    Lay(anna, 8, {"", "", "", ""});
    Cursor(anna, 9);
    ExtendDialogDouble dialog;
    dialog.answer = 12;
    // The iterator stands on the peg at frame 5 while the cursor is at 9. The proposal follows the
    // iterator, 5 + 1 = 6, and the first frame is the peg's start, 2.
    AS_CellIterator it = At(peg, 5, 5, 5);
    DC_ExtendLevels extend(project.get(), AS_COVisIdxCol{Column(peg), Column(anna)}, it);
    extend.setDialog(&dialog);
    const UndoRoundTrip::Result r = RunCommand(extend, {anna}, "Change Exposure");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(dialog.firstFrame, 2);
    EXPECT_EQ(dialog.shown, 6);
    EXPECT_EQ(peg->GetPegDuration(), 10);
    // The run of "3" above the empty cells reaches frame 11.
    EXPECT_EQ(Names(anna, 6, 6), (Cells{"3", "3", "3", "3", "3", "3"}));
}

TEST_F(ExposureTiming, FrameCopyAtFourInTwoColumns)
{
    AS_VectorGraphicLevelObj* bert = AddNumbered("Bert", 3);
    Lay(bert, 0, {"1", "1", "1", "1", "1", "2", "2", "3"});
    const QByteArray annaArt = Art(anna, anna->FindDrawing(UT_String("2")));
    const QByteArray bertArt = Art(bert, bert->FindDrawing(UT_String("1")));
    AS_CellIterator it = At(anna, 4, 4, 4);
    DC_FrameDeepCopyCmd copy(project.get(), true, it, scene->GetDopeSheetId(),
                             AS_COVisIdxCol{Column(anna), Column(bert)});
    const UndoRoundTrip::Result r = RunCommand(copy, {anna, bert}, "Duplicate Page");
    ASSERT_TRUE(r.recorded);
    // One cell is inserted behind frame 4. Anna's run of "2" went on to frame 5, so that remaining
    // cell, now at 6, takes the copy "8" too. Bert's run ended at 4, so a single "4" appears. The
    // new names follow the highest existing ones, 7 and 3.
    EXPECT_EQ(Names(anna, 0, 9), (Cells{"1", "1", "2", "2", "2", "8", "8", "3", "3"}));
    EXPECT_EQ(Names(bert, 0, 9), (Cells{"1", "1", "1", "1", "1", "4", "2", "2", "3"}));
    EXPECT_EQ(Art(anna, anna->FindDrawing(UT_String("8"))), annaArt);
    EXPECT_EQ(Art(bert, bert->FindDrawing(UT_String("4"))), bertArt);
}

class SoundExposure : public ::testing::Test, public SoundSheet {};

TEST_F(SoundExposure, OneMoreFrameOnASoundInsertsOneEmptyCellAndNoPegChange)
{
    Place(5, 10);
    const std::vector<uint32_t> before = Starts();
    UndoRoundTrip trip(*project);
    const UndoRoundTrip::Result r = trip.Run([&] {
        Undo().AddUndo(DC_AddRemoveExposure(project.get(), true, 1, At(3), scene->GetDopeSheetId()),
                       UT_String("Add Frame"));
    });
    ASSERT_TRUE(r.recorded);
    // The sound starts at frame 5 and the frame is added at 3, so an empty cell goes in ahead of
    // it and the start moves to 6.
    EXPECT_EQ(Starts(), std::vector<uint32_t>{6});
    for (const AS_DopeSheetUpdateData& note : spy.records)
        EXPECT_NE(note.m_category, AS_DopeSheetUpdateData::ScenePlanningCategory);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Starts(), before);
}

} // namespace
