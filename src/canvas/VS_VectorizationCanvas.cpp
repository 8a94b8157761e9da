#include "canvas/VS_VectorizationCanvas.h"

#include "canvas/VS_ClearedRaster.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {
constexpr double kInvalidDepth = DBL_MAX;
}

VS_VectorizationCanvas::VS_VectorizationCanvas(long width, long height) : m_zProjected(kInvalidDepth)
{
    for (int i = 0; i < 8; ++i)
        for (int j = i; j < 8; ++j) {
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
    m_width = m_bytes ? width : 0;
    m_height = m_bytes ? height : 0;
    m_edges.Reset();
    return true;
}

bool VS_VectorizationCanvas::BeginDraw(bool, bool clear, bool)
{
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
    m_edges.Reset();
    m_edges.InsertEdge(x0, y0, x1, y1, false);
    m_edges.InsertEdge(x1, y1, x2, y2, false);
    m_edges.InsertEdge(x2, y2, x0, y0, false);
    m_edges.Walk(m_height, [this](int64_t xa, int64_t xb, int64_t y) { RenderSpan(xa, xb, y); });
}

void VS_VectorizationCanvas::RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*,
                                            const VS_CanvasTextureObj*)
{
    if (!m_boundVertices || !m_bytes)
        return;
    const VS_Matrix& w = GetWorld2NormalizedDeviceMatrix();
    int64_t x[3], y[3];
    auto at = [&](unsigned i, int slot) {
        return VS_Scan::TransformToPixel(w, m_boundVertices[first + i], x[slot], y[slot]);
    };
    switch (kind) {
    case TriangleList:
        for (unsigned i = 0; i + 3 <= count; i += 3)
            if (at(i, 0) && at(i + 1, 1) && at(i + 2, 2))
                ScanConvertTriangle(x[0], y[0], x[1], y[1], x[2], y[2]);
        break;
    case TriangleDuv:
        for (unsigned i = 2; i < count; ++i)
            if (at(0, 0) && at(i - 1, 1) && at(i, 2))
                ScanConvertTriangle(x[0], y[0], x[1], y[1], x[2], y[2]);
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
    m_previous = m_next;
}
