#pragma once
// DS_DopeSheetGridItem: the one object that paints, edits and answers for
// every cell of the grid. It holds nothing per cell: each question names the
// cell, and everything shown is read from the scene at that moment.

#include "core/strings/UT_String.h"
#include "exposuresheet/grid/DS_GridCellSource.h"

#include <QColor>
#include <QPixmap>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class DS_DopeSheetGrid;
class QPainter;

class DS_DopeSheetGridItem : public DS_GridCellSource {
public:
    // Longer names show "Name Too Long".
    static constexpr size_t kMaxNameLength = 200;

    explicit DS_DopeSheetGridItem(DS_DopeSheetGrid* grid);

    void SetProject(CAnimationSetObj* project, CDopeSheetObj* scene);
    CDopeSheetObj* GetScene() const { return m_scene; }
    DS_DopeSheetGrid* GetGrid() const { return m_grid; }
    // The element of a grid column, null when there is none.
    AS_DopeSheetLevelObj* LevelAt(int column) const;

    // The cell being handled (set before every question).
    int Row() const { return m_row; }
    int Col() const { return m_col; }

    // DS_GridCellSource
    void PaintCell(QPainter& painter, const QRect& r, int frame, int column, bool highlighted) override;
    int GetStartOfGroup(int frame, int column) const override;
    bool IsDragExposureZone(const QPoint& p, const QRect& cell, int frame, int column) const override;
    QWidget* CreateEditor(QWidget* parent, int frame, int column) override;
    QString HeaderLabel(int column) const override;
    // Names of the context menus a right click shows: on a cell (frame,
    // column), "element" outside every element; on a column's header.
    QString CellMenuName(int frame, int column);
    QString TopMenuName(int column);

    // Tool tips: the cell note of a drawing cell, the note of an element
    // (header); empty for none.
    QString CellToolTip(int frame, int column) const;
    QString HeaderToolTip(int column) const;
    // Sound clips: the whole clip under the cell when it shows a waveform;
    // from the clip's start down to frame (frame >= 0), else from frame2 to
    // the clip's end. Nothing without a clip there.
    void SelectSoundAt(int frame, int column);
    void SelectSoundAt(int frame, int frame2, int column);

    // Cell texts.
    UT_String GetDrawingText(const AS_DopeSheetLevelObj* level, int frame) const;
    UT_String GetEditableDrawingText(const AS_DopeSheetLevelObj* level, int frame) const;
    UT_String GetSoundText(const AS_DopeSheetLevelObj* level, int frame) const;
    UT_String GetEditableSoundText(const AS_DopeSheetLevelObj* level, int frame) const;
    UT_String GetMediaText(AS_DopeSheetLevelObj* level, int frame) const;
    // The mouth letter of a lip-sync value: 1..7 give A..G, anything else X.
    static char MouthLetter(int mouth);

    // Kind-specific contents, called by the kind helpers.
    void PaintDrawingLevel(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level, int frame);
    void PaintSoundLevel(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level, int frame);
    void PaintMediaLevel(QPainter& painter, const QRect& r, AS_DopeSheetLevelObj* level, int frame);

    // Text centred with an ellipsis between the optional lock icon (left)
    // and annotation icon (right), at point size 10.
    static void DrawText(QPainter& painter, const QRect& rect, const QString& text, const QPixmap* lockIcon,
                         const QPixmap* annotationIcon);
    // Unscaled, centred horizontally, 5 pixels below the top.
    static void DrawPixmap(QPainter& painter, const QRect& rect, const QPixmap& pixmap);
    // The element-colour stripe at x 3, y 2, 2 wide.
    void DrawTypeRect(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level) const;
    QColor ColumnColour(const AS_DopeSheetLevelObj* level) const;

    // Icons (empty pictures draw nothing).
    static const QPixmap& LockIcon();
    static const QPixmap& AnnotationIcon();
    static QPixmap MouthPixmap(char letter);
    // The drawing's cached thumbnail at the frame, empty without a drawing or
    // a thumbnail manager.
    QPixmap GetDrawingPixmap(const AS_DopeSheetLevelObj* level, int frame) const;

private:
    QRect textStrip(const QRect& r) const;

    DS_DopeSheetGrid* m_grid;
    CAnimationSetObj* m_project = nullptr;
    CDopeSheetObj* m_scene = nullptr;
    int m_row = -1, m_col = -1;
    bool m_highlighted = false;
};
