#include "bitmap/IMA_Filters.h"

#include "core/base/UT_Progress.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

inline int ClampByte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v > 255.0)
        return 255;
    return static_cast<int>(v);
}

unsigned ClampRange(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(v);
}

void Announce(UT_Progress* progress, double upper, const char* text)
{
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
    progress->NextStep();
    return progress->Cancelled();
}

const int kGaussian[25] = {1, 4, 7, 4, 1, 4, 16, 26, 16, 4, 7, 26, 41, 26, 7, 4, 16, 26, 16, 4, 1, 4, 7, 4, 1};
const int kBox[25] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
const int kPyramid[25] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 3, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1};
const double kLumaWeights[7] = {0.006, 0.061, 0.242, 0.383, 0.242, 0.061, 0.006};

QImage As32(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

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

QImage IMA_Filters::applySeparatedGaussianKernel(const double* weights, const QImage& source, int passes,
                                                 UT_Progress* progress)
{
    QImage work = source.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    const int w = work.width();
    const int h = work.height();
    for (int repeat = 0; repeat < 2 * passes; ++repeat) {
        const QImage copy = work.copy();
        const bool alongRows = (repeat % 2) == 0;
        for (int x = 0; x < w; ++x) {
            if (StepCancelled(progress))
                return QImage();
            for (int y = 0; y < h; ++y) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = 0; k < 7; ++k) {
                    const int off = k - 3;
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
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = ((x / 4 + y / 4) % 2 == 0) ? qRgb(255, 255, 255) : qRgb(192, 192, 192);
    }
    return image;
}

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
    const QImage src = As32(source);
    QImage work = source;

    if (kind == eLumaYUV && lumaCorrection) {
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
    const double scale = (maximum != minimum) ? (double(maximum) - double(minimum)) / 255.0 : 1.0;
    // Row starts looked up once: the walk goes down each column.
    std::vector<const QRgb*> srcRows(h);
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
                d = std::sqrt(dr * dr + dg * dg + db * db);
            } else {
                float yuv[4];
                rgb2yuv(p, yuv);
                if (kind == eChromaYUV)
                    d = std::fabs(yuv[1] - keyYuv[1]) + std::fabs(yuv[2] - keyYuv[2]);
                else
                    d = std::fabs(yuv[0] - 255.f);
            }
            double v = double(d) - minimum;
            if (maximum != minimum)
                v = v / scale;
            matteRows[y][x] = qRgba(0, 0, 0, ClampByte(v));
        }
    }

    QImage filtered = matte;
    if (effect != eNoEffect) {
        Announce(progress, double(w) * intensity, "Applying Filter...");
        const int* kernel = effect == eGaussian ? kGaussian : effect == eDistance ? kPyramid : kBox;
        const bool morph = effect == eErode || effect == eDilate;
        // The whole kernel's weight, summed in the same order as at the edges.
        float fullTotal = 0.f;
        for (int k = 0; k < 25; ++k)
            fullTotal += float(kernel[k]);
        // The passes run on the alpha plane alone.
        std::vector<unsigned char> plane(size_t(w) * h), next(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(matte.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = static_cast<unsigned char>(qAlpha(row[x]));
        }
        bool filteredOnce = false;
        for (int pass = 0; pass < intensity; ++pass) {
            for (int x = 0; x < w; ++x) {
                if (StepCancelled(progress)) {
                    destination = QImage();
                    return;
                }
                const bool innerColumn = x >= 2 && x < w - 2;
                for (int y = 0; y < h; ++y) {
                    float total = 0.f, sum = 0.f, count = 0.f;
                    if (innerColumn && y >= 2 && y < h - 2) {
                        total = fullTotal;
                        const unsigned char* at = &plane[size_t(y - 2) * w + (x - 2)];
                        for (int k = 0; k < 25; ++k) {
                            const int a = at[size_t(k / 5) * w + (k % 5)];
                            if (morph) {
                                if (a != 0)
                                    count += float(kernel[k]);
                            } else {
                                sum += float(kernel[k]) * float(a);
                            }
                        }
                    } else {
                        for (int k = 0; k < 25; ++k) {
                            const int xx = x + (k % 5) - 2, yy = y + (k / 5) - 2;
                            if (xx < 0 || xx >= w || yy < 0 || yy >= h)
                                continue;
                            const int weight = kernel[k];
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
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, filtered);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(0, 0, kind == eLumaYUV ? work : source);
    if (!hideBackground && !background.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.drawImage(0, 0, background);
    }
    painter.end();
    destination = result;
}
