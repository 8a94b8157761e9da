// Rows made of runs of one colour, as inside large shapes: the blocks of the
// common byte order reuse the bytes of a colour they copied, and must still
// compose the pixels of that colour that are not opaque (a partial mask, or
// with fragments an alpha below 1) as the pixel-by-pixel orders do. And the
// fragment lists a row leaves, emptied for the next.

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Sampling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Half of the samples: a colour added with it counts half.
SR_SamplingMask HalfMask()
{
    SR_SamplingMask m;
    m.SetPartialBits(0);
    for (int j = 0; j < 16; ++j)
        m.SetRow(j, 0x00FF);
    return m;
}

} // namespace

TEST(SoftwareRasterComposeRuns, RunsOfOneColourMatchThePixelByPixelOrders)
{
    // Opaque, nearly opaque and half transparent colours, premultiplied.
    const SR_Colour kColours[] = {SR_Colour(40.5f, 200.0f, 13.0f, 1.0f), SR_Colour(20.0f, 100.25f, 6.5f, 0.5f),
                                  SR_Colour(250.0f, 3.0f, 128.0f, 0.9999999f)};
    std::mt19937 rng(2024);
    int halves = 0;  // partial pixels of a colour that a whole pixel before them had
    for (const bool exact : {true, false})
        for (const int width : {8, 16, 41, 64, 203}) {
            for (int round = 0; round < 30; ++round) {
                SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(1024) : nullptr;
                SR_Sampling s(width, round, exact, true, pool);
                s.Reset(round);
                int last = -1;  // the colour of the last whole pixel
                for (int x = 0; x < width;) {
                    const int k = static_cast<int>(rng() % 3);
                    const int kind = static_cast<int>(rng() % 4);
                    const int run = 1 + static_cast<int>(rng() % 24);
                    for (int i = 0; i < run && x < width; ++i, ++x) {
                        if (kind == 0 && last >= 0) {
                            // The colour of the whole pixels before, over half the samples.
                            SR_SamplingMask m = HalfMask();
                            s.AddNoAlpha(x, m, kColours[last] * 2.0f);
                            ++halves;
                        } else if (kind == 1 && exact && rng() % 4 == 0) {
                            SR_SamplingMask m;
                            m.SetFull();
                            s.AddWithAlpha(x, m, kColours[1]);  // a fragment
                            if (rng() % 2 == 0) {
                                m.SetFull();
                                s.AddNoAlpha(x, m, kColours[k]);  // behind it: the mask fills
                            }
                        } else {
                            SR_SamplingMask m;
                            m.SetFull();
                            s.AddNoAlpha(x, m, kColours[k]);
                            last = k;
                        }
                    }
                }
                std::vector<unsigned char> stored(static_cast<size_t>(width) * 4);
                for (unsigned char& v : stored)
                    v = static_cast<unsigned char>(rng());
                std::vector<unsigned char> bgra = stored, rgba(stored.size()), bgr(static_cast<size_t>(width) * 3);
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        rgba[4 * x + c] = stored[4 * x + 2 - c];
                        bgr[3 * x + c] = stored[4 * x + c];
                    }
                s.Compose(SR_Options(), bgra.data(), 4, 2, 1, 0, 3);
                s.Compose(SR_Options(), rgba.data(), 4, 0, 1, 2, 3);
                s.Compose(SR_Options(), bgr.data(), 3, 2, 1, 0, 255);
                for (int x = 0; x < width; ++x) {
                    SCOPED_TRACE(testing::Message() << "exact " << exact << " width " << width << " round " << round
                                                    << " pixel " << x);
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(bgra[4 * x + c], bgr[3 * x + c]) << c;
                        ASSERT_EQ(bgra[4 * x + c], rgba[4 * x + 2 - c]) << c;
                    }
                    ASSERT_EQ(bgra[4 * x + 3], 255);
                }
                SR_Sampling::DeletePool(pool);
            }
        }
    EXPECT_GT(halves, 1000);
}

// Reset empties the fragment lists a row left, wherever they were (the heads
// are cleared by groups of columns, and only groups holding one are written).
TEST(SoftwareRasterComposeRuns, ResetEmptiesEveryFragmentList)
{
    std::mt19937 rng(7);
    for (const int width : {1, 7, 8, 9, 17, 64, 70}) {
        SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(1024);
        SR_Sampling s(width, 0, true, true, pool);
        for (int row = 0; row < 40; ++row) {
            s.Reset(row);
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < n; ++i) {
                SR_SamplingMask m;
                m.SetFull();
                s.AddWithAlpha(static_cast<int>(rng() % static_cast<unsigned>(width)), m,
                               SR_Colour(10.0f, 20.0f, 30.0f, 0.5f));
            }
            s.Reset(row + 1);
            const int k = static_cast<int>(rng() % static_cast<unsigned>(width));
            SR_SamplingMask m;
            m.SetFull();
            s.AddWithAlpha(k, m, SR_Colour(10.0f, 20.0f, 30.0f, 0.5f));
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(s.GetFragments(x) != nullptr, x == k) << "width " << width << " row " << row << " pixel " << x;
        }
        SR_Sampling::DeletePool(pool);
    }
}

// ComposeLast resets the sub-pixels as it composes them: it writes the bytes
// Compose writes, and every row after it (Reset, adds, compose) comes out as
// on a row that Compose and Reset's own pass left, sub-pixel for sub-pixel.
TEST(SoftwareRasterComposeRuns, ComposeLastMatchesComposeAndReset)
{
    const SR_Colour kColours[] = {SR_Colour(40.5f, 200.0f, 13.0f, 1.0f), SR_Colour(20.0f, 100.25f, 6.5f, 0.5f),
                                  SR_Colour(250.0f, 3.0f, 128.0f, 0.75f)};
    std::mt19937 rng(99);
    for (const bool exact : {true, false})
        for (const int width : {5, 8, 16, 41, 64, 203}) {
            SR_TSP_MemoryPool* poolA = exact ? SR_Sampling::CreatePool(1024) : nullptr;
            SR_TSP_MemoryPool* poolB = exact ? SR_Sampling::CreatePool(1024) : nullptr;
            SR_Sampling a(width, 0, exact, true, poolA), b(width, 0, exact, true, poolB);
            for (int row = 0; row < 40; ++row) {
                SCOPED_TRACE(testing::Message() << "exact " << exact << " width " << width << " row " << row);
                a.Reset(row);
                b.Reset(row);
                // The adds reach the columns lo to hi only (none in some rows).
                const int lo = static_cast<int>(rng() % static_cast<unsigned>(width));
                const int hi = row % 5 == 4 ? lo - 1 : lo + static_cast<int>(rng() % static_cast<unsigned>(width - lo));
                for (int x = lo; x <= hi; ++x) {
                    const int n = static_cast<int>(rng() % 3);
                    for (int i = 0; i < n; ++i) {
                        const SR_Colour& c = kColours[rng() % 3];
                        SR_SamplingMask m = HalfMask();
                        if (rng() % 2)
                            m.SetFull();
                        SR_SamplingMask m2 = m;
                        a.AddWithAlpha(x, m, c);
                        b.AddWithAlpha(x, m2, c);
                    }
                }
                std::vector<unsigned char> bytesA(static_cast<size_t>(width) * 4);
                for (unsigned char& v : bytesA)
                    v = static_cast<unsigned char>(rng());
                std::vector<unsigned char> bytesB = bytesA;
                a.ComposeLast(SR_Options(), bytesA.data(), 4, 2, 1, 0, 3);
                b.Compose(SR_Options(), bytesB.data(), 4, 2, 1, 0, 3);
                ASSERT_EQ(bytesA, bytesB);
                a.Reset(row + 1);
                b.Reset(row + 1);
                for (int x = 0; x < width; ++x) {
                    const SR_SubPixel &p = a.GetSubPixel(x), &q = b.GetSubPixel(x);
                    ASSERT_EQ(p.mask.GetState(), q.mask.GetState()) << "pixel " << x;
                    ASSERT_TRUE(p.colour == q.colour) << "pixel " << x;
                    ASSERT_TRUE(a.PixelColour(x) == b.PixelColour(x)) << "pixel " << x;
                }
            }
            SR_Sampling::DeletePool(poolA);
            SR_Sampling::DeletePool(poolB);
        }
}
