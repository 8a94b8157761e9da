/*
 * Collect gathers the wanted centre lines, grouped by layer and colour id, with a box around them.
 * Convert then takes one group at a time: it draws the lines through a DT_TracePass, makes them
 * invisible and inserts the traced outlines into a new brush layer. The two public conversions
 * share this path; one wraps it in an undo step and restores the selection, the other runs it
 * without either. Collecting ends before the first brush layer is created, so the walk over the
 * layers does not meet the new ones.
 */
#include "drawtools/convert/DT_PencilToBrush.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "drawtools/convert/DT_TracePass.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/CPenStyle.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_PencilToBrush", text)); }

bool IsPencilLine(const GR_VectorStroke* stroke)
{
    const GR_LineStyle::LineType type = stroke->GetLineStyle().GetLineType();
    return type == GR_LineStyle::Hairline || type == GR_LineStyle::ThickLine;
}

// The width a pencil line is drawn with; a hairline counts one unit.
double LineWidth(const GR_VectorStroke* stroke)
{
    return std::max(double(stroke->GetLineStyle().GetRawThickness()), 1.0);
}

// Lines by layer (bottom to top) and, within a layer, by colour id.
struct Groups {
    // The layer and stroke pointers belong to the drawing, so they must stay valid until Convert
    // has worked through them.
    std::vector<std::pair<GR_Layer*, std::map<CM_ColorId_t, std::vector<GR_VectorStroke*>>>> layers;
    GR_Box2d box;
};

// Layers without a wanted pencil line get no entry, so empty layers in the result mean there is
// nothing to convert.
Groups Collect(const GR_VectorDrawingObj& drawing, const std::function<bool(GR_VectorStroke*)>& wanted)
{
    Groups groups;
    for (int i = 0; i < drawing.GetLayerCount(); ++i) {
        GR_Layer* layer = drawing.GetLayerAt(unsigned(i));
        if (!layer)
            continue;
        std::map<CM_ColorId_t, std::vector<GR_VectorStroke*>> byColour;
        for (GR_VectorStroke* stroke : layer->GetStrokes()) {
            if (!IsPencilLine(stroke) || !wanted(stroke))
                continue;
            byColour[stroke->GetLineStyle().GetColorID()].push_back(stroke);
            GR_Box2d box = stroke->GetPath().GetBox();
            box.Enlarge(3.0 * LineWidth(stroke));
            groups.box.Add(box);
        }
        if (!byColour.empty())
            groups.layers.emplace_back(layer, std::move(byColour));
    }
    return groups;
}

// One pass serves all groups, so they share one bitmap rectangle and scale, taken from the common
// box. The outlines are therefore traced at the same resolution whatever their colour.
void Convert(Groups& groups, const CGraphicOps& ops, VS_VectorizationCanvas& canvas, GR_DrawingAccess& access,
             double smoothing)
{
    DT_TracePass pass(ops, canvas, groups.box);
    const GR_LineStyle invisible(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
    access.BeginOperations(GR_DrawingAccess::FillType(1));
    for (auto& [layer, byColour] : groups.layers) {
        for (auto& [colour, strokes] : byColour) {
            GR_Layer* brush = access.CreateLayerAbove(GR_Layer::Brush, layer->GetLayerNode());
            if (pass.Begin(colour)) {
                for (GR_VectorStroke* stroke : strokes) {
                    // Draw first, restyle second: LineWidth reads the thickness from the line
                    // style that the next call replaces.
                    pass.DrawLine(stroke->GetPath(), LineWidth(stroke));
                    access.SetLineStyle(stroke, invisible);
                }
                pass.End();
            }
            std::vector<GR_StrokeData*> outlines;
            // The shapes take the lines' colour id, also one the palettes lack.
            const UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(colour);
            if (pass.Trace(outlines, smoothing) && brush)
                for (GR_StrokeData* outline : outlines) {
                    // Only sides that the tracer coloured take the fill; a side without colour is
                    // outside the shape and must stay empty.
                    for (int side = 0; side < 2; ++side)
                        if (outline->GetColor(side))
                            outline->SetColor(fill, side);
                    access.Insert(*outline, brush);
                }
            // Trace hands over ownership of the outlines, and Insert only takes a reference, so
            // they are freed here even when no brush layer was created.
            for (GR_StrokeData* outline : outlines)
                delete outline;
        }
    }
    // Without the colour clean-up, which would erase the lines now that they
    // are invisible edges without fills.
    access.EndOperations(false);
}

} // namespace

// Changes nothing and stops at the first pencil line found. It does not look at the graphic ops or
// the vectorisation canvas, which the conversion itself also requires.
bool DT_PencilToBrush::WouldPerformWork(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !vector->GetSelection())
        return false;
    const DT_DrawingSelection& zone = vector->GetSelection()->GetPaintedZoneSelection();
    if (!zone.HasLineStyle())
        return false;
    for (const auto& [layer, entry] : zone.GetLayers())
        for (GR_VectorStroke* stroke : entry.second)
            if (IsPencilLine(stroke))
                return true;
    return false;
}

void DT_PencilToBrush::ConvertPencilToBrush(DT_ToolContext& context, const CPenStyle& pen)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !vector->GetSelection() || !vector->GetGrOps() || !vector->GetVectCanvas())
        return;
    DT_Selection& selection = *vector->GetSelection();
    DT_DrawingSelection& zone = selection.GetPaintedZoneSelection();
    if (!zone.HasLineStyle())
        return;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    // Walking the drawing and filtering by selection, instead of walking the selection, gives the
    // groups in layer order.
    Groups groups = Collect(*drawing, [&zone](GR_VectorStroke* s) { return zone.IsInSelection(s); });
    if (groups.layers.empty())
        return;

    selection.Backup(context);
    vector->BeginUndo(Tr("Convert Pencil Lines to Brush"));
    // The listener must be registered before Convert creates layers, and removed before this
    // function returns because it lives on the stack.
    GR_DrawingAccess::GR_ChangeListener listener;
    access.AddListener(&listener);
    Convert(groups, *vector->GetGrOps(), *vector->GetVectCanvas(), access, double(pen.GetSmoothing()));
    std::vector<GR_Layer*> created;
    listener.GetAllNewLayers(*drawing, created);
    access.RemoveListener(&listener);
    vector->EndUndo();
    selection.Restore(context);
    // The new layers are added after Restore, on top of the selection it brings back.
    for (GR_Layer* layer : created)
        if (layer)
            zone.AddToSelection(*layer);
    if (CCanvas* canvas = context.GetCanvas())
        canvas->Invalidate();
}

void DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(GR_VectorDrawingObj* drawing, CGraphicOps* ops,
                                                      GR_DrawingAccess* access)
{
    if (!drawing || !ops || !access)
        return;
    // The access is left on this drawing afterwards; the former current drawing is not set again.
    if (access->GetCurrentDrawing() != drawing)
        access->SetCurrentDrawing(drawing);
    Groups groups = Collect(*drawing, [](GR_VectorStroke*) { return true; });
    if (groups.layers.empty())
        return;
    VS_VectorizationCanvas canvas(DT_TracePass::kCanvasSize, DT_TracePass::kCanvasSize);
    Convert(groups, *ops, canvas, *access, 0.0);
}
