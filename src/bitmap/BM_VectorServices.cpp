// The bitmap library's side of GR_BitmapServices: the vector library's bitmap
// drawings and image cache reach payloads and conversions through it. It is
// installed when this library is loaded.

#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "bitmap/UT_CacheablePtr.h"
#include "vector/bitmaps/GR_BitmapServices.h"

namespace {

// A converted pixel map whose buffer is held in memory while it lives.
class Argb32Pixels : public GR_Argb32Pixels {
public:
    Argb32Pixels() : m_map(BM_PixelMap<BM_PixelArgb32>::OwnerPersData(true, true)) {}

    bool Convert(const BM_Bitmap& bitmap)
    {
        if (!BM_Util::Convert(m_map, bitmap))
            return false;
        m_map.GetRef(m_ref, true);
        return true;
    }

    unsigned char* Data() override
    {
        const BM_CacheableBitmapBuffer* buffer = m_ref.get();
        return buffer ? buffer->Data() : nullptr;
    }
    int ByteSize() const override { return static_cast<int>(m_map.GetSize()); }
    int Width() const override { return static_cast<int>(m_map.GetWidth()); }
    int Height() const override { return static_cast<int>(m_map.GetHeight()); }
    int BytesPerRow() const override { return static_cast<int>(m_map.GetRowBytes()); }

private:
    BM_PixelMap<BM_PixelArgb32> m_map;
    UT_CacheablePtrRef<BM_CacheableBitmapBuffer> m_ref; // released before the map
};

class BitmapServices : public GR_BitmapServices {
public:
    BM_VZTBitmap* CreatePayload() const override { return new BM_VZTBitmap(); }
    void DeletePayload(BM_VZTBitmap* payload) const override { delete payload; }
    void LoadPayload(BM_VZTBitmap& payload, CPersistentStore& store) const override { payload.Load(store); }
    void StorePayload(const BM_VZTBitmap& payload, CPersistentStore& store) const override { payload.Store(store); }
    int GetPayloadWidth(const BM_VZTBitmap& payload) const override { return payload.GetWidth(); }
    int GetPayloadHeight(const BM_VZTBitmap& payload) const override { return payload.GetHeight(); }

    GR_Argb32Pixels* ConvertToArgb32(const BM_Bitmap& bitmap) const override
    {
        // The source stays in memory for the conversion.
        UT_CacheablePtrRef<BM_CacheableBitmapBuffer> source;
        bitmap.GetRef(source, true);
        auto* pixels = new Argb32Pixels();
        if (!pixels->Convert(bitmap)) {
            delete pixels;
            return nullptr;
        }
        return pixels;
    }
};

const BitmapServices s_services;
struct Installer {
    Installer() { GR_BitmapServices::Install(&s_services); }
    ~Installer()
    {
        if (GR_BitmapServices::Get() == &s_services)
            GR_BitmapServices::Install(nullptr);
    }
} s_installer;

} // namespace
