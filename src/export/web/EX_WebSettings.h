#pragma once
// Where the upload clients send a movie and the application credentials the
// services issued. Nothing is built in: hosts and keys are user preferences
// (group "WebUpload"), so the clients can be pointed at any compatible
// service. A host is "name" or "name:port"; every address is HTTPS.
//
// Keys: "YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost",
// "YouTubeDeveloperKey", "YouTubeClientId"; "FacebookApiHost",
// "FacebookVideoHost", "FacebookWebHost", "FacebookApiKey",
// "FacebookSecret"; "TrustedCertificates" (a PEM file of extra authorities;
// certificate checks are never switched off). The developer key, the API key
// and the secret are kept in the desktop's secret store (EX_WebSecrets)
// under the same names, not in the preference file.

#include <QString>
#include <QUrl>

class QNetworkRequest;

struct EX_WebSettings {
    QString youTubeSchemaHost;
    QString youTubeAccountsHost;
    QString youTubeUploadHost;
    QString youTubeDeveloperKey;
    QString youTubeClientId;

    QString facebookApiHost;
    QString facebookVideoHost;
    QString facebookWebHost;
    QString facebookApiKey;
    QString facebookSecret;

    QString trustedCertificates;

    static EX_WebSettings fromPreferences();

    // Every host valid and every credential present.
    bool youTubeConfigured() const;
    bool facebookConfigured() const;
    // The first service of those asked for that is not configured ("YouTube",
    // "Facebook"), or empty when all are.
    QString Unconfigured(bool youTube, bool facebook) const;
    // What the user is told when an upload to service is not configured.
    static QString NotConfiguredMessage(const QString& service);

    // https://host/path; invalid when host is not a bare "name[:port]".
    static QUrl Endpoint(const QString& host, const QString& path);
    // Peer and host-name verification with the extra authorities added.
    void Secure(QNetworkRequest& request) const;
};
