/*
 * Turns a mouse drag into one pencil stroke. A press starts m_path in model coordinates, moves
 * append to it and draw the new part straight onto the canvas, and the release fits a smooth curve
 * to the path and puts it in a new layer. The handlers share m_path and m_lineStyle; an empty path
 * means that no drag is under way, so moves are ignored and Draw shows nothing.
 */
#include "drawtools/pencil/DT_PenTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "render/GR_LayerRenderer.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_PenTool", text));
}

// The style between drags. The constructor and ResetTool set it, and a press replaces it with the
// style of the pen.
GR_LineStyle IdleLineStyle()
{
    return GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
}

GR_LayerRenderer& Renderer()
{
    // Built on first use and shared by all drawing in this file.
    static GR_LayerRenderer renderer;
    return renderer;
}

// The path drawn so far, as the feedback a canvas draws over its picture.
class PathObj : public CCanvasObj {
public:
    // The path is held by reference, so it must outlive this object; the style is a copy.
    PathObj(const GR_BezierPath2d& path, const GR_LineStyle& style) : m_path(path), m_style(style) {}
    void Draw(CGraphicOps& ops) override { Renderer().DrawBezierPath(ops, m_path, m_style, 1.0f); }

private:
    const GR_BezierPath2d& m_path;
    GR_LineStyle m_style;
};

} // namespace

DT_PenTool::DT_PenTool(DT_ToolContext* context) : CDrawTool(context), m_lineStyle(IdleLineStyle()) {}

DT_PenTool::~DT_PenTool() = default;

double DT_PenTool::FittingTolerance(const CPenStyle& pen, const CGraphicOps& ops)
{
    const double scale = ops.GetDiscretizationScale();
    // Smoothing is divided by the scale, and the result is kept at 1 or more. Smoothing 50 at
    // scale 20 gives 2.5; at scale 100 it gives 0.5, which becomes 1. A scale of zero or less also
    // ends at 1.
    const double tolerance = scale > 0.0 ? double(pen.GetSmoothing()) / scale : 0.0;
    return std::max(1.0, tolerance);
}

void DT_PenTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_path.Clear();
    CGraphicOps* ops = GetCurrentGrOps();
    // Without graphic ops the raw device coordinates are kept as they are.
    GR_Point2d p(point.x, point.y);
    if (ops)
        ops->DeviceToModel(point, p);
    m_path.Append(p, true);
    // Read once per drag: feedback and final stroke share this style even if the pen changes
    // before the release.
    m_lineStyle = m_context->GetPenStyle().GetLineStyle();
}

void DT_PenTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (m_path.GetNumPoints() == 0)
        return;
    CGraphicOps* ops = GetCurrentGrOps();
    GR_BezierPath2d fresh;
    // Starts at the last point already drawn, so the new piece joins the old one without a gap.
    fresh.Append(m_path.GetToPoint(), true);
    for (unsigned i = 0; i < count; ++i) {
        GR_Point2d p(points[i].x, points[i].y);
        if (ops)
            ops->DeviceToModel(points[i], p);
        // Repeated points are dropped: after A, the input A, B, B, C adds only B and C.
        if (p == m_path.GetToPoint())
            continue;
        m_path.Append(p, true);
        fresh.Append(p, true);
    }
    // With its starting point alone, fresh has no segment to draw.
    if (fresh.GetNumPointsOnCurve() >= 2)
        drawFeedback(fresh);
}

void DT_PenTool::drawFeedback(const GR_BezierPath2d& fresh)
{
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    VS_Canvas* visual = canvas->GetCanvas();
    auto* part = ops ? dynamic_cast<VS_RendPart*>(ops->RendPart()) : nullptr;
    // Leaving here loses only the feedback, since m_path already holds the new points.
    if (!ops || !visual || !part)
        return;
    // The render part points at this canvas only while the feedback is drawn. The old canvas and
    // the graphic state are put back below even when BeginDraw fails; EndDraw belongs only to a
    // BeginDraw that succeeded.
    VS_Canvas* previous = part->SetVisualCanvas(visual);
    visual->SaveGraphicState();
    const bool drawn = visual->BeginDraw(true, false, false);
    if (drawn) {
        const bool fsaa =
            PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String("OpenGLFSAA"), 0) == 1 &&
            PR_Preferences::GetInstance() && PR_Preferences::GetInstance()->RendererType() == 14;
        if (fsaa) {
            // Smoothed edges of the new segments would not meet the old ones:
            // the whole picture and the whole path are drawn again.
            canvas->DrawAllCanvasObj(*ops, 0);
            Renderer().DrawBezierPath(*ops, m_path, m_lineStyle, 1.0f);
        } else {
            Renderer().DrawBezierPath(*ops, fresh, m_lineStyle, 1.0f);
        }
        visual->EndDraw(true);
    }
    visual->RestoreGraphicState();
    part->SetVisualCanvas(previous);
    if (!drawn) {
        // A canvas that cannot add to its picture draws it again with the
        // whole path on top.
        PathObj whole(m_path, m_lineStyle);
        if (!canvas->DrawObject(*ops, whole, false))
            canvas->Invalidate();  // it draws only when painting: Draw shows the path then
    }
    ++m_feedbackCount;
}

void DT_PenTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    DT_DrawingToolManager* manager = m_context->GetManager();
    bool flushed = false;
    CGraphicOps* ops = GetCurrentGrOps();
    // A click without a move leaves a single point and makes no stroke.
    if (m_path.GetNumPoints() >= 2) {
        if (manager && !manager->IsSelectionEmpty()) {
            manager->FlushSelection();
            flushed = true;
        }
        auto* stroke = new GR_StrokeData;
        stroke->SetLineStyle(m_lineStyle);
        const double tolerance = ops ? FittingTolerance(m_context->GetPenStyle(), *ops) : 1.0;
        GR_BezierPath2dFitter fitter(tolerance, 3, GR_BezierPath2dFitter::RecursiveFit,
                                     GR_BezierPath2dFitter::ChordLengthParametrization,
                                     GR_BezierPath2dFitter::AngleCornerDetection,
                                     GR_BezierPath2dFitter::LinearResampling,
                                     GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
        fitter.Fit(m_path, stroke->GetPath(), false);
        // The raw path must be gone before the new layer is drawn, or Draw could show it on top of
        // the fitted curve. The fit and the style copy have to come first, because this clears
        // both.
        ResetTool();

        bool existed = false;
        auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
        if (vector && m_context->LoadDrawingObj(&existed)) {
            // The undo step is opened and closed under the same flag, so the two calls stay
            // paired.
            if (existed)
                vector->BeginUndo(Tr("Pencil Tool"));
            std::vector<GR_StrokeData*> strokes{stroke};
            GR_Layer* layer = GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::Pencil, nullptr);
            if (layer)
                UpdateAndDrawLayerObject(layer);
            if (existed)
                vector->EndUndo();
        } else {
            // No layer took the stroke, so it is still owned here.
            delete stroke;
        }
    }
    // Needed for paths too short to become a stroke, which skip the reset above.
    ResetTool();
    CCanvas* canvas = GetCanvas();
    if (flushed && ops)
        canvas->Draw(*ops);
    canvas->Invalidate();
}

void DT_PenTool::ResetTool()
{
    m_path.Clear();
    m_lineStyle = IdleLineStyle();
}

void DT_PenTool::Draw(CGraphicOps& ops)
{
    if (m_path.GetNumPoints() > 0)
        Renderer().DrawBezierPath(ops, m_path, m_lineStyle, 1.0f);
}

int DT_PenTool::GetCursor(const UT_Point&) { return 18; }
