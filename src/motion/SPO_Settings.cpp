/*
 * Answers which frames playback covers. With the free range on these are the stored frames;
 * otherwise they are read afresh from the project's current scene at every call. The manager owns
 * one settings object and forwards range calls to it, while announcing a change is a separate call
 * to UpdateAllObserver.
 */
#include "motion/SPO_Settings.h"

#include "document/project/AS_CompositionOrder.h"
#include "motion/SP_SceneAccess.h"

SPO_Settings::SPO_Settings(CAnimationSetObj* project, AS_DopeSheetId scene) : m_project(project), m_scene(scene) {}

SPO_Settings::~SPO_Settings() = default;

void SPO_Settings::sceneRange(int& first, int& last) const
{
    // A missing project, scene or order leaves the range at 0 to 0.
    first = 0;
    last = 0;
    SP_SceneAccess& access = SP_SceneAccess::Get();
    CDopeSheetObj* scene = m_project ? access.GetCurrentDopeSheet(m_project) : nullptr;
    AS_SPCompositionOrder* order = scene ? access.GetSPCompositionOrder(scene) : nullptr;
    if (order)
        order->GetFrameRange(first, last);
}

int SPO_Settings::GetPlaybackStartFrame() const
{
    if (m_freeRange)
        return m_startFrame;
    int first = 0, last = 0;
    sceneRange(first, last);
    return first;
}

int SPO_Settings::GetPlaybackEndFrame() const
{
    if (m_freeRange)
        return m_endFrame;
    int first = 0, last = 0;
    sceneRange(first, last);
    return last;
}

void SPO_Settings::SetPlaybackFreeRange(bool on)
{
    // The frames are overwritten for on and off alike, even if the flag was already on, so custom
    // frames have to be set after this call.
    m_freeRange = on;
    int first = 0, last = 0;
    sceneRange(first, last);
    m_startFrame = first;
    m_endFrame = last;
}

SPO_SettingsMgr::SPO_SettingsMgr(CAnimationSetObj* project) : m_playback(new SPO_Settings(project, -1)) {}

SPO_SettingsMgr::~SPO_SettingsMgr() { delete m_playback; }

void SPO_SettingsMgr::UpdateAllObserver(SPO_SettingsObserverInterface* sender, const SPO_SettingsUpdateData& data)
{
    SPO_SettingsObservable::UpdateAllObserver(sender, data);
}
