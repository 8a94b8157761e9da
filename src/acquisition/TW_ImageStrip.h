#pragma once
// Turning transferred image strips into bitmaps: which bitmap an image gets
// from its description, and copying one strip of rows into it. Strips come
// from outside the program: every row and byte is checked against the
// bitmap and the strip's buffer before it is touched.

#include "acquisition/TW_Protocol.h"

#include <cstddef>
#include <cstdint>

class BM_UncompressedBitmap;

enum class TW_BitmapChoice {
    kMade,        // a bitmap of the image's size was made
    kTooLarge,    // width x height x 4 passes the largest single bitmap
    kNoMemory,    // allocating it failed
    kUnhandled    // a layout the session does not take
};

// The bitmap for an image: 8-bit grey when wanted (whatever the image);
// 1-bit for one 1-bit sample; 8-bit grey for one 8- or 16-bit sample; RGB
// for three 8-bit (24 per pixel) or 16-bit (48 per pixel) samples; none for
// anything else. Null unless choice is kMade.
BM_UncompressedBitmap* TW_ChooseBitmap(const TW_IMAGEINFO& info, bool wants8bitGrey, TW_BitmapChoice& choice);

// Copies the strip's rows (YOffset up to YOffset + Rows, each BytesPerRow
// bytes of buffer, whole rows) into the bitmap, converting as the layouts
// of the image and the bitmap need. Rows outside the bitmap and bytes past
// length are left alone.
void TW_CopyImageData(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& transfer, BM_UncompressedBitmap& bitmap,
                      const unsigned char* buffer, size_t length);

// The buffer a strip transfer gets: the source's preferred size, at least
// its minimum, 64 KiB when it names none, never more than maximumBytes (one
// bitmap's worth; a source asking for more gets that).
TW_UINT32 TW_StripBufferSize(const TW_SETUPMEMXFER& setup, int64_t maximumBytes);
