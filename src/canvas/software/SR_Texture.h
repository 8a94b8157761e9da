#pragma once

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_Bitmap.h"
#include "core/base/UT_Id.h"

#include <cstdint>
#include <memory>

class BM_UncompressedBitmap;
template <class P> class BM_PixelMap;
class SR_Texture;
class SR_TextureManager;

// What a cached texture stands for: the image object drawn, or the palette
// colour of a texture fill.
struct SR_TextureKey {
    uint32_t object = 0;
    UT_Id id{0};
    SR_TextureKey() = default;
    SR_TextureKey(uint32_t o, const UT_Id& i) : object(o), id(i) {}
    bool operator==(const SR_TextureKey& k) const { return object == k.object && id == k.id; }
};

struct SR_TextureNode {
    SR_TextureNode* prev = nullptr;
    SR_TextureNode* next = nullptr;
    SR_Texture* texture = nullptr;  // null for the list's end node
};

// An intrusive doubly linked list of textures, least recently used first.
class SR_TextureList {
public:
    class iterator {
    public:
        explicit iterator(SR_TextureNode* n) : m_node(n) {}
        SR_Texture* operator*() const { return m_node->texture; }
        iterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_node == o.m_node; }
        bool operator!=(const iterator& o) const { return m_node != o.m_node; }
        SR_TextureNode* node() const { return m_node; }

    private:
        SR_TextureNode* m_node;
    };

    SR_TextureList() { m_end.prev = m_end.next = &m_end; }
    SR_TextureList(const SR_TextureList&) = delete;
    SR_TextureList& operator=(const SR_TextureList&) = delete;

    iterator begin() { return iterator(m_end.next); }
    iterator end() { return iterator(&m_end); }
    bool empty() const { return m_end.next == &m_end; }
    void push_back(SR_TextureNode* n);
    iterator erase(iterator it);
    SR_TextureNode* back() const { return m_end.prev; }

private:
    SR_TextureNode m_end;
};

// A bitmap as sampled by the rasteriser; owned by its cache.
class SR_Texture {
public:
    SR_Texture();
    virtual ~SR_Texture();
    SR_Texture(const SR_Texture&) = delete;
    SR_Texture& operator=(const SR_Texture&) = delete;

    virtual int64_t FreeMemory() { return 0; }
    virtual void Lock();
    virtual void Unlock() { --m_lockCount; }
    virtual int64_t UsedMemory() const { return 0; }
    // The colour at (u, v) of the unit square, v = 0 being the bitmap's first row.
    virtual void Sample(float u, float v, SR_ColourNonPreMul& out) = 0;
    virtual bool MayContainsAlpha() const = 0;

    static SR_Texture* CreateUnfiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile,
                                        SR_TextureManager* cache);
    static SR_Texture* CreateFiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, float du, float dv,
                                      bool tile, SR_TextureManager* cache);
    void Release() { --m_refCount; }
    void AddReference() { ++m_refCount; }

    int GetLockCount() const { return m_lockCount; }
    int GetRefCount() const { return m_refCount; }
    SR_TextureNode& Node() { return m_node; }

protected:
    friend class SR_TextureManager;
    SR_TextureNode m_node;
    SR_TextureManager* m_cache = nullptr;
    int m_lockCount = 0;
    int m_refCount = 0;
};

class SR_TextureBitMap : public SR_Texture {
public:
    SR_TextureBitMap(const BM_Bitmap* source, bool tile, const SR_TextureKey& key)
        : m_source(source), m_tiling(tile), m_key(key)
    {
    }
    bool MayContainsAlpha() const override { return m_source && m_source->GetDepth() > 15; }
    const SR_TextureKey& GetKey() const { return m_key; }
    const BM_Bitmap* GetSource() const { return m_source; }
    virtual void SetSource(const BM_Bitmap* source) { m_source = source; }
    bool IsTiling() const { return m_tiling; }

protected:
    const BM_Bitmap* m_source;
    bool m_tiling;
    bool m_ownsCopy = false;
    SR_TextureKey m_key;
};

// Reads one pixel of a row-addressed buffer as a straight colour.
using SR_Sampler = void (*)(const unsigned char* data, unsigned rowBytes, unsigned x, unsigned y,
                            SR_ColourNonPreMul& out);

// Nearest-texel sampling of the source.
class SR_TextureUnfiltered : public SR_TextureBitMap {
public:
    SR_TextureUnfiltered(const BM_Bitmap* source, bool tile, const SR_TextureKey& key);
    ~SR_TextureUnfiltered() override;

    int64_t FreeMemory() override;
    void Unlock() override;
    int64_t UsedMemory() const override;
    void Sample(float u, float v, SR_ColourNonPreMul& out) override;
    void SetSource(const BM_Bitmap* source) override;

    // The bitmap sampled: the source, or an owned grey copy; null when none.
    BM_UncompressedBitmap* GetUncompressedBitmap();
    SR_Sampler GetSampler() const { return m_sampler; }

    static SR_Sampler SamplerFor(const BM_Bitmap& bitmap);

protected:
    const unsigned char* LockedData();  // the sampled bitmap's bytes, locked until Unlock
    void Drop();

    SR_Sampler m_sampler = nullptr;
    BM_UncompressedBitmap* m_bitmap = nullptr;
    bool m_made = false;
    std::unique_ptr<BM_BufferRef> m_lock;
    const unsigned char* m_data = nullptr;
};

// Bilinear sampling of the source (shown at its size or larger).
class SR_TextureInterpolated : public SR_TextureUnfiltered {
public:
    using SR_TextureUnfiltered::SR_TextureUnfiltered;
    void Sample(float u, float v, SR_ColourNonPreMul& out) override;
};

struct SR_BilinearPoints {
    int x0, y0, x1, y1;
    float wx, wy;
};
SR_BilinearPoints GetBilinearPoints(float u, float v, int width, int height, bool tile);
float BiLinear(float c00, float c10, float c01, float c11, float wx, float wy);

// Bilinear sampling of a copy resized to the displayed size (shown smaller).
class SR_TextureFiltered : public SR_TextureBitMap {
public:
    SR_TextureFiltered(SR_TextureUnfiltered* source, unsigned targetWidth, unsigned targetHeight, bool tile,
                       const SR_TextureKey& key);
    ~SR_TextureFiltered() override;

    int64_t FreeMemory() override;
    void Unlock() override;
    int64_t UsedMemory() const override;
    void Sample(float u, float v, SR_ColourNonPreMul& out) override;
    bool ReCreateBitmap();

    unsigned GetTargetWidth() const { return m_targetWidth; }
    unsigned GetTargetHeight() const { return m_targetHeight; }
    SR_TextureUnfiltered* GetSourceTexture() const { return m_sourceTexture; }
    const BM_PixelMap<BM_PixelBgra32>* GetCopy() const { return m_copy.get(); }

private:
    SR_TextureUnfiltered* m_sourceTexture;
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> m_copy;
    std::unique_ptr<BM_BufferRef> m_lock;
    const unsigned char* m_data = nullptr;
    unsigned m_targetWidth;
    unsigned m_targetHeight;
};

// The texture cache with a memory budget; owns its textures. The byte counters
// are 64-bit: a budget of 40 % of a large machine's memory does not fit 32 bits.
class SR_TextureManager {
public:
    SR_TextureManager() = default;
    ~SR_TextureManager();
    SR_TextureManager(const SR_TextureManager&) = delete;
    SR_TextureManager& operator=(const SR_TextureManager&) = delete;

    void Add(SR_Texture* t);
    void Use(SR_Texture* t);
    void AllocateMemory(uint64_t bytes) { m_used += static_cast<int64_t>(bytes); }
    bool ReserveMemory(uint64_t bytes);
    void AdjustMemory(int64_t budget);
    void ClearUnused();
    void Purge();

    int64_t GetUsedMemory() const { return m_used; }
    int64_t GetBudget() const { return m_budget; }
    SR_TextureList& GetTextures() { return m_textures; }
    size_t GetCount();

private:
    void Delete(SR_TextureList::iterator& it);

    SR_TextureList m_textures;
    int64_t m_used = 0;
    int64_t m_budget = 0;
};

// A bitmap fill: the fill's unit square shows the bitmap, v growing upwards.
class SR_BitMapShader : public SR_TextureSpaceDependentShader {
public:
    SR_BitMapShader(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix, const SR_TextureKey& key,
                    const BM_Bitmap* bitmap, bool tile, bool smooth, SR_TextureManager* cache);
    ~SR_BitMapShader() override;

    void Shade(const GR_Point2d& p, SR_Colour& out) const override;
    void Lock() override { m_texture->Lock(); }
    void Unlock() override { m_texture->Unlock(); }
    // Textures are made, locked and cached on first use.
    bool IsThreadSafe() const override { return false; }

    float GetDu() const { return m_du; }
    float GetDv() const { return m_dv; }
    SR_Texture* GetTexture() const { return m_texture; }

private:
    float m_du = 0.0f;
    float m_dv = 0.0f;
    SR_Texture* m_texture = nullptr;
    bool m_smoothing;
    bool m_tiling;
};
