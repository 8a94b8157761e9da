#include "media/MMX_SwfPlaybackDlg.h"

#include "core/base/UT_Logging.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/RM_CoreResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kPlayerFolder = "swfPlayer";
const char* const kMovieName = "movie.swf";
const char* const kPageName = "player.html";

// Removes an item without following links: a link goes, its target stays.
void RemoveItem(const fs::path& item)
{
    std::error_code ec;
    fs::remove_all(item, ec); // never follows a symbolic link
}

// Copies the resource folder's content, regular files and folders only.
bool CopyFolder(const QString& from, const fs::path& to)
{
    const QDir source(from);
    const QFileInfoList items =
        source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    bool ok = true;
    for (const QFileInfo& item : items) {
        const fs::path target = to / item.fileName().toStdString();
        if (item.isSymLink())
            continue;
        if (item.isDir()) {
            if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST)
                ok = false;
            else
                ok = CopyFolder(item.absoluteFilePath(), target) && ok;
        } else if (item.isFile()) {
            ok = QFile::copy(item.absoluteFilePath(), QString::fromStdString(target.string())) && ok;
        }
    }
    return ok;
}

// Empties the player folder of what the program put there and makes it
// again. Whatever stands in its place that is not a real folder (a link
// planted there, a file) is removed itself, never followed.
bool RebuildPlayerFolder(const fs::path& player, const QString& resources)
{
    struct stat st {};
    if (::lstat(player.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            const QDir source(resources);
            for (const QString& name :
                 source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                RemoveItem(player / name.toStdString());
            ::rmdir(player.c_str()); // only when nothing else is left
        } else {
            ::unlink(player.c_str());
        }
    }
    if (::mkdir(player.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // What is there now must be our own real folder.
    if (::lstat(player.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return true;
}

bool SameFile(const UT_String& a, const UT_String& b)
{
    const fs::path pa(a.utf8()), pb(b.utf8());
    if (pa.lexically_normal() == pb.lexically_normal())
        return true;
    std::error_code ec;
    return fs::equivalent(pa, pb, ec);
}

} // namespace

PL_FileSpec MMX_SwfPlaybackDlg::s_previewFileSpec;

UT_String MMX_SwfPlaybackDlg::GetPlaybackFolder()
{
    const UT_String temp = UT_TempFolder::Get();
    if (temp.empty())
        return UT_String();
    const UT_String folder = temp + UT_String("QuickPlayback/");
    if (!UT_TempFolder::MakePrivate(folder))
        return UT_String();
    return folder;
}

const PL_FileSpec& MMX_SwfPlaybackDlg::GetPreviewFileSpec()
{
    if (!s_previewFileSpec.IsValid()) {
        const UT_String folder = GetPlaybackFolder();
        if (!folder.empty()) {
            const UT_String path = folder + UT_String(kMovieName);
            // An older preview is not this run's; unlink removes a link
            // planted there, never its target.
            ::unlink(path.utf8().c_str());
            s_previewFileSpec = PL_FileSpec(path);
        }
    }
    return s_previewFileSpec;
}

void MMX_SwfPlaybackDlg::ResetPreviewFileSpec() { s_previewFileSpec = PL_FileSpec(); }

UT_String MMX_SwfPlaybackDlg::DoPlayback(const PL_FileSpec& movie, const UT_String*, QWidget*)
{
    const UT_String folder = GetPlaybackFolder();
    if (folder.empty())
        return UT_String();
    const UT_String resources = RM_CoreResource::RM_GetResourcePath(UT_String(kPlayerFolder));
    if (resources.empty() || !QFileInfo(resources.ToQString()).isDir())
        return UT_String();

    const fs::path player = fs::path(folder.utf8()) / kPlayerFolder;
    if (!RebuildPlayerFolder(player, resources.ToQString()))
        return UT_String();
    if (!CopyFolder(resources.ToQString(), player))
        qCWarning(lcMedia) << "The SWF player could not be copied whole.";

    const bool isPreview = s_previewFileSpec.IsValid() && SameFile(movie.GetFilePath(), s_previewFileSpec.GetFilePath());
    if (!isPreview) {
        const UT_String target = folder + UT_String(kMovieName);
        if (!SameFile(movie.GetFilePath(), target)) {
            ::unlink(target.utf8().c_str());
            QFile::copy(movie.GetFilePath().ToQString(), target.ToQString());
        }
    }

    const UT_String page(QString::fromStdString((player / kPageName).string()));
    qCDebug(lcMedia).noquote() << "Launching " + page.ToQString();
    if (!QFileInfo::exists(page.ToQString()))
        qCWarning(lcMedia) << "HTML player not found.";
    return page;
}
