/*
 * Plays the current project's frame range by moving the global cell iterator, and steps through it
 * by hand. Two timers take turns through m_phase: at 2 the frame timer may show m_nextFrame, which
 * leaves the phase at 1; then the idle timer picks the following frame and sets it back to 2. A
 * frame that takes long to show therefore delays the next one and never overlaps it. The clock
 * serves the measured rate and, with frame skipping on, the choice of the next frame. The menu
 * handlers change the flags and rates that these steps read, and the update handlers show them in
 * the menus.
 */
#include "views/playback/CInteractivePlaybackControl.h"

#include "app/shell/MainApplication.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "motion/SPO_Settings.h"

#include <QTimer>

namespace {

const char* const kGroup = "InteractivePlayback";

} // namespace

CInteractivePlaybackControl::CInteractivePlaybackControl(MainApplication* application, SPO_SettingsMgr* settings)
    : QObject(application), m_application(application), m_settings(settings)
{
    setObjectName("InteractivePlaybackControl");
    m_frameTimer = new QTimer(this);
    m_idleTimer = new QTimer(this);
    // An interval of 0 makes the timer fire whenever the event loop has handled its pending
    // events.
    m_idleTimer->setInterval(0);
    connect(m_frameTimer, &QTimer::timeout, this, &CInteractivePlaybackControl::OnTimeOut);
    connect(m_idleTimer, &QTimer::timeout, this, &CInteractivePlaybackControl::OnIdle);
    m_clock = std::make_unique<VZ_ElapsedTimerClock>();

    // The timer interval is 1000 / rate: a stored rate of 0 or less would
    // divide by zero, so the project's rate stands in for it.
    m_chosenRate = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String("frameRate"), projectRate());
    if (m_chosenRate <= 0)
        m_chosenRate = projectRate();
    m_speed = m_chosenRate;
    // The default only has to be nonzero: without a stored preference the project's rate is used.
    m_useProjectRate = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String("useASFPS"), 12) != 0;

    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);
}

CInteractivePlaybackControl::~CInteractivePlaybackControl()
{
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String("frameRate"), m_chosenRate);
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String("useASFPS"), m_useProjectRate ? 1 : 0);
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
}

// A null clock is ignored, so m_clock stays valid; the timing code uses it without a test.
void CInteractivePlaybackControl::SetClock(std::unique_ptr<VZ_PlaybackClock> clock)
{
    if (clock)
        m_clock = std::move(clock);
}

// ---------------------------------------------------------------- helpers

bool CInteractivePlaybackControl::hasProject() const
{
    return m_settings && m_settings->GetPlaybackSettings() && m_settings->GetPlaybackSettings()->GetProject();
}

// Without a project the rate is 24, so callers get a usable divisor even before a project is
// loaded.
int CInteractivePlaybackControl::projectRate() const
{
    return hasProject() ? m_settings->GetPlaybackSettings()->GetProject()->GetFrameRate() : 24;
}

int CInteractivePlaybackControl::rangeStart() const
{
    return m_settings ? m_settings->GetPlaybackStartFrame() : 0;
}

int CInteractivePlaybackControl::rangeEnd() const
{
    return m_settings ? m_settings->GetPlaybackEndFrame() : 0;
}

void CInteractivePlaybackControl::TellApplicationStart()
{
    if (m_application)
        m_application->OnInteractivePlaybackStart();
}

void CInteractivePlaybackControl::TellApplicationStop()
{
    if (m_application)
        m_application->OnInteractivePlaybackStop();
}

// Passes itself as the sender, since this object is also an observer of the same iterator.
void CInteractivePlaybackControl::notifyMoved(int kind)
{
    AS_CellIteratorObserverData data(static_cast<AS_CellIteratorObserverData::State>(kind));
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(this, data);
}

// The frame is set before the selection, which is taken from the current position. A selection of
// whole levels is left alone, because it does not depend on the frame.
void CInteractivePlaybackControl::stepTo(int frame)
{
    AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
    if (!AS_GlobalCellIteratorObservable.IsWholeLevelsSelection())
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
    notifyMoved(AS_CellIteratorObserverData::SelectionChanged);
    notifyMoved(AS_CellIteratorObserverData::PlaybackStep);
}

// ---------------------------------------------------------------- clock

int CInteractivePlaybackControl::GetNextFrame() const
{
    if (!m_skipFrames)
        return m_baseFrame;
    const double elapsed = static_cast<double>(m_clock->Elapsed());
    // Adding 0.5 rounds to the nearest frame. From base frame 10 at speed 24, 500 ms give 12
    // frames and so frame 22; 30 ms are 0.72 of a frame and already give frame 11.
    return m_baseFrame + static_cast<int>(elapsed / 1000.0 * m_speed + 0.5);
}

// Makes the iterator's current frame the zero point of the clock, so the frame has to be set
// before this is called. m_lastMeasure is read again after the restart; an older reading could
// exceed the new ones and give a negative time span.
void CInteractivePlaybackControl::SnapshotTime()
{
    m_clock->Restart();
    m_lastMeasure = m_clock->Elapsed();
    m_baseFrame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
}

// Ignores a rate of 0 or less, which cannot serve as a divisor. When nothing is playing, the speed
// is only noted and no timer starts.
void CInteractivePlaybackControl::ChangeSpeed(int rate)
{
    if (rate <= 0)
        return;
    if (m_playing)
        m_frameTimer->start(1000 / rate);
    m_speed = rate;
    // Starting the count anew keeps time already played from being converted at the new rate.
    // After 1000 ms at 12, frame 12 is due; counted at 24 from the same base it would jump to
    // frame 24.
    SnapshotTime();
}

// ---------------------------------------------------------------- play and stop

void CInteractivePlaybackControl::OnPlay()
{
    UT_SimpleCacheMgr::Instance()->ClearCache();
    // The project's rate may have changed since the last playback, so it is read again at each
    // start.
    if (m_useProjectRate)
        m_chosenRate = projectRate();
    const int rate = m_chosenRate > 0 ? m_chosenRate : projectRate();
    m_playing = true;
    TellApplicationStart();

    const int current = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // With a range of 1 to 24, starting at frame 24 or outside the range begins at 1, while
    // starting at 5 begins at 5.
    m_nextFrame = (current >= rangeEnd() || current < rangeStart()) ? rangeStart() : current;

    // Integer division gives whole milliseconds: 41 for a rate of 24, 33 for 30.
    m_frameTimer->start(1000 / rate);
    m_idleTimer->start(0);
    m_speed = rate;
    AS_GlobalCellIteratorObservable.SetCurrentFrame(m_nextFrame);
    // Comes after SetCurrentFrame, so that the clock counts from the frame playback starts on.
    SnapshotTime();
}

void CInteractivePlaybackControl::OnUpdatePlay(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::PlayAvailable) && !m_playing &&
                        rangeUsable());
}

void CInteractivePlaybackControl::OnStop()
{
    // Cleared before the notices go out: an iterator update that arrives meanwhile then returns
    // early in OnUpdateCellIterator, and the application is not told twice.
    m_playing = false;
    m_autoLoop = false;
    m_frameTimer->stop();
    m_idleTimer->stop();
    // Phase 2 lets the first timeout of the next playback show its start frame.
    m_phase = 2;
    if (!AS_GlobalCellIteratorObservable.IsWholeLevelsSelection())
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
    notifyMoved(AS_CellIteratorObserverData::SelectionChanged);
    notifyMoved(AS_CellIteratorObserverData::PlaybackStopped);
    TellApplicationStop();
}

void CInteractivePlaybackControl::OnUpdateStop(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(m_playing);
}

void CInteractivePlaybackControl::OnPlayStop()
{
    if (m_playing)
        OnStop();
    else
        OnPlay();
}

void CInteractivePlaybackControl::OnUpdatePlayStop(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // During an auto loop this entry stays a disabled Play, because OnUpdatePlay disables it while
    // playing; the auto loop entry offers Stop instead.
    if (!m_playing || m_autoLoop) {
        OnUpdatePlay(cmd);
        cmd->SetText(UT_String(tr("Pla&y")));
    } else {
        cmd->SetCheck(true, false);
        cmd->SetText(UT_String(tr("S&top")));
    }
}

// ---------------------------------------------------------------- timers

void CInteractivePlaybackControl::OnTimeOut()
{
    // The timer may fire before the idle step has chosen the next frame. Such a tick is dropped,
    // so slow drawing lowers the rate and does not queue up frames.
    if (m_phase != 2)
        return;
    // Phase 0 closes both handlers while the observers work, in case one of them runs the event
    // loop.
    m_phase = 0;
    // The rate is measured on frame numbers divisible by n, with the shorter interval for slow
    // projects. With n = 10, a span of 400 ms gives 25 frames per second; a span of zero gives 0.
    const int n = projectRate() < 13 ? 4 : 10;
    if (m_nextFrame % n == 0) {
        const long long now = m_clock->Elapsed();
        const double seconds = static_cast<double>(now - m_lastMeasure) / 1000.0;
        m_measuredRate = seconds > 0.0 ? static_cast<float>(n / seconds) : 0.f;
        m_lastMeasure = now;
    }
    UT_SimpleCacheMgr::Instance()->ClearCache();
    AS_GlobalCellIteratorObservable.SetCurrentFrame(m_nextFrame);
    notifyMoved(AS_CellIteratorObserverData::PlaybackTick);
    m_phase = 1;
}

void CInteractivePlaybackControl::OnIdle()
{
    if (!m_playing || m_phase != 1)
        return;
    int candidate = m_skipFrames ? GetNextFrame() : m_nextFrame + 1;
    // With a range of 1 to 24 and frame 24 shown, the candidate is 25: looping turns it into 1,
    // otherwise playback stops.
    const bool carryOn = (candidate <= rangeEnd() || m_loop || m_autoLoop) && rangeUsable();
    if (carryOn) {
        if (candidate > rangeEnd() && (m_loop || m_autoLoop)) {
            candidate = rangeStart();
            // The clock counts from the frame shown now, the range's last.
            SnapshotTime();
        }
        m_nextFrame = candidate;
    } else {
        OnStop();
    }
    m_phase = 2;
}

// ---------------------------------------------------------------- stepping

void CInteractivePlaybackControl::updateStepping(GUT_CmdUI* cmd) const
{
    if (cmd)
        cmd->SetEnabled(!m_playing && rangeUsable());
}

void CInteractivePlaybackControl::OnNextFrame()
{
    // The upper limit also pulls back a cursor beyond the range: with an end of 24, both frame 24
    // and frame 40 lead to 24.
    stepTo(std::min(AS_GlobalCellIteratorObservable.GetCurrentFrame() + 1, rangeEnd()));
}

void CInteractivePlaybackControl::OnUpdateNextFrame(GUT_CmdUI* cmd)
{
    updateStepping(cmd);
}

void CInteractivePlaybackControl::OnGoToEnd()
{
    stepTo(rangeEnd());
}

void CInteractivePlaybackControl::OnUpdateGoToEnd(GUT_CmdUI* cmd)
{
    updateStepping(cmd);
}

void CInteractivePlaybackControl::OnPrevFrame()
{
    // Only the lower limit applies here, so from frame 40 with an end of 24 the step goes to 39.
    stepTo(std::max(AS_GlobalCellIteratorObservable.GetCurrentFrame() - 1, rangeStart()));
}

void CInteractivePlaybackControl::OnUpdatePrevFrame(GUT_CmdUI* cmd)
{
    updateStepping(cmd);
}

void CInteractivePlaybackControl::OnGoToStart()
{
    stepTo(rangeStart());
}

void CInteractivePlaybackControl::OnUpdateGoToStart(GUT_CmdUI* cmd)
{
    updateStepping(cmd);
}

void CInteractivePlaybackControl::OnLoop()
{
    m_loop = !m_loop;
}

void CInteractivePlaybackControl::OnUpdateLoop(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetCheck(m_loop || m_autoLoop, true);
}

// ---------------------------------------------------------------- rates

void CInteractivePlaybackControl::chooseRate(int rate)
{
    // Dropping the project's rate keeps OnPlay from overwriting the chosen one at the next start.
    m_useProjectRate = false;
    m_chosenRate = rate;
    ChangeSpeed(rate);
}

void CInteractivePlaybackControl::updateRate(GUT_CmdUI* cmd, int rate) const
{
    if (cmd)
        cmd->SetCheck(!m_useProjectRate && m_chosenRate == rate, true);
}

void CInteractivePlaybackControl::On1FPS() { chooseRate(1); }
void CInteractivePlaybackControl::On2FPS() { chooseRate(2); }
void CInteractivePlaybackControl::On6FPS() { chooseRate(6); }
void CInteractivePlaybackControl::On12FPS() { chooseRate(12); }
void CInteractivePlaybackControl::On24FPS() { chooseRate(24); }
void CInteractivePlaybackControl::On30FPS() { chooseRate(30); }
void CInteractivePlaybackControl::OnUpdate1FPS(GUT_CmdUI* cmd) { updateRate(cmd, 1); }
void CInteractivePlaybackControl::OnUpdate2FPS(GUT_CmdUI* cmd) { updateRate(cmd, 2); }
void CInteractivePlaybackControl::OnUpdate6FPS(GUT_CmdUI* cmd) { updateRate(cmd, 6); }
void CInteractivePlaybackControl::OnUpdate12FPS(GUT_CmdUI* cmd) { updateRate(cmd, 12); }
void CInteractivePlaybackControl::OnUpdate24FPS(GUT_CmdUI* cmd) { updateRate(cmd, 24); }
void CInteractivePlaybackControl::OnUpdate30FPS(GUT_CmdUI* cmd) { updateRate(cmd, 30); }

void CInteractivePlaybackControl::OnCurrentFPS()
{
    // Set even without a project; OnPlay then looks up the rate when playback starts.
    m_useProjectRate = true;
    if (hasProject()) {
        m_chosenRate = projectRate();
        ChangeSpeed(m_chosenRate);
    }
}

void CInteractivePlaybackControl::OnUpdateCurrentFPS(GUT_CmdUI* cmd)
{
    if (cmd && hasProject())
        cmd->SetCheck(m_useProjectRate, true);
}

void CInteractivePlaybackControl::OnUpdateSkipFrame(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(true);
    cmd->SetCheck(m_skipFrames, true);
}

void CInteractivePlaybackControl::OnSkipFrame()
{
    // The clock is not restarted, so when this is switched on during playback the next frame is
    // counted from the last SnapshotTime.
    m_skipFrames = !m_skipFrames;
}

void CInteractivePlaybackControl::OnAutoLoopingPlay()
{
    // When something is already playing, OnPlayStop goes to OnStop, which clears the flag again.
    // The same command thus starts and ends the loop.
    m_autoLoop = true;
    OnPlayStop();
}

void CInteractivePlaybackControl::OnUpdateAutoLoopingPlay(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    if (m_autoLoop) {
        cmd->SetCheck(true, false);
        cmd->SetText(UT_String(tr("S&top")));
    } else if (m_playing) {
        cmd->SetEnabled(false);
        cmd->SetCheck(false, false);
        cmd->SetText(UT_String(tr("Loop")));
    } else {
        OnUpdatePlayStop(cmd);
        // The text is set last because OnUpdatePlayStop, called for the enabled state, has just
        // written Play into it.
        cmd->SetText(UT_String(tr("Loop")));
    }
}

// ---------------------------------------------------------------- observer

void CInteractivePlaybackControl::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    // Someone else moved the cursor (a click in the exposure sheet): stop at
    // once, without telling the others again.
    if (!m_playing)
        return;
    // Only the timers, the phase and the application are dealt with here. Calling OnStop would
    // also change the selection that the other party has just made and send new notices.
    m_playing = false;
    m_frameTimer->stop();
    m_idleTimer->stop();
    m_phase = 2;
    TellApplicationStop();
}
