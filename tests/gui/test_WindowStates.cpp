// Window states on a real screen under a window manager: a maximised window
// saved by its normal placement, relative records placed again, the
// keep-visible rule for windows and children, splitters, MDI sub-windows
// and the state hooks.
#include "gui/dialogs/UI_WindowState.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Info = UI_WindowState::WindowInfo_t;

class HookedWindow : public QWidget {
    Q_OBJECT
public:
    int saves = 0;
    std::vector<bool> restores;
public slots:
    void SaveState() { ++saves; }
    void RestoreState(bool force) { restores.push_back(force); }
};

class WindowState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_GE(screen.width(), 1000);
    }
    static bool Settled(QWidget* w, QPoint framePos, QSize size)
    {
        return w->frameGeometry().topLeft() == framePos && w->size() == size;
    }
    QRect screen;
};

TEST_F(WindowState, MaximisedWindowIsSavedByItsNormalPlacementAndStaysMaximised)
{
    QWidget window;
    window.resize(400, 300);
    window.move(100, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(&window, QPoint(100, 120), QSize(400, 300)); }, 5000));

    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized() && window.width() > 400; }, 5000));

    Info info;
    info.windowId = 6;
    UI_WindowState::Get()->SaveState(info, &window, false);
    EXPECT_EQ(info.visibility, UI_WindowState::kMaximized);
    EXPECT_FALSE(info.relative);
    EXPECT_EQ(info.rect.size(), QSize(400, 300));
    EXPECT_NEAR(info.rect.left(), 100, 4);
    EXPECT_NEAR(info.rect.top(), 120, 4);
    QTest::qWait(100);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_GT(window.width(), 400);

    // Loading it back: maximised again, normal placement kept for later.
    QWidget other;
    UI_WindowState::Get()->LoadState(info, &other, 10, 10, 50, 50, UI_WindowState::kNormal, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isMaximized() && other.isVisible(); }, 5000));
    other.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.size() == QSize(400, 300); }, 5000));
}

TEST_F(WindowState, RelativeRecordPlacesTheWindowAgainAndForcedVisibilityWins)
{
    HookedWindow window;
    window.resize(640, 512);
    window.move(screen.left() + screen.width() / 4, screen.top() + screen.height() / 4);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint at(screen.left() + screen.width() / 4, screen.top() + screen.height() / 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(&window, at, QSize(640, 512)); }, 5000));

    Info info;
    UI_WindowState::Get()->SaveState(info, &window, true);
    EXPECT_EQ(window.saves, 1);
    EXPECT_TRUE(info.relative);
    EXPECT_EQ(info.visibility, UI_WindowState::kNormal);
    int x = at.x(), y = at.y(), w = 640, h = 512;
    UI_WindowState::RelativePosFromAbsolutePos(x, y, w, h, screen);
    EXPECT_EQ(info.rect, QRect(x, y, w, h));

    HookedWindow again;
    UI_WindowState::Get()->LoadState(info, &again, 0, 0, 10, 10, UI_WindowState::kHidden, false);
    EXPECT_EQ(again.restores, std::vector<bool>{false});
    UI_WindowState::AbsolutePosFromRelativePos(x, y, w, h, screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isVisible() && Settled(&again, QPoint(x, y), QSize(w, h)); },
                                5000));

    // Forced visibility: hidden, whatever the record says.
    UI_WindowState::Get()->LoadState(info, &again, 0, 0, 10, 10, UI_WindowState::kHidden, true);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.restores, (std::vector<bool>{false, true}));
    // A visibility outside 0 to 3 changes nothing.
    Info odd = info;
    odd.visibility = 7;
    again.show();
    UI_WindowState::Get()->LoadVisibility(odd, &again, UI_WindowState::kHidden, false);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(WindowState, KeepVisibleRuleForWindows)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        QRect in, def, out;
    };
    const int R = s.right(), B = s.bottom();
    const Case cases[] = {
        // Fully on screen: unchanged.
        {QRect(10, 10, 300, 200), QRect(100, 100, 800, 600), QRect(10, 10, 300, 200)},
        // On a screen that is gone: default position; the corner then fits.
        {QRect(2500, 100, 400, 300), QRect(100, 100, 800, 600), QRect(100, 100, 400, 300)},
        {QRect(-300, -200, 100, 100), QRect(100, 100, 800, 600), QRect(100, 100, 100, 100)},
        // Then also too large: the default size.
        {QRect(2500, 100, R + 500, 300), QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        // Position on screen, corner off with both sizes: the default position again.
        {QRect(R - 100, B - 100, 500, 500), QRect(50, 60, 300, 200), QRect(50, 60, 300, 200)},
        // Position on screen, corner off, default size fits from there.
        {QRect(R - 400, B - 400, 900, 900), QRect(50, 60, 300, 200), QRect(R - 400, B - 400, 300, 200)},
    };
    QWidget window; // a top-level, never shown
    for (const Case& c : cases) {
        int x = c.in.x(), y = c.in.y(), w = c.in.width(), h = c.in.height();
        UI_WindowState::EnsureWidgetIsVisible(&window, x, y, w, h, c.def.x(), c.def.y(), c.def.width(),
                                              c.def.height());
        EXPECT_EQ(QRect(x, y, w, h), c.out) << c.in.x() << "," << c.in.y();
    }
}

TEST_F(WindowState, KeepVisibleRuleForChildren)
{
    QWidget parent;
    parent.resize(400, 300);
    auto* child = new QWidget(&parent);
    struct Case {
        QRect in, out;
    };
    const QRect def(20, 30, 60, 50);
    const Case cases[] = {
        {QRect(50, 40, 100, 100), QRect(50, 40, 100, 100)},
        {QRect(50, 10, 100, 100), QRect(20, 30, 100, 100)},  // y = 10: under the title strip
        {QRect(-1, 40, 100, 100), QRect(20, 30, 100, 100)},
        {QRect(401, 40, 10, 10), QRect(20, 30, 10, 10)},
        {QRect(350, 40, 100, 100), QRect(20, 30, 60, 50)},   // neither size fits there
        {QRect(300, 200, 150, 150), QRect(300, 200, 60, 50)}, // the default size fits there
    };
    for (const Case& c : cases) {
        int x = c.in.x(), y = c.in.y(), w = c.in.width(), h = c.in.height();
        UI_WindowState::EnsureWidgetIsVisible(child, x, y, w, h, def.x(), def.y(), def.width(), def.height());
        EXPECT_EQ(QRect(x, y, w, h), c.out) << c.in.x() << "," << c.in.y();
    }
    // Through a record in percent of the parent: y = 10 gives the default position.
    Info info;
    info.rect = QRect(50, 3, 25, 20); // percent: (200, 9) 100 x 60
    info.relative = true;
    info.visibility = UI_WindowState::kNormal;
    UI_WindowState::Get()->LoadState(info, child, 5, 10, 15, 20, UI_WindowState::kNormal, false);
    EXPECT_EQ(child->geometry(), QRect(20, 30, 100, 60));
    EXPECT_FALSE(child->isHidden());
    // A widget without a parent is left alone by the child rule.
    QWidget lone;
    int x = 5, y = 5, w = 5, h = 5;
    UI_WindowState::EnsureWidgetIsVisible(&lone, x, y, w, h, 0, 0, 0, 0); // a window: on screen, fits
    EXPECT_EQ(QRect(x, y, w, h), QRect(5, 5, 5, 5));
}

class SplitterWindow : public QWidget {
public:
    SplitterWindow()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QSplitter(Qt::Horizontal, this);
        second = new QSplitter(Qt::Horizontal, this);
        for (int i = 0; i < 2; ++i)
            first->addWidget(new QLabel("A", first));
        for (int i = 0; i < 3; ++i)
            second->addWidget(new QLabel("B", second));
        for (QSplitter* s : {first, second})
            for (int i = 0; i < s->count(); ++i)
                s->widget(i)->setMinimumWidth(1);
        layout->addWidget(first);
        layout->addWidget(second);
        resize(640, 300);
    }
    static int Total(QSplitter* s)
    {
        int t = 0;
        for (int v : s->sizes())
            t += v;
        return t;
    }
    QSplitter* first;
    QSplitter* second;
};

TEST_F(WindowState, SplitterSizesAcrossTwoSplitters)
{
    SplitterWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int a = SplitterWindow::Total(window.first), b = SplitterWindow::Total(window.second);
    ASSERT_GT(a, 300);
    ASSERT_GT(b, 300);

    Info info; // four sizes
    info.splitterSizes = {100, a - 100, 50, 70};
    const std::vector<int> five = {1, 1, 1, 1, b - 120};

    // Four saved sizes, five defaults: the fifth pane gets defaults[4].
    UI_WindowState::Get()->LoadSplitterSizes(info, &window, five, false);
    EXPECT_EQ(window.first->sizes(), QList<int>({100, a - 100}));
    EXPECT_EQ(window.second->sizes(), QList<int>({50, 70, b - 120}));

    // Four defaults: the second splitter gets two values for three panes.
    UI_WindowState::Get()->LoadSplitterSizes(info, &window, {1, 1, 1, 1}, false);
    const QList<int> second = window.second->sizes();
    EXPECT_EQ(window.first->sizes(), QList<int>({100, a - 100}));
    EXPECT_NEAR(second[0] * 70.0 / second[1], 50.0, 2.0);
    EXPECT_LT(second[2], second[0]);

    // useDefaults takes the defaults over the record.
    UI_WindowState::Get()->LoadSplitterSizes(info, &window, {a - 200, 200, b - 120, 60, 60}, true);
    EXPECT_EQ(window.first->sizes(), QList<int>({a - 200, 200}));
    EXPECT_EQ(window.second->sizes(), QList<int>({b - 120, 60, 60}));

    // A list ending with -1: that pane gets the full length, then the toolkit scales.
    Info rest;
    rest.splitterSizes = {100, -1};
    UI_WindowState::Get()->LoadSplitterSizes(rest, &window, {}, false);
    const QList<int> scaled = window.first->sizes();
    EXPECT_NEAR(scaled[0], 100.0 * a / (100 + window.first->width()), 2.0);
    EXPECT_EQ(scaled[0] + scaled[1], a);
    EXPECT_EQ(window.second->sizes(), QList<int>({b - 120, 60, 60})); // no values: unchanged

    // Saving never changes the length: four entries keep four, six keep their last.
    Info saved;
    UI_WindowState::Get()->SaveSplitterSizes(saved, &window);
    EXPECT_EQ(saved.splitterSizes, (std::vector<int>{scaled[0], scaled[1], b - 120, 60}));
    saved.splitterSizes = {0, 0, 0, 0, 0, 9};
    UI_WindowState::Get()->SaveSplitterSizes(saved, &window);
    EXPECT_EQ(saved.splitterSizes, (std::vector<int>{scaled[0], scaled[1], b - 120, 60, 60, 9}));
}

TEST_F(WindowState, MdiWindowsAreMeasuredAndPlacedByTheirFrame)
{
    QMdiArea area;
    area.resize(800, 600);
    auto* inner = new QLabel("doc");
    QMdiSubWindow* frame = area.addSubWindow(inner);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_TRUE(UI_WindowState::IsMDIWindow(inner));
    EXPECT_FALSE(UI_WindowState::IsMDIWindow(frame));
    EXPECT_FALSE(UI_WindowState::IsMDIWindow(&area));

    frame->setGeometry(40, 60, 300, 200);
    Info info;
    UI_WindowState::Get()->SaveState(info, inner, false);
    EXPECT_EQ(info.rect, QRect(40, 60, 300, 200));
    EXPECT_EQ(info.visibility, UI_WindowState::kNormal);

    info.rect = QRect(100, 120, 250, 150);
    UI_WindowState::Get()->LoadGeometry(info, inner, 0, 0, 10, 10, false);
    EXPECT_EQ(frame->geometry(), QRect(100, 120, 250, 150));
    EXPECT_TRUE(frame->isHidden());
    UI_WindowState::Get()->LoadVisibility(info, inner, UI_WindowState::kNormal, false);
    EXPECT_TRUE(frame->isVisible());

    // A maximised sub-window: recorded normal and maximised again.
    frame->showMaximized();
    Info max;
    UI_WindowState::Get()->SaveState(max, inner, true);
    EXPECT_EQ(max.visibility, UI_WindowState::kMaximized);
    EXPECT_TRUE(frame->isMaximized());
    const QRect ref = UI_WindowState::ReferenceRect(frame);
    int x = 100, y = 120, w = 250, h = 150;
    UI_WindowState::RelativePosFromAbsolutePos(x, y, w, h, ref);
    EXPECT_EQ(max.rect, QRect(x, y, w, h));
}

} // namespace

#include "test_WindowStates.moc"
