#pragma once
// DS_DopeSheetViewImpl: the controller behind the exposure-sheet window. It
// builds the window's central area (grid, element list, light-table strip,
// toolbar), follows the document, the global cursor and the colour editor,
// keeps the grid in step with the model, copies the grid's selection into
// the cursor, and turns grid gestures into operations. It keeps display
// state only; everything a command changes lives in the document.

#include "document/colour/CM_PaletteListObserver.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"
#include "document/payloads/DD_DropMode.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/forms/UI_ColorPicker.h"

#include "core/base/AS_DopeSheetId.h"

#include <QObject>

#include <memory>
#include <vector>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class CDopeSheetView;
class CThumbnailDrawingMgr;
class CVZTListBox;
class DS_ButtonBar;
class DS_DopeSheetGrid;
class DS_DopeSheetGridItem;
class DS_RefreshThumbSys;
class DS_SLTListBox;
class DS_StaticLightTableControl;
class QLabel;
class QSplitter;
class QTimer;
class QWidget;
class SE_MediaSoundPlayerIntrf;
class UT_TWAIN;

class DS_DopeSheetViewImpl : public QObject,
                             public CM_ColorEditorObserverInterface,
                             public AS_DopeSheetObserverInterface,
                             public AS_CellIteratorObserverInterface,
                             public DS_WebVorlGridObserverInterface,
                             public CUI_ColorPickerListener {
    Q_OBJECT
public:
    // Rows kept below the last used frame, and the element list's width.
    static constexpr int kExtraRows = 100;
    static constexpr int kElementListWidth = 110;
    static constexpr int kStripExtraHeight = 114;

    DS_DopeSheetViewImpl();
    ~DS_DopeSheetViewImpl() override;

    // ---- creation (called by the window) ----
    void CreateDopeSheetView();
    void Register();
    void UnRegister();
    bool IsRegistered() const { return m_registered; }
    void SetLightTableCtrl(DS_StaticLightTableControl* control);
    void SendSelectionToSLT();
    void ResetWidth();
    CDopeSheetObj* GetCurrentDopeSheet() const;

    // ---- channels ----
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateWebVorlGrid(const DS_WebVorlGridUpdateData& data) override;
    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;
    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor&) override {}
    void OnColorPickerChange(const CM_SingleVersionColor& color) override;
    void OnColorTypeChange(bool) override {}

    // ---- queries of the update slots ----
    // The subsystems the outside-file commands hand their work to: the file
    // importer, the bitmap vectoriser, the media framework (movies, sounds)
    // and the sound player. A command whose provider is not installed is
    // disabled rather than silent.
    static bool HasFileImporter();
    static bool HasVectorizer();
    static bool HasMediaFramework();
    static bool HasSoundPlayer();
    bool IsSelection() const { return true; }
    bool OnlyOneCellSelected() const;
    bool IsDoDrag() const { return m_inDragAndDrop; }
    bool IsVectorColumn() const;
    bool IsBitmapColumn() const;
    bool IsCellLevelColumn() const;
    bool IsSoundColumn() const;
    bool IsMediaColumn() const;
    bool HasCurrentPageElement() const;
    bool IsClonable() const;
    bool CanExtendMedia() const;
    bool IsLipSyncActive() const;
    bool IsLipSyncValid() const;
    bool CellContainsSound() const;
    UT_String GetSelectedSoundName() const;
    bool HasDrawing() const;
    bool IsEditable() const;
    bool SelectionIsEditable() const;
    bool IsEmpty() const;
    bool SelectionWithCells() const;
    bool CheckLockSelection(bool& locked) const;
    void UpdateSetExposureTo(bool& enable, bool& oneCell) const;
    bool IsFrameDeepCopyEnabled() const;
    bool IsLastElement() const;
    int GetVisibleNumber() const;
    int GetNumberOfElements() const;
    int GetCurrentExposure();
    int GetCurrentExposure(int column, int frame, int& start) const;
    UT_String GetLevelAnnotation() const;
    UT_String GetCellAnnotation(int column, int frame) const;
    void BuildNextLevelName(UT_String& name) const;

    // ---- keeping the views in step ----
    void InternalUpdate();
    void UpdateGrid();
    void AddMissingFrames();
    void UpdateSelection(bool ensureVisible);
    void SelectionChange();
    void UpdateOneElement(AS_DopeSheetLevelObj* level);
    void UpdateAllElement(const AS_DopeSheetCellIterator& it);
    void ReloadListBox();
    void UpdateForDopeSheet(const AS_DopeSheetUpdateData& data);
    void UpdateForLevel(const AS_DopeSheetUpdateData& data);
    void UpdateForDrawingLevel(const AS_DopeSheetUpdateData& data);

    // ---- display toggles, element colour and width ----
    void DopeSheetShowLevelName();
    void DopeSheetExposureWithText();
    void DefaultElementColor();
    void ChangeColorUI();
    void ChangeColWidth(unsigned column, unsigned width);

    // ---- sound, media and lip-sync (DS_SoundOperations.cpp) ----
    // Places the registered sound of that exact name at the current frame.
    void ImportSound(const UT_String& name);
    void RemoveSound();
    // Plays the sound cell under the selection's top frame (the flag is
    // not used).
    void OnPlaySound(bool);
    void StopSound(bool all);
    void SelectCurrentSound(bool before, bool after);
    void PlayMediaSoundPlayer();
    void StopMediaSoundPlayer();
    SE_MediaSoundPlayerIntrf* GetMediaSoundPlayer() const { return m_mediaSoundPlayer.get(); }
    void MediaExtend();
    void ActiveLipSync();
    void RecomputeLipSync();
    void SetUserLipSync(int shape);
    void ApplyLipSyncMapping();
    void EditSound() {}
    bool IsSoundPlaying() const;

    // ---- element operations (operations/DS_ElementOperations.cpp) ----
    void DopeSheetAddLevel(unsigned count, const UT_String& name, int kind, int duration);
    void DopeSheetAddFxLevel(unsigned count, const UT_String& name, int effectKind, int extra);
    void DopeSheetDeleteElement();
    void CloneColumn();
    void DopeSheetRenameLevel();
    // Positions are composition-order indexes, never grid columns.
    void DopeSheetListReorder(int from, int to);
    void DopeSheetGridReorder(const char* label, int from, int to);
    void ElementSendTo(const char* label, int from, int to);
    void ElementBringToFront();
    void ElementSendToBack();
    void ElementBringForward();
    void ElementSendBackward();
    void HideShowColumn(const std::vector<DopeSheetLevelId>& ids, bool show, const UT_String& label);
    void HideAllOthers();
    void ShowAll();
    void HideCurrent();
    void InsertLevelAnnotation();
    // The undo label of renaming the current element (by its kind).
    UT_String RenameLevelLabel() const;

    // ---- cell, drawing and exposure operations (operations/DS_CellOperations.cpp) ----
    void DopeSheetCreateNamedCell(DD_DropMode mode, unsigned count, bool atCursor);
    void DopeSheetAddEmptyCell(DD_DropMode mode, unsigned count, bool atCursor);
    void DopeSheetCreateCellAndDrawing(DD_DropMode mode, unsigned count, bool atCursor);
    void DopeSheetAddFrame(unsigned count, int frame, bool flag);
    void DopeSheetDeleteCell(bool useCursor, DD_DropMode mode, bool notify);
    void RemoveCellAndDrawing(DD_DropMode mode);
    void DopeSheetClearDrawing();
    void DopeSheetRenameCell();
    void RenameCell(const UT_String& name, bool renameExposure);
    void LockDrawing();
    void FrameDeepCopy();
    void InsertCellAnnotation();
    void UpdateDrawingsFromTemplate();
    void DopeSheetAddExposure(int frames);
    void AddExposure();
    void RemoveExposure();
    void SetExposureTo();
    void DragExposureCallBack(int column, long frame, int endColumn, long endFrame);
    void CreateCycle(int cycles);
    // The cells a drag started from (the delete of a move uses them).
    AS_CellIterator m_dragSourceIterator;

    // ---- parts of the window ----
    DS_DopeSheetGrid* GetGrid() const { return m_grid; }
    DS_DopeSheetGridItem* GetGridItem() const { return m_gridItem.get(); }
    CVZTListBox* GetElementList() const { return m_elementList; }
    DS_SLTListBox* GetLightTableList() const { return m_lightTableList; }
    DS_ButtonBar* GetButtonBar() const { return m_buttonBar; }
    QSplitter* GetVerticalSplitter() const { return m_verticalSplitter; }
    QSplitter* GetHorizontalSplitter() const { return m_horizontalSplitter; }
    QTimer* GetRefreshTimer() const { return m_refreshTimer; }
    CThumbnailDrawingMgr* GetThumbnailMgr() const { return m_thumbnailMgr.get(); }
    QLabel* GetPageNumberLabel() const { return m_pageNumberLabel; }
    // Counts the cursor's selection being copied into the grid (tests of
    // the coalesced refresh).
    int SelectionUpdateCount() const { return m_selectionUpdates; }
    bool LastSelectionUpdateForced() const { return m_lastSelectionForced; }

    // The window and the display flags, read and set by the window.
    CDopeSheetView* m_window = nullptr;
    bool m_showThumbnails = false;
    bool m_showElementList = false;
    bool m_showLightTable = false;
    bool m_showTimingAsBar = true;
    bool m_showLevelName = true;
    bool m_showNotes = true;

    // ---- thumbnail refresh (window/DS_ThumbnailRefresh.cpp) ----
    // Why the queue is filled: thumbnails switched, a general update or a
    // drawing change, the grid scrolled, a colour changed.
    enum refreshThumbType { kRefreshToggle = 0, kRefreshGeneral = 1, kRefreshScroll = 2, kRefreshColor = 4 };
    static constexpr int kRefreshMs = 1000;
    // The thumbnail toggle: flips the flag, stores it, applies it.
    void DopeSheetShowBmp();
    void DopeSheetShowBmp(bool show);
    void SetEnableRefreshThumb(bool enable);
    void UpdateRefreshList(refreshThumbType kind, const CM_ColorId_t& colour);
    // One tick: the current cell, then at most one queued cell.
    void UpdateRandomThumbnail();
    void UpdateAllunSynchronizedThumbnails();
    void UpdateCurrentThumbnail(int column, int frame, bool force);
    void ResetThumbnails(int column);
    DS_RefreshThumbSys* GetRefreshThumbSys() const { return m_refreshThumbSys.get(); }
    // The (column, frame) cells the refresh repainted, in order (tests and
    // measurements); the caller clears it.
    std::vector<std::pair<int, int>> m_repaintedThumbnailCells;
    // The progress window shown while waveforms compute (only while it runs).
    QWidget* GetThumbnailProgress() const { return m_thumbnailProgress; }
    // The sheet's own drag loop is running (drops on the light table read it).
    void SetInDragAndDrop(bool on) { m_inDragAndDrop = on; }

private:
    bool thumbnailSceneLaidOut() const;
    void repaintThumbnailCell(int column, int frame);
    QWidget* m_thumbnailProgress = nullptr;

public:

private:
    CAnimationSetObj* project() const;
    // ---- file insertion and image acquisition (insert/DS_InsertOperations.cpp) ----
public:
    void DopeSheetImportImages();
    void DopeSheetImportFromPlugin();
    void DopeSheetImportMovie();
    void DopeSheetImportSound();
    void DopeSheetImportImagesWithKeying();
    void DopeSheetImportVectorize();
    void DopeSheetImportVectorizeWithTexture(bool flag);
    void DopeSheetVectorizeBitmapLevel();
    void DopeSheetTWAINSelectSource();
    // With showUI false the scanner acquires at once with its current settings.
    void DopeSheetTWAINAcquire(bool newElement, bool showUI = true);
    void DopeSheetTWAINAcquireVectorize();
    UT_TWAIN* GetTWAIN() const { return m_twain.get(); }

private:
    // The scanner session, made on first use, deleted with the controller.
    std::unique_ptr<UT_TWAIN> m_twain;
    UT_TWAIN* twain();

    AS_DopeSheetLevelObj* currentLevel() const;
    int currentKind() const;
    void notifyCursor();
    void leaveColorPicker();
    void repaintGrid();

    QLabel* m_pageNumberLabel = nullptr;
    std::unique_ptr<CThumbnailDrawingMgr> m_thumbnailMgr;
    std::unique_ptr<DS_RefreshThumbSys> m_refreshThumbSys;
    QTimer* m_refreshTimer = nullptr;
    QSplitter* m_verticalSplitter = nullptr;
    QSplitter* m_horizontalSplitter = nullptr;
    DS_DopeSheetGrid* m_grid = nullptr;
    std::unique_ptr<DS_DopeSheetGridItem> m_gridItem;
    CVZTListBox* m_elementList = nullptr;
    DS_SLTListBox* m_lightTableList = nullptr;
    DS_ButtonBar* m_buttonBar = nullptr;
    bool m_registered = false;
    bool m_pickerListening = false;
    // Set while the controller changes the grid's selection, current cell
    // or size, so that the grid's own reports of it are not taken back.
    bool m_changingGrid = false;
    AS_DopeSheetId m_thumbnailSceneId{-1};
    bool m_dragActive = false;
    bool m_inDragAndDrop = false;
    int m_selectionUpdates = 0;
    bool m_lastSelectionForced = false;
    // The media sound playing since the last PlayMediaSoundPlayer.
    std::unique_ptr<SE_MediaSoundPlayerIntrf> m_mediaSoundPlayer;

    // ---- clipboard and drag and drop (operations/DS_ClipboardDragOperations.cpp) ----
public:
    void Copy();
    void Cut();
    // flag: paste as new objects (new drawings even where names exist).
    bool Paste(bool flag);
    // Grid event 8: runs the whole drag of the selected cells.
    void StartDrag();
    // Grid event 9: a drop on the grid.
    void DropDrag(const DS_WebVorlGridUpdateData& data);
    // Where a drop of the sheet's own drag landed (column of the column
    // group, frame); what the drag's end selects.
    int DropTargetColumn() const { return m_dropTargetColumn; }
    int DropTargetFrame() const { return m_dropTargetFrame; }
    bool DroppedOnSheet() const { return m_droppedOnSheet; }
    bool SourceCellsRemoved() const { return m_sourceCellsRemoved; }
    const DD_DropMode& LastDropMode() const { return m_lastDropMode; }
    bool IsDragActive() const { return m_dragActive; }
    bool HasPendingFileDrop() const { return m_pendingDropProject != nullptr; }

public slots:
    // The deferred drop of outside files, 1 ms after their drop event.
    void DropExtFile();

private:
    // After a drop that was not the sheet's own drag: the target cell
    // becomes the cursor's and the grid's selection when it is inside the
    // cursor's block's reach.
    void selectDropTarget(int column, int frame);
    bool m_droppedOnSheet = false;
    bool m_sourceCellsRemoved = false;
    DD_DropMode m_lastDropMode;
    int m_dropTargetColumn = 0;
    int m_dropTargetFrame = 0;
    DS_WebVorlGridUpdateData m_pendingDropEvent;
    std::vector<UT_String> m_pendingDropFiles;
    std::vector<UT_String> m_pendingDropTemplates;
    int m_pendingDropFrame = 0;
    bool m_pendingDropOwnsMark = false;
    CAnimationSetObj* m_pendingDropProject = nullptr;
};
