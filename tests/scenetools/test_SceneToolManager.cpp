// The scene tool manager without windows: how the library installs it, the
// tool choice (selection, inactive tools, the effect exchange, the rotate
// cycle, the hints for timeline keys), the notifications it follows, the
// timeline handler and the tool commands reached by name.
#include "SceneCommandTestSupport.h"
#include "SceneToolTestSupport.h"
#include "views/ToolTestSupport.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "render/VL_View.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/manager/TL_TimelineCommHandlerQTIntr.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using M = SP_ScenePlanningToolManager;

// A scene view that writes its repaints to a log.
class LoggingSceneView : public CSceneViewInterface {
public:
    LoggingSceneView(std::string name, VL_View* parameters, Strings* log)
        : name(std::move(name)), parameters(parameters), log(log)
    {
    }
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override { log->push_back("invalidate " + name); }
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return parameters.get(); }
    bool BuildPickingCanvas() override { return false; }
    CScenePickableInterface* PerformPicking(const UT_Point&, bool) override { return nullptr; }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override {}
    void Repaint() override {}

    std::string name;
    std::unique_ptr<VL_View> parameters;
    Strings* log;
};

class TimelineHandler : public TL_TimelineCommHandlerQTIntr {
public:
    void SetTimeline(TL_TimelineInterface*) override {}
    void SetDopeSheet(CDopeSheetObj*) override {}
    void OnDelete() override { calls.push_back("delete"); }
    bool IsDeletePossible() override { return true; }
    void OnSelectAll() override { calls.push_back("select all"); }
    void OnDeselectAll() override { calls.push_back("deselect all"); }
    void OnUpdateDeselectAll(GUT_CmdUI* cmd) override
    {
        calls.push_back("update deselect");
        cmd->SetEnabled(layers);
    }
    Strings calls;
    bool layers = false;
};

// Only the plain handler interface, as a timeline without the scene part.
class PlainTimelineHandler : public TL_TimelineCommandHandlerInterface {
public:
    void SetTimeline(TL_TimelineInterface*) override {}
    void SetDopeSheet(CDopeSheetObj*) override {}
};

// Counts the selection notices of the cell cursor.
class SelectionNotes : public AS_CellIteratorObserverInterface {
public:
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        if (data.m_state == AS_CellIteratorObserverData::SelectionChanged && data.m_value == -1)
            ++count;
    }
    int count = 0;
};

class SceneToolManager : public SceneCommandTest {
protected:
    void SetUp() override
    {
        SceneCommandTest::SetUp();
        tools = std::make_unique<RecordingSceneToolTable>();
        manager = std::make_unique<M>(project.get(), settings.get());
        tools->Take();
    }
    void TearDown() override
    {
        manager.reset();
        tools.reset();
        SceneCommandTest::TearDown();
    }
    RecordingSceneTool* Tool(int n) const { return RecordingSceneToolTable::Of(*manager, n); }
    // The cell cursor selects the level; its observers hear it.
    void Select(AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }
    void AttachViews()
    {
        cameraView = new LoggingSceneView("camera", new VL_CameraView, &viewLog);
        topView = new LoggingSceneView("top", new VL_TopView, &viewLog);
        sideView = new LoggingSceneView("side", new VL_SideView, &viewLog);
        views.emplace_back(cameraView);
        views.emplace_back(topView);
        views.emplace_back(sideView);
        manager->SetCameraView(cameraView);
        manager->SetTopView(topView);
        manager->SetSideView(sideView);
    }

    std::unique_ptr<RecordingSceneToolTable> tools;
    std::unique_ptr<M> manager;
    Strings viewLog;
    std::vector<std::unique_ptr<LoggingSceneView>> views;
    LoggingSceneView* cameraView = nullptr;
    LoggingSceneView* topView = nullptr;
    LoggingSceneView* sideView = nullptr;
};

TEST_F(SceneToolManager, TheLibraryInstallsOneManagerPerProjectAsTheSceneTwin)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.twinToolManagers.has_value());
    ASSERT_TRUE(factory.twinToolManagers->newScenePlanning);
    std::unique_ptr<VZS_ToolManager> made(factory.twinToolManagers->newScenePlanning(project.get(), settings.get()));
    auto* scene = dynamic_cast<SP_ScenePlanningToolManager*>(made.get());
    ASSERT_NE(scene, nullptr);
    // What the views and the shell ask of it.
    EXPECT_EQ(dynamic_cast<CSceneToolManagerInterface*>(made.get()), static_cast<CSceneToolManagerInterface*>(scene));
    EXPECT_EQ(dynamic_cast<SP_ScenePlanningToolManagerInterface*>(made.get())->GetSettingsMgr(), settings.get());
    EXPECT_EQ(scene->GetAnimationSet(), project.get());
    EXPECT_EQ(scene->objectName(), QString("ScenePlanningToolManager"));
    // A second manager (another project) is a manager of its own.
    std::unique_ptr<VZS_ToolManager> other(factory.twinToolManagers->newScenePlanning(project.get(), settings.get()));
    EXPECT_NE(other.get(), made.get());
}

TEST_F(SceneToolManager, MenuActionsNamingTheTargetReachItsSlots)
{
    GUT_ActionTarget target("ScenePlanningToolManager");
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), manager.get());

    GUT_NullTarget::PerformAction(target.GetObject(), "1OnSceneZoomTool()");
    EXPECT_EQ(manager->GetCurrentToolID(), M::kZoom);
    EXPECT_TRUE(manager->IsCurrentToolManager());
    GUT_CmdUI zoom;
    GUT_NullTarget::ValidateAction(target.GetObject(), "1OnSceneZoomTool()", "1OnUpdateSceneZoomTool(GUT_CmdUI*)", zoom);
    EXPECT_TRUE(zoom.IsChecked());
    EXPECT_TRUE(zoom.IsCheckedInMenu());
    GUT_CmdUI grabber;
    GUT_NullTarget::ValidateAction(target.GetObject(), "1OnSceneGrabberTool()",
                                   "1OnUpdateSceneGrabberTool(GUT_CmdUI*)", grabber);
    EXPECT_FALSE(grabber.IsChecked());

    // Gone with the manager.
    manager.reset();
    GUT_ActionTarget again("ScenePlanningToolManager");
    EXPECT_FALSE(GUT_ActionTargetList::GetInstance()->ResolveTarget(again) && again.GetObject());
}

TEST_F(SceneToolManager, ConstructionMakesTheTenToolsAndSelectsTheStaticTransformTool)
{
    manager.reset();
    tools->Take();
    // The tools are made in a fixed order: recorded by their makers.
    Strings made;
    SP_ToolTable::Rows rows;
    for (int n = 1; n <= 10; ++n)
        rows[n] = [&made, n, this]() -> SP_CanvasTool* {
            made.push_back(std::to_string(n));
            return new RecordingSceneTool(n, &tools->log);
        };
    SP_ToolTable::Instance().SetRows(rows);
    manager = std::make_unique<M>(project.get(), settings.get());
    EXPECT_EQ(made, (Strings{"1", "2", "3", "10", "4", "5", "6", "7", "9", "8"}));
    EXPECT_EQ(tools->Take(), (Strings{"3 enter"}));
    EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    EXPECT_EQ(manager->GetCurrentTool(), Tool(3));
    EXPECT_EQ(manager->GetSelectedTool(), Tool(3));
    EXPECT_EQ(Tool(3)->GetSettingsMgr(), settings.get());
    EXPECT_FALSE(manager->IsOverrideActive());
    EXPECT_FALSE(manager->IsDragging());
    EXPECT_FALSE(manager->IsInteractivePlayback());
    EXPECT_EQ(manager->GetCurrentView(), nullptr);
    EXPECT_EQ(manager->GetCameraView(), nullptr);
    ASSERT_EQ(manager->GetToolGroups().size(), 1u);
    EXPECT_EQ(manager->GetToolGroups()[0].GetToolAt(0), M::kRotate);
    EXPECT_EQ(manager->GetToolGroups()[0].GetToolAt(1), M::kSkew);
    EXPECT_EQ(manager->GetToolGroups()[0].GetToolAt(2), M::kRotate);
    EXPECT_EQ(manager->GetToolGroups()[0].GetToolIndex(M::kZoom), -1);

    // The context: filled once with the project's parts, the view parts
    // empty, the camera view's kind.
    const SP_ToolContext& context = manager->GetToolContext();
    EXPECT_EQ(context.m_project, project.get());
    EXPECT_EQ(context.m_undoManager, project->GetUndoRedoManager());
    EXPECT_EQ(context.m_settings, settings.get());
    EXPECT_EQ(context.m_toolManager, manager.get());
    EXPECT_EQ(context.m_viewType, 1);
    EXPECT_EQ(context.m_viewParameters, nullptr);
    EXPECT_EQ(context.m_renderContext, nullptr);
    EXPECT_EQ(context.m_canvas, nullptr);
    EXPECT_EQ(context.m_delegationMode, 0);
}

TEST_F(SceneToolManager, TheManagerFollowsThreeChannelsUntilItGoes)
{
    manager.reset();
    const size_t cursor = AS_GlobalCellIteratorObservable.GetObserverCount();
    const size_t document = project->GetDopeSheetNotifProxy()->GetObserverCount();
    const size_t settingsCount = settings->GetObserverCount();
    manager = std::make_unique<M>(project.get(), settings.get());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetObserverCount(), cursor + 1);
    EXPECT_EQ(project->GetDopeSheetNotifProxy()->GetObserverCount(), document + 1);
    EXPECT_EQ(settings->GetObserverCount(), settingsCount + 1);
    manager.reset();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetObserverCount(), cursor);
    EXPECT_EQ(project->GetDopeSheetNotifProxy()->GetObserverCount(), document);
    EXPECT_EQ(settings->GetObserverCount(), settingsCount);
}

TEST_F(SceneToolManager, SelectingAToolTable)
{
    AttachViews();
    struct Row {
        const char* name;
        int from;
        int select;
        int current; // the tool object's number; 0 none
        Strings log;
        bool repaint;
    };
    const std::vector<Row> rows = {
        {"another tool", 3, 4, 4, {"3 reset", "3 exit", "4 enter"}, true},
        {"the same tool", 4, 4, 4, {}, false},
        {"select is inactive under static transform", 3, 1, 0, {"3 reset", "3 exit"}, true},
        {"select is inactive under transform", 2, 1, 0, {"2 reset", "2 exit"}, true},
        {"select is active under rotate", 4, 1, 1, {"4 reset", "4 exit", "1 enter"}, true},
        {"an unknown number", 5, 11, 0, {"5 reset", "5 exit"}, true},
        {"from no tool", 11, 6, 6, {"6 enter"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->SelectTool(static_cast<M::ToolEnum>(row.from));
        tools->Take();
        viewLog.clear();
        QSignalSpy selected(manager.get(), &DT_ToolManager::ToolSelected);
        EXPECT_TRUE(manager->SelectTool(static_cast<M::ToolEnum>(row.select)));
        EXPECT_EQ(tools->Take(), row.log);
        EXPECT_EQ(manager->GetCurrentToolID(), row.select);
        EXPECT_EQ(manager->GetCurrentTool(), row.current ? Tool(row.current) : nullptr);
        EXPECT_EQ(manager->GetSelectedTool(), manager->GetCurrentTool());
        EXPECT_EQ(selected.count(), 1);
        EXPECT_EQ(viewLog, row.repaint ? (Strings{"invalidate top", "invalidate side", "invalidate camera"})
                                       : Strings{});
    }
    // With no tool, messages, keys and cursors are ignored.
    manager->SelectTool(M::kStaticTransform);
    manager->SelectTool(M::kSelect);
    ASSERT_EQ(manager->GetCurrentTool(), nullptr);
    tools->Take();
    const UT_Point p(10, 10);
    float pressure = 1;
    EXPECT_FALSE(manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &p, &pressure, 1,
                                            PL_Window()));
    EXPECT_FALSE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Left), false, UT_String()));
    EXPECT_TRUE(tools->Take().empty());
}

TEST_F(SceneToolManager, AToolMissingFromTheTableIsInactive)
{
    manager.reset();
    tools.reset();
    tools = std::make_unique<RecordingSceneToolTable>(std::vector<int>{1, 2, 4, 8, 9});
    manager = std::make_unique<M>(project.get(), settings.get());
    // The initial tool has no object: nothing is current.
    EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    EXPECT_EQ(manager->GetCurrentTool(), nullptr);
    EXPECT_FALSE(manager->ToolShouldBeActive(M::kStaticTransform));
    EXPECT_FALSE(manager->ToolShouldBeActive(M::kScale));
    EXPECT_TRUE(manager->ToolShouldBeActive(M::kGrabber));
    // The number counts, not the object: select stays inactive under 3.
    EXPECT_FALSE(manager->ToolShouldBeActive(M::kSelect));
    manager->SelectTool(M::kGrabber);
    EXPECT_EQ(manager->GetCurrentTool(), Tool(8));
    EXPECT_TRUE(manager->ToolShouldBeActive(M::kSelect));
}

TEST_F(SceneToolManager, AnEffectSelectedUnderTheStaticTransformToolBringsTheShadowTool)
{
    AttachViews();
    // Static transform: an effect brings tool 10, a peg brings 3 back.
    manager->SelectTool(M::kStaticTransform);
    tools->Take();
    viewLog.clear();
    Select(shadowLevel);
    EXPECT_EQ(manager->GetCurrentToolID(), M::kDropShadow);
    EXPECT_EQ(manager->GetCurrentTool(), Tool(10));
    EXPECT_EQ(tools->Take(), (Strings{"3 reset", "3 exit", "10 enter", "10 refresh"}));
    EXPECT_FALSE(viewLog.empty());
    Select(peg);
    EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    EXPECT_EQ(tools->Take(), (Strings{"10 reset", "10 exit", "3 enter", "3 refresh"}));

    // Transform: no exchange; the tool is selected again (signal only).
    manager->SelectTool(M::kTransform);
    tools->Take();
    viewLog.clear();
    QSignalSpy selected(manager.get(), &DT_ToolManager::ToolSelected);
    Select(shadowLevel);
    EXPECT_EQ(manager->GetCurrentToolID(), M::kTransform);
    EXPECT_EQ(tools->Take(), (Strings{"2 refresh"}));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(viewLog.empty());

    // The static-transform command picks the shadow tool for an effect, and
    // its item stays checked.
    manager->OnStaticTransformTool();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kDropShadow);
    GUT_CmdUI item;
    manager->OnUpdateStaticTransformTool(&item);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_TRUE(item.IsChecked());
}

TEST_F(SceneToolManager, FrameAndModelChangesRefreshTheToolOnly)
{
    struct Row {
        const char* name;
        std::function<void()> notify;
        bool refreshes;
    };
    auto cursor = [](AS_CellIteratorObserverData::State state) {
        return [state] {
            AS_CellIteratorObserverData data(state);
            AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        };
    };
    auto document = [this](int category, AS_DopeSheetUpdateData::enNotifKind kind) {
        return [this, category, kind] {
            AS_DopeSheetUpdateData data;
            data.m_category = category;
            data.m_kind = kind;
            data.m_scene = scene;
            project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);
        };
    };
    using D = AS_DopeSheetUpdateData;
    const std::vector<Row> rows = {
        {"frame moved", cursor(AS_CellIteratorObserverData::FrameMoved), true},
        {"scene reset", cursor(AS_CellIteratorObserverData::SceneReset), true},
        {"playback tick", cursor(AS_CellIteratorObserverData::PlaybackTick), true},
        {"playback step", cursor(AS_CellIteratorObserverData::PlaybackStep), true},
        {"playback stopped", cursor(AS_CellIteratorObserverData::PlaybackStopped), true},
        {"page element picked", cursor(AS_CellIteratorObserverData::PageElementPicked), false},
        {"timing changed", document(D::TimingCategory, D::TimingChanged), true},
        {"cells removed", document(D::TimingCategory, D::CellsRemoved), true},
        {"other timing kind", document(D::TimingCategory, D::CellNoteChanged), false},
        {"peg changed", document(D::ScenePlanningCategory, D::PegChanged), true},
        {"element moved", document(D::ScenePlanningCategory, D::ElementMoved), true},
        {"scene-planning while the scene changes", document(D::ScenePlanningCategory, D::CurrentSceneChanging),
         false},
        {"a level renamed", document(D::LevelCategory, D::LevelRenamed), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tools->Take();
        row.notify();
        EXPECT_EQ(tools->Take(), row.refreshes ? Strings{"3 refresh"} : Strings{});
        EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    }
}

TEST_F(SceneToolManager, TheCameraCommandRepointsTheThreeViews)
{
    AttachViews();
    manager->SetCurrentCamera(nullptr);
    EXPECT_TRUE(viewLog.empty());
    AS_DopeSheetLevelObj* before = scene->GetCurrentCamera();
    DC_SetCurrentCameraCommand command(project.get(), sceneId(), before ? before->GetLevelId() : DopeSheetLevelId(),
                                       camera->GetLevelId());
    tools->Take();
    std::unique_ptr<UT_Command> reverse(command.Execute());
    ASSERT_NE(reverse, nullptr);
    for (LoggingSceneView* view : {cameraView, topView, sideView})
        EXPECT_EQ(view->GetViewParameters()->GetCamera(), camera) << view->name;
    EXPECT_EQ(viewLog, (Strings{"invalidate top", "invalidate side", "invalidate camera"}));
    EXPECT_EQ(tools->Take(), (Strings{"3 refresh"}));
}

TEST_F(SceneToolManager, CycleRotateGoesRotateSkewRotate)
{
    // From the zoom tool (outside the group): rotate; then skew, rotate.
    manager->OnSceneZoomTool();
    manager->SetCurrentToolManager(false);
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kRotate);
    EXPECT_TRUE(manager->IsCurrentToolManager());
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kSkew);
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kRotate);

    // Outside the group again, the cycle comes back to the tool it stood on.
    manager->OnCycleRotate();
    manager->SelectTool(M::kScale);
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kSkew);

    // While the other twin is current the cycle re-selects the current tool.
    manager->SetCurrentToolManager(false);
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kSkew);
    EXPECT_TRUE(manager->IsCurrentToolManager());
}

TEST_F(SceneToolManager, CycleSkipsToolsThatAreNotThere)
{
    manager.reset();
    tools.reset();
    tools = std::make_unique<RecordingSceneToolTable>(std::vector<int>{3, 6, 9});
    manager = std::make_unique<M>(project.get(), settings.get());
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kSkew);
    manager->OnCycleRotate();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kSkew);
}

TEST_F(SceneToolManager, HintsForTimelineKeysFollowTheTool)
{
    struct Row {
        int tool;
        bool motion, scale, rotation, skew;
    };
    const std::vector<Row> rows = {
        {1, true, true, true, true},    {2, true, true, true, true},      {3, true, true, true, true},
        {4, false, false, true, false}, {5, false, true, false, false},   {6, false, false, false, true},
        {7, true, false, false, false}, {8, true, true, true, true},      {9, true, true, true, true},
        {10, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        manager->SelectTool(static_cast<M::ToolEnum>(row.tool));
        bool motion = false, scale = false, rotation = false, skew = false;
        manager->HintApplyOnFunction(motion, scale, rotation, skew);
        EXPECT_EQ(motion, row.motion);
        EXPECT_EQ(scale, row.scale);
        EXPECT_EQ(rotation, row.rotation);
        EXPECT_EQ(skew, row.skew);
    }
}

TEST_F(SceneToolManager, ToolCommandsSelectAndCheckTheirTools)
{
    struct Row {
        void (M::*command)();
        void (M::*update)(GUT_CmdUI*);
        int tool;
    };
    const std::vector<Row> rows = {
        {&M::OnSceneSelectTool, &M::OnUpdateSceneSelectTool, 1},
        {&M::OnTransformTool, &M::OnUpdateTransformTool, 2},
        {&M::OnStaticTransformTool, &M::OnUpdateStaticTransformTool, 3},
        {&M::OnRotateTool, &M::OnUpdateRotateTool, 4},
        {&M::OnScaleTool, &M::OnUpdateScaleTool, 5},
        {&M::OnSkewTool, &M::OnUpdateSkewTool, 6},
        {&M::OnMotionTool, &M::OnUpdateMotionTool, 7},
        {&M::OnSceneGrabberTool, &M::OnUpdateSceneGrabberTool, 8},
        {&M::OnSceneZoomTool, &M::OnUpdateSceneZoomTool, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        // From a tool where select is active, and with the other twin current.
        manager->SelectTool(M::kScale);
        manager->SetCurrentToolManager(false);
        GUT_CmdUI before;
        (manager.get()->*row.update)(&before);
        EXPECT_FALSE(before.IsChecked());
        (manager.get()->*row.command)();
        EXPECT_TRUE(manager->IsCurrentToolManager());
        EXPECT_EQ(manager->GetCurrentToolID(), row.tool);
        GUT_CmdUI after;
        (manager.get()->*row.update)(&after);
        EXPECT_TRUE(after.IsChecked());
        EXPECT_TRUE(after.IsCheckedInMenu());
        // The grabber and zoom items leave the enabled state alone.
        if (row.tool < 8) {
            EXPECT_TRUE(after.IsEnabled());
        }
    }
}

TEST_F(SceneToolManager, SelectAllAndDeselectGoToTheTimelineHandler)
{
    GUT_CmdUI none;
    manager->selectAll();
    manager->deselect();
    manager->updateDeselect(&none);
    EXPECT_FALSE(none.IsEnabled());

    TimelineHandler handler;
    manager->SetTimelineCommandHandler(&handler);
    EXPECT_EQ(manager->GetTimelineCommandHandler(), &handler);
    manager->selectAll();
    manager->deselect();
    GUT_CmdUI deselect;
    manager->updateDeselect(&deselect);
    EXPECT_FALSE(deselect.IsEnabled());
    handler.layers = true;
    manager->updateDeselect(&deselect);
    EXPECT_TRUE(deselect.IsEnabled());
    GUT_CmdUI all;
    all.SetEnabled(false);
    manager->updateSelectAll(&all);
    EXPECT_TRUE(all.IsEnabled());
    EXPECT_EQ(handler.calls, (Strings{"select all", "deselect all", "update deselect", "update deselect"}));

    // A handler without the scene part is no handler here.
    PlainTimelineHandler plain;
    manager->SetTimelineCommandHandler(&plain);
    EXPECT_EQ(manager->GetTimelineCommandHandler(), nullptr);
    manager->selectAll();
    EXPECT_EQ(handler.calls.size(), 4u);
}

TEST_F(SceneToolManager, TheManagersSelectionNoticeSkipsTheManager)
{
    SelectionNotes notes;
    AS_GlobalCellIteratorObservable.AddObserver(&notes);
    manager->SelectTool(M::kStaticTransform);
    tools->Take();
    // The manager's own notice: the others hear it, the manager does not.
    AS_GlobalCellIteratorObservable.SetSelection(shadowLevel);
    manager->NotifyForNewSelection();
    EXPECT_EQ(notes.count, 1);
    EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    EXPECT_TRUE(tools->Take().empty());
    // A tool's notice reaches the manager too, and with it the exchange rule.
    Tool(3)->NotifyForNewSelection();
    EXPECT_EQ(notes.count, 2);
    EXPECT_EQ(manager->GetCurrentToolID(), M::kDropShadow);
    AS_GlobalCellIteratorObservable.RemoveObserver(&notes);
}

} // namespace

namespace {

// The drawing view as a canvas view with the focus.
class DrawingViewDouble : public CCanvasViewInterface {
public:
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override {}
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return &view; }
    VL_DrawingView view;
};

} // namespace

TEST_F(SceneToolManager, WithTheDrawingViewFocusedSceneToolItemsAreOff)
{
    GatewayDouble gateway;
    AttachViews();
    // No focus, or a scene view's: enabled.
    EXPECT_TRUE(manager->SceneToolShouldBeEnabled());
    EXPECT_EQ(manager->GetViewWithFocus(), nullptr);
    gateway.focusView = topView;
    EXPECT_TRUE(manager->SceneToolShouldBeEnabled());
    EXPECT_EQ(manager->GetViewWithFocus(), static_cast<CSceneViewInterface*>(topView));

    DrawingViewDouble drawingView;
    gateway.focusView = &drawingView;
    EXPECT_FALSE(manager->SceneToolShouldBeEnabled());
    EXPECT_EQ(manager->GetViewWithFocus(), nullptr);
    manager->SelectTool(M::kScale);
    GUT_CmdUI item;
    manager->OnUpdateScaleTool(&item);
    EXPECT_FALSE(item.IsEnabled());
    EXPECT_FALSE(item.IsChecked());
    // Rotate and skew do nothing; the others still select their tool.
    manager->OnRotateTool();
    manager->OnSkewTool();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kScale);
    manager->OnMotionTool();
    EXPECT_EQ(manager->GetCurrentToolID(), M::kMotionPoints);
}

namespace {

class CollectedMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        seen.emplace_back(type, text.ToQString().toStdString());
        return 1;
    }
    std::vector<std::pair<MessageType, std::string>> seen;
};

} // namespace

TEST_F(SceneToolManager, AFailingToolIsResetAndTheErrorReported)
{
    CollectedMessages messages;
    UT_MsgHandlerSetter installed(&messages);
    AttachViews();
    const UT_Point p(10, 10);
    float pressure = 1;
    Tool(3)->failOnPress = true;
    viewLog.clear();
    EXPECT_FALSE(manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &p, &pressure, 1,
                                            PL_Window()));
    EXPECT_EQ(tools->Take(), (Strings{"3 down 10,10", "3 reset"}));
    EXPECT_FALSE(Tool(3)->InInteractiveMode());
    EXPECT_EQ(viewLog, (Strings{"invalidate top", "invalidate side", "invalidate camera"}));
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].first, UT_MessageHandler::kError);
    EXPECT_EQ(messages.seen[0].second, "the tool failed");

    Tool(3)->failOnKey = true;
    EXPECT_FALSE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Left), false, UT_String()));
    EXPECT_EQ(tools->Take(), (Strings{"3 key " + std::to_string(int(Qt::Key_Left)), "3 reset"}));
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_EQ(messages.seen[1].second, "the key failed");

    // The next press works again.
    Tool(3)->failOnPress = false;
    EXPECT_TRUE(manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &p, &pressure, 1,
                                           PL_Window()));
    EXPECT_EQ(tools->Take(), (Strings{"3 down 10,10"}));
}

namespace {

class AdapterDouble : public CSceneCanvasAdapterInterface {
public:
    void Draw(CGraphicOps&) override {}
    void SetCurrentDrawingOnTop(bool) override {}
    VS_Matrix GetCurrentModelMatrix() const override { return VS_Matrix::CreateIdentity(); }
};

} // namespace

TEST_F(SceneToolManager, TheViewsAdapterIsMadeByTheInstalledMaker)
{
    const M::AdapterMaker saved = M::s_makeSceneCanvasAdapter;
    M::s_makeSceneCanvasAdapter = nullptr;
    VL_CameraView view;
    EXPECT_EQ(manager->CreateSceneCanvasAdapter(nullptr, settings.get(), &view, nullptr), nullptr);

    struct Made {
        M* manager;
        DT_DrawingToolManager* drawing;
        SPO_SettingsMgr* settings;
        VL_View* view;
        COnionSkinControl* onion;
    };
    std::vector<Made> made;
    M::s_makeSceneCanvasAdapter = [&made](M* m, DT_DrawingToolManager* d, SPO_SettingsMgr* s, VL_View* v,
                                          COnionSkinControl* o) -> CSceneCanvasAdapterInterface* {
        made.push_back({m, d, s, v, o});
        return new AdapterDouble;
    };
    std::unique_ptr<CSceneCanvasAdapterInterface> adapter(
        static_cast<CSceneToolManagerInterface*>(manager.get())
            ->CreateSceneCanvasAdapter(nullptr, settings.get(), &view, nullptr));
    EXPECT_NE(dynamic_cast<AdapterDouble*>(adapter.get()), nullptr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].manager, manager.get());
    EXPECT_EQ(made[0].drawing, nullptr);
    EXPECT_EQ(made[0].settings, settings.get());
    EXPECT_EQ(made[0].view, &view);
    EXPECT_EQ(made[0].onion, nullptr);
    M::s_makeSceneCanvasAdapter = saved;
}
