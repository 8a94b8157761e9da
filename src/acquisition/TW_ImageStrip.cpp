/*
 * Chooses the bitmap an image description calls for, fills it strip by strip, and sizes the buffer
 * the strips arrive in. The copy keeps no state between calls: the bitmap's pixel format and the
 * image's layout together pick the conversion for each row. The same description must therefore be
 * passed to the choice and to every copy. Limits come from the bitmap, the row stride and the byte
 * count.
 */
#include "acquisition/TW_ImageStrip.h"

#include "bitmap/BM_PixelMap.h"
#include "core/settings/PR_Preferences.h"

#include <algorithm>
#include <new>

namespace {

// A bitsPerSample of 0 leaves the sample depth unchecked; otherwise the first sample's depth
// stands for them all.
bool Is(const TW_IMAGEINFO& info, int samples, int bitsPerPixel, int bitsPerSample)
{
    return info.SamplesPerPixel == samples && info.BitsPerPixel == bitsPerPixel &&
           (bitsPerSample == 0 || info.BitsPerSample[0] == bitsPerSample);
}
bool OneBit(const TW_IMAGEINFO& info) { return info.SamplesPerPixel == 1 && info.BitsPerPixel == 1; }
bool Grey8(const TW_IMAGEINFO& info) { return info.SamplesPerPixel == 1 && info.BitsPerPixel == 8; }
bool Grey16(const TW_IMAGEINFO& info) { return info.SamplesPerPixel == 1 && info.BitsPerPixel == 16; }
bool Rgb24(const TW_IMAGEINFO& info) { return Is(info, 3, 24, 8); }
bool Rgb48(const TW_IMAGEINFO& info) { return Is(info, 3, 48, 16); }

template <class P>
BM_UncompressedBitmap* Make(unsigned width, unsigned height)
{
    return new BM_PixelMap<P>(width, height, typename BM_PixelMap<P>::OwnerPersData(true, true));
}

} // namespace

BM_UncompressedBitmap* TW_ChooseBitmap(const TW_IMAGEINFO& info, bool wants8bitGrey, TW_BitmapChoice& choice)
{
    // Set first, so that an empty or negative size is reported as unhandled too.
    choice = TW_BitmapChoice::kUnhandled;
    if (info.ImageWidth <= 0 || info.ImageLength <= 0)
        return nullptr;
    const auto width = static_cast<unsigned>(info.ImageWidth);
    const auto height = static_cast<unsigned>(info.ImageLength);
    // The 64-bit product cannot wrap: two 31-bit sizes times 4 stay below 2^64. Four bytes are
    // counted per pixel whatever the layout, so 10000 x 10000 counts as 400,000,000 even for a
    // 1-bit image.
    if (uint64_t(width) * uint64_t(height) * 4u > uint64_t(PR_Preferences::GetMaximumSingleBitmapSize())) {
        choice = TW_BitmapChoice::kTooLarge;
        return nullptr;
    }
    try {
        BM_UncompressedBitmap* bitmap = nullptr;
        // The wish for grey is tested before the layout and so overrides it.
        if (wants8bitGrey)
            bitmap = Make<BM_PixelGray8>(width, height);
        else if (OneBit(info))
            bitmap = Make<BM_Pixel1>(width, height);
        else if (Grey8(info) || Grey16(info))
            bitmap = Make<BM_PixelGray8>(width, height);
        else if (Rgb24(info) || Rgb48(info))
            bitmap = Make<BM_PixelRgb24>(width, height);
        if (bitmap)
            choice = TW_BitmapChoice::kMade;
        return bitmap;
    } catch (const std::bad_alloc&) {
        choice = TW_BitmapChoice::kNoMemory;
        return nullptr;
    }
}

void TW_CopyImageData(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& transfer, BM_UncompressedBitmap& bitmap,
                      const unsigned char* buffer, size_t length)
{
    if (!buffer || transfer.BytesPerRow == 0)
        return;
    BM_BufferRef ref;
    bitmap.GetRef(ref, true);
    const bool grey = bitmap.GetPixelFormat() == BM_PixelGray8::kFormat;
    const size_t rowBytes = bitmap.GetRowBytes();
    const size_t perRow = transfer.BytesPerRow;
    // A negative width becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const unsigned width = std::min<unsigned>(static_cast<unsigned>(std::max(info.ImageWidth, 0)), bitmap.GetWidth());
    // Row numbers are 64-bit so that YOffset + Rows cannot wrap. A YOffset still at 0xFFFFFFFF
    // lies below the bitmap's last row, and nothing is copied.
    const uint64_t first = transfer.YOffset;
    const uint64_t end = std::min<uint64_t>(first + transfer.Rows, bitmap.GetHeight());
    const unsigned char* in = buffer;
    size_t left = length;
    for (uint64_t row = first; row < end && left > 0; ++row) {
        // Rows start at column 0 and XOffset is not read, so a strip must span the image's full
        // width.
        unsigned char* out = bitmap.GetPixelAddressAt(0, static_cast<unsigned>(row));
        if (!out)
            return;
        const size_t have = std::min(perRow, left);
        // Pixels whose bytes lie inside this row of the strip.
        auto pixels = [&](size_t bytesPerPixel) {
            // The division drops a pixel cut off by the end of the data: 100 bytes at 3 per pixel
            // give 33.
            return static_cast<unsigned>(std::min<size_t>(width, have / bytesPerPixel));
        };
        if (grey && OneBit(info)) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(width, have * 8));
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
            for (unsigned x = 0; x < n; ++x)
                out[x] = (in[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
        } else if (grey && Grey8(info)) {
            std::copy_n(in, std::min(have, rowBytes), out);
        } else if (grey && Grey16(info)) {
            // Samples are low byte first, so the odd byte is the high one and becomes the 8-bit
            // value.
            for (unsigned x = 0, n = pixels(2); x < n; ++x)
                out[x] = in[2 * x + 1];
        } else if (grey && Rgb24(info)) {
            // Grey is the strongest channel, not an average: (10, 200, 30) gives 200.
            for (unsigned x = 0, n = pixels(3); x < n; ++x)
                out[x] = std::max({in[3 * x], in[3 * x + 1], in[3 * x + 2]});
        } else if (grey && Rgb48(info)) {
            for (unsigned x = 0, n = pixels(6); x < n; ++x) {
                const unsigned char* p = in + 6 * x;
                const unsigned r = p[0] | (p[1] << 8), g = p[2] | (p[3] << 8), b = p[4] | (p[5] << 8);
                // The full 16-bit samples are compared before the low byte is dropped.
                out[x] = static_cast<unsigned char>(std::max({r, g, b}) >> 8);
            }
        } else if (!grey && info.SamplesPerPixel == 1 && (info.BitsPerPixel == 1 || info.BitsPerPixel == 8)) {
            std::copy_n(in, std::min(have, rowBytes), out);
        } else if (!grey && Grey16(info)) {
            for (unsigned x = 0, n = std::min<unsigned>(pixels(2), static_cast<unsigned>(rowBytes)); x < n; ++x)
                out[x] = in[2 * x + 1];
        } else if (!grey && Rgb24(info)) {
            std::copy_n(in, std::min(have, rowBytes), out);
        } else if (!grey && Rgb48(info)) {
            // Each pixel writes three bytes, so the bitmap's row holds at most rowBytes / 3 of
            // them.
            const unsigned n = std::min<unsigned>(pixels(6), static_cast<unsigned>(rowBytes / 3));
            for (unsigned x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = in[6 * x + 2 * c + 1];
        }
        // A short row is the last one; stepping on would move past the data and wrap left.
        if (left < perRow)
            return;
        in += perRow;
        left -= perRow;
    }
}

TW_UINT32 TW_StripBufferSize(const TW_SETUPMEMXFER& setup, int64_t maximumBytes)
{
    // Without a preferred size, a minimum of 4096 gives 65536 and one of 100000 gives 100000.
    uint64_t size = setup.Preferred ? setup.Preferred : std::max<TW_UINT32>(setup.MinBufSize, 65536u);
    size = std::max<uint64_t>(size, 1);
    // A maximum of 0 or less means no limit.
    if (maximumBytes > 0)
        size = std::min<uint64_t>(size, uint64_t(maximumBytes));
    return static_cast<TW_UINT32>(std::min<uint64_t>(size, 0xFFFFFFFFu));
}
