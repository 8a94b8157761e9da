// The editor and panel windows in the program's real docking main window on
// a display with a window manager: the built-in docking arrangement,
// switching an environment into another canvas window, window ids that
// follow the environments whatever the translations say, the active editor
// window in floating and docking layouts, the current tool manager, the
// canvas with the keyboard focus and the removal of the property tabs window.
#include "app/editors/EditorDoubles.h"

#include "app/shell/MainMainWindow.h"
#include "app/workspace/TUI_Layout.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"

#include <QDockWidget>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QTranslator>
#include <QVBoxLayout>

#include <functional>

namespace {

// Drives the running application through its layout manager and checks which id, name and title
// each workspace window carries, and which view, tool manager and canvas count as being in focus.
// Windows are looked up by id at the time of use, because an exchange of environments moves an id
// to another widget. The fixture shows the main window, then each test opens a document in a
// docking or floating layout before it looks up a window. Activation and focus arrive through the
// window system, so the tests wait for them before they compare.
TUI_LayoutManagerInterface* Layout()
{
    return App()->LayoutManager();
}

QMainWindow* Main()
{
    return App()->MainWindow();
}

// Null means either that no window has the id or that its inner widget is not the canvas double. A
// pointer taken before an exchange stays with the widget, while a later call with the same id can
// return the other canvas.
CanvasWindowDouble* CanvasOf(int id)
{
    TUI_Window* w = Layout()->GetWindow(id);
    return w ? dynamic_cast<CanvasWindowDouble*>(w->internalWidget()) : nullptr;
}

// The cast fails when the outer window is not a dock widget, so null stands for a missing id as
// well as for a window hosted in some other way.
QDockWidget* DockOf(int id)
{
    TUI_Window* w = Layout()->GetWindow(id);
    return w ? qobject_cast<QDockWidget*>(w->window()) : nullptr;
}

// Makes the outer window of a workspace window the active window.
void Activate(int id)
{
    // The id must belong to an existing window, since the lookup is used without a null test.
    QWidget* w = Layout()->GetWindow(id)->window();
    w->show();
    w->raise();
    w->activateWindow();
    // activateWindow() is only a request to the window manager. Without the wait, a focus query
    // right after this helper could still see the previous active window.
    VZ_WAIT_TRUE(QApplication::activeWindow() == w);
}

class WindowEditors : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        static_cast<QWidget*>(Main())->show();
        // Qt reports a child widget as visible only when its ancestors are shown too, so the
        // visibility checks on docked windows depend on the main window being up.
        VZ_WAIT_TRUE(static_cast<QWidget*>(Main())->isVisible());
    }
};

TEST_F(WindowEditors, TheBuiltInStateDocksTheWindowsInTheRealMainWindow)
{
    NewDocument(TUI_Layout::kDocking);
    QMainWindow* main = Main();
    // The drawing view is the central widget.
    QWidget* drawing = Layout()->GetWindow(2)->internalWidget();
    ASSERT_NE(main->centralWidget(), nullptr);
    // isAncestorOf() is false for the widget itself, so the direct comparison covers a view that
    // is the central widget and the second half covers one inside a container.
    EXPECT_TRUE(main->centralWidget() == drawing || main->centralWidget()->isAncestorOf(drawing));

    // Only the dock area of each id is compared; the order of the ids within a list plays no part.
    const struct {
        Qt::DockWidgetArea area;
        std::vector<int> ids;
    } areas[] = {
        {Qt::LeftDockWidgetArea, {3, 4, 5}},
        {Qt::RightDockWidgetArea, {8, 15, 11, 7, 14, 12, 13}},
        {Qt::BottomDockWidgetArea, {10, 6, 9}},
    };
    for (const auto& a : areas)
        for (int id : a.ids) {
            QDockWidget* dock = DockOf(id);
            // Stops here on a missing dock, because the next line hands the pointer to Qt.
            ASSERT_NE(dock, nullptr) << "window " << id;
            EXPECT_EQ(main->dockWidgetArea(dock), a.area) << "window " << id;
        }
    // The tab groups.
    const struct {
        // tabifiedDockWidgets() leaves out the dock it is asked about, so that one is kept apart.
        // For {15, {11, 7}} the docks tabbed with 15 must include 11 and 7; further members would
        // not fail the check.
        int first;
        std::vector<int> others;
    } groups[] = {{15, {11, 7}}, {14, {12, 13}}, {10, {9}}};
    for (const auto& g : groups) {
        const QList<QDockWidget*> tabbed = main->tabifiedDockWidgets(DockOf(g.first));
        for (int id : g.others)
            EXPECT_TRUE(tabbed.contains(DockOf(id))) << "window " << id << " with " << g.first;
    }
    // The scene views start hidden, the timeline and the exposure sheet
    // beside it show.
    for (int id : {3, 4, 5})
        EXPECT_FALSE(DockOf(id)->isVisible()) << "window " << id;
    // Windows 10 and 6 share the bottom area but not a tab group, which is what lets both be
    // visible at once below.
    EXPECT_FALSE(main->tabifiedDockWidgets(DockOf(10)).contains(DockOf(6)));
    // Window 9 is tabbed with 10, so a visible inner widget also shows that 10 is the tab in
    // front.
    VZ_WAIT_TRUE(Layout()->GetWindow(10)->internalWidget()->isVisible());
    VZ_WAIT_TRUE(Layout()->GetWindow(6)->internalWidget()->isVisible());
}

TEST_F(WindowEditors, SwitchingRaisesAVisibleHostOrExchangesWithAHiddenOne)
{
    NewDocument(TUI_Layout::kDocking);
    CanvasWindowDouble* drawingWindow = CanvasOf(2);
    CanvasWindowDouble* cameraWindow = CanvasOf(3);
    ASSERT_TRUE(drawingWindow && cameraWindow);
    VZSEditorEnvironmentInterface* drawing = App()->DrawingEnvironment();
    VZSEditorEnvironmentInterface* camera = App()->CameraEnvironment();

    // The camera view's window shows: it only comes forward.
    Layout()->GetWindow(3)->Show();
    VZ_WAIT_TRUE(DockOf(3)->isVisible());
    // Emptied after the window is shown, so that the check below sees only what the switch itself
    // records.
    EditorLog().clear();
    App()->switchToCamera(drawingWindow);
    EXPECT_TRUE(EditorLog().isEmpty()) << EditorLog().join(", ").toStdString();
    // The empty log is not the only evidence: both canvas windows must also still hold the
    // environment they started with.
    EXPECT_EQ(drawingWindow->GetEditorEnvironment(), drawing);
    EXPECT_EQ(cameraWindow->GetEditorEnvironment(), camera);

    // Hidden, the two canvas windows exchange their environments.
    Layout()->GetWindow(3)->Hide();
    // The switch picks its path by whether the other host is visible, so the hiding must have
    // taken effect before the same call is made again.
    VZ_WAIT_TRUE(!DockOf(3)->isVisible());
    App()->switchToCamera(drawingWindow);
    EXPECT_EQ(drawingWindow->GetEditorEnvironment(), camera);
    EXPECT_EQ(cameraWindow->GetEditorEnvironment(), drawing);
    // The link runs both ways. Each environment must name its new host, just as each host names
    // its new environment above.
    EXPECT_EQ(drawing->GetHost(), cameraWindow);
    EXPECT_EQ(camera->GetHost(), drawingWindow);

    // Ids, names and titles follow the environments.
    TUI_Window* two = Layout()->GetWindow(2);
    TUI_Window* three = Layout()->GetWindow(3);
    EXPECT_EQ(two->internalWidget(), cameraWindow);
    EXPECT_EQ(two->windowId(), 2);
    EXPECT_EQ(two->objectName(), "DrawingViewWindow");
    EXPECT_EQ(two->title().ToQString(), "Drawing View");
    EXPECT_EQ(two->window()->windowTitle(), "Drawing View");
    EXPECT_EQ(three->internalWidget(), drawingWindow);
    EXPECT_EQ(three->objectName(), "CameraViewWindow");
    EXPECT_EQ(three->title().ToQString(), "Camera View");
    // Commands find their target by object name, so the name must resolve to the window that is
    // number 2 now.
    GUT_ActionTarget target("DrawingViewWindow");
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), two);

    // Showing an environment where it already shows does nothing.
    EditorLog().clear();
    // cameraWindow has held the drawing environment since the exchange, so this asks for what is
    // already there.
    App()->switchToDrawing(cameraWindow);
    EXPECT_TRUE(EditorLog().isEmpty());
    EXPECT_EQ(Layout()->GetWindow(2), two);

}

// A translation that renames "Drawing View" in one translation context only.
class OneContextTranslator : public QTranslator {
public:
    explicit OneContextTranslator(const char* context) : m_context(context) {}
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Both the context and the source text must match, so the same words in another context,
        // and other texts in this one, stay untranslated.
        if (qstrcmp(context, m_context) == 0 && qstrcmp(source, "Drawing View") == 0)
            return QStringLiteral("Zeichenansicht");
        // A null string tells Qt that this translator has no answer, and the lookup goes on to
        // other translators and at last to the source text.
        return QString();
    }
    // A QTranslator with no loaded file reports itself empty, and installTranslator() then returns
    // false and sends no language change event. This override makes it count as filled.
    bool isEmpty() const override { return false; }

private:
    // Only the pointer is kept, so the string must outlive the translator. The test passes string
    // literals, which do.
    const char* m_context;
};

TEST_F(WindowEditors, ATranslationThatRenamesTheDrawingViewInOneContextOnlyChangesNothing)
{
    for (const char* context : {"VZSApplication", "MainApplication"}) {
        SCOPED_TRACE(context);
        OneContextTranslator translator(context);
        QCoreApplication::installTranslator(&translator);
        // The document opens with the translator already installed, so names made while it opens
        // can pick up the translation.
        NewDocument(TUI_Layout::kDocking);
        const QString name = App()->DrawingEnvironment()->GetName().ToQString();
        // The environment's name follows the MainApplication context alone: that pass gives
        // "Zeichenansicht", while the VZSApplication pass leaves "Drawing View".
        EXPECT_EQ(name, qstrcmp(context, "MainApplication") == 0 ? "Zeichenansicht" : "Drawing View");

        CanvasWindowDouble* drawingWindow = CanvasOf(2);
        CanvasWindowDouble* cameraWindow = CanvasOf(3);
        Layout()->GetWindow(3)->Hide();
        App()->switchToCamera(drawingWindow);
        ASSERT_EQ(cameraWindow->GetEditorEnvironment(), App()->DrawingEnvironment());
        EXPECT_EQ(Layout()->GetWindow(2)->internalWidget(), cameraWindow);
        // The object name must stay the same in both passes, while the title below takes whatever
        // name the environment reported.
        EXPECT_EQ(Layout()->GetWindow(2)->objectName(), "DrawingViewWindow");
        EXPECT_EQ(Layout()->GetWindow(2)->title().ToQString(), name);
        EXPECT_EQ(Layout()->GetWindow(3)->internalWidget(), drawingWindow);
        EXPECT_EQ(Layout()->GetWindow(3)->objectName(), "CameraViewWindow");

        // Taken out within the pass, so the next one runs with only its own context renamed.
        QCoreApplication::removeTranslator(&translator);
        CloseDocument();
    }
}

TEST_F(WindowEditors, DrawingViewInFocusOnlyWhileWindow2IsActive)
{
    NewDocument(TUI_Layout::kFloating);
    // The same question is put to the application and to the command interface, and the two must
    // agree.
    VZSAppCommandInterface* gateway = VZSAppCommandInterface::_instance;
    Activate(2);
    EXPECT_TRUE(App()->DrawingViewInFocus());
    EXPECT_TRUE(gateway->DrawingViewInFocus());
    Activate(3);
    EXPECT_FALSE(App()->DrawingViewInFocus());
    EXPECT_FALSE(gateway->DrawingViewInFocus());
    Activate(6);
    EXPECT_TRUE(gateway->XSheetInFocus());
    EXPECT_FALSE(gateway->DrawingViewInFocus());

    // After the exchange the drawing environment shows in the other canvas
    // window, which is window 2 now.
    CanvasWindowDouble* drawingWindow = CanvasOf(2);
    CanvasWindowDouble* cameraWindow = CanvasOf(3);
    Layout()->GetWindow(3)->Hide();
    // A window still visible would only be raised by the switch, and the exchange this part needs
    // would not happen.
    VZ_WAIT_TRUE(!cameraWindow->isVisible());
    App()->switchToCamera(drawingWindow);
    ASSERT_EQ(CanvasOf(2), cameraWindow);
    Activate(2);
    EXPECT_TRUE(App()->DrawingViewInFocus());
    EXPECT_FALSE(gateway->XSheetInFocus());
    // Window 3 is now the widget that began as the drawing view. It must not count any more, since
    // focus goes by the environment shown and not by the widget.
    Activate(3);
    EXPECT_FALSE(App()->DrawingViewInFocus());
}

TEST_F(WindowEditors, TheCurrentToolManagerFollowsTheFocusedViewAndTheChosenTool)
{
    NewDocument(TUI_Layout::kFloating);
    auto* drawingTools = dynamic_cast<DrawingToolsDouble*>(App()->GetDrawingToolManager());
    auto* sceneTools = dynamic_cast<SceneToolsDouble*>(App()->CameraEnvironment()->GetScenePlanningToolManager());
    ASSERT_TRUE(drawingTools && sceneTools);
    const struct {
        // With the drawing view active its tools win even with the flag off and tool id 0. With
        // the camera view active the drawing tools need both the flag and a chosen tool: true with
        // 0 gives the scene tools, true with 5 the drawing tools, false with 5 the scene tools
        // again.
        const char* what;
        int activeWindow;
        bool drawingCurrent;
        int toolId;
        DT_ToolManagerInterface* expected;
    } rows[] = {
        {"drawing view focused", 2, false, 0, drawingTools},
        {"camera view, drawing tools current, no tool chosen", 3, true, 0, sceneTools},
        {"camera view, drawing tools current, a tool chosen", 3, true, 5, drawingTools},
        {"camera view, scene tools current, a tool chosen", 3, false, 5, sceneTools},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Both values are set for each row, so nothing carries over from the row before.
        drawingTools->SetCurrentToolManager(r.drawingCurrent);
        drawingTools->toolId = r.toolId;
        Activate(r.activeWindow);
        EXPECT_EQ(App()->GetCurrentToolManager(), r.expected);
        EXPECT_EQ(VZSAppCommandInterface::_instance->GetCurrentToolManager(), r.expected);
    }
}

// Docked windows share the main window as their toolkit window: the one in
// focus is the one the user works in (holds, or last held, the keyboard).
TEST_F(WindowEditors, InADockingLayoutTheDockedWindowTheUserWorksInIsInFocus)
{
    NewDocument(TUI_Layout::kDocking);
    VZSAppCommandInterface* gateway = VZSAppCommandInterface::_instance;
    auto* drawingTools = dynamic_cast<DrawingToolsDouble*>(App()->GetDrawingToolManager());
    auto* sceneTools = dynamic_cast<SceneToolsDouble*>(App()->CameraEnvironment()->GetScenePlanningToolManager());
    ASSERT_TRUE(drawingTools && sceneTools);
    // With the flag off and no tool chosen, the drawing tools can be current only through the
    // drawing view's focus. The tool manager column in the steps is therefore a second check on
    // the focus column.
    drawingTools->SetCurrentToolManager(false);
    drawingTools->toolId = 0;
    Main()->activateWindow();
    VZ_WAIT_TRUE(QApplication::activeWindow() == Main());

    QWidget* sheet = App()->DopeSheetView()->widget();
    // A plain QWidget takes no focus from a click, so without this policy the click in the sheet
    // would not move the keyboard there.
    sheet->setFocusPolicy(Qt::StrongFocus);
    QWidget* canvas = CanvasOf(2)->canvas;
    QDockWidget* sheetDock = DockOf(6);
    ASSERT_TRUE(sheetDock && canvas);
    auto* palette = dynamic_cast<TUI_LayoutManagerMacImpl*>(Layout());
    // The button list must be tested before front(), which is undefined on an empty container.
    ASSERT_TRUE(palette && palette->DrawingPalette() && !palette->DrawingPalette()->GetButtons().empty());
    QWidget* paletteButton = palette->DrawingPalette()->GetButtons().front();
    // Without a parent this is a top-level window of its own, outside the main window and the
    // layout.
    QWidget other;
    other.resize(200, 100);

    // Waits until the widget is visible, clicks its centre, then runs pending events so that
    // resulting focus changes are handled before the caller looks. A 200 by 100 widget is clicked
    // at (100, 50).
    const auto click = [](QWidget* w) {
        VZ_WAIT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QApplication::processEvents();
    };
    // The steps form one sequence, and each starts from the state the last one left. The palette
    // step expects the sheet in focus only because the step before clicked there, so rows cannot
    // be reordered or dropped alone.
    const struct {
        const char* what;
        std::function<void()> act;
        bool sheetInFocus;
        bool drawingInFocus;
        DT_ToolManagerInterface* current;
    } steps[] = {
        {"nothing worked in yet: the central drawing view", [] {}, false, true, drawingTools},
        {"a click in the exposure sheet",
         [&] {
             sheetDock->raise();
             click(sheet);
             VZ_WAIT_TRUE(QApplication::focusWidget() == sheet);
         },
         true, false, sceneTools},
        {"a palette button takes no focus", [&] { click(paletteButton); }, true, false, sceneTools},
        {"the keyboard goes to no window: the sheet was the last",
         [&] {
             // The main window itself takes the keyboard, which belongs to no docked window, so
             // the answer has to come from the last one that held it.
             Main()->setFocus();
             VZ_WAIT_TRUE(QApplication::focusWidget() == Main());
         },
         true, false, sceneTools},
        {"a click in the drawing view",
         [&] {
             click(canvas);
             VZ_WAIT_TRUE(QApplication::focusWidget() == canvas);
         },
         false, true, drawingTools},
        {"the sheet's dock floats and is the active window",
         [&] {
             // A floating dock is a top-level window and can be the active window itself, unlike a
             // docked one.
             sheetDock->setFloating(true);
             sheetDock->show();
             sheetDock->activateWindow();
             VZ_WAIT_TRUE(QApplication::activeWindow() == sheetDock);
         },
         true, false, sceneTools},
        {"another window is active",
         [&] {
             other.show();
             other.activateWindow();
             VZ_WAIT_TRUE(QApplication::activeWindow() == &other);
         },
         false, false, sceneTools},
        {"back in the main window, where the drawing view held the keyboard",
         [&] {
             // Qt hands the keyboard back to the widget that last had it in a reactivated window.
             // That is the canvas here, although the sheet was used later in its own floating
             // window.
             Main()->activateWindow();
             VZ_WAIT_TRUE(QApplication::activeWindow() == Main());
         },
         false, true, drawingTools},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(gateway->XSheetInFocus(), step.sheetInFocus);
        EXPECT_EQ(gateway->DrawingViewInFocus(), step.drawingInFocus);
        EXPECT_EQ(App()->GetCurrentToolManager(), step.current);
        EXPECT_EQ(gateway->GetCurrentToolManager(), step.current);
    }
    sheetDock->setFloating(false);
}

TEST_F(WindowEditors, TheCanvasWithTheFocusIsNoneInATextFieldElseItsView)
{
    NewDocument(TUI_Layout::kFloating);
    VZSAppCommandInterface* gateway = VZSAppCommandInterface::_instance;

    QWidget form;
    auto* field = new QLineEdit(&form);
    (new QVBoxLayout(&form))->addWidget(field);
    form.show();
    form.activateWindow();
    // focusWidget() is null while no window of the application is active, so the form must be
    // active before the field's focus can be checked.
    VZ_WAIT_TRUE(QApplication::activeWindow() == &form);
    field->setFocus();
    VZ_WAIT_TRUE(QApplication::focusWidget() == field);
    EXPECT_EQ(gateway->CanvasWndWithFocus(), nullptr);

    Activate(2);
    CanvasWindowDouble* window = CanvasOf(2);
    // Activating the window does not say which child gets the keyboard, so the canvas is given it
    // explicitly.
    window->canvas->setFocus();
    VZ_WAIT_TRUE(QApplication::focusWidget() == window->canvas);
    // The expected value is the environment's canvas view, not the Qt widget that holds the focus.
    EXPECT_EQ(gateway->CanvasWndWithFocus(), App()->DrawingEnvironment()->GetCanvasView());
}

TEST_F(WindowEditors, ClosingRemovesWindow16OnlyWhenItExists)
{
    // Docking: no property tabs window, so whatever stands under 16 stays.
    NewDocument(TUI_Layout::kDocking);
    QLabel other("someone else's window");
    // Takes the id of the property tabs window, the 16 used below, in a layout that has none of
    // its own.
    auto* foreign = new VZS_Window(UT_String("Other"), UT_String("Other"), &other, 0, VZS_Window::kPropertyTabs);
    Layout()->AddWindows(foreign);
    CloseDocument();
    EXPECT_TRUE(Layout()->HasWindow(16));
    // Removed by hand, as the close left it in place; otherwise the floating half would find 16
    // already taken by this window.
    Layout()->RemoveWindows(16, true);

    // Floating: the property tabs window goes.
    NewDocument(TUI_Layout::kFloating);
    ASSERT_TRUE(Layout()->HasWindow(16));
    // Confirms that 16 is the application's own property tabs window, so its absence after the
    // close concerns that window and not a leftover.
    EXPECT_EQ(Layout()->GetWindow(16)->internalWidget(), App()->PropertyTabsWindow()->widget());
    CloseDocument();
    EXPECT_FALSE(Layout()->HasWindow(16));
}

} // namespace
