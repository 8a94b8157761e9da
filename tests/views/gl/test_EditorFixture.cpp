// The editor window the tool tests drive: the drawing view in its canvas
// window on both back ends, input reaching the drawing tools, modifiers
// held at the X server, the drawing's stored record, and the scroll bars
// following real zooms and rotations.
#include "support/EditorFixture.h"
#include "views/ToolTestSupport.h"

#include "core/platform/PL_Keyboard.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "render/VL_View.h"
#include "vector/EditHelpers.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/canvas/CDrawingView.h"
#include "views/grid/CGridControl.h"
#include "vector/graphics/CGraphicOps.h"
#include "support/ImagePSNR.h"

#include <QPainter>
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/host/CScrollDrawView.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a real drawing view inside its window and checks what comes out of it: tool events,
// scroll bar state, the bytes of a stored drawing and the painted pixels. Each test runs once per
// back end and builds its own EditorFixture, so no editor is carried over to the next test.
// Expected values mostly come from querying the view again after a change, not from fixed numbers.
// The grid test at the end compares a grabbed frame with a picture QPainter draws through the
// view's own world-to-device mapping.
const bool s_shared = [] {
    // Qt wants this attribute set before the application object is constructed, so a
    // namespace-scope initializer sets it; a fixture would run too late.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class EditorWindow : public testing::TestWithParam<EditorFixture::Backend> {};

TEST_P(EditorWindow, ShowsTheDrawingViewInACanvasWindowOfTheGivenSize)
{
    // Declared before the editor and so destroyed after it. The brush selected further down is
    // expected to be a RecordingTool, whose counters show which events arrived.
    RecordingToolTable table;
    EditorFixture editor(GetParam(), QSize(300, 220));
    EXPECT_EQ(editor.Canvas()->size(), QSize(300, 220));
    // Comparing two booleans checks both directions: the OpenGL run must have a VZSCanvasGL and
    // the Painter run must not.
    EXPECT_EQ(GetParam() == EditorFixture::Backend::OpenGL, dynamic_cast<VZSCanvasGL*>(editor.Canvas()) != nullptr);
    EXPECT_NE(dynamic_cast<CDrawingView*>(&editor.View()), nullptr);
    EXPECT_EQ(editor.Environment().GetHost(), &editor.Window());
    EXPECT_EQ(editor.DrawingTools().GetDrawingView(), &editor.View());
    EXPECT_TRUE(editor.DrawingTools().IsCurrentToolManager());
    EXPECT_EQ(editor.Window().windowTitle(), "Drawing View");
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), editor.Vector());
    EXPECT_TRUE(editor.View().HasPainted());
    const QImage frame = editor.Grab();
    // The grabbed frame is in physical pixels: at a device pixel ratio of 2, the 300 by 220 canvas
    // gives 600 by 440.
    EXPECT_EQ(frame.size(), QSize(300, 220) * editor.Canvas()->devicePixelRatio());

    // A click on the canvas is a press and a release for the current tool.
    editor.DrawingTools().SelectTool(DT_DrawingToolManager::kBrush);
    auto* brush = dynamic_cast<RecordingTool*>(editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(brush, nullptr);
    QTest::mouseClick(editor.Canvas(), Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(brush->Count("down"), 1);
    EXPECT_EQ(brush->Count("up"), 1);
}

TEST_P(EditorWindow, TheScrollBarsFollowRealZoomsAndRotations)
{
    EditorFixture editor(GetParam());
    auto& view = dynamic_cast<CDrawingView&>(editor.View());
    QScrollBar* h = editor.Window().HorizontalScrollBar();
    QScrollBar* v = editor.Window().VerticalScrollBar();
    int min = 0, max = 0;
    view.GetWorldHorizontalMinMaxRange(min, max);
    EXPECT_EQ(h->minimum(), min);
    EXPECT_EQ(h->maximum(), max);
    // The range must not be empty: std::clamp in check needs its low bound no higher than its high
    // one, and a bar with a single value could not move the view.
    EXPECT_LT(min, max);
    auto check = [&] {
        int w = 0, hgt = 0, x = 0, y = 0;
        view.GetCanvasDimension(w, hgt);
        view.GetCanvasPosition(x, y);
        EXPECT_EQ(h->pageStep(), w);
        EXPECT_EQ(v->pageStep(), hgt);
        EXPECT_EQ(h->singleStep(), view.GetHorizontalUnitIncrement());
        EXPECT_EQ(v->singleStep(), view.GetVerticalUnitIncrement());
        // A bar cannot hold a value outside its range, so the view's position is clamped before
        // comparing: with a range of -100 to 100, a position of 130 is expected to read 100.
        EXPECT_EQ(h->value(), std::clamp(x, h->minimum(), h->maximum()));
        EXPECT_EQ(v->value(), std::clamp(y, v->minimum(), v->maximum()));
    };
    check();
    // The starting page step serves twice: zooming in must make it smaller, since less of the
    // world fits the canvas, and the final reset must bring it back exactly.
    const int page = h->pageStep();
    view.OnCanvasZoomIn();
    view.OnCanvasZoomIn();
    check();
    EXPECT_LT(h->pageStep(), page);
    // Moving the bar moves the view, and the view's position comes back.
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    int x = 0, y = 0;
    view.GetCanvasPosition(x, y);
    EXPECT_EQ(x, h->value());
    view.OnCanvasRotateClockwise();
    check();
    view.OnCanvasZoomOut();
    check();
    view.OnResetCanvasTransform();
    check();
    EXPECT_EQ(h->pageStep(), page);
}

TEST_P(EditorWindow, TheStoredRecordTellsDrawingsApart)
{
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 2);
    GR_VectorDrawingObj* drawing = editor.MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(editor.CurrentDrawing(), drawing);
    const std::vector<unsigned char> empty = StoredDrawingRecord(*drawing);
    EXPECT_FALSE(empty.empty());
    // Two reads of an unchanged drawing must agree, or the difference found after the insert could
    // come from the storing itself.
    EXPECT_EQ(StoredDrawingRecord(*drawing), empty);

    auto* context = dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
    ASSERT_NE(context, nullptr);
    GR_DrawingAccess& access = context->GetCurrentDrawingAccess();
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(et::Line({{0, 0}, {40, 30}}, 2), layer);
    access.EndOperations(true);
    // The record is read again only after EndOperations has closed the edit that BeginOperations
    // opened.
    EXPECT_NE(StoredDrawingRecord(*drawing), empty);

    // An empty cell has no drawing.
    editor.Goto(editor.Vector(), 5);
    // Only frame 2 was given a drawing; the lookup must report null here and not fall back to that
    // one.
    EXPECT_EQ(editor.CurrentDrawing(), nullptr);
}

TEST_P(EditorWindow, ModifiersHeldAtTheServerAgreeWithTheLiveQuery)
{
    EditorFixture editor(GetParam());
    struct Row {
        Qt::KeyboardModifiers held;
        bool shift, command, option, control;
    };
    // The names cross over: Qt's Control is expected as Command, Alt as Alternate and Meta as
    // Control. The false entries matter too, since a key must not show up under a second name.
    const Row rows[] = {
        {Qt::ShiftModifier, true, false, false, false},
        {Qt::ControlModifier, false, true, false, false},
        {Qt::AltModifier | Qt::ShiftModifier, true, false, true, false},
        {Qt::MetaModifier, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.held));
        // Lives for one pass of the loop; the check after the loop expects no modifier to be left
        // once the last one is gone.
        XTestModifiers keys(row.held);
        EXPECT_EQ(keys.Held(), row.held);
        const PL_Keyboard::Flags live(true);
        EXPECT_EQ(live.IsShiftPressed(), row.shift);
        EXPECT_EQ(live.IsCommandPressed(), row.command);
        EXPECT_EQ(live.IsAlternatePressed(), row.option);
        EXPECT_EQ(live.IsControlPressed(), row.control);
    }
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers() & ~Qt::KeypadModifier, Qt::NoModifier);
}

INSTANTIATE_TEST_SUITE_P(Backends, EditorWindow,
                         testing::Values(EditorFixture::Backend::OpenGL, EditorFixture::Backend::Painter),
                         [](const testing::TestParamInfo<EditorFixture::Backend>& info) {
                             return info.param == EditorFixture::Backend::OpenGL ? std::string("OpenGL")
                                                                                 : std::string("Painter");
                         });

} // namespace

namespace {

// The 12-field guide as W4's grid tests write it down (a = 2500, b = 1875),
// drawn by QPainter at the device points the view's render context gives.
QImage FieldGuideReference(CGraphicOps& ops, QSize size, int fields, int a, int b)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    auto device = [&ops](double x, double y) {
        VS_Vector d;
        ops.WorldToDevice(VS_Vector(float(x), float(y), 0.0f), d);
        return QPointF(d.x, d.y);
    };
    auto pen = [&painter](const QColor& c, double width) {
        // Flat caps end a line exactly at its end points. Qt's default square cap would add half
        // the pen width at each end, 1.5 pixels for the wide axes.
        QPen p(c, width);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        painter.setPen(p);
    };
    auto line = [&](double x0, double y0, double x1, double y1) { painter.drawLine(device(x0, y0), device(x1, y1)); };
    const QColor dark(140, 140, 140), light(214, 214, 214);
    pen(dark, 1);
    painter.drawPolyline(QPolygonF{device(-a, -b), device(a, -b), device(a, b), device(-a, b), device(-a, -b)});
    for (int i = 1; i < fields; ++i) {
        // Multiplying before dividing keeps the truncation below one world unit: with 12 fields, i
        // = 11 gives x = 2291 and y = 1718.
        const int y = i * b / fields, x = i * a / fields;
        line(-a, y, a, y);
        line(-a, -y, a, -y);
        line(x, -b, x, b);
        line(-x, -b, -x, b);
    }
    // Drawn after the field lines so that the axes cover them, with the diagonals last, on top of
    // both.
    pen(dark, 3);
    line(0, -b, 0, b);
    line(-a, 0, a, 0);
    pen(light, 1);
    line(-a, -b, a, b);
    line(a, -b, -a, b);
    painter.end();
    return image;
}

TEST_P(EditorWindow, AnEmptyDrawingWithTheFieldGridMatchesTheGridReference)
{
    EditorFixture editor(GetParam(), QSize(320, 240));
    CGridControl* grid = editor.View().GetGridControl();
    ASSERT_NE(grid, nullptr);
    grid->On12FieldGrid();
    if (!grid->IsVisible())
        grid->OnShowHideGrid();
    int a = 0, b = 0;
    grid->FieldFrame(a, b);
    ASSERT_EQ(a, 2500);
    ASSERT_EQ(b, 1875);
    // Zoomed out below the labels' thresholds: lines only, as the reference.
    CGraphicOps& ops = *editor.View().GetGrOps();
    // Pixels per world unit, measured along x: 1000 units that cover 19 pixels give 0.019. Only
    // the x difference is used, so the view must not be rotated.
    auto scale = [&] {
        VS_Vector o, e;
        ops.WorldToDevice(VS_Vector(0.0f, 0.0f, 0.0f), o);
        ops.WorldToDevice(VS_Vector(1000.0f, 0.0f, 0.0f), e);
        return (e.x - o.x) / 1000.0;
    };
    editor.Grab();
    // Stops after ten zooms even if the scale never falls far enough; the assertion below then
    // fails instead of the test hanging.
    for (int i = 0; i < 10 && scale() >= 0.019; ++i) {
        editor.View().OnCanvasZoomOut();
        editor.Grab();
    }
    ASSERT_LT(scale(), 0.019);
    // Scaling brings a frame grabbed at a higher device pixel ratio back to the reference's size.
    const QImage shot = editor.Grab().convertToFormat(QImage::Format_RGB32).scaled(QSize(320, 240));
    const QImage reference = FieldGuideReference(ops, QSize(320, 240), 12, a, b);
    const double psnr = PSNR(shot, reference);
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GT(psnr, 28.0);
    // The 16-field guide is another picture.
    EXPECT_LT(PSNR(shot, FieldGuideReference(ops, QSize(320, 240), 16, 3333, 2499)), psnr - 3.0);
}

} // namespace
