// The canvas window: its grid, buttons and bars, the environments it shows,
// the scroll bars as an image of the view, and the wheel.
#include "views/gl/HostWindowSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_ConfigStrings.h"
#include "gui/commands/GUT_Action.h"
#include "views/canvas/VZSCanvasWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// Puts the canvas window through building, attaching, switching, scrolling and destruction, with
// environments whose views and managers record what reaches them. Commands and bar movements go
// from the window to the view, while zoom notifications go from the view back to the bars, and the
// tests count calls to prove that neither direction echoes into the other. An environment has to
// be attached with SetEditorEnvironment before input has a view to reach. The HostWindow tests run
// once per back end; the configuration and factory tests build windows of their own.
const bool s_shared = [] {
    // Has to happen before the application object is constructed, hence the static initializer.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Looks the expected text up by its key in the help string table, so a change of wording there
// needs no change in the tests.
QString HelpString(const char* id)
{
    return UT_LoadString(UT_String(id), "UI_HelpStrings").ToQString();
}

// The parameter is true for OpenGL and false for the QPainter canvas. Both environments exist from
// the start but neither is attached, so each test decides which one the window shows and when.
class HostWindow : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The back end is chosen before the window is constructed, because the window already has
        // its canvas when the constructor returns.
        UseBackend(GetParam());
        window = std::make_unique<CScrollDrawView>(nullptr, "TestCanvasWindow");
        window->resize(400, 300);
    }
    void TearDown() override
    {
        // The window goes first, while the environments are still alive: destroying it detaches
        // the one it shows, which changes that environment's host.
        window.reset();
        drawing.reset();
        camera.reset();
    }
    void ShowAndPaint(TestEnvironment& env)
    {
        window->show();
        window->activateWindow();
        // The draw count covers the view's whole life, so this waits for a first paint only; for a
        // view that has painted before it returns at once.
        VZ_WAIT_TRUE(env.view->draws > 0);
    }
    QAbstractButton* Button(const char* name) const
    {
        // The search covers all descendants and gives null for an unknown name. Tests that call
        // straight through the result rely on the names checked in the first test.
        return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // The overrides and the action table are declared ahead of the window, so they exist before
    // SetUp builds it and outlive it.
    GuiConfigOverride config;
    ActionTable actions;
    std::unique_ptr<CScrollDrawView> window;
    std::unique_ptr<TestEnvironment> drawing = std::make_unique<TestEnvironment>("Drawing View");
    std::unique_ptr<TestEnvironment> camera = std::make_unique<TestEnvironment>("Camera View");
};

TEST_P(HostWindow, IsBuiltAsATwoByTwoGridWithItsButtonsAndBars)
{
    auto* grid = qobject_cast<QGridLayout*>(window->centralWidget()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->columnCount(), 2);
    ASSERT_NE(grid->itemAtPosition(0, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), window->GetWidget());
    EXPECT_EQ(GetParam(), dynamic_cast<VZSCanvasGL*>(window->GetCanvasImplementation()) != nullptr);
    EXPECT_EQ(window->GetWidget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(window->GetWidget()->hasMouseTracking());
    ASSERT_NE(window->GetVisualCanvas(), nullptr);
    ASSERT_NE(window->GetVisualPickingCanvas(), nullptr);
    EXPECT_EQ(window->HorizontalScrollBar()->objectName(), "hscrollbar");
    EXPECT_EQ(window->VerticalScrollBar()->objectName(), "vscrollbar");
    // With tracking on, the bar reports its value during a drag and not just on release, so the
    // view can follow the thumb.
    EXPECT_TRUE(window->HorizontalScrollBar()->hasTracking());

    struct Row {
        const char* name;
        const char* tip;
        const char* help;
    };
    const Row resets[] = {
        {"switchView", "IDS_LDESC_SCENE_SWITCHVIEWS", "IDS_WHATSTHIS_SCENE_SWITCHVIEWS"},
        {"resetView", "IDS_LDESC_RESET_CANVAS_TRANSFORM", "IDS_WHATSTHIS_RESET_CANVAS_TRANSFORM"},
        {"resetCenter", "IDS_LDESC_RESET_CANVAS_CENTER", "IDS_WHATSTHIS_RESET_CANVAS_CENTER"},
        {"resetRotation", "IDS_LDESC_RESET_CANVAS_ROTATION", "IDS_WHATSTHIS_RESET_CANVAS_ROTATION"},
        {"resetZoom", "IDS_LDESC_RESET_CANVAS_ZOOM", "IDS_WHATSTHIS_RESET_CANVAS_ZOOM"},
    };
    for (const Row& r : resets) {
        SCOPED_TRACE(r.name);
        auto* button = qobject_cast<QToolButton*>(Button(r.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(17, 17));
        // Equal minimum and maximum sizes pin the button at 17 by 17, so the layout can neither
        // stretch nor squeeze it.
        EXPECT_EQ(button->minimumSize(), QSize(17, 17));
        EXPECT_EQ(button->maximumSize(), QSize(17, 17));
        EXPECT_FALSE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
        // The table's text, not its key.
        EXPECT_FALSE(HelpString(r.tip).startsWith("IDS_"));
        EXPECT_EQ(button->toolTip(), HelpString(r.tip));
        EXPECT_EQ(button->whatsThis(), HelpString(r.help));
    }
    // The reset buttons differ here: one carries its description as a status tip as well, the
    // other has none.
    EXPECT_EQ(Button("resetView")->statusTip(), HelpString("IDS_LDESC_RESET_CANVAS_TRANSFORM"));
    EXPECT_TRUE(Button("resetZoom")->statusTip().isEmpty());

    const std::pair<const char*, const char*> views[] = {{"switchToDrawing", "Drawing View"},
                                                         {"switchToCamera", "Camera View"},
                                                         {"switchToSide", "Side View"},
                                                         {"switchToTop", "Top View"}};
    for (const auto& [name, label] : views) {
        SCOPED_TRACE(name);
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->size(), QSize(17, 17));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(label));
    }

    // The view tools carry the application's actions.
    const std::pair<const char*, const char*> tools[] = {
        {"panBtn", "grabberTool"}, {"zoomToolBtn", "zoomTool"}, {"rotateCanvasBtn", "canvasRotateTool"}};
    for (const auto& [name, id] : tools) {
        SCOPED_TRACE(name);
        auto* button = qobject_cast<QToolButton*>(Button(name));
        ASSERT_NE(button, nullptr);
        GUT_Action* action = actions.Registry().GetAction(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr);
        // Comparing pointers shows that the button uses the registered action itself, so its state
        // and enabling are shared with every other place that shows the action.
        EXPECT_EQ(button->defaultAction(), action->GetQAction());
        EXPECT_EQ(button->maximumSize(), QSize(17, 17));
    }
    auto* combo = window->findChild<QComboBox*>("zoomFactorCombo");
    ASSERT_NE(combo, nullptr);
    // The window has not been shown yet, so isVisible would be false for any child; isHidden is
    // true here only if the combo was hidden on purpose.
    EXPECT_TRUE(combo->isHidden());

    // The bars sit below and beside the canvas.
    window->show();
    VZ_WAIT_TRUE(window->isVisible());
    const QRect canvas = window->GetWidget()->geometry();
    // A bar may sit inside a strip of its own, so its position is mapped to the central widget,
    // where the canvas geometry is measured too.
    const QRect hbar(window->HorizontalScrollBar()->mapTo(window->centralWidget(), QPoint(0, 0)),
                     window->HorizontalScrollBar()->size());
    const QRect vbar(window->VerticalScrollBar()->mapTo(window->centralWidget(), QPoint(0, 0)),
                     window->VerticalScrollBar()->size());
    // QRect's bottom is top plus height minus one: a canvas 280 pixels high at the top ends at
    // 279, and the bar must start there or lower.
    EXPECT_GE(hbar.top(), canvas.bottom());
    EXPECT_GE(vbar.left(), canvas.right());
    EXPECT_FALSE(window->HorizontalScrollBar()->isHidden());
    EXPECT_FALSE(window->VerticalScrollBar()->isHidden());
}

TEST_P(HostWindow, TheClickedResetButtonsReachTheViewsCommands)
{
    window->SetEditorEnvironment(drawing->environment.get());
    const std::pair<const char*, const char*> rows[] = {{"switchView", "switch"},
                                                        {"resetView", "transform"},
                                                        {"resetCenter", "center"},
                                                        {"resetRotation", "rotation"},
                                                        {"resetZoom", "zoom"}};
    for (const auto& [name, command] : rows) {
        Button(name)->click();
        // Calling back on an empty list is undefined, so a button that sent nothing has to stop
        // the test here.
        ASSERT_FALSE(drawing->view->commands.empty()) << name;
        EXPECT_EQ(drawing->view->commands.back(), command);
    }
    // Five clicks must give five commands. The loop looks only at the last entry and would miss a
    // button that sent its command twice.
    EXPECT_EQ(drawing->view->commands.size(), 5u);
    // Without an environment they do nothing.
    window->SetEditorEnvironment(nullptr);
    Button("resetZoom")->click();
    EXPECT_EQ(drawing->view->commands.size(), 5u);
}

// Holds no window, because each row in the test needs its switches in place before a window is
// constructed.
class HostWindowConfig : public testing::Test {
protected:
    void SetUp() override { UseBackend(false); }
};

TEST_F(HostWindowConfig, BarsAndStripsAreHiddenWhenTheirSwitchIsClear)
{
    struct Row {
        bool horizontal, vertical;
    };
    for (const Row& row : {Row{false, true}, Row{true, false}, Row{false, false}}) {
        SCOPED_TRACE(testing::Message() << row.horizontal << row.vertical);
        // Made anew for each row ahead of the window and destroyed after it, so the switches hold
        // for the window's whole life.
        GuiConfigOverride config({{GUT_ConfigGUI::CanvasHorizontalScrollBar, row.horizontal},
                                  {GUT_ConfigGUI::CanvasVerticalScrollBar, row.vertical}});
        CScrollDrawView window(nullptr, "Window");
        EXPECT_EQ(window.HorizontalScrollBar()->isHidden(), !row.horizontal);
        EXPECT_EQ(window.findChild<QWidget*>("TUI_HScrollBarButton")->isHidden(), !row.horizontal);
        EXPECT_EQ(window.VerticalScrollBar()->isHidden(), !row.vertical);
        EXPECT_EQ(window.findChild<QWidget*>("TUI_VScrollBarButton")->isHidden(), !row.vertical);
        // A hidden bar is not wired to the view.
        TestEnvironment env("Drawing View");
        window.SetEditorEnvironment(env.environment.get());
        // A hidden bar still changes value and emits its signal, so a count of zero means that
        // nothing is connected. Both 40 and 30 fit even Qt's default range of 0 to 99, so the
        // values are not clamped away.
        window.HorizontalScrollBar()->setValue(40);
        window.VerticalScrollBar()->setValue(30);
        EXPECT_EQ(env.view->hMoves.size(), row.horizontal ? 1u : 0u);
        EXPECT_EQ(env.view->vMoves.size(), row.vertical ? 1u : 0u);
        // The environment is declared after the window and is destroyed before it; detaching first
        // keeps the window from holding on to a destroyed environment.
        window.SetEditorEnvironment(nullptr);
    }
}

TEST_P(HostWindow, AttachingTheShownEnvironmentAgainDoesNothing)
{
    window->SetEditorEnvironment(drawing->environment.get());
    EXPECT_EQ(drawing->view->initialUpdates, 1);
    // The first attachment makes one disconnect call itself, so the count to hold steady below is
    // one and not zero.
    EXPECT_EQ(drawing->view->disconnects, 1);
    EXPECT_EQ(drawing->environment->GetHost(), window.get());
    EXPECT_EQ(window->GetEditorEnvironment(), drawing->environment.get());
    EXPECT_EQ(drawing->manager->drawingView, drawing->view);
    EXPECT_EQ(window->windowTitle(), "Drawing View");
    window->SetEditorEnvironment(drawing->environment.get());
    EXPECT_EQ(drawing->view->initialUpdates, 1);
    EXPECT_EQ(drawing->view->disconnects, 1);

    // Input reaches the view once, not twice.
    ShowAndPaint(*drawing);
    QTest::mouseClick(window->GetWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    // One click gives two messages, a press and a release. An event filter installed twice would
    // give four.
    EXPECT_EQ(drawing->manager->Kinds(), (std::vector<int>{0, 1}));
}

TEST_P(HostWindow, SwitchingDetachesTheOldViewsFilterAndListener)
{
    window->SetEditorEnvironment(drawing->environment.get());
    ShowAndPaint(*drawing);
    // The marks follow the name of the environment shown, which matches one of the four switch
    // buttons.
    EXPECT_TRUE(Button("switchToDrawing")->isChecked());
    EXPECT_FALSE(Button("switchToCamera")->isChecked());

    window->SetEditorEnvironment(camera->environment.get());
    EXPECT_EQ(window->windowTitle(), "Camera View");
    EXPECT_EQ(drawing->environment->GetHost(), nullptr);
    EXPECT_EQ(camera->environment->GetHost(), window.get());
    EXPECT_FALSE(Button("switchToDrawing")->isChecked());
    EXPECT_TRUE(Button("switchToCamera")->isChecked());
    EXPECT_FALSE(Button("switchToSide")->isChecked());
    EXPECT_FALSE(Button("switchToTop")->isChecked());
    VZ_WAIT_TRUE(camera->view->draws > 0);

    QTest::mouseClick(window->GetWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(drawing->manager->messages.empty());
    EXPECT_EQ(camera->manager->Kinds(), (std::vector<int>{0, 1}));

    // The old view's zoom changes no longer reach the bars.
    camera->view->posX = 120;
    camera->view->NotifyListenersOfZoomChanged();
    EXPECT_EQ(window->HorizontalScrollBar()->value(), 120);
    drawing->view->posX = -300;
    drawing->view->NotifyListenersOfZoomChanged();
    // Had the old view's listener stayed attached, its notification would have pulled the bar to
    // -300.
    EXPECT_EQ(window->HorizontalScrollBar()->value(), 120);

    // The old view can be shown again.
    window->SetEditorEnvironment(drawing->environment.get());
    // Attaching reads the view's position at once; no notification was needed to bring the bar
    // from 120 to -300.
    EXPECT_EQ(window->HorizontalScrollBar()->value(), -300);
    QTest::mouseClick(window->GetWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    // The managers keep their messages over the whole test, so this also shows that the drawing's
    // got nothing from the earlier click and the camera's nothing from this one.
    EXPECT_EQ(drawing->manager->Kinds(), (std::vector<int>{0, 1}));
    EXPECT_EQ(camera->manager->Kinds(), (std::vector<int>{0, 1}));
}

TEST_P(HostWindow, InFullScreenOnlyTheDrawingSwitchActs)
{
    window->SetEditorEnvironment(camera->environment.get());
    window->showFullScreen();
    VZ_WAIT_TRUE(window->isFullScreen());
    // A mark set by hand: a switch that acts puts the marks back by the name
    // shown.
    Button("switchToDrawing")->setChecked(true);
    // setChecked does not emit clicked, so the false mark asks for no switch. If it survives these
    // three clicks, they were ignored.
    for (const char* name : {"switchToCamera", "switchToSide", "switchToTop"}) {
        Button(name)->click();
        EXPECT_TRUE(Button("switchToDrawing")->isChecked()) << name;
    }
    // The Camera View is still the environment shown, so once the switch acts the marks return to
    // the camera button, although the drawing button was clicked.
    Button("switchToDrawing")->click();
    EXPECT_FALSE(Button("switchToDrawing")->isChecked());
    EXPECT_TRUE(Button("switchToCamera")->isChecked());
    EXPECT_FALSE(Button("switchToSide")->isChecked());
    EXPECT_FALSE(Button("switchToTop")->isChecked());

    window->showNormal();
    VZ_WAIT_TRUE(!window->isFullScreen());
    Button("switchToDrawing")->setChecked(true);
    // Outside full screen this switch acts as well. The click itself checks the side button, and
    // the mark has to be taken away again because the view shown has not changed.
    Button("switchToSide")->click();
    EXPECT_FALSE(Button("switchToDrawing")->isChecked());
    EXPECT_FALSE(Button("switchToSide")->isChecked());
    EXPECT_TRUE(Button("switchToCamera")->isChecked());
}

TEST_P(HostWindow, ScrollBarsMirrorTheViewWithoutCallingBack)
{
    ScrollView& view = *drawing->view;
    window->SetEditorEnvironment(drawing->environment.get());
    QScrollBar* h = window->HorizontalScrollBar();
    QScrollBar* v = window->VerticalScrollBar();
    EXPECT_EQ(h->minimum(), -1000);
    EXPECT_EQ(h->maximum(), 1000);
    EXPECT_EQ(v->minimum(), -800);
    EXPECT_EQ(v->maximum(), 800);

    // The positions used in the rows stay within the ranges above, so the bars must show them
    // exactly; clamping cannot hide a wrong value.
    struct State {
        int pageWidth, pageHeight, hStep, vStep, x, y;
    };
    // As zooms and rotations leave the view.
    for (const State& s : {State{300, 200, 2, 3, 0, 0}, State{150, 100, 1, 1, -400, 250},
                           State{1200, 800, 200, 200, 700, -700}, State{37, 21, 13, 17, 999, 1}}) {
        view.pageWidth = s.pageWidth;
        view.pageHeight = s.pageHeight;
        view.hStep = s.hStep;
        view.vStep = s.vStep;
        view.posX = s.x;
        view.posY = s.y;
        view.NotifyListenersOfZoomChanged();
        EXPECT_EQ(h->pageStep(), s.pageWidth);
        EXPECT_EQ(v->pageStep(), s.pageHeight);
        EXPECT_EQ(h->singleStep(), s.hStep);
        EXPECT_EQ(v->singleStep(), s.vStep);
        EXPECT_EQ(h->value(), s.x);
        EXPECT_EQ(v->value(), s.y);
    }
    // Setting a bar's value normally emits valueChanged, which would send the view a move in
    // answer to its own notification. The empty lists show that this loop is cut.
    EXPECT_TRUE(view.hMoves.empty());
    EXPECT_TRUE(view.vMoves.empty());
    // The ranges are fixed when the environment is attached.
    view.hMin = -50;
    view.NotifyListenersOfZoomChanged();
    EXPECT_EQ(h->minimum(), -1000);
    // Signals may be blocked only while the bars are updated; left blocked, later movements by the
    // user would never reach the view.
    EXPECT_FALSE(h->signalsBlocked());
    EXPECT_FALSE(v->signalsBlocked());
}

TEST_P(HostWindow, MovingABarMovesTheViewAndReturnsFocus)
{
    ScrollView& view = *drawing->view;
    window->SetEditorEnvironment(drawing->environment.get());
    ShowAndPaint(*drawing);
    window->HorizontalScrollBar()->setFocus();
    // Attaching and painting may have invalidated the view already, so the move is measured from
    // the count at this point.
    const int invalidations = view.invalidations;
    // triggerAction moves the bar as a user's click on its arrow does: from 0 by one single step
    // of 2, which the view must receive as one move to 2.
    window->HorizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.hMoves, (std::vector<int>{2}));
    EXPECT_EQ(view.invalidations, invalidations + 1);
    // Focus was put on the bar on purpose, so finding it on the canvas means that the window
    // handed it back; otherwise keys would go on moving the bar.
    VZ_WAIT_TRUE(QApplication::focusWidget() == window->GetWidget());

    window->VerticalScrollBar()->setFocus();
    window->VerticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(view.vMoves, (std::vector<int>{-200}));
    EXPECT_EQ(view.posY, -200);
    VZ_WAIT_TRUE(QApplication::focusWidget() == window->GetWidget());
}

TEST_P(HostWindow, TheWheelZoomsWithCtrlAloneAndScrollsOtherwise)
{
    ScrollView& view = *drawing->view;
    window->SetEditorEnvironment(drawing->environment.get());
    ShowAndPaint(*drawing);
    struct Row {
        Qt::KeyboardModifiers modifiers;
        QPoint delta;
        int zoomIns, zoomOuts, x, y;
    };
    // With Ctrl alone only the sign counts, so -240 is one zoom out and not two. In the other rows
    // the position changes by the negated delta: 120 vertically gives y = -120, and 240
    // horizontally gives x = -240. Shift or Alt added to Ctrl turns the zoom back into scrolling,
    // and a zero delta does nothing.
    const Row rows[] = {
        {Qt::ControlModifier, QPoint(0, 120), 1, 0, 0, 0},
        {Qt::ControlModifier, QPoint(0, -240), 0, 1, 0, 0},
        {Qt::ControlModifier, QPoint(0, 0), 0, 0, 0, 0},
        {Qt::ControlModifier | Qt::ShiftModifier, QPoint(0, 120), 0, 0, 0, -120},
        {Qt::ControlModifier | Qt::AltModifier, QPoint(0, -120), 0, 0, 0, 120},
        {Qt::NoModifier, QPoint(0, 120), 0, 0, 0, -120},
        {Qt::NoModifier, QPoint(240, 0), 0, 0, -240, 0},
        {Qt::ShiftModifier, QPoint(-120, 0), 0, 0, 120, 0},
        {Qt::NoModifier, QPoint(0, 0), 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.modifiers) << " " << row.delta.x() << "," << row.delta.y());
        view.zoomIns = view.zoomOuts = 0;
        view.posX = view.posY = 0;
        // Brings the bars back to 0 together with the view. Otherwise a row would start from the
        // value the last one left, and a second step of -120 would end at -240.
        view.NotifyListenersOfZoomChanged();
        // Over the canvas, as the window system delivers it: the view passes
        // it on and the window takes it.
        const QPoint at = window->GetWidget()->mapTo(window.get(), QPoint(50, 50));
        QWindowSystemInterface::handleWheelEvent(
            window->windowHandle(), QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), row.delta,
            row.modifiers);
        // The wheel event may only be queued until this flush, so the results cannot be read
        // before it.
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.zoomIns, row.zoomIns);
        EXPECT_EQ(view.zoomOuts, row.zoomOuts);
        EXPECT_EQ(view.posX, row.x);
        EXPECT_EQ(view.posY, row.y);
    }
}

TEST_P(HostWindow, WithoutAnEnvironmentEverythingIsIgnored)
{
    window->show();
    // The bar still emits its change here, so the handler runs with no view to pass it to.
    window->HorizontalScrollBar()->setValue(10);
    window->UpdateScrollBars();
    window->OnResetCanvasZoom();
    window->DragLeave();
    // Ctrl with a delta of 120 would zoom in if an environment were attached, so this tries the
    // zoom path and not just the scrolling one.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &wheel);
    EXPECT_EQ(window->GetEditorEnvironment(), nullptr);
    window->SetEditorEnvironment(drawing->environment.get());
    window.reset();
    // Destroying the window detached the environment.
    EXPECT_EQ(drawing->environment->GetHost(), nullptr);
}

TEST(HostWindowFactory, TheShellMakesCanvasWindowsThroughTheFactory)
{
    GuiConfigOverride config;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The factory's entries are checked for null before they are called, stopping the test instead
    // of crashing it.
    ASSERT_TRUE(factory.canvasWindows && factory.canvasWindows->create && factory.canvasWindows->setUseOpenGL);
    factory.canvasWindows->setUseOpenGL(false);
    EXPECT_FALSE(CScrollDrawView::s_useOpenGL);
    // This test has no fixture, so it creates the graphics framework itself before it asks for a
    // window.
    VS_Framework::CreateCoreGraphicsFramework();
    std::unique_ptr<CScrollDrawViewInterface> window(factory.canvasWindows->create(nullptr, "DrawingViewWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->widget()->objectName(), "DrawingViewWindow");
    // With OpenGL switched off through the factory, the canvas must be the QPainter widget; this
    // shows that the switch reaches the window and not just the static flag.
    EXPECT_NE(dynamic_cast<VZSCanvasWidget*>(static_cast<CScrollDrawView*>(window->widget())->GetWidget()),
              nullptr);
    // The flag is static and outlives the window, so the setter is checked in the other direction
    // too.
    factory.canvasWindows->setUseOpenGL(true);
    EXPECT_TRUE(CScrollDrawView::s_useOpenGL);
}

INSTANTIATE_TEST_SUITE_P(Backends, HostWindow, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test's name, so a failure
                             // tells which back end it came from.
                             return info.param ? std::string("OpenGL") : std::string("Painter");
                         });

} // namespace
