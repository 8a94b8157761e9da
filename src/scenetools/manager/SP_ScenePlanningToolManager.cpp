/*
 * Owns the canvas tools of the scene views and decides which one receives keyboard and mouse
 * input. Input handlers first call OverrideTool, which may swap in a temporary tool for held
 * modifier keys, then pass the event to m_currentTool with a shared SP_ToolContext. SetCurrentView
 * fills that context's view fields, so it has to run before a tool can work on a view.
 * m_currentToolNumber keeps the lasting choice while m_currentTool may be a temporary one.
 * Notifications from the project, selection and playback refresh the tools, and may exchange
 * static transform for drop shadow.
 */
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/clipboard/SP_CopyPaste.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/manager/TL_TimelineCommHandlerQTIntr.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <QGuiApplication>

#include <exception>

namespace {

// The order the tools are made in.
constexpr int kCreationOrder[] = {1, 2, 3, 10, 4, 5, 6, 7, 9, 8};

} // namespace

// Built before any other object of the library: the overlay and picking
// files install these from their own static objects, and a hook built after
// its installer would be emptied again.
__attribute__((init_priority(101))) SP_ScenePlanningToolManager::AdapterMaker
    SP_ScenePlanningToolManager::s_makeSceneCanvasAdapter;
// Turns the result of a view's picking into the object a tool's GetCursor expects. While it is
// empty, SetCurrentCursor passes null, as if nothing had been hit.
__attribute__((init_priority(101))) SP_ScenePlanningToolManager::PickableOf
    SP_ScenePlanningToolManager::s_scenePickableOf;

// Linear search that gives the first match, or -1 when the tool is not in the group.
// CycleThroughToolGroupAndSelect relies on the negative value to tell whether the current tool
// belongs to the group.
int SP_ScenePlanningToolManager::SP_ToolGroup::GetToolIndex(int tool) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i] == tool)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- life

SP_ScenePlanningToolManager::SP_ScenePlanningToolManager(CAnimationSetObj* project, SPO_SettingsMgr* settings)
    : DT_ToolManager("ScenePlanningToolManager"), m_project(project), m_settings(settings),
      m_copyPaste(std::make_unique<SP_CopyPaste>(project))
{
    SetupToolGroups();
    // The project may be null, or may have no notification channel. The destructor repeats the
    // same test, so registration and removal stay paired.
    if (AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr)
        channel->AddObserver(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);
    if (m_settings)
        m_settings->AddObserver(this);
    // These must be null before InitPredefinedTools: it ends in SelectTool, which repaints through
    // InvalidateAllViews and would otherwise follow unset top, side and camera pointers.
    m_currentView = m_topView = m_sideView = m_cameraView = nullptr;
    InitPredefinedTools();
    m_timelineHandler = nullptr;
    m_interactivePlayback = false;
    // A Space released while another application had the focus never
    // reaches us: the override it held ends when the focus goes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &SP_ScenePlanningToolManager::applicationStateChanged);
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

SP_ScenePlanningToolManager::~SP_ScenePlanningToolManager()
{
    // Observers are detached before the tools go, because a notification arriving later would
    // reach refreshTools and its context.
    if (AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr)
        channel->RemoveObserver(this);
    if (m_settings)
        m_settings->RemoveObserver(this);
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    // Both pointers refer to tools owned by m_toolData.tools, so they are cleared before the
    // owners are. The context is released last, after the tools that were handed it.
    m_currentTool = m_selectedTool = nullptr;
    m_toolData.tools.clear();
    m_toolData.context.reset();
}

void SP_ScenePlanningToolManager::SetupToolGroups()
{
    m_toolGroups.clear();
    // OnCycleRotate takes the front group without testing for an empty list, so this rotate and
    // skew group has to stay first.
    m_toolGroups.emplace_back(std::vector<int>{kRotate, kSkew});
}

// Makes the tools, then the context they share, and selects the starting tool last, once both
// exist.
void SP_ScenePlanningToolManager::InitPredefinedTools()
{
    const SP_ToolTable& table = SP_ToolTable::Instance();
    for (int number : kCreationOrder)
        if (const SP_ToolTable::Maker* maker = table.Find(number))
            if (SP_CanvasTool* tool = (*maker)())
                m_toolData.tools[number].reset(tool);
    m_toolData.context = std::make_unique<SP_ToolContext>();
    SP_ToolContext& context = *m_toolData.context;
    context.m_project = m_project;
    context.m_undoManager = m_project ? m_project->GetUndoRedoManager() : nullptr;
    context.m_settings = m_settings;
    context.m_toolManager = this;
    SelectTool(kStaticTransform);
}

// Uses find rather than the index operator, so asking for an unknown number gives null and adds no
// empty entry to the map.
SP_CanvasTool* SP_ScenePlanningToolManager::GetTool(int number) const
{
    const auto it = m_toolData.tools.find(number);
    return it == m_toolData.tools.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- views

void SP_ScenePlanningToolManager::SetCurrentView(CSceneViewInterface* view)
{
    if (view == m_currentView)
        return;
    // The context holds raw pointers taken from the view, so they have to change together with
    // m_currentView. Passing null clears them, which keeps tools from reaching into a view that is
    // no longer current.
    m_currentView = view;
    SP_ToolContext& context = *m_toolData.context;
    if (!view) {
        context.m_viewParameters = nullptr;
        context.m_renderContext = nullptr;
        context.m_canvas = nullptr;
        return;
    }
    context.m_viewParameters = view->GetViewParameters();
    // Without view parameters the context keeps its previous view type; the same holds when the
    // view is null.
    if (context.m_viewParameters)
        context.m_viewType = static_cast<int>(context.m_viewParameters->GetViewType());
    context.m_renderContext = view->GetGrOps();
    context.m_canvas = view->GetCanvas();
}

CSceneCanvasAdapterInterface* SP_ScenePlanningToolManager::CreateSceneCanvasAdapter(
    DT_DrawingToolManager* drawingTools, SPO_SettingsMgr* settings, VL_View* view, COnionSkinControl* onionSkin)
{
    // Gives null until an adapter maker has been installed, so callers have to expect that.
    return s_makeSceneCanvasAdapter ? s_makeSceneCanvasAdapter(this, drawingTools, settings, view, onionSkin)
                                    : nullptr;
}

CSceneViewInterface* SP_ScenePlanningToolManager::GetViewWithFocus() const
{
    // A focused canvas view of another kind fails the cast and gives null, just like having no
    // focused view.
    return dynamic_cast<CSceneViewInterface*>(GetCanvasViewWithFocus());
}

// Scene tools are refused only when the focused view is known to be a drawing view. With no focus,
// or with a view that has no parameters, the answer is true.
bool SP_ScenePlanningToolManager::SceneToolShouldBeEnabled() const
{
    CCanvasViewInterface* focused = GetCanvasViewWithFocus();
    if (!focused)
        return true;
    const VL_View* view = focused->GetViewParameters();
    return !view || view->GetViewType() != VL_ViewType::DrawingView;
}

void SP_ScenePlanningToolManager::InvalidateAllViews()
{
    for (CSceneViewInterface* view : {m_topView, m_sideView, m_cameraView})
        if (view)
            view->InvalidateCanvas();
}

void SP_ScenePlanningToolManager::SetCurrentCamera(AS_CameraLevelObj* camera)
{
    // A null camera is ignored, so the views keep the one they had.
    if (!camera)
        return;
    for (CSceneViewInterface* view : {m_cameraView, m_topView, m_sideView})
        if (VL_View* parameters = view ? view->GetViewParameters() : nullptr)
            parameters->SetCamera(camera);
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface* handler)
{
    // A handler of another type fails the cast and is stored as null. Select-all and deselect then
    // do nothing, and the deselect item is disabled.
    m_timelineHandler = dynamic_cast<TL_TimelineCommHandlerQTIntr*>(handler);
}

// ---------------------------------------------------------------- tool choice

bool SP_ScenePlanningToolManager::ToolShouldBeActive(ToolEnum tool) const
{
    if (!GetTool(tool))
        return false;
    // Select is unavailable while a transform tool is the lasting choice. The test reads
    // m_currentToolNumber, which an override leaves unchanged, so holding Command over a transform
    // tool does not bring in Select.
    if (tool == kSelect)
        return m_currentToolNumber != kTransform && m_currentToolNumber != kStaticTransform;
    return true;
}

// Makes a lasting choice and ends any override. Reselecting the tool already in use skips the
// reset, exit and enter calls as well as the repaint, but still emits ToolSelected.
bool SP_ScenePlanningToolManager::SelectTool(ToolEnum tool)
{
    SP_CanvasTool* next = ToolShouldBeActive(tool) ? GetTool(tool) : nullptr;
    const bool changed = next != m_currentTool;
    if (changed && m_currentTool) {
        // The old tool is reset and told to leave while m_currentTool still points at it, since
        // ResetCurrentTool acts on that pointer. When an override ends, this is the temporary
        // tool.
        ResetCurrentTool();
        m_currentTool->OnExitTool();
    }
    m_currentTool = m_selectedTool = next;
    m_overrideActive = false;
    // Stored even when the tool was unavailable and m_currentTool became null, so the number alone
    // does not prove that a tool is in use.
    m_currentToolNumber = tool;
    if (changed) {
        if (m_currentTool) {
            // The settings are handed over before OnEnterTool, so the tool already has them when
            // it starts.
            m_currentTool->SetSettingsMgr(m_settings);
            m_currentTool->OnEnterTool();
        }
        InvalidateAllViews();
    }
    emit ToolSelected();
    return true;
}

// Compares the held modifiers with the tool in use, and starts, keeps or ends a temporary tool.
// The result is true when a switch was made. m_currentToolNumber is left alone when an override
// starts, which is how the lasting choice is found again.
bool SP_ScenePlanningToolManager::OverrideTool()
{
    // A tool in the middle of an interaction is not replaced. HandleToolMessage calls this again
    // after the button is released, so a changed modifier is picked up then.
    if (m_currentTool && m_currentTool->InInteractiveMode())
        return false;
    const PL_Keyboard::Flags flags(true);
    const bool space = PL_Keyboard::IsSpacePressed();
    const bool control = flags.IsControlPressed();
    const bool option = flags.IsAlternatePressed();
    const bool shift = flags.IsShiftPressed();
    const bool command = flags.IsCommandPressed();
    ToolEnum target = kNoTool;
    // Space with Control gives zoom, and Option may be held too. Space alone gives the grabber.
    // Command without Control or Space gives select, whatever Shift and Option do. Other
    // combinations ask for no override.
    if (space && control && !shift && !command)
        target = kZoom;
    else if (space && !control && !option && !shift && !command)
        target = kGrabber;
    else if (command && !control && !space)
        target = kSelect;

    if (target != kNoTool && ToolShouldBeActive(target)) {
        SP_CanvasTool* tool = GetTool(target);
        // Covers both a modifier that is still held, as on key repeat, and a lasting choice that
        // already is the wanted tool. Neither needs another switch.
        if (tool == m_currentTool)
            return false;
        m_overrideActive = true;
        // The displaced tool is remembered and told about the override, but gets no reset or
        // OnExitTool here. refreshTools keeps it up to date meanwhile.
        m_selectedTool = m_currentTool;
        if (m_selectedTool)
            m_selectedTool->OnEnterOverride();
        m_currentTool = tool;
        m_currentTool->SetSettingsMgr(m_settings);
        InvalidateAllViews();
        return true;
    }
    if (m_overrideActive) {
        if (m_selectedTool)
            m_selectedTool->OnExitOverride();
        // The number still names the lasting choice, so SelectTool resets and leaves the temporary
        // tool and brings that choice back.
        SelectTool(static_cast<ToolEnum>(m_currentToolNumber));
        InvalidateAllViews();
        m_overrideActive = false;
        return true;
    }
    return false;
}

// Selects the next available tool of the group. If the current tool is outside the group, the
// remembered one is tried first. If no candidate is available, the selection stays as it was.
void SP_ScenePlanningToolManager::CycleThroughToolGroupAndSelect(SP_ToolGroup& group)
{
    const unsigned size = group.Size();
    if (size == 0)
        return;
    const int index = group.GetToolIndex(m_currentToolNumber);
    unsigned start = 0;
    unsigned first = 0;
    unsigned tried = 0;
    if (index < 0) {
        const int remembered = group.GetRememberedTool();
        // Zero stands for nothing remembered. A remembered tool that is not in the group also
        // falls back to the first entry.
        const int at = remembered != 0 ? group.GetToolIndex(remembered) : -1;
        start = at < 0 ? 0u : static_cast<unsigned>(at);
        first = start;
    } else {
        start = static_cast<unsigned>(index);
        if (IsCurrentToolManager()) {
            // The current entry counts as tried: the cycle moves on.
            first = start + 1;
            tried = 1;
        } else {
            // Another tool manager is in charge, so the group's current tool is tried first: the
            // command returns to it instead of moving on.
            first = start;
        }
    }
    // The index is not wrapped here, so GetToolAt must accept values past the end. In the group of
    // rotate and skew with skew current, start is 1, first is 2 and tried is 1, so one candidate
    // is asked for, at index 2. Counting tried bounds the loop to one round.
    for (unsigned i = first; tried < size; ++i, ++tried) {
        const auto candidate = static_cast<ToolEnum>(group.GetToolAt(i));
        if (ToolShouldBeActive(candidate)) {
            group.SetRememberedTool(candidate);
            SelectTool(candidate);
            return;
        }
    }
}

// A tool with a single function sets its own flag and clears the other three; with any other tool,
// all four are set.
void SP_ScenePlanningToolManager::HintApplyOnFunction(bool& motion, bool& scale, bool& rotation, bool& skew) const
{
    switch (m_currentToolNumber) {
    case kRotate:
    case kScale:
    case kSkew:
    case kMotionPoints:
        motion = m_currentToolNumber == kMotionPoints;
        scale = m_currentToolNumber == kScale;
        rotation = m_currentToolNumber == kRotate;
        skew = m_currentToolNumber == kSkew;
        break;
    default:
        motion = scale = rotation = skew = true;
        break;
    }
}

void SP_ScenePlanningToolManager::ResetCurrentTool()
{
    if (m_currentTool)
        m_currentTool->ResetTool(*m_toolData.context);
}

void SP_ScenePlanningToolManager::applicationStateChanged(Qt::ApplicationState state)
{
    // Requiring a running override keeps a loss of focus from starting one. OverrideTool reads the
    // keyboard again, so the temporary tool goes once its keys are no longer reported as pressed.
    if (state != Qt::ApplicationActive && m_overrideActive)
        OverrideTool();
}

// ---------------------------------------------------------------- selection

void SP_ScenePlanningToolManager::NotifyForNewSelection()
{
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(this, data);
}

// ---------------------------------------------------------------- input

void SP_ScenePlanningToolManager::toolFailed(const std::exception& error)
{
    // A failing tool must not leave a half-made drag behind.
    m_dragging = false;
    ResetCurrentTool();
    UT_ErrorMessage(UT_String(error.what()));
}

bool SP_ScenePlanningToolManager::OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String&)
{
    // Runs before the tool is called, so the key press goes to the tool that the new modifier
    // state calls for.
    OverrideTool();
    bool used = false;
    try {
        used = m_currentTool && m_currentTool->OnKeyDown(*m_toolData.context, key, repeat);
    } catch (const std::exception& error) {
        // After a failure, used is still false, so the key is reported as not handled.
        toolFailed(error);
    }
    if (used)
        InvalidateAllViews();
    return used;
}

bool SP_ScenePlanningToolManager::OnKeyUp(PL_Keyboard::Key key)
{
    OverrideTool();
    bool used = false;
    try {
        // Key releases are passed on only while one of the two transform tools is the lasting
        // choice. For other choices the release just updates the override and repaints.
        if ((m_currentToolNumber == kTransform || m_currentToolNumber == kStaticTransform) && m_currentTool)
            used = m_currentTool->OnKeyUp(*m_toolData.context, key);
    } catch (const std::exception& error) {
        toolFailed(error);
    }
    InvalidateAllViews();
    return used;
}

// Prepares the drawing canvas, filters out small movements and calls the matching tool method. The
// result is false without a tool, during interactive playback or after a tool failure. Otherwise
// it is true, even for a move that was held back or a message kind with no case.
bool SP_ScenePlanningToolManager::HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags,
                                                    const UT_Point* points, float* pressures, int count,
                                                    const PL_Window&)
{
    OverrideTool();
    if (!m_currentTool || m_interactivePlayback)
        return false;
    SP_ToolContext& context = *m_toolData.context;
    GR_GraphicOpsCanvas bound;
    // Attached before the tool runs and kept in scope until the handler returns. Without a
    // complete view the tool is still called, with nothing attached.
    if (m_currentView && m_currentView->GetGrOps() && m_currentView->GetCanvas())
        bound.Attach(*m_currentView->GetGrOps(), m_currentView->GetCanvas()->GetCanvas());

    // A small shake of the hand after a press should not count as a drag. The latest point of the
    // batch is measured against the press point. Once set, m_dragging lasts until the next press
    // or a tool failure.
    if (!m_dragging && kind == kMove && count > 0) {
        const float dx = static_cast<float>(m_pressPoint.x - points[count - 1].x);
        const float dy = static_cast<float>(m_pressPoint.y - points[count - 1].y);
        // Both sides are squared distances, which saves a square root. A movement of 3 across and
        // 4 down is compared as 25, not 5, so the threshold must be given in squared units.
        if (dx * dx + dy * dy > _m_movementThreshold)
            m_dragging = true;
    }
    const UT_Point first = count > 0 ? points[0] : UT_Point();
    // Input without pressure data counts as 1.0, and a message without points uses a
    // default-constructed point.
    const float pressure = count > 0 && pressures ? pressures[0] : 1.0f;
    try {
        switch (kind) {
        case kLeftButtonDown:
            // Each press sets a new origin for the movement test and starts again as not dragging.
            m_pressPoint = first;
            m_dragging = false;
            m_currentTool->OnLButtonDown(context, flags, first, pressure);
            break;
        case kLeftButtonUp:
            m_currentTool->OnLButtonUp(context, flags, first);
            // A modifier released during the drag takes effect now.
            OverrideTool();
            break;
        case kMove:
            // Once the threshold is passed, the tool gets the whole batch of points, not just the
            // latest one.
            if (m_dragging && count > 0)
                m_currentTool->OnMouseMove(context, flags, points, pressures, static_cast<unsigned>(count));
            break;
        case kLeftDoubleClick:
            m_currentTool->OnLButtonDblClk(context, flags, first);
            break;
        case kRightButtonUp:
            m_currentTool->OnRButtonUp(context, flags, first);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        toolFailed(error);
        InvalidateAllViews();
        return false;
    }
    // The grabber and the zoom tool repaint their own view while moving.
    if (!(kind == kMove && (m_currentToolNumber == kGrabber || m_currentToolNumber == kZoom)))
        InvalidateAllViews();
    return true;
}

// Falls back to the arrow when there is no tool or playback is running. During an interaction the
// tool chooses from the point alone, with no picking; otherwise the choice depends on what lies
// under the point.
void SP_ScenePlanningToolManager::SetCurrentCursor(const UT_Point& point)
{
    if (!m_currentView)
        return;
    int cursor = RM_CursorManagerInterface::kArrow;
    if (m_currentTool && !m_interactivePlayback) {
        if (m_currentTool->InInteractiveMode()) {
            cursor = m_currentTool->GetInteractiveCursor(*m_toolData.context, point);
        } else {
            CScenePickableInterface* found = m_currentView->PerformPicking(point, true);
            SP_PickableObject* picked = found && s_scenePickableOf ? s_scenePickableOf(found) : nullptr;
            cursor = m_currentTool->GetCursor(*m_toolData.context, picked);
        }
    }
    if (RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance)
        cursors->ChangeCursor(static_cast<RM_CursorManagerInterface::Cursor>(cursor),
                              m_currentView->GetWindowWidget());
}

// ---------------------------------------------------------------- observers

void SP_ScenePlanningToolManager::refreshTools()
{
    SP_ToolContext& context = *m_toolData.context;
    if (m_currentTool)
        m_currentTool->Refresh(context, false);
    if (m_overrideActive && m_selectedTool)
        m_selectedTool->Refresh(context, true);
}

void SP_ScenePlanningToolManager::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    switch (data.m_state) {
    case AS_CellIteratorObserverData::SelectionChanged: {
        SP_CanvasTool* before = m_currentTool;
        // Skipped during an override because SelectTool would end it.
        if (!m_overrideActive) {
            const bool effect = AS_GlobalCellIteratorObservable.GetSelectionType() == AS_CellIterator::kEffectLevel;
            auto number = static_cast<ToolEnum>(m_currentToolNumber);
            // With static transform chosen, selecting an effect switches to drop shadow, and
            // selecting something else later switches back. Other choices, such as rotate, keep
            // their number.
            if (effect && number == kStaticTransform)
                number = kDropShadow;
            else if (!effect && number == kDropShadow)
                number = kStaticTransform;
            SelectTool(number);
        }
        OverrideTool();
        refreshTools();
        if (m_currentTool != before)
            InvalidateAllViews();
        break;
    }
    case AS_CellIteratorObserverData::FrameMoved:
    case AS_CellIteratorObserverData::SceneReset:
    case AS_CellIteratorObserverData::PlaybackTick:
    case AS_CellIteratorObserverData::PlaybackStep:
    case AS_CellIteratorObserverData::PlaybackStopped:
        // Frame changes and playback do not affect which tool is chosen, so a refresh is enough.
        refreshTools();
        break;
    default:
        break;
    }
}

void SP_ScenePlanningToolManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging)
        return;
    // Of the timing notifications, only changed timing and removed cells matter here. Those of the
    // scene planning category pass whatever their kind, apart from the scene-changing one rejected
    // above, and the rest are dropped.
    const bool timing = data.m_category == AS_DopeSheetUpdateData::TimingCategory &&
                        (data.m_kind == AS_DopeSheetUpdateData::TimingChanged ||
                         data.m_kind == AS_DopeSheetUpdateData::CellsRemoved);
    if (!timing && data.m_category != AS_DopeSheetUpdateData::ScenePlanningCategory)
        return;
    refreshTools();
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentCameraChanged)
        if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(data.m_level))
            SetCurrentCamera(camera);
}

void SP_ScenePlanningToolManager::OnUpdateSPSettings(const SPO_SettingsUpdateData&) {}

// ---------------------------------------------------------------- tool commands

void SP_ScenePlanningToolManager::selectFromCommand(ToolEnum tool)
{
    // Takes charge before selecting, so that this manager is the current one when ToolSelected is
    // emitted.
    SetCurrentToolManager(true);
    SelectTool(tool);
    // SelectTool has just ended any override. If a modifier is still held, for instance from a
    // keyboard shortcut, this puts the temporary tool back on top of the new choice.
    OverrideTool();
    InvalidateAllViews();
}

// The check mark follows m_currentToolNumber, not the tool in use, so it stays on the lasting
// choice while a modifier brings in another tool. It also needs this manager to be in charge and
// the focus not to be in a drawing view.
void SP_ScenePlanningToolManager::updateToolItem(GUT_CmdUI* cmd, ToolEnum tool) const
{
    const bool enabled = SceneToolShouldBeEnabled();
    cmd->SetEnabled(enabled);
    // The static-transform item stays checked while the drop-shadow tool
    // stands in for it.
    const bool same = tool == kStaticTransform
                          ? (m_currentToolNumber == kStaticTransform || m_currentToolNumber == kDropShadow)
                          : m_currentToolNumber == tool;
    cmd->SetCheck(IsCurrentToolManager() && enabled &&
                      ToolShouldBeActive(static_cast<ToolEnum>(m_currentToolNumber)) && same,
                  true);
}

void SP_ScenePlanningToolManager::OnSceneSelectTool() { selectFromCommand(kSelect); }
void SP_ScenePlanningToolManager::OnUpdateSceneSelectTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kSelect); }
void SP_ScenePlanningToolManager::OnTransformTool() { selectFromCommand(kTransform); }
void SP_ScenePlanningToolManager::OnUpdateTransformTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kTransform); }

void SP_ScenePlanningToolManager::OnStaticTransformTool()
{
    // Applies the same rule as a selection change: with an effect selected, the command brings in
    // drop shadow instead.
    const bool effect = AS_GlobalCellIteratorObservable.GetSelectionType() == AS_CellIterator::kEffectLevel;
    selectFromCommand(effect ? kDropShadow : kStaticTransform);
}

void SP_ScenePlanningToolManager::OnUpdateStaticTransformTool(GUT_CmdUI* cmd)
{
    updateToolItem(cmd, kStaticTransform);
}

void SP_ScenePlanningToolManager::OnRotateTool()
{
    // Does nothing while a drawing view has the focus, the same condition that disables the menu
    // item.
    if (SceneToolShouldBeEnabled())
        selectFromCommand(kRotate);
}

void SP_ScenePlanningToolManager::OnUpdateRotateTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kRotate); }
void SP_ScenePlanningToolManager::OnScaleTool() { selectFromCommand(kScale); }
void SP_ScenePlanningToolManager::OnUpdateScaleTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kScale); }

void SP_ScenePlanningToolManager::OnSkewTool()
{
    if (SceneToolShouldBeEnabled())
        selectFromCommand(kSkew);
}

void SP_ScenePlanningToolManager::OnUpdateSkewTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kSkew); }
void SP_ScenePlanningToolManager::OnMotionTool() { selectFromCommand(kMotionPoints); }
void SP_ScenePlanningToolManager::OnUpdateMotionTool(GUT_CmdUI* cmd) { updateToolItem(cmd, kMotionPoints); }
void SP_ScenePlanningToolManager::OnSceneZoomTool() { selectFromCommand(kZoom); }

void SP_ScenePlanningToolManager::OnUpdateSceneZoomTool(GUT_CmdUI* cmd)
{
    // Sets only the check mark and leaves the enabled state alone. Zoom reached by holding keys is
    // not shown as checked, because the override does not change the number.
    cmd->SetCheck(IsCurrentToolManager() && m_currentToolNumber == kZoom, true);
}

void SP_ScenePlanningToolManager::OnSceneGrabberTool() { selectFromCommand(kGrabber); }

void SP_ScenePlanningToolManager::OnUpdateSceneGrabberTool(GUT_CmdUI* cmd)
{
    cmd->SetCheck(IsCurrentToolManager() && m_currentToolNumber == kGrabber, true);
}

void SP_ScenePlanningToolManager::OnCycleRotate()
{
    // The cycle has to come before this manager takes charge. It reads IsCurrentToolManager to
    // decide between returning to the group's current tool and moving to the next one; in the
    // other order it would move on even when coming from another manager.
    CycleThroughToolGroupAndSelect(m_toolGroups.front());
    SetCurrentToolManager(true);
}

// ---------------------------------------------------------------- timeline selection

void SP_ScenePlanningToolManager::selectAll()
{
    if (m_timelineHandler)
        m_timelineHandler->OnSelectAll();
}

void SP_ScenePlanningToolManager::updateSelectAll(GUT_CmdUI* cmd) { cmd->SetEnabled(true); }

void SP_ScenePlanningToolManager::deselect()
{
    if (m_timelineHandler)
        m_timelineHandler->OnDeselectAll();
}

void SP_ScenePlanningToolManager::updateDeselect(GUT_CmdUI* cmd)
{
    // The timeline handler decides the state of the item; without one there is nothing to
    // deselect, so it is disabled.
    if (m_timelineHandler)
        m_timelineHandler->OnUpdateDeselectAll(cmd);
    else
        cmd->SetEnabled(false);
}
