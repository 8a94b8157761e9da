#pragma once
// A catalog of a template library: an ordered list of child nodes it owns,
// and every operation that changes a tree (add, delete, move, copy, unique
// names, search by path, nodes made from files and from drag payloads).
//
// Catalog record: uint32 child count, each child as a tagged object, then
// the node record (TB_TemplateNode.h). The children's parent pointers are
// set afterwards by the root (SetParentNode).
//
// Children are registered by id with the open project's media manager as
// they are added, and removed from it as they are deleted. Files of deleted
// items, and of items moved to another library, go on the old root's delete
// list and are deleted at its next save, never before.
//
// The command that adds a new node is made by the library's maker
// (TB_NewNodeCommandMaker), installed by the library browser; without one
// MakeNewNodeCommand gives none.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/templates/TB_TemplateNode.h"

#include <memory>
#include <vector>

class DD_DragObject;
class DD_DropMode;
class TB_VorlZaskTemplate;
class UT_Command;

// The library's item list and folder tree, as the commands hand them on
// to the library (which knows what they are).
class CAnimationSetObj;
class TB_ItemElem;
class TB_RightListCtrl;

class TB_RightListCtrlIntr {
public:
    virtual ~TB_RightListCtrlIntr();
    virtual void RefreshForRemove(const UT_Id& parentId, const UT_Id& id) = 0;
    virtual void RefreshForAdd(const UT_Id& parentId, TB_Node* node) = 0;
    virtual void RefreshForRename(const UT_Id& parentId, const UT_Id& id) = 0;
    virtual void triggerUpdate() = 0;
};

class TB_LeftTreeCtrlIntr {
public:
    virtual ~TB_LeftTreeCtrlIntr();
    virtual void SetRightPane(TB_RightListCtrl* list) = 0;
    virtual void ConnectToAnimationSet(CAnimationSetObj* project) = 0;
    virtual void CrtlSyncToRootNodes() = 0;
    // Drops the item of a catalog node; true when the pane had one.
    virtual bool RemoveTBItem(TB_Node* node, const UT_Id& id) = 0;
    // Adds an item for a catalog node under its parent's; true when the
    // parent's item was found.
    virtual bool InsertTBItem(TB_Node* node, const UT_Id& parentId) = 0;
    // A catalog got a new name: its item, the caption and the siblings' order.
    virtual void SetParentNameAndSort(TB_Node* node, const UT_Id& id) = 0;
    virtual UT_Id GetSelectedItemId() const = 0;
    virtual bool CopyToClipboard(const TB_ItemElem&) { return false; }
    virtual void Paste() {}
    virtual void RefreshForRemove(const UT_Id&, const UT_Id&) {}
    virtual void RefreshForAdd(const UT_Id&, TB_Node*) {}
    virtual void ReloadRoot() = 0;
    virtual void triggerUpdate() {}
};

class TB_CatalogNode;

// Makes the undoable command that adds a node to a catalog.
class TB_NewNodeCommandMaker {
public:
    virtual ~TB_NewNodeCommandMaker();
    virtual std::unique_ptr<UT_Command> MakeNewNodeCommand(TB_CatalogNode& catalog, std::unique_ptr<TB_Node> node,
                                                           TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                                           const UT_Id& catalogId, const UT_String& name,
                                                           const AS_DopeSheetId& scene) = 0;
    // Installs a maker (not owned; null removes it); returns the previous one.
    static TB_NewNodeCommandMaker* SetInstance(TB_NewNodeCommandMaker* maker);
    static TB_NewNodeCommandMaker* GetInstance();
};

class TB_CatalogNode : public TB_Node {
public:
    using Children = std::vector<TB_Node*>;
    using iterator = Children::iterator;
    using const_iterator = Children::const_iterator;

    // Kind codes of CreateNodeFromFile.
    enum FileKind { kUnknownKind = 0, kTemplateKind = 1, kImageKind = 2, kMovieKind = 3, kSoundKind = 4 };

    TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified);
    // A stand-in known by id, outside any library.
    TB_CatalogNode(const UT_Id& id, const UT_String& name, TB_Node* parent = nullptr);
    TB_CatalogNode();
    // Destroys every child.
    ~TB_CatalogNode() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
    unsigned long GetSize() const override { return 0; }
    TB_Node* DuplicateNode() const override;
    bool IsSomethingModified() const override;
    void SaveWasSuccessfull() override;
    void SetParentNode(TB_CatalogNode* parent) override;
    void RemoveFromOldPath(const PL_FileSpec& folder) override;
    bool IsUniqueSavePath(const UT_String& name) const override;
    bool IsUniqueSavePath(const QString& name, const QCollator& collator) const override;
    bool IsUniqueSavePath(const TB_SavePathProbe& probe) const override;
    void CollectSavePathNodes(std::vector<const TB_Node*>& nodes) const override;
    void GetAllSavePath(std::set<UT_String>& paths) const override;

    iterator Begin() { return m_children.begin(); }
    iterator End() { return m_children.end(); }
    const_iterator Begin() const { return m_children.begin(); }
    const_iterator End() const { return m_children.end(); }
    size_t GetChildCount() const { return m_children.size(); }

    // True when a child is a catalog.
    bool HasChildren() const;
    // True when a direct child has name (any case).
    bool IsPresentInVisibleList(const UT_String& name) const;
    bool IsDuplicateName(const UT_String& name) const { return IsPresentInVisibleList(name); }
    // True when node is an ancestor of this catalog.
    bool IsAParent(const TB_Node* node) const;
    // The node whose full display name is path, or null.
    TB_Node* Find(const UT_String& path);

    // The next candidate: Bird.vzt -> Bird(2).vzt -> Bird(3).vzt.
    void GetNewName(UT_String& name) const;
    // name when no child has it (any case), else the first free candidate.
    virtual UT_String GetUniqName(const UT_String& name) const;

    // Appends node unless its id is present, registers it (and a catalog's
    // subtree) with the media manager, marks this catalog modified.
    void AddChild(TB_Node* node);
    // Deletes a direct child (a catalog's children first); the position
    // after it.
    iterator DeleteChild(TB_Node* child);
    // Moves the direct child childId under the catalog targetId.
    void Move(const UT_Id& childId, const UT_Id& targetId);
    // Copies the children, last first, under destination.
    void CopyChildren(TB_CatalogNode* destination) const;
    // Loads every item below and detaches it from its file.
    void LoadAllChild();

    // A new unattached node for a file of kind (name: the file's name when
    // empty, made unique); null for an unknown kind or unreadable template.
    TB_Node* CreateNodeFromFile(const PL_FileSpec& file, int kind, const UT_String& name);
    // A new unattached node for a payload; throws std::runtime_error
    // "can't paste" when a dragged node is not in the open libraries.
    TB_Node* CreateFileNode(const UT_String& name, DD_DragObject& payload, TB_Node* source);

    // The file extension of a new entry made from payload dropped with mode
    // (over the node, null for the catalog itself). name becomes the
    // entry's name without extension; rename tells whether the new node
    // must be renamed to its unique name.
    virtual UT_String DetermineFileName(UT_String& name, DD_DragObject& payload, const DD_DropMode& mode,
                                        const TB_Node* over, bool& rename);
    // A new template entry of this catalog under name (a file name) holding
    // payload, not yet added (the caller owns it until the new-node command
    // takes it); null when the payload cannot be stored.
    virtual std::unique_ptr<TB_VorlZaskTemplate> CreateTemplate(const UT_String& name, const DD_DragObject& payload);
    // The command that adds node to the catalog of catalogId under name and
    // shows it in the two panels (either may be null). It owns node; run,
    // it gives back the command that deletes the node again. None without
    // an installed maker.
    virtual std::unique_ptr<UT_Command> MakeNewNodeCommand(std::unique_ptr<TB_Node> node, TB_RightListCtrlIntr* list,
                                                           TB_LeftTreeCtrlIntr* tree, const UT_Id& catalogId,
                                                           const UT_String& name, const AS_DopeSheetId& scene);

protected:
    // Detaches an item from its file for a move to another library.
    static void DetachFromFile(TB_Node* item, TB_CatalogRootNode* oldRoot);

    Children m_children;
};
