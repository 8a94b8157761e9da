// What the canvas windows give the application shell when the library loads:
// the choice of canvas widget and the windows themselves, and the window
// access of the platform layer (what the QPainter back end paints on).
#include "app/shell/VZS_ComponentFactory.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_KeptFrameRegion.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/host/CScrollDrawView.h"

#include <QCursor>
#include <QWidget>

namespace {

// A window of the platform layer is a widget.
// The raster canvas widget is painted through the frame it keeps.
class WidgetWindowAdapter : public PL_WindowAdapter, public PL_KeptFrameRegion {
public:
    QPaintDevice* PaintDevice(QWidget* widget) const override
    {
        if (auto* canvas = qobject_cast<VZSCanvasWidget*>(widget))
            return canvas->FrameDevice();
        return widget;
    }
    QSize Size(QWidget* widget) const override { return widget ? widget->size() : QSize(); }
    // A canvas widget of either back end only shows its kept frame at a
    // plain paint: an invalidated window must have its view draw again.
    void Update(QWidget* widget) const override
    {
        if (auto* canvas = dynamic_cast<VZSCanvasImplementation*>(widget))
            canvas->Update();
        else if (widget)
            widget->update();
    }
    QPaintDevice* KeptFrame(QWidget* widget) const override
    {
        auto* canvas = qobject_cast<VZSCanvasWidget*>(widget);
        return canvas ? canvas->KeptFrame() : nullptr;
    }
    void ShowKeptFrame(QWidget* widget) const override
    {
        if (widget)
            widget->update();
    }
    void ShowKeptFrameRect(QWidget* widget, const QRect& drawn) const override
    {
        if (!widget)
            return;
        const qreal ratio = widget->devicePixelRatioF();
        const QRectF logical(drawn.x() / ratio, drawn.y() / ratio, drawn.width() / ratio, drawn.height() / ratio);
        widget->update(logical.toAlignedRect());
    }
    QPoint MouseLocation(QWidget* widget) const override
    {
        return widget ? widget->mapFromGlobal(QCursor::pos()) : QPoint();
    }
};

struct HostWindowComponents {
    HostWindowComponents()
    {
        if (!PL_Window::GetAdapter())
            PL_Window::SetAdapter(&m_adapter);
        VZS_ComponentFactory::CanvasWindows windows;
        windows.setUseOpenGL = [](bool on) { CScrollDrawView::s_useOpenGL = on; };
        windows.create = [](QWidget* parent, const char* name) -> CScrollDrawViewInterface* {
            return new CScrollDrawView(parent, name);
        };
        VZS_ComponentFactory::Instance().canvasWindows = windows;
        // The canvases' format and what the driver grants of it, recorded in
        // the preferences before the first canvas draws (the brush asks it),
        // when the first canvas is made: a start page loads no driver.
        VZS_ComponentFactory::SharedGLContext gl;
        gl.create = [] {
            VZSCanvasGL::CommonContextGLCreateAtFirstCanvas();
            return true;
        };
        gl.destroy = [] { VZSCanvasGL::CommonContextGLDestroy(); };
        VZS_ComponentFactory::Instance().sharedGLContext = gl;
    }
    ~HostWindowComponents()
    {
        if (PL_Window::GetAdapter() == &m_adapter)
            PL_Window::SetAdapter(nullptr);
    }
    WidgetWindowAdapter m_adapter;
};

const HostWindowComponents g_hostWindowComponents;

} // namespace
