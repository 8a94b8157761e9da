#pragma once
// Scene-planning settings of one open project: the display switches of the
// scene-planning views and the playback range (the current scene's full
// range, or a free range chosen on the timeline). Nothing is stored: each
// project opens with the defaults. Whoever changes the playback range
// notifies the other observers (UpdateAllObserver with itself as sender).

#include "core/base/AS_DopeSheetId.h"
#include "document/project/OB_Observable.h"

#include <cstdint>

class CAnimationSetObj;

class SPO_SettingsUpdateData {
public:
    enum Kind : int32_t { PlaybackStartFrame = 6, PlaybackEndFrame = 7, PlaybackFreeRange = 8 };
    SPO_SettingsUpdateData() = default;
    explicit SPO_SettingsUpdateData(int32_t kind) : m_kind(kind) {}
    int32_t m_kind = PlaybackStartFrame;
};

class SPO_SettingsObserverInterface {
public:
    virtual ~SPO_SettingsObserverInterface() = default;
    virtual void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) = 0;
};

class SPO_Settings {
public:
    SPO_Settings(CAnimationSetObj* project, AS_DopeSheetId scene);
    virtual ~SPO_Settings();

    void SetPlaybackStartFrame(int frame) { m_startFrame = frame; }
    void SetPlaybackEndFrame(int frame) { m_endFrame = frame; }
    bool IsPlaybackFreeRange() const { return m_freeRange; }
    // The stored frames with the free range on, else the current scene's
    // first and last frames (0 without a current scene).
    int GetPlaybackStartFrame() const;
    int GetPlaybackEndFrame() const;
    // Stores the flag, then copies the current scene's full range into the
    // stored frames, so that a free range starts as the whole scene.
    void SetPlaybackFreeRange(bool on);

    CAnimationSetObj* GetProject() const { return m_project; }
    const AS_DopeSheetId& GetScene() const { return m_scene; }

private:
    void sceneRange(int& first, int& last) const;

    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    bool m_freeRange = false;
};

using SPO_SettingsObservable = OB_Observable<SPO_SettingsObserverInterface, const SPO_SettingsUpdateData,
                                             &SPO_SettingsObserverInterface::OnUpdateSPSettings>;

class SPO_SettingsMgr : public SPO_SettingsObservable {
public:
    explicit SPO_SettingsMgr(CAnimationSetObj* project);
    SPO_SettingsMgr(const SPO_SettingsMgr&) = delete;
    SPO_SettingsMgr& operator=(const SPO_SettingsMgr&) = delete;
    ~SPO_SettingsMgr() override;

    // Calls every observer but sender, in registration order.
    void UpdateAllObserver(SPO_SettingsObserverInterface* sender, const SPO_SettingsUpdateData& data) override;

    // The display switches only store; nobody is notified.
    bool DisplayAllPegs() const { return m_displayAllPegs; }
    void SetDisplayAllPegs(bool on) { m_displayAllPegs = on; }
    bool DisplayPegGhosts() const { return m_displayPegGhosts; }
    void SetDisplayPegGhosts(bool on) { m_displayPegGhosts = on; }
    bool DisplayPegTicks() const { return m_displayPegTicks; }
    void SetDisplayPegTicks(bool on) { m_displayPegTicks = on; }
    bool ShowElementArms() const { return m_showElementArms; }
    void SetShowElementArms(bool on) { m_showElementArms = on; }
    bool DisplayPivotPath() const { return m_displayPivotPath; }
    void SetDisplayPivotPath(bool on) { m_displayPivotPath = on; }
    bool DisableAllEffects() const { return m_disableAllEffects; }
    void SetDisableAllEffects(bool on) { m_disableAllEffects = on; }
    bool IsPegOnlyMode() const { return m_pegOnlyMode; }
    void SetPegOnlyMode(bool on) { m_pegOnlyMode = on; }

    // The playback range, forwarded to the owned settings (no notification).
    int GetPlaybackStartFrame() const { return m_playback->GetPlaybackStartFrame(); }
    void SetPlaybackStartFrame(int frame) { m_playback->SetPlaybackStartFrame(frame); }
    int GetPlaybackEndFrame() const { return m_playback->GetPlaybackEndFrame(); }
    void SetPlaybackEndFrame(int frame) { m_playback->SetPlaybackEndFrame(frame); }
    bool IsPlaybackFreeRange() const { return m_playback->IsPlaybackFreeRange(); }
    void SetPlaybackFreeRange(bool on) { m_playback->SetPlaybackFreeRange(on); }
    SPO_Settings* GetPlaybackSettings() const { return m_playback; }

private:
    bool m_displayAllPegs = false;
    bool m_displayPegGhosts = false;
    bool m_displayPegTicks = true;
    bool m_showElementArms = false;
    bool m_displayPivotPath = false;
    bool m_disableAllEffects = false;
    bool m_pegOnlyMode = false;
    SPO_Settings* m_playback;
};
