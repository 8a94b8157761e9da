/*
 * Turns pointer and key input into pans and zooms of the VL_View held by the tool context, then
 * lets the current scene view validate the resulting position. While panning, the press stores a
 * grab point and each move shifts the view by the pointer's distance from it. While zooming, the
 * press stores a device point, moves redraw an outline, and the release chooses between a single
 * step and a zoom to the rectangle. Both tools remember the last point and flags, because
 * ResetTool ends an action by running the release handler with them.
 */
#include "scenetools/viewtools/SP_CanvasViewTools.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "render/VL_View.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/overlay/DT_OverlayWindow.h"

#include <cstdlib>

namespace {

// Null when the context has no tool manager; callers also test the result before using it.
CSceneViewInterface* CurrentView(SP_ToolContext& context)
{
    return context.m_toolManager ? context.m_toolManager->GetCurrentView() : nullptr;
}

// Press and move both convert through here, so the difference of two results is in the units
// passed to MoveViewPosition.
GR_Point2d Unzoomed(const CGraphicOps& ops, const UT_Point& p)
{
    GR_Point2d out;
    ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(p.x, p.y), out);
    return out;
}

// For GetInteractiveCursor and OnKeyDown, which receive no modifier flags; the mouse handlers use
// the flags of their event instead.
bool AltHeldNow() { return PL_Keyboard::Flags(true).IsAlternatePressed(); }

} // namespace

// ---------------------------------------------------------------- grabber

SP_CanvasGrabberTool::SP_CanvasGrabberTool() = default;
SP_CanvasGrabberTool::~SP_CanvasGrabberTool() = default;

int SP_CanvasGrabberTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&) { return m_cursor; }

void SP_CanvasGrabberTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                         float)
{
    // Without a render context the previous grab point stays, (0, 0) in a new tool. OnMouseMove
    // needs the context as well before it pans.
    if (context.m_renderContext)
        m_grabPoint = Unzoomed(*context.m_renderContext, point);
    m_cursor = kClosedHandCursor;
    m_grabbing = true;
    m_lastPoint = point;
    m_lastFlags = flags;
}

// The pan has already been applied move by move, so the release only restores the idle state.
// Running it with no press held changes nothing further, which lets ResetTool call it at any time.
void SP_CanvasGrabberTool::OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&)
{
    m_cursor = kOpenHandCursor;
    m_grabbing = false;
}

void SP_CanvasGrabberTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                       const float*, unsigned count)
{
    // With a count of 0 the unsigned index count - 1 below would wrap around.
    if (!count || !points)
        return;
    // The shift is measured from the grab point and not from the previous sample, so the earlier
    // points of a batch can be skipped.
    const UT_Point& last = points[count - 1];
    if (context.m_renderContext && context.m_viewParameters) {
        // Through the view's present position: a pointer that rests moves
        // the view no further, and the grabbed point stays under it.
        const GR_Point2d n = Unzoomed(*context.m_renderContext, last);
        // Grabbed at x = 0.10 with the pointer now at 0.30, the view moves by 0.20. m_grabPoint
        // must not be advanced here: once the view has moved, the same pixel converts to 0.10
        // again and the next difference is 0.
        context.m_viewParameters->MoveViewPosition(n.x - m_grabPoint.x, n.y - m_grabPoint.y);
    }
    CSceneViewInterface* view = CurrentView(context);
    // Validated before InvalidateCanvas below, so the canvas is invalidated with the final
    // position in place.
    if (view)
        view->ValidatePosition();
    m_lastPoint = last;
    m_lastFlags = flags;
    if (view)
        view->InvalidateCanvas();
}

void SP_CanvasGrabberTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

void SP_CanvasGrabberTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasGrabberTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    // At most one axis changes per key: Up gives (0, -0.25) and Left gives (0.25, 0). A key that
    // is no arrow leaves both at 0, and the view is still validated.
    double dx = 0.0, dy = 0.0;
    if (key.upArrowKey())
        dy = -kKeyStep;
    else if (key.downArrowKey())
        dy = kKeyStep;
    else if (key.leftArrowKey())
        dx = kKeyStep;
    else if (key.rightArrowKey())
        dx = -kKeyStep;
    if (context.m_viewParameters)
        context.m_viewParameters->MoveViewPosition(dx, dy);
    if (CSceneViewInterface* view = CurrentView(context))
        view->ValidatePosition();
    // The grabber holds the keyboard: no key reaches anything else.
    return true;
}

bool SP_CanvasGrabberTool::InInteractiveMode() { return m_grabbing; }

void SP_CanvasGrabberTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

// ---------------------------------------------------------------- zoom

SP_CanvasZoomTool::SP_CanvasZoomTool() = default;
// Defined here because the header only forward-declares DT_RectRecorder, and the unique_ptr needs
// the complete type to delete it.
SP_CanvasZoomTool::~SP_CanvasZoomTool() = default;

int SP_CanvasZoomTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    // Worked out afresh at each query, so this is also where the cursor returns to zoom-in after
    // Alt is released.
    m_cursor = AltHeldNow() ? kZoomOutCursor : kZoomInCursor;
    return m_cursor;
}

// Each axis is tested on its own and the limit is included: for a press at (100, 100), (124, 76)
// is still a click and (125, 100) is not. Draw uses the same test for its colour, so the outline
// and the release follow one rule.
bool SP_CanvasZoomTool::IsClick(const UT_Point& point) const
{
    return std::abs(point.x - m_pressPoint.x) <= kClickTolerance &&
           std::abs(point.y - m_pressPoint.y) <= kClickTolerance;
}

void SP_CanvasZoomTool::PerformZoomAction(SP_ToolContext& context, const UT_Point& point, bool out)
{
    if (!context.m_viewParameters || !context.m_renderContext)
        return;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    if (out)
        context.m_viewParameters->ZoomOutWithFixedPoint(context.m_renderContext, point, frame);
    else
        context.m_viewParameters->ZoomInWithFixedPoint(context.m_renderContext, point, frame);
    if (CSceneViewInterface* view = CurrentView(context))
        view->ValidatePosition();
}

void SP_CanvasZoomTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                      float)
{
    m_pressed = true;
    m_pressPoint = point;
    m_currentPoint = point;
    // Paired with EndOverlay in OnLButtonUp, which runs only while m_pressed is set.
    if (context.m_canvas)
        context.m_canvas->BeginOverlay();
    m_recorder.reset();
    if (flags.IsAlternatePressed()) {
        PerformZoomAction(context, point, true);
        // Tells the release that the zoom is already done. With Alt no recorder is made either, so
        // moves draw no outline.
        m_zoomedOutAtPress = true;
    } else {
        m_zoomedOutAtPress = false;
        m_recorder = std::make_unique<DT_RectRecorder>();
        m_recorder->OnLButtonDown(point);
    }
    // Draw receives no tool context, so the view is kept from the press for it.
    m_viewAtPress = context.m_viewParameters;
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasZoomTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                    const float*, unsigned count)
{
    if (!count || !points)
        return;
    m_currentPoint = points[0];
    m_lastPoint = points[count - 1];
    m_lastFlags = flags;
    if (!m_pressed || !m_recorder)
        return;
    // A drag may run up or left: from (200, 150) to (120, 90), normalising gives the corners (120,
    // 90) and (200, 150) that the recorder is handed as top left and bottom right.
    UT_Rect rect(m_pressPoint.x, m_pressPoint.y, m_lastPoint.x, m_lastPoint.y);
    rect.NormalizeRect();
    m_recorder->SetRectPath(rect.TopLeft(), rect.BottomRight());
    CSceneViewInterface* view = CurrentView(context);
    DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
    if (overlay && context.m_renderContext)
        m_recorder->Draw(*context.m_renderContext, *overlay);
}

void SP_CanvasZoomTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    // A release or reset without a press must neither end an overlay that was not begun nor zoom.
    if (!m_pressed)
        return;
    if (context.m_canvas)
        context.m_canvas->EndOverlay();
    if (!m_zoomedOutAtPress) {
        if (IsClick(point)) {
            // Alt is read again at the release, so a press without it can still zoom out. The
            // fixed point is the release point, not the press point.
            PerformZoomAction(context, point, flags.IsAlternatePressed());
        } else if (context.m_viewParameters) {
            UT_Rect rect(m_pressPoint.x, m_pressPoint.y, point.x, point.y);
            rect.NormalizeRect();
            context.m_viewParameters->ZoomToRect(context.m_renderContext, rect);
            if (CSceneViewInterface* view = CurrentView(context))
                view->ValidatePosition();
        }
    }
    // Cleared last, since the choice above depends on these values. From here on Draw and
    // InInteractiveMode treat the tool as idle.
    m_pressed = false;
    m_zoomedOutAtPress = false;
    m_recorder.reset();
}

void SP_CanvasZoomTool::OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    // The second click of a double click zooms once more.
    OnLButtonDown(context, flags, point, 1.0f);
    // Released at the point of the press, so the distance is 0 and IsClick holds. With Alt the
    // press has already zoomed and the release adds nothing, so either way it is one step.
    OnLButtonUp(context, flags, point);
}

void SP_CanvasZoomTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasZoomTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key key, bool)
{
    // Switches only towards zoom-out; GetInteractiveCursor sets the other direction. Every key is
    // consumed, whatever it is.
    if (key.modifierKey() && AltHeldNow())
        m_cursor = kZoomOutCursor;
    return true;
}

void SP_CanvasZoomTool::Draw(CGraphicOps& ops)
{
    // An Alt press has no rectangle to show, and m_viewAtPress is null if the press came without
    // view parameters.
    if (!m_pressed || m_zoomedOutAtPress || !m_viewAtPress)
        return;
    const VL_ViewType::ViewType type = m_viewAtPress->GetViewType();
    if (type != VL_ViewType::CameraView && type != VL_ViewType::TopView && type != VL_ViewType::SideView)
        return;
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    VS_CanvasObjBuilder* builder = part ? part->GetVisualBuilder() : nullptr;
    if (!builder)
        return;
    // The corners below are already world coordinates, so a model matrix left in place would
    // transform them a second time.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    VS_Vector origin;
    // Only the device depth of the world origin is used: all four corners are lifted at that
    // depth, which puts the outline on one device plane.
    ops.WorldToDevice(VS_Vector(0, 0, 0), origin);
    // Through the pixels' centres, so the one-pixel outline covers whole pixels.
    auto lift = [&](int x, int y) {
        VS_Vector world;
        ops.DeviceToWorld(VS_Vector(float(x) + 0.5f, float(y) + 0.5f, origin.z), world);
        return world;
    };
    const UT_Point a = m_pressPoint, b = m_currentPoint;
    // Ordered around the rectangle so the polyline does not cross itself. This holds for a drag in
    // any direction, so the points need no normalising.
    const VS_Vector corners[4] = {lift(a.x, a.y), lift(b.x, a.y), lift(b.x, b.y), lift(a.x, b.y)};
    // Grey while the release would still be a click, black once it zooms to the rectangle.
    const unsigned long colour = IsClick(b) ? (160u | (160u << 8) | (160u << 16)) : 0u;
    builder->AddColor(ops.ApplyColor(colour));
    builder->BeginPolyline();
    for (const VS_Vector& c : corners)
        builder->AddVertice(c);
    // The first corner again, to close the outline.
    builder->AddVertice(corners[0]);
    builder->EndObject();
}

bool SP_CanvasZoomTool::InInteractiveMode() { return m_pressed; }

// Takes the normal release path, so the overlay ends and the recorder is freed. During a press
// without Alt it also applies the click or rectangle zoom for the last known point.
void SP_CanvasZoomTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

namespace {
// Both rows are constructed during static initialisation, but a tool is allocated only when its
// lambda is called.
const SP_ToolRow s_grabberRow(SP_ScenePlanningToolManager::kGrabber, [] { return new SP_CanvasGrabberTool; });
const SP_ToolRow s_zoomRow(SP_ScenePlanningToolManager::kZoom, [] { return new SP_CanvasZoomTool; });
} // namespace
