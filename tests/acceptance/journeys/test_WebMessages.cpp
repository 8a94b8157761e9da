// Journey: web messages from a message server on 127.0.0.1 (HTTPS, trusted
// through the preferences). The start page shows the server's message beside
// the wizard; quitting shows it once as the quit popup, whose Close ends the
// program; the cache written then is what the next start shows while the
// server is gone.
#include "acceptance/journeys/AcJourneys.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

const QColor kMagenta(255, 0, 255);
const QSize kPicture(240, 320);

// The web-message tests' server script; this file's name is relative to the
// build folder (the program's folder's parent) when the compiler was given a
// relative one.
QString ServerScript()
{
    const QString self = QStringLiteral(__FILE__);
    const QString source = QDir::isAbsolutePath(self) ? self : QCoreApplication::applicationDirPath() + "/../" + self;
    return QDir::cleanPath(QFileInfo(source).absolutePath() + "/../../webmessages/data/wm_test_server.py");
}

// The local message server: every description request gets message 500,
// a magenta 240 x 320 picture.
class MessageServer {
public:
    MessageServer()
    {
        EXPECT_EQ(QProcess::execute("python3", {ServerScript(), "make-certs", Certs()}), 0);
        QDir().mkpath(m_root.path() + "/wmessage");
        QDir().mkpath(m_root.path() + "/img");
        Write("wmessage/current.xml",
              "<wmessage><result>1</result><item><id>500</id><source>https://127.0.0.1/img/m.png</source><map>"
              "<area shape=\"rect\" href=\"https://vorlzask.example/news\" alt=\"News\">0,0,240,320</area>"
              "</map></item></wmessage>");
        QImage picture(kPicture, QImage::Format_RGB32);
        picture.fill(kMagenta);
        picture.save(m_root.path() + "/img/m.png", "PNG");
        m_process.setProgram("python3");
        m_process.setArguments({ServerScript(), "serve", Certs() + "/server.pem", Certs() + "/server.key", m_root.path(),
                                Log(), m_root.path() + "/port"});
        m_process.start();
        QFile port(m_root.path() + "/port");
        for (int i = 0; i < 100 && !port.exists(); ++i)
            QThread::msleep(100);
        if (port.open(QIODevice::ReadOnly))
            m_port = port.readAll().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the message server did not start";
    }
    ~MessageServer() { Stop(); }
    void Stop()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int Port() const { return m_port; }
    QString Certs() const { return m_certs.path(); }
    int Requests(const QString& path) const
    {
        QFile log(Log());
        return log.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(log.readAll()).count("GET " + path)) : 0;
    }

private:
    QString Log() const { return m_root.path() + "/requests.log"; }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile out(m_root.path() + "/" + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QTemporaryDir m_certs, m_root;
    QProcess m_process;
    int m_port = 0;
};

// The window showing the whole picture (the popup is exactly its size).
AcWindow PictureWindow(AcSession& s)
{
    for (const AcWindow& w : s.Windows())
        if (w.rect.size() == kPicture)
            return w;
    return AcWindow();
}

QString CacheIndex(const QString& home)
{
    QDirIterator it(home, {"wmessagesinfo.xml"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The bounds of the message's magenta in a shot (empty without any).
QRect MagentaBox(const QImage& shot)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = row[x];
            if (qRed(p) > 245 && qGreen(p) < 10 && qBlue(p) > 245) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of the message's magenta in a part of the screen.
double Magenta(AcSession& s, QRect area)
{
    if (area.isEmpty())
        return 0;
    const QImage shot = s.Shot(area);
    return AcColourShare(shot, shot.rect(), kMagenta, 10);
}

// The start page shows the magenta message, then quitting shows the popup
// once; Close ends the program.
void StartAndQuit(AcSession& s, const char* step)
{
    SCOPED_TRACE(step);
    s.Start();
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    ASSERT_TRUE(create.IsValid()) << "no start page";
    const AcWindow main = s.MainWindow();
    ASSERT_TRUE(main.IsValid());
    QRect box;
    ASSERT_TRUE(s.WaitFor([&] { return (box = MagentaBox(s.Shot(main.rect))).size() == kPicture; }, 30000,
                          "the server's whole message on the start page"));
    s.Keep(QString(step) + "-start", main.rect);
    EXPECT_GT(box.translated(main.rect.topLeft()).left(), create.rect.right()) << "the message sits beside the wizard";

    s.Key("ctrl+q");
    ASSERT_TRUE(s.WaitFor([&] { return PictureWindow(s).IsValid(); }, 30000, "the quit popup"));
    const AcWindow popup = PictureWindow(s);
    ASSERT_TRUE(s.WaitFor([&] { return Magenta(s, popup.rect) > 0.8; }, 20000,
                          "the quit message's picture"));
    s.Keep(QString(step) + "-quit", popup.rect);
    EXPECT_TRUE(s.Running()) << "the popup waits for its Close";
    // "Close" lies 10 px from the right and bottom edges, 80 x 25.
    s.Click(popup.rect.bottomRight() - QPoint(10 + 40, 10 + 12));
    ASSERT_TRUE(s.WaitExit(60000)) << "the popup did not end the program, or came back";
    EXPECT_EQ(s.ExitCode(), 0);
}

class WebMessages : public ::testing::TestWithParam<AcBackend> {};

TEST_P(WebMessages, StartPageAndQuitShowTheServersMessageAndTheCacheKeepsIt)
{
    MessageServer server;
    ASSERT_GT(server.Port(), 0);
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("General", "ShowWebMessage", 1);
    s.SeedPreference("WebMessage", "ServerPort", server.Port());
    s.SeedPreference("WebMessage", "ServerHost", QString("127.0.0.1"));
    s.SeedPreference("WebMessage", "TrustedCertificates", server.Certs() + "/ca.pem");

    StartAndQuit(s, "first");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(server.Requests("/wmessage/current.xml"), 2) << "one request per context";
    EXPECT_EQ(server.Requests("/img/m.png"), 2);

    // The cache: both contexts' message with its picture.
    const QString index = CacheIndex(s.Home());
    ASSERT_FALSE(index.isEmpty()) << "no cache written at quit";
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.startsWith("<!DOCTYPE WebMessages>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("context=\"1\"") && xml.contains("context=\"2\"")) << xml.toStdString();

    // Next start without a server: the cached message shows at both places,
    // and nothing is asked (refreshed within the day).
    server.Stop();
    StartAndQuit(s, "cached");
}

INSTANTIATE_TEST_SUITE_P(Backends, WebMessages, ::testing::Values(AcBackend::QPainter),
                         [](const auto& info) { return AcBackendName(info.param); });

} // namespace
