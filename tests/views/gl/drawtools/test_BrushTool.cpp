// The brush in the editor window: mouse and tablet strokes becoming brush
// layers (compared with cairo's stroke of the same pointer path), the undo
// step with and without a new drawing, pressure widths, the live stroke
// between paints in both drawing branches, and the selection flushed.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/canvas/VZSCanvasWidgets.h"

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros would break the headers above.
#include "support/XTestLast.h"

using namespace brushtest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Counts how often the view's canvas list is drawn.
class CountingObj : public CCanvasObj {
public:
    explicit CountingObj(std::shared_ptr<int> count) : m_count(std::move(count)) {}
    void Draw(CGraphicOps&) override { ++*m_count; }

private:
    std::shared_ptr<int> m_count;
};

class BrushWindow : public testing::TestWithParam<EditorFixture::Backend> {
protected:
    // Frames are read back on OpenGL; the QPainter back end of the editor
    // window gets no painter outside its own renderer.
    bool Pixels() const { return GetParam() == EditorFixture::Backend::OpenGL; }
    void SetUp() override { DT_RegisterBrushTools(); }
    void TearDown() override
    {
        PR_Preferences* preferences = PR_Preferences::GetInstance();
        preferences->m_openGLFSAA = m_fsaa;
        preferences->SetStartupFullScreenAntiAliasing(m_granted);
        preferences->SetRendererType(m_renderer);
    }
    UT_UndoRedoManager& Undo(EditorFixture& editor) { return *editor.Project()->GetUndoRedoManager(); }

    const bool m_fsaa = PR_Preferences::GetInstance()->m_openGLFSAA;
    const bool m_granted = PR_Preferences::GetInstance()->StartupFullScreenAntiAliasing();
    const int m_renderer = PR_Preferences::GetInstance()->RendererType();
};

std::vector<QPoint> Zigzag()
{
    return {{60, 80}, {80, 90}, {100, 110}, {130, 120}, {160, 115}, {190, 100}, {220, 95}, {250, 110}};
}

TEST_P(BrushWindow, AMouseStrokeOnAnEmptyCellCreatesTheDrawingInOneStep)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    // An empty cell inside the element's exposure.
    editor.Goto(editor.Vector(), 6);
    editor.MakeDrawing();
    editor.Goto(editor.Vector(), 3);
    ASSERT_EQ(editor.CurrentDrawing(), nullptr);
    auto* brush = Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 2, 6, true, 2));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetCursor(UT_Point(0, 0)), 15);
    const std::vector<QPoint> path = Zigzag();

    // Undone, the scene stores as before, the element's drawing counter included.
    UndoRoundTrip trip(*editor.Project());
    std::vector<unsigned char> record;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(drawing->GetLayerCount(), 1);
        EXPECT_EQ(drawing->GetTopLayer()->GetType(), GR_Layer::Brush);
        EXPECT_GT(drawing->GetTopLayer()->GetStrokeCount(), 0u);
        EXPECT_EQ(Undo(editor).GetUndoLabel(), UT_String("Create Drawing"));
        record = StoredDrawingRecord(*drawing);
        if (!Pixels())
            return;
        // The outlines as the view shows them, beside cairo's stroke of the
        // pointer path from the press on at the pen's maximum (the size is
        // the tip's radius).
        const QImage frame = editor.Grab().convertToFormat(QImage::Format_ARGB32);
        const QImage reference = CairoStroke(frame.size(), path, 2 * 6.0);
        EXPECT_GT(InkIoU(frame, reference), 0.85);
    };
    hooks.afterUndo = [&] { EXPECT_EQ(editor.CurrentDrawing(), nullptr); };
    hooks.afterRedo = [&] {
        ASSERT_NE(editor.CurrentDrawing(), nullptr);
        EXPECT_EQ(StoredDrawingRecord(*editor.CurrentDrawing()), record);
    };
    trip.Run([&] { MouseStroke(editor.Canvas(), path); }, hooks);
}

TEST_P(BrushWindow, InAnExistingDrawingTheStepIsBrushToolAndByteExact)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 0);
    GR_VectorDrawingObj* drawing = editor.MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 3, 5, true, 2));
    MouseStroke(editor.Canvas(), {{40, 40}, {120, 60}, {200, 50}});
    ASSERT_EQ(drawing->GetLayerCount(), 1);

    UndoRoundTrip trip(*editor.Project());
    std::vector<unsigned char> before, after;
    before = StoredDrawingRecord(*drawing);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo(editor).GetUndoLabel(), UT_String("Brush Tool"));
        EXPECT_EQ(editor.CurrentDrawing(), drawing);
        EXPECT_EQ(drawing->GetLayerCount(), 2);
        after = StoredDrawingRecord(*drawing);
    };
    hooks.afterUndo = [&] { EXPECT_EQ(StoredDrawingRecord(*editor.CurrentDrawing()), before); };
    hooks.afterRedo = [&] { EXPECT_EQ(StoredDrawingRecord(*editor.CurrentDrawing()), after); };
    // Crossing the first stroke.
    trip.Run([&] { MouseStroke(editor.Canvas(), {{100, 20}, {110, 80}, {120, 140}}); }, hooks);
}

TEST_P(BrushWindow, PressureSetsTheWidthUnlessTheSwitchIsOff)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    Tablet tablet;
    const std::vector<QPoint> path = {{40, 120}, {80, 120}, {120, 120}, {160, 120}, {200, 120}, {240, 120}, {280, 120}};
    // Pressure rising from 0.1 to 1.0 along the stroke.
    std::vector<qreal> rising;
    for (size_t i = 0; i < path.size(); ++i)
        rising.push_back(0.1 + 0.9 * double(i) / double(path.size() - 1));
    struct Row {
        bool pressure;
        const char* what;
    };
    for (const Row row : {Row{true, "pressure on"}, Row{false, "pressure off"}}) {
        SCOPED_TRACE(row.what);
        editor.Goto(editor.Vector(), row.pressure ? 4 : 5);
        Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 2, 10, row.pressure, 1));
        tablet.Stroke(editor.Canvas(), tablet.pen, path, rising);
        ASSERT_NE(editor.CurrentDrawing(), nullptr);
        const QImage frame = editor.Grab();
        if (!Pixels())
            continue;
        // The stroke runs from the press (x = 40) on.
        const int at[] = {InkInColumn(frame, 100), InkInColumn(frame, 180), InkInColumn(frame, 262)};
        if (row.pressure) {
            // 2 x (2 + p x 8) pixels across, p smoothed once with radius 1:
            // about 11, 14 and 18.
            EXPECT_NEAR(at[0], 2 * (2 + 0.425 * 8), 3);
            EXPECT_NEAR(at[1], 2 * (2 + 0.625 * 8), 3);
            EXPECT_NEAR(at[2], 2 * (2 + 0.9 * 8), 3);
            EXPECT_LT(at[0], at[1]);
            EXPECT_LT(at[1], at[2]);
        } else {
            for (int w : at)
                EXPECT_NEAR(w, 20, 2);
        }
    }
}

// Strokes the user draws while the program is busy wait in the window
// system's queue; when the program comes back to them, each must land whole,
// with its own path, not reduced to the press and the release nor joined to
// the next. The input goes through the X server, as a mouse's does.
TEST_P(BrushWindow, StrokesQueuedWhileTheProgramIsBusyEachLandWithTheirPath)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 3);
    ASSERT_EQ(editor.CurrentDrawing(), nullptr);
    CGraphicOps& ops = ViewOps(editor);
    ASSERT_NE(Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ops, 2, 4, false, 0)), nullptr);
    QWidget* canvas = editor.Canvas();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas->window()));
    canvas->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(canvas->window()));
    const size_t stepsBefore = Undo(editor).GetUndoCount();

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    auto moveTo = [&](QPoint local) {
        const QPoint p = canvas->mapToGlobal(local);
        XTestFakeMotionEvent(x, -1, p.x(), p.y(), 0);
    };
    // Three strokes, each bent 30 pixels down in its middle, sent at once:
    // the program reads none of it until all are queued.
    constexpr int kStrokes = 3;
    for (int i = 0; i < kStrokes; ++i) {
        const int y = 60 + 50 * i;
        moveTo({60, y});
        XTestFakeButtonEvent(x, 1, 1, 0);
        for (int step = 1; step <= 20; ++step) {
            const int dx = 10 * step;
            moveTo({60 + dx, y + (step <= 10 ? 3 * step : 3 * (20 - step))});
        }
        XTestFakeButtonEvent(x, 1, 0, 0);
    }
    XSync(x, 0);
    XCloseDisplay(x);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Undo(editor).GetUndoCount() >= stepsBefore + kStrokes; }, 20000))
        << Undo(editor).GetUndoCount() - stepsBefore << " of " << kStrokes << " strokes landed";
    QTest::qWait(0);
    ASSERT_EQ(Undo(editor).GetUndoCount(), stepsBefore + kStrokes) << "strokes were lost or joined";
    // Each stroke alone, from the last: its box holds its bend.
    for (int i = kStrokes - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
        ASSERT_NE(drawing, nullptr);
        const double allHeight = drawing->GetBox().GetHeight();
        EXPECT_GT(allHeight, ops.DeviceToModel(50.0 * i + 26.0)) << "a stroke lost its path";
        if (i > 0)
            ASSERT_TRUE(Undo(editor).Undo());
    }
    const GR_Box2d first = editor.CurrentDrawing()->GetBox();
    EXPECT_GT(first.GetHeight(), ops.DeviceToModel(26.0)) << "the first stroke lost its bend";
    EXPECT_LT(first.GetHeight(), ops.DeviceToModel(40.0)) << "the first stroke took the others in";
}

TEST_P(BrushWindow, AClickMakesOneDotAtThePressPressure)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    Tablet tablet;
    editor.Goto(editor.Vector(), 6);
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 2, 12, true, 2));
    tablet.Stroke(editor.Canvas(), tablet.pen, {{150, 100}}, {0.5});
    GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    if (!Pixels())
        return;
    const QImage frame = editor.Grab();
    // A disc of radius 2 + 0.5 x 10 = 7 pixels.
    EXPECT_NEAR(InkInColumn(frame, 150), 14, 2);
    EXPECT_EQ(InkInColumn(frame, 140), 0);
    EXPECT_NEAR(InkCount(frame), 3.14159 * 49, 30);

    // A mouse click draws at the maximum.
    editor.Goto(editor.Vector(), 7);
    QTest::mouseClick(editor.Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_NE(editor.CurrentDrawing(), nullptr);
    EXPECT_NEAR(InkInColumn(editor.Grab(), 100), 24, 2);
}

TEST_P(BrushWindow, AStrokeStartsAtThePressEvenWhenTheFirstMoveLandsFarAway)
{
    // A busy view merges moves: the first one it hands on may lie far from
    // the press. The stroke still reaches back to where the button went down.
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 6);
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 4, 4, false, 1));
    const QPoint press(60, 100), far(240, 100);
    MouseStroke(editor.Canvas(), {press, far});
    GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    GR_Point2d start, end;
    ViewOps(editor).DeviceToModel(UT_Point(press.x(), press.y()), start);
    ViewOps(editor).DeviceToModel(UT_Point(far.x(), far.y()), end);
    const GR_Box2d box = drawing->GetTopLayer()->GetBox();
    ASSERT_FALSE(box.IsEmpty());
    const double slack = ViewOps(editor).DeviceToModel(6.0);
    EXPECT_LE(box.GetMin().x, std::min(start.x, end.x) + slack) << "the stroke lost its start";
    EXPECT_GE(box.GetMax().x, std::max(start.x, end.x) - slack);
    if (!Pixels())
        return;
    const QImage frame = editor.Grab();
    EXPECT_GT(InkInColumn(frame, 65), 0) << "no ink near the press";
    EXPECT_GT(InkInColumn(frame, 150), 0);
}

TEST_P(BrushWindow, AMaximumUnderOnePixelStillDrawsAPixelWide)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 8);
    CPenStyle pen = Pen(ViewOps(editor), 0, 0, true, 1);
    pen.SetMaxSize(0);
    pen.SetMinSize(0);
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, pen);
    MouseStroke(editor.Canvas(), {{30, 60}, {40, 60}, {150, 60}, {260, 60}});
    ASSERT_NE(editor.CurrentDrawing(), nullptr);
    ASSERT_EQ(editor.CurrentDrawing()->GetLayerCount(), 1);
    if (!Pixels())
        return;
    const QImage frame = editor.Grab();
    for (int x : {80, 150, 220}) {
        EXPECT_GE(InkInColumn(frame, x), 1) << x;
        EXPECT_LE(InkInColumn(frame, x), 3) << x;
    }
}

TEST_P(BrushWindow, SmoothingZeroSkipsFittingAndPressureSmoothing)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    Tablet tablet;
    const std::vector<QPoint> path = {{40, 60}, {70, 90}, {100, 70}, {130, 100}, {160, 80}, {190, 110}};
    const std::vector<qreal> pressures = {0.3, 0.6, 0.7, 0.8, 0.7, 0.6};
    for (unsigned smoothing : {0u, 3u}) {
        SCOPED_TRACE(smoothing);
        editor.Goto(editor.Vector(), 10 + int(smoothing));
        auto* brush =
            Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 2, 8, true, smoothing));
        tablet.Stroke(editor.Canvas(), tablet.pen, path, pressures);
        ASSERT_NE(editor.CurrentDrawing(), nullptr);
        const DT_FreehandRecorder* recorder = brush->GetRecorder();
        ASSERT_NE(recorder, nullptr);
        const auto& samples = recorder->GetPressureMap().Samples();
        // The press and the moves are the stroke's samples.
        ASSERT_EQ(samples.size(), path.size());
        if (smoothing == 0) {
            EXPECT_TRUE(recorder->GetPath().IsPolyline());
            EXPECT_EQ(recorder->GetPath().GetNumPoints(), path.size());
            for (size_t i = 0; i < samples.size(); ++i)
                EXPECT_FLOAT_EQ(samples[i].pressure, float(pressures[i])) << i;
        } else {
            EXPECT_FALSE(recorder->GetPath().IsPolyline());
            // One pass of radius 2 after the first entry took the second's:
            // 0.6 0.6 0.7 0.8 0.7 0.6.
            EXPECT_NEAR(samples[0].pressure, (0.6 * 4 + 0.7) / 5, 1e-5);
            EXPECT_NEAR(samples[2].pressure, (0.6 + 0.6 + 0.7 + 0.8 + 0.7) / 5, 1e-5);
        }
    }
}

TEST_P(BrushWindow, TheLiveStrokeShowsBeforeTheReleaseWithoutTheViewDrawing)
{
    struct Row {
        bool fsaa;
        const char* what;
    };
    const bool gl = GetParam() == EditorFixture::Backend::OpenGL;
    for (const Row row : {Row{false, "segments"}, Row{true, "whole stroke over the canvas objects"}}) {
        SCOPED_TRACE(row.what);
        // The multisampled branch is the OpenGL back end's alone.
        if (!gl && row.fsaa)
            continue;
        PR_Preferences::GetInstance()->m_openGLFSAA = row.fsaa;
        // The whole-stroke branch is taken over multisampled canvases only.
        PR_Preferences::GetInstance()->SetStartupFullScreenAntiAliasing(true);
        PR_Preferences::GetInstance()->SetRendererType(14);
        SheetCommands sheet;
        EditorFixture editor(GetParam());
        editor.Goto(editor.Vector(), 0);
        GR_VectorDrawingObj* drawing = editor.MakeDrawing();
        Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 4, 4, true, 2));
        auto draws = std::make_shared<int>(0);
        VectorContext(editor).GetCanvas()->AddCanvasObj(new CountingObj(draws));
        EXPECT_EQ(InkCount(editor.Grab()), 0);
        const std::vector<unsigned char> record = StoredDrawingRecord(*drawing);
        const int drawnBefore = *draws;
        auto* raster = qobject_cast<VZSCanvasWidget*>(editor.Canvas());
        const int viewPaints = raster ? raster->ViewPaintCount() : 0;

        const std::vector<QPoint> path = {{50, 50}, {100, 80}, {150, 90}, {200, 70}};
        QTest::mousePress(editor.Canvas(), Qt::LeftButton, {}, path[0]);
        for (size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(editor.Canvas(), path[i]);
        QCoreApplication::processEvents();
        // The stroke is on screen, the drawing is as it was, and the view did
        // not draw: only the tool's own redraws touched the canvas objects.
        // Both back ends keep their last frame and take the segments on it.
        const QImage live = Shown(editor.Canvas());
        EXPECT_TRUE(IsInk(live.pixel(100, 80)));
        EXPECT_TRUE(IsInk(live.pixel(150, 90)));
        EXPECT_FALSE(IsInk(live.pixel(150, 30)));
        if (raster)
            EXPECT_EQ(raster->ViewPaintCount(), viewPaints);
        EXPECT_TRUE(editor.DrawingTools().GetDrawingTool() &&
                    dynamic_cast<CFreehandTool*>(editor.DrawingTools().GetDrawingTool())->GetRecorder()->GetPath().GetNumPoints() == path.size());
        EXPECT_EQ(StoredDrawingRecord(*drawing), record);
        EXPECT_EQ(drawing->GetLayerCount(), 0);
        EXPECT_EQ(*draws - drawnBefore, row.fsaa ? int(path.size() - 1) : 0);

        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, {}, path.back());
        EXPECT_EQ(drawing->GetLayerCount(), 1);
    }
}

// A drawing at frame 0 with one mouse stroke of a 4-pixel brush, the brush
// still chosen.
GR_VectorDrawingObj* BrushedOnce(EditorFixture& editor, const std::vector<QPoint>& path)
{
    editor.Goto(editor.Vector(), 0);
    GR_VectorDrawingObj* drawing = editor.MakeDrawing();
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 4, 4, true, 2));
    MouseStroke(editor.Canvas(), path);
    return drawing;
}

TEST_P(BrushWindow, ASelectionIsFlushedAndTheCanvasRedrawnAfterTheStep)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    GR_VectorDrawingObj* drawing = BrushedOnce(editor, {{40, 40}, {120, 40}});
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    DT_Selection& selection = editor.DrawingTools().GetSelection();
    ASSERT_TRUE(selection.GetPaintedZoneSelection().AddToSelection(*drawing->GetTopLayer()));
    ASSERT_FALSE(selection.IsEmpty());
    auto draws = std::make_shared<int>(0);
    VectorContext(editor).GetCanvas()->AddCanvasObj(new CountingObj(draws));

    MouseStroke(editor.Canvas(), {{40, 120}, {120, 120}});
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(drawing->GetLayerCount(), 2);
    // The canvas list is drawn again at the paint after the step.
    Shown(editor.Canvas());
    EXPECT_GT(*draws, 0);
}

// A step's frame is drawn once, by the window's next paint, and shows what
// a paint of the whole view shows; the release itself draws no frame.
TEST_P(BrushWindow, TheStepIsDrawnOnceAtTheNextPaint)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    GR_VectorDrawingObj* drawing = BrushedOnce(editor, {{40, 40}, {120, 60}});
    Shown(editor.Canvas());
    auto draws = std::make_shared<int>(0);
    VectorContext(editor).GetCanvas()->AddCanvasObj(new CountingObj(draws));

    MouseStroke(editor.Canvas(), {{60, 150}, {140, 130}, {220, 160}});
    ASSERT_EQ(drawing->GetLayerCount(), 2);
    EXPECT_EQ(*draws, 0);
    const QImage shown = Shown(editor.Canvas()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(*draws, 1);
    EXPECT_TRUE(IsInk(shown.pixel(140, 130)));
    if (Pixels())
        EXPECT_EQ(shown, editor.Grab().convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(Backends, BrushWindow,
                         testing::Values(EditorFixture::Backend::OpenGL, EditorFixture::Backend::Painter),
                         [](const testing::TestParamInfo<EditorFixture::Backend>& info) {
                             return info.param == EditorFixture::Backend::OpenGL ? std::string("OpenGL")
                                                                                 : std::string("Painter");
                         });

} // namespace
