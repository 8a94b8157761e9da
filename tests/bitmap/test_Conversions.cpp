/*
 * Checks BM_Util::Convert between pixel map types by feeding it small images with known pixels and
 * comparing sizes, channels and packed words. Colour rules run through convertOne, which wraps a
 * single pixel in a 1x1 map, while the tests on sizes, refusals and sub-byte rows build their maps
 * themselves. Maps are passed either with their pixel type visible or as a BM_Bitmap, so both ways
 * of choosing a conversion are exercised. The tests share no state.
 */
#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_Util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// D comes first because callers name it, while S is deduced. The checks are EXPECT, since gtest's
// ASSERT cannot be used in a function that returns a value. Callers inside a macro put the call in
// parentheses, or commas within braces would split the macro's arguments.
template <class D, class S>
D convertOne(const S& pixel)
{
    BM_PixelMap<S> src(1, 1);
    src.SetPixelAt(0u, 0u, pixel);
    BM_PixelMap<D> dst;
    EXPECT_TRUE(BM_Util::Convert(dst, src));
    EXPECT_EQ(dst.GetWidth(), 1u);
    return *dst.GetPixelAt(0, 0);
}

// p is copied once, so a conversion inside it runs a single time; comparing by member name ignores
// the channels' order in memory.
#define EXPECT_RGBA(p, R, G, B, A)  \
    do {                            \
        auto _p = (p);              \
        EXPECT_EQ(_p.r, R);         \
        EXPECT_EQ(_p.g, G);         \
        EXPECT_EQ(_p.b, B);         \
        EXPECT_EQ(_p.a, A);         \
    } while (0)

TEST(Conversions, SameTypeIsACopy)
{
    BM_PixelMap<BM_PixelRgba32> src(3, 2);
    src.SetPixelAt(2u, 1u, BM_PixelRgba32{1, 2, 3, 4});
    BM_PixelMap<BM_PixelRgba32> dst(9, 9);
    // The cast hides the destination's pixel type, so the conversion is chosen from the object at
    // run time. The 9x9 start shows that the map is rebuilt, not just written into.
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(dst), src));
    EXPECT_EQ(dst.GetWidth(), 3u);
    EXPECT_EQ(dst.GetSize(), src.GetSize());
    EXPECT_RGBA(*dst.GetPixelAt(2, 1), 1, 2, 3, 4);
}

TEST(Conversions, UnknownPairsLeaveTheDestination)
{
    BM_PixelMap<BM_PixelRgba64> wide(2, 2);
    BM_PixelMap<BM_PixelRgba32> dst(5, 5);
    // A marker pixel and a size unlike either source's make a rebuild or write by a refused
    // conversion visible.
    dst.SetPixelAt(0u, 0u, BM_PixelRgba32{9, 9, 9, 9});
    EXPECT_FALSE(BM_Util::Convert(static_cast<BM_Bitmap&>(dst), wide));
    EXPECT_EQ(dst.GetWidth(), 5u);
    EXPECT_EQ(dst.GetPixelAt(0, 0)->r, 9);

    BM_PixelMap<BM_PixelGray8> grey(4, 1);
    BM_RLECompressedGray8Bitmap rle(grey);
    EXPECT_FALSE(BM_Util::Convert(static_cast<BM_Bitmap&>(dst), rle));
    EXPECT_EQ(dst.GetWidth(), 5u);

    // One-bit, 64-bit destinations are not converted into.
    BM_PixelMap<BM_Pixel1> bits(3, 3);
    EXPECT_FALSE(BM_Util::Convert(static_cast<BM_Bitmap&>(bits), dst));
    EXPECT_FALSE(BM_Util::Convert(static_cast<BM_Bitmap&>(wide), dst));
}

TEST(Conversions, RebuildsToSourceSizeAndZeroSizes)
{
    BM_PixelMap<BM_PixelRgb24> src(0, 5);
    BM_PixelMap<BM_PixelRgba32> dst(2, 2);
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(dst), src));
    EXPECT_EQ(dst.GetWidth(), 0u);
    EXPECT_EQ(dst.GetHeight(), 5u);
    EXPECT_EQ(dst.GetSize(), 0u);

    BM_PixelMap<BM_PixelGray8> grey(5, 3);
    grey.SetPixelAt(4u, 2u, BM_PixelGray8{200});
    BM_PixelMap<BM_PixelRgb24> rgb(1, 1);
    EXPECT_TRUE(BM_Util::Convert(rgb, grey));
    EXPECT_EQ(rgb.GetWidth(), 5u);
    // Five 3-byte pixels make 15, padded to 16. The pixel in the last column and row arrives only
    // if source and destination each step by their own row size.
    EXPECT_EQ(rgb.GetRowBytes(), 16u);
    EXPECT_EQ(rgb.GetPixelAt(4, 2)->g, 200);
}

TEST(Conversions, SubByteSources)
{
    // 10 pixels wide: all 8 bits of the first byte, bits 7-6 of the second.
    BM_PixelMap<BM_Pixel1> bits(10, 2);
    BM_BufferRef ref;
    unsigned char* data = bits.GetData(ref);
    // 0xA5 is 1010 0101 and the highest bit is the leftmost pixel, which gives the first eight
    // entries of expected.
    data[0] = 0xA5;
    data[1] = 0x7F; // bit 7 clear, bit 6 set; the rest lies beyond the row
    // The second row starts at byte 4: ten bits need 2 bytes, and the row is padded to four.
    data[4] = 0xFF;
    data[5] = 0xFF;
    BM_PixelMap<BM_PixelRgba32> rgba;
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(rgba), bits));
    const int expected[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
    for (unsigned x = 0; x < 10; ++x) {
        unsigned char v = expected[x] ? 255 : 0;
        EXPECT_RGBA(*rgba.GetPixelAt(x, 0), v, v, v, 255);
        EXPECT_RGBA(*rgba.GetPixelAt(x, 1), 255, 255, 255, 255);
    }

    BM_PixelMap<BM_Pixel2> two(4, 1);
    two.SetPixelAt(0u, 0u, BM_Pixel2{3});
    two.SetPixelAt(1u, 0u, BM_Pixel2{1});
    BM_PixelMap<BM_PixelGray8> grey;
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(grey), two));
    // Two-bit values are shifted to the top of the byte, 3 << 6 = 192 and 1 << 6 = 64, while a set
    // one-bit pixel becomes a full 255.
    EXPECT_EQ(grey.GetPixelAt(0, 0)->v, 192);
    EXPECT_EQ(grey.GetPixelAt(1, 0)->v, 64);

    BM_PixelMap<BM_Pixel4> four(3, 1);
    four.SetPixelAt(2u, 0u, BM_Pixel4{15});
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(grey), four));
    EXPECT_EQ(grey.GetPixelAt(2, 0)->v, 240);
    BM_PixelMap<BM_Pixel8> indexed;
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(indexed), four));
    EXPECT_EQ(indexed.GetPixelAt(2, 0)->v, 240);
    BM_PixelMap<BM_PixelArgb16> sixteen;
    EXPECT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(sixteen), four));
    // The four-bit 15 became 240; each 5-bit channel keeps 240 >> 3 = 30, and bit 0 is the alpha,
    // set because the source has none.
    EXPECT_EQ(sixteen.GetPixelAt(2, 0)->w, 1 | (30 << 1) | (30 << 6) | (30 << 11));
}

TEST(Conversions, ChannelRules)
{
    // 16-bit white with alpha gives 248.
    EXPECT_RGBA((convertOne<BM_PixelRgba32>(BM_PixelArgb16{0xFFFF})), 248, 248, 248, 255);
    EXPECT_RGBA((convertOne<BM_PixelRgba32>(BM_PixelArgb16{0xFFFE})), 248, 248, 248, 0);
    // One-bit alpha from 8 bits is set from 16.
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelRgba32{0, 0, 0, 15})).w & 1, 0);
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelRgba32{0, 0, 0, 16})).w & 1, 1);
    EXPECT_EQ((convertOne<BM_PixelBgra16>(BM_PixelRgba32{0, 0, 0, 16})).w >> 15, 1);
    // Channels are read by name: Argb16 and Bgra16 keep the same colour.
    BM_PixelArgb16 a16 = convertOne<BM_PixelArgb16>(BM_PixelRgb24{8, 16, 248});
    // Each channel keeps its top five bits: 8, 16 and 248 become 1, 2 and 31, placed from bits 1,
    // 6 and 11.
    EXPECT_EQ(a16.w, 1 | (1 << 1) | (2 << 6) | (31 << 11));
    BM_PixelBgra16 b16 = convertOne<BM_PixelBgra16>(a16);
    // Bgra16 holds red from bit 0, green from 5, blue from 10 and alpha in bit 15, so the word
    // changes though the colour does not.
    EXPECT_EQ(b16.w, 1 | (2 << 5) | (31 << 10) | (1 << 15));
    // Grey is the largest channel, alpha ignored.
    EXPECT_EQ((convertOne<BM_PixelGray8>(BM_PixelRgba32{10, 200, 30, 77})).v, 200);
    EXPECT_EQ((convertOne<BM_PixelGray8>(BM_PixelArgb16{static_cast<uint16_t>(3 << 6)})).v, 24);
    // Packed colour.
    EXPECT_RGBA((convertOne<BM_PixelRgba32>(BM_Pixel8{255})), 192, 224, 224, 255);
    // The packed byte has red in its top two bits, then three each for green and blue. Widening
    // leaves the low bits empty: 3 << 6 = 192 and 7 << 5 = 224.
    BM_PixelRgb24 rgb = convertOne<BM_PixelRgb24>(BM_Pixel8{255});
    EXPECT_EQ(rgb.r, 192);
    EXPECT_EQ(rgb.g, 224);
    EXPECT_EQ(rgb.b, 224);
    EXPECT_EQ((convertOne<BM_Pixel8>(BM_PixelRgb24{255, 255, 255})).v, 255);
    EXPECT_EQ((convertOne<BM_Pixel8>(BM_PixelArgb16{0xFFFF})).v, 255);
    EXPECT_EQ((convertOne<BM_Pixel8>(BM_PixelRgb24{64, 32, 0})).v, (1 << 6) | (1 << 3));
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_Pixel8{255})).w, 1 | (24 << 1) | (28 << 6) | (28 << 11));
    // Grey and Pixel8 copy the byte both ways.
    EXPECT_EQ((convertOne<BM_Pixel8>(BM_PixelGray8{77})).v, 77);
    // Read as packed colour, 77 would be 64, 32, 160 and its largest channel 160, so this pair
    // bypasses the grey rule above.
    EXPECT_EQ((convertOne<BM_PixelGray8>(BM_Pixel8{77})).v, 77);
    // Grey to colour: alpha full.
    EXPECT_RGBA((convertOne<BM_PixelArgb32>(BM_PixelGray8{99})), 99, 99, 99, 255);
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelGray8{255})).w, 0xFFFF);
    // 24 to 32 bits: alpha 255; 32 to 24: dropped; reorders by name.
    EXPECT_RGBA((convertOne<BM_PixelGbar32>(BM_PixelBgr24{1, 2, 3})), 3, 2, 1, 255);
    BM_PixelBgr24 bgr = convertOne<BM_PixelBgr24>(BM_PixelArgb32{7, 1, 2, 3});
    EXPECT_EQ(bgr.r, 1);
    EXPECT_EQ(bgr.b, 3);
    EXPECT_RGBA((convertOne<BM_PixelBgra32>(BM_PixelRgba32{1, 2, 3, 4})), 1, 2, 3, 4);
}

TEST(Conversions, HsvExamples)
{
    struct Case {
        unsigned char r, g, b, h, s, v;
    };
    // Hue runs over 256 units per turn, so 60 degrees is 42.67 and is stored as 42. Magenta lies
    // one such step below red: 256 - 42 = 214. Greys get hue and saturation 0, and black must not
    // divide by its zero maximum.
    const Case toHsv[] = {{255, 0, 0, 0, 255, 255},   {0, 255, 0, 85, 255, 255},  {0, 0, 255, 170, 255, 255},
                          {255, 255, 0, 42, 255, 255}, {100, 100, 100, 0, 0, 100}, {0, 0, 0, 0, 0, 0},
                          {255, 0, 255, 214, 255, 255}};
    for (const Case& c : toHsv) {
        BM_PixelHsv24 hsv = convertOne<BM_PixelHsv24>(BM_PixelRgb24{c.r, c.g, c.b});
        EXPECT_EQ(hsv.h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(hsv.s, c.s);
        EXPECT_EQ(hsv.v, c.v);
    }
    // Hue 42 falls short of pure yellow at 42.67, so green comes back as 42 x 6 = 252. With
    // saturation 0 the hue of 200 has no effect.
    const Case toRgb[] = {{255, 0, 0, 0, 255, 255}, {0, 255, 255, 128, 255, 255}, {255, 252, 0, 42, 255, 255},
                          {77, 77, 77, 200, 0, 77}};
    for (const Case& c : toRgb) {
        BM_PixelRgb24 rgb = convertOne<BM_PixelRgb24>(BM_PixelHsv24{c.h, c.s, c.v});
        EXPECT_EQ(rgb.r, c.r) << int(c.h);
        EXPECT_EQ(rgb.g, c.g);
        EXPECT_EQ(rgb.b, c.b);
    }
    // Alpha travels with Hsva32 and defaults to 255.
    BM_PixelHsva32 hsva = convertOne<BM_PixelHsva32>(BM_PixelRgba32{0, 255, 0, 40});
    EXPECT_EQ(hsva.h, 85);
    EXPECT_EQ(hsva.a, 40);
    EXPECT_EQ((convertOne<BM_PixelHsva32>(BM_PixelRgb24{0, 0, 0})).a, 255);
    EXPECT_EQ((convertOne<BM_PixelHsva32>(BM_PixelHsv24{1, 2, 3})).a, 255);
    EXPECT_RGBA((convertOne<BM_PixelRgba32>(BM_PixelHsva32{0, 255, 255, 9})), 255, 0, 0, 9);
    EXPECT_EQ((convertOne<BM_PixelGray8>(BM_PixelHsva32{10, 20, 30, 40})).v, 30);
    BM_PixelHsv24 g = convertOne<BM_PixelHsv24>(BM_PixelGray8{50});
    EXPECT_EQ(g.h, 0);
    EXPECT_EQ(g.s, 0);
    EXPECT_EQ(g.v, 50);
    // Through 8-bit colour for 16-bit and packed types.
    BM_PixelHsva32 fromSixteen = convertOne<BM_PixelHsva32>(BM_PixelArgb16{static_cast<uint16_t>(31 << 1)});
    EXPECT_EQ(fromSixteen.h, 0);
    // Red 31 becomes 248 in 8 bits before the HSV step, so the value is 248 and not 255.
    EXPECT_EQ(fromSixteen.v, 248);
    EXPECT_EQ(fromSixteen.a, 0);
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelHsva32{0, 255, 255, 16})).w, 1 | (31 << 1));
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelHsva32{0, 255, 255, 15})).w, 31 << 1);
    EXPECT_EQ((convertOne<BM_PixelArgb16>(BM_PixelHsv24{0, 255, 255})).w, 1 | (31 << 1));
    EXPECT_EQ((convertOne<BM_Pixel8>(BM_PixelHsv24{0, 255, 255})).v, 3 << 6);
    EXPECT_EQ((convertOne<BM_PixelHsv24>(BM_Pixel8{3 << 6})).v, 192);
}

// The integer HSV conversions against the textbook floating-point ones:
// every colour of a coarse grid agrees within the integer steps.
TEST(Conversions, HsvTablesAgreeWithFloatingPoint)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                BM_PixelHsv24 hsv = convertOne<BM_PixelHsv24>(BM_PixelRgb24{static_cast<unsigned char>(r),
                                                                             static_cast<unsigned char>(g),
                                                                             static_cast<unsigned char>(b)});
                double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
                EXPECT_EQ(hsv.v, mx);
                EXPECT_NEAR(hsv.s, mx == 0 ? 0 : d * 255 / mx, 1.0);
                // A grey has no defined hue and would divide by zero below.
                if (d > 0) {
                    double hue;
                    if (mx == r)
                        hue = (g - b) / d;
                    else if (mx == g)
                        hue = 2 + (b - r) / d;
                    else
                        hue = 4 + (r - g) / d;
                    // Turns sextants into 256 units per turn. The added 256 lifts negative hues
                    // before fmod: -1 becomes -42.67 and then 213.33.
                    double units = std::fmod(hue * 256.0 / 6.0 + 256.0, 256.0);
                    double diff = std::fabs(units - hsv.h);
                    // Hue is circular, so the shorter way round counts: 255 and 1 are 2 apart, not
                    // 254.
                    EXPECT_LE(std::min(diff, 256 - diff), 2.0) << r << "," << g << "," << b;
                }
                BM_PixelRgb24 back = convertOne<BM_PixelRgb24>(hsv);
                // One hue unit moves a channel by up to about 6, and saturation is rounded as
                // well, hence the wide margin.
                EXPECT_NEAR(back.r, r, 12);
                EXPECT_NEAR(back.g, g, 12);
                EXPECT_NEAR(back.b, b, 12);
            }
}

TEST(Conversions, TypedEntryPoints)
{
    BM_PixelMap<BM_PixelBgra32> bgra(2, 1);
    bgra.SetPixelAt(1u, 0u, BM_PixelBgra32{1, 2, 3, 4});
    BM_PixelMap<BM_PixelRgb24> rgb;
    BM_Util::Convert(rgb, bgra);
    EXPECT_EQ(rgb.GetPixelAt(1, 0)->r, 3);
    BM_PixelMap<BM_PixelBgr24> bgr(2, 1);
    bgr.SetPixelAt(0u, 0u, BM_PixelBgr24{5, 6, 7});
    BM_Util::Convert(rgb, bgr);
    EXPECT_EQ(rgb.GetPixelAt(0, 0)->r, 7);
    BM_PixelMap<BM_PixelArgb32> argb;
    // The mixed form: the destination keeps its type while the source is known only as a
    // BM_Bitmap.
    EXPECT_TRUE(BM_Util::Convert(argb, static_cast<const BM_Bitmap&>(bgr)));
    EXPECT_EQ(argb.GetPixelAt(0, 0)->a, 255);
    EXPECT_TRUE(BM_Util::Convert(bgra, static_cast<const BM_Bitmap&>(argb)));
    EXPECT_EQ(bgra.GetPixelAt(0, 0)->b, 5);
}

} // namespace
