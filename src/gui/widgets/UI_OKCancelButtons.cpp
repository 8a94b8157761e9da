/*
 * Builds the button pair at fixed positions without a layout, and passes the buttons' clicks on as
 * the pair's own signals.
 */
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QPushButton>

UI_OKCancelButtons::UI_OKCancelButtons(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // Cancel is made first: the focus chain follows creation, and it runs
    // from Cancel to OK (QWidget::setTabOrder cannot move a widget before
    // the one that ends its parent's chain).
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));

    // Size hints of 80 x 24 and 75 x 26 give two buttons of 80 x 26 and a pair of 160 x 26.
    const QSize button = m_ok->sizeHint().expandedTo(m_cancel->sizeHint());
    m_size = QSize(2 * button.width(), button.height());
    setFixedSize(m_size);
    m_cancel->setGeometry(0, 0, button.width(), button.height());
    m_ok->setGeometry(button.width(), 0, button.width(), button.height());

    SetOKDefault(true);
    // Inside a dialog, an auto-default button becomes the default while it has the focus; with
    // this off, Enter still goes to OK when Cancel is focused.
    m_cancel->setAutoDefault(false);

    connect(m_ok, &QPushButton::clicked, this, &UI_OKCancelButtons::clickedOK);
    connect(m_cancel, &QPushButton::clicked, this, &UI_OKCancelButtons::clickedCancel);
}

QSize UI_OKCancelButtons::sizeHint()
{
    return m_size;
}

void UI_OKCancelButtons::SetOKDefault(bool on)
{
    m_ok->setDefault(on);
    m_ok->setAutoDefault(on);
}

void UI_OKCancelButtons::setPaletteBackgroundColor(const QColor& colour)
{
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)}) {
        QPalette p = w->palette();
        // The role is asked of each widget, since a push button paints its background from a
        // different palette entry than a plain widget.
        p.setColor(w->backgroundRole(), colour);
        w->setPalette(p);
    }
}

void UI_OKCancelButtons::EnableBtnOK(bool enable)
{
    m_ok->setEnabled(enable);
}

void UI_OKCancelButtons::EnableBtnCancel(bool enable)
{
    m_cancel->setEnabled(enable);
}
