// Painting of the function-curve graph: off-screen image, grid, frame
// indicator, the sampled curve, the selected key's handles and the keys.
#include "panels/curves/CViewArea.h"

#include "core/geometry/VS_RGBA.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionBase.h"
#include "panels/curves/CurveValueUnits.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Colours as the program gives them, 0x00BBGGRR.
constexpr unsigned long kFrameGridColour = 0x00C0C0C0;
constexpr unsigned long kValueGridColour = 0x00606060;
// The bytes run blue, green, red, so 0x00C00000 is a blue with 0xC0 = 192 of 255, not a red.
constexpr unsigned long kIndicatorColour = 0x00C00000;
constexpr unsigned long kCurveColour = 0x0000C000;
constexpr unsigned long kHandleColour = 0x00008000;
constexpr unsigned long kKeyColour = 0x00000080;
constexpr unsigned long kUnlockedKeyColour = 0x00008000;
constexpr unsigned long kSelectedKeyColour = 0x00FF00FF;

// Far beyond what a widget shows; stops a loop whose step no longer moves a huge value.
constexpr int kMaxGridLines = 100000;

// A width of 0 gives Qt's cosmetic pen, which stays one pixel wide under any painter transform;
// the grid, the keys and the handles use it.
QPen MakePen(unsigned long colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(COLORREFToQColor(colour));
    pen.setWidth(width);
    pen.setStyle(style);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// Restores the painter's pen when a drawing step ends.
class PenKeeper {
public:
    // Restoring in the destructor also covers early returns and exceptions. The brush is not kept,
    // so a step that fills shapes has to set its own.
    explicit PenKeeper(QPainter& p) : m_painter(p), m_pen(p.pen()) {}
    ~PenKeeper() { m_painter.setPen(m_pen); }

private:
    QPainter& m_painter;
    QPen m_pen;
};

} // namespace

void clipPolygon(QPolygon& polygon)
{
    QPolygon kept;
    kept.reserve(polygon.size());
    for (int i = 0; i < polygon.size(); ++i) {
        const QPoint p = polygon[i];
        if (p.x() >= 0) {
            kept.append(p);
        } else if (i + 1 < polygon.size() && polygon[i + 1].x() > 0) {
            const QPoint q = polygon[i + 1];
            C2DPoint c;
            // The fraction is the share of the segment that lies left of x = 0. From (-10, 0) to
            // (30, 40) it is 10 / 40 = 0.25, which gives the point (0, 10). The test for q.x() > 0
            // keeps the divisor positive; a next point exactly at x = 0 needs no crossing because
            // it is kept itself.
            c.Interpolate(C2DPoint(p.x(), p.y()), C2DPoint(q.x(), q.y()),
                          static_cast<double>(-p.x()) / (q.x() - p.x()));
            kept.append(QPoint(DevicePixel(c.GetEW()), DevicePixel(c.GetNS())));
        }
    }
    polygon = kept;
}

// Takes a frame counted from the function's start and a value in the stored unit, as keys and
// samples hold them. Both must become absolute frame and displayed value before WtoD, which knows
// nothing of start frame or unit.
QPoint CViewArea::devicePoint(double relativeFrame, double storedValue) const
{
    const VS_Vector d = WtoD(m_startFrame + relativeFrame, FtoD(storedValue));
    return QPoint(DevicePixel(d.x), DevicePixel(d.y));
}

void CViewArea::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before anything is
    // drawn.
    image.fill(palette().color(QPalette::Window));
    {
        // The inner block ends this painter before the image is copied to the widget.
        QPainter p(&image);
        try {
            if (m_showGrid) {
                drawXGrid(p);
                drawYGrid(p);
            }
            // Later steps cover earlier ones, so the order puts the keys on top of handles, curve,
            // indicator and grid.
            drawFrameIndicator(p);
            drawCurve(p);
            if (m_selectionType != kSelectFrame && !m_oneDimensional)
                drawControlPoint(p);
            drawKeyPoints(p);
        } catch (...) {
            // A function that fails while painting leaves the picture as far as it got.
        }
    }
    QPainter w(this);
    w.drawImage(0, 0, image);
}

void CViewArea::drawXGrid(QPainter& p)
{
    PenKeeper keep(p);
    // Written as a negation so that a NaN step is refused along with zero and negative ones; with
    // a step of 0 the division below would fail and the loop would not advance.
    if (!(m_hStep > 0.0))
        return;
    p.setPen(MakePen(kFrameGridColour, 0, Qt::DashLine));
    const QRect r = rect();
    const double left = DtoW(m_area.left(), m_area.bottom()).x;
    const double right = DtoW(r.right(), m_area.bottom()).x;
    int lines = 0;
    // Starts at the multiple of the step at or below the left edge, so the lines stay on the same
    // frames while panning. With left = 13 and a step of 5, floor(2.6) * 5 = 10 is the first line
    // and 15 the next.
    for (double f = std::floor(left / m_hStep) * m_hStep; f <= right && lines < kMaxGridLines; f += m_hStep, ++lines) {
        const int x = DevicePixel(WtoD(f, 0.0).x);
        p.drawLine(x, r.bottom(), x, r.top());
    }
}

void CViewArea::drawYGrid(QPainter& p)
{
    PenKeeper keep(p);
    if (!(m_vStep > 0.0))
        return;
    p.setPen(MakePen(kValueGridColour, 0, Qt::DashLine));
    const QRect r = rect();
    const double bottom = DtoW(m_area.left(), m_area.bottom()).y;
    const double top = DtoW(m_area.left(), r.top()).y;
    int lines = 0;
    // floor rounds downwards for negative values too: with bottom = -7 and a step of 5 the first
    // line is at floor(-1.4) * 5 = -10, below the edge, so no visible line is missed.
    for (double v = std::floor(bottom / m_vStep) * m_vStep; v <= top && lines < kMaxGridLines; v += m_vStep, ++lines) {
        const int y = DevicePixel(WtoD(0.0, v).y);
        p.drawLine(r.left(), y, r.right(), y);
    }
}

void CViewArea::drawFrameIndicator(QPainter& p)
{
    PenKeeper keep(p);
    if (!m_function || m_selectedFrame < 0)
        return;
    const double topValue = DtoW(0.0, 0.0).y;
    double frame = m_selectedFrame;
    // m_selectedFrame holds whole frames, so for a key the frame is read from the key itself and
    // the line runs exactly through it. If no key comes back, the selected frame stands.
    if (m_selectionType != kSelectFrame)
        if (CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(m_selectedKey)))
            frame = m_startFrame + key->GetFrame();
    const VS_Vector d = WtoD(frame, topValue);
    const int x = DevicePixel(d.x), y = DevicePixel(d.y);
    p.setPen(MakePen(kIndicatorColour, 2));
    p.drawLine(x, y, x, y + height());
}

void CViewArea::drawCurve(QPainter& p)
{
    PenKeeper keep(p);
    if (!m_function)
        return;
    const int n = sample();
    if (n <= 0)
        return;
    const CFunctionPointList& keys = m_function->GetPointList();
    QPolygon polygon;
    // Room for the n samples and three extra points: the entry at frame 0, the last key and the
    // right edge.
    polygon.reserve(n + 3);
    CCurvePoint s;
    m_sampler->GetCurvePoint(0, s);
    // The curve starts at world frame 0, so a view that starts later enters it at the left edge.
    const VS_Vector first = WtoD(0.0, FtoD(s.GetNS()));
    polygon.append(QPoint(DevicePixel(first.x), DevicePixel(first.y)));
    for (int i = 0; i < n; ++i) {
        m_sampler->GetCurvePoint(i, s);
        polygon.append(devicePoint(s.GetEW(), s.GetNS()));
    }
    // Read before the last key is appended, because back() would then be that key. The flat line
    // to the right edge runs at the height of the last sample.
    const int lastSampleY = polygon.back().y();
    if (!keys.empty())
        polygon.append(devicePoint(keys.back()->GetFrame(), keys.back()->GetValue()));
    polygon.append(QPoint(rect().right(), lastSampleY));
    clipPolygon(polygon);
    p.setPen(MakePen(kCurveColour, 2));
    p.drawPolyline(polygon);
}

void CViewArea::drawControlPoint(QPainter& p)
{
    PenKeeper keep(p);
    if (!m_function || m_selectedKey < 0)
        return;
    CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(m_selectedKey));
    if (!key)
        return;
    const int count = m_function->GetPointCount();
    const VS_Vector pd = WtoD(m_startFrame + key->GetFrame(), FtoD(key->GetValue()));
    p.setPen(MakePen(kHandleColour, 0));
    p.setBrush(COLORREFToQColor(kHandleColour));
    auto handle = [&](const CUIControlPoint* h) {
        const VS_Vector q = WtoD(m_startFrame + h->GetFrame(), FtoD(h->GetValue()));
        p.drawLine(QPoint(DevicePixel(pd.x), DevicePixel(pd.y)),
                   QPoint(DevicePixel(q.x), DevicePixel(q.y)));
        const QRect square(QPoint(DevicePixel(q.x - 3), DevicePixel(q.y - 3)),
                           QPoint(DevicePixel(q.x + 3), DevicePixel(q.y + 3)));
        // A stroked rectangle covers one more pixel than its size: outline and
        // fill together cover the 7 x 7 square.
        p.drawRect(square.adjusted(0, 0, -1, -1));
    };
    // The first key has no curve to its left and the last none to its right, so those handles are
    // left out, just as hitTestControlPoint ignores them. With three keys, key 0 shows its right
    // handle, key 1 both and key 2 its left one.
    if (m_selectedKey != 0)
        if (const CUIControlPoint* left = key->GetLeftControlPoint())
            handle(left);
    if (m_selectedKey != count - 1)
        if (const CUIControlPoint* right = key->GetRightControlPoint())
            handle(right);
}

void CViewArea::drawKeyPoints(QPainter& p)
{
    PenKeeper keep(p);
    if (!m_function)
        return;
    // Null for any other kind of function, whose keys are then never painted in the unlocked
    // colour.
    auto* path = dynamic_cast<C3DFunctionAdapter*>(m_function);
    const CFunctionPointList& keys = m_function->GetPointList();
    for (size_t i = 0; i < keys.size(); ++i) {
        const QPoint d = devicePoint(keys[i]->GetFrame(), keys[i]->GetValue());
        const bool selected = static_cast<int>(i) == m_selectedKey;
        // The guide line is drawn before this key's square, so the square covers it. For key 0 no
        // earlier key has set a pen, and the one the painter had on entry is used.
        if (selected && m_dragged && m_selectionType == kSelectKey && m_tool == SUI_FECommon::kSelect)
            p.drawLine(rect().left(), d.y(), rect().right(), d.y()); // the previous key's pen
        unsigned long colour = kKeyColour;
        if (selected)
            colour = kSelectedKeyColour;
        else if (path && !path->GetLockedInTime(static_cast<short>(i)))
            colour = kUnlockedKeyColour;
        p.setPen(MakePen(colour, 0));
        p.setBrush(COLORREFToQColor(colour));
        // The square between (x - 4, y - 4) and (x + 3, y + 3).
        p.drawRect(QRect(d.x() - 4, d.y() - 4, 6, 6));
    }
}
