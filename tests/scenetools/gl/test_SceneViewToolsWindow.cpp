// The grabber and zoom tools in the real camera view (OpenGL under Xvfb),
// driven with QTest mouse and key events through the scene tool manager: a
// grab dragged away and back leaves the view where it was; arrows pan a
// quarter unit and every key is consumed; a zoom click moved 24 pixels is a
// click and 25 zooms to the rectangle; an Alt press zooms out once and its
// release adds nothing; a double click zooms (4/3)²; the rubber rectangle is
// grey within 24 pixels of the press and black beyond, read from the
// screenshot.
#include "SceneWindowsFixture.h"

#include "scenetools/viewtools/SP_CanvasViewTools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>
#include <cstdlib>

namespace {

class ViewToolsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<SceneWindows>();
        widget = w->camera->GetWidget();
        params = w->cameraParams;
    }
    void TearDown() override { w.reset(); }
    void Move(const QPoint& to)
    {
        QTest::mouseMove(widget, to);
        QCoreApplication::processEvents();
    }
    double Factor() const
    {
        params->CalcZoomFactor();
        return params->GetCurrentZoomFactor();
    }
    // A click at from released at to (moves in between).
    void Click(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        // Apart enough that no press reads as the second of a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
        Move((from + to) / 2);
        Move(to);
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SceneWindows> w;
    QWidget* widget = nullptr;
    VL_CameraView* params = nullptr;
};

// Whether a pixel of exactly that grey level lies within a pixel of (x, y).
bool GreyNear(const QImage& image, int x, int y, int level)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb p = image.pixel(x + dx, y + dy);
            if (qRed(p) == level && qGreen(p) == level && qBlue(p) == level)
                return true;
        }
    return false;
}

} // namespace

TEST_F(ViewToolsWindow, AGrabDraggedBackRestoresTheViewAndArrowsPanAQuarterUnit)
{
    w->manager->SelectTool(SP_ScenePlanningToolManager::kGrabber);
    auto* grabber = dynamic_cast<SP_CanvasGrabberTool*>(w->manager->GetCurrentTool());
    ASSERT_NE(grabber, nullptr);
    const GR_Point2d start = params->GetViewOffset();
    const QPoint press(100, 80);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, press);
    VZ_WAIT_TRUE(grabber->InInteractiveMode());
    Move(press + QPoint(40, 30));
    VZ_WAIT_TRUE(std::abs(params->GetViewOffset().x - start.x) > 1e-3);
    const QImage moved = SceneWindows::Grab(w->camera);
    Move(press + QPoint(-25, 12));
    Move(press);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, press);
    VZ_WAIT_TRUE(!grabber->InInteractiveMode());
    EXPECT_NEAR(params->GetViewOffset().x, start.x, 1e-5);
    EXPECT_NEAR(params->GetViewOffset().y, start.y, 1e-5);
    EXPECT_NE(SceneWindows::Grab(w->camera), moved);

    struct Case {
        int key;
        double dx, dy;
    };
    for (const Case& c : {Case{Qt::Key_Up, 0, -0.25}, Case{Qt::Key_Left, 0.25, 0}, Case{Qt::Key_Right, -0.25, 0},
                          Case{Qt::Key_Down, 0, 0.25}, Case{Qt::Key_Q, 0, 0}}) {
        const GR_Point2d before = params->GetViewOffset();
        EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(c.key), false, UT_String())) << c.key;
        EXPECT_NEAR(params->GetViewOffset().x - before.x, c.dx, 1e-9) << c.key;
        EXPECT_NEAR(params->GetViewOffset().y - before.y, c.dy, 1e-9) << c.key;
    }
}

TEST_F(ViewToolsWindow, ZoomClicksRectanglesAltAndDoubleClicks)
{
    w->manager->SelectTool(SP_ScenePlanningToolManager::kZoom);
    ASSERT_NE(dynamic_cast<SP_CanvasZoomTool*>(w->manager->GetCurrentTool()), nullptr);
    const double base = Factor();
    const int level = params->GetZoomLevel();

    // Moved 24 pixels: a click, one step in.
    Click(QPoint(60, 60), QPoint(84, 60));
    VZ_WAIT_EQ(params->GetZoomLevel(), level + 1);
    EXPECT_NEAR(Factor() / base, 4.0 / 3.0, 1e-9);

    // Moved 25 pixels: a zoom to the rectangle, whose centre comes to the middle.
    const GR_Point2d before = params->GetViewOffset();
    Click(QPoint(60, 60), QPoint(85, 60));
    QCoreApplication::processEvents();
    EXPECT_TRUE(params->GetViewOffset().x != before.x || params->GetViewOffset().y != before.y);
    EXPECT_NE(params->GetZoomLevel(), level + 2) << "not a single click step";

    // An Alt press zooms out once; the release adds nothing.
    params->SetZoomLevel(0);
    params->SetViewOffset(0, 0);
    Click(QPoint(100, 100), QPoint(180, 150), Qt::AltModifier);
    VZ_WAIT_EQ(params->GetZoomLevel(), -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(params->GetZoomLevel(), -1);

    // A double click zooms (4/3)²: each click one step.
    params->SetZoomLevel(0);
    const double one = Factor();
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // What the window system delivers for a double click: press, release,
    // double click, release.
    const QPoint at(120, 90);
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QCoreApplication::processEvents();
    }
    VZ_WAIT_EQ(params->GetZoomLevel(), 2);
    EXPECT_NEAR(Factor() / one, 16.0 / 9.0, 1e-9);
}

TEST_F(ViewToolsWindow, TheRubberRectangleIsGreyWhileAClickAndBlackBeyond)
{
    w->manager->SelectTool(SP_ScenePlanningToolManager::kZoom);
    auto* zoom = dynamic_cast<SP_CanvasZoomTool*>(w->manager->GetCurrentTool());
    ASSERT_NE(zoom, nullptr);
    const QPoint press(30, 30);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, press);
    VZ_WAIT_TRUE(zoom->IsPressed());

    // 20 pixels away on both axes: still a click, drawn grey.
    Move(press + QPoint(20, 20));
    QImage image = SceneWindows::Grab(w->camera);
    if (std::getenv("VZ_KEEP_IMAGES"))
        image.save("/tmp/zoom_grey.png");
    EXPECT_TRUE(GreyNear(image, press.x() + 10, press.y(), 160));
    EXPECT_TRUE(GreyNear(image, press.x() + 20, press.y() + 10, 160));
    EXPECT_FALSE(GreyNear(image, press.x() + 10, press.y(), 0));

    // 60 pixels away: a zoom rectangle, drawn black.
    Move(press + QPoint(60, 50));
    image = SceneWindows::Grab(w->camera);
    EXPECT_TRUE(GreyNear(image, press.x() + 40, press.y(), 0));
    EXPECT_TRUE(GreyNear(image, press.x() + 60, press.y() + 25, 0));
    EXPECT_FALSE(GreyNear(image, press.x() + 40, press.y(), 160));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, press + QPoint(60, 50));
}
