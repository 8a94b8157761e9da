/*
 * Cuts closed outlines, which may cross themselves or each other, into triangles by sweeping over
 * their vertices from highest to lowest. Each point sits in two linked lists, its outline and the
 * sorted order. Triangulate first splits edges where they cross, since the sweep works on edges
 * that meet only at vertices. The vertex handlers then grow monotone polygons down their left and
 * right sides and finish them when the sides meet. Polygons live in m_active from left to right,
 * or in m_parked while they wait for a merge, and return to m_pool once they are cut up.
 */
#include "vector/geometry/GR_VZTriangulation.h"

#include "core/base/UT_Logging.h"

#include <algorithm>
#include <cmath>

namespace {

// Coincident points are found by exact comparison, so positions are first rounded to this step. It
// is a power of two, so its multiples are exact in a double unless they are huge.
constexpr double kGrid = 1.0 / 1024.0;

// Above in the order of a monotone chain: greater y, or equal y and smaller x.
bool MonotoneAbove(const GR_Point2d& a, const GR_Point2d& b) { return a.y > b.y || (a.y == b.y && a.x < b.x); }

// The reverse of MonotoneAbove: at equal y the point with the larger x is the lower one. The two
// must agree, because the top and bottom found with this order are the ends of the chains merged
// with the other.
bool PointLess(const GR_Point2d& a, const GR_Point2d& b)
{
    return a.y < b.y || (a.y == b.y && a.x > b.x);
}

}  // namespace

// ---- point collection ----------------------------------------------------------

void GR_TriangulationPointCollection::Clear()
{
    points.clear();
    last = -1;
    lowest = -1;
    highest = -1;
    pathStart = 0;
}

void GR_TriangulationPointCollection::BeginPath() { pathStart = int32_t(points.size()); }

void GR_TriangulationPointCollection::Reserve()
{
    if (points.empty())
        points.reserve(4096);
    else if (points.size() == points.capacity())
        points.reserve(2 * points.size());
}

int32_t GR_TriangulationPointCollection::AddPoint(GR_TriangulationPoint& p)
{
    p.position.Round(kGrid);
    p.coincident = false;
    const int32_t count = int32_t(points.size());
    if (last >= 0 && last < count && last > pathStart && p == points[size_t(last)])
        return 0;
    // Growth comes before the reference "at" is taken below, which must stay valid while the links
    // are changed.
    Reserve();
    if (points.empty()) {
        p.pathPrevious = -1;
        p.sortedUp = -1;
        p.sortedDown = -1;
        points.push_back(p);
        last = lowest = highest = 0;
        return 0;
    }
    const int32_t n = count;
    p.pathPrevious = last;
    // The place in the sorted list is found by walking, so the walk starts from the last point, or
    // from an end that is nearer in y. The start affects only the number of steps and the order
    // among equal points.
    int32_t start = last >= 0 && last < count ? last : highest;
    const double dLast = std::fabs(points[size_t(start)].position.y - p.position.y);
    if (std::fabs(points[size_t(highest)].position.y - p.position.y) < dLast)
        start = highest;
    else if (std::fabs(points[size_t(lowest)].position.y - p.position.y) < dLast)
        start = lowest;
    last = n;

    int32_t cur = start;
    if (points[size_t(cur)] < p) {
        while (points[size_t(cur)] < p && points[size_t(cur)].sortedUp != -1)
            cur = points[size_t(cur)].sortedUp;
    } else {
        while (!(points[size_t(cur)] <= p) && points[size_t(cur)].sortedDown != -1)
            cur = points[size_t(cur)].sortedDown;
    }
    GR_TriangulationPoint& at = points[size_t(cur)];
    // The walk stops next to where p belongs. A point equal to the one reached goes directly above
    // it, so equal points form one unbroken run, which Representative and HandleDegeneratedVextex
    // walk.
    if (at > p) {
        p.sortedUp = cur;
        p.sortedDown = at.sortedDown;
        if (at.sortedDown != -1)
            points[size_t(at.sortedDown)].sortedUp = n;
        at.sortedDown = n;
    } else {
        p.sortedDown = cur;
        p.sortedUp = at.sortedUp;
        if (at.sortedUp != -1)
            points[size_t(at.sortedUp)].sortedDown = n;
        at.sortedUp = n;
        if (at == p) {
            at.coincident = true;
            p.coincident = true;
        }
    }
    if (pathStart < n && p.pathPrevious >= 0)
        points[size_t(p.pathPrevious)].pathNext = n;
    if (p.sortedDown == -1)
        lowest = n;
    if (p.sortedUp == -1)
        highest = n;
    points.push_back(p);
    return int32_t(points.size()) - 1;
}

void GR_TriangulationPointCollection::EndPath()
{
    const int32_t count = int32_t(points.size());
    // Closes the ring between the last point and the first. An empty path has pathStart equal to
    // count and changes nothing; a path of one point is linked to itself.
    if (pathStart >= 0 && pathStart < count) {
        points[size_t(count - 1)].pathNext = pathStart;
        points[size_t(pathStart)].pathPrevious = count - 1;
    }
}

// ---- comparisons ---------------------------------------------------------------

bool GR_VZTriangulation::IntersectionComp::operator()(const Intersection& a, const Intersection& b) const
{
    if (a.upper != b.upper)
        return a.upper < b.upper;
    if (a.lower != b.lower)
        return a.lower < b.lower;
    if (a.t != b.t)
        return a.t < b.t;
    return GR_Point2d::PointLessXY(a.point, b.point);
}

// ---- monotone polygons ---------------------------------------------------------

void GR_VZTriangulation::MonotonePolygon::Init(int32_t left, int32_t topVertex, int32_t right)
{
    // The vertices run up the left side to the top and down the right side, so front and back are
    // the lower ends of the two sides. For distinct points, Init(5, 2, 8) gives 5, 2, 8.
    topVertex = owner->Representative(topVertex);
    vertices.clear();
    vertices.push_back(topVertex);
    top = topVertex;
    const GR_Point2d& t = owner->Pt(topVertex);
    leftSide = GR_Segment2d(t, t);
    rightSide = GR_Segment2d(t, t);
    AppendOnLeftSide(left);
    AppendOnRightSide(right);
}

void GR_VZTriangulation::MonotonePolygon::AppendOnLeftSide(int32_t v)
{
    v = owner->Representative(v);
    leftSide.SetFrom(leftSide.GetTo(), GR_Constants::Closed);
    vertices.push_front(v);
    leftSide.SetTo(owner->Pt(v), GR_Constants::Closed);
}

void GR_VZTriangulation::MonotonePolygon::AppendOnRightSide(int32_t v)
{
    v = owner->Representative(v);
    rightSide.SetFrom(rightSide.GetTo(), GR_Constants::Closed);
    vertices.push_back(v);
    rightSide.SetTo(owner->Pt(v), GR_Constants::Closed);
}

// ---- the triangulation ---------------------------------------------------------

GR_VZTriangulation::GR_VZTriangulation(TriangulationCallback* callback) : m_callback(callback) {}

GR_VZTriangulation::~GR_VZTriangulation()
{
    // The pool holds every polygon between runs; the owning list frees them.
    m_pool.clear();
}

// Gives the uppermost point of a run of coincident points, so that each member of the run yields
// the same index and sides can be compared by index. A negative index, meaning no point, is passed
// through.
int32_t GR_VZTriangulation::Representative(int32_t v) const
{
    if (v < 0)
        return v;
    const auto& pts = m_points.points;
    if (!pts[size_t(v)].coincident)
        return v;
    int32_t u = v;
    while (pts[size_t(u)].sortedUp != -1 && pts[size_t(pts[size_t(u)].sortedUp)].position == pts[size_t(v)].position)
        u = pts[size_t(u)].sortedUp;
    return u;
}

// Triangles hold indexes into m_points, including the points that splitting adds, which
// m_addedPoints counts. Fewer than three points give no triangle, and exactly three give one
// without a sweep.
void GR_VZTriangulation::Triangulate()
{
    m_addedPoints = 0;
    m_triangles.clear();
    auto& pts = m_points.points;
    m_triangles.reserve(2 * pts.size());
    if (pts.size() < 3)
        return;
    if (pts.size() == 3) {
        if (m_callback) {
            std::vector<GR_Point2d>& buffer = m_callback->GetPolygonBuffer();
            buffer.clear();
            for (const GR_TriangulationPoint& p : pts)
                buffer.push_back(p.position);
            m_callback->PolygonDone();
        }
        m_triangles.emplace_back(0, 1, 2);
        return;
    }

    ResolveIntersections();

    m_currentVertex = m_points.highest;
    const size_t count = pts.size();
    for (size_t step = 0; step < count && m_currentVertex != -1; ++step) {
        const int32_t v = m_currentVertex;
        GR_TriangulationPoint& pv = pts[size_t(v)];
        if (pv.coincident) {
            m_currentVertex = HandleDegeneratedVextex(v);
            continue;
        }
        const int32_t prev = pv.pathPrevious;
        const int32_t next = pv.pathNext;
        if (prev < 0 || next < 0) {
            // A point that was never closed into an outline bounds nothing.
            m_currentVertex = pv.sortedDown;
            continue;
        }
        const GR_Vector2d a = Pt(prev) - pv.position;
        const GR_Vector2d b = Pt(next) - pv.position;
        const bool aBelow = IsBelow(a);
        const bool bBelow = IsBelow(b);
        // One neighbour above and one below makes v a step along a side. Two below start or split
        // a polygon, two above merge or end one.
        if (aBelow != bBelow) {
            if (aBelow)
                HandleRegularVertex(v, next, prev);
            else
                HandleRegularVertex(v, prev, next);
        } else if (aBelow && a == b) {
            // Both neighbours lie at the same place below, so the spike encloses nothing: v is cut
            // out of the outline and no polygon is opened.
            pts[size_t(prev)].pathNext = next;
            pts[size_t(next)].pathPrevious = prev;
        } else if (!aBelow && a == b) {
            HandleDegeneratedEndVertex(v, prev, next);
        } else {
            // The sign of the cross product tells which neighbour is on the left. With a = (-1,
            // -1) and b = (1, -1), c is 1 + 1 = 2, so prev is left, and the winding between the
            // edges changes by -1; the opposite direction of travel gives +1.
            const double c = a.x * b.y - a.y * b.x;
            if (aBelow) {
                if (c > 0.0)
                    HandleSplitOrStartVertex(v, prev, next, -1);
                else
                    HandleSplitOrStartVertex(v, next, prev, +1);
            } else {
                if (c > 0.0)
                    HandleMergeOrEndVertex(v, next, prev);
                else
                    HandleMergeOrEndVertex(v, prev, next);
            }
        }
        m_currentVertex = pts[size_t(v)].sortedDown;
    }

    // Whatever is still open or parked bounds nothing that could be drawn.
    for (auto& entry : m_parked)
        entry.second->vertices.clear();
    m_parked.clear();
    m_active.clear();
    m_pool.clear();
    for (auto& p : m_allPolygons) {
        p->vertices.clear();
        p->pooled = true;
        m_pool.push_back(p.get());
    }
    m_currentVertex = m_points.highest;
}

// ---- intersection resolution ---------------------------------------------------

void GR_VZTriangulation::ResolveIntersections()
{
    auto& pts = m_points.points;
    // One pass is not always enough: crossing points are rounded to the grid, which shifts the
    // split edges slightly and can make new crossings. The loop ends after a pass that finds none,
    // or at m_resolvePassLimit.
    for (int pass = 1;; ++pass) {
        m_segments.clear();
        m_intersections.clear();
        int32_t p = m_points.highest;
        const size_t count = pts.size();
        for (size_t step = 0; step < count && p != -1; ++step) {
            const GR_Point2d here = Pt(p);
            // Edges that end at this point leave the set before new ones are tested. The last
            // entry takes the free slot, so i stays put to examine it.
            for (size_t i = 0; i < m_segments.size();) {
                if (m_segments[i].segment.GetTo() == here) {
                    m_segments[i] = m_segments.back();
                    m_segments.pop_back();
                } else {
                    ++i;
                }
            }
            const int32_t prev = pts[size_t(p)].pathPrevious;
            const int32_t next = pts[size_t(p)].pathNext;
            if (prev >= 0 && !(pts[size_t(prev)] > pts[size_t(p)]))
                InsertInSetAndTestIntersections(p, prev);
            // An outline of two points has the same edge on both sides: once.
            if (next >= 0 && next != prev && !(pts[size_t(next)] > pts[size_t(p)]))
                InsertInSetAndTestIntersections(p, next);
            p = pts[size_t(p)].sortedDown;
        }
        const bool found = !m_intersections.empty();
        if (found) {
            std::sort(m_intersections.begin(), m_intersections.end(), IntersectionComp());
            int32_t lastUpper = -1, lastLower = -1, lastResult = -1;
            for (const Intersection& I : m_intersections) {
                int32_t r;
                // After a split, the remaining crossings of the edge lie between the new point and
                // the lower end. For an edge from 4 to 9 with crossings at t 0.25 and 0.7, the
                // first split adds, say, point 12, the second breaks 12 to 9 with point 13, and
                // the outline reads 4, 12, 13, 9. This relies on the sort by edge and then by t.
                if (I.upper == lastUpper && I.lower == lastLower && lastResult != -1)
                    r = BreakSegment(lastResult, I.lower, I.point);
                else
                    r = BreakSegment(I.upper, I.lower, I.point);
                lastUpper = I.upper;
                lastLower = I.lower;
                lastResult = r;
            }
        }
        if (pass >= m_resolvePassLimit) {
            qCWarning(lcVector, "Warning.... infinite loop detected in triangulation.");
            break;
        }
        if (!found)
            break;
    }
    m_segments.clear();
    m_intersections.clear();
}

void GR_VZTriangulation::InsertInSetAndTestIntersections(int32_t a, int32_t b)
{
    GR_VZTriangulationSegment S;
    S.segment = GR_Segment2d(Pt(a), Pt(b));
    S.upper = a;
    S.lower = b;
    S.minX = std::min(Pt(a).x, Pt(b).x);
    S.maxX = std::max(Pt(a).x, Pt(b).x);
    S.minY = std::min(Pt(a).y, Pt(b).y);
    S.maxY = std::max(Pt(a).y, Pt(b).y);
    auto record = [this](int32_t upper, int32_t lower, double t, const GR_Point2d& point) {
        Intersection I;
        I.upper = upper;
        I.lower = lower;
        I.t = t;
        I.point = point;
        if (std::find(m_intersections.begin(), m_intersections.end(), I) == m_intersections.end())
            m_intersections.push_back(I);
    };
    for (const GR_VZTriangulationSegment& T : m_segments) {
        // Closed segments whose boxes are apart cannot meet; vertices lie on
        // the 1/1024 grid, so the gap is far beyond rounding.
        if (T.maxX < S.minX || S.maxX < T.minX || T.maxY < S.minY || S.maxY < T.minY)
            continue;
        GR_Segment2d::Intersection r[2];
        const int n = T.segment.GetIntersection(S.segment, r[0], r[1]);
        for (int k = 0; k < n && k < 2; ++k) {
            GR_Point2d onT = r[k].first.point;
            GR_Point2d onS = r[k].second.point;
            onT.Round(kGrid);
            onS.Round(kGrid);
            // Only a crossing strictly inside an edge splits it. When an edge starts on the middle
            // of another, the ratios are, for example, 0.5 and 0, and only the crossed edge gets a
            // record.
            if (r[k].first.ratio > 0.0 && r[k].first.ratio < 1.0)
                record(T.upper, T.lower, r[k].first.ratio, onT);
            if (r[k].second.ratio > 0.0 && r[k].second.ratio < 1.0)
                record(a, b, r[k].second.ratio, onS);
        }
    }
    m_segments.push_back(S);
}

int32_t GR_VZTriangulation::BreakSegment(int32_t a, int32_t b, const GR_Point2d& p)
{
    auto& pts = m_points.points;
    // Rounding can put the crossing on an end of the edge, where a split would add an edge of zero
    // length.
    if (p == Pt(a) || p == Pt(b))
        return -1;
    const int32_t n = int32_t(pts.size());
    const bool afterA = pts[size_t(a)].pathNext == b;
    const bool beforeA = pts[size_t(a)].pathPrevious == b;
    if (!afterA && !beforeA)
        return -1;
    // pathStart becomes n here. That keeps AddPoint from dropping the point as a repeat, and from
    // changing pathNext of the last stored point, which may lie elsewhere in the outlines.
    m_points.BeginPath();
    GR_TriangulationPoint np(p);
    np.pathPrevious = -1;
    np.pathNext = -1;
    if (m_points.AddPoint(np) != n) {
        qCWarning(lcVector, "VZTriangulation::BreakSegment error");
        return -1;
    }
    ++m_addedPoints;
    if (afterA) {
        pts[size_t(a)].pathNext = n;
        pts[size_t(n)].pathPrevious = a;
        pts[size_t(n)].pathNext = b;
        pts[size_t(b)].pathPrevious = n;
    } else {
        pts[size_t(a)].pathPrevious = n;
        pts[size_t(n)].pathNext = a;
        pts[size_t(n)].pathPrevious = b;
        pts[size_t(b)].pathNext = n;
    }
    return n;
}

// ---- polygon primitives --------------------------------------------------------

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::CreatePolygon()
{
    MonotonePolygon* p;
    if (!m_pool.empty()) {
        p = m_pool.back();
        m_pool.pop_back();
    } else {
        m_allPolygons.push_back(std::make_unique<MonotonePolygon>(this));
        p = m_allPolygons.back().get();
    }
    // leftSide and rightSide keep what an earlier use left in them, and winding and rank are
    // placeholders. The caller sets the sides and the winding, and InsertPolygonInSetAfter the
    // rank.
    p->owner = this;
    p->pendingMerge = false;
    p->winding = 0;
    p->rank = -1;
    p->top = -1;
    p->pooled = false;
    p->vertices.clear();
    return p;
}

void GR_VZTriangulation::Sg_SafeErasePolygon(std::vector<MonotonePolygon*>& list, MonotonePolygon* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it != list.end())
        list.erase(it);
}

// The pooled flag stops a second release, which would put p in the pool twice and let two callers
// share it. p also leaves m_active and m_parked, as both hold plain pointers.
void GR_VZTriangulation::ReleasePolygon(MonotonePolygon* p)
{
    if (!p || p->pooled)
        return;
    Sg_SafeErasePolygon(m_active, p);
    for (auto it = m_parked.begin(); it != m_parked.end(); ++it) {
        if (it->second == p) {
            m_parked.erase(it);
            break;
        }
    }
    p->vertices.clear();
    p->pooled = true;
    m_pool.push_back(p);
}

// Gives p the rank after pos and moves higher ranks up by one: with ranks 0, 1, 2 and pos 0 they
// become 0, 2, 3, and p gets 1. A pos of -1 puts p first. Released polygons leave gaps, so a rank
// orders the list but is no index into it.
void GR_VZTriangulation::InsertPolygonInSetAfter(MonotonePolygon* p, int32_t pos)
{
    size_t insertAt = m_active.size();
    bool found = false;
    for (size_t i = 0; i < m_active.size(); ++i) {
        MonotonePolygon* q = m_active[i];
        if (q->rank > pos) {
            if (!found) {
                insertAt = i;
                found = true;
            }
            if (q != p)
                q->rank = q->rank + 1;
        }
    }
    p->rank = pos + 1;
    if (std::find(m_active.begin(), m_active.end(), p) == m_active.end())
        m_active.insert(m_active.begin() + std::ptrdiff_t(insertAt), p);
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::Parked(int32_t v)
{
    auto it = m_parked.find(v);
    return it == m_parked.end() ? nullptr : it->second;
}

// At a merge vertex the polygon on its left stays active with pendingMerge set, and the one on its
// right is parked under the vertex. The left one keeps that vertex in top, so top is the key to
// the other half; changing it before this lookup loses the pair.
GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::Partner(const MonotonePolygon* p)
{
    // A polygon parked under its own top is no partner of itself.
    MonotonePolygon* q = Parked(p->top);
    return q == p ? nullptr : q;
}

void GR_VZTriangulation::Unpark(MonotonePolygon* p)
{
    for (auto it = m_parked.begin(); it != m_parked.end(); ++it) {
        if (it->second == p) {
            m_parked.erase(it);
            return;
        }
    }
}

void GR_VZTriangulation::Park(int32_t v, MonotonePolygon* p)
{
    Sg_SafeErasePolygon(m_active, p);
    m_parked[v] = p;
}

bool GR_VZTriangulation::IsClosedAtBottom(const MonotonePolygon* p) const
{
    return !p->vertices.empty() && Pt(p->vertices.front()) == Pt(p->vertices.back());
}

// Scans from left to right and stops at the first polygon whose left side does not have v on its
// inner side. pos gets the rank of the last one passed, or -1, and serves as the place for an
// insertion even when no polygon holds v and the result is null.
GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindEdgeDirectlyLeftOf(int32_t v, int32_t& pos)
{
    pos = -1;
    MonotonePolygon* result = nullptr;
    const GR_Point2d& pt = Pt(v);
    for (MonotonePolygon* p : m_active) {
        if (p->leftSide.GetSide(pt) != 1)
            break;
        pos = p->rank;
        const GR_Segment2d* boundary = &p->rightSide;
        // Until the merge is made, the waiting pair covers one region, so its right limit is the
        // right side of the partner.
        if (p->pendingMerge) {
            MonotonePolygon* q = Partner(p);
            boundary = q ? &q->rightSide : nullptr;
        }
        if (boundary && boundary->GetSide(pt) < 1)
            result = p;
    }
    return result;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindPolygonWithLeftSide(int32_t v)
{
    for (MonotonePolygon* p : m_active)
        if (!p->vertices.empty() && p->vertices.front() == v)
            return p;
    for (auto& e : m_parked)
        if (!e.second->vertices.empty() && e.second->vertices.front() == v)
            return e.second;
    // Sides hold representative indexes, so a coincident v may match only by position.
    if (m_points.points[size_t(v)].coincident) {
        const GR_Point2d& pt = Pt(v);
        for (MonotonePolygon* p : m_active)
            if (!p->vertices.empty() && Pt(p->vertices.front()) == pt)
                return p;
        for (auto& e : m_parked)
            if (!e.second->vertices.empty() && Pt(e.second->vertices.front()) == pt)
                return e.second;
    }
    return nullptr;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindPolygonWithRightSide(int32_t v)
{
    for (MonotonePolygon* p : m_active)
        if (!p->vertices.empty() && p->vertices.back() == v)
            return p;
    for (auto& e : m_parked)
        if (!e.second->vertices.empty() && e.second->vertices.back() == v)
            return e.second;
    if (m_points.points[size_t(v)].coincident) {
        const GR_Point2d& pt = Pt(v);
        for (MonotonePolygon* p : m_active)
            if (!p->vertices.empty() && Pt(p->vertices.back()) == pt)
                return p;
        for (auto& e : m_parked)
            if (!e.second->vertices.empty() && Pt(e.second->vertices.back()) == pt)
                return e.second;
    }
    return nullptr;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindPolygonWithLeftSide(const GR_Segment2d& s)
{
    for (MonotonePolygon* p : m_active)
        if (p->leftSide == s)
            return p;
    for (auto& e : m_parked)
        if (e.second->leftSide == s)
            return e.second;
    return nullptr;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindPolygonWithRightSide(const GR_Segment2d& s)
{
    for (MonotonePolygon* p : m_active)
        if (p->rightSide == s)
            return p;
    for (auto& e : m_parked)
        if (e.second->rightSide == s)
            return e.second;
    return nullptr;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::FindCompletePolygonWithLeftSide(const GR_Segment2d& s)
{
    // Only the end of s matters: a polygon counts when both its sides reach it, or when a waiting
    // pair reaches it with the left side of one and the right side of its partner.
    const GR_Point2d& e = s.GetTo();
    for (MonotonePolygon* p : m_active) {
        if (p->vertices.empty())
            continue;
        const bool frontAt = Pt(p->vertices.front()) == e;
        if (frontAt && Pt(p->vertices.back()) == e)
            return p;
        if (frontAt && p->pendingMerge) {
            MonotonePolygon* q = Partner(p);
            if (q && !q->vertices.empty() && Pt(q->vertices.back()) == e)
                return p;
        }
    }
    for (auto& entry : m_parked) {
        MonotonePolygon* p = entry.second;
        if (!p->vertices.empty() && Pt(p->vertices.front()) == e && Pt(p->vertices.back()) == e)
            return p;
    }
    return nullptr;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::InsertDiagonal(MonotonePolygon* p, int32_t v)
{
    // A waiting pair is cut at v without a new polygon: v closes the gap between the halves, and
    // the partner, or null if there is none, comes back as the right part.
    if (p->pendingMerge) {
        p->AppendOnRightSide(v);
        MonotonePolygon* q = Partner(p);
        if (q) {
            Unpark(q);
            q->AppendOnLeftSide(v);
        }
        return q;
    }
    MonotonePolygon* n = CreatePolygon();
    n->rightSide = p->rightSide;
    const GR_Segment2d diagonal(Pt(p->top), Pt(v));
    n->leftSide = diagonal;
    p->rightSide = diagonal;
    // Splits p at its top. With vertices 7, 3, 1, 4, 9, top 4 and v 12, p keeps 7, 3, 1, 4, 12 and
    // n gets 12, 4, 9, so both carry the diagonal from 4 to 12. The caller still has to set n's
    // winding and insert it in m_active.
    size_t at = 0;
    for (size_t i = 0; i < p->vertices.size(); ++i) {
        if (p->vertices[i] == p->top) {
            at = i;
            break;
        }
    }
    n->vertices.assign(p->vertices.begin() + std::ptrdiff_t(at), p->vertices.end());
    p->vertices.erase(p->vertices.begin() + std::ptrdiff_t(at) + 1, p->vertices.end());
    p->vertices.push_back(v);
    n->vertices.push_front(v);
    return n;
}

GR_VZTriangulation::MonotonePolygon* GR_VZTriangulation::JoinParked(MonotonePolygon* p, int32_t v)
{
    if (!p->pendingMerge)
        return p;
    // The left half p is complete once v is reached: its closing edge from the merge vertex to v
    // is implied. The partner takes the same edge on its left side and goes on in p's place.
    MonotonePolygon* r = Partner(p);
    if (!r)
        return p;
    const int32_t rank = p->rank;
    TriangulateAndReleasePolygon(p);
    Unpark(r);
    r->AppendOnLeftSide(v);
    r->top = v;
    r->pendingMerge = false;
    InsertPolygonInSetAfter(r, rank);
    return r;
}

// ---- vertex handlers -----------------------------------------------------------

void GR_VZTriangulation::HandleSplitOrStartVertex(int32_t v, int32_t left, int32_t right, int32_t delta)
{
    int32_t pos = -1;
    MonotonePolygon* p = FindEdgeDirectlyLeftOf(v, pos);
    int32_t w = 0;
    if (p) {
        // v lies inside p, so p is cut from its top to v, and the two parts go on down the outer
        // edges of v. InsertDiagonal works from the old top and pendingMerge, so both change only
        // after it.
        MonotonePolygon* q = InsertDiagonal(p, v);
        w = p->winding;
        p->pendingMerge = false;
        p->top = v;
        p->AppendOnRightSide(left);
        if (q) {
            q->winding = w;
            q->pendingMerge = false;
            q->top = v;
            q->AppendOnLeftSide(right);
            InsertPolygonInSetAfter(q, pos);
        }
    }
    // The area between the two edges has its own winding and gets a polygon only when that is not
    // 0. From 0, a delta of -1 opens one with -1; inside that, +1 gives 0 and leaves a hole.
    if (w + delta != 0) {
        MonotonePolygon* n = CreatePolygon();
        n->winding = w + delta;
        n->Init(left, v, right);
        // q went in after pos first, so n lands between p and q.
        InsertPolygonInSetAfter(n, pos);
    }
}

void GR_VZTriangulation::HandleRegularVertex(int32_t v, int32_t /*above*/, int32_t below)
{
    // v can end the left side of the polygon to its right and the right side of the one to its
    // left. Either can be absent, as areas with winding 0 get no polygon.
    MonotonePolygon* p = FindPolygonWithLeftSide(v);
    if (p) {
        if (p->pendingMerge) {
            if (Partner(p)) {
                MonotonePolygon* q = JoinParked(p, v);
                q->AppendOnLeftSide(below);
            }
        } else {
            p->AppendOnLeftSide(below);
            p->pendingMerge = false;
            p->top = v;
        }
    }
    p = FindPolygonWithRightSide(v);
    if (p) {
        // p is the parked half of a pair here. It is finished at v, and the left half, whose right
        // side still ends at the merge vertex t, goes on through v to below.
        if (p->pendingMerge) {
            const int32_t t = p->top;
            TriangulateAndReleasePolygon(p);
            MonotonePolygon* q = FindPolygonWithRightSide(t);
            if (q) {
                q->AppendOnRightSide(v);
                q->AppendOnRightSide(below);
                q->pendingMerge = false;
                q->top = v;
            }
        } else {
            p->AppendOnRightSide(below);
            p->pendingMerge = false;
            p->top = v;
        }
    }
}

void GR_VZTriangulation::HandleMergeOrEndVertex(int32_t v, int32_t, int32_t)
{
    // An end vertex can have two polygons whose left side ends at it: the one that closes between
    // its edges and the one to its right. The first round finishes the former, and the second
    // parks the latter. One parked in the first round has top v and is left alone.
    for (int round = 0; round < 2; ++round) {
        MonotonePolygon* p = FindPolygonWithLeftSide(v);
        if (!p)
            break;
        if (p->top != v && p->pendingMerge) {
            MonotonePolygon* r = Partner(p);
            if (r) {
                TriangulateAndReleasePolygon(p);
                Unpark(r);
                r->AppendOnLeftSide(v);
                if (IsClosedAtBottom(r)) {
                    TriangulateAndReleasePolygon(r);
                } else {
                    r->pendingMerge = true;
                    r->top = v;
                    Park(v, r);
                }
            }
        } else if (IsClosedAtBottom(p)) {
            TriangulateAndReleasePolygon(p);
        } else if (p->top != v) {
            p->pendingMerge = true;
            p->top = v;
            Park(v, p);
        }
    }
    MonotonePolygon* p = FindEdgeDirectlyLeftOf(v);
    if (p) {
        // p may still wait at an older merge vertex. Then v fills that gap, and the partner
        // between the two merge vertices is finished. Partner must be called before top moves to v
        // below.
        if (p->pendingMerge) {
            p->AppendOnRightSide(v);
            MonotonePolygon* r = Partner(p);
            if (r) {
                r->AppendOnLeftSide(v);
                TriangulateAndReleasePolygon(r);
            }
        }
        p->pendingMerge = true;
        p->top = v;
    }
}

void GR_VZTriangulation::HandleDegeneratedEndVertex(int32_t v, int32_t, int32_t)
{
    // Both edges leave upwards to the same place. As at a merge vertex, the polygon to the right
    // of v is parked under v, and the one to the left waits for it.
    MonotonePolygon* p = FindPolygonWithLeftSide(v);
    if (!p)
        return;
    if (p->pendingMerge) {
        MonotonePolygon* r = Partner(p);
        if (r) {
            TriangulateAndReleasePolygon(p);
            Unpark(r);
            r->AppendOnLeftSide(v);
            r->top = v;
            r->pendingMerge = true;
            Park(v, r);
            p = r;
        }
    } else {
        p->top = v;
        p->pendingMerge = true;
        Park(v, p);
    }
    // Releasing p also removes the entry just parked under v.
    if (IsClosedAtBottom(p))
        TriangulateAndReleasePolygon(p);
    MonotonePolygon* q = FindEdgeDirectlyLeftOf(v);
    if (!q)
        return;
    if (q->pendingMerge) {
        q->AppendOnRightSide(v);
        MonotonePolygon* r = Partner(q);
        if (r) {
            r->AppendOnLeftSide(v);
            TriangulateAndReleasePolygon(r);
        }
    }
    q->pendingMerge = true;
    q->top = v;
}

int32_t GR_VZTriangulation::HandleDegeneratedVextex(int32_t v)
{
    auto& pts = m_points.points;
    const GR_Point2d here = Pt(v);
    std::vector<int32_t> group;
    int32_t u = v;
    // The sweep comes from above, so v is the uppermost of its run, and walking down collects all
    // points at this place. u ends at the first vertex below them, where the sweep goes on.
    while (u != -1 && Pt(u) == here) {
        group.push_back(u);
        u = pts[size_t(u)].sortedDown;
    }
    const int32_t result = u;

    int32_t pos = -1;
    MonotonePolygon* left = FindEdgeDirectlyLeftOf(v, pos);
    int32_t w = left ? left->winding : 0;

    // Edges leaving the group in descending angle; equal directions keep the
    // later one ahead of the earlier one.
    std::vector<DegeneratedSegment> edges;
    const DegeneratedSegmentComp comp;
    for (int32_t g : group) {
        const int32_t prev = pts[size_t(g)].pathPrevious;
        const int32_t next = pts[size_t(g)].pathNext;
        if (prev < 0 || next < 0)
            continue;
        if (Pt(prev) == Pt(next)) {
            pts[size_t(next)].pathPrevious = prev;
            pts[size_t(prev)].pathNext = next;
            continue;
        }
        const int32_t fars[2] = {next, prev};
        const int32_t counts[2] = {-1, +1};
        for (int k = 0; k < 2; ++k) {
            const int32_t far = fars[k];
            bool merged = false;
            for (DegeneratedSegment& e : edges) {
                // Edges to the same place are kept as one, with their counts added. An edge
                // travelled both ways gives -1 + 1 = 0: it still bounds sectors but does not
                // change the winding.
                if (Pt(e.farEnd) == Pt(far)) {
                    e.count += counts[k];
                    merged = true;
                    break;
                }
            }
            if (merged)
                continue;
            DegeneratedSegment d;
            d.direction = Pt(far) - here;
            d.vertex = g;
            d.farEnd = far;
            d.count = counts[k];
            // An edge leading up matters only if it is a side of some polygon that came down it.
            if (!IsBelow(d.direction)) {
                const GR_Segment2d s(Pt(far), here);
                if (!FindPolygonWithRightSide(s) && !FindPolygonWithLeftSide(s))
                    continue;
            }
            if (d.direction.IsZero())
                continue;
            auto at = edges.begin();
            while (at != edges.end() && !comp(d, *at))
                ++at;
            edges.insert(at, d);
        }
    }

    if (edges.size() == 1) {
        const DegeneratedSegment& e = edges.front();
        if (!IsBelow(e.direction))
            HandleDegeneratedEndVertex(e.vertex, e.farEnd, e.farEnd);
        return result;
    }
    if (edges.empty())
        return result;

    // Each turn of the loop handles the sector between prev and e, with w as its winding; adding
    // the count of e then leads into the next sector. The first sector lies between the last edge
    // and the first one and takes in the left of the point, so w starts from the polygon found
    // there.
    DegeneratedSegment prev = edges.back();
    bool first = true;
    for (const DegeneratedSegment& e : edges) {
        const bool prevDown = IsBelow(prev.direction);
        const bool eDown = IsBelow(e.direction);
        if (prevDown && eDown) {
            // Positive when the sector is the wedge below the point: prev = (1, -1) and e = (-1,
            // -1) give 1 + 1 = 2. With the two swapped the result is -2, and the sector runs over
            // the top, which splits the polygon around it.
            if (prev.direction.y * e.direction.x - prev.direction.x * e.direction.y > 0.0) {
                if (w != 0) {
                    MonotonePolygon* n = CreatePolygon();
                    n->winding = w;
                    n->Init(e.farEnd, v, prev.farEnd);
                    MonotonePolygon* r = FindPolygonWithRightSide(GR_Segment2d(here, Pt(e.farEnd)));
                    if (r) {
                        InsertPolygonInSetAfter(n, r->rank);
                    } else {
                        int32_t at = -1;
                        FindEdgeDirectlyLeftOf(v, at);
                        InsertPolygonInSetAfter(n, at);
                    }
                }
            } else {
                int32_t at = -1;
                MonotonePolygon* p = FindEdgeDirectlyLeftOf(v, at);
                if (!p) {
                    w = 0;
                } else {
                    MonotonePolygon* q = InsertDiagonal(p, v);
                    w = p->winding;
                    p->pendingMerge = false;
                    p->top = v;
                    p->AppendOnRightSide(prev.farEnd);
                    if (q) {
                        q->winding = w;
                        q->pendingMerge = false;
                        q->top = v;
                        q->AppendOnLeftSide(e.farEnd);
                        InsertPolygonInSetAfter(q, at);
                    }
                }
            }
        } else if (prevDown && !eDown) {
            // The sector to the left: the polygon that came down e on its right side goes on down
            // prev. If it is a parked half, it is finished and the left half takes over.
            MonotonePolygon* p = FindPolygonWithRightSide(GR_Segment2d(Pt(e.farEnd), here));
            if (p && p->pendingMerge) {
                const int32_t t = p->top;
                TriangulateAndReleasePolygon(p);
                p = FindPolygonWithRightSide(t);
                if (p)
                    p->AppendOnRightSide(v);
            }
            if (p) {
                p->AppendOnRightSide(prev.farEnd);
                p->top = v;
                p->pendingMerge = false;
            }
        } else if (!prevDown && eDown) {
            MonotonePolygon* p = FindPolygonWithLeftSide(GR_Segment2d(Pt(prev.farEnd), here));
            if (p) {
                if (p->pendingMerge) {
                    if (Partner(p)) {
                        MonotonePolygon* r = JoinParked(p, v);
                        r->AppendOnLeftSide(e.farEnd);
                    } else {
                        TriangulateAndReleasePolygon(p);
                    }
                } else {
                    p->AppendOnLeftSide(e.farEnd);
                    p->top = v;
                    p->pendingMerge = false;
                }
            }
        } else {
            // The first sector with both edges leading up runs under the point, so the point
            // merges two areas. An earlier merge still waiting on the left is settled first, as in
            // HandleMergeOrEndVertex.
            if (first) {
                MonotonePolygon* p = FindEdgeDirectlyLeftOf(v);
                if (p && p->pendingMerge) {
                    MonotonePolygon* r = Partner(p);
                    p->AppendOnRightSide(v);
                    p->pendingMerge = true;
                    p->top = v;
                    if (r) {
                        r->AppendOnLeftSide(v);
                        TriangulateAndReleasePolygon(r);
                    }
                }
            }
            const GR_Segment2d upLeft(Pt(prev.farEnd), here);
            // A polygon whose two sides meet here is finished. If it is a waiting pair, JoinParked
            // finishes the left half and returns the right one.
            MonotonePolygon* c = FindCompletePolygonWithLeftSide(upLeft);
            if (c) {
                c = JoinParked(c, v);
                TriangulateAndReleasePolygon(c);
            }
            if (first) {
                // The polygon on the right of the point is parked and the one on the left marked
                // as waiting, so that Partner finds the pair through v.
                MonotonePolygon* l = FindPolygonWithLeftSide(upLeft);
                if (l) {
                    l = JoinParked(l, v);
                    l->top = v;
                    l->pendingMerge = true;
                    Park(v, l);
                }
                MonotonePolygon* r = FindPolygonWithRightSide(GR_Segment2d(Pt(e.farEnd), here));
                if (r) {
                    r->top = v;
                    r->pendingMerge = true;
                }
            }
        }
        w = w + e.count;
        prev = e;
        first = false;
    }
    return result;
}

// ---- finishing polygons --------------------------------------------------------

void GR_VZTriangulation::TriangulateAndReleasePolygon(MonotonePolygon* p)
{
    if (!p || p->pooled)
        return;
    if (p->winding == 0 || p->vertices.size() < 3) {
        ReleasePolygon(p);
        return;
    }
    m_polygonVertices.clear();
    const std::deque<int32_t>& dq = p->vertices;
    // A closed polygon holds its lowest point at both ends, and it is listed once. Going from back
    // to front puts the right side first, then the left.
    const bool skipBack = Pt(dq.back()) == Pt(dq.front());
    for (size_t i = dq.size(); i-- > 0;) {
        if (i == dq.size() - 1 && skipBack)
            continue;
        m_polygonVertices.push_back(dq[i]);
    }
    // The highest and lowest vertices are searched for, since p->top is the last vertex handled
    // and need not be the highest.
    m_topPosition = 0;
    m_bottomPosition = 0;
    for (size_t i = 1; i < m_polygonVertices.size(); ++i) {
        const GR_Point2d& q = Pt(m_polygonVertices[i]);
        if (PointLess(q, Pt(m_polygonVertices[size_t(m_bottomPosition)])))
            m_bottomPosition = int32_t(i);
        if (PointLess(Pt(m_polygonVertices[size_t(m_topPosition)]), q))
            m_topPosition = int32_t(i);
    }
    if (m_callback) {
        std::vector<GR_Point2d>& buffer = m_callback->GetPolygonBuffer();
        buffer.clear();
        for (int32_t i : m_polygonVertices)
            buffer.push_back(Pt(i));
        m_callback->PolygonDone();
    }
    TriangulateMonotonePolygon();
    ReleasePolygon(p);
}

// Fills m_order with positions in m_polygonVertices from top to bottom, and m_side with the chain
// of each, 0 for L and 1 for R. With heights 0, 3, 5, 4, 2 the top is at 2 and the bottom at 0,
// and the order is 2, 3, 1, 4, 0. False means no usable order, and the caller then adds no
// triangles.
bool GR_VZTriangulation::MergeMonotoneChains()
{
    const std::vector<int32_t>& V = m_polygonVertices;
    const int32_t n = int32_t(V.size());
    const int32_t t = m_topPosition;
    const int32_t m = m_bottomPosition;
    m_side.assign(size_t(n), 0);
    m_order.assign(size_t(n), 0);
    m_order[0] = t;
    int32_t L = (t + n - 1) % n;
    int32_t R = (t + 1) % n;
    const GR_Vector2d d1 = Pt(V[size_t(L)]) - Pt(V[size_t(t)]);
    const GR_Vector2d d2 = Pt(V[size_t(R)]) - Pt(V[size_t(t)]);
    if (d1.x * d2.y - d2.x * d1.y > 0.0) {
        m_side[size_t(t)] = 1;
        return false;
    }
    int32_t j = 1;
    int32_t rounds = 0;
    do {
        while (j < n - 1 && L != m && MonotoneAbove(Pt(V[size_t(L)]), Pt(V[size_t(R)]))) {
            m_side[size_t(L)] = 0;
            m_order[size_t(j++)] = L;
            L = (L + n - 1) % n;
        }
        while (j < n - 1 && R != m && MonotoneAbove(Pt(V[size_t(R)]), Pt(V[size_t(L)]))) {
            m_side[size_t(R)] = 1;
            m_order[size_t(j++)] = R;
            R = (R + 1) % n;
        }
        // If L and R are at the same place, neither loop moves; the count of rounds keeps this
        // from running forever.
        ++rounds;
        if (rounds >= n)
            return false;
    } while (j < n - 1);
    m_order[size_t(n - 1)] = m;
    m_side[size_t(m)] = 1;
    return true;
}

void GR_VZTriangulation::TriangulateMonotonePolygon()
{
    const std::vector<int32_t>& V = m_polygonVertices;
    const size_t n = V.size();
    if (n < 3)
        return;
    if (n == 3) {
        m_triangles.emplace_back(V[0], V[1], V[2]);
        return;
    }
    if (!MergeMonotoneChains())
        return;
    auto vp = [&](int32_t position) { return V[size_t(position)]; };
    m_stack.clear();
    m_stack.push_back(m_order[0]);
    m_stack.push_back(m_order[1]);
    for (size_t i = 2; i + 1 < n; ++i) {
        const int32_t u = m_order[i];
        // u is on the other chain and sees the whole stack, so it forms a fan with each pair of
        // neighbours there. Only the last vertex and u still have area below them.
        if (m_side[size_t(u)] != m_side[size_t(m_stack.back())]) {
            int32_t prev = vp(m_stack[0]);
            for (size_t s = 1; s < m_stack.size(); ++s) {
                m_triangles.emplace_back(vp(u), prev, vp(m_stack[s]));
                prev = vp(m_stack[s]);
            }
            m_stack.clear();
            m_stack.push_back(m_order[i - 1]);
            m_stack.push_back(m_order[i]);
        } else {
            int32_t last = m_stack.back();
            m_stack.pop_back();
            GR_Vector2d d = Pt(vp(last)) - Pt(vp(u));
            while (!m_stack.empty()) {
                const int32_t k = m_stack.back();
                const GR_Vector2d e = Pt(vp(k)) - Pt(vp(u));
                // Along one chain a triangle is cut only where the corner at last bulges outwards;
                // the chains are mirrored, hence the opposite tests. On side 0, u = (0, 2), last =
                // (2, 4) and k = (0, 5) give d = (2, 2), e = (0, 3) and c = 6, so the triangle is
                // taken.
                const double c = d.x * e.y - d.y * e.x;
                const bool go = m_side[size_t(u)] == 0 ? c > 0.0 : c <= 0.0;
                if (!go)
                    break;
                m_triangles.emplace_back(vp(u), vp(last), vp(k));
                d = e;
                last = k;
                m_stack.pop_back();
            }
            m_stack.push_back(last);
            m_stack.push_back(u);
        }
    }
    // The bottom vertex ends both chains, so it is joined to each pair left on the stack. In total
    // n vertices give n - 2 triangles, for instance three for five.
    const int32_t u = m_order[n - 1];
    int32_t prev = vp(m_stack[0]);
    for (size_t s = 1; s < m_stack.size(); ++s) {
        m_triangles.emplace_back(vp(u), prev, vp(m_stack[s]));
        prev = vp(m_stack[s]);
    }
}
