// A web service's reply to one of the upload clients, handled as the client
// handles the replies of its requests: category lists, sign-in replies and
// tokens, sessions, limits, permissions, error replies and upload receipts.
// The client is pointed at a closed local port (nothing leaves the machine),
// its login form is filled and accepted without a user, pages it opens are
// only recorded. After the reply, the client's state must still hold
// together and the reply is fed a second time.
//
// Input: byte 0 (even: the video-sharing client; odd: the social-network
// client, the movie lasting byte 0 / 2 seconds), then the reply's bytes.
#include "FuzzSupport.h"

#include "core/settings/PR_Preferences.h"
#include "export/web/EX_FacebookExporter.h"
#include "export/web/EX_YouTubeExporter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QProgressBar>
#include <QTextEdit>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each input becomes one or two canned network replies handed straight to a client's
// OnReplyFinished, so no answer is ever waited for. Setup runs once, before the first client is
// made, and its hosts, page handler and login runner stay in force for all later inputs. Byte 0
// picks the client, which gets the same body in two rounds and is then checked. A broken
// expectation ends in fault, whose abort stops the run. The application is a QApplication because
// the forms are widgets.
extern "C" QCoreApplication* VzFuzzMakeApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {

// Being noreturn, it lets a caller use a pointer right after the check that rejects null.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "upload reply: %s\n", what);
    std::abort();
}

// A reply that is complete from construction, its body held in memory. Reading only moves m_pos
// forward, so each round needs a new one.
class Reply : public QNetworkReply {
public:
    explicit Reply(const QByteArray& data) : m_data(data)
    {
        // Reads fail on a device that is not open. setFinished only sets the state and emits no
        // signal, so the caller invokes the client's handler itself.
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}
    // The base count covers bytes already pulled into QIODevice's own buffer, which m_pos counts
    // as read. With a 100-byte body fully buffered and 10 bytes taken, this gives 0 + 90.
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        // For a sequential device -1 means the end, while 0 would mean that more may still come.
        if (n <= 0)
            return -1;
        std::memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// setUrlHandler calls the slot by name through the meta-object, hence Q_OBJECT and the moc include
// at the end.
class Pages : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url)
    {
        if (url.scheme() != QLatin1String("https") || url.host() != QLatin1String("127.0.0.1"))
            fault("a page outside the configured host was opened");
    }
};

// A name found as neither kind of field is passed over, so one runner can fill differing forms.
void Fill(QDialog* dialog, const char* name, const QString& text)
{
    if (auto* line = dialog->findChild<QLineEdit*>(QLatin1String(name)))
        line->setText(text);
    else if (auto* edit = dialog->findChild<QTextEdit*>(QLatin1String(name)))
        edit->setPlainText(text);
}

// Written on the first call and shared by all later inputs.
const std::string& Movie()
{
    static const std::string path = [] {
        const std::string p = vzfuzz::FreshFolder("upload") + "/walk.mp4";
        vzfuzz::WriteFile(p, std::string(4000, '\x5a'));
        return p;
    }();
    return path;
}

void Setup()
{
    const UT_String g("WebUpload");
    // Port 9 on this machine: every request is refused at once.
    for (const char* key : {"YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost", "FacebookApiHost",
                            "FacebookVideoHost", "FacebookWebHost"})
        PR_Preferences::StoreUserPref(g, UT_String(key), UT_String("127.0.0.1:9"));
    for (const char* key : {"YouTubeDeveloperKey", "YouTubeClientId", "FacebookApiKey", "FacebookSecret"})
        PR_Preferences::StoreUserPref(g, UT_String(key), UT_String("0123456789abcdef"));
    // Static, because the URL handler keeps a plain pointer to it after Setup returns.
    static Pages pages;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
    // The runner returns Accepted without calling exec, so no modal loop blocks the run.
    EX_WebExporter::SetLoginRunner([](QDialog* d) {
        Fill(d, "username", QStringLiteral("anne"));
        Fill(d, "password", QStringLiteral("secret"));
        Fill(d, "title", QStringLiteral("Walk & run"));
        Fill(d, "description", QStringLiteral("A walk"));
        Fill(d, "tags", QStringLiteral("walk"));
        return int(QDialog::Accepted);
    });
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // Built by count, since the literal "\0" would convert to an empty string and lose the
    // selector byte.
    const std::string yt(1, '\0'), fb(1, '\xb5'); // 0: video-sharing; 181: social network, 90 s
    return {
        yt + "<?xml version='1.0'?><app:categories xmlns:app='http://www.w3.org/2007/app' "
             "xmlns:atom='http://www.w3.org/2005/Atom' xmlns:yt='urn:t'><atom:category term='Film' label='F &amp; A'>"
             "<yt:assignable/></atom:category><atom:category term='X'/></app:categories>",
        yt + "SID=1\nLSID=2\nAuth=DQAAAGsA-x_9\n",
        yt + "Error=BadAuthentication\n",
        yt + "<entry><yt:state name='processing'/></entry>",
        yt + "",
        fb + "<auth_createToken_response>3e4a&amp;x=1</auth_createToken_response>",
        fb + "<Auth_getSession_response><session_key>k</session_key><uid>1</uid><expires>0</expires>"
             "<secret>s</secret></Auth_getSession_response>",
        fb + "<users_hasAppPermission_response>1</users_hasAppPermission_response>",
        fb + "<users_hasAppPermission_response>0</users_hasAppPermission_response>",
        fb + "<video_getUploadLimits_response><length>120</length><size>99999999999</size></video_getUploadLimits_response>",
        fb + "<error_response><error_code>261</error_code></error_response>",
        fb + "<error_response><error_code>100</error_code></error_response>",
        fb + "<video_upload_response/>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs once per process, with Init before Setup.
    static const bool ready = (vzfuzz::Init(), Setup(), true);
    (void)ready;
    // The selector byte is required, but a single byte is valid and means an empty reply.
    if (size < 1)
        return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const PL_FileSpec movie{UT_String(Movie().c_str())};
    if (data[0] % 2 == 0) {
        EX_YouTubeExporter client(movie);
        for (int round = 0; round < 2; ++round)
            client.OnReplyFinished(new Reply(reply));
        // A plain byte search: categories are allowed wherever the qualified name occurs, even
        // inside an XML comment.
        if (!reply.contains("atom:category") && !client.CategoryList().empty())
            fault("categories from a reply without any");
        const QByteArray token = EX_YouTubeExporter::ExtractToken(reply);
        // Only 0x21 to 0x7e pass, so a space or line break is a fault; an empty token passes. The
        // cast makes a byte such as 0xe9 compare as 233, not as a negative char.
        for (char ch : token)
            if (static_cast<unsigned char>(ch) <= 0x20 || static_cast<unsigned char>(ch) >= 0x7f)
                fault("a token that cannot go into a header");
    } else {
        // Integer division: 181 gives 90 seconds, 1 gives 0, and 255 gives the longest, 127.
        EX_FacebookExporter client(movie, data[0] / 2);
        if (!client.Wizard())
            fault("the wizard did not load");
        for (int round = 0; round < 2; ++round) {
            client.OnReplyFinished(new Reply(reply));
            if (client.Step() != 0 && client.Step() != 1)
                fault("the wizard left its steps");
            // Looked up again after each reply, so no pointer is kept across the handler; a
            // missing bar is a fault too.
            auto* overall = client.Wizard()->findChild<QProgressBar*>(QStringLiteral("globalProgress"));
            if (!overall || overall->value() < 0 || overall->value() > 100)
                fault("the overall bar left its range");
        }
    }
    // Objects given to deleteLater die only when this event is delivered. Sending it here, after
    // the client is gone, keeps them from piling up over many inputs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#include "fuzz_uploadreply.moc"
