/*
 * Talks to one X display through Xlib for the acceptance driver: it reads window properties, fakes
 * pointer and key input, and copies the screen into a QImage. The constructor opens the connection
 * that the other methods share through m_display, and leaves it null when the display or its XTest
 * extension is absent. Window queries go through Longs and Property to Describe, which Windows
 * runs on each listed client. Key lookups end in KeyOfSym, whose key code the caller passes to
 * Key. Input calls finish with XSync, so the server has processed the request when they return.
 */
#include "acceptance/driver/AcX11.h"

// X11 headers define macros (None, KeyPress, Bool) that clash with Qt's
// names, so they stay in this file.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace {

// The header holds the connection as void*, so code that includes it needs no X11 headers; the
// cast back is made here.
Display* D(void* d) { return static_cast<Display*>(d); }

// A window property as bytes; empty when absent.
QByteArray Property(Display* d, Window w, const char* name, Atom type, int* format = nullptr,
                    unsigned long* items = nullptr)
{
    // Creates the atom if it does not exist yet; the read below then simply finds no property.
    Atom prop = XInternAtom(d, name, False);
    Atom actual = 0;
    int fmt = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The length limit counts 32-bit units, so at most 4 MiB are read. A property of another type
    // than asked for comes back with zero items.
    if (XGetWindowProperty(d, w, prop, 0, 1 << 20, False, type, &actual, &fmt, &n, &after, &data) != Success ||
        data == nullptr)
        return QByteArray();
    // Items of format 32 are longs in memory.
    const int size = fmt == 32 ? int(sizeof(long)) : fmt / 8;
    // QByteArray copies the data, so Xlib's buffer can be freed at once.
    QByteArray bytes(reinterpret_cast<const char*>(data), int(n) * size);
    XFree(data);
    if (format)
        *format = fmt;
    if (items)
        *items = n;
    return bytes;
}

QList<unsigned long> Longs(Display* d, Window w, const char* name, Atom type)
{
    // Must start at 0: Property leaves its outputs untouched when it returns early.
    unsigned long n = 0;
    const QByteArray bytes = Property(d, w, name, type, nullptr, &n);
    QList<unsigned long> out;
    const auto* values = reinterpret_cast<const unsigned long*>(bytes.constData());
    // The size check guards against a property of a narrower format: 4 items of format 8 are 4
    // bytes, less than one long of 8, so nothing is read.
    for (unsigned long i = 0; i < n && bytes.size() >= int((i + 1) * sizeof(long)); ++i)
        out << values[i];
    return out;
}

// Xlib's default handler ends the process on a protocol error. With this one the failed call
// returns and its caller checks the result.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

AcX11::AcX11(const QString& display)
{
    Display* d = XOpenDisplay(display.toLatin1().constData());
    int ev, err, major, minor;
    // Without XTest no input could be sent, so the display counts as not opened.
    if (d && !XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    // Windows vanish between listing and asking about them.
    XSetErrorHandler(IgnoreErrors);
    m_display = d;
}

AcX11::~AcX11()
{
    if (m_display)
        XCloseDisplay(D(m_display));
}

bool AcX11::WindowManagerRunning() const
{
    Display* d = D(m_display);
    return d && !Longs(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).isEmpty();
}

AcWindow AcX11::Describe(unsigned long window) const
{
    Display* d = D(m_display);
    AcWindow w;
    XWindowAttributes attributes;
    // Also the exit for a window that is already gone; the caller gets a default AcWindow.
    if (!d || !window || !XGetWindowAttributes(d, window, &attributes))
        return w;
    w.id = window;
    // The UTF-8 title of the window manager hints is preferred; the older WM_NAME is the fallback.
    QByteArray name = Property(d, window, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (name.isEmpty())
        name = Property(d, window, "WM_NAME", XA_STRING);
    w.title = QString::fromUtf8(name);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the origin is translated to root coordinates.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // A window that is not viewable, such as a minimised one, gets an empty rect, and Windows
    // leaves it out.
    w.rect = attributes.map_state == IsViewable ? QRect(x, y, attributes.width, attributes.height) : QRect();
    const QList<unsigned long> pid = Longs(d, window, "_NET_WM_PID", XA_CARDINAL);
    w.pid = pid.isEmpty() ? 0 : qint64(pid.first());
    const Atom dialogType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    for (unsigned long type : Longs(d, window, "_NET_WM_WINDOW_TYPE", XA_ATOM))
        w.dialog = w.dialog || type == dialogType;
    Window owner = 0;
    if (XGetTransientForHint(d, window, &owner) && owner != 0 && !w.dialog) {
        // A window the toolkit gave an owner and no type of its own.
        w.dialog = Longs(d, window, "_NET_WM_WINDOW_TYPE", XA_ATOM).isEmpty();
    }
    return w;
}

QList<AcWindow> AcX11::Windows() const
{
    Display* d = D(m_display);
    QList<AcWindow> out;
    if (!d)
        return out;
    for (unsigned long id : Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const AcWindow w = Describe(id);
        if (w.IsValid() && !w.rect.isEmpty())
            out << w;
    }
    return out;
}

unsigned long AcX11::ActiveWindow() const
{
    Display* d = D(m_display);
    if (!d)
        return 0;
    const QList<unsigned long> active = Longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

// Asks the server rather than the window manager, so the answer can differ from ActiveWindow. It
// may also be 0 (None) or 1 (PointerRoot), which are not windows.
unsigned long AcX11::ServerFocus() const
{
    Display* d = D(m_display);
    Window focus = 0;
    int revert = 0;
    if (d)
        XGetInputFocus(d, &focus, &revert);
    return focus;
}

void AcX11::Activate(unsigned long window)
{
    Display* d = D(m_display);
    if (!d || !window)
        return;
    // As a pager asks the window manager (source 2).
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    // The event names the target window but goes to the root, with the masks a window manager
    // listens on there. It is only a request: the window need not be active yet on return.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
}

void AcX11::MoveTo(QPoint p)
{
    Display* d = D(m_display);
    // Screen -1 means the one the pointer is on; the coordinates are absolute.
    XTestFakeMotionEvent(d, -1, p.x(), p.y(), CurrentTime);
    XSync(d, False);
}

void AcX11::Button(int button, bool down)
{
    Display* d = D(m_display);
    XTestFakeButtonEvent(d, unsigned(button), down ? True : False, CurrentTime);
    XSync(d, False);
}

int AcX11::KeyOfSym(unsigned long sym, bool* needsShift) const
{
    Display* d = D(m_display);
    if (needsShift)
        *needsShift = false;
    if (!d || sym == NoSymbol)
        return 0;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0)
        return 0;
    // True only when the plain key gives another symbol and the shifted one gives this. On a US
    // layout "!" shares the key of "1" and needs Shift, while "a" does not.
    if (needsShift)
        *needsShift = XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
    return code;
}

int AcX11::KeyOfName(const QString& name, bool* needsShift) const
{
    // An unknown name becomes NoSymbol, which KeyOfSym answers with 0.
    return KeyOfSym(XStringToKeysym(name.toLatin1().constData()), needsShift);
}

int AcX11::KeyOfChar(uint ucs, bool* needsShift) const
{
    // Newline and tab have keysyms of their own, so they are mapped first. Above Latin-1 a keysym
    // is the code point with 0x01000000 set: U+2212 becomes 0x01002212.
    unsigned long sym = 0;
    if (ucs == '\n')
        sym = XK_Return;
    else if (ucs == '\t')
        sym = XK_Tab;
    else if (ucs < 0x100)
        sym = ucs; // Latin-1 keysyms are the code points
    else
        sym = 0x01000000 | ucs;
    return KeyOfSym(sym, needsShift);
}

void AcX11::Key(int code, bool down)
{
    Display* d = D(m_display);
    // Code 0 is what the lookups return for a missing key, so such a press is dropped.
    if (!d || code == 0)
        return;
    XTestFakeKeyEvent(d, unsigned(code), down ? True : False, CurrentTime);
    XSync(d, False);
}

void AcX11::Sync()
{
    if (m_display)
        XSync(D(m_display), False);
}

QSize AcX11::ScreenSize() const
{
    Display* d = D(m_display);
    return d ? QSize(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))) : QSize();
}

QImage AcX11::Shot(QRect area) const
{
    Display* d = D(m_display);
    if (!d)
        return QImage();
    const QRect screen(QPoint(0, 0), ScreenSize());
    // XGetImage fails for an area that leaves the screen, hence the clipping. An empty area means
    // the whole screen; one wholly outside it gives a null image.
    area = area.isEmpty() ? screen : (area & screen);
    if (area.isEmpty())
        return QImage();
    XImage* image = XGetImage(d, DefaultRootWindow(d), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage out(area.size(), QImage::Format_RGB32);
    // Only this pixel layout matches Format_RGB32 and can be copied as it is. Rows are copied one
    // by one because the two images may pad their lines differently.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->blue_mask == 0xff) {
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(out.scanLine(y), image->data + y * image->bytes_per_line, size_t(area.width()) * 4);
    } else {
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                // Splits the value into bytes: 0x9e0b0e gives red 158, green 11, blue 14.
                const unsigned long p = XGetPixel(image, x, y);
                out.setPixel(x, y, qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
            }
    }
    // Frees the pixel data too, so it has to follow the copying.
    XDestroyImage(image);
    return out;
}
