#include "scenetools/rotate/SP_CanvasRotateTool.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <cmath>

namespace {

using Cursor = RM_CursorManagerInterface;

// The kinds the tool turns: vector and bitmap elements, pegs, media links.
bool rotatableKind(int32_t kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink;
}

bool drawingKind(int32_t kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

// The cursor's current level, none with an empty selection.
AS_DopeSheetLevelObj* currentLevel()
{
    if (AS_GlobalCellIteratorObservable.IsEmptySelection())
        return nullptr;
    return AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
}

int indexOf(const AS_DopeSheetLevelObj* level)
{
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    return order && level ? order->GetIdxFromLevelId(level->GetLevelId()) : -1;
}

bool isAncestor(int ancestor, int descendant)
{
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    return order && ancestor >= 0 && descendant >= 0 && order->IsAncestorOf(ancestor, descendant);
}

const SP_ToolRow s_rotateRow(SP_ScenePlanningToolManager::kRotate, [] { return new SP_CanvasRotateTool; });

} // namespace

SP_CanvasRotateTool::SP_CanvasRotateTool() = default;

SP_CanvasRotateTool::~SP_CanvasRotateTool() = default;

SPO_SettingsMgr* SP_CanvasRotateTool::settingsFor() const { return m_settings ? m_settings : m_contextSettings; }

bool SP_CanvasRotateTool::altHeld() const
{
    if (m_inPress)
        return m_pressFlags.IsAlternatePressed();
    return m_lastFlags.IsAlternatePressed() || PL_Keyboard::Flags(true).IsAlternatePressed();
}

void SP_CanvasRotateTool::redraw(SP_ToolContext& context, bool fromStart)
{
    if (!context.m_canvas || !context.m_renderContext)
        return;
    if (fromStart)
        context.m_canvas->DrawFrom(*context.m_renderContext, 0);
    else
        context.m_canvas->Draw(*context.m_renderContext);
}

// ---------------------------------------------------------------- the command

DC_InteractiveRotateCommand* SP_CanvasRotateTool::RotateCommand()
{
    if (!AS_GlobalCellIteratorObservable.IsOneLevelSelection()) {
        m_command.reset();
        return nullptr;
    }
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (m_command && m_command->SetLevelObj(level))
        return m_command.get();
    m_command.reset();
    return CreateRotateCommand();
}

DC_InteractiveRotateCommand* SP_CanvasRotateTool::CreateRotateCommand()
{
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.IsOneLevelSelection()
                                      ? AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()
                                      : nullptr;
    if (!level || !rotatableKind(level->GetLevelType().Get())) {
        m_command = std::make_unique<DC_InteractiveRotateCommand>(settingsFor());
        return m_command.get();
    }
    auto command = std::make_unique<DC_InteractiveRotatePegCommand>(settingsFor());
    if (!command->SetLevelObj(level)) {
        m_command.reset();
        return nullptr;
    }
    m_command = std::move(command);
    return m_command.get();
}

bool SP_CanvasRotateTool::CheckForDraggingAngle(AS_PegLevelBase* peg) const
{
    if (!peg)
        return false;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    const double r = std::fmod(peg->GetPegRotationAngleValueAt(frame) + peg->GetPegStaticRotation(), 360.0);
    return std::fabs(r) >= 10.0 && std::fabs(r) <= 350.0;
}

VS_Vector SP_CanvasRotateTool::ConvertPoint(SP_ToolContext& context, const UT_Point& point)
{
    if (!context.m_renderContext || !m_command)
        return VS_Vector(float(point.x), float(point.y), 0.0f);
    CGraphicOps& ops = *context.m_renderContext;
    VS_Vector depth;
    ops.WorldToDevice(m_command->GetPivotWorldCoordinates(ops), depth);
    VS_Vector world;
    ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), depth.z), world);
    return world;
}

// ---------------------------------------------------------------- selection slots

void SP_CanvasRotateTool::SetSelectedHandle(int handle)
{
    if (m_command)
        m_command->SetSelectedHandle(handle);
}

void SP_CanvasRotateTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    AS_DopeSheetLevelObj* current = currentLevel();
    const int c = indexOf(current);
    const int l = indexOf(peg);
    if (!altHeld() || c == -1 || c == l || !isAncestor(c, l)) {
        SP_CanvasTool::SetSelectedPeg(peg);
        return;
    }
    // Alt on a descendant of the current level: drag it by the pivot.
    auto* part = dynamic_cast<AS_PegLevelBase*>(peg);
    if (m_command && CheckForDraggingAngle(dynamic_cast<AS_PegLevelBase*>(current)) &&
        m_command->SetDraggedElement(part))
        m_draggedElement = part;
}

void SP_CanvasRotateTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    AS_DopeSheetLevelObj* current = currentLevel();
    const int c = indexOf(current);
    const int l = indexOf(element);
    auto* currentPeg = dynamic_cast<AS_PegLevelBase*>(current);
    if (!altHeld() || c == -1 || !isAncestor(c, l) || !currentPeg) {
        SP_CanvasTool::SetSelectedBaseLevelElement(element);
        return;
    }
    auto* part = static_cast<AS_PegLevelBase*>(element);
    if (m_command && CheckForDraggingAngle(currentPeg) && m_command->SetDraggedElement(part))
        m_draggedElement = part;
}

void SP_CanvasRotateTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int) { SetSelectedPeg(peg); }

// ---------------------------------------------------------------- input

void SP_CanvasRotateTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                        float)
{
    m_contextSettings = context.m_settings;
    m_command.reset();
    m_draggedElement = nullptr;
    RotateCommand();
    m_pressPoint = point;
    if (m_command) {
        m_command->SetSelectedHandle(-1);
        m_command->SetDraggedElement(nullptr);
    }
    if (context.m_viewType == 1 && context.m_toolManager) {
        m_pressFlags = flags;
        m_inPress = true;
        context.m_toolManager->PerformPicking(context, this, point, true);
        m_inPress = false;
    }
    if (m_command) {
        if (m_command->GetLevel() != AS_GlobalCellIteratorObservable.GetCurrentLevelPtr() ||
            AS_GlobalCellIteratorObservable.IsEmptySelection()) {
            // The pick chose another level: it shows its own gizmo from now on.
            m_command.reset();
            m_draggedElement = nullptr;
            redraw(context, true);
            return;
        }
        if (m_command->GetSelectedHandle() == -1) {
            if (m_draggedElement) {
                m_command->Initialize(context.m_project, m_command->GetLevel());
                redraw(context, false);
                m_command->SetPressPoint(float(point.x), float(point.y));
            }
        } else {
            m_command->Initialize(context.m_project, m_command->GetLevel());
            redraw(context, false);
        }
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasRotateTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                      const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& p = points[count - 1];
    if (m_command && m_command->IsActive() && context.m_renderContext) {
        VS_Vector world = ConvertPoint(context, p);
        m_command->MoveHandle(*context.m_renderContext, world, flags.IsShiftPressed());
        redraw(context, false);
    }
    m_lastPoint = p;
    m_lastFlags = flags;
}

void SP_CanvasRotateTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (m_command && m_command->IsActive()) {
        m_command->Finalize(context);
        m_command.reset();
        m_draggedElement = nullptr;
    }
}

void SP_CanvasRotateTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

void SP_CanvasRotateTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasRotateTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) { return false; }

bool SP_CanvasRotateTool::InInteractiveMode() { return m_command && m_command->IsActive(); }

void SP_CanvasRotateTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

// ---------------------------------------------------------------- drawing

void SP_CanvasRotateTool::Draw(CGraphicOps& ops)
{
    if (AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex() != -1 ||
        AS_GlobalCellIteratorObservable.GetSelectedFramePoint() != -1)
        return;
    if (AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr())
        if (peg->IsRotationOrientedToPath())
            return;
    DC_InteractiveRotateCommand* command = RotateCommand();
    if (!command)
        return;
    command->SetPickingPass(ops.m_pickMode != CGraphicOps::NoPicking);
    command->SetDepthLimit(GetCurrentCameraDepth());
    bool firstChild = false;
    AS_DopeSheetLevelObj* level = command->GetLevel();
    command->Draw(ops, level && !SP_Utils::HasPivotLinkedParent(level, firstChild));
}

// ---------------------------------------------------------------- cursors

int SP_CanvasRotateTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    if (!m_command)
        return Cursor::kArrow;
    const int handle = m_command->GetSelectedHandle();
    if (handle == -1)
        return m_command->IsDraggingLevel() ? Cursor::kDrag : Cursor::kArrow;
    return handle % 2 == 0 ? Cursor::kRotateC : Cursor::kDrag;
}

int SP_CanvasRotateTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (context.m_viewType != 1 || !picked)
        return Cursor::kArrow;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return handle->GetHandle() % 2 == 0 ? Cursor::kRotateC : Cursor::kDrag;
    AS_DopeSheetLevelObj* level = nullptr;
    if (auto* pickedLevel = dynamic_cast<SP_PickableLevelObj*>(picked))
        level = pickedLevel->GetLevelObj();
    else if (auto* frame = dynamic_cast<SP_PickableFramePointObj*>(picked))
        level = frame->GetPeg();
    else if (auto* spline = dynamic_cast<SP_PickableSplinePointObj*>(picked))
        level = spline->GetPeg();
    if (!level || !rotatableKind(level->GetLevelType().Get()))
        return Cursor::kArrow;
    AS_DopeSheetLevelObj* current = currentLevel();
    const bool alt = m_lastFlags.IsAlternatePressed() || PL_Keyboard::Flags(true).IsAlternatePressed();
    if (current && level == current) {
        if (CheckForDraggingAngle(dynamic_cast<AS_PegLevelBase*>(level)))
            return alt ? Cursor::kDrag : Cursor::kArrow;
        return Cursor::kSelect;
    }
    if (alt && current && isAncestor(indexOf(current), indexOf(level)))
        return CheckForDraggingAngle(dynamic_cast<AS_PegLevelBase*>(current)) ? Cursor::kDrag : Cursor::kArrow;
    if (settingsFor() && settingsFor()->IsPegOnlyMode() && drawingKind(level->GetLevelType().Get())) {
        const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        if (!order || !order->GetNextPegParent(level->GetLevelId()))
            return Cursor::kArrow;
    }
    return Cursor::kSelect;
}

int SP_CanvasRotateTool::GetDrawingHoverCursor(AS_BaseLevelElement*) { return Cursor::kDrag; }

int SP_CanvasRotateTool::GetLinkHoverCursor() { return Cursor::kDrag; }
