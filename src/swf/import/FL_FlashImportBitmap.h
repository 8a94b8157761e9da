#pragma once
// Bitmap fills of an imported movie as textures: the movie's JPEG bitmap
// characters decoded with their alpha plane into bitmaps of the bitmap
// library, then made texture colours. Lossless bitmaps are not brought in.

#include "core/strings/UT_String.h"

class BM_Bitmap;
class CM_Texture;
class flaMovie;

class FL_FlashImportBitmap {
public:
    // A tiling texture of that name from the movie's bitmap character, with
    // a new colour id; null when the bitmap cannot be decoded.
    static CM_Texture* ImportBitmap(const flaMovie& movie, unsigned bitmapId, const UT_String& name);
    // The same, not tiling and keeping the colour id the movie's palette tag
    // stored for the style.
    static CM_Texture* ImportBitmap(const flaMovie& movie, unsigned bitmapId, const UT_String& name,
                                    long long colourId);
};

// The decoded JPEG bitmap character (an RGBA 32-bit map when it carries an
// alpha plane that inflates), owned by the caller; null when there is no
// such JPEG character or its stream does not decode.
BM_Bitmap* ImportJpeg(const flaMovie& movie, unsigned bitmapId);
// Lossless bitmaps are not imported: always null.
BM_Bitmap* ImportLossless(const flaMovie& movie, unsigned bitmapId);
BM_Bitmap* ImportLossless2(const flaMovie& movie, unsigned bitmapId);

// Undoes the premultiplication a JPEG alpha plane implies for one pixel:
// alpha 255 keeps it, alpha 0 makes it black, any other alpha a turns each
// colour byte c into c × 256 ÷ (a + 1); when the largest result passes 255
// the three are scaled so that it becomes 255.
void FL_Unpremultiply(unsigned char& red, unsigned char& green, unsigned char& blue, unsigned char alpha);
