#pragma once
// The ids the library browser's panes give what they show: a library node or
// a part of the open project. One TB_ItemCol per host window issues them
// (first id 2, never reused while it lives) and maps each to a TB_ItemElem;
// panes store only the id and look everything else up. An unknown id gives
// the empty element, which every caller treats as nothing selected.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "document/elements/AS_LevelIds.h"

#include <cstdint>
#include <map>

class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class AS_MediaObj;
class CAnimationSetObj;
class CDopeSheetObj;
class TB_CatalogNode;
class TB_Node;

// The tree's item for an element (the tree defines it).
class TB_LeftTreeCtrlItemIntr {
public:
    virtual ~TB_LeftTreeCtrlItemIntr();
};

class TB_ItemId {
public:
    TB_ItemId() = default;
    TB_ItemId(uint32_t value) : m_value(value) {}
    uint32_t Value() const { return m_value; }
    bool IsValid() const { return m_value != 0; }
    friend bool operator==(TB_ItemId a, TB_ItemId b) { return a.m_value == b.m_value; }
    friend bool operator<(TB_ItemId a, TB_ItemId b) { return a.m_value < b.m_value; }

private:
    uint32_t m_value = 0;
};

class TB_ItemElem {
public:
    TB_ItemElem() = default;
    explicit TB_ItemElem(TB_Node* node);
    // The project (scene -1), a scene (level -1) or an element.
    TB_ItemElem(CAnimationSetObj* project, AS_DopeSheetId scene, AS_CommonLevelId level);
    // A media clip owned by scene.
    TB_ItemElem(CAnimationSetObj* project, AS_DopeSheetId scene, const UT_Id& media);
    // A drawing of the element item.
    TB_ItemElem(const TB_ItemElem& element, DopeSheetDrawingId drawing);

    bool IsMedia() const;
    bool IsDopeSheet() const;
    bool IsLevel() const;
    bool IsDrawing() const;
    bool IsLocked() const;
    TB_CatalogNode* GetCatalogNode() const;
    // The node's id; without a node a new unique id at every call, so it
    // never matches a search.
    UT_Id GetGuid() const;
    AS_MediaObj* GetMediaObj() const;
    CDopeSheetObj* GetDopeSheet() const;
    AS_DopeSheetLevelObj* GetLevel() const;
    AS_DrawingLevelObj* GetDrawingLevel() const;
    AS_DopeSheetDrawingObj* GetDrawingObj() const;
    // Node, project, scene, level and drawing equal (media and tree item not).
    bool Equal(const TB_ItemElem& other) const;
    void SetTreeItem(TB_LeftTreeCtrlItemIntr* item) { m_treeItem = item; }

    TB_Node* GetNode() const { return m_node; }
    CAnimationSetObj* GetProject() const { return m_project; }
    AS_DopeSheetId GetSceneId() const { return m_scene; }
    const UT_Id& GetMediaId() const { return m_media; }
    AS_CommonLevelId GetLevelId() const { return m_level; }
    DopeSheetDrawingId GetDrawingId() const { return m_drawing; }
    TB_LeftTreeCtrlItemIntr* GetTreeItem() const { return m_treeItem; }

private:
    TB_Node* m_node = nullptr;
    CAnimationSetObj* m_project = nullptr;
    AS_DopeSheetId m_scene = -1;
    UT_Id m_media = UT_Id(0);
    AS_CommonLevelId m_level = AS_CommonLevelId(-1);
    DopeSheetDrawingId m_drawing = DopeSheetDrawingId(-1);
    TB_LeftTreeCtrlItemIntr* m_treeItem = nullptr;
};

// What At answers for an unknown id; read only.
extern const TB_ItemElem sg_emptyElem;

class TB_ItemCol {
public:
    using Map = std::map<TB_ItemId, TB_ItemElem>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    // Stores a copy under a new id (equal elements get distinct ids).
    TB_ItemId Add(const TB_ItemElem& element);
    const TB_ItemElem& At(const TB_ItemId& id) const;
    TB_ItemElem* Get(const TB_ItemId& id);
    void RemoveItem(const TB_ItemId& id);
    // The lowest id whose element's GetGuid is guid; 0 without one.
    TB_ItemId Find(const UT_Id& guid) const;
    iterator Begin() { return m_items.begin(); }
    iterator End() { return m_items.end(); }
    const_iterator Begin() const { return m_items.begin(); }
    const_iterator End() const { return m_items.end(); }
    size_t Size() const { return m_items.size(); }

private:
    Map m_items;
    int m_last = 1;
};

// Search predicates over the entries of a collection.
struct TB_EqualGUID {
    explicit TB_EqualGUID(const UT_Id& id) : m_id(id) {}
    bool operator()(const TB_ItemCol::Map::value_type& entry) const { return entry.second.GetGuid() == m_id; }
    UT_Id m_id;
};

struct TB_EqualAllId {
    explicit TB_EqualAllId(const TB_ItemElem& element) : m_element(element) {}
    bool operator()(const TB_ItemCol::Map::value_type& entry) const { return entry.second.Equal(m_element); }
    TB_ItemElem m_element;
};

struct TB_EqualSceneId {
    explicit TB_EqualSceneId(const AS_DopeSheetId& scene) : m_scene(scene) {}
    bool operator()(const TB_ItemCol::Map::value_type& entry) const
    {
        return entry.second.GetSceneId() == m_scene && entry.second.GetLevelId() == AS_CommonLevelId(-1);
    }
    AS_DopeSheetId m_scene;
};

struct TB_EqualLevelId {
    TB_EqualLevelId(const AS_DopeSheetId& scene, const AS_CommonLevelId& level) : m_scene(scene), m_level(level) {}
    bool operator()(const TB_ItemCol::Map::value_type& entry) const
    {
        return entry.second.GetSceneId() == m_scene && entry.second.GetLevelId() == m_level;
    }
    AS_DopeSheetId m_scene;
    AS_CommonLevelId m_level;
};
