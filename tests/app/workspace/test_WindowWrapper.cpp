// The window table and the wrapper that places each view and panel: modes,
// the owned dock, show/hide on a real window system.

#include "app/workspace/TUI_Window.h"

#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

TEST(WorkspaceTable, RowsAndTheDefaultEntry)
{
    // The area holds Qt's dock area numbers: 1 is left, 2 is right and 8 is bottom. The two flags
    // are the expected answers of WindowHasSplitter and DoesWindowIsOver.
    struct Row { int id; QSize size; QSize min; int area; bool splitter; bool over; };
    const Row rows[] = {
        {2, {375, 375}, {50, 50}, 1, false, false},    {5, {375, 375}, {50, 50}, 1, false, false},
        {6, {550, 500}, {220, 220}, 8, true, false},   {7, {550, 500}, {220, 220}, 8, true, false},
        {8, {80, 300}, {80, 300}, 2, false, true},     {9, {1000, 300}, {425, 100}, 8, false, false},
        {10, {1000, 300}, {425, 100}, 8, true, false}, {11, {300, 360}, {265, 350}, 2, false, false},
        {12, {275, 230}, {250, 220}, 2, false, false}, {13, {270, 250}, {250, 240}, 2, false, false},
        {14, {275, 320}, {250, 300}, 2, false, false}, {15, {110, 330}, {110, 300}, 2, false, false},
        {16, {300, 360}, {265, 350}, 2, false, true},
        // Ids the table does not list.
        {0, {-1, -1}, {-1, -1}, 1, false, false},      {1, {-1, -1}, {-1, -1}, 1, false, false},
        {17, {-1, -1}, {-1, -1}, 1, false, false},
    };
    // Ids outside the table must still get an answer: sizes of (-1, -1), which Qt treats as
    // invalid, the left area, and both flags false.
    for (const Row& r : rows) {
        EXPECT_EQ(TUI_Window::GetWindowSizeHint(r.id), r.size) << r.id;
        EXPECT_EQ(TUI_Window::GetWindowMinSizeHint(r.id), r.min) << r.id;
        EXPECT_EQ(TUI_Window::GetDockWidgetArea(r.id), r.area) << r.id;
        EXPECT_EQ(TUI_Window::WindowHasSplitter(r.id), r.splitter) << r.id;
        EXPECT_EQ(TUI_Window::DoesWindowIsOver(r.id), r.over) << r.id;
    }
    // The count catches a row added to or dropped from the table.
    EXPECT_EQ(TUI_Window::WindowsDef().size(), 15u);
    EXPECT_EQ(TUI_Window::GetMainWindowID(), 0);
}

TEST(WorkspaceWrapper, ModesOwnTheDockAndKeepTheContent)
{
    QMainWindow main;
    auto* content = new QLabel("timeline");
    // A QPointer becomes null when its object is destroyed, which is how the test sees what was
    // deleted and what survived.
    QPointer<QLabel> alive(content);
    QPointer<QWidget> firstDock;
    {
        // The inner block ends the wrapper's life before the test does, so the effects of its
        // destructor can be checked afterwards.
        VZS_Window wrapper(UT_String("TimeLineWindow"), UT_String("Timeline"), content, 0, VZS_Window::kTimeline);
        EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(&wrapper));
        EXPECT_EQ(content->windowTitle(), "Timeline");
        // Until a mode is set the wrapper has no window, though it is already registered as a
        // command target and has titled its content.
        EXPECT_EQ(wrapper.window(), nullptr);
        EXPECT_EQ(wrapper.windowMode(), 0);
        wrapper.SetParent(&main);

        wrapper.SetWindowMode(TUI_Window::kDockWidget);
        auto* dock = qobject_cast<GUT_MainWindowDockWidget*>(wrapper.window());
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->objectName(), "TimeLineWindow");
        EXPECT_EQ(dock->parentWidget(), &main);
        EXPECT_TRUE(dock->isAncestorOf(content));
        EXPECT_EQ(wrapper.GetParent(), &main);
        firstDock = dock;

        // Twice: the first dock goes, one dock remains.
        wrapper.SetWindowMode(TUI_Window::kDockWidget);
        // No events are processed in between, so the old dock must be deleted within the call
        // itself. The content has to leave it first, since Qt deletes children together with their
        // parent.
        EXPECT_TRUE(firstDock.isNull());
        EXPECT_EQ(main.findChildren<GUT_MainWindowDockWidget*>().size(), 1);
        firstDock = wrapper.window();

        wrapper.SetWindowMode(TUI_Window::kTopLevel);
        EXPECT_TRUE(firstDock.isNull());
        EXPECT_TRUE(main.findChildren<GUT_MainWindowDockWidget*>().isEmpty());
        EXPECT_EQ(wrapper.window(), content);
        EXPECT_TRUE(content->isWindow());
        EXPECT_EQ(content->parentWidget(), nullptr);
        EXPECT_EQ(content->windowTitle(), "Timeline");

        wrapper.SetWindowMode(TUI_Window::kEmbedded);
        EXPECT_EQ(wrapper.window(), content);
        // In embedded mode the content is itself the window, so setting the parent places it
        // directly inside the main window.
        wrapper.SetParent(&main);
        EXPECT_FALSE(content->isWindow());
        EXPECT_EQ(content->parentWidget(), &main);

        wrapper.SetInternalName(UT_String("OtherName"));
        EXPECT_EQ(wrapper.objectName(), "OtherName");
        EXPECT_EQ(content->objectName(), "OtherName");
        wrapper.SetWindowTitle(UT_String("Line"));
        EXPECT_EQ(content->windowTitle(), "Line");

        // A dock made after the renaming takes the new name, not the one given to the constructor.
        wrapper.SetWindowMode(TUI_Window::kDockWidget);
        firstDock = wrapper.window();
        EXPECT_EQ(firstDock->objectName(), "OtherName");
    }
    // The wrapper's end deletes its dock; the content survives without parent.
    EXPECT_TRUE(firstDock.isNull());
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(content->parentWidget(), nullptr);
    // With neither parent nor wrapper left, the label belongs to the test again.
    delete content;
}

TEST(WindowWorkspaceWrapper, ShowHideRestoresMinimisedAndRaisesHiddenDocks)
{
    QMainWindow main;
    main.setCentralWidget(new QLabel("centre"));
    main.resize(600, 400);
    main.show();

    QLabel cameraView("camera");
    QLabel* floating = &cameraView;
    VZS_Window top(UT_String("CameraViewWindow"), UT_String("Camera View"), floating, 0, VZS_Window::kCameraView);
    top.SetWindowMode(TUI_Window::kTopLevel);
    floating->resize(200, 150);
    top.Show();
    VZ_WAIT_TRUE(floating->isVisible());
    floating->showMinimized();
    VZ_WAIT_TRUE(floating->isMinimized());
    // The same command does two things: it restores a minimised window, and hides one that is
    // already showing, as the next call does.
    top.OnShowHide();
    VZ_WAIT_TRUE(!floating->isMinimized());
    EXPECT_TRUE(floating->isVisible());
    top.OnShowHide();
    VZ_WAIT_TRUE(floating->isHidden());
    GUT_CmdUI ui;
    top.OnUpdateShowHide(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_FALSE(ui.IsChecked());
    EXPECT_EQ(ui.GetText(), "Camera View");

    // The label lives on the stack, so no parent may still own it when that parent is destroyed.
    // Locals are destroyed in reverse order: the wrapper goes first and deletes its dock, then the
    // label, and the main window last.
    QLabel penPanel("pen");
    QLabel* panel = &penPanel;
    VZS_Window docked(UT_String("PenWindow"), UT_String("Pen"), panel, 0, VZS_Window::kPenPanel);
    docked.SetParent(&main);
    docked.SetWindowMode(TUI_Window::kDockWidget);
    auto* dock = qobject_cast<QDockWidget*>(docked.window());
    ASSERT_NE(dock, nullptr);
    // Dock mode creates the dock with the main window as its parent; giving it an area is left to
    // the caller.
    main.addDockWidget(Qt::RightDockWidgetArea, dock);
    docked.Show();
    VZ_WAIT_TRUE(dock->isVisible());
    docked.OnShowHide();
    VZ_WAIT_TRUE(dock->isHidden());
    docked.OnShowHide();
    VZ_WAIT_TRUE(dock->isVisible());
    EXPECT_TRUE(panel->isVisible());
    GUT_CmdUI shown;
    docked.OnUpdateShowHide(&shown);
    EXPECT_TRUE(shown.IsEnabled());
    EXPECT_TRUE(shown.IsChecked());
    EXPECT_TRUE(shown.IsCheckedInMenu());

    // The central window of a docking workspace cannot be hidden.
    TUI_Window::SetCentralWindowQuery([&](const TUI_Window* w) { return w == &docked; });
    GUT_CmdUI central;
    docked.OnUpdateShowHide(&central);
    EXPECT_FALSE(central.IsEnabled());
    TUI_Window::SetCentralWindowQuery({});
}
