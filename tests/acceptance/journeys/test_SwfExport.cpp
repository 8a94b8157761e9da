// Journey: a square drawn in a new project, then Play > Preview as Movie.
// The quick preview writes the scene as an SWF movie into the preview file
// (read back here by swf-parser: a shape placed on every frame) with its
// page beside it, and hands the player page to the desktop.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class SwfExport : public ::testing::TestWithParam<AcBackend> {};

// The newest file of that name under the folder; empty when none.
QString FindUnder(const QString& folder, const QString& name)
{
    QString found;
    QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (found.isEmpty() || QFileInfo(path).lastModified() > QFileInfo(found).lastModified())
            found = path;
    }
    return found;
}

// The movie's header and tags as swf-parser reads them.
QJsonObject ReadSwf(const QString& path)
{
    QProcess node;
    node.start("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    vztest::WaitForFinished(node, 120000);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

TEST_P(SwfExport, QuickPreviewWritesAnSwfMovieThatAReaderOpens)
{
    AcSession s(GetParam(), AcTestName());
    const QString opened = s.RecordOpenedUrls();
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());

    // A square with the rectangle tool.
    s.Key("alt+shift+r");
    const QPoint c = view.Centre();
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);
    s.Keep("drawn", view.rect);

    s.Choose({"Play", "Preview as Movie"});
    // The player page goes to the desktop once the movie is written.
    EXPECT_TRUE(s.WaitFor(
        [&] {
            QFile file(opened);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("swfPlayer/player.html");
        },
        120000, "the player page opened"));

    QString movie;
    s.WaitFor(
        [&] {
            movie = FindUnder(s.Home(), "movie.swf");
            return !movie.isEmpty() && QFileInfo(movie).size() > 0;
        },
        60000, "movie.swf written");
    ASSERT_FALSE(movie.isEmpty());
    const QJsonObject swf = ReadSwf(movie);
    const QJsonObject header = swf["header"].toObject();
    EXPECT_GE(header["frameCount"].toInt(), 1);
    int shapes = 0, placed = 0, shown = 0;
    for (const QJsonValue& v : swf["tags"].toArray()) {
        const QString tag = v.toObject()["tagName"].toString();
        shapes += tag == "DefineShape";
        placed += tag == "PlaceObject";
        shown += tag == "ShowFrame";
    }
    EXPECT_GE(shapes, 1) << "the square's shape";
    EXPECT_GE(placed, 1) << "the square placed";
    EXPECT_EQ(shown, header["frameCount"].toInt());
    EXPECT_TRUE(QFile::exists(QFileInfo(movie).dir().filePath("movie.html"))) << "the page beside the movie";

    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, SwfExport, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
