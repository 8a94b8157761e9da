/*
 * Binds the timeline panel to a project and routes changes between the two. ConnectToDataSet
 * registers this object with three sources, the scene notifications, the global cell iterator and
 * the settings, and later changes arrive through the OnUpdate methods. Setters update the panel
 * first and write outward only when the shared value differs, which ends the echo between both
 * sides. Document changes pass through the layer list, then a rebuild where needed, then the scrub
 * sound. Playback sound runs in two stages: OnPlayForward prepares a track, and the first
 * FrameChange turns it into a running player.
 */
#include "timeline/document/TL_WebVorlTimeline.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <exception>

namespace {
using D = AS_DopeSheetUpdateData;

// The list's own reaction to a scene switch (its waveforms), where the list has one.
template <class List>
void ListSceneModeSwitch(List& list)
{
    // The requires test depends on List, so for a list without the method the call is discarded
    // instead of failing to compile; that is why this is a template.
    if constexpr (requires { list.OnSceneModeSwitch(); })
        list.OnSceneModeSwitch();
}
} // namespace

TL_WebVorlTimeline::TL_WebVorlTimeline(TL_SplitterWindowImplementation* implementation)
    : TL_Timeline(implementation)
{
    // The payloads the three views take, in the order their receivers declare them.
    TL_DDDragObjectTypes types;
    const DD_DragObjectType* accepted[] = {
        DD_DragBitmapLevelDescriptor::s_pObjectType,   DD_DragVectorLevelDescriptor::s_pObjectType,
        DD_DragCameraLevelDescriptor::s_pObjectType,   DD_DragPegLevelDescriptor::s_pObjectType,
        DD_DragEffectLevelDescriptor::s_pObjectType,   DD_DragParamGroupLevelDescriptor::s_pObjectType,
        DD_DragSoundLevelDescriptor::s_pObjectType,    DD_DragMediaLinkLevelDescriptor::s_pObjectType,
        DD_DragTemplateFileDescriptor::s_pObjectType,  DD_DragSoundFileDescriptor::s_pObjectType,
        DD_DragImageFileDescriptor::s_pObjectType,     DD_DragMovieFileDescriptor::s_pObjectType,
        DD_DragExternalFileDescriptor::s_pObjectType,  DD_DragLevelDescriptorList::s_pObjectType,
    };
    for (const DD_DragObjectType* type : accepted)
        types.AddObjectType(*type);
    GetLayersView().SetDragObjectTypes(types);
    GetTracksView().SetDragObjectTypes(types);
    GetExtraTracksView().SetDragObjectTypes(types);
    SetLayerList(&m_layerList);
}

TL_WebVorlTimeline::~TL_WebVorlTimeline()
{
    // Once playback has begun, this player owns m_frameTrack, so the track is deleted below only
    // while it is still pending; doing both would free it twice.
    delete m_playbackPlayer;
    // A track still waiting for its first frame has no player to own it.
    if (m_playbackPending)
        delete m_frameTrack;
    delete m_scrubPlayer;
    // The panel lets go of the list before the list goes.
    SetLayerList(nullptr);
}

// ---- connection ----

void TL_WebVorlTimeline::ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* observable,
                                          SPO_SettingsMgr* settings)
{
    CAnimationSetObj* previous = m_layerList.GetAnimationSet();
    // A second call with the same project changes nothing, not even the observable or the
    // settings; this also covers null after null.
    if (project == previous)
        return;
    if (project) {
        // Straight from one project to another: off the old channels first, or
        // every cursor notification would reach this timeline twice.
        if (previous) {
            previous->GetDopeSheetNotifProxy()->RemoveObserver(this);
            AS_GlobalCellIteratorObservable.RemoveObserver(this);
        }
        project->GetDopeSheetNotifProxy()->AddObserver(this);
        AS_GlobalCellIteratorObservable.AddObserver(this);
        SetVisible(true);
    } else if (previous) {
        previous->GetDopeSheetNotifProxy()->RemoveObserver(this);
        AS_GlobalCellIteratorObservable.RemoveObserver(this);
        SetVisible(false);
    }
    m_cellIteratorObservable = observable;
    // The old settings are left before the pointer is replaced, as afterwards nothing here could
    // reach them to unregister.
    if (m_settingsMgr)
        m_settingsMgr->RemoveObserver(this);
    m_settingsMgr = settings;
    if (settings) {
        settings->AddObserver(this);
        // The panel catches up with values that already hold outside. Frame and free flag equal
        // their sources, so the setters stop at their comparisons and send nothing back.
        SetCurrentFrame(AS_GlobalCellIteratorObservable.GetCurrentFrame(), true);
        SetPlaybackFreeRange(settings->IsPlaybackFreeRange(), true);
        AdjustPlaybackRange(true);
    }
    m_layerList.ConnectToDataSet(project, observable, settings);
    SetLayerList(&m_layerList);
    scrollViewsToTop();
    repaint();
}

void TL_WebVorlTimeline::repaint()
{
    ++m_repaints;
    Update();
}

void TL_WebVorlTimeline::scrollViewsToTop()
{
    GetLayersView().SetYScrollPosition(0, false);
    GetTracksView().SetYScrollPosition(0, false);
    GetExtraTracksView().SetYScrollPosition(0, false);
}

// ---- playback range ----

void TL_WebVorlTimeline::SetPlaybackStartFrame(int frame, bool notify)
{
    TL_Timeline::SetPlaybackStartFrame(frame, notify);
    // When the value came from OnUpdateSPSettings it already equals the settings, so the write and
    // the notification are skipped; without this test each change would be sent out again. The end
    // frame and the free flag follow the same pattern.
    if (m_settingsMgr && m_settingsMgr->GetPlaybackStartFrame() != frame) {
        m_settingsMgr->SetPlaybackStartFrame(frame);
        m_settingsMgr->UpdateAllObserver(this, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackStartFrame));
    }
}

void TL_WebVorlTimeline::SetPlaybackEndFrame(int frame, bool notify)
{
    TL_Timeline::SetPlaybackEndFrame(frame, notify);
    if (m_settingsMgr && m_settingsMgr->GetPlaybackEndFrame() != frame) {
        m_settingsMgr->SetPlaybackEndFrame(frame);
        m_settingsMgr->UpdateAllObserver(this, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackEndFrame));
    }
}

void TL_WebVorlTimeline::SetPlaybackFreeRange(bool free, bool notify)
{
    TL_Timeline::SetPlaybackFreeRange(free, notify);
    if (m_settingsMgr && m_settingsMgr->IsPlaybackFreeRange() != free) {
        m_settingsMgr->SetPlaybackFreeRange(free);
        m_settingsMgr->UpdateAllObserver(this, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackFreeRange));
    }
}

void TL_WebVorlTimeline::AdjustPlaybackRange(bool notify)
{
    if (!m_settingsMgr)
        return;
    // The settings hold these values already: nothing is written back.
    SetPlaybackStartFrame(m_settingsMgr->GetPlaybackStartFrame(), false);
    SetPlaybackEndFrame(m_settingsMgr->GetPlaybackEndFrame(), notify);
}

void TL_WebVorlTimeline::OnUpdateSPSettings(const SPO_SettingsUpdateData& data)
{
    if (!m_settingsMgr)
        return;
    // The free flag made elsewhere is not followed: the ruler keeps its own display.
    if (data.m_kind == SPO_SettingsUpdateData::PlaybackStartFrame)
        SetPlaybackStartFrame(m_settingsMgr->GetPlaybackStartFrame(), true);
    else if (data.m_kind == SPO_SettingsUpdateData::PlaybackEndFrame)
        SetPlaybackEndFrame(m_settingsMgr->GetPlaybackEndFrame(), true);
}

// ---- current frame ----

void TL_WebVorlTimeline::SetCurrentFrame(int frame, bool notify)
{
    TL_Timeline::SetCurrentFrame(frame, notify);
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    // The shared cursor decides whether the move is new. A frame that came from it matches and
    // stops here, which keeps OnUpdateCellIterator from starting a loop.
    if (frame == cursor.GetCurrentFrame())
        return;
    cursor.SetCurrentFrame(frame);
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::FrameMoved);
    // An empty selection and one of whole levels are left as they are, and observers are then told
    // of a plain frame move.
    if (!cursor.IsEmptySelection() && !cursor.IsWholeLevelsSelection()) {
        // A cell selection moves with the frame.
        cursor.SetSelectionToCurrentPos();
        data.m_state = AS_CellIteratorObserverData::SelectionChanged;
    }
    data.m_value = -1;
    cursor.UpdateAllObserver(this, data);
    // This panel is the sender and does not hear its own notification, so the sound has to be
    // moved on from here.
    FrameChange();
}

void TL_WebVorlTimeline::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // The layer list itself caused this change: the marker follows, but FrameChange is left out,
    // so no sound starts or moves.
    if (m_layerList.IsNotifyingCellIterator()) {
        SetCurrentFrame(frame, false);
        return;
    }
    switch (data.m_state) {
    // These states move marker and sound. The cursor already holds the frame, so SetCurrentFrame
    // returns before its own FrameChange and the call after it is the one that counts.
    case AS_CellIteratorObserverData::FrameMoved:
    case AS_CellIteratorObserverData::SelectionChanged:
    case AS_CellIteratorObserverData::SceneReset:
    case AS_CellIteratorObserverData::PlaybackStep:
    case AS_CellIteratorObserverData::PlaybackStopped:
        SetCurrentFrame(frame, false);
        FrameChange();
        break;
    case AS_CellIteratorObserverData::PlaybackTick:
        // The marker does not follow every tick; the next other notification catches up.
        FrameChange();
        break;
    default:
        break;
    }
}

// ---- document changes ----

void TL_WebVorlTimeline::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    const int g = data.m_category;
    const int k = data.m_kind;
    if (k == D::CurrentSceneChanging)
        return;
    m_layerList.OnUpdateDopeSheet(data);
    if (!GetTracksView().IsPlaybackRangeFree())
        AdjustPlaybackRange(true);

    // keep asks for the selection to survive, rebuild for the rows to be made anew. A new current
    // scene sets only rebuild; a removed scene sets both.
    bool keep = false;
    bool rebuild = false;
    switch (g) {
    case D::SceneCategory:
        if (k == D::CurrentSceneChanged) {
            rebuild = true;
        } else if (k == D::SceneRemoving) {
            CAnimationSetObj* project = m_layerList.GetAnimationSet();
            CDopeSheetObj* current = project ? project->GetCurrentDopeSheet() : nullptr;
            // Removing another scene leaves this panel's rows valid; removing the current one has
            // to clear them.
            keep = data.m_scene != current;
        } else if (k == D::SceneRemoved) {
            keep = true;
            rebuild = true;
        } else {
            keep = true;
        }
        break;
    case D::LevelCategory:
        keep = k == D::LevelRemovedRefresh;
        break;
    case D::TimingCategory:
        keep = k == D::CellNoteChanged;
        break;
    case D::DrawingLevelCategory:
    case D::CompositionOrderCategory:
    case D::ScenePlanningCategory:
    case D::AnimSettingsCategory:
    case D::PreferencesCategory:
    case D::EffectCategory:
        keep = true;
        break;
    default:
        break;
    }

    // Level-list removals alone, colour-transform values and the functions
    // of pegs and cameras change no row: at most a repaint.
    constexpr int kFurtherScenePlanningChange = 34;
    // LevelsRemoved is tested by kind alone, whatever the category, while the other kinds count
    // only together with theirs. A moved spline point still repaints.
    const bool skip = k == D::LevelsRemoved || (g == D::EffectCategory && k == D::ColorTransformChanged) ||
                      (g == D::ScenePlanningCategory &&
                       (k == D::CameraFOVChanged || k == D::SplinePointChanged || k == kFurtherScenePlanningChange));
    if (skip) {
        if (g == D::ScenePlanningCategory && k == D::SplinePointChanged)
            repaint();
    } else {
        rebuildAfter(g, k, keep, rebuild);
    }

    // The changes that can change the scene's sound.
    if (g == D::SceneCategory ||
        (g == D::LevelCategory && (k == D::LevelRemovedRefresh || k == D::LevelDisplayChanged ||
                                   k == D::LevelsAdded || k == D::LevelsCreated)) ||
        (g == D::TimingCategory && (k == D::TimingChanged || k == D::CellsRemoved)) || g == D::AnimSettingsCategory)
        InvalidateScrubPlayer(true);
    // The marker is set to the cursor's frame again after the rebuild. Both frames agree, so
    // nothing is sent and no sound is triggered from here.
    SetCurrentFrame(AS_GlobalCellIteratorObservable.GetCurrentFrame(), false);
}

// Three scene cases show the paths. A new current scene empties the list, drops selection and solo
// mode, and fills it again without keep. Removing the current scene empties it and stops there.
// After a scene was removed, the rows are marked and updated with the selection kept. Changes of
// other categories, apart from the level kinds below, reach just SetLayerList and the repaint.
void TL_WebVorlTimeline::rebuildAfter(int g, int k, bool keep, bool rebuild)
{
    if (g == D::SceneCategory && !keep) {
        m_layerList.ClearInternalLayers();
        m_layerList.SetSelection(TL_Selection());
        m_layerList.SetSoloMode(false);
        m_layerList.MarkForUpdate(false);
    }
    if (rebuild) {
        // Emptying the list first would drop the selection a kept rebuild
        // restores by element: a kept rebuild remakes the rows in place.
        if (keep)
            m_layerList.MarkForUpdate(true);
        else
            m_layerList.ClearInternalLayers();
        m_layerList.Update(keep);
    }
    if (g == D::LevelCategory && (k == D::LevelRemovedRefresh || k == D::LevelsAdded || k == D::LevelsCreated))
        m_layerList.Update(keep);
    SetLayerList(&m_layerList);
    if (k == D::CurrentSceneChanged || k == D::SceneRemoving || k == D::SceneRemoved)
        scrollViewsToTop();
    repaint();
}

void TL_WebVorlTimeline::OnSceneModeSwitch()
{
    CAnimationSetObj* project = m_layerList.GetAnimationSet();
    D data;
    data.m_category = D::SceneCategory;
    data.m_kind = D::CurrentSceneChanged;
    data.m_scene = project ? project->GetCurrentDopeSheet() : nullptr;
    // The switch is played as a change of the current scene, so it takes the whole path: rows
    // emptied and rebuilt, views scrolled to the top, scrub player made anew. The list's own
    // reaction follows on the new rows.
    OnUpdateDopeSheetObj(data);
    ListSceneModeSwitch(m_layerList);
}

void TL_WebVorlTimeline::SetSPToolManager(SP_ScenePlanningToolManager* manager)
{
    m_layerList.SetSPToolManager(manager);
}

void TL_WebVorlTimeline::SetSPToolManager(SP_ScenePlanningToolManagerInterface* manager)
{
    SetSPToolManager(dynamic_cast<SP_ScenePlanningToolManager*>(manager));
}

// ---- sound ----

int TL_WebVorlTimeline::GetFrameRate() const
{
    CAnimationSetObj* project = m_layerList.GetAnimationSet();
    // Without a bound project the global one gives the rate; with neither, the result is 1.
    if (!project)
        project = CAnimationSetObj::s_pAS;
    return project ? project->GetFrameRate() : 1;
}

void TL_WebVorlTimeline::buildSceneSound(AS_SoundCol& column) const
{
    // A copy of the global cursor does the iteration, so the user's current frame and selection
    // are not disturbed.
    AS_CellIterator all(AS_GlobalCellIteratorObservable);
    all.BeginVisibleFullIteration(true);
    MMX_SoundTrackExporter::BuildSoundTrackForOneScene(all, 0, column);
}

void TL_WebVorlTimeline::OnPlayForward()
{
    // A player left from an earlier start would sound over the new one.
    OnStopPlayback();
    if (!m_soundPlayback)
        return;
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    // Declared outside the try so that the handler can delete it when AddBuffers throws; a null
    // pointer is harmless there.
    MMX_FrameTrackDataIterator* track = nullptr;
    try {
        AS_SoundCol column;
        buildSceneSound(column);
        if (column.empty() || !manager)
            return;
        track = manager->CreateFrameTrackDataIterator(MMX_SoundPlayer::kSampleRate, MMX_SoundPlayer::kBits,
                                                      MMX_SoundPlayer::kChannels, GetFrameRate());
        if (!track)
            return;
        track->AddBuffers(column);
    } catch (const std::exception&) {
        delete track;
        return;
    }
    m_frameTrack = track;
    m_playbackPending = true;
}

void TL_WebVorlTimeline::FrameChange()
{
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    if (m_playbackPending) {
        // Cleared before the player is made, so a failed creation is not tried again at the next
        // frame.
        m_playbackPending = false;
        MMX_FrameTrackDataIterator* track = m_frameTrack;
        // The player takes the track in every case.
        m_playbackPlayer = MMX_SoundPlayer::CreateSoundPlayer(track);
        if (!m_playbackPlayer) {
            // The pointer is dropped, not deleted, because the track was handed over even though
            // no player came back.
            m_frameTrack = nullptr;
            return;
        }
        // The track is placed on the frame before Play. A negative frame counts as 0, since the
        // unsigned conversion would turn -1 into a huge number.
        track->TriggerFrame(static_cast<unsigned long>(frame < 0 ? 0 : frame));
        m_playbackPlayer->Play();
    } else if (m_playbackPlayer) {
        if (m_frameTrack)
            m_frameTrack->TriggerFrame(static_cast<unsigned long>(frame < 0 ? 0 : frame));
    } else if (m_scrubPlayer && m_scrubbing) {
        m_scrubPlayer->DoFrameMode(frame, static_cast<float>(GetFrameRate()));
    }
}

void TL_WebVorlTimeline::OnStopPlayback()
{
    if (m_playbackPlayer) {
        delete m_playbackPlayer;
        m_playbackPlayer = nullptr;
        // The player has just deleted the track, so the pointer is only cleared.
        m_frameTrack = nullptr;
    }
    // Stopped before the first frame: the prepared track goes too, or the
    // next frame change (a click on the ruler) would start the sound.
    if (m_playbackPending) {
        m_playbackPending = false;
        delete m_frameTrack;
        m_frameTrack = nullptr;
    }
}

void TL_WebVorlTimeline::UpdateScrubPlayer()
{
    // A present player is kept, so repeated calls do no work; after a change of the sound
    // InvalidateScrubPlayer has to remove it first.
    if (m_scrubPlayer || !m_soundPlayback || !m_soundScrubbing)
        return;
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    if (!manager)
        return;
    try {
        AS_SoundCol column;
        buildSceneSound(column);
        if (column.empty())
            return;
        MMX_SoundTrackDataIterator* track = manager->CreateSoundTrackDataIterator(
            true, MMX_SoundPlayer::kSampleRate, MMX_SoundPlayer::kBits, MMX_SoundPlayer::kChannels, GetFrameRate());
        if (!track)
            return;
        // Until CreateSoundPlayer takes the track, it belongs to this function; the inner handler
        // frees it and passes the exception on.
        try {
            track->AddBuffers(column);
        } catch (...) {
            delete track;
            throw;
        }
        m_scrubPlayer = MMX_SoundPlayer::CreateSoundPlayer(track);
    } catch (const std::exception&) {
        m_scrubPlayer = nullptr;
    }
}

void TL_WebVorlTimeline::InvalidateScrubPlayer(bool rebuild)
{
    delete m_scrubPlayer;
    m_scrubPlayer = nullptr;
    if (rebuild)
        UpdateScrubPlayer();
}

void TL_WebVorlTimeline::StartDragCurrentFrame()
{
    if (!m_soundPlayback || !m_soundScrubbing)
        return;
    UpdateScrubPlayer();
    if (!m_scrubPlayer)
        return;
    // Set only when a player exists. The first DoFrameMode is called here because starting the
    // drag changes no frame, so FrameChange has not run for it.
    m_scrubbing = true;
    m_scrubPlayer->StartFrameMode();
    m_scrubPlayer->DoFrameMode(AS_GlobalCellIteratorObservable.GetCurrentFrame(), static_cast<float>(GetFrameRate()));
}

void TL_WebVorlTimeline::StopDragCurrentFrame()
{
    m_scrubbing = false;
    if (m_scrubPlayer)
        m_scrubPlayer->StopFrameMode();
}
