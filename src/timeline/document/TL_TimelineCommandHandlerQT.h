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

private:
    TL_WebVorlTimeline* m_timeline = nullptr;
};
