#pragma once
// What the view-tool and stroke-tool window tests share: the tool rows of
// those tools (with the paint tools, which the closing tests paint with),
// a message handler that records what the tools tell the user, and what the
// canvas shows at the moment without asking the view to paint again.

#include "support/EditorFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "drawtools/DT_DrawToolRows.h"
#include "drawtools/paint/DT_BasePaintTool.h"
#include "drawtools/stroke/DT_StrokeTool.h"
#include "drawtools/viewtools/DT_ViewToolRows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace vtt {

// Built before the editor, so the manager makes the real tools.
struct Rows {
    Rows()
    {
        DT_AddViewToolRows();
        DT_AddStrokeAndAreaToolRows();
        DT_AddPaintToolRows();
        DT_AddPenShapeAndPickToolRows();
    }
};

// Every message the user would see, with its kind; suppressible ones are
// marked.
class RecordingMessages : public UT_MessageHandler {
public:
    struct Message {
        MessageType type;
        std::string text;
        bool suppressible;
    };
    RecordingMessages() : m_setter(this) {}
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        told.push_back({type, text.ToQString().toStdString(), false});
        return 1;
    }
    int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain) override
    {
        dontShowAgain = false;
        told.push_back({type, text.ToQString().toStdString(), true});
        return 1;
    }
    std::vector<Message> told;

private:
    UT_MsgHandlerSetter m_setter;
};

// The canvas as it shows now, without asking the view to paint: the OpenGL
// widget's kept frame (what a tool drew since the last paint included), or
// the QPainter widget's pixels on the screen.
inline QImage Shown(EditorFixture& editor)
{
    QWidget* canvas = editor.Canvas();
    if (auto* gl = qobject_cast<QOpenGLWidget*>(canvas))
        return gl->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    // The raster widget shows its kept frame at its next paint: flush that
    // paint before reading the screen.
    canvas->repaint();
    QCoreApplication::processEvents();
    QWidget* top = canvas->window();
    const QPoint at = canvas->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->screen();
    if (!screen)
        return QImage();
    return screen->grabWindow(top->winId(), at.x(), at.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Pixels whose channels differ by more than tolerance.
inline int DifferentPixels(const QImage& a, const QImage& b, int tolerance = 40)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

// Pixels within tolerance of a colour.
inline int PixelsOf(const QImage& image, QRgb colour, int tolerance = 30)
{
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace vtt
