#include "scenetools/skew/SP_CanvasSkewTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_LevelIds.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <algorithm>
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

bool IsCameraView(const SP_ToolContext& context) { return context.m_viewType == VL_ViewType::CameraView; }

bool IsCameraView(const CGraphicOps& ops)
{
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part && part->CurrentViewType() == VL_ViewType::CameraView;
}

AS_COVisIdx VisibleIndex(const AS_DopeSheetLevelObj* level)
{
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order || !level)
        return AS_COVisIdx();
    return order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
}

// The level a picked object stands for: levels, and the pegs of path marks.
AS_DopeSheetLevelObj* PickedLevel(SP_PickableObject* picked)
{
    if (auto* level = dynamic_cast<SP_PickableLevelObj*>(picked))
        return level->GetLevelObj();
    if (auto* frame = dynamic_cast<SP_PickableFramePointObj*>(picked))
        return frame->GetPeg();
    if (auto* point = dynamic_cast<SP_PickableSplinePointObj*>(picked))
        return point->GetPeg();
    return nullptr;
}

} // namespace

SP_CanvasSkewTool::SP_CanvasSkewTool() : m_transformCommand(new DC_InteractiveDynamicTransformCommand) {}

SP_CanvasSkewTool::~SP_CanvasSkewTool()
{
    delete m_transformCommand;
    delete m_pivotCommand;
}

void SP_CanvasSkewTool::freePivotCommand()
{
    delete m_pivotCommand;
    m_pivotCommand = nullptr;
}

// ---------------------------------------------------------------- life in the manager

void SP_CanvasSkewTool::OnEnterTool() { m_frame = CurrentFrame(); }
void SP_CanvasSkewTool::OnExitTool() { m_overridden = false; }
void SP_CanvasSkewTool::OnEnterOverride() { m_overridden = true; }
void SP_CanvasSkewTool::OnExitOverride() { m_overridden = false; }
void SP_CanvasSkewTool::Refresh(SP_ToolContext&, bool overridden)
{
    m_overridden = overridden;
    m_frame = CurrentFrame();
}

// ---------------------------------------------------------------- cursors

int SP_CanvasSkewTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    if (!InInteractiveMode())
        return Cursor::kArrow;
    return m_selectedHandle == kSkewHandle ? Cursor::kResize0 : Cursor::kDrag;
}

int SP_CanvasSkewTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (!picked || !IsCameraView(context))
        return Cursor::kArrow;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return handle->GetHandle() == kSkewHandle ? Cursor::kResize0 : Cursor::kDrag;
    AS_DopeSheetLevelObj* level = PickedLevel(picked);
    const int kind = KindOf(level);
    if (!level || !(IsDrawingKind(kind) || kind == AS_DopeSheetLevelType::kPeg))
        return Cursor::kArrow;
    AS_DopeSheetLevelObj* current =
        AS_GlobalCellIteratorObservable.IsEmptySelection() ? nullptr : AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (m_settings && m_settings->IsPegOnlyMode() && IsDrawingKind(kind)) {
        const AS_CompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        AS_DopeSheetLevelObj* parent = order ? order->GetNextPegParent(level->GetLevelId()) : nullptr;
        if (!parent)
            return Cursor::kArrow;
        return parent == current ? Cursor::kArrow : Cursor::kSelect;
    }
    return level == current ? Cursor::kArrow : Cursor::kSelect;
}

int SP_CanvasSkewTool::GetPegHoverCursor(bool) { return Cursor::kDrag; }
int SP_CanvasSkewTool::GetDrawingHoverCursor(AS_BaseLevelElement*) { return Cursor::kDrag; }
int SP_CanvasSkewTool::GetLinkHoverCursor() { return Cursor::kDrag; }
int SP_CanvasSkewTool::GetFramePointHoverCursor(int) { return Cursor::kDrag; }
int SP_CanvasSkewTool::GetSplinePointHoverCursor(int) { return Cursor::kDrag; }

// ---------------------------------------------------------------- pivots

AS_PegLevelBase* SP_CanvasSkewTool::GetReferenceLevel() const
{
    return AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
}

VS_Vector SP_CanvasSkewTool::GetWorldBasePivot() const
{
    AS_PegLevelBase* reference = GetReferenceLevel();
    if (!reference)
        return VS_Vector(0, 0, 0);
    const int frame = CurrentFrame();
    VS_Matrix own, parents;
    reference->GetMatrix(own, frame);
    SP_Utils::GetParentMatrix(parents, frame, dynamic_cast<AS_DopeSheetLevelObj*>(reference));
    return (own * parents).TransformVector(VS_Vector(0, 0, 0));
}

VS_Vector SP_CanvasSkewTool::GetWorldPivot()
{
    if (InInteractiveMode() && m_selectedHandle != -1 && m_selectedHandle != kPivotHandle)
        return m_pressPivot;
    return GetWorldBasePivot();
}

VS_Vector SP_CanvasSkewTool::GetDevicePivot(SP_ToolContext& context)
{
    VS_Vector device(0, 0, 0);
    if (context.m_renderContext)
        context.m_renderContext->WorldToDevice(GetWorldPivot(), device);
    return device;
}

VS_Vector SP_CanvasSkewTool::ToWorld(SP_ToolContext& context, const UT_Point& point)
{
    VS_Vector world(float(point.x), float(point.y), 0);
    if (!context.m_renderContext)
        return world;
    const VS_Vector device(float(point.x), float(point.y), GetDevicePivot(context).z);
    context.m_renderContext->DeviceToWorld(device, world);
    return world;
}

void SP_CanvasSkewTool::SetExtendedBBox(CDRect& box, AS_PegLevelBase* level) const
{
    VS_Vector centre(0, 0, 0);
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        centre = element->GetRotationPivot();
    } else if (auto* peg = dynamic_cast<AS_PegLevelObj*>(level)) {
        if (!peg->GetPivotAppliesToScaling())
            centre = peg->GetPegPivotPointValueAt(CurrentFrame(), false);
    }
    box.SetRect(centre.x - kHalfBox, centre.y + kHalfBox, centre.x + kHalfBox, centre.y - kHalfBox);
}

// ---------------------------------------------------------------- selection

bool SP_CanvasSkewTool::IsValidForSelection(AS_DopeSheetLevelObj* level, bool)
{
    const int kind = KindOf(level);
    if (IsDrawingKind(kind))
        return true;
    if (kind != AS_DopeSheetLevelType::kPeg)
        return false;
    const AS_COVisIdx index = VisibleIndex(level);
    if (index.GetIndex() < 0 || AS_GlobalCellIteratorObservable.HasSelectedParent(index))
        return false;
    bool childSelected = false;
    return AS_GlobalCellIteratorObservable.HasChildren(index, childSelected, false);
}

bool SP_CanvasSkewTool::ValidateExistingSelection()
{
    AS_CellIterator walk(AS_GlobalCellIteratorObservable);
    bool any = false;
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        if (!IsValidForSelection(walk.GetCurrentLevelPtr(), false))
            return false;
        any = true;
    }
    return any;
}

DC_InteractiveRotateCommand* SP_CanvasSkewTool::CreateRotateCommand()
{
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    const int kind = KindOf(current);
    if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
        kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink) {
        auto* command = new DC_InteractiveRotatePegCommand(m_settings);
        if (command->SetLevelObj(current))
            return command;
        delete command;
        return nullptr;
    }
    return new DC_InteractiveRotateCommand(m_settings);
}

DC_InteractiveRotateCommand* SP_CanvasSkewTool::RotateCommand()
{
    if (!AS_GlobalCellIteratorObservable.IsOneLevelSelection()) {
        freePivotCommand();
        return nullptr;
    }
    if (m_pivotCommand && !m_pivotCommand->SetLevelObj(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()))
        freePivotCommand();
    if (!m_pivotCommand)
        m_pivotCommand = CreateRotateCommand();
    return m_pivotCommand;
}

// ---------------------------------------------------------------- drawing

void SP_CanvasSkewTool::Draw(CGraphicOps& ops)
{
    m_drewWidgets = false;
    if (!IsCameraView(ops) || AS_GlobalCellIteratorObservable.IsEmptySelection())
        return;
    AS_PegLevelBase* reference = GetReferenceLevel();
    if (reference && reference->IsRotationOrientedToPath())
        return;
    if (!ValidateExistingSelection())
        return;
    float pivotDepth = 0.0f;
    if (DC_InteractiveRotateCommand* pivot = RotateCommand()) {
        pivot->SetPickingPass(ops.m_pickMode != CGraphicOps::NoPicking);
        pivot->DrawOnlyPivot(ops);
        pivotDepth = pivot->GetPivotWorld().z;
    } else if (AS_GlobalCellIteratorObservable.IsOneLevelSelection()) {
        return;
    } else {
        // Several levels: the current one's box shows, with no pivot to drag.
        pivotDepth = GetWorldBasePivot().z;
    }
    // A pivot behind the camera keeps its marker but shows no skew furniture.
    if (GetCurrentCameraDepth() >= pivotDepth)
        DrawWidgets(ops);
}

void SP_CanvasSkewTool::DrawWidgets(CGraphicOps& ops)
{
    AS_PegLevelBase* reference = GetReferenceLevel();
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    VS_RendPart* part = VS_RendPart::Of(ops);
    if (!reference || !canvas || !part)
        return;
    const int frame = CurrentFrame();
    const VS_Matrix saved = ops.GetModelMatrix();
    VS_Matrix own, parents;
    reference->GetMatrix(own, frame);
    SP_Utils::GetParentMatrix(parents, frame, dynamic_cast<AS_DopeSheetLevelObj*>(reference));
    ops.SetModelMatrix(own * parents * m_skewMatrix);
    m_transformCommand->SetDefaultColor(part->GetVisualBuilder(), ops);

    CDRect box;
    SetExtendedBBox(box, reference);
    const VS_RGBA black(0, 0, 0, 255);
    VU_RendUtils::DrawRectangle(ops, canvas, box, false, black, true, black, 1);
    DrawSkewHandles(ops, box);
    ops.SetModelMatrix(saved);
    m_drewWidgets = true;
}

void SP_CanvasSkewTool::DrawSkewHandles(CGraphicOps& ops, CDRect& box)
{
    const float middle = float((box.left + box.right) / 2);
    VS_Vector top(middle, float(box.top), 0);
    VS_Vector bottom(middle, float(box.bottom), 0);
    DrawHandle(ops, top, kSkewHandle, 0.0);
    DrawHandle(ops, bottom, kSkewHandle, 0.0);
}

void SP_CanvasSkewTool::DrawHandle(CGraphicOps& ops, VS_Vector& point, int id, double angle)
{
    GR_PickingColorTransform* picking =
        ops.m_pickMode != CGraphicOps::NoPicking ? ops.GetPickingTransform() : nullptr;
    SP_PickableLevelObjFactoryInterface* factory = SP_PickableLevelObjFactoryInterface::_instance;
    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    const bool pickable = picking && factory;
    if (pickable) {
        context = picking->BeginPickableObj(factory->GetPickableHandle(id, 0.0));
        if (VS_RendPart* part = VS_RendPart::Of(ops))
            m_transformCommand->SetDefaultColor(part->GetVisualBuilder(), ops);
    }
    // In a picking pass the square takes the handle's index colour.
    const VS_RGBA border = pickable ? ops.ApplyColor(0ul) : VS_RGBA(0, 0, 0, 255);
    const VS_RGBA fill = pickable ? border : VS_RGBA(255, 255, 255, 255);
    VU_RendUtils::DrawFixedSizeFilledSquare(ops, point, -angle, border, fill, kHandleSize);
    if (pickable)
        picking->EndPickableObj(context);
}

// ---------------------------------------------------------------- the skew

void SP_CanvasSkewTool::SkewingHandle(VS_Matrix& matrix, VS_Vector& worldPoint, SP_ToolContext& context)
{
    const VS_Vector pivot = m_pivotCommand && context.m_renderContext
                                ? m_pivotCommand->GetPivotWorldCoordinates(*context.m_renderContext)
                                : GetWorldPivot();
    SkewAbout(pivot, m_pressWorldPoint, worldPoint, matrix);
}

void SP_CanvasSkewTool::SkewAbout(const VS_Vector& pivot, const VS_Vector& press, const VS_Vector& pointer,
                                  VS_Matrix& matrix)
{
    // The pivot's height on the vertical through the press.
    const VS_Vector r(press.x, pivot.y, pivot.z);
    VS_Vector d = pointer - r;
    // The bottom handle pulls the axis the other way.
    if (pivot.y > press.y)
        d = -d;
    const float m = d.Magnitude();
    double angle = 0.0;
    if (m > 1e-15f) {
        const VS_Vector n(d.x / m, d.y / m, d.z / m);
        angle = std::acos(std::max(-1.0, std::min(1.0, double(n.y))));
        if (n.x < 0)
            angle = -angle;
    }
    matrix.IdentityMatrix();
    const double reach = (press - r).Magnitude();
    if (!(reach > 0.0))
        return;
    const double k = m / reach;
    if (!std::isfinite(k) || !std::isfinite(angle))
        return;
    matrix.TranslateMatrix(-pivot.x, -pivot.y, -pivot.z);
    matrix.Scale(1.0f, float(k), 1.0f);
    matrix.SkewX(float(angle));
    matrix.Translate(pivot);
}

void SP_CanvasSkewTool::CalculateCurrentTransform(VS_Matrix& matrix, VS_Vector& worldPoint, bool& flipX, bool& flipY,
                                                  SP_ToolContext& context)
{
    flipX = flipY = false;
    if (m_selectedHandle == -1)
        return;
    if (m_selectedHandle == kSkewHandle)
        SkewingHandle(matrix, worldPoint, context);
    else
        matrix.IdentityMatrix();
}

// ---------------------------------------------------------------- input

void SP_CanvasSkewTool::SetSelectedHandle(int handle)
{
    m_selectedHandle = handle;
    if (m_pivotCommand)
        m_pivotCommand->SetSelectedHandle(handle == kPivotHandle ? kPivotHandle : -1);
}

bool SP_CanvasSkewTool::InInteractiveMode()
{
    return (m_pivotCommand && m_pivotCommand->IsActive()) || m_transformCommand->IsInInteractiveMode();
}

void SP_CanvasSkewTool::Redraw(SP_ToolContext& context)
{
    if (!context.m_canvas || !context.m_renderContext)
        return;
    if (VS_RendPart* part = VS_RendPart::Of(*context.m_renderContext))
        part->SetVisualCanvas(context.m_canvas->GetCanvas());
    context.m_canvas->Draw(*context.m_renderContext);
}

void SP_CanvasSkewTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                      float)
{
    if (IsCameraView(context)) {
        if (context.m_settings)
            m_settings = context.m_settings;
        freePivotCommand();
        RotateCommand();
        m_pressPoint = point;
        if (m_pivotCommand) {
            m_pivotCommand->SetSelectedHandle(-1);
            m_pivotCommand->SetDraggedElement(nullptr);
        }
        m_pressWorldPoint = ToWorld(context, point);
        m_selectedHandle = -1;
        if (context.m_toolManager)
            context.m_toolManager->PerformPicking(context, this, point, true);
        if (m_pivotCommand && m_selectedHandle != -1) {
            if (m_selectedHandle == kPivotHandle) {
                m_pivotCommand->Initialize(context.m_project, AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
            } else {
                m_pressPivot = GetWorldPivot();
                m_transformCommand->Initialize();
            }
            Redraw(context);
        }
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSkewTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                    const float*, unsigned count)
{
    if (!count || !points)
        return;
    const UT_Point& last = points[count - 1];
    if (IsCameraView(context) && m_pivotCommand && InInteractiveMode()) {
        VS_Vector world = ToWorld(context, last);
        if (m_selectedHandle == kPivotHandle) {
            if (m_pivotCommand->IsActive() && context.m_renderContext)
                m_pivotCommand->MoveHandle(*context.m_renderContext, world, flags.IsShiftPressed());
        } else {
            VS_Matrix copy = m_skewMatrix;
            bool flipX = false, flipY = false;
            CalculateCurrentTransform(copy, world, flipX, flipY, context);
            m_transformCommand->ApplyTransform(context, copy, false, false, false, true);
        }
        Redraw(context);
    }
    m_lastPoint = last;
    m_lastFlags = flags;
}

void SP_CanvasSkewTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point& point)
{
    // Only the camera view ends a drag: a release elsewhere waits for the next one here.
    if (!IsCameraView(context) || !m_pivotCommand || !InInteractiveMode())
        return;
    if (m_selectedHandle == kPivotHandle) {
        if (m_pivotCommand->IsActive()) {
            m_pivotCommand->Finalize(context);
            freePivotCommand();
        }
    } else {
        VS_Vector world = ToWorld(context, point);
        bool flipX = false, flipY = false;
        CalculateCurrentTransform(m_skewMatrix, world, flipX, flipY, context);
        m_transformCommand->Finalize(context, m_skewMatrix, false, false, false);
    }
    m_selectedHandle = -1;
    m_skewMatrix.IdentityMatrix();
    Redraw(context);
}

void SP_CanvasSkewTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
void SP_CanvasSkewTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasSkewTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) { return true; }
bool SP_CanvasSkewTool::OnKeyUp(SP_ToolContext&, PL_Keyboard::Key) { return true; }

void SP_CanvasSkewTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

namespace {
const SP_ToolRow s_skewRow(SP_ScenePlanningToolManager::kSkew, [] { return new SP_CanvasSkewTool; });
} // namespace
