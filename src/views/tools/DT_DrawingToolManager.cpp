/*
 * Decides which drawing tool gets the user's input, and passes keys, cursor requests and selection
 * commands on to it. Each of the four tool types has its own context and tools, and the type is
 * worked out from the current level at each lookup. m_currentId holds the chosen tool, while
 * m_currentTool is the one really working: SelectTool sets both, but OverrideTool swaps only the
 * latter while a key, the eraser end or the one-shot dropper asks for it. That is how the chosen
 * tool can be brought back afterwards. SetDrawingView hands the view's canvas and render context
 * to the contexts the tools work through.
 */
#include "views/tools/DT_DrawingToolManager.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "render/VL_View.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/overlay/DT_ShowStroke.h"
#include "views/undo/DT_UndoListener.h"

#include <QApplication>
#include <QTimer>

namespace {

// The order in which the tools of each kind are made.
const int kVectorCreationOrder[] = {3, 7, 16, 5, 24, 1, 19, 22, 23, 9, 21, 10, 17,
                                    18, 13, 15, 8, 20, 12, 6, 11, 2, 4, 25, 26};
// Shared by types 2 to 4; looking up another id in those types gives null.
const int kViewToolsCreationOrder[] = {24, 1, 25};

bool OneOf(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

VZSAppCommandInterface* AppCommands()
{
    return VZSAppCommandInterface::_instance;
}

} // namespace

int DT_ToolGroup::GetToolIndex(int id) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i] == id)
            return static_cast<int>(i);
    return -1;
}

// Vector drawings and pages share type 1, and so the same tool objects and context. 0 means a
// level without drawing tools, which GetTool and GetToolContext answer with null.
int DT_DrawingToolManager::ToolTypeOfLevelKind(int levelKind)
{
    switch (levelKind) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kPage:
        return 1;
    case AS_DopeSheetLevelType::kBitmap:
        return 2;
    case AS_DopeSheetLevelType::kSound:
        return 3;
    case AS_DopeSheetLevelType::kMediaLink:
        return 4;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- life

DT_DrawingToolManager::DT_DrawingToolManager(CAnimationSetObj* project)
    : DT_ToolManager("DrawingToolManager"),
      m_settings(std::make_unique<DT_ToolsSettings>()),
      m_project(project),
      m_selection(std::make_unique<DT_Selection>())
{
    // Set only when empty, so a maker installed earlier stays in force.
    if (!s_makeCreatePageElementCommand)
        s_makeCreatePageElementCommand = &DT_MakeCreatePageElementCommand;
    // The groups have to exist before InitPredefinedTools, which ends by selecting a tool and
    // recording it as the last used of its group.
    SetupToolGroups();
    AS_GlobalCellIteratorObservable.AddObserver(this);
    GR_GlobalPenStyleObservable().AddObserver(this);
    GR_GlobalElementStyleObservable.AddObserver(this);
    if (AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr)
        channel->AddObserver(this);
    FUI_GlobalFontPropObservableInstance().AddObserver(this);
    m_undoRedo = std::make_unique<DT_DrawingUndoRedo>(this);
    // A plain pointer to the object m_undoRedo owns; it must not be used after that object goes.
    m_undoCapture = m_undoRedo.get();
    InitPredefinedTools();
    attachChangeListener();
    m_overrideMode = false;
    m_oneShotDropper = false;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

DT_DrawingToolManager::~DT_DrawingToolManager()
{
    detachChangeListener();
    // It points into the tool maps emptied below, so it is dropped first.
    m_currentTool = nullptr;
    for (auto& type : m_types) {
        if (!type)
            continue;
        // Tools keep a raw pointer to their context, and the contexts were given raw pointers to
        // the settings, so destruction runs in that order: tools, context, settings.
        type->tools.clear();
        type->context.reset();
        type.reset();
    }
    m_settings.reset();
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    GR_GlobalPenStyleObservable().RemoveObserver(this);
    GR_GlobalElementStyleObservable.RemoveObserver(this);
    if (AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr)
        channel->RemoveObserver(this);
    FUI_GlobalFontPropObservableInstance().RemoveObserver(this);
}

void DT_DrawingToolManager::SetupToolGroups()
{
    // The positions matter: the OnCycle slots reach these groups by index, 0 for selecting up to 4
    // for zooming, and cycling follows the order of ids within a group.
    m_groups = {
        DT_ToolGroup({kSelect, kContourEditor, kPerspective, kRepositionAll}),
        DT_ToolGroup({kBrush, kPencil, kRectangle, kEllipse, kPolyline, kLine}),
        DT_ToolGroup({kPaint, kUnpaint, kPaintUnpainted, kDropper, kPenDropper, kCloseGap, kStroke, kEditTexture}),
        DT_ToolGroup({kEraser, kCutter, kScissor}),
        DT_ToolGroup({kZoom, kGrabber}),
    };
}

void DT_DrawingToolManager::InitPredefinedTools()
{
    UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    const DT_ToolTable& table = DT_ToolTable::Instance();
    // A tool that has no maker, or whose maker returns null, gets no entry, and GetTool then
    // answers null for it. The context lives on the heap, so the pointers the tools keep to it
    // stay valid when the data is moved into m_types.
    auto make = [&](int type, std::unique_ptr<DT_ToolContext> context, auto& order) {
        auto data = std::make_unique<ToolTypeData>();
        data->context = std::move(context);
        for (int id : order)
            if (const DT_ToolTable::Maker* maker = table.Find(type, id))
                if (CDrawTool* tool = (*maker)(*data->context))
                    data->tools[id].reset(tool);
        m_types[type] = std::move(data);
    };
    make(1, std::make_unique<DT_VectorToolContext>(this, m_settings.get(), m_selection.get(), undo),
         kVectorCreationOrder);
    make(2, std::make_unique<DT_BitmapToolContext>(this, m_settings.get(), undo), kViewToolsCreationOrder);
    make(3, std::make_unique<DT_SoundToolContext>(this, m_settings.get(), undo), kViewToolsCreationOrder);
    make(4, std::make_unique<DT_MediaToolContext>(this, m_settings.get(), undo), kViewToolsCreationOrder);
    // Must be set before ChangeToolContext, which selects whatever id is stored here.
    m_currentId = m_settings->m_initialTool;
    emit ToolSelected();
    ChangeToolContext();
}

// ---------------------------------------------------------------- tools

CDrawTool* DT_DrawingToolManager::GetTool(int toolType, int id) const
{
    // Type 0 and id 0 are ordinary inputs here, meaning no suitable level and no tool. The manager
    // keeps ownership of the tool returned.
    if (toolType < 1 || toolType > 4 || id == 0 || !m_types[toolType])
        return nullptr;
    const auto it = m_types[toolType]->tools.find(id);
    return it == m_types[toolType]->tools.end() ? nullptr : it->second.get();
}

int DT_DrawingToolManager::GetToolType() const
{
    // Nothing is cached, so the type changes as soon as the current level does, while
    // m_currentTool stays as it was until a tool is selected or overridden again.
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    return level ? ToolTypeOfLevelKind(level->GetLevelType()) : 0;
}

DT_ToolContext* DT_DrawingToolManager::GetToolContext(int toolType) const
{
    return toolType >= 1 && toolType <= 4 && m_types[toolType] ? m_types[toolType]->context.get() : nullptr;
}

DT_ToolContext* DT_DrawingToolManager::GetCurrentToolContext() const
{
    return GetToolContext(GetToolType());
}

bool DT_DrawingToolManager::GetShowStroke() const
{
    return m_settings && m_settings->m_showStrokes;
}

bool DT_DrawingToolManager::ToolShouldBeEnabled(ToolEnum id) const
{
    const CDrawTool* tool = GetTool(GetToolType(), id);
    VZSAppCommandInterface* app = AppCommands();
    const bool focus = app && (app->DrawingViewInFocus() || app->XSheetInFocus());
    // A current level is enough without focus, and focus is enough without a level. In the second
    // case the type is 0, so only the three view tools below can be enabled.
    if (!focus && !AS_GlobalCellIteratorObservable.GetCurrentLevelPtr())
        return false;
    // These are enabled without looking at the tool found, so a caller still has to check GetTool
    // for null.
    if (id == kZoom || id == kGrabber || id == kCanvasRotate)
        return true;
    return tool != nullptr;
}

bool DT_DrawingToolManager::DrawToolCanBeChecked() const
{
    CCanvasViewInterface* view = GetCanvasViewWithFocus();
    const VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    // Lets updateToolItem show the check mark for a focused drawing view even when this manager
    // isn't the current one.
    return parameters && parameters->GetViewType() == VL_ViewType::DrawingView;
}

void DT_DrawingToolManager::SelectTool(ToolEnum id)
{
    // A request made while a tool is in use is dropped entirely; the id isn't kept for later.
    if (m_toolInUse)
        return;
    // Has to run while m_overrideMode is still set, since it returns at once without it.
    if (m_overrideMode)
        ResetOverridedToolIfNeeded();
    m_overrideMode = false;
    m_oneShotDropper = false;
    // This and the reset after it act on the outgoing tool, so they come before m_currentTool is
    // replaced.
    InitSelection();
    ResetCurrentTool();

    const int type = GetToolType();
    CDrawTool* tool = type >= 1 && type <= 4 && id != kNoTool && ToolShouldBeEnabled(id) ? GetTool(type, id) : nullptr;
    m_currentTool = tool;
    // The id is kept even when the current level's type has no such tool. The choice thus survives
    // a visit to, say, a sound level, and ChangeToolContext can select it again on a level that
    // has it.
    m_currentId = id;
    if (tool) {
        DT_ToolContext* context = tool->GetCurrentToolContext();
        if (type == 1)
            if (auto* vector = dynamic_cast<DT_VectorToolContext*>(context))
                vector->GetCurrentDrawingAccess();
        // The context gets the pen first, because SetToolContext then copies the context's pen
        // into the tool.
        if (const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce)
            context->SetPenStyle(*pen);
        tool->ActivateTool();
        tool->SetToolContext();
        for (DT_ToolGroup& group : m_groups)
            if (group.GetToolIndex(id) >= 0)
                group.SetLastUsed(id);
    } else {
        SetCurrentToolManager(false);
    }
    emit ToolSelected();
}

// Selects the next enabled tool of the group. If the chosen tool is outside the group, the search
// starts at the group's last used tool, or at the first one if none is recorded; if no tool is
// enabled, nothing changes.
void DT_DrawingToolManager::CycleThroughToolGroupAndSelect(DT_ToolGroup& group)
{
    if (group.Size() == 0)
        return;
    const int index = group.GetToolIndex(m_currentId);
    unsigned start = 0;
    unsigned advance = 0;
    if (index >= 0) {
        // The first use after the scene tools were current re-selects.
        advance = IsCurrentToolManager() ? 1 : 0;
        start = static_cast<unsigned>(index) + advance;
    } else if (group.GetLastUsed() != 0) {
        const int last = group.GetToolIndex(group.GetLastUsed());
        start = last >= 0 ? static_cast<unsigned>(last) : 0;
    }
    // One try fewer when advancing, so the search never comes back to the tool it started from.
    // With the second of four tools chosen, start is 2 and tries is 3, so GetToolAt is asked for
    // 2, 3 and 4 and has to accept an index past the end.
    const unsigned tries = group.Size() - advance;
    for (unsigned k = 0; k < tries; ++k) {
        const auto id = ToolEnum(group.GetToolAt(start + k));
        if (ToolShouldBeEnabled(id)) {
            SelectTool(id);
            return;
        }
    }
}

// ---------------------------------------------------------------- view

void DT_DrawingToolManager::SetDrawingView(CCanvasViewInterface* view)
{
    m_view = view;
    AttachContextsToView();
}

VL_View* DT_DrawingToolManager::GetViewParameters() const
{
    return m_view ? m_view->GetViewParameters() : nullptr;
}

// All four contexts are updated, not just the current one, because the tool type can change with
// the level while the view stays the same. Without a view they are given null pointers, so none
// keeps those of the previous view.
void DT_DrawingToolManager::AttachContextsToView()
{
    for (int type = 1; type <= 4; ++type) {
        DT_ToolContext* context = GetToolContext(type);
        if (!context)
            continue;
        context->SetCanvas(m_view ? m_view->GetCanvas() : nullptr);
        context->SetGrOps(m_view ? m_view->GetGrOps() : nullptr);
        context->SetPickingCanvas(m_view ? m_view->GetVisualPickingCanvas() : nullptr);
    }
}

void DT_DrawingToolManager::InvalidateView() const
{
    if (m_view)
        m_view->InvalidateCanvas();
}

// ---------------------------------------------------------------- overrides

DT_TextToolInterface* DT_DrawingToolManager::textTool() const
{
    // Finds the text tool of the current type whether or not it is the tool in use.
    return dynamic_cast<DT_TextToolInterface*>(GetTool(GetToolType(), kText));
}

bool DT_DrawingToolManager::IsTextToolTyping() const
{
    const DT_TextToolInterface* text = textTool();
    return text && text->IsTyping();
}

// Compares the keys held now with the chosen tool and swaps m_currentTool to match, or goes back
// to the chosen tool when no override applies any more. True means that it has just switched to a
// tool; an override that merely continues gives false.
bool DT_DrawingToolManager::OverrideTool()
{
    if (m_toolInUse || m_playback || IsTextToolTyping())
        return false;

    const PL_Keyboard::Flags flags(true);
    const bool space = PL_Keyboard::IsSpacePressed();
    const bool noModifier = !flags.IsControlPressed() && !flags.IsAlternatePressed() && !space &&
                            !flags.IsShiftPressed() && !flags.IsCommandPressed();
    const bool paint = flags.IsPaintOverrideKeyPressed(space);
    const bool picker = flags.IsPickerOverrideKeyPressed(space) || m_oneShotDropper;
    // The rules start from the chosen id, not from the tool in force, so a held key keeps giving
    // the same answer. With kPaint chosen and the paint key held, the target is kUnpaint on every
    // call and doesn't flip back to kPaint.
    const int id = m_currentId;

    // The first match wins, so the order of the tests is their priority: with kPaint chosen and
    // both the paint and picker keys held, the result is kUnpaint, not kDropper.
    int target = kNoTool;
    if (paint && OneOf(id, {kPaint, kPaintUnpainted}))
        target = kUnpaint;
    else if (paint && OneOf(id, {kUnpaint, kCloseGap, kDropper, kPenDropper, kStroke}))
        target = kPaint;
    else if (picker && OneOf(id, {kBrush, kPencil, kPaint, kCloseGap, kUnpaint, kStroke}))
        target = kDropper;
    else if (flags.IsZoomOverrideKeyPressed(space))
        target = kZoom;
    else if (flags.IsRotateOverrideKeyPressed(space))
        target = kCanvasRotate;
    else if (flags.IsMoveOverrideKeyPressed(space))
        target = kGrabber;
    else if (flags.IsSelectOverrideKeyPressed(space) &&
             !OneOf(id, {kContourEditor, kPerspective, kRepositionAll, kScissor, kEditTexture}))
        target = kSelect;
    else if (m_eraserNear && noModifier &&
             OneOf(id, {kBrush, kEllipse, kLine, kPaint, kPencil, kRectangle, kStroke, kZoom}))
        target = kEraser;

    CDrawTool* tool = target != kNoTool ? GetTool(GetToolType(), target) : nullptr;
    if (tool && ToolShouldBeEnabled(ToolEnum(target))) {
        // The override is already in force. Answering false lets OnKeyDown pass the key to the
        // tool instead of using it up.
        if (m_currentTool == tool)
            return false;
        m_currentTool = tool;
        m_overrideMode = true;
        tool->ActivateTool();
        tool->SetToolContext();
        InvalidateView();
        return true;
    }
    if (!m_overrideMode)
        return false;
    // The temporary tool is reset while it is still m_currentTool. The flag is then cleared before
    // SelectTool, which would otherwise take the override for one still running.
    ResetCurrentTool();
    m_overrideMode = false;
    SelectTool(ToolEnum(m_currentId));
    if (!m_currentTool)
        return false;
    InvalidateView();
    return true;
}

void DT_DrawingToolManager::ResetOverridedToolIfNeeded()
{
    // A view tool such as zoom may interrupt an operation of the chosen tool and let it go on
    // afterwards, so that tool is left alone. Under any other override the chosen tool is reset.
    if (!m_overrideMode || (m_currentTool && m_currentTool->IsSupportingFeature(CDrawTool::kViewTool)))
        return;
    CDrawTool* selected = GetTool(GetToolType(), m_currentId);
    if (selected && selected != m_currentTool)
        selected->ResetTool();
}

void DT_DrawingToolManager::ChangeToolContext()
{
    // Keys held during the change come first; only when no override is in force is the chosen id
    // selected again, which finds its counterpart for the new level's type.
    OverrideTool();
    if (m_overrideMode)
        ResetOverridedToolIfNeeded();
    else
        SelectTool(ToolEnum(m_currentId));
}

void DT_DrawingToolManager::HandlerProximity(ProximityMessage message, PointerTypeMessage pointer)
{
    m_eraserNear = message == kEnterProximity && pointer == kEraserEnd;
    if (!m_eraserNear)
        return;
    if (!m_eraserTimer) {
        // Made on first use and owned by this manager as its Qt parent.
        m_eraserTimer = new QTimer(this);
        m_eraserTimer->setSingleShot(true);
        m_eraserTimer->setTimerType(Qt::PreciseTimer);
        connect(m_eraserTimer, &QTimer::timeout, this, &DT_DrawingToolManager::OnEndOverrideEraser);
    }
    // Starting a running timer begins the wait again, so repeated messages extend it: entering at
    // 0 and again at 200 ms lets the flag lapse at 500 ms, not 300.
    m_eraserTimer->start(300);
}

void DT_DrawingToolManager::OnEndOverrideEraser()
{
    // Only the flag is cleared here; the eraser gives way at the next call of OverrideTool, for
    // instance from a cursor update or a key.
    m_eraserNear = false;
}

void DT_DrawingToolManager::OnOneShotDropperTool()
{
    // A toggle: a second call before a colour is picked takes the request back, and OverrideTool
    // applies either state at once.
    m_oneShotDropper = !m_oneShotDropper;
    OverrideTool();
}

void DT_DrawingToolManager::OnUpdateOneShotDropperTool(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(!IsTextToolTyping());
    cmd->SetCheck(m_oneShotDropper, true);
}

// ---------------------------------------------------------------- selection

CDrawTool* DT_DrawingToolManager::GetToolForFeature(CDrawTool::Feature feature) const
{
    // The tool in use has precedence, and the select tool of the current type stands in for it. A
    // tool with the base mask refuses kDelete, for example, so the command goes to the select
    // tool.
    if (m_currentTool && m_currentTool->IsSupportingFeature(feature))
        return m_currentTool;
    CDrawTool* select = GetTool(GetToolType(), kSelect);
    return select && select->IsSupportingFeature(feature) ? select : nullptr;
}

void DT_DrawingToolManager::InitSelection()
{
    // The type 1 select tool is left out; the shared selection is cleared by ResetCurrentTool,
    // which SelectTool calls next.
    if (m_currentTool && m_currentTool != GetTool(1, kSelect) && m_currentTool->SelectionExist()) {
        m_currentTool->SetEmptySelection();
        InvalidateView();
    }
}

void DT_DrawingToolManager::ClearSelection(bool backup)
{
    if (m_selection->IsEmpty())
        return;
    // The backup needs the selection's content, so it is taken before the clear. An empty
    // selection returned earlier and so never replaces an existing backup.
    if (backup)
        if (DT_ToolContext* context = GetToolContext(1))
            m_selection->Backup(*context);
    m_selection->Clear();
}

void DT_DrawingToolManager::RestoreSelection()
{
    // Restores only into an empty selection, so a live one is never overwritten and repeated calls
    // do no harm.
    if (m_selection->IsEmpty())
        if (DT_ToolContext* context = GetToolContext(1))
            m_selection->Restore(*context);
}

void DT_DrawingToolManager::FlushSelection()
{
    m_selection->Clear();
    // The backup goes as well, or the next RestoreSelection could bring the old selection back.
    m_selection->FlushBackup();
}

bool DT_DrawingToolManager::IsSelectionEmpty()
{
    // Asking has a side effect: a selection that was backed up is restored first, so it counts as
    // existing.
    RestoreSelection();
    const CDrawTool* tool = GetCurrentSelectionTool();
    return !(tool && tool->SelectionExist());
}

void DT_DrawingToolManager::ResetCurrentTool()
{
    // Done even when there is no current tool, and without making a backup.
    ClearSelection(false);
    if (!m_currentTool)
        return;
    m_currentTool->ResetTool();
    m_cursorManager.FlushNextErase();
    InvalidateView();
}

// ---------------------------------------------------------------- keys and cursor

bool DT_DrawingToolManager::isGrabbingKeyBoard() const
{
    return IsTextToolTyping() || m_keyboardGrabbed;
}

bool DT_DrawingToolManager::OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String& text)
{
    // A key that switches tools is used up by the switch and doesn't reach the new tool.
    if (OverrideTool())
        return true;
    if (!m_currentTool)
        return false;
    // During an override m_currentId may still be kText while m_currentTool is another tool; the
    // cast then fails and the key takes the ordinary path.
    if (m_currentId == kText)
        if (DT_TextToolInterface* typing = dynamic_cast<DT_TextToolInterface*>(m_currentTool)) {
            RestoreSelection();
            return typing->HandleTextKey(key, repeat, text);
        }
    // On a locked drawing keys pass only when zoom is the chosen tool.
    if (IsLocked() && m_currentId != kZoom)
        return false;
    RestoreSelection();
    return m_currentTool->OnKeyDown(key, repeat);
}

bool DT_DrawingToolManager::OnKeyUp(PL_Keyboard::Key key)
{
    // Unlike a key press, a release that switches tools is reported as not handled.
    if (OverrideTool() || !m_currentTool)
        return false;
    bool handled = false;
    if (!IsLocked() || m_currentId == kZoom) {
        RestoreSelection();
        handled = m_currentTool->OnKeyUp(key);
    }
    // Escape is also passed on as a text key, with empty text, even on a locked drawing. The
    // answer to that call replaces the one from OnKeyUp.
    if (m_currentId == kText && key.escapeKey())
        if (DT_TextToolInterface* typing = dynamic_cast<DT_TextToolInterface*>(m_currentTool)) {
            RestoreSelection();
            return typing->HandleTextKey(key, false, UT_String());
        }
    return handled;
}

void DT_DrawingToolManager::SetCurrentCursor(const UT_Point& point)
{
    // Checked on cursor updates too, so that a change that brought no key event here, such as the
    // eraser flag lapsing, still takes effect.
    OverrideTool();
    const PL_Window window(m_view ? m_view->GetWindowWidget() : nullptr);
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    // Playback, a missing tool, a modal dialog, or a locked drawing with a tool that isn't made
    // for one all give the plain arrow.
    if (!m_playback && m_currentTool && (m_currentTool->LockedDrawingAware() || !IsLocked()) &&
        !QApplication::activeModalWidget()) {
        m_cursorManager.SetCursor(m_currentTool->GetToolCursor(point));
        if (cursors)
            cursors->ChangeCursor(m_cursorManager.GetWindowsCursor(), window);
    } else if (cursors) {
        cursors->ChangeCursor(RM_CursorManagerInterface::kArrow, window);
    }
}

void DT_DrawingToolManager::OnCursorMove(const UT_Point& point, DT_OverlayWindow& window)
{
    m_cursorManager.UpdateCursor(window, point);
}

void DT_DrawingToolManager::OnCursorLeave(DT_OverlayWindow& window)
{
    m_cursorManager.EraseCursor(window);
}

// ---------------------------------------------------------------- messages

void DT_DrawingToolManager::OnInteractivePlaybackStart()
{
    m_playback = true;
    // OverrideTool does nothing during playback, so selecting the chosen tool again here ends any
    // override that would otherwise stay until the stop.
    SelectTool(ToolEnum(m_currentId));
}

void DT_DrawingToolManager::OnInteractivePlaybackStop()
{
    const bool was = m_playback;
    m_playback = false;
    // A stop without a start must not select again, since that would reset the tool and clear the
    // selection.
    if (was)
        SelectTool(ToolEnum(m_currentId));
}

// ---------------------------------------------------------------- the current drawing


// ---------------------------------------------------------------- observers

void DT_DrawingToolManager::OnUpdateFontProperties(const OB_FontPropUpdateData& data)
{
    if (m_currentTool)
        m_currentTool->SetFontProperties(data);
}

// ---------------------------------------------------------------- tool slots

void DT_DrawingToolManager::selectFromSlot(ToolEnum id)
{
    // This comes first because SelectTool calls it with false when the tool can't be had, and that
    // answer has to stand.
    SetCurrentToolManager(true);
    SelectTool(id);
}

void DT_DrawingToolManager::updateToolItem(GUT_CmdUI* cmd, ToolEnum id) const
{
    cmd->SetEnabled(ToolShouldBeEnabled(id));
    // The check mark follows the chosen id, so a temporary override doesn't move it in the menus
    // and toolbars.
    cmd->SetCheck((IsCurrentToolManager() || DrawToolCanBeChecked()) && m_currentId == id, true);
}

// Defines the pair of command and update slots for one tool: GrabberTool gives OnGrabberTool and
// OnUpdateGrabberTool, both bound to kGrabber. The names have to match the class's declarations.
#define VZ_TOOL_SLOTS(Name, Id)                                                                                       \
    void DT_DrawingToolManager::On##Name() { selectFromSlot(Id); }                                                   \
    void DT_DrawingToolManager::OnUpdate##Name(GUT_CmdUI* cmd) { updateToolItem(cmd, Id); }

VZ_TOOL_SLOTS(GrabberTool, kGrabber)
VZ_TOOL_SLOTS(CloseGapTool, kCloseGap)
VZ_TOOL_SLOTS(ContourEditorTool, kContourEditor)
VZ_TOOL_SLOTS(EditTextureTool, kEditTexture)
VZ_TOOL_SLOTS(EllipseTool, kEllipse)
VZ_TOOL_SLOTS(EraserTool, kEraser)
VZ_TOOL_SLOTS(BrushTool, kBrush)
VZ_TOOL_SLOTS(LineTool, kLine)
VZ_TOOL_SLOTS(PaintTool, kPaint)
VZ_TOOL_SLOTS(PaintUnpaintedTool, kPaintUnpainted)
VZ_TOOL_SLOTS(PencilTool, kPencil)
VZ_TOOL_SLOTS(PerspectiveTool, kPerspective)
VZ_TOOL_SLOTS(DropperTool, kDropper)
VZ_TOOL_SLOTS(PenDropperTool, kPenDropper)
VZ_TOOL_SLOTS(PolylineTool, kPolyline)
VZ_TOOL_SLOTS(RectangleTool, kRectangle)
VZ_TOOL_SLOTS(RepositionAllTool, kRepositionAll)
VZ_TOOL_SLOTS(SelectTool, kSelect)
VZ_TOOL_SLOTS(StrokeTool, kStroke)
VZ_TOOL_SLOTS(UnpaintTool, kUnpaint)
VZ_TOOL_SLOTS(CutterTool, kCutter)
VZ_TOOL_SLOTS(ScissorTool, kScissor)
VZ_TOOL_SLOTS(ZoomTool, kZoom)
VZ_TOOL_SLOTS(CanvasRotateTool, kCanvasRotate)
#undef VZ_TOOL_SLOTS

void DT_DrawingToolManager::OnTextTool()
{
    selectFromSlot(kText);
    // SelectTool has reset the tool that was in use before; this second reset reaches the text
    // tool now selected.
    ResetCurrentTool();
}

void DT_DrawingToolManager::OnUpdateTextTool(GUT_CmdUI* cmd)
{
    updateToolItem(cmd, kText);
}

void DT_DrawingToolManager::OnCycleSelect()
{
    // The order is the reverse of selectFromSlot. Cycling asks whether this manager is already
    // current, so making it current first would skip past the chosen tool instead of selecting it
    // again. The other OnCycle slots rely on the same order.
    CycleThroughToolGroupAndSelect(m_groups[0]);
    SetCurrentToolManager(true);
}

void DT_DrawingToolManager::OnCycleBrush()
{
    CycleThroughToolGroupAndSelect(m_groups[1]);
    SetCurrentToolManager(true);
}

void DT_DrawingToolManager::OnCyclePaint()
{
    CycleThroughToolGroupAndSelect(m_groups[2]);
    SetCurrentToolManager(true);
}

void DT_DrawingToolManager::OnCycleEraser()
{
    CycleThroughToolGroupAndSelect(m_groups[3]);
    SetCurrentToolManager(true);
}

void DT_DrawingToolManager::OnCycleZoom()
{
    // The group holds kZoom and kGrabber only, so from kZoom the single try is kGrabber.
    // kCanvasRotate isn't a member, and cycling from it starts at the last used of the two.
    CycleThroughToolGroupAndSelect(m_groups[4]);
    SetCurrentToolManager(true);
}
