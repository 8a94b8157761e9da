// The docks and their tab bars without a window system: frames and sizes,
// button definitions and their buttons, the signals of presses and drags out
// of a tab, the slots that only answer their own tab id, and the saved
// allowed areas of the drop prevention.
#include "gui/docking/GUT_MainWindowDock.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Btn = GUT_MainWindowTabBarButton;

TEST(DockWidgets, ContentIsWrappedInAFrameThatAsksForTheMinimumWhileDocked)
{
    QMainWindow window;
    // The window is the parent and deletes the dock, so the test does not.
    auto* dock = new GUT_DockWidget("pens", "Pens", &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    EXPECT_EQ(dock->objectName(), "pens");
    EXPECT_EQ(dock->windowTitle(), "Pens");
    EXPECT_EQ(dock->preferredSize(), QSize(175, 175));
    EXPECT_EQ(dock->preferredMinimumSize(), QSize(75, 0));
    // The size -1, -1 is Qt's invalid size: no floating size has been recorded yet.
    EXPECT_EQ(dock->lastFloatingSize(), QSize(-1, -1));

    auto* content = new QLabel("content");
    dock->setInterneWidget(content);
    // The dock's widget is not the content itself but a frame, which holds a scroll area, which
    // holds the content.
    auto* frame = qobject_cast<DockFrame*>(dock->widget());
    ASSERT_NE(frame, nullptr);
    // An invalid hint recommends no minimum to Qt, so the content's own size does not keep the
    // dock from shrinking.
    EXPECT_EQ(frame->minimumSizeHint(), QSize(-1, -1));
    auto* scroll = frame->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), content);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(frame->layout()->spacing(), 0);

    // While docked, the latest setter decides the frame's hint: 120x40, then 300x200, then 130x50.
    // Once floating, a new minimum of 140x60 no longer shows and the hint goes back to the stored
    // 300x200.
    dock->setMinimumSizeHint(QSize(120, 40));
    EXPECT_EQ(frame->sizeHint(), QSize(120, 40)) << "docked: the minimum";
    dock->setSizeHint(QSize(300, 200));
    EXPECT_EQ(frame->sizeHint(), QSize(300, 200));
    EXPECT_EQ(dock->lastFloatingSize(), QSize(300, 200));
    dock->setMinimumSizeHint(QSize(130, 50));
    EXPECT_EQ(frame->sizeHint(), QSize(130, 50));
    dock->setFloating(true);
    dock->setMinimumSizeHint(QSize(140, 60));
    EXPECT_EQ(frame->sizeHint(), QSize(300, 200)) << "floating: the size hint";
}

TEST(DockWidgets, ButtonDefinitionsMakeButtonsForEveryTabWithAnId)
{
    GUT_MainWindowTabBar bar;
    bar.addTab("A");
    // The tab's data carries the id that links a tab to its buttons. An index would not do, as it
    // shifts when tabs are removed.
    bar.setTabData(0, 7u);
    bar.addTab("No id");
    bar.addTab("Not a number");
    bar.setTabData(2, "x");
    EXPECT_FALSE(bar.hasButton(Btn::Close));
    bar.addButton(Btn::Close, QIcon(), QRect(0, 0, 14, 14));
    bar.addButton(Btn::Float, QIcon(), QRect(0, 0, 12, 12));
    bar.addButton(Btn::Float, QIcon(), QRect(0, 0, 40, 40));
    // 14 for close plus 12 for float. The second float definition, 40 wide, is ignored because
    // that kind already exists.
    EXPECT_EQ(bar.totalButtonWidth(), 26);
    bar.resize(600, 30);
    // Called directly, so the test need not wait for the deferred update.
    bar.UpdateButton();
    EXPECT_EQ(bar.buttonTabIds(), QList<unsigned int>{7u}) << "ids 0 and non-numbers get none";
    Btn* close = bar.button(7, Btn::Close);
    Btn* flt = bar.button(7, Btn::Float);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(flt, nullptr);
    EXPECT_EQ(close->size(), QSize(14, 14));
    // Close at the right end, the float button left of it.
    const QRect tab = bar.tabRect(0);
    // QRect::right() is the last pixel inside, hence the +1. With a tab from 0 to 99, the margin
    // of 8 and the width of 14 put close at x 78, and the float button, 12 wide, at 66.
    EXPECT_EQ(close->x(), tab.right() + 1 - 8 - 14);
    EXPECT_EQ(flt->x(), tab.right() + 1 - 8 - 14 - 12);
    // Centred and then moved down by one: in a tab 30 high the 14 high button starts at y 9.
    EXPECT_EQ(close->y(), (tab.height() - 14) / 2 + 1);

    // The buttons report their tab and kind through the bar.
    QSignalSpy activated(&bar, &GUT_MainWindowTabBar::buttonActivated);
    flt->click();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].value<quintptr>(), 7u);
    EXPECT_EQ(activated[0][1].value<Btn::eBtnType>(), Btn::Float);

    // A disabled tab's buttons are hidden and disabled.
    bar.setTabEnabled(0, false);
    // The update changes the existing buttons in place; the pointers fetched earlier are still
    // used below.
    bar.UpdateButton();
    EXPECT_FALSE(close->isEnabled());
    // isHidden tells whether the button itself was hidden. isVisible would be false in any case,
    // since the bar is never shown.
    EXPECT_TRUE(close->isHidden());

    // Titles by id; an unknown id changes nothing.
    bar.UpdateTabTitle(7, "Renamed");
    bar.UpdateTabTitle(99, "Nothing");
    EXPECT_EQ(bar.tabText(0), "Renamed");
    EXPECT_EQ(bar.tabText(1), "No id");
}

TEST(DockWidgets, ARemovedTabLosesItsButtonsOnTheDeferredUpdate)
{
    GUT_MainWindowTabBar bar;
    // Here the definition comes before the tabs, in the other test after them; both orders must
    // give buttons.
    bar.addButton(Btn::Close, QIcon(), QRect(0, 0, 14, 14));
    bar.addTab("One");
    bar.setTabData(0, 1u);
    bar.addTab("Two");
    bar.setTabData(1, 2u);
    bar.resize(500, 30);
    bar.UpdateButton();
    // QPointer turns null when the button is deleted, so it can be tested afterwards without
    // touching freed memory.
    QPointer<Btn> gone = bar.button(1, Btn::Close);
    ASSERT_NE(gone, nullptr);
    bar.removeTab(0);
    // Removing the tab only schedules the update; the event loop has to run once before the button
    // is gone.
    QCoreApplication::processEvents(); // the zero-delay update
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(bar.buttonTabIds(), QList<unsigned int>{2u});
    Btn* close = bar.button(2, Btn::Close);
    ASSERT_NE(close, nullptr);
    // Tab 2 has moved to index 0 and its button has followed, again 8 pixels from the right end.
    EXPECT_EQ(close->geometry().right(), bar.tabRect(0).right() - 8);
}

TEST(DockWidgets, PressesReportOnlyWhenThePointerLeavesThePressedTab)
{
    GUT_MainWindowTabBar bar;
    bar.addTab("One");
    bar.setTabData(0, 11u);
    bar.addTab("Two");
    bar.setTabData(1, 22u);
    bar.resize(500, 30);
    QSignalSpy pressed(&bar, &GUT_MainWindowTabBar::mousePressed);
    QSignalSpy moved(&bar, &GUT_MainWindowTabBar::mouseMove);
    QSignalSpy dclick(&bar, &GUT_MainWindowTabBar::mouseDoubleClick);
    const QPoint two = bar.tabRect(1).center();

    // Press and release inside: the tab is selected, nothing is reported.
    QTest::mousePress(&bar, Qt::LeftButton, {}, two);
    // Two pixels across and one down stay inside the tab, so the press remains a plain selection.
    QTest::mouseMove(&bar, two + QPoint(2, 1));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, two + QPoint(2, 1));
    EXPECT_EQ(bar.currentIndex(), 1);
    EXPECT_EQ(pressed.size(), 0);
    EXPECT_EQ(moved.size(), 0);

    // Press, then out of the tab: both signals with the press position.
    QTest::mousePress(&bar, Qt::LeftButton, {}, two);
    // The bar is 30 high, so a point 40 below the tab's middle is outside it and the press turns
    // into a drag.
    QTest::mouseMove(&bar, two + QPoint(0, 40));
    ASSERT_EQ(pressed.size(), 1);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(pressed[0][0].value<quintptr>(), 22u);
    // The signal gives the place where the button went down, not where the pointer is now.
    EXPECT_EQ(pressed[0][1].toPoint(), two);
    EXPECT_EQ(moved[0][0].value<quintptr>(), 22u);
    EXPECT_EQ(moved[0][1].toPoint(), two);
    QTest::mouseMove(&bar, two + QPoint(0, 60));
    EXPECT_EQ(pressed.size(), 1) << "once per press";
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, two + QPoint(0, 60));

    QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.tabRect(0).center());
    ASSERT_EQ(dclick.size(), 1);
    EXPECT_EQ(dclick[0][0].value<quintptr>(), 11u);

    // A right press selects nothing.
    const int current = bar.currentIndex();
    QSignalSpy clicked(&bar, &QTabBar::tabBarClicked);
    // With two tabs, 1 - current is the one not selected, whichever that is at this point.
    QTest::mousePress(&bar, Qt::RightButton, {}, bar.tabRect(1 - current).center());
    EXPECT_EQ(bar.currentIndex(), current);
    // Qt's own press handler emits tabBarClicked for other mouse buttons too, so a count of 0
    // shows that the event was not passed on to it.
    EXPECT_EQ(clicked.size(), 0) << "the toolkit's bar never saw it";
}

TEST(DockWidgets, TheDockAnswersOnlyItsOwnTabId)
{
    QMainWindow window;
    auto* dock = new GUT_MainWindowDockWidget("layers", "Layers", &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    EXPECT_EQ(dock->tabId(), GUT_MainWindowDockWidget::kInitialTabId);
    EXPECT_EQ(dock->titleTabBar()->tabData(0).toUInt(), GUT_MainWindowDockWidget::kInitialTabId);
    // The new id must reach the dock's own title tab as well, and the buttons there are then found
    // under 5.
    dock->SetTabId(5);
    EXPECT_EQ(dock->titleTabBar()->tabData(0).toUInt(), 5u);
    EXPECT_NE(dock->titleTabBar()->button(5, Btn::Close), nullptr);

    // A bar outside the dock, whose signals are emitted by hand below. The dock must compare the
    // id in each signal with its own, as one bar can serve several docks.
    GUT_MainWindowTabBar shared;
    shared.addTab("Layers");
    shared.setTabData(0, 5u);
    dock->ConnectTo(&shared);
    // The toggle action's check mark follows the dock's visibility, so the window and the dock
    // have to be shown for it to tell anything.
    window.show();
    dock->show();
    emit shared.buttonActivated(6, Btn::Close);
    EXPECT_TRUE(dock->toggleViewAction()->isChecked()) << "another dock's id";
    emit shared.mouseDoubleClick(6, QPoint());
    EXPECT_FALSE(dock->isFloating());
    emit shared.buttonActivated(5, Btn::Float);
    EXPECT_TRUE(dock->isFloating());
    // The double click toggles: the dock is floating after the button above, so this docks it
    // again.
    emit shared.mouseDoubleClick(5, QPoint());
    EXPECT_FALSE(dock->isFloating());
    emit shared.buttonActivated(5, Btn::Close);
    EXPECT_FALSE(dock->toggleViewAction()->isChecked());

    // Disconnected: the bar no longer reaches it.
    dock->toggleViewAction()->trigger();
    // The dock was shown again just before, so a Close that still got through would clear the
    // check mark.
    dock->Disconnect();
    emit shared.buttonActivated(5, Btn::Close);
    EXPECT_TRUE(dock->toggleViewAction()->isChecked());
}

TEST(DockWidgets, TitlesSwitchBetweenTheTitleTabAndTheBlankTitle)
{
    QMainWindow window;
    auto* dock = new GUT_MainWindowDockWidget("layers", "Layers", &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    EXPECT_EQ(dock->titleBarWidget(), dock->titleTabBar());
    // Qt does not delete a title bar widget that is replaced, so the title tab is only hidden and
    // can be put back later.
    dock->EnsureTitleVisible(false);
    EXPECT_EQ(dock->titleBarWidget(), dock->blankTitle());
    EXPECT_TRUE(dock->titleTabBar()->isHidden());
    dock->setMinimumSizeHint(QSize(90, 10));
    // The blank title takes over the width of the minimum size hint.
    EXPECT_EQ(dock->blankTitle()->minimumWidth(), 90);
    dock->EnsureTitleVisible(true);
    EXPECT_EQ(dock->titleBarWidget(), dock->titleTabBar());
    EXPECT_FALSE(dock->titleTabBar()->isHidden());
    // Floating: the window system's title.
    dock->setFloating(true);
    EXPECT_EQ(dock->titleBarWidget(), nullptr);
}

TEST(DockWidgets, DropPreventionRestoresTheAreasSavedFirst)
{
    QMainWindow window;
    auto* dock = new GUT_MainWindowDockWidget("layers", "Layers", &window);
    auto* other = new GUT_MainWindowDockWidget("pens", "Pens", &window);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea);
    // Closing drops saves the current areas, here left and top, and then allows none.
    dock->PreventDockWidgetDrop(true);
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    dock->PreventDockWidgetDrop(true); // already empty: the saved areas stay
    // Had the second closing call saved again, it would have stored the empty set, and the dock
    // could not be docked anywhere after this.
    dock->PreventDockWidgetDrop(false);
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea);

    // A monitored drag that ends with drops closed gives the areas back.
    other->setAllowedAreas(Qt::RightDockWidgetArea);
    other->StartDragHoverMonitoring();
    // The dragging flag is static: it is one state for all docks, not one for each.
    EXPECT_TRUE(GUT_MainWindowDockWidget::isDragging());
    EXPECT_EQ(other->allowedAreas(), Qt::NoDockWidgetArea);
    // Without a drop-place test since, the delta check changes nothing.
    other->OnCheckDragDelta();
    EXPECT_EQ(other->allowedAreas(), Qt::NoDockWidgetArea);
    // Ends the drag and restores the right area saved at the start, with no separate call to
    // PreventDockWidgetDrop.
    other->StopDragHoverMonitoring();
    EXPECT_FALSE(GUT_MainWindowDockWidget::isDragging());
    EXPECT_EQ(other->allowedAreas(), Qt::RightDockWidgetArea);
    EXPECT_FALSE(other->hovered());
}

} // namespace
