/*
 * Rasterises primitives in flat colours into an RGBA buffer in memory, which GetPixel reads back.
 * RenderVertices and RenderIndexVertices pick one colour and an index list; Render cuts the list
 * into triangles and lines, Pixel takes their vertices through m_worldToPixel, and the scan
 * converters end in printPixel, where the stencil mode decides what is written. Vertices must be
 * bound before either call. Stencil levels nest: BeginStencil marks, EndStencil turns to testing,
 * ClearStencil returns to the level outside.
 */
#include "canvas/VS_PickingCanvas.h"

#include "canvas/VS_ClearedRaster.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {
// Stands for a depth not worked out yet; GetZProjected also returns it when the origin cannot be
// transformed.
constexpr double kInvalidDepth = DBL_MAX;
}

VS_PickingCanvas::VS_PickingCanvas(long width, long height, bool swap)
    : VS_Canvas(swap), m_zProjected(kInvalidDepth)
{
    m_projection.IdentityMatrix();
    m_model.IdentityMatrix();
    m_worldToPixel.IdentityMatrix();
    m_viewport.IdentityMatrix();
    // Negative sizes become 0 before the cast, as -1 would turn into a huge unsigned size. Create
    // multiplies the matrices, so they are set first.
    Create(static_cast<unsigned>(std::max(0L, width)), static_cast<unsigned>(std::max(0L, height)), 0);
}

VS_PickingCanvas::~VS_PickingCanvas()
{
    m_stencilBufferRef.Refer(nullptr);
    m_rasterRef.Refer(nullptr);
}

namespace {
VS_RGBA* PixelAt(unsigned char* pixels, unsigned rowBytes, int64_t x, int64_t y)
{
    return reinterpret_cast<VS_RGBA*>(pixels + static_cast<std::size_t>(y) * rowBytes +
                                      static_cast<std::size_t>(x) * 4);
}
} // namespace

bool VS_PickingCanvas::Create(unsigned width, unsigned height, unsigned)
{
    m_width = width;
    m_height = height;
    m_viewport.IdentityMatrix();
    m_viewport.Scale(static_cast<float>(width) / 2, -static_cast<float>(height) / 2, 1);
    m_viewport.Translate(static_cast<float>(width) / 2, static_cast<float>(height) / 2, 0);
    Recompute();
    // With height 0 the former raster stays, so m_height and m_rasterHeight can differ. If no
    // raster can be made, its size becomes 0, and the bounds checks in SetPixel, RenderSpan and
    // GetPixel keep the null m_pixels from being used.
    if (height != 0) {
        m_pixels = nullptr;
        m_pixels = VS_MakeClearedRaster(m_raster, m_rasterRef, width, height, m_rowBytes);
        m_rasterWidth = m_pixels ? width : 0;
        m_rasterHeight = m_pixels ? height : 0;
    }
    m_edges.Reset();
    return true;
}

bool VS_PickingCanvas::BeginDraw(bool, bool clear, bool)
{
    // Every frame counts, so that a kept picking image knows it is stale.
    ++m_drawCounter;
    if (m_pixels && clear)
        std::memset(m_pixels, 0, static_cast<std::size_t>(m_rowBytes) * m_rasterHeight);
    return true;
}

void VS_PickingCanvas::GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const
{
    x = y = 0;
    w = m_width;
    h = m_height;
}

// Keeps the pointers without copying, so both arrays must outlive the draw calls that follow. With
// null colours, the colour last given to SetArray or SetColor applies.
void VS_PickingCanvas::SetArrays(VS_Vector* vertices, VS_RGBA* colours)
{
    m_boundVertices = vertices;
    m_boundColours = colours;
}

void VS_PickingCanvas::SetArray(VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_boundVertices = vertices;
    m_boundColours = nullptr;
    m_boundColour = colour;
}

void VS_PickingCanvas::SetColor(VS_RGBA colour)
{
    m_boundColours = nullptr;
    m_boundColour = colour;
}

// Must run after a change to the model, projection or viewport matrix: it rebuilds their product
// in that order and marks the cached depth as out of date.
void VS_PickingCanvas::Recompute()
{
    InvalidateWorld2Device();
    m_worldToPixel = (m_model * m_projection) * m_viewport;
    m_zProjected = kInvalidDepth;
}

void VS_PickingCanvas::SetProjectionMatrixImpl(const VS_Matrix& m)
{
    m_projection = m;
    Recompute();
}

void VS_PickingCanvas::SetModelMatrixImpl(const VS_Matrix& m)
{
    m_model = m;
    Recompute();
}

double VS_PickingCanvas::GetZProjected()
{
    if (m_zProjected == kInvalidDepth) {
        const VS_Matrix w = m_model * m_projection;
        const VS_Vector origin(0, 0, 0);
        if (!w.TransformVectorWouldFail(origin))
            m_zProjected = w.TransformVector(origin).z;
    }
    return m_zProjected;
}

VS_RGBA VS_PickingCanvas::GetPixel(unsigned x, unsigned y)
{
    if (x >= m_width || y >= m_height || x >= m_rasterWidth || y >= m_rasterHeight)
        return VS_RGBA(0, 0, 0, 255);
    const VS_RGBA p = *PixelAt(m_pixels, m_rowBytes, x, y);
    return m_swap ? VS_RGBA(p.blue, p.green, p.red, p.alpha) : p;
}

unsigned char VS_PickingCanvas::StencilAt(unsigned x, unsigned y) const
{
    if (!m_stencilBytes || x >= m_rasterWidth || y >= m_rasterHeight)
        return 0;
    return m_stencilBytes[static_cast<std::size_t>(y) * m_stencilRowBytes + x];
}

void VS_PickingCanvas::SetPixel(const UT_Point& p)
{
    if (p.x >= 0 && p.y >= 0 && static_cast<unsigned>(p.x) < m_rasterWidth &&
        static_cast<unsigned>(p.y) < m_rasterHeight)
        printPixel(p.x, p.y);
}

// Has no bounds check of its own: SetPixel and RenderSpan pass only coordinates inside the raster.
void VS_PickingCanvas::printPixel(int64_t x, int64_t y)
{
    VS_RGBA* pixel = PixelAt(m_pixels, m_rowBytes, x, y);
    unsigned char* stencil = m_stencilBytes ? m_stencilBytes + static_cast<std::size_t>(y) * m_stencilRowBytes +
                                                  static_cast<std::size_t>(x)
                                            : nullptr;
    switch (m_stencilMode) {
    case StencilNone:
        *pixel = m_colorRefColour;
        break;
    case StencilDrawAndMark:
        // A pixel is taken only if the outer levels marked it and this one has not. At the second
        // level ref is 1 and mask 3: a stencil value of 1 passes and becomes 3, so a later shape
        // is turned away and the first one keeps the pixel.
        if (stencil && (*stencil & m_stencilMask) == m_stencilRef) {
            *stencil = m_stencilMask;
            if (!m_noColour)
                *pixel = m_colorRefColour;
        }
        break;
    case StencilTest:
        if (stencil && (*stencil & m_stencilMask) == m_stencilMask)
            *pixel = m_colorRefColour;
        break;
    default:
        break;
    }
}

void VS_PickingCanvas::RenderSpan(int64_t x1, int64_t x2, int64_t y)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (x2 < 0 || x1 > static_cast<int64_t>(m_width))
        return;
    if (y < 0 || y >= static_cast<int64_t>(m_rasterHeight))
        return;
    // Both ends are drawn. In a raster 100 wide, a span from 90 to 120 becomes 90 to 99; with
    // width 0 the end becomes -1 and the loop does not run.
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, static_cast<int64_t>(m_rasterWidth) - 1);
    for (int64_t x = x1; x <= x2; ++x)
        printPixel(x, y);
}

void VS_PickingCanvas::ScanConvertTriangle(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // InsertEdge fills empty slots only, so the last triangle's edges have to go first. Walk
    // leaves out the bottom row: y from 0 to 4 fills rows 0 to 3, and a triangle with its corners
    // on one row draws nothing.
    m_edges.Reset();
    m_edges.InsertEdge(x0, y0, x1, y1, true);
    m_edges.InsertEdge(x1, y1, x2, y2, true);
    m_edges.InsertEdge(x2, y2, x0, y0, true);
    m_edges.Walk(m_height, [this](int64_t xa, int64_t xb, int64_t y) { RenderSpan(xa, xb, y); });
}

void VS_PickingCanvas::DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    VS_Scan::DrawLine(x0, y0, x1, y1, m_rasterWidth, m_rasterHeight,
                      [this](int64_t x, int64_t y) { SetPixel(UT_Point(static_cast<int>(x), static_cast<int>(y))); });
}

// False makes Render drop the whole primitive: no vertices are bound, or the vertex has no pixel
// position, as with a NaN coordinate.
bool VS_PickingCanvas::Pixel(unsigned index, int64_t& x, int64_t& y) const
{
    return m_boundVertices && VS_Scan::TransformToPixel(m_worldToPixel, m_boundVertices[index], x, y);
}

void VS_PickingCanvas::Render(unsigned kind, unsigned count, const unsigned* at)
{
    int64_t x[3], y[3];
    auto triangle = [&](unsigned a, unsigned b, unsigned c) {
        if (Pixel(a, x[0], y[0]) && Pixel(b, x[1], y[1]) && Pixel(c, x[2], y[2]))
            ScanConvertTriangle(x[0], y[0], x[1], y[1], x[2], y[2]);
    };
    auto line = [&](unsigned a, unsigned b) {
        if (Pixel(a, x[0], y[0]) && Pixel(b, x[1], y[1]))
            DrawLine(x[0], y[0], x[1], y[1]);
    };
    switch (kind) {
    case IndexedTriangleSet:
    case TriangleList:
        // The sum avoids count - 3, which would wrap for short input. Leftover vertices are
        // ignored: 7 give two triangles.
        for (unsigned i = 0; i + 3 <= count; i += 3)
            triangle(at[i], at[i + 1], at[i + 2]);
        break;
    case IndexedTriangleDuv:
    case TriangleDuv:
        if (count >= 3)
            for (unsigned i = 2; i < count; ++i)
                triangle(at[0], at[i - 1], at[i]);
        break;
    case IndexedTriangleStrip:
    case TriangleStrip:
        // Each new vertex joins the two before it. The turning direction alternates, which does
        // not matter as both are filled.
        if (count >= 3)
            for (unsigned i = 2; i < count; ++i)
                triangle(at[i - 2], at[i - 1], at[i]);
        break;
    case IndexedLineSet:
    case LineList:
        for (unsigned i = 0; i + 2 <= count; i += 2)
            line(at[i], at[i + 1]);
        break;
    case IndexedPolyLineSet:
    case Polyline:
        if (count >= 2)
            for (unsigned i = 1; i < count; ++i)
                line(at[i - 1], at[i]);
        break;
    default:
        break;
    }
}

void VS_PickingCanvas::RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*,
                                      const VS_CanvasTextureObj*)
{
    if (kind < TriangleList || kind > Polyline || !m_boundVertices)
        return;
    m_colorRefColour = m_boundColours ? m_boundColours[first] : m_boundColour;
    std::vector<unsigned> at(count);
    // Numbers the vertices so that Render serves both entry points: first 4 and count 3 give 4, 5,
    // 6.
    for (unsigned i = 0; i < count; ++i)
        at[i] = first + i;
    Render(kind, count, at.data());
}

void VS_PickingCanvas::RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices)
{
    if (!IsIndexedKind(kind) || !m_boundVertices || !indices || count == 0)
        return;
    m_colorRefColour = m_boundColours ? m_boundColours[indices[0]] : m_boundColour;
    std::vector<unsigned> at(count);
    for (unsigned i = 0; i < count; ++i)
        at[i] = static_cast<unsigned>(indices[i]);
    Render(kind, count, at.data());
}

void VS_PickingCanvas::Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours)
{
    if (m_pointSize < 2 || !points)
        return;
    const int64_t h = static_cast<int64_t>(m_pointSize / 2);
    for (unsigned i = 0; i < count; ++i) {
        // With fewer colours than points, the remaining points take the first colour; with none,
        // the bound colour.
        if (colours && i < colourCount)
            m_colorRefColour = colours[i];
        else
            m_colorRefColour = (colours && colourCount) ? colours[0] : m_boundColour;
        int64_t x, y;
        if (!VS_Scan::TransformToPixel(m_worldToPixel, points[i], x, y))
            continue;
        // Corners 1 and 2 form the shared diagonal. For size 4, h is 2: columns x - 2 to x + 2 and
        // rows y - 2 to y + 1 are filled.
        const int64_t cx[4] = {x - h, x - h, x + h, x + h};
        const int64_t cy[4] = {y + h, y - h, y + h, y - h};
        ScanConvertTriangle(cx[0], cy[0], cx[1], cy[1], cx[2], cy[2]);
        ScanConvertTriangle(cx[1], cy[1], cx[2], cy[2], cx[3], cy[3]);
    }
}

void VS_PickingCanvas::BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    m_stencilModes.push_back(m_stencilMode);
    m_noColour = maskOnly;
    m_stencilMode = StencilDrawAndMark;
    // Levels past the eighth share the top bit.
    const int bit = std::min(m_stencilDepth, 7);
    // A stencil of the right size loses only this level's bit, so leftovers of an earlier mask
    // vanish while the outer levels' marks stay.
    if (m_stencilBytes && m_stencil->GetWidth() == m_rasterWidth && m_stencil->GetHeight() == m_rasterHeight) {
        const unsigned char keep = static_cast<unsigned char>(~(1u << bit));
        const std::size_t size = static_cast<std::size_t>(m_stencilRowBytes) * m_rasterHeight;
        for (std::size_t i = 0; i < size; ++i)
            m_stencilBytes[i] &= keep;
    } else {
        m_stencilBytes = nullptr;
        m_stencilBytes =
            VS_MakeClearedRaster(m_stencil, m_stencilBufferRef, m_rasterWidth, m_rasterHeight, m_stencilRowBytes);
    }
    // Ref holds the bits of the outer levels, and mask adds this level's own: bit 2 gives 3 and 7.
    m_stencilRef = static_cast<unsigned char>((1u << bit) - 1);
    m_stencilMask = static_cast<unsigned char>((1u << (bit + 1)) - 1);
    ++m_stencilDepth;
}

void VS_PickingCanvas::EndStencil()
{
    m_stencilMode = StencilTest;
}

void VS_PickingCanvas::ClearStencil()
{
    if (m_stencilDepth <= 0 || m_stencilModes.empty())
        return;
    --m_stencilDepth;
    m_stencilMode = m_stencilModes.back();
    m_stencilModes.pop_back();
    // The depth now counts the levels still open, so the innermost uses bit - 1, hence a limit of
    // 8 rather than 7. With one left, ref 0 and mask 1 return, as BeginStencil set them.
    const int bit = std::min(m_stencilDepth, 8);
    if (m_stencilMode == StencilDrawAndMark) {
        m_stencilRef = static_cast<unsigned char>((1u << (bit - 1)) - 1);
        m_stencilMask = static_cast<unsigned char>((1u << bit) - 1);
    } else if (m_stencilMode == StencilTest) {
        m_stencilMask = static_cast<unsigned char>((1u << bit) - 1);
    } else {
        m_stencilMode = StencilNone;
    }
}
