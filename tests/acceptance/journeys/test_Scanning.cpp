// Journey: scanning from the exposure sheet, SANE's "test" device as the
// scanner. An image cell's Import > Acquire Images with Settings... opens
// the scanner's own window; two pages scanned there go into a new element:
// the Edit menu's Undo names one "Import Image" step, and before it the
// "TWAIN Acquisition" that made the element; undone, the scan works again.
// Before that, a drawing cell's Import > Acquire and Vectorise... scans two
// pages and opens the vectorise dialog on the first: Preview is offered (it
// is only with a page) and shows the traced page (all white here: at its
// own default resolution, a fraction of a dot per inch, the test device
// sends pages of one pixel, and the tracer clears a two-pixel border);
// cancelled, it adds no step, and it runs again the same way. And the
// Acquisition menu's grabber in Scanner Mode, with and without settings.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Scanning : public ::testing::TestWithParam<AcBackend> {};

// The scanner's window, once it shows, and its nodes.
struct ScannerWindow {
    AcWindow window;
    AcNode dialog, scan, close;
    bool IsValid() const { return window.IsValid() && scan.IsValid() && close.IsValid(); }
};

ScannerWindow WaitScanner(AcSession& s)
{
    ScannerWindow w;
    w.window = s.WaitWindow(QRegularExpression("^Scanner$"), 60000);
    if (!w.window.IsValid())
        return w;
    w.dialog = s.WaitNode(AcQuery::Role("dialog", "Scanner"), 20000);
    w.scan = s.WaitNode(AcQuery::Role("push button", "Scan"), 20000, w.dialog);
    w.close = s.WaitNode(AcQuery::Role("push button", "Close"), 20000, w.dialog);
    return w;
}

// Scans pages one by one (the window counts each page it sent), then closes.
void ScanPages(AcSession& s, const ScannerWindow& w, int pages)
{
    for (int page = 1; page <= pages; ++page) {
        s.Click(w.scan);
        EXPECT_TRUE(s.WaitNode(AcQuery::Role("label", QString("Pages scanned: %1").arg(page)), 60000, w.dialog)
                        .IsValid());
    }
    s.Keep(QString("scanner-%1-pages").arg(pages));
    s.Click(w.close);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Scanner$"), 30000)) << "the scanner's window stayed";
}

TEST_P(Scanning, TheSheetScansPagesIntoANewElement)
{
    // SANE reads its backends from this folder only: the test device.
    QTemporaryDir sane;
    ASSERT_TRUE(sane.isValid());
    QFile conf(sane.path() + "/dll.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
    // As installed: unconfigured, the test device starts at 50/65536 dpi.
    QFile test(sane.path() + "/test.conf");
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write("resolution 50.0\n");
    test.close();
    qputenv("SANE_CONFIG_DIR", sane.path().toUtf8());

    AcSession s(GetParam(), AcTestName());
    AcStartWithNewProject(s);
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const QRect drawingCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(drawingCell.isEmpty());

    // Acquire and vectorise on the drawing element's cell: two pages
    // scanned, the first shown in the dialog, cancelled without a step;
    // the second run finds the scanner as the first left it.
    const QString undoFirst = AcUndoText(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Click(drawingCell.center());
        // A drawing cell's menu: Import, then Update Drawings from Template...
        // and Send to Light Table; Acquire and Vectorise... ends Import.
        const AcMenuEntry vectorise = AcCellImportItem(s, drawingCell.center(), 3, 1, "vectorise");
        ASSERT_TRUE(vectorise.IsValid());
        ASSERT_TRUE(vectorise.enabled) << "Acquire and Vectorise... is disabled";
        s.Click(vectorise.at);
        const ScannerWindow scanner = WaitScanner(s);
        ASSERT_TRUE(scanner.IsValid()) << "no scanner window";
        ScanPages(s, scanner, 2);
        const AcNode dialog = s.WaitNode(AcQuery::Role("dialog", "Import and Vectorise"), 60000);
        ASSERT_TRUE(dialog.IsValid()) << "no vectorise dialog after the scan";
        const AcNode preview = s.WaitNode(AcQuery::Role("push button", "Preview"), 20000, dialog);
        const AcNode zoomIn = s.WaitNode(AcQuery::Role("push button", "+"), 20000, dialog);
        const AcNode cancel = s.WaitNode(AcQuery::Role("push button", "Cancel"), 20000, dialog);
        ASSERT_TRUE(preview.IsValid() && zoomIn.IsValid() && cancel.IsValid());
        // Preview is offered only for a page the dialog was given; zooming
        // only once a picture shows.
        EXPECT_TRUE(preview.Enabled()) << "the dialog got no page";
        EXPECT_FALSE(zoomIn.Enabled());
        s.Click(preview);
        EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(zoomIn).Enabled() && !s.Refresh(preview).Enabled(); }, 60000,
                              "the first page's preview"));
        s.WaitStill(dialog.rect);
        s.Keep(QString("vectorise-preview-%1").arg(round), dialog.rect);
        s.Click(cancel);
        EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Import and Vectorise$"), 30000)) << "the dialog stayed";
        s.WaitStill(QRect(), 5000);
        EXPECT_EQ(AcUndoText(s), undoFirst) << "a cancelled vectorise left a step";
    }

    // An image element; its cell's Acquire Images with Settings... scans two
    // pages into a new element. Undone and done again, twice.
    const AcNode add = s.WaitNode(AcQuery::Role("", "Add Image Element"), 20000);
    ASSERT_TRUE(add.IsValid());
    const QImage sheet = s.Shot(cells.rect);
    s.Click(add);
    ASSERT_TRUE(s.WaitFor([&] { return AcChangedPixels(sheet, s.Shot(cells.rect)) > 100; }, 20000,
                          "the image element in the sheet"));
    s.WaitStill(cells.rect);
    const QRect imageCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(imageCell.isEmpty());
    s.Keep("image-cell");
    const QString undoBefore = AcUndoText(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Click(imageCell.center());
        // An image cell's menu: Import, then Acquisition, Vectorise Image
        // Element and Send to Light Table.
        const AcMenuEntry acquire = AcCellImportItem(s, imageCell.center(), 4, 1, "acquire");
        ASSERT_TRUE(acquire.IsValid());
        ASSERT_TRUE(acquire.enabled) << "Acquire Images with Settings... is disabled";
        s.Click(acquire.at);
        const ScannerWindow scanner = WaitScanner(s);
        ASSERT_TRUE(scanner.IsValid()) << "no scanner window";
        ScanPages(s, scanner, 2);
        s.WaitStill(cells.rect);
        s.Keep(QString("acquired-%1").arg(round));
        EXPECT_EQ(AcUndoText(s).toStdString(), "Undo Import Image");
        s.Key("ctrl+z");
        EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo TWAIN Acquisition"; }, 20000,
                              "the element's own step before the pages"));
        s.Key("ctrl+z");
        EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 20000, "the steps before the scan"));
        s.WaitStill(cells.rect);
    }
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo TWAIN Acquisition"; }, 20000, "the element redone"));
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Import Image"; }, 20000, "the pages redone"));
    EXPECT_TRUE(s.Running());
}

// The sheet's Acquisition menu on an image cell: Scanner Mode, then Grab
// without Settings scans a page at once into the cell (no scanner window),
// one "Import Image" step; Grab with Settings... opens the scanner's window
// and its page goes into the next cell.
TEST_P(Scanning, TheSheetsGrabberScansPagesIntoTheImageCell)
{
    QTemporaryDir sane;
    ASSERT_TRUE(sane.isValid());
    QFile conf(sane.path() + "/dll.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
    QFile test(sane.path() + "/test.conf");
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write("resolution 50.0\n");
    test.close();
    qputenv("SANE_CONFIG_DIR", sane.path().toUtf8());

    AcSession s(GetParam(), AcTestName());
    AcStartWithNewProject(s);
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const AcNode add = s.WaitNode(AcQuery::Role("", "Add Image Element"), 20000);
    ASSERT_TRUE(add.IsValid());
    const QImage sheet = s.Shot(cells.rect);
    s.Click(add);
    ASSERT_TRUE(s.WaitFor([&] { return AcChangedPixels(sheet, s.Shot(cells.rect)) > 100; }, 20000,
                          "the image element in the sheet"));
    s.WaitStill(cells.rect);
    const QRect imageCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(imageCell.isEmpty());
    const QString undoBefore = AcUndoText(s);

    // An image cell's menu: Import, Acquisition, Vectorise Image Element and
    // Send to Light Table. Acquisition, from its foot: Camera Mode, Scanner
    // Mode, Grab with Settings..., Grab without Settings.
    s.Click(imageCell.center());
    const AcMenuEntry mode = AcCellImportItem(s, imageCell.center(), 3, 2, "scanner-mode");
    ASSERT_TRUE(mode.IsValid());
    ASSERT_TRUE(mode.enabled) << "Scanner Mode is disabled";
    s.Click(mode.at);
    s.WaitStill(QRect(), 5000);

    const QImage emptyCell = s.Shot(cells.rect);
    const AcMenuEntry grab = AcCellImportItem(s, imageCell.center(), 3, 4, "grab-without");
    ASSERT_TRUE(grab.IsValid());
    ASSERT_TRUE(grab.enabled) << "Grab without Settings is disabled";
    s.Click(grab.at);
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Import Image"; }, 60000, "the grabbed page's step"));
    EXPECT_FALSE(s.FindWindow(QRegularExpression("^Scanner$")).IsValid()) << "a scanner window showed";
    s.WaitStill(cells.rect);
    EXPECT_GT(AcChangedPixels(emptyCell, s.Keep("grabbed", cells.rect)), 20) << "the cell shows no page";
    s.Key("ctrl+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 20000, "the page undone"));
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Import Image"; }, 20000, "the page redone"));

    // With settings: the scanner's window, one page scanned there.
    s.WaitStill(cells.rect);
    const QImage withOne = s.Shot(cells.rect);
    const QPoint nextCell = imageCell.center() + QPoint(0, imageCell.height());
    s.Click(nextCell);
    const AcMenuEntry withSettings = AcCellImportItem(s, nextCell, 3, 3, "grab-with");
    ASSERT_TRUE(withSettings.IsValid());
    ASSERT_TRUE(withSettings.enabled) << "Grab with Settings... is disabled";
    s.Click(withSettings.at);
    const ScannerWindow scanner = WaitScanner(s);
    ASSERT_TRUE(scanner.IsValid()) << "no scanner window";
    ScanPages(s, scanner, 1);
    s.WaitStill(cells.rect);
    EXPECT_GT(AcChangedPixels(withOne, s.Keep("grabbed-with-settings", cells.rect)), 20) << "no second page";
    s.Key("ctrl+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Import Image"; }, 20000, "one step per page"));
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Scanning, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
