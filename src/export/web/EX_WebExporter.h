#pragma once
// The base of the clients that upload an exported movie to a web service.
// A client starts its work from its constructor and then lives by its slots,
// which the network access manager calls on the GUI thread; the application
// owns it until the next full export. The base runs the login dialog until
// its input is valid, turns network errors into messages and shows upload
// progress; the service's own steps are the virtual operations below.
//
// Safety: every request is HTTPS with the peer verified (extra authorities
// only from the settings); a certificate error aborts the request and is
// shown, never ignored. Passwords, tokens, secrets and bodies are never
// logged and never stored.

#include "app/commands/VZS_ExportInterfaces.h"
#include "export/web/EX_WebSettings.h"

#include <QAuthenticator>
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>

#include <functional>

class EX_UploadBody;
class QDialog;
class QFile;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkRequest;
class QProgressDialog;
class QTextEdit;
class QWidget;

class EX_WebExporter : public QObject, public EX_WebExporterInterface {
    Q_OBJECT
public:
    EX_WebExporter();
    ~EX_WebExporter() override;

    // Runs the login dialog until its input is valid, then starts the
    // service; cancelling ends the client's work without a request.
    void StartUpload();
    // The whole movie (empty when it cannot be read); the file stays open.
    QByteArray GetFileBytes();

    // How the login dialog is run: modally (exec) unless a program without a
    // user at the screen installs its own runner; null restores exec.
    using LoginRunner = std::function<int(QDialog* dialog)>;
    static void SetLoginRunner(LoginRunner runner);

    // The text shown for a network error kind; empty for the kinds that show
    // nothing (the service's refusal, whose reply says more).
    static QString NetworkErrorText(QNetworkReply::NetworkError code);
    // name=value pairs joined by "&", every byte outside the unreserved set
    // percent-encoded (so "+", "&" and "=" in a value arrive as typed).
    static QByteArray FormEncode(const QList<std::pair<QString, QString>>& pairs);

    bool Success() const { return m_success; }
    QDialog* LoginDialog() const { return m_loginDialog; }
    QNetworkAccessManager* Network() const { return m_network; }
    QNetworkReply* CurrentReply() const { return m_currentReply; }
    QProgressDialog* ProgressWindow() const { return m_progress; }
    const EX_WebSettings& Settings() const { return m_settings; }

public slots:
    virtual void OnReplyFinished(QNetworkReply* networkReply) = 0;
    virtual void OnUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    virtual void OnDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void OnError(QNetworkReply::NetworkError code);
    void OnSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void OnAuthRequired(QNetworkReply* reply, QAuthenticator* auth);

protected:
    virtual QWidget* GetLoginDialog() = 0;
    virtual void Authenticate() = 0;
    virtual void UploadVideo() = 0;
    virtual QByteArray BuildHeader() = 0;
    virtual QByteArray BuildFooter() = 0;
    virtual bool ValidateInfo() = 0;
    virtual void InitializeWizard() {}

    // The clients' constructor steps: settings, the movie file, the network
    // access manager with its signals. False (and the user told) when the
    // service is not configured; the client then stays idle.
    bool Setup(const QString& moviePath, bool configured, const QString& serviceName);
    // request made safe (TLS settings) before it is sent.
    void Secure(QNetworkRequest& request) const { m_settings.Secure(request); }
    // Loads a form of the resource folder as a top-level dialog; null when
    // the form file is missing or unreadable.
    static QDialog* LoadForm(const char* form);
    // The movie's file name without its folders.
    QString MovieFileName() const;
    // The streamed body of header, movie and footer, owned by the client.
    EX_UploadBody* MakeBody();
    // Progress bar values for a body that may pass the bar's int range.
    int BarValue(qint64 bytes) const;
    // Adds what the title and description fields lack to missing; true when
    // nothing is missing, otherwise the user reads the whole list.
    bool TitleAndDescriptionGiven(QString missing) const;

    bool m_success = true;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_currentReply;
    QFile* m_movie = nullptr;
    QByteArray m_token;
    EX_UploadBody* m_body = nullptr;
    QLineEdit* m_title = nullptr;
    QTextEdit* m_description = nullptr;
    QDialog* m_loginDialog = nullptr;
    QProgressDialog* m_progress = nullptr;
    EX_WebSettings m_settings;
    int m_barShift = 0;
};
