// Creating elements beside a target, and a peg that becomes the target's parent.
#include "SheetTestSupport.h"

#include "sheetcommands/DC_LevelCommands.h"

#include <gtest/gtest.h>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Creates elements next to a target and checks where they land in the scene's order. The fixture
// builds "Parent" with "Target" under it, and "Other" beside them, then clears the spy. The tests
// take the new ids from the one notification sent and turn them into indices again after each
// step, since inserting or removing elements can shift positions. Undo has to restore the former
// parent links as well as remove what was made.
class CreateLevels : public ::testing::Test, public SheetProject {
protected:
    CreateLevels()
    {
        parent = AddVector("Parent");
        target = AddVector("Target");
        other = AddVector("Other");
        order = scene->GetSPCompositionOrder();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(order->ChangeParent(Index(target), Index(parent)));
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
    // The result is negative for an element that is not in the order, which the tests take as the
    // sign of its removal.
    int Index(const AS_DopeSheetLevelObj* level) const { return order->GetIdxFromLevelId(level->GetLevelId()); }
    int Index(const DopeSheetLevelId& id) const { return order->GetIdxFromLevelId(id); }
    AS_COVisIdx Column(const AS_DopeSheetLevelObj* level) const
    {
        return order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
    }

    AS_VectorGraphicLevelObj* parent = nullptr;
    AS_VectorGraphicLevelObj* target = nullptr;
    AS_VectorGraphicLevelObj* other = nullptr;
    AS_SPCompositionOrder* order = nullptr;
};

TEST_F(CreateLevels, NewElementsGoUnderTheTargetsParentBesideItAndOneUndoRemovesThem)
{
    DC_CreateLevelCommand create(project.get(), true, 2, UT_String("Target"),
                                 AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing), false, Column(target), 0,
                                 scene->GetDopeSheetId(), true);
    ASSERT_TRUE(Undo().ExecuteCommand(&create, UT_String("Add new Elements")));
    ASSERT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records[0].m_kind, Kind::LevelsCreated);
    // Copied before the undo, so that the ids can still be looked up once the elements are gone.
    const std::vector<DopeSheetLevelId> made = spy.records[0].m_levelIds;
    ASSERT_EQ(made.size(), 2u);
    for (const DopeSheetLevelId& id : made) {
        AS_DopeSheetLevelObj* level = scene->GetLevelPtr(id);
        ASSERT_NE(level, nullptr);
        EXPECT_NE(level->GetLevelName(), UT_String("Target")) << "a name of its own";
        EXPECT_EQ(order->GetParentIdx(Index(id)), Index(parent));
        // A smaller index is further in front. With both new elements there, the target's own
        // index is at least 2, so it is looked up anew here.
        EXPECT_LT(Index(id), Index(target)) << "in front of the target";
    }
    ASSERT_TRUE(Undo().Undo());
    for (const DopeSheetLevelId& id : made)
        EXPECT_LT(Index(id), 0);
    EXPECT_EQ(order->GetParentIdx(Index(target)), Index(parent));

    // Read after the undo, so the failing command is measured against the history as it stands
    // now.
    const size_t steps = Undo().GetUndoCount();
    DC_CreateLevelCommand missing(project.get(), true, 1, UT_String("X"),
                                  AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing), false, Column(target),
                                  0, AS_DopeSheetId(99), true);
    EXPECT_FALSE(Undo().ExecuteCommand(&missing, UT_String("Add an Element")));
    EXPECT_TRUE(missing.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(CreateLevels, UndoingAPegMadeParentPutsTheTargetBackUnderItsFormerParent)
{
    const int size = order->GetSize();
    // The chain goes from Parent, Target to Parent, Peg, Target: the peg takes the target's place
    // and the target moves one level down.
    DC_CreateLevelReparentCommand create(project.get(), true, UT_String("Peg"),
                                         AS_DopeSheetLevelType(AS_DopeSheetLevelType::kPeg), Column(target), 10,
                                         AS_CellIterator(scene, order), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&create, UT_String("Add new Elements")));
    ASSERT_EQ(spy.records.size(), 1u);
    ASSERT_EQ(spy.records[0].m_levelIds.size(), 1u);
    const DopeSheetLevelId peg = spy.records[0].m_levelIds[0];
    ASSERT_GE(Index(peg), 0);
    EXPECT_EQ(order->GetParentIdx(Index(target)), Index(peg)) << "the target hangs under the new peg";
    EXPECT_EQ(order->GetParentIdx(Index(peg)), Index(parent)) << "the peg took the target's place";

    ASSERT_TRUE(Undo().Undo());
    EXPECT_LT(Index(peg), 0);
    // Undo has two things to do, taking out the peg and hanging the target back under its former
    // parent; the size alone would not show the second.
    EXPECT_EQ(order->GetParentIdx(Index(target)), Index(parent));
    EXPECT_EQ(order->GetSize(), size);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_GE(Index(peg), 0);
}

} // namespace
