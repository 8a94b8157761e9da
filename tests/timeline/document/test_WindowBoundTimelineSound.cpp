// The bound timeline's sound against a recording player manager: the
// playback track prepared at play, its player made at the first frame with
// that frame triggered, one trigger per later frame, deleted at stop (also
// before the first frame, and before a new start); scrubbing the playhead
// with QTest; the switches and the command handler's texts.

#include "timeline/document/BoundTimelineFixture.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"

namespace {

using Lines = std::vector<std::string>;

// Each test drives the timeline by direct calls, playback ticks or mouse events on the ruler, and
// compares the recording manager's log with the exact lines expected, in order. Playback has two
// stages: OnPlayForward prepares a track and leaves playback pending, and the first tick turns it
// into a player. Scrubbing uses a separate player that is kept between drags. The log and the live
// counts are shared by both, so tests clear the log between steps.
class WindowBoundTimelineSound : public BoundTimelineTest {
protected:
    void SetUp() override
    {
        BoundTimelineTest::SetUp();
        GiveSceneSound();
        Connect();
        // Whatever the set-up logged is dropped, because the tests compare the whole log and not
        // just its end.
        players->log.Clear();
    }
    // A playback tick as the playback control sends it.
    void Tick(int frame)
    {
        // The frame is set before the observers are told: the notification is built from its kind
        // alone, so the number has to be in place by then.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackTick));
    }
    // The common tail of the lines that report a new track, used for frame tracks and sound tracks
    // alike; the frame rate is asked for at run time.
    std::string Track() const { return "22050 16 2 " + std::to_string(frameRate()); }
};

TEST_F(WindowBoundTimelineSound, PlaybackPreparesAtPlayPlaysFromTheFirstFrameTriggersEachFrameAndStops)
{
    timeline->OnPlayForward();
    EXPECT_TRUE(timeline->IsPlaybackPending());
    EXPECT_EQ(timeline->GetPlaybackPlayer(), nullptr);
    EXPECT_EQ(players->log.lines, (Lines{"column 1", "new frame track " + Track(), "frame track buffers 1"}));
    players->log.Clear();

    // The first tick, not the play command, makes the player. Frame 3 is triggered before the
    // player starts, hence trigger 3 ahead of play in the log; ticks 4 and 5 add one trigger each
    // and no second play.
    Tick(3);
    EXPECT_FALSE(timeline->IsPlaybackPending());
    EXPECT_NE(timeline->GetPlaybackPlayer(), nullptr);
    Tick(4);
    Tick(5);
    // The playhead did not follow the ticks.
    EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), 0);
    timeline->OnStopPlayback();
    EXPECT_EQ(timeline->GetPlaybackPlayer(), nullptr);
    // The player goes before the frame track it plays from; the reverse order would leave it for a
    // moment with a deleted track.
    EXPECT_EQ(players->log.lines, (Lines{"new player on frame track", "trigger 3", "play", "trigger 4", "trigger 5",
                                         "delete player", "delete frame track"}));
    EXPECT_EQ(players->log.livePlayers, 0);
    EXPECT_EQ(players->log.liveIterators, 0);

    // Stopping again, without a player, changes nothing.
    players->log.Clear();
    timeline->OnStopPlayback();
    EXPECT_TRUE(players->log.lines.empty());
}

TEST_F(WindowBoundTimelineSound, StoppingBeforeTheFirstFrameFreesThePreparedTrackSoTheNextClickPlaysNothing)
{
    timeline->OnPlayForward();
    ASSERT_TRUE(timeline->IsPlaybackPending());
    // No tick has come, so there is a prepared track but no player; stopping has to free the track
    // and end the pending state.
    timeline->OnStopPlayback();
    EXPECT_FALSE(timeline->IsPlaybackPending());
    EXPECT_EQ(players->log.liveIterators, 0);
    players->log.Clear();
    // A click on the ruler afterwards.
    QTest::mouseClick(tracksWidget(), Qt::LeftButton, {}, frameOnRuler(6));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 6);
    // The click may scrub and so log lines about a sound track; only lines about a frame track
    // would show that the stopped playback came back to life.
    for (const std::string& line : players->log.lines)
        EXPECT_EQ(line.find("frame track"), std::string::npos) << line;
    EXPECT_EQ(timeline->GetPlaybackPlayer(), nullptr);
}

TEST_F(WindowBoundTimelineSound, StartingWhileAPlayerExistsStopsAndDeletesItFirst)
{
    timeline->OnPlayForward();
    Tick(2);
    ASSERT_NE(timeline->GetPlaybackPlayer(), nullptr);
    players->log.Clear();
    timeline->OnPlayForward();
    // The old player and its track are deleted before the new track is prepared, so two playbacks
    // never overlap.
    EXPECT_EQ(players->log.lines, (Lines{"delete player", "delete frame track", "column 1",
                                         "new frame track " + Track(), "frame track buffers 1"}));
    EXPECT_EQ(timeline->GetPlaybackPlayer(), nullptr);
    EXPECT_TRUE(timeline->IsPlaybackPending());
    // A second start before any frame frees the first prepared track.
    timeline->OnPlayForward();
    // Two would mean that the track prepared by the start before was left behind.
    EXPECT_EQ(players->log.liveIterators, 1);
    Tick(3);
    EXPECT_EQ(players->log.livePlayers, 1);
}

TEST_F(WindowBoundTimelineSound, SoundPlaybackOffPlaysNothingWhateverScrubbingSays)
{
    timeline->OnSoundPlayback();
    ASSERT_FALSE(timeline->GetSoundPlayback());
    // Scrubbing is still switched on, so the silence below comes from the playback switch alone.
    ASSERT_TRUE(timeline->GetSoundScrubbing());
    timeline->OnPlayForward();
    Tick(2);
    QWidget* w = tracksWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, frameOnRuler(3));
    QTest::mouseMove(w, frameOnRuler(4));
    QTest::mouseRelease(w, Qt::LeftButton, {}, frameOnRuler(4));
    // The drag still moves the current frame to 4; the switch silences the sound, not the
    // playhead.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 4);
    // Not even a column line is allowed: with playback off the timeline does not ask the manager
    // for anything.
    EXPECT_TRUE(players->log.lines.empty());
    EXPECT_FALSE(timeline->IsPlaybackPending());
}

TEST_F(WindowBoundTimelineSound, ASceneWithoutSoundMakesNoPlayer)
{
    scene->project->SetCurrentDopeSheet(other, CAnimationSetObj::ProjectScene);
    scene->project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged,
                                                              *other);
    // Cleared after the scene change, which may itself write to the log.
    players->log.Clear();
    timeline->OnPlayForward();
    Tick(1);
    timeline->StartDragCurrentFrame();
    timeline->SetCurrentFrame(2, true);
    timeline->StopDragCurrentFrame();
    timeline->OnStopPlayback();
    for (const std::string& line : players->log.lines)
        EXPECT_EQ(line, "column 0");
    // The loop above passes on an empty log, so this makes sure that the timeline did look for
    // sound and found none.
    EXPECT_FALSE(players->log.lines.empty());
    EXPECT_EQ(players->log.livePlayers, 0);
}

TEST_F(WindowBoundTimelineSound, ScrubbingThePlayheadPlaysOneFramePerMoveInFrameMode)
{
    QWidget* w = tracksWidget();
    const std::string rate = std::to_string(frameRate());
    QTest::mousePress(w, Qt::LeftButton, {}, frameOnRuler(3));
    EXPECT_TRUE(timeline->IsScrubbing());
    QTest::mouseMove(w, frameOnRuler(4));
    // One pixel further is still frame 4, so this move plays nothing. The press and the three
    // moves therefore give frames 3, 4 and 6: frame 5 is jumped over and not filled in, and the
    // release on 6 does not repeat it.
    QTest::mouseMove(w, frameOnRuler(4) + QPoint(1, 0));
    QTest::mouseMove(w, frameOnRuler(6));
    QTest::mouseRelease(w, Qt::LeftButton, {}, frameOnRuler(6));
    EXPECT_FALSE(timeline->IsScrubbing());
    EXPECT_EQ(players->log.lines,
              (Lines{"column 1", "new sound track 1 " + Track(), "sound track buffers 1", "new player on sound track",
                     "start frame mode", "frame 3 at " + rate, "frame 4 at " + rate, "frame 6 at " + rate,
                     "stop frame mode"}));
    // The scrub player stays for the next drag, which builds nothing new.
    players->log.Clear();
    // A press alone plays its frame; no move is needed.
    QTest::mousePress(w, Qt::LeftButton, {}, frameOnRuler(2));
    QTest::mouseRelease(w, Qt::LeftButton, {}, frameOnRuler(2));
    EXPECT_EQ(players->log.lines, (Lines{"start frame mode", "frame 2 at " + rate, "stop frame mode"}));

    // Scrubbing off: a drag plays nothing; the release only makes sure the
    // kept player is out of frame mode.
    timeline->OnSoundScrubbing();
    players->log.Clear();
    QTest::mousePress(w, Qt::LeftButton, {}, frameOnRuler(5));
    QTest::mouseMove(w, frameOnRuler(7));
    QTest::mouseRelease(w, Qt::LeftButton, {}, frameOnRuler(7));
    EXPECT_EQ(players->log.lines, (Lines{"stop frame mode"}));
}

TEST_F(WindowBoundTimelineSound, TheCommandHandlerTogglesTheSwitchesAndNamesThem)
{
    TL_TimelineCommandHandlerQT handler;
    EXPECT_EQ(handler.objectName(), QString("TimeLine"));
    handler.SetTimeline(timeline.get());
    ASSERT_EQ(handler.GetTimeline(), timeline.get());
    struct Case {
        bool playback;
        bool scrubbing;
        const char* playbackText;
        const char* scrubbingText;
        bool scrubbingEnabled;
    };
    // With playback off the scrubbing command is disabled and reads Turn On, even in the third
    // row, where its own switch is on; its check mark still shows that switch.
    const Case cases[] = {
        {true, true, "Turn Off So&und Playback", "Turn Off Sound Scru&bbing", true},
        {true, false, "Turn Off So&und Playback", "Turn On Sound Scru&bbing", true},
        {false, true, "Turn On So&und Playback", "Turn On Sound Scru&bbing", false},
        {false, false, "Turn On So&und Playback", "Turn On Sound Scru&bbing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playbackText + std::string(" / ") + c.scrubbingText);
        // Each case starts from what the one before left, so a switch is toggled only when it
        // differs. From the second row to the third both are toggled.
        if (timeline->GetSoundPlayback() != c.playback)
            QMetaObject::invokeMethod(&handler, "OnSoundPlayback");
        if (timeline->GetSoundScrubbing() != c.scrubbing)
            QMetaObject::invokeMethod(&handler, "OnSoundScrubbing");
        // Slots are called by name, and a name that is not found only makes invokeMethod return
        // false; these checks would catch that.
        ASSERT_EQ(timeline->GetSoundPlayback(), c.playback);
        ASSERT_EQ(timeline->GetSoundScrubbing(), c.scrubbing);
        GUT_CmdUI playback;
        GUT_CmdUI scrubbing;
        QMetaObject::invokeMethod(&handler, "OnUpdateSoundPlayback", Q_ARG(GUT_CmdUI*, &playback));
        QMetaObject::invokeMethod(&handler, "OnUpdateSoundScrubbing", Q_ARG(GUT_CmdUI*, &scrubbing));
        EXPECT_EQ(playback.GetText().utf8(), c.playbackText);
        EXPECT_TRUE(playback.IsEnabled());
        EXPECT_EQ(playback.IsChecked(), c.playback);
        EXPECT_FALSE(playback.IsCheckedInMenu());
        EXPECT_EQ(scrubbing.GetText().utf8(), c.scrubbingText);
        EXPECT_EQ(scrubbing.IsEnabled(), c.scrubbingEnabled);
        EXPECT_EQ(scrubbing.IsChecked(), c.scrubbing);
        EXPECT_FALSE(scrubbing.IsCheckedInMenu());
    }
}

TEST_F(WindowBoundTimelineSound, WithoutAPlayerManagerNothingIsPreparedAndNothingPlays)
{
    // The timeline is already connected when the manager goes, and players is null from here on,
    // so the checks ask the timeline only.
    players.reset();
    timeline->OnPlayForward();
    EXPECT_FALSE(timeline->IsPlaybackPending());
    timeline->StartDragCurrentFrame();
    EXPECT_FALSE(timeline->IsScrubbing());
    EXPECT_EQ(timeline->GetScrubPlayer(), nullptr);
    // Ends a drag that never began; it must simply return.
    timeline->StopDragCurrentFrame();
}

} // namespace
