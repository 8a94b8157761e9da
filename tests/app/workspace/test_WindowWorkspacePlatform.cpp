// This platform's workspace on a real display under a window manager: the
// tool palettes made from their files, docked in the main window in docking
// layouts and placed by layouts as windows in floating ones (the window
// system agrees), the main window's stored position, the main toolbar in
// docking layouts and not in full screen (the window manager's state read
// with xprop), tool windows hidden by modal windows and by the floating-tools
// command, and the Window menu.

#include "app/workspace/WorkspaceTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "app/shell/ProgramRun.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_ToolBar.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QToolBar>

namespace {

// The window's position on the screen as the X server reports it.
QPoint XPosition(QWidget* window)
{
    // The server is asked through xwininfo, so the answer does not depend on what Qt believes. A
    // pattern that finds nothing captures an empty string, which toInt turns into 0, so output
    // without these lines reads as (0, 0); the tests compare against other points. The optional
    // minus sign admits a window lying partly off the left or top edge.
    const QString info = Tool("xwininfo", {"-id", QString::number(window->winId())});
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

QString NetWmState(QWidget* window)
{
    // The text comes back as xprop prints it, with the property's own name in it. Callers must
    // therefore look for a whole state such as _NET_WM_STATE_FULLSCREEN, since the bare prefix
    // matches even when no state is set.
    return Tool("xprop", {"-id", QString::number(window->winId()), "_NET_WM_STATE"});
}

class WindowWorkspacePlatform : public WorkspaceTest {};

} // namespace

namespace {

// Where a widget lies in the main window.
QRect InMain(QMainWindow& main, QWidget* w)
{
    // mapTo needs the main window to be an ancestor of the widget. With every rectangle in the
    // main window's coordinates, widgets at different depths of nesting can be compared with each
    // other.
    return QRect(w->mapTo(&main, QPoint(0, 0)), w->size());
}

} // namespace

TEST_F(WindowWorkspacePlatform, DockingPalettesComeFromTheirFilesIntoTheMainWindowBesideTheDrawingView)
{
    Start(TUI_Layout::kDocking);
    main.show();
    // Starting and showing the main window makes no palettes; they exist only after Open().
    EXPECT_EQ(manager.DrawingPalette(), nullptr);
    Open();
    UI_CarbonFloatingToolBar* drawing = manager.DrawingPalette();
    UI_CarbonFloatingToolBar* scene = manager.ScenePalette();
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(drawing->objectName(), "drawing_toolbar");
    EXPECT_EQ(scene->objectName(), "scene-operation_toolbar");
    ASSERT_GE(drawing->GetButtons().size(), 2u);
    // Comparing pointers shows that the button holds the registry's own action object and not
    // merely one of the same name. The size check before it keeps the index valid.
    EXPECT_EQ(drawing->GetButtons()[0]->GetCurrentAction(), UI_Accelerators::GetInstance()->GetAction("OnZoomTool"));

    // Docked in the main window, named for its saved state, titled for the
    // user; one column on the left, the drawing tools on top.
    QDockWidget* drawingDock = drawing->GetDock();
    QDockWidget* sceneDock = scene->GetDock();
    ASSERT_TRUE(drawingDock && sceneDock);
    EXPECT_EQ(drawingDock->objectName(), "drawing_toolbar");
    EXPECT_EQ(drawingDock->windowTitle(), "Drawing Tools");
    EXPECT_EQ(sceneDock->windowTitle(), "Sceneplanning Tools");
    EXPECT_EQ(drawingDock->parentWidget(), &main);
    VZ_WAIT_TRUE(drawing->IsVisible() && scene->IsVisible() && drawingDock->isVisible() && sceneDock->isVisible());
    for (QDockWidget* dock : {drawingDock, sceneDock}) {
        EXPECT_EQ(main.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        EXPECT_FALSE(dock->isFloating());
        EXPECT_TRUE(main.rect().contains(InMain(main, dock))) << dock->objectName().toStdString();
    }
    EXPECT_EQ(InMain(main, drawingDock).x(), InMain(main, sceneDock).x());
    // The same left edge and a smaller y together mean one column with the drawing tools above the
    // scene tools.
    EXPECT_LT(InMain(main, drawingDock).y(), InMain(main, sceneDock).y());
    // Beside the drawing view: a scene view shown on the left stays outside.
    QWidget* centre = main.centralWidget();
    // The dock settles into its column once the main window lays it out.
    VZ_WAIT_TRUE(InMain(main, drawingDock).right() <= InMain(main, centre).left());
    // OnShowHide toggles, so this call shows a dock that was hidden, and the second call below
    // puts it away again before the main window is made smaller.
    manager.GetWindow(3)->OnShowHide();
    VZ_WAIT_TRUE(Dock(3)->isVisible());
    // From left to right the order is now dock 3, the palettes' column, then the central widget.
    VZ_WAIT_TRUE(InMain(main, Dock(3)).right() < InMain(main, drawingDock).left());
    manager.GetWindow(3)->OnShowHide();

    // Short of height, the buttons flow into more columns, none hidden.
    main.resize(1000, 420);
    QWidget* cells = scene->GetWindow();
    const int n = int(scene->GetButtons().size());
    // Buttons are 40 pixel cells filling whole columns. With 9 buttons and a height of 200 there
    // are 5 rows, so (9 + 4) / 5 = 2 columns and a width of 80; with a height of 400 the rows stop
    // at 9 and one column of 40 is left. The lower bound of 1 avoids dividing by zero when the
    // height is under 40.
    const auto flowed = [&] {
        const int rows = std::max(1, std::min(n, cells->height() / 40));
        return (n + rows - 1) / rows * 40 == cells->width();
    };
    // The height has to be short of a full column as well, because a single tall column also
    // satisfies flowed() and would end the wait before the resize had taken effect.
    VZ_WAIT_TRUE(cells->height() < n * 40 && flowed());
    for (UI_BevelToolButton* button : scene->GetButtons())
        EXPECT_TRUE(cells->rect().contains(button->geometry())) << button->objectName().toStdString();
    main.resize(1000, 700);

    // The user floats one; the captured layout keeps it floating, and
    // applying the layout again puts it back there.
    sceneDock->setFloating(true);
    sceneDock->move(400, 300);
    // The capture below reads the dock's actual state, so it has to wait until the dock floats, is
    // shown and has reached its position.
    VZ_WAIT_TRUE(sceneDock->isFloating() && sceneDock->isVisible() && sceneDock->pos() == QPoint(400, 300));
    TUI_Layout captured = manager.currentLayout();
    manager.SaveActualWindowsState(captured);
    // The layout records the palette twice: in the main window's saved state, and as a floating
    // bar entry under the palette's object name. Both are checked.
    EXPECT_TRUE(TUI_LayoutManagerMacImpl::StatePlacesDock(captured.GetMainWindowState(), "scene-operation_toolbar"));
    int x = 0, y = 0;
    bool visible = false;
    captured.GetFloatingBarState(UT_String("scene-operation_toolbar"), x, y, visible);
    EXPECT_EQ(QPoint(x, y), QPoint(400, 300));
    EXPECT_TRUE(visible);
    // Docked again first, so that the floating seen after SetCurrentLayout can only come from the
    // captured layout.
    sceneDock->setFloating(false);
    VZ_WAIT_TRUE(!sceneDock->isFloating());
    manager.SetCurrentLayout(captured, true);
    VZ_WAIT_TRUE(sceneDock->isFloating() && sceneDock->isVisible());

    // A layout stored before the palettes were docked does not place them:
    // they go back to their column.
    TUI_Layout older = TUI_Layout::DefaultDockingLayout();
    // A new QMainWindow without docks yields a valid saved state that names none, which is what a
    // layout from before docked palettes looks like.
    older.SetMainWindowState(QMainWindow().saveState(0));
    EXPECT_FALSE(TUI_LayoutManagerMacImpl::StatePlacesDock(older.GetMainWindowState(), "drawing_toolbar"));
    // The counterpart: the default state does name the palette, so StatePlacesDock is seen to give
    // both answers.
    EXPECT_TRUE(TUI_LayoutManagerMacImpl::StatePlacesDock(TUI_Layout::DefaultMainWindowState(), "drawing_toolbar"));
    manager.SetCurrentLayout(older, true);
    VZ_WAIT_TRUE(!sceneDock->isFloating() && sceneDock->isVisible());
    EXPECT_EQ(main.dockWidgetArea(sceneDock), Qt::LeftDockWidgetArea);
    VZ_WAIT_TRUE(InMain(main, drawingDock).x() == InMain(main, sceneDock).x());

    // The main toolbar of a docking layout sits at the top of the main window.
    ASSERT_NE(manager.MainToolBar(), nullptr);
    QToolBar* bar = manager.MainToolBar()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(main.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(manager.MainToolBar()->GetIdentifier(), "com.vorlzask.MainWindowToolbar");
    EXPECT_FALSE(manager.MainToolBar()->GetElements().empty());

    // Closing the project deletes them; an empty frame takes the drawing
    // view's place in the middle.
    manager.ClosingApplication();
    ASSERT_NE(main.centralWidget(), nullptr);
    EXPECT_TRUE(main.centralWidget()->inherits("QFrame"));
    // The drawing view's window is left without a parent, so it no longer belongs to the main
    // window that held it.
    EXPECT_EQ(manager.GetWindow(2)->window()->parentWidget(), nullptr);
    manager.DeleteToolBars();
    EXPECT_EQ(manager.DrawingPalette(), nullptr);
    EXPECT_EQ(manager.MainToolBar(), nullptr);
    // The null pointers above only show that the manager let go of the bars. Searching the main
    // window's children shows that the widgets themselves have left it.
    EXPECT_TRUE(main.findChildren<QToolBar*>().isEmpty());
    EXPECT_EQ(main.findChild<QDockWidget*>("drawing_toolbar"), nullptr);
}

TEST_F(WindowWorkspacePlatform, FloatingPalettesAreToolWindowsThatLayoutsPlaceUnderTheirNames)
{
    Start(TUI_Layout::kFloating);
    Open();
    UI_CarbonFloatingToolBar* drawing = manager.DrawingPalette();
    UI_CarbonFloatingToolBar* scene = manager.ScenePalette();
    ASSERT_TRUE(drawing && scene);
    // In a floating layout each palette is its own window, so titles and positions are read from
    // GetWindow() and not from a dock.
    EXPECT_FALSE(drawing->IsDocked());
    EXPECT_EQ(drawing->GetWindow()->windowTitle(), "Drawing Tools");
    EXPECT_EQ(scene->GetWindow()->windowTitle(), "Sceneplanning Tools");
    // The built-in floating layout shows them at (5, 124) and (5, 384).
    VZ_WAIT_TRUE(drawing->IsVisible() && scene->IsVisible());
    // The window manager places windows in its own time, so positions are polled from the server
    // instead of being read once.
    VZ_WAIT_TRUE(XPosition(drawing->GetWindow()) == QPoint(5, 124));
    VZ_WAIT_TRUE(XPosition(scene->GetWindow()) == QPoint(5, 384));

    // Moved by the user, captured under their names.
    drawing->RestoreState(300, 200, true);
    // Qt learns the window's place from the server a moment after it moves.
    VZ_WAIT_TRUE(XPosition(drawing->GetWindow()) == QPoint(300, 200) &&
                 drawing->GetWindow()->geometry().topLeft() == QPoint(300, 200));
    TUI_Layout captured = manager.currentLayout();
    manager.SaveActualWindowsState(captured);
    int x = 0, y = 0;
    bool visible = false;
    captured.GetFloatingBarState(UT_String("drawing_toolbar"), x, y, visible);
    EXPECT_EQ(QPoint(x, y), QPoint(300, 200));
    EXPECT_TRUE(visible);
    captured.GetFloatingBarState(UT_String("scene-operation_toolbar"), x, y, visible);
    // The scene palette was not moved, yet the capture records it too, at the place the built-in
    // layout gave it.
    EXPECT_EQ(QPoint(x, y), QPoint(5, 384));

    // A layout with no state for the scene palette leaves it where it is.
    scene->RestoreState(400, 500, true);
    VZ_WAIT_TRUE(XPosition(scene->GetWindow()) == QPoint(400, 500));
    // This layout has had no floating bar state set, so there is nothing to apply to either
    // palette.
    manager.RestoreOSSpeceficControlsState(TUI_Layout(-1));
    VZ_WAIT_TRUE(XPosition(scene->GetWindow()) == QPoint(400, 500));
    TUI_Layout onlyDrawing(11);
    // Only the drawing palette gets an entry. Its move shows that the layout was applied, while
    // the scene palette has to stay at (400, 500).
    onlyDrawing.SetFloatingBarState(UT_String("drawing_toolbar"), 20, 150, true);
    manager.RestoreOSSpeceficControlsState(onlyDrawing);
    VZ_WAIT_TRUE(XPosition(drawing->GetWindow()) == QPoint(20, 150));
    // There is no event to wait for when nothing should move, so a fixed pause gives a stray move
    // time to reach the server before the single check.
    QTest::qWait(100);
    EXPECT_EQ(XPosition(scene->GetWindow()), QPoint(400, 500));
}

TEST_F(WindowWorkspacePlatform, TheMainWindowPositionIsItsStateThenItsRectangle)
{
    Start(TUI_Layout::kDocking);
    main.showNormal();
    main.setGeometry(100, 120, 640, 480);
    // The new geometry must have settled before it is saved, or the stored rectangle could still
    // be the old one.
    VZ_WAIT_TRUE(main.geometry() == QRect(100, 120, 640, 480));
    manager.SaveMainWindowState();
    const std::string stored = PR_Preferences::LoadUserBinaryPref(UT_String("UserPosition/"), UT_String("mainWindowPos"));
    // Five 32-bit integers make 20 bytes: the window state, then left, top, right and bottom.
    ASSERT_EQ(stored.size(), 20u);
    const auto i32 = [&](size_t at) {
        // The integers are stored with the high byte first. The bytes 0, 0, 2, 227 give 2 * 256 +
        // 227 = 739. Reading them as unsigned char keeps a byte above 127 from being sign-extended
        // into the higher bits.
        const auto* b = reinterpret_cast<const unsigned char*>(stored.data()) + at;
        return qint32(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
    };
    EXPECT_EQ(i32(0), 0);
    EXPECT_EQ(i32(4), 100);
    EXPECT_EQ(i32(8), 120);
    // QRect's right and bottom are inclusive: 100 + 640 - 1 = 739, and 120 + 480 - 1 = 599 for the
    // line below.
    EXPECT_EQ(i32(12), 739);
    EXPECT_EQ(i32(16), 599);
    // Read back by the next start.
    main.setGeometry(300, 300, 400, 300);
    VZ_WAIT_TRUE(main.geometry().topLeft() == QPoint(300, 300));
    manager.RestoreMainWindowState();
    VZ_WAIT_TRUE(main.geometry() == QRect(100, 120, 640, 480));

    main.showMaximized();
    VZ_WAIT_TRUE(main.isMaximized());
    manager.SaveMainWindowState();
    const std::string maximised = PR_Preferences::LoadUserBinaryPref(UT_String("UserPosition/"), UT_String("mainWindowPos"));
    ASSERT_EQ(maximised.size(), 20u);
    // Byte 3 is the low byte of the first integer, so a maximised window is stored as state 2
    // where a normal one has 0.
    EXPECT_EQ(maximised[3], 2);
    main.showNormal();
    // Back to normal before restoring, so that the maximised window seen next can only be the work
    // of RestoreMainWindowState.
    VZ_WAIT_TRUE(!main.isMaximized());
    manager.RestoreMainWindowState();
    VZ_WAIT_TRUE(main.isMaximized());
    main.showNormal();
}

TEST_F(WindowWorkspacePlatform, AFloatingStartHasNoMainToolbarButItsPalettesOnceAProjectIsOpen)
{
    Start(TUI_Layout::kFloating);
    // Kept shown as the host of the menu and status bars.
    EXPECT_TRUE(main.isVisible());
    Open();
    EXPECT_EQ(manager.MainToolBar(), nullptr);
    EXPECT_NE(manager.DrawingPalette(), nullptr);
    EXPECT_NE(manager.ScenePalette(), nullptr);
    EXPECT_TRUE(main.findChildren<QToolBar*>().isEmpty());
    // No parent means that view 3 is a window of its own here and not part of the main window.
    EXPECT_EQ(manager.GetWindowParent(3), nullptr);
}

TEST_F(WindowWorkspacePlatform, DockingFullScreenDropsTheMainToolbarAndGivesBackTheEarlierState)
{
    // Full screen has to lead back to whichever state came before it, so the round trip runs once
    // from a maximised window and once from a normal one.
    for (const bool maximised : {true, false}) {
        // The fixture is rebuilt by hand for each pass. The first TearDown ends the set-up made by
        // the test framework, and the last SetUp is ended by the framework's own TearDown, so the
        // calls stay paired.
        WorkspaceTest::TearDown();
        WorkspaceTest::SetUp();
        Start(TUI_Layout::kDocking);
        Open();
        if (maximised) {
            main.showMaximized();
            VZ_WAIT_TRUE(main.isMaximized());
        } else {
            main.showNormal();
            main.setGeometry(60, 80, 800, 600);
            VZ_WAIT_TRUE(main.geometry() == QRect(60, 80, 800, 600));
        }
        ASSERT_NE(manager.MainToolBar(), nullptr);
        manager.OnShowFullScreen();
        EXPECT_TRUE(manager.IsFullScreen());
        // The manager's flag and toolbar change within the call and are checked at once; the
        // window manager's state follows later and is polled.
        EXPECT_EQ(manager.MainToolBar(), nullptr);
        VZ_WAIT_TRUE(NetWmState(&main).contains("_NET_WM_STATE_FULLSCREEN"));
        EXPECT_TRUE(main.findChildren<QToolBar*>().isEmpty());

        manager.OnShowFullScreen();
        EXPECT_FALSE(manager.IsFullScreen());
        // The toolbar was dropped on the way in, so it is fetched from the manager again; a
        // pointer kept from before must not be used.
        ASSERT_NE(manager.MainToolBar(), nullptr);
        EXPECT_EQ(main.toolBarArea(manager.MainToolBar()->GetToolBar()), Qt::TopToolBarArea);
        VZ_WAIT_TRUE(!NetWmState(&main).contains("_NET_WM_STATE_FULLSCREEN"))
            << NetWmState(&main).toStdString() << " " << main.windowState().toInt();
        if (maximised) {
            VZ_WAIT_TRUE(NetWmState(&main).contains("_NET_WM_STATE_MAXIMIZED_VERT"));
            // Qt hears of the manager's state only when it handles the
            // property's change, after the server already shows it.
            VZ_WAIT_TRUE(main.isMaximized());
        } else {
            VZ_WAIT_TRUE(main.geometry() == QRect(60, 80, 800, 600));
            // The shorter text matches both the vertical and the horizontal maximised state, so
            // neither may be left over.
            EXPECT_FALSE(NetWmState(&main).contains("MAXIMIZED"));
        }
        main.showNormal();
    }
}

TEST_F(WindowWorkspacePlatform, FloatingFullScreenWithNoActiveWindowDoesNothing)
{
    Start(TUI_Layout::kFloating);
    Open();
    // A floating workspace has no main window to fall back on for this command, so with no active
    // window the request below must leave both the flag and the menu's tick unset.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    manager.SetupFullScreen(true);
    EXPECT_FALSE(manager.IsFullScreen());
    GUT_CmdUI cmd;
    manager.OnUpdateShowFullScreen(&cmd);
    EXPECT_FALSE(cmd.IsChecked());
}

// ---------------------------------------------------------------- modal mode

TEST_F(WindowWorkspacePlatform, AModalWindowInDockingFullScreenHidesPalettesToolBarsAndDocksUntilItCloses)
{
    Start(TUI_Layout::kDocking);
    Open();
    // The manager did not make this toolbar; the main window owns it as its parent. Full screen
    // has dropped the manager's main toolbar, so this one shows that modal mode reaches other
    // toolbars as well.
    auto* extra = new GUT_ToolBar(&main, "extra tools");
    extra->show();
    manager.OnShowFullScreen();
    ASSERT_TRUE(manager.IsFullScreen());
    // Both palettes are shown explicitly, so that modal mode has something to hide and to bring
    // back.
    manager.DrawingPalette()->RestoreState(5, 124, true);
    manager.ScenePalette()->RestoreState(5, 384, true);
    Dock(15)->show();
    VZ_WAIT_TRUE(Dock(15)->isVisible() && extra->isVisible() && manager.DrawingPalette()->IsVisible());
    // Only docks that were showing may be expected back, so they are noted before the block.
    // Window 2 is left out because it is the central window, which stays visible throughout.
    std::vector<QDockWidget*> visibleDocks;
    for (const WorkspaceWindowName& w : kWorkspaceWindows)
        if (w.id != 2 && Dock(w.id)->isVisible())
            visibleDocks.push_back(Dock(w.id));

    // Two blocks in a row, then one unblock.
    manager.EnterModalMode(true);
    // Modal mode is a state and not a count: one unblock ends it after two blocks. The second
    // block finds everything already hidden and must not replace what the first one remembered, or
    // the unblock would bring nothing back.
    manager.EnterModalMode(true);
    EXPECT_TRUE(TUI_LayoutManagerMacImpl::InModalMode());
    EXPECT_FALSE(manager.DrawingPalette()->IsVisible());
    EXPECT_FALSE(manager.ScenePalette()->IsVisible());
    // isHidden looks at the widget's own hidden state, whereas isVisible also depends on its
    // ancestors being shown.
    EXPECT_TRUE(extra->isHidden());
    for (QDockWidget* dock : visibleDocks)
        EXPECT_TRUE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_TRUE(manager.GetWindow(2)->window()->isVisible()) << "the central window stays";
    manager.EnterModalMode(false);
    EXPECT_FALSE(TUI_LayoutManagerMacImpl::InModalMode());
    EXPECT_TRUE(manager.DrawingPalette()->IsVisible());
    EXPECT_TRUE(manager.ScenePalette()->IsVisible());
    EXPECT_FALSE(extra->isHidden());
    for (QDockWidget* dock : visibleDocks)
        EXPECT_FALSE(dock->isHidden()) << dock->objectName().toStdString();
    // An unblock with nothing blocked does nothing.
    manager.EnterModalMode(false);
    EXPECT_TRUE(manager.DrawingPalette()->IsVisible());
    manager.OnShowFullScreen();
}

TEST_F(WindowWorkspacePlatform, WithoutFullScreenAModalWindowHidesOnlyDocksFloatingAsWindows)
{
    Start(TUI_Layout::kDocking);
    Open();
    VZ_WAIT_TRUE(Dock(15)->isVisible() && Dock(10)->isVisible());
    // Dock 15 is floated while dock 10 and the palettes stay docked, so the block below can be
    // seen to pick out the floating one alone.
    Dock(15)->setFloating(true);
    VZ_WAIT_TRUE(Dock(15)->isVisible() && Dock(15)->isFloating());
    VZ_WAIT_TRUE(manager.DrawingPalette()->IsVisible());
    manager.EnterModalMode(true);
    EXPECT_TRUE(Dock(15)->isHidden());
    EXPECT_TRUE(Dock(10)->isVisible());
    EXPECT_TRUE(manager.DrawingPalette()->IsVisible());
    manager.EnterModalMode(false);
    VZ_WAIT_TRUE(Dock(15)->isVisible());
}

// The application's event filter on its main window: a real modal dialog
// blocks it; the offset-tint dialog hides nothing.
TEST_F(WindowWorkspacePlatform, TheApplicationEntersModalModeForModalDialogsButTheOffsetTintOne)
{
    Start(TUI_Layout::kDocking);
    Open();
    VZS_ComponentFactory::LayoutManager kind;
    // The callback passes the application's modal notice to this fixture's manager. It captures
    // the fixture, so it has to be removed at the end of the test, before the fixture is
    // destroyed.
    kind.enterModalMode = [this](bool blocked) { manager.EnterModalMode(blocked); };
    VZS_ComponentFactory::Instance().layoutManager = kind;
    App()->MainWindow()->show();
    Dock(15)->setFloating(true);
    VZ_WAIT_TRUE(Dock(15)->isVisible() && Dock(15)->isFloating());
    for (const char* name : {"CUI_OffsetTintDlg", "SomeDialog"}) {
        QDialog dialog;
        dialog.setObjectName(name);
        dialog.setWindowModality(Qt::ApplicationModal);
        // show() returns at once, unlike exec(), so the test can go on checking while the dialog
        // is modal.
        dialog.show();
        VZ_WAIT_TRUE(QApplication::activeModalWidget() == &dialog);
        // For the exempt dialog the expected result is that nothing happens, so the dock gets a
        // fixed time in which it could wrongly be hidden.
        QTest::qWait(100);
        const bool hides = QByteArray(name) != "CUI_OffsetTintDlg";
        if (hides)
            VZ_WAIT_TRUE(Dock(15)->isHidden());
        EXPECT_EQ(Dock(15)->isHidden(), hides) << name;
        dialog.close();
        VZ_WAIT_TRUE(Dock(15)->isVisible());
    }
    // Without this reset the factory would keep a callback into a fixture that no longer exists.
    VZS_ComponentFactory::Instance().layoutManager.reset();
}

TEST_F(WindowWorkspacePlatform, TheFloatingToolsCommandHidesAndBringsBackAndAWorkspaceChangeBringsBackFirst)
{
    Start(TUI_Layout::kDocking);
    GUT_CmdUI before;
    manager.OnUpdateShowFloatingTools(&before);
    // With no project open the command is disabled, and calling it directly has no effect either.
    EXPECT_FALSE(before.IsEnabled());
    manager.OnShowFloatingTools();
    EXPECT_FALSE(manager.FloatingToolsHidden()) << "nothing while no project is open";
    Open();
    Dock(15)->setFloating(true);
    VZ_WAIT_TRUE(Dock(15)->isVisible() && Dock(15)->isFloating());
    manager.OnShowFloatingTools();
    EXPECT_TRUE(manager.FloatingToolsHidden());
    EXPECT_TRUE(Dock(15)->isHidden());
    GUT_CmdUI checked;
    manager.OnUpdateShowFloatingTools(&checked);
    // The tick stands for hidden tools, so it is on while the floating dock is away.
    EXPECT_TRUE(checked.IsChecked());
    manager.OnShowFloatingTools();
    EXPECT_FALSE(manager.FloatingToolsHidden());
    EXPECT_TRUE(Dock(15)->isVisible());

    manager.OnShowFloatingTools();
    ASSERT_TRUE(Dock(15)->isHidden());
    // Applying a workspace brings them back before anything else.
    manager.OnWorkspaceActivated(2);
    EXPECT_FALSE(manager.FloatingToolsHidden());
}

// ---------------------------------------------------------------- Window menu

namespace {

// Commands by action id, sub-menus as "title>", items as "text#id" with "*"
// when checked; "-" a separator.
QStringList DescribeWindowMenu(const QMenu& menu)
{
    QStringList out;
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    for (QAction* a : menu.actions()) {
        // The order of these tests matters: separators and sub-menus are recognised first, then
        // items carrying an id in their data, and what remains is looked up in the registry.
        if (a->isSeparator()) {
            out << "-";
        } else if (a->menu()) {
            out << a->text() + ">";
        } else if (a->data().isValid()) {
            out << a->text() + "#" + QString::number(a->data().toInt()) + (a->isChecked() ? "*" : "");
        } else {
            // An action found under none of the ids keeps a leading question mark and its text, so
            // a failed comparison shows which item was not recognised.
            QString found = "?" + a->text();
            for (const char* id : {"OnMinimizeWindow", "OnBringAllToFront", "OnShowStatusBar", "toggleSideDockPriority",
                                   "DrawingViewWindowShowHide", "CameraViewWindowShowHide", "TopViewWindowShowHide",
                                   "SideViewWindowShowHide", "DopeSheetWindowShowHide", "TimeLineWindowShowHide",
                                   "FonctionEditorWindowShowHide", "TemplateBrowserWindowShowHide",
                                   "SceneListWindowShowHide", "ElementPropertiesWindowShowHide", "FontWindowShowHide",
                                   "CellsWindowShowHide", "PenWindowShowHide", "ColorWindowShowHide", "LoadDefaultLayout",
                                   "FavoriteColorWindowShowHide"})
                if (registry->GetAction(id) && registry->GetAction(id)->GetQAction() == a)
                    found = id;
            out << found;
        }
    }
    return out;
}

} // namespace

TEST_F(WindowWorkspacePlatform, TheWindowMenuHoldsItsItemsInTheProductsOrderAndTogglesThePalettes)
{
    Start(TUI_Layout::kDocking);
    Open();
    // The ticks on the palette items follow visibility, so both must be showing before the menu is
    // filled.
    VZ_WAIT_TRUE(manager.DrawingPalette()->IsVisible() && manager.ScenePalette()->IsVisible());
    const QStringList expected = {
        "OnMinimizeWindow", "OnBringAllToFront", "-", "Workspaces>", "-",
        "DrawingViewWindowShowHide", "CameraViewWindowShowHide", "SideViewWindowShowHide", "TopViewWindowShowHide", "-",
        "TimeLineWindowShowHide", "DopeSheetWindowShowHide", "FonctionEditorWindowShowHide", "-",
        "PenWindowShowHide", "ColorWindowShowHide", "FavoriteColorWindowShowHide", "FontWindowShowHide", "CellsWindowShowHide",
        "ElementPropertiesWindowShowHide", "-", "TemplateBrowserWindowShowHide", "SceneListWindowShowHide",
        "-", "&Drawing Tools#-4*", "&Sceneplanning Tools#-5*", "-", "OnShowStatusBar", "-", "toggleSideDockPriority"};
    QMenu menu;
    // Filled anew at every opening: the second filling holds the same items once.
    manager.PopulateDropDownMenu(GUT_DropDownButtonHandler::WindowList, &menu);
    manager.PopulateDropDownMenu(GUT_DropDownButtonHandler::WindowList, &menu);
    EXPECT_EQ(DescribeWindowMenu(menu), expected);
    // The Workspaces sub-menu fills itself as it opens.
    QMenu* workspaces = manager.WorkspaceSubMenu();
    ASSERT_NE(workspaces, nullptr);
    // Emitting the signal by hand fills the sub-menu without opening it on the screen.
    emit workspaces->aboutToShow();
    ASSERT_FALSE(workspaces->actions().isEmpty());
    EXPECT_EQ(workspaces->actions()[0]->text(), "Default");

    // The ids are those in the items' data: -4 toggles the drawing palette and -5 the scene
    // palette.
    manager.OnDropDownMenuActivated(GUT_DropDownButtonHandler::WindowList, -4);
    EXPECT_FALSE(manager.DrawingPalette()->IsVisible());
    // The tick is set during filling, so the menu is filled again to show the change.
    manager.PopulateDropDownMenu(GUT_DropDownButtonHandler::WindowList, &menu);
    EXPECT_TRUE(DescribeWindowMenu(menu).contains("&Drawing Tools#-4"));
    manager.OnDropDownMenuActivated(GUT_DropDownButtonHandler::WindowList, -5);
    EXPECT_FALSE(manager.ScenePalette()->IsVisible());
    manager.OnDropDownMenuActivated(GUT_DropDownButtonHandler::WindowList, -4);
    EXPECT_TRUE(manager.DrawingPalette()->IsVisible());
    // An id that belongs to neither palette leaves both as they were.
    manager.OnDropDownMenuActivated(GUT_DropDownButtonHandler::WindowList, 7);
    EXPECT_TRUE(manager.DrawingPalette()->IsVisible());
    EXPECT_FALSE(manager.ScenePalette()->IsVisible());
}

TEST_F(WindowWorkspacePlatform, AFloatingWindowMenuHasNoSideDockPriority)
{
    Start(TUI_Layout::kFloating);
    Open();
    QMenu menu;
    manager.PopulateWindowMenu(&menu);
    const QStringList items = DescribeWindowMenu(menu);
    EXPECT_FALSE(items.contains("toggleSideDockPriority"));
    // With the status bar item last, the separator that precedes the side dock item in docking
    // layouts is gone too.
    EXPECT_EQ(items.last(), "OnShowStatusBar");
    EXPECT_TRUE(items.contains("Workspaces>"));
}
