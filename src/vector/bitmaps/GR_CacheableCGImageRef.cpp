/*
 * Converts a bitmap through the installed services, rewrites the pixels in place as native words
 * and lays a QImage over them without copying. LoadBitmap serves both the constructor and the
 * cache's Load, and FreeMemory undoes it, so an object can go through many rounds of release and
 * reload. The size is zero whenever there is no image.
 */
#include "vector/bitmaps/GR_CacheableCGImageRef.h"

#include "core/base/UT_Logging.h"
#include "vector/bitmaps/GR_BitmapServices.h"

#include <QDebug>
#include <QImage>

#include <cstring>

GR_CacheableCGImageRef::GR_CacheableCGImageRef(const BM_Bitmap* bitmap, float scale)
    : m_scale(scale), m_bitmap(bitmap)
{
    LoadBitmap();
}

GR_CacheableCGImageRef::~GR_CacheableCGImageRef() { ReleaseImage(); }

void GR_CacheableCGImageRef::ReleaseImage()
{
    // The last image over the pixels runs ReleasePixmapCallback.
    delete m_image;
    m_image = nullptr;
}

void GR_CacheableCGImageRef::ReleasePixmapCallback(void* info)
{
    if (info)
        delete static_cast<GR_Argb32Pixels*>(info);
    qCDebug(lcCache) << "Pixmap deleted";
}

void GR_CacheableCGImageRef::LoadBitmap()
{
    if (!m_bitmap)
        return;
    qCDebug(lcCache) << "Loading bitmap" << static_cast<const void*>(m_bitmap);
    // The old image goes first, so that its pixels and the newly converted ones are not in memory
    // together.
    ReleaseImage();
    const GR_BitmapServices* services = GR_BitmapServices::Get();
    GR_Argb32Pixels* pixels = services ? services->ConvertToArgb32(*m_bitmap) : nullptr;
    if (!pixels) {
        m_size = 0;
        return;
    }
    unsigned char* data = pixels->Data();
    if (!data || pixels->Width() <= 0 || pixels->Height() <= 0) {
        qCDebug(lcCache) << "GR_CacheableCGImageRef No data found";
        // No image has taken over the pixels on this path, so they are deleted here.
        delete pixels;
        m_size = 0;
    } else {
        m_size = pixels->ByteSize();
        // The map holds the bytes alpha, red, green, blue; the image reads
        // each pixel as one native 0xAARRGGBB word.
        const int w = pixels->Width(), h = pixels->Height(), stride = pixels->BytesPerRow();
        for (int y = 0; y < h; ++y) {
            unsigned char* p = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (int x = 0; x < w; ++x, p += 4) {
                // Bytes 80 10 20 30 (hex) become the word 0x80102030, which a little-endian
                // machine stores as 30 20 10 80. The word is complete before memcpy overwrites its
                // source.
                const uint32_t word = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
                std::memcpy(p, &word, 4);
            }
        }
        m_image = new QImage(data, w, h, stride, QImage::Format_ARGB32, &ReleasePixmapCallback, pixels);
    }
    qCDebug(lcCache) << "Bitmap loaded, size:" << m_size << "buffer:" << static_cast<const void*>(data)
                     << "image:" << static_cast<const void*>(m_image);
}

// Nothing is written: the memory is dropped, the path is left untouched and 0 is returned.
unsigned GR_CacheableCGImageRef::FreeMemoryToFile(UT_String&)
{
    FreeMemory();
    return 0;
}

unsigned GR_CacheableCGImageRef::WriteFile(UT_String&) { return 0; }

unsigned GR_CacheableCGImageRef::WriteUsingSingleFile(DB_File*) { return 0; }

void GR_CacheableCGImageRef::FreeMemory()
{
    m_size = 0;
    ReleaseImage();
    qCDebug(lcCache) << "GR_CacheableCGImageRef::FreeMemory";
}

void GR_CacheableCGImageRef::Load(const UT_String&, unsigned)
{
    LoadBitmap();
    qCDebug(lcCache) << "GR_CacheableCGImageRef::Load";
}

void GR_CacheableCGImageRef::LoadUsingSingleFile(DB_File*) {}

void GR_CacheableCGImageRef::RemovedFromCache(const UT_String&) const
{
    qCDebug(lcCache) << "GR_CacheableCGImageRef::Removed from Cache";
}
