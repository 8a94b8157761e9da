#pragma once
// A platform image of a bitmap, kept in the shared memory cache so that the
// painter canvas can draw bitmap textures. When the cache needs room the
// image is simply released (no cache file is ever written); when it is
// needed again it is converted from the bitmap once more.
//
// The image is a QImage in Format_ARGB32 (not premultiplied) laid over the
// bytes of a converted 32-bit pixel map; the image's cleanup function
// deletes the pixel map, so the pixels live exactly as long as the image
// needs them.

#include "core/cache/UT_Cache.h"
#include "core/cache/UT_CacheableObj.h"

#include <cstdint>

class BM_Bitmap;
class QImage;

class GR_CacheableCGImageRef : public UT_CacheableObj {
public:
    static constexpr int kDefaultCacheType = UT_Cache::ePlatformImage;

    // bitmap is not owned and must outlive this object.
    GR_CacheableCGImageRef(const BM_Bitmap* bitmap, float scale);
    GR_CacheableCGImageRef(const GR_CacheableCGImageRef&) = delete;
    GR_CacheableCGImageRef& operator=(const GR_CacheableCGImageRef&) = delete;
    ~GR_CacheableCGImageRef() override;

    // Null when released or when the conversion failed.
    const QImage* GetImage() const { return m_image; }
    float GetScale() const { return m_scale; }
    const BM_Bitmap* GetBitmap() const { return m_bitmap; }

    unsigned FreeMemoryToFile(UT_String& path) override;
    unsigned WriteFile(UT_String& path) override;
    unsigned WriteUsingSingleFile(DB_File* file) override;
    unsigned Size() const override { return static_cast<unsigned>(m_size); }
    void FreeMemory() override;
    void Load(const UT_String& path, unsigned flags) override;
    void LoadUsingSingleFile(DB_File* file) override;
    bool NeedsRestore() const override { return m_image == nullptr; }
    void RemovedFromCache(const UT_String& path) const override;

private:
    void LoadBitmap();
    void ReleaseImage();
    static void ReleasePixmapCallback(void* info);

    int32_t m_size = 0;
    float m_scale;
    const BM_Bitmap* m_bitmap;
    QImage* m_image = nullptr;
};
