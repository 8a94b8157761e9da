/*
 * Turns a bitmap character of a movie into a texture. The character's JPEG data is decoded by the
 * bitmap library; if it has an alpha plane, that is inflated, set on the pixels and the
 * premultiplied colours are divided back out. The result passes through a QImage into a new
 * texture. A failure before the colours are decoded gives null, while a failure in the alpha steps
 * still returns the decoded colours.
 */
#include "swf/import/FL_FlashImportBitmap.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "document/colour/CM_Texture.h"
#include "swf/flaBitmaps.h"
#include "swf/flaMovie.h"

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

void FL_Unpremultiply(unsigned char& red, unsigned char& green, unsigned char& blue, unsigned char alpha)
{
    if (alpha == 255)
        return;
    if (alpha == 0) {
        red = green = blue = 0;
        return;
    }
    // With alpha 127, a stored 64 becomes 64 × 256 ÷ 128 = 128. Results can pass 255, so they stay
    // unsigned until the largest is known.
    const unsigned r = red * 256u / (alpha + 1u), g = green * 256u / (alpha + 1u), b = blue * 256u / (alpha + 1u);
    const unsigned largest = std::max({r, g, b});
    if (largest > 255) {
        // A colour brighter than its alpha allows (a lossy JPEG drifts): keep
        // the hue and clip the brightest channel to full.
        red = static_cast<unsigned char>(float(r) / float(largest) * 255.0f);
        green = static_cast<unsigned char>(float(g) / float(largest) * 255.0f);
        blue = static_cast<unsigned char>(float(b) / float(largest) * 255.0f);
    } else {
        red = static_cast<unsigned char>(r);
        green = static_cast<unsigned char>(g);
        blue = static_cast<unsigned char>(b);
    }
}

namespace {

// The alpha plane inflated into exactly count bytes; false when zlib fails
// or the plane holds fewer bytes (bytes past count are ignored).
bool inflatePlane(const unsigned char* data, uint32_t length, std::vector<unsigned char>& plane, size_t count)
{
    if (!data || length == 0 || count == 0)
        return false;
    plane.assign(count, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // zlib declares its input pointer without const but does not write through it.
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = length;
    size_t done = 0;
    int result = Z_OK;
    // A stream cut short may first return Z_OK with part of the plane; the next call makes no
    // progress, returns Z_BUF_ERROR and ends the loop.
    while (done < count && result == Z_OK) {
        // avail_out is 32 bits wide: feed huge planes in slices.
        const size_t slice = std::min<size_t>(count - done, 1u << 30);
        stream.next_out = plane.data() + done;
        stream.avail_out = static_cast<uInt>(slice);
        result = inflate(&stream, Z_NO_FLUSH);
        done += slice - stream.avail_out;
        if (result == Z_BUF_ERROR && stream.avail_out != 0)
            break; // the input ran out
    }
    inflateEnd(&stream);
    // The byte count decides, not the stream's end: a full plane is accepted even if zlib has not
    // yet reached the end marker.
    return done == count && (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR);
}

} // namespace

BM_Bitmap* ImportJpeg(const flaMovie& movie, unsigned bitmapId)
{
    const flaBitsJpegBase* bits = movie.GetJPEGs().Find(bitmapId);
    if (!bits)
        return nullptr;
    flaBitsJpegBase::JPEGData data;
    if (!bits->InitJpegData(data) || !data.jpeg || data.jpegLength == 0)
        return nullptr;

    BM_StoredBitmap stored("jpg");
    stored.Allocate(data.jpegLength);
    if (!stored.GetBuffer())
        return nullptr;
    stored.CopyBuffer(reinterpret_cast<const char*>(data.jpeg), data.jpegLength);
    // Without an alpha plane the bitmap is returned in whatever format the decoder chose; only the
    // alpha path needs 32-bit pixels.
    const bool withAlpha = data.alpha != nullptr && data.alphaLength != 0;
    std::unique_ptr<BM_Bitmap> decoded(BM_System::GetInstance()->Load(stored, withAlpha ? 32u : 0u));
    stored.Destroy();
    if (!decoded || decoded->GetWidth() == 0 || decoded->GetHeight() == 0)
        return nullptr;
    if (!withAlpha)
        return decoded.release();

    using Rgba = BM_PixelMap<BM_PixelRgba32>;
    if (decoded->GetPixelFormat() != BM_PixelRgba32::kFormat) {
        auto converted = std::make_unique<Rgba>(decoded->GetWidth(), decoded->GetHeight());
        if (!BM_Util::Convert(*converted, *decoded))
            return decoded.release(); // keeps the colours, without the alpha
        decoded = std::move(converted);
    }
    // The cast holds because the bitmap either had this format already or was just converted to
    // it.
    auto* map = static_cast<Rgba*>(decoded.get());
    const unsigned width = map->GetWidth(), height = map->GetHeight();
    std::vector<unsigned char> plane;
    if (!inflatePlane(data.alpha, data.alphaLength, plane, size_t(width) * height))
        return decoded.release(); // opaque as decoded

    // The plane is one byte per pixel with no padding between rows, so the width is also the row
    // length.
    const BM_PixelMap<BM_Pixel8> alpha(plane.data(), width, height, width, false);
    BM_Util::SetAlpha(*map, 0, 0, width, height, alpha, 0, 0);
    // Runs after SetAlpha because each pixel's colours are divided by the alpha just stored beside
    // them.
    for (unsigned y = 0; y < height; ++y) {
        BM_PixelRgba32* row = map->GetPixelAt(0, y);
        for (unsigned x = 0; x < width; ++x)
            FL_Unpremultiply(row[x].r, row[x].g, row[x].b, row[x].a);
    }
    return decoded.release();
}

BM_Bitmap* ImportLossless(const flaMovie&, unsigned) { return nullptr; }

BM_Bitmap* ImportLossless2(const flaMovie&, unsigned) { return nullptr; }

namespace {

// The first decoder to give a bitmap wins. With both lossless importers returning null, an id that
// is not a decodable JPEG ends as null.
std::unique_ptr<BM_Bitmap> decodeAny(const flaMovie& movie, unsigned bitmapId)
{
    std::unique_ptr<BM_Bitmap> bitmap(ImportJpeg(movie, bitmapId));
    if (!bitmap)
        bitmap.reset(ImportLossless(movie, bitmapId));
    if (!bitmap)
        bitmap.reset(ImportLossless2(movie, bitmapId));
    return bitmap;
}

QImage toImage(const BM_Bitmap& bitmap)
{
    // Convert's result is not looked at here; the callers test the image for null instead.
    QImage image;
    BM_Util::Convert(bitmap, image);
    return image;
}

} // namespace

CM_Texture* FL_FlashImportBitmap::ImportBitmap(const flaMovie& movie, unsigned bitmapId, const UT_String& name)
{
    // The decoded bitmap is freed when the function returns; the new texture is handed to the
    // caller and not kept here.
    const std::unique_ptr<BM_Bitmap> bitmap = decodeAny(movie, bitmapId);
    if (!bitmap)
        return nullptr;
    const QImage image = toImage(*bitmap);
    if (image.isNull())
        return nullptr;
    return new CM_Texture(CM_StyleId(), name, image, true);
}

CM_Texture* FL_FlashImportBitmap::ImportBitmap(const flaMovie& movie, unsigned bitmapId, const UT_String& name,
                                               long long colourId)
{
    const std::unique_ptr<BM_Bitmap> bitmap = decodeAny(movie, bitmapId);
    if (!bitmap)
        return nullptr;
    const QImage image = toImage(*bitmap);
    if (image.isNull())
        return nullptr;
    // Differs from the other overload in two arguments: tiling is off, and the given colour id is
    // passed on.
    return new CM_Texture(CM_StyleId(), name, image, false, colourId);
}
