/*
 * Provides an icon widget and a list widget for a UI_MultipleListView, the entries of the list,
 * and a delegate that can leave out the icon names. Both widgets report presses, Return and
 * context menus as signals and turn to the owner for drags. Both also track renaming in
 * m_renaming: while it is set they keep Return for the editor, and closeEditor clears it. The icon
 * widget can start a rename from a second click, whereas the list widget opens editors only where
 * the entry allows the column.
 */
#include "gui/views/IconView.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/views/UI_MultipleListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

// ---- ListViewItem ----

ListViewItem::ListViewItem(QTreeWidget* view, UI_MultipleListViewItem* owner)
    : QTreeWidgetItem(view), m_owner(owner)
{
    // QTreeWidgetItem allows dragging by default; here an entry has to be given it through
    // setDragEnabled.
    setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

// Keeps one bit per column, so columns 0 and 2 give binary 101, or 5. Qt's editable flag covers
// the whole entry, so it stays on while any bit is set, and ListView::edit then checks the single
// column. Columns outside 0 to 31 are ignored, since the mask has no bit for them.
void ListViewItem::setRenameEnabled(int column, bool on)
{
    if (column < 0 || column >= 32)
        return;
    if (on)
        m_renameColumns |= 1u << column;
    else
        m_renameColumns &= ~(1u << column);
    setFlags(m_renameColumns ? flags() | Qt::ItemIsEditable : flags() & ~Qt::ItemIsEditable);
}

bool ListViewItem::renameEnabled(int column) const
{
    return column >= 0 && column < 32 && (m_renameColumns & (1u << column));
}

void ListViewItem::setDragEnabled(bool on)
{
    m_drag = on;
    setFlags(on ? flags() | Qt::ItemIsDragEnabled : flags() & ~Qt::ItemIsDragEnabled);
}

void ListViewItem::startRename(int column)
{
    QTreeWidget* view = treeWidget();
    if (!view || !renameEnabled(column))
        return;
    view->editItem(this, column);
}

QString ListViewItem::key(int column, bool) const { return text(column); }

bool ListViewItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* o = dynamic_cast<const ListViewItem*>(&other);
    // Entries of another kind, or without an owner, fall back to Qt's own comparison.
    if (!o || o->kind() != kKindMarker || !m_owner || !o->owner())
        return QTreeWidgetItem::operator<(other);
    QTreeWidget* view = treeWidget();
    // An entry outside a view is compared by column 0, ascending.
    const int column = view ? view->sortColumn() : 0;
    const bool ascending = !view || view->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    return m_owner->compare(o->owner(), column, ascending) < 0;
}

// ---- IconView ----

IconView::IconView(UI_MultipleListView* owner, const char* name, Qt::WindowFlags flags)
    : QListWidget(owner), m_owner(owner)
{
    setWindowFlags(windowFlags() | flags);
    setObjectName(QString::fromUtf8(name ? name : ""));
    connect(this, &QListWidget::itemChanged, this, &IconView::onItemChange);
}

// Null both when nothing is selected and when several entries are, so a rename starts only for one
// clear choice.
QListWidgetItem* IconView::SingleSelection() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Used by selectAll and by updateSelectAll, so the command is enabled exactly when it would act.
bool IconView::SelectAllActs() const
{
    const auto m = selectionMode();
    return m == MultiSelection || m == ExtendedSelection || m == ContiguousSelection;
}

void IconView::selectAll()
{
    if (SelectAllActs())
        QListWidget::selectAll();
}

void IconView::updateSelectAll(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(SelectAllActs());
}

void IconView::OnStartRename()
{
    // Looked up when the delay has run out, not when the click came, because the selection may
    // have changed in between.
    QListWidgetItem* entry = SingleSelection();
    if (!entry)
        return;
    RenameEntry(entry);
}

void IconView::RenameEntry(QListWidgetItem* entry)
{
    m_renaming = true;
    editItem(entry);
    // A read-only entry opens no editor; renaming must not stay on then.
    if (state() != EditingState)
        m_renaming = false;
}

void IconView::onItemChange(QListWidgetItem* item)
{
    if (item)
        emit itemRenamed(item, item->text());
}

bool IconView::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        // Only the main Return key counts here, not Key_Enter of the keypad. The key still goes on
        // to the base class below.
        if (key->key() == Qt::Key_Return)
            emit returnPressed(currentItem());
        break;
    }
    case QEvent::ShortcutOverride:
        if (m_renaming) {
            QListWidget::event(e);
            // An accepted override makes Qt send Return as an ordinary key press instead of firing
            // a shortcut bound to it.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    const bool result = QListWidget::event(e);
    // Keeps the single selection for mousePressEvent to compare with. Selecting by keyboard counts
    // too: after the arrow keys reach an entry, the first click on it already arms a rename.
    m_lastSingleSelection = SingleSelection();
    // While renaming, Return and Enter stay here rather than reaching a
    // dialog's default button.
    if (m_renaming && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            e->accept();
            return true;
        }
    }
    return result;
}

void IconView::mousePressEvent(QMouseEvent* e)
{
    QListWidgetItem* current = currentItem();
    const QPoint global = e->globalPosition().toPoint();
    if (e->button() == Qt::RightButton)
        emit rightButtonPressed(current, global);
    emit mouseButtonPressed(int(e->button()), current, global);

    QListWidget::mousePressEvent(e);

    QListWidgetItem* hit = itemAt(e->position().toPoint());
    QListWidgetItem* single = SingleSelection();
    if (e->button() == Qt::LeftButton && hit && single) {
        // Arms a rename only if the entry was the single selection before this press. The first
        // click on A selects and records it; the second finds A recorded and arms. Any other
        // button, a press on empty space or a multiple selection clears the record.
        m_renameArmed = single == m_lastSingleSelection;
        m_lastSingleSelection = single;
    } else {
        m_lastSingleSelection = nullptr;
    }
}

void IconView::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()) && SingleSelection() &&
        m_renameArmed) {
        // Cleared at once, so one press leads to at most one rename. The timer is bound to this
        // view and does not fire once the view is gone.
        m_renameArmed = false;
        QTimer::singleShot(kRenameDelayMs, this, &IconView::OnStartRename);
    }
}

void IconView::mouseMoveEvent(QMouseEvent* e)
{
    // No rubber band and no drag with the right button.
    if (e->buttons() & Qt::RightButton)
        return;
    QListWidget::mouseMoveEvent(e);
}

void IconView::contextMenuEvent(QContextMenuEvent* e)
{
    emit contextMenuRequested(currentItem(), e->globalPos());
    QListWidget::contextMenuEvent(e);
}

bool IconView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == EditKeyPressed)
        m_renaming = true;
    return QListWidget::edit(index, trigger, event);
}

void IconView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    m_renaming = false;
    QListWidget::closeEditor(editor, hint);
}

void IconView::startDrag(Qt::DropActions actions)
{
    // The owner carries out the drag in place of Qt's own; without an owner nothing is dragged.
    if (m_owner)
        m_owner->startDrag(actions);
}

// ---- ListView ----

ListView::ListView(UI_MultipleListView* owner, const char* name, Qt::WindowFlags flags)
    : QTreeWidget(owner), m_owner(owner)
{
    setWindowFlags(windowFlags() | flags);
    setObjectName(QString::fromUtf8(name ? name : ""));
    setRootIsDecorated(false);
    setColumnCount(0);
    setHeaderLabels({});
    // Keys and clicks open no editor by themselves. ListViewItem::startRename still can, since
    // editItem asks with AllEditTriggers, which passes this setting.
    setEditTriggers(NoEditTriggers);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged fires for other changes as well, such as a new icon, so only changes in the
        // column being edited pass. The delegate commits the text before it closes the editor, so
        // flag and column are still set then.
        if (m_renaming && item && column == m_renameColumn)
            emit itemRenamed(item, column, item->text(column));
    });
}

bool ListView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && m_renaming) {
        QTreeWidget::event(e);
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
            e->accept();
        return true;
    }
    return QTreeWidget::event(e);
}

void ListView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return)
        emit returnPressed(currentItem());
    QTreeWidget::keyPressEvent(e);
    // Comes after the base class, which may mark the key as ignored; accepted here, it does not
    // travel on to a parent dialog.
    if (m_renaming && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        e->accept();
}

void ListView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    // The column is -1 beyond the last column and the item is null on empty space; the signals
    // pass both on, so receivers must expect them.
    const int column = columnAt(pos.x());
    const QPoint global = e->globalPosition().toPoint();
    if (e->button() == Qt::RightButton)
        emit rightButtonPressed(item, global, column);
    emit mouseButtonPressed(int(e->button()), item, global, column);
    QTreeWidget::mousePressEvent(e);
}

void ListView::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::RightButton)
        return;
    QTreeWidget::mouseMoveEvent(e);
}

void ListView::contextMenuEvent(QContextMenuEvent* e)
{
    const QPoint pos = viewport()->mapFrom(this, e->pos());
    emit contextMenuRequested(itemAt(pos), e->globalPos(), columnAt(pos.x()));
    QTreeWidget::contextMenuEvent(e);
}

bool ListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the columns the entry allows open an editor.
    const auto* entry = dynamic_cast<ListViewItem*>(itemFromIndex(index));
    if (entry && !entry->renameEnabled(index.column()))
        return false;
    const bool opened = QTreeWidget::edit(index, trigger, event);
    if (opened) {
        // Set only once an editor is really open, so a refused edit does not hold Return back.
        m_renaming = true;
        m_renameColumn = index.column();
    }
    return opened;
}

void ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    m_renaming = false;
    m_renameColumn = -1;
}

QMimeData* ListView::mimeData(const QList<QTreeWidgetItem*>&) const
{
    // The owner supplies the data whatever items Qt passes in. A null result makes Qt give up the
    // drag before it starts.
    return m_owner ? m_owner->dragObject() : nullptr;
}

// ---- IconViewItemDelegate ----

bool IconViewItemDelegate::NamesShown()
{
    return UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::IconViewTexts);
}

QSize IconViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A size set on the item itself wins over the computed one.
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    QRect decorationRect = rect(option, index, Qt::DecorationRole);
    // With names off the text is laid out as an empty rectangle.
    QRect displayRect = NamesShown() ? rect(option, index, Qt::DisplayRole) : QRect();
    QRect checkRect = rect(option, index, Qt::CheckStateRole);
    doLayout(option, &checkRect, &decorationRect, &displayRect, true);
    return (decorationRect | displayRect | checkRect).size();
}

void IconViewItemDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QRect& rect, const QString& text) const
{
    // Must test the same setting as sizeHint; otherwise names would be drawn in cells measured
    // without them.
    if (NamesShown())
        QItemDelegate::drawDisplay(painter, option, rect, text);
}
