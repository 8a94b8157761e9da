// The global OpenGL share context made when the first canvas asks it, as the
// program sets it up: no driver is loaded before that, and canvases in two
// windows still share textures. A program of its own: its application object
// is made the program's way.
#include "views/gl/CanvasTestSupport.h"

#include "canvas/opengl/VS_GLHost.h"
#include "core/settings/PR_Preferences.h"

#include <QApplication>
#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(VS_GLHost::Format());
    VS_GLHost::DeferGlobalShareContext();
    return new QApplication(argc, argv);
}

namespace {

// Whether an OpenGL driver (Mesa's GLX side or a DRI driver) is mapped.
bool DriverLoaded()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = maps.readAll();
    return text.contains("libGLX_mesa") || text.contains("_dri.so") || text.contains("libgallium");
}

TEST(StartupShareContext, NoDriverUntilTheFirstCanvasAndTwoWindowsShareTextures)
{
    // What start-up does on the OpenGL back end before any canvas exists.
    VZSCanvasGL::CommonContextGLCreateAtFirstCanvas();
    QWidget page;
    page.resize(200, 100);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DriverLoaded());
    ASSERT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_FALSE(QOpenGLContext::globalShareContext()->isValid());

    CanvasWindow first;
    EXPECT_TRUE(DriverLoaded());
    ASSERT_NE(VS_GLHost::ShareContext(), nullptr);
    EXPECT_EQ(VS_GLHost::ShareContext(), QOpenGLContext::globalShareContext());
    CanvasWindow second;
    ASSERT_TRUE(first.canvas->context() && second.canvas->context());
    EXPECT_TRUE(QOpenGLContext::areSharing(first.canvas->context(), second.canvas->context()));
    EXPECT_TRUE(QOpenGLContext::areSharing(first.canvas->context(), QOpenGLContext::globalShareContext()));

    // A texture made in one window's canvas is read back in the other's.
    first.canvas->makeCurrent();
    QOpenGLExtraFunctions* f = first.canvas->context()->extraFunctions();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    const uint32_t blue = 0xffff0000u; // RGBA bytes 00 00 ff ff
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &blue);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glFinish();
    first.canvas->doneCurrent();

    second.canvas->makeCurrent();
    QOpenGLExtraFunctions* g = second.canvas->context()->extraFunctions();
    EXPECT_TRUE(g->glIsTexture(texture));
    GLuint fbo = 0;
    g->glGenFramebuffers(1, &fbo);
    g->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    g->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    uint8_t rgba[4] = {0, 0, 0, 0};
    g->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    g->glBindFramebuffer(GL_FRAMEBUFFER, second.canvas->defaultFramebufferObject());
    g->glDeleteFramebuffers(1, &fbo);
    g->glDeleteTextures(1, &texture);
    second.canvas->doneCurrent();
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
    EXPECT_EQ(rgba[3], 255);
}

} // namespace
