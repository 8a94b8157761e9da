/*
 * Fakes presses and releases of the left Alt and Control keys over an X connection of its own;
 * with no display each call does nothing.
 */
#include "XKeys.h"

// X11 headers define macros that clash with Qt's names: kept in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XKeys::XKeys() { m_display = XOpenDisplay(nullptr); }

XKeys::~XKeys()
{
    if (m_display) {
        Alt(false);
        Control(false);
        XCloseDisplay(static_cast<Display*>(m_display));
    }
}

void XKeys::key(unsigned long keysym, bool down)
{
    auto* d = static_cast<Display*>(m_display);
    if (!d)
        return;
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    // Nothing here reads events, so an unflushed request could wait in Xlib's buffer.
    XFlush(d);
}

void XKeys::Alt(bool down) { key(XK_Alt_L, down); }

void XKeys::Control(bool down) { key(XK_Control_L, down); }
