#pragma once
// A screen canvas without a window, for tests and benchmarks: the OpenGL
// canvas on an off-screen host (needs a display: run under Xvfb) or the
// QPainter canvas on an image, white, with its back end's framework made
// current. The framework in place before comes back when it dies.
#include "canvas/VS_Framework.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"
#include "canvas/painter/VS_CanvasCG.h"

#include <QImage>
#include <QSize>

#include <memory>

class OffscreenCanvas {
public:
    enum class Kind { Painter, GL };
    // Leave: for callers that draw without a framework (no gradient shaders).
    enum class Framework { Make, Leave };

    OffscreenCanvas(Kind kind, unsigned width, unsigned height, Framework framework = Framework::Make)
        : m_kind(kind), m_width(width), m_height(height), m_previousFramework(VS_Framework::m_pInst)
    {
        if (kind == Kind::GL) {
            m_host = std::make_unique<VS_GLOffscreenHost>(QSize(int(width), int(height)));
            if (!m_host->IsValid())
                return;
            auto gl = std::make_unique<VS_CanvasGLQt>();
            gl->Create(m_host.get());
            gl->SetWindowPos(0, 0, width, height);
            gl->Current();
            if (framework == Framework::Make)
                VS_Framework::CreateOpenGLFramework();
            m_canvas = std::move(gl);
        } else {
            auto cg = std::make_unique<VS_CanvasCG>(width, height, false);
            cg->Create(width, height, 32);
            if (framework == Framework::Make)
                VS_Framework::CreateCoreGraphicsFramework();
            m_canvas = std::move(cg);
        }
        m_canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
    }
    ~OffscreenCanvas()
    {
        m_canvas.reset(); // its textures go while the context is alive
        m_host.reset();
        VS_Framework::m_pInst = m_previousFramework;
    }
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // False when no OpenGL context can be made here.
    bool Valid() const { return m_canvas != nullptr; }
    VS_Canvas* canvas() const { return m_canvas.get(); }
    Kind kind() const { return m_kind; }

    // Pixel (x, y) counted from the top (the OpenGL canvas reads bottom up).
    VS_RGBA At(unsigned x, unsigned y) const
    {
        return m_kind == Kind::GL ? m_canvas->GetPixel(x, m_height - 1 - y) : m_canvas->GetPixel(x, y);
    }
    QImage Image() const
    {
        QImage image(int(m_width), int(m_height), QImage::Format_RGB32);
        for (unsigned y = 0; y < m_height; ++y)
            for (unsigned x = 0; x < m_width; ++x) {
                const VS_RGBA c = At(x, y);
                image.setPixel(int(x), int(y), qRgb(c.red, c.green, c.blue));
            }
        return image;
    }

private:
    Kind m_kind;
    unsigned m_width, m_height;
    VS_Framework* m_previousFramework;
    std::unique_ptr<VS_GLOffscreenHost> m_host;
    std::unique_ptr<VS_Canvas> m_canvas;
};
