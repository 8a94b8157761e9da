/*
 * Turns pointer moves and keys into drags of a selection by its handles. OnMouseMove sends the
 * last point either to the perspective lattice or to the object manipulator, and drawOverlay then
 * shows the result: at once if the canvas can draw it, otherwise through m_overlayPending and the
 * next Draw. Both routes end in DrawOnMouseMove, which picks the feedback by mode. m_anchor keeps
 * the last pointer position so that a modifier change can replay it. Derived tools supply the
 * selection, its box and the permanent edit.
 */
#include "edittools/base/DT_BaseSelectionTool.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/tools/DT_ToolContext.h"

#include <cmath>

namespace {

using C = RM_CursorManagerInterface;
using M = DT_SelectableObjectManipulator;

// The box around the four corners of a box under a matrix.
GR_Box2d TransformedBox(const GR_Box2d& box, const GR_Matrix2x3& m)
{
    GR_Box2d out;
    if (box.IsEmpty())
        return out;
    const GR_Point2d& lo = box.GetMin();
    const GR_Point2d& hi = box.GetMax();
    // All four corners are needed: two opposite corners of a 10 by 10 square turned by 45 degrees
    // span a box of no width, while the four give about 14.1 each way.
    for (const GR_Point2d& corner : {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y)})
        out.AddClosed(m.Transform(corner));
    return out;
}

} // namespace

void DT_BaseSelectionTool::DrawManipulator::Draw(CGraphicOps& ops)
{
    m_manipulator.Draw(ops, m_box, false);
}

DT_BaseSelectionTool::DT_BaseSelectionTool(DT_ToolContext& context) : CDrawTool(&context) {}

DT_BaseSelectionTool::~DT_BaseSelectionTool()
{
    // The derived part is already gone when a base destructor runs, so the base version is named
    // outright. ResetTool leaves m_transformedStrokes alone, hence the separate clearing.
    DT_BaseSelectionTool::ResetTool();
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
}

void DT_BaseSelectionTool::ResetTool()
{
    m_manipulator.ResetManipulator();
    // A drag cut short (an error, a tool change) must not carry on.
    m_manipulator.SetMode(M::kIdle);
    m_cursor = C::kNoCursor;
    m_lattice.Reset();
    m_perspectiveState = kPerspectiveIdle;
    m_overlayPending = false;
}

bool DT_BaseSelectionTool::PerspectiveMode() const
{
    const DT_DrawingSelection* selection = GetSelection();
    if (selection && selection->HasPageElements())
        return false;
    if (m_context && m_context->GetManager() && m_context->IsInOverrideMode())
        return false;
    if (!LiveKeys().IsAlternatePressed())
        return false;
    // A move, copy, rotation or pivot drag goes on undisturbed when Option is pressed midway; a
    // scaling switches to the lattice at the next move.
    switch (m_manipulator.GetMode()) {
    case M::kIdle:
    case M::kScaleHorizontal:
    case M::kScaleVertical:
    case M::kScaleBoth:
        return true;
    default:
        return false;
    }
}

DT_BaseSelectionTool::Cursor DT_BaseSelectionTool::GetCursorFromAngle(double degrees)
{
    // fmod of an infinity is NaN, which would fail each comparison below and end at the last
    // return.
    if (!std::isfinite(degrees))
        return C::kArrow;
    // Into [-90, 90): a direction and its opposite share a cursor.
    double a = std::fmod(degrees, 180.0);
    // fmod keeps the sign, so a lies between -180 and 180 here. 170 becomes -10 and picks
    // kResizeMinus15; -100 becomes 80 and picks kResize75.
    if (a >= 90.0)
        a -= 180.0;
    else if (a < -90.0)
        a += 180.0;
    // Each sector is centred on its cursor's angle. The one at 90 wraps round the ends of the
    // range, so 85 and -85 both land here.
    if (a >= 82.5 || a < -82.5)
        return C::kResize90;
    if (a >= 67.5)
        return C::kResize75;
    if (a >= 52.5)
        return C::kResize60;
    if (a >= 37.5)
        return C::kResize45;
    if (a >= 22.5)
        return C::kResize30;
    if (a >= 7.5)
        return C::kResize15;
    if (a >= -7.5)
        return C::kResize0;
    if (a >= -22.5)
        return C::kResizeMinus15;
    if (a >= -37.5)
        return C::kResizeMinus30;
    if (a >= -52.5)
        return C::kResizeMinus45;
    if (a >= -67.5)
        return C::kResizeMinus60;
    return C::kResizeMinus75;
}

int DT_BaseSelectionTool::GetCursor(const UT_Point& point)
{
    // The order of the cases is a priority: a locked drawing, then a drag under way, then an empty
    // selection, and only at the end the hit test of the handles.
    const unsigned mode = m_manipulator.GetMode();
    if (m_context && m_context->GetManager() && m_context->IsLocked()) {
        m_cursor = C::kSelect;
    } else if (mode == M::kMove || mode == M::kCopy) {
        const PL_Keyboard::Flags keys = LiveKeys();
        const bool override = m_context && m_context->GetManager() && m_context->IsInOverrideMode();
        const bool copy = override ? keys.IsDragCopyDuringSelectOverrideKeyPressed() : keys.IsDragCopyKeyPressed();
        m_cursor = copy ? C::kDragCopy : C::kDrag;
    } else if (mode != M::kIdle) {
        // Other drags keep the cursor chosen while hovering, so a scaling keeps its resize angle
        // even when the pointer strays from the handle.
        if (m_cursor == C::kNoCursor || mode == M::kRubberBand)
            m_cursor = C::kSelect;
        if (mode == M::kMovePivot)
            m_cursor = C::kDrag;
    } else if (IsSelectionEmpty()) {
        m_cursor = C::kNoCursor;
    } else {
        CGraphicOps* ops = GetCurrentGrOps();
        if (!ops) {
            m_cursor = C::kNoCursor;
            return m_cursor;
        }
        const GR_Box2d box = GetSelectionBoundingBox();
        GR_Point2d pivot;
        if (!box.IsEmpty()) {
            const GR_Point2d& lo = box.GetMin();
            const GR_Point2d& hi = box.GetMax();
            // The pivot is kept as an offset from the box centre: a box from (0, 0) to (10, 20)
            // with offset (2, 0) has its pivot at (7, 10).
            pivot = GR_Point2d((lo.x + hi.x) * 0.5 + m_manipulator.GetPivotOffset().x,
                               (lo.y + hi.y) * 0.5 + m_manipulator.GetPivotOffset().y);
        }
        float angle = 0.0f;
        const unsigned part =
            M::AnalyzePoint(point, *ops, box, pivot, m_manipulator.GetPageElementMode(), angle);
        const int anchor = m_lattice.IsOverAManipulator(*ops, point);
        // Perspective takes precedence over the frame's handles. An anchor outside 0 to 8 leaves
        // the cursor as it was.
        if (PerspectiveMode()) {
            if (anchor == 0)
                m_cursor = C::kPerspective;
            else if (anchor >= 1 && anchor <= 8)
                m_cursor = C::kPerspectiveOn;
        } else if (part >= M::kTopLeft && part <= M::kBottomRight) {
            m_cursor = GetCursorFromAngle(double(angle) * 180.0 / M_PI);
        } else if (part == M::kRotationHandle) {
            m_cursor = C::kRotate;
        } else if (part == M::kPivotHandle) {
            m_cursor = C::kDrag;
        } else {
            m_cursor = C::kNoCursor;
        }
    }
    return m_cursor;
}

bool DT_BaseSelectionTool::ManipulatorDragActive() const
{
    const unsigned mode = m_manipulator.GetMode();
    return mode != M::kIdle && mode != M::kRubberBand;
}

void DT_BaseSelectionTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point p = points[count - 1];
    CGraphicOps* ops = GetCurrentGrOps();
    if (PerspectiveMode()) {
        // m_anchor still holds the previous position while the delta is taken, and is moved on
        // afterwards.
        const GR_Vector2d delta = GetWorldDelta(p);
        m_anchor = p;
        const bool dragging = m_perspectiveState == kPerspectiveDrag || m_perspectiveState == kPerspectiveMirroredDrag;
        // Backed up on each move until the state says a drag is under way; from then on the backup
        // stays as the starting shape.
        if (!dragging)
            m_lattice.BackupCurrentLattice();
        const bool mirror = m_perspectiveState == kPerspectiveMirroredDrag ||
                            (LiveKeys().PerspectiveMirrorPoint() && m_perspectiveState != kPerspectiveDrag);
        if (m_lattice.MoveSelection(delta, mirror)) {
            // 5 is a derived tool's resting state from which a drag may start too.
            if (!dragging && (m_perspectiveState == kPerspectiveIdle || m_perspectiveState == 5))
                m_perspectiveState = kPerspectiveDrag;
            CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
            if (canvas && ops)
                drawOverlay(*canvas, *ops, *ops);
        }
        return;
    }
    m_anchor = p;
    if (m_manipulator.GetMode() == M::kIdle || !m_context)
        return;
    if (m_context->GetManager() && m_context->IsLocked())
        return;
    CCanvas* canvas = m_context->GetCanvas();
    if (!canvas || !ops)
        return;
    const DT_DrawingSelection* selection = GetSelection();
    const bool selectsElements = selection && selection->HasPageElements();
    m_manipulator.SetClamp(!selectsElements && AS_GlobalCellIteratorObservable.GetCurrentPageElement() != nullptr);
    const bool shift = LiveKeys().IsShiftPressed();
    m_manipulator.SetConstrain(shift);
    m_manipulator.SetSnapping(!((m_manipulator.GetPageElementMode() && shift) ||
                                m_manipulator.GetSnapData().GetSnappingModes() == 0));
    // The manipulator gets a copy to prepare for the preview, so the view's own ops stay as they
    // are.
    CGraphicOps preview(*ops);
    m_manipulator.OnMouseMove(p, *canvas, *ops, GetSelectionBoundingBox(), GetClientRect(), preview);
    // Switched off again, so that Shift counts only for the move during which it was read.
    m_manipulator.SetConstrain(false);
    drawOverlay(*canvas, *ops, preview);
}

void DT_BaseSelectionTool::drawOverlay(CCanvas& canvas, CGraphicOps& ops, CGraphicOps& preview)
{
    CCanvasObjFunctionAdapter<DT_BaseSelectionTool> overlay(this, &DT_BaseSelectionTool::DrawOnMouseMove);
    if (canvas.DrawOverlay(ops, preview, overlay, false))
        return;
    // A canvas that draws only while the view paints shows it through Draw.
    m_overlayPending = true;
    canvas.Invalidate();
}

void DT_BaseSelectionTool::DrawOnMouseMove(CGraphicOps& ops)
{
    if (PerspectiveMode()) {
        DrawPerspectiveTransform(ops);
        return;
    }
    const GR_Box2d box = GetSelectionBoundingBox();
    switch (m_manipulator.GetMode()) {
    case M::kRotate:
        m_manipulator.DrawRotatePath(ops, box);
        DrawSelectionOutline(ops);
        return;
    case M::kMovePivot:
        m_manipulator.DrawPivotPoint(ops, box);
        DrawSelectionOutline(ops);
        return;
    default:
        break;
    }
    DrawSelectionOutline(ops);
    GR_Matrix2x3 inverse;
    // A matrix without an inverse, as when a scaling has squashed the selection to no width, only
    // costs the guides; the outline is already drawn.
    if (!inverse.MatrixInverse(m_manipulator.GetMatrix()))
        return;
    // The ops carry the drag's matrix; the guides are drawn untransformed.
    CGraphicOps plain(ops);
    plain.TransformModel(inverse);
    m_manipulator.DrawSnapDecoration(plain, TransformedBox(box, m_manipulator.GetMatrix()));
}

void DT_BaseSelectionTool::ResendLastPoint()
{
    // The copy keeps the point handed over apart from m_anchor, which OnMouseMove overwrites. The
    // pressures are null, so an override of OnMouseMove must cope with that.
    const UT_Point last = m_anchor;
    OnMouseMove(LiveKeys(), &last, nullptr, 1);
}

bool DT_BaseSelectionTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (key.modifierKey()) {
        if (!ManipulatorDragActive())
            return false;
        ResendLastPoint();
        return true;
    }
    GR_Vector2d direction;
    if (key.leftArrowKey())
        direction = GR_Vector2d(-1.0, 0.0);
    else if (key.rightArrowKey())
        direction = GR_Vector2d(1.0, 0.0);
    else if (key.upArrowKey())
        direction = GR_Vector2d(0.0, -1.0);
    else if (key.downArrowKey())
        direction = GR_Vector2d(0.0, 1.0);
    else
        return false;
    // Arrows are refused during a drag, because the steps below would overwrite its mode and end
    // at idle.
    if (IsSelectionEmpty() || m_manipulator.GetMode() != M::kIdle)
        return false;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    const double step = LiveKeys().IsShiftPressed() ? 5.0 : 0.5;
    GR_Vector2d delta;
    // The step is fixed on screen, so the deeper the view is zoomed in, the smaller the move in
    // the drawing.
    ops->DeviceToModel(GR_Vector2d(direction.x * step, direction.y * step), delta);
    // The mode goes back to idle on both ways out; left at kMove it would be taken for a drag
    // still under way.
    m_manipulator.SetMode(M::kMove);
    try {
        ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(delta), true);
    } catch (...) {
        m_manipulator.SetMode(M::kIdle);
        throw;
    }
    m_manipulator.SetMode(M::kIdle);
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
    return true;
}

bool DT_BaseSelectionTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (!key.modifierKey() || !ManipulatorDragActive())
        return false;
    ResendLastPoint();
    return true;
}

void DT_BaseSelectionTool::Draw(CGraphicOps& ops)
{
    // A pending overlay survives only while the drag that asked for it lasts, so a paint after the
    // drag shows no stale preview. During the drag the flag stays set for further paints.
    const bool perspective = m_overlayPending && PerspectiveMode();
    const bool dragging = m_overlayPending && !perspective && ManipulatorDragActive();
    m_overlayPending = perspective || dragging;
    if (IsSelectionEmpty())
        return;
    DrawSelectionOutline(ops);
    // Handles are not drawn while a drag is under way.
    m_manipulator.Draw(ops, GetSelectionBoundingBox(), false);
    if (perspective) {
        DrawOnMouseMove(ops);
    } else if (dragging) {
        CGraphicOps preview(ops);
        // The manipulator's matrix is applied here because this paint had no prepared preview ops;
        // DrawOnMouseMove takes it off again for the guides.
        preview.TransformModel(m_manipulator.GetMatrix());
        DrawOnMouseMove(preview);
    }
}

GR_Rect2d DT_BaseSelectionTool::GetClientRect() const
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return GR_Rect2d();
    const UT_Rect& window = ops->GetWindowCoord();
    GR_Point2d first, second;
    ops->DeviceToModel(window.TopLeft(), first);
    ops->DeviceToModel(window.BottomRight(), second);
    return GR_Rect2d(first, second);
}
