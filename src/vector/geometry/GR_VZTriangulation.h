#pragma once
// Triangles for the filled area of closed outlines (a contour and its holes,
// already flattened into polylines). Points are snapped to the 1/1024 grid and
// kept sorted from the top down while they are fed; crossings between edges
// become vertices of both edges; a top-to-bottom sweep then builds y-monotone
// polygons for every region of non-zero winding and cuts each one into
// triangles as soon as it is complete. Index -1 means none throughout.
//
// Use: Clear() the point collection, feed each outline with BeginPath,
// AddPoint and EndPath, call Triangulate, read the triangles (indices into
// the point list) and the point list; crossing points are appended at the
// end of the list, their number in GetAddedPointCount().

#include "vector/geometry/GR_Segment2d.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class GR_TriangulationPoint {
public:
    GR_Point2d position;
    int32_t pathPrevious = -1;
    int32_t pathNext = -1;
    int32_t sortedUp = -1;
    int32_t sortedDown = -1;
    bool coincident = false;

    GR_TriangulationPoint() = default;
    GR_TriangulationPoint(double x, double y) : position(x, y) {}
    explicit GR_TriangulationPoint(const GR_Point2d& p) : position(p) {}

    // Sweep order: lower y is less; on equal y, larger x is less. The sweep
    // runs from the greatest point down.
    bool operator==(const GR_TriangulationPoint& o) const { return position == o.position; }
    bool operator<(const GR_TriangulationPoint& o) const
    {
        return position.y < o.position.y || (position.y == o.position.y && position.x > o.position.x);
    }
    bool operator>(const GR_TriangulationPoint& o) const { return !(*this < o) && !(*this == o); }
    bool operator<=(const GR_TriangulationPoint& o) const { return *this < o || *this == o; }
};

class GR_TriangulationPointCollection {
public:
    std::vector<GR_TriangulationPoint> points;
    int32_t last = -1;
    int32_t lowest = -1;
    int32_t highest = -1;
    int32_t pathStart = 0;
    bool flag = false;

    GR_TriangulationPointCollection() { Reserve(); }

    void Clear();
    void BeginPath();
    // Adds one vertex of the current outline (p is rounded, linked and flagged
    // in place); returns its index, or 0 when it repeats the previous point of
    // the same outline and is dropped.
    int32_t AddPoint(GR_TriangulationPoint& p);
    int32_t AddPoint(double x, double y)
    {
        GR_TriangulationPoint p(x, y);
        return AddPoint(p);
    }
    void EndPath();
    void Reserve();
    int32_t Size() const { return int32_t(points.size()); }
};

class GR_VZTriangulation {
public:
    struct Triangle {
        int32_t a = -1, b = -1, c = -1;
        Triangle() = default;
        Triangle(int32_t i, int32_t j, int32_t k) : a(i), b(j), c(k) {}
    };

    // A crossing found on one edge: parameter 0 at its upper end, 1 at its lower end.
    struct Intersection {
        int32_t upper = -1;
        int32_t lower = -1;
        double t = 0.0;
        GR_Point2d point;
        bool operator==(const Intersection& o) const
        {
            return upper == o.upper && lower == o.lower && t == o.t && point == o.point;
        }
    };
    struct IntersectionComp {
        bool operator()(const Intersection& a, const Intersection& b) const;
    };

    // An edge active during intersection resolution, with its box.
    struct GR_VZTriangulationSegment {
        GR_Segment2d segment;
        int32_t upper = -1;
        int32_t lower = -1;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    struct GR_VZTriangulationSegmentComp {
        bool operator()(const GR_VZTriangulationSegment& a, const GR_VZTriangulationSegment& b) const
        {
            return a.upper < b.upper || (a.upper == b.upper && a.lower < b.lower);
        }
    };

    class MonotonePolygon {
    public:
        explicit MonotonePolygon(GR_VZTriangulation* o) : owner(o) {}
        // Replaces coincident indices by their representatives.
        void Init(int32_t left, int32_t top, int32_t right);
        void AppendOnLeftSide(int32_t v);
        void AppendOnRightSide(int32_t v);

        GR_VZTriangulation* owner;
        int32_t rank = -1;
        // Left chain reversed at the front, the top, the right chain at the back.
        std::deque<int32_t> vertices;
        int32_t top = -1;
        bool pendingMerge = false;
        GR_Segment2d leftSide;
        GR_Segment2d rightSide;
        int32_t winding = 0;
        bool pooled = false;
    };

    // An edge leaving a group of coincident vertices.
    struct DegeneratedSegment {
        GR_Vector2d direction;
        int32_t vertex = -1;
        int32_t farEnd = -1;
        int32_t count = 0;
    };
    struct DegeneratedSegmentComp {
        bool operator()(const DegeneratedSegment& a, const DegeneratedSegment& b) const
        {
            return !GR_Vector2d::VectorLessSignedAngle(a.direction, b.direction);
        }
    };

    class TriangulationCallback {
    public:
        virtual ~TriangulationCallback() = default;
        virtual std::vector<GR_Point2d>& GetPolygonBuffer() = 0;
        // The buffer has been cleared and filled with one finished polygon.
        virtual void PolygonDone() = 0;
    };

    explicit GR_VZTriangulation(TriangulationCallback* callback = nullptr);
    ~GR_VZTriangulation();
    GR_VZTriangulation(const GR_VZTriangulation&) = delete;
    GR_VZTriangulation& operator=(const GR_VZTriangulation&) = delete;

    void Triangulate();

    GR_TriangulationPointCollection& GetPoints() { return m_points; }
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    int32_t GetAddedPointCount() const { return m_addedPoints; }
    // Passes of crossing resolution before the warning and the stop (21);
    // tests lower it to reach that stop.
    void SetResolvePassLimit(int passes) { m_resolvePassLimit = passes; }
    // Polygons made so far (all pooled between runs).
    size_t GetPoolSize() const { return m_pool.size(); }

    GR_TriangulationPointCollection m_points;
    std::vector<Triangle> m_triangles;
    int32_t m_addedPoints = 0;

private:
    friend class MonotonePolygon;
    using ParkMap = std::map<int32_t, MonotonePolygon*>;

    const GR_Point2d& Pt(int32_t i) const { return m_points.points[size_t(i)].position; }
    int32_t Representative(int32_t v) const;
    bool IsBelow(const GR_Vector2d& d) const { return d.y < 0.0 || (d.y == 0.0 && d.x > 0.0); }

    // Intersection resolution.
    void ResolveIntersections();
    void InsertInSetAndTestIntersections(int32_t a, int32_t b);
    int32_t BreakSegment(int32_t a, int32_t b, const GR_Point2d& p);

    // Polygons.
    MonotonePolygon* CreatePolygon();
    void ReleasePolygon(MonotonePolygon* p);
    static void Sg_SafeErasePolygon(std::vector<MonotonePolygon*>& list, MonotonePolygon* p);
    void InsertPolygonInSetAfter(MonotonePolygon* p, int32_t pos);
    MonotonePolygon* FindEdgeDirectlyLeftOf(int32_t v, int32_t& pos);
    MonotonePolygon* FindEdgeDirectlyLeftOf(int32_t v)
    {
        int32_t pos;
        return FindEdgeDirectlyLeftOf(v, pos);
    }
    MonotonePolygon* FindPolygonWithLeftSide(int32_t v);
    MonotonePolygon* FindPolygonWithRightSide(int32_t v);
    MonotonePolygon* FindPolygonWithLeftSide(const GR_Segment2d& s);
    MonotonePolygon* FindPolygonWithRightSide(const GR_Segment2d& s);
    MonotonePolygon* FindCompletePolygonWithLeftSide(const GR_Segment2d& s);
    MonotonePolygon* InsertDiagonal(MonotonePolygon* p, int32_t v);
    MonotonePolygon* Parked(int32_t v);
    // The polygon parked under p's top (its right-hand partner), if any.
    MonotonePolygon* Partner(const MonotonePolygon* p);
    void Unpark(MonotonePolygon* p);
    void Park(int32_t v, MonotonePolygon* p);
    bool IsClosedAtBottom(const MonotonePolygon* p) const;

    // Vertex handlers.
    void HandleSplitOrStartVertex(int32_t v, int32_t left, int32_t right, int32_t delta);
    void HandleRegularVertex(int32_t v, int32_t above, int32_t below);
    void HandleMergeOrEndVertex(int32_t v, int32_t left, int32_t right);
    void HandleDegeneratedEndVertex(int32_t v, int32_t prev, int32_t next);
    int32_t HandleDegeneratedVextex(int32_t v);
    // Joins a polygon whose top is a merge vertex with the polygon parked there:
    // the parked one continues below v. Returns the polygon to continue with.
    MonotonePolygon* JoinParked(MonotonePolygon* p, int32_t v);

    // Monotone pieces to triangles.
    void TriangulateAndReleasePolygon(MonotonePolygon* p);
    bool MergeMonotoneChains();
    void TriangulateMonotonePolygon();

    // Active edges, one per (upper, lower) pair. Their order does not matter:
    // the crossings found are sorted before they are used.
    std::vector<GR_VZTriangulationSegment> m_segments;
    std::vector<Intersection> m_intersections;
    std::vector<MonotonePolygon*> m_active;
    ParkMap m_parked;
    std::vector<MonotonePolygon*> m_pool;
    std::vector<int32_t> m_polygonVertices;
    std::vector<int32_t> m_side;
    std::vector<int32_t> m_order;
    std::vector<int32_t> m_stack;
    int32_t m_topPosition = 0;
    int32_t m_bottomPosition = 0;
    int32_t m_currentVertex = -1;
    TriangulationCallback* m_callback;
    int m_resolvePassLimit = 21;
    // Every polygon ever made, so that none is lost when a run ends early.
    std::vector<std::unique_ptr<MonotonePolygon>> m_allPolygons;
};
