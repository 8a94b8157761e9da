/*
 * Keeps and combines 16 x 16 sample coverage masks, one per pixel column of a row, each in an
 * empty, full or partial state. Partial transparency is a screen door: a level picks a fixed
 * random pattern with that many samples, and a running per-thread order number picks how the
 * pattern's rows are permuted, so masks thinned one after another differ. Mask lines hold a row of
 * masks and remember which columns were touched, so that resetting costs only what was written.
 * Wide masks and edge chains collect signed steps per sample, then set samples with a positive
 * sum, clear those with a negative one and leave the rest. The SSE2 and AVX2 paths work on eight
 * 32-bit words, with mask row 2n in the low half of word n and row 2n + 1 in the high half.
 */
#include "canvas/software/SR_SamplingMask.h"

#include <algorithm>
#include <array>
#include <set>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {


// A small fixed generator: the screen-door tables are the same in every run.
struct TableRandom {
    // The state must never be zero: the shifts and XORs in Next would then give zero for ever.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    // Gives 0 to n - 1, so n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// masks[level] has exactly level of its 256 samples set, from none at level 0 to all but one at
// level 255. order holds 256 different permutations of the 16 rows. Both are drawn from one
// generator in sequence, so adding, dropping or moving a draw changes every table entry made after
// it.
struct ScreenDoorTables {
    alignas(32) uint16_t masks[256][16];
    uint8_t order[256][16];

    ScreenDoorTables()
    {
        TableRandom rnd;
        for (int level = 0; level < 256; ++level) {
            // The positions start afresh and are shuffled for each level, so a higher level's
            // pattern does not contain a lower one's.
            int pos[256];
            for (int i = 0; i < 256; ++i)
                pos[i] = i;
            for (int i = 255; i > 0; --i)
                std::swap(pos[i], pos[rnd.Below(i + 1)]);
            for (int r = 0; r < 16; ++r)
                masks[level][r] = 0;
            // A position splits into a row and a bit: 37 gives row 2 (37 >> 4), bit 5 (37 & 15).
            // The positions are distinct, so each pass sets a new bit and the count comes out as
            // level.
            for (int i = 0; i < level; ++i)
                masks[level][pos[i] >> 4] |= static_cast<uint16_t>(1u << (pos[i] & 15));
        }
        std::set<std::array<uint8_t, 16>> seen;
        // o moves on only when the permutation is new; a repeat is drawn again. With 16!
        // permutations to choose from, 256 different ones are soon found.
        for (int o = 0; o < 256;) {
            std::array<uint8_t, 16> p;
            for (int i = 0; i < 16; ++i)
                p[i] = static_cast<uint8_t>(i);
            for (int i = 15; i > 0; --i)
                std::swap(p[i], p[rnd.Below(i + 1)]);
            if (!seen.insert(p).second)
                continue;
            std::copy(p.begin(), p.end(), order[o]);
            ++o;
        }
    }
};

// Built on the first call, which C++ makes thread-safe for a local static. The static initialiser
// of the shuffle table can therefore use it without depending on initialisation order.
const ScreenDoorTables& Tables()
{
    static const ScreenDoorTables t;
    return t;
}

#if defined(__SSE2__)
} // namespace

// Byte shuffle for each order: result row r takes both bytes of pattern row order[o][r]. If that
// entry is 5, bytes 2r and 2r + 1 hold 10 and 11.
alignas(32) uint8_t sr_mask::kThinningShuffles[256][32];

namespace {
// Exists for its side effect: initialising it fills the shuffle table during static
// initialisation. Until then the table is all zeros, so initialisers in other translation units
// must not count on it.
const bool g_thinningShufflesMade = [] {
    const ScreenDoorTables& t = Tables();
    for (int o = 0; o < 256; ++o)
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 2; ++b)
                sr_mask::kThinningShuffles[o][2 * r + b] = static_cast<uint8_t>(2 * t.order[o][r] + b);
    return true;
}();
#endif

// Each thread has its own order, starting at 0, so the patterns one thread gets do not depend on
// how many masks another thread thins.
thread_local int g_order = 0;

#if defined(__SSE2__)
// The builtin takes only a string literal, hence the bool to choose between two calls. This runs
// during static initialisation, so it has the CPU data filled in first.
bool CpuHas(bool popcnt)
{
    __builtin_cpu_init();
    return popcnt ? __builtin_cpu_supports("popcnt") : __builtin_cpu_supports("avx2");
}
#endif

} // namespace

#if defined(__SSE2__)
namespace sr_mask {

const bool kHasPopcnt = CpuHas(true);
const bool kHasAvx2 = CpuHas(false);

namespace {
// Row n: 16 bytes 2n, then 16 bytes 2n + 1.
struct RowIndices {
    // Row 3, for example, holds sixteen 6s and then sixteen 7s, to be compared with the same 16
    // heights in both halves of a register.
    alignas(32) int8_t v[8][32];
};
constexpr RowIndices MakeRowIndices()
{
    RowIndices t{};
    for (int n = 0; n < 8; ++n)
        for (int b = 0; b < 32; ++b)
            t.v[n][b] = static_cast<int8_t>(2 * n + b / 16);
    return t;
}
constexpr RowIndices kRowIndex = MakeRowIndices();
} // namespace

#if defined(__AVX2__)
// The one the edge walk inlines (the tests compare it with the SSE2 one here).
void MarkRowsAvx2(const uint8_t* heights, bool positive, uint32_t* words)
{
    alignas(16) uint8_t h[16];
    std::memcpy(h, heights, 16);
    MarkRowsInline(h, positive, words);
}
#else
// Sub-column k covers mask rows 0 to heights[k] - 1: a height of 3 marks bit k in rows 0, 1 and 2,
// and 0 marks nothing. A positive edge sets the marked samples at once and a negative one clears
// them, so the order of calls matters, unlike in the SumRows functions. Compiled for AVX2 whatever
// the build's flags, so it may be called only where kHasAvx2 is true.
__attribute__((target("avx2"))) void MarkRowsAvx2(const uint8_t* heights, bool positive, uint32_t* words)
{
    // Both halves hold the heights: one comparison with 2n in the low half
    // and 2n + 1 in the high one gives word n of the mask at once.
    const __m256i h = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(heights)));
    uint32_t rows[8];
#pragma GCC unroll 8
    for (int n = 0; n < 8; ++n)
        rows[n] = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpgt_epi8(h, _mm256_load_si256(reinterpret_cast<const __m256i*>(kRowIndex.v[n])))));
    for (int q = 0; q < 8; q += 4) {
        const __m128i bits = _mm_setr_epi32(static_cast<int>(rows[q]), static_cast<int>(rows[q + 1]),
                                            static_cast<int>(rows[q + 2]), static_cast<int>(rows[q + 3]));
        const __m128i w = Load(words + q);
        Store(words + q, positive ? _mm_or_si128(w, bits) : _mm_andnot_si128(bits, w));
    }
}
#endif

// Gives the same words as MarkRowsAvx2, with one comparison per mask row instead of one per pair
// of rows.
void MarkRowsSse2(const uint8_t* heights, bool positive, uint32_t* words)
{
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heights));
    uint32_t rows[8];
    for (int n = 0; n < 8; ++n) {
        const uint32_t lo =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(h, _mm_set1_epi8(static_cast<char>(2 * n)))));
        const uint32_t hi =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(h, _mm_set1_epi8(static_cast<char>(2 * n + 1)))));
        rows[n] = lo | (hi << 16);
    }
    for (int q = 0; q < 8; q += 4) {
        const __m128i bits = _mm_setr_epi32(static_cast<int>(rows[q]), static_cast<int>(rows[q + 1]),
                                            static_cast<int>(rows[q + 2]), static_cast<int>(rows[q + 3]));
        const __m128i w = Load(words + q);
        Store(words + q, positive ? _mm_or_si128(w, bits) : _mm_andnot_si128(bits, w));
    }
}

} // namespace sr_mask
#endif

// Entry i is the number of set bits in i. Each macro level handles two more index bits, adding 0,
// 1, 1 or 2. Index 11 (binary 1011) falls in the third A4 of A16(0), which is A4(1), and its last
// entry is 1 + 2 = 3.
const uint32_t kgArea[256] = {
#define A4(n) n, n + 1, n + 1, n + 2
#define A16(n) A4(n), A4(n + 1), A4(n + 1), A4(n + 2)
#define A64(n) A16(n), A16(n + 1), A16(n + 1), A16(n + 2)
    A64(0), A64(1), A64(1), A64(2)
#undef A64
#undef A16
#undef A4
};

int SR_SamplingMask::GetNewOrder()
{
    g_order = (g_order + 1) & 255;
    return g_order;
}

void SR_SamplingMask::ResetOrder() { SetOrder(0); }

// The mask keeps the order a valid table index for any int: 256 becomes 0 and -1 becomes 255.
void SR_SamplingMask::SetOrder(int order) { g_order = order & 255; }
int SR_SamplingMask::CurrentOrder() { return g_order; }
// Neither index is checked: level must be 0 to 255 and row 0 to 15.
uint16_t SR_SamplingMask::MaskRow(int level, int row) { return Tables().masks[level][row]; }
#if defined(__SSE2__)
const uint16_t* SR_SamplingMask::ThinningRows(int level) { return Tables().masks[level]; }
#endif
int SR_SamplingMask::OrderRow(int order, int row) { return Tables().order[order][row]; }

// Changes only the state and leaves the sample words as they are.
void SR_SamplingMask::Normalise()
{
    if (HasNoBit())
        m_state = kEmpty;
    else if (HasAllBits())
        m_state = kFull;
}

// For a full or empty mask the state alone carries the meaning, so the words are flipped only for
// a partial one.
void SR_SamplingMask::Invert()
{
    if (m_state == kFull)
        m_state = kEmpty;
    else if (m_state == kEmpty)
        m_state = kFull;
    else
        for (uint32_t& w : m_bits)
            w = ~w;
}

// Coverage equal to t counts as reached and gives a full mask.
void SR_SamplingMask::Threshold(float t)
{
    if (t > Coverage())
        m_state = kEmpty;
    else
        m_state = kFull;
}

// Works on a copy of the thread's order and stores it back, so successive calls use successive row
// permutations.
void SR_SamplingMask::SetTransparancy(float alpha)
{
    int order = g_order;
    SetTransparancy(alpha, order);
    g_order = order;
}

void SR_SamplingMask::SetTransparancy(float alpha, int& order)
{
    // At these two ends no pattern is needed, and the order does not advance.
    if (alpha <= 0.0f) {
        m_state = kEmpty;
        return;
    }
    if (alpha >= 1.0f) {
        m_state = kFull;
        return;
    }
    // An empty or full mask need not have matching words, so they are written out before the AND
    // below reads them.
    if (m_state == kEmpty)
        SetPartialBits(0);
    else if (m_state == kFull)
        SetPartialBits(0xFFFFFFFFu);
    // Advanced before use: a caller passing order 7 gets permutation 8, and 255 wraps to 0.
    order = (order + 1) & 255;
    const int level = ThinningLevel(alpha);
#if defined(__SSE2__)
    // The thinning mask's rows lie as the mask's words hold their rows (row
    // j in bytes 2j and 2j + 1): one AND per half.
    __m128i lo, hi;
    sr_mask::LoadThinning(ThinningRows(level), order, lo, hi);
    sr_mask::Store(m_bits, _mm_and_si128(sr_mask::Load(m_bits), lo));
    sr_mask::Store(m_bits + 4, _mm_and_si128(sr_mask::Load(m_bits + 4), hi));
#else
    const ScreenDoorTables& t = Tables();
    const uint16_t* masks = t.masks[level];
    const uint8_t* rowOrder = t.order[order];
    for (int r = 0; r < 16; ++r)
        SetRow(r, Row(r) & masks[rowOrder[r]]);
#endif
}

// Thins as SetTransparancy does for a full mask, but ignores the previous state and overwrites the
// words instead of ANDing them. Alpha gets no check for 0 or 1 here, and the result is always
// marked partial.
int SR_SamplingMask::ThinWhole(float alpha, int& order)
{
    order = (order + 1) & 255;
    const int level = ThinningLevel(alpha);
    m_state = kPartial;
#if defined(__SSE2__)
    __m128i lo, hi;
    sr_mask::LoadThinning(ThinningRows(level), order, lo, hi);
    sr_mask::Store(m_bits, lo);
    sr_mask::Store(m_bits + 4, hi);
#else
    const ScreenDoorTables& t = Tables();
    for (int r = 0; r < 16; ++r)
        SetRow(r, t.masks[level][t.order[order][r]]);
#endif
    // Level L sets L samples in every row order.
    return level;
}

// --- mask lines ---

SR_MaskLine::SR_MaskLine(int width, int row) : SR_TouchedRow(width, row), m_masks(static_cast<size_t>(width)) {}

// Empties what the row wrote and forgets its notes, but leaves the touched range itself for
// restart to deal with. The noted ranges can be trusted only while m_reachKnown holds; otherwise
// the whole touched range is emptied.
void SR_MaskLine::EmptyWritten()
{
    const int first = std::max(m_first, 0), last = std::min(m_last, m_width - 1);
    if (m_keepReaches && m_reachKnown) {
        // Every write lay inside a noted range: the masks between them are empty.
        for (const std::pair<int, int>& r : m_reaches)
            for (int c = std::max(r.first, first), e = std::min(r.second, last); c <= e; ++c)
                m_masks[c].SetEmpty();
    } else {
        for (int c = first; c <= last; ++c)
            m_masks[c].SetEmpty();
    }
    m_reaches.clear();
    m_keepReaches = false;
    m_reachKnown = true;
    m_reachesMerged = false;
}

void SR_MaskLine::ResetWritten(int row)
{
    // Has to come before restart, since it reads the old row's m_first and m_last.
    EmptyWritten();
    restart(row);
}

// Sorts the noted ranges by start and joins those that overlap or adjoin. (10,14), (2,5), (6,8)
// become (2,8), (10,14): 6 is no more than 5 + 1, but 10 is more than 8 + 1. At least one range
// must have been noted, since n is the index of the last merged range and n + 1 are kept.
void SR_MaskLine::MergeReaches()
{
    // A row notes a few ranges: sorted in place by insertion, without a
    // library call (only their starts decide the merge).
    std::pair<int, int>* const r = m_reaches.data();
    const size_t count = m_reaches.size();
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i) {
            const std::pair<int, int> x = r[i];
            size_t j = i;
            for (; j > 0 && r[j - 1].first > x.first; --j)
                r[j] = r[j - 1];
            r[j] = x;
        }
    } else {
        std::sort(m_reaches.begin(), m_reaches.end());
    }
    size_t n = 0;
    for (size_t i = 1; i < count; ++i) {
        // The max matters for nested ranges: (2,20) followed by (3,5) must still end at 20.
        if (r[i].first <= r[n].second + 1)
            r[n].second = std::max(r[n].second, r[i].second);
        else
            r[++n] = r[i];
    }
    m_reaches.resize(n + 1);
}

// Tells whether columns first to last may hold written masks. Without complete notes it answers
// true, so only false is a definite answer. Both ends are inclusive: a noted (4,7) meets (7,9) but
// not (8,9).
bool SR_MaskLine::ReachesMeet(int first, int last) const
{
    if (!m_keepReaches || !m_reachKnown)
        return true;
    for (const std::pair<int, int>& r : m_reaches)
        if (r.first <= last && first <= r.second)
            return true;
    return false;
}

// Empties the touched columns outside the runs, plus the single columns in written. With columns 0
// to 9 touched, a run (3,5) and written holding 4, it empties 0 to 2, 6 to 9 and 4, but leaves 3
// and 5 alone. So written must name every column inside a run whose mask is not empty, and the
// runs must come in ascending order.
void SR_MaskLine::ResetAround(const std::vector<std::pair<int, int>>& runs, const std::vector<int>& written, int row)
{
    const int last = std::min(m_last, m_width - 1);
    int c = std::max(m_first, 0);
    for (const std::pair<int, int>& r : runs) {
        for (const int end = std::min(r.first - 1, last); c <= end; ++c)
            m_masks[c].SetEmpty();
        // The max keeps c from moving back when a run ends before the touched range begins.
        c = std::max(c, r.second + 1);
    }
    for (; c <= last; ++c)
        m_masks[c].SetEmpty();
    for (int w : written)
        if (w >= 0 && w < m_width)
            m_masks[w].SetEmpty();
    m_reaches.clear();
    m_keepReaches = false;
    m_reachKnown = true;
    m_reachesMerged = false;
    restart(row);
}

void SR_MaskLine::Threshold(float t)
{
    for (int c = m_first; c <= m_last; ++c)
        m_masks[c].Threshold(t);
}

// Extends this line's touched range and notes before adding, so that a later reset also empties
// the columns that came from other. Those columns must exist in this line too, as they index
// m_masks directly.
void SR_MaskLine::Add(const SR_MaskLine& other)
{
    if (!other.IsTouched())
        return;
    Touch(other.m_first, other.m_last);
    NoteReach(other.m_first, other.m_last);
    for (int c = other.m_first; c <= other.m_last; ++c)
        m_masks[c].Add(other.m_masks[c]);
}

// Turns touched masks without samples into the empty state and tells whether any other mask
// remains. The loop does not stop at the first one found, because the later masks still need
// normalising. Masks with all bits set are not turned full here.
bool SR_MaskLine::NormaliseTouched()
{
    bool any = false;
    for (int c = m_first; c <= m_last; ++c) {
        SR_SamplingMask& m = m_masks[c];
        if (m.HasNoBit())
            m.SetEmpty();
        if (!m.IsEmpty())
            any = true;
    }
    return any;
}

void SR_MaskLine::InvertTouched()
{
    // The notes would otherwise let EmptyWritten skip columns between the ranges, which are full
    // after the inversion. Columns outside the touched range are not inverted.
    NoteUnknownReach();  // empty masks turn full
    for (int c = m_first; c <= m_last; ++c)
        m_masks[c].Invert();
}

namespace {

#if !defined(__SSE2__)
// Bit j of w[k] becomes bit k of w[j] (a 16 x 16 bit-matrix transpose).
void Transpose16(uint16_t w[16])
{
    unsigned m = 0x00FF;
    for (int j = 8; j != 0; j >>= 1, m ^= (m << j) & 0xFFFFu) {
        // Visits just the k whose bit j is clear, so each pair of words k and k + j is swapped
        // once.
        for (int k = 0; k < 16; k = (k + j + 1) & ~j) {
            const unsigned t = ((static_cast<unsigned>(w[k]) >> j) ^ w[k + j]) & m;
            w[k] = static_cast<uint16_t>(w[k] ^ (t << j));
            w[k + j] = static_cast<uint16_t>(w[k + j] ^ t);
        }
    }
}
#endif

} // namespace

// Applies the signed counters to m: positive sets the sample, negative clears it and zero keeps
// what m had. Empty and full masks first get real words, since the result depends on the old
// samples. The mask stays partial even if it ends up with no samples or all of them.
void SR_WideSamplingMask::CombineWithMask(SR_SamplingMask& m) const
{
    if (m.IsEmpty())
        m.SetPartialBits(0);
    else if (m.IsFull())
        m.SetPartialBits(0xFFFFFFFFu);
#if defined(__SSE2__)
    // Transpose the 16 x 16 counters (sub-column major) into mask-row major
    // order, so that one comparison per mask row gives its sub-column bits.
    __m128i r[16], a[16];
    for (int k = 0; k < 16; ++k)
        r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counters + 16 * k));
    // Interleaves bytes, then pairs, then groups of four. Afterwards a[n] holds mask rows 2n and
    // 2n + 1 for sub-columns 0 to 7, and a[8 + n] the same rows for sub-columns 8 to 15.
    for (int i = 0; i < 8; ++i) {
        a[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i) {
        r[4 * i] = _mm_unpacklo_epi16(a[4 * i], a[4 * i + 2]);
        r[4 * i + 1] = _mm_unpackhi_epi16(a[4 * i], a[4 * i + 2]);
        r[4 * i + 2] = _mm_unpacklo_epi16(a[4 * i + 1], a[4 * i + 3]);
        r[4 * i + 3] = _mm_unpackhi_epi16(a[4 * i + 1], a[4 * i + 3]);
    }
    for (int g = 0; g < 2; ++g)
        for (int n = 0; n < 4; ++n) {
            a[8 * g + 2 * n] = _mm_unpacklo_epi32(r[8 * g + n], r[8 * g + 4 + n]);
            a[8 * g + 2 * n + 1] = _mm_unpackhi_epi32(r[8 * g + n], r[8 * g + 4 + n]);
        }
    const __m128i zero = _mm_setzero_si128();
    uint32_t* words = m.Words();
    for (int n = 0; n < 8; ++n) {
        // Mask rows 2n and 2n + 1 share one word of the mask.
        const __m128i lo = _mm_unpacklo_epi64(a[n], a[8 + n]);
        const __m128i hi = _mm_unpackhi_epi64(a[n], a[8 + n]);
        const uint32_t p = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(lo, zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(hi, zero))) << 16);
        const uint32_t q = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(lo, zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(hi, zero))) << 16);
        words[n] = (words[n] | p) & ~q;
    }
#else
    // For every sub-column k: which mask rows have a positive and which a
    // negative counter; then turned into per-row words of sub-column bits.
    uint16_t pos[16], neg[16];
    for (int k = 0; k < 16; ++k) {
        unsigned p = 0, n = 0;
        for (int j = 0; j < 16; ++j) {
            p |= static_cast<unsigned>(counters[16 * k + j] > 0) << j;
            n |= static_cast<unsigned>(counters[16 * k + j] < 0) << j;
        }
        pos[k] = static_cast<uint16_t>(p);
        neg[k] = static_cast<uint16_t>(n);
    }
    Transpose16(pos);
    Transpose16(neg);
    for (int j = 0; j < 16; ++j)
        m.SetRow(j, static_cast<uint16_t>((m.Row(j) | pos[j]) & ~neg[j]));
#endif
}


// A head of -1 is an empty chain: the SumRows loops stop at the first negative index.
SR_WideMaskLine::SR_WideMaskLine(int width, int row)
    : SR_TouchedRow(width, row), m_head(static_cast<size_t>(width), -1),
      m_marked(static_cast<size_t>(width), kUnmarked)
{
}

// Grows from 0 to 64 and then doubles. The storage may move, but the chains link edges by index
// and stay valid, while pointers to edges do not.
void SR_WideMaskLine::GrowEdges() { m_edges.resize(std::max<size_t>(64, 2 * m_edges.size())); }

namespace sr_mask {

// Sums all the edges of a chain before touching the words, so their order in the chain does not
// matter. With a +1 edge of height 10 and a -1 edge of height 4 in one sub-column, rows 0 to 3
// cancel and keep their old samples, rows 4 to 9 are set, and rows 10 to 15 stay as they were.
void SumRowsPlain(const EdgeHeights* edges, int32_t head, uint32_t* words)
{
    int8_t counters[16][16] = {};  // [mask row][sub-column]
    for (int32_t i = head; i >= 0; i = edges[i].next)
        for (int j = 0; j < 16; ++j)
            for (int k = 0; k < 16; ++k)
                if (edges[i].h[k] > j)
                    counters[j][k] = static_cast<int8_t>(counters[j][k] + edges[i].step);
    for (int j = 0; j < 16; ++j) {
        uint32_t p = 0, q = 0;
        for (int k = 0; k < 16; ++k) {
            p |= static_cast<uint32_t>(counters[j][k] > 0) << k;
            q |= static_cast<uint32_t>(counters[j][k] < 0) << k;
        }
        // Row 5, for example, goes to the high half of word 2.
        const int shift = (j & 1) * 16;
        words[j >> 1] = (words[j >> 1] | (p << shift)) & ~(q << shift);
    }
}

#if defined(__SSE2__)
// Uses only the sign of step and counts each edge as one, so it agrees with SumRowsPlain for steps
// of +1 and -1. The aligned load needs every h to lie on a 16-byte boundary.
void SumRowsSse2(const EdgeHeights* edges, int32_t head, uint32_t* words)
{
    // One 16-lane sum per mask row: a sub-column's lane takes the edge's
    // step where its height reaches above the row.
    __m128i sums[16];
    for (__m128i& v : sums)
        v = _mm_setzero_si128();
    for (int32_t i = head; i >= 0; i = edges[i].next) {
        const __m128i h = _mm_load_si128(reinterpret_cast<const __m128i*>(edges[i].h));
        const bool positive = edges[i].step > 0;
        for (int j = 0; j < 16; ++j) {
            const __m128i marked = _mm_cmpgt_epi8(h, _mm_set1_epi8(static_cast<char>(j)));  // -1 or 0
            // A marked lane is -1, so subtracting it adds one to the sum.
            sums[j] = positive ? _mm_sub_epi8(sums[j], marked) : _mm_add_epi8(sums[j], marked);
        }
    }
    const __m128i zero = _mm_setzero_si128();
    for (int n = 0; n < 8; ++n) {
        const uint32_t p = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(sums[2 * n], zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(sums[2 * n + 1], zero))) << 16);
        const uint32_t q = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(sums[2 * n], zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(sums[2 * n + 1], zero))) << 16);
        words[n] = (words[n] | p) & ~q;
    }
}

// Like MarkRowsAvx2, it may run only where the CPU has AVX2.
__attribute__((target("avx2"))) void SumRowsAvx2(const EdgeHeights* edges, int32_t head, uint32_t* words)
{
    // Mask rows 2n and 2n + 1 side by side in one 32-lane sum, as in MarkRowsAvx2.
    __m256i sums[8];
    for (__m256i& v : sums)
        v = _mm256_setzero_si256();
    for (int32_t i = head; i >= 0; i = edges[i].next) {
        const __m256i h =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(edges[i].h)));
        const bool positive = edges[i].step > 0;
#pragma GCC unroll 8
        for (int n = 0; n < 8; ++n) {
            const __m256i marked =
                _mm256_cmpgt_epi8(h, _mm256_load_si256(reinterpret_cast<const __m256i*>(kRowIndex.v[n])));
            sums[n] = positive ? _mm256_sub_epi8(sums[n], marked) : _mm256_add_epi8(sums[n], marked);
        }
    }
    const __m256i zero = _mm256_setzero_si256();
    for (int n = 0; n < 8; ++n) {
        const uint32_t p = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(sums[n], zero)));
        // AVX2 has no less-than comparison for bytes, so the operands change places to find the
        // negative sums.
        const uint32_t q = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, sums[n])));
        words[n] = (words[n] | p) & ~q;
    }
}
#endif

} // namespace sr_mask
