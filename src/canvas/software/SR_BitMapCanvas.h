#pragma once

#include "canvas/VS_Canvas.h"
#include "canvas/software/SR_Colour.h"

#include "bitmap/BM_Bitmap.h"

#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class BM_UncompressedBitmap;
template <class P> class BM_PixelMap;
struct BM_PixelBgra32;
class QImage;
class SR_LayerContainer;
class SR_Sampling;

// Direct access to a canvas's pixel rows for the frame, so that bands of rows
// can be composed from several threads without locking the target per row.
struct SR_RowTarget {
    unsigned char* data = nullptr;  // pixel (0, 0)
    size_t rowBytes = 0;
    unsigned rows = 0;  // rows beyond are not the target's
    bool deep = false;  // 16-bit channels, 4 per pixel
    int channels = 3;
    int red = 0, green = 1, blue = 2, alpha = 255;
};

// The software raster canvas: it draws no canvas primitives itself; a layer
// tree is shaded row by row into a sampling row, which Compose writes out.
class SR_BitMapCanvas : public VS_Canvas {
public:
    // The widest row the fragment pool of exact transparency can hold.
    static constexpr unsigned kMaxWidth = 65535;

    SR_BitMapCanvas();
    ~SR_BitMapCanvas() override;

    void SetProjectionMatrixImpl(const VS_Matrix& m) override { m_projection = m; }
    void SetModelMatrixImpl(const VS_Matrix& m) override { m_model = m; }
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    void SetWindowPos(int x, int y, unsigned w, unsigned h) override;
    void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const override;
    using VS_Canvas::Create;
    // Depth 24: 3 channels; 32 or 64: 4 channels; others: false with 3 channels.
    // A width beyond kMaxWidth is refused (false, size unchanged).
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() override { return m_background; }
    double GetZProjected() override { return 0.0; }

    // Writes pixel row `row` of the target from the finished sampling row.
    virtual void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) = 0;
    // Locks the target for the rest of the frame and describes its rows; false
    // when the canvas cannot (its rows are then composed one by one on one thread).
    virtual bool LockRows(SR_RowTarget&) { return false; }
    virtual void UnlockRows() {}

    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    int GetChannelCount() const { return m_channels; }

protected:
    int m_x = 0;
    int m_y = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    int m_channels = 3;
    VS_Matrix m_projection;
    VS_Matrix m_model;
    VS_RGBA m_background{0, 0, 0, 0};
};

// A canvas writing into an uncompressed bitmap of one of seven channel layouts.
class SR_BitMapCanvasBitmap : public SR_BitMapCanvas {
public:
    SR_BitMapCanvasBitmap();
    ~SR_BitMapCanvasBitmap() override;

    void SetDepthMode(bool enabled, bool clipping) override
    {
        m_depthEnabled = enabled;
        m_depthClipping = clipping;
    }
    bool IsDepthModeEnabled() const override { return m_depthEnabled; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    void SetDepthTestImpl(DepthMode mode) override { m_depthTest = mode; }
    DepthMode GetDepthTest() override { return m_depthTest; }
    void SetBlendModeImpl(BlendMode) override {}
    using SR_BitMapCanvas::Create;
    // This canvas takes its size only from its target.
    bool Create(unsigned, unsigned, unsigned) override { return false; }
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool) override {}
    void ClearDepthBuffer() override {}
    void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) override;
    bool LockRows(SR_RowTarget& rows) override;
    void UnlockRows() override;

    // Accepts Rgb24, Bgr24, Rgba32, Bgra32, Argb32, Gbar32 and Rgba64 maps (by
    // exact type); any other bitmap leaves the canvas without target.
    void SetRenderTarget(BM_UncompressedBitmap& target);
    BM_UncompressedBitmap* GetRenderTarget() const { return m_target; }
    int GetRedIndex() const { return m_red; }
    int GetGreenIndex() const { return m_green; }
    int GetBlueIndex() const { return m_blue; }
    int GetAlphaIndex() const { return m_alpha; }
    int GetBitsPerChannel() const { return m_bits; }

    static void FillBitmap(unsigned char* start, unsigned width, unsigned height, unsigned rowBytes, int channels,
                           int red, int green, int blue, int alpha, const VS_RGBA& colour);
    static void FillBitmap(int16_t* start, unsigned width, unsigned height, unsigned rowBytes, int channels,
                           int red, int green, int blue, int alpha, const VS_RGBA& colour);

private:
    bool m_depthEnabled = false;
    bool m_depthClipping = false;
    DepthMode m_depthTest = DepthLessOrEqual;
    int m_red = 0;
    int m_green = 1;
    int m_blue = 2;
    int m_alpha = 255;
    int m_bits = 8;
    BM_UncompressedBitmap* m_target = nullptr;
    std::unique_ptr<BM_BufferRef> m_rowLock;
};

// A canvas that owns a Qt image (32-bit, with alpha) and writes into it.
class SR_BitMapCanvasQImage : public SR_BitMapCanvasBitmap {
public:
    SR_BitMapCanvasQImage();
    ~SR_BitMapCanvasQImage() override;

    using SR_BitMapCanvasBitmap::Create;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    QImage* GetImage() const { return m_image; }

private:
    QImage* m_image = nullptr;
    BM_PixelMap<BM_PixelBgra32>* m_wrap = nullptr;
};

// The number of threads SR_ShadeFrame shades a frame on; 0 (the default) means
// one per core. The pixels never depend on it.
void SR_SetThreadCount(int count);
int SR_GetThreadCount();  // the count in use: at least 1

// The frame as the renderer adaptor drives it, after the tree is filled:
// prepares the tree, then shades and composes every row. On several threads
// each takes bands of rows; the result is the same as one thread's, top to
// bottom.
// exactTransparency chooses the fragment lists over screen-door thinning.
void SR_ShadeFrame(SR_BitMapCanvas& canvas, SR_LayerContainer& tree, const SR_Options& options,
                   bool exactTransparency, bool antiAliasing);
