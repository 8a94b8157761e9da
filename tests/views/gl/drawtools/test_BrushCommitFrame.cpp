// A brush stroke's release has the drawing view drawn again at the OpenGL
// canvas's next paint. With the art's display list taken from the frame copy
// kept after it (the canvas's frame memo) and list shapes sent in runs, the
// frame each release brings must be the one drawn with every shape sent by
// itself; also after an undo, a zoom and a pan, after which the copy must be
// made anew.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "canvas/opengl/VS_CanvasGL.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "views/canvas/CCanvasView.h"

#include <gtest/gtest.h>

#include <string>

using namespace brushtest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

struct Frame {
    std::string what;
    QImage image;
    unsigned long long fromCopy = 0;
};

// Art of many short lines in a layer of its own.
void AddArt(EditorFixture& editor)
{
    CGraphicOps& ops = ViewOps(editor);
    std::vector<GR_StrokeData*> strokes;
    for (int i = 0; i < 300; ++i) {
        auto* stroke = new GR_StrokeData;
        const int x = 10 + (i * 37) % 300, y = 10 + (i * 53) % 220;
        for (QPoint p : {QPoint(x, y), QPoint(x + 14, y + 9)}) {
            GR_Point2d model;
            ops.DeviceToModel(GR_Point2d(p.x(), p.y()), model);
            stroke->Append(model, true);
        }
        stroke->SetLineStyle(
            GR_LineStyle(GR_LineStyle::ThickLine, i % 3 ? kInk : CM_ColorId_t(1), float(ops.DeviceToModel(2.0)), true));
        strokes.push_back(stroke);
    }
    VectorContext(editor).GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::General, nullptr);
    for (GR_StrokeData* s : strokes)
        delete s;
    editor.View().InvalidateCanvas();
}

std::vector<Frame> CommitFrames(bool memo, bool batching)
{
    VS_CanvasGLQt::SetFrameMemo(memo);
    VS_CanvasGL::SetBatching(batching);
    const size_t threshold = VS_CanvasGLQt::FrameMemoThreshold();
    // The test's art is small: a low threshold makes its list a large one.
    VS_CanvasGLQt::SetFrameMemoThreshold(500);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool fsaa = prefs->m_openGLFSAA;
    prefs->m_openGLFSAA = false;
    std::vector<Frame> frames;
    {
        SheetCommands sheet;
        EditorFixture editor(EditorFixture::Backend::OpenGL);
        editor.Goto(editor.Vector(), 0);
        editor.MakeDrawing();
        AddArt(editor);
        QCoreApplication::processEvents();
        Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 3, 9, true, 2));
        // The view as the chosen tool paints it.
        editor.View().InvalidateCanvas();
        QCoreApplication::processEvents();
        QWidget* canvas = editor.Canvas();
        int y = 40;
        auto commit = [&](const std::string& what) {
            const unsigned long long before = VS_CanvasGLQt::FrameMemoHits();
            MouseStroke(canvas, {{30, y}, {40, y + 4}, {150, y + 20}, {290, y}});
            // The paint the release asked for.
            const QImage shown = Shown(canvas);
            frames.push_back(Frame{what, shown, VS_CanvasGLQt::FrameMemoHits() - before});
            QCoreApplication::processEvents();
            y += 30;
        };
        commit("first stroke");
        commit("second stroke");
        commit("third stroke");
        EXPECT_TRUE(VectorContext(editor).GetUndoManager()->Undo());
        QCoreApplication::processEvents();
        commit("after an undo");
        editor.View().OnCanvasZoomIn();
        QCoreApplication::processEvents();
        commit("after a zoom");
        // A pan keeps the art's list (made for the zoom) and moves the frame.
        editor.View().SetCanvasPosition(25, 15);
        QCoreApplication::processEvents();
        commit("after a pan");
    }
    prefs->m_openGLFSAA = fsaa;
    VS_CanvasGLQt::SetFrameMemoThreshold(threshold);
    VS_CanvasGLQt::SetFrameMemo(true);
    VS_CanvasGL::SetBatching(true);
    return frames;
}

TEST(BrushCommitFrame, FramesEqualThoseOfEveryShapeDrawnByItself)
{
    DT_RegisterBrushTools();
    const std::vector<Frame> drawn = CommitFrames(false, false);
    const std::vector<Frame> fast = CommitFrames(true, true);
    ASSERT_EQ(drawn.size(), 6u);
    ASSERT_EQ(fast.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].what);
        ASSERT_FALSE(drawn[i].image.isNull());
        ASSERT_EQ(drawn[i].image.size(), fast[i].image.size());
        int differ = 0;
        for (int y = 0; y < drawn[i].image.height(); ++y)
            for (int x = 0; x < drawn[i].image.width(); ++x)
                differ += drawn[i].image.pixel(x, y) != fast[i].image.pixel(x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(drawn[i].fromCopy, 0u);
        // The art and the strokes show.
        EXPECT_GT(InkCount(fast[i].image), 500);
    }
    // Each release's paint draws the art under the new layer, and the large
    // list drawn under the art, each from its own copy made at the view's
    // last paint (after an undo, a zoom or a pan, the paint that showed it).
    for (const Frame& f : fast)
        EXPECT_EQ(f.fromCopy, 2u) << f.what;
}

} // namespace
