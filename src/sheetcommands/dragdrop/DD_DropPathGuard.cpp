#include "sheetcommands/dragdrop/DD_DropPathGuard.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/project/CAnimationSetObj.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::vector<UT_String>& libraryFolders()
{
    static std::vector<UT_String> folders;
    return folders;
}

// The canonical form of an existing file or folder; empty when it does not exist.
QString canonical(const UT_String& path)
{
    if (path.empty())
        return {};
    return QFileInfo(path.ToQString()).canonicalFilePath();
}

bool inside(const QString& file, const UT_String& folder)
{
    const QString root = canonical(folder);
    if (root.isEmpty() || file.isEmpty())
        return false;
    if (file == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return file.startsWith(prefix);
}

} // namespace

bool DD_DropPathGuard::IsTrusted(const UT_String& path, const CAnimationSetObj* project)
{
    const QString file = canonical(path);
    if (file.isEmpty())
        return false;
    if (project && project->GetRootDirectory().IsValid() && inside(file, project->GetRootDirectory().GetFilePath()))
        return true;
    for (const UT_String& folder : libraryFolders())
        if (inside(file, folder))
            return true;
    const PL_FileSpec cache = PL_FileSpec::PrivateCacheRoot();
    return cache.IsValid() && inside(file, cache.GetFilePath());
}

bool DD_DropPathGuard::Screen(const DD_DragBmpList& bitmaps, const CAnimationSetObj* project)
{
    bool trusted = bitmaps.GetTemplatePath().empty() || IsTrusted(bitmaps.GetTemplatePath(), project);
    if (trusted) {
        // The keys are labels drawings name files by; the values are the
        // files the bitmaps are read from. A file that is not here (a
        // template made on another machine names that machine's files) can
        // be read from nowhere: its bitmap comes out of the template itself.
        for (const auto& [label, source] : bitmaps.GetBitmapPathList())
            if (!source.empty() && !canonical(source).isEmpty() && !IsTrusted(source, project)) {
                trusted = false;
                break;
            }
    }
    if (trusted)
        return true;
    UT_WarningMessage(UT_String("The dropped cells name bitmap files outside the project, its libraries and the "
                                "cache; their bitmaps are left out."));
    return false;
}

void DD_DropPathGuard::AddLibraryFolder(const UT_String& folder)
{
    std::vector<UT_String>& folders = libraryFolders();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

void DD_DropPathGuard::RemoveLibraryFolder(const UT_String& folder)
{
    std::vector<UT_String>& folders = libraryFolders();
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
}

std::vector<UT_String> DD_DropPathGuard::GetLibraryFolders() { return libraryFolders(); }
