/*
 * Colours pixels from bitmaps, through textures kept in a cache with a memory budget.
 * SR_BitMapShader maps a pixel to texture coordinates, and its texture's Sample turns them into a
 * colour: the nearest bitmap pixel, a blend of four, or a blend of four in a copy resized to the
 * displayed size. CreateUnfiltered and CreateFiltered search the cache by key before they create a
 * texture, and count one reference that the shader's destructor gives back. Derived pixel copies
 * are made on the first Sample, and the manager may drop them again while a texture is not locked.
 * Its list runs from the least to the most recently added or locked texture, and memory is
 * reclaimed from the front.
 */
#include "canvas/software/SR_Texture.h"

#include "canvas/software/SR_Polygon.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_Util.h"

#include <cmath>
#include <exception>
#include <typeinfo>

// --- samplers ---

namespace {

// A reference into the buffer, valid only as long as the buffer is. The offset is computed in
// size_t because y times rowBytes can pass 32 bits: 70000 rows of 70000 bytes make 4900000000.
// Nothing is range checked, so callers must clamp x and y first.
template <class P>
const P& PixelOf(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y)
{
    return *reinterpret_cast<const P*>(data + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * sizeof(P));
}

template <class P>
void SampleAlpha(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y, SR_ColourNonPreMul& out)
{
    const P& p = PixelOf<P>(data, rowBytes, x, y);
    out = SR_ColourNonPreMul(p.b, p.g, p.r, static_cast<float>(p.a) / 255.0f);
}

template <class P>
void SampleNoAlpha(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y, SR_ColourNonPreMul& out)
{
    const P& p = PixelOf<P>(data, rowBytes, x, y);
    out = SR_ColourNonPreMul(p.b, p.g, p.r, 1.0f);
}

// Five bits for each colour and one for alpha. The shift by 3 brings a colour to the scale of the
// 8-bit formats: 16 becomes 128, and the largest value, 31, becomes 248.
void SampleBgra16(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y, SR_ColourNonPreMul& out)
{
    const uint16_t w = PixelOf<BM_PixelBgra16>(data, rowBytes, x, y).w;
    out = SR_ColourNonPreMul(static_cast<float>(((w >> 10) & 31) << 3), static_cast<float>(((w >> 5) & 31) << 3),
                             static_cast<float>((w & 31) << 3), (w & 0x8000) ? 1.0f : 0.0f);
}

// As SampleBgra16, but alpha is the lowest bit, so each colour sits one bit higher.
void SampleARGB16(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y, SR_ColourNonPreMul& out)
{
    const uint16_t w = PixelOf<BM_PixelArgb16>(data, rowBytes, x, y).w;
    out = SR_ColourNonPreMul(static_cast<float>(((w >> 11) & 31) << 3), static_cast<float>(((w >> 6) & 31) << 3),
                             static_cast<float>(((w >> 1) & 31) << 3), (w & 1) ? 1.0f : 0.0f);
}

void SampleGray8(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y, SR_ColourNonPreMul& out)
{
    const float g = PixelOf<BM_PixelGray8>(data, rowBytes, x, y).v;
    out = SR_ColourNonPreMul(g, g, g, 1.0f);
}

// Compares the exact dynamic type: a class derived from BM_PixelMap<P> does not match.
template <class P> bool Is(const BM_Bitmap& b) { return typeid(b) == typeid(BM_PixelMap<P>); }

const SR_ColourNonPreMul kOpaqueBlack(0, 0, 0, 1);

// The integer part of a position in [0, n - 1], clamped before the conversion.
int TexelIndex(float t, unsigned n)
{
    // Negated so that NaN also ends here and not in the conversion to int, which is undefined for
    // it. A position of exactly 1 belongs to the last texel. n must be at least 1; Sample tests
    // for an empty bitmap before it calls.
    if (!(t < 1.0f))
        return static_cast<int>(n) - 1;
    if (!(t > 0.0f))
        return 0;
    const int i = static_cast<int>(t * static_cast<float>(n));
    return i >= static_cast<int>(n) ? static_cast<int>(n) - 1 : i;
}

// The displayed size along one axis: 1 / step, at most the bitmap's size, at least 1.
unsigned TargetSize(float step, unsigned size)
{
    // The step is how far the texture coordinate moves for one screen pixel, so its inverse is the
    // number of pixels the texture spans: 0.25 gives 4. A step of 0 gives infinity, which the
    // comparison with size catches before the conversion to unsigned; NaN fails the first test and
    // gives 1.
    const double inv = 1.0 / static_cast<double>(step);
    if (!(inv >= 1.0))
        return 1;
    if (inv >= static_cast<double>(size))
        return size;
    const unsigned t = static_cast<unsigned>(inv);
    return t > 0 ? t : 1;
}

} // namespace

// Chosen once per source, so that sampling a pixel costs one call through a pointer and no type
// tests. A run-length compressed bitmap gets the grey reader because GetUncompressedBitmap expands
// it to BM_PixelGray8 first. With a null result, the textures that read through m_sampler return
// opaque black.
SR_Sampler SR_TextureUnfiltered::SamplerFor(const BM_Bitmap& b)
{
    if (Is<BM_PixelBgra32>(b))
        return SampleAlpha<BM_PixelBgra32>;
    if (Is<BM_PixelRgba32>(b))
        return SampleAlpha<BM_PixelRgba32>;
    if (Is<BM_PixelArgb32>(b))
        return SampleAlpha<BM_PixelArgb32>;
    if (Is<BM_PixelGbar32>(b))
        return SampleAlpha<BM_PixelGbar32>;
    if (Is<BM_PixelBgr24>(b))
        return SampleNoAlpha<BM_PixelBgr24>;
    if (Is<BM_PixelRgb24>(b))
        return SampleNoAlpha<BM_PixelRgb24>;
    if (Is<BM_PixelBgra16>(b))
        return SampleBgra16;
    if (Is<BM_PixelArgb16>(b))
        return SampleARGB16;
    if (Is<BM_PixelGray8>(b) || typeid(b) == typeid(BM_RLECompressedGray8Bitmap))
        return SampleGray8;
    return nullptr;
}

// --- list ---

void SR_TextureList::push_back(SR_TextureNode* n)
{
    // m_end is a sentinel that closes the ring, so adding to an empty list needs no case of its
    // own. The node must not be in a list already.
    n->prev = m_end.prev;
    n->next = &m_end;
    m_end.prev->next = n;
    m_end.prev = n;
}

SR_TextureList::iterator SR_TextureList::erase(iterator it)
{
    SR_TextureNode* n = it.node();
    // Read before the links are cleared, since the caller continues its walk from it. The node is
    // only unlinked; its texture lives on.
    SR_TextureNode* following = n->next;
    n->prev->next = n->next;
    n->next->prev = n->prev;
    n->prev = n->next = nullptr;
    return iterator(following);
}

// --- textures ---

SR_Texture::SR_Texture() { m_node.texture = this; }
SR_Texture::~SR_Texture() = default;

void SR_Texture::Lock()
{
    // Marks the texture as most recently used. The raised count then keeps ReserveMemory and
    // AdjustMemory from freeing its pixels.
    if (m_cache)
        m_cache->Use(this);
    ++m_lockCount;
}

SR_TextureUnfiltered::SR_TextureUnfiltered(const BM_Bitmap* source, bool tile, const SR_TextureKey& key)
    : SR_TextureBitMap(source, tile, key), m_sampler(source ? SamplerFor(*source) : nullptr)
{
}

SR_TextureUnfiltered::~SR_TextureUnfiltered() { Drop(); }

void SR_TextureUnfiltered::Drop()
{
    // The buffer reference goes before the bitmap it was taken from. The bitmap is deleted only if
    // it is a copy made here; otherwise m_bitmap is the source itself.
    m_lock.reset();
    m_data = nullptr;
    if (m_ownsCopy)
        delete m_bitmap;
    m_bitmap = nullptr;
    m_ownsCopy = false;
    m_made = false;
}

void SR_TextureUnfiltered::SetSource(const BM_Bitmap* source)
{
    // Compared by address: for the same object, a grey copy made earlier stays in use.
    if (source == m_source)
        return;
    // A different bitmap object: what was derived from the old one goes.
    Drop();
    m_source = source;
    m_sampler = source ? SamplerFor(*source) : nullptr;
}

// The bitmap to sample from: the source itself when it can be read in place, otherwise a grey
// copy. The choice is made once and kept until Drop, or until FreeMemory deletes the copy.
BM_UncompressedBitmap* SR_TextureUnfiltered::GetUncompressedBitmap()
{
    if (m_made)
        return m_bitmap;
    // Set before the outcome is known, so that a source that cannot be used is not examined again
    // for every pixel; the result stays null until SetSource brings another bitmap.
    m_made = true;
    m_lock.reset();
    m_data = nullptr;
    if (!m_source)
        return nullptr;
    // The annotations name the grey values to be shown as 0 and 255. With the full range 0 to 255
    // there is nothing to stretch, and an uncompressed grey bitmap needs no copy.
    const unsigned low = BM_MinimumGreyAnnotation(*m_source, 0).GetValue();
    const unsigned high = BM_MaximumGreyAnnotation(*m_source, 255).GetValue();
    const bool stretch = low != 0 || high != 255;
    // The stretch works on the copy, never on the source, which belongs to someone else.
    // m_ownsCopy makes Drop and FreeMemory delete the result.
    auto greyCopy = [&](auto&& convert) {
        auto* g = new BM_PixelMap<BM_PixelGray8>(m_source->GetWidth(), m_source->GetHeight());
        convert(*g);
        if (stretch)
            BM_Util::AdjustMinMaxScale(g, static_cast<unsigned char>(low), static_cast<unsigned char>(high), 0, 255);
        m_bitmap = g;
        m_ownsCopy = true;
    };
    if (const auto* rle = dynamic_cast<const BM_RLECompressedGray8Bitmap*>(m_source)) {
        greyCopy([&](BM_PixelMap<BM_PixelGray8>& g) { BM_Util::Convert(g, *rle); });
    } else if (Is<BM_PixelGray8>(*m_source) && stretch) {
        greyCopy([&](BM_PixelMap<BM_PixelGray8>& g) { BM_Util::Convert(g, *m_source); });
    } else if (const auto* u = dynamic_cast<const BM_UncompressedBitmap*>(m_source)) {
        // Borrowed, not owned: the const is cast away only to fit the member's type, and the
        // pixels are read through GetConstData.
        m_bitmap = const_cast<BM_UncompressedBitmap*>(u);
        m_ownsCopy = false;
    }
    return m_bitmap;
}

// Takes the buffer reference on first use and keeps the pointer until Unlock, so a run of samples
// pays for it once. It depends on m_bitmap, so GetUncompressedBitmap has to be called first.
const unsigned char* SR_TextureUnfiltered::LockedData()
{
    if (!m_data && m_bitmap) {
        if (!m_lock)
            m_lock = std::make_unique<BM_BufferRef>();
        m_data = m_bitmap->GetConstData(*m_lock);
    }
    return m_data;
}

void SR_TextureUnfiltered::Unlock()
{
    // The pointer is dropped whatever the count; a later Sample fetches it again through
    // LockedData.
    SR_Texture::Unlock();
    m_lock.reset();
    m_data = nullptr;
}

int64_t SR_TextureUnfiltered::UsedMemory() const { return m_ownsCopy && m_bitmap ? m_bitmap->GetSize() : 0; }

int64_t SR_TextureUnfiltered::FreeMemory()
{
    // Read first, because the size comes from the bitmap deleted below. A borrowed source counts
    // as 0 bytes and stays in place.
    const int64_t bytes = UsedMemory();
    m_lock.reset();
    m_data = nullptr;
    if (m_ownsCopy) {
        delete m_bitmap;
        m_bitmap = nullptr;
        m_ownsCopy = false;
        m_made = false;  // made again on the next sample
    }
    return bytes;
}

void SR_TextureUnfiltered::Sample(float u, float v, SR_ColourNonPreMul& out)
{
    BM_UncompressedBitmap* b = GetUncompressedBitmap();
    const unsigned char* data = b && m_sampler ? LockedData() : nullptr;
    if (!data || b->GetWidth() == 0 || b->GetHeight() == 0) {
        out = kOpaqueBlack;
        return;
    }
    const int x = TexelIndex(u, b->GetWidth());
    const int y = TexelIndex(v, b->GetHeight());
    m_sampler(data, b->GetRowBytes(), static_cast<unsigned>(x), static_cast<unsigned>(y), out);
}

// The four pixels around a position and the weights of the x0 column and y0 row. Pixel centres lie
// at half positions, hence the - 0.5: u = 0.5 on a width of 4 gives fx = 1.5, so x0 = 1, x1 = 2
// and wx = 0.5. Width and height must be at least 1.
SR_BilinearPoints GetBilinearPoints(float u, float v, int width, int height, bool tile)
{
    const float fx = u * static_cast<float>(width) - 0.5f;
    const float fy = v * static_cast<float>(height) - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    SR_BilinearPoints p;
    // Bounded well inside int, so that the + 1 below cannot overflow.
    p.x0 = SR_ClampedInt(flx, -(1 << 30), 1 << 30);
    p.y0 = SR_ClampedInt(fly, -(1 << 30), 1 << 30);
    p.x1 = p.x0 + 1;
    p.y1 = p.y0 + 1;
    p.wx = 1.0f - (fx - flx);
    p.wy = 1.0f - (fy - fly);
    if (tile) {
        // At the edges one neighbour falls outside. For u = 0 and width 4, fx is -0.5, so x0 = -1
        // and x1 = 0: tiling takes column 3 from the opposite edge, otherwise column 0 is used
        // twice.
        if (p.x0 == -1)
            p.x0 = width - 1;
        if (p.y0 == -1)
            p.y0 = height - 1;
        if (p.x1 == width)
            p.x1 = 0;
        if (p.y1 == height)
            p.y1 = 0;
    } else {
        if (p.x0 == -1)
            p.x0 = 0;
        if (p.y0 == -1)
            p.y0 = 0;
        if (p.x1 == width)
            p.x1 = width - 1;
        if (p.y1 == height)
            p.y1 = height - 1;
    }
    // Only the neighbours just outside are corrected; anything further off
    // (non-finite input) is kept inside so that no read leaves the bitmap.
    auto keep = [](int& i, int n) { i = i < 0 ? 0 : (i >= n ? n - 1 : i); };
    keep(p.x0, width);
    keep(p.x1, width);
    keep(p.y0, height);
    keep(p.y1, height);
    return p;
}

// wx is the share of the c0* corners and wy that of the y0 row, held in bottom. With c00 = 100,
// c10 = 200, wx = 0.75 and wy = 1, bottom is 200 - 100 x 0.75 = 125, which is the result.
float BiLinear(float c00, float c10, float c01, float c11, float wx, float wy)
{
    const float top = c11 + (c01 - c11) * wx;
    const float bottom = c10 + (c00 - c10) * wx;
    return top + (bottom - top) * wy;
}

void SR_TextureInterpolated::Sample(float u, float v, SR_ColourNonPreMul& out)
{
    BM_UncompressedBitmap* b = GetUncompressedBitmap();
    const unsigned char* data = b && m_sampler ? LockedData() : nullptr;
    if (!data || !m_source || m_source->GetWidth() == 0 || m_source->GetHeight() == 0) {
        out = kOpaqueBlack;
        return;
    }
    // The source's size is also that of b, which is either the source or a grey copy made with the
    // same width and height.
    const SR_BilinearPoints p = GetBilinearPoints(u, v, static_cast<int>(m_source->GetWidth()),
                                                  static_cast<int>(m_source->GetHeight()), m_tiling);
    SR_ColourNonPreMul c00, c10, c01, c11;
    const unsigned rb = b->GetRowBytes();
    m_sampler(data, rb, static_cast<unsigned>(p.x0), static_cast<unsigned>(p.y0), c00);
    m_sampler(data, rb, static_cast<unsigned>(p.x1), static_cast<unsigned>(p.y0), c10);
    m_sampler(data, rb, static_cast<unsigned>(p.x0), static_cast<unsigned>(p.y1), c01);
    m_sampler(data, rb, static_cast<unsigned>(p.x1), static_cast<unsigned>(p.y1), c11);
    out.blue = BiLinear(c00.blue, c10.blue, c01.blue, c11.blue, p.wx, p.wy);
    out.green = BiLinear(c00.green, c10.green, c01.green, c11.green, p.wx, p.wy);
    out.red = BiLinear(c00.red, c10.red, c01.red, c11.red, p.wx, p.wy);
    out.alpha = BiLinear(c00.alpha, c10.alpha, c01.alpha, c11.alpha, p.wx, p.wy);
}

SR_TextureFiltered::SR_TextureFiltered(SR_TextureUnfiltered* source, unsigned targetWidth, unsigned targetHeight,
                                       bool tile, const SR_TextureKey& key)
    : SR_TextureBitMap(source ? source->GetSource() : nullptr, tile, key), m_sourceTexture(source),
      m_targetWidth(targetWidth), m_targetHeight(targetHeight)
{
    // This reference keeps ClearUnused and the first pass of Purge from deleting the source while
    // the resized texture needs it.
    if (m_sourceTexture)
        m_sourceTexture->AddReference();
}

SR_TextureFiltered::~SR_TextureFiltered()
{
    m_lock.reset();
    if (m_sourceTexture)
        m_sourceTexture->Release();
}

int64_t SR_TextureFiltered::UsedMemory() const { return m_copy ? m_copy->GetSize() : 0; }

int64_t SR_TextureFiltered::FreeMemory()
{
    int64_t bytes = UsedMemory();
    m_lock.reset();
    m_data = nullptr;
    m_copy.reset();
    // The source's own copy was needed only to make the resized one, so it goes too, and the
    // result covers both. The next Sample makes them again.
    if (m_sourceTexture)
        bytes += m_sourceTexture->FreeMemory();
    return bytes;
}

void SR_TextureFiltered::Unlock()
{
    SR_Texture::Unlock();
    m_lock.reset();
    m_data = nullptr;
}

bool SR_TextureFiltered::ReCreateBitmap()
{
    const uint64_t size = static_cast<uint64_t>(m_targetWidth) * m_targetHeight * 4u;
    // Must come before the source bitmap is fetched: reserving can call FreeMemory on the source
    // texture, which deletes its grey copy and would leave src dangling. The size is computed in
    // 64 bits, as the cast precedes the products.
    if (m_cache)
        m_cache->ReserveMemory(size);
    BM_UncompressedBitmap* src = m_sourceTexture ? m_sourceTexture->GetUncompressedBitmap() : nullptr;
    if (!src)
        return false;
    // A local reference, so the source's pixels stay available during Resize and are let go on
    // every way out.
    BM_BufferRef srcLock;
    if (!src->GetConstData(srcLock))
        return false;
    try {
        // Built in a local and moved in at the end: if the allocation or Resize throws, m_copy is
        // unchanged and AllocateMemory has not been called.
        auto copy = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(m_targetWidth, m_targetHeight);
        BM_Util::Resize(*src, m_targetWidth, m_targetHeight, *copy);
        if (m_cache)
            m_cache->AllocateMemory(size);
        m_lock.reset();
        m_copy = std::move(copy);
        m_lock = std::make_unique<BM_BufferRef>();
        m_data = m_copy->GetConstData(*m_lock);
    } catch (const std::exception&) {
        return false;
    }
    return m_data != nullptr;
}

void SR_TextureFiltered::Sample(float u, float v, SR_ColourNonPreMul& out)
{
    // As long as there is no copy, each Sample tries again to make one.
    if (!m_copy && !ReCreateBitmap()) {
        out = SR_ColourNonPreMul(0, 0, 255, 1);  // a visible sign of a missing texture
        return;
    }
    // After Unlock the copy is still there and only its pointer has to be fetched.
    if (!m_data) {
        if (!m_lock)
            m_lock = std::make_unique<BM_BufferRef>();
        m_data = m_copy->GetConstData(*m_lock);
        if (!m_data) {
            out = SR_ColourNonPreMul(0, 0, 255, 1);
            return;
        }
    }
    const SR_BilinearPoints p = GetBilinearPoints(u, v, static_cast<int>(m_targetWidth),
                                                  static_cast<int>(m_targetHeight), m_tiling);
    const unsigned rb = m_copy->GetRowBytes();
    // The copy is always BM_PixelBgra32, so it is read without m_sampler. Alpha is blended in
    // 0..255 and scaled to 0..1 once, after the blend.
    const BM_PixelBgra32& c00 = PixelOf<BM_PixelBgra32>(m_data, rb, static_cast<unsigned>(p.x0), static_cast<unsigned>(p.y0));
    const BM_PixelBgra32& c10 = PixelOf<BM_PixelBgra32>(m_data, rb, static_cast<unsigned>(p.x1), static_cast<unsigned>(p.y0));
    const BM_PixelBgra32& c01 = PixelOf<BM_PixelBgra32>(m_data, rb, static_cast<unsigned>(p.x0), static_cast<unsigned>(p.y1));
    const BM_PixelBgra32& c11 = PixelOf<BM_PixelBgra32>(m_data, rb, static_cast<unsigned>(p.x1), static_cast<unsigned>(p.y1));
    out.blue = BiLinear(c00.b, c10.b, c01.b, c11.b, p.wx, p.wy);
    out.green = BiLinear(c00.g, c10.g, c01.g, c11.g, p.wx, p.wy);
    out.red = BiLinear(c00.r, c10.r, c01.r, c11.r, p.wx, p.wy);
    out.alpha = BiLinear(c00.a, c10.a, c01.a, c11.a, p.wx, p.wy) * (1.0f / 255.0f);
}

// --- factory ---

SR_Texture* SR_Texture::CreateUnfiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile,
                                         SR_TextureManager* cache)
{
    SR_TextureUnfiltered* found = nullptr;
    for (SR_Texture* t : cache->GetTextures()) {
        auto* u = dynamic_cast<SR_TextureUnfiltered*>(t);
        if (u && u->GetKey() == key) {
            found = u;
            break;
        }
    }
    if (found) {
        // A key can come back with another bitmap object; SetSource then discards what was derived
        // from the old one.
        found->SetSource(bitmap);
    } else {
        found = new SR_TextureUnfiltered(bitmap, tile, key);
        cache->Add(found);
    }
    // The caller's reference, to be returned with Release.
    ++found->m_refCount;
    return found;
}

SR_Texture* SR_Texture::CreateFiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, float du, float dv,
                                       bool tile, SR_TextureManager* cache)
{
    const unsigned bw = bitmap ? bitmap->GetWidth() : 0, bh = bitmap ? bitmap->GetHeight() : 0;
    const unsigned tw = TargetSize(du, bw), th = TargetSize(dv, bh);
    SR_Texture* result = nullptr;
    // Both sizes match when the bitmap is shown at its own size or larger, and its pixels can be
    // blended directly. A 400 by 300 bitmap with du = 0.125 and dv = 0.001 gives 8 by 300 and
    // needs a resized copy. A null bitmap counts as 0 by 0.
    if (tw == bw && th == bh) {
        for (SR_Texture* t : cache->GetTextures()) {
            auto* i = dynamic_cast<SR_TextureInterpolated*>(t);
            if (i && i->GetKey() == key) {
                i->SetSource(bitmap);
                result = i;
                break;
            }
        }
        if (!result) {
            result = new SR_TextureInterpolated(bitmap, tile, key);
            cache->Add(result);
        }
    } else {
        SR_TextureUnfiltered* source = nullptr;
        // One walk looks for two things: a resized texture of exactly this size, and an unfiltered
        // one to resize from. Copies of different sizes with the same key can so share one source.
        for (SR_Texture* t : cache->GetTextures()) {
            if (auto* u = dynamic_cast<SR_TextureUnfiltered*>(t); u && u->GetKey() == key)
                source = u;
            auto* f = dynamic_cast<SR_TextureFiltered*>(t);
            if (f && f->GetKey() == key && f->GetTargetWidth() == tw && f->GetTargetHeight() == th) {
                f->SetSource(bitmap);
                result = f;
                break;
            }
        }
        if (!result) {
            if (!source) {
                source = new SR_TextureUnfiltered(bitmap, tile, key);
                cache->Add(source);
            }
            result = new SR_TextureFiltered(source, tw, th, tile, key);
            cache->Add(result);
        }
    }
    ++result->m_refCount;
    return result;
}

// --- cache ---

SR_TextureManager::~SR_TextureManager() { Purge(); }

void SR_TextureManager::Add(SR_Texture* t)
{
    // From here on Lock reports use to this cache, and ReCreateBitmap asks it for memory. The
    // cache also owns the texture: Delete destroys it.
    t->m_cache = this;
    m_textures.push_back(&t->m_node);
}

void SR_TextureManager::Use(SR_Texture* t)
{
    // Already the most recent, as when the same texture is locked repeatedly. Otherwise the node
    // moves to the back, which keeps the list in order of use.
    if (m_textures.back() == &t->m_node)
        return;
    m_textures.erase(SR_TextureList::iterator(&t->m_node));
    m_textures.push_back(&t->m_node);
}

bool SR_TextureManager::ReserveMemory(uint64_t bytes)
{
    const int64_t want = static_cast<int64_t>(bytes);
    if (m_budget >= m_used + want)
        return true;
    // Frees from the least recently used end and stops once the request fits. With a budget of
    // 100, 90 used and 20 wanted, freeing 15 leaves 75, and 75 + 20 fits. Locked textures are
    // passed over because their pixels are being read. FreeMemory leaves the list alone, so the
    // walk stays valid; ClearUnused removes entries afterwards.
    for (SR_Texture* t : m_textures) {
        if (m_budget >= m_used + want)
            break;
        if (t->m_lockCount <= 0)
            m_used -= t->FreeMemory();
    }
    ClearUnused();
    return true;  // a budget too small is exceeded rather than refused
}

void SR_TextureManager::AdjustMemory(int64_t budget)
{
    // Shrinks to the new budget before adopting it. Locked textures are kept, so the use can
    // remain above the budget.
    for (SR_Texture* t : m_textures) {
        if (m_used <= budget)
            break;
        if (t->m_lockCount <= 0)
            m_used -= t->FreeMemory();
    }
    ClearUnused();
    m_budget = budget;
}

void SR_TextureManager::Delete(SR_TextureList::iterator& it)
{
    SR_Texture* t = *it;
    // The order matters: the memory is accounted for while the texture exists, and the node, being
    // part of the texture, is unlinked before the delete. The iterator moves on to the next entry,
    // so loops must not advance it themselves.
    m_used -= t->FreeMemory();
    it = m_textures.erase(it);
    delete t;
}

void SR_TextureManager::ClearUnused()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        SR_Texture* t = *it;
        // An unreferenced texture that still holds pixels stays, so that a later request with its
        // key can reuse them. It goes once its memory has been reclaimed.
        if (t->m_refCount <= 0 && t->UsedMemory() == 0)
            Delete(it);
        else
            ++it;
    }
}

void SR_TextureManager::Purge()
{
    // Unreferenced ones first: resized textures give up their sources before those go.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if ((*it)->m_refCount <= 0)
            Delete(it);
        else
            ++it;
    }
    // Deletes the rest whatever their reference count. Shaders release their texture in their
    // destructor, so they must be gone before the cache is.
    for (auto it = m_textures.begin(); it != m_textures.end();)
        Delete(it);
}

size_t SR_TextureManager::GetCount()
{
    size_t n = 0;
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
        ++n;
    return n;
}

// --- bitmap shader ---

SR_BitMapShader::SR_BitMapShader(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                                 const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, bool smooth,
                                 SR_TextureManager* cache)
    : SR_TextureSpaceDependentShader(textureMatrix, screenMatrix), m_smoothing(smooth), m_tiling(tile)
{
    // Maps pixel (0, 0) and its right and lower neighbours to find how far u and v move per pixel.
    // The larger of the two movements counts, so a rotated bitmap is measured too: turned by 90
    // degrees, u changes only with y.
    const GR_Point2d o = ScreenSpaceToTextureSpace(GR_Point2d(0, 0));
    const GR_Point2d x1 = ScreenSpaceToTextureSpace(GR_Point2d(1, 0));
    const GR_Point2d y1 = ScreenSpaceToTextureSpace(GR_Point2d(0, 1));
    m_du = static_cast<float>(std::max(std::fabs(y1.x - o.x), std::fabs(x1.x - o.x)));
    m_dv = static_cast<float>(std::max(std::fabs(y1.y - o.y), std::fabs(x1.y - o.y)));
    // This m_texture hides the base class's matrix of the same name, which
    // ScreenSpaceToTextureSpace goes on using.
    m_texture = smooth ? SR_Texture::CreateFiltered(key, bitmap, m_du, m_dv, tile, cache)
                       : SR_Texture::CreateUnfiltered(key, bitmap, tile, cache);
    m_mayProduceAlpha = m_texture->MayContainsAlpha();
}

SR_BitMapShader::~SR_BitMapShader() { m_texture->Release(); }

// Const for the shader only: Sample may build a bitmap or take a buffer reference in the texture,
// which other shaders can share.
void SR_BitMapShader::Shade(const GR_Point2d& p, SR_Colour& out) const
{
    const GR_Point2d t = ScreenSpaceToTextureSpace(p);
    float u = static_cast<float>(t.x), v = static_cast<float>(t.y);
    if (m_tiling) {
        // Keeps the fractional part, also for negative positions: 1.25 gives 0.25 and -0.25 gives
        // 0.75. A tiny negative value can round to exactly 1, which the samplers accept.
        u -= std::floor(u);
        v -= std::floor(v);
    } else if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) {
        // Outside the bitmap, or with a NaN coordinate, the pixel is transparent before the colour
        // transform, which is still applied.
        Transform(SR_ColourNonPreMul(0, 0, 0, 0), out);
        return;
    }
    SR_ColourNonPreMul c;
    // v grows upwards in texture space while bitmap rows are counted from the top, hence 1 - v.
    m_texture->Sample(u, 1.0f - v, c);
    Transform(c, out);
}
