#include "canvas/software/SR_Sampling.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif
#include <stdexcept>
#include <string>

// --- sub-pixels and fragments ---

static SR_Colour Over(const SR_Colour& front, const SR_Colour& back, bool opaqueResult)
{
    return SR_Over(front, back, opaqueResult);
}

void SR_TransparencySubPixel::ClipAndAdd(SR_SamplingMask& m, const SR_Colour& c, SR_TSP_MemoryPool& pool)
{
    SR_TransparencySubPixel* f = this;
    while (f) {
        SR_TransparencySubPixel* following = f->next;
#if defined(__SSE2__)
        if (m.IsPartial() && f->mask.IsPartial()) {
            // Both partial, as at most edge pixels: the steps below on the
            // bits at once (the states stay partial).
            uint32_t *mb = m.Words(), *fb = f->mask.Words();
            const __m128i m0 = sr_mask::Load(mb), m1 = sr_mask::Load(mb + 4);
            const __m128i f0 = sr_mask::Load(fb), f1 = sr_mask::Load(fb + 4);
            const __m128i x0 = _mm_and_si128(m0, f0), x1 = _mm_and_si128(m1, f1);
            const __m128i zero = _mm_setzero_si128();
            __m128i r0 = m0, r1 = m1;
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x0, x1), zero)) != 0xFFFF) {
                SR_SamplingMask both;
                both.SetPartialBits(0);
                sr_mask::Store(both.Words(), x0);
                sr_mask::Store(both.Words() + 4, x1);
                SR_TransparencySubPixel* t = pool.Allocate(both, f->colour);
                sr_mask::Store(fb, _mm_andnot_si128(x0, f0));
                sr_mask::Store(fb + 4, _mm_andnot_si128(x1, f1));
                r0 = _mm_andnot_si128(x0, m0);
                r1 = _mm_andnot_si128(x1, m1);
                sr_mask::Store(mb, r0);
                sr_mask::Store(mb + 4, r1);
                t->colour = Over(f->colour, c, false);
                t->next = following;
                f->next = t;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(r0, r1), zero)) == 0xFFFF) {
                m.SetEmpty();
                return;
            }
            f = following;
            continue;
        }
#endif
        SR_SamplingMask both = m;
        both.Intersect(f->mask);
        if (both.HasNoBit())
            both.SetEmpty();
        // An empty intersection needs no fragment (taking one and giving it
        // back would leave the pool as it was).
        if (!both.IsEmpty() && m.IsFull()) {
            // All of the fragment lies under the new colour: it takes the
            // mixed colour itself. (A new fragment with its mask and that
            // colour after it would leave it with no sample, adding nothing
            // to any sum it is part of.)
            f->colour = Over(f->colour, c, false);
            m.ClipWith(f->mask);
        } else if (!both.IsEmpty()) {
            SR_TransparencySubPixel* t = pool.Allocate(both, f->colour);
            f->mask.ClipWith(t->mask);
            m.ClipWith(t->mask);
            t->colour = Over(f->colour, c, false);
            t->next = following;
            f->next = t;
        }
        if (m.HasNoBit())
            m.SetEmpty();
        if (m.IsEmpty())
            return;
        f = following;
    }
    SR_TransparencySubPixel* tail = this;
    while (tail->next)
        tail = tail->next;
    tail->next = pool.Allocate(m, c);
}

// --- pool ---

SR_TSP_MemoryPool::SR_TSP_MemoryPool(int capacity)
    : m_capacity(capacity), m_first(nullptr), m_current(nullptr), m_next(nullptr), m_end(nullptr)
{
    m_first = NewBlock();
    Reset();
}

SR_TSP_MemoryPool::~SR_TSP_MemoryPool()
{
    Block* b = m_first;
    while (b) {
        Block* n = b->next;
        ::operator delete(b);
        b = n;
    }
}

SR_TSP_MemoryPool::Block* SR_TSP_MemoryPool::NewBlock()
{
    void* raw = ::operator new(sizeof(Block) + sizeof(SR_TransparencySubPixel) * static_cast<size_t>(m_capacity));
    Block* b = static_cast<Block*>(raw);
    b->next = nullptr;
    return b;
}

SR_TransparencySubPixel* SR_TSP_MemoryPool::AllocateInNextBlock(SR_SamplingMask& m, const SR_Colour& c)
{
    if (!m_current->next)
        m_current->next = NewBlock();
    m_current = m_current->next;
    m_next = m_current->Items();
    m_end = m_next + m_capacity;
    return new (m_next++) SR_TransparencySubPixel(m, c);
}

void SR_TSP_MemoryPool::Release(SR_TransparencySubPixel* last)
{
    if (m_next != m_current->Items() && m_next - 1 == last)
        --m_next;
}

void SR_TSP_MemoryPool::Reset()
{
    m_current = m_first;
    m_next = m_first->Items();
    m_end = m_next + m_capacity;
}

int SR_TSP_MemoryPool::GetBlockCount() const
{
    int n = 0;
    for (Block* b = m_first; b; b = b->next)
        ++n;
    return n;
}

// --- sampling row ---

SR_TSP_MemoryPool* SR_Sampling::CreatePool(int capacity)
{
    if (capacity < 1 || capacity > SR_TSP_MemoryPool::kMaxCapacity)
        throw std::length_error("Fragment pool capacity " + std::to_string(capacity) +
                                " is outside 1 to 65535: the canvas is too wide for exact transparency");
    return new SR_TSP_MemoryPool(capacity);
}

void SR_Sampling::DeletePool(SR_TSP_MemoryPool* pool) { delete pool; }

SR_Sampling::SR_Sampling(int width, int row, bool exactTransparency, bool antiAliasing, SR_TSP_MemoryPool* pool)
    : m_exact(exactTransparency), m_antiAliasing(antiAliasing), m_width(width), m_row(row),
      m_sub(static_cast<size_t>(width)), m_line1(width, row), m_line2(width, row), m_wide(width, row),
      m_pool(pool), m_fullBits((static_cast<size_t>(width) + 63) / 64, 0), m_flatten(static_cast<size_t>(width))
{
    // One sampling row serves one frame: the screen-door order starts over, so a
    // frame's pixels do not depend on what was drawn earlier in the process.
    SR_SamplingMask::ResetOrder();
}

SR_Sampling::~SR_Sampling() = default;

namespace {
// Empties the fragment lists from first to last. Few columns hold fragments:
// the heads are read eight at a time and only the groups holding one written.
void ClearHeads(SR_TransparencySubPixel** heads, int first, int last)
{
    int c = first;
#if defined(__AVX2__)
    for (; c + 8 <= last + 1; c += 8) {
        __m256i* h = reinterpret_cast<__m256i*>(heads + c);
        const __m256i any = _mm256_or_si256(_mm256_loadu_si256(h), _mm256_loadu_si256(h + 1));
        if (!_mm256_testz_si256(any, any)) {
            _mm256_storeu_si256(h, _mm256_setzero_si256());
            _mm256_storeu_si256(h + 1, _mm256_setzero_si256());
        }
    }
#elif defined(__SSE2__)
    for (; c + 8 <= last + 1; c += 8) {
        __m128i* h = reinterpret_cast<__m128i*>(heads + c);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(h), _mm_loadu_si128(h + 1)),
                                         _mm_or_si128(_mm_loadu_si128(h + 2), _mm_loadu_si128(h + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF)
            for (int i = 0; i < 4; ++i)
                _mm_storeu_si128(h + i, _mm_setzero_si128());
    }
#endif
    for (; c <= last; ++c)
        heads[c] = nullptr;
}
} // namespace

void SR_Sampling::Reset(int row)
{
    // Fragments are listed only in columns an add reached: the lists are
    // empty again for the next row that needs them.
    if (!m_subReset) {
        for (int c = m_addedFirst; c <= m_addedLast; ++c)
            m_sub[static_cast<size_t>(c)].Reset();
        if (m_listActive && m_addedFirst <= m_addedLast)
            ClearHeads(m_lists.data(), m_addedFirst, m_addedLast);
    }
    m_subReset = false;
    m_addedFirst = m_width;
    m_addedLast = -1;
    m_listActive = false;
    if (m_pool)
        m_pool->Reset();
    m_row = row;
    // Screen-door thinning of a row depends on its row number only: rows can be
    // shaded in any order and on any thread with the same pixels.
    SR_SamplingMask::SetOrder(row);
    m_order = SR_SamplingMask::CurrentOrder();
    m_masks.clear();
    m_full = false;
    m_fullCount = 0;
    std::fill(m_fullBits.begin(), m_fullBits.end(), 0);
    m_rowEmpty = true;
}

void SR_Sampling::ActivateTransparencyList()
{
    // Reset emptied the lists the last row used.
    if (m_lists.empty())
        m_lists.resize(static_cast<size_t>(m_width), nullptr);
    m_listActive = true;
}

void SR_Sampling::ClipWithClippingPlane(int column, SR_SamplingMask& m) const
{
    for (const SR_MaskLine* line : m_masks) {
        if (column < line->GetFirst() || column > line->GetLast()) {
            m.SetEmpty();
            return;
        }
        m.ClipWith((*line)[column]);
    }
}

SR_MaskLine& SR_Sampling::GetStencilLine()
{
    const size_t depth = m_masks.size();
    while (m_stencilLines.size() <= depth)
        m_stencilLines.push_back(std::make_unique<SR_MaskLine>(m_width, m_row));
    return *m_stencilLines[depth];
}

void SR_Sampling::SetFlattenActive(bool on)
{
    m_flattenActive = on;
    if (on)
        for (SR_SamplingMask& m : m_flatten)
            m.SetEmpty();
}


void SR_Sampling::AddFlattened(int column, SR_SamplingMask& m, const SR_Colour& c, bool checkAlpha)
{
    // Within a flatten group the member claims its whole coverage, also the
    // samples screen-door thinning or fragments in front leave unpainted, so
    // that members behind never show through it.
    m.ClipWith(m_flatten[column]);
    const SR_SamplingMask claimed = m;
    if (checkAlpha && c.alpha < 1.0f)
        AddTransparent(column, m, c);
    else
        AddOpaque(column, m, c);
    NoteIfFull(column);
    m_flatten[column].Add(claimed);
}

void SR_Sampling::AddWhole(int column, const SR_Colour& c)
{
    SR_SamplingMask m;
    m.SetFull();
    AddNoAlpha(column, m, c);
}

void SR_Sampling::AddCopy(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c)
{
    SR_SamplingMask t;
    if (whole)
        t.SetFull();
    else
        t = m;
    AddNoAlpha(column, t, c);
}

[[gnu::always_inline]] inline void SR_Sampling::PassThroughFragments(int column, SR_SamplingMask& m,
                                                                     const SR_Colour& c)
{
    PassFrom(column, m_lists[column], m, c);
}

[[gnu::always_inline]] inline void SR_Sampling::PassFrom(int column, SR_TransparencySubPixel* f, SR_SamplingMask& m,
                                                         const SR_Colour& c)
{
    SR_SubPixel& sub = m_sub[column];
    for (; f; f = f->next) {
#if defined(__SSE2__)
        if (m.IsPartial() && sub.mask.IsPartial() && f->mask.IsPartial()) {
            // The three partial, as at most edge pixels: the steps below
            // leave every state as it is and come to these on the bits.
            uint32_t *fb = f->mask.Words(), *mb = m.Words(), *sb = sub.mask.Words();
            const __m128i f0 = sr_mask::Load(fb), f1 = sr_mask::Load(fb + 4);
            const __m128i m0 = sr_mask::Load(mb), m1 = sr_mask::Load(mb + 4);
            __m128i s0 = sr_mask::Load(sb), s1 = sr_mask::Load(sb + 4);
            const __m128i t0 = _mm_and_si128(f0, m0), t1 = _mm_and_si128(f1, m1);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(t0, t1), _mm_setzero_si128())) != 0xFFFF) {
                SR_SamplingMask t;
                t.SetPartialBits(0);
                sr_mask::Store(t.Words(), t0);
                sr_mask::Store(t.Words() + 4, t1);
                sub.colour += Over(f->colour, c, true) * t.Coverage();
                s0 = _mm_or_si128(s0, t0);
                s1 = _mm_or_si128(s1, t1);
                sr_mask::Store(sb, s0);
                sr_mask::Store(sb + 4, s1);
            }
            sr_mask::Store(mb, _mm_andnot_si128(s0, m0));
            sr_mask::Store(mb + 4, _mm_andnot_si128(s1, m1));
            sr_mask::Store(fb, _mm_andnot_si128(s0, f0));
            sr_mask::Store(fb + 4, _mm_andnot_si128(s1, f1));
            continue;
        }
#endif
        SR_SamplingMask t = f->mask;
        t.Intersect(m);
        if (!t.IsEmpty() && !t.HasNoBit())  // otherwise the add changes nothing
            sub.Add(t, Over(f->colour, c, true));
        m.ClipWith(sub.mask);
        f->mask.ClipWith(sub.mask);
    }
}

void SR_Sampling::AddThroughFragments(int column, SR_SamplingMask& m, const SR_Colour& c)
{
    PassThroughFragments(column, m, c);
}

void SR_Sampling::AddOverFragments(int column, bool whole, const SR_SamplingMask& m, const SR_Colour& c)
{
    SR_SubPixel& sub = m_sub[static_cast<size_t>(column)];
    // AddOpaque's steps at a pixel known to have fragments, the pass inline.
    NoteAdded(column);
#if defined(__SSE2__)
    if (!sub.mask.IsFull() && (whole || !m.IsEmpty())) {
        // While the fragments are partial, the pass comes to the same steps
        // on the bits whatever else is partial, empty or full: an empty
        // sub-pixel as no bit, a whole coverage not yet clipped (tFull) as
        // every bit. Bits and colour are held here and stored once.
        const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
        bool subEmpty = sub.mask.IsEmpty();
        const bool tWhole = whole || m.IsFull();
        bool tFull = tWhole && subEmpty;
        __m128i s0 = zero, s1 = zero;
        if (!subEmpty) {
            s0 = sr_mask::Load(sub.mask.Words());
            s1 = sr_mask::Load(sub.mask.Words() + 4);
        }
        __m128i t0 = ones, t1 = ones;
        if (!tWhole) {
            t0 = sr_mask::Load(m.Words());
            t1 = sr_mask::Load(m.Words() + 4);
        }
        t0 = _mm_andnot_si128(s0, t0);
        t1 = _mm_andnot_si128(s1, t1);
        // The colours' four channels side by side: each lane takes the
        // operations SR_Over and the sums take on that channel.
        __m128 colour = _mm_loadu_ps(&sub.colour.blue);
        const __m128 back = _mm_loadu_ps(&c.blue);
        const __m128 rgb = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 opaque = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        alignas(16) uint32_t taken[8];
        SR_TransparencySubPixel* f = m_lists[static_cast<size_t>(column)];
        for (; f && f->mask.IsPartial(); f = f->next) {
            uint32_t* fb = f->mask.Words();
            const __m128i f0 = sr_mask::Load(fb), f1 = sr_mask::Load(fb + 4);
            const __m128i x0 = _mm_and_si128(f0, t0), x1 = _mm_and_si128(f1, t1);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x0, x1), zero)) != 0xFFFF) {
                _mm_store_si128(reinterpret_cast<__m128i*>(taken), x0);
                _mm_store_si128(reinterpret_cast<__m128i*>(taken + 4), x1);
                const __m128 over = _mm_or_ps(
                    _mm_and_ps(_mm_add_ps(_mm_loadu_ps(&f->colour.blue),
                                          _mm_mul_ps(_mm_set1_ps(1.0f - f->colour.alpha), back)),
                               rgb),
                    opaque);
                colour = _mm_add_ps(colour,
                                    _mm_mul_ps(over, _mm_set1_ps(static_cast<float>(SamplesOf(taken)) / 256.0f)));
                s0 = _mm_or_si128(s0, x0);
                s1 = _mm_or_si128(s1, x1);
                subEmpty = false;
                tFull = false;
            }
            t0 = _mm_andnot_si128(s0, t0);
            t1 = _mm_andnot_si128(s1, t1);
            sr_mask::Store(fb, _mm_andnot_si128(s0, f0));
            sr_mask::Store(fb + 4, _mm_andnot_si128(s1, f1));
        }
        if (f) {
            // A fragment empty or full: the rest of the pass goes the general
            // way from the states held so far.
            _mm_storeu_ps(&sub.colour.blue, colour);
            if (!subEmpty) {
                sub.mask.SetPartialBits(0);
                sr_mask::Store(sub.mask.Words(), s0);
                sr_mask::Store(sub.mask.Words() + 4, s1);
            }
            SR_SamplingMask t;
            if (tFull) {
                t.SetFull();
            } else {
                t.SetPartialBits(0);
                sr_mask::Store(t.Words(), t0);
                sr_mask::Store(t.Words() + 4, t1);
            }
            PassFrom(column, f, t, c);
            if (!t.IsEmpty() && !t.HasNoBit())
                sub.Add(t, c);
            NoteIfFull(column);
            return;
        }
        if (tFull) {
            // No sample taken by a fragment: the pixel takes the colour whole.
            sub.colour = c;
            sub.mask.SetFull();
            NoteFull(column);
            m_rowEmpty = false;
            return;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(taken), t0);
        _mm_store_si128(reinterpret_cast<__m128i*>(taken + 4), t1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(t0, t1), zero)) != 0xFFFF) {
            colour = _mm_add_ps(colour, _mm_mul_ps(back, _mm_set1_ps(static_cast<float>(SamplesOf(taken)) / 256.0f)));
            s0 = _mm_or_si128(s0, t0);
            s1 = _mm_or_si128(s1, t1);
            subEmpty = false;
        }
        _mm_storeu_ps(&sub.colour.blue, colour);
        m_rowEmpty = false;
        if (subEmpty)
            return;
        sub.mask.SetPartialBits(0);
        sr_mask::Store(sub.mask.Words(), s0);
        sr_mask::Store(sub.mask.Words() + 4, s1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s0, s1), ones)) == 0xFFFF) {
            sub.mask.SetFull();
            NoteFull(column);
        }
        return;
    }
#endif
    SR_SamplingMask t;
    if (whole)
        t.SetFull();
    else
        t = m;
    t.ClipWith(sub.mask);
    PassThroughFragments(column, t, c);
    if (t.HasNoBit())
        t.SetEmpty();
    else if (!t.IsEmpty())
        sub.Add(t, c);
    NoteIfFull(column);
}

void SR_Sampling::AddTransparent(int column, SR_SamplingMask& m, const SR_Colour& c)
{
    NoteAdded(column);
    if (m_exact) {
        if (!m_listActive)
            ActivateTransparencyList();
        SR_TransparencySubPixel*& head = m_lists[column];
        if (!head)
            head = m_pool->Allocate(m, c);
        else
            head->ClipAndAdd(m, c, *m_pool);
        return;
    }
    float x;
    if (m.IsFull() && c.alpha > 0.0f && c.alpha < 1.0f) {
        // A whole pixel thins to the thinning rows themselves, whose samples
        // are counted by their level: no intersection, no count.
        const int samples = m.ThinWhole(c.alpha, m_order);
        if (samples == 0)
            return;
        x = static_cast<float>(samples) / 256.0f;
    } else {
        m.SetTransparancy(c.alpha, m_order);
        if (m.IsEmpty() || m.HasNoBit())
            return;
        x = m.Coverage();
    }
    if (x == 0.0f)
        return;
    SR_SubPixel& sub = m_sub[column];
    sub.colour += c * (x / c.alpha);
    sub.mask.Add(m);
}

SR_Colour SR_Sampling::PixelColour(int column) const
{
    const SR_SubPixel& s = m_sub[column];
    SR_Colour k = s.colour;
    if (m_listActive && m_lists[column] && !s.mask.IsFull() && !s.mask.HasAllBits())
        for (const SR_TransparencySubPixel* f = m_lists[column]; f; f = f->next)
            k += f->colour * f->mask.Coverage();
    return k;
}

namespace {
#if defined(__SSE2__)
// ClampValue8 of the unit values in the lanes of v: 255 from 1 up, the
// integer part of v x 255 between, 0 below (and for NaN).
inline __m128i UnitBytes(__m128 v)
{
    // Clamped to 0 to 1 first (the maximum takes its second operand, 0, for
    // NaN): 1 gives 255, and the values between keep their products.
    const __m128 u = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_mul_ps(u, _mm_set1_ps(255.0f)));
}

inline void StoreColourBytes(__m128i t, unsigned char* p, int red, int green, int blue)
{
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), t);
    p[blue] = static_cast<unsigned char>(v[0]);
    p[green] = static_cast<unsigned char>(v[1]);
    p[red] = static_cast<unsigned char>(v[2]);
}
#endif

// SR_Colour::Copy and Compose for 8-bit channels; with SSE2 the three
// channels go through the same operations side by side (each lane rounds
// as the single operation would).
inline void CopyColour(const SR_Colour& k, unsigned char* p, int red, int green, int blue)
{
#if defined(__SSE2__)
    const __m128 c = _mm_loadu_ps(&k.blue);
    StoreColourBytes(UnitBytes(_mm_div_ps(c, _mm_set1_ps(255.0f))), p, red, green, blue);
#else
    k.Copy(p, red, green, blue);
#endif
}

inline void ComposeColour(const SR_Colour& k, unsigned char* p, int red, int green, int blue)
{
#if defined(__SSE2__)
    if (k.alpha <= 0.0f)
        return;
    if (k.alpha >= 1.0f) {
        CopyColour(k, p, red, green, blue);
        return;
    }
    const __m128 c = _mm_loadu_ps(&k.blue);
    const __m128 stored = _mm_setr_ps(static_cast<float>(p[blue]), static_cast<float>(p[green]),
                                      static_cast<float>(p[red]), 0.0f);
    const __m128 mx = _mm_set1_ps(255.0f);
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_div_ps(stored, mx), _mm_set1_ps(1.0f - k.alpha)), _mm_div_ps(c, mx));
    StoreColourBytes(UnitBytes(v), p, red, green, blue);
#else
    k.Compose(p, red, green, blue);
#endif
}

// SR_Colour's == (the four channels compared as floats).
inline bool SameColour(const SR_Colour& a, const SR_Colour& b)
{
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&a.blue), _mm_loadu_ps(&b.blue))) == 0xF;
#else
    return a == b;
#endif
}

inline void CopyColour(const SR_Colour& k, int16_t* p, int red, int green, int blue) { k.Copy(p, red, green, blue); }
inline void ComposeColour(const SR_Colour& k, int16_t* p, int red, int green, int blue)
{
    k.Compose(p, red, green, blue);
}
} // namespace

template <class T>
void SR_Sampling::ComposeImpl(const SR_Options& options, T* row, int channels, int red, int green, int blue,
                              int alpha) const
{
    const T mx = static_cast<T>(SR_ChannelMax<T>::value);
    if (m_rowEmpty) {
        if (channels == 4 && !options.keepAlpha)
            for (int c = 0; c < m_width; ++c)
                row[c * 4 + alpha] = mx;
        return;
    }
    T* p = row;
    if (options.keepAlpha && channels == 4) {
        for (int c = 0; c < m_width; ++c, p += 4)
            PixelColour(c).Copy(p, red, green, blue, alpha);
        return;
    }
    if (channels == 4)
        ComposeCovered<T, 4>(row, red, green, blue, alpha);
    else
        ComposeCovered<T, 3>(row, red, green, blue, alpha);
}

// The pixels of a row without keep-alpha, for a known channel count.
template <class T, int Channels>
void SR_Sampling::ComposeCovered(T* row, int red, int green, int blue, int alpha) const
{
    const T mx = static_cast<T>(SR_ChannelMax<T>::value);
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, unsigned char> && Channels == 4) {
        if ((1 << red | 1 << green | 1 << blue | 1 << alpha) == 15) {
            ComposeBytes4(row, red, green, blue, alpha);
            return;
        }
    }
#endif
    T* p = row;
    // Covered pixels of one colour follow each other in runs: the channel
    // values of the last colour copied are kept.
    const SR_Colour* last = nullptr;
    T lastValues[3] = {0, 0, 0};
    SR_Colour lastColour;
    auto copy = [&](const SR_Colour& k) {
        if (last && SameColour(*last, k)) {
            p[red] = lastValues[0];
            p[green] = lastValues[1];
            p[blue] = lastValues[2];
            return;
        }
        CopyColour(k, p, red, green, blue);
        lastColour = k;
        last = &lastColour;
        lastValues[0] = p[red];
        lastValues[1] = p[green];
        lastValues[2] = p[blue];
    };
    if (m_listActive) {
        for (int c = 0; c < m_width; ++c, p += Channels) {
            // An opaque result is copied whatever the pixel held. (The
            // colour as PixelColour gives it.)
            const SR_SubPixel& s = m_sub[c];
            SR_Colour k = s.colour;
            if (m_lists[c] && !s.mask.IsFull() && !s.mask.HasAllBits())
                for (const SR_TransparencySubPixel* f = m_lists[c]; f; f = f->next)
                    k += f->colour * f->mask.Coverage();
            if (k.alpha >= 1.0f)
                copy(k);
            else
                ComposeColour(k, p, red, green, blue);
            if (Channels == 4)
                p[alpha] = mx;
        }
        return;
    }
    for (int c = 0; c < m_width; ++c, p += Channels) {
        const SR_SubPixel& s = m_sub[c];
        if (s.mask.IsFull() || s.mask.HasAllBits())
            copy(s.colour);
        else
            ComposeColour(s.colour, p, red, green, blue);
        if (Channels == 4)
            p[alpha] = mx;
    }
}

#if defined(__SSE2__)
namespace sr_compose {

namespace {
// PackBgraSse2 and PackBgraAvx2, inlined where blocks are composed.
[[gnu::always_inline]] inline unsigned PackSse2(const float* colours, uint32_t* pixels)
{
    const __m128 mx = _mm_set1_ps(255.0f);
    unsigned translucent = 0;
    for (int h = 0; h < 2; ++h) {
        // Pixels 4h to 4h + 3 lie in the slots h, h + 2, h + 4, h + 6.
        const __m128 a = _mm_load_ps(colours + 4 * h), b = _mm_load_ps(colours + 4 * (h + 2));
        const __m128 c = _mm_load_ps(colours + 4 * (h + 4)), d = _mm_load_ps(colours + 4 * (h + 6));
        const __m128 t0 = _mm_unpacklo_ps(a, b), t1 = _mm_unpackhi_ps(a, b);
        const __m128 t2 = _mm_unpacklo_ps(c, d), t3 = _mm_unpackhi_ps(c, d);
        const __m128 bl = _mm_movelh_ps(t0, t2), gr = _mm_movehl_ps(t2, t0);
        const __m128 rd = _mm_movelh_ps(t1, t3), al = _mm_movehl_ps(t3, t1);
        const __m128i px = _mm_or_si128(
            _mm_or_si128(UnitBytes(_mm_div_ps(bl, mx)), _mm_slli_epi32(UnitBytes(_mm_div_ps(gr, mx)), 8)),
            _mm_or_si128(_mm_slli_epi32(UnitBytes(_mm_div_ps(rd, mx)), 16),
                         _mm_set1_epi32(static_cast<int>(0xFF000000u))));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 4 * h), px);
        translucent |= (~static_cast<unsigned>(_mm_movemask_ps(_mm_cmpge_ps(al, _mm_set1_ps(1.0f)))) & 0xFu) << (4 * h);
    }
    return translucent;
}

// UnitBytes of the lanes of channel / 255.
__attribute__((target("avx2"))) inline __m256i UnitBytesAvx2(__m256 channel)
{
    const __m256 mx = _mm256_set1_ps(255.0f);
    const __m256 v = _mm256_div_ps(channel, mx);
    const __m256 u = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(u, mx));
}
__attribute__((target("avx2"))) inline __m256 LoadHalves(const float* p)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(p)), _mm_load_ps(p + 4), 1);
}

// PackAvx2 of colours already in registers: pixels 0 and 4 in a, 1 and 5
// in b, 2 and 6 in c, 3 and 7 in d; the pixels' bytes into px.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline unsigned PackRegsAvx2(__m256 a, __m256 b, __m256 c,
                                                                                     __m256 d, __m256i& px)
{
    // Each half transposed into blue, green, red and alpha of four pixels.
    const __m256d t0 = _mm256_castps_pd(_mm256_unpacklo_ps(a, b)), t1 = _mm256_castps_pd(_mm256_unpackhi_ps(a, b));
    const __m256d t2 = _mm256_castps_pd(_mm256_unpacklo_ps(c, d)), t3 = _mm256_castps_pd(_mm256_unpackhi_ps(c, d));
    const __m256 bl = _mm256_castpd_ps(_mm256_unpacklo_pd(t0, t2)), gr = _mm256_castpd_ps(_mm256_unpackhi_pd(t0, t2));
    const __m256 rd = _mm256_castpd_ps(_mm256_unpacklo_pd(t1, t3)), al = _mm256_castpd_ps(_mm256_unpackhi_pd(t1, t3));
    px = _mm256_or_si256(
        _mm256_or_si256(UnitBytesAvx2(bl), _mm256_slli_epi32(UnitBytesAvx2(gr), 8)),
        _mm256_or_si256(_mm256_slli_epi32(UnitBytesAvx2(rd), 16), _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
    return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(al, _mm256_set1_ps(1.0f), _CMP_GE_OQ))) & 0xFFu;
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline unsigned PackAvx2(const float* colours,
                                                                                 uint32_t* pixels)
{
    // Loaded by halves: the colours were just stored a pixel at a time, and
    // a load spanning two stores would wait until they reach the cache.
    __m256i px;
    const unsigned translucent = PackRegsAvx2(LoadHalves(colours), LoadHalves(colours + 8), LoadHalves(colours + 16),
                                              LoadHalves(colours + 24), px);
    _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), px);
    return translucent;
}
} // namespace

unsigned PackBgraSse2(const float* colours, uint32_t* pixels) { return PackSse2(colours, pixels); }

__attribute__((target("avx2"))) unsigned PackBgraAvx2(const float* colours, uint32_t* pixels)
{
    return PackAvx2(colours, pixels);
}

} // namespace sr_compose

namespace {
// Where a block's pixel i lies among the colours a pack takes.
constexpr int PackSlot(int i) { return 2 * (i & 3) + (i >> 2); }

// ComposeBytes4's pixels c0 to c0 + n - 1 (n at most kPackPixels) of a row
// with blue, green, red, alpha in bytes 0 to 3 (lists: the pixels' fragments,
// or null when there are none).
template <bool Lists, class Pack>
[[gnu::always_inline]] inline void ComposeBgraBlock(const SR_SubPixel* sub, const SR_TransparencySubPixel* const* lists,
                                                    int c0, int n, unsigned char* row, Pack pack)
{
    // The block's colours gathered and converted side by side whatever they
    // are (a pixel's bytes depend on its colour only), then the pixels that
    // are not opaque composed over the stored bytes as the pixel-by-pixel
    // loop does, and the block stored.
    constexpr int kN = sr_compose::kPackPixels;
    alignas(32) float colours[4 * kN];
    alignas(32) uint32_t pixels[kN];
    // Pixel c's colour into slot i; for the pixels without fragments, whether
    // they are not opaque by their masks.
    auto gather = [&](int c, int i) -> unsigned {
        const SR_SubPixel& s = sub[c];
        float* slot = colours + 4 * PackSlot(i);
        if constexpr (Lists) {
            // The colour as PixelColour gives it; opaque when its alpha is
            // 1 or more, whatever the pixel held.
            const SR_TransparencySubPixel* f = lists[c];
            if (f && !s.mask.IsFull() && !s.mask.HasAllBits()) {
                SR_Colour k = s.colour;
                for (; f; f = f->next)
                    k += f->colour * f->mask.Coverage();
                std::memcpy(slot, &k.blue, 4 * sizeof(float));
                return 0;
            }
            std::memcpy(slot, &s.colour.blue, 4 * sizeof(float));
            return 0;
        } else {
            std::memcpy(slot, &s.colour.blue, 4 * sizeof(float));
            return !s.mask.IsFull() && !s.mask.HasAllBits() ? 1u << i : 0u;
        }
    };
    unsigned translucent = 0;
    if (n == kN) {
        if (Lists) {
            // Most blocks have no fragment: their colours are the sub-pixels'.
            uintptr_t any = 0;
            for (int i = 0; i < kN; ++i)
                any |= reinterpret_cast<uintptr_t>(lists[c0 + i]);
            if (!any) {
#pragma GCC unroll 8
                for (int i = 0; i < kN; ++i)
                    std::memcpy(colours + 4 * PackSlot(i), &sub[c0 + i].colour.blue, 4 * sizeof(float));
            } else {
#pragma GCC unroll 8
                for (int i = 0; i < kN; ++i)
                    gather(c0 + i, i);
            }
        } else {
#pragma GCC unroll 8
            for (int i = 0; i < kN; ++i)
                translucent |= gather(c0 + i, i);
        }
    } else {
        for (int i = 0; i < n; ++i)
            translucent |= gather(c0 + i, i);
        for (int i = n; i < kN; ++i)
            std::memset(colours + 4 * PackSlot(i), 0, 4 * sizeof(float));
    }
    const unsigned byAlpha = pack(colours, pixels);
    if constexpr (Lists)
        translucent = byAlpha & ((1u << n) - 1);
    unsigned char* p = row + 4 * c0;
    for (; translucent; translucent &= translucent - 1) {
        const int i = __builtin_ctz(translucent);
        unsigned char* px = reinterpret_cast<unsigned char*>(pixels + i);
        std::memcpy(px, p + 4 * i, 4);
        SR_Colour k;
        std::memcpy(&k.blue, colours + 4 * PackSlot(i), 4 * sizeof(float));
        ComposeColour(k, px, 2, 1, 0);
        px[3] = 255;
    }
    if (n == kN)
        std::memcpy(p, pixels, sizeof pixels);
    else
        std::memcpy(p, pixels, 4 * static_cast<size_t>(n));
}

struct BlockSse2 {
    unsigned operator()(const float* colours, uint32_t* pixels) const
    {
        return sr_compose::PackSse2(colours, pixels);
    }
};
struct BlockAvx2 {
    __attribute__((target("avx2"))) unsigned operator()(const float* colours, uint32_t* pixels) const
    {
        return sr_compose::PackAvx2(colours, pixels);
    }
};

// With Clear, the sub-pixels c0 to c0 + n - 1 of a block just composed
// left as Reset leaves them, and their fragment lists emptied (heads: null
// without lists), where the block reaches the columns first to last
// (outside them they are so already).
template <bool Clear>
[[gnu::always_inline]] inline void ResetBlock(SR_SubPixel* sub, SR_TransparencySubPixel** heads, int c0, int n,
                                              int first, int last)
{
    if constexpr (Clear) {
        if (c0 > last || c0 + n <= first)
            return;
        for (int i = 0; i < n; ++i)
            sub[c0 + i].Reset();
        if (heads)
            std::memset(heads + c0, 0, sizeof(*heads) * static_cast<size_t>(n));
    }
}

template <bool Lists, bool Clear>
void ComposeBgraRowSse2(SR_SubPixel* sub, SR_TransparencySubPixel** lists, int width, unsigned char* row, int first,
                        int last)
{
    for (int c0 = 0; c0 < width; c0 += sr_compose::kPackPixels) {
        const int n = std::min(sr_compose::kPackPixels, width - c0);
        ComposeBgraBlock<Lists>(sub, lists, c0, n, row, BlockSse2());
        ResetBlock<Clear>(sub, lists, c0, n, first, last);
    }
}

// The row's pixels; with first <= last the sub-pixels and fragment lists
// from first to last are reset block by block as they are composed.
void ComposeBgraSse2(SR_SubPixel* sub, SR_TransparencySubPixel** lists, int width, unsigned char* row, int first,
                     int last)
{
    const bool clear = first <= last;
    if (lists)
        clear ? ComposeBgraRowSse2<true, true>(sub, lists, width, row, first, last)
              : ComposeBgraRowSse2<true, false>(sub, lists, width, row, first, last);
    else
        clear ? ComposeBgraRowSse2<false, true>(sub, lists, width, row, first, last)
              : ComposeBgraRowSse2<false, false>(sub, lists, width, row, first, last);
}

// The colours of pixels i and i + 4 of a block, in the halves.
__attribute__((target("avx2"))) inline __m256 PairAvx2(const SR_SubPixel* s, int i)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&s[i].colour.blue)),
                                _mm_loadu_ps(&s[i + 4].colour.blue), 1);
}

template <bool Lists, bool Clear>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void
ComposeBgraRowAvx2(SR_SubPixel* sub, SR_TransparencySubPixel** lists, int width, unsigned char* row, int first,
                   int last)
{
    constexpr int kN = sr_compose::kPackPixels;
    static_assert(kN == 8, "a block is a register of pixels");
    // Whole blocks whose colours are their sub-pixels' (no fragments, or
    // fragments only behind full masks) take them straight into registers.
    // A colour copied (opaque) and its bytes are kept: a block of opaque
    // pixels all of that colour, as inside large shapes, takes the bytes
    // without converting them again. (Not a number: none yet.)
    __m256 ref = _mm256_set1_ps(__builtin_nanf(""));
    __m256i refBytes = _mm256_setzero_si256();
    const int whole = width & ~(kN - 1);
    static_assert(SR_SamplingMask::kFull == 0, "the full states or to 0");
    auto statesOf = [](const SR_SubPixel* s) {
        int states = 0;
        for (int i = 0; i < kN; ++i)
            states |= s[i].mask.GetState();
        return states;
    };
    for (int c0 = 0; c0 < whole; c0 += kN) {
        // A block's way out (break) goes past the reset of its sub-pixels.
        do {
            const SR_SubPixel* s = sub + c0;
            // 0 when every mask is full. Without fragments a pixel is opaque by
            // its mask; with them, by its alpha.
            int states = 0;
            if constexpr (Lists) {
                const __m256i* l = reinterpret_cast<const __m256i*>(lists + c0);
                const __m256i any = _mm256_or_si256(_mm256_loadu_si256(l), _mm256_loadu_si256(l + 1));
                if (!_mm256_testz_si256(any, any) && statesOf(s) != 0) {
                    ComposeBgraBlock<true>(sub, lists, c0, kN, row, BlockAvx2());
                    break;
                }
            } else {
                states = statesOf(s);
            }
            unsigned char* p = row + 4 * c0;
            const __m256 a = PairAvx2(s, 0), b = PairAvx2(s, 1), c = PairAvx2(s, 2), d = PairAvx2(s, 3);
            const __m256 same = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(a, ref, _CMP_EQ_OQ), _mm256_cmp_ps(b, ref, _CMP_EQ_OQ)),
                                              _mm256_and_ps(_mm256_cmp_ps(c, ref, _CMP_EQ_OQ), _mm256_cmp_ps(d, ref, _CMP_EQ_OQ)));
            if (_mm256_movemask_ps(same) == 0xFF && states == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), refBytes);
                break;
            }
            __m256i px;
            const unsigned byAlpha = sr_compose::PackRegsAvx2(a, b, c, d, px);
            unsigned translucent = 0;
            if constexpr (Lists) {
                translucent = byAlpha;
            } else if (states != 0) {
                for (int i = 0; i < kN; ++i)
                    if (!s[i].mask.IsFull() && !s[i].mask.HasAllBits())
                        translucent |= 1u << i;
            }
            if (!(translucent & 0x80u)) {
                // Pixel 7 was copied: its colour gives its bytes wherever it is opaque.
                ref = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(&s[7].colour.blue));
                refBytes = _mm256_permutevar8x32_epi32(px, _mm256_set1_epi32(7));
            }
            if (!translucent) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), px);
                break;
            }
            alignas(32) uint32_t pixels[kN];
            _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), px);
            for (; translucent; translucent &= translucent - 1) {
                const int i = __builtin_ctz(translucent);
                unsigned char* q = reinterpret_cast<unsigned char*>(pixels + i);
                std::memcpy(q, p + 4 * i, 4);
                ComposeColour(s[i].colour, q, 2, 1, 0);
                q[3] = 255;
            }
            std::memcpy(p, pixels, sizeof pixels);
        } while (false);
        ResetBlock<Clear>(sub, lists, c0, kN, first, last);
    }
    if (whole < width) {
        ComposeBgraBlock<Lists>(sub, lists, whole, width - whole, row, BlockAvx2());
        ResetBlock<Clear>(sub, lists, whole, width - whole, first, last);
    }
}

// As ComposeBgraSse2.
__attribute__((target("avx2"))) void ComposeBgraAvx2(SR_SubPixel* sub, SR_TransparencySubPixel** lists, int width,
                                                     unsigned char* row, int first, int last)
{
    const bool clear = first <= last;
    if (lists)
        clear ? ComposeBgraRowAvx2<true, true>(sub, lists, width, row, first, last)
              : ComposeBgraRowAvx2<true, false>(sub, lists, width, row, first, last);
    else
        clear ? ComposeBgraRowAvx2<false, true>(sub, lists, width, row, first, last)
              : ComposeBgraRowAvx2<false, false>(sub, lists, width, row, first, last);
}
} // namespace

void SR_Sampling::ComposeBytes4(unsigned char* row, int red, int green, int blue, int alpha) const
{
    // ComposeCovered for four 8-bit channels in the four bytes of a pixel.
    // Blue, green, red and alpha in bytes 0 to 3 (the common order) go by
    // blocks of pixels; other orders pixel by pixel: a pixel of the colour
    // copied last takes that pixel's four bytes (its alpha byte 255) in one
    // store, the colours compared in one step. (The row's fields are read
    // into locals: stores to the bytes could change them as far as the
    // compiler knows.)
    const int width = m_width;
    SR_SubPixel* sub = m_sub.data();
    // (Not written here: the lists are only cleared where sub-pixels are reset.)
    SR_TransparencySubPixel** lists = m_listActive ? const_cast<SR_TransparencySubPixel**>(m_lists.data()) : nullptr;
    if (blue == 0 && green == 1 && red == 2 && alpha == 3) {
        if (sr_mask::kHasAvx2)
            ComposeBgraAvx2(sub, lists, width, row, 0, -1);
        else
            ComposeBgraSse2(sub, lists, width, row, 0, -1);
        return;
    }
    unsigned char* p = row;
    bool haveLast = false;
    __m128 lastColour = _mm_setzero_ps();
    uint32_t lastBytes = 0;
    for (int c = 0; c < width; ++c, p += 4) {
        const SR_SubPixel& s = sub[c];
        bool opaque;
        SR_Colour k = s.colour;
        if (lists) {
            // The colour as PixelColour gives it; an opaque result is copied
            // whatever the pixel held.
            const SR_TransparencySubPixel* f = lists[c];
            if (f && !s.mask.IsFull() && !s.mask.HasAllBits())
                for (; f; f = f->next)
                    k += f->colour * f->mask.Coverage();
            opaque = k.alpha >= 1.0f;
        } else {
            opaque = s.mask.IsFull() || s.mask.HasAllBits();
        }
        if (!opaque) {
            ComposeColour(k, p, red, green, blue);
            p[alpha] = 255;
            continue;
        }
        const __m128 v = _mm_loadu_ps(&k.blue);
        if (haveLast && _mm_movemask_ps(_mm_cmpeq_ps(v, lastColour)) == 0xF) {
            std::memcpy(p, &lastBytes, 4);
            continue;
        }
        CopyColour(k, p, red, green, blue);
        p[alpha] = 255;
        std::memcpy(&lastBytes, p, 4);
        lastColour = v;
        haveLast = true;
    }
}
#endif

void SR_Sampling::Compose(const SR_Options& options, unsigned char* row, int channels, int red, int green, int blue,
                          int alpha) const
{
    ComposeImpl(options, row, channels, red, green, blue, alpha);
}

void SR_Sampling::Compose(const SR_Options& options, int16_t* row, int channels, int red, int green, int blue,
                          int alpha) const
{
    ComposeImpl(options, row, channels, red, green, blue, alpha);
}

void SR_Sampling::ComposeLast(const SR_Options& options, unsigned char* row, int channels, int red, int green,
                              int blue, int alpha)
{
#if defined(__SSE2__)
    // The way Compose takes for this layout (an empty row leaves the
    // sub-pixels to Reset: it reads none of them).
    if (!m_rowEmpty && !options.keepAlpha && channels == 4 && blue == 0 && green == 1 && red == 2 && alpha == 3) {
        SR_TransparencySubPixel** lists = m_listActive ? m_lists.data() : nullptr;
        if (m_addedFirst > m_addedLast) {
            Compose(options, row, channels, red, green, blue, alpha);
            return;
        }
        if (sr_mask::kHasAvx2)
            ComposeBgraAvx2(m_sub.data(), lists, m_width, row, m_addedFirst, m_addedLast);
        else
            ComposeBgraSse2(m_sub.data(), lists, m_width, row, m_addedFirst, m_addedLast);
        m_subReset = true;
        return;
    }
#endif
    Compose(options, row, channels, red, green, blue, alpha);
}
