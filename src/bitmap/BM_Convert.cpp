// Conversions between pixel types: one compiled routine per pair, rows walked
// with raw pointers and the two row strides, buffer references taken once.

#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_Util.h"

#include <typeinfo>

namespace {

// Null when b is not a map of S. A class derived from the map matches too, unlike the typeid test
// in Sg_Convert.
template <class S>
const BM_PixelMap<S>* asMap(const BM_Bitmap& b)
{
    return dynamic_cast<const BM_PixelMap<S>*>(&b);
}

// Rebuilds dst to src's size when they differ (holding a use reference on dst).
template <class D>
void prepareDestination(BM_PixelMap<D>& dst, const BM_Bitmap& src)
{
    // When the sizes agree, the existing buffer, row length and annotations stay. A map wrapped
    // around a caller's bytes is then filled in place, which readEncoded relies on. Otherwise
    // Reconstruct gives dst a new zero-filled buffer and drops its annotations.
    if (dst.GetWidth() != src.GetWidth() || dst.GetHeight() != src.GetHeight() || dst.IsMissing())
        dst.Reconstruct(src.GetWidth(), src.GetHeight());
}

// Sizes dst to src, then hands each row to row(source row, destination row, width).
template <class DM, class SM, class Row>
void convertRows(DM& dst, const SM& src, Row row)
{
    BM_BufferRef dref;
    dst.GetRef(dref, true);
    prepareDestination(dst, src);
    const unsigned width = src.GetWidth();
    const unsigned height = src.GetHeight();
    // An empty source still leaves dst resized to match; there are just no rows to walk.
    if (width == 0 || height == 0)
        return;
    BM_BufferRef sref;
    const unsigned char* in = src.GetConstData(sref);
    unsigned char* out = dst.GetData(dref);
    if (!in || !out)
        return;
    // The strides are read after dst has been sized, because Reconstruct changes the row length.
    // They differ between types: at width 5, 24-bit rows take 15 bytes padded to 16, while 32-bit
    // rows take 20.
    const size_t inStride = src.GetRowBytes();
    const size_t outStride = dst.GetRowBytes();
    for (unsigned y = 0; y < height; ++y)
        row(in + y * inStride, out + y * outStride, width);
}

} // namespace

// The pair of types is fixed at compile time, so the inner loop makes no type test per pixel. The
// two maps must not share bytes, as the row pointers are declared free of aliasing.
template <class D, class S>
void Sg_Convert(BM_PixelMap<D>& dst, const BM_PixelMap<S>& src)
{
    convertRows(dst, src, [](const unsigned char* in, unsigned char* out, unsigned width) {
        // Source and destination are different maps: their rows never overlap.
        const S* __restrict s = reinterpret_cast<const S*>(in);
        D* __restrict d = reinterpret_cast<D*>(out);
        for (unsigned x = 0; x < width; ++x)
            Sg_ConvertPixel(d[x], s[x]);
    });
}

// Unpacks each value to grey and converts that, so D needs no rule of its own for sub-byte
// sources. The widest 2-bit and 4-bit values reach only 192 and 240, not 255.
template <class D, class S>
void Sg_ConvertFromSubbyte(BM_PixelMap<D>& dst, const BM_PixelMap<S>& src)
{
    constexpr unsigned bits = S::kBits;
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1u;
    // A sub-byte value widened to 8-bit grey: 1 bit gives 0 or 255, 2 bits
    // v * 64, 4 bits v * 16.
    constexpr unsigned factor = bits == 1 ? 255u : (bits == 2 ? 64u : 16u);

    convertRows(dst, src, [](const unsigned char* s, unsigned char* out, unsigned width) {
        D* d = reinterpret_cast<D*>(out);
        unsigned x = 0;
        while (x < width) {
            unsigned char byte = *s++;
            // The second test stops inside the last byte when the width is no multiple of perByte.
            // Five 2-bit pixels use one full byte and the top two bits of the next; row padding is
            // never read.
            for (unsigned k = 0; k < perByte && x < width; ++k, ++x) {
                // The leftmost pixel sits in the highest bits. With 2 bits, byte 0xB1 is shifted
                // by 6, 4, 2 and 0, giving 2, 3, 0, 1 and so greys 128, 192, 0, 64.
                unsigned v = (byte >> (8 - bits * (k + 1))) & mask;
                BM_PixelGray8 g{static_cast<unsigned char>(v * factor)};
                Sg_ConvertPixel(d[x], g);
            }
        }
    });
}

// Finds the source's pixel type at run time and passes on to the routine for that pair. False
// means the type is not in the list, as with BM_PixelRgba64, and dst is then untouched.
template <class D>
bool Sg_Convert(BM_PixelMap<D>& dst, const BM_Bitmap& src)
{
    // An exact type match is a plain assignment rather than a row walk. readEncoded copies rows
    // itself in that case, because its wrapper has to go on writing into the bytes it was given.
    if (typeid(src) == typeid(BM_PixelMap<D>)) {
        dst = static_cast<const BM_PixelMap<D>&>(src);
        return true;
    }
    // The typed argument selects the two-type overload, an exact match, over this one, which would
    // need a conversion to the base class. The call therefore does not recurse.
    if (auto* s = asMap<BM_PixelBgra32>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelRgba32>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelArgb32>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelGbar32>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelHsva32>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelBgr24>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelRgb24>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelHsv24>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelBgra16>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelArgb16>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_Pixel8>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_PixelGray8>(src)) return Sg_Convert(dst, *s), true;
    if (auto* s = asMap<BM_Pixel4>(src)) return Sg_ConvertFromSubbyte(dst, *s), true;
    if (auto* s = asMap<BM_Pixel2>(src)) return Sg_ConvertFromSubbyte(dst, *s), true;
    if (auto* s = asMap<BM_Pixel1>(src)) return Sg_ConvertFromSubbyte(dst, *s), true;
    return false;
}

// The template body is visible only in this source file, so other units can link only to the
// destinations listed here. A new destination type needs a line here and a test in
// BM_Util::Convert.
#define BM_CONVERT_INSTANCES(D) template bool Sg_Convert<D>(BM_PixelMap<D>&, const BM_Bitmap&);
BM_CONVERT_INSTANCES(BM_PixelBgra32)
BM_CONVERT_INSTANCES(BM_PixelRgba32)
BM_CONVERT_INSTANCES(BM_PixelArgb32)
BM_CONVERT_INSTANCES(BM_PixelGbar32)
BM_CONVERT_INSTANCES(BM_PixelHsva32)
BM_CONVERT_INSTANCES(BM_PixelBgr24)
BM_CONVERT_INSTANCES(BM_PixelRgb24)
BM_CONVERT_INSTANCES(BM_PixelHsv24)
BM_CONVERT_INSTANCES(BM_PixelBgra16)
BM_CONVERT_INSTANCES(BM_PixelArgb16)
BM_CONVERT_INSTANCES(BM_Pixel8)
BM_CONVERT_INSTANCES(BM_PixelGray8)
#undef BM_CONVERT_INSTANCES

bool BM_Util::Convert(BM_Bitmap& dst, const BM_Bitmap& src)
{
    // First half of a double dispatch: the destination type is settled here, the source type
    // inside Sg_Convert. Sub-byte and 64-bit destinations match no line and give false.
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelBgra32>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelArgb32>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelGbar32>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelHsva32>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelBgr24>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelRgb24>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelHsv24>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelBgra16>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelArgb16>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_Pixel8>*>(&dst)) return Sg_Convert(*d, src);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelGray8>*>(&dst)) return Sg_Convert(*d, src);
    return false;
}

// With the destination type known from the signature, these overloads skip the first half of the
// dispatch; the source may still be unsupported.
bool BM_Util::Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_Bitmap& src) { return Sg_Convert(dst, src); }
bool BM_Util::Convert(BM_PixelMap<BM_PixelBgr24>& dst, const BM_Bitmap& src) { return Sg_Convert(dst, src); }
bool BM_Util::Convert(BM_PixelMap<BM_PixelArgb32>& dst, const BM_Bitmap& src) { return Sg_Convert(dst, src); }
bool BM_Util::Convert(BM_PixelMap<BM_PixelBgra32>& dst, const BM_Bitmap& src) { return Sg_Convert(dst, src); }

// Both types are known here, so the pair routine is called directly and there is no unsupported
// case to report.
void BM_Util::Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgr24>& src)
{
    Sg_Convert(dst, src);
}

void BM_Util::Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgra32>& src)
{
    Sg_Convert(dst, src);
}

void BM_Util::Convert(BM_PixelMap<BM_PixelGray8>& dst, const BM_RLECompressedGray8Bitmap& src)
{
    BM_RLECompressedGray8Bitmap::Convert(dst, src);
}
