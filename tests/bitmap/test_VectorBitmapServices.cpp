// The bitmap library's services to the vector library: bitmap drawings over
// real payloads, and the cached platform image of a bitmap checked pixel for
// pixel, through PNG files read back by ImageMagick.

#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "bitmap/UT_CacheablePtr.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "core/cache/UT_Cache.h"
#include "support/TempDir.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/bitmaps/GR_BitmapServices.h"
#include "vector/bitmaps/GR_CacheableCGImageRef.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace bmtest;

namespace {

// Clearing first drops the recorded debug lines and warnings, so a check sees just what its own
// test caused; the cache is closed down afterwards.
class VectorServices : public ::testing::Test {
protected:
    void SetUp() override { cachetest::Clear(); }
    void TearDown() override { UT_Cache::Instance()->OnAppClosing(); }
    static bool Logged(const std::string& start)
    {
        // rfind with position 0 matches at the start of a line and nowhere else, so a message can
        // be checked without its variable tail. Lines pile up until cachetest::Clear, so a
        // negative check needs a Clear before the step it covers.
        const auto& lines = cachetest::DebugLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
    TestTempDir dir;
};

// The RGBA bytes of a map, row by row.
std::vector<unsigned char> RgbaBytes(const BM_Bitmap& bitmap)
{
    BM_PixelMap<BM_PixelRgba32> rgba;
    EXPECT_TRUE(BM_Util::Convert(rgba, bitmap));
    return pixels(rgba);
}

// The RGBA bytes of an image file as ImageMagick reads them.
std::vector<unsigned char> MagickRgba(const std::string& file)
{
    // The rgba:- output is bare bytes without header or row padding, 4 per pixel at depth 8, so it
    // compares directly with RgbaBytes.
    const QByteArray out = run("convert", {QString::fromStdString(file), "-depth", "8", "rgba:-"});
    return std::vector<unsigned char>(out.begin(), out.end());
}

TEST_F(VectorServices, InstalledWhenTheLibraryIsLoaded) { EXPECT_NE(GR_BitmapServices::Get(), nullptr); }

TEST_F(VectorServices, BitmapDrawingRecordRoundTripKeepsTheImage)
{
    // The drawing is centred on the origin at 25 units per pixel: 200 pixels give 5000 units, from
    // -2500 to 2500, and 100 pixels give 2500.
    GR_BitmapDrawingObj drawing(new BM_VZTBitmap(pattern(200, 100)));
    EXPECT_EQ(drawing.GetWorldBBox().GetMin(), GR_Point2d(-2500, -1250));
    EXPECT_EQ(drawing.GetWorldBBox().GetMax(), GR_Point2d(2500, 1250));
    DB_MemFile file;
    {
        // The block ends the writing store before the file is rewound and read.
        CPersistentStore out(&file, true);
        drawing.Store(out);
    }
    file.Reset();
    CPersistentStore in(&file, true);
    // Starts with a 3 by 3 payload, so the size checks below fail unless Load replaces it.
    GR_BitmapDrawingObj back(new BM_VZTBitmap(pattern(3, 3)));
    back.Load(in);
    // Load must consume exactly what Store wrote; leftover bytes would put a following record out
    // of step.
    EXPECT_EQ(file.Remaining(), 0u);
    ASSERT_NE(back.GetBitmap(), nullptr);
    EXPECT_EQ(back.GetBitmap()->GetWidth(), 200);
    EXPECT_EQ(back.GetBitmap()->GetHeight(), 100);
    EXPECT_EQ(RgbaBytes(*back.GetBitmap()->GetBitmap(false)), RgbaBytes(*drawing.GetBitmap()->GetBitmap(false)));
    // Hit tests over the real payload.
    GR_BezierPath2d inside, outside;
    inside.Append(GR_Point2d(0, 0), true);
    inside.Append(GR_Point2d(10, 10), true);
    // Both points lie beyond the box's edge at y = 1250, so the path misses the drawing although
    // its x values are within it.
    outside.Append(GR_Point2d(0, 1300), true);
    outside.Append(GR_Point2d(10, 1400), true);
    EXPECT_TRUE(back.IsIntersecting(inside));
    EXPECT_FALSE(back.IsIntersecting(outside));
}

TEST_F(VectorServices, ImageWrittenToPngMatchesItsSourcePixelForPixel)
{
    // Odd sizes and partial alpha: row padding and byte order both show.
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> source(pattern(37, 23));
    std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> source24(pattern24(13, 7));
    for (const BM_Bitmap* bitmap : {static_cast<const BM_Bitmap*>(source.get()),
                                    static_cast<const BM_Bitmap*>(source24.get())}) {
        GR_CacheableCGImageRef image(bitmap, 1.0f);
        ASSERT_NE(image.GetImage(), nullptr);
        const QImage& q = *image.GetImage();
        // This format keeps colour that is not premultiplied, so partly transparent pixels compare
        // byte for byte without rounding loss.
        EXPECT_EQ(q.format(), QImage::Format_ARGB32);
        EXPECT_EQ(q.width(), int(bitmap->GetWidth()));
        // Four bytes a pixel for either source: 37 x 23 gives 3404, and the 24-bit 13 x 7 map
        // gives 364.
        EXPECT_EQ(image.Size(), bitmap->GetWidth() * bitmap->GetHeight() * 4);
        EXPECT_FALSE(image.NeedsRestore());
        const std::vector<unsigned char> expected = RgbaBytes(*bitmap);
        // The toolkit's own reading of the words.
        const QRgb first = q.pixel(1, 2);
        // Byte offset of column 1 in row 2: (2 * 37 + 1) * 4 = 300 for the first map and 108 for
        // the second. Red sits at the offset, alpha 3 bytes on.
        const size_t at = (2 * bitmap->GetWidth() + 1) * 4;
        EXPECT_EQ(qRed(first), expected[at]);
        EXPECT_EQ(qAlpha(first), expected[at + 3]);
        const std::string png = dir.file("image.png");
        ASSERT_TRUE(q.save(QString::fromStdString(png), "PNG"));
        EXPECT_EQ(MagickRgba(png), expected);
    }
}

TEST_F(VectorServices, FreedImagesAreRebuiltAndFreeingTwiceIsHarmless)
{
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> source(pattern(8, 5));
    GR_CacheableCGImageRef image(source.get(), 1.0f);
    EXPECT_TRUE(Logged("Loading bitmap"));
    EXPECT_TRUE(Logged("Bitmap loaded, size: 160"));
    const QImage copy = *image.GetImage(); // shares the pixels
    cachetest::Clear();
    image.FreeMemory();
    EXPECT_TRUE(Logged("GR_CacheableCGImageRef::FreeMemory"));
    EXPECT_FALSE(Logged("Pixmap deleted")); // the copy still needs them
    EXPECT_EQ(image.Size(), 0u);
    EXPECT_TRUE(image.NeedsRestore());
    EXPECT_EQ(image.GetImage(), nullptr);
    image.FreeMemory();
    EXPECT_EQ(image.Size(), 0u);
    // With no pixels in memory both file calls return 0 and leave path alone, so 0 tells the
    // caller that there is no file to read back.
    UT_String path("untouched");
    EXPECT_EQ(image.WriteFile(path), 0u);
    EXPECT_EQ(image.FreeMemoryToFile(path), 0u);
    EXPECT_EQ(path.utf8(), "untouched");
    // Nothing went to a file, so the pixels have to be converted again; source stays alive to the
    // end of the test.
    image.Load(UT_String(), 0);
    EXPECT_TRUE(Logged("GR_CacheableCGImageRef::Load"));
    ASSERT_NE(image.GetImage(), nullptr);
    EXPECT_EQ(image.Size(), 160u);
    // QImage compares contents, so the rebuilt image may have its own memory.
    EXPECT_EQ(*image.GetImage(), copy);
    image.RemovedFromCache(UT_String());
    EXPECT_TRUE(Logged("GR_CacheableCGImageRef::Removed from Cache"));
}

TEST_F(VectorServices, EmptyOrMissingBitmapGivesNoImage)
{
    BM_PixelMap<BM_PixelRgba32> empty;
    GR_CacheableCGImageRef image(&empty, 1.0f);
    EXPECT_EQ(image.GetImage(), nullptr);
    EXPECT_EQ(image.Size(), 0u);
    EXPECT_TRUE(image.NeedsRestore());
    // A null source behaves like the empty map: no image after construction, and none after Load
    // either.
    GR_CacheableCGImageRef none(nullptr, 1.0f);
    EXPECT_EQ(none.GetImage(), nullptr);
    none.Load(UT_String(), 0);
    EXPECT_EQ(none.GetImage(), nullptr);
}

// In a cacheable pointer: released when the cache lets it go (no file is
// written), converted again when it is used next.
TEST_F(VectorServices, CachedImageIsReleasedAndRebuiltThroughTheCache)
{
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> source(pattern(16, 9));
    auto* made = new GR_CacheableCGImageRef(source.get(), 1.0f);
    // copy() is deep, unlike the shared copy in the test above, so first holds none of the image's
    // pixels and the release below can delete them.
    const QImage first = made->GetImage()->copy();
    UT_CacheablePtr<GR_CacheableCGImageRef> ptr(made, made->Size(), true, false);
    EXPECT_EQ(ptr.Type(), int(UT_Cache::ePlatformImage));
    {
        // The reference ends with this block, so it no longer holds the image when ReleaseMemory
        // is called.
        UT_CacheablePtrRef<GR_CacheableCGImageRef> ref;
        ptr.GetRef(ref, true);
        ASSERT_NE(ref.get()->GetImage(), nullptr);
    }
    cachetest::Clear();
    ptr.ReleaseMemory();
    // Raw gives the object as it is, without restoring it; GetRef below brings the pixels back.
    EXPECT_TRUE(ptr.Raw()->NeedsRestore());
    EXPECT_EQ(ptr.Raw()->Size(), 0u);
    EXPECT_TRUE(Logged("GR_CacheableCGImageRef::FreeMemory"));
    EXPECT_TRUE(Logged("Pixmap deleted"));
    UT_CacheablePtrRef<GR_CacheableCGImageRef> again;
    ptr.GetRef(again, true);
    ASSERT_NE(again.get()->GetImage(), nullptr);
    EXPECT_EQ(*again.get()->GetImage(), first);
    EXPECT_TRUE(cachetest::Warnings().empty());
}

} // namespace
