/*
 * Shows one set of items through two inner widgets, an icon view for the LargeIcons and List modes
 * and a table for Details, with the mode choosing which one is on top of the stack. An item owns
 * an entry in both widgets and writes texts, icons and flags to them, so a mode switch moves no
 * data. User actions travel the other way: an inner widget's signal reaches a forwarding slot,
 * Owner() turns the entry into its item, and the signal is emitted again with that item. Between
 * BeginFill and EndFill new items wait in m_fill, outside both widgets. Items still held here are
 * deleted with the view.
 */
#include "gui/views/UI_MultipleListView.h"

#include "core/base/UT_Logging.h"
#include "core/settings/GUT_ConfigGUI.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// ---- UI_MultipleListViewItem ----

UI_MultipleListViewItem::UI_MultipleListViewItem(UI_MultipleListView* view)
    : m_iconEntry(new IconViewItem(view && !view->m_filling ? view->m_iconView : nullptr, this)),
      m_listEntry(new ListViewItem(view && !view->m_filling ? view->m_listView : nullptr, this)), m_view(view),
      m_waiting(view && view->m_filling)
{
    // Qt makes a new list entry draggable by default. Both abilities start switched off here and
    // are granted later through setDragEnabled and setRenameEnabled.
    m_iconEntry->setFlags(m_iconEntry->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
    // During a fill both entries were created without a parent widget, so m_fill is the only place
    // from which the view can reach this item until EndFill.
    if (m_waiting)
        view->m_fill.push_back(this);
}

UI_MultipleListViewItem::~UI_MultipleListViewItem()
{
    // A waiting item must leave m_fill before it dies, or EndFill would later insert the entries
    // of a deleted item. DeleteAllItems also relies on this: its loop over m_fill ends only
    // because the destructor shortens the vector.
    if (m_waiting && m_view) {
        auto& fill = m_view->m_fill;
        fill.erase(std::remove(fill.begin(), fill.end(), this), fill.end());
    }
    // Deleting an entry takes it out of its view.
    delete m_iconEntry;
    // Either pointer may be null by now, since DeleteAllItems clears those whose entries went with
    // their widget. Deleting null does nothing.
    delete m_listEntry;
}

// Column 0 is the name and goes to both entries; higher columns exist in the table only. A
// negative column changes nothing.
void UI_MultipleListViewItem::setText(int column, const QString& text)
{
    if (column == 0)
        m_iconEntry->setText(text);
    if (column >= 0)
        m_listEntry->setText(column, text);
}

// Reads the table entry in all modes, as it alone holds all the columns. This works for a waiting
// item too.
QString UI_MultipleListViewItem::text(int column) const { return m_listEntry->text(column); }

void UI_MultipleListViewItem::setPixmaps(const QPixmap& small, const QPixmap& large)
{
    // Shared, not copied: a pixmap detaches when painted on.
    m_small = small;
    m_large = large;
    // Has to follow the assignments above, because it picks its icon from m_small and m_large.
    updateIconViewIcon();
    m_listEntry->setIcon(0, QIcon(m_small));
}

// The icon entry holds one icon at a time, so it must be set again when the icon view changes
// between large and small. In Details mode, or without a view, the small pixmap is used.
void UI_MultipleListViewItem::updateIconViewIcon()
{
    const bool large = m_view && m_view->mode() == UI_MultipleListView::LargeIcons;
    m_iconEntry->setIcon(QIcon(large ? m_large : m_small));
}

// Selection lives in the widgets, not in the item. An entry that is in no widget, as during a
// fill, ignores the call and does not remember it.
void UI_MultipleListViewItem::setSelected(bool on)
{
    m_iconEntry->setSelected(on);
    m_listEntry->setSelected(on);
}

// Asks only the widget that the mode shows. A click selects in the visible widget alone and
// nothing here copies it to the other, so the answer for the same item can change with the mode.
bool UI_MultipleListViewItem::isSelected() const
{
    if (!m_view)
        return false;
    switch (m_view->mode()) {
    case UI_MultipleListView::LargeIcons:
    case UI_MultipleListView::List:
        return m_iconEntry->isSelected();
    case UI_MultipleListView::Details:
        return m_listEntry->isSelected();
    }
    return false;
}

// The icon entry uses Qt's own item flag, while the table entry keeps a separate one of its own
// that has to be set along with it.
void UI_MultipleListViewItem::setDragEnabled(bool on)
{
    const Qt::ItemFlags f = m_iconEntry->flags();
    m_iconEntry->setFlags(on ? f | Qt::ItemIsDragEnabled : f & ~Qt::ItemIsDragEnabled);
    m_listEntry->setDragEnabled(on);
}

void UI_MultipleListViewItem::setRenameEnabled(int column, bool on)
{
    // An icon entry has only a name to edit, so its editable flag follows column 0 and the other
    // columns concern the table alone.
    if (column == 0) {
        const Qt::ItemFlags f = m_iconEntry->flags();
        m_iconEntry->setFlags(on ? f | Qt::ItemIsEditable : f & ~Qt::ItemIsEditable);
    }
    m_listEntry->setRenameEnabled(column, on);
}

// Opens the editor in the visible widget. The table takes any column for which renaming was
// enabled; the icon view can edit only the name, so other columns are ignored there.
void UI_MultipleListViewItem::rename(int column)
{
    if (!m_view)
        return;
    if (m_view->mode() == UI_MultipleListView::Details) {
        m_listEntry->startRename(column);
        return;
    }
    if (column != 0)
        return;
    m_view->m_iconView->RenameEntry(m_iconEntry);
}

// Returns a negative, zero or positive number in the order of the user's locale; a null item sorts
// before this one. Details compares the sort keys of the given column, while the other modes
// ignore the column and compare names.
int UI_MultipleListViewItem::compare(const UI_MultipleListViewItem* other, int column, bool ascending) const
{
    if (!other)
        return 1;
    if (m_view && m_view->mode() == UI_MultipleListView::Details)
        return QString::localeAwareCompare(m_listEntry->key(column, ascending),
                                           other->m_listEntry->key(column, ascending));
    return QString::localeAwareCompare(m_iconEntry->text(), other->m_iconEntry->text());
}

// ---- UI_MultipleListView ----

UI_MultipleListView::UI_MultipleListView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QStackedWidget(parent), m_mode(List)
{
    setWindowFlags(windowFlags() | flags);
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_iconView = new IconView(this, "icon view");
    m_listView = new ListView(this, "list view");
    m_iconView->setFrameShape(QFrame::NoFrame);
    m_listView->setFrameShape(QFrame::NoFrame);
    addWidget(m_iconView);
    addWidget(m_listView);

    // Needs both inner widgets to exist. m_mode already equals List at this point, but m_modeSet
    // is still false, so the call is not dropped as a repetition and the List settings are really
    // applied.
    setMode(List);

    m_iconView->setResizeMode(QListView::Adjust);
    // Static movement also turns dragging off in the list widget, which is why dragging is enabled
    // after this line and not before it.
    m_iconView->setMovement(QListView::Static);
    m_iconView->setDragEnabled(true);
    m_iconView->setDropIndicatorShown(true);
    m_iconView->setTextElideMode(Qt::ElideRight);
    // Of Qt's built-in triggers only the edit key opens an editor, so a double click stays free
    // for doubleClicked.
    m_iconView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate; the parent passed here is what gets it deleted.
    m_iconView->setItemDelegate(new IconViewItemDelegate(m_iconView));

    // Both widgets feed the same four signals, so a listener hears about the sliders in any mode
    // without knowing which widget is shown.
    for (QAbstractScrollArea* view : {static_cast<QAbstractScrollArea*>(m_iconView),
                                      static_cast<QAbstractScrollArea*>(m_listView)}) {
        connect(view->horizontalScrollBar(), &QScrollBar::sliderPressed, this,
                &UI_MultipleListView::horizontalSliderPressed);
        connect(view->horizontalScrollBar(), &QScrollBar::sliderReleased, this,
                &UI_MultipleListView::horizontalSliderReleased);
        connect(view->verticalScrollBar(), &QScrollBar::sliderPressed, this,
                &UI_MultipleListView::verticalSliderPressed);
        connect(view->verticalScrollBar(), &QScrollBar::sliderReleased, this,
                &UI_MultipleListView::verticalSliderReleased);
    }
    connect(m_iconView, &QAbstractItemView::viewportEntered, this, &UI_MultipleListView::onViewport);
    connect(m_listView, &QAbstractItemView::viewportEntered, this, &UI_MultipleListView::onViewport);

    using Self = UI_MultipleListView;
    // Icon view.
    connect(m_iconView, &QListWidget::itemSelectionChanged, this,
            qOverload<>(&Self::selectionChanged));
    // In the icon view the selectionChanged that carries an item comes from a click, not from the
    // selection itself, so selecting by keyboard sends only the one without arguments. Being
    // connected before onClicked, it is emitted ahead of clicked.
    connect(m_iconView, &QListWidget::itemClicked, this, qOverload<QListWidgetItem*>(&Self::onSelectionChanged));
    connect(m_iconView, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { onCurrentChanged(current); });
    connect(m_iconView, &QListWidget::itemClicked, this, qOverload<QListWidgetItem*>(&Self::onClicked));
    connect(m_iconView, &QListWidget::itemPressed, this, qOverload<QListWidgetItem*>(&Self::onPressed));
    connect(m_iconView, &QListWidget::itemDoubleClicked, this,
            qOverload<QListWidgetItem*>(&Self::onDoubleClicked));
    connect(m_iconView, &IconView::returnPressed, this, qOverload<QListWidgetItem*>(&Self::onReturnPressed));
    connect(m_iconView, &IconView::rightButtonPressed, this,
            qOverload<QListWidgetItem*, const QPoint&>(&Self::onRightButtonPressed));
    connect(m_iconView, &IconView::mouseButtonPressed, this,
            qOverload<int, QListWidgetItem*, const QPoint&>(&Self::onMouseButtonPressed));
    connect(m_iconView, &IconView::contextMenuRequested, this,
            qOverload<QListWidgetItem*, const QPoint&>(&Self::onContextMenuRequested));
    connect(m_iconView, &IconView::itemRenamed, this,
            qOverload<QListWidgetItem*, const QString&>(&Self::onItemRenamed));
    // List view.
    connect(m_listView, &QTreeWidget::itemSelectionChanged, this, qOverload<>(&Self::onSelectionChanged));
    connect(m_listView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentChanged(current); });
    connect(m_listView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { onClicked(item); });
    connect(m_listView, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int) { onPressed(item); });
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this,
            qOverload<QTreeWidgetItem*, int>(&Self::onDoubleClicked));
    connect(m_listView, &ListView::returnPressed, this, qOverload<QTreeWidgetItem*>(&Self::onReturnPressed));
    connect(m_listView, &ListView::rightButtonPressed, this,
            qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::onRightButtonPressed));
    connect(m_listView, &ListView::mouseButtonPressed, this,
            qOverload<int, QTreeWidgetItem*, const QPoint&, int>(&Self::onMouseButtonPressed));
    connect(m_listView, &ListView::contextMenuRequested, this,
            qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::onContextMenuRequested));
    connect(m_listView, &ListView::itemRenamed, this,
            qOverload<QTreeWidgetItem*, int, const QString&>(&Self::onItemRenamed));
}

// Must run here, while the inner widgets are alive. Left to Qt, they would be destroyed as
// children together with their entries, but the items behind those entries would never be deleted.
UI_MultipleListView::~UI_MultipleListView() { DeleteAllItems(); }

// Empties both widgets and deletes the items, waiting ones included. It leaves m_filling alone, so
// after a clear in the middle of a fill new items keep waiting for EndFill.
void UI_MultipleListView::DeleteAllItems()
{
    // Items still waiting for the views are not in them.
    while (!m_fill.empty())
        delete m_fill.back();
    // Both views let all their entries go at once; the owners then go
    // without entries. Deleting owner by owner would take the entries out
    // one row at a time, each a change of both views.
    std::vector<UI_MultipleListViewItem*> owners;
    // The items are collected first because the view keeps no list of its own: once the icon
    // entries are gone, nothing here leads to their owners.
    owners.reserve(size_t(m_iconView->count()));
    for (int row = 0; row < m_iconView->count(); ++row)
        if (UI_MultipleListViewItem* owner = Owner(m_iconView->item(row)))
            owners.push_back(owner);
    m_iconView->clear();
    // An owner's list entry that is somewhere else goes with its owner.
    for (UI_MultipleListViewItem* owner : owners) {
        // clear() has already deleted the icon entry, so the pointer is reset to keep the item's
        // destructor from deleting it again. The table entry is let go in the same way, just
        // before its own clear().
        owner->m_iconEntry = nullptr;
        if (owner->m_listEntry && owner->m_listEntry->treeWidget() == m_listView)
            owner->m_listEntry = nullptr;
    }
    m_listView->clear();
    for (UI_MultipleListViewItem* owner : owners)
        delete owner;
}

// Calls are not counted: after two of them a single EndFill ends the fill. Until then count(),
// findItem() and both itemAt() functions do not see the new items.
void UI_MultipleListView::BeginFill() { m_filling = true; }

// Moves the waiting items into both widgets in the order they were created. Without a preceding
// BeginFill it does nothing.
void UI_MultipleListView::EndFill()
{
    if (!m_filling)
        return;
    m_filling = false;
    std::vector<UI_MultipleListViewItem*> fill;
    // The queue is emptied and m_filling reset before anything is inserted, so an item created by
    // a slot that reacts to the insertions goes straight into the widgets and does not alter the
    // vector being walked.
    fill.swap(m_fill);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(fill.size()));
    for (UI_MultipleListViewItem* owner : fill) {
        owner->m_waiting = false;
        m_iconView->addItem(owner->m_iconEntry);
        rows.push_back(owner->m_listEntry);
    }
    // The table takes its rows in one insertion, which spares it a separate model change per row.
    m_listView->addTopLevelItems(rows);
}

// Brings the right widget to the front, sets up its layout and reports the new mode. Repeating the
// current mode or passing an unknown value changes nothing and emits nothing, so changed icon
// sizes in the configuration take effect only on the next switch to LargeIcons.
void UI_MultipleListView::setMode(Mode mode)
{
    if (m_modeSet && mode == m_mode)
        return;
    if (mode != LargeIcons && mode != List && mode != Details)
        return;
    m_modeSet = true;
    m_mode = mode;
    if (mode == LargeIcons) {
        setCurrentWidget(m_iconView);
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setResizeMode(QListView::Adjust);
        // Changing the view mode resets drag and drop according to the movement, which is Static
        // here, so both switches have to come after setViewMode.
        m_iconView->setDragEnabled(true);
        m_iconView->setAcceptDrops(true);
        m_iconView->setSpacing(0);
        m_iconView->setUniformItemSizes(true);
        using Gui = UT_Config<GUT_ConfigGUI>;
        const int w = Gui::GetConfig(GUT_ConfigGUI::LibraryIconWidth);
        const int h = Gui::GetConfig(GUT_ConfigGUI::LibraryIconHeight);
        // The cell is the icon plus five percent, rounded down, plus room for the name. A width
        // and height of 90 give 94 each, so the cell is 104 by 124 with names and 93 by 93
        // without.
        const int gw = int(std::trunc(w * 1.05));
        const int gh = int(std::trunc(h * 1.05));
        if (Gui::GetConfig(GUT_ConfigGUI::IconViewTexts))
            m_iconView->setGridSize(QSize(gw + 10, gh + 30));
        else
            m_iconView->setGridSize(QSize(gw - 1, gh - 1));
        m_iconView->setIconSize(QSize(w, h));
        m_iconView->setLayoutMode(QListView::Batched);
    } else if (mode == List) {
        setCurrentWidget(m_iconView);
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setDragEnabled(true);
        m_iconView->setAcceptDrops(true);
        m_iconView->setSpacing(1);
        m_iconView->setUniformItemSizes(false);
        // An empty size switches the grid off, so the rows take their own sizes again after
        // LargeIcons. Uniform sizes are off for the same reason, as names differ in length.
        m_iconView->setGridSize(QSize());
        m_iconView->setIconSize(QSize(20, 20));
        m_iconView->setLayoutMode(QListView::SinglePass);
    } else {
        setCurrentWidget(m_listView);
    }
    // m_iconModeBuilt holds the last icon mode for which the icons were set. Details leaves it
    // untouched, so going from List to Details and back to List does not walk the entries again.
    if (mode != Details && m_iconModeBuilt != mode) {
        for (int i = 0; i < m_iconView->count(); ++i)
            if (UI_MultipleListViewItem* owner = Owner(m_iconView->item(i)))
                owner->updateIconViewIcon();
        m_iconModeBuilt = mode;
    }
    emit modeChanged(mode);
}

// Counts the icon view's rows in all modes; items still waiting in a fill are not included.
int UI_MultipleListView::count() const { return m_iconView->count(); }

QWidget* UI_MultipleListView::viewport() const
{
    return m_mode == Details ? m_listView->viewport() : m_iconView->viewport();
}

void UI_MultipleListView::clear() { DeleteAllItems(); }

void UI_MultipleListView::clearSelection()
{
    m_iconView->clearSelection();
    m_listView->clearSelection();
}

UI_MultipleListViewItem* UI_MultipleListView::currentItem() const
{
    return m_mode == Details ? Owner(m_listView->currentItem()) : Owner(m_iconView->currentItem());
}

// Returns the current item, whether or not it is selected. When the icon view is shown but has no
// current entry, the table's current item is the answer.
UI_MultipleListViewItem* UI_MultipleListView::selectedItem() const
{
    if (m_mode != Details && m_iconView->currentItem())
        return Owner(m_iconView->currentItem());
    return Owner(m_listView->currentItem());
}

// Searches the table in all modes, because the icon view knows only names, and returns the first
// match or null.
UI_MultipleListViewItem* UI_MultipleListView::findItem(const QString& text, int column,
                                                        Qt::MatchFlags flags) const
{
    const QList<QTreeWidgetItem*> found = m_listView->findItems(text, flags, column);
    return found.isEmpty() ? nullptr : Owner(found.front());
}

// The row is that of the icon view even in Details mode, where the table may be sorted
// differently. It matches itemAt(int), so the two can be used together. Null and waiting items
// give -1.
int UI_MultipleListView::index(const UI_MultipleListViewItem* item) const
{
    return item ? m_iconView->index(item->iconEntry()) : -1;
}

// The position is relative to what viewport() returns for the current mode, as the two widgets
// have separate viewports.
UI_MultipleListViewItem* UI_MultipleListView::itemAt(const QPoint& viewportPos) const
{
    return m_mode == Details ? Owner(m_listView->itemAt(viewportPos)) : Owner(m_iconView->itemAt(viewportPos));
}

UI_MultipleListViewItem* UI_MultipleListView::itemAt(int row) const
{
    return row >= 0 && row < m_iconView->count() ? Owner(m_iconView->item(row)) : nullptr;
}

// Null clears the current entry in both widgets. Each widget reports its own change, so one call
// can emit currentChanged twice, and in between the two widgets disagree about the current item.
void UI_MultipleListView::setCurrentItem(UI_MultipleListViewItem* item)
{
    m_iconView->setCurrentItem(item ? item->iconEntry() : nullptr);
    m_listView->setCurrentItem(item ? item->listEntry() : nullptr);
}

void UI_MultipleListView::setSelected(UI_MultipleListViewItem* item, bool on)
{
    if (item)
        item->setSelected(on);
}

// An unknown value leaves both widgets as they are. Both must get the same mode, since
// onSelectionChanged looks at the table's mode to decide what to emit.
void UI_MultipleListView::setSelectionMode(int mode)
{
    QAbstractItemView::SelectionMode m;
    switch (mode) {
    case Single: m = QAbstractItemView::SingleSelection; break;
    case Multi: m = QAbstractItemView::MultiSelection; break;
    case Extended: m = QAbstractItemView::ExtendedSelection; break;
    case NoSelection: m = QAbstractItemView::NoSelection; break;
    default: return;
    }
    m_iconView->setSelectionMode(m);
    m_listView->setSelectionMode(m);
}

// The icon view is always ordered by name, whatever the column, and the table by the column
// itself. After sort(2, true) the same item can therefore stand in different rows of the two
// widgets. Column -1 sorts neither of them.
void UI_MultipleListView::sort(int column, bool ascending)
{
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (column != -1)
        m_iconView->sortItems(order);
    if (column >= 0)
        m_listView->sortItems(column, order);
}

// The entries are painted on the viewport, so the update has to go there and not to the
// surrounding scroll area.
void UI_MultipleListView::triggerUpdate()
{
    if (m_mode == Details)
        m_listView->viewport()->update();
    else
        m_iconView->viewport()->update();
}

// The new column takes the old count as its index: with two columns present, the label goes to
// column 2. A negative width keeps the default width.
void UI_MultipleListView::addColumn(const QString& label, int width)
{
    const int column = m_listView->columnCount();
    m_listView->setColumnCount(column + 1);
    m_listView->headerItem()->setText(column, label);
    if (width >= 0)
        m_listView->setColumnWidth(column, width);
}

void UI_MultipleListView::setColumnAlignment(int column, int alignment)
{
    if (column < 0 || column >= m_listView->columnCount())
        return;
    m_listView->headerItem()->setTextAlignment(column, Qt::Alignment(alignment));
    // Alignment is stored per row, so this reaches only the rows now in the table. Rows added
    // later, including those waiting in a fill, do not get it from here.
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        m_listView->topLevelItem(i)->setTextAlignment(column, Qt::Alignment(alignment));
}

QMimeData* UI_MultipleListView::dragObject() { return nullptr; }

void UI_MultipleListView::startDrag(Qt::DropActions) {}

// A null entry, such as the one for a click on empty space, yields a null item, and so does an
// entry of another type. Listeners of the forwarded signals must expect null.
UI_MultipleListViewItem* UI_MultipleListView::Owner(QListWidgetItem* entry)
{
    auto* e = dynamic_cast<IconViewItem*>(entry);
    return e ? e->owner() : nullptr;
}

UI_MultipleListViewItem* UI_MultipleListView::Owner(QTreeWidgetItem* entry)
{
    auto* e = dynamic_cast<ListViewItem*>(entry);
    return e && e->kind() == ListViewItem::kKindMarker ? e->owner() : nullptr;
}

// ---- forwarding slots ----

void UI_MultipleListView::onSelectionChanged(QListWidgetItem* item) { emit selectionChanged(Owner(item)); }

// Serves the table. The selectionChanged with an item follows only in single selection and only
// when one row is selected, so clearing the selection sends just the one without arguments.
void UI_MultipleListView::onSelectionChanged()
{
    emit selectionChanged();
    if (m_listView->selectionMode() == QAbstractItemView::SingleSelection) {
        const QList<QTreeWidgetItem*> selected = m_listView->selectedItems();
        if (selected.size() == 1)
            emit selectionChanged(Owner(selected.front()));
    }
}

void UI_MultipleListView::onCurrentChanged(QListWidgetItem* item) { emit currentChanged(Owner(item)); }
void UI_MultipleListView::onCurrentChanged(QTreeWidgetItem* item) { emit currentChanged(Owner(item)); }
void UI_MultipleListView::onClicked(QListWidgetItem* item) { emit clicked(Owner(item)); }
void UI_MultipleListView::onClicked(QTreeWidgetItem* item) { emit clicked(Owner(item)); }
void UI_MultipleListView::onPressed(QListWidgetItem* item) { emit pressed(Owner(item)); }
void UI_MultipleListView::onPressed(QTreeWidgetItem* item) { emit pressed(Owner(item)); }

void UI_MultipleListView::onDoubleClicked(QListWidgetItem* item)
{
    // Qt's signal brings no position, so the cursor's global position at this moment is used. Icon
    // entries report column 0, the name.
    emit doubleClicked(Owner(item), QCursor::pos(), 0);
}

void UI_MultipleListView::onDoubleClicked(QTreeWidgetItem* item, int column)
{
    emit doubleClicked(Owner(item), QCursor::pos(), column);
}

void UI_MultipleListView::onReturnPressed(QListWidgetItem* item) { emit returnPressed(Owner(item)); }
void UI_MultipleListView::onReturnPressed(QTreeWidgetItem* item) { emit returnPressed(Owner(item)); }

void UI_MultipleListView::onRightButtonPressed(QListWidgetItem* item, const QPoint& point)
{
    emit rightButtonPressed(Owner(item), point, 0);
}

void UI_MultipleListView::onRightButtonPressed(QTreeWidgetItem* item, const QPoint& point, int column)
{
    emit rightButtonPressed(Owner(item), point, column);
}

void UI_MultipleListView::onMouseButtonPressed(int button, QListWidgetItem* item, const QPoint& point)
{
    emit mouseButtonPressed(button, Owner(item), point, 0);
}

void UI_MultipleListView::onMouseButtonPressed(int button, QTreeWidgetItem* item, const QPoint& point, int column)
{
    emit mouseButtonPressed(button, Owner(item), point, column);
}

void UI_MultipleListView::onContextMenuRequested(QListWidgetItem* item, const QPoint& point)
{
    // Only an entry of a foreign type is logged; null is a normal request on empty space. The
    // signal is emitted in both cases, with a null item.
    if (item && !dynamic_cast<IconViewItem*>(item)) {
        qCWarning(lcGui, "ERROR");
    }
    emit contextMenuRequested(Owner(item), point, 0);
}

void UI_MultipleListView::onContextMenuRequested(QTreeWidgetItem* item, const QPoint& point, int column)
{
    emit contextMenuRequested(Owner(item), point, column);
}

void UI_MultipleListView::onItemRenamed(QListWidgetItem* item, const QString& text)
{
    emit itemRenamed(Owner(item), 0, text);
}

// Only passes the new text on together with its column; nothing is written to the item here.
void UI_MultipleListView::onItemRenamed(QTreeWidgetItem* item, int column, const QString& text)
{
    emit itemRenamed(Owner(item), column, text);
}
