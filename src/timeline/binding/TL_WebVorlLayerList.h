#pragma once
// The timeline's picture of the current scene: one layer per entry of the
// scene-planning composition order (internal indices), the rows the panel
// shows (visible indices), the selection kept in step with the global cell
// cursor, and the frame extents. Notifications only mark it; the rebuild
// runs once at the next Update (the tracks view asks before it paints),
// refreshing the layers of surviving levels in place.
//
// The edits and drops live in edits/, the menus, availability queries,
// colours, visibility and navigation in menus/.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "core/base/AS_DopeSheetId.h"
#include "document/elements/AS_LevelIds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "timeline/layers/TL_LayerList.h"
#include "gui/forms/UI_ColorPicker.h"
#include "timeline/menus/TL_WebVorlMenuItems.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class AS_CompositionOrder;
class CM_SingleVersionColor;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CAnimationSetObj;
class SPO_SettingsMgr;
class SP_ScenePlanningToolManager;
class TL_Track;
class TL_BasicWindow;
class TL_DragObject;
class TL_PasteSpecialDlgIntr;
class AS_PegLevelObj;
class UT_ComplexCommand;
class UT_UndoRedoManager;
class PL_FileSpec;

class TL_WebVorlLayerList : public QObject,
                            public TL_LayerList,
                            public AS_CellIteratorObserverInterface,
                            public AS_DopeSheetObserverInterface,
                            public CUI_ColorPickerListener {
    Q_OBJECT
public:
    TL_WebVorlLayerList();
    ~TL_WebVorlLayerList() override;

    // ---- connection and notification ----
    // Null set: unregisters from the previous project and cursor.
    void ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* cursor, SPO_SettingsMgr* settings);
    void MarkForUpdate(bool quiet) override;
    void MarkForUpdate(const DopeSheetLevelId& level);
    bool IsMarkedForUpdate() const { return m_mark; }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    // Every document notification, from the timeline.
    void OnUpdateDopeSheet(const AS_DopeSheetUpdateData& data);
    // Pointer input and tool tips call this first: a pending rebuild runs now,
    // so that no layer of a deleted level is read.
    void UpdateBeforeInput();
    // How many rebuilds ran (each Update with the mark set).
    int GetRebuildCount() const { return m_rebuilds; }

    // ---- rebuild ----
    void ClearInternalLayers();
    void ClearVector();

    // ---- scenes ----
    int GetNumberOfScenes() const override;
    UT_String GetSceneName(int index) const override;
    int GetCurrentScene() const override;
    void SetCurrentScene(int index) override;

    // ---- layers ----
    int GetNumberOfLayers() const override { return static_cast<int>(m_visible.size()); }
    TL_Layer* GetLayer(int row) override;
    int GetNumberOfInternalLayers() const { return static_cast<int>(m_layers.size()); }
    TL_Layer* GetInternalLayer(int index) const;
    int FindInternalLayerIndexFromLevelId(const DopeSheetLevelId& level) const;
    int FindInternalSameLevelPreviousLayerIndex(int index) const;
    int FindInternalSameLevelNextLayerIndex(int index) const;
    const std::vector<int>& GetVisibleLayerList() const { return m_visible; }
    const std::vector<DopeSheetLevelId>& GetLevelIds() const { return m_levelIds; }
    // The visible index of an internal one; -1 when hidden.
    int GetVisibleIndex(int internal) const;
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    AS_CellIteratorObservable* GetCellIterator() const { return m_cursor; }
    void SetSPToolManager(SP_ScenePlanningToolManager* manager) { m_toolManager = manager; }
    bool IsNotifyingCellIterator() const { return m_notifying; }
    bool IsInSoloMode() const override { return m_solo; }
    bool MustDrawSoundWaveforms() const { return m_showSoundWaveforms; }
    // The remembered drop modes: of the drag in progress (0) and the two kept between drops (1, 2).
    const DD_DropMode& GetRememberedDropMode(int which) const { return m_dropModes[which == 1 ? 1 : which == 2 ? 2 : 0]; }
    int GetMaxNumberOfFrames() const override { return 16000; }
    int GetMaxNumberOfLayers() const override { return 10000; }
    // Menu commands reach the binding through the command handler.
    bool ExecuteMenuCommand(int, TL_BasicWindow&) override { return false; }

    // ==== colours, visibility and navigation (menus/TL_WebVorlLayerList_Display.cpp) ====
    // Open the shared colour picker on the first selected layer's bar or
    // background colour; the picked colours come back to OnColorPickerChange.
    void ChangeSelectionBarColor(TL_BasicWindow& window);
    void ChangeBackgroundColor(TL_BasicWindow& window);
    void OnColorPickerChange(const CM_SingleVersionColor& colour) override;
    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor&) override {}
    void OnColorTypeChange(bool) override {}
    // True while the picker edits the background colour.
    bool IsEditingBackgroundColor() const { return m_colourTargetBackground; }
    // Unbinds the shared picker when it still reports to this binding.
    void StopListeningToColorPicker();
    void SetSelectionDefaultColors();
    // Each selected element shown or hidden, one "Show" or "Hide" step each.
    void ShowHide();
    void UpdateLayerShowState(int row) override;
    // With a complex command the show-state command goes into it (owned there).
    void UpdateInternalLayerShowState(int index, UT_ComplexCommand* complex, bool withChildren);
    void ShowAll(bool show) override;
    void ShowAllOtherElements(bool show);
    void SetSoloMode(bool solo) override;
    void ShowEffectParameters();
    void ShowAllEffectsParameters();
    void HideAllEffectsParameters();
    void ShowSoundWaveform();
    // Sets a display switch of the row's layer and of its composition-order entry, then refreshes.
    template <class Change> void ChangeRowDisplay(int row, Change change);
    void CollapseLayer(int row) override;
    void ExpandLayer(int row) override;
    void ShowChildElements(int row, bool show) override;
    void CollapseExpand();
    void NextLevel();
    void PreviousLevel();
    // The row NextLevel (next) or PreviousLevel selects, or -1 for none.
    int StepTarget(bool next) const;
    void SelectAll();
    void SelectChildren();
    void SelectNextChild();
    void SelectPreviousChild();
    void SelectChild();
    void SelectParent();
    // Scrolls the layers and tracks views (through the scroller) to the row
    // of the cursor's level, or of its nearest ancestor shown.
    void CenterOnSelectedLevel() override;
    // How the panel's views take a vertical scroll position (pixels, refresh).
    using VerticalScroller = std::function<void(int y, bool refresh)>;
    void SetVerticalScroller(VerticalScroller scroller) { m_verticalScroller = std::move(scroller); }

    // ==== context menus and availability queries (menus/TL_WebVorlLayerList_Menus.cpp) ====
    void FillMenuForLayerSelection(TL_Menu& menu) override;
    void FillMenuForTrackSelection(TL_Menu& menu) override;
    void FillTracksViewMenu(TL_Menu& menu) override;
    TL_WebVorlMenuItems& GetMenuItems() { return m_menuItems; }
    bool CanCloneSelection() const;
    bool CanDuplicateSelection() const;
    bool CanDragSelectionBars(PL_Keyboard::Flags flags) const override;
    bool CanRenameSelection() const;
    bool CanStretchSelectionFromStart() const override;
    bool CanStretchSelectionFromEnd() const override;
    bool CanAddDefaultKeyframe() const;
    bool IsAddExposurePossible() const { return true; }
    bool IsRemoveExposurePossible() const { return true; }
    bool IsInsertBlankFramePossible() const { return true; }
    bool IsCreateCyclePossible() const;
    bool IsChangeBackgroundPossible() const;
    bool IsInsertNotePossible() const;
    bool IsCollapseExpandPossible() const;
    bool IsShowHidePossible() const;
    // True also for a whole layer and for an empty selection.
    bool IsOneCellSelected() const;
    bool IsEditExposurePossible() const;
    bool IsRemoveBlankFramePossible() const;
    bool IsExtendExposurePossible(bool& oneHeldCell) const;
    bool IsExtendPossible(bool& first, bool& second) const;
    bool IsEditSelectionPossible() const;
    bool IsShowEffectParametersPossible() const;
    bool IsDetachFromParentPossible() const;
    bool IsAttachToNextObjectPossible() const;
    bool IsChangeNumberOfLoopsPossible() const;
    bool IsChangeDurationPossible() const;
    bool IsChangeBarStartFramePossible() const;
    bool IsInsertCellsPossible() const;
    bool IsSelectChildrenPossible() const;
    bool IsCellsSelectionEditable() const;
    bool IsPasteCellsPossible() const;
    bool IsDeleteCellsPossible() const;
    bool IsCopyCellsPossible() const;
    bool IsCutCellsPossible() const;
    bool IsSelectionCanBeDeleted() const override;
    bool HasAtLeastOneLevelSelectedOfType(int a, int b, int c) const;
    bool HasAtLeastOneDrawingSelected() const;

    // ---- selection (visible indices at the interface, internal inside) ----
    TL_Selection GetInternalSelection() const { return m_selection; }
    TL_Selection GetSelection() const override;
    void SetSelection(const TL_Selection& selection) override;
    virtual void SetInternalSelection(const TL_Selection& selection);
    void DeselectAll();
    virtual void AddChildsToSelection(TL_Selection& selection);
    void SetSelectionWithChilds(const TL_Selection& selection) override;
    bool ChildIsSelected(int row) const override;
    bool IsSelectionComplete() const override;
    void NotifySelectionListeners() override;
    virtual void ReflectCellIteratorSelection();
    void SetSelectionOnIterator(const TL_Selection& selection, AS_CellIterator& cursor, bool useBars,
                                bool setFrames, bool fromFrameZero) const;
    bool GetSelectedLayerRange(AS_COVisIdxCol& out, bool withHiddenChildren, bool currentIfEmpty, bool topOnly,
                               bool allDescendants) const;
    bool GetSelectedIterator(AS_CellIterator& out) const;

    // ---- frames ----
    int GetNumberOfFrames(bool withGhost) const override;
    int GetEffectiveStartFrame() const override;
    int GetEffectiveNumberOfFrames(bool withGhost) const override;
    int GetEffectiveExposureStartFrame() const;
    int GetEffectiveExposureNumberOfFrames(bool withGhost) const;
    int GetSelectionStartFrame() const override;
    // In scene frames over every path: cell ranges as they are, whole layers by their bars.
    int GetSelectionNumberOfFrames() const override;
    bool TestHidedLayer() const override;

    // ==== edits: keys and exposure (edits/TL_WebVorlLayerList_Keys.cpp) ====
    // Each edit is one undo step on the project's undo manager, labelled in
    // this class's translation context; an edit with nothing to do records nothing.
    void AddKeyframe();
    void RemoveKeyframe();
    void UniformKeyframe(bool left, bool right);
    void SetConstantKeyframe(const DopeSheetLevelId& level, bool constant, UT_ComplexCommand* into);
    // The constant and non-constant interval actions: every drawing, image, peg or media level of the range.
    void OnSetConstantKeyframe(bool constant);
    // The toggle follows the first selected peg.
    void OnSetConstantZ(bool value);
    // The add-default-keyframe action: every peg reached once, one step.
    void AddDefaultKeyframe();
    void AddDefaultKeyframe(UT_ComplexCommand* into, AS_PegLevelObj* peg, std::vector<int>& visited);
    void AddDefaultKeyframeToPeg(UT_ComplexCommand* into, AS_PegLevelObj* peg);
    void AddExposure() { CommonAddRemoveExposure(true); }
    void RemoveExposure() { CommonAddRemoveExposure(false); }
    void CommonAddRemoveExposure(bool add);
    void RemoveBlankFrame();
    void CreateAdvancedCycle();
    // The functions a key edit touches, from the current scene tool (all four without a tool manager).
    void GetKeyFunctions(bool& motion, bool& scale, bool& rotation, bool& skew) const;

    // ==== edits: bar moves, durations and stretches (edits/TL_WebVorlLayerList_Bars.cpp) ====
    void DragSelectionBars(int grab, int frame, PL_Keyboard::Flags flags) override;
    void DropSelectionBars(int grab, int frame, PL_Keyboard::Flags flags) override;
    // The row's layer, with its track already moved by the caller.
    void UpdateBarFirstFrame(int row, int frame) override;
    void UpdateInternalBarFirstFrame(int index, UT_ComplexCommand* into);
    // The drag of the selected bars kept within the frame range, shown on (drop false) or dropped on each
    // selected layer; returns the clamped frame.
    int MoveSelectionBars(int grab, int frame, PL_Keyboard::Flags flags, bool drop);
    void DragHandle(int frame, PL_Keyboard::Flags flags) override;
    void DropHandle(int frame, PL_Keyboard::Flags flags) override;
    void DragStretchSelectionFromStart(int frame, PL_Keyboard::Flags flags, bool childBar) override;
    void DropStretchSelectionFromStart(int frame, PL_Keyboard::Flags flags, bool childBar) override;
    void DragStretchSelectionFromEnd(int frame, PL_Keyboard::Flags flags, bool childBar) override;
    void DropStretchSelectionFromEnd(int frame, PL_Keyboard::Flags flags, bool childBar) override;
    void UpdateInternalBarDuration(int index, bool keyFlag, bool fromStart, bool childrenOnly);
    void UpdateInternalBarDurationStretch(int index, bool keyFlag, bool fromStart, double ratio, int origin,
                                          int offset, int newStart, int newLength);
    // The frame span of a row's layer together with its descendants.
    int GetChildsStartFrame(int row) const;
    int GetChildsEndFrame(int row) const;
    // The same spans over internal indices.
    int GetInternalChildsStartFrame(int index) const;
    int GetInternalChildsEndFrame(int index) const;
    // The dialog operations (edits/TL_WebVorlLayerList_Cells.cpp): ask with the window's number prompt,
    // then write (false when cancelled).
    bool ChangeBarStartFrame(TL_BasicWindow& window);
    bool ChangeDuration(TL_BasicWindow& window);
    bool ChangeNumberOfLoops(TL_BasicWindow& window);
    // The same writes with the value given (frames zero-based; loops at least 1).
    void SetFirstSelectedBarStartFrame(int frame);
    void SetFirstSelectedBarDuration(int frames);
    void SetFirstSelectedBarLoops(int loops);

    // ==== edits: layer moves and drag and drop (edits/TL_WebVorlLayerList_Moves.cpp) ====
    void MoveSelectionOnLayer(int row, bool asChild, bool below) override;
    void MoveInternalSelectionOnLayer(const UT_String& label, int target, bool asChild, bool below);
    void MoveInternalLayerOnLayer(int index, int target, bool asChild, bool below);
    void PushCurrentCompositionOrder(const UT_String& label);
    bool TestMoveSelectionOnLayer(int row, bool asChild, bool below) const override;
    bool TestInternalMoveSelectionOnLayer(int target, bool asChild, bool below) const;
    bool TestInternalMoveLayerOnLayer(int index, int target, bool asChild, bool below) const;
    // Walking up from order index i past selected fixed ancestors, the first other ancestor is moveable.
    bool IsMoveableParentSelected(int index) const;
    TL_DragObject* CreateSelectionDragObject(bool withChildren, bool fromFrameZero) override;
    bool TestExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                 bool asChild, bool below) override;
    bool TestExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                 int frame, int shift, bool internal) override;
    void ExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                             bool asChild, bool below) override;
    void ExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags, int frame,
                             int shift, bool internal) override;
    void ClearExternalMoveOnLayer() override;
    int GetDragObjectFirstFrame(TL_DragObject& drag) const;
    int GetDragObjectNumberOfLayers(TL_DragObject& drag) const override;
    int GetDragObjectNumberOfFrames(TL_DragObject& drag) const override;
    // The outside-file drop waiting for DropExtFile (set by ExternalMoveOnLayer).
    struct ExtFileDrop {
        std::vector<UT_String> paths;
        int target = -1;
        bool flag = false;
        bool openedUndoMark = false;
        DD_DropMode mode;
        bool pending = false;
        // Where it was dropped, found again by element when the import runs (invalid: by target).
        DopeSheetLevelId targetLevel;
        bool below = false;
    };
    // Tests and the exposure sheet's outside-file drops store a drop here, then call DropExtFile.
    void SetPendingExtFileDrop(const ExtFileDrop& drop) { m_extDrop = drop; m_extDrop.pending = true; }
    const ExtFileDrop& GetPendingExtFileDrop() const { return m_extDrop; }
    // The paste-special dialog of track drops with the special key (owned by the caller; none: no asking).
    void SetPasteSpecialDialog(TL_PasteSpecialDlgIntr* dialog) { m_pasteSpecial = dialog; }

    // ==== edits: elements (edits/TL_WebVorlLayerList_Elements.cpp) ====
    // At most 10000 levels: makes min(10000, E + count) - E; false when none was made.
    bool AddElement(unsigned count, const UT_String& name, int kind, bool note, int last);
    void AddElement() override;
    void AddVectorElement(bool note) override;
    void AddImageElement();
    void AddSoundElement();
    void AddColorFxElement();
    void AddClipFxElement();
    void AddDropShadowFxElement();
    void AddPegElement() override;
    void AddPegReparent() override;
    void AddCameraElement();
    void AddMediaElement();
    void DeleteSelection() override;
    void RenameSelection() override;
    void CloneSelection();
    void DuplicateSelection();
    void DetachSelection() override;
    void InsertSelectionAnnotation();
    void DeleteSelectionContent(bool flag) override;
    // The rename dialog's title (and undo label) for a level kind; empty for a page.
    static UT_String RenameTitleForKind(int kind);

    // ==== edits: structure (edits/TL_WebVorlLayerList_Structure.cpp) ====
    // Z-order among siblings and attaching to the next sibling, each one move step; with no sibling to
    // go to nothing changes and nothing is recorded.
    void BringToFrontSelection();
    void BringForwardSelection();
    void SendBackwardSelection();
    void SendToBackSelection();
    void AttachToNextObject();
    // Every annotation element shown or hidden as one step; none: no step.
    void ShowHideAllNoteLevels(bool show);
    // The selected drawing elements marked (or unmarked) as annotation elements; other kinds are skipped.
    void SetAsNoteLevel(bool set);
    // Scene-planning locks, one step each; an edit that collects no element records nothing.
    void Lock();
    void Unlock();
    void LockAll();
    void UnlockAll();
    void LockOthers();
    // Every sound waveform computed again under a progress window.
    void RecomputeWaveforms();
    void OnSceneModeSwitch();

    // ==== edits: cells, exposure and pegs (edits/TL_WebVorlLayerList_Cells.cpp) ====
    // One blank cell at the selection (at the current position when nothing is selected).
    void InsertBlankFrame();
    // Each drawing of the selection held that many frames; below 0 the exposure dialog asks,
    // proposing the current exposure at the selection's top frame.
    void SetExposureTo(int exposure);
    // count cells with new numbered drawings (CreateNamedCell) or blank (AddEmptyCell) at the
    // iterator's selection, or from the frame after it when not before.
    void CreateNamedCell(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before);
    void AddEmptyCell(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before);
    // count blank frames in every element at the iterator's current frame (where 1: after it).
    void AddFrame(AS_CellIterator& cells, int count, int where);
    void AddFrameImpl(AS_CellIterator& cells, unsigned count, int frame, bool after);
    // The cycle dialog, then the selected cells repeated.
    void CreateCycle();
    // The installed sound element editor on the current sound element; none installed: nothing.
    void EditSelection();
    // The extend-exposure dialog, then every selected element but pegs extended.
    void ExtendLevel();
    // A peg-level base's motion cleared: into the complex command, else as a step of its own.
    void ClearPeg(const DopeSheetLevelId& level, UT_ComplexCommand* into);
    void ClearSelectedPegs();
    // The drawings whose template changed, listed for the user to choose, then updated.
    void UpdateDrawingFromTemplate();
    // The current drawing's exposure from the current frame on given a new copy of the drawing.
    void DuplicateDrawing();
    // The frames one loop of a peg or effect layer adds (peg duration - 1, effect duration); 0 for
    // other layers and for loops of no frames.
    static int GetLoopUnit(const TL_Layer* layer);
    // The loops a peg or effect layer's bar shows now (0 when its loop unit is 0).
    static int GetLoopCount(const TL_Layer* layer);
    // ==== cell clipboard and cell insertion (edits/TL_WebVorlLayerList_Clipboard.cpp) ====
    // The selected cells of the first run of selected layers, each edit one undo step (Copy none).
    void DeleteCells();
    void CutCells(bool special);
    void CopyCells();
    // special: with the remembered paste options, asked first when ask is set or none were chosen yet.
    void PasteCells(bool special, bool ask);
    // Over a frame range numbered cells (blank in a bitmap element) without asking; over one frame
    // the create-cell dialog chooses.
    void InsertCells();
    // The options kept for the life of the list by the paste-special and cut-special dialogs.
    const DD_DropMode& GetRememberedPasteMode() const { return m_pasteMode; }
    bool IsPasteModeChosen() const { return m_pasteModeChosen; }
    const DD_DropMode& GetRememberedCutMode() const { return m_cutMode; }
    // ==== drops on layers and tracks, file import (edits/TL_WebVorlLayerList_Drops.cpp, _Import.cpp) ====
    // The timeline's Import command: files chosen in the open dialog come into the current scene at the
    // global cell iterator, vector art first, then plug-in formats, then the others, as one "Insert Files".
    static void FileImport();
    // Moves the vector-art and plug-in files out of files (the dialog's order) into their lists and
    // answers the import options dialog's kinds (bits of UT_ImportOptionDlg::Kind).
    static int SortImportFiles(std::vector<PL_FileSpec>& files, std::vector<PL_FileSpec>& vectorArt,
                               std::vector<PL_FileSpec>& plugIns);
    // The dropped paths that name readable files, in order; the others go to refused.
    static std::vector<UT_String> ScreenDroppedFiles(const std::vector<UT_String>& paths,
                                                     std::vector<UT_String>& refused);
    // The mode the drag-and-drop special dialog chose last (kept for the list's life).
    const DD_DropMode& GetRememberedDragDropMode() const { return m_dropModes[1]; }

public slots:
    void Update() { Update(true); }
    void UpdateNoRestoreSelection() { Update(false); }
    void Update(bool shouldRestoreSelection) override;
    // Imports the stored outside-file drop (from a 1 ms timer after the drop).
    void DropExtFile();

protected:
    void setSoloFlag(bool on) { m_solo = on; }
    void setShowSoundWaveforms(bool on) { m_showSoundWaveforms = on; }
    void forgetRememberedChildren() { m_rememberedChildren.clear(); }
    const std::map<DopeSheetLevelId, DopeSheetLevelId>& rememberedChildren() const { return m_rememberedChildren; }
    std::map<DopeSheetLevelId, DopeSheetLevelId>& rememberedChildren() { return m_rememberedChildren; }
    SPO_SettingsMgr* settingsManager() const { return m_settings; }
    SP_ScenePlanningToolManager* toolManager() const { return m_toolManager; }
    // Sends state (level -1) on the cursor channel, this binding as sender.
    void notifyCursor(int state);

private:
    void unregister();
    void rebuild(bool shouldRestoreSelection);
    // Layers whose level left the order forget their level pointers.
    void forgetRemovedLevels();
    void setPegKeySymbols(TL_Track& track, AS_PegLevelBase& peg, AS_CompositionOrder& order, int from) const;
    bool isSelectedInternal(int index) const { return m_selection.IsLayerIncluded(index); }

    AS_CellIteratorObservable* m_cursor = nullptr;
    CAnimationSetObj* m_project = nullptr;
    std::vector<DopeSheetLevelId> m_levelIds;
    std::vector<TL_Layer*> m_layers;
    std::vector<int> m_visible;
    TL_Selection m_selection;
    bool m_showSoundWaveforms = true;
    bool m_solo = false;
    bool m_notifying = false;
    bool m_mark = false;
    bool m_colourTargetBackground = false;
    TL_WebVorlMenuItems m_menuItems;
    VerticalScroller m_verticalScroller;
    // One layer (internal index), whole and current, then both notifications.
    void selectOneLayer(int index);
    void scrollViewsTo(int y)
    {
        if (m_verticalScroller)
            m_verticalScroller(y, true);
    }
    int m_rebuilds = 0;
    SPO_SettingsMgr* m_settings = nullptr;
    std::map<DopeSheetLevelId, DopeSheetLevelId> m_rememberedChildren;
    SP_ScenePlanningToolManager* m_toolManager = nullptr;
protected:
    DD_DropMode m_dropModes[3];

private:
    // The edits' shared helpers.
    UT_UndoRedoManager* undoManager() const;
    AS_DopeSheetId currentSceneId() const;
    UT_String trText(const char* text) const;
    // The level of an internal layer; null when none.
    AS_DopeSheetLevelObj* internalLevel(int index) const;
    // Records the complex command under label, dropping it when empty (true when recorded).
    bool addUndoIfAny(UT_ComplexCommand* complex, const UT_String& label);
    void afterOrderChange();
    // One lock edit (edits/TL_WebVorlLayerList_Structure.cpp) under its label.
    void executeLocks(int edit, const char* label);
    // Numbered or blank cells before or after the iterator's selection, under label.
    void createCells(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before, bool numbered,
                     const char* label);
    ExtFileDrop m_extDrop;
    TL_PasteSpecialDlgIntr* m_pasteSpecial = nullptr;
    // cell clipboard and cell insertion (edits/TL_WebVorlLayerList_Clipboard.cpp)
    // Sound waveforms computed again when they are shown and a sound layer was touched.
    void refreshWaveformsIfSound(const TL_Layer* layer);
    DD_DropMode m_pasteMode = DD_DropMode::GetSPDefault();
    bool m_pasteModeChosen = false;
    DD_DropMode m_cutMode = DD_DropMode::GetSPDefault();
};
