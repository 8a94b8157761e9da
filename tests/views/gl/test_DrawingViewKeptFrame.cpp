// The drawing view on the QPainter and OpenGL back ends with the onion skin
// and the automatic light table on, over a dense drawing after a dense
// onion-skin drawing (drawn faded): the canvas keeps the frame after each
// one's large list. Every paint, through changes of the onion skin, of the light table
// and edits of drawings, must show the pixels the same view draws with every
// list drawn (the kept frame off), and the kept copies must be used where
// nothing under a list changed.
#include "views/gl/drawtools/BrushTestSupport.h"
#include "views/gl/OnionSkinSupport.h"

#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "render/VZSAppRenderInterface.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "views/canvas/CCanvasView.h"
#include "views/canvas/VZSCanvasWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace brushtest;

namespace {

using onionskintest::AppDouble;
using onionskintest::Prefs;
using onionskintest::AddLayer;
using onionskintest::AddToDenseLayer;
using onionskintest::Differ;

// One line across the current drawing's bottom (dense) layer, as a tool
// commits it.
void AddToDenseLayer(EditorFixture& editor)
{
    AddToDenseLayer(editor, {QPoint(20, 30), QPoint(160, 120), QPoint(300, 200)}, 5.0);
}


// A second vector element whose drawing at the frame shows in the light table.
void AddLightTableElement(EditorFixture& editor, int frame)
{
    CDopeSheetObj* scene = editor.Scene();
    auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Under"), scene->GetNextLevelId());
    scene->AddLevel(level, false);
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    editor.Goto(level, frame);
    editor.MakeDrawing();
    AddLayer(editor, 30, 11, 4.0, 20);
}


struct Frame {
    std::string what;
    QImage image;
    unsigned long long fromCopy = 0;
};

// What a step does before the view paints, whether the frame shows a change,
// and how many copies the kept frame should put back: one per dense list (the
// onion-skin drawing before, then the current drawing) over the same frame as
// before; -1 where the view may have painted while it was set up.
struct Step {
    std::string what;
    std::function<void(EditorFixture&, AppDouble&)> change;
    bool shows;
    int copies;
};

std::vector<Step> Steps()
{
    PR_Preferences* p = PR_Preferences::GetInstance();
    auto nothing = [](EditorFixture&, AppDouble&) {};
    return {
        {"first paint", nothing, false, -1},
        {"the same again", nothing, false, 2},
        {"onion skin opaque", [p](EditorFixture&, AppDouble&) { p->m_enableOSTransparency = false; }, true, 0},
        {"onion skin faded again", [p](EditorFixture&, AppDouble&) { p->m_enableOSTransparency = true; }, true, 2},
        {"onion skin untinted", [p](EditorFixture&, AppDouble&) { p->m_enableOSShade = false; }, true, 0},
        {"onion skin two drawings before", [](EditorFixture&, AppDouble& app) { app.before = 2; }, true, 0},
        {"light table unwashed", [p](EditorFixture&, AppDouble&) { p->m_enableALTShade = false; }, true, 0},
        {"light table off", [](EditorFixture&, AppDouble& app) { app.lightTable = false; }, true, 0},
        {"light table on again", [](EditorFixture&, AppDouble& app) { app.lightTable = true; }, true, 2},
        // Over the dense layer: both dense lists still come from their copies.
        {"a layer added over the dense one", [](EditorFixture& e, AppDouble&) { AddLayer(e, 12, 77, 3.0, 20); }, true,
         2},
        {"the farthest onion-skin drawing edited",
         [](EditorFixture& e, AppDouble&) {
             e.Goto(e.Vector(), 0);
             AddLayer(e, 6, 78, 6.0, 20);
             e.Goto(e.Vector(), 2);
         },
         true, 0},
        {"the same again after the edit", nothing, false, 2},
        // The onion-skin drawing under it still comes from its copy.
        {"a line drawn into the dense layer", [](EditorFixture& e, AppDouble&) { AddToDenseLayer(e); }, true, 1},
        {"the same again after the line", nothing, false, 2},
    };
}

// A back end's kept frame: switched, and the copies it put back so far.
struct Backend {
    const char* name;
    EditorFixture::Backend kind;
    void (*setMemo)(bool);
    unsigned long long (*hits)();
    unsigned long long (*copies)();
};

const Backend kBackends[] = {
    {"QPainter", EditorFixture::Backend::Painter, VS_CanvasCG::SetFrameMemo, VS_CanvasCG::FrameMemoHits,
     VS_CanvasCG::FrameMemoCopies},
    {"OpenGL", EditorFixture::Backend::OpenGL, VS_CanvasGLQt::SetFrameMemo, VS_CanvasGLQt::FrameMemoHits,
     VS_CanvasGLQt::FrameMemoCopies},
};

// The view drawn anew and what it drew: the QPainter canvas's image, the
// OpenGL canvas's back frame.
QImage Paint(EditorFixture& editor)
{
    editor.View().InvalidateCanvas();
    editor.Canvas()->repaint();
    QCoreApplication::processEvents();
    if (auto* raster = qobject_cast<VZSCanvasWidget*>(editor.Canvas()))
        return static_cast<QImage*>(raster->FrameDevice())->copy();
    return BackFrame(editor);
}

std::vector<Frame> PaintSteps(const Backend& backend, bool keep)
{
    // The kept copies are what this test watches: the QPainter canvas's frame
    // log, which paints without them, is off.
    VS_CanvasCG::SetFrameLog(false);
    backend.setMemo(keep);
    std::vector<Frame> frames;
    {
        Prefs prefs;
        AppDouble app;
        SheetCommands sheet;
        EditorFixture editor(backend.kind);
        // Drawings at frames 0 to 3 of the vector element: a dense one at
        // frame 2, current, with the others in its onion skin; a drawing of
        // another vector element at frame 2 under it in the light table.
        for (int frame : {0, 1, 3}) {
            editor.Goto(editor.Vector(), frame);
            editor.MakeDrawing();
            AddLayer(editor, 20, unsigned(frame + 1), 4.0, 20);
        }
        // The drawing just before is as dense: drawn faded, it is kept too.
        editor.Goto(editor.Vector(), 1);
        AddLayer(editor, 2000, 13, 0.8, 5);
        AddLightTableElement(editor, 2);
        editor.Goto(editor.Vector(), 2);
        editor.MakeDrawing();
        AddLayer(editor, 2000, 12, 0.8, 5);
        QCoreApplication::processEvents();
        for (const Step& step : Steps()) {
            step.change(editor, app);
            const unsigned long long before = backend.hits();
            QImage image = Paint(editor);
            frames.push_back(Frame{step.what, image, backend.hits() - before});
        }
    }
    backend.setMemo(true);
    VS_CanvasCG::SetFrameLog(true);
    return frames;
}

TEST(DrawingViewKeptFrame, PaintsWithOnionSkinAndLightTableEqualThoseWithEveryListDrawn)
{
    for (const Backend& backend : kBackends) {
        SCOPED_TRACE(backend.name);
        const unsigned long long copies = backend.copies();
        const std::vector<Frame> drawn = PaintSteps(backend, false);
        EXPECT_EQ(backend.copies(), copies) << "nothing kept with the kept frame off";
        const std::vector<Frame> kept = PaintSteps(backend, true);
        EXPECT_GT(backend.copies(), copies) << "the dense layer's list is large enough to keep";
        const std::vector<Step> steps = Steps();
        ASSERT_EQ(drawn.size(), steps.size());
        ASSERT_EQ(kept.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].what);
            ASSERT_FALSE(drawn[i].image.isNull());
            ASSERT_EQ(drawn[i].image.size(), kept[i].image.size());
            EXPECT_EQ(Differ(drawn[i].image, kept[i].image), 0);
            EXPECT_EQ(drawn[i].fromCopy, 0u);
            if (steps[i].copies >= 0) {
                EXPECT_EQ(kept[i].fromCopy, unsigned(steps[i].copies)) << "copies put back";
            }
            // A copy wrongly put back would be seen.
            if (steps[i].shows) {
                EXPECT_GT(Differ(drawn[i - 1].image, drawn[i].image), 200) << "the change shows";
            }
            EXPECT_GT(InkCount(kept[i].image), 500);
        }
    }
}

} // namespace
