/*
 * Keeps the table from widgets to the hosts that canvases draw through, the OpenGL objects used in
 * common, and an off-screen host that draws into framebuffer objects. The context to share with is
 * found lazily: the application's global one if set, otherwise one made here on first use once the
 * application object exists. An off-screen host joins that share group, draws into its back
 * framebuffer after MakeCurrent, and copies the colours to its front one in Present. Exit routines
 * delete the common objects with the application object.
 */
#include "canvas/opengl/VS_GLHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <map>

// No public Qt header declares this function, so it is declared by hand and has to match the Qt
// library linked.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {
// The global share context put in place before the application object,
// made on first use; deleted after the last window, as the toolkit deletes
// its own.
QOpenGLContext* s_deferredGlobal = nullptr;
bool s_deferredTried = false;

void DeleteDeferredGlobal()
{
    if (!s_deferredGlobal)
        return;
    // Cleared before the delete, so that globalShareContext() can't return a dangling pointer.
    qt_gl_set_global_share_context(nullptr);
    delete s_deferredGlobal;
    s_deferredGlobal = nullptr;
    s_deferredTried = false;
}

// A local static is built on first use, so registering works even during the start-up of other
// static objects.
std::map<const void*, VS_GLHost*>& Hosts()
{
    static std::map<const void*, VS_GLHost*> hosts;
    return hosts;
}

struct Shared {
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    bool tried = false;
};

// What is made here dies with the application object, while the platform
// that made it still exists.
Shared& TheShared()
{
    static Shared shared;
    static const bool registered = (qAddPostRoutine(&VS_GLHost::ReleaseShared), true);
    (void)registered;
    return shared;
}
} // namespace

VS_GLHost::~VS_GLHost()
{
    // One host may stand under several widgets, so the whole map is searched. Hosts are not owned
    // by the map; this removal keeps ForWidget from returning a deleted one.
    for (auto it = Hosts().begin(); it != Hosts().end();) {
        if (it->second == this)
            it = Hosts().erase(it);
        else
            ++it;
    }
}

void VS_GLHost::Register(const void* widget, VS_GLHost* host)
{
    if (host)
        Hosts()[widget] = host;
    else
        Hosts().erase(widget);
}

VS_GLHost* VS_GLHost::ForWidget(const void* widget)
{
    auto it = Hosts().find(widget);
    return it == Hosts().end() ? nullptr : it->second;
}

QSurfaceFormat VS_GLHost::Format()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    // Eight stencil bits give the canvas eight mask levels, bits 1 << 0 to 1 << 7.
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

QSurface* VS_GLHost::SpareSurface()
{
    Shared& shared = TheShared();
    // Before the application object exists this gives null and records nothing, so a later call
    // can still make the surface.
    if (!shared.surface && qGuiApp) {
        shared.surface = std::make_unique<QOffscreenSurface>();
        shared.surface->setFormat(Format());
        shared.surface->create();
    }
    return shared.surface.get();
}

void VS_GLHost::DeferGlobalShareContext()
{
    if (s_deferredGlobal || qGuiApp)
        return;
    // The application makes no global context of its own when one is set.
    s_deferredGlobal = new QOpenGLContext;
    // The context is only allocated here; creating it needs the platform, so that waits for
    // ShareContext.
    qt_gl_set_global_share_context(s_deferredGlobal);
    qAddPostRoutine(&DeleteDeferredGlobal);
}

QOpenGLContext* VS_GLHost::ShareContext()
{
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) {
        // Only the deferred context is created here, and once: if create() fails, it stays invalid
        // and each later call gives null. A call made before the application object exists leaves
        // s_deferredTried false, so it does not use up the attempt.
        if (global == s_deferredGlobal && !global->isValid() && !s_deferredTried && qGuiApp) {
            s_deferredTried = true;
            global->setScreen(QGuiApplication::primaryScreen());
            global->setFormat(QSurfaceFormat::defaultFormat());
            global->create();
        }
        return global->isValid() ? global : nullptr;
    }
    Shared& shared = TheShared();
    if (!shared.context && !shared.tried && qGuiApp) {
        shared.tried = true;
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(Format());
        if (context->create())
            shared.context = std::move(context);
    }
    return shared.context.get();
}

void VS_GLHost::ReleaseShared()
{
    Shared& shared = TheShared();
    shared.context.reset();
    shared.surface.reset();
    // Lets ShareContext try again under a later application object.
    shared.tried = false;
}

// ---------------------------------------------------------------- off screen

VS_GLOffscreenHost::VS_GLOffscreenHost(QSize size) : m_size(size)
{
    if (!qGuiApp || size.isEmpty())
        return;
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(Format());
    m_surface->create();
    if (!m_surface->isValid())
        return;
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(Format());
    // Sharing takes effect only if set before create(); null simply means no sharing.
    m_context->setShareContext(ShareContext());
    if (!m_context->create() || !m_context->makeCurrent(m_surface.get()))
        return;
    QOpenGLFramebufferObjectFormat fbo;
    // The canvas builds its clipping masks in the stencil buffer, so a colour-only framebuffer
    // would not do.
    fbo.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo.setInternalTextureFormat(0x8058); // GL_RGBA8
    m_back = std::make_unique<QOpenGLFramebufferObject>(size, fbo);
    m_front = std::make_unique<QOpenGLFramebufferObject>(size, fbo);
    m_valid = m_back->isValid() && m_front->isValid();
    if (m_valid) {
        // Both start cleared, as a new window does.
        QOpenGLFunctions* f = m_context->functions();
        for (QOpenGLFramebufferObject* target : {m_front.get(), m_back.get()}) {
            target->bind();
            f->glClearColor(0, 0, 0, 0);
            f->glClearDepthf(1.0f);
            f->glClearStencil(0);
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
    }
    // No context is current after construction, not even one the caller had current before.
    m_context->doneCurrent();
}

VS_GLOffscreenHost::~VS_GLOffscreenHost()
{
    // Framebuffers die with their context current.
    if (m_context && m_surface && m_context->makeCurrent(m_surface.get())) {
        m_back.reset();
        m_front.reset();
        m_context->doneCurrent();
    } else {
        // With no current context the framebuffer objects are let go undeleted, since their
        // destructors need one.
        m_back.release();
        m_front.release();
    }
}

bool VS_GLOffscreenHost::MakeCurrent()
{
    if (!m_valid || !m_context->makeCurrent(m_surface.get()))
        return false;
    // Bound on every call, because drawing may have left another framebuffer bound.
    m_context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_back->handle());
    return true;
}

unsigned VS_GLOffscreenHost::BackFramebuffer() const
{
    return m_back ? m_back->handle() : 0;
}

unsigned VS_GLOffscreenHost::FrontFramebuffer() const
{
    return m_front ? m_front->handle() : 0;
}

void VS_GLOffscreenHost::Present()
{
    // Present does not switch contexts: unless this host's own is current, it does nothing.
    if (!m_valid || QOpenGLContext::currentContext() != m_context.get())
        return;
    QOpenGLExtraFunctions* f = m_context->extraFunctions();
    // Draw and read bindings can differ, so each is saved and put back separately.
    GLint draw = 0, read = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_back->handle());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_front->handle());
    f->glBlitFramebuffer(0, 0, m_size.width(), m_size.height(), 0, 0, m_size.width(), m_size.height(),
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}
