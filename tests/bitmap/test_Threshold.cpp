#include "bitmap/BM_Util.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

using Grey = BM_PixelMap<BM_PixelGray8>;
using Bits = BM_PixelMap<BM_Pixel1>;

bool bit(const Bits& b, unsigned x, unsigned y)
{
    return (*b.GetPixelAddressAt(x, y) >> (7 - x % 8)) & 1;
}

Grey greyFrom(const std::vector<std::string>& rows, unsigned char ink = 0, unsigned char paper = 255)
{
    Grey g(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()));
    for (unsigned y = 0; y < rows.size(); ++y)
        for (unsigned x = 0; x < rows[y].size(); ++x)
            g.SetPixelAt(x, y, BM_PixelGray8{rows[y][x] == '#' ? ink : paper});
    return g;
}

TEST(Threshold, PlainThresholdOfATwoToneImage)
{
    Grey g = greyFrom({"#..#", ".##.", "...."});
    Bits b(4, 3);
    EXPECT_TRUE(BM_Util::ThresholdImage(&g, &b, 128, 0, 0));
    const char* expected[] = {"#..#", ".##.", "...."};
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            bool ink = expected[y][x] == '#';
            EXPECT_EQ(bit(b, x, y), !ink) << x << "," << y; // ink is a clear bit
            EXPECT_EQ(g.GetPixelAt(x, y)->v, ink ? 255 : 0); // grey is left inverted
        }
    SCOPED_TRACE("the padding bits are inverted too");
    EXPECT_EQ(*b.GetPixelAddressAt(0, 2), 0xFF);
}

TEST(Threshold, DistinctValuesAndTheThresholdItself)
{
    Grey g(3, 1);
    g.SetPixelAt(0u, 0u, BM_PixelGray8{0});
    g.SetPixelAt(1u, 0u, BM_PixelGray8{128});
    g.SetPixelAt(2u, 0u, BM_PixelGray8{255});
    Bits b(3, 1);
    EXPECT_FALSE(BM_Util::ThresholdImage(&g, &b, 128, 0, 0));
    EXPECT_FALSE(bit(b, 0, 0));
    EXPECT_FALSE(bit(b, 1, 0)); // exactly at the threshold: ink
    EXPECT_TRUE(bit(b, 2, 0));

    Grey two(2, 1);
    two.SetPixelAt(0u, 0u, BM_PixelGray8{129});
    two.SetPixelAt(1u, 0u, BM_PixelGray8{40});
    Bits b2(2, 1);
    EXPECT_TRUE(BM_Util::ThresholdImage(&two, &b2, 128, 0, 0));
    EXPECT_TRUE(bit(b2, 0, 0));
    EXPECT_FALSE(bit(b2, 1, 0));
}

// An independent model: stamp the disc, clear outside the stamp when the
// stamp is at least two wider than the growth (R >= 2, G <= R - 2), then keep
// only ink farther than R - G four-neighbour steps from paper (the first row
// and column counting as paper).
struct Model {
    std::vector<int> mask; // 1 = ink after the whole operation (before inversion)
    std::vector<int> grey; // inverted grey after clearing
};

Model model(const std::vector<int>& in, unsigned w, unsigned h, int threshold, unsigned dil, unsigned gro)
{
    int D = std::min(dil, 15u), G = std::min(gro, 15u), R = std::max(D, G);
    Model m;
    m.grey.resize(in.size());
    m.mask.assign(in.size(), 0);
    for (size_t i = 0; i < in.size(); ++i)
        m.grey[i] = 255 - in[i];
    for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x) {
            if (m.grey[y * w + x] < 255 - threshold)
                continue;
            for (int j = -R; j <= R; ++j)
                for (int i = -R; i <= R; ++i)
                    if (i * i + j * j <= R * R && x + i >= 0 && x + i < int(w) && y + j >= 0 && y + j < int(h))
                        m.mask[(y + j) * w + x + i] = 1;
        }
    if (R >= 2 && G <= R - 2)
        for (size_t i = 0; i < in.size(); ++i)
            if (!m.mask[i])
                m.grey[i] = 0;
    int v = R - G;
    if (v) {
        std::vector<int> dist(in.size(), -1);
        std::deque<int> queue;
        for (int y = 0; y < int(h); ++y)
            for (int x = 0; x < int(w); ++x)
                if (x == 0 || y == 0 || !m.mask[y * w + x]) {
                    dist[y * w + x] = 0;
                    queue.push_back(y * w + x);
                }
        while (!queue.empty()) {
            int p = queue.front();
            queue.pop_front();
            int x = p % w, y = p / w;
            const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k)
                if (nx[k] >= 0 && nx[k] < int(w) && ny[k] >= 0 && ny[k] < int(h) && dist[ny[k] * w + nx[k]] < 0) {
                    dist[ny[k] * w + nx[k]] = dist[p] + 1;
                    queue.push_back(ny[k] * w + nx[k]);
                }
        }
        for (size_t i = 0; i < in.size(); ++i)
            m.mask[i] = dist[i] > v;
    }
    return m;
}

void checkAgainstModel(unsigned w, unsigned h, unsigned dil, unsigned gro, unsigned seed, double inkShare)
{
    std::mt19937 rng(seed);
    std::vector<int> values(w * h);
    Grey g(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            bool ink = std::uniform_real_distribution<double>(0, 1)(rng) < inkShare;
            int v = ink ? int(rng() % 100) : 150 + int(rng() % 106);
            values[y * w + x] = v;
            g.SetPixelAt(x, y, BM_PixelGray8{static_cast<unsigned char>(v)});
        }
    Bits b(w, h);
    BM_Util::ThresholdImage(&g, &b, 110, dil, gro);
    Model m = model(values, w, h, 110, dil, gro);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            ASSERT_EQ(bit(b, x, y), !m.mask[y * w + x]) << "dil " << dil << " gro " << gro << " at " << x << "," << y;
            ASSERT_EQ(g.GetPixelAt(x, y)->v, m.grey[y * w + x]) << x << "," << y;
        }
}

TEST(Threshold, DilationByADisc)
{
    // One ink pixel: the result clears exactly a disc of radius 3 around it.
    Grey g = greyFrom({".........", ".........", ".........", ".........", "....#....", ".........",
                       ".........", ".........", "........."});
    Bits b(9, 9);
    BM_Util::ThresholdImage(&g, &b, 128, 3, 3);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            bool inDisc = (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 9;
            EXPECT_EQ(bit(b, x, y), !inDisc) << x << "," << y;
        }
    // No clearing with growth equal to the radius: paper keeps its inverted value.
    EXPECT_EQ(g.GetPixelAt(0, 0)->v, 0);
    Grey grey2 = greyFrom({"#..", "...", "..."}, 0, 200);
    Bits b2(3, 3);
    BM_Util::ThresholdImage(&grey2, &b2, 128, 3, 3);
    EXPECT_EQ(grey2.GetPixelAt(2, 2)->v, 55);
    // Disc pixels outside the map are skipped; the corner pixel still clears its quarter.
    EXPECT_FALSE(bit(b2, 2, 2)); // (2,2) is within radius 3 of (0,0): 8 <= 9

    checkAgainstModel(23, 17, 3, 3, 1, 0.05);
}

TEST(Threshold, RadiiAbove15ActAs15)
{
    std::mt19937 rng(5);
    Grey a(40, 40), c(40, 40);
    for (unsigned y = 0; y < 40; ++y)
        for (unsigned x = 0; x < 40; ++x) {
            unsigned char v = rng() % 200 == 0 ? 0 : 255;
            a.SetPixelAt(x, y, BM_PixelGray8{v});
            c.SetPixelAt(x, y, BM_PixelGray8{v});
        }
    Bits b20(40, 40), b15(40, 40);
    BM_Util::ThresholdImage(&a, &b20, 128, 20, 0);
    BM_Util::ThresholdImage(&c, &b15, 128, 15, 0);
    BM_BufferRef r1, r2;
    EXPECT_EQ(std::memcmp(b20.GetConstData(r1), b15.GetConstData(r2), b15.GetSize()), 0);
    EXPECT_EQ(std::memcmp(a.GetPixelAddressAt(0, 0), c.GetPixelAddressAt(0, 0), a.GetSize()), 0);
}

TEST(Threshold, ThickenThenThin)
{
    // Dilation 5, growth 1: radius 5, clearing applies, four layers thinned,
    // ink along the first row and column removed there.
    Grey g(30, 20);
    for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < 30; ++x)
            g.SetPixelAt(x, y, BM_PixelGray8{static_cast<unsigned char>((x < 6 && y < 6) || (x == 20 && y == 10) ? 0 : 255)});
    Bits b(30, 20);
    BM_Util::ThresholdImage(&g, &b, 128, 5, 1);
    for (unsigned x = 0; x < 30; ++x)
        EXPECT_TRUE(bit(b, x, 0)) << x;
    for (unsigned y = 0; y < 20; ++y)
        EXPECT_TRUE(bit(b, 0, y)) << y;
    // The lone ink pixel grows to radius 5 and is thinned back by 4 steps.
    EXPECT_FALSE(bit(b, 20, 10));
    EXPECT_FALSE(bit(b, 21, 10));
    EXPECT_TRUE(bit(b, 22, 10));
    // Cleared paper far from ink.
    EXPECT_EQ(g.GetPixelAt(29, 19)->v, 0);

    for (unsigned seed = 0; seed < 4; ++seed) {
        checkAgainstModel(41, 29, 5, 1, seed, 0.03);
        checkAgainstModel(33, 33, 6, 2, seed + 10, 0.02);
        checkAgainstModel(19, 25, 2, 0, seed + 20, 0.1);
        checkAgainstModel(37, 21, 0, 4, seed + 30, 0.05);
    }
}

} // namespace
