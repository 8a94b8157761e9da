#pragma once
// Shared pieces of the upload tests: the local HTTPS server that plays the
// services from scripted replies (data/upload_test_server.py, certificates
// made by openssl at test time), the settings pointing the clients at it, a
// recorder of the pages opened in the browser, a driver of the modal login
// dialogs, and a canned reply for feeding the clients' reply handling.

#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace uptest {

inline QString sourceFile(const char* relative) { return QStringLiteral(VZ_SOURCE_ROOT "/") + QLatin1String(relative); }

// The test authority and certificates (shared with the web-message tests'
// maker): server (127.0.0.1), wronghost (another name), rogue (untrusted).
inline const QString& certificates()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vzup-certs-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        const int rc = QProcess::execute(QStringLiteral("python3"),
                                         {sourceFile("tests/webmessages/data/wm_test_server.py"),
                                          QStringLiteral("make-certs"), dir.path()});
        EXPECT_EQ(rc, 0) << "openssl could not make the test authority";
    }
    static const QString path = dir.path();
    return path;
}
inline QString authority() { return certificates() + QStringLiteral("/ca.pem"); }

class Server {
public:
    explicit Server(const QJsonObject& script, const QString& certificate = QStringLiteral("server"))
    {
        const QString certs = certificates();
        m_script = m_dir.path() + QStringLiteral("/script.json");
        m_log = m_dir.path() + QStringLiteral("/requests.log");
        m_portFile = m_dir.path() + QStringLiteral("/port");
        setScript(script);
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({sourceFile("tests/export/data/upload_test_server.py"), QStringLiteral("serve"),
                                certs + QLatin1Char('/') + certificate + QStringLiteral(".pem"),
                                certs + QLatin1Char('/') + certificate + QStringLiteral(".key"), m_script, m_log,
                                m_portFile});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        (void)QTest::qWaitFor(
            [this] { return QFileInfo::exists(m_portFile) || m_process.state() == QProcess::NotRunning; }, 10000);
        QFile file(m_portFile);
        if (file.open(QIODevice::ReadOnly))
            m_port = file.readAll().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the test server did not start";
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    void setScript(const QJsonObject& script)
    {
        QFile out(m_script + QStringLiteral(".tmp"));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(script).toJson());
        out.close();
        QFile::remove(m_script);
        QFile::rename(m_script + QStringLiteral(".tmp"), m_script);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }
    // One object per request received, in order of arrival.
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> out;
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out.push_back(QJsonDocument::fromJson(line).object());
        return out;
    }
    bool waitForRequests(size_t n, int ms = 20000) const
    {
        return QTest::qWaitFor([&] { return requests().size() >= n; }, ms);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_script, m_log, m_portFile;
    int m_port = 0;
};

inline QJsonObject route(const char* method, const char* path, const char* contains, const QString& body,
                         int status = 200)
{
    QJsonObject r{{"method", method}, {"path", path}, {"body", body}, {"status", status}};
    if (contains && *contains)
        r.insert("contains", contains);
    return r;
}

inline QByteArray bodyOf(const QJsonObject& request)
{
    return QByteArray::fromBase64(request.value("body").toString().toLatin1());
}

// Header values of a request by name (case-insensitive), in order.
inline QStringList headers(const QJsonObject& request, const QString& name)
{
    QStringList out;
    for (const QJsonValue h : request.value("headers").toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            out << h.toArray().at(1).toString();
    return out;
}

// The url-encoded pairs of a request body, in order, "name=value".
inline QStringList formPairs(const QJsonObject& request)
{
    QStringList out;
    for (const QJsonValue p : request.value("form").toArray())
        out << p.toArray().at(0).toString() + QLatin1Char('=') + p.toArray().at(1).toString();
    return out;
}
inline QString formValue(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue p : request.value("form").toArray())
        if (p.toArray().at(0).toString() == name)
            return p.toArray().at(1).toString();
    return {};
}

// Points both clients at the server, with the test authority trusted.
inline void Configure(const QString& host, const QString& trusted = authority())
{
    const UT_String g("WebUpload");
    for (const char* key : {"YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost", "FacebookApiHost",
                            "FacebookVideoHost", "FacebookWebHost"})
        PR_Preferences::StoreUserPref(g, UT_String(key), UT_String(host));
    PR_Preferences::StoreUserPref(g, UT_String("YouTubeDeveloperKey"), UT_String("dev-KEY_0123456789"));
    PR_Preferences::StoreUserPref(g, UT_String("YouTubeClientId"), UT_String("ytapi-test-client-01"));
    PR_Preferences::StoreUserPref(g, UT_String("FacebookApiKey"), UT_String("0123456789abcdef0123456789abcdef"));
    PR_Preferences::StoreUserPref(g, UT_String("FacebookSecret"), UT_String("fedcba9876543210fedcba9876543210"));
    PR_Preferences::StoreUserPref(g, UT_String("TrustedCertificates"), UT_String(trusted));
}
inline void Unconfigure() { PR_Preferences::DeleteUserPref(UT_String("WebUpload")); }

class Messages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown << text.ToQString();
        return 1;
    }
    QStringList shown;
};

// Records the pages the clients open in the browser.
class Pages : public QObject {
    Q_OBJECT
public:
    Pages() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Pages() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Acts on the modal dialogs as they come up, one action per appearance, in
// order; each action sees the dialog and ends it (OK or Cancel).
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QDialog*)>;
    ModalDriver()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    void then(const QString& name, Action action) { m_actions.push_back({name, std::move(action)}); }
    size_t pending() const { return m_actions.size(); }
    QStringList seen;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_busy || m_actions.empty())
            return;
        if (m_actions.front().first != dialog->objectName())
            return;
        m_busy = true;
        Action action = std::move(m_actions.front().second);
        m_actions.pop_front();
        seen << dialog->objectName();
        action(dialog);
        m_busy = false;
    }
    QTimer m_timer;
    std::deque<std::pair<QString, Action>> m_actions;
    bool m_busy = false;
};

// Replaces a field's text by typing it.
inline void Type(QDialog* dialog, const char* name, const QString& text)
{
    if (auto* line = dialog->findChild<QLineEdit*>(QLatin1String(name))) {
        line->clear();
        QTest::keyClicks(line, text);
    } else if (auto* edit = dialog->findChild<QTextEdit*>(QLatin1String(name))) {
        edit->clear();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines[i]);
        }
    } else {
        ADD_FAILURE() << "no field " << name;
    }
}
inline void ClickOK(QDialog* dialog)
{
    auto* buttons = dialog->findChild<UI_OKCancelButtons*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->getOKButton(), Qt::LeftButton);
}
inline void ClickCancel(QDialog* dialog)
{
    auto* buttons = dialog->findChild<UI_OKCancelButtons*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->getCancelButton(), Qt::LeftButton);
}

// A finished reply holding the given bytes.
class CannedReply : public QNetworkReply {
public:
    explicit CannedReply(const QByteArray& data) : m_data(data)
    {
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// A small movie file of known bytes (every byte value, CR and LF included).
inline QString WriteMovie(const QTemporaryDir& dir, const char* name = "walk.mp4", int size = 70000)
{
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    f.write(bytes);
    return path;
}

} // namespace uptest
