// Journey: a square drawn, then Play > Preview as Movie writes the scene as an SWF movie and hands
// the player page to the desktop (a recording opener here): the page sits in
// the program's private quick-playback folder with the movie beside it, and a
// second preview rebuilds the same folder.
#include "acceptance/journeys/AcJourneys.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

class QuickPlayback : public ::testing::TestWithParam<AcBackend> {};

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A local path from what the opener was given (a path or a file URL).
QString LocalPath(const QString& opened)
{
    const QUrl url(opened);
    return url.isLocalFile() ? url.toLocalFile() : opened;
}

QStringList Listing(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        items << QDir(folder).relativeFilePath(it.next());
    items.sort();
    return items;
}

TEST_P(QuickPlayback, PreviewAsMovieOpensThePlayerPageBesideTheMovie)
{
    AcSession s(GetParam(), AcTestName());
    const QString record = s.RecordOpenedUrls();
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());
    // A square on the first frame: something to export.
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const QPoint c = view.Centre();
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);

    QStringList listings;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        s.Choose({"Play", "Preview as Movie"});
        ASSERT_TRUE(s.WaitFor([&] { return Lines(record).size() >= run; }, 60000, "the page handed to the desktop"));
        const QString page = LocalPath(Lines(record).at(run - 1));
        EXPECT_TRUE(page.endsWith("/QuickPlayback/swfPlayer/player.html")) << page.toStdString();
        EXPECT_TRUE(page.startsWith(s.Home() + "/")) << "in the user's own folders: " << page.toStdString();
        QFile movie(QFileInfo(page).absolutePath() + "/../movie.swf");
        ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
        const QByteArray signature = movie.read(3);
        EXPECT_TRUE(signature == "FWS" || signature == "CWS") << signature.toStdString();
        QFile html(page);
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        EXPECT_TRUE(html.readAll().contains("../movie.swf"));
        const QString folder = QFileInfo(QFileInfo(page).absolutePath()).absolutePath();
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        listings << Listing(folder).join(' ');
    }
    EXPECT_EQ(listings[0], listings[1]);
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, QuickPlayback, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
