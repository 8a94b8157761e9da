// The docking layer in a real main window under a window manager: the tab-bar
// contract seen by spy docks, tab widths, a real dock drag through XTest with
// the hover monitoring and the resting pointer, and widgets destroyed while
// the layout animates them.
#include "gui/GuiTestSupport.h"
#include "gui/XTestDriver.h"
#include "support/WaitFor.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "gui/docking/VZS_DockingLayer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QRubberBand>
#include <QStyleOptionTab>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records every call of the docking layer, then does what the program's dock does.
class SpyDock : public GUT_MainWindowDockWidget {
public:
    SpyDock(const QString& title, QWidget* parent, Log* shared)
        : GUT_MainWindowDockWidget(title, title, parent), m_shared(shared)
    {
        setWidget(new QLabel(title + " panel", this));
    }
    Log log;
    QTabBar* lastBar = nullptr;

    void SetTabId(unsigned int id) override { Note("SetTabId"); GUT_MainWindowDockWidget::SetTabId(id); }
    void Disconnect() override { Note("Disconnect"); GUT_MainWindowDockWidget::Disconnect(); }
    void ConnectTo(QTabBar* bar) override
    {
        Note("ConnectTo");
        lastBar = bar;
        GUT_MainWindowDockWidget::ConnectTo(bar);
    }
    void EnsureTitleVisible(bool on) override
    {
        Note(on ? "EnsureTitleVisible(true)" : "EnsureTitleVisible(false)");
        GUT_MainWindowDockWidget::EnsureTitleVisible(on);
    }
    void StartDragHoverMonitoring() override { Note("Start"); GUT_MainWindowDockWidget::StartDragHoverMonitoring(); }
    void StopDragHoverMonitoring() override { Note("Stop"); GUT_MainWindowDockWidget::StopDragHoverMonitoring(); }
    void PreventDockWidgetDrop(bool on) override
    {
        Note(on ? "Prevent(true)" : "Prevent(false)");
        GUT_MainWindowDockWidget::PreventDockWidgetDrop(on);
    }
    void OnDragOver() override { Note("OnDragOver"); GUT_MainWindowDockWidget::OnDragOver(); }

private:
    void Note(const std::string& what)
    {
        log.push_back(what);
        if (m_shared)
            m_shared->push_back(objectName().toStdString() + ":" + what);
    }
    Log* m_shared;
};

// The tab-bar calls of a log, with the drag calls left out.
Log TabCalls(const Log& log)
{
    Log out;
    for (const std::string& s : log)
        if (s == "Disconnect" || s == "SetTabId" || s == "ConnectTo" || s.rfind("EnsureTitleVisible", 0) == 0)
            out.push_back(s);
    return out;
}

// Every update of a tabbed dock: Disconnect, SetTabId, ConnectTo, then the title.
::testing::AssertionResult TabbedUpdates(const Log& calls, const std::string& title)
{
    if (calls.empty() || calls.size() % 4 != 0)
        return ::testing::AssertionFailure() << calls.size() << " calls";
    for (size_t i = 0; i < calls.size(); i += 4)
        if (calls[i] != "Disconnect" || calls[i + 1] != "SetTabId" || calls[i + 2] != "ConnectTo" ||
            calls[i + 3] != title)
            return ::testing::AssertionFailure() << "update " << i / 4 << ": " << calls[i] << ", " << calls[i + 1]
                                                 << ", " << calls[i + 2] << ", " << calls[i + 3];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UntabbedUpdates(const Log& calls)
{
    if (calls.empty() || calls.size() % 2 != 0)
        return ::testing::AssertionFailure() << calls.size() << " calls";
    for (size_t i = 0; i < calls.size(); i += 2)
        if (calls[i] != "Disconnect" || calls[i + 1] != "EnsureTitleVisible(true)")
            return ::testing::AssertionFailure() << calls[i] << ", " << calls[i + 1];
    return ::testing::AssertionSuccess();
}

std::string Joined(const Log& log)
{
    std::string out;
    for (const std::string& s : log)
        out += s + " ";
    return out;
}

class MainWindowEx : public QMainWindow, public VZS_MainWindowEx {
public:
    int made = 0;
    QTabBar* CreateTabBar(QWidget* parent) override
    {
        ++made;
        return new GUT_MainWindowTabBar(parent);
    }
};

class WindowDocking : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        window = std::make_unique<MainWindowEx>();
        window->setWindowTitle("docking");
        window->setCentralWidget(new QLabel("canvas"));
        window->setAnimated(false);
        layer = VZS_DockingLayer::Install(window.get());
        ASSERT_EQ(VZS_DockingLayer::Install(window.get()), layer) << "installed once";
        window->resize(700, 450);
        window->move(60, 60);
    }
    void TearDown() override
    {
        if (x.IsOpen())
            x.Release(1);
        window.reset();
    }

    SpyDock* AddDock(const QString& title, Qt::DockWidgetArea area)
    {
        auto* d = new SpyDock(title, window.get(), &shared);
        window->addDockWidget(area, d);
        return d;
    }
    void Show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Settle();
    }
    static void Settle(int ms = 150) { QTest::qWait(ms); }
    // A real pointer move; true once the server has the pointer there (it
    // may lag behind the request on a busy machine).
    bool PointerTo(QPoint global)
    {
        x.MoveTo(global);
        return QTest::qWaitFor([&] { return QCursor::pos() == global; }, 5000);
    }
    // A real press; true once the toolkit has received it.
    bool PressLeft()
    {
        x.Press(1);
        return QTest::qWaitFor([] { return bool(QGuiApplication::mouseButtons() & Qt::LeftButton); }, 5000);
    }
    // The drop place the main window shows for a dragged dock, if any.
    QRubberBand* DropPlace() const
    {
        for (QRubberBand* r : window->findChildren<QRubberBand*>())
            if (r->isVisible())
                return r;
        return nullptr;
    }
    QTabBar* VisibleAreaBar() const
    {
        for (QTabBar* bar : layer->AreaTabBars())
            if (bar->isVisible() && bar->count() > 1)
                return bar;
        return nullptr;
    }

    XTestDriver x;
    Log shared;
    std::unique_ptr<MainWindowEx> window;
    VZS_DockingLayer* layer = nullptr;
};

TEST_F(WindowDocking, TabbedDocksHideTheirTitlesUntilOneCloses)
{
    SpyDock* a = AddDock("Layers", Qt::LeftDockWidgetArea);
    SpyDock* b = AddDock("Colours", Qt::LeftDockWidgetArea);
    SpyDock* lone = AddDock("Library", Qt::RightDockWidgetArea);
    Show();
    a->log.clear();
    b->log.clear();
    lone->log.clear();

    window->tabifyDockWidget(a, b);
    Settle();
    QTabBar* bar = VisibleAreaBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(TabbedUpdates(TabCalls(a->log), "EnsureTitleVisible(false)")) << Joined(a->log);
    EXPECT_TRUE(TabbedUpdates(TabCalls(b->log), "EnsureTitleVisible(false)")) << Joined(b->log);
    EXPECT_EQ(a->lastBar, bar);
    EXPECT_EQ(b->lastBar, bar);
    EXPECT_NE(a->titleBarWidget(), a->titleTabBar());
    EXPECT_NE(b->titleBarWidget(), b->titleTabBar());
    EXPECT_FALSE(a->titleTabBar()->isVisible());
    EXPECT_EQ(a->tabId(), VZS_DockingLayer::TabId(a));
    EXPECT_NE(a->tabId(), b->tabId());
    EXPECT_FALSE(bar->expanding());
    // All four calls of a dock come before the titles of the update.
    const auto firstTitle = std::find_if(shared.begin(), shared.end(),
                                         [](const std::string& s) { return s.find("EnsureTitle") != std::string::npos; });
    const auto lastConnect = std::find_if(shared.rbegin(), shared.rend(),
                                          [](const std::string& s) { return s.find("ConnectTo") != std::string::npos; });
    ASSERT_NE(firstTitle, shared.end());
    EXPECT_LT(firstTitle - shared.begin(), shared.rend() - lastConnect) << "titles come last";
    // The lone dock of the other area only disconnects and shows its title.
    if (!lone->log.empty())
        EXPECT_TRUE(UntabbedUpdates(TabCalls(lone->log)));
    EXPECT_EQ(lone->titleBarWidget(), lone->titleTabBar());

    // Each tab of the area carries a close button; a click closes its dock.
    auto* own = qobject_cast<GUT_MainWindowTabBar*>(bar);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->button(a->tabId(), GUT_MainWindowTabBarButton::Close), nullptr);
    QWidget* close = own->button(b->tabId(), GUT_MainWindowTabBarButton::Close);
    ASSERT_NE(close, nullptr);
    a->log.clear();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    Settle();
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(VisibleAreaBar(), nullptr) << "one tab left: the bar hides";
    EXPECT_TRUE(UntabbedUpdates(TabCalls(a->log)));
    EXPECT_EQ(a->titleBarWidget(), a->titleTabBar());
    EXPECT_TRUE(a->titleTabBar()->isVisible());
}

TEST_F(WindowDocking, NonTabbedAreaOnlyDisconnectsAndShowsTitles)
{
    SpyDock* a = AddDock("Top", Qt::LeftDockWidgetArea);
    SpyDock* b = AddDock("Bottom", Qt::LeftDockWidgetArea);
    Show();
    window->splitDockWidget(a, b, Qt::Vertical);
    a->log.clear();
    b->log.clear();
    layer->UpdateTabBars();
    EXPECT_EQ(TabCalls(a->log), (Log{"Disconnect", "EnsureTitleVisible(true)"}));
    EXPECT_EQ(TabCalls(b->log), (Log{"Disconnect", "EnsureTitleVisible(true)"}));
    EXPECT_EQ(a->titleBarWidget(), a->titleTabBar());
}

TEST_F(WindowDocking, ThreeShortTabsKeepTheirPreferredWidths)
{
    window->resize(1000, 500);
    SpyDock* a = AddDock("One", Qt::TopDockWidgetArea);
    SpyDock* b = AddDock("Two", Qt::TopDockWidgetArea);
    SpyDock* c = AddDock("Six", Qt::TopDockWidgetArea);
    window->tabifyDockWidget(a, b);
    window->tabifyDockWidget(b, c);
    Show();
    QTabBar* bar = VisibleAreaBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    auto* own = qobject_cast<GUT_MainWindowTabBar*>(bar);
    ASSERT_NE(own, nullptr);
    EXPECT_GT(own->totalButtonWidth(), 0);
    // Widen the bar to the whole area: the tabs still keep their widths.
    bar->resize(window->width() - 20, bar->height());
    QCoreApplication::processEvents();
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += bar->tabRect(i).width();
    EXPECT_LT(sum, bar->width() / 2);

    // Each tab is a plain tab of the same text, less the style's tab space,
    // plus the buttons and 32 pixels.
    QTabBar reference(window->centralWidget());
    reference.setShape(bar->shape());
    reference.setDocumentMode(bar->documentMode());
    reference.setExpanding(false);
    reference.setFont(bar->font());
    for (int i = 0; i < bar->count(); ++i)
        reference.addTab(bar->tabText(i));
    QStyleOptionTab opt;
    opt.initFrom(&reference);
    const int hspace = reference.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, &reference);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->tabRect(i).width(),
                  reference.tabRect(i).width() - hspace + own->totalButtonWidth() + 32)
            << "width of tab " << i;
}

TEST_F(WindowDocking, TabBarSupplyUsesTheMainWindowsCreateTabBar)
{
    QTabBar* first = layer->TakeTabBar();
    ASSERT_NE(dynamic_cast<VZS_MainWindowTabBarEx*>(first), nullptr);
    EXPECT_EQ(window->made, 1);
    EXPECT_TRUE(first->drawBase());
    EXPECT_EQ(first->elideMode(), Qt::ElideRight);
    EXPECT_TRUE(layer->IsUsedTabBar(first));
    layer->ReturnTabBar(first);
    EXPECT_FALSE(layer->IsUsedTabBar(first));
    EXPECT_EQ(layer->TakeTabBar(), first) << "a spare bar is reused";
    EXPECT_EQ(window->made, 1);

    // A plain main window gets toolkit bars.
    QMainWindow plain;
    QTabBar* bar = VZS_DockingLayer::Install(&plain)->TakeTabBar();
    EXPECT_EQ(dynamic_cast<VZS_MainWindowTabBarEx*>(bar), nullptr);
}

TEST_F(WindowDocking, ProgramTabBarGetsCloseButtonsAndIds)
{
    SpyDock* a = AddDock("Pens", Qt::LeftDockWidgetArea);
    Show();
    QTabBar* bar = layer->TakeTabBar();
    auto* own = qobject_cast<GUT_MainWindowTabBar*>(bar);
    ASSERT_NE(own, nullptr);
    own->addTab("Pens");
    own->setTabData(0, 42u);
    a->SetTabId(42);
    a->ConnectTo(own);
    EXPECT_EQ(a->connectedTabBar(), own);
    EXPECT_TRUE(own->hasButton(GUT_MainWindowTabBarButton::Close));
    const int width = own->totalButtonWidth();
    a->ConnectTo(own); // no second definition
    EXPECT_EQ(own->totalButtonWidth(), width);
    own->UpdateButton();
    GUT_MainWindowTabBarButton* close = own->button(42, GUT_MainWindowTabBarButton::Close);
    ASSERT_NE(close, nullptr);
    // Its close button closes the dock.
    close->click();
    VZ_WAIT_TRUE(!a->isVisible());
    a->Disconnect();
    EXPECT_EQ(a->connectedTabBar(), nullptr);
    // Another class of bar leaves the dock as it was.
    a->ConnectTo(own);
    QTabBar plain;
    a->ConnectTo(&plain);
    EXPECT_EQ(a->connectedTabBar(), own);
    a->ConnectTo(nullptr);
    EXPECT_EQ(a->connectedTabBar(), own);
}

// Presses on the dock's title and drags it by real pointer moves.
TEST_F(WindowDocking, DragReportsHoversBlocksOverNoPlaceAndOpensAfterARest)
{
    ASSERT_TRUE(x.IsOpen());
    window->setAnimated(false);
    SpyDock* left = AddDock("Brushes", Qt::LeftDockWidgetArea);
    left->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    AddDock("Other", Qt::LeftDockWidgetArea);
    Show();
    left->log.clear();

    const QPoint title = left->titleTabBar()->mapToGlobal(left->titleTabBar()->tabRect(0).center());
    ASSERT_TRUE(PointerTo(title));
    ASSERT_TRUE(PressLeft());
    QCoreApplication::processEvents();
    EXPECT_TRUE(left->log.empty()) << "a press inside the tab only selects it";
    // Past the start distance, then out of the main window: no place there.
    const QPoint outside = window->mapToGlobal(QPoint(window->width() + 120, window->height() / 2));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(PointerTo(title + (outside - title) * i / 12)) << "step " << i;
    VZ_WAIT_TRUE(left->isFloating());
    // The drag has followed the pointer out.
    VZ_WAIT_TRUE(VZS_DockingLayer::LastHoverPosition() == outside);
    auto has = [&](const std::string& s) { return std::find(left->log.begin(), left->log.end(), s) != left->log.end(); };
    auto index = [&](const std::string& s) {
        return std::find(left->log.begin(), left->log.end(), s) - left->log.begin();
    };
    EXPECT_TRUE(has("Start")) << Joined(left->log);
    EXPECT_LT(index("Stop"), index("Start"));
    EXPECT_TRUE(has("OnDragOver"));
    EXPECT_TRUE(has("Prevent(true)"));
    // Resting there opens the drops for a moment, until the rest's drop-place
    // test finds no place and closes them again. The rest may already have
    // come while the hover was awaited (a slow machine runs the overdue rest
    // in the same turn as the last move), so the opening is looked for
    // anywhere after the drag blocked the drops.
    const size_t blockedAt = index("Prevent(true)");
    auto openedSinceBlocked = [&] {
        return blockedAt < left->log.size() &&
               std::find(left->log.begin() + blockedAt, left->log.end(), "Prevent(false)") != left->log.end();
    };
    VZ_WAIT_TRUE(openedSinceBlocked() && left->dropBlocked());
    EXPECT_EQ(left->allowedAreas(), Qt::NoDockWidgetArea);

    // Each hover step reports the hover.
    const long hoversBefore = std::count(left->log.begin(), left->log.end(), "OnDragOver");
    const QPoint rightEdge = window->mapToGlobal(QPoint(window->width() - 25, window->height() / 2));
    for (int i = 1; i <= 8; ++i) {
        const QPoint step = outside + (rightEdge - outside) * i / 8;
        ASSERT_TRUE(PointerTo(step)) << "step " << i;
        VZ_WAIT_TRUE(VZS_DockingLayer::LastHoverPosition() == step);
    }
    EXPECT_GE(std::count(left->log.begin(), left->log.end(), "OnDragOver"), hoversBefore + 8);
    // Resting over the right area: the repeated hover allows the drop and the place opens.
    VZ_WAIT_TRUE(!left->dropBlocked());
    VZ_WAIT_TRUE(DropPlace() != nullptr);
    EXPECT_EQ(left->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_EQ(VZS_DockingLayer::LastHoverPosition(), rightEdge);
    x.Release(1);
    VZ_WAIT_TRUE(!left->isFloating()) << "dropped into the opened place";
    EXPECT_EQ(window->dockWidgetArea(left), Qt::RightDockWidgetArea);
    VZ_WAIT_TRUE(!layer->IsDragging());
    EXPECT_EQ(std::count(left->log.begin(), left->log.end(), "Stop"), 2) << "made and ended";
}

TEST_F(WindowDocking, ReleasingOverNoPlaceLeavesTheDockFloatingAndDropsAllowedAgain)
{
    ASSERT_TRUE(x.IsOpen());
    SpyDock* d = AddDock("Sounds", Qt::LeftDockWidgetArea);
    AddDock("Other", Qt::LeftDockWidgetArea);
    Show();
    const QPoint title = d->titleTabBar()->mapToGlobal(d->titleTabBar()->tabRect(0).center());
    const QPoint outside = window->mapToGlobal(QPoint(window->width() + 150, 40));
    x.MoveTo(title);
    Settle(60);
    x.Press(1);
    for (int i = 1; i <= 10; ++i) {
        x.MoveTo(title + (outside - title) * i / 10);
        Settle(15);
    }
    x.Release(1);
    Settle(250);
    EXPECT_TRUE(d->isFloating());
    EXPECT_FALSE(d->dropBlocked());
    EXPECT_EQ(d->allowedAreas(), Qt::AllDockWidgetAreas);
    Log lifecycle;
    for (const std::string& s : d->log)
        if (s == "Start" || s == "Stop")
            lifecycle.push_back(s);
    EXPECT_EQ(lifecycle, (Log{"Stop", "Start", "Stop"})) << Joined(d->log);
    EXPECT_TRUE(std::find(d->log.begin(), d->log.end(), "Prevent(true)") != d->log.end());
}

TEST_F(WindowDocking, AClickOnTheTitleTabStartsNoDrag)
{
    ASSERT_TRUE(x.IsOpen());
    SpyDock* d = AddDock("Pegs", Qt::LeftDockWidgetArea);
    Show();
    d->log.clear();
    const QPoint title = d->titleTabBar()->mapToGlobal(d->titleTabBar()->tabRect(0).center());
    x.MoveTo(title);
    Settle(60);
    x.Press(1);
    Settle(60);
    x.Release(1);
    Settle(150);
    EXPECT_FALSE(d->isFloating());
    Log lifecycle;
    for (const std::string& s : d->log)
        if (s == "Start" || s == "Stop" || s == "OnDragOver")
            lifecycle.push_back(s);
    EXPECT_EQ(lifecycle, Log{}) << Joined(d->log);
    EXPECT_FALSE(layer->IsDragging());
    EXPECT_EQ(d->allowedAreas(), Qt::AllDockWidgetAreas);
}

TEST_F(WindowDocking, WidgetsDeletedWhileAnimatingLeaveTheLayoutWorking)
{
    ASSERT_TRUE(x.IsOpen());
    window->setAnimated(true);
    auto* tools = window->addToolBar("Tools");
    tools->addAction("Pen");
    SpyDock* a = AddDock("First", Qt::LeftDockWidgetArea);
    SpyDock* b = AddDock("Second", Qt::LeftDockWidgetArea);
    window->tabifyDockWidget(a, b);
    SpyDock* mover = AddDock("Mover", Qt::RightDockWidgetArea);
    Show();
    // Drag the right dock to the left edge and rest so the layout animates
    // open a place; delete the tool bar meanwhile.
    const QPoint title = mover->titleTabBar()->mapToGlobal(mover->titleTabBar()->tabRect(0).center());
    const QPoint leftEdge = window->mapToGlobal(QPoint(20, window->height() - 40));
    // The rest check's drop-place test found the place and let the toolkit
    // hover there again: drops allowed, then a hover, and none closed since.
    auto restOpened = [&] {
        const Log& l = mover->log;
        for (size_t i = l.size(); i-- > 1;) {
            if (l[i] == "Prevent(true)")
                return false;
            if (l[i] == "OnDragOver" && l[i - 1] == "Prevent(false)")
                return true;
        }
        return false;
    };
    ASSERT_TRUE(PointerTo(title));
    ASSERT_TRUE(PressLeft());
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(PointerTo(title + (leftEdge - title) * i / 12)) << "step " << i;
    // The pointer rests: the drops open, then the rest check opens the place.
    VZ_WAIT_TRUE(!mover->dropBlocked());
    VZ_WAIT_TRUE(VZS_DockingLayer::LastHoverPosition() == leftEdge && restOpened());
    delete tools;
    QCoreApplication::processEvents();
    x.Release(1);
    VZ_WAIT_TRUE(!mover->isFloating());
    VZ_WAIT_TRUE(!layer->IsDragging());

    // The layout still plugs new tool bars and docks, and the record of
    // destroyed widgets names none of them.
    auto* later = window->addToolBar("Later");
    later->addAction("Eraser");
    SpyDock* fresh = AddDock("Fresh", Qt::BottomDockWidgetArea);
    VZ_WAIT_TRUE(later->isVisible() && !later->geometry().isEmpty() && fresh->isVisible());
    EXPECT_TRUE(later->isVisible());
    EXPECT_EQ(window->toolBarArea(later), Qt::TopToolBarArea);
    EXPECT_FALSE(later->geometry().isEmpty());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(window->dockWidgetArea(fresh), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(layer->InDestroyedRecord(later));
    EXPECT_FALSE(layer->InDestroyedRecord(fresh));
}

TEST_F(WindowDocking, AToolBarAtAReusedAddressIsNotTakenForTheDestroyedOne)
{
    Show();
    // Two tool bars built one after the other in the same storage.
    alignas(QToolBar) unsigned char storage[sizeof(QToolBar)];
    auto* first = new (storage) QToolBar("First", window.get());
    window->addToolBar(first);
    layer->UpdateTabBars();
    first->~QToolBar();
    ASSERT_TRUE(layer->InDestroyedRecord(reinterpret_cast<QObject*>(storage)));

    auto* second = new (storage) QToolBar("Second", window.get());
    second->addAction("Fill");
    EXPECT_FALSE(layer->InDestroyedRecord(second));
    window->addToolBar(second);
    Settle(200);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->geometry().isEmpty());
    layer->UpdateTabBars();
    second->~QToolBar();
    Settle(50);

    // The record also empties once the layout has settled.
    auto* third = new QToolBar("Third", window.get());
    window->addToolBar(third);
    layer->UpdateTabBars();
    QObject* gone = third;
    delete third;
    EXPECT_TRUE(layer->InDestroyedRecord(gone));
    Settle(700);
    EXPECT_FALSE(layer->InDestroyedRecord(gone));
}

} // namespace
