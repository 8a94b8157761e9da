#include "app/shell/VZSApplication.h"

#include "app/document/VZSDocument.h"

#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_SkinsManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

VZSApplication::VZSApplication(int& argc, char** argv) : MainApplication(argc, argv) {}

QString VZSApplication::getWebAppID() const
{
    return QStringLiteral("14133");
}

QString VZSApplication::getAppVersion() const
{
    return QStringLiteral("50");
}

QString VZSApplication::getAppBuildNumber() const
{
    return QStringLiteral("13834");
}

QString VZSApplication::getLanguage() const
{
    return UT_LocaleManager::GetCurrentLocale().shortName.ToQString();
}

QString VZSApplication::getWMResourcesFolder() const
{
    return RM_CoreResource::RM_GetResourcePath(UT_String("wmessage")).ToQString();
}

QString VZSApplication::getWMResourcesSubFolder() const
{
    return QStringLiteral("vzs-") + getLanguage();
}

QString VZSApplication::getPersistentPrefFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
           getWMResourcesSubFolder();
}

bool VZSApplication::IsOpenableWebAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

void VZSApplication::openWebSite(const QString& url) const
{
    if (IsOpenableWebAddress(url))
        QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

QString VZSApplication::FindWebMessageResource(const WM_AppContext& context, const QString& fileName)
{
    const QString folder = context.getWMResourcesFolder();
    if (folder.isEmpty() || fileName.isEmpty())
        return QString();
    const QString inSub = folder + QDir::separator() + context.getWMResourcesSubFolder() + QDir::separator() + fileName;
    if (QFileInfo(inSub).isFile())
        return inSub;
    const QString direct = folder + QDir::separator() + fileName;
    if (QFileInfo(direct).isFile())
        return direct;
    return QString();
}

VZSDocument* VZSApplication::CreateDocument(QObject* parent)
{
    return new VZSDocument(parent);
}
