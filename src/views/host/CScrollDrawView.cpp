/*
 * Hosts one drawing canvas in a window with scroll bars and button strips, and connects it to the
 * editor environment it is given. The constructor builds the canvas widget, the visual and picking
 * canvases and the layout; SetEditorEnvironment then passes them to the environment's canvas view.
 * That view is looked up through m_environment at each use and may be null, so the methods test it
 * first. Scroll bar signals set the view's position directly, while the reset buttons and
 * Ctrl+wheel reach it by slot name. Position changes travel back through UpdateScrollBars, which
 * blocks the bars' signals so that they do not return to the view as new scrolling.
 */
#include "views/host/CScrollDrawView.h"

#include "app/shell/MainApplication.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_Framework.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonToolBar.h"
#include "render/CCanvas.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstring>

// Read by the constructor to choose the canvas class, so a change affects windows built afterwards
// and leaves existing ones as they are.
bool CScrollDrawView::s_useOpenGL = true;

namespace {

constexpr const char* kHelpContext = "Context Help";

// The GUI configuration values the window reads.
bool GuiBool(GUT_ConfigGUI::BoolConfig_t key)
{
    return UT_Config<GUT_ConfigGUI>::GetConfig(key);
}

int ButtonSize()
{
    return UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::CanvasScrollButtonSize);
}

// A context-help text of the GUI help table, translated.
QString HelpText(const char* id)
{
    // Two lookups in a row: the id selects a text in the configured table, and that text is itself
    // the source key for the translation.
    const UT_String table = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::HelpStringTable);
    const QByteArray tableName = table.ToQString().toUtf8();
    const UT_String text = UT_LoadString(UT_String(id), tableName.constData());
    return QCoreApplication::translate(kHelpContext, text.ToQString().toUtf8().constData());
}

// A button strip of a form file in the resource folder, or null.
QWidget* LoadStrip(const char* form, QWidget* parent)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(form));
    QFile file(path.ToQString());
    // Callers must test for null: a form that cannot be opened costs the window its buttons, but
    // the scroll bars are created and laid out all the same.
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    UI_WidgetFactory factory;
    return factory.load(&file, parent);
}

QString ViewName(const char* name)
{
    // The buttons' tooltips, the canvas's accessible name and the comparison in checkViewButtons
    // share this one translation context, so a label is spelled the same in all three places.
    return QCoreApplication::translate("MainApplication", name);
}

} // namespace

CScrollDrawView::CScrollDrawView(QWidget* parent, const char* name) : QMainWindow(parent)
{
    // Must precede BuildCarbonToolBar, which derives the toolbar's name from the object name. A
    // null name becomes an empty one.
    setObjectName(QString::fromLatin1(name ? name : ""));

    // The payloads a drop may carry.
    m_accepted = {DD_DragVectorLevelDescriptor::s_pObjectType,  DD_DragBitmapLevelDescriptor::s_pObjectType,
                  DD_DragSoundLevelDescriptor::s_pObjectType,   DD_DragPegLevelDescriptor::s_pObjectType,
                  DD_DragEffectLevelDescriptor::s_pObjectType,  DD_DragParamGroupLevelDescriptor::s_pObjectType,
                  DD_DragCameraLevelDescriptor::s_pObjectType,  DD_DragLevelDescriptorList::s_pObjectType,
                  DD_DragTemplateFileDescriptor::s_pObjectType, DD_DragSoundFileDescriptor::s_pObjectType,
                  DD_DragImageFileDescriptor::s_pObjectType,    DD_DragMovieFileDescriptor::s_pObjectType};
    // m_accepted has to be complete before ConnectDropGlue, which hands the list to the drop
    // target; a type added later would not reach an existing connection.
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool43))
        m_accepted.push_back(DD_DragExternalFileDescriptor::s_pObjectType);
    ConnectDropGlue();

    if (MainApplication* app = MainApplication::Instance(); app && app->DoScrollDrawViewHaveToolBar())
        BuildCarbonToolBar();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    if (s_useOpenGL)
        m_canvas = new VZSCanvasGL(central);
    else
        m_canvas = new VZSCanvasWidget(central);
    m_canvas->createTabletPlugin();
    QWidget* canvasWidget = m_canvas->GetWidget();
    canvasWidget->setObjectName(QStringLiteral("canvas"));
    // Screen readers (and the acceptance suite) know the canvas by its view.
    static const struct {
        const char* window;
        const char* view;
    } kViewNames[] = {{"DrawingViewWindow", "Drawing View"},
                      {"CameraViewWindow", "Camera View"},
                      {"TopViewWindow", "Top View"},
                      {"SideViewWindow", "Side View"}};
    // The window name selects the view name by exact match. With a null or different name the
    // canvas gets no accessible name here.
    for (const auto& v : kViewNames)
        if (name && std::strcmp(name, v.window) == 0)
            canvasWidget->setAccessibleName(ViewName(v.view));
    // Lets the canvas take focus by click and by Tab; giveFocus2ChildWidget relies on the canvas
    // being able to hold it.
    canvasWidget->setFocusPolicy(Qt::StrongFocus);
    // The raster widget paints through the toolkit's own engine and the
    // OpenGL widget through its frame buffer: neither may paint on screen.
    canvasWidget->setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, move events would arrive only while a mouse button is held down.
    canvasWidget->setMouseTracking(true);

    // Without a framework neither canvas is created. The picking canvas is given the widget's size
    // as it is now, before the layout below has run.
    if (VS_Framework* framework = VS_Framework::m_pInst) {
        m_visualCanvas = framework->CreateCanvas();
        if (m_visualCanvas)
            m_visualCanvas->Create(PL_Window(canvasWidget));
        m_pickingCanvas = framework->CreatePickingCanvas(canvasWidget->width(), canvasWidget->height());
    }

    const bool twoByTwo = GuiBool(GUT_ConfigGUI::CanvasHorizontalScrollBar) ||
                          GuiBool(GUT_ConfigGUI::CanvasVerticalScrollBar);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(canvasWidget, 0, 0);
    // All the stretch goes to the canvas cell, so extra space enlarges the canvas while the strips
    // and scroll bars keep their thickness.
    if (twoByTwo) {
        grid->setRowStretch(0, 1);
        grid->setColumnStretch(0, 1);
    }
    buildButtonStrips(grid);
    setCentralWidget(central);
}

// Arranges the surroundings of the canvas, which sits in cell (0, 0): the horizontal strip and bar
// go in row 1, the vertical ones in column 1. Both scroll bars are created even when the
// configuration hides them, because wheelEvent, UpdateScrollBars and SetEditorEnvironment use them
// without a null test.
void CScrollDrawView::buildButtonStrips(QGridLayout* grid)
{
    QWidget* central = grid->parentWidget();
    QWidget* vStrip = LoadStrip("forms/TUI_VScrollBarButton.ui", central);
    QWidget* hStrip = LoadStrip("forms/TUI_HScrollBarButton.ui", central);
    const int size = ButtonSize();

    m_hScroll = new QScrollBar(Qt::Horizontal, central);
    m_hScroll->setObjectName(QStringLiteral("hscrollbar"));
    // With tracking on, valueChanged fires during a drag and not just on release, so the canvas
    // follows the slider.
    m_hScroll->setTracking(true);
    m_vScroll = new QScrollBar(Qt::Vertical, central);
    m_vScroll->setObjectName(QStringLiteral("vscrollbar"));
    m_vScroll->setTracking(true);

    // The reset buttons below the canvas.
    struct ResetButton {
        const char* name;
        const char* icon;
        const char* tip;
        const char* help;
        void (CScrollDrawView::*slot)();
    };
    // One row per button: the object name in the form, the icon, the ids of the two help texts and
    // the slot. A new row works only if the form has a QToolButton of that name; otherwise the
    // loop skips it.
    static const ResetButton resetButtons[] = {
        {"switchView", "icons/SwitchView.png", "IDS_LDESC_SCENE_SWITCHVIEWS", "IDS_WHATSTHIS_SCENE_SWITCHVIEWS",
         &CScrollDrawView::OnSceneSwitchviews},
        {"resetView", "icons/ResetView.png", "IDS_LDESC_RESET_CANVAS_TRANSFORM",
         "IDS_WHATSTHIS_RESET_CANVAS_TRANSFORM", &CScrollDrawView::OnResetCanvasTransform},
        {"resetCenter", "icons/ResetCenter.png", "IDS_LDESC_RESET_CANVAS_CENTER", "IDS_WHATSTHIS_RESET_CANVAS_CENTER",
         &CScrollDrawView::OnResetCanvasCenter},
        {"resetRotation", "icons/ResetRotation.png", "IDS_LDESC_RESET_CANVAS_ROTATION",
         "IDS_WHATSTHIS_RESET_CANVAS_ROTATION", &CScrollDrawView::OnResetCanvasRotation},
        {"resetZoom", "icons/ResetZoom.png", "IDS_LDESC_RESET_CANVAS_ZOOM", "IDS_WHATSTHIS_RESET_CANVAS_ZOOM",
         &CScrollDrawView::OnResetCanvasZoom},
    };
    if (hStrip) {
        for (const ResetButton& b : resetButtons) {
            auto* button = hStrip->findChild<QToolButton*>(QString::fromLatin1(b.name));
            if (!button)
                continue;
            button->setAutoRaise(false);
            button->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String(b.icon)));
            button->setFixedSize(size, size);
            const QString tip = HelpText(b.tip);
            button->setToolTip(tip);
            button->setWhatsThis(HelpText(b.help));
            if (b.slot == &CScrollDrawView::OnResetCanvasTransform)
                button->setStatusTip(tip);
            connect(button, &QAbstractButton::clicked, this, b.slot);
        }
        // The view tools, bound to the application's actions.
        static const char* const toolButtons[][2] = {
            {"panBtn", "grabberTool"}, {"zoomToolBtn", "zoomTool"}, {"rotateCanvasBtn", "canvasRotateTool"}};
        for (const auto& t : toolButtons) {
            auto* button = hStrip->findChild<QAbstractButton*>(QString::fromLatin1(t[0]));
            if (!button)
                continue;
            button->setFixedSize(size, size);
            // If the accelerators or the named action are missing, the button keeps its place and
            // size but is bound to no action.
            if (UI_Accelerators* accelerators = UI_Accelerators::GetInstance())
                if (GUT_Action* action = accelerators->GetAction(QString::fromLatin1(t[1]))) {
                    action->addTo(button);
                    action->validateAction();
                }
        }
        if (auto* combo = hStrip->findChild<QComboBox*>(QStringLiteral("zoomFactorCombo")))
            combo->hide();
    }

    // The horizontal strip with its scroll bar, below the canvas.
    auto* hBox = new QHBoxLayout;
    hBox->setContentsMargins(0, 0, 0, 0);
    m_hScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // When the form provides this frame the scroll bar moves inside the strip; otherwise it
    // becomes a separate item of the row, after the strip if there is one.
    QFrame* scrollFrame = hStrip ? hStrip->findChild<QFrame*>(QStringLiteral("scrollbarFrame")) : nullptr;
    if (hStrip)
        hBox->addWidget(hStrip);
    if (scrollFrame) {
        // A widget can have only one layout, so one that came with the form is reused and a new
        // one is made only when there is none.
        if (!scrollFrame->layout()) {
            auto* frameBox = new QVBoxLayout(scrollFrame);
            frameBox->setContentsMargins(0, 0, 0, 0);
            frameBox->setSpacing(0);
        }
        m_hScroll->setParent(scrollFrame);
        scrollFrame->layout()->addWidget(m_hScroll);
    } else {
        hBox->addWidget(m_hScroll);
    }
    // Three outcomes: enabled with a frame, the bar shows and is connected; enabled without a
    // frame, the bar is hidden but a loaded strip stays; disabled, both are hidden. The row joins
    // the grid in each case, since hidden widgets take no space in a layout.
    if (GuiBool(GUT_ConfigGUI::CanvasHorizontalScrollBar)) {
        grid->addLayout(hBox, 1, 0);
        if (scrollFrame)
            connect(m_hScroll, &QScrollBar::valueChanged, this, &CScrollDrawView::OnHScroll);
        else
            m_hScroll->hide();
    } else {
        grid->addLayout(hBox, 1, 0);
        m_hScroll->hide();
        if (hStrip)
            hStrip->hide();
    }

    // The view buttons at the right, above the vertical scroll bar.
    struct ViewButton {
        const char* name;
        const char* icon;
        const char* label;
        void (CScrollDrawView::*slot)();
        QAbstractButton* CScrollDrawView::*member;
    };
    // The last column is a pointer to member, so the loop can store each button it finds in its
    // own field. checkViewButtons reads those fields later.
    static const ViewButton viewButtons[] = {
        {"switchToDrawing", "icons/drawing_view.png", "Drawing View", &CScrollDrawView::switchToDrawing,
         &CScrollDrawView::m_drawingButton},
        {"switchToCamera", "icons/camera_view.png", "Camera View", &CScrollDrawView::switchToCamera,
         &CScrollDrawView::m_cameraButton},
        {"switchToSide", "icons/side_view.png", "Side View", &CScrollDrawView::switchToSide,
         &CScrollDrawView::m_sideButton},
        {"switchToTop", "icons/top_view.png", "Top View", &CScrollDrawView::switchToTop,
         &CScrollDrawView::m_topButton},
    };
    if (vStrip)
        for (const ViewButton& b : viewButtons) {
            auto* button = vStrip->findChild<QAbstractButton*>(QString::fromLatin1(b.name));
            if (!button)
                continue;
            // Runs only for buttons found in the form; checkViewButtons tests each field for null
            // to cover the rest.
            this->*b.member = button;
            if (auto* tool = qobject_cast<QToolButton*>(button))
                tool->setAutoRaise(false);
            button->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String(b.icon)));
            button->setFixedSize(size, size);
            button->setCheckable(true);
            button->setToolTip(ViewName(b.label));
            connect(button, &QAbstractButton::clicked, this, b.slot);
        }
    auto* vBox = new QVBoxLayout;
    vBox->setContentsMargins(0, 0, 0, 0);
    m_vScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    if (vStrip)
        vBox->addWidget(vStrip);
    vBox->addWidget(m_vScroll);
    grid->addLayout(vBox, 0, 1);
    // Unlike the horizontal case, no frame is needed here: the configuration value alone decides
    // whether the bar is connected and shown.
    if (GuiBool(GUT_ConfigGUI::CanvasVerticalScrollBar)) {
        connect(m_vScroll, &QScrollBar::valueChanged, this, &CScrollDrawView::OnVScroll);
    } else {
        m_vScroll->hide();
        if (vStrip)
            vStrip->hide();
    }
}

CScrollDrawView::~CScrollDrawView()
{
    // The order matters. Detaching the environment calls into the view and m_canvas and removes
    // this window as listener and host, so it comes before the canvases are destroyed. If the
    // framework no longer exists, the canvas pointers are merely cleared.
    clearPending();
    m_dropConnection.reset();
    SetEditorEnvironment(nullptr);
    if (VS_Framework* framework = VS_Framework::m_pInst) {
        if (m_visualCanvas)
            framework->DestroyCanvas(m_visualCanvas);
        if (m_pickingCanvas)
            framework->DestroyCanvas(m_pickingCanvas);
    }
    m_visualCanvas = nullptr;
    m_pickingCanvas = nullptr;
}

void CScrollDrawView::ConnectDropGlue()
{
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;
    // Repeated calls are cheap while the factory stays the same. A new factory, or an earlier
    // attempt that gave no connection, leads to another try.
    if (m_dropConnection && factory == m_dropConnectionFactory)
        return;
    // The old connection is released before the new one is made, so the window is not connected
    // through two factories at once. With a null factory it is left without a connection.
    m_dropConnection.reset();
    m_dropConnectionFactory = factory;
    if (factory)
        m_dropConnection = factory->ConnectDropTarget(*this, this, m_accepted);
}

// ---------------------------------------------------------------- environment

CCanvasView* CScrollDrawView::canvasView() const
{
    // Null without an environment, and also when the environment's view is not a CCanvasView.
    return m_environment ? dynamic_cast<CCanvasView*>(m_environment->GetCanvasView()) : nullptr;
}

DT_DrawingToolManager* CScrollDrawView::drawingToolManager() const
{
    return m_environment ? dynamic_cast<DT_DrawingToolManager*>(m_environment->GetDrawingToolManager()) : nullptr;
}

void CScrollDrawView::SetEditorEnvironment(VZSEditorEnvironmentInterface* environment)
{
    // Works in three steps: detach from the old environment, attach to the new one, then refresh
    // focus, buttons, scroll bars and titles. Passing the current environment changes nothing;
    // passing null stops after the detach.
    if (environment == m_environment)
        return;
    if (CCanvasView* previous = canvasView()) {
        // Another window may have taken over this view in the meantime. Its widget is cleared only
        // if it is still ours, and the same test on the host below keeps the other window's
        // registration intact.
        if (previous->GetWidget() == GetWidget())
            previous->SetCanvasWidget(nullptr);
        previous->RemoveListener(this);
        if (m_environment->GetHost() == this)
            m_environment->SetHost(nullptr);
    }
    // Cleared whatever the old view was, so the canvas does not keep pointing at it when the new
    // environment is null or has no CCanvasView.
    if (m_canvas)
        m_canvas->delegate = nullptr;
    // The turning point for canvasView(): above this line it returns the old environment's view,
    // below it the new one's. Moving the assignment up would make the detach step act on the wrong
    // view.
    m_environment = environment;
    if (!environment)
        return;

    CCanvasView* view = canvasView();
    if (view) {
        // Never registered twice, and starting without an overlay.
        view->SetCanvasWidget(nullptr);
        view->RemoveListener(this);
        view->OnDisconnect();
        view->AddListener(this);
        view->SetVisualCanvas(m_visualCanvas);
        view->SetVisualPickingCanvas(m_pickingCanvas);
        view->SetCanvasWidget(GetWidget());
        m_canvas->delegate = view;

        int min = 0, max = 0;
        view->GetWorldHorizontalMinMaxRange(min, max);
        {
            // Changing the range can clamp the value and emit valueChanged. With a value of 50 and
            // a new range of 100 to 500 the bar jumps to 100, and without the block OnHScroll
            // would move the view while it is still being attached.
            signalBlockerHelper<QScrollBar> bar(m_hScroll);
            bar->setRange(min, max);
        }
        view->GetWorldVerticalMinMaxRange(min, max);
        {
            signalBlockerHelper<QScrollBar> bar(m_vScroll);
            bar->setRange(min, max);
        }
    }
    // Set before OnInitialUpdate, so that the environment already knows its host when the view
    // initialises itself.
    environment->SetHost(this);
    if (view)
        view->OnInitialUpdate();
    // The tools receive the view as the environment returns it, without the cast, so this also
    // happens when canvasView() is null.
    if (DT_DrawingToolManagerInterface* tools = environment->GetDrawingToolManager())
        tools->SetDrawingView(environment->GetCanvasView());

    giveFocus2ChildWidget();
    checkViewButtons();
    if (m_canvas)
        m_canvas->Repaint();
    // Must follow the setRange calls above: QScrollBar clamps values to its range, so a position
    // of 300 set against an old range of 0 to 100 would end up as 100.
    UpdateScrollBars();
    setWindowTitle(environment->GetName().ToQString());
    if (MainApplication* app = MainApplication::Instance())
        app->SetupMainWindowTitle();
}

void CScrollDrawView::checkViewButtons()
{
    // The current view is recognised by its environment's name matching a translated label. A name
    // that matches none, such as the empty one used without an environment, leaves all the buttons
    // unchecked.
    const QString name = m_environment ? m_environment->GetName().ToQString() : QString();
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {m_drawingButton, "Drawing View"},
        {m_cameraButton, "Camera View"},
        {m_sideButton, "Side View"},
        {m_topButton, "Top View"},
    };
    for (const auto& [button, label] : buttons)
        if (button)
            button->setChecked(ViewName(label) == name);
}

// ---------------------------------------------------------------- canvas

QWidget* CScrollDrawView::GetWidget() const
{
    return m_canvas ? m_canvas->GetWidget() : nullptr;
}

void CScrollDrawView::Update()
{
    if (m_canvas)
        m_canvas->Update();
}

void CScrollDrawView::giveFocus2ChildWidget()
{
    if (QWidget* w = GetWidget())
        w->setFocus(Qt::ActiveWindowFocusReason);
}

// ---------------------------------------------------------------- scroll bars

void CScrollDrawView::UpdateScrollBars()
{
    CCanvasView* view = canvasView();
    if (!view)
        return;
    int width = 0, height = 0;
    view->GetCanvasDimension(width, height);
    int x = 0, y = 0;
    view->GetCanvasPosition(x, y);
    // Both bars are blocked because setValue would otherwise call OnHScroll and OnVScroll, which
    // write the position back to the view and take the focus.
    signalBlockerHelper<QScrollBar> h(m_hScroll);
    signalBlockerHelper<QScrollBar> v(m_vScroll);
    // The page step is the visible extent. With a canvas 800 wide at x = 300, the bar gets page
    // step 800 and value 300. The range is left alone here; SetEditorEnvironment sets it.
    h->setPageStep(width);
    v->setPageStep(height);
    h->setSingleStep(view->GetHorizontalUnitIncrement());
    v->setSingleStep(view->GetVerticalUnitIncrement());
    h->setValue(x);
    v->setValue(y);
}

void CScrollDrawView::OnZoomChanged()
{
    UpdateScrollBars();
}

void CScrollDrawView::OnHScroll(int value)
{
    CCanvasView* view = canvasView();
    if (!view)
        return;
    // Reached by dragging, and also when wheelEvent changes the bar's value, so both take the same
    // path to the view.
    view->SetHorizontalCanvasPosition(value);
    view->InvalidateCanvas();
    // Hands the keyboard back to the canvas after the scroll bar has been used.
    giveFocus2ChildWidget();
}

void CScrollDrawView::OnVScroll(int value)
{
    CCanvasView* view = canvasView();
    if (!view)
        return;
    view->SetVerticalCanvasPosition(value);
    view->InvalidateCanvas();
    giveFocus2ChildWidget();
}

void CScrollDrawView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Reduced to the four real modifier keys, so that flags such as the keypad's do not spoil the
    // comparison below. Zooming needs Ctrl alone; Ctrl+Shift scrolls.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Accepted even if nothing comes of it, so the event does not pass on to a parent widget.
    event->accept();
    if (modifiers == Qt::ControlModifier) {
        // The vertical movement decides, and a purely sideways one is used in its place. Only the
        // sign matters afterwards: 15 and 240 each give one zoom-in step.
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        CCanvasView* view = canvasView();
        if (!view || d == 0)
            return;
        // The leading 1 is what Qt's SLOT macro puts before a signature; these strings are written
        // in that form by hand.
        const char* slot = d > 0 ? "1OnCanvasZoomIn()" : "1OnCanvasZoomOut()";
        if (GUT_NullTarget::RespondsToSlot(view, slot))
            GUT_NullTarget::PerformSlot(view, slot);
        return;
    }
    // Turning the wheel away from the user gives a positive delta and must lower the value: a
    // usual notch of 120 takes the bar from 500 to 380. Vertical movement wins, so a delta of (30,
    // -120) adds 120 vertically and ignores the 30.
    if (delta.y() != 0)
        m_vScroll->setValue(m_vScroll->value() - delta.y());
    else if (delta.x() != 0)
        m_hScroll->setValue(m_hScroll->value() - delta.x());
}

// ---------------------------------------------------------------- slots

void CScrollDrawView::forwardToView(const char* slot)
{
    CCanvasView* view = canvasView();
    // A command the view does not respond to is dropped silently. The slot is matched by its text
    // at run time, so renaming it in the view without changing the string here disables the button
    // with no compile error.
    if (view && GUT_NullTarget::RespondsToSlot(view, slot))
        GUT_NullTarget::PerformSlot(view, slot);
}

void CScrollDrawView::OnResetCanvasTransform()
{
    forwardToView("1OnResetCanvasTransform()");
}

void CScrollDrawView::OnResetCanvasCenter()
{
    forwardToView("1OnResetCanvasCenter()");
}

void CScrollDrawView::OnResetCanvasRotation()
{
    forwardToView("1OnResetCanvasRotation()");
}

void CScrollDrawView::OnResetCanvasZoom()
{
    forwardToView("1OnResetCanvasZoom()");
}

void CScrollDrawView::OnSceneSwitchviews()
{
    forwardToView("1OnSceneSwitchviews()");
}

void CScrollDrawView::switchToDrawing()
{
    // The one switch that is also allowed in full screen; the other three return at once there.
    if (MainApplication* app = MainApplication::Instance())
        app->switchToDrawing(this);
    // The click has already toggled the checkable button. Setting the checks again from the
    // environment's name keeps the current view's button down when it is clicked a second time.
    checkViewButtons();
}

void CScrollDrawView::switchToCamera()
{
    // Tests the top-level window, since this view may be embedded in one and would not be full
    // screen itself.
    if (window()->isFullScreen())
        return;
    if (MainApplication* app = MainApplication::Instance())
        app->switchToCamera(this);
    checkViewButtons();
}

void CScrollDrawView::switchToSide()
{
    if (window()->isFullScreen())
        return;
    if (MainApplication* app = MainApplication::Instance())
        app->switchToSide(this);
    checkViewButtons();
}

void CScrollDrawView::switchToTop()
{
    if (window()->isFullScreen())
        return;
    if (MainApplication* app = MainApplication::Instance())
        app->switchToTop(this);
    checkViewButtons();
}

// ---------------------------------------------------------------- toolbar

void CScrollDrawView::BuildCarbonToolBar()
{
    // Called from the constructor and again from showEvent, so an earlier toolbar is removed
    // first. The pointer is cleared at once because the return below may leave the window without
    // a toolbar.
    delete m_toolBar;
    m_toolBar = nullptr;
    MainApplication* app = MainApplication::Instance();
    // The global instance serves only when there is no application object; an application that
    // returns null is not replaced by it, and no toolbar is built.
    UI_Accelerators* accelerators = app ? app->GetAccelerators() : UI_Accelerators::GetInstance();
    if (!accelerators)
        return;
    // Including the object name gives differently named windows differently named toolbars.
    const QByteArray name = QStringLiteral("%1 carbon toolbar").arg(objectName()).toUtf8();
    m_toolBar = new UI_CarbonToolBar(this, name.constData());
    RM_GuiResource::RM_LoadToolBars(m_toolBar, UT_String("default_tool_bar.xml"), *accelerators);
    // window() is evaluated at each build, so a rebuild attaches the toolbar to the top-level
    // window that contains this view at that time.
    m_toolBar->AddToWindow(window());
}

void CScrollDrawView::OnShowHideToolbar()
{
    // Without a toolbar the four toolbar commands do nothing, and the two update slots leave the
    // command's state untouched.
    if (m_toolBar)
        m_toolBar->OnShowHideToolbar();
}

void CScrollDrawView::OnUpdateShowHideToolbar(GUT_CmdUI* cmd)
{
    if (m_toolBar)
        m_toolBar->OnUpdateShowHideToolbar(cmd);
}

void CScrollDrawView::OnCustomizeToolbar()
{
    if (m_toolBar)
        m_toolBar->OnCustomizeToolbar();
}

void CScrollDrawView::OnUpdateCustomizeToolbar(GUT_CmdUI* cmd)
{
    if (m_toolBar)
        m_toolBar->OnUpdateCustomizeToolbar(cmd);
}

// ---------------------------------------------------------------- events

void CScrollDrawView::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The frame itself has no use for the keyboard, so focus that lands on it is passed on to the
    // canvas.
    giveFocus2ChildWidget();
}

void CScrollDrawView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Builds again although the constructor may have done so: by now the view may have been placed
    // in another top-level window, and the toolbar has to belong to that one.
    if (MainApplication* app = MainApplication::Instance(); app && app->DoScrollDrawViewHaveToolBar())
        BuildCarbonToolBar();
}
