/*
 * Checks how BM_ReducedBitmap turns a source map into a display copy: scaled down to the
 * resolution limit, then stored whole or cut into tiles with a one pixel border. Source maps carry
 * their own coordinates as colours, so checkTiles can tell from the bytes alone which source pixel
 * ended up where. The tile size source and the resolution slider are global state that Create
 * depends on; a test must set them before calling Create, and the fixture puts them back
 * afterwards.
 */
#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_ReducedBitmap.h"
#include "core/settings/PR_Preferences.h"
#include "core/cache/UT_Cache.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bmtest;

namespace {

class Reduced : public ::testing::Test {
protected:
    void SetUp() override
    {
        cachetest::Clear();
        PR_Preferences::GetInstance()->m_bitmapMaxResSliderValue = 9; // no limit
    }
    void TearDown() override
    {
        // The tile size source is static and outlives the test. Left at 256, it would make a later
        // test tile images that it expects whole.
        BM_ReducedBitmap::SetMaximumTileSizeSource(nullptr);
        PR_Preferences::GetInstance()->m_bitmapMaxResSliderValue = 9;
        UT_Cache::Instance()->OnAppClosing();
    }
};

// Rgb24 pixels that name their place: r, g = x low and high byte, b = y.
std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> coordinates(unsigned w, unsigned h)
{
    // For example, x = 300 is stored as r = 44, g = 1, and placeOf turns that back into 44 + 256.
    // Only the low byte of y fits, so row 256 reads as 0 and comparisons must mask y in the same
    // way.
    auto map = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y, BM_PixelRgb24{static_cast<unsigned char>(x & 0xFF),
                                                static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(y)});
    return map;
}

struct Place {
    unsigned x, y;
};
Place placeOf(const unsigned char* p) { return Place{p[0] + 256u * p[1], p[2]}; }

// Every border and area pixel of every tile names the source pixel it must
// come from: the neighbour where one exists, else the area's own edge.
void checkTiles(const BM_ReducedBitmap& reduced, unsigned sourceWidth, unsigned sourceHeight)
{
    const BM_Tiling& tiling = reduced.GetTiling();
    BM_BufferRef ref;
    const unsigned char* data = reduced.GetConstData(ref);
    ASSERT_TRUE(data);
    size_t at = 0;
    // Tiles lie one after another in slots of tileBytes, in the order of the list. A slot begins
    // with the top border row, and rows are a full tileWidth apart even when the tile's area is
    // narrower.
    for (const BM_Tiling::Tile& t : tiling.tiles) {
        const unsigned x = static_cast<unsigned>(t.x), y = static_cast<unsigned>(t.y);
        for (unsigned row = 0; row < t.height + 2; ++row)
            for (unsigned col = 0; col < t.width + 2; ++col) {
                // Row 0 is the border above, rows 1 to height are the area, and the last is the
                // border below. For the tile at y = 254 with 46 rows in a 300 row image, row 0 is
                // source row 253, and row 47 would be 300, which does not exist, so it repeats
                // 299.
                unsigned sy = row == 0 ? (y > 0 ? y - 1 : y)
                              : row <= t.height ? y + row - 1
                              : (y + t.height < sourceHeight ? y + t.height : y + t.height - 1);
                unsigned sx = col == 0 ? (x > 0 ? x - 1 : x)
                              : col <= t.width ? x + col - 1
                              : (x + t.width < sourceWidth ? x + t.width : x + t.width - 1);
                Place p = placeOf(data + at + static_cast<size_t>(row) * tiling.tileWidth * 3 + col * 3);
                ASSERT_EQ(p.x, sx) << "tile " << x << "," << y << " row " << row << " col " << col;
                ASSERT_EQ(p.y, sy & 0xFF) << "tile " << x << "," << y << " row " << row << " col " << col;
            }
        at += tiling.tileBytes;
    }
}

} // namespace

TEST_F(Reduced, NewSizeWithSameAspectRatio)
{
    struct Case {
        QSize size, maximum, expected;
    } cases[] = {
        {{3000, 1500}, {1000, 1000}, {1000, 500}},
        {{1500, 3000}, {1000, 1000}, {500, 1000}},
        {{800, 600}, {1000, 1000}, {800, 600}},
        {{800, 1000}, {1000, 1000}, {800, 1000}}, // the third rule
        {{1000, 999}, {1000, 1000}, {1000, 999}},
        {{1001, 10}, {1000, 1000}, {1000, 9}},    // 9.99 truncated
    };
    // The results are exact because the shorter side is truncated, not rounded. A size already
    // within the maximum must come back unchanged, which means that small images are not enlarged.
    for (const Case& c : cases)
        EXPECT_EQ(BM_ReducedBitmap::GetNewSizeWithSameAspectRatio(c.size, c.maximum), c.expected)
            << c.size.width() << "x" << c.size.height();
}

TEST_F(Reduced, SixHundredByThreeHundredTiledAt256)
{
    BM_ReducedBitmap::SetMaximumTileSizeSource([] { return 256u; });
    auto image = coordinates(600, 300);
    std::unique_ptr<BM_ReducedBitmap> reduced(BM_ReducedBitmap::Create(*image));
    ASSERT_TRUE(reduced);
    const BM_Tiling& tiling = reduced->GetTiling();
    EXPECT_TRUE(tiling.tiled);
    EXPECT_EQ(tiling.tileWidth, 256u);
    EXPECT_EQ(tiling.tileHeight, 256u);
    EXPECT_EQ(tiling.tileBytes, 256u * 256 * 3);
    EXPECT_EQ(reduced->GetRowBytes(), 256u * 3);
    // The borders take 2 of the 256 pixels, leaving 254 for the area. Width 600 then needs 254 +
    // 254 + 92 and height 300 needs 254 + 46, so 3 x 2 tiles, and the partly filled ones still
    // occupy whole slots.
    EXPECT_EQ(reduced->GetSize(), 6u * 256 * 256 * 3);
    std::vector<std::vector<unsigned>> areas;
    for (const BM_Tiling::Tile& t : tiling.tiles)
        areas.push_back({static_cast<unsigned>(t.x), static_cast<unsigned>(t.y), t.width, t.height});
    // Tiles run down each column before moving right: y changes fastest. The order matters because
    // a tile's place in this list also gives its offset in the buffer.
    const std::vector<std::vector<unsigned>> expected = {{0, 0, 254, 254},   {0, 254, 254, 46},  {254, 0, 254, 254},
                                                         {254, 254, 254, 46}, {508, 0, 92, 254}, {508, 254, 92, 46}};
    EXPECT_EQ(areas, expected);
    EXPECT_EQ(reduced->GetWidth(), 600u);
    EXPECT_EQ(reduced->GetHeight(), 300u);
    EXPECT_EQ(reduced->GetReducedWidth(), 600u);
    EXPECT_EQ(reduced->GetReducedDepth(), 24u);
    EXPECT_EQ(reduced->GetPixelFormat(), 0xFFFFFFFFu);
    EXPECT_TRUE(reduced->GetBuffer().IsUsingSingleFile());
    EXPECT_TRUE(reduced->GetBuffer().IsCachedInFile());
    checkTiles(*reduced, 600, 300);
}

TEST_F(Reduced, BordersTakeTheNeighbourWheneverItExists)
{
    // 256 rows tiled at 256: the first band holds rows 0-253 and its bottom
    // border must be row 254, which exists though y + tile height does not
    // fit in the image; likewise for columns.
    BM_ReducedBitmap::SetMaximumTileSizeSource([] { return 256u; });
    // Only one side of the first two sizes exceeds 256, yet the other is split as well, into 254 +
    // 2. The third leaves 3 pixels over on both sides.
    for (QSize size : {QSize(300, 256), QSize(256, 300), QSize(257, 257)}) {
        SCOPED_TRACE(size.width());
        auto image = coordinates(static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
        std::unique_ptr<BM_ReducedBitmap> reduced(BM_ReducedBitmap::Create(*image));
        ASSERT_TRUE(reduced);
        ASSERT_TRUE(reduced->GetTiling().tiled);
        checkTiles(*reduced, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    }
}

TEST_F(Reduced, UntiledCopiesAndTheResolutionLimit)
{
    BM_ReducedBitmap::SetMaximumTileSizeSource([] { return 256u; });
    auto square = coordinates(256, 256);
    // An untiled copy needs no border, so the full 256 fits, although a tile of that size would
    // hold only 254 pixels of area.
    std::unique_ptr<BM_ReducedBitmap> fits(BM_ReducedBitmap::Create(*square));
    ASSERT_TRUE(fits);
    EXPECT_FALSE(fits->GetTiling().tiled);
    EXPECT_TRUE(fits->GetTiling().tiles.empty());

    BM_ReducedBitmap::SetMaximumTileSizeSource(nullptr); // no back end: never tiled
    auto small = coordinates(10, 10);
    std::unique_ptr<BM_ReducedBitmap> reduced(BM_ReducedBitmap::Create(*small));
    ASSERT_TRUE(reduced);
    EXPECT_FALSE(reduced->GetTiling().tiled);
    EXPECT_EQ(reduced->GetTiling().tileBytes, 0u);
    EXPECT_EQ(reduced->GetTiling().tileWidth, 10u);
    // Ten pixels of 3 bytes make 30, padded to 32. The memcmp below covers all 320 bytes, padding
    // included.
    EXPECT_EQ(reduced->GetRowBytes(), 32u);
    EXPECT_EQ(reduced->GetSize(), 320u);
    {
        BM_BufferRef a, b;
        EXPECT_EQ(std::memcmp(reduced->GetConstData(a), small->GetConstData(b), 320), 0);
    }

    // A duplicate has the same bytes and fields, not the creation path.
    reduced->SetCreationCachePath(UT_String("x"));
    // Duplicate returns a base class pointer to a new object that the caller must delete. The cast
    // is valid because the object copied is itself a BM_ReducedBitmap.
    std::unique_ptr<BM_ReducedBitmap> copy(static_cast<BM_ReducedBitmap*>(reduced->Duplicate()));
    EXPECT_EQ(copy->GetRowBytes(), 32u);
    EXPECT_EQ(copy->GetReducedWidth(), 10u);
    EXPECT_TRUE(copy->GetCreationCachePath().empty());
    {
        BM_BufferRef a, b;
        EXPECT_EQ(std::memcmp(reduced->GetConstData(a), copy->GetConstData(b), 320), 0);
    }

    // Slider position 0: 200 pixels; the full size stays the geometry.
    PR_Preferences::GetInstance()->m_bitmapMaxResSliderValue = 0;
    auto wide = coordinates(600, 300);
    std::unique_ptr<BM_ReducedBitmap> limited(BM_ReducedBitmap::Create(*wide));
    ASSERT_TRUE(limited);
    // The limit applies to the longer side: 600 becomes 200 and 300 follows to 100. Code that
    // positions the image must use GetWidth, code that reads the pixels GetReducedWidth.
    EXPECT_EQ(limited->GetReducedWidth(), 200u);
    EXPECT_EQ(limited->GetReducedHeight(), 100u);
    EXPECT_EQ(limited->GetWidth(), 600u);
    EXPECT_EQ(limited->GetReducedDepth(), 24u);

    // 32-bit images stay 32-bit; other depths get no copy.
    std::unique_ptr<BM_Bitmap> rgba(pattern(20, 10));
    std::unique_ptr<BM_ReducedBitmap> four(BM_ReducedBitmap::Create(*rgba));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->GetReducedDepth(), 32u);
    EXPECT_EQ(four->GetRowBytes(), 80u);
    BM_PixelMap<BM_PixelGray8> grey(8, 8);
    // Create answers null both for a depth it does not handle and for a map without pixels, so
    // callers have to test the result.
    EXPECT_EQ(BM_ReducedBitmap::Create(grey), nullptr);
    BM_PixelMap<BM_PixelRgb24> empty;
    EXPECT_EQ(BM_ReducedBitmap::Create(empty), nullptr);
}
