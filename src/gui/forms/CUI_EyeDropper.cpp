#include "gui/forms/CUI_EyeDropper.h"

#include "core/settings/RM_CursorManagerInterface.h"

#include <QMouseEvent>
#include <QWidget>

CUI_EyeDropper::CUI_EyeDropper(QObject* parent, const QImage& image, const QPoint& pos, const QSize& size)
    : QObject(parent), m_widget(qobject_cast<QWidget*>(parent)), m_image(image), m_pos(pos), m_size(size)
{
    if (m_widget) {
        m_hadTracking = m_widget->hasMouseTracking();
        m_widget->setMouseTracking(true);
        m_widget->installEventFilter(this);
    }
}

CUI_EyeDropper::~CUI_EyeDropper()
{
    if (m_widget) {
        m_widget->removeEventFilter(this);
        m_widget->setMouseTracking(m_hadTracking);
        m_widget->unsetCursor();
    }
}

bool CUI_EyeDropper::ColorAt(const QPoint& widgetPos, QRgb& color) const
{
    const QPoint p = widgetPos - m_pos;
    if (p.x() < 0 || p.y() < 0 || p.x() >= m_size.width() || p.y() >= m_size.height())
        return false;
    if (!m_image.valid(p))
        return false;
    color = m_image.pixel(p);
    return true;
}

bool CUI_EyeDropper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QRgb color = 0;
        if (!ColorAt(mouse->position().toPoint(), color))
            return false;
        if (event->type() == QEvent::MouseMove) {
            if (RM_CursorManagerInterface::m_instance)
                RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::kPickColor,
                                                                   m_widget.data());
            emit ColorChanged(color);
            return false;
        }
        emit ColorSelected(color);
        return true;
    }
    return false;
}
