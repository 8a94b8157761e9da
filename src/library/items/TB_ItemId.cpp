/*
 * Resolves what a library item refers to, a library node or a part of the open project, and keeps
 * the collection that hands out item ids. An element stores ids plus plain pointers to its node
 * and project, which it doesn't own. The getters build on one another: drawing from drawing level,
 * level from scene, scene from project or media clip. Each looks its object up anew at every call,
 * and a missing link on the way ends in null.
 */
#include "library/items/TB_ItemId.h"

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_CatalogNode.h"

const TB_ItemElem sg_emptyElem;

TB_LeftTreeCtrlItemIntr::~TB_LeftTreeCtrlItemIntr() = default;

TB_ItemElem::TB_ItemElem(TB_Node* node) : m_node(node) {}

TB_ItemElem::TB_ItemElem(CAnimationSetObj* project, AS_DopeSheetId scene, AS_CommonLevelId level)
    : m_project(project), m_scene(scene), m_level(level)
{
}

TB_ItemElem::TB_ItemElem(CAnimationSetObj* project, AS_DopeSheetId scene, const UT_Id& media)
    : m_project(project), m_scene(scene), m_media(media)
{
}

TB_ItemElem::TB_ItemElem(const TB_ItemElem& element, DopeSheetDrawingId drawing)
    : m_project(element.m_project), m_scene(element.m_scene), m_level(element.m_level), m_drawing(drawing)
{
}

// The kind of an element follows from which ids are set, so a drawing, which keeps its level's id,
// is neither a level nor a scene.
bool TB_ItemElem::IsMedia() const { return m_media != UT_Id(0); }
bool TB_ItemElem::IsDopeSheet() const { return m_scene != -1 && m_level == AS_CommonLevelId(-1) && !IsMedia(); }
bool TB_ItemElem::IsLevel() const { return m_level != AS_CommonLevelId(-1) && !IsDrawing(); }
bool TB_ItemElem::IsDrawing() const { return m_drawing != DopeSheetDrawingId(-1); }
// Without a node there is nothing to edit, so project parts count as locked.
bool TB_ItemElem::IsLocked() const { return !m_node || m_node->IsLocked(); }

TB_CatalogNode* TB_ItemElem::GetCatalogNode() const { return dynamic_cast<TB_CatalogNode*>(m_node); }

UT_Id TB_ItemElem::GetGuid() const { return m_node ? m_node->GetId() : UT_Id(); }

AS_MediaObj* TB_ItemElem::GetMediaObj() const
{
    if (!m_project)
        return nullptr;
    auto* media = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager());
    return media ? media->Find(m_media) : nullptr;
}

CDopeSheetObj* TB_ItemElem::GetDopeSheet() const
{
    if (!m_project)
        return nullptr;
    // A clip gives its own sheet, not that of the scene stored as its owner.
    if (IsMedia()) {
        AS_MediaObj* media = GetMediaObj();
        return media ? media->GetDopeSheet() : nullptr;
    }
    return m_project->GetDopeSheet(m_scene);
}

AS_DopeSheetLevelObj* TB_ItemElem::GetLevel() const
{
    CDopeSheetObj* scene = GetDopeSheet();
    return scene && m_level != AS_CommonLevelId(-1) ? scene->GetLevelPtr(m_level) : nullptr;
}

AS_DrawingLevelObj* TB_ItemElem::GetDrawingLevel() const { return dynamic_cast<AS_DrawingLevelObj*>(GetLevel()); }

AS_DopeSheetDrawingObj* TB_ItemElem::GetDrawingObj() const
{
    AS_DrawingLevelObj* level = GetDrawingLevel();
    return level && IsDrawing() ? level->GetDrawing(m_drawing) : nullptr;
}

bool TB_ItemElem::Equal(const TB_ItemElem& other) const
{
    return m_node == other.m_node && m_project == other.m_project && m_scene == other.m_scene &&
           m_level == other.m_level && m_drawing == other.m_drawing;
}

TB_ItemId TB_ItemCol::Add(const TB_ItemElem& element)
{
    // The counter only grows: with ids 2 and 3 given out, removing 3 still makes the next id 4.
    const TB_ItemId id(static_cast<uint32_t>(++m_last));
    m_items[id] = element;
    return id;
}

const TB_ItemElem& TB_ItemCol::At(const TB_ItemId& id) const
{
    // The reference stays valid while other entries come and go, as map entries don't move, but
    // not after RemoveItem for this id.
    auto it = m_items.find(id);
    return it == m_items.end() ? sg_emptyElem : it->second;
}

TB_ItemElem* TB_ItemCol::Get(const TB_ItemId& id)
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : &it->second;
}

void TB_ItemCol::RemoveItem(const TB_ItemId& id) { m_items.erase(id); }

TB_ItemId TB_ItemCol::Find(const UT_Id& guid) const
{
    // The node test comes first, so project parts are passed over without making a new id for
    // each.
    for (const auto& entry : m_items)
        if (entry.second.GetNode() && entry.second.GetGuid() == guid)
            return entry.first;
    return TB_ItemId();
}
