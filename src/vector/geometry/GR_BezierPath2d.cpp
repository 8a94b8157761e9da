/*
 * Stores a chain of Bezier segments as one point array in which neighbouring segments share their
 * on-curve point. Which points lie on the curve is known in one of two forms: a non-zero
 * m_uniformDegree d means points 0, d, 2d and so on, otherwise m_indices lists them in ascending
 * order. Appending, erasing and cutting work on the list form, so they pass through
 * RecomputeIndices; OptimizeMemory and the rounded polyline assignments end in the uniform form. A
 * path parameter counts segments: 2.25 is a quarter of the way into segment 2. Cuts copy the
 * segment hit into a GR_Bezier2d, cut that, and put it back.
 */
#include "vector/geometry/GR_BezierPath2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsIntegral(double t) { return t == std::floor(t); }

// Local, so a loop over many points keeps it inline.
inline float RoundToGrid(float v, double grid) { return float(std::floor(double(v) / grid + 0.5) * grid); }

// A point's two coordinates rounded as RoundToGrid rounds each, both at once.
// While a quotient is within 2^31 steps of zero its floor is the truncation
// back from a 32-bit integer, less one below a negative fraction: the same
// value, and never a negative zero (the quotient plus one half is never -0).
// Larger quotients, infinities and not-a-number go through RoundToGrid.
inline GR_BezierPath2d::Point RoundPointToGrid(const GR_BezierPath2d::Point& p, double grid)
{
    GR_BezierPath2d::Point r;
#if defined(__SSE2__)
    const __m128d g = _mm_set1_pd(grid);
    // _mm_set_pd takes the high lane first, so x lies in the low lane and y in the high one, as
    // the extraction below expects.
    const __m128d v = _mm_set_pd(double(p.y), double(p.x));
    const __m128d q = _mm_add_pd(_mm_div_pd(v, g), _mm_set1_pd(0.5));
    // Clears the sign bits, which leaves the magnitudes. A not-a-number fails the comparison
    // below, and the mask is 3 only when both lanes pass.
    const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), q);
    if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(2147483648.0))) == 3) {
        // Truncation goes towards zero, so a negative fraction comes out one too high. With v =
        // -1.4 and grid 0.5, q is -2.3, t is -2, q < t takes off one, and -3 * 0.5 gives -1.5.
        const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(q));
        const __m128d f = _mm_sub_pd(t, _mm_and_pd(_mm_cmplt_pd(q, t), _mm_set1_pd(1.0)));
        const __m128d m = _mm_mul_pd(f, g);
        r.x = float(_mm_cvtsd_f64(m));
        r.y = float(_mm_cvtsd_f64(_mm_unpackhi_pd(m, m)));
        return r;
    }
#endif
    r.x = RoundToGrid(p.x, grid);
    r.y = RoundToGrid(p.y, grid);
    return r;
}

// HashXY's steps, shared with the rounding copy that makes the hash as it goes.
constexpr uint64_t kHashMul = 0x9E3779B97F4A7C15ull;

// The point count fills the high half and the segment count the low half. Paths with zero or one
// on-curve point both count as no segments, just as the comparisons below treat them.
inline uint64_t HashSeed(size_t points, unsigned onCurve)
{
    return (uint64_t(points) << 32 | (onCurve ? onCurve - 1 : 0)) * kHashMul;
}

inline uint64_t HashStep(uint64_t h, const GR_BezierPath2d::Point& p)
{
    // -0 equals +0 in the order: adding +0 makes both +0 (and changes no
    // other value).
    const float xy[2] = {p.x + 0.0f, p.y + 0.0f};
    uint64_t bits;
    // Copying the bytes reads both floats as one 64-bit word without breaking the aliasing rules.
    std::memcpy(&bits, xy, sizeof bits);
    // A multiplication carries differences only towards higher bits, so the shift that follows
    // brings them back down before the next point is mixed in.
    h = (h ^ bits) * kHashMul;
    return h ^ (h >> 29);
}

// Folds the high half into the low one on both sides of a multiplication, so the low bits too
// depend on the whole state.
inline uint64_t HashFinish(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

}  // namespace

// ---- Point -----------------------------------------------------------------

void GR_BezierPath2d::Point::Round(double grid)
{
    x = RoundToGrid(x, grid);
    y = RoundToGrid(y, grid);
}

// ---- structure and access -------------------------------------------------

void GR_BezierPath2d::GrowTo(size_t points) const
{
    // Indices are 16-bit: a longer path would wrap them and corrupt its segments.
    if (points > kMaxPoints)
        throw std::length_error("A path holds at most 65535 points");
}

void GR_BezierPath2d::PushPoint(const GR_Point2d& p)
{
    // Checked before the point is added, so a throw leaves the path as it was.
    GrowTo(m_points.size() + 1);
    m_points.emplace_back(p);
}

// The cast loses nothing as long as the point array has already passed GrowTo, which is why points
// are added or checked before their indices.
void GR_BezierPath2d::PushIndex(size_t index) { m_indices.push_back(uint16_t(index)); }

void GR_BezierPath2d::Clear()
{
    m_points.clear();
    m_indices.clear();
    m_uniformDegree = 0;
}

// In the uniform form this is a division test: with degree 3, points 0, 3 and 6 are on the curve.
// The list form relies on ascending order for the binary search.
bool GR_BezierPath2d::IsOnCurve(int i) const
{
    if (m_uniformDegree)
        return unsigned(i) % m_uniformDegree == 0;
    // The range test comes before the cast; without it 65536 would wrap to 0 and match the first
    // point.
    return i >= 0 && i <= 0xFFFF && std::binary_search(m_indices.begin(), m_indices.end(), uint16_t(i));
}

bool GR_BezierPath2d::IsFirstPointOnCurve() const
{
    // OptimizeMemory takes the uniform form only when both ends are on the curve, so neither end
    // needs a lookup there.
    if (m_uniformDegree)
        return true;
    return !m_indices.empty() && m_indices.front() == 0;
}

bool GR_BezierPath2d::IsLastPointOnCurve() const
{
    if (m_uniformDegree)
        return true;
    return !m_indices.empty() && !m_points.empty() && m_indices.back() == m_points.size() - 1;
}

// Index of the last on-curve point, which in the list form may lie before trailing control points.
// The list form needs at least one entry.
unsigned GR_BezierPath2d::GetBackIndex() const
{
    if (m_uniformDegree)
        return unsigned(m_points.size()) - 1;
    return m_indices.back();
}

// Equal counts mean there are no control points, so each segment is a line.
bool GR_BezierPath2d::IsPolyline() const { return m_points.size() == GetNumPointsOnCurve(); }

// Compares the first and last on-curve points exactly, without a tolerance. A path with a single
// on-curve point compares that point with itself.
bool GR_BezierPath2d::IsClosed() const
{
    if (m_uniformDegree == 0 && m_indices.empty())
        return false;
    return m_points[GetOnCurveIndex(0)] == m_points[GetBackIndex()];
}

bool GR_BezierPath2d::IsFinite() const
{
    for (const Point& p : m_points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

GR_Point2d GR_BezierPath2d::GetFromPoint() const { return GetPoint(GetOnCurveIndex(0)); }
GR_Point2d GR_BezierPath2d::GetToPoint() const { return GetPoint(GetBackIndex()); }
// Segment k runs from on-curve point k to k + 1, so k must stay below the number of on-curve
// points less one.
GR_Point2d GR_BezierPath2d::GetFromPoint(int k) const { return GetPoint(GetOnCurveIndex(unsigned(k))); }
GR_Point2d GR_BezierPath2d::GetToPoint(int k) const { return GetPoint(GetOnCurveIndex(unsigned(k) + 1)); }

// The degree is the distance between the two on-curve indices: with indices 0, 3, 6, segment 1
// takes points 3 to 6 and has degree 3.
void GR_BezierPath2d::GetBezier(int k, GR_Bezier2d& curve) const
{
    unsigned s = GetOnCurveIndex(unsigned(k));
    unsigned e = GetOnCurveIndex(unsigned(k) + 1);
    curve.SetDegree(e - s);
    for (unsigned i = s; i <= e; ++i)
        curve.SetPoint(i - s, GetPoint(i));
    // Callers may pass a curve that was used before, and a box from its old points must not
    // survive.
    curve.InvalidateBox();
}

void GR_BezierPath2d::SetPoint(unsigned i, const GR_Point2d& p) { m_points[i].SetPoint(p); }
void GR_BezierPath2d::SetFromPoint(const GR_Point2d& p) { m_points[GetOnCurveIndex(0)].SetPoint(p); }
void GR_BezierPath2d::SetToPoint(const GR_Point2d& p) { m_points[GetBackIndex()].SetPoint(p); }

// Control points are included, so the box encloses the curve but can be larger than it. An empty
// path gives a default box.
GR_Box2d GR_BezierPath2d::GetBox() const
{
    // The box's closed additions point by point, every side closed.
    GR_Box2d box;
    if (m_points.empty())
        return box;
    GR_Point2d lo = m_points.front().Get(), hi = lo;
    for (size_t i = 1; i < m_points.size(); ++i)
        GR_Box2d::GrowClosed(lo, hi, m_points[i].Get());
    return box.SetPoints(lo, hi);
}

void GR_BezierPath2d::GetBox(int k, GR_Box2d& box) const
{
    box = GR_Box2d();
    unsigned s = GetOnCurveIndex(unsigned(k));
    unsigned e = GetOnCurveIndex(unsigned(k) + 1);
    for (unsigned i = s; i <= e; ++i)
        box.AddClosed(GetPoint(i));
}

// Takes the on-curve points only, so a curved segment can reach outside this box.
GR_Box2d GR_BezierPath2d::GetInnerBox() const
{
    GR_Box2d box;
    unsigned n = GetNumPointsOnCurve();
    for (unsigned k = 0; k < n; ++k)
        box.AddClosed(GetPoint(GetOnCurveIndex(k)));
    return box;
}

// ---- building and editing ---------------------------------------------------

void GR_BezierPath2d::Append(const GR_Point2d& p, bool onCurve)
{
    // New indices go into the list, which is empty and not consulted while the uniform form is in
    // use.
    RecomputeIndices();
    PushPoint(p);
    if (onCurve)
        PushIndex(m_points.size() - 1);
}

// If the path already ends on the curve, that point serves as the start of c, and c's own start is
// neither added nor compared. Otherwise c's start is added first and ends any pending control
// points. Two cubics appended to an empty path give 7 points with indices 0, 3, 6.
void GR_BezierPath2d::Append(const GR_Bezier2d& c)
{
    RecomputeIndices();
    if (!IsLastPointOnCurve())
        Append(c.GetPoint(0), true);
    unsigned n = c.GetDegree();
    for (unsigned i = 1; i <= n; ++i)
        PushPoint(c.GetPoint(i));
    // A curve of degree 0 has added nothing beyond its start, so there is no new end to record.
    if (n >= 1)
        PushIndex(m_points.size() - 1);
}

void GR_BezierPath2d::Append(const GR_Segment2d& s)
{
    GR_Bezier2d c(1);
    c.SetPoint(0, s.GetFrom());
    c.SetPoint(1, s.GetTo());
    Append(c);
}

void GR_BezierPath2d::Append(const GR_BezierPath2d& other)
{
    // Appending a path to itself would read from an array that grows and moves during the loop, so
    // the source is copied in that case only.
    const GR_BezierPath2d copy = &other == this ? other : GR_BezierPath2d();
    const GR_BezierPath2d& o = &other == this ? copy : other;
    RecomputeIndices();
    // When the junction is on the curve on both sides, the other path's first point is dropped and
    // ours stays. base is where the other's point 0 would land: for two cubics of 4 points, skip
    // is 1 and base is 3, so the other's index 3 becomes 6.
    unsigned skip = (IsLastPointOnCurve() && o.IsFirstPointOnCurve()) ? 1 : 0;
    size_t base = m_points.size() - skip;
    GrowTo(base + o.m_points.size());
    for (size_t i = skip; i < o.m_points.size(); ++i)
        m_points.push_back(o.m_points[i]);
    unsigned n = o.GetNumPointsOnCurve();
    for (unsigned j = skip; j < n; ++j)
        PushIndex(o.GetOnCurveIndex(j) + base);
}

void GR_BezierPath2d::AppendReverse(const GR_BezierPath2d& other)
{
    const GR_BezierPath2d copy = &other == this ? other : GR_BezierPath2d();
    const GR_BezierPath2d& o = &other == this ? copy : other;
    RecomputeIndices();
    // Without points, np - 1 below would wrap.
    if (o.m_points.empty())
        return;
    unsigned skip = (IsLastPointOnCurve() && o.IsLastPointOnCurve()) ? 1 : 0;
    size_t base = m_points.size() - skip;
    size_t np = o.m_points.size();
    GrowTo(base + np);
    for (size_t i = np - skip; i-- > 0;)
        m_points.push_back(o.m_points[i]);
    unsigned n = o.GetNumPointsOnCurve();
    // Point i of the source lands at base + np - 1 - i. Walking its on-curve points from the last
    // one back keeps the new indices ascending.
    for (unsigned j = n - skip; j-- > 0;)
        PushIndex(base + (np - 1) - o.GetOnCurveIndex(j));
}

// Appends the other path from its on-curve point k to its end. Point k itself is left out when
// this path already ends on the curve.
void GR_BezierPath2d::AppendFrom(const GR_BezierPath2d& other, int k)
{
    const GR_BezierPath2d copy = &other == this ? other : GR_BezierPath2d();
    const GR_BezierPath2d& o = &other == this ? copy : other;
    RecomputeIndices();
    unsigned e = IsLastPointOnCurve() ? 1 : 0;
    size_t before = m_points.size();
    size_t start = o.GetOnCurveIndex(unsigned(k)) + e;
    // With k at the source's last point and e = 1, start can equal the size; nothing is left to
    // copy and the subtraction is skipped.
    if (start < o.m_points.size())
        GrowTo(before + o.m_points.size() - start);
    for (size_t i = start; i < o.m_points.size(); ++i)
        m_points.push_back(o.m_points[i]);
    unsigned n = o.GetNumPointsOnCurve();
    // Source point start lands at position before, and the other indices move by the same amount.
    // With 4 points here, source indices 0, 3, 6 and k = 1, start is 4 and index 6 becomes 6 + 4 -
    // 3 - 1 = 6.
    for (unsigned j = unsigned(k) + e; j < n; ++j)
        PushIndex(o.GetOnCurveIndex(j) + before - o.GetOnCurveIndex(unsigned(k)) - e);
}

// Appends the other path from its beginning up to and including its on-curve point k, with the
// same junction rule as for appending a whole path.
void GR_BezierPath2d::AppendTo(const GR_BezierPath2d& other, int k)
{
    const GR_BezierPath2d copy = &other == this ? other : GR_BezierPath2d();
    const GR_BezierPath2d& o = &other == this ? copy : other;
    RecomputeIndices();
    unsigned skip = (IsLastPointOnCurve() && o.IsFirstPointOnCurve()) ? 1 : 0;
    size_t base = m_points.size() - skip;
    size_t last = o.GetOnCurveIndex(unsigned(k));
    GrowTo(base + last + 1);
    for (size_t i = skip; i <= last; ++i)
        m_points.push_back(o.m_points[i]);
    for (unsigned j = skip; j <= unsigned(k); ++j)
        PushIndex(o.GetOnCurveIndex(j) + base);
}

void GR_BezierPath2d::ClosePath()
{
    if (GetNumPointsOnCurve() == 0 || IsClosed())
        return;
    // The closing segment is a line if the path ends on the curve; trailing control points would
    // become its control points instead.
    Append(GetFromPoint(), true);
}

// Removes the points from first up to but not including last. Indices inside the range vanish,
// which merges the segments they separated, and later ones move down. Erasing 2 to 5 from 7 points
// with indices 0, 3, 6 leaves 4 points with indices 0, 3.
void GR_BezierPath2d::Erase(unsigned first, unsigned last)
{
    RecomputeIndices();
    if (last <= first)
        return;
    m_points.erase(m_points.begin() + first, m_points.begin() + last);
    std::vector<uint16_t> kept;
    kept.reserve(m_indices.size());
    for (uint16_t i : m_indices) {
        if (i < first)
            kept.push_back(i);
        else if (i >= last)
            kept.push_back(uint16_t(i - (last - first)));
    }
    m_indices.swap(kept);
}

// Replaces segment k together with both its ends. Since ends are shared, the neighbouring segments
// follow the new end points.
void GR_BezierPath2d::SetBezier(unsigned k, const GR_Bezier2d& c)
{
    unsigned s = GetOnCurveIndex(k);
    unsigned e = GetOnCurveIndex(k + 1);
    unsigned degree = c.GetDegree();
    if (degree != e - s) {
        // One segment of another degree cannot be expressed in the uniform form. With indices 0,
        // 3, 6, putting a line in place of segment 0 gives delta -2: the indices become 0, 1, 4
        // and points 1 and 2 are erased. Both s and e were read before the shift, and the loop
        // below relies on s staying put.
        RecomputeIndices();
        int delta = int(degree) - int(e - s);
        ShiftIndices(int(k) + 1, delta);
        ShiftPoints(int(e), delta);
    }
    for (unsigned i = 0; i <= degree; ++i)
        m_points[s + i].SetPoint(c.GetPoint(i));
}

void GR_BezierPath2d::ShiftIndices(int from, int delta)
{
    if (delta == 0)
        return;
    for (size_t i = size_t(from); i < m_indices.size(); ++i)
        m_indices[i] = uint16_t(int(m_indices[i]) + delta);
}

// A negative delta removes that many points just before at; a positive one inserts blank points
// there, which SetBezier then overwrites.
void GR_BezierPath2d::ShiftPoints(int at, int delta)
{
    if (delta < 0) {
        m_points.erase(m_points.begin() + (at + delta), m_points.begin() + at);
    } else if (delta > 0) {
        GrowTo(m_points.size() + size_t(delta));
        m_points.insert(m_points.begin() + at, size_t(delta), Point());
    }
}

// Writes out the implied indices, for example 0, 3, 6 for degree 3 and 7 points. The degree is
// cleared last because the loop still multiplies by it.
void GR_BezierPath2d::RecomputeIndices()
{
    if (m_uniformDegree == 0)
        return;
    unsigned n = GetNumPointsOnCurve();
    m_indices.clear();
    m_indices.reserve(n);
    for (unsigned k = 0; k < n; ++k)
        PushIndex(size_t(k) * m_uniformDegree);
    m_uniformDegree = 0;
}

// Drops the list if all segments have the same degree and both ends are on the curve. Returns that
// degree, or 0 if the list has to stay.
unsigned GR_BezierPath2d::OptimizeMemory()
{
    if (m_uniformDegree)
        return m_uniformDegree;
    unsigned n = GetNumPointsOnCurve();
    if (n <= 1 || !IsLastPointOnCurve() || !IsFirstPointOnCurve())
        return 0;
    unsigned g = m_indices[1] - m_indices[0];
    for (unsigned j = 2; j < n; ++j)
        if (unsigned(m_indices[j] - m_indices[j - 1]) != g)
            return 0;
    m_uniformDegree = g;
    // Swapping with a temporary releases the memory; clear() would keep the capacity.
    std::vector<uint16_t>().swap(m_indices);
    return g;
}

void GR_BezierPath2d::Straighten()
{
    unsigned n = GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        // Read anew for each segment, because SetBezier may change a degree and move the later
        // indices. The number of on-curve points does not change, so n stays valid.
        GetBezier(int(k), c);
        if (c.Straighten())
            SetBezier(k, c);
    }
}

bool GR_BezierPath2d::AssignRoundedPolyline(const GR_BezierPath2d& o, double grid)
{
    GR_Box2d unused;
    return AssignRoundedPolyline(o, grid, unused);
}

bool GR_BezierPath2d::AssignRoundedPolyline(const GR_BezierPath2d& o, double grid, GR_Box2d& box)
{
    uint64_t hash = 0;
    return AssignRoundedPolyline(o, grid, box, hash);
}

// Makes this path a rounded copy of the polyline o, with its box and its HashXY value from the
// same pass. If o is this path, has fewer than two points or has a segment that is not a line, it
// returns false and leaves the path, box and hash untouched.
bool GR_BezierPath2d::AssignRoundedPolyline(const GR_BezierPath2d& o, double grid, GR_Box2d& box, uint64_t& hash)
{
    const size_t n = o.m_points.size();
    if (n < 2 || &o == this)
        return false;
    if (o.m_uniformDegree == 0) {
        if (o.m_indices.size() != n)
            return false;
        // In the list form a polyline has each index equal to its position.
        for (size_t i = 0; i < n; ++i)
            if (o.m_indices[i] != i)
                return false;
    } else if (o.m_uniformDegree != 1 || !o.m_indices.empty()) {
        return false;
    }
    assignRoundedRun(o.m_points[0], o.m_points.data() + 1, n - 2, o.m_points[n - 1], grid, box, hash);
    return true;
}

// The points passed in must not belong to this path, since its array is cleared before they are
// read; both callers rule that out.
void GR_BezierPath2d::assignRoundedRun(const Point& start, const Point* inner, size_t innerCount, const Point& end,
                                       double grid, GR_Box2d& box, uint64_t& hash)
{
    const size_t m = innerCount + 2;
    m_points.clear();
    m_points.reserve(m);
    const Point first = RoundPointToGrid(start, grid);
    m_points.push_back(first);
    // A polyline of m points: m on the curve.
    uint64_t h = HashStep(HashSeed(m, unsigned(m)), first);
    // GetBox's comparisons, in its order, on the points as they are stored.
    GR_Point2d lo = first.Get(), hi = lo;
    auto add = [&](const Point& source) {
        const Point p = RoundPointToGrid(source, grid);
        m_points.push_back(p);
        h = HashStep(h, p);
        GR_Box2d::GrowClosed(lo, hi, p.Get());
    };
    for (size_t i = 0; i < innerCount; ++i)
        add(inner[i]);
    add(end);
    hash = HashFinish(h);
    // Frees the old list and marks the path as lines only, the form AssignRoundedPolylinePiece
    // asks of its source.
    std::vector<uint16_t>().swap(m_indices);
    m_uniformDegree = 1;
    GR_Box2d fresh;
    box = fresh.SetPoints(lo, hi);
}

bool GR_BezierPath2d::AssignRoundedPolylinePiece(const GR_BezierPath2d& o, double a, double b, const GR_Point2d* from,
                                                 const GR_Point2d* to, double grid, GR_Box2d& box, uint64_t& hash)
{
    const size_t n = o.m_points.size();
    if (&o == this || n < 2 || o.m_uniformDegree != 1 || !o.m_indices.empty())
        return false;
    // Written as a negated condition so that a not-a-number in a or b is refused as well.
    if (!(a >= 0.0 && a < b && b <= double(n - 1)))
        return false;
    const double fa = std::floor(a), fb = std::floor(b);
    // An end inside a segment is not evaluated here, so the caller has to supply its point.
    if ((a != fa && !from) || (b != fb && !to))
        return false;
    // The piece: its start, the on-curve points strictly between a and b,
    // its end. An end on an on-curve point not given is that point.
    const size_t ia = size_t(fa), ib = size_t(fb);
    // For a = 1.25 and b = 3 the range is 2 to 3, so only point 2 is inner and point 3 is the end.
    // For a = 1.25 and b = 1.75 it is 2 to 2, which is empty.
    const size_t innerFirst = ia + 1, innerEnd = b == fb ? ib : ib + 1;
    const Point start = from ? Point(*from) : o.m_points[ia];
    const Point end = to ? Point(*to) : o.m_points[ib];
    assignRoundedRun(start, o.m_points.data() + innerFirst, innerEnd - innerFirst, end, grid, box, hash);
    return true;
}

void GR_BezierPath2d::Round(double grid)
{
    for (Point& p : m_points) {
        p.x = RoundToGrid(p.x, grid);
        p.y = RoundToGrid(p.y, grid);
    }
}

// An index x becomes last - x, and the list is turned round so that it stays ascending: 0, 1, 4
// with last = 4 becomes 0, 3, 4. In the uniform form the list is empty and the spacing reads the
// same from both ends, so reversing the points is enough.
void GR_BezierPath2d::Reverse()
{
    std::reverse(m_points.begin(), m_points.end());
    const size_t n = m_indices.size();
    const unsigned last = unsigned(m_points.size()) - 1;
    for (size_t i = 0; i < (n + 1) / 2; ++i) {
        size_t j = n - 1 - i;
        if (i == j) {
            // The middle entry of an odd list is mapped once.
            m_indices[i] = uint16_t(last - m_indices[i]);
        } else {
            uint16_t a = m_indices[i];
            uint16_t b = m_indices[j];
            m_indices[i] = uint16_t(last - b);
            m_indices[j] = uint16_t(last - a);
        }
    }
}

void GR_BezierPath2d::GetReverse(GR_BezierPath2d& out) const
{
    if (&out != this)
        out = *this;
    out.Reverse();
}

GR_BezierPath2d& GR_BezierPath2d::operator*=(const GR_Matrix2x3& m)
{
    // An affine map of the control points maps the curve itself, so the on-curve structure stays
    // as it is.
    for (Point& p : m_points)
        p.SetPoint(m.Transform(p.Get()));
    return *this;
}

GR_BezierPath2d GR_BezierPath2d::operator*(const GR_Matrix2x3& m) const
{
    GR_BezierPath2d r;
    for (unsigned i = 0; i < m_points.size(); ++i)
        r.Append(m.Transform(GetPoint(i)), IsOnCurve(int(i)));
    return r;
}

// ---- evaluation and cutting ---------------------------------------------------

GR_Point2d GR_BezierPath2d::Evaluate(double t) const
{
    double i = std::floor(t);
    // A whole t reads the stored point. The path's last point needs this, since no segment starts
    // there.
    if (t == i)
        return GetPoint(GetOnCurveIndex(unsigned(i)));
    GR_Bezier2d c;
    GetBezier(int(i), c);
    return c.Evaluate(t - i);
}

GR_Point2d GR_BezierPath2d::EvaluateAndRound(double t) const
{
    GR_Point2d p = Evaluate(t);
    return p.Round(GR_ROUND_STEP);
}

void GR_BezierPath2d::EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const
{
    double fi = std::floor(t);
    if (t != fi) {
        GR_Bezier2d c;
        GetBezier(int(fi), c);
        c.EvaluateAndRound(t - fi, info);
    } else {
        unsigned i = unsigned(fi);
        info.point = GetPoint(GetOnCurveIndex(i)).Round(GR_ROUND_STEP);
        if (i < 1) {
            info.backward = GR_Vector2d();
        } else {
            GR_Bezier2d c;
            GetBezier(int(i) - 1, c);
            // Negated so that it points back along the path. At the path's start there is no
            // previous segment, and the zero vector stands for that; forward does the same at the
            // end.
            info.backward = -c.GetToTangent();
        }
        if (i + 1 < GetNumPointsOnCurve()) {
            GR_Bezier2d c;
            GetBezier(int(i), c);
            info.forward = c.GetFromTangent();
        } else {
            info.forward = GR_Vector2d();
        }
    }
    // Set after the curve's own evaluation, so the result holds the parameter on the path and not
    // the one within the segment.
    info.ratio = t;
}

namespace {
// A parameter pulled onto the path's range [0, n - 1]: cutting past an end
// cuts at that end. Not a number: `otherwise`.
double onPath(double t, unsigned n, double otherwise)
{
    // Tested first because clamp would hand a not-a-number through, and converting that to an
    // index is undefined.
    if (std::isnan(t))
        return otherwise;
    return std::clamp(t, 0.0, double(n - 1));
}
} // namespace

// Drops what lies before t and keeps the rest. For t = 1.5 and indices 0, 3, 6, segment 1 is
// copied and cut, points 0 to 2 go, the indices become 0, 3, and the cut curve replaces segment 0.
void GR_BezierPath2d::TruncateTo(double t)
{
    RecomputeIndices();
    const unsigned n = m_points.empty() ? 0 : GetNumPointsOnCurve();
    if (n == 0)
        return;
    // Not a number cuts nothing off.
    t = onPath(t, n, 0.0);
    unsigned i = unsigned(std::floor(t));
    double u = t - std::floor(t);
    GR_Bezier2d c;
    bool cut = u != 0.0;
    if (cut) {
        // Copied before the erasing below, which renumbers the segments.
        GetBezier(int(i), c);
        c.TruncateTo(u);
    }
    unsigned s = m_indices[i];
    m_points.erase(m_points.begin(), m_points.begin() + s);
    m_indices.erase(m_indices.begin(), m_indices.begin() + i);
    for (uint16_t& idx : m_indices)
        idx = uint16_t(idx - s);
    if (cut)
        SetBezier(0, c);
}

// Keeps the part from the start to t. For t = 1.5 and indices 0, 3, 6, points 0 to 3 stay and the
// cut half of segment 1 is appended to point 3, which serves as its start.
void GR_BezierPath2d::TruncateFrom(double t)
{
    RecomputeIndices();
    const unsigned n = m_points.empty() ? 0 : GetNumPointsOnCurve();
    if (n == 0)
        return;
    t = onPath(t, n, double(n - 1));
    unsigned i = unsigned(std::floor(t));
    double u = t - std::floor(t);
    GR_Bezier2d c;
    bool cut = u != 0.0;
    if (cut) {
        GetBezier(int(i), c);
        c.TruncateFrom(u);
    }
    unsigned s = m_indices[i];
    m_points.erase(m_points.begin() + s + 1, m_points.end());
    m_indices.erase(m_indices.begin() + i + 1, m_indices.end());
    if (cut)
        Append(c);
}

void GR_BezierPath2d::Truncate(double a, double b)
{
    const unsigned n = m_points.empty() ? 0 : GetNumPointsOnCurve();
    if (n == 0)
        return;
    a = onPath(a, n, 0.0);
    b = onPath(b, n, double(n - 1));
    if (a > b)
        std::swap(a, b);
    double fa = std::floor(a);
    // Both cuts fall in one segment, so they are made in one step. Cutting at b first would
    // stretch the parameter of what remains: a = 1.25 after a cut at 1.75 would lie at 1 + 0.25 /
    // 0.75.
    if (fa == std::floor(b) && a != fa) {
        GR_Bezier2d c;
        GetBezier(int(fa), c);
        c.Truncate(a - fa, b - std::floor(b));
        Clear();
        Append(c);
        return;
    }
    // The far end goes first, because TruncateTo renumbers the segments and b would no longer fit.
    TruncateFrom(b);
    TruncateTo(a);
}

// After the cut the new start is the first point, and only that one is rounded.
void GR_BezierPath2d::TruncateToAndRound(double t)
{
    TruncateTo(t);
    if (!m_points.empty())
        m_points.front().Round(GR_ROUND_STEP);
}

void GR_BezierPath2d::TruncateFromAndRound(double t)
{
    TruncateFrom(t);
    if (!m_points.empty())
        m_points.back().Round(GR_ROUND_STEP);
}

void GR_BezierPath2d::TruncateAndRound(double a, double b)
{
    Truncate(a, b);
    if (!m_points.empty()) {
        m_points.back().Round(GR_ROUND_STEP);
        m_points.front().Round(GR_ROUND_STEP);
    }
}

void GR_BezierPath2d::Split(double t, GR_BezierPath2d& before, GR_BezierPath2d& after) const
{
    // Built in locals, so before or after may be this path itself.
    GR_BezierPath2d b, a;
    double fi = std::floor(t);
    unsigned i = unsigned(fi);
    if (t != fi) {
        GR_Bezier2d c, left, right;
        GetBezier(int(i), c);
        c.Split(t - fi, left, right);
        // For t = 1.25, before gets the path up to on-curve point 1 plus the left part, and after
        // gets the right part plus everything from on-curve point 2. For a whole t both get
        // on-curve point i.
        b.AppendTo(*this, int(i));
        b.Append(left);
        a.Append(right);
        ++i;
    } else {
        b.AppendTo(*this, int(i));
    }
    a.AppendFrom(*this, int(i));
    before = std::move(b);
    after = std::move(a);
}

// Rounds both copies of the split point in the same way, so that the parts can still be joined
// there.
void GR_BezierPath2d::SplitAndRound(double t, GR_BezierPath2d& before, GR_BezierPath2d& after) const
{
    Split(t, before, after);
    if (!before.m_points.empty())
        before.m_points.back().Round(GR_ROUND_STEP);
    if (!after.m_points.empty())
        after.m_points.front().Round(GR_ROUND_STEP);
}

bool GR_BezierPath2d::InsertPoint(double t)
{
    // A whole t already has an on-curve point, so the path stays unchanged.
    if (IsIntegral(t))
        return false;
    GR_BezierPath2d before, after;
    SplitAndRound(t, before, after);
    // before ends and after starts on the curve, so the doubled split point is stored once.
    before.Append(after);
    *this = std::move(before);
    return true;
}

// Inserts a point at each parameter and rewrites ts as it goes, so that the entries refer to the
// path as it then stands. A repeated parameter becomes whole after its first insertion and is then
// skipped.
bool GR_BezierPath2d::InsertPoints(std::vector<double>& ts)
{
    bool any = false;
    for (size_t i = 0; i < ts.size(); ++i) {
        // A copy, because the loop below also rewrites ts[i].
        const double t = ts[i];
        if (!InsertPoint(t))
            continue;
        any = true;
        const double b = std::floor(t);
        for (double& v : ts) {
            double fv = std::floor(v);
            if (fv == b) {
                // The segment from b to b + 1 has become two. With t = 1.5, 1.25 becomes 1.5, 1.75
                // becomes 2.5, t itself becomes 2, and 3.2 in a later segment becomes 4.2.
                if (t > v)
                    v = b + (v - b) / (t - b);
                else
                    v = (b + 1.0) + (v - t) / (b + 1.0 - t);
            } else if (fv > b) {
                v += 1.0;
            }
        }
    }
    return any;
}

// ---- measures and comparison ---------------------------------------------------

double GR_BezierPath2d::GetPolygonLength() const
{
    double sum = 0.0;
    for (size_t i = 1; i < m_points.size(); ++i)
        sum += m_points[i - 1].Get().GetDistance(m_points[i].Get());
    return sum;
}

// Sums a fan of triangles from the first point, with the closing edge implied. The sign tells the
// direction: (0,0), (1,0), (0,1) gives +0.5. Working relative to p0 keeps the products small for
// paths far from the origin.
double GR_BezierPath2d::GetPolygonArea() const
{
    if (m_points.empty())
        return 0.0;
    const GR_Point2d p0 = m_points[0].Get();
    double sum = 0.0;
    for (size_t i = 1; i + 1 < m_points.size(); ++i) {
        GR_Point2d a = m_points[i].Get();
        GR_Point2d b = m_points[i + 1].Get();
        sum += (a.x - p0.x) * (b.y - p0.y) - (a.y - p0.y) * (b.x - p0.x);
    }
    return sum * 0.5;
}

namespace {

// Segment k's tangent at its start, or at its end: a line's is its chord, as
// its curve would give it.
GR_Vector2d SegmentTangent(const GR_BezierPath2d& path, unsigned k, bool atEnd)
{
    const unsigned s = path.GetOnCurveIndex(k), e = path.GetOnCurveIndex(k + 1);
    if (e - s == 1)
        return path.GetPoint(e) - path.GetPoint(s);
    GR_Bezier2d c;
    path.GetBezier(int(k), c);
    return atEnd ? c.GetToTangent() : c.GetFromTangent();
}

} // namespace

// Segments with a zero tangent, such as those of no length, are passed over; the zero vector comes
// back only if no segment has a direction.
GR_Vector2d GR_BezierPath2d::GetFromTangent() const
{
    unsigned n = GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k)
        if (const GR_Vector2d v = SegmentTangent(*this, k, false); v.x != 0.0 || v.y != 0.0)
            return v;
    return {};
}

GR_Vector2d GR_BezierPath2d::GetToTangent() const
{
    unsigned n = GetNumPointsOnCurve();
    // Walks from the last segment back. The guard keeps n - 1 from wrapping when there are no
    // on-curve points.
    for (unsigned k = n < 2 ? 0 : n - 1; k-- > 0;)
        if (const GR_Vector2d v = SegmentTangent(*this, k, true); v.x != 0.0 || v.y != 0.0)
            return v;
    return {};
}

bool GR_BezierPath2d::GetClosestPoint(const GR_Point2d& p, double& best, double& t) const
{
    unsigned n = GetNumPointsOnCurve();
    if (n < 2)
        return false;
    // best comes in as a squared distance to beat. The box holds the control points and so the
    // whole curve, which lets a path that lies too far away be refused without looking at its
    // segments.
    if (!(GetBox().GetDistanceSq(p) < best))
        return false;
    bool found = false;
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        GetBezier(int(k), c);
        double u;
        // best carries over from segment to segment, so a later one has to beat the earlier ones;
        // t is written only on success.
        if (c.GetClosestPoint(p, best, u)) {
            t = double(k) + u;
            found = true;
        }
    }
    return found;
}

// The two storage forms compare equal if they describe the same path: the indices are compared
// through GetOnCurveIndex, not as stored.
bool GR_BezierPath2d::operator==(const GR_BezierPath2d& o) const
{
    if (this == &o)
        return true;
    if (m_points != o.m_points)
        return false;
    if (m_uniformDegree && o.m_uniformDegree && m_uniformDegree != o.m_uniformDegree)
        return false;
    unsigned n = GetNumPointsOnCurve();
    if (n != o.GetNumPointsOnCurve())
        return false;
    for (unsigned j = 0; j < n; ++j)
        if (GetOnCurveIndex(j) != o.GetOnCurveIndex(j))
            return false;
    return true;
}

// Orders by point count, then segment count, then coordinates in point order, and by the segment
// degrees last. The two counts are cheap and settle many pairs before a point is read.
bool GR_BezierPath2d::BezierPath2dLessXY::operator()(const GR_BezierPath2d& a, const GR_BezierPath2d& b) const
{
    if (&a == &b)
        return false;
    if (a.m_points.size() != b.m_points.size())
        return a.m_points.size() < b.m_points.size();
    unsigned na = a.GetNumPointsOnCurve();
    unsigned nb = b.GetNumPointsOnCurve();
    unsigned sa = na ? na - 1 : 0;
    unsigned sb = nb ? nb - 1 : 0;
    if (sa != sb)
        return sa < sb;
    for (size_t i = 0; i < a.m_points.size(); ++i) {
        const Point& p = a.m_points[i];
        const Point& q = b.m_points[i];
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
    }
    for (unsigned k = 0; k < sa; ++k) {
        unsigned da = a.GetDegree(k);
        unsigned db = b.GetDegree(k);
        if (da != db)
            return da < db;
    }
    return false;
}

// Answers in a single pass whether neither path comes before the other in the order above.
bool GR_BezierPath2d::EquivalentXY(const GR_BezierPath2d& a, const GR_BezierPath2d& b)
{
    if (&a == &b)
        return true;
    if (a.m_points.size() != b.m_points.size())
        return false;
    const unsigned na = a.GetNumPointsOnCurve();
    const unsigned nb = b.GetNumPointsOnCurve();
    const unsigned sa = na ? na - 1 : 0;
    if (sa != (nb ? nb - 1 : 0))
        return false;
    // The order decides at the first coordinate that differs: there the two
    // are equivalent only when it is not a number on one side.
    for (size_t i = 0; i < a.m_points.size(); ++i) {
        const Point& p = a.m_points[i];
        const Point& q = b.m_points[i];
        if (p.x != q.x)
            return !(p.x < q.x) && !(q.x < p.x);
        if (p.y != q.y)
            return !(p.y < q.y) && !(q.y < p.y);
    }
    // The same uniform degree on both sides makes the segment degrees equal, so they need no walk.
    if (a.m_uniformDegree && a.m_uniformDegree == b.m_uniformDegree)
        return true;
    for (unsigned k = 0; k < sa; ++k)
        if (a.GetDegree(k) != b.GetDegree(k))
            return false;
    return true;
}

// Does not depend on the storage form or on the sign of a zero coordinate. The steps must stay the
// same as in assignRoundedRun, which computes this value while it copies.
uint64_t GR_BezierPath2d::HashXY() const
{
    uint64_t h = HashSeed(m_points.size(), GetNumPointsOnCurve());
    for (const Point& p : m_points)
        h = HashStep(h, p);
    // The degrees need not enter: equivalent paths share them, and paths
    // differing only there are rare.
    return HashFinish(h);
}
