// The rotation gizmo the rotate-peg command draws (and the tools pick from):
// pivot, arm and circle, the rest arm with the arc and arrowhead of the
// rotation so far, and with element arms shown the children's arms, pivot
// markers and a depth axis. Drawing stores the world positions the next
// pointer move starts from.

#include "scenetools/commands/DC_InteractiveRotateCommand.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "render/scene/SP_DrawingObj.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Degrees per radian: multiply to get degrees, divide to get radians, so 90 / kDegrees is pi / 2.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// These are raw colours; each use below passes them through ops.ApplyColor first, so the colour
// transform in force can change them.
constexpr unsigned long kBlack = SP_RendUtils::Pack(0, 0, 0);
constexpr unsigned long kGrey = SP_RendUtils::Pack(192, 192, 192);
constexpr unsigned long kPivotGreen = SP_RendUtils::Pack(0, 150, 0);
constexpr unsigned long kCircleGreen = SP_RendUtils::Pack(0, 128, 0);
constexpr unsigned long kShortArmGreen = SP_RendUtils::Pack(0, 64, 0);
constexpr unsigned long kDepthTeal = SP_RendUtils::Pack(0, 150, 150);
constexpr unsigned long kWhite = SP_RendUtils::Pack(255, 255, 255);

// The arm is never shorter than this on screen.
constexpr double kMinimumArmPixels = 50.0;

// Normal of the gizmo's circles, which keeps them parallel to the world XY plane.
const VS_Vector kFacing(0.0f, 0.0f, 1.0f);

VS_CanvasObjBuilder* visualBuilder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

bool inCameraView(CGraphicOps& ops)
{
    const CGraphicOpsRend* rend = CGraphicOpsRend::Of(ops);
    return rend && rend->CurrentViewType() == VL_ViewType::CameraView;
}

void line(VS_CanvasObjBuilder* b, const VS_Vector& from, const VS_Vector& to)
{
    b->BeginPolyline();
    b->AddVertice(from);
    b->AddVertice(to);
    b->EndObject();
}

VS_Vector device(CGraphicOps& ops, const VS_Vector& world)
{
    VS_Vector d;
    ops.WorldToDevice(world, d);
    return d;
}

// Depth is left out: two points behind each other on screen are 0 apart.
double screenDistance(const VS_Vector& a, const VS_Vector& b)
{
    return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

// A handle's pickable, open for the drawing between Open and Close in a
// picking pass.
class PickScope {
public:
    // Opens a pickable for one handle number: 1 is the level's own pivot, 2 its arm end, and child
    // i has 2i+3 for its pivot and 2i+4 for its arm end. Outside a picking pass nothing is opened
    // and the drawing goes on as usual.
    PickScope(CGraphicOps& ops, bool picking, int id)
    {
        if (!picking)
            return;
        // The handle object is created after this check, so without a transform to take it none is
        // allocated.
        m_transform = ops.GetPickingTransform();
        if (m_transform)
            m_context = m_transform->BeginPickableObj(new SP_PickableHandle(id, 0));
    }
    // Hands back the context that Begin returned. Each scope needs its own block, so that one
    // handle is closed before the next is opened.
    ~PickScope()
    {
        if (m_transform)
            m_transform->EndPickableObj(m_context);
    }
    // A copy would end the same pickable twice.
    PickScope(const PickScope&) = delete;
    PickScope& operator=(const PickScope&) = delete;
    bool IsOpen() const { return m_transform != nullptr; }

private:
    GR_PickingColorTransform* m_transform = nullptr;
    GR_PickingColorTransform::Context m_context{VS_RGBA(0ul)};
};

// What the gizmo reads of the current level at the current frame.
struct Placement {
    AS_DopeSheetLevelObj* level = nullptr;
    AS_PegLevelBase* peg = nullptr;
    int frame = 0;
    VS_Matrix world;
    VS_Vector pivot;  // local, z 0
    bool pivotScales = false;
};

// Fills p for the current level and frame. Returns false when there is no current level or it has
// no peg motion; the other fields are then not to be used.
bool place(Placement& p)
{
    p.level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    p.peg = dynamic_cast<AS_PegLevelBase*>(p.level);
    if (!p.peg)
        return false;
    p.frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    VS_Matrix own, parent;
    p.peg->GetTranslationRotationMatrix(own, p.frame);
    SP_Utils::GetParentMatrix(parent, p.frame, p.level);
    p.world.MatrixMult(own, parent);
    p.pivotScales = p.peg->GetPivotAppliesToScaling();
    p.pivot = VS_Vector(0, 0, 0);
    // A peg uses its pivot at this frame, unless the pivot also applies to scaling, where it stays
    // at the local origin. An element uses its rotation pivot, and any other level keeps the
    // origin.
    if (dynamic_cast<AS_PegLevelObj*>(p.level)) {
        if (!p.pivotScales)
            p.pivot = p.peg->GetPegPivotPointValueAt(p.frame, false);
    } else if (auto* element = dynamic_cast<AS_BaseLevelElement*>(p.level)) {
        p.pivot = element->GetRotationPivot();
    }
    p.pivot.z = 0.0f;
    return true;
}

// The children of the level as the handle numbers count them: each child
// with an object offset, cameras left out, in scan order.
struct Child {
    bool visible = false;
    VS_Vector pivot;
    VS_Vector armEnd;
    int index = -1;
};

// Collects the children in handle order and the depth range of the visible ones. The range starts
// at 0, the level's own plane, so children at depths 2 and 5 give 0 to 5, and zMin equals zMax
// when no visible child leaves that plane.
std::vector<Child> listChildren(const Placement& p, float& zMin, float& zMax)
{
    std::vector<Child> out;
    zMin = zMax = 0.0f;
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order)
        return out;
    const int parentIndex = order->GetIdxFromLevelId(p.level->GetLevelId());
    if (parentIndex < 0)
        return out;
    AS_CompositionOrder::NoPegRecursionChildScanner scanner(*order, parentIndex);
    for (int i = order->GetNextChild(scanner); !scanner.IsScanComplete() && i >= 0; i = order->GetNextChild(scanner)) {
        AS_DopeSheetLevelObj* child = order->GetLevelPtr(unsigned(i));
        // Children skipped here or for want of an offset get no entry, so they use up no handle
        // number.
        if (!child || child->GetLevelType().Get() == AS_DopeSheetLevelType::kCamera)
            continue;
        C3DPoint o;
        if (!SP_Utils::GetObjectOffset(child, o))
            continue;
        Child c;
        c.index = i;
        c.visible = order->IsSceneVisible(i) && DC_InteractiveRotateCommand::IsVisibleAt(child, p.frame);
        if (c.visible) {
            zMin = std::min(zMin, o.z);
            zMax = std::max(zMax, o.z);
            c.armEnd = p.world.TransformVector(VS_Vector(o.x, o.y, o.z));
            // The level's pivot moved to the child's depth, so that the child's arm lies in one
            // plane of the level.
            c.pivot = p.world.TransformVector(VS_Vector(p.pivot.x, p.pivot.y, o.z));
        } else {
            // A hidden child keeps its place with zeroed points. If child 0 is hidden, child 1
            // still has handles 5 and 6, and the numbers do not shift with visibility.
            c.armEnd = c.pivot = VS_Vector(0, 0, 0);
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

// Draws the whole gizmo and records where its arm ends and pivot lie. The early returns come
// before the model matrix is changed, so they have nothing to restore, and they leave the
// positions of the last full drawing in place.
void DC_InteractiveRotatePegCommand::Draw(CGraphicOps& ops, bool)
{
    if (!inCameraView(ops))
        return;
    Placement p;
    if (!place(p))
        return;
    // Stored ahead of the depth test, so they follow the current level even when it lies too deep
    // to be drawn.
    level = p.level;
    peg = p.peg;
    if (double(p.world.GetTranslation().z) > depthLimit)
        return;
    VS_Vector pivotAt = p.world.TransformVector(p.pivot);
    VS_Vector origin = p.world.TransformVector(VS_Vector(0, 0, 0));
    double angle = peg->GetPegRotationAngleValueAt(p.frame);
    AdjustForScaling(p.frame, level, angle);

    VS_CanvasObjBuilder* b = visualBuilder(ops);
    if (!b)
        return;
    // The points below are already in world space; with the old model matrix in force they would
    // be transformed a second time. The matrix is put back at the end.
    savedModelMatrix = ops.GetModelMatrix();
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());

    SetDefaultColor(b, ops);
    // Arms, circle and depth axis are drawn outside any PickScope, so they open no handle of their
    // own. The returned end may lie further out than the level's origin.
    VS_Vector end = DrawRotationArmsAndCircle(ops, b, pivotAt, origin, angle);

    childArmEnds.clear();
    std::vector<Child> children;
    float zMin = 0.0f, zMax = 0.0f;
    if (settings && settings->ShowElementArms())
        children = listChildren(p, zMin, zMax);
    for (const Child& c : children) {
        // Hidden children are added too, so entry i belongs to handles 2i+3 and 2i+4.
        childArmEnds.push_back(c.armEnd);
        if (!c.visible)
            continue;
        b->AddColor(ops.ApplyColor(kGrey));
        line(b, c.pivot, c.armEnd);
    }

    // The depth axis through the pivot, a marker every 4 pixels of its length.
    if (zMax != zMin) {
        VS_Vector a = p.world.TransformVector(VS_Vector(p.pivot.x, p.pivot.y, zMin));
        const VS_Vector bEnd = p.world.TransformVector(VS_Vector(p.pivot.x, p.pivot.y, zMax));
        // Rounded down: a 50 pixel axis gets 12 markers, and one under 4 pixels gets none and
        // falls back to a plain line.
        const int n = int(screenDistance(device(ops, a), device(ops, bEnd)) * 0.25);
        if (n > 0) {
            VS_Vector step;
            // 8 pixels measured at the near-zMin end and turned into world units; that one radius
            // serves all the markers.
            SP_RendUtils::ScreenSizeToWorld(ops, a, 8, 0, step);
            const double radius = step.Magnitude();
            const VS_RGBA fill = ops.ApplyColor(kWhite);
            const VS_RGBA outline = ops.ApplyColor(kDepthTeal);
            VU_Circle circle;
            for (int k = 0; k < n; ++k) {
                // Starts on zMin and stops one step short of zMax: from 0 to 6 with 12 markers the
                // step is 0.5 and the last one sits at 5.5.
                const float z = zMin + float(k) * (zMax - zMin) / float(n);
                circle.BuildFilledOutline(*b, p.world.TransformVector(VS_Vector(p.pivot.x, p.pivot.y, z)), kFacing,
                                          radius, 3, fill, outline);
            }
        } else {
            b->AddColor(ops.ApplyColor(kDepthTeal));
            line(b, a, bEnd);
        }
    }

    // Grey goes with a pivot that cannot be picked: when it also applies to scaling, the pivot
    // scopes below stay closed, though the markers are still drawn.
    const unsigned long pivotColour = p.pivotScales ? kGrey : kPivotGreen;
    for (size_t i = 0; i < children.size(); ++i) {
        Child& c = children[i];
        if (!c.visible)
            continue;
        const VS_Vector d = c.armEnd - c.pivot;
        // x comes first on purpose, so the angle is measured from the y axis towards x: an arm
        // along +y gives 0, one along +x gives 90.
        const double phi = std::atan2(double(d.x), double(d.y)) * kDegrees;
        {
            PickScope pick(ops, pickingPass && !p.pivotScales, 2 * int(i) + 3);
            if (pick.IsOpen())
                SetDefaultColor(b, ops);
            SP_RendUtils::DrawPivotPoint(ops, c.pivot, ops.ApplyColor(pivotColour), 10.0, pickingPass);
        }
        {
            PickScope pick(ops, pickingPass, 2 * int(i) + 4);
            if (pick.IsOpen())
                SetDefaultColor(b, ops);
            SP_RendUtils::DrawFixedSizeFilledSquare(ops, c.armEnd, -phi, ops.ApplyColor(kBlack), 10.0);
        }
    }
    {
        PickScope pick(ops, pickingPass && !p.pivotScales, 1);
        if (pick.IsOpen())
            SetDefaultColor(b, ops);
        SP_RendUtils::DrawPivotPoint(ops, pivotAt, ops.ApplyColor(pivotColour), 10.0, pickingPass);
    }
    {
        // Unlike the pivot, the arm end can be picked whether or not the pivot applies to scaling.
        PickScope pick(ops, pickingPass, 2);
        if (pick.IsOpen())
            SetDefaultColor(b, ops);
        SP_RendUtils::DrawFixedSizeFilledSquare(ops, end, -angle, ops.ApplyColor(kBlack), 10.0);
    }
    // Keeps the end as drawn, including any lengthening, so the stored position matches the square
    // the user sees.
    armEnd = end;
    pivotWorld = pivotAt;
    ops.SetModelMatrix(savedModelMatrix);
}

// Draws the pivot markers without arms, circle or arm-end squares, and without the depth limit
// that Draw applies. It refreshes the same stored positions.
void DC_InteractiveRotatePegCommand::DrawOnlyPivot(CGraphicOps& ops)
{
    if (!inCameraView(ops))
        return;
    Placement p;
    if (!place(p))
        return;
    level = p.level;
    peg = p.peg;
    VS_Vector pivotAt = p.world.TransformVector(p.pivot);
    const VS_Vector origin = p.world.TransformVector(VS_Vector(0, 0, 0));
    savedModelMatrix = ops.GetModelMatrix();
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    VS_CanvasObjBuilder* b = visualBuilder(ops);

    childArmEnds.clear();
    std::vector<Child> children;
    float zMin = 0.0f, zMax = 0.0f;
    if (settings && settings->ShowElementArms())
        children = listChildren(p, zMin, zMax);
    const unsigned long pivotColour = p.pivotScales ? kGrey : kPivotGreen;
    for (size_t i = 0; i < children.size(); ++i) {
        Child& c = children[i];
        childArmEnds.push_back(c.armEnd);
        if (!c.visible)
            continue;
        // Same numbering as in Draw, so a picked handle number means the same child in both
        // drawings.
        PickScope pick(ops, pickingPass && !p.pivotScales, 2 * int(i) + 3);
        if (pick.IsOpen())
            SetDefaultColor(b, ops);
        SP_RendUtils::DrawPivotPoint(ops, c.pivot, ops.ApplyColor(pivotColour), 10.0, pickingPass);
    }
    {
        PickScope pick(ops, pickingPass && !p.pivotScales, 1);
        if (pick.IsOpen())
            SetDefaultColor(b, ops);
        SP_RendUtils::DrawPivotPoint(ops, pivotAt, ops.ApplyColor(pivotColour), 10.0, pickingPass);
    }
    // No arm is drawn or lengthened here, so the level's true origin stands in for the arm end.
    armEnd = origin;
    pivotWorld = pivotAt;
    ops.SetModelMatrix(savedModelMatrix);
}

// Draws the current arm from centre to handle, the rest arm, the cue between them and the circle.
// Returns the end of the current arm in world space, moved outwards if the arm was too short on
// screen.
VS_Vector DC_InteractiveRotatePegCommand::DrawRotationArmsAndCircle(CGraphicOps& ops, VS_CanvasObjBuilder* b,
                                                                    VS_Vector& centre, VS_Vector& handle,
                                                                    double angle)
{
    const VS_Vector centreDevice = device(ops, centre);
    VS_Vector v = device(ops, handle) - centreDevice;
    v.z = 0.0f;
    const double length = v.Magnitude();
    // Minus the rotation, in radians and without whole turns: an angle of 450 becomes -90 degrees,
    // or -pi / 2.
    const double turn = std::fmod(-angle, 360.0) / kDegrees;
    VS_Vector end = handle;
    bool lengthened = false;
    if (length < kMinimumArmPixels) {
        VS_Vector u;
        // A 20 pixel arm keeps its direction and is stretched to 50. Below one pixel there is no
        // usable direction, and dividing by the length could divide by zero, so the x axis turned
        // by the angle is taken instead.
        if (length >= 1.0) {
            u = v / float(length);
        } else {
            VS_Matrix r;
            r.RotateZMatrix(float(turn));
            u = r.TransformFloatingVector(VS_Vector(1, 0, 0));
        }
        ops.DeviceToWorld(centreDevice + u * float(kMinimumArmPixels), end);
        // The way back from device space need not keep the depth, so the handle's own z is put
        // back.
        end.z = handle.z;
        lengthened = true;
    }
    // Checked after the end is worked out, so the caller gets it even when nothing can be drawn.
    if (!b)
        return end;
    b->AddColor(ops.ApplyColor(kBlack));
    line(b, centre, end);

    VS_Matrix rest;
    rest.RotateZMatrix(float(turn));
    // Turning the current arm back by the whole angle gives the place it had before the rotation.
    VS_Vector restEnd = centre + rest.TransformFloatingVector(end - centre);
    b->AddColor(ops.ApplyColor(kGrey));
    line(b, centre, restEnd);
    // The cue sets no colour itself, so its arc and arrowhead follow the grey added for the rest
    // arm.
    DrawRotationCue(ops, b, centre, restEnd, end, angle, false);
    // Uses the handle and not the lengthened end, so the anchor marks the real rest position of
    // the origin.
    VS_Vector anchor = centre + rest.TransformFloatingVector(handle - centre);
    SP_RendUtils::DrawAnchor(ops, anchor);
    DrawRotationCircle(ops, b, centre, (end - centre).Magnitude(), lengthened);
    return end;
}

// Draws the arc halfway along the arms, from the rest arm to the current one, and an arrowhead
// where it meets the current arm. Under 3 degrees nothing is drawn, under 13 the arc alone, and
// from 360 a full circle takes the arc's place.
void DC_InteractiveRotatePegCommand::DrawRotationCue(CGraphicOps& ops, VS_CanvasObjBuilder* b, VS_Vector& centre,
                                                     VS_Vector& from, VS_Vector& to, double angle, bool)
{
    if (!b)
        return;
    const VS_Vector r1 = (from - centre) * 0.5f;
    const VS_Vector r2 = (to - centre) * 0.5f;
    const double radius = r1.Magnitude();
    if (std::fabs(angle) >= 360.0) {
        VU_Circle().Build(*b, centre, kFacing, radius, 5);
    } else {
        if (std::fabs(angle) < 3.0)
            return;
        const double turned = std::fmod(angle, 360.0);
        const double t0 = std::atan2(double(r1.y), double(r1.x));
        // A positive angle runs towards smaller t, so the arc ends on the current arm.
        const double t1 = t0 - turned / kDegrees;
        // One segment for each 2 degrees: a turn of 45 gives 22 segments, and the inclusive loop
        // below adds 23 points so that both ends are met.
        const int n = std::abs(int(std::trunc(turned * 0.5)));
        if (n > 0) {
            b->BeginPolyline();
            for (int k = 0; k <= n; ++k) {
                const double t = t0 + (double(k) / n) * (t1 - t0);
                b->AddVertice(VS_Vector(float(centre.x + radius * std::cos(t)), float(centre.y + radius * std::sin(t)),
                                        centre.z));
            }
            b->EndObject();
        }
    }
    if (std::fabs(angle) < 13.0)
        return;
    // The arrowhead on the middle of the arm, pointing the way it turned.
    const VS_Vector q = to - r2;
    // Points back along the arc, not forwards, because the base of the arrowhead lies behind its
    // tip. A positive turn lowers the arc's angle, so back is the counter-clockwise normal of the
    // arm.
    VS_Vector p = angle > 0 ? VS_Vector(-r2.y, r2.x, 0.0f) : VS_Vector(r2.y, -r2.x, 0.0f);
    VS_Vector pixels;
    // 7 pixels in world units at the arm's end, which keeps the arrowhead's size on screen steady
    // under zoom.
    SP_RendUtils::ScreenSizeToWorld(ops, to, 7, 0, pixels);
    pixels.z = 0.0f;
    const float size = pixels.Magnitude();
    p.Normalize();
    p = p * size;
    VS_Vector s(r2.x, r2.y, 0.0f);
    s.Normalize();
    // Half the size to each side along the arm, so the base is as wide as the arrowhead is long.
    s = s * (size / 2.0f);
    b->BeginTriangleStrip();
    b->AddVertice(q + p + s);
    b->AddVertice(q + p - s);
    // The tip, on the middle of the current arm.
    b->AddVertice(q);
    b->EndObject();
}

void DC_InteractiveRotatePegCommand::DrawRotationCircle(CGraphicOps& ops, VS_CanvasObjBuilder* b, VS_Vector& centre,
                                                        double radius, bool lengthened)
{
    if (!b)
        return;
    // The darker green tells that the arm was stretched to its minimum, so the circle's radius is
    // not the true distance from pivot to origin.
    b->AddColor(ops.ApplyColor(lengthened ? kShortArmGreen : kCircleGreen));
    VU_Circle().Build(*b, centre, kFacing, radius, 5);
}
