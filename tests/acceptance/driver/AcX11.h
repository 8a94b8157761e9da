#pragma once
// The driver's own connection to the test display: XTest input, the
// window manager's client list, screenshots read with XGetImage (no server
// grab, which would stall an OpenGL client that draws meanwhile).
#include "acceptance/driver/AcDriver.h"

class AcX11 {
public:
    explicit AcX11(const QString& display);
    ~AcX11();
    bool IsOpen() const { return m_display != nullptr; }

    bool WindowManagerRunning() const;
    QList<AcWindow> Windows() const;
    unsigned long ActiveWindow() const;
    unsigned long ServerFocus() const; // the X server's own focus window
    void Activate(unsigned long window);
    AcWindow Describe(unsigned long window) const;

    void MoveTo(QPoint p);
    void Button(int button, bool down);
    // The key of a keysym name ("Return", "F4", "Control_L") or of a
    // character, and whether Shift gives it; 0 when the keyboard has none.
    int KeyOfName(const QString& name, bool* needsShift) const;
    int KeyOfChar(uint ucs, bool* needsShift) const;
    void Key(int code, bool down);
    void Sync();

    QImage Shot(QRect area) const;
    QSize ScreenSize() const;

private:
    int KeyOfSym(unsigned long sym, bool* needsShift) const;
    void* m_display = nullptr;
};
