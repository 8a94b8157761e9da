#include "canvas/software/SR_PolyLine.h"

#include "canvas/VS_StrokeJoin.h"
#include "canvas/software/SR_Sampling.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kVerticalSlope = 3.4028235e38f;

float Slope(const SR_Vector& v) { return v.x == 0.0f ? kVerticalSlope : v.y / v.x; }

float Dot(const SR_Vector& a, const SR_Vector& b) { return a.x * b.x + a.y * b.y; }

// Whether the segment a-b can reach the box [l, r] x [t, b].
bool SegmentReachesBox(const SR_Point& a, const SR_Point& b, float l, float r, float t, float btm)
{
    auto inside = [&](const SR_Point& p) { return p.x >= l && p.x <= r && p.y >= t && p.y <= btm; };
    if (inside(a) || inside(b))
        return true;
    if ((a.x < l && b.x < l) || (a.x > r && b.x > r) || (a.y < t && b.y < t) || (a.y > btm && b.y > btm))
        return false;
    if (a.x == b.x || a.y == b.y)
        return true;
    const float m = (b.y - a.y) / (b.x - a.x);
    const float yl = a.y + (l - a.x) * m;
    const float yr = a.y + (r - a.x) * m;
    if ((yl > t && yl < btm) || (yr > t && yr < btm))
        return true;
    const float xt = a.x + (t - a.y) / m;
    const float xb = a.x + (btm - a.y) / m;
    return (xt >= l && xt <= r) || (xb >= l && xb <= r);
}

// Whether a mitre corner stays within the shared limit from the joint b
// (beyond it, or at no finite point, the join is left bevelled).
bool WithinMitreLimit(const SR_Intersector& x, const SR_Point& b, float halfWidth)
{
    const double dx = double(x.x) - b.x, dy = double(x.y) - b.y;
    const double reach = kVS_MitreLimit * halfWidth;
    return std::isfinite(dx) && std::isfinite(dy) && dx * dx + dy * dy <= reach * reach;
}

#if defined(__SSE2__)
// More edges than this in one piece's row (long arcs) go the general way.
constexpr uint32_t kMaxDirectEdges = 8;

// One edge's marks in a pixel, combined with its mask at once (what the
// wide line does for a column only that edge marks).
[[gnu::always_inline]] inline void MarkPixel(SR_SamplingMask& m, const uint8_t heights[16], bool positive)
{
    if (m.IsEmpty())
        m.SetPartialBits(0);
    else if (m.IsFull())
        m.SetPartialBits(0xFFFFFFFFu);
#if defined(__AVX2__)
    // The heights are 16-byte aligned (SR_WalkEdge's).
    sr_mask::MarkRowsInline(heights, positive, m.Words());
#else
    if (sr_mask::kHasAvx2)
        sr_mask::MarkRowsAvx2(heights, positive, m.Words());
    else
        sr_mask::MarkRowsSse2(heights, positive, m.Words());
#endif
}

#if defined(__AVX2__)
// The heights of a pixel's sub-columns, inline.
[[gnu::always_inline]] inline bool EdgeHeights(float& g0, float slope, int first, int count, uint8_t heights[16])
{
    return sr_mask::LaneHeightsAvx2(g0, slope, first, count, heights);
}
#else
// Below this many sub-columns the walk goes one at a time (the same
// additions in the same order, so the same heights).
constexpr int kFewSubColumns = 8;

[[gnu::always_inline]] inline bool EdgeHeights(float& g0, float slope, int first, int count, uint8_t heights[16])
{
    return count < kFewSubColumns ? SR_EdgeHeightsBySubColumn(g0, slope, first, count, heights)
                                  : SR_EdgeHeights(g0, slope, first, count, heights);
}
#endif
#endif

// The masks of the columns first to last whose sub-pixel is not full made
// full: each run of open columns in a word of the full bits in one loop.
[[gnu::always_inline]] inline void FillOpen(SR_SamplingMask* masks, const SR_Sampling& s, int first, int last)
{
    if (first > last)
        return;
    for (int k = first >> 6; k <= last >> 6; ++k) {
        uint64_t open = s.OpenBits(k, first, last);
        while (open) {
            const int lo = __builtin_ctzll(open);
            const uint64_t rest = ~(open >> lo);
            const int end = rest ? lo + __builtin_ctzll(rest) : 64;
            for (SR_SamplingMask *m = masks + (k << 6) + lo, *e = masks + (k << 6) + end; m < e; ++m)
                m->SetFull();
            open = end < 64 ? open & (~uint64_t(0) << end) : 0;
        }
    }
}

#if defined(__SSE2__)
// An edge of a piece's row, ready to be walked: its columns (first above
// last when off the canvas), its sub-columns i0 to i1 - 1 and the walk's
// value at i0.
struct EdgeWalk {
    int first;
    int last;
    // The columns (a hull, first above last when none) other edges of the
    // row may reach too.
    int sharedFirst;
    int sharedLast;
    int i0;
    int i1;
    float g;
    float slope;
    bool positive;
};

// A piece's row drawn into a line empty wherever the row reaches, as
// SR_ScanLine::Shade draws a row into such a line: a pixel only one edge
// reaches is combined with its mask as soon as its heights are known; the
// marks in columns edges share (shared true) are gathered in the wide line
// and combined once all are in, as the general way combines every pixel.
template <bool shared>
[[gnu::always_inline]] inline void DrawSeparateEdges(SR_MaskLine& out, SR_Sampling& s, const float* crossings,
                                                     uint32_t crossingCount, const EdgeWalk* edges,
                                                     uint32_t edgeCount)
{
    SR_SamplingMask* const masks = &out[0];
    // The spans, as SR_ScanLine::DrawTopLine draws them (an odd count draws
    // nothing).
    if (!(crossingCount & 1)) {
        for (uint32_t i = 0; i + 1 < crossingCount; i += 2) {
            float r = crossings[i + 1];
            int first, last;
            if (!SR_MarkSpanEnds(out, s, crossings[i], r, first, last))
                continue;
            FillOpen(masks, s, first + 1, last - 1);
        }
    }
    // The edges, walked as SR_ScanLine::DrawSegments walks them.
    SR_WideMaskLine* wide = nullptr;
    if constexpr (shared) {
        wide = &s.GetWideMaskLine();
        wide->Reset(out.GetRow());
    }
    for (uint32_t n = 0; n < edgeCount; ++n) {
        const EdgeWalk& e = edges[n];
        if (e.first > e.last || s.NextOpen(e.first, e.last) > e.last)
            continue;
        out.Touch(e.first, e.last);
        const bool positive = e.positive;
        if constexpr (shared) {
            const int sharedFirst = e.sharedFirst, sharedLast = e.sharedLast;
            const int8_t step = positive ? 1 : -1;
            SR_WalkEdge(e.i0, e.i1, e.g, e.slope, EdgeHeights, [&](int column, const uint8_t* heights, unsigned marked) {
                if (column >= sharedFirst && column <= sharedLast)
                    wide->MarkHeights(column, heights, marked, step);
                else
                    MarkPixel(masks[column], heights, positive);
            });
        } else {
            SR_WalkEdge(e.i0, e.i1, e.g, e.slope, EdgeHeights, [&](int column, const uint8_t* heights, unsigned) {
                MarkPixel(masks[column], heights, positive);
            });
        }
    }
    if constexpr (shared)
        for (int c : wide->GetMarkedColumns())
            wide->CombineWithMask(c, masks[c]);
}
#endif

// The reach of a stroke's last pieces in a row, together (the ranges that
// overlap or meet, as the line merges them): noted in the line once no
// further piece joins it, so that the line keeps few ranges to merge and
// look through.
struct PendingReach {
    int first = 0;
    int last = -1;  // none

    bool Meets(int f, int l) const { return f <= last && first <= l; }
    void Note(SR_MaskLine& out, int f, int l)
    {
        if (first > last) {
            first = f;
            last = l;
        } else if (f <= last + 1 && first <= l + 1) {
            first = std::min(first, f);
            last = std::max(last, l);
        } else {
            out.NoteReach(first, last);
            first = f;
            last = l;
        }
    }
    void Flush(SR_MaskLine& out)
    {
        if (first <= last)
            out.NoteReach(first, last);
        last = first - 1;
    }
};

#if defined(__SSE2__)
// A piece's row shaded as SR_ScanLine::Shade shades it: drawn straight into
// out where out is still empty, else into the sampling's own line first and
// added from there. False when the row is left to Shade (many edges, pushed
// masks, a value not a number); nothing is done then. Rows whose edges share
// columns (joins, caps: few) go to their own copy, out of line, so that the
// rows of edges apart keep a walk with no such test.
bool ShadeSharedEdges(SR_MaskLine& out, SR_Sampling& s, const float* crossings, uint32_t crossingCount,
                      const SR_PartialSegment* partial, uint32_t partialCount, PendingReach& pending);

template <bool shared>
[[gnu::always_inline]] inline bool ShadeEdges(SR_MaskLine& out, SR_Sampling& s, const float* crossings,
                                              uint32_t crossingCount, const SR_PartialSegment* partial,
                                              uint32_t partialCount, PendingReach& pending)
{
    if (partialCount > kMaxDirectEdges || s.HasMasks())
        return false;
    const int width = out.GetWidth();
    const float fw = static_cast<float>(width);
    const float row = static_cast<float>(out.GetRow());
    // In one pass: where the row reaches, as Shade finds it, and the edges'
    // columns, apart from one another or not.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    EdgeWalk edges[kMaxDirectEdges];
    for (uint32_t n = 0; n < partialCount; ++n) {
        const SR_PartialSegment& seg = partial[n];
        if (std::isnan(seg.start) || std::isnan(seg.end))
            return false;
        lo = std::min(lo, seg.start);
        hi = std::max(hi, seg.end);
        EdgeWalk& e = edges[n];
        const float x0 = seg.start < 0.0f ? 0.0f : seg.start;
        const float x1 = std::min(seg.end, fw);
        if (!(x0 < fw) || !(x1 >= 0.0f)) {
            e.first = INT_MAX;  // off the canvas
            e.last = INT_MIN;
            continue;
        }
        int last = static_cast<int>(x1);
        if (last == width)
            last = width - 1;
        e.first = static_cast<int>(x0);
        e.last = std::max(last, e.first);
        if constexpr (shared) {
            e.sharedFirst = INT_MAX;
            e.sharedLast = INT_MIN;
            for (uint32_t k = 0; k < n; ++k) {
                EdgeWalk& o = edges[k];
                const int a = std::max(o.first, e.first), b = std::min(o.last, e.last);
                if (a <= b) {
                    o.sharedFirst = std::min(o.sharedFirst, a);
                    o.sharedLast = std::max(o.sharedLast, b);
                    e.sharedFirst = std::min(e.sharedFirst, a);
                    e.sharedLast = std::max(e.sharedLast, b);
                }
            }
        } else {
            for (uint32_t k = 0; k < n; ++k)
                if (edges[k].last >= e.first && e.last >= edges[k].first)
                    return ShadeSharedEdges(out, s, crossings, crossingCount, partial, partialCount, pending);
        }
        const SR_PartialSegmentInfo& info = seg.info;
        e.i0 = static_cast<int>(x0 * 16.0f);
        e.i1 = static_cast<int>(x1 * 16.0f);
        e.g = (x0 * info.slope + info.intercept - row) * 16.0f;
        e.slope = info.slope;
        e.positive = !(info.direction < 0.0f);
    }
    for (uint32_t i = 0; i < crossingCount; ++i) {
        const float x = crossings[i];
        if (std::isnan(x))
            return false;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    int reachFirst, reachLast;
    if (!SR_ScanLine::ReachOf(lo, hi, width, reachFirst, reachLast))
        return false;
    if (s.NextOpen(reachFirst, reachLast) > reachLast)
        return true;  // every pixel the row reaches is full
    const bool fresh = !out.IsTouched() || reachLast < out.GetFirst() || reachFirst > out.GetLast() ||
                       (!pending.Meets(reachFirst, reachLast) && !out.ReachesMeet(reachFirst, reachLast));
    pending.Note(out, reachFirst, reachLast);
    if (fresh) {
        DrawSeparateEdges<shared>(out, s, crossings, crossingCount, edges, partialCount);
        return true;
    }
    // Drawn alone, then added column by column (a full inside of a span
    // where a sample can show adds as Shade's full mask does), each mask
    // emptied again once added.
    SR_MaskLine& line = s.GetMaskLine();
    line.Reset(out.GetRow());
    DrawSeparateEdges<shared>(line, s, crossings, crossingCount, edges, partialCount);
    if (!line.IsTouched())
        return true;
    out.Touch(line.GetFirst(), line.GetLast());
    SR_SamplingMask* const to = &out[0];
    SR_SamplingMask* const from = &line[0];
    for (int c = line.GetFirst(), last = line.GetLast(); c <= last; ++c) {
        to[c].Add(from[c]);
        from[c].SetEmpty();
    }
    line.ForgetEmptied();
    return true;
}

[[gnu::noinline]] bool ShadeSharedEdges(SR_MaskLine& out, SR_Sampling& s, const float* crossings,
                                        uint32_t crossingCount, const SR_PartialSegment* partial,
                                        uint32_t partialCount, PendingReach& pending)
{
    return ShadeEdges<true>(out, s, crossings, crossingCount, partial, partialCount, pending);
}
#endif

[[gnu::always_inline]] inline bool ShadeSeparateEdges(SR_MaskLine& out, SR_Sampling& s, const float* crossings,
                                                      uint32_t crossingCount, const SR_PartialSegment* partial,
                                                      uint32_t partialCount, PendingReach& pending)
{
#if defined(__SSE2__)
    return ShadeEdges<false>(out, s, crossings, crossingCount, partial, partialCount, pending);
#else
    (void)out, (void)s, (void)crossings, (void)crossingCount, (void)partial, (void)partialCount, (void)pending;
    return false;
#endif
}

} // namespace

SR_HemicycleGenerator::SR_HemicycleGenerator(float radius) : m_radius(radius)
{
    // One point per pixel of radius, up to 4096 per half turn: enough for any
    // visible arc, and a huge half width cannot stall the preparation.
    m_steps = SR_ClampedInt(radius, 0, 4096);
    if (m_steps > 0) {
        const float angle = 3.1415925f / static_cast<float>(m_steps + 1);
        m_cos = std::cos(angle);
        m_sin = std::sin(angle);
    } else {
        m_steps = 1;
        m_cos = 0.0f;
        m_sin = 1.0f;
    }
}

void SR_HemicycleGenerator::FillCircleSection(const SR_Point& centre, const SR_Vector& from, const SR_Vector& to,
                                              SR_Polygon& polygon) const
{
    const float r2 = 2.0f * m_radius;
    const float limit = Dot(from, to) / r2;
    SR_Vector v(m_cos * from.x - m_sin * from.y, m_sin * from.x + m_cos * from.y);
    for (int k = 1; k <= m_steps && Dot(v, from) / r2 > limit; ++k) {
        polygon.Add(centre.x + v.x, centre.y + v.y);
        v = SR_Vector(m_cos * v.x - m_sin * v.y, m_sin * v.x + m_cos * v.y);
    }
}

SR_Intersector::SR_Intersector(const SR_Point& p, const SR_Vector& u, const SR_Point& q, const SR_Vector& v)
{
    if (p == q) {
        x = p.x;
        y = p.y;
        return;
    }
    if (u.x != 0.0f && v.x != 0.0f) {
        const float su = u.y / u.x;
        const float sv = v.y / v.x;
        x = (p.x * su - q.x * sv + q.y - p.y) / (su - sv);
        y = p.y - p.x * su + su * x;
    } else if (u.x == 0.0f) {
        const float sv = v.x == 0.0f ? kVerticalSlope : v.y / v.x;
        x = p.x;
        y = q.y + sv * (p.x - q.x);
    } else {
        const float su = u.y / u.x;
        x = q.x;
        y = p.y + su * (q.x - p.x);
    }
}

SR_PolyLine::SR_PolyLine(float halfWidth, SR_Shader* shader, bool round)
    : SR_ShadedObject(shader), m_halfWidth(halfWidth), m_round(round)
{
}

SR_PolyLine::~SR_PolyLine() = default;

void SR_PolyLine::WidenFor(float y)
{
    WidenRows(SR_RowOf(static_cast<double>(y - m_halfWidth)));
    WidenRows(SR_RowOf(static_cast<double>(y + m_halfWidth)));
}

void SR_PolyLine::Add(const SR_Point& p)
{
    WidenFor(p.y);
    m_points.push_back(p);
}

void SR_PolyLine::UnPrepare()
{
    m_rowFirst = m_rowCount = 0;
    m_rowStart.clear();
    m_rowData.reset();
}

template <class F> void SR_PolyLine::ForPieces(int height, int width, SR_Polygon& piece, F&& f)
{
    const float w = m_halfWidth;
    const SR_HemicycleGenerator arcs(w);
    const size_t N = m_points.size();
    const bool closed = N > 2 && m_points.front() == m_points.back();
    const float left = -w, right = static_cast<float>(width) + w;
    const float top = -w, bottom = static_cast<float>(height) + w;
    SR_Polygon* const poly = &piece;
    for (size_t i = 0; i + 1 < N; ++i) {
        const SR_Point a = m_points[i];
        const SR_Point b = m_points[i + 1];
        if (!SegmentReachesBox(a, b, left, right, top, bottom))
            continue;
        poly->Restart();
        // Two sides, a join of at most two points, and arcs for round ends
        // and joins: the outline is not grown point by point.
        poly->Reserve(6 + (m_round ? 3 * static_cast<size_t>(arcs.GetStepCount()) : 0));
        SR_Vector d(b.x - a.x, b.y - a.y);
        d.Normalize();
        const SR_Vector n(w * -d.y, w * d.x);
        if (i == 0 && m_round)
            arcs.FillCircleSection(a, n, -n, *poly);
        const SR_Point l0 = a - n, l1 = b - n;
        poly->Add(l0.x, l0.y);
        poly->Add(l1.x, l1.y);
        const bool closing = closed && !m_round && i == N - 2;
        const bool follower = i + 2 < N || closing;
        if (follower) {
            const SR_Point g = closing ? m_points[1] : m_points[i + 2];
            SR_Vector e(g.x - b.x, g.y - b.y);
            e.Normalize();
            const SR_Vector m(w * -e.y, w * e.x);
            bool leftTurn;
            if (a.x != b.x) {
                const float yLine = a.y + (g.x - a.x) * (b.y - a.y) / (b.x - a.x);
                leftTurn = a.x < b.x ? g.y < yLine : g.y > yLine;
            } else {
                leftTurn = a.y > b.y ? g.x < b.x : g.x > b.x;
            }
            const bool parallel = Slope(n) == Slope(m);
            if (leftTurn) {
                const SR_Point bm = b + m;
                poly->Add(bm.x, bm.y);
                if (m_round) {
                    arcs.FillCircleSection(b, m, n, *poly);
                } else if (!parallel) {
                    const SR_Intersector x(b + m, e, b + n, d);
                    if (WithinMitreLimit(x, b, w)) {
                        poly->Add(x.x, x.y);
                        WidenFor(x.y);
                    }
                }
            } else {
                if (m_round) {
                    arcs.FillCircleSection(b, -n, -m, *poly);
                } else if (!parallel) {
                    const SR_Intersector x(b - m, e, b - n, d);
                    if (WithinMitreLimit(x, b, w)) {
                        poly->Add(x.x, x.y);
                        WidenFor(x.y);
                    }
                }
                const SR_Point bm = b - m;
                poly->Add(bm.x, bm.y);
            }
        } else if (m_round) {
            arcs.FillCircleSection(b, -n, n, *poly);
        }
        const SR_Point r1 = b + n, r0 = a + n;
        poly->Add(r1.x, r1.y);
        poly->Add(r0.x, r0.y);
        f(*poly);
    }
}

bool SR_PolyLine::Prepare(int height, int width, const SR_Options& options)
{
    m_rowFirst = m_rowCount = 0;
    m_rowStart.clear();
    m_rowData.reset();
    if (m_firstRow >= height || m_lastRow < 0)
        return false;
    // The pieces' rows are all entered first, one piece after another, then
    // laid out once: no piece lays out rows of its own.
    SR_ScanLineContainer::Collector& rows = SR_ScanLineContainer::Local();
    rows.crossingCount = 0;
    rows.partialCount = 0;
    static thread_local std::vector<PieceRows> pieces;
    pieces.clear();
    size_t pieceRows = 0;
    // One polygon per thread for every piece of every stroke: its rows go
    // into the collector, so nothing of it is kept.
    static thread_local SR_Polygon piece(false, nullptr);
    ForPieces(height, width, piece, [&](SR_Polygon& poly) {
        int first, count;
        if (poly.Collect(height, width, options, rows, pieceRows, first, count)) {
            pieces.push_back({first, count, pieceRows});
            pieceRows += static_cast<size_t>(count);
        }
    });
    LayOutRows(rows, pieces);
    return !pieces.empty();
}

std::vector<std::vector<SR_Point>> SR_PolyLine::GetPieceOutlines(int height, int width)
{
    std::vector<std::vector<SR_Point>> outlines;
    if (m_firstRow >= height || m_lastRow < 0)
        return outlines;
    SR_Polygon piece(false, nullptr);
    ForPieces(height, width, piece, [&](SR_Polygon& poly) {
        if (poly.ReachesRows(height))
            outlines.push_back(poly.GetOutlines().at(0));
    });
    return outlines;
}

void SR_PolyLine::LayOutRows(SR_ScanLineContainer::Collector& rows, const std::vector<PieceRows>& pieces)
{
    int first = INT_MAX, end = INT_MIN;
    for (const PieceRows& p : pieces) {
        first = std::min(first, p.first);
        end = std::max(end, p.first + p.count);
    }
    if (first >= end)
        return;
    m_rowFirst = first;
    m_rowCount = end - first;
    // A piece's part of a row: its two counts, its crossings, its segments.
    std::pair<uint32_t, uint32_t>* counts = rows.rowCounts.data();
    auto bytes = [](std::pair<uint32_t, uint32_t> n) {
        return static_cast<uint32_t>(2 * sizeof(uint32_t) + sizeof(float) * n.first +
                                     sizeof(SR_PartialSegment) * n.second);
    };
    m_rowStart.assign(static_cast<size_t>(m_rowCount) + 1, 0);
    for (const PieceRows& p : pieces) {
        uint32_t* out = m_rowStart.data() + (p.first - first) + 1;
        const std::pair<uint32_t, uint32_t>* n = counts + p.offset;
        for (int i = 0; i < p.count; ++i)
            out[i] += bytes(n[i]);
    }
    for (size_t r = 0; r < static_cast<size_t>(m_rowCount); ++r)
        m_rowStart[r + 1] += m_rowStart[r];
    // Every byte is written below: the room is not emptied first.
    m_rowData = std::make_unique_for_overwrite<unsigned char[]>(m_rowStart.back());
    unsigned char* const data = m_rowData.get();
    // The pieces in order: within a row their parts follow the pieces'
    // order. Each piece's row gets its counts, and its counts become where
    // its next crossing and its next segment go.
    static thread_local std::vector<uint32_t> fill;
    fill.assign(m_rowStart.begin(), m_rowStart.end() - 1);
    for (const PieceRows& p : pieces) {
        uint32_t* rowFill = fill.data() + (p.first - first);
        std::pair<uint32_t, uint32_t>* n = counts + p.offset;
        for (int i = 0; i < p.count; ++i) {
            const uint32_t at = rowFill[i];
            const uint32_t c[2] = {n[i].first, n[i].second};
            std::memcpy(data + at, c, sizeof c);
            rowFill[i] = at + bytes(n[i]);
            const uint32_t crossingsAt = at + static_cast<uint32_t>(sizeof c);
            n[i] = {crossingsAt, crossingsAt + static_cast<uint32_t>(sizeof(float)) * c[0]};
        }
    }
    // Crossings and segments in the order they were entered.
    const std::pair<int, float>* pc = rows.crossings.data();
    for (size_t i = 0, nc = rows.crossingCount; i < nc; ++i) {
        uint32_t& at = counts[static_cast<size_t>(pc[i].first)].first;
        std::memcpy(data + at, &pc[i].second, sizeof(float));
        at += static_cast<uint32_t>(sizeof(float));
    }
    const std::pair<int, SR_PartialSegment>* pp = rows.partial.data();
    for (size_t i = 0, np = rows.partialCount; i < np; ++i) {
        uint32_t& at = counts[static_cast<size_t>(pp[i].first)].second;
        std::memcpy(data + at, &pp[i].second, sizeof(SR_PartialSegment));
        at += static_cast<uint32_t>(sizeof(SR_PartialSegment));
    }
    rows.crossingCount = 0;
    rows.partialCount = 0;
    // Each piece's row's crossings sorted, as a piece's own rows are.
    for (unsigned char *p = data, *e = data + m_rowStart.back(); p < e;) {
        uint32_t c[2];
        std::memcpy(c, p, sizeof c);
        float* crossings = reinterpret_cast<float*>(p + sizeof c);
        SR_ScanLineContainer::SortCrossings(crossings, crossings + c[0]);
        p += bytes({c[0], c[1]});
    }
}

void SR_PolyLine::CalcCoverage(SR_MaskLine& line, SR_Sampling* s) const
{
    if (!s)
        return;
    const int idx = s->GetRow() - m_rowFirst;
    if (idx < 0 || idx >= m_rowCount)
        return;
    const uint32_t* r = m_rowStart.data() + idx;
    const unsigned char* data = m_rowData.get();
    const unsigned char* p = data + r[0];
    const unsigned char* e = data + r[1];
    if (idx + 1 < m_rowCount) {
        // The next row's data, wanted after the other strokes' rows.
        // Every line of it: a row's pieces are read whole.
        const uintptr_t end = reinterpret_cast<uintptr_t>(data + r[2]);
        for (uintptr_t a = reinterpret_cast<uintptr_t>(e) & ~uintptr_t(63); a < end; a += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(a));
        __builtin_prefetch(r + 2);
    }
    // What each piece's own Shade does, from its part of the row: most
    // pieces' rows directly, the others through a view of their part.
    PendingReach pending;
    while (p < e) {
        uint32_t counts[2];
        std::memcpy(counts, p, sizeof counts);
        p += sizeof counts;
        const float* crossings = reinterpret_cast<const float*>(p);
        p += sizeof(float) * counts[0];
        const SR_PartialSegment* partial = reinterpret_cast<const SR_PartialSegment*>(p);
        p += sizeof(SR_PartialSegment) * counts[1];
        if (ShadeSeparateEdges(line, *s, crossings, counts[0], partial, counts[1], pending))
            continue;
        pending.Flush(line);
        SR_ScanLine l;
        l.View(crossings, counts[0], partial, counts[1]);
        l.Shade(line, s);
    }
    pending.Flush(line);
}
