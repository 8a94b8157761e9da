#pragma once
// The select tool's clipboard stream: what a copy writes (paste id, header,
// source drawing, colour records, strokes by layer position, text layers,
// page elements) and the safe reading of it, plus the placement rule that
// makes repeated pastes cascade and stay in view. The cutter and the
// template commands reuse these operations.
//
// Reading is all-or-nothing: a stream from another process is parsed whole
// into a PasteContent before anything of the project changes; damage raises
// DB_Exception and leaves the caller's objects untouched.

#include "core/base/UT_Id.h"
#include "core/base/UT_Node.h"
#include "core/geometry/UT_Rect.h"
#include "document/colour/CM_ColorRecoveryInfo.h"
#include "document/drawings/AS_DrawingKey.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/GR_Color.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CGraphicOps;
class CM_PaletteList;
class CPersistentStore;
class DT_VectorToolContext;
class GR_Color;
class GR_DrawingAccess;
class GR_TextLayer;
class GR_VectorDrawingObj;

class DT_SelectToolClipboard {
public:
    using ColorMap = std::map<CM_ColorId_t, CM_ColorRecoveryInfo>;
    using TypeMap = std::map<UT_NodePosition, GR_Layer::LayerType>;
    using ContainerMap = DT_DrawingSelection::ContainerMap;
    using TextVector = std::vector<const GR_TextLayer*>;
    using PasteOffsets = std::pair<GR_Vector2d, GR_Vector2d>;
    // Keyed by the original colour object (held, so its address stays its own).
    struct ColorLess {
        bool operator()(const UT_SharedPtr<GR_Color>& a, const UT_SharedPtr<GR_Color>& b) const
        {
            return a.get() < b.get();
        }
    };
    using MovedColors = std::map<UT_SharedPtr<GR_Color>, UT_SharedPtr<GR_Color>, ColorLess>;

    // Everything one stream holds, owned: strokes, text layers and page
    // elements are freed with it; the colour records' colours too.
    struct PasteContent {
        PasteContent() = default;
        PasteContent(const PasteContent&) = delete;
        PasteContent& operator=(const PasteContent&) = delete;
        ~PasteContent();
        void Clear();
        void Swap(PasteContent& other);
        bool IsEmpty() const { return strokes.empty() && texts.empty() && elements.empty(); }

        UT_Id pasteId;
        AS_DrawingKey source;
        ColorMap colors;
        ContainerMap strokes;
        TypeMap types;
        TextVector texts;
        DT_DrawingSelection::PageElementContainer elements;
    };

    static UT_String GetToolHeader();

    // ---- colour records ----
    // Enters the id's palette, colour and style unless the id is -1, unknown
    // to the list for the store's scene, or already in the map.
    static void BuildSingleColor(const CM_ColorId_t& id, const CM_PaletteList* palettes, const AS_DopeSheetId& scene,
                                 ColorMap& map);
    // The contour fills and stroke colours (side 0 and 1, line-style colour
    // of textured and pencil lines) of a selection.
    static void BuilSelectionColorMap(const DT_DrawingSelection* selection, ColorMap& map,
                                      const CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    // Both side colours of every stroke of every layer of a drawing.
    static void BuilSelectionColorMap(const GR_VectorDrawingObj* drawing, ColorMap& map,
                                      const CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    // Count, then per entry in ascending id order the id and its record.
    static void SerializeColorMap(const ColorMap& map, CPersistentStore& store);
    // A repeated id keeps the first record. Raises DB_Exception on damage,
    // with nothing added to map.
    static void ReadColorMap(ColorMap& map, CPersistentStore& store);

    // ---- sections ----
    // The layer type of every position of containers, looked up in drawing.
    static void CollectLayerTypes(const GR_VectorDrawingObj& drawing, const ContainerMap& containers, TypeMap& out);
    // Layers in position order, their top-level index renumbered 0, 1, 2 in
    // order of first appearance; the stroke data are freed as written.
    static void SerializeDrawingSelectionToStore(ContainerMap& containers, const TypeMap& types,
                                                 CPersistentStore& store);
    static void ReadDrawingSelectionFromStore(ContainerMap& strokes, TypeMap& types, CPersistentStore& store);
    static void SerializeTextSelectionToStore(const TextVector& texts, CPersistentStore& store);
    static void ReadTextSelectionFromStore(TextVector& texts, CPersistentStore& store);
    // In ascending z-order.
    static void SerializePageElementSelectionToStore(const DT_DrawingSelection::PageElementContainer& elements,
                                                     CPersistentStore& store);
    // Each element gets a new id and no page (z-orders 0, 1, 2 ...).
    static void ReadPageElementSelectionFromStore(DT_DrawingSelection::PageElementContainer& elements,
                                                  CPersistentStore& store);

    // ---- whole streams ----
    // Paste id, header, source drawing, colour map, then the three sections.
    static void WriteStream(CPersistentStore& store, const UT_Id& pasteId, const AS_DrawingKey& source,
                            const ColorMap& colors, ContainerMap& strokes, const TypeMap& types,
                            const TextVector& texts, const DT_DrawingSelection::PageElementContainer& elements);
    // False, with nothing read past the header, for another tool's stream.
    // Text only above version 51, page elements only above 58. Damage
    // raises DB_Exception and leaves out as it was.
    static bool ReadStream(CPersistentStore& store, PasteContent& out);
    // Re-creates the missing colours of the records (never over an id the
    // project has); the records' colours are consumed.
    static void RecoverColors(CPersistentStore& store, ColorMap& colors);

    // ---- placement ----
    // B grows by the device step (5, 5) in drawing units; returns A + B.
    static GR_Vector2d CalculatePasteOffset(CGraphicOps& ops, PasteOffsets& offsets);
    // True when the pair changed (the caller stores it).
    static bool CalculateFinalPastePos(CGraphicOps& ops, const GR_Point2d& centre, const UT_Rect& view, bool repeated,
                                       PasteOffsets& offsets, GR_Vector2d& offset);
    static GR_Vector2d OffsetForPastedObjects(DT_VectorToolContext& context, CGraphicOps& ops, const UT_Rect& view,
                                              const ContainerMap& strokes, const TextVector& texts);
    // Every point moves by offset; gradient and texture side colours are
    // replaced by one moved copy per colour object across the paste.
    static void ApplyOffsetToObjects(const GR_Vector2d& offset, DT_DrawingSelection::StrokeDataContainer& container,
                                     MovedColors& colors);

    // ---- re-insertion ----
    // New layers after every existing top-level node, one new top-level node
    // per stored one, groups created as needed; the stroke data are moved by
    // offset and handed to the layers (the map is emptied). Each new layer is
    // added to selection when one is given. Returns the new layers' positions.
    static std::vector<UT_NodePosition> ReinsertSelectionFromStore(ContainerMap& strokes, const TypeMap& types,
                                                                   const GR_Vector2d& offset, GR_DrawingAccess& access,
                                                                   DT_DrawingSelection* selection);
    // Each stored text layer re-created through the context's text access,
    // moved by offset; existed tells whether the drawing was there before
    // the paste. Each new text layer is added to selection when one is given.
    static void ReinsertTextFromStore(DT_VectorToolContext& context, const TextVector& texts,
                                      DT_DrawingSelection* selection, const GR_Vector2d& offset, bool existed);
    // Only when the context's exposed drawing is a page: the elements, moved
    // by offset in z-order, go onto it through one insert command ("Paste")
    // and into selection. The page owns them then (the container is
    // emptied); otherwise they stay with the container. True when inserted.
    static bool ReinsertPageElementFromStore(DT_VectorToolContext& context,
                                             DT_DrawingSelection::PageElementContainer& elements,
                                             DT_DrawingSelection* selection, const GR_Vector2d& offset);
    // The paste into the context's current drawing (the drawing is created
    // when missing), placed by the cascade within view (device pixels): the
    // whole stream is read first, so a damaged one raises DB_Exception with
    // drawing, palettes and undo history untouched. False for another
    // tool's stream or an empty one (no undo step). On a page level without
    // a current page element only page elements paste; strokes and text
    // pasted while an element is current (and no element is pasted) stay
    // in that element's area instead of the view. One undo step "P&aste",
    // or "Create Drawing" when the paste created the drawing. What was
    // pasted becomes the selection; beforeClose runs just before the step
    // closes (the select tool refreshes its editors there).
    static bool PasteIntoContext(DT_VectorToolContext& context, CPersistentStore& store, const UT_Rect& view,
                                 const std::function<void()>& beforeClose = {});

    // Frees every stroke data of the map and empties it.
    static void FreeStrokes(ContainerMap& strokes);
};
