#pragma once
// DB_FileIO: the header of every document file (project main file, vector
// drawing, library catalog, page) and the six ways such a file's body is
// written and read. Each call opens its own DB_File and CPersistentStore and
// closes both before it returns, also when an exception leaves.
//
// Header, no padding:
//   signature   "VorlZaskTechnologiesInc " and a NUL (25 bytes)
//   version     the store's file version in decimal digits and a NUL
//   file type   int32 (FileType)
//   system flag one byte, 1 when written; absent in versions 30 and 31
// so a file written today starts with 33 header bytes.
//
// Every failure throws DB_Exception. Writes are checked to the end: a failed
// write, flush or close of the file throws, and when the file is a temporary
// of the live save log, that save is marked failed so it renames nothing.

#include "core/base/AS_DopeSheetId.h"
#include "core/platform/PL_FileSpecs.h"

#include <cstdint>

class CM_PaletteList;
class CPersistentObjBase;
class CPersistentStore;

class DB_FileIO {
public:
    enum FileType : int32_t { kProjectFile = 0, kVectorDrawingFile = 1, kCatalogFile = 3, kPageFile = 4 };

    static constexpr char kSignature[] = "VorlZaskTechnologiesInc ";
    static constexpr unsigned kSignatureBytes = 25; // with its NUL

    static void WriteHeader(CPersistentStore& store, FileType type);
    // Checks the header and sets the store's file version and system flag.
    static void ParseHeader(CPersistentStore& store, FileType type);

    // Header, then the object's record without a type id (the main file).
    static void StoreFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
                          CM_PaletteList* palettes);
    static void LoadFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
                         CM_PaletteList* palettes);
    // Header, then the object as a tagged object (drawings and pages). A
    // non-zero version replaces the current one (the header carries it too).
    static void StoreTaggedFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
                                const AS_DopeSheetId& scene, CM_PaletteList* palettes, int version);
    static void LoadTaggedFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
                               CM_PaletteList* palettes);
    // Header, then the object as a tagged object, no colour context (catalogs).
    static void StoreDynamicFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type);
    // A new object of the stored class; the caller owns it. An interrupted
    // save of the file's folder is recovered first (DB_SaveLog::Recover).
    static CPersistentObjBase* LoadDynamicFile(const PL_FileSpec& file, FileType type);

    // The id of the open project's current scene, written into the colour
    // context of the main file and of tagged files; the project installs the
    // source when it opens (-1 without one).
    using CurrentSceneSource = AS_DopeSheetId (*)();
    static void SetCurrentSceneSource(CurrentSceneSource source);
    static AS_DopeSheetId CurrentSceneId();
};
