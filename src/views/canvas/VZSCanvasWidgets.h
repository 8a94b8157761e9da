#pragma once
// The widgets the editing views draw in. They hold no logic: painting goes
// to the delegate (the canvas view), every other event reaches it through
// the event filter the host installs. The OpenGL widget shares one context
// with every other canvas (textures made in one view draw in all) and keeps
// the last frame: a paint only blits it unless the view was invalidated, so
// a tool that drew straight into the widget between paints is not undone.

#include "app/editors/VZS_EditorInterfaces.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWidget>

#include <memory>

class QOpenGLFramebufferObject;
class QOpenGLTextureBlitter;

class VZSCanvasImplementation : public VZSCanvasImplementationInterface {
public:
    ~VZSCanvasImplementation() override = default;
    virtual void createTabletPlugin() {}
    virtual QWidget* GetWidget() = 0;
    // Invalidate and schedule a repaint / repaint at once.
    virtual void Update() = 0;
    virtual void MakeCurrent() = 0;
    virtual void Repaint() = 0;
    CCanvasViewInterface* GetCanvasView() const override;

    // The canvas view that paints the widget; null paints nothing.
    QPointer<QObject> delegate;
};

class VZSCanvasGL : public QOpenGLWidget, public VZSCanvasImplementation {
    Q_OBJECT
public:
    explicit VZSCanvasGL(QWidget* parent = nullptr);
    ~VZSCanvasGL() override;

    QWidget* GetWidget() override { return this; }
    void Update() override;
    void MakeCurrent() override { makeCurrent(); }
    void Repaint() override;
    // The frame last drawn becomes the kept one and the widget shows it at
    // the next paint without asking the view (a tool drew into the widget).
    void Present();
    // How often the view was asked to paint (tests and benchmarks).
    int ViewPaintCount() const { return m_viewPaints; }
    // How often the frame was invalidated (a repaint of the view asked).
    unsigned long Invalidations() const { return m_invalidations; }

    // The format every canvas widget asks for (4 samples when "OpenGLFSAA"
    // is 1). The toolkit's default stays the one the program set before the
    // application object made the global context every canvas shares.
    static QSurfaceFormat CanvasFormat();
    // Start-up: brings the driver up and records in the preferences whether
    // multisampling was really granted.
    static bool CommonContextGLCreate();
    // Start-up on the OpenGL back end: CommonContextGLCreate() runs when the
    // first canvas widget is made, so a start page loads no driver.
    static void CommonContextGLCreateAtFirstCanvas();
    static void CommonContextGLDestroy();

public slots:
    void GetDelegate(QObject** delegateOut);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent*) override {}
    void hideEvent(QHideEvent*) override {}
    void focusInEvent(QFocusEvent*) override {}
    void enterEvent(QEnterEvent*) override {}

private:
    // Copies the widget's framebuffer into the kept frame.
    void keepFrame();
    // Takes the copy a presented frame still owes (the context current).
    void settleKeptFrame();
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<QOpenGLFramebufferObject> m_kept;
    std::unique_ptr<QOpenGLTextureBlitter> m_blitter;
    bool m_invalid = true;
    // The kept frame is the widget's framebuffer as it stands, not yet
    // copied: the frame was presented and nothing has drawn since.
    bool m_keptLags = false;
    int m_viewPaints = 0;
    unsigned long m_invalidations = 0;
};

// The raster widget of the QPainter back end. Like the OpenGL widget it keeps
// the last frame the view drew: a paint only shows it unless the view was
// invalidated, and a tool may draw on it between paints.
class VZSCanvasWidget : public QWidget, public VZSCanvasImplementation {
    Q_OBJECT
public:
    explicit VZSCanvasWidget(QWidget* parent = nullptr);

    QWidget* GetWidget() override { return this; }
    void Update() override;
    void MakeCurrent() override {}
    void Repaint() override;
    // What the view paints on: the kept frame, at the widget's size.
    QPaintDevice* FrameDevice();
    // The kept frame while it is up to date, else null.
    QPaintDevice* KeptFrame();
    // How often the view was asked to paint (tests and benchmarks).
    int ViewPaintCount() const { return m_viewPaints; }
    // The part of the kept frame the last paint showed (tests).
    QRect LastShownRect() const { return m_shownRect; }

public slots:
    void GetDelegate(QObject** delegateOut);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override {}
    void hideEvent(QHideEvent*) override {}
    void focusInEvent(QFocusEvent*) override {}
    void enterEvent(QEnterEvent*) override {}

private:
    QImage m_kept;
    bool m_invalid = true;
    int m_viewPaints = 0;
    QRect m_shownRect;
};
