#pragma once
// The grid's two headers: the frame header on the left (frame numbers counted
// from 1, sections not resizable) and the element header on top (one section
// per column; a drag on a section's right border resizes the column, and the
// width is reported to the grid on release).

#include <QWidget>

class DS_DopeSheetGrid;

class DS_GridHeader : public QWidget {
    Q_OBJECT
public:
    DS_GridHeader(DS_DopeSheetGrid* grid, Qt::Orientation orientation);

    Qt::Orientation orientation() const { return m_orientation; }
    // Section under a position in header coordinates, -1 outside.
    int sectionAt(const QPoint& p) const;
    // Width of the frame header (enough for the largest frame number).
    int preferredWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tool tips: the note of the element under the pointer.
    bool event(QEvent* event) override;

private:
    // Column whose right border lies within 3 pixels of x, -1 when none.
    int borderAt(int x) const;

    DS_DopeSheetGrid* m_grid;
    Qt::Orientation m_orientation;
    int m_resizing = -1;
    int m_resizeStartX = 0, m_resizeStartWidth = 0;
    // A section drag: the pressed column and the press x.
    int m_moving = -1;
    int m_moveStartX = 0;
    bool m_moveStarted = false;
    // Insertion position (0..columns) nearest to header x.
    int insertionAt(int x) const;
};
