#pragma once
// Filters on toolkit images shared by the capture preview and the exposure
// sheet's keyed import: the small noise blur, the line-art filters (dark
// lines kept over a transparent or replaced background), the light-table
// blend, colour conversion, the small-size separable blur, the checkerboard
// backdrop and the chroma/luma keying filter. All run on the calling (GUI)
// thread; the keying filter reports and may be cancelled through a
// UT_Progress.
//
// Pixels are handled as 0xAARRGGBB words (QImage::Format_ARGB32 or
// Format_RGB32) or as bytes for 8-bit images. Images of any other 32-bit
// layout (premultiplied, byte-ordered RGBA) are converted to ARGB32 before
// their words are read, so no filter ever reads or writes premultiplied
// values as if they were plain. An RGB32 result keeps its alpha byte at 255.
//
// The line-art filters take an optional background: where a pixel is judged
// paper, the background's pixel replaces it. The background is tiled from
// the top-left corner (pixel x, y takes background x mod width, y mod
// height); a null background image counts as none.

#include <QColor>
#include <QImage>

class UT_Progress;

class IMA_Filters {
public:
    enum t_ColorSpace { eNone = 0, eChromaYUV = 1, eChromaRGB = 2, eLumaYUV = 3 };
    enum t_EffectFilter { eNoEffect = 0, eGaussian = 1, eMean = 2, eErode = 3, eDilate = 4, eDistance = 5 };

    // Y, U, V and the alpha byte of a 0xAARRGGBB pixel.
    static void rgb2yuv(unsigned int pixel, float* yuva);

    // Noise reduction: `passes` (rounded up: 2.5 runs three) of a 3x3 cross
    // weighted 20 in the middle and 1 on each side, over the pixels inside the
    // image only, so a uniform image stays uniform to its corners. Alpha is
    // the source's. With no pass the destination is the source itself.
    static void fastBlur(const QImage& source, QImage& destination, double passes);

    // A 32-bit ARGB copy of the image (a copy when it already is one).
    static QImage convertToAlpha(const QImage& image);

    // Black and white line art. Red above first x 255 is paper (background or
    // transparent white); below it, red under second x 255 is black, else
    // white, both with the pixel's alpha. A 1-bit source is copied unchanged.
    static void filterBW(double first, double second, const QImage& source, QImage& destination,
                         const QImage* background);
    // Colour line art: components through a 1/gamma curve; a pixel whose
    // luminance is above threshold x 255 is paper. Kept pixels get alpha
    // max(255 - luminance, 255 - min component); without a background their
    // components lose that minimum (white is lifted off the ink). Threshold 1
    // with gamma 1 returns the source.
    static void filterColor(double threshold, double gamma, const QImage& source, QImage& destination,
                            const QImage* background);
    // Grey line art: grey above threshold x 255 is paper; kept pixels get
    // alpha 255 - grey and the grey stretched from [low, high] to [0, 255]
    // (a hard cut at low when low > high).
    static void filterGrey(double threshold, double low, double high, const QImage& source, QImage& destination,
                           const QImage* background);

    // Blurs a 100x100 copy with seven separable weights (2 x passes sweeps)
    // and scales it back; null when the progress is cancelled.
    static QImage applySeparatedGaussianKernel(const double* weights, const QImage& source, int passes,
                                               UT_Progress* progress);

    // The light table: base (8, 24 or 32 bits) in ARGB32; with amount > 0 the
    // overlay, centred and laid over white, mixed in by amount with the base
    // laid over white, colour where the overlay does not reach, opaque. Null
    // for any other depth.
    static QImage blend(double amount, const QImage& base, const QImage& overlay, const QColor& colour);

    // Opaque 4x4 squares, white at the top-left, alternating with grey 192.
    static QImage CreateDamier(int width, int height);

    // Keys source into destination: a matte from each pixel's distance to the
    // key (kind 1/2) or to white (kind 3) between minimum and maximum, an
    // optional effect on the matte run `intensity` passes, then the frame
    // through the matte over background unless hideBackground. useMatte
    // returns the matte itself. Kind 0 leaves destination untouched; a null
    // source or a cancelled progress gives a null destination.
    static void filterKeying(t_ColorSpace kind, QColor key, int minimum, int maximum, t_EffectFilter effect,
                             double intensity, bool useMatte, bool hideBackground, const QImage& source,
                             QImage& destination, const QImage& background, bool lumaCorrection,
                             UT_Progress* progress);
};
