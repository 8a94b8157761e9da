// Choosing the bitmap for a scanned image and copying strips of rows into
// it: every source layout into every bitmap it can land in, the size limit,
// and strips whose rows or bytes reach past the bitmap or the buffer.
#include "acquisition/TW_ImageStrip.h"

#include "bitmap/BM_PixelMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Bits per pixel and bits per sample are set apart from each other, so a case can describe a
// layout that contradicts itself, such as 3 samples of 16 bits in 24.
TW_IMAGEINFO Info(int width, int height, int samples, int bitsPerPixel, int bitsPerSample)
{
    TW_IMAGEINFO info;
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = static_cast<TW_INT16>(samples);
    info.BitsPerPixel = static_cast<TW_INT16>(bitsPerPixel);
    for (int s = 0; s < samples; ++s)
        info.BitsPerSample[s] = static_cast<TW_INT16>(bitsPerSample);
    return info;
}

// Sets just the row geometry. The bytes and their length go to TW_CopyImageData as arguments of
// their own.
TW_IMAGEMEMXFER Strip(TW_UINT32 bytesPerRow, TW_UINT32 firstRow, TW_UINT32 rows)
{
    TW_IMAGEMEMXFER transfer;
    transfer.BytesPerRow = bytesPerRow;
    transfer.YOffset = firstRow;
    transfer.Rows = rows;
    return transfer;
}

// Takes ownership of the bitmap that TW_ChooseBitmap returns. The result is null when the image is
// refused, and choice then says why.
std::unique_ptr<BM_UncompressedBitmap> Choose(const TW_IMAGEINFO& info, bool grey, TW_BitmapChoice& choice)
{
    return std::unique_ptr<BM_UncompressedBitmap>(TW_ChooseBitmap(info, grey, choice));
}

} // namespace

// A wish for grey gives Gray8 for each handled layout, 1-bit included. Without it, 1-bit stays
// 1-bit, single samples of 8 or 16 bits become Gray8, and three samples become Rgb24. Four samples
// of 8 bits are taken only as grey.
TEST(ImageStrip, TheBitmapFollowsTheLayoutAndTheListenersWish)
{
    struct Case {
        int samples, bitsPerPixel, bitsPerSample;
        bool grey;
        uint32_t format; // 0: none
    } const cases[] = {
        {1, 1, 1, false, BM_Pixel1::kFormat},      {1, 1, 1, true, BM_PixelGray8::kFormat},
        {1, 8, 8, false, BM_PixelGray8::kFormat},  {1, 16, 16, false, BM_PixelGray8::kFormat},
        {3, 24, 8, false, BM_PixelRgb24::kFormat}, {3, 48, 16, false, BM_PixelRgb24::kFormat},
        {3, 24, 8, true, BM_PixelGray8::kFormat},  {3, 48, 16, true, BM_PixelGray8::kFormat},
        {3, 24, 16, false, 0},                     {4, 32, 8, false, 0},
        {1, 4, 4, false, 0},                       {4, 32, 8, true, BM_PixelGray8::kFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << "/" << c.bitsPerPixel << "/" << c.bitsPerSample << " grey "
                                        << c.grey);
        TW_BitmapChoice choice;
        auto bitmap = Choose(Info(7, 3, c.samples, c.bitsPerPixel, c.bitsPerSample), c.grey, choice);
        if (!c.format) {
            EXPECT_EQ(bitmap, nullptr);
            // An unhandled layout is told apart from an image that is too large, though both give
            // a null bitmap.
            EXPECT_EQ(choice, TW_BitmapChoice::kUnhandled);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(choice, TW_BitmapChoice::kMade);
        EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
        EXPECT_EQ(bitmap->GetWidth(), 7u);
        EXPECT_EQ(bitmap->GetHeight(), 3u);
        // Made persistent; the session clears it when it hands the image over.
        EXPECT_TRUE(bitmap->GetBuffer().IsPersistent());
    }
}

// The limit counts four bytes a pixel whatever the layout. These images have 1 bit a pixel and
// would need about 2.5 MB, yet 4501 x 4500 x 4 = 81,018,000 is refused.
TEST(ImageStrip, TheLargestImageIsFourBytesAPixelUnderTheSingleBitmapLimit)
{
    TW_BitmapChoice choice;
    // 4500 x 4500 x 4 = 81,000,000 fits under 81,000,001 bytes; one column more does not.
    auto fits = Choose(Info(4500, 4500, 1, 1, 1), false, choice);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(choice, TW_BitmapChoice::kMade);
    auto refused = Choose(Info(4501, 4500, 1, 1, 1), false, choice);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(choice, TW_BitmapChoice::kTooLarge);
    // Sizes whose product overflows 32 bits are refused, not wrapped.
    EXPECT_EQ(Choose(Info(0x10000, 0x10001, 3, 24, 8), false, choice), nullptr);
    // In 32 bits, 0x10000 x 0x10001 wraps to 65,536 pixels, or 262,144 bytes at four each, which
    // would pass as a small image.
    EXPECT_EQ(choice, TW_BitmapChoice::kTooLarge);
    // An unknown height (a hand scanner) is not taken.
    EXPECT_EQ(Choose(Info(10, -1, 1, 8, 8), false, choice), nullptr);
    // The answer is kUnhandled and not kTooLarge, so a negative height must be recognised before
    // it can turn into a huge unsigned one.
    EXPECT_EQ(choice, TW_BitmapChoice::kUnhandled);
}

// Bits are read from the highest down: 0xA5 is 10100101 and gives 255, 0, 255, 0, 0, 255, 0, 255,
// and the top two bits of 0xC0 fill pixels nine and ten. 16-bit samples have their low byte first,
// so 0x34, 0x12 is 0x1234 and becomes 0x12. Colour turns grey by its largest component: 10, 200,
// 30 gives 200.
TEST(ImageStrip, RowsAreConvertedForEveryLayout)
{
    struct Case {
        const char* name;
        TW_IMAGEINFO info;
        bool grey;
        std::vector<unsigned char> row;      // one source row (BytesPerRow = its size)
        std::vector<unsigned char> expected; // the bitmap row's first bytes
    } const cases[] = {
        {"1-bit into grey: set bits white", Info(10, 1, 1, 1, 1), true, {0xA5, 0xC0}, {255, 0, 255, 0, 0, 255, 0, 255, 255, 255}},
        {"1-bit kept as bits", Info(10, 1, 1, 1, 1), false, {0xA5, 0xC0}, {0xA5, 0xC0}},
        {"8-bit grey copied", Info(3, 1, 1, 8, 8), false, {9, 128, 250}, {9, 128, 250}},
        {"16-bit grey: high bytes", Info(3, 1, 1, 16, 16), false, {0x34, 0x12, 0xFF, 0x80, 0x01, 0xFE}, {0x12, 0x80, 0xFE}},
        {"16-bit grey into grey", Info(2, 1, 1, 16, 16), true, {0x00, 0x7F, 0xFF, 0x01}, {0x7F, 0x01}},
        {"24-bit into grey: largest component", Info(2, 1, 3, 24, 8), true, {10, 200, 30, 90, 5, 91}, {200, 91}},
        {"48-bit into grey: high byte of the largest", Info(2, 1, 3, 48, 16), true,
         {0x00, 0x10, 0xFF, 0x20, 0x00, 0x05, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x03}, {0x20, 0x03}},
        {"24-bit copied", Info(2, 1, 3, 24, 8), false, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"48-bit: high bytes in order", Info(2, 1, 3, 48, 16), false,
         {0x11, 0xA1, 0x22, 0xA2, 0x33, 0xA3, 0x44, 0xB1, 0x55, 0xB2, 0x66, 0xB3}, {0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TW_BitmapChoice choice;
        auto bitmap = Choose(c.info, c.grey, choice);
        ASSERT_NE(bitmap, nullptr);
        // The source rows carry no padding here, so the row size is also the whole buffer's size.
        const auto perRow = static_cast<TW_UINT32>(c.row.size());
        TW_CopyImageData(c.info, Strip(perRow, 0, 1), *bitmap, c.row.data(), c.row.size());
        const unsigned char* out = bitmap->GetPixelAddressAt(0, 0);
        ASSERT_NE(out, nullptr);
        // Only as many bytes as expected are compared, because a bitmap row may be longer than its
        // pixels.
        EXPECT_EQ(std::vector<unsigned char>(out, out + c.expected.size()), c.expected);
    }
}

TEST(ImageStrip, StripsLandAtTheirOffsetAndNeverPastTheBitmapOrTheBuffer)
{
    const TW_IMAGEINFO info = Info(3, 4, 1, 8, 8);
    TW_BitmapChoice choice;
    auto bitmap = Choose(info, false, choice);
    ASSERT_NE(bitmap, nullptr);
    // Two rows of six bytes each (padding beyond the image width) at row 1.
    const std::vector<unsigned char> strip = {1, 2, 3, 99, 99, 99, 4, 5, 6, 99, 99, 99};
    // The source advances by BytesPerRow, 6, and not by the image width, 3. Stepping by the width
    // would put the padding value 99 into row 2.
    TW_CopyImageData(info, Strip(6, 1, 2), *bitmap, strip.data(), strip.size());
    // Looks the address up anew on each call, so every check sees the bitmap as the latest copy
    // left it.
    auto row = [&](unsigned y) {
        const unsigned char* p = bitmap->GetPixelAddressAt(0, y);
        return std::vector<unsigned char>(p, p + 3);
    };
    // Rows outside the strip keep the zeros the bitmap was made with.
    EXPECT_EQ(row(0), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(row(1), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(row(2), (std::vector<unsigned char>{4, 5, 6}));
    EXPECT_EQ(row(3), (std::vector<unsigned char>{0, 0, 0}));
    // Rows past the bitmap's last row are dropped; a buffer shorter than
    // the strip says stops the copy where its bytes end.
    const std::vector<unsigned char> late = {7, 8, 9, 10, 11, 12};
    // The strip claims 1000 rows from row 3 of a four-row bitmap. Only 7, 8, 9 fit; the next row's
    // 10, 11, 12 have nowhere to go.
    TW_CopyImageData(info, Strip(3, 3, 1000), *bitmap, late.data(), late.size());
    EXPECT_EQ(row(3), (std::vector<unsigned char>{7, 8, 9}));
    const std::vector<unsigned char> shortBuffer = {20, 21};
    // Two bytes serve a row of three, so 20 and 21 are written and the third pixel keeps its
    // earlier 0. Row 1 gets nothing, although the strip announces two rows.
    TW_CopyImageData(info, Strip(3, 0, 2), *bitmap, shortBuffer.data(), shortBuffer.size());
    EXPECT_EQ(row(0), (std::vector<unsigned char>{20, 21, 0}));
    EXPECT_EQ(row(1), (std::vector<unsigned char>{1, 2, 3}));
    // Offset plus row count wraps to 0xFFFFFFFE in 32 bits, and the offset plus one wraps to 0.
    // The start row has to be checked on its own, or later rows of the strip could land at the top
    // of the bitmap.
    TW_CopyImageData(info, Strip(3, 0xFFFFFFFF, 0xFFFFFFFF), *bitmap, late.data(), late.size());
    EXPECT_EQ(row(3), (std::vector<unsigned char>{7, 8, 9}));
}
