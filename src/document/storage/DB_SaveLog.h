#pragma once
// DB_SaveLog: one save of a project as a transaction. While the project is
// stored nothing replaces an existing file: new content goes into temporaries
// ("<name>.new" beside the target) and every rename, deletion and cache move
// is queued. Execute() then
//   1. refuses the whole save (deleting only the temporaries) when the log
//      was marked failed, a file is missing or cannot be deleted, or a
//      temporary cannot be flushed to disk;
//   2. flushes the temporaries and their folders to disk, all together as
//      one barrier (DB_FileOperations::SyncAll), and writes a journal of the
//      queued operations ("SaveLog.journal" in the project folder), on disk
//      before anything is renamed;
//   3. performs the operations, each yielding its inverse; when one fails
//      the inverses run in reverse order, so the folder is as before; after
//      the last one, one more barrier flushes the copies and every folder
//      touched;
//   4. on success deletes the parked old files ("<name>.deleted"), then the
//      journal.
// Before step 2 the files a save takes from the cache are copied into the
// project folder as temporaries, and the files it moves out to the cache are
// copied there and parked in the folder, so the journal names only the
// folder's own files and a crashed save never needs the cache.
// A folder inside the journal's folder that is empty when the save first
// writes a file into it (a new scene's drawings, a Save As into a new
// folder) is filled under a temporary name instead: its files are written
// under their own names into "<folder>.new", which is journalled as one new
// file replacing the parked empty folder. Thousands of files then take one
// rename. A folder that is no longer empty when the log is performed, or
// that another entry names a file in, goes back to the plain way (each file
// beside its target) before anything is flushed.
// A save may also write into folders outside the journal's folder (a global
// template library lies anywhere): the entries of each such folder get a
// journal of their own in it, written after the main one and deleted before
// it, so each folder is completed or undone by itself when it is opened.
// A save interrupted between step 2 and the end (a crash) is completed when
// the folder is next opened: Recover() finishes the queued operations (all
// new files were on disk before the first rename), or undoes them when one
// cannot be finished. Without a journal it only removes stray temporaries
// and gives parked files their names back (a "<name>.new" folder is a
// temporary too).
//
// Every file operation goes through DB_FileOperations::Current().

#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <cstdint>
#include <deque>
#include <list>
#include <atomic>
#include <thread>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class UT_CacheablePtrInterface;

class DB_SaveLog {
public:
    class Entries {
    public:
        class Entry {
        public:
            enum Operation : int32_t {
                kRename = 0,
                kNewFile = 1,        // temporary -> target
                kRenameFile = 3,     // file -> new name
                kRestoreParked = 4,  // parked name -> former name
                kPark = 5,           // file -> file.deleted
                kRenameTemporary = 6,// temporary -> target
                kUncreate = 7,       // target -> target.new
                kDeleteFile = 8,     // file -> file.deleted
                kDeleteDirectory = 9,// folder -> folder.deleted; a failure counts as done
                kMoveCachedFile = 10,// copy cache file -> project file unless it exists
                kDeleteCachedFile = 11 // move first -> second
            };

            Entry() = default;
            Entry(Operation op, const PL_FileSpec& first, const PL_FileSpec& second,
                  UT_CacheablePtrInterface* cacheable = nullptr);

            bool operator==(const Entry& other) const;

            // Performs the entry. On success fills inverse and returns true;
            // performed tells whether anything was done that must be undone
            // (a refused folder deletion and a skipped cache copy undo
            // nothing). On failure writes the message.
            bool Execute(Entry& inverse, bool& performed, UT_String& message) const;
            // The entry as it is performed: parks and un-creations get the
            // name they rename to as second file.
            Entry Resolved() const;
            // The inverse of the performed entry.
            Entry Inverse() const;
            // True for the operations whose first file is a temporary or
            // parked file to delete after the run (1, 4 and 6).
            bool HoldsTemporary() const;

            Operation m_operation = kRename;
            PL_FileSpec m_first;
            PL_FileSpec m_second;
            UT_CacheablePtrInterface* m_cacheable = nullptr;
        };

        using List = std::list<Entry>;

        // Performs every operation-11 entry, then every other one, in list
        // order; each inverse goes to the front of undo. Stops at the first
        // failure. done[i] is set for each entry (in list order) performed.
        bool Execute(Entries& undo, std::vector<bool>& done, UT_String& message) const;
        // Deletes the first file of every entry from position n on whose
        // operation is 1, 4 or 6.
        void DeleteTemporaryFile(size_t n) const;

        List m_list;
    };

    DB_SaveLog();
    DB_SaveLog(const DB_SaveLog&) = delete;
    DB_SaveLog& operator=(const DB_SaveLog&) = delete;
    // Performs the entries still queued.
    ~DB_SaveLog();

    // The file to write instead of target (target + ".new", or target's
    // name inside "<folder>.new" when its folder is filled from empty);
    // queues the deletion of an existing target first. The reference stays
    // valid until the next call.
    const PL_FileSpec& AddNewFileEntry(const PL_FileSpec& target);
    // Queues the rename of file to newName; an existing newName is parked
    // first and deleted with the other parked files. 0, or the access error
    // of newName when it does not exist.
    int AddRenameFileEntry(const PL_FileSpec& file, const PL_FileSpec& newName);
    // Queue a deletion once (an equal entry queued already is kept alone).
    void AddDeleteFileEntry(const PL_FileSpec& file);
    void AddDeleteDirectoryEntry(const PL_FileSpec& folder);
    // Queues the copy of a cache file into the project. A project file of
    // other bytes is parked first (deleted after a successful save, given
    // back by a rollback); one of the same bytes is kept as it is.
    void AddMoveCachedFileEntry(const PL_FileSpec& cacheFile, const PL_FileSpec& projectFile,
                                UT_CacheablePtrInterface* cacheable);
    void AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);

    // Performs the log; true on success. GetMessage() holds the failure.
    bool Execute();

    void SetFailed(bool failed) { m_failed = failed; }
    bool IsFailed() const { return m_failed; }
    const UT_String& GetMessage() const { return m_message; }
    const Entries::List& GetEntries() const { return m_entries.m_list; }
    bool IsEmpty() const { return m_entries.m_list.empty(); }
    // True when file is the temporary of a queued new file.
    bool IsTemporary(const PL_FileSpec& file) const;

    // The folder that holds the journal while the log runs; by default the
    // folder of the first new file's target (the project's main file).
    void SetJournalFolder(const PL_FileSpec& folder) { m_journalFolder = folder; }
    PL_FileSpec GetJournalFolder() const;
    static const char* JournalName() { return "SaveLog.journal"; }
    // Entries whose files lie in folder (and in no deeper folder added) are
    // journalled in folder itself: a library folder, which is recovered
    // when the library is opened, not when the project is. Entries outside
    // every folder the log knows are journalled in the folder of their file.
    void AddJournalFolder(const PL_FileSpec& folder);

    // Completes or undoes a save of folder that was interrupted; also clears
    // stray temporaries when mainFile (when given) is missing or has a ".new"
    // or ".deleted" companion: in the whole tree under folder, or, with
    // wholeTree false (a folder the program does not own, such as a library
    // kept among the user's files), only mainFile's own. True when the
    // folder is in a complete state (or nothing was to do); false with
    // message when it could not be. A save that needs files outside the
    // folder which are gone, both to be completed and to be undone, is left
    // untouched, journal included.
    static bool Recover(const PL_FileSpec& folder, const PL_FileSpec& mainFile, UT_String* message = nullptr,
                        bool wholeTree = true);
    // True when a save of folder was interrupted there: its journal, or a
    // parked or temporary companion of mainFile, is left.
    static bool Interrupted(const PL_FileSpec& folder, const PL_FileSpec& mainFile);

    // The one live log: an owning handle, created when none lives. The log
    // lives as long as some operation holds a handle.
    static SmPtr<DB_SaveLog> GetShared();
    // The live log, or null; creates nothing.
    static DB_SaveLog* GetLive();
    // Marks the live log failed when file is one of its temporaries (a write
    // of it failed).
    static void NoteWriteFailure(const PL_FileSpec& file);

private:
    void failAndClear();
    bool performAll();
    // Makes every file the save takes from outside the journal's folder a
    // temporary inside it, and copies every file the save moves out before
    // the journal is written: the journal then names only the folder.
    bool stageOutsideFiles(std::vector<std::pair<UT_CacheablePtrInterface*, PL_FileSpec>>& adopted,
                           std::vector<PL_FileSpec>& copiedOut);

    // Whether a new file's target is there (to park it first). A folder is
    // listed once many of its targets were asked about: a save of thousands
    // of files then reads each folder instead of looking up each name.
    // path: the target's UTF-8 path.
    bool targetExists(const PL_FileSpec& target, const std::string& path);
    struct TargetFolder {
        size_t asked = 0;
        bool listed = false;
        bool readable = false;
        std::unordered_map<std::string, unsigned char> names; // name -> kind (dirent type)
    };
    std::unordered_map<std::string, TargetFolder> m_targetFolders;

    // A folder filled from empty: the names of the files written into its
    // temporary ("<folder>.new"), in queue order. The names are kept one
    // after another in one string, not as a path each: thousands of small
    // blocks freed after the save would sit between the blocks the save
    // keeps, and the next allocations of that size (a project opened
    // later) would be scattered over the whole heap, slow to walk.
    struct NewFolder {
        PL_FileSpec folder;
        PL_FileSpec temporary;
        UT_String names;
        std::vector<size_t> ends; // where each name ends in names
        bool active = true;       // false once its files went beside their targets

        size_t Count() const { return ends.size(); }
        UT_String Name(size_t i) const;
        // The file's path in the temporary, or (inFolder) in the folder.
        PL_FileSpec File(size_t i, bool inFolder = false) const;
    };
    // The last file handed out in a filled folder.
    PL_FileSpec m_handedOut;
    // The temporary to write target into when its folder is filled from
    // empty; null otherwise. Decided at the first file of each folder.
    const PL_FileSpec* newFolderFile(const PL_FileSpec& target, const std::string& path);
    long startNewFolder(const std::string& folder, const PL_FileSpec& target);
    // Before the flush: keeps the folders still empty and named by no other
    // entry; the files of any other go beside their targets. False (with the
    // message) when a file cannot be moved.
    bool settleNewFolders();
    bool unfoldNewFolder(NewFolder& nf);
    // Every file of an active folder is in its temporary, as a plain file.
    bool newFolderComplete(const NewFolder& nf) const;
    // The active folder whose temporary is path; null for any other path.
    const NewFolder* activeNewFolderAt(const std::string& temporaryPath) const;
    std::deque<NewFolder> m_newFolders;
    std::unordered_map<std::string, long> m_folderRoute;      // folder -> index in m_newFolders, or -1
    std::unordered_map<std::string, size_t> m_newFolderTemps; // temporary's path -> index
    void clearNewFolders();

    // One journal of a save: its folder, the entries it names in the order
    // they are performed, and the file once written.
    struct JournalGroup {
        PL_FileSpec folder;
        std::vector<const Entries::Entry*> order;
        PL_FileSpec journal;
    };
    // The queued entries shared out among the journals, in the order the
    // journals are written (outer folders first); empty without a journal.
    std::vector<JournalGroup> journalGroups() const;
    std::vector<PL_FileSpec> m_journalFolders;

    Entries m_entries;
    // The deletions queued (operation, file), each once.
    std::set<std::pair<int, PL_FileSpec>> m_queuedDeletions;
    // Write-back of the temporaries written so far, started on a thread of
    // its own every hundred or so new files (none while one still runs):
    // the disk works while the next files are written, and the flush before
    // the renames then finds most of them there.
    size_t m_newFiles = 0;
    std::thread m_writeBack;
    std::atomic<bool> m_writeBackRunning{false};
    void startWriteBack(const PL_FileSpec& folder);
    void joinWriteBack();
    UT_String m_message;
    bool m_failed = false;
    PL_FileSpec m_journalFolder;
};
