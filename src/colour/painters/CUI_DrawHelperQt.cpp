/*
 * Paints colour swatches by building an opaque RGB32 image and drawing it at the rectangle's
 * corner; textures are instead drawn as a scaled pixmap. DrawColorRect picks the route from the
 * colour's kind and type, sending solid colours to SolidSwatch and gradients to GradientSwatch.
 * Both blend transparency through OverChecker, so the two kinds of swatch share one checkerboard.
 * No state is kept between calls.
 */
#include "colour/painters/CUI_DrawHelperQt.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CM_Tint.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <cmath>

namespace {

constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kLightGrey = 0xD2D2D2;

QRgb opaque(const CM_Rgba& c) { return qRgb(c.r, c.g, c.b); }

} // namespace

// The blend result carries red in its lowest byte, while QRgb has blue there, hence the unpacking
// byte by byte. Pixel (5, 2) gives 5 / 4 + 2 / 4 = 1, which is odd, so its background is grey.
unsigned int CUI_DrawHelperQt::OverChecker(int c, int r, const CM_Rgba& colour)
{
    const unsigned long background = ((c / 4 + r / 4) % 2 == 0) ? kWhite : kLightGrey;
    unsigned long blended = 0;
    BlendColor(background, colour, blended);
    return qRgb(int(blended & 0xFF), int((blended >> 8) & 0xFF), int((blended >> 16) & 0xFF));
}

// With height 15, half is 7: rows 0 to 7 are opaque and rows 8 to 14 show the checkerboard.
QImage CUI_DrawHelperQt::SolidSwatch(int width, int height, const CM_Rgba& colour)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    const int half = height / 2;
    // Two blends serve every checkerboard pixel: (0, 0) is on white, (4, 0) on grey.
    const QRgb onWhite = OverChecker(0, 0, colour);
    const QRgb onGrey = OverChecker(4, 0, colour);
    for (int r = 0; r < height; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < width; ++c)
            line[c] = r <= half ? opaque(colour) : (((c / 4 + r / 4) % 2 == 0) ? onWhite : onGrey);
    }
    return image;
}

QImage CUI_DrawHelperQt::GradientSwatch(int width, int height, const CM_Color& colour, const CM_StyleId& style,
                                        bool asBar)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    // The radius runs from the centre to corner (0, 0), the farthest pixel, so t stays within 0 to
    // 1. In a 16 by 16 swatch the centre is (8, 8) and the radius about 11.3: pixel (0, 0) gets t
    // = 1, pixel (15, 15) about 0.88.
    if (colour.GetColorType() == CM_Color::RadialGradient && !asBar) {
        const int cx = width / 2;
        const int cy = height / 2;
        // At least 1: a 1-pixel swatch has its centre on its only pixel.
        const double radius = std::max(1.0, std::sqrt(double(cx) * cx + double(cy) * cy));
        for (int r = 0; r < height; ++r) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
            for (int c = 0; c < width; ++c) {
                const double dx = c - cx;
                const double dy = r - cy;
                const double t = std::sqrt(dx * dx + dy * dy) / radius;
                line[c] = OverChecker(c, r, colour.GetColor(style, t));
            }
        }
        return image;
    }
    // One column at a time: t depends on the column only. A 1-pixel-wide
    // bar shows the start of the gradient.
    for (int c = 0; c < width; ++c) {
        // Dividing by width - 1 makes the last column reach exactly 1: with width 5, column 2 gets
        // 0.5 and column 4 gets 1.
        const double t = width > 1 ? double(c) / double(width - 1) : 0.0;
        const CM_Rgba at = colour.GetColor(style, t);
        const QRgb onWhite = OverChecker(0, 0, at);
        const QRgb onGrey = OverChecker(4, 0, at);
        for (int r = 0; r < height; ++r)
            reinterpret_cast<QRgb*>(image.scanLine(r))[c] = ((c / 4 + r / 4) % 2 == 0) ? onWhite : onGrey;
    }
    return image;
}

void CUI_DrawHelperQt::DrawSolidColorRect(const QRect& rect, QPainter& painter, CM_Rgba colour)
{
    const QImage image = SolidSwatch(rect.width(), rect.height(), colour);
    if (!image.isNull())
        painter.drawImage(rect.topLeft(), image);
}

void CUI_DrawHelperQt::DrawColorRect(const QRect& rect, QPainter& painter, const CM_StylizedColor& colour,
                                     bool asBar)
{
    if (!colour.m_color || rect.width() <= 0 || rect.height() <= 0)
        return;
    // A non-zero kind ends here even when it is not a texture or has no pixmap; the rectangle is
    // then left as it was.
    if (colour.m_color->GetKindOfColor() != 0) {
        if (const auto* texture = dynamic_cast<const CM_Texture*>(colour.m_color)) {
            const PL_Bitmap bitmap = texture->GetDisplayBmp16x16(colour.m_style);
            if (const QPixmap* pixmap = bitmap.GetQPixmap())
                painter.drawPixmap(rect, *pixmap);
        }
        return;
    }
    const auto* gradient = dynamic_cast<const CM_Color*>(colour.m_color);
    if (!gradient)
        return;
    if (gradient->GetColorType() == CM_Color::Solid) {
        DrawSolidColorRect(rect, painter, gradient->GetColor(colour.m_style));
        return;
    }
    painter.drawImage(rect.topLeft(), GradientSwatch(rect.width(), rect.height(), *gradient, colour.m_style, asBar));
}
