/*
 * Holds what the upload clients share: the login loop, the network manager with its error
 * handling, form loading, and the streamed request body. A subclass calls Setup and then
 * StartUpload, which shows its form until the input is valid and then hands over to its
 * InitializeWizard and Authenticate. Replies come back through the virtual OnReplyFinished.
 * m_success carries the outcome between these handlers and the subclass, and MakeBody and BarValue
 * share the scale for progress bars.
 */
#include "export/web/EX_WebExporter.h"

#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "export/web/EX_UploadBody.h"
#include "export/web/EX_WebSettings.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTextEdit>

namespace {

QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

// Set on a reply whose certificate error was already shown, so the failure
// that follows does not show a second message.
constexpr const char* kSslReported = "vzSslReported";

// One runner for the whole process, created on first use. While it is empty, StartUpload shows the
// dialog with exec().
EX_WebExporter::LoginRunner& Runner()
{
    static EX_WebExporter::LoginRunner runner;
    return runner;
}

} // namespace

EX_WebExporter::EX_WebExporter() = default;

// The network manager goes before the body, because a request still running reads from that
// device.
EX_WebExporter::~EX_WebExporter()
{
    delete m_movie;
    delete m_progress;
    delete m_network; // its replies go with it
    delete m_body;
    delete m_loginDialog;
}

// Must return true before anything is sent: the network manager exists only after that. The movie
// is named here but not opened.
bool EX_WebExporter::Setup(const QString& moviePath, bool configured, const QString& serviceName)
{
    if (!configured) {
        UT_InfoMessage(UT_String(EX_WebSettings::NotConfiguredMessage(serviceName)));
        return false;
    }
    m_movie = new QFile(moviePath);
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &EX_WebExporter::OnReplyFinished);
    connect(m_network, &QNetworkAccessManager::sslErrors, this, &EX_WebExporter::OnSslErrors);
    connect(m_network, &QNetworkAccessManager::authenticationRequired, this, &EX_WebExporter::OnAuthRequired);
    return true;
}

void EX_WebExporter::SetLoginRunner(LoginRunner runner) { Runner() = std::move(runner); }

// Returns when the user cancels, or once Authenticate has been started; the upload itself then
// goes on through network signals.
void EX_WebExporter::StartUpload()
{
    if (!m_loginDialog) {
        QWidget* form = GetLoginDialog();
        // A form that is not a dialog cannot be run, so it is deleted and the upload does not
        // start.
        m_loginDialog = qobject_cast<QDialog*>(form);
        if (!m_loginDialog) {
            delete form;
            return;
        }
    }
    // The same dialog is shown again after a failed check, so what the user typed is still there.
    for (;;) {
        const int result = Runner() ? Runner()(m_loginDialog) : m_loginDialog->exec();
        if (result != QDialog::Accepted)
            return;
        if (ValidateInfo()) {
            InitializeWizard();
            Authenticate();
            return;
        }
    }
}

QByteArray EX_WebExporter::GetFileBytes()
{
    if (!m_movie)
        return {};
    // Closing first makes a repeated call read from the beginning again. A movie that cannot be
    // opened gives the same empty result as an empty one.
    m_movie->close();
    if (!m_movie->open(QIODevice::ReadOnly))
        return {};
    return m_movie->readAll();
}

// An empty result tells OnError to show nothing and leave m_success alone.
QString EX_WebExporter::NetworkErrorText(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::HostNotFoundError:
        return Tr("The remote host name was not found (invalid hostname). Check your internet connection and try "
                  "again.");
    case QNetworkReply::TimeoutError:
        return Tr("The connection to the remote server timed out. Check your internet connection and try again.");
    case QNetworkReply::SslHandshakeFailedError:
        return Tr("The SSL/TLS handshake failed and the encrypted channel could not be established. Check your "
                  "internet connection and try again.");
    case QNetworkReply::ContentNotFoundError:
        return Tr("The remote content was not found at the server (similar to HTTP error 404). Check your internet "
                  "connection and try again.");
    // The service's refusal (HTTP 403, reported as access denied by this
    // network layer and as not permitted by older ones): its reply body says
    // what went wrong.
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentAccessDenied:
        return {};
    default:
        return Tr("An unknown network error has occured. Check your internet connection and try again.");
    }
}

void EX_WebExporter::OnError(QNetworkReply::NetworkError code)
{
    // sender() is the reply only when this runs as a slot connected to it; otherwise the cast
    // gives null and the plain message is shown.
    const auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply && reply->property(kSslReported).toBool()) {
        m_success = false;
        return;
    }
    const QString text = NetworkErrorText(code);
    if (text.isEmpty())
        return;
    UT_InfoMessage(UT_String(text));
    m_success = false;
}

void EX_WebExporter::OnSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // Never ignored: the request stops before a byte of it is sent.
    if (!reply)
        return;
    QStringList texts;
    for (const QSslError& e : errors)
        texts << e.errorString();
    // Set before abort(), since aborting raises the reply's own error, and OnError must find the
    // mark by then.
    reply->setProperty(kSslReported, true);
    reply->abort();
    m_success = false;
    UT_InfoMessage(UT_String(Tr("The server's certificate could not be verified, so nothing was sent: %1")
                                 .arg(texts.join(QStringLiteral("; ")))));
}

void EX_WebExporter::OnAuthRequired(QNetworkReply*, QAuthenticator*)
{
    // No credentials are handed to a server that asks for them.
}

void EX_WebExporter::OnUploadProgress(qint64 bytesSent, qint64)
{
    if (!m_progress)
        return;
    // The bar alone: a modal progress dialog's own setValue pumps events from
    // inside this slot, and the network layer's requests for more body bytes
    // handled there are lost, which stalls the upload.
    if (auto* bar = m_progress->findChild<QProgressBar*>())
        bar->setValue(BarValue(bytesSent));
}

void EX_WebExporter::OnDownloadProgress(qint64, qint64) {}

// Keeps the order of the pairs and encodes names and values as UTF-8, so separators inside them
// survive: the pair "a b", "1&2" becomes "a%20b=1%262". The first pair leaves at least "=" in out,
// so the emptiness test places the separators correctly even for empty names.
QByteArray EX_WebExporter::FormEncode(const QList<std::pair<QString, QString>>& pairs)
{
    QByteArray out;
    for (const auto& [name, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Returns null if the file cannot be opened or its top widget is not a dialog. The dialog has no
// parent, so the caller must delete it.
QDialog* EX_WebExporter::LoadForm(const char* form)
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String(form)).ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    UI_WidgetFactory factory;
    QWidget* top = factory.load(&file, nullptr);
    auto* dialog = qobject_cast<QDialog*>(top);
    if (!dialog) {
        delete top;
        return nullptr;
    }
    // CustomizeWindowHint drops the default title bar buttons, and no close button is requested.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    // A form without these buttons still loads; it then needs other means to be accepted or
    // rejected.
    if (auto* buttons = dialog->findChild<UI_OKCancelButtons*>()) {
        connect(buttons, &UI_OKCancelButtons::clickedOK, dialog, &QDialog::accept);
        connect(buttons, &UI_OKCancelButtons::clickedCancel, dialog, &QDialog::reject);
    }
    return dialog;
}

QString EX_WebExporter::MovieFileName() const
{
    if (!m_movie)
        return {};
    QString name = QFileInfo(m_movie->fileName()).fileName();
    // The name goes into quoted header fields: no quote, backslash or line end.
    for (QChar& c : name)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    return name;
}

// Builds a new body for one request and keeps ownership; the pointer returned by the previous call
// becomes invalid.
EX_UploadBody* EX_WebExporter::MakeBody()
{
    delete m_body;
    const QByteArray header = BuildHeader();
    m_body = new EX_UploadBody(header, m_movie ? m_movie->fileName() : QString(), BuildFooter());
    // Progress bars count in int, so larger sizes are halved until they fit: 5,000,000,000 bytes
    // needs a shift of 2 and gives a range of 1,250,000,000.
    m_barShift = 0;
    while ((m_body->size() >> m_barShift) > INT32_MAX)
        ++m_barShift;
    return m_body;
}

// Uses the shift of the latest MakeBody, so the range and the values of a bar must come from the
// same body. Negative counts become 0.
int EX_WebExporter::BarValue(qint64 bytes) const { return int(std::max<qint64>(0, bytes) >> m_barShift); }

// Collects the complaints into one message. Text already in missing is shown first and makes the
// check fail even when both fields are filled; a field the form lacks counts as empty.
bool EX_WebExporter::TitleAndDescriptionGiven(QString missing) const
{
    if (!m_description || m_description->toPlainText().isEmpty())
        missing += Tr("Please enter a description.\n");
    if (!m_title || m_title->text().isEmpty())
        missing += Tr("Please enter a title.");
    if (missing.isEmpty())
        return true;
    UT_InfoMessage(UT_String(missing));
    return false;
}
