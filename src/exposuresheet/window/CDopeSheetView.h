#pragma once
// CDopeSheetView: the exposure-sheet window, a main window named
// "DopeSheetView" and the action target of that name. It owns the
// controller, which builds its contents (grid, element list, light-table
// strip, toolbar); the window's slots forward menu and toolbar commands to
// the controller, its update slots describe them through GUT_CmdUI. It also
// hands the focus to the grid, coalesces selection refreshes, shows the
// scene list and moves to the next or previous element.

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/drawings/AS_DrawingKey.h"
#include "gui/commands/GUT_PasteRedirector.h"

#include <QMainWindow>

class DS_DopeSheetViewImpl;
class GUT_CmdUI;
class QMenu;

class CDopeSheetView : public QMainWindow, public CDopeSheetViewInterface, public GUT_PasteStrategyInterface {
    Q_OBJECT
public:
    // The two preferences that keep the side panes shown.
    static constexpr const char* kShowElementListKey = "ShowElementList";
    static constexpr const char* kShowLightTableKey = "ShowSLT";

    explicit CDopeSheetView(QWidget* parent = nullptr);
    ~CDopeSheetView() override;

    // CDopeSheetViewInterface
    QWidget* widget() override { return this; }
    void NextLevel() override;
    void PreviousLevel() override;
    void SetLightTableCtrl(DS_StaticLightTableControl* control) override;

    void Add2Slt(const AS_DrawingKey& key);
    bool IsDoDrag() const;
    // Any number of requests in one event-loop turn give one refresh,
    // forced when any request was.
    void UpdateSelection_deferred(bool force);

    int GetNumberOfScenes() const;
    UT_String GetSceneName(int index) const;
    int GetCurrentScene() const;
    // Makes the scene at that position current; nothing for a negative
    // position or the current scene.
    void SetCurrentScene(int index);
    // The scene-list popup (checked current scene, item ids = positions).
    QMenu* BuildSceneListMenu();

    DS_DopeSheetViewImpl* GetController() const { return m_impl; }

public slots:
    // Elements
    void OnChangeElementColor();
    void OnDefaultElementColor();
    void OnResetWidth();
    void OnDopeSheetShowLevelName();
    void OnUpdateDopeSheetShowLevelName(GUT_CmdUI* record);
    void OnDopeSheetExposureWithText();
    void OnUpdateDopeSheetExposureWithText(GUT_CmdUI* record);
    void OnUpdateToggleAnnotation(GUT_CmdUI* record);
    // Cells
    void OnEditCell();
    void OnUpdateEditCell(GUT_CmdUI* record);
    // Light table and panes
    void OnSendSelectionToSLT();
    void OnUpdateSendSelectionToSLT(GUT_CmdUI* record);
    void OnHideStaticLigthTable();
    void OnUpdateHideStaticLigthTable(GUT_CmdUI* record);
    void OnHideVZTListBox();
    void OnUpdateHideVZTListBox(GUT_CmdUI* record);
    // Popups of the toolbar
    void OnShowSceneList();
    void OnShowContextMenu();
    void DoUpdateSelection_deferred();
    // Import with keying
    void OnDopeSheetImportImagesWithKeying();
    void OnUpdateDopeSheetImportImagesWithKeying(GUT_CmdUI* record);
    // Import and vectorise (CDopeSheetView_Vectorize.cpp)
    void OnImportAndVectorize();
    void OnUpdateImportAndVectorize(GUT_CmdUI* record);

    // Sound, media and lip-sync (CDopeSheetViewSound.cpp)
    void OnSelectSound();
    void OnUpdateSelectSound(GUT_CmdUI* record);
    void OnSelectSoundFromBegin();
    void OnUpdateSelectSoundFromBegin(GUT_CmdUI* record);
    void OnSelectSoundToEnd();
    void OnUpdateSelectSoundToEnd(GUT_CmdUI* record);
    void OnRemoveSound();
    void OnUpdateRemoveSound(GUT_CmdUI* record);
    void OnEditSound();
    void OnUpdateEditSound(GUT_CmdUI* record);
    void OnPlaySound();
    void OnUpdatePlaySound(GUT_CmdUI* record);
    void OnPlayOneSound();
    void OnUpdatePlayOneSound(GUT_CmdUI* record);
    void OnStopSound();
    void OnUpdateStopSound(GUT_CmdUI* record);
    void OnStopAllSound();
    void OnMuteSound();
    void OnUpdateMuteSound(GUT_CmdUI* record);
    void OnActiveLipSync();
    void OnUpdateActiveLipSync(GUT_CmdUI* record);
    void OnRecomputeLipSync();
    void OnUpdateRecomputeLipSync(GUT_CmdUI* record);
    void OnApplyLipsync();
    void OnUpdateApplyLipsync(GUT_CmdUI* record);
    void OnLipSyncMouthA();
    void OnUpdateLipSyncMouthA(GUT_CmdUI* record);
    void OnLipSyncMouthB();
    void OnUpdateLipSyncMouthB(GUT_CmdUI* record);
    void OnLipSyncMouthC();
    void OnUpdateLipSyncMouthC(GUT_CmdUI* record);
    void OnLipSyncMouthD();
    void OnUpdateLipSyncMouthD(GUT_CmdUI* record);
    void OnLipSyncMouthE();
    void OnUpdateLipSyncMouthE(GUT_CmdUI* record);
    void OnLipSyncMouthF();
    void OnUpdateLipSyncMouthF(GUT_CmdUI* record);
    void OnLipSyncMouthG();
    void OnUpdateLipSyncMouthG(GUT_CmdUI* record);
    void OnLipSyncMouthX();
    void OnUpdateLipSyncMouthX(GUT_CmdUI* record);
    void OnPlayMediaSound();
    void OnStopMediaSound();
    void OnMediaExtend();
    void OnUpdateMediaExtend(GUT_CmdUI* record);

    // File insertion and image acquisition (insert/CDopeSheetView_Insert.cpp)
    void OnDopeSheetImportImages();
    void OnUpdateDopeSheetImportImages(GUT_CmdUI* record);
    void OnImportMovie();
    void OnUpdateImportMovie(GUT_CmdUI* record);
    void OnImportFromPlugin();
    void OnUpdateImportFromPlugin(GUT_CmdUI* record);
    void OnImportSound();
    void OnUpdateImportSound(GUT_CmdUI* record);
    void OnImportAndVectorizeTextureOnly();
    void OnUpdateImportAndVectorizeTextureOnly(GUT_CmdUI* record);
    void OnImportAndVectorizeToPanel();
    void OnUpdateImportAndVectorizeToPanel(GUT_CmdUI* record);
    void OnVectorizeBitmapLevel();
    void OnUpdateVectorizeBitmapLevel(GUT_CmdUI* record);
    void OnTWAINAcquire();
    void OnUpdateTWAINAcquire(GUT_CmdUI* record);
    void OnMenuTWAINAcquire();
    void OnTWAINAcquireAndVectorize();
    void OnUpdateTWAINAcquireAndVectorize(GUT_CmdUI* record);
    void OnTWAINSelectSource();
    void OnUpdateTWAINSelectSource(GUT_CmdUI* record);
    // The Acquisition menu's grabber: Scanner Mode or Camera Mode chooses
    // what its three commands reach. A scanner grabs into the current image
    // cell (with settings through the scanner's window, without at once with
    // its current settings); a camera's device and settings are the capture
    // window's, which the three commands open on the current element.
    void OnGrabberSelectDevice();
    void OnUpdateGrabberSelectDevice(GUT_CmdUI* record);
    void OnGrabberWithoutUI();
    void OnUpdateGrabberWithoutUI(GUT_CmdUI* record);
    void OnGrabberWithUI();
    void OnUpdateGrabberWithUI(GUT_CmdUI* record);
    void OnTwainMode();
    void OnUpdateTwainMode(GUT_CmdUI* record);
    void OnVfwMode();
    void OnUpdateVfwMode(GUT_CmdUI* record);
public:
    // Inserts count blank frames in all elements, after the grid's current
    // row when where is 1, else before it (drawing cells selected only).
    void OnDopeSheetAddFrame(int count, int where);

public slots:
    // Element and cell operations (CDopeSheetViewOperations.cpp)
    void OnDopeSheetAddElement();
    void OnAddVectorElement();
    void OnAddImageElement();
    void OnAddSoundElement();
    void OnAddPegElement();
    void OnAddCameraElement();
    void OnAddMediaElement();
    void OnAddColorFxElement();
    void OnAddClipFxElement();
    void OnDopeSheetDeleteElement();
    void OnUpdateDopeSheetDeleteElement(GUT_CmdUI* record);
    void OnDopeSheetRenameElement();
    void OnUpdateDopeSheetRenameElement(GUT_CmdUI* record);
    void OnInsertLevelAnnotation();
    void OnUpdateInsertLevelAnnotation(GUT_CmdUI* record);
    void OnCloneColumn();
    void OnUpdateCloneColumn(GUT_CmdUI* record);
    void OnHideThisElement();
    void OnUpdateHideThisElement(GUT_CmdUI* record);
    void OnHideAllOthers();
    void OnUpdateHideAllOthers(GUT_CmdUI* record);
    void OnShowAllElements();
    void OnUpdateShowAllElements(GUT_CmdUI* record);
    void OnElementBringToFront();
    void OnUpdateElementBringToFront(GUT_CmdUI* record);
    void OnElementBringForward();
    void OnUpdateElementBringForward(GUT_CmdUI* record);
    void OnElementSendToBack();
    void OnUpdateElementSendToBack(GUT_CmdUI* record);
    void OnElementSendBackward();
    void OnUpdateElementSendBackward(GUT_CmdUI* record);
    void OnInsertCells();
    void OnUpdateInsertCells(GUT_CmdUI* record);
    void OnDopeSheetAddUnNamedCell();
    void OnUpdateDopeSheetAddUnNamedCell(GUT_CmdUI* record);
    void OnInsertCellAndDrawing();
    void OnUpdateInsertCellAndDrawing(GUT_CmdUI* record);
    void OnInsertBlankFrame();
    void OnUpdateInsertBlankFrame(GUT_CmdUI* record);
    void OnRemoveBlankFrame();
    void OnUpdateRemoveBlankFrame(GUT_CmdUI* record);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* record);
    void OnDopeSheetRenameCell();
    void OnUpdateDopeSheetRenameCell(GUT_CmdUI* record);
    void OnDopeSheetEmptyCell();
    void OnUpdateDopeSheetEmptyCell(GUT_CmdUI* record);
    void OnInsertCellAnnotation();
    void OnUpdateInsertCellAnnotation(GUT_CmdUI* record);
    void OnLockDrawing();
    void OnUpdateLockDrawing(GUT_CmdUI* record);
    void OnFrameDeepCopy();
    void OnUpdateFrameDeepCopy(GUT_CmdUI* record);
    void OnSetExposureTo1();
    void OnUpdateSetExposureTo1(GUT_CmdUI* record);
    void OnSetExposureTo2();
    void OnUpdateSetExposureTo2(GUT_CmdUI* record);
    void OnSetExposureTo3();
    void OnUpdateSetExposureTo3(GUT_CmdUI* record);
    void OnSetExposure();
    void OnUpdateSetExposure(GUT_CmdUI* record);
    void OnExtendExposure();
    void OnUpdateExtendExposure(GUT_CmdUI* record);
    void OnAddExposure();
    void OnUpdateAddExposure(GUT_CmdUI* record);
    void OnRemoveExposure();
    void OnUpdateRemoveExposure(GUT_CmdUI* record);
    void OnRemoveCellAndDrawing();
    void OnUpdateRemoveCellAndDrawing(GUT_CmdUI* record);
    void OnCreateCycle();
    void OnUpdateCreateCycle(GUT_CmdUI* record);
    void OnCreateAdvancedCycle();
    void OnUpdateCreateAdvancedCycle(GUT_CmdUI* record);
    void OnUpdateDrawingsFromTemplate();
    void OnUpdateUpdateDrawingsFromTemplate(GUT_CmdUI* record);

public:
    // The exposure sheet as a paster of the paste redirector: it claims the
    // paste while the clipboard holds its cells and the column is editable.
    bool updatePasteStrategy(GUT_CmdUI* record) override;
    void pasteStrategy() override;

public slots:
    // Clipboard (CDopeSheetView_Clipboard.cpp).
    void copy();
    void updateCopy(GUT_CmdUI* record);
    void cut();
    void updateCut(GUT_CmdUI* record);
    void paste();
    void updatePaste(GUT_CmdUI* record);
    void OnEditPasteNewObject();
    void OnUpdateEditPasteNewObject(GUT_CmdUI* record);
public slots:
    // Thumbnails (CDopeSheetView_Thumbnails.cpp)
    void OnDopeSheetShowBmp();
    void OnUpdateDopeSheetShowBmp(GUT_CmdUI* record);
    void OnUpdateallthumbnails();
    void OnUpdateUpdateallthumbnails(GUT_CmdUI* record);
    void OnTimer();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DS_DopeSheetViewImpl* m_impl = nullptr;
    bool m_selectionPending = false;
    bool m_selectionForced = false;
    bool m_cameraMode = false; // the grabber's mode: scanner unless Camera Mode was chosen
    void openCaptureWindow();
    void updateCameraGrab(GUT_CmdUI* record);

    // The shared rules of the sound slots.
    void updateSoundNamed(GUT_CmdUI* record, const char* verb);
    void updateSoundRange(GUT_CmdUI* record);
    void updateLipSyncMouth(GUT_CmdUI* record);
    // Element and cell operations: the shared rules.
    void addElementNamed(const char* word, int kind, int duration, bool effect);
    void updateCellsWithSelection(GUT_CmdUI* record);
};
