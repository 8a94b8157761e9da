#pragma once
// DS_TableHeaderHack: watches the grid's element header while the user
// drags a column header to another place and shows in advance what the drop
// will do: the moved section highlighted over its own boundaries, the
// header's insertion line where the grid allows the move, and a red crossed
// double box at a boundary where the grid refuses it.

#include <QObject>
#include <QPointer>

class DS_DopeSheetGrid;
class DS_GridHeader;

class DS_TableHeaderHack : public QObject {
    Q_OBJECT
public:
    // Installs itself on the grid's element header; lives with the grid.
    explicit DS_TableHeaderHack(DS_DopeSheetGrid* grid);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The pointer's x over the header during the last section move.
    static int s_moveX;
    // The boundary under the pointer at the last paint of a move (-1 none).
    int CurrentLine() const { return m_line; }

private:
    DS_DopeSheetGrid* m_grid; // not owned
    // The header watched, kept apart so that events the header still gets
    // while the grid is being destroyed never reach the grid.
    QPointer<QObject> m_header;
    int m_line = -1;
};
