#include "canvas/software/SR_Polygon.h"

#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Far enough outside any canvas, and room to add one without overflow.
constexpr double kRowLimit = 1073741824.0;
} // namespace

namespace {
// SR_RowOf, inlined where outline points are added.
inline int RowOf(double y)
{
    if (std::isnan(y))
        return -static_cast<int>(kRowLimit);
    const double f = std::floor(y);
    if (f <= -kRowLimit)
        return -static_cast<int>(kRowLimit);
    if (f >= kRowLimit)
        return static_cast<int>(kRowLimit);
    return static_cast<int>(f);
}
} // namespace

int SR_RowOf(double y) { return RowOf(y); }

namespace {
// SR_ClampedInt, inlined where edges are entered.
inline int ClampedInt(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}
} // namespace

int SR_ClampedInt(double v, int lo, int hi) { return ClampedInt(v, lo, hi); }

float SR_Vector::Length() const { return std::sqrt(x * x + y * y); }

void SR_Vector::Normalize()
{
    const float l = Length();
    if (l != 0.0f) {
        x /= l;
        y /= l;
    }
}

bool SR_DrawingObject::Prepare(int, int, const SR_Options&) { return true; }

// --- scan lines ---

SR_ScanLine& SR_ScanLine::operator=(const SR_ScanLine& o)
{
    if (this == &o)
        return *this;
    m_crossings = o.m_crossings;
    m_partial = o.m_partial;
    if (o.m_crossingData == o.m_crossings.data() && o.m_partialData == o.m_partial.data())
        ViewOwn();
    else
        View(o.m_crossingData, o.m_crossingCount, o.m_partialData, o.m_partialCount);
    return *this;
}

void SR_ScanLine::ViewOwn()
{
    View(m_crossings.data(), m_crossings.size(), m_partial.data(), m_partial.size());
}

void SR_ScanLine::View(const float* crossings, size_t crossingCount, const SR_PartialSegment* partial,
                       size_t partialCount)
{
    m_crossingData = crossings;
    m_crossingCount = crossingCount;
    m_partialData = partial;
    m_partialCount = partialCount;
}

void SR_ScanLine::AddTopIntersection(float x)
{
    m_crossings.insert(std::lower_bound(m_crossings.begin(), m_crossings.end(), x), x);
    ViewOwn();
}

void SR_ScanLine::AddPartialSegment(float x0, float x1, const SR_PartialSegmentInfo& info)
{
    m_partial.push_back(SR_PartialSegment{x0, x1, info});
    ViewOwn();
}

SR_ScanLineContainer::Collector& SR_ScanLineContainer::Local()
{
    static thread_local SR_ScanLineContainer::Collector collector;
    return collector;
}

void SR_ScanLineContainer::Collector::Grow(size_t n)
{
    if (crossings.size() - crossingCount < n)
        crossings.resize(std::max(2 * crossings.size(), crossingCount + n));
    if (partial.size() - partialCount < n)
        partial.resize(std::max(2 * partial.size(), partialCount + n));
}

SR_ScanLineContainer::SR_ScanLineContainer(int first, int count)
    : firstRow(first), rowCount(count), pending(Local())
{
    pending.crossingCount = 0;
    pending.partialCount = 0;
    pending.rowCounts.assign(static_cast<size_t>(count) + Collector::kRowCountRoom, {0u, 0u});
}

namespace {
// Places a polygon's collected crossings and segments in their rows (fill
// holds where each row's next ones go); with Bounds, widens the rows' bounds
// in starts by each and returns whether a crossing was not a number.
template <bool Bounds>
bool Scatter(const std::pair<int, float>* pc, size_t nc, const std::pair<int, SR_PartialSegment>* pp, size_t np,
             std::pair<uint32_t, uint32_t>* fill, float* out, SR_PartialSegment* outPartial,
             SR_ScanLineContainer::RowStart* st)
{
    bool nan = false;
    for (size_t i = 0; i < nc; ++i) {
        const size_t r = static_cast<size_t>(pc[i].first);
        const float x = pc[i].second;
        out[fill[r].first++] = x;
        // The crossings' bounds are taken once each row is sorted (see
        // SortRows); a row with one not a number has none.
        if (Bounds)
            nan |= std::isnan(x);
    }
    for (size_t i = 0; i < np; ++i) {
        const size_t r = static_cast<size_t>(pp[i].first);
        const SR_PartialSegment& seg = pp[i].second;
        outPartial[fill[r].second++] = seg;
        if (Bounds) {
            // No segment has an end not a number: an edge gives segments
            // only where its x are numbers (see AddEdge).
            st[r].lo = std::min(st[r].lo, seg.start);
            st[r].hi = std::max(st[r].hi, seg.end);
        }
    }
    return nan;
}

// Sorts each row's crossings (as SortCrossings, most rows' pair put in order
// without a jump: std::min and std::max pick as its swap does); with Bounds,
// widens the rows' bounds in st by their least and greatest crossing, which
// holds when no crossing is not a number.
template <bool Bounds> void SortRows(float* out, size_t rows, SR_ScanLineContainer::RowStart* st)
{
    float* b = out;
    for (size_t r = 0; r < rows; ++r) {
        float* const e = out + st[r + 1].crossing;
        const ptrdiff_t n = e - b;
        if (n == 2) {
            const float x0 = b[0], x1 = b[1];
            b[0] = std::min(x0, x1);
            b[1] = std::max(x1, x0);
        } else if (n > 2) {
            std::sort(b, e);
        }
        if (Bounds && n > 0) {
            st[r].lo = std::min(st[r].lo, b[0]);
            st[r].hi = std::max(st[r].hi, e[-1]);
        }
        b = e;
    }
}
} // namespace

void SR_ScanLineContainer::Freeze(bool withBounds)
{
    // A counting sort by row (the rows were counted as the entries came)
    // keeps each row's partial segments in the order the edges were
    // entered; crossings are then sorted within their row. The offsets,
    // segments and crossings share one block, not emptied first: every
    // byte of it is written here.
    const size_t rows = static_cast<size_t>(rowCount);
    const size_t nc = pending.crossingCount;
    const size_t np = pending.partialCount;
    const size_t startBytes = sizeof(RowStart) * (rows + 1);
    const size_t partialBytes = sizeof(SR_PartialSegment) * np;
    block = std::make_unique_for_overwrite<unsigned char[]>(startBytes + partialBytes + sizeof(float) * nc);
    starts = {reinterpret_cast<RowStart*>(block.get()), rows + 1};
    partial = {reinterpret_cast<SR_PartialSegment*>(block.get() + startBytes), np};
    crossings = {reinterpret_cast<float*>(block.get() + startBytes + partialBytes), nc};
    // The counts become the places where each row's next entries go; the
    // bounds start empty (the least and the greatest x of nothing).
    std::pair<uint32_t, uint32_t>* fill = pending.rowCounts.data();
    RowStart* st = starts.data();
    const float inf = std::numeric_limits<float>::infinity();
    uint32_t c = 0, s = 0;
    for (size_t r = 0; r < rows; ++r) {
        st[r] = RowStart{c, s, inf, -inf};
        const std::pair<uint32_t, uint32_t> n = fill[r];
        fill[r] = {c, s};
        c += n.first;
        s += n.second;
    }
    st[rows] = RowStart{c, s, inf, -inf};
    float* out = crossings.data();
    if (withBounds) {
        const bool nan =
            Scatter<true>(pending.crossings.data(), nc, pending.partial.data(), np, fill, out, partial.data(), st);
        SortRows<true>(out, rows, st);
        if (nan)
            NoteBounds();  // some row's bounds are not known: noted row by row
        hasBounds = true;
    } else {
        Scatter<false>(pending.crossings.data(), nc, pending.partial.data(), np, fill, out, partial.data(), st);
        SortRows<false>(out, rows, st);
    }
    pending.crossingCount = 0;
    pending.partialCount = 0;
}

namespace {
#if defined(__SSE2__)
// 16 bytes 0 then 16 bytes 0xFF: 16 bytes read from 16 - n keep the lanes from n on.
alignas(16) const unsigned char kLaneBytes[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                  0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif


// Bits first to first + count - 1.
inline unsigned RangeBits(int first, int count) { return ((1u << count) - 1u) << first; }


// The heights (16 - g, truncated) of count sub-columns from sub-column first
// of a pixel, g starting at g0 and growing by slope from one to the next in
// the order of the sub-column walk, so every value is the one it takes there.
// True when every one lies inside the row (g below 16 and 16 - g below 17):
// then heights holds them (0 elsewhere) and g has moved past the pixel. False
// leaves g as it was, for the walk that handles the edges leaving the row.
[[gnu::always_inline]] inline bool PixelHeights(float& g0, float slope, int first, int count, uint8_t heights[16])
{
#if defined(__AVX2__)
    // The lane-wise form the strokes use: the same heights, and the same
    // value past the pixel when the range reaches its last sub-column.
    return sr_mask::LaneHeightsAvx2(g0, slope, first, count, heights);
#elif defined(__SSE2__)
    // Lane j holds g after j steps of the walk, the value at sub-column
    // first + j: the same chain of additions for any first, so the lanes are
    // made without a jump that depends on it. Only lanes below count are
    // tested and kept; the heights are then moved over to sub-column first
    // (most pixels of a segment start at their first sub-column: nothing to
    // move, and the walk's value past the pixel is the one after 16 steps).
    float t[17];
    sr_mask::WalkValues(g0, slope, t);
    const __m128 sixteen = _mm_set1_ps(16.0f);
    const __m128 seventeen = _mm_set1_ps(17.0f);
    __m128i h[4];
    int outside = 0;
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        const __m128 v = _mm_setr_ps(t[4 * q], t[4 * q + 1], t[4 * q + 2], t[4 * q + 3]);
        const __m128 hv = _mm_sub_ps(sixteen, v);
        // !(g < 16) also holds for NaN.
        const __m128 bad = _mm_or_ps(_mm_cmpnlt_ps(v, sixteen), _mm_cmpnlt_ps(hv, seventeen));
        outside |= _mm_movemask_ps(bad) << (4 * q);
        h[q] = _mm_cvttps_epi32(hv);
    }
    if (outside & static_cast<int>(RangeBits(0, count)))
        return false;
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(h[0], h[1]), _mm_packs_epi32(h[2], h[3]));
    const __m128i drop = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneBytes + 16 - count));
    bytes = _mm_andnot_si128(drop, bytes);
    if (first == 0) {
        _mm_store_si128(reinterpret_cast<__m128i*>(heights), bytes);
        g0 = t[16];
        return true;
    }
    // The 16 bytes shifted up by first bytes, as two 64-bit halves with
    // selects (first + count <= 16: nothing is shifted out but zeros).
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
    const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
    const unsigned shift = 8u * static_cast<unsigned>(first);
    const unsigned within = shift & 63u;
    const uint64_t loShifted = lo << within;
    const uint64_t hiShifted = (hi << within) | ((lo >> 1) >> (63u - within));
    const bool wholeHalf = shift >= 64u;
    const uint64_t outLo = wholeHalf ? 0 : loShifted;
    const uint64_t outHi = wholeHalf ? loShifted : hiShifted;
    _mm_store_si128(reinterpret_cast<__m128i*>(heights),
                    _mm_set_epi64x(static_cast<long long>(outHi), static_cast<long long>(outLo)));
    // The walk's value past the pixel matters only when the range reaches
    // its last sub-column (otherwise the segment ends in this pixel).
    g0 = t[16 - first];
    return true;
#else
    return SR_EdgeHeightsBySubColumn(g0, slope, first, count, heights);
#endif
}

// Whether column c lies in one of the runs (sorted, apart).
bool InRuns(const std::vector<std::pair<int, int>>& runs, int c)
{
    auto it = std::upper_bound(runs.begin(), runs.end(), c,
                               [](int column, const std::pair<int, int>& r) { return column < r.first; });
    return it != runs.begin() && c <= std::prev(it)->second;
}
} // namespace

bool SR_EdgeHeights(float& g0, float slope, int first, int count, uint8_t heights[16])
{
    return PixelHeights(g0, slope, first, count, heights);
}

bool SR_ScanLine::DrawTopLine(SR_MaskLine& line, const SR_Sampling& s, std::vector<std::pair<int, int>>* runs) const
{
    const size_t n = m_crossingCount;
    if (n & 1)
        return false;
    bool insideRuns = false;
    if (runs)
        for (size_t i = 0; i < n; ++i)
            if (std::isnan(m_crossingData[i]))
                runs = nullptr;  // the spans may be out of order: all go through the line
    for (size_t i = 0; i < n; i += 2) {
        float r = m_crossingData[i + 1];
        int first, last;
        if (!SR_MarkSpanEnds(line, s, m_crossingData[i], r, first, last))
            continue;
        if (runs && first + 1 < last && (runs->empty() || runs->back().second < first + 1))
            runs->emplace_back(first + 1, last - 1);
        else {
            insideRuns |= runs && first + 1 < last;
            for (int c = s.NextOpen(first + 1, last - 1); c < last; c = s.NextOpen(c + 1, last - 1))
                line[c].SetFull();
        }
    }
    return insideRuns;
}

void SR_ScanLine::DrawSegments(SR_MaskLine& line, SR_Sampling& s, const std::vector<std::pair<int, int>>* runs) const
{
    if (m_partialCount == 0)
        return;
    SR_WideMaskLine& wide = s.GetWideMaskLine();
    const int row = line.GetRow();
    wide.Reset(row);
    const int width = line.GetWidth();
    const float fw = static_cast<float>(width);
    for (size_t n = 0; n < m_partialCount; ++n) {
        const SR_PartialSegment& seg = m_partialData[n];
        float x0 = seg.start < 0.0f ? 0.0f : seg.start;
        float x1 = std::min(seg.end, fw);
        if (x0 >= fw || x1 < 0.0f)
            continue;
        const int first = static_cast<int>(x0);
        int last = static_cast<int>(x1);
        if (last == width)
            last = width - 1;
        if (last < first)
            last = first;
        if (s.NextOpen(first, last) > last)
            continue;  // every pixel the edge crosses is full: its marks could not show
        wide.Touch(first, last);
        const SR_PartialSegmentInfo& info = seg.info;
        const int8_t step = info.direction < 0.0f ? -1 : 1;
        const int i0 = static_cast<int>(x0 * 16.0f);
        const int i1 = static_cast<int>(x1 * 16.0f);
        float g = (x0 * info.slope + info.intercept - static_cast<float>(row)) * 16.0f;
        // Sub-column by sub-column, a pixel at a time: the heights of the edge
        // below the row's top in the pixel's sub-columns, handed over together.
        SR_WalkEdge(i0, i1, g, info.slope, PixelHeights, [&](int column, const uint8_t* heights, unsigned marked) {
            wide.MarkHeights(column, heights, marked, step);
        });
    }
    if (wide.GetFirst() > wide.GetLast())
        return;
    // Columns of the range that no edge marked have all counters 0: combining
    // them would only turn their masks partial without changing a sample.
    line.Touch(wide.GetFirst(), wide.GetLast());
    // Most marked columns lie outside every run (edges bound the spans):
    // the runs' extent turns them away before the search.
    const bool haveRuns = runs && !runs->empty();
    const int runsFirst = haveRuns ? runs->front().first : 0;
    const int runsLast = haveRuns ? runs->back().second : -1;
    // A single run is its own extent: no search.
    const bool oneRun = haveRuns && runs->size() == 1;
    for (int c : wide.GetMarkedColumns()) {
        if (c >= runsFirst && c <= runsLast && (oneRun || InRuns(*runs, c)) && !s.GetSubPixel(c).mask.IsFull())
            line[c].SetFull();
        wide.CombineWithMask(c, line[c]);
    }
}

void SR_ScanLine::Coverage(SR_MaskLine& line, SR_Sampling& s) const
{
    DrawTopLine(line, s);
    DrawSegments(line, s);
    if (s.HasMasks())
        for (int c = line.GetFirst(); c <= line.GetLast(); ++c)
            s.ClipWithClippingPlane(c, line[c]);
}

namespace {
// The least and the greatest x of a row's crossings and segments; false when
// one is not a number. Inline: every polygon row asks it.
inline bool RowBounds(const float* crossings, size_t crossingCount, const SR_PartialSegment* partial,
                      size_t partialCount, float& lo, float& hi)
{
    // The columns spans and edges can reach lie between the least and the
    // greatest x of the row's crossings and segments.
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    for (size_t i = 0; i < crossingCount; ++i) {
        const float x = crossings[i];
        if (std::isnan(x))
            return false;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    for (size_t i = 0; i < partialCount; ++i) {
        const SR_PartialSegment& seg = partial[i];
        if (std::isnan(seg.start) || std::isnan(seg.end))
            return false;
        lo = std::min(lo, seg.start);
        hi = std::max(hi, seg.end);
    }
    return true;
}
} // namespace

bool SR_ScanLine::Bounds(float& lo, float& hi) const
{
    return RowBounds(m_crossingData, m_crossingCount, m_partialData, m_partialCount, lo, hi);
}

inline bool SR_ScanLine::Reach(int width, int& first, int& last) const
{
    float lo, hi;
    return RowBounds(m_crossingData, m_crossingCount, m_partialData, m_partialCount, lo, hi) &&
           ReachOf(lo, hi, width, first, last);
}

void SR_ScanLineContainer::NoteBounds()
{
    for (int r = 0; r < rowCount; ++r) {
        RowStart* rs = starts.data() + r;
        float lo, hi;
        if (!RowBounds(crossings.data() + rs[0].crossing, rs[1].crossing - rs[0].crossing,
                       partial.data() + rs[0].partial, rs[1].partial - rs[0].partial, lo, hi))
            lo = hi = std::numeric_limits<float>::quiet_NaN();
        rs->lo = lo;
        rs->hi = hi;
    }
    hasBounds = true;
}

bool SR_ScanLine::Hidden(const SR_Sampling& s) const
{
    int first, last;
    return Reach(s.GetWidth(), first, last) && s.NextOpen(first, last) > last;
}

void SR_ScanLine::Shade(SR_MaskLine& out, SR_Sampling* s) const
{
    if (!s)
        return;
    int reachFirst, reachLast;
    const bool known = Reach(s->GetWidth(), reachFirst, reachLast);
    if (known && s->NextOpen(reachFirst, reachLast) > reachLast)
        return;  // every pixel the row reaches is full
    // Where out keeps the ranges its pieces reach, a piece between them also
    // finds its masks empty.
    const bool fresh = known && !s->HasMasks() &&
                       (!out.IsTouched() || reachLast < out.GetFirst() || reachFirst > out.GetLast() ||
                        !out.ReachesMeet(reachFirst, reachLast));
    if (known)
        out.NoteReach(reachFirst, reachLast);
    else
        out.NoteUnknownReach();
    if (fresh) {
        // Nothing was added to out where this row reaches: its masks there
        // are empty, and drawing into them gives what adding the row's own
        // line would (the insides of spans are made full where a sample
        // can still show, as below).
        // The insides are made full before the edges are drawn: the edges
        // then combine with them as they would with a full mask made for
        // them, so the edges need not look the runs up, nor the insides
        // tell apart the columns edges mark.
        std::vector<std::pair<int, int>>& runs = s->GetRuns();
        runs.clear();
        DrawTopLine(out, *s, &runs);
        for (const std::pair<int, int>& run : runs)
            for (int c = run.first; c <= run.second; ++c)
                if (!s->GetSubPixel(c).mask.IsFull())
                    out[c].SetFull();
        DrawSegments(out, *s);
        return;
    }
    SR_MaskLine& line = s->GetMaskLine();
    line.Reset(out.GetRow());
    if (s->HasMasks()) {
        Coverage(line, *s);
        out.Add(line);
        return;
    }
    // The insides of spans are made full in out directly, where a sample can
    // still show, as adding a full line mask would.
    std::vector<std::pair<int, int>>& runs = s->GetRuns();
    runs.clear();
    const bool insideRuns = DrawTopLine(line, *s, &runs);
    DrawSegments(line, *s, &runs);
    if (!line.IsTouched())
        return;
    out.Touch(line.GetFirst(), line.GetLast());
    const SR_WideMaskLine& wide = s->GetWideMaskLine();
    const bool edges = m_partialCount > 0;  // the wide line's marks are this line's
    // Runs and the stretches between them in turn.
    int c0 = line.GetFirst();
    const int last = line.GetLast();
    auto fromLine = [&](int a, int b) {
        for (int c = a; c <= b; ++c)
            out[c].Add(line[c]);
    };
    for (const std::pair<int, int>& run : runs) {
        fromLine(c0, std::min(run.first - 1, last));
        for (int c = std::max(run.first, c0), b = std::min(run.second, last); c <= b; ++c) {
            if (edges && wide.IsMarked(c))
                out[c].Add(line[c]);
            else if (!s->GetSubPixel(c).mask.IsFull())
                out[c].SetFull();
        }
        c0 = std::max(c0, run.second + 1);
    }
    fromLine(c0, last);
    // Inside the runs only columns an edge marked were written: the rest
    // of the line is still empty and need not be emptied again.
    if (!insideRuns)
        line.ResetAround(runs, wide.GetMarkedColumns(), line.GetRow());
}

// --- polygons ---

SR_ShadedObject::~SR_ShadedObject() { delete m_shader; }

SR_Polygon::SR_Polygon(bool reverse, SR_Shader* shader) : SR_ShadedObject(shader), m_reverse(reverse) {}

SR_Polygon::~SR_Polygon() = default;

void SR_Polygon::OpenOutline() { m_outlines.emplace_back(); }

void SR_Polygon::Reserve(size_t points)
{
    if (m_outlines.empty())
        OpenOutline();
    m_outlines.back().reserve(m_outlines.back().size() + points);
}

void SR_Polygon::Add(float x, float y)
{
    if (m_outlines.empty())
        OpenOutline();
    WidenRows(RowOf(y));
    m_outlines.back().push_back(SR_Point(x, y));
}

void SR_Polygon::CloseOutline()
{
    if (m_outlines.empty())
        return;
    std::vector<SR_Point>& o = m_outlines.back();
    if (o.size() > 2 && o.back() == o.front()) {
        if (o.size() > 3)
            o.pop_back();
        else
            m_outlines.pop_back();
    } else if (o.size() <= 2) {
        m_outlines.pop_back();
    }
}

void SR_Polygon::Restart()
{
    m_outlines.resize(1);
    m_outlines.front().clear();
    m_firstRow = INT_MAX;
    m_lastRow = INT_MIN;
    m_edgeCount = 0;
    UnPrepare();
}

namespace {
bool eightRowsAtATime = true;
} // namespace

void SR_Polygon::SetEightRowsAtATime(bool on) { eightRowsAtATime = on; }

bool SR_Polygon::RowRange(int height, int& first, int& end) const
{
    if (m_firstRow >= height || static_cast<long long>(m_lastRow) + 1 < 0)
        return false;
    first = std::max(m_firstRow, 0);
    end = static_cast<int>(std::min<long long>(height, static_cast<long long>(m_lastRow) + 1));
    return first < end;
}

bool SR_Polygon::Prepare(int height, int width, const SR_Options& options)
{
    int first, end;
    if (!RowRange(height, first, end))
        return false;
    m_scanLines = nullptr;
    m_scanLineStore.reset();
    m_scanLines = &m_scanLineStore.emplace(first, end - first);
    FillScanLines(Rows{first, end, first, m_scanLines->pending}, static_cast<float>(width), options.edgeAntiAliasing);
    m_scanLines->Freeze(m_shader != nullptr);  // filled rows ask whether they can show (see Shade)
    return true;
}

bool SR_Polygon::Collect(int height, int width, const SR_Options& options, SR_ScanLineContainer::Collector& rows,
                         size_t offset, int& first, int& count)
{
    int end;
    if (!RowRange(height, first, end))
        return false;
    count = end - first;
    rows.ClearRows(offset, static_cast<size_t>(count));
    FillScanLines(Rows{first, end, first - static_cast<int>(offset), rows}, static_cast<float>(width),
                  options.edgeAntiAliasing);
    return true;
}

void SR_Polygon::UnPrepare()
{
    m_scanLines = nullptr;
    m_scanLineStore.reset();
}

[[gnu::always_inline]] inline void SR_Polygon::AddEdge(const SR_Point& p, const SR_Point& q, float width, bool antiAliasing, const Rows& rows)
{
    const int E = rows.end;
    const int base = rows.base;
    const float ymin = std::min(p.y, q.y), ymax = std::max(p.y, q.y);
    const float xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x);
    if (!(ymin < static_cast<float>(E) && ymax >= 0.0f))
        return;
    const int last = ClampedInt(ymax, 0, E - 1);
    int first = ymin < 0.0f ? 0 : ClampedInt(ymin, 0, E - 1);
    if (first < rows.first)
        first = rows.first;

    SR_ScanLineContainer::Collector& pend = rows.pend;
    if (p.x == q.x) {
        if (first > 0 || ymin >= 0.0f)
            ++first;
        if (first > last)
            return;
        pend.Reserve(static_cast<size_t>(last - first + 1));
        std::pair<int, float>* pc = pend.crossings.data() + pend.crossingCount;
        for (int k = first; k <= last; ++k) {
            *pc++ = {k - base, p.x};
            ++pend.rowCounts[static_cast<size_t>(k - base)].first;
        }
        pend.crossingCount = static_cast<size_t>(pc - pend.crossings.data());
        return;
    }
    if (p.y != q.y) {
        const SR_Segment seg{&p, &q};
        const float m = seg.M();
        const float b = seg.B();
        const SR_PartialSegmentInfo info{q.x > p.x ? 1.0f : -1.0f, m, b};
        if (first > last)
            return;
        // At most one crossing and one segment per row: room for them all
        // (and eight more, written over by eight rows at a time), written
        // through plain pointers.
        pend.Reserve(static_cast<size_t>(last - first + 1) + 8);
        std::pair<int, float>* pc = pend.crossings.data() + pend.crossingCount;
        std::pair<int, SR_PartialSegment>* pp = pend.partial.data() + pend.partialCount;
        std::pair<uint32_t, uint32_t>* counts = pend.rowCounts.data();
        // The same quotient in every row.
        const float across = 1.0f / m;
        bool used = false;
        int k = first;
#if defined(__AVX2__)
        if (antiAliasing && eightRowsAtATime) {
            // Eight rows at a time, lane by lane the very operations of the
            // loop below (the same bits); what each row enters is then
            // written out as the loop would.
            const __m256 vb = _mm256_set1_ps(b), vm = _mm256_set1_ps(m), vacross = _mm256_set1_ps(across);
            const __m256 vymin = _mm256_set1_ps(ymin), vwidth = _mm256_set1_ps(width);
            const __m256 vxmin = _mm256_set1_ps(xmin), vxmax = _mm256_set1_ps(xmax);
            const __m256 zero = _mm256_setzero_ps();
            const __m256d least = _mm256_set1_pd(0.01);
            const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            const __m256 vdir = _mm256_set1_ps(info.direction);
            for (; k <= last; k += 8) {
                // The edge's last rows may fill part of the eight: the lanes
                // past them enter nothing.
                const int n = std::min(8, last + 1 - k);
                const unsigned valid = (1u << n) - 1u;
                const __m256i rowsOf = _mm256_add_epi32(_mm256_set1_epi32(k - base), lanes);
                const __m256 fk = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k), lanes));
                const __m256 w = _mm256_div_ps(_mm256_sub_ps(fk, vb), vm);
                const __m256 crossed =
                    _mm256_and_ps(_mm256_cmp_ps(vymin, fk, _CMP_LT_OQ),
                                  _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes)));
                const __m256 w2 = _mm256_add_ps(w, vacross);
                const __m256 swap = _mm256_cmp_ps(w2, w, _CMP_LT_OQ);
                const __m256 lo = _mm256_blendv_ps(w, w2, swap);
                const __m256 hi = _mm256_blendv_ps(w2, w, swap);
                const __m256 inside = _mm256_and_ps(
                    _mm256_and_ps(_mm256_cmp_ps(vwidth, lo, _CMP_GE_OQ), _mm256_cmp_ps(hi, zero, _CMP_GT_OQ)),
                    _mm256_cmp_ps(hi, lo, _CMP_NEQ_UQ));
                // std::max(xmin, lo) and std::min(xmax, hi), operand order kept.
                const __m256 x0 = _mm256_max_ps(lo, vxmin);
                const __m256 x1 = _mm256_min_ps(hi, vxmax);
                const __m256d d0 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x1)),
                                                 _mm256_cvtps_pd(_mm256_castps256_ps128(x0)));
                const __m256d d1 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x1, 1)),
                                                 _mm256_cvtps_pd(_mm256_extractf128_ps(x0, 1)));
                const unsigned wide = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(d0, least, _CMP_GT_OQ))) |
                                      static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(d1, least, _CMP_GT_OQ)))
                                          << 4;
                const unsigned seg = static_cast<unsigned>(_mm256_movemask_ps(inside)) & wide & valid;
                const unsigned cross = static_cast<unsigned>(_mm256_movemask_ps(crossed));
                // The rows' counts: one more crossing and one more segment
                // where the row enters them (the lanes past the edge add 0,
                // within the room the counts keep past the last row).
                const __m256 segMask = _mm256_castsi256_ps(
                    _mm256_sllv_epi32(_mm256_set1_epi32(static_cast<int>(seg)), _mm256_sub_epi32(_mm256_set1_epi32(31), lanes)));
                const __m256 segLanes = _mm256_castsi256_ps(_mm256_srai_epi32(_mm256_castps_si256(segMask), 31));
                const __m256 cLo = _mm256_unpacklo_ps(crossed, segLanes), cHi = _mm256_unpackhi_ps(crossed, segLanes);
                __m256i* const cnt = reinterpret_cast<__m256i*>(counts + (k - base));
                _mm256_storeu_si256(cnt, _mm256_sub_epi32(_mm256_loadu_si256(cnt),
                                                          _mm256_castps_si256(_mm256_permute2f128_ps(cLo, cHi, 0x20))));
                _mm256_storeu_si256(cnt + 1, _mm256_sub_epi32(_mm256_loadu_si256(cnt + 1),
                                                              _mm256_castps_si256(_mm256_permute2f128_ps(cLo, cHi, 0x31))));
                const __m256 rowsPs = _mm256_castsi256_ps(rowsOf);
                // The crossings, as (row, x) pairs. The rows crossed run on
                // from the first (or from the second): moved to the front,
                // all eight pairs are written (the room has eight more) and
                // those of the rows crossed kept.
                if (cross) {
                    const unsigned from = static_cast<unsigned>(__builtin_ctz(cross));
                    const unsigned run = cross >> from;
                    if ((run & (run + 1u)) == 0) {
                        const __m256i to = _mm256_add_epi32(lanes, _mm256_set1_epi32(static_cast<int>(from)));
                        const __m256 r = _mm256_permutevar8x32_ps(rowsPs, to);
                        const __m256 x = _mm256_permutevar8x32_ps(w, to);
                        const __m256 pLo = _mm256_unpacklo_ps(r, x), pHi = _mm256_unpackhi_ps(r, x);
                        float* out = reinterpret_cast<float*>(pc);
                        _mm256_storeu_ps(out, _mm256_permute2f128_ps(pLo, pHi, 0x20));
                        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(pLo, pHi, 0x31));
                        pc += __builtin_popcount(run);
                    } else {
                        alignas(32) float ws[8];
                        _mm256_store_ps(ws, w);
                        for (int j = 0; j < n; ++j)
                            if (cross >> j & 1u)
                                *pc++ = {k - base + j, ws[j]};
                    }
                }
                // The segments likewise: each a (row, x0, x1, direction)
                // then (slope, intercept).
                if (seg) {
                    used = true;
                    const unsigned from = static_cast<unsigned>(__builtin_ctz(seg));
                    const unsigned run = seg >> from;
                    if ((run & (run + 1u)) == 0) {
                        const __m256i to = _mm256_add_epi32(lanes, _mm256_set1_epi32(static_cast<int>(from)));
                        const __m256 r = _mm256_permutevar8x32_ps(rowsPs, to);
                        const __m256 s0 = _mm256_permutevar8x32_ps(x0, to);
                        const __m256 s1 = _mm256_permutevar8x32_ps(x1, to);
                        const __m256 t0 = _mm256_unpacklo_ps(r, s0), t0h = _mm256_unpackhi_ps(r, s0);
                        const __m256 t1 = _mm256_unpacklo_ps(s1, vdir), t1h = _mm256_unpackhi_ps(s1, vdir);
                        // Records j and j + 4 in the halves of head[j].
                        const __m256 head[4] = {_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)),
                                                _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
                                                _mm256_shuffle_ps(t0h, t1h, _MM_SHUFFLE(1, 0, 1, 0)),
                                                _mm256_shuffle_ps(t0h, t1h, _MM_SHUFFLE(3, 2, 3, 2))};
                        const float tail[2] = {info.slope, info.intercept};
                        unsigned char* out = reinterpret_cast<unsigned char*>(pp);
                        constexpr size_t kRecord = sizeof(*pp);
                        static_assert(sizeof(*pp) == 24, "row, x0, x1, direction, slope, intercept");
                        for (int j = 0; j < 4; ++j) {
                            _mm_storeu_ps(reinterpret_cast<float*>(out + kRecord * j), _mm256_castps256_ps128(head[j]));
                            _mm_storeu_ps(reinterpret_cast<float*>(out + kRecord * (j + 4)),
                                          _mm256_extractf128_ps(head[j], 1));
                        }
                        for (int j = 0; j < 8; ++j)
                            std::memcpy(out + kRecord * j + 16, tail, sizeof tail);
                        pp += __builtin_popcount(run);
                    } else {
                        alignas(32) float lo8[8], hi8[8];
                        _mm256_store_ps(lo8, x0);
                        _mm256_store_ps(hi8, x1);
                        for (int j = 0; j < n; ++j) {
                            *pp = {k - base + j, SR_PartialSegment{lo8[j], hi8[j], info}};
                            pp += seg >> j & 1u;
                        }
                    }
                }
            }
        }
#endif
        for (; k <= last; ++k) {
            const float fk = static_cast<float>(k);
            float w = (fk - b) / m;
            const size_t row = static_cast<size_t>(k - base);
            if (ymin < fk) {
                *pc++ = {k - base, w};
                ++counts[row].first;
            }
            if (!antiAliasing)
                continue;
            float w2 = w + across;
            if (w2 < w)
                std::swap(w, w2);
            if (!(width >= w && w2 > 0.0f && w2 != w))
                continue;
            const float x0 = std::max(xmin, w);
            const float x1 = std::min(xmax, w2);
            if (static_cast<double>(x1) - static_cast<double>(x0) > 0.01) {
                *pp++ = {k - base, SR_PartialSegment{x0, x1, info}};
                ++counts[row].second;
                used = true;
            }
        }
        pend.crossingCount = static_cast<size_t>(pc - pend.crossings.data());
        pend.partialCount = static_cast<size_t>(pp - pend.partial.data());
        if (used)
            ++m_edgeCount;
        return;
    }
    if (antiAliasing && width >= xmin && xmax >= 0.0f &&
        static_cast<double>(xmax) - static_cast<double>(xmin) > 0.01) {
        ++m_edgeCount;
        const SR_PartialSegmentInfo info{q.x > p.x ? 1.0f : -1.0f, 0.0f, p.y};
        pend.Reserve(1);
        pend.partial[pend.partialCount++] = {first - base, SR_PartialSegment{xmin, xmax, info}};
        ++pend.rowCounts[static_cast<size_t>(first - base)].second;
    }
}

void SR_Polygon::FillScanLines(const Rows& rows, float width, bool antiAliasing)
{
    // One call site, so that the edge's code is inlined once: most edges
    // span a few rows, and the call and its setup would weigh on each.
    const bool reverse = m_reverse;
    for (const std::vector<SR_Point>& o : m_outlines) {
        const size_t n = o.size();
        if (n == 0)
            continue;
        const SR_Point* p = o.data();
        const SR_Point* const end = p + n;
        for (; p != end; ++p) {
            const SR_Point* q = p + 1 == end ? o.data() : p + 1;
            AddEdge(reverse ? *q : *p, reverse ? *p : *q, width, antiAliasing, rows);
        }
    }
}

void SR_Polygon::Shade(SR_MaskLine& m, SR_Sampling* s) const
{
    if (!m_scanLines)
        return;
    const int idx = m.GetRow() - m_scanLines->firstRow;
    if (idx < 0 || idx >= m_scanLines->rowCount)
        return;
    m_scanLines->Prefetch(idx + 1);
    m_scanLines->Line(idx).Shade(m, s);
}

namespace {
// What a polygon row covers, once its line is drawn: the pixels still open
// inside its runs (whole) and those of the line with samples.
struct Covered {
    SR_Sampling& s;
    SR_MaskLine& line;
    const std::vector<std::pair<int, int>>& runs;
    const SR_WideMaskLine& wide;
    bool edges;  // the wide line's marks are this row's
};

// Calls take(c, whole) for the pixels still open that a row covers, left to
// right, runs and the stretches between them in turn: whole for the inside
// of a span (a full mask), else the line's mask at c holds the pixel's
// coverage (a pixel whose mask has no sample is passed over: a hidden pixel
// needs no colour). Pixels already full take nothing more.
// takeRun(a, b) stands for take(c, true) at the open pixels from a to b.
// (Lambdas here are marked inline with __attribute__: GCC drops the
// [[gnu::always_inline]] spelling on a lambda.)
template <class F, class R> [[gnu::always_inline]] inline void ForCovered(const Covered& p, F&& take, R&& takeRun)
{
    const SR_MaskLine& line = p.line;
    auto fromLine = [&](int c) __attribute__((always_inline)) {
        const SR_SamplingMask& m = line[c];
        if (!m.IsEmpty() && !m.HasNoBit())
            take(c, false);
    };
    // The row's few marked columns (an edge crosses them) are looked
    // through once per run rather than each column asked.
    const std::vector<int>& marked = p.wide.GetMarkedColumns();
    int c0 = line.GetFirst();
    const int last = line.GetLast();
    for (const std::pair<int, int>& run : p.runs) {
        p.s.ForOpen(c0, std::min(run.first - 1, last), fromLine);
        const int a = std::max(run.first, c0), b = std::min(run.second, last);
        if (p.edges && marked.size() > 64) {
            p.s.ForOpen(a, b, [&](int c) __attribute__((always_inline)) {
                if (p.wide.IsMarked(c))
                    fromLine(c);
                else
                    take(c, true);
            });
        } else {
            // The marked columns inside the run, in order, split it: the
            // stretches between them still go whole, a stretch at a time.
            int inRun[64];
            int n = 0;
            if (p.edges) {
                for (int c : marked) {
                    if (c < a || c > b)
                        continue;
                    int i = n++;
                    for (; i > 0 && inRun[i - 1] > c; --i)
                        inRun[i] = inRun[i - 1];
                    inRun[i] = c;
                }
            }
            for (int i = 0, from = a;; ++i) {
                const int c = i < n ? inRun[i] : b + 1;
                takeRun(from, c - 1);
                if (i == n)
                    break;
                p.s.ForOpen(c, c, fromLine);
                from = c + 1;
            }
        }
        c0 = std::max(c0, run.second + 1);
    }
    p.s.ForOpen(c0, last, fromLine);
}

template <class F> [[gnu::always_inline]] inline void ForCovered(const Covered& p, F&& take)
{
    // A run's open pixels, a stretch of neighbours at a time: within one the
    // column only steps on (the open bits of a word are read before its
    // adds, as ForOpen reads them).
    ForCovered(p, take, [&](int a, int b) __attribute__((always_inline)) {
        if (a > b)
            return;
        for (int k = a >> 6; k <= b >> 6; ++k) {
            for (uint64_t open = p.s.OpenBits(k, a, b); open;) {
                const int lo = __builtin_ctzll(open);
                const uint64_t after = ~(open >> lo);
                const int end = after ? lo + __builtin_ctzll(after) : 64;
                open = end == 64 ? 0 : open & (~uint64_t(0) << end);
                for (int c = (k << 6) + lo, stop = (k << 6) + end; c < stop; ++c)
                    take(c, true);
            }
        }
    });
}

// AddNoAlpha of a covered pixel, whole or with the line's mask there (left
// for the line's reset to empty).
[[gnu::always_inline]] inline void AddOpaquePixel(SR_Sampling& s, int c, bool whole, SR_SamplingMask& m,
                                                  const SR_Colour& colour)
{
#if defined(__SSE2__)
    s.AddNoAlphaQuick(c, whole, m, colour);
#else
    if (whole)
        m.SetFull();
    s.AddNoAlpha(c, m, colour);
#endif
}

// Adds the covered pixels in one translucent colour (alpha between 0 and 1)
// as fragments. (A function of its own: inlined, it would keep the
// compiler from inlining the screen-door loop.)
[[gnu::noinline]] void AddConstantFragments(const Covered& p, const SR_Colour& given)
{
    // A copy of its own: the adds' stores cannot reach it, so what is made
    // of it is made once, not again at every pixel.
    const SR_Colour colour = given;
    SR_Sampling& s = p.s;
    SR_MaskLine& line = p.line;
    SR_SamplingMask full;
    ForCovered(
        p,
        [&](int c, bool whole) __attribute__((always_inline)) {
            if (whole)
                full.SetFull();
            s.AddFragment(c, whole ? full : line[c], colour);
        },
        [&](int a, int b) __attribute__((always_inline)) { s.FillFragments(a, b, colour); });
}

// Adds the covered pixels in one colour.
template <bool Translucent> [[gnu::noinline]] void AddConstant(const Covered& p, const SR_Colour& colour)
{
    SR_Sampling& s = p.s;
    SR_MaskLine& line = p.line;
#if defined(__SSE2__)
    if (Translucent && colour.alpha > 0.0f && colour.alpha < 1.0f && s.CanAddScreenDoor()) {
        // Screen door: one thinning level for the whole row.
        const int level = SR_SamplingMask::ThinningLevel(colour.alpha);
        const uint16_t* thin = SR_SamplingMask::ThinningRows(level);
        ForCovered(p, [&](int c, bool whole) __attribute__((always_inline)) {
            s.AddScreenDoor(c, whole, line[c], colour, thin, level);
        });
        return;
    }
#endif
    if (Translucent && colour.alpha > 0.0f && colour.alpha < 1.0f && s.CanAddFragment()) {
        AddConstantFragments(p, colour);
        return;
    }
    SR_SamplingMask full;
    auto take = [&](int c, bool whole) __attribute__((always_inline)) {
        if (whole)
            full.SetFull();
        SR_SamplingMask& m = whole ? full : line[c];
        if (Translucent)
            s.AddWithAlpha(c, m, colour);
        else
            AddOpaquePixel(s, c, whole, m, colour);
    };
    if (Translucent)
        ForCovered(p, take);
    else
        ForCovered(p, take, [&](int a, int b) __attribute__((always_inline)) { s.FillOpaque(a, b, colour); });
}

// Shades a batch of n pixels of the row and adds them in order: pixel i at
// columns[i] with a full mask when bit i of whole is set, else with the
// line's mask there.
template <bool Translucent>
[[gnu::noinline]] void AddColumns(SR_Sampling& s, SR_MaskLine& line, const SR_Shader& shader, const int* columns,
                                  int n, uint64_t whole)
{
    SR_Colour* colours = s.GetColourBatch();
    shader.ShadeColumns(columns, n, s.GetRow(), colours);
    SR_SamplingMask full;
    // add(c, inside, mask, colour) for the batch's pixels in order, a
    // stretch of pixels inside (inside a constant true) or on edges at a
    // time. An inside pixel's mask is a full one, set afresh for each (an
    // add may clip it) where the add reads it.
    auto each = [&](auto&& add) __attribute__((always_inline)) {
        for (int i = 0; i < n;) {
            const uint64_t rest = whole >> i;  // i < n <= 64
            const int insideEnd = ~rest ? std::min(n, i + __builtin_ctzll(~rest)) : n;
            for (; i < insideEnd; ++i)
                add(columns[i], std::true_type(), full, colours[i]);
            const uint64_t next = insideEnd < 64 ? whole >> insideEnd : 0;
            const int edgeEnd = next ? std::min(n, insideEnd + __builtin_ctzll(next)) : n;
            for (; i < edgeEnd; ++i)
                add(columns[i], std::false_type(), line[columns[i]], colours[i]);
        }
    };
    // A loop for each kind of translucent add, so that none pays for the
    // others' tests.
#if defined(__SSE2__)
    if (Translucent && s.CanAddScreenDoor()) {
        const uint16_t* thin0 = SR_SamplingMask::ThinningRows(0);
        each([&](int c, auto inside, SR_SamplingMask& m, const SR_Colour& colour) __attribute__((always_inline)) {
            if (colour.alpha > 0.0f && colour.alpha < 1.0f) {
                const int level = SR_SamplingMask::ThinningLevel(colour.alpha);
                s.AddScreenDoor(c, inside, m, colour, thin0 + SR_SamplingMask::kThinningLevelStride * level, level);
            } else if (colour.alpha >= 1.0f) {
                AddOpaquePixel(s, c, inside, m, colour);
            } else {
                if (inside)
                    m.SetFull();
                s.AddWithAlpha(c, m, colour);
            }
        });
        return;
    }
#endif
    if (Translucent && s.CanAddFragment()) {
        each([&](int c, auto inside, SR_SamplingMask& m, const SR_Colour& colour) __attribute__((always_inline)) {
            if (inside)
                m.SetFull();
            if (colour.alpha > 0.0f && colour.alpha < 1.0f)
                s.AddFragment(c, m, colour);
            else if (colour.alpha >= 1.0f)
                AddOpaquePixel(s, c, inside, m, colour);
            else
                s.AddWithAlpha(c, m, colour);
        });
        return;
    }
    each([&](int c, auto inside, SR_SamplingMask& m, const SR_Colour& colour) __attribute__((always_inline)) {
        if (Translucent) {
            if (inside)
                m.SetFull();
            s.AddWithAlpha(c, m, colour);
        } else {
            AddOpaquePixel(s, c, inside, m, colour);
        }
    });
}

// Adds the covered pixels in the shader's colours, a batch of pixels at a
// time (adding a pixel changes only its own sub-pixel, and colours do not
// depend on what was added).
[[gnu::noinline]] void AddShaded(const Covered& p, const SR_Shader& shader)
{
    auto add = shader.MayProduceAlpha() ? AddColumns<true> : AddColumns<false>;
    constexpr int kBatch = SR_Sampling::kColourBatch;
    static_assert(kBatch <= 64, "a batch's pixels are bits of one word");
    int columns[kBatch + 3];  // room for a run's last four columns written at once
    uint64_t whole = 0;  // bit i: pixel i of the batch lies inside a span
    int n = 0;
    auto take = [&](int c, bool inside) __attribute__((always_inline)) {
        columns[n] = c;
        whole |= static_cast<uint64_t>(inside) << n;
        if (++n == kBatch) {
            add(p.s, p.line, shader, columns, n, whole);
            n = 0;
            whole = 0;
        }
    };
    // The open pixels of a run, all inside, join the batch a word of the
    // full bits at a time, in the same order.
    auto takeRun = [&](int a, int b) __attribute__((always_inline)) {
        if (a > b)
            return;
        for (int k = a >> 6; k <= b >> 6; ++k) {
            uint64_t open = p.s.OpenBits(k, a, b);
            while (open) {
                // The lowest stretch of open pixels (a run is cut only where
                // something in front already filled pixels): its columns are
                // written four at a time.
                const int n0 = n;
                const int low = __builtin_ctzll(open);
                const uint64_t gaps = ~(open >> low);
                const int count = std::min(gaps ? __builtin_ctzll(gaps) : 64, kBatch - n);
                const int first = (k << 6) + low;
#if defined(__SSE2__)
                const __m128i step = _mm_set1_epi32(4);
                __m128i v = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
                for (int i = 0; i < count; i += 4) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + n + i), v);
                    v = _mm_add_epi32(v, step);
                }
#else
                for (int i = 0; i < count; ++i)
                    columns[n + i] = first + i;
#endif
                n += count;
                const int next = low + count;
                open = next >= 64 ? 0 : open & (~uint64_t(0) << next);
                const uint64_t upTo = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
                whole |= upTo & ~((uint64_t(1) << n0) - 1);
                if (n == kBatch) {
                    add(p.s, p.line, shader, columns, n, whole);
                    n = 0;
                    whole = 0;
                }
            }
        }
    };
    ForCovered(p, take, takeRun);
    if (n)
        add(p.s, p.line, shader, columns, n, whole);
}
} // namespace

void SR_ScanLine::Shade(SR_Sampling& s, SR_Shader& shader) const
{
    if (Hidden(s))
        return;  // every pixel the row reaches is full: nothing can show
    ShadeShown(s, shader);
}

void SR_ScanLine::ShadeShown(SR_Sampling& s, SR_Shader& shader) const
{
    SR_MaskLine& line = s.GetMaskLine();
    line.Reset(s.GetRow());
    auto drawn = [&](int c) {
        const SR_SamplingMask& m = line[c];
        return !m.IsEmpty() && !m.HasNoBit();
    };
    if (s.IsAntiAliasing() && !s.HasMasks()) {
        // Nothing changes the coverage afterwards: the insides of spans go
        // to the sampling row as full masks straight away, without passing
        // through the line.
        std::vector<std::pair<int, int>>& runs = s.GetRuns();
        runs.clear();
        const bool insideRuns = DrawTopLine(line, s, &runs);
        DrawSegments(line, s, &runs);
        if (!line.IsTouched())
            return;
        const SR_WideMaskLine& wide = s.GetWideMaskLine();
        const bool edges = m_partialCount > 0;  // the wide line's marks are this line's
        const Covered covered{s, line, runs, wide, edges};
        // Most rows are of plain colours: theirs is read without the calls
        // (a shader of that very class neither locks nor shades otherwise).
        const bool plain = typeid(shader) == typeid(SR_ConstantShader);
        if (plain || shader.IsConstant()) {
            SR_Colour colour;
            if (plain) {
                colour = static_cast<const SR_ConstantShader&>(shader).GetColour();
            } else {
                shader.Lock();
                shader.Shade(GR_Point2d(0.0, 0.0), colour);
                shader.Unlock();
            }
            if (colour.alpha >= 1.0f)
                AddConstant<false>(covered, colour);
            else
                AddConstant<true>(covered, colour);
        } else {
            std::unique_lock<std::mutex> serial;
            if (!shader.IsThreadSafe())
                serial = std::unique_lock<std::mutex>(SR_Shader::SerialMutex());
            shader.Lock();
            AddShaded(covered, shader);
            shader.Unlock();
        }
        // Inside the runs only columns an edge marked were written: the rest
        // of the line is still empty and need not be emptied again.
        if (!insideRuns)
            line.ResetAround(runs, wide.GetMarkedColumns(), line.GetRow());
        return;
    }
    Coverage(line, s);
    if (!s.IsAntiAliasing())
        line.Threshold(0.5f);
    if (!line.IsTouched())
        return;
    if (shader.IsConstant()) {
        SR_Colour colour;
        shader.Lock();
        shader.Shade(GR_Point2d(0.0, 0.0), colour);
        shader.Unlock();
        const bool opaque = colour.alpha >= 1.0f;
        const int lastColumn = line.GetLast();
        for (int c = s.NextOpen(line.GetFirst(), lastColumn); c <= lastColumn; c = s.NextOpen(c + 1, lastColumn)) {
            if (!drawn(c))
                continue;
            if (opaque)
                s.AddNoAlpha(c, line[c], colour);
            else
                s.AddWithAlpha(c, line[c], colour);
        }
        return;
    }
    const double row = s.GetRow();
    const bool alpha = shader.MayProduceAlpha();
    std::unique_lock<std::mutex> serial;
    if (!shader.IsThreadSafe())
        serial = std::unique_lock<std::mutex>(SR_Shader::SerialMutex());
    shader.Lock();
    const int lastColumn = line.GetLast();
    for (int c = s.NextOpen(line.GetFirst(), lastColumn); c <= lastColumn; c = s.NextOpen(c + 1, lastColumn)) {
        if (!drawn(c))
            continue;  // a hidden pixel needs no colour
        SR_Colour colour;
        shader.Shade(GR_Point2d(c, row), colour);
        if (alpha)
            s.AddWithAlpha(c, line[c], colour);
        else
            s.AddNoAlpha(c, line[c], colour);
    }
    shader.Unlock();
}

