#include "gui/docking/GUT_DockWidget.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

DockFrame::DockFrame(QWidget* parent) : QFrame(parent) {}

GUT_DockWidget::GUT_DockWidget(const UT_String& name, const UT_String& title, QWidget* parent,
                               Qt::WindowFlags flags)
    : QDockWidget(title.ToQString(), parent, flags)
{
    setObjectName(name.ToQString());
    setMouseTracking(false);
    connect(this, &QDockWidget::topLevelChanged, this, &GUT_DockWidget::OnTopLevelChanged);
}

void GUT_DockWidget::setInterneWidget(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    auto* frame = new DockFrame(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(scroll);
    setWidget(frame);
    UpdateFramePreferredSize();
}

void GUT_DockWidget::UpdateFramePreferredSize()
{
    auto* frame = qobject_cast<DockFrame*>(widget());
    if (!frame)
        return;
    // A docked panel asks its place only for its minimum size.
    frame->SetPreferredSize(isFloating() ? m_sizeHint : m_minimumSizeHint);
    frame->updateGeometry();
}

void GUT_DockWidget::setSizeHint(const QSize& size)
{
    m_sizeHint = size;
    m_lastFloatingSize = size;
    if (auto* frame = qobject_cast<DockFrame*>(widget())) {
        frame->SetPreferredSize(size);
        frame->updateGeometry();
    }
}

void GUT_DockWidget::setMinimumSizeHint(const QSize& size)
{
    m_minimumSizeHint = size;
    UpdateFramePreferredSize();
}

void GUT_DockWidget::OnTopLevelChanged(bool floating) { TopLevelChanged(floating); }

void GUT_DockWidget::TopLevelChanged(bool floating)
{
    // A size never remembered is not forced on the window.
    if (floating && m_lastFloatingSize.isValid())
        resize(m_lastFloatingSize);
}

void GUT_DockWidget::OnSaveLastIfCurrent()
{
    if (m_pendingFloatingSizes.isEmpty())
        return;
    // Only a size that has not changed since is the user's choice; sizes
    // passed through while dragging a frame edge are not.
    const QSize pending = m_pendingFloatingSizes.dequeue();
    if (pending == size())
        m_lastFloatingSize = pending;
}

bool GUT_DockWidget::event(QEvent* e) { return QDockWidget::event(e); }

void GUT_DockWidget::paintEvent(QPaintEvent* e)
{
    if (!isWindow()) {
        QPainter p(this);
        QStyleOptionFrame opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
    }
    QDockWidget::paintEvent(e);
}

void GUT_DockWidget::resizeEvent(QResizeEvent* e)
{
    QDockWidget::resizeEvent(e);
    if (!isFloating())
        return;
    m_pendingFloatingSizes.enqueue(e->size());
    QTimer::singleShot(kFloatingSizeDelayMs, this, &GUT_DockWidget::OnSaveLastIfCurrent);
}
