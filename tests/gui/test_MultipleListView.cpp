// The multiple list view without a display: modes and their grid, icons
// rebuilt only between the two icon modes, selection and current item kept
// in step across both views, sorting, signals carrying the owners, and
// clear() leaving no item behind.
#include "gui/ViewsTestSupport.h"

#include "gui/commands/GUT_CmdUI.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reads one corner pixel, which is enough because the tests use pictures of a single colour. An
// icon without sizes yields an invalid colour that equals no expected one, so a missing icon fails
// the comparison instead of reaching sizes.front() on an empty list.
QColor IconColour(QListWidgetItem* entry)
{
    const QList<QSize> sizes = entry->icon().availableSizes();
    if (sizes.isEmpty())
        return QColor();
    return entry->icon().pixmap(sizes.front()).toImage().pixelColor(0, 0);
}

// Three items are added in the order cloud, apple, boat, which is neither ascending nor
// descending, so a sort is visible in the rows. The items belong to the view; the vector only
// observes them and dangles once they are deleted.
class MultipleListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icon configuration is in force before the view exists, and it outlasts the view
        // because TearDown resets only the view.
        config = std::make_unique<ScopedIconConfig>(80, 80, true);
        view = std::make_unique<UI_MultipleListView>(nullptr, "library list");
        view->addColumn("Name", 120);
        view->addColumn("Size", 60);
        for (const char* name : {"cloud", "apple", "boat"}) {
            auto* item = new CountedItem(view.get(), name, &deaths);
            // Red is the small picture and blue the large one, so a colour tells which of the two
            // an entry shows.
            item->setPixmaps(SolidPixmap(20, Qt::red), SolidPixmap(80, Qt::blue));
            items.push_back(item);
        }
        // The numbers sort as 4, 30, 100, but as text they would be "100", "30", "4". A text
        // comparison in this column is therefore caught.
        items[0]->setText(1, "30");
        items[1]->setText(1, "4");
        items[2]->setText(1, "100");
    }
    void TearDown() override
    {
        // The view goes first so that the items it still owns are counted before the check. An
        // item that leaked or was deleted twice would upset the total.
        view.reset();
        EXPECT_EQ(deaths, expectedDeaths);
    }

    std::unique_ptr<ScopedIconConfig> config;
    std::unique_ptr<UI_MultipleListView> view;
    std::vector<CountedItem*> items;
    int deaths = 0;
    // Covers the three items of SetUp. A test that creates more items with this counter has to
    // raise it to match.
    int expectedDeaths = 3;
};

TEST_F(MultipleListView, StartsInListModeWithBothViewsNamed)
{
    EXPECT_EQ(view->mode(), UI_MultipleListView::List);
    EXPECT_EQ(view->iconView()->objectName(), "icon view");
    EXPECT_EQ(view->listView()->objectName(), "list view");
    // List mode is shown by the icon view too. Only Details switches to the table.
    EXPECT_EQ(view->currentWidget(), view->iconView());
    EXPECT_EQ(view->iconView()->editTriggers(), QAbstractItemView::EditKeyPressed);
    EXPECT_EQ(view->iconView()->movement(), QListView::Static);
    EXPECT_NE(qobject_cast<IconViewItemDelegate*>(view->iconView()->itemDelegate()), nullptr);
    EXPECT_EQ(view->count(), 3);
    EXPECT_EQ(IconColour(items[0]->iconEntry()), QColor(Qt::red));
}

TEST_F(MultipleListView, ModesSetTheirViewsAndGrid)
{
    // The spy is attached before the first switch, so the three real changes below give exactly
    // three signals.
    QSignalSpy modes(view.get(), &UI_MultipleListView::modeChanged);
    view->setMode(UI_MultipleListView::LargeIcons);
    IconView* icons = view->iconView();
    EXPECT_EQ(view->currentWidget(), icons);
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    // With names shown, the cell is 14 wider and 34 higher than the 80 by 80 icon.
    EXPECT_EQ(icons->gridSize(), QSize(94, 114));
    EXPECT_EQ(icons->iconSize(), QSize(80, 80));
    EXPECT_EQ(icons->spacing(), 0);
    EXPECT_TRUE(icons->uniformItemSizes());
    EXPECT_EQ(icons->layoutMode(), QListView::Batched);
    EXPECT_EQ(view->viewport(), icons->viewport());

    view->setMode(UI_MultipleListView::List);
    // The same widget serves both icon modes, so going back to List has to undo each setting
    // LargeIcons made. One left behind, such as the grid, would distort the list.
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    // An invalid size is how the view says that no grid is set.
    EXPECT_FALSE(icons->gridSize().isValid());
    EXPECT_EQ(icons->iconSize(), QSize(20, 20));
    EXPECT_EQ(icons->spacing(), 1);
    EXPECT_FALSE(icons->uniformItemSizes());
    EXPECT_EQ(icons->layoutMode(), QListView::SinglePass);

    view->setMode(UI_MultipleListView::Details);
    EXPECT_EQ(view->currentWidget(), view->listView());
    EXPECT_EQ(view->viewport(), view->listView()->viewport());
    view->setMode(UI_MultipleListView::Details); // unchanged: no signal
    ASSERT_EQ(modes.count(), 3);
    EXPECT_EQ(modes[0][0].value<UI_MultipleListView::Mode>(), UI_MultipleListView::LargeIcons);
    EXPECT_EQ(modes[2][0].value<UI_MultipleListView::Mode>(), UI_MultipleListView::Details);
}

TEST_F(MultipleListView, GridWithoutNames)
{
    // Overrides the fixture's configuration until the end of the test. It is made before setMode
    // so that the switch works out its grid from these values.
    ScopedIconConfig noNames(80, 60, false);
    view->setMode(UI_MultipleListView::LargeIcons);
    // Without names the cell is only 3 wider and 2 higher than the icon: 80 + 3 and 60 + 2.
    EXPECT_EQ(view->iconView()->gridSize(), QSize(83, 62));
    EXPECT_EQ(view->iconView()->iconSize(), QSize(80, 60));
}

TEST_F(MultipleListView, IconsRebuiltOnlyBetweenTheIconModes)
{
    // Every icon change of an entry is reported as a rename with its text.
    QSignalSpy renamed(view.get(), &UI_MultipleListView::itemRenamed);
    view->setMode(UI_MultipleListView::LargeIcons);
    // One report per item: the change from small to large replaces each of the three icons once.
    EXPECT_EQ(renamed.count(), 3);
    EXPECT_EQ(IconColour(items[1]->iconEntry()), QColor(Qt::blue));
    renamed.clear();
    // Details does not touch the icon entries, so they still hold the large pictures when the icon
    // view comes back.
    view->setMode(UI_MultipleListView::Details);
    view->setMode(UI_MultipleListView::LargeIcons);
    EXPECT_EQ(renamed.count(), 0) << "0 -> 2 -> 0 keeps the icons";
    view->setMode(UI_MultipleListView::List);
    EXPECT_EQ(renamed.count(), 3);
    EXPECT_EQ(IconColour(items[1]->iconEntry()), QColor(Qt::red));
    // The count check above does not stop the test, so this guards the indexing of renamed[0].
    ASSERT_GE(renamed.count(), 1);
    EXPECT_EQ(renamed[0][2].toString(), "cloud");
    EXPECT_EQ(renamed[0][0].value<UI_MultipleListViewItem*>(), items[0]);
}

TEST_F(MultipleListView, SelectionAndCurrentItemInStep)
{
    // Extended mode lets two items be selected at once. In Single the second setSelected would
    // drop the first.
    view->setSelectionMode(UI_MultipleListView::Extended);
    view->setCurrentItem(items[2]);
    EXPECT_EQ(view->iconView()->currentItem(), items[2]->iconEntry());
    EXPECT_EQ(view->listView()->currentItem(), items[2]->listEntry());
    EXPECT_EQ(view->currentItem(), items[2]);
    // In Details the current item is looked up in the table, so this shows that the table was kept
    // in step while hidden.
    view->setMode(UI_MultipleListView::Details);
    EXPECT_EQ(view->currentItem(), items[2]);

    // Making an item current may select it as well, so the selection is emptied before single
    // items are selected.
    view->clearSelection();
    view->setSelected(items[0], true);
    view->setSelected(items[1], true);
    EXPECT_TRUE(items[0]->iconEntry()->isSelected());
    EXPECT_TRUE(items[0]->listEntry()->isSelected());
    EXPECT_TRUE(items[1]->isSelected());
    items[1]->setSelected(false);
    EXPECT_FALSE(items[1]->iconEntry()->isSelected());
    EXPECT_FALSE(items[1]->listEntry()->isSelected());

    // isSelected follows the visible view.
    items[0]->listEntry()->setSelected(false);
    // Changing the table entry directly goes round the owner, so the two views now disagree.
    // Details reports the item as unselected, while List below still reports it as selected.
    EXPECT_FALSE(items[0]->isSelected());
    view->setMode(UI_MultipleListView::List);
    EXPECT_TRUE(items[0]->isSelected());

    view->setCurrentItem(nullptr);
    EXPECT_EQ(view->iconView()->currentItem(), nullptr);
    EXPECT_EQ(view->listView()->currentItem(), nullptr);
    EXPECT_EQ(view->currentItem(), nullptr);
}

TEST_F(MultipleListView, SelectedItemAfterClearSelectionInListMode)
{
    view->setCurrentItem(items[1]);
    view->clearSelection();
    // In List mode the answer comes from the current item, which clearSelection leaves in place,
    // so an item is returned although nothing is highlighted.
    EXPECT_EQ(view->selectedItem(), items[1]);
    view->setMode(UI_MultipleListView::Details);
    view->listView()->setCurrentItem(items[2]->listEntry());
    EXPECT_EQ(view->selectedItem(), items[2]);
    view->setCurrentItem(nullptr);
    EXPECT_EQ(view->selectedItem(), nullptr);
}

TEST_F(MultipleListView, SortKeepsIconOrderForNoColumn)
{
    // Column -1 means no sorting, so the icons keep the order of insertion: cloud, apple, boat.
    view->sort(-1, true);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(view->itemAt(row), items[row]) << row;

    // Details by column 1 with the items' numeric comparison.
    view->sort(1, true);
    // Ascending by number: apple 4, cloud 30, boat 100. A text sort would have put boat first.
    EXPECT_EQ(view->listView()->topLevelItem(0), items[1]->listEntry());
    EXPECT_EQ(view->listView()->topLevelItem(2), items[2]->listEntry());
    // The icon view sorts by text.
    EXPECT_EQ(view->itemAt(0), items[1]); // apple
    EXPECT_EQ(view->itemAt(2), items[0]); // cloud

    // Descending by name orders both views as cloud, boat, apple.
    view->sort(0, false);
    EXPECT_EQ(view->itemAt(0), items[0]);
    EXPECT_EQ(view->itemAt(2), items[1]);
    EXPECT_EQ(view->listView()->topLevelItem(0), items[0]->listEntry());
}

TEST_F(MultipleListView, TextOfColumnOneOnlyInDetails)
{
    items[0]->setText(1, "77");
    // An icon entry has a single text, which is column 0. Other columns are kept in the table
    // only.
    EXPECT_EQ(items[0]->iconEntry()->text(), "cloud");
    EXPECT_EQ(items[0]->listEntry()->text(1), "77");
    items[0]->setText(0, "storm");
    EXPECT_EQ(items[0]->iconEntry()->text(), "storm");
    EXPECT_EQ(items[0]->listEntry()->text(0), "storm");
    EXPECT_EQ(view->findItem("storm", 0), items[0]);
    EXPECT_EQ(view->findItem("77", 1), items[0]);
    // The old name must no longer match after the rename. A search without a hit returns null.
    EXPECT_EQ(view->findItem("cloud", 0), nullptr);
}

TEST_F(MultipleListView, IndexIsTheIconRowEvenInDetails)
{
    view->setMode(UI_MultipleListView::Details);
    view->sort(1, false); // reorders only the table's rows relative to the icons' text order
    // The icons now stand as apple, boat, cloud and the table as boat 100, cloud 30, apple 4. An
    // index taken from the table would give boat 0 and apple 2, so the two sources cannot be
    // confused.
    view->iconView()->sortItems(Qt::AscendingOrder);
    EXPECT_EQ(view->index(items[1]), 0); // apple
    EXPECT_EQ(view->index(items[2]), 1); // boat
    EXPECT_EQ(view->index(items[0]), 2); // cloud
    // No item gives -1, and a row outside 0 to 2 gives null, so callers can pass either without
    // checking first.
    EXPECT_EQ(view->index(nullptr), -1);
    EXPECT_EQ(view->itemAt(3), nullptr);
    EXPECT_EQ(view->itemAt(-1), nullptr);
}

TEST_F(MultipleListView, EverySignalCarriesTheOwner)
{
    IconView* icons = view->iconView();
    ListView* list = view->listView();
    // Signals of the icon view use items[1] and those of the table items[2], so the owner received
    // also tells which view it came through.
    QListWidgetItem* ie = items[1]->iconEntry();
    QTreeWidgetItem* le = items[2]->listEntry();
    const QPoint at(5, 7);

    QSignalSpy clicked(view.get(), &UI_MultipleListView::clicked);
    QSignalSpy pressed(view.get(), &UI_MultipleListView::pressed);
    QSignalSpy doubled(view.get(), &UI_MultipleListView::doubleClicked);
    QSignalSpy ret(view.get(), &UI_MultipleListView::returnPressed);
    QSignalSpy right(view.get(), &UI_MultipleListView::rightButtonPressed);
    QSignalSpy button(view.get(), &UI_MultipleListView::mouseButtonPressed);
    QSignalSpy context(view.get(), &UI_MultipleListView::contextMenuRequested);
    QSignalSpy renamed(view.get(), &UI_MultipleListView::itemRenamed);
    // selectionChanged is overloaded, so the version that carries the item has to be picked by its
    // parameter.
    QSignalSpy selOwner(view.get(), qOverload<UI_MultipleListViewItem*>(&UI_MultipleListView::selectionChanged));
    QSignalSpy current(view.get(), &UI_MultipleListView::currentChanged);

    // Returns the owner from the latest emission. With no emission it gives null, so a signal that
    // was not forwarded fails the comparison instead of calling last() on an empty spy. Pass 1 for
    // mouseButtonPressed, whose first argument is the button.
    auto owner = [](const QSignalSpy& spy, int arg = 0) {
        return spy.isEmpty() ? nullptr : spy.last()[arg].value<UI_MultipleListViewItem*>();
    };

    // The inner views' signals are emitted by hand, so the forwarding is tested without mouse
    // events or a visible window.
    emit icons->itemClicked(ie);
    EXPECT_EQ(owner(clicked), items[1]);
    EXPECT_EQ(owner(selOwner), items[1]) << "a click in an icon mode reports the selection";
    emit list->itemClicked(le, 1);
    EXPECT_EQ(owner(clicked), items[2]);
    emit icons->itemPressed(ie);
    EXPECT_EQ(owner(pressed), items[1]);
    emit list->itemPressed(le, 0);
    EXPECT_EQ(owner(pressed), items[2]);
    emit icons->itemDoubleClicked(ie);
    EXPECT_EQ(owner(doubled), items[1]);
    // The icon view has no columns and is reported as column 0. The table passes on its own
    // column.
    EXPECT_EQ(doubled.last()[2].toInt(), 0);
    emit list->itemDoubleClicked(le, 1);
    EXPECT_EQ(owner(doubled), items[2]);
    EXPECT_EQ(doubled.last()[2].toInt(), 1);
    emit icons->returnPressed(ie);
    EXPECT_EQ(owner(ret), items[1]);
    emit list->returnPressed(le);
    EXPECT_EQ(owner(ret), items[2]);
    emit icons->rightButtonPressed(ie, at);
    EXPECT_EQ(owner(right), items[1]);
    EXPECT_EQ(right.last()[1].toPoint(), at);
    EXPECT_EQ(right.last()[2].toInt(), 0);
    emit list->rightButtonPressed(le, at, 1);
    EXPECT_EQ(owner(right), items[2]);
    EXPECT_EQ(right.last()[2].toInt(), 1);
    emit icons->mouseButtonPressed(int(Qt::MiddleButton), ie, at);
    EXPECT_EQ(button.last()[0].toInt(), int(Qt::MiddleButton));
    EXPECT_EQ(owner(button, 1), items[1]);
    emit list->mouseButtonPressed(int(Qt::LeftButton), le, at, 1);
    EXPECT_EQ(owner(button, 1), items[2]);
    EXPECT_EQ(button.last()[3].toInt(), 1);
    emit icons->contextMenuRequested(ie, at);
    EXPECT_EQ(owner(context), items[1]);
    emit list->contextMenuRequested(le, at, 1);
    EXPECT_EQ(owner(context), items[2]);
    emit icons->itemRenamed(ie, "x");
    EXPECT_EQ(owner(renamed), items[1]);
    EXPECT_EQ(renamed.last()[1].toInt(), 0);
    emit list->itemRenamed(le, 1, "y");
    EXPECT_EQ(owner(renamed), items[2]);
    EXPECT_EQ(renamed.last()[2].toString(), "y");

    view->setCurrentItem(items[0]);
    // Both views announce the change, so several signals may arrive, and each of them must name
    // the same owner.
    ASSERT_GE(current.count(), 2);
    for (const QList<QVariant>& args : current)
        EXPECT_EQ(args[0].value<UI_MultipleListViewItem*>(), items[0]);

    // Details in single selection: the newly selected item.
    view->setSelectionMode(UI_MultipleListView::Single);
    // Cleared so that an earlier emission cannot satisfy the check. Another item was made current
    // above, so the next call is a real change in the table.
    selOwner.clear();
    list->setCurrentItem(le);
    EXPECT_EQ(owner(selOwner), items[2]);
}

TEST_F(MultipleListView, ContextRequestForAForeignEntryWritesError)
{
    // This entry was created outside the view, so there is no owner to find for it.
    QListWidgetItem foreign("stranger");
    QSignalSpy context(view.get(), &UI_MultipleListView::contextMenuRequested);
    LogCapture log;
    emit view->iconView()->contextMenuRequested(&foreign, QPoint(1, 1));
    // Capture ends right after the emission, so the single line counted below belongs to this
    // request.
    log.Stop();
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_EQ(log.Lines()[0].type, QtWarningMsg);
    EXPECT_EQ(log.Lines()[0].text, "ERROR");
    // The signal is still forwarded after the error, with a null item. Receivers of
    // contextMenuRequested must expect null.
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context[0][0].value<UI_MultipleListViewItem*>(), nullptr);
}

TEST_F(MultipleListView, SelectionModesReachBothViews)
{
    struct Case {
        // Kept as int rather than an enumerator so that the table can also hold the unknown value
        // 7.
        int mode;
        QAbstractItemView::SelectionMode expected;
    } cases[] = {
        {UI_MultipleListView::Single, QAbstractItemView::SingleSelection},
        {UI_MultipleListView::Multi, QAbstractItemView::MultiSelection},
        {UI_MultipleListView::Extended, QAbstractItemView::ExtendedSelection},
        {UI_MultipleListView::NoSelection, QAbstractItemView::NoSelection},
        {7, QAbstractItemView::NoSelection}, // unknown: unchanged
    };
    // The rows share one view and their order matters: 7 leaves the mode as it was, and the
    // expected NoSelection is left over from the row before it.
    for (const Case& c : cases) {
        view->setSelectionMode(c.mode);
        EXPECT_EQ(view->iconView()->selectionMode(), c.expected) << c.mode;
        EXPECT_EQ(view->listView()->selectionMode(), c.expected) << c.mode;
    }
}

TEST_F(MultipleListView, ClearDeletesTheOwnersWithTheirEntries)
{
    view->clear();
    // The count is already 3 here, before the view goes, so clear() deletes the owners at once
    // rather than later.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(view->listView()->topLevelItemCount(), 0);
    EXPECT_EQ(view->currentItem(), nullptr);
    EXPECT_EQ(view->selectedItem(), nullptr);
    // The view keeps working with new items afterwards.
    auto* fresh = new CountedItem(view.get(), "fresh", &deaths);
    EXPECT_EQ(view->count(), 1);
    EXPECT_EQ(view->index(fresh), 0);
    // Three deaths from clear() and one from the view's end make 4.
    expectedDeaths = 4; // the fresh one dies with the view
    // The stored pointers refer to deleted items, so they are dropped.
    items.clear();
}

TEST_F(MultipleListView, ItemWithoutViewAndItsDeletion)
{
    {
        // With no view to own it, the item can live on the stack, and its setters must work
        // without any view. It has no death counter, so expectedDeaths stays at 3.
        CountedItem loose(nullptr, "loose");
        loose.setText(1, "2");
        loose.setPixmaps(SolidPixmap(20, Qt::red), SolidPixmap(80, Qt::blue));
        EXPECT_EQ(loose.parent(), nullptr);
        EXPECT_FALSE(loose.isSelected());
        loose.rename(0); // nothing to edit in
    }
    // Deleting an owner takes its entries out of both views. The two remaining items die with the
    // view, which keeps the total at 3.
    delete items[1];
    EXPECT_EQ(view->count(), 2);
    EXPECT_EQ(view->listView()->topLevelItemCount(), 2);
    // The rows close up: boat moves from row 2 to row 1.
    EXPECT_EQ(view->itemAt(1), items[2]);
}

TEST_F(MultipleListView, AFillAddsItsItemsToBothViewsOnlyWhenItEnds)
{
    // The spies watch the models below the views, where one call for several rows and separate
    // calls per row can be told apart.
    QSignalSpy rows(view->listView()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(view->iconView()->model(), &QAbstractItemModel::dataChanged);
    view->BeginFill();
    std::vector<CountedItem*> filled;
    for (const char* name : {"dune", "elm", "fig"}) {
        // Built exactly as outside a fill. The open fill alone makes the item wait.
        auto* item = new CountedItem(view.get(), name, &deaths);
        item->setText(1, "7");
        item->setPixmaps(SolidPixmap(20, Qt::green), SolidPixmap(80, Qt::yellow));
        item->setRenameEnabled(0, true);
        item->setDragEnabled(true);
        filled.push_back(item);
    }
    EXPECT_EQ(view->count(), 3) << "waiting items are not in the views";
    EXPECT_EQ(view->listView()->topLevelItemCount(), 3);
    // The fill must forget an item deleted while it waits, or EndFill would work with a dangling
    // pointer.
    delete filled[1]; // one that goes before the fill ends never joins
    view->EndFill();
    EXPECT_FALSE(view->IsFilling());
    EXPECT_EQ(changes.count(), 0) << "texts, pictures and flags were set before the items joined";
    EXPECT_EQ(rows.count(), 1) << "the details view took the items in one insertion";
    // Three items from SetUp plus two of the three filled ones. A wrong count stops the test
    // before rows 3 and 4 are read.
    ASSERT_EQ(view->count(), 5);
    ASSERT_EQ(view->listView()->topLevelItemCount(), 5);
    for (int row : {3, 4}) {
        // The order of creation is kept and the deleted item leaves no gap: row 3 is dune, row 4
        // is fig.
        CountedItem* item = filled[row == 3 ? 0 : 2];
        EXPECT_EQ(view->itemAt(row), item);
        EXPECT_EQ(view->listView()->topLevelItem(row), item->listEntry());
        EXPECT_EQ(item->text(1), "7");
        EXPECT_TRUE(item->iconEntry()->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(item->iconEntry()->flags() & Qt::ItemIsDragEnabled);
        EXPECT_TRUE(item->listEntry()->renameEnabled(0));
        EXPECT_TRUE(item->listEntry()->dragEnabled());
        EXPECT_EQ(IconColour(item->iconEntry()), QColor(Qt::green));
    }
    // A clear while a fill is open takes the waiting items too.
    view->BeginFill();
    new CountedItem(view.get(), "gone", &deaths);
    view->clear();
    // Ending the fill after clear() must find nothing left to add.
    view->EndFill();
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(view->listView()->topLevelItemCount(), 0);
    // Three items from SetUp, three from the first fill (one deleted by hand, two by clear) and
    // "gone" make 7.
    EXPECT_EQ(deaths, 3 + 3 + 1);
    // All seven are already dead, so the end of the view must add none.
    expectedDeaths = 7;
    items.clear();
}

TEST_F(MultipleListView, DragAndRenameFlagsReachBothEntries)
{
    items[0]->setDragEnabled(true);
    items[0]->setRenameEnabled(0, true);
    EXPECT_TRUE(items[0]->iconEntry()->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(items[0]->iconEntry()->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(items[0]->listEntry()->dragEnabled());
    EXPECT_TRUE(items[0]->listEntry()->renameEnabled(0));
    // Column 1 exists only in the table. The icon entry's editable flag follows column 0 alone, so
    // it goes off below while column 1 stays editable.
    items[0]->setRenameEnabled(1, true);
    items[0]->setRenameEnabled(0, false);
    EXPECT_FALSE(items[0]->iconEntry()->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(items[0]->listEntry()->renameEnabled(0));
    EXPECT_TRUE(items[0]->listEntry()->renameEnabled(1));
    items[0]->setDragEnabled(false);
    EXPECT_FALSE(items[0]->iconEntry()->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(items[0]->listEntry()->dragEnabled());
    // The base view starts no drag.
    EXPECT_EQ(view->dragObject(), nullptr);
}

TEST_F(MultipleListView, SelectAllFollowsTheSelectionMode)
{
    // The flag acts says both whether the command is offered and whether calling it selects
    // anything. The two must agree in each mode.
    struct Case {
        QAbstractItemView::SelectionMode mode;
        bool acts;
    } cases[] = {
        {QAbstractItemView::SingleSelection, false},  {QAbstractItemView::NoSelection, false},
        {QAbstractItemView::MultiSelection, true},    {QAbstractItemView::ExtendedSelection, true},
        {QAbstractItemView::ContiguousSelection, true},
    };
    IconView* icons = view->iconView();
    for (const Case& c : cases) {
        icons->setSelectionMode(c.mode);
        // Starts each row from nothing selected, so the count comes from selectAll and not from
        // the row before.
        icons->clearSelection();
        GUT_CmdUI ui;
        // Preset to the opposite of the expected answer, so a handler that leaves the state alone
        // fails in every row.
        ui.SetEnabled(!c.acts);
        // Invoked by name through the meta-object, the way a command system can reach a slot. The
        // argument type is matched by its text, so it has to be spelled as in the slot.
        QMetaObject::invokeMethod(icons, "updateSelectAll", Q_ARG(GUT_CmdUI*, &ui));
        EXPECT_EQ(ui.IsEnabled(), c.acts) << c.mode;
        QMetaObject::invokeMethod(icons, "selectAll");
        EXPECT_EQ(icons->selectedItems().size(), c.acts ? 3 : 0) << c.mode;
    }
}

TEST(IconViewDelegate, EntriesAreIconSizedWithoutNames)
{
    QStandardItemModel model;
    auto* entry = new QStandardItem(QIcon(SolidPixmap(80, Qt::blue)), "a rather long name");
    // The model takes ownership of the entry, so nothing here deletes it.
    model.appendRow(entry);
    IconViewItemDelegate delegate;
    QStyleOptionViewItem option;
    // Describes a cell as in the large icon mode, with the picture above a centred text.
    option.decorationSize = QSize(80, 80);
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option.font = QFont();
    // The metrics are a separate field and do not follow the font, so both have to be set
    // together.
    option.fontMetrics = QFontMetrics(option.font);
    const QModelIndex index = model.index(0, 0);

    QSize withNames, without;
    {
        ScopedIconConfig names(80, 80, true);
        // The same option and index are measured twice. Only the configuration in force differs,
        // and it has to be alive during the call.
        withNames = delegate.sizeHint(option, index);
    }
    {
        ScopedIconConfig noNames(80, 80, false);
        without = delegate.sizeHint(option, index);
    }
    // Half a line of text is a loose lower bound that holds for different fonts and styles.
    EXPECT_GT(withNames.height(), 80 + option.fontMetrics.height() / 2);
    EXPECT_GT(withNames.width(), without.width());
    // The icon and the delegate's margins only.
    EXPECT_LE(without.width(), 80 + 8);
    EXPECT_LE(without.height(), 80 + 8);
    EXPECT_GE(without.width(), 80);

    // A size stored on the entry itself takes precedence over the delegate's own calculation, and
    // is returned without margins.
    entry->setData(QSize(33, 44), Qt::SizeHintRole);
    EXPECT_EQ(delegate.sizeHint(option, index), QSize(33, 44));
}

} // namespace
