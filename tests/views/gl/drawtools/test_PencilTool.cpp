// The pencil in the editor window: a drag becomes one fitted centre-line
// stroke in a new pencil layer with the pen's line style, undone and redone
// byte for byte; clicks and repeated points add nothing; an empty cell gets
// its drawing with the line.
#include "DrawToolsSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "drawtools/pencil/DT_PenTool.h"
#include "views/DrawingEditSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using M = DT_DrawingToolManager;

// Has to happen before the application object exists, so it is done while static objects are
// initialised.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// A wave across the canvas, one pointer sample every 4 pixels.
std::vector<QPoint> Wave()
{
    // Gives 61 points with y between 70 and 170. The sine's argument runs from 0 to 240 / 38 =
    // 6.3, about one full period, so the fit has to follow bends in both directions.
    std::vector<QPoint> points;
    for (int x = 40; x <= 280; x += 4)
        points.emplace_back(x, 120 + int(std::lround(50.0 * std::sin((x - 40) / 38.0))));
    return points;
}

// The parameter is the backend, so each test below runs once for each way of painting the canvas.
class PencilTool : public testing::TestWithParam<EditorFixture::Backend> {};

TEST_P(PencilTool, ADragAddsOneFittedStrokeInANewPencilLayerUndoneAndRedoneExactly)
{
    dtt::ToolEditor t(GetParam(), M::kPencil);
    // The stroke's thickness is expected to be the 6 given first, not the 3.
    t.SetPen(6, 3, t.ink);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    auto* pencil = dynamic_cast<DT_PenTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(pencil, nullptr);
    const auto before = StoredDrawingRecord(*drawing);
    const size_t steps = t.Undo().GetUndoCount();

    const std::vector<QPoint> wave = Wave();
    t.Drag(wave);
    // Feedback was drawn while the pointer moved, and the tool's path is empty again after the
    // release, so the next drag starts from nothing.
    EXPECT_GT(pencil->GetFeedbackCount(), 0u);
    EXPECT_EQ(pencil->GetPath().GetNumPoints(), 0u);
    const auto layers = dtt::LayersOfType(*drawing, GR_Layer::Pencil);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(drawing->GetLayerCount(), 1);
    const auto strokes = dtt::StrokesOf(*layers[0]);
    ASSERT_FALSE(strokes.empty());
    for (const GR_StrokeData& s : strokes) {
        EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
        EXPECT_FLOAT_EQ(s.GetLineStyle().GetThickness(), 6.0f);
        EXPECT_EQ(s.GetLineStyle().GetColorID(), t.ink);
    }

    // Within the fitting tolerance of the pointer path, both ways.
    std::vector<GR_Point2d> pointer;
    // The strokes are stored in model coordinates, so the pointer's pixels are converted before
    // distances are measured.
    for (QPoint p : wave)
        pointer.push_back(t.ToModel(p));
    const double tolerance = DT_PenTool::FittingTolerance(t.pen, t.Ops());
    // Five per cent and a thousandth more than the tolerance, for sampling and rounding: a
    // tolerance of 2 allows 2.101.
    const double slack = tolerance * 1.05 + 1e-3;
    const std::vector<GR_Point2d> fitted = dtt::Sample(strokes);
    // This direction catches a curve that swings away from the drag. The loop after it catches
    // parts of the drag that the curve leaves out, which this one would not notice.
    for (const GR_Point2d& p : fitted)
        ASSERT_LE(dtt::DistanceToPolyline(p, pointer), slack) << p.x << "," << p.y;
    for (const GR_Point2d& p : pointer)
        ASSERT_LE(dtt::DistanceToPolyline(p, fitted), slack) << p.x << "," << p.y;

    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Pencil Tool"));
    const auto after = StoredDrawingRecord(*drawing);
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*drawing) == before);
    ASSERT_TRUE(t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*drawing) == after);
}

TEST_P(PencilTool, APenOfSizeZeroDrawsAThinLineOfThicknessOne)
{
    dtt::ToolEditor t(GetParam(), M::kPencil);
    t.SetPen(0, 2, t.ink);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    t.Drag({{50, 50}, {90, 70}, {130, 60}, {170, 90}});
    const auto layers = dtt::LayersOfType(*drawing, GR_Layer::Pencil);
    ASSERT_EQ(layers.size(), 1u);
    // Size 0 changes the line type as well as the number: the style becomes ThinLine with a raw
    // thickness of 1, not a thick line of no width.
    for (const GR_StrokeData& s : dtt::StrokesOf(*layers[0])) {
        EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
        EXPECT_FLOAT_EQ(s.GetLineStyle().GetRawThickness(), 1.0f);
    }
}

TEST_P(PencilTool, AClickAndRepeatedPointsAddNothing)
{
    dtt::ToolEditor t(GetParam(), M::kPencil);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    auto* pencil = dynamic_cast<DT_PenTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(pencil, nullptr);
    const auto before = StoredDrawingRecord(*drawing);
    const size_t steps = t.Undo().GetUndoCount();
    QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    // Four samples at one point have no length, so even a press, move and release in full must
    // count as no line.
    t.Drag({{120, 80}, {120, 80}, {120, 80}, {120, 80}});
    EXPECT_EQ(pencil->GetFeedbackCount(), 0u);
    EXPECT_TRUE(StoredDrawingRecord(*drawing) == before);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    // Not even an empty pencil layer may remain, so a layer may only be added together with a
    // stroke.
    EXPECT_EQ(drawing->GetLayerCount(), 0);
}

TEST_P(PencilTool, OnAnEmptyCellTheDrawingIsMadeWithTheLineAndUndoneWithIt)
{
    // Declared before the editor and so destroyed after it, which keeps it in place for as long as
    // the editor's undo list exists.
    SheetCommands sheet;  // the removal that undoes the drawing's creation
    dtt::ToolEditor t(GetParam(), M::kPencil);
    // Moves to a cell without a drawing. MakeDrawing is not called here, so the drag itself has to
    // bring the drawing about.
    t.editor.Goto(t.editor.Vector(), 3);
    ASSERT_EQ(t.editor.CurrentDrawing(), nullptr);
    const size_t steps = t.Undo().GetUndoCount();
    t.Drag({{60, 60}, {100, 90}, {140, 80}, {180, 120}});
    GR_VectorDrawingObj* drawing = t.editor.CurrentDrawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(dtt::LayersOfType(*drawing, GR_Layer::Pencil).size(), 1u);
    // One step: the drawing's creation, which takes the line with it.
    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
    // The label tells which step was kept: a separate "Pencil Tool" step on top would need two
    // undos to empty the cell.
    EXPECT_NE(t.Undo().GetUndoLabel(), UT_String("Pencil Tool"));
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Create Drawing"));
    ASSERT_TRUE(t.Undo().Undo());
    // The cell is empty again, not left with a drawing that has no lines.
    EXPECT_EQ(t.editor.CurrentDrawing(), nullptr);
}

// The last argument names the instances, so a failure reads as OpenGL or Painter instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Backends, PencilTool,
                         testing::Values(EditorFixture::Backend::OpenGL, EditorFixture::Backend::Painter),
                         [](const auto& info) {
                             return info.param == EditorFixture::Backend::OpenGL ? "OpenGL" : "Painter";
                         });

} // namespace
