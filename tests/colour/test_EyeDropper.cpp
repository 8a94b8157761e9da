// The eye dropper on a real widget: what a move and a press report, which
// events it swallows, its edges and a picture that changes under it.
#include "gui/forms/CUI_EyeDropper.h"

#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A widget that counts the presses and moves that reach it.
struct Target : QLabel {
    int presses = 0;
    int moves = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

// Red is ten times the column and green ten times the row, so an expected colour can be worked out
// from a position: (4, 5) holds 40, 50, 50. Widths and heights up to 26 keep both channels within
// 255, and the picture needs at least 3 columns and 4 rows to have the pixel at (2, 3).
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 10, 50, 255));
    image.setPixel(2, 3, qRgba(0, 0, 0, 0)); // transparent, reported as it is
    return image;
}

void Move(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can look at signals and counters straight
    // after the call, with no event loop to spin.
    QApplication::sendEvent(w, &e);
}

class EyeDropper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A child widget: a window keeps its cursor attribute when unset.
        window.resize(200, 200);
        target.setParent(&window);
        target.setGeometry(10, 10, 100, 80);
        window.show();
        // The 10 by 8 picture lies at (20, 30) in a 100 by 80 widget, which leaves room on every
        // side for positions that are in the widget but off the picture.
        dropper = new CUI_EyeDropper(&target, Picture(10, 8), origin, QSize(10, 8));
    }
    QWidget window;
    // Declared after the window, so it is destroyed first and leaves the window's child list. The
    // other way round, the window would try to delete a member.
    Target target;
    const QPoint origin{20, 30};
    CUI_EyeDropper* dropper = nullptr;
};

TEST_F(EyeDropper, MovesReportThePicturesColourWithAlphaAndReachTheWidget)
{
    QSignalSpy changed(dropper, &CUI_EyeDropper::ColorChanged);
    EXPECT_TRUE(target.hasMouseTracking());
    Move(&target, origin + QPoint(4, 5));
    Move(&target, origin + QPoint(2, 3));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<QRgb>(), qRgba(40, 50, 50, 255));
    EXPECT_EQ(changed[1][0].value<QRgb>(), qRgba(0, 0, 0, 0));
    // Moves are watched but passed on to the widget, unlike the presses in the next test.
    EXPECT_EQ(target.moves, 2);
    EXPECT_EQ(target.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(dropper->LastPosition(), origin + QPoint(2, 3));
}

TEST_F(EyeDropper, APressInsideSelectsOneOutsideReportsNothingAndNeitherReachesTheWidget)
{
    QSignalSpy selected(dropper, &CUI_EyeDropper::ColorSelected);
    QTest::mousePress(&target, Qt::LeftButton, {}, origin + QPoint(1, 1));
    // This point is left of and above the origin at (20, 30), so it must emit nothing, yet the
    // press is still kept from the widget.
    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<QRgb>(), qRgba(10, 10, 50, 255));
    EXPECT_EQ(target.presses, 0);
}

TEST_F(EyeDropper, EdgesReportWhiteAndFartherOutTheCursorGoes)
{
    struct Case {
        QPoint at;
        bool inBound;
        QRgb colour;
    };
    // The bounds reach one position past the last pixel to the right and below, but not to the
    // left or above. For this picture the accepted offsets are 0 to 10 across and 0 to 8 down.
    // Column 10 and row 8 hold no pixel and so give white.
    const Case cases[] = {
        {origin, true, qRgba(0, 0, 50, 255)},
        {origin + QPoint(9, 7), true, qRgba(90, 70, 50, 255)},
        {origin + QPoint(10, 3), true, 0xFFFFFFFFu}, // one past the right edge
        {origin + QPoint(3, 8), true, 0xFFFFFFFFu},  // one past the bottom edge
        {origin + QPoint(11, 3), false, 0xFFFFFFFFu},
        {origin + QPoint(-1, 0), false, 0xFFFFFFFFu},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(dropper->IsInBound(k.at), k.inBound) << k.at.x() << "," << k.at.y();
        EXPECT_EQ(dropper->GetCurrentColor(k.at), k.colour) << k.at.x() << "," << k.at.y();
    }
    QSignalSpy changed(dropper, &CUI_EyeDropper::ColorChanged);
    Move(&target, origin + QPoint(10, 8));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QRgb>(), 0xFFFFFFFFu);
    EXPECT_TRUE(target.testAttribute(Qt::WA_SetCursor));
    // Offset 12 is beyond the tolerated extra column: the signal count stays at 1 and the cursor
    // set by the previous move is taken off again.
    Move(&target, origin + QPoint(12, 8));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(target.testAttribute(Qt::WA_SetCursor));
}

TEST_F(EyeDropper, ANewPictureReportsTheOldColourThenMovesTheOriginAndKeepsTheBounds)
{
    // This leaves a last position for the picture change to report from. The spy is made
    // afterwards so that it doesn't count this move.
    Move(&target, origin + QPoint(1, 1));
    QSignalSpy changed(dropper, &CUI_EyeDropper::ColorChanged);
    QPixmap next(4, 4);
    next.fill(QColor(7, 8, 9));
    dropper->OnImageChanged(&next, QPoint(0, 0), QSize(4, 4));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QRgb>(), qRgba(10, 10, 50, 255)); // the picture as it was
    EXPECT_EQ(dropper->GetCurrentColor(QPoint(3, 3)), qRgb(7, 8, 9));
    // The area moves with the origin and keeps the size given at construction.
    EXPECT_TRUE(dropper->IsInBound(QPoint(10, 8)));
    // With the origin now at (0, 0) and the size still 10 by 8, x may go up to 10, so 11 is the
    // first column outside.
    EXPECT_FALSE(dropper->IsInBound(QPoint(11, 8)));
    EXPECT_FALSE(dropper->IsInBound(origin + QPoint(1, 1)));
    EXPECT_EQ(dropper->GetCurrentColor(QPoint(6, 6)), 0xFFFFFFFFu); // past the small picture
    dropper->OnImageChanged(nullptr, QPoint(0, 0), QSize());
    EXPECT_EQ(dropper->GetCurrentColor(QPoint(0, 0)), 0xFFFFFFFFu);
}

TEST_F(EyeDropper, DeletingItGivesTheWidgetItsEventsAndCursorBack)
{
    // The move puts the cursor on the widget, otherwise the check that deletion removes it would
    // pass without proving anything.
    Move(&target, origin + QPoint(1, 1));
    delete dropper;
    EXPECT_FALSE(target.testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(target.hasMouseTracking());
    QTest::mousePress(&target, Qt::LeftButton, {}, origin + QPoint(1, 1));
    EXPECT_EQ(target.presses, 1);
}

} // namespace
