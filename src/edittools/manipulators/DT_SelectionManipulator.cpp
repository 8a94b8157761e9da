/*
 * Turns a drawing selection into work on its layers: selected zones and strokes are read out as
 * loose stroke data, and the originals are blanked through a GR_DrawingAccess. The extraction
 * getters that take a selection meet in extract, which goes layer by layer through extractLayer
 * and copyBoundary to TransformStroke, where the virtual TransformPoint is applied to each path
 * point if a transform is wanted. The stroke pointers in a ContainerMap are raw, so a holder must
 * end with ClearContainer or hand the strokes on and empty the vector. A drawing change may clear
 * the selection, so what is still needed from it is copied before the first edit. Text layers and
 * page elements take a separate route, through undo commands.
 */
#include "edittools/manipulators/DT_SelectionManipulator.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <list>
#include <map>
#include <memory>

namespace {

// Looks the text up under this class's translation context; Qt gives the source text back when
// there is no translation, so the undo names are then shown as written here.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_SelectionManipulator", text));
}

GR_StrokeData dataOf(const GR_VectorStroke& stroke)
{
    GR_StrokeData data;
    stroke.GetStrokeData(data);
    return data;
}

// The colour a copied zone boundary carries: the zone's colour id, and its
// placement (mapped when transforming) when it has one.
UT_SharedPtr<GR_Color> zoneColor(const UT_SharedPtr<GR_Color>& inside, const DT_SelectionManipulator& manipulator,
                                 bool transform)
{
    // A zone without an inside colour yields a null reference, which copyBoundary then sets on the
    // side facing the zone.
    if (!inside)
        return UT_SharedPtr<GR_Color>();
    if (!inside->IsMatrixInitialized())
        return GR_Color::CreateWith(inside->GetColorID());
    GR_Matrix2x3 placement = inside->GetMatrix();
    if (transform) {
        // Rebuilds the placement from three mapped points: the origin and the ends of both unit
        // axes. With a placement that scales by 10 and a TransformPoint that adds (5, 0), o is (5,
        // 0), x is (15, 0) - (5, 0) = (10, 0) and y is (0, 10). Under a mapping that is not affine
        // this is the frame those three samples span, since a matrix cannot hold more.
        const GR_Point2d o = manipulator.TransformPoint(placement.Transform(GR_Point2d(0.0, 0.0)));
        const GR_Vector2d x = manipulator.TransformPoint(placement.Transform(GR_Point2d(1.0, 0.0))) - o;
        const GR_Vector2d y = manipulator.TransformPoint(placement.Transform(GR_Point2d(0.0, 1.0))) - o;
        placement = GR_Matrix2x3(x, y, o);
    }
    return GR_Color::CreateWith(inside->GetColorID(), placement);
}

} // namespace

// The pass given to the picking helper is the same one DT_TransformManipulator::IsPickingPass
// tests for.
DT_SelectionManipulator::DT_SelectionManipulator() : m_picking(CGraphicOps::PickToolPass) {}

DT_SelectionManipulator::~DT_SelectionManipulator() = default;

// ---------------------------------------------------------------- records

bool DT_SelectionManipulator::StoreSelection(CPersistentStore& store, const DT_DrawingSelection& selection,
                                             DT_ToolContext& context) const
{
    // The map owns its stroke copies for the length of this call. The result is kept in a local so
    // that the copies are freed whether or not the store succeeded.
    ContainerMap map;
    GetOriginalStrokes(selection, map);
    const bool wrote = DT_DrawingSelection::StoreStrokes(context, store, map);
    ClearContainer(map);
    return wrote;
}

bool DT_SelectionManipulator::RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection,
                                               DT_ToolContext& context)
{
    return selection.RestoreStrokes(context, store, nullptr);
}

// With this base version a transforming extraction gives the same points as a plain one. An
// override changes both the stroke paths and the zone colour placements, because
// TransformBezierPath and zoneColor call it.
GR_Point2d DT_SelectionManipulator::TransformPoint(const GR_Point2d& point) const
{
    return point;
}

// ---------------------------------------------------------------- extraction

void DT_SelectionManipulator::copyBoundary(const GR_Contour& contour, const UT_SharedPtr<GR_Color>& color,
                                           StrokeDataContainer& container, bool transform) const
{
    const GR_StrokeAccess first = contour.GetFirstAccess();
    // A contour without a first access has no boundary to walk and adds neither strokes nor a
    // region.
    if (first.IsNull())
        return;
    Region region;
    region.isLine = false;
    GR_StrokeAccess access = first;
    do {
        GR_StrokeData* copy = TransformStroke(dataOf(*access.GetStroke()), transform);
        // Only the side facing the zone keeps a colour: the zone's.
        const int inside = access.GetExtremity() == GR_StrokeAccess::Tail ? 1 : 0;
        // Side 1 faces the zone when the access is at the stroke's tail, otherwise side 0 does.
        // For a tail access inside is 1, so side 1 takes the zone's colour and side 0 is emptied.
        copy->SetColor(color, inside);
        copy->SetColor(UT_SharedPtr<GR_Color>(), 1 - inside);
        // The zone's edge travels, never its visible line.
        if (copy->GetLineStyle().IsLine())
            copy->SetLineStyle(EmptyLineStyle());
        // The index is read before push_back, so it names the slot the copy is about to take. If
        // earlier zones left 4 strokes in the container, a zone with three edges records 4, 5 and
        // 6.
        region.indices.insert(uint32_t(container.strokes.size()));
        container.strokes.push_back(copy);
        // The walk ends on returning to the first access, or on a null access when the chain does
        // not close.
        access = access.GetNextInContour();
    } while (!access.IsNull() && access != first);
    container.regions.insert(region);
}

// Zones and lines share one stroke vector, and regions refer to it by index, so its order must not
// change afterwards. A stroke that bounds a selected zone and is selected itself is copied twice:
// once as an edge without a line, once as a line without side colours.
void DT_SelectionManipulator::extractLayer(const DT_DrawingSelection::LayerEntry& entry,
                                           StrokeDataContainer& container, bool transform) const
{
    for (const GR_Contour* zone : entry.first) {
        // Made once per zone, so the outline and the child outlines refer to one colour object.
        // The matrix form of GetTransformedStrokes relies on that identity to keep them shared.
        const UT_SharedPtr<GR_Color> color = zoneColor(zone->GetInsideColor(), *this, transform);
        copyBoundary(*zone, color, container, transform);
        // Holes and islands one level down carry the same colour.
        for (const GR_Component* child : zone->GetChildren())
            if (const GR_Contour* outline = child ? child->GetOutline() : nullptr)
                copyBoundary(*outline, color, container, transform);
    }
    for (const GR_VectorStroke* stroke : entry.second) {
        GR_StrokeData* copy = TransformStroke(dataOf(*stroke), transform);
        // A selected line travels without paint: both side colours are emptied while its own line
        // style is kept.
        copy->SetColor(UT_SharedPtr<GR_Color>(), 0);
        copy->SetColor(UT_SharedPtr<GR_Color>(), 1);
        Region region;
        region.isLine = true;
        // A line's region holds this single index, so each selected stroke can be told apart from
        // the zone edges next to it.
        region.indices.insert(uint32_t(container.strokes.size()));
        container.strokes.push_back(copy);
        container.regions.insert(region);
    }
}

void DT_SelectionManipulator::extract(const DT_DrawingSelection& selection, const GR_Layer* only, ContainerMap& out,
                                      bool transform) const
{
    // Frees what the map still holds, so a caller may reuse one map for several extractions.
    // Strokes already handed to a new owner must have been taken out of it before.
    ClearContainer(out);
    for (const auto& [layer, entry] : selection.GetLayers()) {
        if (only && layer != only)
            continue;
        // Skipped before the map is indexed, because out[...] would create an empty container for
        // the layer.
        if (entry.first.empty() && entry.second.empty())
            continue;
        extractLayer(entry, out[UT_NodePosition(layer->GetLayerNode())], transform);
    }
}

void DT_SelectionManipulator::GetOriginalStrokes(const DT_DrawingSelection& selection, ContainerMap& out) const
{
    extract(selection, nullptr, out, false);
}

void DT_SelectionManipulator::GetOriginalStrokes(const DT_DrawingSelection& selection, const GR_Layer& layer,
                                                 ContainerMap& out) const
{
    extract(selection, &layer, out, false);
}

void DT_SelectionManipulator::GetTransformedStrokes(const DT_DrawingSelection& selection, ContainerMap& out) const
{
    extract(selection, nullptr, out, true);
}

void DT_SelectionManipulator::GetTransformedStrokes(const DT_DrawingSelection& selection, ContainerMap& out,
                                                    const GR_Matrix2x3& m) const
{
    // Extracted without the virtual mapping, so that m is the sole transform and a subclass's
    // TransformPoint is not applied on top of it.
    extract(selection, nullptr, out, false);
    // One new reference per distinct old one, so shared colours stay shared.
    std::map<const GR_Color*, UT_SharedPtr<GR_Color>> moved;
    for (auto& [position, container] : out)
        for (GR_StrokeData* data : container.strokes) {
            data->GetPath() *= m;
            for (int side = 0; side < 2; ++side) {
                const UT_SharedPtr<GR_Color>& color = data->GetColor(side);
                if (!color)
                    continue;
                auto found = moved.find(color.get());
                // The first stroke side to meet a colour creates its moved version and later sides
                // find it in the map. In the product the stored placement applies first and m
                // second.
                if (found == moved.end())
                    found = moved.emplace(color.get(), GR_Color::CreateWith(color->GetColorID(),
                                                                             color->GetMatrix() * m))
                                .first;
                data->SetColor(found->second, side);
            }
        }
}

void DT_SelectionManipulator::GetTransformedStrokes(const ContainerMap& source, ContainerMap& target) const
{
    // The target is emptied before the source is read, so the two must be different maps.
    ClearContainer(target);
    for (const auto& [position, container] : source) {
        StrokeDataContainer& copy = target[position];
        copy.strokes.reserve(container.strokes.size());
        for (const GR_StrokeData* data : container.strokes)
            copy.strokes.push_back(TransformStroke(*data, true));
        // The regions can be taken over as they are, because the strokes were appended in the
        // source's order and each index still names the matching copy.
        copy.regions = container.regions;
    }
}

GR_StrokeData* DT_SelectionManipulator::TransformStroke(const GR_StrokeData& data, bool transform) const
{
    // Copies everything first, side colours and line style included; the transform then rewrites
    // the path alone. Colour placements are therefore left for the callers to map.
    auto* copy = new GR_StrokeData(data);
    if (transform)
        TransformBezierPath(copy->GetPath(), data.GetPath());
    return copy;
}

void DT_SelectionManipulator::TransformBezierPath(GR_BezierPath2d& target, const GR_BezierPath2d& source) const
{
    // The assignment gives the target the source's point count and structure before the points are
    // overwritten. When both are the same path it is skipped, and mapping in place works because
    // each point is read and written at its own index.
    if (&target != &source)
        target = source;
    // Control points are mapped one by one. For a mapping that is not affine the result is the
    // curve through the mapped control points, which can differ from the exact image of the curve.
    for (unsigned i = 0; i < target.GetNumPoints(); ++i)
        target.SetPoint(i, TransformPoint(source.GetPoint(i)));
}

// Deletes each stroke still listed and leaves an empty map that can be filled again. Strokes given
// to GR_DrawingAccess::Insert must be dropped from their vector first, or they would be freed
// twice.
void DT_SelectionManipulator::ClearContainer(ContainerMap& map)
{
    for (auto& [position, container] : map)
        for (GR_StrokeData* data : container.strokes)
            delete data;
    map.clear();
}

// ---------------------------------------------------------------- erasing

GR_LineStyle DT_SelectionManipulator::EmptyLineStyle()
{
    return GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
}

void DT_SelectionManipulator::DeleteContour(GR_DrawingAccess& access, GR_Contour& contour)
{
    UT_SharedPtr<GR_Color> none;
    // The null colour reference is what unpaints the zone. The loop below repeats the call for
    // child outlines and skips null children and children without an outline.
    access.SetContourAndChildrenColor(&contour, none);
    for (const GR_Component* child : contour.GetChildren())
        if (GR_Contour* outline = child ? child->GetOutline() : nullptr)
            DeleteContour(access, *outline);
}

void DT_SelectionManipulator::deleteEntry(GR_DrawingAccess& access, const DT_DrawingSelection::LayerEntry& entry)
{
    for (GR_Contour* zone : entry.first)
        DeleteContour(access, *zone);
    const GR_LineStyle hidden = EmptyLineStyle();
    for (GR_VectorStroke* stroke : entry.second)
        access.SetLineStyle(stroke, hidden);
}

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection)
{
    // The first change may clear the selection (the tool manager's is
    // cleared whenever the drawing is about to change): work on a copy.
    const DT_DrawingSelection::LayerMap layers = selection.GetLayers();
    // Just the lists were copied. The contours and strokes they point to are still the drawing's
    // own, so the edits reach the real art.
    for (const auto& [layer, entry] : layers)
        deleteEntry(access, entry);
}

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection,
                                              const GR_Layer& layer)
{
    const auto it = selection.FindLayer(layer);
    // A layer without selected content is left alone and no change is made through the access.
    if (it == selection.GetLayers().end())
        return;
    // Taken by value for the same reason as in the overload above: once the selection is cleared,
    // the iterator would no longer be valid.
    const DT_DrawingSelection::LayerEntry entry = it->second;
    deleteEntry(access, entry);
}

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection,
                                              const GR_TextLayer& text)
{
    // Both conditions are needed: the text must be part of the selection, and it must hang on a
    // node, whose position is what the erase call takes.
    if (selection.FindTextLayer(text) == selection.GetTextLayers().end() || !text.GetTextNode())
        return;
    access.EraseTextNodeAt(UT_NodePosition(text.GetTextNode()));
}

GR_LayerNode* DT_SelectionManipulator::CreateLayerNodeAt(const UT_NodePosition& position, const GR_Layer& layer,
                                                         const DT_DrawingSelection& selection,
                                                         GR_DrawingAccess& access)
{
    // Copied before the drawing changes: that may clear the selection.
    DT_SelectionManipulator extractor;
    ContainerMap map;
    extractor.GetOriginalStrokes(selection, layer, map);
    GR_LayerNode* node = access.CreateLayerNodeAt(layer.GetType(), position);
    // Without a node nobody takes the copies over, so they are freed here before returning null.
    if (!node) {
        ClearContainer(map);
        return nullptr;
    }
    // The extraction was limited to one layer, so the map has at most one entry. With nothing
    // selected on that layer the loop does not run and the new node stays empty.
    for (auto& [where, container] : map) {
        // Insert takes the copies over.
        access.Insert(container.strokes, node->GetLayer());
        // Drops the pointers that now belong to the drawing, so that nothing reached through this
        // map can free them again.
        container.strokes.clear();
    }
    return node;
}

GR_TextNode* DT_SelectionManipulator::CreateTextLayerNodeAt(const UT_NodePosition& position, const GR_TextLayer& text,
                                                            const DT_DrawingSelection&, GR_DrawingAccess& access)
{
    GR_TextNode* node = access.CreateTextNodeAt(position);
    // The text is copied by assignment into the layer the new node brings with it. A null node is
    // passed on to the caller.
    if (node && node->GetTextLayer())
        *node->GetTextLayer() = text;
    return node;
}

// ---------------------------------------------------------------- whole objects

void DT_SelectionManipulator::TransformTextLayers(const DT_DrawingSelection& selection, const GR_Matrix2x3& m,
                                                  DT_ToolContext& context, std::vector<GR_TextLayer*>& changed) const
{
    // For another kind of drawing this is null: the text layers are still transformed and
    // reported, but no undo step is recorded.
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
    DT_DrawingToolManager* manager = context.GetManager();
    UT_UndoRedoManager* undo = context.GetUndoManager();
    // A copy of the list, so the loop does not depend on the selection staying as it is while the
    // texts change.
    const DT_DrawingSelection::TextList texts = selection.GetTextLayers();
    for (const GR_TextLayer* constText : texts) {
        auto* text = const_cast<GR_TextLayer*>(constText);
        GR_TextNode* node = text->GetTextNode();
        // Built before applyTransform and recorded after it. Built later, the command would be
        // given a node whose text has already moved.
        std::unique_ptr<DT_SwapTextLayerCommand> command;
        if (node && drawing)
            command = std::make_unique<DT_SwapTextLayerCommand>(
                *node, UT_NodePosition(node), *drawing, DT_SwapTextLayerCommand::kMove,
                manager ? DT_SwapTextLayerCommand::StoreCurrentToolSelection(*manager) : nullptr, UT_NodePosition());
        text->applyTransform(m);
        changed.push_back(text);
        if (command && undo)
            undo->AddUndo(std::move(command), Tr("Move Text"));
    }
}

void DT_SelectionManipulator::TransformPageElements(DT_ToolContext& context, const DT_DrawingSelection& selection,
                                                    PageElementContainer& result, const GR_Matrix2x3& m, bool copy,
                                                    bool transformContent) const
{
    DT_DrawingToolManager* manager = context.GetManager();
    // The commands name the tool manager; without one nothing can be recorded.
    if (!selection.HasPageElements() || !manager)
        return;
    // Cleared after the early return, so a call that does nothing leaves the caller's container as
    // it was.
    result.clear();
    GR_PageObj* page = nullptr;
    DT_PageElementCommand::ElementList elements;
    for (const auto& [z, element] : selection.GetPageElements().byZOrder()) {
        if (!page)
            page = element->GetOwner();
        // When copying, the duplicates are what gets transformed and the originals stay put. The
        // result pairs a moved element with the page and a duplicate with null.
        GR_PageElementObj* target = copy ? element->Dupliate() : element;
        elements.push_back(target);
        result.insert(target, copy ? nullptr : page);
    }
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    // Without a current dope sheet the commands get the id -1.
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    auto complex = std::make_unique<UT_ComplexCommand>();
    // The insertion runs first, so the transform works on duplicates that have already been
    // inserted. Both results go into one complex command and are undone together.
    if (copy) {
        DT_InsertPageElementCommand insert(scene, elements, page, *manager);
        complex->AddCommand(insert.Execute());
    }
    DT_TransformPageElementCommand transform(scene, elements, GR_Matrix2x3(m), *manager, transformContent);
    complex->AddCommand(transform.Execute());
    // The commands have already run at this point. Without an undo manager the change stays but
    // cannot be undone.
    if (UT_UndoRedoManager* undo = context.GetUndoManager())
        undo->AddUndo(std::move(complex), Tr("Transform Panel"));
}

// ---------------------------------------------------------------- picking and boxes

GR_ManipulableObj* DT_SelectionManipulator::GetFrontMostObject(const UT_Point& point, DT_ToolContext& context,
                                                               CCanvasObj& overlay)
{
    // One pick reads the pixels within the pick radius: only they are drawn.
    const int r = DT_Picking::kPickRadius;
    // When Begin fails there is nothing to draw or read, and the function returns without calling
    // End or Terminate.
    if (!m_picking.Begin(context, UT_Rect(point.x - r, point.y - r, point.x + r, point.y + r)))
        return nullptr;
    // The drawing goes first and the overlay second, which puts the overlay in front. The pixels
    // are read after End and before Terminate, so the result is held in a local until the pass is
    // closed.
    m_picking.Draw(context);
    m_picking.Draw(overlay);
    m_picking.End();
    GR_ManipulableObj* picked = m_picking.PickAt(point);
    m_picking.Terminate(context);
    return picked;
}

void DT_SelectionManipulator::FlushPicking()
{
    m_picking.Flush();
}

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps& ops, const GR_Box2d& box)
{
    // An empty box stays empty; enlarging it would give handles to a selection without extent.
    if (box.IsEmpty())
        return box;
    // The length of one device pixel in model units. At 1.0 the least side is 32 units and h is
    // 16; at 0.3 the product 9.6 is floored to 9 and h is 4.5.
    const double pixel = ops.DeviceToModel(1.0);
    // Whole model units first, then halved about the centre. The pixel length
    // comes out of single-precision matrices: a product a rounding step short
    // of a whole unit is that unit (else a 1:1 view would get 31 pixels).
    const double h = std::floor(pixel * kMinimumHandleBoxPixels + 1e-4) * 0.5;
    const GR_Point2d centre = box.GetCenter();
    // Adding two opposite corners can grow the box but not shrink it. With h at 16, a box 10 wide
    // and 100 high becomes 32 wide and stays 100 high.
    GR_Box2d result = box;
    result.AddClosed(GR_Point2d(centre.x - h, centre.y - h));
    result.AddClosed(GR_Point2d(centre.x + h, centre.y + h));
    return result;
}

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps& ops,
                                                           const DT_DrawingSelection& selection)
{
    return GetApropriateBoundingBox(ops, selection.GetBoundingBox());
}
