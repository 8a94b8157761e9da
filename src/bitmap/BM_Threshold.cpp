// Threshold of a grey image to a one-bit ink mask, with optional thickening
// by a disc and thinning by a four-neighbour distance labelling.

#include "bitmap/BM_Util.h"

#include <algorithm>
#include <set>

// The leftmost pixel is the top bit of its byte: x = 10 lands in byte 1 under the mask 0x80 >> 2 =
// 0x20. A null address leaves the map unchanged.
void BM_Util::SetBitInBitmap(int x, int y, BM_PixelMap<BM_Pixel1>* map)
{
    unsigned char* byte = map->GetPixelAddressAt(static_cast<unsigned>(x), static_cast<unsigned>(y));
    if (byte)
        *byte = static_cast<unsigned char>(*byte | (0x80u >> (x % 8)));
}

namespace {

// The three helpers check no bounds, so callers must keep x and y inside the mask.
inline bool bitAt(const unsigned char* data, size_t stride, unsigned x, unsigned y)
{
    return (data[y * stride + x / 8] >> (7 - x % 8)) & 1u;
}

inline void setBit(unsigned char* data, size_t stride, unsigned x, unsigned y)
{
    data[y * stride + x / 8] = static_cast<unsigned char>(data[y * stride + x / 8] | (0x80u >> (x % 8)));
}

inline void clearBit(unsigned char* data, size_t stride, unsigned x, unsigned y)
{
    data[y * stride + x / 8] = static_cast<unsigned char>(data[y * stride + x / 8] & ~(0x80u >> (x % 8)));
}

} // namespace

bool BM_Util::ThresholdImage(BM_PixelMap<BM_PixelGray8>* grey, BM_PixelMap<BM_Pixel1>* bits,
                             unsigned char threshold, unsigned int dilation, unsigned int growth)
{
    if (!grey || !bits)
        return false;
    Invert(*grey);
    // After the inversion dark pixels hold high values. With threshold 100, t is 155: a grey of 90
    // has become 165 and counts as ink, while 110 has become 145 and does not.
    const unsigned t = 255u - threshold;
    // Ink is thickened by the larger radius R and later thinned by R - G layers: dilation 5 with
    // growth 2 thickens by 5, then removes 3. The cap of 15 keeps the disc within 31 by 31 cells.
    const unsigned D = std::min(dilation, 15u);
    const unsigned G = std::min(growth, 15u);
    const unsigned R = std::max(D, G);

    // The disc: inside where (i - R)^2 + (j - R)^2 <= R^2.
    const unsigned side = 2 * R + 1;
    // R = 1 yields a plus of five cells, since a corner gives 1 + 1 > 1. With R = 0 the disc stays
    // empty and must not be indexed.
    std::vector<unsigned char> disc;
    if (R != 0) {
        disc.assign(static_cast<size_t>(side) * side, 0);
        for (unsigned j = 0; j < side; ++j)
            for (unsigned i = 0; i < side; ++i) {
                int di = static_cast<int>(i) - static_cast<int>(R), dj = static_cast<int>(j) - static_cast<int>(R);
                if (di * di + dj * dj <= static_cast<int>(R * R))
                    disc[static_cast<size_t>(j) * side + i] = 255;
            }
    }

    const unsigned w = grey->GetWidth(), h = grey->GetHeight();
    // The mask must match the grey map; a smaller one is only written inside.
    const unsigned bw = std::min(w, bits->GetWidth()), bh = std::min(h, bits->GetHeight());
    BM_BufferRef gref, bref;
    unsigned char* g = grey->GetData(gref);
    unsigned char* b = bits->GetData(bref);
    std::set<unsigned char> values;
    if (!g || !b)
        return false; // a missing image has nothing to trace
    const size_t gs = grey->GetRowBytes();
    const size_t bs = bits->GetRowBytes();

    for (unsigned y = 0; y < h; ++y) {
        unsigned char* row = g + y * gs;
        for (unsigned x = 0; x < w; ++x) {
            unsigned char v = row[x];
            // Three distinct values already settle the result, so the set stops growing there.
            if (values.size() <= 2)
                values.insert(v);
            if (v < t)
                continue;
            if (R == 0) {
                if (x < bw && y < bh)
                    setBit(b, bs, x, y);
                continue;
            }
            for (unsigned j = 0; j < side; ++j) {
                // Signed arithmetic lets the disc hang over the edge: y = 0 with R = 2 starts at
                // -2, which is skipped instead of wrapping.
                long long py = static_cast<long long>(y) - R + j;
                if (py < 0 || py >= bh)
                    continue;
                for (unsigned i = 0; i < side; ++i) {
                    long long px = static_cast<long long>(x) - R + i;
                    if (px < 0 || px >= bw || !disc[static_cast<size_t>(j) * side + i])
                        continue;
                    setBit(b, bs, static_cast<unsigned>(px), static_cast<unsigned>(py));
                }
            }
        }
    }

    // Clearing: outside the thickened ink the inverted grey becomes 0.
    if (R >= 2 && G + 2 <= R) {
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                if (x >= bw || y >= bh || !bitAt(b, bs, x, y))
                    g[y * gs + x] = 0;
    }

    // Thinning by v layers of four-neighbour distance from paper.
    const unsigned v = R - G;
    if (v != 0 && bw != 0 && bh != 0) {
        BM_PixelMap<BM_PixelGray8> labels(bw, bh);
        BM_BufferRef lref;
        unsigned char* L = labels.GetData(lref);
        const size_t ls = labels.GetRowBytes();
        const unsigned char inner = static_cast<unsigned char>(v + 1);
        // Label 0 is paper and v + 1 is ink not reached yet. Row 0 and column 0 count as paper, so
        // the scan can start at 1 and look left and up without leaving the map.
        for (unsigned y = 0; y < bh; ++y)
            for (unsigned x = 0; x < bw; ++x)
                L[y * ls + x] = (x != 0 && y != 0 && bitAt(b, bs, x, y)) ? inner : 0;
        // Pass k labels unreached ink beside a k with k + 1. Testing each pair of neighbours both
        // ways covers all four sides in one scan, and a fresh k + 1 does not match k, so a pass
        // advances one layer.
        for (unsigned k = 0; k < v; ++k) {
            for (unsigned y = 1; y < bh; ++y) {
                for (unsigned x = 1; x < bw; ++x) {
                    unsigned char& cur = L[y * ls + x];
                    unsigned char& left = L[y * ls + x - 1];
                    unsigned char& up = L[(y - 1) * ls + x];
                    if (cur == inner && (left == k || up == k))
                        cur = static_cast<unsigned char>(k + 1);
                    if (left == inner && cur == k)
                        left = static_cast<unsigned char>(k + 1);
                    if (up == inner && cur == k)
                        up = static_cast<unsigned char>(k + 1);
                }
            }
        }
        for (unsigned y = 0; y < bh; ++y)
            for (unsigned x = 0; x < bw; ++x) {
                // With v = 2 a bar five pixels wide is labelled 1, 2, 3, 2, 1, and only its middle
                // pixel stays ink.
                if (L[y * ls + x] == inner)
                    setBit(b, bs, x, y);
                else
                    clearBit(b, bs, x, y);
            }
    }

    // This comes last because the steps above read a set bit as ink.
    Invert(*bits);
    return values.size() <= 2;
}
