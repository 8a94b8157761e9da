/*
 * Gives the toolkit's drawable window its default behaviour and passes its requests to the
 * platform. Input arrives through the On... handlers, which do nothing here until a view overrides
 * them; requests such as repainting, timers or dragging go the other way, through
 * GetBasicImplementation(). Window and implementation point at each other: SetImplementation makes
 * the link back and the destructor cuts it. Apart from that destructor, the code here uses the
 * implementation without a null test, so one must be set before a size, timer or drag call.
 */
#include "timeline/toolkit/TL_BasicWindow.h"

TL_BasicWindow::~TL_BasicWindow()
{
    // The implementation outlives nothing of ours: it must not reach back.
    if (TL_BasicWindowImplementation* impl = GetBasicImplementation())
        impl->SetBasicWindow(nullptr);
}

void TL_BasicWindow::SetImplementation(TL_WindowImplementation* implementation)
{
    TL_Window::SetImplementation(implementation);
    // The cast gives null for a null pointer and for an implementation of another kind, and then
    // no link back is made.
    if (auto* impl = dynamic_cast<TL_BasicWindowImplementation*>(implementation))
        impl->SetBasicWindow(this);
}

TL_BasicWindowImplementation* TL_BasicWindow::GetBasicImplementation() const
{
    // Unchecked downcast: a window of this class must be given a TL_BasicWindowImplementation.
    // Null passes through as null, which the destructor tests for.
    return static_cast<TL_BasicWindowImplementation*>(GetImplementation());
}

void TL_BasicWindow::OnSizeChanged() {}
void TL_BasicWindow::OnPaint(TL_GraphicToolbox*, const UT_Rect&) {}
// Null means that no control takes the mouse, so the moves and the release that follow carry a
// null capture.
TL_VisualControl* TL_BasicWindow::OnLeftButtonDown(int, int, PL_Keyboard::Flags) { return nullptr; }
void TL_BasicWindow::OnRightButtonDown(int, int, PL_Keyboard::Flags) {}
void TL_BasicWindow::OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_BasicWindow::OnLeftDoubleClick(int, int, PL_Keyboard::Flags) {}
void TL_BasicWindow::OnMouseMove(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_BasicWindow::OnMouseTimer(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_BasicWindow::OnMouseWheel(int, int, int, int, PL_Keyboard::Flags) {}
void TL_BasicWindow::OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) {}
void TL_BasicWindow::OnPauseMouseOperation(TL_VisualControl*) {}
void TL_BasicWindow::FillMenu(TL_Menu&, int, int) {}
void TL_BasicWindow::ExecuteMenuCommand(int) {}
void TL_BasicWindow::CloseMenu() {}

int TL_BasicWindow::GetWidth() const { return GetBasicImplementation()->GetWidth(); }
int TL_BasicWindow::GetHeight() const { return GetBasicImplementation()->GetHeight(); }
UT_Rect TL_BasicWindow::GetRectangleMask() const { return GetBasicImplementation()->GetRectangleMask(); }
void TL_BasicWindow::SetRectangleMask(const UT_Rect& mask) { GetBasicImplementation()->SetRectangleMask(mask); }
void TL_BasicWindow::StartTimer() { GetBasicImplementation()->StartTimer(); }
void TL_BasicWindow::StopTimer() { GetBasicImplementation()->StopTimer(); }
void TL_BasicWindow::Invalidate(const UT_Rect& rect) { GetBasicImplementation()->Invalidate(rect); }
// Width and height are virtual, so a window that overrides them also changes the area repainted
// here. A window of 300 by 200 invalidates (0, 0, 300, 200).
void TL_BasicWindow::Invalidate() { Invalidate(UT_Rect(0, 0, GetWidth(), GetHeight())); }
void TL_BasicWindow::ChangeCursor(TL_BasicWindowImplementation::Cursor cursor)
{
    GetBasicImplementation()->ChangeCursor(cursor);
}
void TL_BasicWindow::StartDrag(TL_DragObject* drag) { GetBasicImplementation()->StartDrag(drag); }
TL_VisualControl* TL_BasicWindow::GetCaptureControl() { return GetBasicImplementation()->GetCaptureControl(); }
void TL_BasicWindow::SetDragSupport(unsigned long actions) { GetBasicImplementation()->SetDragSupport(actions); }
void TL_BasicWindow::SetDragObjectTypes(TL_DragObjectTypes& types)
{
    GetBasicImplementation()->SetDragObjectTypes(types);
}
TL_DragObject* TL_BasicWindow::GetDragObject() { return GetBasicImplementation()->GetDragObject(); }
DD_DropMode& TL_BasicWindow::GetDropMode() { return GetBasicImplementation()->GetDropMode(); }
void TL_BasicWindow::AddDragExcludeWindow(TL_BasicWindow* window)
{
    GetBasicImplementation()->AddDragExcludeWindow(window);
}
bool TL_BasicWindow::ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int min, int max,
                                            int& value)
{
    return GetBasicImplementation()->ShowIntegerInputDialog(title, label, min, max, value);
}
void TL_BasicWindow::Update() { GetBasicImplementation()->Update(); }
void TL_BasicWindow::StartMouseCapture() { GetBasicImplementation()->StartMouseCapture(); }
void TL_BasicWindow::ShowToolTip(const UT_String* text) { GetBasicImplementation()->ShowToolTip(text); }
void TL_BasicWindow::ShowContextualMenu(int x, int y) { GetBasicImplementation()->ShowContextualMenu(x, y); }
