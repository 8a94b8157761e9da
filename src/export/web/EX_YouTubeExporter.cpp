/*
 * Uploads a movie to YouTube as a chain of requests in which the reply to one starts the next
 * step. The constructor asks for the category list; OnReplyFinished tells the replies apart by the
 * text they hold and moves on to the login dialog or the upload. The token from the sign-in reply
 * goes into the upload's headers, and the dialog's fields are read both for the sign-in and for
 * the entry that describes the movie. Those fields therefore have to stay valid until UploadVideo
 * has read them.
 */
#include "export/web/EX_YouTubeExporter.h"

#include "core/base/UT_Logging.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "export/web/EX_UploadBody.h"
#include "gui/dialogs/GUT_ProgressWnd.h"

#include <QComboBox>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextEdit>


namespace {

QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

// BuildHeader and BuildFooter spell the same boundary out, so a change here has to be made there
// too; otherwise the request would announce a boundary that its body does not contain.
const QByteArray kBoundary = "99a3299";

// Character data: "&", "<" and ">" as entity references.
QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Going character by character keeps an ampersand that was just added from being escaped
    // again. Double quotes stay as they are, so the result suits element content but not a quoted
    // attribute.
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

} // namespace

EX_YouTubeExporter::EX_YouTubeExporter(const PL_FileSpec& movie)
{
    // Loaded before Setup, whose second argument is computed from the settings. FillCategoriesList
    // then needs the network manager that Setup prepares, so it runs only when Setup succeeds.
    m_settings = EX_WebSettings::fromPreferences();
    if (!Setup(movie.GetFilePath().ToQString(), m_settings.youTubeConfigured(), QStringLiteral("YouTube")))
        return;
    FillCategoriesList();
}

EX_YouTubeExporter::~EX_YouTubeExporter() { delete m_categoriesProgress; }

// Serves both as the address the list is fetched from and as the scheme the entry names for its
// category, so a new path here changes both.
QUrl EX_YouTubeExporter::CategoriesUrl() const
{
    return EX_WebSettings::Endpoint(m_settings.youTubeSchemaHost, QStringLiteral("/schemas/2007/categories.cat"));
}

void EX_YouTubeExporter::FillCategoriesList()
{
    m_categoriesProgress = new GUT_ProgressWnd(nullptr, nullptr, true);
    m_categoriesProgress->setCaption(UT_String(Tr("Please wait while downloading categories from YouTube...")));
    m_categoriesProgress->SetRange(0, 100, 50);
    m_categoriesProgress->Show();
    QNetworkRequest request(CategoriesUrl());
    Secure(request);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::errorOccurred, this, &EX_WebExporter::OnError);
    connect(reply, &QNetworkReply::downloadProgress, this, &EX_WebExporter::OnDownloadProgress);
    m_currentReply = reply;
}

void EX_YouTubeExporter::OnReplyFinished(QNetworkReply* networkReply)
{
    // An aborted reply is closed, so it is taken as empty instead of being read.
    const QByteArray data = networkReply->isOpen() ? networkReply->readAll() : QByteArray();
    // The reply may still be in the middle of emitting the signal that led here, so its deletion
    // waits for the event loop.
    networkReply->deleteLater();
    // Empty data leads back to the login, and since none of the tests below can match it,
    // StartUpload runs just once for it.
    if (!data.isEmpty())
        m_success = true;
    else
        StartUpload();
    if (data.contains("atom:category")) {
        // The list has to be filled before the dialog is built, because GetLoginDialog copies it
        // into the combo box.
        ExtractCategories(data);
        StartUpload();
    }
    if (data.contains("Error=BadAuthentication")) {
        UT_InfoMessage(UT_String(Tr("Authentication failed, incorrect login/password combination. Please try again.")));
        StartUpload();
    }
    // A refused sign-in does not match here as well: in "Error=BadAuthentication" the text after
    // "Auth" is "entication", not "=".
    if (data.contains("Auth=")) {
        m_token = ExtractToken(data);
        UploadVideo();
    }
    if (data.contains("yt:state name='processing'")) {
        if (m_progress)
            m_progress->hide();
        UT_InfoMessage(UT_String(Tr("Your animation has been successfully exported to your YouTube account.")));
    }
}

QByteArray EX_YouTubeExporter::ExtractToken(const QByteArray& reply)
{
    // The sign-in reply lists several keys, one per line; the token is the
    // one named Auth, wherever its line is.
    for (QByteArray line : reply.split('\n')) {
        // With CRLF line ends the split leaves a carriage return behind, which would fail the
        // range check below and lose the token.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith("Auth="))
            continue;
        // Five is the length of "Auth=": from the lines "SID=a" and "Auth=xyz" the result is
        // "xyz".
        const QByteArray token = line.mid(5);
        // The token becomes part of a request header, so only visible ASCII without the space
        // (0x21 to 0x7e) passes, and one other byte makes the result empty. The cast keeps bytes
        // from 0x80 up from being negative where char is signed.
        for (char c : token)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
                return {};
        return token;
    }
    return {};
}

void EX_YouTubeExporter::ExtractCategories(const QByteArray& reply)
{
    if (m_categoriesProgress)
        m_categoriesProgress->NextStep();
    QDomDocument doc(QStringLiteral("categories"));
    // Namespace processing has to be on: without it QDom leaves prefix() and localName() empty,
    // and no qualified name below would match.
    doc.setContent(reply, true);
    const QDomElement root = doc.documentElement();
    // Qualified names, prefixes included, as the service writes them.
    auto qualified = [](const QDomNode& n) {
        return n.prefix().isEmpty() ? n.localName() : n.prefix() + QLatin1Char(':') + n.localName();
    };
    qCDebug(lcExport, "[YouTube] categories root: %s", qualified(root).toUtf8().constData());
    if (qualified(root) == QLatin1String("app:categories")) {
        for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement() || qualified(child) != QLatin1String("atom:category"))
                continue;
            // The mark is a child element of the category, so the children are searched before the
            // category is accepted; one without the mark is not offered to the user.
            bool assignable = false;
            for (QDomNode inner = child.firstChild(); !inner.isNull(); inner = inner.nextSibling())
                if (inner.isElement() && qualified(inner) == QLatin1String("yt:assignable"))
                    assignable = true;
            if (!assignable)
                continue;
            const QDomElement e = child.toElement();
            m_categories.push_back({e.attribute(QStringLiteral("term")), e.attribute(QStringLiteral("label"))});
        }
    }
    if (m_categoriesProgress) {
        m_categoriesProgress->NextStep();
        m_categoriesProgress->Hide();
    }
}

QWidget* EX_YouTubeExporter::GetLoginDialog()
{
    QDialog* dialog = LoadForm("forms/Web/YouTubeAuthentication.ui");
    if (!dialog)
        return new QDialog;
    // findChild gives null for a field the form lacks, so the methods that read these pointers
    // test them first.
    m_username = dialog->findChild<QLineEdit*>(QStringLiteral("username"));
    m_password = dialog->findChild<QLineEdit*>(QStringLiteral("password"));
    m_category = dialog->findChild<QComboBox*>(QStringLiteral("category"));
    m_tags = dialog->findChild<QLineEdit*>(QStringLiteral("tags"));
    m_title = dialog->findChild<QLineEdit*>(QStringLiteral("title"));
    m_description = dialog->findChild<QTextEdit*>(QStringLiteral("description"));
    if (m_password)
        m_password->setEchoMode(QLineEdit::Password);
    // The user sees the label, while the term travels as item data and is what BuildHeader sends.
    if (m_category)
        for (const Categories& c : m_categories)
            m_category->addItem(c.label, c.term);
    return dialog;
}

bool EX_YouTubeExporter::ValidateInfo()
{
    QString missing;
    if (!m_username || !m_password || m_username->text().isEmpty() || m_password->text().isEmpty())
        missing += Tr("Please enter your login and password.\n");
    return TitleAndDescriptionGiven(missing);
}

void EX_YouTubeExporter::Authenticate()
{
    QNetworkRequest request(
        EX_WebSettings::Endpoint(m_settings.youTubeAccountsHost, QStringLiteral("/youtube/accounts/ClientLogin")));
    Secure(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Encoding keeps each value in its own field: a password "a&b=c" is sent as "a%26b%3Dc".
    const QByteArray body = FormEncode({{QStringLiteral("Email"), m_username ? m_username->text() : QString()},
                                        {QStringLiteral("Passwd"), m_password ? m_password->text() : QString()},
                                        {QStringLiteral("service"), QStringLiteral("youtube")},
                                        {QStringLiteral("source"), QStringLiteral("Ravlo Quicky")}});
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::errorOccurred, this, &EX_WebExporter::OnError);
    connect(reply, &QNetworkReply::downloadProgress, this, &EX_WebExporter::OnDownloadProgress);
    m_currentReply = reply;
}

// Builds everything that precedes the movie: a first part holding the XML entry, then the headers
// of a second part whose content is the movie itself. An empty line ends the headers of each part,
// so nothing may be added after the last one.
QByteArray EX_YouTubeExporter::BuildHeader()
{
    // An empty combo box has the index -1 and gives an empty term.
    const QString term = m_category && m_category->currentIndex() >= 0 ? m_category->currentData().toString() : QString();
    QString h;
    h += QStringLiteral("--99a3299\n");
    h += QStringLiteral("Content-Type: application/atom+xml; charset=UTF-8\n\n");
    h += QStringLiteral("<?xml version= \"1.0\"?>");
    // The address stands inside a quoted attribute, hence toHtmlEscaped, which escapes double
    // quotes too, instead of XmlText.
    h += QStringLiteral("<entry xmlns=\"http://www.w3.org/2005/Atom\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
                        "xmlns:yt=\"%1\">")
             .arg(EX_WebSettings::Endpoint(m_settings.youTubeSchemaHost, QStringLiteral("/schemas/2007"))
                      .toString(QUrl::FullyEncoded)
                      .toHtmlEscaped());
    h += QStringLiteral("<media:group>");
    // The user's text is joined with + and does not pass through arg(), so a title holding "%1" is
    // sent as typed.
    h += QStringLiteral("<media:title type=\"plain\">") + XmlText(m_title ? m_title->text() : QString()) +
         QStringLiteral("</media:title>");
    h += QStringLiteral("<media:description type=\"plain\">") +
         XmlText(m_description ? m_description->toPlainText() : QString()) + QStringLiteral("</media:description>");
    // Without a category list (it never arrived) the entry names none and the
    // service applies its own default.
    if (!term.isEmpty())
        h += QStringLiteral("<media:category scheme=\"%1\">").arg(CategoriesUrl().toString(QUrl::FullyEncoded).toHtmlEscaped()) +
             XmlText(term) + QStringLiteral("</media:category>");
    h += QStringLiteral("<media:keywords>") + XmlText(m_tags ? m_tags->text() : QString()) +
         QStringLiteral("</media:keywords>");
    h += QStringLiteral("</media:group></entry>\n");
    h += QStringLiteral("--99a3299\n");
    h += QStringLiteral("Content-Type: video/mp4\n");
    h += QStringLiteral("Content-Transfer-Encoding: binary\n\n");
    return h.toUtf8();
}

// The newline separates the delimiter from the movie's last byte, and the two closing dashes mark
// the end of the multipart body.
QByteArray EX_YouTubeExporter::BuildFooter() { return QByteArrayLiteral("\n--99a3299--"); }

void EX_YouTubeExporter::UploadVideo()
{
    EX_UploadBody* body = MakeBody();
    // A repeated attempt still has the window of the one before; deleting it also drops its
    // connection to the old reply.
    delete m_progress;
    auto* window = new GUT_ProgressWnd(nullptr, nullptr, true);
    m_progress = window;
    window->setCaption(UT_String(Tr("Please wait while file is uploaded to YouTube servers...")));
    window->SetRange(0, unsigned(BarValue(body->size())), 1);
    window->Show();

    const QString login = m_username ? m_username->text() : QString();
    // The path is added afterwards because Endpoint sets it in decoded mode, which would turn the
    // "%" of an encoded login into "%25". In strict mode a login "a/b" stays "a%2Fb" and adds no
    // path segment.
    QUrl url = EX_WebSettings::Endpoint(m_settings.youTubeUploadHost, QString());
    // The login name is one path segment, whatever it holds.
    url.setPath(QStringLiteral("/feeds/api/users/") + QString::fromLatin1(QUrl::toPercentEncoding(login)) +
                    QStringLiteral("/uploads"),
                QUrl::StrictMode);
    QNetworkRequest request(url);
    Secure(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/related; boundary=\"" + kBoundary + '"'));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    request.setRawHeader("Authorization", "GoogleLogin auth=" + m_token);
    request.setRawHeader("GData-Version", "2");
    request.setRawHeader("X-GData-Client", m_settings.youTubeClientId.toUtf8());
    request.setRawHeader("X-GData-Key", "key=" + m_settings.youTubeDeveloperKey.toUtf8());
    request.setRawHeader("Slug", MovieFileName().toUtf8());
    request.setRawHeader("Connection", "close");
    // The body is read while it is being sent, so it has to stay alive and open until the reply
    // has finished; it belongs to the client, not to this method.
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::uploadProgress, this, &EX_WebExporter::OnUploadProgress);
    // Cancelling the window stops the upload.
    QPointer<QNetworkReply> guard(reply);
    // With the reply as the context object, the connection ends when the reply is deleted.
    connect(window, &QProgressDialog::canceled, reply, [guard] {
        if (guard)
            guard->abort();
    });
    m_currentReply = reply;
}
