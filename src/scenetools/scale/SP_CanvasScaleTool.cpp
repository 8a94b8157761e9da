#include "scenetools/scale/SP_CanvasScaleTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "render/VU_Shapes.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_DrawingObj.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/commands/DC_InteractiveScaleCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <cmath>

namespace G = SP_ScaleGeometry;

namespace {

using Cursor = RM_CursorManagerInterface;

constexpr unsigned long kBlack = 0ul;
constexpr unsigned long kWhite = 255ul | (255ul << 8) | (255ul << 16);
// Half the side of a scale handle, in device pixels.
constexpr double kHandleHalfSide = 4.0;

int currentFrame() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

int kindOf(const AS_DopeSheetLevelObj* level) { return level ? level->GetLevelType().Get() : -1; }

// Vector, bitmap, peg and media link: the kinds the tool draws and takes.
bool scalableKind(int kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink;
}

bool isPegKind(const AS_DopeSheetLevelObj* level) { return kindOf(level) == AS_DopeSheetLevelType::kPeg; }

bool pivotLinked(AS_DopeSheetLevelObj* level)
{
    bool first = false;
    return level && SP_Utils::HasPivotLinkedParent(level, first);
}

bool cameraView(CGraphicOps& ops)
{
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part && part->CurrentViewType() == VL_ViewType::CameraView;
}

VS_Vector device(CGraphicOps& ops, const VS_Matrix& m, const VS_Vector& local)
{
    VS_Vector d;
    ops.WorldToDevice(m.TransformVector(local), d);
    return d;
}

double deviceAngle(CGraphicOps& ops, const VS_Matrix& m, const VS_Vector& from, const VS_Vector& to)
{
    const VS_Vector a = device(ops, m, from), b = device(ops, m, to);
    return G::HandleAngle(double(b.x) - a.x, double(b.y) - a.y);
}

AS_DopeSheetId sceneId(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(0);
}

bool linearPreference()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_useLinearSpline;
}

bool constantPreference()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

bool isArrow(const PL_Keyboard::Key& key)
{
    return key.upArrowKey() || key.downArrowKey() || key.leftArrowKey() || key.rightArrowKey();
}

// A filled square with an outline, in the level's coordinates at depth z.
void drawSquare(VS_CanvasObjBuilder* b, const CDRect& r, float z, const VS_RGBA& fill, const VS_RGBA& outline)
{
    const float l = float(r.left), t = float(r.top), rt = float(r.right), bt = float(r.bottom);
    b->AddColor(fill);
    b->BeginTriangleStrip();
    b->AddVertice(VS_Vector(l, bt, z));
    b->AddVertice(VS_Vector(rt, bt, z));
    b->AddVertice(VS_Vector(l, t, z));
    b->AddVertice(VS_Vector(rt, t, z));
    b->EndObject();
    b->AddColor(outline);
    b->SetLineWidth(1);
    b->BeginPolyline();
    b->AddVertice(VS_Vector(l, bt, z));
    b->AddVertice(VS_Vector(rt, bt, z));
    b->AddVertice(VS_Vector(rt, t, z));
    b->AddVertice(VS_Vector(l, t, z));
    b->AddVertice(VS_Vector(l, bt, z));
    b->EndObject();
}

} // namespace

SP_CanvasScaleTool::SP_CanvasScaleTool() = default;

SP_CanvasScaleTool::~SP_CanvasScaleTool()
{
    freeCommand();
    delete m_pivotCopy;
}

void SP_CanvasScaleTool::freeCommand()
{
    delete m_command;
    m_command = nullptr;
}

void SP_CanvasScaleTool::redraw(SP_ToolContext& context)
{
    // The view repaints from its own paint event, where its drawing surface
    // is current.
    if (context.m_canvas)
        context.m_canvas->Invalidate();
}

void SP_CanvasScaleTool::RefreshCurrentLevel() { m_currentLevel = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(); }

VS_Vector SP_CanvasScaleTool::ScalingPivot(AS_DopeSheetLevelObj* level, int frame)
{
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        const VS_Vector& p = element->GetScalingPivot();
        return VS_Vector(p.x, p.y, 0);
    }
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    if (peg && peg->GetPivotAppliesToScaling())
        return peg->GetPegPivotPointValueAt(frame, false);
    return VS_Vector(0, 0, 0);
}

bool SP_CanvasScaleTool::IsPivotMovable(AS_DopeSheetLevelObj* level)
{
    if (dynamic_cast<AS_BaseLevelElement*>(level))
        return true;
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    return peg && isPegKind(level) && peg->GetPivotAppliesToScaling();
}

VS_Matrix SP_CanvasScaleTool::parentMatrix()
{
    if (m_command) {
        if (!m_command->IsMatrixReady())
            m_command->InitializeMatrix();
        return m_command->GetParentMatrix();
    }
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (m_currentLevel)
        SP_Utils::GetParentMatrix(m, currentFrame(), m_currentLevel);
    return m;
}

VS_Matrix SP_CanvasScaleTool::levelMatrix(bool translationOnly)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(m_currentLevel)) {
        if (translationOnly)
            peg->GetTranslationMatrix(m, currentFrame());
        else
            peg->GetMatrix(m, currentFrame());
    }
    return m * parentMatrix();
}

// ---------------------------------------------------------------- cursors

int SP_CanvasScaleTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&) { return m_interactiveCursor; }

int SP_CanvasScaleTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (!picked || context.m_viewType != int(VL_ViewType::CameraView))
        return Cursor::kArrow;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked)) {
        if (handle->GetHandle() == G::kPivot)
            return Cursor::kDrag;
        if (handle->GetHandle() >= G::kVerticalEdge && handle->GetHandle() <= G::kCorner)
            return GetCursorFromAngle(handle->GetValue());
        return Cursor::kArrow;
    }
    AS_DopeSheetLevelObj* level = nullptr;
    if (auto* l = dynamic_cast<SP_PickableLevelObj*>(picked))
        level = l->GetLevelObj();
    else if (auto* f = dynamic_cast<SP_PickableFramePointObj*>(picked))
        level = f->GetPeg();
    else if (auto* s = dynamic_cast<SP_PickableSplinePointObj*>(picked))
        level = s->GetPeg();
    if (!level || !scalableKind(kindOf(level)))
        return Cursor::kArrow;
    AS_DopeSheetLevelObj* current =
        AS_GlobalCellIteratorObservable.IsEmptySelection() ? nullptr : AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    const bool pegOnly = m_settings && m_settings->IsPegOnlyMode();
    if (!pegOnly || isPegKind(level))
        return level == current ? Cursor::kArrow : Cursor::kSelect;
    const AS_CompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    AS_DopeSheetLevelObj* parent = order ? order->GetNextPegParent(level->GetLevelId()) : nullptr;
    if (!parent || parent == current)
        return Cursor::kArrow;
    return Cursor::kSelect;
}

// ---------------------------------------------------------------- the box

void SP_CanvasScaleTool::SetExtendedBBox(CDRect& box, AS_DopeSheetLevelObj* level)
{
    const int kind = kindOf(level);
    if (kind == AS_DopeSheetLevelType::kPeg) {
        const VS_Vector corner = ScalingPivot(level, currentFrame());
        box = CDRect(corner.x, corner.y + G::kMinimumBoxSide, corner.x + G::kMinimumBoxSide, corner.y);
        return;
    }
    if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
        kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage) {
        AS_BaseLevelElementGetBBoxVisitor visitor(currentFrame());
        level->Accept(visitor);
        box = G::ExtendedBox(visitor.GetBox());
    }
}

void SP_CanvasScaleTool::SetHdlElementCoordinate(CDRect& box, VS_Vector& pivot, VS_Vector& vertical,
                                                 VS_Vector& horizontal, VS_Vector& corner)
{
    const float farX = float(G::FarX(box, pivot.x)), farY = float(G::FarY(box, pivot.y));
    const float midX = float((box.left + box.right) / 2), midY = float((box.top + box.bottom) / 2);
    vertical = VS_Vector(midX, farY, pivot.z);
    horizontal = VS_Vector(farX, midY, pivot.z);
    corner = VS_Vector(farX, farY, pivot.z);
}

// ---------------------------------------------------------------- drawing

void SP_CanvasScaleTool::Draw(CGraphicOps& ops)
{
    if (!cameraView(ops))
        return;
    RefreshCurrentLevel();
    AS_DopeSheetLevelObj* level = m_currentLevel;
    if (!level || !AS_GlobalCellIteratorObservable.IsOneLevelSelection() || !scalableKind(kindOf(level)) ||
        pivotLinked(level))
        return;
    m_parentMatrix = parentMatrix();
    DrawScaleFurnitures(ops);
}

void SP_CanvasScaleTool::DrawScaleFurnitures(CGraphicOps& ops)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(m_currentLevel);
    if (!peg || peg->IsRotationOrientedToPath())
        return;
    const int frame = currentFrame();
    VS_Vector pivot = ScalingPivot(m_currentLevel, frame);
    VS_Matrix local;
    peg->GetMatrix(local, frame);
    VS_Matrix matrix = local * m_parentMatrix;
    CDRect box;
    SetExtendedBBox(box, m_currentLevel);
    DrawScaleFurnitures(ops, matrix, pivot, IsPivotMovable(m_currentLevel), box);
}

void SP_CanvasScaleTool::DrawScaleFurnitures(CGraphicOps& ops, VS_Matrix& matrix, VS_Vector& pivot,
                                             bool pivotMovable, CDRect& box)
{
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    VS_Matrix inverse;
    if (!b || !inverse.MatrixInverse(matrix))
        return;
    const bool picking = ops.m_pickMode == CGraphicOps::PickSceneObjects;
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    if (picking && !transform)
        return;
    const VS_Matrix previous = ops.GetModelMatrix();
    ops.SetModelMatrix(matrix);

    const float z = pivot.z;
    if (!picking) {
        const float l = float(box.left), t = float(box.top), r = float(box.right), bt = float(box.bottom);
        b->AddColor(ops.ApplyColor(kBlack));
        b->SetLineWidth(1);
        b->BeginPolyline();
        for (const VS_Vector& v : {VS_Vector(l, bt, z), VS_Vector(r, bt, z), VS_Vector(r, t, z), VS_Vector(l, t, z),
                                   VS_Vector(l, bt, z)})
            b->AddVertice(v);
        b->EndObject();
    }

    VS_Vector vertical, horizontal, corner;
    SetHdlElementCoordinate(box, pivot, vertical, horizontal, corner);
    AS_PegLevelBase* currentPeg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    const bool proportional = currentPeg && currentPeg->GetProportionalScaling();
    struct Item {
        int id;
        VS_Vector point;
    };
    std::vector<Item> handles{{G::kCorner, corner}};
    if (!proportional) {
        handles.push_back({G::kVerticalEdge, vertical});
        handles.push_back({G::kHorizontalEdge, horizontal});
    }
    for (const Item& h : handles) {
        CDRect square;
        VU_RendUtils::SetBBoxFromPoint(matrix, inverse, ops, h.point, square, kHandleHalfSide);
        double angle = 0;
        const float l = float(square.left), t = float(square.top), r = float(square.right), bt = float(square.bottom);
        if (h.id == G::kCorner)
            angle = deviceAngle(ops, matrix, pivot, corner);
        else if (h.id == G::kVerticalEdge)
            angle = deviceAngle(ops, matrix, VS_Vector(l, t, z), VS_Vector(l, bt, z));
        else
            angle = deviceAngle(ops, matrix, VS_Vector(r, t, z), VS_Vector(l, t, z));
        if (transform) {
            GR_PickingColorTransform::Context context = transform->BeginPickableObj(new SP_PickableHandle(h.id, angle));
            if (m_command)
                m_command->SetDefaultColor(b, ops);
            else
                DC_InteractiveColours::SetDefaultColor(b, ops);
            const VS_RGBA pick = transform->GetCurrentColor();
            drawSquare(b, square, z, pick, pick);
            transform->EndPickableObj(context);
        } else {
            drawSquare(b, square, z, ops.ApplyColor(kWhite), ops.ApplyColor(kBlack));
        }
    }

    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    VS_Vector at = matrix.TransformVector(pivot);
    if (transform) {
        if (pivotMovable) {
            GR_PickingColorTransform::Context context = transform->BeginPickableObj(new SP_PickableHandle(G::kPivot, 0.0));
            if (m_command)
                m_command->SetDefaultColor(b, ops);
            else
                DC_InteractiveColours::SetDefaultColor(b, ops);
            SP_RendUtils::DrawPivotPoint(ops, at, transform->GetCurrentColor(), 0.0, true);
            transform->EndPickableObj(context);
        }
    } else {
        SP_RendUtils::DrawPivotPoint(ops, at, ops.ApplyColor(pivotMovable ? kMovablePivotColour : kFixedPivotColour),
                                     0.0, true);
    }
    ops.SetModelMatrix(previous);
}

// ---------------------------------------------------------------- the drag

DC_InteractiveScaleCommand* SP_CanvasScaleTool::CreateScaleCommand(SP_ToolContext&)
{
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (pivotLinked(level))
        return nullptr;
    if (dynamic_cast<AS_PegLevelBase*>(level))
        return new DC_InteractiveScalePegCommand(m_settings, level);
    return new DC_InteractiveScaleCommand(m_settings);
}

void SP_CanvasScaleTool::SetSelectedHandle(int handle)
{
    m_selectedHandle = handle;
    if (m_command)
        m_command->SetSelectedHandle(handle);
}

void SP_CanvasScaleTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                       float)
{
    RefreshCurrentLevel();
    DC_InteractiveScaleCommand* command = CreateScaleCommand(context);
    freeCommand();
    m_command = command;
    m_selectedHandle = G::kNoHandle;
    if (m_command)
        m_command->SetSelectedHandle(G::kNoHandle);
    m_lastFlags = flags;
    if (context.m_viewType == int(VL_ViewType::CameraView) && context.m_toolManager)
        context.m_toolManager->PerformPicking(context, this, point, true);
    if (m_command) {
        AS_DopeSheetLevelObj* level = m_command->GetLevelObj();
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        if (level != AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()) {
            freeCommand();
            redraw(context);
        } else if (m_command->GetSelectedHandle() == G::kNoHandle) {
            // No handle under the pointer: no drag.
        } else if (isPegKind(level) && m_command->GetSelectedHandle() == G::kPivot && peg &&
                   !peg->GetPivotAppliesToScaling()) {
            freeCommand();
            redraw(context);
        } else if (peg) {
            m_currentLevel = level;
            m_command->Initialize(context.m_project, level);
            const int frame = currentFrame();
            m_startHorizontal = peg->GetPegScaleEWValueAt(frame);
            m_startVertical = peg->GetPegScaleNSValueAt(frame);
            delete m_pivotCopy;
            m_pivotCopy = peg->GetPegPivotPoint() ? peg->GetPegPivotPoint()->Duplicate(true) : nullptr;
            if (context.m_renderContext) {
                if (auto* part = dynamic_cast<VS_RendPart*>(context.m_renderContext->RendPart()))
                    if (context.m_canvas && context.m_canvas->GetCanvas())
                        part->SetVisualCanvas(context.m_canvas->GetCanvas());
                SetScaleMode(*context.m_renderContext);
            }
        }
    }
    m_lastPoint = point;
}

void SP_CanvasScaleTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                     const float*, unsigned count)
{
    if (!count || !points)
        return;
    const UT_Point point = points[count - 1];
    m_lastFlags = flags;
    if (m_command && m_command->IsActive() && context.m_renderContext) {
        if (m_command->GetSelectedHandle() != G::kPivot) {
            VS_Vector p;
            DeviceToModelCoordinate(context.m_renderContext, false, point, p);
            double vertical = 1, horizontal = 1;
            SetScaleFactor(vertical, horizontal, p);
            m_command->Scale(vertical, horizontal, currentFrame());
            redraw(context);
            SetScaleMode(*context.m_renderContext);
        } else {
            movePivot(context, point);
            redraw(context);
        }
    }
    m_lastPoint = point;
}

void SP_CanvasScaleTool::movePivot(SP_ToolContext& context, const UT_Point& point)
{
    AS_DopeSheetLevelObj* level = m_command->GetLevelObj();
    const int frame = currentFrame();
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        // An element's pivot is read about the origin of its translated frame.
        const VS_Vector r(0, 0, 0);
        element->SetScalingPivot(r);
        VS_Vector p;
        DeviceToModelCoordinate(context.m_renderContext, true, point, p);
        VS_Vector moved(float(r.x + (p.x - r.x) * element->GetPegStaticScaleEW()),
                        float(r.y + (p.y - r.y) * element->GetPegStaticScaleNS()), p.z);
        m_command->MovePivot(moved, 0);
        return;
    }
    auto* peg = dynamic_cast<AS_PegLevelObj*>(level);
    C3DFunction* live = peg ? peg->GetPegPivotPoint() : nullptr;
    if (!live)
        return;
    // The pointer is read against the peg as it was at the press.
    C3DFunction* now = live->Duplicate(true);
    VS_Vector p;
    if (m_pivotCopy)
        live->MakeCopy(m_pivotCopy);
    DeviceToModelCoordinate(context.m_renderContext, true, point, p);
    const VS_Vector reference = peg->GetPegPivotPointValueAt(frame, false);
    m_referencePivot[0] = reference.x;
    m_referencePivot[1] = reference.y;
    m_referencePivot[2] = reference.z;
    live->MakeCopy(now);
    delete now;
    m_command->MovePivot(p, frame);
}

void SP_CanvasScaleTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (!m_command || !m_command->IsActive())
        return;
    m_command->Finalize(context);
    freeCommand();
    delete m_pivotCopy;
    m_pivotCopy = nullptr;
    m_selectedHandle = G::kNoHandle;
    m_interactiveCursor = Cursor::kArrow;
}

void SP_CanvasScaleTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
void SP_CanvasScaleTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}

bool SP_CanvasScaleTool::InInteractiveMode() { return m_command && m_command->IsActive(); }

void SP_CanvasScaleTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

void SP_CanvasScaleTool::DeviceToModelCoordinate(CGraphicOps* ops, bool translationOnly, const UT_Point& point,
                                                 VS_Vector& out)
{
    const VS_Matrix m = levelMatrix(translationOnly);
    VS_Matrix inverse;
    if (!ops || !inverse.MatrixInverse(m)) {
        out = VS_Vector(0, 0, 0);
        return;
    }
    VS_Vector origin;
    ops->WorldToDevice(m.TransformVector(VS_Vector(0, 0, 0)), origin);
    VS_Vector world;
    ops->DeviceToWorld(VS_Vector(float(point.x), float(point.y), origin.z), world);
    out = inverse.TransformVector(world);
}

void SP_CanvasScaleTool::SetScaleFactor(double& vertical, double& horizontal, VS_Vector& point)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(m_currentLevel);
    if (!peg) {
        vertical = m_startVertical;
        horizontal = m_startHorizontal;
        return;
    }
    const int frame = currentFrame();
    G::FactorInput in;
    const VS_Vector pivot = ScalingPivot(m_currentLevel, frame);
    in.pointX = point.x;
    in.pointY = point.y;
    in.pivotX = pivot.x;
    in.pivotY = pivot.y;
    in.vertical = peg->GetPegScaleNSValueAt(frame);
    in.horizontal = peg->GetPegScaleEWValueAt(frame);
    in.startVertical = m_startVertical;
    in.startHorizontal = m_startHorizontal;
    SetExtendedBBox(in.box, m_currentLevel);
    in.handle = m_selectedHandle;
    in.proportional = peg->GetProportionalScaling();
    in.shift = !in.proportional && m_lastFlags.IsShiftPressed();
    G::ScaleFactors(in, vertical, horizontal);
}

void SP_CanvasScaleTool::SetScaleMode(CGraphicOps& ops)
{
    if (!m_command)
        return;
    if (m_command->GetSelectedHandle() == G::kPivot) {
        m_interactiveCursor = Cursor::kDrag;
        return;
    }
    auto* peg = dynamic_cast<AS_PegLevelBase*>(m_currentLevel);
    int mode = G::kVerticalEdge;
    if (m_lastFlags.IsShiftPressed() || (peg && peg->GetProportionalScaling()) || m_selectedHandle == G::kCorner)
        mode = G::kCorner;
    else if (m_selectedHandle != G::kVerticalEdge)
        mode = G::kHorizontalEdge;
    CDRect box;
    SetExtendedBBox(box, m_currentLevel);
    const int frame = currentFrame();
    VS_Vector pivot(0, 0, 0);
    if (peg && peg->GetPivotAppliesToScaling())
        pivot = peg->GetPegPivotPointValueAt(frame, false);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (peg)
        peg->GetMatrix(m, frame);
    m = m * parentMatrix();
    const float l = float(box.left), t = float(box.top), r = float(box.right), b = float(box.bottom);
    double angle = 0;
    if (mode == G::kCorner)
        angle = deviceAngle(ops, m, pivot,
                            VS_Vector(float(G::FarX(box, pivot.x)), float(G::FarY(box, pivot.y)), pivot.z));
    else if (mode == G::kVerticalEdge)
        angle = deviceAngle(ops, m, VS_Vector(l, t, 0), VS_Vector(l, b, 0));
    else
        angle = deviceAngle(ops, m, VS_Vector(r, t, 0), VS_Vector(l, t, 0));
    m_command->SetSelectedHandle(mode);
    m_interactiveCursor = GetCursorFromAngle(angle);
}

// ---------------------------------------------------------------- keys

bool SP_CanvasScaleTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    switch (AS_GlobalCellIteratorObservable.GetSelectionType()) {
    case AS_CellIterator::kDrawingLevel: return ScaleElement(context, key);
    case AS_CellIterator::kPegLevel: return ScalePeg(context, key);
    default: return false;
    }
}

bool SP_CanvasScaleTool::ScaleElement(SP_ToolContext& context, PL_Keyboard::Key key)
{
    AS_BaseLevelElement* element = AS_GlobalCellIteratorObservable.GetCurrentBaseLevelElementPtr();
    if (!isArrow(key) || !element || !context.m_undoManager)
        return false;
    const bool proportional = element->GetProportionalScaling();
    const double before = element->GetPegStaticScaleNS();
    double v = before;
    double h = element->GetPegStaticScaleEW();
    if (key.upArrowKey())
        v *= kKeyStep;
    else if (key.downArrowKey())
        v /= kKeyStep;
    else if (key.rightArrowKey())
        h *= kKeyStep;
    else
        h /= kKeyStep;
    CAnimationSetObj* project = context.m_project;
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    if (proportional || shift) {
        if (proportional) {
            if (key.rightArrowKey())
                v *= kKeyStep;
            else if (key.leftArrowKey())
                v /= kKeyStep;
        } else {
            v = key.downArrowKey() || key.leftArrowKey() ? before / kKeyStep : before * kKeyStep;
        }
        DC_UpdateElementProportionalScaling command(project, element->GetLevelId(), v, v, sceneId(project));
        context.m_undoManager->ExecuteCommand(&command, command.GetLabel());
        return true;
    }
    DC_UpdateElementCommand::stElementData_t data;
    const bool vertical = key.upArrowKey() || key.downArrowKey();
    data.value = vertical ? v : h;
    DC_UpdateElementCommand command(project, element->GetLevelId(),
                                    vertical ? DC_UpdateElementCommand::eElementScaleNS
                                             : DC_UpdateElementCommand::eElementScaleEW,
                                    data, sceneId(project));
    context.m_undoManager->ExecuteCommand(&command, command.GetLabel());
    return true;
}

bool SP_CanvasScaleTool::ScalePeg(SP_ToolContext& context, PL_Keyboard::Key key)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr());
    if (!isArrow(key) || !peg || !context.m_undoManager)
        return false;
    const int frame = currentFrame();
    double v = peg->GetPegScaleNSValueAt(frame);
    double h = peg->GetPegScaleEWValueAt(frame);
    const bool vertical = key.upArrowKey() || key.downArrowKey();
    if (key.upArrowKey())
        v *= kKeyStep;
    else if (key.downArrowKey())
        v /= kKeyStep;
    else if (key.rightArrowKey())
        h *= kKeyStep;
    else
        h /= kKeyStep;
    if (PL_Keyboard::Flags(true).IsShiftPressed() || peg->GetProportionalScaling()) {
        if (vertical)
            h = v;
        else
            v = h;
    }
    CAnimationSetObj* project = context.m_project;
    UT_UndoRedoManager* undo = context.m_undoManager;
    // Functions count their frames from the peg's start.
    const int relative = frame - peg->GetStartFrame();
    DC_UpdatePegCommand::stPegData_t data;
    data.noSnap = peg->GetStartFrame() + peg->GetPegDuration() - 1 == frame;
    undo->OpenUndoMark();
    data.function = ScalePeg(peg->GetPegScaleNS(), relative, v);
    DC_UpdatePegCommand first(project, peg->GetLevelId(), DC_UpdatePegCommand::ePegScaleNSFunction, data,
                              sceneId(project));
    undo->ExecuteCommand(&first, first.GetLabel());
    data.function = ScalePeg(peg->GetPegScaleEW(), relative, h);
    DC_UpdatePegCommand second(project, peg->GetLevelId(), DC_UpdatePegCommand::ePegScaleEWFunction, data,
                               sceneId(project));
    undo->ExecuteCommand(&second, second.GetLabel());
    undo->CloseUndoMark(first.GetLabel());
    return true;
}

CFunctionBase* SP_CanvasScaleTool::ScalePeg(CFunctionBase* function, int frame, double value)
{
    if (!function)
        return nullptr;
    CFunctionBase* copy = function->Duplicate(true);
    if (copy->IsKeyPoint(frame)) {
        for (CFunctionPoint* point : copy->GetPointList()) {
            if (point && float(point->GetFrame()) == float(frame)) {
                double v = value;
                double f = point->GetFrame();
                copy->MovePoint(point->GetPointNumber(), v, f);
                break;
            }
        }
    } else {
        copy->AddPoint(linearPreference(), constantPreference(), frame, value, true);
    }
    return copy;
}

namespace {
const SP_ToolRow s_scaleRow(SP_ScenePlanningToolManager::kScale, [] { return new SP_CanvasScaleTool; });
} // namespace
