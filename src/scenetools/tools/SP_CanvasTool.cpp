/*
 * Supplies what a scene tool does when it overrides nothing, plus the drag constraints and
 * arrow-key offsets that tools share. The selecting defaults write to the global cell iterator
 * first and notify afterwards, so observers read the new state. The picked-object calls funnel
 * into SetSelectedPeg or SetEmptySelection through virtual calls, so a tool that overrides one of
 * those also changes the paths that lead to it. The constraint helpers measure angles in x and y
 * and share TurnedTo, which keeps the drag's length and replaces its direction.
 */
#include "scenetools/tools/SP_CanvasTool.h"

#include "canvas/VS_RenderContext.h"
#include "core/geometry/VS_RGBA.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/SPO_Settings.h"
#include "render/VL_ViewType.h"
#include "render/VU_Shapes.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <QCursor>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Red 64, green 128, blue 255 as a colour word (red in the low byte).
constexpr unsigned long kTranslationLineColour = 64ul | (128ul << 8) | (255ul << 16);
constexpr double kTranslationDotDiameter = 6.0;

// The end point from `from` along (x, y) turned to the direction, keeping
// the length of the drag in x and y and the z of `from`.
VS_Vector TurnedTo(const VS_Vector& from, double length, double dirX, double dirY)
{
    // The direction may have any length, since it is divided by its own norm here.
    const double norm = std::sqrt(dirX * dirX + dirY * dirY);
    // A null direction names no line, so the constrained drag shrinks to its start point.
    if (norm == 0.0)
        return from;
    // From (10, 0) with length 5 and direction (0, 2), the unit direction is (0, 1) and the result
    // is (10, 5).
    return VS_Vector(static_cast<float>(from.x + dirX / norm * length),
                     static_cast<float>(from.y + dirY / norm * length), from.z);
}

// The angle in degrees between (x, y) and a direction; 0 for a null vector.
double AngleBetween(double x, double y, double dirX, double dirY)
{
    const double a = std::sqrt(x * x + y * y);
    const double b = std::sqrt(dirX * dirX + dirY * dirY);
    // This guards the division below. A null drag therefore measures 0 against an axis and against
    // its opposite alike.
    if (a == 0.0 || b == 0.0)
        return 0.0;
    double cosine = (x * dirX + y * dirY) / (a * b);
    // Rounding can push the quotient of two parallel vectors slightly past 1, where acos would
    // return NaN.
    cosine = std::max(-1.0, std::min(1.0, cosine));
    return std::acos(cosine) * kDegreesPerRadian;
}

} // namespace

SP_CanvasTool::SP_CanvasTool() = default;
SP_CanvasTool::~SP_CanvasTool() = default;

void SP_CanvasTool::OnEnterTool() {}
void SP_CanvasTool::OnExitTool() {}
void SP_CanvasTool::OnEnterOverride() {}
void SP_CanvasTool::OnExitOverride() {}
void SP_CanvasTool::Refresh(SP_ToolContext&, bool) {}

int SP_CanvasTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return RM_CursorManagerInterface::kArrow;
}

int SP_CanvasTool::GetCursor(SP_ToolContext& context, SP_PickableObject*)
{
    // The call carries no pointer position, so it is read from the system; without a view or
    // window the default point is passed on.
    UT_Point at;
    const CSceneViewInterface* view = context.m_toolManager ? context.m_toolManager->GetCurrentView() : nullptr;
    if (QWidget* widget = view ? const_cast<CSceneViewInterface*>(view)->GetWindowWidget() : nullptr) {
        // QCursor::pos is in screen coordinates, while tools expect points relative to the view's
        // window.
        const QPoint p = widget->mapFromGlobal(QCursor::pos());
        at = UT_Point(p.x(), p.y());
    }
    return GetInteractiveCursor(context, at);
}

bool SP_CanvasTool::OnKeyUp(SP_ToolContext&, PL_Keyboard::Key)
{
    return false;
}

void SP_CanvasTool::Draw(CGraphicOps&) {}

void SP_CanvasTool::SetSettingsMgr(SPO_SettingsMgr* settings)
{
    m_settings = settings;
}

void SP_CanvasTool::SetSelectedHandle(int) {}
void SP_CanvasTool::SetSelectedCamera(AS_CameraLevelObj*) {}

void SP_CanvasTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    AS_GlobalCellIteratorObservable.SetSelection(peg);
    NotifyForNewSelection();
}

void SP_CanvasTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    // A null element skips this branch and reaches the plain selection below as a null level.
    if (element && m_settings && m_settings->IsPegOnlyMode()) {
        const AS_CompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        AS_DopeSheetLevelObj* parent = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (parent)
            SetSelectedPeg(parent);
        else
            SetEmptySelection();
        // Both calls above have already notified, so falling through would overwrite the selection
        // and announce it twice.
        return;
    }
    AS_GlobalCellIteratorObservable.SetSelection(static_cast<AS_DopeSheetLevelObj*>(element));
    NotifyForNewSelection();
}

void SP_CanvasTool::SetSelectedEffectLevel(AS_EffectLevel*) {}

void SP_CanvasTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int)
{
    // The frame is dropped: picking a point on a path counts as picking the peg that owns it.
    SetSelectedPeg(peg);
}

void SP_CanvasTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int)
{
    SetSelectedPeg(peg);
}

void SP_CanvasTool::SetSelectedGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) {}

int SP_CanvasTool::GetHandleHoverCursor(int) { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetCameraHoverCursor() { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetPegHoverCursor(bool) { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetDrawingHoverCursor(AS_BaseLevelElement*) { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetLinkHoverCursor() { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetFramePointHoverCursor(int) { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetSplinePointHoverCursor(int) { return RM_CursorManagerInterface::kArrow; }
int SP_CanvasTool::GetEffectHoverCursor() { return RM_CursorManagerInterface::kArrow; }

bool SP_CanvasTool::GetDrawMotionPoints()
{
    return false;
}

void SP_CanvasTool::NotifyForNewSelection()
{
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
}

void SP_CanvasTool::SetEmptySelection()
{
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    NotifyForNewSelection();
}

void SP_CanvasTool::GetPasteSpecs(SP_SplinePointPasteSpec& spec)
{
    spec.Clear();
}

bool SP_CanvasTool::CanPerformPastePoint()
{
    return false;
}

bool SP_CanvasTool::PerformPastePoint(SP_ToolContext&, const SP_SplinePointClipboardInfo&, bool,
                                      SP_SplinePointPasteSpec&)
{
    return false;
}

// ---------------------------------------------------------------- shared helpers

void SP_CanvasTool::DrawTranslationLine(CGraphicOps& ops, VS_Vector& from, VS_Vector& to)
{
    // The line goes first so that the dots are painted over its ends.
    VU_RendUtils::DrawLine(ops, VS_RendPart::VisualCanvas(ops), from, to, kTranslationLineColour);
    const VS_RGBA blue(64, 128, 255, 255);
    const VS_RGBA white(255, 255, 255, 255);
    VU_RendUtils::DrawFixedSizeFilledCircle(ops, from, blue, white, kTranslationDotDiameter);
    VU_RendUtils::DrawFixedSizeFilledCircle(ops, to, blue, white, kTranslationDotDiameter);
}

VS_Vector SP_CanvasTool::ConstraintLineAt15degrees(const VS_Vector& from, const VS_Vector& to) const
{
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx) * kDegreesPerRadian;
    // Adding a half before floor rounds to the nearest step on both sides of zero: 37 degrees
    // gives floor(2.97) = 2 and so 30, and -37 gives floor(-1.97) = -2 and so -30. A drag exactly
    // halfway goes up, 7.5 to 15.
    const double snapped = std::floor(angle / 15.0 + 0.5) * 15.0 / kDegreesPerRadian;
    return TurnedTo(from, length, std::cos(snapped), std::sin(snapped));
}

VS_Vector SP_CanvasTool::ConstraintLineOnAxes(const VS_Vector& firstAxis, const VS_Vector& secondAxis,
                                              const VS_Vector& from, const VS_Vector& to) const
{
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Each axis is tried in both directions. With axes (1, 0) and (0, 1), a drag of (3, -4)
    // measures about 53 and 127 degrees, then 143 and 37; the second pair holds the smallest angle
    // and its negative direction wins, so the drag becomes (0, -5).
    const double a1 = AngleBetween(dx, dy, firstAxis.x, firstAxis.y);
    const double a1n = AngleBetween(dx, dy, -firstAxis.x, -firstAxis.y);
    const double a2 = AngleBetween(dx, dy, secondAxis.x, secondAxis.y);
    const double a2n = AngleBetween(dx, dy, -secondAxis.x, -secondAxis.y);
    // A tie between the pairs goes to the second; within a pair the
    // positive direction must be strictly nearer.
    if (std::min(a2, a2n) > std::min(a1, a1n)) {
        if (a1 < a1n)
            return TurnedTo(from, length, firstAxis.x, firstAxis.y);
        return TurnedTo(from, length, -firstAxis.x, -firstAxis.y);
    }
    if (a2 < a2n)
        return TurnedTo(from, length, secondAxis.x, secondAxis.y);
    return TurnedTo(from, length, -secondAxis.x, -secondAxis.y);
}

VS_Vector SP_CanvasTool::ConstraintLineOnAxis(const VS_Vector& axis, const VS_Vector& from, const VS_Vector& to) const
{
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Whole degrees: fractions dropped.
    const int positive = static_cast<int>(AngleBetween(dx, dy, axis.x, axis.y));
    const int negative = static_cast<int>(AngleBetween(dx, dy, -axis.x, -axis.y));
    // A drag at right angles to the axis measures the same both ways and goes to the opposite
    // direction.
    if (positive < negative)
        return TurnedTo(from, length, axis.x, axis.y);
    return TurnedTo(from, length, -axis.x, -axis.y);
}

bool SP_CanvasTool::ArrowKeyOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy, double& dx,
                                  double& dz)
{
    // Clearing all three first means a branch need set just its own axis, and a false return
    // leaves zeros.
    dx = dy = dz = 0.0;
    const bool up = key.upArrowKey(), down = key.downArrowKey();
    const bool right = key.rightArrowKey(), left = key.leftArrowKey();
    switch (viewType) {
    // Alt turns Up and Down into depth moves and ignores Left and Right. With a step of 5, Up
    // gives dy = 5 and Alt+Up gives dz = -5.
    case VL_ViewType::CameraView:
        if (up)
            (alt ? dz : dy) = alt ? -step : step;
        else if (down)
            (alt ? dz : dy) = alt ? step : -step;
        else if (right)
            dx = step;
        else if (left)
            dx = -step;
        else
            return false;
        return true;
    // The horizontal arrows run along z in this view: Right lowers z and Left raises it.
    case VL_ViewType::SideView:
        if (up)
            dy = step;
        else if (down)
            dy = -step;
        else if (right)
            dz = -step;
        else if (left)
            dz = step;
        else
            return false;
        return true;
    // Up lowers z here, the same sense as Alt+Up in the camera view; y cannot be nudged from
    // above.
    case VL_ViewType::TopView:
        if (up)
            dz = -step;
        else if (down)
            dz = step;
        else if (right)
            dx = step;
        else if (left)
            dx = -step;
        else
            return false;
        return true;
    default:
        return false;
    }
}
