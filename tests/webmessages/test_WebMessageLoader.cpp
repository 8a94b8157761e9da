// The message loader against a local HTTPS server with a test authority:
// request texts, replies, errors of transport, trust and bounds, and replies
// that arrive after the loader was closed.
#include "WebMessageTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "support/WaitFor.h"
#include "webmessages/WM_Config.h"
#include "webmessages/WM_MessageLoader.h"
#include "webmessages/WM_WebMessageData.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QTcpServer>
#include <QUrl>

using namespace wmtest;

namespace {

// What the loader emitted, in order.
struct Signals {
    // Each entry is the signal name and the request id, such as "messageReady 3", so one list
    // comparison checks kind, id and sequence together.
    QStringList order;
    QList<WM_Error> errors;

    // The lambdas write into this object and the connections last as long as the loader, so a
    // Signals must outlive the loader it watches. The fixture member does, because the tests hold
    // their loaders as locals.
    void watch(WM_MessageLoader& loader)
    {
        QObject::connect(&loader, &WM_MessageLoader::requestReady,
                         [this](int id) { order << QStringLiteral("requestReady %1").arg(id); });
        QObject::connect(&loader, &WM_MessageLoader::messageReady,
                         [this](int id) { order << QStringLiteral("messageReady %1").arg(id); });
        QObject::connect(&loader, &WM_MessageLoader::imageReady,
                         [this](int id) { order << QStringLiteral("imageReady %1").arg(id); });
        // An error is recorded twice: as a line in order for its place among the signals, and as
        // the object itself so that a test can check its type and text.
        QObject::connect(&loader, &WM_MessageLoader::error, [this](WM_Error e) {
            order << QStringLiteral("error %1").arg(e.relatedRequest());
            errors << e;
        });
    }
};

// This text is pasted into an XML file, so the separators are written as &amp; and become plain &
// when the configuration is parsed. The product id appears twice to show that a repeated token is
// replaced in both places, and the lower-case token shows that matching is case sensitive.
const QByteArray kArgFormat =
    "?p=#PRODUCTID#&amp;v=#PRODUCTVERSION#&amp;b=#BUILDNUMBER#&amp;c=#MSGCONTEXT#&amp;l=#LANGUAGE#"
    "&amp;again=#PRODUCTID#&amp;lower=#productid#";

int closedPort()
{
    // Listening on port 0 lets the system choose a free port. The number has to be read before
    // close(), because a server that is not listening reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class WebMessageLoader : public ::testing::Test {
protected:
    // The server is built once per suite, not per test. LoaderFailures inherits these static
    // functions, so that suite builds and deletes its own server through the same pointer.
    static void SetUpTestSuite() { s_server = new HttpsServer(dataFile(QStringLiteral("server"))); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() skips the test body, so a server that could not start is
        // reported here and not as a string of failed requests.
        ASSERT_GT(s_server->port(), 0);
        app.resources = folder.path();
        // Names under .invalid never resolve. A request that succeeds with this configuration must
        // therefore have taken its host from the loader settings.
        useConfig("/replies/valid.xml", "messages.vorlzask.invalid");
    }

    // Rewrites the configuration and attaches the context again. SetUp() has already called it
    // once, so a test that needs another path or host simply calls it a second time before
    // sending. The arguments go into the XML unescaped and must already be valid there.
    void useConfig(const QByteArray& urlPath, const QByteArray& host, const QByteArray& argFormat = kArgFormat)
    {
        WM_MessageProvider::forgetConfig();
        folder.write("default.xml", "<x/>");
        folder.write("wmessageconfig.xml", "<config><server><host>" + host + "</host><urlPath>" + urlPath +
                                               "</urlPath><argFormat>" + argFormat +
                                               "</argFormat><refreshrate>24</refreshrate></server><contexts>"
                                               "<context id=\"1\" reqArg=\"start\" fileName=\"default.xml\"/>"
                                               "</contexts></config>");
        WM_MessageProvider::attachAppContext(&app);
    }

    // Settings that lead to a server on this machine and accept certificates of the test
    // authority. The 1500 ms limit keeps the cases that end by time-out short.
    static WM_LoaderSettings local(int port)
    {
        WM_LoaderSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.trustedCertificates = HttpsServer::authority();
        settings.timeoutMs = 1500;
        return settings;
    }

    std::unique_ptr<WM_MessageLoader> makeLoader(int port)
    {
        auto loader = std::make_unique<WM_MessageLoader>();
        loader->setSettings(local(port));
        // Watching starts before the loader is handed out, so no request can be made whose signals
        // go unrecorded.
        emitted.watch(*loader);
        return loader;
    }

    // Waits until the request is handled (its signals come from inside that).
    static void finish(const WM_MessageLoader& loader, int id)
    {
        // The 15 s limit must stay above the longest loader time-out in use, the 12000 ms of the
        // unknown host case. Otherwise the wait would give up before the loader reports its error.
        VZ_WAIT_TRUE_T(!loader.isPending(id), 15000);
    }

    // The server's log is shared by the tests of a suite and keeps growing, so a test notes its
    // size first and looks at the rest. With 7 entries noted and 8 now, mid(7) yields the one new
    // request.
    QStringList newRequests(int before) const { return s_server->requests().mid(before); }

    static HttpsServer* s_server;
    ResourceFolder folder;
    TestAppContext app;
    // Members are destroyed in reverse order of declaration, so this goes while app and folder
    // still exist.
    ProviderScope scope{nullptr};
    Signals emitted;
};

HttpsServer* WebMessageLoader::s_server = nullptr;

TEST_F(WebMessageLoader, TokensReplacedInOrderAndMessageRead)
{
    // Values that hold tokens show the order: the product id is replaced
    // before the language, the context after the product id.
    app.webAppID = QStringLiteral("id#LANGUAGE#");
    // The dots are dropped on the way into the request: 5.0.1 is expected as v=501.
    app.version = QStringLiteral("5.0.1");
    auto loader = makeLoader(s_server->port());
    const int before = s_server->requests().size();
    WM_WebMessageData target;

    // The capture starts before the call because the "NEW DATA REQUEST" line is expected as the
    // first one.
    ConsoleCapture console;
    const int id = loader->DoMessageDataRequest(QStringLiteral("ctx#PRODUCTID#"), &target);
    ASSERT_GT(id, 0);
    finish(*loader, id);
    // Traced: #PRODUCTID# becomes "id#LANGUAGE#", and the later language step turns that into
    // "iden". The context "ctx#PRODUCTID#" comes in when the product id step is already over, so
    // its token stays in the text.
    const QString text =
        QStringLiteral("/replies/valid.xml?p=iden&v=501&b=13834&c=ctx#PRODUCTID#&l=en&again=iden&lower=#productid#");
    EXPECT_EQ(console.lines(), QStringList({QStringLiteral("NEW DATA REQUEST(id=%1) : %2").arg(id).arg(text),
                                            QStringLiteral("REQUEST RECEIVED SUCCESSFULY (ID=%1)").arg(id)}));

    const QStringList requests = newRequests(before);
    ASSERT_EQ(requests.size(), 1);
    // The console shows the plain text while the request line may carry percent escapes, for
    // instance for the # signs, so it is decoded before the comparison.
    EXPECT_EQ(QUrl::fromPercentEncoding(requests.at(0).toUtf8()), QStringLiteral("GET ") + text + " HTTP/1.1");

    EXPECT_EQ(emitted.order, QStringList({QStringLiteral("requestReady %1").arg(id),
                                          QStringLiteral("messageReady %1").arg(id)}));
    EXPECT_TRUE(target.isValid());
    EXPECT_EQ(target.uniqueID(), 42);
    EXPECT_EQ(target.imageUrl(), "https://127.0.0.1/img/pic.png");
    EXPECT_EQ(target.imageMap().areas().size(), 2);
}

TEST_F(WebMessageLoader, HostFromConfigurationWhenNoSettingNamesOne)
{
    useConfig("/replies/valid.xml", "127.0.0.1", "");
    auto loader = makeLoader(s_server->port());
    WM_LoaderSettings settings = loader->settings();
    // Only the host is cleared on a copy of the current settings. Port, trusted authority and
    // time-out stay, so the request can reach the test server only if the host is taken from the
    // configuration.
    settings.host.clear();
    loader->setSettings(settings);
    WM_WebMessageData target;
    ConsoleCapture console;
    const int id = loader->DoMessageDataRequest(QStringLiteral("start"), &target);
    finish(*loader, id);
    EXPECT_EQ(emitted.order.size(), 2);
    EXPECT_EQ(target.uniqueID(), 42);
}

TEST_F(WebMessageLoader, SettingsFromPreferences)
{
    const UT_String group("WebMessage");
    PR_Preferences::StoreUserPref(group, UT_String("ServerHost"), UT_String("127.0.0.1"));
    PR_Preferences::StoreUserPref(group, UT_String("ServerPort"), 8443);
    PR_Preferences::StoreUserPref(group, UT_String("TrustedCertificates"), UT_String("/tmp/authority.pem"));
    const WM_LoaderSettings stored = WM_LoaderSettings::fromPreferences();
    // The group is deleted before the second read, which then has to fall back on the defaults,
    // and before the checks, so the stored values do not remain for other tests.
    PR_Preferences::DeleteUserPref(group);
    EXPECT_EQ(stored.host, "127.0.0.1");
    EXPECT_EQ(stored.port, 8443);
    EXPECT_EQ(stored.trustedCertificates, "/tmp/authority.pem");

    const WM_LoaderSettings defaults = WM_LoaderSettings::fromPreferences();
    EXPECT_TRUE(defaults.host.isEmpty());
    EXPECT_EQ(defaults.port, 443);
    EXPECT_TRUE(defaults.trustedCertificates.isEmpty());
    EXPECT_EQ(defaults.timeoutMs, 30000);
    // The bounds come to 262144 bytes for a description and 8388608 bytes for an image.
    EXPECT_EQ(defaults.maxDescriptionBytes, 256 * 1024);
    EXPECT_EQ(defaults.maxImageBytes, 8 * 1024 * 1024);
    EXPECT_EQ(WM_MessageLoader().settings().port, 443);
}

TEST_F(WebMessageLoader, ImageFetchedByHostAndPathOnly)
{
    auto loader = makeLoader(s_server->port());
    const int before = s_server->requests().size();
    QPixmap image;
    ConsoleCapture console;
    // Scheme, port, query and fragment of the URL are not followed.
    const int id = loader->DoMessageImageRequest(QUrl("http://127.0.0.1:1/img/pic.png?size=big#top"), &image);
    ASSERT_GT(id, 0);
    finish(*loader, id);
    EXPECT_EQ(console.lines(), QStringList({QStringLiteral("NEW IMAGE REQUEST(id=%1) : /img/pic.png").arg(id),
                                            QStringLiteral("REQUEST RECEIVED SUCCESSFULY (ID=%1)").arg(id)}));
    // The URL named port 1 and carried a query, yet the request arrives at the test server with
    // the bare path, so the port came from the settings.
    EXPECT_EQ(newRequests(before), QStringList({"GET /img/pic.png HTTP/1.1"}));
    EXPECT_EQ(emitted.order, QStringList({QStringLiteral("requestReady %1").arg(id),
                                          QStringLiteral("imageReady %1").arg(id)}));
    EXPECT_EQ(image.size(), QSize(16, 8));
}

TEST_F(WebMessageLoader, ResultZeroEndsSilently)
{
    useConfig("/replies/empty.xml", "messages.vorlzask.invalid");
    auto loader = makeLoader(s_server->port());
    WM_WebMessageData target;
    ConsoleCapture console;
    const int id = loader->DoMessageDataRequest(QStringLiteral("start"), &target);
    // Waiting has to go by the pending state here, since a reply with no message emits no signal
    // that could be waited for.
    finish(*loader, id);
    // value(1) gives an empty string when there is no second line, so a missing line fails the
    // check instead of reading past the end of the list.
    EXPECT_EQ(console.lines().value(1), QStringLiteral("REQUEST RECEIVED SUCCESSFULY (ID=%1)").arg(id));
    EXPECT_TRUE(emitted.order.isEmpty());
    EXPECT_TRUE(target.isEmpty());
    EXPECT_FALSE(target.isValid());
}

TEST_F(WebMessageLoader, IdsArePositiveAndUnique)
{
    auto loader = makeLoader(s_server->port());
    WM_WebMessageData a, b;
    QPixmap c;
    ConsoleCapture console;
    const int first = loader->DoMessageDataRequest(QStringLiteral("start"), &a);
    const int second = loader->DoMessageImageRequest(QUrl("https://127.0.0.1/img/pic.png"), &c);
    const int third = loader->DoMessageDataRequest(QStringLiteral("start"), &b);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // No event loop has run since the first call, so none of the three replies can have been
    // handled yet.
    EXPECT_EQ(loader->pendingCount(), 3);
    for (int id : {first, second, third})
        finish(*loader, id);
    // Three requests give two signals each. Only the number is checked, because the replies may
    // arrive in any order.
    EXPECT_EQ(emitted.order.size(), 6);
    EXPECT_EQ(a.uniqueID(), 42);
    EXPECT_EQ(b.uniqueID(), 42);
    EXPECT_FALSE(c.isNull());
}

TEST_F(WebMessageLoader, NothingSentWithoutContextOrTarget)
{
    auto loader = makeLoader(s_server->port());
    const int before = s_server->requests().size();
    ConsoleCapture console;
    EXPECT_EQ(loader->DoMessageDataRequest(QStringLiteral("start"), nullptr), 0);
    EXPECT_EQ(loader->DoMessageImageRequest(QUrl("https://127.0.0.1/img/pic.png"), nullptr), 0);
    WM_MessageProvider::attachAppContext(nullptr);
    WM_WebMessageData target;
    EXPECT_EQ(loader->DoMessageDataRequest(QStringLiteral("start"), &target), 0);
    // Three refused calls leave four lines: one for each null target, then two once the context is
    // detached.
    EXPECT_EQ(console.lines(), QStringList({"WM_ASSERT: \"WM_MessageProvider::appContext() && to\"",
                                            "WM_ASSERT: \"url.isValid() && to\"", "WM_ASSERT: \"_appContext\"",
                                            "WM_ASSERT: \"WM_MessageProvider::appContext() && to\""}));
    // A request sent by mistake would need a moment to reach the server, so the count is compared
    // after a short wait.
    QTest::qWait(100);
    EXPECT_EQ(s_server->requests().size(), before);
    EXPECT_EQ(loader->pendingCount(), 0);
}

TEST_F(WebMessageLoader, LateRepliesAfterClosingAreDropped)
{
    auto loader = makeLoader(s_server->port());
    WM_WebMessageData target;
    QPixmap image;
    ConsoleCapture console;
    const int message = loader->DoMessageDataRequest(QStringLiteral("start"), &target);
    const int picture = loader->DoMessageImageRequest(QUrl("https://127.0.0.1/img/pic.png"), &image);
    WM_LoaderSettings settings = loader->settings();
    // The third request goes to a port where nothing listens, so the test covers a late error as
    // well as two late replies.
    settings.port = closedPort();
    loader->setSettings(settings);
    const int failing = loader->DoMessageDataRequest(QStringLiteral("start"), &target);
    // Closing comes directly after sending, with no event loop in between, so the three outcomes
    // are all delivered to a closed loader.
    loader->setClosed();
    for (int id : {message, picture, failing})
        finish(*loader, id);
    EXPECT_TRUE(emitted.order.isEmpty());
    EXPECT_EQ(target.uniqueID(), 0);
    EXPECT_TRUE(image.isNull());
    for (const QString& line : console.lines())
        EXPECT_FALSE(line.startsWith("REQUEST RECEIVED")) << line.toStdString();
}

TEST_F(WebMessageLoader, DestroyedWithRequestsInFlight)
{
    useConfig("/stall", "messages.vorlzask.invalid");
    // Declared outside the block because the lambda refers to it for as long as the loader can
    // emit.
    bool signalled = false;
    {
        auto loader = makeLoader(s_server->port());
        QObject::connect(loader.get(), &WM_MessageLoader::error, [&] { signalled = true; });
        // Declared after the loader, so it is destroyed first. The loader's destructor then runs
        // with a request still open whose target no longer exists.
        WM_WebMessageData target;
        ConsoleCapture console;
        EXPECT_GT(loader->DoMessageDataRequest(QStringLiteral("start"), &target), 0);
        // Long enough for the request to go out, but well below the 1500 ms after which the loader
        // would report a time-out itself.
        QTest::qWait(200);
    }
    QTest::qWait(100);
    EXPECT_FALSE(signalled);
}

// A request that fails: one error naming it, nothing parsed, nothing else emitted.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A description path, or an image path when image is set.
    const char* path;
    bool image;
    // "server", "wronghost", "rogue", "closed" (a closed port) or "unknown" (a host under .invalid).
    const char* where;
    WM_Error::Type type;
};

// Adds the parameter to the existing fixture, so the failure cases run with the same server,
// configuration and recorded signals as the tests above.
class LoaderFailures : public WebMessageLoader, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailures, OneErrorNothingParsed)
{
    const FailureCase& c = GetParam();
    const QString where = QString::fromLatin1(c.where);
    // Declared at function level so that a server made for one case stays up until the test ends,
    // and before the loader so that it outlives it.
    std::unique_ptr<HttpsServer> own;
    int port = s_server->port();
    if (where == "wronghost" || where == "rogue") {
        own = std::make_unique<HttpsServer>(dataFile(QStringLiteral("server")), where);
        port = own->port();
    } else if (where == "closed") {
        port = closedPort();
    }
    if (!c.image)
        useConfig(c.path, "messages.vorlzask.invalid");
    auto loader = makeLoader(port);
    if (where == "unknown") {
        // A resolver that answers slowly must not turn "not found" into a time-out.
        WM_LoaderSettings settings = loader->settings();
        settings.host = QStringLiteral("nowhere.vorlzask.invalid");
        // With 12000 ms the elapsed-time check below allows 14500 ms, still inside the 15000 ms
        // that finish() waits. The other cases allow 1500 + 2500 = 4000 ms.
        settings.timeoutMs = 12000;
        loader->setSettings(settings);
    }

    WM_WebMessageData target;
    QPixmap image;
    ConsoleCapture console;
    QElapsedTimer clock;
    clock.start();
    const int id = c.image ? loader->DoMessageImageRequest(QUrl(QStringLiteral("https://127.0.0.1") + c.path), &image)
                           : loader->DoMessageDataRequest(QStringLiteral("start"), &target);
    ASSERT_GT(id, 0);
    finish(*loader, id);
    // The loader's own bound (1.5 s here) ends a stalled or endless reply.
    EXPECT_LT(clock.elapsed(), loader->settings().timeoutMs + 2500);
    // Gives a second error or a stray signal time to show up before the list is compared with
    // exactly one entry.
    QTest::qWait(50);

    EXPECT_EQ(emitted.order, QStringList({QStringLiteral("error %1").arg(id)}));
    ASSERT_EQ(emitted.errors.size(), 1);
    EXPECT_EQ(emitted.errors.at(0).type(), c.type) << emitted.errors.at(0).userFriendlyMessage().toStdString();
    EXPECT_EQ(emitted.errors.at(0).relatedRequest(), id);
    EXPECT_EQ(emitted.errors.at(0).userFriendlyMessage(),
              QStringLiteral("An error occurred while receiving request (id = %1) because of the error: %2")
                  .arg(id)
                  .arg(WM_Error::toString(c.type)));
    EXPECT_FALSE(target.isValid());
    EXPECT_EQ(target.imageMap().areas().size(), 0);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(target.uniqueID(), 0);
}

// The expected types fall into groups: content that cannot be used is InvalidResponse, a body over
// its bound or shorter than expected is WrongContentLength, the loader's own time-out is Aborted,
// and a certificate that is not accepted is UnknownError.
INSTANTIATE_TEST_SUITE_P(
    WebMessageLoader, LoaderFailures,
    ::testing::Values(
        FailureCase{"HtmlErrorPage", "/missing.xml", false, "server", WM_Error::InvalidResponse},
        FailureCase{"HtmlPage", "/html/page.html", false, "server", WM_Error::InvalidResponse},
        FailureCase{"InvalidDescription", "/replies/invalid.xml", false, "server", WM_Error::InvalidResponse},
        FailureCase{"ClosedPort", "/replies/valid.xml", false, "closed", WM_Error::ConnectionRefused},
        FailureCase{"UnknownHost", "/replies/valid.xml", false, "unknown", WM_Error::HostNotFound},
        FailureCase{"UntrustedAuthority", "/replies/valid.xml", false, "rogue", WM_Error::UnknownError},
        FailureCase{"OtherHostName", "/replies/valid.xml", false, "wronghost", WM_Error::UnknownError},
        FailureCase{"OversizedDescription", "/huge", false, "server", WM_Error::WrongContentLength},
        FailureCase{"ShortBody", "/short", false, "server", WM_Error::WrongContentLength},
        FailureCase{"Stalled", "/stall", false, "server", WM_Error::Aborted},
        FailureCase{"Dripping", "/drip", false, "server", WM_Error::Aborted},
        FailureCase{"ImageNotDecoded", "/img/broken.png", true, "server", WM_Error::InvalidResponse},
        FailureCase{"ImageMissing", "/img/none.png", true, "server", WM_Error::InvalidResponse},
        FailureCase{"ImageOversized", "/flood", true, "server", WM_Error::WrongContentLength},
        FailureCase{"ImageUntrusted", "/img/pic.png", true, "rogue", WM_Error::UnknownError}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
