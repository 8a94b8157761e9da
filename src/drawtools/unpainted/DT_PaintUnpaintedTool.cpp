/*
 * Records a shape between press and release and fills the unpainted areas it takes. The press
 * picks a lasso or rectangle recorder and opens the canvas overlay; moves feed the recorder and
 * draw it there; the release turns the recording into a path and hands it to
 * ModifySelectionPermenantly. That method collects the strokes of the drawing into a scratch
 * layer, tests its contours against the path, and for each match asks FindPointInside for a point
 * from which the real drawing is painted.
 */
#include "drawtools/unpainted/DT_PaintUnpaintedTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "drawtools/paint/DT_BasePaintTool.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

namespace {

// QCoreApplication::translate returns the source text itself when no translation is found, so the
// undo name is never lost.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_PaintUnpaintedTool", text));
}

// One winding rule serves all the containment tests here, so they agree on what counts as inside.
constexpr GR_Constants::FillType kFill = GR_Constants::NonZero;

// Whether the path lies within one of the contour's holes (or an area inside
// one of them).
bool InsideAHole(const GR_Contour& contour, const GR_BezierPath2d& path)
{
    for (const GR_Component* hole : contour.GetChildren())
        for (const GR_Contour* c : hole->GetContours())
            if (c->IsContaining(path, kFill))
                return true;
    return false;
}

} // namespace

DT_PaintUnpaintedTool::DT_PaintUnpaintedTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_PaintUnpaintedTool::~DT_PaintUnpaintedTool() = default;

void DT_PaintUnpaintedTool::ResetTool()
{
    m_recorder.reset();
}

int DT_PaintUnpaintedTool::GetCursor(const UT_Point&)
{
    // While a rectangle is being recorded, pressing Alt leaves the cursor alone, because the shape
    // was settled at the press.
    const bool rectangle = m_recorder && !m_lasso;
    if (IsRecordingLasso() || (!rectangle && PL_Keyboard::Flags(true).IsAlternatePressed()))
        return RM_CursorManagerInterface::kSelectLasso;
    return RM_CursorManagerInterface::kPaintUn;
}

void DT_PaintUnpaintedTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // Alt is read once, at the press; changing it during the drag does not switch recorders.
    m_lasso = flags.IsAlternatePressed();
    if (m_lasso)
        m_recorder = std::make_unique<DT_LassoRecorder>();
    else
        m_recorder = std::make_unique<DT_RectRecorder>();
    m_recorder->OnLButtonDown(point);
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->BeginOverlay();
}

void DT_PaintUnpaintedTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_recorder)
        return;
    // The points are recorded even when there is no view or graphic ops to draw them with; only
    // the feedback is skipped then.
    m_recorder->OnMouseMove(points, count);
    DT_DrawingToolManager* manager = m_context->GetManager();
    CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

void DT_PaintUnpaintedTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    CCanvas* canvas = m_context->GetCanvas();
    // Closes the overlay opened at the press, whether or not a path comes out of the recording.
    if (canvas)
        canvas->EndOverlay();
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_recorder && ops) {
        m_recorder->OnLButtonUp(point);
        GR_BezierPath2d path;
        m_recorder->GetPath(*ops, path);
        // The path is held in a local by now, so the recorder can go before the fill; IsRecording
        // is then already false while areas are painted.
        m_recorder.reset();
        if (path.GetNumPoints() > 0) {
            // The selection is flushed before the fill collects its strokes, so they are read from
            // the drawing as the flush leaves it. An empty path leaves the selection untouched.
            DT_DrawingToolManager* manager = m_context->GetManager();
            if (manager && !manager->IsSelectionEmpty())
                manager->FlushSelection();
            ModifySelectionPermenantly(path);
        }
    }
    // Covers the release without graphic ops, where the branch above did not run and the recorder
    // would outlive the drag.
    m_recorder.reset();
    if (canvas)
        canvas->Invalidate();
}

// Cuts the contour with a line and takes the middle of the first stretch between two crossings.
// The result is a candidate only: the caller tests it with IsContaining before painting, which
// also handles the (0, 0) fallback.
GR_Point2d DT_PaintUnpaintedTool::FindPointInside(const GR_Contour& contour)
{
    GR_Segment2d line;
    bool byY = false;
    if (contour.GetLineThrough(line, byY)) {
        GR_BezierPath2d::IntersectionVector crossings;
        contour.GetIntersections(line, crossings);
        // Hole outlines must add their crossings too. For a square from 0 to 10 with a hole from 4
        // to 6, the line crosses at 0, 4, 6 and 10, and the midpoint is 2, inside the ring;
        // without the hole it would be 5, in the hole.
        for (const GR_Component* hole : contour.GetChildren())
            if (const GR_Contour* outline = hole->GetOutline())
                outline->GetIntersections(line, crossings);
        // This counts crossings before duplicates are merged. If all of them coincide, the
        // sorter's set keeps one point and the midpoint is that point.
        if (crossings.size() < 2)
            return GR_Point2d(0.0, 0.0);
        return byY ? DirectionPointSort<true>::GetFirstInsidePoint(crossings)
                   : DirectionPointSort<false>::GetFirstInsidePoint(crossings);
    }
    // With no usable line, the candidate is blended from the head of the contour's first stroke
    // and the ends of its two tangents, using weights of one third.
    const GR_VectorStroke* stroke = contour.GetFirstAccess().GetStroke();
    if (!stroke)
        return GR_Point2d(0.0, 0.0);
    const GR_Point2d h = stroke->Head();
    const GR_Vector2d t0 = stroke->GetTangent(0);
    const GR_Vector2d t1 = stroke->GetTangent(1);
    return GR_Point2d::Interpolate(h, 1.0 / 3.0, h + t0, 1.0 / 3.0, h + t1);
}

void DT_PaintUnpaintedTool::ModifySelectionPermenantly(const GR_BezierPath2d& path) const
{
    // Both casts yield null for another kind of context or drawing, or for a null drawing, and the
    // fill then does nothing.
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    if (!vector || !drawing || path.GetNumPoints() == 0)
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance)
        wait = cursors->SetWaitCursor();

    // Every stroke in one layer of a scratch drawing: its contours are the
    // closed areas of the drawing across its layers.
    std::vector<GR_StrokeData*> strokes;
    drawing->GetAllDataStrokes(strokes);
    GR_VectorDrawingObj scratch;
    GR_DrawingAccess scratchAccess(m_context->GetGrOps());
    scratchAccess.SetCurrentDrawing(&scratch);
    GR_Layer* flat = scratchAccess.CreateLayerAbove(strokes, GR_Layer::General, nullptr);
    if (flat) {
        // Opened only once the scratch layer exists and closed after the loop, so the calls stay
        // paired and all the fills form one undo step.
        vector->BeginUndo(Tr("Paint Unpainted Tool"));
        const GR_Point2d first = path.GetFromPoint();
        for (auto it = flat->GetContourBegin(); it != flat->GetContourEnd(); ++it) {
            const GR_Contour& contour = **it;
            // Areas that already have an inside colour are passed over, so existing fills keep
            // their colour.
            if (contour.IsOutlineContour() || contour.GetInsideColor())
                continue;
            // A contour outside the path can still qualify when the shape was drawn within it. The
            // path's first point stands for the whole shape in that test, and the hole check then
            // rejects shapes lying in a hole.
            if (contour.IsOutside(path, kFill) &&
                (!contour.IsContaining(first, kFill) || InsideAHole(contour, path)))
                continue;
            const GR_Point2d inside = FindPointInside(contour);
            // Painting goes through the tool context to the real drawing, while the loop walks the
            // contours of the scratch layer.
            if (contour.IsContaining(inside, kFill))
                DT_BasePaintTool::PaintRegionAt(*m_context, inside, true);
        }
        vector->EndUndo();
    }
    // Detaches the access from the local drawing before both go out of scope.
    scratchAccess.SetCurrentDrawing(nullptr);
}
