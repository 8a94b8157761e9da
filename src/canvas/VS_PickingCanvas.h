#pragma once
// The picking raster: the scene drawn once more off screen with every object
// in a colour that encodes its index (object i, from 1, has red, green and blue
// holding the low, middle and high bytes of i; all zero means no object), then
// read back at the pointer. Triangles, lines and points are scan-converted
// here in one flat colour per primitive, without blending, anti-aliasing,
// depth or textures. A stencil of its own makes clipping masks and flattening
// cover the same pixels as on screen.

#include "bitmap/BM_PixelMap.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_ScanConvert.h"

#include <memory>
#include <vector>

class VS_PickingCanvas : public VS_Canvas {
public:
    using GlobalEdgeTable = VS_Scan::EdgeTable;
    using ActiveEdge = VS_Scan::Edge;

    VS_PickingCanvas(long width, long height, bool swap);
    ~VS_PickingCanvas() override;

    void SetArrays(VS_Vector* vertices, VS_RGBA* colours) override;
    void SetArray(VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                        const VS_CanvasTextureObj* texture) override;
    void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices) override;
    // Squares of the point size (nothing below 2) as two triangles each.
    void Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours) override;
    void SetProjectionMatrixImpl(const VS_Matrix& m) override;
    void SetModelMatrixImpl(const VS_Matrix& m) override;
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const override;
    // Keeps the size and, for a non-zero height, makes a new cleared raster.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    using VS_Canvas::Create;
    // With clear, fills the raster with (0, 0, 0, 0): nothing there.
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool) override {}
    VS_RGBA GetBackground() override { return VS_RGBA(0, 0, 0, 255); }
    double GetZProjected() override;
    // Opaque black outside the raster.
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override {}
    // Masks are drawn as draw-and-mark levels without colour; the shader and
    // box are not used (the mask is exactly the shapes drawn).
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override;
    void EndStencil() override;
    void ClearStencil() override;
    void CopyOverlay() override {}
    bool RestoreOverlay() override { return false; }
    void ReleaseDC(PL_DeviceContext&) {}

    // Plots one pixel inside the raster.
    void SetPixel(const UT_Point& p);
    // Plots a span on row y through the stencil.
    void RenderSpan(int64_t x1, int64_t x2, int64_t y);
    // A triangle in pixel coordinates.
    void ScanConvertTriangle(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

    const VS_Matrix& GetWorldToPixelMatrix() const { return m_worldToPixel; }
    unsigned RasterWidth() const { return m_rasterWidth; }
    unsigned RasterHeight() const { return m_rasterHeight; }
    // The index raster (null before a Create with a non-zero height).
    const BM_PixelMap<BM_PixelRgba32>* GetRaster() const { return m_raster.get(); }
    bool HasStencil() const { return m_stencil != nullptr; }
    unsigned char StencilAt(unsigned x, unsigned y) const;

private:
    void printPixel(int64_t x, int64_t y);
    void Recompute();
    void Triangles(unsigned count, const unsigned* at);
    bool Pixel(unsigned index, int64_t& x, int64_t& y) const;
    void Render(unsigned kind, unsigned count, const unsigned* at);

    VS_Vector* m_boundVertices = nullptr;
    VS_RGBA* m_boundColours = nullptr;
    VS_RGBA m_boundColour{0, 0, 0, 255};
    // The index raster, rows top down, kept in memory by its buffer
    // reference (declared after the map, so released first).
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> m_raster;
    BM_BufferRef m_rasterRef;
    unsigned char* m_pixels = nullptr;
    unsigned m_rowBytes = 0;
    unsigned m_rasterWidth = 0;
    unsigned m_rasterHeight = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    VS_Matrix m_projection, m_model, m_worldToPixel, m_viewport;
    double m_zProjected;
    std::unique_ptr<BM_PixelMap<BM_PixelGray8>> m_stencil;
    BM_BufferRef m_stencilBufferRef;
    unsigned char* m_stencilBytes = nullptr;
    unsigned m_stencilRowBytes = 0;
    unsigned char m_stencilRef = 0;
    unsigned char m_stencilMask = 0;
    bool m_noColour = false;
    GlobalEdgeTable m_edges;
};
