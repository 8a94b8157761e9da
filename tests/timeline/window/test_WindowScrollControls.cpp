// Viewports and scroll controls in a real window: automatic scrolling by the
// repeat timer during a capture and during a drag without capture, the layout
// with a left-bottom control, bars and viewport kept in step.

#include "support/WaitFor.h"

#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_ScrollControls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Puts a scroll control in a real window and checks that mouse capture, the repeat timer, the bars
// and the viewport work together. Events sent to the widget pass through a forwarding window to
// the scroll control and reach the recording content in content coordinates, with the scroll
// offset added. A listener counts the notifications and checks on each that bar and viewport
// positions agree. Tests call Create first: it builds the widgets, sets a 400 by 300 viewport and
// attaches the listener last.
struct Content : TL_GenericVisualControl {
    std::vector<std::pair<int, int>> presses, ticks;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags) override
    {
        presses.push_back({x, y});
        return this;
    }
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags, TL_VisualControl*) override { ticks.push_back({x, y}); }
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// Sits left of the horizontal bar. It captures itself when pressed, so a test can tell a press
// routed here from one that went to the content.
struct Corner : TL_GenericVisualControl {
    int presses = 0;
    TL_VisualControl* OnLeftButtonDown(int, int, PL_Keyboard::Flags) override
    {
        ++presses;
        return this;
    }
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// Forwards the mouse callbacks unchanged, which works because the scroll control fills the window
// from its origin and so shares its coordinates.
struct ScrollWindow : TL_BasicWindow {
    TL_ScrollVisualControl scroll;
    void OnSizeChanged() override { scroll.SetSize(GetWidth(), GetHeight()); }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags f) override
    {
        return scroll.OnLeftButtonDown(x, y, f);
    }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags f, TL_VisualControl* c) override
    {
        scroll.OnLeftButtonUp(x, y, f, c);
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags f, TL_VisualControl* c) override
    {
        scroll.OnMouseMove(x, y, f, c);
    }
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags f, TL_VisualControl* c) override
    {
        scroll.OnMouseTimer(x, y, f, c);
    }
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags f, TL_VisualControl* c) override
    {
        scroll.OnContinueMouseOperation(x, y, f, c);
    }
    void OnPauseMouseOperation(TL_VisualControl* c) override { scroll.OnPauseMouseOperation(c); }
    void OnExternalDrop(unsigned long) override {}
};

// The scroll pointer must be set before this is added as a listener, since each notification uses
// it.
struct Watch : TL_Listener {
    TL_ScrollVisualControl* scroll = nullptr;
    int calls = 0;
    int automatic = 0;
    void OnNotified(TL_Notifier*, int code) override
    {
        EXPECT_EQ(code, 0);
        ++calls;
        // Separates timer scrolling from bar moves by the user: after an automatic scroll this
        // count equals calls, after bar actions it stays 0.
        if (scroll->IsInAutomaticScroll())
            ++automatic;
        EXPECT_EQ(scroll->GetXScrollPosition(), scroll->GetViewport().GetXPortionPosition());
        EXPECT_EQ(scroll->GetYScrollPosition(), scroll->GetViewport().GetYPortionPosition());
    }
};

class WindowScrollControls : public ::testing::Test {
protected:
    void Create(TL_VisualControl* leftBottom = nullptr)
    {
        top = std::make_unique<QWidget>();
        window = std::make_unique<ScrollWindow>();
        impl = new TL_BasicWindowQT;
        // The window owns the implementation from here and deletes it, so impl must not be used
        // once window is reset.
        window->SetImplementation(impl);
        // Larger than the viewport both ways, which leaves 1000 - 400 = 600 to scroll across and
        // 600 - 300 = 300 down.
        content.SetSize(1000, 600);
        window->scroll.SetReference(&content);
        window->scroll.SetBasicWindow(window.get());
        if (leftBottom)
            window->scroll.SetLeftBottomControl(leftBottom);
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        // The thickness comes from the native bars' size hint, so it is read only after they exist
        // and then added to the wanted viewport size.
        vb = window->scroll.GetVerticalBar().GetOrientedWidth();
        hb = window->scroll.GetHorizontalBar().GetOrientedWidth();
        ASSERT_GT(vb, 0);
        ASSERT_GT(hb, 0);
        // A viewport of 400 by 300.
        widget->setGeometry(0, 0, 400 + vb, 300 + hb);
        top->resize(400 + vb, 300 + hb);
        window->scroll.UpdateFromContentSize();
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        watch.scroll = &window->scroll;
        // Attached last, so whatever the layout does during creation is not counted and calls
        // starts at 0.
        window->scroll.AddListener(watch);
    }
    // The event is handled before this returns, so its effects can be checked on the next line.
    // The first button is the one that changed, none for a move; the second argument holds those
    // still down afterwards.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
    void TearDown() override
    {
        // The window goes first, while the content and listener it refers to are still alive as
        // fixture members; the Qt widget belongs to top and goes with it.
        window.reset();
        top.reset();
    }

    Content content;
    Watch watch;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<ScrollWindow> window;
    TL_BasicWindowQT* impl = nullptr;
    TL_QTWindowWidget* widget = nullptr;
    int vb = 0, hb = 0;
};

} // namespace

TEST_F(WindowScrollControls, AutomaticScrollDuringACaptureStopsAtTheContentEnd)
{
    Create();
    TL_PortionVisualControl& viewport = window->scroll.GetViewport();
    EXPECT_EQ(viewport.GetWidth(), 400);
    EXPECT_EQ(viewport.GetHeight(), 300);
    window->scroll.SetXScrollPosition(250);
    // The portion width is the right edge of the visible part, not its extent: offset 250 plus 400
    // gives 650. The height is 0 plus 300.
    EXPECT_EQ(window->scroll.GetPortionWidth(), 650);
    EXPECT_EQ(window->scroll.GetPortionHeight(), 300);
    EXPECT_EQ(watch.calls, 0);

    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(content.presses.size(), 1u);
    // The press at x 100 arrives as 100 + 250 = 350, in content coordinates.
    EXPECT_EQ(content.presses[0], std::make_pair(350, 100));
    EXPECT_EQ(widget->GetCaptureControl(), &content);
    // Still inside the viewport, but 10 pixels from its right edge at 400, which is near enough to
    // start the timer.
    mouse(QEvent::MouseMove, {390, 150}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(widget->IsTimerRunning());
    VZ_WAIT_TRUE(!content.ticks.empty());
    EXPECT_EQ(viewport.GetXPortionPosition(), 280); // 30 a tick
    // The tick is reported after the scroll it caused: 390 + 280 = 670, not 390 + 250.
    EXPECT_EQ(content.ticks[0], std::make_pair(390 + 280, 150));
    // The end is 1000 - 400 = 600. From 280, ten full steps reach 580 and the last one is cut to
    // 20.
    VZ_WAIT_EQ(viewport.GetXPortionPosition(), 600);
    const int calls = watch.calls;
    // The pointer is still near the edge, so the timer keeps running and this wait covers further
    // ticks.
    QTest::qWait(300);
    EXPECT_EQ(viewport.GetXPortionPosition(), 600);
    EXPECT_EQ(watch.calls, calls); // no change at the end: no notification
    EXPECT_EQ(watch.automatic, watch.calls);
    EXPECT_FALSE(window->scroll.IsInAutomaticScroll());
    EXPECT_EQ(window->scroll.GetXScrollPosition(), 600);

    mouse(QEvent::MouseMove, {200, 150}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(widget->IsTimerRunning());
    mouse(QEvent::MouseMove, {10, 150}, Qt::NoButton, Qt::LeftButton);
    VZ_WAIT_EQ(viewport.GetXPortionPosition(), 0);
    mouse(QEvent::MouseButtonRelease, {10, 150}, Qt::LeftButton, Qt::NoButton);
    // The release ends the timer although the pointer is still at the left edge.
    EXPECT_FALSE(widget->IsTimerRunning());

    // A press outside the viewport (on the bar row) reaches nothing.
    content.presses.clear();
    // Two pixels above the window's bottom, in the bar row. The null result means that nothing
    // would be captured.
    EXPECT_EQ(window->scroll.OnLeftButtonDown(100, 300 + hb - 2, PL_Keyboard::Flags(0)), nullptr);
    EXPECT_TRUE(content.presses.empty());
}

TEST_F(WindowScrollControls, AContentNarrowerThanTheViewportNeverScrolls)
{
    Create();
    content.SetSize(300, 200);
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {395, 295}, Qt::NoButton, Qt::LeftButton);
    // Two ticks prove that the timer ran near both edges, so the zero positions below come from
    // the limits and not from a timer that never fired.
    VZ_WAIT_TRUE(content.ticks.size() >= 2);
    EXPECT_EQ(window->scroll.GetViewport().GetXPortionPosition(), 0);
    EXPECT_EQ(window->scroll.GetViewport().GetYPortionPosition(), 0);
    EXPECT_EQ(watch.calls, 0);
    mouse(QEvent::MouseButtonRelease, {395, 295}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(WindowScrollControls, ADragWithoutCaptureScrollsNearTheBottom)
{
    Create();
    DD_DragVectorLevelDescriptor descriptor(1, true, false);
    DD_DragMessage message;
    message.m_x = 200;
    // Ten pixels from the viewport's bottom edge at 300; x stays in the middle, so only the
    // vertical position scrolls.
    message.m_y = 290;
    window->SetDragSupport(3);
    EXPECT_EQ(widget->GetDragSupport(), 3ul);
    widget->DragEnter(message, descriptor);
    ASSERT_NE(window->GetDragObject(), nullptr);
    EXPECT_EQ(widget->GetCaptureControl(), nullptr);
    // No button was pressed and nothing is captured, so here the drag alone keeps the timer going
    // until DragLeave.
    EXPECT_TRUE(widget->IsTimerRunning());
    VZ_WAIT_EQ(window->scroll.GetViewport().GetYPortionPosition(), 300);
    EXPECT_EQ(window->scroll.GetYScrollPosition(), 300);
    widget->DragLeave();
    EXPECT_FALSE(widget->IsTimerRunning());
    EXPECT_EQ(window->GetDragObject(), nullptr);
    EXPECT_GT(watch.automatic, 0);
}

TEST_F(WindowScrollControls, LayoutWithALeftBottomControl)
{
    Corner corner;
    corner.SetSize(80, 10);
    Create(&corner);
    QScrollBar* h = static_cast<TL_ScrollBarQT*>(window->scroll.GetHorizontalBar().GetImplementation())->GetQScrollBar();
    QScrollBar* v = static_cast<TL_ScrollBarQT*>(window->scroll.GetVerticalBar().GetImplementation())->GetQScrollBar();
    ASSERT_TRUE(h && v);
    // The corner can take the bar row's height only now, because hb is measured in Create.
    corner.SetSize(80, hb);
    EXPECT_EQ(h->geometry(), QRect(80, 300, 400 - 80, hb));
    // The page step follows the viewport's 400, not the bar's own length, which the corner cuts to
    // 320.
    EXPECT_EQ(h->pageStep(), 400);
    EXPECT_EQ(v->geometry(), QRect(400, 0, vb, 300));
    EXPECT_EQ(v->pageStep(), 300);
    EXPECT_EQ(corner.GetPositionX(), 0);
    EXPECT_EQ(corner.GetPositionY(), 300);
    EXPECT_EQ(corner.GetParent(), &window->scroll);
    mouse(QEvent::MouseButtonPress, {20, 300 + hb / 2}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(corner.presses, 1);
    EXPECT_EQ(widget->GetCaptureControl(), &corner);
    mouse(QEvent::MouseButtonRelease, {20, 300 + hb / 2}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(WindowScrollControls, BarsAndViewportInStepWithoutLoops)
{
    Create();
    QScrollBar* v = static_cast<TL_ScrollBarQT*>(window->scroll.GetVerticalBar().GetImplementation())->GetQScrollBar();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->maximum(), 300);
    window->scroll.SetYScrollPosition(120);
    EXPECT_EQ(v->value(), 120);
    EXPECT_EQ(window->scroll.GetViewport().GetYPortionPosition(), 120);
    // Clamped to the largest offset, 600 - 300 = 300. Positions set from code notify nobody, which
    // the zero count confirms.
    window->scroll.SetYScrollPosition(5000);
    EXPECT_EQ(window->scroll.GetViewport().GetYPortionPosition(), 300);
    EXPECT_EQ(watch.calls, 0);
    // As the user moves the bar: each change moves the viewport and notifies once.
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    v->triggerAction(QAbstractSlider::SliderPageStepSub);
    // One notification for each of the two actions: the viewport's move does not come back through
    // the bar as another.
    EXPECT_EQ(watch.calls, 2);
    EXPECT_EQ(watch.automatic, 0);
    EXPECT_EQ(window->scroll.GetViewport().GetYPortionPosition(), v->value());
    // The area to repaint ends at the viewport's bottom edge and leaves out the bar row below it.
    EXPECT_EQ(widget->GetPendingDirtyRect().Bottom(), 300);
}
