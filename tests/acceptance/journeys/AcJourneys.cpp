#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>

AcWindow AcStartWithNewProject(AcSession& s, const QStringList& args, const QRegularExpression& title)
{
    s.Start(args);
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    if (!create.IsValid())
        return AcWindow();
    EXPECT_TRUE(create.Enabled()) << "Create is disabled";
    s.Click(create);
    const AcWindow window = s.WaitWindow(title, 60000);
    if (window.IsValid())
        AcWaitWorkspace(s, window);
    return window;
}

void AcWaitWorkspace(AcSession& s, const AcWindow& window)
{
    // The panels are made after the title changes; on a loaded machine that
    // takes longer than a journey's next wait allows for one node.
    const AcSessionClock clock(s);
    while (!s.Find(AcQuery::Role("", "Drawing View")).IsValid() && clock.elapsed() < 90000 && s.Running())
        QThread::msleep(100);
    s.WaitStill(window.rect);
}

void AcChooseTool(AcSession& s, const QString& tool)
{
    s.Choose({"Tools", tool});
    AcWaitTool(s, tool);
}

void AcWaitTool(AcSession& s, const QString& tool)
{
    // A menu's or a drawing's input queued behind the choice would otherwise
    // reach the tool chosen before. A tool's own button is named after it; a
    // group's button shows its current tool's tip. Either is checked while
    // the tool is current.
    auto chosen = [&] {
        for (const AcNode& node : s.FindAll(AcQuery::Role("", tool)))
            if (node.role != QLatin1String("menu item") && node.Checked())
                return true;
        for (const AcNode& node : s.FindAll(AcQuery::Role("button with drop down")))
            if (node.description.startsWith(tool + " (") && node.Checked())
                return true;
        return false;
    };
    s.WaitFor(chosen, 20000, tool + " chosen in its palette");
}

AcFolderBytes AcSnapshot(const QString& folder)
{
    AcFolderBytes out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            out[relative + "/"] = QByteArray();
            continue;
        }
        QFile file(path);
        out[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return out;
}

std::string AcDifferences(const AcFolderBytes& a, const AcFolderBytes& b)
{
    QStringList differ;
    for (const auto& [path, bytes] : a)
        if (!b.count(path) || b.at(path) != bytes)
            differ << path;
    for (const auto& [path, bytes] : b)
        if (!a.count(path))
            differ << path;
    return differ.join(", ").toStdString();
}

QRect AcSheetArea(AcSession& s, const AcNode& cells)
{
    QRect area = cells.rect;
    const AcNode bar = s.Find(AcQuery::Role("status bar"));
    if (bar.IsValid() && bar.rect.top() > area.top() && bar.rect.top() <= area.bottom())
        area.setBottom(bar.rect.top() - 1);
    return area;
}

QRect AcSheetCurrentCell(AcSession& s, const AcNode& cells)
{
    QRect selected;
    s.WaitFor(
        [&] {
            const QImage sheet = s.Shot(cells.rect);
            selected = QRect();
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 0; x < sheet.width(); ++x) {
                    const QColor c = sheet.pixelColor(x, y);
                    if (c.blue() > 150 && c.red() < 120 && c.blue() - c.red() > 80)
                        selected |= QRect(x, y, 1, 1);
                }
            return selected.width() > 20 && selected.height() > 8;
        },
        10000, "the sheet's current cell");
    return selected.width() > 20 && selected.height() > 8 ? selected.translated(cells.rect.topLeft()) : QRect();
}

namespace {

// True as soon as the program ended or shows its quit popup; no failure when
// neither happens within ms.
bool QuitAnswered(AcSession& s, int ms)
{
    const AcSessionClock clock(s);
    while (clock.elapsed() < ms) {
        if (!s.Running() || s.Find(AcQuery::Role("push button", "Close")).IsValid())
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

bool AcQuit(AcSession& s, bool viaMenu)
{
    if (viaMenu) {
        s.Choose({"File", "Quit"});
        return AcFinishQuit(s);
    }
    // The key goes to the focused window: a dialog that just closed can leave
    // the focus nowhere on a loaded X server, so the main window takes it
    // first, and once more when the first press was lost.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const AcWindow main = s.FindWindow(QRegularExpression("^Vorl Zask Studio"));
        if (main.IsValid())
            s.Activate(main);
        s.Key("ctrl+q");
        if (QuitAnswered(s, 20000))
            break;
    }
    return AcFinishQuit(s);
}

bool AcFinishQuit(AcSession& s)
{
    AcNode close;
    const bool settled = s.WaitFor(
        [&] {
            if (!s.Running())
                return true;
            close = s.Find(AcQuery::Role("push button", "Close"));
            return close.IsValid();
        },
        60000, "the quit popup or the end of the program");
    if (!settled)
        return false;
    if (s.Running())
        s.Click(close);
    return s.WaitExit(60000);
}

void AcCloseList(AcSession& s, const QString& item)
{
    s.Key("Escape");
    s.WaitFor([&] { return !s.Find(AcQuery::Role("list item", item)).IsValid(); }, 20000,
              "the list of \"" + item + "\" closed");
}

QString AcUndoText(AcSession& s)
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

AcNode AcTimelinePanel(AcSession& s)
{
    AcNode best;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Match("", "^Timeline( \\[.*)?$")))
                if (node.role != "page tab" && node.role != "menu item" &&
                    (!best.IsValid() || node.rect.width() * node.rect.height() > best.rect.width() * best.rect.height()))
                    best = node;
            return best.IsValid();
        },
        60000, "the timeline");
    return best;
}

AcNode AcLibraryListItem(AcSession& s, const AcNode& list, const QString& name, int ms)
{
    AcNode found;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Role("", name), list))
                if (node.Showing()) {
                    found = node;
                    return true;
                }
            return false;
        },
        ms, "the item " + name);
    return found;
}

bool AcImportIntoLibrary(AcSession& s, const AcNode& library, const AcNode& list, const QString& image)
{
    s.Click(library);
    s.WaitStill();
    s.Click(list.Centre() + QPoint(0, list.rect.height() / 3), 3);
    s.WaitStill();
    s.Key("Down");
    s.Key("Return");
    if (!s.WaitDialog().IsValid())
        return false;
    s.Key("ctrl+a");
    s.Type(image);
    s.Key("Return");
    return AcLibraryListItem(s, list, QFileInfo(image).fileName()).IsValid();
}

QByteArray AcFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool AcAnswerImportOptions(AcSession& s, const std::function<void(const AcNode& dialog)>& before)
{
    if (!s.FindWindow(QRegularExpression("^Import Options$")).IsValid())
        return false;
    const AcNode dialog = s.WaitNode(AcQuery::Role("dialog", "Import Options"), 10000);
    if (!dialog.IsValid())
        return false;
    if (before)
        before(dialog);
    const AcNode ok = s.WaitNode(AcQuery::Role("push button", "OK"), 10000, dialog);
    if (!ok.IsValid())
        return false;
    s.Click(ok);
    return s.WaitNoWindow(QRegularExpression("^Import Options$"), 10000);
}

bool AcWaitAndAnswerImportOptions(AcSession& s, int ms, const std::function<void(const AcNode& dialog)>& before)
{
    if (!s.WaitWindow(QRegularExpression("^Import Options$"), ms).IsValid())
        return false;
    return AcAnswerImportOptions(s, before);
}

#ifdef VZ_DD_PEER
QByteArray AcDragFileFromAnotherProgram(AcSession& s, const QString& file, QPoint to)
{
    const QString list = s.Home() + "/dragged.uris";
    QFile uris(list);
    if (!uris.open(QIODevice::WriteOnly))
        return QByteArray();
    uris.write("file://" + QFile::encodeName(file) + "\r\n");
    uris.close();
    // The other program lives on its own, as a file manager does, until the
    // program says it is done with the drop: the program reads the data from
    // it while it takes the drop, and a source ended by then (as a QProcess
    // going out of scope would end it) leaves it nothing to read. The session
    // ends it with its other processes should it stay.
    const QString output = s.Home() + "/dragged.out";
    QFile::remove(output);
    QProcess peer;
    QProcessEnvironment env = s.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    peer.setProcessEnvironment(env);
    peer.setProgram(VZ_DD_PEER);
    peer.setArguments({"drag", "text/uri-list", list});
    peer.setStandardOutputFile(output);
    peer.setStandardErrorFile(QProcess::nullDevice());
    if (!peer.startDetached()) {
        ADD_FAILURE() << "the other program does not start";
        return QByteArray();
    }
    QByteArray said;
    const auto read = [&] {
        QFile out(output);
        if (out.open(QIODevice::ReadOnly))
            said = out.readAll();
        return said;
    };
    QPoint from;
    s.WaitFor(
        [&] {
            read();
            const int at = said.indexOf("ready ");
            if (at < 0 || said.indexOf('\n', at) < 0)
                return false;
            const QList<QByteArray> parts = said.mid(at, said.indexOf('\n', at) - at).split(' ');
            from = QPoint(parts.value(1).toInt(), parts.value(2).toInt());
            return true;
        },
        20000, "the other program's window");
    if (from.isNull())
        return QByteArray();
    // Out of the press point first, then a rest over the target until it has
    // answered a position sent after the pointer got there: the source sends
    // the next position only once the last was answered, so the second
    // answer counted from the arrival is one. Released sooner, the drop
    // would go where the target last saw the pointer.
    const QList<QPoint> path{from, from + QPoint(-18, -18), to};
    int arrival = -1;
    s.Drag(path, 10, 1,
           [&] {
               const int statuses = int(read().count("status "));
               if (arrival < 0)
                   arrival = statuses;
               return statuses >= arrival + 2;
           },
           30000);
    s.WaitFor([&] { return read().contains("drag ended"); }, 40000, "the drag's end");
    const int ended = said.indexOf("drag ended");
    if (ended < 0)
        return QByteArray();
    const QByteArray line = said.mid(ended, said.indexOf('\n', ended) - ended).trimmed();
    // A drop made is over once the program has finished it, or holds it open
    // with the import options it asks while taking it (answered by the caller).
    if (line != "drag ended 0")
        s.WaitFor(
            [&] {
                return read().contains("finished ") ||
                       s.FindWindow(QRegularExpression("^Import Options$")).IsValid();
            },
            40000, "the program to finish the drop");
    return line;
}
#endif

// ---- a cell's Import submenu (popup menus are found on screen) ----
namespace {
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

} // namespace

AcMenuEntry AcPopupItem(AcSession& s, QPoint at, int itemFromFoot, const QString& name)
{
    s.WaitStill(QRect(), 5000);
    const QImage before = s.Shot();
    s.Click(at, 3);
    QImage menuShot;
    const QRect menu = WaitMenu(s, before, at, menuShot);
    s.Keep("menu-" + name, menu);
    const QList<QRect> items = ItemBands(menuShot);
    if (items.size() < itemFromFoot) {
        ADD_FAILURE() << "the menu has " << items.size() << " rows";
        s.Key("Escape");
        return AcMenuEntry();
    }
    const QRect item = items[itemFromFoot - 1];
    int darkest = 255;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = 12; x < menuShot.width() * 2 / 3; ++x)
            darkest = std::min(darkest, qGray(menuShot.pixel(x, y)));
    return {menu.topLeft() + QPoint(40, item.center().y()), darkest < 90};
}

AcMenuEntry AcCellImportItem(AcSession& s, QPoint cell, int importFromFoot, int itemFromFoot, const QString& name)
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
        return AcMenuEntry();
    }
    const QPoint import = menu.topLeft() + QPoint(40, items[importFromFoot - 1].center().y());
    const QImage withMenu = s.Shot();
    s.Click(import);
    QImage subShot;
    const QRect sub = WaitMenu(s, withMenu, QPoint(menu.right() + 4, import.y()), subShot, menu);
    s.Keep("submenu-" + name, sub);
    const QList<QRect> subItems = ItemBands(subShot);
    if (subItems.size() < itemFromFoot) {
        ADD_FAILURE() << "the Import submenu has " << subItems.size() << " rows";
        s.Key("Escape");
        s.Key("Escape");
        return AcMenuEntry();
    }
    const QRect item = subItems[itemFromFoot - 1];
    int darkest = 255;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = 12; x < subShot.width() * 2 / 3; ++x)
            darkest = std::min(darkest, qGray(subShot.pixel(x, y)));
    return {sub.topLeft() + QPoint(40, item.center().y()), darkest < 90};
}
