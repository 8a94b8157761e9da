#pragma once
// Filters on toolkit images shared by the capture preview and the exposure
// sheet's keyed import: colour conversion, the small-size separable blur,
// the checkerboard backdrop and the chroma/luma keying filter. All run on the
// calling (GUI) thread; the keying filter reports and may be cancelled
// through a UT_Progress.

#include <QColor>
#include <QImage>

class UT_Progress;

class IMA_Filters {
public:
    enum t_ColorSpace { eNone = 0, eChromaYUV = 1, eChromaRGB = 2, eLumaYUV = 3 };
    enum t_EffectFilter { eNoEffect = 0, eGaussian = 1, eMean = 2, eErode = 3, eDilate = 4, eDistance = 5 };

    // Y, U, V and the alpha byte of a 0xAARRGGBB pixel.
    static void rgb2yuv(unsigned int pixel, float* yuva);
    // Blurs a 100x100 copy with seven separable weights (2 x passes sweeps)
    // and scales it back; null when the progress is cancelled.
    static QImage applySeparatedGaussianKernel(const double* weights, const QImage& source, int passes,
                                               UT_Progress* progress);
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
