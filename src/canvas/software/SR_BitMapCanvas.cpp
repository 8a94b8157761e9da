#include "canvas/software/SR_BitMapCanvas.h"

#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_Sampling.h"
#include "core/platform/PL_WorkerPool.h"

#include "bitmap/BM_PixelMap.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

void SR_GetCanvasSize(const SR_BitMapCanvas* canvas, int& height, int& width)
{
    height = canvas ? static_cast<int>(canvas->GetHeight()) : 0;
    width = canvas ? static_cast<int>(canvas->GetWidth()) : 0;
}

// --- base ---

SR_BitMapCanvas::SR_BitMapCanvas()
{
    m_projection.IdentityMatrix();
    m_model.IdentityMatrix();
}

SR_BitMapCanvas::~SR_BitMapCanvas() = default;

void SR_BitMapCanvas::SetWindowPos(int x, int y, unsigned w, unsigned h)
{
    m_x = x;
    m_y = y;
    m_width = w;
    m_height = h;
}

void SR_BitMapCanvas::GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const
{
    x = m_x;
    y = m_y;
    w = m_width;
    h = m_height;
}

bool SR_BitMapCanvas::Create(unsigned width, unsigned height, unsigned depth)
{
    if (width > kMaxWidth) {
        qWarning("Error: cannot create a software canvas %u pixels wide; at most %u pixels are supported.", width,
                 kMaxWidth);
        return false;
    }
    m_width = width;
    m_height = height;
    if (depth == 24) {
        m_channels = 3;
        return true;
    }
    if (depth == 32 || depth == 64) {
        m_channels = 4;
        return true;
    }
    m_channels = 3;
    return false;
}

// --- bitmap target ---

SR_BitMapCanvasBitmap::SR_BitMapCanvasBitmap() = default;
SR_BitMapCanvasBitmap::~SR_BitMapCanvasBitmap() = default;

namespace {

struct Layout {
    const std::type_info& type;
    int red, green, blue, alpha, bits, channels;
};

const Layout kLayouts[] = {
    {typeid(BM_PixelMap<BM_PixelRgb24>), 0, 1, 2, 255, 8, 3},
    {typeid(BM_PixelMap<BM_PixelBgr24>), 2, 1, 0, 255, 8, 3},
    {typeid(BM_PixelMap<BM_PixelRgba32>), 0, 1, 2, 3, 8, 4},
    {typeid(BM_PixelMap<BM_PixelBgra32>), 2, 1, 0, 3, 8, 4},
    {typeid(BM_PixelMap<BM_PixelArgb32>), 1, 2, 3, 0, 8, 4},
    {typeid(BM_PixelMap<BM_PixelGbar32>), 3, 0, 1, 2, 8, 4},
    {typeid(BM_PixelMap<BM_PixelRgba64>), 0, 1, 2, 3, 16, 4},
};

} // namespace

void SR_BitMapCanvasBitmap::SetRenderTarget(BM_UncompressedBitmap& target)
{
    m_target = nullptr;
    for (const Layout& l : kLayouts) {
        if (typeid(target) != l.type)
            continue;
        if (target.GetWidth() > kMaxWidth) {
            qWarning("Error: cannot render into a bitmap %u pixels wide; at most %u pixels are supported.",
                     target.GetWidth(), kMaxWidth);
            return;
        }
        m_red = l.red;
        m_green = l.green;
        m_blue = l.blue;
        m_alpha = l.alpha;
        m_bits = l.bits;
        m_target = &target;
        SR_BitMapCanvas::Create(target.GetWidth(), target.GetHeight(), static_cast<unsigned>(l.bits * l.channels));
        return;
    }
}

void SR_BitMapCanvasBitmap::FillBitmap(unsigned char* start, unsigned width, unsigned height, unsigned rowBytes,
                                       int channels, int red, int green, int blue, int alpha, const VS_RGBA& colour)
{
    if (height == 0)
        return;
    // Every channel of a pixel is set: the first row is filled and copied
    // to the others (the bytes past a row's pixels stay as they were).
    unsigned char* p = start;
    for (unsigned x = 0; x < width; ++x, p += channels) {
        p[red] = colour.red;
        p[green] = colour.green;
        p[blue] = colour.blue;
        if (channels == 4)
            p[alpha] = colour.alpha;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (unsigned y = 1; y < height; ++y)
        std::memcpy(start + static_cast<size_t>(y) * rowBytes, start, bytes);
}

void SR_BitMapCanvasBitmap::FillBitmap(int16_t* start, unsigned width, unsigned height, unsigned rowBytes,
                                       int channels, int red, int green, int blue, int alpha, const VS_RGBA& colour)
{
    auto deep = [](unsigned char v) { return static_cast<int16_t>(v * 32767 / 255); };
    unsigned char* bytes = reinterpret_cast<unsigned char*>(start);
    for (unsigned y = 0; y < height; ++y) {
        int16_t* p = reinterpret_cast<int16_t*>(bytes + static_cast<size_t>(y) * rowBytes);
        for (unsigned x = 0; x < width; ++x, p += channels) {
            p[red] = deep(colour.red);
            p[green] = deep(colour.green);
            p[blue] = deep(colour.blue);
            if (channels == 4)
                p[alpha] = deep(colour.alpha);
        }
    }
}

bool SR_BitMapCanvasBitmap::BeginDraw(bool, bool clear, bool)
{
    if (!m_target || !clear)
        return true;
    BM_BufferRef lock;
    unsigned char* data = m_target->GetData(lock);
    if (!data)
        return true;
    const VS_RGBA bg = GetBackground();
    const unsigned w = m_target->GetWidth(), h = m_target->GetHeight(), rb = m_target->GetRowBytes();
    if (m_bits == 16)
        FillBitmap(reinterpret_cast<int16_t*>(data), w, h, rb, 4, m_red, m_green, m_blue, m_alpha, bg);
    else
        FillBitmap(data, w, h, rb, m_alpha == 255 ? 3 : 4, m_red, m_green, m_blue, m_alpha, bg);
    return true;
}

void SR_BitMapCanvasBitmap::Compose(const SR_Options& options, int row, const SR_Sampling& sampling)
{
    if (!m_target || row < 0 || static_cast<unsigned>(row) >= m_target->GetHeight())
        return;
    BM_BufferRef lock;
    unsigned char* data = m_target->GetData(lock);
    if (!data)
        return;
    unsigned char* p = data + static_cast<size_t>(row) * m_target->GetRowBytes();
    if (m_bits == 16)
        sampling.Compose(options, reinterpret_cast<int16_t*>(p), 4, m_red, m_green, m_blue, m_alpha);
    else
        sampling.Compose(options, p, m_alpha == 255 ? 3 : 4, m_red, m_green, m_blue, m_alpha);
}

bool SR_BitMapCanvasBitmap::LockRows(SR_RowTarget& rows)
{
    if (!m_target)
        return false;
    m_rowLock = std::make_unique<BM_BufferRef>();
    unsigned char* data = m_target->GetData(*m_rowLock);
    if (!data) {
        m_rowLock.reset();
        return false;
    }
    rows.data = data;
    rows.rowBytes = m_target->GetRowBytes();
    rows.rows = m_target->GetHeight();
    rows.deep = m_bits == 16;
    rows.channels = m_bits == 16 || m_alpha != 255 ? 4 : 3;
    rows.red = m_red;
    rows.green = m_green;
    rows.blue = m_blue;
    rows.alpha = m_alpha;
    return true;
}

void SR_BitMapCanvasBitmap::UnlockRows() { m_rowLock.reset(); }

// --- Qt image target ---

SR_BitMapCanvasQImage::SR_BitMapCanvasQImage() = default;

SR_BitMapCanvasQImage::~SR_BitMapCanvasQImage()
{
    delete m_wrap;
    delete m_image;
}

bool SR_BitMapCanvasQImage::Create(unsigned width, unsigned height, unsigned depth)
{
    delete m_wrap;
    m_wrap = nullptr;
    delete m_image;
    m_image = nullptr;
    if (depth == 24) {
        qWarning("Error: cannot create QImage with 24 bit depth.  Will use 32 bit depth instead");
        depth = 32;
    }
    // The canvas addresses the image as blue, green, red, alpha bytes: only 32 bits work.
    if (depth != 32)
        return false;
    // An alpha format, so that a frame drawn with keep-alpha keeps its transparency;
    // without keep-alpha every alpha byte is 255 and the image shows as opaque.
    m_image = new QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (m_image->isNull()) {
        delete m_image;
        m_image = nullptr;
        return false;
    }
    m_wrap = new BM_PixelMap<BM_PixelBgra32>(m_image->bits(), width, height,
                                             static_cast<unsigned>(m_image->bytesPerLine()), false);
    SetRenderTarget(*m_wrap);
    return m_image && m_wrap && GetRenderTarget() == m_wrap;
}

// --- the frame ---

namespace {

std::atomic<int> g_threadCount{0};

// Rows per band: small enough to balance the threads' load, large enough
// that taking a band costs nothing next to shading it.
constexpr int kBandRows = 8;
// The least work worth a thread of its own.
constexpr int64_t kPixelsPerThread = 16384;

// The row's last use: the sampling row may be reset as it is read.
void ComposeRow(const SR_RowTarget& t, const SR_Options& options, int row, SR_Sampling& sampling)
{
    if (static_cast<unsigned>(row) >= t.rows)
        return;
    unsigned char* p = t.data + static_cast<size_t>(row) * t.rowBytes;
    if (t.deep)
        sampling.Compose(options, reinterpret_cast<int16_t*>(p), 4, t.red, t.green, t.blue, t.alpha);
    else
        sampling.ComposeLast(options, p, t.channels, t.red, t.green, t.blue, t.alpha);
}

// Calls f with the sampling row of the calling thread, kept from frame to
// frame while the width and the kind of frame stay the same (every row resets
// it before use). A frame shaded from within a frame on the same thread gets
// a row of its own.
template <class F> void WithThreadSampling(int width, bool exactTransparency, bool antiAliasing, F&& f)
{
    using Pool = std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)>;
    struct Kept {
        int width = -1;
        bool exact = false;
        bool antiAliasing = false;
        bool busy = false;
        Pool pool{nullptr, SR_Sampling::DeletePool};
        std::unique_ptr<SR_Sampling> sampling;
    };
    thread_local Kept kept;
    if (kept.busy) {
        Pool pool(exactTransparency ? SR_Sampling::CreatePool(width) : nullptr, SR_Sampling::DeletePool);
        SR_Sampling sampling(width, 0, exactTransparency, antiAliasing, pool.get());
        f(sampling);
        return;
    }
    if (!kept.sampling || kept.width != width || kept.exact != exactTransparency ||
        kept.antiAliasing != antiAliasing) {
        kept.sampling.reset();
        kept.pool.reset(exactTransparency ? SR_Sampling::CreatePool(width) : nullptr);
        kept.sampling = std::make_unique<SR_Sampling>(width, 0, exactTransparency, antiAliasing, kept.pool.get());
        kept.width = width;
        kept.exact = exactTransparency;
        kept.antiAliasing = antiAliasing;
    }
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{kept.busy};
    kept.busy = true;
    f(*kept.sampling);
}

} // namespace

void SR_SetThreadCount(int count) { g_threadCount = count < 0 ? 0 : count; }

int SR_GetThreadCount()
{
    const int n = g_threadCount;
    if (n > 0)
        return n;
    // The library reads the count from the system on each call: once is enough.
    static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return cores;
}

void SR_ShadeFrame(SR_BitMapCanvas& canvas, SR_LayerContainer& tree, const SR_Options& options,
                   bool exactTransparency, bool antiAliasing)
{
    const int width = static_cast<int>(canvas.GetWidth());
    const int height = static_cast<int>(canvas.GetHeight());
    if (width <= 0 || height <= 0)
        return;
    tree.Prepare(&canvas, options);
    const int bands = (height + kBandRows - 1) / kBandRows;
    int threads = std::min(SR_GetThreadCount(), bands);
    // Waking a helper costs about as much as shading thousands of pixels:
    // small frames (thumbnails) are shaded faster on the calling thread
    // alone. A count set on purpose is kept.
    if (g_threadCount <= 0)
        threads = static_cast<int>(std::clamp<int64_t>(int64_t(width) * height / kPixelsPerThread, 1, threads));
    // Rows are written straight into the target where the canvas allows it,
    // on one thread too: no lock taken per row.
    SR_RowTarget target;
    const bool direct = canvas.LockRows(target);
    struct Unlock {
        SR_BitMapCanvas& canvas;
        bool locked;
        ~Unlock()
        {
            if (locked)
                canvas.UnlockRows();
        }
    } unlock{canvas, direct};
    if (threads > 1 && direct) {
        // Each thread takes the next band of rows with a sampling row of its
        // own; a row writes only its own pixels and depends on no other row.
        std::atomic<int> next{0};
        PL_WorkerPool::Run(threads, [&] {
            WithThreadSampling(width, exactTransparency, antiAliasing, [&](SR_Sampling& sampling) {
                for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
                    const int end = std::min(height, (band + 1) * kBandRows);
                    for (int row = band * kBandRows; row < end; ++row) {
                        sampling.Reset(row);
                        tree.Shade(sampling);
                        ComposeRow(target, options, row, sampling);
                    }
                }
            });
        });
        return;
    }
    WithThreadSampling(width, exactTransparency, antiAliasing, [&](SR_Sampling& sampling) {
        for (int row = 0; row < height; ++row) {
            sampling.Reset(row);
            tree.Shade(sampling);
            if (direct)
                ComposeRow(target, options, row, sampling);
            else
                canvas.Compose(options, row, sampling);
        }
    });
}
