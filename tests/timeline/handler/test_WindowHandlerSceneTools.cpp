// The scene-planning tool manager holds the timeline's command handler as
// the application hands it over (as the shell's timeline handler) and
// forwards Select All, Deselect and Delete through it while no motion point
// is selected: the timeline's selection and cells change as if chosen there.

#include "timeline/handler/HandlerFixture.h"

#include "scenetools/manager/SP_ScenePlanningToolManager.h"

namespace {

using WindowHandlerSceneTools = HandlerTest;

} // namespace

TEST_F(WindowHandlerSceneTools, SelectDeselectAndDeleteReachTheTimelineThroughTheSceneTools)
{
    SP_ScenePlanningToolManager manager(scene->project.get(), settings.get());
    TL_TimelineCommandHandlerInterface* asHanded = handler.get();
    manager.SetTimelineCommandHandler(asHanded);
    ASSERT_EQ(manager.GetTimelineCommandHandler(), static_cast<TL_TimelineCommHandlerQTIntr*>(handler.get()));

    Select(std::vector<int>{}, 0);
    GUT_CmdUI deselect;
    manager.updateDeselect(&deselect);
    EXPECT_FALSE(deselect.IsEnabled());
    manager.selectAll();
    list().Update(true);
    EXPECT_EQ(Selection(), "0 1 2 3 4 5 6 7 8 current 0");
    manager.updateDeselect(&deselect);
    EXPECT_TRUE(deselect.IsEnabled());
    manager.deselect();
    EXPECT_EQ(Selection(), "current -1");

    // Delete: the selected cells of the drawing are emptied, as one step.
    const int a = Index(scene->vector);
    SelectCells(a, 1, 2);
    GUT_CmdUI clear;
    manager.OnUpdateClear(&clear);
    EXPECT_TRUE(clear.IsEnabled());
    Edit([&] { manager.OnClear(); }, "&Delete Cell");
    EXPECT_EQ(A(0, 7), "0 - - 2 2 2 - 3");

    // Nothing selected: nothing to delete.
    Deselect();
    manager.OnUpdateClear(&clear);
    EXPECT_FALSE(clear.IsEnabled());

    // Handed nothing, the manager forwards nothing.
    manager.SetTimelineCommandHandler(nullptr);
    EXPECT_EQ(manager.GetTimelineCommandHandler(), nullptr);
    manager.selectAll();
    EXPECT_EQ(Selection(), "current -1");
}
