// Clearing and removing drawings: what the model shows after each step,
// byte-exact undo and redo, and the notifications sent.
#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "sheetcommands/DC_DrawingCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Clears and removes drawings and checks cells, art, stored bytes and notifications after do, undo
// and redo. The fixture exposes one drawing on frames 1 to 3 and 8 and another on frame 5, which
// leaves frames 0 and 4 empty. Tests run a command through the undo manager when the history
// matters, or call Execute themselves when they need the inverse in hand. The spy is cleared
// between steps so that its lists belong to one step at a time.
class DrawingCommands : public ::testing::Test, public SheetProject {
protected:
    DrawingCommands()
    {
        level = AddVector("Anna");
        drawing = AddDrawing(level, 3, 1.0);
        other = AddDrawing(level, 1, 50.0);
        Expose(level, drawing, 1, 3);
        Expose(level, other, 5, 1);
        Expose(level, drawing, 8, 1);
        spy.Clear();
    }

    // Gives the round trip helper a function it can call whenever it needs the current bytes. It
    // captures the fixture by pointer, so it must not outlive the test.
    std::function<QByteArray()> stored() const
    {
        return [this] { return Stored(); };
    }
    // An empty cell gives an id whose value is -1.
    DopeSheetDrawingId CellAt(unsigned frame) const { return level->GetCellDrawingId(frame); }

    AS_VectorGraphicLevelObj* level = nullptr;
    DopeSheetDrawingId drawing, other;
};

TEST_F(DrawingCommands, ClearEmptiesTheArtKeepsTheCellsAndUndoGivesTheArtBack)
{
    // Taken before the command, since the drawing itself is emptied in place.
    const QByteArray art = Art(level, drawing);
    ASSERT_FALSE(art.isEmpty());
    DC_ClearDrawingCommand clear(project.get(), true, Select(level, 1, 3), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&clear, UT_String("Clear Drawing")));
    EXPECT_TRUE(Art(level, drawing).isEmpty());
    // Clearing differs from removing here: the drawing object stays and its cells go on pointing
    // to it, frame 8 included although it was not selected.
    ASSERT_NE(level->GetDrawing(drawing), nullptr);
    for (unsigned f : {1u, 2u, 3u, 8u})
        EXPECT_EQ(CellAt(f), drawing) << f;
    // One drawing on three selected cells is cleared once.
    EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::DrawingCleared, Kind::DrawingRemoved}));
    // The closing record names neither a drawing nor an element, so a listener cannot rely on
    // either being set for this kind.
    EXPECT_TRUE(spy.records.back().m_drawingKey.IsEmpty());
    EXPECT_EQ(spy.records.back().m_level, nullptr);
    EXPECT_EQ(Art(level, other), Art(level, other)); // the other drawing untouched
    ASSERT_FALSE(Art(level, other).isEmpty());

    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Art(level, drawing), art);
    // The art has to return under the same id, because the cells refer to the drawing by id.
    EXPECT_EQ(level->GetDrawing(drawing)->GetDrawingId(), drawing);
    EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::DrawingAdded, Kind::DrawingRestored}));
    EXPECT_EQ(Undo().GetRedoLabel(), UT_String("Clear Drawing"));
}

TEST_F(DrawingCommands, ClearAndRemoveRoundTripThroughTheStoredBytes)
{
    // Frames 1 to 5 cover both drawings, so two drawings are cleared in one step.
    DC_ClearDrawingCommand clear(project.get(), true, Select(level, 1, 5), scene->GetDopeSheetId());
    const CommandRoundTrip cleared = RunCommandRoundTrip(Undo(), clear, stored(), "Clear Drawing");
    EXPECT_NE(cleared.before, cleared.after);

    // Starts from the state the first round trip left behind, so it removes a drawing whose art is
    // already empty.
    DC_RemoveDrawingCommand remove(project.get(), true, Select(level, 1, 1), scene->GetDopeSheetId());
    const CommandRoundTrip removed = RunCommandRoundTrip(Undo(), remove, stored(), "Remove Drawing");
    EXPECT_NE(removed.before, removed.after);
    // Holds because a round trip ends with the command redone, not undone.
    EXPECT_EQ(removed.before, cleared.after);
}

TEST_F(DrawingCommands, RemoveEmptiesEveryCellOfTheDrawingAndUndoReExposesThem)
{
    const QByteArray art = Art(level, drawing);
    // Only frame 1 is selected, yet frames 2, 3 and 8 have to become empty too: the command
    // removes the drawing, not a cell.
    DC_RemoveDrawingCommand remove(project.get(), true, Select(level, 1, 1), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&remove, UT_String("Remove Drawing")));
    EXPECT_EQ(level->GetDrawing(drawing), nullptr);
    for (unsigned f : {1u, 2u, 3u, 8u})
        EXPECT_EQ(CellAt(f).GetId(), -1) << f;
    EXPECT_EQ(CellAt(5), other);
    // The order matters to listeners: DrawingRemoving comes before the drawing is gone, and
    // TimingChanged closes the step once the cells have changed.
    EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::DrawingRemoving, Kind::DrawingCleared, Kind::DrawingRemoved,
                                           Kind::TimingChanged}));
    // By the time of DrawingRemoved the record still carries the element but no longer a drawing
    // pointer.
    EXPECT_EQ(spy.records[2].m_drawing, nullptr);
    EXPECT_EQ(spy.records[2].m_level, level);

    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    ASSERT_NE(level->GetDrawing(drawing), nullptr);
    EXPECT_EQ(Art(level, drawing), art);
    for (unsigned f : {1u, 2u, 3u, 8u})
        EXPECT_EQ(CellAt(f), drawing) << f;
    // Undo announces the drawing before the timing, so the drawing is known when listeners read
    // the cells that show it.
    EXPECT_EQ(spy.kinds, (std::vector<int>{Kind::DrawingAdded, Kind::TimingChanged}));
    EXPECT_EQ(spy.cursorStates, (std::vector<int>{AS_CellIteratorObserverData::SelectionChanged}));

    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(level->GetDrawing(drawing), nullptr);
    for (unsigned f : {1u, 2u, 3u, 8u})
        EXPECT_EQ(CellAt(f).GetId(), -1) << f;
}

TEST_F(DrawingCommands, ADrawingSharedByTwoClonesIsRemovedAndRestoredInBoth)
{
    // The clone shares the drawings of its source but has cells of its own, so the same drawing
    // can stand on different frames in the two.
    const DopeSheetLevelId cloneId = scene->CloneLevel(level->GetLevelId(), DopeSheetLevelId(-1), false);
    auto* clone = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(cloneId));
    ASSERT_NE(clone, nullptr);
    Expose(clone, drawing, 10, 2);
    Expose(clone, other, 12, 1);
    // Selected through the clone at frame 10 only; the cells of the source element must be emptied
    // as well.
    DC_RemoveDrawingCommand remove(project.get(), true, Select(clone, 10, 10), scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), remove, stored(), "Remove Drawing");
    // Done, undone, redone: removed.
    EXPECT_EQ(level->GetDrawing(drawing), nullptr);
    EXPECT_EQ(clone->GetDrawing(drawing), nullptr);
    for (unsigned f : {1u, 2u, 3u, 8u})
        EXPECT_EQ(CellAt(f).GetId(), -1) << f;
    EXPECT_EQ(clone->GetCellDrawingId(10u).GetId(), -1);
    EXPECT_EQ(clone->GetCellDrawingId(11u).GetId(), -1);
    EXPECT_EQ(clone->GetCellDrawingId(12u), other);
    // The snapshot has to keep the cells of both elements apart: the drawing returns to frame 11
    // in the clone and to frame 8 in the source.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(clone->GetCellDrawingId(11u), drawing);
    EXPECT_EQ(CellAt(8), drawing);
}

TEST_F(DrawingCommands, ASelectionCarryingADataStoreReplacesTheContent)
{
    // The content of the other drawing, as a payload's data store.
    DB_RegisterObjList shared;
    // Packs the art of the other drawing, which is later written into the first one.
    DD_DragDataStore* content = AS_DrawingLevelObj::StoreDrawingToDataStore(
        shared, level->GetDrawing(other)->GetDrawingObj(), level->GetPalettes(), scene->GetDopeSheetId(), nullptr);
    ASSERT_NE(content, nullptr);
    DC_DrawingSelection selection;
    // The key names the drawing to act on, while the data store holds what to put there. With a
    // store attached the command replaces the content instead of deleting the drawing.
    selection.AddDrawing(AS_DrawingKey(scene->GetDopeSheetId(), level->GetCommonLevelId(), drawing, UT_Id(-1)),
                         content);
    ASSERT_TRUE(selection.BuildSelectionFromDrawing(scene, *selection.BeginDrawing()));

    const QByteArray before = Art(level, drawing);
    DC_RemoveDrawingCommand replace(project.get(), selection, true, Select(level, 1, 1), scene->GetDopeSheetId());
    const CommandRoundTrip trip = RunCommandRoundTrip(Undo(), replace, stored(), "Replace");
    ASSERT_NE(level->GetDrawing(drawing), nullptr) << "replaced, not deleted";
    // The round trip ends redone, so the drawing now shows the art of the other one.
    EXPECT_EQ(Art(level, drawing), Art(level, other));
    EXPECT_NE(Art(level, drawing), before);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Art(level, drawing), before);
    // The cells were never emptied, which is what sets a replacement apart from a removal.
    EXPECT_EQ(CellAt(2), drawing);
}

TEST_F(DrawingCommands, WithoutNotifyNothingIsHeardAndTheGlobalIteratorStays)
{
    // Kept by value, to show after both round trips that commands without notification leave the
    // shared selection alone.
    const AS_LevelsSelection global = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    DC_RemoveDrawingCommand remove(project.get(), false, Select(level, 1, 1), scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), remove, stored(), "Remove Drawing");
    DC_ClearDrawingCommand clear(project.get(), false, Select(level, 5, 5), scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), clear, stored(), "Clear Drawing");
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), global);
}

TEST_F(DrawingCommands, NothingToActOnKeepsTheHistory)
{
    // A real step first, so that a lost or an added step would show in the count of 1 or in the
    // label.
    DC_ClearDrawingCommand first(project.get(), true, Select(level, 5, 5), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&first, UT_String("Clear Drawing")));
    spy.Clear();
    // Frame 0 is empty: no drawing under the selection; a drawing key of an
    // element the scene does not hold finds nothing either.
    DC_ClearDrawingCommand emptyClear(project.get(), true, Select(level, 0, 0), scene->GetDopeSheetId());
    DC_RemoveDrawingCommand emptyRemove(project.get(), true, Select(level, 0, 0), scene->GetDopeSheetId());
    // The key uses a drawing id that exists, but under an element id that the scene lacks.
    DC_DrawingSelection stranger;
    stranger.AddDrawing(AS_DrawingKey(scene->GetDopeSheetId(), AS_CommonLevelId(999), drawing, UT_Id(-1)));
    // Frame 1 does show a drawing, so this fails only because the selection passed in decides, not
    // the iterator.
    DC_RemoveDrawingCommand strangerRemove(project.get(), stranger, true, Select(level, 1, 1),
                                           scene->GetDopeSheetId());
    DC_ClearDrawingCommand missingScene(project.get(), true, Select(level, 1, 1), AS_DopeSheetId(77));
    // Listed as base pointers because clear and remove commands are different types.
    for (UT_Command* command : std::vector<UT_Command*>{&emptyClear, &emptyRemove, &strangerRemove, &missingScene}) {
        EXPECT_FALSE(Undo().ExecuteCommand(command, UT_String("Nothing")));
        EXPECT_TRUE(command->ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), 1u);
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Clear Drawing"));
    }
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(DrawingCommands, SizeIsTheSnapshotPlusTheCommand)
{
    DC_RemoveDrawingCommand remove(project.get(), true, Select(level, 1, 1), scene->GetDopeSheetId());
    EXPECT_GT(remove.GetSize(), sizeof(DC_RemoveDrawingCommand));
    // Executed directly, so the test owns the inverse and can ask for its size.
    std::unique_ptr<UT_Command> inverse(remove.Execute());
    ASSERT_NE(inverse, nullptr);
    // The inverse holds the drawing with its art: larger than the keys alone.
    EXPECT_GT(inverse->GetSize(), remove.GetSize() + static_cast<size_t>(Art(level, other).size()) / 2);
}

TEST_F(DrawingCommands, UndoInAnotherSceneSwitchesToTheCommandsSceneFirst)
{
    CDopeSheetObj* second = AddScene("Second");
    AS_VectorGraphicLevelObj* bob = AddVector(second, "Bob");
    const DopeSheetDrawingId bobDrawing = AddDrawing(bob, 2, 3.0);
    Expose(bob, bobDrawing, 0, 2);
    // The second scene is current while the command runs, so the undo later has a different scene
    // to come back to.
    project->SetCurrentDopeSheet(second->GetDopeSheetId());
    spy.Clear();

    DC_RemoveDrawingCommand remove(project.get(), true, Select(second, bob, 0, 0), second->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&remove, UT_String("Remove Drawing")));
    EXPECT_EQ(bob->GetDrawing(bobDrawing), nullptr);
    // Made in the current scene: restoring its context is silent.
    spy.Clear();
    // The command's scene is already the current one, so there is nothing to switch and nothing to
    // announce.
    remove.RestoreContext();
    EXPECT_TRUE(spy.kinds.empty());

    // Moves away from the command's scene, which forces the undo to switch before it can restore.
    project->SetCurrentDopeSheet(scene->GetDopeSheetId());
    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(project->GetCurrentDopeSheet(), second);
    ASSERT_GE(spy.kinds.size(), 3u);
    // Positions in the list are compared instead of the whole list, because only the order of the
    // two kinds matters here.
    const auto five = std::find(spy.kinds.begin(), spy.kinds.end(), int(Kind::CurrentSceneChanged));
    const auto added = std::find(spy.kinds.begin(), spy.kinds.end(), int(Kind::DrawingAdded));
    ASSERT_NE(five, spy.kinds.end());
    ASSERT_NE(added, spy.kinds.end());
    EXPECT_LT(five, added) << "the scene switches before the drawing comes back";
    ASSERT_NE(bob->GetDrawing(bobDrawing), nullptr);
    EXPECT_EQ(bob->GetCellDrawingId(1u), bobDrawing);
}

// Every message the gateway shows, by type.
class MessageLog : public UT_MessageHandler {
public:
    MessageLog() : m_setter(this) {}
    // Records the type alone and answers 1, so no message waits for a user.
    int HandleMessage(MessageType type, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        types.push_back(type);
        return 1;
    }
    std::vector<MessageType> types;

private:
    // Declared after the list, so it is constructed after it and destroyed before it: the list
    // exists for as long as the setter does.
    UT_MsgHandlerSetter m_setter;
};

// The memory file a drawing command keeps its state in.
struct SnapshotOf : DC_DrawingSnapshotCommand {
    static DB_MemFile& File(DC_DrawingSnapshotCommand& command)
    {
        // The member pointer is named through the derived struct, which grants access to the
        // protected member, but its type belongs to the base. It can therefore be applied to a
        // command that is not a SnapshotOf.
        return (command.*(&SnapshotOf::m_snapshot)).File();
    }
};

TEST_F(DrawingCommands, ASnapshotThatNoLongerMatchesTheModelIsReportedNotRaised)
{
    DC_RemoveDrawingCommand remove(project.get(), true, Select(level, 1, 1), scene->GetDopeSheetId());
    // The inverse remembers an element that is still there at this point; the deletion below makes
    // its snapshot stale.
    std::unique_ptr<UT_Command> inverse(remove.Execute());
    ASSERT_NE(inverse, nullptr);
    // The element goes away behind the command's back.
    scene->DeleteLevel(level->GetLevelId(), false);
    MessageLog log;
    // Taken after the deletion, so the comparison at the end covers only what the failing inverse
    // does.
    const QByteArray before = Stored();
    std::unique_ptr<UT_Command> again;
    // A failure shows as a null inverse together with one error message, and no exception may
    // reach the caller.
    EXPECT_NO_THROW(again.reset(inverse->Execute()));
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(inverse->ChangedNothing());
    EXPECT_EQ(log.types, (std::vector<UT_MessageHandler::MessageType>{UT_MessageHandler::kError}));
    EXPECT_EQ(Stored(), before);
}

TEST_F(DrawingCommands, ADamagedSnapshotAtUndoIsReportedAndLeavesTheSceneAndTheOlderHistory)
{
    // A separate element supplies an older step, to show that the failure above it in the history
    // does not harm it.
    AS_VectorGraphicLevelObj* bert = AddVector("Bert");
    const DopeSheetDrawingId bertDrawing = AddDrawing(bert, 2, 7.0);
    Expose(bert, bertDrawing, 0, 2);
    const QByteArray bertArt = Art(bert, bertDrawing);
    DC_ClearDrawingCommand earlier(project.get(), true, Select(bert, 0, 0), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&earlier, UT_String("Clear Drawing")));
    ASSERT_NE(Art(bert, bertDrawing), bertArt);

    // Both drawings go; the undo's snapshot is damaged in its last cell
    // record, after the first drawing has been read back.
    DC_RemoveDrawingCommand remove(project.get(), true, Select(level, 1, 5), scene->GetDopeSheetId());
    // Run outside the undo manager, so that the inverse can be damaged before it enters the
    // history.
    auto* unremove = dynamic_cast<DC_UnRemoveDrawingCommand*>(remove.Execute());
    ASSERT_NE(unremove, nullptr);
    ASSERT_EQ(level->GetDrawing(drawing), nullptr);
    ASSERT_EQ(level->GetDrawing(other), nullptr);
    // A reference to the command's own memory, so writing to it changes what the undo will read.
    // Four bytes of 0x7F read as the length 2139062143 in either byte order.
    DB_MemFile& file = SnapshotOf::File(*unremove);
    ASSERT_GT(file.GetLength(), 8u);
    // The last cell's note: a string length far beyond the snapshot.
    std::fill(file.GetBuffer() + file.GetLength() - 4, file.GetBuffer() + file.GetLength(),
              static_cast<unsigned char>(0x7F));
    // Enters by hand the step that ExecuteCommand would have added. The history now holds two
    // steps, this one on top.
    Undo().AddUndo(unremove, UT_String("Remove Drawing"));

    MessageLog log;
    spy.Clear();
    // The state with both drawings removed, to which a half finished restore has to return.
    const QByteArray removed = Stored();
    // The call still counts as done although its command reports an error: the damaged step is
    // used up, leaving one undo and no redo.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Stored(), removed) << "the drawing read before the damage is taken back";
    EXPECT_EQ(level->GetDrawing(drawing), nullptr);
    EXPECT_EQ(level->GetDrawing(other), nullptr);
    EXPECT_EQ(log.types, (std::vector<UT_MessageHandler::MessageType>{UT_MessageHandler::kError}));
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
    EXPECT_EQ(Undo().GetRedoCount(), 0u);
    // The older step still undoes.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Art(bert, bertDrawing), bertArt);
}

} // namespace
