/*
 * Resolves library names against a few folders of the installation and wraps the dl functions
 * around that check. getDynamicLibPath, or DllBuildFrameworkName in front of it, gives a path to
 * which DllOpen adds the suffix; DllOpen then resolves links and opens the result only if its
 * folder is one that libraryFolders lists. DllOpen, DllSymbol and DllClose clear t_error on entry,
 * so DllError must be read on the same thread before the next of these calls.
 */
#include "core/platform/PL_DynamicLibrary.h"

#include "core/platform/PL_Bundle.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

thread_local QString t_error;

const QString kSuffix = QStringLiteral(".so");

} // namespace

QStringList oswUtil::libraryFolders()
{
    QStringList folders;
    const QString program = QString::fromStdString(PL_Bundle::ExecutableFolder());
    // With the program in /opt/x/bin the third candidate resolves to /opt/x/lib. A candidate that
    // does not exist resolves to an empty string and is left out.
    for (const QString& candidate : {program, program + "/lib", program + "/../lib"}) {
        QString canonical = QFileInfo(candidate).canonicalFilePath();
        if (!canonical.isEmpty() && QFileInfo(canonical).isDir() && !folders.contains(canonical))
            folders.append(canonical);
    }
    return folders;
}

QString oswUtil::getDynamicLibPath(const QString& name)
{
    if (name.contains('/'))
        return QString();
    const QStringList folders = libraryFolders();
    if (folders.isEmpty())
        return QString();
    const QString file = name.endsWith(kSuffix) ? name : name + kSuffix;
    QString folder = folders.front();
    for (const QString& f : folders) {
        if (QFileInfo(f + "/" + file).isFile()) {
            folder = f;
            break;
        }
    }
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + name;
}

QString DllBuildFrameworkName(const char* name)
{
    return oswUtil::getDynamicLibPath(QString::fromUtf8(name ? name : "dummy"));
}

void* DllOpen(QString name)
{
    t_error.clear();
    const QString path = name + kSuffix;
    if (!path.startsWith('/')) {
        t_error = path + ": only libraries named by an absolute path are opened";
        return nullptr;
    }
    QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) {
        t_error = path + ": no such library";
        return nullptr;
    }
    // The folder is taken from the resolved path, so a link in a library folder that leads
    // elsewhere is refused.
    const QString folder = QFileInfo(resolved).absolutePath();
    if (!oswUtil::libraryFolders().contains(folder)) {
        t_error = path + ": not in the program's library folders";
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(QFile::encodeName(resolved).constData(), RTLD_NOW);
    if (!handle) {
        const char* text = dlerror();
        t_error = text ? QString::fromLocal8Bit(text) : path + ": cannot be opened";
    }
    return handle;
}

void* DllSymbol(void* handle, const char* name)
{
    t_error.clear();
    if (!handle || !name) {
        t_error = QStringLiteral("no library or no symbol name");
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    // A symbol's value may itself be null, so the dlerror text, cleared above, tells failure from
    // success.
    if (const char* text = dlerror())
        t_error = QString::fromLocal8Bit(text);
    return symbol;
}

int DllClose(void* handle)
{
    t_error.clear();
    if (!handle)
        return -1;
    int result = dlclose(handle);
    if (result != 0)
        if (const char* text = dlerror())
            t_error = QString::fromLocal8Bit(text);
    return result;
}

QString DllError()
{
    return t_error;
}
