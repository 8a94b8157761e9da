// Small raster operations: exchange with QImage, rectangle copies, alpha
// planes, the alpha probe, row flip, inversion and the grey-level window.

#include "bitmap/BM_Util.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The rectangle of a copy clipped to both maps; false when nothing is left.
bool clipRect(unsigned dw, unsigned dh, unsigned dx, unsigned dy, unsigned& w, unsigned& h, unsigned sw,
              unsigned sh, unsigned sx, unsigned sy)
{
    // The offsets are tested first because the subtractions below are unsigned and would wrap to
    // huge sizes.
    if (sx >= sw || sy >= sh || dx >= dw || dy >= dh)
        return false;
    // w and h are changed in place. A width of 20 at sx = 5 in a source 50 wide and dx = 90 in a
    // target 100 wide becomes min(20, 45, 10) = 10.
    w = std::min({w, sw - sx, dw - dx});
    h = std::min({h, sh - sy, dh - dy});
    return w != 0 && h != 0;
}

// Walks the rows of a rectangle copied from src at (sx, sy) to dst at (dx, dy), clipped to both maps:
// row(d, s, w) gets the start of each destination and source row (the x offsets are the caller's)
// and the clipped width.
template <class DM, class SM, class Row>
void forClippedRows(DM& dst, unsigned dx, unsigned dy, unsigned w, unsigned h, const SM& src, unsigned sx,
                    unsigned sy, Row row)
{
    BM_BufferRef dref, sref;
    dst.GetRef(dref, true);
    src.GetRef(sref, true);
    // Clipping comes before the data pointers are fetched, so row is not called for a rectangle
    // that lies outside either map.
    if (!clipRect(dst.GetWidth(), dst.GetHeight(), dx, dy, w, h, src.GetWidth(), src.GetHeight(), sx, sy))
        return;
    unsigned char* out = dst.GetData(dref);
    const unsigned char* in = src.GetConstData(sref);
    if (!out || !in)
        return;
    // The size_t factor makes the byte offset wider than 32 bits where the platform allows, so
    // rows far down a large map are still reached.
    for (unsigned r = 0; r < h; ++r)
        row(out + (dy + r) * static_cast<size_t>(dst.GetRowBytes()),
            in + (sy + r) * static_cast<size_t>(src.GetRowBytes()), w);
}

} // namespace

void BM_Util::Convert(const BM_Bitmap& src, QImage& image)
{
    // Whatever format src has, it goes through a temporary 32-bit map, so only one layout has to
    // match the toolkit's.
    BM_PixelMap<BM_PixelBgra32> temp;
    Sg_Convert(temp, src);
    const unsigned w = temp.GetWidth(), h = temp.GetHeight();
    BM_BufferRef ref;
    const unsigned char* data = (w && h) ? temp.GetConstData(ref) : nullptr;
    // An empty map or one without data gives a null QImage rather than leaving the old picture in
    // place.
    if (!data) {
        image = QImage();
        return;
    }
    // Bgra32 bytes read as a little-endian word are the toolkit's ARGB32.
    QImage wrapper(data, static_cast<int>(w), static_cast<int>(h), static_cast<qsizetype>(temp.GetRowBytes()),
                   QImage::Format_ARGB32);
    // The wrapper only points at temp's pixels, which are gone when this function returns, so the
    // result must be a deep copy.
    image = wrapper.copy(0, 0, static_cast<int>(w), static_cast<int>(h));
}

void BM_Util::Convert(const QImage& image, BM_Bitmap& dst)
{
    // After this step the rest handles only one layout, whatever format the image came in. argb
    // must stay alive until the conversion below is done, since the wrapper is given its pixel
    // pointer.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const unsigned w = static_cast<unsigned>(argb.width()), h = static_cast<unsigned>(argb.height());
    // Rows of the toolkit image are padded to 4 bytes, which 32-bit rows are.
    auto* wrapper = new BM_PixelMap<BM_PixelBgra32>(const_cast<unsigned char*>(argb.constBits()), w, h,
                                                    static_cast<unsigned>(argb.bytesPerLine()), false);
    Convert(dst, *wrapper);
    delete wrapper;
}

template <class P>
void BM_Util::BitBlt(BM_PixelMap<P>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                     const BM_PixelMap<P>& src, unsigned sx, unsigned sy)
{
    constexpr size_t bpp = sizeof(P);
    // The helper hands over row starts only, so the x offsets are added here, in bytes. memmove
    // allows the two spans of a row to overlap when both maps are the same.
    forClippedRows(dst, dx, dy, w, h, src, sx, sy, [&](unsigned char* d, const unsigned char* s, unsigned cw) {
        std::memmove(d + dx * bpp, s + sx * bpp, cw * bpp);
    });
}

// The template body is in this source file, so code elsewhere can link only against the formats
// instantiated here. A new pixel format needs its own line.
template void BM_Util::BitBlt(BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned, unsigned, unsigned,
                              const BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned);
template void BM_Util::BitBlt(BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned, unsigned, unsigned,
                              const BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned);
template void BM_Util::BitBlt(BM_PixelMap<BM_PixelRgb24>&, unsigned, unsigned, unsigned, unsigned,
                              const BM_PixelMap<BM_PixelRgb24>&, unsigned, unsigned);
template void BM_Util::BitBlt(BM_PixelMap<BM_PixelBgr24>&, unsigned, unsigned, unsigned, unsigned,
                              const BM_PixelMap<BM_PixelBgr24>&, unsigned, unsigned);
template void BM_Util::BitBlt(BM_PixelMap<BM_PixelGray8>&, unsigned, unsigned, unsigned, unsigned,
                              const BM_PixelMap<BM_PixelGray8>&, unsigned, unsigned);

// Takes the alpha of each pixel into a map with one byte per pixel. P must have a member a, which
// is why only the two 32-bit formats are instantiated below. The colours are not looked at.
template <class P>
void Sg_GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                 const BM_PixelMap<P>& src, unsigned sx, unsigned sy)
{
    forClippedRows(dst, dx, dy, w, h, src, sx, sy, [&](unsigned char* out, const unsigned char* in, unsigned cw) {
        // The cast comes before adding sx, so the offset counts whole pixels and not bytes; the
        // target's offset is the same in both units.
        const P* s = reinterpret_cast<const P*>(in) + sx;
        unsigned char* d = out + dx;
        for (unsigned col = 0; col < cw; ++col)
            d[col] = s[col].a;
    });
}

template void Sg_GetAlpha(BM_PixelMap<BM_Pixel8>&, unsigned, unsigned, unsigned, unsigned,
                          const BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned);
template void Sg_GetAlpha(BM_PixelMap<BM_Pixel8>&, unsigned, unsigned, unsigned, unsigned,
                          const BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned);

template <class P>
void BM_Util::GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                       const BM_PixelMap<P>& src, unsigned sx, unsigned sy)
{
    Sg_GetAlpha(dst, dx, dy, w, h, src, sx, sy);
}

template void BM_Util::GetAlpha(BM_PixelMap<BM_Pixel8>&, unsigned, unsigned, unsigned, unsigned,
                                const BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned);
template void BM_Util::GetAlpha(BM_PixelMap<BM_Pixel8>&, unsigned, unsigned, unsigned, unsigned,
                                const BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned);

// Reverse of Sg_GetAlpha for Rgba32. Only the alpha byte is written: red, green and blue keep
// their values and are not multiplied by the new alpha.
void Sg_SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                 const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy)
{
    forClippedRows(dst, dx, dy, w, h, src, sx, sy, [&](unsigned char* out, const unsigned char* in, unsigned cw) {
        const unsigned char* s = in + sx;
        BM_PixelRgba32* d = reinterpret_cast<BM_PixelRgba32*>(out) + dx;
        for (unsigned col = 0; col < cw; ++col)
            d[col].a = s[col];
    });
}

void BM_Util::SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                       const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy)
{
    Sg_SetAlpha(dst, dx, dy, w, h, src, sx, sy);
}

// Probes every fifth pixel of every fifth row, starting at (x0, y0). True proves that a pixel is
// not fully opaque; false only says that none of the probed ones was. With w = 20 and x0 = 2 the
// columns are 2, 7, 12 and 17, so a clear pixel in column 3 goes unnoticed. Start offsets from 0
// to 4 in both directions together cover the whole map.
bool Sg_HasAlpha(const BM_PixelMap<BM_PixelRgba32>& map, unsigned x0, unsigned y0)
{
    BM_BufferRef ref;
    const unsigned char* data = map.GetConstData(ref);
    // A map without data counts as having no alpha.
    if (!data)
        return false;
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    for (unsigned j = 0; j < h; j += 5) {
        unsigned y = y0 + j;
        // The start offset moves the grid, it does not wrap round: rows and columns before it are
        // not probed.
        if (y >= h)
            break;
        const BM_PixelRgba32* row = reinterpret_cast<const BM_PixelRgba32*>(data + y * static_cast<size_t>(map.GetRowBytes()));
        for (unsigned i = 0; i < w; i += 5) {
            unsigned x = x0 + i;
            if (x >= w)
                break;
            if (row[x].a != 255)
                return true;
        }
    }
    return false;
}

bool BM_Util::HasAlpha(const BM_PixelMap<BM_PixelRgba32>& map, unsigned x0, unsigned y0)
{
    return Sg_HasAlpha(map, x0, y0);
}

// Mirrors top to bottom by swapping whole rows; the order of pixels within a row stays.
void BM_Util::HorizontalFlipBitmap(BM_UncompressedBitmap& map)
{
    const unsigned h = map.GetHeight();
    const size_t stride = map.GetRowBytes();
    if (h < 2 || stride == 0)
        return;
    BM_BufferRef ref;
    unsigned char* data = map.GetData(ref);
    // All rows must lie within the buffer before the bottom one is touched. Bytes after the last
    // row are not moved.
    if (!data || static_cast<size_t>(h) * stride > map.GetSize())
        return;
    std::vector<unsigned char> scratch(stride);
    // The two indexes meet in the middle: with five rows, 0 and 4 then 1 and 3 are swapped, and
    // row 2 stays. One scratch row is enough for that.
    for (unsigned top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = data + top * stride;
        unsigned char* b = data + bottom * stride;
        std::memcpy(scratch.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, scratch.data(), stride);
    }
}

// Works on all GetSize() bytes without regard to the pixel format, so an alpha of 255 becomes 0
// too. A second call brings the old bytes back.
void BM_Util::Invert(BM_Bitmap& map)
{
    const unsigned size = map.GetSize();
    if (size == 0)
        return;
    BM_BufferRef ref;
    unsigned char* data = map.GetData(ref);
    if (!data)
        return;
    for (unsigned i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(255 - data[i]);
}

// Builds a 256-entry lookup table first and then maps each pixel through it. Levels below inMin
// become 0, those from inMin up to but not including inMax are spread from outMin towards outMax,
// and those from inMax on become 255, not outMax.
void BM_Util::AdjustMinMaxScale(BM_PixelMap<BM_PixelGray8>* map, unsigned char inMin, unsigned char inMax,
                                unsigned char outMin, unsigned char outMax)
{
    if (!map)
        return;
    unsigned char table[256];
    // Without this case level 255 would fall into the last loop and become 255; here the whole
    // image goes to 0.
    if (inMin == 255) {
        std::fill(table, table + 256, 0);
    } else {
        for (int v = 0; v < inMin; ++v)
            table[v] = 0;
        const int span = static_cast<int>(outMax) - static_cast<int>(outMin);
        const int range = static_cast<int>(inMax) - static_cast<int>(inMin);
        // With input 50 to 150 and output 20 to 120, level 60 gives 20 + (10 * 100 + 50) / 100 =
        // 30. If inMax is not above inMin the loop does not run, so range is never a zero divisor.
        for (int v = inMin; v < inMax; ++v) {
            int t = static_cast<int>(outMin) + ((v - inMin) * span + span / 2) / range;
            table[v] = (t < 0 || t > 255) ? 255 : static_cast<unsigned char>(t);
        }
        // Starting at the larger bound keeps the zeros written above when inMax is below inMin.
        // The table is then a plain threshold: 0 below inMin, 255 from it on.
        for (int v = std::max(inMin, inMax); v < 256; ++v)
            table[v] = 255;
    }
    const unsigned w = map->GetWidth(), h = map->GetHeight();
    BM_BufferRef ref;
    unsigned char* data = map->GetData(ref);
    if (!data)
        return;
    // Going row by row over the width leaves any padding at the row ends as it was.
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* row = data + y * static_cast<size_t>(map->GetRowBytes());
        for (unsigned x = 0; x < w; ++x)
            row[x] = table[row[x]];
    }
}
