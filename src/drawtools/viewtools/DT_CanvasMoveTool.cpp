/*
 * Pans by the vector from the press point to the pointer. Each move shifts the view offset,
 * previews the result and puts the offset back, so only the release changes it for good. The total
 * drag is therefore applied afresh every time and never added up.
 */
#include "drawtools/viewtools/DT_CanvasMoveTool.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "render/CCanvas.h"
#include "render/VL_View.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_ToolContext.h"

DT_CanvasMoveTool::DT_CanvasMoveTool(DT_ToolContext* context) : DT_CanvasTool(context) {}

GR_Vector2d DT_CanvasMoveTool::panDelta(const CGraphicOps& ops, const UT_Point& point) const
{
    GR_Point2d from, to;
    // Both points go through the same ops, so the difference depends on the drag alone.
    ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(m_press.x, m_press.y), from);
    ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(point.x, point.y), to);
    return GR_Vector2d(to.x - from.x, to.y - from.y);
}

void DT_CanvasMoveTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_active = true;
    m_press = point;
    m_previews = 0;
}

void DT_CanvasMoveTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_active || count == 0)
        return;
    VL_View* view = GetView();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    // The delta is taken before the copy is set up for the shifted view. With moves 10 and then 30
    // pixels from the press, the second preview shows 30, not 40, because the kept offset is
    // restored in between.
    CGraphicOps copy(*ops);
    const GR_Vector2d delta = panDelta(copy, points[count - 1]);
    const int frame = m_context->GetCurrentFrame();
    const GR_Point2d kept = view->GetViewOffset();
    view->MoveViewPosition(delta.x, delta.y);
    view->SetupGraphicOps(copy, frame);
    const bool painted = ShowPreview(copy);
    view->SetViewOffset(kept);
    view->SetupGraphicOps(copy, frame);
    if (painted)
        RestoreRenderContext(*view);
    ++m_previews;
}

void DT_CanvasMoveTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (m_active) {
        VL_View* view = GetView();
        CGraphicOps* ops = GetCurrentGrOps();
        if (view && ops) {
            const GR_Vector2d delta = panDelta(*ops, point);
            view->MoveViewPosition(delta.x, delta.y);
        }
        if (CCanvas* canvas = CanvasOrNull())
            canvas->Invalidate();
    }
    m_active = false;
}

int DT_CanvasMoveTool::GetCursor(const UT_Point&)
{
    return m_active ? RM_CursorManagerInterface::kHandClose : RM_CursorManagerInterface::kHandOpen;
}
