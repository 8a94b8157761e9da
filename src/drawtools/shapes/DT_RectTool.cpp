/*
 * Turns a drag into a closed outline and adds it to the drawing as one stroke in a new layer. A
 * press starts an empty path and the canvas overlay. Moves and modifier keys then go through move,
 * which orders the box corners and lets the virtual CalcBezierPath refill the path, so the ellipse
 * swaps in its own geometry and keeps the rest of the drag handling. The release runs move once
 * more, copies the path into a stroke, ends the overlay and resets. A null m_path means that no
 * drag is on, and the handlers test it before they use the path.
 */
#include "drawtools/shapes/DT_RectTool.h"

#include "render/GR_LayerRenderer.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_RectTool", text));
}

GR_LineStyle IdleLineStyle()
{
    return GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
}

GR_LayerRenderer& Renderer()
{
    // Built at the first feedback draw and then shared by the rectangle and the ellipse.
    static GR_LayerRenderer renderer;
    return renderer;
}

// Half an axis times the circle constant of the four-arc cubic ellipse.
constexpr double kHandle = 0.2761423749154;

} // namespace

void DT_RectTool::RectangleCanvasObj::Draw(CGraphicOps& ops)
{
    if (!m_path || m_path->GetNumPoints() == 0)
        return;
    Renderer().DrawBezierPath(ops, *m_path, m_style, 1.0f);
}

DT_RectTool::DT_RectTool(DT_ToolContext* context) : CDrawTool(context), m_lineStyle(IdleLineStyle()) {}

DT_RectTool::~DT_RectTool()
{
    // ResetTool's work, done here directly: a virtual call from the
    // destructor would not reach a subclass anyway.
    m_path.reset();
    m_lineStyle = IdleLineStyle();
}

UT_String DT_RectTool::GetToolName() const { return Tr("Rectangle Tool"); }

GR_Layer::LayerType DT_RectTool::GetLayerType() const { return GR_Layer::Rectangle; }

GR_Point2d DT_RectTool::ToModel(const UT_Point& point) const
{
    // Without graphics ops the device coordinates stand in unconverted.
    GR_Point2d p(point.x, point.y);
    if (CGraphicOps* ops = GetCurrentGrOps())
        ops->DeviceToModel(point, p);
    return p;
}

// Example with both keys held: press (10,10) and pointer (30,15) give s = 20, so Shift moves p2 to
// (30,30), Alt mirrors p1 to (-10,-10), and the ordering returns p1 = (30,30) and p2 = (-10,-10).
// Shift has to come first, because Alt mirrors the squared corner through the press point.
void DT_RectTool::FindTopLeftBottomRightPt(UT_Point& p1, UT_Point& p2) const
{
    const PL_Keyboard::Flags now(true);
    if (now.IsShiftPressed()) {
        const int dx = p2.x - p1.x;
        const int dy = p2.y - p1.y;
        const int s = std::max(std::abs(dx), std::abs(dy));
        // A zero difference counts as negative: a straight vertical drag with Shift gets its
        // square on the side of smaller x.
        p2 = UT_Point(p1.x + (dx > 0 ? s : -s), p1.y + (dy > 0 ? s : -s));
    }
    if (now.IsAlternatePressed())
        p1 = UT_Point(2 * p1.x - p2.x, 2 * p1.y - p2.y);
    if (p1.x < p2.x)
        std::swap(p1.x, p2.x);
    if (p1.y < p2.y)
        std::swap(p1.y, p2.y);
}

// Corners (30,20) and (10,5) give (30,20), (30,5), (10,5), (10,20) and (30,20) again; the repeated
// first point closes the outline. The path must exist, as it is dereferenced unchecked.
void DT_RectTool::CalcBezierPath(const UT_Point& p1, const UT_Point& p2, float)
{
    GR_BezierPath2d& path = *m_path;
    path.Clear();
    const GR_Point2d a = ToModel(p1);
    path.Append(a, true);
    path.Append(ToModel(UT_Point(p1.x, p2.y)), true);
    path.Append(ToModel(p2), true);
    path.Append(ToModel(UT_Point(p2.x, p1.y)), true);
    path.Append(a, true);
}

void DT_RectTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_start = point;
    m_end = point;
    m_lineStyle = m_context->GetPenStyle().GetLineStyle();
    m_path = std::make_unique<GR_BezierPath2d>();
    GetCanvas()->BeginOverlay();
}

// Just the newest point of a batch counts, since the box depends on nothing but the press and the
// current pointer.
void DT_RectTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_path || count == 0)
        return;
    move(points[count - 1]);
}

void DT_RectTool::move(const UT_Point& point)
{
    // The raw pointer is kept, not the constrained corner, so a later key change can work the box
    // out afresh from it.
    m_end = point;
    UT_Point p1 = m_start;
    UT_Point p2 = m_end;
    FindTopLeftBottomRightPt(p1, p2);
    // A box without any extent leaves the path empty, which the release takes as nothing to add.
    if (p1 == p2)
        m_path->Clear();
    else
        CalcBezierPath(p1, p2, 0.0f);
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    if (!ops)
        return;
    // The path is up to date by now even if there were no ops to draw with. The feedback object
    // borrows it, so it must not outlive the drag.
    RectangleCanvasObj shape(m_path.get(), m_lineStyle);
    if (!canvas->DrawOverlay(*ops, *ops, shape, false)) {
        // A canvas that draws only when painting shows it through Draw.
        m_repaintFeedback = true;
        canvas->Invalidate();
    }
    ++m_feedbackCount;
}

void DT_RectTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (m_path)
        move(point);
    DT_DrawingToolManager* manager = m_context->GetManager();
    bool flushed = false;
    // A release exactly on the press point adds nothing, whatever was dragged in between.
    if (m_path && point != m_start && m_path->GetNumPoints() > 0) {
        if (manager && !manager->IsSelectionEmpty()) {
            manager->FlushSelection();
            flushed = true;
        }
        bool existed = false;
        auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
        // The undo step is opened only for a drawing that existed before, and the same flag
        // decides about closing it, so the two calls stay paired.
        if (vector && m_context->LoadDrawingObj(&existed)) {
            if (existed)
                vector->BeginUndo(GetToolName());
            auto* stroke = new GR_StrokeData;
            // The stroke gets its own copy, as ResetTool frees the tool's path below.
            stroke->GetPath() = *m_path;
            stroke->SetLineStyle(m_lineStyle);
            std::vector<GR_StrokeData*> strokes{stroke};
            GR_Layer* layer = GetDrawingAccess().CreateLayerAbove(strokes, GetLayerType(), nullptr);
            if (layer)
                UpdateAndDrawLayerObject(layer);
            if (existed)
                vector->EndUndo();
        }
    }
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    ResetTool();
    if (flushed)
        if (CGraphicOps* ops = GetCurrentGrOps())
            canvas->Draw(*ops);
    // The feedback goes when the view paints again.
    canvas->Invalidate();
}

void DT_RectTool::ResetTool()
{
    m_path.reset();
    m_repaintFeedback = false;
    m_lineStyle = IdleLineStyle();
}

bool DT_RectTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    // The modifiers are read live in FindTopLeftBottomRightPt, so replaying the last pointer
    // position is enough to reshape the box while the mouse rests.
    if (!m_path || !key.modifierKey())
        return false;
    move(m_end);
    return true;
}

bool DT_RectTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (!m_path || !key.modifierKey())
        return false;
    move(m_end);
    return true;
}

void DT_RectTool::Draw(CGraphicOps& ops)
{
    // Paints only after the overlay has refused the feedback.
    if (m_path && m_repaintFeedback)
        RectangleCanvasObj(m_path.get(), m_lineStyle).Draw(ops);
}

int DT_RectTool::GetCursor(const UT_Point&) { return 13; }

void CEllipseTool::CalcBezierPath(const UT_Point& p1, const UT_Point& p2, float)
{
    // Integer division drops a half pixel: x from 0 to 5 puts the centre at 2.
    const UT_Point c((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    const GR_Point2d t = ToModel(UT_Point(c.x, p2.y));
    const GR_Point2d r = ToModel(UT_Point(p1.x, c.y));
    const GR_Point2d b = ToModel(UT_Point(c.x, p1.y));
    const GR_Point2d l = ToModel(UT_Point(p2.x, c.y));
    // The handles are vectors between converted points, so they turn with a rotated view. A model
    // width of 100 gives a handle of about 27.6, which is 0.552 of the radius 50.
    const GR_Vector2d h((r.x - l.x) * kHandle, (r.y - l.y) * kHandle);
    const GR_Vector2d v((t.x - b.x) * kHandle, (t.y - b.y) * kHandle);
    auto plus = [](const GR_Point2d& p, const GR_Vector2d& d) { return GR_Point2d(p.x + d.x, p.y + d.y); };
    auto minus = [](const GR_Point2d& p, const GR_Vector2d& d) { return GR_Point2d(p.x - d.x, p.y - d.y); };
    GR_BezierPath2d& path = Path();
    path.Clear();
    // Thirteen points: the four extremes flagged true, two control points flagged false between
    // neighbours, and the start again to close. Each handle runs along the tangent of its extreme,
    // h at t and b, v at r and l.
    path.Append(t, true);
    path.Append(plus(t, h), false);
    path.Append(plus(r, v), false);
    path.Append(r, true);
    path.Append(minus(r, v), false);
    path.Append(plus(b, h), false);
    path.Append(b, true);
    path.Append(minus(b, h), false);
    path.Append(minus(l, v), false);
    path.Append(l, true);
    path.Append(plus(l, v), false);
    path.Append(minus(t, h), false);
    path.Append(t, true);
}

UT_String CEllipseTool::GetToolName() const { return Tr("Ellipse Tool"); }

GR_Layer::LayerType CEllipseTool::GetLayerType() const { return GR_Layer::Ellipse; }

int CEllipseTool::GetCursor(const UT_Point&) { return 16; }
