#pragma once
// The straight segment with open or closed ends: distance, side, crossing and
// gap tests, and the records that describe where two curves meet.

#include "vector/geometry/GR_Geometry.h"

#include <cstdint>

class GR_Segment2d {
public:
    using Boundary = GR_Constants::Boundary;

    // One curve seen at a point: the directions leaving it backward and forward
    // along the curve, and the curve parameter.
    struct PointInfo {
        GR_Point2d point;
        GR_Vector2d backward;
        GR_Vector2d forward;
        double ratio = 0.0;
    };

    // Where two curves meet, or the closest approach of a gap between them.
    class Intersection {
    public:
        enum Direction : int32_t {
            FirstBackward = 0,
            FirstForward = 1,
            SecondBackward = 2,
            SecondForward = 3,
            Gap = 4,
            None = 5
        };
        struct DirectionEntry {
            Direction direction = None;
            bool alignedWithNext = false;
        };

        PointInfo first;
        PointInfo second;
        double gapLengthSq = 0.0;
        GR_Vector2d gap;
        // Directions around the point in counterclockwise order: a cache the
        // const operations rebuild on each use.
        mutable int32_t directionCount = 0;
        mutable DirectionEntry directions[4];

        const GR_Vector2d& GetVector(Direction k) const;
        void ComputeDirections() const;
        void AddDirection(Direction k) const;
        Direction GetNextNonAlignedDirection(Direction k) const;
        bool IsLess(const Intersection& o) const;
        bool IsGreater(const Intersection& o) const;
        bool IsLessFrom() const;
        bool IsGreaterFrom() const;
        void Swap();
    };

    // A crossing with its orientation: kind 4 inside both, 2 an end inside the
    // other, 1 end to end; negative when the other runs clockwise of this one.
    struct IntersectionType {
        int32_t kind = 0;
        GR_Point2d point;
        double ratioThis = 0.0;
        double ratioOther = 0.0;
        bool atEndOfOther = false;
        bool atEndOfThis = false;
    };

    GR_Segment2d() = default;
    GR_Segment2d(const GR_Point2d& from, const GR_Point2d& to) : m_from(from), m_to(to) {}
    GR_Segment2d(const GR_Point2d& from, Boundary fromEnd, const GR_Point2d& to, Boundary toEnd)
        : m_from(from), m_to(to), m_fromEnd(fromEnd), m_toEnd(toEnd) {}
    GR_Segment2d(const GR_Point2d& from, const GR_Vector2d& v) : m_from(from), m_to(from + v) {}

    bool operator==(const GR_Segment2d& o) const;

    const GR_Point2d& GetFrom() const { return m_from; }
    const GR_Point2d& GetTo() const { return m_to; }
    Boundary GetFromEnd() const { return m_fromEnd; }
    Boundary GetToEnd() const { return m_toEnd; }
    void SetFrom(const GR_Point2d& p, Boundary k) { m_from = p; m_fromEnd = k; }
    void SetTo(const GR_Point2d& p, Boundary k) { m_to = p; m_toEnd = k; }
    GR_Vector2d GetVector() const { return m_to - m_from; }
    bool IsDegenerate() const { return m_from == m_to; }

    GR_Point2d Interpolate(double t) const;
    double GetDistanceSq(const GR_Point2d& p, double& ratio) const;
    double GetDistance(const GR_Point2d& p) const;
    double GetProjectedRatio(const GR_Point2d& p) const;
    int GetSide(const GR_Point2d& p) const;
    GR_Vector2d GetNormal() const;
    GR_Box2d GetBox() const;

    bool IsIntersecting(const GR_Segment2d& other) const;
    // 0, 1 (r1) or 2 (colinear overlap: r1 and r2).
    int GetIntersection(const GR_Segment2d& other, Intersection& r1, Intersection& r2) const;
    bool GetNonColinearIntersection(const GR_Segment2d& other, IntersectionType& out) const;
    // 0 when the closest approach is farther than √maxSq; else 1 or 2 records.
    int GetGap(const GR_Segment2d& other, const double& maxSq, Intersection& r1, Intersection& r2) const;

private:
    void FillRecord(const GR_Segment2d& other, Intersection& r) const;
    void FillGapRecord(const GR_Segment2d& other, double g, Intersection& r) const;
    double ProjectOnOther(const GR_Segment2d& other, const GR_Point2d& p, Intersection& r) const;

    GR_Point2d m_from;
    GR_Point2d m_to;
    Boundary m_fromEnd = GR_Constants::Closed;
    Boundary m_toEnd = GR_Constants::Closed;
};
