// Journey: scanning from the exposure sheet, SANE's "test" device as the
// scanner. An image cell's Import > Acquire Images with Settings... opens
// the scanner's own window; two pages scanned there go into a new element:
// the Edit menu's Undo names one "Import Image" step, and before it the
// "TWAIN Acquisition" that made the element; undone, the scan works again.
// Before that, a drawing cell's Import > Acquire and Vectorise... scans two
// pages and opens the vectorise dialog on the first: Preview is offered (it
// is only with a page) and shows a picture (the page itself while the
// program has no vectoriser); cancelled, it adds no step, and it runs again
// the same way.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

class Scanning : public ::testing::TestWithParam<AcBackend> {};


// Bands of rows holding text in a shot of an open menu, bottom first: one
// an item (disabled ones too; separators are too thin to count, borders and
// shadows hold no paper).
QList<QRect> ItemBands(const QImage& menu)
{
    QMap<int, int> greys;
    for (int y = 0; y < menu.height(); ++y)
        for (int x = 0; x < menu.width(); ++x)
            ++greys[qGray(menu.pixel(x, y))];
    int paper = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        if (it.value() > greys.value(paper))
            paper = it.key();
    QList<QRect> bands;
    int bottom = -1;
    for (int y = menu.height() - 1; y >= -1; --y) {
        // Text marks a row here and there on paper; a border or a shadow
        // below the menu runs across it without paper between.
        bool inked = false, bare = false;
        for (int x = 12; y >= 0 && x < menu.width() * 2 / 3 && !(inked && bare); ++x) {
            const int off = std::abs(qGray(menu.pixel(x, y)) - paper);
            inked = inked || off > 50;
            bare = bare || off < 10;
        }
        const bool text = inked && bare;
        if (text && bottom < 0)
            bottom = y;
        if (!text && bottom >= 0) {
            // Items sit inside the menu's frame: a band cut by the shot's
            // edge is what changed beside the menu.
            if (bottom - y >= 5 && bottom < menu.height() - 1 && y >= 0)
                bands << QRect(0, y + 1, menu.width(), bottom - y);
            bottom = -1;
        }
    }
    return bands;
}

// The box of the changed area that reaches near a point: 8-pixel blocks
// holding a changed pixel, joined to the changed block nearest the point
// (within 48 pixels). Changes elsewhere on the screen (tool buttons the open
// menu disables, say) stay out.
QRect ChangedNear(const QImage& before, const QImage& now, QPoint near, const QRect& exclude = QRect())
{
    constexpr int kBlock = 8;
    const int columns = now.width() / kBlock, rows = now.height() / kBlock;
    std::vector<char> changed(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < rows * kBlock; ++y)
        for (int x = 0; x < columns * kBlock; ++x)
            if (before.pixel(x, y) != now.pixel(x, y) && !exclude.contains(x, y))
                changed[size_t(y / kBlock) * size_t(columns) + size_t(x / kBlock)] = 1;
    int start = -1, best = 1 << 30;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx)
            if (changed[size_t(by) * size_t(columns) + size_t(bx)]) {
                const QPoint centre(bx * kBlock + kBlock / 2, by * kBlock + kBlock / 2);
                const int d = (centre - near).manhattanLength();
                if (d < best && d <= 48) {
                    best = d;
                    start = by * columns + bx;
                }
            }
    if (start < 0)
        return QRect();
    QRect box;
    std::vector<int> todo{start};
    changed[size_t(start)] = 2;
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        const int bx = at % columns, by = at / columns;
        box |= QRect(bx * kBlock, by * kBlock, kBlock, kBlock);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const int nx = bx + step.x(), ny = by + step.y();
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows)
                continue;
            char& c = changed[size_t(ny) * size_t(columns) + size_t(nx)];
            if (c == 1) {
                c = 2;
                todo.push_back(ny * columns + nx);
            }
        }
    }
    return box;
}

// Waits for a menu to open near a point over the screen as it was, and
// returns its box and its shot.
QRect WaitMenu(AcSession& s, const QImage& before, QPoint near, QImage& shot, const QRect& exclude = QRect())
{
    QRect box;
    s.WaitFor([&] { return (box = ChangedNear(before, s.Shot(), near, exclude)).height() > 60; }, 20000,
              "a menu open");
    s.WaitStill(QRect(), 5000);
    const QImage now = s.Shot();
    box = ChangedNear(before, now, near, exclude);
    shot = now.copy(box);
    return box;
}

// The cell's menu (a right click); its Import submenu, the importFromFoot-th
// item from its foot; in it the last item (the scanner's commands close the
// Import submenus), left open: its place, and whether it shows enabled
// (dark text; a disabled item's is grey). Popup menus are not in the
// accessibility tree: their items are found on screen, by their rows of text.
struct MenuEntry {
    QPoint at;
    bool enabled = false;
    bool IsValid() const { return !at.isNull(); }
};
MenuEntry OpenScanItem(AcSession& s, QPoint cell, int importFromFoot, const QString& name)
{
    s.WaitStill(QRect(), 5000);
    const QImage before = s.Shot();
    s.Click(cell, 3);
    QImage menuShot;
    const QRect menu = WaitMenu(s, before, cell, menuShot);
    s.Keep("menu-" + name, menu);
    const QList<QRect> items = ItemBands(menuShot);
    if (items.size() < importFromFoot) {
        ADD_FAILURE() << "the cell's menu has " << items.size() << " rows";
        s.Key("Escape");
        return MenuEntry();
    }
    const QPoint import = menu.topLeft() + QPoint(40, items[importFromFoot - 1].center().y());
    const QImage withMenu = s.Shot();
    s.Click(import);
    QImage subShot;
    // The submenu opens beside its item: its box is what changed outside the menu.
    const QRect sub = WaitMenu(s, withMenu, QPoint(menu.right() + 4, import.y()), subShot, menu);
    s.Keep("submenu-" + name, sub);
    const QList<QRect> subItems = ItemBands(subShot);
    if (subItems.isEmpty()) {
        ADD_FAILURE() << "no Import submenu";
        s.Key("Escape");
        s.Key("Escape");
        return MenuEntry();
    }
    const QRect last = subItems.first();
    int darkest = 255;
    for (int y = last.top(); y <= last.bottom(); ++y)
        for (int x = 12; x < subShot.width() * 2 / 3; ++x)
            darkest = std::min(darkest, qGray(subShot.pixel(x, y)));
    return {sub.topLeft() + QPoint(40, last.center().y()), darkest < 90};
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

TEST_P(Scanning, TheSheetScansPagesIntoANewElement)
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

    // Acquire and vectorise on the drawing element's cell: two pages
    // scanned, the first shown in the dialog, cancelled without a step;
    // the second run finds the scanner as the first left it.
    const QString undoFirst = AcUndoText(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.Click(drawingCell.center());
        // A drawing cell's menu: Import, then Update Drawings from Template...
        // and Send to Light Table.
        const MenuEntry vectorise = OpenScanItem(s, drawingCell.center(), 3, "vectorise");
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
        const MenuEntry acquire = OpenScanItem(s, imageCell.center(), 4, "acquire");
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

INSTANTIATE_TEST_SUITE_P(Backends, Scanning, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
