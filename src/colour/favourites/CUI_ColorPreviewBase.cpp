/*
 * Composes the swatch by filling a pixmap of the background image's size with the stored colour,
 * limited to the mask. SetColor does the composing; SetColorMask goes through it again with the
 * stored colour, whereas SetBackgroundImage only stores the image and calls Update.
 */
#include "colour/favourites/CUI_ColorPreviewBase.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "core/geometry/CM_Rgba.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

CUI_ColorPreviewBase::~CUI_ColorPreviewBase() = default;

void CUI_ColorPreviewBase::SetBackgroundImage(const QPixmap& image)
{
    // The swatch is not composed again here, so a new size reaches it only with the next SetColor
    // or SetColorMask; set the image before the mask.
    m_background = image;
    Update();
}

void CUI_ColorPreviewBase::SetColorMask(const QBitmap& mask)
{
    m_mask = mask;
    SetColor(m_color);
}

void CUI_ColorPreviewBase::SetColor(const QColor& colour)
{
    m_color = colour;
    const QSize size = m_background.size();
    if (size.isEmpty()) {
        m_composed = QPixmap();
    } else {
        m_composed = QPixmap(size);
        m_composed.fill(Qt::transparent);
        // A mask of another size than the image would be refused by the
        // pixmap; only the part that overlaps counts.
        QBitmap mask;
        if (m_mask.size() == size) {
            mask = m_mask;
        } else if (!m_mask.isNull()) {
            QImage bits = m_mask.toImage().copy(QRect(QPoint(0, 0), size));
            mask = QBitmap::fromImage(bits);
        } else {
            mask = QBitmap(size);
            // Without a mask nothing is painted and the swatch stays fully transparent.
            mask.clear();
        }
        m_composed.setMask(mask);
        QPainter painter(&m_composed);
        painter.setClipRegion(QRegion(mask));
        const CM_Rgba rgba(static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
                           static_cast<unsigned char>(colour.blue()), static_cast<unsigned char>(colour.alpha()));
        CUI_DrawHelperQt::DrawSolidColorRect(QRect(QPoint(0, 0), size), painter, rgba);
    }
    Update();
}
