#pragma once
// DS_ElementListItem: one row of the element list, a check box showing
// whether the element is shown in the grid, with the element's name beside
// it. The item only draws and answers hits; the list reports the gestures.
// The check box's rectangle is shared by all items: the first item alive
// makes it, the last one destroyed frees it.

#include <QListWidgetItem>
#include <QRect>
#include <QString>

class QListWidget;
class QPainter;
class QPoint;

class DS_ElementListItem : public QListWidgetItem {
public:
    // Inserts the item into box after `after` (at the top when null).
    DS_ElementListItem(QListWidget* box, QListWidgetItem* after, int levelId, const QString& name, bool visible);
    ~DS_ElementListItem() override;
    DS_ElementListItem(const DS_ElementListItem&) = delete;
    DS_ElementListItem& operator=(const DS_ElementListItem&) = delete;

    int GetLevelId() const { return m_levelId; }
    const QString& GetName() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    // True when the screen point lies on this item's check box (edges in).
    bool OnVisibilityPixmap(const QPoint& globalPos) const;

    int height(const QListWidget* box) const;
    int width(const QListWidget* box) const;
    // Draws the item into rect (its place in the box's viewport).
    void paint(QPainter* painter, const QRect& rect) const;

    // The shared check-box rectangle in item coordinates (null while no
    // item lives) and the number of live items.
    static const QRect* VisibilityRect() { return ms_pVisibilityRect; }
    static int InstanceCount() { return ms_numInst; }

private:
    int m_levelId;
    QString m_name;
    bool m_visible;

    static QRect* ms_pVisibilityRect;
    static int ms_numInst;
};
