#pragma once
// Raster operations on pixel maps: conversions between pixel types, resizing,
// exchange with QImage, rectangle copies, alpha planes, flips, inversion, a
// grey-level window and thresholding to one bit.

#include "bitmap/BM_PixelMap.h"

class QImage;
class BM_RLECompressedGray8Bitmap;

class BM_Util {
public:
    // Converts src into dst's pixel type and size. dst must be a map of
    // Bgra32, Rgba32, Argb32, Gbar32, Hsva32, Bgr24, Rgb24, Hsv24, Bgra16,
    // Argb16, Pixel8 or Gray8; false otherwise, or when src is of a type the
    // conversions do not read (dst is then untouched).
    static bool Convert(BM_Bitmap& dst, const BM_Bitmap& src);
    static bool Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_Bitmap& src);
    static bool Convert(BM_PixelMap<BM_PixelBgr24>& dst, const BM_Bitmap& src);
    static bool Convert(BM_PixelMap<BM_PixelArgb32>& dst, const BM_Bitmap& src);
    static bool Convert(BM_PixelMap<BM_PixelBgra32>& dst, const BM_Bitmap& src);
    static void Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgr24>& src);
    static void Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgra32>& src);
    static void Convert(BM_PixelMap<BM_PixelGray8>& dst, const BM_RLECompressedGray8Bitmap& src);

    // Exchange with the toolkit: image becomes an independent ARGB32 image
    // (null when src cannot be converted); dst receives image's pixels in its
    // own pixel type.
    static void Convert(const BM_Bitmap& src, QImage& image);
    static void Convert(const QImage& image, BM_Bitmap& dst);

    // The exact area-averaging resampler (in Rgba32, double weights).
    static void Resize(const BM_Bitmap& src, unsigned newWidth, unsigned newHeight, BM_Bitmap& dst);
    static void Resize(const BM_PixelMap<BM_PixelRgba32>* src, unsigned newWidth, unsigned newHeight,
                       BM_PixelMap<BM_PixelRgba32>* dst);
    // An integer box average for reductions of 24- and 32-bit maps; every
    // other case goes to Resize.
    static void FastResize(const BM_Bitmap& src, unsigned newWidth, unsigned newHeight, BM_Bitmap& dst);

    // Copies the rectangle clipped to both maps; no blending.
    template <class P>
    static void BitBlt(BM_PixelMap<P>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                       const BM_PixelMap<P>& src, unsigned sx, unsigned sy);

    template <class P>
    static void GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                         const BM_PixelMap<P>& src, unsigned sx, unsigned sy);
    static void SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                         const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy);
    // Whether a pixel of the grid (x0 + 5i, y0 + 5j) is not fully opaque.
    static bool HasAlpha(const BM_PixelMap<BM_PixelRgba32>& map, unsigned x0, unsigned y0);
    // Reverses the order of the rows.
    static void HorizontalFlipBitmap(BM_UncompressedBitmap& map);
    // Every byte of the buffer becomes its complement.
    static void Invert(BM_Bitmap& map);
    static void AdjustMinMaxScale(BM_PixelMap<BM_PixelGray8>* map, unsigned char inMin, unsigned char inMax,
                                  unsigned char outMin, unsigned char outMax);

    // Marks as clear bits the pixels at least as dark as threshold (optionally
    // thickened by a disc and thinned again); true when grey holds at most two
    // distinct values. grey is left inverted.
    static bool ThresholdImage(BM_PixelMap<BM_PixelGray8>* grey, BM_PixelMap<BM_Pixel1>* bits,
                               unsigned char threshold, unsigned int dilation, unsigned int growth);
    static void SetBitInBitmap(int x, int y, BM_PixelMap<BM_Pixel1>* map);
};

// The conversion library.
template <class D>
bool Sg_Convert(BM_PixelMap<D>& dst, const BM_Bitmap& src);
template <class D, class S>
void Sg_Convert(BM_PixelMap<D>& dst, const BM_PixelMap<S>& src);
template <class D, class S>
void Sg_ConvertFromSubbyte(BM_PixelMap<D>& dst, const BM_PixelMap<S>& src);

template <class P>
void Sg_GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                 const BM_PixelMap<P>& src, unsigned sx, unsigned sy);
void Sg_SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned w, unsigned h,
                 const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy);
bool Sg_HasAlpha(const BM_PixelMap<BM_PixelRgba32>& map, unsigned x0, unsigned y0);

// The box reducer. Output size: ceil(source size / ratio) each way, with
// ratios at least 1. noAlpha writes alpha 255 instead of the averaged alpha.
template <class S, class D>
void Sg_FastResizeWithRatioImpl(const BM_PixelMap<S>& src, double ratioX, double ratioY, BM_PixelMap<D>& dst,
                                bool noAlpha);
template <class S, class D>
void Sg_FastResizeImpl(const BM_PixelMap<S>& src, unsigned newWidth, unsigned newHeight, BM_PixelMap<D>& dst,
                       bool noAlpha);
// The box reducer to an exact output size (at most the source size).
template <class S, class D>
void Sg_BoxReduce(const BM_PixelMap<S>& src, unsigned outWidth, unsigned outHeight, BM_PixelMap<D>& dst,
                  bool noAlpha);
