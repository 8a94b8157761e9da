// Crossings of paths with paths, segments and themselves, directed crossing
// counts and containment, and the ordered searches for the next intersection
// or gap along a path: recursive halving of on-curve ranges pruned by boxes.

#include "vector/geometry/GR_BezierPath2d.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr GR_Constants::Boundary kClosed = GR_Constants::Closed;
}

GR_BezierPath2d::Interval GR_BezierPath2d::GetWholeInterval() const
{
    Interval i;
    unsigned n = GetNumPointsOnCurve();
    i.first = 0;
    i.last = uint16_t(n ? n - 1 : 0);
    return i;
}

GR_Box2d GR_BezierPath2d::GetBox(const Interval& i) const
{
    GR_Box2d box;
    unsigned s = GetOnCurveIndex(i.first);
    unsigned e = GetOnCurveIndex(i.last);
    if (s >= e)
        return box;
    box.Add(GetPoint(s), i.start);
    for (unsigned k = s + 1; k < e; ++k)
        box.AddClosed(GetPoint(k));
    box.Add(GetPoint(e), i.end);
    return box;
}

void GR_BezierPath2d::GetBezier(const Interval& i, GR_Bezier2d& curve) const
{
    GetBezier(int(i.first), curve);
    curve.SetFromEnd(i.start);
    curve.SetToEnd(i.end);
    curve.InvalidateBox();
    curve.SetRange(double(i.first), double(i.first) + 1.0);
}

namespace {
void halve(const GR_BezierPath2d::Interval& i, GR_BezierPath2d::Interval& left, GR_BezierPath2d::Interval& right)
{
    uint16_t mid = uint16_t((unsigned(i.first) + unsigned(i.last)) / 2);
    left = {i.first, mid, i.start, kClosed};
    right = {mid, i.last, kClosed, i.end};
}
} // namespace

void GR_BezierPath2d::SplitInterval(const Interval& i, Interval& left, Interval& right)
{
    halve(i, left, right);
}

GR_BezierPath2d::IntervalBoxes::IntervalBoxes(const GR_BezierPath2d& path) : m_path(&path)
{
    m_count = path.GetNumPoints();
    if (m_count == 0)
        return;
    std::vector<GR_Point2d> points(m_count);
    for (unsigned i = 0; i < m_count; ++i) {
        points[i] = path.GetPoint(i);
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return;
    }
    m_low.push_back(points);
    m_high.push_back(std::move(points));
    for (unsigned span = 1; 2 * span <= m_count; span *= 2) {
        const std::vector<GR_Point2d>& lo = m_low.back();
        const std::vector<GR_Point2d>& hi = m_high.back();
        std::vector<GR_Point2d> nextLo(m_count - 2 * span + 1), nextHi(m_count - 2 * span + 1);
        for (unsigned i = 0; i < nextLo.size(); ++i) {
            nextLo[i] = GR_Point2d(std::min(lo[i].x, lo[i + span].x), std::min(lo[i].y, lo[i + span].y));
            nextHi[i] = GR_Point2d(std::max(hi[i].x, hi[i + span].x), std::max(hi[i].y, hi[i + span].y));
        }
        m_low.push_back(std::move(nextLo));
        m_high.push_back(std::move(nextHi));
    }
    m_usable = true;
    const unsigned onCurve = path.GetNumPointsOnCurve();
    if (onCurve >= 2) {
        m_nodes.reserve(2 * onCurve);
        addNode(0, uint16_t(onCurve - 1));
    }
}

uint32_t GR_BezierPath2d::IntervalBoxes::addNode(uint16_t first, uint16_t last)
{
    const auto node = uint32_t(m_nodes.size());
    const Interval i{first, last, kClosed, kClosed};
    m_nodes.push_back(Node{GetBox(i)});
    if (!i.IsLeaf()) {
        Interval left, right;
        SplitInterval(i, left, right);
        const uint32_t l = addNode(left.first, left.last);
        const uint32_t r = addNode(right.first, right.last);
        m_nodes[node].left = l;
        m_nodes[node].right = r;
    }
    return node;
}

GR_Box2d GR_BezierPath2d::IntervalBoxes::GetBox(const Interval& i) const
{
    // As GR_BezierPath2d::GetBox adds them: the ends with the interval's
    // boundaries, the points between closed. Adding those as the two
    // corners of their own box, closed, leaves each side at the same value
    // and of the same kind (a closed point that reaches a side makes it
    // closed, ties included), so the box is the very same.
    GR_Box2d box;
    const unsigned s = m_path->GetOnCurveIndex(i.first);
    const unsigned e = m_path->GetOnCurveIndex(i.last);
    if (s >= e)
        return box;
    const bool closed = i.start == kClosed && i.end == kClosed;
    const GR_Point2d first = m_path->GetPoint(s);
    GR_Point2d lo = first, hi = first;
    if (!closed)
        box.Add(first, i.start);
    if (e - s >= 2) {
        const unsigned from = s + 1, count = e - s - 1;
        unsigned level = 0;
        while ((2u << level) <= count)
            ++level;
        const unsigned other = from + count - (1u << level);
        const GR_Point2d& a = m_low[level][from];
        const GR_Point2d& b = m_low[level][other];
        const GR_Point2d& c = m_high[level][from];
        const GR_Point2d& d = m_high[level][other];
        const GR_Point2d least(std::min(a.x, b.x), std::min(a.y, b.y));
        const GR_Point2d greatest(std::max(c.x, d.x), std::max(c.y, d.y));
        if (closed) {
            GR_Box2d::GrowClosed(lo, hi, least);
            GR_Box2d::GrowClosed(lo, hi, greatest);
        } else {
            box.AddClosed(least);
            box.AddClosed(greatest);
        }
    }
    if (closed) {
        GR_Box2d::GrowClosed(lo, hi, m_path->GetPoint(e));
        return box.SetPoints(lo, hi);
    }
    box.Add(m_path->GetPoint(e), i.end);
    return box;
}

namespace {
// A path's first and last points, as GetFromPoint and GetToPoint give them,
// read in place (a search of each piece a cut leaves asks for all four).
GR_Point2d fromPoint(const GR_BezierPath2d& p) { return p.GetPoint(p.GetOnCurveIndex(0)); }
GR_Point2d toPoint(const GR_BezierPath2d& p)
{
    return p.GetPoint(p.GetUniformDegree() ? p.GetNumPoints() - 1 : p.GetIndices().back());
}

// The whole intervals of a search of a against b, with the ends a shares
// with b open unless shared ends count.
bool wholeIntervals(const GR_BezierPath2d& a, const GR_BezierPath2d& b, bool sharedEnds,
                    GR_BezierPath2d::Interval& ia, GR_BezierPath2d::Interval& ib)
{
    if (a.GetNumPointsOnCurve() < 2 || b.GetNumPointsOnCurve() < 2)
        return false;
    ia = a.GetWholeInterval();
    ib = b.GetWholeInterval();
    if (!sharedEnds) {
        GR_Point2d from = fromPoint(a), to = toPoint(a);
        GR_Point2d oFrom = fromPoint(b), oTo = toPoint(b);
        if (from == oFrom || from == oTo)
            ia.start = GR_Constants::Open;
        if (to == oFrom || to == oTo)
            ia.end = GR_Constants::Open;
    }
    return true;
}
} // namespace

int GR_BezierPath2d::GetIntersections(const GR_BezierPath2d& other, bool sharedEnds, IntersectionVector& out) const
{
    Interval a, b;
    if (!wholeIntervals(*this, other, sharedEnds, a, b))
        return 0;
    return intersectionsWithin(other, a, b, nullptr, out);
}

int GR_BezierPath2d::GetIntersections(const GR_BezierPath2d& other, bool sharedEnds, const IntervalBoxes& boxes,
                                      IntersectionVector& out) const
{
    Interval a, b;
    if (!wholeIntervals(*this, other, sharedEnds, a, b))
        return 0;
    return intersectionsWithin(other, a, b, boxes.IsUsable() ? &boxes : nullptr, out);
}

int GR_BezierPath2d::GetIntersections(const GR_BezierPath2d& other, const Interval& a, const Interval& b,
                                      IntersectionVector& out) const
{
    return intersectionsWithin(other, a, b, nullptr, out);
}

namespace {
// The halving search of intersectionsWithin, each interval's box worked out
// once and handed down: a long path searched against a short one halves the
// long one only, and the short one's box was made again at every level.
struct HalvingSearch {
    const GR_BezierPath2d& pathA;
    const GR_BezierPath2d& pathB;
    const GR_BezierPath2d::IntervalBoxes* boxes;
    GR_BezierPath2d::IntersectionVector& out;

    static constexpr uint32_t kNoNode = GR_BezierPath2d::IntervalBoxes::kNoNode;

    GR_Box2d boxA(const GR_BezierPath2d::Interval& a) const { return boxes ? boxes->GetBox(a) : pathA.GetBox(a); }
    // From the tables' node when a is closed at both ends (na: a's node or kNoNode).
    GR_Box2d boxA(const GR_BezierPath2d::Interval& a, uint32_t na) const
    {
        if (na != kNoNode && a.start == kClosed && a.end == kClosed)
            return boxes->GetNode(na).box;
        return boxA(a);
    }
    GR_Box2d boxB(const GR_BezierPath2d::Interval& b) const { return pathB.GetBox(b); }
    uint32_t leftOf(uint32_t na) const { return na == kNoNode ? kNoNode : boxes->GetNode(na).left; }
    uint32_t rightOf(uint32_t na) const { return na == kNoNode ? kNoNode : boxes->GetNode(na).right; }

    int run(const GR_BezierPath2d::Interval& a, const GR_Box2d& ba, const GR_BezierPath2d::Interval& b,
            const GR_Box2d& bb, uint32_t na = kNoNode)
    {
        if (!ba.IsIntersecting(bb))
            return 0;
        const bool leafA = a.IsLeaf();
        const bool leafB = b.IsLeaf();
        if (leafA && leafB) {
            GR_Bezier2d A, B;
            pathA.GetBezier(a, A);
            pathB.GetBezier(b, B);
            // The intervals' boxes are the curves' own: the same points added
            // in the same order with the same kinds. (A table's box of a
            // cubic takes its control points' sides through min and max,
            // which may keep the other of two signed zeros: the curve makes
            // that one itself.)
            if (!boxes || A.GetDegree() <= 2)
                A.SetBox(ba);
            B.SetBox(bb);
            return A.GetIntersections(B, out);
        }
        GR_BezierPath2d::Interval al, ar, bl, br;
        if (leafA) {
            halve(b, bl, br);
            int n = run(a, ba, bl, boxB(bl), na);
            return n + run(a, ba, br, boxB(br), na);
        }
        halve(a, al, ar);
        const uint32_t nl = leftOf(na), nr = rightOf(na);
        if (leafB) {
            int n = run(al, boxA(al, nl), b, bb, nl);
            return n + run(ar, boxA(ar, nr), b, bb, nr);
        }
        halve(b, bl, br);
        const GR_Box2d bal = boxA(al, nl), bar = boxA(ar, nr), bbl = boxB(bl), bbr = boxB(br);
        int n = run(al, bal, bl, bbl, nl);
        n += run(al, bal, br, bbr, nl);
        n += run(ar, bar, bl, bbl, nr);
        return n + run(ar, bar, br, bbr, nr);
    }
};
} // namespace

int GR_BezierPath2d::intersectionsWithin(const GR_BezierPath2d& other, const Interval& a, const Interval& b,
                                         const IntervalBoxes* boxes, IntersectionVector& out) const
{
    HalvingSearch search{*this, other, boxes, out};
    // The tables' nodes are those of the whole path's halving.
    const uint32_t root = boxes && a.first == 0 && unsigned(a.last) + 1 == GetNumPointsOnCurve()
                              ? boxes->GetRoot()
                              : HalvingSearch::kNoNode;
    return search.run(a, search.boxA(a, root), b, search.boxB(b), root);
}

namespace {
// Whether every segment is straight and the on-curve points run strictly one
// way along x, or strictly one way along y. The halving search below then
// meets no pair of segment boxes: two segments that are not neighbours are
// apart on that axis, and neighbours meet only at their junction, which the
// search leaves open on the later one's side. A straight segment has no
// crossing of its own, so such a path has none; nothing else is claimed.
bool runsOneWay(const GR_BezierPath2d& p, unsigned n)
{
    if (n < 2 || n > GR_BezierPath2d::kMaxPoints || !p.IsPolyline())
        return false;
    GR_Point2d a = p.GetPoint(p.GetOnCurveIndex(0));
    GR_Point2d b = p.GetPoint(p.GetOnCurveIndex(1));
    if (p.GetDegree(0) != 1)
        return false;
    // +1 or -1 while the axis still runs one way, 0 once it does not.
    int sx = b.x > a.x ? 1 : (b.x < a.x ? -1 : 0);
    int sy = b.y > a.y ? 1 : (b.y < a.y ? -1 : 0);
    for (unsigned k = 1; k + 1 < n && (sx != 0 || sy != 0); ++k) {
        if (p.GetDegree(k) != 1)
            return false;
        a = b;
        b = p.GetPoint(p.GetOnCurveIndex(k + 1));
        if (sx != 0 && !(sx > 0 ? b.x > a.x : b.x < a.x))
            sx = 0;
        if (sy != 0 && !(sy > 0 ? b.y > a.y : b.y < a.y))
            sy = 0;
    }
    return sx != 0 || sy != 0;
}
} // namespace

int GR_BezierPath2d::GetIntersections(bool closure, IntersectionVector& out) const
{
    const unsigned n = GetNumPointsOnCurve();
    if (n < 2)
        return 0;
    // Most strokes of dense art are short lines drawn one way: the search
    // would halve them only to find their boxes apart.
    if (runsOneWay(*this, n))
        return 0;
    Interval i = GetWholeInterval();
    if (!closure && IsClosed())
        i.end = GR_Constants::Open;
    return GetIntersections(i, out);
}

int GR_BezierPath2d::GetIntersections(const Interval& i, IntersectionVector& out) const
{
    if (i.IsLeaf()) {
        GR_Bezier2d c;
        GetBezier(i, c);
        return c.GetIntersections(out);
    }
    Interval left, right;
    SplitInterval(i, left, right);
    right.start = GR_Constants::Open;  // the junction of the halves is no crossing
    int n = GetIntersections(left, out);
    n += GetIntersections(right, out);
    return n + GetIntersections(*this, left, right, out);
}

int GR_BezierPath2d::GetIntersections(const GR_Segment2d& segment, IntersectionVector& out) const
{
    unsigned n = GetNumPointsOnCurve();
    int count = 0;
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        GetBezier(Interval{uint16_t(k), uint16_t(k + 1), kClosed, kClosed}, c);
        count += c.GetIntersections(segment, out);
    }
    return count;
}

bool GR_BezierPath2d::IsIntersecting(const GR_BezierPath2d& other, bool sharedEnds) const
{
    IntersectionVector scratch;
    return GetIntersections(other, sharedEnds, scratch) > 0;
}

int GR_BezierPath2d::CountDirectedIntersections(const GR_Segment2d& ray, bool& touched, double& nearest) const
{
    touched = false;
    // Every piece's box lies in the hull of all points: a ray missing the
    // hull meets no piece (contour tests pass hundreds of such pieces).
    if (!GetBox().IsIntersecting(ray.GetBox()))
        return 0;
    unsigned n = GetNumPointsOnCurve();
    int count = 0;
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        GetBezier(Interval{uint16_t(k), uint16_t(k + 1), kClosed, kClosed}, c);
        count += c.RecursiveCountDirectedIntersections(ray, touched, nearest);
    }
    return count;
}

void GR_BezierPath2d::AppendRayNodes(std::vector<GR_Bezier2d::RayNode>& nodes, std::vector<GR_Bezier2d>& whole,
                                     int depth) const
{
    const unsigned n = GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        GetBezier(Interval{uint16_t(k), uint16_t(k + 1), kClosed, kClosed}, c);
        c.AppendRayNodes(nodes, whole, depth);
    }
}

bool GR_BezierPath2d::IsContaining(const GR_Point2d& p, GR_Constants::FillType fill) const
{
    if (m_points.empty())
        return false;
    GR_Box2d box = GetBox();
    if (!box.IsContaining(p))
        return false;
    GR_Segment2d ray(p, p + GR_Vector2d(box.GetWidth() + 1.0, 0.0));
    bool touched = false;
    double nearest = 1.0;
    int c = CountDirectedIntersections(ray, touched, nearest);
    if (fill == GR_Constants::EvenOdd) {
        int r = c % 8;
        return r == 4 || r == -4;
    }
    return c != 0 && c % 4 == 0;
}

bool GR_BezierPath2d::IsOutside(const GR_BezierPath2d& other, GR_Constants::FillType fill) const
{
    // A path without on-curve points has no first point to test: it counts as empty.
    if (GetNumPointsOnCurve() == 0 || other.GetNumPointsOnCurve() == 0)
        return false;
    if (!GetBox().IsIntersecting(other.GetBox()))
        return true;
    if (other.IsContaining(GetFromPoint(), fill))
        return false;
    return !IsIntersecting(other, true);
}

bool GR_BezierPath2d::IsInside(const GR_BezierPath2d& other, GR_Constants::FillType fill) const
{
    if (GetNumPointsOnCurve() == 0 || other.GetNumPointsOnCurve() == 0)
        return false;
    if (!other.GetBox().IsContaining(GetInnerBox()))
        return false;
    return other.IsContaining(GetFromPoint(), fill) && !IsIntersecting(other, true);
}

// ---- ordered searches -----------------------------------------------------------

double GR_BezierPath2d::GetIntervalDistance(const Interval& a, const Interval& b, IntersectionInfo& info)
{
    std::vector<double>& len = info.cumulativeLengths;
    if (len.empty()) {
        const GR_BezierPath2d& p = *info.firstPath;
        double sum = 0.0;
        for (unsigned i = 0; i < p.m_points.size(); ++i) {
            if (i > 0)
                sum += p.GetPoint(i - 1).GetDistance(p.GetPoint(i));
            if (p.IsOnCurve(int(i)))
                len.push_back(sum);
        }
    }
    if (a.last < b.first)
        return len[b.first] - len[a.last];
    if (b.last < a.first)
        return len[a.first] - len[b.last];
    return 0.0;
}

bool GR_BezierPath2d::Search(GR_Bezier2d::SearchKind kind, const Interval& a, const Interval& b,
                             IntersectionInfo& info)
{
    const bool isMin = kind == GR_Bezier2d::MinIntersectionSearch || kind == GR_Bezier2d::MinGapSearch;
    const bool isGap = kind == GR_Bezier2d::MinGapSearch || kind == GR_Bezier2d::MaxGapSearch;
    const double tRef = info.reference.first.ratio;
    const double tBest = info.best.first.ratio;
    if (isMin ? (tRef >= a.last || a.first > tBest) : (a.first >= tRef || tBest > a.last))
        return false;
    GR_Box2d boxA = info.firstPath->GetBox(a);
    if (isGap)
        boxA.Enlarge(info.gap);
    if (!boxA.IsIntersecting(info.secondPath->GetBox(b)))
        return false;

    const bool leafA = a.IsLeaf();
    const bool leafB = b.IsLeaf();
    if (!leafA || !leafB) {
        Interval al, ar, bl, br;
        bool found = false;
        if (leafA) {
            SplitInterval(b, bl, br);
            found = Search(kind, a, bl, info) || found;
            found = Search(kind, a, br, info) || found;
        } else if (leafB) {
            SplitInterval(a, al, ar);
            found = Search(kind, al, b, info) || found;
            found = Search(kind, ar, b, info) || found;
        } else {
            SplitInterval(a, al, ar);
            SplitInterval(b, bl, br);
            found = Search(kind, al, bl, info) || found;
            found = Search(kind, al, br, info) || found;
            found = Search(kind, ar, bl, info) || found;
            found = Search(kind, ar, br, info) || found;
        }
        return found;
    }

    if (isGap && info.samePath && GetIntervalDistance(a, b, info) <= info.minimumSeparation)
        return false;

    GR_Bezier2d A, B;
    info.firstPath->GetBezier(a, A);
    info.secondPath->GetBezier(b, B);
    Intersection candidate = info.best;
    bool found = false;
    switch (kind) {
    case GR_Bezier2d::MinIntersectionSearch:
        found = A.GetMinIntersection(B, info.reference, candidate);
        break;
    case GR_Bezier2d::MaxIntersectionSearch:
        found = A.GetMaxIntersection(B, info.reference, candidate);
        break;
    case GR_Bezier2d::MinGapSearch:
        found = A.GetMinGap(B, info.reference, info.gap, *info.gapTest, candidate);
        break;
    case GR_Bezier2d::MaxGapSearch:
        found = A.GetMaxGap(B, info.reference, info.gap, *info.gapTest, candidate);
        break;
    }
    if (!found)
        return false;
    // At an on-curve point the directions are those of the two segments meeting there.
    if (candidate.first.ratio == std::floor(candidate.first.ratio))
        info.firstPath->EvaluateAndRound(candidate.first.ratio, candidate.first);
    if (candidate.second.ratio == std::floor(candidate.second.ratio) && !(isGap && candidate.gapLengthSq > 0.0))
        info.secondPath->EvaluateAndRound(candidate.second.ratio, candidate.second);
    bool better = isMin ? candidate.IsLess(info.best) : candidate.IsGreater(info.best);
    if (!better)
        return false;
    info.best = candidate;
    return true;
}

bool GR_BezierPath2d::StartSearch(GR_Bezier2d::SearchKind kind, const GR_BezierPath2d& other,
                                  const Intersection& reference, double gap, const GR_Bezier2d::GapTest& test,
                                  Intersection& out) const
{
    if (GetNumPointsOnCurve() < 2 || other.GetNumPointsOnCurve() < 2)
        return false;
    IntersectionInfo info(*this, other, test);
    info.reference = reference;
    info.best = out;
    if (kind == GR_Bezier2d::MinGapSearch || kind == GR_Bezier2d::MaxGapSearch) {
        info.gap = gap;
        info.minimumSeparation = 2.0 * gap;
        info.samePath = *this == other;
    }
    if (!Search(kind, GetWholeInterval(), other.GetWholeInterval(), info))
        return false;
    out = info.best;
    return true;
}

bool GR_BezierPath2d::GetMinIntersection(const GR_BezierPath2d& other, const Intersection& reference,
                                         Intersection& out) const
{
    return StartSearch(GR_Bezier2d::MinIntersectionSearch, other, reference, 0.0, GR_Bezier2d::GapTest(), out);
}

bool GR_BezierPath2d::GetMaxIntersection(const GR_BezierPath2d& other, const Intersection& reference,
                                         Intersection& out) const
{
    return StartSearch(GR_Bezier2d::MaxIntersectionSearch, other, reference, 0.0, GR_Bezier2d::GapTest(), out);
}

bool GR_BezierPath2d::GetMinGap(const GR_BezierPath2d& other, const Intersection& reference, const double& gap,
                                const GR_Bezier2d::GapTest& test, Intersection& out) const
{
    return StartSearch(GR_Bezier2d::MinGapSearch, other, reference, gap, test, out);
}

bool GR_BezierPath2d::GetMaxGap(const GR_BezierPath2d& other, const Intersection& reference, const double& gap,
                                const GR_Bezier2d::GapTest& test, Intersection& out) const
{
    return StartSearch(GR_Bezier2d::MaxGapSearch, other, reference, gap, test, out);
}

bool GR_BezierPath2d::GetMinIntersection(const Interval& a, const Interval& b, IntersectionInfo& info)
{
    return Search(GR_Bezier2d::MinIntersectionSearch, a, b, info);
}

bool GR_BezierPath2d::GetMaxIntersection(const Interval& a, const Interval& b, IntersectionInfo& info)
{
    return Search(GR_Bezier2d::MaxIntersectionSearch, a, b, info);
}

bool GR_BezierPath2d::GetMinGap(const Interval& a, const Interval& b, IntersectionInfo& info)
{
    return Search(GR_Bezier2d::MinGapSearch, a, b, info);
}

bool GR_BezierPath2d::GetMaxGap(const Interval& a, const Interval& b, IntersectionInfo& info)
{
    return Search(GR_Bezier2d::MaxGapSearch, a, b, info);
}
