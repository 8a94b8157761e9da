/*
 * Checks the raster helpers of BM_Util on small maps whose right answers can be worked out by
 * hand: copying, alpha planes, row flipping, inversion, grey scaling and exchange with QImage.
 * Each test builds its own maps, calls the helper and reads single pixels back, so no pixel data
 * passes between tests. Several expectations rely on new maps starting out zeroed. The last test
 * sends an export through PNG and an external decoder, which would expose a channel mix-up that a
 * round trip through our own conversions cancels out.
 */
#include "bitmap/BM_Util.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <random>

namespace {

using Rgba = BM_PixelMap<BM_PixelRgba32>;

Rgba filled(unsigned w, unsigned h, BM_PixelRgba32 p)
{
    Rgba m(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            m.SetPixelAt(x, y, p);
    return m;
}

TEST(RasterUtil, BitBltClipsAndOverwrites)
{
    // Red is the marker: 1 in the target, 9 in the source. The source alpha is 0, so blending
    // would leave the target as it was and only a plain overwrite passes.
    Rgba dst = filled(100, 100, {1, 1, 1, 255});
    Rgba src = filled(10, 10, {9, 8, 7, 0});
    BM_Util::BitBlt(dst, 95, 0, 10, 10, src, 0, 0);
    unsigned copied = 0;
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x)
            if (dst.GetPixelAt(x, y)->r == 9) {
                ++copied;
                EXPECT_EQ(dst.GetPixelAt(x, y)->a, 0); // no blending
                EXPECT_GE(x, 95u);
                EXPECT_LT(y, 10u);
            }
    EXPECT_EQ(copied, 5u * 10u);

    Rgba untouched = filled(4, 4, {1, 1, 1, 1});
    BM_Util::BitBlt(untouched, 4, 0, 2, 2, src, 0, 0); // origin at the right edge
    // A source origin at or past the edge leaves nothing to copy. With y = 12 in a map 10 high,
    // the rows left would be 10 - 12, which wraps to a huge count in unsigned arithmetic.
    BM_Util::BitBlt(untouched, 0, 0, 2, 2, src, 10, 0);
    BM_Util::BitBlt(untouched, 0, 0, 2, 2, src, 0, 12);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_EQ(untouched.GetPixelAt(x, y)->r, 1);

    // A source rectangle near its own edge, in a 24-bit map with padded rows.
    BM_PixelMap<BM_PixelRgb24> a(5, 3), b(3, 3);
    b.SetPixelAt(2u, 2u, BM_PixelRgb24{1, 2, 3});
    // From (1, 1) the source has only 2 x 2 pixels left, so the 9 x 9 request shrinks to that.
    // Source (2, 2) is one step in from that origin and lands at (1 + 1, 0 + 1) = (2, 1).
    BM_Util::BitBlt(a, 1, 0, 9, 9, b, 1, 1);
    EXPECT_EQ(a.GetPixelAt(2, 1)->b, 3);
    BM_PixelMap<BM_PixelGray8> g1(3, 3), g2(3, 3);
    g2.SetPixelAt(0u, 0u, BM_PixelGray8{50});
    BM_Util::BitBlt(g1, 2, 2, 3, 3, g2, 0, 0);
    EXPECT_EQ(g1.GetPixelAt(2, 2)->v, 50);
}

TEST(RasterUtil, AlphaPlanes)
{
    BM_PixelMap<BM_PixelBgra32> bgra(4, 3);
    bgra.SetPixelAt(3u, 2u, BM_PixelBgra32{1, 2, 3, 77});
    BM_PixelMap<BM_Pixel8> plane(4, 3);
    BM_Util::GetAlpha(plane, 0, 0, 4, 3, bgra, 0, 0);
    EXPECT_EQ(plane.GetPixelAt(3, 2)->v, 77);
    EXPECT_EQ(plane.GetPixelAt(0, 0)->v, 0);

    Rgba rgba = filled(4, 3, {5, 6, 7, 255});
    plane.SetPixelAt(0u, 0u, BM_Pixel8{33});
    // The target has 3 x 2 pixels from (1, 1) on, and the request is cut to that. Plane (0, 0)
    // goes to (1, 1), while the 77 at plane (3, 2) would fall on (4, 3), outside the map.
    BM_Util::SetAlpha(rgba, 1, 1, 10, 10, plane, 0, 0);
    EXPECT_EQ(rgba.GetPixelAt(1, 1)->a, 33);
    EXPECT_EQ(rgba.GetPixelAt(1, 1)->r, 5); // colour untouched
    EXPECT_EQ(rgba.GetPixelAt(0, 0)->a, 255);
    EXPECT_EQ(rgba.GetPixelAt(3, 2)->a, 0); // plane (2, 1)
    BM_PixelMap<BM_Pixel8> back(4, 3);
    BM_Util::GetAlpha(back, 0, 0, 4, 3, rgba, 0, 0);
    EXPECT_EQ(back.GetPixelAt(1, 1)->v, 33);
}

TEST(RasterUtil, HasAlphaSamplesEveryFifthPixel)
{
    Rgba map = filled(12, 12, {0, 0, 0, 255});
    EXPECT_FALSE(BM_Util::HasAlpha(map, 0, 0));
    // Samples from origin (0, 0) fall on 0, 5 and 10 each way, so this pixel is missed and the
    // answer stays false. Starting at (1, 1) hits it.
    map.SetPixelAt(1u, 1u, BM_PixelRgba32{0, 0, 0, 254});
    EXPECT_FALSE(BM_Util::HasAlpha(map, 0, 0));
    EXPECT_TRUE(BM_Util::HasAlpha(map, 1, 1));
    map.SetPixelAt(5u, 5u, BM_PixelRgba32{0, 0, 0, 0});
    EXPECT_TRUE(BM_Util::HasAlpha(map, 0, 0));
    Rgba edge = filled(11, 11, {0, 0, 0, 255});
    edge.SetPixelAt(10u, 10u, BM_PixelRgba32{0, 0, 0, 0});
    EXPECT_TRUE(BM_Util::HasAlpha(edge, 0, 0));
}

TEST(RasterUtil, RowFlip)
{
    BM_PixelMap<BM_PixelGray8> one(3, 1);
    one.SetPixelAt(0u, 0u, BM_PixelGray8{5});
    BM_Util::HorizontalFlipBitmap(one);
    EXPECT_EQ(one.GetPixelAt(0, 0)->v, 5);

    // Rows trade places top to bottom. Height 3 has a middle row that must stay put (0 1 2 becomes
    // 2 1 0), while 2 and 4 pair up completely.
    for (unsigned h : {2u, 3u, 4u}) {
        BM_PixelMap<BM_PixelRgb24> map(2, h);
        for (unsigned y = 0; y < h; ++y) {
            map.SetPixelAt(0u, y, BM_PixelRgb24{static_cast<unsigned char>(y), 0, 0});
            map.SetPixelAt(1u, y, BM_PixelRgb24{0, static_cast<unsigned char>(y), 0});
        }
        BM_Util::HorizontalFlipBitmap(map);
        for (unsigned y = 0; y < h; ++y) {
            EXPECT_EQ(map.GetPixelAt(0, y)->r, h - 1 - y);
            EXPECT_EQ(map.GetPixelAt(1, y)->g, h - 1 - y); // pixels within a row stay
        }
    }
}

TEST(RasterUtil, InvertEveryByte)
{
    Rgba map = filled(2, 2, {10, 20, 30, 255});
    BM_Util::Invert(map);
    const BM_PixelRgba32* p = map.GetPixelAt(1, 1);
    EXPECT_EQ(p->r, 245);
    EXPECT_EQ(p->g, 235);
    EXPECT_EQ(p->b, 225);
    EXPECT_EQ(p->a, 0);
    BM_Util::Invert(map);
    EXPECT_EQ(map.GetPixelAt(1, 1)->r, 10);
    // One-bit maps: the padding bits beyond the row are inverted too.
    BM_PixelMap<BM_Pixel1> bits(3, 1);
    BM_Util::Invert(bits);
    BM_BufferRef ref;
    const unsigned char* d = bits.GetConstData(ref);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(d[i], 255);
}

TEST(RasterUtil, AdjustMinMaxScale)
{
    // With one pixel per grey value, placed at x equal to that value, the result reads as a lookup
    // table: out[v] is what input v becomes.
    auto table = [](unsigned char inMin, unsigned char inMax, unsigned char outMin, unsigned char outMax) {
        BM_PixelMap<BM_PixelGray8> map(256, 1);
        for (unsigned v = 0; v < 256; ++v)
            map.SetPixelAt(v, 0u, BM_PixelGray8{static_cast<unsigned char>(v)});
        BM_Util::AdjustMinMaxScale(&map, inMin, inMax, outMin, outMax);
        std::vector<int> out(256);
        for (unsigned v = 0; v < 256; ++v)
            out[v] = map.GetPixelAt(v, 0)->v;
        return out;
    };
    std::vector<int> t = table(50, 200, 0, 255);
    for (int v = 0; v <= 50; ++v)
        EXPECT_EQ(t[v], 0) << v;
    // The exact value is 75 * 255 / 150 = 127.5. This and the next line agree with adding 127
    // before the integer division: (19125 + 127) / 150 = 128 and (37995 + 127) / 150 = 254.
    EXPECT_EQ(t[125], 128);
    EXPECT_EQ(t[199], 254);
    for (int v = 200; v < 256; ++v)
        EXPECT_EQ(t[v], 255);
    // Equal limits leave an input range of 0, which cannot be a divisor. At 255 even input 255
    // gives 0, while limits of 100 act as a threshold that sends 100 itself to 255.
    for (int v : table(255, 255, 0, 255))
        EXPECT_EQ(v, 0);
    std::vector<int> step = table(100, 100, 0, 255);
    EXPECT_EQ(step[99], 0);
    EXPECT_EQ(step[100], 255);
    // Reversed output: values below inMin still become 0, at or above inMax 255.
    std::vector<int> rev = table(0, 100, 255, 0);
    EXPECT_EQ(rev[0], 254); // 255 + (-127 / 100), truncated toward zero
    EXPECT_EQ(rev[50], 127);
    EXPECT_EQ(rev[100], 255);
}

bool sameBytes(const BM_Bitmap& a, const BM_Bitmap& b)
{
    // The sizes must match before memcmp runs, or it would read past the shorter buffer. Any row
    // padding is compared as well.
    if (a.GetSize() != b.GetSize())
        return false;
    BM_BufferRef ra, rb;
    return std::memcmp(a.GetConstData(ra), b.GetConstData(rb), a.GetSize()) == 0;
}

TEST(RasterUtil, QImageRoundTrips)
{
    std::mt19937 rng(3);
    BM_PixelMap<BM_PixelBgra32> map(7, 5);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 7; ++x)
            map.SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()),
                                                static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng())});
    QImage image;
    BM_Util::Convert(map, image);
    // ARGB32 stores colours that are not multiplied by alpha. A premultiplied format would round
    // them, and the byte comparison after the way back would fail for these random alphas.
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), 7);
    QRgb px = image.pixel(3, 2);
    const BM_PixelBgra32* p = map.GetPixelAt(3, 2);
    EXPECT_EQ(qRed(px), p->r);
    EXPECT_EQ(qAlpha(px), p->a);
    BM_PixelMap<BM_PixelBgra32> back;
    BM_Util::Convert(image, back);
    EXPECT_TRUE(sameBytes(map, back));
    // The image owns its pixels: the map may change afterwards.
    map.SetPixelAt(3u, 2u, BM_PixelBgra32{0, 0, 0, 0});
    EXPECT_EQ(image.pixel(3, 2), px);

    // Other types through the same path.
    BM_PixelMap<BM_PixelRgb24> rgb(2, 1);
    rgb.SetPixelAt(1u, 0u, BM_PixelRgb24{200, 100, 50});
    BM_Util::Convert(rgb, image);
    EXPECT_EQ(image.pixel(1, 0), qRgba(200, 100, 50, 255));

    // RGB32 and indexed images arrive opaque.
    QImage rgb32(3, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(1, 2, 3));
    Rgba rgba;
    BM_Util::Convert(rgb32, rgba);
    EXPECT_EQ(rgba.GetWidth(), 3u);
    EXPECT_EQ(rgba.GetPixelAt(2, 1)->a, 255);
    EXPECT_EQ(rgba.GetPixelAt(2, 1)->b, 3);
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
    indexed.fill(1);
    BM_Util::Convert(indexed, rgba);
    EXPECT_EQ(rgba.GetPixelAt(1, 1)->r, 40);
    EXPECT_EQ(rgba.GetPixelAt(1, 1)->a, 255);

    // A source the conversions do not read gives a null image.
    BM_PixelMap<BM_PixelRgba64> wide(2, 2);
    // The image still holds the 2 x 1 picture from above, so a null image here shows that Convert
    // replaced it.
    BM_Util::Convert(wide, image);
    EXPECT_TRUE(image.isNull());
}

// ImageMagick reads what our QImage export wrote: the pixels we put in come
// out of an independent decoder.
TEST(RasterUtil, ImageMagickReadsOurPixels)
{
    QString convert = QStandardPaths::findExecutable("convert");
    ASSERT_FALSE(convert.isEmpty()) << "ImageMagick is listed in scripts/deps.sh";
    BM_PixelMap<BM_PixelRgb24> map(4, 3);
    map.SetPixelAt(1u, 2u, BM_PixelRgb24{200, 10, 90});
    map.SetPixelAt(3u, 0u, BM_PixelRgb24{5, 250, 128});
    QImage image;
    BM_Util::Convert(map, image);
    TestTempDir dir;
    std::string png = dir.file("out.png");
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    QProcess p;
    // The rgb:- output is bare interleaved bytes without a header, three per pixel at this depth,
    // hence 36 bytes for 4 x 3.
    p.start(convert, {QString::fromStdString(png), "-depth", "8", "rgb:-"});
    ASSERT_TRUE(vztest::WaitForFinished(p, 30000));
    QByteArray raw = p.readAllStandardOutput();
    ASSERT_EQ(raw.size(), 4 * 3 * 3);
    // Red of pixel (1, 2) is byte (2 * 4 + 1) * 3 = 27. Without the cast, 200 would read as -56
    // where char is signed.
    auto at = [&](int x, int y, int c) { return static_cast<unsigned char>(raw[(y * 4 + x) * 3 + c]); };
    EXPECT_EQ(at(1, 2, 0), 200);
    EXPECT_EQ(at(1, 2, 1), 10);
    EXPECT_EQ(at(1, 2, 2), 90);
    EXPECT_EQ(at(3, 0, 1), 250);
    EXPECT_EQ(at(0, 0, 0), 0);
}

} // namespace
