// The QPainter drawing view paints a frame again only where its painter calls
// differ from the last frame's (the canvas's frame log). Through a run of
// edits (brush and eraser strokes drawn with the mouse, lines and fills put
// in the dense layer, strokes at the view's edge whose anti-aliasing crosses
// the border of the area painted, a stroke inside a fill much larger than
// that area), with the onion skin and light table on,
// changes of those, zoom and pan, a stroke drawn live and undone before the
// view paints, every frame must equal the one the same
// view paints whole (the frame log off), pixel for pixel; and the edits that
// touch a small part of the view must be painted only in part.
#include "views/gl/drawtools/BrushTestSupport.h"
#include "views/gl/OnionSkinSupport.h"

#include "canvas/painter/VS_CanvasCG.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "render/VZSAppRenderInterface.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_Color.h"
#include "views/canvas/CCanvasView.h"
#include "views/canvas/VZSCanvasWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace brushtest;

namespace framelogtest {
namespace {

using onionskintest::AppDouble;
using onionskintest::Prefs;
using onionskintest::AddLayer;
using onionskintest::AddToDenseLayer;
using onionskintest::Differ;



// A square of the view (device pixels) in a layer of its own on top, its
// inside painted: a fill reaching far beyond what a small edit changes.
void AddPaintedSquare(EditorFixture& editor, QRect r, CM_ColorId_t colour)
{
    CGraphicOps& ops = ViewOps(editor);
    auto* line = new GR_StrokeData;
    for (QPoint p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()}) {
        GR_Point2d model;
        ops.DeviceToModel(GR_Point2d(p.x(), p.y()), model);
        line->Append(model, true);
    }
    line->SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, kInk, float(ops.DeviceToModel(1.0)), true));
    std::vector<GR_StrokeData*> strokes{line};
    GR_DrawingAccess& access = VectorContext(editor).GetCurrentDrawingAccess();
    access.CreateLayerAbove(strokes, GR_Layer::General, nullptr);
    for (GR_StrokeData* s : strokes)
        delete s; // the access takes (and nulls) those it keeps
    GR_Point2d centre;
    ops.DeviceToModel(GR_Point2d(r.center().x(), r.center().y()), centre);
    GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
    for (int i = drawing->GetLayerCount() - 1; i >= 0; --i) {
        GR_Layer* layer = drawing->GetLayerAt(unsigned(i));
        GR_Contour* face = nullptr;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(centre, GR_Constants::EvenOdd) &&
                (!face || (*it)->GetArea() < face->GetArea()))
                face = *it;
        if (face) {
            UT_SharedPtr<GR_Color> inside = GR_Color::CreateWith(colour);
            access.SetContourColor(face, inside);
            return;
        }
    }
    ADD_FAILURE() << "no face in the square";
}

void Brush(EditorFixture& editor, const std::vector<QPoint>& path)
{
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 2, 6, true, 2));
    MouseStroke(editor.Canvas(), path);
}

// The stroke shown as it goes: the view's frames between the moves, the
// tool drawing its newest pieces on the kept image.
void LiveBrush(EditorFixture& editor, const std::vector<QPoint>& path)
{
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 4, 8, true, 2));
    QWidget* canvas = editor.Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, path.front());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (size_t i = 1; i < path.size(); ++i) {
        QTest::mouseMove(canvas, path[i]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, path.back());
}

void Erase(EditorFixture& editor, const std::vector<QPoint>& path)
{
    Use<DT_BrushSelectionTool>(editor, DT_DrawingToolManager::kEraser, Pen(ViewOps(editor), 6, 6, true, 2));
    MouseStroke(editor.Canvas(), path);
}

struct Step {
    std::string what;
    std::function<void(EditorFixture&, AppDouble&)> change;
    // Painted only in part with the frame log on.
    bool partial;
};

// The brush strokes first: the eraser tool, once used, leaves the pens in
// force its own until the brush is chosen in the menu, which the later tests
// of the program would find.
std::vector<Step> Steps()
{
    PR_Preferences* p = PR_Preferences::GetInstance();
    auto nothing = [](EditorFixture&, AppDouble&) {};
    return {
        {"first paint", nothing, false},
        {"the same again", nothing, true},
        {"a brush stroke", [](EditorFixture& e, AppDouble&) { Brush(e, {{100, 100}, {120, 110}, {140, 104}}); },
         true},
        {"a brush stroke shown as it goes",
         [](EditorFixture& e, AppDouble&) { LiveBrush(e, {{30, 120}, {45, 126}, {60, 118}, {75, 130}}); }, true},
        {"a brush stroke at the view's top left corner",
         [](EditorFixture& e, AppDouble&) { Brush(e, {{1, 1}, {12, 6}, {20, 2}}); }, true},
        {"a thin line into the dense layer",
         [](EditorFixture& e, AppDouble&) { AddToDenseLayer(e, {{40, 150}, {60, 170}, {80, 160}}, 0.7); }, true},
        {"a closing line into the dense layer (fills)",
         [](EditorFixture& e, AppDouble&) {
             AddToDenseLayer(e, {{200, 140}, {240, 150}, {230, 190}, {195, 180}, {200, 140}}, 3.0);
         },
         true},
        {"a painted square over most of the view",
         [](EditorFixture& e, AppDouble&) { AddPaintedSquare(e, QRect(30, 25, 250, 190), CM_ColorId_t(1)); }, false},
        {"a brush stroke inside the painted square",
         [](EditorFixture& e, AppDouble&) { Brush(e, {{150, 110}, {165, 118}, {180, 112}}); }, true},
        {"the same again after the edits", nothing, true},
        // The drawing is as the last frame showed it, but not the kept image:
        // the stroke drawn live on it must go.
        {"a brush stroke undone before the view paints",
         [](EditorFixture& e, AppDouble&) {
             LiveBrush(e, {{90, 200}, {110, 195}, {130, 190}, {150, 198}, {170, 205}});
             e.Project()->GetUndoRedoManager()->Undo();
         },
         true},
        {"onion skin opaque", [p](EditorFixture&, AppDouble&) { p->m_enableOSTransparency = false; }, false},
        {"light table off", [](EditorFixture&, AppDouble& app) { app.lightTable = false; }, false},
        {"a brush stroke without the light table",
         [](EditorFixture& e, AppDouble&) { Brush(e, {{60, 60}, {70, 80}, {66, 90}}); }, true},
        {"light table on again", [](EditorFixture&, AppDouble& app) { app.lightTable = true; }, false},
        {"zoomed in", [](EditorFixture& e, AppDouble&) { e.View().OnCanvasZoomIn(); }, false},
        {"a brush stroke zoomed in",
         [](EditorFixture& e, AppDouble&) { Brush(e, {{120, 60}, {140, 70}, {150, 58}}); }, true},
        {"panned",
         [](EditorFixture& e, AppDouble&) {
             int x = 0, y = 0;
             e.View().GetCanvasPosition(x, y);
             e.View().SetCanvasPosition(x + 37, y - 21);
         },
         false},
        {"a brush stroke panned", [](EditorFixture& e, AppDouble&) { Brush(e, {{250, 40}, {270, 50}, {280, 44}}); },
         true},
        // It cuts the painted square's edge there: the whole fill changes.
        {"an eraser stroke panned and zoomed in",
         [](EditorFixture& e, AppDouble&) { Erase(e, {{120, 120}, {140, 130}, {150, 118}}); }, false},
        // The view's zoom outlives the fixture: put back (its place after).
        {"zoom reset", [](EditorFixture& e, AppDouble&) { e.View().OnResetCanvasZoom(); }, false},
        {"an eraser stroke across the dense layer",
         [](EditorFixture& e, AppDouble&) { Erase(e, {{150, 60}, {170, 80}, {190, 70}, {210, 90}}); }, true},
        {"an eraser stroke at the view's right edge",
         [](EditorFixture& e, AppDouble&) { Erase(e, {{300, 200}, {318, 210}, {319, 230}}); }, true},
        {"the same again after erasing", nothing, true},
    };
}

struct Frame {
    QImage image;
    bool partial = false;
};

// The steps, each followed by the paint the view asks for (what a tool
// redraws, or an invalidated view), the frame read from the widget's kept image.
std::vector<Frame> PaintSteps(bool log)
{
    VS_CanvasCG::SetFrameLog(log);
    std::vector<Frame> frames;
    {
        Prefs prefs;
        AppDouble app;
        SheetCommands sheet;
        EditorFixture editor(EditorFixture::Backend::Painter);
        for (int frame : {0, 1, 3}) {
            editor.Goto(editor.Vector(), frame);
            editor.MakeDrawing();
            AddLayer(editor, 20, unsigned(frame + 1), 4.0, 20);
        }
        editor.Goto(editor.Vector(), 1);
        AddLayer(editor, 300, 13, 0.8, 5);
        // A second element at frame 2 under the current drawing, in the light table.
        CDopeSheetObj* scene = editor.Scene();
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Under"), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        editor.Goto(level, 2);
        editor.MakeDrawing();
        AddLayer(editor, 30, 11, 4.0, 20);
        editor.Goto(editor.Vector(), 2);
        editor.MakeDrawing();
        // The dense layer: thin and wide strokes, anti-aliased edges everywhere.
        AddLayer(editor, 1500, 12, 0.8, 5);
        AddLayer(editor, 200, 14, 5.0, 8);
        QCoreApplication::processEvents();
        auto* raster = qobject_cast<VZSCanvasWidget*>(editor.Canvas());
        if (!raster)
            return frames;
        int x0 = 0, y0 = 0;
        editor.View().GetCanvasPosition(x0, y0);
        for (const Step& step : Steps()) {
            step.change(editor, app);
            const unsigned long long partialBefore = VS_CanvasCG::FrameLogPartial();
            editor.View().InvalidateCanvas();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            editor.Canvas()->repaint();
            QCoreApplication::processEvents();
            Frame frame;
            frame.image = static_cast<QImage*>(raster->FrameDevice())->copy();
            frame.partial = VS_CanvasCG::FrameLogPartial() > partialBefore;
            frames.push_back(std::move(frame));
        }
        editor.View().OnResetCanvasZoom();
        editor.View().SetCanvasPosition(x0, y0);
    }
    VS_CanvasCG::SetFrameLog(true);
    return frames;
}

TEST(DrawingViewFrameLog, FramesPaintedInPartEqualFramesPaintedWhole)
{
    const std::vector<Frame> whole = PaintSteps(false);
    const std::vector<Frame> logged = PaintSteps(true);
    const std::vector<Step> steps = Steps();
    ASSERT_EQ(whole.size(), steps.size());
    ASSERT_EQ(logged.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        ASSERT_FALSE(whole[i].image.isNull());
        ASSERT_EQ(whole[i].image.size(), logged[i].image.size());
        EXPECT_FALSE(whole[i].partial) << "the frame log off paints whole";
        EXPECT_EQ(Differ(whole[i].image, logged[i].image), 0);
        if (steps[i].partial) {
            EXPECT_TRUE(logged[i].partial) << "painted in part";
        }
        EXPECT_GT(InkCount(logged[i].image), 500);
        // An edit shows (a wrongly kept area would hide it).
        if (i > 0 && steps[i].what.find("stroke") != std::string::npos &&
            steps[i].what.find("undone") == std::string::npos) {
            EXPECT_GT(Differ(whole[i - 1].image, whole[i].image), 20) << "the change shows";
        }
    }
}

} // namespace
} // namespace framelogtest
