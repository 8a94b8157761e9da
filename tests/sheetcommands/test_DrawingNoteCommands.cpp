// Locking and renaming drawings, cell and element notes, media runs.
#include "SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"

#include "document/drawings/AS_DrawingObjServices.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Changes drawing locks, drawing names, notes and media runs, and checks that undo gives back what
// stood there before. Anna shows the first drawing on frames 0 and 1, the second on 2 to 4 and the
// third on 5. Her clone shares these drawings but shows them on frames 0, 1 and 3, so the same
// frame can mean different drawings in the two. Most steps run through a round trip whose
// callbacks inspect the sheet after the command and after its undo.
class DrawingNotes : public ::testing::Test, public SheetProject {
protected:
    DrawingNotes()
    {
        anna = AddVector("Anna");
        first = AddDrawing(anna, 2, 1.0);
        second = AddDrawing(anna, 1, 5.0);
        third = AddDrawing(anna, 1, 9.0);
        Expose(anna, first, 0, 2);
        Expose(anna, second, 2, 3);
        Expose(anna, third, 5, 1);
        cloneId = scene->CloneLevel(anna->GetLevelId(), DopeSheetLevelId(-1), false);
        clone = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(cloneId));
        Expose(clone, first, 0, 1);
        Expose(clone, second, 1, 1);
        Expose(clone, third, 3, 1);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
    // A new round trip per command, bound to the same project and so to the same undo history.
    UndoRoundTrip Trip() { return UndoRoundTrip(*project); }

    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_DrawingLevelObj* clone = nullptr;
    DopeSheetLevelId cloneId;
    DopeSheetDrawingId first, second, third;
};

TEST_F(DrawingNotes, LockingTwoDrawingsOfACloneLocksThemInTheOtherCloneWithOneNotification)
{
    ASSERT_NE(clone, nullptr);
    // Frames 0..1 of the clone show the first and the second drawing.
    Trip().RunCommand(std::make_unique<DC_LockDrawingCommand>(project.get(), true, true, Select(clone, 0, 1),
                                                              scene->GetDopeSheetId()),
                      UT_String("L&ock Drawing"),
                      {[&] {
                           // Two drawings in two clones still give a single notification. This
                           // callback runs after the command and the next one after the undo; a
                           // null entry checks nothing extra.
                           EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::DrawingLockChanged}));
                           // The cast gives both list entries one type, without which the braced
                           // list has no common element type.
                           for (AS_DrawingLevelObj* level : {static_cast<AS_DrawingLevelObj*>(anna), clone}) {
                               EXPECT_TRUE(level->GetDrawing(first)->IsDrawingLocked());
                               EXPECT_TRUE(level->GetDrawing(second)->IsDrawingLocked());
                               // The third drawing stands on frame 3 of the clone, outside the
                               // selection, and has to stay unlocked.
                               EXPECT_FALSE(level->GetDrawing(third)->IsDrawingLocked());
                           }
                       },
                       [&] {
                           EXPECT_FALSE(anna->GetDrawing(first)->IsDrawingLocked());
                           EXPECT_FALSE(anna->GetDrawing(second)->IsDrawingLocked());
                       },
                       nullptr});
}

TEST_F(DrawingNotes, UnlockingUndoesOnlyWhatItChanged)
{
    // Locked directly, outside the history, so the selection on frames 0 to 4 mixes one locked and
    // one unlocked drawing.
    anna->LockDrawing(first, true);
    // The second drawing gets locked; undo leaves the first locked as it was.
    Trip().RunCommand(std::make_unique<DC_LockDrawingCommand>(project.get(), true, true, Select(anna, 0, 4),
                                                              scene->GetDopeSheetId()),
                      UT_String("L&ock Drawing"),
                      {nullptr, [&] {
                           // The inverse has to remember which drawings the command changed;
                           // unlocking the whole selection would lose this earlier lock.
                           EXPECT_TRUE(anna->GetDrawing(first)->IsDrawingLocked());
                           EXPECT_FALSE(anna->GetDrawing(second)->IsDrawingLocked());
                       },
                       nullptr});
    // An empty selection changes nothing and still gives an inverse.
    AS_CellIterator none(scene, scene->GetSPCompositionOrder());
    DC_LockDrawingCommand empty(project.get(), true, true, none, scene->GetDopeSheetId());
    // An inverse that is not null marks the command as carried out, unlike the renames and notes
    // below that find no target.
    std::unique_ptr<UT_Command> inverse(empty.Execute());
    EXPECT_NE(inverse, nullptr);
}

TEST_F(DrawingNotes, ARenameUndoneGivesBackTheOldSuffixAndMarksTheDrawingForWriting)
{
    // The pointer is used again after undo, so the rename has to change the drawing in place and
    // not replace the object.
    AS_DopeSheetDrawingObj* drawing = anna->GetDrawing(second);
    const UT_String old = drawing->GetNameSuffix();
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    // Starts with the flag down, so that it says nothing about how the drawing was made.
    services.ClearDrawingModifiedFlag(drawing->GetDrawingObj());
    Trip().RunCommand(std::make_unique<DC_RenameDrawingCommand>(project.get(), true, scene->GetDopeSheetId(),
                                                                anna->GetLevelId(), second, UT_String("pose"),
                                                                Cursor(scene, anna, 2), scene->GetDopeSheetId()),
                      UT_String("Rename Drawing"),
                      {[&] {
                           EXPECT_EQ(drawing->GetNameSuffix(), UT_String("pose"));
                           // Fatal on an empty list, because the lines below read its last record.
                           ASSERT_FALSE(spy.records.empty());
                           EXPECT_EQ(spy.records.back().m_kind, Kind::DrawingRenamed);
                           EXPECT_EQ(spy.records.back().m_drawingKey.GetDrawingId(), second);
                           // Lowered again after the rename, so that a raised flag after the undo
                           // can only come from the undo itself.
                           services.ClearDrawingModifiedFlag(drawing->GetDrawingObj());
                       },
                       [&] {
                           EXPECT_EQ(drawing->GetNameSuffix(), old);
                           EXPECT_TRUE(services.IsDrawingModified(drawing->GetDrawingObj()))
                               << "the next save writes the file under the old name again";
                       },
                       nullptr});
}

TEST_F(DrawingNotes, RenamesThatCannotNameAFileOrFindNoDrawingChangeNothing)
{
    struct Case {
        const char* why;
        DopeSheetLevelId level;
        DopeSheetDrawingId drawing;
        const char* name;
    };
    // Every case differs from a valid rename in one argument, so a failure points to a single
    // cause: a name with a slash, an empty name, a drawing id or an element id that is not there.
    const Case cases[] = {
        {"slash", anna->GetLevelId(), first, "a/b"},
        {"empty", anna->GetLevelId(), first, ""},
        {"no drawing", anna->GetLevelId(), DopeSheetDrawingId(77), "ok"},
        {"no element", DopeSheetLevelId(99), first, "ok"},
    };
    const QByteArray before = Stored();
    for (const Case& c : cases) {
        // Adds the case's reason to the output of a failed check inside the loop.
        SCOPED_TRACE(c.why);
        DC_RenameDrawingCommand rename(project.get(), true, scene->GetDopeSheetId(), c.level, c.drawing,
                                       UT_String(c.name), Select(anna, 0, 0), scene->GetDopeSheetId());
        // Read again for each case, so one failure does not spread to the cases after it.
        const size_t steps = Undo().GetUndoCount();
        EXPECT_FALSE(Undo().ExecuteCommand(&rename, UT_String("Rename Drawing")));
        EXPECT_TRUE(rename.ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), steps);
    }
    // Compared once after the loop: none of the cases may have changed the stored bytes.
    EXPECT_EQ(Stored(), before);
}

TEST_F(DrawingNotes, CellAndElementNotesComeBackOnUndo)
{
    // Gives the cell a note before the command, so the undo has to restore a text and not just
    // empty the note.
    anna->SetCellAnnotation(3, UT_String("old"));
    AS_CellIterator at = Cursor(scene, anna, 3);
    Trip().RunCommand(std::make_unique<DC_ModifyCellNoteCommand>(project.get(), UT_String("new"), at,
                                                                 scene->GetDopeSheetId()),
                      UT_String("Modify Cell Note..."),
                      {[&] {
                           EXPECT_EQ(anna->GetCellAnnotation(3), UT_String("new"));
                           // Only the last notification is checked, so others may come before it.
                           EXPECT_EQ(spy.kinds.back(), Kind::CellNoteChanged);
                       },
                       [&] { EXPECT_EQ(anna->GetCellAnnotation(3), UT_String("old")); }, nullptr});
    Trip().RunCommand(std::make_unique<DC_ModifyElementNoteCommand>(project.get(), UT_String("walk cycle"),
                                                                    anna->GetLevelId(), scene->GetDopeSheetId()),
                      UT_String("Modify Element Note"),
                      {[&] { EXPECT_EQ(spy.kinds.back(), Kind::LevelNoteChanged); }, nullptr, nullptr});
    // The round trip ends with the command redone, so the new note is the one in place here.
    EXPECT_EQ(anna->GetAnnotation(), UT_String("walk cycle"));
    DC_ModifyElementNoteCommand missing(project.get(), UT_String("x"), DopeSheetLevelId(99), scene->GetDopeSheetId());
    EXPECT_FALSE(Undo().ExecuteCommand(&missing, UT_String("Modify Element Note")));
    EXPECT_TRUE(missing.ChangedNothing());
}

class SoundNotes : public ::testing::Test, public SoundSheet {};

TEST_F(SoundNotes, ACellNoteOnASoundElementDoesNothingAndSoDoesItsUndo)
{
    // Without a sound in place the note would be tried on an empty element, so the test stops if
    // placing fails.
    ASSERT_GT(Place(0, 10), 0);
    spy.Clear();
    const auto trip = UndoRoundTrip(*project).RunCommand(
        std::make_unique<DC_ModifyCellNoteCommand>(project.get(), UT_String("say it"), At(4), scene->GetDopeSheetId()),
        UT_String("Modify Cell Note..."));
    // The command runs and can be undone, yet the stored bytes after it equal those before: a cell
    // note has no effect on this element.
    EXPECT_EQ(trip.done, trip.before);
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(SoundNotes, TheMediaCommandOnAnotherElementChangesNothingAndStillGivesAnInverse)
{
    DC_MediaCommand media(project.get(), true, At(0), scene->GetDopeSheetId());
    const QByteArray before = Stored();
    // Finding no media element counts as done with nothing changed, so an inverse comes back and
    // the bytes stay equal.
    std::unique_ptr<UT_Command> inverse(media.Execute());
    EXPECT_NE(inverse, nullptr);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(spy.kinds.empty());
}

} // namespace

namespace {

// The unnamed namespace opened again is the same one within a source file, so the fixture declared
// above can be used here.
TEST_F(SoundNotes, TheMediaCommandPutsTheRunsItCopiedBackAndItsInverseTheOnesItReplaced)
{
    AS_MediaLinkLevelObj* clips = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clips"), scene->GetNextLevelId());
    scene->AddLevel(clips, false);
    // One run from frame 0 to 5, the state that the command below copies.
    clips->SetSequences({AS_MediaSequence(nullptr, 0, 5, 0)});
    // The exposure sheet's media extension: the command first, then the change.
    DC_MediaCommand reset(project.get(), true, Cursor(scene, clips, 0), scene->GetDopeSheetId());
    // Made after the command was constructed, because the command copies the runs at that moment.
    // Constructed later, it would hold 2 to 9 and 12 to 14, and executing it would change nothing.
    clips->SetSequences({AS_MediaSequence(nullptr, 2, 9, 1), AS_MediaSequence(nullptr, 12, 14, 0)});
    // Reduces the runs to pairs of start and stop frame, read afresh on each call.
    auto runs = [&] {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const AS_MediaSequence& s : clips->GetSequences())
            out.emplace_back(s.GetStartFrame(), s.GetStopFrame());
        return out;
    };
    spy.Clear();
    // Puts the copied run 0 to 5 back and hands out an inverse that holds the two runs it
    // replaced.
    std::unique_ptr<UT_Command> inverse(reset.Execute());
    EXPECT_EQ(runs(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}}));
    EXPECT_EQ(spy.kinds, (std::vector<int>{AS_DopeSheetUpdateData::TimingChanged}));
    // The inverse works the same way in the other direction: the two runs return, and the command
    // it gives back is owned here.
    std::unique_ptr<UT_Command> again(inverse->Execute());
    EXPECT_EQ(runs(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 9}, {12, 14}}));
}

} // namespace
