#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

AcWindow AcStartWithNewProject(AcSession& s, const QStringList& args)
{
    s.Start(args);
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    if (!create.IsValid())
        return AcWindow();
    EXPECT_TRUE(create.Enabled()) << "Create is disabled";
    s.Click(create);
    return s.WaitWindow(AcProjectTitle("Untitled"), 60000);
}

void AcChooseTool(AcSession& s, const QString& tool)
{
    s.Choose({"Tools", tool});
    // The palette's button is named after its tool, and checked while the
    // tool is current.
    auto chosen = [&] {
        for (const AcNode& node : s.FindAll(AcQuery::Role("", tool)))
            if (node.role != QLatin1String("menu item") && node.Checked())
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
