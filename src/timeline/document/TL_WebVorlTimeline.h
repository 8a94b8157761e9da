#pragma once
// The timeline panel of the open project: the generic panel bound to the
// project's scene notifications, the global cell iterator and the
// scene-planning settings. It keeps the current frame and the playback range
// in step with them both ways (sending as itself, so that it never hears its
// own change), rebuilds its layer list after document changes, and plays the
// scene's sound during interactive playback and while the current frame is
// dragged (scrubbing).

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "motion/SPO_Settings.h"
#include "timeline/binding/TL_WebVorlLayerList.h"
#include "timeline/panel/TL_Timeline.h"

class AS_CellIteratorObservable;
class AS_SoundCol;
class CAnimationSetObj;
class MMX_FrameTrackDataIterator;
class MMX_SoundPlayer;
class SP_ScenePlanningToolManager;

class TL_WebVorlTimeline : public TL_Timeline,
                           public AS_CellIteratorObserverInterface,
                           public AS_DopeSheetObserverInterface,
                           public SPO_SettingsObserverInterface,
                           public TL_TimelineInterface {
public:
    explicit TL_WebVorlTimeline(TL_SplitterWindowImplementation* implementation);
    // Deletes both players (their iterators with them), then the layer list.
    // The owner disconnects first: nothing is unregistered here.
    ~TL_WebVorlTimeline() override;

    // All three empty: unbinds and hides the panel.
    void ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* observable,
                          SPO_SettingsMgr* settings) override;

    // ---- playback range, written back to the settings ----
    void SetPlaybackStartFrame(int frame, bool notify) override;
    void SetPlaybackEndFrame(int frame, bool notify) override;
    void SetPlaybackFreeRange(bool free, bool notify) override;
    void AdjustPlaybackRange(bool notify) override;
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;

    // ---- current frame, written back to the global cell iterator ----
    void SetCurrentFrame(int frame, bool notify) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void StartDragCurrentFrame() override;
    void StopDragCurrentFrame() override;

    // ---- document changes ----
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnSceneModeSwitch() override;
    void SetSPToolManager(SP_ScenePlanningToolManager* manager);
    void SetSPToolManager(SP_ScenePlanningToolManagerInterface* manager) override;

    // ---- sound ----
    void OnPlayForward() override;
    void OnStopPlayback() override;
    void OnSoundPlayback() { m_soundPlayback = !m_soundPlayback; }
    void OnSoundScrubbing() { m_soundScrubbing = !m_soundScrubbing; }
    bool GetSoundPlayback() const { return m_soundPlayback; }
    bool GetSoundScrubbing() const { return m_soundScrubbing; }
    int GetFrameRate() const;
    void FrameChange();
    void UpdateScrubPlayer();
    void InvalidateScrubPlayer(bool rebuild);
    // The sound state, for the status of the commands and for checks.
    bool IsPlaybackPending() const { return m_playbackPending; }
    bool IsScrubbing() const { return m_scrubbing; }
    MMX_SoundPlayer* GetPlaybackPlayer() const { return m_playbackPlayer; }
    MMX_SoundPlayer* GetScrubPlayer() const { return m_scrubPlayer; }
    // How often the binding re-laid out and repainted the panel.
    int GetRepaintCount() const { return m_repaints; }

    // The bound layer list (the panel's list is its TL_LayerList side).
    TL_WebVorlLayerList& GetWebVorlLayerList() { return m_layerList; }
    SPO_SettingsMgr* GetSettingsManager() const { return m_settingsMgr; }
    AS_CellIteratorObservable* GetCellIteratorObservable() const { return m_cellIteratorObservable; }
    // The shell's view of the list.
    TL_WebVorlLayerListInterface* GetLayerList() override { return &m_shellList; }
    using TL_Timeline::GetLayerList;

private:
    // The shell's two navigation commands on the bound list.
    class ShellList : public TL_WebVorlLayerListInterface {
    public:
        explicit ShellList(TL_WebVorlLayerList& list) : m_list(list) {}
        void NextLevel() override { m_list.NextLevel(); }
        void PreviousLevel() override { m_list.PreviousLevel(); }
        bool CanStepLevel(bool next) const override { return m_list.StepTarget(next) != -1; }

    private:
        TL_WebVorlLayerList& m_list;
    };

    // The sound clips of the visible elements over the whole scene, unshifted.
    void buildSceneSound(AS_SoundCol& column) const;
    void scrollViewsToTop();
    void repaint();
    // Every document notification's path after the skip test (steps 6 to 8).
    void rebuildAfter(int category, int kind, bool keepSelection, bool rebuild);

    TL_WebVorlLayerList m_layerList;
    ShellList m_shellList{m_layerList};
    AS_CellIteratorObservable* m_cellIteratorObservable = nullptr;
    SPO_SettingsMgr* m_settingsMgr = nullptr;
    bool m_soundPlayback = true;
    bool m_soundScrubbing = true;
    bool m_playbackPending = false;
    bool m_scrubbing = false;
    MMX_SoundPlayer* m_playbackPlayer = nullptr;
    MMX_SoundPlayer* m_scrubPlayer = nullptr;
    // Owned here while playback is pending; from the first frame on, the
    // playback player owns it.
    MMX_FrameTrackDataIterator* m_frameTrack = nullptr;
    int m_repaints = 0;
};
