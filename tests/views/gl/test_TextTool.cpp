// The text tool in the editor window: creating objects by click and drag,
// the width handle, moving by the border, ending an edit, automatic width
// again, the drawing made in an empty cell, the blinking caret, and the
// tool's record around undo.
#include "views/gl/TextToolSupport.h"

#include "views/DrawingEditSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "views/canvas/CCanvasView.h"
#include "views/fonts/FUI_FontProperties.h"
#include "views/overlay/DT_OverlayWindow.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <cmath>

using namespace text_test;

namespace {

const bool s_pinned = kFontsPinned;

double Width(const GR_Point2d* corners) { return corners[0].GetDistance(corners[1]); }

// Whether an image holds a dark pixel (the caret is a black line).
bool HasDarkPixel(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) > 128 && qRed(p) < 64 && qGreen(p) < 64 && qBlue(p) < 64)
                return true;
        }
    return false;
}

struct Tool : TextEditor {
    using TextEditor::TextEditor;
    int Mode() const { return TextEditor::Tool().GetMode(); }
    // The current object's box as it is now.
    QPoint Corner(int i) const
    {
        GR_Point2d c[4];
        Access().GetCurrentBox(c);
        return ToWidget(c[i]);
    }
    QPoint Between(int a, int b) const
    {
        GR_Point2d c[4];
        Access().GetCurrentBox(c);
        return ToWidget(GR_Point2d((c[a].x + c[b].x) / 2, (c[a].y + c[b].y) / 2));
    }
    // Widget pixels for a length in model units (rounded).
    int Pixels(double units) const { return int(std::lround(units / UnitsPerPixel())); }
    QString Label() const { return Undo().GetUndoLabel().ToQString(); }
};

}  // namespace

TEST(TextTool, AClickOnEmptyPaperMakesAnObjectOfAutomaticWidthWithACaret)
{
    Tool t;
    const size_t steps = t.Undo().GetUndoCount();
    t.Click(QPoint(150, 140));
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    EXPECT_TRUE(t.Tools().isGrabbingKeyBoard());
    ASSERT_EQ(t.drawing->GetTextLayerCount(), 1);
    GR_TextLayer* layer = t.Layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isFixedWidth());
    const GR_Point2d at = t.ToModel(QPoint(150, 140));
    EXPECT_NEAR(layer->getLocation().x, at.x, 1e-6);
    EXPECT_NEAR(layer->getLocation().y, at.y, 1e-6);
    GR_Point2d a, b;
    EXPECT_TRUE(t.Access().GetTextCursorWPos(a, b));
    EXPECT_GT(a.GetDistance(b), 0.0);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Label(), "New Text Object");
    // Undo takes the object away again.
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.drawing->GetTextLayerCount(), 0);
}

TEST(TextTool, ADragOfMoreThanAHundredUnitsRightMakesAFixedWidthObjectOfThatWidth)
{
    struct Row {
        double units;
        bool fixed;
    };
    for (const Row& row : {Row{400.0, true}, Row{60.0, false}, Row{-300.0, false}}) {
        SCOPED_TRACE(row.units);
        Tool t;
        const QPoint from(100, 150);
        const QPoint to = from + QPoint(t.Pixels(row.units), 0);
        t.Drag(from, to);
        EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
        GR_TextLayer* layer = t.Layer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isFixedWidth(), row.fixed);
        if (row.fixed) {
            const double dragged = t.ToModel(to).x - t.ToModel(from).x;
            EXPECT_NEAR(layer->getTextWidth(), dragged, 1e-6);
            EXPECT_EQ(t.Label(), "Set Text Width");
        }
    }
}

TEST(TextTool, TheWidthHandleNeverMakesTheBoxNarrowerThanAHundredNorFlipsIt)
{
    Tool t;
    const QPoint from(60, 150);
    t.Drag(from, from + QPoint(t.Pixels(500.0), 0));
    ASSERT_TRUE(t.Layer()->isFixedWidth());
    const double start = t.Layer()->getTextWidth();
    // Far to the left, past the box's left side.
    const QPoint handle = t.Corner(2);
    t.Drag(handle, handle - QPoint(t.Pixels(2000.0), 0));
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    EXPECT_GE(t.Layer()->getTextWidth(), 100.0);
    EXPECT_LT(t.Layer()->getTextWidth(), start);
    EXPECT_EQ(t.Label(), "Set Text Width");
    const GR_Point2d* c = t.TextEditor::Tool().GetCorners();
    EXPECT_GT(c[1].x, c[0].x);
    // To the right it grows by the drag.
    const double before = t.Layer()->getTextWidth();
    const QPoint again = t.Corner(2);
    const QPoint end = again + QPoint(t.Pixels(300.0), 0);
    t.Drag(again, end);
    EXPECT_NEAR(t.Layer()->getTextWidth(), before + (t.ToModel(end).x - t.ToModel(again).x), 1e-6);
}

TEST(TextTool, ABorderDragMovesTheObjectAsOneUndoStep)
{
    Tool t;
    t.Click(QPoint(80, 150));
    t.Type("move me");
    const GR_Point2d before = t.Layer()->getLocation();
    const QPoint border = t.Between(0, 3);
    const QPoint to = border + QPoint(t.Pixels(300.0), t.Pixels(-100.0));
    t.Drag(border, to);
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    const GR_Point2d moved = t.Layer()->getLocation();
    EXPECT_NEAR(moved.x - before.x, t.ToModel(to).x - t.ToModel(border).x, 1e-6);
    EXPECT_NEAR(moved.y - before.y, t.ToModel(to).y - t.ToModel(border).y, 1e-6);
    EXPECT_EQ(t.Label(), "Move Text Object");
    EXPECT_EQ(TextOf(*t.Layer()), "move me");
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_NEAR(t.Layer()->getLocation().x, before.x, 1e-9);
    EXPECT_NEAR(t.Layer()->getLocation().y, before.y, 1e-9);
}

TEST(TextTool, AClickOutsideOrEscapeEndsTheEditAndAnEmptyObjectIsDeleted)
{
    Tool t;
    // An empty object and a click far from it.
    t.Click(QPoint(100, 100));
    ASSERT_EQ(t.drawing->GetTextLayerCount(), 1);
    const size_t steps = t.Undo().GetUndoCount();
    t.Click(QPoint(320, 260));
    EXPECT_EQ(t.Mode(), DT_TextTool::kIdle);
    EXPECT_FALSE(t.Tools().isGrabbingKeyBoard());
    EXPECT_EQ(t.drawing->GetTextLayerCount(), 0);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Label(), "Delete Text Object");
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.drawing->GetTextLayerCount(), 1);

    // Escape ends the edit; an object with text stays.
    t.Click(QPoint(60, 60));
    t.Type("kept");
    t.Key(Qt::Key_Escape);
    EXPECT_EQ(t.Mode(), DT_TextTool::kIdle);
    EXPECT_FALSE(t.Tools().isGrabbingKeyBoard());
    EXPECT_EQ(TextAt(*t.drawing, t.drawing->GetTextLayerCount() - 1), "kept");
    // And an empty one goes.
    const int count = t.drawing->GetTextLayerCount();
    t.Click(QPoint(200, 220));
    ASSERT_EQ(t.drawing->GetTextLayerCount(), count + 1);
    t.Key(Qt::Key_Escape);
    EXPECT_EQ(t.drawing->GetTextLayerCount(), count);
    EXPECT_EQ(t.Label(), "Delete Text Object");
}

TEST(TextTool, ADoubleClickOnTheHandleOfAFixedWidthObjectReturnsItToAutomaticWidth)
{
    Tool t;
    const QPoint from(60, 150);
    t.Drag(from, from + QPoint(t.Pixels(500.0), 0));
    t.Type("abc");
    ASSERT_TRUE(t.Layer()->isFixedWidth());
    // A double click as the window system delivers it: a click, then the
    // double click at the same place.
    const QPoint handle = t.Corner(2);
    t.Click(handle);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(handle), t.editor->Canvas()->mapToGlobal(QPointF(handle)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.editor->Canvas(), &twice);
    EXPECT_FALSE(t.Layer()->isFixedWidth());
    EXPECT_EQ(t.Label(), "Set Text Width Mode");
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    // A double click on the text selects all of it.
    const QPoint middle = t.Between(0, 2);
    t.Click(middle);
    QMouseEvent onText(QEvent::MouseButtonDblClick, QPointF(middle), t.editor->Canvas()->mapToGlobal(QPointF(middle)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.editor->Canvas(), &onText);
    EXPECT_EQ(t.Layer()->getSelectedText().ToQString(), "abc");
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
}

TEST(TextTool, OnAnEmptyCellTheFirstClickCreatesTheDrawing)
{
    SheetCommands sheet;
    Tool t(false);
    ASSERT_EQ(t.editor->CurrentDrawing(), nullptr);
    t.Click(QPoint(150, 150));
    GR_VectorDrawingObj* drawing = t.editor->CurrentDrawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetTextLayerCount(), 1);
    EXPECT_EQ(t.Label(), "Create Drawing");
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    // One step takes drawing and object away.
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.editor->CurrentDrawing(), nullptr);
    // Keys and paints then find no object to edit.
    t.Type("late");
    t.editor->Grab();
    EXPECT_EQ(t.editor->CurrentDrawing(), nullptr);
    ASSERT_TRUE(t.Undo().Redo());
    ASSERT_NE(t.editor->CurrentDrawing(), nullptr);
    EXPECT_EQ(t.editor->CurrentDrawing()->GetTextLayerCount(), 1);
}

TEST(TextTool, TheCaretBlinksAtHalfTheFlashTimeAndEveryKeyShowsIt)
{
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
    Tool t;
    t.Click(QPoint(150, 150));
    t.Type("ab");
    ASSERT_EQ(t.Mode(), DT_TextTool::kTyping);
    EXPECT_EQ(t.TextEditor::Tool().BlinkTimer().interval(), 500);
    EXPECT_TRUE(t.TextEditor::Tool().BlinkTimer().isActive());
    DT_OverlayWindow* overlay = t.editor->View().GetOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->GetOverlayWidget(), nullptr);
    auto shown = [&] { return HasDarkPixel(overlay->GetOverlayWidget()->grab().toImage()); };
    // A key has just drawn it.
    EXPECT_TRUE(shown());
    // The period is the timer's interval (checked above); each tick turns the
    // caret over. Wall-clock time between ticks says nothing on a busy machine.
    QSignalSpy ticks(&t.TextEditor::Tool().BlinkTimer(), &QTimer::timeout);
    bool expected = false;
    for (int i = 0; i < 4; ++i) {
        const int count = ticks.count();
        VZ_WAIT_TRUE_T(ticks.count() > count, 5000);
        EXPECT_EQ(shown(), expected) << "tick " << i;
        expected = !expected;
    }
    const int count = ticks.count();
    VZ_WAIT_TRUE_T(ticks.count() > count, 5000);
    // Erased now: a key shows it at once.
    ASSERT_FALSE(shown());
    t.Key(Qt::Key_Left);
    EXPECT_TRUE(shown());
    // Not typing: the timer stops.
    t.Key(Qt::Key_Escape);
    EXPECT_FALSE(t.TextEditor::Tool().BlinkTimer().isActive());
}

TEST(TextTool, TheToolRecordAroundUndoResumesEditingAtTheSameObject)
{
    Tool t;
    t.Click(QPoint(60, 80));
    t.Type("first");
    t.Click(QPoint(320, 250));  // ends that edit
    t.Click(QPoint(60, 220));
    t.Type("second");
    ASSERT_EQ(t.drawing->GetTextLayerCount(), 2);
    const UT_NodePosition second = t.Access().GetCurrentPosition();
    // The record: mode, and while typing the position.
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(t.TextEditor::Tool().StoreSelection(store));
    }
    EXPECT_EQ(file.GetLength(), 4u + 4u + 4u * second.Depth());
    t.TextEditor::Tool().ResetTool();
    EXPECT_EQ(t.Mode(), DT_TextTool::kIdle);
    file.Reset();
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(t.TextEditor::Tool().RestoreSelection(store));
    }
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    EXPECT_EQ(t.Access().GetCurrentPosition(), second);
    EXPECT_EQ(TextOf(*t.Layer()), "second");

    // Typing into the second, then undoing: editing goes on in the second,
    // though the first was clicked meanwhile.
    t.Type("!");
    t.Click(QPoint(320, 250));
    ASSERT_EQ(t.Mode(), DT_TextTool::kIdle);
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.Mode(), DT_TextTool::kTyping);
    EXPECT_EQ(t.Access().GetCurrentPosition(), second);
    EXPECT_EQ(TextOf(*t.Layer()), "second");
    // A record of another mode ends the edit.
    DB_MemFile idle;
    {
        CPersistentStore store(&idle, true);
        store << int32_t(0);
    }
    idle.Reset();
    {
        CPersistentStore store(&idle, true);
        t.TextEditor::Tool().RestoreSelection(store);
    }
    EXPECT_EQ(t.Mode(), DT_TextTool::kIdle);
    EXPECT_EQ(t.Access().GetCurrentTextLayer(), nullptr);
}

TEST(TextTool, ChoosingTheToolMakesItTheCurrentToolWithItsCursors)
{
    Tool t;
    EXPECT_EQ(t.Tools().GetDrawingToolID(), DT_DrawingToolManager::kText);
    EXPECT_NE(dynamic_cast<DT_TextTool*>(t.Tools().GetDrawingTool()), nullptr);
    EXPECT_TRUE(t.TextEditor::Tool().IsSupportingFeature(CDrawTool::kOwnsSelection));
    EXPECT_TRUE(t.TextEditor::Tool().IsSupportingFeature(CDrawTool::kPageElements));
    EXPECT_FALSE(t.TextEditor::Tool().IsSupportingFeature(CDrawTool::kClipboard));
    EXPECT_EQ(t.TextEditor::Tool().GetCursor(UT_Point(100, 100)), 66);
    t.Click(QPoint(100, 120));
    t.Type("cursor");
    const QPoint handle = t.Corner(2);
    EXPECT_EQ(t.TextEditor::Tool().GetCursor(UT_Point(handle.x(), handle.y())), 63);
    const QPoint border = t.Between(0, 3);
    EXPECT_EQ(t.TextEditor::Tool().GetCursor(UT_Point(border.x(), border.y())), 3);
    GR_Point2d c[4];
    t.Access().GetCurrentBox(c);
    const QPoint inside = t.ToWidget(GR_Point2d((c[0].x * 3 + c[2].x) / 4, (c[0].y + c[2].y) / 2));
    EXPECT_EQ(t.TextEditor::Tool().GetCursor(UT_Point(inside.x(), inside.y())), 67);
}
