/*
 * Checks the memory layout of pixel maps over many pixel types: row padding, format codes, byte
 * order of stored colours, and packing of pixels smaller than a byte. Further tests cover the
 * annotation records that sit behind the pixels in the same buffer, and who owns that buffer when
 * a map is duplicated, rebuilt or wrapped around existing bytes. Expected sizes rest on rows
 * padded to four bytes unless a row length is given, and on annotations adding to GetSize() but
 * not to GetPixelDataSize().
 */
#include "bitmap/BM_PixelMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FormatCase {
    const char* name;
    // A function pointer, so that one table can hold a factory for each pixel type; every makeMap
    // instantiation shares this signature by returning the base class.
    std::unique_ptr<BM_UncompressedBitmap> (*make)(unsigned w);
    uint32_t format;
    unsigned depth;
};

template <class P>
std::unique_ptr<BM_UncompressedBitmap> makeMap(unsigned w)
{
    // The height is fixed at 2, which is why the size checks expect twice the row length.
    return std::make_unique<BM_PixelMap<P>>(w, 2);
}

TEST(PixelFormats, RowBytesFormatCodesAndDepth)
{
    // In each listed code the low byte equals the depth, for example 0x18 = 24 for Rgb24, while
    // the high byte separates types of equal depth such as Rgb24 and Bgr24.
    const FormatCase cases[] = {
        {"Pixel1", makeMap<BM_Pixel1>, 0x0101, 1},       {"Pixel2", makeMap<BM_Pixel2>, 0x0202, 2},
        {"Pixel8", makeMap<BM_Pixel8>, 0x0808, 8},       {"Gray8", makeMap<BM_PixelGray8>, 0x0008, 8},
        {"Argb16", makeMap<BM_PixelArgb16>, 0x1310, 16}, {"Rgb24", makeMap<BM_PixelRgb24>, 0x1818, 24},
        {"Bgr24", makeMap<BM_PixelBgr24>, 0x1918, 24},   {"Argb32", makeMap<BM_PixelArgb32>, 0x2020, 32},
        {"Bgra32", makeMap<BM_PixelBgra32>, 0x2120, 32}, {"Rgba32", makeMap<BM_PixelRgba32>, 0x2320, 32},
        {"Rgba64", makeMap<BM_PixelRgba64>, 0x4140, 64},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 0 must give a row of 0 bytes, and the odd widths force padding in the narrow
        // formats.
        for (unsigned w : {0u, 1u, 3u, 5u, 33u, 100u}) {
            auto map = c.make(w);
            EXPECT_EQ(map->GetPixelFormat(), c.format);
            EXPECT_EQ(map->GetDepth(), c.depth);
            // Bits are rounded up to bytes, then bytes to a multiple of four. Five 24-bit pixels
            // take 15 bytes and become 16. Rows of 32 and 64 bits are multiples of four already.
            unsigned expected = c.depth == 64 ? 8 * w : c.depth == 32 ? 4 * w : ((w * c.depth + 7) / 8 + 3) & ~3u;
            EXPECT_EQ(map->GetRowBytes(), expected) << "width " << w;
            EXPECT_EQ(map->GetSize(), expected * 2);
            EXPECT_EQ(map->GetPixelDataSize(), expected * 2);
        }
    }
    // The worked examples.
    EXPECT_EQ(BM_PixelMap<BM_PixelGray8>(5, 1).GetRowBytes(), 8u);
    // 33 bits need 5 bytes, padded to 8; on the next line three 24-bit pixels need 9, padded to
    // 12.
    EXPECT_EQ(BM_PixelMap<BM_Pixel1>(33, 1).GetRowBytes(), 8u);
    EXPECT_EQ(BM_PixelMap<BM_PixelRgb24>(3, 1).GetRowBytes(), 12u);
    EXPECT_EQ(BM_PixelMap<BM_PixelArgb32>(3, 1).GetRowBytes(), 12u);
    // The five types the system never makes into bitmaps still have codes of
    // their own, distinct from the others.
    EXPECT_EQ(BM_PixelMap<BM_Pixel4>(3, 1).GetRowBytes(), 4u);
    EXPECT_EQ(BM_PixelMap<BM_Pixel4>(3, 1).GetDepth(), 4u);
    EXPECT_EQ(BM_PixelMap<BM_PixelHsv24>(1, 1).GetDepth(), 24u);
    EXPECT_EQ(BM_PixelMap<BM_PixelHsva32>(1, 1).GetDepth(), 32u);
    EXPECT_EQ(BM_PixelMap<BM_PixelGbar32>(1, 1).GetDepth(), 32u);
    EXPECT_EQ(BM_PixelMap<BM_PixelBgra16>(1, 1).GetDepth(), 16u);
}

TEST(PixelFormats, NewMapsAreZeroFilledAndAddressed)
{
    BM_PixelMap<BM_PixelRgb24> map(3, 4);
    BM_BufferRef ref;
    const unsigned char* data = map.GetConstData(ref);
    ASSERT_NE(data, nullptr);
    for (unsigned i = 0; i < map.GetSize(); ++i)
        ASSERT_EQ(data[i], 0);
    // A row is 3 * 3 = 9 bytes padded to 12, so pixel (2,3) lies three rows and two 3-byte pixels
    // in.
    EXPECT_EQ(map.GetPixelAddressAt(2, 3), data + 3 * 12 + 6);
    BM_PixelMap<BM_Pixel1> bits(20, 2);
    // For maps below eight bits the address is that of the byte holding the pixel: pixel 9 is in
    // the second byte of its row.
    EXPECT_EQ(bits.GetPixelAddressAt(9, 1), bits.GetPixelAddressAt(0, 1) + 1);
}

template <class P>
std::vector<unsigned char> storedBytes(const BM_PixelBgra32& colour)
{
    BM_PixelMap<P> map(2, 1);
    // The call through the base class selects the SetPixelAt that takes a BGRA colour and converts
    // it; the map's own typed version stores a P as it is. Writing pixel 1 instead of 0 tests the
    // pixel offset as well.
    static_cast<BM_UncompressedBitmap&>(map).SetPixelAt(1, 0, colour);
    const unsigned char* at = map.GetPixelAddressAt(1, 0);
    return std::vector<unsigned char>(at, at + sizeof(P));
}

TEST(PixelFormats, SetPixelAtColourPerType)
{
    // The members run blue, green, red, alpha, so this is red 30, green 20, blue 10. Distinct
    // values expose any swapped channel.
    const BM_PixelBgra32 c{10, 20, 30, 255};
    using V = std::vector<unsigned char>;
    EXPECT_EQ(storedBytes<BM_PixelBgra32>(c), (V{10, 20, 30, 255}));
    EXPECT_EQ(storedBytes<BM_PixelRgba32>(c), (V{30, 20, 10, 255}));
    EXPECT_EQ(storedBytes<BM_PixelArgb32>(c), (V{255, 30, 20, 10}));
    EXPECT_EQ(storedBytes<BM_PixelRgb24>(c), (V{30, 20, 10}));
    EXPECT_EQ(storedBytes<BM_PixelBgr24>(c), (V{10, 20, 30}));
    EXPECT_EQ(storedBytes<BM_Pixel8>(c), (V{0}));
    EXPECT_EQ(storedBytes<BM_PixelGray8>(c), (V{0}));

    BM_PixelMap<BM_PixelRgba64> wide(1, 1);
    static_cast<BM_UncompressedBitmap&>(wide).SetPixelAt(0, 0, c);
    const BM_PixelRgba64* w = wide.GetPixelAt(0, 0);
    // Each 8-bit channel is multiplied by 128: 30 gives 3840, and full alpha 255 gives 32640
    // rather than 65535.
    EXPECT_EQ(w->r, 3840);
    EXPECT_EQ(w->g, 2560);
    EXPECT_EQ(w->b, 1280);
    EXPECT_EQ(w->a, 32640);

    BM_PixelMap<BM_PixelArgb16> sixteen(1, 1);
    // Alpha takes bit 0, then red, green and blue take five bits each from bits 1, 6 and 11. The
    // test colour is blue 255, green 128, red 8, alpha 1.
    static_cast<BM_UncompressedBitmap&>(sixteen).SetPixelAt(0, 0, BM_PixelBgra32{255, 128, 8, 1});
    // alpha bit set for any non-zero alpha; red 8>>3 = 1, green 128>>3 = 16, blue 31.
    EXPECT_EQ(sixteen.GetPixelAt(0, 0)->w, 1 | (1 << 1) | (16 << 6) | (31 << 11));
}

TEST(PixelFormats, SetPixelAtSubByteMaps)
{
    // Ten one-bit pixels span two bytes, so pixel 9 is the second bit from the left in the second
    // byte, 0x40. A non-zero colour channel sets the bit, and alpha has no say, as the first two
    // stores show.
    BM_PixelMap<BM_Pixel1> bits(10, 1);
    BM_UncompressedBitmap& any = bits;
    any.SetPixelAt(0, 0, BM_PixelBgra32{1, 0, 0, 0});   // only blue 1, alpha 0: ink
    any.SetPixelAt(1, 0, BM_PixelBgra32{0, 0, 0, 255}); // black, opaque: clear
    any.SetPixelAt(9, 0, BM_PixelBgra32{0, 9, 0, 0});
    EXPECT_EQ(*bits.GetPixelAddressAt(0, 0), 0x80);
    EXPECT_EQ(*bits.GetPixelAddressAt(8, 0), 0x40);

    // Typed stores go into the holding byte, leftmost pixel highest.
    BM_PixelMap<BM_Pixel2> two(5, 1);
    two.SetPixelAt(0u, 0u, BM_Pixel2{3});
    two.SetPixelAt(2u, 0u, BM_Pixel2{1});
    two.SetPixelAt(4u, 0u, BM_Pixel2{2});
    // Pixel 0 holds 3 in the top two bits, 0xC0, and pixel 2 holds 1 in bits 3 and 2, 0x04. Pixel
    // 4 starts the next byte.
    EXPECT_EQ(*two.GetPixelAddressAt(0, 0), 0xC4);
    EXPECT_EQ(*two.GetPixelAddressAt(4, 0), 0x80);
    // Storing 0 has to clear the old bits and leave pixel 2 alone; merely OR-ing the value in
    // would keep 0xC4.
    two.SetPixelAt(0u, 0u, BM_Pixel2{0});
    EXPECT_EQ(*two.GetPixelAddressAt(0, 0), 0x04);
    // A colour stored in a two-bit map writes index 0, even for white: pixel 2 held 1 before and
    // the byte ends up empty.
    static_cast<BM_UncompressedBitmap&>(two).SetPixelAt(2, 0, BM_PixelBgra32{255, 255, 255, 255});
    EXPECT_EQ(*two.GetPixelAddressAt(0, 0), 0x00);

    BM_PixelMap<BM_Pixel4> four(3, 1);
    four.SetPixelAt(1u, 0u, BM_Pixel4{0xF});
    four.SetPixelAt(2u, 0u, BM_Pixel4{0x5});
    EXPECT_EQ(*four.GetPixelAddressAt(0, 0), 0x0F);
    EXPECT_EQ(*four.GetPixelAddressAt(2, 0), 0x50);
}

TEST(PixelFormats, AnnotationsAppendWalkAndRead)
{
    BM_PixelMap<BM_PixelGray8> map(4, 1);
    BM_BufferRef ref;
    // Without records, begin equals end, and the readers on the next lines return the default
    // passed to them.
    EXPECT_EQ(map.AnnotationBegin(ref), map.AnnotationEnd(ref));
    EXPECT_EQ(BM_MinimumGreyAnnotation(map, 0).GetValue(), 0);
    EXPECT_EQ(BM_MaximumGreyAnnotation(map, 255).GetValue(), 255);

    map.SetPixelAt(1u, 0u, BM_PixelGray8{77});
    map.AppendAnnotation(BM_MinimumGreyAnnotation(16).Record());
    // Four pixel bytes plus a 12-byte record: type, size and value at four bytes each. The pixel
    // data size stays at 4.
    EXPECT_EQ(map.GetSize(), 16u);
    EXPECT_EQ(map.GetPixelDataSize(), 4u);
    EXPECT_EQ(map.GetPixelAt(1, 0)->v, 77); // pixels survive the new buffer

    // Records shorter than 12 bytes are ignored.
    unsigned char shortRecord[8] = {2, 0, 0, 0, 8, 0, 0, 0};
    map.AppendAnnotation(reinterpret_cast<const BM_Bitmap::AnnotationData_t*>(shortRecord));
    map.AppendAnnotation(nullptr);
    EXPECT_EQ(map.GetSize(), 16u);

    map.AppendAnnotation(BM_MaximumGreyAnnotation(235).Record());
    map.AppendAnnotation(BM_MinimumGreyAnnotation(20).Record());
    // Appending never replaces a record of the same type: 16 + 12 + 12 = 40, with both minimum
    // records kept in order.
    EXPECT_EQ(map.GetSize(), 40u);
    EXPECT_EQ(BM_MinimumGreyAnnotation(map, 0).GetValue(), 20); // the last record wins
    EXPECT_EQ(BM_MaximumGreyAnnotation(map, 255).GetValue(), 235);

    std::vector<int32_t> types;
    BM_BufferRef walk;
    for (auto* r = map.AnnotationBegin(walk); r != map.AnnotationEnd(walk); r = map.AnnotationNext(r, walk))
        types.push_back(r->Type());
    EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 1}));

    // A tile list carries any payload.
    const unsigned char tiles[] = {8, 9, 1, 0, 2, 0, 255};
    map.AppendAnnotation(BM_Bitmap::eTileList, tiles, sizeof tiles);
    // The record adds an 8-byte header and the 7 payload bytes, with no padding, to reach 55.
    EXPECT_EQ(map.GetSize(), 40u + 8 + sizeof tiles);
}

TEST(PixelFormats, DamagedAnnotationChainEndsTheWalk)
{
    BM_PixelMap<BM_PixelGray8> map(4, 1);
    map.AppendAnnotation(BM_MinimumGreyAnnotation(16).Record());
    // Corrupt the record's size so it claims more than the buffer holds.
    BM_BufferRef ref;
    unsigned char* data = map.GetData(ref);
    uint32_t huge = 1000;
    // Skips the four pixel bytes and the record's four-byte type to reach its size field. The
    // buffer is only 16 bytes, so trusting 1000 would send the walk far outside it.
    std::memcpy(data + 4 + 4, &huge, 4);
    auto* first = map.AnnotationBegin(ref);
    EXPECT_EQ(map.AnnotationNext(first, ref), map.AnnotationEnd(ref));
}

TEST(PixelFormats, DuplicateCopiesPixelsNotFlagsNorAnnotations)
{
    BM_PixelMap<BM_PixelRgba32> map(3, 2, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    EXPECT_TRUE(map.GetBuffer().IsPersistent());
    map.SetPixelAt(2u, 1u, BM_PixelRgba32{1, 2, 3, 4});
    map.AppendAnnotation(BM_MinimumGreyAnnotation(9).Record());
    // Duplicate() returns a raw pointer that the caller must delete, hence the immediate wrapping.
    // The cast below confirms that the copy keeps the concrete pixel type.
    std::unique_ptr<BM_Bitmap> copy(map.Duplicate());
    auto* dup = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_FALSE(dup->GetBuffer().IsPersistent());
    EXPECT_EQ(dup->GetWidth(), 3u);
    EXPECT_EQ(dup->GetHeight(), 2u);
    EXPECT_EQ(dup->GetRowBytes(), 12u);
    const BM_PixelRgba32* p = dup->GetPixelAt(2, 1);
    EXPECT_EQ(p->r, 1);
    EXPECT_EQ(p->a, 4);
    BM_BufferRef ref;
    EXPECT_EQ(dup->AnnotationBegin(ref), dup->AnnotationEnd(ref));
    EXPECT_EQ(BM_MinimumGreyAnnotation(*dup, 0).GetValue(), 0);
    // The copy's bytes are its own.
    dup->SetPixelAt(2u, 1u, BM_PixelRgba32{9, 9, 9, 9});
    EXPECT_EQ(map.GetPixelAt(2, 1)->r, 1);
}

TEST(PixelFormats, ReconstructAndWrapping)
{
    BM_PixelMap<BM_PixelGray8> map(2, 2);
    map.AppendAnnotation(BM_MinimumGreyAnnotation(9).Record());
    // Rebuilding drops the annotation along with the old pixels: seven bytes pad to 8, times three
    // rows is 24, and total and pixel size agree again.
    map.Reconstruct(7, 3);
    EXPECT_EQ(map.GetWidth(), 7u);
    EXPECT_EQ(map.GetRowBytes(), 8u);
    EXPECT_EQ(map.GetSize(), 24u);
    EXPECT_EQ(map.GetPixelDataSize(), 24u);
    map.Reconstruct(0, 0);
    EXPECT_EQ(map.GetSize(), 0u);
    // With no buffer there is no address, so callers have to expect null from an empty map.
    EXPECT_EQ(map.GetPixelAddressAt(0, 0), nullptr);

    // A map over caller bytes it does not own never frees them and is never
    // swapped out.
    std::vector<unsigned char> bytes(4 * 2 * 2, 7);
    {
        BM_PixelMap<BM_PixelBgra32> wrap(bytes.data(), 2, 2, false);
        EXPECT_TRUE(wrap.GetBuffer().IsPersistent());
        EXPECT_EQ(wrap.GetPixelAt(1, 1)->g, 7);
        wrap.SetPixelAt(0u, 0u, BM_PixelBgra32{1, 2, 3, 4});
    }
    // The write made through the wrapper shows up in the vector, so the map worked on the caller's
    // memory and not on a copy. The vector must therefore outlive every map wrapped around it.
    EXPECT_EQ(bytes[0], 1);
    // With a row length of its own.
    BM_PixelMap<BM_PixelRgba32> rows(bytes.data(), 1, 2, 8, false);
    // One 4-byte pixel per row would need only 4 bytes; the given length of 8 wins and sets where
    // row 1 begins.
    EXPECT_EQ(rows.GetRowBytes(), 8u);
    EXPECT_EQ(rows.GetPixelAddressAt(0, 1), bytes.data() + 8);

    // Pixel8 adopts owned bytes with any row length.
    BM_PixelMap<BM_Pixel8> indexed;
    // Must come from new[], since the map takes ownership and this test never deletes it.
    unsigned char* owned = new unsigned char[10]();
    // Index 5 is the first pixel of row 1 under a row length of 5, which is not padded to four.
    owned[5] = 42;
    indexed.Reconstruct(owned, 3, 2, 5, true, false);
    EXPECT_EQ(indexed.GetPixelAt(0, 1)->v, 42);
    EXPECT_EQ(indexed.GetSize(), 10u);
}

TEST(PixelFormats, EmptyMapsHaveNoBuffer)
{
    // The outer braces matter: with parentheses this line would declare a function instead of a
    // map.
    BM_PixelMap<BM_PixelRgb24> empty{BM_PixelMap<BM_PixelRgb24>::OwnerPersData()};
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetRowBytes(), 0u);
    BM_BufferRef ref;
    EXPECT_EQ(empty.AnnotationBegin(ref), nullptr);
    BM_PixelMap<BM_PixelRgb24> copy(empty);
    EXPECT_EQ(copy.GetSize(), 0u);
    BM_PixelMap<BM_PixelRgb24> zero(0, 5);
    EXPECT_EQ(zero.GetSize(), 0u);
    // Zero width allocates nothing, yet the requested height is kept, so a non-zero height does
    // not prove that a map has pixels.
    EXPECT_EQ(zero.GetHeight(), 5u);
}

} // namespace
