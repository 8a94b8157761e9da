#pragma once
// Real pointer input through the X server's XTest extension, for the window
// tests: a drag that the toolkit runs in its own loop only follows events
// that come from the server. Screen coordinates are global.

#include <QPoint>

class XTestDriver {
public:
    XTestDriver();
    ~XTestDriver();
    XTestDriver(const XTestDriver&) = delete;
    XTestDriver& operator=(const XTestDriver&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    void MoveTo(QPoint global);
    void Press(int button);   // 1 left, 3 right
    void Release(int button);
    // Where the X server has the window's client area now, in screen
    // coordinates: the window manager's placement once it has applied it,
    // whatever the toolkit believes meanwhile. Null when unknown.
    QPoint WindowOrigin(unsigned long window) const;
    // Whether the window is mapped on the screen (the window manager has
    // taken it in and shown it).
    bool WindowViewable(unsigned long window) const;

private:
    void* m_display = nullptr;
};
