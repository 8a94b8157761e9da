// The composition of a sampling row into 8-bit pixels: the blocks taken for
// blue, green, red, alpha in bytes 0 to 3 against the pixel-by-pixel paths of
// the other channel orders, and the block conversion kernels against the
// channel copy they stand for.

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

SR_SamplingMask RandomMask(std::mt19937& rng)
{
    SR_SamplingMask m;
    switch (rng() % 6) {
    case 0:
    case 1:
        m.SetFull();
        break;
    case 2:
        m.SetLastColumn(static_cast<int>(rng() % 16));
        break;
    case 3:
        m.SetLastColumnRight(static_cast<int>(rng() % 16));
        break;
    default:
        m.SetPartialBits(0);
        for (int j = 0; j < 16; ++j)
            m.SetRow(j, static_cast<uint16_t>(rng()));
        break;
    }
    return m;
}

// A premultiplied colour from a small set (so that runs of one colour occur),
// sometimes translucent or invisible.
SR_Colour RandomColour(std::mt19937& rng)
{
    static const float kAlphas[] = {1.0f, 1.0f, 1.0f, 0.6f, 0.5f, 0.25f, 0.0f, 0.9999999f};
    const float a = kAlphas[rng() % 8];
    const float b = static_cast<float>(rng() % 4) * 63.75f + 0.3f, g = static_cast<float>(rng() % 256),
                r = static_cast<float>(rng() % 3) * 127.0f;
    return SR_Colour(b * a, g * a, r * a, a);
}

// Adds layers of random coverage to a row, front to back, as objects do.
void Fill(SR_Sampling& s, std::mt19937& rng, int layers)
{
    const int w = s.GetWidth();
    for (int l = 0; l < layers; ++l) {
        const int first = static_cast<int>(rng() % static_cast<unsigned>(w));
        const int last = first + static_cast<int>(rng() % static_cast<unsigned>(w - first));
        const SR_Colour c = RandomColour(rng);
        const bool alpha = rng() % 2 == 0;
        for (int x = first; x <= last; ++x) {
            SR_SamplingMask m = x == first || x == last || rng() % 9 == 0 ? RandomMask(rng) : SR_SamplingMask();
            if (!(x == first || x == last) && m.IsEmpty())
                m.SetFull();
            if (alpha)
                s.AddWithAlpha(x, m, c);
            else
                s.AddNoAlpha(x, m, c);
        }
    }
}

} // namespace

// Rows of every kind of pixel (untouched, whole, partial, translucent, with
// fragments in exact mode) composed over random stored bytes: the blocks of
// the common byte order give the bytes the other orders give pixel by pixel.
TEST(SoftwareRasterCompose, BlocksMatchThePixelByPixelOrders)
{
    std::mt19937 rng(4711);
    int summed = 0, translucent = 0;  // pixels of fragments summed, not opaque
    for (const bool exact : {true, false})
        for (const int width : {1, 5, 8, 9, 16, 23, 70}) {
            for (int round = 0; round < 40; ++round) {
                SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(1024) : nullptr;
                SR_Sampling s(width, round, exact, true, pool);
                s.Reset(round);
                Fill(s, rng, 1 + round % 6);
                std::vector<unsigned char> stored(static_cast<size_t>(width) * 4);
                for (unsigned char& v : stored)
                    v = static_cast<unsigned char>(rng());
                std::vector<unsigned char> bgra = stored, rgba(stored.size()), bgr(static_cast<size_t>(width) * 3);
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < 3; ++k) {
                        rgba[4 * x + k] = stored[4 * x + 2 - k];
                        bgr[3 * x + k] = stored[4 * x + k];
                    }
                for (int x = 0; x < width; ++x) {
                    const SR_SamplingMask& m = s.GetSubPixel(x).mask;
                    if (s.GetFragments(x) && !m.IsFull())
                        ++summed;
                    if (!m.IsFull() && s.PixelColour(x).alpha < 1.0f)
                        ++translucent;
                }
                s.Compose(SR_Options(), bgra.data(), 4, 2, 1, 0, 3);
                s.Compose(SR_Options(), rgba.data(), 4, 0, 1, 2, 3);
                s.Compose(SR_Options(), bgr.data(), 3, 2, 1, 0, 255);
                for (int x = 0; x < width; ++x) {
                    SCOPED_TRACE(testing::Message() << "exact " << exact << " width " << width << " round " << round
                                                    << " pixel " << x);
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_EQ(bgra[4 * x + k], bgr[3 * x + k]) << k;
                        ASSERT_EQ(bgra[4 * x + k], rgba[4 * x + 2 - k]) << k;
                    }
                    ASSERT_EQ(bgra[4 * x + 3], 255);
                }
                SR_Sampling::DeletePool(pool);
            }
        }
    EXPECT_GT(summed, 500);
    EXPECT_GT(translucent, 500);
}

#if defined(__SSE2__)
// The block kernels on edge values of every channel: each byte as the
// channel copy gives it, alpha 255, and the pixels whose alpha is below 1 (or
// not a number) flagged.
TEST(SoftwareRasterCompose, PackKernelsMatchTheChannelCopy)
{
    constexpr int kN = sr_compose::kPackPixels;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values = {0.0f, -0.0f, 1e-30f, 1e-7f, 0.5f, 1.0f, 3.0f, 127.5f, 254.99998f, 255.0f,
                                 255.00002f, 256.0f, 1e9f, -1.0f, -1e9f, inf, -inf, nan, 0.99999994f, 1.0000001f};
    for (int i = 0; i <= 256; ++i) {
        const float v = static_cast<float>(i);
        values.push_back(v);
        values.push_back(std::nextafter(v, -inf));
        values.push_back(std::nextafter(v, inf));
    }
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-20.0f, 280.0f);
    for (int i = 0; i < 3000; ++i)
        values.push_back(u(rng));
    auto check = [&](unsigned (*pack)(const float*, uint32_t*), const char* name) {
        alignas(32) float colours[4 * kN];
        alignas(32) uint32_t pixels[kN];
        size_t next = 0;
        for (int round = 0; round < 2000; ++round) {
            float k[kN][4];
            for (auto& pixel : k)
                for (float& v : pixel)
                    v = values[next++ % values.size()];
            next += round % 3;  // the values move among the channels
            for (int i = 0; i < kN; ++i)
                std::memcpy(colours + 4 * (2 * (i % 4) + i / 4), k[i], sizeof k[i]);
            const unsigned translucent = pack(colours, pixels);
            for (int i = 0; i < kN; ++i) {
                SCOPED_TRACE(testing::Message() << name << " round " << round << " pixel " << i << " blue " << k[i][0]
                                                << " green " << k[i][1] << " red " << k[i][2] << " alpha " << k[i][3]);
                unsigned char want[4] = {0, 0, 0, 255};
                SR_Colour(k[i][0], k[i][1], k[i][2], k[i][3]).Copy(want, 2, 1, 0);
                unsigned char got[4];
                std::memcpy(got, pixels + i, 4);
                ASSERT_EQ(0, std::memcmp(got, want, 4))
                    << int(got[0]) << ' ' << int(got[1]) << ' ' << int(got[2]) << ' ' << int(got[3]);
                ASSERT_EQ((translucent >> i) & 1u, k[i][3] >= 1.0f ? 0u : 1u);
            }
            ASSERT_EQ(translucent >> kN, 0u);
        }
    };
    check(sr_compose::PackBgraSse2, "SSE2");
    if (sr_mask::kHasAvx2)
        check(sr_compose::PackBgraAvx2, "AVX2");
}
#endif
