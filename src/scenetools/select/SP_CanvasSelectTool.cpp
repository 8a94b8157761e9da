/*
 * Selects levels and motion path points in the scene views and moves them by mouse drag or arrow
 * keys. A press runs the picking, which calls back into the SetSelected methods; the resulting
 * selection decides which interactive command is created. Mouse moves turn the pointer into a new
 * position, or a field of view, for that command, and the release finalizes and deletes it. The
 * existence of m_selectCommand is what marks a drag for the cursors, the moves and the keys. Arrow
 * keys bypass it and execute an ordinary undoable command at once.
 */
#include "scenetools/select/SP_CanvasSelectTool.h"

#include "canvas/VS_RenderContext.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_LevelIds.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "render/scene/SP_CameraDrawingObj.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/commands/DC_InteractiveSelectCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <cmath>

namespace {

using Cursor = RM_CursorManagerInterface;

int CurrentFrame() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

bool IsDrawingKind(int kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

int KindOf(const AS_DopeSheetLevelObj* level) { return level ? int(level->GetLevelType()) : -1; }

// A missing composition order or a null level gives a default index, so callers may pass the
// current level unchecked.
AS_COVisIdx VisibleIndex(const AS_DopeSheetLevelObj* level)
{
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order || !level)
        return AS_COVisIdx();
    return order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
}

// The level selected and under the cell cursor at the current frame.
void SelectLevel(AS_DopeSheetLevelObj* level)
{
    AS_GlobalCellIteratorObservable.SetSelection(level);
    AS_GlobalCellIteratorObservable.SetCurrentPos(CurrentFrame(), VisibleIndex(level));
}

AS_DopeSheetId CurrentSceneId(const SP_ToolContext& context)
{
    CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

UT_UndoRedoManager* UndoOf(const SP_ToolContext& context)
{
    // The context's own undo manager takes precedence over the project's.
    if (context.m_undoManager)
        return context.m_undoManager;
    return context.m_project ? context.m_project->GetUndoRedoManager() : nullptr;
}

// Takes the command over: without an undo manager it is deleted here and nothing changes. Callers
// must not touch the pointer after the call, whatever the result.
bool Execute(const SP_ToolContext& context, UT_Command* command, const UT_String& label)
{
    UT_UndoRedoManager* undo = UndoOf(context);
    if (!undo) {
        delete command;
        return false;
    }
    undo->ExecuteCommand(command, label);
    return true;
}

// The scene's current camera (the one the camera view looks through).
AS_CameraLevelObj* SceneCamera()
{
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    return scene ? dynamic_cast<AS_CameraLevelObj*>(scene->GetCurrentCamera()) : nullptr;
}

// The parents' matrix of a level at a frame from their translations and
// rotations only.
VS_Matrix TranslationRotationParents(AS_DopeSheetLevelObj* level, int frame)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (level)
        SP_Utils::GetParentMatrix(AS_GlobalCellIteratorObservable.GetCompositionOrder(), frame, level->GetLevelId(),
                                  SP_Utils::kTranslationRotation, m, DopeSheetLevelId(-1));
    return m;
}

VS_Matrix Parents(AS_DopeSheetLevelObj* level, int frame)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (level)
        SP_Utils::GetParentMatrix(m, frame, level);
    return m;
}

// A matrix that cannot be inverted, such as one flattened by a scale of 0, is replaced by
// identity, so a drag still gets usable numbers, then measured in world units.
VS_Matrix Inverse(const VS_Matrix& m)
{
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(m))
        inverse.IdentityMatrix();
    return inverse;
}

VS_Vector Vec(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }

} // namespace

SP_CanvasSelectTool::SP_CanvasSelectTool() = default;

SP_CanvasSelectTool::~SP_CanvasSelectTool() { freeCommand(); }

// The pointer must be cleared as well as deleted, because the cursor, move and key handlers test
// it to learn whether a drag is under way.
void SP_CanvasSelectTool::freeCommand()
{
    delete m_selectCommand;
    m_selectCommand = nullptr;
}

// ---------------------------------------------------------------- cursors

int SP_CanvasSelectTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&) { return m_interactiveCursor; }

int SP_CanvasSelectTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (!picked) {
        m_interactiveCursor = Cursor::kArrow;
        return m_interactiveCursor;
    }
    // Stored before the picked object is asked for its cursor, because GetStandardHoverCursor
    // needs the view type and receives no context.
    m_hoverViewType = context.m_viewType;
    m_interactiveCursor = picked->GetHoverCursor(this);
    return m_interactiveCursor;
}

int SP_CanvasSelectTool::GetStandardHoverCursor()
{
    // While hovering, the live Alt key decides. Once a command exists its own flag does, which
    // OnLButtonDown sets at the press, so letting go of Alt in mid-drag does not change the
    // cursor.
    if (!m_selectCommand) {
        const bool alt = PL_Keyboard::Flags(true).IsAlternatePressed();
        return alt && m_hoverViewType == VL_ViewType::CameraView ? Cursor::kSizeVer : Cursor::kDrag;
    }
    return m_selectCommand->IsAltDrag() ? Cursor::kSizeVer : Cursor::kDrag;
}

int SP_CanvasSelectTool::GetHandleHoverCursor(int handle)
{
    return handle == kFOVHandle ? Cursor::kSizeHor : Cursor::kDrag;
}

int SP_CanvasSelectTool::GetCameraHoverCursor() { return GetStandardHoverCursor(); }
int SP_CanvasSelectTool::GetPegHoverCursor(bool) { return GetStandardHoverCursor(); }
int SP_CanvasSelectTool::GetLinkHoverCursor() { return GetStandardHoverCursor(); }
int SP_CanvasSelectTool::GetFramePointHoverCursor(int) { return GetStandardHoverCursor(); }
int SP_CanvasSelectTool::GetSplinePointHoverCursor(int) { return GetStandardHoverCursor(); }

int SP_CanvasSelectTool::GetDrawingHoverCursor(AS_BaseLevelElement* element)
{
    bool firstChild = false;
    // Such an element turns with its parent's pivot: it cannot be dragged.
    if (element && SP_Utils::HasPivotLinkedParent(element, firstChild))
        return Cursor::kArrow;
    return GetStandardHoverCursor();
}

// ---------------------------------------------------------------- selection

void SP_CanvasSelectTool::SetSelectedHandle(int handle)
{
    // The handle is stored before the notification, so whoever reacts to it already reads the new
    // value.
    m_selectedHandle = handle;
    NotifyForNewSelection();
}

void SP_CanvasSelectTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    m_selectedHandle = -1;
    SelectLevel(camera);
}

void SP_CanvasSelectTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    m_selectedHandle = -1;
    SelectLevel(peg);
}

void SP_CanvasSelectTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    m_selectedHandle = -1;
    // In peg-only mode a click on a drawing selects its next parent peg instead. With no such peg
    // the selection is emptied, which also keeps OnLButtonDown from starting a drag.
    if (element && m_settings && m_settings->IsPegOnlyMode()) {
        const AS_CompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        AS_DopeSheetLevelObj* parent = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (parent)
            SetSelectedPeg(parent);
        else
            SetEmptySelection();
        return;
    }
    SelectLevel(element);
}

void SP_CanvasSelectTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame)
{
    m_selectedHandle = -1;
    // Another frame's point is selected too, so that the press moves nothing.
    AS_GlobalCellIteratorObservable.SelectFramePoint(peg, frame);
    // The cell cursor stays at the current frame even when the point belongs to another one; only
    // the row follows the peg.
    AS_GlobalCellIteratorObservable.SetCurrentPos(CurrentFrame(), VisibleIndex(peg));
}

void SP_CanvasSelectTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int point)
{
    m_selectedHandle = -1;
    AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, point);
    // Comes after the point is selected, because this call sends the notification. The handle
    // takes the point's index, so its number can coincide with a camera handle's; OnMouseMove
    // therefore checks the selection type too.
    SetSelectedHandle(point);
}

// Leaves the selection alone and only remembers the element. CreateSelectCommand passes it to the
// peg command, and NewPosition then measures the drag in the peg's own space.
void SP_CanvasSelectTool::SetSelectedGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement* element)
{
    m_selectedHandle = -1;
    m_ghostElement = element;
}

void SP_CanvasSelectTool::SetEmptySelection()
{
    m_selectedHandle = -1;
    AS_GlobalCellIteratorObservable.SetEmptySelection();
}

// A command can exist without being active, so both are required.
bool SP_CanvasSelectTool::InInteractiveMode() { return m_selectCommand && m_selectCommand->IsActive(); }

// ---------------------------------------------------------------- the drag

DC_InteractiveSelectCommand* SP_CanvasSelectTool::CreateSelectCommand(SP_ToolContext& context, bool alt)
{
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    const int kind = KindOf(level);
    const bool motionPoints = context.m_delegationMode == SP_ToolContext::kMotionPoint;
    if (kind == AS_DopeSheetLevelType::kPeg) {
        // The point at the current frame may have no key yet, so the command is given a null
        // point. This test precedes the one for a selected path point.
        if (AS_GlobalCellIteratorObservable.GetSelectedFramePoint() == AS_CellIterator::CURRENT_FRAME)
            return new DC_InteractiveSelectSplinePointCommand(m_settings, nullptr);
        const int point = AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex();
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
        // An index that no longer names a point on the path falls through to moving the whole peg.
        if (point >= 0 && path) {
            if (C3DFunctionPoint* p = path->GetFunctionPoint(short(point)))
                return new DC_InteractiveSelectSplinePointCommand(m_settings, p);
        }
        return new DC_InteractiveSelectPegCommand(m_settings, alt, m_ghostElement);
    }
    if (IsDrawingKind(kind)) {
        // In motion point mode, dragging a drawing or a camera goes through the by-child command
        // instead of moving the level itself.
        if (motionPoints)
            return new DC_InteractiveSelectSplinePointByChildCommand(m_settings);
        return new DC_InteractiveSelectElementCommand(m_settings);
    }
    if (kind == AS_DopeSheetLevelType::kCamera) {
        if (motionPoints)
            return new DC_InteractiveSelectSplinePointByChildCommand(m_settings);
        return new DC_InteractiveSelectCameraCommand(m_settings);
    }
    return nullptr;
}

void SP_CanvasSelectTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                        float)
{
    // Has to be reset before the picking, which may set a new handle through the SetSelected
    // methods.
    m_selectedHandle = -1;
    // Only this press's picking names a ghost.
    m_ghostElement = nullptr;
    if (context.m_toolManager)
        context.m_toolManager->PerformPicking(context, this, point, true);
    m_dragViewType = context.m_viewType;

    // Read after the picking, since it depends on the new selection. A frame point away from the
    // current frame stays selected but gets no command, and so do levels linked to a parent's
    // pivot.
    const bool otherFramePoint =
        AS_GlobalCellIteratorObservable.GetSelectionType() == AS_CellIterator::kFramePoint &&
        AS_GlobalCellIteratorObservable.GetSelectedFramePoint() != AS_CellIterator::CURRENT_FRAME;
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    bool firstChild = false;
    const bool pivotLinked = current && SP_Utils::HasPivotLinkedParent(current, firstChild);
    if (!otherFramePoint && !pivotLinked && !AS_GlobalCellIteratorObservable.IsEmptySelection()) {
        if (context.m_settings)
            m_settings = context.m_settings;
        // Drops a command left over from a press whose release never arrived, which would
        // otherwise leak.
        freeCommand();
        const bool alt = flags.IsAlternatePressed();
        m_selectCommand = CreateSelectCommand(context, alt);
        if (m_selectCommand) {
            m_selectCommand->SetSelectedHandle(m_selectedHandle);
            m_selectCommand->Initialize(context.m_project, current);
            // The fixed start of the drag: NewPosition measures from here, not from the previous
            // move.
            m_pressPoint = point;
            // With a ghost picked, Alt does not turn the drag into a depth move.
            m_selectCommand->SetAltDrag(alt && !m_ghostElement);
        }
    }
    // Kept for presses without a command too, because ResetTool replays the last point and flags
    // as a release.
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSelectTool::ChangeFieldOfView(SP_ToolContext& context, const UT_Point& p)
{
    auto* command = dynamic_cast<DC_InteractiveSelectCameraCommand*>(m_selectCommand);
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(AS_GlobalCellIteratorObservable.GetCurrentCameraLevelPtr());
    CGraphicOps* ops = context.m_renderContext;
    // The casts give null for a null pointer or another command type, so this one test covers them
    // all. It stands before the matrix swap, so no early return can leave the wrong model matrix
    // behind.
    if (!command || !camera || !ops)
        return;
    const int frame = CurrentFrame();
    const VS_Matrix saved = ops->GetModelMatrix();
    // The handle is read in the space of the camera's parents without their scaling. The caller's
    // matrix goes back before the command is told the new value.
    ops->SetModelMatrix(TranslationRotationParents(camera, frame));
    const VL_View* view = context.m_viewParameters;
    SP_CameraDrawingObj gizmo(camera, view ? view->GetCamera() : nullptr);
    // A copy, because the gizmo takes a pointer to a point it could modify.
    UT_Point pointer = p;
    const double fov = gizmo.FOVFromHandleScreenPos(ops, camera->GetFOVValueAt(frame), &pointer);
    ops->SetModelMatrix(saved);
    command->ChangeFOV(fov);
}

// Computes the position from the start of the drag and the whole travel since the press, so
// rounding does not build up over many moves. Needs a live m_selectCommand. Without a render
// context it returns the start position, which leaves the object where it was.
C3DPoint SP_CanvasSelectTool::NewPosition(SP_ToolContext& context, const C3DPoint& start, const UT_Point& p,
                                          PL_Keyboard::Flags flags)
{
    const int frame = CurrentFrame();
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    CGraphicOps* ops = context.m_renderContext;
    C3DPoint n = start;
    if (!ops)
        return n;

    // Alt in the camera view: vertical travel moves the object in depth,
    // measured in its parent's space.
    if (m_selectCommand->IsAltDrag() && m_selectCommand->CanMoveFB() && context.m_viewType == VL_ViewType::CameraView) {
        // Transforming the origin and the travelled point and subtracting them cancels the
        // parents' translation. Under parents that neither turn nor scale, 10 pixels of vertical
        // travel add 10 * kDepthPerPixel to z and leave x and y alone; horizontal travel has no
        // effect.
        const VS_Matrix inverse = Inverse(Parents(current, frame));
        const VS_Vector a = inverse.TransformVector(VS_Vector(0, 0, 0));
        const VS_Vector b = inverse.TransformVector(VS_Vector(0, 0, float(p.y - m_pressPoint.y)));
        n.x = float(start.x + (b.x - a.x) * kDepthPerPixel);
        n.y = float(start.y + (b.y - a.y) * kDepthPerPixel);
        n.z = float(start.z + (b.z - a.z) * kDepthPerPixel);
        return n;
    }

    // The matrix into the dragged object's space.
    const uint32_t type = AS_GlobalCellIteratorObservable.GetSelectionType();
    // This vector serves only to find the depth at which the pointer is read; the returned
    // position is built from start.
    VS_Vector s = Vec(start);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    auto* pegBase = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    switch (type) {
    case AS_CellIterator::kCameraLevel:
        m = TranslationRotationParents(AS_GlobalCellIteratorObservable.GetCurrentCameraLevelPtr(), frame);
        break;
    case AS_CellIterator::kDrawingLevel:
    case AS_CellIterator::kMediaLinkLevel:
        m = Parents(current, frame);
        // The element's motion path shifts where it really stands, so it has to count towards the
        // depth.
        if (auto* element = AS_GlobalCellIteratorObservable.GetCurrentBaseLevelElementPtr())
            s = s + element->GetPegMotionPathValueAt(frame);
        break;
    case AS_CellIterator::kPegLevel:
        m = Parents(current, frame);
        // For a ghost the peg's own matrix goes in front of the parents', so the travel comes out
        // in the peg's space rather than its parent's.
        if (m_ghostElement && pegBase) {
            VS_Matrix own;
            pegBase->GetMatrix(own, frame);
            m = own * m;
        }
        break;
    case AS_CellIterator::kSplinePoint:
    case AS_CellIterator::kFramePoint:
        m = Parents(current, frame);
        // Path points lie behind the peg's static translation, which therefore joins the parents'
        // matrix.
        if (pegBase) {
            VS_Matrix translation;
            pegBase->GetStaticTranslationMatrix(translation, frame);
            m = translation * m;
        }
        break;
    default:
        m = Parents(current, frame);
        break;
    }

    VS_Vector world = m.TransformVector(s);
    // The scene's current camera is read on a plane shifted by kCameraPlaneDistance towards
    // negative z; other cameras are read at their own depth.
    if (type == AS_CellIterator::kCameraLevel && current && current == SceneCamera())
        world.z -= float(kCameraPlaneDistance);
    VS_Vector depth;
    // Both pointer positions get the object's device depth. Under perspective a pixel covers more
    // distance farther away, so another depth would let the object drift from the pointer.
    ops->WorldToDevice(VS_Vector(0, 0, world.z), depth);
    VS_Vector from(float(m_pressPoint.x), float(m_pressPoint.y), depth.z);
    VS_Vector to(float(p.x), float(p.y), depth.z);
    // The constraint works on device points, so it must be applied before they are converted to
    // world space.
    if (flags.IsShiftPressed())
        to = ConstraintLineAt15degrees(from, to);
    // The two world points are members because Draw uses them for the constraint line.
    ops->DeviceToWorld(from, m_pressWorldPoint);
    ops->DeviceToWorld(to, m_currentWorldPoint);
    const VS_Matrix inverse = Inverse(m);
    const VS_Vector a = inverse.TransformVector(m_pressWorldPoint);
    const VS_Vector b = inverse.TransformVector(m_currentWorldPoint);
    // Each view changes the two axes it shows: x and y in the camera view, x and z from the top, y
    // and z from the side. The remaining coordinate keeps its start value.
    const bool x = context.m_viewType != VL_ViewType::SideView;
    const bool y = context.m_viewType != VL_ViewType::TopView;
    const bool z = context.m_viewType != VL_ViewType::CameraView;
    if (x)
        n.x = float(start.x + (b.x - a.x));
    if (y)
        n.y = float(start.y + (b.y - a.y));
    if (z)
        n.z = float(start.z + (b.z - a.z));
    return n;
}

void SP_CanvasSelectTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                      const float*, unsigned count)
{
    if (!count || !points)
        return;
    // The last point of the batch is enough, since positions are computed from the press and not
    // from step to step.
    const UT_Point& p = points[count - 1];
    if (m_selectCommand) {
        m_dragViewType = context.m_viewType;
        // Both tests are needed, because a spline point's handle is its index and may equal
        // kFOVHandle.
        const bool fov = AS_GlobalCellIteratorObservable.GetSelectionType() == AS_CellIterator::kCameraLevel &&
                         m_selectedHandle == kFOVHandle;
        if (fov) {
            // In motion point mode the press creates no camera command, so the field of view
            // handle does nothing there.
            if (context.m_delegationMode != SP_ToolContext::kMotionPoint)
                ChangeFieldOfView(context, p);
        } else {
            // Set for position drags but not for the field of view, so Draw shows no constraint
            // line for the latter.
            m_moving = true;
            const C3DPoint n = NewPosition(context, m_selectCommand->GetStartPosition(), p, flags);
            m_selectCommand->ChangePosition(n);
        }
        Redraw(context);
    }
    m_lastPoint = p;
    m_lastFlags = flags;
}

void SP_CanvasSelectTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    // Cleared before Finalize, so a redraw from here on no longer shows the constraint line.
    m_moving = false;
    if (m_selectCommand) {
        m_selectCommand->Finalize(context);
        freeCommand();
        m_interactiveCursor = Cursor::kArrow;
        m_ghostElement = nullptr;
    }
    if (context.m_delegationMode == SP_ToolContext::kMotionPoint)
        return;
    // After a drag of the current-frame point the key now at that frame is the selected path point.
    AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    if (AS_GlobalCellIteratorObservable.GetSelectionType() != AS_CellIterator::kFramePoint || !peg)
        return;
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    const int frame = CurrentFrame();
    C3DFunction* path = peg->GetPegMotionPath();
    // Path keys count from the peg's start frame: frame 12 on a peg starting at 5 looks up 7.
    // Without a key there, the peg itself is selected instead of a point.
    const int k = path ? path->GetKeyPointNumber(frame - peg->GetStartFrame()) : -1;
    if (k == -1)
        AS_GlobalCellIteratorObservable.SetSelection(level);
    else
        AS_GlobalCellIteratorObservable.SelectSplinePoint(level, k);
    AS_GlobalCellIteratorObservable.SetCurrentPos(frame, VisibleIndex(level));
    NotifyForNewSelection();
}

void SP_CanvasSelectTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
void SP_CanvasSelectTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

// Ends a drag in progress as a release at the last known point would: the command is finalized,
// not thrown away. Without a drag, only the selection update at the end of OnLButtonUp can still
// take effect.
void SP_CanvasSelectTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

void SP_CanvasSelectTool::Redraw(SP_ToolContext& context)
{
    if (!context.m_canvas || !context.m_renderContext)
        return;
    // The render part has to be given the canvas before the draw call that follows.
    if (VS_RendPart* part = VS_RendPart::Of(*context.m_renderContext))
        part->SetVisualCanvas(context.m_canvas->GetCanvas());
    context.m_canvas->Draw(*context.m_renderContext);
}

// Draws the line of a Shift-constrained drag. Shift is read live, so the line appears and goes
// with the key, and m_drewLine tells whether the latest call drew it. The camera view shows no
// line when the scene has a current camera.
void SP_CanvasSelectTool::Draw(CGraphicOps& ops)
{
    m_drewLine = false;
    if (!m_moving || !PL_Keyboard::Flags(true).IsShiftPressed())
        return;
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    const bool cameraView = part && part->CurrentViewType() == VL_ViewType::CameraView;
    if (cameraView && SceneCamera())
        return;
    const VS_Matrix saved = ops.GetModelMatrix();
    // The stored points are already in world space, so the model matrix must be identity while
    // they are drawn.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    DrawTranslationLine(ops, m_pressWorldPoint, m_currentWorldPoint);
    ops.SetModelMatrix(saved);
    m_drewLine = true;
}

// ---------------------------------------------------------------- arrow keys

bool SP_CanvasSelectTool::CalculateOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy,
                                          double& dx, double& dz)
{
    // Here and in the offset methods below, dy comes before dx. All are doubles, so swapped
    // arguments would compile without a warning.
    return ArrowKeyOffset(viewType, key, alt, step, dy, dx, dz);
}

bool SP_CanvasSelectTool::ChangePegOffset(SP_ToolContext& context, double dy, double dx, double dz)
{
    auto* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    // Returning true with nothing changed still reports the key as handled.
    if (!peg || !level)
        return true;
    DC_UpdatePegCommand::stPegData_t data;
    // The command takes absolute offsets, not steps: an offset of 2 and a dx of 5 send 7.
    data.offsetEW = peg->GetOffsetEW() + dx;
    data.offsetNS = peg->GetOffsetNS() + dy;
    data.offsetFB = peg->GetOffsetFB() + dz;
    auto* command = new DC_UpdatePegCommand(context.m_project, level->GetLevelId(), DC_UpdatePegCommand::ePegOffset,
                                            data, CurrentSceneId(context));
    Execute(context, command, command->GetLabel());
    return true;
}

bool SP_CanvasSelectTool::ChangeElementOffset(SP_ToolContext& context, double dy, double dx, double dz)
{
    AS_BaseLevelElement* element = AS_GlobalCellIteratorObservable.GetCurrentBaseLevelElementPtr();
    if (!element)
        return true;
    // All three coordinates are filled in, so an axis without a step is sent back with its present
    // value.
    DC_UpdateElementCommand::stElementData_t data;
    data.x = element->GetOffsetEW() + dx;
    data.y = element->GetOffsetNS() + dy;
    data.z = element->GetOffsetFB() + dz;
    auto* command = new DC_UpdateElementCommand(context.m_project, element->GetLevelId(),
                                                DC_UpdateElementCommand::eElementOffset, data, CurrentSceneId(context));
    Execute(context, command, command->GetLabel());
    return true;
}

bool SP_CanvasSelectTool::ChangeCameraOffset(SP_ToolContext& context, double dy, double dx, double dz)
{
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(AS_GlobalCellIteratorObservable.GetCurrentCameraLevelPtr());
    if (!camera)
        return true;
    // Starts from the camera's own position values and, like the peg and element versions, records
    // a single undoable command per key press.
    DC_UpdateCameraCommand::stCAMERA_DATA_t data;
    data.offsetEW = camera->GetPositionEW() + dx;
    data.offsetNS = camera->GetPositionNS() + dy;
    data.offsetFB = camera->GetPositionFB() + dz;
    auto* command = new DC_UpdateCameraCommand(context.m_project, camera->GetLevelId(),
                                               DC_UpdateCameraCommand::eCameraOffset, data, CurrentSceneId(context));
    Execute(context, command, command->GetLabel());
    return true;
}

bool SP_CanvasSelectTool::ChangeSplinePointOffset(SP_ToolContext& context, double dy, double dx, double dz)
{
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr();
    VS_Vector point;
    double frame = 0;
    const int index = AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex();
    // The index and the point's position must both be available, because the command receives the
    // point's number and its complete new position.
    if (!level || index < 0 || !AS_GlobalCellIteratorObservable.GetSelectedSplinePoint(point, frame))
        return true;
    DC_UpdateSplinePointCommand::splinePointData_t data;
    data.pointNumber = short(index);
    data.point = C3DPoint(float(point.x + dx), float(point.y + dy), float(point.z + dz));
    auto* command = new DC_UpdateSplinePointCommand(context.m_project, level->GetLevelId(),
                                                    DC_UpdateSplinePointCommand::eSplinePointMove, false, data,
                                                    CurrentSceneId(context));
    Execute(context, command, command->GetLabel());
    return true;
}

bool SP_CanvasSelectTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    // A key during a drag would fight the preview.
    if (m_selectCommand)
        return true;
    if (!(key.upArrowKey() || key.downArrowKey() || key.leftArrowKey() || key.rightArrowKey()))
        return false;
    // The view that has the focus supplies the zoom and the view type here, not the context the
    // mouse handlers use.
    CSceneViewInterface* view = context.m_toolManager ? context.m_toolManager->GetViewWithFocus() : nullptr;
    const VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    if (!parameters)
        return false;
    const PL_Keyboard::Flags held(true);
    double zoom = parameters->GetCurrentZoomFactor();
    // The negated comparison also catches NaN, which fails every comparison. Together with the
    // infinity test it keeps the division below finite and nonzero.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        zoom = 1.0;
    // Dividing by the zoom keeps the travel on screen about the same: at zoom 2 a step is 2.5, or
    // 25 with Shift.
    const double step = (held.IsShiftPressed() ? 50.0 : 5.0) / zoom;
    double dy = 0, dx = 0, dz = 0;
    // An arrow that has no meaning in this view is reported as unhandled, so the key can go
    // elsewhere.
    if (!CalculateOffset(parameters->GetViewType(), key, held.IsAlternatePressed(), step, dy, dx, dz))
        return false;
    switch (AS_GlobalCellIteratorObservable.GetSelectionType()) {
    case AS_CellIterator::kCameraLevel:
        return ChangeCameraOffset(context, dy, dx, dz);
    case AS_CellIterator::kPegLevel:
        return ChangePegOffset(context, dy, dx, dz);
    case AS_CellIterator::kDrawingLevel:
    case AS_CellIterator::kMediaLinkLevel:
        return ChangeElementOffset(context, dy, dx, dz);
    case AS_CellIterator::kSplinePoint:
        return ChangeSplinePointOffset(context, dy, dx, dz);
    // Selections without a case, frame points among them, leave the arrow key unhandled.
    default:
        return false;
    }
}

namespace {
// Constructing this static object enters the tool in the table before main code runs; the lambda
// makes a new tool on each call.
const SP_ToolRow s_selectRow(SP_ScenePlanningToolManager::kSelect, [] { return new SP_CanvasSelectTool; });
// Ghosts of motion paths go to this tool only.
const bool s_ghostTest = [] {
    SP_PickableGhostSpline::SetSelectToolTest(
        [](const SP_CanvasTool* tool) { return dynamic_cast<const SP_CanvasSelectTool*>(tool) != nullptr; });
    return true;
}();
} // namespace
