/*
 * Turns the point and segment lists of one region into the Triangle library's C record, runs the
 * library on it, and holds the result in a second wrapper. Building has a fixed order: outlines
 * and hole points first, then the merging of duplicates, then FillRecord, then Triangulate. The
 * lists and the record are separate copies: Triangulate checks the lists but hands over the
 * record, so FillRecord must follow the last list change. Triangle corners index the input's
 * points, so callers look them up in the input wrapper.
 */
#include "vector/centreline/GR_TriangleIOWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The library's header defines short macros (org, dest, mark ...): it comes
// last and only here.
#include <triangle.h>

namespace {

// The sign of the turn a -> b -> c; 0 when it is zero or too close to zero
// for doubles to tell (the forward error bound of the plain determinant), so
// a doubtful case counts as touching and the graph is refused.
int Orientation(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    // With a = (0,0), b = (1,0), c = (0,1), left is 0, right is -1 and det is 1, so a left turn (y
    // up) gives 1.
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return 0;
}

// Meaningful only for a p already found to lie on the line through a and b; the box then tells
// whether it lies between them, ends included.
bool InBox(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// Whether two segments meet anywhere other than at one shared end point.
bool SegmentsConflict(const std::vector<GR_Point2d>& pts, const GR_TriangleIOWrapper::Segment& s,
                      const GR_TriangleIOWrapper::Segment& t)
{
    const int s0 = s.first, s1 = s.second, t0 = t.first, t1 = t.second;
    const bool sameA = s0 == t0 || s0 == t1;
    const bool sameB = s1 == t0 || s1 == t1;
    if (sameA && sameB)
        return false; // the same segment twice: removed before the check
    if (sameA || sameB) {
        // Exactly one end is shared. Here o is that end, and a and b are the far ends. If they are
        // not in line with o, the two segments cannot meet again.
        const int shared = sameA ? s0 : s1;
        const int a = sameA ? s1 : s0;
        const int b = (t0 == shared) ? t1 : t0;
        const GR_Point2d& o = pts[shared];
        if (Orientation(o, pts[a], pts[b]) != 0)
            return false;
        // Collinear: they overlap when both go the same way from the shared end.
        const GR_Vector2d u = pts[a] - o, v = pts[b] - o;
        // With o = (0,0) and a = (2,0), b = (1,0) gives 2, an overlap, while b = (-1,0) gives -2,
        // a straight continuation that is allowed.
        return u.x * v.x + u.y * v.y >= 0.0;
    }
    // No shared end: each end is tested against the other segment's line. A 0 means on the line,
    // and InBox then decides whether it touches the segment itself.
    const GR_Point2d &p = pts[s0], &q = pts[s1], &r = pts[t0], &w = pts[t1];
    const int o1 = Orientation(p, q, r), o2 = Orientation(p, q, w);
    const int o3 = Orientation(r, w, p), o4 = Orientation(r, w, q);
    if (o1 == 0 && InBox(r, p, q))
        return true;
    if (o2 == 0 && InBox(w, p, q))
        return true;
    if (o3 == 0 && InBox(p, r, w))
        return true;
    if (o4 == 0 && InBox(q, r, w))
        return true;
    // A proper crossing needs the ends of each segment on opposite sides of the other. For
    // (0,0)-(2,2) and (0,2)-(2,0) the signs are 1, -1, -1, 1, so both products are negative.
    return o1 * o2 < 0 && o3 * o4 < 0;
}

double Cross(const GR_Vector2d& a, const GR_Vector2d& b) { return a.x * b.y - a.y * b.x; }

} // namespace

GR_TriangleIOWrapper::GR_TriangleIOWrapper() : m_record(new triangulateio)
{
    // The lists must start null: FreeRecord frees whatever is set, and the library allocates an
    // output list only where it finds a null pointer.
    std::memset(m_record, 0, sizeof(triangulateio));
}

GR_TriangleIOWrapper::~GR_TriangleIOWrapper()
{
    FreeRecord();
    delete m_record;
}

// Zeroing the record at the end makes a second call harmless, since free accepts null. The
// FillRecord, Triangulate and destructor paths rely on that.
void GR_TriangleIOWrapper::FreeRecord()
{
    // Arrays the library made are plain malloc blocks; ours are too.
    std::free(m_record->pointlist);
    std::free(m_record->pointattributelist);
    std::free(m_record->pointmarkerlist);
    std::free(m_record->trianglelist);
    std::free(m_record->triangleattributelist);
    std::free(m_record->trianglearealist);
    std::free(m_record->neighborlist);
    std::free(m_record->segmentlist);
    std::free(m_record->segmentmarkerlist);
    std::free(m_record->holelist);
    std::free(m_record->regionlist);
    std::free(m_record->edgelist);
    std::free(m_record->edgemarkerlist);
    std::free(m_record->normlist);
    std::memset(m_record, 0, sizeof(triangulateio));
}

void GR_TriangleIOWrapper::AddOutline(std::vector<GR_Point2d> pts)
{
    if (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    // Handles a walk that returns to its start one point early: A, B, C, A, D becomes A, B, C, D.
    if (pts.size() > 2 && pts[pts.size() - 2] == pts.front())
        pts.erase(pts.end() - 2);
    if (pts.size() <= 2)
        return;
    const int32_t first = static_cast<int32_t>(m_points.size());
    const int32_t n = static_cast<int32_t>(pts.size());
    // For P0, P1, P2 this stores P2, P1, P0 and the segments (0,1), (1,2), (2,0), each shifted by
    // first, so that several outlines can share the lists.
    for (int32_t k = 0; k < n; ++k) {
        m_points.push_back(pts[static_cast<size_t>(n - 1 - k)]);
        m_segments.emplace_back(first + k, k + 1 < n ? first + k + 1 : first);
    }
}

int GR_TriangleIOWrapper::AdjustVertexIndices(int i, int j)
{
    std::vector<Segment> kept;
    kept.reserve(m_segments.size());
    // Replacement comes before the shift, and j stays put because j < i. With i = 3 and j = 1,
    // (3,4) becomes (1,3), and (1,3) becomes (1,1) and is dropped.
    for (Segment s : m_segments) {
        if (s.first == i)
            s.first = j;
        if (s.second == i)
            s.second = j;
        if (s.first > i)
            --s.first;
        if (s.second > i)
            --s.second;
        if (s.first != s.second)
            kept.push_back(s);
    }
    m_segments.swap(kept);
    m_points.erase(m_points.begin() + i);
    return static_cast<int>(m_points.size());
}

void GR_TriangleIOWrapper::RemoveDuplicatePoints()
{
    m_positions.clear();
    int count = static_cast<int>(m_points.size());
    for (int i = 0; i < count;) {
        auto found = m_positions.find(m_points[static_cast<size_t>(i)]);
        if (found != m_positions.end()) {
            // i is not advanced, because the next point has just moved into its slot. Indices
            // already in m_positions are all below i, so the removal leaves them valid.
            count = AdjustVertexIndices(i, found->second);
            continue;
        }
        m_positions.emplace(m_points[static_cast<size_t>(i)], i);
        ++i;
    }
    // A stroke walked on both sides leaves the same segment twice; the
    // library takes it once.
    std::set<Segment> seen;
    std::vector<Segment> kept;
    for (const Segment& s : m_segments) {
        // The key ignores direction, so (2,5) and (5,2) count as one; the first one met is kept in
        // its own direction.
        Segment key(std::min(s.first, s.second), std::max(s.first, s.second));
        if (seen.insert(key).second)
            kept.push_back(s);
    }
    m_segments.swap(kept);
}

void GR_TriangleIOWrapper::FillRecord()
{
    // Frees the previous contents first. With too few points the record then stays empty, which
    // Triangulate reports as false.
    FreeRecord();
    if (m_points.size() <= 2)
        return;
    m_record->numberofpoints = static_cast<int>(m_points.size());
    // Must be malloc, not new, because FreeRecord releases these blocks with free.
    m_record->pointlist = static_cast<double*>(std::malloc(sizeof(double) * 2 * m_points.size()));
    for (size_t k = 0; k < m_points.size(); ++k) {
        m_record->pointlist[2 * k] = m_points[k].x;
        m_record->pointlist[2 * k + 1] = m_points[k].y;
    }
    m_record->numberofsegments = static_cast<int>(m_segments.size());
    if (!m_segments.empty()) {
        m_record->segmentlist = static_cast<int*>(std::malloc(sizeof(int) * 2 * m_segments.size()));
        for (size_t k = 0; k < m_segments.size(); ++k) {
            m_record->segmentlist[2 * k] = m_segments[k].first;
            m_record->segmentlist[2 * k + 1] = m_segments[k].second;
        }
    }
    if (!m_holePoints.empty()) {
        m_record->numberofholes = static_cast<int>(m_holePoints.size());
        m_record->holelist = static_cast<double*>(std::malloc(sizeof(double) * 2 * m_holePoints.size()));
        for (size_t k = 0; k < m_holePoints.size(); ++k) {
            m_record->holelist[2 * k] = m_holePoints[k].x;
            m_record->holelist[2 * k + 1] = m_holePoints[k].y;
        }
    }
}

int GR_TriangleIOWrapper::GetNumberOfRecordPoints() const { return m_record->numberofpoints; }
int GR_TriangleIOWrapper::GetNumberOfTriangles() const { return m_record->numberoftriangles; }
// These arrays belong to the record and are gone after the next FillRecord or Triangulate into
// this wrapper, or its destruction. They are null while the record is empty.
const int* GR_TriangleIOWrapper::GetTriangles() const { return m_record->trianglelist; }
const int* GR_TriangleIOWrapper::GetNeighbours() const { return m_record->neighborlist; }

bool GR_TriangleIOWrapper::IsCleanOutlineGraph(const std::vector<GR_Point2d>& points,
                                               const std::vector<Segment>& segments,
                                               const std::vector<GR_Point2d>& holes)
{
    if (points.size() < 3 || points.size() > 0x3FFFFFFF || segments.size() > 0x3FFFFFFF)
        return false;
    // Runs before the set below is built, since a NaN would break the ordering the set depends on.
    auto bounded = [](const GR_Point2d& p) {
        for (double v : {p.x, p.y})
            if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate || (v != 0.0 && std::fabs(v) < kMinCoordinate))
                return false;
        return true;
    };
    for (const GR_Point2d& p : points)
        if (!bounded(p))
            return false;
    for (const GR_Point2d& p : holes)
        if (!bounded(p))
            return false;
    std::set<GR_Point2d, PointLess> distinct(points.begin(), points.end());
    if (distinct.size() != points.size())
        return false;
    const int32_t n = static_cast<int32_t>(points.size());
    std::set<Segment> undirected;
    for (const Segment& s : segments) {
        // The index check must precede the sweep, which reads points through these indices.
        if (s.first < 0 || s.second < 0 || s.first >= n || s.second >= n || s.first == s.second)
            return false;
        // Repeated segments have to be caught here, because SegmentsConflict answers false for two
        // segments with the same ends.
        if (!undirected.insert(Segment(std::min(s.first, s.second), std::max(s.first, s.second))).second)
            return false;
    }
    // Sweep over x: only segments whose x ranges overlap are compared.
    struct Span {
        double minX, maxX, minY, maxY;
        size_t index;
    };
    std::vector<Span> spans;
    spans.reserve(segments.size());
    for (size_t k = 0; k < segments.size(); ++k) {
        const GR_Point2d &a = points[static_cast<size_t>(segments[k].first)],
                         &b = points[static_cast<size_t>(segments[k].second)];
        spans.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), k});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.minX != b.minX ? a.minX < b.minX : a.index < b.index;
    });
    // Sorting by minX lets the inner loop stop at the first span starting beyond maxX. For x
    // ranges [0,2], [1,5], [3,4], the first is compared with the second only, and the second with
    // the third. Equal bounds still count as overlap, so touching segments are tested.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size() && spans[j].minX <= spans[i].maxX; ++j) {
            if (spans[j].minY > spans[i].maxY || spans[j].maxY < spans[i].minY)
                continue;
            if (SegmentsConflict(points, segments[spans[i].index], segments[spans[j].index]))
                return false;
        }
    // Every point collinear: no region to triangulate.
    const GR_Point2d& a = points[0];
    // The point farthest from a gives the longest base line; one point clearly off that line is
    // enough to pass.
    size_t far = 1;
    for (size_t k = 1; k < points.size(); ++k)
        if (points[k].GetDistance(a) > points[far].GetDistance(a))
            far = k;
    for (const GR_Point2d& p : points)
        if (Orientation(a, points[far], p) != 0)
            return true;
    return false;
}

bool GR_TriangleIOWrapper::Triangulate(GR_TriangleIOWrapper& out) const
{
    // out must be another wrapper: passing this one would free the input before it is read.
    out.FreeRecord();
    if (m_record->numberofpoints < 3 || !IsCleanOutlineGraph(m_points, m_segments, m_holePoints))
        return false;
    // z matches the zero-based indices of the lists, n asks for the neighbour list, and N leaves
    // out the point list. The array is writable because the library takes a plain char pointer.
    char switches[] = "zpenPNIQ";
    // The last argument may be null because no Voronoi output is requested.
    triangulate(switches, m_record, out.m_record, nullptr);
    // The hole and region lists of the output are the input's own arrays.
    out.m_record->holelist = nullptr;
    out.m_record->regionlist = nullptr;
    out.m_record->numberofholes = 0;
    out.m_record->numberofregions = 0;
    triangulateio& o = *out.m_record;
    if (o.numberoftriangles < 0 || (o.numberoftriangles > 0 && (!o.trianglelist || !o.neighborlist)) ||
        o.numberofcorners != 3) {
        out.FreeRecord();
        return false;
    }
    // Only input points are corners the caller can look up: anything else
    // (a point the library added) marks the corner invalid.
    const int n = m_record->numberofpoints;
    for (int k = 0; k < 3 * o.numberoftriangles; ++k) {
        if (o.trianglelist[k] >= n || o.trianglelist[k] < 0)
            o.trianglelist[k] = -1;
        if (o.neighborlist[k] >= o.numberoftriangles || o.neighborlist[k] < 0)
            o.neighborlist[k] = -1;
    }
    return true;
}

// Accepts either winding, as p only has to be on the same side of all three edges. For (0,0),
// (4,0), (0,4) and p = (1,1) the products are 4, 8 and 4; swapping two corners makes them all
// negative.
bool GR_TriangleIOWrapper::PointInsideTriangle(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b,
                                               const GR_Point2d& c)
{
    const bool s1 = Cross(b - a, p - a) > 0;
    const bool s2 = Cross(c - b, p - b) > 0;
    const bool s3 = Cross(a - c, p - c) > 0;
    return (s1 && s2 && s3) || (!s1 && !s2 && !s3);
}

GR_Point2d GR_TriangleIOWrapper::FindPointInside(const std::vector<GR_Point2d>& path, bool outline)
{
    const size_t n = path.size();
    if (n == 0)
        return GR_Point2d();
    // One or two points have no face; path[0] fills the missing corners.
    if (n < 3)
        return GR_Point2d::Interpolate(path[0], 1.0 / 3.0, path[n > 1 ? 1 : 0], 1.0 / 3.0, path[0]);
    for (size_t i = 0; i < n; ++i) {
        const size_t i1 = (i + 1) % n, i2 = (i + 2) % n;
        const GR_Point2d &p0 = path[i], &p1 = path[i1], &p2 = path[i2];
        // c is the turn at p1, positive for a left turn with y up. outline selects left turns,
        // otherwise right turns are wanted; a straight corner, c = 0, is skipped either way.
        const double c = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
        if (outline ? !(c > 0) : !(c < 0))
            continue;
        bool empty = true;
        for (size_t k = 0; k < n && empty; ++k) {
            if (k == i || k == i1 || k == i2)
                continue;
            if (PointInsideTriangle(path[k], p0, p1, p2))
                empty = false;
        }
        if (empty)
            return GR_Point2d::Interpolate(p0, 1.0 / 3.0, p1, 1.0 / 3.0, p2);
    }
    // Reached when no corner qualified, for example when all points are collinear and every c is
    // 0. The first three points are used instead.
    return GR_Point2d::Interpolate(path[0], 1.0 / 3.0, path[1], 1.0 / 3.0, path[2]);
}
