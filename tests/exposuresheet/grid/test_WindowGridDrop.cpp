// The grid as a drop receiver: where a hovering drag would drop (target
// column and frame, new columns, inserted frames), with which mode, the
// marker it draws, the drop record, and a drag of the selection started in
// the grid that hovers over its own selection.

#include "exposuresheet/grid/GridRecorder.h"
#include "exposuresheet/grid/GridSceneFixture.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"

#include <QApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs a callback when the grid asks its observer to run a drag.
class DragRunner : public GridRecorder {
public:
    // Records first, then runs the callback inside the notification. The callback thus plays the
    // part of the running drag: it hovers over the grid while StartCellDrag() has not returned
    // yet.
    void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) override
    {
        GridRecorder::OnUpdateWebVorlGrid(data);
        if (data.kind == DS_WebVorlGridUpdateData::StartDrag && during)
            during();
    }
    // Stays set until it is replaced, so each later StartDrag runs it again. The tests' callbacks
    // hold references to local variables and must not run after the test body ends.
    std::function<void()> during;
};

// A shown grid of 12 frames by 3 columns, fed from a real scene through the grid item. The payload
// in cells stands for vector cells, and the block being dragged is the shared cursor's selection.
class WindowGridDrop : public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<DS_DopeSheetGrid>(12, 3);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->AddObserver(&runner);
        grid->resize(500, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        a = Column(vector);
        // Later points are all computed from this column, so setup stops here if the level has
        // none.
        ASSERT_GE(a, 0);
        cells.AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        // The default block for the tests: frames 2 to 4 of the vector column.
        Select(2, a, 4, a);
    }
    void TearDown() override
    {
        // Releases the global cursor from the scene before the fixture and its project are
        // destroyed.
        AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
    }
    // Sets the shared cursor, from which the hover reads the size of the dragged block. Tests that
    // start a drag also select the cells in the grid itself.
    static void Select(int f0, int c0, int f1, int c1)
    {
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, f0, c0, f1, c1);
    }
    // A message at a point of the cell area (viewport coordinates).
    DD_DragMessage At(QPoint p, bool shift = false, bool copy = false, bool link = false) const
    {
        // With no key given, the message describes a plain drag. The merge flag is not covered
        // here; the test that needs it sets it on the result.
        DD_DragMessage m;
        m.m_x = p.x();
        m.m_y = p.y();
        m.m_shiftKey = shift;
        m.m_copyKey = copy;
        m.m_linkKey = link;
        return m;
    }
    // The centre of a cell lies clear of the left edge, so it aims at the existing column.
    QPoint Inside(int frame, int column) const
    {
        return grid->frameCellGeometry(frame, column).center() - grid->contentsOffset();
    }
    // 3 pixels from the left border is close enough to ask for new columns in front of this one.
    QPoint NearLeft(int frame, int column) const
    {
        const QRect r = grid->frameCellGeometry(frame, column);
        return QPoint(r.left() + 3, r.center().y()) - grid->contentsOffset();
    }

    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    DragRunner runner;
    DD_DragLevelDescriptorList cells;
    int a = -1;
};

TEST_F(WindowGridDrop, TheReceiverIsConnectedToTheCellAreaWithTheAcceptedPayloads)
{
    auto* native = dynamic_cast<DD_QtDropReceiver*>(grid->GetNativeReceiver());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsConnected());
    EXPECT_TRUE(grid->viewport()->acceptDrops());
    EXPECT_EQ(grid->GetSupportedObjects().size(), 10u);
    // A positive answer means the payload is taken, 0 that it is refused.
    EXPECT_GT(grid->CanRenderWith(cells), 0);
    DD_DragImageFileDescriptor image;
    EXPECT_GT(grid->CanRenderWith(image), 0);
    DD_DragPegLevelDescriptor peg;
    EXPECT_EQ(grid->CanRenderWith(peg), 0) << "a lone peg is not taken";
}

TEST_F(WindowGridDrop, OwnSelectionGivesNoActionButNearAColumnsLeftEdgeMakesNewColumns)
{
    DD_DropMode onSelection, nearEdge;
    bool hoveringDuringDrag = false;
    // IsDragging() is checked inside the callback, since it is false again once StartCellDrag()
    // returns. The modes are copied out and compared afterwards.
    runner.during = [&] {
        EXPECT_TRUE(grid->IsDragging());
        // Frame 3 lies inside the dragged block of frames 2 to 4, so a drop here would put the
        // cells onto themselves.
        onSelection = grid->DragEnter(At(Inside(3, a)), cells);
        hoveringDuringDrag = grid->IsDropHovering();
        nearEdge = grid->DragOver(At(NearLeft(3, a)), cells);
        grid->DragLeave();
    };
    grid->selectCells(2, a, 4, a);
    runner.records.clear();
    // This point is in contents coordinates, without the scroll offset taken off, unlike the
    // viewport points given to the drag messages.
    grid->StartCellDrag(grid->frameCellGeometry(3, a).center());
    EXPECT_FALSE(onSelection.IsDrop());
    EXPECT_TRUE(hoveringDuringDrag);
    EXPECT_TRUE(nearEdge.IsMove()) << "a drag from the grid moves";
    EXPECT_FALSE(nearEdge.IsCopy());
    EXPECT_EQ(nearEdge.GetWriteMode(), 1);
    // DragLeave() has ended the hover by now, but the last computed target can still be read.
    EXPECT_TRUE(grid->DropNewColumn());
    EXPECT_EQ(grid->DropTargetColumn(), a);
    EXPECT_FALSE(grid->IsDragging());
    EXPECT_FALSE(grid->IsDropHovering());
    // SelectionChange, then StartDrag.
    ASSERT_EQ(runner.records.size(), 2u);
    EXPECT_EQ(runner.records[0].kind, DS_WebVorlGridUpdateData::SelectionChange);
    EXPECT_EQ(runner.records[1].kind, DS_WebVorlGridUpdateData::StartDrag);
}

TEST_F(WindowGridDrop, APressOnTheSelectionAndAMoveStartTheDrag)
{
    int started = 0;
    runner.during = [&] { ++started; };
    grid->selectCells(2, a, 4, a);
    const QPoint p = Inside(3, a);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // The left button is held and the point is 25 pixels below the press, far enough to turn the
    // press into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(0, 25)), grid->viewport()->mapToGlobal(QPointF(p)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(0, 25));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(grid->isSelected(2, a) && grid->isSelected(4, a)) << "the selection stays";
    // A click without a move on the selection selects the cell alone.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(started, 1);
    // A press on a selected cell cannot reduce the selection at once, because a drag may follow
    // that needs all of it. It shrinks to the one cell when the button comes up without a move.
    EXPECT_TRUE(grid->isSelected(3, a));
    EXPECT_FALSE(grid->isSelected(2, a));
}

TEST_F(WindowGridDrop, ShiftInsertsFramesWithReadModeByOrigin)
{
    // From outside: read 1 write 1; from the grid onto the first selected column: read 0.
    const DD_DropMode outside = grid->DragEnter(At(Inside(8, a), true), cells);
    // No drag of the grid's own is running, so the cells count as coming from elsewhere and are
    // copied.
    EXPECT_TRUE(outside.IsCopy());
    EXPECT_EQ(outside.GetWriteMode(), 1);
    EXPECT_EQ(outside.GetReadMode(), 1);
    EXPECT_TRUE(grid->DropInsertFrames());
    // Ends this hover, so the next DragEnter() starts afresh.
    grid->DragLeave();

    DD_DropMode fromGrid;
    runner.during = [&] { fromGrid = grid->DragEnter(At(Inside(8, a), true), cells); };
    grid->selectCells(2, a, 4, a);
    grid->StartCellDrag(grid->frameCellGeometry(3, a).center());
    EXPECT_TRUE(fromGrid.IsMove());
    EXPECT_EQ(fromGrid.GetWriteMode(), 1);
    // Same point, key and payload as above; the different read mode comes from the drag having
    // started in this grid.
    EXPECT_EQ(fromGrid.GetReadMode(), 0);

    // Without shift: overwrite (write 2, read 1), and the copy key copies.
    DD_DropMode copied;
    // Replaces the first callback before the second drag. The grid's selection from above is still
    // in place and is used again.
    runner.during = [&] { copied = grid->DragEnter(At(Inside(8, a), false, true), cells); };
    grid->StartCellDrag(grid->frameCellGeometry(3, a).center());
    EXPECT_TRUE(copied.IsCopy());
    EXPECT_EQ(copied.GetWriteMode(), 2);
    EXPECT_EQ(copied.GetReadMode(), 1);
}

TEST_F(WindowGridDrop, TwoColumnsGrabbedByTheSecondTargetTheColumnBeforeAndTheBandSpansTwo)
{
    ASSERT_GE(grid->numLevels(), 3);
    // Widens the block to columns 0 and 1, replacing the single column chosen in the setup.
    Select(2, 0, 4, 1);
    grid->DragEnter(At(Inside(3, 1)), cells); // grabbed by the second column
    // Hovered column 1 minus first selected column 0 gives 1. This offset is fixed on entry and
    // used for the rest of the hover.
    EXPECT_EQ(grid->DropColumnOffset(), 1);
    EXPECT_EQ(grid->DropSpan(), 2);
    grid->DragOver(At(Inside(6, 2)), cells);
    // The pointer is over column 2; less the offset of 1, the block starts at column 1 and covers
    // 1 and 2, as the band shows.
    EXPECT_EQ(grid->DropTargetColumn(), 1);
    EXPECT_EQ(grid->DropTargetFrame(), 6);
    EXPECT_FALSE(grid->DropNewColumn());
    const QRect band = grid->DropFocusRect();
    EXPECT_EQ(band.left(), grid->columnPos(1));
    EXPECT_EQ(band.right(), grid->columnPos(2) + grid->columnWidth(2) - 1);
    // The band is 5 pixels high and centred on the top line of the target row, from 2 above to 2
    // below.
    EXPECT_EQ(band.top(), grid->rowPos(6) - 2);
    EXPECT_EQ(band.bottom(), grid->rowPos(6) + 2);
    grid->DragLeave();
    EXPECT_FALSE(grid->IsDropHovering());
    EXPECT_TRUE(grid->DropFocusRect().isNull());
}

TEST_F(WindowGridDrop, BelowTheLastRowTargetsTheFrameAfterTheLastAndRightOfTheColumnsANewOne)
{
    grid->resize(500, 600); // room below the 12 rows
    QApplication::processEvents();
    grid->DragEnter(At(QPoint(grid->frameCellGeometry(0, a).center().x(), grid->contentsHeight() + 10)), cells);
    // Rows run from 0 to 11, so 12 is the frame just after the last one.
    EXPECT_EQ(grid->DropTargetFrame(), 12);
    grid->DragOver(At(QPoint(grid->contentsWidth() + 15, 30)), cells);
    EXPECT_TRUE(grid->DropNewColumn());
    // One past the last column index, which means that the new column is added at the end.
    EXPECT_EQ(grid->DropTargetColumn(), grid->numLevels());
    // The new-column bar: 2 pixels at the last column's right edge over the visible height.
    const QRect bar = grid->DropFocusRect();
    EXPECT_EQ(bar.left(), grid->contentsWidth());
    EXPECT_EQ(bar.width(), 2);
    EXPECT_EQ(bar.height(), grid->viewport()->height());
    grid->DragLeave();
}

TEST_F(WindowGridDrop, TheDropSendsOneRecordWithTheModeAndLinksFollowTheMediaSwitch)
{
    // Near the edge and with shift, so this one hover asks for a new column and for inserted
    // frames together.
    DD_DropMode mode = grid->DragEnter(At(NearLeft(5, a), true), cells);
    ASSERT_TRUE(mode.IsDrop());
    mode.SetVelocity(true); // option flags travel as computed
    DD_DragObject object(new DD_DragObjectDataList, new DD_DragObjectDescriptorList, nullptr, 1);
    EXPECT_TRUE(grid->DropObject(mode, object));
    const auto drops = runner.OfKind(DS_WebVorlGridUpdateData::DropDrag);
    ASSERT_EQ(drops.size(), 1u);
    // The record carries the address of the caller's object, not a copy, so it may be followed no
    // longer than that object lives.
    EXPECT_EQ(drops[0].dragObject, &object);
    // Velocity was set after the hover had computed the mode, so equality shows that the record
    // takes the mode handed to DropObject().
    EXPECT_TRUE(drops[0].dropMode == mode);
    EXPECT_TRUE(drops[0].newColumn);
    EXPECT_TRUE(drops[0].insertFrames);
    EXPECT_EQ(drops[0].column, AS_COVisIdx(AS_COVisIdx::ColumnGroup, a));
    EXPECT_EQ(drops[0].frame, 5);
    // A drop ends the hover by itself, without a DragLeave().
    EXPECT_FALSE(grid->IsDropHovering());
    // A mode without action sends nothing.
    grid->DragEnter(At(Inside(5, a)), cells);
    // A default mode has no action: the call returns false and the count stays at the one record
    // from before.
    EXPECT_FALSE(grid->DropObject(DD_DropMode(), object));
    EXPECT_EQ(runner.OfKind(DS_WebVorlGridUpdateData::DropDrag).size(), 1u);

    // The link key on cells gives no action.
    EXPECT_FALSE(grid->DragEnter(At(Inside(8, a), false, false, true), cells).IsDrop());
    // A library file near a column's edge with the link key links; refused with media links off.
    DD_DragImageFileDescriptor image;
    const DD_DropMode link = grid->DragEnter(At(NearLeft(8, a), false, false, true), image);
    EXPECT_TRUE(link.IsLink());
    // Switched off in the middle of the hover; the next DragOver() at the same point already
    // refuses the link.
    grid->EnableMediaLink(false);
    EXPECT_FALSE(grid->DragOver(At(NearLeft(8, a), false, false, true), image).IsDrop());
    EXPECT_TRUE(grid->DragOver(At(NearLeft(8, a)), image).IsCopy()) << "copies are still taken";
    grid->DragLeave();
}

TEST_F(WindowGridDrop, APayloadInMergeModeIsNeverDropped)
{
    DD_DragMessage m = At(NearLeft(5, a));
    // Cells near a column's left edge are taken in the tests above, so the refusal here comes from
    // the merge flag.
    m.m_merge = true;
    EXPECT_FALSE(grid->DragEnter(m, cells).IsDrop());
    grid->DragLeave();
}

} // namespace
