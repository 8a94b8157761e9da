// Journey: a pencil line erased across its middle, the erasing undone, and
// the same erasing done again: each erasing leaves a gap in the line, and
// the undo closes it; and an eraser stroke across many lines cuts them all.
#include "acceptance/journeys/AcCanvas.h"

#include <vector>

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

// An eraser stroke that runs up and down across a stack of pencil lines
// cuts every line at every pass, and one undo mends them all.
TEST_P(EraseAgain, AStrokeAcrossManyLinesCutsEachOneAtEachPass)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QRect view(QPoint(0, 0), c.Rect().size());
    const QRect area = view.adjusted(view.width() / 8, view.height() / 8, -view.width() / 8, -view.height() / 8);
    constexpr int kLines = 16, kPasses = 6;
    std::vector<int> rows;
    c.Tool("Pencil Tool");
    for (int k = 0; k < kLines; ++k) {
        const int y = area.top() + (k + 1) * area.height() / (kLines + 1);
        rows.push_back(y);
        c.Drag({QPoint(area.left(), y), QPoint(area.center().x(), y), QPoint(area.right(), y)});
    }
    const QImage drawn = c.LookChanged(QImage(), "drawn");
    std::vector<int> columns;
    for (int j = 0; j < kPasses; ++j)
        columns.push_back(area.left() + (j + 1) * area.width() / (kPasses + 1));
    for (int y : rows)
        for (int x : columns)
            ASSERT_FALSE(AcGapNear(drawn, QPoint(x, y))) << "line " << y << " drawn broken at " << x;

    // Up and down between the lines' ends, beyond the first and last line.
    c.Tool("Eraser Tool");
    QList<QPoint> zigzag;
    for (int j = 0; j < kPasses; ++j) {
        const int top = area.top() + 2, bottom = area.bottom() - 2;
        zigzag << QPoint(columns[std::size_t(j)], j % 2 ? bottom : top)
               << QPoint(columns[std::size_t(j)], area.center().y())
               << QPoint(columns[std::size_t(j)], j % 2 ? top : bottom);
    }
    c.Drag(zigzag, 12);
    const QImage erased = c.LookChanged(drawn, "erased");
    for (int y : rows)
        for (int x : columns)
            EXPECT_TRUE(AcGapNear(erased, QPoint(x, y))) << "line " << y << " not cut at " << x;
    // Between the passes the lines stay whole.
    for (int y : rows)
        EXPECT_TRUE(AcInked(erased, QPoint((columns[0] + columns[1]) / 2, y), 3)) << "line " << y << " gone";

    s.Key("ctrl+z");
    const QImage undone = c.LookChanged(erased, "undone");
    for (int y : rows)
        for (int x : columns)
            EXPECT_FALSE(AcGapNear(undone, QPoint(x, y))) << "the undo left line " << y << " cut at " << x;
}

INSTANTIATE_TEST_SUITE_P(Backends, EraseAgain, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
