#pragma once
// One row of the scene list: the current-scene mark, the scene's visibility
// check box and its name, drawn by the list's delegate. The check box sits at
// the same place in every row; its rectangle is shared by the live items,
// computed when the first one is made and dropped with the last.

#include <QListWidgetItem>
#include <QStyledItemDelegate>

class CAnimationSetObj;
class CDopeSheetObj;
class QPainter;
class QPixmap;
class QPoint;
class QRect;
class UI_DragListBox;

class SQ_SceneListItem : public QListWidgetItem {
public:
    // Appends the item to the list. mark is the panel's picture; it must
    // outlive the item.
    SQ_SceneListItem(UI_DragListBox* list, CAnimationSetObj* project, CDopeSheetObj* scene, const QPixmap& mark);
    ~SQ_SceneListItem() override;

    CDopeSheetObj* GetDopeSheet() const { return m_dopeSheet; }

    int height(const QListWidget* list) const;
    int width(const QListWidget* list) const;
    // Draws the row with its top left corner at the painter's origin.
    void paint(QPainter* painter) const;
    // Whether a point of the screen lies in this item's check box.
    bool OnVisibilityPixmap(const QPoint& global) const;

    static int ms_numInst;
    static QRect* ms_pVisibilityRect;

private:
    CAnimationSetObj* m_animationSet;
    CDopeSheetObj* m_dopeSheet;
    const QPixmap* m_currentScenePixmap;
};

// Sizes and draws the rows of a list of scene items; the selection's
// background is laid first, as list boxes do.
class SQ_SceneListDelegate : public QStyledItemDelegate {
public:
    explicit SQ_SceneListDelegate(QListWidget* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListWidget* m_list;
};
