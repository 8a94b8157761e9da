#pragma once
// The paint bucket's geometry. From a click point it finds the region enclosed
// by the strokes of the paint layer and of every layer above it, bridges small
// openings with straight gap strokes, finds the islands inside the region and
// builds in the drawing a contour whose face is that region, from copies of
// the bounding strokes. Every change goes through the edit facade's batches.
//
// One GR_Paint serves one click. A paint that finds nothing returns null and
// leaves the drawing as it was: gap strokes and a built layer that holds no
// face at the point are removed again.
//
// Orders that would follow addresses follow serial numbers (strokes, layers);
// maps keyed by paths are only looked up or visited in ways whose results do
// not depend on their order.

#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GR_Contour;
class GR_Layer;

class GR_Paint {
public:
    using Intersection = GR_Segment2d::Intersection;
    // An intersection and the stroke entered there, with the direction of travel.
    using Crossing = std::pair<Intersection, GR_StrokeAccess>;
    using Range = std::pair<double, double>;  // (entry, exit) parameters walked
    using PathRanges = std::map<const GR_BezierPath2d*, std::vector<Range>>;

    // Along the first curve of the intersections, then by stroke serial.
    struct StrokeIntersectionLess {
        bool operator()(const Crossing& a, const Crossing& b) const;
    };
    using CrossingSet = std::set<Crossing, StrokeIntersectionLess>;

    // One closed boundary found by a walk.
    struct PaintOutline {
        GR_BezierPath2d ray;                  // from the click point to the boundary
        Crossing start;                       // where the shot met the boundary
        std::deque<Crossing> crossings;       // one per change of stroke
        GR_VectorStroke::StrokeSet strokes;   // the bounding strokes
        GR_BezierPath2d path;                 // the closed outline, on the 2^-10 grid
        std::vector<double> lengths;          // control-polygon length per piece
        bool isHole = false;                  // does not contain the click point
    };

    // Accepts or refuses a candidate gap of a walk and may move its far end
    // onto the first walked boundary the gap segment meets.
    class PaintGapTest : public GR_Bezier2d::GapTest {
    public:
        PaintGapTest(const GR_Paint& paint, const PathRanges& ranges, const GR_BezierPath2d* ray,
                     const GR_BezierPath2d* current, const GR_BezierPath2d* candidate);
        bool IsValid(Intersection& candidate) const override;
        // The crossings of g with p, one per parameter on p, ascending; their count.
        int GetIntersections(const GR_BezierPath2d& g, const GR_BezierPath2d& p) const;
        // x lies on a walked stretch of p and is reached from the walker's right.
        bool RangeTest(const GR_BezierPath2d* p, const Intersection& x) const;
        // The same, reached from the walker's left.
        bool InverseRangeTest(const GR_BezierPath2d* p, const Intersection& x) const;
        const std::vector<Intersection>& GetKept() const { return m_kept; }

    private:
        bool rangeTest(const GR_BezierPath2d* p, const Intersection& x, int forwardDir, int backwardDir) const;

        const GR_Paint* m_paint;
        const PathRanges* m_ranges;
        const GR_BezierPath2d* m_ray;
        const GR_BezierPath2d* m_current;
        const GR_BezierPath2d* m_candidate;
        mutable std::vector<Intersection> m_found;
        mutable std::vector<Intersection> m_kept;
        mutable std::map<const GR_BezierPath2d*, Intersection> m_firstCrossings;
    };

    GR_Paint(GR_DrawingAccess& access, bool useLineThickness, double gapDistance, double minGapArea);
    GR_Paint(const GR_Paint&) = delete;
    GR_Paint& operator=(const GR_Paint&) = delete;
    ~GR_Paint() = default;

    // The contour of the paint layer (or of a new bottom layer when layer is
    // null) that contains the point; null when nothing encloses it.
    GR_Contour* Paint(GR_Point2d point, GR_Layer* layer);

    // ---- steps (public for tests) ----
    GR_Contour* Paint();
    int ShootRay(const GR_BezierPath2d& shot, std::vector<PaintOutline>& outlines);
    void FindIntersections(const GR_BezierPath2d& path, CrossingSet& out, bool allowGaps) const;
    bool FollowContour(PaintOutline& outline, bool allowGaps);
    bool GetMinIntersection(PaintOutline& outline, const Crossing& current, GR_VectorStroke* candidate, double gap,
                            Crossing& best) const;
    void CreateGapLayer(Intersection& gap);
    void DeleteAllGapLayers();
    void TrimStrokeIntersections(PaintOutline& outline) const;
    void ComputeBezierOutline(PaintOutline& outline) const;
    bool IsInsidePaintRegion(GR_VectorStroke* stroke, const std::vector<PaintOutline>& outlines) const;
    void GetManhatanBezierPath(GR_Point2d p, const GR_VectorStroke* stroke, const GR_Box2d& box,
                               GR_BezierPath2d& out) const;
    void SetVisitedComponent(GR_VectorStroke* stroke) const;
    void UnmarkAllStrokes() const;
    double GetMaxLineThickness() const;
    GR_Contour* CreatePaintContour(std::vector<PaintOutline>& outlines);

    // ---- gap closing ----
    void FilterGaps(PaintOutline& outline);
    bool IsOutlineUseful(PaintOutline& outline, double gapLength, double& area) const;
    bool FollowContourAfterInsertingStroke(PaintOutline& outline);

    // ---- state ----
    const GR_Point2d& GetPoint() const { return m_point; }
    void SetPoint(const GR_Point2d& p) { m_point = p; }
    GR_Layer* GetLayer() const { return m_layer; }
    void SetLayer(GR_Layer* layer) { m_layer = layer; }
    double GetMaximalLineThickness() const { return m_maxLineThickness; }
    void SetMaximalLineThickness(double t) { m_maxLineThickness = t; }
    const GR_DrawingAccess::LayerSet& GetGapLayers() const { return m_gapLayers; }
    const PathRanges& GetPathRanges() const { return m_pathRanges; }
    PathRanges& GetPathRanges() { return m_pathRanges; }
    int GetGapStrokeLimit() const { return m_gapStrokeLimit; }
    void SetGapStrokeLimit(int limit) { m_gapStrokeLimit = limit; }

    // Whether the layer filter ignores the stroke (it lies below the paint layer).
    bool IsIgnored(const GR_VectorStroke* stroke) const;
    // The largest thickness of the line-type-4 strokes sharing the stroke's
    // path that pass the layer filter (0 when none).
    double GetGroupThickness(const GR_VectorStroke* stroke) const;

    static constexpr int kMaxIterations = 50000;

private:
    struct Group {
        GR_VectorStroke* representative = nullptr;
        double thickness = 0.0;
        bool sameLayer = false;
    };
    // Takes the group of the smallest candidate out of the candidates.
    Group takeGroup(GR_VectorStroke::StrokeSet& candidates, const GR_Layer* layer) const;
    bool isLayerAlive(const GR_Layer* layer) const;

    GR_DrawingAccess& m_access;
    bool m_useLineThickness;
    double m_gapDistance;
    double m_minGapArea;
    double m_maxLineThickness = 0.0;
    GR_Point2d m_point;
    GR_Layer* m_layer = nullptr;
    GR_DrawingAccess::LayerSet m_gapLayers;
    PathRanges m_pathRanges;
    int m_gapStrokeLimit = 1;
};
