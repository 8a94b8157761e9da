/*
 * Runs the drawing editor's canvas view: it fills a fixed overlay list, converts between the
 * render view's offset and integer scroll positions, and repaints when the document changes. The
 * grid, onion skin and light tables are bound to the canvas in OnInitialUpdate and unbound in
 * OnDisconnect. Draw records the key of the drawing it is about to show, and OnUpdateDopeSheetObj
 * later compares that key with the current cell to decide whether a repaint is needed. Zoom,
 * offset and world size come from the environment's view, with neutral fallbacks when there is
 * none.
 */
#include "views/canvas/CDrawingView.h"

#include "canvas/VS_Canvas.h"
#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "app/shell/MainApplication.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/CAnimationSetObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "render/overlays/GR_OnionSkin.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/canvas/CStaticLightTableInterface.h"
#include "views/grid/CGridControl.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <map>
#include <numbers>

namespace {

// The lookup context is fixed here, so translations of the texts passed in must be filed under
// "CDrawingView".
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("CDrawingView", text));
}

} // namespace

// Make may return null, so later uses of the light table have to allow for its absence.
CDrawingView::CDrawingView(CAnimationSetObj* document, const char* objectName)
    : VZT_BaseDrawingView(document, true, objectName), m_staticLightTable(CStaticLightTableInterface::Make())
{
    InitGridControl();
    InitOnionSkinControl();
    InitAutoLightTableControl();
    RenderContext().SetRenderMode(true);
    RenderContext().SetDrawMode(1);

    // The popup menus come from one file shared with the camera view; this
    // view keeps the drawing menu only.
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    // Loading the menu is the last step, so returning here skips nothing else; m_popupMenu just
    // stays null.
    if (!registry)
        return;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String("canvas_popup_menus.xml"), *registry, GUT_MainWindow::Get(), &menus);
    } catch (const std::exception& e) {
        // A broken menu file leaves the view without its menu, never without the view.
        qWarning("drawing view popup menu: %s", e.what());
    }
    // The wanted name is itself translated, so it matches only if the loaded menus carry the same
    // translated name.
    const UT_String drawing(QCoreApplication::translate("Menu", "drawing"));
    // This also runs after a failed load, when the map may be partly filled. The map holds plain
    // pointers, so a menu not kept here must be deleted here.
    for (auto& [name, elem] : menus) {
        if (name == drawing && !m_popupMenu)
            m_popupMenu = elem.menu;
        else
            delete elem.menu;
    }
}

CDrawingView::~CDrawingView()
{
    // The menu can die earlier with its Qt parent. The QPointer is then null and the delete does
    // nothing, which avoids a double delete.
    delete m_popupMenu.data();
    if (m_staticLightTable)
        m_staticLightTable->SetCanvas(nullptr);
    m_staticLightTable.reset();
}

DS_StaticLightTableControl* CDrawingView::GetStaticLightTableControl()
{
    return m_staticLightTable ? m_staticLightTable->GetControl() : nullptr;
}

// Null both without an environment and when its tool manager is not a DT_ToolManager.
DT_ToolManager* CDrawingView::GetToolManager()
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    return environment ? dynamic_cast<DT_ToolManager*>(environment->GetDrawingToolManager()) : nullptr;
}

// ---------------------------------------------------------------- set-up

void CDrawingView::BindControls(CCanvas* canvas)
{
    // Each control is optional and is checked on its own, so one that is absent does not keep the
    // rest from being bound. Passing null unbinds them.
    if (CAutoLightTableControl* lightTable = GetAutoLightTableControl())
        lightTable->SetCanvas(canvas);
    if (COnionSkinControl* onion = GetOnionSkinControl())
        onion->SetCanvas(canvas);
    if (m_staticLightTable)
        m_staticLightTable->SetCanvas(canvas);
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(canvas);
}

// Can run again after OnDisconnect: the controls are bound anew each time, but the list is filled
// once. A second fill would append nine more entries and draw every layer twice.
void CDrawingView::OnInitialUpdate()
{
    CCanvasView::OnInitialUpdate();
    BindControls(GetCanvas());
    SetupVisualCanvas();
    if (!m_canvasObjAttached) {
        AttachCanvasObj();
        m_canvasObjAttached = true;
    }
}

void CDrawingView::OnDisconnect()
{
    // The controls let go of the canvas before the base class disconnects, so they are not left
    // bound to it during that step.
    BindControls(nullptr);
    CCanvasView::OnDisconnect();
}

// The order of the calls is the stacking order. The light table's two entries are added even when
// slt is null, so the positions never shift and kFirstOverlay stays right: indices 0 to 5 lie
// below it, and 6, 7 and 8 are the static light table overlay, the grid overlay and the tool
// feedback. Inserting or moving a layer means checking that constant too.
void CDrawingView::AttachCanvasObj()
{
    CCanvas* list = GetCanvas();
    CStaticLightTableInterface* slt = m_staticLightTable.get();
    DT_DrawingToolManager* tools = GetDrawingToolManager();
    CGridControl* grid = GetGridControl();
    list->AddCanvasObj(new CCanvasObjFunctionAdapter<CGridControl>(grid, &CGridControl::DrawUnderlay));
    list->AddCanvasObj(new CCanvasObjFunctionAdapter<CStaticLightTableInterface>(
        slt, &CStaticLightTableInterface::DrawUnderlay));
    list->AddCanvasObj(new CCanvasObjAdapter<CAutoLightTableControl>(GetAutoLightTableControl()));
    list->AddCanvasObj(new CCanvasObjAdapter<COnionSkinControl>(GetOnionSkinControl()));
    list->AddCanvasObj(CreateCellIteratorCanvasAdapter());
    list->AddCanvasObj(
        new CCanvasObjFunctionAdapter<DT_DrawingToolManager>(tools, &DT_DrawingToolManager::DrawDrawingOverlay));
    list->AddCanvasObj(
        new CCanvasObjFunctionAdapter<CStaticLightTableInterface>(slt, &CStaticLightTableInterface::DrawOverlay));
    list->AddCanvasObj(new CCanvasObjFunctionAdapter<CGridControl>(grid, &CGridControl::DrawOverlay));
    list->AddCanvasObj(new CCanvasObjAdapter<DT_DrawingToolManager>(tools));
    list->SetOverlayStart(kFirstOverlay);
}

// ---------------------------------------------------------------- render view

double CDrawingView::GetScale() const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    // Zoom 1 keeps the divisions by GetScale meaningful when there is no view.
    return view ? view->GetCurrentZoomFactor() : 1.0;
}

double CDrawingView::GetWorldSize() const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    // The cast of a null view gives null as well, so a missing environment, a missing view and
    // another kind of view all reach the fallback.
    if (const auto* view = dynamic_cast<const VL_DrawingView*>(environment ? environment->GetView() : nullptr))
        return double(view->m_fieldSize);
    return double(int(UT_COORDINATE_WORLD_SIZE));
}

GR_Point2d CDrawingView::GetCenter() const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    return view ? view->GetViewOffset() : GR_Point2d(0.0, 0.0);
}

// Reads the view held by the render context's graphics part, whereas scale and centre come from
// the environment's view.
double CDrawingView::RendererRotation() const
{
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(RenderContext());
    return part && part->m_view ? part->m_view->GetRotation() : 0.0;
}

// ---------------------------------------------------------------- scroll geometry

void CDrawingView::GetWorldHorizontalMinMaxRange(int& min, int& max) const
{
    // The range is symmetric about the origin: a world size of 5000 gives -5000 to 5000, a span of
    // twice the size.
    min = int(-GetWorldSize());
    max = int(GetWorldSize());
}

void CDrawingView::GetWorldVerticalMinMaxRange(int& min, int& max) const
{
    min = int(-GetWorldSize());
    max = int(GetWorldSize());
}

void CDrawingView::GetCanvasDimension(int& width, int& height) const
{
    // The visible extent shrinks as the zoom grows: size 5000 at zoom 2 hands 2500 to
    // CanvasDimensionFor.
    const float s = float(GetWorldSize() / GetScale());
    CanvasDimensionFor(s, width, height);
}

// The view offset is a fraction of the world size, so it is scaled up, turned by the view's
// rotation, and its x negated. With size 5000, no rotation and offset (0.1, 0.2), the position is
// (-500, 1000).
void CDrawingView::GetCanvasPosition(int& x, int& y) const
{
    const double size = GetWorldSize();
    const GR_Point2d offset = GetCenter();
    const GR_Point2d v = Rotated(GR_Point2d(offset.x * size, offset.y * size), RendererRotation());
    x = int(-v.x);
    y = int(v.y);
}

// Inverse of GetCanvasPosition, undoing its steps in reverse: negate x, rotate back, then divide
// by the size. (-500, 1000) gives the offset (0.1, 0.2) again. A change to the sign or rotation in
// one must be made in the other, or scrolling will drift. The integer positions drop fractions, so
// a round trip is not exact.
void CDrawingView::SetCanvasPosition(int x, int y)
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    VL_View* view = environment ? environment->GetView() : nullptr;
    if (!view)
        return;
    const double size = GetWorldSize();
    const GR_Point2d v = Rotated(GR_Point2d(-double(x), double(y)), -RendererRotation());
    view->SetViewOffset(v.x / size, v.y / size);
    InvalidateCanvas();
}

int CDrawingView::GetHorizontalUnitIncrement() const
{
    // The step shrinks as the zoom grows, so a scroll covers a similar distance on screen: 200
    // units at zoom 1, 50 at zoom 4. The floor of 1 keeps scrolling possible at very high zoom,
    // where the quotient truncates to 0.
    const int n = int(200.0 / GetScale());
    return n >= 2 ? n : 1;
}

double CDrawingView::GetTargetAspectRatio() const
{
    const CGridControl* grid = GetGridControl();
    return grid ? grid->GetAspectRatio() : 1.0;
}

// ---------------------------------------------------------------- painting

void CDrawingView::Draw(CGraphicOps& ops)
{
    if (VS_Canvas* canvas = GetCanvas()->GetCanvas()) {
        canvas->SetSmoothing(PR_Preferences::GetInstance()->m_smoothDrawings);
        canvas->SetTransparency(true);
    }
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, 0);
    // The view set-up comes first, then the model matrix is cleared, so the overlay objects start
    // without a leftover model transform.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    // Recorded on every draw, since change notifications are judged against what was last painted.
    m_shownDrawing = CurrentCellDrawing();
    GetCanvas()->Draw(ops);
}

// Both a drawing and a scene are needed to form a key. An empty cell gives the empty key, which
// can still be compared with m_shownDrawing.
AS_DrawingKey CDrawingView::CurrentCellDrawing()
{
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* drawing = it.GetDrawing();
    CDopeSheetObj* scene = it.GetDopeSheet();
    if (!drawing || !scene)
        return AS_DrawingKey();
    return AS_DrawingKey(scene->GetDopeSheetId(), it.GetCommonLevelId(), drawing->GetDrawingId(), UT_Id(-1));
}

// ---------------------------------------------------------------- observers

void CDrawingView::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    InvalidateCanvas();
}

void CDrawingView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // Kind 6 only announces the current scene's change; kind 5 follows.
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging)
        return;
    const bool preferences = data.m_category == AS_DopeSheetUpdateData::PreferencesCategory;
    const bool scene = data.m_category == AS_DopeSheetUpdateData::SceneCategory &&
                       (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanged ||
                        data.m_kind == AS_DopeSheetUpdateData::SceneRenamed);
    // The view shows the current cell's drawing: cells or elements changed
    // so that the cell shows another drawing or none (an undone paste, say)
    // show at once. The drawing tools redraw the view touched last (and
    // draw into it as they go): this view steps in only when that is
    // another one.
    const bool cells = data.m_category == AS_DopeSheetUpdateData::TimingCategory ||
                       data.m_category == AS_DopeSheetUpdateData::LevelCategory;
    // The drawing shown got its art from elsewhere than the tools (a
    // vectorised scan put into the cell made for it, say).
    const bool art = data.m_category == AS_DopeSheetUpdateData::DrawingLevelCategory &&
                     (data.m_kind == AS_DopeSheetUpdateData::DrawingAdded ||
                      data.m_kind == AS_DopeSheetUpdateData::DrawingRestored) &&
                     !m_shownDrawing.IsEmpty() && data.m_drawingKey == m_shownDrawing;
    // Cell and art changes end in this branch and leave the background colour alone. For cells the
    // keys must differ, so an edit elsewhere in the sheet causes no repaint. For art the key is
    // the same by definition and only the content is new, so the comparison is bypassed.
    if (cells || art) {
        const DT_DrawingToolManager* tools = GetDrawingToolManager();
        const bool toolsDrawHere = tools && tools->GetDrawingView() == static_cast<CCanvasViewInterface*>(this);
        if (!toolsDrawHere && HasPainted() && (art || CurrentCellDrawing() != m_shownDrawing))
            InvalidateCanvas();
        return;
    }
    if (!preferences && !scene)
        return;
    // The colour is refreshed before the repaint is requested, so that the repaint uses the new
    // one.
    UpdateCanvasBackgroundColor();
    InvalidateCanvas();
}

// ---------------------------------------------------------------- status bar

void CDrawingView::UpdateStatusBar(const UT_Point& devicePoint)
{
    if (!HasPainted())
        return;
    GR_Point2d world;
    RenderContext().DeviceToWorld(devicePoint, world);
    // The argument is 1/1024. The casts below truncate toward zero, so a coordinate of -0.7 is
    // shown as 0.
    world.Round(0.0009765625);
    const UT_String x = UT_FormatMessage(Tr("X = %d").c_str(), int(world.x));
    const UT_String y = UT_FormatMessage(Tr("Y = %d").c_str(), int(world.y));
    ShowStatus(x, y);
}

void CDrawingView::ShowStatus(const UT_String& first, const UT_String& second)
{
    if (MainApplication* application = MainApplication::Instance()) {
        application->SetStatusBarFirstShortMessage(first);
        application->SetStatusBarSecondShortMessage(second);
    }
}

// For callers that have no pointer position at hand: the global cursor position is mapped into the
// widget, and may lie outside it.
void CDrawingView::UpdateStatusBarAtPointer()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const QPoint p = widget->mapFromGlobal(QCursor::pos());
    UpdateStatusBar(UT_Point(p.x(), p.y()));
}

void CDrawingView::mouseMoveEvent(QMouseEvent* event)
{
    CCanvasView::mouseMoveEvent(event);
    // The base class has already handled the move. While a button is held, the readout is left as
    // it is.
    if (!HasPainted() || IsButtonDown())
        return;
    const QPoint p = event->position().toPoint();
    UpdateStatusBar(UT_Point(p.x(), p.y()));
}

void CDrawingView::keyReleaseEvent(QKeyEvent* event)
{
    CCanvasView::keyReleaseEvent(event);
    UpdateStatusBarAtPointer();
}

// ---------------------------------------------------------------- view commands

void CDrawingView::OnResetCanvasZoom()
{
    // Zooming changes the world point under a pointer that has not moved, so the coordinates are
    // written again after the base class has zoomed.
    CCanvasView::OnResetCanvasZoom();
    UpdateStatusBarAtPointer();
}

void CDrawingView::OnCanvasZoomIn()
{
    CCanvasView::OnCanvasZoomIn();
    UpdateStatusBarAtPointer();
}

void CDrawingView::OnCanvasZoomOut()
{
    CCanvasView::OnCanvasZoomOut();
    UpdateStatusBarAtPointer();
}

void CDrawingView::OnCenterOnMouse()
{
    // Re-centring under a gesture would move the art under the pen.
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    DT_DrawingToolManagerInterface* tools = environment ? environment->GetDrawingToolManager() : nullptr;
    if (tools && tools->ToolInUse())
        return;
    CCanvasView::OnCenterOnMouse();
}

void CDrawingView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even without a menu, so the event does not travel on to the parent widget.
    event->accept();
    if (m_popupMenu)
        m_popupMenu->exec(event->globalPos());
}

// ---------------------------------------------------------------- scene background

void CDrawingView::OnShowSceneBGColor()
{
    PR_Preferences* preferences = PR_Preferences::GetInstance();
    preferences->m_useSceneBGColor = !preferences->m_useSceneBGColor;
    // No repaint is requested here; the view relies on the preferences notification coming back
    // through OnUpdateDopeSheetObj. Without a document the preference still flips, but nobody is
    // notified.
    if (AS_DopeSheetObservable* proxy = document() ? document()->GetDopeSheetNotifProxy() : nullptr)
        proxy->NotifyPreferences(nullptr);
}

void CDrawingView::OnUpdateShowSceneBGColor(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const bool ownColour = PR_Preferences::GetInstance()->m_useSceneBGColor;
    cmd->SetCheck(!ownColour);
    const UT_String what = Tr("&Scene Background Colour");
    cmd->SetText(UT_FormatMessage(Tr(ownColour ? "Hide %S" : "Show %S").c_str(), what.c_str()));
}
