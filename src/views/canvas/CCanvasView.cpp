/*
 * Connects one canvas widget to the editor's tools, view and renderers without subclassing the
 * widget. An event filter on the widget turns mouse, pen and key events into messages for the
 * current tool manager, and HandlePaintEvent sets the window scale and draws. Pen samples gather
 * in a pending list and leave with the mouse events that follow them, so the press, move, release
 * and tablet handlers share the button, pen and pending state. Mouse, pen and key input is dropped
 * until the first paint. View commands change the environment's VL_View, then repaint and tell the
 * listeners.
 */
#include "views/canvas/CCanvasView.h"

#include "core/commands/UT_Dialog.h"
#include "core/platform/PL_Clipboard.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/skins/UI_SkinColours.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_Keyboard.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "canvas/VS_Canvas.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/overlays/GR_OnionSkin.h"
#include "render/VL_View.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSTabletState.h"
#include "views/grid/CGridControl.h"
#include "views/overlay/DT_OverlayWindow.h"
#include "core/geometry/UT_Measure.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolManager.h"
#include "core/base/UT_Logging.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>

// Shared by all canvas views, as the key may go down in one and the click land in another. The
// event filter sets it on a space press and clears it on the release, whichever view's widget
// receives them.
bool CCanvasView::isSpacePressed = false;

// One set of dialog makers for the whole program, built at the first call. OnEditPasteSpecial
// tests a maker before calling it, so an unset one means no dialog.
VZ_PasteSpecialMakers& VZ_PasteSpecialMakers::Instance()
{
    static VZ_PasteSpecialMakers makers;
    return makers;
}

// The document may be null: the view then skips the dope sheet notifications but still observes
// the cell iterators. Both registrations last until the destructor, unlike the colour editor's,
// which OnInitialUpdate and OnDisconnect switch on and off.
CCanvasView::CCanvasView(CAnimationSetObj* document, bool useSceneBackground, const char* objectName)
    : m_document(document), m_useSceneBackground(useSceneBackground)
{
    setObjectName(QString::fromLatin1(objectName ? objectName : ""));
    // Room for an ordinary batch of pen samples without reallocating. It is no limit: a longer
    // batch makes both lists grow. The two lists run in parallel, one pressure for each point, so
    // they must be filled and cleared together.
    m_pendingPoints.reserve(50);
    m_pendingPressures.reserve(50);
    m_canvas = new CCanvas;
    m_grOps = new CGraphicOps;
    if (AS_DopeSheetObservable* proxy = m_document ? m_document->GetDopeSheetNotifProxy() : nullptr)
        proxy->AddObserver(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);
    VZSTabletState::InstallProximityFilter();
    // A stroke is every point the pointer passed. The window system's queue
    // otherwise keeps only the last of the moves waiting while the program
    // is busy, even across presses and releases: strokes drawn meanwhile
    // shrank to their ends, and a second press without the moves before it
    // read as a double click.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

// Undoes the registrations and deletes what the view owns. The document, the environment, the
// widget and the listeners belong to others and are left alone.
CCanvasView::~CCanvasView()
{
    CM_GlobalColorEditorObservable.RemoveObserver(this);
    // The filter comes off before the members below are deleted, so that no event of the widget
    // reaches a handler that would use them.
    if (m_widget)
        m_widget->removeEventFilter(this);
    delete m_overlayWindow.data();
    delete m_gridControl;
    delete m_canvas;
    delete m_grOps;
    delete m_onionSkinControl;
    delete m_autoLightTableControl;
    if (AS_DopeSheetObservable* proxy = m_document ? m_document->GetDopeSheetNotifProxy() : nullptr)
        proxy->RemoveObserver(this);
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
}

// ---------------------------------------------------------------- set-up

void CCanvasView::SetEnvironment(VZSEditorEnvironmentInterface* environment)
{
    // Not owned. The environment supplies the view parameters, the drawing tool manager and the
    // name that decides whether the canvas may rotate. Null is accepted and leaves the view
    // without any of these.
    m_environment = environment;
    // The renderers draw with the environment's view from now on.
    if (CGraphicOpsRend* part = CGraphicOpsRend::Of(*m_grOps))
        part->m_view = environment ? environment->GetView() : nullptr;
}

// Moves the view to another widget, or detaches it when given null. Passing the present widget
// again keeps its overlay and merely reinstalls the filter.
void CCanvasView::SetCanvasWidget(QWidget* widget)
{
    if (widget != m_widget.data()) {
        // The overlay belongs to the widget it covers.
        delete m_overlayWindow.data();
        m_overlayWindow = nullptr;
    }
    if (m_widget)
        m_widget->removeEventFilter(this);
    // Has to follow the removal above, which still needs the old widget, and precede the install,
    // because eventFilter handles events of m_widget alone and passes others on.
    m_widget = widget;
    if (m_widget)
        m_widget->installEventFilter(this);
    m_canvas->SetWindow(PL_Window(widget), m_visualCanvas);
}

void CCanvasView::OnInitialUpdate()
{
    // Removing first keeps a single registration when this runs more than once, for instance again
    // after OnDisconnect.
    CM_GlobalColorEditorObservable.RemoveObserver(this);
    CM_GlobalColorEditorObservable.AddObserver(this);
    UpdateCanvasBackgroundColor();
}

// Lets go of what ties the view to its present host: the overlay with both its claims, the colour
// editor and the renderers' visual canvas. The document observers stay registered, and
// OnInitialUpdate registers the colour editor again.
void CCanvasView::OnDisconnect()
{
    delete m_overlayWindow.data();
    m_overlayWindow = nullptr;
    m_temporaryOverlay = false;
    m_persistentOverlay = false;
    CM_GlobalColorEditorObservable.RemoveObserver(this);
    // The visual canvas belongs to the host window being left.
    if (CGraphicOpsRend* part = CGraphicOpsRend::Of(*m_grOps))
        part->SetVisualCanvas(nullptr);
}

// The listener is not owned and must be removed before it dies. Adding it twice means two calls
// for each notification.
void CCanvasView::AddListener(CCanvasListener* listener)
{
    m_listeners.push_back(listener);
}

// Takes out the first match only, so a listener added twice needs two removals. An unknown
// listener is ignored.
void CCanvasView::RemoveListener(CCanvasListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void CCanvasView::NotifyListenersOfZoomChanged()
{
    // The loop runs over a copy, so a listener may add or remove listeners from inside its
    // callback without invalidating the iteration. One removed midway is still called in this
    // round and has to stay alive until it ends.
    const std::vector<CCanvasListener*> listeners = m_listeners;
    for (CCanvasListener* listener : listeners)
        listener->OnZoomChanged();
}

// ---------------------------------------------------------------- accessors

CGraphicOps* CCanvasView::GetGrOps()
{
    // Palettes are attached on demand, because the document may have no current scene when the
    // view is built. Once some are attached this block is skipped, so a later change of scene does
    // not replace them here.
    if (!m_grOps->GetPalettes() && m_document) {
        if (CDopeSheetObj* scene = m_document->GetCurrentDopeSheet())
            m_grOps->AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());
    }
    return m_grOps;
}

// Null while there is no environment. Callers must test the result, as the view commands below do.
VL_View* CCanvasView::GetViewParameters()
{
    return m_environment ? m_environment->GetView() : nullptr;
}

void CCanvasView::GetWorldHorizontalMinMaxRange(int& min, int& max) const
{
    min = max = 0;
}

void CCanvasView::GetWorldVerticalMinMaxRange(int& min, int& max) const
{
    min = max = 0;
}

void CCanvasView::GetCanvasDimension(int& width, int& height) const
{
    width = height = 0;
}

// Standard rotation about the origin, with the angle in degrees: (10, 0) by 90 becomes (0, 10).
// Where y grows downwards, a positive angle therefore looks clockwise.
GR_Point2d CCanvasView::Rotated(const GR_Point2d& v, double degrees)
{
    const double radians = std::numbers::pi * degrees / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return GR_Point2d(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Gives the longer side of the window the whole extent and scales the other to keep the
// proportions. With an extent of 1000, a window of 800 by 400 gives 1000 by 500, and one of 400 by
// 800 gives 500 by 1000. Fractions are cut off, not rounded.
void CCanvasView::CanvasDimensionFor(float extent, int& width, int& height) const
{
    const UT_Rect& window = RenderContext().GetWindowCoord();
    const int w = window.Right() - window.Left();
    const int h = window.Bottom() - window.Top();
    if (w > h) {
        width = int(extent);
        height = int(extent * float(h) / float(w));
    } else {
        // Square windows come here too. An empty window, with both sides 0, would divide by zero,
        // so it gets the extent for both sides.
        height = int(extent);
        width = h != 0 ? int(extent * float(w) / float(h)) : int(extent);
    }
}

void CCanvasView::GetCanvasPosition(int& x, int& y) const
{
    x = y = 0;
}

void CCanvasView::SetCanvasPosition(int, int) {}

// A scroll bar moves one coordinate and keeps the other where it is.
void CCanvasView::SetVerticalCanvasPosition(int y)
{
    int x = 0;
    int old = 0;
    GetCanvasPosition(x, old);
    SetCanvasPosition(x, y);
}

void CCanvasView::SetHorizontalCanvasPosition(int x)
{
    int old = 0;
    int y = 0;
    GetCanvasPosition(old, y);
    SetCanvasPosition(x, y);
}

int CCanvasView::GetHorizontalUnitIncrement() const
{
    return 1;
}

int CCanvasView::GetVerticalUnitIncrement() const
{
    return GetHorizontalUnitIncrement();
}

PL_Window CCanvasView::GetWindow() const
{
    return PL_Window(m_widget.data());
}

// Wipes the overlay's content but keeps its window, then asks for a repaint. A canvas
// implementation has its own Update; any other widget gets QWidget::update, which schedules the
// paint and returns.
void CCanvasView::InvalidateCanvas()
{
    if (m_overlayWindow)
        m_overlayWindow->Clear();
    if (auto* canvas = dynamic_cast<VZSCanvasImplementation*>(m_widget.data()))
        canvas->Update();
    else if (m_widget)
        m_widget->update();
}

// ---------------------------------------------------------------- overlay window

DT_OverlayWindow* CCanvasView::CreateOverlayWindow()
{
    // There is at most one overlay, shared by persistent and temporary users. Each kind of use
    // sets its own flag, and the window goes when neither needs it. Without a widget to cover the
    // answer is null.
    if (!m_widget)
        return nullptr;
    if (!m_overlayWindow)
        m_overlayWindow = new DT_OverlayWindow(m_widget);
    m_persistentOverlay = true;
    return m_overlayWindow;
}

// Hands out the same window as CreateOverlayWindow, but claims it just for the current gesture:
// afterRelease drops the claim and deletes the window unless a persistent one remains.
DT_OverlayWindow* CCanvasView::CreateTemporaryOverlayWindow()
{
    if (!m_widget)
        return nullptr;
    if (!m_overlayWindow)
        m_overlayWindow = new DT_OverlayWindow(m_widget);
    m_temporaryOverlay = true;
    return m_overlayWindow;
}

// Creates nothing, so the result is null when no overlay is open.
DT_OverlayWindow* CCanvasView::GetOverlayWindow()
{
    return m_overlayWindow.data();
}

// Ends the persistent claim. If a gesture is still using the window it stays: with both flags set,
// this call clears the persistent one, and afterRelease then finds none left and deletes the
// window.
void CCanvasView::ReleaseOverlayWindow()
{
    m_persistentOverlay = false;
    if (!m_temporaryOverlay) {
        delete m_overlayWindow.data();
        m_overlayWindow = nullptr;
    }
}

// ---------------------------------------------------------------- field grid

void CCanvasView::InitGridControl()
{
    // The grid is made once, while its canvas and world size are set at every call. Until the
    // first call the grid commands do nothing and their menu entries are disabled.
    if (!m_gridControl)
        m_gridControl = new CGridControl;
    m_gridControl->SetCanvas(m_canvas);
    m_gridControl->SetWorldSize(int(UT_COORDINATE_WORLD_SIZE));
}

// The grid invalidates the overlay list's window; the view also drops its
// kept frame, so that the change shows at once.
#define VZ_GRID_COMMAND(command)                                                                                       \
    void CCanvasView::command()                                                                                        \
    {                                                                                                                  \
        if (!m_gridControl)                                                                                            \
            return;                                                                                                    \
        m_gridControl->command();                                                                                      \
        InvalidateCanvas();                                                                                            \
    }
// With a grid control the entry's state is the control's decision; without one the entry is
// disabled.
#define VZ_GRID_UPDATE(slot, target)                                                                                   \
    void CCanvasView::slot(GUT_CmdUI* cmd)                                                                             \
    {                                                                                                                  \
        if (m_gridControl)                                                                                             \
            m_gridControl->target(cmd);                                                                                \
        else                                                                                                           \
            cmd->SetEnabled(false);                                                                                    \
    }

VZ_GRID_COMMAND(OnShowHideGrid)
VZ_GRID_COMMAND(OnNormalGrid)
VZ_GRID_COMMAND(On12FieldGrid)
VZ_GRID_COMMAND(On16FieldGrid)
VZ_GRID_COMMAND(OnOverlayGrid)
VZ_GRID_COMMAND(OnTVSafety)
VZ_GRID_COMMAND(OnRatioField)
VZ_GRID_UPDATE(OnUpdateShowHideGrid, OnUpdateShowHideGrid)
VZ_GRID_UPDATE(OnUpdateShowHideGridMenu, OnUpdateShowHideGridMenu)
VZ_GRID_UPDATE(OnUpdateNormalGrid, OnUpdateNormalGrid)
VZ_GRID_UPDATE(OnUpdate12FieldGrid, OnUpdate12FieldGrid)
VZ_GRID_UPDATE(OnUpdate16FieldGrid, OnUpdate16FieldGrid)
VZ_GRID_UPDATE(OnUpdateOverlayGrid, OnUpdateOverlayGrid)
VZ_GRID_UPDATE(OnUpdateOverlayGridMenu, OnUpdateOverlayGridMenu)
VZ_GRID_UPDATE(OnUpdateTVSafety, OnUpdateTVSafety)
VZ_GRID_UPDATE(OnUpdateRatioField, OnUpdateRatioField)
#undef VZ_GRID_COMMAND
#undef VZ_GRID_UPDATE

// The menu variants run the same commands; only their update slots differ.
void CCanvasView::OnShowHideGridMenu()
{
    OnShowHideGrid();
}

void CCanvasView::OnOverlayGridMenu()
{
    OnOverlayGrid();
}

// ---------------------------------------------------------------- painting

void CCanvasView::HandlePaintEvent()
{
    // The scale comes first so that drawing uses the widget's present size. Setting m_painted last
    // opens the input handlers, which need that scale to make sense of their points.
    SetWindowScale();
    OnDraw();
    m_painted = true;
}

void CCanvasView::OnDraw()
{
    // The renderers draw on the overlay list's canvas for this paint.
    CGraphicOps& ops = *GetGrOps();
    // Must outlive the Draw call: the scope holds the canvas attached to the graphic ops and is
    // destroyed when OnDraw returns. Without a canvas nothing is attached, and Draw runs all the
    // same.
    GR_GraphicOpsCanvas scope;
    if (VS_Canvas* canvas = m_canvas->GetCanvas())
        scope.Attach(ops, canvas);
    Draw(ops);
}

void CCanvasView::SetWindowScale()
{
    // A widget without area keeps the previous scale, which also prevents a division by zero in
    // the aspect ratio below.
    if (!m_widget || m_widget->width() <= 0 || m_widget->height() <= 0)
        return;
    const int w = m_widget->width();
    const int h = m_widget->height();
    m_canvas->SetViewport(0, 0, unsigned(w), unsigned(h));
    const QPoint topLeft = m_widget->pos();
    // The viewport starts at 0, 0, while the window coordinates start at the widget's position in
    // its parent. A widget of 800 by 600 at (10, 20) gives the viewport 0, 0, 800, 600 and the
    // window 10, 20, 810, 620.
    m_grOps->SetWindowCoord(topLeft.x(), topLeft.y(), topLeft.x() + w, topLeft.y() + h);
    if (VL_View* view = GetViewParameters()) {
        view->SetAspectRatio(double(w) / double(h));
        view->SetTargetAspectRatio(GetTargetAspectRatio());
    }
    // Sent on every paint, whether or not the scale changed, so listeners should do little work
    // here.
    NotifyListenersOfZoomChanged();
}

// Tells whether the scene's colour belongs on the camera's paper instead of on the whole canvas.
// That needs a camera view, scene backgrounds allowed for this view, a skin that names colours,
// the preference flag off and a current scene. When the answer is false, colour is left untouched.
bool CCanvasView::CameraPaperColour(VS_RGBA& colour) const
{
    VL_View* view = m_environment ? m_environment->GetView() : nullptr;
    if (!view || view->GetViewType() != VL_ViewType::CameraView || !m_useSceneBackground || !UI_SkinNamesColours() ||
        PR_Preferences::GetInstance()->m_useSceneBGColorInSV)
        return false;
    CDopeSheetObj* scene = m_document ? m_document->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return false;
    colour = scene->GetBackgroundColor();
    return true;
}

// Picks the colour by precedence: white without a view, the skin around a camera paper, the
// scene's colour where the preferences allow it, and last the view's own colour, which a skin may
// replace.
VS_RGBA CCanvasView::CanvasBackgroundColor() const
{
    VL_View* view = m_environment ? m_environment->GetView() : nullptr;
    if (!view)
        return VS_RGBA(255, 255, 255, 255);
    VS_RGBA paper;
    // Just the answer counts here, not the colour: when the paper carries the scene's colour, the
    // surround takes the skin's base colour, fully opaque.
    if (CameraPaperColour(paper)) {
        const QColor skin = QApplication::palette().color(QPalette::Base);
        return VS_RGBA(uint8_t(skin.red()), uint8_t(skin.green()), uint8_t(skin.blue()), 255);
    }
    if (m_useSceneBackground) {
        const int type = view->GetViewType();
        // The preferences as they are in memory: the views' scene-background
        // commands toggle them there.
        const PR_Preferences* preferences = PR_Preferences::GetInstance();
        // Both flags work in reverse of their names: when one is set, the scene's colour is not
        // used in that view. The negation must match the test in CameraPaperColour.
        const bool sceneInCamera = !preferences->m_useSceneBGColorInSV;
        const bool sceneInDrawing = !preferences->m_useSceneBGColor;
        CDopeSheetObj* scene = m_document ? m_document->GetCurrentDopeSheet() : nullptr;
        if (scene && ((type == VL_ViewType::CameraView && sceneInCamera) ||
                      (type == VL_ViewType::DrawingView && sceneInDrawing)))
            return scene->GetBackgroundColor();
    }
    const VS_RGBA own = view->GetBackgroundColor();
    // The views' standard surrounds (white, the side and top views' pale
    // yellow) take the skin's base colour under a skin that names colours;
    // a colour of the user's own stays.
    const bool standard = (own.red == 255 && own.green == 255 && (own.blue == 255 || own.blue == 224));
    // Matches exactly two colours, (255, 255, 255) and (255, 255, 224). A user's (255, 255, 200)
    // is kept. The replacement takes the skin's red, green and blue but the view's own alpha.
    if (standard && UI_SkinNamesColours()) {
        const QColor skin = QApplication::palette().color(QPalette::Base);
        return VS_RGBA(uint8_t(skin.red()), uint8_t(skin.green()), uint8_t(skin.blue()), own.alpha);
    }
    return own;
}

// The colour is worked out now and handed over as a value, so a change of view, scene, skin or
// preference shows after another call. Without a visual canvas nothing happens.
void CCanvasView::UpdateCanvasBackgroundColor()
{
    if (m_visualCanvas)
        m_visualCanvas->SetBackground(CanvasBackgroundColor());
}

// ---------------------------------------------------------------- observers

void CCanvasView::OnUpdateColorEditor(const CM_ColorUpdateData&)
{
    InvalidateCanvas();
}

void CCanvasView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) {}

void CCanvasView::OnUpdateCellIterator(const AS_CellIteratorObserverData&) {}

// ---------------------------------------------------------------- event filter

namespace {

// The tablet preference "Ignored": the views then leave tablet events to the
// toolkit, which gives full pressure.
bool TabletIgnored()
{
    return PR_Preferences::LoadUserPref(UT_String("Tablet"), UT_String("Ignored"), 0) != 0;
}

} // namespace

// Routes the widget's events to the handlers below. Returning true ends the event here; false lets
// the widget handle it as well, which focus, resize and tablet events need.
bool CCanvasView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (lcInput().isDebugEnabled()) {
            const auto* me = static_cast<QMouseEvent*>(event);
            qCDebug(lcInput) << "view" << event->type() << me->position().toPoint() << "button" << me->button()
                             << "buttons" << me->buttons() << "at" << me->timestamp() << "down" << m_buttonDown
                             << "painted" << m_painted;
        }
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A press makes this the drawing view before any tool sees it, even if the widget already
        // had the focus and no focus event came. The handler does not use its argument, so null
        // will do.
        focusInEvent(nullptr);
        // The comparison is exact: Meta alone is swallowed, while Meta with Shift, or Meta with
        // space held, goes on to the tools.
        if (me->modifiers() == Qt::MetaModifier && !isSpacePressed)
            return true;
        mousePressEvent(me);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A tool may run its own event loop while it handles the press, and the release can arrive
        // inside it. It is kept as a copy, because Qt's event dies when this returns, and
        // mousePressEvent plays it back once the press is finished.
        if (m_inPress) {
            m_releaseDuringPress.reset(static_cast<QMouseEvent*>(event->clone()));
            return true;
        }
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        afterRelease();
        return true;
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        const double dx = double(p.x() - m_lastPress.x);
        const double dy = double(p.y() - m_lastPress.y);
        // Qt also reports a double click when the second click lands a little way off. Beyond 10
        // pixels it counts as a new press too: after a press at (100, 100), a click at (108, 106)
        // is exactly 10 away and adds no press, while (109, 106) does.
        if (std::sqrt(dx * dx + dy * dy) > 10.0)
            mousePressEvent(me);
        mouseDoubleClickEvent(me);
        // Also passed on as a move, so that the current point and the cursor follow the click.
        mouseMoveEvent(me);
        return true;
    }
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Space)
            isSpacePressed = true;
        keyPressEvent(ke);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Space)
            isSpacePressed = false;
        keyReleaseEvent(ke);
        return true;
    }
    case QEvent::FocusIn:
        focusInEvent(static_cast<QFocusEvent*>(event));
        // Not consumed, so the widget still does its own focus handling.
        return false;
    case QEvent::Enter:
        enterEvent(event);
        return true;
    case QEvent::Leave:
        leaveEvent(event);
        return true;
    case QEvent::Resize:
        resizeEvent(static_cast<QResizeEvent*>(event));
        return false;
    case QEvent::ShortcutOverride: {
        DT_DrawingToolManagerInterface* tools = m_environment ? m_environment->GetDrawingToolManager() : nullptr;
        // Accepting the event makes Qt deliver the key as an ordinary key press instead of firing
        // a shortcut, which a tool that takes typed text depends on. Left unaccepted, the key can
        // still trigger its shortcut.
        if (tools && tools->isGrabbingKeyBoard())
            event->accept();
        return true;
    }
    case QEvent::ContextMenu: {
        // With Command, Alternate or space held the request is consumed and no menu opens.
        const PL_Keyboard::Flags keys(true);
        if (keys.IsCommandPressed() || keys.IsAlternatePressed() || isSpacePressed)
            return true;
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    case QEvent::TabletPress: {
        // While a modal dialog is open the press is left to Qt, and no stroke is begun behind the
        // dialog.
        if (QApplication::activeModalWidget())
            return false;
        auto* te = static_cast<QTabletEvent*>(event);
        const PL_Keyboard::Flags keys(true);
        // Control alone with the pen asks for the context menu. The press ends here, so no sample
        // is stored and no pen stroke begins. Any other press falls through and is recorded like
        // the moves.
        if (keys.IsControlPressed() && !keys.IsCommandPressed() && !keys.IsAlternatePressed() && !isSpacePressed) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, te->position().toPoint(),
                                   te->globalPosition().toPoint(), Qt::NoModifier);
            contextMenuEvent(&menu);
            return true;
        }
        [[fallthrough]];
    }
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        if (TabletIgnored())
            return QObject::eventFilter(watched, event);
        tabletEvent(static_cast<QTabletEvent*>(event));
        // The sample has merely been stored. Letting the event through allows Qt to make the mouse
        // event for it, provided the widget does not accept it, and that mouse event carries the
        // stored samples to the tool. Returning true would leave them waiting.
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------- tool messages

bool CCanvasView::send(int kind, int flags, const UT_Point* points, float* pressures, int count)
{
    // Both arrays must hold count entries, with points in widget coordinates. The answer is the
    // tool manager's own, or false when there is none; callers use it to decide who sets the
    // cursor.
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return false;
    const PL_Window window = GetWindow();
    return tools->HandleToolMessage(DT_ToolManager::DrawingViewToolMessage(kind), PL_Keyboard::Flags(flags), points,
                                    pressures, count, window);
}

void CCanvasView::updateCursor(const UT_Point& point)
{
    if (DT_ToolManager* tools = GetToolManager())
        tools->SetCurrentCursor(point);
}

void CCanvasView::clearPending()
{
    m_pendingPoints.clear();
    m_pendingPressures.clear();
}

// Runs after every release, even one that mouseReleaseEvent ignored, and gives the keyboard back
// to the canvas.
void CCanvasView::afterRelease()
{
    // A temporary overlay lasts one gesture.
    m_temporaryOverlay = false;
    if (!m_persistentOverlay) {
        delete m_overlayWindow.data();
        m_overlayWindow = nullptr;
    }
    if (m_widget)
        m_widget->setFocus(Qt::MouseFocusReason);
}

void CCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (!m_painted)
        return;
    const QPoint p = event->position().toPoint();
    const UT_Point point(p.x(), p.y());
    // Recorded before the tests below, so presses they reject count too. The double-click distance
    // and the cancelled drag both measure from this point.
    m_lastPress = point;
    // A plain right press, or one with Meta alone, is left for the context menu. With another
    // modifier or space held it goes to the tool as a button-down message, with the right button
    // in its flags.
    if (event->button() == Qt::RightButton) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if ((mods == Qt::NoModifier || mods == Qt::MetaModifier) && !isSpacePressed)
            return;
    }
    if (m_buttonDown) {
        qCDebug(lcInput) << "view: a press while the button is down is not a new gesture" << p;
        return;
    }
    const int flags = int(event->modifiers()) | int(event->button());
    bool handled = false;
    // Marks the time in which the tool is handling the press, so that the event filter stores a
    // release instead of delivering it. Any release left from before is discarded first.
    m_inPress = true;
    m_releaseDuringPress.reset();
    // For a pen, the first sample is the press and the rest follow as one move: with three
    // samples, the first goes down and the other two are moved through, each with its own
    // pressure. The result is then the answer to the move. A mouse press goes with pressure 1.
    if (m_tabletPending && !m_pendingPoints.empty()) {
        handled = send(DT_ToolManager::kLeftButtonDown, flags, &m_pendingPoints[0], &m_pendingPressures[0], 1);
        const int rest = int(m_pendingPoints.size()) - 1;
        if (rest > 0)
            handled = send(DT_ToolManager::kMove, flags, &m_pendingPoints[1], &m_pendingPressures[1], rest);
        clearPending();
    } else {
        float pressure = 1.0f;
        handled = send(DT_ToolManager::kLeftButtonDown, flags, &point, &pressure, 1);
    }
    m_inPress = false;
    if (handled)
        updateCursor(point);
    // Set even when no tool took the press, so that the moves and the release still reach the tool
    // manager. It must come before the stored release is played back, because mouseReleaseEvent
    // drops a release with no button down or pen stroke.
    m_buttonDown = true;
    NotifyListenersOfZoomChanged();
    if (std::unique_ptr<QMouseEvent> release = std::move(m_releaseDuringPress)) {
        qCDebug(lcInput) << "view: the release that came during its press ends the gesture"
                         << release->position().toPoint();
        mouseReleaseEvent(release.get());
        afterRelease();
    }
}

void CCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_painted)
        return;
    const QPoint p = event->position().toPoint();
    // Spontaneous events come from the window system and carry the real position. The move posted
    // below is not spontaneous, so it leaves m_currentPoint alone and just clears its flag, which
    // allows the next one to be posted.
    if (event->spontaneous()) {
        m_currentPoint = UT_Point(p.x(), p.y());
        if (m_tabletPending && !m_syntheticMovePosted && m_widget) {
            // The synthetic move arrives after what is queued now, so every
            // sample gathered meanwhile travels in one batch.
            QCoreApplication::postEvent(m_widget, new QMouseEvent(QEvent::MouseMove, event->position(),
                                                                  event->globalPosition(), event->button(),
                                                                  event->buttons(), event->modifiers()));
            m_syntheticMovePosted = true;
        }
    } else {
        m_syntheticMovePosted = false;
    }
    // On a release the buttons still held no longer include the one let go, so the button that
    // caused the event is added separately here and in the other handlers.
    const int flags = int(event->buttons()) | int(event->modifiers()) | int(event->button());
    DT_ToolManager* tools = GetToolManager();
    PL_Window window = GetWindow();
    bool sent = false;
    bool handled = false;
    if (m_tabletPending) {
        // No new sample since the last batch: the tool gets a cursor move, and the stroke waits
        // for more.
        if (m_pendingPoints.empty()) {
            if (tools)
                tools->OnCursorMove(m_currentPoint, window);
            NotifyListenersOfZoomChanged();
            return;
        }
        // While a synthetic move is on its way the samples stay in the list. Say one real move
        // posts it and two more samples arrive before it: all of them then go out in a single
        // message when it is handled.
        if (m_buttonDown && !m_syntheticMovePosted) {
            handled = send(DT_ToolManager::kMove, flags, m_pendingPoints.data(), m_pendingPressures.data(),
                           int(m_pendingPoints.size()));
            sent = true;
            clearPending();
        }
    } else if (m_buttonDown) {
        // A mouse has no pressure, so its drags are sent one point at a time at full pressure.
        float pressure = 1.0f;
        handled = send(DT_ToolManager::kMove, flags, &m_currentPoint, &pressure, 1);
        sent = true;
    }
    // Covers hovering, samples still being held back and moves the tool refused: the cursor
    // follows the pointer in all three cases.
    if ((!sent || !handled) && tools) {
        tools->OnCursorMove(m_currentPoint, window);
        tools->SetCurrentCursor(m_currentPoint);
    }
    NotifyListenersOfZoomChanged();
}

// True when a selection drag ends outside this view, over a widget of this program that accepts
// drops itself. The current tool must own a selection; with other tools a release outside stays an
// ordinary release. The view's own child widgets do not count.
bool CCanvasView::ReleasedOnAnotherDropTarget(const QMouseEvent& event) const
{
    if (!m_widget || m_widget->rect().contains(event.position().toPoint()))
        return false;
    auto* tools = dynamic_cast<DT_DrawingToolManager*>(m_environment ? m_environment->GetDrawingToolManager() : nullptr);
    CDrawTool* tool = tools && tools->IsCurrentToolManager() ? tools->GetDrawingTool() : nullptr;
    if (!tool || !tool->IsSupportingFeature(CDrawTool::kOwnsSelection))
        return false;
    const QWidget* under = QApplication::widgetAt(event.globalPosition().toPoint());
    return under && under != m_widget && !m_widget->isAncestorOf(under) && under->acceptDrops();
}

void CCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    // A pen stroke passes even if its press never set the button flag, so that the pen state below
    // is still reset.
    if (!m_painted || (!m_buttonDown && !m_tabletPending))
        return;
    QPoint p = event->position().toPoint();
    float pressure = 0.0f;
    const int flags = int(event->buttons()) | int(event->modifiers()) | int(event->button());
    // Selected art carried out of the view onto a panel that takes drops
    // (the library's list) is not a move: nothing there takes drawn art, so
    // the gesture ends where it began and the art stays.
    if (m_buttonDown && ReleasedOnAnotherDropTarget(*event)) {
        // For a press at (40, 60) and a release far outside, the tool gets a move back to (40, 60)
        // and then the button-up there, so the drag adds up to no displacement.
        p = QPoint(m_lastPress.x, m_lastPress.y);
        const UT_Point back(p.x(), p.y());
        float still = 1.0f;
        send(DT_ToolManager::kMove, flags, &back, &still, 1);
    }
    const UT_Point point(p.x(), p.y());
    if (send(DT_ToolManager::kLeftButtonUp, flags, &point, &pressure, 1))
        updateCursor(point);
    // The next gesture depends on this reset: a button still marked as down would make
    // mousePressEvent refuse it, and old samples would become its first points.
    m_buttonDown = false;
    m_tabletPending = false;
    clearPending();
}

// Leaves m_buttonDown as it is. If the event filter added no press, a mouse release after the
// double click finds no button down and is not sent to the tool.
void CCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_painted)
        return;
    const QPoint p = event->position().toPoint();
    const UT_Point point(p.x(), p.y());
    float pressure = 1.0f;
    const int flags = int(event->buttons()) | int(event->modifiers()) | int(event->button());
    if (send(DT_ToolManager::kLeftDoubleClick, flags, &point, &pressure, 1))
        updateCursor(point);
    NotifyListenersOfZoomChanged();
}

void CCanvasView::contextMenuEvent(QContextMenuEvent*) {}

// Gathers pen samples and sends no stroke message itself; the mouse handlers do that. It does tell
// the tool manager which end of the pen is in use.
void CCanvasView::tabletEvent(QTabletEvent* event)
{
    if (!m_painted)
        return;
    // A pen can touch a window that is not in front, so the window is activated first.
    if (m_widget && m_widget->window() && !m_widget->window()->isActiveWindow())
        m_widget->window()->activateWindow();
    const QPointingDevice* device = event->pointingDevice();
    const QPointingDevice::PointerType type = device ? device->pointerType() : QPointingDevice::PointerType::Unknown;
    if (type != QPointingDevice::PointerType::Pen && type != QPointingDevice::PointerType::Eraser)
        return;
    // Repeated for each pen or eraser event, so turning the pen over is noticed with its next
    // event. The eraser end is reported as entering proximity, the tip as leaving it.
    if (DT_ToolManager* tools = GetToolManager()) {
        if (type == QPointingDevice::PointerType::Eraser)
            tools->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
        else
            tools->HandlerProximity(DT_ToolManager::kLeaveProximity, DT_ToolManager::kPenTip);
    }
    const QPointF global = event->globalPosition();
    // The global position is rounded before it is mapped, so tools get whole pixels.
    const QPoint rounded(qRound(global.x()), qRound(global.y()));
    const QPoint local = m_widget ? m_widget->mapFromGlobal(rounded) : rounded;
    const UT_Point point(local.x(), local.y());
    const float pressure = float(event->pressure());
    // A stroke can begin only with a tablet press. Moves before it are hovering and are dropped,
    // along with any samples left over. From then until mouseReleaseEvent the stroke is marked as
    // a pen's.
    if (!m_tabletPending) {
        clearPending();
        if (event->type() != QEvent::TabletPress)
            return;
        m_pendingPoints.push_back(point);
        m_pendingPressures.push_back(pressure);
        m_tabletPending = true;
        return;
    }
    if (event->type() != QEvent::TabletMove)
        return;
    // A move without pressure has no stroke width to offer and is left out.
    if (pressure == 0.0f)
        return;
    // Drops exact repeats only. A second (5, 5) at pressure 0.4 is skipped, but (5, 5) at 0.5 is
    // kept, since pressing harder on the spot changes the stroke.
    if (!m_pendingPoints.empty() && m_pendingPoints.back() == point && m_pendingPressures.back() == pressure)
        return;
    m_pendingPoints.push_back(point);
    m_pendingPressures.push_back(pressure);
}

// ---------------------------------------------------------------- keys, focus

void CCanvasView::keyPressEvent(QKeyEvent* event)
{
    if (!m_painted)
        return;
    if (DT_ToolManager* tools = GetToolManager()) {
        tools->OnKeyDown(PL_Keyboard::Key(event->key()), event->isAutoRepeat(), UT_String(event->text()));
        // A key can change what the tool would do at the same spot, so the cursor is refreshed
        // without waiting for a move.
        tools->SetCurrentCursor(m_currentPoint);
    }
}

void CCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce repeated releases. Those are dropped, so the tool sees one when the
    // key really goes up, whereas repeated presses are passed on with their repeat flag.
    if (!m_painted || event->isAutoRepeat())
        return;
    if (DT_ToolManager* tools = GetToolManager()) {
        tools->OnKeyUp(PL_Keyboard::Key(event->key()));
        tools->SetCurrentCursor(m_currentPoint);
    }
}

void CCanvasView::focusInEvent(QFocusEvent*)
{
    // The drawing tool manager works on one view at a time, and the last one focused or clicked
    // becomes it.
    if (DT_DrawingToolManagerInterface* tools = m_environment ? m_environment->GetDrawingToolManager() : nullptr)
        tools->SetDrawingView(this);
}

void CCanvasView::enterEvent(QEvent*) {}

void CCanvasView::leaveEvent(QEvent*)
{
    // The pair leaves the application's stack of override cursors as it was; each step makes Qt
    // apply a cursor again, so the tool's does not linger outside the view.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    QApplication::restoreOverrideCursor();
}

void CCanvasView::resizeEvent(QResizeEvent* event)
{
    // Without a picking canvas nothing is done here, and the next paint sets the scale. With one,
    // it is rebuilt to the new size before the scale is set.
    if (!m_pickingCanvas)
        return;
    m_pickingCanvas->Create(event->size().width(), event->size().height(), 32);
    SetWindowScale();
}

// ---------------------------------------------------------------- edit commands

#define VZ_FORWARD_EDIT(command, update)                                                                               \
    void CCanvasView::command()                                                                                        \
    {                                                                                                                  \
        if (DT_ToolManager* tools = GetToolManager())                                                                  \
            tools->command();                                                                                          \
    }                                                                                                                  \
    void CCanvasView::update(GUT_CmdUI* cmd)                                                                           \
    {                                                                                                                  \
        if (DT_ToolManager* tools = GetToolManager())                                                                  \
            tools->update(cmd);                                                                                        \
        else if (cmd)                                                                                                  \
            cmd->SetEnabled(false);                                                                                        \
    }

// Each edit command goes to the current tool manager. When there is none the command does nothing
// and its entry is disabled.
VZ_FORWARD_EDIT(cut, updateCut)
VZ_FORWARD_EDIT(copy, updateCopy)
VZ_FORWARD_EDIT(paste, updatePaste)
VZ_FORWARD_EDIT(OnClear, OnUpdateClear)
VZ_FORWARD_EDIT(selectAll, updateSelectAll)
VZ_FORWARD_EDIT(deselect, updateDeselect)
#undef VZ_FORWARD_EDIT

void CCanvasView::OnUpdateEditPasteSpecial(GUT_CmdUI* cmd)
{
    if (DT_ToolManager* tools = GetToolManager())
        tools->OnUpdateEditPasteSpecial(cmd);
    else if (cmd)
        cmd->SetEnabled(false);
}

// Picks the dialog from what the clipboard holds. Spline points ask for their own dialog, and if
// its maker is unset the timeline dialog is not offered in its place. Without a dialog the tool
// manager is not called.
void CCanvasView::OnEditPasteSpecial()
{
    DT_ToolManager* tools = GetToolManager();
    if (!tools)
        return;
    const VZ_PasteSpecialMakers& makers = VZ_PasteSpecialMakers::Instance();
    QWidget* parent = m_widget ? m_widget->window() : nullptr;
    std::unique_ptr<UT_Dialog> dialog;
    if (PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat())) {
        if (makers.splinePoint)
            dialog.reset(makers.splinePoint(parent));
    } else if (makers.timeline) {
        dialog.reset(makers.timeline(parent, 2));
    }
    if (dialog)
        tools->OnEditPasteSpecial(dialog.get());
}

// ---------------------------------------------------------------- view commands

bool CCanvasView::viewCommandsLocked() const
{
    // While this setting is on, the zoom, rotate, reset, switch and centre commands leave the view
    // alone.
    return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool7_MoveZoomOverrideKey);
}

// Every view command that changed something ends here. Commands that stop early skip it, so
// nothing is repainted and no listener is called.
void CCanvasView::finishViewCommand()
{
    InvalidateCanvas();
    NotifyListenersOfZoomChanged();
}

void CCanvasView::OnCanvasZoomIn()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    view->ZoomIn();
    finishViewCommand();
}

void CCanvasView::OnCanvasZoomOut()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    view->ZoomOut();
    finishViewCommand();
}

void CCanvasView::OnResetCanvasZoom()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    view->ResetZoom();
    finishViewCommand();
}

namespace {

// Only the drawing and camera views turn.
bool MayRotate(VZSEditorEnvironmentInterface* environment)
{
    if (!environment)
        return false;
    // The name is compared with its translated form, so the environment must take its name from
    // the same translations. Any other name means no rotation.
    const QString name = environment->GetName().ToQString();
    return name == QCoreApplication::translate("MainApplication", "Drawing View") ||
           name == QCoreApplication::translate("MainApplication", "Camera View");
}

} // namespace

void CCanvasView::OnCanvasRotateClockwise()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view || !MayRotate(m_environment))
        return;
    // Clockwise subtracts and counter-clockwise adds the same 30 degrees, so one of each restores
    // the angle, and twelve in one direction make a full turn.
    view->SetRotation(view->GetRotation() - 30.0);
    finishViewCommand();
}

void CCanvasView::OnCanvasRotateCounterClockwise()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view || !MayRotate(m_environment))
        return;
    view->SetRotation(view->GetRotation() + 30.0);
    finishViewCommand();
}

void CCanvasView::OnResetCanvasRotation()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    // Does not ask MayRotate: setting the angle back to zero is open to all views.
    view->SetRotation(0.0);
    finishViewCommand();
}

void CCanvasView::OnResetCanvasCenter()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    // Moves the view back to the middle; zoom and rotation stay.
    view->SetViewOffset(0.0, 0.0);
    finishViewCommand();
}

void CCanvasView::OnResetCanvasTransform()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    // Position, zoom and rotation are all reset before the single repaint, so no state in between
    // is drawn by this command.
    view->ResetViewPosition();
    view->ResetZoom();
    view->SetRotation(0.0);
    finishViewCommand();
}

void CCanvasView::OnSceneSwitchviews()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view)
        return;
    view->SwitchViews();
    finishViewCommand();
}

void CCanvasView::OnCenterOnMouse()
{
    VL_View* view = GetViewParameters();
    if (viewCommandsLocked() || !view || !m_widget)
        return;
    const QPoint mouse = m_widget->mapFromGlobal(QCursor::pos());
    // A pointer outside the canvas has no point to centre on, so the view stays put.
    if (!m_widget->rect().contains(mouse))
        return;
    // The conversion below uses the graphic ops' present transform, so it is first brought up to
    // date with the view.
    view->SetupGraphicOps(*m_grOps, 0);
    GR_Point2d ndc;
    m_grOps->DeviceToUnzoomedNormalizedDevice(GR_Point2d(mouse.x(), mouse.y()), ndc);
    // The offset is set, not added to, and is the negative of the pointer's position: a pointer at
    // (0.5, -0.25) gives (-0.5, 0.25), which brings that point to the centre. The graphic ops are
    // then set up again to match.
    view->SetViewOffset(-ndc.x, -ndc.y);
    view->SetupGraphicOps(*m_grOps, 0);
    finishViewCommand();
}

// ---------------------------------------------------------------- controls

void CCanvasView::InitOnionSkinControl()
{
    // Made at the first call and kept; later calls change nothing. The view owns it and deletes it
    // in the destructor, as it does the auto light table control below.
    if (!m_onionSkinControl)
        m_onionSkinControl = new COnionSkinControl;
}

void CCanvasView::InitAutoLightTableControl()
{
    if (!m_autoLightTableControl)
        m_autoLightTableControl = new CAutoLightTableControl;
}
