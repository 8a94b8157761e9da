// Where a drag hovering over the grid would drop, as one table: payload
// kind, a drag from this grid or not, the copy, link and shift keys, the
// pointer's place (inside a cell, the 10-pixel band at a column's left edge,
// below the last row, right of the last column), the own selection, a
// payload in write mode 4 and media links off; read back are the mode
// (action, write and read modes), the new-column and insert-frames flags,
// the target column and frame and the marker.

#include "exposuresheet/grid/GridRecorder.h"

#include "sheetcommands/SheetTestSupport.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <functional>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Runs a callback in the middle of a grid's own cell drag. StartCellDrag reports StartDrag to its
// observers while the drag is under way, so a hover made from during is judged as a drag from this
// grid; the same calls made outside it count as coming from elsewhere.
class DragRunner : public GridRecorder {
public:
    void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) override
    {
        // Recorded before the callback runs, so OfKind later finds the updates in the order they
        // came, StartDrag ahead of whatever the callback causes.
        GridRecorder::OnUpdateWebVorlGrid(data);
        // Calling an empty std::function throws, so drags started without a callback skip it.
        if (data.kind == DS_WebVorlGridUpdateData::StartDrag && during)
            during();
    }
    // Holds references to locals of the code that set it, so it must be valid for the whole
    // StartCellDrag call and Hover clears it right after.
    std::function<void()> during;
};

// Picks the descriptor handed to the grid: a list with one vector level descriptor, an image file
// descriptor, or an external descriptor with one path.
enum class Payload { Cells, LibraryImage, Outside };
enum class Place { Inside, LeftBand, Below, RightOfLast };
enum class Marker { None, Band, Bar };
// A, B and Img are positions in index, so their values must follow the order in which SetUp fills
// it. Last has no entry there; Col turns it into the column count.
enum Column { A = 0, B = 1, Img = 2, Last = 3 };

// The rows are initialised by position, so a field added, removed or moved here shifts the meaning
// of each value behind it in kRows.
struct Row {
    const char* what;
    Payload payload;
    // True runs the hover from inside StartCellDrag, false calls it directly with no drag of the
    // grid's own.
    bool own;
    bool copy, link, shift;
    Place place;
    // Where also takes the x position from this column for Below; for RightOfLast it is not read.
    Column column; // the hovered column (for Inside and LeftBand)
    // RightOfLast takes its row from this frame too, while Below ignores it.
    int frame;     // the hovered frame (Inside and LeftBand)
    // Goes into the message as m_merge. The test compares just the action for such a row, so its
    // remaining expected values are fillers.
    bool merge;
    bool mediaOff;
    // expected
    int action; // 0 none, 1 copy, 2 move, 4 link
    // Compared when the action is not 0; in a refused row the two numbers have no effect.
    int writeMode, readMode;
    bool newColumn, insertFrames;
    // Passed through Col before the comparison. The -1 of the merge row must never get there, as
    // Col would use it as a vector index; the test leaves that row earlier.
    int targetColumn; // a Column, or Last for the position after the last column
    int targetFrame;
    Marker marker;
    // For a bar just markerFrom is read, and Last there stands for the right edge of the last
    // existing column.
    int markerFrom, markerTo; // band: first and last column; bar: the column whose right edge holds it
};

// Builds a real scene and a shown grid once per test, then lets Hover play a table row and
// ExpectedMarker work out the rectangle it should give. The item is declared after the grid it was
// built with, so it is destroyed first.
class WindowGridDropTable : public ::testing::Test, public SheetProject {
protected:
    // The order matters: levels and drawings first, then the visible order, then the column
    // numbers read from it, then a grid of that size, and the selection last. A failed ASSERT here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        // Columns: A and B (vector drawings), Img (bitmap). Before them in
        // the scene come a camera and a peg, which the sheet shows no column
        // for: every judgement of a column looks past them.
        // A new element goes in front: added last, A is the first column.
        img = AS_BitmapLevelObj::BuildLevel(UT_String("Img"), scene->GetNextLevelId());
        scene->AddLevel(img, false);
        b = AddVector("B");
        a = AddVector("A");
        scene->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 12), false);
        scene->AddLevel(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), scene->GetNextLevelId(), 12, 640, 480),
                        false);
        for (AS_DrawingLevelObj* level : {static_cast<AS_DrawingLevelObj*>(a), static_cast<AS_DrawingLevelObj*>(b),
                                          static_cast<AS_DrawingLevelObj*>(img)})
            Expose(level, level->CreateDrawing(UT_String("1")), 0, 8);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Brought up to date after the last level is added, since the column count and the column
        // numbers below are read from the visible order.
        order->UpdateVisibleLevels();
        // This count sizes the grid and is also what Col returns for Last, the position after the
        // last column.
        columns = order->GetVisibleSize(AS_COVisIdx::ColumnGroup);
        // The order a, b, img must stay that of the enumerators A, B and Img, because Col reads
        // index[c] directly.
        for (AS_DopeSheetLevelObj* level : {static_cast<AS_DopeSheetLevelObj*>(a), static_cast<AS_DopeSheetLevelObj*>(b),
                                            static_cast<AS_DopeSheetLevelObj*>(img)})
            index.push_back(order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup,
                                                     order->GetIdxFromLevelId(level->GetLevelId())));
        ASSERT_EQ(index[B], index[A] + 1) << "A and B side by side";
        // The position in the scene and the grid column differ: A stands third in the scene, at 2,
        // but is grid column 0. That is why index holds visible indices and not scene indices.
        ASSERT_EQ(order->GetIdxFromLevelId(a->GetLevelId()), 2) << "the camera and the peg come first";
        // Twelve frames, numbered 0 to 11, so the row for a pointer below the last one expects
        // frame 12.
        grid = std::make_unique<DS_DopeSheetGrid>(12, columns);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->AddObserver(&runner);
        // The spare 200 pixels keep the RightOfLast pointer, 30 pixels past the contents, inside
        // the widget: with three columns of 100 it is at x 330 of 500.
        grid->resize(100 * columns + 200, 600);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        // The pointer rests over the grid, away from the auto-scroll margins.
        const QPoint centre = grid->viewport()->mapToGlobal(grid->viewport()->rect().center());
        QCursor::setPos(centre);
        // Gives up after two seconds without failing, so the setup goes on where the cursor does
        // not reach the point.
        QTest::qWaitFor([&] { return QCursor::pos() == centre; }, 2000);
        // The vector level in this list is what makes the cells payload refused on the bitmap
        // column and accepted on A and B.
        cells.AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
        outside.m_paths = {UT_String("/tmp/picture.png")};
        // The iterator is a global, so it has to be pointed at this test's scene before SelectOwn
        // can put a selection into it.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        SelectOwn();
    }
    // The global outlives the fixture; without this it would keep pointers to the scene and order
    // of a finished test.
    void TearDown() override { AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr); }

    // Grid column for a Column value, with no range check. Last gives the count, one past the last
    // valid column, so it must not be used to ask for a cell's or column's geometry.
    int Col(int c) const { return c == Last ? columns : index[c]; }
    // The own selection: frames 2-4 of A.
    void SelectOwn()
    {
        // The selection is held twice, in the global iterator and in the grid, and both are set to
        // the same range here. The arguments go frame, column, frame, column.
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, 2, Col(A), 4, Col(A));
        grid->selectCells(2, Col(A), 4, Col(A));
    }
    // Pointer position for a row, in viewport coordinates. The geometry calls answer in contents
    // coordinates, so the scroll offset is subtracted in each case.
    QPoint Where(const Row& r) const
    {
        const QPoint o = grid->contentsOffset();
        switch (r.place) {
        case Place::Inside:
            return grid->frameCellGeometry(r.frame, Col(r.column)).center() - o;
        case Place::LeftBand: {
            const QRect cell = grid->frameCellGeometry(r.frame, Col(r.column));
            // Six pixels from the left edge is inside the 10-pixel band, and the centre height
            // keeps the pointer clear of the neighbouring rows.
            return QPoint(cell.left() + 6, cell.center().y()) - o;
        }
        case Place::Below:
            // Frame 0 is asked just for the column's x; the height is 10 pixels below the whole
            // contents, where there is no row.
            return QPoint(grid->frameCellGeometry(0, Col(r.column)).center().x(), grid->contentsHeight() + 10) - o;
        case Place::RightOfLast:
            return QPoint(grid->contentsWidth() + 30, grid->rowPos(r.frame) + 5) - o;
        }
        return {};
    }
    // Rectangle the grid should report for the marker, in contents coordinates like rowPos and
    // columnPos, so unlike Where it subtracts no offset.
    QRect ExpectedMarker(const Row& r) const
    {
        if (r.marker == Marker::Band) {
            const int from = Col(r.markerFrom), to = Col(r.markerTo);
            const int top = grid->rowPos(r.targetFrame);
            // Built from two corners, both of which belong to a QRect, hence the -1 at the right.
            // Five pixels tall, centred on the target row's top edge: frame 8 in column 0, with
            // 100 by 20 pixel cells, gives (0,158) to (99,162).
            return QRect(QPoint(grid->columnPos(from), top - 2),
                         QPoint(grid->columnPos(to) + grid->columnWidth(to) - 1, top + 2));
        }
        if (r.marker == Marker::Bar) {
            // Col(Last) is one past the end and has no geometry, so the last real column is taken.
            const int c = r.markerFrom == Last ? columns - 1 : Col(r.markerFrom);
            const int x = grid->columnPos(c) + grid->columnWidth(c);
            // Two pixels wide, starting just past the column's right edge and as tall as the
            // visible part. For the left band of A, with a width of 100, the bar is expected at x
            // 100, on A's far side.
            return QRect(x, grid->contentsOffset().y(), 2, grid->viewport()->height());
        }
        return QRect();
    }
    // Returns references to fixture members, so the descriptor stays alive through enter, over and
    // leave.
    const DD_DragObjectDescriptor& Descriptor(Payload p) const
    {
        switch (p) {
        case Payload::Cells:
            return cells;
        case Payload::LibraryImage:
            return image;
        case Payload::Outside:
            return outside;
        }
        return cells;
    }

    // The starting -9 is no column, no frame and not the table's -1, so a hover that never ran
    // fails the comparisons instead of passing by luck.
    struct Seen {
        DD_DropMode mode;
        bool newColumn = false, insertFrames = false;
        int column = -9, frame = -9;
        QRect marker;
    };
    // Plays one whole hover, enter, over and leave, and copies out what the grid reports in
    // between. The result is returned by value, so StartCellDrag has to report StartDrag before it
    // returns.
    Seen Hover(const Row& r)
    {
        Seen seen;
        auto hover = [&] {
            DD_DragMessage m;
            const QPoint p = Where(r);
            m.m_x = p.x();
            m.m_y = p.y();
            m.m_copyKey = r.copy;
            m.m_linkKey = r.link;
            m.m_shiftKey = r.shift;
            m.m_merge = r.merge;
            // Entered over A's frame 3: the grabbed column is the first.
            DD_DragMessage enter = m;
            // Frame 3 of A is also inside the own selection of frames 2 to 4. Entering at the
            // first selected column gives a grab offset of 0, so the hovered column is the target
            // without a shift.
            const QPoint e = grid->frameCellGeometry(3, Col(A)).center() - grid->contentsOffset();
            enter.m_x = e.x();
            enter.m_y = e.y();
            // Must come before DragOver: the column under the pointer on entering fixes the offset
            // that the target is later corrected by.
            grid->DragEnter(enter, Descriptor(r.payload));
            seen.mode = grid->DragOver(m, Descriptor(r.payload));
            // The drop state is read after DragOver has worked it out and before DragLeave ends
            // the hover.
            seen.newColumn = grid->DropNewColumn();
            seen.insertFrames = grid->DropInsertFrames();
            seen.column = grid->DropTargetColumn();
            seen.frame = grid->DropTargetFrame();
            seen.marker = grid->DropFocusRect();
            grid->DragLeave();
        };
        grid->EnableMediaLink(!r.mediaOff);
        if (r.own) {
            runner.during = hover;
            // Selected anew for each own drag, so that a row does not depend on what earlier rows
            // did to the selection.
            SelectOwn();
            // The start point is in contents coordinates, with no offset subtracted, unlike the
            // positions in the drag messages.
            grid->StartCellDrag(grid->frameCellGeometry(3, Col(A)).center());
            // The stored copy of hover refers to locals of this call and would dangle once it
            // returns.
            runner.during = nullptr;
        } else {
            hover();
        }
        // All rows share one grid, so media links are switched on again for the next row.
        grid->EnableMediaLink(true);
        return seen;
    }

    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    AS_BitmapLevelObj* img = nullptr;
    int columns = 0;
    std::vector<int> index;
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    DragRunner runner;
    DD_DragLevelDescriptorList cells;
    DD_DragImageFileDescriptor image;
    DD_DragExternalFileDescriptor outside;
};

using P = Payload;
using L = Place;
using M = Marker;

// clang-format off
const Row kRows[] = {
 // what                                            payload        own   copy   link   shift  place        col  f  merge  media  act w  r  new    ins    tcol  tf  marker     from  to
 {"cells from elsewhere overwrite as a copy",       P::Cells,      false,false,false,false, L::Inside,   A,   8, false,false, 1,  2, 1, false, false, A,    8,  M::Band,   A,    A},
 {"cells of the own drag move",                     P::Cells,      true, false,false,false, L::Inside,   A,   8, false,false, 2,  2, 1, false, false, A,    8,  M::Band,   A,    A},
 {"the copy key copies the own drag",               P::Cells,      true, true, false,false, L::Inside,   A,   8, false,false, 1,  2, 1, false, false, A,    8,  M::Band,   A,    A},
 {"onto the own selection: no action",              P::Cells,      true, false,false,false, L::Inside,   A,   3, false,false, 0,  1, 1, false, false, A,    3,  M::Band,   A,    A},
 {"the left band of the own selection: new column", P::Cells,      true, false,false,false, L::LeftBand, A,   3, false,false, 2,  1, 1, true,  false, A,    3,  M::Bar,    A,    A},
 {"the left band from elsewhere: new column",       P::Cells,      false,false,false,false, L::LeftBand, B,   6, false,false, 1,  1, 1, true,  false, B,    6,  M::Bar,    B,    B},
 {"shift from elsewhere inserts, read mode 1",      P::Cells,      false,false,false,true,  L::Inside,   A,   8, false,false, 1,  1, 1, false, true,  A,    8,  M::Band,   A,    A},
 {"shift in the own first column: read mode 0",     P::Cells,      true, false,false,true,  L::Inside,   A,   8, false,false, 2,  1, 0, false, true,  A,    8,  M::Band,   A,    A},
 {"shift in another column: read mode 1",           P::Cells,      true, false,false,true,  L::Inside,   B,   8, false,false, 2,  1, 1, false, true,  B,    8,  M::Band,   B,    B},
 {"the link key on cells: no action",               P::Cells,      false,false,true, false, L::Inside,   A,   8, false,false, 0,  1, 1, false, false, A,    8,  M::Band,   A,    A},
 {"vector cells on the bitmap column: refused",     P::Cells,      false,false,false,false, L::Inside,   Img, 8, false,false, 0,  2, 1, false, false, Img,  8,  M::Band,   Img,  Img},
 {"below the last row: the frame after the last",   P::Cells,      false,false,false,false, L::Below,    A,   0, false,false, 1,  2, 1, false, false, A,    12, M::Band,   A,    A},
 {"right of the last column: a new last column",    P::Cells,      false,false,false,false, L::RightOfLast,A, 5, false,false, 1,  1, 1, true,  false, Last, 5,  M::Bar,    Last, Last},
 {"a payload in write mode 4: never dropped",       P::Cells,      false,false,false,false, L::Inside,   B,   8, true, false, 0,  1, 1, false, false, -1,  -1, M::None,   A,    A},
 {"a library image on the bitmap column copies",    P::LibraryImage,false,false,false,false,L::Inside,   Img, 8, false,false, 1,  2, 1, false, false, Img,  8,  M::Band,   Img,  Img},
 {"a library image on a vector column: refused",    P::LibraryImage,false,false,false,false,L::Inside,   A,   8, false,false, 0,  2, 1, false, false, A,    8,  M::Band,   A,    A},
 {"a library image with the link key links",        P::LibraryImage,false,false,true, false,L::LeftBand, A,   8, false,false, 4,  1, 1, true,  false, A,    8,  M::Bar,    A,    A},
 {"links are refused with media links off",         P::LibraryImage,false,false,true, false,L::LeftBand, A,   8, false,true,  0,  1, 1, true,  false, A,    8,  M::Bar,    A,    A},
 {"copies stay with media links off",               P::LibraryImage,false,false,false,false,L::LeftBand, A,   8, false,true,  1,  1, 1, true,  false, A,    8,  M::Bar,    A,    A},
 {"outside files on the bitmap column copy",        P::Outside,    false,false,false,false, L::Inside,   Img, 8, false,false, 1,  2, 1, false, false, Img,  8,  M::Band,   Img,  Img},
 {"outside files on a vector column: refused",      P::Outside,    false,false,false,false, L::Inside,   A,   8, false,false, 0,  2, 1, false, false, A,    8,  M::Band,   A,    A},
 {"outside files with shift insert",                P::Outside,    false,false,false,true,  L::Inside,   Img, 8, false,false, 1,  1, 1, false, true,  Img,  8,  M::Band,   Img,  Img},
 {"the link key on outside files: no action",       P::Outside,    false,false,true, false, L::Inside,   Img, 8, false,false, 0,  2, 1, false, false, Img,  8,  M::Band,   Img,  Img},
};
// clang-format on

TEST_F(WindowGridDropTable, WhereAndHowAHoveringDragWouldDrop)
{
    // One fixture serves the whole table, so each row has to leave the grid as it found it; the
    // trace names the row in a failure.
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        const Seen seen = Hover(r);
        // Turns three flags into the table's number, link before move before copy. If two were set
        // the first would hide the other, which the next check catches by adding the flags up.
        const int action = seen.mode.IsLink() ? 4 : seen.mode.IsMove() ? 2 : seen.mode.IsCopy() ? 1 : 0;
        EXPECT_EQ(action, r.action);
        EXPECT_FALSE(seen.mode.IsCopy() + seen.mode.IsMove() + seen.mode.IsLink() > 1) << "one action at most";
        if (r.merge) {
            // Nothing else is worked out for a payload that cannot drop.
            continue;
        }
        if (r.action != 0) {
            // A refusal's write and read modes mean nothing.
            EXPECT_EQ(seen.mode.GetWriteMode(), r.writeMode);
            EXPECT_EQ(seen.mode.GetReadMode(), r.readMode);
        }
        EXPECT_EQ(seen.newColumn, r.newColumn);
        EXPECT_EQ(seen.insertFrames, r.insertFrames);
        EXPECT_EQ(seen.column, Col(r.targetColumn));
        EXPECT_EQ(seen.frame, r.targetFrame);
        EXPECT_EQ(seen.marker, ExpectedMarker(r));
    }
}

// Two columns grabbed by the second one and held over the first column's
// cells, away from its left band: the target is column 0, not -1, and the
// band and the drop record agree.
TEST_F(WindowGridDropTable, ASpanGrabbedByItsSecondColumnLandsOnColumnZeroAtTheLeftEdge)
{
    // The case needs A at the grid's left edge: hovering column 0 with a grab offset of 1 works
    // out to 0 - 1 = -1, and the expected target is 0.
    ASSERT_EQ(Col(A), 0) << "A is the first column";
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, 2, Col(A), 4, Col(B));
    grid->selectCells(2, Col(A), 4, Col(B));
    DD_DropMode over;
    runner.during = [&] {
        DD_DragMessage enter;
        const QPoint e = grid->frameCellGeometry(3, Col(B)).center() - grid->contentsOffset();
        enter.m_x = e.x();
        enter.m_y = e.y();
        grid->DragEnter(enter, cells);
        // Grabbed at column 1 of a selection that starts at column 0, so the offset is 1 and the
        // span is 2.
        EXPECT_EQ(grid->DropColumnOffset(), 1);
        EXPECT_EQ(grid->DropSpan(), 2);
        DD_DragMessage m;
        const QRect cell = grid->frameCellGeometry(8, Col(A));
        // Forty pixels from the left edge is well past the 10-pixel band, which would ask for a
        // new column.
        const QPoint p = QPoint(cell.left() + 40, cell.center().y()) - grid->contentsOffset();
        m.m_x = p.x();
        m.m_y = p.y();
        m.m_copyKey = true;
        over = grid->DragOver(m, cells);
        EXPECT_EQ(grid->DropTargetColumn(), 0);
        EXPECT_FALSE(grid->DropNewColumn());
        const QRect band = grid->DropFocusRect();
        EXPECT_EQ(band.left(), grid->columnPos(0));
        // The band covers both columns of the span, not just the hovered one: with 100-pixel
        // columns it runs from x 0 to 199.
        EXPECT_EQ(band.right(), grid->columnPos(1) + grid->columnWidth(1) - 1);
        EXPECT_EQ(band.top(), grid->rowPos(8) - 2);
        DD_DragObject object(new DD_DragObjectDataList, new DD_DragObjectDescriptorList, nullptr, 1);
        // A copy of the mode is forced to copy, so that the drop does not depend on which action
        // DragOver chose.
        DD_DropMode copy = over;
        copy.SetCopy(true);
        // Dropped while the own drag is still running and with no DragLeave before it, so the
        // target worked out by DragOver is still in place.
        EXPECT_TRUE(grid->DropObject(copy, object));
    };
    grid->StartCellDrag(grid->frameCellGeometry(3, Col(B)).center());
    const auto drops = runner.OfKind(DS_WebVorlGridUpdateData::DropDrag);
    // Stops the test before drops[0] is read from an empty list, and also shows that one drop
    // gives one record.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].column, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    EXPECT_EQ(drops[0].frame, 8);
    EXPECT_FALSE(drops[0].newColumn);
}

} // namespace
