/*
 * Edits the placement matrix of a texture or gradient through handles: fixed points of unit space
 * are mapped through m_matrix, drawn, tested against the pointer, and a drag on one is turned into
 * a new matrix. Drawing and hit testing work out the handle positions separately, so a handle
 * changed in one must be changed in the other. MoveManipulator adds the Shift state and calls
 * Drag, which computes from m_matrix without altering it and returns the result for the caller to
 * use. A computed result passes through Checked, which falls back to m_matrix when the new
 * placement would be singular.
 */
#include "edittools/manipulators/DT_TransformManipulator.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/platform/PL_Keyboard.h"
#include "render/GR_LayerRenderer.h"
#include "render/VU_Shapes.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const VS_RGBA DT_TransformManipulator::kBlue(64, 128, 255, 255);
const VS_RGBA DT_TransformManipulator::kWhite(255, 255, 255, 255);

namespace {

constexpr double kPi = 3.14159265358979323846;
// A twelfth of a half turn, which is 15 degrees: the step a constrained rotation snaps to.
constexpr double kAngleStep = kPi / 12.0;

VS_Vector At(const GR_Point2d& p) { return VS_Vector(float(p.x), float(p.y), 0.0f); }

// Created on the first call and shared by later ones.
GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

// The handle's pixel, rounded as a device point is, but kept in doubles: a
// handle far off the screen lies past int's range, where a saturated pixel
// would sit on the screen's edge (and the difference overflow).
bool Hits(const UT_Point& point, const GR_Point2d& handle, const CGraphicOps& ops)
{
    // The test covers a square around the handle, edges included, not a circle. A handle at 10.6
    // counts as pixel 11. A position that is not a number fails both comparisons and is not hit.
    GR_Point2d device;
    ops.ModelToDevice(handle, device);
    return std::fabs(point.x - std::floor(device.x + 0.5)) <= DT_TransformManipulator::kHitDistance &&
           std::fabs(point.y - std::floor(device.y + 0.5)) <= DT_TransformManipulator::kHitDistance;
}

// v projected on axis: axis × ((v · axis) / (axis · axis)).
GR_Vector2d Projected(const GR_Vector2d& v, const GR_Vector2d& axis)
{
    // For v = (3, 4) and axis = (2, 0) the factor is 6 / 4 = 1.5 and the result (3, 0). A zero
    // axis divides zero by zero; the resulting NaN ends up in the matrix, where Checked rejects
    // it.
    return axis * (GR_Dot(v, axis) / GR_Dot(axis, axis));
}

bool IsFinite(const GR_Matrix2x3& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

// ---------------------------------------------------------------- shared

bool DT_TransformManipulator::IsPickingPass(const CGraphicOps& ops)
{
    return ops.m_pickMode == CGraphicOps::PickToolPass;
}

bool DT_TransformManipulator::IsUsablePlacement(const GR_Matrix2x3& matrix)
{
    if (!IsFinite(matrix))
        return false;
    // Finite entries are not enough: two entries of 1e200 multiply past the range of a double, so
    // the determinant is tested for being finite as well as for being zero.
    const double determinant = matrix.Determinant();
    return std::isfinite(determinant) && determinant != 0.0;
}

GR_Matrix2x3 DT_TransformManipulator::Checked(const GR_Matrix2x3& result) const
{
    // Falling back to the placement the drag is computed from makes the art stay put for such a
    // pointer position. The ratio test after this is relative, so it works alike for tiny and huge
    // placements; if m_matrix has determinant 0 its limit is 0 and a usable result passes.
    if (!IsUsablePlacement(result))
        return m_matrix;
    // A handle dropped onto the origin or an axis's line lands there only
    // within rounding: a determinant that small against the placement the
    // drag started from is that of a singular map.
    if (std::fabs(result.Determinant()) <= kSingularRatio * std::fabs(m_matrix.Determinant()))
        return m_matrix;
    return result;
}

double DT_TransformManipulator::DragAngle(const GR_Point2d& centre, const GR_Point2d& from, const GR_Point2d& to,
                                          bool constrain)
{
    // The turn is the difference between the pointer's two directions as seen from the centre. It
    // may be off by a full turn, which changes neither the rotation nor the snapping, as 24 steps
    // make a full turn.
    double angle = (to - centre).GetRadian() - (from - centre).GetRadian();
    // Rounds to the nearest step: 40 degrees is 2.67 steps and becomes 3, so 45 degrees; 20
    // degrees becomes 15. The turn itself is snapped, not the final direction of the placement.
    if (constrain)
        angle = kAngleStep * std::floor(angle / kAngleStep + 0.5);
    return angle;
}

// Lengthens the line from a to b by kRotateOffset beyond b. The addition is done in device space
// and mapped back, so the rotate handle keeps its distance on screen at whatever zoom.
GR_Point2d DT_TransformManipulator::AddedDeltaPoint(const GR_Point2d& a, const GR_Point2d& b, const CGraphicOps& ops)
{
    GR_Point2d da, db;
    ops.ModelToDevice(a, da);
    ops.ModelToDevice(b, db);
    GR_Vector2d v = db - da;
    v.SetLength(v.GetLength() + kRotateOffset);
    GR_Point2d model;
    ops.DeviceToModel(da + v, model);
    return model;
}

double DT_TransformManipulator::GetAngleInDegreeForManipulator(Id handle, const CGraphicOps& ops) const
{
    // Handles without a case of their own keep this zero direction.
    GR_Vector2d direction(0.0, 0.0);
    switch (handle) {
    case kScaleFirst: direction = GR_Vector2d(1.0, 0.0); break;
    case kScaleSecond: direction = GR_Vector2d(0.0, 1.0); break;
    case kScaleBoth: direction = GR_Vector2d(1.0, 1.0); break;
    default: break;
    }
    // Subtracting the mapped origin removes the translation and leaves the direction alone. Under
    // a placement scaled by 2 and 1, the corner direction (1, 1) becomes (2, 1), so the angle
    // follows the real diagonal and not 45 degrees.
    const GR_Vector2d model = m_matrix.Transform(direction.GetPoint()) - m_matrix.Transform(GR_Point2d(0.0, 0.0));
    GR_Vector2d device;
    ops.ModelToDevice(model, device);
    return -device.GetRadian() * kRadiansToDegrees;
}

void DT_TransformManipulator::DrawControlPoint(CGraphicOps& ops, bool square, const GR_Point2d& position, Id handle)
{
    VS_RGBA outline = kBlue;
    VS_RGBA fill = kWhite;
    double size = kHandleSize;
    // Stays null outside the picking pass, or when that pass has no colour transform; the handle
    // is then drawn without being registered.
    GR_PickingColorTransform* picking = nullptr;
    GR_PickingColorTransform::Context context{};
    if (IsPickingPass(ops)) {
        size = kPickHandleSize;
        picking = ops.GetPickingTransform();
        // The anchor is registered first, so that the colour asked for next
        // is the handle's own index colour.
        if (picking)
            context = picking->BeginPickableObj(new GR_AnchorData<Pickable>(Pickable(handle)));
        // Outline and fill share one colour, so that each pixel of the handle reads back as the
        // same object.
        outline = fill = ops.ApplyColor(CM_ColorId_t(0));
    }
    if (square)
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, At(position), 0.0, outline, fill, size);
    else
        VU_RendUtils::DrawFixedSizeFilledCircle(ops, At(position), outline, fill, size);
    // Closes the registration opened above with the context it returned, so the two calls must
    // stay paired around the drawing.
    if (picking)
        picking->EndPickableObj(context);
}

// Takes the end points in pairs, two for each separate line, so count is the number of points and
// must be even. Nothing is drawn when ops offers no visual builder.
void DT_TransformManipulator::DrawLineList(CGraphicOps& ops, const GR_Point2d* ends, int count) const
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* builder = part ? part->GetVisualBuilder() : nullptr;
    if (!builder)
        return;
    builder->AddColor(kBlue);
    builder->BeginLineList();
    for (int i = 0; i < count; ++i)
        builder->AddVertice(At(ends[i]));
    builder->EndObject();
}

// ---------------------------------------------------------------- texture

void DT_TextureManipulator::Draw(CGraphicOps& ops) { DrawHandles(ops); }

void DT_TextureManipulator::DrawHandles(CGraphicOps& ops)
{
    const GR_Matrix2x3& m = m_matrix;
    const GR_Point2d A = m.Transform(GR_Point2d(0.0, 1.0));
    const GR_Point2d B = m.Transform(GR_Point2d(0.0, 0.0));
    const GR_Point2d C = m.Transform(GR_Point2d(0.5, 1.0));
    const GR_Point2d D = m.Transform(GR_Point2d(1.0, 1.0));
    const GR_Point2d E = m.Transform(GR_Point2d(1.0, 0.5));
    const GR_Point2d F = m.Transform(GR_Point2d(1.0, 0.0));
    // Lies on the line from B through F, a fixed screen distance beyond F, so it turns with the
    // placement's bottom side.
    const GR_Point2d G = AddedDeltaPoint(B, F, ops);
    // Guide lines are left out of the picking pass, so that only the handles can be picked.
    if (!IsPickingPass(ops)) {
        // The unit square's sides; the bottom one runs on out to the rotate handle.
        const GR_Point2d lines[] = {A, B, A, D, B, G, D, F};
        DrawLineList(ops, lines, 8);
    }
    // Squares scale or skew, circles move or rotate. With a plain scale of 100, A is at (0, 100),
    // D at (100, 100), F at (100, 0) and E at (100, 50).
    DrawControlPoint(ops, true, A, kScaleSecond);
    DrawControlPoint(ops, false, B, kMove);
    DrawControlPoint(ops, true, C, kSkewSecond);
    DrawControlPoint(ops, true, D, kScaleBoth);
    DrawControlPoint(ops, true, E, kSkewFirst);
    DrawControlPoint(ops, true, F, kScaleFirst);
    DrawControlPoint(ops, false, G, kRotate);
}

DT_TransformManipulator::Id DT_TextureManipulator::IsOverManipulator(const UT_Point& point,
                                                                      const CGraphicOps& ops) const
{
    const GR_Matrix2x3& m = m_matrix;
    const GR_Point2d B = m.Transform(GR_Point2d(0.0, 0.0));
    const GR_Point2d F = m.Transform(GR_Point2d(1.0, 0.0));
    // Where small handles overlap, the first in this order wins.
    const std::pair<Id, GR_Point2d> order[] = {
        {kRotate, AddedDeltaPoint(B, F, ops)},
        {kScaleFirst, F},
        {kSkewFirst, m.Transform(GR_Point2d(1.0, 0.5))},
        {kScaleBoth, m.Transform(GR_Point2d(1.0, 1.0))},
        {kSkewSecond, m.Transform(GR_Point2d(0.5, 1.0))},
        {kMove, B},
        {kScaleSecond, m.Transform(GR_Point2d(0.0, 1.0))},
    };
    // On a placement that is small on screen several handles can lie within the hit distance; the
    // scan returns at the first match, so F is preferred to B there.
    for (const auto& [id, position] : order)
        if (Hits(point, position, ops))
            return id;
    return kNone;
}

GR_Matrix2x3 DT_TextureManipulator::MoveManipulator(const Pickable& handle, const GR_Point2d& from,
                                                    const GR_Point2d& to)
{
    // The keyboard is read on each call, so pressing or releasing Shift in the middle of a drag
    // counts from the next call on. It affects kRotate and kScaleBoth here.
    return Drag(handle.GetId(), from, to, PL_Keyboard::Flags(true).IsShiftPressed());
}

// Moving and rotating use both points, so the art follows the drag from where it was grabbed. The
// scale and skew cases use just the end point and bring the handle to the pointer or to its
// projection.
GR_Matrix2x3 DT_TextureManipulator::Drag(Id handle, const GR_Point2d& from, const GR_Point2d& to,
                                         bool constrain) const
{
    const GR_Matrix2x3& M = m_matrix;
    const GR_Point2d O = M.Transform(GR_Point2d(0.0, 0.0));
    GR_Matrix2x3 result = M;
    // The pointer in unit space; a singular placement has none. Taken from
    // the offset to the origin, so that the origin itself gives exactly (0, 0).
    auto unit = [&](GR_Point2d& p) {
        GR_Matrix2x3 inverse;
        if (!inverse.MatrixInverse(M))
            return false;
        // For a placement scaled by 100 with its origin at (10, 10), the pointer (60, 110) has the
        // offset (50, 100) and becomes (0.5, 1).
        p = inverse.Transform(to - O).GetPoint();
        return true;
    };
    switch (handle) {
    case kMove:
        result.Translate(to - from);
        break;
    case kRotate: {
        const GR_Vector2d o = O - GR_Point2d(0.0, 0.0);
        // The factors apply from left to right: the origin is moved to zero, the turn is made, and
        // the origin is moved back. The placement's own origin therefore stays fixed.
        result *= GR_Matrix2x3::CreateTranslate(-o) * GR_Matrix2x3::CreateRotate(DragAngle(O, from, to, constrain)) *
                  GR_Matrix2x3::CreateTranslate(o);
        break;
    }
    case kScaleFirst: {
        // The axis keeps its line and changes its length; past the origin it flips. With the
        // origin at (0, 0) and the axis (100, 0), the pointer (150, 30) gives (150, 0). The second
        // axis and the translation are untouched.
        const GR_Vector2d X = Projected(to - O, M.Transform(GR_Point2d(1.0, 0.0)) - O);
        result.a = X.x;
        result.b = X.y;
        break;
    }
    case kScaleSecond: {
        // The same projection for the second axis, stored in the matrix's second pair while the
        // first axis stays.
        const GR_Vector2d Y = Projected(to - O, M.Transform(GR_Point2d(0.0, 1.0)) - O);
        result.c = Y.x;
        result.d = Y.y;
        break;
    }
    case kScaleBoth: {
        GR_Point2d p;
        if (!unit(p))
            return M;
        // Both factors become the larger one, compared with its sign: (1.5, 1.2) turns into 1.5
        // for both. The sides then keep the ratio they have in M.
        if (constrain)
            p.x = p.y = std::max(p.x, p.y);
        // The scale applies in unit space, before M, so the origin stays in place and without the
        // constraint the corner (1, 1) lands on the pointer.
        result = GR_Matrix2x3::CreateScale(GR_Vector2d(p.x, p.y)) * M;
        break;
    }
    case kSkewSecond: {
        GR_Point2d p;
        if (!unit(p))
            return M;
        // The handle sits at (0.5, 1), half a unit along the first axis from the end of the
        // second, and that half is taken off again. A pointer at (0.7, 1) puts the axis end at
        // (0.2, 1), and the handle then lies exactly under the pointer.
        const GR_Vector2d Y = M.Transform(GR_Point2d(p.x - 0.5, p.y)) - O;
        result.c = Y.x;
        result.d = Y.y;
        break;
    }
    case kSkewFirst: {
        GR_Point2d p;
        if (!unit(p))
            return M;
        // The mirrored case for the handle at (1, 0.5): a pointer at (1, 0.7) moves the end of the
        // first axis to (1, 0.2).
        const GR_Vector2d X = M.Transform(GR_Point2d(p.x, p.y - 0.5)) - O;
        result.a = X.x;
        result.b = X.y;
        break;
    }
    default:
        return M;
    }
    return Checked(result);
}

// ---------------------------------------------------------------- radial gradient

void DT_RadialGradientManipulator::Draw(CGraphicOps& ops)
{
    // The outline is the unit circle around the placement's origin, seen through m_matrix, so it
    // becomes an ellipse when the axes differ. It is skipped while picking, as the handles are
    // what can be grabbed.
    if (!IsPickingPass(ops)) {
        const double k = kKappa;
        // Four cubic arcs through (0, 1), (1, 0), (0, -1), (-1, 0).
        const GR_Point2d points[] = {{0, 1},  {k, 1},   {1, k},   {1, 0},   {1, -k},  {k, -1}, {0, -1},
                                     {-k, -1}, {-1, -k}, {-1, 0}, {-1, k}, {-k, 1}, {0, 1}};
        GR_BezierPath2d circle;
        // Thirteen points make four arcs: indices 0, 3, 6, 9 and 12 lie on the curve and the pairs
        // between them are control points. The last point repeats the first and closes the shape.
        for (int i = 0; i < 13; ++i)
            circle.Append(m_matrix.Transform(points[i]), i % 3 == 0);
        Renderer().DrawBezierPath(ops, circle, kBlue, false, 0.0f, 1.0f);
    }
    // Drawn after the circle, so the handles lie over its line.
    DrawHandles(ops);
}

// ---------------------------------------------------------------- linear gradient

void DT_LinearGradientManipulator::Draw(CGraphicOps& ops)
{
    const GR_Matrix2x3& m = m_matrix;
    // The middle of the gradient's axis serves as the move handle and, in Drag, as the centre of
    // rotation.
    const GR_Point2d S = m.Transform(GR_Point2d(0.5, 0.0));
    const GR_Point2d F = m.Transform(GR_Point2d(1.0, 0.0));
    const GR_Point2d G = AddedDeltaPoint(S, F, ops);
    if (!IsPickingPass(ops)) {
        // The start bar, the axis out to the rotate handle, the end bar.
        const GR_Point2d lines[] = {m.Transform(GR_Point2d(0.0, 0.5)), m.Transform(GR_Point2d(0.0, -0.5)),
                                    m.Transform(GR_Point2d(0.0, 0.0)), G,
                                    m.Transform(GR_Point2d(1.0, 0.5)), m.Transform(GR_Point2d(1.0, -0.5))};
        DrawLineList(ops, lines, 6);
    }
    DrawControlPoint(ops, false, S, kMove);
    DrawControlPoint(ops, true, F, kScaleFirst);
    DrawControlPoint(ops, false, G, kRotate);
}

DT_TransformManipulator::Id DT_LinearGradientManipulator::IsOverManipulator(const UT_Point& point,
                                                                             const CGraphicOps& ops) const
{
    const GR_Point2d S = m_matrix.Transform(GR_Point2d(0.5, 0.0));
    const GR_Point2d F = m_matrix.Transform(GR_Point2d(1.0, 0.0));
    // Where handles overlap the rotate handle wins, then the scale handle, then the move handle.
    const std::pair<Id, GR_Point2d> order[] = {{kRotate, AddedDeltaPoint(S, F, ops)}, {kScaleFirst, F}, {kMove, S}};
    for (const auto& [id, position] : order)
        if (Hits(point, position, ops))
            return id;
    return kNone;
}

GR_Matrix2x3 DT_LinearGradientManipulator::MoveManipulator(const Pickable& handle, const GR_Point2d& from,
                                                           const GR_Point2d& to)
{
    // Shift matters for kRotate alone here, because the scale case does not look at the
    // constraint.
    return Drag(handle.GetId(), from, to, PL_Keyboard::Flags(true).IsShiftPressed());
}

GR_Matrix2x3 DT_LinearGradientManipulator::Drag(Id handle, const GR_Point2d& from, const GR_Point2d& to,
                                                bool constrain) const
{
    const GR_Matrix2x3& M = m_matrix;
    const GR_Point2d O = M.Transform(GR_Point2d(0.0, 0.0));
    const GR_Point2d S = M.Transform(GR_Point2d(0.5, 0.0));
    GR_Matrix2x3 result = M;
    switch (handle) {
    case kMove:
        result.Translate(to - from);
        break;
    case kRotate: {
        // The turn is made about the middle of the axis, not about the origin as for a texture, so
        // both ends of the gradient swing around S.
        const GR_Vector2d s = S - GR_Point2d(0.0, 0.0);
        result *= GR_Matrix2x3::CreateTranslate(-s) * GR_Matrix2x3::CreateRotate(DragAngle(S, from, to, constrain)) *
                  GR_Matrix2x3::CreateTranslate(s);
        break;
    }
    case kScaleFirst: {
        // The frame stays square and unsheared whatever it was.
        const GR_Vector2d X = Projected(to - O, M.Transform(GR_Point2d(1.0, 0.0)) - O);
        // The second axis is the first turned by a right angle: X = (30, 40) gives (-40, 30), both
        // 50 long. The origin stays fixed, so the middle handle shifts as the axis grows.
        result.a = X.x;
        result.b = X.y;
        result.c = -X.y;
        result.d = X.x;
        break;
    }
    // A handle this gradient does not offer leaves the placement unchanged.
    default:
        return M;
    }
    return Checked(result);
}
