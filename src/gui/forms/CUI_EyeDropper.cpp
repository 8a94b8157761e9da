/*
 * Watches another widget's mouse events through an event filter and turns their positions into
 * colours of a held image. The constructor installs the filter, turns on mouse tracking and sets
 * the cursor; the destructor takes the filter off, restores tracking and clears the cursor, so the
 * object's lifetime is the picking mode. Presses and moves share one bounds check and one pixel
 * lookup before a signal goes out.
 */
#include "gui/forms/CUI_EyeDropper.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "gui/resource/RM_GuiResource.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

namespace {
// Added to every sampled position (the cursor's hot spot is exact here).
const QPoint cursorOffset(0, 0);
} // namespace

CUI_EyeDropper::CUI_EyeDropper(QObject* widget, const QImage& image, const QPoint& origin, const QSize& size)
    : QObject(widget), m_widget(qobject_cast<QWidget*>(widget)), m_image(image), m_origin(origin), m_size(size)
{
    // A parent that is no widget leaves m_widget null, and the dropper then stays idle.
    if (!m_widget)
        return;
    m_widget->installEventFilter(this);
    // Tracking makes moves arrive with no button held; the earlier setting is kept for the
    // destructor.
    m_hadTracking = m_widget->hasMouseTracking();
    m_widget->setMouseTracking(true);
    m_widget->unsetCursor();
    if (RM_CursorManagerInterface::m_instance)
        RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::kPickColor, m_widget.data());
}

CUI_EyeDropper::~CUI_EyeDropper()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(this);
    m_widget->setMouseTracking(m_hadTracking);
    m_widget->unsetCursor();
}

bool CUI_EyeDropper::IsInBound(const QPoint& p) const
{
    // Both ends count: with origin x 10 and width 100, x from 10 to 110 is accepted, which is 101
    // columns.
    return m_origin.x() <= p.x() && p.x() <= m_origin.x() + m_size.width() && m_origin.y() <= p.y() &&
           p.y() <= m_origin.y() + m_size.height();
}

QRgb CUI_EyeDropper::GetCurrentColor(const QPoint& position) const
{
    const QPoint p = position - m_origin;
    const QPoint sampled = p + cursorOffset;
    // With a picture 100 pixels wide at x 10, position 110 is in bounds but maps to column 100,
    // past the last column 99, and gets white.
    if (m_image.valid(p) && m_image.valid(sampled))
        return m_image.pixel(sampled);
    return 0xFFFFFFFFu;
}

bool CUI_EyeDropper::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_widget || watched != m_widget.data())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        mousePressEvent(mouse);
        // Stored after the handler, so a slot run directly by the signal still reads the earlier
        // position from LastPosition.
        m_lastPosition = mouse->position().toPoint();
        return true; // a pick, never a click on the widget
    }
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        mouseMoveEvent(mouse);
        m_lastPosition = mouse->position().toPoint();
        return false;
    }
    return false;
}

void CUI_EyeDropper::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (IsInBound(p))
        emit ColorSelected(GetCurrentColor(p));
}

void CUI_EyeDropper::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!IsInBound(p)) {
        m_widget->unsetCursor();
        return;
    }
    m_widget->setCursor(RM_GuiResource::RM_LoadCursor(UT_String("pick_col.png"), 7, 23));
    emit ColorChanged(GetCurrentColor(p));
}

void CUI_EyeDropper::OnImageChanged(QPixmap* picture, QPoint origin, QSize)
{
    if (m_widget) {
        QMouseEvent again(QEvent::MouseMove, QPointF(m_lastPosition), m_widget->mapToGlobal(QPointF(m_lastPosition)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns only after the filter has handled the move, so this call has to stay
        // ahead of the change of m_image.
        QCoreApplication::sendEvent(m_widget.data(), &again);
    }
    // A null picture leaves an empty image, in which no position is valid, so lookups answer
    // white.
    m_image = picture ? picture->toImage() : QImage();
    m_origin = origin;
}
