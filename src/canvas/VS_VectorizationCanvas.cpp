/*
 * Draws triangles and lines into a raster of one bit per pixel. RenderVertices turns the bound
 * vertices into pixel coordinates, plots polylines at once and queues triangles in m_waiting;
 * FlushTriangles scan converts the queue, one by one through m_edges or in tiles on worker
 * threads. Drawing sets bits and leaves the others as they were, so the order of shapes does not
 * change the picture, which is what allows both the queue and the threads. GetPixel flushes before
 * it reads, while Create and a clearing BeginDraw discard the queue. Vertices must be bound before
 * RenderVertices and stay valid during it, since just their pointer is kept.
 */
#include "canvas/VS_VectorizationCanvas.h"

#include "canvas/VS_ClearedRaster.h"
#include "core/platform/PL_WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <thread>

namespace {
// Marks m_zProjected as not yet computed.
constexpr double kInvalidDepth = DBL_MAX;
// From this many triangles on, tiles on several threads: a brush stroke
// across the view is thousands, each a few rows high.
constexpr std::size_t kTilesFrom = 512;
constexpr unsigned kMaxThreads = 8;
// Tiles per thread, so that a thread whose tiles hold fewer triangles takes more.
constexpr unsigned kTilesPerThread = 2;
// Triangles waiting beyond this many are drawn at once (some 3 MB).
constexpr std::size_t kMaxWaiting = 65536;
}

VS_VectorizationCanvas::VS_VectorizationCanvas(long width, long height) : m_zProjected(kInvalidDepth)
{
    for (int i = 0; i < 8; ++i)
        for (int j = i; j < 8; ++j) {
            // Pixel 0 of a byte is its highest bit. For pixels 2 to 4 the bits 0x20, 0x10 and 0x08
            // give the mask 0x38. Entries with i > j are not set here, so users must index with
            // the smaller pixel first.
            unsigned mask = 0;
            for (int k = i; k <= j; ++k)
                mask |= 0x80u >> k;
            m_masks[i][j] = static_cast<unsigned char>(mask);
        }
    m_projection.IdentityMatrix();
    m_model.IdentityMatrix();
    Create(static_cast<unsigned>(std::max(0L, width)), static_cast<unsigned>(std::max(0L, height)), 0);
}

VS_VectorizationCanvas::~VS_VectorizationCanvas()
{
    m_rasterRef.Refer(nullptr);
}

bool VS_VectorizationCanvas::Create(unsigned width, unsigned height, unsigned)
{
    m_bytes = nullptr;
    m_bytes = VS_MakeClearedRaster(m_raster, m_rasterRef, width, height, m_rowBytes);
    // Without a raster the size becomes 0 by 0, so the bounds tests in Plot, RenderSpan and
    // GetPixel turn every pixel away before m_bytes is used.
    m_width = m_bytes ? width : 0;
    m_height = m_bytes ? height : 0;
    m_edges.Reset();
    // Waiting triangles hold pixel coordinates worked out for the former raster.
    m_waiting.clear();
    return true;
}

bool VS_VectorizationCanvas::BeginDraw(bool, bool clear, bool)
{
    // Triangles queued before the clear would otherwise turn up on the cleared raster at the next
    // flush.
    if (clear)
        m_waiting.clear();
    if (clear && m_bytes)
        std::memset(m_bytes, 0, static_cast<std::size_t>(m_rowBytes) * m_height);
    return true;
}

void VS_VectorizationCanvas::SetArrays(VS_Vector* vertices, VS_RGBA*)
{
    m_boundVertices = vertices;
}

void VS_VectorizationCanvas::SetArray(VS_Vector* vertices, unsigned long, VS_RGBA)
{
    m_boundVertices = vertices;
}

// The combined matrix and the projected depth both derive from this one and are recomputed on
// demand. Waiting triangles are already in pixels, so they keep the matrices they were queued
// under.
void VS_VectorizationCanvas::SetProjectionMatrixImpl(const VS_Matrix& m)
{
    m_projection = m;
    InvalidateWorld2Device();
    m_zProjected = kInvalidDepth;
}

void VS_VectorizationCanvas::SetModelMatrixImpl(const VS_Matrix& m)
{
    m_model = m;
    InvalidateWorld2Device();
    m_zProjected = kInvalidDepth;
}

// Computes the depth of the model origin on first use after a matrix change. When the transform
// would fail, the marker value itself is returned and the next call tries again.
double VS_VectorizationCanvas::GetZProjected()
{
    if (m_zProjected == kInvalidDepth) {
        const VS_Matrix w = m_model * m_projection;
        const VS_Vector origin(0, 0, 0);
        if (!w.TransformVectorWouldFail(origin))
            m_zProjected = w.TransformVector(origin).z;
    }
    return m_zProjected;
}

VS_RGBA VS_VectorizationCanvas::GetPixel(unsigned x, unsigned y)
{
    // Waiting triangles are not in the raster yet and would be missed by the read.
    FlushTriangles();
    // Pixel 10 of a row is byte 1, bit 0x80 >> 2 = 0x20. A position outside the raster reads as an
    // unset pixel.
    if (x < m_width && y < m_height && (m_bytes[static_cast<std::size_t>(y) * m_rowBytes + x / 8] & (0x80u >> (x % 8))))
        return VS_RGBA(1, 1, 1, 255);
    return VS_RGBA(0, 0, 0, 255);
}

void VS_VectorizationCanvas::Plot(int64_t x, int64_t y)
{
    if (x >= 0 && y >= 0 && x < static_cast<int64_t>(m_width) && y < static_cast<int64_t>(m_height))
        m_bytes[static_cast<std::size_t>(y) * m_rowBytes + static_cast<std::size_t>(x / 8)] |=
            static_cast<unsigned char>(0x80u >> (x % 8));
}

// Sets the pixels x1 to x2, both included and given in either order. For 5 to 18, byte 0 takes
// mask 0x07, byte 2 takes 0xE0, and byte 1 between them is filled whole.
void VS_VectorizationCanvas::RenderSpan(int64_t x1, int64_t x2, int64_t y)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y < 0 || y >= static_cast<int64_t>(m_height) || x2 < 0 || x1 >= static_cast<int64_t>(m_width))
        return;
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, static_cast<int64_t>(m_width) - 1);
    unsigned char* row = m_bytes + static_cast<std::size_t>(y) * m_rowBytes;
    int64_t first = x1 / 8, last = x2 / 8;
    // Ends in the same byte need one common mask: for pixels 2 to 4, separate left and right masks
    // would set 2 to 7 and 0 to 4, the whole byte.
    if (first == last) {
        row[first] |= m_masks[x1 % 8][x2 % 8];
        return;
    }
    if (x1 % 8 != 0) {
        row[first] |= m_masks[x1 % 8][7];
        ++first;
    }
    if (x2 % 8 != 7) {
        row[last] |= m_masks[0][x2 % 8];
        --last;
    }
    for (int64_t b = first; b <= last; ++b)
        row[b] = 255;
}

void VS_VectorizationCanvas::ScanConvertTriangle(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2,
                                                 int64_t y2)
{
    // The table has just three slots, so it must be emptied before each triangle. m_edges is
    // shared by the whole canvas, which is why the threaded path uses tables of its own.
    m_edges.Reset();
    m_edges.InsertEdge(x0, y0, x1, y1, false);
    m_edges.InsertEdge(x1, y1, x2, y2, false);
    m_edges.InsertEdge(x2, y2, x0, y0, false);
    m_edges.Walk(m_height, [this](int64_t xa, int64_t xb, int64_t y) { RenderSpan(xa, xb, y); });
}

void VS_VectorizationCanvas::FlushTriangles()
{
    if (m_waiting.empty())
        return;
    ScanConvertTriangles(m_waiting);
    m_waiting.clear();
}

void VS_VectorizationCanvas::ScanConvertTriangles(const std::vector<PixelTriangle>& triangles)
{
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one core.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min(cores, kMaxThreads);
    if (triangles.size() < kTilesFrom || threads <= 1 || m_height == 0 || m_width == 0) {
        for (const PixelTriangle& t : triangles)
            ScanConvertTriangle(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]);
        return;
    }
    // The raster the triangles cover is cut into tiles, each drawn by one
    // thread: whole cache lines of columns (a row's line is never written by
    // two threads), and bands of rows holding equal shares of the spans (a
    // stroke across the view is a few dozen rows high, its ink crowding some
    // of them). A triangle goes to every tile it meets and is drawn there
    // within the tile only.
    const int64_t height = int64_t(m_height), width = int64_t(m_width);
    // The box starts inside out, with bottom and right exclusive, so it stays empty when no
    // triangle reaches the raster and the test below returns.
    int64_t top = height, bottom = 0, left = width, right = 0;
    for (const PixelTriangle& t : triangles) {
        top = std::min(top, std::max<int64_t>(0, std::min({t.y[0], t.y[1], t.y[2]})));
        bottom = std::max(bottom, std::min(height, std::max({t.y[0], t.y[1], t.y[2]}) + 1));
        left = std::min(left, std::max<int64_t>(0, std::min({t.x[0], t.x[1], t.x[2]})));
        right = std::max(right, std::min(width, std::max({t.x[0], t.x[1], t.x[2]}) + 1));
    }
    if (top >= bottom || left >= right)
        return;
    // Columns by lines of 64 bytes, eight pixels a byte.
    constexpr int64_t kLine = 64 * 8;
    const int64_t firstLine = left / kLine, lines = (right - 1) / kLine - firstLine + 1;
    const auto lineOf = [&](int64_t x) { return std::clamp<int64_t>(x / kLine - firstLine, 0, lines - 1); };
    // A triangle's rows and columns in the raster (inclusive; empty when
    // past it).
    struct Reach {
        int64_t top, bottom, left, right;
    };
    const auto reachOf = [&](const PixelTriangle& t) {
        return Reach{std::max(top, std::min({t.y[0], t.y[1], t.y[2]})),
                     std::min(bottom - 1, std::max({t.y[0], t.y[1], t.y[2]})),
                     std::max(left, std::min({t.x[0], t.x[1], t.x[2]})),
                     std::min(right - 1, std::max({t.x[0], t.x[1], t.x[2]}))};
    };
    // Spans per row, and the rows where each band's share ends.
    std::vector<int64_t> spans(std::size_t(bottom - top) + 1, 0);
    // Each triangle adds 1 at its first row and takes 1 away just after its last; the running sum
    // below turns this into spans per row. Rows 2 to 4 give +1 at 2 and -1 at 5. The extra entry
    // of the vector receives the -1 of triangles that reach the last row.
    for (const PixelTriangle& t : triangles) {
        const Reach r = reachOf(t);
        if (r.bottom < r.top || r.right < r.left)
            continue;
        ++spans[std::size_t(r.top - top)];
        --spans[std::size_t(r.bottom - top) + 1];
    }
    int64_t total = 0;
    for (int64_t k = 0, open = 0; k < bottom - top; ++k) {
        open += spans[std::size_t(k)];
        spans[std::size_t(k)] = open;
        total += open;
    }
    // Bands needed to reach the wanted number of tiles, rounded up: 8 threads with 2 tiles each
    // over 3 lines give (16 + 2) / 3 = 6 bands, so 18 tiles. There is at least one band and never
    // more than there are rows.
    const int64_t wanted =
        std::clamp<int64_t>((int64_t(threads) * kTilesPerThread + lines - 1) / lines, 1, bottom - top);
    std::vector<int64_t> ends; // each band of rows ends before its entry
    for (int64_t k = 0, sum = 0; k < bottom - top; ++k) {
        sum += spans[std::size_t(k)];
        // A band ends once the sum reaches its share, compared by multiplying to avoid rounding.
        // Four rows of 10 spans in 2 bands end at sums 20 and 40, after the second and fourth row.
        // The last row always closes a band, so no row is left out.
        if (sum * wanted >= total * int64_t(ends.size() + 1) || k + 1 == bottom - top)
            ends.push_back(top + k + 1);
    }
    // Ends are exclusive, hence upper_bound: with ends 12 and 20, row 11 is in band 0 and row 12
    // in band 1.
    const auto bandOf = [&ends](int64_t row) {
        return std::size_t(std::upper_bound(ends.begin(), ends.end(), row) - ends.begin());
    };
    const std::size_t tiles = ends.size() * std::size_t(lines);
    std::vector<std::vector<uint32_t>> inTile(tiles);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Reach r = reachOf(triangles[i]);
        if (r.bottom < r.top || r.right < r.left)
            continue;
        // The bounding box decides, so a tile may list a triangle that sets no pixel in it.
        for (std::size_t b = bandOf(r.top), lastBand = bandOf(r.bottom); b <= lastBand; ++b)
            for (int64_t c = lineOf(r.left), lastLine = lineOf(r.right); c <= lastLine; ++c)
                inTile[b * std::size_t(lines) + std::size_t(c)].push_back(uint32_t(i));
    }
    // Hands out each tile number once, so a tile is drawn by a single thread.
    std::atomic<std::size_t> next{0};
    // Workers write the raster without a lock. This holds because tile borders fall on multiples
    // of 512 pixels, so no byte is shared by two tiles. The lambda refers to locals of this
    // method, so they must outlive the work.
    PL_WorkerPool::Run(int(std::min<std::size_t>(threads, tiles)), [&] {
        VS_Scan::EdgeTable edges;
        for (std::size_t k = next.fetch_add(1); k < tiles; k = next.fetch_add(1)) {
            const std::size_t b = k / std::size_t(lines);
            const int64_t c = int64_t(k % std::size_t(lines));
            // Passed to Walk as its first row and its exclusive end, so that the band gets the
            // same pixels as a walk over the whole triangle.
            const int64_t first = b == 0 ? top : ends[b - 1], end = ends[b];
            // The tile's columns, reached through a pointer: two captures fit
            // the span function's own room, three would be allocated for each
            // triangle.
            const int64_t clip[2] = {(firstLine + c) * kLine, (firstLine + c) * kLine + kLine - 1};
            for (uint32_t i : inTile[k]) {
                const PixelTriangle& t = triangles[i];
                edges.Reset();
                edges.InsertEdge(t.x[0], t.y[0], t.x[1], t.y[1], false);
                edges.InsertEdge(t.x[1], t.y[1], t.x[2], t.y[2], false);
                edges.InsertEdge(t.x[2], t.y[2], t.x[0], t.y[0], false);
                edges.Walk(
                    end,
                    [this, &clip](int64_t xa, int64_t xb, int64_t y) {
                        if (xa > xb)
                            std::swap(xa, xb);
                        xa = std::max(xa, clip[0]);
                        xb = std::min(xb, clip[1]);
                        // RenderSpan swaps reversed ends, so a span that misses the tile must stop
                        // here: 600 to 700 clipped to columns 0 to 511 leaves 600 and 511, which
                        // it would draw as 511 to 600.
                        if (xa <= xb)
                            RenderSpan(xa, xb, y);
                    },
                    first);
            }
        }
    });
}

void VS_VectorizationCanvas::RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*,
                                            const VS_CanvasTextureObj*)
{
    if (!m_boundVertices || !m_bytes)
        return;
    // Includes both matrices as they are now; a later change does not move what is queued here.
    const VS_Matrix& w = GetWorld2NormalizedDeviceMatrix();
    int64_t x[3], y[3];
    auto at = [&](unsigned i, int slot) {
        return VS_Scan::TransformToPixel(w, m_boundVertices[first + i], x[slot], y[slot]);
    };
    // Flushing at the limit bounds the memory of the queue however many triangles one call brings.
    auto take = [&] {
        m_waiting.push_back({{x[0], x[1], x[2]}, {y[0], y[1], y[2]}});
        if (m_waiting.size() >= kMaxWaiting)
            FlushTriangles();
    };
    switch (kind) {
    case TriangleList:
        // Left-over vertices are ignored: 7 make two triangles. One whose corner cannot be
        // transformed is skipped alone.
        for (unsigned i = 0; i + 3 <= count; i += 3)
            if (at(i, 0) && at(i + 1, 1) && at(i + 2, 2))
                take();
        break;
    case TriangleDuv:
        // A fan round vertex 0: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        for (unsigned i = 2; i < count; ++i)
            if (at(0, 0) && at(i - 1, 1) && at(i, 2))
                take();
        break;
    case Polyline:
        for (unsigned i = 1; i < count; ++i)
            if (at(i - 1, 0) && at(i, 1))
                VS_Scan::DrawLine(x[0], y[0], x[1], y[1], m_width, m_height,
                                  [this](int64_t px, int64_t py) { Plot(px, py); });
        break;
    default:
        break;
    }
}

// Turns a fan, given point by point, into separate triangles. The first point is the centre and
// the second just waits; from the third on, each completes a triangle. Points A, B, C, D give B C
// A and C D A. Without a builder the points are not even remembered.
void VS_TriangleListHelper::AddVector(const VS_Vector& p)
{
    if (!m_builder)
        return;
    if (!m_hasCentre) {
        m_centre = p;
        m_hasCentre = true;
        return;
    }
    if (!m_hasPrevious) {
        m_previous = p;
        m_hasPrevious = true;
        return;
    }
    m_next = p;
    m_builder->AddVertice(m_previous);
    m_builder->AddVertice(m_next);
    m_builder->AddVertice(m_centre);
    // The newest point starts the next triangle, so neighbours share an edge and leave no gap.
    m_previous = m_next;
}
