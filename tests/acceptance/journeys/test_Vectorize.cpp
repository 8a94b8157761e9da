// Journey: a scan brought in as a vector drawing. A drawing cell's Import >
// Import and Vectorise... opens the vectorise dialog, which asks for the
// file at once; its Preview shows the traced scan; OK puts the drawing into
// a new cell as one "Bitmap Vectorization Import" step that the Edit menu
// names: the sheet shows the cell and the drawing view the strokes at once;
// undone, both look as before.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>

namespace {

class Vectorize : public ::testing::TestWithParam<AcBackend> {};

int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60;
    return dark;
}

} // namespace

TEST_P(Vectorize, AScanThroughTheDialogAndItsPreviewBecomesOneUndoableStep)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    // Dark strokes on paper, drawn by ImageMagick as a scanner would give them.
    const QString file = s.Home() + "/Scan.png";
    QProcess magick;
    magick.start("convert", {"-size", "240x180", "xc:white", "-fill", "none", "-stroke", "black", "-strokewidth", "9",
                             "-draw", "circle 120,90 180,90", "-draw", "line 30,30 210,150", file});
    ASSERT_TRUE(vztest::WaitForFinished(magick, 60000) && magick.exitCode() == 0);

    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const QRect drawingCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(drawingCell.isEmpty());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    s.WaitStill(view.rect);
    const QImage before = s.Keep("view-before", view.rect);
    const QString undoBefore = AcUndoText(s);

    // A drawing cell's menu: Import, then Update Drawings from Template...
    // and Send to Light Table; in Import, from the foot: Acquire and
    // Vectorise, to Panel, as Texture, Import and Vectorise.
    s.Click(drawingCell.center());
    const QRect sheet = AcSheetArea(s, cells);
    s.WaitStill(sheet);
    const QImage sheetBefore = s.Keep("sheet-before", sheet);
    const AcMenuEntry item = AcCellImportItem(s, drawingCell.center(), 3, 4, "import-vectorise");
    ASSERT_TRUE(item.IsValid());
    ASSERT_TRUE(item.enabled) << "Import and Vectorise... is disabled";
    s.Click(item.at);

    // The vectorise dialog opens and asks for the files at once.
    const AcNode dialog = s.WaitNode(AcQuery::Role("dialog", "Import and Vectorise"), 30000);
    ASSERT_TRUE(dialog.IsValid()) << "no vectorise dialog";
    const AcWindow files = s.WaitWindow(QRegularExpression("^Open$"));
    ASSERT_TRUE(files.IsValid()) << "no file dialog";
    s.Key("ctrl+a");
    s.Type(file);
    // The file dialog's own button: a Return would reach the vectorise dialog too.
    const AcNode fileDialog = s.WaitNode(AcQuery::Role("dialog", "Open"), 20000);
    const AcNode open = s.WaitNode(AcQuery::Role("push button", "Open"), 20000, fileDialog);
    ASSERT_TRUE(open.IsValid());
    // The first click may only close the name completer's popup.
    for (int click = 0; click < 3 && s.FindWindow(QRegularExpression("^Open$")).IsValid(); ++click) {
        s.Click(open);
        s.WaitStill(QRect(), 3000);
    }
    ASSERT_FALSE(s.FindWindow(QRegularExpression("^Open$")).IsValid()) << "the file dialog stayed";

    // Preview is offered once a file is chosen; zooming once a picture shows.
    const AcNode preview = s.WaitNode(AcQuery::Role("push button", "Preview"), 20000, dialog);
    const AcNode zoomIn = s.WaitNode(AcQuery::Role("push button", "+"), 20000, dialog);
    ASSERT_TRUE(preview.IsValid() && zoomIn.IsValid());
    ASSERT_TRUE(s.WaitFor([&] { return s.Refresh(preview).Enabled(); }, 20000, "Preview offered for the scan"));
    s.WaitStill(dialog.rect);
    const QImage unpreviewed = s.Keep("dialog-before", dialog.rect);
    s.Click(preview);
    EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(zoomIn).Enabled() && !s.Refresh(preview).Enabled(); }, 60000,
                          "the scan's preview"));
    s.WaitStill(dialog.rect);
    EXPECT_GT(DarkPixels(s.Keep("dialog-preview", dialog.rect)), DarkPixels(unpreviewed) + 300)
        << "the preview shows no strokes";
    const AcNode ok = s.WaitNode(AcQuery::Role("push button", "OK"), 20000, dialog);
    ASSERT_TRUE(ok.IsValid());
    s.Click(ok);

    ASSERT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Bitmap Vectorization Import"; }, 60000,
                          "the vectorisation's step"));
    s.WaitStill(view.rect);
    const QImage after = s.Keep("view-after", view.rect);
    EXPECT_GT(DarkPixels(after), DarkPixels(before) + 300) << "the drawing view shows no strokes";
    s.WaitStill(sheet);
    EXPECT_GT(AcChangedPixels(sheetBefore, s.Keep("sheet-after", sheet)), 50) << "the sheet shows no new cell";
    s.Choose({"Edit", "Undo Bitmap Vectorization Import"});
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo"));
    s.WaitStill(view.rect);
    EXPECT_TRUE(AcSameImage(s.Keep("view-undone", view.rect), before)) << "undone differs from before";
    s.WaitStill(sheet);
    EXPECT_TRUE(AcSameImage(s.Keep("sheet-undone", sheet), sheetBefore)) << "the undone sheet differs";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Vectorize, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
