/*
 * Keeps two quadrilaterals, the lattice as it was laid and the lattice as dragged, and maps points
 * from the first into the second. Initialize fills both with the same corners; Select notes which
 * corners a drag holds, and MoveSelection then changes the current corners alone. TransformPoint
 * asks CalculateVAndU for a point's place in the initial lattice and blends the current corners
 * with it, so dragging back restores the art. Picks must be flushed before a new Select, because
 * they carry the displacement already applied. Drawing and hit testing do nothing unless there are
 * exactly four corners.
 */
#include "edittools/perspective/DT_SelectableLatticeManipulator.h"

#include "core/store/CPersistentStore.h"
#include "render/GR_LayerRenderer.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <cmath>
#include <cstdint>

namespace {

const VS_RGBA kLatticeBlue(64, 128, 255, 255);
const VS_RGBA kHandleWhite(255, 255, 255, 255);
// Mapped points are rounded to this step.
constexpr double kGrid = 1.0 / 1024.0;

// One renderer is built at the first draw and shared by every lattice.
GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

GR_Point2d Middle(const GR_Point2d& a, const GR_Point2d& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

VS_Vector ToVector(const GR_Point2d& p) { return VS_Vector(float(p.x), float(p.y), 0.0f); }

} // namespace

DT_SelectableLatticeManipulator::DT_SelectableLatticeManipulator() = default;

DT_SelectableLatticeManipulator::~DT_SelectableLatticeManipulator() = default;

void DT_SelectableLatticeManipulator::Initialize(const CGraphicOps& ops, const DT_DrawingSelection& selection)
{
    // Both lattices go first, so an empty box leaves no lattice instead of a stale one. The picks
    // and the backup are not touched.
    m_current.clear();
    m_initial.clear();
    const GR_Box2d box = GetApropriateBoundingBox(ops, selection);
    if (box.IsEmpty())
        return;
    // The rectangle is laid in device space, so it is upright on a rotated view.
    GR_Box2d device;
    ops.ModelToDevice(box, device);
    const GR_Point2d& lo = device.GetMin();
    const GR_Point2d& hi = device.GetMax();
    // The order fixes the corner numbers that anchors and edges rely on. A device box from (10,
    // 20) to (110, 70) gives (10, 20), (10, 70), (110, 70), (110, 20).
    const GR_Point2d corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (const GR_Point2d& corner : corners) {
        GR_Point2d model;
        // Each corner is taken back on its own, because on a rotated view the upright screen
        // rectangle is not an axis-aligned box in model space.
        ops.DeviceToModel(corner, model);
        m_current.push_back(model);
    }
    // With equal lattices TransformPoint returns the point itself, up to rounding, until a corner
    // is moved.
    m_initial = m_current;
}

void DT_SelectableLatticeManipulator::Reset()
{
    m_current.clear();
    m_initial.clear();
    m_picked.clear();
}

void DT_SelectableLatticeManipulator::SetLattices(const Lattice& initial, const Lattice& current)
{
    m_initial = initial;
    m_current = current;
    // Old picks hold displacements that belong to the corners just replaced.
    m_picked.clear();
}

int DT_SelectableLatticeManipulator::IsOverAManipulator(const CGraphicOps& ops, const UT_Point& point) const
{
    if (m_current.size() != 4)
        return 0;
    // The radius is converted to model units, so the handles are equally easy to hit at each zoom.
    const double r = ops.DeviceToModel(kHitRadius);
    GR_Point2d p;
    ops.DeviceToModel(point, p);
    // Where handles overlap, the higher corner index wins, and within one index the middle wins
    // over the corner. Near the middle of the edge from corner 3 to corner 0 the answer is 8.
    for (int k = 3; k >= 0; --k) {
        const GR_Point2d& corner = m_current[size_t(k)];
        if (p.GetDistance(Middle(corner, m_current[size_t((k + 1) % 4)])) < r)
            return 2 * k + 2;
        if (p.GetDistance(corner) < r)
            return 2 * k + 1;
    }
    return 0;
}

bool DT_SelectableLatticeManipulator::Select(int anchor)
{
    if (anchor == 0)
        return false;
    // An id outside 1 to 8 counts as handled but picks nothing, so MoveSelection may still have
    // nothing to move.
    if (anchor < 0 || anchor > 8)
        return true;
    // A fresh pick has received no displacement yet. The set compares corner and displacement
    // together, so a corner that has already moved would be entered a second time unless the picks
    // were flushed.
    const GR_Vector2d none(0.0, 0.0);
    // Odd ids are corners: 5 picks corner 2. Even ids are edges: 8 gives k = 3 and picks corners 3
    // and 0, the modulo closing the loop.
    if (anchor % 2 == 1) {
        m_picked.insert({(anchor - 1) / 2, none});
    } else {
        const int k = (anchor - 2) / 2;
        m_picked.insert({k, none});
        m_picked.insert({(k + 1) % 4, none});
    }
    return true;
}

bool DT_SelectableLatticeManipulator::MoveSelection(const GR_Vector2d& delta, bool mirror)
{
    if (m_picked.empty() || m_current.size() != 4)
        return false;
    if (mirror && m_picked.size() > 1) {
        // The picked corners keep their centroid and turn about it, spread
        // evenly, the first (highest index) following the pointer.
        const double n = double(m_picked.size());
        // Two picked corners with centroid (100, 50) and g = (0, 60) go to (100, 110) and (100,
        // -10). The evenly turned vectors sum to zero, so the next move finds the same centroid
        // again, and the recorded displacements can stay as they are.
        GR_Vector2d centroid(0.0, 0.0), applied(0.0, 0.0);
        for (const auto& [corner, moved] : m_picked) {
            centroid = centroid + (m_current[size_t(corner)] - GR_Point2d(0.0, 0.0));
            applied = applied + moved;
        }
        const GR_Point2d c = GR_Point2d(0.0, 0.0) + centroid / n;
        const GR_Vector2d g = delta - applied / n;
        int k = 0;
        for (auto it = m_picked.rbegin(); it != m_picked.rend(); ++it, ++k)
            m_current[size_t(it->first)] = c + g.GetRotatedVector(2.0 * M_PI * k / n);
        return true;
    }
    // Each corner moves by the part of delta it has not had: after (3, 0), a delta of (5, 0) adds
    // (2, 0). The picks are rebuilt in a second set because the elements of a std::set cannot be
    // changed in place.
    PickedSet moved;
    for (const auto& [corner, applied] : m_picked) {
        m_current[size_t(corner)] += delta - applied;
        moved.insert({corner, delta});
    }
    m_picked.swap(moved);
    return true;
}

// Solves p = q0 + u * e1 + v * e3 + u * v * f. Crossing with e3 + u * f removes v and leaves A * u
// * u + B * u + C = 0. For corners (0, 0), (0, 100), (200, 100), (200, 0) and p = (50, 50), A is
// 0, B is -20000 and C is 10000, so u = 0.5, and then v = 50 / 200 = 0.25.
void DT_SelectableLatticeManipulator::CalculateVAndU(const GR_Point2d& p, double& v, double& u) const
{
    u = 0.0;
    v = 0.0;
    if (m_initial.size() != 4)
        return;
    const GR_Point2d& q0 = m_initial[0];
    const GR_Vector2d e1 = m_initial[1] - q0;
    const GR_Vector2d e3 = m_initial[3] - q0;
    const GR_Vector2d f = (m_initial[2] - m_initial[3]) - e1;
    const GR_Vector2d d = p - q0;

    const double A = GR_Cross(e1, f);
    const double B = f.x * d.y - e3.x * e1.y + e1.x * e3.y - f.y * d.x;
    const double C = d.y * e3.x - d.x * e3.y;
    // Opposite edges that are not parallel give two roots. The one inside 0 to 1 is taken; if both
    // or neither are inside, the one nearer to 0.5. A negative discriminant counts as zero, so no
    // square root fails.
    if (std::fabs(A) >= kEpsilon) {
        const double discriminant = B * B - 4.0 * A * C;
        const double s = discriminant > 0.0 ? std::sqrt(discriminant) : 0.0;
        const double u1 = (s - B) / (2.0 * A);
        const double u2 = (-B - s) / (2.0 * A);
        const bool in1 = u1 >= 0.0 && u1 <= 1.0;
        const bool in2 = u2 >= 0.0 && u2 <= 1.0;
        if (in1 != in2)
            u = in1 ? u1 : u2;
        else
            u = std::fabs(u1 - 0.5) < std::fabs(u2 - 0.5) ? u1 : u2;
    } else if (std::fabs(B) >= kEpsilon) {
        // f vanishes for a rectangle and the equation is linear. If B is also near zero, u stays
        // 0.
        u = -C / B;
    }

    // With u known, p lies along w from the point at u on edge 0 -> 1. Dividing by the larger
    // component keeps the quotient stable; if both are near zero, v stays 0.
    const double wx = f.x * u + e3.x;
    const double wy = f.y * u + e3.y;
    if (std::fabs(wx) >= kEpsilon && std::fabs(wx) >= std::fabs(wy))
        v = (p.x - (u * e1.x + q0.x)) / wx;
    else if (std::fabs(wy) >= kEpsilon)
        v = (p.y - (u * e1.y + q0.y)) / wy;
}

GR_Point2d DT_SelectableLatticeManipulator::TransformPoint(const GR_Point2d& point) const
{
    GR_Point2d result = point;
    if (m_current.size() == 4 && m_initial.size() == 4) {
        double u = 0.0, v = 0.0;
        CalculateVAndU(point, v, u);
        const GR_Point2d& c0 = m_current[0];
        const GR_Vector2d c1 = m_current[1] - c0;
        const GR_Vector2d c3 = m_current[3] - c0;
        // The twist is what the fourth corner adds to a parallelogram: at u = v = 1 the sum is
        // exactly corner 2. Points outside the initial lattice have u or v beyond 0 to 1 and are
        // extrapolated by the same formula.
        const GR_Vector2d twist = (m_current[2] - m_current[3]) - c1;
        result = c0 + c1 * u + c3 * v + twist * (u * v);
    }
    // The rounding applies without a lattice too.
    return result.Round(kGrid);
}

// ---------------------------------------------------------------- drawing

void DT_SelectableLatticeManipulator::DrawManipulators(CGraphicOps& ops) const
{
    if (m_current.size() != 4 || ops.m_pickMode == CGraphicOps::PickToolPass)
        return;
    // The outline comes first, so the handles cover the ends and middles of the lines.
    DrawLatticeRect(ops);
    for (size_t k = 0; k < 4; ++k) {
        const GR_Point2d& corner = m_current[k];
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, ToVector(corner), 0.0, kLatticeBlue, kHandleWhite,
                                                kHandleSize);
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, ToVector(Middle(corner, m_current[(k + 1) % 4])), 0.0,
                                                kLatticeBlue, kHandleWhite, kHandleSize);
    }
}

void DT_SelectableLatticeManipulator::DrawLatticeRect(CGraphicOps& ops) const
{
    if (m_current.size() != 4)
        return;
    for (size_t k = 0; k < 4; ++k) {
        GR_BezierPath2d edge;
        edge.Append(m_current[k], true);
        edge.Append(m_current[(k + 1) % 4], true);
        Renderer().DrawBezierPath(ops, edge, kLatticeBlue, false, 0.0f, 1.0f);
    }
}

void DT_SelectableLatticeManipulator::DrawPickingPoint(CGraphicOps& ops) const
{
    if (m_current.size() != 4 || ops.m_pickMode != CGraphicOps::PickToolPass)
        return;
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    for (int k = 0; k < 4; ++k) {
        const GR_Point2d& corner = m_current[size_t(k)];
        const GR_Point2d places[2] = {corner, Middle(corner, m_current[size_t((k + 1) % 4)])};
        for (int middle = 0; middle < 2; ++middle) {
            GR_PickingColorTransform::Context context{};
            if (picking)
                context = picking->BeginPickableObj(
                    new GR_AnchorData<PickedPoint>(PickedPoint{k, middle == 1}));
            // The colour is read once the pickable object has begun, since it identifies that
            // anchor. Fill and border both use it, so the whole square answers for one anchor.
            const VS_RGBA colour = picking ? picking->GetCurrentColor() : kLatticeBlue;
            VU_RendUtils::DrawFixedSizeFilledSquare(ops, ToVector(places[middle]), 0.0, colour, colour, kPickSize);
            if (picking)
                picking->EndPickableObj(context);
        }
    }
}

void DT_SelectableLatticeManipulator::DrawStrokes(CGraphicOps& ops,
                                                  const DT_DrawingSelection::ContainerMap& strokes) const
{
    for (const auto& [position, container] : strokes)
        for (const GR_StrokeData* data : container.strokes)
            if (data)
                Renderer().DrawBezierPath(ops, data->GetPath(), kLatticeBlue, false, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- the record

bool DT_SelectableLatticeManipulator::StoreSelection(CPersistentStore& store, const DT_DrawingSelection& selection,
                                                     DT_ToolContext& context) const
{
    const bool result = DT_SelectionManipulator::StoreSelection(store, selection, context);
    // Both counts precede all corners, and RestoreSelection must read in this same order. Picks
    // and backup are not recorded.
    store << uint32_t(m_current.size()) << uint32_t(m_initial.size());
    for (const GR_Point2d& p : m_current)
        store << p.x << p.y;
    for (const GR_Point2d& p : m_initial)
        store << p.x << p.y;
    return result;
}

bool DT_SelectableLatticeManipulator::RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection,
                                                       DT_ToolContext& context)
{
    const bool result = DT_SelectionManipulator::RestoreSelection(store, selection, context);
    // The reader below appends, so both lattices have to be empty before it runs.
    Reset();
    // Two doubles per corner.
    const uint32_t currentCount = store.ReadCount(16);
    const uint32_t initialCount = store.ReadCount(16);
    // A lattice has four corners or none.
    if ((currentCount != 0 && currentCount != 4) || (initialCount != 0 && initialCount != 4))
        store.ThrowDamaged();
    auto read = [&store](uint32_t count, Lattice& lattice) {
        for (uint32_t i = 0; i < count; ++i) {
            GR_Point2d p;
            store >> p.x >> p.y;
            lattice.push_back(p);
        }
    };
    read(currentCount, m_current);
    read(initialCount, m_initial);
    return result;
}
