#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

AcWindow AcStartWithNewProject(AcSession& s, const QStringList& args, const QRegularExpression& title)
{
    s.Start(args);
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    if (!create.IsValid())
        return AcWindow();
    EXPECT_TRUE(create.Enabled()) << "Create is disabled";
    s.Click(create);
    return s.WaitWindow(title, 60000);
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

bool AcQuit(AcSession& s, bool viaMenu)
{
    if (viaMenu)
        s.Choose({"File", "Quit"});
    else
        s.Key("ctrl+q");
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

#ifdef VZ_DD_PEER
QByteArray AcDragFileFromAnotherProgram(AcSession& s, const QString& file, QPoint to)
{
    const QString list = s.Home() + "/dragged.uris";
    QFile uris(list);
    if (!uris.open(QIODevice::WriteOnly))
        return QByteArray();
    uris.write("file://" + QFile::encodeName(file) + "\r\n");
    uris.close();
    QProcess peer;
    QProcessEnvironment env = s.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    peer.setProcessEnvironment(env);
    peer.start(VZ_DD_PEER, {"drag", "text/uri-list", list});
    QByteArray said;
    QPoint from;
    s.WaitFor(
        [&] {
            peer.waitForReadyRead(50);
            said += peer.readAllStandardOutput();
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
    // Out of the press point first, then a rest over the target so the
    // drop target answers before the release.
    QList<QPoint> path{from, from + QPoint(-18, -18), to};
    for (int i = 0; i < 6; ++i)
        path << to + QPoint(i % 2, 0);
    s.Drag(path, 10);
    s.WaitFor(
        [&] {
            peer.waitForReadyRead(50);
            said += peer.readAllStandardOutput();
            return said.contains("drag ended");
        },
        20000, "the drag's end");
    peer.waitForFinished(5000);
    return said.mid(said.indexOf("drag ended")).trimmed();
}
#endif
