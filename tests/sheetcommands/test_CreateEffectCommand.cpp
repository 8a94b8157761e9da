// Effect elements with their parameter elements, made and undone as one step.
#include "SheetTestSupport.h"

#include "document/elements/FX_Effects.h"
#include "sheetcommands/DC_CreateEffectCommand.h"

#include <gtest/gtest.h>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Creates effects through the undo manager and checks the sheet by the ids the command reports.
// The fixture adds one element named "Shadow", makes its scene the current one and clears the spy,
// so the spy holds nothing from the setup when a test begins. A successful creation sends one
// record, whose ids are then looked up in the scene's order after the command, after undo and
// after redo. A failed creation has to leave the order's size, the undo count and the spy
// untouched.
class CreateEffect : public ::testing::Test, public SheetProject {
protected:
    CreateEffect()
    {
        AddVector("Shadow");
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
};

TEST_F(CreateEffect, TwoEffectsGetNewNamesTheirParametersUnderThemAndOneUndo)
{
    // The requested name is already taken by the fixture's element, so both effects have to end up
    // with another one.
    DC_CreateEffectCommand create(project.get(), true, UT_String("Shadow"), 2, FX_Factory::kClip,
                                  AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&create, UT_String("Add an Element")));
    ASSERT_EQ(spy.records.size(), 1u) << "one notification listing all";
    // A copy, so the ids stay usable whatever undo and redo add to the spy later.
    const AS_DopeSheetUpdateData made = spy.records[0];
    EXPECT_EQ(made.m_kind, Kind::LevelsCreated);
    // Per effect: the effect element, then its one parameter element ("Mask").
    ASSERT_EQ(made.m_levelIds.size(), 4u);
    ASSERT_EQ(made.m_commonLevelIds.size(), 4u);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    std::vector<UT_String> names;
    // The ids come in pairs with the effect first: effects at 0 and 2, their parameters at 1 and
    // 3.
    for (size_t effect : {0u, 2u}) {
        AS_DopeSheetLevelObj* level = scene->GetLevelPtr(made.m_levelIds[effect]);
        AS_DopeSheetLevelObj* parameter = scene->GetLevelPtr(made.m_levelIds[effect + 1]);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(level->GetLevelType().Get(), AS_DopeSheetLevelType::kEffect);
        EXPECT_EQ(parameter->GetLevelType().Get(), AS_DopeSheetLevelType::kParamGroup);
        EXPECT_EQ(parameter->GetLevelName(), UT_String("Mask"));
        const int p = order->GetIdxFromLevelId(parameter->GetLevelId());
        EXPECT_EQ(order->GetParentIdx(p), order->GetIdxFromLevelId(level->GetLevelId()));
        EXPECT_TRUE(order->IsSceneVisible(p));
        names.push_back(level->GetLevelName());
    }
    EXPECT_NE(names[0], UT_String("Shadow"));
    EXPECT_NE(names[1], UT_String("Shadow"));
    EXPECT_NE(names[0], names[1]);

    ASSERT_EQ(Undo().GetUndoCount(), 1u);
    ASSERT_TRUE(Undo().Undo());
    // A negative index means that the order does not hold the id.
    for (const DopeSheetLevelId& id : made.m_levelIds)
        EXPECT_LT(order->GetIdxFromLevelId(id), 0) << "one undo removes all";
    // Redo has to bring the elements back under the ids of the first run, because those are looked
    // up again.
    ASSERT_TRUE(Undo().Redo());
    for (const DopeSheetLevelId& id : made.m_levelIds)
        EXPECT_GE(order->GetIdxFromLevelId(id), 0);
}

TEST_F(CreateEffect, AFailedCreationLeavesNothingAndKeepsTheHistory)
{
    // One successful step first: a failure that added a step or cleared the history would then
    // show as a count of 2 or 0.
    DC_CreateEffectCommand first(project.get(), true, UT_String("Tint"), 1, FX_Factory::kColorTransform,
                                 AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0), scene->GetDopeSheetId());
    ASSERT_TRUE(Undo().ExecuteCommand(&first, UT_String("Add an Element")));
    const int before = scene->GetSPCompositionOrder()->GetSize();
    spy.Clear();
    // The first command has to fail on its effect type and the second on its scene id, both
    // without a partial result.
    DC_CreateEffectCommand unknown(project.get(), true, UT_String("Odd"), 2, 5,
                                   AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0), scene->GetDopeSheetId());
    DC_CreateEffectCommand missing(project.get(), true, UT_String("Odd"), 1, FX_Factory::kClip,
                                   AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0), AS_DopeSheetId(99));
    for (DC_CreateEffectCommand* command : {&unknown, &missing}) {
        EXPECT_FALSE(Undo().ExecuteCommand(command, UT_String("Add an Element")));
        EXPECT_TRUE(command->ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), 1u);
    }
    EXPECT_EQ(scene->GetSPCompositionOrder()->GetSize(), before);
    EXPECT_TRUE(spy.kinds.empty());
}

} // namespace
