#pragma once
// Visual controls: rectangles inside a toolkit window that draw with the
// graphic toolbox, take pointer events in their own coordinates (origin at
// their top-left corner), sit in a tree of parents and tell listeners about
// changes. A control that takes a left press returns itself (or the child that
// took it); the window passes that capture control back with every later move,
// tick, release and drag callback until the operation ends.

#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "timeline/toolkit/TL_Notifier.h"

class TL_BasicWindow;
class TL_GraphicToolbox;
class TL_Menu;

class TL_VisualControl : public TL_Notifier {
public:
    explicit TL_VisualControl(TL_VisualControl* parent = nullptr) : m_parent(parent) {}
    TL_VisualControl(const TL_VisualControl& other);
    TL_VisualControl& operator=(const TL_VisualControl&) = delete;
    ~TL_VisualControl() override;

    virtual void SetBasicWindow(TL_BasicWindow* window);
    virtual void SetSize(int width, int height) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    virtual int GetPositionX() const { return 0; }
    virtual int GetPositionY() const { return 0; }
    // The part of a content rectangle the control shows, in its own coordinates.
    virtual UT_Rect GetVisibleRectangle(const UT_Rect& rect) const { return rect; }
    // originX, originY: the window position of the parent's origin; x, y, width,
    // height: the area to draw in the control's own coordinates.
    virtual void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) = 0;
    virtual TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags);
    virtual void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnPauseMouseOperation(TL_VisualControl* capture);
    virtual void FillMenu(TL_Menu& menu, int x, int y);
    virtual void ExecuteMenuCommand(int id);
    virtual void OnExternalDrop(unsigned long actions);

    void SetParent(TL_VisualControl* parent) { m_parent = parent; }
    TL_VisualControl* GetParent() const { return m_parent; }
    TL_BasicWindow* GetBasicWindow() const { return m_window; }
    // A content rectangle in window coordinates, through every parent.
    UT_Rect GetBaseVisibleRectangle(const UT_Rect& rect) const;
    // True for a parent, grand-parent, ...; false for the control itself.
    bool IsAncestorOf(const TL_VisualControl& control) const;
    // Asks the window (when set) to repaint the control's visible part.
    void Refresh();

private:
    TL_VisualControl* m_parent = nullptr;
    TL_BasicWindow* m_window = nullptr;
};

class TL_VisualControlImplementation {
public:
    TL_VisualControlImplementation() = default;
    TL_VisualControlImplementation(const TL_VisualControlImplementation&) = delete;
    TL_VisualControlImplementation& operator=(const TL_VisualControlImplementation&) = delete;
    virtual ~TL_VisualControlImplementation();

    virtual void SetSize(int width, int height) = 0;
    virtual void SetPosition(int x, int y) = 0;
    // "ScrollBar" or "Button": what the window's implementation creates.
    virtual const char* GetType() const = 0;

    void SetVisualControl(TL_VisualControl* control) { m_control = control; }
    TL_VisualControl* GetVisualControl() const { return m_control; }

private:
    TL_VisualControl* m_control = nullptr;
};

class TL_GenericVisualControl : public TL_VisualControl {
public:
    explicit TL_GenericVisualControl(TL_VisualControl* parent = nullptr) : TL_VisualControl(parent) {}
    TL_GenericVisualControl(const TL_GenericVisualControl&) = default;

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    int GetPositionX() const override { return m_x; }
    int GetPositionY() const override { return m_y; }

private:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

// Stands for a platform widget; the platform draws it.
class TL_NativeVisualControl : public TL_VisualControl {
public:
    explicit TL_NativeVisualControl(TL_VisualControl* parent = nullptr) : TL_VisualControl(parent) {}
    ~TL_NativeVisualControl() override;

    // Owns it; the previous one is deleted.
    virtual void SetImplementation(TL_VisualControlImplementation* implementation);
    TL_VisualControlImplementation* GetImplementation() const { return m_implementation; }

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
    void SetBasicWindow(TL_BasicWindow*) override {}

private:
    TL_VisualControlImplementation* m_implementation = nullptr;
};

// Wraps another control and passes everything on to it.
class TL_ReferenceVisualControl : public TL_GenericVisualControl, public TL_Listener {
public:
    explicit TL_ReferenceVisualControl(TL_VisualControl* parent = nullptr) : TL_GenericVisualControl(parent) {}

    // The reference's parent becomes this control, which listens to it.
    virtual void SetReference(TL_VisualControl* reference);
    TL_VisualControl* GetReference() const { return m_reference; }
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier*) override {}

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void SetBasicWindow(TL_BasicWindow* window) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int id) override;
    void OnExternalDrop(unsigned long actions) override;

private:
    TL_VisualControl* m_reference = nullptr;
};
