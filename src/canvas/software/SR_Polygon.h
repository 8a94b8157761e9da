#pragma once

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Sampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SR_MaskLine;
class SR_Sampling;
class SR_Shader;

struct SR_Point {
    float x = 0.0f;
    float y = 0.0f;
    SR_Point() = default;
    SR_Point(float px, float py) : x(px), y(py) {}
    bool operator==(const SR_Point& o) const { return x == o.x && y == o.y; }
};

struct SR_Vector {
    float x = 0.0f;
    float y = 0.0f;
    SR_Vector() = default;
    SR_Vector(float px, float py) : x(px), y(py) {}
    float Length() const;
    void Normalize();
    SR_Vector operator-() const { return SR_Vector(-x, -y); }
};

inline SR_Point operator+(const SR_Point& p, const SR_Vector& v) { return SR_Point(p.x + v.x, p.y + v.y); }
inline SR_Point operator-(const SR_Point& p, const SR_Vector& v) { return SR_Point(p.x - v.x, p.y - v.y); }

// The row of a y coordinate: its floor, clamped so that far-off geometry never
// reaches an undefined float-to-int conversion (NaN counts as the smallest row).
int SR_RowOf(double y);
// The integer part of a value, clamped to [lo, hi] before the conversion.
int SR_ClampedInt(double v, int lo, int hi);

// The heights (16 - g, truncated) an edge leaves in count sub-columns from
// sub-column first of a pixel, g starting at g0 and growing by slope from one
// sub-column to the next; false when some g leaves the row (g not below 16,
// or 16 - g not below 17). On true, heights holds them (0 elsewhere) and g0
// the walk's value past the pixel. SR_EdgeHeights is the one the scan
// conversion uses; SR_EdgeHeightsBySubColumn walks one sub-column at a time
// and is its definition (they agree on g0 when the range reaches sub-column 15).
// heights is 16-byte aligned.
bool SR_EdgeHeights(float& g0, float slope, int first, int count, uint8_t heights[16]);
inline bool SR_EdgeHeightsBySubColumn(float& g0, float slope, int first, int count, uint8_t heights[16])
{
    std::memset(heights, 0, 16);
    float g = g0;
    for (int k = first; k < first + count; ++k) {
        const float hv = 16.0f - g;
        if (!(g < 16.0f) || !(hv < 17.0f))
            return false;
        heights[k] = static_cast<uint8_t>(static_cast<int>(hv));
        g += slope;
    }
    g0 = g;
    return true;
}

// Walks an edge over the sub-columns i0 to i1 - 1 of a row (sub-column i in
// pixel i / 16), g its value at i0, pixel by pixel: pixelHeights (as
// SR_EdgeHeights) takes a pixel whole where the edge stays inside the row;
// elsewhere the steps go one sub-column at a time, an edge below the row
// marking nothing and one reaching the row's bottom marking 1 and going on
// from 15. mark(column, heights, marked) takes each pixel's heights (bit k
// of marked: sub-column k marked; never 0).
template <class Heights, class Mark>
[[gnu::always_inline]] inline void SR_WalkEdge(int i0, int i1, float g, float slope, Heights&& pixelHeights,
                                               Mark&& mark)
{
    for (int i = i0; i < i1;) {
        const int column = i >> 4;
        const int end = std::min(i1, (column + 1) * 16);
        const int first = i & 15, count = end - i;
        const unsigned range = ((1u << count) - 1u) << first;
        alignas(16) uint8_t heights[16];
        // A walk starting at or below the row's bottom cannot be taken
        // whole: it goes to the steps below at once.
        if (!(g >= 16.0f) && pixelHeights(g, slope, first, count, heights)) {
            // The edge stays inside the row over the whole pixel.
            mark(column, heights, range);
            i = end;
            continue;
        }
        const float hv0 = 16.0f - g;
        if (!std::isnan(hv0) && !(hv0 <= -1.0f) && g >= 16.0f) {
            // The walk starts a hair below the row (rounding at the row's
            // bottom edge): its first sub-column counts 1 and the walk goes
            // on from 15, as below.
            float g2 = 15.0f + slope;
            bool done = count == 1;
            if (done)
                std::memset(heights, 0, sizeof heights);
            else
                done = pixelHeights(g2, slope, first + 1, count - 1, heights);
            if (done) {
                heights[first] = 1;
                mark(column, heights, range);
                g = g2;
                i = end;
                continue;
            }
        }
        std::memset(heights, 0, sizeof heights);
        unsigned marked = 0;
        for (; i < end; ++i, g += slope) {
            const float hv = 16.0f - g;
            if (std::isnan(hv) || hv <= -1.0f)
                continue;  // the edge lies below the row
            int h;
            if (g >= 16.0f) {
                h = 1;
                g = 15.0f;
            } else if (hv >= 17.0f) {
                continue;  // the edge lies above the row
            } else {
                h = static_cast<int>(hv);
            }
            heights[i & 15] = static_cast<uint8_t>(h);
            marked |= 1u << (i & 15);
        }
        if (marked)
            mark(column, heights, marked);
    }
}

struct SR_Segment {
    const SR_Point* a;
    const SR_Point* b;
    float M() const { return (b->y - a->y) / (b->x - a->x); }
    float B(float m) const
    {
        const SR_Point* p = (a->y > b->y) ? a : b;
        return p->y - m * p->x;
    }
    float B() const { return B(M()); }
};

struct SR_PartialSegmentInfo {
    float direction;
    float slope;
    float intercept;
};

// The edge's line is held in place: a row reads its segments in order without
// reaching elsewhere.
struct SR_PartialSegment {
    float start;
    float end;
    SR_PartialSegmentInfo info;
};

class SR_ScanLine {
public:
    SR_ScanLine() = default;
    SR_ScanLine(const SR_ScanLine& o) { *this = o; }
    SR_ScanLine& operator=(const SR_ScanLine& o);

    void AddTopIntersection(float x);
    void AddPartialSegment(float x0, float x1, const SR_PartialSegmentInfo& info);

    // With runs, the insides of spans (columns wholly covered, in increasing
    // order) are listed there instead of being made full in the line; the
    // caller adds them as full masks. Columns an edge marks are made full
    // in the line as before.
    // True when, with runs, some columns inside them were still written in
    // the line (spans out of order).
    bool DrawTopLine(SR_MaskLine& line, const SR_Sampling& s, std::vector<std::pair<int, int>>* runs = nullptr) const;
    void DrawSegments(SR_MaskLine& line, SR_Sampling& s, const std::vector<std::pair<int, int>>* runs = nullptr) const;
    void Shade(SR_Sampling& s, SR_Shader& shader) const;
    void Shade(SR_MaskLine& out, SR_Sampling* s) const;
    // Steps shared by both: spans, edges inside the row, clipping by pushed masks.
    void Coverage(SR_MaskLine& line, SR_Sampling& s) const;

    size_t GetCrossingCount() const { return m_crossingCount; }
    float GetCrossing(size_t i) const { return m_crossingData[i]; }
    size_t GetPartialSegmentCount() const { return m_partialCount; }
    const SR_PartialSegment& GetPartialSegment(size_t i) const { return m_partialData[i]; }

    // Makes the line read its crossings (sorted) and partial segments from
    // arrays its container holds; the line's own lists are then unused.
    void View(const float* crossings, size_t crossingCount, const SR_PartialSegment* partial, size_t partialCount);

    // Shade without first asking whether the row is hidden.
    void ShadeShown(SR_Sampling& s, SR_Shader& shader) const;
    // The least and the greatest x of the row's crossings and segments;
    // false when one is not a number.
    bool Bounds(float& lo, float& hi) const;
    // The columns (clamped to the width) from lo to hi; false when nothing
    // lies on the canvas or the bounds are not known (not a number).
    static bool ReachOf(float lo, float hi, int width, int& first, int& last)
    {
        const float fw = static_cast<float>(width);
        if (!(lo <= hi) || lo >= fw || hi < 0.0f)
            return false;
        first = lo < 0.0f ? 0 : static_cast<int>(lo);
        last = hi >= fw ? width - 1 : static_cast<int>(hi);
        return first <= last;
    }

private:
    void ViewOwn();
    // The columns (clamped to the width) the row's spans and edges may
    // reach; false when that is not known or nothing lies on the canvas.
    bool Reach(int width, int& first, int& last) const;
    // Whether every pixel the row's spans and edges may reach is already
    // full, so that drawing the row would change nothing.
    bool Hidden(const SR_Sampling& s) const;

    std::vector<float> m_crossings;  // kept sorted ascending
    std::vector<SR_PartialSegment> m_partial;
    const float* m_crossingData = nullptr;
    size_t m_crossingCount = 0;
    const SR_PartialSegment* m_partialData = nullptr;
    size_t m_partialCount = 0;
};

// The per-row data of one polygon. The rows' crossings and partial segments
// are collected while the edges are entered and then laid out contiguously,
// row after row, with each row's start in a small offset table, so that
// shading a row reads few cache lines, in order.
struct SR_ScanLineContainer {
    // Where the preparing thread collects a container's crossings and
    // segments (with their rows) and counts them per row, reused from
    // polygon to polygon; one container (or one stroke's pieces) at a time
    // on a thread collects, until laid out. The room only grows, so entering
    // an edge writes through plain pointers.
    struct Collector {
        std::vector<std::pair<int, float>> crossings;
        std::vector<std::pair<int, SR_PartialSegment>> partial;
        size_t crossingCount = 0;
        size_t partialCount = 0;
        // Per row: its crossings and segments (then, in Freeze, where the
        // next one goes); room for kRowCountRoom more past the last row's:
        // edges count eight rows at a time, adding 0 to those past their own.
        static constexpr size_t kRowCountRoom = 9;
        std::vector<std::pair<uint32_t, uint32_t>> rowCounts;
        // Room for n more crossings and n more segments.
        void Reserve(size_t n)
        {
            if (crossings.size() - crossingCount < n || partial.size() - partialCount < n)
                Grow(n);
        }
        void Grow(size_t n);
        // Makes rows from..from + n empty (the list grown to hold them and
        // the row after).
        void ClearRows(size_t from, size_t n)
        {
            if (rowCounts.size() < from + n + kRowCountRoom)
                rowCounts.resize(from + n + kRowCountRoom);
            std::fill_n(rowCounts.data() + from, n + 1, std::pair<uint32_t, uint32_t>(0u, 0u));
        }
    };
    // The preparing thread's collector.
    static Collector& Local();

    SR_ScanLineContainer(int first, int count);
    void AddTopIntersection(int index, float x)
    {
        pending.Reserve(1);
        pending.crossings[pending.crossingCount++] = {index, x};
        ++pending.rowCounts[static_cast<size_t>(index)].first;
    }
    // x0 and x1 are numbers (the rows' bounds are noted counting on it).
    void AddPartialSegment(int index, float x0, float x1, const SR_PartialSegmentInfo& info)
    {
        pending.Reserve(1);
        pending.partial[pending.partialCount++] = {index, SR_PartialSegment{x0, x1, info}};
        ++pending.rowCounts[static_cast<size_t>(index)].second;
    }
    // With bounds, the rows' bounds are noted in starts on the way (as
    // NoteBounds would).
    void Freeze(bool withBounds = false);
    // Sorts one row's crossings in place, as Freeze does.
    static void SortCrossings(float* b, float* e)
    {
        if (e - b > 2)
            std::sort(b, e);
        else if (e - b == 2 && b[1] < b[0])
            std::swap(b[0], b[1]);
    }
    // The scan line of row firstRow + index (a view into the arrays below).
    SR_ScanLine Line(int index) const
    {
        SR_ScanLine l;
        const RowStart* r = starts.data() + index;
        l.View(crossings.data() + r[0].crossing, r[1].crossing - r[0].crossing, partial.data() + r[0].partial,
               r[1].partial - r[0].partial);
        return l;
    }

    // Asks for the data of row firstRow + index to be brought into the
    // cache: rows are shaded in order, each polygon between many others.
    // Always inlined: a call to it, having no effect the compiler can see,
    // would be dropped as dead before it is inlined.
    [[gnu::always_inline]] void Prefetch(int index) const
    {
        if (index >= rowCount)
            return;
        const RowStart& r = starts[static_cast<size_t>(index)];
        __builtin_prefetch(partial.data() + r.partial);
        __builtin_prefetch(crossings.data() + r.crossing);
        // The offsets (and bounds) that row reads next to its own.
        __builtin_prefetch(&r + 1);
    }

    // Where a row's crossings and partial segments begin; both offsets of a
    // row and the next lie side by side. With them, once bounds are noted,
    // the least and the greatest x of the row's crossings and segments (not
    // a number when one is not): whether a filled row can show is asked
    // from what the visit reads anyway, without reaching the row's data.
    struct RowStart {
        uint32_t crossing;
        uint32_t partial;
        float lo;
        float hi;
    };

    // A stretch of the container's one block of memory.
    template <class T> struct Items {
        T* items = nullptr;
        size_t count = 0;
        T* data() const { return items; }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        T& operator[](size_t i) const { return items[i]; }
        T* begin() const { return items; }
        T* end() const { return items + count; }
    };

    int firstRow;
    int rowCount;
    Items<RowStart> starts;  // rowCount + 1 offsets
    Items<float> crossings;
    Items<SR_PartialSegment> partial;
    Collector& pending;
    // The three above, one allocation per polygon.
    std::unique_ptr<unsigned char[]> block;
    // Notes the rows' bounds in starts, once frozen.
    void NoteBounds();
    bool hasBounds = false;
};

class SR_DrawingObject {
public:
    virtual ~SR_DrawingObject() = default;
    virtual bool Prepare(int height, int width, const SR_Options& options);
    virtual void UnPrepare() {}

    int GetFirstRow() const { return m_firstRow; }
    int GetLastRow() const { return m_lastRow; }
    void WidenRows(int row)
    {
        if (row < m_firstRow)
            m_firstRow = row;
        if (row > m_lastRow)
            m_lastRow = row;
    }

protected:
    int m_firstRow = INT_MAX;
    int m_lastRow = INT_MIN;
};

class SR_ShadedObject : public SR_DrawingObject {
public:
    explicit SR_ShadedObject(SR_Shader* shader) : m_shader(shader) {}
    ~SR_ShadedObject() override;
    SR_ShadedObject(const SR_ShadedObject&) = delete;
    SR_ShadedObject& operator=(const SR_ShadedObject&) = delete;
    SR_Shader* GetShader() const { return m_shader; }

protected:
    SR_Shader* m_shader;
};

// A filled area bounded by closed outlines; the filled side lies on the right of
// the walking direction in raster coordinates (outer outlines clockwise on screen).
class SR_Polygon : public SR_ShadedObject {
public:
    SR_Polygon(bool reverse, SR_Shader* shader);
    ~SR_Polygon() override;

    void OpenOutline();
    // Room for that many more points in the open outline (opened if none is).
    void Reserve(size_t points);
    void Add(float x, float y);
    void CloseOutline();
    // Back to no points and no rows, the outline's room kept: one polygon
    // serves a stroke's pieces one after another.
    void Restart();

    bool Prepare(int height, int width, const SR_Options& options) override;
    void UnPrepare() override;
    // Whether a row of a canvas that high lies within the polygon's rows.
    bool ReachesRows(int height) const
    {
        int first, end;
        return RowRange(height, first, end);
    }
    // Where the build has the vector width for it, edges enter eight of
    // their rows at a time; off, every row one at a time (the same rows:
    // tests compare both).
    static void SetEightRowsAtATime(bool on);
    // What Prepare enters, into rows offset to offset + count - 1 of rows
    // (for a stroke that lays out all its pieces' rows at once): the rows
    // first to first + count - 1 of the canvas, one after another. False
    // when no row lies on the canvas (nothing entered then).
    bool Collect(int height, int width, const SR_Options& options, SR_ScanLineContainer::Collector& rows,
                 size_t offset, int& first, int& count);

    void Shade(SR_Sampling& s) { ShadeRow(s); }
    void Shade(SR_MaskLine& m, SR_Sampling* s) const;
    // Shade, inline for the layers whose rows are this polygon's alone:
    // false when nothing of the row can show (nothing is added then).
    [[gnu::always_inline]] bool ShadeRow(SR_Sampling& s)
    {
        if (!m_scanLines || !m_shader)
            return false;
        const int idx = s.GetRow() - m_scanLines->firstRow;
        if (idx < 0 || idx >= m_scanLines->rowCount)
            return false;
        m_scanLines->Prefetch(idx + 1);
        if (!m_scanLines->hasBounds) {
            m_scanLines->Line(idx).Shade(s, *m_shader);
            return true;
        }
        // The row's bounds, kept with its offsets, tell whether anything of
        // it can show before its data is read.
        const SR_ScanLineContainer::RowStart& b = m_scanLines->starts[static_cast<size_t>(idx)];
        int first, last;
        if (SR_ScanLine::ReachOf(b.lo, b.hi, s.GetWidth(), first, last) && s.NextOpen(first, last) > last)
            return false;
        m_scanLines->Line(idx).ShadeShown(s, *m_shader);
        return true;
    }

    const std::vector<std::vector<SR_Point>>& GetOutlines() const { return m_outlines; }
    const SR_ScanLineContainer* GetScanLines() const { return m_scanLines; }
    size_t GetEdgeCount() const { return m_edgeCount; }

private:
    // Where entered edges go: canvas rows first to end - 1, row k as row
    // k - base of pend.
    struct Rows {
        int first;
        int end;
        int base;
        SR_ScanLineContainer::Collector& pend;
    };
    // The rows of the canvas the polygon reaches; false when none.
    bool RowRange(int height, int& first, int& end) const;
    void FillScanLines(const Rows& rows, float width, bool antiAliasing);
    void AddEdge(const SR_Point& p, const SR_Point& q, float width, bool antiAliasing, const Rows& rows);

    // The prepared rows live inside the polygon (no further pointer to
    // follow when a row is shaded); m_scanLines points at them once prepared.
    SR_ScanLineContainer* m_scanLines = nullptr;
    std::optional<SR_ScanLineContainer> m_scanLineStore;
    size_t m_edgeCount = 0;  // edges that gave partial segments
    std::vector<std::vector<SR_Point>> m_outlines;
    bool m_reverse;
};
