#pragma once
// The two inner views of the multiple list view and the delegate of its icon
// entries. IconView adds click-and-wait renaming, press/key/context signals
// the list widget lacks, and a select-all command for the router. ListView is
// the details table; it keeps Return/Enter with its editor while renaming.

#include <QItemDelegate>
#include <QListWidget>
#include <QTreeWidget>

class UI_MultipleListView;
class UI_MultipleListViewItem;
class GUT_CmdUI;

// An entry of the icon view that points back to its owner.
class IconViewItem : public QListWidgetItem {
public:
    explicit IconViewItem(QListWidget* view, UI_MultipleListViewItem* owner)
        : QListWidgetItem(view, 0), m_owner(owner) {}
    UI_MultipleListViewItem* owner() const { return m_owner; }

private:
    UI_MultipleListViewItem* m_owner;
};

// An entry of the details table. Its comparison hands both owners to the
// first owner's compare; the kind marker tells its own entries apart.
class ListViewItem : public QTreeWidgetItem {
public:
    static constexpr int kKindMarker = 12345678;
    ListViewItem(QTreeWidget* view, UI_MultipleListViewItem* owner);
    UI_MultipleListViewItem* owner() const { return m_owner; }
    int kind() const { return m_kind; }

    void setRenameEnabled(int column, bool on);
    bool renameEnabled(int column) const;
    void setDragEnabled(bool on);
    bool dragEnabled() const { return m_drag; }
    // Opens the table's editor on the column when renaming it is allowed.
    void startRename(int column);
    // The sort key of a column; the column text by default.
    virtual QString key(int column, bool ascending) const;

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    UI_MultipleListViewItem* m_owner;
    int m_kind = kKindMarker;
    unsigned m_renameColumns = 0;
    bool m_drag = false;
};

class IconView : public QListWidget {
    Q_OBJECT
public:
    IconView(UI_MultipleListView* owner, const char* name, Qt::WindowFlags flags = {});

    int index(const IconViewItem* entry) const { return entry ? row(entry) : -1; }
    bool isRenaming() const { return m_renaming; }
    // Marks the view as renaming and opens the editor on the entry.
    void RenameEntry(QListWidgetItem* entry);
    bool isEditing() const { return state() == EditingState; }
    // How long a second click waits before the editor opens.
    static constexpr int kRenameDelayMs = 850;

signals:
    void contextMenuRequested(QListWidgetItem* item, const QPoint& globalPos);
    void returnPressed(QListWidgetItem* item);
    void rightButtonPressed(QListWidgetItem* item, const QPoint& globalPos);
    void mouseButtonPressed(int button, QListWidgetItem* item, const QPoint& globalPos);
    void itemRenamed(QListWidgetItem* item, const QString& text);

public slots:
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* cmdUI);
    void OnStartRename();
    void onItemChange(QListWidgetItem* item);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions actions) override;

private:
    bool SelectAllActs() const;
    QListWidgetItem* SingleSelection() const;

    UI_MultipleListView* m_owner;
    bool m_renaming = false;
    bool m_renameArmed = false;
    QListWidgetItem* m_lastSingleSelection = nullptr;
};

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    ListView(UI_MultipleListView* owner, const char* name, Qt::WindowFlags flags = {});
    bool isRenaming() const { return m_renaming; }

signals:
    void returnPressed(QTreeWidgetItem* item);
    void rightButtonPressed(QTreeWidgetItem* item, const QPoint& globalPos, int column);
    void mouseButtonPressed(int button, QTreeWidgetItem* item, const QPoint& globalPos, int column);
    void contextMenuRequested(QTreeWidgetItem* item, const QPoint& globalPos, int column);
    void itemRenamed(QTreeWidgetItem* item, int column, const QString& text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    UI_MultipleListView* m_owner;
    bool m_renaming = false;
    int m_renameColumn = -1;
};

// Sizes and paints icon entries with or without their names, by the GUI
// configuration's name-display switch.
class IconViewItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit IconViewItemDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static bool NamesShown();

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override;
};
