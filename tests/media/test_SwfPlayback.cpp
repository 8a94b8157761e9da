// SWF quick playback: the player folder rebuilt from the resources on every
// playback, the movie put beside it, the preview file never copied onto
// itself, and nothing outside the private playback folder touched.

#include "media/MMX_SwfPlaybackDlg.h"
#include "media/MMX_SwfPlaybackServer.h"
#include "support/TempDir.h"

#include "app/shell/MainApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a void function and returns only from this one, so a failed open marks the
// test as failed while the caller runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so callers may name nested paths such as
    // swfPlayer/lib/play.js before anything exists there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The "<missing>" text keeps a file that cannot be opened apart from an empty one, and shows up
// readably in a failed comparison.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every item under a folder with its bytes, in name order.
QStringList Listing(const QString& folder)
{
    QStringList items;
    // Hidden and System widen the filter so that stray items show up too. Without FollowSymlinks
    // the iterator lists a link to a folder but does not descend into it.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line = QDir(folder).relativeFilePath(path);
        // The link test comes first because isFile() on a link answers for its target, which would
        // make a link to a file look like a plain file.
        if (info.isSymLink())
            line += " -> link";
        else if (info.isFile())
            line += " = " + QString::fromUtf8(ReadFile(path));
        items << line;
    }
    // QDirIterator promises no order, so two listings can be compared only once sorted.
    items.sort();
    return items;
}

// A private temporary folder and a resource folder with a small player.
class SwfPlayback : public ::testing::Test {
protected:
    // Both folders are redirected before any playback call. The preview reset makes each test
    // count as a new run, which matters because the first preview request of a run deletes the old
    // movie.
    void SetUp() override
    {
        m_temp = QString::fromStdString(m_root.file("cache"));
        m_resources = QString::fromStdString(m_root.file("resources"));
        WriteFile(m_resources + "/swfPlayer/player.html", "<html>page</html>");
        WriteFile(m_resources + "/swfPlayer/lib/play.js", "play()");
        UT_TempFolder::SetOverride(UT_String(m_temp));
        PL_Bundle::SetResourceFolder(m_resources.toStdString());
        MMX_SwfPlaybackDlg::ResetPreviewFileSpec();
    }
    // The settings changed in SetUp are static and would carry over into later tests. This runs
    // while m_root still exists, before the fixture's members are destroyed.
    void TearDown() override
    {
        MMX_SwfPlaybackDlg::ResetPreviewFileSpec();
        PL_Bundle::SetResourceFolder(std::string());
        UT_TempFolder::SetOverride(UT_String());
    }
    QString Playback() const { return m_temp + "/QuickPlayback"; }
    // The movie lies in export, outside the playback folder, and is not called movie.swf, so
    // finding movie.swf there proves a copy under the fixed name. Each call overwrites the same
    // source file.
    PL_FileSpec Movie(const QByteArray& bytes)
    {
        const QString path = QString::fromStdString(m_root.file("export/anim.swf"));
        WriteFile(path, bytes);
        return PL_FileSpec(UT_String(path));
    }

    TestTempDir m_root;
    QString m_temp;
    QString m_resources;
};

// QDesktopServices calls the handler by slot name, so open must stay a slot taking one QUrl.
// Q_OBJECT inside a .cpp file is also why the .moc file is included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(SwfPlayback, TwoPlaybacksRebuildThePlayerFolder)
{
    const UT_String page = MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr);
    EXPECT_EQ(page.ToQString(), Playback() + "/swfPlayer/player.html");
    const QStringList first = Listing(Playback());
    EXPECT_EQ(first, (QStringList{"movie.swf = FWS1", "swfPlayer", "swfPlayer/lib", "swfPlayer/lib/play.js = play()",
                                  "swfPlayer/player.html = <html>page</html>"}));

    // What a first playback left, changed or lost, is made anew.
    WriteFile(Playback() + "/swfPlayer/player.html", "changed");
    // One file is altered and another removed, so matching the first listing shows that playback
    // both overwrites and restores.
    QFile::remove(Playback() + "/swfPlayer/lib/play.js");
    EXPECT_EQ(MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr), page);
    EXPECT_EQ(Listing(Playback()), first);
    // Masking leaves just the group and other read bits, and neither may be set: a folder with
    // mode 0755 would fail here, one with 0700 passes.
    EXPECT_EQ(QFileInfo(Playback()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(SwfPlayback, ThePreviewFileIsNotCopiedOntoItself)
{
    // Left by an earlier run: the first request of a run deletes it.
    WriteFile(Playback() + "/movie.swf", "old run");
    // The request still returns the full path although it has just deleted the file there, so a
    // caller can write a new preview to it.
    const PL_FileSpec preview = MMX_SwfPlaybackDlg::GetPreviewFileSpec();
    EXPECT_EQ(preview.GetFilePath().ToQString(), Playback() + "/movie.swf");
    EXPECT_FALSE(QFileInfo::exists(Playback() + "/movie.swf"));

    WriteFile(Playback() + "/movie.swf", "FWS preview");
    // Source and destination are the same file here. A copy that emptied the destination first
    // would lose the movie, so the bytes are checked afterwards.
    EXPECT_FALSE(MMX_SwfPlaybackDlg::DoPlayback(preview, nullptr, nullptr).empty());
    EXPECT_EQ(ReadFile(Playback() + "/movie.swf"), QByteArray("FWS preview"));
    EXPECT_EQ(MMX_SwfPlaybackDlg::GetPreviewFileSpec().GetFilePath(), preview.GetFilePath())
        << "later requests keep the file";
    EXPECT_EQ(ReadFile(Playback() + "/movie.swf"), QByteArray("FWS preview"));

    // Another movie takes its place.
    MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS other"), nullptr, nullptr);
    EXPECT_EQ(ReadFile(Playback() + "/movie.swf"), QByteArray("FWS other"));
}

TEST_F(SwfPlayback, MissingPlayerResourcesGiveAnEmptyPath)
{
    QDir(m_resources + "/swfPlayer").removeRecursively();
    EXPECT_TRUE(MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr).empty());
    EXPECT_FALSE(QFileInfo::exists(Playback() + "/swfPlayer"));
    // The failure leaves no movie behind either, so an empty result means that nothing half built
    // remains.
    EXPECT_FALSE(QFileInfo::exists(Playback() + "/movie.swf"));
}

TEST_F(SwfPlayback, LinksPlantedInThePlaybackFolderAreNotFollowed)
{
    struct Case {
        const char* planted; // relative to the temporary folder
        bool pageMade;
    };
    // A link in place of the player folder is replaced by a real folder and playback goes on. A
    // link in place of the playback folder itself makes playback give up with an empty path.
    const Case cases[] = {{"QuickPlayback/swfPlayer", true}, {"QuickPlayback", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        // Both cases run in one fixture, so the folders are cleared and built again for each.
        QDir(m_temp).removeRecursively();
        QDir().mkpath(Playback());
        const QString target = QString::fromStdString(m_root.file("victim"));
        QDir(target).removeRecursively();
        // The target holds the same names that playback writes, so a write or delete going through
        // the link would change its listing.
        WriteFile(target + "/player.html", "theirs");
        WriteFile(target + "/lib/play.js", "theirs too");
        WriteFile(target + "/movie.swf", "their movie");
        const QString link = m_temp + "/" + c.planted;
        // QFile::link does not replace an existing name. In the second case mkpath has just made
        // QuickPlayback, which must go before the link can take its place.
        QDir(link).removeRecursively();
        ASSERT_TRUE(QFile::link(target, link));
        const QStringList before = Listing(target);

        const UT_String page = MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr);
        EXPECT_EQ(!page.empty(), c.pageMade);
        EXPECT_EQ(Listing(target), before) << "the link's target is untouched";
        if (c.pageMade) {
            EXPECT_FALSE(QFileInfo(Playback() + "/swfPlayer").isSymLink());
            EXPECT_EQ(ReadFile(page.ToQString()), QByteArray("<html>page</html>"));
        }
    }
}

// What a client gets for a path on the playback server: status and body.
struct Fetched {
    // Zero is no HTTP status, so a client that printed nothing cannot pass for a 404.
    int status = 0;
    QByteArray body;
};

Fetched Fetch(const QString& address)
{
    // Python's own HTTP client, raw paths left as they are.
    QProcess client;
    client.start("python3", {"-c", "import sys, http.client, urllib.parse\n"
                                   "u = urllib.parse.urlsplit(sys.argv[1])\n"
                                   "c = http.client.HTTPConnection(u.hostname, u.port)\n"
                                   "c.putrequest('GET', sys.argv[1][len(u.scheme) + 3 + len(u.netloc):], skip_accept_encoding=True)\n"
                                   "c.endheaders()\n"
                                   "r = c.getresponse()\n"
                                   "sys.stdout.write(str(r.status) + '\\n')\n"
                                   "sys.stdout.flush()\n"
                                   "sys.stdout.buffer.write(r.read())\n",
                             address});
    vztest::WaitForFinished(client, 60000);
    const QByteArray out = client.readAllStandardOutput();
    // Only the first newline separates status from body, so the body may hold newlines itself. For
    // "200\nFWS1" it is found at 3, giving status 200 and a body starting at 4.
    const qsizetype line = out.indexOf('\n');
    Fetched f;
    if (line > 0) {
        f.status = out.left(line).toInt();
        f.body = out.mid(line + 1);
    }
    return f;
}

// What the message gateway was asked to show.
struct Shown : UT_MessageHandler {
    int HandleMessage(MessageType, const UT_String& title, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        // Title and text are joined, so a test finds a word whichever of the two carries it.
        texts << (title.ToQString() + text.ToQString());
        return 1;
    }
    QStringList texts;
};

} // namespace

// The shell opens the page by its address on the program's own server on
// 127.0.0.1, which serves the playback folder (and nothing else) to the
// browser: the player cannot run from a file: address.
TEST_F(SwfPlayback, TheShellOpensThePageOnThePlaybackServer)
{
    // The test installs none of these functions itself, so they must already be registered with
    // the factory when it runs.
    const VZS_ComponentFactory::PlaybackDialogs* dialogs = VZS_ComponentFactory::Instance().playbackDialogs
                                                               ? &*VZS_ComponentFactory::Instance().playbackDialogs
                                                               : nullptr;
    ASSERT_TRUE(dialogs && dialogs->swfPlayerPage && dialogs->swfPreviewFile);
    EXPECT_EQ(dialogs->swfPreviewFile().GetFilePath().ToQString(), Playback() + "/movie.swf");
    WriteFile(QString::fromStdString(m_root.file("outside.txt")), "private");

    UrlRecorder recorder;
    // While this handler is set, http addresses go to the recorder and no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    const UT_String page = dialogs->swfPlayerPage(Movie("FWS1"), nullptr);
    EXPECT_TRUE(MainApplication::OpenPlayerPage(page));
    // The recorder is a local object, so it is unregistered before the first ASSERT that could
    // leave the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl opened = recorder.urls[0];
    EXPECT_EQ(opened.host(), "127.0.0.1");
    // The first path segment must be exactly 32 lowercase hex digits. It is captured to build
    // further addresses under the same token.
    const QRegularExpressionMatch m =
        QRegularExpression("^/([0-9a-f]{32})/swfPlayer/player\\.html$").match(opened.path());
    ASSERT_TRUE(m.hasMatch()) << opened.toString().toStdString();
    const QString base = opened.toString(QUrl::RemovePath) + "/" + m.captured(1) + "/";

    const Fetched pageBytes = Fetch(opened.toString());
    EXPECT_EQ(pageBytes.status, 200);
    EXPECT_EQ(pageBytes.body, "<html>page</html>");
    // The page's own reference to the movie, resolved as the browser does.
    const Fetched movie = Fetch(opened.resolved(QUrl("../movie.swf")).toString());
    EXPECT_EQ(movie.status, 200);
    EXPECT_EQ(movie.body, "FWS1");
    EXPECT_EQ(Fetch(base + "swfPlayer/lib/play.js").body, "play()");

    // Nothing but the playback folder's files under the run's token.
    QFile::link(QString::fromStdString(m_root.file("outside.txt")), Playback() + "/planted.txt");
    // The list covers steps upwards, plain and percent-encoded, a link to an outside file, a
    // folder, a missing file, a wrong token and no token. The last two ask for movie.swf, which
    // does exist, so only the token can be the reason for the refusal.
    const QString refused[] = {
        base + "../outside.txt",
        base + "%2e%2e/%2e%2e/outside.txt",
        base + "planted.txt",
        base + "swfPlayer",
        base + "swfPlayer/missing.js",
        opened.toString(QUrl::RemovePath) + "/0123456789abcdef0123456789abcdef/movie.swf",
        opened.toString(QUrl::RemovePath) + "/movie.swf",
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        const Fetched f = Fetch(address);
        EXPECT_EQ(f.status, 404);
        EXPECT_FALSE(f.body.contains("private"));
    }
    // The server goes on answering after OpenPlayerPage has returned, so the test has to end it.
    MMX_SwfPlaybackServer::Stop();
}

// No browser can be started: the user is told what failed, through the
// message gateway, instead of nothing happening.
TEST_F(SwfPlayback, NoBrowserTellsTheUserWhatFailed)
{
    // With PATH naming an empty folder and BROWSER unset, no program can be found to open the
    // page.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    TestTempDir empty;
    qputenv("PATH", QByteArray::fromStdString(empty.path()));
    qunsetenv("BROWSER");
    Shown shown;
    // Starting from true means that the false expected below can come only from the call.
    bool opened = true;
    {
        UT_MsgHandlerSetter setter(&shown);
        opened = MainApplication::OpenPlayerPage(UT_String("http://127.0.0.1:9/0/swfPlayer/player.html"));
    }
    // The environment is put back before any ASSERT can leave the test; otherwise later tests
    // could not find python3 through PATH.
    qputenv("PATH", path);
    // A null value means that BROWSER was not set before, so it stays unset instead of being
    // created empty.
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    EXPECT_FALSE(opened);
    ASSERT_EQ(shown.texts.size(), 1);
    EXPECT_TRUE(shown.texts[0].contains("xdg-open")) << shown.texts[0].toStdString();
    EXPECT_TRUE(shown.texts[0].contains("not installed")) << shown.texts[0].toStdString();
}

#include "test_SwfPlayback.moc"
#include "support/RunQueueClock.h"
