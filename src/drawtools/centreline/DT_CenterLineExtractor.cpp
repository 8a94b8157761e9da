/*
 * Replaces filled areas by lines in several operation batches inside one undo step. Flattened
 * copies of the area edges go into two scratch layers, the original areas are deleted, the
 * extractor runs over one scratch layer, and both are then emptied. Listeners registered on the
 * drawing access follow the layers, because a raw layer pointer may no longer be valid once a
 * batch has ended. Another listener gathers the new layers, from which the selection is rebuilt at
 * the end.
 */
#include "drawtools/centreline/DT_CenterLineExtractor.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/centreline/GR_CenterLineExtractor.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/drawing/GR_Topology.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_CenterLineExtractor", text)); }

constexpr auto kFill = GR_DrawingAccess::TopologicalFill;

// Gives null once the listener's event is an erase. The code asks this after a batch has ended
// instead of trusting the pointer it got at creation.
GR_Layer* Alive(const GR_DrawingAccess::GR_LayerListener& listener)
{
    return listener.GetEvent().GetType() == GR_DrawingAccess::GR_Listener::Event::Erase ? nullptr
                                                                                       : listener.GetLayer();
}

// The layer when the drawing still holds it.
GR_Layer* Present(const GR_VectorDrawingObj& drawing, GR_Layer* layer)
{
    // The layer is compared by address and not dereferenced, so a pointer to a layer already gone
    // may be passed. Null skips the loop.
    for (int i = 0; layer && i < drawing.GetLayerCount(); ++i)
        if (drawing.GetLayerAt(unsigned(i)) == layer)
            return layer;
    return nullptr;
}

// A stroke has a colour slot for each side, and one coloured side is enough to make it the edge of
// an area.
bool HasFill(const GR_VectorStroke* stroke) { return stroke->GetColor(0) || stroke->GetColor(1); }

} // namespace

DT_Selection* DT_CenterLineExtractor::SafeSelectionForDrawing(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    return vector ? vector->GetSelection() : nullptr;
}

// Every early return comes before the listener is added and the undo step opened, so a call with
// nothing to do needs no cleanup.
void DT_CenterLineExtractor::ExtractCenterLine(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    DT_Selection* selection = SafeSelectionForDrawing(context);
    CGraphicOps* ops = context.GetGrOps();
    if (!vector || !selection || !ops)
        return;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || drawing->GetLayerCount() == 0)
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();

    DT_DrawingSelection& zone = selection->GetPaintedZoneSelection();
    // A copy, so that taking the line-styled strokes out spares them from the deletion below while
    // the live selection still holds them.
    DT_DrawingSelection areas = zone;
    areas.RemoveStyledStrokeFromSelection();
    // Nothing selected: every filled area is replaced.
    if (zone.IsEmpty())
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            if (GR_Layer* layer = drawing->GetLayerAt(unsigned(i)))
                for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                    if (DT_DrawingSelection::IsSelectableContour(*it)) {
                        // The areas go into the copy only. zone stays empty, and the edge test
                        // below reads that as "take every filled stroke".
                        GR_SolidContourData area(*it, layer);
                        areas.AddToSelection(access, &area);
                    }

    // Edges are gathered before any edit, since the later loop inserts strokes into the same
    // layers that are walked here.
    std::vector<GR_VectorStroke*> edges;
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        if (GR_Layer* layer = drawing->GetLayerAt(unsigned(i)))
            for (GR_VectorStroke* stroke : layer->GetStrokes())
                if (HasFill(stroke) && (zone.IsEmpty() || zone.IsInSelection(stroke)))
                    edges.push_back(stroke);
    if (edges.empty())
        return;

    DT_DrawingSelection::ChangeListener changes;
    access.AddListener(&changes);
    // Selected lines are kept as serialised data because zone is cleared before the new selection
    // is built.
    std::unique_ptr<DB_MemFile> keptLines;
    if (zone.HasLineStyle()) {
        std::set<GR_VectorStroke*> lines;
        for (const auto& [layer, entry] : zone.GetLayers())
            lines.insert(entry.second.begin(), entry.second.end());
        DT_DrawingSelection only;
        only.AddStrokesToSelection(access, lines);
        keptLines = std::make_unique<DB_MemFile>();
        {
            // The inner block destroys the writing store before the file is reset for the later
            // restore.
            CPersistentStore store(keptLines.get(), true);
            only.Store(context, store);
        }
        keptLines->Reset();
    }

    vector->BeginUndo(Tr("Extract Centre Line"));
    access.BeginOperations(kFill);
    GR_Layer* polygons = access.CreateLayerAbove(GR_Layer::General, nullptr);
    GR_Layer* recoloured = access.CreateLayerAbove(GR_Layer::General, nullptr);
    GR_DrawingAccess::GR_LayerListener polygonWatch(*polygons), recolouredWatch(*recoloured);
    access.AddListener(&polygonWatch);
    access.AddListener(&recolouredWatch);
    const CPenStyle& pen = context.GetPenStyle();
    UT_SharedPtr<GR_Color> penColour = GR_Color::CreateWith(pen.GetColorID());

    const GR_BezierPathDiscretizer flattener(ops->GetDiscretizationScale() / 1.5);
    for (GR_VectorStroke* stroke : edges) {
        // Colours are read again because earlier passes have edited the drawing since the edges
        // were gathered.
        if (!HasFill(stroke))
            continue;
        std::vector<GR_Point2d> points;
        flattener.Discretize(stroke->GetPath(), points);
        if (points.size() < 2)
            continue;
        // The flat stroke keeps the original's attributes, but its path is rebuilt from the
        // sampled points alone.
        GR_StrokeData data;
        stroke->CopyAttributes(data);
        data.GetPath() = GR_BezierPath2d();
        for (const GR_Point2d& p : points)
            data.GetPath().Append(p, true);
        GR_VectorStroke* flat = access.Insert(data, stroke->GetLayer());
        if (!flat)
            continue;
        access.Move(flat, polygons);
        // Only sides that already have a colour take the pen's, so the copy keeps the same filled
        // sides: (red, none) becomes (pen, none).
        if (GR_VectorStroke* copy = access.Copy(flat, recoloured))
            for (int side = 0; side < 2; ++side)
                if (copy->GetColor(side))
                    access.SetColor(copy, penColour, GR_VectorStroke::StrokeSide(side));
    }
    // Deletion waits until all edges are copied, as the loop above still reads the original paths.
    DT_SelectionManipulator::DeleteSelection(access, areas);
    // Ending the batch may erase a scratch layer, so both pointers are fetched again from their
    // listeners before use.
    access.EndOperations(true);
    polygons = Alive(polygonWatch);
    recoloured = Alive(recolouredWatch);
    access.BeginOperations(kFill);
    // If either scratch layer is gone, extraction is skipped and the batch just opened is closed
    // by the last EndOperations.
    if (polygons && recoloured) {
        GR_Layer* output = access.CreateLayerAbove(GR_Layer::CentreLine, nullptr);
        const GR_LineStyle penLine(GR_LineStyle::ThickLine, pen.GetColorID(), float(pen.GetMaxSize()), true);
        GR_LineStyle style = penLine;  // the extractor writes its thickness into it
        // Smoothing below 1 counts as 1, and the result shrinks as the scale grows. At scale 2,
        // smoothing 0.5 gives 0.5 and smoothing 4 gives 2.
        const double tolerance = std::max(double(pen.GetSmoothing()), 1.0) / ops->GetDiscretizationScale();
        GR_CenterLineExtractor extractor;
        // The lines keep the style's colour, the pen's, which the recoloured
        // copy carries too; without a colour layer they stay in the output
        // layer of type 9.
        extractor.ExtractCenterLine(nullptr, polygons, output, style, access, tolerance, 3, nullptr);
        for (GR_Layer* layer : {Alive(polygonWatch), Alive(recolouredWatch)})
            if (layer) {
                // Iterates over a copy of the list, because erasing strokes changes the layer's
                // own container.
                std::vector<GR_VectorStroke*> strokes(layer->GetStrokes().begin(), layer->GetStrokes().end());
                for (GR_VectorStroke* s : strokes)
                    access.Erase(s);
            }
        // The extractor sizes lines by the shapes' widths: they take the pen's.
        access.EndOperations(true);
        access.BeginOperations(kFill);
        // The output layer has no listener of its own, so it is looked up in the drawing in case
        // the batch end removed it.
        if (GR_Layer* lines = Present(*drawing, output)) {
            std::vector<GR_VectorStroke*> strokes(lines->GetStrokes().begin(), lines->GetStrokes().end());
            for (GR_VectorStroke* s : strokes)
                access.SetLineStyle(s, penLine);
        }
    }
    access.EndOperations(true);
    // The listeners are locals and must be unregistered before they go out of scope.
    access.RemoveListener(&polygonWatch);
    access.RemoveListener(&recolouredWatch);
    vector->EndUndo();

    std::vector<GR_Layer*> created;
    changes.GetAllNewLayers(*drawing, created);
    // The order matters: clear, bring back the kept lines, then add the new layers, and only then
    // back up the finished selection. Restore also takes the change listener, which is why that
    // one stays registered until the end.
    zone.Clear();
    if (keptLines) {
        CPersistentStore store(keptLines.get(), true);
        zone.Restore(context, store, &changes);
    }
    for (GR_Layer* layer : created)
        if (layer)
            zone.AddToSelection(*layer);
    selection->Backup(context);
    if (CCanvas* canvas = context.GetCanvas())
        canvas->Invalidate();
    access.RemoveListener(&changes);
}
