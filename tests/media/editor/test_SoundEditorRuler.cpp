// The sound editor's ruler: tick divisions, drawing, and the playback range
// dragged by its handles in a real window.
#include "media/editor/EditDataSupport.h"

#include "core/platform/PL_DeviceContext.h"
#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_ScrollerQt.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

TEST(SoundEditorRuler, DivisionsFollowTheUnitsFortyPixelsSpan)
{
    struct Row {
        long long q;
        int m, n;
    } rows[] = {{40000, 7500, 4}, {20001, 7500, 4}, {20000, 5000, 4}, {10001, 5000, 4}, {10000, 2500, 4},
                {1001, 2500, 4},  {1000, 250, 4},   {501, 250, 4},    {500, 50, 10},    {101, 50, 10},
                {100, 25, 4},     {51, 25, 4},      {50, 10, 5},      {21, 10, 5},      {20, 5, 4},
                {11, 5, 4},       {10, 1, 10},      {6, 1, 10},       {5, 1, 5},        {4, 1, 4},
                {3, 1, 4},        {2, 1, 2},        {1, 1, 1}};
    for (const Row& r : rows) {
        const SE_Ruler::Division d = SE_Ruler::DivisionForUnits(r.q);
        EXPECT_EQ(d.m, r.m) << r.q;
        EXPECT_EQ(d.n, r.n) << r.q;
    }
    // 9 pixels a frame: 40 pixels hold 5 frames, every fifth one-frame tick major.
    const SE_Ruler::Division nine = SE_Ruler::CalcRulerDivision(9.f);
    EXPECT_EQ(nine.m, 1);
    EXPECT_EQ(nine.n, 5);
    // A second at zoom 0 is 12 pixels, so a millisecond is 0.012: q = 3334.
    const SE_Ruler::Division ms = SE_Ruler::CalcRulerDivision(0.012f);
    EXPECT_EQ(ms.m, 2500);
}

// A ruler drawn alone into an image, as a strip would draw it.
QImage DrawRuler(SE_Ruler& ruler, int width)
{
    QImage image(width, SE_Ruler::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PL_DeviceContext ctx(&painter);
    ruler.OnDraw(ctx);
    return image;
}

const QColor kBack(212, 208, 200);
const QColor kTick(64, 64, 64);

TEST(SoundEditorRuler, NinePixelsAFrameMarksEveryFifthTick)
{
    SE_Ruler ruler;
    ruler.ResizeViewTo(400, SE_Ruler::kHeight);
    ruler.SetRulerData(0, 100, 9, 1, 0);
    const QImage image = DrawRuler(ruler, 400);
    const int h = SE_Ruler::kHeight;
    for (int i = 1; i < 40; ++i) {
        const int x = 9 * i;
        const bool major = i % 5 == 0;
        EXPECT_EQ(image.pixelColor(x, 2), major ? kTick : kBack) << x;
        EXPECT_EQ(image.pixelColor(x, h * 3 / 4 - 1), kTick) << x;
        EXPECT_EQ(image.pixelColor(x, h * 3 / 4 - 2), major ? kTick : kBack) << x;
    }
    EXPECT_EQ(image.pixelColor(4, 2), kBack);
    EXPECT_EQ(image.pixelColor(0, 2), kTick); // the tick at 0 over the white edge line
    EXPECT_EQ(image.pixelColor(200, h - 1), kTick);
    EXPECT_EQ(image.pixelColor(200, h - 2), QColor(128, 128, 128));
    // Labels "5", "10"... right of their tick, at h - 8 for a baseline.
    int ink = 0;
    for (int y = 0; y < h - 8; ++y)
        for (int x = 47; x < 53; ++x)
            ink += image.pixelColor(x, y) != kBack;
    EXPECT_GT(ink, 3);
}

TEST(SoundEditorRuler, BeforeAnyScaleOnlyTheLabelZeroShows)
{
    SE_Ruler ruler;
    ruler.ResizeViewTo(0, SE_Ruler::kHeight);
    const QImage image = DrawRuler(ruler, 300);
    const int h = SE_Ruler::kHeight;
    int inkNearZero = 0, inkElsewhere = 0;
    for (int y = 0; y < h - 2; ++y)
        for (int x = 1; x < 300; ++x) {
            const bool ink = image.pixelColor(x, y) != kBack;
            (x < 12 ? inkNearZero : inkElsewhere) += ink;
        }
    EXPECT_GT(inkNearZero, 3);
    EXPECT_EQ(inkElsewhere, 0);
    EXPECT_EQ(image.pixelColor(0, 5), kTick);
}

// A strip holding a ruler over edit data, installed in a scroller.
struct RangeWindow {
    RangeWindow()
    {
        cells = editfx::Cells({{4, 30}});
        data.SetPars(&cells, streamed, 12, 0x336699);
        data.SetRange(5, 20);
        scroller = new SE_ScrollerQt(&top);
        top.resize(480, SE_ScrollerQt::kHeight);
        scroller->resize(480, SE_ScrollerQt::kHeight);
        strip = new SE_View();
        strip->Init(SE_View::kDefaultId, 0, 0, UT_Point(0, 0), nullptr, 1000, SE_ScrollerQt::kHeight);
        strip->SetScrollUnit(UT_Point(20, 0));
        ruler = new SE_Ruler(&data);
        ruler->SetSuperView(strip);
        strip->CreateInit();
        ruler->SetRulerData(0, 100, 10, 1, 0);
        ruler->EnableRange(true);
        strip->SetBinding({true, true, true, true});
        scroller->InstallView(strip);
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    ~RangeWindow() { editfx::Release(cells); }
    void Hold(int x)
    {
        // The server moves the cursor in its own time: wait for it, then
        // for a few pulses.
        const QPoint to = scroller->mapToGlobal(QPoint(x, 8));
        QCursor::setPos(to);
        (void)QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000); // off screen: clamped
        QTest::qWait(40);
    }
    float Start() const
    {
        float a, b;
        data.GetRange(a, b);
        return a;
    }
    float End() const
    {
        float a, b;
        data.GetRange(a, b);
        return b;
    }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    QWidget top;
    SE_ScrollerQt* scroller;
    SE_View* strip;
    SE_Ruler* ruler;
};

TEST(WindowSoundEditorRuler, RangeHandlesStayAUnitInside)
{
    RangeWindow w;
    ASSERT_EQ(w.ruler->GetWidth(), 1000);
    ASSERT_EQ(w.ruler->GetHeight(), SE_Ruler::kHeight);
    // The range 5-20 at 10 pixels a frame: its bar between the handles,
    // a black diamond on each.
    const QImage shot = w.scroller->grab().toImage();
    EXPECT_EQ(shot.pixelColor(105, 10), QColor(242, 238, 230));
    EXPECT_EQ(shot.pixelColor(105, 15), kBack);
    EXPECT_EQ(shot.pixelColor(50, 8), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(200, 8), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(265, 10), kBack);

    // The start handle (x 50) taken 11 pixels off; a press 12 away takes nothing.
    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(62, 8));
    EXPECT_EQ(w.ruler->DraggedHandle(), 0);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(62, 8));
    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(61, 8));
    EXPECT_EQ(w.ruler->DraggedHandle(), 1);
    w.Hold(95); // value 10
    EXPECT_EQ(w.Start(), 10.f);
    w.Hold(-30); // left of the origin: the start stops one frame after it
    EXPECT_EQ(w.Start(), 1.f);
    w.Hold(400); // past the end: one frame before it
    EXPECT_EQ(w.Start(), 19.f);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(400, 8));
    EXPECT_EQ(w.ruler->DraggedHandle(), 0);
    EXPECT_FALSE(w.scroller->IsPulsing());

    // The end handle (x 200), dragged under the start and then far right: the
    // strip scrolls a unit a tick and the end stops a frame before the end value.
    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(203, 8));
    EXPECT_EQ(w.ruler->DraggedHandle(), 2);
    w.Hold(50);
    EXPECT_EQ(w.End(), 20.f); // the start (19) plus one
    w.Hold(w.scroller->width() + 30);
    const int last = 1000 - w.scroller->width();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.strip->GetImagePosition().x == last; }, 5000));
    EXPECT_EQ(w.End(), 99.f);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(w.scroller->width() + 30, 8));
    EXPECT_EQ(w.End(), 99.f);

    // Below the handles' band the ruler takes no handle.
    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(w.ruler->GetValuePosition(99) - w.strip->GetImagePosition().x, 16));
    EXPECT_EQ(w.ruler->DraggedHandle(), 0);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(10, 16));
}

} // namespace
