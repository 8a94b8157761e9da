/*
 * Draws a peg's motion path with its repeated cycles, frame ticks, control points, current-frame
 * ring, pivot path and the ghost copies of the path attached to child elements. DrawCatmullCurve
 * is the entry that runs these steps: it refreshes the discretized curve first, since the path,
 * ghost and pivot drawing read it. Path shapes are drawn in the peg's model space, while ticks and
 * rings are computed in world space under a temporary identity model matrix that is restored
 * afterwards. While picking, the parts open their own pick marks through MakeBuilder, and each
 * opened mark has to be closed before its method returns.
 */
#include "render/scene/SP_PegDrawingObj.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_PickableObj.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using SP_RendUtils::Pack;

constexpr double kPi = 3.14159265358979323846;

// False if a coordinate is NaN or infinite; used to keep such points out of the canvas.
bool finite(const VS_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VS_Vector vec(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }
C3DPoint pt(const VS_Vector& v) { return C3DPoint(v.x, v.y, v.z); }

VS_Vector deviceOf(CGraphicOps& ops, const VS_Vector& world)
{
    VS_Vector d;
    ops.WorldToDevice(world, d);
    return d;
}

// The offset's component along the view's depth axis is pinned just in front
// of the path so marks stay flat on screen.
void flattenDepth(CGraphicOps& ops, VS_Vector& v)
{
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    // Without a renderer part the view counts as NoView and takes the default branch, which pins
    // x.
    switch (part ? part->CurrentViewType() : VL_ViewType::NoView) {
    case VL_ViewType::CameraView:
        v.z = 0.01f;
        break;
    case VL_ViewType::TopView:
        v.y = 0.01f;
        break;
    default:
        v.x = 0.01f;
        break;
    }
}

VS_Vector viewAxis(CGraphicOps& ops)
{
    // The third row of the view matrix: the depth axis of the view, used as the normal of rings so
    // that they face the viewer.
    const VS_Matrix& view = ops.GetViewMatrix();
    return VS_Vector(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
}

SP_PickableLevelObjFactoryInterface* factory() { return SP_PickableLevelObjFactoryInterface::_instance; }

void line(VS_CanvasObjBuilder* b, const VS_Vector& p, const VS_Vector& q)
{
    b->BeginPolyline();
    b->AddVertice(p);
    b->AddVertice(q);
    b->EndObject();
}

} // namespace

SP_PegDrawingObj::SP_PegDrawingObj(AS_DopeSheetLevelObj* level)
    : m_peg(dynamic_cast<AS_PegLevelBase*>(level)), m_level(level)
{
}

SP_PegDrawingObj::~SP_PegDrawingObj() = default;

VS_CanvasObjBuilder* SP_PegDrawingObj::markBuilder(CGraphicOps& ops, GR_PickableObj* object)
{
    if (m_picking && object)
        return MakeBuilder(ops, object);
    delete object;
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

void SP_PegDrawingObj::endMark(CGraphicOps& ops, VS_CanvasObjBuilder* builder)
{
    // Harmless when no mark was opened, for instance without a pick factory, because EndBuilder
    // returns when nothing is open.
    if (m_picking)
        EndBuilder(ops, builder);
}

// Neighbouring cycles share their joint frame, so a cycle of d frames advances by d - 1. With d =
// 10, a range of 19 gives 17 / 9 + 1 = 2 cycles and a range of 20 gives 18 / 9 + 1 = 3. A duration
// of 1 or less returns early, which also avoids dividing by zero.
int SP_PegDrawingObj::CycleCount()
{
    const int d = m_peg->GetPegDuration();
    const int r = m_peg->PegRange();
    return d <= 1 ? 1 : (r - 2) / (d - 1) + 1;
}

// Counts the frames of cycle k, with joint frames counted in both cycles they belong to. For d =
// 10 and a range of 25 there are 3 cycles and 3 + 25 - 1 = 27 counted frames: cycles 0 and 1 get
// 10 each, and cycle 2 gets min(27, 30) - 20 = 7.
int SP_PegDrawingObj::CycleFrameCount(int k)
{
    const int d = m_peg->GetPegDuration();
    const int cycles = CycleCount();
    return std::min(cycles + m_peg->PegRange() - 1, (k + 1) * d) - k * d;
}

void SP_PegDrawingObj::DrawCatmullCurve(CGraphicOps& ops, bool showPivotPath, bool showGhosts, bool showTicks,
                                        int frame, bool drawMotionPoints, bool selected)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    C3DFunction* path = m_peg ? m_peg->GetPegMotionPath() : nullptr;
    if (!b || !path)
        return;
    if (m_picking)
        b->SetLineWidth(4);
    SetDefaultColor(b, ops);
    // Has to come before any drawing below, which takes its points from the discretized curve.
    path->DiscretizeCurve(false);

    // Ghosts, the pivot path and point selection belong to the peg that is current in the cell
    // iterator; other pegs get their path, points and ring alone.
    const bool current = AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr() == m_level;
    if (current && showGhosts)
        DrawMotionPathGhosts(b, ops, path, frame);
    DrawMotionPath(b, ops, selected);
    if (showPivotPath && current)
        DrawPivotPath(b, ops, drawMotionPoints, selected, frame);
    // For a peg that is not current, -1 stands for no selection; frame ticks count from 0, so none
    // can match it.
    const int selectedPoint = current ? AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex() : -1;
    const int selectedFramePoint = current ? AS_GlobalCellIteratorObservable.GetSelectedFramePoint() : -1;
    DrawMotionPathPoints(b, ops, path, showTicks, frame, selectedPoint, selectedFramePoint, drawMotionPoints);
    if (m_picking)
        b->SetLineWidth(1);
}

void SP_PegDrawingObj::drawCycles(VS_CanvasObjBuilder* b, CGraphicOps& ops, C3DFunction* path, VS_Vector offset,
                                  bool selected, bool recolour)
{
    const CDiscretized3DCurve& curve = path->GetDiscretizedCurve();
    VS_Vector delta(0, 0, 0);
    // The step from the first to the last point of the path is how far one cycle carries the peg.
    // A path from (0, 0) to (3, 1) is repeated at offsets (0, 0), (3, 1) and (6, 2). An empty
    // curve leaves the step at zero.
    if (curve.GetCurveCount() > 0) {
        C3DCurvePoint first, last;
        curve.GetCurvePoint(0, first);
        curve.GetCurvePoint(curve.GetCurveCount() - 1, last);
        delta = vec(last.m_position) - vec(first.m_position);
    }
    const int base = m_picking ? 3 : 1;
    const int cycles = CycleCount();
    for (int k = 0; k < cycles; ++k) {
        Draw3DPath(b, path, CycleFrameCount(k), selected, offset.x, offset.y, offset.z);
        offset = offset + delta;
        // Set after a cycle is drawn, so it takes effect from the second cycle on: the first keeps
        // the caller's colour and the repeats turn blue. Ghosts pass false and keep one colour
        // throughout.
        if (recolour) {
            b->AddColor(ops.ApplyColor(selected ? Pack(0, 0, 192) : Pack(0, 0, 64)));
            b->SetLineWidth(float(selected ? base + 1 : base));
        }
    }
}

void SP_PegDrawingObj::DrawMotionPath(VS_CanvasObjBuilder* b, CGraphicOps& ops, bool selected)
{
    C3DFunction* path = m_peg ? m_peg->GetPegMotionPath() : nullptr;
    if (!path)
        return;
    SP_PickableLevelObjFactoryInterface* f = factory();
    // From here on b is the builder of the new mark, or null if there is none to draw into.
    if (m_picking && f)
        b = MakeBuilder(ops, f->GetPickableDSLevelObj(m_level, false));
    if (!b)
        return;
    const int base = m_picking ? 3 : 1;
    unsigned long colour;
    // Blue marks a path the peg's rotation follows, brown one it does not; the selected shade is
    // the brighter of each pair.
    if (m_peg->IsRotationOrientedToPath())
        colour = selected ? Pack(0, 0, 255) : Pack(0, 0, 64);
    else
        colour = selected ? Pack(190, 150, 80) : Pack(100, 75, 40);
    b->AddColor(ops.ApplyColor(colour));
    b->SetLineWidth(float(selected ? base + 1 : base));
    // The small z offset lifts the line just off the plane of the path in model space.
    drawCycles(b, ops, path, VS_Vector(0, 0, 0.01f), selected, true);
    b->SetLineWidth(1);
    endMark(ops, b);
}

void SP_PegDrawingObj::Draw3DPath(VS_CanvasObjBuilder* b, C3DFunction* path, int count, bool, double dx, double dy,
                                  double dz)
{
    const CDiscretized3DCurve& curve = path->GetDiscretizedCurve();
    // A line needs two points; a shorter curve draws nothing.
    if (curve.GetCurveCount() < 2)
        return;
    const VS_Vector d{float(dx), float(dy), float(dz)};
    b->BeginPolyline();
    for (int i = 0; i < curve.GetCurveCount(); ++i) {
        C3DCurvePoint p;
        curve.GetCurvePoint(i, p);
        b->AddVertice(vec(p.m_position) + d);
        // The test follows the vertex, so the first sample past the last frame is still drawn and
        // the line reaches the end of the cycle. With count = 7 and samples every half frame, it
        // stops after 6.5. This relies on samples being in frame order.
        if (p.m_frame > count - 1)
            break;
    }
    b->EndObject();
}

void SP_PegDrawingObj::DrawMotionPathPoints(VS_CanvasObjBuilder* b, CGraphicOps& ops, C3DFunction* path,
                                            bool showTicks, int frame, int selectedPoint, int selectedFramePoint,
                                            bool drawMotionPoints)
{
    if (showTicks)
        DrawMotionPathFramePoints(b, ops, path, selectedFramePoint, drawMotionPoints);
    if (drawMotionPoints) {
        C3DFunctionPointList& points = path->GetPointList();
        // Finds the outermost locked points so that they alone get arrows. With locked points at
        // indices 0, 3 and 5, index 0 gets the FirstPoint arrow, 5 the LastPoint arrow and 3 none;
        // a single locked point counts as the first.
        int firstLocked = -1, lastLocked = -1;
        for (int i = 0; i < int(points.size()); ++i)
            if (points[size_t(i)]->GetLockedInTime()) {
                if (firstLocked < 0)
                    firstLocked = i;
                lastLocked = i;
            }
        for (int i = 0; i < int(points.size()); ++i) {
            C3DFunctionPoint* point = points[size_t(i)];
            const bool locked = point->GetLockedInTime();
            const bool chosen = point->GetPointNumber() == selectedPoint;
            unsigned long colour;
            ShapeModifier modifier = NoArrow;
            if (locked) {
                colour = chosen ? Pack(255, 0, 0) : Pack(128, 0, 0);
                if (i == firstLocked)
                    modifier = FirstPoint;
                else if (i == lastLocked)
                    modifier = LastPoint;
            } else {
                colour = chosen ? Pack(0, 255, 0) : Pack(0, 128, 0);
            }
            DrawBoxAt3DPoint(b, ops, point, colour, !locked, modifier, true);
        }
    }
    // Comes last, after the ticks and boxes, and is drawn whether or not those are shown.
    DrawCurrentFrameIndicator(b, ops, frame, 9, nullptr);
}

void SP_PegDrawingObj::DrawMotionPathFramePoints(VS_CanvasObjBuilder* b, CGraphicOps& ops, C3DFunction* path,
                                                 int selectedFramePoint, bool drawMotionPoints)
{
    VS_Matrix m = SP_RendUtils::CurrentModelMatrix(ops);
    // DrawFramePoint places its vertices in world coordinates using the saved matrix m, so the
    // context's model matrix must be identity during the loop or the peg's transform would apply
    // twice.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    const short range = short(m_peg->PegRange());
    const int duration = m_peg->GetPegDuration();
    for (short f = 0; f < range; ++f) {
        // A key frame already shows its control point box, so its tick is left out. This holds for
        // the first cycle only: repeated cycles have no boxes and keep all their ticks.
        if (f < duration && drawMotionPoints && path->IsKeyPoint(f))
            continue;
        VS_Vector point, before, after;
        // f counts from 0 at the start of the peg, while this call takes a frame of the scene,
        // hence the added start frame.
        m_peg->GetPegMotionPathBracketedFramePoint(f + m_peg->GetStartFrame(), point, before, after);
        C3DPoint p = pt(point), pb = pt(before), pa = pt(after);
        DrawFramePoint(b, ops, m, p, pb, pa, f, f == selectedFramePoint);
    }
    ops.SetModelMatrix(m);
}

void SP_PegDrawingObj::DrawFramePoint(VS_CanvasObjBuilder* b, CGraphicOps& ops, VS_Matrix& m, C3DPoint& point,
                                      C3DPoint& before, C3DPoint& after, int frameIndex, bool selected)
{
    SP_PickableLevelObjFactoryInterface* f = factory();
    if (m_picking && f)
        b = MakeBuilder(ops, f->GetPickableFramePointObj(m_level, frameIndex));
    if (!b)
        return;
    b->AddColor(ops.ApplyColor(selected ? Pack(255, 0, 0) : Pack(0, 0, 128)));
    // The path's direction on screen, taken between the neighbouring positions in device space.
    // Only x and y are used.
    const VS_Vector u = deviceOf(ops, m.TransformVector(vec(after))) - deviceOf(ops, m.TransformVector(vec(before)));
    const double len = std::hypot(double(u.x), double(u.y));
    // The tick's direction when the neighbours coincide on screen or give no finite length, where
    // the division would fail.
    double nx = 0, ny = 1;
    if (len > 1e-15 && std::isfinite(len)) {
        // Turns the direction by a right angle. For u = (3, 4) the length is 5 and the normal
        // (0.8, -0.6), which the casts below cut to a pixel offset of (5, -4).
        nx = u.y / len;
        ny = -u.x / len;
    }
    const int px = int(nx * 7), py = int(ny * 7);
    VS_Vector at = m.TransformVector(vec(point));
    VS_Vector a, c;
    // Each end is converted on its own rather than negated, and flattenDepth then pins both to the
    // same small depth offset, which a mirrored end would not have.
    VU_RendUtils::ScreenSizeToWorld(ops, at, px, py, a);
    VU_RendUtils::ScreenSizeToWorld(ops, at, -px, -py, c);
    flattenDepth(ops, a);
    flattenDepth(ops, c);
    // A point without a finite screen position draws no tick, but the mark is still closed below.
    if (finite(at + a) && finite(at + c))
        line(b, at + a, at + c);
    endMark(ops, b);
}

void SP_PegDrawingObj::DrawBoxAt3DPoint(VS_CanvasObjBuilder* b, CGraphicOps& ops, C3DFunctionPoint* point,
                                        unsigned long colour, bool diamond, ShapeModifier modifier, bool pickable)
{
    SP_PickableLevelObjFactoryInterface* f = factory();
    // Callers pass pickable = false for boxes that belong to a larger mark. Such a box is drawn
    // into the mark already open and picks as part of it.
    const bool own = m_picking && pickable && f;
    if (own)
        b = MakeBuilder(ops, f->GetPickableSplinePointObj(m_level, point->GetPointNumber()));
    if (!b)
        return;
    b->AddColor(ops.ApplyColor(colour));
    const VS_Matrix m = SP_RendUtils::CurrentModelMatrix(ops);
    VS_Matrix inverse;
    // A model matrix that cannot be inverted falls back to identity, so the offsets are used as
    // they are in world units.
    if (!inverse.MatrixInverse(m))
        inverse = VS_Matrix::CreateIdentity();
    const VS_Vector pos = vec(point->GetPosition());
    const VS_Vector w = m.TransformVector(pos);
    // Turns a pixel offset into a model-space vertex: the offset is measured in world space at the
    // point, brought back through the inverse, flattened and added to the point. The box thus
    // keeps its pixel size whatever the scale of the model.
    auto offset = [&](int dx, int dy) {
        VS_Vector d;
        VU_RendUtils::ScreenSizeToWorld(ops, w, dx, dy, d);
        VS_Vector local = inverse.TransformFloatingVector(d);
        flattenDepth(ops, local);
        return pos + local;
    };
    // Corners are in strip order: the first three form one triangle and the last three the other,
    // both sharing the middle edge. Listing them around the outline would leave a gap.
    static const int kDiamond[4][2] = {{0, 5}, {5, 0}, {-5, 0}, {0, -5}};
    static const int kSquare[4][2] = {{4, 4}, {4, -4}, {-4, 4}, {-4, -4}};
    const int(*corners)[2] = diamond ? kDiamond : kSquare;
    // Checked before the strip is begun, so no half-built object is left on the builder; the
    // point's own mark still has to be closed on this way out.
    if (!finite(offset(4, 4)) || !finite(offset(-5, -5))) {
        if (own)
            EndBuilder(ops, b);
        return;
    }
    b->BeginTriangleStrip();
    for (int i = 0; i < 4; ++i)
        b->AddVertice(offset(corners[i][0], corners[i][1]));
    b->EndObject();
    // The arrow is a triangle whose tip meets the box's edge at 4 pixels and whose base lies at 9
    // pixels, to the left for the first point and to the right otherwise.
    if (modifier != NoArrow) {
        static const int kBack[3][2] = {{-4, 0}, {-9, 5}, {-9, -5}};
        static const int kForward[3][2] = {{4, 0}, {9, -5}, {9, 5}};
        const int(*arrow)[2] = modifier == FirstPoint ? kBack : kForward;
        b->BeginTriangleDuv();
        for (int i = 0; i < 3; ++i)
            b->AddVertice(offset(arrow[i][0], arrow[i][1]));
        b->EndObject();
    }
    if (own)
        EndBuilder(ops, b);
}

void SP_PegDrawingObj::DrawCurrentFrameIndicator(VS_CanvasObjBuilder* b, CGraphicOps& ops, int frame,
                                                 int radiusPixels, AS_BaseLevelElement*)
{
    SP_PickableLevelObjFactoryInterface* f = factory();
    const bool own = m_picking && f;
    if (own)
        b = MakeBuilder(ops, f->GetPickableFramePointObj(m_level, AS_CellIterator::CURRENT_FRAME));
    if (!b)
        return;
    b->AddColor(ops.ApplyColor(Pack(255, 0, 0)));
    const VS_Matrix m = SP_RendUtils::CurrentModelMatrix(ops);
    // Has to be computed before the model matrix becomes identity. The ring is then built in world
    // space, and the caller's matrix is put back after it.
    const VS_Vector p = m.TransformVector(m_peg->GetPegMotionPathValueAt(frame));
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    VS_Vector v;
    // The ring's radius is the world length of radiusPixels at this position, so its size on
    // screen does not follow the zoom.
    VU_RendUtils::ScreenSizeToWorld(ops, p, 0, radiusPixels, v);
    flattenDepth(ops, v);
    const double r = v.Magnitude();
    // A point on the eye plane has no screen size: no ring rather than a NaN one.
    if (std::isfinite(r) && finite(p))
        VU_Circle().BuildThick(*b, p, viewAxis(ops), r, 4, float(r / 3));
    ops.SetModelMatrix(m);
    if (own)
        EndBuilder(ops, b);
}

void SP_PegDrawingObj::DrawMotionPathGhosts(VS_CanvasObjBuilder* b, CGraphicOps& ops, C3DFunction* path, int frame)
{
    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order || !m_level)
        return;
    // A peg that is not in the composition order has no children to scan and gets no ghosts.
    const int parent = order->GetIdxFromLevelId(m_level->GetLevelId());
    if (parent < 0)
        return;
    const VS_Matrix m = SP_RendUtils::CurrentModelMatrix(ops);
    VS_Matrix pegMatrix;
    m_peg->GetMatrix(pegMatrix, frame);
    const VS_Vector q = m_peg->GetPegMotionPathValueAt(frame);
    SP_PickableLevelObjFactoryInterface* f = factory();

    AS_CompositionOrder::NoPegRecursionChildScanner scanner(*order, parent);
    for (int i = order->GetNextChild(scanner); i >= 0 && !scanner.IsScanComplete(); i = order->GetNextChild(scanner)) {
        auto* element = dynamic_cast<AS_BaseLevelElement*>(order->GetLevelPtr(unsigned(i)));
        // Children that are not elements, or that are hidden in the scene, get no ghost.
        if (!element || !order->IsSceneVisible(i))
            continue;
        VS_CanvasObjBuilder* gb = b;
        if (m_picking && f)
            gb = MakeBuilder(ops, f->GetPickableGhostSpline(m_level, element));
        if (!gb)
            continue;
        gb->AddColor(ops.ApplyColor(Pack(160, 120, 65)));

        VS_Matrix e;
        element->GetMatrix(e, frame);
        AS_BaseLevelElementGetBBoxVisitor measure(frame);
        element->Accept(measure);
        // The element's ghost position is changed below for this draw only and put back at the end
        // of the pass. Any new way out of the loop body has to restore it too.
        const VS_Vector savedAnchor = element->GetPegGhostPosition();
        if (!measure.GetBox().IsEmpty()) {
            GR_Box2d box;
            const GR_Box2d& own = measure.GetBox();
            // All four corners are transformed, because after a rotation or skew any of them can
            // be an extreme of the new box.
            for (const GR_Point2d& c : {own.GetMin(), own.GetMax(), GR_Point2d(own.GetMin().x, own.GetMax().y),
                                        GR_Point2d(own.GetMax().x, own.GetMin().y)}) {
                const VS_Vector t = e.TransformVector(VS_Vector(float(c.x), float(c.y), 0.0f));
                box.AddClosed(GR_Point2d(t.x, t.y));
            }
            const VS_Vector image = e.TransformVector(savedAnchor);
            // Keeps the ghost attached to the drawing: an anchor outside the transformed box moves
            // to the nearest place the clip gives, and is then taken back to element space. An
            // empty box or a matrix without inverse leaves the anchor as it was.
            const GR_Point2d clipped = box.GetClip(GR_Point2d(image.x, image.y));
            VS_Matrix inverse;
            if (inverse.MatrixInverse(e)) {
                const VS_Vector back = inverse.TransformVector(
                    VS_Vector(float(clipped.x), float(clipped.y), float(element->GetOffsetFB())));
                element->SetPegGhostPosition(back);
            }
        }
        const VS_Vector anchor = element->GetPegGhostPosition();
        // Starts afresh from the saved matrix for each child, so one ghost's shift does not add to
        // the next.
        VS_Matrix g = m;
        g.Translate(float(-m_peg->GetOffsetEW()), float(-m_peg->GetOffsetNS()), float(-m_peg->GetOffsetFB()));
        g.Translate((pegMatrix * e).TransformVector(VS_Vector(anchor.x, anchor.y, 0)));
        // Moves the path so that its point at this frame falls on the anchor. Leaving the peg's
        // offsets aside, with the anchor at (2, 1) and q = (5, 5), the path point (6, 5) is drawn
        // at (3, 1).
        g.Translate(-q.x, -q.y, -q.z);
        ops.SetModelMatrix(g);
        drawCycles(gb, ops, path, VS_Vector(0, 0, 0), false, false);
        // Relies on g still being the model matrix, which puts this smaller ring on the ghost path
        // instead of the peg's own.
        DrawCurrentFrameIndicator(gb, ops, frame, 3, element);
        // The ring must keep the ghost colour of this mark.
        if (m_picking && f)
            EndBuilder(ops, gb);
        element->SetPegGhostPosition(savedAnchor);
    }
    ops.SetModelMatrix(m);
}

VS_Vector SP_PegDrawingObj::rotatedPivot(double t, const VS_Vector& pivot, bool fromFunctions)
{
    // When the pivot does not apply to scaling, it is added to the path without being rotated.
    if (!m_peg->GetPivotAppliesToScaling())
        return pivot;
    double angle;
    // With fromFunctions the peg's rotation function is read directly, or the static rotation if
    // there is none; otherwise the peg evaluates its angle at t. A non-finite angle leaves the
    // pivot unrotated.
    if (fromFunctions) {
        CFunctionBase* rotation = m_peg->GetPegRotationAngle();
        angle = rotation ? rotation->ValueAt(t) : m_peg->GetPegStaticRotation();
    } else {
        angle = m_peg->GetPegRotationAngleValueAt(t);
    }
    if (!std::isfinite(angle))
        return pivot;
    VS_Matrix r;
    // Whole turns are removed before the conversion to radians: 730 degrees becomes 10, about
    // 0.1745. A large angle would lose precision as a float.
    r.RotateZMatrix(float(std::fmod(angle, 360.0) * kPi / 180.0));
    return r.TransformVector(pivot);
}

void SP_PegDrawingObj::DrawPivotPath(VS_CanvasObjBuilder* b, CGraphicOps& ops, bool drawMotionPoints, bool selected,
                                     int)
{
    SP_PickableLevelObjFactoryInterface* f = factory();
    if (m_picking && f)
        b = MakeBuilder(ops, f->GetPickableDSLevelObj(m_level, true));
    if (!b)
        return;
    b->AddColor(ops.ApplyColor(selected ? Pack(0, 0, 255) : Pack(0, 0, 128)));
    C3DFunction* path = m_peg->GetPegMotionPath();
    C3DFunction* pivot = m_peg->GetPegPivotPoint();
    const CDiscretized3DCurve& curve = path->GetDiscretizedCurve();
    // With no curve points or no duration there is nothing to sample, but the mark opened above
    // still has to be closed.
    if (curve.GetCurveCount() == 0 || m_peg->GetPegDuration() <= 0) {
        endMark(ops, b);
        return;
    }
    auto pivotKeyValue = [&](double t) { return pivot ? vec(pivot->ValueAt(t)) : VS_Vector(0, 0, 0); };

    C3DCurvePoint first, last;
    curve.GetCurvePoint(0, first);
    curve.GetCurvePoint(curve.GetCurveCount() - 1, last);
    // The shift from one cycle to the next, as in drawCycles, but measured between pivot
    // positions: path point plus rotated pivot, at the last point minus the first.
    const VS_Vector delta = (vec(last.m_position) + rotatedPivot(last.m_frame, pivotKeyValue(last.m_frame), true)) -
                            (vec(first.m_position) + rotatedPivot(first.m_frame, pivotKeyValue(first.m_frame), true));

    // A rotated pivot swings around the path, so it is sampled twice as densely.
    const double step = m_peg->GetPivotAppliesToScaling() ? 0.05 : 0.1;
    const double t0 = m_peg->FirstPegFrame(), t1 = m_peg->LastPegFrame();
    // Zero when the last frame is not after the first, in which case the polyline gets no
    // vertices.
    const int n = std::max(0, int(std::floor((t1 - t0) / step)));
    struct Sample {
        VS_Vector position, pivot;
    };
    std::vector<Sample> samples;
    samples.reserve(size_t(n));
    b->BeginPolyline();
    double t = t0;
    for (int i = 0; i < n; ++i) {
        // The last sample is moved onto the last frame so the line ends exactly there. From frame
        // 1 to 10 in steps of 0.1 there are 90 samples: index 88 is at 9.8, and index 89 at 10
        // instead of 9.9.
        t = i == n - 1 ? t1 : t0 + i * step;
        const Sample s{m_peg->GetPegMotionPathValueAt(t), m_peg->GetPegPivotPointValueAt(t, false)};
        samples.push_back(s);
        b->AddVertice(s.position + rotatedPivot(t, s.pivot, false));
    }
    const int cycles = CycleCount();
    for (int k = 1; k < cycles; ++k)
        for (const Sample& s : samples) {
            // Repeats reuse the stored positions and pivots, but t runs on past the last frame, so
            // the rotation is evaluated anew for each vertex. The stored values alone would repeat
            // the first cycle's angles.
            t += step;
            b->AddVertice(s.position + rotatedPivot(t, s.pivot, false) + delta * float(k));
        }
    b->EndObject();

    // Ties from the path to the pivot keys, and from locked path keys to the pivot.
    b->AddColor(ops.ApplyColor(Pack(0, 0, 128)));
    if (pivot)
        for (C3DFunctionPoint* key : pivot->GetPointList()) {
            const double kf = key->GetFrame();
            const VS_Vector on = m_peg->GetPegMotionPathValueAt(kf);
            const VS_Vector at = on + rotatedPivot(kf, vec(key->GetPosition()), true);
            line(b, on, at);
            if (drawMotionPoints) {
                // The box is drawn from a copy moved to the pivot's place on the path, so the
                // document's key keeps its own position. The copy is freed at the end of each
                // pass.
                std::unique_ptr<C3DFunctionPoint> box(key->Clone());
                box->SetPosition(pt(at));
                DrawBoxAt3DPoint(b, ops, box.get(), Pack(0, 0, 128), false, NoArrow, false);
            }
        }
    for (C3DFunctionPoint* key : path->GetPointList()) {
        // A locked path key at a frame where the pivot also has a key was tied in the loop above
        // and is skipped here. Without a pivot function the tie has zero length.
        if (!key->GetLockedInTime() || (pivot && pivot->IsKeyPoint(key->GetFrame())))
            continue;
        const VS_Vector on = vec(key->GetPosition());
        line(b, on, on + rotatedPivot(key->GetFrame(), pivotKeyValue(key->GetFrame()), true));
    }
    endMark(ops, b);
}
