#pragma once
// One collection of items in three interchangeable modes: large icons, a
// small-icon list and a details table. Two views hold the same items (the
// icon view for modes 0 and 1, the list view for mode 2), stacked so that
// only the current mode's view shows. Each UI_MultipleListViewItem owns one
// entry in each view, so setters reach both views, and the signals of both
// views come out as one set carrying the owners.

#include "gui/views/IconView.h"

#include <QPixmap>
#include <QStackedWidget>

#include <vector>

class UI_MultipleListView;

class UI_MultipleListViewItem {
public:
    explicit UI_MultipleListViewItem(UI_MultipleListView* view);
    virtual ~UI_MultipleListViewItem();
    UI_MultipleListViewItem(const UI_MultipleListViewItem&) = delete;
    UI_MultipleListViewItem& operator=(const UI_MultipleListViewItem&) = delete;

    // Negative, zero or positive, as this item sorts before, with or after
    // the other in the column.
    virtual int compare(const UI_MultipleListViewItem* other, int column, bool ascending) const;

    UI_MultipleListView* parent() const { return m_view; }
    void setText(int column, const QString& text);
    QString text(int column) const;
    void setPixmaps(const QPixmap& small, const QPixmap& large);
    void updateIconViewIcon();
    void setSelected(bool on);
    bool isSelected() const;
    void setDragEnabled(bool on);
    void setRenameEnabled(int column, bool on);
    void rename(int column);

    IconViewItem* iconEntry() const { return m_iconEntry; }
    ListViewItem* listEntry() const { return m_listEntry; }

private:
    QPixmap m_small;
    QPixmap m_large;
    IconViewItem* m_iconEntry;
    ListViewItem* m_listEntry;
    UI_MultipleListView* m_view;
    bool m_waiting = false; // made during a fill, not yet in the views
    friend class UI_MultipleListView;
};

class UI_MultipleListView : public QStackedWidget {
    Q_OBJECT
public:
    enum Mode { LargeIcons = 0, List = 1, Details = 2 };
    enum SelectionMode { Single = 0, Multi = 1, Extended = 2, NoSelection = 3 };

    explicit UI_MultipleListView(QWidget* parent = nullptr, const char* name = nullptr,
                                 Qt::WindowFlags flags = {});
    ~UI_MultipleListView() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    int count() const;
    QWidget* viewport() const;
    // Empties both views and deletes the owners with their entries.
    void clear();
    void clearSelection();
    // Between BeginFill and EndFill, new items are made outside the two
    // views, so setting their texts, pictures and flags signals nothing, and
    // EndFill adds them to both views together, in the order FillItems()
    // holds then. Until then count(), itemAt() and the views do not see them.
    void BeginFill();
    void EndFill();
    bool IsFilling() const { return m_filling; }
    UI_MultipleListViewItem* currentItem() const;
    UI_MultipleListViewItem* selectedItem() const;
    UI_MultipleListViewItem* findItem(const QString& text, int column,
                                      Qt::MatchFlags flags = Qt::MatchExactly) const;
    int index(const UI_MultipleListViewItem* item) const;
    UI_MultipleListViewItem* itemAt(const QPoint& viewportPos) const;
    UI_MultipleListViewItem* itemAt(int row) const;
    void setCurrentItem(UI_MultipleListViewItem* item);
    void setSelected(UI_MultipleListViewItem* item, bool on);
    void setSelectionMode(int mode);
    void sort(int column, bool ascending = true);
    void triggerUpdate();
    void addColumn(const QString& label, int width = -1);
    void setColumnAlignment(int column, int alignment);

    IconView* iconView() const { return m_iconView; }
    ListView* listView() const { return m_listView; }

protected:
    // The items made since BeginFill, in the order they were made; a fill
    // may reorder them before EndFill.
    std::vector<UI_MultipleListViewItem*>& FillItems() { return m_fill; }

public:

    // The data to drag from the details mode; none here, so no drag starts.
    virtual QMimeData* dragObject();
    // Starts a drag from the icon modes; nothing here.
    virtual void startDrag(Qt::DropActions actions);

signals:
    void horizontalSliderPressed();
    void horizontalSliderReleased();
    void verticalSliderPressed();
    void verticalSliderReleased();
    void selectionChanged();
    void selectionChanged(UI_MultipleListViewItem* io_item);
    void currentChanged(UI_MultipleListViewItem* io_item);
    void clicked(UI_MultipleListViewItem* io_item);
    void pressed(UI_MultipleListViewItem* io_item);
    void doubleClicked(UI_MultipleListViewItem* io_item, const QPoint& i_point, int i_column);
    void returnPressed(UI_MultipleListViewItem* io_item);
    void rightButtonPressed(UI_MultipleListViewItem* io_item, const QPoint& i_point, int i_column);
    void mouseButtonPressed(int i_button, UI_MultipleListViewItem* io_item, const QPoint& i_point, int i_column);
    void contextMenuRequested(UI_MultipleListViewItem* io_item, const QPoint& i_point, int i_column);
    void itemRenamed(UI_MultipleListViewItem* io_item, int i_column, const QString& i_text);
    void modeChanged(UI_MultipleListView::Mode i_newMode);
    void onViewport();

protected slots:
    void onSelectionChanged(QListWidgetItem* item);
    void onSelectionChanged();
    void onCurrentChanged(QListWidgetItem* item);
    void onCurrentChanged(QTreeWidgetItem* item);
    void onClicked(QListWidgetItem* item);
    void onClicked(QTreeWidgetItem* item);
    void onPressed(QListWidgetItem* item);
    void onPressed(QTreeWidgetItem* item);
    void onDoubleClicked(QListWidgetItem* item);
    void onDoubleClicked(QTreeWidgetItem* item, int column);
    void onReturnPressed(QListWidgetItem* item);
    void onReturnPressed(QTreeWidgetItem* item);
    void onRightButtonPressed(QListWidgetItem* item, const QPoint& point);
    void onRightButtonPressed(QTreeWidgetItem* item, const QPoint& point, int column);
    void onMouseButtonPressed(int button, QListWidgetItem* item, const QPoint& point);
    void onMouseButtonPressed(int button, QTreeWidgetItem* item, const QPoint& point, int column);
    void onContextMenuRequested(QListWidgetItem* item, const QPoint& point);
    void onContextMenuRequested(QTreeWidgetItem* item, const QPoint& point, int column);
    void onItemRenamed(QListWidgetItem* item, const QString& text);
    void onItemRenamed(QTreeWidgetItem* item, int column, const QString& text);

private:
    friend class UI_MultipleListViewItem;
    static UI_MultipleListViewItem* Owner(QListWidgetItem* entry);
    static UI_MultipleListViewItem* Owner(QTreeWidgetItem* entry);
    void DeleteAllItems();

    IconView* m_iconView;
    ListView* m_listView;
    Mode m_mode;
    Mode m_iconModeBuilt = LargeIcons;
    bool m_modeSet = false;
    bool m_filling = false;
    std::vector<UI_MultipleListViewItem*> m_fill;
};
