#pragma once
// CVZTListBox: the element list beside the grid, one row per element of
// the scene's composition order that has an exposure-sheet column, the
// topmost element first. Each row carries the element's composition-order
// position and whether it is shown as a column (its check box). Like the
// grid it only reports gestures on its channel; the controller acts.

#include "core/strings/UT_String.h"
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

#include <QListWidget>

class CVZTListBox : public QListWidget, public DS_WebVorlGridObservable {
    Q_OBJECT
public:
    static constexpr int kPositionRole = Qt::UserRole;

    explicit CVZTListBox(QWidget* parent = nullptr);

    // Appends the row of the element at composition-order position.
    void AddElement(int position, const UT_String& name, bool visible);
    // The composition-order position of a row, -1 outside the list.
    int PositionAt(int row) const;
    bool IsShownAt(int row) const;

private:
    void rowChanged(QListWidgetItem* item);
    void rowClicked(QListWidgetItem* item);

    bool m_filling = false;
};
