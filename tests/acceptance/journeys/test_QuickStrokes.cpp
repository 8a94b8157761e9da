// Journey: strokes drawn one after another without a pause, as an animator
// inks. Every brush stroke lands where it was drawn, none is lost or joined
// to the next; an eraser stroke drawn straight after cuts through all of
// them; undo takes back the eraser, then the strokes one step each, to the
// empty view.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class QuickStrokes : public ::testing::TestWithParam<AcBackend> {};

TEST_P(QuickStrokes, EveryStrokeLandsAndUndoTakesThemBackOneByOne)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    ASSERT_TRUE(AcChooseInk(s));
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    const QImage empty = c.Look("empty");

    // Rows 30 pixels apart, each stroke bent a little so that it is one
    // curve, not a line the brush could take for a click.
    constexpr int kStrokes = 10;
    auto rowY = [&](int i) { return m.y() - 150 + 30 * i; };
    c.Tool("Brush Tool");
    for (int i = 0; i < kStrokes; ++i) {
        const int y = rowY(i);
        c.Drag({QPoint(m.x() - 250, y), QPoint(m.x() - 50, y + 6), QPoint(m.x() + 150, y)}, 6);
    }
    // A point of stroke i on its left part, and one where the eraser goes.
    auto left = [&](int i) { return QPoint(m.x() - 150, rowY(i) + 3); };
    auto middle = [&](int i) { return QPoint(m.x(), rowY(i) + 5); };
    const QImage drawn = c.LookChanged(empty, "drawn");
    for (int i = 0; i < kStrokes; ++i) {
        EXPECT_GT(AcInkCount(drawn, left(i)), 0) << "stroke " << i << " did not land";
        // Nothing between two rows: no stroke was joined to the next.
        if (i + 1 < kStrokes) {
            EXPECT_EQ(AcInkCount(drawn, QPoint(m.x() - 150, rowY(i) + 18), 3), 0)
                << "ink between strokes " << i << " and " << i + 1;
        }
    }

    c.Tool("Eraser Tool");
    c.Drag({QPoint(m.x(), rowY(0) - 25), QPoint(m.x() + 2, rowY(kStrokes / 2)), QPoint(m.x(), rowY(kStrokes) + 10)},
           12);
    const QImage erased = c.LookChanged(drawn, "erased");
    for (int i = 0; i < kStrokes; ++i) {
        EXPECT_TRUE(AcGapNear(erased, middle(i))) << "the eraser did not cut stroke " << i;
        EXPECT_GT(AcInkCount(erased, left(i)), 0) << "the eraser took stroke " << i << " away whole";
    }

    // Undo: the eraser first, then one stroke a step from the last.
    s.Key("ctrl+z");
    EXPECT_TRUE(AcSameImage(c.LookAs(drawn, "eraser-undone"), drawn)) << "undo did not give the strokes back whole";
    QImage before = drawn;
    for (int i = kStrokes - 1; i >= 0; --i) {
        s.Key("ctrl+z");
        const QImage now = c.LookChanged(before, QString("undo-%1").arg(i));
        EXPECT_EQ(AcInkCount(now, left(i)), 0) << "undo left stroke " << i;
        if (i > 0) {
            EXPECT_GT(AcInkCount(now, left(i - 1)), 0) << "undo of stroke " << i << " took " << i - 1 << " too";
        }
        before = now;
    }
    EXPECT_TRUE(AcSameImage(before, empty)) << AcChangedPixels(before, empty, 0) << " pixels differ from the empty view";
}

INSTANTIATE_TEST_SUITE_P(Backends, QuickStrokes, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });

} // namespace
