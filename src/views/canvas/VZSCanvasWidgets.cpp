#include "views/canvas/VZSCanvasWidgets.h"

#include "canvas/opengl/VS_GLHost.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/settings/PR_Preferences.h"
#include "views/canvas/CCanvasView.h"

#include <QOffscreenSurface>
#include <QPaintEvent>
#include <QPainter>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLTextureBlitter>
#include <QSurfaceFormat>

CCanvasViewInterface* VZSCanvasImplementation::GetCanvasView() const
{
    return qobject_cast<CCanvasView*>(delegate.data());
}

namespace {

// Set at start-up when the driver renders in software (Mesa's llvmpipe,
// softpipe, swrast): its multisampled canvases showed no live strokes, so
// canvases there ask no samples whatever the preference says.
bool s_softwareRenderer = false;
// The start-up probe waits for the first canvas.
bool s_probeAtFirstCanvas = false;

bool IsSoftwareRenderer(const QByteArray& renderer)
{
    const QByteArray name = renderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
           name.contains("software rasterizer");
}

void PaintDelegate(QObject* delegate)
{
    if (auto* view = qobject_cast<CCanvasView*>(delegate))
        view->HandlePaintEvent();
}

} // namespace

// What the OpenGL canvas back end draws through for this widget: the
// widget's own framebuffer is the back one, the kept frame the front one.
class VZSCanvasGL::Host : public VS_GLHost {
public:
    explicit Host(VZSCanvasGL* widget) : m_widget(widget) {}
    bool MakeCurrent() override
    {
        if (!m_widget->context())
            return false;
        m_widget->makeCurrent();
        // Whatever the canvas does next may change the widget's frame: the
        // shown one is copied out first if it was not yet.
        m_widget->settleKeptFrame();
        m_widget->context()->extraFunctions()->glBindFramebuffer(GL_FRAMEBUFFER, BackFramebuffer());
        return true;
    }
    QOpenGLContext* Context() const override { return m_widget->context(); }
    unsigned BackFramebuffer() const override { return m_widget->defaultFramebufferObject(); }
    unsigned FrontFramebuffer() const override
    {
        m_widget->settleKeptFrame();
        return m_widget->m_kept ? m_widget->m_kept->handle() : 0;
    }
    void Present() override { m_widget->Present(); }
    QSize Size() const override { return m_widget->size() * m_widget->devicePixelRatio(); }
    unsigned long Invalidations() const override { return m_widget->m_invalidations; }

private:
    VZSCanvasGL* m_widget;
};

QSurfaceFormat VZSCanvasGL::CanvasFormat()
{
    QSurfaceFormat format = VS_GLHost::Format();
    format.setAlphaBufferSize(8);
    format.setStencilBufferSize(8);
    format.setDepthBufferSize(24);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    const int fsaa = PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String("OpenGLFSAA"), 0);
    format.setSamples(fsaa == 1 && !s_softwareRenderer ? 4 : 0);
    return format;
}

bool VZSCanvasGL::CommonContextGLCreate()
{
    const QSurfaceFormat format = CanvasFormat();
    // A context made with the canvas format tells what the driver grants.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext probe;
    probe.setFormat(format);
    probe.setShareContext(VS_GLHost::ShareContext());
    const bool made = probe.create() && probe.makeCurrent(&surface);
    bool granted = false;
    if (made) {
        GLint samples = 0;
        probe.functions()->glGetIntegerv(GL_SAMPLES, &samples);
        granted = probe.format().samples() > 1 || samples > 1;
        s_softwareRenderer = IsSoftwareRenderer(
            QByteArray(reinterpret_cast<const char*>(probe.functions()->glGetString(GL_RENDERER))));
        probe.doneCurrent();
        if (s_softwareRenderer)
            granted = false;
    }
    if (PR_Preferences* prefs = PR_Preferences::GetInstance())
        prefs->SetStartupFullScreenAntiAliasing(granted);
    return made;
}

void VZSCanvasGL::CommonContextGLCreateAtFirstCanvas()
{
    s_probeAtFirstCanvas = true;
}

void VZSCanvasGL::CommonContextGLDestroy()
{
    VS_GLHost::ReleaseShared();
}

VZSCanvasGL::VZSCanvasGL(QWidget* parent) : QOpenGLWidget(parent), m_host(std::make_unique<Host>(this))
{
    if (s_probeAtFirstCanvas) {
        s_probeAtFirstCanvas = false;
        CommonContextGLCreate();
    }
    // The global share context exists before the window's own contexts do.
    VS_GLHost::ShareContext();
    setFormat(CanvasFormat());
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TabletTracking);
    VS_GLHost::Register(this, m_host.get());
}

VZSCanvasGL::~VZSCanvasGL()
{
    VS_GLHost::Register(this, nullptr);
    if (context()) {
        makeCurrent();
        m_kept.reset();
        if (m_blitter)
            m_blitter->destroy();
        m_blitter.reset();
        doneCurrent();
    }
}

void VZSCanvasGL::Update()
{
    m_invalid = true;
    ++m_invalidations;
    update();
}

void VZSCanvasGL::Repaint()
{
    m_invalid = true;
    ++m_invalidations;
    repaint();
}

void VZSCanvasGL::GetDelegate(QObject** delegateOut)
{
    if (delegateOut)
        *delegateOut = delegate.data();
}

void VZSCanvasGL::initializeGL()
{
    m_blitter = std::make_unique<QOpenGLTextureBlitter>();
    m_blitter->create();
    m_invalid = true;
    m_keptLags = false;
    ++m_invalidations;
}

void VZSCanvasGL::resizeGL(int, int)
{
    m_kept.reset();
    m_keptLags = false;
    m_invalid = true;
    ++m_invalidations;
}

void VZSCanvasGL::Present()
{
    if (!context())
        return;
    // The widget's framebuffer keeps its content between paints: until
    // the canvas touches it again it is the kept frame, and the copy waits.
    m_keptLags = true;
    update();
}

void VZSCanvasGL::settleKeptFrame()
{
    if (!m_keptLags || !context() || QOpenGLContext::currentContext() != context())
        return;
    m_keptLags = false;
    keepFrame();
}

void VZSCanvasGL::keepFrame()
{
    const QSize size = this->size() * devicePixelRatio();
    QOpenGLExtraFunctions* f = context()->extraFunctions();
    GLint read = 0, draw = 0;
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    if (!m_kept || m_kept->size() != size)
        m_kept = std::make_unique<QOpenGLFramebufferObject>(size);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, defaultFramebufferObject());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_kept->handle());
    f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

void VZSCanvasGL::paintGL()
{
    QOpenGLFunctions* f = context()->functions();
    // The framebuffer still holds the frame last presented: nothing to put back.
    if (!m_invalid && m_keptLags)
        return;
    if (m_invalid || !m_kept) {
        if (!delegate)
            return;
        ++m_viewPaints;
        PaintDelegate(delegate);
        m_invalid = false;
        m_keptLags = true;
        return;
    }
    // Only the kept frame: what a tool drew since is part of it.
    f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    const QSize size = this->size() * devicePixelRatio();
    f->glViewport(0, 0, size.width(), size.height());
    f->glDisable(GL_BLEND);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_STENCIL_TEST);
    m_blitter->bind();
    m_blitter->blit(m_kept->texture(), QMatrix4x4(), QOpenGLTextureBlitter::OriginBottomLeft);
    m_blitter->release();
}

VZSCanvasWidget::VZSCanvasWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TabletTracking);
}

void VZSCanvasWidget::GetDelegate(QObject** delegateOut)
{
    if (delegateOut)
        *delegateOut = delegate.data();
}

void VZSCanvasWidget::Update()
{
    m_invalid = true;
    update();
}

void VZSCanvasWidget::Repaint()
{
    m_invalid = true;
    repaint();
}

QPaintDevice* VZSCanvasWidget::FrameDevice()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = this->size() * ratio;
    if (m_kept.size() != size) {
        m_kept = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_kept.setDevicePixelRatio(ratio);
        m_kept.fill(Qt::white);
        m_invalid = true;
    }
    return &m_kept;
}

QPaintDevice* VZSCanvasWidget::KeptFrame()
{
    if (m_invalid || m_kept.isNull() || m_kept.size() != size() * devicePixelRatioF())
        return nullptr;
    return &m_kept;
}

void VZSCanvasWidget::paintEvent(QPaintEvent* event)
{
    if (!delegate)
        return;
    FrameDevice();
    if (m_invalid) {
        ++m_viewPaints;
        {
            SetCurrentCGContext guard(this);
            PaintDelegate(delegate);
        }
        m_invalid = false;
    }
    // Only the part asked for: a tool's live stroke asks for what it drew.
    const QRect shown = event ? event->rect() & rect() : rect();
    const qreal ratio = m_kept.devicePixelRatio();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(shown), m_kept,
                      QRectF(shown.x() * ratio, shown.y() * ratio, shown.width() * ratio, shown.height() * ratio));
    m_shownRect = shown;
}
