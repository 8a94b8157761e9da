/*
 * Shows the handles of the current level's drop shadow in the camera view and lets a drag reshape
 * or move the shadow. A press builds a command and runs a pick, which answers through
 * SetSelectedHandle or SetSelectedEffectLevel; only a hit on the level that was already current
 * starts the drag. Each move turns the pointer into the parent's coordinates, applies the Shift
 * constraint, lets G::Place work out new axes and origin, and hands these to the command. The
 * release finalizes the command and frees it. Drawing and picking share one routine, so the
 * handles are picked exactly where they are drawn.
 */
#include "scenetools/shadow/SP_CanvasShadowTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/SP_Utils.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "render/VU_Shapes.h"
#include "scenetools/commands/DC_InteractiveShadowCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/scale/SP_ScaleGeometry.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

namespace G = SP_ShadowGeometry;

namespace {

using Cursor = RM_CursorManagerInterface;

constexpr unsigned long kBlack = 0ul;
// One byte for each of three channels, all full: 255 + 65280 + 16711680 = 16777215.
constexpr unsigned long kWhite = 255ul | (255ul << 8) | (255ul << 16);

int currentFrame() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

// Also false when the graphics object is no CGraphicOpsRend, so nothing is drawn there.
bool cameraView(CGraphicOps& ops)
{
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part && part->CurrentViewType() == VL_ViewType::CameraView;
}

// Both points are projected before the angle is taken, so the cursor follows what is seen on
// screen, including any rotation or flip in the matrix or the view. Depth is ignored.
double deviceAngle(CGraphicOps& ops, const VS_Matrix& m, const VS_Vector& from, const VS_Vector& to)
{
    VS_Vector a, b;
    ops.WorldToDevice(m.TransformVector(from), a);
    ops.WorldToDevice(m.TransformVector(to), b);
    return SP_ScaleGeometry::HandleAngle(double(b.x) - a.x, double(b.y) - a.y);
}

// Corners are given in the coordinates of the current model matrix. The strip order (two bottom
// corners, then two top ones) makes two triangles that fill the square; the outline repeats its
// first corner to close itself.
void drawSquare(VS_CanvasObjBuilder* b, const CDRect& r, const VS_RGBA& fill, const VS_RGBA& outline)
{
    const float l = float(r.left), t = float(r.top), rt = float(r.right), bt = float(r.bottom);
    b->AddColor(fill);
    b->BeginTriangleStrip();
    b->AddVertice(VS_Vector(l, bt, 0));
    b->AddVertice(VS_Vector(rt, bt, 0));
    b->AddVertice(VS_Vector(l, t, 0));
    b->AddVertice(VS_Vector(rt, t, 0));
    b->EndObject();
    b->AddColor(outline);
    b->SetLineWidth(1);
    b->BeginPolyline();
    for (const VS_Vector& v : {VS_Vector(l, bt, 0), VS_Vector(rt, bt, 0), VS_Vector(rt, t, 0), VS_Vector(l, t, 0),
                               VS_Vector(l, bt, 0)})
        b->AddVertice(v);
    b->EndObject();
}

} // namespace

SP_CanvasShadowTool::SP_CanvasShadowTool() = default;

SP_CanvasShadowTool::~SP_CanvasShadowTool() { freeCommand(); }

// The pointer is cleared because the other methods take a non-null m_command as a usable one, and
// because the destructor may call this again after a release has freed it.
void SP_CanvasShadowTool::freeCommand()
{
    delete m_command;
    m_command = nullptr;
}

void SP_CanvasShadowTool::redraw(SP_ToolContext& context)
{
    // The view repaints from its own paint event, where its drawing surface
    // is current.
    if (context.m_canvas)
        context.m_canvas->Invalidate();
}

// Gives null for a null level, a level that is no effect, and an effect of another kind, so
// callers need just this one test.
FX_DropShadow* SP_CanvasShadowTool::ShadowOf(AS_DopeSheetLevelObj* level)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    return effect ? dynamic_cast<FX_DropShadow*>(effect->GetEffect()) : nullptr;
}

// With a command, its own matrix is used, initialized on first need, so that drawing and pointer
// conversion agree through the drag. Otherwise the matrix is worked out for the current frame from
// m_currentLevel, which must be up to date; with no level it stays the identity.
VS_Matrix SP_CanvasShadowTool::parentMatrix()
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

// ---------------------------------------------------------------- cursors and selection

int SP_CanvasShadowTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&) { return m_interactiveCursor; }

int SP_CanvasShadowTool::GetCursor(SP_ToolContext&, SP_PickableObject* picked)
{
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked)) {
        switch (handle->GetHandle()) {
        case G::kMove: return Cursor::kDrag;
        case G::kSecondAxis:
        case G::kFirstAxis:
        // The handle's value is the screen angle that DrawShadowFurnitures stored in the picking
        // pass.
        case G::kCorner: return SP_ScaleGeometry::GetCursorFromAngle(handle->GetValue());
        default: return Cursor::kArrow;
        }
    }
    // Only the current level shows the drag cursor, since a press on another level selects it
    // without starting a drag.
    if (auto* level = dynamic_cast<SP_PickableLevelObj*>(picked))
        return level->GetLevelObj() && level->GetLevelObj() == AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()
                   ? Cursor::kDrag
                   : Cursor::kArrow;
    return Cursor::kArrow;
}

void SP_CanvasShadowTool::SetSelectedHandle(int handle)
{
    // The handle is kept in both the tool and the command: the tool's copy steers placement and
    // constraint, the command's copy is read when drawing.
    m_selectedHandle = handle;
    if (m_command)
        m_command->SetSelectedHandle(handle);
    // Tells OnLButtonDown that its pick hit something.
    m_picked = true;
}

void SP_CanvasShadowTool::SetSelectedEffectLevel(AS_EffectLevel* effect)
{
    // A null effect leaves m_picked unset, so the press starts no drag.
    if (!effect)
        return;
    AS_GlobalCellIteratorObservable.SetSelection(static_cast<AS_DopeSheetLevelObj*>(effect));
    // The frame stays as it is; only the position in the composition order moves to the picked
    // level.
    if (const AS_CompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder())
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            currentFrame(), order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, effect->GetLevelId()));
    NotifyForNewSelection();
    m_picked = true;
}

// ---------------------------------------------------------------- geometry

void SP_CanvasShadowTool::SetExtendedBBox(CDRect& box, AS_DopeSheetLevelObj* level)
{
    // The box is a fixed square in the shadow's own coordinates. Its size and slant on screen come
    // from the shadow's matrix, so the box needs no update during a drag. For other levels it is
    // left untouched.
    if (dynamic_cast<AS_EffectLevel*>(level))
        box = CDRect(0, G::kBoxSide, G::kBoxSide, 0);
}

void SP_CanvasShadowTool::SetHdlElementCoordinate(CDRect& box, VS_Vector& pivot, VS_Vector& second, VS_Vector& first,
                                                  VS_Vector& nearCorner, VS_Vector& farCorner)
{
    // Far and near are taken relative to the pivot. The two axis handles sit at the middle of a
    // side, and each shares one coordinate with the far corner, farY for second and farX for
    // first.
    const float farX = float(SP_ScaleGeometry::FarX(box, pivot.x)), farY = float(SP_ScaleGeometry::FarY(box, pivot.y));
    const float nearX = float(SP_ScaleGeometry::NearX(box, pivot.x));
    const float nearY = float(SP_ScaleGeometry::NearY(box, pivot.y));
    const float midX = float((box.left + box.right) / 2), midY = float((box.top + box.bottom) / 2);
    second = VS_Vector(midX, farY, pivot.z);
    first = VS_Vector(farX, midY, pivot.z);
    nearCorner = VS_Vector(nearX, nearY, pivot.z);
    farCorner = VS_Vector(farX, farY, pivot.z);
}

void SP_CanvasShadowTool::DeviceToModelCoordinate(CGraphicOps* ops, bool, const UT_Point& point, VS_Vector& out)
{
    // The result is in the parent's coordinates, the space in which the shadow's origin and axes
    // are compared with it, not in those of the shadow's box.
    const VS_Matrix m = parentMatrix();
    VS_Matrix inverse;
    // A parent matrix without an inverse, such as one scaled to zero, has no answer; the zero
    // vector is returned instead.
    if (!ops || !inverse.MatrixInverse(m)) {
        out = VS_Vector(0, 0, 0);
        return;
    }
    // A pointer has no depth of its own, so it borrows the device depth of the parent's origin.
    // Without it, the point could land on another plane and the drag would run at the wrong rate
    // in a perspective view.
    VS_Vector origin;
    ops->WorldToDevice(m.TransformVector(VS_Vector(0, 0, 0)), origin);
    VS_Vector world;
    ops->DeviceToWorld(VS_Vector(float(point.x), float(point.y), origin.z), world);
    out = inverse.TransformVector(world);
}

void SP_CanvasShadowTool::ModelToWorldCoordinate(CGraphicOps*, const VS_Vector& in, VS_Vector& out)
{
    // The way back from DeviceToModelCoordinate, through the same parent matrix; the graphics
    // object is not needed.
    out = parentMatrix().TransformVector(in);
}

bool SP_CanvasShadowTool::SetTransformFactor(GR_Vector2d& first, GR_Vector2d& second, GR_Point2d& origin,
                                             const VS_Vector& point)
{
    // The vectors and the origin go in with the present values and come out changed. False means
    // the placement was refused, and the caller must then not apply them.
    return G::Place(m_selectedHandle, point, m_grabOffset, first, second, origin);
}

void SP_CanvasShadowTool::ConstraintPosition(VS_Vector& p)
{
    // The axes are those saved at the press. Live ones change with each move, and the constraint
    // line would turn under the pointer. The corner follows their sum: axes (2, 0) and (0, 1) give
    // a line along (2, 1) through the press point.
    const VS_Vector a(static_cast<float>(m_startAxes[0]), static_cast<float>(m_startAxes[1]), 0);
    const VS_Vector b(static_cast<float>(m_startAxes[2]), static_cast<float>(m_startAxes[3]), 0);
    switch (m_selectedHandle) {
    case G::kMove: p = ConstraintLineAt15degrees(m_pressPoint, p); break;
    case G::kCorner: p = ConstraintLineOnAxis(a + b, m_pressPoint, p); break;
    case G::kSecondAxis:
    case G::kFirstAxis: p = ConstraintLineOnAxes(a, b, m_pressPoint, p); break;
    default: break;
    }
}

// ---------------------------------------------------------------- drawing

void SP_CanvasShadowTool::Draw(CGraphicOps& ops)
{
    // Presses are picked in the camera view only, so handles drawn elsewhere could not be used.
    if (!cameraView(ops))
        return;
    // Must come before parentMatrix, which reads m_currentLevel when there is no command.
    m_currentLevel = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (!ShadowOf(m_currentLevel))
        return;
    m_parentMatrix = parentMatrix();
    DrawShadowFurnitures(ops);
}

void SP_CanvasShadowTool::DrawShadowFurnitures(CGraphicOps& ops)
{
    FX_DropShadow* shadow = ShadowOf(m_currentLevel);
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    if (!shadow || !b)
        return;
    // The shadow's matrix comes first and the parent's second, taking the box from the shadow's
    // coordinates to the parent's and then to the world.
    VS_Matrix matrix = shadow->GetMatrix() * m_parentMatrix;
    const VS_Matrix previous = ops.GetModelMatrix();
    ops.SetModelMatrix(matrix);
    if (m_command)
        m_command->SetDefaultColor(b, ops);
    else
        DC_InteractiveColours::SetDefaultColor(b, ops);
    VS_Vector pivot(0, 0, 0);
    CDRect box;
    SetExtendedBBox(box, m_currentLevel);
    DrawShadowFurnitures(ops, matrix, pivot, false, box);
    // The caller's model matrix is put back so that later drawing is not placed by the shadow.
    ops.SetModelMatrix(previous);
}

void SP_CanvasShadowTool::DrawShadowFurnitures(CGraphicOps& ops, VS_Matrix& matrix, VS_Vector& pivot, bool,
                                               CDRect& box)
{
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    // Handles of a set screen size need the way back from screen to model, so a matrix without an
    // inverse, as with a collapsed axis, draws nothing.
    VS_Matrix inverse;
    if (!b || !inverse.MatrixInverse(matrix))
        return;
    const bool picking = ops.m_pickMode == CGraphicOps::PickSceneObjects;
    // Null in a normal pass, which is how the shape helper below tells the two passes apart.
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    if (picking && !transform)
        return;
    // Runs draw inside a pickable handle in a picking pass, with the pick
    // colour in place of fill and outline.
    auto shape = [&](int id, double angle, auto draw) {
        if (!transform) {
            draw(ops.ApplyColor(kBlack), ops.ApplyColor(kWhite));
            return;
        }
        GR_PickingColorTransform::Context context = transform->BeginPickableObj(new SP_PickableHandle(id, angle));
        if (m_command)
            m_command->SetDefaultColor(b, ops);
        else
            DC_InteractiveColours::SetDefaultColor(b, ops);
        // Read after BeginPickableObj, so that it is the colour of this handle and not of the one
        // before.
        const VS_RGBA pick = transform->GetCurrentColor();
        draw(pick, pick);
        transform->EndPickableObj(context);
    };

    // The box outline, which a press takes as the move handle.
    shape(G::kMove, 0.0, [&](const VS_RGBA& black, const VS_RGBA&) {
        const float l = float(box.left), t = float(box.top), r = float(box.right), bt = float(box.bottom);
        b->AddColor(black);
        b->SetLineWidth(1);
        b->BeginPolyline();
        for (const VS_Vector& v : {VS_Vector(l, bt, 0), VS_Vector(r, bt, 0), VS_Vector(r, t, 0), VS_Vector(l, t, 0),
                                   VS_Vector(l, bt, 0)})
            b->AddVertice(v);
        b->EndObject();
    });

    VS_Vector second, first, nearCorner, farCorner;
    SetHdlElementCoordinate(box, pivot, second, first, nearCorner, farCorner);
    shape(G::kMove, 0.0, [&](const VS_RGBA& fill, const VS_RGBA& outline) {
        VU_RendUtils::DrawFixedSizeFilledCircle(ops, nearCorner, outline, fill, kMoveHandleDiameter);
    });

    struct Item {
        int id;
        VS_Vector point;
    };
    for (const Item& h : {Item{G::kSecondAxis, second}, Item{G::kFirstAxis, first}, Item{G::kCorner, farCorner}}) {
        CDRect square;
        // The square comes back in model coordinates, as it is drawn under the model matrix.
        VU_RendUtils::SetBBoxFromPoint(matrix, inverse, ops, h.point, square, kHandleHalfSide);
        const float l = float(square.left), t = float(square.top), r = float(square.right);
        const float bt = float(square.bottom);
        // Each angle is measured along a projected edge or diagonal of the square and travels with
        // the pickable handle to GetCursor. SetTransformMode uses the same pairs of corners, so
        // hover and drag cursors match.
        double angle = 0;
        if (h.id == G::kSecondAxis)
            angle = deviceAngle(ops, matrix, VS_Vector(l, t, 0), VS_Vector(l, bt, 0));
        else if (h.id == G::kFirstAxis)
            angle = deviceAngle(ops, matrix, VS_Vector(r, t, 0), VS_Vector(l, t, 0));
        else
            angle = deviceAngle(ops, matrix, VS_Vector(r, t, 0), VS_Vector(l, bt, 0));
        shape(h.id, angle, [&](const VS_RGBA& fill, const VS_RGBA& outline) { drawSquare(b, square, fill, outline); });
    }

    if (!picking && m_command && m_command->GetSelectedHandle() == G::kMove && m_lastFlags.IsShiftPressed()) {
        // Both end points are already in world coordinates, so the line is drawn under the
        // identity, and the shadow's matrix is restored after it.
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        DrawTranslationLine(ops, m_pressWorld, m_currentWorld);
        ops.SetModelMatrix(matrix);
    }
}

// ---------------------------------------------------------------- the drag

DC_InteractiveShadowCommand* SP_CanvasShadowTool::CreateShadowCommand(SP_ToolContext&)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
    // The caller owns the new command; OnLButtonDown stores it in m_command and freeCommand
    // deletes it.
    return effect ? new DC_InteractiveShadowCommand(m_settings, effect) : nullptr;
}

void SP_CanvasShadowTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                                        float)
{
    m_currentLevel = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    // Built before the pick, because the pick reports its handle to the command through
    // SetSelectedHandle. It also keeps the level that was current before the pick, for the
    // comparison below.
    DC_InteractiveShadowCommand* command = CreateShadowCommand(context);
    freeCommand();
    m_command = command;
    m_selectedHandle = G::kNoHandle;
    m_picked = false;
    if (m_command)
        m_command->SetSelectedHandle(G::kNoHandle);
    m_lastFlags = flags;
    if (context.m_viewType == int(VL_ViewType::CameraView) && context.m_toolManager)
        context.m_toolManager->PerformPicking(context, this, point, true);
    // Read again because the pick may have changed the selection. If it did, the press counts as a
    // selection only and the command is dropped.
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (m_command && m_command->GetLevelObj() != current) {
        freeCommand();
        redraw(context);
    } else if (m_command && m_picked) {
        // The effect level itself picked: a move.
        if (m_command->GetSelectedHandle() == G::kNoHandle) {
            m_selectedHandle = G::kMove;
            m_command->SetSelectedHandle(G::kMove);
        }
        m_currentLevel = current;
        // Comes before the conversion of the press point, which goes through the command's parent
        // matrix.
        m_command->Initialize(context.m_project, current);
        if (CGraphicOps* ops = context.m_renderContext) {
            if (auto* part = dynamic_cast<VS_RendPart*>(ops->RendPart()))
                if (context.m_canvas && context.m_canvas->GetCanvas())
                    part->SetVisualCanvas(context.m_canvas->GetCanvas());
            SetTransformMode(*ops);
        }
        DeviceToModelCoordinate(context.m_renderContext, false, point, m_pressPoint);
        ModelToWorldCoordinate(context.m_renderContext, m_pressPoint, m_pressWorld);
        m_currentWorld = m_pressWorld;
        if (FX_DropShadow* shadow = ShadowOf(current)) {
            // Kept for ConstraintPosition, as the shadow's own axes change during the drag.
            m_startAxes[0] = shadow->m_xAxis[0];
            m_startAxes[1] = shadow->m_xAxis[1];
            m_startAxes[2] = shadow->m_yAxis[0];
            m_startAxes[3] = shadow->m_yAxis[1];
            // The gap between the pointer and the origin, passed to G::Place on each move. An
            // origin of (10, 5) pressed at (12, 9) gives (2, 4).
            if (m_selectedHandle == G::kMove)
                m_grabOffset = VS_Vector(float(m_pressPoint.x - shadow->m_origin[0]),
                                         float(m_pressPoint.y - shadow->m_origin[1]), m_pressPoint.z);
        }
    }
    m_lastPoint = point;
}

void SP_CanvasShadowTool::OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                                      const float*, unsigned count)
{
    if (!count || !points)
        return;
    // Only the newest point of a batch matters, since the placement follows the latest pointer
    // position and not the path to it.
    const UT_Point point = points[count - 1];
    m_lastFlags = flags;
    FX_DropShadow* shadow = m_command ? ShadowOf(m_command->GetLevelObj()) : nullptr;
    if (m_command && m_command->IsActive() && shadow) {
        VS_Vector p;
        DeviceToModelCoordinate(context.m_renderContext, false, point, p);
        // The constraint comes before the world conversion, so the translation line ends at the
        // constrained point and not at the raw pointer.
        if (flags.IsShiftPressed())
            ConstraintPosition(p);
        ModelToWorldCoordinate(context.m_renderContext, p, m_currentWorld);
        // Copies of the live values: if the placement is refused, they are dropped and the shadow
        // is unchanged.
        GR_Vector2d first(shadow->m_xAxis[0], shadow->m_xAxis[1]);
        GR_Vector2d second(shadow->m_yAxis[0], shadow->m_yAxis[1]);
        GR_Point2d origin(shadow->m_origin[0], shadow->m_origin[1]);
        // A refused placement leaves the shadow as it is.
        if (SetTransformFactor(first, second, origin, p))
            m_command->Transform(first, second, origin);
        // Repaints after a refusal too, because the Shift line may still have changed.
        redraw(context);
        // The axes may have turned, so the cursor angle is worked out again.
        if (context.m_renderContext)
            SetTransformMode(*context.m_renderContext);
    }
    m_lastPoint = point;
}

void SP_CanvasShadowTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (m_command && m_command->IsActive()) {
        // Finalize needs the command, so it must run before the command is freed.
        m_command->Finalize(context);
        freeCommand();
        m_selectedHandle = G::kNoHandle;
        m_interactiveCursor = Cursor::kArrow;
    }
    // The press data is cleared even when no drag was active, so nothing carries over to the next
    // press.
    for (double& a : m_startAxes)
        a = 0;
    m_picked = false;
    m_grabOffset = VS_Vector(0, 0, 0);
    m_pressPoint = VS_Vector(0, 0, 0);
}

void SP_CanvasShadowTool::SetTransformMode(CGraphicOps& ops)
{
    if (!m_command)
        return;
    m_command->SetSelectedHandle(m_selectedHandle);
    if (m_selectedHandle == G::kMove) {
        m_interactiveCursor = Cursor::kDrag;
        return;
    }
    // With Shift held the angle stays at 90 whatever the shadow's slant; without it, the angle is
    // taken from the projected box.
    double angle = 90.0;
    if (!m_lastFlags.IsShiftPressed()) {
        FX_DropShadow* shadow = ShadowOf(m_command->GetLevelObj());
        const VS_Matrix m = shadow ? shadow->GetMatrix() * parentMatrix() : parentMatrix();
        CDRect box;
        SetExtendedBBox(box, m_command->GetLevelObj());
        const float l = float(box.left), t = float(box.top), r = float(box.right), bt = float(box.bottom);
        if (m_selectedHandle == G::kSecondAxis)
            angle = deviceAngle(ops, m, VS_Vector(l, t, 0), VS_Vector(l, bt, 0));
        else if (m_selectedHandle == G::kFirstAxis)
            angle = deviceAngle(ops, m, VS_Vector(r, t, 0), VS_Vector(l, t, 0));
        else
            angle = deviceAngle(ops, m, VS_Vector(r, t, 0), VS_Vector(l, bt, 0));
    }
    m_interactiveCursor = SP_ScaleGeometry::GetCursorFromAngle(angle);
}

void SP_CanvasShadowTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
void SP_CanvasShadowTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) {}
// Keys change nothing here, yet the answer is true for each of them.
bool SP_CanvasShadowTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) { return true; }
bool SP_CanvasShadowTool::InInteractiveMode() { return m_command && m_command->IsActive(); }
// Goes through the release, so a drag in progress is finalized with its present result rather than
// undone.
void SP_CanvasShadowTool::ResetTool(SP_ToolContext& context) { OnLButtonUp(context, m_lastFlags, m_lastPoint); }

namespace {
// Built during static initialization, pairing the tool's id with a factory. Each call of the
// factory makes a new tool, which then belongs to the caller.
const SP_ToolRow s_shadowRow(SP_ScenePlanningToolManager::kDropShadow, [] { return new SP_CanvasShadowTool; });
} // namespace
