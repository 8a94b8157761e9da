// Relabel, lip-sync, duplicate and the advanced cycle: what the cells show
// afterwards, and undo and redo through the stored bytes.
#include "CellTestSupport.h"

#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// gtest builds a new object for each test, so each one starts from the same scene and an empty
// record in spy.
class ReplaceCells : public ::testing::Test, public CellScene {
protected:
    ReplaceCells()
    {
        anna = AddNumbered("Anna", 7);
        // Frames 0-1 show "1", 2-3 "2", 4-9 "3" and 10-11 "4". Drawings "5" to "7" exist without
        // being shown, which lets a test relabel to an existing drawing that isn't in use.
        Lay(anna, 0, {"1", "1", "2", "2", "3", "3", "3", "3", "3", "3", "4", "4"});
        spy.Clear();
    }
    size_t DrawingCount() const { return anna->GetCommon()->GetDrawingCount(); }
    AS_VectorGraphicLevelObj* anna = nullptr;
};

struct RelabelCase {
    const char* name;
    int first, last;
    Cells after;        // frames 0-11 once done
    size_t drawings;    // drawings of the element once done
};

// Frames 1 to 3 span the end of one run and the whole of the next. "5" reuses a drawing, so the
// count stays 7; "12" has to be created, which makes 8; the empty name clears the cells and
// creates nothing.
TEST_F(ReplaceCells, RelabelWithAnExistingANewAndAnEmptyName)
{
    const RelabelCase cases[] = {
        {"5", 1, 3, {"1", "5", "5", "5", "3", "3", "3", "3", "3", "3", "4", "4"}, 7},
        {"12", 1, 3, {"1", "12", "12", "12", "3", "3", "3", "3", "3", "3", "4", "4"}, 8},
        {"", 1, 3, {"1", "", "", "", "3", "3", "3", "3", "3", "3", "4", "4"}, 7},
    };
    for (const RelabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cells before = Names(anna, 0, 12);
        DC_ReLabelCellCommand relabel(project.get(), true, At(anna, c.first, c.last), UT_String(c.name),
                                      scene->GetDopeSheetId(), false);
        const UndoRoundTrip::Result r = RunCommand(relabel, {anna}, "Change Label");
        ASSERT_TRUE(r.recorded);
        EXPECT_EQ(Names(anna, 0, 12), c.after);
        EXPECT_EQ(DrawingCount(), c.drawings);
        // Undoing also prepares the next case, which expects the original cells and seven
        // drawings.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Names(anna, 0, 12), before);
        EXPECT_EQ(DrawingCount(), 7u);
        // An id of -1 means that there is no such drawing, so undo has to remove the one created
        // for "12".
        EXPECT_EQ(anna->FindDrawing(UT_String("12")).GetId(), -1);
    }
}

TEST_F(ReplaceCells, RelabelOfTheWholeExposureStartsAtTheCurrentFrame)
{
    DC_ReLabelCellCommand relabel(project.get(), true, At(anna, 7, 7, 7), UT_String("6"), scene->GetDopeSheetId(),
                                  true);
    const UndoRoundTrip::Result r = RunCommand(relabel, {anna}, "Change Label");
    ASSERT_TRUE(r.recorded);
    // The "3" is exposed on frames 4-9 and the current frame is 7, so frames 4-6 keep it and 7-9
    // change. The second number of Names is a count: 4 and 8 mean frames 4 to 11.
    EXPECT_EQ(Names(anna, 4, 8), (Cells{"3", "3", "3", "6", "6", "6", "4", "4"}));
    EXPECT_EQ(spy.kinds.back(), AS_DopeSheetUpdateData::TimingChanged);
}

TEST_F(ReplaceCells, LipSyncSetsFlaggedEntriesAndLeavesTheOthers)
{
    std::vector<std::pair<bool, UT_String>> mouths{{true, UT_String("A")}, {false, UT_String("7")},
                                                   {true, UT_String()}};
    DC_ApplyLipsync apply(project.get(), true, At(anna, 0, 0, 0), mouths, scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(apply, {anna}, "Lip-sync");
    ASSERT_TRUE(r.recorded);
    // One entry per frame from frame 0: the first sets "A", the second isn't flagged and leaves
    // "1" instead of setting "7", the third is flagged but empty and clears the cell. Frame 3 lies
    // beyond the list and keeps its "2".
    EXPECT_EQ(Names(anna, 0, 4), (Cells{"A", "1", "", "2"}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(anna->FindDrawing(UT_String("A")).GetId(), -1);
    EXPECT_EQ(Names(anna, 0, 4), (Cells{"1", "1", "2", "2"}));

    std::vector<std::pair<bool, UT_String>> idle{{false, UT_String("A")}};
    DC_ApplyLipsync nothing(project.get(), true, At(anna, 0, 0, 0), idle, scene->GetDopeSheetId());
    // With no flagged entry there is nothing to undo, so no inverse command is returned; the
    // temporary pointer would free one if it came back.
    EXPECT_EQ(std::unique_ptr<UT_Command>(nothing.Execute()), nullptr);
    EXPECT_TRUE(nothing.ChangedNothing());
}

TEST_F(ReplaceCells, DuplicateAtSixOfARunThreeToEightCopiesTheArt)
{
    // The run of "2" now covers frames 3 to 8, and the duplicate is made in its middle.
    Lay(anna, 0, {"1", "1", "1", "2", "2", "2", "2", "2", "2", "4"});
    const DopeSheetDrawingId two = anna->FindDrawing(UT_String("2"));
    const QByteArray art = Art(anna, two);
    // Without this check, two empty results would pass as equal art further down.
    ASSERT_FALSE(art.isEmpty());
    DC_DuplicateDrawingCmd duplicate(project.get(), true, At(anna, 6, 6, 6), scene->GetDopeSheetId(),
                                     AS_COVisIdxCol{Column(anna)});
    const UndoRoundTrip::Result r = RunCommand(duplicate, {anna}, "Duplicate Drawing");
    ASSERT_TRUE(r.recorded);
    // The drawing splits at the current frame: 3-5 keep "2" and 6-8 show the copy, named "8" after
    // the seven existing drawings.
    EXPECT_EQ(Names(anna, 2, 8), (Cells{"1", "2", "2", "2", "8", "8", "8", "4"}));
    const DopeSheetDrawingId fresh = anna->FindDrawing(UT_String("8"));
    ASSERT_NE(fresh.GetId(), -1);
    EXPECT_EQ(Art(anna, fresh), art);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(anna, 2, 8), (Cells{"1", "2", "2", "2", "2", "2", "2", "4"}));
    EXPECT_EQ(anna->FindDrawing(UT_String("8")).GetId(), -1);
}

// startEntry and endEntry index the label list, and a start above the end walks backwards. Each
// entry is held for frames cells, the end entry for endFrames, and total cuts the walk off.
struct CycleCase {
    const char* what;
    unsigned startEntry, endEntry, frames, endFrames, total, pingPong;
    bool insert;
    Cells shown;
};

TEST_F(ReplaceCells, AdvancedCycleWalksTheEntries)
{
    // In the first case one round takes 2 + 2 + 4 = 8 cells, and the remaining 4 of 12 start over
    // with "1" and "2". Ping-pong turns at the ends without showing an end entry twice in a row,
    // so its round is 1, 2, 3, 2.
    const CycleCase cases[] = {
        {"restart", 0, 2, 2, 4, 12, 0, true, {"1", "1", "2", "2", "3", "3", "3", "3", "1", "1", "2", "2"}},
        {"restart, overwrite", 0, 2, 2, 4, 12, 0, false,
         {"1", "1", "2", "2", "3", "3", "3", "3", "1", "1", "2", "2"}},
        {"ping-pong", 0, 2, 1, 1, 9, 1, true, {"1", "2", "3", "2", "1", "2", "3", "2", "1"}},
        {"backwards", 2, 0, 1, 2, 6, 0, true, {"3", "2", "1", "1", "3", "2"}},
        {"one entry ignores ping-pong", 1, 1, 2, 3, 7, 1, true, {"2", "2", "2", "2", "2", "2", "2"}},
    };
    AS_MediaName list;
    for (const char* label : {"1", "2", "3"})
        list.AddLabel(UT_String(label));
    // Cells to frame 39: the walk stays inside the column's cells, which
    // undo gives back byte for byte.
    Lay(anna, 12, Cells(28, "5"));
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t cellsBefore = anna->GetCells().size();
        // The cycle is a function that returns its inverse command, not a command to be executed,
        // so it is handed over as a lambda.
        const UndoRoundTrip::Result r = RunInverse([&] {
            return DC_AdvancedColumnate(project.get(), At(anna, 4, 4, 4), {list}, 0, c.startEntry, 0, c.endEntry,
                                        c.frames, c.endFrames, c.total, c.pingPong, c.insert,
                                        GUT_CommandContext(scene->GetDopeSheetId()));
        }, {anna}, "Advanced Cycle");
        ASSERT_TRUE(r.recorded);
        EXPECT_EQ(Names(anna, 4, static_cast<int>(c.total)), c.shown);
        ASSERT_TRUE(Undo().Undo());
        // Checks that the column neither grew nor shrank, for the inserting cases as well as the
        // overwriting one.
        EXPECT_EQ(anna->GetCells().size(), cellsBefore);
    }
}

TEST_F(ReplaceCells, AdvancedCycleWithAnExposureBelowOneChangesNothing)
{
    AS_MediaName list;
    list.AddLabel(UT_String("1"));
    list.AddLabel(UT_String("2"));
    const QByteArray before = Stored();
    for (unsigned frames : {0u, 1u})
        for (unsigned endFrames : {0u, 1u}) {
            // 1 and 1 is the valid pair and would change the cells; the other three pairs each
            // hold a zero and are tried with and without insert.
            if (frames == 1 && endFrames == 1)
                continue;
            for (bool insert : {true, false}) {
                std::unique_ptr<UT_Command> inverse(DC_AdvancedColumnate(
                    project.get(), At(anna, 2, 2, 2), {list}, 0, 0, 0, 1, frames, endFrames, 6, 1, insert,
                    GUT_CommandContext(scene->GetDopeSheetId())));
                EXPECT_EQ(inverse, nullptr);
                // Comparing the stored bytes also finds changes that the names of the cells
                // wouldn't show.
                EXPECT_EQ(Stored(), before);
            }
        }
}

} // namespace
