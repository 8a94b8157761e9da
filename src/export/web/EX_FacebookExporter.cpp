/*
 * Drives the upload as a chain of signed REST calls in which the replies, and the user's clicks on
 * Next, choose the next call. The constructor shows the login form; once it is accepted,
 * Authenticate asks for a token. From then on OnReplyFinished recognises a reply by the response
 * name in its text and stores what later calls need: token, then session key and session secret.
 * OnNext bridges the steps done in the browser, guided by m_step and m_success. The movie goes out
 * through UploadVideo, which wraps it between BuildHeader and BuildFooter.
 */
#include "export/web/EX_FacebookExporter.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "export/web/EX_UploadBody.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <atomic>

namespace {

// The English text is what is looked up in the "Localizable" table, so rewording a message here
// also changes which entry is asked for.
QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

// Sent as "v" in the REST calls, where it is part of the signed text, and in the queries of the
// browser pages.
const QString kVersion = QStringLiteral("1.0");
// The same path serves both the API host and the video host.
const QString kRest = QStringLiteral("/restserver.php");

} // namespace

// Setup needs the settings first, because they tell whether the service is configured; when it
// returns false no dialog opens and nothing is sent.
EX_FacebookExporter::EX_FacebookExporter(const PL_FileSpec& movie, double duration) : m_duration(duration)
{
    m_settings = EX_WebSettings::fromPreferences();
    if (!Setup(movie.GetFilePath().ToQString(), m_settings.facebookConfigured(), QStringLiteral("Facebook")))
        return;
    // Runs the login form before the constructor returns. StartUpload calls virtual methods, and
    // they reach this class's overrides because this constructor's body is already running; from
    // the base constructor they would not.
    StartUpload();
}

// LoadForm creates the wizard without a parent, so it is deleted here. The login form, network
// manager and body are left to the base destructor.
EX_FacebookExporter::~EX_FacebookExporter() { delete m_wizard; }

// The values are taken as they are, not percent-encoded: the signature covers the plain text,
// while FormEncode encodes the same values for transport. The pair v, 1.0 gives "v=1.0".
QStringList EX_FacebookExporter::convert(const Pairs& pairs)
{
    QStringList out;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

QString EX_FacebookExporter::generateSignature(QStringList list, const QString& secret)
{
    // The map's key order is not enough, since '=' takes part in the comparison: keys "a" and "a1"
    // come out of the map in that order, but "a1=" sorts before "a=" because '1' is below '='. The
    // list is a copy, so the caller's order stays.
    list.sort(Qt::CaseSensitive); // UTF-16 code units
    // No separators: "v=1.0" and "method=x" with the secret "s" are hashed as "method=xv=1.0s".
    const QString text = list.join(QString()) + secret;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString EX_FacebookExporter::GetTimeMsec()
{
    // The service refuses a call whose id is not above the last one.
    static std::atomic<qint64> last{0};
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 prev = last.load();
    // Takes the clock's value, or one above the last id when the clock has not moved or has gone
    // back: with last at 1000, a clock at 1000 or at 990 gives 1001. If another thread stored an
    // id in between, the exchange fails, loads that id into prev and the loop tries again, so two
    // threads cannot get the same number.
    for (;;) {
        const qint64 next = now > prev ? now : prev + 1;
        if (last.compare_exchange_weak(prev, next))
            return QString::number(next);
    }
}

// Adds one form field; isSigned also enters it for the signature. Only "sig" itself is passed as
// unsigned, as it cannot be part of the text it is computed from.
void EX_FacebookExporter::BuildParamsURL(const QString& name, const QString& value, Call& call, bool isSigned)
{
    call.form.append({name, value});
    if (isSigned)
        call.signedPairs.insert(name, value);
}

// Appends one complete form part: boundary line, header, blank line, value, line end. The value
// goes unchanged into both text and pairs, and both are turned into UTF-8 later, so the signature
// covers the same bytes that are sent.
void EX_FacebookExporter::BuildMultipartString(const QString& value, const QString& name, QString& text, Pairs& pairs,
                                               bool isSigned)
{
    text += QStringLiteral("--99a3299\r\n");
    text += QStringLiteral("Content-Disposition: form-data; name=\"") + name + QStringLiteral("\"\r\n\r\n");
    text += value;
    text += QStringLiteral("\r\n");
    if (isSigned)
        pairs.insert(name, value);
}

// Completes the call with its signature and sends it. All other parameters must be in the call by
// now, and since "sig" is appended to the caller's object, a Call serves for one Post. The secret
// must match the stage: the application's for token and session, the session's afterwards.
QNetworkReply* EX_FacebookExporter::Post(const QString& host, Call& call, const QString& secret, bool reportErrors)
{
    BuildParamsURL(QStringLiteral("sig"), generateSignature(convert(call.signedPairs), secret), call, false);
    QNetworkRequest request(EX_WebSettings::Endpoint(host, kRest));
    Secure(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = m_network->post(request, FormEncode(call.form));
    // Without reportErrors no network error message is shown for this reply; it still reaches
    // OnReplyFinished through the manager's finished signal, which Setup connected.
    if (reportErrors) {
        connect(reply, &QNetworkReply::errorOccurred, this, &EX_WebExporter::OnError);
        connect(reply, &QNetworkReply::downloadProgress, this, &EX_WebExporter::OnDownloadProgress);
    }
    m_currentReply = reply;
    return reply;
}

// The wizard's widgets are found by name and may be absent, so this and the two methods below do
// nothing without theirs. The overall bar goes 20 token asked, 40 token received, 60 session
// asked, 80 permission answered, 100 uploaded.
void EX_FacebookExporter::SetOverall(int value)
{
    if (m_overallBar)
        m_overallBar->setValue(value);
}

void EX_FacebookExporter::SetStatus(const QString& text)
{
    if (m_statusLabel)
        m_statusLabel->setText(text);
}

void EX_FacebookExporter::EnableNext(bool on)
{
    if (m_next)
        m_next->setEnabled(on);
}

// FormEncode returns pure ASCII with its escapes in place, so the Latin-1 conversion loses
// nothing.
void EX_FacebookExporter::OpenPage(const QString& page, const QList<std::pair<QString, QString>>& query)
{
    QUrl url = EX_WebSettings::Endpoint(m_settings.facebookWebHost, QLatin1Char('/') + page);
    // The token comes from a reply: encoded, it stays one value of the query.
    url.setQuery(QString::fromLatin1(FormEncode(query)), QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}

// First call of the chain, and also the restart after a failure: OnNext and ErrorManagement come
// back here for a fresh token. Without a wizard it sends nothing, so InitializeWizard has to run
// first.
void EX_FacebookExporter::Authenticate()
{
    if (!m_wizard)
        return;
    m_wizard->show();
    SetOverall(20);
    SetStatus(Tr("Acquiring authentication..."));
    Call call;
    BuildParamsURL(QStringLiteral("method"), QStringLiteral("facebook.auth.createToken"), call, true);
    BuildParamsURL(QStringLiteral("api_key"), m_settings.facebookApiKey, call, true);
    BuildParamsURL(QStringLiteral("v"), kVersion, call, true);
    Post(m_settings.facebookApiHost, call, m_settings.facebookSecret, true);
}

// Trades the token for a session. It is still signed with the application's secret, because the
// session's secret arrives only with this call's reply. m_token must have been set by the token
// reply.
void EX_FacebookExporter::GetSession()
{
    SetStatus(Tr("Acquiring session information..."));
    Call call;
    BuildParamsURL(QStringLiteral("method"), QStringLiteral("Auth.getSession"), call, true);
    BuildParamsURL(QStringLiteral("api_key"), m_settings.facebookApiKey, call, true);
    BuildParamsURL(QStringLiteral("v"), kVersion, call, true);
    BuildParamsURL(QStringLiteral("auth_token"), QString::fromUtf8(m_token), call, true);
    Post(m_settings.facebookApiHost, call, m_settings.facebookSecret, true);
}

// Needs the session key and secret from GetSession's reply. The order in which parameters are
// added does not affect the signature, as they are sorted before hashing.
void EX_FacebookExporter::GetVideoUploadLimits()
{
    SetStatus(Tr("Checking for video limits..."));
    if (m_videoStatus)
        m_videoStatus->setText(Tr("Waiting for video upload limits"));
    Call call;
    BuildParamsURL(QStringLiteral("method"), QStringLiteral("video.getUploadLimits"), call, true);
    BuildParamsURL(QStringLiteral("call_id"), GetTimeMsec(), call, true);
    BuildParamsURL(QStringLiteral("api_key"), m_settings.facebookApiKey, call, true);
    BuildParamsURL(QStringLiteral("v"), kVersion, call, true);
    BuildParamsURL(QStringLiteral("session_key"), m_sessionKey, call, true);
    Post(m_settings.facebookApiHost, call, m_sessionSecret, false);
}

// Asks whether the user has granted "video_upload"; the answer "1" makes OnReplyFinished start the
// upload. It changes no step, so OnNext can repeat it after the user has granted the permission in
// the browser.
void EX_FacebookExporter::HasExtendedPermission()
{
    SetStatus(Tr("Checking for permissions..."));
    Call call;
    BuildParamsURL(QStringLiteral("method"), QStringLiteral("users.hasAppPermission"), call, true);
    BuildParamsURL(QStringLiteral("call_id"), GetTimeMsec(), call, true);
    BuildParamsURL(QStringLiteral("api_key"), m_settings.facebookApiKey, call, true);
    BuildParamsURL(QStringLiteral("v"), kVersion, call, true);
    BuildParamsURL(QStringLiteral("ext_perm"), QStringLiteral("video_upload"), call, true);
    BuildParamsURL(QStringLiteral("session_key"), m_sessionKey, call, true);
    Post(m_settings.facebookApiHost, call, m_sessionSecret, false);
}

// Builds what precedes the movie's bytes: the signed fields, their signature, and the headers of
// the file part. It takes a new call id each time, so two results differ even for the same title
// and movie. Title and description are read from the login form, which therefore has to stay alive
// after it was accepted.
QByteArray EX_FacebookExporter::BuildHeader()
{
    QString text;
    Pairs pairs;
    BuildMultipartString(QStringLiteral("facebook.video.upload"), QStringLiteral("method"), text, pairs, true);
    BuildMultipartString(m_settings.facebookApiKey, QStringLiteral("api_key"), text, pairs, true);
    BuildMultipartString(kVersion, QStringLiteral("v"), text, pairs, true);
    BuildMultipartString(m_sessionKey, QStringLiteral("session_key"), text, pairs, true);
    BuildMultipartString(GetTimeMsec(), QStringLiteral("call_id"), text, pairs, true);
    BuildMultipartString(m_title ? m_title->text() : QString(), QStringLiteral("title"), text, pairs, true);
    BuildMultipartString(m_description ? m_description->toPlainText() : QString(), QStringLiteral("description"), text,
                         pairs, true);
    // Must follow the last signed field, as the digest covers what pairs holds at this point. The
    // movie's bytes are not part of it.
    BuildMultipartString(generateSignature(convert(pairs), m_sessionSecret), QStringLiteral("sig"), text, pairs, false);
    text += QStringLiteral("--99a3299\r\n");
    text += QStringLiteral("Content-Disposition: form-data; filename=\"") + MovieFileName() + QStringLiteral("\"\r\n");
    // The blank line ends the part's headers; the movie's first byte must come directly after it,
    // so nothing may be appended below.
    text += QStringLiteral("Content-Type: video/mp4\r\n\r\n");
    return text.toUtf8();
}

// The leading line end closes the movie's data, and the two trailing dashes mark the last
// boundary. The boundary text has to match BuildHeader and the content type in UploadVideo.
QByteArray EX_FacebookExporter::BuildFooter() { return QByteArrayLiteral("\r\n--99a3299--"); }

// Sends the movie from a device that the base class owns. The network manager reads from it while
// the request runs, so it must live until the reply has finished.
void EX_FacebookExporter::UploadVideo()
{
    EX_UploadBody* body = MakeBody();
    if (m_uploadBar) {
        // The range uses the same scaling as the progress values. MakeBody sets that scale, so it
        // has to come before this line.
        m_uploadBar->setRange(0, BarValue(body->size()));
        m_uploadBar->setValue(0);
    }
    QNetworkRequest request(EX_WebSettings::Endpoint(m_settings.facebookVideoHost, kRest));
    Secure(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("multipart/form-data; boundary=\"99a3299\""));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    request.setRawHeader("MIME-version", "1.0");
    SetStatus(Tr("Uploading video..."));
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::uploadProgress, this, &EX_FacebookExporter::OnUploadProgress);
    m_currentReply = reply;
}

// The total is not needed: UploadVideo already set the bar's range from the body's size.
void EX_FacebookExporter::OnUploadProgress(qint64 bytesSent, qint64)
{
    if (m_uploadBar)
        m_uploadBar->setValue(BarValue(bytesSent));
}

// Receives the finished replies of all calls, since the manager's signal is connected and not each
// reply's. The reply type is found by searching the raw text, and the XML is parsed after a match.
void EX_FacebookExporter::OnReplyFinished(QNetworkReply* networkReply)
{
    // An aborted reply is already closed; it is treated as one without data.
    const QByteArray data = networkReply->isOpen() ? networkReply->readAll() : QByteArray();
    // Deleted later, not here, because the reply is still involved in emitting the signal that led
    // to this slot.
    networkReply->deleteLater();
    // Any body counts, an error response included, as m_success only says that the service
    // answered; the content is judged below. An empty reply leaves the flag as it was and enables
    // Next so the user can go on from there.
    if (!data.isEmpty())
        m_success = true;
    else
        EnableNext(true);

    if (data.contains("auth_createToken_response")) {
        QDomDocument doc;
        doc.setContent(data, true);
        // The token is the text of the root element. It is kept because GetSession needs it later,
        // when the user comes back from the login page and clicks Next.
        m_token = doc.documentElement().text().toUtf8();
        SetOverall(40);
        SetStatus(Tr("Please login to your Facebook account..."));
        OpenPage(QStringLiteral("login.php"), {{QStringLiteral("api_key"), m_settings.facebookApiKey},
                                               {QStringLiteral("v"), kVersion},
                                               {QStringLiteral("auth_token"), QString::fromUtf8(m_token)}});
    }
    if (data.contains("Auth_getSession_response")) {
        QDomDocument doc;
        doc.setContent(data, true);
        // Elements with other names are skipped, and a field missing from the reply keeps its
        // earlier value.
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.tagName();
            if (name == QLatin1String("session_key"))
                m_sessionKey = e.text();
            else if (name == QLatin1String("uid"))
                m_uid = e.text();
            else if (name == QLatin1String("expires"))
                m_expires = e.text();
            else if (name == QLatin1String("secret"))
                m_sessionSecret = e.text();
        }
        // Both calls sign with the session secret, so they have to wait until the loop has stored
        // it. They are sent without waiting for each other, and their replies may arrive in either
        // order.
        GetVideoUploadLimits();
        HasExtendedPermission();
    }
    if (data.contains("users_hasAppPermission_response")) {
        QDomDocument doc;
        doc.setContent(data, true);
        if (doc.documentElement().text() == QLatin1String("1")) {
            UploadVideo();
            EnableNext(false);
        } else {
            // The permission is granted in the browser, which sends nothing back to this program;
            // the user's click on Next in step 1 asks the service again.
            SetStatus(Tr("Asking for permissions..."));
            OpenPage(QStringLiteral("authorize.php"), {{QStringLiteral("api_key"), m_settings.facebookApiKey},
                                                       {QStringLiteral("v"), kVersion},
                                                       {QStringLiteral("ext_perm"), QStringLiteral("video_upload")}});
        }
        SetOverall(80);
    }
    if (data.contains("video_getUploadLimits_response")) {
        QDomDocument doc;
        doc.setContent(data, true);
        // A value that is not a number becomes 0, as does a missing one on the first reply, and 0
        // accepts only a movie of no length or no bytes.
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == QLatin1String("length"))
                m_lengthLimit = e.text().toInt();
            else if (e.tagName() == QLatin1String("size"))
                m_sizeLimit = e.text().toLongLong();
        }
        // QFile gives the size from the file's name, so the movie need not be open.
        const qint64 fileSize = m_movie ? m_movie->size() : 0;
        if (m_lengthLabel)
            m_lengthLabel->setText(Tr("Limit: ") + QString::number(m_lengthLimit) + Tr("sec; Your file: ") +
                                   QString::number(m_duration, 'g', 6) + QStringLiteral(" sec"));
        // Both sizes are in bytes and shown in thousands, rounded down: a limit of 1073741824
        // reads "1073741 kb". The comparison below uses the full values.
        if (m_sizeLabel)
            m_sizeLabel->setText(Tr("Limit: ") + QString::number(m_sizeLimit / 1000) + Tr(" kb; Your file: ") +
                                 QString::number(fileSize / 1000) + QStringLiteral(" kb"));
        // A movie exactly at a limit is accepted.
        if (m_duration <= m_lengthLimit && fileSize <= m_sizeLimit) {
            EnableNext(true);
            if (m_videoStatus)
                m_videoStatus->setText(Tr("File accepted!"));
        } else if (m_videoStatus) {
            m_videoStatus->setText(Tr("File exceeds Facebook limits for your account..."));
        }
    }
    if (data.contains("video_upload_response")) {
        SetOverall(100);
        // Progress signals are thinned out; the reply says every byte arrived.
        if (m_uploadBar)
            m_uploadBar->setValue(m_uploadBar->maximum());
        UT_InfoMessage(UT_String(Tr("Your animation has been successfully exported to your Facebook account.")));
        if (m_wizard)
            m_wizard->hide();
    }
    if (data.contains("error_response"))
        ErrorManagement(data);
}

// Picks the restart point for an error reply. Step 0 makes the next click ask for a session again.
void EX_FacebookExporter::ErrorManagement(const QByteArray& reply)
{
    QDomDocument doc;
    doc.setContent(reply, true);
    // Without such an element the text is empty, which takes the general branch below.
    const QDomElement code = doc.documentElement().lastChildElement(QStringLiteral("error_code"));
    m_step = 0;
    EnableNext(true);
    // For 261 the token is kept and a new session is requested; any other code starts again with a
    // new token.
    if (code.text() == QLatin1String("261")) {
        UT_InfoMessage(UT_String(Tr("Error: you have to allow Extended Permissions to the application.")));
        GetSession();
    } else {
        UT_InfoMessage(UT_String(Tr("Error while acquiring session information, please try again.")));
        Authenticate();
    }
}

// At step 0 the click means that the login in the browser is done, so the token can be exchanged.
// At step 1 a session was already requested and only the permission is asked for again. If no call
// has succeeded, the chain starts over.
void EX_FacebookExporter::OnNext()
{
    if (m_step == 0 && m_success) {
        SetOverall(60);
        GetSession();
        EnableNext(false);
        m_step = 1;
    } else if (m_step == 1 && m_success) {
        HasExtendedPermission();
    } else if (!m_success) {
        Authenticate();
    }
}

// Runs once; a second call keeps the existing window. The pointers found below belong to the
// wizard's children and are valid as long as it is.
void EX_FacebookExporter::InitializeWizard()
{
    if (m_wizard)
        return;
    QDialog* wizard = LoadForm("forms/Web/FacebookWizard.ui");
    if (!wizard) {
        // Without its window the upload cannot be followed or steered.
        UT_InfoMessage(UT_String(Tr("The Facebook upload window could not be loaded, so the upload cannot start.")));
        // m_wizard stays null, which makes the Authenticate call that follows return without
        // sending anything.
        return;
    }
    m_wizard = wizard;
    m_uploadBar = wizard->findChild<QProgressBar*>(QStringLiteral("uploadProgress"));
    m_overallBar = wizard->findChild<QProgressBar*>(QStringLiteral("globalProgress"));
    m_statusLabel = wizard->findChild<QLabel*>(QStringLiteral("statusLabel"));
    m_videoStatus = wizard->findChild<QLabel*>(QStringLiteral("videoStatus"));
    m_lengthLabel = wizard->findChild<QLabel*>(QStringLiteral("lengthLabel"));
    m_sizeLabel = wizard->findChild<QLabel*>(QStringLiteral("sizeLabel"));
    m_next = wizard->findChild<QPushButton*>(QStringLiteral("next_PushButton"));
    if (m_next)
        connect(m_next, &QPushButton::clicked, this, &EX_FacebookExporter::OnNext);
}

// The caller takes ownership. If the form cannot be loaded, an empty dialog stands in, without the
// two input fields, so ValidateInfo has nothing to accept even if that dialog is accepted.
QWidget* EX_FacebookExporter::GetLoginDialog()
{
    QDialog* dialog = LoadForm("forms/Web/FacebookAuthentication.ui");
    if (!dialog)
        return new QDialog;
    m_title = dialog->findChild<QLineEdit*>(QStringLiteral("title"));
    m_description = dialog->findChild<QTextEdit*>(QStringLiteral("description"));
    return dialog;
}

bool EX_FacebookExporter::ValidateInfo()
{
    // The empty text means there are no complaints besides those about title and description.
    return TitleAndDescriptionGiven(QString());
}
