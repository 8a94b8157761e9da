// The drag list box under a real display: drags run by the X server's
// pointer (XTest), as a user's would, with the drop indicator read from the
// list's own rendering while the drag is running.
#include "support/WaitFor.h"
#include "gui/GuiTestSupport.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "gui/widgets/UI_DragListBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Records whether the list accepted each drag entering and moving over it.
class ProbeList : public UI_DragListBox {
public:
    using UI_DragListBox::UI_DragListBox;
    // One entry per event in arrival order, never cleared, so front() is the first drag's first
    // event and back() is the latest one.
    std::vector<bool> enters, moves;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // The base handler runs first because its verdict is what gets recorded; reading
        // isAccepted() before it would record the state in which the event arrived.
        UI_DragListBox::dragEnterEvent(e);
        enters.push_back(e->isAccepted());
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        UI_DragListBox::dragMoveEvent(e);
        moves.push_back(e->isAccepted());
    }
};

// Holds one window with two equal lists side by side, so a drag can stay inside a list or cross to
// the other. SetUp builds the window without showing it, which lets a test change the list's
// layout before calling ShowWindow.
class WindowDragListBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs. That is why TearDown
        // checks the driver before using it and copes with a window that was never made.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        ASSERT_TRUE(x.IsOpen());
        window = std::make_unique<QWidget>();
        window->setWindowTitle("drag list box");
        auto* layout = new QHBoxLayout(window.get());
        list = MakeList(window.get());
        other = MakeList(window.get());
        layout->addWidget(list);
        layout->addWidget(other);
        window->resize(360, 260);
        window->move(100, 100);
    }
    void TearDown() override
    {
        // Leave no button held for the next test.
        if (x.IsOpen()) {
            x.Release(1);
            x.Release(3);
        }
        // Deletes both lists too, as they are children of the window; list and other dangle from
        // here on. The buttons are released first, while the window still exists to receive the
        // events.
        window.reset();
    }

    static ProbeList* MakeList(QWidget* parent)
    {
        auto* l = new ProbeList(parent);
        // With this mode a plain list view extends the selection when the pointer is dragged over
        // its items, which is what the short-move and right-button test must be able to detect.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setUniformItemSizes(true);
        for (int i = 0; i < 5; ++i)
            l->addItem(QString("Item %1").arg(i));
        return l;
    }

    // A failed assertion returns only from this helper, not from the calling test. Item positions
    // are read after this call, since the layout gives the lists their final size when the window
    // is shown.
    void ShowWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::qWait(100);
    }

    // Fixed rows: a top-to-bottom flow that wraps into columns of three.
    void UseFixedRows()
    {
        list->setWrapping(true);
        list->setFlow(QListView::TopToBottom);
        list->setResizeMode(QListView::Adjust);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setSpacing(0);
        const int itemHeight = list->sizeHintForRow(0);
        // Room for three rows but not four: with rows of 20 and a frame of 1 the height is 60 + 2
        // + 10 = 72, leaving a viewport of 70, while a fourth row would need 80. Zero spacing and
        // hidden scroll bars keep this sum true.
        list->setFixedHeight(3 * itemHeight + 2 * list->frameWidth() + itemHeight / 2);
    }

    // The result is a fixed screen position taken from the current layout, so it goes stale if the
    // window moves or the items are laid out again.
    QPoint Centre(UI_DragListBox* l, int index) const
    {
        return l->viewport()->mapToGlobal(l->visualItemRect(l->item(index)).center());
    }

    // Grabbing makes the viewport paint itself into an image, so the drag's pixmap or another
    // window lying over the list does not show in it.
    QImage Shot(UI_DragListBox* l) const { return l->viewport()->grab().toImage(); }

    QColor BarColour(UI_DragListBox* l) const { return l->palette().color(QPalette::Text); }

    // The leading-edge bar of an item, and the trailing-edge bar of the last.
    QRect LeadingBar(UI_DragListBox* l, int index) const
    {
        const QRect r = l->visualItemRect(l->item(index));
        // In viewport coordinates, like the image from Shot. Fixed rows sit side by side in
        // columns, so the bar stands upright at the item's left edge; otherwise it lies across the
        // whole viewport at the item's top.
        return l->IsFixedRows() ? QRect(r.left(), r.top(), 2, r.height())
                                : QRect(0, r.top(), l->viewport()->width(), 2);
    }
    QRect TrailingBar(UI_DragListBox* l) const
    {
        const QRect r = l->visualItemRect(l->item(l->count() - 1));
        // QRect's right() and bottom() are the last pixel inside the rectangle, so starting one
        // before them keeps the two-pixel bar within the item: a row from 0 to 19 gets a bar on 18
        // and 19.
        return l->IsFixedRows() ? QRect(r.right() - 1, r.top(), 2, r.height())
                                : QRect(0, r.bottom() - 1, l->viewport()->width(), 2);
    }
    bool ShowsBar(UI_DragListBox* l, const QRect& bar) const { return AllPixels(Shot(l), bar, BarColour(l)); }

    // Presses on the source item, moves past the drag distance, then goes
    // through the given stops (each with a check made while the drag runs
    // there) and releases.
    struct Stop {
        QPoint global;
        std::function<bool()> check; // must hold while the pointer rests there
        std::string name;
    };
    // Queues the whole drag before starting it, then waits for the script to finish. Steps may
    // capture start by reference because it outlives that wait, but dy and stop are loop variables
    // and must be copied. The stop positions are worked out by the caller before the drag begins.
    void RunDrag(UI_DragListBox* from, int source, const std::vector<Stop>& stops, int button = 1)
    {
        StepScript script;
        const QPoint start = Centre(from, source);
        script.Add("move to source", [&] { x.MoveTo(start); });
        script.Add("press", [&, button] { x.Press(button); }, 60);
        for (int dy : {4, 8, 12, 16})
            script.Add("start moving", [&, dy] { x.MoveTo(start + QPoint(2, dy)); }, 40);
        // Only the left button is expected to start a drag, so waiting for a running one with
        // another button would fail the script.
        if (button == 1)
            script.Add("drag running", [] {}, 30, [from] { return from->IsDragging(); });
        for (const Stop& stop : stops) {
            // Arrives one pixel off first, so that reaching the stop is a further real movement
            // over the target; a pointer set to the place it already has produces no motion.
            script.Add("approach " + stop.name, [&, stop] { x.MoveTo(stop.global + QPoint(1, 1)); }, 40);
            script.Add("reach " + stop.name, [&, stop] { x.MoveTo(stop.global); }, 40);
            script.Add("check " + stop.name, [] {}, 60, stop.check);
        }
        script.Add("release", [&, button] { x.Release(button); }, 40);
        script.Add("drag over", [] {}, 30, [from] { return !from->IsDragging(); });
        // Parks the pointer away from the lists, so that the next drag does not begin with it
        // resting on an item.
        script.Add("leave the window", [&] { x.MoveTo(QPoint(5, 5)); }, 30);
        script.Start(15000);
        // The wait is longer than the limit handed to the script, leaving time to report the
        // failed step by name.
        VZ_WAIT_TRUE_T(script.Finished(), 30000);
        EXPECT_EQ(script.Failure(), "");
        QTest::qWait(50);
    }

    XTestDriver x;
    std::unique_ptr<QWidget> window;
    ProbeList* list = nullptr;
    ProbeList* other = nullptr;
};

} // namespace

// A drop on an item means inserting before it. Item 2 already stands right before item 3, so the
// bar shows during the drag but the drop changes nothing and must not be signalled.
TEST_F(WindowDragListBox, DroppingOnTheNextItemEmitsNothing)
{
    ShowWindow();
    QSignalSpy moved(list, &UI_DragListBox::ItemMoved);
    RunDrag(list, 2,
            {{Centre(list, 3), [&] { return ShowsBar(list, LeadingBar(list, 3)); }, "item 3 with its bar"}});
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(ShowsBar(list, LeadingBar(list, 3))); // no bar once the drag is over
    // Its own drag is welcome.
    ASSERT_FALSE(list->enters.empty());
    EXPECT_TRUE(list->enters.front());
    ASSERT_FALSE(list->moves.empty());
    EXPECT_TRUE(list->moves.back());
}

TEST_F(WindowDragListBox, DroppingOnItemFourMovesItemTwoToThree)
{
    ShowWindow();
    QSignalSpy moved(list, &UI_DragListBox::ItemMoved);
    // The signal only proposes the move; this handler carries it out, passing the destination on
    // unchanged.
    QObject::connect(list, &UI_DragListBox::ItemMoved, list, [this](int src, int dest) { list->MoveItem(src, dest); });
    RunDrag(list, 2, {{Centre(list, 4), [&] { return ShowsBar(list, LeadingBar(list, 4)); }, "item 4"}});
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 4);
    // The destination 4 counts rows before the source is taken out. Taking out row 2 shifts the
    // later rows up by one, so the order becomes 0, 1, 3, 2, 4 and the moved item lands on row 3.
    EXPECT_EQ(list->item(3)->text(), "Item 2");
    EXPECT_EQ(list->item(2)->text(), "Item 3");
    EXPECT_EQ(list->currentRow(), 3);
}

TEST_F(WindowDragListBox, DroppingBelowTheLastItemMovesToTheEnd)
{
    ShowWindow();
    QSignalSpy moved(list, &UI_DragListBox::ItemMoved);
    const QRect last = list->visualItemRect(list->item(4));
    // The drop point lies 25 pixels below the last item, so this makes sure that it is still
    // inside the viewport.
    ASSERT_LT(last.bottom() + 30, list->viewport()->height());
    const QPoint below = list->viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() + 25));
    RunDrag(list, 1,
            {{Centre(list, 3), [&] { return ShowsBar(list, LeadingBar(list, 3)); }, "item 3"},
             {below,
              [&] { return ShowsBar(list, TrailingBar(list)) && !ShowsBar(list, LeadingBar(list, 3)); },
              "below the last item"}});
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    // A destination equal to the item count means after the last item.
    EXPECT_EQ(moved.at(0).at(1).toInt(), 5);

    // The last item dropped below itself stays where it is.
    RunDrag(list, 4, {{below, [&] { return ShowsBar(list, TrailingBar(list)); }, "below the last item"}});
    // The count is still 1 from the first drag: moving row 4 to destination 5 is the same empty
    // move as dropping an item on its next neighbour.
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(WindowDragListBox, ADragFromAnotherListIsRefusedWithoutIndicator)
{
    ShowWindow();
    QSignalSpy movedHere(list, &UI_DragListBox::ItemMoved);
    QSignalSpy movedThere(other, &UI_DragListBox::ItemMoved);
    RunDrag(other, 1,
            {{Centre(list, 3),
              [&] {
                  // Rendering the list now shows no bar anywhere.
                  const QImage now = Shot(list);
                  // Both bars are looked for in one image, and the source must still be dragging,
                  // since a drag that had already ended would show no bar either.
                  return !AllPixels(now, LeadingBar(list, 3), BarColour(list)) &&
                         !AllPixels(now, TrailingBar(list), BarColour(list)) && other->IsDragging();
              },
              "the other list's item 3"}});
    EXPECT_EQ(movedHere.count(), 0);
    EXPECT_EQ(movedThere.count(), 0);
    // The list saw the drag and refused it every time.
    ASSERT_FALSE(list->enters.empty());
    // The assertion before this loop keeps it from passing merely because no drag ever reached the
    // list.
    for (bool accepted : list->enters)
        EXPECT_FALSE(accepted);
    for (bool accepted : list->moves)
        EXPECT_FALSE(accepted);
    EXPECT_FALSE(ShowsBar(list, LeadingBar(list, 3)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->item(i)->text(), QString("Item %1").arg(i));
}

TEST_F(WindowDragListBox, ShortMovesAndRightButtonDragsStartNothing)
{
    ShowWindow();
    QSignalSpy moved(list, &UI_DragListBox::ItemMoved);
    const QRect item2 = list->visualItemRect(list->item(2));
    // Pressed near the top of item 2 and moved up into item 1, less than the
    // drag distance: a drag would move item 2 before item 1, a base list would
    // extend the selection to item 1.
    const QPoint press = list->viewport()->mapToGlobal(QPoint(item2.center().x(), item2.top() + 2));
    ASSERT_LE(QApplication::startDragDistance(), 10);
    StepScript shortMove;
    shortMove.Add("move", [&] { x.MoveTo(press); });
    shortMove.Add("press", [&] { x.Press(1); }, 60);
    // The press is two pixels below item 2's top edge, so three pixels up already puts the pointer
    // in item 1 while the drag distance is not reached.
    shortMove.Add("up 3", [&] { x.MoveTo(press + QPoint(0, -3)); }, 40);
    shortMove.Add("up 6", [&] { x.MoveTo(press + QPoint(0, -6)); }, 40);
    // The toolkit measures the distance as the sum of both offsets: 1 + 8 = 9, one short of its
    // default of 10.
    shortMove.Add("up 8", [&] { x.MoveTo(press + QPoint(1, -8)); }, 40);
    shortMove.Add("release", [&] { x.Release(1); }, 60);
    shortMove.Start();
    VZ_WAIT_TRUE_T(shortMove.Finished(), 20000);
    QTest::qWait(100);
    EXPECT_EQ(moved.count(), 0);
    // An extended selection would hold items 1 and 2 here.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().at(0)->text(), "Item 2");

    // The right button, dragged from item 1 over item 3 and released there.
    list->clearSelection();
    StepScript right;
    const QPoint from = Centre(list, 1);
    const QPoint to = Centre(list, 3);
    right.Add("move", [&] { x.MoveTo(from); });
    right.Add("press right", [&] { x.Press(3); }, 60);
    // Quarter steps pass over the items in between, and the fourth lands exactly on the centre of
    // item 3.
    for (int step = 1; step <= 4; ++step)
        right.Add("move right-dragged", [&, step] { x.MoveTo(from + (to - from) * step / 4); }, 40);
    right.Add("release right", [&] { x.Release(3); }, 60);
    right.Start();
    VZ_WAIT_TRUE_T(right.Finished(), 20000);
    QTest::qWait(100);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(list->IsDragging());
    for (QListWidgetItem* item : list->selectedItems())
        EXPECT_NE(item->text(), "Item 3") << "the selection must not extend";
}

TEST_F(WindowDragListBox, FixedRowsShowVerticalBars)
{
    // Must come before the window is shown, so that the first layout already wraps the items.
    UseFixedRows();
    ShowWindow();
    ASSERT_TRUE(list->IsFixedRows());
    // Items 0..2 in the first column, 3 and 4 in the second.
    ASSERT_EQ(list->visualItemRect(list->item(3)).top(), list->visualItemRect(list->item(0)).top());
    // The same top with a larger left edge proves that item 3 opened a new column.
    ASSERT_GT(list->visualItemRect(list->item(3)).left(), list->visualItemRect(list->item(0)).left());
    QSignalSpy moved(list, &UI_DragListBox::ItemMoved);
    const QRect last = list->visualItemRect(list->item(4));
    // Beside item 4 at its own height, where no further column follows, so the drop counts as
    // after the last item.
    const QPoint empty = list->viewport()->mapToGlobal(QPoint(last.right() + 40, last.center().y()));
    ASSERT_LT(last.right() + 40, list->viewport()->width());
    RunDrag(list, 0,
            {{Centre(list, 3), [&] { return ShowsBar(list, LeadingBar(list, 3)); }, "item 3 (second column)"},
             {empty,
              [&] { return ShowsBar(list, TrailingBar(list)) && !ShowsBar(list, LeadingBar(list, 3)); },
              "past the last column"}});
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 5);
}
