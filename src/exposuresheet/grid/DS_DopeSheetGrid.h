#pragma once
// DS_DopeSheetGrid: the exposure sheet's table, one column per visible element
// of the scene (its visible index in the column group) and one row per frame.
// It keeps nothing per cell: widths live in one array with running sums (the
// column under x is a binary search), every row has one height, and a paint
// walks only the visible cells through the one cell source. Every gesture is
// reported as one record on the grid's own channel; the observer performs it.

#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AS_CompositionOrder;
class CThumbnailDrawingMgr;
class QHelpEvent;
class DS_DopeSheetGridHeaderStyle;
class DS_GridCellSource;
class DS_GridHeader;
class GUT_RenameLineEdit;
class UI_Accelerators;

class DS_DopeSheetGrid : public QAbstractScrollArea, public DS_WebVorlGridObservable, public DD_DropReceiver {
    Q_OBJECT
    // Pictures a style sheet can set (qproperty-...); all start empty.
    Q_PROPERTY(QPixmap cellBkgImgFirst READ getCellBkgImgFirst WRITE setCellBkgImgFirst)
    Q_PROPERTY(QPixmap cellBkgImgLast READ getCellBkgImgLast WRITE setCellBkgImgLast)
    Q_PROPERTY(QPixmap cellBkgImgLeft READ getCellBkgImgLeft WRITE setCellBkgImgLeft)
    Q_PROPERTY(QPixmap cellBkgImgRight READ getCellBkgImgRight WRITE setCellBkgImgRight)
    Q_PROPERTY(QPixmap cellBkgImgFirstSelected READ getCellBkgImgFirstSelected WRITE setCellBkgImgFirstSelected)
    Q_PROPERTY(QPixmap cellBkgImgLastSelected READ getCellBkgImgLastSelected WRITE setCellBkgImgLastSelected)
    Q_PROPERTY(QPixmap cellBkgImgLeftSelected READ getCellBkgImgLeftSelected WRITE setCellBkgImgLeftSelected)
    Q_PROPERTY(QPixmap cellBkgImgRightSelected READ getCellBkgImgRightSelected WRITE setCellBkgImgRightSelected)
    Q_PROPERTY(QPixmap cellBkgImgFirstFocus READ getCellBkgImgFirstFocus WRITE setCellBkgImgFirstFocus)
    Q_PROPERTY(QPixmap cellBkgImgLastFocus READ getCellBkgImgLastFocus WRITE setCellBkgImgLastFocus)
    Q_PROPERTY(QPixmap cellBkgImgLeftFocus READ getCellBkgImgLeftFocus WRITE setCellBkgImgLeftFocus)
    Q_PROPERTY(QPixmap cellBkgImgRightFocus READ getCellBkgImgRightFocus WRITE setCellBkgImgRightFocus)
    Q_PROPERTY(QPixmap soundIconPixmap READ getSoundIconPixmap WRITE setSoundIconPixmap)
    Q_PROPERTY(QPixmap keyframeIconPixmap READ getKeyframeIconPixmap WRITE setKeyframeIconPixmap)
    Q_PROPERTY(QColor fillcolor READ getFillcolor WRITE setFillcolor)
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

    // The drawing thumbnails' cache (not owned; null draws no drawing thumbnails).
    void SetThumbnailDrawingManager(CThumbnailDrawingMgr* mgr) { m_thumbnails = mgr; }
    CThumbnailDrawingMgr* GetThumbnailDrawingManager() const { return m_thumbnails; }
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
    // Loads the context menus of "dope_sheet_grid_menus.xml" with the
    // registry's actions (the grid is their parent); the constructor does it
    // with the running application's registry when there is one. A menu the
    // file does not define is not shown.
    void CreateMenus(const UI_Accelerators& registry);
    // The menu of that name ("element", "elementTop", "soundTop",
    // "lipsyncTop", "drawing", "image", "media", "sound", "lipsync"), or null.
    QMenu* GetMenu(const QString& name) const;
    QMenu* GetElementMenu() const { return GetMenu(QStringLiteral("element")); }
    // The menu a right click showed last (null before any).
    QMenu* LastShownMenu() const { return m_lastMenu; }

    // Every row to the height rule: 80 with thumbnails, 20 without.
    void AdjustAllRows();
    void AdjustAllCols();
    int RuleRowHeight() const;

    // Styleable pictures.
    QPixmap getCellBkgImgFirst() const { return m_cellBkgImgFirst; }
    void setCellBkgImgFirst(const QPixmap& p) { m_cellBkgImgFirst = p; }
    QPixmap getCellBkgImgLast() const { return m_cellBkgImgLast; }
    void setCellBkgImgLast(const QPixmap& p) { m_cellBkgImgLast = p; }
    QPixmap getCellBkgImgLeft() const { return m_cellBkgImgLeft; }
    void setCellBkgImgLeft(const QPixmap& p) { m_cellBkgImgLeft = p; }
    QPixmap getCellBkgImgRight() const { return m_cellBkgImgRight; }
    void setCellBkgImgRight(const QPixmap& p) { m_cellBkgImgRight = p; }
    QPixmap getCellBkgImgFirstSelected() const { return m_cellBkgImgFirstSelected; }
    void setCellBkgImgFirstSelected(const QPixmap& p) { m_cellBkgImgFirstSelected = p; }
    QPixmap getCellBkgImgLastSelected() const { return m_cellBkgImgLastSelected; }
    void setCellBkgImgLastSelected(const QPixmap& p) { m_cellBkgImgLastSelected = p; }
    QPixmap getCellBkgImgLeftSelected() const { return m_cellBkgImgLeftSelected; }
    void setCellBkgImgLeftSelected(const QPixmap& p) { m_cellBkgImgLeftSelected = p; }
    QPixmap getCellBkgImgRightSelected() const { return m_cellBkgImgRightSelected; }
    void setCellBkgImgRightSelected(const QPixmap& p) { m_cellBkgImgRightSelected = p; }
    QPixmap getCellBkgImgFirstFocus() const { return m_cellBkgImgFirstFocus; }
    void setCellBkgImgFirstFocus(const QPixmap& p) { m_cellBkgImgFirstFocus = p; }
    QPixmap getCellBkgImgLastFocus() const { return m_cellBkgImgLastFocus; }
    void setCellBkgImgLastFocus(const QPixmap& p) { m_cellBkgImgLastFocus = p; }
    QPixmap getCellBkgImgLeftFocus() const { return m_cellBkgImgLeftFocus; }
    void setCellBkgImgLeftFocus(const QPixmap& p) { m_cellBkgImgLeftFocus = p; }
    QPixmap getCellBkgImgRightFocus() const { return m_cellBkgImgRightFocus; }
    void setCellBkgImgRightFocus(const QPixmap& p) { m_cellBkgImgRightFocus = p; }
    QPixmap getSoundIconPixmap() const { return m_soundIconPixmap; }
    void setSoundIconPixmap(const QPixmap& p) { m_soundIconPixmap = p; }
    QPixmap getKeyframeIconPixmap() const { return m_keyframeIconPixmap; }
    void setKeyframeIconPixmap(const QPixmap& p) { m_keyframeIconPixmap = p; }
    QColor getFillcolor() const { return m_fillcolor; }
    void setFillcolor(const QColor& c) { m_fillcolor = c; }

    // The one in-place editor.
    bool isEditing() const { return m_editor != nullptr; }
    QWidget* cellWidget() const { return m_editor; }
    bool editCell(int frame, int column);
    // renameExposure: the commit relabels the whole run from the edited cell.
    void endEdit(bool accept, bool renameExposure = false);

    // Turns a move of visible column `from` to insertion position `to`
    // (0..columns) into composition-order indices; false refuses the move
    // (to becomes -1, or from names no column and both stay as they were).
    static bool GetAbsoluteColumnIndexForMove(const AS_CompositionOrder& order, int& from, int& to);
    // A header drag of column from to insertion position to: refused moves
    // change nothing; an allowed one sends GridReOrder and selects the
    // moved column whole.
    void columnIndexChanged(int from, int to);

    // A sound clip's cells: the whole clip under (frame, column) when the
    // cell shows a waveform; or from the clip's start down to frame (frame
    // >= 0), else from frame2 to the clip's end. Forwarded to the item.
    void SelectSoundAt(int frame, int column);
    void SelectSoundAt(int frame, int frame2, int column);

    // ---- drops (the receiver's widget is the cell area) ----
    // Prepares the drop state for the payload, then answers as DragOver.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    // Where the drop would go (target column and frame, new columns or not,
    // frames inserted or not) and with which mode; no action refuses.
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    // Sends DropDrag for a drop with copy, move or link of an accepted payload.
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override;
    // Template files from the file manager become new elements here.
    bool TakesOutsideTemplates() const override { return true; }
    DD_DropMode CanDrop(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor);
    // A drag of the selected cells starting from this grid: sends
    // SelectionChange then StartDrag, whose observer runs the whole drag.
    void StartCellDrag(const QPoint& contentsPos);
    bool IsDragging() const { return m_dragging; }
    bool IsDropHovering() const { return m_dropHover; }
    int DropTargetColumn() const { return m_dropColumn; }
    int DropTargetFrame() const { return m_dropFrame; }
    bool DropNewColumn() const { return m_dropNewColumn; }
    bool DropInsertFrames() const { return m_dropInsertFrames; }
    int DropColumnOffset() const { return m_dropOffset; }
    int DropSpan() const { return m_dropSpan; }
    // The drop marker in contents coordinates (empty when none).
    QRect DropFocusRect() const { return m_dropRect; }

    // The text of the last tool tip asked of the cell area or the element
    // header (empty when that request showed none).
    const QString& LastToolTip() const { return m_lastToolTip; }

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
    // A right click on the cell area (frame and column -1 outside every
    // cell) shows the cell menu of the element's kind, "element" outside;
    // one on the element header the header menu of the kind, one on the
    // frame header (column -1) "element".
    void OnContextMenuRequested(int frame, int column, QPoint globalPos);
    void OnHeaderContextMenuRequested(int column, QPoint globalPos);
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
    void showMenu(const QString& name, const QPoint& globalPos);
    // The new-column bar at the right edge of the cell, over the visible height.
    void setNewColumnBar(const QRect& cell);
    void setDropRect(const QRect& r, bool repaint);
    bool toolTipAt(QHelpEvent* event);
    // A link while media links are disabled becomes no action.
    DD_DropMode finishLinkRule(const DD_DropMode& mode) const;

    DS_GridCellSource* m_source = nullptr;
    CThumbnailDrawingMgr* m_thumbnails = nullptr;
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
    std::map<QString, QMenu*> m_menus;
    QString m_lastToolTip;

    // Drop state of the drag hovering now.
    bool m_dropFiles = false, m_dropCells = false, m_dropOutside = false;
    // Outside files that are all templates: they go only into new columns.
    bool m_outsideTemplatesOnly = false;
    std::string m_targetInfo, m_cellsInfo, m_filesInfo, m_outsideInfo;
    int m_dropColumn = -1, m_dropFrame = -1, m_dropOffset = 0, m_dropSpan = 1;
    bool m_dropNewColumn = false, m_dropInsertFrames = false;
    bool m_dragging = false;
    QRect m_dropRect, m_dropRectOld;
    bool m_dropHover = false;
    // A press on a selected cell may start a drag of the selection.
    bool m_dragCandidate = false;
    QPoint m_dragPressPos;
    QPointer<QMenu> m_lastMenu;
    QPixmap m_cellBkgImgFirst;
    QPixmap m_cellBkgImgLast;
    QPixmap m_cellBkgImgLeft;
    QPixmap m_cellBkgImgRight;
    QPixmap m_cellBkgImgFirstSelected;
    QPixmap m_cellBkgImgLastSelected;
    QPixmap m_cellBkgImgLeftSelected;
    QPixmap m_cellBkgImgRightSelected;
    QPixmap m_cellBkgImgFirstFocus;
    QPixmap m_cellBkgImgLastFocus;
    QPixmap m_cellBkgImgLeftFocus;
    QPixmap m_cellBkgImgRightFocus;
    QPixmap m_soundIconPixmap;
    QPixmap m_keyframeIconPixmap;
    QColor m_fillcolor;
};
