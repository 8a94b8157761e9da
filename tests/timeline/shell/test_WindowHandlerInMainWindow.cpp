// In the program's main window the scene-planning tool manager holds the
// timeline's command handler, so the scene's Select All Cells and Deselect
// Cells actions select in the docked timeline.

#include "timeline/shell/DockedTimeline.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"

// Runs both scene actions through the program's accelerators and reads the result from the docked
// timeline's own layer list, which shows that the tool manager and the timeline share one handler.
TEST(WindowHandlerInMainWindow, TheSceneToolsSelectAndDeselectInTheTimelineThroughItsHandler)
{
    TL_WebVorlTimeline* timeline = nullptr;
    ShowDockedTimeline(timeline);
    ASSERT_NE(timeline, nullptr);
    GUT_ActionTarget target("ScenePlanningToolManager");
    // Resolving the target fills in the object that GetObject returns below.
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    auto* manager = dynamic_cast<SP_ScenePlanningToolManager*>(target.GetObject());
    ASSERT_NE(manager, nullptr);
    auto* handler = dynamic_cast<TL_TimelineCommandHandlerQT*>(ShellApp()->TimelineCommandHandler());
    ASSERT_NE(handler, nullptr);
    // The cast to the base type makes both sides pointers of the type the manager holds.
    EXPECT_EQ(manager->GetTimelineCommandHandler(), static_cast<TL_TimelineCommHandlerQTIntr*>(handler));

    TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
    list.Update(true);
    // With no layers, selecting all would select none and the comparison below would prove
    // nothing.
    ASSERT_GT(list.GetNumberOfInternalLayers(), 0);
    // Clears whatever an earlier test may have left selected.
    list.DeselectAll();
    UI_Accelerators* accelerators = ShellApp()->GetAccelerators();
    ASSERT_NE(accelerators, nullptr);
    GUT_Action* selectAll = accelerators->GetAction("OnSceneSelectAll");
    GUT_Action* deselect = accelerators->GetAction("OnSceneDeselect");
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(deselect, nullptr);
    // The enabled state is worked out on request, so validateAction comes before each isEnabled
    // and again after the selection has changed.
    deselect->validateAction();
    EXPECT_FALSE(deselect->isEnabled()) << "nothing selected in the timeline";
    selectAll->validateAction();
    ASSERT_TRUE(selectAll->isEnabled());
    selectAll->activateAction();
    EXPECT_EQ(list.GetInternalSelection().GetNumberOfLayers(), list.GetNumberOfInternalLayers());
    deselect->validateAction();
    ASSERT_TRUE(deselect->isEnabled());
    deselect->activateAction();
    EXPECT_EQ(list.GetInternalSelection().GetNumberOfLayers(), 0);
}
