// The window's cell, drawing and exposure operations over a shown exposure
// sheet: A holds "1" on frames 0-2 and "2" on frames 3-7, B holds "x" on
// frames 0-1. Each slot or gesture is read back from the scene, with its
// undo label, and undone and redone to the stored bytes of before and after.

#include "SheetOperationsFixture.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QAction>
#include <QMenu>
#include <QSlider>

namespace {

class WindowCellOperations : public SheetOperationsTest {
protected:
    // Selects columns left..right over first..last on the cursor, the
    // current cell at (current, left), and shows it in the grid.
    void Select(int left, int right, int first, int last, int current)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        cursor.SetSelection(AS_COVisIdx::ColumnGroup, first, left, last, right);
        cursor.SetCurrentPos(current, AS_COVisIdx(AS_COVisIdx::ColumnGroup, left));
        Impl()->UpdateSelection(false);
    }
    void Select(AS_DopeSheetLevelObj* level, int first, int last, int current = -1)
    {
        Select(Column(level), Column(level), first, last, current < 0 ? first : current);
    }
    static int Run(AS_DrawingLevelObj* level, int frame)
    {
        return level->GetCurrentExposure(frame);
    }
    using Names = std::vector<std::string>;
};

} // namespace

TEST_F(WindowCellOperations, InsertCellsAcrossElementsAddsBlankCellsWithoutDialog)
{
    AS_VectorGraphicLevelObj* c = AddVector("C");
    const DopeSheetDrawingId k = c->CreateDrawing(UT_String("k"));
    Expose(c, k, 0, 8);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    ASSERT_EQ(Column(c), 0);
    ASSERT_EQ(Column(a), 2);
    Select(0, 2, 4, 7, 4);
    RoundTrip([&] { window->OnInsertCells(); }, "Insert Blank Cell", {a, b, c});
    EXPECT_EQ(Cells(a, 0, 11), (Names{"1", "1", "1", "2", "", "", "", "", "2", "2", "2", "2"}));
    EXPECT_EQ(Cells(c, 0, 11), (Names{"k", "k", "k", "k", "", "", "", "", "k", "k", "k", "k"}));
}

TEST_F(WindowCellOperations, InsertCellsOverFiveFramesNamesThemFromTheFirst)
{
    Select(a, 2, 6, 5);
    RoundTrip([&] { window->OnInsertCells(); }, "Create Numbered Cell", {a});
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 2);
    const Names made = Cells(a, 2, 6);
    std::set<std::string> distinct(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinct.count(""), 0u);
    EXPECT_EQ(Cells(a, 0, 1), (Names{"1", "1"}));
    EXPECT_EQ(Cells(a, 7, 12), (Names{"1", "2", "2", "2", "2", "2"}));
}

TEST_F(WindowCellOperations, InsertUnnamedCellsOnlyInImageColumnsAndBlankFrame)
{
    // Three frames of a vector element: nothing.
    Select(a, 0, 2);
    ExpectNothing([&] { window->OnDopeSheetAddUnNamedCell(); });
    // An image element takes three blank cells.
    AS_BitmapLevelObj* scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
    scene->AddLevel(scan, false);
    const DopeSheetDrawingId s = scan->CreateDrawing(UT_String("s"));
    Expose(scan, s, 0, 4);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    Select(scan, 1, 3);
    RoundTrip([&] { window->OnDopeSheetAddUnNamedCell(); }, "Insert Blank Cell", {scan});
    EXPECT_EQ(Cells(scan, 0, 6), (Names{"s", "", "", "", "s", "s", "s"}));
    // A blank frame before the current cell, without a dialog.
    Select(a, 1, 1);
    RoundTrip([&] { window->OnInsertBlankFrame(); }, "Insert Blank Cell", {a});
    EXPECT_EQ(Cells(a, 0, 4), (Names{"1", "", "1", "1", "2"}));
}

TEST_F(WindowCellOperations, TheCellMenuNamesEachCommandOnce)
{
    // The drawing cells' menu from the program's files, validated as when
    // it opens; no two of its items may read the same.
    QObject owner;
    UI_Accelerators registry;
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
    Grid()->CreateMenus(registry);
    QMenu* menu = Grid()->GetMenu(QStringLiteral("drawing"));
    ASSERT_NE(menu, nullptr);
    for (const int last : {2, 4}) {
        SCOPED_TRACE(last);
        Select(a, 2, last);
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                texts << item->text().section('\t', 0, 0);
        ASSERT_TRUE(texts.contains("Insert Cell and Drawing")) << texts.join(" | ").toStdString();
        for (const QString& text : texts)
            EXPECT_EQ(texts.count(text), 1) << text.toStdString() << " in " << texts.join(" | ").toStdString();
    }
}

TEST_F(WindowCellOperations, CreatePageAndDeleteCell)
{
    Select(a, 2, 2);
    RoundTrip([&] { window->OnInsertCellAndDrawing(); }, "Create Page", {a});
    // The new drawing goes after the last frame in use.
    EXPECT_NE(Cells(a, 8, 8)[0], "");
    EXPECT_EQ(Cells(a, 0, 7), (Names{"1", "1", "1", "2", "2", "2", "2", "2"}));

    // A drawing element: the cells go, the gap closes.
    Select(a, 0, 1);
    GUT_CmdUI record;
    window->OnUpdateClear(&record);
    EXPECT_EQ(record.GetText().utf8(), "&Delete Cell");
    RoundTrip([&] { window->OnClear(); }, "&Delete Cell", {a});
    EXPECT_EQ(Cells(a, 0, 5), (Names{"1", "2", "2", "2", "2", "2"}));
}

TEST_F(WindowCellOperations, DeleteOnAPageElementRemovesThePageAndAnEmptyCellKeepsTheHistory)
{
    AS_PageLevelObj* pages = AS_PageLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    const DopeSheetDrawingId p = pages->CreateDrawing(UT_String("p"));
    Expose(pages, p, 0, 1);
    pages->CreateCells(1, false, 2);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    Select(pages, 0, 0);
    RoundTrip([&] { window->OnClear(); }, "Remove Page", {pages});
    EXPECT_EQ(pages->GetDrawing(p), nullptr);
    // An empty cell of a page element: nothing, and the history stays.
    Select(a, 0, 0);
    window->OnInsertBlankFrame();
    EXPECT_EQ(UndoLabel(), "Insert Blank Cell");
    Select(pages, 2, 2);
    ExpectNothing([&] { window->OnClear(); });
    EXPECT_EQ(UndoLabel(), "Insert Blank Cell");
}

TEST_F(WindowCellOperations, RenameDrawingRefusesAClashAndKeepsBothNames)
{
    Select(a, 0, 0);
    Answer([](QDialog* d) { Type(d, "m_nameEdit", "2"); });
    ExpectNothing([&] { window->OnDopeSheetRenameCell(); });
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text,
              "Cannot rename drawing 1. A drawing with the same name already exists. Specify a different name.");
    EXPECT_NE(a->GetDrawing(UT_String("1")), nullptr);
    EXPECT_NE(a->GetDrawing(UT_String("2")), nullptr);

    Answer([](QDialog* d) { Type(d, "m_nameEdit", "walk"); });
    RoundTrip([&] { window->OnDopeSheetRenameCell(); }, "Rename Drawing", {a});
    EXPECT_EQ(Cells(a, 0, 3), (Names{"walk", "walk", "walk", "2"}));
}

TEST_F(WindowCellOperations, RelabelFromTheEditorAndItsRules)
{
    // Enter: the one cell.
    Select(a, 1, 1);
    ASSERT_TRUE(Grid()->editCell(1, Column(a)));
    auto* editor = qobject_cast<QLineEdit*>(Grid()->cellWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "k");
    RoundTrip([&] { QTest::keyClick(editor, Qt::Key_Return); }, "Change Label", {a});
    EXPECT_EQ(Cells(a, 0, 3), (Names{"1", "k", "1", "2"}));
    if (Grid()->isEditing())
        QTest::keyClick(Grid()->cellWidget(), Qt::Key_Escape);
    QApplication::processEvents();

    // "k" to "K" and an empty name over a named cell: nothing.
    Select(a, 1, 1);
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 1);
    ExpectNothing([&] { Grid()->WVGRenameCell(nullptr, UT_String("K"), false); });
    ExpectNothing([&] { Grid()->WVGRenameCell(nullptr, UT_String(""), false); });

    // The rename-exposure key: from the edited cell to the end of its run.
    Select(a, 4, 4);
    ASSERT_TRUE(Grid()->editCell(4, Column(a)));
    editor = qobject_cast<QLineEdit*>(Grid()->cellWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "m");
    RoundTrip([&] { QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier); }, "Change Label", {a});
    EXPECT_EQ(Cells(a, 2, 8), (Names{"1", "2", "m", "m", "m", "m", ""}));
    if (Grid()->isEditing())
        QTest::keyClick(Grid()->cellWidget(), Qt::Key_Escape);
}

TEST_F(WindowCellOperations, LockDuplicatePageAndCellNote)
{
    // Locked and unlocked drawings together: nothing.
    a->GetDrawing(two)->LockDrawing(true);
    Select(a, 0, 3);
    ExpectNothing([&] { window->OnLockDrawing(); });
    a->GetDrawing(two)->LockDrawing(false);
    Select(a, 0, 2);
    GUT_CmdUI record;
    window->OnUpdateLockDrawing(&record);
    EXPECT_EQ(record.GetText().utf8(), "L&ock Drawing");
    RoundTrip([&] { window->OnLockDrawing(); }, "L&ock Drawing", {a});
    EXPECT_TRUE(a->GetDrawing(one)->IsDrawingLocked());
    window->OnUpdateLockDrawing(&record);
    EXPECT_EQ(record.GetText().utf8(), "UnL&ock Drawing");
    RoundTrip([&] { window->OnLockDrawing(); }, "UnL&ock Drawing", {a});
    EXPECT_FALSE(a->GetDrawing(one)->IsDrawingLocked());

    Select(a, 0, 0);
    RoundTrip([&] { window->OnFrameDeepCopy(); }, "Duplicate Page", {a});
    EXPECT_EQ(Run(a, 0), 1);
    EXPECT_NE(Cells(a, 1, 1)[0], "1");
    EXPECT_NE(Cells(a, 1, 1)[0], "");

    Select(b, 1, 1);
    Answer([](QDialog* d) { Type(d, "m_annotationEdit", "hold"); });
    RoundTrip([&] { window->OnInsertCellAnnotation(); }, "Modify Cell Note...", {b});
    EXPECT_EQ(b->GetCellAnnotation(1).utf8(), "hold");
}

TEST_F(WindowCellOperations, SetExposureToCountsAndATypedNumber)
{
    struct Row {
        void (CDopeSheetView::*slot)();
        const char* typed;
        int length;
    };
    const Row rows[] = {
        {&CDopeSheetView::OnSetExposureTo1, nullptr, 1},
        {&CDopeSheetView::OnSetExposureTo2, nullptr, 2},
        {&CDopeSheetView::OnSetExposureTo3, nullptr, 3},
        {&CDopeSheetView::OnSetExposure, "4", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        Select(a, 3, 3);
        if (row.typed)
            Answer([&row](QDialog* d) { Type(d, "m_framesEdit", row.typed); });
        RoundTrip([&] { (window.get()->*row.slot)(); }, "Change Exposure", {a});
        EXPECT_EQ(Run(a, 3), row.length);
        EXPECT_EQ(Cells(a, 0, 2), (Names{"1", "1", "1"}));
    }
}

TEST_F(WindowCellOperations, AddRemoveExtendDragAndCycle)
{
    Select(a, 0, 0);
    RoundTrip([&] { window->OnAddExposure(); }, "Add Exposure", {a});
    EXPECT_EQ(Run(a, 0), 4);
    Select(a, 0, 0);
    RoundTrip([&] { window->OnRemoveExposure(); }, "Remove Exposure", {a});
    EXPECT_EQ(Run(a, 0), 3);
    Select(b, 0, 0);
    RoundTrip([&] { window->OnRemoveExposure(); }, "Remove Exposure", {b});
    EXPECT_EQ(Run(b, 0), 1);
    // A run of one frame: nothing.
    Select(b, 0, 0);
    ExpectNothing([&] { window->OnRemoveExposure(); });

    // Empty cells below a drawing: back to its run, no dialog.
    Select(b, 3, 5);
    RoundTrip([&] { window->OnExtendExposure(); }, "Change Exposure", {b});
    EXPECT_EQ(Cells(b, 0, 6), (Names{"x", "x", "x", "x", "x", "x", ""}));
    // Nothing anywhere back to frame 0: nothing.
    AS_VectorGraphicLevelObj* c = AddVector("C");
    c->CreateCells(0, false, 6);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    Select(c, 2, 3);
    ExpectNothing([&] { window->OnExtendExposure(); });

    // The exposure drag ending above its start: one frame.
    Select(a, 3, 3);
    const AS_COVisIdx column(AS_COVisIdx::ColumnGroup, Column(a));
    RoundTrip([&] { Grid()->WVGUpdateDragExposure(nullptr, column, 5, column, 1); }, "Change Exposure", {a});
    EXPECT_EQ(Run(a, 3), 1);

    // Cycle: the selection three times in all.
    Select(b, 0, 1);
    Answer([](QDialog* d) { Type(d, "m_cycleEdit", "3"); });
    RoundTrip([&] { window->OnCreateCycle(); }, "Create Cycle", {b});
    EXPECT_EQ(Cells(b, 0, 5), (Names{"x", "x", "x", "x", "x", "x"}));
}

// "Create Advanced Cycle..." is offered on a cell column, a selection of
// cells or not, and runs the dialog on the cursor: it records its own step.
TEST_F(WindowCellOperations, AdvancedCycleRunsItsDialogOnTheCurrentColumn)
{
    GUT_CmdUI record;
    Select(a, 0, 0);
    window->OnUpdateCreateAdvancedCycle(&record);
    EXPECT_TRUE(record.IsEnabled());
    // From "1" to "2", a frame each, once, written over the column's first cells.
    Answer([](QDialog* d) {
        auto* to = d->findChild<QSlider*>("m_toSlider");
        ASSERT_NE(to, nullptr);
        to->setValue(to->maximum());
    });
    RoundTrip([&] { window->OnCreateAdvancedCycle(); }, "Advanced Cycle", {a});
    EXPECT_EQ(Cells(a, 0, 7), (Names{"1", "2", "1", "2", "2", "2", "2", "2"}));
}
