#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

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
