/*
 * Turns the borders between set and clear pixels of a one-bit image into closed strokes. Vectorize
 * settles the rectangle, clears the mark map, blanks a frame in the image and then scans for
 * horizontal edges not yet marked. Each one found goes to Walk, which follows the border edge by
 * edge, marking as it goes so that the scan does not start the same outline twice. The marks
 * therefore have to be cleared before the scan, and the frame has to be blank before any tracing
 * starts. Pixel and mark buffers are bound once in the constructors and shared by all these steps.
 */
#include "render/trace/GR_Bitmap2Vector.h"

#include "core/store/DB_Exception.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CColorList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Steps for directions 0 to 3 (left, down, right, up). Adding 1 modulo 4 turns to the next, adding
// 2 gives the opposite, and kEdgeMask lists the GetFlag bit of the edge in the same order.
constexpr int kDx[4] = {-1, 0, 1, 0};
constexpr int kDy[4] = {0, 1, 0, -1};
constexpr int kEdgeMask[4] = {4, 2, 1, 8};

double onGrid(double v) { return std::round(v * 1024.0) / 1024.0; }

} // namespace

GR_Bitmap2Vector<BM_Pixel1>::GR_Bitmap2Vector(BM_PixelMap<BM_Pixel1>& source)
    : m_source(&source),
      m_marks(new BM_PixelMap<BM_Pixel2>(source.GetWidth(), source.GetHeight())),
      m_ownsMarks(true),
      m_useRect(false)
{
    bind();
}

GR_Bitmap2Vector<BM_Pixel1>::GR_Bitmap2Vector(BM_PixelMap<BM_Pixel1>& source, BM_PixelMap<BM_Pixel2>& marks,
                                              const UT_Rect& region)
    : m_source(&source), m_marks(&marks), m_ownsMarks(false), m_useRect(true), m_rect(region)
{
    bind();
}

GR_Bitmap2Vector<BM_Pixel1>::~GR_Bitmap2Vector()
{
    // The references go first because one of them is held on the mark map that may be deleted
    // next.
    m_marksRef.Refer(nullptr);
    m_sourceRef.Refer(nullptr);
    if (m_ownsMarks)
        delete m_marks;
}

void GR_Bitmap2Vector<BM_Pixel1>::bind()
{
    m_width = static_cast<int>(m_source->GetWidth());
    m_height = static_cast<int>(m_source->GetHeight());
    m_stride = m_source->GetRowBytes();
    m_source->GetRef(m_sourceRef, true);
    m_bits = m_source->GetData(m_sourceRef);
    m_markStride = m_marks->GetRowBytes();
    m_marks->GetRef(m_marksRef, true);
    m_markBits = m_marks->GetData(m_marksRef);
    // Without pixel data the size becomes zero, so reads give 0, writes do nothing and Vectorize
    // returns at once.
    if (!m_bits)
        m_width = m_height = 0;
}

// ---- pixel access ----

int GR_Bitmap2Vector<BM_Pixel1>::GetData(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down by 7 - 2 =
    // 5.
    return (m_bits[static_cast<size_t>(y) * m_stride + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void GR_Bitmap2Vector<BM_Pixel1>::SetData(int x, int y, int value)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    unsigned char& b = m_bits[static_cast<size_t>(y) * m_stride + (x >> 3)];
    const unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
    b = value ? static_cast<unsigned char>(b | bit) : static_cast<unsigned char>(b & ~bit);
}

int GR_Bitmap2Vector<BM_Pixel1>::GetDataFlag(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_markBits)
        return 0;
    // Four pixels share a byte, the leftmost in the top two bits: x = 5 lies in byte 1 and is
    // shifted down by 6 - 2 = 4.
    return (m_markBits[static_cast<size_t>(y) * m_markStride + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
}

int GR_Bitmap2Vector<BM_Pixel1>::GetFlag(int x, int y) const
{
    // A pixel stores only its right and lower edges; the left edge is the left neighbour's right
    // bit, moved to 4, and the upper edge is the lower bit of the pixel above, moved to 8.
    return (GetDataFlag(x, y) & 3) | ((GetDataFlag(x - 1, y) & 1) << 2) | ((GetDataFlag(x, y - 1) & 2) << 2);
}

void GR_Bitmap2Vector<BM_Pixel1>::AddFlag(int x, int y, int direction)
{
    // An edge has a single home, so both pixels beside it see the same mark: the left edge of (5,
    // 3) is stored as the right edge of (4, 3). Edges whose home lies outside the image are not
    // recorded.
    int px = x, py = y, bit = 1;
    switch (direction & 3) {
    case 0: px = x - 1; bit = 1; break;
    case 1: bit = 2; break;
    case 2: bit = 1; break;
    case 3: py = y - 1; bit = 2; break;
    }
    if (px < 0 || py < 0 || px >= m_width || py >= m_height || !m_markBits)
        return;
    m_markBits[static_cast<size_t>(py) * m_markStride + (px >> 2)] |=
        static_cast<unsigned char>(bit << (6 - 2 * (px & 3)));
}

bool GR_Bitmap2Vector<BM_Pixel1>::edgeMarked(int x, int y, int direction) const
{
    return (GetFlag(x, y) & kEdgeMask[direction & 3]) != 0;
}

void GR_Bitmap2Vector<BM_Pixel1>::GetIterationRect(UT_Rect& rect)
{
    if (!m_useRect) {
        rect = UT_Rect(0, 0, m_width - 1, m_height - 1);
        return;
    }
    m_rect = UT_Rect(std::max(0, m_rect.Left()), std::max(0, m_rect.Top()), std::max(0, m_rect.Right()),
                     std::max(0, m_rect.Bottom()));
    // The margin of two takes the frame that clearFrame blanks: a region from 10 to 20 becomes 8
    // to 22, and columns 8, 9, 21 and 22 are cleared. At the image border the margin is cut, so
    // there the frame eats into the region itself.
    rect = UT_Rect(std::max(0, m_rect.Left() - 2), std::max(0, m_rect.Top() - 2),
                   std::min(m_width - 1, m_rect.Right() + 2), std::min(m_height - 1, m_rect.Bottom() + 2));
}

// ---- conversion ----

void GR_Bitmap2Vector<BM_Pixel1>::prepareMarks(const UT_Rect& r)
{
    if (static_cast<int>(m_marks->GetWidth()) == m_width && static_cast<int>(m_marks->GetHeight()) == m_height) {
        if (!m_markBits)
            return;
        // Up to the byte holding the last pixel the search can mark.
        const int x = std::min(m_width - 1, r.Right());
        const int y = std::min(m_height - 1, r.Bottom() + 1);
        const size_t end = static_cast<size_t>(y) * m_markStride + static_cast<size_t>(x >> 2) + 1;
        // Clearing runs from the start of the map, not from the rectangle's top; bytes past the
        // end keep their old marks.
        std::memset(m_markBits, 0, end);
        return;
    }
    // The reference is dropped before the rebuild, and stride and address are read again after it,
    // since both belong to the old buffer.
    m_marksRef.Refer(nullptr);
    m_marks->Reconstruct(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
    m_markStride = m_marks->GetRowBytes();
    m_marks->GetRef(m_marksRef, true);
    m_markBits = m_marks->GetData(m_marksRef);
}

void GR_Bitmap2Vector<BM_Pixel1>::clearFrame(const UT_Rect& r)
{
    const int l = r.Left(), t = r.Top(), rt = r.Right(), b = r.Bottom();
    // Two rows and two columns are cleared on each side, so a rectangle four pixels wide or high,
    // or less, ends up blank and gives no outline.
    for (int x = l; x <= rt; ++x) {
        SetData(x, t, 0);
        SetData(x, t + 1, 0);
        SetData(x, b, 0);
        SetData(x, b - 1, 0);
    }
    for (int y = t; y <= b; ++y) {
        SetData(l, y, 0);
        SetData(l + 1, y, 0);
        SetData(rt, y, 0);
        SetData(rt - 1, y, 0);
    }
}

void GR_Bitmap2Vector<BM_Pixel1>::Vectorize(std::vector<GR_StrokeData*>& out, const CColorList& colours,
                                           bool rectangleOnly)
{
    if (m_width <= 0 || m_height <= 0 || !m_bits)
        return;
    UT_Rect r;
    GetIterationRect(r);
    // A region beyond the image comes out inverted: 150 to 160 in an image 100 wide gives left 148
    // and right 99.
    if (r.Right() < r.Left() || r.Bottom() < r.Top())
        return;
    prepareMarks(r);
    clearFrame(r);
    searchEdges(out, r, colours, rectangleOnly);
}

void GR_Bitmap2Vector<BM_Pixel1>::searchEdges(std::vector<GR_StrokeData*>& out, const UT_Rect& r,
                                             const CColorList& colours, bool rectangleOnly)
{
    const int l = r.Left(), t = r.Top(), rt = r.Right(), b = r.Bottom();
    // The last row and column are left out because each test looks one row down, and the frame
    // there is blank anyway.
    for (int y = t; y < b; ++y) {
        const unsigned char* row = m_bits + static_cast<size_t>(y) * m_stride;
        for (int x = l; x < rt;) {
            // Every outline has an edge under a set pixel: clear bytes are
            // passed over whole.
            if ((x & 7) == 0 && row[x >> 3] == 0) {
                x += 8;
                continue;
            }
            const int upper = GetData(x, y);
            if (upper != GetData(x, y + 1) && !edgeMarked(x, y, 1)) {
                if (rectangleOnly) {
                    auto stroke = std::make_unique<GR_StrokeData>();
                    const double pts[5][2] = {{double(l), double(b)}, {double(rt), double(b)},
                                              {double(rt), double(t)}, {double(l), double(t)},
                                              {double(l), double(b)}};
                    for (const auto& p : pts)
                        stroke->GetPath().Append(GR_Point2d(p[0], p[1]), true);
                    if (upper)
                        stroke->SetColor(colours.GetColorObj(static_cast<unsigned>(upper)), 0);
                    if (const int v = GetData(x + 1, y + 1))
                        stroke->SetColor(colours.GetColorObj(static_cast<unsigned>(v)), 1);
                    out.push_back(stroke.release());
                    return;
                }
                Walk(out, x, y, 1, colours);
            }
            ++x;
        }
    }
}

void GR_Bitmap2Vector<BM_Pixel1>::Walk(std::vector<GR_StrokeData*>& out, int x, int y, int direction,
                                      const CColorList& colours)
{
    // The starting edge is marked here because the trace marks only the edges it moves on to;
    // finding this mark again is what ends the loop.
    AddFlag(x, y, direction);
    const int nx = x + kDx[direction & 3], ny = y + kDy[direction & 3];
    auto stroke = std::make_unique<GR_StrokeData>();
    // The trace starts from the neighbour and looks back at (x, y), so its inner pixel is this
    // edge's far side.
    WalkOneDirection(stroke->GetPath(), nx, ny, (direction + 2) & 3, false);
    if (stroke->GetPath().GetNumPoints() <= 1)
        return;
    if (const int inside = GetData(x, y))
        stroke->SetColor(colours.GetColorObj(static_cast<unsigned>(inside)), 0);
    if (const int outside = GetData(nx, ny))
        stroke->SetColor(colours.GetColorObj(static_cast<unsigned>(outside)), 1);
    out.push_back(stroke.release());
}

void GR_Bitmap2Vector<BM_Pixel1>::WalkOneDirection(GR_BezierPath2d& path, int x, int y, int direction,
                                                  bool forward)
{
    int px = x, py = y;
    int qx = x + kDx[direction & 3], qy = y + kDy[direction & 3];
    const int inner = GetData(px, py);
    const int outer = GetData(qx, qy);
    // The walk keeps the outer pixel in direction s + 1 of the inner one: with the outer pixel
    // above (3), s is 2 and the walk goes right.
    int s = (direction + 3) & 3;

    // Twice the midpoints, in trace order; the starting edge first.
    std::vector<int>& pts = m_scratch;
    pts.clear();
    pts.push_back(px + qx);
    pts.push_back(py + qy);
    for (;;) {
        const int ppx = px + kDx[s], ppy = py + kDy[s];
        const int qqx = qx + kDx[s], qqy = qy + kDy[s];
        const int pv = GetData(ppx, ppy), qv = GetData(qqx, qqy);
        // The next edge is one of three around the corner ahead: turning round the outer pixel,
        // going straight on, or turning round the inner pixel. Each is open only while unmarked.
        const bool towardsQ = qv == inner && !edgeMarked(qqx, qqy, (s + 2) & 3);
        const bool straight = pv == inner && qv == outer && !edgeMarked(ppx, ppy, (s + 1) & 3);
        const bool towardsP = pv == outer && !edgeMarked(ppx, ppy, (s + 2) & 3);
        if (straight) {
            px = ppx;
            py = ppy;
            qx = qqx;
            qy = qqy;
        } else if (towardsQ && (!towardsP || inner != 0)) {
            s = (s + 1) & 3;
            px = qqx;
            py = qqy;
        } else if (towardsP) {
            s = (s + 3) & 3;
            qx = ppx;
            qy = ppy;
        } else {
            break;
        }
        pts.push_back(px + qx);
        pts.push_back(py + qy);
        AddFlag(px, py, (s + 1) & 3);
    }

    const size_t n = pts.size() / 2;
    // Checked before anything is appended, counting one extra point for the repeated start.
    if (n + 1 > GR_BezierPath2d::kMaxPoints - path.GetNumPoints())
        throw DB_Exception("An outline of the image is too long to be kept as a path.");
    auto point = [&](size_t i) { return GR_Point2d(onGrid(pts[2 * i] * 0.5), onGrid(pts[2 * i + 1] * 0.5)); };
    if (forward) {
        for (size_t i = 0; i < n; ++i)
            path.Append(point(i), true);
        path.Append(point(0), true);
    } else {
        // The trace is written backwards but still starts and ends at point 0. A lone set pixel
        // (4, 3) found by its lower edge gives (4, 3.5), (3.5, 3), (4, 2.5), (4.5, 3), (4, 3.5).
        path.Append(point(0), true);
        for (size_t i = n; i-- > 0;)
            path.Append(point(i), true);
    }
}
