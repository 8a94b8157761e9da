#pragma once
// Xlib and XTest for tests that send input through the X server. Included
// last: Xlib's macros would break Qt's and our headers after it, so the ones
// that clash are undone here.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always
#undef Success
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef CursorShape
#undef Unsorted
