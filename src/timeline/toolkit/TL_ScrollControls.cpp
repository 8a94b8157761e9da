/*
 * Shows part of a larger content control through a portion with scroll offsets, and joins that
 * portion with two native scroll bars and an optional control at the bottom left. Mouse positions
 * are made relative at each level: the scroll control subtracts a child's position, and the
 * portion adds its offsets before calling the content. Offsets and bars are kept in step by
 * OnNotified, in whichever direction the change came. SetSize lays out the parts and
 * UpdateFromContentSize gives the bars their ranges.
 */
#include "timeline/toolkit/TL_ScrollControls.h"

#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <algorithm>

// ---- TL_PortionVisualControl ----

UT_Rect TL_PortionVisualControl::GetVisibleRectangle(const UT_Rect& rect) const
{
    // Turns content coordinates into portion coordinates and cuts off what lies outside. With x
    // offset 100, content from 120 to 150 lands at 20 to 50.
    UT_Rect shifted = rect;
    shifted.OffsetRect(-m_xOffset, -m_yOffset);
    return shifted.Intersect(UT_Rect(0, 0, GetWidth(), GetHeight()));
}

// True inside the portion but at least kEdge away from its borders. Outside this area, including
// beyond the portion, an operation of its own scrolls automatically.
bool TL_PortionVisualControl::inInnerArea(int x, int y) const
{
    return x >= kEdge && x < GetWidth() - kEdge && y >= kEdge && y < GetHeight() - kEdge;
}

// Tells whether the running mouse operation belongs to this portion. With a capture, that means
// the capturing control lies below it; without one, a drag object held by the window counts, so
// drags also scroll here.
bool TL_PortionVisualControl::isOwnOperation(TL_VisualControl* capture) const
{
    if (capture)
        return IsAncestorOf(*capture);
    TL_BasicWindow* window = GetBasicWindow();
    return window && window->GetImplementation() && window->GetDragObject() != nullptr;
}

void TL_PortionVisualControl::startTimer()
{
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartTimer();
}

void TL_PortionVisualControl::stopTimer()
{
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StopTimer();
}

void TL_PortionVisualControl::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int,
                                   int height)
{
    TL_VisualControl* content = GetReference();
    TL_BasicWindow* window = GetBasicWindow();
    if (!content)
        return;
    const int left = originX + GetPositionX();
    const int top = originY + GetPositionY();
    UT_Rect saved;
    if (window) {
        // The window's mask is narrowed to the portion, in window coordinates, so the content
        // cannot paint over its neighbours. It has to be put back afterwards, since later controls
        // draw under the same mask.
        saved = window->GetRectangleMask();
        window->SetRectangleMask(saved.Intersect(UT_Rect(left, top, left + GetWidth(), top + GetHeight())));
    }
    // The origin moves back by the offset and the local area forward by it. With the portion at 50
    // and offset 30, the content starts at 20 and its column 30 appears at the portion's left
    // edge.
    content->Draw(toolbox, left - m_xOffset, top - m_yOffset, x + m_xOffset, y + m_yOffset, GetWidth(), height);
    if (window)
        window->SetRectangleMask(saved);
}

TL_VisualControl* TL_PortionVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (!inside(x, y) || !GetReference())
        return nullptr;
    return GetReference()->OnLeftButtonDown(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (GetReference())
        GetReference()->OnRightButtonDown(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // A release ends automatic scrolling. It is passed on even outside the portion when the
    // operation is its own, so that the content can finish what it began.
    const bool own = isOwnOperation(capture);
    if (own)
        stopTimer();
    if ((own || inside(x, y)) && GetReference())
        GetReference()->OnLeftButtonUp(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (inside(x, y) && GetReference())
        GetReference()->OnLeftDoubleClick(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    const bool own = isOwnOperation(capture);
    // Reaching the border area starts the scroll timer and returning to the inner area stops it.
    // Moves of its own operation are delivered even from outside the portion.
    if (own) {
        if (inInnerArea(x, y))
            stopTimer();
        else
            startTimer();
    }
    if ((own || inside(x, y)) && GetReference())
        GetReference()->OnMouseMove(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags,
                                                       TL_VisualControl* capture)
{
    const bool own = isOwnOperation(capture);
    // Only starts the timer; stopping is left to OnMouseMove, OnMouseTimer, OnLeftButtonUp and
    // OnPauseMouseOperation.
    if (own && !inInnerArea(x, y))
        startTimer();
    if ((own || inside(x, y)) && GetReference())
        GetReference()->OnContinueMouseOperation(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    if (isOwnOperation(capture))
        stopTimer();
    if (GetReference())
        GetReference()->OnPauseMouseOperation(capture);
}

// Scrolls one step of kEdge per tick while the mouse rests near or beyond a border, then passes
// the tick to the content.
void TL_PortionVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    TL_VisualControl* content = GetReference();
    if (!isOwnOperation(capture) || !content)
        return;
    // The largest offsets still fill the portion: content 500 wide in a portion of 200 scrolls up
    // to 300. Content that fits gives 0.
    const int maxX = std::max(content->GetWidth() - GetWidth(), 0);
    const int maxY = std::max(content->GetHeight() - GetHeight(), 0);
    const int oldX = m_xOffset;
    const int oldY = m_yOffset;
    if (x < kEdge && m_xOffset != 0) {
        // Steps are cut at 0 and at the maximum, so the last one may be shorter than kEdge.
        m_xOffset = std::max(m_xOffset - kEdge, 0);
    } else if (inInnerArea(x, y)) {
        // The inner test covers both axes, so the vertical part below runs only with the mouse
        // outside the inner area.
        stopTimer();
        return;
    } else if (x >= GetWidth() - kEdge && m_xOffset != maxX) {
        m_xOffset = std::min(m_xOffset + kEdge, maxX);
    }
    if (y < kEdge && m_yOffset != 0)
        m_yOffset = std::max(m_yOffset - kEdge, 0);
    else if (y >= GetHeight() - kEdge && m_yOffset != maxY)
        m_yOffset = std::min(m_yOffset + kEdge, maxY);
    // Listeners hear only about a real move; at the end of the range the timer keeps ticking
    // silently.
    if (m_xOffset != oldX || m_yOffset != oldY) {
        Refresh();
        NotifyListeners(0);
    }
    // Uses the new offsets and is sent even when nothing scrolled: the mouse has not moved, but
    // the content point beneath it may have.
    content->OnMouseTimer(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::FillMenu(TL_Menu& menu, int x, int y)
{
    if (GetReference())
        GetReference()->FillMenu(menu, x + m_xOffset, y + m_yOffset);
}

// ---- TL_ScrollVisualControl ----

TL_ScrollVisualControl::TL_ScrollVisualControl(TL_VisualControl* parent)
    : TL_ReferenceVisualControl(parent), m_horizontal(this, 0), m_vertical(this, 1)
{
    m_viewport.SetPosition(0, 0);
    // Must name the base class: this class's own SetReference would make the viewport its own
    // content. The viewport stays the direct reference, and real content goes one level deeper.
    TL_ReferenceVisualControl::SetReference(&m_viewport);
    m_horizontal.AddListener(*this);
    m_vertical.AddListener(*this);
}

void TL_ScrollVisualControl::SetReference(TL_VisualControl* content)
{
    m_viewport.SetReference(content);
}

void TL_ScrollVisualControl::SetBasicWindow(TL_BasicWindow* window)
{
    // Calls TL_GenericVisualControl directly, so the viewport and the bottom left control are
    // given the window explicitly here.
    TL_GenericVisualControl::SetBasicWindow(window);
    m_viewport.SetBasicWindow(window);
    // The bars are native and get their implementations from the window. A null window leaves the
    // present ones in place.
    if (window && window->GetBasicImplementation()) {
        m_horizontal.SetImplementation(window->GetBasicImplementation()->CreateScrollBarImplementation());
        m_vertical.SetImplementation(window->GetBasicImplementation()->CreateScrollBarImplementation());
    }
    if (m_leftBottom)
        m_leftBottom->SetBasicWindow(window);
}

void TL_ScrollVisualControl::SetPosition(int x, int y)
{
    TL_GenericVisualControl::SetPosition(x, y);
}

// Divides the area between viewport, bars and bottom left control. With size 400 by 300, bars 16
// thick and a left control 100 wide, the viewport gets 384 by 284, the horizontal bar 284 by 16
// from x 100, and the vertical bar 16 by 284 at x 384. The bars are placed from the current
// position, so SetPosition has to come before SetSize.
void TL_ScrollVisualControl::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    const int hb = barHeight();
    const int vb = barWidth();
    const int px = GetPositionX();
    const int py = GetPositionY();
    const int g = m_leftBottom ? m_leftBottom->GetWidth() : 0;
    m_viewport.SetSize(width - vb, height - hb);
    m_horizontal.SetSize(width - vb - g, hb);
    m_horizontal.SetPosition(px + g, py + height - hb);
    // Placed relative to this control, unlike the bars, whose positions include px and py.
    if (m_leftBottom)
        m_leftBottom->SetPosition(0, height - hb);
    m_vertical.SetSize(vb, height - hb);
    m_vertical.SetPosition(px + width - vb, py);
    // The page is the viewport's width, not the bar's length, which is shorter by the left
    // control.
    m_horizontal.SetBarSize(width - vb);
    m_vertical.SetBarSize(height - hb);
}

void TL_ScrollVisualControl::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width,
                                  int height)
{
    const int hb = barHeight();
    const int vb = barWidth();
    const int px = GetPositionX();
    const int py = GetPositionY();
    const int h = GetHeight();
    if (y < h - hb)
        m_viewport.Draw(toolbox, originX + px, originY + py, x - m_viewport.GetPositionX(),
                        y - m_viewport.GetPositionY(), width, height);
    // Stops when the last requested row lies above the bar strip. With height 300 and a bar of 16
    // the strip starts at row 284, so a request ending at 283 needs nothing more.
    if (y + height - 1 < h - hb)
        return;
    // Fills the corner where the two bars meet, which neither of them covers.
    toolbox->DrawSolidRectangle(originX + px + GetWidth() - vb, originY + py + h - hb, vb, hb,
                                toolbox->GetFaceColor());
    if (m_leftBottom)
        m_leftBottom->Draw(toolbox, originX + px, originY + py, x - m_leftBottom->GetPositionX(),
                           y - m_leftBottom->GetPositionY(), width, height);
}

TL_VisualControl* TL_ScrollVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // Above the bar strip a press goes to the viewport. Within the strip only the bottom left
    // control can take it, and only inside its own bounds; elsewhere the result is null.
    if (y < GetHeight() - barHeight())
        return m_viewport.OnLeftButtonDown(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags);
    if (m_leftBottom) {
        const int lx = x - m_leftBottom->GetPositionX();
        const int ly = y - m_leftBottom->GetPositionY();
        if (lx >= 0 && lx < m_leftBottom->GetWidth() && ly >= 0 && ly < m_leftBottom->GetHeight())
            return m_leftBottom->OnLeftButtonDown(lx, ly, flags);
    }
    return nullptr;
}

void TL_ScrollVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_viewport.OnRightButtonDown(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags);
    if (m_leftBottom)
        m_leftBottom->OnRightButtonDown(x - m_leftBottom->GetPositionX(), y - m_leftBottom->GetPositionY(), flags);
}

void TL_ScrollVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // Both children get the release together with the capture, wherever the mouse is, so the one
    // that began the operation can end it. The viewport filters out what is not its own.
    if (m_leftBottom)
        m_leftBottom->OnLeftButtonUp(x - m_leftBottom->GetPositionX(), y - m_leftBottom->GetPositionY(), flags,
                                     capture);
    m_viewport.OnLeftButtonUp(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (m_leftBottom)
        m_leftBottom->OnLeftDoubleClick(x - m_leftBottom->GetPositionX(), y - m_leftBottom->GetPositionY(), flags);
    m_viewport.OnLeftDoubleClick(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags);
}

void TL_ScrollVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (m_leftBottom)
        m_leftBottom->OnMouseMove(x - m_leftBottom->GetPositionX(), y - m_leftBottom->GetPositionY(), flags, capture);
    m_viewport.OnMouseMove(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (m_leftBottom)
        m_leftBottom->OnMouseTimer(x - m_leftBottom->GetPositionX(), y - m_leftBottom->GetPositionY(), flags,
                                   capture);
    m_viewport.OnMouseTimer(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags)
{
    if (m_leftBottom)
        m_leftBottom->OnMouseWheel(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), delta, orientation,
                                   flags);
}

void TL_ScrollVisualControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags,
                                                      TL_VisualControl* capture)
{
    m_viewport.OnContinueMouseOperation(x - m_viewport.GetPositionX(), y - m_viewport.GetPositionY(), flags,
                                        capture);
}

void TL_ScrollVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    m_viewport.OnPauseMouseOperation(capture);
}

void TL_ScrollVisualControl::OnNotified(TL_Notifier* notifier)
{
    if (notifier == &m_horizontal || notifier == &m_vertical) {
        const int x = m_horizontal.GetScrollPosition();
        const int y = m_vertical.GetScrollPosition();
        // Nothing to do when the portion already matches the bars; this avoids needless repaints
        // and notifications.
        if (x == m_viewport.GetXPortionPosition() && y == m_viewport.GetYPortionPosition())
            return;
        m_viewport.SetXPortionPosition(x);
        m_viewport.SetYPortionPosition(y);
        m_viewport.Refresh();
        NotifyListeners(0);
    } else if (notifier == &m_viewport) {
        // The flag is raised before listeners are told and lowered after, marking a change that
        // came from the viewport rather than from a bar. With the Qt bars, setting the positions
        // sends nothing back.
        m_automaticScroll = true;
        m_horizontal.SetScrollPosition(m_viewport.GetXPortionPosition());
        m_vertical.SetScrollPosition(m_viewport.GetYPortionPosition());
        NotifyListeners(0);
        m_automaticScroll = false;
    }
}

// Does not lay anything out: SetSize reads this control's width, so it has to run afterwards for
// the horizontal bar to make room.
void TL_ScrollVisualControl::SetLeftBottomControl(TL_VisualControl* control)
{
    m_leftBottom = control;
    if (control) {
        control->SetParent(this);
        control->SetBasicWindow(GetBasicWindow());
    }
}

// To be called after the content changes size. Content 500 wide with a bar size of 384 can scroll
// to 116. Without content the ranges stay as they are.
void TL_ScrollVisualControl::UpdateFromContentSize()
{
    if (TL_VisualControl* content = m_viewport.GetReference()) {
        m_horizontal.SetRange(content->GetWidth());
        m_vertical.SetRange(content->GetHeight());
    }
}

void TL_ScrollVisualControl::SetXScrollPosition(int position)
{
    m_horizontal.SetScrollPosition(position);
    // Read back because the bar limits the value to its range: asking for 500 with a maximum of
    // 116 moves the portion to 116. Without a bar implementation it goes to 0.
    m_viewport.SetXPortionPosition(m_horizontal.GetScrollPosition());
}

void TL_ScrollVisualControl::SetYScrollPosition(int position)
{
    m_vertical.SetScrollPosition(position);
    m_viewport.SetYPortionPosition(m_vertical.GetScrollPosition());
}
