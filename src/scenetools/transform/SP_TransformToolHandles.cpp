// What the transform tools draw over the scene views (the box, the scale,
// rotation and skew handles, the pivot, the translation line and the rubber
// band) and the cursors they show. The same code paints the visible pass and
// the picking pass; in the picking pass each handle is a pickable handle, and
// some zones (the skew strips along the edges, the rotation zones outside the
// corners) exist only there.
#include "scenetools/transform/SP_CanvasTransformTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "render/scene/SP_DrawingObj.h"
#include "scenetools/commands/DC_InteractiveCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <cmath>

namespace {

// Most drawing below passes these through ops.ApplyColor rather than using them raw, so the pass
// under way can put its own colour in their place.
constexpr unsigned long kBlack = SP_RendUtils::Pack(0, 0, 0);
constexpr unsigned long kWhite = SP_RendUtils::Pack(255, 255, 255);
constexpr unsigned long kPivotBlue = SP_RendUtils::Pack(0, 36, 255);
constexpr double kHandleSize = 8.0;
constexpr double kRotationZoneSize = 32.0;
// The arm's length comes from kArmPixels and therefore keeps its size on screen at any zoom;
// kArmUnits merely places a second point that gives the arm its direction.
constexpr int kArmPixels = 40;
constexpr double kArmUnits = 20.0;
constexpr int kZonePixels = 12;
constexpr double kKnobSize = 8.0;

VS_CanvasObjBuilder* Builder(CGraphicOps& ops)
{
    auto* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

// Returns 0 when ops has no rendering part. The callers compare with 1, so without a part neither
// the box, the pivot nor the band is drawn.
int ViewTypeOf(const CGraphicOps& ops)
{
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part ? int(part->CurrentViewType()) : 0;
}

// Opens a pickable handle in the picking pass; closes it when it goes.
class HandleScope {
public:
    // Outside the picking pass m_picking stays null, and both constructor and destructor do
    // nothing. Drawing code can therefore open a scope unconditionally.
    HandleScope(CGraphicOps& ops, int id)
        : m_picking(ops.m_pickMode == CGraphicOps::PickSceneObjects ? ops.GetPickingTransform() : nullptr)
    {
        if (m_picking)
            m_context = m_picking->BeginPickableObj(new SP_PickableHandle(id, 0.0));
    }
    ~HandleScope()
    {
        // The context returned by BeginPickableObj goes back here, so scopes must close in the
        // reverse order of opening; keeping each one a local variable ensures that.
        if (m_picking)
            m_picking->EndPickableObj(m_context);
    }
    // A copy would hand the same context to EndPickableObj a second time.
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

private:
    GR_PickingColorTransform* m_picking;
    GR_PickingColorTransform::Context m_context{VS_RGBA(0ul)};
};

// Scales v to length 1: (3, 4, 0) has length 5 and gives (0.6, 0.8, 0). The squares are summed in
// double, which large float components cannot overflow.
VS_Vector Unit(const VS_Vector& v)
{
    const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    // Written as a negation so that a NaN length is caught along with zero. Callers multiply the
    // result by a length and add it to a point, so a zero vector leaves that point where it was.
    if (!(l > 0.0))
        return VS_Vector(0, 0, 0);
    return VS_Vector(float(v.x / l), float(v.y / l), float(v.z / l));
}

} // namespace

bool SP_CanvasTransformTool::pickingPass(CGraphicOps& ops) const
{
    return ops.m_pickMode == CGraphicOps::PickSceneObjects;
}

// A box from (-2, -1) to (4, 3) gives left -2, top 3, right 4, bottom -1. Since y grows upwards,
// code that walks down an edge subtracts from top. An empty box gives a default rectangle.
CDRect SP_CanvasTransformTool::GetBoxRect() const
{
    if (m_selectionBox.IsEmpty())
        return CDRect();
    return CDRect(m_selectionBox.GetMin().x, m_selectionBox.GetMax().y, m_selectionBox.GetMax().x,
                  m_selectionBox.GetMin().y);
}

// Handles 2 to 8 (rotation, scale, skew) are refused together when the current peg is oriented to
// its path. Field of view, pivot and kNoHandle are allowed regardless. Just the current peg is
// asked, not the whole selection, and having no current peg counts as permission.
bool SP_CanvasTransformTool::CanPerformThisTransformation(int handle)
{
    if (handle < kRotation || handle > kSkewVertical)
        return true;
    AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    return !peg || !peg->IsRotationOrientedToPath();
}

// Draws two independent things: the widgets of a valid selection, and the rubber band, which needs
// no selection but is limited to view type 1.
void SP_CanvasTransformTool::Draw(CGraphicOps& ops)
{
    const int viewType = ViewTypeOf(ops);
    if (!AS_GlobalCellIteratorObservable.IsEmptySelection() && !m_selectionBox.IsEmpty() && m_widgetsShown &&
        ValidateExistingSelection()) {
        // During a gesture the Alt state of the press is kept, so pressing or releasing Alt
        // halfway does not swap the scale handles for skew handles under the pointer.
        const bool alt = InInteractiveMode() ? m_altAtPress : PL_Keyboard::Flags(true).IsAlternatePressed();
        DrawWidgets(ops, alt);
    }
    if (m_bandPending && viewType == 1) {
        // This exit comes before the model matrix is changed, so there is nothing to restore.
        VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
        if (!canvas)
            return;
        m_command->SetDefaultColor(Builder(ops), ops);
        const VS_Matrix saved = ops.GetModelMatrix();
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        VS_Vector origin;
        // The device depth of the world origin is used for both band corners. DeviceToWorld needs
        // a depth as well as x and y, and sharing one keeps the corners at the same distance.
        ops.WorldToDevice(VS_Vector(0, 0, 0), origin);
        VS_Vector a, b;
        ops.DeviceToWorld(VS_Vector(float(m_pressPoint.x), float(m_pressPoint.y), origin.z), a);
        ops.DeviceToWorld(VS_Vector(float(m_lastPoint.x), float(m_lastPoint.y), origin.z), b);
        const CDRect band(a.x, a.y, b.x, b.y);
        // A 3 wide white outline goes under a 1 wide black one, leaving a white margin on both
        // sides that keeps the band readable over dark and light art. In the opposite order the
        // white would cover the black.
        canvas->SetLineWidth(3);
        VU_RendUtils::DrawRectangle(ops, canvas, band, false, VS_RGBA(0ul), true, ops.ApplyColor(kWhite), 3);
        canvas->SetLineWidth(1);
        VU_RendUtils::DrawRectangle(ops, canvas, band, false, VS_RGBA(0ul), true, ops.ApplyColor(kBlack), 1);
        ops.SetModelMatrix(saved);
    }
}

// altMode chooses between two sets of handles: skew squares when true, rotation and scale handles
// when false. The box outline and the pivot do not depend on it. The caller's model matrix is put
// back at the end.
void SP_CanvasTransformTool::DrawWidgets(CGraphicOps& ops, bool altMode)
{
    const VS_Matrix saved = ops.GetModelMatrix();
    m_command->SetDefaultColor(Builder(ops), ops);
    // While rotating or skewing, the box is drawn through the drag matrix, because a CDRect cannot
    // itself express a turned or slanted box. In other gestures m_selectionBox is drawn as it
    // stands.
    const bool turned = InInteractiveMode() && (m_selectedHandle == kRotation || m_selectedHandle == kSkewHorizontal ||
                                                m_selectedHandle == kSkewVertical);
    VS_Matrix model = turned ? m_dragMatrix : VS_Matrix::CreateIdentity();
    // The box lies in the plane of the first element's box.
    model.Translate(0.0f, 0.0f, float(m_boxDepth));
    ops.SetModelMatrix(model);
    const bool cameraView = ViewTypeOf(ops) == 1;
    // The box and its handles vanish once the box lies beyond the camera's depth: with the camera
    // at 12, a box at 12 is drawn and one at 13 is not. The pivot below is not subject to this
    // test.
    if (cameraView && GetCurrentCameraDepth() >= m_boxDepth) {
        CDRect rect = GetBoxRect();
        if (VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops)) {
            canvas->SetLineWidth(1);
            VU_RendUtils::DrawRectangle(ops, canvas, rect, false, VS_RGBA(0ul), true, ops.ApplyColor(kBlack), 1);
        }
        // DrawSkewHandles is called in both modes: with altMode false it draws no squares but
        // still lays down the pickable strips along the edges.
        if (CanPerformThisTransformation(kSkewVertical) && CanPerformThisTransformation(kSkewHorizontal))
            DrawSkewHandles(ops, rect, altMode);
        if (!altMode) {
            if (CanPerformThisTransformation(kRotation))
                DrawRotationHandle(ops, rect);
            // One test stands for all eight scale handles, since CanPerformThisTransformation
            // answers alike for every scale id.
            if (CanPerformThisTransformation(kScaleHorizontal))
                DrawScaleHandles(ops, rect);
        }
    }
    // The press point, the current point and the pivot are already world positions. Under the
    // box's matrix they would be shifted by the box depth and, in a turn or skew, transformed by
    // the drag as well.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    if (m_translating && PL_Keyboard::Flags(true).IsShiftPressed())
        DrawTranslationLine(ops, m_pressWorld, m_currentWorld);
    if (cameraView) {
        VS_Vector pivot = GetWorldPivot();
        DrawPivotPoint(ops, pivot);
    }
    ops.SetModelMatrix(saved);
}

// The point is read in the space of the model matrix set at the time: box coordinates for scale
// and skew handles, world coordinates for the rotation zones, which are drawn under identity.
void SP_CanvasTransformTool::DrawHandle(CGraphicOps& ops, VS_Vector& point, int id, double angle, double size)
{
    HandleScope scope(ops, id);
    if (pickingPass(ops))
        m_command->SetDefaultColor(Builder(ops), ops);
    // Tool 3 draws black squares outlined white, tool 2 the reverse.
    const VS_RGBA fill = ops.ApplyColor(m_static ? kBlack : kWhite);
    // Colours are applied after the scope has opened, so in the picking pass they are asked for
    // while this handle is the current pickable object.
    const VS_RGBA border = ops.ApplyColor(m_static ? kWhite : kBlack);
    VU_RendUtils::DrawFixedSizeFilledSquare(ops, point, -angle, border, fill, size);
}

// Places a handle at each corner and edge middle. For left 0, right 10, top 6, bottom 2 the
// middles are x 5 and y 4, so the left handle sits at (0, 4). Depth is 0 here because the model
// matrix already carries the box depth.
void SP_CanvasTransformTool::DrawScaleHandles(CGraphicOps& ops, CDRect& rect)
{
    const double midX = (rect.left + rect.right) / 2.0;
    const double midY = (rect.top + rect.bottom) / 2.0;
    struct Spot {
        double x, y;
        int id;
    };
    // Opposite handles share an id, so a picked id tells the kind of scaling but not which side
    // was grabbed.
    const Spot spots[8] = {{rect.left, midY, kScaleHorizontal},      {rect.right, midY, kScaleHorizontal},
                           {midX, rect.top, kScaleVertical},         {midX, rect.bottom, kScaleVertical},
                           {rect.left, rect.top, kScaleDiagonalDown}, {rect.left, rect.bottom, kScaleDiagonalUp},
                           {rect.right, rect.top, kScaleDiagonalUp},  {rect.right, rect.bottom, kScaleDiagonalDown}};
    for (const Spot& s : spots) {
        VS_Vector p(float(s.x), float(s.y), 0.0f);
        DrawHandle(ops, p, s.id, m_dragAngle, kHandleSize);
    }
}

// The squares sit at the same edge middles as four of the scale handles, which is why DrawWidgets
// shows one set or the other. The top and bottom edges skew horizontally, the left and right edges
// vertically.
void SP_CanvasTransformTool::DrawSkewHandles(CGraphicOps& ops, CDRect& rect, bool visible)
{
    const double midX = (rect.left + rect.right) / 2.0;
    const double midY = (rect.top + rect.bottom) / 2.0;
    if (visible) {
        VS_Vector top(float(midX), float(rect.top), 0.0f), bottom(float(midX), float(rect.bottom), 0.0f);
        VS_Vector left(float(rect.left), float(midY), 0.0f), right(float(rect.right), float(midY), 0.0f);
        DrawHandle(ops, top, kSkewHorizontal, m_dragAngle, kHandleSize);
        DrawHandle(ops, bottom, kSkewHorizontal, m_dragAngle, kHandleSize);
        DrawHandle(ops, left, kSkewVertical, m_dragAngle, kHandleSize);
        DrawHandle(ops, right, kSkewVertical, m_dragAngle, kHandleSize);
    }
    if (!pickingPass(ops))
        return;
    // Each edge is pickable 15 units to either side, except 20 units at its
    // ends and about its middle, where the scale handles sit.
    const double hw = std::trunc(std::abs(rect.Width() / 2.0));
    // Half sizes are taken without sign and cut to whole units: a height of 121 gives 60.
    const double hh = std::trunc(std::abs(rect.Height() / 2.0));
    // Two strips per edge. With left 0 and right 200, hw is 100 and the strips run from 20 to 80
    // and from 120 to 180.
    for (double y : {rect.top, rect.bottom}) {
        CDRect a(rect.left + 20, y + 15, rect.left + hw - 20, y - 15);
        CDRect b(rect.left + hw + 20, y + 15, rect.right - 20, y - 15);
        DrawSideSkewHandle(ops, a, kSkewHorizontal);
        DrawSideSkewHandle(ops, b, kSkewHorizontal);
    }
    // The same along the sides, going down from top. With top 120 and bottom 0, hh is 60 and the
    // strips run from 100 to 80 and from 40 to 20.
    for (double x : {rect.right, rect.left}) {
        CDRect a(x - 15, rect.top - 20, x + 15, rect.top - hh + 20);
        CDRect b(x - 15, rect.top - hh - 20, x + 15, rect.bottom + 20);
        DrawSideSkewHandle(ops, a, kSkewVertical);
        DrawSideSkewHandle(ops, b, kSkewVertical);
    }
}

void SP_CanvasTransformTool::DrawSideSkewHandle(CGraphicOps& ops, CDRect& rect, int id)
{
    if (!pickingPass(ops))
        return;
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas)
        return;
    HandleScope scope(ops, id);
    m_command->SetDefaultColor(Builder(ops), ops);
    const VS_RGBA fill = ops.ApplyColor(m_static ? kBlack : kWhite);
    const VS_RGBA border = ops.ApplyColor(m_static ? kWhite : kBlack);
    // Filled, unlike the box outline, so the whole strip responds to the pointer and not just its
    // border.
    VU_RendUtils::DrawRectangle(ops, canvas, rect, true, fill, true, border, 1);
}

// Must be called while the box's model matrix is still set, since it reads that matrix from ops.
// The centres it returns are world points, to be drawn under identity.
void SP_CanvasTransformTool::GetRotationZoneCentres(CGraphicOps& ops, const CDRect& rect, VS_Vector centres[4])
{
    const VS_Matrix m = ops.GetModelMatrix();
    struct Corner {
        double x, y;
        int ox, oy;
    };
    const Corner corners[4] = {{rect.left, rect.top, -kZonePixels, kZonePixels},
                               {rect.right, rect.top, kZonePixels, kZonePixels},
                               {rect.right, rect.bottom, kZonePixels, -kZonePixels},
                               {rect.left, rect.bottom, -kZonePixels, -kZonePixels}};
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        const VS_Vector at = m.TransformVector(VS_Vector(float(c.x), float(c.y), 0.0f));
        // The offset serves twice: as box units here, where just its direction matters, and as
        // pixels below, where it gives the length. The zones thus follow a turned box yet keep
        // their distance on screen.
        const VS_Vector towards = m.TransformVector(VS_Vector(float(c.x + c.ox), float(c.y + c.oy), 0.0f));
        VS_Vector pixels;
        VU_RendUtils::ScreenSizeToWorld(ops, at, c.ox, c.oy, pixels);
        const float length = pixels.Magnitude();
        // Under identity, with a pixel 0.5 units wide, the corner (10, 6) and offset (12, 12) give
        // a length of about 8.49 along (0.707, 0.707), so the centre is (16, 12). If the matrix
        // flattens the direction to nothing, the centre falls on the corner.
        centres[i] = at + Unit(towards - at) * length;
    }
}

// Draws an arm from the middle of the right edge with a round knob at its end. In the picking pass
// it adds a large square outside each corner under the same handle id, so dragging there rotates
// too.
void SP_CanvasTransformTool::DrawRotationHandle(CGraphicOps& ops, CDRect& rect)
{
    const VS_Matrix m = ops.GetModelMatrix();
    const double midY = (rect.top + rect.bottom) / 2.0;
    const VS_Vector a = m.TransformVector(VS_Vector(float(rect.right), float(midY), 0.0f));
    const VS_Vector along = m.TransformVector(VS_Vector(float(rect.right + kArmUnits), float(midY), 0.0f));
    VS_Vector arm;
    VU_RendUtils::ScreenSizeToWorld(ops, a, kArmPixels, 0, arm);
    // With right 100, midY 50 and a pixel 0.5 units wide, the arm is 20 units long and the knob
    // lands at (120, 50).
    const VS_Vector e = a + Unit(along - a) * arm.Magnitude();
    VS_Vector zones[4];
    const bool picking = pickingPass(ops);
    if (picking)
        GetRotationZoneCentres(ops, rect, zones);
    // From here on the points are world positions. The zone centres had to be computed before
    // this, while the box's matrix was in place.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    VU_RendUtils::DrawLine(ops, VS_RendPart::VisualCanvas(ops), a, e, kBlack);
    if (picking)
        for (VS_Vector& zone : zones)
            DrawHandle(ops, zone, kRotation, m_dragAngle, kRotationZoneSize);
    {
        // The scope covers the knob alone; the arm line above is drawn outside any handle.
        HandleScope scope(ops, kRotation);
        if (picking)
            m_command->SetDefaultColor(Builder(ops), ops);
        VU_RendUtils::DrawFixedSizeFilledCircle(ops, e, ops.ApplyColor(kBlack), ops.ApplyColor(kWhite), kKnobSize);
    }
    // DrawWidgets draws the scale handles next and relies on the box's matrix being back.
    ops.SetModelMatrix(m);
}

// Expects a world position and an identity model matrix, as DrawWidgets arranges.
void SP_CanvasTransformTool::DrawPivotPoint(CGraphicOps& ops, VS_Vector& pivot)
{
    const bool picking = pickingPass(ops);
    HandleScope scope(ops, kPivot);
    if (picking)
        m_command->SetDefaultColor(Builder(ops), ops);
    SP_RendUtils::DrawPivotPoint(ops, pivot, ops.ApplyColor(kPivotBlue), 5, picking);
}

// ---------------------------------------------------------------- cursors

int SP_CanvasTransformTool::GetCameraHoverCursor() { return kDragCursor; }
// GetCursor hands this tool to the picked object's GetHoverCursor; these are the tool's answers by
// kind of object, and none of them looks at its argument.
int SP_CanvasTransformTool::GetPegHoverCursor(bool) { return kDragCursor; }
int SP_CanvasTransformTool::GetDrawingHoverCursor(AS_BaseLevelElement*) { return kDragCursor; }
int SP_CanvasTransformTool::GetLinkHoverCursor() { return kDragCursor; }
int SP_CanvasTransformTool::GetFramePointHoverCursor(int) { return kDragCursor; }
int SP_CanvasTransformTool::GetSplinePointHoverCursor(int) { return kDragCursor; }
int SP_CanvasTransformTool::GetEffectHoverCursor() { return kArrowCursor; }

namespace {

// Shared by hovering and dragging, so a handle keeps its cursor when it is pressed. Skew handles
// borrow the scale cursor of the direction they move in. The field of view gets a resize cursor in
// tool 3 alone, and unlisted ids get the arrow.
int HandleCursor(int handle, bool isStatic)
{
    switch (handle) {
    case SP_CanvasTransformTool::kCameraFOV:
        return isStatic ? SP_CanvasTransformTool::kHorizontalResizeCursor : SP_CanvasTransformTool::kArrowCursor;
    case SP_CanvasTransformTool::kPivot:
        return SP_CanvasTransformTool::kDragCursor;
    case SP_CanvasTransformTool::kRotation:
        return SP_CanvasTransformTool::kRotateCursor;
    case SP_CanvasTransformTool::kScaleVertical:
    case SP_CanvasTransformTool::kSkewVertical:
        return SP_CanvasTransformTool::kResize90Cursor;
    case SP_CanvasTransformTool::kScaleHorizontal:
    case SP_CanvasTransformTool::kSkewHorizontal:
        return SP_CanvasTransformTool::kResize0Cursor;
    case SP_CanvasTransformTool::kScaleDiagonalUp:
        return SP_CanvasTransformTool::kResize45Cursor;
    case SP_CanvasTransformTool::kScaleDiagonalDown:
        return SP_CanvasTransformTool::kResizeMinus45Cursor;
    default:
        return SP_CanvasTransformTool::kArrowCursor;
    }
}

} // namespace

int SP_CanvasTransformTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    if (!InInteractiveMode())
        return kArrowCursor;
    // A gesture without a handle is either a move, shown by the drag cursor, or an arrow key
    // nudge, which leaves the arrow.
    if (m_selectedHandle == kNoHandle)
        return m_nudgeActive ? kArrowCursor : kDragCursor;
    return HandleCursor(m_selectedHandle, m_static);
}

int SP_CanvasTransformTool::GetCursor(SP_ToolContext&, SP_PickableObject* picked)
{
    if (!picked)
        return kArrowCursor;
    // Handles are settled first, before any question of selection, because they belong to the tool
    // and have no level.
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return HandleCursor(handle->GetHandle(), m_static);
    AS_DopeSheetLevelObj* level = nullptr;
    if (auto* object = dynamic_cast<SP_PickableLevelObj*>(picked))
        level = object->GetLevelObj();
    else if (auto* frame = dynamic_cast<SP_PickableFramePointObj*>(picked))
        level = frame->GetPeg();
    else if (auto* spline = dynamic_cast<SP_PickableSplinePointObj*>(picked))
        level = spline->GetPeg();
    if (!level)
        return kArrowCursor;
    // Shift is passed as the extend argument, so the cursor foretells what a click with the
    // present keys would do.
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    // Without a composition order the index falls back to -1 in the current selection group.
    const AS_COVisIdx v = order ? order->GetVisIdxFromLevelId(cursor.GetSelectionGroup(), level->GetLevelId())
                                : AS_COVisIdx(cursor.GetSelectionGroup(), -1);
    if (cursor.IsLevelSelected(v)) {
        if (IsValidForSelection(level, shift) && !m_bandPending)
            return picked->GetHoverCursor(this);
        return kArrowCursor;
    }
    // An object below a selected parent gets its hover cursor without a validity check of its own.
    // While a band is pending this is skipped, and the level is judged as a candidate for
    // selection instead.
    if (cursor.HasSelectedParent(v) && !m_bandPending)
        return picked->GetHoverCursor(this);
    return IsValidForSelection(level, shift) ? kSelectCursor : kArrowCursor;
}
