// The multisampled branch of the live brush stroke takes the view's objects
// under the overlays from a copy kept at the first batch. Every frame it
// draws must be the one the full replay draws, also after an edit of the
// drawing, a repaint of the view and a zoom in the middle of the stroke, and
// the copy must be made again after each of those.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "canvas/opengl/VS_CanvasGL.h"
#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "render/CCanvasReplayCache.h"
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
    int fills = 0;
    int hits = 0;
};

// A line of art from a to b (device pixels), added through the facade as a
// new layer, the view told to draw again.
void AddArt(EditorFixture& editor, QPoint a, QPoint b)
{
    CGraphicOps& ops = ViewOps(editor);
    auto* stroke = new GR_StrokeData;
    for (QPoint p : {a, b}) {
        GR_Point2d model;
        ops.DeviceToModel(GR_Point2d(p.x(), p.y()), model);
        stroke->Append(model, true);
    }
    stroke->SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, kInk, float(ops.DeviceToModel(5.0)), true));
    std::vector<GR_StrokeData*> strokes{stroke};
    VectorContext(editor).GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::General, nullptr);
    for (GR_StrokeData* s : strokes)
        delete s;
    editor.View().InvalidateCanvas();
}

// One brush stroke over art in the multisampled branch, the frame shown
// after each move batch.
std::vector<Frame> LiveFrames(bool cached)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool fsaa = prefs->m_openGLFSAA;
    const bool granted = prefs->StartupFullScreenAntiAliasing();
    const int renderer = prefs->RendererType();
    CCanvasReplayCache::SetEnabled(cached);
    prefs->SetRendererType(14);
    prefs->SetStartupFullScreenAntiAliasing(true);
    prefs->m_openGLFSAA = false;
    std::vector<Frame> frames;
    {
        SheetCommands sheet;
        EditorFixture editor(EditorFixture::Backend::OpenGL);
        editor.Goto(editor.Vector(), 0);
        editor.MakeDrawing();
        // Art under the stroke: a brush band and a V, and a line.
        Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 9, 9, true, 2));
        MouseStroke(editor.Canvas(), {{20, 150}, {30, 150}, {170, 152}, {300, 150}});
        MouseStroke(editor.Canvas(), {{40, 40}, {50, 50}, {160, 200}, {280, 40}});
        AddArt(editor, {10, 10}, {310, 230});
        QCoreApplication::processEvents();

        prefs->m_openGLFSAA = true;
        auto* brush =
            Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 3, 7, true, 2));
        QWidget* canvas = editor.Canvas();
        auto shot = [&](const std::string& what) {
            frames.push_back(Frame{what, BackFrame(editor),
                                   brush->GetReplayCache().Fills(), brush->GetReplayCache().Hits()});
        };
        int x = 30;
        auto move = [&](int n, const std::string& what) {
            for (int i = 0; i < n; ++i) {
                x += 13;
                QTest::mouseMove(canvas, QPoint(x, 100 + (i % 2) * 17));
                shot(what + " " + std::to_string(i));
            }
        };
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(x, 100));
        // The repaint the tool's selection asked for, before the stroke.
        QCoreApplication::processEvents();
        move(5, "first batches");
        AddArt(editor, {200, 20}, {60, 220});
        move(2, "after an edit");
        editor.View().InvalidateCanvas();
        QCoreApplication::processEvents();
        move(2, "after a repaint");
        editor.View().OnCanvasZoomIn();
        move(3, "after a zoom");
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(x, 100));
    }
    prefs->m_openGLFSAA = fsaa;
    prefs->SetStartupFullScreenAntiAliasing(granted);
    prefs->SetRendererType(renderer);
    CCanvasReplayCache::SetEnabled(true);
    return frames;
}

TEST(BrushReplayCache, FramesEqualThoseOfTheFullReplay)
{
    DT_RegisterBrushTools();
    const std::vector<Frame> full = LiveFrames(false);
    const std::vector<Frame> kept = LiveFrames(true);
    ASSERT_EQ(full.size(), kept.size());
    for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(full[i].what);
        EXPECT_EQ(full[i].fills, 0);
        EXPECT_EQ(full[i].hits, 0);
        ASSERT_FALSE(full[i].image.isNull());
        ASSERT_EQ(full[i].image.size(), kept[i].image.size());
        int differ = 0;
        for (int y = 0; y < full[i].image.height(); ++y)
            for (int x = 0; x < full[i].image.width(); ++x)
                differ += full[i].image.pixel(x, y) != kept[i].image.pixel(x, y);
        EXPECT_EQ(differ, 0);
        // The stroke shows over the art.
        EXPECT_GT(InkCount(kept[i].image), 500);
    }
    // The copy was made at the first batch and used by the next ones; the
    // first batch after the edit, the repaint and the zoom made it again.
    ASSERT_EQ(kept.size(), 12u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kept[i].fills, 1) << kept[i].what;
        EXPECT_EQ(kept[i].hits, int(i)) << kept[i].what;
    }
    for (size_t first : {5u, 7u, 9u}) {
        SCOPED_TRACE(kept[first].what);
        EXPECT_EQ(kept[first].fills, kept[first - 1].fills + 1);
        EXPECT_EQ(kept[first].hits, kept[first - 1].hits);
    }
    EXPECT_EQ(kept[11].fills, kept[10].fills);
    EXPECT_EQ(kept[11].hits, kept[10].hits + 1);
}

// The whole-stroke branch follows the canvases as they were made, not the
// preference alone: unset, "OpenGLFSAA" reads on while the canvases asked
// no samples, and the brush then redrew the canvas at every move batch.
TEST(BrushReplayCache, OnlyMultisampledCanvasesRedrawTheWholeStroke)
{
    DT_RegisterBrushTools();
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool fsaa = prefs->m_openGLFSAA;
    const bool granted = prefs->StartupFullScreenAntiAliasing();
    const int renderer = prefs->RendererType();
    prefs->SetRendererType(14);
    prefs->m_openGLFSAA = true;
    for (const bool multisampled : {false, true}) {
        SCOPED_TRACE(multisampled ? "multisampled" : "not multisampled");
        prefs->SetStartupFullScreenAntiAliasing(multisampled);
        SheetCommands sheet;
        EditorFixture editor(EditorFixture::Backend::OpenGL);
        editor.Goto(editor.Vector(), 0);
        editor.MakeDrawing();
        auto* brush =
            Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 3, 7, true, 2));
        QWidget* canvas = editor.Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 100));
        for (int x = 60; x <= 200; x += 20)
            QTest::mouseMove(canvas, QPoint(x, 100));
        const QImage live = BackFrame(editor);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_EQ(brush->GetReplayCache().Fills() > 0, multisampled);
        EXPECT_GT(InkCount(live), 100);
    }
    prefs->SetStartupFullScreenAntiAliasing(granted);
    prefs->m_openGLFSAA = fsaa;
    prefs->SetRendererType(renderer);
}

} // namespace
