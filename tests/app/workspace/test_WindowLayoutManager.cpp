// The workspace manager on a real main window: nothing before the first
// update, docking and floating applications, full screen, side-dock priority,
// closing in full screen.

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/docking/GUT_MainWindowTabBar.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Named { int id; const char* name; };
const Named kWindows[] = {
    {2, "DrawingViewWindow"},     {3, "CameraViewWindow"}, {4, "TopViewWindow"},   {5, "SideViewWindow"},
    {6, "DopeSheetWindow"},       {7, "TemplateBrowserWindow"}, {8, "SceneListWindow"},
    {9, "FonctionEditorWindow"},  {10, "TimeLineWindow"},  {11, "ElementPropertiesWindow"}, {12, "FontWindow"},
    {13, "CellsWindow"},          {14, "PenWindow"},       {15, "ColorWindow"},
};

class WindowLayoutManager : public ::testing::Test {
protected:
    void Start(int mode, bool withPropertyTabs = false)
    {
        main.resize(1000, 700);
        main.show();
        manager.Init(&main, UT_String("layouts.dat"), mode);
        for (const Named& w : kWindows) {
            int id = w.id;
            if (id == 11 && withPropertyTabs)
                id = 16;
            contents.push_back(std::make_unique<QLabel>(w.name));
            wrappers.push_back(std::make_unique<VZS_Window>(UT_String(w.name), UT_String(w.name),
                                                            contents.back().get(), id == 2 ? 1 : 0,
                                                            VZS_Window::WindowID(id)));
            manager.AddWindows(wrappers.back().get());
        }
    }
    void TearDown() override
    {
        for (auto& w : wrappers)
            manager.RemoveWindows(w->windowId(), false);
        // A panel's label goes back to the fixture that owns it. The empty
        // centre the manager leaves after a close is the main window's: taken
        // out and kept, it outlived the test as a window of its own on the
        // display, where later tests' windows met it.
        if (QWidget* central = main.takeCentralWidget()) {
            const bool ours = std::any_of(contents.begin(), contents.end(),
                                          [central](const auto& label) { return label.get() == central; });
            if (ours)
                central->setParent(nullptr);
            else
                delete central;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->property(TUI_LayoutManagerInterface::kStartPageHolder).toBool())
                << "an empty centre left on the display";
        wrappers.clear();
        contents.clear();
    }
    QDockWidget* Dock(int id) { return qobject_cast<QDockWidget*>(manager.GetWindow(id)->window()); }
    // Resizes the main window and waits until the X server holds that size
    // and the toolkit has heard every configure before it. The window
    // manager may still answer an earlier placement with the old size: heard
    // after the toolkit took the new one, it shrinks the window for a moment
    // and the docks with it.
    void ResizeMain(const QSize& size)
    {
        main.resize(size);
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(x11, nullptr);
        xcb_connection_t* c = x11->connection();
        const auto serverSize = [&] {
            xcb_get_geometry_reply_t* reply =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_drawable_t(main.winId())), nullptr);
            const QSize got = reply ? QSize(reply->width, reply->height) : QSize();
            free(reply);
            return got;
        };
        VZ_WAIT_TRUE(serverSize() == size);
        QCoreApplication::processEvents();
        VZ_WAIT_TRUE(main.size() == size);
    }

    QMainWindow main;
    TUI_LayoutManagerMacImpl manager;
    std::vector<std::unique_ptr<QLabel>> contents;
    std::vector<std::unique_ptr<VZS_Window>> wrappers;
};

} // namespace

TEST_F(WindowLayoutManager, DockingAppliesNothingBeforeTheFirstUpdateThenDocksAndCentres)
{
    Start(TUI_Layout::kDocking);
    EXPECT_EQ(manager.currentLayout().GetID(), 2);
    EXPECT_TRUE(manager.UpdatesSuspended());
    EXPECT_EQ(main.centralWidget(), nullptr);
    GUT_CmdUI full;
    manager.OnUpdateShowFullScreen(&full);
    EXPECT_FALSE(full.IsEnabled());
    EXPECT_EQ(full.GetText(), "Turn On &Full Screen");
    for (const Named& w : kWindows)
        EXPECT_TRUE(manager.GetWindow(w.id)->window()->isHidden()) << w.id;

    manager.UpdateLayout();
    EXPECT_FALSE(manager.UpdatesSuspended());
    EXPECT_EQ(main.centralWidget(), manager.GetWindow(2)->internalWidget());
    EXPECT_TRUE(manager.IsCentralWidget(2));
    for (const Named& w : kWindows) {
        if (w.id == 2)
            continue;
        auto* dock = qobject_cast<GUT_MainWindowDockWidget*>(Dock(w.id));
        ASSERT_NE(dock, nullptr) << w.id;
        EXPECT_EQ(dock->preferredSize(), TUI_Window::GetWindowSizeHint(w.id)) << w.id;
        EXPECT_EQ(dock->preferredMinimumSize(), TUI_Window::GetWindowMinSizeHint(w.id)) << w.id;
        EXPECT_EQ(dock->lastFloatingSize(), TUI_Window::GetWindowSizeHint(w.id)) << w.id;
        EXPECT_EQ(contents[size_t(&w - kWindows)]->minimumSize(), TUI_Window::GetWindowMinSizeHint(w.id));
    }
    // The built-in state puts the docks in its areas and hides the side views.
    EXPECT_EQ(main.dockWidgetArea(Dock(3)), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(Dock(3)->isHidden());
    EXPECT_EQ(main.dockWidgetArea(Dock(15)), Qt::RightDockWidgetArea);
    EXPECT_EQ(main.dockWidgetArea(Dock(10)), Qt::BottomDockWidgetArea);
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    // The central window's show/hide command is disabled.
    GUT_CmdUI central;
    manager.GetWindow(2)->OnUpdateShowHide(&central);
    EXPECT_FALSE(central.IsEnabled());
    GUT_CmdUI other;
    manager.GetWindow(15)->OnUpdateShowHide(&other);
    EXPECT_TRUE(other.IsEnabled());
}

TEST_F(WindowLayoutManager, EditingModeKeepsTheTableAreas)
{
    PR_Preferences::GetInstance()->SetEditLayoutMode(true);
    Start(TUI_Layout::kDocking);
    manager.UpdateLayout();
    PR_Preferences::GetInstance()->SetEditLayoutMode(false);
    EXPECT_TRUE(manager.currentLayout().GetMainWindowState().isEmpty());
    for (const Named& w : kWindows)
        if (w.id != 2)
            EXPECT_EQ(int(main.dockWidgetArea(Dock(w.id))), TUI_Window::GetDockWidgetArea(w.id)) << w.id;
}

TEST_F(WindowLayoutManager, FullScreenSwapsThePerModeLayoutsAndClosingLeavesIt)
{
    Start(TUI_Layout::kDocking);
    manager.UpdateLayout();
    // A change of the normal arrangement that full screen must not lose.
    Dock(8)->show();
    VZ_WAIT_TRUE(Dock(8)->isVisible());
    manager.OnShowFullScreen();
    EXPECT_TRUE(manager.IsFullScreen());
    EXPECT_EQ(manager.currentLayout().GetLayoutMode(), 5);
    EXPECT_EQ(manager.currentLayout().GetID(), 4);
    const QByteArray normal = manager.PerModeLayout(4).GetMainWindowState();
    EXPECT_FALSE(normal.isEmpty());
    EXPECT_NE(normal, TUI_Layout::DefaultMainWindowState());
    // Full screen applied the built-in state: the scene list hidden again.
    EXPECT_TRUE(Dock(8)->isHidden());
    GUT_CmdUI full;
    manager.OnUpdateShowFullScreen(&full);
    EXPECT_TRUE(full.IsChecked());
    EXPECT_FALSE(full.IsCheckedInMenu());
    EXPECT_EQ(full.GetText(), "Turn Off &Full Screen");

    manager.SetFullScreen(false);
    EXPECT_FALSE(manager.IsFullScreen());
    EXPECT_EQ(manager.currentLayout().GetLayoutMode(), 4);
    VZ_WAIT_TRUE(Dock(8)->isVisible());
    EXPECT_EQ(manager.PerModeLayout(5).GetLayoutMode(), 5);

    manager.OnShowFullScreen();
    ASSERT_TRUE(manager.IsFullScreen());
    manager.ClosingApplication();
    EXPECT_FALSE(manager.IsFullScreen());
    EXPECT_EQ(manager.currentLayout().GetLayoutMode(), 4);
    EXPECT_TRUE(manager.UpdatesSuspended());
}

// The built-in docking workspace in main windows from a 1280 x 800 screen's
// default window up to what this display holds (the acceptance journey
// checks a 1920 x 1080 screen): the drawing view is the largest, the bottom
// and side panels open at usable sizes.
TEST_F(WindowLayoutManager, TheBuiltInDockingWorkspaceOpensEveryPanelUsableAtEachWindowSize)
{
    // A screen smaller than 1280 x 800 gives the main window the whole screen.
    const QSize sizes[] = {{1260, 780}, {1260, 960}};
    Start(TUI_Layout::kDocking);
    manager.UpdateLayout();
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        ResizeMain(size);
        manager.SetCurrentLayout(TUI_Layout::DefaultDockingLayout(), true);
        VZ_WAIT_TRUE(main.size() == size && Dock(10)->isVisible() && Dock(6)->isVisible() && Dock(15)->isVisible() &&
                     Dock(14)->isVisible() && !manager.DockRepairPending());
        QCoreApplication::processEvents();
        ASSERT_EQ(main.size(), size);
        const QSize centre = main.centralWidget()->size();
        // What a panel's content gets: the dock without its title.
        const auto content = [&](int id) { return Dock(id)->widget()->size(); };
        // The timeline's dock shares the bottom with the sheet's title row:
        // its content may fall a few pixels short of the sheet's.
        EXPECT_GE(content(10).height(), 140) << "timeline";
        EXPECT_GE(content(6).height(), 150) << "exposure sheet";
        EXPECT_GE(content(6).width(), 220) << "exposure sheet";
        EXPECT_GE(content(14).height(), 150) << "pen panel";
        EXPECT_GE(content(15).height(), 150) << "colour palette";
        EXPECT_GE(content(15).width(), 250) << "right panels";
        EXPECT_GE(centre.width(), size.width() / 2);
        for (int id : {6, 10, 14, 15}) {
            const QSize dock = Dock(id)->size();
            EXPECT_GT(centre.width() * centre.height(), dock.width() * dock.height()) << id;
        }
    }
}

// A layout that would open a panel too thin (as an older run could store
// it) is mended when applied; a view shown by its command opens usable, and
// the command toggles it back and forth.
TEST_F(WindowLayoutManager, APanelThatWouldOpenTooThinGetsAUsableSize)
{
    Start(TUI_Layout::kDocking);
    main.resize(1011, 632);
    manager.UpdateLayout();
    // The docks just shown have a repair of thin docks coming; thinned
    // before it, the timeline would be mended at once, on a busy machine
    // before the test could see it thin.
    VZ_WAIT_TRUE(Dock(10)->isVisible() && !manager.DockRepairPending());
    main.resizeDocks({Dock(10)}, {1}, Qt::Vertical);
    VZ_WAIT_TRUE(Dock(10)->height() < TUI_LayoutManagerInterface::kUnusableExtent);
    TUI_Layout thin = manager.currentLayout();
    manager.SaveActualWindowsState(thin);
    manager.SetCurrentLayout(thin, true);
    VZ_WAIT_TRUE(Dock(10)->height() >= TUI_LayoutManagerInterface::kUnusableExtent);
    EXPECT_GT(main.centralWidget()->height(), Dock(10)->height());

    // The camera view's command, three times: shown usable, hidden, shown.
    TUI_Window* camera = manager.GetWindow(3);
    for (const bool shown : {true, false, true}) {
        camera->OnShowHide();
        if (shown) {
            VZ_WAIT_TRUE(Dock(3)->isVisible() && Dock(3)->width() >= TUI_LayoutManagerInterface::kUnusableExtent);
            EXPECT_GT(main.centralWidget()->width(), Dock(3)->width());
        } else {
            VZ_WAIT_TRUE(Dock(3)->isHidden());
        }
    }
    // Squeezed by the user as far as its content lets it, hidden and shown
    // again: it opens usable.
    main.resizeDocks({Dock(3)}, {1}, Qt::Horizontal);
    QTest::qWait(50);
    camera->OnShowHide();
    VZ_WAIT_TRUE(Dock(3)->isHidden());
    camera->OnShowHide();
    VZ_WAIT_TRUE(Dock(3)->isVisible() && Dock(3)->width() >= TUI_LayoutManagerInterface::kUnusableExtent);
}

// A panel docked as a tab behind another (the library behind the colour
// palette at start) is not seen: its command is unchecked and brings its tab
// forward, and only then hides it.
TEST_F(WindowLayoutManager, ATabBehindAnotherIsBroughtForwardBeforeItIsHidden)
{
    Start(TUI_Layout::kDocking);
    manager.UpdateLayout();
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    ASSERT_TRUE(main.tabifiedDockWidgets(Dock(15)).contains(Dock(7)));
    const auto checked = [&](int id) {
        GUT_CmdUI ui;
        manager.GetWindow(id)->OnUpdateShowHide(&ui);
        return ui.IsChecked();
    };
    EXPECT_TRUE(checked(15));
    EXPECT_FALSE(checked(7));

    TUI_Window* library = manager.GetWindow(7);
    library->OnShowHide();
    QTest::qWait(50);
    EXPECT_FALSE(Dock(7)->isHidden());
    EXPECT_TRUE(checked(7));
    EXPECT_FALSE(checked(15));
    library->OnShowHide();
    VZ_WAIT_TRUE(Dock(7)->isHidden());
    EXPECT_FALSE(checked(7));
}

// What stood in the centre before a project opened (the start page) may
// have grown the main window past its screen: applying the workspace brings
// it back, docks and all.
TEST_F(WindowLayoutManager, AMainWindowGrownPastItsScreenComesBackWithinIt)
{
    Start(TUI_Layout::kDocking);
    QScreen* screen = main.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    main.move(area.topLeft() + QPoint(40, 60));
    main.resize(area.width() - 100, area.height() + 200);
    VZ_WAIT_TRUE(main.height() > area.height());
    manager.UpdateLayout();
    VZ_WAIT_TRUE(area.contains(main.frameGeometry()));
    EXPECT_EQ(main.width(), area.width() - 100);
    VZ_WAIT_TRUE(Dock(10)->isVisible());
    EXPECT_TRUE(main.rect().contains(QRect(Dock(10)->mapTo(&main, QPoint()), Dock(10)->size())));
}

TEST_F(WindowLayoutManager, SideDockPriorityToggledTwiceReturns)
{
    Start(TUI_Layout::kDocking);
    manager.UpdateLayout();
    GUT_CmdUI before;
    manager.OnUpdateToggleSideDockPriority(&before);
    EXPECT_TRUE(before.IsEnabled());
    EXPECT_TRUE(before.IsChecked());
    manager.OnToggleSideDockPriority();
    EXPECT_EQ(main.corner(Qt::TopLeftCorner), Qt::TopDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::TopRightCorner), Qt::TopDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::BottomLeftCorner), Qt::BottomDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::BottomRightCorner), Qt::BottomDockWidgetArea);
    manager.OnToggleSideDockPriority();
    EXPECT_EQ(main.corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::TopRightCorner), Qt::RightDockWidgetArea);
    EXPECT_EQ(main.corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);
}

TEST_F(WindowLayoutManager, FloatingSetsWindowsAnewOverWindowsAreToolsAndCaptureReproducesGeometry)
{
    Start(TUI_Layout::kFloating, true);
    EXPECT_EQ(manager.currentLayout().GetID(), 1);
    manager.UpdateLayout();
    EXPECT_EQ(main.centralWidget(), nullptr);
    for (const Named& w : kWindows) {
        const int id = w.id == 11 ? 16 : w.id;
        QWidget* outer = manager.GetWindow(id)->window();
        ASSERT_NE(outer, nullptr);
        EXPECT_TRUE(outer->isWindow()) << id;
        EXPECT_EQ(outer->windowType() == Qt::Tool, TUI_Window::DoesWindowIsOver(id)) << id;
        EXPECT_FALSE(manager.IsInCurrentLayoutMode(id));
    }
    // The drawing view follows its record: shown.
    QWidget* drawing = manager.GetWindow(2)->window();
    VZ_WAIT_TRUE(drawing->isVisible());
    // Move it, capture, move elsewhere, apply: it comes back.
    drawing->setGeometry(120, 140, 400, 300);
    VZ_WAIT_TRUE(drawing->geometry().topLeft() == QPoint(120, 140));
    TUI_Layout captured = manager.currentLayout();
    manager.SaveActualWindowsState(captured);
    drawing->setGeometry(500, 500, 200, 200);
    VZ_WAIT_TRUE(drawing->geometry().topLeft() == QPoint(500, 500));
    manager.SetCurrentLayout(captured, true);
    VZ_WAIT_TRUE(std::abs(drawing->geometry().x() - 120) <= 4 && std::abs(drawing->geometry().y() - 140) <= 4);
    EXPECT_LE(std::abs(drawing->width() - 400), 4);
    EXPECT_LE(std::abs(drawing->height() - 300), 4);
}

// Start-up's manager: named for commands, the tab bars' window list, the
// application's component kind.
TEST(WindowWorkspaceStartup, TheManagerIsInstalledAndRemoved)
{
    QMainWindow main;
    VZS_ComponentFactory::Instance().layoutManager.reset();
    PR_Preferences::GetInstance()->SetLayoutMode(0);
    TUI_LayoutManagerInterface* manager = TUI_CreateWorkspaceManager(&main);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->objectName(), "VZSLayoutManager");
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(manager));
    EXPECT_EQ(GUT_MainWindowTabBar::WindowListHandler(), manager);
    ASSERT_TRUE(VZS_ComponentFactory::Instance().layoutManager.has_value());
    EXPECT_TRUE(VZS_ComponentFactory::Instance().layoutManager->isDockingMode());
    EXPECT_TRUE(manager->UpdatesSuspended());
    EXPECT_TRUE(main.isDockNestingEnabled());
    EXPECT_TRUE(main.dockOptions() & QMainWindow::VerticalTabs);

    // The window list is the Window menu: the registered window's show/hide
    // command is in it, after the Workspaces sub-menu.
    QLabel content("pen");
    VZS_Window pen(UT_String("PenWindow"), UT_String("Pen"), &content, 0, VZS_Window::kPenPanel);
    manager->AddWindows(&pen);
    QMenu menu;
    manager->PopulateDropDownMenu(GUT_DropDownButtonHandler::WindowList, &menu);
    ASSERT_NE(manager->WorkspaceSubMenu(), nullptr);
    EXPECT_TRUE(menu.actions().contains(manager->WorkspaceSubMenu()->menuAction()));
    manager->RemoveWindows(14, false);

    TUI_DestroyWorkspaceManager(manager);
    EXPECT_EQ(GUT_MainWindowTabBar::WindowListHandler(), nullptr);
    EXPECT_FALSE(VZS_ComponentFactory::Instance().layoutManager.has_value());
}

TEST(WindowWorkspaceStart, StartLayoutFollowsStartingLayoutDockingnessAndEditingMode)
{
    struct Case { int mode; int startId; bool editing; int expectedId; };
    const Case cases[] = {
        {TUI_Layout::kDocking, 0, false, 2},  {TUI_Layout::kDocking, 2, false, 2},
        {TUI_Layout::kDocking, 1, false, 2},  {TUI_Layout::kDocking, 2, true, 2},
        {TUI_Layout::kFloating, 0, false, 1}, {TUI_Layout::kFloating, 2, false, 1},
        {TUI_Layout::kFloating, 1, true, 1},  {TUI_Layout::kDocking, 99, false, 2},
    };
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    for (const Case& c : cases) {
        prefs->SetSartingLayoutID(c.startId);
        prefs->SetEditLayoutMode(c.editing);
        QMainWindow main;
        TUI_LayoutManagerMacImpl manager;
        EXPECT_TRUE(manager.Init(&main, UT_String("none"), c.mode));
        EXPECT_EQ(manager.currentLayout().GetID(), c.expectedId) << c.mode << " " << c.startId;
        EXPECT_EQ(manager.IsDockingMode(), (c.mode & 4) != 0);
        EXPECT_EQ(manager.currentLayout().GetMainWindowState().isEmpty(), c.editing && (c.mode & 4) != 0);
        EXPECT_EQ(main.centralWidget(), nullptr);
    }
    prefs->SetSartingLayoutID(0);
    prefs->SetEditLayoutMode(false);
}

// Bounded by the clock even when every event posts another.
TEST(WindowWorkspaceStart, BoundedEventProcessingEndsUnderAStreamOfEvents)
{
    QObject target;
    bool keepGoing = true;
    std::function<void()> repost = [&] {
        if (keepGoing)
            QMetaObject::invokeMethod(&target, repost, Qt::QueuedConnection);
    };
    repost();
    QElapsedTimer clock;
    clock.start();
    TUI_LayoutManagerInterface::ProcessEventsFor(300);
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 20000);
    keepGoing = false;
    QCoreApplication::processEvents();
}
