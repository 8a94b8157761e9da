// Journey: scanning from the exposure sheet, SANE's "test" device as the
// scanner. A drawing cell's Import > Acquire and Vectorise... opens the
// scanner's own window; a grid page scanned and the window closed, the
// vectorise dialog previews that page. An image cell's Import > Acquire
// Images with Settings... scans two pages into a new element: the Edit
// menu's Undo names one "Import Image" step, and before it the "TWAIN
// Acquisition" that made the element. Both commands work again afterwards.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Scanning : public ::testing::TestWithParam<AcBackend> {};

// The Edit menu's Undo item (its text without the shortcut), read with the
// menu open, then closed.
QString UndoText(AcSession& s)
{
    const AcNode edit = s.MenuItem({"Edit"});
    if (!edit.IsValid())
        return QString();
    s.Click(edit);
    AcNode menu;
    s.WaitFor(
        [&] {
            for (const AcNode& child : s.Children(edit))
                if (child.role == QLatin1String("popup menu") && child.Showing()) {
                    menu = child;
                    return true;
                }
            return false;
        },
        10000, "the Edit menu open");
    QString undo;
    for (const AcNode& item : menu.IsValid() ? s.Children(menu) : QList<AcNode>()) {
        const QString text = item.name.section(QLatin1Char('\t'), 0, 0);
        if (item.role == QLatin1String("menu item") && text.startsWith("Undo")) {
            undo = text;
            break;
        }
    }
    s.CloseMenus();
    return undo;
}

QRegularExpression Item(const QString& text)
{
    return QRegularExpression("^" + QRegularExpression::escape(text) + "(\t.*)?$");
}

// The cell's menu (a right click), then Import > item.
bool ChooseFromCellMenu(AcSession& s, QPoint cell, const QString& item)
{
    s.Click(cell, 3);
    // A submenu's item is a "menu" for the accessibility tree.
    const AcNode import = s.WaitNode(AcQuery::Match("menu", Item("Import").pattern()), 20000);
    if (!import.IsValid())
        return false;
    s.Click(import);
    const AcNode entry = s.WaitNode(AcQuery::Match("menu item", Item(item).pattern()), 20000);
    if (!entry.IsValid() || !entry.Enabled()) {
        ADD_FAILURE() << item.toStdString() << (entry.IsValid() ? " is disabled" : " is missing");
        s.CloseMenus();
        return false;
    }
    s.Click(entry);
    return true;
}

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

// Dark and light pixels both: a page with lines on it, not a blank.
bool HasLinesOnPaper(const QImage& shot)
{
    int dark = 0, light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const int v = qGray(shot.pixel(x, y));
            dark += v < 60;
            light += v > 200;
        }
    return dark > 100 && light > 100;
}

TEST_P(Scanning, TheSheetScansIntoANewElementAndVectorisesAScannedPage)
{
    // SANE reads its backends from this folder only: the test device.
    QTemporaryDir sane;
    ASSERT_TRUE(sane.isValid());
    QFile conf(sane.path() + "/dll.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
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

    // Acquire and vectorise on the drawing element's cell, twice: a grid page.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Click(drawingCell.center());
        ASSERT_TRUE(ChooseFromCellMenu(s, drawingCell.center(), "Acquire and Vectorise..."));
        const ScannerWindow scanner = WaitScanner(s);
        ASSERT_TRUE(scanner.IsValid()) << "no scanner window";
        const AcNode picture =
            s.WaitNode(AcQuery::Role("combo box", "Select the test picture"), 20000, scanner.dialog);
        ASSERT_TRUE(picture.IsValid());
        // The list opens; the picture's initial picks it, Return takes it.
        const QImage closed = s.Shot(scanner.window.rect);
        s.Click(picture);
        s.WaitFor([&] { return AcChangedPixels(closed, s.Shot()) > 200; }, 10000, "the picture list open");
        s.Type("G");
        s.Key("Return");
        ScanPages(s, scanner, 1);
        const AcWindow vectorise = s.WaitDialog(60000);
        ASSERT_TRUE(vectorise.IsValid()) << "no vectorise dialog after the scan";
        s.WaitStill(vectorise.rect);
        const QImage before = s.Keep("vectorise-before", vectorise.rect);
        const AcNode preview = s.WaitNode(AcQuery::Role("push button", "Preview"), 20000);
        ASSERT_TRUE(preview.IsValid());
        s.Click(preview);
        ASSERT_TRUE(s.WaitFor([&] { return AcChangedPixels(before, s.Shot(vectorise.rect)) > 2000; }, 60000,
                              "the scanned page in the dialog's preview"));
        s.WaitStill(vectorise.rect);
        const QImage shown = s.Keep("vectorise-preview", vectorise.rect);
        EXPECT_TRUE(HasLinesOnPaper(shown.copy(AcChangedBox(before, shown)))) << "the preview is no grid page";
        const AcNode cancel = s.WaitNode(AcQuery::Role("push button", "Cancel"), 20000);
        ASSERT_TRUE(cancel.IsValid());
        s.Click(cancel);
        const QRegularExpression title("^" + QRegularExpression::escape(vectorise.title) + "$");
        EXPECT_TRUE(s.WaitNoWindow(title, 30000)) << "the vectorise dialog stayed";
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
    const QString undoBefore = UndoText(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Click(imageCell.center());
        ASSERT_TRUE(ChooseFromCellMenu(s, imageCell.center(), "Acquire Images with Settings..."));
        const ScannerWindow scanner = WaitScanner(s);
        ASSERT_TRUE(scanner.IsValid()) << "no scanner window";
        ScanPages(s, scanner, 2);
        s.WaitStill(cells.rect);
        s.Keep(QString("acquired-%1").arg(round));
        EXPECT_EQ(UndoText(s).toStdString(), "Undo Import Image");
        s.Key("ctrl+z");
        EXPECT_TRUE(s.WaitFor([&] { return UndoText(s) == "Undo TWAIN Acquisition"; }, 20000,
                              "the element's own step before the pages"));
        s.Key("ctrl+z");
        EXPECT_TRUE(s.WaitFor([&] { return UndoText(s) == undoBefore; }, 20000, "the steps before the scan"));
        s.WaitStill(cells.rect);
    }
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(s.WaitFor([&] { return UndoText(s) == "Undo TWAIN Acquisition"; }, 20000, "the element redone"));
    s.Key("ctrl+shift+z");
    EXPECT_TRUE(s.WaitFor([&] { return UndoText(s) == "Undo Import Image"; }, 20000, "the pages redone"));
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Scanning, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
