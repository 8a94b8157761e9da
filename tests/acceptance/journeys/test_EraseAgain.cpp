// Journey: a pencil line erased across its middle, the erasing undone, and
// the same erasing done again: each erasing leaves a gap in the line, and
// the undo closes it.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class EraseAgain : public ::testing::TestWithParam<AcBackend> {};

TEST_P(EraseAgain, AnErasingUndoneAndDoneAgainLeavesTheSameGap)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QRect view(QPoint(0, 0), c.Rect().size());
    const QRect cell = view.adjusted(view.width() / 3, view.height() / 3, -view.width() / 3, -view.height() / 3);
    const QPoint mid = cell.center();
    c.Tool("Pencil Tool");
    c.Drag({QPoint(cell.left(), mid.y()), mid, QPoint(cell.right(), mid.y())});
    const QImage drawn = c.LookChanged(QImage(), "drawn");
    ASSERT_TRUE(AcInked(drawn, mid, 4)) << "no line drawn";

    c.Tool("Eraser Tool");
    const QList<QPoint> across{QPoint(mid.x(), cell.top()), mid, QPoint(mid.x(), cell.bottom())};
    c.Drag(across);
    const QImage erased = c.LookChanged(drawn, "erased");
    EXPECT_TRUE(AcGapNear(erased, mid)) << "the first erasing left no gap";

    s.Key("ctrl+z");
    const QImage undone = c.LookChanged(erased, "undone");
    EXPECT_FALSE(AcGapNear(undone, mid)) << "the undo left the gap";

    c.Drag(across);
    const QImage again = c.LookChanged(undone, "erased-again");
    EXPECT_TRUE(AcGapNear(again, mid)) << "the second erasing left no gap";
}

INSTANTIATE_TEST_SUITE_P(Backends, EraseAgain, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
