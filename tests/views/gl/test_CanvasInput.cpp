// Mouse, tablet and key input of a canvas view in a real window: what the
// tool manager receives.
#include "views/gl/CanvasTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "views/canvas/VZSTabletState.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <private/qguiapplication_p.h>
#include <QTabletEvent>

#include <gtest/gtest.h>

namespace {

// Delivers a lone double-click event, without the press and release that come before one in real
// use, so a test sees what the double click causes by itself. Delivery is direct and finished on
// return, so the event can live on the stack.
void SendDoubleClick(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Runs one mouse gesture and a double click through the view and reads the recorded kinds: 0 is a
// press, 2 a move, 1 a release and 3 a double click. The other tests in these suites use the same
// numbers.
TEST(CanvasInput, MouseKindsCarryFullPressureAndReleaseNone)
{
    CanvasWindow win;
    RecordingManager& m = *win.manager;
    QTest::mousePress(win.canvas, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseMove(win.canvas, QPoint(25, 34));
    QTest::mouseRelease(win.canvas, Qt::LeftButton, {}, QPoint(26, 35));
    SendDoubleClick(win.canvas, QPoint(26, 35));
    const std::vector<int> kinds = m.Kinds();
    // Checked as a minimum first, so the indexing below stays in range. The exact count comes at
    // the end and catches extra messages.
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], 0);
    EXPECT_EQ(m.messages[0].points[0], UT_Point(20, 30));
    EXPECT_FLOAT_EQ(m.messages[0].pressures[0], 1.0f);
    EXPECT_TRUE(m.messages[0].flags & PL_Keyboard::Flags::kLeftButton);
    EXPECT_EQ(kinds[1], 2);
    EXPECT_EQ(m.messages[1].points[0], UT_Point(25, 34));
    EXPECT_FLOAT_EQ(m.messages[1].pressures[0], 1.0f);
    EXPECT_EQ(kinds[2], 1);
    // The release reports zero although a mouse has no pressure of its own, so a tool sees the
    // same ending as with a lifted pen.
    EXPECT_FLOAT_EQ(m.messages[2].pressures[0], 0.0f);
    EXPECT_EQ(kinds[3], 3);
    EXPECT_FLOAT_EQ(m.messages[3].pressures[0], 1.0f);
    EXPECT_EQ(kinds.size(), 4u);
    // The view touched last is the drawing tools' view.
    EXPECT_EQ(m.drawingView, static_cast<CCanvasViewInterface*>(win.view));
}

TEST(CanvasInput, NothingReachesTheToolsBeforeTheFirstPaint)
{
    CanvasWindow win("Drawing View", new VL_DrawingView, nullptr, true, false);
    // The press is sent straight to the widget, because the window has not been painted yet. The
    // same event object is used again after the first paint.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(win.canvas, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(win.canvas, &key);
    EXPECT_TRUE(win.manager->messages.empty());
    EXPECT_TRUE(win.manager->keysDown.empty());
    win.ShowAndPaint();
    QCoreApplication::sendEvent(win.canvas, &press);
    // Exactly one press is expected. The press sent before the paint was dropped and not stored,
    // or it would show up here as a second 0.
    EXPECT_EQ(win.manager->Kinds(), std::vector<int>{0});
}

TEST(CanvasInput, RightClickRules)
{
    struct Row {
        Qt::KeyboardModifiers modifiers;
        bool space;
        bool sends;
    };
    // A right click alone, or with Meta, sends nothing to the tools. Space, Shift, Control or Alt
    // turns it into a press, and Space does so with Meta held as well.
    const Row rows[] = {
        {Qt::NoModifier, false, false},    {Qt::MetaModifier, false, false}, {Qt::NoModifier, true, true},
        {Qt::MetaModifier, true, true},    {Qt::ShiftModifier, false, true}, {Qt::ControlModifier, false, true},
        {Qt::AltModifier, false, true},
    };
    CanvasWindow win;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "modifiers " << int(row.modifiers) << " space " << row.space);
        // Removes what the previous row left behind, such as the release of its press, so the
        // kinds read below belong to this row.
        win.manager->messages.clear();
        // The flag is static and shared by the canvas views. It is set directly here instead of
        // through a key event, and cleared at the end of the row so that it does not reach the
        // next one.
        CCanvasView::isSpacePressed = row.space;
        QTest::mousePress(win.canvas, Qt::RightButton, row.modifiers, QPoint(40, 40));
        const std::vector<int> kinds = win.manager->Kinds();
        if (row.sends) {
            // This has to stop the test on failure, because the next check reads the first
            // message.
            ASSERT_EQ(kinds, std::vector<int>{0});
            EXPECT_TRUE(win.manager->messages[0].flags & PL_Keyboard::Flags::kRightButton);
        } else {
            EXPECT_TRUE(kinds.empty());
        }
        // The button is released in rows that sent nothing too, so no row begins with the right
        // button still held from the one before.
        QTest::mouseRelease(win.canvas, Qt::RightButton, row.modifiers, QPoint(40, 40));
        CCanvasView::isSpacePressed = false;
    }
}

TEST(CanvasInput, SecondClickFarFromTheFirstIsAPressToo)
{
    struct Row {
        int dx;
        // The kinds expected after the double click, in order.
        std::vector<int> after;
    };
    // Ten pixels is still near enough: the tools get just the double click. At eleven they get a
    // press first, then the double click and a move. The zero row covers a second click on the
    // very same spot.
    const Row rows[] = {{10, {3}}, {11, {0, 3, 2}}, {0, {3}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        // A new window for each row, so neither an open gesture nor an earlier click position
        // carries over.
        CanvasWindow win;
        // A complete click sets the position that the second click is measured from. Its messages
        // are cleared, so only the results of the second click are compared.
        QTest::mouseClick(win.canvas, Qt::LeftButton, {}, QPoint(50, 50));
        win.manager->messages.clear();
        SendDoubleClick(win.canvas, QPoint(50 + row.dx, 50));
        EXPECT_EQ(win.manager->Kinds(), row.after);
    }
}

// A release delivered while the tools still handle its press (an event loop
// run inside the press) ends that gesture: the next press starts a new one
// where it is, instead of being dropped as a second press of the first.
TEST(CanvasInput, AReleaseDuringItsPressEndsTheGestureAndTheNextPressStartsAnother)
{
    CanvasWindow win;
    RecordingManager& m = *win.manager;
    // The manager calls this while it handles a message, which lets the test act from inside the
    // press as a nested event loop would.
    m.during = [&](int kind) {
        if (kind != 0)
            return;
        m.during = nullptr;
        QTest::mouseRelease(win.canvas, Qt::LeftButton, {}, QPoint(20, 30));
        // Only the press is recorded at this moment. The release is held back while the tools are
        // busy and follows as the next message once their press handling returns.
        EXPECT_EQ(m.Kinds(), std::vector<int>{0}) << "the release reached the tools inside their press";
    };
    QTest::mousePress(win.canvas, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mousePress(win.canvas, Qt::LeftButton, {}, QPoint(60, 30));
    QTest::mouseMove(win.canvas, QPoint(70, 40));
    QTest::mouseRelease(win.canvas, Qt::LeftButton, {}, QPoint(80, 50));
    // The first 0 and 1 are the press and its delayed release. The 0, 2 and 1 after them are the
    // second gesture, complete with its own press.
    ASSERT_EQ(m.Kinds(), (std::vector<int>{0, 1, 0, 2, 1}));
    EXPECT_EQ(m.messages[1].points[0], UT_Point(20, 30));
    // The second gesture starts at its own point, (60, 30), and does not continue from (20, 30).
    EXPECT_EQ(m.messages[2].points[0], UT_Point(60, 30));
    EXPECT_EQ(m.messages[4].points[0], UT_Point(80, 50));
}

// Tablet samples injected where the window system hands them to the toolkit,
// so its delivery and its mouse synthesis run.
class TabletInput : public testing::Test {
protected:
    void SetUp() override
    {
        // Made once and kept registered, as a window system keeps its devices.
        static QPointingDevice* s_pen = new QPointingDevice(
            "pen", 9001, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2, QString(),
            QPointingDeviceUniqueId::fromNumericId(77));
        static QPointingDevice* s_eraser = new QPointingDevice(
            "eraser", 9002, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2, QString(),
            QPointingDeviceUniqueId::fromNumericId(78));
        // The puck is declared without the pressure capability and with the cursor pointer type,
        // unlike the two stylus devices.
        static QPointingDevice* s_puck = new QPointingDevice(
            "puck", 9003, QInputDevice::DeviceType::Puck, QPointingDevice::PointerType::Cursor,
            QInputDevice::Capability::Position, 1, 3, QString(), QPointingDeviceUniqueId::fromNumericId(79));
        // A static initialiser runs once per process while SetUp runs for each test, so the
        // devices are registered a single time.
        static const bool s_registered = [] {
            QWindowSystemInterface::registerInputDevice(s_pen);
            QWindowSystemInterface::registerInputDevice(s_eraser);
            QWindowSystemInterface::registerInputDevice(s_puck);
            return true;
        }();
        (void)s_registered;
        // The pointers are only borrowed. Their deleter does nothing, so the devices outlive each
        // fixture and stay registered for the next test.
        pen.reset(s_pen);
        eraser.reset(s_eraser);
        puck.reset(s_puck);
        // With this off, the toolkit itself derives mouse events from tablet events that no widget
        // accepts. The tests depend on those derived presses and releases.
        QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
        // A stored value would make the canvas ignore pen pressure, so each test begins without
        // it. The test that needs it stores it itself.
        PR_Preferences::DeleteUserPref(UT_String("Tablet"), UT_String("Ignored"));
    }
    void TearDown() override
    {
        // No button stays down for the next test, whatever this one did.
        QGuiApplicationPrivate::mouse_buttons = Qt::NoButton;
        // The switch is global to the toolkit and is turned back on here, so later tests of other
        // suites do not run with the fixture's setting.
        QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(true);
        PR_Preferences::DeleteUserPref(UT_String("Tablet"), UT_String("Ignored"));
    }
    // Queues one sample at a canvas point.
    void Sample(CanvasWindow& win, const QPointingDevice* device, QPoint p, qreal pressure, Qt::MouseButtons buttons)
    {
        QWindow* window = win.top->windowHandle();
        // The window system addresses the top-level window and not the canvas, so the canvas point
        // is converted to that window's coordinates. The global position is passed along with it.
        const QPoint inWindow = win.canvas->mapTo(win.top.get(), p);
        // The timestamp is raised before each event, so the toolkit sees time moving forward. The
        // sample is only queued here; the widget gets it when the event loop runs.
        QWindowSystemInterface::handleTabletEvent(window, ++timestamp, device, QPointF(inWindow),
                                                  QPointF(win.canvas->mapToGlobal(p)), buttons, pressure, 0, 0, 0, 0,
                                                  0);
    }
    // Queues a mouse event as the window system would. The first button argument is the state
    // after the event and the second is the button that changed, so a release passes no buttons
    // and then the left one.
    void Mouse(CanvasWindow& win, QPoint p, Qt::MouseButtons buttons, Qt::MouseButton button, QEvent::Type type)
    {
        QWindow* window = win.top->windowHandle();
        const QPoint inWindow = win.canvas->mapTo(win.top.get(), p);
        QWindowSystemInterface::handleMouseEvent(window, ++timestamp, QPointF(inWindow),
                                                 QPointF(win.canvas->mapToGlobal(p)), buttons, button, type);
    }
    static void Drain()
    {
        // Handling one event can post others, so a single turn may not be enough. The fixed number
        // of turns also means that a steady flow of events cannot hang the test.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // All points of the kind-0 and kind-2 messages in order.
    static std::vector<std::pair<UT_Point, float>> Samples(const RecordingManager& m)
    {
        // Flattens presses and moves into one path, whatever way the samples were batched. A press
        // with one point followed by a move with two gives three entries; releases and double
        // clicks are left out.
        std::vector<std::pair<UT_Point, float>> all;
        for (const ToolMessage& msg : m.messages)
            if (msg.kind == 0 || msg.kind == 2)
                for (size_t i = 0; i < msg.points.size(); ++i)
                    all.emplace_back(msg.points[i], msg.pressures[i]);
        return all;
    }

    // A deleter that does nothing, because the devices are held by the static pointers in SetUp
    // and must not be destroyed with a fixture.
    struct Keep {
        void operator()(QPointingDevice*) const {}
    };
    std::unique_ptr<QPointingDevice, Keep> pen, eraser, puck;
    // The fixture is built anew for each test, so the count starts over at 1000 and the first
    // queued event carries 1001.
    ulong timestamp = 1000;
};

TEST_F(TabletInput, OneSampleStrokeGivesPressThenReleaseAtZero)
{
    CanvasWindow win;
    Sample(win, pen.get(), QPoint(30, 40), 0.5, Qt::LeftButton);
    // The press is fully delivered before the lift is queued, so the stroke consists of exactly
    // one sample.
    Drain();
    // Zero pressure with no buttons is how the pen leaves the surface. It ends the stroke and adds
    // no point to it.
    Sample(win, pen.get(), QPoint(30, 40), 0.0, Qt::NoButton);
    Drain();
    const RecordingManager& m = *win.manager;
    ASSERT_EQ(m.Kinds(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m.messages[0].points[0], UT_Point(30, 40));
    EXPECT_FLOAT_EQ(m.messages[0].pressures[0], 0.5f);
    EXPECT_FLOAT_EQ(m.messages[1].pressures[0], 0.0f);
    // The pen end told the tools which end is used.
    ASSERT_FALSE(m.proximity.empty());
    // In the pairs this fixture expects, the second number is 0 for the pen and 1 for the eraser.
    EXPECT_EQ(m.proximity[0], std::make_pair(1, 0));
}

TEST_F(TabletInput, SamplesBeforeTheMousePressTravelInThePressAndOneBatch)
{
    // A platform whose mouse press comes late: n samples reach the widget
    // first (straight to it, so the toolkit derives no mouse event), then
    // the window system's press.
    CanvasWindow win;
    const int n = 6;
    // Sends straight to the canvas and bypasses the window system queue, so no mouse press is
    // derived and the samples have to wait in the view.
    auto tablet = [&](QEvent::Type type, QPoint p, qreal pressure) {
        QTabletEvent e(type, pen.get(), QPointF(p), QPointF(win.canvas->mapToGlobal(p)), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::sendEvent(win.canvas, &e);
    };
    // The first sample is (10, 10) at 0.2. The loop adds five more, up to (25, 15) at 0.7, which
    // makes six in all.
    tablet(QEvent::TabletPress, QPoint(10, 10), 0.2);
    for (int i = 1; i < n; ++i)
        tablet(QEvent::TabletMove, QPoint(10 + 3 * i, 10 + i), 0.2 + 0.1 * i);
    // Tablet samples alone do not start a gesture; they are held until a mouse press arrives. The
    // printed kinds show what leaked through if this fails.
    EXPECT_TRUE(win.manager->messages.empty()) << testing::PrintToString(win.manager->Kinds());
    // The mouse press comes at the last sample's point, (25, 15). The press message must still
    // carry the first sample's point and pressure, or the beginning of the stroke would be lost.
    Mouse(win, QPoint(10 + 3 * (n - 1), 10 + n - 1), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    Drain();
    Mouse(win, QPoint(40, 20), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    Drain();
    const RecordingManager& m = *win.manager;
    ASSERT_EQ(m.Kinds(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(m.messages[0].points, std::vector<UT_Point>{UT_Point(10, 10)});
    EXPECT_FLOAT_EQ(m.messages[0].pressures[0], 0.2f);
    // The press takes one sample and the other five travel together in a single move message, so
    // none is lost and none is sent twice.
    ASSERT_EQ(m.messages[1].points.size(), size_t(n - 1));
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(m.messages[1].points[i - 1], UT_Point(10 + 3 * i, 10 + i));
        // The expected value is computed as a double and narrowed to float, to match the recorded
        // pressure.
        EXPECT_FLOAT_EQ(m.messages[1].pressures[i - 1], float(0.2 + 0.1 * i));
    }
    EXPECT_FLOAT_EQ(m.messages[2].pressures[0], 0.0f);
}

TEST_F(TabletInput, ZeroPressureAndRepeatedSamplesAreDropped)
{
    CanvasWindow win;
    // Of these five samples three should survive: (20, 20), the first (22, 21) and (26, 23). The
    // repeat of (22, 21) is dropped, and so is (24, 22), whose pressure is zero although the
    // button is still down.
    Sample(win, pen.get(), QPoint(20, 20), 0.5, Qt::LeftButton);
    Sample(win, pen.get(), QPoint(22, 21), 0.6, Qt::LeftButton);
    Sample(win, pen.get(), QPoint(22, 21), 0.6, Qt::LeftButton);
    Sample(win, pen.get(), QPoint(24, 22), 0.0, Qt::LeftButton);
    Sample(win, pen.get(), QPoint(26, 23), 0.7, Qt::LeftButton);
    // All five samples are queued before the loop runs, so the filter is tested on samples that
    // arrive together.
    Drain();
    Sample(win, pen.get(), QPoint(26, 23), 0.0, Qt::NoButton);
    Drain();
    EXPECT_EQ(win.manager->Kinds().back(), 1);
    const auto samples = Samples(*win.manager);
    // The lift does not count here, because it becomes a release and Samples leaves releases out.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].first, UT_Point(20, 20));
    EXPECT_EQ(samples[1].first, UT_Point(22, 21));
    EXPECT_FLOAT_EQ(samples[1].second, 0.6f);
    EXPECT_EQ(samples[2].first, UT_Point(26, 23));
    EXPECT_FLOAT_EQ(samples[2].second, 0.7f);
}

TEST_F(TabletInput, ABurstReachesTheToolInOrderOnceInFewBatches)
{
    CanvasWindow win;
    const int total = 500;
    // This is sample 0 of the burst. Its pressure is small but above zero, since a zero sample
    // would be dropped.
    Sample(win, pen.get(), QPoint(5, 5), 0.01f, Qt::LeftButton);
    Drain();
    // Queued faster than the loop drains: 100 samples per turn of the loop.
    for (int chunk = 0; chunk < 5; ++chunk) {
        for (int i = 1; i <= 100; ++i) {
            // Runs from 1 to 500 over the five chunks. The last value is skipped, so the loop
            // queues 499 samples, which together with the first make 500.
            const int k = chunk * 100 + i;
            if (k >= total)
                break;
            // Points run along rows of 200: sample 199 is at (204, 5) and sample 200 at (5, 6).
            // Neighbours always differ, so none is dropped as a repeat, and the pressure rises
            // from 0.011 to 0.509.
            Sample(win, pen.get(), QPoint(5 + k % 200, 5 + k / 200), 0.001 * k + 0.01, Qt::LeftButton);
        }
        // One turn for each hundred samples, not a full drain, so that samples pile up as they do
        // when a pen is faster than the program.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    Drain();
    Sample(win, pen.get(), QPoint(5, 5), 0.0, Qt::NoButton);
    Drain();
    EXPECT_EQ(win.manager->Kinds().back(), 1);
    const auto samples = Samples(*win.manager);
    // The exact count shows that nothing is lost or sent twice. The loop below then shows that the
    // order is kept across batch borders.
    ASSERT_EQ(samples.size(), size_t(total));
    for (int k = 0; k < total; ++k) {
        EXPECT_EQ(samples[k].first, UT_Point(5 + k % 200, 5 + k / 200)) << k;
    }
    const size_t batches = win.manager->messages.size();
    // Counts all messages, the press and the release included. Sending each sample by itself would
    // give about 500, so the limit of 12 proves that they are joined.
    EXPECT_LE(batches, 12u);
    EXPECT_GE(batches, 2u);
}

TEST_F(TabletInput, IgnoredTabletGivesFullPressure)
{
    // Stored before the window is made, so the setting already holds when the canvas comes into
    // being. TearDown deletes it even if the test stops early.
    PR_Preferences::StoreUserPref(UT_String("Tablet"), UT_String("Ignored"), 1);
    CanvasWindow win;
    Sample(win, pen.get(), QPoint(20, 20), 0.3, Qt::LeftButton);
    Drain();
    Sample(win, pen.get(), QPoint(30, 25), 0.4, Qt::LeftButton);
    Drain();
    Sample(win, pen.get(), QPoint(30, 25), 0.0, Qt::NoButton);
    Drain();
    const RecordingManager& m = *win.manager;
    ASSERT_EQ(m.Kinds(), (std::vector<int>{0, 2, 1}));
    // The samples carry 0.3 and 0.4, yet the tools get full pressure, as they do from a mouse.
    EXPECT_FLOAT_EQ(m.messages[0].pressures[0], 1.0f);
    EXPECT_FLOAT_EQ(m.messages[1].pressures[0], 1.0f);
    // With the tablet ignored the tools are not told about the pen end either, although the same
    // kind of sample reports it in the other tests.
    EXPECT_TRUE(m.proximity.empty());
}

TEST_F(TabletInput, EraserEndAndProximityThroughTheApplication)
{
    CanvasWindow win;
    Sample(win, eraser.get(), QPoint(20, 20), 0.5, Qt::LeftButton);
    Drain();
    ASSERT_FALSE(win.manager->proximity.empty());
    EXPECT_EQ(win.manager->proximity[0], std::make_pair(0, 1));
    // Lifts the eraser so that its stroke is finished before the proximity events are sent.
    Sample(win, eraser.get(), QPoint(20, 20), 0.0, Qt::NoButton);
    Drain();

    // Proximity goes to the application; the view under the pointer hears it.
    win.manager->proximity.clear();
    // A proximity event carries no position here, so the cursor is placed over the canvas to
    // decide which view hears it.
    QCursor::setPos(win.canvas->mapToGlobal(QPoint(60, 60)));
    // The window system may move the cursor with a delay, so the test waits until it is really
    // inside the canvas.
    VZ_WAIT_TRUE(win.canvas->rect().contains(win.canvas->mapFromGlobal(QCursor::pos())));
    // The pen comes near and then the eraser goes away, each delivered before the next, so the two
    // messages below have a fixed order.
    QWindowSystemInterface::handleTabletEnterLeaveProximityEvent(win.top->windowHandle(), ++timestamp, pen.get(),
                                                                 true);
    Drain();
    QWindowSystemInterface::handleTabletEnterLeaveProximityEvent(win.top->windowHandle(), ++timestamp, eraser.get(),
                                                                 false);
    Drain();
    EXPECT_EQ(win.manager->proximity, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    // This is the numeric id the eraser was created with in SetUp. The shared state follows the
    // device of the latest proximity event, not the pen that came before it.
    EXPECT_EQ(VZSTabletState::tabletUniqueId, 78);
    EXPECT_EQ(VZSTabletState::currPointerType, int(QPointingDevice::PointerType::Eraser));
    EXPECT_FALSE(VZSTabletState::s_usingTabletMouse);

    // A puck: no proximity message, no samples.
    win.manager->proximity.clear();
    win.manager->messages.clear();
    // Turned on so that the toolkit derives no mouse events from the puck's samples. Otherwise
    // those could reach the tools as ordinary presses and hide whether the samples themselves were
    // refused.
    QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(true);
    QWindowSystemInterface::handleTabletEnterLeaveProximityEvent(win.top->windowHandle(), ++timestamp, puck.get(),
                                                                 true);
    Sample(win, puck.get(), QPoint(30, 30), 1.0, Qt::LeftButton);
    Sample(win, puck.get(), QPoint(32, 30), 1.0, Qt::LeftButton);
    Sample(win, puck.get(), QPoint(32, 30), 0.0, Qt::NoButton);
    Drain();
    EXPECT_TRUE(win.manager->proximity.empty());
    EXPECT_TRUE(win.manager->messages.empty());
    // The puck is noted as a tablet mouse, while the same flag was still false after the pen and
    // the eraser.
    EXPECT_TRUE(VZSTabletState::s_usingTabletMouse);
}

TEST(CanvasKeys, SpaceIsSharedTextForwardedAndShortcutOverrideWhileGrabbed)
{
    // Two windows are needed to show that the Space state belongs to all views: it is pressed in
    // one, used in the other and released in the other.
    CanvasWindow a;
    CanvasWindow b;
    QTest::keyPress(a.canvas, Qt::Key_Space);
    EXPECT_TRUE(CCanvasView::isSpacePressed);
    // The other view's right click acts as a press while Space is down.
    QTest::mousePress(b.canvas, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(b.manager->Kinds(), std::vector<int>{0});
    QTest::mouseRelease(b.canvas, Qt::RightButton, {}, QPoint(10, 10));
    // Releasing the key in the second view clears the state set by the first, so it does not
    // matter which view has the focus when the key comes up.
    QTest::keyRelease(b.canvas, Qt::Key_Space);
    EXPECT_FALSE(CCanvasView::isSpacePressed);

    // A key click is a press and a release, so one call fills the text list and both key lists.
    QTest::keyClick(a.canvas, Qt::Key_Q, Qt::NoModifier);
    ASSERT_FALSE(a.manager->texts.empty());
    EXPECT_EQ(a.manager->texts.back(), QString("q"));
    EXPECT_EQ(a.manager->keysDown.back(), int(Qt::Key_Q));
    EXPECT_EQ(a.manager->keysUp.back(), int(Qt::Key_Q));

    for (bool grab : {false, true}) {
        a.manager->grabbing = grab;
        // The toolkit sends this event before it looks for a shortcut. A widget that accepts it
        // gets the key as normal input, which a tool needs while it is taking typed text.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Z, Qt::NoModifier, "z");
        // Starts out ignored, so acceptance afterwards can only come from the view.
        override.ignore();
        QCoreApplication::sendEvent(a.canvas, &override);
        // Accepted exactly when the manager says that it is grabbing keys; in the other case the
        // key stays free for shortcuts.
        EXPECT_EQ(override.isAccepted(), grab);
    }
}

} // namespace
