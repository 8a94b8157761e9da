/*
 * Answers questions about screenshots pixel by pixel, on red, green and blue with alpha left out,
 * and holds no state. The comparisons of two shots first convert both to Format_RGB32, so that a
 * scan line can be read as an array of QRgb; the questions about one shot go through
 * QImage::pixel, which takes other formats too.
 */
#include "acceptance/driver/AcImage.h"

#include <cstdlib>

namespace {

bool Near(QRgb a, QRgb b, int tolerance)
{
    // The limit is inclusive: with tolerance 24 a red of 100 matches 76 to 124. One channel beyond
    // it is enough to fail.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

bool AcHasColour(const QImage& image, QPoint p, QColor colour, int radius, int tolerance)
{
    const QRgb want = colour.rgb();
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (image.valid(x, y) && Near(image.pixel(x, y), want, tolerance))
                return true;
    return false;
}

QRect AcChangedBox(const QImage& before, const QImage& after, int tolerance)
{
    if (before.size() != after.size())
        return QRect(QPoint(0, 0), after.size());
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    // These start values lie outside the image, so the first differing pixel sets all four edges;
    // right still at -1 afterwards means that none differed.
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (!Near(ra[x], rb[x], tolerance)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int AcChangedPixels(const QImage& before, const QImage& after, int tolerance)
{
    if (before.size() != after.size())
        return after.width() * after.height();
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += Near(ra[x], rb[x], tolerance) ? 0 : 1;
    }
    return count;
}

bool AcSameImage(const QImage& a, const QImage& b)
{
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

int AcColourCount(const QImage& image, QRect area, QColor colour, int tolerance)
{
    // Clipping keeps image.pixel in range; an area wholly outside the image turns empty and counts
    // 0.
    area &= image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += Near(image.pixel(x, y), colour.rgb(), tolerance) ? 1 : 0;
    return count;
}

double AcColourShare(const QImage& image, QRect area, QColor colour, int tolerance)
{
    // The clipped area is the divisor: a 10 by 10 area with 5 columns inside the image is measured
    // against 50 pixels, not 100.
    area &= image.rect();
    if (area.isEmpty())
        return 0.0;
    return double(AcColourCount(image, area, colour, tolerance)) / double(area.width() * area.height());
}
