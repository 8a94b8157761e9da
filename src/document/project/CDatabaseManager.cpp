/*
 * Moves projects, drawings, pages and catalogs between memory and disk through DB_FileIO, with one
 * shared save log for pending file operations and one shared error log for messages. Project,
 * vector and page stores ask the save log for a temporary and write there, so the real file keeps
 * its content until the log is executed. Catalogs are written to the given path, and bitmaps are
 * handed to AS_ProjectServices. Single-file calls log a failure and throw it on, while the two
 * whole-project calls turn a DB_Exception into a false result.
 */
#include "document/project/CDatabaseManager.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/CAnimationSetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileIO.h"
#include "document/storage/DB_SaveLog.h"

#include <QCoreApplication>

#include <memory>
#include <set>

namespace {

constexpr unsigned short kCatalogRootType = 100;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

UT_String ProjectExtension()
{
    // An empty setting would leave main files without an extension, and StoreAnimationSet finds
    // older main files by this extension, hence the fallback.
    const UT_String ext = UT_CoreConfig::GetConfig(UT_ConfigCore::kString3_ProjectExtension);
    return ext.empty() ? UT_String("vzp") : ext;
}

// The folder and the folders in it, two levels deep (scene folders and
// their sub-folders).
std::set<PL_FileSpec> FoldersUnder(const PL_FileSpec& root)
{
    // A root that is not a folder gives an empty set, which StoreAnimationSet reads as "the
    // project folder is new". An existing folder is in the set itself, so even an empty one gives
    // one entry.
    std::set<PL_FileSpec> out;
    if (!root.IsFolder())
        return out;
    out.insert(root);
    for (const PL_FileSpec& child : root) {
        if (!child.IsFolder())
            continue;
        out.insert(child);
        for (const PL_FileSpec& grandChild : child)
            if (grandChild.IsFolder())
                out.insert(grandChild);
    }
    return out;
}

bool IsEmptyFolder(const PL_FileSpec& folder) { return folder.IsFolder() && folder.begin() == folder.end(); }

// Removes the empty folders a failed store made, deepest first.
void RemoveNewFolders(const PL_FileSpec& root, const std::set<PL_FileSpec>& before)
{
    // What is in this set but not in the earlier one was made since that snapshot. Only folders
    // that are empty go, so one that has content by now stays, and a folder that was there before
    // is kept even when empty.
    const std::set<PL_FileSpec> after = FoldersUnder(root);
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (!before.count(*it) && IsEmptyFolder(*it))
            it->Delete();
    // The paths of the sub-folders sort after their parents: a parent
    // emptied by the loop above goes in a second pass.
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (!before.count(*it) && IsEmptyFolder(*it))
            it->Delete();
}

[[noreturn]] void LogAndThrow(const UT_String& text)
{
    // Gives services that report failure as false the same log-then-throw result as Logged.
    // Calling it inside Logged would record the message twice.
    DB_Exception e(text);
    CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
    throw e;
}

template <class F>
void Logged(F f)
{
    // Only DB_Exception is recorded; another exception type passes through with no log entry. The
    // bare throw passes on the original object, so a derived exception keeps its type.
    try {
        f();
    } catch (const DB_Exception& e) {
        CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
        throw;
    }
}

void StoreIntoTemporary(const PL_FileSpec& file, CPersistentObjBase* object, DB_FileIO::FileType type,
                        CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    Logged([&] {
        // The entry comes first because it yields the path to write to. Both steps run inside
        // Logged, so a failure in either is recorded before the caller sees it.
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        const PL_FileSpec temporary = log->AddNewFileEntry(file);
        DB_FileIO::StoreTaggedFile(temporary, object, type, scene, palettes, CPersistentStore::kCurrentVersion);
    });
}

} // namespace

// ---- whole project ----

bool CDatabaseManager::StoreAnimationSet(const PL_FileSpec& folder, CAnimationSetObj* project)
{
    SmPtr<DB_ErrorLog> errors = GetErrorLog();
    // A headline that a caller has already set is kept.
    if (!errors->IsHeadlineSet())
        errors->SetHeadline(Tr("Error while saving the animation set."));
    // Each drawing sub-folder is looked up once for the whole store.
    AS_CommonDrawingLevel::FolderCheckScope folderChecks;

    PL_FileSpec parent(folder);
    parent.Up();
    // Both snapshots must be taken before anything is created, since the cleanup after a failure
    // compares against them.
    const std::set<PL_FileSpec> before = FoldersUnder(folder);
    std::set<PL_FileSpec> parentsBefore;
    // Collects the missing ancestors, nearest first: for /a/b/Walk.vzpd with only /a present, the
    // set holds just /a/b. The walk stops at the first ancestor that is a folder.
    for (PL_FileSpec p(parent); p.IsValid() && !p.IsFolder(); p.Up())
        parentsBefore.insert(p);
    if (folder.TestAccess(false) != 0) {
        // A reported success is checked with a second access test. This method has queued nothing
        // in the save log at this point, so the early return has no entries to take back.
        if (folder.CreateFolder() != 0 || folder.TestAccess(false) != 0) {
            errors->AddErrorMessage(Tr("Unable to create the project folder."));
            return false;
        }
    }
    project->SetRootDirectory(folder);

    SmPtr<DB_SaveLog> saveLog = GetSaveLog();
    const UT_String ext = ProjectExtension();
    // The name's own extension gives way: a project named Walk.old has the
    // main file Walk.vzp.
    PL_FileSpec mainFile(folder.GetFilePath() + "/" + project->Get_AnimationSet_Name());
    mainFile.SetExtension(ext);
    const PL_FileSpec temporary = saveLog->AddNewFileEntry(mainFile);
    // Other main files of the folder (a renamed project) go at commit only,
    // so a refused save leaves the folder with its main file.
    for (const PL_FileSpec& item : folder)
        if (item != mainFile && item.IsFile() && item.HasExtension(ext))
            saveLog->AddDeleteFileEntry(item);

    bool stored = true;
    try {
        DB_FileIO::StoreFile(temporary, project, DB_FileIO::kProjectFile, nullptr);
    } catch (const DB_Exception& e) {
        // The exception stops here instead of leaving the method, so that the cleanup below runs
        // for every kind of failure handled here.
        saveLog->SetFailed(true);
        errors->AddErrorMessage(e);
        stored = false;
    } catch (const std::exception& e) {
        saveLog->SetFailed(true);
        errors->AddErrorMessage(UT_String(e.what()));
        stored = false;
    }
    // A message in the error log fails the save even when nothing was thrown. The log is shared,
    // so messages left from before this call count too: start a save with an empty error log.
    const bool ok = stored && errors->IsEmpty();
    if (!ok) {
        // The whole save fails: its temporaries go now, and the folders it
        // made while nothing else was in them.
        saveLog->SetFailed(true);
        // Must run before the folders are removed: a temporary still lying in a folder would make
        // it non-empty, and it would stay.
        saveLog->Execute();
        RemoveNewFolders(folder, before);
        if (before.empty() && IsEmptyFolder(folder))
            folder.Delete();
        // Climbs from the nearest parent, because a folder can only become empty once the one
        // below it is gone. An ancestor that existed before is not in parentsBefore and ends the
        // loop.
        for (PL_FileSpec p(parent); parentsBefore.count(p) && IsEmptyFolder(p); p.Up())
            p.Delete();
    }
    return ok;
}

bool CDatabaseManager::LoadAnimationSet(const PL_FileSpec& file, CAnimationSetObj* project)
{
    PL_FileSpec mainFile(file);
    const UT_String ext = ProjectExtension();
    // Walk and Walk.old both become Walk.vzp with the default extension, and Walk.vzp stays as it
    // is.
    if (!mainFile.HasExtension(ext)) {
        if (mainFile.GetExtension().empty())
            mainFile.AddExtension(ext);
        else
            mainFile.SetExtension(ext);
    }
    try {
        DB_FileIO::LoadFile(mainFile, project, DB_FileIO::kProjectFile, nullptr);
    } catch (const DB_Exception& e) {
        UT_MessageBox(UT_MessageHandler::kError, UT_String(), e.GetMessage(), UT_String(), UT_String(), UT_String());
        return false;
    }
    // The record holds no name: the main file is named after the project.
    if (project->Get_AnimationSet_Name().empty())
        project->Set_AnimationSet_Name(mainFile.GetName(false));
    return true;
}

// ---- single files ----

void CDatabaseManager::StoreVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                                      const AS_DopeSheetId& scene)
{
    StoreIntoTemporary(file, drawing, DB_FileIO::kVectorDrawingFile, palettes, scene);
}

void CDatabaseManager::StorePageObj(const PL_FileSpec& file, CPersistentObjBase* page, CM_PaletteList* palettes,
                                    const AS_DopeSheetId& scene)
{
    StoreIntoTemporary(file, page, DB_FileIO::kPageFile, palettes, scene);
}

void CDatabaseManager::LoadVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes)
{
    Logged([&] { DB_FileIO::LoadTaggedFile(file, drawing, DB_FileIO::kVectorDrawingFile, palettes); });
}

void CDatabaseManager::LoadPageObj(const PL_FileSpec& file, CPersistentObjBase* page, CM_PaletteList* palettes)
{
    Logged([&] { DB_FileIO::LoadTaggedFile(file, page, DB_FileIO::kPageFile, palettes); });
}

void CDatabaseManager::StoreTemplateRoot(const PL_FileSpec& file, CPersistentObjBase* root)
{
    Logged([&] { DB_FileIO::StoreDynamicFile(file, root, DB_FileIO::kCatalogFile); });
}

CPersistentObjBase* CDatabaseManager::LoadTemplateRoot(const PL_FileSpec& file)
{
    // Owns the object until its type is known. Only release() in the matching case hands it to the
    // caller; on the other ways out the pointer deletes it.
    std::unique_ptr<CPersistentObjBase> object;
    Logged([&] { object.reset(DB_FileIO::LoadDynamicFile(file, DB_FileIO::kCatalogFile)); });
    unsigned short id = 0;
    if (object && CTypeInfoRepository::FindTypeId(typeid(*object), id) && id == kCatalogRootType)
        return object.release();
    // Another class: nobody takes it, so it goes here.
    return nullptr;
}

void CDatabaseManager::LoadBitmapObj(const PL_FileSpec& file, CPersistentObjBase* drawing)
{
    if (!AS_ProjectServices::Get().LoadBitmap(file, drawing))
        LogAndThrow(UT_FormatMessage(Tr("Unable to load the image file %S").c_str(), file.GetName(true).c_str()));
}

void CDatabaseManager::StoreBitmapObj(const PL_FileSpec& file, CPersistentObjBase* drawing)
{
    if (!AS_ProjectServices::Get().SaveBitmap(file, drawing))
        LogAndThrow(UT_FormatMessage(Tr("Unable to save the image file : %S").c_str(), file.GetName(true).c_str()));
}

void CDatabaseManager::UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* drawing, bool flag)
{
    if (!AS_ProjectServices::Get().UpdateBitmapPath(file, drawing, flag))
        LogAndThrow(UT_FormatMessage(Tr("Unable to save the image file : %S").c_str(), file.GetName(true).c_str()));
}

bool CDatabaseManager::FileExists(const PL_FileSpec& file) { return file.IsValid() && file.TestAccess(false) == 0; }

// ---- save-log entries ----

void CDatabaseManager::AddDeleteDirectoryEntry(const PL_FileSpec& folder)
{
    GetSaveLog()->AddDeleteDirectoryEntry(folder);
}

void CDatabaseManager::AddDeleteFileEntry(const PL_FileSpec& file) { GetSaveLog()->AddDeleteFileEntry(file); }

void CDatabaseManager::AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    GetSaveLog()->AddDeleteCachedFileEntry(from, to);
}

void CDatabaseManager::AddMoveCachedFileEntry(const PL_FileSpec& cacheFile, const PL_FileSpec& projectFile,
                                              UT_CacheablePtrInterface* cacheable)
{
    GetSaveLog()->AddMoveCachedFileEntry(cacheFile, projectFile, cacheable);
}

void CDatabaseManager::AddRenameEntry(const PL_FileSpec& file, const PL_FileSpec& newName)
{
    GetSaveLog()->AddRenameFileEntry(file, newName);
}

// ---- logs ----

SmPtr<DB_SaveLog> CDatabaseManager::GetSaveLog() { return DB_SaveLog::GetShared(); }
SmPtr<DB_ErrorLog> CDatabaseManager::GetErrorLog() { return DB_ErrorLog::GetShared(); }
