/*
 * Answers the web messages with fixed identity strings, the current locale and folders derived
 * from it, and resolves the names they request to files on disk. getLanguage feeds
 * getWMResourcesSubFolder, which feeds getPersistentPrefFolder, so another locale changes both the
 * resource lookup and the per-user folder. Addresses and names are checked before use: openWebSite
 * asks IsOpenableWebAddress, and FindWebMessageResource goes through WebMessageFileIn.
 */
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

namespace {

// name as a file inside folder (never outside it: no absolute name, no ".."
// that leaves it), or empty.
QString WebMessageFileIn(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    const QDir dir(folder);
    const QString root = QDir::cleanPath(dir.absolutePath());
    // cleanPath folds ".." before the prefix test: in /res/wmessage, "a/../../x.html" becomes
    // /res/x.html and fails. The slash added to root also rules out a sibling such as
    // /res/wmessage-old.
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    if (!path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return QString();
    return path;
}

} // namespace

QString VZSApplication::FindWebMessageResource(const WM_AppContext& context, const QString& fileName)
{
    // An empty folder must end the search, because QDir takes an empty path as the current
    // directory.
    const QString folder = context.getWMResourcesFolder();
    if (folder.isEmpty() || fileName.isEmpty())
        return QString();
    const QString sub = context.getWMResourcesSubFolder();
    // The sub-folder becomes the root WebMessageFileIn checks against, so it has to be a single
    // name itself; otherwise it is skipped and only the folder is searched.
    if (!sub.isEmpty() && !sub.contains(QLatin1Char('/')) && sub != QLatin1String("..")) {
        const QString inSub = WebMessageFileIn(folder + QDir::separator() + sub, fileName);
        if (!inSub.isEmpty())
            return inSub;
    }
    return WebMessageFileIn(folder, fileName);
}

VZSDocument* VZSApplication::CreateDocument(QObject* parent)
{
    return new VZSDocument(parent);
}
