#pragma once
// A thin drawing layer over QPainter in integer device coordinates, an
// off-screen bitmap a context can draw into, and the window handle that tools
// and contexts receive. Colours are colour words: red in bits 0 to 7, green in
// 8 to 15, blue in 16 to 23, always opaque.

#include "core/geometry/UT_Rect.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <vector>

class QPainter;
class QPaintDevice;
class QPixmap;
class QWidget;

class PL_Bitmap {
public:
    enum Depth : int { eDepth1 = 1, eDepth8 = 8, eDepth16 = 16, eDepth24 = 24, eDepth32 = 32 };

    class Shared : public UT_ShareBase {
    public:
        Shared(QPixmap* pixmap, bool owns);
        ~Shared() override;
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

        bool m_owns;
        int m_depth; // the pixmap's depth, 1 without a pixmap
        QPixmap* m_pixmap;
    };

    PL_Bitmap() = default;
    PL_Bitmap(QPixmap* pixmap, bool owns);

    // A new pixmap of the display's depth (depth is not used); an empty bitmap
    // when either size is 0.
    static PL_Bitmap CreateDisplayBitmap(unsigned int width, unsigned int height, Depth depth);

    bool IsValid() const;
    QPixmap* GetQPixmap() const;
    int GetDepth() const;
    // How many bitmaps share this one's pixmap (0 for none).
    int ShareCount() const { return m_shared ? m_shared->GetRefCount() : 0; }

private:
    UT_SharedPtr<Shared> m_shared;
};

// The window handle: a widget, never owned. Widgets belong to the GUI layer,
// which installs the adapter through which this layer reaches them.
class PL_WindowAdapter {
public:
    virtual ~PL_WindowAdapter() = default;
    virtual QPaintDevice* PaintDevice(QWidget* widget) const = 0;
    virtual QSize Size(QWidget* widget) const = 0;
    virtual void Update(QWidget* widget) const = 0;
    // The cursor's position in the widget's coordinates.
    virtual QPoint MouseLocation(QWidget* widget) const = 0;
    // The frame a widget keeps and shows at its next paint, for drawing on
    // between paints (a tool's live stroke); null when it keeps none or the
    // frame is out of date.
    virtual QPaintDevice* KeptFrame(QWidget*) const { return nullptr; }
    // Shows what was drawn on the kept frame, without drawing the view again.
    virtual void ShowKeptFrame(QWidget*) const {}
};

class PL_Window {
public:
    PL_Window() = default;
    PL_Window(QWidget* widget) : m_widget(widget) {}

    QWidget* GetQWidget() const { return m_widget; }

    // (0, 0, width - 1, height - 1); untouched without a widget.
    void GetClientRect(UT_Rect& rect) const;
    // Asks the widget to repaint.
    void Invalidate();
    // (0, 0) without a widget.
    UT_Point GetMouseLocation() const;

    // The GUI layer installs its adapter at start-up; it stays owned by the
    // caller. Without one, a window has no size, no surface and no cursor.
    static void SetAdapter(const PL_WindowAdapter* adapter);
    static const PL_WindowAdapter* GetAdapter();

private:
    QWidget* m_widget = nullptr;
};

class PL_DeviceContextSimple {
public:
    static constexpr int min_drawing_coord = -16384;
    static constexpr int max_drawing_coord = 16383;

    PL_DeviceContextSimple() = default;
    // The painter stays the caller's.
    explicit PL_DeviceContextSimple(QPainter* painter) : m_painter(painter) {}
    PL_DeviceContextSimple(const PL_DeviceContextSimple&) = delete;
    PL_DeviceContextSimple& operator=(const PL_DeviceContextSimple&) = delete;
    virtual ~PL_DeviceContextSimple();

    // A new painter on the bitmap's pixmap, owned by this context, which keeps
    // the bitmap alive while it paints. False (no painter) for an empty bitmap.
    bool Create(const PL_Bitmap& bitmap);
    QPainter* GetPainter() const { return m_painter; }
    // Drops an owned painter; the given one is never deleted by this context.
    void SetPainter(QPainter* painter);

    int ClipCoord(int v) const;
    bool ShouldClipCoord(int v) const;

    void SetPointOffset(const UT_Point& offset) { m_pointOffset = offset; }
    const UT_Point& GetPointOffset() const { return m_pointOffset; }
    void SetSecondPoint(const UT_Point& p) { m_secondPoint = p; }
    const UT_Point& GetSecondPoint() const { return m_secondPoint; }

    // One pixel at the point plus the point offset; nothing out of range.
    void DrawPoint(const UT_Point& p, unsigned long colour);

protected:
    void ReleasePainter();
    void AdoptPainter(QPainter* painter);

    QPainter* m_painter = nullptr;
    UT_Point m_pointOffset;
    UT_Point m_secondPoint;
    bool m_ownsPainter = false;
    PL_Bitmap m_target;
};

class PL_DeviceContext : public PL_DeviceContextSimple {
public:
    PL_DeviceContext() = default;
    explicit PL_DeviceContext(QPainter* painter) : PL_DeviceContextSimple(painter) {}

    using PL_DeviceContextSimple::Create;
    // A new painter on the window's widget, owned by this context; false when
    // the window has no widget or the widget cannot be painted now.
    bool Create(const PL_Window& window);

    // Added to every coordinate before drawing.
    void SetOrigin(const UT_Point& origin) { m_origin = origin; }
    const UT_Point& GetOrigin() const { return m_origin; }

    void ChangePen(unsigned long colour, unsigned int width);
    void ChangeBrush(unsigned long colour);
    void ChangeFont(const QFont& font);
    // The painter draws without anti-aliasing; kept for callers that ask.
    void SetAntiAliasing(bool) {}

    // The current position is kept without the origin.
    void MoveTo(const UT_Point& p);
    const UT_Point& GetCurrentPosition() const { return m_current; }
    // From the current position to p, clipped to the drawing range; p becomes
    // the current position even when nothing is drawn.
    void LineTo(const UT_Point& p);

    // The outline with the current pen; each coordinate limited to the range.
    void FrameRect(const UT_Rect& r);
    // Filled with the current brush; each coordinate limited to the range.
    void FillRect(const UT_Rect& r);
    // Closed polygon with the current pen and brush; nothing when a point is out of range.
    void FillPolygon(const std::vector<UT_Point>& points);
    // Baseline from the point, in the current pen (the colour argument is not
    // used); nothing when the point is out of range.
    void DrawText(const UT_String& text, const UT_Point& p, unsigned long colour);
    int GetTextSize(const UT_String& text) const;
    void GetFontInfo(int& height, int& descent) const;
    // The painter's viewport less the origin; false (rect untouched) when inverted.
    bool GetClipRect(UT_Rect& rect) const;
    bool RectIsVisible(const UT_Rect& r) const;

private:
    UT_Point m_origin;
    UT_Point m_current;
};

// Scope guard kept for the places that bracket calls into the platform's
// object pools; this platform has none, so it does nothing.
class AutoReleasePool {
public:
    AutoReleasePool() = default;
    AutoReleasePool(const AutoReleasePool&) = delete;
    AutoReleasePool& operator=(const AutoReleasePool&) = delete;
    ~AutoReleasePool() = default;
};
