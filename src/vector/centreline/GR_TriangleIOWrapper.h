#pragma once
// The input and output of one call of the Triangle library for one painted
// region: the outline points (holes included), the outline segments, one
// point inside each hole, and the library's record.
//
// Triangle ends the whole process on some inputs (duplicate points, crossing
// segments, values that are not numbers), so Triangulate refuses any outline
// graph that is not clean before the library sees it, and reads back only
// triangles whose corners are input points.

#include "vector/drawing/GR_Topology.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GR_Contour;
struct triangulateio;

class GR_TriangleIOWrapper {
public:
    using Segment = std::pair<int32_t, int32_t>;
    struct PointLess {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const { return GR_Point2d::PointLessXY(a, b); }
    };

    // Coordinates farther from the origin are refused: the library's
    // predicates multiply up to four of them.
    static constexpr double kMaxCoordinate = 1e30;
    // Non-zero coordinates nearer to 0 are refused: the library's exact
    // arithmetic assumes its products never underflow.
    static constexpr double kMinCoordinate = 1e-60;

    GR_TriangleIOWrapper();
    // The input for one painted contour and the outlines of its holes; stays
    // empty for a null, outline or unpainted contour.
    explicit GR_TriangleIOWrapper(const GR_Contour* contour);
    GR_TriangleIOWrapper(const GR_TriangleIOWrapper&) = delete;
    GR_TriangleIOWrapper& operator=(const GR_TriangleIOWrapper&) = delete;
    ~GR_TriangleIOWrapper();

    // ---- building the input ----
    // Adds one closed outline whose points are given in walking order: a
    // repeated first point at the end is dropped, the points are added in
    // reverse order, and segments join them into a closed loop. Two or fewer
    // points add nothing.
    void AddOutline(std::vector<GR_Point2d> points);
    void AddHolePoint(const GR_Point2d& p) { m_holePoints.push_back(p); }
    // Merges points at the same position (the later one into the earlier).
    void RemoveDuplicatePoints();
    // i duplicates j (j < i): segments use j instead of i, higher indices
    // move down, segments reduced to one point go, point i goes. Returns the
    // new point count.
    int AdjustVertexIndices(int i, int j);
    // Fills the library's input record from the lists (nothing with two or
    // fewer points).
    void FillRecord();

    // ---- the call ----
    // Triangulates the input into out ("zpenPNIQ"). False, with out left
    // empty, when the input has fewer than three points or is not a clean
    // outline graph.
    bool Triangulate(GR_TriangleIOWrapper& out) const;

    // ---- reading ----
    const std::vector<GR_Point2d>& GetPoints() const { return m_points; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    const std::vector<GR_Point2d>& GetHolePoints() const { return m_holePoints; }
    // Points in the record (0 when the record is empty).
    int GetNumberOfRecordPoints() const;
    // Output: triangles, their corners (three per triangle; -1 for a corner
    // that was not an input point) and neighbours (three per triangle, -1 for
    // none, neighbour i across from corner i).
    int GetNumberOfTriangles() const;
    const int* GetTriangles() const;
    const int* GetNeighbours() const;

    // Finite, bounded coordinates; at least three points; segment ends are
    // point indices; no two points equal; no segment of one point; no two
    // segments that cross, touch or overlap except at a shared end.
    static bool IsCleanOutlineGraph(const std::vector<GR_Point2d>& points, const std::vector<Segment>& segments,
                                    const std::vector<GR_Point2d>& holes);
    // A point inside the face of a closed path (its points in walking order,
    // last to first closing it): the centroid of the first ear turning the
    // right way that holds no other point.
    static GR_Point2d FindPointInside(const std::vector<GR_Point2d>& path, bool outline);
    // Points on an edge count as inside.
    static bool PointInsideTriangle(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b,
                                    const GR_Point2d& c);

private:
    void FeedContourPointsToCollection(const GR_Contour* contour);
    static GR_Point2d FindPointInsideContour(const GR_Contour* contour);
    void FreeRecord();

    std::vector<GR_Point2d> m_points;
    std::vector<Segment> m_segments;
    std::vector<GR_Point2d> m_holePoints;
    // Hole contours still waiting for their inside point, in serial order.
    std::map<GR_TopologySerial, const GR_Contour*> m_holeContours;
    std::map<GR_Point2d, int32_t, PointLess> m_positions;
    triangulateio* m_record;
};
