/*
 * Pins down the two ways of scaling a map. Resize weights source pixels by the area they cover and
 * adds a small bias per channel before truncating; FastResize, when it reduces a suitable source,
 * takes plain truncated means of whole source pixels and otherwise falls back on the first method.
 * The tests tell the two apart through tiny values where bias and truncation give different
 * results, so the exact numbers matter. Later tests cover resizing a map into itself, unreadable
 * types and parallel use.
 */
#include "bitmap/BM_Util.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using Rgba = BM_PixelMap<BM_PixelRgba32>;

Rgba row(std::initializer_list<BM_PixelRgba32> pixels)
{
    Rgba map(static_cast<unsigned>(pixels.size()), 1);
    unsigned x = 0;
    for (const BM_PixelRgba32& p : pixels)
        map.SetPixelAt(x++, 0u, p);
    return map;
}

Rgba uniform(unsigned w, unsigned h, BM_PixelRgba32 p)
{
    Rgba map(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map.SetPixelAt(x, y, p);
    return map;
}

bool samePixel(const BM_PixelRgba32& a, const BM_PixelRgba32& b)
{
    // Channels are compared by name, so the result does not depend on their order in memory.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(Resize, SameSizeConverts)
{
    BM_PixelMap<BM_PixelRgb24> src(3, 2);
    src.SetPixelAt(2u, 1u, BM_PixelRgb24{1, 2, 3});
    Rgba dst;
    BM_Util::Resize(src, 3, 2, dst);
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(2, 1), BM_PixelRgba32{1, 2, 3, 255}));
    Rgba fast;
    BM_Util::FastResize(src, 3, 2, fast);
    EXPECT_TRUE(samePixel(*fast.GetPixelAt(2, 1), BM_PixelRgba32{1, 2, 3, 255}));
}

TEST(Resize, DoublingRepeatsPixelsUnchanged)
{
    Rgba src = row({{10, 20, 30, 40}, {50, 60, 70, 80}});
    Rgba dst;
    // Each output pixel covers half of one source pixel and so takes its value alone. The bias
    // stays below 1 and is cut off by the truncation: 10 + 0.49 gives 10.
    BM_Util::Resize(&src, 4, 1, &dst);
    ASSERT_EQ(dst.GetWidth(), 4u);
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(0, 0), {10, 20, 30, 40}));
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(1, 0), {10, 20, 30, 40}));
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(2, 0), {50, 60, 70, 80}));
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(3, 0), {50, 60, 70, 80}));
}

TEST(Resize, EnlargingTwoToThreeMixesTheMiddle)
{
    Rgba src = row({{0, 0, 0, 0}, {100, 100, 100, 100}});
    Rgba dst;
    // Each output pixel spans two thirds of a source pixel. The middle one takes a third from
    // either side, which makes equal weights, while the outer two lie inside a single source
    // pixel.
    BM_Util::Resize(&src, 3, 1, &dst);
    // Half of each plus the channel bias, truncated.
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(1, 0), {50, 50, 50, 50}));
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(0, 0), {0, 0, 0, 0}));
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(2, 0), {100, 100, 100, 100}));
    Rgba odd = row({{0, 0, 0, 0}, {1, 1, 1, 1}});
    BM_Util::Resize(&odd, 3, 1, &dst);
    // In doubles the two thirds come to just below one half, so alpha's
    // 0.5 bias does not reach 1 while green's 0.52 does.
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(1, 0), {0, 1, 0, 0}));
}

TEST(Resize, HalvingAveragesWithChannelBias)
{
    Rgba src = row({{0, 0, 0, 0}, {1, 1, 1, 1}, {10, 20, 30, 40}, {20, 41, 50, 61}});
    Rgba dst;
    BM_Util::Resize(&src, 2, 1, &dst);
    // The mean of 0 and 1 is 0.5 in each channel. Red becomes 0.5 + 0.49 = 0.99 and is cut to 0,
    // green 0.5 + 0.52 = 1.02 gives 1, and alpha 0.5 + 0.5 reaches exactly 1. Blue's bias must be
    // below one half, as it stays 0.
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(0, 0), {0, 1, 0, 1}));
    // (10+20)/2 + .49 = 15; (20+41)/2 + .52 = 31.02 -> 31; (30+50)/2 = 40; (40+61)/2 + .5 = 51.
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(1, 0), {15, 31, 40, 51}));
    // Vertically the same.
    Rgba column(1, 2);
    column.SetPixelAt(0u, 0u, BM_PixelRgba32{0, 0, 0, 0});
    column.SetPixelAt(0u, 1u, BM_PixelRgba32{1, 1, 1, 1});
    BM_Util::Resize(&column, 1, 1, &dst);
    EXPECT_TRUE(samePixel(*dst.GetPixelAt(0, 0), {0, 1, 0, 1}));
}

TEST(Resize, UniformImagesStayUniform)
{
    const BM_PixelRgba32 colours[] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {17, 130, 254, 1}};
    // The sizes mix reductions, enlargements and one case, 10 x 3 to 4 x 9, that shrinks in width
    // while growing in height. The division by 40 gives 150 x 100 to 50 x 33, where 100 / 33 is
    // not a whole ratio.
    const unsigned sizes[][4] = {{7, 5, 3, 2}, {6000 / 40, 4000 / 40, 2000 / 40, 1333 / 40}, {5, 5, 13, 11},
                                 {10, 3, 4, 9}, {640, 480, 33, 17}, {3, 3, 1, 1}};
    for (const BM_PixelRgba32& c : colours)
        for (const auto& s : sizes) {
            Rgba src = uniform(s[0], s[1], c);
            Rgba area, box;
            BM_Util::Resize(src, s[2], s[3], area);
            BM_Util::FastResize(src, s[2], s[3], box);
            ASSERT_EQ(area.GetWidth(), s[2]);
            ASSERT_EQ(area.GetHeight(), s[3]);
            ASSERT_EQ(box.GetWidth(), s[2]);
            ASSERT_EQ(box.GetHeight(), s[3]);
            for (unsigned y = 0; y < s[3]; ++y)
                for (unsigned x = 0; x < s[2]; ++x) {
                    // Uniform input exposes weights that do not add up to one. The bias hides a
                    // sum slightly too low, but 255 must not reach 256, which would wrap to 0 in a
                    // byte; 255 + 0.52 still truncates to 255.
                    ASSERT_TRUE(samePixel(*area.GetPixelAt(x, y), c)) << s[0] << "x" << s[1] << " at " << x << "," << y;
                    ASSERT_TRUE(samePixel(*box.GetPixelAt(x, y), c)) << s[0] << "x" << s[1] << " at " << x << "," << y;
                }
        }
}

TEST(Resize, BoxReductionByTwo)
{
    Rgba src(4, 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            src.SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * 10 + y), static_cast<unsigned char>(x),
                                                static_cast<unsigned char>(y * 3), static_cast<unsigned char>(x + y)});
    Rgba dst;
    // Box means are integer divisions without bias. For output (0, 0), red is (0 + 10 + 1 + 11) /
    // 4 = 5 and green is (0 + 1 + 0 + 1) / 4 = 0, where the green bias of the area resampler would
    // have given 1.
    BM_Util::FastResize(src, 2, 2, dst);
    for (unsigned oy = 0; oy < 2; ++oy)
        for (unsigned ox = 0; ox < 2; ++ox) {
            unsigned r = 0, g = 0, b = 0, a = 0;
            for (unsigned y = 2 * oy; y < 2 * oy + 2; ++y)
                for (unsigned x = 2 * ox; x < 2 * ox + 2; ++x) {
                    const BM_PixelRgba32* p = src.GetPixelAt(x, y);
                    r += p->r, g += p->g, b += p->b, a += p->a;
                }
            EXPECT_TRUE(samePixel(*dst.GetPixelAt(ox, oy),
                                  {static_cast<unsigned char>(r / 4), static_cast<unsigned char>(g / 4),
                                   static_cast<unsigned char>(b / 4), static_cast<unsigned char>(a / 4)}));
        }

    // A 24-bit source gives alpha 255; a Bgra32 destination takes channels by name.
    BM_PixelMap<BM_PixelRgb24> rgb(4, 4);
    rgb.SetPixelAt(0u, 0u, BM_PixelRgb24{40, 80, 120});
    BM_PixelMap<BM_PixelBgra32> bgra;
    // Only one of the four pixels in this box is set, so the means are 40 / 4, 80 / 4 and 120 / 4.
    BM_Util::FastResize(rgb, 2, 2, bgra);
    const BM_PixelBgra32* p = bgra.GetPixelAt(0, 0);
    EXPECT_EQ(p->r, 10);
    EXPECT_EQ(p->g, 20);
    EXPECT_EQ(p->b, 30);
    EXPECT_EQ(p->a, 255);
    // Another destination type goes through Bgra32.
    BM_PixelMap<BM_PixelGray8> grey;
    BM_Util::FastResize(rgb, 2, 2, grey);
    // The box mean is (10, 20, 30) and the grey expected from it is 30, not a luminance mix, which
    // would be about 18.
    EXPECT_EQ(grey.GetPixelAt(0, 0)->v, 30);
}

// Ratios that are not whole numbers: every source pixel lands in exactly one
// output pixel, every output pixel gets at least one, and the means match an
// independent computation of the same exact boundaries.
TEST(Resize, BoxReductionExactBoundaries)
{
    std::mt19937 rng(7);
    // In 1000 to 999 one output column gets two source columns and the others one each. In 4001 x
    // 3 to 1 x 1 all 12003 pixels go into a single sum, far beyond what 16 bits can hold.
    const unsigned cases[][4] = {{7, 5, 3, 2},     {100, 37, 33, 7}, {10, 10, 9, 9},
                                 {1000, 3, 999, 1}, {5, 1, 2, 1},     {4001, 3, 1, 1}};
    for (const auto& c : cases) {
        Rgba src(c[0], c[1]);
        for (unsigned y = 0; y < c[1]; ++y)
            for (unsigned x = 0; x < c[0]; ++x)
                src.SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()),
                                                    static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng())});
        Rgba dst;
        BM_Util::FastResize(src, c[2], c[3], dst);
        ASSERT_EQ(dst.GetWidth(), c[2]);
        ASSERT_EQ(dst.GetHeight(), c[3]);
        for (unsigned oy = 0; oy < c[3]; ++oy)
            for (unsigned ox = 0; ox < c[2]; ++ox) {
                unsigned long sum[4] = {0, 0, 0, 0}, n = 0;
                // This slow search is the reference: source column x belongs to output column x *
                // out / in, rounded down. For 7 to 3, columns 0 to 2 go to output 0, 3 and 4 to
                // output 1, and 5 and 6 to output 2. The 64-bit product cannot overflow.
                for (unsigned y = 0; y < c[1]; ++y)
                    for (unsigned x = 0; x < c[0]; ++x)
                        if (uint64_t(x) * c[2] / c[0] == ox && uint64_t(y) * c[3] / c[1] == oy) {
                            const BM_PixelRgba32* p = src.GetPixelAt(x, y);
                            sum[0] += p->r, sum[1] += p->g, sum[2] += p->b, sum[3] += p->a, ++n;
                        }
                // The means below divide by n. No output pixel can stay empty here, because none
                // of the cases enlarges either side.
                ASSERT_GT(n, 0u);
                const BM_PixelRgba32* q = dst.GetPixelAt(ox, oy);
                EXPECT_EQ(q->r, sum[0] / n);
                EXPECT_EQ(q->g, sum[1] / n);
                EXPECT_EQ(q->b, sum[2] / n);
                EXPECT_EQ(q->a, sum[3] / n);
            }
        // The same pixels in the other byte orders reduce to the same means,
        // channel by channel (alpha 255 without an alpha channel).
        BM_PixelMap<BM_PixelBgra32> bgra(c[0], c[1]);
        BM_PixelMap<BM_PixelBgr24> bgr(c[0], c[1]);
        for (unsigned y = 0; y < c[1]; ++y)
            for (unsigned x = 0; x < c[0]; ++x) {
                const BM_PixelRgba32* p = src.GetPixelAt(x, y);
                // The braces fill the fields in the type's own order, blue first, so the values
                // are swapped here to keep the same colour.
                bgra.SetPixelAt(x, y, BM_PixelBgra32{p->b, p->g, p->r, p->a});
                bgr.SetPixelAt(x, y, BM_PixelBgr24{p->b, p->g, p->r});
            }
        Rgba fromBgra, fromBgr;
        BM_Util::FastResize(bgra, c[2], c[3], fromBgra);
        BM_Util::FastResize(bgr, c[2], c[3], fromBgr);
        for (unsigned oy = 0; oy < c[3]; ++oy)
            for (unsigned ox = 0; ox < c[2]; ++ox) {
                const BM_PixelRgba32* q = dst.GetPixelAt(ox, oy);
                EXPECT_TRUE(samePixel(*fromBgra.GetPixelAt(ox, oy), *q)) << ox << "," << oy;
                EXPECT_TRUE(samePixel(*fromBgr.GetPixelAt(ox, oy), {q->r, q->g, q->b, 255})) << ox << "," << oy;
            }
    }
    // The ratio form: ceil(source / ratio), whole-number ratios exact.
    Rgba src = uniform(9, 9, {5, 5, 5, 5});
    Rgba dst;
    // With ratio 2 the width is 9 / 2 = 4.5, rounded up to 5, so the last column averages fewer
    // source pixels. The height is exactly 9 / 3 = 3 and must not be rounded up to 4.
    Sg_FastResizeWithRatioImpl(src, 2.0, 3.0, dst, false);
    EXPECT_EQ(dst.GetWidth(), 5u);
    EXPECT_EQ(dst.GetHeight(), 3u);
    // A requested width of 0 has to end in an empty map instead of a division by zero; dst was 5 x
    // 3 before the call.
    Sg_FastResizeImpl(src, 0, 3, dst, false);
    EXPECT_EQ(dst.GetWidth(), 0u);
}

TEST(Resize, InPlace)
{
    Rgba map = row({{0, 0, 0, 0}, {1, 1, 1, 1}, {10, 20, 30, 40}, {20, 41, 50, 61}});
    // Source and destination are the same object, so the source pixels must have been read before
    // the map takes its new size. The expected values are those of the halving test.
    BM_Util::Resize(map, 2, 1, map);
    ASSERT_EQ(map.GetWidth(), 2u);
    EXPECT_TRUE(samePixel(*map.GetPixelAt(1, 0), {15, 31, 40, 51}));
    Rgba box = row({{0, 0, 0, 0}, {2, 2, 2, 2}});
    BM_Util::FastResize(box, 1, 1, box);
    EXPECT_TRUE(samePixel(*box.GetPixelAt(0, 0), {1, 1, 1, 1}));
    Rgba direct = row({{4, 4, 4, 4}, {4, 4, 4, 4}});
    BM_Util::Resize(&direct, 1, 1, &direct);
    EXPECT_TRUE(samePixel(*direct.GetPixelAt(0, 0), {4, 4, 4, 4}));
}

TEST(Resize, FastResizeHandsOtherCasesToTheResampler)
{
    // Enlarging always uses the area resampler.
    Rgba src = row({{10, 20, 30, 40}, {50, 60, 70, 80}});
    Rgba fast, area;
    BM_Util::FastResize(src, 4, 2, fast);
    BM_Util::Resize(src, 4, 2, area);
    EXPECT_EQ(std::memcmp(fast.GetPixelAddressAt(0, 0), area.GetPixelAddressAt(0, 0), fast.GetSize()), 0);
    // An Argb32 source too, even when reducing.
    BM_PixelMap<BM_PixelArgb32> argb(4, 1);
    argb.SetPixelAt(0u, 0u, BM_PixelArgb32{0, 0, 0, 0});
    argb.SetPixelAt(1u, 0u, BM_PixelArgb32{1, 1, 1, 1});
    // A box mean would give (0 + 1) / 2 = 0 in all four channels. The 1 in green and alpha can
    // only come from the biased resampler, which makes this input show which path was taken.
    BM_Util::FastResize(argb, 2, 1, fast);
    EXPECT_TRUE(samePixel(*fast.GetPixelAt(0, 0), {0, 1, 0, 1})); // the resampler's bias, not a box mean
    // A type the conversions cannot read leaves a zero-filled map of the new size.
    BM_PixelMap<BM_PixelRgba64> wide(4, 4);
    BM_Util::Resize(wide, 2, 2, fast);
    EXPECT_EQ(fast.GetWidth(), 2u);
    EXPECT_TRUE(samePixel(*fast.GetPixelAt(1, 1), {0, 0, 0, 0}));
}

TEST(Resize, ResizeIntoOtherTypesAndSizes)
{
    BM_PixelMap<BM_PixelGray8> grey(8, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            grey.SetPixelAt(x, y, BM_PixelGray8{static_cast<unsigned char>(x < 4 ? 0 : 200)});
    BM_PixelMap<BM_PixelGray8> small;
    // Each output pixel covers 4 x 4 source pixels and the edge lies at x = 4, so no output pixel
    // mixes black and 200.
    BM_Util::Resize(grey, 2, 2, small);
    EXPECT_EQ(small.GetPixelAt(0, 0)->v, 0);
    EXPECT_EQ(small.GetPixelAt(1, 1)->v, 200);
    BM_PixelMap<BM_PixelGray8> odd;
    // An output column is 8 / 3 = 2.67 source columns wide. The first ends at 2.67 and the last
    // begins at 5.33, so both stay clear of the edge at 4 and keep their pure values.
    BM_Util::Resize(grey, 3, 5, odd);
    EXPECT_EQ(odd.GetWidth(), 3u);
    EXPECT_EQ(odd.GetHeight(), 5u);
    EXPECT_EQ(odd.GetPixelAt(0, 2)->v, 0);
    EXPECT_EQ(odd.GetPixelAt(2, 2)->v, 200);
    // The middle column straddles the edge: (4/3 - 1) of black and 1/3 of 200 over 8/3... a mix.
    EXPECT_GT(odd.GetPixelAt(1, 2)->v, 0);
    EXPECT_LT(odd.GetPixelAt(1, 2)->v, 200);
}

// The box reducer keeps nothing between calls: reductions on several threads
// at once give the same results as one after another.
TEST(Resize, FastResizeRunsOnSeveralThreads)
{
    std::vector<Rgba> sources;
    // Widths and contents differ per index, so a result that picked up another thread's data or
    // size would not match its expected map.
    for (unsigned i = 0; i < 4; ++i) {
        Rgba m(64 + i, 48);
        for (unsigned y = 0; y < 48; ++y)
            for (unsigned x = 0; x < 64 + i; ++x)
                m.SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * (i + 1)), static_cast<unsigned char>(y),
                                                  static_cast<unsigned char>(i * 40), 255});
        sources.push_back(m);
    }
    std::vector<Rgba> expected(4), results(4);
    for (unsigned i = 0; i < 4; ++i)
        BM_Util::FastResize(sources[i], 13 + i, 11, expected[i]);
    // Each thread owns its maps; the buffers are made persistent so no thread
    // touches the shared caches.
    for (unsigned i = 0; i < 4; ++i) {
        sources[i].GetBuffer().SetPersistent(true);
        // The results get their final size here, before any thread starts, and the persistent flag
        // is set on the buffer they have then.
        results[i].Reconstruct(13 + i, 11);
        results[i].GetBuffer().SetPersistent(true);
    }
    std::vector<std::thread> threads;
    // Every thread needs its own copy of i, since the loop goes on changing it; the vectors are
    // captured by reference and keep their length while the threads run. Twenty rounds make it
    // likelier that the calls really overlap.
    for (unsigned i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k)
                Sg_BoxReduce(sources[i], 13 + i, 11, results[i], false);
        });
    // All threads must be joined before the results are read, and destroying a std::thread that is
    // still joinable would end the program.
    for (auto& t : threads)
        t.join();
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(results[i].GetPixelAddressAt(0, 0), expected[i].GetPixelAddressAt(0, 0),
                              expected[i].GetSize()),
                  0);
}

} // namespace
