#pragma once
// DS_SLTListBox: the static light-table strip under the grid, one entry per
// drawing kept on the light table, left to right. The drawing view owns the
// light-table control and draws it; the strip lists the drawings it is
// handed: queued ones (AddDrawing) and the drawings of the cursor's cells.

#include "document/drawings/AS_DrawingKey.h"

#include <QListWidget>

#include <vector>

class AS_CellIterator;
class DS_StaticLightTableControl;
class QMainWindow;

class DS_SLTListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DS_SLTListBox(QWidget* parent = nullptr);

    void SetWindow(QMainWindow* window) { m_window = window; }
    void SetLightTableCtrl(DS_StaticLightTableControl* control) { m_control = control; }
    DS_StaticLightTableControl* GetLightTableCtrl() const { return m_control; }

    // Adds a drawing once; a key already listed changes nothing.
    void AddDrawing(const AS_DrawingKey& key);
    // Adds every drawing shown in the selected cells of the drawing
    // elements of the cursor's selection, in element then frame order.
    void OnAddDopeSheetSelection(const AS_CellIterator& cursor);
    const std::vector<AS_DrawingKey>& GetDrawings() const { return m_keys; }

private:
    QMainWindow* m_window = nullptr;
    DS_StaticLightTableControl* m_control = nullptr;
    std::vector<AS_DrawingKey> m_keys;
};
