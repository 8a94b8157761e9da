/*
 * Turns a press, its moves and the release into one zoom of the view. The press stores the point
 * and starts a rectangle recorder, the moves draw the rectangle once the pointer has left the
 * start square, and the release chooses between zooming onto the rectangle and a single step in or
 * out. m_active gates the release, so one without a press leaves the view alone.
 */
#include "drawtools/viewtools/DT_CanvasZoomTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "render/VL_View.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_ToolContext.h"

#include <algorithm>
#include <cstdlib>

DT_CanvasZoomTool::DT_CanvasZoomTool(DT_ToolContext* context) : DT_CanvasTool(context) {}

DT_CanvasZoomTool::~DT_CanvasZoomTool() = default;

UT_Rect DT_CanvasZoomTool::GetWindowProportionalRect(const UT_Point& point) const
{
    return UT_Rect(std::min(m_press.x, point.x), std::min(m_press.y, point.y), std::max(m_press.x, point.x),
                   std::max(m_press.y, point.y));
}

void DT_CanvasZoomTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_active = true;
    m_press = point;
    m_moved = false;
    if (CCanvas* canvas = CanvasOrNull())
        canvas->BeginOverlay();
    m_recorder.reset();
    // With Alt the whole zoom happens inside the press: OnLButtonUp runs while m_moved is false
    // and no recorder exists, so it can only take the zoom-out step.
    if (flags.IsAlternatePressed()) {
        // A zoom out at once; the real release then finds nothing to do.
        OnLButtonUp(flags, point);
        m_active = false;
        return;
    }
    m_recorder = std::make_unique<DT_RectRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_CanvasZoomTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (count == 0)
        return;
    const UT_Point& p = points[count - 1];
    if (!m_moved) {
        // The test is per axis and inclusive: from a press at (100, 100) a move to (109, 91) still
        // counts as standing still, while (110, 100) starts the drag. Once set, m_moved stays set
        // until the next press.
        if (std::abs(p.x - m_press.x) <= kDragSquare && std::abs(p.y - m_press.y) <= kDragSquare)
            return;
        m_moved = true;
    }
    if (!m_active || !m_recorder)
        return;
    const UT_Rect rect = GetWindowProportionalRect(p);
    m_recorder->SetRectPath(rect.topLeft, rect.bottomRight);
    CCanvasViewInterface* view = GetDrawingView();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

void DT_CanvasZoomTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (m_active) {
        CCanvas* canvas = CanvasOrNull();
        if (canvas)
            canvas->EndOverlay();
        m_active = false;
        VL_View* view = GetView();
        CGraphicOps* ops = GetCurrentGrOps();
        if (view && ops) {
            const bool far =
                std::abs(point.x - m_press.x) > kClickSlop || std::abs(point.y - m_press.y) > kClickSlop;
            const int frame = m_context->GetCurrentFrame();
            // A drag that comes back ends as a click: from (100, 100), a release at (103, 98) is
            // not far on either axis and zooms one step about the release point.
            if (far && m_moved && m_recorder)
                view->ZoomToRect(ops, GetWindowProportionalRect(point));
            else if (flags.IsAlternatePressed())
                view->ZoomOutWithFixedPoint(ops, point, frame);
            else
                view->ZoomInWithFixedPoint(ops, point, frame);
        }
        if (canvas)
            canvas->Invalidate();
    }
    m_recorder.reset();
}

void DT_CanvasZoomTool::OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // A complete click at one point; m_moved is false, so this is a step zoom.
    OnLButtonDown(flags, point, 0.0f);
    OnLButtonUp(flags, point);
}

int DT_CanvasZoomTool::GetCursor(const UT_Point&)
{
    if (!m_active)
        return PL_Keyboard::Flags(true).IsAlternatePressed() ? RM_CursorManagerInterface::kZoomOut
                                                             : RM_CursorManagerInterface::kZoomIn;
    return m_recorder ? RM_CursorManagerInterface::kZoomIn : RM_CursorManagerInterface::kZoomOut;
}
