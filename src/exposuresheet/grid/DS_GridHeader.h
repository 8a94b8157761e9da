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

    // A column being dragged to another place: its column, -1 when none;
    // moving once the pointer went past the drag distance.
    int MovingSection() const { return m_moving; }
    bool IsMovingSection() const { return m_moving >= 0 && m_moveStarted; }
    // The boundary (0..columns) a drop at header x would take.
    int FindLine(int x) const { return insertionAt(x); }
    // Left edge in header coordinates and width of column i; the boundary
    // after the last column for i equal to the column count.
    int SectionPos(int i) const;
    int SectionSize(int i) const;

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
