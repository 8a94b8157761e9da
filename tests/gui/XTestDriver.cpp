/*
 * Sends pointer motion and button events to the X server and asks it where a window is and whether
 * it is shown, all over one display connection. The constructor opens that connection and the
 * destructor closes it; every call in between casts the untyped pointer back. MoveTo, Press and
 * Release need IsOpen to be true first.
 */
#include "gui/XTestDriver.h"

// X11 headers define macros (None, KeyPress, Bool) that clash with Qt's
// names, so they stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestDriver::XTestDriver()
{
    Display* d = XOpenDisplay(nullptr);
    int ev, err, major, minor;
    // A server without XTest counts as no connection at all, so IsOpen stays false.
    if (d && !XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    m_display = d;
}

XTestDriver::~XTestDriver()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

void XTestDriver::MoveTo(QPoint global)
{
    auto* d = static_cast<Display*>(m_display);
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    // Xlib buffers requests; unflushed, the event could wait in the client.
    XFlush(d);
}

void XTestDriver::Press(int button)
{
    auto* d = static_cast<Display*>(m_display);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    XFlush(d);
}

void XTestDriver::Release(int button)
{
    auto* d = static_cast<Display*>(m_display);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(d);
}

QPoint XTestDriver::WindowOrigin(unsigned long window) const
{
    auto* d = static_cast<Display*>(m_display);
    if (!d || !window)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // Maps the window's own (0, 0) to the root window.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return {};
    return {x, y};
}

bool XTestDriver::WindowViewable(unsigned long window) const
{
    auto* d = static_cast<Display*>(m_display);
    XWindowAttributes attributes;
    // The short-circuit keeps null handles away from Xlib.
    return d && window && XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
}
