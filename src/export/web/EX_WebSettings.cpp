#include "export/web/EX_WebSettings.h"

#include "core/settings/PR_Preferences.h"
#include "core/strings/UT_String.h"
#include "export/web/EX_WebSecrets.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

QString Load(const char* key)
{
    return PR_Preferences::LoadUserPref(UT_String("WebUpload"), UT_String(key), UT_String()).ToQString().trimmed();
}

// A secret from the desktop's secret store. One still in the preference
// file (written there by hand or by an older version) is used as it is and
// the store is not asked (asking may make the desktop prompt for a new
// keyring); the Uploads page moves it to the store when it is saved.
QString Secret(const char* key)
{
    const QString inFile = Load(key);
    if (!inFile.isEmpty())
        return inFile;
    return EX_WebSecrets::Read(QString::fromLatin1(key));
}

bool ValidHost(const QString& host) { return EX_WebSettings::Endpoint(host, QStringLiteral("/")).isValid(); }

} // namespace

EX_WebSettings EX_WebSettings::fromPreferences()
{
    EX_WebSettings s;
    s.youTubeSchemaHost = Load("YouTubeSchemaHost");
    s.youTubeAccountsHost = Load("YouTubeAccountsHost");
    s.youTubeUploadHost = Load("YouTubeUploadHost");
    s.youTubeDeveloperKey = Secret("YouTubeDeveloperKey");
    s.youTubeClientId = Load("YouTubeClientId");
    s.facebookApiHost = Load("FacebookApiHost");
    s.facebookVideoHost = Load("FacebookVideoHost");
    s.facebookWebHost = Load("FacebookWebHost");
    s.facebookApiKey = Secret("FacebookApiKey");
    s.facebookSecret = Secret("FacebookSecret");
    s.trustedCertificates = Load("TrustedCertificates");
    return s;
}

bool EX_WebSettings::youTubeConfigured() const
{
    return ValidHost(youTubeSchemaHost) && ValidHost(youTubeAccountsHost) && ValidHost(youTubeUploadHost) &&
           !youTubeDeveloperKey.isEmpty() && !youTubeClientId.isEmpty();
}

bool EX_WebSettings::facebookConfigured() const
{
    return ValidHost(facebookApiHost) && ValidHost(facebookVideoHost) && ValidHost(facebookWebHost) &&
           !facebookApiKey.isEmpty() && !facebookSecret.isEmpty();
}

QString EX_WebSettings::Unconfigured(bool youTube, bool facebook) const
{
    if (youTube && !youTubeConfigured())
        return QStringLiteral("YouTube");
    if (facebook && !facebookConfigured())
        return QStringLiteral("Facebook");
    return {};
}

QString EX_WebSettings::NotConfiguredMessage(const QString& service)
{
    return UT_LoadString(UT_String("The upload to %1 is not configured: its server addresses and application keys "
                                   "are missing from the settings."),
                         "Localizable")
        .ToQString()
        .arg(service);
}

QUrl EX_WebSettings::Endpoint(const QString& host, const QString& path)
{
    // Only a host and a port: user info, paths or queries in the setting
    // would change where the request goes.
    static const QRegularExpression bare(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?$"));
    if (!bare.match(host).hasMatch())
        return {};
    QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port(443) <= 0 || url.port(443) > 65535)
        return {};
    url.setPath(path);
    return url;
}

void EX_WebSettings::Secure(QNetworkRequest& request) const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!trustedCertificates.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(trustedCertificates, QSsl::Pem,
                                                        QSslCertificate::PatternSyntax::FixedString));
    request.setSslConfiguration(tls);
}
