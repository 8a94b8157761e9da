// The main window's docks and their tab bars in a real main window under a
// window manager, driven by mouse events: title tabs and their buttons, tab
// groups, tab widths and tooltips, the window list, the remembered floating
// size and the drag monitoring that keeps drop places closed while the
// pointer sweeps.
#include "gui/XTestDriver.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "gui/docking/VZS_DockingLayer.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRubberBand>
#include <QStyleOptionTab>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowEx : public QMainWindow, public VZS_MainWindowEx {
public:
    QTabBar* CreateTabBar(QWidget* parent) override { return new GUT_MainWindowTabBar(parent); }
};

// Stands in for the workspace's window list.
class WindowListDouble : public GUT_DropDownButtonHandler {
public:
    int populated = 0;
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override
    {
        if (type == WindowList) {
            ++populated;
            menu->addAction("Exposure sheet")->setData(6);
        }
    }
    void OnDropDownMenuActivated(eDropDownType, int) override {}
};

using Btn = GUT_MainWindowTabBarButton;

class WindowDockWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        window = std::make_unique<MainWindowEx>();
        window->setCentralWidget(new QLabel("canvas"));
        window->setAnimated(false);
        window->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
        layer = VZS_DockingLayer::Install(window.get());
        window->resize(800, 500);
        window->move(40, 40);
    }
    void TearDown() override
    {
        if (x.IsOpen())
            x.Release(1);
        GUT_MainWindowTabBar::SetWindowListHandler(nullptr);
        window.reset();
        EXPECT_FALSE(GUT_MainWindowDockWidget::isDragging());
    }
    GUT_MainWindowDockWidget* AddDock(const QString& title, Qt::DockWidgetArea area)
    {
        auto* d = new GUT_MainWindowDockWidget(title, title, window.get());
        auto* panel = new QLabel(title + " panel");
        panel->setMinimumWidth(280); // wide enough for three tabs
        d->setWidget(panel);
        window->addDockWidget(area, d);
        return d;
    }
    void Show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        layer->UpdateTabBars();
    }
    GUT_MainWindowTabBar* AreaBar(int tabs) const
    {
        for (QTabBar* bar : layer->AreaTabBars())
            if (bar->isVisible() && bar->count() == tabs)
                return qobject_cast<GUT_MainWindowTabBar*>(bar);
        return nullptr;
    }
    static QPoint TabCentre(QTabBar* bar, int i) { return bar->tabRect(i).center(); }
    // A move of the dragged dock to a global point: the pointer goes there
    // and the dock, which holds the mouse during its drag, gets the move.
    static void DragTo(QDockWidget* dock, QPoint global)
    {
        QCursor::setPos(global);
        QTest::mouseMove(dock, dock->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }
    // Presses the dock's title tab and leaves the tab: the dock is dragged.
    void StartDrag(GUT_MainWindowDockWidget* dock, QPoint to)
    {
        QTabBar* bar = dock->titleTabBar();
        const QPoint p = TabCentre(bar, 0);
        QCursor::setPos(bar->mapToGlobal(p));
        QTest::mousePress(bar, Qt::LeftButton, {}, p);
        QCursor::setPos(to);
        QTest::mouseMove(bar, bar->mapFromGlobal(to));
        ASSERT_TRUE(dock->isFloating());
        ASSERT_TRUE(GUT_MainWindowDockWidget::isDragging());
    }
    QRubberBand* DropPlace() const
    {
        for (QRubberBand* r : window->findChildren<QRubberBand*>())
            if (r->isVisible())
                return r;
        return nullptr;
    }

    // Whether the window is where the toolkit has it, by the X server's own
    // account: the window manager has applied every placement, and the
    // toolkit has read the events that reported them (the pointer query is
    // a round trip on its connection).
    bool PlacedAsShown(QWidget* w)
    {
        const QPoint shown = w->mapToGlobal(QPoint(0, 0));
        if (x.WindowOrigin(w->winId()) != shown)
            return false;
        QCursor::pos();
        QCoreApplication::processEvents();
        return w->mapToGlobal(QPoint(0, 0)) == shown;
    }
    // A real pointer move; true once the server has the pointer there (it
    // may lag behind the request on a busy machine).
    bool PointerTo(QPoint global)
    {
        x.MoveTo(global);
        return QTest::qWaitFor([&] { return QCursor::pos() == global; }, 5000);
    }

    XTestDriver x;
    std::unique_ptr<MainWindowEx> window;
    VZS_DockingLayer* layer = nullptr;
};

// The button sits 8 pixels in from the tab's right end, centred (plus one).
void ExpectButtonPlace(GUT_MainWindowTabBar* bar, int index, Btn* button)
{
    ASSERT_NE(button, nullptr);
    const QRect tab = bar->tabRect(index);
    EXPECT_EQ(button->geometry().right(), tab.right() - 8) << "tab " << index;
    EXPECT_EQ(button->y(), tab.top() + (tab.height() - button->height()) / 2 + 1) << "tab " << index;
    EXPECT_TRUE(button->isVisible());
}

TEST_F(WindowDockWidgets, ALoneDockShowsItsTitleTabWithACloseButton)
{
    GUT_MainWindowDockWidget* d = AddDock("Layers", Qt::LeftDockWidgetArea);
    Show();
    GUT_MainWindowTabBar* title = d->titleTabBar();
    VZ_WAIT_TRUE(title->isVisible());
    EXPECT_EQ(d->titleBarWidget(), title);
    ASSERT_EQ(title->count(), 1);
    EXPECT_EQ(title->tabText(0), "Layers");
    // A dock never tabbed keeps the id it was made with.
    EXPECT_EQ(d->tabId(), GUT_MainWindowDockWidget::kInitialTabId);
    Btn* close = title->button(d->tabId(), Btn::Close);
    ExpectButtonPlace(title, 0, close);

    // The icon's pixels are where the button is.
    const QImage with = title->grab().toImage();
    close->hide();
    const QImage without = title->grab().toImage();
    close->show();
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(close->geometry().contains(changed)) << "icon pixels outside the button";

    // Renaming the panel renames the tab.
    d->setWindowTitle("Layers 2");
    EXPECT_EQ(title->tabText(0), "Layers 2");

    // A double click floats it; the button hides it.
    QTest::mouseDClick(title, Qt::LeftButton, {}, TabCentre(title, 0));
    VZ_WAIT_TRUE(d->isFloating());
    d->setFloating(false);
    VZ_WAIT_TRUE(!d->isFloating());
    layer->UpdateTabBars();
    VZ_WAIT_TRUE(title->isVisible());
    title->UpdateButton();
    close = title->button(d->tabId(), Btn::Close);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    VZ_WAIT_TRUE(!d->isVisible());
}

TEST_F(WindowDockWidgets, TabbedDocksShareTheAreaBarAndEachTabActsOnItsOwnDock)
{
    GUT_MainWindowDockWidget* a = AddDock("Layers", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* b = AddDock("Colours", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* c = AddDock("Pens", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* other = AddDock("Library", Qt::RightDockWidgetArea);
    window->tabifyDockWidget(a, b);
    window->tabifyDockWidget(b, c);
    Show();
    GUT_MainWindowTabBar* bar = nullptr;
    VZ_WAIT_TRUE((bar = AreaBar(3)) != nullptr);
    for (auto* d : {a, b, c}) {
        EXPECT_EQ(d->titleBarWidget(), d->blankTitle()) << d->windowTitle().toStdString();
        EXPECT_FALSE(d->titleTabBar()->isVisible());
        EXPECT_EQ(d->connectedTabBar(), bar);
        const int i = bar->tabIndexOf(d->tabId());
        ASSERT_GE(i, 0);
        EXPECT_EQ(bar->tabText(i), d->windowTitle());
        ExpectButtonPlace(bar, i, bar->button(d->tabId(), Btn::Close));
    }
    EXPECT_EQ(other->titleBarWidget(), other->titleTabBar());

    // Choosing a tab shows its dock (the others are laid outside the window).
    auto inWindow = [&](QWidget* w) { return window->rect().intersects(w->geometry()); };
    for (auto* d : {a, b, c}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, TabCentre(bar, bar->tabIndexOf(d->tabId())));
        VZ_WAIT_TRUE(inWindow(d));
        EXPECT_EQ(int(inWindow(a)) + int(inWindow(b)) + int(inWindow(c)), 1);
    }

    // A tab's close button hides only its dock; its buttons then go and the
    // remaining tabs' buttons sit where they belong.
    QTest::mouseClick(bar->button(b->tabId(), Btn::Close), Qt::LeftButton);
    VZ_WAIT_TRUE(!b->isVisible());
    EXPECT_TRUE(a->isVisibleTo(window.get()) || c->isVisibleTo(window.get()));
    VZ_WAIT_EQ(bar->count(), 2);
    VZ_WAIT_TRUE(bar->button(b->tabId(), Btn::Close) == nullptr);
    QCoreApplication::processEvents();
    for (auto* d : {a, c})
        ExpectButtonPlace(bar, bar->tabIndexOf(d->tabId()), bar->button(d->tabId(), Btn::Close));

    // A double click floats only that tab's dock.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, TabCentre(bar, bar->tabIndexOf(c->tabId())));
    VZ_WAIT_TRUE(c->isFloating());
    EXPECT_FALSE(a->isFloating());
    // Alone again, the other shows its own title.
    VZ_WAIT_TRUE(a->titleBarWidget() == a->titleTabBar() && a->titleTabBar()->isVisible());
    c->setFloating(false);
    window->tabifyDockWidget(a, c);
    VZ_WAIT_TRUE((bar = AreaBar(2)) != nullptr);

    // Pressing a tab and moving out of it drags only that dock.
    const int ia = bar->tabIndexOf(a->tabId());
    ASSERT_GE(ia, 0);
    const QPoint p = TabCentre(bar, ia);
    QTest::mousePress(bar, Qt::LeftButton, {}, p);
    QTest::mouseMove(bar, p + QPoint(3, 0));
    EXPECT_FALSE(a->isFloating()) << "moves inside the tab only select it";
    const QPoint away = window->mapToGlobal(QPoint(window->width() + 150, 60));
    QCursor::setPos(away);
    QTest::mouseMove(bar, bar->mapFromGlobal(away));
    EXPECT_TRUE(a->isFloating());
    EXPECT_FALSE(c->isFloating());
    EXPECT_TRUE(GUT_MainWindowDockWidget::isDragging());
    QTest::mouseRelease(a, Qt::LeftButton, {}, a->mapFromGlobal(away));
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
    EXPECT_TRUE(a->isFloating());
}

TEST_F(WindowDockWidgets, VerticalTabsStandOverTheToolkitsBarAlongTheirLength)
{
    window->setDockOptions(window->dockOptions() | QMainWindow::VerticalTabs);
    GUT_MainWindowDockWidget* a = AddDock("Layers", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* b = AddDock("Colours", Qt::LeftDockWidgetArea);
    window->tabifyDockWidget(a, b);
    Show();
    GUT_MainWindowTabBar* bar = nullptr;
    VZ_WAIT_TRUE((bar = AreaBar(2)) != nullptr);
    QTabBar* toolkit = nullptr;
    for (QTabBar* t : layer->ToolkitTabBars())
        if (layer->StandInFor(t) == bar)
            toolkit = t;
    ASSERT_NE(toolkit, nullptr);
    EXPECT_TRUE(bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast);
    EXPECT_EQ(bar->shape(), toolkit->shape());
    VZ_WAIT_EQ(bar->geometry(), toolkit->geometry());
    for (auto* d : {a, b}) {
        const int i = bar->tabIndexOf(d->tabId());
        ASSERT_GE(i, 0);
        Btn* close = bar->button(d->tabId(), Btn::Close);
        ASSERT_NE(close, nullptr);
        const QRect tab = bar->tabRect(i);
        EXPECT_TRUE(tab.contains(close->geometry())) << d->windowTitle().toStdString();
        EXPECT_EQ(close->geometry().bottom(), tab.bottom() - 8);
    }
    QTest::mouseClick(bar->button(a->tabId(), Btn::Close), Qt::LeftButton);
    VZ_WAIT_TRUE(!a->isVisible());
    EXPECT_TRUE(b->isVisible());
}

TEST_F(WindowDockWidgets, TabsKeepTheirWidthsElideOnlyWhatDoesNotFitAndTipOnlyWhenCut)
{
    GUT_MainWindowTabBar bar(window.get());
    bar.setElideMode(Qt::ElideRight);
    bar.addButton(Btn::Close, QIcon(), QRect(0, 0, 14, 14));
    bar.addButton(Btn::Close, QIcon(), QRect(0, 0, 30, 30)); // ignored
    EXPECT_EQ(bar.totalButtonWidth(), 14);
    const QStringList titles{"Pens", "A rather long panel title", "Sound"};
    QTabBar plain(window.get());
    plain.setExpanding(false);
    for (int i = 0; i < titles.size(); ++i) {
        bar.addTab(titles[i]);
        bar.setTabData(i, 100u + i);
        bar.setTabToolTip(i, titles[i]);
        plain.addTab(titles[i]);
    }
    Show();
    bar.move(0, 0);
    bar.resize(790, bar.sizeHint().height());
    bar.show();
    VZ_WAIT_TRUE(bar.isVisible());
    QStyleOptionTab opt;
    opt.initFrom(&plain);
    const int hspace = plain.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, &plain);
    for (int i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(bar.tabRect(i).width(), plain.tabRect(i).width() - hspace + 14 + 32) << i;
        EXPECT_EQ(bar.shownText(i), titles[i]) << "fits: not elided";
        ASSERT_NE(bar.button(100u + i, Btn::Close), nullptr);
    }
    EXPECT_LT(bar.tabRect(2).right(), 790 / 2 + 200) << "tabs do not stretch";

    // Wide enough: no tooltips.
    QToolTip::hideText();
    QHelpEvent wide(QEvent::ToolTip, TabCentre(&bar, 1), bar.mapToGlobal(TabCentre(&bar, 1)));
    QApplication::sendEvent(&bar, &wide);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QToolTip::isVisible());

    // Narrower than its tabs: texts are cut to the tab less buttons and 23
    // pixels, and the tooltips show.
    bar.setUsesScrollButtons(false);
    bar.resize(bar.sizeHint().width() / 2, bar.height());
    QCoreApplication::processEvents();
    const int room = bar.tabRect(1).width() - 14 - 23;
    const QString shown = bar.shownText(1);
    EXPECT_NE(shown, titles[1]);
    EXPECT_LE(bar.fontMetrics().horizontalAdvance(shown), room);
    EXPECT_EQ(shown, bar.fontMetrics().elidedText(titles[1], Qt::ElideRight, room, Qt::TextShowMnemonic));
    QHelpEvent narrow(QEvent::ToolTip, TabCentre(&bar, 1), bar.mapToGlobal(TabCentre(&bar, 1)));
    QApplication::sendEvent(&bar, &narrow);
    VZ_WAIT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), titles[1]);
    QToolTip::hideText();
}

TEST_F(WindowDockWidgets, ARightClickSelectsNothingAndOpensTheWindowList)
{
    WindowListDouble list;
    GUT_MainWindowTabBar::SetWindowListHandler(&list);
    GUT_MainWindowDockWidget* a = AddDock("Layers", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* b = AddDock("Colours", Qt::LeftDockWidgetArea);
    window->tabifyDockWidget(a, b);
    Show();
    GUT_MainWindowTabBar* bar = nullptr;
    VZ_WAIT_TRUE((bar = AreaBar(2)) != nullptr);
    const int current = bar->currentIndex();
    const int target = 1 - current;
    QMenu* opened = nullptr;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = menu;
            menu->close();
        }
    });
    closer.start(20);
    // Through the window system, which turns the right press into a context menu.
    QWindow* win = window->windowHandle();
    const QPoint inWindow = window->mapFromGlobal(bar->mapToGlobal(TabCentre(bar, target)));
    QTest::mouseClick(win, Qt::RightButton, {}, inWindow);
    VZ_WAIT_TRUE(opened != nullptr);
    EXPECT_EQ(list.populated, 1);
    EXPECT_EQ(bar->currentIndex(), current) << "a right click selects nothing";
    VZ_WAIT_TRUE(bar->findChildren<QMenu*>().isEmpty()); // deleted once closed
}

TEST_F(WindowDockWidgets, ADockThatCannotCloseAddsNoCloseButton)
{
    GUT_MainWindowDockWidget* d = AddDock("Timeline", Qt::BottomDockWidgetArea);
    d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    GUT_MainWindowTabBar bar;
    bar.addTab("Timeline");
    d->ConnectTo(&bar);
    EXPECT_FALSE(bar.hasButton(Btn::Close));
    EXPECT_EQ(bar.totalButtonWidth(), 0);
    d->setFeatures(d->features() | QDockWidget::DockWidgetClosable);
    d->ConnectTo(&bar);
    EXPECT_TRUE(bar.hasButton(Btn::Close));
    // Its own title offers the button whether or not it can close.
    EXPECT_TRUE(d->titleTabBar()->hasButton(Btn::Close));
}

TEST_F(WindowDockWidgets, AFloatingSizeLeftAloneIsRememberedAndComesBack)
{
    GUT_MainWindowDockWidget* d = AddDock("Sounds", Qt::RightDockWidgetArea);
    EXPECT_EQ(d->lastFloatingSize(), QSize(-1, -1));
    Show();
    d->setFloating(true);
    VZ_WAIT_TRUE(d->isFloating() && d->isVisible());
    QTest::qWait(GUT_DockWidget::kFloatingSizeDelayMs + 100); // the sizes of floating settle
    // Held for no time at all: not remembered; held 400 ms: remembered.
    // The clock starts before the size does: it can only run long.
    QElapsedTimer held;
    held.start();
    d->resize(333, 222);
    d->resize(400, 300);
    VZ_WAIT_EQ(d->lastFloatingSize(), QSize(400, 300));
    EXPECT_GE(held.elapsed(), GUT_DockWidget::kFloatingSizeDelayMs - 20);
    QTest::qWait(GUT_DockWidget::kFloatingSizeDelayMs + 200);
    EXPECT_EQ(d->lastFloatingSize(), QSize(400, 300)) << "the passing size was not taken";

    d->setFloating(false);
    VZ_WAIT_TRUE(!d->isFloating());
    d->setFloating(true);
    VZ_WAIT_TRUE(d->isFloating());
    VZ_WAIT_EQ(d->size(), QSize(400, 300));

    d->setSizeHint(QSize(260, 180));
    EXPECT_EQ(d->preferredSize(), QSize(260, 180));
    EXPECT_EQ(d->lastFloatingSize(), QSize(260, 180));
    d->SetLastFloatingSize(QSize(300, 200));
    EXPECT_EQ(d->preferredSize(), QSize(260, 180));
}

TEST_F(WindowDockWidgets, AFastSweepOpensNoDropPlaceAndAReleaseLeavesTheDockFloating)
{
    GUT_MainWindowDockWidget* d = AddDock("Brushes", Qt::RightDockWidgetArea);
    AddDock("Other", Qt::RightDockWidgetArea);
    Show();
    EXPECT_FALSE(GUT_MainWindowDockWidget::isDragging());
    const QPoint start = window->mapToGlobal(QPoint(window->width() - 40, 120));
    StartDrag(d, start);
    EXPECT_TRUE(d->dropBlocked());
    // Every step moves far more than 5 pixels: whenever a check runs, the
    // pointer has moved on.
    const QPoint end = window->mapToGlobal(QPoint(30, window->height() / 2));
    for (int i = 1; i <= 30; ++i) {
        DragTo(d, start + (end - start) * i / 30);
        ASSERT_EQ(DropPlace(), nullptr) << "step " << i;
        ASSERT_TRUE(d->dropBlocked()) << "step " << i;
    }
    QTest::mouseRelease(d, Qt::LeftButton, {}, d->mapFromGlobal(end));
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
    EXPECT_TRUE(d->isFloating());
    EXPECT_EQ(d->allowedAreas(), Qt::AllDockWidgetAreas) << "the areas come back after the drag";
}

TEST_F(WindowDockWidgets, RestingShowsTheDropPlaceAndAReleaseDocks)
{
    GUT_MainWindowDockWidget* d = AddDock("Brushes", Qt::RightDockWidgetArea);
    AddDock("Other", Qt::RightDockWidgetArea);
    Show();
    const QPoint start = window->mapToGlobal(QPoint(window->width() - 40, 120));
    StartDrag(d, start);
    const QPoint end = window->mapToGlobal(QPoint(30, window->height() / 2));
    for (int i = 1; i <= 10; ++i)
        DragTo(d, start + (end - start) * i / 10);
    // The pointer rests: the place opens under it.
    VZ_WAIT_TRUE(!d->dropBlocked());
    VZ_WAIT_TRUE(DropPlace() != nullptr);
    QTest::mouseRelease(d, Qt::LeftButton, {}, d->mapFromGlobal(end));
    VZ_WAIT_TRUE(!d->isFloating());
    EXPECT_EQ(window->dockWidgetArea(d), Qt::LeftDockWidgetArea);
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
}

// Driven by real pointer input: the toolkit's own frame handling of a
// floating dock (edges resize it) follows the server's button state, which
// synthetic events would contradict.
TEST_F(WindowDockWidgets, AFloatingDockDraggedByItsTitleRestsAndDocks)
{
    ASSERT_TRUE(x.IsOpen());
    GUT_MainWindowDockWidget* d = AddDock("Brushes", Qt::RightDockWidgetArea);
    AddDock("Other", Qt::RightDockWidgetArea);
    Show();
    d->setFloating(true);
    VZ_WAIT_TRUE(d->isFloating() && d->isVisible());
    // Beside the main window, as the window manager has it too: its own
    // placement of the new window may come after the move and undo it.
    const QPoint target(window->frameGeometry().right() + 40, 100);
    // A window manager starved of time may drop the map of the newly floated
    // window: one that stays unmapped for two seconds is shown again.
    QElapsedTimer unmapped;
    auto placed = [&] {
        if (d->pos() != target)
            d->move(target);
        if (x.WindowViewable(d->winId())) {
            unmapped.invalidate();
        } else if (!unmapped.isValid()) {
            unmapped.start();
        } else if (unmapped.elapsed() > 2000) {
            d->hide();
            d->show();
            unmapped.start();
        }
        return x.WindowViewable(d->winId()) && PlacedAsShown(d) && d->pos() == target;
    };
    VZ_WAIT_TRUE(placed()) << "viewable " << x.WindowViewable(d->winId()) << ", at "
                           << x.WindowOrigin(d->winId()).x() << "," << x.WindowOrigin(d->winId()).y()
                           << ", shown at " << d->mapToGlobal(QPoint(0, 0)).x() << ","
                           << d->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(d->titleBarWidget(), nullptr) << "the toolkit's floating title";
    EXPECT_FALSE(GUT_MainWindowDockWidget::isDragging());
    // The middle of the toolkit's title of a floating dock (its edges resize).
    const QPoint start = d->mapToGlobal(QPoint(d->width() / 2, d->widget()->y() / 2 + 1));
    ASSERT_TRUE(PointerTo(start));
    x.Press(1);
    VZ_WAIT_TRUE(layer->IsDragging()); // the press has arrived
    EXPECT_FALSE(GUT_MainWindowDockWidget::isDragging()) << "a press only prepares the drag";
    EXPECT_TRUE(d->isFloating());
    const QPoint end = window->mapToGlobal(QPoint(30, window->height() / 2));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(PointerTo(start + (end - start) * i / 12)) << "step " << i;
    VZ_WAIT_TRUE(GUT_MainWindowDockWidget::isDragging());
    // The pointer rests: the place opens under it.
    VZ_WAIT_TRUE(DropPlace() != nullptr);
    x.Release(1);
    VZ_WAIT_TRUE(!d->isFloating());
    EXPECT_EQ(window->dockWidgetArea(d), Qt::LeftDockWidgetArea);
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
    // Docked alone again: its own title tab comes back.
    VZ_WAIT_TRUE(d->titleBarWidget() == d->titleTabBar() && d->titleTabBar()->isVisible());
}

TEST_F(WindowDockWidgets, SmallMovesWithinATickOpenTheDropPlaceToo)
{
    GUT_MainWindowDockWidget* d = AddDock("Brushes", Qt::RightDockWidgetArea);
    AddDock("Other", Qt::RightDockWidgetArea);
    Show();
    const QPoint start = window->mapToGlobal(QPoint(window->width() - 40, 120));
    StartDrag(d, start);
    const QPoint end = window->mapToGlobal(QPoint(30, window->height() / 2));
    for (int i = 1; i <= 10; ++i)
        DragTo(d, start + (end - start) * i / 10);
    // Creeping by 2 pixels each step never lets a check see more than 5
    // unless the machine stalls; either way the drops open.
    QPoint p = end;
    for (int i = 0; i < 200 && d->dropBlocked(); ++i) {
        p += QPoint(i % 2 ? 2 : -2, 0);
        DragTo(d, p);
        QTest::qWait(30);
    }
    EXPECT_FALSE(d->dropBlocked());
    QTest::mouseRelease(d, Qt::LeftButton, {}, d->mapFromGlobal(p));
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
}

TEST_F(WindowDockWidgets, ClosingTheDraggedDockEndsTheDragAndKeysWaitMeanwhile)
{
    GUT_MainWindowDockWidget* a = AddDock("Layers", Qt::LeftDockWidgetArea);
    GUT_MainWindowDockWidget* b = AddDock("Colours", Qt::LeftDockWidgetArea);
    window->tabifyDockWidget(a, b);
    GUT_MainWindowDockWidget* d = AddDock("Brushes", Qt::RightDockWidgetArea);
    Show();
    GUT_MainWindowTabBar* bar = nullptr;
    VZ_WAIT_TRUE((bar = AreaBar(2)) != nullptr);
    bar->setCurrentIndex(0);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->currentIndex(), 1) << "keys move between tabs when nothing is dragged";

    StartDrag(d, window->mapToGlobal(QPoint(window->width() - 40, 150)));
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->currentIndex(), 1) << "keys over a tab bar do nothing during a drag";
    d->close();
    VZ_WAIT_TRUE(!GUT_MainWindowDockWidget::isDragging());
    EXPECT_FALSE(d->monitoring());
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->currentIndex(), 0);
}

} // namespace
