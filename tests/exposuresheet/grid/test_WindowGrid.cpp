// The exposure-sheet grid in a real window on Xvfb, driven with QTest mouse
// and key events; every gesture is read as the records a recording observer
// gets on the grid's channel.

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_GridCellSource.h"
#include "exposuresheet/grid/GridRecorder.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Cells held as a table of drawing names per (frame, column); a run is a
// stretch of equal names, as in a drawing column.
class TableSource : public DS_GridCellSource {
public:
    // Keyed by {frame, column}; a missing key is an empty cell. Tests fill it directly without
    // telling the grid, so a change shows when the grid next asks.
    std::map<std::pair<int, int>, std::string> names;

    // Gives an empty string for a cell that is not in the table, frames past the last row
    // included, so callers can look at frame + 1 without a range check.
    std::string At(int frame, int column) const
    {
        auto it = names.find({frame, column});
        return it == names.end() ? std::string() : it->second;
    }
    void PaintCell(QPainter& p, const QRect& r, int frame, int column, bool highlighted) override
    {
        p.fillRect(r, highlighted ? QColor(0, 0, 200) : QColor(237, 243, 254));
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(At(frame, column)));
    }
    // Walks up while the name stays the same. With "2" on frames 3 to 7, frame 7 gives 3; an empty
    // cell is its own start, so empty stretches do not form a run.
    int GetStartOfGroup(int frame, int column) const override
    {
        const std::string name = At(frame, column);
        if (name.empty())
            return frame;
        while (frame > 0 && At(frame - 1, column) == name)
            --frame;
        return frame;
    }
    // True on the bottom 4 pixel rows of a named cell whose next frame holds something else.
    // QRect::bottom() is the last row inside the rectangle, so a cell covering y 140 to 159
    // answers for 156 to 159. The point and the cell must be in the same coordinates; x is not
    // looked at.
    bool IsDragExposureZone(const QPoint& p, const QRect& cell, int frame, int column) const override
    {
        const std::string name = At(frame, column);
        return p.y() >= cell.bottom() - 3 && p.y() <= cell.bottom() && !name.empty() &&
               At(frame + 1, column) != name;
    }
    QWidget* CreateEditor(QWidget* parent, int frame, int column) override
    {
        auto* edit = new QLineEdit(parent);
        // The validator is a child of the line edit and goes with it. It refuses the listed
        // characters one key at a time, so typing "B/:7" leaves "B7".
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[^.*/\\\\<>:?\"|]*$")), edit));
        edit->setText(QString::fromStdString(At(frame, column)));
        return edit;
    }
    QString HeaderLabel(int column) const override { return QStringLiteral("E%1").arg(column); }
};

// A shown grid of 40 frames by 5 columns, with cells 100 pixels wide and 20 high at the start, fed
// by the table and watched by the recorder.
class WindowGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<DS_DopeSheetGrid>(40, 5);
        // The source and the observer are set before show(), because the first paint already needs
        // cells to draw.
        grid->SetCellSource(&source);
        grid->AddObserver(&rec);
        grid->resize(600, 400);
        grid->show();
        // Events sent before the window is exposed could meet a grid that is not laid out yet, so
        // setup stops here if that fails.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        QApplication::processEvents();
        // Forgets what resizing and showing reported, so a test counts its own records from zero.
        rec.records.clear();
    }
    QWidget* vp() { return grid->viewport(); }
    // Viewport point of a cell's position (dx, dy from its top left).
    QPoint At(int frame, int column, int dx, int dy)
    {
        // Cell geometry is in contents coordinates, while mouse events need viewport ones, so the
        // scroll offset is taken off.
        return grid->frameCellGeometry(frame, column).topLeft() - grid->contentsOffset() + QPoint(dx, dy);
    }
    // A point at mid-width, counted upwards from the cell's last pixel row: 0 to 3 lie in the
    // exposure drag zone, 5 lies above it.
    QPoint Bottom(int frame, int column, int up)
    {
        const QRect r = grid->frameCellGeometry(frame, column);
        return QPoint(r.center().x(), r.bottom() - up) - grid->contentsOffset();
    }
    // Sends the move straight to the widget with the held buttons given by the caller, so a hover
    // (no button) and a drag (left button) go through the same helper and are handled before it
    // returns.
    void Move(QWidget* w, QPoint p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    TableSource source;
    GridRecorder rec;
    // Declared last and so destroyed first: the grid holds pointers to the source and the recorder
    // above.
    std::unique_ptr<DS_DopeSheetGrid> grid;
};

TEST_F(WindowGrid, ColumnResizeKeepsAMinimumAndReportsOnce)
{
    QWidget* header = grid->elementHeader();
    // Drag column 1's right border from 200 to 130: 30 pixels wide.
    const int border = grid->columnPos(1) + grid->columnWidth(1) - 1;
    // The press lands on the last pixel of column 1, x = 100 + 100 - 1 = 199.
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(border, 10));
    Move(header, QPoint(border - 70, 10), Qt::LeftButton);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(border - 70, 10));
    // 70 pixels to the left would leave 30, so the width stops at the minimum of 40.
    EXPECT_EQ(grid->columnWidth(1), 40);
    const auto sizes = rec.OfKind(DS_WebVorlGridUpdateData::ChangeColumnSize);
    // The move and the release together give a single record.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].column, AS_COVisIdx(3, 1));
    // In this kind of record the frame field carries the new width in pixels, not a row.
    EXPECT_EQ(sizes[0].frame, 40);
    EXPECT_EQ(grid->columnPos(2), 140);

    rec.records.clear();
    // Takes the same reporting path as a drag of the border, unlike setColumnWidth() further down,
    // which changes the width silently.
    grid->userResizeColumn(2, 150);
    EXPECT_EQ(grid->columnWidth(2), 150);
    ASSERT_EQ(rec.OfKind(DS_WebVorlGridUpdateData::ChangeColumnSize).size(), 1u);
    EXPECT_EQ(rec.OfKind(DS_WebVorlGridUpdateData::ChangeColumnSize)[0].frame, 150);
    // A width the controller restores is not reported.
    rec.records.clear();
    grid->setColumnWidth(3, 70);
    EXPECT_TRUE(rec.records.empty());
    // The widths are now 100, 40, 150 and 70, so column 3 covers x 290 to 359 and column 4 starts
    // at 360.
    EXPECT_EQ(grid->levelAt(100 + 40 + 150 + 69), 3);
    EXPECT_EQ(grid->levelAt(100 + 40 + 150 + 70), 4);
}

TEST_F(WindowGrid, RowHeightsFollowTheThumbnailFlag)
{
    EXPECT_EQ(grid->rowHeight(), 20);
    grid->SetShowThumbnail(true);
    // The flag is followed by AdjustAllRows() both times before the height is read; together they
    // bring the rows to the new height.
    grid->AdjustAllRows();
    EXPECT_EQ(grid->rowHeight(), 80);
    EXPECT_EQ(grid->frameCellGeometry(3, 0), QRect(0, 240, 100, 80));
    // At 80 pixels a row, frame 3 starts at y 240, so 239 is the last pixel of frame 2.
    EXPECT_EQ(grid->frameAt(239), 2);
    grid->SetShowThumbnail(false);
    grid->AdjustAllRows();
    EXPECT_EQ(grid->rowHeight(), 20);
    EXPECT_EQ(grid->contentsHeight(), 40 * 20);
}

TEST_F(WindowGrid, LargeTableAtOncePaintsOnlyVisibleCells)
{
    grid->setNumFrames(16100);
    grid->setNumLevels(200);
    EXPECT_EQ(grid->numFrames(), 16100);
    EXPECT_EQ(grid->numLevels(), 200);
    EXPECT_EQ(grid->contentsHeight(), 16100 * 20);
    EXPECT_EQ(grid->contentsWidth(), 200 * 100);
    EXPECT_EQ(grid->levelAt(199 * 100 + 5), 199);
    // Columns end at x = 200 * 100 - 1. The first pixel beyond them belongs to no column and gives
    // -1, and the same holds for rows below.
    EXPECT_EQ(grid->levelAt(200 * 100), -1);
    EXPECT_EQ(grid->frameAt(16099 * 20), 16099);
    EXPECT_EQ(grid->frameAt(16100 * 20), -1);

    int fr, fc, lr, lc;
    // Fills first frame, first column, last frame and last column, in that order. Both ends are
    // inclusive, hence the + 1 in the count.
    grid->GetVisibleCellRange(fr, fc, lr, lc);
    const int visible = (lr - fr + 1) * (lc - fc + 1);
    grid->ResetPaintedCellCount();
    // repaint() paints before it returns, so the counter can be read at once; update() would leave
    // it at zero here.
    vp()->repaint();
    EXPECT_GT(grid->PaintedCellCount(), 0);
    EXPECT_LE(grid->PaintedCellCount(), visible);

    // One row down: only the strip that comes into view is painted.
    grid->ResetPaintedCellCount();
    rec.records.clear();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 20);
    // Scrolling paints later from the event loop, so the test has to wait for the first painted
    // cell before it can check the upper bound.
    VZ_WAIT_TRUE(grid->PaintedCellCount() > 0);
    QApplication::processEvents();
    // The bound is two rows of visible columns, since a 20-pixel strip can touch the row that was
    // partly shown as well as the next one.
    EXPECT_LE(grid->PaintedCellCount(), 2 * (lc - fc + 1));
    EXPECT_EQ(rec.OfKind(DS_WebVorlGridUpdateData::RefreshList).size(), 1u);

    // Jump to the end.
    grid->ensureCellVisible(16099, 199);
    grid->GetVisibleCellRange(fr, fc, lr, lc);
    EXPECT_EQ(lr, 16099);
    EXPECT_EQ(lc, 199);
}

TEST_F(WindowGrid, ExposureDragFromTheLastCellOfARun)
{
    // Frames 3 to 7 form one run and frame 8 starts another, so frame 7 is the one cell of the run
    // with a drag zone.
    for (int f = 3; f <= 7; ++f)
        source.names[{f, 0}] = "2";
    source.names[{8, 0}] = "3";

    // The resize cursor only over the bottom 4 pixels of the run's last cell.
    Move(vp(), Bottom(7, 0, 1), Qt::NoButton);
    EXPECT_EQ(vp()->cursor().shape(), Qt::SizeVerCursor);
    // The same height within the cell as before, but frame 7 below holds the same drawing, so the
    // normal cursor comes back.
    Move(vp(), Bottom(6, 0, 1), Qt::NoButton);
    EXPECT_EQ(vp()->cursor().shape(), Qt::ArrowCursor);
    Move(vp(), Bottom(7, 0, 5), Qt::NoButton);
    EXPECT_EQ(vp()->cursor().shape(), Qt::ArrowCursor);

    // Released on the pressed frame: nothing.
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, Bottom(7, 0, 0));
    // The drag is active from the press on, before the pointer has moved.
    EXPECT_TRUE(grid->IsExposureDragActive());
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, Bottom(7, 0, 0));
    EXPECT_FALSE(grid->IsExposureDragActive());
    EXPECT_TRUE(rec.OfKind(DS_WebVorlGridUpdateData::UpdateDragExposure).empty());

    // Down to frame 11.
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, Bottom(7, 0, 2));
    Move(vp(), At(11, 0, 30, 5), Qt::LeftButton);
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, At(11, 0, 30, 5));
    auto drags = rec.OfKind(DS_WebVorlGridUpdateData::UpdateDragExposure);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].sourceColumn, AS_COVisIdx(3, 0));
    // The source is the start of the run, 3, and not the pressed frame 7; the frame field is the
    // row under the pointer at release.
    EXPECT_EQ(drags[0].sourceFrame, 3);
    EXPECT_EQ(drags[0].column, AS_COVisIdx(3, 0));
    EXPECT_EQ(drags[0].frame, 11);

    // Up beyond the run's start: clamped at frame 3.
    rec.records.clear();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, Bottom(7, 0, 0));
    Move(vp(), At(1, 0, 30, 5), Qt::LeftButton);
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, At(1, 0, 30, 5));
    drags = rec.OfKind(DS_WebVorlGridUpdateData::UpdateDragExposure);
    ASSERT_EQ(drags.size(), 1u);
    // The pointer was on frame 1, above the run. The end never goes before the run's start, so the
    // record gives 3.
    EXPECT_EQ(drags[0].frame, 3);

    // A press on a cell followed by the same drawing selects.
    rec.records.clear();
    // The point is inside the bottom 4 pixels, so what makes this a selection is the equal drawing
    // on frame 6.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, Bottom(5, 0, 1));
    EXPECT_FALSE(grid->IsExposureDragActive());
    EXPECT_TRUE(grid->isSelected(5, 0));
    EXPECT_FALSE(rec.OfKind(DS_WebVorlGridUpdateData::SelectionChange).empty());
    EXPECT_TRUE(rec.OfKind(DS_WebVorlGridUpdateData::UpdateDragExposure).empty());
}

TEST_F(WindowGrid, AutoScrollNearTheBottomEdge)
{
    // Enough rows to leave the scroll bar room on both sides of the positions the test reaches.
    grid->setNumFrames(500);
    // A press on the frame header scrolls rows while the pointer is near an edge.
    QWidget* header = grid->frameHeader();
    // The real pointer is placed in the middle, away from both edges, before the press. The
    // scrolling follows this pointer and not the position in the header event, which stays at (5,
    // 30).
    QCursor::setPos(vp()->mapToGlobal(QPoint(50, vp()->height() / 2)));
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    QCursor::setPos(vp()->mapToGlobal(QPoint(50, vp()->height() - 3)));
    VZ_WAIT_TRUE_T(grid->verticalScrollBar()->value() >= 3 * 20, 5000);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0) << "rows only";
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    const int value = grid->verticalScrollBar()->value();
    // Keeps the event loop running for a while, so a scroll timer still alive after the release
    // would move the value.
    QTest::qWait(350);
    EXPECT_EQ(grid->verticalScrollBar()->value(), value) << "scrolling stops on release";
    // Near the top it goes back up.
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    QCursor::setPos(vp()->mapToGlobal(QPoint(50, 2)));
    VZ_WAIT_TRUE_T(grid->verticalScrollBar()->value() < value, 5000);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
}

TEST_F(WindowGrid, CellEditorKeys)
{
    source.names[{0, 1}] = "1";
    source.names[{1, 1}] = "2";
    grid->setFocus();
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, At(0, 1, 10, 5));
    ASSERT_EQ(grid->currentFrame(), 0);
    // A letter starts nothing.
    QTest::keyClick(grid.get(), Qt::Key_A);
    EXPECT_FALSE(grid->isEditing());
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    auto* edit = qobject_cast<QLineEdit*>(grid->cellWidget());
    ASSERT_NE(edit, nullptr);
    // Selected so that the first typed letter replaces the old name "1" instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, "B/:7");
    EXPECT_EQ(edit->text(), QStringLiteral("B7"));
    // The rename counts below (1, 2, 3) all start from here.
    rec.records.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    auto renames = rec.OfKind(DS_WebVorlGridUpdateData::RenameCell);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].name.utf8(), "B7");
    // Return moved the editor one row down.
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->currentFrame(), 1);
    // The editor has moved to another cell, so it is fetched again; the earlier pointer may belong
    // to a widget that is already gone.
    edit = qobject_cast<QLineEdit*>(grid->cellWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(grid->currentFrame(), 0);
    // Moving up sends a rename even though the text "2" was not changed: leaving a cell commits it
    // whether or not its name differs.
    EXPECT_EQ(rec.OfKind(DS_WebVorlGridUpdateData::RenameCell).size(), 2u);
    // Up on the first row commits and stays.
    edit = qobject_cast<QLineEdit*>(grid->cellWidget());
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Up);
    // With no row above frame 0 the editor has nowhere to go, so it closes after the commit.
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->currentFrame(), 0);
    EXPECT_EQ(rec.OfKind(DS_WebVorlGridUpdateData::RenameCell).size(), 3u);
}

TEST_F(WindowGrid, RightClickSelection)
{
    std::vector<std::pair<int, int>> requests;
    QObject::connect(grid.get(), &DS_DopeSheetGrid::contextMenuRequested,
                     [&](int f, int c, QPoint) { requests.push_back({f, c}); });
    grid->selectCells(2, 1, 5, 2);
    auto rightClick = [&](QPoint p) {
        // The context menu event is sent alone, without a mouse press, so the selection change
        // checked below comes from the handling of this event.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp()->mapToGlobal(p));
        QApplication::sendEvent(vp(), &e);
    };
    // On a selected cell the selection stays.
    rightClick(At(3, 2, 10, 5));
    EXPECT_TRUE(grid->isSelected(2, 1) && grid->isSelected(5, 2));
    // Outside it, the cell alone becomes the selection.
    rightClick(At(8, 0, 10, 5));
    EXPECT_TRUE(grid->isSelected(8, 0));
    EXPECT_FALSE(grid->isSelected(2, 1));
    EXPECT_EQ(grid->currentFrame(), 8);
    // Both clicks ask for a menu, the one that left the selection alone as well.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], std::make_pair(8, 0));
}

} // namespace
