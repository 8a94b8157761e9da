// Journey: a square drawn in a new project, then File > Export... with the
// YouTube target chosen in the dialog, the login dialog filled in, and the
// movie uploaded to the local HTTPS upload server (trusted through the
// preferences). The server's request log must hold the exported movie as the
// file part of the upload's multipart body, and the program must say the
// upload succeeded.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

namespace {

class ExportUpload : public ::testing::TestWithParam<AcBackend> {};

QString Source(const char* relative) { return QString(VZ_SOURCE_ROOT) + "/" + relative; }

// The upload server playing the service from scripted replies, with a test
// authority of its own.
class UploadServer {
public:
    explicit UploadServer(const QJsonArray& routes)
    {
        EXPECT_EQ(QProcess::execute("python3", {Source("tests/webmessages/data/wm_test_server.py"), "make-certs",
                                                m_certs.path()}),
                  0);
        QFile script(m_dir.path() + "/script.json");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QJsonDocument(QJsonObject{{"routes", routes}}).toJson());
        script.close();
        m_process.setProgram("python3");
        m_process.setArguments({Source("tests/export/data/upload_test_server.py"), "serve",
                                m_certs.path() + "/server.pem", m_certs.path() + "/server.key", script.fileName(),
                                Log(), m_dir.path() + "/port"});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QFile port(m_dir.path() + "/port");
        for (int i = 0; i < 100 && !port.exists(); ++i)
            QThread::msleep(100);
        if (port.open(QIODevice::ReadOnly))
            m_port = port.readAll().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the upload server did not start";
    }
    ~UploadServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString Host() const { return QString("127.0.0.1:%1").arg(m_port); }
    QString Authority() const { return m_certs.path() + "/ca.pem"; }
    // One object per request received, in order of arrival.
    std::vector<QJsonObject> Requests() const
    {
        std::vector<QJsonObject> out;
        QFile log(Log());
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    out.push_back(QJsonDocument::fromJson(line).object());
        return out;
    }

private:
    QString Log() const { return m_dir.path() + "/requests.log"; }
    QTemporaryDir m_certs, m_dir;
    QProcess m_process;
    int m_port = 0;
};

QJsonObject Route(const char* method, const QString& path, const QString& body, int status = 200)
{
    return {{"method", method}, {"path", path}, {"body", body}, {"status", status}};
}

// Clicks a field of the active dialog by its accessible name and types into it.
void Fill(AcSession& s, const QString& name, const QString& text)
{
    const AcNode field = s.WaitNode(AcQuery::Role("", name));
    ASSERT_TRUE(field.IsValid()) << "no field " << name.toStdString();
    s.Click(field);
    s.Type(text);
}

TEST_P(ExportUpload, YouTubeTargetUploadsTheExportedMovie)
{
    const QString categories =
        "<?xml version='1.0' encoding='UTF-8'?><app:categories xmlns:app='http://www.w3.org/2007/app' "
        "xmlns:atom='http://www.w3.org/2005/Atom' xmlns:yt='urn:test:yt' fixed='yes'>"
        "<atom:category term='Film' label='Film &amp; Animation'><yt:assignable/></atom:category></app:categories>";
    const QString uploads = "/feeds/api/users/anne/uploads";
    UploadServer server(QJsonArray{
        Route("GET", "/schemas/2007/categories.cat", categories),
        Route("POST", "/youtube/accounts/ClientLogin", "SID=sid\nLSID=lsid\nAuth=DQAAAGsA-x_9\n"),
        Route("POST", uploads, "<entry><app:control><yt:state name='processing'/></app:control></entry>", 201)});

    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    for (const char* key : {"YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost"})
        s.SeedPreference("WebUpload", key, server.Host());
    s.SeedPreference("WebUpload", "YouTubeDeveloperKey", QString("dev-KEY_0123456789"));
    s.SeedPreference("WebUpload", "YouTubeClientId", QString("ytapi-test-client-01"));
    s.SeedPreference("WebUpload", "TrustedCertificates", server.Authority());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    // Something to see in the movie.
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    ASSERT_TRUE(view.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const QImage blank = s.Shot(view.rect);
    s.Drag({view.Centre() - QPoint(60, 60), view.Centre() + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), blank); }, 20000, "the square drawn");
    s.WaitStill(view.rect);

    s.Choose({"File", "Export..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid());
    // A combo box is known by the text it shows. YouTube is the last target
    // but one in the list.
    const AcNode target = s.WaitNode(AcQuery::Role("combo box", "QuickTime Movie"));
    ASSERT_TRUE(target.IsValid());
    s.Click(target);
    s.Key("End");
    s.Key("Up");
    s.Key("Return");
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("combo box", "YouTube")).IsValid()) << "the upload target chosen";
    s.Keep("target");
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));

    // The movie is written, the categories come, then the login dialog.
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Upload to YouTube$"), 180000).IsValid());
    Fill(s, "Login", "anne");
    Fill(s, "Password", "secret");
    Fill(s, "Title", "Square");
    Fill(s, "Description", "A square");
    Fill(s, "Tags", "square");
    s.Keep("login");
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));

    const AcSession::Message done = s.WaitMessage(180000);
    ASSERT_TRUE(done.IsValid()) << "the upload's message";
    s.Keep("message");
    if (!done.text.isEmpty()) {
        EXPECT_TRUE(done.text.contains("Your animation has been successfully exported to your YouTube account."))
            << done.text.toStdString();
    }
    s.Key("Return");

    const QString movie = s.Home() + "/walk.mov";
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the exported movie";
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type", "-of", "json", movie});
    vztest::WaitForFinished(probe, 120000);
    EXPECT_TRUE(QString::fromUtf8(probe.readAllStandardOutput()).contains("\"video\"")) << "ffprobe reads the movie";

    const QJsonObject* upload = nullptr;
    const auto requests = server.Requests();
    for (const QJsonObject& r : requests)
        if (r["method"].toString() == "POST" && r["path"].toString() == uploads)
            upload = &r;
    ASSERT_NE(upload, nullptr) << "no upload among " << requests.size() << " requests";
    const QJsonArray parts = (*upload)["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject moviePart = parts[1].toObject();
    EXPECT_EQ(moviePart["content_type"].toString(), "video/mp4");
    EXPECT_EQ(moviePart["length"].toInteger(), bytes.size());
    EXPECT_EQ(moviePart["md5"].toString().toLatin1(), QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        << "the uploaded file is the exported movie";
    EXPECT_TRUE(s.Running());
}

// The desktop's secret store on the program's session bus, unlocked with a
// test password: gnome-keyring's secret service, ended with the bus.
bool StartSecretStore(AcSession& s)
{
    QProcessEnvironment env = s.Environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", s.BusAddress());
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start("gnome-keyring-daemon", {"--unlock", "--components=secrets"});
    if (!keyring.waitForStarted(20000))
        return false;
    keyring.write("journey-keyring-password");
    keyring.closeWriteChannel();
    // It forks the daemon and ends once the store answers on the bus.
    return vztest::WaitForFinished(keyring, 60000) && keyring.exitCode() == 0;
}

// Every file under folder holding one of the texts, by relative path.
QStringList FilesHolding(const QString& folder, const QStringList& texts)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        for (const QString& text : texts)
            if (bytes.contains(text.toUtf8()))
                found << QDir(folder).relativeFilePath(path) + " (" + text + ")";
    }
    return found;
}

// The Uploads page of Edit > Preferences... filled in (addresses, client
// and the developer key), then the same YouTube upload: the key reaches the
// server from the desktop's secret store, and no file under HOME holds it.
// (The program's own files there, the store's encrypted keyring too.)
TEST_P(ExportUpload, TheUploadsPageKeepsTheKeyInTheSecretStoreAndTheUploadUsesIt)
{
    const QString categories =
        "<?xml version='1.0' encoding='UTF-8'?><app:categories xmlns:app='http://www.w3.org/2007/app' "
        "xmlns:atom='http://www.w3.org/2005/Atom' xmlns:yt='urn:test:yt' fixed='yes'>"
        "<atom:category term='Film' label='Film &amp; Animation'><yt:assignable/></atom:category></app:categories>";
    const QString uploads = "/feeds/api/users/anne/uploads";
    UploadServer server(QJsonArray{
        Route("GET", "/schemas/2007/categories.cat", categories),
        Route("POST", "/youtube/accounts/ClientLogin", "SID=sid\nLSID=lsid\nAuth=DQAAAGsA-x_9\n"),
        Route("POST", uploads, "<entry><app:control><yt:state name='processing'/></app:control></entry>", 201)});
    const QString key = "dev-KEY-kept-in-the-store-7f3a";

    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(StartSecretStore(s)) << "no secret store";
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    s.Choose({"Edit", "Preferences..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Preferences"), 30000).IsValid()) << "no preferences";
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("page tab", "Uploads"), 20000).IsValid()) << "no Uploads page";
    // The last page's tab may be scrolled out of the row: the tabs are
    // stepped through with the keyboard from the first.
    const AcNode general = s.WaitNode(AcQuery::Role("page tab", "General"), 20000);
    ASSERT_TRUE(general.IsValid());
    s.Click(general);
    for (int step = 0; step < 12 && !s.Find(AcQuery::Role("", "YouTube Schema server")).IsValid(); ++step) {
        s.Key("Right");
        s.WaitStill(QRect(), 2000);
    }
    for (const char* field : {"YouTube Schema server", "YouTube Accounts server", "YouTube Upload server"})
        Fill(s, field, server.Host());
    Fill(s, "YouTube Client ID", "ytapi-test-client-01");
    Fill(s, "YouTube Developer key", key);
    Fill(s, "Trusted certificates (PEM file)", server.Authority());
    s.Keep("uploads-page");
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Preferences"), 30000)) << "the preferences stayed";

    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    ASSERT_TRUE(view.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const QImage blank = s.Shot(view.rect);
    s.Drag({view.Centre() - QPoint(60, 60), view.Centre() + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), blank); }, 20000, "the square drawn");
    s.WaitStill(view.rect);

    s.Choose({"File", "Export..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid());
    const AcNode target = s.WaitNode(AcQuery::Role("combo box", "QuickTime Movie"));
    ASSERT_TRUE(target.IsValid());
    s.Click(target);
    s.Key("End");
    s.Key("Up");
    s.Key("Return");
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("combo box", "YouTube")).IsValid()) << "the upload target chosen";
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));

    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Upload to YouTube$"), 180000).IsValid()) << "no login";
    Fill(s, "Login", "anne");
    Fill(s, "Password", "secret");
    Fill(s, "Title", "Square");
    Fill(s, "Description", "A square");
    Fill(s, "Tags", "square");
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));
    const AcSession::Message done = s.WaitMessage(180000);
    ASSERT_TRUE(done.IsValid()) << "the upload's message";
    s.Keep("message");
    if (!done.text.isEmpty()) {
        EXPECT_TRUE(done.text.contains("Your animation has been successfully exported to your YouTube account."))
            << done.text.toStdString();
    }
    s.Key("Return");

    bool keySent = false;
    bool uploaded = false;
    for (const QJsonObject& r : server.Requests()) {
        uploaded |= r["method"].toString() == "POST" && r["path"].toString() == uploads;
        for (const QJsonValue& header : r["headers"].toArray())
            keySent |= header.toArray().at(0).toString().compare("X-GData-Key", Qt::CaseInsensitive) == 0 &&
                       header.toArray().at(1).toString() == "key=" + key;
    }
    EXPECT_TRUE(uploaded) << "no upload";
    EXPECT_TRUE(keySent) << "the developer key from the store did not reach the server";
    // The preference store is written at every change: nothing waits for the end.
    const QStringList holding = FilesHolding(s.Home(), {key});
    EXPECT_TRUE(holding.isEmpty()) << holding.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportUpload, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
