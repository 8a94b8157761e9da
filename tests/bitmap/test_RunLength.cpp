/*
 * Checks the run-length coding of 8-bit grey rows, from single byte rows up to whole bitmaps, and
 * the quadtree tile iterator. A coded row alternates a count of zeros with a count of literal
 * bytes and the literals themselves, beginning with the zeros. The decode helper fills its output
 * with a marker value first, so pixels the decoder never wrote can be told from decoded zeros. The
 * bitmap cases go through BM_Util::Convert and compare pixels and annotations, and the tile cases
 * collect the iterator's results through the tiles helper.
 */
#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_Util.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<unsigned char>;

// Filling with 0xEE first matters for the damaged streams: {2} for five pixels gives 0, 0 and then
// three untouched 0xEE. The returned read position must not lie past the stream, and a failure
// there still lets the caller compare the row.
Bytes decode(const Bytes& stream, unsigned count)
{
    Bytes out(count, 0xEE);
    const unsigned char* end = Sg_RleDecode(count, out.begin(), stream.data(), stream.data() + stream.size());
    EXPECT_LE(end, stream.data() + stream.size());
    return out;
}

TEST(RunLength, EncodingExamples)
{
    const Bytes row = {0, 0, 0, 5, 7, 0};
    EXPECT_EQ(Sg_RleEncode(row.data(), 6), (Bytes{3, 2, 5, 7, 1}));
    EXPECT_EQ(decode({3, 2, 5, 7, 1}, 6), row);

    // A byte above 240 is a prefix that adds (byte - 240) * 240 to the count byte after it. 500
    // becomes 242, 20, since 2 * 240 + 20 = 500. 240 needs a closing 0 after its prefix (241, 0),
    // while 239 is the largest count that fits in one byte.
    Bytes zeros(500, 0);
    EXPECT_EQ(Sg_RleEncode(zeros.data(), 500), (Bytes{242, 20}));
    EXPECT_EQ(Sg_RleEncode(zeros.data(), 240), (Bytes{241, 0}));
    EXPECT_EQ(Sg_RleEncode(zeros.data(), 239), (Bytes{239}));
    EXPECT_EQ(decode({242, 20}, 500), zeros);
    // A prefix byte 240 adds nothing.
    EXPECT_EQ(decode({240, 240, 3, 1, 9}, 4), (Bytes{0, 0, 0, 9}));

    // A row that starts with ink still opens with a zero count, here 0, because the decoder takes
    // the first count as zeros.
    const Bytes ink = {4, 4, 0};
    EXPECT_EQ(Sg_RleEncode(ink.data(), 3), (Bytes{0, 2, 4, 4, 1}));
    EXPECT_EQ(decode({0, 2, 4, 4, 1}, 3), ink);
}

TEST(RunLength, RandomRowsRoundTrip)
{
    std::mt19937 rng(11);
    for (int n = 0; n < 200; ++n) {
        unsigned count = rng() % 9000;
        Bytes row(count);
        // Long runs of zeros and of ink, so lengths above 3600 appear.
        unsigned x = 0;
        while (x < count) {
            // Every third row draws runs of up to 4999 pixels, more than one prefix byte can
            // express: 255 adds 15 * 240 = 3600 and the closing byte at most 239. The other rows
            // stay below 300 and mix many short runs.
            unsigned run = rng() % (n % 3 == 0 ? 5000 : 300);
            bool zero = rng() % 2;
            for (unsigned i = 0; i < run && x < count; ++i, ++x)
                row[x] = zero ? 0 : static_cast<unsigned char>(1 + rng() % 255);
        }
        Bytes stream = Sg_RleEncode(row.data(), count);
        for (unsigned char b : stream)
            (void)b;
        ASSERT_EQ(decode(stream, count), row) << "row " << n << " of " << count;
    }
}

TEST(RunLength, DamagedStreamsStayInBounds)
{
    // A run longer than the row is clipped; a literal cut short by the end
    // of the data copies what there is.
    EXPECT_EQ(decode({0, 9, 1, 2, 3}, 4), (Bytes{1, 2, 3, 0xEE}));
    // Two prefixes with no closing count byte describe no complete run, so nothing is written.
    EXPECT_EQ(decode({255, 255}, 3), (Bytes{0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(decode({2}, 5), (Bytes{0, 0, 0xEE, 0xEE, 0xEE}));
    // The run of 239 zeros is cut to the 3 pixels of the row, and the literal 5 behind it finds no
    // room left.
    EXPECT_EQ(decode({239, 1, 5}, 3), (Bytes{0, 0, 0}));
}

TEST(RunLength, ConvertKeepsAnnotations)
{
    BM_PixelMap<BM_PixelGray8> grey(7, 3);
    grey.SetPixelAt(0u, 0u, BM_PixelGray8{16});
    grey.SetPixelAt(6u, 1u, BM_PixelGray8{235});
    grey.SetPixelAt(3u, 2u, BM_PixelGray8{100});
    grey.AppendAnnotation(BM_MinimumGreyAnnotation(16).Record());
    grey.AppendAnnotation(BM_MaximumGreyAnnotation(235).Record());
    BM_RLECompressedGray8Bitmap rle(grey);
    EXPECT_EQ(rle.GetWidth(), 7u);
    EXPECT_EQ(rle.GetRowOffsets().size(), 3u);
    EXPECT_EQ(BM_MinimumGreyAnnotation(rle, 0).GetValue(), 16);

    // The target starts at 1 x 1, so Convert has to give it the size of the source. The size is
    // asserted before the loop because the loop reads pixels up to (6, 2).
    BM_PixelMap<BM_PixelGray8> target(1, 1);
    BM_Util::Convert(target, rle);
    ASSERT_EQ(target.GetWidth(), 7u);
    ASSERT_EQ(target.GetHeight(), 3u);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 7; ++x)
            EXPECT_EQ(target.GetPixelAt(x, y)->v, grey.GetPixelAt(x, y)->v) << x << "," << y;
    EXPECT_EQ(BM_MinimumGreyAnnotation(target, 0).GetValue(), 16);
    EXPECT_EQ(BM_MaximumGreyAnnotation(target, 255).GetValue(), 235);

    // The copy is converted by itself to show that Duplicate carries over the coded rows and the
    // annotations.
    std::unique_ptr<BM_Bitmap> dup(rle.Duplicate());
    BM_PixelMap<BM_PixelGray8> again;
    BM_Util::Convert(again, static_cast<const BM_RLECompressedGray8Bitmap&>(*dup));
    EXPECT_EQ(again.GetPixelAt(6, 1)->v, 235);
    EXPECT_EQ(BM_MaximumGreyAnnotation(again, 255).GetValue(), 235);
}

TEST(RunLength, HandBuiltRowsAndBadOffsets)
{
    // Row 0: "3 zeros, 2 literals 5 7, 1 zero"; row 1 starts with ink. The
    // third offset points past the data and decodes as an empty row.
    Bytes rows = {3, 2, 5, 7, 1, 0, 6, 1, 2, 3, 4, 5, 6};
    // The array is allocated with new[] and handed to SetEncoded; the test keeps no claim on it.
    // Row 0 takes bytes 0 to 4 and row 1 starts at byte 5 with a zero count of 0 and 6 literals,
    // which gives the offsets 0 and 5.
    unsigned char* bytes = new unsigned char[rows.size()];
    std::memcpy(bytes, rows.data(), rows.size());
    BM_RLECompressedGray8Bitmap rle;
    rle.SetEncoded(bytes, static_cast<unsigned>(rows.size()), static_cast<unsigned>(rows.size()), 6, 3, 6,
                   {0, 5, 1000});
    BM_PixelMap<BM_PixelGray8> out;
    BM_Util::Convert(out, rle);
    EXPECT_EQ(out.GetPixelAt(3, 0)->v, 5);
    EXPECT_EQ(out.GetPixelAt(4, 0)->v, 7);
    EXPECT_EQ(out.GetPixelAt(0, 1)->v, 1);
    EXPECT_EQ(out.GetPixelAt(5, 1)->v, 6);
    EXPECT_EQ(out.GetPixelAt(5, 2)->v, 0);
}

std::vector<BM_Quadtree::Tile> tiles(const Bytes& bytes)
{
    BM_Quadtree::TileInfo info;
    info.InitWithBuffer(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<BM_Quadtree::Tile> out;
    for (auto it = info.TileBegin(); it != info.TileEnd(); ++it) {
        out.push_back(*it);
        // Stops after 101 tiles, so an iterator that never reaches its end fails the comparison
        // instead of hanging.
        if (out.size() > 100)
            break;
    }
    return out;
}

TEST(RunLength, TileIterator)
{
    using T = BM_Quadtree::Tile;
    // An entry is a size byte and two 16-bit coordinates, low byte first; 255 in place of a size
    // ends the list. Coordinates 1 and 2 come out as 254 and 508, and size byte 9 gives side 508.
    EXPECT_EQ(tiles({8, 9, 1, 0, 2, 0, 255}), (std::vector<T>{{UT_Point(254, 508), 508}}));
    // Each step down in the size byte halves the side: 8 gives 254 and 7 gives 127. The position
    // scale stays at 254 for both entries, so a stored 3 becomes 762. No 255 follows, so the end
    // of the buffer closes the list.
    EXPECT_EQ(tiles({8, 8, 1, 0, 2, 0, 7, 3, 0, 0, 0}),
              (std::vector<T>{{UT_Point(254, 508), 254}, {UT_Point(762, 0), 127}}));
    // An entry cut short yields an empty tile, then iteration ends.
    EXPECT_EQ(tiles({8, 9, 1, 0, 2, 0, 9, 1, 0}), (std::vector<T>{{UT_Point(254, 508), 508}, {UT_Point(0, 0), 0}}));
    EXPECT_TRUE(tiles({}).empty());
    EXPECT_TRUE(tiles({8}).empty());
    EXPECT_TRUE(tiles({8, 255, 0, 0, 0, 0}).empty());
    BM_Quadtree::TileInfo none;
    // A null buffer must give an empty range even though the length passed with it is 5.
    none.InitWithBuffer(nullptr, 5);
    EXPECT_FALSE(none.TileBegin() != none.TileEnd());
    // Extreme stored values stay within int.
    std::vector<T> big = tiles({30, 254, 255, 255, 255, 255});
    ASSERT_EQ(big.size(), 1u);
    EXPECT_GT(big[0].side, 0);
    EXPECT_GT(big[0].position.x, 0);
}

} // namespace
