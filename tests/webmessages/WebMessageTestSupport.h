#pragma once
// Shared pieces of the web-message tests: the log captured around a
// step, an application context answering what a test sets, a resource
// folder written by the test, and the local HTTPS server (data/
// wm_test_server.py) with its test authorities made by openssl.

#include "gui/dialogs/WM_AppContext.h"
#include "support/LogCapture.h"
#include "webmessages/WM_MessageProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace wmtest {

// The web messages' own log (their traces turned on) captured between
// start() and stop(); the toolkit's messages are left out.
class ConsoleCapture {
public:
    ConsoleCapture() { start(); }
    void start() { m_log = std::make_unique<LogCapture>(QStringLiteral("vz.webmessages.debug=true")); }
    // Everything logged since start(), each message after a new line.
    QString stop()
    {
        if (m_log) {
            m_text.clear();
            for (const LogCapture::Line& line : m_log->Lines())
                if (line.category == QLatin1String("vz.webmessages"))
                    m_text += QLatin1Char('\n') + line.text;
            m_log.reset();
        }
        return m_text;
    }
    // The lines logged, with the source place of failed checks left out:
    // WM_ASSERT: "cond".
    QStringList lines()
    {
        stop();
        static const QRegularExpression place(QStringLiteral("\" in [^ ]+ \\(\\d+\\)$"));
        QStringList out;
        for (QString line : m_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << line.replace(place, QStringLiteral("\""));
        return out;
    }

private:
    std::unique_ptr<LogCapture> m_log;
    QString m_text;
};

class TestAppContext : public WM_AppContext {
public:
    QString webAppID = QStringLiteral("14133");
    QString version = QStringLiteral("50");
    QString build = QStringLiteral("13834");
    QString language = QStringLiteral("en");
    QString resources;
    QString subFolder = QStringLiteral("vzs-en");
    QString persistent;
    mutable QStringList opened;

    QString getWebAppID() const override { return webAppID; }
    QString getAppVersion() const override { return version; }
    QString getAppBuildNumber() const override { return build; }
    QString getLanguage() const override { return language; }
    QString getWMResourcesFolder() const override { return resources; }
    QString getWMResourcesSubFolder() const override { return subFolder; }
    QString getPersistentPrefFolder() const override { return persistent; }
    void openWebSite(const QString& url) const override { opened << url; }
};

// A resource folder of the test's own ("wmessage" with the sub-folder).
class ResourceFolder {
public:
    ResourceFolder() { QDir().mkpath(path()); }
    QString path() const { return m_dir.path() + QStringLiteral("/wmessage"); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString file = path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return file;
    }

private:
    QTemporaryDir m_dir;
};

// The application context attached for the scope of a test; the
// configuration is forgotten at its end.
class ProviderScope {
public:
    explicit ProviderScope(const WM_AppContext* context) { WM_MessageProvider::attachAppContext(context); }
    ~ProviderScope() { WM_MessageProvider::forgetConfig(); }
};

inline QString dataFile(const QString& name)
{
    return QStringLiteral(VZ_TEST_DATA) + QLatin1Char('/') + name;
}

// The test authorities and certificates, made once per run.
inline const QString& certificates()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vzwm-certs-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        const int rc = QProcess::execute(QStringLiteral("python3"),
                                         {dataFile(QStringLiteral("wm_test_server.py")), QStringLiteral("make-certs"), dir.path()});
        EXPECT_EQ(rc, 0) << "openssl could not make the test authority";
    }
    static const QString path = dir.path();
    return path;
}

// The local HTTPS server: files of root by path, every request line logged.
class HttpsServer {
public:
    // certificate: "server" (the test authority, 127.0.0.1), "wronghost"
    // (the test authority, another name) or "rogue" (an untrusted authority).
    HttpsServer(const QString& root, const QString& certificate = QStringLiteral("server"))
    {
        const QString certs = certificates();
        m_log = m_dir.path() + QStringLiteral("/requests.log");
        m_portFile = m_dir.path() + QStringLiteral("/port");
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({dataFile(QStringLiteral("wm_test_server.py")), QStringLiteral("serve"),
                                certs + QLatin1Char('/') + certificate + QStringLiteral(".pem"),
                                certs + QLatin1Char('/') + certificate + QStringLiteral(".key"), root, m_log,
                                m_portFile});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        (void)QTest::qWaitFor([this] { return QFileInfo::exists(m_portFile) || m_process.state() == QProcess::NotRunning; },
                        10000);
        QFile file(m_portFile);
        if (file.open(QIODevice::ReadOnly))
            m_port = file.readAll().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the test server did not start";
    }
    ~HttpsServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    // The request lines received so far ("GET /path?query HTTP/1.1").
    QStringList requests() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QString authority() { return certificates() + QStringLiteral("/ca.pem"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
    QString m_portFile;
    int m_port = 0;
};

} // namespace wmtest
