// The timeline panel in a real window over a project in memory: the three
// views kept in step (scroll, current frame, playback range and its free
// state), the extra tracks view shown and hidden by the split button, and the
// layer model's rebuild deferred to the next paint.

#include "timeline/edits/EditFixture.h"
#include "support/WaitFor.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_Timeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A small concrete panel: records what the concrete one would store.
class TestTimeline : public TL_Timeline {
public:
    using TL_Timeline::TL_Timeline;
    // Calls in the order they arrive. SetUp() clears the log as its last step, so a test compares
    // it with its own calls only.
    std::vector<std::string> calls;
    int adjusts = 0;

    // Counted and not passed to the base class, so no range adjustment runs in these tests.
    void AdjustPlaybackRange(bool) override { ++adjusts; }
    void SetPlaybackStartFrame(int frame, bool refresh) override
    {
        // Logged before the base class runs, so a nested call to another setter would show up
        // after its cause.
        calls.push_back("start " + std::to_string(frame));
        TL_Timeline::SetPlaybackStartFrame(frame, refresh);
    }
    void SetPlaybackEndFrame(int frame, bool refresh) override
    {
        calls.push_back("end " + std::to_string(frame));
        TL_Timeline::SetPlaybackEndFrame(frame, refresh);
    }
    void SetPlaybackFreeRange(bool free, bool refresh) override
    {
        calls.push_back(free ? "free" : "fit");
        TL_Timeline::SetPlaybackFreeRange(free, refresh);
    }
    // The two drag hooks replace the base versions instead of extending them; the log entry is
    // their whole effect.
    void StartDragCurrentFrame() override { calls.push_back("scrub on"); }
    void StopDragCurrentFrame() override { calls.push_back("scrub off"); }
};

class WindowTimelinePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<EditFixture>();
        fixture->Rebuild();
        top = std::make_unique<QWidget>();
        top->setGeometry(60, 60, 900, 130);
        auto* splitter = new TL_SplitterWindowQT(nullptr);
        panel = std::make_unique<TestTimeline>(splitter);
        splitter->SetParentNativeWindow(top.get());
        panel->Create();
        native = static_cast<QWidget*>(splitter->GetNativeWindow());
        // The height of 130 matters: nine rows of 19 take 171, so the rows overflow and the
        // scrolling test has something to scroll.
        native->setGeometry(0, 0, 900, 130);
        panel->SetLayerList(&fixture->binding);
        top->show();
        // A fatal failure here skips the test body, but TearDown() still runs, so it has to cope
        // with a set-up that stopped at this line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        panel->Update();
        // Runs the event loop for a moment so that work left for the next paint is done before the
        // log is emptied.
        QTest::qWait(30);
        panel->calls.clear();
    }
    void TearDown() override
    {
        // The layers go first: their rename fields live in the views' widgets.
        panel->SetLayerList(nullptr);
        fixture.reset();
        // The panel goes before the top window it was built in, since a QWidget deletes its child
        // widgets when it is destroyed.
        panel.reset();
        top.reset();
    }
    // The cast is unchecked: it holds only for views whose implementation is a TL_BasicWindowQT.
    static QWidget* widget(TL_BasicWindow& view)
    {
        return static_cast<TL_BasicWindowQT*>(view.GetImplementation())->GetQTWindow();
    }

    // Left to themselves the members would be destroyed in reverse order, this one last.
    // TearDown() needs it to go first, hence the explicit resets there.
    std::unique_ptr<EditFixture> fixture;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<TestTimeline> panel;
    QWidget* native = nullptr;
};

} // namespace

TEST_F(WindowTimelinePanel, TheExtraViewStartsHiddenAndTheListKnowsItsViews)
{
    EXPECT_FALSE(panel->IsExtraTracksViewShown());
    EXPECT_FALSE(widget(panel->GetExtraTracksView())->isVisible());
    // isVisible() is true only when the parents are shown too, so this relies on SetUp() having
    // shown the top window.
    EXPECT_TRUE(widget(panel->GetTracksView())->isVisible());
    EXPECT_EQ(fixture->binding.GetLayersView(), &panel->GetLayersView());
    EXPECT_EQ(fixture->binding.GetTracksView(), &panel->GetTracksView());
    EXPECT_EQ(panel->GetLayerList(), &fixture->binding);
}

TEST_F(WindowTimelinePanel, ScrollingEitherSideMovesTheOthers)
{
    // Nine rows in a short window: the rows scroll.
    ASSERT_GT(fixture->binding.GetNumberOfLayers() * 19, native->height());
    // As each view reports a move of its rows (the setters themselves stay quiet).
    panel->GetLayersView().SetYScrollPosition(38, true);
    // The qualified name picks the TL_Notifier version and bypasses virtual dispatch. Each view
    // takes a turn as the source with a new offset (38, 19, 57), so a value left from the previous
    // turn cannot pass.
    panel->GetLayersView().TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->GetLayersView().GetYScrollPosition(), 38);
    EXPECT_EQ(panel->GetTracksView().GetYScrollPosition(), 38);
    EXPECT_EQ(panel->GetExtraTracksView().GetYScrollPosition(), 38);
    panel->GetTracksView().SetYScrollPosition(19, true);
    panel->GetTracksView().TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->GetLayersView().GetYScrollPosition(), 19);
    EXPECT_EQ(panel->GetExtraTracksView().GetYScrollPosition(), 19);
    panel->GetExtraTracksView().SetYScrollPosition(57, true);
    panel->GetExtraTracksView().TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->GetLayersView().GetYScrollPosition(), 57);
    EXPECT_EQ(panel->GetTracksView().GetYScrollPosition(), 57);
}

TEST_F(WindowTimelinePanel, TheSplitButtonShowsTheExtraViewWhichCatchesUp)
{
    TL_TracksView& tracks = panel->GetTracksView();
    TL_TracksView& extra = panel->GetExtraTracksView();
    // Changes while hidden still reach the extra view.
    panel->SetCurrentFrame(4, true);
    panel->SetPlaybackStartFrame(2, true);
    panel->SetPlaybackEndFrame(6, true);
    EXPECT_EQ(extra.GetCurrentFrame(), 4);
    EXPECT_EQ(extra.GetStartFrameRange(), 2);
    EXPECT_EQ(extra.GetEndFrameRange(), 6);
    EXPECT_EQ(panel->GetLayersView().GetCurrentFrame(), 4);

    TL_ImageButton* split = tracks.GetSplitButton();
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(extra.GetSplitButton(), nullptr);
    // The middle of the button in the tracks view's own coordinates, which is what mouseClick()
    // expects. It is worked out once and serves both clicks, so the button has to stay in place
    // when the extra view appears.
    const QPoint at(split->GetPositionX() + split->GetWidth() / 2, split->GetPositionY() + split->GetHeight() / 2);
    QTest::mouseClick(widget(tracks), Qt::LeftButton, {}, at);
    VZ_WAIT_TRUE(widget(extra)->isVisible());
    EXPECT_TRUE(panel->IsExtraTracksViewShown());
    EXPECT_EQ(extra.GetCurrentFrame(), 4);
    EXPECT_EQ(extra.GetStartFrameRange(), 2);
    QTest::mouseClick(widget(tracks), Qt::LeftButton, {}, at);
    VZ_WAIT_TRUE(!widget(extra)->isVisible());
    EXPECT_FALSE(panel->IsExtraTracksViewShown());
}

TEST_F(WindowTimelinePanel, RangeChangesGoThroughTheVirtualSetters)
{
    TL_TracksView& tracks = panel->GetTracksView();
    TL_TracksView& extra = panel->GetExtraTracksView();
    // Setting the view logs nothing; the entry comes from the notification that follows. The exact
    // comparison also proves that the unchanged end frame and free state are not sent again.
    extra.SetStartFrameRange(3, false);
    extra.TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"start 3"}));
    EXPECT_EQ(tracks.GetStartFrameRange(), 3);

    panel->calls.clear();
    tracks.SetEndFrameRange(5, false);
    tracks.TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"end 5"}));
    EXPECT_EQ(extra.GetEndFrameRange(), 5);

    panel->calls.clear();
    // The opposite of the present state, so that there is a real change whatever the panel starts
    // with.
    const bool free = !tracks.IsPlaybackRangeFree();
    extra.SetPlaybackRangeFree(free, false);
    extra.TL_Notifier::NotifyListeners(0);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{free ? "free" : "fit"}));
    EXPECT_EQ(tracks.IsPlaybackRangeFree(), free);
    // The counter is never reset, so 1 covers the whole life of the panel: the start and end
    // changes above added nothing to it.
    EXPECT_EQ(panel->adjusts, 1);
}

TEST_F(WindowTimelinePanel, CurrentFrameMovesAndSelectorDragsReachThePanel)
{
    TL_TracksView& tracks = panel->GetTracksView();
    TL_TracksView& extra = panel->GetExtraTracksView();
    extra.SetCurrentFrame(7, false);
    // Code 2 carries the move of the current frame, where the range and scroll tests send 0. The
    // final comparison shows that this move calls none of the logged setters.
    extra.TL_Notifier::NotifyListeners(2);
    EXPECT_EQ(tracks.GetCurrentFrame(), 7);
    EXPECT_EQ(panel->GetLayersView().GetCurrentFrame(), 7);
    // 9898 has to reach StartDragCurrentFrame() and 9899 StopDragCurrentFrame(), in that order.
    tracks.TL_Notifier::NotifyListeners(9898);
    tracks.TL_Notifier::NotifyListeners(9899);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"scrub on", "scrub off"}));
}
