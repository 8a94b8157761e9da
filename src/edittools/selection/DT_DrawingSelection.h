#pragma once
// What the user has selected in the current drawing: filled contours and line
// strokes per layer, rich-text layers, or page elements (never both kinds at
// once). The selection points into the live drawing; it stays valid by being
// cleared, or stored and restored by position, around every edit that
// rebuilds strokes. Grouped art is selected as a whole group.

#include "core/base/UT_Node.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;
class GR_ManipulableObj;
class GR_PageElementObj;
class GR_PageObj;
class GR_TextLayer;

CPersistentStore& operator<<(CPersistentStore& store, const UT_NodePosition& position);
CPersistentStore& operator>>(CPersistentStore& store, UT_NodePosition& position);

class DT_DrawingSelection {
public:
    // Orders that would follow addresses follow serial numbers instead.
    struct LayerLess {
        bool operator()(const GR_Layer* a, const GR_Layer* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    struct ContourLess {
        bool operator()(const GR_Contour* a, const GR_Contour* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using ContourSet = std::set<GR_Contour*, ContourLess>;
    using StrokeSet = GR_VectorStroke::StrokeSet;
    // First the selected filled contours, then the selected line strokes.
    using LayerEntry = std::pair<ContourSet, StrokeSet>;
    using LayerMap = std::map<GR_Layer*, LayerEntry, LayerLess>;
    using TextList = std::vector<const GR_TextLayer*>;

    // Selected page elements by z-order and back, kept in step.
    class PageElementContainer {
    public:
        using ZOrderMap = std::map<uint32_t, GR_PageElementObj*>;
        using ElementMap = std::map<GR_PageElementObj*, uint32_t>;

        // Nothing when present; the z-order is the page's, else one more than
        // the highest held (0 when empty).
        void insert(GR_PageElementObj* element, const GR_PageObj* page);
        bool remove(GR_PageElementObj* element);
        void add(const PageElementContainer& other);
        void clear();
        bool empty() const { return m_elements.empty(); }
        std::size_t size() const { return m_elements.size(); }
        bool contains(GR_PageElementObj* element) const { return m_elements.count(element) != 0; }
        const ZOrderMap& byZOrder() const { return m_zOrders; }
        const ElementMap& byElement() const { return m_elements; }

    private:
        ZOrderMap m_zOrders;
        ElementMap m_elements;
    };

    // Stroke indices of one layer: a selected line (kind true) or the
    // boundary of a selected contour. Ordered and unique by indices alone.
    struct Region {
        std::set<uint32_t> indices;
        bool isLine = false;
        bool operator<(const Region& o) const { return indices < o.indices; }
    };
    struct ConstStrokeDataContainer {
        std::vector<const GR_VectorStroke*> strokes;
        std::set<Region> regions;
    };
    // Copies of stroke data; the holder frees them.
    struct StrokeDataContainer {
        std::vector<GR_StrokeData*> strokes;
        std::set<Region> regions;
    };
    using ConstContainerMap = std::map<UT_NodePosition, ConstStrokeDataContainer>;
    using ContainerMap = std::map<UT_NodePosition, StrokeDataContainer>;

    // Where a layer stored at a position is now (empty: gone).
    class LayerTranslate {
    public:
        virtual ~LayerTranslate() = default;
        virtual UT_NodePosition operator()(const UT_NodePosition& position) const = 0;
    };
    // Registered on the drawing access during an edit, it finds moved layers.
    class ChangeListener : public GR_DrawingAccess::GR_ChangeListener, public LayerTranslate {
    public:
        UT_NodePosition operator()(const UT_NodePosition& position) const override;
    };

    virtual ~DT_DrawingSelection() = default;
    virtual bool Store(DT_ToolContext& context, CPersistentStore& store) const;
    virtual bool Restore(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate);

    // ---- queries ----
    bool IsEmpty() const { return m_layers.empty() && m_texts.empty() && m_elements.empty(); }
    bool HasObjects() const { return !m_layers.empty(); }
    bool HasText() const { return !m_texts.empty(); }
    bool HasPageElements() const { return !m_elements.empty(); }
    bool HasContour() const;
    bool HasLineStyle() const;
    bool DetermineIfHasGroups() const;
    int CountPrimaryObjects() const;
    int CountPrimaryTextObjects() const;
    void GetSelectedPrimaryNodes(std::set<const UT_Node*>& out) const;
    LayerMap::const_iterator FindLayer(const GR_Layer& layer) const;
    TextList::const_iterator FindTextLayer(const GR_TextLayer& text) const;
    bool IsInSelection(GR_ManipulableObj* object) const;
    bool IsInSelection(GR_VectorStroke* stroke) const;
    bool GetLineWidth(unsigned int& width) const;
    GR_Box2d GetBoundingBox() const;
    bool GetSelection(const GR_Layer& layer, ConstStrokeDataContainer& out) const;
    void GetSelection(ConstContainerMap& out) const;

    const LayerMap& GetLayers() const { return m_layers; }
    const TextList& GetTextLayers() const { return m_texts; }
    const PageElementContainer& GetPageElements() const { return m_elements; }

    static const UT_Node* PrimaryNode(const GR_Layer& layer);
    static const UT_Node* PrimaryNode(const GR_TextLayer& text);
    static bool IsSelectable(GR_ManipulableObj* object);
    static bool IsSelectableContour(const GR_Contour* contour);

    // ---- changes ----
    void Clear();
    bool AddToSelection(const GR_Layer& layer);
    bool AddToSelection(const GR_TextLayer& text);
    bool AddToSelection(const UT_Node& node);
    bool AddToSelection(GR_PageElementObj* element);
    bool AddToSelection(const PageElementContainer& elements);
    bool AddToSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object);
    bool RemoveFromSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object);
    bool RemoveFromSelection(const GR_TextLayer& text);
    void AddStrokesToSelection(const GR_DrawingAccess& access, const std::set<GR_VectorStroke*>& strokes);
    void AddStrokesToSelection(const GR_DrawingAccess& access, const ConstContainerMap& containers);
    void RemoveStyledStrokeFromSelection();

    // ---- records ----
    bool RestoreStrokes(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate);
    static bool StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const ContainerMap& containers);
    static bool StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const ConstContainerMap& containers);
    static void StoreTopography(CPersistentStore& store, const std::set<Region>& regions);
    static void RestoreTopography(CPersistentStore& store, std::set<Region>& regions);
    // Drops the strokes not found (null), renumbers the others and removes
    // every region that named a dropped stroke.
    static void RemoveUnrestoredStrokes(ConstStrokeDataContainer& container);
    // Whether two paths are the same point for point.
    static bool CompareStrokePts(const GR_BezierPath2d& a, const GR_BezierPath2d& b);

    void Draw(CGraphicOps& ops);

private:
    void addWholeLayer(const GR_Layer& layer);
    void insertContour(LayerEntry& entry, GR_Contour* contour);
    void eraseEmpty(LayerMap::iterator it);
    // Reads layer records (after the key) into containers; matches only with
    // a layer source and matching keys.
    static void readLayerRecords(CPersistentStore& store, const GR_VectorDrawingObj* drawing, bool match,
                                 const LayerTranslate* translate, ConstContainerMap& out);

    LayerMap m_layers;
    TextList m_texts;
    PageElementContainer m_elements;
};
