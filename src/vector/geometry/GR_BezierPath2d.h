#pragma once
// A chain of Bezier segments of degree 1 to 3 sharing their end points: the
// geometry of every stroke and outline. Points are stored as 32-bit floats;
// on-curve points are listed by 16-bit index, or implied by a uniform degree.
// A path parameter t in [0, N − 1] names segment floor(t) at curve parameter
// t − floor(t); an integral t names on-curve point t.

#include "vector/geometry/GR_Bezier2d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GR_BezierPath2d {
public:
    using Intersection = GR_Segment2d::Intersection;
    using IntersectionVector = std::vector<Intersection>;
    using Boundary = GR_Constants::Boundary;

    // Point indices are 16-bit: a path never holds more points than this.
    static constexpr unsigned kMaxPoints = 65535;
    // Stored paths lie within this distance of the origin on both axes, some
    // two hundred camera fields: a read path beyond it is damage. Edits cost
    // in proportion to the extent where strokes run close together, and
    // one absurd point would make the first edit run for minutes.
    static constexpr double kMaxStoredCoordinate = 1048576.0;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        Point() = default;
        explicit Point(const GR_Point2d& p) : x(float(p.x)), y(float(p.y)) {}
        void SetPoint(const GR_Point2d& p) { x = float(p.x); y = float(p.y); }
        GR_Point2d Get() const { return {double(x), double(y)}; }
        void Round(double grid);
        bool operator==(const Point& o) const { return x == o.x && y == o.y; }
        bool operator!=(const Point& o) const { return !(*this == o); }
    };

    // A run of segments first .. last − 1 with the treatment of its two ends.
    struct Interval {
        uint16_t first = 0;
        uint16_t last = 0;
        Boundary start = GR_Constants::Closed;
        Boundary end = GR_Constants::Closed;
        bool IsLeaf() const { return last - first <= 1; }
    };

    // Context of the ordered searches along the first path.
    struct IntersectionInfo {
        IntersectionInfo(const GR_BezierPath2d& a, const GR_BezierPath2d& b, const GR_Bezier2d::GapTest& t)
            : firstPath(&a), secondPath(&b), gapTest(&t) {}
        const GR_BezierPath2d* firstPath;
        const GR_BezierPath2d* secondPath;
        Intersection reference;
        Intersection best;
        const GR_Bezier2d::GapTest* gapTest;
        double gap = 0.0;
        double minimumSeparation = 0.0;
        bool samePath = false;
        std::vector<double> cumulativeLengths;
    };

    // Strict weak ordering of paths, by size, then points, then degrees.
    struct BezierPath2dLessXY {
        bool operator()(const GR_BezierPath2d& a, const GR_BezierPath2d& b) const;
    };
    // Whether neither path orders before the other under BezierPath2dLessXY,
    // found in one pass.
    static bool EquivalentXY(const GR_BezierPath2d& a, const GR_BezierPath2d& b);
    // Equal for any two equivalent paths without a coordinate that is not a
    // number (a zero of either sign hashes alike): a drawing's registry finds
    // its paths by it.
    uint64_t HashXY() const;

    GR_BezierPath2d() = default;
    GR_BezierPath2d(const GR_BezierPath2d&) = default;
    GR_BezierPath2d& operator=(const GR_BezierPath2d&) = default;
    virtual ~GR_BezierPath2d() = default;

    // ---- structure and access ----
    void Clear();
    unsigned GetNumPoints() const { return unsigned(m_points.size()); }
    // Starts loading the first points, for a read to come.
    void PrefetchPoints() const
    {
        if (!m_points.empty())
            __builtin_prefetch(m_points.data());
    }
    // Asked for every segment of every walk over a path: kept inline.
    unsigned GetNumPointsOnCurve() const
    {
        if (m_uniformDegree)
            return (unsigned(m_points.size()) - 1) / m_uniformDegree + 1;
        return unsigned(m_indices.size());
    }
    unsigned GetUniformDegree() const { return m_uniformDegree; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    // Point index of on-curve point k.
    unsigned GetOnCurveIndex(unsigned k) const { return m_uniformDegree ? k * m_uniformDegree : m_indices[k]; }
    bool IsOnCurve(int i) const;
    bool IsFirstPointOnCurve() const;
    bool IsLastPointOnCurve() const;
    unsigned GetBackIndex() const;
    unsigned GetDegree(unsigned k) const { return GetOnCurveIndex(k + 1) - GetOnCurveIndex(k); }
    bool IsPolyline() const;
    bool IsClosed() const;
    bool IsFinite() const;
    GR_Point2d GetPoint(unsigned i) const { return m_points[i].Get(); }
    GR_Point2d GetFromPoint() const;
    GR_Point2d GetToPoint() const;
    GR_Point2d GetFromPoint(int k) const;
    GR_Point2d GetToPoint(int k) const;
    void GetBezier(int k, GR_Bezier2d& curve) const;
    void SetPoint(unsigned i, const GR_Point2d& p);
    void SetFromPoint(const GR_Point2d& p);
    void SetToPoint(const GR_Point2d& p);
    GR_Box2d GetBox() const;
    void GetBox(int k, GR_Box2d& box) const;
    GR_Box2d GetInnerBox() const;

    // ---- building and editing ----
    void Append(const GR_Point2d& p, bool onCurve);
    // Appends pointAt(0) .. pointAt(n - 1) on the curve, as that many
    // Append(point, true) would, the room made once.
    template <class PointAt>
    void AppendPolyline(size_t n, PointAt&& pointAt);
    // This path becomes the polyline through the n points (from pointAt(0)
    // on) as Clear and AppendPolyline would make it and OptimizeMemory then
    // leave it: of uniform degree one, no index list.
    template <class PointAt>
    void AssignPolyline(size_t n, PointAt&& pointAt);
    // This path becomes the other rounded to the grid and compacted, as a copy,
    // Round and OptimizeMemory would make it, in one pass; only for a path of
    // two or more points all on the curve and listed by index or of uniform
    // degree one (else false, nothing changed).
    bool AssignRoundedPolyline(const GR_BezierPath2d& o, double grid);
    // The same, also giving the box of the rounded points (as GetBox makes
    // it) from the same pass; the box is left as it was when false.
    bool AssignRoundedPolyline(const GR_BezierPath2d& o, double grid, GR_Box2d& box);
    // The same, also giving the path's HashXY.
    bool AssignRoundedPolyline(const GR_BezierPath2d& o, double grid, GR_Box2d& box, uint64_t& hash);
    // This path becomes the piece of the polyline o (uniform degree one, two
    // points or more) from parameter a to b, its first point *from and its
    // last *to where given, rounded and compacted with its box and hash as
    // above: what truncating o, setting those ends and the rounding copy
    // make, in one pass over the piece's points alone (a stroke crossed
    // thousands of times is cut into as many pieces). False, nothing
    // changed, unless 0 <= a < b <= o's last parameter and an end between
    // two on-curve points is given.
    bool AssignRoundedPolylinePiece(const GR_BezierPath2d& o, double a, double b, const GR_Point2d* from,
                                    const GR_Point2d* to, double grid, GR_Box2d& box, uint64_t& hash);
    void Append(const GR_Bezier2d& c);
    void Append(const GR_Segment2d& s);
    void Append(const GR_BezierPath2d& o);
    void AppendReverse(const GR_BezierPath2d& o);
    void AppendFrom(const GR_BezierPath2d& o, int k);
    void AppendTo(const GR_BezierPath2d& o, int k);
    void ClosePath();
    void Erase(unsigned first, unsigned last);
    void SetBezier(unsigned k, const GR_Bezier2d& c);
    void ShiftIndices(int from, int delta);
    void ShiftPoints(int at, int delta);
    void RecomputeIndices();
    unsigned OptimizeMemory();
    void Straighten();
    void Round(double grid);
    void Reverse();
    void GetReverse(GR_BezierPath2d& out) const;
    GR_BezierPath2d& operator*=(const GR_Matrix2x3& m);
    GR_BezierPath2d operator*(const GR_Matrix2x3& m) const;

    // ---- evaluation and cutting ----
    GR_Point2d Evaluate(double t) const;
    GR_Point2d EvaluateAndRound(double t) const;
    void EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const;
    void TruncateTo(double t);
    void TruncateFrom(double t);
    void Truncate(double a, double b);
    void TruncateToAndRound(double t);
    void TruncateFromAndRound(double t);
    void TruncateAndRound(double a, double b);
    void Split(double t, GR_BezierPath2d& before, GR_BezierPath2d& after) const;
    void SplitAndRound(double t, GR_BezierPath2d& before, GR_BezierPath2d& after) const;
    bool InsertPoint(double t);
    bool InsertPoints(std::vector<double>& ts);

    // ---- measures and comparison ----
    double GetPolygonLength() const;
    double GetPolygonArea() const;
    GR_Vector2d GetFromTangent() const;
    GR_Vector2d GetToTangent() const;
    bool GetClosestPoint(const GR_Point2d& p, double& best, double& t) const;
    bool operator==(const GR_BezierPath2d& o) const;
    bool operator!=(const GR_BezierPath2d& o) const { return !(*this == o); }

    // ---- intersections and containment ----
    Interval GetWholeInterval() const;
    GR_Box2d GetBox(const Interval& i) const;
    void GetBezier(const Interval& i, GR_Bezier2d& curve) const;
    int GetIntersections(const GR_BezierPath2d& other, bool sharedEnds, IntersectionVector& out) const;
    int GetIntersections(bool closure, IntersectionVector& out) const;
    int GetIntersections(const GR_Segment2d& segment, IntersectionVector& out) const;
    int GetIntersections(const GR_BezierPath2d& other, const Interval& a, const Interval& b,
                         IntersectionVector& out) const;
    int GetIntersections(const Interval& a, IntersectionVector& out) const;

    // The boxes GetBox(Interval) gives for one path, each found in constant
    // time from tables over its points: for a long path searched against
    // many others (a stroke crossing dense art), where the halving search
    // would otherwise walk the path's points again at every level for every
    // other path. The path must outlive it and stay unchanged.
    class IntervalBoxes {
    public:
        explicit IntervalBoxes(const GR_BezierPath2d& path);
        // False when a point is not finite: the tables would not order such
        // values as the box does, so the search goes without them.
        bool IsUsable() const { return m_usable; }
        GR_Box2d GetBox(const Interval& i) const;
        // The halving search of the whole path meets the same intervals
        // against every other path: each one's box (with closed ends, as
        // every interval inside the path has) is made once, in a node
        // naming its halves' nodes. A leaf has no halves (kNoNode).
        static constexpr uint32_t kNoNode = UINT32_MAX;
        struct Node {
            GR_Box2d box;
            uint32_t left = kNoNode, right = kNoNode;
        };
        // The node of the whole interval (kNoNode when unusable or of under two on-curve points).
        uint32_t GetRoot() const { return m_nodes.empty() ? kNoNode : 0; }
        const Node& GetNode(uint32_t node) const { return m_nodes[node]; }

    private:
        uint32_t addNode(uint16_t first, uint16_t last);

        const GR_BezierPath2d* m_path;
        bool m_usable = false;
        unsigned m_count = 0;
        std::vector<Node> m_nodes;
        // Level k holds, for each point i, the least x and y and the
        // greatest x and y of the points i .. i + 2^k - 1.
        std::vector<std::vector<GR_Point2d>> m_low, m_high;
    };
    // The same crossings, in the same order, as GetIntersections(other,
    // sharedEnds, out); boxes must be this path's.
    int GetIntersections(const GR_BezierPath2d& other, bool sharedEnds, const IntervalBoxes& boxes,
                         IntersectionVector& out) const;
    bool IsIntersecting(const GR_BezierPath2d& other, bool sharedEnds) const;
    int CountDirectedIntersections(const GR_Segment2d& ray, bool& touched, double& nearest) const;
    // Each piece's halvings for the count above, in its order (see
    // GR_Bezier2d::AppendRayNodes): a count over them, after the box test
    // the count makes first, gives what the count gives.
    void AppendRayNodes(std::vector<GR_Bezier2d::RayNode>& nodes, std::vector<GR_Bezier2d>& whole, int depth) const;
    bool IsContaining(const GR_Point2d& p, GR_Constants::FillType fill) const;
    bool IsInside(const GR_BezierPath2d& other, GR_Constants::FillType fill) const;
    bool IsOutside(const GR_BezierPath2d& other, GR_Constants::FillType fill) const;
    bool GetMinIntersection(const GR_BezierPath2d& other, const Intersection& reference, Intersection& out) const;
    bool GetMaxIntersection(const GR_BezierPath2d& other, const Intersection& reference, Intersection& out) const;
    bool GetMinGap(const GR_BezierPath2d& other, const Intersection& reference, const double& gap,
                   const GR_Bezier2d::GapTest& test, Intersection& out) const;
    bool GetMaxGap(const GR_BezierPath2d& other, const Intersection& reference, const double& gap,
                   const GR_Bezier2d::GapTest& test, Intersection& out) const;
    static bool GetMinIntersection(const Interval& a, const Interval& b, IntersectionInfo& info);
    static bool GetMaxIntersection(const Interval& a, const Interval& b, IntersectionInfo& info);
    static bool GetMinGap(const Interval& a, const Interval& b, IntersectionInfo& info);
    static bool GetMaxGap(const Interval& a, const Interval& b, IntersectionInfo& info);
    static double GetIntervalDistance(const Interval& a, const Interval& b, IntersectionInfo& info);

private:
    // This path becomes the polyline start, inner[0 .. innerCount), end,
    // each point rounded onto the grid, with its box and HashXY.
    void assignRoundedRun(const Point& start, const Point* inner, size_t innerCount, const Point& end, double grid,
                          GR_Box2d& box, uint64_t& hash);
    void GrowTo(size_t points) const;
    void PushPoint(const GR_Point2d& p);
    void PushIndex(size_t index);
    static void SplitInterval(const Interval& i, Interval& left, Interval& right);
    int intersectionsWithin(const GR_BezierPath2d& other, const Interval& a, const Interval& b,
                            const IntervalBoxes* boxes, IntersectionVector& out) const;
    static bool Search(GR_Bezier2d::SearchKind kind, const Interval& a, const Interval& b, IntersectionInfo& info);
    bool StartSearch(GR_Bezier2d::SearchKind kind, const GR_BezierPath2d& other, const Intersection& reference,
                     double gap, const GR_Bezier2d::GapTest& test, Intersection& out) const;

    std::vector<Point> m_points;
    std::vector<uint16_t> m_indices;
    uint32_t m_uniformDegree = 0;
};

template <class PointAt>
void GR_BezierPath2d::AssignPolyline(size_t n, PointAt&& pointAt)
{
    // One point or none, or past the index range: as it would be made.
    if (n < 2 || n > kMaxPoints) {
        Clear();
        AppendPolyline(n, pointAt);
        OptimizeMemory();
        return;
    }
    m_points.clear();
    m_indices.clear();
    m_points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        m_points.emplace_back(pointAt(i));
    m_uniformDegree = 1;
}

template <class PointAt>
void GR_BezierPath2d::AppendPolyline(size_t n, PointAt&& pointAt)
{
    const size_t base = m_points.size();
    // No points leave the path as it is (a compacted list stays compacted).
    if (n == 0)
        return;
    // Past the index range, point by point: the same points are in when it throws.
    if (base + n > kMaxPoints) {
        for (size_t i = 0; i < n; ++i)
            Append(pointAt(i), true);
        return;
    }
    RecomputeIndices();
    m_points.reserve(base + n);
    m_indices.reserve(m_indices.size() + n);
    for (size_t i = 0; i < n; ++i) {
        m_points.emplace_back(pointAt(i));
        m_indices.push_back(uint16_t(base + i));
    }
}
