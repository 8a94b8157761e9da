#pragma once
// Where and how the message loader talks to the message server. Requests go
// over HTTPS with the certificate and the host name verified; the host
// defaults to the configuration's, the port to 443. Extra trusted authorities
// (a PEM file) are how a private server is trusted: verification is never
// turned off. Replies are bounded in size and in time; a longer or slower
// reply is an error of the loader.
//
// Preferences (group "WebMessage"): "ServerHost" (empty: the configuration's
// host), "ServerPort", "TrustedCertificates" (path of a PEM file).

#include <QString>
#include <QtGlobal>

struct WM_LoaderSettings {
    QString host;
    int port = 443;
    QString trustedCertificates;
    // From the request to the last byte.
    int timeoutMs = 30000;
    qint64 maxDescriptionBytes = 256 * 1024;
    qint64 maxImageBytes = 8 * 1024 * 1024;

    // The defaults above with host, port and certificates from the preferences.
    static WM_LoaderSettings fromPreferences();
};
