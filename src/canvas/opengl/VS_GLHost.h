#pragma once
// Where an OpenGL canvas draws: a toolkit OpenGL context and a pair of
// framebuffer objects. The back framebuffer takes the frame being drawn; the
// front one keeps a copy of the frame last shown, which stands in for a
// window's front buffer (drawing to the front, copying the front into the
// back, and the saved overlay frame all use it). Present() makes the back
// frame the shown one by copying it to the front.
//
// The views wrap their OpenGL widget in a host of their own and register it
// for the widget, so that Create(PL_Window) finds it; VS_GLOffscreenHost
// draws off screen (tests, exports). Every host's context shares with
// VS_GLHost::ShareContext(), so textures cached by one view draw in all.

#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QSurface;
class QSurfaceFormat;

class VS_GLHost {
public:
    virtual ~VS_GLHost();

    // Makes the context current with the back framebuffer bound for reading
    // and drawing; false when that cannot be done.
    virtual bool MakeCurrent() = 0;
    virtual QOpenGLContext* Context() const = 0;
    // Framebuffer object names (0: none).
    virtual unsigned BackFramebuffer() const = 0;
    virtual unsigned FrontFramebuffer() const = 0;
    // The back frame becomes the shown one.
    virtual void Present() = 0;
    virtual QSize Size() const = 0;
    // Grows each time the window is told its frame must be drawn again (a
    // kept copy of an older frame is then stale); hosts without a window
    // stay at 0.
    virtual unsigned long Invalidations() const { return 0; }

    // The host of a view's widget (keyed by the widget's address), registered
    // by the views; null removes it.
    static void Register(const void* widget, VS_GLHost* host);
    static VS_GLHost* ForWidget(const void* widget);

    // The format every canvas context asks for: a compatibility profile,
    // RGBA 8 bits each, depth 24 and stencil 8.
    static QSurfaceFormat Format();
    // The context all canvas contexts share with: the application's global
    // share context when it has one, else one made here on first use. Null
    // when no context can be made.
    static QOpenGLContext* ShareContext();
    // Called before the application object with Qt::AA_ShareOpenGLContexts
    // set: the application then brings up no OpenGL at start-up, and the
    // global share context is made (with the default format) the first time
    // ShareContext() is asked, before the first canvas context. A start
    // page or a canvas on another back end never loads the driver.
    static void DeferGlobalShareContext();
    // A surface on which ShareContext() (or any canvas context) can be made
    // current outside a frame, e.g. to delete textures.
    static QSurface* SpareSurface();
    // Drops what ShareContext() and SpareSurface() made (at exit).
    static void ReleaseShared();
};

// Draws off screen: its own context (shared) on an off-screen surface, with
// back and front framebuffer objects of a fixed size, each with a combined
// depth 24 / stencil 8 attachment.
class VS_GLOffscreenHost : public VS_GLHost {
public:
    explicit VS_GLOffscreenHost(QSize size);
    ~VS_GLOffscreenHost() override;

    // Whether a context and both framebuffers could be made.
    bool IsValid() const { return m_valid; }

    bool MakeCurrent() override;
    QOpenGLContext* Context() const override { return m_context.get(); }
    unsigned BackFramebuffer() const override;
    unsigned FrontFramebuffer() const override;
    void Present() override;
    QSize Size() const override { return m_size; }

private:
    QSize m_size;
    bool m_valid = false;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_back;
    std::unique_ptr<QOpenGLFramebufferObject> m_front;
};
