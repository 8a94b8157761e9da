// The commands that insert or write cells, at the first frame and further
// down, in an element that carries peg keys of its own (and drops into a peg
// column): undo must give back the element's peg (start frame and keys)
// along with its cells, byte for byte, and redo the state of the doing.
#include "CellTestSupport.h"

#include "motion/CFunctionBase.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <tuple>

namespace {

// Runs a table of cell edits on an element that has rotation keys, then checks that one undo
// restores it. The constructor builds the scene, so a case starts from known cells, a known peg
// length and known keys. A table row makes its edit through the fixture and leaves a step on the
// undo stack. The test body wraps the row in a round trip, undoes it once more and compares the
// pegs with the constructor's numbers, so a number changed there must change in the test body too.
class InsertUndoWithPegs : public ::testing::TestWithParam<std::tuple<int, int>>, public CellScene {
public:
    InsertUndoWithPegs()
    {
        anna = AddNumbered("Anna", 7);
        // Frames 0-12: 1 1 2 2 3 3 4 4 5 5 6 6 7
        Lay(anna, 0, {"1", "1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "6", "7"});
        // The length is 12 although 13 cells were laid, so a length worked out again from the
        // cells would not pass for the one set here.
        anna->SetPegDuration(12);
        CFunctionBase* rotation = anna->GetPegRotationAngle();
        // The test counts exactly two keys after the undo, so whatever points the angle starts
        // with go before the two are added.
        rotation->clearAllPoints();
        rotation->AddPoint(true, false, 0, 0.0, true);
        // Frame 8 lies behind both insertion frames, 0 and 2, so cells go in ahead of this key.
        rotation->AddPoint(true, false, 8, 90.0, true);
        peg = AddPeg("Peg", 10);
        peg->GetPegRotationAngle()->AddPoint(true, false, 3, 30.0, true);
        spy.Clear();
    }
    // Both pointers are set in the constructor and still read after the undo, so a case may edit
    // these elements but must not remove and re-create them.
    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_PegLevelObj* peg = nullptr;
};

// Anna's frames 0-3 as a payload, read back with the mode given.
std::unique_ptr<DD_DragObject> AnnaPayload(InsertUndoWithPegs& t, AS_DopeSheetLevelObj* from, DD_DropMode& mode)
{
    // The column is the one of `from`: given the peg, the payload holds the peg's frames 0-3, not
    // Anna's. File and store end with this function, so the drag object must be fully read before
    // it is returned.
    std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(
        *t.scene, *t.Order(), AS_COVisIdxCol{t.Column(from)}, 0, 3, DD_DragMode(), mode));
    file->Reset();
    CPersistentStore store(file.get(), true);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    return std::unique_ptr<DD_DragObject>(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, true));
}

// Drops the payload of `from` into the column of `into` at frame f and records its undo.
void DropAt(InsertUndoWithPegs& t, AS_DopeSheetLevelObj* from, AS_DopeSheetLevelObj* into, int f, DD_DropMode mode,
            bool byColumns)
{
    // The mode came in by value, so the change stays in this call; the same object then goes to
    // the storing, the reading and the drop.
    mode.SetCopy(true);
    std::unique_ptr<DD_DragObject> payload = AnnaPayload(t, from, mode);
    // A failed ASSERT leaves just this helper, not the test. No step is recorded then, and the
    // test body stops at its own check for one.
    ASSERT_NE(payload, nullptr);
    unsigned levels = 0, frames = 0;
    // Two overloads are covered: one takes a list of target columns, the other a single column
    // behind two null arguments. Either way the drop is done on return, and the result is the
    // command that reverses it.
    UT_Command* inverse =
        byColumns ? DD_DragUtilCmd::DropObjectToDopeSheet(*payload, mode, t.project.get(), *t.scene, *t.Order(),
                                                          AS_COVisIdxCol{t.Column(into)}, f, false, false, false,
                                                          true, levels, frames)
                  : DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, mode, t.project.get(), *t.scene,
                                                          *t.Order(), t.Column(into), f, false, false, false, true,
                                                          levels, frames);
    ASSERT_NE(inverse, nullptr);
    t.Undo().AddUndo(inverse, UT_String("Drop"));
}

// Copies Anna's frames 6-9 and pastes them at frame f of her column.
void PasteAnnasLastCells(InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f,
                         const DD_DropMode& mode)
{
    // Without the clearing, the paste could find an item left by an earlier case of the same run
    // and hide a copy that failed.
    QGuiApplication::clipboard()->clear();
    DC_CopyCommand copy(p, true, t.At(t.anna, 6, 9), DD_DropMode::GetClipBoardDefault(), id);
    // Copying leaves the scene as it is, so false is the expected answer here; success is read
    // from IsCopied instead.
    EXPECT_FALSE(t.Undo().ExecuteCommand(&copy, UT_String("Copy")));
    ASSERT_TRUE(copy.IsCopied());
    AS_CellIterator at = t.At(t.anna, f, f);
    unsigned frames = 0, levels = 0;
    // Nothing is added to the undo stack here, so the paste must record its own step. Frames 6-9
    // hold 4 4 5 5, which differ from 1 1 2 2 at frame 0 and from 2 2 3 3 at frame 2, so even an
    // overwriting paste changes cells.
    EXPECT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(p, at, mode, true, frames, levels));
}

// A row must leave its whole edit as one undo step, because the test body calls Undo once and then
// expects the starting values.
struct InsertCase {
    // Used in failure traces and, with other characters turned into underscores, as part of the
    // test name, so two rows must still differ after that.
    const char* what;
    // Does the insertion at frame f and records its undo step.
    std::function<void(InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f)> run;
};

// Each case runs on a fresh scene (one test per case and frame).
const InsertCase kCases[] = {
        {"create numbered cells",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             // The command is a local that is gone when the row returns; the later undo works from
             // what ExecuteCommand recorded.
             DC_CreateCellsCommand create(p, true, 3, true, t.At(t.anna, f, f), DD_DropMode(DD_DropMode::kInsert), id);
             t.Undo().ExecuteCommand(&create, UT_String("Create Cells"));
         }},
        {"add frames",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             DC_AddFramesCommand frames(p, true, 2, static_cast<unsigned>(f), t.At(t.anna, f, f), false, DD_DropMode(),
                                        id);
             t.Undo().ExecuteCommand(&frames, UT_String("Add Frames"));
         }},
        {"add frames, a peg column beside",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             // The peg's own frames go in with the cells and come out on undo.
             const AS_COVisIdx a = t.Column(t.peg), b = t.Column(t.anna);
             // The selection is given from its left column to its right one, and which of the two
             // is the peg's depends on the column indexes, so they are sorted first.
             const AS_COVisIdx& left = a.GetIndex() < b.GetIndex() ? a : b;
             const AS_COVisIdx& right = a.GetIndex() < b.GetIndex() ? b : a;
             AS_CellIterator it = t.At(t.anna, f, f);
             it.SetSelection(f, left, f, right);
             it.SetCurrentPos(f, left);
             DC_AddFramesCommand frames(p, true, 2, static_cast<unsigned>(f), it, false, DD_DropMode(), id);
             t.Undo().ExecuteCommand(&frames, UT_String("Add Frames"));
             // The peg starts with length 10 and gains the 2 added frames; the test body checks
             // that undo brings it back to 10.
             EXPECT_EQ(t.peg->GetPegDuration(), 12);
         }},
        {"cycle",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             DC_CycleCommand cycle(p, t.At(t.anna, f, f + 1), id, 3);
             t.Undo().ExecuteCommand(&cycle, UT_String("Cycle"));
         }},
        {"exposure +1",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             // This call makes the change itself and returns the reversing command, so the result
             // goes to AddUndo and not to ExecuteCommand.
             t.Undo().AddUndo(DC_AddRemoveExposure(p, true, 1, t.At(t.anna, f, f, f), id), UT_String("Add Exposure"));
         }},
        {"frame copy",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             DC_FrameDeepCopyCmd copy(p, true, t.At(t.anna, f, f, f), id, AS_COVisIdxCol{t.Column(t.anna)});
             t.Undo().ExecuteCommand(&copy, UT_String("Duplicate Page"));
         }},
        {"advanced cycle, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             AS_MediaName list;
             // Both labels name drawings that Anna already exposes.
             for (const char* label : {"1", "2"})
                 list.AddLabel(UT_String(label));
             t.Undo().AddUndo(DC_AdvancedColumnate(p, t.At(t.anna, f, f, f), {list}, 0, 0, 0, 1, 1, 1, 4, 0, true,
                                                   GUT_CommandContext(id)),
                              UT_String("Advanced Cycle"));
         }},
        {"add cells, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             DC_AddCellsCommand add(p, true, t.At(t.anna, f, f + 3), DD_DropMode(DD_DropMode::kInsert),
                                    DD_DragMode(true), id);
             t.Undo().ExecuteCommand(&add, UT_String("Add Cells"));
         }},
        {"remove cells, undone by adding them",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             // The roles are turned round here: doing takes out frames f and f+1, for example 2 2
             // at frame 2, and it is the undo that inserts cells.
             DD_DropMode remove;
             remove.SetReadMode(DD_DropMode::kRemove);
             DC_RemoveCellsCommand cut(p, true, t.At(t.anna, f, f + 1), remove, id, -1);
             t.Undo().ExecuteCommand(&cut, UT_String("Delete Cells"));
         }},
        {"paste",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             PasteAnnasLastCells(t, p, id, f, DD_DropMode::GetClipBoardDefault());
         }},
        {"paste, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             PasteAnnasLastCells(t, p, id, f, DD_DropMode(DD_DropMode::kInsert));
         }},
        {"duplicate drawing",
         [](InsertUndoWithPegs& t, CAnimationSetObj* p, const AS_DopeSheetId& id, int f) {
             // Frame f+1 is the second frame of a two-frame exposure, 1 1 for f = 0 and 2 2 for f
             // = 2, so the command starts from a held cell and not from the first one.
             DC_DuplicateDrawingCmd duplicate(p, true, t.At(t.anna, f + 1, f + 1, f + 1), id,
                                              AS_COVisIdxCol{t.Column(t.anna)});
             t.Undo().ExecuteCommand(&duplicate, UT_String("Duplicate Drawing"));
         }},
        {"drop, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj*, const AS_DopeSheetId&, int f) {
             DropAt(t, t.anna, t.anna, f, DD_DropMode(DD_DropMode::kInsert), false);
         }},
        {"drop into given columns, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj*, const AS_DopeSheetId&, int f) {
             DropAt(t, t.anna, t.anna, f, DD_DropMode(DD_DropMode::kInsert), true);
         }},
        {"drop a peg into a peg column, insert",
         [](InsertUndoWithPegs& t, CAnimationSetObj*, const AS_DopeSheetId&, int f) {
             // Anna takes no part in this drop; the peg's length check at the end of the test body
             // is the one that concerns its target.
             DropAt(t, t.peg, t.peg, f, DD_DropMode(DD_DropMode::kInsert), false);
         }},
};

TEST_P(InsertUndoWithPegs, UndoGivesBackTheCellsAndTheElementPegByteForByte)
{
    const InsertCase& c = kCases[std::get<0>(GetParam())];
    const int f = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(c.what) + " at frame " + std::to_string(f));
    // Read before the row runs, since an insertion at the first frame may move the start.
    const int start = anna->GetStartFrame();
    const UndoRoundTrip::Result r = Trip({anna}).Run([&] { c.run(*this, project.get(), scene->GetDopeSheetId(), f); });
    ASSERT_TRUE(r.recorded);
    // Guards against a row that does nothing, for which any undo would seem to work.
    EXPECT_NE(r.done, r.before);
    // The round trip ends with the edit in place, so one more undo is needed before the element
    // can be compared with its starting values.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(anna->GetStartFrame(), start);
    EXPECT_EQ(anna->GetPegDuration(), 12);
    // The count shows a key lost or added by the undo; the places and angles of the keys are not
    // compared here.
    EXPECT_EQ(anna->GetPegRotationAngle()->GetPointList().size(), 2u);
    EXPECT_EQ(peg->GetPegDuration(), 10);
}

// The range follows the size of the table, so a new row is picked up by itself. The 15 rows at two
// frames give 30 tests.
INSTANTIATE_TEST_SUITE_P(InsertCommands, InsertUndoWithPegs,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kCases))),
                                            ::testing::Values(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = kCases[std::get<0>(info.param)].what;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "exposure +1" at frame 2 becomes "exposure__1_at_2". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + "_at_" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
