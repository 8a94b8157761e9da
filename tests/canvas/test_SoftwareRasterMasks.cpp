/*
 * Checks sampling masks, lines of masks, edge kernels and polygon scan conversion, from single
 * bits up to whole shapes. A mask holds 16 by 16 samples of one pixel in eight 32-bit words, two
 * rows to a word, and keeps a state (empty, partial or full) beside them. Fast ways are compared
 * with plain loops or simpler functions given the same input. Polygon tests mostly go through
 * Rasterise, which prepares a polygon, shades its rows into mask lines and gathers the masks. The
 * screen-door order is a counter shared between masks, so tests that read it reset it first.
 */
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_SamplingMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

SR_SamplingMask Full()
{
    SR_SamplingMask m;
    m.SetFull();
    return m;
}
SR_SamplingMask Empty() { return SR_SamplingMask(); }
// Puts the same word into all eight words, so the low half is the pattern of every even sub-row
// and the high half that of every odd one. Bits(0) is partial with no sample set, which is a
// different state from Empty().
SR_SamplingMask Bits(uint32_t w)
{
    SR_SamplingMask m;
    m.SetPartialBits(w);
    return m;
}
// Sets the first n samples, row by row from sub-row 0, for n from 0 to 256. With n = 127 rows 0 to
// 6 are whole and row 7 holds 15 samples, 0x7FFF.
SR_SamplingMask WithArea(int n)
{
    SR_SamplingMask m = Bits(0);
    for (int i = 0; i < n; ++i)
        m.SetRow(i / 16, static_cast<uint16_t>(m.Row(i / 16) | (1u << (i % 16))));
    return m;
}

} // namespace

// Partial is a state, not a promise about the bits: intersecting two partial masks with no common
// sample stays partial with area 0. Code that needs to know whether samples are left has to ask
// for the bits, not only for the state.
TEST(SoftwareRasterMasks, AlgebraOfStates)
{
    struct Case {
        const char* op;
        SR_SamplingMask a, b;
        int state;
        int area;  // checked when partial
    };
    // Clip takes b's samples away from a, so clipping by an empty mask changes nothing and
    // clipping by a full one empties the mask. For 0x00FF00FF clipped by 0x000F000F each row keeps
    // 0x00F0, 4 samples in 16 rows, which makes 64.
    const Case cases[] = {
        {"add", Empty(), Bits(0x0F0F0F0F), SR_SamplingMask::kPartial, 128},
        {"add", Bits(0x0F0F0F0F), Full(), SR_SamplingMask::kFull, 0},
        {"add", Bits(0x0F0F0F0F), Bits(0xF0F0F0F0), SR_SamplingMask::kPartial, 256},
        {"add", Bits(0x0F0F0F0F), Empty(), SR_SamplingMask::kPartial, 128},
        {"add", Full(), Empty(), SR_SamplingMask::kFull, 0},
        {"intersect", Full(), Bits(0x0000FFFF), SR_SamplingMask::kPartial, 128},
        {"intersect", Bits(0x0000FFFF), Empty(), SR_SamplingMask::kEmpty, 0},
        {"intersect", Bits(0x0000FFFF), Bits(0xFFFF0000), SR_SamplingMask::kPartial, 0},
        {"intersect", Bits(0x0000FFFF), Full(), SR_SamplingMask::kPartial, 128},
        {"intersect", Empty(), Full(), SR_SamplingMask::kEmpty, 0},
        {"clip", Empty(), Full(), SR_SamplingMask::kEmpty, 0},
        {"clip", Bits(0xFF), Full(), SR_SamplingMask::kEmpty, 0},
        {"clip", Full(), Bits(0x0000FFFF), SR_SamplingMask::kPartial, 128},
        {"clip", Bits(0x00FF00FF), Bits(0x000F000F), SR_SamplingMask::kPartial, 64},
        {"clip", Full(), Empty(), SR_SamplingMask::kFull, 0},
    };
    for (const Case& c : cases) {
        SR_SamplingMask a = c.a;
        // A std::string makes the comparisons below compare text; two const char pointers would
        // compare addresses.
        const std::string op = c.op;
        if (op == "add") {
            a.Add(c.b);
        } else if (op == "intersect") {
            a.Intersect(c.b);
        } else {
            a.ClipWith(c.b);
        }
        EXPECT_EQ(a.GetState(), c.state) << c.op;
        if (c.state == SR_SamplingMask::kPartial) {
            EXPECT_EQ(a.Area(), c.area) << c.op;
        }
    }
}

// The table gives the number of set bits for each byte value. Areas count all eight words:
// 0xF0F0F0F0 has 16 bits, times 8 is 128, and 0x80000001 has 2, which gives 16.
TEST(SoftwareRasterMasks, AreaCountsSetBits)
{
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(kgArea[b], static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(b))));
    EXPECT_EQ(Bits(0xF0F0F0F0).Area(), 128);
    EXPECT_EQ(Bits(0x80000001).Area(), 16);
    // A partial mask with all 256 samples set has the same coverage as the full state, though the
    // states differ.
    EXPECT_FLOAT_EQ(Bits(0xFFFFFFFF).Coverage(), 1.0f);
    EXPECT_FLOAT_EQ(Full().Coverage(), 1.0f);
    EXPECT_FLOAT_EQ(Empty().Coverage(), 0.0f);
}

// The limit itself counts as reached: 128 of 256 samples is exactly 0.5 and turns full, while 127
// is about 0.496 and turns empty. No partial mask is left in either case.
TEST(SoftwareRasterMasks, ThresholdAtHalf)
{
    SR_SamplingMask m = WithArea(128);
    m.Threshold(0.5f);
    EXPECT_TRUE(m.IsFull());
    m = WithArea(127);
    m.Threshold(0.5f);
    EXPECT_TRUE(m.IsEmpty());
    m = Full();
    m.Threshold(1.0f);
    EXPECT_TRUE(m.IsFull());
}

TEST(SoftwareRasterMasks, ColumnMasks)
{
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(0), 0u);
    // Multiplying by 65537 copies a 16-bit row pattern into both halves of a word: 7 becomes
    // 0x00070007, columns 0 to 2 in two rows. For 16 columns 0xFFFF becomes 0xFFFFFFFF, which
    // still fits in 32 bits.
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(3), 7u * 65537u);
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(16), 0xFFFFFFFFu);
    SR_SamplingMask m;
    // The Set calls replace whatever the mask held, so the same mask can go from empty to full to
    // partial. SetLastColumn(n) takes columns 0 to n - 1 and SetLastColumnRight(n) takes n to 15,
    // so the arguments 0 and 16 have opposite results in the two.
    m.SetLastColumn(0);
    EXPECT_TRUE(m.IsEmpty());
    m.SetLastColumn(16);
    EXPECT_TRUE(m.IsFull());
    m.SetLastColumn(4);
    EXPECT_EQ(m.Area(), 64);
    EXPECT_EQ(m.Row(7), 0x000F);
    m.SetLastColumnRight(4);
    EXPECT_EQ(m.Row(0), 0xFFF0);
    m.SetLastColumnRight(0);
    EXPECT_TRUE(m.IsFull());
    m.SetLastColumnRight(16);
    EXPECT_TRUE(m.IsEmpty());
    m.AddLastColumnRight(12);  // empty: becomes columns 12..15
    EXPECT_EQ(m.Row(3), 0xF000);
    m.AddLastColumnRight(8);
    EXPECT_EQ(m.Row(3), 0xFF00);
    // Clears columns 10 to 15 and keeps the rest: 0xFF00 loses 0xFC00 and leaves columns 8 and 9,
    // 0x0300.
    m.ClearLastColumnRight(10);
    EXPECT_EQ(m.Row(3), 0x0300);
    m = Full();
    m.ClearLastColumnRight(2);
    EXPECT_TRUE(m.IsPartial());
    EXPECT_EQ(m.Row(15), 0x0003);
    // Clearing from column 0 has to end in the empty state, not in a partial mask without samples,
    // and adding from column 0 has to end in the full state.
    m.ClearLastColumnRight(0);
    EXPECT_TRUE(m.IsEmpty());
    m.AddLastColumnRight(0);
    EXPECT_TRUE(m.IsFull());
}

TEST(SoftwareRasterMasks, ScreenDoorTables)
{
    // The sixteen rows of a level hold exactly that many samples in total, so level 128 keeps half
    // of a full mask.
    for (int level = 0; level < 256; ++level) {
        int n = 0;
        for (int r = 0; r < 16; ++r)
            n += __builtin_popcount(SR_SamplingMask::MaskRow(level, r));
        ASSERT_EQ(n, level);
    }
    std::set<std::vector<int>> orders;
    for (int o = 0; o < 256; ++o) {
        std::vector<int> p;
        for (int r = 0; r < 16; ++r)
            p.push_back(SR_SamplingMask::OrderRow(o, r));
        // Each order must be a permutation of the rows 0 to 15. A row used twice would drop
        // another one, and the number of samples kept would then depend on the order.
        std::vector<int> sorted = p;
        std::sort(sorted.begin(), sorted.end());
        for (int r = 0; r < 16; ++r)
            ASSERT_EQ(sorted[r], r);
        orders.insert(p);
    }
    // The set drops duplicates, so a size of 256 proves that no two orders are the same.
    EXPECT_EQ(orders.size(), 256u);
}

TEST(SoftwareRasterMasks, TransparencyKeepsHalfAndChangesOrder)
{
    // The counter is shared by all masks and earlier tests may have moved it, so the values
    // expected below hold only after a reset.
    SR_SamplingMask::ResetOrder();
    SR_SamplingMask a = Full(), b = Full();
    a.SetTransparancy(0.5f);
    EXPECT_EQ(SR_SamplingMask::CurrentOrder(), 1);  // first order used is 1
    b.SetTransparancy(0.5f);
    EXPECT_EQ(SR_SamplingMask::CurrentOrder(), 2);
    EXPECT_EQ(a.Area(), 128);
    EXPECT_EQ(b.Area(), 128);
    // The two masks keep equally many samples but not the same ones, because each call took a new
    // order. Two half-transparent layers therefore do not cover exactly the same samples.
    EXPECT_NE(std::vector<uint32_t>(a.Words(), a.Words() + 8), std::vector<uint32_t>(b.Words(), b.Words() + 8));
    // Reset makes the thinning reproducible whatever was drawn before.
    SR_SamplingMask::ResetOrder();
    SR_SamplingMask c = Full();
    c.SetTransparancy(0.5f);
    EXPECT_EQ(std::vector<uint32_t>(a.Words(), a.Words() + 8), std::vector<uint32_t>(c.Words(), c.Words() + 8));
    // An alpha strictly between 0 and 1 makes even an empty mask partial, with no sample set, so
    // the state afterwards does not tell whether there was anything to thin.
    SR_SamplingMask e;
    e.SetTransparancy(0.5f);
    EXPECT_TRUE(e.IsPartial());
    EXPECT_EQ(e.Area(), 0);
    // The two ends of the alpha range set the state outright: 0 gives empty, and 1 gives full even
    // though z is already empty when that call is made.
    SR_SamplingMask z = Full();
    z.SetTransparancy(0.0f);
    EXPECT_TRUE(z.IsEmpty());
    z.SetTransparancy(1.0f);
    EXPECT_TRUE(z.IsFull());
    // The counter wraps modulo 256.
    SR_SamplingMask::ResetOrder();
    // The counter starts at 0 after the reset, so 256 steps bring it through 255 and back to 0.
    for (int i = 0; i < 256; ++i)
        SR_SamplingMask::GetNewOrder();
    EXPECT_EQ(SR_SamplingMask::CurrentOrder(), 0);
}

// Thinning keeps, in mask row r, the samples of the level's row the order
// puts there, for every level and order, starting from a full mask and from
// one of scattered samples.
TEST(SoftwareRasterMasks, ThinningFollowsTheTables)
{
    std::mt19937 rng(5);
    for (int level = 1; level < 256; ++level) {
        // The half step puts alpha in the middle of its level, so rounding cannot move it to a
        // neighbour: level 128 gives about 0.502, and 256 times that is 128.5.
        const float alpha = (static_cast<float>(level) + 0.5f) / 256.0f;
        for (int order = 0; order < 256; ++order) {
            SR_SamplingMask full = Full(), scattered = Bits(0);
            for (int r = 0; r < 16; ++r)
                scattered.SetRow(r, static_cast<uint16_t>(rng()));
            // Thinning works in place, so the samples before it are kept for the comparison.
            const SR_SamplingMask before = scattered;
            int used = order;  // advanced to order + 1 before use
            full.SetTransparancy(alpha, used);
            ASSERT_EQ(used, (order + 1) & 255);
            // Both masks must start from the same order, and the first call has already moved the
            // variable on.
            used = order;
            scattered.SetTransparancy(alpha, used);
            for (int r = 0; r < 16; ++r) {
                // The tables are read with the order after the call, since the counter moves
                // before it is used: starting at 5 the rows follow order 6, and starting at 255
                // they follow order 0.
                const uint16_t thin = SR_SamplingMask::MaskRow(level, SR_SamplingMask::OrderRow(used, r));
                ASSERT_EQ(full.Row(r), thin) << level << " " << order << " " << r;
                ASSERT_EQ(scattered.Row(r), before.Row(r) & thin) << level << " " << order << " " << r;
            }
        }
    }
}

TEST(SoftwareRasterMasks, WholeMaskThinningCountsItsLevel)
{
    // ThinWhole stands for SetTransparancy on a full mask: the same bits,
    // state and order, and the count of samples left, for every level (the
    // alphas at both ends of each level, and one below the first) and order.
    std::vector<float> alphas{1e-4f, 0.5f / 256.0f};
    for (int level = 1; level < 256; ++level) {
        alphas.push_back(static_cast<float>(level) / 256.0f);
        // The largest float below the next level still belongs to this one. Level 128 is thus
        // tried with 0.5 and with the value just under 129/256, and level 255 with the value just
        // under 1.
        alphas.push_back(std::nextafter(static_cast<float>(level + 1) / 256.0f, 0.0f));
    }
    for (const float alpha : alphas) {
        for (int order = 0; order < 256; ++order) {
            SR_SamplingMask general = Full(), whole = Full();
            // Each way gets its own counter, so that both thin with the same order and the step
            // each one takes can be compared.
            int generalOrder = order, wholeOrder = order;
            general.SetTransparancy(alpha, generalOrder);
            const int samples = whole.ThinWhole(alpha, wholeOrder);
            ASSERT_EQ(wholeOrder, generalOrder);
            ASSERT_EQ(whole.GetState(), general.GetState()) << alpha << " " << order;
            for (int r = 0; r < 16; ++r)
                ASSERT_EQ(whole.Row(r), general.Row(r)) << alpha << " " << order << " " << r;
            ASSERT_EQ(samples, general.Area()) << alpha << " " << order;
        }
    }
}

TEST(SoftwareRasterMasks, MaskLineTouchResetAndAdd)
{
    SR_MaskLine a(8, 3), b(8, 3);
    EXPECT_FALSE(a.IsTouched());
    // A column has to be touched before it is written, as the line's range comes from Touch. The
    // ranges 2 to 3 and 3 to 5 join to 2 to 5, although column 4 is never written.
    a.Touch(2, 3);
    a[2].SetFull();
    a[3] = Bits(0x1);
    b.Touch(3, 5);
    b[3] = Bits(0x2);
    b[5].SetFull();
    a.Add(b);
    EXPECT_EQ(a.GetFirst(), 2);
    EXPECT_EQ(a.GetLast(), 5);
    EXPECT_EQ(a[3].Area(), 16);  // one bit in each of the eight words, twice
    EXPECT_TRUE(a[5].IsFull());
    // Reset changes the row number, forgets the touched range and empties the masks, so one line
    // can serve for row after row.
    a.Reset(4);
    EXPECT_EQ(a.GetRow(), 4);
    EXPECT_FALSE(a.IsTouched());
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(a[c].IsEmpty());
    SR_WideSamplingMask w{};
    // Counters are stored sub-column by sub-column, at 16 * column + row. This one belongs to
    // sub-column 3 in sub-row 0, the next to sub-column 4 in sub-row 2.
    w.counters[16 * 3 + 0] = 1;
    w.counters[16 * 4 + 2] = -1;
    SR_SamplingMask m = Full();
    // A positive counter sets its sample, a negative one clears it and zero leaves it alone. On a
    // full mask the +1 changes nothing and the -1 takes one sample, leaving 255; on an empty mask
    // only the +1 shows, leaving 1.
    w.CombineWithMask(m);
    EXPECT_TRUE(m.IsPartial());
    EXPECT_EQ(m.Area(), 255);
    EXPECT_FALSE(m.Bit(4, 2));
    SR_SamplingMask e;
    w.CombineWithMask(e);
    EXPECT_EQ(e.Area(), 1);
    EXPECT_TRUE(e.Bit(3, 0));
}

// Only the sign of a counter matters, so values from -2 to 2 are enough. The trials take turns in
// starting from an empty, a full and a partial mask.
TEST(SoftwareRasterMasks, CombineMatchesCounterDefinition)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> v(-2, 2);
    for (int trial = 0; trial < 200; ++trial) {
        SR_WideSamplingMask w;
        for (int8_t& c : w.counters)
            c = static_cast<int8_t>(v(rng));
        SR_SamplingMask m;
        if (trial % 3 == 1)
            m.SetFull();
        if (trial % 3 == 2)
            m.SetPartialBits(static_cast<uint32_t>(rng()));
        // The expected mask is made partial before its rows are edited, because combining leaves a
        // partial mask whatever the start was, even when all its samples are set or none.
        SR_SamplingMask expected = m;
        if (expected.IsEmpty())
            expected.SetPartialBits(0);
        if (expected.IsFull())
            expected.SetPartialBits(0xFFFFFFFFu);
        for (int k = 0; k < 16; ++k)
            for (int j = 0; j < 16; ++j) {
                // k is the sub-column and j the sub-row: counters lie column by column while mask
                // rows hold one bit for each column, so the indices change places here.
                const int c = w.counters[16 * k + j];
                uint16_t row = expected.Row(j);
                if (c > 0)
                    row = static_cast<uint16_t>(row | (1u << k));
                if (c < 0)
                    row = static_cast<uint16_t>(row & ~(1u << k));
                expected.SetRow(j, row);
            }
        w.CombineWithMask(m);
        ASSERT_TRUE(m.IsPartial());
        for (int j = 0; j < 16; ++j)
            ASSERT_EQ(m.Row(j), expected.Row(j)) << trial << " row " << j;
    }
}

// Edges marking one column of a wide line give the bits that counters added
// to edge by edge (8 bits, wrapping) give: one edge, a few of both
// directions, sub-column ranges inside the pixel, and more than 127 edges of
// one direction (the sums wrap). The line's kernels (plain, SSE2, AVX2 where
// the processor has it) agree with each other.
TEST(SoftwareRasterMasks, WideLineEdgesActAsCounters)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> height(0, 16);
    SR_WideMaskLine line(4, 0);
    for (int trial = 0; trial < 400; ++trial) {
        const int edges = trial < 8 ? trial + 1 : trial % 40 == 0 ? 127 + trial / 40 : 1 + static_cast<int>(rng() % 5);
        line.Reset(trial);
        EXPECT_FALSE(line.IsMarked(2));
        SR_WideSamplingMask counters{};
        for (int e = 0; e < edges; ++e) {
            const int first = static_cast<int>(rng() % 16);
            // The count is at most 16 - first, which keeps the range inside the pixel: first = 13
            // allows 1 to 3 sub-columns.
            const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(16 - first));
            // Sub-columns outside the range keep height 0, so the counter loop below can run over
            // all 16 of them without adding anything there.
            alignas(16) uint8_t h[16] = {};
            unsigned bits = 0;
            for (int k = first; k < first + count; ++k) {
                h[k] = static_cast<uint8_t>(height(rng));
                bits |= 1u << k;
            }
            const int8_t step = edges > 100 ? 1 : (rng() % 2 ? 1 : -1);
            line.MarkHeights(2, h, bits, step);
            // A height h marks the sub-rows 0 to h - 1: height 3 adds the step to rows 0, 1 and 2,
            // height 0 adds nothing and height 16 reaches the whole sub-column.
            for (int k = 0; k < 16; ++k)
                for (int j = 0; j < h[k]; ++j)
                    counters.counters[16 * k + j] = static_cast<int8_t>(counters.counters[16 * k + j] + step);
        }
        // An edge marks its column even if its heights are 0 or another edge cancels it. The
        // column is listed once however many edges it got, and combining it leaves a partial mask.
        ASSERT_TRUE(line.IsMarked(2));
        ASSERT_FALSE(line.IsMarked(1));
        ASSERT_EQ(line.GetMarkedColumns(), std::vector<int>{2});
        SR_SamplingMask start;
        if (trial % 3 == 1)
            start.SetFull();
        if (trial % 3 == 2)
            start.SetPartialBits(static_cast<uint32_t>(rng()));
        SR_SamplingMask expected = start, got = start;
        counters.CombineWithMask(expected);
        line.CombineWithMask(2, got);
        ASSERT_TRUE(got.IsPartial()) << trial;
        for (int n = 0; n < 8; ++n)
            ASSERT_EQ(got.Words()[n], expected.Words()[n]) << "trial " << trial << " word " << n;
        SR_SamplingMask untouched = start;
        line.CombineWithMask(1, untouched);  // no edge: the mask stays as it was
        ASSERT_EQ(untouched.GetState(), start.GetState());
    }
}

#if defined(__SSE2__)
// The kernels chosen by the processor give the bits of the plain
// definitions: a sub-column's heights mark its rows, a mask's area is its
// set bits. The dispatched ones run only where the processor has them.
TEST(SoftwareRasterMasks, ProcessorKernelsMatchDefinitions)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> height(0, 16);
    int avx2Runs = 0, popcntRuns = 0;
    for (int trial = 0; trial < 500; ++trial) {
        alignas(16) uint8_t h[16];
        for (uint8_t& v : h)
            v = static_cast<uint8_t>(trial < 17 ? trial : height(rng));  // every height across the first trials
        const bool positive = trial % 2 == 0;
        uint32_t start[8];
        for (uint32_t& w : start)
            w = static_cast<uint32_t>(rng());
        uint32_t expected[8];
        // Builds the result by definition: sub-column k has its bit in row j when its height is
        // above j, and those bits are set for a positive edge and cleared for a negative one.
        for (int j = 0; j < 16; ++j) {
            uint32_t bits = 0;
            for (int k = 0; k < 16; ++k)
                if (h[k] > j)
                    bits |= 1u << k;
            // Row j lies in word j / 2, odd rows in the upper half: row 5 is the upper half of
            // word 2.
            const int shift = (j & 1) * 16;
            const uint32_t w = start[j >> 1];
            const uint32_t row = (w >> shift) & 0xFFFFu;
            const uint32_t next = positive ? (row | bits) : (row & ~bits);
            // An even row writes the whole word with a zero upper half, then the odd row fills
            // that half in. The array is not initialised, so the rows must be taken in rising
            // order.
            expected[j >> 1] = (j & 1) ? ((expected[j >> 1] & 0xFFFFu) | (next << 16)) : next;
        }
        uint32_t sse2[8];
        // The kernels change the words in place, so each one works on its own copy of the start.
        std::copy(start, start + 8, sse2);
        sr_mask::MarkRowsSse2(h, positive, sse2);
        for (int n = 0; n < 8; ++n)
            ASSERT_EQ(sse2[n], expected[n]) << "trial " << trial << " word " << n;
        // An AVX2 instruction on a processor without AVX2 ends the program, so the flag has to be
        // asked before the call.
        if (sr_mask::kHasAvx2) {
            uint32_t avx2[8];
            std::copy(start, start + 8, avx2);
            sr_mask::MarkRowsAvx2(h, positive, avx2);
            for (int n = 0; n < 8; ++n)
                ASSERT_EQ(avx2[n], expected[n]) << "trial " << trial << " word " << n;
            ++avx2Runs;
        }
        if (sr_mask::kHasPopcnt) {
            int bits = 0;
            for (uint32_t w : start)
                for (int b = 0; b < 32; ++b)
                    bits += (w >> b) & 1;
            ASSERT_EQ(sr_mask::AreaPopcnt(start), bits) << trial;
            ++popcntRuns;
        }
    }
    // The skip comes after the loop, so the kernels the processor does have are checked before the
    // test is reported as skipped.
    if (!sr_mask::kHasAvx2 || !sr_mask::kHasPopcnt)
        GTEST_SKIP() << "the processor lacks AVX2 or POPCNT; ran " << avx2Runs << " and " << popcntRuns;
}

TEST(SoftwareRasterMasks, EdgeSumKernelsMatchThePlainOne)
{
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> height(0, 16);
    std::vector<sr_mask::EdgeHeights> edges;
    for (int trial = 0; trial < 300; ++trial) {
        // Every fiftieth trial sums 200 edges of one direction. About 188 of the 200 random
        // heights are above 0, so sub-row 0 passes 127, the most a signed 8-bit sum holds, and the
        // kernels must agree there too.
        const int n = trial % 50 == 0 ? 200 : 2 + static_cast<int>(rng() % 6);
        edges.assign(static_cast<size_t>(n), sr_mask::EdgeHeights{});
        for (int i = 0; i < n; ++i) {
            for (uint8_t& v : edges[static_cast<size_t>(i)].h)
                v = static_cast<uint8_t>(height(rng));
            // The || is evaluated before the ?:, so a trial of 200 edges gets the step 1
            // throughout and the others draw a direction for each edge.
            edges[static_cast<size_t>(i)].step = trial % 50 == 0 || rng() % 2 ? 1 : -1;
            // The edges form a list linked by index, from the last one down. The walk starts at n
            // - 1 and ends at -1, which is what edge 0 has as its next.
            edges[static_cast<size_t>(i)].next = i - 1;
        }
        uint32_t start[8];
        for (uint32_t& w : start)
            w = static_cast<uint32_t>(rng());
        uint32_t plain[8], sse2[8], avx2[8];
        std::copy(start, start + 8, plain);
        std::copy(start, start + 8, sse2);
        std::copy(start, start + 8, avx2);
        sr_mask::SumRowsPlain(edges.data(), n - 1, plain);
        sr_mask::SumRowsSse2(edges.data(), n - 1, sse2);
        for (int w = 0; w < 8; ++w)
            ASSERT_EQ(sse2[w], plain[w]) << "trial " << trial << " word " << w;
        if (!sr_mask::kHasAvx2)
            continue;
        sr_mask::SumRowsAvx2(edges.data(), n - 1, avx2);
        for (int w = 0; w < 8; ++w)
            ASSERT_EQ(avx2[w], plain[w]) << "trial " << trial << " word " << w;
    }
    if (!sr_mask::kHasAvx2)
        GTEST_SKIP() << "the processor lacks AVX2: SSE2 checked only";
}
#endif

// --- scan conversion ---

namespace {

// Masks of a whole canvas, row after row: with w = 10 the pixel (3, 2) is at index 23. at() does
// not check its arguments, so x and y must lie inside w and h.
struct Coverage {
    int w, h;
    std::vector<SR_SamplingMask> masks;
    const SR_SamplingMask& at(int x, int y) const { return masks[static_cast<size_t>(y * w + x)]; }
};

// Draws a polygon whose outlines are closed and returns a mask for each pixel. Prepare takes the
// height before the width. If it returns false, or for rows the scan lines do not contain, the
// masks stay empty.
Coverage Rasterise(SR_Polygon& poly, int w, int h, bool aa)
{
    SR_Options o;
    o.edgeAntiAliasing = aa;
    Coverage cov{w, h, std::vector<SR_SamplingMask>(static_cast<size_t>(w * h))};
    if (!poly.Prepare(h, w, o))
        return cov;
    // Nothing is ever added to this sampling row, so no pixel is full already and the polygon is
    // drawn in all its columns.
    SR_Sampling s(w, 0, true, true, nullptr);
    const SR_ScanLineContainer* sl = poly.GetScanLines();
    for (int y = sl->firstRow; y < sl->firstRow + sl->rowCount; ++y) {
        s.Reset(y);
        SR_MaskLine out(w, y);
        out.Reset(y);
        poly.Shade(out, &s);
        // The index relies on Prepare keeping the scan lines inside rows 0 to h - 1.
        for (int x = 0; x < w; ++x)
            cov.masks[static_cast<size_t>(y * w + x)] = out[x];
    }
    return cov;
}

// Adds the square from 1 to 5 in both directions, moved by dx and dy, and closes it. The corners
// 0, 1, 2, 3 run clockwise on screen, where y points down; the other direction takes 0, 3, 2, 1,
// so both start at the same corner.
void Square(SR_Polygon& p, float dx, float dy, bool counterClockwise)
{
    const float xs[4] = {1, 5, 5, 1}, ys[4] = {1, 1, 5, 5};
    for (int i = 0; i < 4; ++i) {
        const int k = counterClockwise ? (4 - i) % 4 : i;
        p.Add(xs[k] + dx, ys[k] + dy);
    }
    p.CloseOutline();
}

// Coverage from 0 to 1 whatever the state: empty and partial without samples both give 0, and full
// and partial with all samples both give 1. Tests that care about the state ask the mask itself.
float Cov(const SR_SamplingMask& m) { return m.HasNoBit() ? 0.0f : m.Coverage(); }

} // namespace

TEST(SoftwareRasterScan, SquareWithAndWithoutEdgeAntiAliasing)
{
    for (bool aa : {true, false}) {
        SR_Polygon p(false, nullptr);
        Square(p, 0, 0, false);
        const Coverage c = Rasterise(p, 10, 10, aa);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // Pixel x spans x to x + 1, so the square covers columns 1 to 4 either way.
                // Without edge anti-aliasing the rows are 2 to 5: the row beginning at the top
                // edge y = 1 is left out and the one beginning at the bottom edge y = 5 is taken.
                const bool inside = x >= 1 && x <= 4 && (aa ? (y >= 1 && y <= 4) : (y >= 2 && y <= 5));
                EXPECT_FLOAT_EQ(Cov(c.at(x, y)), inside ? 1.0f : 0.0f) << aa << " " << x << "," << y;
            }
    }
}

// The square now spans 1.5 to 5.5. Pixel 1 keeps its right half, sub-columns 8 to 15 or 0xFF00,
// and pixel 5 its left half, 0x00FF, which shows that bit 0 is the leftmost sub-column.
TEST(SoftwareRasterScan, SquareShiftedHalfAPixelRight)
{
    SR_Polygon p(false, nullptr);
    Square(p, 0.5f, 0, false);
    const Coverage c = Rasterise(p, 10, 10, true);
    for (int y = 1; y <= 4; ++y) {
        const SR_SamplingMask& l = c.at(1, y);
        ASSERT_TRUE(l.IsPartial());
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(l.Row(j), 0xFF00);
        const SR_SamplingMask& r = c.at(5, y);
        ASSERT_TRUE(r.IsPartial());
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(r.Row(j), 0x00FF);
        for (int x = 2; x <= 4; ++x)
            EXPECT_FLOAT_EQ(Cov(c.at(x, y)), 1.0f);
    }
    EXPECT_FLOAT_EQ(Cov(c.at(3, 0)), 0.0f);
    EXPECT_FLOAT_EQ(Cov(c.at(3, 5)), 0.0f);
}

// The square spans 1.25 to 5.25 downwards. Row 1 keeps three quarters, 12 sub-rows of 16 samples
// or 192, and row 5 one quarter. Sub-row 0 is the bottom of a pixel, so the lower part of row 1
// has the indices 0 to 11.
TEST(SoftwareRasterScan, SquareShiftedAQuarterDown)
{
    {
        SR_Polygon p(false, nullptr);
        Square(p, 0, 0.25f, false);
        const Coverage c = Rasterise(p, 10, 10, true);
        for (int x = 1; x <= 4; ++x) {
            const SR_SamplingMask& m = c.at(x, 1);
            ASSERT_TRUE(m.IsPartial());
            EXPECT_EQ(m.Area(), 192);
            for (int j = 0; j < 16; ++j)
                EXPECT_EQ(m.Row(j), j < 12 ? 0xFFFF : 0) << j;  // the bottom 12 sub-rows
            EXPECT_FLOAT_EQ(Cov(c.at(x, 2)), 1.0f);
            EXPECT_FLOAT_EQ(Cov(c.at(x, 4)), 1.0f);
            const SR_SamplingMask& b = c.at(x, 5);
            EXPECT_FLOAT_EQ(Cov(b), 0.25f);
            for (int j = 0; j < 16; ++j)
                EXPECT_EQ(b.Row(j), j >= 12 ? 0xFFFF : 0) << j;  // the top 4 sub-rows
        }
    }
    {
        SR_Polygon p(false, nullptr);
        Square(p, 0, 0.25f, false);
        const Coverage c = Rasterise(p, 10, 10, false);
        for (int x = 1; x <= 4; ++x) {
            // Without edge anti-aliasing a row is taken whole or not at all: row 1, covered by
            // three quarters, gets nothing, and row 5, covered by one quarter, is full.
            EXPECT_FLOAT_EQ(Cov(c.at(x, 1)), 0.0f);
            EXPECT_FLOAT_EQ(Cov(c.at(x, 5)), 1.0f);
        }
    }
}

// Turning the corners round and setting the constructor's flag must have the same effect. Even
// with anti-aliasing on, rows 2 to 5 come out whole and row 1 empty, where the forward square has
// 0.75 in row 1 and 0.25 in row 5.
TEST(SoftwareRasterScan, ReversedOrientationActsInReverse)
{
    for (int variant = 0; variant < 2; ++variant) {
        SR_Polygon p(variant == 1, nullptr);
        Square(p, 0, 0.25f, variant == 0);  // counter-clockwise, or clockwise walked in reverse
        const Coverage c = Rasterise(p, 10, 10, true);
        for (int x = 1; x <= 4; ++x) {
            EXPECT_FLOAT_EQ(Cov(c.at(x, 1)), 0.0f) << variant;
            for (int y = 2; y <= 5; ++y)
                EXPECT_FLOAT_EQ(Cov(c.at(x, y)), 1.0f) << variant << " " << y;
        }
    }
}

// A last point equal to the first is dropped, and then an outline with fewer than three points is
// discarded. The first shape falls from three points to two and disappears, the second from four
// to three and stays; the last one repeats no point and keeps its three.
TEST(SoftwareRasterScan, CloseOutlineRules)
{
    SR_Polygon a(false, nullptr);
    a.Add(0, 0);
    a.Add(4, 0);
    a.Add(0, 0);
    a.CloseOutline();
    EXPECT_TRUE(a.GetOutlines().empty());
    SR_Polygon b(false, nullptr);
    b.Add(0, 0);
    b.Add(4, 0);
    b.Add(4, 4);
    b.Add(0, 0);
    b.CloseOutline();
    ASSERT_EQ(b.GetOutlines().size(), 1u);
    EXPECT_EQ(b.GetOutlines()[0].size(), 3u);
    SR_Polygon c(false, nullptr);
    c.Add(0, 0);
    c.Add(4, 0);
    c.CloseOutline();
    EXPECT_TRUE(c.GetOutlines().empty());
    SR_Polygon d(false, nullptr);
    d.Add(0, 0);
    d.Add(4, 0);
    d.Add(4, 4);
    d.CloseOutline();
    EXPECT_EQ(d.GetOutlines()[0].size(), 3u);
}

TEST(SoftwareRasterScan, FarOffGeometryIsClampedAndCulled)
{
    SR_Polygon p(false, nullptr);
    p.Add(-1e30f, -1e30f);
    p.Add(1e30f, -1e30f);
    p.Add(1e30f, 1e30f);
    p.Add(-1e30f, 1e30f);
    p.CloseOutline();
    // Rows are clamped to 2 to the power 30 on either side, which an int holds with room to spare,
    // while 1e30 does not fit in one.
    EXPECT_EQ(p.GetFirstRow(), -(1 << 30));
    EXPECT_EQ(p.GetLastRow(), 1 << 30);
    const Coverage c = Rasterise(p, 6, 4, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_FLOAT_EQ(Cov(c.at(x, y)), 1.0f);
    SR_Polygon q(false, nullptr);
    q.Add(0, std::nanf(""));
    q.Add(5, 1e38f);
    q.Add(-5, 3);
    SR_Options o;
    q.Prepare(10, 10, o);  // NaN and huge rows neither hang nor trap the sanitizer
    // An edge so steep that its slope overflows: its crossings are not numbers.
    for (bool aa : {true, false}) {
        SR_Polygon steep(false, nullptr);
        steep.Add(0, 0);
        steep.Add(3, 0);
        steep.Add(3, 9);
        // The closing edge climbs 9 over a width of 1e-38, a slope of 9e38, beyond the largest
        // float of about 3.4e38. No mask is compared here; the run only has to come to its end.
        steep.Add(1e-38f, 9);
        steep.CloseOutline();
        Rasterise(steep, 10, 10, aa);
    }
    SR_Polygon below(false, nullptr);
    below.Add(0, 20);
    below.Add(5, 20);
    below.Add(5, 30);
    EXPECT_FALSE(below.Prepare(10, 10, o));
}

namespace {

// Exact area of a polygon clipped to the unit pixel square at (x, y).
double PixelArea(const std::vector<std::pair<double, double>>& poly, int px, int py)
{
    std::vector<std::pair<double, double>> cur = poly;
    // Cuts the outline at one line: corners inside are kept, and where an edge passes from one
    // side to the other the crossing point is added. Each call works on the result of the one
    // before, so four calls leave the part inside the pixel, possibly no corner at all.
    auto clip = [&](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < cur.size(); ++i) {
            auto a = cur[i], b = cur[(i + 1) % cur.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        cur = out;
    };
    const double x0 = px, x1 = px + 1, y0 = py, y1 = py + 1;
    auto atX = [](double xc) {
        return [xc](std::pair<double, double> a, std::pair<double, double> b) {
            // The division cannot be by zero: the crossing is asked for only when one end is
            // inside and the other is not, so their coordinates differ.
            const double t = (xc - a.first) / (b.first - a.first);
            return std::make_pair(xc, a.second + t * (b.second - a.second));
        };
    };
    auto atY = [](double yc) {
        return [yc](std::pair<double, double> a, std::pair<double, double> b) {
            const double t = (yc - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), yc);
        };
    };
    clip([&](auto p) { return p.first >= x0; }, atX(x0));
    clip([&](auto p) { return p.first <= x1; }, atX(x1));
    clip([&](auto p) { return p.second >= y0; }, atY(y0));
    clip([&](auto p) { return p.second <= y1; }, atY(y1));
    // Shoelace sum over the corners left, which is twice the signed area; the absolute value makes
    // the direction irrelevant. The whole pixel gives 2, so the area is 1, and an empty list gives
    // 0.
    double a = 0;
    for (size_t i = 0; i < cur.size(); ++i) {
        auto p = cur[i], q = cur[(i + 1) % cur.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return std::fabs(a) / 2;
}

} // namespace

// Anti-aliased coverage of random star-shaped polygons against the exact area
// each pixel shares with the polygon.
TEST(SoftwareRasterScan, CoverageMatchesExactPixelArea)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> radius(3.0, 11.0), jitter(-0.5, 0.5);
    double worst = 0, sum = 0;
    int pixels = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // The centre lies within 2 of 12 and the radius goes up to 11, so a shape may reach from
        // -1 to 25 and be cut by the edges of the 24 by 24 canvas.
        const double cx = 12 + jitter(rng) * 4, cy = 12 + jitter(rng) * 4;
        const int n = 3 + trial % 9;
        std::vector<std::pair<double, double>> pts;
        SR_Polygon p(false, nullptr);
        // The jitter moves a corner by at most a fifth of a step, so neighbours stay at least 0.6
        // steps apart and the angles keep rising. The outline thus never turns back, and its
        // direction stays clockwise.
        for (int i = 0; i < n; ++i) {
            // Clockwise on screen (y down) is increasing angle.
            const double ang = 2 * M_PI * (i + 0.4 * jitter(rng)) / n;
            const double r = radius(rng);
            const float x = static_cast<float>(cx + r * std::cos(ang));
            const float y = static_cast<float>(cy + r * std::sin(ang));
            // The exact area is computed from the corners rounded to float, the same ones the
            // polygon gets, so rounding does not count as an error of coverage.
            pts.emplace_back(x, y);
            p.Add(x, y);
        }
        p.CloseOutline();
        const Coverage c = Rasterise(p, 24, 24, true);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const double e = std::fabs(Cov(c.at(x, y)) - PixelArea(pts, x, y));
                worst = std::max(worst, e);
                sum += e;
                ++pixels;
            }
    }
    // A pixel may be off by 0.1, about 26 of its 256 samples, but the mean must stay near one
    // sample. The mean includes pixels the polygon does not touch.
    EXPECT_LT(worst, 0.1);
    EXPECT_LT(sum / pixels, 0.004);
}

// The edge walk the scan conversion uses gives, for every first sub-column
// and length, the heights and the walk's end value of the walk one
// sub-column at a time: walks inside the row, leaving it, starting on its
// edges, with negative zero, tiny, steep and NaN slopes, and random ones.
TEST(SoftwareRasterScan, EdgeHeightsMatchTheWalkBySubColumn)
{
    const float nan = std::nanf("");
    const float slopes[] = {0.0f, -0.0f, 1e-7f, -3e-6f, 0.0625f, -0.0625f, 0.3333333f, -0.7f, 1.0f, -1.0f, 2.5f, 15.9f,
                            -16.0f, 40.0f, nan};
    const float starts[] = {0.0f, -0.0f, 15.999f, 16.0f, -0.999f, -1.0f, 7.5f, 3.0f, 12.25f, 0.03125f, nan};
    int checked = 0, inside = 0, ends = 0;
    // Runs both walks from the same start. An ASSERT in here leaves only the lambda, so the
    // remaining cases still run after a failure.
    auto check = [&](float g0, float slope, int first, int count) {
        // The arrays are not filled beforehand although all 16 entries are compared, so both
        // functions must also write the sub-columns outside the walk.
        alignas(16) uint8_t a[16], b[16];
        float ga = g0, gb = g0;
        const bool ra = SR_EdgeHeights(ga, slope, first, count, a);
        const bool rb = SR_EdgeHeightsBySubColumn(gb, slope, first, count, b);
        ++checked;
        ASSERT_EQ(ra, rb) << g0 << " " << slope << " " << first << " " << count;
        if (!ra) {
            // Comparing bytes rather than values lets a NaN start equal itself and tells 0 from
            // -0.
            EXPECT_EQ(std::memcmp(&ga, &g0, sizeof g0), 0) << "a walk leaving the row keeps its start";
            return;
        }
        ++inside;
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(a[k], b[k]) << g0 << " " << slope << " " << first << " " << count << " sub-column " << k;
        // The end value is compared only when the walk reaches the pixel's last sub-column; for a
        // walk ending earlier it is left open.
        if (first + count == 16) {
            ++ends;
            ASSERT_EQ(std::memcmp(&ga, &gb, sizeof ga), 0) << g0 << " " << slope << " " << first << " " << count;
        }
    };
    // There are 136 ranges inside 16 sub-columns; with 15 slopes and 11 starts that makes 22440
    // fixed cases before the random ones.
    for (int first = 0; first < 16; ++first)
        for (int count = 1; first + count <= 16; ++count) {
            for (float slope : slopes)
                for (float g0 : starts)
                    check(g0, slope, first, count);
        }
    std::mt19937 rng(31);
    // Starts from -2 to 18 lie on both sides of the row's 0 to 16, so some walks leave it and
    // others stay inside.
    std::uniform_real_distribution<float> start(-2.0f, 18.0f), mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-12, 3), sub(0, 15);
    for (int i = 0; i < 40000; ++i) {
        const int first = sub(rng);
        const int count = 1 + sub(rng) % (16 - first);
        // Scaling by a power of two spreads the slopes over many sizes, from far below 1/4096 up
        // to 8, where an even draw would hardly give any small ones.
        check(start(rng), std::ldexp(mantissa(rng), exponent(rng)), first, count);
    }
    // A walk that leaves the row returns before its heights are compared. These counts keep the
    // test from passing with hardly any heights or end values checked.
    EXPECT_GT(inside, checked / 4);
    EXPECT_GT(ends, 1000);
}

// A row drawn into a line that holds nothing where the row reaches gives the
// masks the row adds to a line already written elsewhere, or to one touched
// across the row (drawn apart and then added): star shapes with wide insides
// and thin slivers, some columns already full in the sampling row.
TEST(SoftwareRasterScan, RowsDrawnIntoEmptyLinesEqualRowsAddedToOthers)
{
    // The shapes stay left of the last column, which the line written
    // elsewhere holds.
    constexpr int w = 64, h = 40, kElsewhere = w - 1;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    SR_Options o;
    // Words are compared only for partial masks; for empty and full ones the state says it all.
    auto same = [](const SR_SamplingMask& a, const SR_SamplingMask& b) {
        if (a.GetState() != b.GetState())
            return false;
        return !a.IsPartial() || std::equal(a.Words(), a.Words() + 8, b.Words());
    };
    int partial = 0, full = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SR_Polygon p(false, nullptr);
        const float cx = 8 + 20 * u(rng), cy = 8 + 24 * u(rng);
        const int n = 3 + trial % 8;
        const bool sliver = trial % 3 == 0;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + 0.3f * u(rng)) / static_cast<float>(n);
            // Slivers alternate between radii of 0.2 to 0.6 and 10 to 30. With the centre at most
            // at 28 the shapes end by 58, left of column 63, as the check of that column needs.
            const float r = sliver ? (i % 2 ? 0.4f : 20.0f) * (0.5f + u(rng)) : 4 + 20 * u(rng);
            p.Add(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        p.CloseOutline();
        if (!p.Prepare(h, w, o))
            continue;
        SR_Sampling s(w, 0, true, true, nullptr);
        for (int y = 0; y < h; ++y) {
            s.Reset(y);
            // A few pixels already full: nothing is drawn there.
            for (int c = (y * 7) % 11; c < w; c += 13) {
                SR_SamplingMask m = Full();
                // These pixels are full before the polygon is drawn, in columns that move with the
                // row: in row 5 they are 2, 15, 28, 41 and 54.
                s.AddNoAlpha(c, m, SR_Colour(1, 2, 3, 1));
            }
            SR_MaskLine empty(w, y), elsewhere(w, y), across(w, y);
            empty.Reset(y);
            elsewhere.Reset(y);
            across.Reset(y);
            across.Touch(0, w - 1);  // touched where the row reaches, nothing written
            elsewhere.Touch(kElsewhere, kElsewhere);
            elsewhere[kElsewhere] = Bits(0x00FF00FFu);
            // The sampling row is not reset between the three calls, so each one meets the same
            // full pixels and only the state of the target line differs.
            p.Shade(empty, &s);
            p.Shade(across, &s);
            p.Shade(elsewhere, &s);
            for (int c = 0; c < kElsewhere; ++c) {
                SCOPED_TRACE("trial " + std::to_string(trial) + ", row " + std::to_string(y) + ", column " +
                             std::to_string(c));
                ASSERT_TRUE(same(empty[c], across[c]));
                ASSERT_TRUE(same(empty[c], elsewhere[c]));
                partial += empty[c].IsPartial();
                full += empty[c].IsFull();
            }
            // The row must not write beyond its reach: column 63 stays empty in one line and keeps
            // its earlier samples in the other.
            ASSERT_TRUE(empty[kElsewhere].IsEmpty());
            ASSERT_TRUE(same(elsewhere[kElsewhere], Bits(0x00FF00FFu)));
        }
    }
    EXPECT_GT(partial, 500);
    EXPECT_GT(full, 500);
}

// A line keeping the ranges its writers note: merged in order, met by
// ranges that overlap them, emptied only there by a reset; unknown when a
// writer cannot say or when empty masks turn full.
TEST(SoftwareRasterMasks, MaskLineKeepsTheRangesWritten)
{
    SR_MaskLine line(40, 2);
    EXPECT_EQ(line.MergedReaches(), nullptr);  // not kept
    line.KeepReaches();
    // Noted out of order on purpose. 2 to 4 and 5 to 7 only adjoin and still merge, 20 to 22 and
    // 21 to 25 overlap, and 30 to 33 stays alone.
    const std::pair<int, int> noted[] = {{30, 33}, {2, 4}, {5, 7}, {20, 22}, {21, 25}};
    for (const auto& [a, b] : noted) {
        line.Touch(a, b);
        line.NoteReach(a, b);
        for (int c = a; c <= b; ++c)
            line[c].SetFull();
    }
    struct Meet {
        int first, last;
        bool meets;
    };
    // Both ends of a range belong to it: 0 to 2 meets the written columns in 2 and 25 to 26 in 25,
    // while 26 to 29 fits exactly between two ranges.
    for (const Meet& m : {Meet{8, 19, false}, Meet{0, 2, true}, Meet{26, 29, false}, Meet{25, 26, true},
                          Meet{34, 39, false}, Meet{7, 8, true}})
        EXPECT_EQ(line.ReachesMeet(m.first, m.last), m.meets) << m.first << "-" << m.last;
    const std::vector<std::pair<int, int>>* merged = line.MergedReaches();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(*merged, (std::vector<std::pair<int, int>>{{2, 7}, {20, 25}, {30, 33}}));
    line[12].SetFull();  // a write no range covers stays: the reset trusts the ranges
    line.Reset(3);
    for (int c = 0; c < 40; ++c)
        EXPECT_EQ(line[c].IsEmpty(), c != 12) << c;
    EXPECT_EQ(line.MergedReaches(), nullptr);  // a reset stops keeping them
    // Nothing else would empty this column: it is outside the noted ranges, and the first round
    // below touches only columns 1 to 11, so its last check would find it full.
    line[12].SetEmpty();

    for (int unknown = 0; unknown < 2; ++unknown) {
        line.Reset(4);
        line.KeepReaches();
        line.Touch(1, 3);
        line.NoteReach(1, 3);
        line[2].SetFull();
        if (unknown == 0) {
            line.Touch(10, 11);
            line.NoteUnknownReach();
            line[11].SetFull();
        } else {
            line.Touch(0, 39);
            line.InvertTouched();  // empty masks everywhere turn full
        }
        // Once a reach is unknown there is no list to give, and the line must answer that any
        // columns may be written. The first round gets true for 30 to 31 although it touched
        // nothing there.
        EXPECT_EQ(line.MergedReaches(), nullptr);
        EXPECT_TRUE(line.ReachesMeet(30, 31));
        line.Reset(5);  // the whole touched range is emptied
        for (int c = 0; c < 40; ++c)
            EXPECT_TRUE(line[c].IsEmpty()) << unknown << " " << c;
    }
}
