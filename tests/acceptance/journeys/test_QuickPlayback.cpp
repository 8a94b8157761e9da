// Journey: a square drawn, then Play > Preview as Movie writes the scene as an SWF movie and hands
// the player page to the desktop (a recording opener here) by its address on the program's own
// server on 127.0.0.1: the page sits in the program's private quick-playback folder with the movie
// beside it, a second preview rebuilds the same folder, and the page, opened in headless Chromium,
// plays the movie: the square's colour shows, not the page's fallback text.
#include "acceptance/journeys/AcCanvas.h"
#include "acceptance/journeys/AcJourneys.h"

#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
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

// The program's quick-playback folder under the session's home.
QString PlaybackFolder(const QString& home)
{
    QDirIterator it(home, {"QuickPlayback"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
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
    // The ink, so that the movie's square is told apart from anything
    // black or white the page or the player draws.
    ASSERT_TRUE(AcChooseInk(s));
    AcChooseTool(s, "Rectangle Tool");
    const QPoint c = view.Centre();
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);
    ASSERT_FALSE(AcInkBox(s.Shot(view.rect)).isEmpty()) << "the square is drawn in the ink";
    const QColor ink = kAcInk;

    QStringList listings;
    QString address;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        s.Choose({"Play", "Preview as Movie"});
        ASSERT_TRUE(s.WaitFor([&] { return Lines(record).size() >= run; }, 60000, "the page handed to the desktop"));
        address = Lines(record).at(run - 1);
        const QUrl url(address, QUrl::StrictMode);
        EXPECT_EQ(url.scheme(), "http") << address.toStdString();
        EXPECT_EQ(url.host(), "127.0.0.1") << address.toStdString();
        EXPECT_TRUE(url.path().endsWith("/swfPlayer/player.html")) << address.toStdString();
        const QString folder = PlaybackFolder(s.Home());
        ASSERT_FALSE(folder.isEmpty()) << "the playback folder in the user's own folders";
        QFile movie(folder + "/movie.swf");
        ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
        const QByteArray signature = movie.read(3);
        EXPECT_TRUE(signature == "FWS" || signature == "CWS") << signature.toStdString();
        QFile html(folder + "/swfPlayer/player.html");
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        EXPECT_TRUE(html.readAll().contains("../movie.swf"));
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        listings << Listing(folder).join(' ');
    }
    EXPECT_EQ(listings[0], listings[1]);

    // The page as a browser shows it while the program serves it: the
    // movie's square, not the fallback text.
    const QString shot = s.ArtefactFolder() + "/browser.png";
    QProcess browser;
    browser.start("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/page_shot.mjs", address, shot,
                           QString("%1,%2,%3").arg(ink.red()).arg(ink.green()).arg(ink.blue())});
    ASSERT_TRUE(browser.waitForStarted(30000));
    // The script ends by itself once the page shows the movie or its fallback.
    ASSERT_TRUE(vztest::FinishOrStop(browser, 180000)) << "the page looked at";
    const QByteArray said = browser.readAllStandardOutput() + browser.readAllStandardError();
    EXPECT_EQ(browser.exitCode(), 0) << "0: the movie shows, 3: the fallback text; " << said.toStdString();
    EXPECT_FALSE(said.contains("cannot play SWF")) << said.toStdString();
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, QuickPlayback, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
