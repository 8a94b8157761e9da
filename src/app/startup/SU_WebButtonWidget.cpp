/*
 * Shows a picture that changes under the mouse and opens an address when clicked. The child label
 * does the drawing, while the button takes the mouse events and swaps the label's pixmap on enter
 * and leave. Initialize supplies the pixmaps and the address, so it must run before the button is
 * of use.
 */
#include "app/startup/SU_WebButtonWidget.h"

#include "app/shell/MainApplication.h"
#include "core/settings/RM_CursorManagerInterface.h"

#include <QHBoxLayout>
#include <QLabel>

SU_WebButtonWidget::SU_WebButtonWidget(QWidget* parent) : QAbstractButton(parent), m_imageLabel(new QLabel(this))
{
    setFocusPolicy(Qt::NoFocus);
    // Lets mouse events pass through the label to the button beneath.
    m_imageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &SU_WebButtonWidget::OnButtonClicked);
}

SU_WebButtonWidget::~SU_WebButtonWidget() = default;

void SU_WebButtonWidget::Initialize(const QPixmap& normal, const QPixmap& hover, const UT_String& tooltip,
                                    const UT_String& address)
{
    m_address = address;
    m_normal = normal;
    m_hover = hover;
    m_imageLabel->setPixmap(m_normal);
    setToolTip(tooltip.ToQString());
    setStatusTip(address.ToQString());
    // A widget accepts no second layout while it has one, so a repeated call removes the old one
    // first; the label survives.
    delete layout();
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_imageLabel, 0, Qt::AlignCenter);
    show();
}

void SU_WebButtonWidget::OnButtonClicked(bool) { MainApplication::ShowURL(m_address, false); }

// Needed because the base class leaves it pure virtual.
void SU_WebButtonWidget::paintEvent(QPaintEvent*) {}

void SU_WebButtonWidget::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_imageLabel->setPixmap(m_hover);
    m_imageLabel->repaint();
    if (RM_CursorManagerInterface::m_instance != nullptr)
        RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::kPointingHand, this);
    else
        setCursor(Qt::PointingHandCursor);
}

void SU_WebButtonWidget::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_imageLabel->setPixmap(m_normal);
    m_imageLabel->repaint();
}
