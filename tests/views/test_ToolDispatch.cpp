// The drawing tool manager's dispatch of tool messages and the drawing of
// the current cell: which calls reach the tool in which state, the cursor,
// a failing tool, the drawing created in an empty cell (one undo step),
// removed again when nothing came out, the exposure stretched first in the
// camera view, the exposure-sheet and cell notifications, and page elements.
#include "views/DrawingEditSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/commands/GUT_CmdUI.h"
#include "support/UndoRoundTrip.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Kind = DT_ToolManager::DrawingViewToolMessage;

// MakePage stores its style under this id and the page element refers to the style by the same id,
// so the two calls must stay in step.
const UT_Id kFrameStyle = UT_Id::FromInt64(4000);

// The tests share one starting state: the cursor on frame 0 of the vector element, with that
// frame's drawing current in the manager. Both Goto and the cell notifications work through the
// one global cell iterator, so a test that moves the cursor moves it for the manager too.
class ToolDispatch : public DrawingEditFixture {
public:
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        view.ops = &ops;
        view.canvas = &canvas;
        manager->SetDrawingView(&view);
        // Drawings at frames 6 and 0: the cells between exist, empty.
        Goto(project.vector, 6);
        // Frame 6 is filled first and frame 0 last, so the cursor ends on frame 0 and the pointers
        // kept below belong to that cell. The other order would leave the tests starting on frame
        // 6.
        MakeDrawing();
        Goto(project.vector, 0);
        drawing = MakeDrawing();
        cell = AS_GlobalCellIteratorObservable.GetDrawing();
        ASSERT_NE(cell, nullptr);
        // The manager has to have followed the cursor by itself. Later tests compare its current
        // drawing with this pointer and would mean nothing if the two differed at the start.
        ASSERT_EQ(manager->GetDopeSheetDrawingObj(), cell);
    }
    void TearDown() override
    {
        // The style repository is a singleton and outlives the fixture, so the style MakePage
        // added would otherwise still be there for the next test. The view is a member of this
        // fixture, so the manager lets go of it before the base class takes its own parts down.
        GR_PageElementStyleRepository::Instance().RemoveAll();
        manager->SetDrawingView(nullptr);
        DrawingEditFixture::TearDown();
    }
    // Sends one message carrying the whole batch of points, each at pressure 1 and without
    // keyboard flags. The result is the manager's own answer, which can be true without the tool
    // having been called, as on a page cell without a current element.
    bool Send(Kind kind, std::vector<UT_Point> points = {UT_Point(5, 6)})
    {
        std::vector<float> pressures(points.size(), 1.0f);
        return manager->HandleToolMessage(kind, PL_Keyboard::Flags(0), points.data(), pressures.data(),
                                          static_cast<int>(points.size()), PL_Window());
    }
    // Reduces the tool's log to the mouse messages, in order and separated by one space, so that
    // resets and other logged calls don't disturb a comparison. Moves are matched by their
    // beginning because the number of points follows the word: "reset", "down", "move5" gives
    // "down move5".
    std::string Calls(const RecordingTool& tool) const
    {
        std::string out;
        for (const std::string& c : tool.calls)
            if (c == "down" || c == "up" || c.rfind("move", 0) == 0 || c == "dblclk" || c == "rup")
                out += (out.empty() ? "" : " ") + c;
        return out;
    }
    // A page in a cell of the page element, with one element on it covering
    // the model box (0, 0)-(100, 100).
    GR_PageObj* MakePage(int cellFrame)
    {
        // The page is left without a current element, since creating and adding one doesn't pick
        // it. Callers must check for null, which comes back when the new cell's drawing is not a
        // page.
        Goto(project.page, cellFrame);
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* pageCell = it.CreateDrawing(nullptr);
        pageCell->CreateDrawing();
        auto* page = dynamic_cast<GR_PageObj*>(pageCell->GetDrawingObj());
        if (!page)
            return nullptr;
        auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(0));
        GR_BezierPath2d frame;
        // The fifth point repeats the first, which closes the square.
        for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
            frame.Append(GR_Point2d(x, y), true);
        style->SetFrameCountour({frame});
        // The repository receives the bare pointer and nothing here deletes the style; it goes
        // when TearDown empties the repository.
        GR_PageElementStyleRepository::Instance().AddStyleWithID(style, kFrameStyle);
        GR_PageElementObj* element = page->CreatePageElement(nullptr);
        element->SetStyleID(kFrameStyle, false);
        page->AddPageElement(element, true);
        // The cell became current before it had a page. This announcement makes the observers, the
        // manager among them, look at the cell again; the state used is one that the manager
        // follows even while a tool is in use.
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        return page;
    }
    // The device point of a model point.
    UT_Point Device(double x, double y)
    {
        GR_Point2d out;
        ops.ModelToDevice(GR_Point2d(x, y), out);
        return UT_Point(static_cast<int>(std::lround(out.x)), static_cast<int>(std::lround(out.y)));
    }

    ViewDouble view;
    // The cell at frame 0 and the drawing in it. Both belong to the project and are only borrowed
    // here.
    AS_DopeSheetDrawingObj* cell = nullptr;
    GR_VectorDrawingObj* drawing = nullptr;
};

// Outside playback the in-use flag follows the message alone: a down or a move sets it, and an up,
// a double click or a right up clears it, even when no tool gets the call. During playback it
// isn't touched. On a page cell without a current element the message counts as handled although
// the tool never sees it.
TEST_F(ToolDispatch, EachMessageKindInEachStateAsATable)
{
    enum State { kNormal, kPlayback, kNoTool, kNoView, kLocked, kPageWithoutElement };
    // Indexed by State, so the names must stay in the order of the enum.
    const char* stateNames[] = {"normal", "playback", "no tool", "no view", "locked, tool not aware",
                                "page cell without current element"};
    struct Row {
        State state;
        Kind kind;
        const char* calls;
        bool result;
        bool inUseAfter;
    } rows[] = {
        {kNormal, Kind::kLeftButtonDown, "down", true, true},
        {kNormal, Kind::kLeftButtonUp, "up", true, false},
        {kNormal, Kind::kMove, "move1", true, true},
        {kNormal, Kind::kLeftDoubleClick, "dblclk", true, false},
        {kNormal, Kind::kRightButtonUp, "rup", true, false},
        {kPlayback, Kind::kLeftButtonDown, "", false, false},
        {kPlayback, Kind::kMove, "", false, false},
        {kPlayback, Kind::kLeftButtonUp, "", false, false},
        {kNoTool, Kind::kLeftButtonDown, "", false, true},
        {kNoTool, Kind::kLeftButtonUp, "", false, false},
        {kNoView, Kind::kMove, "", false, true},
        {kNoView, Kind::kLeftDoubleClick, "", false, false},
        {kLocked, Kind::kLeftButtonDown, "", false, true},
        {kLocked, Kind::kLeftButtonUp, "", false, false},
        {kLocked, Kind::kRightButtonUp, "", false, false},
        {kPageWithoutElement, Kind::kLeftButtonDown, "", true, true},
        {kPageWithoutElement, Kind::kMove, "", true, true},
        {kPageWithoutElement, Kind::kLeftButtonUp, "", true, false},
    };
    // An empty page: nothing to pick, no current element.
    Goto(project.page, 30);
    {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        it.CreateDrawing(nullptr)->CreateDrawing();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(stateNames[row.state]) + ", kind " + std::to_string(int(row.kind)));
        // Rows that end with a down or a move leave the flag set, and the manager holds back some
        // cell changes while a tool is in use. Clearing it first lets the Goto below take effect.
        manager->SetToolInUse(false);
        Goto(row.state == kPageWithoutElement ? project.page : project.vector, row.state == kPageWithoutElement ? 30 : 0);
        manager->SetCurrentToolManager(true);
        manager->SelectTool(DT_DrawingToolManager::kBrush);
        // Fetched before the row's state is set up: in the "no tool" state the manager has none to
        // give, yet the brush's log must still be checked to show that nothing reached it.
        SelectingTool* tool = dynamic_cast<SelectingTool*>(manager->GetDrawingTool());
        ASSERT_NE(tool, nullptr);
        tool->calls.clear();
        switch (row.state) {
        case kPlayback:
            manager->OnInteractivePlaybackStart();
            break;
        case kNoTool:
            Goto(project.sound, 0);  // the brush has no tool for sound elements
            ASSERT_EQ(manager->GetDrawingTool(), nullptr);
            break;
        case kNoView:
            manager->SetDrawingView(nullptr);
            break;
        case kLocked:
            cell->LockDrawing(true);
            break;
        default:
            break;
        }
        // These checks let the loop go on after a failure, so the restoring below still runs and
        // one bad row doesn't spoil the next.
        EXPECT_EQ(Send(row.kind), row.result);
        EXPECT_EQ(Calls(*tool), row.calls);
        EXPECT_EQ(manager->ToolInUse(), row.inUseAfter);
        // All three states are undone after each row, whichever was set. Without this a row would
        // inherit playback, the missing view or the lock from an earlier one.
        manager->OnInteractivePlaybackStop();
        manager->SetDrawingView(&view);
        cell->LockDrawing(false);
    }
}

TEST_F(ToolDispatch, UpAndDoubleClickClearTheOneShotDropperEvenWhenRefused)
{
    for (Kind kind : {Kind::kLeftButtonUp, Kind::kLeftDoubleClick}) {
        manager->OnOneShotDropperTool();
        ASSERT_TRUE(manager->IsOneShotDropperArmed());
        // The lock keeps the message from the tool, as the table above shows for a tool that isn't
        // aware of locks. The flag is set by hand so that its clearing can be seen as well.
        cell->LockDrawing(true);
        manager->SetToolInUse(true);
        Send(kind);
        EXPECT_FALSE(manager->IsOneShotDropperArmed());
        EXPECT_FALSE(manager->ToolInUse());
        cell->LockDrawing(false);
    }
    // A down message leaves it armed.
    manager->OnOneShotDropperTool();
    Send(Kind::kLeftButtonDown);
    EXPECT_TRUE(manager->IsOneShotDropperArmed());
}

TEST_F(ToolDispatch, TheCursorIsTakenAtTheFirstPointAndDrawnAtABatchsLast)
{
    const std::vector<UT_Point> batch = {UT_Point(1, 1), UT_Point(2, 3), UT_Point(4, 4), UT_Point(6, 5),
                                         UT_Point(9, 7)};
    // One message with five points asks the tool for its cursor once, at (1, 1), while the manager
    // remembers (9, 7) as the last point. Asking for each point would leave five entries here.
    brush->cursorPoints.clear();
    ASSERT_TRUE(Send(Kind::kMove, batch));
    EXPECT_EQ(Calls(*brush), "move5");
    ASSERT_EQ(brush->cursorPoints.size(), 1u);
    EXPECT_EQ(brush->cursorPoints[0].x, 1);
    EXPECT_EQ(brush->cursorPoints[0].y, 1);
    EXPECT_EQ(manager->GetLastPoint().x, 9);
    EXPECT_EQ(manager->GetLastPoint().y, 7);
    EXPECT_EQ(int(manager->GetCursorManager().GetWindowsCursor()), brush->cursor);

    brush->cursorPoints.clear();
    ASSERT_TRUE(Send(Kind::kLeftButtonDown, {UT_Point(20, 30)}));
    ASSERT_EQ(brush->cursorPoints.size(), 1u);
    EXPECT_EQ(brush->cursorPoints[0].x, 20);
    EXPECT_EQ(manager->GetLastPoint().y, 30);
    // A double click sets no cursor.
    brush->cursorPoints.clear();
    Send(Kind::kLeftDoubleClick, {UT_Point(50, 50)});
    EXPECT_TRUE(brush->cursorPoints.empty());
}

TEST_F(ToolDispatch, AToolThatThrowsIsResetAndReported)
{
    UT_RecordingMessageHandler messages;
    // Declared after the recorder and therefore destroyed before it, so the recorder exists for as
    // long as the setter does.
    UT_MsgHandlerSetter installed(&messages);
    brush->throwOnDown = true;
    brush->calls.clear();
    // The exception must not leave the manager. It becomes a false result, a cleared in-use flag,
    // exactly one reset of the tool and one error message with the exception's text.
    EXPECT_FALSE(Send(Kind::kLeftButtonDown));
    EXPECT_FALSE(manager->ToolInUse());
    EXPECT_EQ(brush->Count("reset"), 1);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
    EXPECT_EQ(messages.records[0].text, UT_String("the tool failed"));
    // The next gesture works again.
    brush->throwOnDown = false;
    EXPECT_TRUE(Send(Kind::kLeftButtonDown));
}

// ---------------------------------------------------------------- the current drawing

// A drawing made in an empty cell, kept as one undo step or given up at
// once: either way the scene stores as before, byte for byte (the drawing
// counter included), and the redo stores as the doing did.
TEST_F(ToolDispatch, ADrawingMadeInAnEmptyCellIsTakenBackToTheStoredBytes)
{
    auto* fresh = AS_VectorGraphicLevelObj::BuildLevel(UT_String("W"), project.scene->GetNextLevelId());
    project.scene->AddLevel(fresh, false);
    project.scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    struct Case {
        const char* what;
        AS_DopeSheetLevelObj* level;
        int frame;
    };
    // SetUp left drawings at frames 0 and 6, so frame 4 is an empty cell among existing ones,
    // frame 7 extends the element by one cell and frame 10 also leaves a gap at 7 to 9. Each case
    // is taken back completely, so the next one starts from the same scene.
    const Case cases[] = {
        {"between two drawings", project.vector, 4},
        {"right after the last cell", project.vector, 7},
        {"past the last cell", project.vector, 10},
        {"first cell of an element without cells", fresh, 0},
        {"deep into an element without cells", fresh, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Goto(c.level, c.frame);
        ASSERT_EQ(manager->GetDopeSheetDrawingObj(), nullptr);
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(c.level);
        const size_t cells = level->GetCellCount();
        const int32_t next = level->GetCommon()->GetNextDrawingId();

        // Kept: one undo step.
        UndoRoundTrip trip(*project.project);
        // Starts as true so that the false expected below can only come from the call.
        bool existed = true;
        const UndoRoundTrip::Result result = trip.Run([&] {
            // The mark is opened before the load, so the new cell, its drawing and the stroke
            // layer are gathered into a single step under one label.
            Undo().OpenUndoMark();
            ASSERT_NE(context->LoadDrawingObj(&existed), nullptr);
            AddStrokeLayer(0);
            Undo().CloseUndoMark(UT_String("Create Drawing"));
        });
        EXPECT_FALSE(existed);
        EXPECT_NE(result.done, result.before);
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Create Drawing"));
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        EXPECT_NE(it.GetDrawing(), nullptr) << "the cell holds the drawing again after the redo";
        EXPECT_EQ(level->GetCommon()->GetNextDrawingId(), next + 1);
        // The round trip ends with the step redone, which is why the checks above find the drawing
        // and a counter one higher. This undo brings the scene back for the comparison and for the
        // second half of the case.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(level->GetCellCount(), cells);
        EXPECT_EQ(level->GetCommon()->GetNextDrawingId(), next);
        EXPECT_TRUE(trip.Store() == result.before);

        // Given up, as a stroke that vectorises to nothing: what the mark
        // recorded is run back at once, nothing is recorded.
        Goto(c.level, c.frame);
        const size_t steps = Undo().GetUndoCount();
        Undo().OpenUndoMark();
        ASSERT_NE(context->LoadDrawingObj(&existed), nullptr);
        EXPECT_FALSE(existed);
        // Releasing the mark hands the recorded commands to the caller instead of putting them on
        // the undo stack. It must not be null here, since the load had to record the cell it made.
        // Executing it takes the cell back, and the command that this returns is owned here and
        // simply dropped.
        std::unique_ptr<UT_Command> mark = Undo().ReleaseUndoMark();
        ASSERT_NE(mark, nullptr);
        std::unique_ptr<UT_Command> redo(mark->Execute());
        EXPECT_EQ(Undo().GetUndoCount(), steps);
        EXPECT_EQ(level->GetCellCount(), cells);
        EXPECT_EQ(level->GetCommon()->GetNextDrawingId(), next);
        EXPECT_TRUE(trip.Store() == result.before);
    }
}

TEST_F(ToolDispatch, AnExistingDrawingIsLoadedAsItIs)
{
    // Starts as false, the opposite of what is expected, so the call itself must set it. An
    // existing drawing comes back as the same object and costs no undo step.
    bool existed = false;
    const size_t steps = Undo().GetUndoCount();
    EXPECT_EQ(context->LoadDrawingObj(&existed), drawing);
    EXPECT_TRUE(existed);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(ToolDispatch, InTheCameraViewTheLastExposureIsStretchedFirst)
{
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.vector);
    ASSERT_NE(level, nullptr);
    // The element shows its last drawing at frame 10 only.
    Goto(project.vector, 10);
    MakeDrawing();
    AS_DopeSheetDrawingObj* last = level->GetDrawing(10u);
    ASSERT_NE(last, nullptr);
    Goto(project.vector, 15);
    // With neither the exposure sheet nor the drawing view focused, the load counts as coming from
    // the camera view. The cursor is at 15 and the last drawing at 10, so frames 11 to 14 take
    // over the cell of frame 10 and only frame 15 gets a new one.
    gateway.sheetFocus = false;
    gateway.drawingFocus = false;
    bool existed = true;
    ASSERT_NE(context->LoadDrawingObj(&existed), nullptr);
    EXPECT_FALSE(existed);
    for (unsigned frame = 11; frame <= 14; ++frame)
        EXPECT_EQ(level->GetDrawing(frame), last) << "frame " << frame;
    AS_DopeSheetDrawingObj* created = level->GetDrawing(15u);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, last);
    EXPECT_EQ(manager->GetDopeSheetDrawingObj(), created);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Create Drawing"));
    ASSERT_TRUE(Undo().Undo());
    // The stretch is a step of its own below the creation: one undo removes the new drawing and
    // leaves the longer exposure in place.
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Change Exposure"));

    // With the drawing view focused, nothing is stretched.
    Goto(project.vector, 25);
    gateway.drawingFocus = true;
    ASSERT_NE(context->LoadDrawingObj(&existed), nullptr);
    // Frame 20 lies between the end of the stretched exposure and the cursor at 25, so it would be
    // filled if the load had stretched again.
    EXPECT_EQ(level->GetDrawing(20u), nullptr);
}

TEST_F(ToolDispatch, SheetKind6ChangesNothingOtherKindsResetTheTool)
{
    for (int kind : {6, 0, 3, 21, 25}) {
        SCOPED_TRACE(kind);
        brush->calls.clear();
        AS_DopeSheetUpdateData data;
        data.m_kind = AS_DopeSheetUpdateData::enNotifKind(kind);
        manager->OnUpdateDopeSheetObj(data);
        // Only whether a reset happened is checked, not how often. Of the kinds listed, 6 is the
        // one that must leave the tool alone.
        EXPECT_EQ(brush->Count("reset") > 0, kind != 6);
    }
    // Kinds 1 and 17 drop the current drawing.
    AS_DopeSheetUpdateData dropped;
    dropped.m_kind = AS_DopeSheetUpdateData::enNotifKind(1);
    manager->OnUpdateDopeSheetObj(dropped);
    EXPECT_EQ(manager->GetDopeSheetDrawingObj(), nullptr);
}

TEST_F(ToolDispatch, CellChangesOtherThanStates1And2WaitWhileAToolIsInUse)
{
    Goto(project.vector, 8);
    AS_DopeSheetDrawingObj* other = nullptr;
    {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        // Only the cell is made, without a drawing inside it, which is enough because the test
        // compares cells.
        other = it.CreateDrawing(nullptr);
    }
    // Back at frame 0 with the tool in use; then the cursor moves to frame 8.
    Goto(project.vector, 0);
    ASSERT_EQ(manager->GetDopeSheetDrawingObj(), cell);
    manager->SetToolInUse(true);
    AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
    // The position moves once and the different states are then announced for that same position,
    // so what the manager does depends on the state alone. While the tool is in use it stays with
    // the cell of frame 0 and turns to frame 8 only at the selection change.
    it.SetCurrentPos(8, it.GetCurrentPos().m_visIdx);
    for (auto state : {AS_CellIteratorObserverData::FrameMoved, AS_CellIteratorObserverData::SceneReset,
                       AS_CellIteratorObserverData::PageElementPicked}) {
        it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(state));
        EXPECT_EQ(manager->GetDopeSheetDrawingObj(), cell) << "state " << state;
    }
    it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    EXPECT_EQ(manager->GetDopeSheetDrawingObj(), other);
    // Without a tool in use, any state follows.
    manager->SetToolInUse(false);
    it.SetCurrentPos(0, it.GetCurrentPos().m_visIdx);
    it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::FrameMoved));
    EXPECT_EQ(manager->GetDopeSheetDrawingObj(), cell);
}

// Without a selection no flag has an effect. With one, the first flag is enough, the second does
// nothing while the brush is the tool, and the third reaches page elements but not drawn art.
TEST_F(ToolDispatch, AChosenPenReachesTheSelectionOnlyWhenItsFlagsSaySo)
{
    struct Row {
        const char* name;
        bool selection;
        bool onPage;  // a page cell without a current element: page elements are selected
        bool flags[4];
        bool applied;
    } rows[] = {
        {"no selection", false, false, {true, true, true, true}, false},
        {"a selection, the first flag", true, false, {true, false, false, false}, true},
        {"a selection, no flag", true, false, {false, false, false, false}, false},
        {"a selection, the text flag without the text tool", true, false, {false, true, false, false}, false},
        {"page elements, the third flag", true, true, {false, false, true, false}, true},
        {"page elements, the fourth flag", true, true, {false, false, false, true}, true},
        {"drawn art, the third flag", true, false, {false, false, true, false}, false},
    };
    Goto(project.page, 12);
    {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        it.CreateDrawing(nullptr)->CreateDrawing();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.onPage)
            Goto(project.page, 12);
        else
            Goto(project.vector, 0);
        manager->SetCurrentToolManager(true);
        manager->SelectTool(DT_DrawingToolManager::kBrush);
        auto* tool = dynamic_cast<SelectingTool*>(manager->GetDrawingTool());
        ASSERT_NE(tool, nullptr);
        tool->hasSelection = row.selection;
        // Counts the pen styles the tool received. It is cleared because the same tool may serve
        // several rows, and the 1 expected below also rules out applying the pen twice.
        tool->penStyles = 0;
        OB_PenStyleUpdateData data;
        for (int i = 0; i < 4; ++i)
            data.flags[i] = row.flags[i];
        // The view's counter only has meaning as a difference. The view is to be redrawn exactly
        // when the pen was applied, so a refused pen causes no redraw.
        const int invalidations = view.invalidations;
        manager->OnUpdatePenstyleEditor(data);
        EXPECT_EQ(tool->penStyles, row.applied ? 1 : 0);
        EXPECT_EQ(view.invalidations > invalidations, row.applied);
    }
}

// ---------------------------------------------------------------- page elements

class StateRecorder : public AS_CellIteratorObserverInterface {
public:
    // Registration lasts exactly as long as the object, so the global observable is never left
    // with a pointer to a recorder that has gone out of scope.
    StateRecorder() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~StateRecorder() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { states.push_back(data.m_state); }
    std::vector<int> states;
};

TEST_F(ToolDispatch, PageElementsArePickedWideOrNarrowAndTheCurrentOneIsAnnounced)
{
    GR_PageObj* page = MakePage(2);
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* element = page->GetElements().begin()->second;
    // 10 model units beside the element: inside the wide tolerance only.
    const UT_Point beside = Device(110, 50);
    // The first flag chooses the wide tolerance and the second selects what was found. The element
    // ends at x = 100, so x = 110 misses narrowly and hits widely, while (300, 300) misses even
    // with the wide tolerance. None of these four picks may change the current element.
    EXPECT_EQ(manager->PickCurrentPageElement(beside, false, false), nullptr);
    EXPECT_EQ(manager->PickCurrentPageElement(beside, true, false), element);
    EXPECT_EQ(manager->PickCurrentPageElement(Device(50, 50), false, false), element);
    EXPECT_EQ(manager->PickCurrentPageElement(Device(300, 300), true, false), nullptr);
    EXPECT_EQ(page->GetCurrentPageElement(), nullptr);

    // Created after the picks without select, so the single state expected below belongs to the
    // one pick that selects.
    StateRecorder recorder;
    EXPECT_EQ(manager->PickCurrentPageElement(beside, true, true), element);
    EXPECT_EQ(page->GetCurrentPageElement(), element);
    ASSERT_EQ(recorder.states.size(), 1u);
    EXPECT_EQ(recorder.states[0], AS_CellIteratorObserverData::PageElementPicked);
    // The element's drawing is now the one tools edit.
    EXPECT_EQ(manager->GetDrawingObj(), element->GetContent());
    // A miss with select clears the current element.
    EXPECT_EQ(manager->PickCurrentPageElement(Device(300, 300), true, true), nullptr);
    EXPECT_EQ(page->GetCurrentPageElement(), nullptr);
}

TEST_F(ToolDispatch, ADownOnAPageCellPicksTheElementBeforeTheTool)
{
    GR_PageObj* page = MakePage(3);
    ASSERT_NE(page, nullptr);
    brush->calls.clear();
    // A miss swallows the message: the result is true but the brush gets nothing. The second down,
    // 5 units beside the element, still picks it and then goes on to the brush within the same
    // message.
    EXPECT_TRUE(Send(Kind::kLeftButtonDown, {Device(300, 300)}));
    EXPECT_EQ(Calls(*brush), "");
    EXPECT_TRUE(Send(Kind::kLeftButtonDown, {Device(105, 50)}));
    EXPECT_EQ(Calls(*brush), "down");
    EXPECT_NE(page->GetCurrentPageElement(), nullptr);
}

TEST_F(ToolDispatch, AddPanelAndAddBubbleAreEnabledOnlyOnPageElements)
{
    struct Row {
        AS_DopeSheetLevelObj* level;
        bool enabled;
    } rows[] = {{project.page, true}, {project.vector, false}, {project.bitmap, false}, {project.sound, false}};
    for (const Row& row : rows) {
        Goto(row.level, 0);
        // Fresh objects for each row, so an enabled state can't carry over from the row before.
        // The test makes no page first: the kind of element at the cursor decides.
        GUT_CmdUI panel, bubble;
        manager->OnUpdateCreatePanel(&panel);
        manager->OnUpdateCreateBubble(&bubble);
        EXPECT_EQ(panel.IsEnabled(), row.enabled);
        EXPECT_EQ(bubble.IsEnabled(), row.enabled);
    }
}

TEST_F(ToolDispatch, AddPanelAndAddBubbleRunTheCreateCommandUnderTheirLabels)
{
    GR_PageObj* page = MakePage(4);
    ASSERT_NE(page, nullptr);
    struct Made {
        GR_PageObj* page = nullptr;
        int count = 0;
    } made;
    // A creation command of the editing tools: adds an element to the page.
    class AddElement : public UT_Command {
    public:
        explicit AddElement(GR_PageObj* page) : m_page(page) {}
        UT_Command* Execute() override
        {
            m_page->AddPageElement(m_page->CreatePageElement(nullptr), true);
            // A double negative: the command reports that it did change something.
            SetChangedNothing(false);
            return new AddElement(m_page);
        }

    private:
        GR_PageObj* m_page;
    };
    // The hook is static and this function captures locals by reference, so it must be taken out
    // again before the test returns. The checks in between don't leave the test early, so the
    // reset at the end is reached.
    DT_DrawingToolManager::s_makeCreatePageElementCommand =
        [&](AS_DopeSheetId, const UT_Id&, GR_PageObj* target, GR_VectorDrawingObj* content, DT_DrawingToolManager* by) {
            EXPECT_EQ(content, nullptr);
            EXPECT_EQ(by, manager.get());
            made.page = target;
            ++made.count;
            return static_cast<UT_Command*>(new AddElement(target));
        };
    const size_t elements = page->GetElements().size();
    manager->OnCreatePanel();
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Add panel"));
    manager->OnCreateBubble();
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Add Bubble"));
    EXPECT_EQ(made.page, page);
    EXPECT_EQ(made.count, 2);
    // One new element for each of the two commands, which shows that the commands were run and not
    // only made.
    EXPECT_EQ(page->GetElements().size(), elements + 2);
    // Not on a vector element.
    Goto(project.vector, 0);
    // The slot is called directly, past the menu's disabled state, so the slot itself must refuse:
    // the count stays at 2.
    manager->OnCreatePanel();
    EXPECT_EQ(made.count, 2);
    DT_DrawingToolManager::s_makeCreatePageElementCommand = nullptr;
}

} // namespace
