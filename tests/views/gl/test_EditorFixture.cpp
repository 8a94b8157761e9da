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

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class EditorWindow : public testing::TestWithParam<EditorFixture::Backend> {};

TEST_P(EditorWindow, ShowsTheDrawingViewInACanvasWindowOfTheGivenSize)
{
    RecordingToolTable table;
    EditorFixture editor(GetParam(), QSize(300, 220));
    EXPECT_EQ(editor.Canvas()->size(), QSize(300, 220));
    EXPECT_EQ(GetParam() == EditorFixture::Backend::OpenGL, dynamic_cast<VZSCanvasGL*>(editor.Canvas()) != nullptr);
    EXPECT_NE(dynamic_cast<CDrawingView*>(&editor.View()), nullptr);
    EXPECT_EQ(editor.Environment().GetHost(), &editor.Window());
    EXPECT_EQ(editor.DrawingTools().GetDrawingView(), &editor.View());
    EXPECT_TRUE(editor.DrawingTools().IsCurrentToolManager());
    EXPECT_EQ(editor.Window().windowTitle(), "Drawing View");
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), editor.Vector());
    EXPECT_TRUE(editor.View().HasPainted());
    const QImage frame = editor.Grab();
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
    EXPECT_LT(min, max);
    auto check = [&] {
        int w = 0, hgt = 0, x = 0, y = 0;
        view.GetCanvasDimension(w, hgt);
        view.GetCanvasPosition(x, y);
        EXPECT_EQ(h->pageStep(), w);
        EXPECT_EQ(v->pageStep(), hgt);
        EXPECT_EQ(h->singleStep(), view.GetHorizontalUnitIncrement());
        EXPECT_EQ(v->singleStep(), view.GetVerticalUnitIncrement());
        EXPECT_EQ(h->value(), std::clamp(x, h->minimum(), h->maximum()));
        EXPECT_EQ(v->value(), std::clamp(y, v->minimum(), v->maximum()));
    };
    check();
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
    EXPECT_EQ(StoredDrawingRecord(*drawing), empty);

    auto* context = dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
    ASSERT_NE(context, nullptr);
    GR_DrawingAccess& access = context->GetCurrentDrawingAccess();
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(et::Line({{0, 0}, {40, 30}}, 2), layer);
    access.EndOperations(true);
    EXPECT_NE(StoredDrawingRecord(*drawing), empty);

    // An empty cell has no drawing.
    editor.Goto(editor.Vector(), 5);
    EXPECT_EQ(editor.CurrentDrawing(), nullptr);
}

TEST_P(EditorWindow, ModifiersHeldAtTheServerAgreeWithTheLiveQuery)
{
    EditorFixture editor(GetParam());
    struct Row {
        Qt::KeyboardModifiers held;
        bool shift, command, option, control;
    };
    const Row rows[] = {
        {Qt::ShiftModifier, true, false, false, false},
        {Qt::ControlModifier, false, true, false, false},
        {Qt::AltModifier | Qt::ShiftModifier, true, false, true, false},
        {Qt::MetaModifier, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.held));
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
