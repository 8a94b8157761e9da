/*
 * Draws lines, shapes and text through a QPainter that a context either owns or borrows. Create
 * makes an owned painter on a bitmap or a window, and SetPainter lends one; both first release
 * whatever the context held. Drawing calls add an offset or origin in 64-bit arithmetic and then
 * clip, limit or reject the result before handing it to Qt. Windows are reached only through the
 * installed adapter, and without a painter the drawing calls do nothing.
 */
#include "core/platform/PL_DeviceContext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Held as 64-bit values to compare with sums of two ints, which could overflow an int before the
// range test.
constexpr int64_t kMin = PL_DeviceContextSimple::min_drawing_coord;
constexpr int64_t kMax = PL_DeviceContextSimple::max_drawing_coord;

QColor ColourOf(unsigned long colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

bool OutOfRange(int64_t v)
{
    return v < kMin || v > kMax;
}

int Limit(int64_t v)
{
    return static_cast<int>(std::clamp(v, kMin, kMax));
}

struct Pt64 {
    int64_t x;
    int64_t y;
};

// Clips the segment a-b to [kMin, kMax] along the coordinate picked by Along
// (the other one follows the segment's slope). False when nothing remains.
// The slope is a real number: an integer one breaks steep or shallow lines
// that reach far outside the range.
template <int64_t Pt64::*Along, int64_t Pt64::*Other>
bool ClipAxis(Pt64& a, Pt64& b)
{
    // Ordering the ends means only a can need the lower cut and only b the upper one. The caller's
    // ends may therefore come back exchanged, which does not matter for a plain line.
    if (a.*Along > b.*Along)
        std::swap(a, b);
    if (a.*Along < kMin) {
        if (b.*Along < kMin)
            return false;
        // The divisor is positive here, as a is below kMin and b is not. For a = (-20000, 0) and b
        // = (0, 10000) along x, the slope is 0.5 and the cut is 3616 long, so a becomes (-16384,
        // 1808).
        const double s = double(b.*Other - a.*Other) / double(b.*Along - a.*Along);
        a.*Other = a.*Other + int64_t(std::trunc(s * double(kMin - a.*Along)));
        a.*Along = kMin;
    }
    if (b.*Along > kMax) {
        if (a.*Along > kMax)
            return false;
        // Uses a as the lower cut left it; a lies at or below kMax and b above it, so the divisor
        // is again positive.
        const double s = double(b.*Other - a.*Other) / double(b.*Along - a.*Along);
        b.*Other = b.*Other - int64_t(std::trunc(s * double(b.*Along - kMax)));
        b.*Along = kMax;
    }
    return true;
}

const PL_WindowAdapter* g_windowAdapter = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// PL_Bitmap

PL_Bitmap::Shared::Shared(QPixmap* pixmap, bool owns)
    : m_owns(owns), m_depth(pixmap ? pixmap->depth() : 1), m_pixmap(pixmap)
{
}

// A pixmap passed with owns false is left to its creator.
PL_Bitmap::Shared::~Shared()
{
    if (m_owns)
        delete m_pixmap;
}

PL_Bitmap::PL_Bitmap(QPixmap* pixmap, bool owns) : m_shared(new Shared(pixmap, owns)) {}

PL_Bitmap PL_Bitmap::CreateDisplayBitmap(unsigned int width, unsigned int height, Depth)
{
    // Sizes above INT32_MAX would not survive the conversion to int below.
    if (width == 0 || height == 0 || width > unsigned(INT32_MAX) || height > unsigned(INT32_MAX))
        return PL_Bitmap();
    auto* pixmap = new QPixmap(int(width), int(height));
    if (pixmap->isNull()) { // too large for the display
        delete pixmap;
        return PL_Bitmap();
    }
    return PL_Bitmap(pixmap, true);
}

bool PL_Bitmap::IsValid() const
{
    return m_shared && m_shared->m_pixmap;
}

QPixmap* PL_Bitmap::GetQPixmap() const
{
    return m_shared ? m_shared->m_pixmap : nullptr;
}

int PL_Bitmap::GetDepth() const
{
    return m_shared ? m_shared->m_depth : 1;
}

// ---------------------------------------------------------------------------
// PL_Window

void PL_Window::SetAdapter(const PL_WindowAdapter* adapter)
{
    g_windowAdapter = adapter;
}

const PL_WindowAdapter* PL_Window::GetAdapter()
{
    return g_windowAdapter;
}

void PL_Window::GetClientRect(UT_Rect& rect) const
{
    if (!m_widget || !g_windowAdapter)
        return;
    const QSize s = g_windowAdapter->Size(m_widget);
    rect.SetRect(0, 0, s.width() - 1, s.height() - 1);
}

void PL_Window::Invalidate()
{
    if (m_widget && g_windowAdapter)
        g_windowAdapter->Update(m_widget);
}

UT_Point PL_Window::GetMouseLocation() const
{
    if (!m_widget || !g_windowAdapter)
        return UT_Point();
    const QPoint p = g_windowAdapter->MouseLocation(m_widget);
    return UT_Point(p.x(), p.y());
}

// ---------------------------------------------------------------------------
// PL_DeviceContextSimple

PL_DeviceContextSimple::~PL_DeviceContextSimple()
{
    ReleasePainter();
}

// Leaves the context with no painter and no target. A borrowed painter is only forgotten, so its
// owner can go on using it.
void PL_DeviceContextSimple::ReleasePainter()
{
    if (m_ownsPainter)
        delete m_painter; // ends painting before the target may go
    m_painter = nullptr;
    m_ownsPainter = false;
    m_target = PL_Bitmap();
}

void PL_DeviceContextSimple::AdoptPainter(QPainter* painter)
{
    // A QPainter that could not begin on its device is inactive; it is deleted here so that a
    // non-null m_painter from Create can draw. Callers release the previous painter first, because
    // m_painter is overwritten.
    if (painter && !painter->isActive()) {
        delete painter;
        painter = nullptr;
    }
    m_painter = painter;
    m_ownsPainter = painter != nullptr;
}

bool PL_DeviceContextSimple::Create(const PL_Bitmap& bitmap)
{
    // Released before the new painter is made, because Qt allows one active painter on a pixmap at
    // a time and the bitmap may be the current target.
    ReleasePainter();
    if (!bitmap.IsValid())
        return false;
    m_target = bitmap;
    AdoptPainter(new QPainter(bitmap.GetQPixmap()));
    if (!m_painter)
        m_target = PL_Bitmap();
    return m_painter != nullptr;
}

void PL_DeviceContextSimple::SetPainter(QPainter* painter)
{
    // This also clears m_ownsPainter, which marks the new painter as borrowed. The argument must
    // not be a painter this context owns, since that one is deleted here.
    ReleasePainter();
    m_painter = painter;
}

int PL_DeviceContextSimple::ClipCoord(int v) const
{
    // Moves a value outside the range to the nearest bound: -20000 gives -16384, and 100 stays
    // 100.
    return Limit(v);
}

bool PL_DeviceContextSimple::ShouldClipCoord(int v) const
{
    return OutOfRange(v);
}

void PL_DeviceContextSimple::DrawPoint(const UT_Point& p, unsigned long colour)
{
    if (!m_painter)
        return;
    const int64_t x = int64_t(p.x) + m_pointOffset.x;
    const int64_t y = int64_t(p.y) + m_pointOffset.y;
    if (OutOfRange(x) || OutOfRange(y))
        return;
    // The pen is put back afterwards, so a point in its own colour does not disturb the one set by
    // ChangePen.
    const QPen previous = m_painter->pen();
    m_painter->setPen(QPen(ColourOf(colour), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_painter->drawPoint(int(x), int(y));
    m_painter->setPen(previous);
}

// ---------------------------------------------------------------------------
// PL_DeviceContext

bool PL_DeviceContext::Create(const PL_Window& window)
{
    ReleasePainter();
    QWidget* widget = window.GetQWidget();
    const PL_WindowAdapter* adapter = PL_Window::GetAdapter();
    if (!widget || !adapter)
        return false;
    QPaintDevice* device = adapter->PaintDevice(widget);
    if (!device)
        return false;
    AdoptPainter(new QPainter(device));
    return m_painter != nullptr;
}

void PL_DeviceContext::ChangePen(unsigned long colour, unsigned int width)
{
    if (m_painter)
        m_painter->setPen(QPen(ColourOf(colour), double(width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void PL_DeviceContext::ChangeBrush(unsigned long colour)
{
    if (m_painter)
        m_painter->setBrush(QBrush(ColourOf(colour), Qt::SolidPattern));
}

void PL_DeviceContext::ChangeFont(const QFont& font)
{
    if (m_painter)
        m_painter->setFont(font);
}

void PL_DeviceContext::MoveTo(const UT_Point& p)
{
    // Stored as given; LineTo adds the origin in force when it draws.
    m_current = p;
}

void PL_DeviceContext::LineTo(const UT_Point& p)
{
    Pt64 a{int64_t(m_current.x) + m_origin.x, int64_t(m_current.y) + m_origin.y};
    Pt64 b{int64_t(p.x) + m_origin.x, int64_t(p.y) + m_origin.y};
    // Updated before the early returns, so a run of LineTo calls stays connected across segments
    // that are not drawn.
    m_current = p;
    if (!m_painter)
        return;
    if (!ClipAxis<&Pt64::x, &Pt64::y>(a, b))
        return;
    // This pass moves x only to values between the two ends already cut to the range, so both
    // coordinates fit an int afterwards.
    if (!ClipAxis<&Pt64::y, &Pt64::x>(a, b))
        return;
    m_painter->drawLine(QPoint(int(a.x), int(a.y)), QPoint(int(b.x), int(b.y)));
}

void PL_DeviceContext::FrameRect(const UT_Rect& r)
{
    if (!m_painter)
        return;
    const int l = Limit(int64_t(r.Left()) + m_origin.x), t = Limit(int64_t(r.Top()) + m_origin.y);
    const int rr = Limit(int64_t(r.Right()) + m_origin.x), b = Limit(int64_t(r.Bottom()) + m_origin.y);
    const QBrush previous = m_painter->brush();
    // drawRect would also fill with the current brush, so the brush is removed for the outline and
    // then restored.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(l, t, double(rr) - l, double(b) - t));
    m_painter->setBrush(previous);
}

void PL_DeviceContext::FillRect(const UT_Rect& r)
{
    if (!m_painter)
        return;
    // Edges are limited one by one: left 20000 and right 30000 both become 16383, leaving a width
    // of 0 and nothing to fill.
    const int l = Limit(int64_t(r.Left()) + m_origin.x), t = Limit(int64_t(r.Top()) + m_origin.y);
    const int rr = Limit(int64_t(r.Right()) + m_origin.x), b = Limit(int64_t(r.Bottom()) + m_origin.y);
    m_painter->fillRect(QRectF(l, t, double(rr) - l, double(b) - t), m_painter->brush());
}

void PL_DeviceContext::FillPolygon(const std::vector<UT_Point>& points)
{
    if (!m_painter || points.empty())
        return;
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t x = int64_t(points[i].x) + m_origin.x;
        const int64_t y = int64_t(points[i].y) + m_origin.y;
        // Limiting a single corner would bend the shape, so the whole polygon is dropped; nothing
        // has been painted yet, as the path is only being collected.
        if (OutOfRange(x) || OutOfRange(y))
            return;
        if (i == 0)
            path.moveTo(double(x), double(y));
        else
            path.lineTo(double(x), double(y));
    }
    path.closeSubpath();
    m_painter->drawPath(path);
}

void PL_DeviceContext::DrawText(const UT_String& text, const UT_Point& p, unsigned long)
{
    if (!m_painter)
        return;
    const int64_t x = int64_t(p.x) + m_origin.x;
    const int64_t y = int64_t(p.y) + m_origin.y;
    if (OutOfRange(x) || OutOfRange(y))
        return;
    m_painter->drawText(QPoint(int(x), int(y)), text.ToQString());
}

int PL_DeviceContext::GetTextSize(const UT_String& text) const
{
    if (!m_painter)
        return 0;
    // This is the advance to where following text would start, which can differ from the width of
    // the inked pixels.
    return m_painter->fontMetrics().horizontalAdvance(text.ToQString());
}

void PL_DeviceContext::GetFontInfo(int& height, int& descent) const
{
    // Both outputs keep the caller's values when there is no painter.
    if (!m_painter)
        return;
    const QFontMetrics fm = m_painter->fontMetrics();
    height = fm.height();
    descent = fm.descent();
}

bool PL_DeviceContext::GetClipRect(UT_Rect& rect) const
{
    if (!m_painter)
        return false;
    const QRect vp = m_painter->viewport();
    // QRect's right is left + width - 1, so a viewport of zero width or height also ends here.
    if (vp.right() < vp.left() || vp.bottom() < vp.top())
        return false;
    auto less = [](int v, int o) {
        // Subtracts in 64 bits and limits to the int range. A viewport from 0 to 639 with origin
        // 100 gives -100 to 539, in the coordinates callers draw with.
        return static_cast<int>(std::clamp<int64_t>(int64_t(v) - o, INT32_MIN, INT32_MAX));
    };
    rect.SetRect(less(vp.left(), m_origin.x), less(vp.top(), m_origin.y), less(vp.right(), m_origin.x),
                 less(vp.bottom(), m_origin.y));
    return true;
}

bool PL_DeviceContext::RectIsVisible(const UT_Rect& r) const
{
    if (!m_painter)
        return false;
    const UT_Rect shown(Limit(int64_t(r.Left()) + m_origin.x), Limit(int64_t(r.Top()) + m_origin.y),
                        Limit(int64_t(r.Right()) + m_origin.x), Limit(int64_t(r.Bottom()) + m_origin.y));
    const QRect vp = m_painter->viewport();
    // Pixels: [left, right) x [top, bottom) against the viewport's own.
    UT_Rect common;
    // The far edges use left + width rather than right(), which is one pixel less, to match the
    // half-open form.
    return common.IntersectRect(shown, UT_Rect(vp.left(), vp.top(), vp.left() + vp.width(), vp.top() + vp.height()));
}
