#pragma once
// What the exposure-sheet grid asks of whoever knows the cells: the grid keeps
// no data per cell and asks this one object, repositioned for every cell that
// is painted, edited or hit, about the cell at (frame, column).

#include <QRect>
#include <QString>

class QPainter;
class QPoint;
class QWidget;

class DS_GridCellSource {
public:
    virtual ~DS_GridCellSource() = default;

    // Paints the contents of the cell; r is the cell in cell coordinates
    // (origin 0, 0) with the painter moved to the cell's corner.
    virtual void PaintCell(QPainter& painter, const QRect& r, int frame, int column, bool highlighted) = 0;
    // First frame of the exposure run that holds frame (frame itself when
    // the column has no runs).
    virtual int GetStartOfGroup(int frame, int column) const = 0;
    // True when p (contents coordinates) lies in the zone from which the run
    // ending at this cell can be stretched; cell is the cell's rectangle in
    // contents coordinates.
    virtual bool IsDragExposureZone(const QPoint& p, const QRect& cell, int frame, int column) const = 0;
    // The in-place editor of the cell, or null when the cell cannot be edited.
    virtual QWidget* CreateEditor(QWidget* parent, int frame, int column) = 0;
    // Label of a column's header section.
    virtual QString HeaderLabel(int column) const = 0;
};
