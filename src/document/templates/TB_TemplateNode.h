#pragma once
// The nodes of a template library: a tree of catalogs (TB_CatalogNode,
// TB_CatalogNode.h; one TB_CatalogRootNode per library, TB_CatalogRootNode.h)
// whose leaves are items (TB_TemplateNode and its kinds, TB_TemplateKinds.h).
// Every node has an id, under which the project's media manager finds it,
// a name (items carry their file extension in it) and a parent catalog; its
// full display name is the path from the library root ("Local/Animals/Bird.vzt").
//
// Node record (TB_Node::Store), in order:
//   saved name   string   only in one-file stores (undo, clipboard, drag)
//   name         string
//   id           UT_Id
//   extension    string
//   save path    string   the item file's name inside the library folder
//   node type    uint32
//   thumbnail    string   always written; read only above store version 60
//   link source  UT_Id    never written; read only above store version 10001
// A node read from a one-file store arrives modified; from a file, not.
//
// Items hold their bytes (a DD_DragDataStore) only while they are needed:
// readers load them from the item file, use them and release them unless
// the item is modified. Item record (TB_TemplateNode::Store):
//   no-data flag bool, then the data (tagged, type 50) unless set: one-file
//                stores only (a catalog file keeps the bytes in the item file)
//   version id   UT_Id, then its set flag (bool): never written; read only at
//                store version 10002 and above
//   node record
//
// Names come from files and from users: every file a library writes or
// deletes goes through TB_SafeFileName (TB_CatalogRootNode.h), which keeps
// it one plain name inside the library folder.
//
// The in-memory constructor taking an id serves stand-ins that hold no
// library (drops of a node known by id alone).

#include "core/base/UT_Id.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
// Complete here: stand-ins built through the inherited constructors destroy
// the bytes they own.
#include "document/payloads/DD_DragDataStore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QCollator;
class QCollatorSortKey;
class QString;
class CPersistentStore;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragObject;
class TB_CatalogNode;
class TB_CatalogRootNode;

// One question of a save path search: is name in use (as the collator
// compares) by a node of the library? When the collator's equality is plain
// case folding (the C locale), foldedHash is the hash of the folded name:
// a node whose folded path hashes apart cannot be equal and is passed
// without asking the collator. In other locales, key is the collator's sort
// key of the name (keys are equal when the collator finds the strings equal)
// and keyEpoch names the collator's locale; a node whose key differs is
// passed. Every other answer is still the collator's.
struct TB_SavePathProbe {
    const QString& name;
    const QCollator& collator;
    bool folded = false;
    uint64_t foldedHash = 0;
    const QCollatorSortKey* key = nullptr;
    uint64_t keyEpoch = 0;
    // The hash of text folded unit by unit as a case-insensitive comparison
    // of the C locale folds it (a surrogate pair folded as one character).
    static uint64_t FoldedHash(const unsigned short* text, size_t length);
    // Whether collator compares by that folding alone: the C locale's.
    static bool ComparesByFolding(const QCollator& collator);
    // For a case-insensitive collator of a locale other than C whose sort
    // keys are equal wherever it finds strings equal (checked once per
    // locale on a table of names): a number for that locale, changed
    // whenever the locale differs from the last one asked (the keys nodes
    // keep are of it). 0 for any other collator: no keys.
    static uint64_t KeyEpoch(const QCollator& collator);
    // Whether text is printable ASCII alone (U+0020 to U+007E).
    static bool IsPlainText(const unsigned short* text, size_t length);
    // For a case-insensitive English collator (which KeyEpoch keys): two
    // names of printable ASCII are equal to it only when their folding is,
    // so such names may be passed by their folded hashes as in the C
    // locale, and only other names need sort keys. False for any other
    // collator, or should a table of names say otherwise.
    static bool FoldsPlainText(const QCollator& collator);
};

class TB_Node : public CPersistentObjBase {
public:
    enum NodeType : uint32_t {
        kUnknown = 0,
        kImageFile = 0xE822,
        kSoundFile = 0xE823,
        kTemplateFile = 0xE825,
        kMovieFile = 0xE826,
        kCatalog = 0xE833
    };

    // A node of a library: empty saved name, save path and thumbnail path,
    // the extension taken from name, a new id, no link source.
    TB_Node(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified);
    // A stand-in known by id, outside any library.
    TB_Node(const UT_Id& id, const UT_String& name, TB_Node* parent = nullptr);
    // For loading.
    TB_Node();
    TB_Node(const TB_Node&) = delete;
    TB_Node& operator=(const TB_Node&) = delete;
    ~TB_Node() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // A new descriptor of the node's kind (the caller owns it), or null.
    virtual DD_DragFileDescriptor* CreateDragFileDescriptor() const;
    // A new drag file carrying the id and the name.
    virtual DD_DragFile* ConvertToDragFile() const;
    virtual UT_String GetArtistName() const;
    virtual UT_String GetCopyright() const;
    virtual unsigned long GetSize() const;
    // A new unattached node of the same kind, same parent pointer and name;
    // null when it cannot be made.
    virtual TB_Node* DuplicateNode() const;
    virtual const TB_CatalogRootNode* GetRoot() const;
    virtual TB_CatalogRootNode* GetRoot();
    // The parent's full display name, "/" and this node's name; a node
    // without parent gives its name alone.
    virtual UT_String GetFullDisplayName() const;
    virtual bool IsSomethingModified() const;
    // Clears the modified flag and records the name as saved.
    virtual void SaveWasSuccessfull();
    virtual void SetParentNode(TB_CatalogNode* parent);
    // Deletes this node's file below folder at its display path (the root's
    // name dropped); a catalog applies it to each child.
    virtual void RemoveFromOldPath(const PL_FileSpec& folder);
    // The item file: the library folder with the save path added (the folder
    // alone without save path).
    virtual PL_FileSpec GetFileName() const;
    // The item file's path from names alone, the disk not looked at (no
    // check of the folder, nor of a link in its place); empty without a
    // library folder or a save path.
    PL_FileSpec GetNamedFile() const;
    // The thumbnail as a file; empty without one.
    virtual PL_FileSpec GetThumbnailFile() const;
    // A new payload carrying this node (the caller owns it).
    virtual DD_DragObject* ConvertToDragObject() const;
    // True when name differs (any case) from the save path.
    virtual bool IsUniqueSavePath(const UT_String& name) const;
    // The same, with the comparison UT_CompareNoCase makes done by one
    // collator for a whole walk of the library (making a collator costs
    // far more than comparing): name is the name as text, collator a
    // case-insensitive one of the default locale.
    virtual bool IsUniqueSavePath(const QString& name, const QCollator& collator) const;
    // The same for one probe: hashes first when the probe has one.
    virtual bool IsUniqueSavePath(const TB_SavePathProbe& probe) const;
    // Adds every node whose save path IsUniqueSavePath compares: an item
    // itself, a catalog the items below it.
    virtual void CollectSavePathNodes(std::vector<const TB_Node*>& nodes) const;
    // The save path's folded hash (TB_SavePathProbe::FoldedHash), kept.
    uint64_t GetFoldedSavePathHash() const;
    // The save path's sort key by collator, kept for the locale of epoch.
    const QCollatorSortKey& GetSavePathKey(const QCollator& collator, uint64_t epoch) const;
    // Counts every change of any node's save path, so that a search index
    // over save paths sees when it went stale.
    static uint64_t SavePathChanges() { return s_savePathChanges.load(std::memory_order_relaxed); }
    // Adds the save path and thumbnail path when the save path is set.
    virtual void GetAllSavePath(std::set<UT_String>& paths) const;
    // The text after the last "." of the name given at construction.
    virtual UT_String GetFileExtension() const { return m_extension; }

    const UT_Id& GetId() const { return m_id; }
    UT_String GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    TB_Node* GetParent() const { return m_parent; }
    // The parent when it is a catalog.
    TB_CatalogNode* GetParentCatalog() const;
    NodeType GetFileType() const { return m_type; }
    const UT_String& GetSavePath() const { return m_savePath; }
    void SetSavePath(const UT_String& path)
    {
        m_savePath = path;
        m_savePathHashKnown = false;
        m_savePathKeyEpoch = 0;
        s_savePathChanges.fetch_add(1, std::memory_order_relaxed);
    }
    const UT_String& GetThumbnailSavePath() const { return m_thumbnailPath; }
    void SetThumbnailSavePath(const UT_String& path) { m_thumbnailPath = path; }
    const UT_String& GetSavedName() const { return m_savedName; }
    const UT_Id& GetLinkSrcId() const { return m_linkSource; }
    void SetLinkSrcId(const UT_Id& id) { m_linkSource = id; }
    void SetModif(bool modified) { m_modified = modified; }
    bool IsModif() const { return m_modified; }
    // The locked flag of the node's root (false outside a library).
    bool IsLocked() const;
    bool IsCatalog() const { return m_type == kCatalog; }
    // The text after the last "." becomes the extension; a name without "."
    // leaves it as it is.
    void SetFileExtension(const UT_String& name);
    // Renames (an item keeps its extension); false when the name is the
    // same ignoring case.
    bool Rename(const UT_String& name);
    // The name changed since the last save.
    bool IsRename() const;
    UT_String GetFileTypeAsString() const;
    static UT_String GetFileTypeAsString(NodeType type);

    // A node for a file on disk, chosen by its extension (template, sound,
    // "swf" movie, image), made by catalog's CreateNodeFromFile and not
    // attached; null for any other file.
    static TB_Node* BuildNode(const PL_FileSpec& file, TB_CatalogNode* catalog);

protected:
    TB_Node* m_parent = nullptr; // not owned
    UT_String m_name;
    UT_String m_savedName;
    // m_savedName was empty before a rename set it: renaming back to it
    // empties it again, so that a rename and its undo leave the node as it was.
    bool m_savedNameFromRename = false;
    UT_String m_savePath;
    // The save path as text for the collator, and the path it was made of:
    // remade when the path changed since.
    mutable UT_String m_savePathTextOf;
    mutable std::shared_ptr<const QString> m_savePathText;
    // The folded save path's hash (TB_SavePathProbe), made when first asked;
    // forgotten whenever the save path is set.
    mutable uint64_t m_savePathHash = 0;
    mutable bool m_savePathHashKnown = false;
    // The save path's sort key under the locale of m_savePathKeyEpoch (0:
    // none), made when first asked; forgotten whenever the path is set.
    mutable std::shared_ptr<const QCollatorSortKey> m_savePathKey;
    mutable uint64_t m_savePathKeyEpoch = 0;
    static inline std::atomic<uint64_t> s_savePathChanges{0};
    UT_String m_thumbnailPath;
    UT_String m_extension;
    UT_Id m_id;
    UT_Id m_linkSource = UT_Id(0);
    NodeType m_type = kUnknown;
    mutable bool m_modified = false;
};

// Finds a node by id.
struct NodeEqual {
    explicit NodeEqual(const UT_Id& id) : m_id(id) {}
    bool operator()(const TB_Node* node) const { return node && node->GetId() == m_id; }
    UT_Id m_id;
};

class TB_TemplateNode : public TB_Node {
public:
    using TB_Node::TB_Node;
    TB_TemplateNode();
    TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified);
    // Holding the bytes of file (read whole).
    TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, const PL_FileSpec& file,
                    bool modified);
    // Holding a copy of data.
    TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragDataStore* data,
                    bool modified);
    // A copy of the library node the drag file names (size, bytes, version
    // id; its id becomes the link source). Nothing is copied when the node
    // is not among the open project's libraries.
    TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragFile* file,
                    bool modified);
    ~TB_TemplateNode() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void SaveWasSuccessfull() override;
    unsigned long GetSize() const override;

    // Loads the bytes from the item file unless they are in memory or a
    // load failed before.
    virtual void AutoLoadFromFile() const;
    // A copy of the bytes (the caller owns it), or null.
    virtual DD_DragDataStore* GetDataStore() const;
    // Replaces the bytes: new version id, modified.
    virtual void UpdateDataStore(const DD_DragDataStore* data);
    // Writes the bytes to file; a failure is shown as a warning and thrown.
    virtual void SaveTemplateToDisk(const PL_FileSpec& file) const;
    virtual bool LoadTemplateFromDisk(const PL_FileSpec& file);
    // Reads length bytes from the file's start.
    bool LoadTemplateFromDisk(const PL_FileSpec& file, unsigned long length);

    void AutoLoadProperties() const;
    void ReleaseIfNotModified() const;
    // A copy of the raw bytes (array delete by the caller), or null.
    virtual unsigned char* CloneFileBuffer() const;
    // The id of the entry's current content (drawings made from it remember
    // it); 0 for an entry that keeps none.
    virtual UT_Id GetVersionId() const { return m_versionId; }
    void SetVersionId(const UT_Id& id);
    void UpdateVersionId();
    bool IsVersionIdSet() const { return m_versionIdSet; }
    long GetModifTime() const { return m_modifTime; }
    // Marks the entry as one that could not be loaded.
    virtual void FailToLoad() const { m_failedToLoad = true; }
    bool HasFailToLoad() const { return m_failedToLoad; }
    bool HasFailedToLoad() const { return m_failedToLoad; }
    bool ArePropertiesLoaded() const { return m_propertiesLoaded; }
    // True while the bytes are in memory.
    bool HoldsData() const { return m_data != nullptr; }
    void SetOrigFile(const PL_FileSpec& file) { m_origFile = file; }
    // The item file when saved, else the file the bytes came from.
    virtual PL_FileSpec GetOrigFile() const;

protected:
    // The bytes in memory (null when not loaded); not a copy.
    const DD_DragDataStore* PeekData() const { return m_data.get(); }
    void SetData(std::unique_ptr<DD_DragDataStore> data) const;
    // The copy part of the drag-file constructor.
    void CopyFrom(const TB_TemplateNode& source);

private:
    void storeInCatalogFile(CPersistentStore& store) const;

    mutable std::unique_ptr<DD_DragDataStore> m_data;
    mutable bool m_propertiesLoaded = false;
    mutable bool m_failedToLoad = false;
    mutable uint32_t m_size = 0;
    mutable long m_modifTime = 0;
    UT_Id m_versionId = UT_Id(0);
    bool m_versionIdSet = false;
    mutable PL_FileSpec m_origFile;
};

// The one library manager of the process: the open libraries (the
// project's local one, the default global one, the preferred and newly
// opened ones, in that order), the hidden shipped ones, where they live,
// when they are written and whether anything changed. Every node of an
// open library is registered by id in the open project's media manager.
// Each folder it opens is announced to the folder listener (the drop path
// guard, installed by the library browser).
class TB_TemplateMgr {
public:
    using RootList = std::vector<TB_CatalogRootNode*>;
    using FolderListener = void (*)(const UT_String& folder);

    TB_TemplateMgr();
    TB_TemplateMgr(const TB_TemplateMgr&) = delete;
    TB_TemplateMgr& operator=(const TB_TemplateMgr&) = delete;
    // Deletes every library as Clear does.
    virtual ~TB_TemplateMgr();

    // The manager: the installed one, else one made on first use that lives
    // until the process ends.
    static TB_TemplateMgr* GetInstance();
    // Installs a manager (not owned; test doubles); null returns to the
    // process's own one.
    static void SetInstance(TB_TemplateMgr* manager);
    static void SetFolderListener(FolderListener listener);

    // Deletes every library of both lists; writes nothing, unregisters nothing.
    virtual void Clear();
    // Sets up the project's local library (local) or the default global one.
    virtual void SetRootNode(const UT_String& name, bool local);
    // Opens the libraries listed in the preferences; returns their count.
    virtual int LoadPreferedGlobals();
    // Opens the shipped resource libraries and the listed ones.
    virtual void LoadGlobals();
    // Reads a library file (completing or undoing a save of it that was
    // interrupted). A registered writable library takes its lock file; when
    // another running copy holds it, the library opens read-only and the
    // user is told.
    virtual TB_CatalogRootNode* OpenGlobalRootNode(const PL_FileSpec& file, bool insert, bool hidden,
                                                   bool readOnly);
    // An empty writable global library registered in the open list (holding
    // its lock file); nothing is written.
    virtual TB_CatalogRootNode* NewGlobalRootNode(const PL_FileSpec& file, const UT_String& name);
    virtual bool DeleteRootNode(TB_CatalogRootNode* root);
    // The library read again from its file (appended to the open list);
    // null, keeping root, when it cannot be read.
    virtual TB_CatalogRootNode* ReloadRootNode(TB_CatalogRootNode* root);
    // An open library lives in the folder that holds file.
    virtual bool IsTemplateLoaded(const PL_FileSpec& file) const;
    // A library of either list has exactly this file path.
    virtual bool IsRootNodeLoaded(const PL_FileSpec& file) const;
    // The local library folder (project root + "Templates") or the default
    // global library folder; true when its base folder exists.
    virtual bool GetTemplateFolder(PL_FileSpec& folder, bool local) const;
    // Queues every writable library (only global ones with globalsOnly) as
    // new files of the shared save log and rewrites the preferred list;
    // failures go to the error log. With ask, libraries of an older version
    // first ask to be converted. A library whose folder cannot be used is
    // reported and left out; the rest is still written. When no save holds
    // the log, the save is committed here.
    virtual void SaveTemplates(bool globalsOnly, bool ask);
    // Marks the libraries the last SaveTemplates wrote as saved: one it left
    // out (an older version not converted, a folder that cannot be used)
    // keeps its changes, and nothing counts as saved after a save it
    // committed itself failed.
    virtual void SaveWasSuccessfull(bool globalsOnly);
    virtual bool IsSomethingModified() const;
    virtual bool AreGlobalsTemplateModified() const;
    virtual bool IsGlobalTemplateListModified() const;
    // The node for a catalog path of an older project ("Local/A/B/file"),
    // rebuilt from the file the older layout kept; null when it cannot be.
    virtual TB_Node* TryRecover(const UT_String& path, bool local) const;
    // "Catalog 1", "Catalog 2", ... for the life of the process.
    virtual UT_String GetNextCatalogName();

    const RootList& GetRootList() const { return m_roots; }
    const RootList& GetHiddenList() const { return m_hidden; }

protected:
    void InsertRootNode(TB_CatalogRootNode* root, const PL_FileSpec& file, bool hidden);
    void InsertNode(TB_CatalogRootNode* root, const UT_String& savePath, bool hidden);
    static void InsertNodeToMap(TB_CatalogNode* catalog);
    static void RemoveNodeFromMap(TB_CatalogNode* catalog);

private:
    void Clear_priv();
    void SetRootNode_priv(const UT_String& name, bool local);
    void SaveTemplates_priv(bool globalsOnly, bool ask);
    void LoadCataloglist_priv(const std::vector<UT_String>& paths, bool hidden, bool readOnly);
    // The folder of a library, assigned from the default of its kind when it
    // has none; false when neither is known.
    bool ResolveFolder(TB_CatalogRootNode* root, PL_FileSpec& folder) const;
    static void Announce(const PL_FileSpec& folder);

    RootList m_roots;
    RootList m_hidden;
    // Of the last SaveTemplates: the libraries it could not write (they keep
    // their changes), and whether the save it committed itself failed.
    std::set<UT_Id> m_unwritten;
    bool m_commitFailed = false;
};
