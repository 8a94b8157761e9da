// Real drags of the selected cells in the exposure-sheet window: the pointer
// and the keys are the X server's (xdotool, through XTest), the drag is the
// toolkit's. A move within the sheet and a copy onto a new column each close
// their undo mark as one step ("Move", "&Copy") that undo and redo take to
// the stored bytes; a drag let go over nothing leaves nothing; afterwards the
// cursor and the grid select the dropped block with its top-left at the
// target. A drag of a whole column carries every drawing and the exposure.

#include "SheetDropFixture.h"

#include "document/payloads/DD_DragObject.h"

#include <QProcess>
#include <QTimer>

namespace {

class WindowSheetDrag : public SheetDropTest {
protected:
    void TearDown() override
    {
        Xdo({"keyup", "alt", "mouseup", "1"});
        SheetDropTest::TearDown();
    }

    // Runs xdotool while the event loop keeps running (the drag loop runs in it).
    static void Xdo(const QStringList& args)
    {
        QProcess xdo;
        xdo.start("xdotool", args);
        ASSERT_TRUE(xdo.waitForStarted(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return xdo.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(xdo.exitCode(), 0) << xdo.readAllStandardError().toStdString();
    }
    QPoint Screen(QPoint viewport) const { return Grid()->viewport()->mapToGlobal(viewport); }
    static QStringList MoveTo(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

    // As a click on the first cell and a shift-click on the last leave it.
    void SelectOnGrid(int f0, int c0, int f1, int c1)
    {
        Grid()->setCurrentCell(f0, c0);
        Grid()->selectCells(f0, c0, f1, c1);
        Impl()->SelectionChange();
        QApplication::processEvents();
    }
    // Presses on from, leaves the press point, optionally holds Alt (the copy
    // key), goes to the target in steps, rests and lets go.
    void Drag(QPoint from, QPoint to, bool copyKey)
    {
        window->raise();
        window->activateWindow();
        QApplication::processEvents();
        QStringList args = MoveTo(from);
        args << "sleep" << "0.3" << "mousedown" << "1" << "sleep" << "0.3";
        for (int d : {8, 16, 24})
            args << MoveTo(from + QPoint(0, d)) << "sleep" << "0.15";
        if (copyKey)
            args << "keydown" << "alt" << "sleep" << "0.3";
        for (int step = 1; step <= 4; ++step)
            args << MoveTo(from + (to - from) * step / 4 + QPoint(4 - step, 0)) << "sleep" << "0.2";
        args << MoveTo(to) << "sleep" << "0.5" << "mouseup" << "1" << "sleep" << "0.3";
        if (copyKey)
            args << "keyup" << "alt";
        Xdo(args);
        QTest::qWait(100);
    }
    // The block the cursor and the grid select.
    void ExpectSelected(int f0, int c0, int f1, int c1)
    {
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        EXPECT_EQ(cursor.GetTopFrame(), f0);
        EXPECT_EQ(cursor.GetBottomFrame(), f1);
        EXPECT_EQ(cursor.GetLeftIdx().GetIndex(), c0);
        EXPECT_EQ(cursor.GetRightIdx().GetIndex(), c1);
        EXPECT_EQ(cursor.GetCurrentFrame(), f0);
        EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), c0);
        int top = 0, left = 0, bottom = 0, right = 0;
        Grid()->GetCellRange(top, left, bottom, right);
        EXPECT_EQ(top, f0);
        EXPECT_EQ(left, c0);
        EXPECT_EQ(bottom, f1);
        EXPECT_EQ(right, c1);
        EXPECT_EQ(Grid()->currentFrame(), f0);
        EXPECT_EQ(Grid()->currentLevel(), c0);
    }
};

TEST_F(WindowSheetDrag, ASelectionMovedWithinTheSheetIsOneMoveStep)
{
    SelectOnGrid(0, Column(a), 2, Column(a));
    const auto r = Trip([&] {
        Drag(Screen(Inside(1, Column(a))), Screen(Inside(5, Column(b))), false);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Move");
        EXPECT_TRUE(Impl()->DroppedOnSheet());
        EXPECT_TRUE(Impl()->SourceCellsRemoved());
        ExpectSelected(5, Column(b), 7, Column(b));
    });
    EXPECT_TRUE(r.recorded);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    // After redo: the cells left A and landed in B from frame 5.
    EXPECT_EQ(Shown(a, 0), "");
    EXPECT_EQ(Shown(a, 3), "2");
    EXPECT_EQ(Shown(b, 5), "1");
    EXPECT_EQ(Shown(b, 7), "1");
    EXPECT_EQ(Shown(b, 8), "");
    EXPECT_FALSE(Impl()->IsDoDrag());
}

TEST_F(WindowSheetDrag, ACopyWithTheCopyKeyOntoANewColumnIsOneCopyStep)
{
    SelectOnGrid(3, Column(a), 5, Column(a));
    const int columns = Columns();
    const auto r = Trip([&] {
        Drag(Screen(Inside(4, Column(a))), Screen(RightOfLast(6)), true);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "&Copy");
        ExpectSelected(6, columns, 8, columns);
    });
    EXPECT_TRUE(r.recorded);
    ASSERT_EQ(Columns(), columns + 1);
    auto* made = dynamic_cast<AS_DrawingLevelObj*>(AtColumn(columns));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Shown(made, 6), "2");
    EXPECT_EQ(Shown(made, 8), "2");
    EXPECT_EQ(Shown(a, 3), "2") << "a copy leaves the source";
}

TEST_F(WindowSheetDrag, ADragLetGoOverNothingRecordsNothing)
{
    SelectOnGrid(0, Column(a), 2, Column(a));
    const QByteArray before = Stored();
    const size_t steps = Undo().GetUndoCount();
    const QRect screen = window->screen()->geometry();
    Drag(Screen(Inside(1, Column(a))), QPoint(screen.right() - 20, screen.bottom() - 20), false);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(Grid()->IsDropHovering());
    EXPECT_FALSE(Impl()->IsDoDrag());
}

// The drag's source learns from the grid whether the sheet took anything: a
// payload with nothing the sheet can drop records no step and is not taken.
TEST_F(WindowSheetDrag, ADropThatBringsNothingIsNotTakenAndACellDropIs)
{
    DD_DropMode copy;
    copy.SetCopy(true);
    copy.SetWriteMode(DD_DropMode::kInsert);
    const AS_COVisIdx into(AS_COVisIdx::ColumnGroup, Column(b));
    const QByteArray before = Stored();
    const size_t steps = Undo().GetUndoCount();
    DD_DragObject empty(new DD_DragObjectDataList, new DD_DragObjectDescriptorList, nullptr, 1);
    EXPECT_FALSE(Grid()->WVDropDrag(nullptr, &empty, copy, true, false, into, 2));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Stored(), before);

    AS_CellIterator cells(scene, Order());
    cells.SetSelection(AS_COVisIdx::ColumnGroup, 0, Column(a), 2, Column(a));
    DD_CellItrDragAdapter payload(cells, DD_DragMode());
    EXPECT_TRUE(Grid()->WVDropDrag(nullptr, &payload, copy, true, false, into, 2));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
}

TEST_F(WindowSheetDrag, AWholeColumnCarriesEveryDrawingAndTheWholeExposure)
{
    Grid()->setCurrentCell(0, Column(a));
    Grid()->selectLevel(Column(a));
    Impl()->SelectionChange();
    QApplication::processEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    Grid()->GetCellRange(top, left, bottom, right);
    ASSERT_EQ(top, 0);
    ASSERT_EQ(bottom, Grid()->numFrames() - 1) << "the selection reaches the grid's last row";
    const int columns = Columns();
    const auto r = Trip([&] { Drag(Screen(Inside(1, Column(a))), Screen(RightOfLast(0)), true); });
    EXPECT_TRUE(r.recorded);
    ASSERT_EQ(Columns(), columns + 1);
    auto* made = dynamic_cast<AS_DrawingLevelObj*>(AtColumn(columns));
    ASSERT_NE(made, nullptr);
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(Shown(made, f), Shown(a, f)) << "frame " << f;
    EXPECT_EQ(made->GetCells().size(), 8u) << "down to the scene's last frame, no further";
    EXPECT_NE(made->GetDrawing(UT_String("spare")), nullptr) << "the drawing on no frame travels too";
}

// A drop that a moving drag of the sheet receives first removes the source
// cells (read mode 0 closes them up); only a drop into one of the source
// columns moves up by the removed height, a drop into another column or a
// new column keeps its frame. The drops are delivered into the running drag
// loop, which is then let go over nothing: the drop alone decides the step.
TEST_F(WindowSheetDrag, AfterAMoveRemovedItsSourceOnlyTheSourceColumnsMoveUp)
{
    struct Row {
        const char* what;
        bool newColumn;
        int column; // -1: A, -2: B, -3: a new column after the last
        int landed; // the frame the dropped cells start at
    };
    const Row rows[] = {
        {"into the source column", false, -1, 3},
        {"into another column", false, -2, 6},
        {"into a new column", true, -3, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SelectOnGrid(0, Column(a), 2, Column(a));
        const int columns = Columns();
        const int column = row.column == -1 ? Column(a) : row.column == -2 ? Column(b) : columns;
        bool injected = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (injected || !Impl()->IsDoDrag())
                return;
            injected = true;
            AS_CellIterator cells(scene, Order());
            cells.SetSelection(AS_COVisIdx::ColumnGroup, 0, Column(a), 2, Column(a));
            DD_CellItrDragAdapter payload(cells, DD_DragMode());
            DD_DropMode mode;
            mode.SetMove(true);
            mode.SetWriteMode(DD_DropMode::kInsert);
            mode.SetReadMode(DD_DropMode::kRemove);
            Grid()->WVDropDrag(nullptr, &payload, mode, row.newColumn, false,
                               AS_COVisIdx(AS_COVisIdx::ColumnGroup, column), 6);
        });
        timer.start();
        const QRect screen = window->screen()->geometry();
        const auto r = Trip([&] {
            const QPoint from = Screen(Inside(1, Column(a)));
            QStringList args = MoveTo(from);
            args << "sleep" << "0.3" << "mousedown" << "1" << "sleep" << "0.3";
            for (int d : {8, 16, 24})
                args << MoveTo(from + QPoint(0, d)) << "sleep" << "0.15";
            args << "sleep" << "1.0" << MoveTo(QPoint(screen.right() - 20, screen.bottom() - 20)) << "sleep" << "0.3"
                 << "mouseup" << "1" << "sleep" << "0.3";
            Xdo(args);
            EXPECT_TRUE(injected);
            EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Move");
            EXPECT_TRUE(Impl()->SourceCellsRemoved());
            EXPECT_EQ(Impl()->DropTargetFrame(), row.landed);
        });
        timer.stop();
        EXPECT_TRUE(r.recorded);
        auto* target = dynamic_cast<AS_DrawingLevelObj*>(AtColumn(column));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(Shown(target, row.landed), "1");
        EXPECT_EQ(Shown(target, row.landed + 2), "1");
        EXPECT_EQ(Shown(a, 0), "2") << "the source closed up";
        // Back to the scene as it was for the next row.
        ASSERT_TRUE(Undo().Undo());
        scene->PurgeDeletedLevels();
        QApplication::processEvents();
    }
}

} // namespace
