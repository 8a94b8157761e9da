// The application's cursor commands on a real project: frame, drawing and
// big steps with their edges, the selection collapsed or kept, the notices
// on the cursor channel, the drawing-tool guard, the element commands of
// the timeline and the exposure sheet, and the update slots.
#include "app/commands/AppCommandSupport.h"
#include "app/document/VZSDocument.h"

#include "gui/commands/GUT_CmdUI.h"

namespace {

using Notices = std::vector<std::pair<int, int>>;
using Command = void (MainApplication::*)();

// Starts each test from the same place: two elements of seven frames, A with drawings on frames
// 0-1, 2-3 and 6 and nothing on 4-5, B with one drawing held throughout, and the cursor on frame 0
// of A with a one-cell selection. The cursor is one global object, so the tests change it
// directly, run a command on the application and read it back.
class Navigation : public AppCommandTest {
protected:
    void SetUp() override
    {
        AppCommandTest::SetUp();
        a = AddDrawing("A", "AABB..C");
        b = AddDrawing("B", "AAAAAAA");
        ia = IndexOf(a);
        ib = IndexOf(b);
        ASSERT_GE(ia, 0);
        ASSERT_GE(ib, 0);
        // The range is the last visible frame, not a count: seven letters give 6. The clipped
        // steps and the last-frame command below rely on this value.
        ASSERT_EQ(Cursor().GetMaxVisibleRange(), 6);
        // The position goes first because the selection is then taken from it. Both happen before
        // a test creates its recorder, so set-up notices are not counted.
        Cursor().SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, ia));
        Cursor().SetSelectionToCurrentPos();
    }
    static AS_CellIteratorObservable& Cursor() { return AS_GlobalCellIteratorObservable; }
    // The item is enabled before the slot runs, so a false result means the slot itself disabled
    // it. A slot that does nothing reads as enabled.
    static bool Enabled(void (MainApplication::*update)(GUT_CmdUI*))
    {
        GUT_CmdUI cmd;
        cmd.SetEnabled(true);
        (App()->*update)(&cmd);
        return cmd.IsEnabled();
    }

    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    int ia = -1;
    int ib = -1;
};

TEST_F(Navigation, FrameMovesAndBigStepsAtTheirEdges)
{
    // A big step is three frames, held within 0 and the last visible frame 6: 1 goes to 4, 5 would
    // reach 8 and stops at 6, 2 would reach -1 and stops at 0. From 9 the forward step goes back
    // to 6. The single next-frame step has no such bound and goes from 6 to 7.
    const struct {
        const char* what;
        int from;
        Command command;
        int to;
        bool notified;
    } cases[] = {
        {"previous frame at 0", 0, &MainApplication::OnGlobalPrevFrame, 0, false},
        {"previous big step at 0", 0, &MainApplication::OnPreviousFrameBigStep, 0, false},
        {"previous frame", 4, &MainApplication::OnGlobalPrevFrame, 3, true},
        {"next frame past the last visible", 6, &MainApplication::OnGlobalNextFrame, 7, true},
        {"next big step clipped", 5, &MainApplication::OnNextFrameBigStep, 6, true},
        {"next big step at the last", 6, &MainApplication::OnNextFrameBigStep, 6, false},
        {"next big step from beyond", 9, &MainApplication::OnNextFrameBigStep, 6, true},
        {"next big step", 1, &MainApplication::OnNextFrameBigStep, 4, true},
        {"previous big step", 5, &MainApplication::OnPreviousFrameBigStep, 2, true},
        {"previous big step clipped", 2, &MainApplication::OnPreviousFrameBigStep, 0, true},
        {"first frame", 5, &MainApplication::OnFirstFrame, 0, true},
        {"last frame", 2, &MainApplication::OnLastFrame, 6, true},
        {"last frame already there", 6, &MainApplication::OnLastFrame, 6, false},
    };
    for (const auto& c : cases) {
        Cursor().SetCurrentPos(c.from, AS_COVisIdx(AS_COVisIdx::AllGroup, ia));
        Cursor().SetSelectionToCurrentPos();
        // Created after the cursor is placed, so it hears the command alone. It is rebuilt for
        // each row and starts with no notices.
        CursorRecorder recorder;
        (App()->*c.command)();
        EXPECT_EQ(Cursor().GetCurrentFrame(), c.to) << c.what;
        // A command that leaves the frame where it was must stay silent, and one that moves sends
        // a single notice, not one for the frame and another for the selection.
        EXPECT_EQ(recorder.notices.size(), c.notified ? 1u : 0u) << c.what;
        if (c.notified && !recorder.notices.empty()) {
            EXPECT_EQ(recorder.notices[0], std::make_pair(2, -1)) << c.what << ": a one-cell selection follows";
            EXPECT_TRUE(Cursor().IsOneCellSelection()) << c.what;
            EXPECT_EQ(Cursor().GetTopFrame(), c.to) << c.what;
        }
    }
}

TEST_F(Navigation, UpdateSlotsOfTheFrameCommands)
{
    Cursor().SetCurrentFrame(0);
    EXPECT_FALSE(Enabled(&MainApplication::OnUpdateGlobalPrevFrame)) << "nothing comes before frame 0";
    EXPECT_FALSE(Enabled(&MainApplication::OnUpdatePreviousFrameBigStep)) << "nothing comes before frame 0";
    EXPECT_FALSE(Enabled(&MainApplication::OnUpdateFirstFrame));
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdateLastFrame));
    Cursor().SetCurrentFrame(6);
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdateGlobalPrevFrame));
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdatePreviousFrameBigStep));
    EXPECT_FALSE(Enabled(&MainApplication::OnUpdateLastFrame));
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdateGlobalNextFrame)) << "the last visible frame does not bound it";
    // The limit for a single step is frame 99999: from 99998 one more step is still possible, from
    // 99999 none is.
    Cursor().SetCurrentFrame(99998);
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdateGlobalNextFrame));
    Cursor().SetCurrentFrame(99999);
    EXPECT_FALSE(Enabled(&MainApplication::OnUpdateGlobalNextFrame)) << "the frame limit";
    EXPECT_TRUE(Enabled(&MainApplication::OnUpdateFirstFrame));
}

TEST_F(Navigation, NextFrameCollapsesAMultiCellSelectionNextDrawingKeepsIt)
{
    // Frames 0 to 2 of both elements, the cursor at its top left.
    Cursor().SetSelection(0, AS_COVisIdx(AS_COVisIdx::AllGroup, std::min(ia, ib)), 2,
                          AS_COVisIdx(AS_COVisIdx::AllGroup, std::max(ia, ib)));
    // The lower of the two indices is used because the test does not assume which element is
    // listed first.
    Cursor().SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, std::min(ia, ib)));
    // Taken before the first command, which collapses the selection, so that the second half can
    // start from the same one.
    const AS_LevelsSelection before = Cursor().GetAbsoluteSelection();
    {
        CursorRecorder recorder;
        App()->OnGlobalNextFrame();
        EXPECT_EQ(Cursor().GetCurrentFrame(), 1);
        EXPECT_TRUE(Cursor().IsOneCellSelection());
        EXPECT_EQ(Cursor().GetTopFrame(), 1);
        EXPECT_EQ(recorder.notices, (Notices{{2, -1}}));
    }

    // The inner recorder is already gone here and the next one is created after the cursor is
    // placed, so restoring the selection is counted by neither.
    Cursor().SetAbsoluteSelection(before);
    // The cursor must be on A for this part. B holds one drawing over all its frames, so a step
    // from there would have no second drawing to reach.
    Cursor().SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, ia));
    CursorRecorder recorder;
    App()->OnGlobalNextDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 2) << "the next drawing of A";
    EXPECT_EQ(Cursor().GetAbsoluteSelection(), before) << "a larger selection stays";
    // The first field differs from the 2 seen when the selection collapses to one cell. With the
    // larger selection kept, the notice carries 0.
    EXPECT_EQ(recorder.notices, (Notices{{0, -1}}));
}

TEST_F(Navigation, DrawingStepsSkipEmptyCellsAndStopAtTheElementsEnd)
{
    // The runs of A start at frames 0, 2 and 6, so the four commands go 0 to 2, 2 to 6, stay at 6,
    // then back to 2. Going back skips empty frames 5 and 4 and lands on the start of the run, not
    // on its last frame 3.
    CursorRecorder recorder;
    App()->OnGlobalNextDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 2);
    App()->OnGlobalNextDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 6) << "past the empty cells";
    App()->OnGlobalNextDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 6) << "no drawing after the last";
    App()->OnGlobalPrevDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 2) << "the first frame of the previous run";
    // Three notices for four commands: the step that found no further drawing sent none.
    EXPECT_EQ(recorder.notices, (Notices{{2, -1}, {2, -1}, {2, -1}})) << "one cell followed each time";
    EXPECT_TRUE(Cursor().IsOneCellSelection());
}

TEST_F(Navigation, TheApplicationAsSenderSkipsItsOwnObserverOnlyForItsSenderMoves)
{
    // The application follows the cursor (the document set-up registered
    // it); the timeline title is rewritten through it only when it hears.
    int titles = 0;
    VZS_ComponentFactory::EditorStatus status;
    // The counter rises only when the application handles a cursor notice, which makes its own
    // reaction visible without a recorder.
    status.updateTimelineTitle = [&] { ++titles; };
    VZS_ComponentFactory::Instance().editorStatus = status;
    // This step also puts the cursor on frame 1, so the first-frame command after it has a real
    // move to announce.
    App()->OnGlobalNextFrame();
    EXPECT_EQ(titles, 0) << "sent by the application";
    App()->OnFirstFrame();
    EXPECT_EQ(titles, 1) << "no sender: the application hears too";
}

TEST_F(Navigation, ADrawingGestureHoldsTheFrameDrawingAndElementCommands)
{
    // The flag stays set to the end of the test, so the moves in the second half happen during the
    // gesture too.
    drawing()->inUse = true;
    Cursor().SetCurrentFrame(3);
    EditorLog().clear();
    for (Command c : {&MainApplication::OnGlobalNextFrame, &MainApplication::OnGlobalPrevFrame,
                      &MainApplication::OnGlobalNextDrawing, &MainApplication::OnGlobalPrevDrawing,
                      &MainApplication::OnGlobalNextLevel, &MainApplication::OnGlobalPrevLevel,
                      &MainApplication::OnGlobalNextDopeSheetLevel, &MainApplication::OnGlobalPrevDopeSheetLevel}) {
        CursorRecorder recorder;
        (App()->*c)();
        EXPECT_EQ(Cursor().GetCurrentFrame(), 3);
        EXPECT_TRUE(recorder.notices.empty());
    }
    // The element commands act on the panels, not on the frame, so the checks in the loop could
    // not show that they were held. The log can.
    EXPECT_TRUE(LogLinesStarting({"layers", "exposure sheet next", "exposure sheet previous"}).isEmpty());

    // First, last and the big steps still move.
    const struct {
        // The moves run in sequence, each from where the previous one ended: 3 to 6, back to 3,
        // then 0, then 6.
        Command command;
        int to;
    } moves[] = {{&MainApplication::OnNextFrameBigStep, 6},
                 {&MainApplication::OnPreviousFrameBigStep, 3},
                 {&MainApplication::OnFirstFrame, 0},
                 {&MainApplication::OnLastFrame, 6}};
    for (const auto& m : moves) {
        (App()->*m.command)();
        EXPECT_EQ(Cursor().GetCurrentFrame(), m.to);
    }
}

TEST_F(Navigation, ElementCommandsReachTheTimelineAndTheExposureSheet)
{
    // Drops the lines logged during set-up, so the comparison below sees these four commands in
    // their order.
    EditorLog().clear();
    App()->OnGlobalNextLevel();
    App()->OnGlobalPrevLevel();
    App()->OnGlobalNextDopeSheetLevel();
    App()->OnGlobalPrevDopeSheetLevel();
    EXPECT_EQ(LogLinesStarting({"layers", "exposure sheet next", "exposure sheet previous"}),
              (QStringList{"layers next", "layers previous", "exposure sheet next", "exposure sheet previous"}));
}

TEST_F(Navigation, WithoutADocumentOnlyTheUnguardedCommandsMove)
{
    CloseDocument();
    ASSERT_EQ(App()->GetWorkingDoc(), nullptr);
    // The cursor is global and outlives the document, so it can still be placed on a frame. Frame
    // 4 leaves room for a move either way.
    Cursor().SetCurrentFrame(4);
    CursorRecorder recorder;
    App()->OnGlobalNextFrame();
    App()->OnGlobalPrevDrawing();
    App()->OnGlobalNextLevel();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 4);
    EXPECT_TRUE(recorder.notices.empty());
    App()->OnFirstFrame();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 0);
    // An assertion rather than an expectation, because the next line reads the first entry and
    // must not do so on an empty list.
    ASSERT_EQ(recorder.notices.size(), 1u) << "the first-frame command still notifies";
    EXPECT_EQ(recorder.notices[0].second, -1);
}

} // namespace
