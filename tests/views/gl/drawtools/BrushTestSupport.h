#pragma once
// What the brush and eraser window tests share: the editor window with the
// brush rows in the tool table, pens in device pixels, mouse and tablet
// strokes, ink read back from frames, and cairo's stroke of a pointer path.
#include "support/EditorFixture.h"
#include "views/DrawingEditSupport.h"

#include "canvas/opengl/VS_CanvasGL.h"
#include "drawtools/brush/DT_BrushSelectionTool.h"
#include "drawtools/brush/DT_BrushTool.h"

#include "render/CCanvas.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <private/qguiapplication_p.h>

#include <cairo.h>

#include <cmath>
#include <vector>

namespace brushtest {

// The palette's fixed "DefaultColor" (178, 24, 17).
inline const CM_ColorId_t kInk = CM_ColorId_t(2);

inline bool IsInk(QRgb c) { return qGreen(c) < 100 && qRed(c) > 120; }

// Pen sizes given in device pixels of the view.
inline CPenStyle Pen(const CGraphicOps& ops, double minPixels, double maxPixels, bool pressure, unsigned smoothing)
{
    CPenStyle pen;
    pen.SetMinSize(unsigned(std::lround(ops.DeviceToModel(minPixels))));
    pen.SetMaxSize(unsigned(std::lround(ops.DeviceToModel(maxPixels))));
    pen.SetPressure(pressure);
    pen.SetSmoothing(smoothing);
    pen.SetColorID(kInk);
    return pen;
}

inline DT_VectorToolContext& VectorContext(EditorFixture& editor)
{
    return *dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
}

inline CGraphicOps& ViewOps(EditorFixture& editor) { return *VectorContext(editor).GetGrOps(); }

// The tool selected and given the pen.
template <class Tool>
Tool* Use(EditorFixture& editor, DT_DrawingToolManager::ToolEnum id, const CPenStyle& pen)
{
    editor.DrawingTools().SelectTool(id);
    auto* tool = dynamic_cast<Tool*>(editor.DrawingTools().GetDrawingTool());
    if (tool) {
        tool->GetCurrentToolContext()->SetPenStyle(pen);
        tool->SetToolContext();
    }
    return tool;
}

inline void MouseStroke(QWidget* canvas, const std::vector<QPoint>& path)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, path.front());
    for (size_t i = 1; i < path.size(); ++i)
        QTest::mouseMove(canvas, path[i]);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, path.back());
}

// What the canvas shows now, without asking the view to draw again.
inline QImage Shown(QWidget* canvas)
{
    if (auto* gl = qobject_cast<QOpenGLWidget*>(canvas))
        return gl->grabFramebuffer();
    return canvas->grab().toImage();
}

// Cairo's stroke of the path at a width with round caps and joins, in ink on
// white, at the frame's size.
inline QImage CairoStroke(QSize size, const std::vector<QPoint>& path, double width)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 178 / 255.0, 24 / 255.0, 17 / 255.0);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, path.front().x(), path.front().y());
    for (size_t i = 1; i < path.size(); ++i)
        cairo_line_to(cr, path[i].x(), path[i].y());
    if (path.size() == 1)
        cairo_line_to(cr, path.front().x(), path.front().y());
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return image;
}

// Intersection over union of the ink of two frames of one size.
inline double InkIoU(const QImage& a, const QImage& b)
{
    long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool ia = IsInk(a.pixel(x, y)), ib = IsInk(b.pixel(x, y));
            both += ia && ib;
            either += ia || ib;
        }
    return either ? double(both) / double(either) : 0.0;
}

inline int InkCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsInk(image.pixel(x, y));
    return n;
}

// Ink pixels in one column of the frame.
inline int InkInColumn(const QImage& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += IsInk(image.pixel(x, y));
    return n;
}

// Tablet samples handed to the toolkit where the window system would.
class Tablet {
public:
    Tablet()
    {
        static QPointingDevice* s_pen = new QPointingDevice(
            "brush pen", 9101, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2, QString(),
            QPointingDeviceUniqueId::fromNumericId(177));
        static QPointingDevice* s_eraser = new QPointingDevice(
            "brush pen eraser", 9102, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2, QString(),
            QPointingDeviceUniqueId::fromNumericId(178));
        static const bool s_registered = [] {
            QWindowSystemInterface::registerInputDevice(s_pen);
            QWindowSystemInterface::registerInputDevice(s_eraser);
            return true;
        }();
        (void)s_registered;
        pen = s_pen;
        eraser = s_eraser;
        QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
    }
    ~Tablet()
    {
        QGuiApplicationPrivate::mouse_buttons = Qt::NoButton;
        QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(true);
    }
    void Sample(QWidget* canvas, const QPointingDevice* device, QPoint p, qreal pressure, Qt::MouseButtons buttons)
    {
        QWidget* top = canvas->window();
        const QPoint inWindow = canvas->mapTo(top, p);
        QWindowSystemInterface::handleTabletEvent(top->windowHandle(), ++Timestamp(), device, QPointF(inWindow),
                                                  QPointF(canvas->mapToGlobal(p)), buttons, pressure, 0, 0, 0, 0, 0);
        Drain();
    }
    // Press, moves and release; pressures per point, the release at 0.
    void Stroke(QWidget* canvas, const QPointingDevice* device, const std::vector<QPoint>& path,
                const std::vector<qreal>& pressures)
    {
        for (size_t i = 0; i < path.size(); ++i)
            Sample(canvas, device, path[i], pressures[i], Qt::LeftButton);
        Sample(canvas, device, path.back(), 0.0, Qt::NoButton);
    }
    static void Drain()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    const QPointingDevice* pen = nullptr;
    const QPointingDevice* eraser = nullptr;

private:
    // Rising across every tablet of the program.
    static ulong& Timestamp()
    {
        static ulong t = 5000;
        return t;
    }
};

// What the canvas last drew, read from its back frame before any paint of
// the widget (a paint after an invalidation would draw the view anew).
inline QImage BackFrame(EditorFixture& editor)
{
    auto* canvas = dynamic_cast<VS_CanvasGL*>(VectorContext(editor).GetCanvas()->GetCanvas());
    if (!canvas)
        return QImage();
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    canvas->GetWindowPos(x, y, w, h);
    QImage image(int(w), int(h), QImage::Format_RGBA8888);
    canvas->GetBuffer(0, 0, w, h, true, image.bits());
    return image.mirrored().convertToFormat(QImage::Format_ARGB32);
}

} // namespace brushtest
