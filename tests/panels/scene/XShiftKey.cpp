#include "XShiftKey.h"

// X11 headers define macros that clash with Qt's names: kept in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XShiftKey::XShiftKey() { m_display = XOpenDisplay(nullptr); }

XShiftKey::~XShiftKey()
{
    if (m_display) {
        Set(false);
        XCloseDisplay(static_cast<Display*>(m_display));
    }
}

void XShiftKey::Set(bool down)
{
    auto* d = static_cast<Display*>(m_display);
    if (!d || down == m_down)
        return;
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), down ? True : False, CurrentTime);
    XSync(d, False);
    m_down = down;
}
