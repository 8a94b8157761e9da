// The overlay over a canvas widget in a real window: rubber band, lasso and
// text caret read back from screenshots of the screen beside QPainter drawing
// the same shapes, the overlay following a resize, and the overlay letting
// the mouse through to the canvas.
#include "views/gl/CanvasTestSupport.h"

#include "views/overlay/DT_OverlayWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// What the screen shows over the canvas widget.
QImage Screenshot(QWidget* canvas)
{
    const QPoint at = canvas->mapToGlobal(QPoint(0, 0));
    QScreen* screen = canvas->screen();
    return screen->grabWindow(0, at.x(), at.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Largest channel difference, and where.
int MaxDifference(const QImage& a, const QImage& b, QPoint* where = nullptr)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > worst) {
                worst = d;
                if (where)
                    *where = QPoint(x, y);
            }
        }
    return worst;
}

// Compositing rounds a little differently from QPainter.
constexpr int kTolerance = 3;

// Waits until the screen over the canvas shows expected.
::testing::AssertionResult ScreenShows(QWidget* canvas, const QImage& expected)
{
    QImage shot;
    const bool ok = QTest::qWaitFor(
        [&] {
            shot = Screenshot(canvas);
            return MaxDifference(shot, expected) <= kTolerance;
        },
        5000);
    if (ok)
        return ::testing::AssertionSuccess();
    QPoint where;
    const int d = MaxDifference(shot, expected, &where);
    return ::testing::AssertionFailure() << "screen differs by " << d << " at (" << where.x() << ", " << where.y()
                                         << "): screen " << std::hex << shot.pixel(where) << ", expected "
                                         << expected.pixel(where);
}

// The screen once it stops changing.
QImage SettledScreen(QWidget* canvas)
{
    QImage last = Screenshot(canvas);
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(40);
        QImage now = Screenshot(canvas);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

// The marks the overlay draws, drawn again here with QPainter on their own:
// bands and paths in translucent blue (a 60% pen, a 22% fill), the caret a
// black line.
struct Marks {
    explicit Marks(QSize size) : image(size, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::transparent); }
    void Band(int x0, int y0, int x1, int y1)
    {
        QPainter p(&image);
        p.setPen(QPen(QColor::fromRgbF(0, 0, 1, 0.6f), 1));
        p.setBrush(QColor::fromRgbF(0, 0, 1, 0.22f));
        p.drawRect(QRect(x0, y0, x1 - x0, y1 - y0));
    }
    void Path(std::vector<QPoint> points)
    {
        QPainter p(&image);
        p.setPen(QPen(QColor::fromRgbF(0, 0, 1, 0.6f), 1));
        QPainterPath path(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        p.drawPath(path);
    }
    void Caret(QPoint a, QPoint b)
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(a, b);
    }
    void Clear(QRect r)
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(r, Qt::transparent);
    }
    // The marks over a screenshot.
    QImage Over(const QImage& base) const
    {
        QImage out = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        p.drawImage(0, 0, image);
        p.end();
        return out.convertToFormat(QImage::Format_RGB32);
    }
    QImage image;
};

std::vector<QWidget*> OverlayChildren(QWidget* canvas)
{
    std::vector<QWidget*> out;
    for (QWidget* w : canvas->findChildren<QWidget*>(QStringLiteral("DT_OverlaySurface")))
        out.push_back(w);
    return out;
}

struct Overlay : ::testing::Test {
    void SetUp() override
    {
        window = std::make_unique<CanvasWindow>();
        overlay = window->view->CreateOverlayWindow();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->HasDrawingContext());
        ops = window->view->GetGrOps();
        ASSERT_NE(ops, nullptr);
        base = SettledScreen(window->canvas);
        paints = window->view->draws;
    }
    std::unique_ptr<CanvasWindow> window;
    DT_OverlayWindow* overlay = nullptr;
    CGraphicOps* ops = nullptr;
    QImage base;
    int paints = 0;
};

TEST_F(Overlay, IsATransparentChildCoveringTheCanvas)
{
    const std::vector<QWidget*> children = OverlayChildren(window->canvas);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], overlay->GetOverlayWidget());
    EXPECT_EQ(children[0]->geometry(), window->canvas->rect());
    EXPECT_TRUE(children[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(children[0]->isVisible());
    EXPECT_EQ(overlay->GetMarks().size(), window->canvas->size());
    // Nothing drawn yet: the canvas shows as before, all red.
    EXPECT_EQ(qRed(base.pixel(10, 10)), 255);
    EXPECT_EQ(qGreen(base.pixel(10, 10)), 0);
}

TEST_F(Overlay, RubberBandDrawnThenErasedClearsItsOneDotMargin)
{
    // A line through the band's row, there before the band.
    overlay->DrawLassoPath(*ops, {{20, 50}, {200, 50}}, 1, true);
    overlay->DrawSelectRect(*ops, 60, 30, 140, 90, true);
    Marks marks(window->canvas->size());
    marks.Path({{20, 50}, {200, 50}});
    marks.Band(60, 30, 140, 90);
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));

    // Corners given the other way round: the same rectangle.
    overlay->EraseSelectRect(*ops, 140, 90, 60, 30, true);
    marks.Clear(QRect(QPoint(59, 29), QPoint(140, 90)));
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    const QImage shot = Screenshot(window->canvas);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));
    // One dot beyond the band's left edge is clear, the line survives outside.
    const QImage now = Screenshot(window->canvas);
    for (QPoint p : {QPoint(59, 50), QPoint(100, 50), QPoint(140, 50), QPoint(100, 29), QPoint(100, 90)})
        EXPECT_LE(MaxDifference(now.copy(QRect(p, QSize(1, 1))), base.copy(QRect(p, QSize(1, 1)))), kTolerance)
            << p.x() << "," << p.y();
    for (QPoint p : {QPoint(58, 50), QPoint(141, 50)})
        EXPECT_GT(MaxDifference(now.copy(QRect(p, QSize(1, 1))), base.copy(QRect(p, QSize(1, 1)))), 20)
            << p.x() << "," << p.y();
    // Never a repaint of the view.
    EXPECT_EQ(window->view->draws, paints);
}

TEST_F(Overlay, LassoDrawsOnlyItsNewestSegments)
{
    std::vector<UT_Point> path = {{10, 10}, {60, 15}, {110, 40}, {150, 90}, {120, 150}, {70, 160}};
    overlay->DrawLassoPath(*ops, path, 2, true);
    Marks marks(window->canvas->size());
    marks.Path({{150, 90}, {120, 150}, {70, 160}});
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));

    // The recorder adds a point and asks for the one new segment.
    path.push_back({30, 120});
    overlay->DrawLassoPath(*ops, path, 1, true);
    marks.Path({{70, 160}, {30, 120}});
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));
    // The first segments never reached the screen.
    const QImage now = Screenshot(window->canvas);
    EXPECT_LE(MaxDifference(now.copy(35, 12, 1, 1), base.copy(35, 12, 1, 1)), kTolerance);

    // Nothing for count 0 or a single point; a count beyond the path draws it all.
    const QImage before = overlay->GetMarks();
    overlay->DrawLassoPath(*ops, path, 0, true);
    overlay->DrawLassoPath(*ops, {{5, 5}}, 4, true);
    EXPECT_EQ(overlay->GetMarks(), before);
    overlay->DrawLassoPath(*ops, path, 99, true);
    Marks all(window->canvas->size());
    all.image = before;
    all.Path({{10, 10}, {60, 15}, {110, 40}, {150, 90}, {120, 150}, {70, 160}, {30, 120}});
    EXPECT_EQ(overlay->GetMarks(), all.image);
    EXPECT_TRUE(ScreenShows(window->canvas, all.Over(base)));
    EXPECT_EQ(window->view->draws, paints);
}

TEST_F(Overlay, TextCaretAppearsAtItsPointsAndErasesToTheFrame)
{
    overlay->DrawTextCursor(*ops, UT_Point(30, 20), UT_Point(30, 70));
    Marks marks(window->canvas->size());
    marks.Caret({30, 20}, {30, 70});
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));
    const QImage shot = Screenshot(window->canvas);
    EXPECT_EQ(shot.pixel(30, 45) & 0xffffff, 0u);

    overlay->EraseTextCursor(*ops, UT_Point(30, 20), UT_Point(30, 70));
    EXPECT_TRUE(ScreenShows(window->canvas, base));
    EXPECT_EQ(window->view->draws, paints);
}

TEST_F(Overlay, AfterAResizeTheCaretMakesOneOverlayOfTheNewSize)
{
    overlay->DrawTextCursor(*ops, UT_Point(30, 20), UT_Point(30, 70));
    const QSize before = window->canvas->size();
    window->top->resize(before.width() + 90, before.height() + 70);
    VZ_WAIT_TRUE(window->canvas->size() == QSize(before.width() + 90, before.height() + 70));
    const QSize size = window->canvas->size();
    const UT_Point far(size.width() - 12, size.height() - 60), farEnd(size.width() - 12, size.height() - 10);
    overlay->DrawTextCursor(*ops, far, farEnd);

    const std::vector<QWidget*> children = OverlayChildren(window->canvas);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->geometry(), QRect(QPoint(0, 0), size));
    EXPECT_EQ(overlay->GetMarks().size(), size);
    EXPECT_EQ(window->view->GetOverlayWindow(), overlay);
    // A new overlay starts empty: only the caret drawn after the resize.
    Marks marks(size);
    marks.Caret({far.x, far.y}, {farEnd.x, farEnd.y});
    EXPECT_EQ(overlay->GetMarks(), marks.image);
    const QImage frame = SettledScreen(window->canvas);
    EXPECT_EQ(frame.pixel(far.x, far.y + 20) & 0xffffff, 0u);
    EXPECT_EQ(qRed(frame.pixel(30, 45)), 255);
    // A move of the window alone keeps the overlay.
    QWidget* child = children[0];
    window->top->move(window->top->pos() + QPoint(15, 10));
    overlay->RecreateOverlayWindow();
    EXPECT_EQ(overlay->GetOverlayWidget(), child);
}

TEST_F(Overlay, UnflushedMarksShowOnTheNextPaintOfTheOverlay)
{
    overlay->DrawSelectRect(*ops, 20, 20, 60, 60, false);
    Marks marks(window->canvas->size());
    marks.Band(20, 20, 60, 60);
    EXPECT_TRUE(ScreenShows(window->canvas, marks.Over(base)));
}

TEST_F(Overlay, TheMouseGoesThroughToTheCanvasAndAReleaseEndsATemporaryOverlay)
{
    window->view->ReleaseOverlayWindow();
    EXPECT_EQ(window->view->GetOverlayWindow(), nullptr);
    EXPECT_TRUE(OverlayChildren(window->canvas).empty());

    DT_OverlayWindow* temporary = window->view->CreateTemporaryOverlayWindow();
    ASSERT_NE(temporary, nullptr);
    ASSERT_EQ(OverlayChildren(window->canvas).size(), 1u);
    QWindow* handle = window->top->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint at = window->canvas->mapTo(window->top.get(), QPoint(40, 40));
    window->manager->messages.clear();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
    VZ_WAIT_TRUE(!window->manager->messages.empty());
    EXPECT_EQ(window->manager->messages[0].kind, int(DT_ToolManager::kLeftButtonDown));
    EXPECT_EQ(window->manager->messages[0].points[0], UT_Point(40, 40));
    EXPECT_EQ(window->view->GetOverlayWindow(), temporary);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
    VZ_WAIT_TRUE(window->view->GetOverlayWindow() == nullptr);
    EXPECT_TRUE(OverlayChildren(window->canvas).empty());

    // A persistent overlay outlives the release; releasing it then ends it.
    DT_OverlayWindow* persistent = window->view->CreateOverlayWindow();
    window->view->CreateTemporaryOverlayWindow();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(50);
    EXPECT_EQ(window->view->GetOverlayWindow(), persistent);
    window->view->ReleaseOverlayWindow();
    EXPECT_EQ(window->view->GetOverlayWindow(), nullptr);
}

// The OpenGL canvas is composed from its texture and never repaints the
// window's backing store under the overlay: a band shown there must not
// outlive the overlay (it stayed until something else repainted the window).
TEST_F(Overlay, AReleasedOverlayLeavesNoMarksOnTheScreen)
{
    overlay->DrawSelectRect(*ops, 40, 30, 160, 110, true);
    Marks marks(window->canvas->size());
    marks.Band(40, 30, 160, 110);
    ASSERT_TRUE(ScreenShows(window->canvas, marks.Over(base)));
    window->view->ReleaseOverlayWindow();
    EXPECT_TRUE(OverlayChildren(window->canvas).empty());
    EXPECT_TRUE(ScreenShows(window->canvas, base));
    EXPECT_EQ(window->view->draws, paints) << "the view need not draw again";
}

TEST_F(Overlay, DisconnectingTheViewDropsTheOverlay)
{
    window->view->OnDisconnect();
    EXPECT_EQ(window->view->GetOverlayWindow(), nullptr);
    EXPECT_TRUE(OverlayChildren(window->canvas).empty());
}

} // namespace

namespace {

TEST_F(Overlay, TheOverlayGoesWithItsCanvasWidget)
{
    // Another widget for the view: the overlay belonged to the old one.
    QWidget other;
    window->view->SetCanvasWidget(&other);
    EXPECT_EQ(window->view->GetOverlayWindow(), nullptr);
    EXPECT_TRUE(OverlayChildren(window->canvas).empty());
    window->view->SetCanvasWidget(window->canvas);

    // The widget dying first takes the overlay with it; the view sees none.
    ASSERT_NE(window->view->CreateOverlayWindow(), nullptr);
    delete window->canvas;
    window->canvas = nullptr;
    EXPECT_EQ(window->view->GetOverlayWindow(), nullptr);
    EXPECT_EQ(window->view->CreateOverlayWindow(), nullptr);
}

} // namespace
