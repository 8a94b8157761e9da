#pragma once
// One polynomial Bezier curve of degree 0 to 3, with the parameter range it
// covers in the curve it was cut from and an open or closed kind at each end.
// Searches halve the curve at its middle (split point snapped to the 1/1024
// grid) until a piece is flat, and treat flat pieces as their chords.

#include "vector/geometry/GR_Segment2d.h"

#include <vector>

class GR_Bezier2d {
public:
    using Boundary = GR_Constants::Boundary;
    using Intersection = GR_Segment2d::Intersection;
    using IntersectionVector = std::vector<Intersection>;

    // Decides whether a candidate gap may be taken; the base accepts all.
    class GapTest {
    public:
        virtual ~GapTest() = default;
        virtual bool IsValid(Intersection& candidate) const;
    };

    // State of one recursive min or max search.
    struct IntersectionInfo {
        IntersectionInfo(const GR_Bezier2d& a, const GR_Bezier2d& b, const GapTest& t)
            : first(&a), second(&b), test(&t) {}
        const GR_Bezier2d* first;
        const GR_Bezier2d* second;
        const GapTest* test;
        double maxGap = 0.0;
        double maxGapSq = 0.0;
        Intersection reference;
        Intersection best;
    };

    // Box perimeter from which a curve of degree 2 or more is halved.
    static constexpr double kFlatPerimeter = 32.0;

    explicit GR_Bezier2d(unsigned degree = 3, Boundary from = GR_Constants::Closed,
                         Boundary to = GR_Constants::Closed);
    GR_Bezier2d(const GR_Bezier2d& o);
    GR_Bezier2d& operator=(const GR_Bezier2d& o);

    double GetRangeStart() const { return m_t0; }
    double GetRangeEnd() const { return m_t1; }
    void SetRange(double t0, double t1) { m_t0 = t0; m_t1 = t1; }
    unsigned GetDegree() const { return m_degree; }
    void SetDegree(unsigned degree);
    const GR_Point2d& GetPoint(unsigned i) const { return m_p[i]; }
    void SetPoint(unsigned i, const GR_Point2d& p);
    Boundary GetFromEnd() const { return m_fromEnd; }
    Boundary GetToEnd() const { return m_toEnd; }
    void SetFromEnd(Boundary k);
    void SetToEnd(Boundary k);
    void InvalidateBox() const { m_box.SetEmpty(); }
    // A box worked out elsewhere exactly as GetBoxRef would make it, taken as
    // the curve's.
    void SetBox(const GR_Box2d& box) const { m_box = box; }

    GR_Bezier2d& SetFromPoint(const GR_Point2d& p);
    void SetToPoint(const GR_Point2d& p);
    const GR_Point2d& GetFromPoint() const { return m_p[0]; }
    const GR_Point2d& GetToPoint() const { return m_p[m_degree]; }
    const GR_Box2d& GetBoxRef() const;
    GR_Box2d GetBox() const { return GetBoxRef(); }
    // Whether a search halves this curve rather than taking its chord.
    bool IsToBeHalved() const;
    GR_Segment2d GetChord() const;
    bool IsFinite() const;

    GR_Point2d Evaluate(double u) const;
    void EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const;
    GR_Vector2d GetFromTangent() const;
    GR_Vector2d GetToTangent() const;
    void GetDerivative(GR_Bezier2d& out) const;
    void IncrementDegree(unsigned count);
    void DecrementDegree(int count);
    int GetCurveCharacteristic() const;
    bool IsSegment() const;
    bool Straighten();

    GR_Bezier2d& TruncateFrom(double u);
    GR_Bezier2d& TruncateTo(double u);
    GR_Bezier2d& Truncate(double u, double v);
    GR_Bezier2d& TruncateFromAndRound(double u);
    GR_Bezier2d& TruncateToAndRound(double u);
    void Split(double u, GR_Bezier2d& left, GR_Bezier2d& right) const;
    void SplitAndRound(double u, GR_Bezier2d& left, GR_Bezier2d& right) const;

    bool GetClosestPoint(const GR_Point2d& p, double& distSq, double& t) const;
    int GetIntersections(const GR_Segment2d& s, IntersectionVector& out) const;
    int GetIntersections(const GR_Bezier2d& c, IntersectionVector& out) const;
    int GetIntersections(IntersectionVector& out) const;
    bool GetMinIntersection(const GR_Bezier2d& c, const Intersection& reference, Intersection& out) const;
    bool GetMaxIntersection(const GR_Bezier2d& c, const Intersection& reference, Intersection& out) const;
    bool GetMinGap(const GR_Bezier2d& c, const Intersection& reference, const double& maxGap,
                   const GapTest& test, Intersection& out) const;
    bool GetMaxGap(const GR_Bezier2d& c, const Intersection& reference, const double& maxGap,
                   const GapTest& test, Intersection& out) const;
    static bool GetMinIntersection(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info);
    static bool GetMaxIntersection(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info);
    static bool GetMinGap(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info);
    static bool GetMaxGap(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info);
    int RecursiveCountDirectedIntersections(const GR_Segment2d& ray, bool& touched, double& minRatio) const;

    // The halvings a directed count makes of this curve, kept so that counts
    // along many rays need not halve it again: boxes and chords in the
    // count's order, to a depth; deeper, the curve at that depth is kept
    // whole and counted as before. A long contour asked about thousands of
    // points otherwise halves each of its pieces again for every point.
    struct RayNode {
        enum Kind : uint8_t { Halved, Flat, Whole };
        GR_Box2d box;
        GR_Segment2d chord;
        uint32_t next = 0;  // the node after this one's halves
        uint32_t whole = 0; // the curve kept whole, of a Whole node
        Kind kind = Flat;
    };
    void AppendRayNodes(std::vector<RayNode>& nodes, std::vector<GR_Bezier2d>& whole, int depth) const;
    // What RecursiveCountDirectedIntersections gives, summed over the curves
    // whose nodes are nodes[from] to nodes[to - 1] (their links count from
    // nodes[0]).
    static int CountDirectedIntersections(const RayNode* nodes, std::size_t from, std::size_t to,
                                          const GR_Bezier2d* whole, const GR_Segment2d& ray, bool& touched,
                                          double& minRatio);

    // Kinds of the ordered searches.
    enum SearchKind { MinIntersectionSearch, MaxIntersectionSearch, MinGapSearch, MaxGapSearch };

private:
    void Halve(GR_Bezier2d& left, GR_Bezier2d& right) const;
    double RangeOf(double u) const { return (1.0 - u) * m_t0 + u * m_t1; }
    static bool Search(SearchKind kind, const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info);
    bool StartSearch(SearchKind kind, const GR_Bezier2d& c, const Intersection& reference, double maxGap,
                     const GapTest& test, Intersection& out) const;

    double m_t0 = 0.0;
    double m_t1 = 1.0;
    GR_Point2d m_p[4];
    unsigned m_degree = 3;
    Boundary m_fromEnd = GR_Constants::Closed;
    Boundary m_toEnd = GR_Constants::Closed;
    mutable GR_Box2d m_box;
};
