#include "media/editor/SE_PlaybackPointerDisplay.h"

#include "core/platform/PL_DeviceContext.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <vector>

namespace {

// The pointer's colour word: red.
constexpr unsigned long kPointerColour = 255;
// The head's stem, in pixels.
constexpr int kStem = 20;

// The device's pixels in the rectangle; false when the device cannot be read.
bool copyDevice(QPaintDevice* device, const QRect& area, QPixmap& into)
{
    QImage part;
    if (auto* image = dynamic_cast<QImage*>(device))
        part = image->copy(area);
    else if (auto* pixmap = dynamic_cast<QPixmap*>(device))
        part = pixmap->copy(area).toImage();
    else
        return false;
    // Outside the device the strip keeps transparent pixels, which draw nothing back.
    into.fill(Qt::transparent);
    QPainter painter(&into);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, part);
    return true;
}

} // namespace

SE_PlaybackPointerDisplay::SE_PlaybackPointerDisplay(bool head) : m_head(head) {}

SE_PlaybackPointerDisplay::~SE_PlaybackPointerDisplay() { delete m_saved; }

void SE_PlaybackPointerDisplay::DrawPointer(PL_DeviceContext& dc, int top, int bottom, int x, bool restore)
{
    QPainter* painter = dc.GetPainter();
    if (!painter || bottom <= top)
        return;
    const int w = GetWidth();
    const int e = halfWidth();
    const UT_Point origin = dc.GetOrigin();
    if (!m_saved)
        m_saved = new QPixmap(w, bottom - top);

    bool saved = false;
    if (restore && m_last >= 0) {
        const QPainter::CompositionMode mode = painter->compositionMode();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawPixmap(m_last + origin.x - e, top + origin.y, *m_saved);
        painter->setCompositionMode(mode);
    }
    saved = copyDevice(painter->device(), QRect(origin.x + x - e, origin.y + top, w, m_saved->height()), *m_saved);

    dc.ChangePen(kPointerColour, 1);
    if (m_head) {
        dc.ChangeBrush(kPointerColour);
        dc.FillPolygon({UT_Point(x - e, top), UT_Point(x - e, top + kStem), UT_Point(x, top + e + kStem),
                        UT_Point(x + e, top + kStem), UT_Point(x + e, top)});
    }
    dc.MoveTo(UT_Point(x, top));
    dc.LineTo(UT_Point(x, bottom - 1));
    // Without saved pixels there is nothing to put back next time.
    m_last = saved ? x : -1;
}
