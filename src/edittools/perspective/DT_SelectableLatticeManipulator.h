#pragma once
// The perspective lattice: four corners laid around a selection as a
// screen-aligned rectangle, dragged by their corners and edge middles. Every
// point of the selected art maps from the lattice's initial rectangle into
// its current quadrilateral by bilinear interpolation; the inverse of the
// initial shape is solved in closed form, so a point is always mapped from
// its untouched place and nothing accumulates.
//
// Corners are numbered as laid on the screen: 0 top-left, 1 bottom-left,
// 2 bottom-right, 3 top-right. Anchor ids: 0 none, 2k + 1 corner k, 2k + 2
// the middle of the edge from corner k to corner (k + 1) mod 4.

#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "vector/geometry/GR_Geometry.h"

#include <set>
#include <utility>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;

class DT_SelectableLatticeManipulator : public DT_SelectionManipulator {
public:
    // An anchor as picking names it: a corner, or the middle of the edge
    // that starts at that corner.
    struct PickedPoint {
        int corner = 0;
        bool middle = false;
    };

    // Picked corners with the displacement already applied to each, by
    // corner index (then by the displacement, y before x).
    struct PickLess {
        bool operator()(const std::pair<int, GR_Vector2d>& a, const std::pair<int, GR_Vector2d>& b) const
        {
            if (a.first != b.first)
                return a.first < b.first;
            return GR_Vector2d::VectorLessYX(a.second, b.second);
        }
    };
    using PickedSet = std::set<std::pair<int, GR_Vector2d>, PickLess>;
    using Lattice = std::vector<GR_Point2d>;

    // Below this a coefficient or denominator counts as zero.
    static constexpr double kEpsilon = 1e-6;
    // Anchor hit radius and handle sizes, in device pixels.
    static constexpr double kHitRadius = 7.0;
    static constexpr double kHandleSize = 6.0;
    static constexpr double kPickSize = 7.0;

    DT_SelectableLatticeManipulator();
    ~DT_SelectableLatticeManipulator() override;

    // Lays a new lattice around the selection's handle box, aligned with the
    // screen; the initial lattice is a copy of it.
    void Initialize(const CGraphicOps& ops, const DT_DrawingSelection& selection);
    // Empties the current and initial lattices and the picks; the backup stays.
    void Reset();
    // The anchor id under a device point (0: none, also without a lattice).
    int IsOverAManipulator(const CGraphicOps& ops, const UT_Point& point) const;
    // Picks the corners of an anchor (an edge picks both ends); false for 0.
    bool Select(int anchor);
    void FlushSelection() { m_picked.clear(); }
    // delta: the pointer's model displacement since the press. With mirror
    // and several picked corners they turn about their centroid; else each
    // moves by what it has not yet received. False when nothing can move.
    bool MoveSelection(const GR_Vector2d& delta, bool mirror);
    void BackupCurrentLattice() { m_backup = m_current; }
    void SwapBackupWithCurrentLattice() { m_backup.swap(m_current); }

    // The point's place in the current lattice (itself without a lattice),
    // rounded to 1/1024.
    GR_Point2d TransformPoint(const GR_Point2d& point) const override;
    // (u, v) of the point in the initial lattice: u runs along edge 0 -> 1,
    // v along edge 0 -> 3.
    void CalculateVAndU(const GR_Point2d& point, double& v, double& u) const;

    void Draw(CGraphicOps& ops) const { DrawManipulators(ops); }
    void DrawManipulators(CGraphicOps& ops) const;
    // The paths of every stroke of a map as blue outlines.
    void DrawStrokes(CGraphicOps& ops, const DT_DrawingSelection::ContainerMap& strokes) const;
    void DrawLatticeRect(CGraphicOps& ops) const;
    // In the tools' picking pass: one pickable square per anchor.
    void DrawPickingPoint(CGraphicOps& ops) const;

    // The base record, then the current and the initial corners.
    bool StoreSelection(CPersistentStore& store, const DT_DrawingSelection& selection,
                        DT_ToolContext& context) const override;
    bool RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context) override;

    bool HasLattice() const { return !m_current.empty(); }
    const Lattice& GetCurrentLattice() const { return m_current; }
    const Lattice& GetBackupLattice() const { return m_backup; }
    const Lattice& GetInitialLattice() const { return m_initial; }
    const PickedSet& GetPickedPoints() const { return m_picked; }
    // Sets both lattices directly (four corners each, or both empty); the
    // picks are dropped.
    void SetLattices(const Lattice& initial, const Lattice& current);

    // The anchor id of a picked point.
    static int AnchorId(const PickedPoint& point) { return 2 * point.corner + (point.middle ? 2 : 1); }

private:
    Lattice m_current;
    Lattice m_backup;
    Lattice m_initial;
    PickedSet m_picked;
};
