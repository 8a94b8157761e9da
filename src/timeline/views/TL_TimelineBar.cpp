/*
 * Turns mouse input on a small slider into a zoom value, and that value into a cell width in
 * pixels. The selector holds the raw value and a list of step values; drags, wheel turns and zoom
 * steps end in store(), which sends code 0. The bar listens to its selector and passes the code
 * on, so that its own listeners can then ask GetCellWidth() for the new width. Paint and mouse
 * calls reach the selector through the bar, which first shifts coordinates by the selector's
 * position. SetCellWidth() runs the other way, silently.
 */
#include "timeline/views/TL_TimelineBar.h"

#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>

namespace {
const int kZoomIcon = 9;
const int kSelectorX = 21;
} // namespace

// ---------------------------------------------------------------- selector

TL_ScaleFactorSelector::TL_ScaleFactorSelector(TL_VisualControl* parent) : TL_GenericVisualControl(parent)
{
    SetSize(61, 16);
}

void TL_ScaleFactorSelector::SetStepValue(int index, int value)
{
    if (index < static_cast<int>(m_values.size()))
        m_values.clear();
    // A value is stored only when its index equals the current length, so an index that would
    // leave a gap is ignored.
    if (index == static_cast<int>(m_values.size()))
        m_values.push_back(value);
}

// The smaller of the declared and the stored count, so that callers never index past the list; 0
// when the list is empty.
int TL_ScaleFactorSelector::stepCount() const { return std::min(m_steps, static_cast<int>(m_values.size())); }

void TL_ScaleFactorSelector::store(int value)
{
    m_value = value;
    // A repaint needs a window, but listeners are told even without one, and even when the value
    // is unchanged.
    if (GetBasicWindow())
        Refresh();
    NotifyListeners(0);
}

bool TL_ScaleFactorSelector::SetNewVisualPos(int p)
{
    p = std::clamp(p, 0, kPositions);
    const int steps = stepCount();
    int value = m_value;
    if (m_continuous && steps >= 2) {
        // Continuous mode spans the first two values only: with 0 and 100, position 24 gives 24 /
        // 48 * 100 = 50.
        value = static_cast<int>(m_values[0] + p / double(kPositions) * (m_values[1] - m_values[0]));
    } else if (steps == 1) {
        value = m_values[0];
    } else if (steps >= 2) {
        // More steps than positions still leaves one position a segment.
        const int seg = std::max(1, static_cast<int>(double(kPositions) / (steps - 1)));
        // Each segment joins two neighbouring steps. With three steps seg is 24, so position 30
        // gives i = 1 and r = 6, a quarter of the way from step 1 to step 2.
        const int i = p / seg;
        const int r = p % seg;
        // Position 48, and any remainder left by the rounded-down segment length, lands here; i +
        // 1 would be outside the steps in use.
        if (i >= steps - 1)
            value = m_values[steps - 1];
        else
            value = static_cast<int>(m_values[i] + (double(r) / seg) * (m_values[i + 1] - m_values[i]));
    }
    store(value);
    return true;
}

int TL_ScaleFactorSelector::GetSteppedCurrentValue() const
{
    const int steps = stepCount();
    if (m_continuous || steps == 0)
        return m_value;
    int i = 0;
    // Finds the interval holding the value; a value at or past the last step runs on to the last
    // index.
    while (i < steps - 1 && !(m_values[i] <= m_value && m_value < m_values[i + 1]))
        ++i;
    int index = i;
    // Exactly halfway stays at the lower step: between 0 and 100, 50 gives 0 and 51 gives 100.
    if (i < steps - 1 && m_value - m_values[i] > (m_values[i + 1] - m_values[i]) * 0.5)
        index = i + 1;
    return m_values[index];
}

void TL_ScaleFactorSelector::IncrementPosition()
{
    if (m_values.empty())
        return;
    // Four units are one pixel of cell width in the bar. The last step caps the move, so 98 goes
    // to 100, and a further call changes nothing and notifies nobody.
    const int value = std::min(m_value + 4, m_values[std::max(stepCount(), 1) - 1]);
    if (value != m_value)
        store(value);
}

void TL_ScaleFactorSelector::DecrementPosition()
{
    if (m_values.empty())
        return;
    // The first step is the floor: with 0 there, 2 goes to 0 and not to -2.
    const int value = std::max(m_value - 4, m_values[0]);
    if (value != m_value)
        store(value);
}

TL_VisualControl* TL_ScaleFactorSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (x < 0 || x >= GetWidth() || y < 1 || y > 12)
        return nullptr;
    // The value jumps to the pointer at the press: x = 29 is position 24. Presses in the side
    // margins clamp to position 0 or 48.
    SetNewVisualPos(std::clamp(x - kLeftMargin, 0, kPositions));
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    // The returned pointer is what the move and release handlers later expect as capture; with
    // another capture they do nothing.
    return this;
}

void TL_ScaleFactorSelector::OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(std::clamp(x - kLeftMargin, 0, kPositions));
}

void TL_ScaleFactorSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(std::clamp(x - kLeftMargin, 0, kPositions));
}

void TL_ScaleFactorSelector::OnMouseWheel(int, int, int delta, int, PL_Keyboard::Flags flags)
{
    // A wheel turn without the command key is left alone and does not zoom.
    if (!flags.IsCommandPressed())
        return;
    if (delta > 0)
        IncrementPosition();
    else if (delta < 0)
        DecrementPosition();
}

void TL_ScaleFactorSelector::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    QPainter* painter = toolbox->GetPainter();
    QWidget* widget = toolbox->GetWidget();
    if (!painter || !widget)
        return;
    QStyleOptionSlider option;
    option.initFrom(widget);
    // Set after initFrom(), which fills in the rectangle of the whole widget.
    option.rect = QRect(originX + GetPositionX(), originY + GetPositionY(), GetWidth() - 2, GetHeight());
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    // SetCurrentValue() does not limit the value, so the handle is held within the slider's range
    // here.
    option.sliderPosition = option.sliderValue = std::clamp(m_value, 0, 100);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.state |= QStyle::State_Enabled | QStyle::State_Horizontal | QStyle::State_Small;
    widget->style()->drawComplexControl(QStyle::CC_Slider, &option, painter, widget);
}

// ---------------------------------------------------------------- zoom bar

TL_TimelineBar::TL_TimelineBar()
{
    m_selector.SetNumberOfSteps(2);
    // Index 0 drops the selector's default list before the 0..100 range goes in.
    m_selector.SetStepValue(0, 0);
    m_selector.SetStepValue(1, 100);
    m_selector.SetContinuousMode(true);
    m_selector.SetParent(this);
    m_selector.AddListener(*this);
    m_selector.SetPosition(kSelectorX, 0);
    // The base version is called so that the selector stays at y = 0; this class's SetSize() would
    // move it to 1.
    TL_GenericVisualControl::SetSize(m_selector.GetWidth() + kSelectorX, m_selector.GetHeight());
}

TL_TimelineBar::~TL_TimelineBar() { m_selector.RemoveListener(*this); }

void TL_TimelineBar::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    // Centres the selector in the rows below the highlight line: height 23 gives (23 - 16 - 1) / 2
    // + 1 = 4, with three free rows above and below.
    m_selector.SetPosition(m_selector.GetPositionX(), (height - m_selector.GetHeight() - 1) / 2 + 1);
}

void TL_TimelineBar::SetBasicWindow(TL_BasicWindow* window)
{
    m_selector.SetBasicWindow(window);
    TL_GenericVisualControl::SetBasicWindow(window);
    TL_BasicWindowImplementation* impl = window ? window->GetBasicImplementation() : nullptr;
    // The icon's bitmap comes from the window's implementation, so it is made anew for each window
    // and set to null without one.
    m_icon.SetImplementation(impl ? impl->CreateBitmapImplementation(kZoomIcon) : nullptr);
}

int TL_TimelineBar::GetCellWidth() const
{
    const int v = m_selector.GetSteppedCurrentValue();
    // 50 gives 12 + 5 = 17 pixels; a negative value, as left by SetCellWidth(4), counts as 5.
    return v < 0 ? 5 : v / 4 + 5;
}

// Inverse of GetCellWidth(): 17 stores 48, which reads back as 17. Nothing is clamped here.
void TL_TimelineBar::SetCellWidth(int cw) { m_selector.SetCurrentValue(cw * 4 - 20); }

void TL_TimelineBar::OnNotified(TL_Notifier* sender)
{
    if (sender == &m_selector)
        NotifyListeners(0);
}

void TL_TimelineBar::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int w, int h)
{
    const int left = originX + GetPositionX();
    const int top = originY + GetPositionY();
    toolbox->DrawLine(left, top, left + GetWidth() - 1, top, toolbox->GetHilightColor());
    toolbox->DrawSolidRectangle(left, top + 1, GetWidth(), GetHeight() - 1, toolbox->GetFaceColor());
    toolbox->DrawBitmap(left + 5, top + (GetHeight() - m_icon.GetHeight()) / 2, m_icon);
    // The selector adds its own position to the origin, so just the area to paint is shifted.
    m_selector.Draw(toolbox, left, top, x - m_selector.GetPositionX(), y - m_selector.GetPositionY(), w, h);
}

TL_VisualControl* TL_TimelineBar::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    const int sx = x - m_selector.GetPositionX();
    const int sy = y - m_selector.GetPositionY();
    if (sx < 0 || sx >= m_selector.GetWidth() || sy < 0 || sy >= m_selector.GetHeight())
        return nullptr;
    // Hands back the selector itself, not the bar, as the control that captures the mouse.
    return m_selector.OnLeftButtonDown(sx, sy, flags);
}

void TL_TimelineBar::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // Passed on without a bounds test, since a drag may end outside the selector; the selector
    // checks the capture itself.
    m_selector.OnLeftButtonUp(x - m_selector.GetPositionX(), y - m_selector.GetPositionY(), flags, capture);
}

void TL_TimelineBar::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_selector.OnMouseMove(x - m_selector.GetPositionX(), y - m_selector.GetPositionY(), flags, capture);
}

void TL_TimelineBar::OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags)
{
    m_selector.OnMouseWheel(x - m_selector.GetPositionX(), y - m_selector.GetPositionY(), delta, orientation, flags);
}
