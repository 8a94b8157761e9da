#pragma once
// DS_DopeSheetGrid: the exposure sheet's table, one column per visible element
// of the scene (its visible index in the column group) and one row per frame.
// It keeps nothing per cell: widths live in one array with running sums (the
// column under x is a binary search), every row has one height, and a paint
// walks only the visible cells through the one cell source. Every gesture is
// reported as one record on the grid's own channel; the observer performs it.

#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <vector>

class AS_CompositionOrder;
class DS_DopeSheetGridHeaderStyle;
class DS_GridCellSource;
class DS_GridHeader;
class GUT_RenameLineEdit;

class DS_DopeSheetGrid : public QAbstractScrollArea, public DS_WebVorlGridObservable {
    Q_OBJECT
public:
    static constexpr int kTextHeight = 20;
    static constexpr int kThumbnailHeight = 60;
    static constexpr int kDefaultColumnWidth = 100;
    static constexpr int kMinColumnWidth = 40;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kAutoScrollMargin = 10;
    static constexpr int kDragZoneHeight = 4;

    DS_DopeSheetGrid(int frames, int levels, QWidget* parent = nullptr);
    ~DS_DopeSheetGrid() override;

    // The cell source is not owned; null paints backgrounds only.
    void SetCellSource(DS_GridCellSource* source);
    DS_GridCellSource* GetCellSource() const { return m_source; }

    int numFrames() const { return m_frames; }
    int numLevels() const { return static_cast<int>(m_widths.size()); }
    void setNumFrames(int frames);
    void setNumLevels(int levels);
    // Frame (row) at contents y, element column at contents x; -1 outside.
    int frameAt(int y) const;
    int levelAt(int x) const;
    int currentFrame() const { return m_curFrame; }
    int currentLevel() const { return m_curLevel; }
    void setCurrentCell(int frame, int level);

    int columnWidth(int column) const;
    // Sets a width without reporting it (the controller restores stored widths).
    void setColumnWidth(int column, int width);
    // A resize by the user: widths of 39 or less become 40, then the width is
    // reported as ChangeColumnSize.
    void userResizeColumn(int column, int width);
    int columnPos(int column) const;
    int rowHeight() const { return m_rowHeight; }
    int rowPos(int frame) const { return frame * m_rowHeight; }
    int contentsWidth() const;
    int contentsHeight() const;
    // Cell rectangle in contents coordinates.
    QRect frameCellGeometry(int frame, int column) const;
    // Contents coordinates of the viewport's top left.
    QPoint contentsOffset() const;

    // Rows and columns under the visible area (last ones clamped to the table).
    void GetVisibleCellRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const;
    // Bounding range of the current cell and the selection.
    void GetCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const;
    void ensureCellVisible(int frame, int column);

    // One rectangular selection (frames f0..f1, columns c0..c1) or none.
    bool hasSelection() const { return m_selFrame0 >= 0; }
    void clearSelection();
    void selectCells(int frame0, int col0, int frame1, int col1);
    void selectLevel(int column);
    bool isSelected(int frame, int column) const;
    bool isLevelSelected(int column, bool full) const;

    bool GetShowThumbnail() const { return m_showThumbnail; }
    void SetShowThumbnail(bool on) { m_showThumbnail = on; }
    bool GetShowLevelName() const { return m_showLevelName; }
    void SetShowLevelName(bool on) { m_showLevelName = on; }
    bool GetShowTimingAsBar() const { return m_showTimingAsBar; }
    void SetShowTimingAsBar(bool on) { m_showTimingAsBar = on; }
    bool GetShowText() const { return true; }
    void SetShowNotes(bool on) { m_showNotes = on; }
    void EnableMediaLink(bool on) { m_mediaLink = on; }
    bool IsMediaLinkEnabled() const { return m_mediaLink; }
    // Every row to the height rule: 80 with thumbnails, 20 without.
    void AdjustAllRows();
    void AdjustAllCols();
    int RuleRowHeight() const;

    // The one in-place editor.
    bool isEditing() const { return m_editor != nullptr; }
    QWidget* cellWidget() const { return m_editor; }
    bool editCell(int frame, int column);
    void endEdit(bool accept);

    // Turns a move of visible column `from` to insertion position `to`
    // (0..columns) into composition-order indices; false refuses the move
    // (to becomes -1, or from names no column and both stay as they were).
    static bool GetAbsoluteColumnIndexForMove(const AS_CompositionOrder& order, int& from, int& to);
    // A header drag of column from to insertion position to: refused moves
    // change nothing; an allowed one sends GridReOrder and selects the
    // moved column whole.
    void columnIndexChanged(int from, int to);

    bool IsExposureDragActive() const { return m_expDrag; }
    QString HeaderLabel(int column) const;
    DS_DopeSheetGridHeaderStyle* GetElementHeaderStyle() const { return m_elementStyle; }
    GUT_RenameLineEdit* GetRenameEdit() const { return m_rename; }
    QWidget* frameHeader() const;
    QWidget* elementHeader() const;

    // Counters of painted cells, for tests and measurements of the paint walk.
    int64_t PaintedCellCount() const { return m_paintedCells; }
    void ResetPaintedCellCount() { m_paintedCells = 0; }

signals:
    // (frame, column, global position); frame and column -1 outside every cell.
    void contextMenuRequested(int frame, int column, QPoint globalPos);
    void EditAnnotationRequested();
    // A right click on the element header (column, global position) after the
    // column was selected whole; on the frame header column is -1.
    void headerContextMenuRequested(int column, QPoint globalPos);

public slots:
    void StartAutoScroll();
    void StopAutoScroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class DS_GridHeader;
    void updateScrollBars();
    void rebuildSums(int from);
    void notifySelection();
    void repaintContentsRect(const QRect& contents);
    QRect contentsToViewport(const QRect& r) const;
    void releaseExposureDrag();
    void headerPressed(bool rows);
    void headerDoubleClicked(const QPoint& pos);

    DS_GridCellSource* m_source = nullptr;
    int m_frames = 0;
    std::vector<int> m_widths;
    // m_sums[i] is the x of column i's left edge; one entry more than columns.
    std::vector<int64_t> m_sums{0};
    int m_rowHeight = kTextHeight;

    bool m_showLevelName = true, m_showTimingAsBar = true, m_showNotes = true, m_mediaLink = true;
    bool m_showThumbnail = false;
    bool m_adjustingRows = false;

    int m_curFrame = -1, m_curLevel = -1;
    int m_selFrame0 = -1, m_selCol0 = -1, m_selFrame1 = -1, m_selCol1 = -1;
    int m_anchorFrame = -1, m_anchorCol = -1;
    bool m_selecting = false;

    QPointer<QWidget> m_editor;
    int m_editFrame = -1, m_editCol = -1;

    bool m_expDrag = false;
    int m_expFirstFrame = 0, m_expColumn = -1, m_expPressX = 0, m_expPressFrame = 0, m_expEndFrame = 0;
    QRect m_expRect;

    QTimer m_autoScroll;
    bool m_autoScrollRows = true, m_autoScrollCols = true;

    DS_GridHeader* m_frameHeader = nullptr;
    DS_GridHeader* m_elementHeader = nullptr;
    DS_DopeSheetGridHeaderStyle* m_frameStyle = nullptr;
    DS_DopeSheetGridHeaderStyle* m_elementStyle = nullptr;
    GUT_RenameLineEdit* m_rename = nullptr;
    int64_t m_paintedCells = 0;
};
