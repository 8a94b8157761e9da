#pragma once
// The timeline's command handler as the document set-up makes it: the action
// target "TimeLine" bound to the open project's timeline, with the sound
// commands of that timeline (sound playback and sound scrubbing).

#include "app/editors/VZS_EditorInterfaces.h"
#include "timeline/base/TL_CommandHandlerQT.h"

class GUT_CmdUI;
class TL_WebVorlTimeline;

class TL_TimelineCommandHandlerQT : public TL_CommandHandlerQT, public TL_TimelineCommandHandlerInterface {
    Q_OBJECT
public:
    TL_TimelineCommandHandlerQT();
    ~TL_TimelineCommandHandlerQT() override;

    // Not owned; a timeline of another kind counts as none.
    void SetTimeline(TL_TimelineInterface* timeline) override;
    TL_WebVorlTimeline* GetTimeline() const { return m_timeline; }
    // The scene is read from the timeline's own binding: nothing to keep.
    void SetDopeSheet(CDopeSheetObj*) override {}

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
    void OnDelete();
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

private:
    TL_WebVorlTimeline* m_timeline = nullptr;
};
