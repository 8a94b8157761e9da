#include "core/platform/PL_DeviceContext.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const unsigned long kRed = 0x0000FF;  // colour words: red in the low byte
const unsigned long kBlue = 0xFF0000;
const QRgb kWhite = qRgb(255, 255, 255);

PL_Bitmap WhiteBitmap(int w, int h)
{
    PL_Bitmap b = PL_Bitmap::CreateDisplayBitmap(w, h, PL_Bitmap::eDepth32);
    b.GetQPixmap()->fill(Qt::white);
    return b;
}

QImage Pixels(const PL_Bitmap& b)
{
    return b.GetQPixmap()->toImage().convertToFormat(QImage::Format_RGB32);
}

int CountNonWhite(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != kWhite;
    return n;
}

TEST(DeviceContext, CoordinateRange)
{
    PL_DeviceContextSimple dc;
    struct Case {
        int v, clipped;
        bool should;
    } cases[] = {
        {20000, 16383, true}, {-20000, -16384, true}, {16384, 16383, true}, {16383, 16383, false},
        {-16384, -16384, false}, {-16385, -16384, true}, {0, 0, false}, {INT_MIN, -16384, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.ClipCoord(c.v), c.clipped) << c.v;
        EXPECT_EQ(dc.ShouldClipCoord(c.v), c.should) << c.v;
    }
}

TEST(DeviceContext, PointsWithOffset)
{
    PL_Bitmap bmp = WhiteBitmap(20, 20);
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        dc.ChangePen(kBlue, 3);
        dc.DrawPoint(UT_Point(3, 4), kRed);
        dc.SetPointOffset(UT_Point(10, 10));
        dc.DrawPoint(UT_Point(1, 2), kRed);
        dc.DrawPoint(UT_Point(16380, 0), kRed); // beyond the range once offset
        EXPECT_EQ(dc.GetPainter()->pen().color(), QColor(0, 0, 255)) << "pen restored";
        EXPECT_EQ(dc.GetPainter()->pen().widthF(), 3.0);
    }
    const QImage img = Pixels(bmp);
    EXPECT_EQ(img.pixel(3, 4), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(11, 12), qRgb(255, 0, 0));
    EXPECT_EQ(CountNonWhite(img), 2);
}

TEST(DeviceContext, LinesRectanglesAndOrigin)
{
    PL_Bitmap bmp = WhiteBitmap(40, 40);
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        dc.ChangePen(kRed, 1);
        dc.SetOrigin(UT_Point(5, 5));
        dc.MoveTo(UT_Point(0, 0));
        dc.LineTo(UT_Point(10, 0)); // (5, 5) to (15, 5)
        EXPECT_EQ(dc.GetCurrentPosition(), UT_Point(10, 0));
        dc.SetOrigin(UT_Point(0, 0));
        dc.ChangeBrush(kBlue);
        dc.FillRect(UT_Rect(20, 20, 24, 23));
        dc.FrameRect(UT_Rect(2, 20, 8, 30));
    }
    const QImage img = Pixels(bmp);
    for (int x = 5; x <= 15; ++x)
        EXPECT_EQ(img.pixel(x, 5), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(img.pixel(4, 5), kWhite);
    EXPECT_EQ(img.pixel(16, 5), kWhite);
    EXPECT_EQ(img.pixel(10, 4), kWhite);
    EXPECT_EQ(img.pixel(10, 6), kWhite);
    // FillRect covers [left, right) x [top, bottom).
    for (int y = 19; y <= 24; ++y)
        for (int x = 19; x <= 25; ++x) {
            const bool inside = x >= 20 && x < 24 && y >= 20 && y < 23;
            EXPECT_EQ(img.pixel(x, y), inside ? qRgb(0, 0, 255) : kWhite) << x << "," << y;
        }
    // FrameRect: only the outline, in the pen's colour, brush not used.
    EXPECT_EQ(img.pixel(2, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(8, 25), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 30), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 25), kWhite);
}

// The visible part of a line that starts far outside the drawing range keeps
// the line's true slope.
TEST(DeviceContext, LineClippingKeepsTheSlope)
{
    struct Case {
        UT_Point from, to;
    } cases[] = {
        {UT_Point(-100000, -150000), UT_Point(50, 50)},
        {UT_Point(50, 50), UT_Point(-100000, -150000)},
        {UT_Point(200000, 30000), UT_Point(10, 20)},
        {UT_Point(-30000, 70), UT_Point(90, 10)},
        {UT_Point(40, -90000), UT_Point(60, 99)},
    };
    for (const auto& c : cases) {
        PL_Bitmap bmp = WhiteBitmap(100, 100);
        {
            PL_DeviceContext dc;
            ASSERT_TRUE(dc.Create(bmp));
            dc.ChangePen(kRed, 1);
            dc.MoveTo(c.from);
            dc.LineTo(c.to);
        }
        const QImage img = Pixels(bmp);
        const double dx = double(c.to.x) - c.from.x, dy = double(c.to.y) - c.from.y;
        int painted = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (img.pixel(x, y) == kWhite)
                    continue;
                ++painted;
                // Distance from the true line through both ends.
                const double dist = std::fabs(dy * (x - c.from.x) - dx * (y - c.from.y)) / std::hypot(dx, dy);
                EXPECT_LT(dist, 1.5) << "pixel (" << x << ", " << y << ") strays from the line from ("
                                     << c.from.x << ", " << c.from.y << ")";
            }
        EXPECT_GT(painted, 20) << c.from.x << ", " << c.from.y;
    }
}

TEST(DeviceContext, ClippedOutLinesDrawNothing)
{
    PL_Bitmap bmp = WhiteBitmap(30, 30);
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        dc.ChangePen(kRed, 5);
        dc.MoveTo(UT_Point(-30000, 0));
        dc.LineTo(UT_Point(-20000, 10)); // wholly left of the range
        EXPECT_EQ(dc.GetCurrentPosition(), UT_Point(-20000, 10));
        dc.MoveTo(UT_Point(5, 20000));
        dc.LineTo(UT_Point(25, 40000)); // wholly below
        dc.MoveTo(UT_Point(INT_MAX, INT_MAX));
        dc.SetOrigin(UT_Point(INT_MAX, 0)); // sums beyond int stay out of range
        dc.LineTo(UT_Point(INT_MAX - 1, 3));
        dc.FillPolygon({UT_Point(0, 0), UT_Point(10, 0)});
    }
    EXPECT_EQ(CountNonWhite(Pixels(bmp)), 0);
}

TEST(DeviceContext, Polygons)
{
    PL_Bitmap bmp = WhiteBitmap(40, 40);
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        dc.ChangePen(kBlue, 1);
        dc.ChangeBrush(kBlue);
        dc.FillPolygon({UT_Point(0, 0), UT_Point(10, 0), UT_Point(20000, 10)}); // one vertex out: nothing
        dc.FillPolygon({});
        EXPECT_EQ(CountNonWhite(Pixels(bmp)), 0);
        dc.SetOrigin(UT_Point(10, 10));
        dc.FillPolygon({UT_Point(0, 0), UT_Point(20, 0), UT_Point(20, 20), UT_Point(0, 20)});
    }
    const QImage img = Pixels(bmp);
    EXPECT_EQ(img.pixel(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(11, 29), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(5, 5), kWhite);
    EXPECT_EQ(img.pixel(35, 35), kWhite);
}

TEST(DeviceContext, Text)
{
    PL_Bitmap bmp = WhiteBitmap(120, 40);
    int height = -1, descent = -1;
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        QFont font;
        font.setPixelSize(16);
        dc.ChangeFont(font);
        dc.ChangePen(kRed, 1);
        dc.GetFontInfo(height, descent);
        EXPECT_GT(dc.GetTextSize(UT_String("WWWW")), dc.GetTextSize(UT_String("W")));
        EXPECT_EQ(dc.GetTextSize(UT_String("")), 0);
        dc.DrawText(UT_String("Hello"), UT_Point(-20000, 20), kBlue); // out of range
        EXPECT_EQ(CountNonWhite(Pixels(bmp)), 0);
        dc.DrawText(UT_String("HHHH"), UT_Point(5, 30), kBlue);
    }
    EXPECT_GE(height, 16);
    EXPECT_GT(descent, 0);
    EXPECT_LT(descent, height);
    const QImage img = Pixels(bmp);
    // Ink sits above the baseline, in the pen's colour.
    int above = 0, below = 0, reddish = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite) {
                (y < 30 ? above : below)++;
                reddish += qRed(img.pixel(x, y)) > qBlue(img.pixel(x, y));
            }
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0) << "capitals have no descenders";
    EXPECT_EQ(reddish, above + below);
}

TEST(DeviceContext, ClipRectAndVisibility)
{
    PL_Bitmap bmp = WhiteBitmap(50, 30);
    PL_DeviceContext dc;
    ASSERT_TRUE(dc.Create(bmp));
    UT_Rect r(1, 2, 3, 4);
    ASSERT_TRUE(dc.GetClipRect(r));
    EXPECT_EQ(r, UT_Rect(0, 0, 49, 29));
    dc.SetOrigin(UT_Point(10, -5));
    ASSERT_TRUE(dc.GetClipRect(r));
    EXPECT_EQ(r, UT_Rect(-10, 5, 39, 34));

    struct Case {
        UT_Rect r;
        bool visible;
    } cases[] = {
        {UT_Rect(0, 10, 5, 15), true},
        {UT_Rect(-20, 10, -10, 15), false},   // left of the viewport once offset
        {UT_Rect(-20, 10, -9, 15), true},     // reaches column 0
        {UT_Rect(40, 5, 60, 10), false},      // from column 50 on
        {UT_Rect(-30000, -30000, 30000, 30000), true},
        {UT_Rect(0, 10, 0, 15), false},       // no area
    };
    for (const auto& c : cases)
        EXPECT_EQ(dc.RectIsVisible(c.r), c.visible) << c.r.Left() << "," << c.r.Top() << "," << c.r.Right();

    dc.GetPainter()->setViewport(QRect(10, 10, -5, 4));
    UT_Rect untouched(7, 7, 8, 8);
    EXPECT_FALSE(dc.GetClipRect(untouched));
    EXPECT_EQ(untouched, UT_Rect(7, 7, 8, 8));
}

TEST(DeviceContext, PainterOwnership)
{
    PL_Bitmap bmp = WhiteBitmap(10, 10);
    QPixmap* pixmap = bmp.GetQPixmap();
    {
        QPainter own(pixmap);
        {
            PL_DeviceContext dc(&own);
            EXPECT_EQ(dc.GetPainter(), &own);
            dc.ChangeBrush(kRed);
            dc.FillRect(UT_Rect(0, 0, 2, 2));
        } // the caller's painter survives the context
        EXPECT_TRUE(own.isActive());
        own.end();
    }
    {
        PL_DeviceContext dc;
        ASSERT_TRUE(dc.Create(bmp));
        EXPECT_TRUE(pixmap->paintingActive());
        QPainter other;
        dc.SetPainter(&other); // the owned painter goes, painting ends
        EXPECT_FALSE(pixmap->paintingActive());
        EXPECT_EQ(dc.GetPainter(), &other);
    }
    {
        auto dc = std::make_unique<PL_DeviceContextSimple>();
        ASSERT_TRUE(dc->Create(bmp));
        EXPECT_TRUE(pixmap->paintingActive());
        dc.reset();
        EXPECT_FALSE(pixmap->paintingActive()) << "the context deleted its painter";
    }
    {
        // The context keeps its target alive while it paints.
        PL_DeviceContext dc;
        {
            PL_Bitmap temp = WhiteBitmap(8, 8);
            ASSERT_TRUE(dc.Create(temp));
            EXPECT_EQ(temp.ShareCount(), 2);
        }
        dc.ChangeBrush(kRed);
        dc.FillRect(UT_Rect(0, 0, 8, 8));
    }
    PL_DeviceContextSimple none;
    EXPECT_FALSE(none.Create(PL_Bitmap()));
    EXPECT_EQ(none.GetPainter(), nullptr);
    none.DrawPoint(UT_Point(1, 1), kRed); // no painter: nothing happens
    EXPECT_EQ(Pixels(bmp).pixel(1, 1), qRgb(255, 0, 0));
}

TEST(Bitmap, SharingAndCreation)
{
    EXPECT_FALSE(PL_Bitmap().IsValid());
    EXPECT_EQ(PL_Bitmap().GetQPixmap(), nullptr);
    EXPECT_EQ(PL_Bitmap().GetDepth(), 1);
    EXPECT_FALSE(PL_Bitmap::CreateDisplayBitmap(0, 10, PL_Bitmap::eDepth32).IsValid());
    EXPECT_FALSE(PL_Bitmap::CreateDisplayBitmap(10, 0, PL_Bitmap::eDepth32).IsValid());
    EXPECT_FALSE(PL_Bitmap::CreateDisplayBitmap(0x80000000u, 1, PL_Bitmap::eDepth32).IsValid());

    PL_Bitmap a = PL_Bitmap::CreateDisplayBitmap(12, 7, PL_Bitmap::eDepth1);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetQPixmap()->size(), QSize(12, 7));
    EXPECT_EQ(a.GetDepth(), a.GetQPixmap()->depth()) << "the display's depth, not the argument";
    QPixmap* shared = a.GetQPixmap();
    {
        PL_Bitmap b = a;
        EXPECT_EQ(b.GetQPixmap(), shared);
        EXPECT_EQ(a.ShareCount(), 2);
        PL_Bitmap c;
        c = b;
        EXPECT_EQ(a.ShareCount(), 3);
    }
    EXPECT_EQ(a.ShareCount(), 1);
    shared->fill(Qt::red); // still alive after the copies went
    EXPECT_EQ(shared->toImage().pixel(0, 0), qRgb(255, 0, 0));
    // The last owner deletes an owned pixmap (a leak would fail the run);
    // a pixmap not owned is left to its owner (a wrong delete would too).
    QPixmap mine(3, 3);
    {
        PL_Bitmap borrowed(&mine, false);
        PL_Bitmap copy = borrowed;
        EXPECT_TRUE(copy.IsValid());
    }
    mine.fill(Qt::blue);
    PL_Bitmap nothing(nullptr, true);
    EXPECT_FALSE(nothing.IsValid());
    EXPECT_EQ(nothing.GetDepth(), 1);
}

// The GUI layer's adapter, as it will install it.
class WidgetAdapter : public PL_WindowAdapter {
public:
    QPaintDevice* PaintDevice(QWidget* w) const override { return w; }
    QSize Size(QWidget* w) const override { return w->size(); }
    void Update(QWidget* w) const override
    {
        ++updates;
        w->update();
    }
    QPoint MouseLocation(QWidget* w) const override { return w->mapFromGlobal(QCursor::pos()); }
    mutable int updates = 0;
};

class PaintedWidget : public QWidget {
public:
    bool created = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        PL_DeviceContext dc;
        created = dc.Create(PL_Window(this));
        dc.ChangeBrush(kBlue);
        dc.FillRect(UT_Rect(0, 0, 10, 10));
    }
};

TEST(Window, HandleThroughTheAdapter)
{
    WidgetAdapter adapter;
    PL_Window::SetAdapter(&adapter);
    PaintedWidget widget;
    widget.resize(40, 30);
    widget.move(100, 80);
    widget.show();

    PL_Window win(&widget);
    EXPECT_EQ(win.GetQWidget(), &widget);
    UT_Rect client;
    win.GetClientRect(client);
    EXPECT_EQ(client, UT_Rect(0, 0, 39, 29));
    win.Invalidate();
    EXPECT_EQ(adapter.updates, 1);
    QCursor::setPos(widget.mapToGlobal(QPoint(7, 9)));
    EXPECT_EQ(win.GetMouseLocation(), UT_Point(7, 9));

    PL_Window copy;
    copy = win;
    EXPECT_EQ(copy.GetQWidget(), &widget);

    const QImage grabbed = widget.grab().toImage();
    EXPECT_TRUE(widget.created);
    EXPECT_EQ(grabbed.pixel(5, 5), qRgb(0, 0, 255));

    // Without a widget: nothing is touched.
    PL_Window none;
    UT_Rect keep(1, 2, 3, 4);
    none.GetClientRect(keep);
    EXPECT_EQ(keep, UT_Rect(1, 2, 3, 4));
    EXPECT_EQ(none.GetMouseLocation(), UT_Point(0, 0));
    none.Invalidate();
    PL_DeviceContext dc;
    EXPECT_FALSE(dc.Create(none));
    PL_Window::SetAdapter(nullptr);
    EXPECT_FALSE(dc.Create(win));
    {
        AutoReleasePool pool; // nothing to drain here
        (void)pool;
    }
}

} // namespace
