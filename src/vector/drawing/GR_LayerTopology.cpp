#include "core/platform/PL_WorkerPool.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_PointOrder.h"
#include "vector/drawing/GR_SortedEdit.h"

#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_ColorVersion.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
// A broken circle or walk must not hang a query: no walk is longer than the
// accesses of a layer, and this bound is far beyond any real layer.
constexpr std::size_t kWalkGuard = std::size_t(1) << 31;
} // namespace

// ---- GR_Joint ----

void GR_Joint::InsertStroke(GR_VectorStroke* stroke, int extremity)
{
    const GR_StrokeAccess n(stroke, extremity);
    if (m_first.IsNull() || m_first == n) {
        m_first = n;
        n.SetRightTurn(n);
        return;
    }
    GR_StrokeAccess cur = m_first;
    GR_StrokeAccess prev;
    bool atFirstStep = true;
    while (!GR_StrokeAccess::StrokeAccessLessAngle(n, cur)) {
        prev = cur;
        cur = cur.GetRightTurn();
        atFirstStep = false;
        if (cur == m_first)
            break;
    }
    // Only a new first access needs the old first's left turn: finding it
    // walks the whole circle.
    if (atFirstStep)
        prev = m_first.GetLeftTurn();
    prev.SetRightTurn(n);
    n.SetRightTurn(cur);
    if (atFirstStep)
        m_first = n;
}

void GR_Joint::RemoveStroke(GR_VectorStroke* stroke, int extremity)
{
    const GR_StrokeAccess x(stroke, extremity);
    const GR_StrokeAccess r = x.GetRightTurn();
    if (r.IsNull())
        return;
    if (r == x) {
        if (m_first == x)
            m_first = GR_StrokeAccess();
    } else {
        const GR_StrokeAccess l = x.GetLeftTurn();
        l.SetRightTurn(r);
        if (x == m_first)
            m_first = GR_StrokeAccess::StrokeAccessLessAngle(l, r) ? l : r;
    }
    x.SetRightTurn(GR_StrokeAccess());
}

int GR_Joint::GetJointDegree() const { return m_first.IsNull() ? 0 : m_first.GetJointDegree(); }

// ---- GR_Contour ----

GR_Contour::GR_Contour(const GR_StrokeAccess& first) : m_first(first)
{
    if (m_first.IsNull())
        return;
    GR_StrokeAccess a = m_first;
    do {
        m_walk.push_back(a);
        a = a.GetNextInContour();
    } while (!a.IsNull() && a != m_first && m_walk.size() < kWalkGuard);
    AddWalkBoxes();
}

GR_Contour::GR_Contour(std::vector<GR_StrokeAccess>&& walk)
    : m_first(walk.empty() ? GR_StrokeAccess() : walk.front()), m_walk(std::move(walk))
{
    AddWalkBoxes();
}

GR_Contour::GR_Contour(std::vector<GR_StrokeAccess>&& walk, const GR_Contour& source)
    : GR_Box2d(source.GetBox()),
      m_first(walk.empty() ? GR_StrokeAccess() : walk.front()),
      m_walk(std::move(walk)),
      m_innerBox(source.m_innerBox),
      m_rank(source.m_rank)
{
}

GR_TopologySerial GR_Contour::GetSerial() const
{
    GR_TopologySerial s = m_component ? m_component->GetSerial() : GR_TopologySerial();
    s.rank = m_rank;
    return s;
}

void GR_Contour::AddWalkBoxes()
{
    // A stroke walked twice in a row (both sides of a loose end) adds
    // nothing the second time: its boxes are closed.
    const GR_VectorStroke* last = nullptr;
    for (const GR_StrokeAccess& a : m_walk) {
        const GR_VectorStroke* s = a.GetStroke();
        if (s == last)
            continue;
        last = s;
        Add(s->GetBox());
        m_innerBox.Add(s->GetInnerBox());
    }
}

bool GR_Contour::ContainsAccess(const GR_StrokeAccess& x) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        if (a == x)
            return true;
    return false;
}

void GR_Contour::SetContourColor(const UT_SharedPtr<GR_Color>& color) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        a.SetInsideColor(color);
}

void GR_Contour::SetContourAndChildrenColor(const UT_SharedPtr<GR_Color>& color) const
{
    SetContourColor(color);
    for (const GR_Component* c : m_children)
        if (c->GetOutline())
            c->GetOutline()->SetContourColor(color);
}

bool GR_Contour::IsOutlineContour() const { return m_component && m_component->GetOutline() == this; }

void GR_Contour::GetContourStrokes(GR_VectorStroke::StrokeSet& out) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        out.insert(a.GetStroke());
}

void GR_Contour::GetContourAndChildrenStrokes(GR_VectorStroke::StrokeSet& out) const
{
    GetContourStrokes(out);
    for (const GR_Component* c : m_children)
        if (c->GetOutline())
            c->GetOutline()->GetContourStrokes(out);
}

int GR_Contour::GetIntersections(const GR_Segment2d& segment, GR_BezierPath2d::IntersectionVector& out) const
{
    int n = 0;
    for (const GR_StrokeAccess& a : GetWalk())
        n += a.GetStroke()->GetPath().GetIntersections(segment, out);
    return n;
}

namespace {
// True when every point of the path lies above, below or left of the level
// ray from `from`: its pieces' boxes miss the ray's, so it counts nothing.
// A long contour (a cut line of hundreds of pieces) passes most pieces here
// without building their curves.
bool clearOfLevelRay(const GR_BezierPath2d& path, const GR_Point2d& from)
{
    const unsigned n = path.GetNumPoints();
    if (n == 0)
        return false;
    bool above = true, below = true, left = true;
    for (unsigned i = 0; i < n; ++i) {
        const GR_Point2d q = path.GetPoint(i);
        above = above && q.y > from.y;
        below = below && q.y < from.y;
        left = left && q.x < from.x;
        if (!above && !below && !left)
            return false;
    }
    return true;
}
} // namespace

namespace {
// Walks shorter than this are tested whole.
constexpr std::size_t kBandedWalk = 64;
std::atomic<bool> s_bandedTests{true};
} // namespace

void GR_Contour::SetBandedTests(bool on) { s_bandedTests = on; }

bool GR_Contour::BandedTests() { return s_bandedTests; }

std::size_t GR_Contour::Bands::Band(double y) const
{
    // Monotonic in y, so a piece's bands from its lowest to its highest
    // point hold every level between.
    const double f = std::floor((y - y0) * scale);
    const double last = double(start.size() - 2);
    return f <= 0.0 ? 0 : f >= last ? std::size_t(last) : std::size_t(f);
}

const GR_Contour::Bands& GR_Contour::GetBands() const
{
    if (m_bands)
        return *m_bands;
    m_bands = std::make_unique<Bands>();
    Bands& b = *m_bands;
    const std::size_t n = m_walk.size();
    // Each place's lowest and highest point; a path without points is in every band.
    std::vector<std::pair<double, double>> levels(n);
    b.extents.resize(n);
    double lo = 0.0, hi = 0.0, heights = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const GR_BezierPath2d& path = m_walk[i].GetStroke()->GetPath();
        const unsigned points = path.GetNumPoints();
        if (points == 0) {
            levels[i] = {-HUGE_VAL, HUGE_VAL};
            // Never passed: a piece without points is tested.
            b.extents[i] = {-HUGE_VAL, HUGE_VAL, HUGE_VAL};
            continue;
        }
        double a = path.GetPoint(0).y, z = a, right = path.GetPoint(0).x;
        for (unsigned k = 1; k < points; ++k) {
            a = std::min(a, path.GetPoint(k).y);
            z = std::max(z, path.GetPoint(k).y);
            right = std::max(right, path.GetPoint(k).x);
        }
        levels[i] = {a, z};
        b.extents[i] = {a, z, right};
        // min and max pass over a point not a number, which the test by
        // points never passes.
        for (unsigned k = 0; k < points; ++k)
            if (std::isnan(path.GetPoint(k).x) || std::isnan(path.GetPoint(k).y))
                b.extents[i] = {-HUGE_VAL, HUGE_VAL, HUGE_VAL};
        heights += z - a;
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, z) : z;
        any = true;
    }
    if (!any || !(hi > lo) || !std::isfinite(hi - lo))
        return b;
    // A band a place, unless the places are tall for that: then as many as
    // keep a place in about six bands on average. The cut sides of a long
    // eraser stroke are each some tenths of its height: a band a place puts
    // every one in a hundred bands, and a whole walk's test costs thousands
    // of places where a band holds dozens.
    const double fit = double(6 * n + 1024) * (hi - lo) / std::max(heights, 1e-300);
    const std::size_t bands = fit >= double(n) ? n : std::max<std::size_t>(1, std::size_t(fit));
    b.y0 = lo;
    b.scale = double(bands) / (hi - lo);
    b.start.assign(bands + 2, 0);
    // Counts through differences; a walk of tall pieces crossing most bands
    // is tested whole instead.
    std::vector<std::pair<std::size_t, std::size_t>> span(n);
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        span[i] = {b.Band(levels[i].first), b.Band(levels[i].second)};
        total += span[i].second - span[i].first + 1;
        if (total > 8 * n + 1024) {
            b.start.clear();
            return b;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = span[i].first; k <= span[i].second; ++k)
            ++b.start[k + 1];
    for (std::size_t k = 1; k < b.start.size(); ++k)
        b.start[k] += b.start[k - 1];
    b.places.resize(total);
    std::vector<uint32_t> fill(b.start.begin(), b.start.end() - 1);
    // In walk order within each band, as the whole walk is visited.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = span[i].first; k <= span[i].second; ++k)
            b.places[fill[k]++] = uint32_t(i);
    b.usable = true;
    return b;
}

namespace {
// The halvings kept of one curve, and of all a contour's pieces: at
// 112 bytes a node, at most about 7 MB a contour (an eraser stroke across
// 10,000 strokes of art keeps 19,459 nodes).
constexpr int kRayDepth = 6;
constexpr std::size_t kRayNodes = std::size_t(1) << 16;
} // namespace

const GR_Contour::Rays::Span* GR_Contour::KeepRays(std::size_t place) const
{
    if (!m_rays) {
        m_rays = std::make_unique<Rays>();
        m_rays->span.resize(m_walk.size());
    }
    Rays& r = *m_rays;
    Rays::Span& span = r.span[place];
    if (span.first == UINT32_MAX) {
        if (r.nodes.size() >= kRayNodes)
            return nullptr;
        const GR_BezierPath2d& path = m_walk[place].GetStroke()->GetPath();
        const std::size_t from = r.nodes.size();
        path.AppendRayNodes(r.nodes, r.whole, kRayDepth);
        span.first = uint32_t(from);
        span.count = uint32_t(r.nodes.size() - from);
        span.box = path.GetBox();
    }
    return &span;
}

bool GR_Contour::CountAskedInRun() const
{
    if (m_walk.size() < kBandedWalk)
        return false;
    return m_askedInRun++ == 0;
}

void GR_Contour::PrepareInsideTests() const
{
    const std::size_t asked = m_askedInRun;
    m_askedInRun = 0;
    if (m_walk.size() < kBandedWalk || !s_bandedTests || !GetBands().usable)
        return;
    // Halvings for every piece cost about a test each: worth it when the
    // points asked are many for the walk.
    if (asked * 8 < m_walk.size())
        return;
    for (std::size_t place = 0; place < m_walk.size(); ++place)
        if (!KeepRays(place))
            break;
}

int GR_Contour::CountDirectedIntersections(std::size_t place, const GR_Segment2d& ray, bool& touched, double& nearest,
                                           bool keep) const
{
    const GR_BezierPath2d& path = m_walk[place].GetStroke()->GetPath();
    const Rays::Span* kept = nullptr;
    if (keep)
        kept = KeepRays(place);
    else if (m_rays && m_rays->span[place].first != UINT32_MAX)
        kept = &m_rays->span[place];
    if (!kept)
        return path.CountDirectedIntersections(ray, touched, nearest);
    const Rays::Span& span = *kept;
    const Rays& r = *m_rays;
    // The path's own first test, then its pieces' halvings.
    touched = false;
    if (!span.box.IsIntersecting(ray.GetBox()))
        return 0;
    return GR_Bezier2d::CountDirectedIntersections(r.nodes.data(), span.first, span.first + span.count, r.whole.data(),
                                                   ray, touched, nearest);
}

bool GR_Contour::IsContaining(const GR_Point2d& p, GR_Constants::FillType fill, double* x) const
{
    return IsContaining(p, fill, x, true);
}

bool GR_Contour::IsContainingAsPrepared(const GR_Point2d& p, GR_Constants::FillType fill, double* x) const
{
    return IsContaining(p, fill, x, false);
}

bool GR_Contour::IsContaining(const GR_Point2d& p, GR_Constants::FillType fill, double* x, bool keep) const
{
    if (!GR_Box2d::IsContaining(p))
        return false;
    const GR_Segment2d ray(p, p + GR_Vector2d(GetWidth() + 1.0, 0.0));
    int sum = 0;
    double nearest = 1.0;
    // A place skipped by its band lies wholly above or below the ray, and
    // would be skipped below as well: the count is the same. Bands not made
    // yet are not made when nothing may be kept: the whole walk answers the same.
    const bool banded = m_walk.size() >= kBandedWalk && s_bandedTests && (keep || m_bands);
    const Bands* bands = banded ? &GetBands() : nullptr;
    if (bands && !bands->usable)
        bands = nullptr;
    const std::size_t band = bands ? bands->Band(p.y) : 0;
    const std::size_t count = bands ? bands->start[band + 1] - bands->start[band] : m_walk.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t place = bands ? bands->places[bands->start[band] + k] : k;
        const GR_StrokeAccess& a = m_walk[place];
        if (bands) {
            // clearOfLevelRay from the points' extent, kept with the bands.
            const Bands::Extent& e = bands->extents[place];
            if (e.lo > p.y || e.hi < p.y || e.right < p.x)
                continue;
        } else if (clearOfLevelRay(a.GetStroke()->GetPath(), p)) {
            continue;
        }
        bool touched = false;
        // A long walk keeps its pieces' halvings for the next point.
        const int crossings = bands ? CountDirectedIntersections(place, ray, touched, nearest, keep)
                                    : a.GetStroke()->GetPath().CountDirectedIntersections(ray, touched, nearest);
        if (touched)
            return false;
        sum += a.GetExtremity() == GR_StrokeAccess::Tail ? crossings : -crossings;
    }
    if (x)
        *x = ray.Interpolate(nearest).x;
    if (fill == GR_Constants::EvenOdd) {
        const int r = sum % 8;
        return r == 4 || r == -4;
    }
    return sum != 0 && sum % 4 == 0;
}

bool GR_Contour::IsOutside(const GR_BezierPath2d& path, GR_Constants::FillType fill) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    if (!IsIntersecting(path.GetBox()))
        return true;
    for (const GR_StrokeAccess& a : GetWalk())
        if (!a.GetStroke()->GetPath().IsOutside(path, fill))
            return false;
    return true;
}

bool GR_Contour::IsContaining(const GR_BezierPath2d& path, GR_Constants::FillType fill) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    if (!GR_Box2d::IsContaining(path.GetInnerBox()) || !IsContaining(path.GetFromPoint(), fill))
        return false;
    for (const GR_StrokeAccess& a : GetWalk())
        if (a.GetStroke()->GetPath().IsIntersecting(path, true))
            return false;
    return true;
}

namespace {
constexpr double kHalfGrid = 1.0 / 2048.0;

double roundToGrid(double v) { return std::floor(v * 1024.0 + 0.5) / 1024.0; }
} // namespace

bool GR_Contour::GetLineThrough(GR_Segment2d& segment, bool& vertical) const
{
    const GR_Box2d& inner = m_innerBox;
    if (inner.IsEmpty() || (inner.GetWidth() == 0.0 && inner.GetHeight() == 0.0))
        return false;
    const GR_Point2d c = inner.GetCenter();
    if (inner.GetWidth() > inner.GetHeight()) {
        GR_Point2d a(roundToGrid(c.x) - kHalfGrid, roundToGrid(GetMin().y - 1.0));
        GR_Point2d b(roundToGrid(c.x) - kHalfGrid, roundToGrid(GetMax().y + 1.0));
        segment = GR_Segment2d(a, b);
        vertical = true;
    } else {
        GR_Point2d a(roundToGrid(GetMin().x - 1.0), roundToGrid(c.y) - kHalfGrid);
        GR_Point2d b(roundToGrid(GetMax().x + 1.0), roundToGrid(c.y) - kHalfGrid);
        segment = GR_Segment2d(a, b);
        vertical = false;
    }
    return true;
}

// ---- GR_Component ----

void GR_Component::InsertContour(GR_Contour* c)
{
    if (c == m_outline)
        return;
    m_contours.push_back(c);
    m_box.Add(c->GetBox());
    m_innerBox.Add(c->GetInnerBox());
}

void GR_Component::CopyShape(const GR_Component& o, std::vector<GR_Contour*>&& contours, GR_Contour* outline)
{
    m_contours = std::move(contours);
    m_outline = outline;
    m_box = o.m_box;
    m_innerBox = o.m_innerBox;
    m_placeable = o.m_placeable;
}

bool GR_Component::GetLineThrough(GR_Segment2d& segment, bool& vertical) const
{
    if (m_innerBox.IsEmpty())
        return false;
    const GR_Point2d lo = m_innerBox.GetMin();
    const bool innerIsPoint = m_innerBox.GetWidth() == 0.0 && m_innerBox.GetHeight() == 0.0;
    const bool wide = innerIsPoint ? m_box.GetWidth() > m_box.GetHeight()
                                   : m_innerBox.GetWidth() > m_innerBox.GetHeight();
    if (innerIsPoint && m_box.GetWidth() == 0.0 && m_box.GetHeight() == 0.0)
        return false;
    if (wide) {
        double x = lo.x + kHalfGrid;
        if (innerIsPoint)
            x = (lo.x - m_box.GetMin().x > m_box.GetMax().x - lo.x) ? lo.x - kHalfGrid : lo.x + kHalfGrid;
        segment = GR_Segment2d(GR_Point2d(x, m_box.GetMin().y - 1.0), GR_Point2d(x, m_box.GetMax().y + 1.0));
        vertical = true;
    } else {
        double y = lo.y + kHalfGrid;
        if (innerIsPoint)
            y = (lo.y - m_box.GetMin().y > m_box.GetMax().y - lo.y) ? lo.y - kHalfGrid : lo.y + kHalfGrid;
        segment = GR_Segment2d(GR_Point2d(m_box.GetMin().x - 1.0, y), GR_Point2d(m_box.GetMax().x + 1.0, y));
        vertical = false;
    }
    return true;
}

void GR_Component::FindOutlineContour()
{
    if (m_contours.empty())
        return;
    if (m_contours.size() == 1) {
        m_outline = m_contours.front();
        m_contours.clear();
        return;
    }
    GR_Segment2d line;
    bool vertical = false;
    if (!GetLineThrough(line, vertical))
        return;
    const GR_Box2d lineBox = line.GetBox();
    const GR_Vector2d d = line.GetVector();
    GR_Point2d best = m_box.GetMax() + GR_Vector2d(1.0, 1.0);
    GR_StrokeAccess bestAccess;
    std::size_t chosen = m_contours.size();
    std::set<const GR_VectorStroke*> visited;
    auto along = [vertical](const GR_Point2d& p) { return vertical ? p.y : p.x; };

    for (std::size_t ci = 0; ci < m_contours.size(); ++ci) {
        for (const GR_StrokeAccess& a : m_contours[ci]->GetWalk()) {
            GR_VectorStroke* s = a.GetStroke();
            if (visited.insert(s).second) {
                const GR_Box2d sb = s->GetBox();
                if (sb.IsIntersecting(lineBox) && along(sb.GetMin()) <= along(best)) {
                    GR_BezierPath2d::IntersectionVector hits;
                    s->GetPath().GetIntersections(line, hits);
                    for (const auto& h : hits) {
                        if (!(along(h.first.point) < along(best)))
                            continue;
                        best = h.first.point;
                        GR_Vector2d t = -h.first.backward;
                        if (t.IsZero())
                            t = h.first.forward;
                        GR_StrokeAccess acc(s, GR_Cross(d, t) < 0.0 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
                        for (std::size_t guard = 0; guard < kWalkGuard; ++guard) {
                            GR_StrokeAccess r = acc.GetRightTurn();
                            if (r.IsNull() || !GR_StrokeAccess::StrokeAccessLessColinearAngle(acc, r))
                                break;
                            acc = r;
                        }
                        bestAccess = acc;
                    }
                }
            }
            if (!bestAccess.IsNull() && a == bestAccess)
                chosen = ci;
        }
    }
    if (chosen == m_contours.size())
        chosen = 0;
    m_outline = m_contours[chosen];
    m_contours.erase(m_contours.begin() + long(chosen));
}

void GR_Component::GetComponentStrokes(GR_VectorStroke::StrokeSet& out) const
{
    if (m_outline)
        m_outline->GetContourStrokes(out);
    for (const GR_Contour* c : m_contours)
        c->GetContourStrokes(out);
}

bool GR_Component::GetPointOnComponent(GR_Point2d& p) const
{
    const GR_Contour* c = m_outline ? m_outline : (m_contours.empty() ? nullptr : m_contours.front());
    if (!c || c->GetFirstAccess().IsNull())
        return false;
    p = c->GetFirstAccess().GetStroke()->Head();
    return true;
}

// ---- GR_Layer topology ----

namespace {
// Components and contours come and go by the ten thousand with a dense
// layer's topology: the freed ones are kept for the next build instead of
// going back to the general allocator (whose bookkeeping for blocks of
// their size costs more than the build's own work). Each thread keeps its
// own; once a thread's are gone (at its exit) it allocates plainly. Not
// under the address sanitiser, which must see every block freed.
thread_local bool t_recyclersGone = false;

struct Recyclers {
    std::vector<void*> components;
    std::vector<void*> contours;
    ~Recyclers()
    {
        for (void* p : components)
            ::operator delete(p);
        for (void* p : contours)
            ::operator delete(p);
        t_recyclersGone = true;
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// Enough for a few dense layers; beyond, blocks go back.
constexpr std::size_t kKeptBlocks = std::size_t(1) << 16;

std::vector<void*>* freeList(int kind)
{
    if (!kRecycle || t_recyclersGone)
        return nullptr;
    static thread_local Recyclers recyclers;
    return kind == 0 ? &recyclers.components : &recyclers.contours;
}

template <class T, class... A>
T* make(int kind, A&&... args)
{
    std::vector<void*>* list = freeList(kind);
    if (!list || list->empty())
        return new T(std::forward<A>(args)...);
    void* p = list->back();
    list->pop_back();
    try {
        return new (p) T(std::forward<A>(args)...);
    } catch (...) {
        list->push_back(p);
        throw;
    }
}

template <class T>
void drop(int kind, T* t)
{
    if (!t)
        return;
    std::vector<void*>* list = freeList(kind);
    if (!list || list->size() >= kKeptBlocks) {
        delete t;
        return;
    }
    t->~T();
    list->push_back(t);
}

GR_Component* makeComponent() { return make<GR_Component>(0); }
GR_Contour* makeContour(std::vector<GR_StrokeAccess>&& walk) { return make<GR_Contour>(1, std::move(walk)); }
GR_Contour* copyContour(std::vector<GR_StrokeAccess>&& walk, const GR_Contour& source)
{
    return make<GR_Contour>(1, std::move(walk), source);
}
void dropComponent(GR_Component* c) { drop(0, c); }
void dropContour(GR_Contour* c) { drop(1, c); }

std::atomic<bool> s_localRebuilds{true};

uint64_t nextTopologyId()
{
    static std::atomic<uint64_t> s_ids{0};
    return ++s_ids;
}
} // namespace

void GR_Layer::SetLocalRebuilds(bool on) { s_localRebuilds = on; }

bool GR_Layer::LocalRebuilds() { return s_localRebuilds; }

void GR_Layer::UpdateTopology() const
{
    if (m_built && !m_stale)
        return;
    if (m_built) {
        UpdateTopologyLocally();
        return;
    }
    m_built = true;
    m_stale = false;
    m_topologyId = nextTopologyId();
    m_build = GR_NextSerial();
    m_traversed = false;
    m_innerCurrent = false;
    BuildContoursAndComponents();
    BuildTopology();
}

void GR_Layer::UpdateTraversal() const
{
    UpdateTopology();
    if (!m_traversed)
        TraverseTopology();
}

namespace {
void dropShape(GR_Component* c)
{
    dropContour(c->GetOutline());
    for (GR_Contour* k : c->GetContours())
        dropContour(k);
    dropComponent(c);
}
} // namespace

void GR_Layer::ResetTopology() const
{
    m_waiting.clear();
    m_dissolved.clear();
    m_sweep.clear();
    m_sweepBoxes.clear();
    m_inner.clear();
    m_innerCurrent = false;
    m_traversed = false;
    m_stale = false;
    if (!m_built)
        return;
    m_built = false;
    for (GR_Component* c : m_ownedComponents)
        dropShape(c);
    m_ownedComponents.clear();
    m_components.clear();
    m_contours.clear();
    m_topLevel.clear();
}

void GR_Layer::BuildContoursAndComponents() const
{
    std::vector<GR_VectorStroke*> order;
    order.reserve(m_strokes.size());
    for (GR_VectorStroke* s : const_cast<StrokeList&>(m_strokes))
        order.push_back(s);
    // Strokes join a layer in the order they are made, as a rule: the list
    // is mostly in serial order already.
    if (!std::is_sorted(order.begin(), order.end(), GR_VectorStroke::SerialLess()))
        std::sort(order.begin(), order.end(), GR_VectorStroke::SerialLess());
    ComponentVector made;
    WalkComponents(order, made);
    // Made by key.
    m_ownedComponents.insert(m_ownedComponents.end(), made.begin(), made.end());
}

bool GR_Layer::WalkComponents(const std::vector<GR_VectorStroke*>& order, ComponentVector& made) const
{
    // Components start from the unwalked stroke of lowest serial; the strokes
    // are stamped rather than kept in a set (a build walks every stroke of
    // the layer, and a set of ten thousand costs more than the walk). The
    // stamp's two low bits say which sides of the stroke a contour took.
    static std::atomic<uint64_t> s_stamps{0};
    const uint64_t inLayer = s_stamps.fetch_add(4) + 4;
    for (GR_VectorStroke* s : order)
        s->SetWalkStamp(inLayer);
    auto sideBit = [](const GR_StrokeAccess& x) { return uint64_t(1) << int(x.GetExtremity()); };
    bool closed = true;
    std::size_t next = 0;
    // The sides still to walk, lowest serial first (then head before tail).
    // A long stroke cut into thousands of pieces makes one component of them
    // all: a heap whose walked sides are dropped as they come to its top
    // gives the same next side as keeping an ordered set exact.
    struct Todo {
        struct Item {
            uint64_t serial;
            int extremity;
            GR_StrokeAccess access;
        };
        static bool later(const Item& a, const Item& b)
        {
            return a.serial != b.serial ? a.serial > b.serial : a.extremity > b.extremity;
        }
        std::vector<Item> heap;
        uint64_t inLayer = 0;
        static uint64_t bit(const GR_StrokeAccess& x) { return uint64_t(1) << int(x.GetExtremity()); }
        bool isWalked(const GR_StrokeAccess& x) const
        {
            const uint64_t stamp = x.GetStroke()->GetWalkStamp();
            return (stamp & ~uint64_t(3)) == inLayer && (stamp & bit(x)) != 0;
        }
        void Add(const GR_StrokeAccess& o)
        {
            heap.push_back(Item{o.GetStroke() ? o.GetStroke()->GetSerial() : 0, int(o.GetExtremity()), o});
            std::push_heap(heap.begin(), heap.end(), later);
        }
        void Reset(const GR_StrokeAccess& first)
        {
            heap.clear();
            Add(first);
        }
        bool Empty()
        {
            while (!heap.empty() && isWalked(heap.front().access)) {
                std::pop_heap(heap.begin(), heap.end(), later);
                heap.pop_back();
            }
            return heap.empty();
        }
        GR_StrokeAccess Front() const { return heap.front().access; }
    } todo;
    todo.inLayer = inLayer;
    // One walk at a time, copied out at its size: most walks of a dense
    // layer are the two sides of a lone stroke.
    std::vector<GR_StrokeAccess> walk;
    for (;;) {
        while (next < order.size() && order[next]->GetWalkStamp() != inLayer)
            ++next;
        if (next == order.size())
            break;
        auto* component = makeComponent();
        component->SetBuild(&m_build);
        component->SetKey(order[next]->GetSerial());
        made.push_back(component);
        uint32_t rank = 0;
        todo.Reset(GR_StrokeAccess(order[next], GR_StrokeAccess::Head));
        while (!todo.Empty()) {
            const GR_StrokeAccess x0 = todo.Front();
            GR_StrokeAccess x = x0;
            walk.clear();
            do {
                walk.push_back(x);
                GR_VectorStroke* stroke = x.GetStroke();
                const uint64_t stamp = stroke->GetWalkStamp();
                if ((stamp & ~uint64_t(3)) == inLayer) {
                    stroke->SetWalkStamp(stamp | sideBit(x));
                    if (stamp == inLayer) {
                        stroke->SetTopologyComponent(component, m_topologyId);
                        todo.Add(x.GetOpposite());
                    }
                } else {
                    closed = false;
                }
                x = x.GetNextInContour();
            } while (!x.IsNull() && x != x0 && walk.size() < kWalkGuard);
            auto* contour = makeContour(std::vector<GR_StrokeAccess>(walk.begin(), walk.end()));
            contour->SetRank(++rank);
            component->InsertContour(contour);
            contour->SetComponent(component);
        }
        component->FindOutlineContour();
        GR_Point2d p;
        component->SetPlaceable(component->GetPointOnComponent(p));
    }
    return closed;
}

namespace {
// An event of the nesting sweep. Events at one point go in the order a whole
// build makes their objects: by component, the component's own event before
// its contours', then by contour, a contour's lower corner before its upper.
struct SweepEvent {
    GR_Point2d point;
    uint64_t component = 0;
    uint64_t contour = 0;
    int end = 0;
};

// GR_Point2d::PointLessXY, here where the sort can inline it.
inline bool pointLessXY(const GR_Point2d& p, const GR_Point2d& q)
{
    return p.x < q.x || (p.x == q.x && p.y < q.y);
}

bool sweepLess(const SweepEvent& a, const SweepEvent& b)
{
    if (pointLessXY(a.point, b.point))
        return true;
    if (pointLessXY(b.point, a.point))
        return false;
    if (a.component != b.component)
        return a.component < b.component;
    if (a.contour != b.contour)
        return a.contour < b.contour;
    return a.end < b.end;
}

// Within one layer the order of serials is that of keys and ranks.
SweepEvent componentEvent(const GR_Component* c) { return {c->GetInnerBox().GetMax(), c->GetKey(), 0, 0}; }

SweepEvent contourEvent(const GR_Contour* c, int end)
{
    return {end ? c->GetMax() : c->GetMin(), c->GetComponent()->GetKey(), c->GetRank(), end};
}

bool sweepComponentLess(const GR_Component* a, const GR_Component* b)
{
    return sweepLess(componentEvent(a), componentEvent(b));
}
} // namespace

namespace {
struct BuildEvent {
    SweepEvent key;
    GR_Layer::TopologyEvent event;
};

// The events and open contours of the last sweep, kept for the next one: a
// dense layer has tens of thousands of events, and fresh memory for them
// each time costs more than the sweep.
// Whether a contour holds a point, asked in a run of many.
struct InsideTest {
    GR_Contour* contour;
    GR_Point2d p;
    bool inside = false;
    double x = 0.0;
};

// A run of fewer tests is made on the calling thread.
constexpr std::size_t kParallelInsideTests = 1024;

void runInsideTests(std::vector<InsideTest>& tests)
{
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = unsigned(std::min<std::size_t>({std::size_t(cores), std::size_t(8), tests.size() / 256}));
    if (tests.size() < kParallelInsideTests || threads <= 1) {
        for (InsideTest& t : tests)
            t.inside = t.contour->IsContaining(t.p, GR_Constants::NonZero, &t.x);
        return;
    }
    // What the tests make as they go is made first, so that the threads only
    // read: every long walk's bands, and the halvings of those asked about
    // often enough to pay for making them all.
    std::vector<const GR_Contour*> asked;
    for (const InsideTest& t : tests)
        if (t.contour->CountAskedInRun())
            asked.push_back(t.contour);
    for (const GR_Contour* c : asked)
        c->PrepareInsideTests();
    std::atomic<std::size_t> next{0};
    constexpr std::size_t kPerTurn = 64;
    PL_WorkerPool::Run(int(threads), [&] {
        for (std::size_t i = next.fetch_add(kPerTurn); i < tests.size(); i = next.fetch_add(kPerTurn))
            for (std::size_t k = i; k < std::min(tests.size(), i + kPerTurn); ++k) {
                InsideTest& t = tests[k];
                t.inside = t.contour->IsContainingAsPrepared(t.p, GR_Constants::NonZero, &t.x);
            }
    });
}

// A component waiting for its place, and its inside tests.
struct Placing {
    GR_Component* comp;
    std::size_t first, last;
};

struct SweepScratch {
    std::vector<BuildEvent> events;
    struct Open {
        GR_Box2d box;
        GR_Layer::TopologyEvent event;
    };
    std::vector<Open> active;
    std::vector<Placing> placing;
    std::vector<InsideTest> tests;
};

// Tests made in one run at most: a layer of nested shapes asks a test of
// every component for every shape around it.
constexpr std::size_t kInsideTestRun = std::size_t(1) << 16;

SweepScratch& sweepScratch()
{
    static thread_local SweepScratch scratch;
    return scratch;
}
} // namespace

void GR_Layer::BuildTopology() const
{
    // A sweep over the events in point order: a component's parent is the
    // face, among the contours open at its event, that holds a point of it
    // with the nearest boundary to the right.
    SweepScratch& scratch = sweepScratch();
    std::vector<BuildEvent>& events = scratch.events;
    events.clear();
    std::size_t count = 0;
    for (const GR_Component* comp : m_ownedComponents)
        count += 1 + 2 * comp->GetContours().size();
    events.reserve(count);
    for (GR_Component* comp : m_ownedComponents) {
        events.push_back({componentEvent(comp), TopologyEvent{nullptr, comp}});
        for (GR_Contour* c : comp->GetContours()) {
            events.push_back({contourEvent(c, 0), TopologyEvent{c, comp}});
            events.push_back({contourEvent(c, 1), TopologyEvent{c, comp}});
        }
    }
    std::sort(events.begin(), events.end(),
              [](const BuildEvent& a, const BuildEvent& b) { return sweepLess(a.key, b.key); });
    m_sweep.clear();
    m_sweep.reserve(m_ownedComponents.size());
    m_sweepBoxes.clear();
    m_sweepBoxes.reserve(m_ownedComponents.size());
    // The open contours in the order of TopologyEventLess, each with a copy
    // of its box: a flat array that the test against every component event
    // walks without following pointers.
    using Open = SweepScratch::Open;
    std::vector<Open>& active = scratch.active;
    active.clear();
    // The inside tests of the components met, in sweep order: each component's
    // open contours whose box holds its inner box, in the order of the open
    // list. They are made in runs once enough are asked (on several threads
    // when many are), and each component then takes the contour the first
    // nearest hit names, as a test after test would give.
    std::vector<Placing>& placing = scratch.placing;
    std::vector<InsideTest>& tests = scratch.tests;
    placing.clear();
    tests.clear();
    auto place = [&] {
        runInsideTests(tests);
        for (const Placing& pl : placing) {
            GR_Contour* best = nullptr;
            double bestX = 0.0;
            for (std::size_t i = pl.first; i < pl.last; ++i) {
                const InsideTest& t = tests[i];
                if (t.inside && (!best || t.x < bestX)) {
                    best = t.contour;
                    bestX = t.x;
                }
            }
            if (best) {
                best->AddChild(pl.comp);
                pl.comp->SetParentContour(best);
            } else {
                m_topLevel.push_back(pl.comp);
            }
        }
        placing.clear();
        tests.clear();
    };
    const TopologyEventLess eventLess;
    for (const BuildEvent& e : events) {
        const TopologyEvent& ev = e.event;
        if (ev.contour) {
            auto it = std::lower_bound(active.begin(), active.end(), ev,
                                       [&](const Open& a, const TopologyEvent& b) { return eventLess(a.event, b); });
            if (it == active.end() || eventLess(ev, it->event))
                active.insert(it, Open{ev.contour->GetBox(), ev});
            else
                active.erase(it);
            continue;
        }
        GR_Component* comp = ev.component;
        m_sweep.push_back(comp);
        m_sweepBoxes.push_back(comp->GetInnerBox());
        // Placeable as found when it was made; with no face open it is top
        // level, and its point is not needed.
        if (!comp->IsPlaceable())
            continue;
        Placing pl{comp, tests.size(), tests.size()};
        if (!active.empty()) {
            GR_Point2d p;
            comp->GetPointOnComponent(p);
            const GR_Box2d& inner = comp->GetInnerBox();
            for (const Open& a : active)
                if (a.event.component != comp && a.box.IsContaining(inner))
                    tests.push_back(InsideTest{a.event.contour, p});
            pl.last = tests.size();
        }
        placing.push_back(pl);
        if (tests.size() >= kInsideTestRun)
            place();
    }
    place();
    events.clear();
    active.clear();
}

namespace {
// Whether a's closed box holds b's: what every kind of containment of boxes needs.
inline bool closedHolds(const GR_Box2d& a, const GR_Box2d& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.GetMin().x <= b.GetMin().x && a.GetMin().y <= b.GetMin().y &&
           a.GetMax().x >= b.GetMax().x && a.GetMax().y >= b.GetMax().y;
}
} // namespace

bool GR_Layer::FindParentContours(const ComponentVector& components, ContourVector& out, std::size_t budget) const
{
    // What the sweep finds, asked of each component: the contours open at
    // its event are those whose lower corner comes before it and upper after.
    // A contour can hold a component only if its box holds the component's
    // lower corner: the inner contours go into a grid over the corners asked
    // about, so each component is tested against the few whose box reaches
    // its cell (and the wide ones), in the order of the inner list, which
    // keeps the tie-breaks of a pass over them all. A dense filled layer has
    // a face per stroke, and a pass over them all for each component placed
    // costs more than the rest of the rebuild.
    struct Query {
        GR_Component* comp;
        GR_Point2d p;
        SweepEvent at;
        GR_Box2d inner;
        std::size_t slot;
    };
    static thread_local std::vector<Query> queries;
    queries.clear();
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        GR_Component* comp = components[i];
        GR_Point2d p;
        // An empty box is held by none.
        if (!comp->GetPointOnComponent(p) || comp->GetInnerBox().IsEmpty())
            continue;
        const GR_Box2d& b = comp->GetInnerBox();
        const GR_Point2d& lo = b.GetMin();
        if (queries.empty()) {
            x0 = x1 = lo.x;
            y0 = y1 = lo.y;
        } else {
            x0 = std::min(x0, lo.x);
            y0 = std::min(y0, lo.y);
            x1 = std::max(x1, lo.x);
            y1 = std::max(y1, lo.y);
        }
        queries.push_back(Query{comp, p, componentEvent(comp), b, i});
    }
    if (queries.empty()) {
        out.assign(components.size(), nullptr);
        return true;
    }
    const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    // About two contours a cell, at most 256 a side.
    const double cells = std::max(1.0, std::min(65536.0, double(m_inner.size()) / 2.0));
    const double w = x1 - x0, h = y1 - y0;
    std::size_t gx = 1, gy = 1;
    if (finite && w > 0.0 && h > 0.0) {
        const double r = std::sqrt(cells * w / h);
        gx = std::size_t(std::clamp(r, 1.0, 256.0));
        gy = std::size_t(std::clamp(cells / double(gx), 1.0, 256.0));
    } else if (finite && w > 0.0) {
        gx = std::size_t(std::clamp(cells, 1.0, 256.0));
    } else if (finite && h > 0.0) {
        gy = std::size_t(std::clamp(cells, 1.0, 256.0));
    }
    // Monotonic in the coordinate, so a box reaching a corner reaches its cell.
    auto cellOf = [](double v, double from, double size, std::size_t n) -> std::size_t {
        if (n == 1)
            return 0;
        const double t = std::floor((v - from) / size * double(n));
        if (!(t > 0.0))
            return 0;
        return t >= double(n - 1) ? n - 1 : std::size_t(t);
    };
    // The cells each inner contour's closed box reaches (none: it holds no
    // corner asked about); a contour over many cells is tested for every one.
    constexpr std::size_t kWide = 64;
    static thread_local std::vector<uint32_t> count, start, filed, wide;
    count.assign(gx * gy + 1, 0);
    wide.clear();
    struct Span {
        uint32_t cx0, cx1, cy0, cy1;
    };
    static thread_local std::vector<Span> spans;
    spans.assign(m_inner.size(), Span{1, 0, 1, 0});
    std::size_t work = m_inner.size();
    for (std::size_t k = 0; k < m_inner.size(); ++k) {
        const GR_Box2d& box = m_inner[k].box;
        if (box.IsEmpty())
            continue;
        if (finite && (box.GetMax().x < x0 || box.GetMin().x > x1 || box.GetMax().y < y0 || box.GetMin().y > y1))
            continue;
        Span s{uint32_t(cellOf(box.GetMin().x, x0, w, gx)), uint32_t(cellOf(box.GetMax().x, x0, w, gx)),
               uint32_t(cellOf(box.GetMin().y, y0, h, gy)), uint32_t(cellOf(box.GetMax().y, y0, h, gy))};
        if (!finite || std::size_t(s.cx1 - s.cx0 + 1) * std::size_t(s.cy1 - s.cy0 + 1) > kWide) {
            wide.push_back(uint32_t(k));
            continue;
        }
        spans[k] = s;
        for (uint32_t cy = s.cy0; cy <= s.cy1; ++cy)
            for (uint32_t cx = s.cx0; cx <= s.cx1; ++cx)
                ++count[cy * gx + cx];
    }
    start.assign(gx * gy + 1, 0);
    for (std::size_t c = 0; c < gx * gy; ++c)
        start[c + 1] = start[c] + count[c];
    // What the tests will number, before any is made.
    for (const Query& q : queries) {
        const std::size_t c = finite ? cellOf(q.inner.GetMin().y, y0, h, gy) * gx + cellOf(q.inner.GetMin().x, x0, w, gx)
                                     : 0;
        work += count[c] + wide.size();
    }
    work += std::size_t(start[gx * gy]);
    if (work > budget)
        return false;
    filed.assign(start[gx * gy], 0);
    count.assign(gx * gy, 0);
    for (std::size_t k = 0; k < m_inner.size(); ++k) {
        const Span& s = spans[k];
        for (uint32_t cy = s.cy0; cy <= s.cy1; ++cy)
            for (uint32_t cx = s.cx0; cx <= s.cx1; ++cx) {
                const std::size_t c = cy * gx + cx;
                filed[start[c] + count[c]++] = uint32_t(k);
            }
    }
    out.assign(components.size(), nullptr);
    for (const Query& q : queries) {
        const std::size_t c = finite ? cellOf(q.inner.GetMin().y, y0, h, gy) * gx + cellOf(q.inner.GetMin().x, x0, w, gx)
                                     : 0;
        const uint32_t* a = filed.data() + start[c];
        const uint32_t* aEnd = filed.data() + start[c + 1];
        const uint32_t* b = wide.data();
        const uint32_t* bEnd = wide.data() + wide.size();
        GR_Contour* best = nullptr;
        double bestX = 0.0;
        while (a != aEnd || b != bEnd) {
            const uint32_t k = (b == bEnd || (a != aEnd && *a < *b)) ? *a++ : *b++;
            const InnerContour& e = m_inner[k];
            const GR_Box2d& box = e.box;
            GR_Contour* contour = e.contour;
            if (!closedHolds(box, q.inner) || !box.IsContaining(q.inner) || contour->GetComponent() == q.comp)
                continue;
            if (!sweepLess(contourEvent(contour, 0), q.at) || !sweepLess(q.at, contourEvent(contour, 1)))
                continue;
            double x = 0.0;
            if (contour->IsContaining(q.p, GR_Constants::NonZero, &x) && (!best || x < bestX)) {
                best = contour;
                bestX = x;
            }
        }
        out[q.slot] = best;
    }
    return true;
}

void GR_Layer::Detach(GR_VectorStroke* stroke) const
{
    if (GR_Component* c = stroke->GetTopologyComponent(m_topologyId)) {
        Dissolve(c);
        return;
    }
    if (stroke->GetTopologyOwner() != m_topologyId) {
        stroke->SetTopologyComponent(nullptr, m_topologyId);
        wait(stroke);
    }
}

void GR_Layer::wait(GR_VectorStroke* stroke) const
{
    const uint32_t at = stroke->m_waitingAt;
    if (at < m_waiting.size() && m_waiting[at] == stroke)
        return;
    stroke->m_waitingAt = uint32_t(m_waiting.size());
    m_waiting.push_back(stroke);
}

void GR_Layer::stopWaiting(GR_VectorStroke* stroke) const
{
    const uint32_t at = stroke->m_waitingAt;
    if (!(at < m_waiting.size() && m_waiting[at] == stroke))
        return;
    GR_VectorStroke* last = m_waiting.back();
    m_waiting[at] = last;
    last->m_waitingAt = at;
    m_waiting.pop_back();
    stroke->m_waitingAt = UINT32_MAX;
}

void GR_Layer::Dissolve(GR_Component* component) const
{
    // Its walks still hold only strokes of the layer: a stroke is taken
    // apart from its component before it leaves.
    if (component->IsDissolved())
        return;
    // What nests it is to be resolved again without it.
    UnsettleColors(component);
    component->SetDissolved();
    m_dissolved.push_back(component);
    auto take = [&](const GR_Contour* contour) {
        for (const GR_StrokeAccess& a : contour->GetWalk()) {
            GR_VectorStroke* s = a.GetStroke();
            if (s->GetTopologyComponent(m_topologyId) == component) {
                s->SetTopologyComponent(nullptr, m_topologyId);
                wait(s);
            }
        }
    };
    if (component->GetOutline())
        take(component->GetOutline());
    for (const GR_Contour* c : component->GetContours())
        take(c);
}

namespace {
bool keyLess(const GR_Component* a, const GR_Component* b) { return a->GetKey() < b->GetKey(); }

// Takes the elements gone (each in v) out of v and puts those come (none
// in v) in, both sorted by less as v is. same(a, b): a is b.
template <class T, class Less, class Same>
void editSorted(std::vector<T>& v, const std::vector<T>& gone, const std::vector<T>& come, Less less, Same same)
{
    if (gone.empty() && come.empty())
        return;
    GR_SortedEdit::Apply(v, GR_SortedEdit::Make(v, gone, come, less, same), come);
}

bool sameComponent(const GR_Component* a, const GR_Component* b) { return a == b; }

// A nesting list (top level or a face's children), in the order of the sweep.
void insertBySweep(GR_Layer::ComponentVector& list, GR_Component* c)
{
    list.insert(std::upper_bound(list.begin(), list.end(), c, sweepComponentLess), c);
}

void eraseBySweep(GR_Layer::ComponentVector& list, GR_Component* c)
{
    auto it = std::lower_bound(list.begin(), list.end(), c, sweepComponentLess);
    if (it == list.end() || *it != c)
        it = std::find(list.begin(), list.end(), c);
    if (it != list.end())
        list.erase(it);
}
} // namespace

void GR_Layer::GatherInnerContours() const
{
    m_inner.clear();
    for (const GR_Component* comp : m_ownedComponents)
        for (GR_Contour* c : comp->GetContours())
            m_inner.push_back({c->GetBox(), comp->GetKey(), c->GetRank(), c});
    m_innerCurrent = true;
}

namespace {
std::atomic<uint64_t> s_madeWhole{0};
} // namespace

uint64_t GR_Layer::LocalRebuildsMadeWhole() { return s_madeWhole.load(std::memory_order_relaxed); }

void GR_Layer::UpdateTopologyLocally() const
{
    // The waiting strokes form whole components: build those as a whole
    // build would, then place them and the components whose parent went or
    // that a new face may hold; every other component stays as it was, and
    // the lists of the layer change only where these fall. A fresh build
    // number gives every object of the layer a fresh serial, in the order a
    // whole build gives.
    std::vector<GR_VectorStroke*> order(m_waiting.begin(), m_waiting.end());
    std::sort(order.begin(), order.end(), GR_VectorStroke::SerialLess());
    ComponentVector made;
    if (!WalkComponents(order, made)) {
        s_madeWhole.fetch_add(1, std::memory_order_relaxed);
        m_ownedComponents.insert(m_ownedComponents.end(), made.begin(), made.end());
        ResetTopology();
        UpdateTopology();
        return;
    }
    m_waiting.clear();
    m_build = GR_NextSerial();
    m_traversed = false;
    if (!m_innerCurrent)
        GatherInnerContours();

    // Every component by key, as a whole build makes them; the inner
    // contours by key and rank.
    ComponentVector gone(m_dissolved.begin(), m_dissolved.end());
    std::sort(gone.begin(), gone.end(), keyLess);
    editSorted(m_ownedComponents, gone, made, keyLess, sameComponent);
    {
        auto innerLess = [](const InnerContour& a, const InnerContour& b) {
            return a.key != b.key ? a.key < b.key : a.rank < b.rank;
        };
        auto sameInner = [](const InnerContour& a, const InnerContour& b) { return a.contour == b.contour; };
        std::vector<InnerContour> out, in;
        for (const GR_Component* comp : gone)
            for (GR_Contour* c : comp->GetContours())
                out.push_back({c->GetBox(), comp->GetKey(), c->GetRank(), c});
        for (const GR_Component* comp : made)
            for (GR_Contour* c : comp->GetContours())
                in.push_back({c->GetBox(), comp->GetKey(), c->GetRank(), c});
        editSorted(m_inner, out, in, innerLess, sameInner);
    }

    // To place again: the children of the faces that went, and the kept
    // components a new face may hold (their inner boxes within a new face's
    // box: the sweep order, by the inner box's upper corner, has them in
    // one run from the left of the new faces to their right).
    ContourVector fresh;
    GR_Box2d freshBox;
    for (GR_Component* comp : made)
        for (GR_Contour* c : comp->GetContours()) {
            fresh.push_back(c);
            freshBox.Add(c->GetBox());
        }
    ComponentVector again;
    for (const GR_Component* d : gone)
        for (const GR_Contour* c : d->GetContours())
            for (GR_Component* child : c->GetChildren())
                if (!child->IsDissolved())
                    again.push_back(child);
    std::size_t work = 0;
    // Placing them by search costs at most this much; beyond it, a sweep over
    // the whole layer costs less.
    const std::size_t budget = 16 * (m_ownedComponents.size() + 2 * m_inner.size()) + 4096;
    if (!fresh.empty()) {
        std::size_t i = std::size_t(
            std::lower_bound(m_sweepBoxes.begin(), m_sweepBoxes.end(), freshBox.GetMin().x,
                             [](const GR_Box2d& inner, double x) { return inner.GetMax().x < x; }) -
            m_sweepBoxes.begin());
        // Past the budget below the whole sweep places them all, whatever
        // the rest of this run would add.
        for (; i < m_sweep.size() && m_sweepBoxes[i].GetMax().x <= freshBox.GetMax().x && work <= budget; ++i) {
            const GR_Box2d& inner = m_sweepBoxes[i];
            ++work;
            if (!closedHolds(freshBox, inner) || !freshBox.IsContaining(inner) || m_sweep[i]->IsDissolved())
                continue;
            for (const GR_Contour* c : fresh) {
                if (++work > budget)
                    break;
                if (c->GR_Box2d::IsContaining(inner)) {
                    again.push_back(m_sweep[i]);
                    break;
                }
            }
        }
    }
    std::sort(again.begin(), again.end(), keyLess);
    again.erase(std::unique(again.begin(), again.end()), again.end());

    // What nested the components placed again is to be resolved again
    // without them, and what nests them after with them (a whole sweep
    // unsettles every component anyway).
    if (work <= budget)
        for (GR_Component* comp : again)
            UnsettleColors(comp);
    ComponentVector asked(again);
    asked.insert(asked.end(), made.begin(), made.end());
    ContourVector parents;
    if (work > budget || !FindParentContours(asked, parents, budget - work)) {
        for (GR_Component* comp : m_ownedComponents) {
            comp->SetParentContour(nullptr);
            comp->SetColorSettled(false);
            comp->SetColorPass(0);
            for (GR_Contour* c : comp->GetContours())
                c->ClearChildren();
        }
        m_topLevel.clear();
        BuildTopology();
    } else {
        // Who was top level, before the parents change.
        auto topLevel = [](const GR_Component* c) { return c->IsPlaceable() && !c->GetParentContour(); };
        ComponentVector leave, join;
        for (GR_Component* d : gone) {
            if (topLevel(d))
                leave.push_back(d);
            else if (GR_Contour* parent = d->GetParentContour())
                if (!parent->GetComponent()->IsDissolved())
                    eraseBySweep(parent->Children(), d);
        }
        for (std::size_t i = 0; i < again.size(); ++i) {
            GR_Component* comp = again[i];
            GR_Contour* from = comp->GetParentContour();
            GR_Contour* to = parents[i];
            if (from == to)
                continue;
            comp->SetParentContour(to);
            if (!comp->IsPlaceable())
                continue;
            if (from && !from->GetComponent()->IsDissolved())
                eraseBySweep(from->Children(), comp);
            else if (!from)
                leave.push_back(comp);
            if (to)
                insertBySweep(to->Children(), comp);
            else
                join.push_back(comp);
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            GR_Component* comp = made[i];
            GR_Contour* to = parents[again.size() + i];
            comp->SetParentContour(to);
            if (!comp->IsPlaceable())
                continue;
            if (to)
                insertBySweep(to->Children(), comp);
            else
                join.push_back(comp);
        }
        std::sort(leave.begin(), leave.end(), sweepComponentLess);
        std::sort(join.begin(), join.end(), sweepComponentLess);
        editSorted(m_topLevel, leave, join, sweepComponentLess, sameComponent);
        // The few new ones find their places by search: a merge would compare
        // every component of a dense layer.
        ComponentVector sweepGone = gone, sweepCome = made;
        std::sort(sweepGone.begin(), sweepGone.end(), sweepComponentLess);
        std::sort(sweepCome.begin(), sweepCome.end(), sweepComponentLess);
        const GR_SortedEdit::Plan sweepEdit =
            GR_SortedEdit::Make(m_sweep, sweepGone, sweepCome, sweepComponentLess, sameComponent);
        GR_SortedEdit::Apply(m_sweep, sweepEdit, sweepCome);
        std::vector<GR_Box2d> comeBoxes;
        comeBoxes.reserve(sweepCome.size());
        for (const GR_Component* comp : sweepCome)
            comeBoxes.push_back(comp->GetInnerBox());
        GR_SortedEdit::Apply(m_sweepBoxes, sweepEdit, comeBoxes);
        for (GR_Component* comp : made)
            UnsettleColors(comp);
        for (GR_Component* comp : again)
            UnsettleColors(comp);
    }

    for (GR_Component* c : m_dissolved)
        dropShape(c);
    m_dissolved.clear();
    m_stale = false;
}

void GR_Layer::CloneTopology(const GR_Layer& source) const
{
    if (!source.m_traversed)
        source.TraverseTopology();
    m_built = true;
    m_stale = false;
    m_topologyId = nextTopologyId();
    m_build = GR_NextSerial();
    m_innerCurrent = false;
    std::unordered_map<const GR_Component*, GR_Component*> components;
    std::unordered_map<const GR_Contour*, GR_Contour*> contours;
    components.reserve(source.m_ownedComponents.size());
    std::vector<GR_StrokeAccess> walk;
    auto copyOf = [&](const GR_Contour* k) {
        walk.clear();
        walk.reserve(k->GetWalk().size());
        for (const GR_StrokeAccess& a : k->GetWalk())
            walk.emplace_back(a.GetStroke()->m_copy, a.GetExtremity());
        contours.emplace(k, copyContour(std::vector<GR_StrokeAccess>(walk.begin(), walk.end()), *k));
    };
    for (const GR_Component* c : source.m_ownedComponents) {
        GR_Component* copy = makeComponent();
        copy->SetBuild(&m_build);
        components.emplace(c, copy);
        if (c->GetOutline())
            copyOf(c->GetOutline());
        for (const GR_Contour* k : c->GetContours())
            copyOf(k);
    }
    auto contourOf = [&contours](const GR_Contour* c) { return c ? contours.at(c) : nullptr; };
    auto componentOf = [&components](const GR_Component* c) { return c ? components.at(c) : nullptr; };

    m_ownedComponents.reserve(source.m_ownedComponents.size());
    for (const GR_Component* c : source.m_ownedComponents) {
        GR_Component* copy = components.at(c);
        std::vector<GR_Contour*> inner;
        inner.reserve(c->GetContours().size());
        for (const GR_Contour* k : c->GetContours())
            inner.push_back(contours.at(k));
        copy->CopyShape(*c, std::move(inner), contourOf(c->GetOutline()));
        copy->SetParentContour(contourOf(c->GetParentContour()));
        // Same strokes, colours, shape and nesting: settled as its source is
        // (with no pass: none of the copy's batches walked it).
        copy->SetColorSettled(c->IsColorSettled());
        m_ownedComponents.push_back(copy);
        auto link = [&](const GR_Contour* k) {
            if (!k)
                return;
            GR_Contour* kc = contours.at(k);
            kc->SetComponent(componentOf(k->GetComponent()));
            for (const GR_Component* child : k->GetChildren())
                kc->AddChild(components.at(child));
        };
        link(c->GetOutline());
        for (const GR_Contour* k : c->GetContours())
            link(k);
    }
    // Each stroke learns its component; a component's key is the lowest
    // serial of its strokes, as when it was walked.
    for (GR_Component* copy : m_ownedComponents) {
        uint64_t key = 0;
        auto mark = [&](const GR_Contour* k) {
            if (!k)
                return;
            for (const GR_StrokeAccess& a : k->GetWalk()) {
                a.GetStroke()->SetTopologyComponent(copy, m_topologyId);
                if (!key || a.GetStroke()->GetSerial() < key)
                    key = a.GetStroke()->GetSerial();
            }
        };
        mark(copy->GetOutline());
        for (const GR_Contour* k : copy->GetContours())
            mark(k);
        copy->SetKey(key);
    }
    auto mapAll = [&componentOf](const ComponentVector& from, ComponentVector& to) {
        to.clear();
        to.reserve(from.size());
        for (const GR_Component* c : from)
            to.push_back(componentOf(c));
    };
    mapAll(source.m_topLevel, m_topLevel);
    mapAll(source.m_sweep, m_sweep);
    m_sweepBoxes = source.m_sweepBoxes;
    mapAll(source.m_components, m_components);
    m_contours.clear();
    m_contours.reserve(source.m_contours.size());
    for (const GR_Contour* c : source.m_contours)
        m_contours.push_back(contourOf(c));
    m_traversed = true;
}

void GR_Layer::Traverse(GR_Component* c) const
{
    m_components.push_back(c);
    if (c->GetOutline())
        m_contours.push_back(c->GetOutline());
    for (GR_Contour* contour : c->GetContours()) {
        m_contours.push_back(contour);
        for (GR_Component* child : contour->GetChildren())
            Traverse(child);
    }
}

void GR_Layer::TraverseTopology() const
{
    m_components.clear();
    m_contours.clear();
    m_components.reserve(m_ownedComponents.size());
    m_contours.reserve(2 * m_ownedComponents.size());
    for (GR_Component* c : m_topLevel)
        Traverse(c);
    m_traversed = true;
}

GR_Component* GR_Layer::GetTopLevelComponent(const GR_VectorStroke* stroke) const
{
    if (!m_built || m_stale)
        return nullptr;
    GR_Component* c = stroke->GetTopologyComponent(m_topologyId);
    if (!c)
        return nullptr;
    for (std::size_t guard = 0; c->GetParentContour() && guard <= m_ownedComponents.size(); ++guard)
        c = c->GetParentContour()->GetComponent();
    return GetTopLevelPlace(c) < m_topLevel.size() ? c : nullptr;
}

std::size_t GR_Layer::GetTopLevelPlace(const GR_Component* component) const
{
    // The top-level list is in the sweep's order (edited in place, it keeps
    // no index in its components).
    if (!component || !component->IsPlaceable() || component->GetParentContour())
        return std::size_t(-1);
    auto* c = const_cast<GR_Component*>(component);
    auto it = std::lower_bound(m_topLevel.begin(), m_topLevel.end(), c, sweepComponentLess);
    if (it == m_topLevel.end() || *it != c)
        it = std::find(m_topLevel.begin(), m_topLevel.end(), c);
    return it == m_topLevel.end() ? std::size_t(-1) : std::size_t(it - m_topLevel.begin());
}

void GR_Layer::GetColoredTopLevelComponents(ComponentVector& out) const
{
    out.clear();
    // No stroke holds a colour: no component can, and building the topology
    // of a dense layer of lines only to find none is a large share of a
    // merge.
    if (LocalRebuilds() && m_colored.empty())
        return;
    UpdateTopology();
    // With colours on most components, finding them one by one costs more
    // than walking them all.
    if (!LocalRebuilds() || 2 * m_colored.size() > m_topLevel.size()) {
        out = m_topLevel;
        return;
    }
    // Each found with its place in the sweep (the order of the top-level
    // list), sorted by it without visiting the components again.
    struct Found {
        GR_Point2d at;
        uint64_t key;
        GR_Component* component;
    };
    std::vector<Found> found;
    found.reserve(m_colored.size());
    for (const GR_VectorStroke* s : m_colored) {
        GR_Component* c = s->GetTopologyComponent(m_topologyId);
        if (!c) {
            // Held but in no component: nothing to go by but the whole list.
            out = m_topLevel;
            return;
        }
        for (std::size_t guard = 0; c->GetParentContour() && guard <= m_ownedComponents.size(); ++guard)
            c = c->GetParentContour()->GetComponent();
        // Nested nowhere and not placeable: not listed, no pass reaches it.
        if (!c->IsPlaceable())
            continue;
        if (c->GetParentContour()) {
            // A broken nesting: nothing to go by but the list.
            out = m_topLevel;
            return;
        }
        found.push_back({c->GetInnerBox().GetMax(), c->GetKey(), c});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (pointLessXY(a.at, b.at))
            return true;
        if (pointLessXY(b.at, a.at))
            return false;
        return a.key < b.key;
    });
    out.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        if (i == 0 || found[i].component != found[i - 1].component)
            out.push_back(found[i].component);
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourBegin() const
{
    UpdateTraversal();
    return m_contours.begin();
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourEnd() const
{
    UpdateTraversal();
    return m_contours.end();
}

GR_Layer::ContourVector::const_reverse_iterator GR_Layer::GetContourReverseBegin() const
{
    UpdateTraversal();
    return m_contours.rbegin();
}

GR_Layer::ContourVector::const_reverse_iterator GR_Layer::GetContourReverseEnd() const
{
    UpdateTraversal();
    return m_contours.rend();
}

int GR_Layer::GetNumContours() const
{
    UpdateTraversal();
    return int(m_contours.size());
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetComponentBegin() const
{
    UpdateTraversal();
    return m_components.begin();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetComponentEnd() const
{
    UpdateTraversal();
    return m_components.end();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetTopLevelComponentBegin() const
{
    UpdateTopology();
    return m_topLevel.begin();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetTopLevelComponentEnd() const
{
    UpdateTopology();
    return m_topLevel.end();
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourByNdx(int i) const
{
    if (m_stale)
        return m_contours.end();
    // Lists what is built (builds nothing).
    if (m_built && !m_traversed)
        TraverseTopology();
    if (i < 0 || std::size_t(i) >= m_contours.size())
        return m_contours.end();
    const GR_Contour* wanted = m_contours[std::size_t(i)];
    for (auto it = m_contours.begin(); it != m_contours.end(); ++it)
        if (*it == wanted)
            return it;
    return m_contours.end();
}

GR_Contour* GR_Layer::FindContour(const GR_StrokeAccess& access) const
{
    if (access.IsNull() || access.GetStroke()->GetLayer() != this)
        return nullptr;
    UpdateTraversal();
    for (GR_Contour* c : m_contours)
        if (c->ContainsAccess(access))
            return c;
    return nullptr;
}

GR_Component* GR_Layer::FindComponent(const GR_VectorStroke* stroke) const
{
    if (!stroke || stroke->GetLayer() != this)
        return nullptr;
    UpdateTraversal();
    for (GR_Component* c : m_components) {
        GR_VectorStroke::StrokeSet strokes;
        c->GetComponentStrokes(strokes);
        if (strokes.count(const_cast<GR_VectorStroke*>(stroke)))
            return c;
    }
    return nullptr;
}

GR_Contour* GR_Layer::FindContainingContour(const GR_Point2d& p) const
{
    UpdateTraversal();
    if (!GetBox().IsContaining(p))
        return nullptr;
    for (auto it = m_contours.rbegin(); it != m_contours.rend(); ++it) {
        if (!(*it)->IsOutlineContour() && (*it)->IsContaining(p, GR_Constants::NonZero))
            return *it;
    }
    return nullptr;
}

GR_Box2d GR_Layer::GetColoredContourBox() const
{
    GR_Box2d box;
    // A face takes its colour from its strokes: with none coloured there is
    // no coloured face, and a layer about to be merged away is not built.
    if (m_colored.empty())
        return box;
    UpdateTraversal();
    for (const GR_Contour* c : m_contours)
        if (!c->IsOutlineContour() && c->GetInsideColor())
            box.Add(c->GetBox());
    return box;
}

GR_Box2d GR_Layer::GetSemiTransparentContourBox(CGraphicOps& ops) const
{
    GR_Box2d box;
    if (m_colored.empty())
        return box;
    UpdateTraversal();
    for (const GR_Contour* c : m_contours) {
        if (c->IsOutlineContour() || !c->GetInsideColor())
            continue;
        CM_StylizedColor sc = ops.GetColor(c->GetInsideColor()->GetColorID());
        if (sc.m_color && !sc.m_color->IsOpaque(sc.m_style))
            box.Add(c->GetBox());
    }
    return box;
}

void GR_Layer::NoteChangedJoint(const GR_Point2d& p)
{
    if (!m_allJointsChanged)
        NoteChangedJoint(p, liveJointCount());
}

void GR_Layer::NoteChangedJoint(const GR_Point2d& p, std::size_t liveJoints)
{
    if (m_allJointsChanged)
        return;
    // Past this many, looking at every joint costs less than sorting the list.
    if (m_changedNotes >= 2 * liveJoints + 64) {
        m_allJointsChanged = true;
        m_changedJoints.clear();
        m_changedNotes = 0;
        return;
    }
    ++m_changedNotes;
    // Equal points are one joint when the list is taken.
    if (m_changedJoints.empty() || !(m_changedJoints.back().x == p.x && m_changedJoints.back().y == p.y))
        m_changedJoints.push_back(p);
}

bool GR_Layer::TakeChangedJoints(std::vector<GR_Point2d>& out)
{
    out.clear();
    const bool all = m_allJointsChanged || !LocalRebuilds();
    m_allJointsChanged = false;
    m_changedNotes = 0;
    if (all) {
        m_changedJoints.clear();
        return false;
    }
    out.swap(m_changedJoints);
    // By slots of x, as a dense layer's changes lie all over its box. Equal
    // points are one joint, whichever of them is kept. A point that is not a
    // number makes the order no order: the comparison sort decides then.
    const JointLessXY less;
    if (std::none_of(out.begin(), out.end(), [](const GR_Point2d& p) { return std::isnan(p.x) || std::isnan(p.y); }))
        GR_SortByX(out, [](const GR_Point2d& p) { return p.x; }, less);
    else
        std::sort(out.begin(), out.end(), less);
    out.erase(std::unique(out.begin(), out.end(),
                          [&less](const GR_Point2d& a, const GR_Point2d& b) { return !less(a, b) && !less(b, a); }),
              out.end());
    return true;
}

// ---- GR_BezierAccess ----

GR_BezierAccess::GR_BezierAccess(const GR_StrokeAccess& a) : m_access(a)
{
    if (a.GetExtremity() == GR_StrokeAccess::Tail && a.GetStroke()) {
        const unsigned n = a.GetStroke()->GetPath().GetNumPointsOnCurve();
        m_index = n > 1 ? n - 2 : 0;
    }
}

bool GR_BezierAccess::BezierLess(const GR_BezierAccess& a, const GR_BezierAccess& b)
{
    const GR_Layer* la = a.GetLayer();
    const GR_Layer* lb = b.GetLayer();
    const uint64_t sla = la ? la->GetSerial() : 0;
    const uint64_t slb = lb ? lb->GetSerial() : 0;
    if (sla != slb)
        return sla < slb;
    const uint64_t ssa = a.GetStrokePointer() ? a.GetStrokePointer()->GetSerial() : 0;
    const uint64_t ssb = b.GetStrokePointer() ? b.GetStrokePointer()->GetSerial() : 0;
    if (ssa != ssb)
        return ssa < ssb;
    return a.m_index < b.m_index;
}

bool GR_BezierAccess::operator<(const GR_BezierAccess& o) const
{
    if (BezierLess(*this, o))
        return true;
    if (BezierLess(o, *this))
        return false;
    return GetStrokeExtremity() < o.GetStrokeExtremity();
}

GR_Layer* GR_BezierAccess::GetLayer() const { return GetStrokePointer() ? GetStrokePointer()->GetLayer() : nullptr; }

unsigned GR_BezierAccess::GetNumBezier() const
{
    const unsigned n = GetStrokePointer()->GetPath().GetNumPointsOnCurve();
    return n ? n - 1 : 0;
}

bool GR_BezierAccess::IsSameBezier(const GR_BezierAccess& o) const
{
    return GetStrokePointer() == o.GetStrokePointer() && m_index == o.m_index;
}

bool GR_BezierAccess::HaveSameStroke(const GR_BezierAccess& o) const
{
    return GetLayer() == o.GetLayer() && GetStrokePointer() == o.GetStrokePointer();
}

bool GR_BezierAccess::IsStrokeExtremity() const
{
    if (GetStrokeExtremity() == GR_StrokeAccess::Head)
        return m_index == 0;
    const unsigned n = GetNumBezier();
    return n > 0 && m_index == n - 1;
}

GR_Point2d GR_BezierAccess::GetJointPosition() const
{
    const GR_BezierPath2d& p = GetStrokePointer()->GetPath();
    return GetStrokeExtremity() == GR_StrokeAccess::Head ? p.GetFromPoint(int(m_index)) : p.GetToPoint(int(m_index));
}

unsigned GR_BezierAccess::GetDegree() const { return GetStrokePointer()->GetPath().GetDegree(m_index); }

void GR_BezierAccess::GetBezier(GR_Bezier2d& curve) const { GetStrokePointer()->GetPath().GetBezier(int(m_index), curve); }

GR_Point2d GR_BezierAccess::GetControlPoint() const
{
    GR_Bezier2d c;
    GetBezier(c);
    if (c.GetDegree() < 2)
        return GetJointPosition();
    return GetStrokeExtremity() == GR_StrokeAccess::Head ? c.GetPoint(1) : c.GetPoint(c.GetDegree() - 1);
}

GR_BezierAccess GR_BezierAccess::GetRightTurn() const
{
    if (IsStrokeExtremity())
        return GR_BezierAccess(m_access.GetRightTurn());
    if (GetStrokeExtremity() == GR_StrokeAccess::Tail)
        return GR_BezierAccess(GR_StrokeAccess(GetStrokePointer(), GR_StrokeAccess::Head), m_index + 1);
    return GR_BezierAccess(GR_StrokeAccess(GetStrokePointer(), GR_StrokeAccess::Tail), m_index - 1);
}

GR_BezierAccess GR_BezierAccess::GetOtherExtremity() const
{
    return GR_BezierAccess(m_access.GetOpposite(), m_index);
}
