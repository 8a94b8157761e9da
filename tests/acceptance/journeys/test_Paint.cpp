// Journey: paint. The paint tool fills a rectangle drawn with the rectangle
// tool and a polyline shape whose ends stop a few pixels apart (within the
// gap-closing distance), but not one left wide open; the unpaint tool clears
// the fills; undo and redo give back each picture exactly.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class Paint : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Paint, PaintFillsClosedShapesAndUnpaintClearsThem)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    // Three shapes side by side, 160 by 160 pixels, their middles:
    const QPoint boxed = m - QPoint(260, 0), gapped = m, open = m + QPoint(260, 0);
    const QPoint h(80, 80);

    c.Tool("Rectangle Tool");
    c.Drag({boxed - h, boxed + h});
    // Polyline squares (clicks: no move is lost to a busy program): one
    // whose end stops 5 pixels short of its start, one that leaves 50
    // pixels of a side open.
    c.Tool("Polyline Tool");
    auto square = [&](QPoint mid, int gap) {
        const QPoint tl = mid - h, br = mid + h;
        for (const QPoint p : {tl + QPoint(gap, 0), QPoint(br.x(), tl.y()), br, QPoint(tl.x(), br.y()), tl})
            c.Click(p);
        s.Key("Return");
    };
    square(gapped, 5);
    square(open, 50);
    c.Tool("Paint Tool");
    // The wide-open shape holds no zone: the click paints nothing.
    c.Click(open);
    const QImage drawn = c.Look("drawn");
    for (const QPoint p : {boxed, gapped, open})
        ASSERT_FALSE(AcInked(drawn, p, 20)) << "a shape's inside has ink before paint";

    QImage previous = drawn;
    for (const QPoint p : {boxed, gapped}) {
        c.Click(p);
        previous = c.LookChanged(previous, QString("painted-%1").arg(p == boxed ? "rectangle" : "gap"));
    }
    const QImage painted = previous;
    EXPECT_GT(AcInkCount(painted, boxed, 40), 81 * 81 * 9 / 10) << "the rectangle is not filled";
    EXPECT_GT(AcInkCount(painted, gapped, 40), 81 * 81 * 9 / 10) << "the shape with a small gap is not filled";
    EXPECT_FALSE(AcInked(painted, open, 20)) << "the open shape was filled";
    EXPECT_FALSE(AcInked(painted, m + QPoint(130, 0), 8)) << "paint spilled between the shapes";

    c.Tool("Unpaint Tool");
    c.Click(boxed);
    c.Click(gapped);
    const QImage cleared = c.LookChanged(painted, "unpainted");
    EXPECT_TRUE(AcSameImage(cleared, drawn)) << "unpaint leaves the picture as drawn";

    // Back and forth: the pictures themselves come back, and stay at a redraw.
    s.Key("ctrl+z");
    s.Key("ctrl+z");
    EXPECT_TRUE(AcSameImage(c.LookAs(painted, "undone"), painted)) << "undo of the unpaints";
    s.Key("ctrl+shift+z");
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(AcSameImage(c.LookAs(cleared, "redone"), cleared)) << "redo of the unpaints";
    s.Key("ctrl+z");
    s.Key("ctrl+z");
    c.LookChanged(cleared, "undone-again");
    c.NextFrameAndBack("frame");
    EXPECT_TRUE(AcSameImage(c.Look("back"), painted)) << "the fills given back by undo, at a redraw";
}

INSTANTIATE_TEST_SUITE_P(Backends, Paint, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
