// The static parts of the provider: application context, configuration and
// resource lookup.
#include "webmessages/WM_MessageProvider.h"

#include "gui/base/WM_WebMessageNames.h"
#include "gui/dialogs/WM_AppContext.h"
#include "webmessages/WM_Check.h"
#include "webmessages/WM_Config.h"

#include <QDir>
#include <QFileInfo>

// Turns resource names into absolute paths and builds the configuration on top of that lookup. The
// context pointer is the root of it all: getResourceFilePath reads the folders from it, and
// config() uses the lookup both to find its own file and to prune contexts. So attachAppContext
// must run before the first config() call, whose result is kept until forgetConfig.
WM_Config* WM_MessageProvider::_config = nullptr;
const WM_AppContext* WM_MessageProvider::_appContext = nullptr;

namespace {

// The file name inside folder, or empty when it does not exist there or
// would lie outside it.
QString fileInFolder(const QDir& folder, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
    // The slash after the root matters: for the folder /res the name "../res2/a.xml" becomes
    // /res2/a.xml, which starts with /res but not with /res/, and is refused.
    if (!path.startsWith(root + QLatin1Char('/')))
        return QString();
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

const WM_AppContext* WM_MessageProvider::appContext()
{
    WM_ASSERT(_appContext);
    return _appContext;
}

void WM_MessageProvider::attachAppContext(const WM_AppContext* context)
{
    _appContext = context;
}

void WM_MessageProvider::forgetConfig()
{
    // Pointers and references obtained from config() are dangling after this.
    delete _config;
    _config = nullptr;
    _appContext = nullptr;
}

QString WM_MessageProvider::getResourceFilePath(const QString& name)
{
    const WM_AppContext* context = appContext();
    if (!context)
        return QString();
    const QString resources = context->getWMResourcesFolder();
    // No resource folder: nothing is found (and "/<sub-folder>" is never probed).
    if (resources.isEmpty())
        return QString();

    const QDir subFolder(resources + QDir::separator() + context->getWMResourcesSubFolder());
    // A file missing from the sub-folder falls through to the shared folder below, so the
    // sub-folder needs to hold only the files that differ.
    if (!context->getWMResourcesSubFolder().isEmpty() && subFolder.exists()) {
        const QString found = fileInFolder(subFolder, name);
        if (!found.isEmpty())
            return found;
    }
    const QDir resourceFolderDir(resources);
    if (WM_ASSERT(resourceFolderDir.exists()))
        return fileInFolder(resourceFolderDir, name);
    return QString();
}

WM_Config* WM_MessageProvider::config()
{
    if (_config)
        return _config;
    _config = new WM_Config(getResourceFilePath(WM_StoreLoad::WebMessagesConfigFile));
    for (qsizetype i = 0; i < _config->contexts().size();) {
        const WM_Context& context = _config->contexts().at(i);
        if (getResourceFilePath(context.fileName).isEmpty()) {
            // Removal shifts the list and ends the life of the context reference, so the scan
            // starts again from 0. With A, B, C and no file for B, B goes at index 1, then A is
            // looked up again before C.
            _config->removeContext(context.id);
            i = 0;
        } else {
            ++i;
        }
    }
    return _config;
}

bool WM_MessageProvider::isSupportedContext(int id)
{
    for (const WM_Context& context : config()->contexts())
        if (context.id == id)
            return true;
    return false;
}
