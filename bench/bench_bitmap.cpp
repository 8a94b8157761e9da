// Resizing and conversion speed of the bitmap library beside QImage and
// libswscale on the same pixels.

#include "bitmap/BM_Util.h"

#include <QImage>
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <random>

namespace {

// Two workloads are timed here: shrinking a 6000 x 4000 picture to 2000 x 1333, and turning a 3840
// x 2160 picture from 24 to 32 bits a pixel. Each has one source map, filled with noise on first
// use and then shared by the library's benchmarks and the peers', so all of them read the same
// bytes. Throughput is counted in source pixels, which lets the rows of one workload be compared
// directly.
constexpr unsigned kSrcW = 6000, kSrcH = 4000, kDstW = 2000, kDstH = 1333;
constexpr unsigned k4KW = 3840, k4KH = 2160;

// Maps stay in memory for the whole run: the disk cache plays no part.
template <class P>
using Map = BM_PixelMap<P>;
template <class P>
typename Map<P>::OwnerPersData kept()
{
    return typename Map<P>::OwnerPersData(true, true);
}

template <class P>
void randomFill(Map<P>& map)
{
    // The fixed seed gives the same noise on each run, so timings from different runs refer to the
    // same pixels.
    std::mt19937 rng(1);
    BM_BufferRef ref;
    unsigned char* d = map.GetData(ref);
    for (unsigned i = 0; i < map.GetSize(); i += 4) {
        uint32_t v = rng();
        // The last word is cut to the bytes that remain: a size of 10 copies 4, 4 and 2.
        std::memcpy(d + i, &v, std::min(4u, map.GetSize() - i));
    }
}

Map<BM_PixelRgba32>& bigRgba()
{
    // Built by the first caller and never deleted, so the reference stays valid until the process
    // ends. The callers ask for it before their timed loop, which keeps the filling out of the
    // measurement.
    static Map<BM_PixelRgba32>* map = [] {
        auto* m = new Map<BM_PixelRgba32>(kSrcW, kSrcH, kept<BM_PixelRgba32>());
        randomFill(*m);
        return m;
    }();
    return *map;
}

void AreaResample(benchmark::State& state)
{
    Map<BM_PixelRgba32>& src = bigRgba();
    Map<BM_PixelRgba32> dst(kDstW, kDstH, kept<BM_PixelRgba32>());
    for (auto _ : state) {
        BM_Util::Resize(src, kDstW, kDstH, dst);
        benchmark::DoNotOptimize(dst.GetPixelAt(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSrcW) * kSrcH);
}
BENCHMARK(AreaResample)->Unit(benchmark::kMillisecond);

void BoxReduce(benchmark::State& state)
{
    Map<BM_PixelRgba32>& src = bigRgba();
    Map<BM_PixelRgba32> dst(kDstW, kDstH, kept<BM_PixelRgba32>());
    for (auto _ : state) {
        BM_Util::FastResize(src, kDstW, kDstH, dst);
        benchmark::DoNotOptimize(dst.GetPixelAt(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSrcW) * kSrcH);
}
BENCHMARK(BoxReduce)->Unit(benchmark::kMillisecond);

void QImageScaledSmooth(benchmark::State& state)
{
    BM_BufferRef ref;
    const unsigned char* bits = bigRgba().GetConstData(ref);
    // QImage wraps these bytes without copying them, so they must stay in place while src lives;
    // the stride of 6000 * 4 = 24,000 bytes takes the rows to be unpadded.
    QImage src(bits, kSrcW, kSrcH, kSrcW * 4, QImage::Format_ARGB32);
    for (auto _ : state) {
        // A new image is made on each pass, so its allocation is part of the time; the other
        // resizers write into one reused target.
        QImage dst = src.scaled(kDstW, kDstH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSrcW) * kSrcH);
}
BENCHMARK(QImageScaledSmooth)->Unit(benchmark::kMillisecond);

void SwscaleArea(benchmark::State& state)
{
    BM_BufferRef ref;
    const uint8_t* bits = bigRgba().GetConstData(ref);
    std::vector<uint8_t> out(size_t(kDstW) * kDstH * 4);
    SwsContext* ctx = sws_getContext(kSrcW, kSrcH, AV_PIX_FMT_RGBA, kDstW, kDstH, AV_PIX_FMT_RGBA, SWS_AREA,
                                     nullptr, nullptr, nullptr);
    const uint8_t* srcPlanes[1] = {bits};
    const int srcStride[1] = {int(kSrcW * 4)};
    uint8_t* dstPlanes[1] = {out.data()};
    const int dstStride[1] = {int(kDstW * 4)};
    for (auto _ : state) {
        sws_scale(ctx, srcPlanes, srcStride, 0, kSrcH, dstPlanes, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(ctx);
    state.SetItemsProcessed(state.iterations() * int64_t(kSrcW) * kSrcH);
}
BENCHMARK(SwscaleArea)->Unit(benchmark::kMillisecond);

Map<BM_PixelRgb24>& rgb4K()
{
    static Map<BM_PixelRgb24>* map = [] {
        auto* m = new Map<BM_PixelRgb24>(k4KW, k4KH, kept<BM_PixelRgb24>());
        randomFill(*m);
        return m;
    }();
    return *map;
}

void Rgb24ToRgba(benchmark::State& state)
{
    Map<BM_PixelRgba32> dst(k4KW, k4KH, kept<BM_PixelRgba32>());
    for (auto _ : state) {
        BM_Util::Convert(static_cast<BM_Bitmap&>(dst), rgb4K());
        benchmark::DoNotOptimize(dst.GetPixelAt(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(k4KW) * k4KH);
}
BENCHMARK(Rgb24ToRgba)->Unit(benchmark::kMillisecond);

void SwscaleRgb24ToRgba(benchmark::State& state)
{
    BM_BufferRef ref;
    const uint8_t* bits = rgb4K().GetConstData(ref);
    std::vector<uint8_t> out(size_t(k4KW) * k4KH * 4);
    // Source and target sizes are equal, so nothing is scaled and the calls measure the format
    // conversion alone.
    SwsContext* ctx = sws_getContext(k4KW, k4KH, AV_PIX_FMT_RGB24, k4KW, k4KH, AV_PIX_FMT_RGBA, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    const uint8_t* srcPlanes[1] = {bits};
    // The row length is asked of the map, since 24-bit rows may carry padding, whereas the
    // vector's rows are exactly 3840 * 4 = 15,360 bytes.
    const int srcStride[1] = {int(rgb4K().GetRowBytes())};
    uint8_t* dstPlanes[1] = {out.data()};
    const int dstStride[1] = {int(k4KW * 4)};
    for (auto _ : state) {
        sws_scale(ctx, srcPlanes, srcStride, 0, k4KH, dstPlanes, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(ctx);
    state.SetItemsProcessed(state.iterations() * int64_t(k4KW) * k4KH);
}
BENCHMARK(SwscaleRgb24ToRgba)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
