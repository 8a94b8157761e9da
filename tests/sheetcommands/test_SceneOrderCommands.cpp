// Moving scenes in the project's list and showing or hiding them.
#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "sheetcommands/DC_SceneOrderCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Three scenes with one-letter names, so that their order can be read as a string such as "ABC".
class SceneOrder : public ::testing::Test, public SheetProject {
protected:
    SceneOrder()
    {
        scene->Rename(UT_String("A"));
        AddScene("B");
        AddScene("C");
        spy.Clear();
    }
    std::string Names() const
    {
        std::string names;
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            names += each->GetName().utf8();
        return names;
    }
};

TEST_F(SceneOrder, MovesAndTheirInversesAsATable)
{
    // from is a scene's index before the move, to is a gap between scenes, from 0 before the first
    // to 3 after the last. Moving forward, the scene lands at to - 1 and the inverse goes back to
    // gap from: 0 to 3 gives 2 to 0. Otherwise it lands at to and the inverse aims at gap from +
    // 1: 2 to 0 gives 0 to 3.
    struct Case {
        unsigned from, to;
        const char* after;
        unsigned inverseFrom, inverseTo;
    };
    const Case cases[] = {
        {0, 3, "BCA", 2, 0}, // the first to the end
        {2, 0, "CAB", 0, 3}, // the last to the front
        {0, 2, "BAC", 1, 0},
        {2, 1, "ACB", 1, 3},
        {1, 1, "ABC", 1, 2}, // gap from: nothing moves
        {1, 2, "ABC", 1, 1}, // gap from + 1: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to gap " + std::to_string(c.to));
        // The inverse at the end of the previous case must have restored the order. If it did not,
        // the test stops here, as later cases would start from a wrong list.
        ASSERT_EQ(Names(), "ABC");
        spy.Clear();
        // Fetched before the move, since afterwards index c.from may hold another scene.
        CDopeSheetObj* moved = project->GetDopeSheetOrder()[c.from];
        NotificationSpy manager; // the scene manager that moved it
        DC_ReorderScene reorder(project.get(), c.from, c.to, &manager);
        // Executed directly and not through the undo history, so that the inverse can be
        // inspected. The caller owns the returned command.
        std::unique_ptr<UT_Command> inverse(reorder.Execute());
        ASSERT_NE(inverse, nullptr);
        EXPECT_EQ(Names(), c.after);
        auto* back = dynamic_cast<DC_ReorderScene*>(inverse.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetFrom(), c.inverseFrom);
        EXPECT_EQ(back->GetTo(), c.inverseTo);
        // This holds for the two cases where nothing moves as well: they return an inverse and
        // send one SceneReordered like the others.
        ASSERT_EQ(spy.records.size(), 1u);
        EXPECT_EQ(spy.records[0].m_kind, Kind::SceneReordered);
        EXPECT_EQ(spy.records[0].m_scene, moved);
        std::unique_ptr<UT_Command> again(inverse->Execute());
        EXPECT_EQ(Names(), "ABC");
    }
}

TEST_F(SceneOrder, ReorderRoundTripsAndAPositionPastTheListIsRefused)
{
    DC_ReorderScene reorder(project.get(), 0, 3, nullptr);
    const CommandRoundTrip trip = RunCommandRoundTrip(Undo(), reorder, [this] { return Stored(); }, "Reorder Scene");
    // Without a real change, equal bytes after undo would prove nothing.
    EXPECT_NE(trip.before, trip.after);
    EXPECT_EQ(Names(), "BCA");

    const size_t steps = Undo().GetUndoCount();
    // With three scenes, indexes run to 2 and gaps to 3, so 3 and 4 are the first values past each
    // limit.
    for (auto [from, to] : {std::pair{3u, 0u}, std::pair{0u, 4u}}) {
        DC_ReorderScene refused(project.get(), from, to, nullptr);
        EXPECT_FALSE(Undo().ExecuteCommand(&refused, UT_String("Reorder Scene")));
        EXPECT_TRUE(refused.ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), steps);
    }
    EXPECT_EQ(Names(), "BCA");
}

TEST_F(SceneOrder, VisibilityToggledTwiceIsAsBeforeWithTwoNotifications)
{
    CDopeSheetObj* b = project->GetDopeSheetOrder()[1];
    // The starting state is read, not assumed, because the command flips whatever it finds.
    const bool visible = b->IsVisible();
    DC_ToggleSceneVisibility toggle(project.get(), b->GetDopeSheetId());
    EXPECT_EQ(toggle.GetSize(), sizeof(DC_ToggleSceneVisibility));
    std::unique_ptr<UT_Command> inverse(toggle.Execute());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(b->IsVisible(), !visible);
    // The inverse of a toggle flips the same scene again, which brings back the first state and
    // sends a second notification.
    std::unique_ptr<UT_Command> again(inverse->Execute());
    EXPECT_EQ(b->IsVisible(), visible);
    ASSERT_EQ(spy.records.size(), 2u);
    for (const AS_DopeSheetUpdateData& record : spy.records) {
        EXPECT_EQ(record.m_kind, Kind::SceneVisibilityChanged);
        EXPECT_EQ(record.m_scene, b);
    }

    // The same command object has already been executed once above, so it must not depend on being
    // run a single time.
    RunCommandRoundTrip(Undo(), toggle, [this] { return Stored(); }, "Hide Scene");
    DC_ToggleSceneVisibility missing(project.get(), AS_DopeSheetId(99));
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(Undo().ExecuteCommand(&missing, UT_String("Hide Scene")));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

} // namespace
