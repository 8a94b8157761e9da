#pragma once
// What the web messages ask of the application: identity, version, language
// and folders, and opening a web page. The shell implements it and hands it
// to the web-message provider.

#include <QString>

class WM_AppContext {
public:
    virtual ~WM_AppContext() = default;
    virtual QString getWebAppID() const = 0;
    virtual QString getAppVersion() const = 0;
    virtual QString getAppBuildNumber() const = 0;
    virtual QString getLanguage() const { return QStringLiteral("en"); }
    virtual QString getWMResourcesFolder() const = 0;
    virtual QString getWMResourcesSubFolder() const = 0;
    virtual QString getPersistentPrefFolder() const = 0;
    virtual void openWebSite(const QString& url) const = 0;
};
