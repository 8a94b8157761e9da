// The upload clients in real windows against the local HTTPS server: the
// login dialogs driven with QTest, the wizard's Next button clicked, every
// request the server received read back.
#include "export/web/EX_FacebookExporter.h"
#include "export/web/EX_YouTubeExporter.h"
#include "export/web/UploadTestSupport.h"
#include "gui/dialogs/GUT_ProgressWnd.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace uptest;

namespace {

// Order matters where both secrets go into a server script: this one first, the session secret
// second. The Facebook upload test then expects sig_secret 0 for the first two calls and 1 from
// the session reply on.
const QString kAppSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString kSessionSecret = QStringLiteral("5e55105ec4e7");

// The hex text has 32 lower-case digits, so it compares directly with the md5 string the server
// reports for a body part.
QByteArray Md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex(); }

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. If the file does not open, an empty array comes
    // back.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Three categories, two of them marked yt:assignable. The sign-in test expects the combo box to
// hold those two in document order, under their labels and not their terms, with &amp; decoded:
// "Film & Animation", then "Comedy". "Autos" has no mark and must be left out.
QString CategoriesDoc()
{
    return QStringLiteral(
        "<?xml version='1.0' encoding='UTF-8'?><app:categories xmlns:app='http://www.w3.org/2007/app' "
        "xmlns:atom='http://www.w3.org/2005/Atom' xmlns:yt='urn:test:yt' fixed='yes'>"
        "<atom:category term='Film' label='Film &amp; Animation'><yt:assignable/></atom:category>"
        "<atom:category term='Autos' label='Autos'/>"
        "<atom:category term='Comedy' label='Comedy'><yt:assignable/></atom:category></app:categories>");
}

} // namespace

TEST(WindowUpload, NetworkErrorTextsByKind)
{
    Unconfigure();
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    EX_YouTubeExporter client{PL_FileSpec(UT_String("/nowhere/walk.mp4"))};
    messages.shown.clear();
    const QString check = QStringLiteral(" Check your internet connection and try again.");
    // One row for each kind of error with its own sentence, two silent kinds, and
    // ConnectionRefusedError as the example of a kind that falls back to the unknown-error text.
    struct Case {
        QNetworkReply::NetworkError code;
        QString text; // empty: nothing shown, success unchanged
    } cases[] = {
        // The silent kinds first, while success is still true.
        {QNetworkReply::ContentOperationNotPermittedError, {}},
        {QNetworkReply::ContentAccessDenied, {}},
        {QNetworkReply::HostNotFoundError, "The remote host name was not found (invalid hostname)." + check},
        {QNetworkReply::TimeoutError, "The connection to the remote server timed out." + check},
        {QNetworkReply::SslHandshakeFailedError,
         "The SSL/TLS handshake failed and the encrypted channel could not be established." + check},
        {QNetworkReply::ContentNotFoundError,
         "The remote content was not found at the server (similar to HTTP error 404)." + check},
        {QNetworkReply::ConnectionRefusedError, "An unknown network error has occured." + check},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // The call goes by name through the meta-object system. Client and test share a thread, so
        // the slot has run by the time this returns and its results can be read at once.
        QMetaObject::invokeMethod(&client, "OnError", Q_ARG(QNetworkReply::NetworkError, c.code));
        if (c.text.isEmpty()) {
            EXPECT_TRUE(messages.shown.isEmpty()) << int(c.code);
            EXPECT_TRUE(client.Success()) << int(c.code);
        } else {
            EXPECT_EQ(messages.shown, QStringList{c.text}) << int(c.code);
            // Nothing here resets the flag between rows, so the change from true to false is seen
            // at the host-not-found row. A silent kind added below that row would fail its own
            // check.
            EXPECT_FALSE(client.Success()) << int(c.code);
        }
    }
}

TEST(WindowUpload, UntrustedOrMisnamedCertificateStopsBeforeAnyRequest)
{
    for (const char* certificate : {"rogue", "wronghost"}) {
        // The categories route is a working one, so an empty request list at the end shows that
        // the client stopped at the certificate and not that the server had no answer ready. The
        // server is new for each certificate, so its list starts empty.
        Server server({{"routes", QJsonArray{route("GET", "/schemas/2007/categories.cat", "", CategoriesDoc())}}},
                      certificate);
        Configure(server.host());
        Messages messages;
        UT_MsgHandlerSetter handler(&messages);
        ModalDriver driver;
        // The empty reply brings the login dialog back; cancelling ends the client.
        driver.then("YouTubeAuthentication", ClickCancel);
        EX_YouTubeExporter client{PL_FileSpec(UT_String("/nowhere/walk.mp4"))};
        // The YouTube dialog opens once the categories request has ended, so the event loop must
        // run before the driver can do its step. pending() falls to 0 when the queued step has
        // been taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pending() == 0; }, 20000)) << certificate;
        ASSERT_EQ(messages.shown.size(), 1) << certificate;
        EXPECT_TRUE(messages.shown[0].startsWith("The server's certificate could not be verified, so nothing was sent:"))
            << messages.shown[0].toStdString();
        EXPECT_FALSE(client.Success());
        EXPECT_TRUE(server.requests().empty()) << certificate;
    }
}

TEST(WindowUpload, NotConfiguredSaysSoAndSendsNothing)
{
    Unconfigure();
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    // The message is checked straight after construction with no event loop run, so the
    // constructor itself must report the missing settings, and do so before it creates a network
    // manager or a login dialog.
    EX_FacebookExporter client(PL_FileSpec(UT_String("/nowhere/walk.mp4")), 10);
    EXPECT_EQ(messages.shown, QStringList{"The upload to Facebook is not configured: its server addresses and "
                                          "application keys are missing from the settings."});
    EXPECT_EQ(client.Network(), nullptr);
    EXPECT_EQ(client.LoginDialog(), nullptr);
}

TEST(WindowUpload, CancellingTheLoginSendsNothingAndInvalidTwiceThenValidSendsOne)
{
    Server server({{"secrets", QJsonArray{kAppSecret}},
                   {"routes", QJsonArray{route("POST", "/restserver.php", "createToken",
                                               "<auth_createToken_response>tok</auth_createToken_response>")}}});
    Configure(server.host());
    Pages pages;
    QTemporaryDir dir;
    const QString movie = WriteMovie(dir);
    {
        Messages messages;
        UT_MsgHandlerSetter handler(&messages);
        ModalDriver driver;
        driver.then("FacebookAuthentication", ClickCancel);
        EX_FacebookExporter client(PL_FileSpec(UT_String(movie)), 10);
        // No waiting is needed here: the Facebook login dialog runs inside the constructor, so the
        // queued step must be used up when the constructor returns.
        EXPECT_EQ(driver.pending(), 0u);
        // Time for a stray request to arrive; an empty list read at once would prove little.
        QTest::qWait(200);
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(client.Wizard(), nullptr);
    }
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    ModalDriver driver;
    // Three steps for three showings of the login dialog, taken in the order queued: OK with both
    // fields empty, OK with just a title, then OK with both filled in.
    driver.then("FacebookAuthentication", ClickOK);
    driver.then("FacebookAuthentication", [](QDialog* d) {
        Type(d, "title", "Walk");
        ClickOK(d);
    });
    driver.then("FacebookAuthentication", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>("title")->text(), "Walk"); // kept what was typed
        Type(d, "description", "A walk cycle");
        ClickOK(d);
    });
    EX_FacebookExporter client(PL_FileSpec(UT_String(movie)), 10);
    EXPECT_EQ(driver.pending(), 0u);
    // The description is named before the title, and its line keeps its newline even when it
    // stands alone. Two texts for three clicks on OK show that the third was accepted without a
    // message.
    EXPECT_EQ(messages.shown,
              (QStringList{"Please enter a description.\nPlease enter a title.", "Please enter a description.\n"}));
    ASSERT_TRUE(server.waitForRequests(1));
    // The wait above ends as soon as one request is in. This extra pause lets a second one show
    // up, so that the count of exactly one means something.
    QTest::qWait(200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(formValue(server.requests()[0], "method"), "facebook.auth.createToken");
}

TEST(WindowYouTube, CategoriesSignInRefusedThenAcceptedAndTheUploadBody)
{
    const QString loginPath = "/youtube/accounts/ClientLogin";
    const QJsonObject categories = route("GET", "/schemas/2007/categories.cat", "", CategoriesDoc());
    // The user name typed below is "anne b". Its space must reach the server percent-encoded, so
    // the route is written with %20.
    const QJsonObject processing = route("POST", "/feeds/api/users/anne%20b/uploads", "",
                                         "<entry><app:control><yt:state name='processing'/></app:control></entry>", 201);
    // The first script refuses the sign-in with 403 and has no upload route. The second dialog
    // step replaces it with one that accepts.
    Server server({{"routes", QJsonArray{categories, route("POST", "/youtube/accounts/ClientLogin", "",
                                                           "Error=BadAuthentication\n", 403)}}});
    Configure(server.host());
    QTemporaryDir dir;
    const QString movie = WriteMovie(dir, "walk cycle.mp4");
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    ModalDriver driver;
    driver.then("YouTubeAuthentication", [](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("category");
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "Film & Animation");
        EXPECT_EQ(combo->itemText(1), "Comedy");
        EXPECT_EQ(d->findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
        Type(d, "username", "anne b");
        // Plus, space, ampersand, equals and percent all have a meaning in form encoding. Should
        // the client leave one unescaped, the Passwd field read back from the sign-in requests
        // would differ from this text.
        Type(d, "password", "p+ss &=w%rd");
        Type(d, "title", "Tom & Jerry <walk>");
        Type(d, "description", "A short walk");
        Type(d, "tags", "walk, cycle");
        // Index 1 is "Comedy", not the default first entry, so both the refused dialog and the
        // upload body can show that the choice was kept.
        combo->setCurrentIndex(1);
        ClickOK(d);
    });
    driver.then("YouTubeAuthentication", [&](QDialog* d) {
        // Refused: the dialog is back with what was typed.
        EXPECT_EQ(d->findChild<QLineEdit*>("username")->text(), "anne b");
        EXPECT_EQ(d->findChild<QLineEdit*>("password")->text(), "p+ss &=w%rd");
        EXPECT_EQ(d->findChild<QComboBox*>("category")->currentText(), "Comedy");
        // The script must change before OK is clicked, since the click sends the next sign-in.
        // With the old script still in place the server would answer 403 again.
        server.setScript({{"routes", QJsonArray{categories,
                                                route("POST", "/youtube/accounts/ClientLogin", "",
                                                      "SID=sid\nLSID=lsid\nAuth=DQAAAGsA-x_9\n"),
                                                processing}}});
        ClickOK(d);
    });
    EX_YouTubeExporter client{PL_FileSpec(UT_String(movie))};
    // Two messages end the run: the refusal of the first sign-in and the success after the upload.
    // On a timeout the texts received so far are printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() >= 2; }, 30000)) << messages.shown.join("|").toStdString();
    EXPECT_EQ(messages.shown, (QStringList{"Authentication failed, incorrect login/password combination. Please try again.",
                                           "Your animation has been successfully exported to your YouTube account."}));
    ASSERT_NE(client.ProgressWindow(), nullptr);
    EXPECT_FALSE(client.ProgressWindow()->isVisible());

    const auto requests = server.requests();
    // The categories, the refused sign-in, the accepted sign-in and the upload. ASSERT, because
    // the lines below index up to requests[3].
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].value("method").toString(), "GET");
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].value("path").toString(), loginPath);
        EXPECT_EQ(headers(requests[i], "Content-Type"), QStringList{"application/x-www-form-urlencoded"});
        // Both sign-ins must carry the same four fields in this order, so the retry sends what the
        // dialog kept and not an empty or twice-encoded copy.
        EXPECT_EQ(formPairs(requests[i]), (QStringList{"Email=anne b", "Passwd=p+ss &=w%rd", "service=youtube",
                                                       "source=Ravlo Quicky"}));
    }
    const QJsonObject& up = requests[3];
    EXPECT_EQ(up.value("path").toString(), "/feeds/api/users/anne%20b/uploads");
    EXPECT_EQ(headers(up, "Content-Type"), QStringList{"multipart/related; boundary=\"99a3299\""});
    // The value comes from the Auth line of the sign-in reply; SID and LSID in the same reply must
    // not end up here.
    EXPECT_EQ(headers(up, "Authorization"), QStringList{"GoogleLogin auth=DQAAAGsA-x_9"});
    EXPECT_EQ(headers(up, "GData-Version"), QStringList{"2"});
    EXPECT_EQ(headers(up, "X-GData-Client"), QStringList{"ytapi-test-client-01"});
    EXPECT_EQ(headers(up, "X-GData-Key"), QStringList{"key=dev-KEY_0123456789"});
    // The bare file name with its space, without the folder it was read from.
    EXPECT_EQ(headers(up, "Slug"), QStringList{"walk cycle.mp4"});
    const QByteArray movieBytes = FileBytes(movie);
    const QByteArray host = server.host().toUtf8();
    // The exact body, byte for byte: plain \n line ends, the title's & and < > escaped for XML,
    // the server's own host in the namespace and the category scheme, and the movie bytes
    // unescaped between the second part's headers and the closing boundary.
    const QByteArray expected =
        "--99a3299\nContent-Type: application/atom+xml; charset=UTF-8\n\n<?xml version= \"1.0\"?>"
        "<entry xmlns=\"http://www.w3.org/2005/Atom\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
        "xmlns:yt=\"https://" + host + "/schemas/2007\"><media:group>"
        "<media:title type=\"plain\">Tom &amp; Jerry &lt;walk&gt;</media:title>"
        "<media:description type=\"plain\">A short walk</media:description>"
        "<media:category scheme=\"https://" + host + "/schemas/2007/categories.cat\">Comedy</media:category>"
        "<media:keywords>walk, cycle</media:keywords></media:group></entry>\n"
        "--99a3299\nContent-Type: video/mp4\nContent-Transfer-Encoding: binary\n\n" +
        movieBytes + "\n--99a3299--";
    const QByteArray body = bodyOf(up);
    // The sizes are compared first because a mismatch there prints two short numbers. The full
    // comparison uses EXPECT_TRUE so that a failure does not print the whole movie.
    EXPECT_EQ(body.size(), expected.size());
    EXPECT_TRUE(body == expected);
    EXPECT_EQ(headers(up, "Content-Length"), QStringList{QString::number(expected.size())});
    // The email parser finds the entry and the movie, unchanged.
    const QJsonArray parts = up.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject().value("content_type").toString(), "application/atom+xml");
    EXPECT_EQ(parts[1].toObject().value("md5").toString().toLatin1(), Md5(movieBytes));
}

TEST(WindowFacebook, TokenLoginSessionLimitsPermissionAndUpload)
{
    // The & and = make the token a test of each step it passes through: it arrives as 3e4a&amp;x=1
    // in the XML reply, must be decoded, and must then be encoded again for the login address and
    // for the form field of the session call.
    const QString token = QStringLiteral("3e4a&x=1");
    auto rest = [](const char* method, const QString& reply) { return route("POST", "/restserver.php", method, reply); };
    QJsonObject limits = rest("video.getUploadLimits",
                              "<video_getUploadLimits_response><length>120</length><size>50000000</size>"
                              "</video_getUploadLimits_response>");
    QJsonObject permission = rest("users.hasAppPermission",
                                  "<users_hasAppPermission_response>0</users_hasAppPermission_response>");
    // Limits and permission share one barrier, and the loop over the requests checks that neither
    // carries barrier_timeout. The client therefore has to send the second call without waiting
    // for the reply to the first.
    limits.insert("barrier", "pair");
    permission.insert("barrier", "pair");
    const QJsonArray first{rest("createToken", "<auth_createToken_response>3e4a&amp;x=1</auth_createToken_response>"),
                           rest("Auth.getSession",
                                "<Auth_getSession_response><session_key>sk-1</session_key><uid>42</uid>"
                                "<expires>0</expires><secret>" + kSessionSecret + "</secret></Auth_getSession_response>"),
                           limits, permission};
    const QJsonObject secrets{{"secrets", QJsonArray{kAppSecret, kSessionSecret}}};
    // Kept as a variable so that the second script can be made from it: inserting "routes" again
    // replaces the old list and leaves the secrets in place, which the signature checks of the
    // last two requests need.
    QJsonObject script = secrets;
    script.insert("routes", first);
    Server server(script);
    Configure(server.host());
    Pages pages;
    QTemporaryDir dir;
    const QString movie = WriteMovie(dir);
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    ModalDriver driver;
    driver.then("FacebookAuthentication", [](QDialog* d) {
        Type(d, "title", "Walk & run");
        Type(d, "description", "Line one\nline two");
        ClickOK(d);
    });
    EX_FacebookExporter client(PL_FileSpec(UT_String(movie)), 90.5);
    QWidget* wizard = client.Wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    auto* next = wizard->findChild<QPushButton*>("next_PushButton");
    auto* overall = wizard->findChild<QProgressBar*>("globalProgress");
    auto label = [&](const char* name) { return wizard->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(label("statusLabel"), "Acquiring authentication...");

    // The token opens the login page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.opened.size() == 1; }, 20000));
    EXPECT_EQ(overall->value(), 40);
    EXPECT_EQ(label("statusLabel"), "Please login to your Facebook account...");
    const QUrl login = pages.opened[0];
    EXPECT_EQ(login.scheme(), "https");
    EXPECT_EQ(login.path(), "/login.php");
    // FullyDecoded gives the token back as 3e4a&x=1. If the client had not encoded its &, the
    // query would split there and show a fourth item.
    EXPECT_EQ(QUrlQuery(login).queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{"api_key", "0123456789abcdef0123456789abcdef"}, {"v", "1.0"},
                                                  {"auth_token", token}}));

    // Next: the session, then limits and permission in flight together.
    QTest::mouseClick(next, Qt::LeftButton);
    // Read right after the click, before the event loop can deliver a reply: the button must be
    // off while the session is being fetched.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(client.Step(), 1);
    // The second page is the answer to a permission reply of 0. The limits reply may come before
    // or after it, so the label has a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.opened.size() == 2; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("videoStatus") == "File accepted!"; }, 20000));
    EXPECT_EQ(label("lengthLabel"), "Limit: 120sec; Your file: 90.5 sec");
    // The label counts 1000 bytes to the kb: the limit of 50000000 bytes reads 50000.
    EXPECT_EQ(label("sizeLabel"), "Limit: 50000 kb; Your file: 70 kb");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(overall->value(), 80);
    EXPECT_EQ(pages.opened[1].path(), "/authorize.php");
    EXPECT_EQ(QUrlQuery(pages.opened[1]).queryItems(),
              (QList<std::pair<QString, QString>>{{"api_key", "0123456789abcdef0123456789abcdef"}, {"v", "1.0"},
                                                  {"ext_perm", "video_upload"}}));

    // Granted now: Next asks again and the upload starts at once.
    script.insert("routes", QJsonArray{rest("users.hasAppPermission",
                                            "<users_hasAppPermission_response>1</users_hasAppPermission_response>"),
                                       rest("facebook.video.upload",
                                            "<video_upload_response><vid>1</vid></video_upload_response>")});
    // The new script must be in place before Next is clicked, because that click sends the
    // permission call that should now be answered with 1.
    server.setScript(script);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.isEmpty(); }, 20000));
    EXPECT_EQ(messages.shown, QStringList{"Your animation has been successfully exported to your Facebook account."});
    EXPECT_EQ(overall->value(), 100);
    EXPECT_FALSE(wizard->isVisible());
    auto* upload = wizard->findChild<QProgressBar*>("uploadProgress");
    EXPECT_EQ(upload->value(), upload->maximum());

    const auto requests = server.requests();
    // Token, session, limits and permission together, permission again, then the upload. The
    // upload is multipart, so the loop below stops at the first five and the sixth is checked on
    // its own.
    ASSERT_EQ(requests.size(), 6u);
    const QString key = "api_key=0123456789abcdef0123456789abcdef";
    struct Expect {
        QStringList names;
        int secret;
    } calls[] = {
        {{"method", "api_key", "v", "sig"}, 0},
        {{"method", "api_key", "v", "auth_token", "sig"}, 0},
        {{}, 1}, // limits and permission, in either order of arrival
        {{}, 1},
        {{"method", "call_id", "api_key", "v", "ext_perm", "session_key", "sig"}, 1},
    };
    QStringList callIds;
    for (size_t i = 0; i < 5; ++i) {
        const QJsonObject& r = requests[i];
        // A missing sig_secret reads as -2, which cannot be mistaken for one of the expected
        // indices 0 and 1.
        EXPECT_EQ(r.value("sig_secret").toInt(-2), calls[i].secret) << i;
        EXPECT_FALSE(r.contains("barrier_timeout")) << i;
        QStringList names;
        for (const QString& p : formPairs(r))
            names << p.section('=', 0, 0);
        const QString method = formValue(r, "method");
        // Requests 2 and 3 may arrive either way round, so the field names of these two methods
        // are chosen by method and not by position in the table.
        if (method == "video.getUploadLimits")
            EXPECT_EQ(names, (QStringList{"method", "call_id", "api_key", "v", "session_key", "sig"}));
        else if (method == "users.hasAppPermission")
            EXPECT_EQ(names, (QStringList{"method", "call_id", "api_key", "v", "ext_perm", "session_key", "sig"}));
        else
            EXPECT_EQ(names, calls[i].names) << i;
        // In the order sent: the limits before the first permission call.
        if (method == "video.getUploadLimits")
            callIds.prepend(formValue(r, "call_id"));
        else if (!formValue(r, "call_id").isEmpty())
            callIds << formValue(r, "call_id");
        EXPECT_TRUE(formPairs(r).contains(key)) << i;
    }
    EXPECT_EQ(formValue(requests[1], "auth_token"), token);
    EXPECT_EQ(formValue(requests[4], "session_key"), "sk-1");
    QStringList methods{formValue(requests[2], "method"), formValue(requests[3], "method")};
    // Sorted, so that either order of arrival passes.
    methods.sort();
    EXPECT_EQ(methods, (QStringList{"users.hasAppPermission", "video.getUploadLimits"}));

    const QJsonObject& up = requests[5];
    EXPECT_EQ(headers(up, "Content-Type"), QStringList{"multipart/form-data; boundary=\"99a3299\""});
    EXPECT_EQ(headers(up, "MIME-version"), QStringList{"1.0"});
    EXPECT_EQ(up.value("sig_secret").toInt(-2), 1);
    EXPECT_EQ(up.value("defects").toInt(-1), 0);
    const QJsonArray parts = up.value("parts").toArray();
    // Eight form fields and the file. ASSERT, because the parts are indexed up to 8 below.
    ASSERT_EQ(parts.size(), 9);
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names << parts[i].toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"method", "api_key", "v", "session_key", "call_id", "title", "description", "sig"}));
    EXPECT_EQ(parts[5].toObject().value("value").toString(), "Walk & run");
    EXPECT_EQ(parts[6].toObject().value("value").toString(), "Line one\nline two");
    // The upload's id is the fifth part, and it joins the list last because the upload is the last
    // request sent.
    callIds << parts[4].toObject().value("value").toString();
    const QJsonObject file = parts[8].toObject();
    EXPECT_EQ(file.value("filename").toString(), "walk.mp4");
    EXPECT_EQ(file.value("content_type").toString(), "video/mp4");
    const QByteArray movieBytes = FileBytes(movie);
    EXPECT_EQ(file.value("md5").toString().toLatin1(), Md5(movieBytes));
    const QByteArray body = bodyOf(up);
    EXPECT_TRUE(body.startsWith("--99a3299\r\nContent-Disposition: form-data; name=\"method\"\r\n\r\n"
                                "facebook.video.upload\r\n"));
    // Unlike the YouTube body, this one uses \r\n throughout. The file part carries a filename but
    // no name.
    const QByteArray fileHead = "--99a3299\r\nContent-Disposition: form-data; filename=\"walk.mp4\"\r\n"
                                "Content-Type: video/mp4\r\n\r\n";
    const qsizetype at = body.indexOf(fileHead);
    // indexOf gives -1 when the header is missing, and 0 would put the file ahead of the form
    // fields; both fail.
    ASSERT_GT(at, 0);
    // mid without a length takes everything to the end, so this also shows that the file is the
    // last part and that nothing follows the closing boundary.
    EXPECT_TRUE(body.mid(at + fileHead.size()) == movieBytes + "\r\n--99a3299--");
    // Call ids never repeat and never go back.
    for (qsizetype i = 1; i < callIds.size(); ++i)
        EXPECT_GT(callIds[i].toLongLong(), callIds[i - 1].toLongLong()) << callIds.join(",").toStdString();
}

TEST(WindowFacebook, LimitsLabelsAndErrorCodes)
{
    QJsonObject script{{"secrets", QJsonArray{kAppSecret, kSessionSecret}},
                       {"routes", QJsonArray{route("POST", "/restserver.php", "",
                                                   "<auth_createToken_response>tok</auth_createToken_response>")}}};
    Server server(script);
    Configure(server.host());
    Pages pages;
    QTemporaryDir dir;
    // 2500999 bytes read as 2500 kb in the labels below: the division by 1000 cuts off and does
    // not round up to 2501.
    const QString movie = WriteMovie(dir, "walk.mp4", 2500999);
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    // The rows sit on the edges. A file exactly at the limit, 120 sec or 2500999 bytes, is
    // accepted, while 120.001 sec is not. With a limit of 2500998 bytes both labels read 2500 kb
    // and the file is still refused, so the comparison is made in bytes.
    struct Limits {
        double duration;
        const char* reply;
        const char* length;
        const char* size;
        bool accepted;
    } limits[] = {
        {90.5, "<length>120</length><size>5000000</size>", "Limit: 120sec; Your file: 90.5 sec",
         "Limit: 5000 kb; Your file: 2500 kb", true},
        {120, "<length>120</length><size>2500999</size>", "Limit: 120sec; Your file: 120 sec",
         "Limit: 2500 kb; Your file: 2500 kb", true},
        {120.001, "<length>120</length><size>5000000</size>", "Limit: 120sec; Your file: 120.001 sec",
         "Limit: 5000 kb; Your file: 2500 kb", false},
        {10, "<length>120</length><size>2500998</size>", "Limit: 120sec; Your file: 10 sec",
         "Limit: 2500 kb; Your file: 2500 kb", false},
    };
    for (const Limits& c : limits) {
        ModalDriver driver;
        driver.then("FacebookAuthentication", [](QDialog* d) {
            Type(d, "title", "T");
            Type(d, "description", "D");
            ClickOK(d);
        });
        EX_FacebookExporter client(PL_FileSpec(UT_String(movie)), c.duration);
        ASSERT_NE(client.Wizard(), nullptr);
        auto* next = client.Wizard()->findChild<QPushButton*>("next_PushButton");
        // Turned off by hand, so that an accepted file has to turn the button on and a refused one
        // has to leave it off.
        next->setEnabled(false);
        // The reply goes straight to the handler, so the labels can be read on the next lines
        // without waiting for the server.
        client.OnReplyFinished(new CannedReply(QByteArray("<video_getUploadLimits_response>") + c.reply +
                                               "</video_getUploadLimits_response>"));
        auto text = [&](const char* name) { return client.Wizard()->findChild<QLabel*>(name)->text(); };
        EXPECT_EQ(text("lengthLabel"), c.length);
        EXPECT_EQ(text("sizeLabel"), c.size);
        EXPECT_EQ(text("videoStatus"), c.accepted ? "File accepted!" : "File exceeds Facebook limits for your account...");
        EXPECT_EQ(next->isEnabled(), c.accepted) << c.length;
    }

    // An error reply: 261 asks for the session again with the same token,
    // any other code starts over with a new token.
    struct Errors {
        const char* code;
        const char* message;
        const char* nextMethod;
    } errors[] = {
        {"261", "Error: you have to allow Extended Permissions to the application.", "Auth.getSession"},
        {"100", "Error while acquiring session information, please try again.", "facebook.auth.createToken"},
    };
    for (const Errors& e : errors) {
        ModalDriver driver;
        driver.then("FacebookAuthentication", [](QDialog* d) {
            Type(d, "title", "T");
            Type(d, "description", "D");
            ClickOK(d);
        });
        // Earlier clients have left their requests on the same server, so this round counts from
        // here: index before is this client's token call, and before + 1 is what the error reply
        // sets off.
        const size_t before = server.requests().size();
        EX_FacebookExporter client(PL_FileSpec(UT_String(movie)), 1);
        ASSERT_TRUE(server.waitForRequests(before + 1));
        // The token reply must be dealt with before the error is fed in; otherwise the client
        // would have no "tok" to send again in the 261 case, and the real reply could arrive in
        // the middle of the check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.CurrentReply() == nullptr || client.CurrentReply()->isFinished(); }, 10000));
        QTest::qWait(100);
        messages.shown.clear();
        // The reply holds two error_code elements, first 1 and then the code of the row. The
        // expected message and next call follow the second.
        client.OnReplyFinished(new CannedReply(QByteArray("<error_response><error_code>1</error_code><error_msg>x"
                                                          "</error_msg><error_code>") + e.code +
                                               "</error_code></error_response>"));
        EXPECT_EQ(messages.shown, QStringList{e.message});
        EXPECT_EQ(client.Step(), 0);
        EXPECT_TRUE(client.Wizard()->findChild<QPushButton*>("next_PushButton")->isEnabled());
        ASSERT_TRUE(server.waitForRequests(before + 2));
        const QJsonObject r = server.requests()[before + 1];
        EXPECT_EQ(formValue(r, "method"), e.nextMethod);
        // Wrapped in QString so that the texts are compared; == between two const char* would
        // compare addresses.
        if (QString(e.nextMethod) == "Auth.getSession") {
            EXPECT_EQ(formValue(r, "auth_token"), "tok");
        }
    }
}

TEST(WindowYouTube, CategoriesUnderAnotherRootGiveNoneAndTheDialogStillOpens)
{
    // The category itself is well formed and marked assignable; what differs is the root,
    // app:service in place of app:categories. An empty list therefore comes from the check of the
    // root.
    Server server({{"routes", QJsonArray{route("GET", "/schemas/2007/categories.cat", "",
                                               "<?xml version='1.0'?><app:service xmlns:app='urn:a' "
                                               "xmlns:atom='urn:b' xmlns:yt='urn:c'><atom:category term='Film'>"
                                               "<yt:assignable/></atom:category></app:service>")}}});
    Configure(server.host());
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    ModalDriver driver;
    // Starts at -1, so that a final 0 shows the dialog was opened and its combo box was empty.
    int items = -1;
    driver.then("YouTubeAuthentication", [&](QDialog* d) {
        items = d->findChild<QComboBox*>("category")->count();
        ClickCancel(d);
    });
    EX_YouTubeExporter client{PL_FileSpec(UT_String("/nowhere/walk.mp4"))};
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pending() == 0; }, 20000));
    EXPECT_EQ(items, 0);
    EXPECT_TRUE(client.CategoryList().empty());
    EXPECT_FALSE(client.CategoriesWindow()->isVisible());
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), 1u); // the categories only: cancelling sent nothing
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The upload under a plain event loop, as the program runs (no polling that
// would wake it): the modal progress window must not stall it.
TEST(WindowYouTube, ALargeMovieUploadsWhileTheProgressWindowShows)
{
    Server server({{"routes", QJsonArray{route("GET", "/schemas/2007/categories.cat", "", CategoriesDoc()),
                                         route("POST", "/youtube/accounts/ClientLogin", "", "Auth=tok\n"),
                                         route("POST", "/feeds/api/users/anne/uploads", "",
                                               "<yt:state name='processing'/>")}}});
    Configure(server.host());
    QTemporaryDir dir;
    // 24 << 20 is 25165824 bytes, 24 MiB.
    const QString movie = WriteMovie(dir, "walk.mp4", 24 << 20);
    class Quitting : public Messages {
    public:
        int HandleMessage(MessageType t, const UT_String& a, const UT_String& text, const UT_String& b,
                          const UT_String& c, const UT_String& d) override
        {
            Messages::HandleMessage(t, a, text, b, c, d);
            // The message that reports the end of the upload also ends the loop the test waits in.
            // The base class records the text first, so it can be checked after exec() returns.
            loop.quit();
            return 1;
        }
        QEventLoop loop;
    } messages;
    UT_MsgHandlerSetter handler(&messages);
    // Fills in the dialog directly and reports it as accepted, without a modal loop or a
    // ModalDriver. The runner is set on the class and not on one client, so it must be in place
    // before the client asks for the login.
    EX_WebExporter::SetLoginRunner([](QDialog* d) {
        d->findChild<QLineEdit*>("username")->setText("anne");
        d->findChild<QLineEdit*>("password")->setText("pw");
        d->findChild<QLineEdit*>("title")->setText("Walk");
        d->findChild<QTextEdit*>("description")->setPlainText("A walk");
        return int(QDialog::Accepted);
    });
    {
        EX_YouTubeExporter client{PL_FileSpec(UT_String(movie))};
        // A limit on the wait: if no message comes within 120 seconds the loop ends anyway, and
        // the check of the messages fails instead of the test hanging.
        QTimer::singleShot(120000, &messages.loop, &QEventLoop::quit);
        messages.loop.exec();
    }
    // Taken out again once the client is gone; left in place, the runner would answer the login
    // dialogs of tests that run later in the same process.
    EX_WebExporter::SetLoginRunner(nullptr);
    EXPECT_EQ(messages.shown, QStringList{"Your animation has been successfully exported to your YouTube account."});
    ASSERT_EQ(server.requests().size(), 3u);
    // The body must be longer than the movie alone, since the entry, the part headers and the
    // boundaries are added to its 25165824 bytes.
    EXPECT_GT(server.requests()[2].value("length").toInteger(), qint64(24) << 20);
}
