#pragma once

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_SamplingMask.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// What is opaque at one pixel: the samples taken and their accumulated colour.
struct SR_SubPixel {
    SR_SamplingMask mask;
    SR_Colour colour;

    void Reset()
    {
        mask.SetEmpty();
        colour = SR_Colour();
    }
    void Add(const SR_SamplingMask& m, const SR_Colour& c);
};

class SR_TSP_MemoryPool;

// front over back: back shows through by what front leaves (1 - its alpha);
// an opaque result takes alpha 1.
inline SR_Colour SR_Over(const SR_Colour& front, const SR_Colour& back, bool opaqueResult)
{
    const float k = 1.0f - front.alpha;
    return SR_Colour(front.blue + k * back.blue, front.green + k * back.green, front.red + k * back.red,
                     opaqueResult ? 1.0f : front.alpha + k * back.alpha);
}

// One translucent fragment of a pixel.
struct SR_TransparencySubPixel {
    SR_TransparencySubPixel(const SR_SamplingMask& m, const SR_Colour& c)
        : mask(m, SR_SamplingMask::InParts()), next(nullptr), colour(c)
    {
    }

    void ClipAndAdd(SR_SamplingMask& m, const SR_Colour& c, SR_TSP_MemoryPool& pool);

    SR_SamplingMask mask;
    SR_TransparencySubPixel* next;
    SR_Colour colour;
};

// Fragments of one frame, in blocks that are reused from row to row. A block
// holds at most 65535 fragments.
class SR_TSP_MemoryPool {
public:
    static constexpr int kMaxCapacity = 65535;

    explicit SR_TSP_MemoryPool(int capacity);
    ~SR_TSP_MemoryPool();
    SR_TSP_MemoryPool(const SR_TSP_MemoryPool&) = delete;
    SR_TSP_MemoryPool& operator=(const SR_TSP_MemoryPool&) = delete;

    SR_TransparencySubPixel* Allocate(SR_SamplingMask& m, const SR_Colour& c)
    {
        // Inline while the current block has room: every translucent pixel
        // takes one, so the free slot is kept as a pointer.
        if (m_next != m_end)
            return new (m_next++) SR_TransparencySubPixel(m, c);
        return AllocateInNextBlock(m, c);
    }
    void Release(SR_TransparencySubPixel* last);  // undoes the latest allocation
    void Reset();
    int GetCapacity() const { return m_capacity; }
    int GetBlockCount() const;

private:
    struct alignas(16) Block {
        Block* next;
        SR_TransparencySubPixel* Items() { return reinterpret_cast<SR_TransparencySubPixel*>(this + 1); }
    };
    Block* NewBlock();
    SR_TransparencySubPixel* AllocateInNextBlock(SR_SamplingMask& m, const SR_Colour& c);

    int m_capacity;
    Block* m_first;
    Block* m_current;
    SR_TransparencySubPixel* m_next;  // the current block's first free slot
    SR_TransparencySubPixel* m_end;   // and its end
};

// One pixel row being shaded: visibility and transparency resolved front to back.
class SR_Sampling {
public:
    SR_Sampling(int width, int row, bool exactTransparency, bool antiAliasing, SR_TSP_MemoryPool* pool);
    ~SR_Sampling();
    SR_Sampling(const SR_Sampling&) = delete;
    SR_Sampling& operator=(const SR_Sampling&) = delete;

    // Throws std::length_error for a capacity the 16-bit used count cannot hold.
    static SR_TSP_MemoryPool* CreatePool(int capacity);
    static void DeletePool(SR_TSP_MemoryPool* pool);

    void Reset(int row);
    void ActivateTransparencyList();
    void PushMask(const SR_MaskLine& m) { m_masks.push_back(&m); }
    void PopMask() { m_masks.pop_back(); }
    bool HasMasks() const { return !m_masks.empty(); }
    void ClipWithClippingPlane(int column, SR_SamplingMask& m) const;
    bool Full() const
    {
        if (m_rowEmpty)
            return false;
        if (m_full)
            return true;
        // Every add normalises a sub-pixel with all 256 samples to the full
        // state and counts it, so the row is full exactly when the count
        // reaches the width.
        if (m_fullCount < m_width)
            return false;
        m_full = true;
        return true;
    }
    void SetFlattenActive(bool on);
    bool IsFlattenActive() const { return m_flattenActive; }

    void AddWithAlpha(int column, SR_SamplingMask& m, const SR_Colour& c)
    {
        if (m_sub[static_cast<size_t>(column)].mask.IsFull())
            return;  // nothing shows behind it
        AddImpl(column, m, c, true);
    }
    // Inlined into every caller: most shaded pixels come through here.
    [[gnu::always_inline]] void AddNoAlpha(int column, SR_SamplingMask& m, const SR_Colour& c)
    {
        SR_SubPixel& sub = m_sub[static_cast<size_t>(column)];
        if (sub.mask.IsFull())
            return;  // nothing shows behind it
        if (m.IsFull() && sub.mask.IsEmpty() && !m_flattenActive &&
            !(m_listActive && m_lists[static_cast<size_t>(column)])) {
            // The inside of a span on a pixel still free: the general add comes
            // to taking the colour whole.
            sub.colour = c;
            sub.mask.SetFull();
            NoteAdded(column);
            NoteFull(column);
            m_rowEmpty = false;
            return;
        }
        AddImpl(column, m, c, false);
    }
#if defined(__SSE2__)
    // AddNoAlpha of c, with the same pixel, states and flags; whole stands
    // for a full mask (m is then not read), else m is the pixel's coverage,
    // left unchanged. Where the pixel has no fragments and no flatten group
    // is on, done on the bits at once.
    [[gnu::always_inline]] void AddNoAlphaQuick(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c)
    {
        SR_SubPixel& sub = m_sub[static_cast<size_t>(column)];
        if (sub.mask.IsFull() || (!whole && m.IsEmpty()))
            return;
        whole = whole || m.IsFull();
        if (m_flattenActive) {
            AddCopy(column, whole, m, c);
            return;
        }
        if (m_listActive) {
            SR_TransparencySubPixel* f = m_lists[static_cast<size_t>(column)];
            if (f) {
                if (whole && sub.mask.IsEmpty() && !f->next && f->mask.IsFull()) {
                    // A whole pixel behind one whole fragment, nothing opaque
                    // there yet (see AddImpl).
                    NoteAdded(column);
                    sub.colour = SR_Over(f->colour, c, true);
                    sub.mask.SetFull();
                    f->mask.SetEmpty();
                    NoteFull(column);
                    m_rowEmpty = false;
                    return;
                }
                AddOverFragments(column, whole, m, c);
                return;
            }
        }
        NoteAdded(column);
        m_rowEmpty = false;
        if (whole) {
            if (sub.mask.IsEmpty()) {
                sub.colour = c;
            } else {
                // The samples still free are taken: the pixel fills.
                const int area = 256 - sub.mask.Area();
                if (area > 0)
                    sub.colour += c * (static_cast<float>(area) / 256.0f);
            }
            sub.mask.SetFull();
            NoteFull(column);
            return;
        }
        uint32_t* bits = sub.mask.Words();
        __m128i m0 = sr_mask::Load(m.Words()), m1 = sr_mask::Load(m.Words() + 4);
        const bool subPartial = sub.mask.IsPartial();
        if (subPartial) {
            m0 = _mm_andnot_si128(sr_mask::Load(bits), m0);
            m1 = _mm_andnot_si128(sr_mask::Load(bits + 4), m1);
        }
        const __m128i ones = _mm_set1_epi8(-1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(m0, m1), _mm_setzero_si128())) == 0xFFFF) {
            // Nothing taken: the pixel is only normalised.
            if (subPartial &&
                _mm_movemask_epi8(_mm_cmpeq_epi8(
                    _mm_and_si128(sr_mask::Load(bits), sr_mask::Load(bits + 4)), ones)) == 0xFFFF) {
                sub.mask.SetFull();
                NoteFull(column);
            }
            return;
        }
        alignas(16) uint32_t taken[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(taken), m0);
        _mm_store_si128(reinterpret_cast<__m128i*>(taken + 4), m1);
        const int area = SamplesOf(taken);
        sub.colour += c * (static_cast<float>(area) / 256.0f);
        if (subPartial) {
            m0 = _mm_or_si128(sr_mask::Load(bits), m0);
            m1 = _mm_or_si128(sr_mask::Load(bits + 4), m1);
        } else {
            sub.mask.SetPartialBits(0);
        }
        sr_mask::Store(bits, m0);
        sr_mask::Store(bits + 4, m1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(m0, m1), ones)) == 0xFFFF) {
            sub.mask.SetFull();
            NoteFull(column);
        }
    }
#endif
    // AddNoAlpha of c with a full mask at every column from first to last
    // whose sub-pixel is not full, in order: a pixel without fragments
    // fills, and the full bits of a word are noted at once.
    [[gnu::always_inline]] void FillOpaque(int first, int last, const SR_Colour& c)
    {
        if (first > last)
            return;
        if (m_flattenActive) {
            ForOpen(first, last, [&](int column) { AddWhole(column, c); });
            return;
        }
        // Held here: the adds cannot change them.
        const bool listActive = m_listActive;
        SR_TransparencySubPixel* const* lists = m_lists.data();
        SR_SubPixel* subs = m_sub.data();
        for (int k = first >> 6; k <= last >> 6; ++k) {
            uint64_t filled = 0;
            // A stretch of open columns at a time, walked in step.
            for (uint64_t open = OpenBits(k, first, last); open;) {
                const int lo = __builtin_ctzll(open);
                const uint64_t after = ~(open >> lo);
                const int end = after ? lo + __builtin_ctzll(after) : 64;
                open = end == 64 ? 0 : open & (~uint64_t(0) << end);
                const int base = k << 6;
                uint64_t bit = uint64_t(1) << lo;
                for (int column = base + lo; column < base + end; ++column, bit <<= 1) {
                    SR_SubPixel& sub = subs[column];
                    if (listActive) {
                        if (SR_TransparencySubPixel* f = lists[column]) {
#if defined(__SSE2__)
                            if (sub.mask.IsEmpty() && !f->next && f->mask.IsFull()) {
                                // Behind one whole fragment, nothing opaque
                                // there yet (see AddImpl): noted with the
                                // word's others.
                                sub.colour = SR_Over(f->colour, c, true);
                                sub.mask.SetFull();
                                f->mask.SetEmpty();
                                filled |= bit;
                                continue;
                            }
                            AddNoAlphaQuick(column, true, sub.mask, c);
#else
                            AddWhole(column, c);
#endif
                            continue;
                        }
                    }
                    if (sub.mask.IsEmpty()) {
                        sub.colour = c;
                    } else if (sub.mask.IsPartial()) {
                        // The general add clips the whole pixel to the
                        // samples still free and adds them: the pixel fills.
                        const int area = 256 - sub.mask.Area();
                        if (area > 0)
                            sub.colour += c * (static_cast<float>(area) / 256.0f);
                    } else {
                        continue;  // full: nothing shows behind it
                    }
                    sub.mask.SetFull();
                    filled |= bit;
                }
            }
            if (filled) {
                m_fullBits[static_cast<size_t>(k)] |= filled;
                m_fullCount += __builtin_popcountll(filled);
                NoteAdded((k << 6) + __builtin_ctzll(filled));
                NoteAdded((k << 6) + 63 - __builtin_clzll(filled));
                m_rowEmpty = false;
            }
        }
    }
    // AddNoAlpha of c with masks[c] at every column c from first to last
    // whose sub-pixel is not full and whose mask has samples, in order; then
    // every mask from first to last is emptied. On a free pixel (a stroke
    // drawn in front) the general add comes to taking the mask and its share
    // of the colour: done here, the pixels of a word noted together.
    void AddMasksNoAlpha(SR_SamplingMask* masks, int first, int last, const SR_Colour& c)
    {
        const std::pair<int, int> range(first, last);
        AddMaskRangesNoAlpha(masks, &range, 1, first, last, c);
    }
    // AddMasksNoAlpha from first to last of each of count ranges (sorted and
    // apart), each clamped to lo to hi, in one pass.
    void AddMaskRangesNoAlpha(SR_SamplingMask* masks, const std::pair<int, int>* ranges, size_t count, int lo,
                              int hi, const SR_Colour& c)
    {
        if (m_flattenActive || m_listActive) {
            // (Opaque adds turn neither on.)
            for (size_t i = 0; i < count; ++i) {
                const int first = std::max(ranges[i].first, lo), last = std::min(ranges[i].second, hi);
                ForOpen(first, last, [&](int column) {
                    SR_SamplingMask& m = masks[column];
                    if (!m.IsEmpty() && !m.HasNoBit())
                        AddMaskOutOfLine(column, m, c);
                });
                for (int column = first; column <= last; ++column)
                    masks[column].SetEmpty();
            }
            return;
        }
        // Held here: the stores to the pixels cannot change them.
        const SR_Colour colour = c;
        SR_SubPixel* const subs = m_sub.data();
        uint64_t* const fullBits = m_fullBits.data();
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            const int first = std::max(ranges[i].first, lo), last = std::min(ranges[i].second, hi);
            if (first > last)
                continue;
            for (int k = first >> 6; k <= last >> 6; ++k) {
                // The word's columns in the range, walked by their bit; a
                // mask is emptied once read, the full pixels' masks too.
                const int c0 = std::max(first, k << 6), c1 = std::min(last, (k << 6) | 63);
                const uint64_t full = fullBits[k];
                uint64_t filled = 0, added = 0;
                SR_SamplingMask* m = masks + c0;
                SR_SubPixel* sub = subs + c0;
                uint64_t bit = uint64_t(1) << (c0 & 63);
                const uint64_t stop = (c1 & 63) == 63 ? 0 : uint64_t(2) << (c1 & 63);
                do {
                    const SR_SamplingMask::State ms = m->GetState();
                    if (ms == SR_SamplingMask::kEmpty)
                        goto next;
                    if (full & bit)
                        goto done;  // nothing shows behind it
                    if (sub->mask.IsEmpty()) {
                        if (ms == SR_SamplingMask::kFull) {
                            sub->colour = colour;
                            sub->mask.SetFull();
                            filled |= bit;
                            goto done;
                        }
                        const int area = SamplesOf(m->Words());
                        if (area == 0)
                            goto done;  // no sample: nothing to add
                        if (area < 256) {
                            sub->colour += colour * (static_cast<float>(area) / 256.0f);
                            sub->mask = *m;
                            added |= bit;
                            goto done;
                        }
                    }
#if defined(__SSE2__)
                    if (sub->mask.IsPartial()) {
                        // The general add: the samples still free taken,
                        // with their share of the colour.
                        __m128i t0 = _mm_set1_epi32(-1), t1 = t0;
                        if (ms != SR_SamplingMask::kFull) {
                            t0 = sr_mask::Load(m->Words());
                            t1 = sr_mask::Load(m->Words() + 4);
                            const __m128i some = _mm_or_si128(t0, t1);
                            if (_mm_movemask_epi8(_mm_cmpeq_epi8(some, _mm_setzero_si128())) == 0xFFFF)
                                goto done;  // no sample: nothing to add
                        }
                        uint32_t* const bits = sub->mask.Words();
                        __m128i o0 = sr_mask::Load(bits), o1 = sr_mask::Load(bits + 4);
                        t0 = _mm_andnot_si128(o0, t0);
                        t1 = _mm_andnot_si128(o1, t1);
                        alignas(16) uint32_t taken[8];
                        _mm_store_si128(reinterpret_cast<__m128i*>(taken), t0);
                        _mm_store_si128(reinterpret_cast<__m128i*>(taken + 4), t1);
                        if (const int area = SamplesOf(taken)) {
                            sub->colour += colour * (static_cast<float>(area) / 256.0f);
                            o0 = _mm_or_si128(o0, t0);
                            o1 = _mm_or_si128(o1, t1);
                            sr_mask::Store(bits, o0);
                            sr_mask::Store(bits + 4, o1);
                        }
                        added |= bit;
                        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(o0, o1), _mm_set1_epi8(-1))) == 0xFFFF) {
                            sub->mask.SetFull();
                            filled |= bit;
                        }
                        goto done;
                    }
#endif
                    if (!m->HasNoBit())
                        AddMaskOutOfLine(static_cast<int>(m - masks), *m, colour);
                done:
                    m->SetEmpty();
                next:
                    ++m;
                    ++sub;
                    bit <<= 1;
                } while (bit != stop);
                if (filled | added) {
                    fullBits[k] |= filled;
                    m_fullCount += __builtin_popcountll(filled);
                    added |= filled;
                    NoteAdded((k << 6) + __builtin_ctzll(added));
                    NoteAdded((k << 6) + 63 - __builtin_clzll(added));
                    any = true;
                }
            }
        }
        if (any)
            m_rowEmpty = false;
    }
    // AddMasksNoAlpha's pixels that are not free, kept out of its loop.
    [[gnu::noinline]] void AddMaskOutOfLine(int column, SR_SamplingMask& m, const SR_Colour& c)
    {
        AddNoAlpha(column, m, c);
    }
    // The samples of a partial mask's eight words (its Area).
    static int SamplesOf(const uint32_t* words)
    {
#if defined(__POPCNT__)
        uint64_t w0, w1, w2, w3;
        std::memcpy(&w0, words, 8);
        std::memcpy(&w1, words + 2, 8);
        std::memcpy(&w2, words + 4, 8);
        std::memcpy(&w3, words + 6, 8);
        return __builtin_popcountll(w0) + __builtin_popcountll(w1) + __builtin_popcountll(w2) +
               __builtin_popcountll(w3);
#else
        if (sr_mask::kHasPopcnt)
            return sr_mask::AreaPopcnt(words);
        SR_SamplingMask t;
        t.SetPartialBits(0);
        std::memcpy(t.Words(), words, 8 * sizeof(uint32_t));
        return t.Area();
#endif
    }
    // AddNoAlpha of c with a full mask (out of line: FillOpaque's pixels that
    // are not free).
    void AddWhole(int column, const SR_Colour& c);
    void AddOpaque(int column, SR_SamplingMask& m, const SR_Colour& c);
    void AddTransparent(int column, SR_SamplingMask& m, const SR_Colour& c);

    // Whether AddScreenDoor may stand in for AddWithAlpha: screen-door
    // transparency, outside flatten groups and translucent fragments.
    bool CanAddScreenDoor() const { return !m_exact && !m_flattenActive && !m_listActive; }
#if defined(__SSE2__)
    // AddWithAlpha of a colour whose alpha lies between 0 and 1 (exclusive)
    // when CanAddScreenDoor holds, with the same pixel, order and states,
    // without going through the general add; whole stands for a full mask
    // (m is then not read), else m is the pixel's coverage (left unchanged).
    // thin is ThinningRows(level) of the colour's ThinningLevel.
    [[gnu::always_inline]] void AddScreenDoor(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c,
                                              const uint16_t* thin, int level)
    {
        SR_SubPixel& sub = m_sub[static_cast<size_t>(column)];
        if (sub.mask.IsFull() || (!whole && m.IsEmpty()))
            return;
        NoteAdded(column);
        m_rowEmpty = false;
        m_order = (m_order + 1) & 255;
        __m128i t0, t1;
        sr_mask::LoadThinning(thin, m_order, t0, t1);
        uint32_t* bits = sub.mask.Words();
        if (sub.mask.IsEmpty() && (whole || m.IsFull())) {
            // A whole pixel thins to the thinning rows themselves, which hold
            // level samples (never all: alpha is below 1).
            if (level == 0)
                return;
            sub.mask.SetPartialBits(0);
            sr_mask::Store(bits, t0);
            sr_mask::Store(bits + 4, t1);
            sub.colour += c * ((static_cast<float>(level) / 256.0f) / c.alpha);
            return;
        }
        __m128i m0 = t0, m1 = t1;
        if (!whole && !m.IsFull()) {
            m0 = _mm_and_si128(m0, sr_mask::Load(m.Words()));
            m1 = _mm_and_si128(m1, sr_mask::Load(m.Words() + 4));
        }
        const bool subPartial = sub.mask.IsPartial();
        if (subPartial) {
            m0 = _mm_andnot_si128(sr_mask::Load(bits), m0);
            m1 = _mm_andnot_si128(sr_mask::Load(bits + 4), m1);
        }
        alignas(16) uint32_t taken[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(taken), m0);
        _mm_store_si128(reinterpret_cast<__m128i*>(taken + 4), m1);
        const __m128i any = _mm_or_si128(m0, m1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF)
            return;
        const int area = SamplesOf(taken);
        sub.colour += c * ((static_cast<float>(area) / 256.0f) / c.alpha);
        if (!subPartial) {
            sub.mask.SetPartialBits(0);
            sr_mask::Store(bits, m0);
            sr_mask::Store(bits + 4, m1);
            return;
        }
        const __m128i o0 = _mm_or_si128(sr_mask::Load(bits), m0), o1 = _mm_or_si128(sr_mask::Load(bits + 4), m1);
        sr_mask::Store(bits, o0);
        sr_mask::Store(bits + 4, o1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(o0, o1), _mm_set1_epi8(-1))) == 0xFFFF) {
            sub.mask.SetFull();
            NoteFull(column);
        }
    }
#endif

    // Whether AddFragment may stand in for AddWithAlpha: exact transparency,
    // outside flatten groups.
    bool CanAddFragment() const { return m_exact && !m_flattenActive; }
    // AddWithAlpha of a colour whose alpha lies between 0 and 1 (exclusive)
    // when CanAddFragment holds, with the same steps inline.
    [[gnu::always_inline]] void AddFragment(int column, SR_SamplingMask& m, const SR_Colour& c)
    {
        SR_SubPixel& sub = m_sub[static_cast<size_t>(column)];
        if (sub.mask.IsFull() || m.IsEmpty())
            return;
        if (!m_listActive)
            ActivateTransparencyList();  // its lists are all empty
        SR_TransparencySubPixel*& head = m_lists[static_cast<size_t>(column)];
        NoteAdded(column);
        if (head && m.IsFull() && sub.mask.IsEmpty() && !head->next && head->mask.IsFull()) {
            // A whole pixel behind one whole fragment, nothing opaque there:
            // it mixes into the fragment (see AddImpl).
            head->colour = SR_Over(head->colour, c, false);
            m.SetEmpty();
            m_rowEmpty = false;
            return;
        }
        m.ClipWith(sub.mask);
        if (!head)
            head = m_pool->Allocate(m, c);
        else
            head->ClipAndAdd(m, c, *m_pool);
        NoteIfFull(column);
    }

    // AddFragment of c with a full mask at every column from first to last
    // whose sub-pixel is not full, in order (when CanAddFragment holds, for
    // an alpha between 0 and 1): a free pixel takes a fragment, or mixes into
    // its one whole fragment, without the general steps.
    void FillFragments(int first, int last, const SR_Colour& c)
    {
        if (first > last)
            return;
        SR_SamplingMask full;
        for (int k = first >> 6; k <= last >> 6; ++k) {
            const uint64_t open = OpenBits(k, first, last);
            if (!open)
                continue;
            if (!m_listActive)
                ActivateTransparencyList();  // its lists are all empty
            // Every open pixel is added to.
            NoteAdded((k << 6) + __builtin_ctzll(open));
            NoteAdded((k << 6) + 63 - __builtin_clzll(open));
            m_rowEmpty = false;
            for (uint64_t rest = open; rest; rest &= rest - 1) {
                const int column = (k << 6) + __builtin_ctzll(rest);
                SR_TransparencySubPixel*& head = m_lists[static_cast<size_t>(column)];
                full.SetFull();
                if (m_sub[static_cast<size_t>(column)].mask.IsEmpty()) {
                    if (!head) {
                        head = m_pool->Allocate(full, c);
                        continue;
                    }
                    if (!head->next && head->mask.IsFull()) {
                        head->colour = SR_Over(head->colour, c, false);
                        continue;
                    }
                }
                AddFragment(column, full, c);
            }
        }
    }

    void Compose(const SR_Options& options, unsigned char* row, int channels, int red, int green, int blue,
                 int alpha) const;
    void Compose(const SR_Options& options, int16_t* row, int channels, int red, int green, int blue,
                 int alpha) const;
    // Compose for a row that is finished with: where the row goes by blocks
    // of pixels (four 8-bit channels, blue first, without keep-alpha) each
    // block's sub-pixels and fragment lists are reset as Reset resets them
    // while they are at hand, and the next Reset does not visit them again.
    // Nothing may be added between this and the next Reset.
    void ComposeLast(const SR_Options& options, unsigned char* row, int channels, int red, int green, int blue,
                     int alpha);

    // The finished colour of a pixel (sub-pixel plus translucent fragments).
    SR_Colour PixelColour(int column) const;

    int GetWidth() const { return m_width; }
    int GetRow() const { return m_row; }
    bool IsExact() const { return m_exact; }
    bool IsAntiAliasing() const { return m_antiAliasing; }
    bool IsListActive() const { return m_listActive; }
    bool IsRowEmpty() const { return m_rowEmpty; }
    const SR_SubPixel& GetSubPixel(int c) const { return m_sub[c]; }
    // The first column from c to last whose sub-pixel is not full (nothing
    // drawn there can show any more); last + 1 when there is none.
    int NextOpen(int c, int last) const
    {
        while (c <= last) {
            const uint64_t open = ~m_fullBits[static_cast<size_t>(c) >> 6] >> (c & 63);
            if (open) {
                const int n = c + __builtin_ctzll(open);
                return n <= last ? n : last + 1;
            }
            c = (c | 63) + 1;
        }
        return last + 1;
    }
    // Bit i: column 64 k + i, from first to last, has a sub-pixel not full.
    uint64_t OpenBits(int k, int first, int last) const
    {
        uint64_t open = ~m_fullBits[static_cast<size_t>(k)];
        if (k == first >> 6)
            open &= ~uint64_t(0) << (first & 63);
        if (k == last >> 6 && (last & 63) != 63)
            open &= (uint64_t(2) << (last & 63)) - 1;
        return open;
    }
    // Calls f(c) for the columns c from first to last whose sub-pixel is not
    // full, in order, a word of the full bits at a time; f may make only its
    // own column full.
    template <class F> [[gnu::always_inline]] void ForOpen(int first, int last, F&& f) const
    {
        if (first > last)
            return;
        for (int k = first >> 6; k <= last >> 6; ++k) {
            uint64_t open = OpenBits(k, first, last);
            while (open) {
                const int c = (k << 6) + __builtin_ctzll(open);
                open &= open - 1;
                f(c);
            }
        }
    }
    const SR_TransparencySubPixel* GetFragments(int c) const
    {
        return m_listActive ? m_lists[c] : nullptr;
    }
    const SR_SamplingMask& GetFlattenMask(int c) const { return m_flatten[c]; }
    SR_MaskLine& GetMaskLine() { return m_line1; }
    SR_MaskLine& GetMaskLine2() { return m_line2; }
    SR_WideMaskLine& GetWideMaskLine() { return m_wide; }
    // The line a stencil builds its clipping mask in, one per nesting depth
    // (the number of masks pushed), reset by the stencil before use.
    SR_MaskLine& GetStencilLine();
    // Room for a polygon row's runs of wholly covered columns.
    std::vector<std::pair<int, int>>& GetRuns() { return m_runs; }
    // Room for the colours of kColourBatch pixels a shader gives at once.
    static constexpr int kColourBatch = 64;
    SR_Colour* GetColourBatch() { return m_colourBatch.data(); }

private:
    void AddImpl(int column, SR_SamplingMask& m, const SR_Colour& c, bool checkAlpha);
    // AddNoAlpha of a full mask (whole) or of a copy of m, out of line: the
    // pixels AddNoAlphaQuick leaves to the general add.
    void AddCopy(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c);
    // AddImpl's steps for AddNoAlphaQuick at a pixel with fragments, not
    // full, outside flatten groups (whole or m with samples).
    void AddOverFragments(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c);
    // AddImpl's steps after clipping by the sub-pixel, inside a flatten group.
    void AddFlattened(int column, SR_SamplingMask& m, const SR_Colour& c, bool checkAlpha);
    // After an add to a sub-pixel that was not full.
    void NoteIfFull(int column)
    {
        SR_SamplingMask& mask = m_sub[static_cast<size_t>(column)].mask;
        if (mask.HasAllBits())
            mask.SetFull();
        if (mask.IsFull())
            NoteFull(column);
        m_rowEmpty = false;
    }
    // The opaque add's pass through the pixel's translucent fragments.
    void AddThroughFragments(int column, SR_SamplingMask& m, const SR_Colour& c);
    // Its steps, inlined where AddOverFragments takes them.
    void PassThroughFragments(int column, SR_SamplingMask& m, const SR_Colour& c);
    // The same from fragment f of the pixel's list on.
    void PassFrom(int column, SR_TransparencySubPixel* f, SR_SamplingMask& m, const SR_Colour& c);
    void NoteFull(int column)
    {
        ++m_fullCount;
        m_fullBits[static_cast<size_t>(column) >> 6] |= uint64_t(1) << (column & 63);
    }
    void NoteAdded(int column)
    {
        if (column < m_addedFirst)
            m_addedFirst = column;
        if (column > m_addedLast)
            m_addedLast = column;
    }
    template <class T, int Channels> void ComposeCovered(T* row, int red, int green, int blue, int alpha) const;
    // ComposeCovered for 8-bit pixels whose four channels fill their four bytes.
    void ComposeBytes4(unsigned char* row, int red, int green, int blue, int alpha) const;
    template <class T>
    void ComposeImpl(const SR_Options& options, T* row, int channels, int red, int green, int blue, int alpha) const;

    bool m_exact;
    bool m_antiAliasing;
    int m_width;
    int m_row;
    mutable std::vector<SR_SubPixel> m_sub;
    SR_MaskLine m_line1;
    SR_MaskLine m_line2;
    SR_WideMaskLine m_wide;
    bool m_listActive = false;
    std::vector<SR_TransparencySubPixel*> m_lists;
    SR_TSP_MemoryPool* m_pool;
    std::vector<const SR_MaskLine*> m_masks;
    mutable bool m_full = false;
    int m_fullCount = 0;
    std::vector<uint64_t> m_fullBits;  // bit c: sub-pixel c is full
    int m_addedFirst = 0;   // the columns any add reached in this row; outside
    int m_addedLast = -1;   // them every sub-pixel is still reset  // sub-pixels whose mask is full; every add leaves full masks in the full state
    bool m_rowEmpty = true;
    bool m_subReset = false;  // ComposeLast reset the sub-pixels and lists the row's adds reached
    int m_order = 0;  // the screen-door order counter of the row (kept here, not per thread)
    bool m_flattenActive = false;
    std::vector<SR_SamplingMask> m_flatten;
    std::vector<std::unique_ptr<SR_MaskLine>> m_stencilLines;
    std::vector<std::pair<int, int>> m_runs;
    std::vector<SR_Colour> m_colourBatch = std::vector<SR_Colour>(kColourBatch);
};

// The adds every shaded pixel goes through: defined here so that they are
// inlined where pixels are added.
inline void SR_SubPixel::Add(const SR_SamplingMask& m, const SR_Colour& c)
{
    if (mask.IsEmpty() && m.IsFull()) {
        colour = c;
        mask.SetFull();
        return;
    }
    if (m.IsEmpty() || m.HasNoBit())
        return;
    colour += c * m.Coverage();
    mask.Add(m);
}

inline void SR_Sampling::AddImpl(int column, SR_SamplingMask& m, const SR_Colour& c, bool checkAlpha)
{
    if (m.IsEmpty())
        return;
    SR_SubPixel& sub = m_sub[column];
    if (sub.mask.IsFull())
        return;
    if (checkAlpha && c.alpha <= 0.0f)
        return;
    if (m.IsFull() && sub.mask.IsEmpty() && m_listActive && !m_flattenActive) {
        // A colour covering the whole pixel behind one translucent fragment
        // that covers it whole, nothing opaque there yet: what the adds
        // through the fragments come to, with the same states left behind.
        SR_TransparencySubPixel* f = m_lists[column];
        if (f && !f->next && f->mask.IsFull()) {
            if (!(checkAlpha && c.alpha < 1.0f)) {
                NoteAdded(column);
                sub.colour = SR_Over(f->colour, c, true);
                sub.mask.SetFull();
                f->mask.SetEmpty();
                m.SetEmpty();
                NoteFull(column);
                m_rowEmpty = false;
                return;
            }
            if (m_exact) {
                NoteAdded(column);
                f->colour = SR_Over(f->colour, c, false);
                m.SetEmpty();
                m_rowEmpty = false;
                return;
            }
        }
    }
    m.ClipWith(sub.mask);
    if (m_flattenActive) {
        AddFlattened(column, m, c, checkAlpha);
        return;
    }
    if (checkAlpha && c.alpha < 1.0f)
        AddTransparent(column, m, c);
    else
        AddOpaque(column, m, c);
    NoteIfFull(column);
}

inline void SR_Sampling::AddOpaque(int column, SR_SamplingMask& m, const SR_Colour& c)
{
    NoteAdded(column);
    if (m_listActive && m_lists[column])
        AddThroughFragments(column, m, c);
    if (m.HasNoBit()) {
        m.SetEmpty();
        return;
    }
    if (m.IsEmpty())
        return;
    m_sub[column].Add(m, c);
}

// The span from l to r of a row, as polygon rows draw spans: clamped to the
// row (r too), its columns first to last touched in the line and its end
// pixels' samples marked where the sub-pixel is not full. False when the
// span draws nothing more: none (off the row, reversed, not a number) or
// within one pixel; otherwise the caller fills the pixels between the ends.
inline bool SR_MarkSpanEnds(SR_MaskLine& line, const SR_Sampling& s, float l, float& r, int& first, int& last)
{
    const int width = line.GetWidth();
    const float fw = static_cast<float>(width);
    if (std::isnan(l) || std::isnan(r) || r <= 0.0f || l >= fw)
        return false;
    if (l < 0.0f)
        l = 0.0f;
    first = static_cast<int>(l);
    if (r >= fw) {
        last = width - 1;
        r = fw;
    } else {
        last = static_cast<int>(r);
    }
    if (last < first)
        return false;
    line.Touch(first, last);
    if (first == last) {
        if (!s.GetSubPixel(first).mask.IsFull()) {
            SR_SamplingMask& m = line[first];
            m.AddLastColumnRight(static_cast<int>((l - static_cast<float>(first)) * 16.0f));
            m.ClearLastColumnRight(static_cast<int>((r - static_cast<float>(first)) * 16.0f));
        }
        return false;
    }
    if (!s.GetSubPixel(first).mask.IsFull())
        line[first].AddLastColumnRight(static_cast<int>((l - static_cast<float>(first)) * 16.0f));
    if (!s.GetSubPixel(last).mask.IsFull())
        line[last].SetLastColumn(static_cast<int>((r - static_cast<float>(last)) * 16.0f));
    return true;
}

#if defined(__SSE2__)
// The bytes of kPackPixels opaque pixels (blue, green, red, then alpha 255)
// from their colours (four floats each, 32-byte aligned; pixel i in slot
// 2 (i mod 4) + i / 4), each channel as SR_Colour::Copy gives it. Returns
// the pixels whose alpha is not 1 or more (bit i: pixel i). The AVX2 one is
// for processors that have it; both give the same.
namespace sr_compose {
constexpr int kPackPixels = 8;
unsigned PackBgraSse2(const float* colours, uint32_t* pixels);
unsigned PackBgraAvx2(const float* colours, uint32_t* pixels);
} // namespace sr_compose
#endif
