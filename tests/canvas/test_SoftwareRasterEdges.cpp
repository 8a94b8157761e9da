#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_SamplingMask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Walks of every length and first sub-column whose values leave the row just
// past the range (only the range's sub-columns count), or in it, starting from
// a table of values across the row and beyond its edges: the edge walk gives
// the heights, the outcome and the value past the pixel of the walk one
// sub-column at a time, for short walks (up to eight sub-columns) and long.
TEST(SoftwareRasterEdges, EdgeWalksOfEveryLengthMatchTheWalkBySubColumn)
{
    const float slopes[] = {2.5f, -2.5f, 0.93f, -0.93f, 7.0f, -7.0f, 0.125f, -1.0f / 3.0f, 1.0f};
    int inside = 0, outside = 0, ends = 0;
    for (int first = 0; first < 16; ++first)
        for (int count = 1; first + count <= 16; ++count)
            for (float slope : slopes)
                for (float g0 = -1.6f; g0 < 17.5f; g0 += 0.37f) {
                    alignas(16) uint8_t a[16], b[16];
                    float ga = g0, gb = g0;
                    const bool ra = SR_EdgeHeights(ga, slope, first, count, a);
                    const bool rb = SR_EdgeHeightsBySubColumn(gb, slope, first, count, b);
                    ASSERT_EQ(ra, rb) << g0 << " " << slope << " " << first << " " << count;
                    if (!ra) {
                        ++outside;
                        continue;
                    }
                    ++inside;
                    ASSERT_EQ(std::memcmp(a, b, 16), 0) << g0 << " " << slope << " " << first << " " << count;
                    if (first + count == 16) {
                        ++ends;
                        ASSERT_EQ(std::memcmp(&ga, &gb, sizeof ga), 0)
                            << g0 << " " << slope << " " << first << " " << count;
                    }
                }
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 5000);
    EXPECT_GT(ends, 500);
}

#if defined(__SSE2__)
// The AVX2 mask rows (inlined where the library is built for AVX2) set and
// clear the rows of a table of height patterns as the SSE2 ones do.
TEST(SoftwareRasterEdges, MaskRowKernelsAgreeOnHeightPatterns)
{
    if (!sr_mask::kHasAvx2)
        GTEST_SKIP() << "the processor lacks AVX2";
    int checked = 0;
    for (int pattern = 0; pattern < 64; ++pattern)
        for (int positive = 0; positive < 2; ++positive) {
            alignas(16) uint8_t h[16];
            for (int k = 0; k < 16; ++k)
                h[k] = static_cast<uint8_t>((pattern * 7 + k * (pattern % 5 + 1)) % 17);
            uint32_t a[8], b[8];
            for (int i = 0; i < 8; ++i)
                a[i] = b[i] = 0x9E3779B9u * static_cast<uint32_t>(pattern + i + 1);
            sr_mask::MarkRowsAvx2(h, positive != 0, a);
            sr_mask::MarkRowsSse2(h, positive != 0, b);
            ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << pattern << " " << positive;
            ++checked;
        }
    EXPECT_EQ(checked, 128);
}
#endif
