/*
 * Edits the motion path of a peg on the canvas. A press picks through the tool manager, the
 * SetSelected methods turn the pick into a cell-cursor selection, and that selection decides what
 * follows: a child below the peg is dragged by a command of its own, path points and the
 * current-frame mark go to an inner select tool, and a modifier press on the bare curve adds a
 * point. The drag state (child, command, press point) is set up in OnLButtonDown, read by each
 * move and ended by OnLButtonUp, so the calls must come in that order. Hit tests on the curve
 * depend on the matrices SetMatrices stored for the current view.
 */
#include "scenetools/motion/SP_CanvasControlPointTool.h"

#include "canvas/VS_RenderContext.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/commands/DC_InteractiveSelectCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/select/SP_CanvasSelectTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Cursor = RM_CursorManagerInterface;

AS_CellIteratorObservable& Cells() { return AS_GlobalCellIteratorObservable; }
int CurrentFrame() { return Cells().GetCurrentFrame(); }

// Null for a null level as well as for a level that is no peg, so callers need to test only the
// result.
AS_PegLevelBase* PegOf(AS_DopeSheetLevelObj* level) { return dynamic_cast<AS_PegLevelBase*>(level); }

bool IsDrawingKind(const AS_DopeSheetLevelObj* level)
{
    if (!level)
        return false;
    const int kind = level->GetLevelType().Get();
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink;
}

// Without a composition order or a level this is a default index, which callers pass on to
// SetCurrentPos unchecked.
AS_COVisIdx VisibleIndex(const AS_DopeSheetLevelObj* level)
{
    const AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
    if (!order || !level)
        return AS_COVisIdx();
    return order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
}

AS_DopeSheetId SceneId(const SP_ToolContext& context)
{
    CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

// A manager set in the context goes before the project's own; with neither the result is null, and
// adding or deleting a point is then refused.
UT_UndoRedoManager* UndoOf(const SP_ToolContext& context)
{
    if (context.m_undoManager)
        return context.m_undoManager;
    return context.m_project ? context.m_project->GetUndoRedoManager() : nullptr;
}

// The parents of a level at a frame, the nearest peg without its
// orientation along the path.
VS_Matrix ParentsWithoutOrientation(const AS_DopeSheetLevelObj* level, int frame)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (level)
        SP_Utils::GetParentMatrix(Cells().GetCompositionOrder(), frame, level->GetLevelId(),
                                  SP_Utils::kWithoutOrientation, m, DopeSheetLevelId(-1));
    return m;
}

// When the inversion fails, as for a parent scaled to zero, the identity is returned and drag
// travel passes through unconverted.
VS_Matrix Inverse(const VS_Matrix& m)
{
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(m))
        inverse.IdentityMatrix();
    return inverse;
}

VS_Vector Vec(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }

// Gives -1 unless a path point is selected, so the value doubles as the test for a selected point.
int SelectedPointIndex()
{
    return Cells().GetSelectionType() == AS_CellIterator::kSplinePoint ? Cells().GetSelectedSplinePointIndex() : -1;
}

} // namespace

// The inner select tool belongs to this object and is deleted in the destructor.
SP_CanvasControlPointTool::SP_CanvasControlPointTool() : m_selectTool(new SP_CanvasSelectTool) {}

SP_CanvasControlPointTool::~SP_CanvasControlPointTool()
{
    freeChildCommand();
    delete m_selectTool;
}

// The pointer must go back to null, since a non-null command is what tells moves, releases,
// cursors and InInteractiveMode that a child drag is running.
void SP_CanvasControlPointTool::freeChildCommand()
{
    delete m_childCommand;
    m_childCommand = nullptr;
}

// Runs one call on the inner select tool with the context in motion-point mode and returns the
// call's result. The context is shared by the scene tools, so the mode must not stay changed after
// the call.
template <class F>
auto SP_CanvasControlPointTool::delegate(SP_ToolContext& context, F&& call)
{
    // The select tool makes the motion-point variants of its commands.
    const int saved = context.m_delegationMode;
    context.m_delegationMode = SP_ToolContext::kMotionPoint;
    m_selectTool->SetSettingsMgr(m_settings);
    // A guard puts the mode back after the return value is made and also when the call throws,
    // which a plain assignment after the call could not do.
    struct Restore {
        SP_ToolContext& c;
        int v;
        ~Restore() { c.m_delegationMode = v; }
    } restore{context, saved};
    return call(*m_selectTool);
}

// ---------------------------------------------------------------- life

void SP_CanvasControlPointTool::OnExitTool()
{
    // Other tools do not show path points: the point gives way to its level.
    if (Cells().GetSelectionType() != AS_CellIterator::kSplinePoint)
        return;
    // Read before the selection changes, because the new selection and the cursor position are
    // both taken from this level.
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    Cells().SetSelection(level);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
    NotifyForNewSelection();
}

// Remembers the current peg by id and its selected point (-1 for none) when an override starts,
// for OnExitOverride to bring back. Without a current peg nothing is remembered, and the cleared
// flag makes the exit do nothing.
void SP_CanvasControlPointTool::OnEnterOverride()
{
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    if (!PegOf(level)) {
        m_override = false;
        return;
    }
    m_override = true;
    m_rememberedLevel = level->GetLevelId();
    m_rememberedPoint = SelectedPointIndex();
}

// Brings the remembered peg back only when the override left no peg current; a peg that is current
// at the end is kept.
void SP_CanvasControlPointTool::OnExitOverride()
{
    // An empty selection has no current level.
    if (!m_override || (!Cells().IsEmptySelection() && PegOf(Cells().GetCurrentLevelPtr())))
        return;
    // The level is looked up again by id instead of through a kept pointer, as it may have been
    // removed during the override. If it is not found or is no longer a peg, the selection is
    // emptied.
    const AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
    const int absolute = order ? order->GetIdxFromLevelId(m_rememberedLevel) : -1;
    AS_DopeSheetLevelObj* level = absolute >= 0 ? order->GetLevelPtr(static_cast<unsigned>(absolute)) : nullptr;
    if (level && PegOf(level)) {
        Cells().SetSelection(level);
        Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
        // A remembered -1 means the peg was selected without a point, so the peg alone comes back.
        if (m_rememberedPoint != -1)
            Cells().SelectSplinePoint(level, m_rememberedPoint);
        m_currentLevel = level;
    } else {
        Cells().SetEmptySelection();
    }
    m_override = false;
    NotifyForNewSelection();
}

// ---------------------------------------------------------------- cursors

int SP_CanvasControlPointTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&) { return m_interactiveCursor; }

// Shows whether a press here would have something to drag, and keeps the answer for
// GetInteractiveCursor. Empty space, the camera looked through and levels without a usable peg get
// the arrow; for the rest the picked object chooses, calling on this tool's hover methods.
int SP_CanvasControlPointTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    int cursor = Cursor::kArrow;
    if (picked) {
        // Stored before the picked object is asked, because the camera and drawing hover cursors
        // read it.
        m_viewType = context.m_viewType;
        auto* levelObject = dynamic_cast<SP_PickableLevelObj*>(picked);
        AS_DopeSheetLevelObj* level = levelObject ? levelObject->GetLevelObj() : nullptr;
        if (!levelObject) {
            cursor = picked->GetHoverCursor(this);
        } else if (!level) {
            cursor = Cursor::kArrow;
        } else if (level->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg) {
            cursor = picked->GetHoverCursor(this);
        } else if (context.m_viewType == VL_ViewType::CameraView && context.m_viewParameters &&
                   level == context.m_viewParameters->GetCamera()) {
            // Matches OnLButtonDown, which drops this camera as a child in its own view.
            cursor = Cursor::kArrow;
        } else if (IsDrawingKind(level) && !(m_settings && m_settings->IsPegOnlyMode())) {
            cursor = picked->GetHoverCursor(this);
        } else {
            // What remains, including drawings in peg-only mode, can be moved only through a peg
            // above it, so a level without a peg parent keeps the arrow.
            const AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
            cursor = order && order->GetNextPegParent(level->GetLevelId()) ? picked->GetHoverCursor(this)
                                                                           : int(Cursor::kArrow);
        }
    }
    m_interactiveCursor = cursor;
    return cursor;
}

int SP_CanvasControlPointTool::GetHandleHoverCursor(int) { return Cursor::kArrow; }

// No event flags reach a hover cursor, so the keyboard is read at the moment of the call. Alt in
// the camera view announces a drag in depth, hence the vertical arrows; elsewhere Alt changes
// nothing.
int SP_CanvasControlPointTool::GetCameraHoverCursor()
{
    const bool alt = PL_Keyboard::Flags(true).IsAlternatePressed();
    return alt && m_viewType == VL_ViewType::CameraView ? Cursor::kSizeVer : Cursor::kDrag;
}

int SP_CanvasControlPointTool::GetSplinePointHoverCursor(int) { return GetCameraHoverCursor(); }

// While a child is dragged the Alt state kept in the command counts, not the live key, because the
// kind of drag was settled at the press.
int SP_CanvasControlPointTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    if (m_childCommand)
        return m_childCommand->IsAltDrag() ? Cursor::kSizeVer : Cursor::kDrag;
    return GetCameraHoverCursor();
}

// Alt is tested before Shift, as in OnLButtonDown, so with both held the cursor and the press
// agree on a key point.
int SP_CanvasControlPointTool::GetPegHoverCursor(bool)
{
    const PL_Keyboard::Flags held(true);
    if (held.IsAlternatePressed())
        return Cursor::kAddKeyPoint;
    if (held.IsShiftPressed())
        return Cursor::kAddControlPoint;
    return Cursor::kArrow;
}

// The current-frame mark can be dragged like a path point; a mark at another frame is only a place
// on the curve, where modifiers add points.
int SP_CanvasControlPointTool::GetFramePointHoverCursor(int frame)
{
    return frame == AS_CellIterator::CURRENT_FRAME ? GetSplinePointHoverCursor(AS_CellIterator::CURRENT_FRAME)
                                                   : GetPegHoverCursor(false);
}

// ---------------------------------------------------------------- selection

void SP_CanvasControlPointTool::SetSelectedHandle(int handle)
{
    // The level is taken from the cell cursor, so a caller that changes the selection must do that
    // before setting the handle.
    m_currentLevel = Cells().GetCurrentLevelPtr();
    m_selectedHandle = handle;
}

// A camera is moved through the nearest peg above it: the peg becomes the selection and the camera
// the child to drag. Without such a peg the click counts as one on empty space.
void SP_CanvasControlPointTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    const AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
    AS_DopeSheetLevelObj* parent = camera && order ? order->GetNextPegParent(camera->GetLevelId()) : nullptr;
    if (!parent) {
        SetEmptySelection();
        return;
    }
    SetSelectedPeg(parent);
    m_child = camera;
}

void SP_CanvasControlPointTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    m_currentLevel = peg;
    Cells().SetSelection(peg);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(peg));
}

// When the current peg is any ancestor of the element, the selection stays and the element only
// becomes the child to drag. With peg A above peg B above a drawing and A current, dragging the
// drawing therefore edits the path of A, not of B. Otherwise the base class makes the selection
// first.
void SP_CanvasControlPointTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    AS_DopeSheetLevelObj* current = Cells().IsEmptySelection() ? nullptr : Cells().GetCurrentLevelPtr();
    const AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
    if (element && current && PegOf(current) && order &&
        order->IsAncestorOf(order->GetIdxFromLevelId(current->GetLevelId()),
                            order->GetIdxFromLevelId(element->GetLevelId()))) {
        m_child = element;
        return;
    }
    SP_CanvasTool::SetSelectedBaseLevelElement(element);
    // If the base class left nothing selected there is no path to carry the element, so it does
    // not become a child.
    if (!Cells().IsEmptySelection())
        m_child = element;
}

void SP_CanvasControlPointTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame)
{
    AS_PegLevelBase* peg = PegOf(level);
    if (!peg)
        return;
    // Marks at other frames cannot be dragged, so they select the whole peg.
    if (frame != AS_CellIterator::CURRENT_FRAME) {
        SetSelectedPeg(level);
        return;
    }
    // Path frames count from the peg's start: at current frame 12 with the peg starting at 5, the
    // key is looked up at 7. When a key lies there the mark covers a real path point, and that
    // point is selected in its place.
    C3DFunction* path = peg->GetPegMotionPath();
    const double local = CurrentFrame() - peg->GetStartFrame();
    if (path && path->IsKeyPoint(local)) {
        SetSelectedSplinePoint(level, path->GetKeyPointNumber(local));
        return;
    }
    Cells().SetSelection(level);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
    Cells().SelectFramePoint(level, AS_CellIterator::CURRENT_FRAME);
    // No path point stands behind the mark yet, hence no handle; OnLButtonUp selects the key if
    // the drag made one.
    SetSelectedHandle(-1);
}

// The level becomes current before its point is selected, and the handle comes last because
// SetSelectedHandle reads the current level.
void SP_CanvasControlPointTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point)
{
    Cells().SetSelection(level);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
    Cells().SelectSplinePoint(level, point);
    SetSelectedHandle(point);
}

// The flag tells OnLButtonDown that picking found nothing to work on, so the press prepares no
// drag and adds no point.
void SP_CanvasControlPointTool::SetEmptySelection()
{
    m_emptyClick = true;
    Cells().SetEmptySelection();
    NotifyForNewSelection();
}

bool SP_CanvasControlPointTool::InInteractiveMode() { return m_childCommand || m_selectTool->InInteractiveMode(); }

// Ends a running drag as if the button had been released at the last known position, so the child
// command is finalized and not just dropped.
void SP_CanvasControlPointTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

// ---------------------------------------------------------------- input

void SP_CanvasControlPointTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags,
                                              const UT_Point& point, float pressure)
{
    // Picking reports through these three fields by way of the SetSelected methods, so they must
    // be cleared first; a child left from an earlier press would start a drag of the wrong object.
    SetSelectedHandle(-1);
    m_emptyClick = false;
    m_child = nullptr;
    if (context.m_toolManager)
        context.m_toolManager->PerformPicking(context, this, point, true);
    // The camera one looks through is not dragged.
    if (m_child && context.m_viewType == VL_ViewType::CameraView && context.m_viewParameters &&
        m_child == context.m_viewParameters->GetCamera())
        m_child = nullptr;

    if (!m_emptyClick) {
        AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
        if (m_child) {
            // A command left from a press whose release never arrived is freed before its pointer
            // is overwritten.
            freeChildCommand();
            m_childCommand = new DC_InteractiveSelectSplinePointByChildCommand(m_settings);
            const int saved = context.m_delegationMode;
            context.m_delegationMode = SP_ToolContext::kMotionPoint;
            m_childCommand->SetSelectedHandle(m_selectedHandle);
            m_childCommand->Initialize(context.m_project, m_child);
            context.m_delegationMode = saved;
            // Alt is fixed here for the whole drag; pressing or releasing it later does not switch
            // between moving in the plane and moving in depth.
            m_childCommand->SetAltDrag(flags.IsAlternatePressed());
            m_pressPoint = point;
        } else if (!peg) {
            // Without a current peg there is no path to edit, so the select tool treats the press
            // as its own.
            delegate(context, [&](SP_CanvasSelectTool& t) { t.OnLButtonDown(context, flags, point, pressure); });
        } else {
            m_view = context.m_viewParameters;
            m_contextViewType = context.m_viewType;
            // Must come before FindInDiscretizedCurve, which tests the pointer with these matrices
            // and would otherwise use those of an earlier view or level.
            SetMatrices(context);
            const uint32_t type = Cells().GetSelectionType();
            if (type == AS_CellIterator::kFramePoint &&
                Cells().GetSelectedFramePoint() == AS_CellIterator::CURRENT_FRAME) {
                delegate(context, [&](SP_CanvasSelectTool& t) { t.OnLButtonDown(context, flags, point, pressure); });
            } else if (type == AS_CellIterator::kSplinePoint) {
                C3DFunction* path = peg->GetPegMotionPath();
                C3DFunctionPoint* selected =
                    path ? path->GetFunctionPoint(static_cast<short>(Cells().GetSelectedSplinePointIndex())) : nullptr;
                if (flags.IsShiftPressed() && selected && selected->GetLockedInTime()) {
                    // Shift on a timed point brings the cursor to its frame.
                    Cells().SetCurrentFrame(peg->GetStartFrame() + static_cast<int>(selected->GetFrame()));
                    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::FrameMoved);
                    data.m_value = -1;
                    Cells().UpdateAllObserver(nullptr, data);
                }
                // Passed on after the frame change above, so the select tool starts its drag at
                // the point's own frame.
                delegate(context, [&](SP_CanvasSelectTool& t) { t.OnLButtonDown(context, flags, point, pressure); });
            } else {
                // The peg is selected but none of its points: the press adds a point when it hits
                // the curve with Alt or Shift held, and otherwise does nothing more.
                C3DPoint hit;
                double t = 0;
                if (FindInDiscretizedCurve(point, hit, t)) {
                    int added = -1;
                    if (flags.IsAlternatePressed()) {
                        // Key points go on whole frames, so the place is rounded to the nearest:
                        // 7.4 becomes 7 and 7.5 becomes 8. A frame that already has a path point
                        // is refused with a beep.
                        const double f = std::floor(t + 0.5);
                        C3DFunction* path = peg->GetPegMotionPath();
                        if (path && path->GetKeyPointNumber(f) < 0)
                            added = AddControlPoint(context, hit, peg->GetStartFrame() + f, true);
                        else
                            QApplication::beep();
                    } else if (flags.IsShiftPressed()) {
                        // A control point keeps the exact place on the curve. AddControlPoint
                        // takes scene frames, so the peg's start is added: start 5 and t 7.4 give
                        // 12.4.
                        added = AddControlPoint(context, hit, peg->GetStartFrame() + t, false);
                    }
                    // Stays -1 without a modifier, after a refused key or when no undo manager was
                    // found; the selection is then left alone.
                    if (added >= 0) {
                        AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
                        Cells().SelectSplinePoint(level, added);
                        NotifyForNewSelection();
                    }
                }
            }
        }
    }
    // Kept for ResetTool, which replays them as a release.
    m_lastPoint = point;
    m_lastFlags = flags;
}

// Gives the path position wanted for the pointer's place, as the start point plus the whole travel
// since the press. Measuring from the press and not from the last move keeps rounding from adding
// up during a long drag.
C3DPoint SP_CanvasControlPointTool::childDragPoint(SP_ToolContext& context, const UT_Point& p,
                                                   PL_Keyboard::Flags flags)
{
    const C3DPoint start = m_childCommand->GetPathPoint();
    const int frame = CurrentFrame();
    const VS_Matrix m = ParentsWithoutOrientation(m_child, frame);
    const VS_Matrix inverse = Inverse(m);
    C3DPoint n = start;
    if (m_childCommand->IsAltDrag() && m_childCommand->CanMoveFB() && context.m_viewType == VL_ViewType::CameraView) {
        // In depth only the vertical pixel travel counts. It is turned into the space of the
        // child's parents as a direction and scaled by kDepthPerPixel, while x and y keep their
        // start values.
        const VS_Vector v = inverse.TransformFloatingVector(VS_Vector(0, 0, float(p.y - m_pressPoint.y)));
        n.z = float(start.z + kDepthPerPixel * v.z);
        return n;
    }
    // Lets Draw show the guide line; the depth drag returned above, so it does not switch the line
    // on.
    m_dragging = true;
    CGraphicOps* ops = context.m_renderContext;
    if (!ops)
        return n;
    VS_Vector s = Vec(start);
    if (IsDrawingKind(Cells().GetCurrentLevelPtr()))
        if (auto* element = Cells().GetCurrentBaseLevelElementPtr())
            s = s + element->GetPegMotionPathValueAt(frame);
    // Press point and pointer both get the device depth of the dragged object. Turned back into
    // world space they lie at its distance, so under perspective the object keeps up with the
    // pointer.
    VS_Vector depth;
    ops->WorldToDevice(m.TransformVector(s), depth);
    VS_Vector from(float(m_pressPoint.x), float(m_pressPoint.y), depth.z);
    VS_Vector to(float(p.x), float(p.y), depth.z);
    // The constraint acts on device coordinates, so the 15 degree steps are those seen on screen,
    // whatever the rotation of the parents.
    if (flags.IsShiftPressed())
        to = ConstraintLineAt15degrees(from, to);
    ops->DeviceToWorld(from, m_pressWorldPoint);
    ops->DeviceToWorld(to, m_currentWorldPoint);
    const VS_Vector a = inverse.TransformVector(m_pressWorldPoint);
    const VS_Vector b = inverse.TransformVector(m_currentWorldPoint);
    // Each view moves the two axes it shows: the side view leaves x alone, the top view y and the
    // camera view z. The axis pointing into the view keeps its start value.
    if (context.m_viewType != VL_ViewType::SideView)
        n.x = float(start.x + (b.x - a.x));
    if (context.m_viewType != VL_ViewType::TopView)
        n.y = float(start.y + (b.y - a.y));
    if (context.m_viewType != VL_ViewType::CameraView)
        n.z = float(start.z + (b.z - a.z));
    return n;
}

// The drag command takes the child's new offsets and carries their travel,
// through the child's parents below the peg, onto the path point: the path
// travel wanted becomes offset travel.
C3DPoint SP_CanvasControlPointTool::childOffsetsFor(const C3DPoint& pathPoint)
{
    const C3DPoint p0 = m_childCommand->GetPathPoint();
    const VS_Vector travel(pathPoint.x - p0.x, pathPoint.y - p0.y, pathPoint.z - p0.z);
    // Holds only the transforms between the child and the peg being edited, since those above the
    // peg affect both alike; it stays the identity when either is missing.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    AS_PegLevelBase* peg = m_childCommand->GetPeg();
    if (peg && m_child)
        SP_Utils::GetParentMatrix(nullptr, CurrentFrame(), m_child->GetLevelId(), SP_Utils::kWithoutOrientation, m,
                                  peg->GetLevelId());
    // If the parents between them scale by 2, a path travel of 10 becomes an offset travel of 5,
    // which the command carries back up to 10.
    const VS_Vector d = Inverse(m).TransformFloatingVector(travel);
    const C3DPoint start = m_childCommand->GetStartPosition();
    return C3DPoint(start.x + d.x, start.y + d.y, start.z + d.z);
}

void SP_CanvasControlPointTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags,
                                            const UT_Point* points, const float* pressures, unsigned count)
{
    if (!points || !count)
        return;
    // The newest point is enough for a child drag, which measures from the press; the select tool
    // still receives the whole batch.
    const UT_Point& p = points[count - 1];
    if (!m_child || !m_childCommand) {
        delegate(context, [&](SP_CanvasSelectTool& t) { t.OnMouseMove(context, flags, points, pressures, count); });
    } else {
        m_childCommand->ChangePosition(childOffsetsFor(childDragPoint(context, p, flags)));
        redraw(context);
    }
    m_lastPoint = p;
    m_lastFlags = flags;
}

void SP_CanvasControlPointTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_dragging = false;
    if (m_childCommand) {
        // The child drag ends here without touching the selection, because the peg stayed selected
        // throughout.
        m_childCommand->Finalize(context);
        freeChildCommand();
        return;
    }
    delegate(context, [&](SP_CanvasSelectTool& t) { t.OnLButtonUp(context, flags, point); });
    // Read after the select tool has handled the release, since that may have changed the
    // selection.
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    if (Cells().GetSelectionType() != AS_CellIterator::kFramePoint || !peg)
        return;
    // After a drag of the current-frame point its key becomes the selection.
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    C3DFunction* path = peg->GetPegMotionPath();
    // Again counted from the peg's start. With no key at the current frame this is -1 and the peg
    // alone stays selected, so the frame mark gives way in both cases.
    const int k = path ? path->GetKeyPointNumber(CurrentFrame() - peg->GetStartFrame()) : -1;
    Cells().SetSelection(level);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
    if (k >= 0)
        Cells().SelectSplinePoint(level, k);
    NotifyForNewSelection();
}

// Keys matter only while a path point is selected; otherwise false leaves the key to the caller.
bool SP_CanvasControlPointTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat)
{
    if (SelectedPointIndex() < 0)
        return false;
    // Delete counts as handled even when DeleteControlPoint refuses, as it does for the ends of
    // the path, so the key goes no further.
    if (key.deleteKey()) {
        DeleteControlPoint(context, false);
        return true;
    }
    return delegate(context, [&](SP_CanvasSelectTool& t) { return t.OnKeyDown(context, key, repeat); });
}

// Draws the guide line of a child drag constrained by Shift. Both ends are world points, so the
// model matrix must be the identity while drawing and is put back afterwards for whatever is drawn
// next.
void SP_CanvasControlPointTool::Draw(CGraphicOps& ops)
{
    if (!m_dragging || !PL_Keyboard::Flags(true).IsShiftPressed())
        return;
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    DrawTranslationLine(ops, m_pressWorldPoint, m_currentWorldPoint);
    ops.SetModelMatrix(saved);
}

// The render part is pointed at the canvas of the context before drawing; without a canvas or a
// render context nothing is drawn.
void SP_CanvasControlPointTool::redraw(SP_ToolContext& context)
{
    if (!context.m_canvas || !context.m_renderContext)
        return;
    if (VS_RendPart* part = VS_RendPart::Of(*context.m_renderContext))
        part->SetVisualCanvas(context.m_canvas->GetCanvas());
    context.m_canvas->Draw(*context.m_renderContext);
}

// ---------------------------------------------------------------- points

bool SP_CanvasControlPointTool::DeleteControlPoint(SP_ToolContext& context, bool cut)
{
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    AS_PegLevelBase* peg = PegOf(level);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    // In a path of four points only numbers 1 and 2 get past the test below; -1, for no selected
    // point, fails it too.
    const int n = SelectedPointIndex();
    // The path's two ends hold its range: they are never removed.
    if (!path || n < 1 || n >= static_cast<int>(path->GetPointList().size()) - 1)
        return false;
    UT_UndoRedoManager* undo = UndoOf(context);
    if (!undo)
        return false;
    // Emptied before the command runs, so that the selection does not name a point while it is
    // being removed.
    Cells().SetEmptySelection();
    DC_DeleteSplinePointCommand command(context.m_project, level->GetLevelId(), static_cast<short>(n), SceneId(context),
                                        false);
    // A cut differs from a delete only in the label of the undo step.
    undo->ExecuteCommand(&command, cut ? DC_SceneCommand::Translate("Cu&t Point") : command.GetLabel());
    Cells().SetSelection(level);
    Cells().SetCurrentPos(CurrentFrame(), VisibleIndex(level));
    // The same number now names the point that followed. Deleting 2 out of 0 to 3 leaves 0 to 2
    // and selects the end point, where a further delete is refused; the number stays in range
    // because the last point is never removed.
    Cells().SelectSplinePoint(level, n);
    NotifyForNewSelection();
    return true;
}

// Adds a point to the current level at a scene frame, as one undo step, and returns its number in
// the path, or -1 without a level or undo manager. Missing preferences count as neither constant
// nor linear.
int SP_CanvasControlPointTool::AddControlPoint(SP_ToolContext& context, C3DPoint& point, double frame, bool key)
{
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    UT_UndoRedoManager* undo = UndoOf(context);
    if (!level || !undo)
        return -1;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool constant = prefs && prefs->m_createConstantKeyFrame;
    const bool linear = prefs && prefs->m_useLinearSpline;
    DC_AddSplinePointCommand command(context.m_project, level->GetLevelId(), point, frame, key, SceneId(context),
                                     constant, linear, false);
    undo->ExecuteCommand(&command, command.GetLabel());
    // Asked for after the command has run, when the point has its place in the path.
    return command.GetIndex();
}

// Prepares the hit test for the current level and view. Without a peg the matrices keep their
// earlier values, but FindPoints then has no path and does not use them.
void SP_CanvasControlPointTool::SetMatrices(SP_ToolContext& context)
{
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    AS_PegLevelBase* peg = PegOf(level);
    m_ops = context.m_renderContext;
    m_view = context.m_viewParameters;
    m_contextViewType = context.m_viewType;
    if (!peg)
        return;
    const VS_Matrix offset = VS_Matrix::CreateTranslate(
        VS_Vector(float(peg->GetOffsetEW()), float(peg->GetOffsetNS()), float(peg->GetOffsetFB())));
    // The product applies the peg's own offset first and its parents next, taking path points to
    // world space; the device matrix adds the view's projection. Without a render context device
    // and world space are the same.
    m_objectMatrix = offset * ParentsWithoutOrientation(level, CurrentFrame());
    m_deviceMatrix = m_ops ? m_objectMatrix * m_ops->GetMatrix() : m_objectMatrix;
}

// The top and side views look along an axis from an eye placed very far out, so what is higher up,
// or further along x, counts as nearer. The camera view looks toward negative z from the camera,
// or from the origin without one.
void SP_CanvasControlPointTool::CameraParameters(VS_Vector& eye, VS_Vector& direction)
{
    if (m_contextViewType == VL_ViewType::TopView) {
        eye = VS_Vector(0, 9999999, 0);
        direction = VS_Vector(0, -1, 0);
    } else if (m_contextViewType == VL_ViewType::SideView) {
        eye = VS_Vector(9999999, 0, 0);
        direction = VS_Vector(-1, 0, 0);
    } else {
        AS_CameraLevelObj* camera = m_view ? m_view->GetCamera() : nullptr;
        eye = camera ? VS_Vector(float(camera->GetPositionEW()), float(camera->GetPositionNS()),
                                 float(camera->GetPositionFB()))
                     : VS_Vector(0, 0, 0);
        direction = VS_Vector(0, 0, -1);
    }
}

// Adds one candidate for each straight piece of the curve that passes close to the pointer.
// Several pieces may qualify where a path crosses itself or doubles back on screen; ChoosePoint
// decides between them.
void SP_CanvasControlPointTool::FindPoints(const UT_Point& pointer, std::vector<stSelection_t>& candidates)
{
    AS_PegLevelBase* peg = PegOf(Cells().GetCurrentLevelPtr());
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return;
    // Asked for before the pieces are read, so that they belong to the path as it is now.
    path->DiscretizeCurve(false);
    const CDiscretized3DCurve& curve = path->GetDiscretizedCurve();
    const int left = pointer.x - 4, right = pointer.x + 4, top = pointer.y - 4, bottom = pointer.y + 4;

    // In the camera view what lies behind the camera cannot be hit.
    const bool clip = m_contextViewType == VL_ViewType::CameraView;
    VS_Vector eye, direction;
    CameraParameters(eye, direction);
    // The camera's plane in the z of the path: with the camera at 12 and a peg offset of 2 it is
    // 10, and points with z above 10 lie behind the camera.
    const float g = float(eye.z - peg->GetOffsetFB());

    for (int i = 0; i + 1 < curve.GetCurveCount(); ++i) {
        C3DCurvePoint pa, pb;
        curve.GetCurvePoint(i, pa);
        curve.GetCurvePoint(i + 1, pb);
        VS_Vector a = Vec(pa.m_position), b = Vec(pb.m_position);
        if (clip) {
            if (a.z > g && b.z > g)
                continue;
            if (a.z > g || b.z > g) {
                // Shortens the piece to its visible part. With g 10, a.z 4 and b.z 16, s is 0.5
                // and b moves to the middle. The divisor cannot be zero, as exactly one end lies
                // beyond the plane.
                const float s = (g - a.z) / (b.z - a.z);
                const VS_Vector onPlane(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, g);
                (a.z > g ? a : b) = onPlane;
            }
        }
        const VS_Vector da = m_deviceMatrix.TransformVector(a);
        const VS_Vector db = m_deviceMatrix.TransformVector(b);
        // A point clipped onto the camera's plane projects nowhere (its
        // device place is infinite or not a number): that piece is not hit.
        if (!std::isfinite(da.x) || !std::isfinite(da.y) || !std::isfinite(db.x) || !std::isfinite(db.y))
            continue;
        // Whole pixels (truncated) in double: a piece near the camera may
        // project far beyond the range of int.
        const double bx0 = std::trunc(std::min(da.x, db.x)) - 1, bx1 = std::trunc(std::max(da.x, db.x)) + 1;
        const double by0 = std::trunc(std::min(da.y, db.y)) - 1, by1 = std::trunc(std::max(da.y, db.y)) + 1;
        // Boxes that only share an edge do not meet.
        if (std::min(bx1, double(right)) <= std::max(bx0, double(left)) ||
            std::min(by1, double(bottom)) <= std::max(by0, double(top)))
            continue;
        // The pointer is projected onto the piece in device space, and f is the fraction of the
        // way to b. From (0,0) to (10,0) with the pointer at (4,2) the product is 40, and dividing
        // twice by the length 10 gives 0.4.
        const double dx = db.x - da.x, dy = db.y - da.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double f = length == 0 ? 0
                                     : std::fabs((pointer.x - da.x) * dx + (pointer.y - da.y) * dy) / length / length;
        // Rejecting 0 also drops pieces of no length. A pointer exactly on a joint is still found,
        // through the piece that ends there with f at 1.
        if (f <= 0 || f > 1)
            continue;
        stSelection_t hit;
        hit.point = C3DPoint(float(a.x * (1 - f) + b.x * f), float(a.y * (1 - f) + b.y * f),
                             float(a.z * (1 - f) + b.z * f));
        // Frames 6 and 8 with f at 0.4 give 6.8, counted from the peg's start; a key added there
        // goes to 7.
        hit.frame = pa.m_frame + (pb.m_frame - pa.m_frame) * f;
        candidates.push_back(hit);
    }
}

// Takes the candidate nearest to the eye in world space, so the front strand wins where the path
// overlaps itself; at equal distance the earlier one stays. False leaves chosen untouched.
bool SP_CanvasControlPointTool::ChoosePoint(std::vector<stSelection_t>& candidates, stSelection_t& chosen)
{
    VS_Vector eye, direction;
    CameraParameters(eye, direction);
    bool found = false;
    double best = 0;
    for (const stSelection_t& c : candidates) {
        const VS_Vector world = m_objectMatrix.TransformVector(Vec(c.point));
        const VS_Vector d = world - eye;
        // A negative product with the viewing direction means the point lies behind the eye.
        if (d.x * direction.x + d.y * direction.y + d.z * direction.z < 0)
            continue; // behind the eye
        // Squared distances order the candidates just as true ones would, so no root is taken.
        const double distance = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
        if (!found || distance < best) {
            best = distance;
            chosen = c;
            found = true;
        }
    }
    return found;
}

// On a miss hit and frame keep the caller's values. The frame counts from the peg's start, so
// callers add that to get a scene frame.
bool SP_CanvasControlPointTool::FindInDiscretizedCurve(const UT_Point& point, C3DPoint& hit, double& frame)
{
    std::vector<stSelection_t> candidates;
    FindPoints(point, candidates);
    stSelection_t chosen;
    if (!ChoosePoint(candidates, chosen))
        return false;
    hit = chosen.point;
    frame = chosen.frame;
    return true;
}

// ---------------------------------------------------------------- paste

void SP_CanvasControlPointTool::GetPasteSpecs(SP_SplinePointPasteSpec& spec)
{
    // An ordinary paste takes the position alone; clearing first drops choices left in the
    // caller's spec.
    spec.Clear();
    spec.m_positionX = spec.m_positionY = spec.m_positionZ = true;
}

bool SP_CanvasControlPointTool::CanPerformPastePoint()
{
    return Cells().GetSelectionType() == AS_CellIterator::kSplinePoint && Cells().GetCurrentPegLevelBasePtr();
}

// An ordinary paste forces all three position axes on and applies the position only. A special
// paste follows the caller's choices and collects position, point properties, pivot, rotation and
// scale. False means there was no point or manager; the results of the single steps do not affect
// the return value.
bool SP_CanvasControlPointTool::PerformPastePoint(SP_ToolContext& context, const SP_SplinePointClipboardInfo& info,
                                                  bool special, SP_SplinePointPasteSpec& spec)
{
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    C3DFunctionPoint* point = path ? path->GetFunctionPoint(static_cast<short>(SelectedPointIndex())) : nullptr;
    SP_ScenePlanningToolManager* manager = context.m_toolManager;
    if (!point || !manager)
        return false;
    // Stays null for an ordinary paste, and PastePointMotion then receives no command to add to.
    std::unique_ptr<UT_ComplexCommand> complex;
    if (special)
        complex = std::make_unique<UT_ComplexCommand>();
    else
        spec.m_positionX = spec.m_positionY = spec.m_positionZ = true;
    const C3DPoint position(info.m_x, info.m_y, info.m_z);
    manager->PastePointMotion(complex.get(), position, spec, peg, point);
    if (special) {
        manager->PastePointMotionProperties(complex.get(), info, spec, peg, point);
        manager->PastePointPivot(complex.get(), C3DPoint(info.m_pivotX, info.m_pivotY, info.m_pivotZ), spec, peg,
                                 point);
        manager->PastePointRotation(complex.get(), info.m_rotation, spec, peg, point);
        manager->PastePointScale(complex.get(), info.m_scaleEW, info.m_scaleNS, spec, peg, point);
        // Run as a single command, so one undo takes back the whole special paste.
        if (UT_UndoRedoManager* undo = UndoOf(context))
            undo->ExecuteCommand(complex.get(), DC_SceneCommand::Translate("Paste Special..."));
    }
    // Sent after the changes are made, so that observers read the pasted values.
    DC_SceneCommand::Notify(context.m_project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::PegChanged, level);
    return true;
}

namespace {
// Registers the maker while the library loads; the tool itself is created only when the maker is
// called.
const SP_ToolRow s_motionPointRow(SP_ScenePlanningToolManager::kMotionPoints, [] {
    return new SP_CanvasControlPointTool;
});
} // namespace
