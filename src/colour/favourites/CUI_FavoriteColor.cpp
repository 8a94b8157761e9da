/*
 * Draws a pot as a colour layer under a frame and tracks the mouse state that shrinks it. Press,
 * release, enter and leave each set a flag and ask for a repaint before the button base gets the
 * event, and paintEvent turns the flags into a scale. Clicks, by mouse or through Activated, leave
 * as the button's clicked signal.
 */
#include "colour/favourites/CUI_FavoriteColor.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CUI_FavoriteColor::CUI_FavoriteColor(QWidget* parent, const char* name) : QAbstractButton(parent)
{
    setObjectName(QString::fromUtf8(name));
}

void CUI_FavoriteColor::InitColor(const CM_Rgba& color) { SetColor(QColor(color.r, color.g, color.b, color.a)); }

CM_Rgba CUI_FavoriteColor::GetColor() const
{
    return CM_Rgba(static_cast<unsigned char>(m_color.red()), static_cast<unsigned char>(m_color.green()),
                   static_cast<unsigned char>(m_color.blue()), static_cast<unsigned char>(m_color.alpha()));
}

// click() does nothing on a disabled button, so a pot must be enabled before it is activated from
// code.
void CUI_FavoriteColor::Activated() { click(); }

void CUI_FavoriteColor::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Update();
}

double CUI_FavoriteColor::Scale() const
{
    // The two steps add up: hovered and pressed gives 1.0 - 0.05 - 0.05 = 0.9.
    double s = 1.0;
    if (m_hovered)
        s -= 0.05;
    if (m_pressed)
        s -= 0.05;
    return s;
}

void CUI_FavoriteColor::Update()
{
    resize(m_background.size());
    setMinimumSize(m_background.size());
    update();
}

QSize CUI_FavoriteColor::sizeHint() const
{
    return m_background.isNull() ? QAbstractButton::sizeHint() : m_background.size();
}

void CUI_FavoriteColor::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void CUI_FavoriteColor::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base runs, because the base emits clicked from this event and its slots
    // then find the pot released.
    m_pressed = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void CUI_FavoriteColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handles this as another press, so the signal follows the first click and goes out
    // with the button still down.
    QAbstractButton::mouseDoubleClickEvent(event);
    emit doubleclicked();
}

void CUI_FavoriteColor::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CUI_FavoriteColor::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CUI_FavoriteColor::paintEvent(QPaintEvent*)
{
    const double s = Scale();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(s, s);
    const QPoint at(static_cast<int>((w - w * s) / 2), static_cast<int>((h - h * s) / 2));
    painter.drawPixmap(at, m_composed);
    painter.drawPixmap(at, m_selected ? m_selectedBackground : m_background);
}
