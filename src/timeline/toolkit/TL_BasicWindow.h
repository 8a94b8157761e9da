#pragma once
// The drawable window of the timeline toolkit and its implementation
// interface. Coordinates are pixels from the window's top-left corner. A left
// press returns the capture control, which the implementation passes back with
// every later move, tick, release and drag callback. Drop actions are a bit
// set: 1 move, 2 copy, 4 link.

#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_Window.h"

class DD_DropMode;
class TL_BasicWindow;
class TL_DragObject;
class TL_DragObjectTypes;
class TL_GraphicToolbox;
class TL_Menu;
class TL_VisualControl;
class TL_VisualControlImplementation;

class TL_BasicWindowImplementation : public TL_WindowImplementation {
public:
    enum Cursor { kLeftRightCursor = 0 };

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetRectangleMask(const UT_Rect& mask) = 0;
    virtual UT_Rect GetRectangleMask() const = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined id) = 0;
    // The same for an id held as a number.
    TL_BitmapImplementation* CreateBitmapImplementation(int id)
    {
        return CreateBitmapImplementation(static_cast<TL_BitmapImplementation::Predefined>(id));
    }
    virtual TL_VisualControlImplementation* CreateScrollBarImplementation() = 0;
    virtual TL_VisualControlImplementation* CreateButtonImplementation() = 0;
    virtual void Invalidate(const UT_Rect& rect) = 0;
    virtual void Update() = 0;
    virtual void ChangeCursor(Cursor cursor) = 0;
    virtual TL_VisualControl* GetCaptureControl() = 0;
    virtual void StartMouseCapture() = 0;
    virtual void StartDrag(TL_DragObject* drag) = 0;
    virtual void SetDragObjectTypes(TL_DragObjectTypes& types) = 0;
    virtual void SetDragSupport(unsigned long actions) = 0;
    virtual TL_DragObject* GetDragObject() = 0;
    virtual DD_DropMode& GetDropMode() = 0;
    virtual void AddDragExcludeWindow(TL_BasicWindow* window) = 0;
    virtual bool ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int min, int max,
                                        int& value) = 0;
    // Null clears the tool tip.
    virtual void ShowToolTip(const UT_String* text) = 0;
    virtual void ShowContextualMenu(int x, int y) = 0;

    void SetBasicWindow(TL_BasicWindow* window) { m_window = window; }
    TL_BasicWindow* GetBasicWindow() const { return m_window; }

private:
    TL_BasicWindow* m_window = nullptr;
};

class TL_BasicWindow : public TL_Window {
public:
    ~TL_BasicWindow() override;

    // Also tells a new implementation which window it serves.
    void SetImplementation(TL_WindowImplementation* implementation) override;
    virtual void OnSizeChanged();
    virtual void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& area);
    virtual TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    // delta: 120 a notch; orientation: 1 horizontal, 2 vertical.
    virtual void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags);
    virtual void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnPauseMouseOperation(TL_VisualControl* capture);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // After a drag this window started: what another window took (0 nothing).
    virtual void OnExternalDrop(unsigned long actions) = 0;
    virtual void FillMenu(TL_Menu& menu, int x, int y);
    virtual void ExecuteMenuCommand(int id);
    virtual void CloseMenu();

    TL_BasicWindowImplementation* GetBasicImplementation() const;
    UT_Rect GetRectangleMask() const;
    void SetRectangleMask(const UT_Rect& mask);
    void StartTimer();
    void StopTimer();
    void Invalidate(const UT_Rect& rect);
    // The whole window.
    void Invalidate();
    void ChangeCursor(TL_BasicWindowImplementation::Cursor cursor);
    void StartDrag(TL_DragObject* drag);
    TL_VisualControl* GetCaptureControl();
    void SetDragSupport(unsigned long actions);
    void SetDragObjectTypes(TL_DragObjectTypes& types);
    TL_DragObject* GetDragObject();
    DD_DropMode& GetDropMode();
    void AddDragExcludeWindow(TL_BasicWindow* window);
    bool ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int min, int max, int& value);
    void Update();
    void StartMouseCapture();
    void ShowToolTip(const UT_String* text);
    void ShowContextualMenu(int x, int y);
};
