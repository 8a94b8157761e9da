#pragma once
// The timeline's command handler as the document set-up makes it: the action
// target "TimeLine" bound to the open project's timeline, with the sound
// commands of that timeline (sound playback and sound scrubbing). The scene
// tools hold it through TL_TimelineCommHandlerQTIntr to select, deselect and
// delete in the timeline while it has the focus.

#include "app/editors/VZS_EditorInterfaces.h"
#include "scenetools/manager/TL_TimelineCommHandlerQTIntr.h"
#include "timeline/base/TL_CommandHandlerQT.h"

class GUT_CmdUI;
class TL_WebVorlTimeline;

class TL_TimelineCommandHandlerQT : public TL_CommandHandlerQT, public TL_TimelineCommHandlerQTIntr {
    Q_OBJECT
public:
    TL_TimelineCommandHandlerQT();
    ~TL_TimelineCommandHandlerQT() override;

    // Not owned; a timeline of another kind counts as none.
    void SetTimeline(TL_TimelineInterface* timeline) override;
    TL_WebVorlTimeline* GetTimeline() const { return m_timeline; }
    // The scene is read from the timeline's own binding: nothing to keep.
    void SetDopeSheet(CDopeSheetObj*) override {}
    // What the Delete command's update slot answers.
    bool IsDeletePossible() override;

public slots:
    void OnSoundPlayback();
    void OnUpdateSoundPlayback(GUT_CmdUI* cmdUI);
    void OnSoundScrubbing();
    void OnUpdateSoundScrubbing(GUT_CmdUI* cmdUI);
    // The Import command: files into the current scene (enabled while a layer list is bound).
    void OnFileImport();
    void OnUpdateFileImport(GUT_CmdUI* cmdUI);

    // ---- cell, exposure and peg commands (TL_TimelineCommandHandlerQT_Cells.cpp) ----
    void OnInsertBlankFrame();
    void OnUpdateInsertBlankFrame(GUT_CmdUI* cmdUI);
    void OnSetExposureTo1();
    void OnSetExposureTo2();
    void OnSetExposureTo3();
    void OnSetExposure();
    void OnUpdateSetExposureTo1(GUT_CmdUI* cmdUI);
    void OnUpdateSetExposureTo2(GUT_CmdUI* cmdUI);
    void OnUpdateSetExposureTo3(GUT_CmdUI* cmdUI);
    void OnUpdateSetExposure(GUT_CmdUI* cmdUI);
    void OnExtendExposure();
    void OnUpdateExtendExposure(GUT_CmdUI* cmdUI);
    void OnCreateCycle();
    void OnUpdateCreateCycle(GUT_CmdUI* cmdUI);
    void OnCreateAdvancedCycle();
    void OnUpdateCreateAdvancedCycle(GUT_CmdUI* cmdUI);
    void OnChangeBarStartFrame();
    void OnUpdateChangeBarStartFrame(GUT_CmdUI* cmdUI);
    void OnChangeDuration();
    void OnUpdateChangeDuration(GUT_CmdUI* cmdUI);
    void OnChangeNumberOfLoops();
    void OnUpdateChangeNumberOfLoops(GUT_CmdUI* cmdUI);
    void OnClearSelectedPegs();
    void OnUpdateClearSelectedPegs(GUT_CmdUI* cmdUI);
    void OnSetConstantKeyframe();
    void OnUpdateSetConstantKeyframe(GUT_CmdUI* cmdUI);
    void OnSetNonConstantKeyframe();
    void OnUpdateSetNonConstantKeyframe(GUT_CmdUI* cmdUI);
    void OnAddDefaultKeyframe();
    void OnUpdateAddDefaultKeyframe(GUT_CmdUI* cmdUI);
    // A command, despite its name; its update slot is the next one.
    void OnUpdateDrawingsFromTemplate();
    void OnUpdateUpdateDrawingsFromTemplate(GUT_CmdUI* cmdUI);
    void OnDuplicateDrawing();
    void OnUpdateDuplicateDrawing(GUT_CmdUI* cmdUI);
    void OnEditSound();
    // cell clipboard and cell insertion (TL_TimelineCommandHandlerQT_Clipboard.cpp)
    void OnDelete() override;
    void OnUpdateDelete(GUT_CmdUI* cmdUI);
    void OnCut();
    void OnUpdateCut(GUT_CmdUI* cmdUI);
    void OnCutSpecial();
    void OnUpdateCutSpecial(GUT_CmdUI* cmdUI);
    void OnCopy();
    void OnUpdateCopy(GUT_CmdUI* cmdUI);
    void OnPaste();
    void OnUpdatePaste(GUT_CmdUI* cmdUI);
    void OnPasteSpecial();
    void OnUpdatePasteSpecial(GUT_CmdUI* cmdUI);
    void OnPasteSpecialAgain();
    void OnUpdatePasteSpecialAgain(GUT_CmdUI* cmdUI);
    void OnInsertCells();
    void OnUpdateInsertCells(GUT_CmdUI* cmdUI);

    // ---- element commands (TL_TimelineCommandHandlerQT_Elements.cpp) ----
    void OnDopeSheetAddElement();
    void OnUpdateDopeSheetAddElement(GUT_CmdUI* cmdUI);
    void OnDopeSheetDeleteElement();
    void OnUpdateDopeSheetDeleteElement(GUT_CmdUI* cmdUI);
    void OnDopeSheetRenameElement();
    void OnUpdateDopeSheetRenameElement(GUT_CmdUI* cmdUI);
    void OnCloneColumn();
    void OnUpdateCloneColumn(GUT_CmdUI* cmdUI);
    void OnDuplicateColumn();
    void OnUpdateDuplicateColumn(GUT_CmdUI* cmdUI);
    void OnInsertLevelAnnotation();
    void OnUpdateInsertLevelAnnotation(GUT_CmdUI* cmdUI);
    void OnAddVectorElement();
    void OnAddNoteVectorElement();
    void OnAddImageElement();
    void OnAddSoundElement();
    void OnAddPegElement();
    void OnAddPegReparent();
    void OnAddCameraElement();
    void OnAddColorFxElement();
    void OnAddClipFxElement();
    void OnAddDropShadowFxElement();
    void OnAddMediaElement();
    void OnUpdateAddMediaElement(GUT_CmdUI* cmdUI);

    // ---- selection (TL_TimelineCommandHandlerQT_Selection.cpp) ----
    void OnSelectAll() override;
    void OnDeselectAll() override;
    void OnUpdateDeselectAll(GUT_CmdUI* cmdUI) override;
    void OnSelectChilds();
    void OnUpdateSelectChilds(GUT_CmdUI* cmdUI);
    void OnSelectChildren();
    void OnUpdateSelectChildren(GUT_CmdUI* cmdUI);
    void OnSelectParent();
    void OnUpdateSelectParent(GUT_CmdUI* cmdUI);
    void OnSelectChild();
    void OnUpdateSelectChild(GUT_CmdUI* cmdUI);
    void OnSelectNextChild();
    void OnUpdateSelectNextChild(GUT_CmdUI* cmdUI);
    void OnSelectPreviousChild();
    void OnUpdateSelectPreviousChild(GUT_CmdUI* cmdUI);
    void OnCenterSelectedLevel();
    void OnUpdateCenterSelectedLevel(GUT_CmdUI* cmdUI);

    // ---- display: visibility, effect parameters, colours, waveforms (TL_TimelineCommandHandlerQT_Display.cpp) ----
    void OnShowAll();
    void OnHideAll();
    void OnUpdateHideAll(GUT_CmdUI* cmdUI);
    void OnShowHide();
    void OnUpdateShowHide(GUT_CmdUI* cmdUI);
    void OnShowAllNoteLevels();
    void OnHideAllNoteLevels();
    void OnShowEffectParameters();
    void OnUpdateShowEffectParameters(GUT_CmdUI* cmdUI);
    void OnShowAllEffectsParameters();
    void OnHideAllEffectsParameters();
    void OnChangeElementColor();
    void OnUpdateChangeElementColor(GUT_CmdUI* cmdUI);
    void OnDefaultElementColor();
    void OnUpdateDefaultElementColor(GUT_CmdUI* cmdUI);
    void OnChangeElementBkColor();
    void OnUpdateChangeElementBkColor(GUT_CmdUI* cmdUI);
    void OnShowSoundWaveforms();
    void OnUpdateShowSoundWaveforms(GUT_CmdUI* cmdUI);

    // ---- structure, exposure, keys, locks and annotation elements (TL_TimelineCommandHandlerQT_Layers.cpp) ----
    void OnElementBringToFront();
    void OnUpdateElementBringToFront(GUT_CmdUI* cmdUI);
    void OnElementBringForward();
    void OnUpdateElementBringForward(GUT_CmdUI* cmdUI);
    void OnElementSendBackward();
    void OnUpdateElementSendBackward(GUT_CmdUI* cmdUI);
    void OnElementSendToBack();
    void OnUpdateElementSendToBack(GUT_CmdUI* cmdUI);
    void OnAddExposure();
    void OnUpdateAddExposure(GUT_CmdUI* cmdUI);
    void OnRemoveExposure();
    void OnUpdateRemoveExposure(GUT_CmdUI* cmdUI);
    void OnRemoveBlankFrame();
    void OnUpdateRemoveBlankFrame(GUT_CmdUI* cmdUI);
    void OnAddExposureKeyframe();
    void OnUpdateAddExposureKeyframe(GUT_CmdUI* cmdUI);
    void OnRemoveExposureKeyframe();
    void OnUpdateRemoveExposureKeyframe(GUT_CmdUI* cmdUI);
    void OnAttachToNextObject();
    void OnUpdateAttachToNextObject(GUT_CmdUI* cmdUI);
    void OnDetachFromParent();
    void OnUpdateDetachFromParent(GUT_CmdUI* cmdUI);
    void OnCollapseExpand();
    void OnUpdateCollapseExpand(GUT_CmdUI* cmdUI);
    void OnClearPeg();
    void OnUpdateClearPeg(GUT_CmdUI* cmdUI);
    void OnToggleConstantZ();
    void OnUpdateToggleConstantZ(GUT_CmdUI* cmdUI);
    void OnUniformLeftKeyframe();
    void OnUpdateUniformLeftKeyframe(GUT_CmdUI* cmdUI);
    void OnUniformRightKeyframe();
    void OnUpdateUniformRightKeyframe(GUT_CmdUI* cmdUI);
    void OnLockAll();
    void OnUnlockAll();
    void OnLock();
    void OnUnlock();
    void OnLockOthers();
    void OnSetAsNoteLevel();
    void OnUpdateSetAsNoteLevel(GUT_CmdUI* cmdUI);
    void OnUnsetAsNoteLevel();
    void OnUpdateUnsetAsNoteLevel(GUT_CmdUI* cmdUI);
    void OnUpdateEditSound(GUT_CmdUI* cmdUI);
    // The acquisition commands belong to the acquisition host; here they do nothing.
    void OnFileCaptureDevice();
    void OnFile_TWAIN_Acquire();
    void OnFile_TWAIN_SelectSource();

    // ---- tracks views: current frame, playback range, zoom (TL_TimelineCommandHandlerQT_View.cpp) ----
    void OnChangeCurrentFrame();
    void OnPlaybackRangeFree();
    void OnUpdatePlaybackRangeFree(GUT_CmdUI* cmdUI);
    void OnPlaybackRangeAutomaticFit();
    void OnUpdatePlaybackRangeAutomaticFit(GUT_CmdUI* cmdUI);
    void OnChangePlaybackStartFrame();
    void OnUpdateChangePlaybackStartFrame(GUT_CmdUI* cmdUI);
    void OnChangePlaybackEndFrame();
    void OnUpdateChangePlaybackEndFrame(GUT_CmdUI* cmdUI);
    // Both tracks views zoom, the extra one also while it is hidden.
    void OnZoomIn();
    void OnUpdateZoomIn(GUT_CmdUI* cmdUI);
    void OnZoomOut();
    void OnUpdateZoomOut(GUT_CmdUI* cmdUI);

private:
    TL_WebVorlTimeline* m_timeline = nullptr;
};
