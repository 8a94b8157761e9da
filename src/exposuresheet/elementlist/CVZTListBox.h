#pragma once
// CVZTListBox: the element list beside the grid, one row per element of
// the scene's composition order that has an exposure-sheet column, the
// topmost element first. Each row (DS_ElementListItem) carries the
// element's composition-order position and whether it is shown as a
// column (its check box). Like the grid it only reports gestures on its
// channel, and asks the grid before it shows or reports a move; the
// controller acts.

#include "core/strings/UT_String.h"
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"
#include "gui/widgets/UI_DragListBox.h"

class DS_DopeSheetGrid;
class DS_ElementListItem;
class QListWidgetItem;

class CVZTListBox : public UI_DragListBox, public DS_WebVorlGridObservable {
    Q_OBJECT
public:
    CVZTListBox(bool insertAtTop, DS_DopeSheetGrid* grid, QWidget* parent = nullptr);

    // A row for the element at composition-order position (after the last
    // row, or at the top when the list inserts at the top).
    void AddLevel(int position, const UT_String& name, bool visible);
    void AddElement(int position, const UT_String& name, bool visible) { AddLevel(position, name, visible); }
    void Clear() { clear(); }
    int GetVisibleLevelCount() const;
    // The composition-order position of a row, -1 outside the list.
    int PositionAt(int row) const;
    bool IsShownAt(int row) const;
    DS_ElementListItem* ItemAt(int row) const;

    // Grid's rule on moving the element of row `from` to row `to`: false
    // when refused, else the two composition-order positions.
    bool ConvertMove(int& from, int& to) const;

public slots:
    void OnItemMoved(int from, int to);
    void OnClicked(QListWidgetItem* item, const QPoint& globalPos);

protected:
    bool IsDropMarkerAllowed(int source, int target) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool m_insertAtTop;
    DS_DopeSheetGrid* m_grid; // not owned
    QListWidgetItem* m_pressed = nullptr;
};
