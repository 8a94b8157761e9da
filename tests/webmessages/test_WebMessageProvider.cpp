// The provider against the local HTTPS server: when it asks, what it keeps
// of the replies, what a first error ends, which message a context shows;
// and its disk cache written at quit and read at the next start (the index
// checked with xmllint).
#include "ProviderFixture.h"

#include "webmessages/WM_Config.h"
#include "support/RunQueueClock.h"

#include <QDateTime>
#include <QProcess>

using namespace wmtest;

namespace {

// The provider is a single instance, reached through instance() and ended by close(). Tests
// prepare the cache folder first, then start a provider that reads it, and do not use a pointer
// again after the provider was closed.
class WebMessageProvider : public ::testing::Test, public ProviderFixture {
protected:
    // An index of no message whose last refresh was hoursAgo hours ago.
    void writeIndex(double hoursAgo)
    {
        // The folder may be missing, since a test can remove it before calling this.
        QDir().mkpath(cacheFolder());
        QFile index(cacheFile(QStringLiteral("wmessagesinfo.xml")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The hours become negative seconds: 23 hours ago is addSecs(-82800). The stamp is written
        // as local time in whole seconds.
        const QDateTime when = QDateTime::currentDateTime().addSecs(qint64(-hoursAgo * 3600));
        index.write("<!DOCTYPE WebMessages>\n<Messages lastUpdate=\"" +
                    when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\"/>\n");
    }

    // A cache written by a provider that held these messages (context, message).
    void seedCache(const QList<QPair<int, WM_WebMessage*>>& messages, const QDateTime& lastUpdate = {})
    {
        // Runs a whole provider life without a start or any request: attach, add, set the time,
        // close. close() is what writes the files, so the cache exists when this returns. Without
        // lastUpdate the stored time is invalid, and the next start finds a refresh due.
        WM_MessageProvider::attachAppContext(&app);
        WM_MessageProvider* p = WM_MessageProvider::instance();
        for (const auto& [context, m] : messages)
            p->addLoadedMessage(context, m);
        p->setLastUpdate(lastUpdate);
        WM_MessageProvider::close();
    }

    // xmllint's answer for an XPath over the index.
    QString xpath(const QString& expression)
    {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
                   {QStringLiteral("--xpath"), expression, cacheFile(QStringLiteral("wmessagesinfo.xml"))});
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(vztest::WaitForFinished(lint, 10000));
        // Trimming removes the line end that xmllint adds, so a count compares equal to plain "3".
        return QString::fromUtf8(lint.readAllStandardOutput()).trimmed();
    }

    QStringList cacheEntries() const
    {
        // QDir lists hidden files only on request. Without that flag a leftover such as ".hidden"
        // would go unnoticed. Sorting by name gives the expected lists a fixed order.
        return QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(WebMessageProvider, AsksOnlyWhenTheRefreshIsDue)
{
    serve(QStringLiteral("m/start.xml"), reply(30));
    serve(QStringLiteral("m/quit.xml"), reply(31));
    struct Case {
        const char* what;
        double hoursAgo; // < 0: no index at all
        int refreshRate;
        bool update;
        int requests;
    } cases[] = {
        {"refreshed 23 h ago, every 24 h", 23, 24, true, 0},
        {"refreshed 25 h ago, every 24 h", 25, 24, true, 2},
        {"no index, every 10000 h", -1, 10000, true, 2},
        {"refresh switched off", -1, 24, false, 0},
    };
    // Two requests mean one for each of the two served contexts. With a 24 h rate, 23 h is too
    // early and 25 h is due. A missing index counts as due however long the rate is, unless
    // updating is switched off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a folder of its own making, as the provider of the case before writes an
        // index with a fresh time when it is shut down.
        QDir(cacheFolder()).removeRecursively();
        if (c.hoursAgo >= 0)
            writeIndex(c.hoursAgo);
        writeConfig(QStringLiteral("messages.vorlzask.invalid"), c.refreshRate);
        // The log grows from case to case, so the size is noted and only later entries count. The
        // "/m/" filter leaves out fetches of images.
        const int before = requests(QStringLiteral("/m/")).size();
        // One second is taken off so that a last update kept in whole seconds would not seem
        // earlier than the start.
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        WM_MessageProvider* p = start(server().port(), c.update);
        settle(p);
        const QStringList sent = requests(QStringLiteral("/m/")).mid(before);
        EXPECT_EQ(sent.size(), c.requests) << sent.join(QLatin1Char('\n')).toStdString();
        if (c.requests > 0) {
            EXPECT_TRUE(sent.join(QString()).contains(QStringLiteral("/m/start.xml")));
            EXPECT_TRUE(sent.join(QString()).contains(QStringLiteral("/m/quit.xml")));
            EXPECT_GE(p->lastUpdate(), started) << "the ask is the new last refresh";
            EXPECT_EQ(p->loadedIds(1), QList<int>{30});
            EXPECT_EQ(p->loadedIds(2), QList<int>{31});
        }
        // Ends the provider inside the loop, so the next case starts a new one that reads the new
        // index and configuration.
        shutDown();
    }
}

TEST_F(WebMessageProvider, KnownNumbersFetchNoImageAndTheGreatestNumberShows)
{
    // The cache holds 50 for the start page and 9 for quitting; the server
    // sends 50 again (known) and 7 (smaller).
    seedCache({{1, message(50)}, {2, message(9)}});
    serve(QStringLiteral("m/start.xml"), reply(50, QStringLiteral("start50.png")));
    serve(QStringLiteral("m/quit.xml"), reply(7, QStringLiteral("quit7.png")));
    // The picture is really available on the server, so the missing request for it below shows a
    // decision of the provider and not a failed fetch.
    serve(QStringLiteral("img/start50.png"), png(QSize(30, 30), Qt::red));
    serve(QStringLiteral("img/quit7.png"), png(QSize(31, 31), Qt::red));

    WM_MessageProvider* p = start(server().port());
    settle(p);
    EXPECT_TRUE(requests(QStringLiteral("/img/start50.png")).isEmpty()) << "a known message fetched its image";
    EXPECT_EQ(requests(QStringLiteral("/img/quit7.png")).size(), 1);
    EXPECT_EQ(p->loadedIds(1), QList<int>{50});
    // The new message 7 is kept behind the cached 9: the list follows the order of arrival, not of
    // the numbers.
    EXPECT_EQ(p->loadedIds(2), (QList<int>{9, 7}));
    WM_WebMessage shown;
    ASSERT_TRUE(p->getCurrentMessage(2, shown));
    // The greatest number wins over the latest arrival, so 9 is shown although 7 came later.
    EXPECT_EQ(shown.info()->uniqueID(), 9);
    // The sizes tell the pictures apart: 20 x 10 comes from the cache, while the served ones are
    // 30 x 30 and 31 x 31.
    EXPECT_EQ(shown.image()->size(), QSize(20, 10)) << "the cached picture";
}

TEST_F(WebMessageProvider, ExpiredOrInvalidRepliesAreDropped)
{
    // The third argument is the last valid day. The two replies differ by one day around the
    // limit: yesterday is dropped, today is kept.
    serve(QStringLiteral("m/start.xml"), reply(40, QStringLiteral("pic.png"),
                                               QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
    serve(QStringLiteral("m/quit.xml"), reply(41, QStringLiteral("pic.png"), QDate::currentDate().toString(Qt::ISODate)));
    ConsoleCapture console;
    WM_MessageProvider* p = start(server().port());
    settle(p);
    EXPECT_TRUE(console.stop().contains(QStringLiteral("\nWEB MESSAGE ON SERVER IS INVALID OR OUT OF DATE...")));
    EXPECT_TRUE(p->loadedIds(1).isEmpty());
    EXPECT_EQ(p->loadedIds(2), QList<int>{41}) << "a message is current on its last day";
}

TEST_F(WebMessageProvider, FirstErrorClosesTheServerForTheRun)
{
    seedCache({{1, message(50)}});
    // The configuration's own host, which no resolver knows.
    ConsoleCapture console;
    WM_MessageProvider* p = start(0);
    // The limit is generous because the first error arrives only when the name lookup has failed,
    // which can take long on a slow resolver.
    ASSERT_TRUE(QTest::qWaitFor([p] { return p->isServerClosed(); }, 20000));
    settle(p);
    // The other request's failure, which must be dropped: a busy machine
    // delivers it late.
    EXPECT_TRUE(QTest::qWaitFor([p] { return p->loader().pendingCount() == 0; }, 20000));
    QTest::qWait(200);
    const QString out = console.stop();
    // Two contexts were asked and both requests fail, but only the first failure may print the
    // closing line.
    EXPECT_EQ(out.count(QStringLiteral("\nClosing all comminication with the server......")), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("because of the error: Host not found"))) << out.toStdString();
    EXPECT_EQ(p->loader().pendingCount(), 0);

    // Nothing more goes out in this run, even when a refresh is due.
    p->setLastUpdate(QDateTime());
    // An invalid last update makes a refresh due, as with a missing index, so nothing pending here
    // shows that the closed state holds the requests back.
    p->updateRegistredMessage();
    EXPECT_EQ(p->pendingCount(), 0);
    EXPECT_EQ(p->loader().pendingCount(), 0);
    WM_WebMessage shown;
    ASSERT_TRUE(p->getCurrentMessage(1, shown));
    EXPECT_EQ(shown.info()->uniqueID(), 50) << "the cached message still shows";
}

TEST_F(WebMessageProvider, DefaultsAndUnknownContexts)
{
    WM_MessageProvider* p = start(server().port(), false);
    WM_WebMessage shown;
    ASSERT_TRUE(p->getCurrentMessage(1, shown));
    EXPECT_EQ(shown.info()->uniqueID(), 1);
    EXPECT_EQ(shown.image()->size(), QSize(200, 100));

    ConsoleCapture console;
    // A default is still shown when its picture cannot be loaded, with a null image. Messages read
    // from the cache are treated more strictly.
    ASSERT_TRUE(p->getCurrentMessage(2, shown)) << "a default whose picture is missing";
    EXPECT_EQ(shown.info()->uniqueID(), 2);
    EXPECT_TRUE(shown.image()->isNull());
    // An unknown context still returns true, but with an empty message: number 0, no picture, and
    // a line on the console.
    ASSERT_TRUE(p->getCurrentMessage(5, shown));
    EXPECT_TRUE(shown.image()->isNull());
    EXPECT_EQ(shown.info()->uniqueID(), 0);
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("The context 5 is not known by web message controler, see the config file")));

    // Without the application's context there is no answer at all.
    shutDown();
    WM_MessageProvider* bare = WM_MessageProvider::instance();
    // Starts with number 77 so that the check after the failed call can tell whether the output
    // argument was changed.
    WM_WebMessage untouched(WM_WebMessageData(reply(77)), QPixmap());
    ConsoleCapture quiet;
    EXPECT_FALSE(bare->getCurrentMessage(1, untouched));
    EXPECT_EQ(untouched.info()->uniqueID(), 77);
    quiet.stop();
    // Ends the bare instance, so the next test does not meet a provider that was created without a
    // context.
    WM_MessageProvider::close();
}

TEST_F(WebMessageProvider, CacheWrittenContextByContextAndReadBack)
{
    const QDateTime when = QDateTime::currentDateTime().addSecs(-3600);
    // The index stores whole seconds. Passing the time through the same text format drops the
    // milliseconds, without which the comparison with lastUpdate() after reading back would fail.
    const QDateTime stored = QDateTime::fromString(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), Qt::ISODate);
    WM_WebMessage* ten = message(10, QString(), QSize(12, 7));
    // The bytes are taken before the message is handed to the provider, which is closed inside
    // seedCache().
    QByteArray tenBytes;
    ten->info()->storeToXml(tenBytes);
    // Context 2 is added first on purpose of the numbering check: files are numbered context by
    // context, so 10 and 11 get 0 and 1, and 30 gets 2.
    seedCache({{2, message(30)}, {1, ten}, {1, message(11)}}, when);

    QFile index(cacheFile(QStringLiteral("wmessagesinfo.xml")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().startsWith("<!DOCTYPE WebMessages>\n<Messages"));
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), index.fileName()}), 0);
    EXPECT_EQ(xpath(QStringLiteral("string(/Messages/@lastUpdate)")), when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    const char* expected[][2] = {{"1", "0"}, {"1", "1"}, {"2", "2"}};
    EXPECT_EQ(xpath(QStringLiteral("count(/Messages/message)")), QStringLiteral("3"));
    for (int k = 0; k < 3; ++k) {
        // XPath counts from 1, so k = 0 asks for message[1], which must have context 1 and file
        // number 0.
        const QString at = QStringLiteral("/Messages/message[%1]/@").arg(k + 1);
        EXPECT_EQ(xpath(QStringLiteral("string(%1context)").arg(at)), QString::fromLatin1(expected[k][0]));
        EXPECT_EQ(xpath(QStringLiteral("string(%1file)").arg(at)),
                  cacheFile(QStringLiteral("message%1.wmi").arg(expected[k][1])));
        EXPECT_EQ(xpath(QStringLiteral("string(%1imageFile)").arg(at)),
                  cacheFile(QStringLiteral("image%1.png").arg(expected[k][1])));
    }
    QFile first(cacheFile(QStringLiteral("message0.wmi")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), tenBytes) << "the description's own bytes";

    WM_MessageProvider* p = start(server().port(), false);
    EXPECT_EQ(p->loadedIds(1), (QList<int>{10, 11}));
    EXPECT_EQ(p->loadedIds(2), QList<int>{30});
    EXPECT_EQ(p->lastUpdate(), stored);
    WM_WebMessage shown;
    ASSERT_TRUE(p->getCurrentMessage(1, shown));
    EXPECT_EQ(shown.info()->uniqueID(), 11);
    // Showing a message does not use it up: both are still held afterwards.
    EXPECT_EQ(p->loadedIds(1).size(), 2);
    EXPECT_EQ(requests(QStringLiteral("/")).size(), 0) << "refreshed an hour ago";
}

TEST_F(WebMessageProvider, EmptyProvidersWriteLittleOrNothing)
{
    // One context entry without messages: an index without "message".
    WM_MessageProvider::attachAppContext(&app);
    WM_WebMessage ignored;
    // Asking for a context is enough to create its entry, even though it holds no message. That
    // entry makes the difference between an index without messages and no index at all.
    WM_MessageProvider::instance()->getCurrentMessage(3, ignored);
    WM_MessageProvider::instance()->setLastUpdate(QDateTime::currentDateTime());
    ConsoleCapture console;
    WM_MessageProvider::close();
    console.stop();
    EXPECT_EQ(cacheEntries(), QStringList{QStringLiteral("wmessagesinfo.xml")});
    EXPECT_EQ(xpath(QStringLiteral("count(/Messages/message)")), QStringLiteral("0"));
    EXPECT_FALSE(xpath(QStringLiteral("string(/Messages/@lastUpdate)")).isEmpty());

    // No context entry at all: the folder is emptied and stays empty.
    seedCache({});
    // The index left by the first half must be gone too, so this also shows that old files are
    // removed when there is nothing to write.
    EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(WebMessageProvider, ExpiredAndStrayFilesLeaveAtQuit)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    seedCache({{1, message(60, yesterday)}, {1, message(61)}}, QDateTime::currentDateTime());
    // File number 1 exists only if both messages were stored, so the expired one is written at
    // quit and is dropped when the next provider loads the cache.
    EXPECT_TRUE(QFile::exists(cacheFile(QStringLiteral("message1.wmi"))));
    for (const char* name : {"stray.txt", ".hidden", "image9.png"}) {
        QFile stray(cacheFile(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, and the destructor closes it at the end of
        // each round.
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    QDir(cacheFolder()).mkdir(QStringLiteral("folder"));

    WM_MessageProvider* p = start(server().port(), false);
    EXPECT_EQ(p->loadedIds(1), QList<int>{61}) << "the expired message is not loaded";
    ConsoleCapture console;
    WM_MessageProvider::close();
    EXPECT_TRUE(console.lines().contains(QStringLiteral("Cannot remove file folder")));
    // Message 61 was file 1 and is renumbered to 0, as it is now the sole message. Of the planted
    // entries, stray.txt and image9.png are removed, while the hidden file and the folder stay.
    EXPECT_EQ(cacheEntries(), (QStringList{QStringLiteral(".hidden"), QStringLiteral("folder"),
                                           QStringLiteral("image0.png"), QStringLiteral("message0.wmi"),
                                           QStringLiteral("wmessagesinfo.xml")}));
    EXPECT_EQ(xpath(QStringLiteral("count(/Messages/message)")), QStringLiteral("1"));
}

// A message is shown as its picture: one whose cached picture is gone or
// unreadable is not taken (it could not be cached again at quit either), and
// what is taken comes back the same after the next quit and start.
TEST_F(WebMessageProvider, MessagesWithoutTheirPictureAreNotTaken)
{
    // The numbering gives 80 file 0, 81 file 1 and 82 file 2, so the next steps take the picture
    // from 81 and spoil that of 82.
    seedCache({{1, message(80)}, {1, message(81)}, {2, message(82)}}, QDateTime::currentDateTime());
    ASSERT_TRUE(QFile::remove(cacheFile(QStringLiteral("image1.png"))));
    QFile damaged(cacheFile(QStringLiteral("image2.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a picture");
    // Closing writes the buffered bytes to disk before the provider reads the file.
    damaged.close();

    ConsoleCapture console;
    WM_MessageProvider* p = start(server().port(), false);
    const QStringList lines = console.lines();
    EXPECT_EQ(p->loadedIds(1), QList<int>{80});
    EXPECT_TRUE(p->loadedIds(2).isEmpty());
    // One line for the missing picture and one for the unreadable one.
    EXPECT_EQ(lines.count(QStringLiteral("WM_ASSERT: \"image.load(imageFile)\"")), 2)
        << lines.join(QLatin1Char('\n')).toStdString();
    WM_MessageProvider::close();

    // The second start reads what the first provider wrote at quit, which shows that the surviving
    // message and its picture come through another round unchanged.
    p = start(server().port(), false);
    EXPECT_EQ(p->loadedIds(1), QList<int>{80});
    EXPECT_TRUE(p->loadedIds(2).isEmpty());
    WM_WebMessage shown;
    ASSERT_TRUE(p->getCurrentMessage(1, shown));
    EXPECT_EQ(shown.image()->size(), QSize(20, 10));
}

TEST_F(WebMessageProvider, IndexEntriesOutsideTheCacheAreSkipped)
{
    seedCache({{1, message(70)}}, QDateTime::currentDateTime());
    // The same valid files, planted outside the folder and under other names.
    QTemporaryDir outside;
    for (const QString& to : {outside.path() + QStringLiteral("/message0.wmi"), cacheFile(QStringLiteral("other.wmi")),
                              cacheFile(QStringLiteral("message5.wmi"))})
        ASSERT_TRUE(QFile::copy(cacheFile(QStringLiteral("message0.wmi")), to));
    // The link has a fitting name inside the folder but leads to the copy outside, which the loop
    // above must have made first.
    QFile::link(outside.path() + QStringLiteral("/message0.wmi"), cacheFile(QStringLiteral("message7.wmi")));
    const QString image = cacheFile(QStringLiteral("image0.png"));
    struct Entry {
        QString file, imageFile;
    } planted[] = {
        {outside.path() + QStringLiteral("/message0.wmi"), image},
        {QStringLiteral("../../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/message0.wmi"), image},
        {cacheFile(QStringLiteral("other.wmi")), image},
        {cacheFile(QStringLiteral("message5.wmi")), QStringLiteral("/etc/passwd")},
        {cacheFile(QStringLiteral("message7.wmi")), image},
        {QStringLiteral("message5.wmi"), QStringLiteral("image0.png")}, // relative, inside: taken
    };
    QByteArray xml = "<!DOCTYPE WebMessages>\n<Messages lastUpdate=\"" +
                     QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\">\n";
    for (const Entry& e : planted)
        xml += "<message context=\"1\" file=\"" + e.file.toUtf8() + "\" imageFile=\"" + e.imageFile.toUtf8() + "\"/>\n";
    // The files of this entry are valid and only its context is not a number, so it must be
    // refused for that reason alone.
    xml += "<message context=\"one\" file=\"" + cacheFile(QStringLiteral("message0.wmi")).toUtf8() + "\" imageFile=\"" +
           image.toUtf8() + "\"/>\n</Messages>\n";
    QFile index(cacheFile(QStringLiteral("wmessagesinfo.xml")));
    // The index is replaced while no provider exists, since a provider that closes writes the file
    // anew.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(xml);
    index.close();

    ConsoleCapture console;
    WM_MessageProvider* p = start(server().port(), false);
    const QStringList lines = console.lines();
    EXPECT_EQ(p->loadedIds(1), QList<int>{70}) << lines.join(QLatin1Char('\n')).toStdString();
    // The planted entries all carry message 70, so the counts are needed to tell the refusals
    // apart: five for a path, namely outside, climbing out, wrong name, foreign picture and link,
    // and one for the context "one".
    EXPECT_EQ(lines.count(QStringLiteral("WM_ASSERT: \"inCacheFolder(file, imageFile)\"")), 5);
    EXPECT_EQ(lines.count(QStringLiteral("WM_ASSERT: \"ok\"")), 1);
}

} // namespace
