// Cloning and duplicating elements, moving them in the composition order and
// hiding or showing exposure-sheet columns.
#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "sheetcommands/DC_LevelCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Seven vector elements, E0 to E6, with one drawing each over frames 0 and 1, plus short cuts to
// the composition order. The constructor empties the spy as its last step, so the first record a
// test reads comes from its own command and not from building the scene.
class ElementOrder : public ::testing::Test, public SheetProject {
protected:
    ElementOrder()
    {
        for (int i = 0; i < 7; ++i) {
            AS_VectorGraphicLevelObj* level = AddVector(("E" + std::to_string(i)).c_str());
            Expose(level, AddDrawing(level, 1, i), 0, 2);
            level->ChangeLoopTypeToFixedLength();
            levels.push_back(level);
        }
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        order = scene->GetSPCompositionOrder();
        spy.Clear();
    }
    std::function<QByteArray()> stored() const
    {
        // The returned function reads the scene's bytes afresh at each call, so the round trip can
        // compare before and after. It captures this and must not outlive the fixture.
        return [this] { return Stored(); };
    }
    // The index shifts when something is moved, so ask again after each step. A negative result
    // means the element is no longer in the order, which is how the tests recognise an undone
    // creation.
    int Index(const AS_DopeSheetLevelObj* level) const { return order->GetIdxFromLevelId(level->GetLevelId()); }
    AS_CellIterator Cursor() const { return AS_CellIterator(scene, order); }

    std::vector<AS_VectorGraphicLevelObj*> levels;
    AS_SPCompositionOrder* order = nullptr;
};

TEST_F(ElementOrder, CloneSharesAndDuplicateCopiesTheCommonPart)
{
    AS_VectorGraphicLevelObj* source = levels[0];
    // A removed element keeps its entry in the scene until the project is
    // saved, so undoing a creation is checked on the model, not the bytes.
    DC_CloneLevelCommand clone(project.get(), true, Cursor(), scene->GetDopeSheetId(), source->GetLevelId());
    ASSERT_TRUE(Undo().ExecuteCommand(&clone, UT_String("Clone Element")));
    ASSERT_FALSE(spy.records.empty());
    // Copied out of the spy, since undo and redo below may add records to the vector and move its
    // contents.
    const AS_DopeSheetUpdateData first = spy.records.front();
    EXPECT_EQ(first.m_kind, Kind::LevelsAdded);
    ASSERT_EQ(first.m_levelIds.size(), 1u);
    EXPECT_TRUE(first.m_commonLevelIds.empty());
    auto* made = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(first.m_levelIds[0]));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCommon(), source->GetCommon());
    // The id is kept rather than the pointer: redo rebuilds the element from a snapshot, so it is
    // looked up again below before it is used.
    const DopeSheetLevelId madeId = made->GetLevelId();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_LT(order->GetIdxFromLevelId(madeId), 0);
    ASSERT_TRUE(Undo().Redo()); // the element comes back from its snapshot
    EXPECT_GE(order->GetIdxFromLevelId(madeId), 0);
    made = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(madeId));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCommon(), source->GetCommon());

    spy.Clear();
    DC_DuplicateLevelCommand duplicate(project.get(), true, Cursor(), scene->GetDopeSheetId(), source->GetLevelId());
    ASSERT_TRUE(Undo().ExecuteCommand(&duplicate, UT_String("Duplicate Element")));
    ASSERT_FALSE(spy.records.empty());
    ASSERT_EQ(spy.records.front().m_commonLevelIds.size(), 1u);
    auto* copy = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(spy.records.front().m_levelIds[0]));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetCommon(), source->GetCommon());
    const DopeSheetLevelId copyId = copy->GetLevelId();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_LT(order->GetIdxFromLevelId(copyId), 0);

    const size_t steps = Undo().GetUndoCount();
    // No element has id 999. The command must report failure, say it changed nothing and leave the
    // undo count as it was, so the user gets no empty step.
    DC_CloneLevelCommand missing(project.get(), true, Cursor(), scene->GetDopeSheetId(), DopeSheetLevelId(999));
    EXPECT_FALSE(Undo().ExecuteCommand(&missing, UT_String("Clone Element")));
    EXPECT_TRUE(missing.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(ElementOrder, MovingDownLandsAfterTheTargetsBranchMovingUpInFront)
{
    // The element at 5 gets a child: moving past it must pass the child too.
    AS_DopeSheetLevelObj* parent = order->GetLevelPtr(5u);
    AS_DopeSheetLevelObj* child = order->GetLevelPtr(6u);
    ASSERT_TRUE(order->ChangeParent(6, 5));
    ASSERT_EQ(order->GetParentIdx(Index(child)), Index(parent));
    AS_DopeSheetLevelObj* moved = order->GetLevelPtr(2u);
    AS_CellIterator cursor = Cursor();
    std::vector<DopeSheetLevelId> ids{moved->GetLevelId()};
    NotificationSpy grid;
    // With seven elements, taking the one at 2 out moves the parent from 5 to 4 and its child from
    // 6 to 5, so the moved element ends at 6. Landing right behind the target alone would put it
    // between parent and child.
    DC_SwitchLevelCommand down(project.get(), true, cursor, ids, 2, Index(parent), &grid, scene->GetDopeSheetId());
    const CommandRoundTrip trip = RunCommandRoundTrip(Undo(), down, stored(), "Reorder Element");
    EXPECT_NE(trip.before, trip.after);
    EXPECT_EQ(Index(moved), Index(child) + 1) << "after the target and its children";
    EXPECT_EQ(order->GetParentIdx(Index(child)), Index(parent));
    EXPECT_EQ(spy.kinds.back(), Kind::CompositionOrderChanged);

    // The round trip leaves the move done, so it is undone here to give the second move the
    // starting order again.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Index(moved), 2);
    AS_DopeSheetLevelObj* atTwo = order->GetLevelPtr(2u);
    AS_DopeSheetLevelObj* low = order->GetLevelPtr(4u);
    std::vector<DopeSheetLevelId> lowIds{low->GetLevelId()};
    // Moving up puts the element at the target index itself: from 4 to 2, which pushes the one
    // that stood at 2 to 3.
    DC_SwitchLevelCommand up(project.get(), true, cursor, lowIds, 4, 2, nullptr, scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), up, stored(), "Reorder Element");
    EXPECT_EQ(Index(low), 2) << "in front of the element at 2";
    EXPECT_EQ(Index(atTwo), 3);
}

TEST_F(ElementOrder, HidingColumnsMovesTheCursorBesideThem)
{
    const auto columnId = [this](int column) { return order->GetVisibleLevelId(AS_COVisIdx::ColumnGroup, column); };
    ASSERT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 7);
    // Column numbers close up when a column is hidden, so the ids are noted while all seven show.
    // The cursor checks below compare against these first numbers.
    std::vector<DopeSheetLevelId> columns;
    for (int c = 0; c < 7; ++c)
        columns.push_back(columnId(c));
    AS_CellIterator cursor = Cursor();
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();

    DC_ShowLevelCommand hide45(project.get(), false, {columnId(4), columnId(5)}, false, cursor, sceneId);
    RunCommandRoundTrip(Undo(), hide45, stored(), "Hide Columns");
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 5);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), columns[2]);
    EXPECT_EQ(spy.kinds.back(), Kind::CompositionOrderChanged) << "always notified";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 7);

    DC_ShowLevelCommand hide1(project.get(), true, {columnId(1)}, false, cursor, sceneId);
    // Execute performs the command and returns its inverse, which the caller owns. Running show1
    // brings column 1 back and yields a hide command again, which is held here but not run.
    std::unique_ptr<UT_Command> show1(hide1.Execute());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), columns[0]);
    std::unique_ptr<UT_Command> rehide(show1->Execute());
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 7);

    // Columns 0 to 5 go in one command, so no neighbour inside the hidden range can take the
    // cursor and column 6 must.
    std::vector<DopeSheetLevelId> allButLast;
    for (int c = 0; c < 6; ++c)
        allButLast.push_back(columnId(c));
    DC_ShowLevelCommand hideMost(project.get(), true, allButLast, false, cursor, sceneId);
    std::unique_ptr<UT_Command> showMost(hideMost.Execute());
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 1);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), columns[6]) << "the one column left";
    std::unique_ptr<UT_Command> again(showMost->Execute());
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 7);
}

} // namespace
