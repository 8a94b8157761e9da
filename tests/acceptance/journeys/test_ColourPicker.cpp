// Journey: the shared colour picker. The exposure sheet's "Element Colour..."
// opens the program's own picker window ("Colours"), not a bare colour
// dialog; a colour typed into it recolours the element's column; its
// screen dropper takes the ink of a shape drawn in the drawing view, and the
// header takes that colour too. Closing the window leaves the colour. Opened
// from the palette, the picker stays above the main window at every click in
// the palette or the view.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class ColourPicker : public ::testing::TestWithParam<AcBackend> {};

int Count(const QImage& shot, const QColor& colour, int tolerance = 6)
{
    return AcColourCount(shot, shot.rect(), colour, tolerance);
}

TEST_P(ColourPicker, TheSheetsElementColourOpensThePickerWhoseDropperReadsTheDrawing)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    // A filled rectangle of ink in the middle of the drawing view.
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    c.Tool("Rectangle Tool");
    c.Drag({m - QPoint(60, 60), m + QPoint(60, 60)});
    // Chosen from the Tools menu and waited for: the palette's paint button
    // stands for its group and shows no chosen state of its own, and a click
    // queued behind the choice would reach the rectangle tool.
    const QImage outlined = c.Look();
    AcChooseTool(s, "Paint Tool");
    c.Click(m);
    const QImage drawn = c.LookChanged(outlined, "drawn");
    ASSERT_GT(AcInkCount(drawn, m, 30), 50 * 50) << "no ink to pick";

    const AcNode sheetTab = s.Find(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    // The element's colour shows as the stripe along the left of its cells.
    const QRect header(cells.rect.left(), cells.rect.top(), 24, cells.rect.height());
    const QImage before = s.Keep("sheet-before", header);
    const QImage screen = s.Shot();
    const QPoint onHeader(cells.rect.left() + 30, cells.rect.top() - 8);
    s.Click(onHeader, 3);
    // The header's menu opens upwards from the pointer (the sheet is at the
    // screen's foot); "Element Colour..." is its third item from the bottom.
    // (The program's key filter takes a typed mnemonic before the menu.)
    ASSERT_TRUE(s.WaitFor([&] { return AcChangedPixels(screen, s.Shot()) > 2000; }, 10000, "the header's menu"));
    s.WaitStill();
    s.Keep("menu");
    s.Click(onHeader + QPoint(40, -55));

    const AcWindow picker = s.WaitWindow(QRegularExpression("^Colours$"), 20000);
    ASSERT_TRUE(picker.IsValid()) << "the program's picker did not open";
    EXPECT_FALSE(s.FindWindow(QRegularExpression("^Select Colou?r$")).IsValid()) << "a bare colour dialog opened";
    s.WaitStill(QRect(), 10000);
    s.Keep("picker");
    // The sheet's colours are plain: no gradient editor.
    EXPECT_FALSE(s.Find(AcQuery::Role("check box", "Gradient")).Showing());

    // A typed colour recolours the header.
    const AcNode html = s.WaitNode(AcQuery::Role("text", "HTML:"), 10000);
    ASSERT_TRUE(html.IsValid());
    s.Click(html);
    s.Key("ctrl+a");
    s.Type("#20c0f0");
    s.Key("Return");
    const QColor typed(0x20, 0xc0, 0xf0);
    EXPECT_TRUE(s.WaitFor([&] { return Count(s.Shot(header), typed) > 20; }, 10000, "the column in the typed colour"));
    s.Keep("sheet-typed", header);

    // The dropper reads the drawing view's ink.
    const AcNode dropper = s.WaitNode(AcQuery::Role("push button", "Pick Screen Color"), 10000);
    ASSERT_TRUE(dropper.IsValid());
    s.Click(dropper);
    s.MoveTo(c.At(m + QPoint(10, 10)));
    s.Click(c.At(m + QPoint(10, 10)));
    EXPECT_TRUE(s.WaitFor([&] { return s.Text(s.Refresh(html)).compare(kAcInk.name(), Qt::CaseInsensitive) == 0; },
                          10000, "the picked ink in the HTML field"));
    EXPECT_TRUE(s.WaitFor([&] { return Count(s.Shot(header), kAcInk) > 20; }, 10000, "the column in the ink"));
    s.Keep("sheet-picked", header);
    EXPECT_EQ(Count(s.Shot(header), typed), 0) << "the typed colour stayed";

    // Closing the picker keeps the colour.
    s.Activate(picker);
    s.Key("Escape");
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Colours$"), 10000));
    s.WaitStill(header);
    EXPECT_GT(Count(s.Shot(header), kAcInk), 20);
    EXPECT_FALSE(AcSameImage(before, s.Shot(header)));
}

// The picker opened from a swatch of the Colour Palette panel stays above the
// main window while the user goes on clicking in the palette and the view.
TEST_P(ColourPicker, ThePickerStaysAboveTheMainWindowAtClicksInThePaletteAndTheView)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    ASSERT_TRUE(AcChooseColourRow(s, 2));
    const AcNode list = s.WaitNode(AcQuery::Role("list", "Colours"));
    ASSERT_TRUE(list.IsValid());
    const QPoint swatch = list.rect.topLeft() + QPoint(10, 9 + 2 * 16);
    s.DoubleClick(swatch);
    const AcWindow picker = s.WaitWindow(QRegularExpression("^Colours$"), 20000);
    ASSERT_TRUE(picker.IsValid()) << "the picker did not open";
    s.WaitStill(QRect(), 10000);
    const QImage shown = s.Keep("picker", picker.rect);

    // Points of the palette's list and of the view that the picker does not cover.
    auto outside = [&](const QRect& r) {
        for (int fy : {1, 3, 5, 7})
            for (int fx : {1, 3, 5, 7}) {
                const QPoint p(r.left() + r.width() * fx / 8, r.top() + r.height() * fy / 8);
                if (!picker.rect.adjusted(-30, -40, 30, 30).contains(p))
                    return p;
            }
        return QPoint();
    };
    const QPoint inList = outside(list.rect.adjusted(4, 4, -4, -4));
    const QPoint inView = outside(c.Rect().adjusted(40, 40, -40, -40));
    ASSERT_FALSE(inList.isNull()) << "the picker covers the whole palette";
    ASSERT_FALSE(inView.isNull()) << "the picker covers the whole view";
    int clicks = 0;
    for (const QPoint& p : {inList, inView, inList, inView}) {
        s.Click(p);
        s.WaitStill(QRect(), 10000);
        const QImage now = s.Keep(QStringLiteral("after-click-%1").arg(++clicks), picker.rect);
        // The picker's own pixels, not the main window's, fill its place.
        EXPECT_LT(AcChangedPixels(shown, now), picker.rect.width() * picker.rect.height() / 10)
            << "the picker went behind after click " << clicks;
    }
    EXPECT_TRUE(s.FindWindow(QRegularExpression("^Colours$")).IsValid());
}

INSTANTIATE_TEST_SUITE_P(Backends, ColourPicker, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
