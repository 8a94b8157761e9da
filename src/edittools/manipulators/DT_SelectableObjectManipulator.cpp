/*
 * Lets the user move, scale or rotate a selection box by its handles and turns the drag into one
 * model-space matrix. A press goes through GeometricPicking, which chooses the handle and mode,
 * and then OnButtonDown, which falls back to a move when no mode is set; each OnMouseMove rebuilds
 * the matrix from the press point, and OnButtonUp returns to idle. The frame lives in device
 * pixels with y down or, in page mode, in model units with y up, and hit testing, drawing and
 * scaling all have to follow that choice. Snapping corrects the pointer before the final matrix is
 * made, and its stored result later feeds the guide drawing.
 */
#include "edittools/manipulators/DT_SelectableObjectManipulator.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The context string is part of the key for the translation lookup; changing it would lose the
// existing translations of these texts.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_SelectableObjectManipulator", text));
}

// Both ends are excluded, so bands that share a border do not overlap and a value exactly on the
// border belongs to neither.
bool Inside(double v, double lo, double hi) { return v > lo && v < hi; }

VS_Vector Vertex(const GR_Point2d& p) { return VS_Vector(float(p.x), float(p.y), 0.0f); }

GR_Point2d ToDevice(const CGraphicOps& ops, const GR_Point2d& model)
{
    GR_Point2d out;
    ops.ModelToDevice(model, out);
    return out;
}

GR_Point2d ToModel(const CGraphicOps& ops, const GR_Point2d& device)
{
    GR_Point2d out;
    ops.DeviceToModel(device, out);
    return out;
}

GR_Point2d ToModel(const CGraphicOps& ops, const UT_Point& device)
{
    GR_Point2d out;
    ops.DeviceToModel(device, out);
    return out;
}

// The rotation of square marks: none on a screen-aligned frame; in
// page-element mode the view's rotation minus a half turn.
double BaseAngle(const CGraphicOps& ops, bool pageMode)
{
    return pageMode ? DT_SelectableObjectManipulator::GetViewRotation(ops) - kPi : 0.0;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }

void Polyline(CGraphicOps& ops, const GR_Point2d* points, int count, bool closed, const VS_RGBA& colour,
              float width)
{
    // Without a canvas, or with fewer than two points, nothing is drawn, so callers need no check
    // of their own.
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || count < 2)
        return;
    canvas->SetLineWidth(width);
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    for (int i = 0; i < count; ++i)
        canvas->AddVertice(Vertex(points[i]));
    // The shape is closed by repeating the first point as one more vertex.
    if (closed)
        canvas->AddVertice(Vertex(points[0]));
    canvas->EndObject();
}

void OutlineBox(CGraphicOps& ops, const GR_Box2d& box, const VS_RGBA& colour)
{
    if (box.IsEmpty())
        return;
    const GR_Point2d& lo = box.GetMin();
    const GR_Point2d& hi = box.GetMax();
    // The corners run round the box, not in reading order; otherwise the outline would cross
    // itself.
    const GR_Point2d corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    Polyline(ops, corners, 4, true, colour, 1.0f);
}

// An empty box has no usable centre, so a default point stands in for it.
GR_Point2d Centre(const GR_Box2d& box) { return box.IsEmpty() ? GR_Point2d() : box.GetCenter(); }

}  // namespace

const VS_RGBA DT_SelectableObjectManipulator::kFrameBlue(64, 128, 255, 255);
const VS_RGBA DT_SelectableObjectManipulator::kFrameWhite(255, 255, 255, 255);
// The guides and markers use alpha 120 of 255, a little under half, so the art under them stays
// visible. The frame colours above are opaque.
const VS_RGBA DT_SelectableObjectManipulator::kGuideGrey(200, 200, 200, 120);
const VS_RGBA DT_SelectableObjectManipulator::kGuideBlue(64, 128, 255, 120);
const VS_RGBA DT_SelectableObjectManipulator::kMarkerFill(255, 255, 255, 120);
const VS_RGBA DT_SelectableObjectManipulator::kMarkerOutline(255, 0, 0, 120);

// ---- ContourCanvasObj --------------------------------------------------------

DT_SelectableObjectManipulator::ContourCanvasObj::ContourCanvasObj(const GR_Box2d& box,
                                                                   const GR_Vector2d& pivotOffset, bool pivotOnly,
                                                                   bool inverted, bool pageMode)
    : m_box(box), m_pivotOffset(pivotOffset), m_pivotOnly(pivotOnly), m_inverted(inverted), m_pageMode(pageMode)
{
}

// Gives the frame that is both drawn and hit-tested: the selection box enlarged for the current
// view, in model units in page mode and in device pixels otherwise. An empty selection leaves the
// result empty, which callers use as the sign to stop.
void DT_SelectableObjectManipulator::ContourCanvasObj::ComputeBox(GR_Box2d& out, const CGraphicOps& ops) const
{
    out.SetEmpty();
    if (m_box.IsEmpty())
        return;
    const GR_Box2d enlarged = DT_SelectionManipulator::GetApropriateBoundingBox(ops, m_box);
    if (m_pageMode)
        out = enlarged;
    else
        ops.ModelToDevice(enlarged, out);
}

// The corners always come out in model coordinates, ready for drawing. Outside page mode each
// corner is converted by itself, because under a rotated view a screen-aligned frame is a tilted
// rectangle in the model. The box must not be empty; both callers check that first.
void DT_SelectableObjectManipulator::ContourCanvasObj::ComputeCorners(GR_Point2d corners[4],
                                                                      const CGraphicOps& ops) const
{
    GR_Box2d frame;
    ComputeBox(frame, ops);
    const GR_Point2d& lo = frame.GetMin();
    const GR_Point2d& hi = frame.GetMax();
    const GR_Point2d own[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i)
        corners[i] = m_pageMode ? own[i] : ToModel(ops, own[i]);
}

void DT_SelectableObjectManipulator::ContourCanvasObj::DrawOnlyBox(CGraphicOps& ops, const VS_RGBA& colour,
                                                                   int width)
{
    // An object made for the pivot alone has no frame to show.
    if (m_pivotOnly || m_box.IsEmpty())
        return;
    GR_Point2d corners[4];
    ComputeCorners(corners, ops);
    Polyline(ops, corners, 4, true, colour, float(width));
}

void DT_SelectableObjectManipulator::ContourCanvasObj::Draw(CGraphicOps& ops)
{
    if (m_box.IsEmpty())
        return;
    // Inverting swaps fill and outline on the handles and the pivot; the frame lines and the stem
    // stay blue.
    const VS_RGBA fill = m_inverted ? kFrameBlue : kFrameWhite;
    const VS_RGBA outline = m_inverted ? kFrameWhite : kFrameBlue;
    // The pivot is measured from the centre of the selection box itself, not from that of the
    // enlarged frame.
    const GR_Point2d pivot = m_box.GetCenter() + m_pivotOffset;
    if (m_pivotOnly) {
        VU_RendUtils::DrawFixedSizeFilledCircle(ops, Vertex(pivot), outline, fill, kCircleDiameter);
        return;
    }

    GR_Box2d frame;
    ComputeBox(frame, ops);
    GR_Point2d corners[4];
    ComputeCorners(corners, ops);
    Polyline(ops, corners, 4, true, kFrameBlue, 1.0f);

    // The rotation handle's stem, outward along the frame's x axis.
    const double cy = (frame.GetMin().y + frame.GetMax().y) * 0.5;
    const double cx = (frame.GetMin().x + frame.GetMax().x) * 0.5;
    const GR_Point2d rightMiddle(frame.GetMax().x, cy);
    GR_Point2d stem[2];
    if (m_pageMode) {
        stem[0] = rightMiddle;
        // The stem length is given in pixels. Page mode converts that length to model units, and
        // the other mode adds it in device space before converting the point; either way the stem
        // keeps its size on screen at any zoom.
        stem[1] = GR_Point2d(rightMiddle.x + ops.DeviceToModel(kRotationStem), cy);
    } else {
        stem[0] = ToModel(ops, rightMiddle);
        stem[1] = ToModel(ops, GR_Point2d(rightMiddle.x + kRotationStem, cy));
    }
    Polyline(ops, stem, 2, false, kFrameBlue, 1.0f);
    VU_RendUtils::DrawFixedSizeFilledCircle(ops, Vertex(stem[1]), outline, fill, kCircleDiameter);

    // Square handles at the corners and the edge middles.
    const double angle = Degrees(BaseAngle(ops, m_pageMode));
    // The three x and three y values span a grid of nine points, and leaving out the middle gives
    // the eight handles.
    const double xs[3] = {frame.GetMin().x, cx, frame.GetMax().x};
    const double ys[3] = {frame.GetMin().y, cy, frame.GetMax().y};
    for (double x : xs) {
        for (double y : ys) {
            // Exact comparison works here because the middle entries of both arrays are plain
            // copies of cx and cy.
            if (x == cx && y == cy)
                continue;
            const GR_Point2d own(x, y);
            const GR_Point2d at = m_pageMode ? own : ToModel(ops, own);
            VU_RendUtils::DrawFixedSizeFilledSquare(ops, Vertex(at), angle, outline, fill, kHandleSide);
        }
    }

    // Drawn last, so that a pivot dragged onto a handle stays visible on top of it.
    VU_RendUtils::DrawFixedSizeFilledCircle(ops, Vertex(pivot), outline, fill, kCircleDiameter);
}

// ---- LineCanvasObj -----------------------------------------------------------

void DT_SelectableObjectManipulator::LineCanvasObj::Draw(CGraphicOps& ops) { Draw(ops, kFrameBlue, 1); }

void DT_SelectableObjectManipulator::LineCanvasObj::Draw(CGraphicOps& ops, const VS_RGBA& colour, int width)
{
    const GR_Point2d points[2] = {m_from, m_to};
    Polyline(ops, points, 2, false, colour, float(width));
}

// ---- the manipulator -----------------------------------------------------------

DT_SelectableObjectManipulator::DT_SelectableObjectManipulator() = default;
DT_SelectableObjectManipulator::~DT_SelectableObjectManipulator() = default;

GR_Point2d DT_SelectableObjectManipulator::TransformPoint(const GR_Point2d& p) const { return m_matrix.Transform(p); }

PL_Keyboard::Flags DT_SelectableObjectManipulator::CurrentKeys() const { return PL_Keyboard::Flags(true); }

// The angle of the model's x axis on the screen. Taking the difference of two mapped points
// removes the view's translation. An unrotated view gives 0; since device y runs down, a view that
// turns the x axis straight down the screen gives a positive quarter turn.
double DT_SelectableObjectManipulator::GetViewRotation(const CGraphicOps& ops)
{
    const GR_Point2d o = ToDevice(ops, GR_Point2d(0.0, 0.0));
    const GR_Point2d x = ToDevice(ops, GR_Point2d(1.0, 0.0));
    const double dx = x.x - o.x, dy = x.y - o.y;
    // Both points fall together when the view collapses the axis; there is no direction then, and
    // 0 is returned.
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    return std::atan2(dy, dx);
}

void DT_SelectableObjectManipulator::GetSelectionRect(const GR_Box2d& selectionBox, CGraphicOps& ops, GR_Box2d& out,
                                                      bool pageMode)
{
    // The frame comes from the same ComputeBox that drawing uses, so the areas that react to the
    // pointer match the handles on screen.
    ContourCanvasObj(selectionBox, GR_Vector2d(), false, false, pageMode).ComputeBox(out, ops);
}

// Names the handle under the pointer and gives the cursor's angle for it. The tests run in a fixed
// order, and the first match wins: pivot, the rotation zones outside the corners, the handles on
// the left, middle and right, and last the circle at the end of the stem.
unsigned DT_SelectableObjectManipulator::AnalyzePoint(const UT_Point& point, CGraphicOps& ops,
                                                      const GR_Box2d& selectionBox, const GR_Point2d& pivot,
                                                      bool pageMode, float& cursorAngle)
{
    GR_Box2d frame;
    GetSelectionRect(selectionBox, ops, frame, pageMode);
    double angle = BaseAngle(ops, pageMode);
    cursorAngle = float(angle);
    if (frame.IsEmpty())
        return kNoHandle;

    GR_Point2d p;
    GR_Point2d pv;
    double h, o, A;
    // The pointer, the pivot and the three distances must be in the same space as the frame: h is
    // half a handle, o the outer reach of the corner zones and A the stem length. In page mode the
    // half size does not fall below kHandleHalfSize model units when zoomed in. In device mode the
    // pointer is tested one pixel higher, so a pointer at y = 100 counts as 99.
    if (pageMode) {
        p = ToModel(ops, point);
        pv = pivot;
        h = std::max(ops.DeviceToModel(kHandleHalfSize), kHandleHalfSize);
        o = ops.DeviceToModel(kCornerReach) - h;
        A = ops.DeviceToModel(kRotationStem);
    } else {
        p = GR_Point2d(point.x, point.y - 1);
        pv = ToDevice(ops, pivot);
        h = kHandleHalfSize;
        o = kCornerReach - h;
        A = kRotationStem;
    }
    const double xmin = frame.GetMin().x, xmax = frame.GetMax().x;
    const double ymin = frame.GetMin().y, ymax = frame.GetMax().y;
    const double cx = (xmin + xmax) * 0.5, cy = (ymin + ymax) * 0.5;
    const double x = p.x, y = p.y;

    auto near = [h](double v, double at) { return Inside(v, at - h, at + h); };

    unsigned handle = kNoHandle;
    if (near(x, pv.x) && near(y, pv.y)) {
        // The pivot is tested first because it can be dragged onto any handle and must still be
        // possible to pick up there.
        handle = kPivotHandle;
    } else if ((Inside(x, xmin - o, xmin - h) && (Inside(y, ymin - o, ymin + h) || Inside(y, ymax - h, ymax + o))) ||
               (Inside(y, ymin - o, ymin - h) && (Inside(x, xmin - o, xmin + h) || Inside(x, xmax - h, xmax + o))) ||
               (Inside(x, xmax + h, xmax + o) && (Inside(y, ymin - o, ymin + h) || Inside(y, ymax - h, ymax + o))) ||
               (Inside(y, ymax + h, ymax + o) && (Inside(x, xmin - o, xmin + h) || Inside(x, xmax - h, xmax + o)))) {
        // Each corner has an L-shaped zone just outside its square. Taking h = 4 and o = 10 for a
        // corner at xmin = 100, ymin = 50, the point (93, 48) lies between 90 and 96 in x and
        // between 40 and 54 in y, so it rotates; (99, 48) is within the square and scales.
        handle = kRotationHandle;
    } else if (near(x, xmin)) {
        // The smaller y is the top of the frame in device space but the bottom in page mode, hence
        // the swapped names here and in the branches below. On a very narrow frame the left band
        // wins over the middle and right ones, even if no handle matches in y.
        if (near(y, ymin))
            handle = pageMode ? kBottomLeft : kTopLeft;
        else if (near(y, cy))
            handle = kMiddleLeft;
        else if (near(y, ymax))
            handle = pageMode ? kTopLeft : kBottomLeft;
    } else if (near(x, cx)) {
        if (near(y, ymin))
            handle = pageMode ? kBottomMiddle : kTopMiddle;
        else if (near(y, ymax))
            handle = pageMode ? kTopMiddle : kBottomMiddle;
    } else if (near(x, xmax)) {
        if (near(y, ymin))
            handle = pageMode ? kBottomRight : kTopRight;
        else if (near(y, cy))
            handle = kMiddleRight;
        else if (near(y, ymax))
            handle = pageMode ? kTopRight : kBottomRight;
    } else if (Inside(x, xmax + A - h, xmax + A + h) && near(y, cy)) {
        // The circle at the end of the stem, centred at the distance A to the right of the frame.
        handle = kRotationHandle;
    }

    // Turns the cursor along the direction of the scaling. From a base angle of 0, the top-left
    // and bottom-right corners give -45 degrees, the other two corners 45, and the top and bottom
    // handles 90; the side handles, the rotation zones and the pivot keep the base angle.
    switch (handle) {
    case kTopLeft:
    case kBottomRight:
        angle -= kPi / 4;
        break;
    case kBottomLeft:
    case kTopRight:
        angle += kPi / 4;
        break;
    case kTopMiddle:
    case kBottomMiddle:
        angle += kPi / 2;
        break;
    default:
        break;
    }
    cursorAngle = float(angle);
    return handle;
}

// Records the press and picks the mode from the handle that was hit. When it returns false the
// mode is left as it was, so an idle manipulator can still become a move in OnButtonDown.
bool DT_SelectableObjectManipulator::GeometricPicking(const UT_Point& point, CGraphicOps& ops,
                                                      const GR_Box2d& selectionBox)
{
    // The centre is kept from the press on, because the pivot offset is measured from it
    // throughout the drag while the previewed box moves.
    m_pressCenter = Centre(selectionBox);
    m_pressPoint = ToModel(ops, point);
    unsigned handle = kNoHandle;
    if (!selectionBox.IsEmpty()) {
        float angle = 0.0f;
        handle = AnalyzePoint(point, ops, selectionBox, m_pressCenter + m_pivotOffset, m_pageMode, angle);
    }
    m_handle = handle;
    switch (handle) {
    case kNoHandle:
        return false;
    case kTopLeft:
    case kBottomLeft:
    case kTopRight:
    case kBottomRight:
        m_mode = kScaleBoth;
        break;
    case kMiddleLeft:
    case kMiddleRight:
        m_mode = kScaleHorizontal;
        break;
    case kTopMiddle:
    case kBottomMiddle:
        m_mode = kScaleVertical;
        break;
    case kRotationHandle:
        m_mode = kRotate;
        break;
    default:
        // The pivot is the one handle left at this point.
        m_mode = kMovePivot;
        break;
    }
    // This must follow the switch, since the fixed point depends on both the mode and the handle.
    CalculatePivot(ops, selectionBox);
    return true;
}

// Sets the point that stays still during the drag. A rotation turns about the pivot, or about the
// box centre with Alt. A scaling holds the opposite side or corner of the frame, or the pivot with
// Alt. Other modes leave the fixed point untouched.
void DT_SelectableObjectManipulator::CalculatePivot(const CGraphicOps& ops, const GR_Box2d& selectionBox)
{
    const bool alt = CurrentKeys().IsAlternatePressed();
    const GR_Point2d pivot = m_pressCenter + m_pivotOffset;
    if (m_mode == kRotate) {
        m_fixedPoint = alt ? m_pressCenter : pivot;
        return;
    }
    if (m_mode != kScaleHorizontal && m_mode != kScaleVertical && m_mode != kScaleBoth)
        return;
    if (alt) {
        m_fixedPoint = pivot;
        return;
    }
    GR_Box2d frame;
    // The opposite point is taken on the enlarged frame that is drawn, not on the bare selection
    // box.
    ContourCanvasObj(selectionBox, GR_Vector2d(), false, false, m_pageMode).ComputeBox(frame, ops);
    if (frame.IsEmpty())
        return;
    // The frame's own space: device pixels (y down) or model units (y up).
    const double xmin = frame.GetMin().x, xmax = frame.GetMax().x;
    const double top = m_pageMode ? frame.GetMax().y : frame.GetMin().y;
    const double bottom = m_pageMode ? frame.GetMin().y : frame.GetMax().y;
    const double cx = (xmin + xmax) * 0.5, cy = (frame.GetMin().y + frame.GetMax().y) * 0.5;
    GR_Point2d fixed;
    bool found = true;
    // The fixed point lies across from the dragged handle. On a device frame with x from 100 to
    // 300 and y from 50 to 150, top is 50 and bottom 150, so dragging the top-left corner holds
    // (300, 150). In page mode the same numbers give top 150 and bottom 50, and the point is (300,
    // 50).
    switch (m_handle) {
    case kMiddleLeft: fixed = GR_Point2d(xmax, cy); break;
    case kMiddleRight: fixed = GR_Point2d(xmin, cy); break;
    case kTopMiddle: fixed = GR_Point2d(cx, bottom); break;
    case kBottomMiddle: fixed = GR_Point2d(cx, top); break;
    case kTopLeft: fixed = GR_Point2d(xmax, bottom); break;
    case kBottomLeft: fixed = GR_Point2d(xmax, top); break;
    case kTopRight: fixed = GR_Point2d(xmin, bottom); break;
    case kBottomRight: fixed = GR_Point2d(xmin, top); break;
    default: found = false; break;
    }
    // Kept in model coordinates in both modes, as the rotation and the scaling expect it.
    if (found)
        m_fixedPoint = m_pageMode ? fixed : ToModel(ops, fixed);
}

bool DT_SelectableObjectManipulator::OnButtonDown(const UT_Point& point, CCanvas&, const CGraphicOps& ops,
                                                  bool selectionEmpty)
{
    // A mode already chosen by GeometricPicking is kept. Only an idle manipulator starts a move,
    // and it then takes its press point here.
    if (m_mode == kIdle) {
        m_mode = kMove;
        m_pressPoint = ToModel(ops, point);
    }
    m_matrix.Identity();
    // With nothing selected no drag may start, so even a mode just chosen is dropped. The caller
    // learns this from the true result.
    if (selectionEmpty)
        m_mode = kIdle;
    return selectionEmpty;
}

void DT_SelectableObjectManipulator::OnMouseMove(const UT_Point& point, CCanvas&, const CGraphicOps& view,
                                                 const GR_Box2d& selectionBox, const GR_Rect2d& clientRect,
                                                 CGraphicOps& preview)
{
    // The preview is left untouched in these modes.
    if (m_mode == kIdle || m_mode == kRubberBand)
        return;
    // Done again at each move, so the choice made by Alt can change in the middle of a drag.
    CalculatePivot(view, selectionBox);
    const GR_Point2d pointer = ToModel(view, point);
    // The preview restarts from the plain view and the matrix is always measured from the press
    // point, so successive moves replace each other and do not add up.
    preview = view;
    switch (m_mode) {
    case kMove:
    case kCopy:
        ComputeTranslation(pointer, selectionBox, clientRect, preview);
        break;
    case kScaleHorizontal:
    case kScaleVertical:
    case kScaleBoth:
        ComputeScaling(view, pointer, selectionBox, preview);
        break;
    case kRotate:
        ComputeRotation(pointer, preview);
        break;
    case kMovePivot:
        DragPivotPoint(preview, pointer);
        break;
    default:
        break;
    }
}

// Keeps the stored matrix and the preview in step; each kind of drag ends here.
void DT_SelectableObjectManipulator::applyMatrix(CGraphicOps& preview, const GR_Matrix2x3& m)
{
    m_matrix = m;
    preview.TransformModel(m_matrix);
}

void DT_SelectableObjectManipulator::ComputeTranslation(const GR_Point2d& pointer, const GR_Box2d& selectionBox,
                                                        const GR_Rect2d& clientRect, CGraphicOps& preview)
{
    GR_Point2d p = pointer;
    if (m_clamp) {
        const double x0 = float(clientRect.first.x), x1 = float(clientRect.second.x);
        const double y0 = float(clientRect.first.y), y1 = float(clientRect.second.y);
        // The corners of the client rectangle may come in either order, while std::clamp needs the
        // lower bound first.
        p.x = std::clamp(p.x, std::min(x0, x1), std::max(x0, x1));
        p.y = std::clamp(p.y, std::min(y0, y1), std::max(y0, y1));
    }
    // The whole box is tested where the plain drag would put it, and the correction is then added
    // to the pointer. Pressed at x = 10 with the pointer at 32, the box is tested 22 units along;
    // an xCorrection of 3 moves the pointer to 35 and the final shift to 25. As this follows the
    // clamping, a snap may carry the pointer past the client rectangle.
    if (m_snapping && !selectionBox.IsEmpty()) {
        const GR_Vector2d shift = p - m_pressPoint;
        GR_Box2d moved;
        moved.SetPoints(selectionBox.GetMin() + shift, selectionBox.GetMax() + shift);
        m_snapData.Test(moved, GR_SnapData::AllSides, GR_SnapData::AllSides);
        m_snapResult = m_snapData.GetResult();
        if (m_snapResult.bHasHorizontalSnap())
            p.x += m_snapResult.xCorrection;
        if (m_snapResult.bHasVerticalSnap())
            p.y += m_snapResult.yCorrection;
    } else {
        // Clears the last result, so that no outdated guides are drawn.
        m_snapResult = GR_SnapData::Result();
    }
    applyMatrix(preview, GR_Matrix2x3::CreateTranslate(p - m_pressPoint));
}

// Builds the scaling that takes the from point towards the to point while the fixed point stays.
// Outside page mode it works in device space, so the factors act along the screen's axes even when
// the view is rotated, and the finished matrix is converted back to model space.
GR_Matrix2x3 DT_SelectableObjectManipulator::GetScalingTransformation(const CGraphicOps& ops, const GR_Point2d& from,
                                                                      const GR_Point2d& to) const
{
    GR_Point2d f = from, t = to, fixed = m_fixedPoint;
    if (!m_pageMode) {
        f = ToDevice(ops, from);
        t = ToDevice(ops, to);
        fixed = ToDevice(ops, m_fixedPoint);
    }
    const bool scaleX = m_mode == kScaleHorizontal || m_mode == kScaleBoth;
    const bool scaleY = m_mode == kScaleVertical || m_mode == kScaleBoth;
    // The factor is the ratio of the distances from the fixed point. With the fixed point at 300,
    // a press at 100 and the pointer at 0, it is -300 / -200 = 1.5; a pointer beyond the fixed
    // point makes it negative and mirrors the piece. A press level with the fixed point has no
    // distance to divide by and gives 1.
    auto factor = [](bool scaled, double dFrom, double dTo) {
        if (!scaled || dFrom == 0.0)
            return 1.0;
        // On the fixed point the press point lands one unit from it rather
        // than on it, so the matrix never becomes singular.
        return dTo == 0.0 ? 1.0 / dFrom : dTo / dFrom;
    };
    double sx = factor(scaleX, f.x - fixed.x, t.x - fixed.x);
    double sy = factor(scaleY, f.y - fixed.y, t.y - fixed.y);
    if (CurrentKeys().IsShiftPressed()) {
        // Shift keeps the proportions. On a corner the factor of larger size wins and each axis
        // keeps its own sign: -0.5 and 2 become -2 and 2.
        if (m_mode == kScaleBoth) {
            if (std::fabs(sx) < std::fabs(sy))
                sx = std::copysign(std::fabs(sy), sx);
            else
                sy = std::copysign(std::fabs(sx), sy);
        } else if (m_mode == kScaleHorizontal) {
            // The axis that is not dragged follows in size but is never mirrored: sx = -1.5 gives
            // sy = 1.5.
            sy = std::fabs(sx);
        } else if (m_mode == kScaleVertical) {
            sx = std::fabs(sy);
        }
    }
    // The order matters: the fixed point goes to the origin, the scaling acts there, and the last
    // step brings it back, so that point does not move.
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-fixed.x, -fixed.y));
    m *= GR_Matrix2x3::CreateScale(GR_Vector2d(sx, sy));
    m *= GR_Matrix2x3::CreateTranslate(GR_Vector2d(fixed.x, fixed.y));
    if (m_pageMode)
        return m;
    GR_Matrix2x3 model;
    // Turns the device-space transformation into the one with the same effect on model
    // coordinates.
    ops.DeviceToModel(m, model);
    return model;
}

// Works in two passes when snapping: the plain scaling shows where the moving sides would land,
// and if one of them snaps, the matrix is built again from the corrected pointer. Shift turns
// snapping off, as moving the pointer for one axis would also change the other.
void DT_SelectableObjectManipulator::ComputeScaling(const CGraphicOps& view, const GR_Point2d& pointer,
                                                    const GR_Box2d& selectionBox, CGraphicOps& preview)
{
    GR_Matrix2x3 m = GetScalingTransformation(view, m_pressPoint, pointer);
    if (m_snapping && !CurrentKeys().IsShiftPressed() && !selectionBox.IsEmpty()) {
        const GR_Point2d a = m.Transform(selectionBox.GetMin());
        const GR_Point2d b = m.Transform(selectionBox.GetMax());
        // A negative factor swaps the two corners, so they are sorted before they form a box; the
        // flags remember the swap for the choice of sides.
        const bool flipX = a.x > b.x;
        const bool flipY = a.y > b.y;
        GR_Box2d scaled;
        scaled.SetPoints(GR_Point2d(std::min(a.x, b.x), std::min(a.y, b.y)),
                         GR_Point2d(std::max(a.x, b.x), std::max(a.y, b.y)));
        // Only the sides being dragged may snap. A left handle pulled past the right edge has
        // become the right side of the box, so it is tested as MaxX. The top handles go with MaxY
        // because the box is in model space, where y runs up. The range tests rely on the order of
        // the handle constants; keep it when adding one.
        int sides = 0;
        if (m_handle >= kTopLeft && m_handle <= kBottomLeft)
            sides |= flipX ? GR_SnapData::MaxX : GR_SnapData::MinX;
        if (m_handle >= kTopRight && m_handle <= kBottomRight)
            sides |= flipX ? GR_SnapData::MinX : GR_SnapData::MaxX;
        if (m_handle == kTopLeft || m_handle == kTopMiddle || m_handle == kTopRight)
            sides |= flipY ? GR_SnapData::MinY : GR_SnapData::MaxY;
        if (m_handle == kBottomLeft || m_handle == kBottomMiddle || m_handle == kBottomRight)
            sides |= flipY ? GR_SnapData::MaxY : GR_SnapData::MinY;
        const bool snapped = m_snapData.Test(scaled, sides, sides);
        m_snapResult = m_snapData.GetResult();
        if (snapped) {
            GR_Point2d corrected = pointer;
            if (m_snapResult.bHasHorizontalSnap())
                corrected.x += m_snapResult.xCorrection;
            if (m_snapResult.bHasVerticalSnap())
                corrected.y += m_snapResult.yCorrection;
            m = GetScalingTransformation(view, m_pressPoint, corrected);
        }
    } else {
        m_snapResult = GR_SnapData::Result();
    }
    applyMatrix(preview, m);
}

void DT_SelectableObjectManipulator::ComputeRotation(const GR_Point2d& pointer, CGraphicOps& preview)
{
    const GR_Vector2d from = m_pressPoint - m_fixedPoint;
    const GR_Vector2d to = pointer - m_fixedPoint;
    double theta = 0.0;
    // At the fixed point itself there is no direction to measure, so the angle stays 0.
    if (!from.IsZero() && !to.IsZero()) {
        const GR_Vector2d a = from.GetNormalizedVector();
        const GR_Vector2d b = to.GetNormalizedVector();
        // The signed angle between the two directions, from minus to plus half a turn. Going from
        // (1, 0) to (0, 1) gives atan2(1, 0), a quarter turn.
        theta = std::atan2(GR_Cross(a, b), GR_Dot(a, b));
    }
    if (m_constrain)
        theta = std::floor(Degrees(theta) / 15.0 + 0.5) * 15.0 * kPi / 180.0;
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-m_fixedPoint.x, -m_fixedPoint.y));
    m *= GR_Matrix2x3::CreateRotate(theta);
    m *= GR_Matrix2x3::CreateTranslate(GR_Vector2d(m_fixedPoint.x, m_fixedPoint.y));
    applyMatrix(preview, m);
}

void DT_SelectableObjectManipulator::DragPivotPoint(CGraphicOps& preview, const GR_Point2d& pointer)
{
    // Just the offset changes here; the selection keeps its place, and the default matrix replaces
    // that of any earlier drag.
    m_pivotOffset = pointer - m_pressCenter;
    applyMatrix(preview, GR_Matrix2x3());
}

void DT_SelectableObjectManipulator::OnButtonUp(const GR_Box2d& newSelectionBox)
{
    // Keeps the pivot at the same model point although the box has a new centre. With a press
    // centre at x = 50 and an offset of 10 the pivot is at 60; if the new centre is 70, the offset
    // becomes 10 + 50 - 70 = -10, which is 60 again. A move is left out, so there the pivot
    // travels with the box. The test relies on the scale and rotate modes being neighbours in the
    // enumeration.
    if (m_mode >= kScaleHorizontal && m_mode <= kRotate && !newSelectionBox.IsEmpty())
        m_pivotOffset = m_pivotOffset + (m_pressCenter - newSelectionBox.GetCenter());
    m_mode = kIdle;
}

UT_String DT_SelectableObjectManipulator::GetUndoString() const
{
    // The label depends on the running mode, so it has to be asked for before OnButtonUp sets the
    // mode to idle; after that it is empty.
    switch (m_mode) {
    case kMove:
        return Tr("Move Object");
    case kCopy:
        return Tr("Copy Object");
    case kScaleHorizontal:
    case kScaleVertical:
    case kScaleBoth:
        return Tr("Scale Object");
    case kRotate:
        return Tr("Rotate Object");
    default:
        return UT_String();
    }
}

void DT_SelectableObjectManipulator::ResetManipulator()
{
    // Clears the matrix and the pivot offset; the mode, the handle and the press data are not
    // touched.
    m_matrix.Identity();
    m_pivotOffset = GR_Vector2d();
}

// ---- drawing -----------------------------------------------------------------

void DT_SelectableObjectManipulator::Draw(CGraphicOps& ops, const GR_Box2d& selectionBox, bool inverted)
{
    // The handles are hidden during a drag and left out of a picking pass, where they would
    // otherwise be picked as if they were art.
    if (m_mode != kIdle || ops.m_pickMode != CGraphicOps::NoPicking)
        return;
    ContourCanvasObj(selectionBox, m_pivotOffset, false, inverted, m_pageMode).Draw(ops);
}

void DT_SelectableObjectManipulator::DrawPivotPoint(CGraphicOps& ops, const GR_Box2d& selectionBox) const
{
    // Unlike Draw, this does not look at the mode, so the pivot can also be shown during a drag.
    ContourCanvasObj(selectionBox, m_pivotOffset, true, false, m_pageMode).Draw(ops);
}

void DT_SelectableObjectManipulator::DrawRotatePath(CGraphicOps&, const GR_Box2d&) const {}

void DT_SelectableObjectManipulator::DrawSnappingPts(CGraphicOps& ops, const GR_Point2d& p)
{
    VU_RendUtils::DrawFixedSizeFilledSquare(ops, Vertex(p), Degrees(BaseAngle(ops, m_pageMode)), kMarkerOutline,
                                            kMarkerFill, kHandleSide);
}

void DT_SelectableObjectManipulator::DrawSpacingSnappingPts(CGraphicOps& ops, const GR_Point2d& p, bool vertical)
{
    // A line running up the screen gets a flat mark across it, and the reverse.
    const double width = vertical ? 9.0 : 2.0;
    const double height = vertical ? 2.0 : 9.0;
    VU_RendUtils::DrawFixedSizeFilledDrawRectangle(ops, Vertex(p), Degrees(BaseAngle(ops, m_pageMode)),
                                                   kMarkerOutline, kMarkerFill, width, height);
}

// Shows what the last snap test matched: per side, a guide through the aligned boxes, and the gap
// to evenly spaced neighbours. It reads the stored result, so it must follow the move that
// produced it.
void DT_SelectableObjectManipulator::DrawSnapDecoration(CGraphicOps& ops, const GR_Box2d& previewBox)
{
    if (previewBox.IsEmpty())
        return;
    if (m_snapResult.bHasSnap())
        OutlineBox(ops, previewBox, kGuideGrey);
    if (!m_snapping)
        return;
    const GR_SnapData::Side order[] = {GR_SnapData::MinY, GR_SnapData::CenterY, GR_SnapData::MaxY,
                                       GR_SnapData::MinX, GR_SnapData::CenterX, GR_SnapData::MaxX};
    for (GR_SnapData::Side side : order) {
        // y-sides make horizontal guides: their extents run along x.
        const bool ySide = side == GR_SnapData::MinY || side == GR_SnapData::CenterY || side == GR_SnapData::MaxY;
        // These two helpers let one piece of code serve both directions: along gives a box's
        // centre in the direction of the guide, and at builds a point from that value and the
        // guide's own coordinate.
        auto along = [ySide](const GR_Box2d& b) { return ySide ? b.GetCenter().x : b.GetCenter().y; };
        auto at = [ySide](double a, double g) { return ySide ? GR_Point2d(a, g) : GR_Point2d(g, a); };
        // A side without an entry has no kind bits set, so both blocks below are skipped for it.
        const int kind = m_snapResult.kinds.count(side) ? m_snapResult.kinds.at(side) : 0;

        const auto aligned = m_snapResult.alignedBoxes.find(side);
        if ((kind & GR_SnapData::Alignment) && aligned != m_snapResult.alignedBoxes.end() && !aligned->second.empty()) {
            const double guide = GR_SnapData::GetSidePos(side, aligned->second.front());
            // Starting with the preview box keeps the list from being empty and makes the guide
            // reach the selection. With the preview's centre at 80 and aligned boxes at 40 and
            // 120, the line runs from 40 to 120 and has a mark at each of the three.
            std::vector<double> centres{along(previewBox)};
            for (const GR_Box2d& b : aligned->second) {
                OutlineBox(ops, b, kGuideGrey);
                centres.push_back(along(b));
            }
            const auto [lo, hi] = std::minmax_element(centres.begin(), centres.end());
            const GR_Point2d line[2] = {at(*lo, guide), at(*hi, guide)};
            Polyline(ops, line, 2, false, kGuideBlue, 1.0f);
            for (double c : centres)
                DrawSnappingPts(ops, at(c, guide));
        }

        const auto spaced = m_snapResult.spacedBoxes.find(side);
        // Spacing is a gap between facing edges, so the centre sides take no part in it.
        const bool outer = side == GR_SnapData::MinX || side == GR_SnapData::MaxX || side == GR_SnapData::MinY ||
                           side == GR_SnapData::MaxY;
        if (outer && (kind & GR_SnapData::Spacing) && spaced != m_snapResult.spacedBoxes.end() &&
            !spaced->second.empty()) {
            const GR_Box2d& first = spaced->second.front();
            // The neighbour's edge that looks at the preview box is the opposite one: a gap at the
            // preview's MinX is bounded by the neighbour's maximum x.
            double facing = 0.0;
            switch (side) {
            case GR_SnapData::MinY: facing = first.GetMax().y; break;
            case GR_SnapData::MaxY: facing = first.GetMin().y; break;
            case GR_SnapData::MinX: facing = first.GetMax().x; break;
            default: facing = first.GetMin().x; break;
            }
            const double own = GR_SnapData::GetSidePos(side, previewBox);
            // Collects the common extent of the spaced boxes along the guide; the first box sets
            // it and the others widen it.
            double lo = 0.0, hi = 0.0;
            bool any = false;
            for (const GR_Box2d& b : spaced->second) {
                OutlineBox(ops, b, kGuideGrey);
                const double bl = ySide ? b.GetMin().x : b.GetMin().y;
                const double bh = ySide ? b.GetMax().x : b.GetMax().y;
                lo = any ? std::min(lo, bl) : bl;
                hi = any ? std::max(hi, bh) : bh;
                any = true;
            }
            const double plo = ySide ? previewBox.GetMin().x : previewBox.GetMin().y;
            const double phi = ySide ? previewBox.GetMax().x : previewBox.GetMax().y;
            // The gap is marked at both ends of the stretch where the neighbours and the preview
            // box overlap. Neighbours from 0 to 40 and a preview from 20 to 80 give lines at 20
            // and 40.
            const double ends[2] = {std::max(lo, plo), std::min(hi, phi)};
            for (double e : ends) {
                // The line crosses the gap from the neighbour's facing edge to the preview's own
                // side. For a y-side it runs up the screen, which is why ySide is passed on to
                // choose the shape of the end marks.
                const GR_Point2d line[2] = {at(e, facing), at(e, own)};
                Polyline(ops, line, 2, false, kMarkerOutline, 1.0f);
                DrawSpacingSnappingPts(ops, line[0], ySide);
                DrawSpacingSnappingPts(ops, line[1], ySide);
            }
        }
    }
}
