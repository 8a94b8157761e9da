#include "library/commands/TB_Commands.h"

#include "core/store/DB_Exception.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_CatalogNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <memory>

namespace {
TB_Node* FindNode(const UT_Id& id)
{
    AS_MediaManager* media = AS_MediaManager::GetInstance();
    return media ? media->GetTemplateNode(id) : nullptr;
}

TB_CatalogNode* FindCatalog(const UT_Id& id) { return dynamic_cast<TB_CatalogNode*>(FindNode(id)); }

UT_Id IdOf(const TB_Node* node) { return node ? node->GetId() : UT_Id(0); }

// The scene current now, for the inverse's context.
AS_DopeSheetId PresentScene(const GUT_CommandContext& fallback)
{
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : fallback.GetSceneId();
}

UT_Command* Nothing(UT_Command& command)
{
    command.SetChangedNothing(true);
    return nullptr;
}
} // namespace

// ---- bases ----

TB_Command::TB_Command(const UT_Id& parentId, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                       AS_DopeSheetId scene)
    : m_parentId(parentId), m_list(list), m_tree(tree), m_context(scene)
{
}

void TB_Command::RestoreContext() { m_context.Restore(); }

TB_StreamCommand::TB_StreamCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                   const UT_Id& parentId, AS_DopeSheetId scene)
    : UT_StreamCommand(scene, nullptr), m_parentId(parentId), m_list(list), m_tree(tree), m_context(scene)
{
    if (node) {
        StreamIn(node);
        m_stored = true;
    }
}

void TB_StreamCommand::RestoreContext() { m_context.Restore(); }

// ---- new node ----

TB_NewNodeCommand::TB_NewNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                     const UT_Id& parentId, const UT_String& name, AS_DopeSheetId scene)
    : TB_StreamCommand(node, list, tree, parentId, scene), m_name(name)
{
}

TB_NewNodeCommand::TB_NewNodeCommand(DD_DragObject& payload, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                     const UT_Id& parentId, const UT_String& name, AS_DopeSheetId scene,
                                     TB_Node* source)
    : TB_StreamCommand(nullptr, list, tree, parentId, scene)
{
    TB_CatalogNode* catalog = FindCatalog(parentId);
    if (!catalog)
        return;
    std::unique_ptr<TB_Node> built(catalog->CreateFileNode(name, payload, source));
    if (built) {
        StreamIn(built.get());
        m_stored = true;
    }
}

UT_Command* TB_NewNodeCommand::Execute()
{
    TB_CatalogNode* parent = FindCatalog(m_parentId);
    if (!m_stored || !parent)
        return Nothing(*this);
    std::unique_ptr<TB_Node> node;
    try {
        node.reset(dynamic_cast<TB_Node*>(StreamOut()));
    } catch (const DB_Exception&) {
        return Nothing(*this);
    }
    if (!node)
        return Nothing(*this);
    // The same id still registered (the node was never deleted): adding it
    // again would change nothing.
    if (FindNode(node->GetId()))
        return Nothing(*this);
    if (!m_name.empty())
        node->Rename(m_name);
    node->SetParentNode(parent);
    auto* inverse = new TB_DeleteNodeCommand(node.get(), m_list, m_tree, PresentScene(m_context));
    TB_Node* raw = node.release();
    parent->AddChild(raw);
    if (raw->IsCatalog() && m_tree && m_tree->InsertTBItem(raw, m_parentId))
        m_tree->triggerUpdate();
    if (m_list)
        m_list->RefreshForAdd(m_parentId, raw);
    if (m_tree)
        m_tree->RefreshForAdd(m_parentId, raw);
    return inverse;
}

// ---- delete ----

TB_DeleteNodeCommand::TB_DeleteNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                                           AS_DopeSheetId scene)
    : TB_Command(IdOf(node ? node->GetParent() : nullptr), list, tree, scene), m_nodeId(IdOf(node))
{
}

UT_Command* TB_DeleteNodeCommand::Execute()
{
    TB_Node* node = FindNode(m_nodeId);
    TB_CatalogNode* parent = node ? node->GetParentCatalog() : nullptr;
    if (!node || !parent)
        return Nothing(*this);
    const UT_Id parentId = parent->GetId();
    std::unique_ptr<UT_Command> inverse;
    try {
        inverse = std::make_unique<TB_NewNodeCommand>(node, m_list, m_tree, parentId, node->GetName(),
                                                      PresentScene(m_context));
    } catch (...) {
        // No snapshot, no deletion: nothing changed.
        return Nothing(*this);
    }
    bool deleted = false;
    try {
        if (node->IsCatalog()) {
            if (m_tree && m_tree->RemoveTBItem(node, m_nodeId))
                m_tree->triggerUpdate();
        } else if (m_list) {
            m_list->RefreshForRemove(parentId, m_nodeId);
        }
        parent->DeleteChild(node);
        deleted = true;
        if (m_tree)
            m_tree->RefreshForRemove(parentId, m_nodeId);
    } catch (...) {
        // The node is gone and its snapshot is the way back: keep it. Before
        // the deletion nothing changed in the library.
        if (!deleted)
            return Nothing(*this);
    }
    return inverse.release();
}

// ---- move ----

TB_MoveNodeCommand::TB_MoveNodeCommand(TB_Node* node, const UT_Id& destinationId, TB_RightListCtrlIntr* list,
                                       TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene)
    : TB_Command(IdOf(node ? node->GetParent() : nullptr), list, tree, scene), m_nodeId(IdOf(node)),
      m_destinationId(destinationId)
{
}

UT_Command* TB_MoveNodeCommand::Execute()
{
    TB_Node* node = FindNode(m_nodeId);
    TB_CatalogNode* parent = node ? node->GetParentCatalog() : nullptr;
    TB_CatalogNode* destination = FindCatalog(m_destinationId);
    // The move the catalog would refuse changes nothing.
    if (!node || !parent || !destination || destination == node || destination == parent ||
        destination->IsAParent(node))
        return Nothing(*this);
    const UT_Id parentId = parent->GetId();
    if (node->IsCatalog() && m_tree)
        m_tree->RemoveTBItem(node, m_nodeId);
    parent->Move(m_nodeId, m_destinationId);
    if (node->IsCatalog() && m_tree)
        m_tree->InsertTBItem(node, m_destinationId);
    if (m_list)
        m_list->RefreshForRemove(parentId, m_nodeId);
    if (m_tree)
        m_tree->RefreshForRemove(parentId, m_nodeId);
    if (m_list)
        m_list->RefreshForAdd(m_destinationId, node);
    if (m_tree)
        m_tree->RefreshForAdd(m_destinationId, node);
    return new TB_MoveNodeCommand(node, parentId, m_list, m_tree, PresentScene(m_context));
}

// ---- rename ----

TB_RenameNodeCommand::TB_RenameNodeCommand(const UT_Id& nodeId, const UT_String& name, TB_RightListCtrlIntr* list,
                                           TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene)
    : TB_Command(UT_Id(0), list, tree, scene), m_name(name), m_nodeId(nodeId)
{
    if (TB_Node* node = FindNode(nodeId))
        m_parentId = IdOf(node->GetParent());
}

UT_Command* TB_RenameNodeCommand::Execute()
{
    TB_Node* node = FindNode(m_nodeId);
    if (!node)
        return Nothing(*this);
    const UT_String previous = node->GetName();
    if (!node->Rename(m_name))
        return Nothing(*this);
    if (node->IsCatalog() && m_tree)
        m_tree->SetParentNameAndSort(node, m_nodeId);
    if (auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node)) {
        if (AS_MediaObj* media = templ->GetMediaObj(false, false)) {
            if (CDopeSheetObj* scene = media->GetDopeSheet()) {
                media->NotifyNodeRenamed();
                if (AS_DopeSheetNotifProxy* channel = AS_DopeSheetNotifProxy::GetInstance())
                    channel->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, *scene);
            }
        }
    }
    if (m_parentId != UT_Id(0) && m_list)
        m_list->RefreshForRename(m_parentId, m_nodeId);
    return new TB_RenameNodeCommand(m_nodeId, previous, m_list, m_tree, PresentScene(m_context));
}
