#pragma once
// DB_FileOperations: every file operation a save performs (renames, moves,
// copies, deletions, writes of its journal and flushes to disk) goes through
// the one current object of this class. The default performs them on the
// file system; tests install a subclass to fail or stop a save after any
// operation.
//
// Results follow the file specification's convention: 0 on success, -1 for a
// refused argument, otherwise the system error.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <string>
#include <vector>

class DB_FileOperations {
public:
    virtual ~DB_FileOperations();

    // Renames the item inside its folder (an item that is not there renames
    // "successfully" doing nothing).
    virtual int Rename(const PL_FileSpec& item, const UT_String& newName);
    // Between file systems the file is copied, flushed and then deleted.
    virtual int Move(const PL_FileSpec& from, const PL_FileSpec& to);
    virtual int Copy(const PL_FileSpec& from, const PL_FileSpec& to);
    // Files and whole folders; an item that is not there is deleted already.
    virtual int Delete(const PL_FileSpec& item);
    // Flushes a file's data, or a folder's entries, to the disk (fsync).
    virtual int Sync(const PL_FileSpec& item);
    // Creates or truncates the file, writes the bytes, flushes them to the
    // disk and closes it; any failure on the way is reported.
    virtual int WriteFile(const PL_FileSpec& file, const std::string& bytes);
    // One barrier for many items: the data of every file, then the entries
    // of every folder, are on the disk when it returns 0. Otherwise the
    // error, and failed (when given) names the item that could not be
    // flushed. Here each item goes through Sync in turn, stopping at the
    // first failure, so a subclass sees every flush; the file system's own
    // object flushes each file system the files are on once (syncfs), then
    // each folder.
    virtual int SyncAll(const std::vector<PL_FileSpec>& files, const std::vector<PL_FileSpec>& folders,
                        PL_FileSpec* failed);

    // The object every save uses.
    static DB_FileOperations& Current();
    // Installs ops (not owned); null restores the file system.
    static void SetCurrent(DB_FileOperations* ops);
};

// Flushes a file or folder to the disk directly (fsync), 0 or errno.
int DB_SyncPath(const PL_FileSpec& item);
