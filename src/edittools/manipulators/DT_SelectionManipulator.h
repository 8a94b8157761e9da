#pragma once
// The engine under every change of selected vector art as a whole. Art is
// never edited in place: the selected strokes and painted zones are copied
// out of their layers into free-standing stroke data (keyed by the layer's
// node position), every control point is mapped through TransformPoint
// (the identity here; subclasses map through a matrix or a lattice), and the
// originals are erased by unpainting their zones and hiding their lines.
// Selected page elements and text layers move or copy under a matrix as
// undoable commands. It also picks the front-most object under the pointer,
// keeping its picking canvas between picks until FlushPicking.

#include "core/base/UT_Node.h"
#include "core/geometry/UT_Rect.h"
#include "drawtools/pick/DT_Picking.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/geometry/GR_LineStyle.h"

#include <vector>

class CCanvasObj;
class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;
class GR_BezierPath2d;
class GR_Contour;
class GR_DrawingAccess;
class GR_Layer;
class GR_LayerNode;
class GR_ManipulableObj;
class GR_StrokeData;
class GR_TextLayer;
class GR_TextNode;

class DT_SelectionManipulator {
public:
    // One container per layer holding selected content, by the position of
    // the layer's node. Regions: isLine false for the boundary of one painted
    // zone, true for one selected stroke. The holder owns the stroke data and
    // frees it with ClearContainer, unless it handed a container's strokes to
    // the vector forms of GR_DrawingAccess::Insert / CreateLayerAbove, which
    // take them over.
    using ContainerMap = DT_DrawingSelection::ContainerMap;
    using StrokeDataContainer = DT_DrawingSelection::StrokeDataContainer;
    using Region = DT_DrawingSelection::Region;
    using PageElementContainer = DT_DrawingSelection::PageElementContainer;

    // Handles never get a box smaller than this many device pixels.
    static constexpr int kMinimumHandleBoxPixels = 32;

    DT_SelectionManipulator();
    DT_SelectionManipulator(const DT_SelectionManipulator&) = delete;
    DT_SelectionManipulator& operator=(const DT_SelectionManipulator&) = delete;
    virtual ~DT_SelectionManipulator();

    // Writes the untransformed selected content (DT_DrawingSelection::
    // StoreStrokes); returns that call's result.
    virtual bool StoreSelection(CPersistentStore& store, const DT_DrawingSelection& selection,
                                DT_ToolContext& context) const;
    // DT_DrawingSelection::RestoreStrokes, without layer translation.
    virtual bool RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context);
    // The point mapping every transformed extraction goes through.
    virtual GR_Point2d TransformPoint(const GR_Point2d& point) const;

    // ---- extraction (each clears and frees what the map held first) ----
    void GetOriginalStrokes(const DT_DrawingSelection& selection, ContainerMap& out) const;
    // Only the given layer; nothing is added when it holds no selection.
    void GetOriginalStrokes(const DT_DrawingSelection& selection, const GR_Layer& layer, ContainerMap& out) const;
    // Every point passed through TransformPoint.
    void GetTransformedStrokes(const DT_DrawingSelection& selection, ContainerMap& out) const;
    // Multiplied by m; side colours get the moved placement, and colour
    // references shared before stay shared.
    void GetTransformedStrokes(const DT_DrawingSelection& selection, ContainerMap& out,
                               const GR_Matrix2x3& m) const;
    // A TransformPoint copy of every stroke of source, with the same regions.
    void GetTransformedStrokes(const ContainerMap& source, ContainerMap& target) const;
    // A new copy (the caller's), its path mapped through TransformPoint when asked.
    GR_StrokeData* TransformStroke(const GR_StrokeData& data, bool transform) const;
    void TransformBezierPath(GR_BezierPath2d& target, const GR_BezierPath2d& source) const;
    static void ClearContainer(ContainerMap& map);

    // ---- erasing and re-creating ----
    // Unpaints the selected zones and hides the selected lines; nothing is
    // removed: the end of the batch decides what those strokes become.
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection);
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection,
                                const GR_Layer& layer);
    // Erases the text node when the text layer is selected.
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection,
                                const GR_TextLayer& text);
    // Unpaints a zone and the outlines of its child components, recursively.
    static void DeleteContour(GR_DrawingAccess& access, GR_Contour& contour);
    // A new node of the layer's type at the position holding copies of the
    // layer's selected content. The layer must hold selected content.
    static GR_LayerNode* CreateLayerNodeAt(const UT_NodePosition& position, const GR_Layer& layer,
                                           const DT_DrawingSelection& selection, GR_DrawingAccess& access);
    // A new text node at the position holding a copy of the text layer.
    static GR_TextNode* CreateTextLayerNodeAt(const UT_NodePosition& position, const GR_TextLayer& text,
                                              const DT_DrawingSelection& selection, GR_DrawingAccess& access);
    // Line type 0, colour 0, width 1: the stroke shows no line.
    static GR_LineStyle EmptyLineStyle();

    // ---- whole-object commands ----
    // Each selected text layer is multiplied by m, one undo step "Move Text"
    // each; changed receives the layers in selection order.
    void TransformTextLayers(const DT_DrawingSelection& selection, const GR_Matrix2x3& m, DT_ToolContext& context,
                             std::vector<GR_TextLayer*>& changed) const;
    // Moves (or copies, then moves the copies) the selected page elements as
    // one undo step "Transform Panel"; result receives what was transformed.
    void TransformPageElements(DT_ToolContext& context, const DT_DrawingSelection& selection,
                               PageElementContainer& result, const GR_Matrix2x3& m, bool copy,
                               bool transformContent) const;

    // ---- picking and boxes ----
    // The front-most object within the pick radius of the device point, the
    // overlay object drawn on top of the drawing; null when none or when the
    // context cannot pick.
    GR_ManipulableObj* GetFrontMostObject(const UT_Point& point, DT_ToolContext& context, CCanvasObj& overlay);
    void FlushPicking();
    bool HasPickingCanvas() const { return m_picking.HasPickingCanvas(); }
    // The box enlarged to at least kMinimumHandleBoxPixels device pixels a
    // side about its centre, rounded down to whole model units.
    static GR_Box2d GetApropriateBoundingBox(const CGraphicOps& ops, const GR_Box2d& box);
    static GR_Box2d GetApropriateBoundingBox(const CGraphicOps& ops, const DT_DrawingSelection& selection);

private:
    // Appends one layer's selected content to container.
    void extractLayer(const DT_DrawingSelection::LayerEntry& entry, StrokeDataContainer& container,
                      bool transform) const;
    void copyBoundary(const GR_Contour& contour, const UT_SharedPtr<GR_Color>& color,
                      StrokeDataContainer& container, bool transform) const;
    static void deleteEntry(GR_DrawingAccess& access, const DT_DrawingSelection::LayerEntry& entry);
    void extract(const DT_DrawingSelection& selection, const GR_Layer* only, ContainerMap& out,
                 bool transform) const;

    DT_Picking m_picking;
};
