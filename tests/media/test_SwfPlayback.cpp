// SWF quick playback: the player folder rebuilt from the resources on every
// playback, the movie put beside it, the preview file never copied onto
// itself, and nothing outside the private playback folder touched.

#include "media/MMX_SwfPlaybackDlg.h"
#include "support/TempDir.h"

#include "app/shell/MainApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every item under a folder with its bytes, in name order.
QStringList Listing(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            line += " -> link";
        else if (info.isFile())
            line += " = " + QString::fromUtf8(ReadFile(path));
        items << line;
    }
    items.sort();
    return items;
}

// A private temporary folder and a resource folder with a small player.
class SwfPlayback : public ::testing::Test {
protected:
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
    void TearDown() override
    {
        MMX_SwfPlaybackDlg::ResetPreviewFileSpec();
        PL_Bundle::SetResourceFolder(std::string());
        UT_TempFolder::SetOverride(UT_String());
    }
    QString Playback() const { return m_temp + "/QuickPlayback"; }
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

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

TEST_F(SwfPlayback, TwoPlaybacksRebuildThePlayerFolder)
{
    const UT_String page = MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr);
    EXPECT_EQ(page.ToQString(), Playback() + "/swfPlayer/player.html");
    const QStringList first = Listing(Playback());
    EXPECT_EQ(first, (QStringList{"movie.swf = FWS1", "swfPlayer", "swfPlayer/lib", "swfPlayer/lib/play.js = play()",
                                  "swfPlayer/player.html = <html>page</html>"}));

    // What a first playback left, changed or lost, is made anew.
    WriteFile(Playback() + "/swfPlayer/player.html", "changed");
    QFile::remove(Playback() + "/swfPlayer/lib/play.js");
    EXPECT_EQ(MMX_SwfPlaybackDlg::DoPlayback(Movie("FWS1"), nullptr, nullptr), page);
    EXPECT_EQ(Listing(Playback()), first);
    EXPECT_EQ(QFileInfo(Playback()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(SwfPlayback, ThePreviewFileIsNotCopiedOntoItself)
{
    // Left by an earlier run: the first request of a run deletes it.
    WriteFile(Playback() + "/movie.swf", "old run");
    const PL_FileSpec preview = MMX_SwfPlaybackDlg::GetPreviewFileSpec();
    EXPECT_EQ(preview.GetFilePath().ToQString(), Playback() + "/movie.swf");
    EXPECT_FALSE(QFileInfo::exists(Playback() + "/movie.swf"));

    WriteFile(Playback() + "/movie.swf", "FWS preview");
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
    EXPECT_FALSE(QFileInfo::exists(Playback() + "/movie.swf"));
}

TEST_F(SwfPlayback, LinksPlantedInThePlaybackFolderAreNotFollowed)
{
    struct Case {
        const char* planted; // relative to the temporary folder
        bool pageMade;
    };
    const Case cases[] = {{"QuickPlayback/swfPlayer", true}, {"QuickPlayback", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        QDir(m_temp).removeRecursively();
        QDir().mkpath(Playback());
        const QString target = QString::fromStdString(m_root.file("victim"));
        QDir(target).removeRecursively();
        WriteFile(target + "/player.html", "theirs");
        WriteFile(target + "/lib/play.js", "theirs too");
        WriteFile(target + "/movie.swf", "their movie");
        const QString link = m_temp + "/" + c.planted;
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

TEST_F(SwfPlayback, TheShellOpensTheReturnedPage)
{
    const VZS_ComponentFactory::PlaybackDialogs* dialogs = VZS_ComponentFactory::Instance().playbackDialogs
                                                               ? &*VZS_ComponentFactory::Instance().playbackDialogs
                                                               : nullptr;
    ASSERT_TRUE(dialogs && dialogs->swfPlayerPage && dialogs->swfPreviewFile);
    EXPECT_EQ(dialogs->swfPreviewFile().GetFilePath().ToQString(), Playback() + "/movie.swf");

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const UT_String page = dialogs->swfPlayerPage(Movie("FWS1"), nullptr);
    MainApplication::ShowURL(page, true);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(Playback() + "/swfPlayer/player.html"));
}

#include "test_SwfPlayback.moc"
