#pragma once
// AS_NodeMap: the template-library nodes that media objects refer to, by
// id. Nodes belong to the template library, which sits above the document
// and derives its nodes from TB_Node (TB_TemplateNode.h): the map holds them
// unowned and reaches what it needs of them through AS_NodeMapServices,
// whose defaults ask the nodes themselves and the installed library manager.

#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"

#include <map>

class TB_Node;

class AS_NodeMapServices {
public:
    virtual ~AS_NodeMapServices();
    // The node's id.
    virtual UT_Id GetNodeId(const TB_Node* node) const;
    // The node's full display name ("Local/..." or "Global/...").
    virtual UT_String GetFullDisplayName(const TB_Node* node) const;
    // What the template manager recovers for a name, or null.
    virtual TB_Node* TryRecover(const UT_String& name, bool local);

    static AS_NodeMapServices& Get();
    // Installs services (not owned); null restores the defaults.
    static void Set(AS_NodeMapServices* services);
};

class AS_NodeMap {
public:
    // Adds the node under its id unless the id is present.
    bool Insert(TB_Node* node);
    TB_Node* Find(const UT_Id& id) const;
    // Removes the entry; its node, or null when absent.
    TB_Node* Remove(const UT_Id& id);
    // The first node (id order) whose full display name is "Local/" or
    // "Global/" and the path; else what the template manager recovers.
    TB_Node* CompatibilityFind(const UT_String& path, bool local) const;
    size_t GetCount() const { return m_nodes.size(); }

private:
    std::map<UT_Id, TB_Node*> m_nodes;
};
