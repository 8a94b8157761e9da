// Resizing: the exact area-averaging resampler and the integer box reducer.

#include "bitmap/BM_Util.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One-dimensional pass from n source positions to m output positions: for
// each output position the first source index and `taps` weights.
struct PassTable {
    unsigned taps = 0;
    bool enlarging = false;
    double inv = 1;
    unsigned first = 0; // output range [first, end)
    unsigned end = 0;
    std::vector<int> index;
    std::vector<double> weights;
};

PassTable makeTable(unsigned n, unsigned m)
{
    PassTable t;
    const double N = n, M = m;
    const double s = M / N;
    const double inv = 1.0 / s;
    const double cS = N * 0.5, cD = M * 0.5;
    t.inv = inv;
    t.enlarging = s >= 1.0;
    t.taps = t.enlarging ? 2 : static_cast<unsigned>(std::ceil(inv + 1.0));
    double lo = std::floor((0.0 - cS) * s + cD);
    double hi = std::ceil((N - cS) * s + cD);
    t.first = lo < 0 ? 0u : static_cast<unsigned>(lo);
    t.end = hi > M ? m : (hi < 0 ? 0u : static_cast<unsigned>(hi));
    t.index.assign(m, 0);
    t.weights.assign(static_cast<size_t>(t.taps) * m, 0.0);
    for (unsigned x = t.first; x < t.end; ++x) {
        double a = cS + (x - cD) * inv;
        double b = cS + (x + 1 - cD) * inv;
        double* w = &t.weights[static_cast<size_t>(x) * t.taps];
        if (t.enlarging) {
            if (a < 0)
                a = 0;
            t.index[x] = static_cast<int>(a);
            double bb = std::min(b, N);
            double fb = std::floor(bb);
            if (std::floor(a) == fb || fb >= N) {
                w[0] = bb - a;
                w[1] = 0;
            } else {
                w[0] = std::floor(a + 1) - a;
                w[1] = bb - fb;
            }
        } else {
            double next;
            if (a < 0) {
                a = 0;
                next = 1;
            } else {
                next = a + 1;
            }
            double bb = std::min(b, N);
            double unit = inv / (bb - a);
            t.index[x] = static_cast<int>(std::floor(a));
            double e = std::floor(next);
            unsigned k = 0;
            w[k++] = bb <= e ? inv : (e - a) * unit;
            while (k < t.taps && e < bb) {
                w[k++] = e + 1 <= bb ? unit : (bb - e) * unit;
                e += 1;
            }
        }
    }
    return t;
}

const double kBias[4] = {0.49, 0.52, 0.49, 0.5};

inline unsigned char finish(double sum, double inv, int c)
{
    double v = sum / inv + kBias[c];
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// Horizontal pass over `lines` rows of four-byte pixels.
void horizontalPass(const PassTable& t, const unsigned char* in, size_t inStride, unsigned n, unsigned lines,
                    unsigned char* out, size_t outStride)
{
    (void)n;
    for (unsigned y = 0; y < lines; ++y) {
        const unsigned char* row = in + y * inStride;
        unsigned char* o = out + y * outStride;
        for (unsigned x = t.first; x < t.end; ++x) {
            const double* w = &t.weights[static_cast<size_t>(x) * t.taps];
            const int first = t.index[x];
            if (t.enlarging && w[1] == 0) {
                std::memcpy(o + 4 * x, row + 4 * first, 4);
                continue;
            }
            double sum[4] = {0, 0, 0, 0};
            for (unsigned k = 0; k < t.taps; ++k) {
                if (w[k] == 0)
                    continue;
                const unsigned char* p = row + 4 * (first + k);
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * p[c];
            }
            for (int c = 0; c < 4; ++c)
                o[4 * x + c] = finish(sum[c], t.inv, c);
        }
    }
}

// Vertical pass, computed a whole output row at a time (the same sums, in
// the same tap order, as walking each column).
void verticalPass(const PassTable& t, const unsigned char* in, size_t inStride, unsigned width, unsigned char* out,
                  size_t outStride)
{
    std::vector<double> sum(static_cast<size_t>(width) * 4);
    for (unsigned y = t.first; y < t.end; ++y) {
        const double* w = &t.weights[static_cast<size_t>(y) * t.taps];
        const int first = t.index[y];
        unsigned char* o = out + y * outStride;
        if (t.enlarging && w[1] == 0) {
            std::memcpy(o, in + first * inStride, static_cast<size_t>(width) * 4);
            continue;
        }
        std::fill(sum.begin(), sum.end(), 0.0);
        for (unsigned k = 0; k < t.taps; ++k) {
            if (w[k] == 0)
                continue;
            const unsigned char* row = in + (first + k) * inStride;
            const double wk = w[k];
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += wk * row[i];
        }
        for (size_t i = 0; i < sum.size(); ++i)
            o[i] = finish(sum[i], t.inv, static_cast<int>(i & 3));
    }
}

bool isFastSource(const BM_Bitmap& src, bool& noAlpha)
{
    if (dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&src) ||
        dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&src)) {
        noAlpha = false;
        return true;
    }
    if (dynamic_cast<const BM_PixelMap<BM_PixelRgb24>*>(&src) ||
        dynamic_cast<const BM_PixelMap<BM_PixelBgr24>*>(&src)) {
        noAlpha = true;
        return true;
    }
    return false;
}

template <class D>
void boxReduceAny(const BM_Bitmap& src, unsigned w, unsigned h, BM_PixelMap<D>& dst, bool noAlpha)
{
    if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&src))
        Sg_BoxReduce(*s, w, h, dst, noAlpha);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&src))
        Sg_BoxReduce(*s, w, h, dst, noAlpha);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelRgb24>*>(&src))
        Sg_BoxReduce(*s, w, h, dst, noAlpha);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelBgr24>*>(&src))
        Sg_BoxReduce(*s, w, h, dst, noAlpha);
}

// Output size of a reduction by ratio: ceil(n / ratio). A quotient within a
// rounding step of a whole number is that number, so that ratios computed in
// single precision from a wanted size give that size back.
unsigned reducedSize(unsigned n, double ratio)
{
    if (n == 0)
        return 0;
    if (!(ratio >= 1.0))
        return n;
    double q = n / ratio;
    double r = std::round(q);
    if (std::fabs(q - r) <= 1e-4 * std::max(1.0, r))
        q = r;
    double c = std::ceil(q);
    if (c < 1)
        c = 1;
    return c > n ? n : static_cast<unsigned>(c);
}

} // namespace

void BM_Util::Resize(const BM_PixelMap<BM_PixelRgba32>* src, unsigned newWidth, unsigned newHeight,
                     BM_PixelMap<BM_PixelRgba32>* dst)
{
    if (!src || !dst)
        return;
    if (src == dst) {
        BM_PixelMap<BM_PixelRgba32> copy(*src);
        Resize(&copy, newWidth, newHeight, dst);
        return;
    }
    BM_BufferRef dref;
    dst->GetRef(dref, true);
    if (dst->GetWidth() != newWidth || dst->GetHeight() != newHeight || dst->IsMissing())
        dst->Reconstruct(newWidth, newHeight);
    const unsigned w = src->GetWidth(), h = src->GetHeight();
    // Nothing to sample from: the destination stays zero-filled.
    if (w == 0 || h == 0 || newWidth == 0 || newHeight == 0)
        return;
    BM_BufferRef sref;
    const unsigned char* in = src->GetConstData(sref);
    unsigned char* out = dst->GetData(dref);
    if (!in || !out)
        return;
    const size_t srcStride = src->GetRowBytes();
    const size_t outStride = dst->GetRowBytes();

    // Horizontal pass into the intermediate (new width by source height).
    const unsigned char* mid = in;
    size_t midStride = srcStride;
    std::vector<unsigned char> intermediate;
    if (newWidth != w) {
        PassTable t = makeTable(w, newWidth);
        intermediate.assign(static_cast<size_t>(newWidth) * 4 * h, 0);
        horizontalPass(t, in, srcStride, w, h, intermediate.data(), static_cast<size_t>(newWidth) * 4);
        mid = intermediate.data();
        midStride = static_cast<size_t>(newWidth) * 4;
    }
    if (newHeight != h) {
        PassTable t = makeTable(h, newHeight);
        verticalPass(t, mid, midStride, newWidth, out, outStride);
    } else {
        for (unsigned y = 0; y < h; ++y)
            std::memcpy(out + y * outStride, mid + y * midStride, static_cast<size_t>(newWidth) * 4);
    }
}

void BM_Util::Resize(const BM_Bitmap& src, unsigned newWidth, unsigned newHeight, BM_Bitmap& dst)
{
    if (&src == &dst) {
        // Rebuilding the destination would drop the source's pixels first.
        std::unique_ptr<BM_Bitmap> copy(src.Duplicate());
        if (copy)
            Resize(*copy, newWidth, newHeight, dst);
        return;
    }
    if (newWidth == src.GetWidth() && newHeight == src.GetHeight()) {
        Convert(dst, src);
        return;
    }
    const BM_PixelMap<BM_PixelRgba32>* source = dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&src);
    BM_PixelMap<BM_PixelRgba32> convertedSource;
    if (!source) {
        Sg_Convert(convertedSource, src);
        source = &convertedSource;
    }
    if (auto* target = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(&dst)) {
        Resize(source, newWidth, newHeight, target);
        return;
    }
    BM_PixelMap<BM_PixelRgba32> temp;
    Resize(source, newWidth, newHeight, &temp);
    Convert(dst, temp);
}

void BM_Util::FastResize(const BM_Bitmap& src, unsigned newWidth, unsigned newHeight, BM_Bitmap& dst)
{
    if (&src == &dst) {
        std::unique_ptr<BM_Bitmap> copy(src.Duplicate());
        if (copy)
            FastResize(*copy, newWidth, newHeight, dst);
        return;
    }
    if (newWidth == src.GetWidth() && newHeight == src.GetHeight()) {
        Convert(dst, src);
        return;
    }
    if (newWidth > src.GetWidth() || newHeight > src.GetHeight() || newWidth == 0 || newHeight == 0) {
        Resize(src, newWidth, newHeight, dst);
        return;
    }
    bool noAlpha = false;
    if (!isFastSource(src, noAlpha)) {
        Resize(src, newWidth, newHeight, dst);
        return;
    }
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(&dst)) {
        boxReduceAny(src, newWidth, newHeight, *d, noAlpha);
    } else if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelBgra32>*>(&dst)) {
        boxReduceAny(src, newWidth, newHeight, *d, noAlpha);
    } else {
        BM_PixelMap<BM_PixelBgra32> temp;
        boxReduceAny(src, newWidth, newHeight, temp, noAlpha);
        Convert(dst, temp);
    }
}

template <class S, class D>
void Sg_BoxReduce(const BM_PixelMap<S>& src, unsigned outWidth, unsigned outHeight, BM_PixelMap<D>& dst,
                  bool noAlpha)
{
    const unsigned w = src.GetWidth(), h = src.GetHeight();
    if (outWidth > w)
        outWidth = w;
    if (outHeight > h)
        outHeight = h;
    BM_BufferRef dref;
    dst.GetRef(dref, true);
    if (dst.GetWidth() != outWidth || dst.GetHeight() != outHeight || dst.IsMissing())
        dst.Reconstruct(outWidth, outHeight);
    if (outWidth == 0 || outHeight == 0)
        return;
    BM_BufferRef sref;
    const unsigned char* in = src.GetConstData(sref);
    unsigned char* out = dst.GetData(dref);
    if (!in || !out)
        return;

    // Source column x feeds output column x * outWidth / w, and likewise for
    // rows: exact integer boundaries, every output column and row gets at
    // least one source pixel (outWidth <= w), none lies outside. firstOf
    // holds each output column's first source column, and w at the end.
    std::vector<uint32_t> firstOf(outWidth + 1, w);
    for (unsigned x = w; x-- > 0;)
        firstOf[static_cast<uint64_t>(x) * outWidth / w] = x;
    // The rows of a band are added up byte by byte first (a loop the
    // compiler makes wide), and the columns once a band, not once a row.
    // Accumulators are local to the call: reductions may run on any thread.
    constexpr unsigned kBytes = sizeof(S);
    static_assert(kBytes == 3 || kBytes == 4, "one byte a channel");
    std::vector<uint32_t> band(static_cast<size_t>(w) * kBytes, 0);
    unsigned bandRows = 0;

    const size_t inStride = src.GetRowBytes();
    const size_t outStride = dst.GetRowBytes();
    auto feedLine = [&](unsigned row) {
        D* o = reinterpret_cast<D*>(out + row * outStride);
        for (unsigned c = 0; c < outWidth; ++c) {
            uint64_t lane[4] = {0, 0, 0, 0};
            for (unsigned x = firstOf[c]; x < firstOf[c + 1]; ++x)
                for (unsigned k = 0; k < kBytes; ++k)
                    lane[k] += band[static_cast<size_t>(x) * kBytes + k];
            const uint64_t n = static_cast<uint64_t>(firstOf[c + 1] - firstOf[c]) * bandRows;
            if (n == 0)
                continue;
            // One division a pixel, not four: the quotients come from its
            // reciprocal, put right where rounding left them one off.
            const double inv = 1.0 / static_cast<double>(n);
            auto quotient = [n, inv](uint64_t sum) {
                uint64_t q = static_cast<uint64_t>(static_cast<double>(sum) * inv);
                while (q * n > sum)
                    --q;
                while ((q + 1) * n <= sum)
                    ++q;
                return static_cast<unsigned char>(q);
            };
            o[c].r = quotient(lane[offsetof(S, r)]);
            o[c].g = quotient(lane[offsetof(S, g)]);
            o[c].b = quotient(lane[offsetof(S, b)]);
            if constexpr (BM_HasAlpha<S>)
                o[c].a = noAlpha ? 255 : quotient(lane[offsetof(S, a)]);
            else
                o[c].a = 255;
        }
        std::fill(band.begin(), band.end(), 0u);
        bandRows = 0;
    };

    unsigned currentRow = 0;
    for (unsigned y = 0; y < h; ++y) {
        unsigned row = static_cast<unsigned>(static_cast<uint64_t>(y) * outHeight / h);
        if (row != currentRow) {
            feedLine(currentRow);
            currentRow = row;
        }
        const unsigned char* p = in + y * inStride;
        uint32_t* b = band.data();
        for (size_t i = 0, count = static_cast<size_t>(w) * kBytes; i < count; ++i)
            b[i] += p[i];
        ++bandRows;
    }
    feedLine(currentRow);
}

template <class S, class D>
void Sg_FastResizeWithRatioImpl(const BM_PixelMap<S>& src, double ratioX, double ratioY, BM_PixelMap<D>& dst,
                                bool noAlpha)
{
    Sg_BoxReduce(src, reducedSize(src.GetWidth(), ratioX), reducedSize(src.GetHeight(), ratioY), dst, noAlpha);
}

template <class S, class D>
void Sg_FastResizeImpl(const BM_PixelMap<S>& src, unsigned newWidth, unsigned newHeight, BM_PixelMap<D>& dst,
                       bool noAlpha)
{
    if (newWidth == 0 || newHeight == 0) {
        dst.Reconstruct(newWidth, newHeight);
        return;
    }
    float rx = static_cast<float>(src.GetWidth()) / static_cast<float>(newWidth);
    float ry = static_cast<float>(src.GetHeight()) / static_cast<float>(newHeight);
    Sg_FastResizeWithRatioImpl(src, static_cast<double>(rx), static_cast<double>(ry), dst, noAlpha);
}

#define BM_FAST_INSTANCES(S, D)                                                                            \
    template void Sg_BoxReduce<S, D>(const BM_PixelMap<S>&, unsigned, unsigned, BM_PixelMap<D>&, bool); \
    template void Sg_FastResizeWithRatioImpl<S, D>(const BM_PixelMap<S>&, double, double, BM_PixelMap<D>&, bool); \
    template void Sg_FastResizeImpl<S, D>(const BM_PixelMap<S>&, unsigned, unsigned, BM_PixelMap<D>&, bool);
BM_FAST_INSTANCES(BM_PixelBgra32, BM_PixelBgra32)
BM_FAST_INSTANCES(BM_PixelRgb24, BM_PixelBgra32)
BM_FAST_INSTANCES(BM_PixelBgr24, BM_PixelBgra32)
BM_FAST_INSTANCES(BM_PixelRgba32, BM_PixelBgra32)
BM_FAST_INSTANCES(BM_PixelBgra32, BM_PixelRgba32)
BM_FAST_INSTANCES(BM_PixelRgb24, BM_PixelRgba32)
BM_FAST_INSTANCES(BM_PixelBgr24, BM_PixelRgba32)
BM_FAST_INSTANCES(BM_PixelRgba32, BM_PixelRgba32)
#undef BM_FAST_INSTANCES
