// The interactive playback control on a driven clock: its edge cases, the
// notifications every view hears, skip frames against a slow view, the rate
// commands and their preferences, the update slots.
#include "ToolTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_Action.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "motion/SPO_Settings.h"
#include "views/playback/CInteractivePlaybackControl.h"

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// A clock that moves only when a test writes now. Elapsed counts from the last Restart, so with
// start 500 and now 900 it returns 400.
class DrivenClock : public VZ_PlaybackClock {
public:
    void Restart() override
    {
        start = now;
        // Counted so that a test can tell a restart from time that merely stood still.
        ++restarts;
    }
    long long Elapsed() const override { return now - start; }
    long long now = 0;
    long long start = 0;
    int restarts = 0;
};

// The control with the application hooks recorded.
class Playback : public CInteractivePlaybackControl {
public:
    // Puts a DrivenClock in place of the control's own clock, so playback time is whatever the
    // test sets.
    explicit Playback(SPO_SettingsMgr* settings) : CInteractivePlaybackControl(nullptr, settings)
    {
        auto owned = std::make_unique<DrivenClock>();
        // The raw pointer is taken before the move, because owned is null afterwards. The control
        // owns the clock, so this pointer lasts only as long as the control keeps it.
        clock = owned.get();
        SetClock(std::move(owned));
    }
    std::vector<std::string> app;
    DrivenClock* clock = nullptr;

protected:
    // Both hooks write to the same list, so a test checks the order and the number of calls
    // together.
    void TellApplicationStart() override { app.push_back("start"); }
    void TellApplicationStop() override { app.push_back("stop"); }
};

// A view following the cursor: what it heard and which frame it showed; a
// slow one lets the clock run while it draws.
class ViewRecorder : public AS_CellIteratorObserverInterface {
public:
    // Listens from construction to destruction. Where a test creates the view decides what it
    // hears: anything sent earlier is not in heard.
    ViewRecorder() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~ViewRecorder() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // The state is kept as a number, so the expected pairs below are numeric: 4 is
        // PlaybackTick and 0 is FrameMoved.
        heard.emplace_back(int(data.m_state), data.m_value);
        if (data.m_state == AS_CellIteratorObserverData::PlaybackTick) {
            shown.push_back(AS_GlobalCellIteratorObservable.GetCurrentFrame());
            // The clock moves inside the notification, so the control finds drawMs more on it when
            // the call returns, as it would after a drawing that blocks.
            if (clock)
                clock->now += drawMs;
        }
    }
    std::vector<std::pair<int, int>> heard;
    std::vector<int> shown;
    DrivenClock* clock = nullptr;
    long long drawMs = 0;
};

using Pairs = std::vector<std::pair<int, int>>;

// Gives each test a 24 frames per second project, the free range 0 to 23 and the cursor on frame
// 0. The cursor and the preferences are global, so they are reset here and not left to the
// previous test.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the test as well as after it, since a control reads its rate from these
        // preferences when it is built and an aborted run may have left some behind.
        PR_Preferences::DeleteUserPref(UT_String("InteractivePlayback"));
        m_project.project->SettingsChanged(24, 640, 480);
        settings = std::make_unique<SPO_SettingsMgr>(m_project.project.get());
        settings->SetPlaybackFreeRange(true);
        SetRange(0, 23);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
    }
    void TearDown() override { PR_Preferences::DeleteUserPref(UT_String("InteractivePlayback")); }
    void SetRange(int start, int end)
    {
        settings->SetPlaybackStartFrame(start);
        settings->SetPlaybackEndFrame(end);
    }
    static int Current() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }
    // One frame-timer period: a tick, then the idle pass.
    static void Cycle(Playback& p)
    {
        // The order matters: the tick shows the chosen frame and moves the phase to 1, the idle
        // pass chooses the next frame and moves it back to 2. The slots are called directly, so no
        // event loop has to run for the timers.
        p.OnTimeOut();
        p.OnIdle();
    }

    ToolProject m_project;
    // Declared after m_project, so it is destroyed first, while the project it was given still
    // exists.
    std::unique_ptr<SPO_SettingsMgr> settings;
};

TEST_F(PlaybackTest, PlayAtTheRangeEndStartsAtTheRangeStartWithBothTimers)
{
    Playback p(settings.get());
    SetRange(3, 9);
    // The cursor stands exactly on the range end. Starting there would show one frame and stop, so
    // play goes back to 3.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(9);
    ViewRecorder view;
    p.OnPlay();
    EXPECT_TRUE(p.InPlayback());
    EXPECT_EQ(p.NextFrame(), 3);
    EXPECT_EQ(Current(), 3);
    EXPECT_TRUE(p.FrameTimer()->isActive());
    EXPECT_EQ(p.FrameTimer()->interval(), 41); // 1000 / 24, rounded down
    EXPECT_TRUE(p.IdleTimer()->isActive());
    // Qt fires a timer with interval 0 whenever the event queue has been worked off, which makes
    // it an idle pass.
    EXPECT_EQ(p.IdleTimer()->interval(), 0);
    EXPECT_EQ(p.app, std::vector<std::string>{"start"});
    EXPECT_TRUE(view.heard.empty()) << "the start frame is set without notification";

    // Inside the range play starts where the cursor is; before it, at the start.
    p.OnStop();
    AS_GlobalCellIteratorObservable.SetCurrentFrame(5);
    p.OnPlay();
    EXPECT_EQ(p.NextFrame(), 5);
    p.OnStop();
    AS_GlobalCellIteratorObservable.SetCurrentFrame(1);
    p.OnPlay();
    EXPECT_EQ(p.NextFrame(), 3);
}

TEST_F(PlaybackTest, WithoutLoopPlaybackStopsAfterShowingTheRangeEnd)
{
    Playback p(settings.get());
    SetRange(0, 4);
    // One frame before the end, two cycles suffice: the first shows 3 and chooses 4, the second
    // shows 4 and its idle pass finds nothing left to choose.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(3);
    ViewRecorder view;
    p.OnPlay();
    Cycle(p);
    EXPECT_TRUE(p.InPlayback());
    Cycle(p);
    EXPECT_FALSE(p.InPlayback());
    EXPECT_EQ(view.shown, (std::vector<int>{3, 4}));
    // Two ticks, then the pair 2 and 6 that a stop sends. The end of the range must send the same
    // pair as OnStop.
    EXPECT_EQ(view.heard, (Pairs{{4, -1}, {4, -1}, {2, -1}, {6, -1}}));
    EXPECT_FALSE(p.FrameTimer()->isActive());
    EXPECT_FALSE(p.IdleTimer()->isActive());
    // Stopping leaves the phase at 2, the one in which a tick is accepted, so the next play can
    // show its first frame.
    EXPECT_EQ(p.Phase(), 2);
    EXPECT_EQ(p.app, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(PlaybackTest, LoopContinuesAtTheRangeStartAndRestartsTheClock)
{
    Playback p(settings.get());
    SetRange(2, 4);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(2);
    ViewRecorder view;
    p.OnLoop();
    p.OnPlay();
    // Read after OnPlay, so that restarts made by starting are not counted and only the wrap
    // remains.
    const int restarts = p.clock->restarts;
    // Five cycles over the three frames 2 to 4 pass the end once, which gives one wrap from 4 to 2
    // and one clock restart.
    for (int i = 0; i < 5; ++i)
        Cycle(p);
    EXPECT_TRUE(p.InPlayback());
    EXPECT_EQ(view.shown, (std::vector<int>{2, 3, 4, 2, 3}));
    EXPECT_EQ(p.clock->restarts, restarts + 1);
    p.OnStop();
    // OnLoop is a toggle: the second call switches looping off, so the part below depends on auto
    // loop alone.
    p.OnLoop();
    EXPECT_FALSE(p.IsLooping());

    // Auto loop loops too, and stopping ends it.
    p.OnAutoLoopingPlay();
    EXPECT_TRUE(p.IsAutoLooping());
    // The range has three frames, so wherever play starts, a fourth cycle is reached only if
    // playback wraps.
    for (int i = 0; i < 4; ++i)
        Cycle(p);
    EXPECT_TRUE(p.InPlayback());
    p.OnPlayStop();
    EXPECT_FALSE(p.InPlayback());
    EXPECT_FALSE(p.IsAutoLooping());
}

TEST_F(PlaybackTest, TicksArrivingOutOfPhaseAreDropped)
{
    Playback p(settings.get());
    ViewRecorder view;
    p.OnPlay();
    p.OnTimeOut();
    p.OnTimeOut(); // the frame is not yet chosen
    // The second tick would have shown frame 0 again. It is dropped because the phase is still 1
    // until an idle pass has run.
    EXPECT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(p.Phase(), 1);
    p.OnIdle();
    p.OnIdle(); // nothing shown since
    // If the second idle pass counted, the next frame would be 2 and frame 1 would never be shown.
    EXPECT_EQ(p.NextFrame(), 1);
    EXPECT_EQ(p.Phase(), 2);
}

TEST_F(PlaybackTest, ARateChosenWhileStoppedStartsNothing)
{
    Playback p(settings.get());
    AS_GlobalCellIteratorObservable.SetCurrentFrame(7);
    ViewRecorder view;
    // Choosing a fixed rate also gives up the project rate, even while stopped, but must leave the
    // cursor, the timers and the observers alone.
    p.On12FPS();
    EXPECT_FALSE(p.FrameTimer()->isActive());
    EXPECT_FALSE(p.InPlayback());
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(p.Speed(), 12);
    EXPECT_EQ(p.ChosenRate(), 12);
    EXPECT_FALSE(p.UsesProjectRate());
    EXPECT_TRUE(view.heard.empty());

    // The next play uses it; while playing a new rate restarts the timer.
    p.OnPlay();
    // 1000 / 12 is 83 ms and, further down, 1000 / 30 is 33 ms, both rounded down.
    EXPECT_EQ(p.FrameTimer()->interval(), 83);
    p.On30FPS();
    EXPECT_TRUE(p.FrameTimer()->isActive());
    EXPECT_EQ(p.FrameTimer()->interval(), 33);
}

TEST_F(PlaybackTest, AnOutsideCellChangeStopsWithoutNotifying)
{
    Playback p(settings.get());
    p.OnAutoLoopingPlay();
    Cycle(p);
    // Created after the cycle, so the tick of that cycle is not in heard and only what follows the
    // outside change is.
    ViewRecorder view;
    AS_CellIteratorObserverData click(AS_CellIteratorObserverData::FrameMoved);
    // Sent through the global observable and not by the control, as when something else moves the
    // cursor during playback.
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, click);
    EXPECT_FALSE(p.InPlayback());
    EXPECT_FALSE(p.FrameTimer()->isActive());
    EXPECT_FALSE(p.IdleTimer()->isActive());
    EXPECT_EQ(p.Phase(), 2);
    // The pair 2 and 6 of an ordinary stop is absent. Sending it from here would notify the views
    // again in the middle of someone else's notification.
    EXPECT_EQ(view.heard, (Pairs{{0, -1}})) << "only the outside notification";
    EXPECT_EQ(p.app, (std::vector<std::string>{"start", "stop"}));
    // Unlike OnPlayStop, this way of stopping leaves the auto loop flag set.
    EXPECT_TRUE(p.IsAutoLooping());
}

// The frame timer ticks at whole multiples of its interval; a tick that comes
// while the view still draws waits for it. Returns the time the range ended.
long long RunToTheEnd(Playback& p, ViewRecorder& view)
{
    // Read once, so playback must already have been started at its final rate.
    const long long interval = p.FrameTimer()->interval();
    long long tick = 0;
    // Ends the loop after 1000 rounds if the control never stops, so a broken control fails the
    // checks and does not hang the run.
    int guard = 0;
    while (p.InPlayback() && ++guard < 1000) {
        tick += interval;
        // Skips the ticks missed while drawing. With an interval of 41 and 60 ms of drawing, the
        // tick at 41 ends at 101, the one at 82 is missed and the next comes at 123. A slow view
        // thus gets a frame every 82 ms.
        while (tick < p.clock->now)
            tick += interval;
        p.clock->now = tick;
        p.OnTimeOut();
        p.OnIdle();
    }
    (void)view;
    return p.clock->now;
}

TEST_F(PlaybackTest, SkipFramesKeepsRealTimeWithASlowViewWithoutItEveryFrameShows)
{
    // The expected run for each mode: 24 frames at 24 per second take about 1000 ms in real time,
    // while showing all of them at 82 ms each takes nearly 2000 ms.
    struct Row {
        bool skip;
        long long minMs, maxMs;
        bool everyFrame;
    };
    for (const Row& row : {Row{true, 950, 1100, false}, Row{false, 1900, 2100, true}}) {
        SCOPED_TRACE(row.skip);
        // A new control for each row, because OnSkipFrame is a toggle and a control starts with
        // skipping off.
        Playback p(settings.get());
        SetRange(0, 23);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
        if (row.skip)
            p.OnSkipFrame();
        ViewRecorder view;
        // The view advances the control's own clock, so its drawing time counts as playback time.
        view.clock = p.clock;
        // Longer than the 41 ms frame interval, so the view cannot keep up.
        view.drawMs = 60;
        p.OnPlay();
        const long long ended = RunToTheEnd(p, view);
        EXPECT_FALSE(p.InPlayback());
        EXPECT_GE(ended, row.minMs);
        EXPECT_LE(ended, row.maxMs);
        ASSERT_FALSE(view.shown.empty());
        EXPECT_EQ(view.shown.front(), 0);
        // With skipping, frame 23 itself may be passed over, but no frame beyond the range may be
        // shown.
        EXPECT_LE(view.shown.back(), 23);
        // Strictly rising: a skip may leave frames out but never repeats one or goes back.
        for (size_t i = 1; i < view.shown.size(); ++i)
            EXPECT_GT(view.shown[i], view.shown[i - 1]);
        // At one tick every 82 ms about 12 frames fit into a second, so 18 leaves a margin and
        // still proves that frames were skipped.
        if (row.everyFrame)
            EXPECT_EQ(view.shown.size(), 24u);
        else
            EXPECT_LT(view.shown.size(), 18u);
    }
}

TEST_F(PlaybackTest, StepJumpTickAndStopNotifyTheirPairs)
{
    Playback p(settings.get());
    SetRange(2, 6);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(4);
    AS_GlobalCellIteratorObservable.SetWholeLevelsSelection(false);
    ViewRecorder view;
    struct Row {
        void (CInteractivePlaybackControl::*command)();
        int frame;
    };
    // The rows build on each other, each starting where the last left the cursor: 4, 5, 6, 6, 5,
    // 2, 2, 6. The repeated 6 and 2 show that a step at a range end stays there.
    for (const Row& row : {Row{&CInteractivePlaybackControl::OnNextFrame, 5},
                           Row{&CInteractivePlaybackControl::OnNextFrame, 6},
                           Row{&CInteractivePlaybackControl::OnNextFrame, 6},
                           Row{&CInteractivePlaybackControl::OnPrevFrame, 5},
                           Row{&CInteractivePlaybackControl::OnGoToStart, 2},
                           Row{&CInteractivePlaybackControl::OnPrevFrame, 2},
                           Row{&CInteractivePlaybackControl::OnGoToEnd, 6}}) {
        view.heard.clear();
        (p.*row.command)();
        EXPECT_EQ(Current(), row.frame);
        // A step that cannot move, such as next on frame 6, still sends both notifications.
        EXPECT_EQ(view.heard, (Pairs{{2, -1}, {5, -1}}));
    }
    // The selection follows the cursor unless it covers whole columns.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetTopFrame(), 6);
    AS_GlobalCellIteratorObservable.SetWholeLevelsSelection(true);
    const AS_LevelsSelection kept = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    // The cursor goes from 6 to 2 while the selection must stay equal to the copy taken before.
    p.OnGoToStart();
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.GetAbsoluteSelection() == kept);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsWholeLevelsSelection());

    p.OnPlay();
    view.heard.clear();
    // A tick without its idle pass, so exactly one notification is expected.
    p.OnTimeOut();
    EXPECT_EQ(view.heard, (Pairs{{4, -1}}));
    EXPECT_TRUE(p.InPlayback()) << "its own notification does not stop it";
    view.heard.clear();
    p.OnStop();
    EXPECT_EQ(view.heard, (Pairs{{2, -1}, {6, -1}}));
}

TEST_F(PlaybackTest, TheRateIsMeasuredEveryTenthFrame)
{
    Playback p(settings.get());
    p.OnPlay();
    p.clock->now = 0;
    Cycle(p); // frame 0: no time passed yet
    // No time has passed at frame 0, so there is nothing to divide by and the rate keeps its
    // initial 0.
    EXPECT_EQ(p.MeasuredFrameRate(), 0.f);
    for (int frame = 1; frame < 10; ++frame) {
        p.clock->now += 50;
        Cycle(p);
    }
    EXPECT_EQ(p.MeasuredFrameRate(), 0.f) << "frames 1 to 9 measure nothing";
    p.clock->now += 50; // frame 10 after 500 ms
    Cycle(p);
    // Ten frames in 500 ms are 20 per second. This is the speed reached, not the 24 that was asked
    // for.
    EXPECT_FLOAT_EQ(p.MeasuredFrameRate(), 20.f);

    // Below 13 frames per second the project measures every fourth frame.
    p.OnStop();
    m_project.project->SettingsChanged(12, 640, 480);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
    p.OnPlay();
    // The clock stood at 500 when play began. The wait until frame 0 must not count: four frames
    // in 400 ms give 10 per second, while counting from the start of play would take 900 ms.
    p.clock->now = 1000;
    Cycle(p);
    for (int frame = 1; frame < 4; ++frame) {
        p.clock->now += 100;
        Cycle(p);
    }
    p.clock->now += 100;
    Cycle(p); // frame 4, 400 ms after frame 0
    EXPECT_FLOAT_EQ(p.MeasuredFrameRate(), 10.f);
}

TEST_F(PlaybackTest, RateAndProjectRateSurviveARestart)
{
    {
        // Each control lives in its own scope and is gone before the next is built, so a value can
        // reach the next one only through the preferences.
        Playback p(settings.get());
        EXPECT_TRUE(p.UsesProjectRate()) << "useASFPS is on unless stored as 0";
        EXPECT_EQ(p.ChosenRate(), 24);
        p.On6FPS();
    }
    {
        Playback p(settings.get());
        EXPECT_FALSE(p.UsesProjectRate());
        EXPECT_EQ(p.ChosenRate(), 6);
        // Of the rate commands just the stored one may be checked, both as a button and in the
        // menu. The project rate is not checked while a fixed rate is in use.
        GUT_CmdUI six, twelve, project;
        p.OnUpdate6FPS(&six);
        p.OnUpdate12FPS(&twelve);
        p.OnUpdateCurrentFPS(&project);
        EXPECT_TRUE(six.IsChecked());
        EXPECT_TRUE(six.IsCheckedInMenu());
        EXPECT_FALSE(twelve.IsChecked());
        EXPECT_FALSE(project.IsChecked());
        // The project changes to 30 while the control is still fixed at 6, so the 30 below can
        // only come from OnCurrentFPS.
        m_project.project->SettingsChanged(30, 640, 480);
        p.OnCurrentFPS();
        EXPECT_EQ(p.ChosenRate(), 30);
    }
    Playback p(settings.get());
    EXPECT_TRUE(p.UsesProjectRate());
    EXPECT_EQ(p.ChosenRate(), 30);
    // The default of 7 is neither on nor off, so a missing key cannot pass for a stored 1.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("InteractivePlayback"), UT_String("useASFPS"), 7), 1);
}

TEST_F(PlaybackTest, AStoredRateOfZeroOrLessIsReplacedByTheProjectRate)
{
    m_project.project->SettingsChanged(15, 640, 480);
    for (int stored : {0, -5}) {
        PR_Preferences::StoreUserPref(UT_String("InteractivePlayback"), UT_String("frameRate"), stored);
        // Switches the project rate off, so the control has to look at the stored number and
        // reject it.
        PR_Preferences::StoreUserPref(UT_String("InteractivePlayback"), UT_String("useASFPS"), 0);
        Playback p(settings.get());
        EXPECT_EQ(p.ChosenRate(), 15) << stored;
        p.OnPlay();
        // 66 ms. A rate of 0 used as it stands would divide by zero here, and a negative one would
        // give a negative interval.
        EXPECT_EQ(p.FrameTimer()->interval(), 1000 / 15);
        p.OnStop();
    }
    // Without a project, 24.
    PR_Preferences::StoreUserPref(UT_String("InteractivePlayback"), UT_String("frameRate"), 0);
    // No settings manager means no project to ask, so the fixed fallback applies.
    Playback none(nullptr);
    EXPECT_EQ(none.ChosenRate(), 24);
}

TEST_F(PlaybackTest, UpdateSlotsGiveTheirStatesAndTexts)
{
    Playback p(settings.get());
    // Runs one update slot on a fresh command and returns the result. The command starts enabled,
    // so a slot has to disable it explicitly to grey it.
    auto update = [&](void (CInteractivePlaybackControl::*slot)(GUT_CmdUI*)) {
        GUT_CmdUI cmd;
        cmd.SetEnabled(true); // as the command router hands it
        (p.*slot)(&cmd);
        return cmd;
    };
    GUT_CmdUI c = update(&CInteractivePlaybackControl::OnUpdatePlayStop);
    EXPECT_EQ(c.GetText().ToQString(), "Pla&y");
    EXPECT_TRUE(c.IsEnabled());
    c = update(&CInteractivePlaybackControl::OnUpdateAutoLoopingPlay);
    EXPECT_EQ(c.GetText().ToQString(), "Loop");
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdateStop).IsEnabled());
    EXPECT_TRUE(update(&CInteractivePlaybackControl::OnUpdateNextFrame).IsEnabled());
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdateLoop).IsChecked());

    p.OnPlay();
    c = update(&CInteractivePlaybackControl::OnUpdatePlayStop);
    // The command that would stop playback changes its text and is checked, but carries no check
    // mark in the menu: the two check states are separate.
    EXPECT_EQ(c.GetText().ToQString(), "S&top");
    EXPECT_TRUE(c.IsChecked());
    EXPECT_FALSE(c.IsCheckedInMenu());
    c = update(&CInteractivePlaybackControl::OnUpdateAutoLoopingPlay);
    // Plain play was started by the other button, so the loop button keeps its text and is greyed
    // until playback stops.
    EXPECT_EQ(c.GetText().ToQString(), "Loop");
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_FALSE(c.IsChecked());
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdatePlay).IsEnabled());
    EXPECT_TRUE(update(&CInteractivePlaybackControl::OnUpdateStop).IsEnabled());
    for (auto slot : {&CInteractivePlaybackControl::OnUpdateNextFrame, &CInteractivePlaybackControl::OnUpdatePrevFrame,
                      &CInteractivePlaybackControl::OnUpdateGoToStart, &CInteractivePlaybackControl::OnUpdateGoToEnd})
        EXPECT_FALSE(update(slot).IsEnabled());
    p.OnStop();

    p.OnAutoLoopingPlay();
    c = update(&CInteractivePlaybackControl::OnUpdateAutoLoopingPlay);
    EXPECT_EQ(c.GetText().ToQString(), "S&top");
    EXPECT_TRUE(c.IsChecked());
    EXPECT_FALSE(c.IsCheckedInMenu());
    // Loop shows as checked during auto loop although OnLoop was never called.
    c = update(&CInteractivePlaybackControl::OnUpdateLoop);
    EXPECT_TRUE(c.IsChecked());
    EXPECT_TRUE(c.IsCheckedInMenu());
    p.OnStop();

    c = update(&CInteractivePlaybackControl::OnUpdateSkipFrame);
    EXPECT_FALSE(c.IsChecked());
    p.OnSkipFrame();
    c = update(&CInteractivePlaybackControl::OnUpdateSkipFrame);
    EXPECT_TRUE(c.IsChecked());
    EXPECT_TRUE(c.IsCheckedInMenu());

    // An empty range greys play and the steps.
    SetRange(5, 5);
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdatePlay).IsEnabled());
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdatePlayStop).IsEnabled());
    EXPECT_FALSE(update(&CInteractivePlaybackControl::OnUpdateNextFrame).IsEnabled());
}

TEST_F(PlaybackTest, TheControlIsACommandTargetUnderItsName)
{
    Playback p(settings.get());
    // The action file names its target by this object name, so renaming it would cut the actions
    // off from the control.
    EXPECT_EQ(p.objectName(), "InteractivePlaybackControl");
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(&p));
}

// The ids of the elements of a resource file's tag, with one attribute each.
std::map<QString, QDomElement> Elements(const char* file, const char* tag, const char* key)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String(file)).ToQString());
    // EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
    // functions. A file that cannot be read gives an empty map.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&f)) << file;
    std::map<QString, QDomElement> out;
    const QDomNodeList list = doc.elementsByTagName(tag);
    // If two elements share the same key, the later one replaces the earlier.
    for (int i = 0; i < list.size(); ++i)
        out[list.at(i).toElement().attribute(key)] = list.at(i).toElement();
    return out;
}

TEST_F(PlaybackTest, EveryCommandOfTheControlHasAnActionInThePlayMenuAndTheMainOnesAKey)
{
    const std::map<QString, QDomElement> actions = Elements("actions.xml", "action", "id");
    const std::map<QString, QDomElement> menuItems = Elements("default_menu_bar.xml", "element", "action");
    const QMetaObject& meta = CInteractivePlaybackControl::staticMetaObject;
    std::set<QByteArray> reached;
    for (const auto& [id, e] : actions) {
        if (e.attribute("target") != "InteractivePlaybackControl")
            continue;
        SCOPED_TRACE(id.toStdString());
        // Normalized because indexOfSlot compares signatures as text, and a stray space in the
        // file would make it return -1.
        const QByteArray slot = QMetaObject::normalizedSignature(e.attribute("slot").toLatin1().constData());
        EXPECT_GE(meta.indexOfSlot(slot.constData()), 0);
        // Builds the update slot's name from the command's: "OnPlay()" without "On" and the
        // bracket is "Play", which gives "OnUpdatePlay(GUT_CmdUI*)".
        const QByteArray update = "OnUpdate" + slot.mid(2, slot.indexOf('(') - 2) + "(GUT_CmdUI*)";
        EXPECT_GE(meta.indexOfSlot(update.constData()), 0) << update.constData();
        EXPECT_TRUE(menuItems.count(id)) << "in the menus";
        reached.insert(slot);
    }
    // The loop above checks only the actions that exist. This list finds a command for which no
    // action was written.
    const char* const commands[] = {"OnPlay()",    "OnStop()",     "OnNextFrame()", "OnPrevFrame()",
                                    "OnGoToEnd()", "OnGoToStart()", "OnLoop()",      "OnSkipFrame()",
                                    "OnCurrentFPS()", "On1FPS()",   "On2FPS()",      "On6FPS()",
                                    "On12FPS()",   "On24FPS()",    "On30FPS()"};
    for (const char* c : commands)
        EXPECT_TRUE(reached.count(c)) << c << " has no action";
    for (const char* keyed : {"OnPlay()", "OnStop()", "OnNextFrame()", "OnGoToEnd()", "OnLoop()"}) {
        // The map is keyed by action id, so a slot has to be searched for. The slot text is
        // compared unnormalized here.
        auto it = std::find_if(actions.begin(), actions.end(), [&](const auto& a) {
            return a.second.attribute("slot") == keyed && a.second.attribute("target") == "InteractivePlaybackControl";
        });
        // Must abort the test, since the next line dereferences the iterator.
        ASSERT_NE(it, actions.end()) << keyed;
        EXPECT_FALSE(it->second.attribute("accel").isEmpty()) << keyed << " has no key";
    }
}

TEST_F(PlaybackTest, TheActionsOfTheActionFileReachTheControl)
{
    QObject owner;
    UI_Accelerators accelerators;
    // The global instance now points to a local object, so it has to be reset before this test
    // returns.
    UI_Accelerators::SetInstance(&accelerators);
    // The actions are loaded before the control exists, so the target name has to be resolved
    // after loading.
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), accelerators, &owner);
    Playback p(settings.get());
    SetRange(2, 6);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(4);
    auto trigger = [&](const char* id) {
        GUT_Action* action = accelerators.GetAction(id);
        // Returns from the lambda only: the test goes on with the next trigger and still reaches
        // the reset at its end.
        ASSERT_NE(action, nullptr) << id;
        action->activateAction();
    };
    trigger("playbackNextFrame");
    EXPECT_EQ(Current(), 5);
    trigger("playbackGoToEnd");
    EXPECT_EQ(Current(), 6);
    trigger("playbackGoToStart");
    EXPECT_EQ(Current(), 2);
    trigger("playbackPrevFrame");
    EXPECT_EQ(Current(), 2) << "held at the range start";
    trigger("playbackLoop");
    EXPECT_TRUE(p.IsLooping());
    trigger("playback6FPS");
    EXPECT_EQ(p.ChosenRate(), 6);
    trigger("playbackSkipFrames");
    EXPECT_TRUE(p.SkipsFrames());
    trigger("playbackStop");
    // No update pass is made between the triggers, so a trigger has to go by the state the control
    // has at that moment.
    EXPECT_TRUE(p.app.empty()) << "stop is disabled while stopped";
    trigger("playbackPlay");
    EXPECT_TRUE(p.InPlayback());
    trigger("playbackPlay");
    EXPECT_EQ(p.app, (std::vector<std::string>{"start"})) << "play is disabled while playing";
    trigger("playbackStop");
    EXPECT_FALSE(p.InPlayback());
    EXPECT_EQ(p.app, (std::vector<std::string>{"start", "stop"}));
    // The 6 frames per second command above switched the project rate off, so this shows it coming
    // back on.
    trigger("playbackProjectRate");
    EXPECT_TRUE(p.UsesProjectRate());
    UI_Accelerators::SetInstance(nullptr);
}

} // namespace
