/*
 * Keeps selection bands, lassos and the text bar in a transparent image that a child widget paints
 * over the canvas. The draw and erase calls change only that image and then ask the child to show
 * it, so the view below is not rendered again. Whether the image is null decides the path: with an
 * image, marks go into it in widget pixels; without one, they are converted to model coordinates
 * and drawn through the view's canvas. Image and child are made together and dropped together. On
 * the image path nothing disappears by itself, so a caller moving a band erases the old rectangle
 * before drawing the new one.
 */
#include "views/overlay/DT_OverlayWindow.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// The child laid over the canvas widget: shows the marks image, lets every
// mouse event through to the canvas and paints no background of its own.
class DT_OverlaySurface : public QWidget {
public:
    // The surface keeps a pointer to its owner's image, not a copy, so marks drawn later show at
    // the next paint. The image object has to outlive the surface, though its contents may be
    // replaced or set to null.
    DT_OverlaySurface(QWidget* parent, const QImage* marks) : QWidget(parent), m_marks(marks)
    {
        setObjectName(QStringLiteral("DT_OverlaySurface"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_marks || m_marks->isNull())
            return;
        QPainter painter(this);
        const QRect area = event->rect();
        // The same rectangle is used as source and target, so image pixel (x, y) lands on widget
        // pixel (x, y) and only the exposed part is copied.
        painter.drawImage(area, *m_marks, area);
    }

private:
    const QImage* m_marks;
};

// Canvas primitives take model coordinates while callers pass widget pixels, so each point of the
// canvas path goes through here.
QPointF modelPoint(const CGraphicOps& ops, int x, int y)
{
    GR_Point2d out;
    ops.DeviceToModel(UT_Point(x, y), out);
    return QPointF(out.x, out.y);
}

VS_Vector vertex(const QPointF& p)
{
    return VS_Vector(float(p.x()), float(p.y()), 0.0f);
}

VS_RGBA rgba(const QColor& c)
{
    return VS_RGBA(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(c.alpha()));
}

const QColor kBandStroke = QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.6f);

} // namespace

DT_OverlayWindow::DT_OverlayWindow(QWidget* canvasWidget) : QObject(canvasWidget), m_widget(canvasWidget)
{
    if (UseNativeOverlay())
        CreateOverlayWindow();
}

DT_OverlayWindow::~DT_OverlayWindow()
{
    DestroyOverlayWindow();
}

bool DT_OverlayWindow::UseNativeOverlay()
{
    return true;
}

QWidget* DT_OverlayWindow::GetOverlayWidget() const
{
    return m_overlay.data();
}

void DT_OverlayWindow::CreateOverlayWindow()
{
    if (!m_widget)
        return;
    DestroyOverlayWindow();
    const QSize size = m_widget->size();
    // A QImage of zero width or height is null, which would read as having no drawing context. A
    // canvas that has no size yet therefore gets an image of at least 1 x 1.
    m_marks = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_marks.fill(Qt::transparent);
    m_fill = QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.22f);
    auto* surface = new DT_OverlaySurface(m_widget, &m_marks);
    surface->setGeometry(QRect(QPoint(0, 0), size));
    surface->raise();
    surface->show();
    m_overlay = surface;
}

// Marks are lost when the overlay is replaced, since the new image starts fully transparent. With
// a matching size the call returns early and the marks stay.
void DT_OverlayWindow::RecreateOverlayWindow()
{
    if (!m_widget)
        return;
    // A move alone needs nothing: the child moves with the canvas.
    if (m_overlay && m_overlay->size() == m_widget->size() && m_marks.size() == m_widget->size())
        return;
    DestroyOverlayWindow();
    CreateOverlayWindow();
}

// Does nothing without an image, so it can be called repeatedly, as CreateOverlayWindow and the
// destructor do.
void DT_OverlayWindow::DestroyOverlayWindow()
{
    if (m_marks.isNull())
        return;
    m_marks = QImage();
    // Visibility has to be read before the delete; afterwards there is no child left to ask, and
    // the repaint below would be skipped.
    const bool shown = m_overlay && m_overlay->isVisible();
    delete m_overlay.data();
    m_overlay = nullptr;
    // What the child painted stays in the window's backing store until a
    // widget paints there again, and an OpenGL canvas is composed from its
    // texture without repainting that store: the marks would outlive the
    // child. The window (no texture widget) repaints the canvas's area.
    if (shown && m_widget) {
        QWidget* top = m_widget->window();
        top->update(QRect(m_widget->mapTo(top, QPoint(0, 0)), m_widget->size()));
    }
}

// With flush the child paints before the call returns; otherwise Qt schedules the paint and may
// join several requests into one.
void DT_OverlayWindow::flushNow(bool flush)
{
    if (!m_overlay)
        return;
    if (flush)
        m_overlay->repaint();
    else
        m_overlay->update();
}

// Alpha 50 of 255 is about 0.2, so the drawing stays visible through the band.
QColor DT_OverlayWindow::BandFillColour() const
{
    QColor c = (m_widget ? m_widget->palette() : QPalette()).color(QPalette::Active, QPalette::Highlight).darker(120);
    c.setAlpha(50);
    return c;
}

QColor DT_OverlayWindow::BandOutlineColour() const
{
    QColor c = (m_widget ? m_widget->palette() : QPalette()).color(QPalette::Active, QPalette::Highlight);
    c.setAlpha(255);
    return c;
}

QColor DT_OverlayWindow::LassoColour() const
{
    QColor c = (m_widget ? m_widget->palette() : QPalette()).color(QPalette::Active, QPalette::Highlight).lighter(120);
    c.setAlpha(255);
    return c;
}

// The image path adds to what is there: a second band drawn without erasing the first leaves both,
// and the translucent fill gets denser where they overlap.
void DT_OverlayWindow::DrawSelectRect(const CGraphicOps& ops, int x0, int y0, int x1, int y1, bool flush)
{
    if (HasDrawingContext()) {
        QPainter painter(&m_marks);
        painter.setPen(QPen(kBandStroke, 1.0));
        painter.setBrush(m_fill);
        painter.drawRect(QRect(x0, y0, x1 - x0, y1 - y0));
        painter.end();
        flushNow(flush);
        return;
    }
    // Canvas path: over the saved frame, so the previous band disappears.
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !canvas->RestoreOverlay() || !canvas->BeginDraw(true, false, false))
        return;
    const QPointF tl = modelPoint(ops, x0, y0), bl = modelPoint(ops, x0, y1);
    const QPointF tr = modelPoint(ops, x1, y0), br = modelPoint(ops, x1, y1);
    canvas->AddColor(rgba(BandFillColour()));
    canvas->BeginTriangleStrip();
    // A strip takes its corners in zigzag order: tl, bl, tr and then bl, tr, br make the two
    // triangles that cover the rectangle.
    for (const QPointF& p : {tl, bl, tr, br})
        canvas->AddVertice(vertex(p));
    canvas->EndObject();
    canvas->AddColor(rgba(BandOutlineColour()));
    canvas->BeginPolyline();
    // The first corner is repeated because a polyline does not close itself.
    for (const QPointF& p : {tl, tr, br, bl, tl})
        canvas->AddVertice(vertex(p));
    canvas->EndObject();
    canvas->EndDraw(true);
}

void DT_OverlayWindow::EraseSelectRect(const CGraphicOps&, int x0, int y0, int x1, int y1, bool flush)
{
    // The canvas path has nothing to erase: its next draw restores the frame.
    if (!HasDrawingContext())
        return;
    // The rectangle (x0, y0, x1 - x0, y1 - y0) normalised, grown by one
    // pixel on every side: that takes the whole outline.
    const QRect grown(std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::abs(x1 - x0) + 2, std::abs(y1 - y0) + 2);
    // A band from x 10 to 20 clears columns 9 to 20. Column 20 has to be included, because
    // drawRect with a one-pixel pen puts the right edge at x plus width.
    QPainter painter(&m_marks);
    // Under the default mode, painting with a transparent colour changes nothing; Clear mode sets
    // the pixels themselves to transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(grown, Qt::transparent);
    painter.end();
    flushNow(flush);
}

void DT_OverlayWindow::DrawLassoPath(const CGraphicOps& ops, const std::vector<UT_Point>& points, int count,
                                     bool flush)
{
    const int size = int(points.size());
    if (size < 2 || count <= 0)
        return;
    // Ten points with count 3 give start 6, so points 6 to 9 are joined by three segments. A count
    // above size - 1 is cut to that, which makes start 0 and draws the whole path.
    count = std::min(count, size - 1);
    const int start = size - count - 1;
    if (HasDrawingContext()) {
        QPainterPath path(QPointF(points[start].x, points[start].y));
        for (int i = start + 1; i < size; ++i)
            path.lineTo(points[i].x, points[i].y);
        QPainter painter(&m_marks);
        painter.setPen(QPen(kBandStroke, 1.0));
        // A brush would fill the open path as if its ends were joined.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.end();
        flushNow(flush);
        return;
    }
    // Canvas path: no restore, the earlier segments stay on the frame.
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !canvas->BeginDraw(true, false, false))
        return;
    canvas->AddColor(rgba(LassoColour()));
    canvas->BeginPolyline();
    for (int i = start; i < size; ++i)
        canvas->AddVertice(vertex(modelPoint(ops, points[i].x, points[i].y)));
    canvas->EndObject();
    canvas->EndDraw(true);
}

void DT_OverlayWindow::DrawTextCursor(const CGraphicOps& ops, const UT_Point& from, const UT_Point& to)
{
    if (HasDrawingContext()) {
        // The text tool may run right after a resize.
        RecreateOverlayWindow();
        // The painter is opened only after the overlay has been brought to size, because that step
        // may replace the image it paints on.
        QPainter painter(&m_marks);
        painter.setPen(QPen(QColor(0, 0, 0, 255), 1.0));
        painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        painter.end();
        flushNow(true);
        return;
    }
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !canvas->RestoreOverlay() || !canvas->BeginDraw(true, false, false))
        return;
    canvas->SetLineWidth(1.0f);
    canvas->AddColor(VS_RGBA(0, 0, 0, 255));
    canvas->BeginLineList();
    canvas->AddVertice(vertex(modelPoint(ops, from.x, from.y)));
    canvas->AddVertice(vertex(modelPoint(ops, to.x, to.y)));
    canvas->EndObject();
    canvas->EndDraw(true);
}

void DT_OverlayWindow::EraseTextCursor(const CGraphicOps&, const UT_Point&, const UT_Point&)
{
    if (!HasDrawingContext())
        return;
    RecreateOverlayWindow();
    // The whole image is wiped, not just the bar, so a band or lasso still in it goes too.
    m_marks.fill(Qt::transparent);
    flushNow(true);
}

void DT_OverlayWindow::Clear() {}

void DT_OverlayWindow::OnCursorDestroyed(QObject*) {}
