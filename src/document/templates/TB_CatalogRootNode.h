#pragma once
// The root of one template library, stored as its catalog file (".vzc", a
// document file of file type 3: the header, then the root as a tagged
// object, type 100, with its catalog record). The item files lie beside it
// in the library folder under the items' save paths.
//
// A global library is shared by every project and every running copy of
// the program: while one copy has it unlocked, the file "<name>.lock" in its
// folder (PL_LockFile: it appears with the holder's pid and host in it, and
// the holder keeps an advisory lock on it) keeps the others out. The library
// manager unlocks a writable global library as it opens it. A lock left by
// a copy that ended (nobody holds it, and its owner on this host is gone or
// it has no owner at all) is taken over; a live holder or another host's
// owner still keeps it. A local library takes no lock file.
//
// Saving (Store on a file store) writes modified items through the running
// save log under unique names, then queues the deletion of every file the
// library used before and uses no longer (renamed, deleted and moved items);
// nothing is written or deleted before the save log is carried out.
//
// Every file the library names comes from a catalog file, a payload or a
// user: TB_SafeFileName turns it into one plain name inside the folder.

#include "core/platform/PL_FileSpecs.h"
#include "core/platform/PL_LockFile.h"
#include "core/strings/UT_String.h"
#include "document/templates/TB_CatalogNode.h"

#include <memory>
#include <set>

// Library file names. A name is safe when it is one plain component: not
// empty, no "/", "\", NUL or other control character, no leading "." (which
// also refuses "." and ".."), at most 240 UTF-8 bytes (room for the save
// log's suffixes within the system's 255).
struct TB_SafeFileName {
    static bool IsSafe(const UT_String& name);
    // name itself when safe; otherwise a safe name built from it: each
    // unsafe character becomes "_", a leading "." becomes "_", and a name
    // too long keeps its extension and the start of its stem.
    static UT_String Map(const UT_String& name);
    // folder + name when name is safe and the result lies directly in
    // folder, is not a symbolic link, and folder is set; else an empty file.
    static PL_FileSpec InFolder(const PL_FileSpec& folder, const UT_String& name);
    // The same, for a folder the caller has just found to be a folder.
    static PL_FileSpec InCheckedFolder(const PL_FileSpec& folder, const UT_String& name);
};

class TB_CatalogRootNode : public TB_CatalogNode {
public:
    static constexpr int kCurrentVersion = 64;

    // An empty global library: unlocked, version 64.
    explicit TB_CatalogRootNode(const UT_String& name);
    TB_CatalogRootNode();
    // Destroys the tree and releases the lock file.
    ~TB_CatalogRootNode() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    const TB_CatalogRootNode* GetRoot() const override { return this; }
    TB_CatalogRootNode* GetRoot() override { return this; }
    UT_String GetFullDisplayName() const override { return GetName(); }
    TB_Node* DuplicateNode() const override;
    void SaveWasSuccessfull() override;

    bool IsGlobal() const { return m_global; }
    void SetGlobal(bool global) { m_global = global; }
    bool IsLocked() const { return m_locked; }
    // Locks (true) or unlocks (false); false when another copy holds the
    // library's lock file.
    bool Lock(bool locked);
    // True while this root holds its lock file.
    bool HoldsLockFile() const { return m_lockFile.IsLocked(); }
    // The lock file's place (empty for a local library or without folder).
    PL_FileSpec GetLockFileSpec() const;

    bool GetTemplateFolder(PL_FileSpec& folder) const;
    void SetTemplateFolder(const PL_FileSpec& folder) { m_folder = folder; }

    void AddToDelList(const UT_String& name);
    const std::set<UT_String>& GetDelList() const { return m_deleteList; }
    // Queues the deletion of each file of before and of the delete list that
    // no node uses any more.
    void DeleteObsoleteFiles(const std::set<UT_String>& before) const;
    using TB_Node::GetSavePath;
    // A file in the folder for name that no node uses yet ("1" inserted
    // before the last "." while one does).
    PL_FileSpec GetSavePath(const UT_String& name) const;
    // Tells the save path search that node's save path was just set by the
    // save under way (when its search keeps an index of the paths in use).
    void NoteSavePath(const TB_Node* node) const;
    // True when the library needs no conversion or the user agrees to it.
    bool UpgradeWantedOrNotNeeded(bool ask);
    int GetStoredVersion() const { return m_storedVersion; }
    void SetStoredVersion(int version) { m_storedVersion = version; }

    // The direct child chosen as the library's cover picture, while it is
    // still there (kept by id for the session, not stored in the file).
    TB_Node* GetThumbnailSource() const;
    void SetThumbnailSource(TB_Node* node);

    // Set on the global library lying directly in a newly chosen default
    // folder; the manager leaves it out of the preferred libraries.
    bool m_defaultFolder = false;

private:
    struct SavePathIndex;
    // Whether a candidate name is free, as a walk over every node would find.
    bool IsFreeSavePath(const UT_String& candidate) const;

    std::set<UT_String> m_deleteList;
    // While the library is stored to a file, the save path searches of its
    // items share one index of the paths in use (made at the first search),
    // instead of walking the whole library for each item.
    mutable bool m_indexSavePaths = false;
    mutable std::unique_ptr<SavePathIndex> m_savePathIndex;
    // Within such a store: the folder was found to be a folder at the first
    // search, and is not looked at again for each item.
    mutable bool m_folderChecked = false;
    PL_FileSpec m_folder;
    bool m_locked = false;
    PL_LockFile m_lockFile;
    bool m_global = true;
    int m_storedVersion = kCurrentVersion;
    UT_Id m_thumbnailSource = UT_Id(0);
};
