/*
 * Finds where the strokes of the current drawing end or meet, and draws those places over the
 * view. Build flattens the drawing into a temporary one, then records each stroke's path and the
 * notable joints at its two ends. Draw only reads these records, so it shows the state of the last
 * Build until Build runs again.
 */
#include "views/overlay/DT_ShowStroke.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "render/GR_LayerRenderer.h"
#include "render/VU_Shapes.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"

#include <memory>

// Two points count as the same position when neither is less than the other; only then do the
// flags decide. The set of interest points relies on this order to drop duplicates.
bool operator<(const Triplet<GR_Point2d, bool, bool>& a, const Triplet<GR_Point2d, bool, bool>& b)
{
    if (GR_Point2d::PointLessXY(a.first, b.first))
        return true;
    if (GR_Point2d::PointLessXY(b.first, a.first))
        return false;
    if (a.second != b.second)
        return !a.second;
    return !a.third && b.third;
}

namespace {

// On a page the current element's content is used; any other object counts only if it is a vector
// drawing itself. The result is null when there is no cell, no current element or another kind of
// object.
const GR_VectorDrawingObj* CurrentVectorDrawing()
{
    AS_DopeSheetDrawingObj* cell = AS_GlobalCellIteratorObservable.GetDrawing();
    if (!cell)
        return nullptr;
    CPersistentObjBase* object = cell->GetDrawingObj();
    if (auto* page = dynamic_cast<GR_PageObj*>(object)) {
        GR_PageElementObj* element = page->GetCurrentPageElement();
        return element ? element->GetContent() : nullptr;
    }
    return dynamic_cast<const GR_VectorDrawingObj*>(object);
}

} // namespace

void DT_ShowStroke::Build(CGraphicOps& ops)
{
    // Cleared before the search, so without a drawing the overlay becomes empty and does not keep
    // the previous one's marks.
    m_strokes.clear();
    m_points.clear();
    const GR_VectorDrawingObj* found = CurrentVectorDrawing();
    if (!found)
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance)
        wait = cursors->SetWaitCursor();
    // Every layer merged into one, so strokes of different layers meet.
    auto merged = std::make_unique<GR_VectorDrawingObj>();
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(merged.get());
    access.Paste(found);
    access.Merge();
    // The access object is detached from the temporary drawing once merging is done.
    access.SetCurrentDrawing(nullptr);
    if (const GR_LayerNode* top = merged->GetTopLayerNode())
        if (top->GetLayer())
            GetInterestFromLayer(*top->GetLayer());
}

void DT_ShowStroke::GetInterestFromLayer(const GR_Layer& layer)
{
    for (const GR_VectorStroke* constStroke : layer.GetStrokes()) {
        // The walk around a joint only reads the topology.
        auto* stroke = const_cast<GR_VectorStroke*>(constStroke);
        CheckForInterestPoint(*stroke, GR_StrokeAccess::Head);
        CheckForInterestPoint(*stroke, GR_StrokeAccess::Tail);
        const bool coloured = stroke->GetColor(0) && stroke->GetColor(1);
        // The path is stored by value, because the merged drawing and its strokes are destroyed
        // when Build returns.
        m_strokes.emplace_back(stroke->GetPath(), coloured);
    }
}

// Walks by right turns around the joint until it is back at the start, counting stroke ends. One
// end is loose, two are a plain continuation and are ignored, three or more are a junction. A
// junction of three is reached from each of its ends, but equal entries are stored once.
void DT_ShowStroke::CheckForInterestPoint(GR_VectorStroke& stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    const GR_StrokeAccess start(&stroke, extremity);
    GR_StrokeAccess access = start;
    int ends = 0;
    bool allColoured = true;
    do {
        ++ends;
        if (!access.GetOutsideColor())
            allColoured = false;
        else if (allColoured && !access.GetInsideColor())
            allColoured = false;
        access = access.GetRightTurn();
    } while (!access.IsNull() && access != start);
    if (ends == 2)
        return;
    m_points.insert(InterestPoint{start.GetJointPosition(), allColoured, ends > 2});
}

void DT_ShowStroke::Draw(CGraphicOps& ops, bool allStrokes, bool colouredPoints)
{
    static GR_LayerRenderer renderer;
    const VS_RGBA blue(64, 128, 255, 255);
    for (const auto& [path, coloured] : m_strokes)
        if (allStrokes || !coloured)
            renderer.DrawBezierPath(ops, path, blue, false, 0.0f, 3.0f);
    // Marks are drawn after the strokes so that they lie on top of the lines.
    for (const InterestPoint& point : m_points) {
        if (!colouredPoints && point.second)
            continue;
        const VS_Vector at(static_cast<float>(point.first.x), static_cast<float>(point.first.y), 0.0f);
        if (point.third)
            VU_RendUtils::DrawFixedSizeFilledSquare(ops, at, 0.0, VS_RGBA(0, 128, 0, 255), VS_RGBA(0, 64, 0, 255), 3.0);
        else
            VU_RendUtils::DrawFixedSizeFilledSquare(ops, at, 0.0, VS_RGBA(255, 0, 0, 255), VS_RGBA(128, 0, 0, 255), 3.0);
    }
}
