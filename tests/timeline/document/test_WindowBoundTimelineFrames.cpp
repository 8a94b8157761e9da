// The bound timeline's current frame and playback range in a real window:
// the playhead dragged with QTest moves the global cell iterator's frame and
// tells the other views once per frame, never the timeline; a frame set
// elsewhere moves the playhead without an answer; playback ticks leave the
// playhead until the next other notification. The range handles write the
// scene-planning settings and tell the other settings observers; connecting
// again to the same project changes nothing.

#include "timeline/document/BoundTimelineFixture.h"

#include <utility>

namespace {

class WindowBoundTimelineFrames : public BoundTimelineTest {};

using Heard = std::vector<std::pair<int, int>>;

TEST_F(WindowBoundTimelineFrames, ConnectingShowsThePanelOnTheIteratorsFrameAndTheSettingsRange)
{
    // The frame and the range are set before connecting and no notification is sent, so the views
    // can only have them from what Connect reads.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(5);
    settings->SetPlaybackFreeRange(true);
    settings->SetPlaybackStartFrame(2);
    settings->SetPlaybackEndFrame(9);
    // SetUp has shown the window already. Hiding the panel first makes the visibility check below
    // prove that connecting shows it.
    native->hide();
    Connect();
    EXPECT_TRUE(native->isVisible());
    EXPECT_EQ(timeline->GetWebVorlLayerList().GetAnimationSet(), scene->project.get());
    // The qualified call runs the base class's own GetLayerList, so this checks that the base and
    // the derived timeline work on the same list object.
    EXPECT_EQ(timeline->TL_Timeline::GetLayerList(), &timeline->GetWebVorlLayerList());
    EXPECT_EQ(timeline->GetWebVorlLayerList().GetNumberOfInternalLayers(), 9);
    EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), 5);
    EXPECT_EQ(timeline->GetLayersView().GetCurrentFrame(), 5);
    EXPECT_TRUE(timeline->GetTracksView().IsPlaybackRangeFree());
    EXPECT_EQ(timeline->GetTracksView().GetStartFrameRange(), 2);
    EXPECT_EQ(timeline->GetTracksView().GetEndFrameRange(), 9);
    // The extra tracks are a separate view with their own copy of the range, so they are checked
    // on their own.
    EXPECT_EQ(timeline->GetExtraTracksView().GetEndFrameRange(), 9);
    // Registered once on each channel.
    const auto& proxyObservers = scene->project->GetDopeSheetNotifProxy()->GetObservers();
    // Counts this timeline's own entry and not the length of the list, since others may observe
    // the project too. The cast names the base class whose pointers the list holds.
    EXPECT_EQ(std::count(proxyObservers.begin(), proxyObservers.end(),
                         static_cast<AS_DopeSheetObserverInterface*>(timeline.get())),
              1);
    EXPECT_EQ(std::count(settings->GetObservers().begin(), settings->GetObservers().end(),
                         static_cast<SPO_SettingsObserverInterface*>(timeline.get())),
              1);

    // Disconnecting unregisters everywhere and hides the panel.
    timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
    EXPECT_FALSE(native->isVisible());
    // proxyObservers refers to the proxy's own list, not to a copy, so this second count sees the
    // list as it is after disconnecting.
    EXPECT_EQ(std::count(proxyObservers.begin(), proxyObservers.end(),
                         static_cast<AS_DopeSheetObserverInterface*>(timeline.get())),
              0);
    // The whole count can be compared here, because the spies were not registered and the timeline
    // was the only observer of these settings.
    EXPECT_EQ(settings->GetObserverCount(), 0u);
    const auto& cursorObservers = AS_GlobalCellIteratorObservable.GetObservers();
    EXPECT_EQ(std::count(cursorObservers.begin(), cursorObservers.end(),
                         static_cast<AS_CellIteratorObserverInterface*>(timeline.get())),
              0);
}

TEST_F(WindowBoundTimelineFrames, ConnectingAgainToTheSameProjectChangesNothingEvenWithOtherSettings)
{
    Connect();
    // A second manager on the same project, with values unlike the first one's, so that a switch
    // to it would be visible. It is destroyed at the end of this test, before TearDown, so the
    // timeline must not be left registered on it.
    SPO_SettingsMgr others(scene->project.get());
    others.SetPlaybackFreeRange(true);
    others.SetPlaybackStartFrame(4);
    // Taken after the first Connect, so the comparisons below show what the second one adds, which
    // must be nothing.
    const int rebuilds = timeline->GetWebVorlLayerList().GetRebuildCount();
    const int repaints = timeline->GetRepaintCount();
    const size_t proxyCount = scene->project->GetDopeSheetNotifProxy()->GetObserverCount();
    const size_t cursorCount = AS_GlobalCellIteratorObservable.GetObserverCount();
    timeline->ConnectToDataSet(scene->project.get(), &AS_GlobalCellIteratorObservable, &others);
    EXPECT_EQ(timeline->GetSettingsManager(), settings.get());
    EXPECT_EQ(others.GetObserverCount(), 0u);
    EXPECT_EQ(settings->GetObserverCount(), 1u);
    EXPECT_EQ(scene->project->GetDopeSheetNotifProxy()->GetObserverCount(), proxyCount);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetObserverCount(), cursorCount);
    EXPECT_EQ(timeline->GetWebVorlLayerList().GetRebuildCount(), rebuilds);
    EXPECT_EQ(timeline->GetRepaintCount(), repaints);
    // The other manager says the range is free and the connected one does not, so a true here
    // would mean that its values had been read.
    EXPECT_FALSE(timeline->GetTracksView().IsPlaybackRangeFree());
}

// Dragging the playhead: (selection kind, expected cursor kind).
struct DragCase {
    const char* name;
    bool cellSelection;
    // Kept as an int so that it compares directly with the pairs CursorSpy records.
    int kind;
};

// Runs the same drag twice over one connected timeline. The only difference is whether the cursor
// holds a selected cell, which decides the kind of notification sent.
TEST_F(WindowBoundTimelineFrames, DraggingThePlayheadMovesTheIteratorOncePerFrameNeverBackToTheTimeline)
{
    const DragCase cases[] = {{"no selection", false, AS_CellIteratorObserverData::FrameMoved},
                              {"cell selection", true, AS_CellIteratorObserverData::SelectionChanged}};
    Connect();
    Spy();
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
        // Both runs start from frame 1. Without this the second would begin on frame 6, where the
        // first one ended.
        cursor.SetCurrentFrame(1);
        timeline->SetCurrentFrame(1, false);
        if (c.cellSelection)
            cursor.SetSelection(AS_COVisIdx::AllGroup, 1, 1, 1, 1);
        else
            cursor.SetEmptySelection();
        // Cleared after the preparation, so that what is counted below comes from the drag alone.
        cursorSpy.heard.clear();
        timeline->cursorCalls = 0;

        QWidget* w = tracksWidget();
        const int cw = cellWidth();
        // The press lands two cells away from the playhead and moves it there at once, which is
        // why the expected list starts with frame 3 before any mouse move.
        QTest::mousePress(w, Qt::LeftButton, {}, frameOnRuler(3));
        // Two moves inside frame 4, then frames 5 and 6.
        QTest::mouseMove(w, frameOnRuler(4) - QPoint(cw / 4, 0));
        // With cells 12 wide, the middle of frame 4 is x = 54 and the two moves go to 51 and 57,
        // both within 48 to 59. The second one changes no frame and so must send nothing.
        QTest::mouseMove(w, frameOnRuler(4) + QPoint(cw / 4, 0));
        QTest::mouseMove(w, frameOnRuler(5));
        QTest::mouseMove(w, frameOnRuler(6));
        // Released where the last move ended, so the release adds no fifth entry.
        QTest::mouseRelease(w, Qt::LeftButton, {}, frameOnRuler(6));

        EXPECT_EQ(cursor.GetCurrentFrame(), 6);
        EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), 6);
        EXPECT_EQ(cursorSpy.heard, (Heard{{c.kind, 3}, {c.kind, 4}, {c.kind, 5}, {c.kind, 6}}));
        // The spy heard four notifications and the timeline none: as the sender it is left out, so
        // its own drag does not come back to it.
        EXPECT_EQ(timeline->cursorCalls, 0);
        if (c.cellSelection) {
            // The selected cell moved with the frame.
            EXPECT_EQ(cursor.GetTopFrame(), 6);
            // The selection was the single cell of frame 1. Top and bottom have both moved to 6,
            // so it is still one cell high.
            EXPECT_EQ(cursor.GetBottomFrame(), 6);
        } else {
            EXPECT_TRUE(cursor.IsEmptySelection());
        }
    }
}

TEST_F(WindowBoundTimelineFrames, AFrameSetElsewhereMovesThePlayheadAndSendsNothingBack)
{
    Connect();
    Spy();
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    const struct {
        // An int, to match the recorded pairs; it is cast back to the enum when the notification
        // is built.
        int kind;
        int frame;
        // Whether the playhead goes to the iterator's new frame. If false, the views must stay
        // where the case before left them.
        bool follows;
    } cases[] = {
        {AS_CellIteratorObserverData::FrameMoved, 7, true},      {AS_CellIteratorObserverData::SelectionChanged, 8, true},
        {AS_CellIteratorObserverData::SceneReset, 2, true},      {AS_CellIteratorObserverData::PlaybackStep, 3, true},
        {AS_CellIteratorObserverData::PlaybackStopped, 4, true}, {AS_CellIteratorObserverData::PageElementPicked, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The cases build on each other, and each frame differs from the one before, so a missed
        // move cannot pass by chance. In the last case the playhead stands on 4 and the iterator
        // goes to 9, and the views must still show 4.
        const int before = timeline->GetTracksView().GetCurrentFrame();
        cursorSpy.heard.clear();
        // Setting the frame sends nothing by itself; observers learn of it from the call below.
        // The list was cleared before this line, so a notification sent from here would break the
        // comparison at the end.
        cursor.SetCurrentFrame(c.frame);
        // Sent by another view (null sender excludes nobody: the spy hears it too).
        cursor.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(
                                              static_cast<AS_CellIteratorObserverData::State>(c.kind)));
        EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), c.follows ? c.frame : before);
        EXPECT_EQ(timeline->GetExtraTracksView().GetCurrentFrame(), c.follows ? c.frame : before);
        // Only the original notification: the timeline answered nothing.
        EXPECT_EQ(cursorSpy.heard, (Heard{{c.kind, c.frame}}));
    }
}

TEST_F(WindowBoundTimelineFrames, PlaybackTicksLeaveThePlayheadUntilTheNextOtherNotification)
{
    Connect();
    Spy();
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    cursor.SetCurrentFrame(2);
    // Puts the playhead on frame 2 through an ordinary notification, giving the ticks a known
    // place to leave alone.
    cursor.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::FrameMoved));
    ASSERT_EQ(timeline->GetTracksView().GetCurrentFrame(), 2);
    cursorSpy.heard.clear();
    for (int f = 3; f <= 6; ++f) {
        cursor.SetCurrentFrame(f);
        cursor.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackTick));
        // The iterator is already on f, from 3 up to 6, while the view still shows 2: a tick
        // reaches the timeline but does not move its playhead.
        EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), 2);
    }
    // This notification names no frame. The timeline reads the iterator, which the last tick left
    // on 6, and so jumps from 2 to 6 in one go.
    cursor.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackStopped));
    EXPECT_EQ(timeline->GetTracksView().GetCurrentFrame(), 6);
    // Four ticks and one stop make five. A sixth entry would mean that the timeline had answered
    // one of them.
    EXPECT_EQ(cursorSpy.heard.size(), 5u);
}

TEST_F(WindowBoundTimelineFrames, DraggingTheRangeHandlesWritesTheSettingsAndTellsTheOthersOnly)
{
    // The range starts as 2 to 12, so both drags below, to 4 and to 10, change a value and have
    // something to report.
    settings->SetPlaybackFreeRange(true);
    settings->SetPlaybackStartFrame(2);
    settings->SetPlaybackEndFrame(12);
    Connect();
    Spy();
    // Moves the playhead well away from the cells where the handles are pressed and dropped, so
    // the mouse takes hold of a handle and not of the playhead.
    timeline->SetCurrentFrame(30, false);
    // Connecting and preparing are over; from here on the count may rise only through the drags.
    timeline->settingsCalls = 0;
    QWidget* w = tracksWidget();
    const int cw = cellWidth();

    // The start handle sits on the left edge of its cell, the end handle on the right edge of its own.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2 * cw, 6));
    // The start frame is the cell to the right of its handle, so dropping it at 4 * cw gives frame
    // 4 with no correction.
    QTest::mouseMove(w, QPoint(4 * cw, 6));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(4 * cw, 6));
    EXPECT_EQ(settings->GetPlaybackStartFrame(), 4);
    EXPECT_EQ(timeline->GetTracksView().GetStartFrameRange(), 4);
    EXPECT_EQ(timeline->GetExtraTracksView().GetStartFrameRange(), 4);

    // Its edge dragged onto the right edge of cell 10.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(13 * cw, 6));
    // The end frame belongs to the range, so its handle sits one cell further on: frame 12 has it
    // at 13 * cw, and dropping it at 11 * cw gives frame 10.
    QTest::mouseMove(w, QPoint(11 * cw, 6));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(11 * cw, 6));
    EXPECT_EQ(settings->GetPlaybackEndFrame(), 10);
    EXPECT_EQ(timeline->GetTracksView().GetEndFrameRange(), 10);

    // Each value once, to the others only.
    EXPECT_EQ(settingsSpy.kinds, (std::vector<int>{6, 7}));
    // The two entries heard by the spy come in the order of the drags, start and then end. The
    // timeline is left out of both as their sender.
    EXPECT_EQ(timeline->settingsCalls, 0);
    // Still the frame set before the drags: moving a range handle leaves the current frame alone.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 30);

    // A value the settings hold already tells no one.
    settingsSpy.kinds.clear();
    // 4 and 10 are what the drags left in the settings, and the range has been free since the
    // start, so none of the three calls changes a value.
    timeline->SetPlaybackStartFrame(4, true);
    timeline->SetPlaybackEndFrame(10, true);
    timeline->SetPlaybackFreeRange(true, true);
    EXPECT_TRUE(settingsSpy.kinds.empty());
}

TEST_F(WindowBoundTimelineFrames, RangeChangesMadeElsewhereAreFollowedButNotTheFreeFlag)
{
    settings->SetPlaybackFreeRange(true);
    settings->SetPlaybackStartFrame(1);
    settings->SetPlaybackEndFrame(10);
    Connect();
    Spy();
    // Another observer (the spy) changes the start, then the end.
    settings->SetPlaybackStartFrame(3);
    // The spy is passed as the sender and so does not hear this itself. Whatever lands in its list
    // during this test must therefore come from the timeline.
    settings->UpdateAllObserver(&settingsSpy, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackStartFrame));
    EXPECT_EQ(timeline->GetTracksView().GetStartFrameRange(), 3);
    settings->SetPlaybackEndFrame(8);
    settings->UpdateAllObserver(&settingsSpy, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackEndFrame));
    EXPECT_EQ(timeline->GetTracksView().GetEndFrameRange(), 8);
    // Following them wrote nothing back.
    EXPECT_TRUE(settingsSpy.kinds.empty());

    // The free flag turned off elsewhere: the ruler keeps showing a free range.
    settings->SetPlaybackFreeRange(false);
    // The settings now say the range is not free and the timeline is told so, yet its views keep
    // their flag. A change to this handling has to keep the start and end followed while the flag
    // is not.
    settings->UpdateAllObserver(&settingsSpy, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackFreeRange));
    EXPECT_TRUE(timeline->GetTracksView().IsPlaybackRangeFree());
    EXPECT_TRUE(timeline->GetExtraTracksView().IsPlaybackRangeFree());
    // The ignored flag has not reset the range either: the start is still the 3 followed above.
    EXPECT_EQ(timeline->GetTracksView().GetStartFrameRange(), 3);
}

} // namespace

namespace {

TEST_F(WindowBoundTimelineFrames, ConnectingStraightToAnotherProjectLeavesTheFirstOnesChannels)
{
    Connect();
    // Declared before its settings manager, so it is destroyed after it and the manager does not
    // outlive the project it was built on.
    CAnimationSetObj second;
    second.InitializeEmptyAnim(UT_String("Second"));
    SPO_SettingsMgr secondSettings(&second);
    // Goes from one project to the other with no disconnect between them, so the timeline itself
    // has to leave the first one's channels.
    timeline->ConnectToDataSet(&second, &AS_GlobalCellIteratorObservable, &secondSettings);
    const auto& first = scene->project->GetDopeSheetNotifProxy()->GetObservers();
    EXPECT_EQ(std::count(first.begin(), first.end(), static_cast<AS_DopeSheetObserverInterface*>(timeline.get())), 0);
    // Both projects share the one global cursor channel. The count must be 1: a 2 would mean the
    // timeline registered again without leaving, and a 0 that it left and did not come back.
    const auto& cursor = AS_GlobalCellIteratorObservable.GetObservers();
    EXPECT_EQ(std::count(cursor.begin(), cursor.end(), static_cast<AS_CellIteratorObserverInterface*>(timeline.get())),
              1);
    // The timeline was the sole observer of the first settings, as Spy was not called, so an empty
    // list shows that it has left them for the second ones.
    EXPECT_EQ(settings->GetObserverCount(), 0u);
    EXPECT_EQ(secondSettings.GetObserverCount(), 1u);
    // The second project and its settings are locals that end with this test, before TearDown
    // runs, so the timeline must let go of them here.
    timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
    // The second project made itself the open one and took the cursor.
    CAnimationSetObj::SetOpenProject(scene->project.get());
    // The global iterator outlives this test, so it is put back on the fixture's scene before the
    // second project is destroyed.
    AS_GlobalCellIteratorObservable.Initialize(scene->scene, scene->scene->GetSPCompositionOrder());
}

} // namespace
