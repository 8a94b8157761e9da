/*
 * Image filters working on pixels held in memory: blurring, line-art clean-up, layer blending, a
 * checkerboard and colour keying. The line-art filters share one path: the source is first copied
 * into a writable layout, then a single row walker applies a byte rule or a word rule to each
 * pixel and tiles an optional background over the paper. Blending reads its layers through one
 * pixel reader, so layouts can be mixed. Keying builds an alpha matte from colour distances, may
 * filter that matte, and uses it to cut the source out over a background. Arithmetic results are
 * clamped to a byte by truncation, and long loops report column by column to an optional progress
 * object, a cancelled run giving a null image.
 */
#include "bitmap/IMA_Filters.h"

#include "core/base/UT_Progress.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

inline int ClampByte(double v)
{
    // Written as a negated test so that NaN also gives 0; converting NaN to int would be
    // undefined.
    if (!(v > 0.0))
        return 0;
    if (v > 255.0)
        return 255;
    // The fraction is dropped, not rounded: 254.9 becomes 254.
    return static_cast<int>(v);
}

unsigned ClampRange(double v)
{
    if (!(v > 0.0))
        return 0;
    // A double beyond the unsigned range has no defined conversion, so the limit is tested before
    // the cast.
    if (v >= static_cast<double>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(v);
}

void Announce(UT_Progress* progress, double upper, const char* text)
{
    // Progress is optional throughout; without it nothing is announced and no run can be
    // cancelled.
    if (!progress)
        return;
    progress->SetRange(0, ClampRange(upper), 1);
    progress->SetMsg(UT_String(QCoreApplication::translate("QObject", text)));
    progress->PeekAndPump();
}

// One step per image column; true when the user cancelled.
inline bool StepCancelled(UT_Progress* progress)
{
    if (!progress)
        return false;
    // The step is counted before the question is asked, so the loops must call this exactly once
    // per column for the announced range to fit.
    progress->NextStep();
    return progress->Cancelled();
}

// 5 x 5 weights in row order, index k standing for column k % 5 and row k / 5. They sum to 273
// here, 9 for the box and 35 for the pyramid; the keying filter divides by the sum, so they need
// not be normalised.
const int kGaussian[25] = {1, 4, 7, 4, 1, 4, 16, 26, 16, 4, 7, 26, 41, 26, 7, 4, 16, 26, 16, 4, 1, 4, 7, 4, 1};
const int kBox[25] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
const int kPyramid[25] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 3, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1};
// The weights sum to 1.001. The small excess keeps a flat area at its value despite truncation:
// 200 gives 200.2 and then 200 again.
const double kLumaWeights[7] = {0.006, 0.061, 0.242, 0.383, 0.242, 0.061, 0.006};

QImage As32(const QImage& image)
{
    // RGB32 passes unchanged because its words have the same layout, with an opaque top byte. The
    // result may share its pixels with the input, so a caller that wants to write needs a copy.
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Line-art paper and grey levels given as fractions of 255; out-of-range
// levels stop at the ends instead of wrapping.
inline int LevelByte(double fraction) { return ClampByte(fraction * 255.0); }

// What a line-art filter writes into and reads its background from.
struct LineArtImages {
    QImage background; // null when there is none
    bool process = false;
};

// Destination = the source in a form the filter may write words or bytes
// into; the background in the destination's pixel size.
LineArtImages PrepareLineArt(const QImage& source, QImage& destination, const QImage* background)
{
    LineArtImages images;
    if (background && !background->isNull()) {
        // With equal depths the layout is kept, which is the one way an 8-bit image reaches the
        // byte rule. Without a background, or with one of another depth, the work is done on
        // ARGB32 words.
        if (background->depth() == source.depth()) {
            // The deep copy keeps the filter's writes away from the source.
            destination = source.depth() == 32 ? As32(source).copy() : source.copy();
            images.background = source.depth() == 32 ? As32(*background) : *background;
        } else {
            destination = IMA_Filters::convertToAlpha(source);
            images.background = background->convertToFormat(QImage::Format_ARGB32);
        }
    } else {
        destination = IMA_Filters::convertToAlpha(source);
    }
    // Other depths, such as 24-bit source and background together, leave the destination as a
    // plain copy, and the filters return without touching it.
    images.process = !destination.isNull() && (destination.depth() == 8 || destination.depth() == 32);
    return images;
}

// Runs fn(x, v) -> byte over the bytes of an 8-bit image or fn(x, word) ->
// word over the words of a 32-bit one, row by row; `paper` says whether a
// value is paper, which takes the tiled background (when there is one).
template <typename ByteFn, typename WordFn>
void RunLineArt(QImage& destination, const QImage& background, ByteFn byteFn, WordFn wordFn)
{
    const int w = destination.width(), h = destination.height();
    const int bw = background.width(), bh = background.height();
    // Guards the modulo operations below, since a null background has width and height 0.
    const bool hasBackground = !background.isNull();
    if (destination.depth() == 8) {
        for (int y = 0; y < h; ++y) {
            uchar* line = destination.scanLine(y);
            // The background repeats from the top left corner: with 100 rows, destination row 130
            // takes background row 30.
            const uchar* back = hasBackground ? background.constScanLine(y % bh) : nullptr;
            for (int x = 0; x < w; ++x)
                line[x] = byteFn(line[x], back ? &back[x % bw] : nullptr);
        }
        return;
    }
    // RGB32 promises an opaque alpha byte; keep it so.
    const QRgb force = destination.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(destination.scanLine(y));
        const QRgb* back = hasBackground ? reinterpret_cast<const QRgb*>(background.constScanLine(y % bh)) : nullptr;
        for (int x = 0; x < w; ++x)
            line[x] = wordFn(line[x], back ? &back[x % bw] : nullptr) | force;
    }
}

// The 8-bit step of the grey and colour filters: paper (above the
// threshold) takes the background, ink goes through the level table.
auto InkThroughTable(const int (&table)[256], int threshold)
{
    // The table is captured by reference, so it must outlive the returned function; the callers
    // keep both within one call. The threshold is captured by value.
    return [&table, threshold](uchar v, const uchar* back) -> uchar {
        if (v > threshold)
            return back ? *back : v;
        // Ink is looked up by its original value, the same value that was compared with the
        // threshold.
        return uchar(table[v]);
    };
}

// A pixel of an 8-, 24- or 32-bit image as 0xAARRGGBB: 8-bit values are
// grey, 24-bit pixels opaque.
class PixelReader {
public:
    explicit PixelReader(const QImage& image)
    {
        switch (image.depth()) {
        case 8:
            m_image = image;
            break;
        case 24:
            m_image = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
            break;
        default:
            m_image = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32);
            // Remembered so that At can force the alpha to 255 whatever the top byte of the stored
            // word holds.
            m_opaque = image.format() == QImage::Format_RGB32;
            break;
        }
        // Depth of the original image. It picks the branch in At and matches the converted copy
        // for 8, 24 and 32 bits, the depths that blend lets through.
        m_depth = image.depth();
    }
    QRgb At(int x, int y) const
    {
        const uchar* line = m_image.constScanLine(y);
        if (m_depth == 8)
            return qRgb(line[x], line[x], line[x]);
        if (m_depth == 24)
            return qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        const QRgb p = reinterpret_cast<const QRgb*>(line)[x];
        return m_opaque ? (p | 0xFF000000u) : p;
    }

private:
    QImage m_image;
    int m_depth = 0;
    bool m_opaque = false;
};

// One component laid over white by its alpha.
inline double OverWhite(int component, int alpha)
{
    // Alpha 0 gives 255 and alpha 255 gives the component itself. Component 100 at alpha 128 gives
    // 50.2 + 127 = 177.2, stored as 177.
    return double(int(component * alpha / 255.0 + (1.0 - alpha / 255.0) * 255.0));
}

} // namespace

// Each pass averages a pixel, weighted 20, with its direct neighbours, weighted 1 each. Repetition
// widens the blur; a pass count of zero or less returns the source unchanged in its own format,
// and a fractional count is rounded up, so 1.5 runs two passes.
void IMA_Filters::fastBlur(const QImage& source, QImage& destination, double passes)
{
    destination = source;
    if (source.isNull())
        return;
    const int w = source.width(), h = source.height();
    const QImage alphaSource = As32(source);
    QImage current = alphaSource;
    for (int pass = 0; pass < passes; ++pass) {
        // A fresh image per pass, because the neighbours must be read as they were before the
        // pass; writing in place would smear values to the right and down.
        QImage work(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const QRgb* above = y > 0 ? reinterpret_cast<const QRgb*>(current.constScanLine(y - 1)) : nullptr;
            const QRgb* row = reinterpret_cast<const QRgb*>(current.constScanLine(y));
            const QRgb* below = y + 1 < h ? reinterpret_cast<const QRgb*>(current.constScanLine(y + 1)) : nullptr;
            const QRgb* alphaRow = reinterpret_cast<const QRgb*>(alphaSource.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(work.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // The total starts at the centre weight and grows with each neighbour that exists:
                // 24 inside, 23 on an edge and 22 in a corner of an image at least two pixels each
                // way. A pixel of 240 among four of 0 becomes 4800 / 24 = 200.
                int r = 20 * qRed(row[x]), g = 20 * qGreen(row[x]), b = 20 * qBlue(row[x]), total = 20;
                auto add = [&](QRgb p) {
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++total;
                };
                if (x > 0)
                    add(row[x - 1]);
                if (x + 1 < w)
                    add(row[x + 1]);
                if (above)
                    add(above[x]);
                if (below)
                    add(below[x]);
                const float t = float(total);
                // Alpha comes from the source in every pass, so only colours are blurred and the
                // outline stays sharp.
                out[x] = qRgba(ClampByte(float(r) / t), ClampByte(float(g) / t), ClampByte(float(b) / t),
                               qAlpha(alphaRow[x]));
            }
        }
        current = work;
        destination = work;
    }
}

QImage IMA_Filters::convertToAlpha(const QImage& image)
{
    // Only plain ARGB32 words may be read and written as 0xAARRGGBB with a
    // meaningful alpha; every other layout, premultiplied ones included, is
    // converted.
    if (image.format() == QImage::Format_ARGB32)
        return image.copy();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Splits pixels into paper, black and white by two levels. With levels 127 and 51, a value of 200
// is paper, 100 becomes white and 30 becomes black. If the second level is above the first, no ink
// turns white.
void IMA_Filters::filterBW(double first, double second, const QImage& source, QImage& destination,
                           const QImage* background)
{
    // One-bit images already hold two values and are returned as a copy, without the background.
    if (source.depth() == 1) {
        destination = source.copy();
        return;
    }
    const LineArtImages images = PrepareLineArt(source, destination, background);
    if (!images.process)
        return;
    const int lo = LevelByte(first), hi = LevelByte(second);
    RunLineArt(
        destination, images.background,
        [&](uchar v, const uchar* back) -> uchar {
            if (v > lo)
                return back ? *back : v;
            return v < hi ? 0 : 255;
        },
        [&](QRgb p, const QRgb* back) -> QRgb {
            // Words are judged by the red component alone. Paper without a background becomes
            // transparent white, which the row walker turns opaque for RGB32.
            if (qRed(p) > lo)
                return back ? *back : 0x00FFFFFFu;
            // Ink keeps the alpha it came with, so soft edges of the source survive.
            const QRgb a = QRgb(qAlpha(p)) << 24;
            return qRed(p) < hi ? a : (a | 0x00FFFFFFu);
        });
}

// Applies a gamma curve to the ink and derives its alpha from its darkness, so that drawn lines
// can lie over other layers. Threshold 1 with gamma 1 changes nothing, so the source is passed on
// in its own format.
void IMA_Filters::filterColor(double threshold, double gamma, const QImage& source, QImage& destination,
                              const QImage* background)
{
    if (threshold >= 1.0 && gamma == 1.0) {
        destination = source;
        return;
    }
    const LineArtImages images = PrepareLineArt(source, destination, background);
    if (!images.process)
        return;
    const int t = LevelByte(threshold);
    int table[256];
    // Values above the ends stay fixed while the middle moves: gamma 2 takes 64 to 127, since the
    // square root of 64 / 255 times 255 is 127.7.
    for (int i = 0; i < 256; ++i)
        table[i] = ClampByte(std::pow(i / 255.0, 1.0 / gamma) * 255.0);
    const bool hasBackground = !images.background.isNull();
    RunLineArt(
        destination, images.background,
        InkThroughTable(table, t),
        [&](QRgb p, const QRgb* back) -> QRgb {
            int r = table[qRed(p)], g = table[qGreen(p)], b = table[qBlue(p)];
            // Luminance is taken after the gamma table, so for words the threshold applies to the
            // corrected colour; the byte rule compares the uncorrected value.
            const int luminance = ClampByte(0.3 * r + 0.59 * g + 0.11 * b);
            const int least = std::min({r, g, b});
            // A threshold level of 255 means no paper removal, and everything stays opaque.
            // Otherwise the least component decides, so a saturated colour stays strong even when
            // it is bright.
            const int alpha = t == 255 ? 255 : std::max(255 - luminance, 255 - least);
            if (!hasBackground && t < 255) {
                // Lifts the white off the ink: the component less the least one.
                r = (alpha + r + 1) % 256;
                g = (alpha + g + 1) % 256;
                b = (alpha + b + 1) % 256;
            }
            if (luminance > t)
                return back ? *back : qRgba(r, g, b, 0);
            return qRgba(r, g, b, alpha);
        });
}

// Turns the image into grey ink, stretching the range between the low and high levels to full
// contrast. The threshold is tested against the grey before stretching.
void IMA_Filters::filterGrey(double threshold, double low, double high, const QImage& source, QImage& destination,
                             const QImage* background)
{
    const LineArtImages images = PrepareLineArt(source, destination, background);
    if (!images.process)
        return;
    const int t = LevelByte(threshold);
    int lo, hi, divisor;
    // Crossed levels turn the ramp into a step at the low level: values up to and including it
    // give 0, higher ones 255. The divisor of 1 avoids a division by zero, as it does for equal
    // levels.
    if (low > high) {
        lo = hi = LevelByte(low);
        divisor = 1;
    } else {
        lo = LevelByte(low);
        hi = LevelByte(high);
        divisor = hi - lo == 0 ? 1 : hi - lo;
    }
    int table[256];
    // With levels 51 and 204, a value of 100 gives 255 * 49 / 153 = 81 in integer division.
    for (int i = 0; i < 256; ++i)
        table[i] = i < lo ? 0 : i > hi ? 255 : 255 * (i - lo) / divisor;
    RunLineArt(
        destination, images.background,
        InkThroughTable(table, t),
        [&](QRgb p, const QRgb* back) -> QRgb {
            const int k = ClampByte(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p));
            if (k > t)
                return back ? *back : qRgba(k, k, k, 0);
            // Alpha follows the unstretched grey, so contrast changes the shade of the ink but not
            // how much it covers.
            return qRgba(table[k], table[k], table[k], 255 - k);
        });
}

// Mixes an overlay, centred and not scaled, into the base. The result has the base's size; it is
// null when either layer is null or not 8, 24 or 32 bits deep. A positive amount gives an opaque
// result.
QImage IMA_Filters::blend(double amount, const QImage& base, const QImage& overlay, const QColor& colour)
{
    auto blendable = [](const QImage& image) {
        const int d = image.depth();
        return !image.isNull() && (d == 8 || d == 24 || d == 32);
    };
    if (!blendable(base) || !blendable(overlay))
        return QImage();
    const int w = base.width(), h = base.height();
    QImage result(w, h, QImage::Format_ARGB32);
    result.fill(colour.rgba());
    const PixelReader basePixels(base);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = basePixels.At(x, y);
    }
    // With nothing to mix, the base is returned as read, its alpha included; NaN also ends here.
    if (!(amount > 0.0))
        return result;

    // Both layers laid over white, then mixed by amount: per component the
    // results depend only on (value, alpha) and on (overlay, base), so both
    // steps are looked up in tables made once per call.
    static const std::vector<uchar> overWhite = [] {
        std::vector<uchar> table(256 * 256);
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                table[size_t(a) * 256 + c] = uchar(OverWhite(c, a));
        return table;
    }();
    // Depends on the amount and is rebuilt for each call. Amount 0.25 with overlay 200 and base
    // 100 gives 50 + 75 = 125; the clamp matters for amounts above 1, which overshoot.
    std::vector<uchar> mix(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int b = 0; b < 256; ++b)
            mix[size_t(v) * 256 + b] = uchar(ClampByte(amount * v + (1.0 - amount) * b));
    auto laid = [&](QRgb p, int shift) { return overWhite[size_t(qAlpha(p)) * 256 + ((p >> shift) & 0xFF)]; };

    const PixelReader overlayPixels(overlay);
    const int ow = overlay.width(), oh = overlay.height();
    // Negative when the overlay is larger than the base, so that its middle shows: widths 100 and
    // 140 give -20, and column 0 reads overlay column 20.
    const int ox = (w - ow) / 2, oy = (h - oh) / 2;
    const QRgb margin = qRgb(colour.red(), colour.green(), colour.blue());
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const int sy = y - oy;
        const bool rowInside = sy >= 0 && sy < oh;
        for (int x = 0; x < w; ++x) {
            const int sx = x - ox;
            // Outside the overlay the given colour takes its place, mixed in by the same amount.
            // Its alpha is ignored, so it needs no laying over white.
            QRgb o = margin;
            int vr, vg, vb;
            if (rowInside && sx >= 0 && sx < ow) {
                o = overlayPixels.At(sx, sy);
                vr = laid(o, 16);
                vg = laid(o, 8);
                vb = laid(o, 0);
            } else {
                vr = qRed(o);
                vg = qGreen(o);
                vb = qBlue(o);
            }
            const QRgb b = line[x];
            line[x] = qRgb(mix[size_t(vr) * 256 + laid(b, 16)], mix[size_t(vg) * 256 + laid(b, 8)],
                           mix[size_t(vb) * 256 + laid(b, 0)]);
        }
    }
    return result;
}

// Writes four floats: luma, two colour differences and the unchanged alpha. Greys have colour
// differences of about 0, so only luma tells them apart.
void IMA_Filters::rgb2yuv(unsigned int pixel, float* yuva)
{
    const double r = (pixel >> 16) & 0xFF;
    const double g = (pixel >> 8) & 0xFF;
    const double b = pixel & 0xFF;
    yuva[0] = static_cast<float>(0.299 * r + 0.587 * g + 0.114 * b);
    yuva[1] = static_cast<float>(-0.147 * r - 0.289 * g + 0.436 * b);
    yuva[2] = static_cast<float>(0.615 * r - 0.515 * g - 0.1 * b);
    yuva[3] = static_cast<float>((pixel >> 24) & 0xFF);
}

// Smooths with seven weights in one direction at a time, each pass being one sweep along the rows
// and one down the columns. Returns a null image when cancelled, otherwise one of the source's
// size.
QImage IMA_Filters::applySeparatedGaussianKernel(const double* weights, const QImage& source, int passes,
                                                 UT_Progress* progress)
{
    // Working at a fixed 100 x 100 makes the cost and the relative blur width independent of the
    // source size. It also fixes the progress at 200 steps per pass, which the keying filter
    // counts on for its range.
    QImage work = source.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    const int w = work.width();
    const int h = work.height();
    for (int repeat = 0; repeat < 2 * passes; ++repeat) {
        // Each sweep reads from a snapshot; otherwise later pixels would take in values already
        // smoothed in the same sweep.
        const QImage copy = work.copy();
        const bool alongRows = (repeat % 2) == 0;
        for (int x = 0; x < w; ++x) {
            if (StepCancelled(progress))
                return QImage();
            for (int y = 0; y < h; ++y) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = 0; k < 7; ++k) {
                    const int off = k - 3;
                    // Positions beyond the border repeat the edge pixel, so the weights keep their
                    // full sum there.
                    const int sx = alongRows ? std::clamp(x + off, 0, w - 1) : x;
                    const int sy = alongRows ? y : std::clamp(y + off, 0, h - 1);
                    const QRgb p = reinterpret_cast<const QRgb*>(copy.constScanLine(sy))[sx];
                    a += weights[k] * qAlpha(p);
                    r += weights[k] * qRed(p);
                    g += weights[k] * qGreen(p);
                    b += weights[k] * qBlue(p);
                }
                reinterpret_cast<QRgb*>(work.scanLine(y))[x] =
                    qRgba(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
            }
        }
    }
    return work.scaled(source.width(), source.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage IMA_Filters::CreateDamier(int width, int height)
{
    // Negative sizes are taken as 0 and give an empty image, for which the loops do not run.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Squares of 4 x 4 pixels: columns 0 to 3 of the first row are white, 4 to 7 grey.
        for (int x = 0; x < image.width(); ++x)
            line[x] = ((x / 4 + y / 4) % 2 == 0) ? qRgb(255, 255, 255) : qRgb(192, 192, 192);
    }
    return image;
}

// Measures each pixel's distance from the key, maps it to alpha between minimum and maximum,
// filters that matte if asked and paints the source through it. Cancelling at any stage leaves
// destination null, so a caller can tell it from a finished result.
void IMA_Filters::filterKeying(t_ColorSpace kind, QColor key, int minimum, int maximum, t_EffectFilter effect,
                               double intensity, bool useMatte, bool hideBackground, const QImage& source,
                               QImage& destination, const QImage& background, bool lumaCorrection,
                               UT_Progress* progress)
{
    if (source.isNull()) {
        destination = QImage();
        return;
    }
    const QImage::Format resultFormat = QImage::Format_ARGB32_Premultiplied;
    QImage result(source.size(), resultFormat);
    if (kind == eNone)
        return;

    const int w = source.width();
    const int h = source.height();
    // Taken before any luma correction, so distances are measured on the original colours; the
    // corrected image is used only when painting.
    const QImage src = As32(source);
    QImage work = source;

    if (kind == eLumaYUV && lumaCorrection) {
        // The range covers both stages: 200 steps for each blur pass and one for each column of
        // the mix that follows.
        Announce(progress, double(w) + 200.0 * intensity, "Luma Correction...");
        if (progress && progress->Cancelled()) {
            destination = QImage();
            return;
        }
        QImage blurred = applySeparatedGaussianKernel(kLumaWeights, work, int(intensity), progress);
        if (blurred.isNull()) {
            destination = QImage();
            return;
        }
        blurred = blurred.convertToFormat(QImage::Format_ARGB32);
        const QImage w32 = As32(work);
        for (int x = 0; x < w; ++x) {
            if (StepCancelled(progress)) {
                destination = QImage();
                return;
            }
            for (int y = 0; y < h; ++y) {
                QRgb& out = reinterpret_cast<QRgb*>(blurred.scanLine(y))[x];
                const QRgb in = reinterpret_cast<const QRgb*>(w32.constScanLine(y))[x];
                // Half the source plus half the inverted blur evens out slow changes of
                // brightness. Source 200 over blur 180 gives 100 + 37.5, stored as 137, and flat
                // areas end near the middle grey.
                out = qRgba(int(0.5 * qRed(in) + 0.5 * (255 - qRed(out))),
                            int(0.5 * qGreen(in) + 0.5 * (255 - qGreen(out))),
                            int(0.5 * qBlue(in) + 0.5 * (255 - qBlue(out))), 255);
            }
        }
        work = blurred;
    }

    const int kr = key.red(), kg = key.green(), kb = key.blue();
    float keyYuv[4];
    rgb2yuv(key.rgb(), keyYuv);

    Announce(progress, w, "Applying keying...");
    QImage matte(source.size(), resultFormat);
    // Chosen so that minimum maps to 0 and maximum to 255: with 20 and 120, a distance of 70 gives
    // 127. A maximum below the minimum makes the scale negative and reverses the ramp; equal
    // values would divide by zero, so the distance less the minimum is then used directly.
    const double scale = (maximum != minimum) ? (double(maximum) - double(minimum)) / 255.0 : 1.0;
    // Row starts looked up once: the walk goes down each column.
    std::vector<const QRgb*> srcRows(h);
    // These pointers bypass the image's sharing, so matte must not be copied until the last write
    // through them.
    std::vector<QRgb*> matteRows(h);
    for (int y = 0; y < h; ++y) {
        srcRows[y] = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        matteRows[y] = reinterpret_cast<QRgb*>(matte.scanLine(y));
    }
    for (int x = 0; x < w; ++x) {
        if (StepCancelled(progress)) {
            destination = QImage();
            return;
        }
        for (int y = 0; y < h; ++y) {
            const QRgb p = srcRows[y][x];
            float d = 0.f;
            if (kind == eChromaRGB) {
                const float dr = float(qRed(p) - kr), dg = float(qGreen(p) - kg), db = float(qBlue(p) - kb);
                // Straight distance in RGB, from 0 up to about 441 between black and white.
                d = std::sqrt(dr * dr + dg * dg + db * db);
            } else {
                float yuv[4];
                rgb2yuv(p, yuv);
                // Chroma keying leaves luma out, so lit and shaded parts of the key colour score
                // alike. The remaining kind measures distance from full luma and does not use the
                // key colour: white becomes transparent first.
                if (kind == eChromaYUV)
                    d = std::fabs(yuv[1] - keyYuv[1]) + std::fabs(yuv[2] - keyYuv[2]);
                else
                    d = std::fabs(yuv[0] - 255.f);
            }
            double v = double(d) - minimum;
            if (maximum != minimum)
                v = v / scale;
            // Black with alpha is valid in premultiplied form whatever the alpha, so the words can
            // be stored directly.
            matteRows[y][x] = qRgba(0, 0, 0, ClampByte(v));
        }
    }

    QImage filtered = matte;
    if (effect != eNoEffect) {
        Announce(progress, double(w) * intensity, "Applying Filter...");
        // Erode and dilate both take the 3 x 3 box, whose zero weights leave out the outer ring.
        const int* kernel = effect == eGaussian ? kGaussian : effect == eDistance ? kPyramid : kBox;
        const bool morph = effect == eErode || effect == eDilate;
        // The whole kernel's weight, summed in the same order as at the edges.
        float fullTotal = 0.f;
        for (int k = 0; k < 25; ++k)
            fullTotal += float(kernel[k]);
        // The kernel's weighted positions, in kernel order, as offsets in the plane.
        std::ptrdiff_t tapOffset[25];
        float tapWeight[25];
        int taps = 0;
        for (int k = 0; k < 25; ++k)
            if (kernel[k] != 0) {
                // Index 6 is one row up and one column left, or -w - 1. Such offsets hold only
                // where the full 5 x 5 area lies inside the plane.
                tapOffset[taps] = std::ptrdiff_t(k / 5 - 2) * w + (k % 5 - 2);
                tapWeight[taps++] = float(kernel[k]);
            }
        // The passes run on the alpha plane alone.
        std::vector<unsigned char> plane(size_t(w) * h), next(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(matte.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = static_cast<unsigned char>(qAlpha(row[x]));
        }
        bool filteredOnce = false;
        // A fractional intensity runs one more pass: 1.5 gives two. With 0 or less the matte stays
        // as measured.
        for (int pass = 0; pass < intensity; ++pass) {
            for (int x = 0; x < w; ++x) {
                if (StepCancelled(progress)) {
                    destination = QImage();
                    return;
                }
                // The kernel reaches two pixels each way. Columns and rows nearer the border take
                // the slower path, which tests each position.
                const bool innerColumn = x >= 2 && x < w - 2;
                for (int y = 0; y < h; ++y) {
                    float total = 0.f, sum = 0.f, count = 0.f;
                    if (innerColumn && y >= 2 && y < h - 2) {
                        total = fullTotal;
                        const unsigned char* at = &plane[size_t(y) * w + x];
                        if (effect == eErode) {
                            // Every weighted neighbour opaque at all, or not.
                            unsigned char least = 255;
                            for (int k = 0; k < taps; ++k)
                                least = std::min(least, at[tapOffset[k]]);
                            count = least != 0 ? total : 0.f;
                        } else if (effect == eDilate) {
                            unsigned char most = 0;
                            for (int k = 0; k < taps; ++k)
                                most = std::max(most, at[tapOffset[k]]);
                            count = most != 0 ? 1.f : 0.f;
                        } else {
                            // Zero weights add nothing: skipping them leaves the float sum as it was.
                            for (int k = 0; k < taps; ++k)
                                sum += tapWeight[k] * float(at[tapOffset[k]]);
                        }
                    } else {
                        for (int k = 0; k < 25; ++k) {
                            const int xx = x + (k % 5) - 2, yy = y + (k / 5) - 2;
                            if (xx < 0 || xx >= w || yy < 0 || yy >= h)
                                continue;
                            const int weight = kernel[k];
                            // Only positions inside the image count, so borders do not fade: a
                            // corner of the Gaussian divides by 132 instead of 273, and a fully
                            // opaque area stays at 255.
                            total += float(weight);
                            const int a = plane[size_t(yy) * w + xx];
                            if (morph) {
                                if (a != 0)
                                    count += float(weight);
                            } else {
                                sum += float(weight) * float(a);
                            }
                        }
                    }
                    const int own = plane[size_t(y) * w + x];
                    double alpha;
                    // Erosion keeps a pixel's own alpha only if all weighted neighbours are
                    // non-zero; one clear neighbour removes it. The float comparison is exact
                    // because both sides are sums of small whole numbers.
                    if (effect == eErode)
                        alpha = (count == total) ? own : 0;
                    else if (effect == eDilate)
                        alpha = (count != 0.f) ? 255 : own;
                    else
                        alpha = total != 0.f ? double(sum / total) : 0.0;
                    next[size_t(y) * w + x] = static_cast<unsigned char>(ClampByte(alpha));
                }
            }
            plane.swap(next);
            filteredOnce = true;
        }
        if (filteredOnce) {
            filtered = QImage(source.size(), resultFormat);
            for (int y = 0; y < h; ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(filtered.scanLine(y));
                for (int x = 0; x < w; ++x)
                    row[x] = qRgba(0, 0, 0, plane[size_t(y) * w + x]);
            }
        }
    }

    if (useMatte) {
        destination = matte;
        return;
    }

    QPainter painter(&result);
    // A new image holds undefined pixels, so the canvas is first overwritten with full
    // transparency.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, filtered);
    // Replaces the matte's black with the image's colours, scaled by the alpha already there. This
    // must come before the background, whose own alpha would otherwise let the image show through
    // everywhere.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(0, 0, kind == eLumaYUV ? work : source);
    if (!hideBackground && !background.isNull()) {
        // Paints beneath what is there, filling only the part the matte left clear. The background
        // is drawn at its own size from the top left corner, so a smaller one leaves the rest
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.drawImage(0, 0, background);
    }
    // Painting must end before the image is handed on, so that the assignment can share finished
    // pixels.
    painter.end();
    destination = result;
}
