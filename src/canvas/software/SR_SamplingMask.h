#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// A mask's eight words are read and written as two 16-byte halves
// everywhere, so that a read finds a just-written half whole.
namespace sr_mask {
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Whether the processor has the instructions of the kernels below, found
// once when the library is loaded. The kernels give the same bits as the
// SSE2 code they stand in for (integer work only).
extern const bool kHasPopcnt;
extern const bool kHasAvx2;
// t[j]: an edge walk's value after j steps from g0 (one chain of float
// additions, in the order the walk takes them, so each is the value the
// walk one sub-column at a time reaches).
template <int N> [[gnu::always_inline]] inline void WalkValues(float g0, float slope, float (&t)[N])
{
    float x = g0;
#pragma GCC unroll 17
    for (int j = 0; j < N; ++j) {
        t[j] = x;
        x += slope;
    }
}
// The number of set bits of a mask's eight words, with POPCNT (inline
// assembly: no call, and no need to build for processors that have it).
inline int AreaPopcnt(const uint32_t* words)
{
#if defined(__x86_64__)
    uint64_t w[4];
    std::memcpy(w, words, sizeof w);
    uint64_t n = 0;
    for (uint64_t v : w) {
        uint64_t c;
        __asm__("popcntq %1, %0" : "=r"(c) : "r"(v) : "cc");
        n += c;
    }
    return static_cast<int>(n);
#else
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n += __builtin_popcount(words[i]);
    return n;
#endif
}
// Mask row j (in the words, two rows a word) takes the sub-columns k with
// heights[k] > j, set when positive, cleared otherwise; with AVX2.
void MarkRowsAvx2(const uint8_t* heights, bool positive, uint32_t* words);
// The same with SSE2 only (for every processor; tests compare the two).
void MarkRowsSse2(const uint8_t* heights, bool positive, uint32_t* words);
// 16 bytes whose first n are all ones (n from 0 to 16).
inline __m128i PrefixBytes(int n)
{
    alignas(16) static const unsigned char ones[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ones + 16 - n));
}
} // namespace sr_mask
#endif

#if defined(__SSE2__)
namespace sr_mask {
// Byte b of order o's shuffle is the byte of a level's 16 rows that goes to
// byte b of the thinning rows (row r takes the level's row kOrder[o][r]).
alignas(32) extern uint8_t kThinningShuffles[256][32];  // filled when the library loads
// The thinning rows of a level (from SR_SamplingMask::ThinningRows) in the
// given order, as a mask's two halves hold rows: shuffled out of the level's
// rows (the tables, 16 KB, stay in the first-level cache).
[[gnu::always_inline]] static inline void LoadThinning(const uint16_t* level, int order, __m128i& lo, __m128i& hi)
{
#if defined(__AVX2__)
    const __m256i idx = _mm256_load_si256(reinterpret_cast<const __m256i*>(kThinningShuffles[order]));
    const __m256i a =
        _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(level))), idx);
    const __m256i b = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(level + 8))), idx);
    // Indices 16 to 31 (bit 4, moved to bit 7) take the level's second half.
    const __m256i r = _mm256_blendv_epi8(a, b, _mm256_slli_epi16(idx, 3));
    lo = _mm256_castsi256_si128(r);
    hi = _mm256_extracti128_si256(r, 1);
#else
    alignas(16) uint16_t rows[16];
    const uint8_t* shuffle = kThinningShuffles[order];
    for (int r = 0; r < 16; ++r)
        rows[r] = level[shuffle[2 * r] >> 1];
    lo = _mm_load_si128(reinterpret_cast<const __m128i*>(rows));
    hi = _mm_load_si128(reinterpret_cast<const __m128i*>(rows + 8));
#endif
}
} // namespace sr_mask
#endif

#if defined(__AVX2__)
namespace sr_mask {
// Row n: 16 bytes 2n, then 16 bytes 2n + 1.
struct RowPairIndex {
    alignas(32) int8_t v[8][32];
};
inline constexpr RowPairIndex kRowPairIndex = [] {
    RowPairIndex t{};
    for (int n = 0; n < 8; ++n)
        for (int b = 0; b < 32; ++b)
            t.v[n][b] = static_cast<int8_t>(2 * n + b / 16);
    return t;
}();
// MarkRowsAvx2, inlined where the library is built for AVX2 (heights
// 16-byte aligned): both halves hold the heights, so one comparison with 2n
// in the low half and 2n + 1 in the high one gives word n of the mask.
[[gnu::always_inline]] inline void MarkRowsInline(const uint8_t* heights, bool positive, uint32_t* words)
{
    const __m256i h = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(heights)));
    int rows[8];
#pragma GCC unroll 8
    for (int n = 0; n < 8; ++n)
        rows[n] = _mm256_movemask_epi8(
            _mm256_cmpgt_epi8(h, _mm256_load_si256(reinterpret_cast<const __m256i*>(kRowPairIndex.v[n]))));
    const __m128i lo = _mm_setr_epi32(rows[0], rows[1], rows[2], rows[3]);
    const __m128i hi = _mm_setr_epi32(rows[4], rows[5], rows[6], rows[7]);
    const __m128i w0 = Load(words), w1 = Load(words + 4);
    Store(words, positive ? _mm_or_si128(w0, lo) : _mm_andnot_si128(lo, w0));
    Store(words + 4, positive ? _mm_or_si128(w1, hi) : _mm_andnot_si128(hi, w1));
}
} // namespace sr_mask
#endif

// One edge's marks in a pixel: its 16 sub-column heights and its direction
// (1 or -1), with the pixel's previous edge (-1: none) in the same list.
namespace sr_mask {
struct EdgeHeights {
    alignas(16) uint8_t h[16];
    int32_t next;
    int8_t step;
};
// The counters of the edges listed from head (their marks summed in 8 bits,
// wrapping) set the bits of mask rows where positive and clear them where
// negative. The plain one is the definition; SSE2 and AVX2 give the same.
void SumRowsPlain(const EdgeHeights* edges, int32_t head, uint32_t* words);
#if defined(__SSE2__)
void SumRowsSse2(const EdgeHeights* edges, int32_t head, uint32_t* words);
void SumRowsAvx2(const EdgeHeights* edges, int32_t head, uint32_t* words);
#endif
} // namespace sr_mask

// Coverage of one pixel by 16 x 16 samples. Row j of the bits (the low half of
// word 0 is row 0) is the sub-row at y = row + (15 - j) / 16; bit k of a row is
// sub-column k, at x = column + k / 16.
class SR_SamplingMask {
public:
    enum State : int32_t { kFull = 0, kEmpty = 1, kPartial = 2 };

    SR_SamplingMask() = default;
    SR_SamplingMask(const SR_SamplingMask&) = default;
    SR_SamplingMask& operator=(const SR_SamplingMask&) = default;
    // A copy read in the parts a mask is written in (the state, then the
    // bits in halves): a mask whose state was set a moment ago, as a whole
    // pixel's, reaches the copy straight from the processor's pending stores,
    // where a plain copy's wide loads across the state would wait for them.
    struct InParts {};
    SR_SamplingMask(const SR_SamplingMask& o, InParts) : m_state(o.m_state)
    {
#if defined(__SSE2__)
        sr_mask::Store(m_bits, sr_mask::Load(o.m_bits));
        sr_mask::Store(m_bits + 4, sr_mask::Load(o.m_bits + 4));
#else
        std::memcpy(m_bits, o.m_bits, sizeof m_bits);
#endif
    }

    State GetState() const { return m_state; }
    bool IsFull() const { return m_state == kFull; }
    bool IsEmpty() const { return m_state == kEmpty; }
    bool IsPartial() const { return m_state == kPartial; }

    void SetFull() { m_state = kFull; }
    void SetEmpty() { m_state = kEmpty; }
    void SetPartialBits(uint32_t word)  // partial with every word set to word
    {
        m_state = kPartial;
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi32(static_cast<int>(word));
        sr_mask::Store(m_bits, v);
        sr_mask::Store(m_bits + 4, v);
#else
        for (uint32_t& w : m_bits)
            w = word;
#endif
    }

    uint16_t Row(int j) const { return static_cast<uint16_t>(m_bits[j >> 1] >> ((j & 1) * 16)); }
    void SetRow(int j, uint16_t v)
    {
        const int s = (j & 1) * 16;
        m_bits[j >> 1] = (m_bits[j >> 1] & ~(0xFFFFu << s)) | (static_cast<uint32_t>(v) << s);
    }
    bool Bit(int k, int j) const { return (Row(j) >> k) & 1; }
    const uint32_t* Words() const { return m_bits; }
    uint32_t* Words() { return m_bits; }

    void Add(const SR_SamplingMask& b);
    void Intersect(const SR_SamplingMask& b);
    void ClipWith(const SR_SamplingMask& b);
    int Area() const
    {
#if defined(__SSE2__)
        if (sr_mask::kHasPopcnt)
            return sr_mask::AreaPopcnt(m_bits);
        // Bits counted in each byte, then the bytes summed.
        const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
        __m128i total = _mm_setzero_si128();
        for (int q = 0; q < 2; ++q) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_bits + 4 * q));
            v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi64(v, 1), m1));
            v = _mm_add_epi8(_mm_and_si128(v, m2), _mm_and_si128(_mm_srli_epi64(v, 2), m2));
            v = _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi64(v, 4)), m4);
            total = _mm_add_epi64(total, _mm_sad_epu8(v, _mm_setzero_si128()));
        }
        return _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total));
#else
        int n = 0;
        for (uint32_t w : m_bits)
        {
            // The same counts as the byte table kgArea, without a library call.
            uint32_t v = w - ((w >> 1) & 0x55555555u);
            v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
            n += static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
        }
        return n;
#endif
    }
    float Coverage() const
    {
        return m_state == kFull ? 1.0f : m_state == kEmpty ? 0.0f : static_cast<float>(Area()) / 256.0f;
    }
    bool HasNoBit() const  // partial with no bit set
    {
        if (m_state != kPartial)
            return false;
#if defined(__SSE2__)
        const __m128i o = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_bits)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_bits + 4)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(o, _mm_setzero_si128())) == 0xFFFF;
#else
        uint32_t o = 0;
        for (uint32_t w : m_bits)
            o |= w;
        return o == 0;
#endif
    }
    bool HasAllBits() const  // partial with every bit set
    {
        if (m_state != kPartial)
            return false;
#if defined(__SSE2__)
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_bits)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_bits + 4)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(-1))) == 0xFFFF;
#else
        uint32_t a = 0xFFFFFFFFu;
        for (uint32_t w : m_bits)
            a &= w;
        return a == 0xFFFFFFFFu;
#endif
    }
    // A partial mask with no bit becomes empty; with all bits, full.
    void Normalise();
    void Invert();

    void Threshold(float t);
    void SetTransparancy(float alpha);
    // The same with the order counter held by the caller (advanced as
    // GetNewOrder would be).
    void SetTransparancy(float alpha, int& order);
    // SetTransparancy(alpha, order) of a full mask, for alpha between 0 and 1
    // (exclusive): the mask takes the thinning rows; returns how many samples
    // they hold (the thinning level).
    int ThinWhole(float alpha, int& order);

    // Span ends, a few for every row of a polygon: inlined where spans are
    // drawn.
    void SetLastColumn(int c)
    {
        if (c <= 0)
            m_state = kEmpty;
        else if (c >= 16)
            m_state = kFull;
        else
            SetPartialBits(LastColumnMask(c));
    }
    void SetLastColumnRight(int c)
    {
        if (c <= 0)
            m_state = kFull;
        else if (c >= 16)
            m_state = kEmpty;
        else
            SetPartialBits(~LastColumnMask(c));
    }
    void AddLastColumnRight(int c)
    {
        if (m_state == kEmpty) {
            SetLastColumnRight(c);
            return;
        }
        if (c >= 16 || m_state == kFull)
            return;
        if (c <= 0) {
            m_state = kFull;
            return;
        }
        const uint32_t add = ~LastColumnMask(c);
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi32(static_cast<int>(add));
        sr_mask::Store(m_bits, _mm_or_si128(sr_mask::Load(m_bits), v));
        sr_mask::Store(m_bits + 4, _mm_or_si128(sr_mask::Load(m_bits + 4), v));
#else
        for (uint32_t& w : m_bits)
            w |= add;
#endif
    }
    void ClearLastColumnRight(int c)
    {
        if (c >= 16 || m_state == kEmpty)
            return;
        if (c <= 0) {
            m_state = kEmpty;
            return;
        }
        if (m_state == kFull)
            SetPartialBits(0xFFFFFFFFu);
        const uint32_t keep = LastColumnMask(c);
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi32(static_cast<int>(keep));
        sr_mask::Store(m_bits, _mm_and_si128(sr_mask::Load(m_bits), v));
        sr_mask::Store(m_bits + 4, _mm_and_si128(sr_mask::Load(m_bits + 4), v));
#else
        for (uint32_t& w : m_bits)
            w &= keep;
#endif
    }

    // Sub-columns 0 to c - 1 (c from 0 to 16) in both rows of a word.
    static uint32_t LastColumnMask(int c) { return c >= 16 ? 0xFFFFFFFFu : 0x00010001u * ((1u << c) - 1u); }

    // The screen-door order counter: GetNewOrder advances it (modulo 256) and
    // returns the new value; ResetOrder starts it over so a frame does not
    // depend on what was drawn before it, SetOrder sets it. Each thread has its
    // own counter. A sampling row keeps a counter of its own, started at its
    // row number when it moves to a row, so that no row depends on the rows
    // shaded before it.
    static int GetNewOrder();
    static void ResetOrder();
    static void SetOrder(int order);
    static int CurrentOrder();

    // Screen-door tables: level L of kMasks sets exactly L bits; kOrder holds
    // 256 distinct permutations of the rows 0..15.
    static uint16_t MaskRow(int level, int row);
    static int OrderRow(int order, int row);
    // The thinning level of a translucent alpha (between 0 and 1): the number
    // of samples the thinning rows keep.
    static int ThinningLevel(float alpha) { return static_cast<int>(static_cast<double>(alpha) * 256.0); }
#if defined(__SSE2__)
    // The thinning rows of a level, for sr_mask::LoadThinning (16 rows, 32-byte
    // aligned); level L's lie kThinningLevelStride * L after level 0's.
    static const uint16_t* ThinningRows(int level);
    static constexpr int kThinningLevelStride = 16;
#endif

private:
    // Word by word, w = op(w, the word of b), in halves with SSE2.
    template <class Op> void Combine(const SR_SamplingMask& b, Op op)
    {
#if defined(__SSE2__)
        for (int h = 0; h < 8; h += 4) {
            const __m128i x = sr_mask::Load(m_bits + h), y = sr_mask::Load(b.m_bits + h);
            sr_mask::Store(m_bits + h, op(x, y));
        }
#else
        for (int i = 0; i < 8; ++i)
            m_bits[i] = op(m_bits[i], b.m_bits[i]);
#endif
    }

    State m_state = kEmpty;
    uint32_t m_bits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Mask operations every shaded pixel goes through: defined here so that they
// are inlined where pixels are added.
inline void SR_SamplingMask::Add(const SR_SamplingMask& b)
{
    switch (m_state) {
    case kEmpty:
        *this = b;
        break;
    case kPartial:
        if (b.m_state == kFull)
            m_state = kFull;
        else if (b.m_state == kPartial)
            Combine(b, [](auto x, auto y) { return x | y; });
        break;
    case kFull:
        break;
    }
}

inline void SR_SamplingMask::Intersect(const SR_SamplingMask& b)
{
    switch (m_state) {
    case kFull:
        *this = b;
        break;
    case kPartial:
        if (b.m_state == kEmpty)
            m_state = kEmpty;
        else if (b.m_state == kPartial)
            Combine(b, [](auto x, auto y) { return x & y; });
        break;
    case kEmpty:
        break;
    }
}

inline void SR_SamplingMask::ClipWith(const SR_SamplingMask& b)
{
    if (m_state == kEmpty || b.m_state == kEmpty)
        return;
    if (b.m_state == kFull) {
        m_state = kEmpty;
        return;
    }
    if (m_state == kFull)
        SetPartialBits(0xFFFFFFFFu);
    Combine(b, [](auto x, auto y) { return x & ~y; });
}

extern const uint32_t kgArea[256];

// The pixel row a line of masks stands for, its width and the range of columns touched since the
// line was last reset.
class SR_TouchedRow {
public:
    SR_TouchedRow(int width, int row) : m_row(row), m_width(width) {}

    void Touch(int first, int last)
    {
        if (first < m_first)
            m_first = first;
        if (last > m_last)
            m_last = last;
    }
    int GetRow() const { return m_row; }
    int GetWidth() const { return m_width; }
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    bool IsTouched() const { return m_first <= m_last; }

    static constexpr int kUntouchedFirst = 2147483647;
    static constexpr int kUntouchedLast = -2147483647;

protected:
    // Moves to another row with no column touched.
    void restart(int row)
    {
        m_row = row;
        m_first = kUntouchedFirst;
        m_last = kUntouchedLast;
    }

    int m_row;
    int m_width;
    int m_first = kUntouchedFirst;
    int m_last = kUntouchedLast;
};

// The masks of one pixel row, with the range of touched columns.
class SR_MaskLine : public SR_TouchedRow {
public:
    SR_MaskLine(int width, int row);

    void Reset(int row)
    {
        // Most lines are left with nothing to empty (see ForgetEmptied).
        if (!IsTouched() && m_reaches.empty() && !m_keepReaches && m_reachKnown && !m_reachesMerged)
            restart(row);
        else
            ResetWritten(row);
    }
    // Reset for a line whose columns inside the runs (sorted, apart) were
    // written only where listed in written: only the other masks are emptied.
    void ResetAround(const std::vector<std::pair<int, int>>& runs, const std::vector<int>& written, int row);
    void Threshold(float t);
    void Add(const SR_MaskLine& other);

    // Normalises the touched masks; false when all are empty (or none touched).
    bool NormaliseTouched();
    void InvertTouched();

    SR_SamplingMask& operator[](int c) { return m_masks[c]; }
    const SR_SamplingMask& operator[](int c) const { return m_masks[c]; }

    // Until the next reset, the line keeps the column ranges its writers note
    // (each a superset of the columns one writer touched), so that a line
    // made of many small pieces far apart is visited and emptied only there.
    void KeepReaches() { m_keepReaches = true; }
    void NoteReach(int first, int last)
    {
        if (m_keepReaches) {
            m_reaches.emplace_back(first, last);
            m_reachesMerged = false;
        }
    }
    // A writer that cannot say where it wrote: the whole touched range counts.
    void NoteUnknownReach() { m_reachKnown = false; }
    // The noted ranges, sorted and merged where they overlap or meet; null
    // when the line does not keep them or a writer could not say where it wrote.
    const std::vector<std::pair<int, int>>* MergedReaches()
    {
        if (!m_keepReaches || !m_reachKnown)
            return nullptr;
        if (!m_reachesMerged && m_reaches.size() > 1)
            MergeReaches();
        m_reachesMerged = true;
        return &m_reaches;
    }
    // Whether some noted range meets first to last (true when not known).
    bool ReachesMeet(int first, int last) const;
    // The caller emptied every mask inside the ranges MergedReaches gave
    // (the only ones written): the line moves to no column touched, and its
    // next reset has nothing to empty.
    void ForgetEmptied()
    {
        m_reaches.clear();
        m_keepReaches = false;
        m_reachKnown = true;
        m_reachesMerged = false;
        restart(m_row);
    }

private:
    void EmptyWritten();
    void ResetWritten(int row);
    void MergeReaches();

    std::vector<SR_SamplingMask> m_masks;
    std::vector<std::pair<int, int>> m_reaches;
    bool m_keepReaches = false;
    bool m_reachKnown = true;
    bool m_reachesMerged = false;
};

// 256 winding counters of one pixel: counter 16 * k + j is sub-column k, mask row j.
struct SR_WideSamplingMask {
    int8_t counters[256];
    void CombineWithMask(SR_SamplingMask& m) const;
};

// The winding counters of one pixel row. A pixel an edge crosses keeps the
// edge's direction and its 16 sub-column heights (counter rows 0 to height - 1
// of a sub-column are marked); further edges reaching the pixel are listed
// with it. A pixel's counters are the sums of its edges' marks (in 8 bits,
// wrapping, as counters added to one by one would hold), made only when the
// pixel is combined with a mask.
class SR_WideMaskLine : public SR_TouchedRow {
public:
    SR_WideMaskLine(int width, int row);

    void Reset(int row)
    {
        // Only marked columns hold edges.
        unsigned char* const marked = m_marked.data();
        for (int c : m_markedColumns)
            marked[c] = kUnmarked;
        m_markedColumns.clear();
        m_edgeCount = 0;
        restart(row);
    }
    // One edge with direction step (1 or -1) marks, in the sub-columns k of
    // column c whose bit is set in `marked`, counter rows 0 to heights[k] - 1;
    // the other heights are 0. An edge marks a column at most once per row.
    [[gnu::always_inline]] void MarkHeights(int c, const uint8_t heights[16], unsigned marked, int8_t step)
    {
        (void)marked;  // the heights outside it are 0: they mark nothing
        if (m_edgeCount == m_edges.size())
            GrowEdges();
        unsigned char& mode = m_marked[c];
        const uint32_t index = m_edgeCount++;
        sr_mask::EdgeHeights& e = m_edges[index];
        if (mode == kUnmarked) {
            mode = kOneEdge;
            m_markedColumns.push_back(c);
            e.next = -1;
        } else {
            mode = kEdges;
            e.next = m_head[c];
        }
        std::memcpy(e.h, heights, 16);
        e.step = step;
        m_head[c] = static_cast<int32_t>(index);
    }
    bool IsMarked(int c) const { return m_marked[c] != kUnmarked; }
    const std::vector<int>& GetMarkedColumns() const { return m_markedColumns; }
    // Sets or clears the samples of m by the sign of the column's counters.
    void CombineWithMask(int c, SR_SamplingMask& m) const;

private:
    enum : unsigned char { kUnmarked = 0, kOneEdge = 1, kEdges = 2 };

    std::vector<int32_t> m_head;  // per column, its latest edge in m_edges
    std::vector<unsigned char> m_marked;
    std::vector<int> m_markedColumns;
    // This row's edges (the first m_edgeCount), reused from row to row.
    std::vector<sr_mask::EdgeHeights> m_edges;
    uint32_t m_edgeCount = 0;
    void GrowEdges();
};

// Called for every pixel an edge crosses: inlined there.
inline void SR_WideMaskLine::CombineWithMask(int c, SR_SamplingMask& m) const
{
    const unsigned char mode = m_marked[c];
    if (mode == kUnmarked)
        return;
    if (m.IsEmpty())
        m.SetPartialBits(0);
    else if (m.IsFull())
        m.SetPartialBits(0xFFFFFFFFu);
    const sr_mask::EdgeHeights* edges = m_edges.data();
    uint32_t* words = m.Words();
#if defined(__AVX2__)
    if (mode == kOneEdge) {
        const sr_mask::EdgeHeights& e = edges[m_head[c]];
        sr_mask::MarkRowsInline(e.h, e.step > 0, words);
    } else {
        sr_mask::SumRowsAvx2(edges, m_head[c], words);
    }
#elif defined(__SSE2__)
    if (mode == kOneEdge) {
        const sr_mask::EdgeHeights& e = edges[m_head[c]];
        if (sr_mask::kHasAvx2)
            sr_mask::MarkRowsAvx2(e.h, e.step > 0, words);
        else
            sr_mask::MarkRowsSse2(e.h, e.step > 0, words);
    } else if (sr_mask::kHasAvx2) {
        sr_mask::SumRowsAvx2(edges, m_head[c], words);
    } else {
        sr_mask::SumRowsSse2(edges, m_head[c], words);
    }
#else
    sr_mask::SumRowsPlain(edges, m_head[c], words);
#endif
}

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
namespace sr_mask {
// Lanes of walk values v (hv: 16 - v) at or below the row's bottom (v not
// below 16, or not a number) or above its top (hv not below 17).
[[gnu::always_inline]] __attribute__((target("avx2"))) inline unsigned OutsideLanesAvx2(__m256 v, __m256 hv)
{
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(v, _mm256_set1_ps(16.0f), _CMP_NLT_UQ),
                                                                 _mm256_cmp_ps(hv, _mm256_set1_ps(17.0f), _CMP_NLT_UQ))));
}
// The heights (16 - g, truncated) an edge leaves in count sub-columns (1 to
// 16) from sub-column first of a pixel, g starting at g0 and growing by
// slope from one to the next, the other bytes 0; false when some g leaves
// the row (g not below 16, or 16 - g not below 17). On true, g0 is the
// walk's value after the count steps. The same chain of additions as
// SR_EdgeHeightsBySubColumn, so the same heights and g0; the lanes are tested
// and converted at once. For processors with AVX2 (inline where the library
// is built for them; heights 16-byte aligned).
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool LaneHeightsAvx2(float& g0, float slope, int first,
                                                                                  int count, uint8_t heights[16])
{
    const __m256 sixteen = _mm256_set1_ps(16.0f);
    const unsigned lanes = (1u << count) - 1u;
    __m128i bytes;
    if (count <= 4) {
        // Steep edges cross a pixel in a few sub-columns: half the chain and
        // four lanes.
        float t[5];
        WalkValues(g0, slope, t);
        const __m128 v = _mm_setr_ps(t[0], t[1], t[2], t[3]);
        const __m128 hv = _mm_sub_ps(_mm_set1_ps(16.0f), v);
        const unsigned outside = static_cast<unsigned>(_mm_movemask_ps(
            _mm_or_ps(_mm_cmp_ps(v, _mm_set1_ps(16.0f), _CMP_NLT_UQ), _mm_cmp_ps(hv, _mm_set1_ps(17.0f), _CMP_NLT_UQ))));
        if (outside & lanes)
            return false;
        bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_cvttps_epi32(hv), _mm_setzero_si128()), _mm_setzero_si128());
        g0 = t[count];
    } else if (count <= 8) {
        float t[9];
        WalkValues(g0, slope, t);
        const __m256 v = _mm256_setr_ps(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
        const __m256 hv = _mm256_sub_ps(sixteen, v);
        if (OutsideLanesAvx2(v, hv) & lanes)
            return false;
        const __m256i w = _mm256_cvttps_epi32(hv);
        bytes = _mm_packus_epi16(_mm_packs_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)),
                                 _mm_setzero_si128());
        g0 = t[count];
    } else {
        float t[17];
        WalkValues(g0, slope, t);
        const __m256 v0 = _mm256_setr_ps(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
        const __m256 v1 = _mm256_setr_ps(t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]);
        const __m256 hv0 = _mm256_sub_ps(sixteen, v0), hv1 = _mm256_sub_ps(sixteen, v1);
        if ((OutsideLanesAvx2(v0, hv0) | OutsideLanesAvx2(v1, hv1) << 8) & lanes)
            return false;
        // Words of lanes 0-3, 8-11, 4-7, 12-15 after the pack: put back in order.
        const __m256i words = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(_mm256_cvttps_epi32(hv0), _mm256_cvttps_epi32(hv1)), _MM_SHUFFLE(3, 1, 2, 0));
        bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        g0 = t[count];
    }
    // The count lanes kept, then lane k moved to byte first + k (the bytes
    // below first take a negative index: 0).
    bytes = _mm_and_si128(bytes, PrefixBytes(count));
    const __m128i index = _mm_sub_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                       _mm_set1_epi8(static_cast<char>(first)));
    _mm_store_si128(reinterpret_cast<__m128i*>(heights), _mm_shuffle_epi8(bytes, index));
    return true;
}
} // namespace sr_mask
#endif
