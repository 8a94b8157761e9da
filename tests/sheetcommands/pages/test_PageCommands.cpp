// Page commands: create, delete and add back as one undo cycle, checked by
// the stored bytes and by the drawing (id and content) each step leaves.
#include "sheetcommands/CellTestSupport.h"

#include "sheetcommands/pages/DC_PageCommands.h"
#include "vector/pages/GR_PageObj.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from one page level whose single drawing is exposed at frames 0 and 1. That
// gives two cells, the count the tests return to after an undo or a delete.
class PageCommands : public ::testing::Test, public CellScene {
protected:
    PageCommands()
    {
        pages = AS_PageLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
        scene->AddLevel(pages, false);
        const DopeSheetDrawingId first = pages->CreateDrawing();
        // Two steps make a usable page: the level hands out an id, then the drawing found under
        // that id creates its own content.
        pages->GetDrawing(first)->CreateDrawing();
        Expose(pages, first, 0, 2);
        // Cleared last, so a test sees what its own commands send and not the notifications of
        // this setup.
        spy.Clear();
    }
    // Shared by all commands here: cells are written by inserting, and the read mode is set to
    // remove.
    static DD_DropMode Removal()
    {
        DD_DropMode mode(DD_DropMode::kInsert);
        mode.SetReadMode(DD_DropMode::kRemove);
        return mode;
    }
    AS_PageLevelObj* pages = nullptr;
};

TEST_F(PageCommands, CreateUndoRedoBringsBackTheSameDrawingWithItsContent)
{
    DC_CreatePageCommand create(project.get(), true, 1, true, At(pages, 1, 1), Removal(), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&create, UT_String("Create Page")));
    // An unsigned argument looks the drawing up by frame, while the calls that pass an id look it
    // up by drawing. The u suffix therefore matters.
    AS_DopeSheetDrawingObj* made = pages->GetDrawing(1u);
    ASSERT_NE(made, nullptr);
    const DopeSheetDrawingId id = made->GetDrawingId();
    // The new cell has its page at once, and the user puts an element on it.
    auto* page = dynamic_cast<GR_PageObj*>(made->GetLoadedDrawingObj());
    ASSERT_NE(page, nullptr);
    auto* element = new GR_PageElementObj(page, nullptr);
    element->SetOwner(page, false);
    ASSERT_EQ(page->GetElements().size(), 1u);
    // Both snapshots are taken after the element was added. A redo that brought back an empty page
    // under the right id would still fail the comparison.
    const QByteArray art = Art(pages, id);
    const QByteArray withContent = Stored();

    ASSERT_TRUE(Undo().Undo());
    // These are the two cells of the fixture. The lookup by id below also proves that the drawing
    // itself left the level, not just its exposure.
    EXPECT_EQ(pages->GetCells().size(), 2u);
    EXPECT_EQ(pages->GetDrawing(id), nullptr);
    ASSERT_TRUE(Undo().Redo());
    AS_DopeSheetDrawingObj* back = pages->GetDrawing(1u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDrawingId(), id);
    EXPECT_EQ(Art(pages, id), art);
    EXPECT_EQ(Stored(), withContent);
    // And once more round: remove, put back.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Stored(), withContent);
}

TEST_F(PageCommands, CreatePageIsExactThroughTheRoundTripHarness)
{
    // With cells at 0 and 1, frame 0 lies on an exposed cell, frame 2 directly follows the last
    // one, and frame 6 leaves the gap 2 to 5 in front of the new page.
    for (const int frame : {0, 2, 6}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        DC_CreatePageCommand create(project.get(), true, 1, true, At(pages, frame, frame), Removal(),
                                    scene->GetDopeSheetId());
        const UndoRoundTrip::Result r = RunCommand(create, {pages}, "Create Page");
        ASSERT_TRUE(r.recorded);
        // Each round has to start from the fixture's two cells, so the page just made is taken
        // back before the next frame is tried.
        ASSERT_TRUE(Undo().Undo());
    }
}

TEST_F(PageCommands, DeleteRemovesTheCellAndItsDrawingAndUndoPutsBothBack)
{
    const DopeSheetDrawingId second = pages->CreateDrawing();
    pages->GetDrawing(second)->CreateDrawing();
    // The second drawing gets one cell at frame 2, behind the two of the fixture. Deleting there
    // must leave exactly those two.
    Expose(pages, second, 2, 1);
    DC_DeletePageCommand remove(project.get(), true, At(pages, 2, 2), Removal(), scene->GetDopeSheetId());
    const UndoRoundTrip::Result r = RunCommand(remove, {pages}, "Remove Page");
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(pages->GetCells().size(), 2u);
    // Looked up by id, so a drawing that was merely no longer exposed would be found and fail
    // here.
    EXPECT_EQ(pages->GetDrawing(second), nullptr);
    ASSERT_TRUE(Undo().Undo());
    ASSERT_NE(pages->GetDrawing(second), nullptr);
    EXPECT_EQ(pages->GetDrawing(2u)->GetDrawingId(), second);
}

TEST_F(PageCommands, DeleteAtACellWithoutDrawingChangesNothingAndLeavesNoUndo)
{
    CellScene::Lay(pages, 4, {""});
    // An earlier real step makes the undo stack non-empty. The count taken after it then shows
    // both an added step and a lost one.
    DC_CreateCellsCommand earlier(project.get(), true, 1, false, At(pages, 0, 0), Removal(), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&earlier, UT_String("Insert Blank Cell")));
    const size_t steps = Undo().GetUndoCount();
    const QByteArray before = Stored();
    // The setup above notified too; without this the final check for silence could not hold.
    spy.Clear();
    // Neither frame has a drawing to delete. The refusal must show in both places: ExecuteCommand
    // returns false and the command reports that it changed nothing.
    for (const int frame : {5, 40}) {
        DC_DeletePageCommand remove(project.get(), true, At(pages, frame, frame), Removal(), scene->GetDopeSheetId());
        EXPECT_FALSE(Undo().ExecuteCommand(&remove, UT_String("Remove Page")));
        EXPECT_TRUE(remove.ChangedNothing());
    }
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(PageCommands, WithNotifyEachCommandSelectsItsCellAndTellsTheViews)
{
    DC_CreatePageCommand create(project.get(), true, 1, true, At(pages, 1, 0, 1), Removal(),
                                scene->GetDopeSheetId());
    // Executed directly, without the undo manager: Execute returns the inverse command, which the
    // caller owns and can run in turn.
    std::unique_ptr<UT_Command> remove(create.Execute());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(spy.cursorStates, std::vector<int>{AS_CellIteratorObserverData::SelectionChanged});
    ASSERT_FALSE(spy.kinds.empty());
    EXPECT_EQ(spy.kinds.back(), AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsOneCellSelection());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetTopFrame(), 1);
    // Step 0 runs the delete and receives the command that adds the page back; step 1 runs that
    // one and receives a delete again. Both directions must end with a selection change and a
    // timing change.
    for (int step = 0; step < 2; ++step) {
        spy.Clear();
        std::unique_ptr<UT_Command> next(remove->Execute());
        ASSERT_NE(next, nullptr);
        ASSERT_FALSE(spy.cursorStates.empty());
        EXPECT_EQ(spy.cursorStates.back(), AS_CellIteratorObserverData::SelectionChanged);
        ASSERT_FALSE(spy.kinds.empty());
        EXPECT_EQ(spy.kinds.back(), AS_DopeSheetUpdateData::TimingChanged);
        // The executed command is destroyed here, after its inverse has been checked and is ready
        // to take its place.
        remove = std::move(next);
    }
}

TEST_F(PageCommands, WithoutNotifyNoneOfTheThreeMovesTheCursorOrNotifies)
{
    AS_GlobalCellIteratorObservable.InitializeOnlyCompOrder(scene, Order());
    // The cursor is set to frame 0 while the commands work at frame 1, so a command that selected
    // its own cell would be noticed. The spy is not cleared afterwards, so this setup has to stay
    // silent as well.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 0, 0, 0, 0);
    const AS_LevelsSelection cursor = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // The drawing counter only advances: compared with it put back.
    const int32_t next = pages->GetCommon()->GetNextDrawingId();
    // Stores the scene with the counter set to its starting value, then restores the real value so
    // that later ids go on from there. Without this the bytes after the delete would differ from
    // those before the create by the counter alone.
    const auto stored = [&] {
        const int32_t now = pages->GetCommon()->GetNextDrawingId();
        pages->GetCommon()->SetNextDrawingId(next);
        const QByteArray bytes = Stored();
        pages->GetCommon()->SetNextDrawingId(now);
        return bytes;
    };
    const QByteArray before = stored();
    DC_CreatePageCommand create(project.get(), false, 1, true, At(pages, 1, 1), Removal(), scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> remove(create.Execute());
    ASSERT_NE(remove, nullptr);
    const QByteArray made = stored();
    EXPECT_NE(made, before);
    // From here the two snapshots alternate: the delete must reproduce the bytes before the page
    // existed, and the add must reproduce those taken right after the create.
    std::unique_ptr<UT_Command> add(remove->Execute());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(stored(), before);
    std::unique_ptr<UT_Command> again(add->Execute());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stored(), made);
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.GetAbsoluteSelection() == cursor);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), frame);
}

} // namespace
