#pragma once
// CDatabaseManager: the one way from the document to the disk. Stores and
// loads whole projects, single drawings, pages, bitmaps and library
// catalogs, and queues file operations on the shared save log. Every
// failure ends up as a message in the error log.
//
// A project folder ("<name>.vzpd") holds the main file "<name>.vzp" (header
// with file type 0, then the project record), one "Scene-%03d" folder per
// scene with the configured sub-folders ("Bitmap", "Drawing", ...), and the
// "Sound" folder of the project.
//
// StoreAnimationSet writes only temporaries and queues the rest; the caller
// performs the save log afterwards. A store that fails marks the save log
// failed, deletes its temporaries at once and removes the folders it made,
// so the folder is as it was whatever the caller does next.

#include "core/base/AS_DopeSheetId.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_SharedPtr.h"

class CAnimationSetObj;
class CM_PaletteList;
class CPersistentObjBase;
class DB_ErrorLog;
class DB_SaveLog;
class UT_CacheablePtrInterface;

class CDatabaseManager {
public:
    // ---- whole project ----
    static bool StoreAnimationSet(const PL_FileSpec& folder, CAnimationSetObj* project);
    // Gives the file the project extension; shows a failure's message and
    // returns false.
    static bool LoadAnimationSet(const PL_FileSpec& file, CAnimationSetObj* project);

    // ---- single files (a failure goes to the error log and is thrown on) ----
    // Vector drawings (file type 1) and pages (file type 4) are written into
    // the save log's temporary of the file.
    static void StoreVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                               const AS_DopeSheetId& scene);
    static void StorePageObj(const PL_FileSpec& file, CPersistentObjBase* page, CM_PaletteList* palettes,
                             const AS_DopeSheetId& scene);
    static void LoadVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes);
    static void LoadPageObj(const PL_FileSpec& file, CPersistentObjBase* page, CM_PaletteList* palettes);
    // Library catalogs (file type 3), written straight into the file.
    static void StoreTemplateRoot(const PL_FileSpec& file, CPersistentObjBase* root);
    // The catalog root read from the file (the caller owns it); null when
    // the file holds an object of another class (that object is deleted).
    static CPersistentObjBase* LoadTemplateRoot(const PL_FileSpec& file);
    // Bitmap drawings through their bitmap payload.
    static void LoadBitmapObj(const PL_FileSpec& file, CPersistentObjBase* drawing);
    static void StoreBitmapObj(const PL_FileSpec& file, CPersistentObjBase* drawing);
    static void UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* drawing, bool flag);
    static bool FileExists(const PL_FileSpec& file);

    // ---- save-log entries (performed at once when no save holds the log) ----
    static void AddDeleteDirectoryEntry(const PL_FileSpec& folder);
    static void AddDeleteFileEntry(const PL_FileSpec& file);
    static void AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);
    static void AddMoveCachedFileEntry(const PL_FileSpec& cacheFile, const PL_FileSpec& projectFile,
                                       UT_CacheablePtrInterface* cacheable);
    static void AddRenameEntry(const PL_FileSpec& file, const PL_FileSpec& newName);

    // ---- logs ----
    static SmPtr<DB_SaveLog> GetSaveLog();
    static SmPtr<DB_ErrorLog> GetErrorLog();
};
