/*
 * Gives controls their default behaviour: a place in the parent tree, mapping of rectangles to
 * window coordinates, and repaint requests. Rectangles climb the tree through
 * GetBaseVisibleRectangle, where each level clips and shifts them, and Refresh hands the result to
 * the window. Events go the other way, from a wrapping control to its reference, with coordinates
 * and capture unchanged. Native controls keep no geometry and send it to an implementation they
 * own, whereas parent, window and reference are plain pointers that are not deleted here.
 */
#include "timeline/toolkit/TL_VisualControl.h"

#include "timeline/toolkit/TL_BasicWindow.h"

// The copy points to the same parent and window as its source; the parent is not told about it.
TL_VisualControl::TL_VisualControl(const TL_VisualControl& other)
    : TL_Notifier(other), m_parent(other.m_parent), m_window(other.m_window)
{
}

TL_VisualControl::~TL_VisualControl() = default;

void TL_VisualControl::SetBasicWindow(TL_BasicWindow* window) { m_window = window; }
// Null means the press was not taken, so a subclass that wants the later moves and release must
// override this and return a capture.
TL_VisualControl* TL_VisualControl::OnLeftButtonDown(int, int, PL_Keyboard::Flags) { return nullptr; }
void TL_VisualControl::OnRightButtonDown(int, int, PL_Keyboard::Flags) {}
void TL_VisualControl::OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_VisualControl::OnLeftDoubleClick(int, int, PL_Keyboard::Flags) {}
void TL_VisualControl::OnMouseMove(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_VisualControl::OnMouseTimer(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_VisualControl::OnMouseWheel(int, int, int, int, PL_Keyboard::Flags) {}
void TL_VisualControl::OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_VisualControl::OnPauseMouseOperation(TL_VisualControl*) {}
void TL_VisualControl::FillMenu(TL_Menu&, int, int) {}
void TL_VisualControl::ExecuteMenuCommand(int) {}
void TL_VisualControl::OnExternalDrop(unsigned long) {}

UT_Rect TL_VisualControl::GetBaseVisibleRectangle(const UT_Rect& rect) const
{
    // The clip comes before the shift because GetVisibleRectangle answers in this control's own
    // coordinates. An unclipped (0, 0, 8, 20) in a control at (10, 5) becomes (10, 5, 18, 25) for
    // the parent, which repeats the step.
    UT_Rect r = GetVisibleRectangle(rect);
    r.OffsetRect(GetPositionX(), GetPositionY());
    if (m_parent)
        return m_parent->GetBaseVisibleRectangle(r);
    return r;
}

bool TL_VisualControl::IsAncestorOf(const TL_VisualControl& control) const
{
    for (const TL_VisualControl* p = control.m_parent; p; p = p->m_parent) {
        if (p == this)
            return true;
    }
    return false;
}

void TL_VisualControl::Refresh()
{
    if (!m_window)
        return;
    UT_Rect rect;
    if (m_parent) {
        const int x = GetPositionX();
        const int y = GetPositionY();
        // The control's bounds are already in parent coordinates, so the climb starts at the
        // parent. Starting at this control would pass them through its own GetVisibleRectangle,
        // which expects a content rectangle and, in a viewport, depends on the scroll offsets.
        rect = m_parent->GetBaseVisibleRectangle(UT_Rect(x, y, x + GetWidth(), y + GetHeight()));
    } else {
        rect = UT_Rect(0, 0, GetWidth(), GetHeight());
    }
    m_window->Invalidate(rect);
}

TL_VisualControlImplementation::~TL_VisualControlImplementation() = default;

void TL_GenericVisualControl::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void TL_GenericVisualControl::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

TL_NativeVisualControl::~TL_NativeVisualControl()
{
    delete m_implementation;
}

void TL_NativeVisualControl::SetImplementation(TL_VisualControlImplementation* implementation)
{
    // Setting the current implementation again must stop here, or the delete below would free the
    // very object about to be stored.
    if (implementation == m_implementation)
        return;
    delete m_implementation;
    m_implementation = implementation;
    if (m_implementation)
        m_implementation->SetVisualControl(this);
}

void TL_NativeVisualControl::SetSize(int width, int height)
{
    // Nothing is remembered in the control, so a size given before an implementation is set has no
    // effect on it later.
    if (m_implementation)
        m_implementation->SetSize(width, height);
}

void TL_NativeVisualControl::SetPosition(int x, int y)
{
    if (m_implementation)
        m_implementation->SetPosition(x, y);
}

// Takes no ownership, and null simply ends the forwarding. Size, position and window given to the
// wrapper earlier are not passed on here; they reach the reference with the next call of the
// matching setter.
void TL_ReferenceVisualControl::SetReference(TL_VisualControl* reference)
{
    m_reference = reference;
    if (reference) {
        reference->SetParent(this);
        reference->AddListener(*this);
    }
}

void TL_ReferenceVisualControl::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    if (m_reference)
        m_reference->SetSize(width, height);
}

void TL_ReferenceVisualControl::SetPosition(int x, int y)
{
    TL_GenericVisualControl::SetPosition(x, y);
    // The reference gets the same position, not one relative to the wrapper, which is why Draw can
    // pass the origin on untouched.
    if (m_reference)
        m_reference->SetPosition(x, y);
}

void TL_ReferenceVisualControl::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    if (m_reference)
        m_reference->SetBasicWindow(window);
}

void TL_ReferenceVisualControl::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width,
                                     int height)
{
    if (m_reference)
        m_reference->Draw(toolbox, originX, originY, x, y, width, height);
}

TL_VisualControl* TL_ReferenceVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // The result may be the reference or one of its children; it goes back as it is, so that later
    // events carry the control that took the press.
    return m_reference ? m_reference->OnLeftButtonDown(x, y, flags) : nullptr;
}

void TL_ReferenceVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (m_reference)
        m_reference->OnRightButtonDown(x, y, flags);
}

void TL_ReferenceVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (m_reference)
        m_reference->OnLeftButtonUp(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (m_reference)
        m_reference->OnLeftDoubleClick(x, y, flags);
}

void TL_ReferenceVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (m_reference)
        m_reference->OnMouseMove(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (m_reference)
        m_reference->OnMouseTimer(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags)
{
    if (m_reference)
        m_reference->OnMouseWheel(x, y, delta, orientation, flags);
}

void TL_ReferenceVisualControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags,
                                                         TL_VisualControl* capture)
{
    if (m_reference)
        m_reference->OnContinueMouseOperation(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    // The capture goes along so that the reference can tell whose operation is being paused.
    if (m_reference)
        m_reference->OnPauseMouseOperation(capture);
}

void TL_ReferenceVisualControl::FillMenu(TL_Menu& menu, int x, int y)
{
    if (m_reference)
        m_reference->FillMenu(menu, x, y);
}

void TL_ReferenceVisualControl::ExecuteMenuCommand(int id)
{
    if (m_reference)
        m_reference->ExecuteMenuCommand(id);
}

void TL_ReferenceVisualControl::OnExternalDrop(unsigned long actions)
{
    if (m_reference)
        m_reference->OnExternalDrop(actions);
}
