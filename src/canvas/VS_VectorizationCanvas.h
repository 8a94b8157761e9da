#pragma once
// The raster that drawing commands render vector art into before vectorising
// it again: one bit per pixel, ink or no ink, filled by the integer scan
// conversion of the picking canvas, with no colours, stencils, blending or
// textures. The caller hands GetBitmap() to the bitmap vectorisation driver.
//
// Its projection maps world coordinates straight to raster pixels (x right,
// y down): vertices go through model x projection only.

#include "bitmap/BM_PixelMap.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_ScanConvert.h"

#include <memory>
#include <vector>

class VS_VectorizationCanvas : public VS_Canvas {
public:
    using GlobalEdgeTable = VS_Scan::EdgeTable;
    using ActviveEdge = VS_Scan::Edge;

    VS_VectorizationCanvas(long width, long height);
    ~VS_VectorizationCanvas() override;

    // Bind the vertex array; colours are ignored.
    void SetArrays(VS_Vector* vertices, VS_RGBA* colours) override;
    void SetArray(VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    // TriangleList, TriangleDuv and Polyline; other kinds draw nothing.
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                        const VS_CanvasTextureObj* texture) override;
    void SetProjectionMatrixImpl(const VS_Matrix& m) override;
    void SetModelMatrixImpl(const VS_Matrix& m) override;
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void SetWindowPos(int, int, unsigned, unsigned) override {}
    // Replaces the raster with a cleared width x height one.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    using VS_Canvas::Create;
    // With clear, fills the raster with 0 (no ink).
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    // Scan converts the triangles still waiting.
    void EndDraw(bool) override { FlushTriangles(); }
    VS_RGBA GetBackground() override { return VS_RGBA(0, 0, 0, 255); }
    double GetZProjected() override;
    // (1, 1, 1, 255) for ink, (0, 0, 0, 255) otherwise or outside the raster.
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void CopyOverlay() override {}
    bool RestoreOverlay() override { return false; }
    void ReleaseDC(PL_DeviceContext&) {}

    // The raster, still owned by the canvas, with every triangle drawn so far.
    BM_PixelMap<BM_Pixel1>* GetBitmap()
    {
        FlushTriangles();
        return m_raster.get();
    }

    // Sets the bits of x1..x2 on row y a byte at a time.
    void RenderSpan(int64_t x1, int64_t x2, int64_t y);
    void ScanConvertTriangle(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // Byte with the bits of pixels i..j of a group of eight (pixel k is bit 7 - k).
    unsigned char ByteMask(int i, int j) const { return m_masks[i][j]; }

    // A triangle in pixels, as ScanConvertTriangle takes it.
    struct PixelTriangle {
        int64_t x[3];
        int64_t y[3];
    };
    // Scan converts them all: those of a long stroke in tiles (whole cache
    // lines of columns by bands of rows) on several threads, each tile set
    // by its thread alone, so the raster is the one converting them one by
    // one gives.
    void ScanConvertTriangles(const std::vector<PixelTriangle>& triangles);
    // The triangles of RenderVertices wait until the raster is read (the
    // bitmap or a pixel asked for, or the drawing ended) or cleared: a brush
    // stroke draws them a few dozen at a time, and ink only ever adds, so
    // drawn together they give the same raster.
    void FlushTriangles();

private:
    void Plot(int64_t x, int64_t y);

    VS_Vector* m_boundVertices = nullptr;
    std::unique_ptr<BM_PixelMap<BM_Pixel1>> m_raster;
    BM_BufferRef m_rasterRef; // after the map: released first
    unsigned char* m_bytes = nullptr;
    unsigned m_rowBytes = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    VS_Matrix m_projection, m_model;
    double m_zProjected;
    unsigned char m_masks[8][8] = {};
    GlobalEdgeTable m_edges;
    std::vector<PixelTriangle> m_waiting;
};

// Emits a fan of points as independent triangles into the builder's open
// triangle list, so that many fans can share one list: the first point is the
// centre, the second the first rim point, and every further point closes the
// triangle (previous rim point, new rim point, centre).
class VS_TriangleListHelper {
public:
    enum ListType { Fan = 0, Strip = 1 };

    VS_TriangleListHelper(VS_CanvasObjBuilder* builder, ListType type)
        : m_builder(builder), m_type(type)
    {
    }
    // A pending incomplete triangle is dropped.
    ~VS_TriangleListHelper() = default;

    void AddVector(const VS_Vector& p);
    ListType GetListType() const { return m_type; }

private:
    VS_Vector m_previous{0, 0, 0};
    VS_Vector m_next{0, 0, 0};
    VS_Vector m_centre{0, 0, 0};
    bool m_hasPrevious = false;
    bool m_hasCentre = false;
    VS_CanvasObjBuilder* m_builder;
    ListType m_type;
};
