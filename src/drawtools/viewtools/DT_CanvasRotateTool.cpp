/*
 * Turns the view by the angle the pointer sweeps around the window centre, and draws the gizmo
 * shown with the tool. The press stores the start point and the centre, and ComputeRotation
 * measures later points against both. Moves set the rotation only for the length of a preview,
 * while the release adds the angle to the view's rotation. DrawTool builds its projection from the
 * view's current rotation, so the gizmo follows whatever rotation is set when it is drawn.
 */
#include "drawtools/viewtools/DT_CanvasRotateTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "render/VL_View.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_ToolContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPiF = 3.1415927f;
constexpr double kThick = 0.02;
const VS_Vector kAxis(0.0f, 0.0f, 1.0f);

// Sizes are in the projection DrawTool sets up, where the window runs from -1 to 1 on both axes
// before the shorter side is allowed for.
void drawCompass(VS_CanvasObjBuilder& b)
{
    const VU_Circle circle;
    const VU_Rectangle box;
    b.AddColor(DT_CanvasRotateTool::GizmoColour());
    circle.BuildThick(b, VS_Vector(0.0f, 0.0f, 0.0f), kAxis, 0.8, 5, float(kThick));
    circle.BuildThick(b, VS_Vector(0.0f, -0.64f, 0.0f), kAxis, 0.08, 3, float(kThick));
    box.BuildThickZ(b, VS_Vector(0.0f, 0.0f, 0.0f), 1.0560001, 0.8, kThick);
    box.BuildThickZ(b, VS_Vector(0.0f, 0.52f, 0.0f), 1.7600001, 0.16000001, kThick);
    box.BuildFilledBoxZ(b, VS_Vector(0.5f, 0.52f, 0.0f), 0.080000006, 0.016);
    box.BuildFilledBoxZ(b, VS_Vector(-0.5f, 0.52f, 0.0f), 0.080000006, 0.016);
    box.BuildFilledBoxZ(b, VS_Vector(0.0f, 0.52f, 0.0f), 0.032, 0.016);
}

// Two arcs with an arrow head (two short bars) at the end of each.
void drawArrows(VS_CanvasObjBuilder& b)
{
    const VU_Circle circle;
    const VU_Rectangle box;
    b.AddColor(VS_RGBA(49, 49, 183, 255));
    const VS_Vector origin(0.0f, 0.0f, 0.0f);
    // The arcs run from 135 to 225 degrees and from 315 to 405; the second end is written past a
    // full turn so that it stays greater than its start.
    circle.BuildThickArc(b, origin, kAxis, 0.8, 5, 2.3561945f, 3.9269907f, float(kThick));
    circle.BuildThickArc(b, origin, kAxis, 0.8, 5, 5.497787f, 7.0685835f, float(kThick));
    // These are the arc ends: 45 degrees, which is 405 less a full turn, and 225. At each, two
    // bars are tilted 45 degrees either way and placed at the arcs' radius of 0.8.
    for (const float end : {0.7853982f, 3.9269907f}) {
        for (const float side : {1.0f, -1.0f}) {
            VS_Matrix m = VS_Matrix::CreateIdentity();
            m.RotateZ(side * 0.7853982f);
            m.Translate(0.8f, 0.0f, 0.0f);
            m.RotateZ(end);
            b.SetModelMatrix(m);
            box.BuildFilledBoxZ(b, VS_Vector(side > 0.0f ? -0.04f : 0.04f, 0.0f, 0.0f), 0.1, 0.02);
        }
    }
    // Puts the identity back so the last bar's placement does not carry over to later shapes.
    b.SetModelMatrix(VS_Matrix::CreateIdentity());
}

} // namespace

DT_CanvasRotateTool::DT_CanvasRotateTool(DT_ToolContext* context) : DT_CanvasTool(context) {}

VS_RGBA DT_CanvasRotateTool::GizmoColour()
{
    return VS_RGBA(183, 49, 49, 255);
}

// Converts radians to degrees, so 1.5707964 gives about 90.
double DT_CanvasRotateTool::Degrees(float angle)
{
    return double(180.0f * angle / kPiF);
}

void DT_CanvasRotateTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_active = true;
    m_press = point;
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_centre = ops->GetWindowCoord().CenterPoint();
}

bool DT_CanvasRotateTool::ComputeRotation(const UT_Point& point, float& angle) const
{
    const int ax = m_press.x - m_centre.x, ay = m_press.y - m_centre.y;
    const int bx = point.x - m_centre.x, by = point.y - m_centre.y;
    // A point on the centre has no direction, yet atan2(0, 0) would return 0 and pass for one. The
    // caller gets false and the angle is left unset.
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return false;
    // Only directions count, not distances. A press at (100, 0) from the centre and a pointer at
    // (0, 100) give 0 - 1.5707964, a turn of -90 degrees; (0, 10) would give the same.
    angle = std::atan2(float(ay), float(ax)) - std::atan2(float(by), float(bx));
    return true;
}

void DT_CanvasRotateTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    float angle = 0.0f;
    if (!m_active || count == 0 || !ComputeRotation(points[count - 1], angle))
        return;
    VL_View* view = GetView();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    CGraphicOps copy(*ops);
    const int frame = m_context->GetCurrentFrame();
    // The angle is measured from the press, so each preview must start from the unturned view; the
    // kept value is put back before the render context is restored.
    const double kept = view->GetRotation();
    view->SetRotation(kept + Degrees(angle));
    view->SetupGraphicOps(copy, frame);
    const bool painted = ShowPreview(copy);
    view->SetRotation(kept);
    if (painted)
        RestoreRenderContext(*view);
}

void DT_CanvasRotateTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (!m_active)
        return;
    // Cleared before the angle is computed, so the drag ends even when the release falls on the
    // centre and turns nothing.
    m_active = false;
    float angle = 0.0f;
    if (!ComputeRotation(point, angle))
        return;
    if (VL_View* view = GetView())
        view->SetRotation(view->GetRotation() + Degrees(angle));
}

void DT_CanvasRotateTool::DrawTool(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    VL_View* view = GetView();
    if (!b || !view)
        return;
    const UT_Rect& window = ops.GetWindowCoord();
    const double width = window.Width(), height = window.Height();

    b->PushMatrix();
    VS_Matrix projection;
    projection.OrthoMatrix(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
    // Whole turns are dropped before the conversion to float radians: a rotation of 450 becomes 90
    // and is applied as -1.5707964.
    projection.RotateZ(float(-std::fmod(view->GetRotation(), 360.0) * double(kPiF) / 180.0));
    // Circles keep their shape: the longer side is shrunk to the shorter.
    if (width > 0.0 && height > 0.0) {
        // In an 800 by 400 window the ratio is 0.5 and x is scaled, so a length of 0.8 covers 160
        // pixels either way: 0.8 * 0.5 * 400 across and 0.8 * 200 down.
        const float ratio = float(std::min(width, height) / std::max(width, height));
        if (width > height)
            projection.Scale(ratio, 1.0f, 1.0f);
        else
            projection.Scale(1.0f, ratio, 1.0f);
    }
    b->SetProjectionMatrix(projection);
    b->SetModelMatrix(VS_Matrix::CreateIdentity());
    if (m_gizmoMode == 1)
        drawArrows(*b);
    else
        drawCompass(*b);
    // Matches the PushMatrix above; the early return comes before the push, so the pair stays
    // balanced.
    b->PopMatrix();
}

int DT_CanvasRotateTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::kRotate;
}
