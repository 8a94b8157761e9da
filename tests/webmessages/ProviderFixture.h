#pragma once
// A provider started as the application starts it, against the local HTTPS
// server: a resource folder with two contexts (1 "start", 2 "quit") and
// their default messages, a persistent folder for the cache, and replies the
// test writes into the server's folder ("/m/<reqArg>.xml", images under
// "/img/").

#include "WebMessageTestSupport.h"

#include "support/WaitFor.h"
#include "webmessages/WM_MessageProvider.h"

#include <QBuffer>
#include <QDate>
#include <QImage>

namespace wmtest {

// A message description: number, picture on the local server, expiration
// ("" none) and two overlapping areas (the first wins where they meet).
inline QByteArray reply(int id, const QString& image = QStringLiteral("pic.png"), const QString& expiration = {})
{
    QByteArray xml = "<wmessage><result>1</result><item><id>" + QByteArray::number(id) + "</id>";
    if (!expiration.isEmpty())
        xml += "<expiration>" + expiration.toUtf8() + "</expiration>";
    xml += "<source>https://127.0.0.1/img/" + image.toUtf8() + "</source><map>"
           "<area shape=\"rect\" href=\"https://vorlzask.example/first\" alt=\"First\">0,0,100,50</area>"
           "<area shape=\"rect\" href=\"https://vorlzask.example/second\" alt=\"Second\">50,0,150,50</area>"
           "</map></item></wmessage>";
    return xml;
}

inline QByteArray png(const QSize& size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A message made in memory, as if it had arrived.
inline WM_WebMessage* message(int id, const QString& expiration = {}, QSize size = QSize(20, 10))
{
    QPixmap picture(size);
    picture.fill(Qt::blue);
    return new WM_WebMessage(WM_WebMessageData(reply(id, QStringLiteral("pic.png"), expiration)), picture);
}

class ProviderFixture {
public:
    ProviderFixture()
    {
        QDir().mkpath(serverRoot() + QStringLiteral("/m"));
        QDir().mkpath(serverRoot() + QStringLiteral("/img"));
        app.resources = resources.path();
        app.persistent = m_persistent.path();
        writeConfig(QStringLiteral("messages.vorlzask.invalid"), 24);
        // Context 1's default has a picture, context 2's names one that is missing.
        resources.write(QStringLiteral("start.xml"), reply(1, QString()).replace("https://127.0.0.1/img/", "images/start.png"));
        resources.write(QStringLiteral("images/start.png"), png(QSize(200, 100), Qt::green));
        resources.write(QStringLiteral("quit.xml"), reply(2, QString()).replace("https://127.0.0.1/img/", "images/none.png"));
        serve(QStringLiteral("img/pic.png"), png(QSize(60, 40), Qt::red));
    }
    ~ProviderFixture() { shutDown(); }

    void writeConfig(const QString& host, int refreshRate)
    {
        WM_MessageProvider::forgetConfig();
        resources.write(QStringLiteral("wmessageconfig.xml"),
                        "<config><server><host>" + host.toUtf8() +
                            "</host><urlPath>/m/</urlPath><argFormat>#MSGCONTEXT#.xml</argFormat><refreshrate>" +
                            QByteArray::number(refreshRate) +
                            "</refreshrate></server><contexts>"
                            "<context id=\"1\" reqArg=\"start\" fileName=\"start.xml\"/>"
                            "<context id=\"2\" reqArg=\"quit\" fileName=\"quit.xml\"/></contexts></config>");
    }

    // A file of the local server.
    void serve(const QString& path, const QByteArray& bytes) const
    {
        QFile out(serverRoot() + QLatin1Char('/') + path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // The provider before init, talking to the local server (port 0: the
    // configuration's host on a port nothing listens on).
    WM_MessageProvider* provider(int port)
    {
        WM_MessageProvider* p = WM_MessageProvider::instance();
        WM_LoaderSettings settings;
        settings.host = port > 0 ? QStringLiteral("127.0.0.1") : QString();
        settings.port = port > 0 ? port : 1;
        settings.trustedCertificates = HttpsServer::authority();
        settings.timeoutMs = 5000;
        p->loader().setSettings(settings);
        return p;
    }

    // Starts as the application does (its context attached, the cache read,
    // a refresh when update is true).
    WM_MessageProvider* start(int port, bool update = true)
    {
        WM_MessageProvider* p = provider(port);
        WM_MessageProvider::init(&app, update);
        return p;
    }

    // Waits until nothing is being fetched.
    static void settle(WM_MessageProvider* p)
    {
        ASSERT_TRUE(QTest::qWaitFor([p] { return p->pendingCount() == 0; }, 20000)) << "replies never came";
    }

    void shutDown()
    {
        if (WM_MessageProvider::existing())
            WM_MessageProvider::close();
        WM_MessageProvider::forgetConfig();
    }

    QString cacheFolder() const { return m_persistent.path() + QStringLiteral("/wmessage"); }
    QString cacheFile(const QString& name) const { return cacheFolder() + QLatin1Char('/') + name; }
    QString serverRoot() const { return m_server.path(); }
    // The local server over serverRoot(), started on first use.
    HttpsServer& server()
    {
        if (!m_https)
            m_https = std::make_unique<HttpsServer>(serverRoot());
        return *m_https;
    }
    // Request lines for the descriptions and the images.
    QStringList requests(const QString& prefix) { return server().requests().filter(QStringLiteral("GET ") + prefix); }

    ResourceFolder resources;
    TestAppContext app;

private:
    QTemporaryDir m_persistent;
    QTemporaryDir m_server;
    std::unique_ptr<HttpsServer> m_https;
};

} // namespace wmtest
