#pragma once
// What the document needs of the template library's entries: a node with an
// id, a name and a parent (its full display name is the path from the
// library root, "Local/..." or "Global/..."), template nodes that hold a
// file's bytes and can describe their template for a drop, and the library
// manager's recovery of a node the project no longer finds. The library
// itself derives from these classes and installs its manager.

#include "core/base/UT_Id.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

class DD_DragFileDescriptor;

class TB_Node {
public:
    TB_Node(const UT_Id& id, const UT_String& name, TB_Node* parent = nullptr);
    TB_Node(const TB_Node&) = delete;
    TB_Node& operator=(const TB_Node&) = delete;
    virtual ~TB_Node();

    const UT_Id& GetId() const { return m_id; }
    UT_String GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    TB_Node* GetParent() const { return m_parent; }
    // The parent's full display name, "/" and this node's name; a node
    // without parent gives its name alone.
    virtual UT_String GetFullDisplayName() const;

private:
    UT_Id m_id;
    UT_String m_name;
    TB_Node* m_parent; // not owned
};

class TB_TemplateNode : public TB_Node {
public:
    using TB_Node::TB_Node;

    // A copy of the entry's file content (array delete by the caller), or null.
    virtual unsigned char* CloneFileBuffer() const;
    virtual unsigned long GetSize() const;
    // The text after the last "." of the entry's file name.
    virtual UT_String GetFileExtension() const;
    // A new descriptor of the entry's template (the caller owns it), or null.
    virtual DD_DragFileDescriptor* CreateDragFileDescriptor() const;
    // The id of the entry's current content (drawings made from it remember
    // it); 0 for an entry that keeps none.
    virtual UT_Id GetVersionId() const;
    // The file the entry keeps (invalid when it keeps none).
    virtual PL_FileSpec GetOrigFile() const;
    // Marks the entry as one that could not be loaded.
    virtual void FailToLoad() const { m_failedToLoad = true; }
    bool HasFailedToLoad() const { return m_failedToLoad; }

private:
    mutable bool m_failedToLoad = false;
};

class TB_TemplateMgr {
public:
    virtual ~TB_TemplateMgr();
    // The node for a full name that the project's node map does not hold,
    // found again or re-created by the library; null when it cannot be.
    virtual TB_Node* TryRecover(const UT_String& fullName, bool local) const;

    // What the working document asks of the library; the base does nothing
    // and reports nothing modified, until the library installs its manager.
    // Opens (or creates) the project's own library (local) or the user's
    // global one under the display name.
    virtual void SetRootNode(const UT_String& name, bool local);
    // The additional global libraries recorded in the preferences.
    virtual void LoadPreferedGlobals();
    // The global libraries alone, without a local root.
    virtual void LoadGlobals();
    // Queues every unlocked library (only global ones with globalsOnly) as
    // new files of the shared save log; failures go to the error log. With
    // ask, libraries of an older version first ask to be converted.
    virtual void SaveTemplates(bool globalsOnly, bool ask);
    // Some unlocked global library, or the list of global libraries, changed.
    virtual bool AreGlobalsTemplateModified() const;
    // Some open library, or the list of global libraries, changed.
    virtual bool IsSomethingModified() const;
    // Marks the saved libraries (only global ones with globalsOnly) as saved.
    virtual void SaveWasSuccessfull(bool globalsOnly);
    // Closes every library.
    virtual void Clear();

    // The installed manager (not owned), or null while no library runs.
    static TB_TemplateMgr* GetInstance();
    static void SetInstance(TB_TemplateMgr* manager);
};
