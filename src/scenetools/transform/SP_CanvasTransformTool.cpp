/*
 * Turns pointer drags, arrow keys and flips into world-space matrices and hands them to a
 * transform command that previews and records them on the selected levels. A press picks first,
 * then opens a gesture or a rubber band; moves rebuild and preview the matrix, and the release
 * finalizes it. The pivot is a base plus an offset in the reference level's space, and m_dragPivot
 * holds its world place during handle drags and across refreshes. While m_applying is set, around
 * picking and the previews, Refresh returns at once.
 */
#include "scenetools/transform/SP_CanvasTransformTool.h"

#include "core/geometry/VU_Utils.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/VL_View.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_CameraDrawingObj.h"
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"
#include "scenetools/commands/DC_InteractiveSelectCommand.h"
#include "scenetools/commands/DC_InteractiveStaticTransformCommand.h"
#include "scenetools/commands/DC_TransformSupport.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A length must exceed this before the gesture arithmetic divides by it.
constexpr double kTiny = 1e-15;

// The cursor is shared global state, so selection, frame and current level are read anew at each
// use and can change during a call that notifies.
AS_CellIterator& CellCursor() { return AS_GlobalCellIteratorObservable; }

AS_SPCompositionOrder* Order() { return CellCursor().GetCompositionOrder(); }

int Frame() { return CellCursor().GetCurrentFrame(); }

bool IsDrawingFamily(int kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

// The visible index of a level in the cursor's selection group.
AS_COVisIdx VisibleIndex(const AS_DopeSheetLevelObj* level)
{
    AS_SPCompositionOrder* order = Order();
    // Index -1 in the current group stands for a level that cannot be looked up.
    if (!order || !level)
        return AS_COVisIdx(CellCursor().GetSelectionGroup(), -1);
    return order->GetVisIdxFromLevelId(CellCursor().GetSelectionGroup(), level->GetLevelId());
}

// The selected levels in selection order.
std::vector<AS_DopeSheetLevelObj*> SelectedLevels()
{
    std::vector<AS_DopeSheetLevelObj*> out;
    AS_SPCompositionOrder* order = Order();
    if (!order)
        return out;
    // An index that resolves to no level is skipped, so the result can be shorter than the
    // selection.
    for (int index : CellCursor().GetAbsoluteSelection().GetLevels())
        if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(CellCursor().GetSelectionGroup(), index))
            out.push_back(level);
    return out;
}

double Length(const VS_Vector& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

VS_Vector Minus(const VS_Vector& a, const VS_Vector& b) { return VS_Vector(a.x - b.x, a.y - b.y, a.z - b.z); }

// translate(-P) · N · translate(P), N built by the caller between the two.
VS_Matrix AboutPivot(const VS_Vector& pivot)
{
    // This makes just the first factor. The caller appends its own step and then Translate(pivot);
    // leaving that last call out would shift the whole result by the pivot.
    VS_Matrix m;
    m.TranslateMatrix(-pivot.x, -pivot.y, -pivot.z);
    return m;
}

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

bool Finite(const VS_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The point of a device position on the plane z = 0 of a space whose
// device matrix is w (row vectors): the ray through two depths meets the
// plane; a ray along the plane takes the near point.
bool DeviceToPlane(const VS_Matrix& inverse, double x, double y, GR_Point2d& out)
{
    // Device depths 0 and 1 give two points of the ray under the pixel, expressed in the target
    // space.
    const VS_Vector near = inverse.TransformVector(VS_Vector(float(x), float(y), 0.0f));
    const VS_Vector far = inverse.TransformVector(VS_Vector(float(x), float(y), 1.0f));
    if (!Finite(near) || !Finite(far))
        return false;
    const double dz = double(far.z) - near.z;
    if (std::abs(dz) < 1e-12) {
        out = GR_Point2d(near.x, near.y);
        return true;
    }
    // t is where the ray crosses z = 0. With near z = 10 and far z = -30, dz is -40 and t is 0.25,
    // so x values of 0 and 80 give 20. t may lie outside 0 to 1, because the ray is treated as an
    // endless line.
    const double t = -double(near.z) / dz;
    out = GR_Point2d(near.x + t * (double(far.x) - near.x), near.y + t * (double(far.y) - near.y));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

} // namespace

SP_CanvasTransformTool::SP_CanvasTransformTool(bool isStatic) : m_static(isStatic)
{
    // The choice is made once for the tool's life; later code talks to either command through the
    // same member and tests m_static where cameras and effects are concerned.
    if (isStatic)
        m_command = std::make_unique<DC_InteractiveStaticTransformCommand>();
    else
        m_command = std::make_unique<DC_InteractiveDynamicTransformCommand>();
    m_selectionBox.SetEmpty();
}

SP_CanvasTransformTool::~SP_CanvasTransformTool() = default;

// ---------------------------------------------------------------- life

bool SP_CanvasTransformTool::inCameraView(SP_ToolContext& context) const { return context.m_viewType == 1; }


int SP_CanvasTransformTool::currentLevelIndex() const { return CellCursor().GetCurrentLevelIdx(AS_COVisIdx::AllGroup); }

void SP_CanvasTransformTool::OnEnterTool()
{
    // A fresh entry drops the pivot offset and starts from the level's own pivot. A selection this
    // tool cannot transform leaves the pivot and box as they were.
    if (!m_override) {
        m_rememberedLevelIndex = currentLevelIndex();
        if (!ValidateExistingSelection())
            return;
        InitPivotPoint(true);
        CalcBoundingBox();
        return;
    }
    m_override = false;
    AS_DopeSheetLevelObj* level = CellCursor().GetCurrentLevelPtr();
    // On return from an override the offset survives if the current level is the same one, so a
    // pivot the user moved is not lost; another level starts afresh.
    if (level != m_rememberedLevel) {
        m_rememberedLevel = level;
        InitPivotPoint(true);
    }
    CalcBoundingBox();
}

// Clearing the mark makes the next OnEnterTool a fresh entry.
void SP_CanvasTransformTool::OnExitTool() { m_override = false; }
void SP_CanvasTransformTool::OnEnterOverride() { m_override = true; }
// The mark stays set, so an OnEnterTool that follows takes the short path that can keep the pivot.
void SP_CanvasTransformTool::OnExitOverride() { m_override = true; }

void SP_CanvasTransformTool::Refresh(SP_ToolContext&, bool)
{
    // The tool's own previews change the model and can bring a refresh back here. Acting on it
    // would move the pivot and box in the middle of a gesture.
    if (m_applying || !ValidateExistingSelection())
        return;
    const int index = currentLevelIndex();
    const int frame = Frame();
    if (index == m_rememberedLevelIndex && frame == m_rememberedFrame) {
        // The pivot keeps its place in the world while the objects change.
        SetWorldPivot(m_dragPivot);
    } else {
        // A new frame on the same level reads the base pivot again but keeps the user's offset; a
        // new level drops the offset.
        InitPivotPoint(index != m_rememberedLevelIndex);
        m_rememberedLevelIndex = index;
        m_rememberedFrame = frame;
    }
    CalcBoundingBox();
}

// ---------------------------------------------------------------- selection

void SP_CanvasTransformTool::SetSelectedHandle(int handle)
{
    m_selectedHandle = handle;
    // Clearing the handle does not clear the grab: the press handler resets the handle before
    // picking, and the release handler is what ends the grab.
    if (handle != kNoHandle)
        m_grab = true;
}

void SP_CanvasTransformTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg) { SetSelectedLevel(peg); }

void SP_CanvasTransformTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int) { SetSelectedLevel(peg); }

void SP_CanvasTransformTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    if (!m_static)
        return;
    SetSelectedHandle(kNoHandle);
    SetSelectedLevel(camera);
}

void SP_CanvasTransformTool::SetSelectedEffectLevel(AS_EffectLevel* effect)
{
    if (!m_static || !effect)
        return;
    SetSelectedHandle(kNoHandle);
    // The effect is selected directly, without IsValidForSelection, and no grab is set, so picking
    // it does not by itself start a drag.
    const AS_COVisIdx index = VisibleIndex(effect);
    CellCursor().SetSelection(index);
    CellCursor().SetCurrentPos(Frame(), index);
    NotifyForNewSelection();
}

void SP_CanvasTransformTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    if (!element)
        return SetEmptySelection();
    AS_SPCompositionOrder* order = Order();
    if (m_settings && m_settings->IsPegOnlyMode()) {
        // In peg-only mode the nearest peg above the element stands in for it, and an element with
        // no such peg clears the selection.
        AS_DopeSheetLevelObj* peg = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (peg)
            SetSelectedPeg(peg);
        else
            SetEmptySelection();
        return;
    }
    const int kind = element->GetLevelType();
    // The selected test comes first so that an element already in the selection can be grabbed or
    // Shift-removed whatever its kind.
    if (CellCursor().IsLevelSelected(VisibleIndex(element)) || kind == AS_DopeSheetLevelType::kVectorDrawing ||
        kind == AS_DopeSheetLevelType::kBitmap || kind == AS_DopeSheetLevelType::kPeg ||
        kind == AS_DopeSheetLevelType::kMediaLink) {
        SetSelectedLevel(element);
        return;
    }
    // An element of another kind is represented by its parent, provided the element is not locked
    // and the parent is peg-like; otherwise the press counts as one on nothing.
    AS_DopeSheetLevelObj* parent = order ? order->GetParent(element) : nullptr;
    if (!element->IsScenePlanningLocked() && dynamic_cast<AS_PegLevelBase*>(parent))
        SetSelectedLevel(parent);
    else
        SetEmptySelection();
}

void SP_CanvasTransformTool::SetSelectedLevel(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return;
    const AS_COVisIdx v = VisibleIndex(level);
    // A press on a selected level removes it when Shift is held and grabs it otherwise, so a plain
    // press on one of several selected levels drags them all.
    if (CellCursor().IsLevelSelected(v)) {
        if (m_extend) {
            m_selectionChanged = true;
            CellCursor().RemoveFromSelection(v);
            InitPivotPoint(true);
        } else {
            m_grab = true;
        }
    } else {
        if (IsValidForSelection(level, m_extend)) {
            m_selectionChanged = true;
            // Adding a level leaves the current position alone, and with it the pivot, which is
            // derived from the current level. Replacing the selection moves the current position
            // first, because InitPivotPoint reads it.
            if (m_extend && !CellCursor().IsEmptySelection()) {
                CellCursor().AddToSelection(v);
            } else {
                CellCursor().SetSelection(v);
                CellCursor().SetCurrentPos(Frame(), v);
                InitPivotPoint(true);
            }
        }
        // A newly selected peg or element does not drag on this press; a
        // camera taken by the static tool does, and so does a child of a
        // selected peg, which drags that peg.
        bool raised = false;
        if (!m_extend && CellCursor().HasSelectedParent(v)) {
            m_grab = true;
            raised = true;
        }
        if (!raised && level->GetLevelType() == AS_DopeSheetLevelType::kCamera && m_static)
            m_grab = true;
    }
    if (m_selectionChanged) {
        // The box is brought up to date before the notice goes out, so observers that draw in
        // response find the new one.
        CalcBoundingBox();
        NotifyForNewSelection();
    }
}

void SP_CanvasTransformTool::SetEmptySelection()
{
    // Shift on empty space keeps the selection, so an extending rubber band can add to it.
    if (m_extend)
        return;
    // The flag records whether there is anything to clear; an empty selection causes no pivot
    // reset and no notice.
    m_selectionChanged = !CellCursor().IsEmptySelection();
    if (!m_selectionChanged)
        return;
    CellCursor().resetSelection();
    InitPivotPoint(true);
    m_selectionBox.SetEmpty();
    NotifyForNewSelection();
}

bool SP_CanvasTransformTool::IsValidForSelection(AS_DopeSheetLevelObj* level, bool extend)
{
    if (!level)
        return false;
    // With effects selected, the first two selected-parent tests below are waived.
    const bool effectsOnly = CellCursor().GetSelectionType() == AS_CellIterator::kEffectLevel;
    const AS_COVisIdx v = VisibleIndex(level);
    if (auto* peg = dynamic_cast<AS_PegLevelObj*>(level)) {
        // A level under a selected parent already follows that parent, so selecting both would
        // apply the transform to it twice.
        if (CellCursor().HasSelectedParent(v) && !effectsOnly)
            return false;
        return !extend || ValidateForPeg(peg);
    }
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        if (CellCursor().HasSelectedParent(v) && !effectsOnly)
            return false;
        const bool pegOnly = m_settings && m_settings->IsPegOnlyMode();
        // An element with a common peg level can be transformed itself. In peg-only mode, or
        // without one, the test passes to the nearest peg above it.
        if (!pegOnly && element->GetCommonPegLevel())
            return !extend || ValidateForPeg(element);
        AS_SPCompositionOrder* order = Order();
        auto* peg = order ? dynamic_cast<AS_PegLevelBase*>(order->GetNextPegParent(element->GetLevelId())) : nullptr;
        // On this path a selected parent refuses the element even when the selection type is
        // effects.
        if (CellCursor().HasSelectedParent(v) || !peg || element->IsScenePlanningLocked())
            return false;
        return !extend || ValidateForPeg(peg);
    }
    // Cameras belong to the static tool, and the check against other selected levels is not
    // applied to them.
    if (dynamic_cast<AS_CameraLevelObj*>(level))
        return m_static;
    return false;
}

bool SP_CanvasTransformTool::ValidateForPeg(AS_PegLevelBase* peg)
{
    AS_SPCompositionOrder* order = Order();
    if (!peg || !order)
        return false;
    const int i = order->GetIdxFromLevelId(peg->GetLevelId());
    auto* pegObj = dynamic_cast<AS_PegLevelObj*>(peg);
    for (AS_DopeSheetLevelObj* selected : SelectedLevels()) {
        int s = order->GetIdxFromLevelId(selected->GetLevelId());
        // A page stands for the element that holds it.
        if (selected->GetLevelType() == AS_DopeSheetLevelType::kPage)
            s = order->GetParentIdx(s);
        // The level itself, or a page that stands for it, is no conflict.
        if (s == i)
            continue;
        // The test runs both ways, since either of the two could be the ancestor. With a peg and
        // its descendant both selected, the lower one would receive the transform twice.
        if (order->IsAncestorOf(s, i) || order->IsAncestorOf(i, s))
            return false;
        auto* other = dynamic_cast<AS_PegLevelObj*>(selected);
        // Two pegs that share one common object cannot be selected together, as a change to that
        // object would reach both.
        if (pegObj && other && pegObj->GetCommon() && pegObj->GetCommon() == other->GetCommon())
            return false;
    }
    return true;
}

bool SP_CanvasTransformTool::ValidateExistingSelection()
{
    const std::vector<AS_DopeSheetLevelObj*> levels = SelectedLevels();
    // No selection is a valid state: the tool stays usable, with an empty box.
    if (levels.empty())
        return true;
    // The first level fixes the family. Drawing kinds cannot be mixed with pegs or cameras, and an
    // effect fails the whole selection.
    const bool drawingFamily = IsDrawingFamily(levels.front()->GetLevelType());
    for (AS_DopeSheetLevelObj* level : levels) {
        const int kind = level->GetLevelType();
        if (IsDrawingFamily(kind) != drawingFamily || kind == AS_DopeSheetLevelType::kEffect)
            return false;
        // Each level is tested with extend false, so the pairwise checks of ValidateForPeg are not
        // repeated here.
        if (!IsValidForSelection(level, false))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- pivot

AS_DopeSheetLevelObj* SP_CanvasTransformTool::GetReferenceLevel()
{
    AS_DopeSheetLevelObj* level = CellCursor().GetCurrentLevelPtr();
    if (dynamic_cast<AS_PegLevelBase*>(level))
        return level;
    // When the current level is not peg-like, the current element's parent is used if it is
    // peg-like. With no current element the level itself is returned, which is how a camera gets
    // through.
    if (AS_BaseLevelElement* element = CellCursor().GetCurrentBaseLevelElementPtr()) {
        AS_SPCompositionOrder* order = Order();
        AS_DopeSheetLevelObj* parent = order ? order->GetParent(element) : nullptr;
        return dynamic_cast<AS_PegLevelBase*>(parent) ? parent : nullptr;
    }
    return level;
}

void SP_CanvasTransformTool::InitPivotPoint(bool reset)
{
    if (reset)
        m_pivotOffset = VS_Vector(0, 0, 0);
    AS_DopeSheetLevelObj* reference = GetReferenceLevel();
    // The element test must come first: an element is also an AS_PegLevelBase, so the peg branch
    // would take it and skip GetRotationPivot. A level of neither kind leaves the base pivot
    // unchanged.
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(reference))
        m_basePivot = element->GetRotationPivot();
    else if (auto* peg = dynamic_cast<AS_PegLevelBase*>(reference))
        m_basePivot = peg->GetPegPivotPointValueAt(Frame(), false);
    // This comes last because it is computed from the base and offset set above.
    m_dragPivot = GetWorldPivot();
}

VS_Vector SP_CanvasTransformTool::GetWorldBasePivot()
{
    const VS_Vector sum = m_basePivot + m_pivotOffset;
    AS_DopeSheetLevelObj* reference = GetReferenceLevel();
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(reference)) {
        VS_Matrix translation = VS_Matrix::CreateIdentity();
        peg->GetTranslationMatrix(translation, Frame());
        // The local pivot goes through the level's own translation and then its parents. The
        // level's own rotation, scale and skew are left out, as they turn about this very point.
        VS_Matrix parents = VS_Matrix::CreateIdentity();
        SP_Utils::GetParentMatrix(parents, Frame(), reference);
        const VS_Matrix m = translation * parents;
        // A point the matrix cannot map is returned in local coordinates instead of giving
        // unusable numbers.
        if (m.TransformVectorWouldFail(sum))
            return sum;
        return m.TransformVector(sum);
    }
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(reference))
        return VS_Vector(sum.x, sum.y, float(camera->GetPositionFB() - kCameraPivotDepth));
    return sum;
}

VS_Vector SP_CanvasTransformTool::GetWorldPivot()
{
    // During a drag of a turning, scaling or skewing handle the pivot is frozen, because the
    // preview alters the matrices it would be computed from and the reference point would drift.
    // Plain moves and pivot drags read it live.
    if (InInteractiveMode() && m_selectedHandle != kNoHandle && m_selectedHandle != kPivot)
        return m_dragPivot;
    return GetWorldBasePivot();
}

VS_Vector SP_CanvasTransformTool::GetDevicePivot(SP_ToolContext& context)
{
    VS_Vector out;
    DC_TransformSupport::Ops(context).WorldToDevice(GetWorldPivot(), out);
    return out;
}

void SP_CanvasTransformTool::SetWorldPivot(VS_Vector world)
{
    // A camera or an empty reference has no offset to solve for, so the call changes nothing.
    auto* peg = dynamic_cast<AS_PegLevelBase*>(GetReferenceLevel());
    if (!peg || !Finite(world))
        return;
    VS_Matrix translation = VS_Matrix::CreateIdentity();
    peg->GetTranslationMatrix(translation, Frame());
    VS_Matrix parents = VS_Matrix::CreateIdentity();
    SP_Utils::GetParentMatrix(parents, Frame(), GetReferenceLevel());
    const VS_Matrix m = translation * parents;
    VS_Matrix inverse = VS_Matrix::CreateIdentity();
    // A level flattened to no width or height has no inverse; the offset then keeps its last
    // usable value.
    if (!inverse.MatrixInverse(m) || inverse.TransformVectorWouldFail(world))
        return;
    const VS_Vector local = inverse.TransformVector(world);
    // This undoes GetWorldBasePivot. If the matrices together shift x by 100 and the base is 4, a
    // world x of 110 gives local 10 and offset 6; the forward path then gives 4 + 6 + 100 = 110
    // again.
    if (Finite(local))
        m_pivotOffset = Minus(local, m_basePivot);
}

// ---------------------------------------------------------------- gestures

VS_Vector SP_CanvasTransformTool::liftToWorld(SP_ToolContext& context, const UT_Point& point, bool constrain)
{
    CGraphicOps& ops = DC_TransformSupport::Ops(context);
    // A pointer has no depth of its own. Borrowing the pivot's device depth keeps the lifted point
    // level with the pivot as the view sees it.
    VS_Vector device(float(point.x), float(point.y), GetDevicePivot(context).z);
    if (constrain) {
        const float depth = device.z;
        device = ConstraintLineAt15degrees(VS_Vector(float(m_pressPoint.x), float(m_pressPoint.y), 0.0f), device);
        // The constraint works in x and y; the point stays at the pivot's depth.
        device.z = depth;
    }
    VS_Vector world;
    ops.DeviceToWorld(device, world);
    return world;
}

void SP_CanvasTransformTool::redraw(SP_ToolContext& context)
{
    // The views paint the tool's overlay in their own paint pass.
    if (context.m_toolManager)
        context.m_toolManager->InvalidateAllViews();
}

void SP_CanvasTransformTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                           float)
{
    CGraphicOps& ops = DC_TransformSupport::Ops(context);
    m_shiftHeld = flags.IsShiftPressed();
    m_pressPoint = point;
    m_pressDevice = VS_Vector(float(point.x), float(point.y), GetDevicePivot(context).z);
    ops.DeviceToWorld(m_pressDevice, m_pressWorld);
    m_currentWorld = m_pressWorld;
    // The handle is cleared before picking, which sets it again if one was hit. A stale handle
    // would turn a plain move into a rotation or scale.
    SetSelectedHandle(kNoHandle);
    m_selectionChanged = false;
    m_extend = flags.IsShiftPressed();

    // Picking calls back into the SetSelected methods, which set the handle, the selection and
    // m_grab. Refreshes raised by those changes are held off until it returns.
    m_applying = true;
    if (context.m_toolManager)
        context.m_toolManager->PerformPicking(context, this, point, true);
    m_applying = false;
    // A press that takes a new selection and drags it at once (a camera for
    // the static tool) must lie at the new pivot's depth, as every move
    // does: taken at the old one, the drag would carry the difference along
    // the view's depth axis (a camera dragged east in the top view would
    // also drop north-south).
    if (m_selectionChanged) {
        m_pressDevice.z = GetDevicePivot(context).z;
        ops.DeviceToWorld(m_pressDevice, m_pressWorld);
        m_currentWorld = m_pressWorld;
    }

    // A grab on a selection that fails validation falls through to the rubber band, as a press on
    // empty space does.
    if (m_grab && ValidateExistingSelection()) {
        if (m_selectedHandle == kNoHandle) {
            // No handle means a move of the whole selection. The pivot is stored before the
            // command starts, while GetWorldPivot still computes it from the levels.
            m_dragPivot = GetWorldPivot();
            m_applying = true;
            m_command->Initialize();
            m_applying = false;
        } else {
            m_altAtPress = flags.IsAlternatePressed();
            if (m_selectedHandle == kPivot) {
                // The pivot moves alone: nothing to capture.
            } else if (m_static && CellCursor().GetSelectionType() == AS_CellIterator::kCameraLevel) {
                // A camera alone: its field-of-view handle.
                m_cameraCommand = std::make_unique<DC_InteractiveSelectCameraCommand>(m_settings);
                m_cameraCommand->Initialize(context.m_project, CellCursor().GetCurrentLevelPtr());
                // Whichever handle was picked, a camera-only drag becomes a field-of-view drag;
                // the move and release handlers test for this id.
                SetSelectedHandle(kCameraFOV);
                m_cameraCommand->SetSelectedHandle(kCameraFOV);
                m_cameraCommand->SetAltDrag(flags.IsAlternatePressed());
            } else {
                m_dragPivot = GetWorldPivot();
                m_applying = true;
                m_command->Initialize();
                m_applying = false;
            }
        }
        redraw(context);
    } else if (inCameraView(context)) {
        // The band is only pending here. It becomes active once the pointer has travelled far
        // enough, so a click selects nothing by band.
        m_bandPending = true;
        m_bandActive = false;
        m_widgetsShown = false;
    }
    // The last point starts at the press, which gives the first band test a distance of zero and
    // gives ResetTool a valid point.
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasTransformTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                         const float*, unsigned count)
{
    if (!points || !count)
        return;
    // Only the newest of the batched points matters, because the matrix is worked out from the
    // press and not from the path.
    const UT_Point p = points[count - 1];
    m_shiftHeld = flags.IsShiftPressed();
    if (m_bandPending && inCameraView(context)) {
        // The distance runs to the previous event's point, so the band appears one event after the
        // threshold is passed. Once active it stays active, even if the pointer returns.
        const double dx = double(m_pressPoint.x) - m_lastPoint.x;
        const double dy = double(m_pressPoint.y) - m_lastPoint.y;
        if (std::sqrt(dx * dx + dy * dy) > kBandThreshold)
            m_bandActive = true;
        if (m_bandActive)
            redraw(context);
    } else if (InInteractiveMode()) {
        CGraphicOps& ops = DC_TransformSupport::Ops(context);
        // m_translating is set by Translation itself, so Shift constrains the drag from the event
        // after the first move. In handle drags it stays false, and Shift is left to the handle
        // arithmetic.
        const bool constrain = m_translating && flags.IsShiftPressed();
        VS_Vector device(float(p.x), float(p.y), GetDevicePivot(context).z);
        if (constrain) {
            const float depth = device.z;
            device =
                ConstraintLineAt15degrees(VS_Vector(float(m_pressPoint.x), float(m_pressPoint.y), 0.0f), device);
            device.z = depth;
        }
        ops.DeviceToWorld(device, m_currentWorld);
        // A camera's field of view and the pivot are handled apart, since neither is expressed as
        // a transform matrix.
        if (m_selectedHandle == kCameraFOV && CellCursor().GetSelectionType() == AS_CellIterator::kCameraLevel) {
            if (context.m_delegationMode != SP_ToolContext::kMotionPoint && m_cameraCommand)
                dragFieldOfView(context, p);
        } else if (m_selectedHandle == kPivot) {
            SetWorldPivot(m_currentWorld);
        } else {
            CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
            AS_DopeSheetLevelObj* camera = CellCursor().GetCurrentCameraLevelPtr();
            const bool incremental =
                m_static && camera && scene && camera == scene->GetCurrentCamera() && inCameraView(context);
            bool flipX = false, flipY = false;
            if (incremental) {
                // The view moves with the camera: the press is found anew in
                // the world and each move applies what it adds.
                ops.DeviceToWorld(m_pressDevice, m_pressWorld);
                CalculateCurrentTransform(m_dragMatrix, m_currentWorld, flipX, flipY);
                // The next move then starts from this device position, so its matrix holds just
                // the new step.
                m_pressDevice = device;
            } else {
                CalculateCurrentTransform(m_dragMatrix, m_currentWorld, flipX, flipY);
            }
            m_applying = true;
            m_command->ApplyTransform(context, m_dragMatrix, flipX, flipY, !inCameraView(context), false);
            m_applying = false;
        }
        // Rotation and skew keep the box they started with, while moves and scales measure it
        // again on each event.
        if (m_selectedHandle != kRotation && m_selectedHandle != kSkewHorizontal &&
            m_selectedHandle != kSkewVertical)
            CalcBoundingBox();
        redraw(context);
    }
    m_lastPoint = p;
    m_lastFlags = flags;
}

void SP_CanvasTransformTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_shiftHeld = flags.IsShiftPressed();
    if (m_bandPending) {
        // A band that never became active selects nothing, but the pending state must still be
        // cleared and the widgets shown again.
        if (m_bandActive)
            RubberBandSelection(context, m_pressPoint, point);
        m_bandPending = false;
        m_bandActive = false;
        m_widgetsShown = true;
        CalcBoundingBox();
        redraw(context);
    } else if (InInteractiveMode()) {
        if (m_selectedHandle == kCameraFOV && CellCursor().GetSelectionType() == AS_CellIterator::kCameraLevel) {
            if (m_cameraCommand) {
                m_applying = true;
                m_cameraCommand->Finalize(context);
                m_applying = false;
            }
            // InInteractiveMode tests this pointer, so the tool would stay in its drag if the
            // command were kept.
            m_cameraCommand.reset();
            SetSelectedHandle(kNoHandle);
        } else if (m_selectedHandle == kPivot) {
            m_command->FinalizePivotMove(context);
            SetSelectedHandle(kNoHandle);
            // The handle is already cleared, so this reads the live pivot, and later refreshes
            // hold it there.
            m_dragPivot = GetWorldPivot();
            CalcBoundingBox();
            redraw(context);
        } else {
            // The matrix is computed once more from the release point, which may differ from the
            // last move.
            m_currentWorld = liftToWorld(context, point, m_translating && flags.IsShiftPressed());
            bool flipX = false, flipY = false;
            CalculateCurrentTransform(m_dragMatrix, m_currentWorld, flipX, flipY);
            const int handle = m_selectedHandle;
            m_applying = true;
            m_command->Finalize(context, m_dragMatrix, flipX, flipY, false);
            m_applying = false;
            // The levels' matrices have changed, so the offset is solved again to leave the pivot
            // where it stood during the drag. After a plain move the pivot travels with its level
            // instead.
            if (handle != kNoHandle)
                SetWorldPivot(m_dragPivot);
            endGesture(context);
        }
    }
    m_grab = false;
}

void SP_CanvasTransformTool::endGesture(SP_ToolContext& context)
{
    // The handle must go first: with one set and the command still interactive, GetWorldPivot
    // below would return the frozen pivot.
    SetSelectedHandle(kNoHandle);
    m_dragMatrix = VS_Matrix::CreateIdentity();
    CalcBoundingBox();
    m_dragAngle = 0.0;
    m_translating = false;
    // The pivot a later refresh keeps in place is where the gesture left it.
    m_dragPivot = GetWorldPivot();
    redraw(context);
}

void SP_CanvasTransformTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
void SP_CanvasTransformTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasTransformTool::InInteractiveMode()
{
    // A pivot drag opens no command, so its handle alone marks it as interactive; the camera drag
    // is marked by its own command.
    return m_selectedHandle == kPivot || m_cameraCommand || (m_command && m_command->IsInInteractiveMode());
}

void SP_CanvasTransformTool::dragFieldOfView(SP_ToolContext& context, const UT_Point& point)
{
    AS_CameraLevelObj* camera = m_cameraCommand->GetCamera();
    AS_SPCompositionOrder* order = Order();
    if (!camera || !order)
        return;
    CGraphicOps& ops = DC_TransformSupport::Ops(context);
    const int frame = Frame();
    // The camera's frame is drawn under its parents' moves and turns only.
    VS_Matrix parents = VS_Matrix::CreateIdentity();
    SP_Utils::GetParentMatrix(order, frame, camera->GetLevelId(), SP_Utils::kTranslationRotation, parents,
                              DopeSheetLevelId(-1));
    // The render context is shared, so its model matrix is put back once the handle position has
    // been converted.
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(parents);
    CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
    SP_CameraDrawingObj gizmo(camera, scene ? dynamic_cast<AS_CameraLevelObj*>(scene->GetCurrentCamera()) : nullptr);
    UT_Point pointer = point;
    // The new angle is worked out from the camera's present value and the pointer, then previewed
    // through the command; the release finalizes it.
    const double fov = gizmo.FOVFromHandleScreenPos(&ops, camera->GetFOVValueAt(frame), &pointer);
    ops.SetModelMatrix(saved);
    m_applying = true;
    m_cameraCommand->ChangeFOV(fov);
    m_applying = false;
}

// The drag is ended as if the button were released at the last known point, so its result is
// finalized and not rolled back.
void SP_CanvasTransformTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

// ---------------------------------------------------------------- arithmetic

void SP_CanvasTransformTool::CalculateCurrentTransform(VS_Matrix& matrix, VS_Vector& point, bool& flipX, bool& flipY)
{
    // Just the scale handles can raise these flags; for the other cases they must read false.
    flipX = flipY = false;
    const VS_Vector pivot = GetWorldPivot();
    switch (m_selectedHandle) {
    case kNoHandle:
        Translation(matrix, m_pressWorld, point);
        break;
    case kRotation:
        RotationHandle(matrix, pivot, m_pressWorld, point);
        break;
    case kScaleVertical:
    case kScaleHorizontal:
    case kScaleDiagonalUp:
    case kScaleDiagonalDown:
        ScalingHandle(matrix, pivot, m_pressWorld, point, flipX, flipY);
        break;
    case kSkewHorizontal:
    case kSkewVertical:
        SkewingHandle(matrix, pivot, m_pressWorld, point);
        break;
    // Pivot and field-of-view handles move no level, hence the identity.
    default:
        matrix = VS_Matrix::CreateIdentity();
        break;
    }
}

void SP_CanvasTransformTool::Translation(VS_Matrix& matrix, const VS_Vector& from, const VS_Vector& to)
{
    // The matrix carries the press point to the pointer and needs no pivot. From x = 20 to x = 50
    // it shifts by 30.
    matrix.TranslateMatrix(Minus(to, from));
    m_translating = true;
}

void SP_CanvasTransformTool::RotationHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from,
                                            const VS_Vector& to)
{
    const VS_Vector v = Minus(to, pivot);
    const VS_Vector sp = Minus(from, pivot);
    double theta = 0.0;
    const double lv = Length(v), ls = Length(sp);
    // A press or a pointer on the pivot has no direction, so the angle stays 0.
    if (lv > kTiny && ls > kTiny) {
        // a: the pointer's direction, b: the press's, both from the pivot.
        const double ax = v.x / lv, ay = v.y / lv, az = v.z / lv;
        const double bx = sp.x / ls, by = sp.y / ls, bz = sp.z / ls;
        const double cross = ax * by - ay * bx;
        const double dot = ax * bx + ay * by + az * bz;
        // atan2 of the cross and dot products gives a signed angle over the full turn and needs no
        // clamping, as acos would.
        theta = std::atan2(cross, dot);
    }
    // Shift steps the angle down to a multiple of 15 degrees: 29 gives 15, and -1 gives -15.
    if (m_shiftHeld)
        theta = std::floor(theta * 180.0 / kPi / 15.0) * 15.0 * kPi / 180.0;
    matrix = AboutPivot(pivot);
    matrix.RotateZ(float(theta));
    matrix.Translate(pivot);
    m_dragAngle = theta * 180.0 / kPi;
}

void SP_CanvasTransformTool::ScalingHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from,
                                           const VS_Vector& to, bool& flipX, bool& flipY)
{
    // Each factor is the pointer's distance from the pivot over the press's. With the pivot at x =
    // 100, a press at 150 and the pointer at 200, rx is 100 / 50 = 2; the matrix takes 150 to 50,
    // then 100, then 200, right under the pointer. A pointer on the pivot leaves both factors at
    // 1.
    double rx = 1.0, ry = 1.0;
    const VS_Vector c = Minus(to, pivot);
    const VS_Vector s = Minus(from, pivot);
    if (Length(c) > kTiny) {
        // A press level with the pivot on an axis has no ratio there: that
        // factor stays 1.
        rx = s.x != 0.0f ? double(c.x) / s.x : 1.0;
        ry = s.y != 0.0f ? double(c.y) / s.y : 1.0;
        if (!std::isfinite(rx))
            rx = 1.0;
        if (!std::isfinite(ry))
            ry = 1.0;
        // A factor close to zero would flatten the selection into a matrix with no inverse. The
        // replacement carries no sign, so a tiny negative ratio does not count as a flip.
        if (std::abs(rx) < kMinimumScale)
            rx = kMinimumScale;
        if (std::abs(ry) < kMinimumScale)
            ry = kMinimumScale;
    }
    double sx = 1.0, sy = 1.0;
    switch (m_selectedHandle) {
    case kScaleVertical:
        sy = ry;
        break;
    case kScaleHorizontal:
        sx = rx;
        break;
    default:
        sx = rx;
        sy = ry;
        // Shift makes a diagonal scale uniform by taking the larger size for both axes while each
        // keeps its own sign: 2 and -3 become 3 and -3.
        if (m_shiftHeld) {
            if (std::abs(sx) <= std::abs(sy))
                sx = std::abs(sy) * Sign(sx);
            else
                sy = std::abs(sx) * Sign(sy);
        }
        break;
    }
    matrix = AboutPivot(pivot);
    matrix.Scale(float(sx), float(sy), 1.0f);
    matrix.Translate(pivot);
    // A negative factor means the pointer has crossed the pivot on that axis, which the command is
    // told separately from the matrix.
    flipX = sx < 0;
    flipY = sy < 0;
}

void SP_CanvasTransformTool::SkewingHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from,
                                           const VS_Vector& to)
{
    const bool horizontal = m_selectedHandle == kSkewHorizontal;
    VS_Vector anchor, c = to;
    // The anchor is the foot of the grabbed point on the pivot's line, and the pointer is held to
    // the grabbed edge, so movement across the edge has no effect.
    if (horizontal) {
        anchor = VS_Vector(from.x, pivot.y, pivot.z);
        c.y = from.y;
    } else {
        anchor = VS_Vector(pivot.x, from.y, pivot.z);
        c.x = from.x;
    }
    VS_Vector d = Minus(c, anchor);
    // A handle below or left of the pivot gives a lever pointing the negative way. Turning it
    // round lets one formula serve both sides; without it an undragged handle would read as 180
    // degrees.
    if ((horizontal && pivot.y > from.y) || (!horizontal && pivot.x > from.x))
        d = VS_Vector(-d.x, -d.y, -d.z);
    double angle = 0.0;
    double k = 1.0;
    const double ld = Length(d);
    const double grabbed = Length(Minus(from, anchor));
    // An edge grabbed on the pivot has no lever: no shear, no stretch.
    if (ld > kTiny && grabbed > kTiny) {
        const double nx = d.x / ld, ny = d.y / ld;
        if (horizontal) {
            angle = std::acos(std::clamp(ny, -1.0, 1.0));
            if (nx < 0)
                angle = -angle;
        } else {
            angle = std::acos(std::clamp(nx, -1.0, 1.0));
            if (ny < 0)
                angle = -angle;
        }
        k = ld / grabbed;
        if (!std::isfinite(k) || !std::isfinite(angle)) {
            k = 1.0;
            angle = 0.0;
        }
    }
    matrix = AboutPivot(pivot);
    if (horizontal) {
        // The stretch is applied before the skew, along the axis the skew then turns; swapping the
        // two would give another matrix.
        matrix.Scale(1.0f, float(k), 1.0f);
        matrix.SkewX(float(angle));
    } else {
        matrix.Scale(float(k), 1.0f, 1.0f);
        matrix.SkewY(float(angle));
    }
    matrix.Translate(pivot);
}

// ---------------------------------------------------------------- keys

void SP_CanvasTransformTool::CalculateOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy,
                                             double& dx, double& dz)
{
    ArrowKeyOffset(viewType, key, alt, step, dy, dx, dz);
}

bool SP_CanvasTransformTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    const bool arrow = key.upArrowKey() || key.downArrowKey() || key.leftArrowKey() || key.rightArrowKey();
    // Other keys change nothing but are still reported as used. The redraw lets the overlay follow
    // a modifier.
    if (key.modifierKey() || !arrow) {
        redraw(context);
        return true;
    }
    // Repeated arrow presses share one command, started on the first, and their offsets add up in
    // m_dragMatrix until a key is released.
    if (!m_nudgeActive) {
        m_nudgeActive = true;
        m_applying = true;
        m_command->Initialize();
        m_applying = false;
        m_dragMatrix = VS_Matrix::CreateIdentity();
    }
    CSceneViewInterface* view = context.m_toolManager ? context.m_toolManager->GetViewWithFocus() : nullptr;
    VL_View* params = view ? view->GetViewParameters() : nullptr;
    if (!params)
        return true;
    const PL_Keyboard::Flags now(true);
    double zoom = params->GetCurrentZoomFactor();
    // The negated test also catches NaN. A zoom of 1 keeps the division below finite.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        zoom = 1.0;
    // Dividing by the zoom keeps a nudge about equally large on screen: at zoom 2 the step is 2.5
    // units, or 25 with Shift.
    const double step = (now.IsShiftPressed() ? 50.0 : 5.0) / zoom;
    double dy = 0, dx = 0, dz = 0;
    CalculateOffset(int(params->GetViewType()), key, now.IsAlternatePressed(), step, dy, dx, dz);
    m_dragMatrix.Translate(float(dx), float(dy), float(dz));
    m_applying = true;
    m_command->ApplyTransform(context, m_dragMatrix, false, false, true, false);
    m_applying = false;
    redraw(context);
    return true;
}

bool SP_CanvasTransformTool::OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key)
{
    if (key.modifierKey())
        redraw(context);
    // Release of any key ends the run, a modifier included, and an arrow still held then starts a
    // new one.
    if (m_nudgeActive) {
        m_applying = true;
        m_command->Finalize(context, m_dragMatrix, false, false, true);
        m_applying = false;
        endGesture(context);
        m_nudgeActive = false;
    }
    return true;
}

// ---------------------------------------------------------------- flip

void SP_CanvasTransformTool::FlipSelection(SP_ToolContext& context, bool horizontal, bool vertical)
{
    // A horizontal flip negates x and a vertical one y; with neither the matrix is the identity.
    const float sx = horizontal ? -1.0f : 1.0f;
    const float sy = vertical ? -1.0f : 1.0f;
    const VS_Vector pivot = GetWorldPivot();
    m_dragMatrix = AboutPivot(pivot);
    m_dragMatrix.Scale(sx, sy, 1.0f);
    m_dragMatrix.Translate(pivot);
    m_applying = true;
    // The whole gesture runs in one call: start, preview, finalize. Finalizing needs the command
    // to have been started.
    m_command->Initialize();
    m_command->ApplyTransform(context, m_dragMatrix, sx < 0, sy < 0, true, false);
    m_command->Finalize(context, m_dragMatrix, sx < 0, sy < 0, false);
    m_applying = false;
    // A mirror leaves its axis where it was: a second flip undoes the first.
    SetWorldPivot(pivot);
    endGesture(context);
}

// ---------------------------------------------------------------- rubber band

void SP_CanvasTransformTool::RubberBandSelection(SP_ToolContext& context, const UT_Point& a, const UT_Point& b)
{
    AS_SPCompositionOrder* order = Order();
    if (!order)
        return;
    CGraphicOps& ops = DC_TransformSupport::Ops(context);
    const VS_Matrix savedModel = ops.GetModelMatrix();
    // The matrix read inside the loop must not contain a leftover model transform, as each element
    // adds its own. There is no return between here and the restore below, and an added one would
    // have to restore it too.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    const int frame = Frame();
    // Sorting the coordinates lets the band be drawn in any direction.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    bool extend = m_extend;
    const bool pegOnly = m_settings && m_settings->IsPegOnlyMode();
    for (int i = 0; i < order->GetSize(); ++i) {
        // The loop walks elements alone; a peg is reached as the parent of an element inside the
        // band.
        auto* element = dynamic_cast<AS_BaseLevelElement*>(order->GetLevelPtr(unsigned(i)));
        if (!element || !order->IsSceneVisible(i) || element->IsScenePlanningLocked())
            continue;
        const int kind = element->GetLevelType();
        AS_DopeSheetLevelObj* candidate = element;
        if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap &&
            kind != AS_DopeSheetLevelType::kPeg && kind != AS_DopeSheetLevelType::kMediaLink)
            candidate = order->GetParent(element);
        // Levels already selected are passed over, so an extending band adds and does not toggle.
        if (!dynamic_cast<AS_PegLevelBase*>(candidate) || CellCursor().IsLevelSelected(VisibleIndex(candidate)))
            continue;
        VS_Matrix own = VS_Matrix::CreateIdentity();
        element->GetMatrix(own, frame);
        VS_Matrix parents = VS_Matrix::CreateIdentity();
        SP_Utils::GetParentMatrix(parents, frame, element);
        // This takes the element's own space to the device. Its inverse brings the band to the
        // element, so the artwork itself need not be transformed; an element squashed flat has no
        // inverse and is skipped.
        const VS_Matrix w = (own * parents) * ops.GetMatrix();
        VS_Matrix inverse = VS_Matrix::CreateIdentity();
        if (!inverse.MatrixInverse(w))
            continue;
        GR_BezierPath2d band;
        GR_Point2d start;
        bool mapped = true;
        for (int k = 0; k < 4 && mapped; ++k) {
            GR_Point2d local;
            mapped = DeviceToPlane(inverse, corners[k][0], corners[k][1], local);
            if (k == 0)
                start = local;
            if (mapped)
                band.Append(local, true);
        }
        if (!mapped)
            continue;
        // The first corner is repeated to close the outline.
        band.Append(start, true);
        AS_BaseLevelElementIsIntersectingVisitor visitor(frame, band);
        element->Accept(visitor);
        // The hit test used the element's shape, but in peg-only mode its nearest peg is what gets
        // selected.
        if (pegOnly) {
            candidate = order->GetNextPegParent(element->GetLevelId());
            if (!candidate)
                continue;
        }
        if (!visitor.GetResult() || !IsValidForSelection(candidate, extend))
            continue;
        m_selectionChanged = true;
        const bool wasEmpty = CellCursor().IsEmptySelection();
        const AS_COVisIdx v = VisibleIndex(candidate);
        CellCursor().AddToSelection(v);
        // The first level taken into an empty selection becomes the current one and supplies the
        // pivot.
        if (wasEmpty) {
            CellCursor().SetCurrentPos(frame, v);
            InitPivotPoint(true);
        }
        // From here on each candidate must also be compatible with what the band has already
        // taken, so the scan order decides between two that conflict.
        extend = true;
    }
    ops.SetModelMatrix(savedModel);
    if (m_selectionChanged) {
        CalcBoundingBox();
        NotifyForNewSelection();
    }
}

// ---------------------------------------------------------------- box

void SP_CanvasTransformTool::CalcBoundingBox()
{
    m_selectionBox.SetEmpty();
    AS_SPCompositionOrder* order = Order();
    int i = 0;
    for (AS_DopeSheetLevelObj* level : SelectedLevels()) {
        // Elements are tested first because they are peg-like too; the second branch is for pegs,
        // which have no artwork and are measured by their child elements.
        if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
            AddToBoundingBox(element, i == 0);
        } else if (dynamic_cast<AS_PegLevelBase*>(level) && order) {
            const int index = order->GetIdxFromLevelId(level->GetLevelId());
            // The first box measured for the first selected level sets the depth of the whole box.
            // Other kinds of children do not use up that place.
            bool first = i == 0;
            for (int n = 0;; ++n) {
                const int child = order->GetChildIndex(index, n, false);
                if (child < 0)
                    break;
                if (auto* e = dynamic_cast<AS_BaseLevelElement*>(order->GetLevelPtr(unsigned(child)))) {
                    AddToBoundingBox(e, first);
                    first = false;
                }
            }
        }
        ++i;
    }
}

void SP_CanvasTransformTool::AddToBoundingBox(AS_BaseLevelElement* element, bool first)
{
    if (!element)
        return;
    const int frame = Frame();
    AS_BaseLevelElementGetBBoxVisitor visitor(frame);
    element->Accept(visitor);
    const GR_Box2d& box = visitor.GetBox();
    // Empty later elements add nothing, but an empty first one goes on, since it still has to
    // supply the depth.
    if (!first && box.IsEmpty())
        return;
    VS_Matrix own = VS_Matrix::CreateIdentity();
    element->GetMatrix(own, frame);
    VS_Matrix parents = VS_Matrix::CreateIdentity();
    SP_Utils::GetParentMatrix(parents, frame, element);
    VS_Matrix m = own * parents;
    double depth = 0.0;
    GR_Box2d source = box;
    if (source.IsEmpty())
        source.SetPoints(GR_Point2d(0, 0), GR_Point2d(0, 0));
    const GR_Box2d mapped = VU_Utils::TransformBox(source, m, depth, 0.0);
    if (first)
        m_boxDepth = depth;
    if (!box.IsEmpty()) {
        // The first real box replaces the empty one; joining with an empty box is avoided.
        if (m_selectionBox.IsEmpty())
            m_selectionBox = mapped;
        else
            m_selectionBox.Add(mapped);
    }
}

// ---------------------------------------------------------------- tool rows

namespace {
// One class serves both tool ids, and the flag in each factory picks the dynamic or the static
// command. The rows are built during static initialization, while a tool is made only when its
// factory is called.
const SP_ToolRow s_transformRow(SP_ScenePlanningToolManager::kTransform,
                                [] { return new SP_CanvasTransformTool(false); });
const SP_ToolRow s_staticTransformRow(SP_ScenePlanningToolManager::kStaticTransform,
                                      [] { return new SP_CanvasTransformTool(true); });
} // namespace
