#pragma once
// The upload client of the social network: gets a token, opens the site's
// login page in the browser, exchanges the token for a session once the user
// says the login is done, checks the account's upload limits and the
// application's permission to upload video, then posts the movie as a
// multipart form. Every call is signed with an MD5 digest of its sorted
// parameters and a secret (the application secret before a session exists,
// the session secret after). A wizard window shows the steps.

#include "core/platform/PL_FileSpecs.h"
#include "export/web/EX_WebExporter.h"

#include <QMap>
#include <QStringList>
#include <QUrlQuery>

class QLabel;
class QProgressBar;
class QPushButton;

class EX_FacebookExporter : public EX_WebExporter {
    Q_OBJECT
public:
    using Pairs = QMap<QString, QString>;

    EX_FacebookExporter(const PL_FileSpec& movie, double duration);
    ~EX_FacebookExporter() override;

    // "name=value" texts, sorted by UTF-16 code units, joined, the secret
    // appended, MD5 of the UTF-8 bytes in lower-case hexadecimal.
    static QStringList convert(const Pairs& pairs);
    static QString generateSignature(QStringList list, const QString& secret);
    // A call id that never repeats and never goes back within the process:
    // milliseconds since the epoch, one more than the last when equal.
    static QString GetTimeMsec();

    QWidget* Wizard() const { return m_wizard; }
    int Step() const { return m_step; }
    qint64 SizeLimit() const { return m_sizeLimit; }
    int LengthLimit() const { return m_lengthLimit; }
    const QString& SessionKey() const { return m_sessionKey; }

    QByteArray BuildHeader() override;
    QByteArray BuildFooter() override;

public slots:
    void OnReplyFinished(QNetworkReply* networkReply) override;
    void OnUploadProgress(qint64 bytesSent, qint64 bytesTotal) override;
    void OnNext();

protected:
    QWidget* GetLoginDialog() override;
    void Authenticate() override;
    void UploadVideo() override;
    bool ValidateInfo() override;
    void InitializeWizard() override;

private:
    // One REST call under construction: the form pairs in order and the
    // signed ones beside them.
    struct Call {
        QList<std::pair<QString, QString>> form;
        Pairs signedPairs;
    };
    static void BuildParamsURL(const QString& name, const QString& value, Call& call, bool isSigned);
    static void BuildMultipartString(const QString& value, const QString& name, QString& text, Pairs& pairs,
                                     bool isSigned);
    QNetworkReply* Post(const QString& host, Call& call, const QString& secret, bool reportErrors);

    void GetSession();
    void HasExtendedPermission();
    void GetVideoUploadLimits();
    void ErrorManagement(const QByteArray& reply);
    void SetOverall(int value);
    void SetStatus(const QString& text);
    void EnableNext(bool on);
    void OpenPage(const QString& page, const QList<std::pair<QString, QString>>& query);

    QString m_sessionKey;
    QString m_uid;
    QString m_expires;
    QString m_sessionSecret;
    QWidget* m_wizard = nullptr;
    QProgressBar* m_uploadBar = nullptr;
    QProgressBar* m_overallBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_videoStatus = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QPushButton* m_next = nullptr;
    qint64 m_sizeLimit = 0;
    int m_lengthLimit = 0;
    double m_duration = 0;
    int m_step = 0;
};
