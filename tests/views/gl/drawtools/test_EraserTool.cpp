// The eraser in the editor window: a stroke cutting a filled shape as one
// undoable step, nothing in an empty cell, the live colour of the view's
// background, pen sizes of its own, the swept-stroke tool changing nothing,
// and the pen's eraser end erasing while the brush stays selected.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

using namespace brushtest;

namespace {

// A static initialiser is early enough for Qt, which needs this attribute before the application
// object is constructed; SetUp would be too late.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class EraserWindow : public testing::TestWithParam<EditorFixture::Backend> {
protected:
    // Frames are read back on OpenGL; the QPainter back end of the editor
    // window gets no painter outside its own renderer.
    bool Pixels() const { return GetParam() == EditorFixture::Backend::OpenGL; }
    // The pen style manager is global and selecting the eraser takes it out of brush mode, so each
    // test is put back into brush mode before it starts.
    void SetUp() override
    {
        DT_RegisterBrushTools();
        GR_GlobalPenStyleManager().switchToBrushStyle();
    }
    UT_UndoRedoManager& Undo(EditorFixture& editor) { return *editor.Project()->GetUndoRedoManager(); }
    // A band of brush ink across the canvas at y = 120, 24 pixels high.
    GR_VectorDrawingObj* Band(EditorFixture& editor)
    {
        // Makes the drawing first and then paints on it with one brush stroke, leaving the brush
        // selected; the test of the pen's eraser end relies on that. A pen size of 12 works as a
        // radius here, hence the height of 24, from y 108 to 132.
        editor.Goto(editor.Vector(), 0);
        GR_VectorDrawingObj* drawing = editor.MakeDrawing();
        Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 12, 12, true, 2));
        MouseStroke(editor.Canvas(), {{50, 120}, {60, 120}, {160, 120}, {260, 120}});
        return drawing;
    }
};

TEST_P(EraserWindow, AStrokeAcrossAFilledShapeRemovesThatAreaInOneStep)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    GR_VectorDrawingObj* drawing = Band(editor);
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    // Taken before the eraser is used, as the reference for the pixel-by-pixel comparison in
    // afterDo.
    const QImage before = editor.Grab();
    if (Pixels())
        ASSERT_TRUE(IsInk(before.pixel(160, 120)));
    auto* eraser = Use<DT_BrushSelectionTool>(editor, DT_DrawingToolManager::kEraser,
                                              Pen(ViewOps(editor), 6, 6, true, 2));
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(eraser->GetCursor(UT_Point(0, 0)), 46);

    // The band is already drawn at this point, so the action under test is the eraser stroke
    // alone.
    UndoRoundTrip trip(*editor.Project());
    const std::vector<unsigned char> recordBefore = StoredDrawingRecord(*drawing);
    std::vector<unsigned char> recordAfter;
    UndoRoundTripHooks hooks;
    // Besides checking the result, this keeps the record that afterRedo compares with; afterUndo
    // compares with the one taken before the stroke.
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo(editor).GetUndoLabel(), UT_String("Eraser Tool"));
        recordAfter = StoredDrawingRecord(*drawing);
        EXPECT_NE(recordAfter, recordBefore);
        // Label and record are checked on both back ends, the pixels below only where frames can
        // be read back.
        if (!Pixels())
            return;
        const QImage after = editor.Grab();
        // Background under the eraser's path, the rest as it was.
        for (int y = 110; y <= 130; y += 4)
            EXPECT_FALSE(IsInk(after.pixel(160, y))) << y;
        // Counts the pixels that changed between ink and background in either direction. The
        // eraser's radius of 6 clears about x 154 to 166, and the limit of 9 leaves 3 pixels for
        // the edges.
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (IsInk(after.pixel(x, y)) != IsInk(before.pixel(x, y))) {
                    ++changed;
                    EXPECT_NEAR(x, 160, 9) << x << "," << y;
                }
        // A cut 12 pixels wide through a band 24 high is about 288 pixels, so more than 240 shows
        // that it goes right through.
        EXPECT_GT(changed, 12 * 20);
        // These two points are 60 pixels to the left and right of the cut, so the band must
        // survive on both sides.
        EXPECT_TRUE(IsInk(after.pixel(100, 120)));
        EXPECT_TRUE(IsInk(after.pixel(220, 120)));
    };
    hooks.afterUndo = [&] { EXPECT_EQ(StoredDrawingRecord(*drawing), recordBefore); };
    hooks.afterRedo = [&] { EXPECT_EQ(StoredDrawingRecord(*drawing), recordAfter); };
    // The path runs from y 50 to 180 and so crosses the band completely. The hooks capture locals
    // by reference, which is fine because those locals outlive the call.
    trip.Run([&] { MouseStroke(editor.Canvas(), {{160, 50}, {160, 60}, {160, 120}, {160, 180}}); }, hooks);
}

TEST_P(EraserWindow, OnAnEmptyCellNothingIsChangedOrRecorded)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    // No drawing is made at this position, unlike in the other tests, so the eraser finds an empty
    // cell.
    editor.Goto(editor.Vector(), 9);
    Use<DT_BrushSelectionTool>(editor, DT_DrawingToolManager::kEraser, Pen(ViewOps(editor), 6, 6, true, 2));
    const size_t steps = Undo(editor).GetUndoCount();
    MouseStroke(editor.Canvas(), {{60, 60}, {160, 120}});
    // The stroke must not create a drawing just to erase from it.
    EXPECT_EQ(editor.CurrentDrawing(), nullptr);
    EXPECT_EQ(Undo(editor).GetUndoCount(), steps);
}

TEST_P(EraserWindow, TheLiveColourFollowsTheDrawingViewsBackgroundRule)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 0);
    editor.MakeDrawing();
    PR_Preferences* preferences = PR_Preferences::GetInstance();
    // The preferences are a singleton shared with other tests, so both values are kept here and
    // written back at the end.
    const bool useScene = preferences->m_useSceneBGColor;
    const int colour = preferences->m_drawingViewBGColor;
    auto* eraser =
        Use<DT_BrushSelectionTool>(editor, DT_DrawingToolManager::kEraser, Pen(ViewOps(editor), 6, 6, true, 2));
    ASSERT_NE(eraser, nullptr);
    struct Row {
        bool useSceneBGColor;
        VS_RGBA expected;
    };
    // The lowest byte of the preference is red: 0xFF204060 is expected as red 0x60, green 0x40,
    // blue 0x20, alpha 0xFF.
    preferences->m_drawingViewBGColor = int(0xFF204060u);
    const VS_RGBA scene = editor.Scene()->GetBackgroundColor();
    // With the flag set the eraser is expected to take the preference's colour, and with it
    // cleared the scene's background.
    for (const Row& row : {Row{true, VS_RGBA(0x60, 0x40, 0x20, 0xFF)}, Row{false, scene}}) {
        SCOPED_TRACE(row.useSceneBGColor);
        preferences->m_useSceneBGColor = row.useSceneBGColor;
        // The colour is read after a fresh click in each row, with the same tool still selected,
        // so it has to be worked out anew for each stroke and not once on selection.
        QTest::mouseClick(editor.Canvas(), Qt::LeftButton, {}, QPoint(30, 30));
        EXPECT_TRUE(eraser->GetColor() == row.expected);
    }
    preferences->m_useSceneBGColor = useScene;
    preferences->m_drawingViewBGColor = colour;
}

TEST_P(EraserWindow, EraserAndBrushKeepTheirOwnPenSizes)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    editor.Goto(editor.Vector(), 0);
    GR_PenStyleManager& pens = GR_GlobalPenStyleManager();
    // These are copies, while GetBrushPen() and GetEraserPen() give access to the global pens
    // themselves. Assigning the copies back at the end undoes the sizes set here.
    const CPenStyle brushPen = pens.GetBrushPen(), eraserPen = pens.GetEraserPen();
    pens.GetBrushPen().SetMaxSize(7);
    pens.GetEraserPen().SetMaxSize(21);
    DT_DrawingToolManager& tools = editor.DrawingTools();
    // The second round comes back to each tool after the other was used, which would show a size
    // carried over from one pen to the other.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tools.SelectTool(DT_DrawingToolManager::kEraser);
        ASSERT_NE(tools.GetDrawingTool(), nullptr);
        EXPECT_FALSE(pens.IsBrushMode());
        EXPECT_EQ(tools.GetDrawingTool()->GetToolPenStyle().GetMaxSize(), 21u);
        tools.SelectTool(DT_DrawingToolManager::kBrush);
        EXPECT_TRUE(pens.IsBrushMode());
        EXPECT_EQ(tools.GetDrawingTool()->GetToolPenStyle().GetMaxSize(), 7u);
    }
    pens.GetBrushPen() = brushPen;
    pens.GetEraserPen() = eraserPen;
}

TEST_P(EraserWindow, TheSweptStrokeToolShowsItsStrokeAndChangesNothing)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    GR_VectorDrawingObj* drawing = Band(editor);
    ASSERT_NE(drawing, nullptr);
    auto* swept = Use<DT_BrushSelectionTool>(editor, DT_DrawingToolManager::kBrushSelection,
                                             Pen(ViewOps(editor), 6, 6, true, 2));
    ASSERT_NE(swept, nullptr);
    EXPECT_EQ(swept->GetCursor(UT_Point(0, 0)), 47);
    swept->SetColor(VS_RGBA(178, 24, 17, 255));
    const std::vector<unsigned char> record = StoredDrawingRecord(*drawing);
    const size_t steps = Undo(editor).GetUndoCount();
    // The button stays down until the pixel check, so the stroke is still live, and processEvents
    // lets the canvas repaint. The point (150, 60) is the stroke's middle corner and lies well
    // above the band, so ink there can come only from the live stroke.
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(editor.Canvas(), QPoint(150, 60));
    QTest::mouseMove(editor.Canvas(), QPoint(200, 40));
    QCoreApplication::processEvents();
    if (Pixels())
        EXPECT_TRUE(IsInk(Shown(editor.Canvas()).pixel(150, 60)));
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, {}, QPoint(200, 40));
    // After the release the stroke is gone from the view, and neither the drawing nor the undo
    // history has kept anything of it.
    EXPECT_EQ(StoredDrawingRecord(*drawing), record);
    EXPECT_EQ(Undo(editor).GetUndoCount(), steps);
    if (Pixels())
        EXPECT_FALSE(IsInk(editor.Grab().pixel(150, 60)));
}

TEST_P(EraserWindow, ThePensEraserEndErasesWhileTheBrushStaysSelected)
{
    SheetCommands sheet;
    EditorFixture editor(GetParam());
    GR_VectorDrawingObj* drawing = Band(editor);
    ASSERT_NE(drawing, nullptr);
    DT_DrawingToolManager& tools = editor.DrawingTools();
    ASSERT_EQ(tools.GetDrawingToolID(), DT_DrawingToolManager::kBrush);
    Tablet tablet;
    const size_t steps = Undo(editor).GetUndoCount();
    const std::vector<unsigned char> banded = StoredDrawingRecord(*drawing);
    // The same path as the mouse eraser takes, but sent as the tablet's eraser end with a pressure
    // of 0.8 at each point.
    tablet.Stroke(editor.Canvas(), tablet.eraser, {{160, 50}, {160, 60}, {160, 120}, {160, 180}}, {0.8, 0.8, 0.8, 0.8});
    EXPECT_EQ(tools.GetDrawingToolID(), DT_DrawingToolManager::kBrush);
    // The step carries the eraser's label although the selected tool is still the brush.
    EXPECT_EQ(Undo(editor).GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo(editor).GetUndoLabel(), UT_String("Eraser Tool"));
    // Erasing cuts the existing layer and adds none; the brush stroke further down does add one.
    EXPECT_EQ(drawing->GetLayerCount(), 1);
    EXPECT_NE(StoredDrawingRecord(*drawing), banded);
    if (Pixels())
        EXPECT_FALSE(IsInk(editor.Grab().pixel(160, 120)));

    // The eraser end's last report was 300 ms ago: the pen draws again.
    QTest::qWait(350);
    // At y 200 this stroke stays clear of the band, which ends at y 132.
    tablet.Stroke(editor.Canvas(), tablet.pen, {{30, 200}, {40, 200}, {120, 200}, {200, 200}}, {0.8, 0.8, 0.8, 0.8});
    EXPECT_EQ(Undo(editor).GetUndoLabel(), UT_String("Brush Tool"));
    EXPECT_EQ(drawing->GetLayerCount(), 2);
    // Using the eraser end must not leave the global pen style in eraser mode.
    EXPECT_TRUE(GR_GlobalPenStyleManager().IsBrushMode());
}

// Runs each test on both back ends; on Painter the checks guarded by Pixels() are left out.
INSTANTIATE_TEST_SUITE_P(Backends, EraserWindow,
                         testing::Values(EditorFixture::Backend::OpenGL, EditorFixture::Backend::Painter),
                         [](const testing::TestParamInfo<EditorFixture::Backend>& info) {
                             return info.param == EditorFixture::Backend::OpenGL ? std::string("OpenGL")
                                                                                 : std::string("Painter");
                         });

} // namespace
