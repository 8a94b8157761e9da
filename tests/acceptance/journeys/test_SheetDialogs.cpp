// Journey: the exposure sheet's dialogs as the window manager frames them.
// Extend Exposure... from a drawing cell's menu opens a dialog whose whole
// title shows in its frame: widened by its frame's corner, the title bar
// shows the same title, only moved to the new middle (a cut title would
// show more of itself).
#include "acceptance/journeys/AcCanvas.h"

#include <algorithm>
#include <limits>

namespace {

// The title bar: the rows just above the client area.
QRect TitleBand(const QRect& client) { return QRect(client.left(), client.top() - 17, client.width(), 14); }

// Differing pixels between the middle of a title band and a wider band
// shot after the window grew, its middle moved by shift.
int MiddleDifference(const QImage& narrow, const QImage& wide, int shift)
{
    const int half = std::max(20, narrow.width() / 2 - 90);
    const int from = narrow.width() / 2 - half, to = narrow.width() / 2 + half;
    int differing = 0;
    for (int y = 0; y < narrow.height() && y < wide.height(); ++y)
        for (int x = from; x < to; ++x) {
            const QColor a = narrow.pixelColor(x, y);
            const QColor b = wide.pixelColor(std::clamp(x + shift, 0, wide.width() - 1), y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 48)
                ++differing;
        }
    return differing;
}

class SheetDialogs : public ::testing::TestWithParam<AcBackend> {};

TEST_P(SheetDialogs, TheExtendExposureDialogShowsItsWholeTitle)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    // A drawing in the first cell, so that its exposure can be extended.
    const AcNode drawing = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(drawing.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    s.Drag({drawing.Centre() - QPoint(40, 30), drawing.Centre() + QPoint(40, 30)});
    s.WaitStill(drawing.rect);
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const QRect cell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(cell.isEmpty());
    s.Click(cell.center());
    // Exposure is the drawing cell menu's sixth row from its foot; Extend
    // Exposure... the submenu's third.
    const AcMenuEntry extend = AcCellImportItem(s, cell.center(), 6, 3, "extend-exposure");
    ASSERT_TRUE(extend.IsValid());
    ASSERT_TRUE(extend.enabled) << "Extend Exposure is disabled";
    s.Click(extend.at);
    const QRegularExpression title("^Extend Exposure$");
    AcWindow dialog = s.WaitWindow(title);
    ASSERT_TRUE(dialog.IsValid());
    s.WaitStill();
    dialog = s.FindWindow(title);
    const QImage narrow = s.Keep("title", TitleBand(dialog.rect));

    // Widened by 240 pixels from the frame's bottom right corner.
    const QPoint corner(dialog.rect.right() - 2, dialog.rect.bottom() + 3);
    s.Drag({corner, corner + QPoint(240, 0)}, 12);
    AcWindow wide;
    s.WaitFor([&] { return (wide = s.FindWindow(title)).rect.width() > dialog.rect.width() + 100; }, 10000,
              "the dialog widened");
    s.WaitStill();
    wide = s.FindWindow(title);
    const QImage widened = s.Keep("title-widened", TitleBand(wide.rect));
    const int shift = (wide.rect.width() - dialog.rect.width()) / 2;
    int best = std::numeric_limits<int>::max();
    for (int d = -1; d <= 1; ++d)
        best = std::min(best, MiddleDifference(narrow, widened, shift + d));
    EXPECT_LE(best, 4) << "the title reads differently once the dialog is " << wide.rect.width()
                       << " wide instead of " << dialog.rect.width() << ": it was cut";
    s.Key("Escape");
    EXPECT_TRUE(s.WaitNoWindow(title));
}

INSTANTIATE_TEST_SUITE_P(Backends, SheetDialogs, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
