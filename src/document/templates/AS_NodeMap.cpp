/*
 * Keeps node pointers sorted by id and reaches the nodes' own data through one replaceable
 * services object. Insert asks it for the id once to form the key, while Find and Remove work on
 * the map alone. CompatibilityFind scans by display name and turns to recovery when no name
 * matches.
 */
#include "document/templates/AS_NodeMap.h"

#include "document/templates/TB_TemplateNode.h"

namespace {
// Not owned: an installed object must stay alive until Set replaces it or resets it with null.
AS_NodeMapServices* s_installed = nullptr;
}

AS_NodeMapServices::~AS_NodeMapServices() = default;
UT_Id AS_NodeMapServices::GetNodeId(const TB_Node* node) const { return node ? node->GetId() : UT_Id(0); }

UT_String AS_NodeMapServices::GetFullDisplayName(const TB_Node* node) const
{
    return node ? node->GetFullDisplayName() : UT_String();
}

TB_Node* AS_NodeMapServices::TryRecover(const UT_String& name, bool local)
{
    const TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    return manager ? manager->TryRecover(name, local) : nullptr;
}

AS_NodeMapServices& AS_NodeMapServices::Get()
{
    static AS_NodeMapServices defaults;
    return s_installed ? *s_installed : defaults;
}

void AS_NodeMapServices::Set(AS_NodeMapServices* services) { s_installed = services; }

bool AS_NodeMap::Insert(TB_Node* node)
{
    if (!node)
        return false;
    // On a duplicate id emplace keeps the node already stored and returns false.
    return m_nodes.emplace(AS_NodeMapServices::Get().GetNodeId(node), node).second;
}

TB_Node* AS_NodeMap::Find(const UT_Id& id) const
{
    auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : it->second;
}

TB_Node* AS_NodeMap::Remove(const UT_Id& id)
{
    auto it = m_nodes.find(id);
    if (it == m_nodes.end())
        return nullptr;
    TB_Node* node = it->second;
    m_nodes.erase(it);
    return node;
}

TB_Node* AS_NodeMap::CompatibilityFind(const UT_String& path, bool local) const
{
    AS_NodeMapServices& services = AS_NodeMapServices::Get();
    // With path "Walk" and local true the name sought is "Local/Walk"; recovery gets this prefixed
    // name too.
    const UT_String name = UT_String(local ? "Local/" : "Global/") + path;
    for (const auto& [id, node] : m_nodes)
        if (services.GetFullDisplayName(node) == name)
            return node;
    // A recovered node is returned without being added to the map.
    return services.TryRecover(name, local);
}
