// The toolkit window in a real top-level window on the X server: the event
// table with its capture rules, the wheel, painting, the repeat timer,
// teardown, scroll bars, buttons, context menus and the toolbox's pixels.

#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "support/WaitFor.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Buttons.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/toolkit/TL_Menu.h"
#include "timeline/toolkit/TL_ScrollBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the toolkit window, its widget and its controls with Qt events and grabbed pixels. A
// recording window logs its callbacks as short strings, except timer ticks, which it keeps as
// intervals and times, and tests compare the log so that order and arguments both count. The
// window and its implementation exist from SetUp, but the Qt widget only from Create, so a test
// can attach native bars and buttons beforehand. Menus and modal dialogs block their caller, so
// the tests queue a single-shot timer that acts on them from inside.
struct Capture : TL_GenericVisualControl {
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

struct RecWindow : TL_BasicWindow {
    std::vector<std::string> log;
    // Returned from a left press and so becomes the capture control; null means the press captures
    // nothing.
    TL_VisualControl* toCapture = nullptr;
    // The paint, fill and tick hooks are optional; an empty one is skipped and the callback is
    // only recorded.
    std::function<void(TL_GraphicToolbox*, const UT_Rect&)> paint;
    std::function<void(TL_Menu&)> fill;
    std::function<void()> tick;
    std::vector<int> tickIntervals;
    std::vector<qint64> tickTimes;
    QElapsedTimer clock;

    static std::string cap(TL_VisualControl* c) { return c ? " cap" : " nocap"; }
    void add(const std::string& s) { log.push_back(s); }
    TL_QTWindowWidget* widget() const
    {
        // The cast holds because the tests give each recording window a TL_BasicWindowQT.
        return static_cast<TL_BasicWindowQT*>(GetImplementation())->GetQTWindow();
    }

    void OnSizeChanged() override { add("size"); }
    void OnPaint(TL_GraphicToolbox* t, const UT_Rect& a) override
    {
        add("paint " + std::to_string(a.Left()) + "," + std::to_string(a.Top()) + "," + std::to_string(a.Right()) +
            "," + std::to_string(a.Bottom()));
        if (paint)
            paint(t, a);
    }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags) override
    {
        add("down " + std::to_string(x) + "," + std::to_string(y));
        return toCapture;
    }
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags) override
    {
        add("right " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags, TL_VisualControl* c) override
    {
        add("up " + std::to_string(x) + "," + std::to_string(y) + cap(c));
    }
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags) override
    {
        add("double " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags, TL_VisualControl* c) override
    {
        add("move " + std::to_string(x) + "," + std::to_string(y) + cap(c));
    }
    void OnMouseTimer(int, int, PL_Keyboard::Flags, TL_VisualControl*) override
    {
        // Recorded before the hook runs, since the hook may stop or restart the timer and so
        // change the interval.
        tickIntervals.push_back(widget()->GetTimerInterval());
        tickTimes.push_back(clock.elapsed());
        if (tick)
            tick();
    }
    void OnMouseWheel(int, int, int delta, int orientation, PL_Keyboard::Flags flags) override
    {
        add("wheel " + std::to_string(delta) + " " + std::to_string(orientation) +
            (flags.IsCommandPressed() ? " command" : ""));
    }
    void OnExternalDrop(unsigned long a) override { add("external " + std::to_string(a)); }
    void FillMenu(TL_Menu& m, int x, int y) override
    {
        add("fill " + std::to_string(x) + "," + std::to_string(y));
        if (fill)
            fill(m);
    }
    void ExecuteMenuCommand(int id) override { add("command " + std::to_string(id)); }
    void CloseMenu() override { add("close"); }
};

class WindowToolkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = std::make_unique<QWidget>();
        top->resize(420, 320);
        window = std::make_unique<RecWindow>();
        // Owned by the window once set. Bars and buttons can get their implementations from it
        // before any widget exists.
        impl = new TL_BasicWindowQT;
        window->SetImplementation(impl);
    }
    void Create()
    {
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        widget->setGeometry(10, 10, 400, 300);
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        // Lets the first sizes and paints arrive and then drops them, so each test starts with an
        // empty log.
        QTest::qWait(50);
        window->log.clear();
    }
    void TearDown() override
    {
        // The window goes first and takes the implementation along, while the widget stays with
        // its parent until top is reset. Both resets do nothing if a test has already emptied the
        // pointer.
        window.reset();
        top.reset();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, at, widget->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(widget, &e);
    }
    // Returns whether the widget took the event; false means it was left to Qt. In the angle, y is
    // the vertical wheel and x the horizontal one, and 120 is one notch.
    bool wheel(QPoint angle, Qt::KeyboardModifiers mods)
    {
        QWheelEvent e(QPointF(50, 60), QPointF(widget->mapToGlobal(QPoint(50, 60))), QPoint(), angle, Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        // Cleared first, so that a true result can come only from the handling.
        e.setAccepted(false);
        QApplication::sendEvent(widget, &e);
        return e.isAccepted();
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping empties the window's log, so each call returns just what came since the one
        // before.
        out.swap(window->log);
        // Paints and sizes come whenever the server asks; the table is about input.
        std::erase_if(out, [](const std::string& s) { return s.rfind("paint", 0) == 0 || s == "size"; });
        return out;
    }

    std::unique_ptr<QWidget> top;
    std::unique_ptr<RecWindow> window;
    TL_BasicWindowQT* impl = nullptr;
    TL_QTWindowWidget* widget = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(WindowToolkit, EventTableCaptureAndRelease)
{
    Create();
    Capture control;
    window->toCapture = &control;
    EXPECT_EQ(widget->objectName(), QString("Window"));

    mouse(QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(widget->GetCaptureControl(), &control);
    EXPECT_TRUE(widget->hasFocus());
    mouse(QEvent::MouseMove, {20, 22}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {20, 22}, Qt::NoButton, Qt::LeftButton); // same place: not delivered
    window->StartTimer();
    // Waits for a tick during the capture. Ticks write no log entry, so the comparison below is
    // not disturbed by how many came.
    VZ_WAIT_TRUE(!window->tickIntervals.empty());
    window->StopTimer();
    // A right press during the operation is ignored, its release opens no menu.
    mouse(QEvent::MouseButtonPress, {25, 25}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {25, 25}, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(widget->GetCaptureControl(), &control);
    mouse(QEvent::MouseButtonRelease, {-5, -7}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(widget->GetCaptureControl(), nullptr);
    // A negative x is reported as 0 while y passes through: the release at -5,-7 arrives as 0,-7.
    // The repeated move and the right button leave no entry.
    EXPECT_EQ(take(), (Log{"down 10,12", "move 20,22 cap", "up 0,-7 cap"}));

    // A lost release: a move without the left button ends the capture first.
    mouse(QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {31, 30}, Qt::NoButton, Qt::NoButton);
    // The capture ends without an "up" entry: the log goes straight from the press to a move that
    // has no capture control.
    EXPECT_EQ(widget->GetCaptureControl(), nullptr);
    mouse(QEvent::MouseButtonDblClick, {31, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(take(), (Log{"down 30,30", "move 31,30 nocap", "double 31,30"}));
}

TEST_F(WindowToolkit, RightReleaseOpensTheMenuAtTheLastPosition)
{
    Create();
    window->fill = [](TL_Menu&) {};
    mouse(QEvent::MouseButtonPress, {40, 41}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {44, 45}, Qt::NoButton, Qt::RightButton);
    // The release below runs the menu's own event loop and returns only once the menu closes, so
    // the closing has to be queued before it.
    QTimer::singleShot(100, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    mouse(QEvent::MouseButtonRelease, {60, 60}, Qt::RightButton, Qt::NoButton);
    // The menu opens at 44,45, where the last move was, and not at the release's 60,60.
    EXPECT_EQ(take(), (Log{"right 40,41", "move 44,45 nocap", "fill 44,45", "close"}));
}

TEST_F(WindowToolkit, WheelGoesToTheWindowOrPagesTheFirstBarOfItsOrientation)
{
    // Orientation 0 is horizontal and 1 vertical. The second vertical bar is there to show that
    // only the first one is paged.
    TL_ScrollBar horizontal(nullptr, 0), vertical(nullptr, 1), vertical2(nullptr, 1);
    horizontal.SetImplementation(impl->CreateScrollBarImplementation());
    vertical.SetImplementation(impl->CreateScrollBarImplementation());
    vertical2.SetImplementation(impl->CreateScrollBarImplementation());
    Create();
    vertical.SetPosition(380, 0);
    vertical.SetSize(16, 280);
    // With a range of 1000 and a bar size of 100, one wheel notch moves the position by 100.
    vertical.SetRange(1000);
    vertical.SetBarSize(100);
    vertical2.SetRange(1000);
    vertical2.SetBarSize(100);
    int notified = 0;
    // A notification with code 0 adds 1 and any other code adds 1000, so a wrong code cannot pass
    // as a right count.
    struct Count : TL_Listener {
        int* n;
        explicit Count(int* p) : n(p) {}
        void OnNotified(TL_Notifier*, int code) override { *n += code == 0 ? 1 : 1000; }
    } counter(&notified);
    vertical.AddListener(counter);

    EXPECT_TRUE(wheel({0, -120}, Qt::ControlModifier));
    // Ctrl alone sends the wheel to the window, with 2 for vertical and 1 for horizontal, and
    // moves no bar.
    EXPECT_EQ(take(), (Log{"wheel -120 2 command"}));
    EXPECT_TRUE(wheel({0, -120}, Qt::NoModifier));
    EXPECT_EQ(vertical.GetScrollPosition(), 100);
    EXPECT_EQ(vertical2.GetScrollPosition(), 0);
    EXPECT_TRUE(wheel({0, -120}, Qt::ShiftModifier));
    // Shift does not stop the paging: 100 becomes 200, and the notch back returns it to 100.
    EXPECT_EQ(vertical.GetScrollPosition(), 200);
    EXPECT_TRUE(wheel({0, 120}, Qt::NoModifier));
    EXPECT_EQ(vertical.GetScrollPosition(), 100);
    // Three pages gave three notifications; the Ctrl wheel gave none.
    EXPECT_EQ(notified, 3);
    // Ctrl with another modifier is not the Command-wheel.
    EXPECT_TRUE(wheel({0, 120}, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(vertical.GetScrollPosition(), 0);
    // No horizontal bar has a range: paging it moves nothing but still takes the event.
    EXPECT_TRUE(wheel({-120, 0}, Qt::NoModifier));
    // Paging happens without a call to the window's wheel callback, so nothing was logged since
    // the Ctrl wheel.
    EXPECT_EQ(take(), Log{});
}

TEST_F(WindowToolkit, WheelWithoutAMatchingBarIsLeftToQt)
{
    Create();
    // This window has no bars, so an unmodified wheel has nowhere to go, while the Ctrl wheel
    // below needs no bar.
    EXPECT_FALSE(wheel({0, -120}, Qt::NoModifier));
    EXPECT_TRUE(wheel({-120, 0}, Qt::ControlModifier));
    EXPECT_EQ(take(), (Log{"wheel -120 1 command"}));
}

TEST_F(WindowToolkit, PendingDirtyRectangleIsPainted)
{
    Create();
    // The first paints must be through before the pending rectangle can be tested from an empty
    // start.
    VZ_WAIT_EQ(widget->GetPendingDirtyRect(), UT_Rect(0, 0, 0, 0));
    window->log.clear();
    // An empty region with nothing pending paints nothing.
    QPaintEvent empty(QRegion{});
    QApplication::sendEvent(widget, &empty);
    EXPECT_TRUE(window->log.empty());

    impl->Invalidate(UT_Rect(10, 20, 50, 40));
    impl->Invalidate(UT_Rect(5, 30, 60, 35));
    // Invalidated areas grow into one enclosing rectangle: left min(10, 5) = 5, top min(20, 30) =
    // 20, right max(50, 60) = 60, bottom max(40, 35) = 40.
    EXPECT_EQ(widget->GetPendingDirtyRect(), UT_Rect(5, 20, 60, 40));
    // The event's own region is empty, so the painted area can come only from the pending
    // rectangle, which painting then clears.
    QPaintEvent pending(QRegion{});
    QApplication::sendEvent(widget, &pending);
    ASSERT_FALSE(window->log.empty());
    EXPECT_EQ(window->log.front(), "paint 5,20,60,40");
    EXPECT_EQ(widget->GetPendingDirtyRect(), UT_Rect(0, 0, 0, 0));

    window->log.clear();
    widget->resize(300, 200);
    // Right and bottom name the last pixel, not the size: 300 by 200 gives 299,199.
    EXPECT_EQ(impl->GetRectangleMask(), UT_Rect(0, 0, 299, 199));
    EXPECT_EQ(widget->GetPendingDirtyRect(), UT_Rect(0, 0, 299, 199));
    ASSERT_FALSE(window->log.empty());
    // Resizing a visible widget sends its event at once, so the size entry is already there, while
    // the paint follows later from the event loop.
    EXPECT_EQ(window->log.front(), "size");
    VZ_WAIT_TRUE(std::find(window->log.begin(), window->log.end(), "paint 0,0,299,199") != window->log.end());
}

TEST_F(WindowToolkit, TimerIntervalsStepDownAndEndOrRestartInsideTheTick)
{
    Create();
    window->tick = [this] {
        // Stopping on the nineteenth tick, from inside it, must prevent a twentieth.
        if (window->tickIntervals.size() == 19)
            window->StopTimer();
    };
    window->clock.start();
    window->StartTimer();
    window->StartTimer(); // already running: nothing
    VZ_WAIT_TRUE_T(window->tickIntervals.size() >= 19, 8000);
    // At the last interval of 10 ms a timer still running would tick several times in this wait
    // and lengthen the list.
    QTest::qWait(60);
    // The first step halves 400; then the interval falls by 25 down to 75, by 10 down to 15 and by
    // 1 down to 10, where it stays.
    EXPECT_EQ(window->tickIntervals,
              (std::vector<int>{400, 200, 175, 150, 125, 100, 75, 65, 55, 45, 35, 25, 15, 14, 13, 12, 11, 10, 10}));
    EXPECT_FALSE(widget->IsTimerRunning());
    EXPECT_GE(window->tickTimes[0], 390);
    // The third tick is due after 400 + 200 + 175 = 775 ms. Only lower bounds are checked, because
    // a busy machine can delay a tick but not bring it forward.
    EXPECT_GE(window->tickTimes[2], 770);

    // A start inside the tick restarts the sequence at 400 ms.
    window->tickIntervals.clear();
    window->tick = [this] {
        if (window->tickIntervals.size() == 2) {
            window->StopTimer();
            window->StartTimer();
        } else if (window->tickIntervals.size() == 3) {
            window->StopTimer();
        }
    };
    window->StartTimer();
    VZ_WAIT_TRUE_T(window->tickIntervals.size() >= 3, 4000);
    QTest::qWait(50);
    // Without the restart the third interval would be 175.
    EXPECT_EQ(window->tickIntervals, (std::vector<int>{400, 200, 400}));
}

TEST_F(WindowToolkit, TeardownLeavesAWidgetThatIgnoresEvents)
{
    Create();
    window->StartTimer();
    // A QPointer turns null when its object is deleted, so the assertion after the reset proves
    // that the widget survived.
    QPointer<TL_QTWindowWidget> kept = widget;
    window.reset(); // deletes the implementation; the widget stays with its Qt parent
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetImplementation(), nullptr);
    EXPECT_FALSE(kept->IsTimerRunning());
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {12, 10}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {12, 10}, Qt::LeftButton, Qt::NoButton);
    // A right release would normally open a menu; with no implementation behind the widget it must
    // do nothing.
    mouse(QEvent::MouseButtonRelease, {12, 10}, Qt::RightButton, Qt::NoButton);
    wheel({0, -120}, Qt::ControlModifier);
    kept->resize(200, 100);
    kept->update();
    // Longer than the first interval of 400 ms, so a timer left running would fire within it.
    QTest::qWait(450);
    EXPECT_EQ(kept->GetCaptureControl(), nullptr);

    // The other order: the widget goes first, the implementation stays usable.
    auto other = std::make_unique<RecWindow>();
    auto* impl2 = new TL_BasicWindowQT;
    other->SetImplementation(impl2);
    impl2->CreateQTWindow(top.get(), 1);
    // The implementation notices that its widget is gone and returns null for it. The calls that
    // follow must cope with having no widget.
    delete impl2->GetQTWindow();
    EXPECT_EQ(impl2->GetQTWindow(), nullptr);
    EXPECT_EQ(other->GetWidth(), 0);
    other->Invalidate();
    other->StartTimer();
    other.reset();
}

TEST_F(WindowToolkit, BarsSetSilentlyAndNotifyEveryThumbChange)
{
    TL_ScrollBar bar(nullptr, 0);
    bar.SetImplementation(impl->CreateScrollBarImplementation());
    auto* qt = static_cast<TL_ScrollBarQT*>(bar.GetImplementation());
    bar.SetBarSize(50); // before creation: lost
    Create();
    // The native bar is made by Create, so the pointer can be fetched only now.
    QScrollBar* q = qt->GetQScrollBar();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->orientation(), Qt::Horizontal);
    EXPECT_EQ(q->pageStep(), 10); // Qt's default: the early bar size was lost
    EXPECT_EQ(bar.GetOrientedWidth(), q->sizeHint().height());
    bar.SetPosition(0, 200);
    bar.SetSize(300, bar.GetOrientedWidth());
    int notified = 0;
    struct Count : TL_Listener {
        int* n;
        explicit Count(int* p) : n(p) {}
        void OnNotified(TL_Notifier*, int code) override { *n += code == 0 ? 1 : 1000; }
    } counter(&notified);
    bar.AddListener(counter);

    bar.SetRange(250);
    bar.SetBarSize(100);
    // The largest position is the range less the bar size: 250 - 100 = 150, to which the 500 set
    // below is cut.
    EXPECT_EQ(q->maximum(), 150);
    bar.SetScrollPosition(500);
    EXPECT_EQ(bar.GetScrollPosition(), 150);
    bar.SetRange(80);
    bar.SetBarSize(100);
    // A bar size above the range, 100 against 80, gives a maximum of 0 instead of a negative one
    // and pulls the position back to 0.
    EXPECT_EQ(q->maximum(), 0);
    EXPECT_EQ(bar.GetScrollPosition(), 0);
    // Ranges, sizes and positions set from code changed the value several times without a
    // notification.
    EXPECT_EQ(notified, 0);

    // Drag the thumb: every value change notifies.
    bar.SetRange(1000);
    bar.SetBarSize(100);
    bar.SetScrollIncrement(5);
    EXPECT_EQ(q->singleStep(), 5);
    int changes = 0;
    // Counts the changes independently of the toolkit, because how many a drag makes depends on
    // the style's geometry.
    QObject::connect(q, &QScrollBar::valueChanged, q, [&changes] { ++changes; });
    // The style needs the range, page step and position to work out where the thumb is. They are
    // copied by hand, as QScrollBar's own method for this is protected.
    QStyleOptionSlider option;
    option.initFrom(q);
    option.orientation = q->orientation();
    option.minimum = q->minimum();
    option.maximum = q->maximum();
    option.sliderPosition = q->sliderPosition();
    option.sliderValue = q->value();
    option.pageStep = q->pageStep();
    option.singleStep = q->singleStep();
    const QRect thumb = q->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, q);
    QPoint at = thumb.center();
    // The press must land on the thumb, since a press beside it would page the bar instead of
    // starting a drag.
    QTest::mousePress(q, Qt::LeftButton, {}, at);
    for (int i = 0; i < 4; ++i) {
        at += QPoint(20, 0);
        // The held left button is stated in the event because a scroll bar ignores moves without
        // it.
        QMouseEvent move(QEvent::MouseMove, at, q->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(q, &move);
    }
    QTest::mouseRelease(q, Qt::LeftButton, {}, at);
    EXPECT_GE(changes, 4);
    EXPECT_EQ(notified, changes);
    EXPECT_GT(bar.GetScrollPosition(), 0);
}

TEST_F(WindowToolkit, ButtonsToggleAndNotifyOnce)
{
    Create();
    TL_ImageButton image;
    image.SetBasicWindow(window.get());
    image.SetSize(20, 16);
    int notified = 0;
    struct Count : TL_Listener {
        int* n;
        explicit Count(int* p) : n(p) {}
        void OnNotified(TL_Notifier*, int code) override { *n += code == 0 ? 1 : 1000; }
    } counter(&notified);
    image.AddListener(counter);
    // A width of 20 covers x 0 to 19, so 20 is just outside and toggles nothing.
    EXPECT_EQ(image.OnLeftButtonDown(20, 5, PL_Keyboard::Flags(0)), nullptr);
    EXPECT_FALSE(image.GetState());
    EXPECT_EQ(notified, 0);
    // The last pixel inside 20 by 16. The press toggles at once and returns null, so no capture
    // follows and no release is needed.
    EXPECT_EQ(image.OnLeftButtonDown(19, 15, PL_Keyboard::Flags(0)), nullptr);
    EXPECT_TRUE(image.GetState());
    EXPECT_EQ(notified, 1);
    // The toggle marks the whole button for repainting, which is why it was given the window
    // above.
    EXPECT_EQ(widget->GetPendingDirtyRect(), UT_Rect(0, 0, 20, 16));
    image.OnLeftButtonDown(0, 0, PL_Keyboard::Flags(0));
    EXPECT_FALSE(image.GetState());
    EXPECT_EQ(notified, 2);

    TL_RadioButton radio;
    EXPECT_GT(radio.GetWidth(), 0);
    radio.AddListener(counter);
    radio.SetState(true);
    // Setting the state from code is silent; only a press notifies.
    EXPECT_EQ(notified, 2);
    // The radio button does not test the position, unlike the image button: 500,500 still toggles
    // it.
    radio.OnLeftButtonDown(500, 500, PL_Keyboard::Flags(0));
    EXPECT_FALSE(radio.GetState());
    EXPECT_EQ(notified, 3);
}

namespace {
// Keeps the text of each message, so the error of the undefined action can be compared word for
// word.
struct MessageCatcher : UT_MessageHandler {
    std::vector<UT_String> texts;
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        texts.push_back(text);
        return 0;
    }
};
} // namespace

TEST_F(WindowToolkit, MenusReportPlainEntriesAndRunActions)
{
    Create();
    UI_Accelerators accelerators;
    auto* action = new GUT_Action(QStringLiteral("Copy Cells"), QKeySequence(), top.get(), "copy");
    // Registers the action under the name that a menu item gives to refer to it.
    accelerators.Add(QStringLiteral("OnTimelineCopy"), UI_Accelerators::Global, QStringLiteral("Edit"),
                     QStringLiteral("Copy"), action);
    TL_BasicWindowQT::SetAccelerators(&accelerators);
    int actionRuns = 0;
    QObject::connect(action->GetQAction(), &QAction::triggered, top.get(), [&actionRuns] { ++actionRuns; });

    // An item carries either a number, reported as a command, or the name of a registered action.
    // The one numbered 10 gets no text, to show what the menu puts in its place.
    TL_SimpleMenuItem seven(7), grey(8), unnamed(10), nine(9), copy(UT_String("OnTimelineCopy"));
    seven.m_text = UT_String("Seven");
    seven.m_checked = true;
    grey.m_text = UT_String("Grey");
    grey.m_disabled = true;
    nine.m_text = UT_String("Nine");
    TL_Menu sub(UT_String("More")), greySub(UT_String("Off"));
    sub.AddItem(nine);
    greySub.m_disabled = true;
    window->fill = [&](TL_Menu& m) {
        m.AddItem(seven);
        m.AddItem(TL_MenuSeparator::GetGlobalInstance());
        m.AddItem(grey);
        m.AddItem(TL_MenuSeparator::GetGlobalInstance());
        m.AddItem(unnamed);
        m.AddItem(TL_MenuSeparator::GetGlobalInstance());
        m.AddItem(sub);
        m.AddItem(greySub);
        m.AddItem(copy);
    };
    seven.m_text = UT_String("Seven!"); // the caller's item: changed before showing
    QStringList shown;
    // These start with values that the checks reject, so the test fails if the timer finds no
    // menu.
    int separators = -1;
    bool greyEnabled = true, greySubEnabled = true, sevenChecked = false;
    // Fires inside the menu's event loop, started by the right release further down.
    QTimer::singleShot(150, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        separators = 0;
        for (QAction* a : popup->actions()) {
            if (a->isSeparator()) {
                ++separators;
                continue;
            }
            shown << a->text();
            if (a->text() == "Grey")
                greyEnabled = a->isEnabled();
            if (a->text() == "Off")
                greySubEnabled = a->isEnabled();
            if (a->text() == "Seven!")
                sevenChecked = a->isChecked();
        }
        for (QAction* a : popup->actions()) {
            // Triggered through the submenu without opening it; the entry there is number 9, which
            // the log shows as "command 9".
            if (a->menu() && a->text() == "More")
                a->menu()->actions().front()->trigger();
        }
        // Triggering an action from code does not close the menu, so it has to be closed for the
        // release to return.
        popup->close();
    });
    mouse(QEvent::MouseButtonPress, {40, 41}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {40, 41}, Qt::RightButton, Qt::NoButton);
    // The last entry shows the action's own text, "Copy Cells", and not the "Copy" given at
    // registration.
    EXPECT_EQ(shown, (QStringList{"Seven!", "Grey", "***Missing text***", "More", "Off", "Copy Cells"}));
    EXPECT_EQ(separators, 3);
    EXPECT_FALSE(greyEnabled);
    EXPECT_FALSE(greySubEnabled);
    EXPECT_TRUE(sevenChecked);
    EXPECT_EQ(take(), (Log{"right 40,41", "fill 40,41", "command 9", "close"}));

    // An action entry runs the action, reporting no command.
    window->fill = [&](TL_Menu& m) { m.AddItem(copy); };
    QTimer::singleShot(150, [] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            popup->actions().front()->trigger();
            popup->close();
        }
    });
    // A release alone is enough to open the menu; it uses the position known from the earlier
    // press, 40,41.
    mouse(QEvent::MouseButtonRelease, {40, 41}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(actionRuns, 1);
    EXPECT_EQ(take(), (Log{"fill 40,41", "close"}));

    // An undefined action abandons the menu with the error.
    MessageCatcher catcher;
    // Declared after the catcher and so destroyed before it.
    UT_MsgHandlerSetter setter(&catcher);
    TL_SimpleMenuItem missing(UT_String("NoSuchAction"));
    window->fill = [&](TL_Menu& m) {
        m.AddItem(seven);
        m.AddItem(missing);
    };
    mouse(QEvent::MouseButtonRelease, {40, 41}, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(catcher.texts.size(), 1u);
    EXPECT_EQ(catcher.texts[0], UT_String("Menu element with undefined action \"NoSuchAction\""));
    // There is a "fill" but no "close": the menu was given up before it was shown, which is also
    // why no timer is queued to close it.
    EXPECT_EQ(take(), (Log{"fill 40,41"}));
    // The setting is static, shared by all windows, and must not keep pointing at this test's
    // local object.
    TL_BasicWindowQT::SetAccelerators(nullptr);
}

TEST_F(WindowToolkit, ToolboxPixelsInAGrab)
{
    Create();
    window->paint = [](TL_GraphicToolbox* t, const UT_Rect&) {
        // A white ground gives every probed pixel a known colour where nothing else is drawn.
        t->DrawSolidRectangle(0, 0, 400, 300, 0xFFFFFF);
        t->DrawSolidRectangle(10, 10, 20, 20, 255);               // pure red
        // Red is the low byte and blue the high one: 12895487 is 0xC4C4FF, so blue 196, green 196,
        // red 255. In the same way the 0xFF0000 line below comes out blue.
        t->DrawSolidRectangle(40, 10, 20, 20, 12895487);          // 255, 196, 196
        t->DrawBox(100, 10, 50, 2, 0, 0xFF0000, 0, true, true, true, true, 0); // 2 px high: nothing
        // Ticks without a left edge: at 200, 210, 220 (35 / 10 = 3); with one: from 210.
        t->DrawBox(200, 50, 35, 10, 0xFFFFFF, 0xC0C0C0, 0, false, true, true, true, 10);
        t->DrawBox(200, 80, 35, 10, 0xFFFFFF, 0xC0C0C0, 0, true, true, true, true, 10);
        t->DrawLine(300, 100, 40000, 100, 0xFF0000);               // clamped, still drawn
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        TL_GraphicToolbox::ComputeTextDimensions(10, UT_String("Layer"), w1, h1, 0);
        TL_GraphicToolbox::ComputeTextDimensions(10, UT_String("Layer"), w2, h2, TL_GraphicToolbox::kItalic);
        // Italic text must measure wider than plain. If it does not, this green square covers the
        // pixel probed at 5,295 and the check for white fails.
        if (w2 <= w1)
            t->DrawSolidRectangle(0, 290, 10, 10, 0x00FF00); // marks a failure
        EXPECT_EQ(t->GetFaceColor(), 0xE5E5E5ul);
        EXPECT_EQ(t->GetShadowColor(), 0x727272ul);
        EXPECT_EQ(t->GetDarkShadowColor(), 0x4C4C4Cul);
        EXPECT_EQ(t->GetHilightColor(), 0xFFFFFFul);
    };
    widget->update();
    QTest::qWait(100);
    // Grabbing renders the widget again, so the paint hook and the checks inside it run once more
    // here.
    const QImage grab = widget->grab().toImage();
    // A grab of another width would mean scaled pixels, and the coordinates below would miss their
    // targets.
    ASSERT_EQ(grab.width(), 400);
    EXPECT_EQ(grab.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(grab.pixelColor(45, 15), QColor(255, 196, 196));
    EXPECT_EQ(grab.pixelColor(120, 10), QColor(255, 255, 255));
    EXPECT_EQ(grab.pixelColor(5, 295), QColor(255, 255, 255));
    const QColor black(0, 0, 0), face(192, 192, 192);
    // Bottom edge at y 59, ticks two pixels above it.
    EXPECT_EQ(grab.pixelColor(200, 57), black);
    EXPECT_EQ(grab.pixelColor(210, 57), black);
    EXPECT_EQ(grab.pixelColor(220, 57), black);
    // Only three ticks fit into a width of 35, so there is none at 230.
    EXPECT_EQ(grab.pixelColor(230, 57), face);
    EXPECT_EQ(grab.pixelColor(215, 57), face);
    EXPECT_EQ(grab.pixelColor(210, 87), black);
    EXPECT_EQ(grab.pixelColor(220, 87), black);
    EXPECT_EQ(grab.pixelColor(200, 87), QColor(255, 255, 255)); // left edge, light
    // The right edge is at 200 + 35 - 1 = 234.
    EXPECT_EQ(grab.pixelColor(234, 55), black);                 // right edge, dark
    EXPECT_EQ(grab.pixelColor(399, 100), QColor(0, 0, 255));
}

#include "timeline/toolkit/TL_Selectors.h"

TEST_F(WindowToolkit, PlayheadPixelsAtCellWidths4_8And20)
{
    Create();
    TL_CurrentFrameSelector s4, s8, s20;
    TL_DragSelector base;
    // Each selector gets its own y, 30 pixels from the next, so one grab holds all four.
    struct Row {
        TL_DragSelector* s;
        int cw, y;
    } rows[] = {{&s4, 4, 0}, {&s8, 8, 30}, {&s20, 20, 60}, {&base, 8, 90}};
    for (const Row& r : rows) {
        r.s->SetSize(300, 20);
        r.s->SetPosition(0, r.y);
        r.s->SetCellWidth(r.cw);
        r.s->SetMaxCellIndex(50);
        // All stand on cell 2, which starts at twice the cell width: 8, 16 and 40.
        r.s->SetCursorPosition(2, false);
    }
    window->paint = [&](TL_GraphicToolbox* t, const UT_Rect&) {
        t->DrawSolidRectangle(0, 0, 400, 300, 0xFFFFFF);
        for (const Row& r : rows)
            r.s->Draw(t, 0, 0, 0, 0, 300, 20);
    };
    widget->update();
    QTest::qWait(100);
    const QImage g = widget->grab().toImage();
    const QColor white(255, 255, 255), red(255, 0, 0), light(255, 196, 196), dark(128, 0, 0);
    // At widths 8 and 20 the marker is 7 pixels wide and centred in its cell: (20 - 7) / 2 = 6
    // puts the left edge at 40 + 6 = 46, and (8 - 7) / 2 = 0 leaves it at 16. At width 4 it
    // shrinks to 3 pixels.
    struct Probe {
        int x, y;
        QColor c;
    } probes[] = {
        // width 4: L 8, R 10, tip 9: three pixels from the cell's left edge
        {7, 5, white}, {8, 5, light}, {9, 5, red}, {10, 5, dark}, {11, 5, white}, {9, 0, light},
        // width 8: L 16, R 22, tip 19
        {15, 40, white}, {16, 40, light}, {19, 40, red}, {22, 40, dark}, {23, 40, white}, {17, 30, light},
        {19, 49, dark}, {20, 49, dark},
        // width 20: L 46 (6 into the cell), R 52, tip 49
        {45, 65, white}, {46, 65, light}, {49, 68, red}, {52, 65, dark}, {53, 65, white},
        // the base selector draws nothing
        {19, 95, white},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(g.pixelColor(p.x, p.y), p.c) << p.x << "," << p.y;

    // Moving the playhead invalidates its old and new cells.
    s8.SetBasicWindow(window.get());
    // Lets waiting paints finish, so the rectangle read below holds the move alone.
    QTest::qWait(50);
    s8.SetCursorPosition(5, true);
    // One rectangle spans both cells: cell 2 starts at 2 * 8 = 16, cell 5 ends at 6 * 8 = 48, and
    // the selector's rows run from 30 to 50.
    EXPECT_EQ(widget->GetPendingDirtyRect(), UT_Rect(16, 30, 48, 50));
}

#include <QPushButton>

TEST_F(WindowToolkit, NativePushButtonAndCursors)
{
    TL_NativeVisualControl control;
    control.SetImplementation(impl->CreateButtonImplementation());
    auto* qt = static_cast<TL_ButtonQT*>(control.GetImplementation());
    // Name, size, position and enabled state are given before the native button exists and must be
    // kept until Create makes it; the checks after it find them all applied.
    qt->SetName(UT_String("Extra"));
    control.SetSize(30, 20);
    control.SetPosition(5, 6);
    qt->Activate(false);
    EXPECT_FALSE(qt->IsPushed());
    Create();
    QPushButton* button = qt->GetQButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isFlat());
    EXPECT_EQ(button->objectName(), QString("Extra"));
    // The native button comes out one pixel larger each way than the 30 by 20 asked for.
    EXPECT_EQ(button->geometry(), QRect(5, 6, 31, 21));
    EXPECT_FALSE(button->isEnabled());
    qt->Activate(true);
    int notified = 0;
    struct Count : TL_Listener {
        int* n;
        explicit Count(int* p) : n(p) {}
        void OnNotified(TL_Notifier*, int code) override { *n += code == 0 ? 1 : 1000; }
    } counter(&notified);
    control.AddListener(counter);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(notified, 1);
    // The control reports no width although a size was set, so the button's extent has to be read
    // from the Qt button.
    EXPECT_EQ(control.GetWidth(), 0);

    // Only the left-right cursor changes the pointer; other values leave it.
    widget->setCursor(Qt::CrossCursor);
    impl->ChangeCursor(static_cast<TL_BasicWindowImplementation::Cursor>(3));
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    impl->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
    EXPECT_NE(widget->cursor().shape(), Qt::CrossCursor);

    // Tool tips: a text sets, null clears; types added after creation change nothing.
    const UT_String tip("Frame 12");
    window->ShowToolTip(&tip);
    EXPECT_EQ(widget->toolTip(), QString("Frame 12"));
    window->ShowToolTip(nullptr);
    EXPECT_TRUE(widget->toolTip().isEmpty());
}

#include <QIntValidator>
#include <QLineEdit>

TEST_F(WindowToolkit, IntegerPromptIsLimitedToItsRange)
{
    Create();
    // Both stay at -1 if the timer finds no dialog or no validator. The local top hides the
    // fixture's widget of the same name from here on.
    int bottom = -1, top = -1;
    // The prompt is modal and blocks the call below, so the typing is queued beforehand and runs
    // inside it.
    QTimer::singleShot(150, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("value") : nullptr;
        if (!edit)
            return;
        if (const auto* v = qobject_cast<const QIntValidator*>(edit->validator())) {
            bottom = v->bottom();
            top = v->top();
        }
        // Selecting the text makes the typed 42 replace the value shown instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, "42");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Passed in as the starting value and overwritten with the number typed once Return accepts
    // the dialog.
    int value = 7;
    EXPECT_TRUE(window->ShowIntegerInputDialog(UT_String("Change Duration"), UT_String("Enter the New Duration:"), 1,
                                               16000, value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(bottom, 1);
    EXPECT_EQ(top, 16000);
}
