/*
 * Forwards the abstract scroll bar's calls to its implementation and drives a QScrollBar in the Qt
 * one. Position, range and increment set before the QScrollBar exists are remembered and applied
 * by CreateQTVisualControl; bar size and scroll position only take effect once it exists. The
 * setters block the bar's signals, while user actions and scrollWidget reach onValueChanged and so
 * the control's listeners.
 */
#include "timeline/toolkit/TL_ScrollBar.h"

#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

void TL_ScrollBar::SetImplementation(TL_VisualControlImplementation* implementation)
{
    TL_NativeVisualControl::SetImplementation(implementation);
    // Any non-zero orientation is passed on as 1. It has to arrive before the QScrollBar is
    // created, because its direction is chosen only then.
    if (TL_ScrollBarImplementation* bar = impl())
        bar->SetOrientation(m_orientation != 0 ? 1 : 0);
}

TL_ScrollBarImplementation* TL_ScrollBar::impl() const
{
    // Null without an implementation or with one of another kind; the forwarding methods then do
    // nothing or return 0.
    return dynamic_cast<TL_ScrollBarImplementation*>(GetImplementation());
}

void TL_ScrollBar::SetRange(int range)
{
    if (auto* bar = impl())
        bar->SetRange(range);
}

int TL_ScrollBar::GetScrollPosition()
{
    auto* bar = impl();
    return bar ? bar->GetScrollPosition() : 0;
}

void TL_ScrollBar::SetBarSize(int size)
{
    if (auto* bar = impl())
        bar->SetBarSize(size);
}

void TL_ScrollBar::SetScrollPosition(int position)
{
    if (auto* bar = impl())
        bar->SetScrollPosition(position);
}

void TL_ScrollBar::SetScrollIncrement(int increment)
{
    if (auto* bar = impl())
        bar->SetScrollIncrement(increment);
}

int TL_ScrollBar::GetOrientedWidth()
{
    auto* bar = impl();
    return bar ? bar->GetOrientedWidth() : 0;
}

TL_ScrollBarQT::TL_ScrollBarQT() = default;

TL_ScrollBarQT::~TL_ScrollBarQT()
{
    if (m_window)
        m_window->ForgetNativeControl(this);
}

QScrollBar* TL_ScrollBarQT::GetQScrollBar() const
{
    // The QPointer turns null when Qt deletes the bar, for instance together with its parent
    // widget, hence the tests of m_bar.
    return m_bar.data();
}

void TL_ScrollBarQT::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (m_bar) {
        const QSignalBlocker block(m_bar);
        m_bar->resize(width, height);
    }
}

void TL_ScrollBarQT::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (m_bar) {
        const QSignalBlocker block(m_bar);
        m_bar->move(x, y);
    }
}

void TL_ScrollBarQT::SetOrientation(Orientation orientation)
{
    m_vertical = orientation != 0;
}

void TL_ScrollBarQT::SetRange(int range)
{
    m_range = range;
    if (m_bar) {
        const QSignalBlocker block(m_bar);
        m_bar->setMinimum(0);
        // The last position shows the final page: range 1000 with page 200 gives maximum 800.
        // Content shorter than a page gives 0.
        m_bar->setMaximum(std::max(range - m_bar->pageStep(), 0));
    }
}

int TL_ScrollBarQT::GetScrollPosition()
{
    return m_bar ? m_bar->value() : 0;
}

void TL_ScrollBarQT::SetBarSize(int size)
{
    if (!m_bar)
        return;
    const QSignalBlocker block(m_bar);
    m_bar->setPageStep(size);
    // The same formula as in SetRange, using the stored range, so the two may be called in either
    // order.
    m_bar->setMaximum(std::max(m_range - size, 0));
}

void TL_ScrollBarQT::SetScrollPosition(int position)
{
    if (!m_bar)
        return;
    const QSignalBlocker block(m_bar);
    m_bar->setValue(position);
}

void TL_ScrollBarQT::SetScrollIncrement(int increment)
{
    m_increment = increment;
    if (m_bar) {
        const QSignalBlocker block(m_bar);
        m_bar->setSingleStep(increment);
    }
}

int TL_ScrollBarQT::GetOrientedWidth()
{
    if (!m_bar)
        return 0;
    return m_vertical ? m_bar->width() : m_bar->height();
}

void TL_ScrollBarQT::scrollWidget(int count, bool singleStep)
{
    if (!m_bar)
        return;
    QAbstractSlider::SliderAction action;
    if (count > 0)
        action = singleStep ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderPageStepAdd;
    else
        action = singleStep ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderPageStepSub;
    // A count of 0 picks a subtracting action but runs no step; -3 takes three steps towards the
    // minimum.
    for (int i = std::abs(count); i > 0; --i)
        m_bar->triggerAction(action);
}

void TL_ScrollBarQT::CreateQTVisualControl(QWidget* parent, int)
{
    auto* bar = new QScrollBar(m_vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // Set before SetRange below, which writes through m_bar.
    m_bar = bar;
    if (m_vertical) {
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        bar->setFixedWidth(bar->sizeHint().width());
    } else {
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bar->setFixedHeight(bar->sizeHint().height());
    }
    bar->move(m_x, m_y);
    bar->setTracking(true);
    bar->setSingleStep(m_increment);
    SetRange(m_range);
    // Connected last, so the initial values notify nobody.
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this](int value) { onValueChanged(value); });
}

void TL_ScrollBarQT::onValueChanged(int)
{
    if (TL_VisualControl* control = GetVisualControl())
        control->NotifyListeners(0);
}
