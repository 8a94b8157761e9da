// The exposure-sheet controller over a real project without showing the
// window: its queries over selections, the grid kept in step with the
// document and the cursor, the grid's selection copied back, the display
// settings and the colour picker's listener.

#include "SheetWindowFixture.h"
#include "exposuresheet/lighttable/DS_StaticLightTableControl.h"

#include "document/colour/CM_Color.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "document/project/AS_BkgAutoExtention.h"
#include "document/project/PR_UserColorSettings.h"
#include "gui/forms/UI_DialogColorPicker.h"
#include "support/TempDir.h"

#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_SaveLog.h"

#include <QLabel>
#include <QSplitter>
#include <QTest>

namespace {

// One row of the table in the test below. The frames are inclusive, and level picks how the
// selection is made as well as which element it covers. The empty flag means that no selected cell
// holds a drawing, so it is also true for a selection that does cover cells.
struct SelectionCase {
    const char* name;
    int level; // 0: A, 1: B, 2: A and B, -1: empty
    int first, last;
    bool editable, empty;
};

} // namespace

// Runs each selection through three queries at once. SelectionWithCells() must be the exact
// opposite of IsEmpty(), while IsEditable() stays true even where nothing is selected.
TEST_F(SheetWindowTest, EditableAndEmptyOverSelections)
{
    MakeWindow();
    // The expected values follow from the fixture's exposures, A on frames 0-7 and B on frames
    // 0-1. Frames 4-9 of B hold nothing, and frames 8-9 lie past the end of both elements, so both
    // rows count as empty. At frame 1 both elements show a drawing.
    const SelectionCase cases[] = {
        {"empty selection", -1, 0, 0, true, true},
        {"drawing cells", 0, 0, 2, true, false},
        {"past the last cell", 1, 4, 9, true, true},
        {"both elements at frame 1", 2, 1, 1, true, false},
        {"both elements past B's cells", 2, 8, 9, true, true},
    };
    for (const SelectionCase& c : cases) {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        if (c.level < 0) {
            cursor.SetEmptySelection();
        } else if (c.level == 2) {
            // Which of the two elements stands to the left depends on the composition order, so
            // the smaller column becomes the left edge and the larger the right edge.
            const int l = std::min(Column(a), Column(b)), r = std::max(Column(a), Column(b));
            cursor.SetSelection(AS_COVisIdx::ColumnGroup, c.first, l, c.last, r);
        } else {
            SelectCells(c.level == 0 ? a : b, c.first, c.last);
        }
        EXPECT_EQ(Impl()->IsEditable(), c.editable) << c.name;
        EXPECT_EQ(Impl()->IsEmpty(), c.empty) << c.name;
        EXPECT_EQ(Impl()->SelectionWithCells(), !c.empty) << c.name;
    }
}

// CheckLockSelection() gives two answers: the return value says whether the selected drawings
// agree on their lock state, and the reference argument receives that state. A mixed selection
// returns false and reports unlocked, and a selection without drawings agrees on unlocked.
TEST_F(SheetWindowTest, CheckLockSelectionMixedUnlockedLockedAndWithoutDrawings)
{
    MakeWindow();
    // Locking drawing "2" affects A's frames 3-7. Frames 1-4 then span both states: 1 and 2 show
    // the unlocked "1", 3 and 4 the locked "2".
    a->LockDrawing(two, true);
    struct Case {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int first, last;
        bool result, locked;
    } cases[] = {
        {"unlocked drawing", a, 0, 2, true, false},
        {"locked drawing", a, 3, 7, true, true},
        {"locked and unlocked", a, 1, 4, false, false},
        {"no drawing", b, 5, 9, true, false},
    };
    for (const Case& c : cases) {
        SelectCells(c.level, c.first, c.last);
        // The argument starts as the opposite of the expected value, so a call that returned
        // without writing it would fail the next check but one.
        bool locked = !c.locked;
        EXPECT_EQ(Impl()->CheckLockSelection(locked), c.result) << c.name;
        EXPECT_EQ(locked, c.locked) << c.name;
    }
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    // Starts as true so that the false expected below must have been written by the call on the
    // empty selection.
    bool locked = true;
    EXPECT_TRUE(Impl()->CheckLockSelection(locked));
    EXPECT_FALSE(locked);
}

// UpdateSetExposureTo() fills two flags. The first needs a drawing at or before the selection in
// that element; the second needs a single selected cell that itself holds a drawing. Frame 5 of B
// shows the difference: "x" ends at frame 1, so the first flag is true and the second false,
// although one cell is selected.
TEST_F(SheetWindowTest, SetExposureToAndExposureQueries)
{
    MakeWindow();
    struct Case {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int first, last;
        bool enable, oneCell;
    } cases[] = {
        {"one cell with a drawing", a, 4, 4, true, true},
        {"several cells", a, 4, 6, true, false},
        {"empty cell after drawings", b, 5, 5, true, false},
        {"first frame of drawings", b, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SelectCells(c.level, c.first, c.last);
        // Both outputs begin with the wrong value, so each one has to be written for the row to
        // pass.
        bool enable = !c.enable, oneCell = !c.oneCell;
        Impl()->UpdateSetExposureTo(enable, oneCell);
        EXPECT_EQ(enable, c.enable) << c.name;
        EXPECT_EQ(oneCell, c.oneCell) << c.name;
    }
    // A scene whose element shows nothing before the selection.
    AS_VectorGraphicLevelObj* empty = AddVector("Empty");
    // Column() looks the element up in the visible order, so that order is brought up to date
    // before SelectCells() uses it, and the grid is then rebuilt with the third column.
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    SelectCells(empty, 3, 3);
    bool enable = true, oneCell = true;
    Impl()->UpdateSetExposureTo(enable, oneCell);
    EXPECT_FALSE(enable);
    EXPECT_FALSE(oneCell);
}

// GetCurrentExposure() without arguments is a query with a side effect: it first moves the cursor
// to the top-left cell of the selection and then measures there. Callers that need the current
// cell afterwards must not expect it to stay where it was.
TEST_F(SheetWindowTest, CurrentExposureMovesToTheTopLeftCellFirst)
{
    MakeWindow();
    // Frames 4 to 6 of A with the current cell at the bottom: the exposure
    // measured is the one holding frame 4 (drawing "2", frames 3-7).
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    SelectCells(a, 4, 6);
    // Puts the current cell in B's column, outside the selection on A. Had it stayed where
    // SelectCells() left it, at frame 4 of A, the move made by the query could not be seen.
    cursor.SetCurrentPos(6, AS_COVisIdx(AS_COVisIdx::ColumnGroup, Column(b)));
    // The result is the length of the whole exposure and not the number of selected frames:
    // drawing "2" covers frames 3-7, which makes 5, while 3 frames are selected.
    EXPECT_EQ(Impl()->GetCurrentExposure(), 5);
    EXPECT_EQ(cursor.GetCurrentFrame(), 4);
    EXPECT_EQ(cursor.GetCurrentLevelPtr(), a);
    int start = -1;
    // This overload also returns the first frame of the exposure through start. A length of 3 from
    // frame 0 is drawing "1" of A, while the cursor now stands at frame 4 on drawing "2", so the
    // measured frame is not taken from the cursor.
    EXPECT_EQ(Impl()->GetCurrentExposure(99, 1, start), 3);
    EXPECT_EQ(start, 0);
    // A one-cell selection on drawing "1".
    SelectCells(a, 2, 2);
    EXPECT_EQ(Impl()->GetCurrentExposure(), 3);
}

// Two conditions must both hold: the cell shows a drawing, and its frame lies within the range
// that the extension object reports for the scene.
TEST_F(SheetWindowTest, FrameDeepCopyNeedsADrawingInsideTheAutoExtension)
{
    MakeWindow();
    AS_BkgAutoExtention* extension = AS_BkgAutoExtention::GetInstance();
    // The range is read from the extension object rather than written down, so the two rows with a
    // drawing compute their expected value from it. Frame 5 of B and frame 20 of A have no drawing
    // and expect false whatever the range is.
    const int first = extension->GetFirstFrame(scene), last = extension->GetLastFrame(scene);
    struct Case {
        AS_DopeSheetLevelObj* level;
        int frame;
        bool enabled;
    } cases[] = {{a, 0, 0 >= first && 0 <= last}, {a, 7, 7 >= first && 7 <= last}, {b, 5, false}, {a, 20, false}};
    for (const Case& c : cases) {
        SelectCells(c.level, c.frame, c.frame);
        // The rows carry no name, so the frame identifies a failing one; the four frames differ
        // from each other.
        EXPECT_EQ(Impl()->IsFrameDeepCopyEnabled(), c.enabled) << c.frame;
    }
}

// The queries take no element argument and answer for the cursor, so the test moves the selection
// between A and B and asks again.
TEST_F(SheetWindowTest, ColumnQueriesFollowTheCurrentElement)
{
    MakeWindow();
    SelectCells(a, 0, 0);
    EXPECT_TRUE(Impl()->IsVectorColumn());
    EXPECT_TRUE(Impl()->IsCellLevelColumn());
    EXPECT_FALSE(Impl()->IsBitmapColumn());
    EXPECT_FALSE(Impl()->IsSoundColumn());
    EXPECT_TRUE(Impl()->HasDrawing());
    EXPECT_TRUE(Impl()->OnlyOneCellSelected());
    EXPECT_EQ(Impl()->GetVisibleNumber(), 2);
    // With two visible columns the last one has index 1. Whether that is A depends on the
    // composition order, hence the comparison instead of a fixed value.
    EXPECT_EQ(Impl()->IsLastElement(), Column(a) == 1);
    SelectCells(b, 4, 6);
    // Frames 4-6 of B lie past "x", which ends at frame 1, so the same selection fails both the
    // drawing query and the one-cell query.
    EXPECT_FALSE(Impl()->HasDrawing());
    EXPECT_FALSE(Impl()->OnlyOneCellSelected());
    a->SetAnnotation(UT_String("walk"));
    SelectCells(a, 0, 0);
    EXPECT_EQ(Impl()->GetLevelAnnotation(), "walk");
    // A cell note belongs to one element and one frame. It is read back by grid column, and the
    // same frame in B's column must not show it.
    a->SetCellAnnotation(2, UT_String("blink"));
    EXPECT_EQ(Impl()->GetCellAnnotation(Column(a), 2), "blink");
    EXPECT_EQ(Impl()->GetCellAnnotation(Column(b), 2), "");
    UT_String name;
    Impl()->BuildNextLevelName(name);
    EXPECT_FALSE(name.empty());
    // The proposed name is the animation set's name made unique within the scene. Neither call
    // adds an element, so both arrive at the same name; adding one between them could change the
    // second result.
    EXPECT_EQ(name, scene->UniqLevelName(project->Get_AnimationSet_Name()));
}

// The row count is the number of frames in use plus 100, but it is raised and not lowered. The
// steps build on each other: 101 rows, 251, 400 kept, then 500.
TEST_F(SheetWindowTest, RowsFollowTheLastUsedFrameAndNeverShrink)
{
    // An empty scene: 1 frame in use and the 100 extra rows.
    CDopeSheetObj* other = AddScene("Empty");
    project->SetCurrentDopeSheet(other, CAnimationSetObj::ProjectScene);
    // The window is built after the switch of scene, so its first update already sees the empty
    // one.
    MakeWindow();
    EXPECT_EQ(Grid()->numFrames(), 101);
    EXPECT_EQ(Grid()->numLevels(), 0);

    // The scene grows to use frame 150: the next timing update gives 251.
    AS_VectorGraphicLevelObj* grown = AddVector(other, "G");
    const DopeSheetDrawingId d = grown->CreateDrawing(UT_String("g"));
    // Exposing 151 frames from frame 0 makes frame 150 the last one in use, and 151 + 100 gives
    // the 251 rows expected below.
    Expose(grown, d, 0, 151);
    other->GetSPCompositionOrder()->UpdateVisibleLevels();
    // The global cursor still belongs to the fixture's scene. It is set on the new one first
    // because the timing notice carries the cursor.
    AS_GlobalCellIteratorObservable.Initialize(other, other->GetSPCompositionOrder());
    project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged,
                                                    AS_GlobalCellIteratorObservable);
    EXPECT_EQ(Grid()->numFrames(), 251);
    // Timing leaves the columns to the next full update.
    EXPECT_EQ(Grid()->numLevels(), 0);
    Impl()->InternalUpdate();
    EXPECT_EQ(Grid()->numLevels(), 1);
    EXPECT_EQ(Grid()->numFrames(), 251);

    // 400 rows for a scene using 50 frames stay 400.
    Grid()->setNumFrames(400);
    // Removing 101 cells from frame 50 leaves frames 0-49. By the sum alone 50 + 100 = 150 rows
    // would do, so the 400 seen afterwards show that an update does not shrink the grid.
    grown->DeleteCells(50, 101, DD_DropMode());
    other->GetSPCompositionOrder()->InvalidateFrameRange();
    Impl()->InternalUpdate();
    EXPECT_EQ(Grid()->numFrames(), 400);

    // The cursor on the last row adds 100 rows.
    AS_GlobalCellIteratorObservable.SetCurrentPos(399, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    // Moving the cursor tells nobody by itself; the grid grows when the notice reaches the
    // controller. Frame 399 is the last of 400 rows, so 400 + 100 = 500.
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr,
                                                      AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    EXPECT_EQ(Grid()->numFrames(), 500);
}

// Follows a selection from the grid into the global cursor. The grid may have more columns than
// the scene has visible elements, and indexes beyond the last element must be cut back before they
// reach the cursor.
TEST_F(SheetWindowTest, GridSelectionPastTheLastColumnIsClampedIntoTheCursor)
{
    MakeWindow();
    // The grid shows more columns than the scene has visible elements.
    Grid()->setNumLevels(5);
    spy.Clear();
    const int before = Impl()->SelectionUpdateCount();
    // Frames 2-6 over columns 1-4. The scene has columns 0 and 1, so the right edge 4 becomes 1
    // and both edges meet in the same column; the frames pass unchanged. The current cell's column
    // 4 is cut back in the same way.
    Grid()->selectCells(2, 1, 6, 4);
    Grid()->setCurrentCell(6, 4);
    // A copy of the cursor, so the checks that follow read one fixed state.
    const AS_DopeSheetCellIterator cursor(AS_GlobalCellIteratorObservable);
    EXPECT_EQ(cursor.GetTopFrame(), 2);
    EXPECT_EQ(cursor.GetBottomFrame(), 6);
    EXPECT_EQ(cursor.GetLeftIdx().GetIndex(), 1);
    EXPECT_EQ(cursor.GetRightIdx().GetIndex(), 1);
    EXPECT_EQ(cursor.GetCurrentFrame(), 6);
    EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 1);
    EXPECT_FALSE(cursor.IsWholeLevelsSelection());
    // Each grid report went out once as kind 2 with -1; the controller,
    // the sender, never heard its own notice.
    ASSERT_FALSE(spy.cursorStates.empty());
    // The assertion before this loop matters, since a loop over an empty list would pass without
    // checking anything.
    for (int state : spy.cursorStates)
        EXPECT_EQ(state, AS_CellIteratorObserverData::SelectionChanged);
    // A higher count would mean that the controller had answered its own notice by copying the
    // cursor back into the grid it came from.
    EXPECT_EQ(Impl()->SelectionUpdateCount(), before);

    // A whole column selected in the grid is a whole-element selection.
    Grid()->selectLevel(0);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsWholeLevelsSelection());
}

// The rows are not independent. They run in order on one window, and a row's expected counts
// include what earlier rows left behind, so inserting or moving a row changes the numbers after
// it.
TEST_F(SheetWindowTest, DocumentNotificationsAsOneTable)
{
    MakeWindow();
    Impl()->m_showElementList = true;
    CDopeSheetObj* other = AddScene("Other");
    struct Row {
        const char* name;
        std::function<void()> before;
        std::function<void()> notify;
        int columns, listRows;
    };
    auto proxy = [this] { return project->GetDopeSheetNotifProxy(); };
    AS_VectorGraphicLevelObj* c = nullptr;
    const std::vector<Row> rows = {
        {"elements added to the current scene",
         [&] {
             // The lambdas capture c by reference. It is null while the table is built and gets
             // its value here, before the same row's notify uses it.
             c = AddVector("C");
             scene->GetSPCompositionOrder()->UpdateVisibleLevels();
         },
         [&] { proxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *scene, {c->GetLevelId()}, {}); },
         3, 3},
        {"elements added to another scene are ignored", [&] { AddVector(other, "O"); },
         [&] { proxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *other, {}, {}); }, 3, 3},
        {"elements removed reduce the columns at once", [] {},
         [&] {
             // The notice names A and B, but both stay in the scene. The grid trusts the notice
             // and drops from 3 columns to 3 - 2 = 1, and the next row's rebuild from the
             // composition order brings back 3.
             proxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsRemoved, *scene,
                                      {a->GetLevelId(), b->GetLevelId()}, {});
         },
         1, 0},
        {"composition order rebuilds grid and list", [] {},
         [&] { proxy()->NotifyCompositionOrder(nullptr, AS_DopeSheetUpdateData::CompositionOrderChanged, *scene); }, 3,
         3},
        {"the scene being removed clears the list", [] {},
         [&] { proxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRemoving, *scene); }, 3, 0},
        {"project settings update everything", [] {}, [&] { proxy()->NotifyAnimSettings(nullptr); }, 3, 0},
        {"an element renamed reloads the list", [] {},
         [&] { proxy()->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelRenamed, *scene, a); }, 3, 3},
        {"kind 6 is ignored whatever its category", [] {},
         [&] {
             AS_DopeSheetUpdateData data;
             data.m_category = AS_DopeSheetUpdateData::LevelCategory;
             data.m_kind = AS_DopeSheetUpdateData::CurrentSceneChanging;
             data.m_scene = scene;
             // Seven columns match no state of the scene. An update would set the grid back to 3,
             // so finding 7 afterwards proves that the notice was ignored.
             Grid()->setNumLevels(7);
             proxy()->UpdateAllObserver(nullptr, data);
         },
         7, 3},
    };
    for (const Row& row : rows) {
        row.before();
        row.notify();
        EXPECT_EQ(Grid()->numLevels(), row.columns) << row.name;
        EXPECT_EQ(Impl()->GetElementList()->count(), row.listRows) << row.name;
    }
}

// Each list row carries the composition-order position of its element, counted so that the top row
// has the highest. Code that goes from a row to an element must use PositionAt() and not the row
// number.
TEST_F(SheetWindowTest, ElementListRowsCarryPositionsFromTheTop)
{
    MakeWindow();
    CVZTListBox* list = Impl()->GetElementList();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    ASSERT_EQ(list->count(), 2);
    EXPECT_GT(list->PositionAt(0), list->PositionAt(1));
    for (int row = 0; row < list->count(); ++row) {
        // Looks the element up by the stored position and compares it with the row's text, which
        // ties the two together without assuming which element is on top.
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(list->PositionAt(row)));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(list->item(row)->text(), level->GetDecoratedLevelName().ToQString());
        EXPECT_TRUE(list->IsShownAt(row));
    }
}

// The label is never handed to the window; it is found through its object name. It belongs to a
// local widget, which is destroyed before TearDown() closes the window, so the window outlives the
// label.
TEST_F(SheetWindowTest, FrameCounterShowsCurrentAndLastFrame)
{
    QWidget main;
    auto* label = new QLabel(&main);
    label->setObjectName("pageNumbering");
    // B now holds a drawing up to frame 23.
    Expose(b, x, 0, 24);
    MakeWindow();
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr,
                                                      AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackStep));
    // Frames count from 0 inside and from 1 on the label: frame 0 shows as 1, and the last frame
    // in use, 23, as 24. Both playback kinds used here must refresh the text.
    EXPECT_EQ(label->text(), "1 / 24");
    AS_GlobalCellIteratorObservable.SetCurrentPos(9, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr,
                                                      AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackTick));
    EXPECT_EQ(label->text(), "10 / 24");
}

// Several requests made before the event loop runs end in one refresh, and it is forced if one of
// them asked for that.
TEST_F(SheetWindowTest, DeferredRefreshRequestsCoalesceIntoOneForcedRefresh)
{
    MakeWindow();
    // Runs events already waiting after the window was built, so they are not counted as results
    // of the requests below.
    QCoreApplication::processEvents();
    const int before = Impl()->SelectionUpdateCount();
    window->UpdateSelection_deferred(false);
    // The forced request comes second and joins the one already pending. The flags are combined,
    // so the earlier false does not win.
    window->UpdateSelection_deferred(true);
    EXPECT_EQ(Impl()->SelectionUpdateCount(), before);
    QTest::qWaitFor([&] { return Impl()->SelectionUpdateCount() > before; }, 2000);
    // The wait before this ends as soon as one refresh has run. The extra 30 ms give a second one
    // time to appear, without which the exact count would prove little.
    QTest::qWait(30);
    EXPECT_EQ(Impl()->SelectionUpdateCount(), before + 1);
    EXPECT_TRUE(Impl()->LastSelectionUpdateForced());
    // A request after the refresh ran starts anew, unforced.
    window->UpdateSelection_deferred(false);
    QTest::qWaitFor([&] { return Impl()->SelectionUpdateCount() > before + 1; }, 2000);
    EXPECT_EQ(Impl()->SelectionUpdateCount(), before + 2);
    // The forced flag must be cleared once a refresh has run, otherwise each later request would
    // inherit it.
    EXPECT_FALSE(Impl()->LastSelectionUpdateForced());
}

// Drives the controller through events sent by the grid: a column resized by the user, and a
// request to scroll to an element.
TEST_F(SheetWindowTest, GridEventsFocusWidthAndScrollToElement)
{
    MakeWindow();
    PR_UserColorSettings* settings = project->GetTimelineSettings();
    // 11: the width carried in frame is stored for the element of the column.
    Grid()->userResizeColumn(Column(a), 150);
    EXPECT_EQ(settings->GetColumnWidth(*a), 150);
    Grid()->userResizeColumn(Column(b), 12);
    // The requested 12 is below the grid's minimum, so the minimum is stored instead of the value
    // asked for.
    EXPECT_EQ(settings->GetColumnWidth(*b), DS_DopeSheetGrid::kMinColumnWidth);

    // 12: the element at a composition-order position becomes the current column.
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    Grid()->selectCells(0, 0, 3, 1);
    AS_GlobalCellIteratorObservable.SetCurrentPos(4, AS_COVisIdx(AS_COVisIdx::ColumnGroup, Column(a)));
    // The argument is a composition-order index and not a grid column; the two differ as soon as
    // an element is hidden. The jump drops the selection and changes the column but keeps frame 4.
    Grid()->WVScrollToLevel(nullptr, order->GetIdxFromLevelId(b->GetLevelId()));
    EXPECT_FALSE(Grid()->hasSelection());
    EXPECT_EQ(Grid()->currentLevel(), Column(b));
    EXPECT_EQ(Grid()->currentFrame(), 4);

    // 12 on a hidden element changes nothing.
    order->SetVisible(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(a->GetLevelId()), false);
    Grid()->selectCells(1, 0, 2, 0);
    // Read after selectCells(), which may itself move the current cell, so the later comparison
    // covers the scroll request alone.
    const int frame = Grid()->currentFrame(), level = Grid()->currentLevel();
    Grid()->WVScrollToLevel(nullptr, order->GetIdxFromLevelId(a->GetLevelId()));
    EXPECT_TRUE(Grid()->hasSelection());
    EXPECT_EQ(Grid()->currentFrame(), frame);
    EXPECT_EQ(Grid()->currentLevel(), level);
}

// A display switch lives in three places: the controller's member, the project's settings and the
// grid. A toggle has to change them together and mark the settings as modified.
TEST_F(SheetWindowTest, DisplayTogglesAreStoredInTheProjectSettings)
{
    MakeWindow();
    PR_UserColorSettings* settings = project->GetTimelineSettings();
    // Clears the mark first, so that finding it set below is the work of the toggle.
    settings->SetModified(false);
    window->OnDopeSheetShowLevelName();
    EXPECT_FALSE(Impl()->m_showLevelName);
    EXPECT_FALSE(settings->GetShowLevelName());
    EXPECT_FALSE(Grid()->GetShowLevelName());
    EXPECT_TRUE(settings->IsModified());
    // The command speaks of text while the stored flag speaks of bars, so the sense is reversed:
    // the first call turns the flag off and the second turns it on again.
    window->OnDopeSheetExposureWithText();
    EXPECT_FALSE(settings->GetShowTimingAsBar());
    EXPECT_FALSE(Grid()->GetShowTimingAsBar());
    window->OnDopeSheetExposureWithText();
    EXPECT_TRUE(settings->GetShowTimingAsBar());

    // A new window reads the stored switches, notes included.
    settings->SetShowNotes(false);
    // The assignment inside MakeWindow() builds the new window before it destroys the old one, so
    // for a moment two exist. The new one must take its switches from the settings.
    MakeWindow();
    EXPECT_FALSE(Impl()->m_showLevelName);
    EXPECT_TRUE(Impl()->m_showTimingAsBar);
    EXPECT_FALSE(Impl()->m_showNotes);
    EXPECT_FALSE(Grid()->GetShowLevelName());
}

TEST_F(SheetWindowTest, DefaultColourAlsoResetsTheWidthAndResetWidthResetsAll)
{
    MakeWindow();
    PR_UserColorSettings* settings = project->GetTimelineSettings();
    // The four values are width, red, green and blue. None equals a default, so each reset is
    // visible.
    settings->SetSettingForLevelObj(*a, PR_UserColorSettings::ColumnSettings{170, 1, 2, 3});
    settings->SetColumnWidth(*b, 60);
    // Writing to the settings leaves the grid as it was; the full update carries the stored widths
    // over.
    Impl()->InternalUpdate();
    EXPECT_EQ(Grid()->columnWidth(Column(a)), 170);
    SelectCells(a, 0, 0);
    spy.Clear();
    window->OnDefaultElementColor();
    const PR_UserColorSettings::ColumnSettings s = settings->GetSettingForLevelObj(*a);
    const PR_UserColorSettings::ColumnSettings kind = PR_UserColorSettings::GetColorFromColorRef(
        static_cast<uint32_t>(PR_Preferences::GetInstance()->GetLevelTypeColor(AS_DopeSheetLevelType::kVectorDrawing)));
    // The width returns to 100, the default from SetUp(), and not to the separate reset width of
    // 60 that OnResetWidth() uses further down.
    EXPECT_EQ(s.m_width, 100);
    EXPECT_EQ(s.m_red, kind.m_red);
    EXPECT_EQ(s.m_green, kind.m_green);
    EXPECT_EQ(s.m_blue, kind.m_blue);
    EXPECT_EQ(Grid()->columnWidth(Column(a)), 100);
    // Colour and width change together but must be announced by a single notice.
    ASSERT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records[0].m_category, AS_DopeSheetUpdateData::PreferencesCategory);

    // The command applies to the current element A, so B keeps its 60.
    EXPECT_EQ(Grid()->columnWidth(Column(b)), 60);
    // Every stored width becomes the product's reset width, 60.
    settings->SetColumnWidth(*b, 140);
    Impl()->InternalUpdate();
    window->OnResetWidth();
    EXPECT_EQ(settings->GetColumnWidth(*a), 60);
    EXPECT_EQ(settings->GetColumnWidth(*b), 60);
    EXPECT_EQ(Grid()->columnWidth(Column(a)), 60);
    EXPECT_EQ(Grid()->columnWidth(Column(b)), 60);
}

TEST_F(SheetWindowTest, ThePickerNeverCallsADeadOrFormerListener)
{
    // The picker is one shared object that lives longer than the window. It holds a pointer to its
    // listener, so the controller must withdraw both when its element goes away and when it is
    // destroyed itself.
    UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance();
    ASSERT_NE(picker, nullptr);
    MakeWindow();
    SelectCells(a, 0, 0);
    window->OnChangeElementColor();
    EXPECT_EQ(picker->GetListener(), Impl());
    picker->Hide();

    // Another scene made current: the element being coloured is gone.
    CDopeSheetObj* other = AddScene("Other");
    // Index 1 is the scene just added, after the fixture's own at 0. The switch goes through the
    // window, which gives the controller the chance to withdraw.
    window->SetCurrentScene(1);
    EXPECT_EQ(project->GetCurrentDopeSheet(), other);
    EXPECT_EQ(picker->GetListener(), nullptr);

    // The window closed while the picker listens to it.
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    SelectCells(a, 0, 0);
    window->OnChangeElementColor();
    EXPECT_EQ(picker->GetListener(), Impl());
    // Destroys the window while it is still the listener; a pointer left in the picker would
    // dangle from here on.
    window.reset();
    EXPECT_EQ(picker->GetListener(), nullptr);
    picker->Hide();
}

TEST_F(SheetWindowTest, PickedColourGoesToTheCurrentElement)
{
    MakeWindow();
    SelectCells(b, 0, 0);
    CM_SingleVersionColor colour(UT_String(), CM_Color::Solid, 0, false);
    // A solid colour is given as a single marker at position 0.0, from which the controller takes
    // red, green and blue.
    colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(0.0, CM_Rgba(10, 200, 30, 255)));
    // A width other than the default shows that storing a colour keeps the element's width. It is
    // set before spy.Clear(), so it cannot add to the notices counted below.
    project->GetTimelineSettings()->SetColumnWidth(*b, 77);
    spy.Clear();
    Impl()->OnColorPickerChange(colour);
    const PR_UserColorSettings::ColumnSettings s = project->GetTimelineSettings()->GetSettingForLevelObj(*b);
    // The width 77 survives and the alpha value has no place in the settings. The extra
    // parentheses are needed because the macro would otherwise split the braces at their commas.
    EXPECT_EQ(s, (PR_UserColorSettings::ColumnSettings{77, 10, 200, 30}));
    ASSERT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records[0].m_category, AS_DopeSheetUpdateData::PreferencesCategory);
}

// Checks the update slots that set the state of menu commands. The first ten rows read display
// flags and stay enabled; the last four depend on the selection and are never checked.
TEST_F(SheetWindowTest, SlotUpdateRulesAsOneTable)
{
    MakeWindow();
    struct Row {
        const char* slot;
        std::function<void()> set;
        bool enabled, checked;
    };
    // Slots are called by name, so each string must match the slot's name letter for letter, or
    // invokeMethod() returns false and the test stops. For the cell rows, frame 1 is one cell and
    // frames 1-3 are three, while frames 4-6 of B hold no drawing to send.
    const std::vector<Row> rows = {
        {"OnUpdateDopeSheetShowLevelName", [&] { Impl()->m_showLevelName = true; }, true, true},
        {"OnUpdateDopeSheetShowLevelName", [&] { Impl()->m_showLevelName = false; }, true, false},
        {"OnUpdateDopeSheetExposureWithText", [&] { Impl()->m_showTimingAsBar = true; }, true, true},
        {"OnUpdateDopeSheetExposureWithText", [&] { Impl()->m_showTimingAsBar = false; }, true, false},
        {"OnUpdateToggleAnnotation", [&] { Impl()->m_showNotes = true; }, true, true},
        {"OnUpdateToggleAnnotation", [&] { Impl()->m_showNotes = false; }, true, false},
        {"OnUpdateHideStaticLigthTable", [&] { Impl()->m_showLightTable = true; }, true, true},
        {"OnUpdateHideStaticLigthTable", [&] { Impl()->m_showLightTable = false; }, true, false},
        {"OnUpdateHideVZTListBox", [&] { Impl()->m_showElementList = true; }, true, true},
        {"OnUpdateHideVZTListBox", [&] { Impl()->m_showElementList = false; }, true, false},
        {"OnUpdateEditCell", [&] { SelectCells(a, 1, 1); }, true, false},
        {"OnUpdateEditCell", [&] { SelectCells(a, 1, 3); }, false, false},
        {"OnUpdateSendSelectionToSLT", [&] { SelectCells(a, 1, 3); }, true, false},
        {"OnUpdateSendSelectionToSLT", [&] { SelectCells(b, 4, 6); }, false, false},
    };
    for (const Row& row : rows) {
        row.set();
        // The record starts enabled, as the router leaves it.
        GUT_CmdUI record;
        // A slot that sets nothing but the check mark leaves this value alone, so an expected
        // false must come from the slot disabling the command.
        record.SetEnabled(true);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), row.slot, Qt::DirectConnection,
                                              Q_ARG(GUT_CmdUI*, &record)))
            << row.slot;
        EXPECT_EQ(record.IsEnabled(), row.enabled) << row.slot;
        EXPECT_EQ(record.IsChecked(), row.checked) << row.slot;
        EXPECT_EQ(record.IsCheckedInMenu(), row.checked) << row.slot;
    }
}

TEST_F(SheetWindowTest, SelectionSentToTheLightTableAndQueuedDrawings)
{
    MakeWindow();
    DS_StaticLightTableControl control;
    window->SetLightTableCtrl(&control);
    // Four cells but two drawings: frames 1-2 show "1" and frames 3-4 show "2". The strip lists
    // each drawing once, in frame order.
    SelectCells(a, 1, 4);
    window->OnSendSelectionToSLT();
    DS_SLTListBox* strip = Impl()->GetLightTableList();
    ASSERT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->Tile(0)->GetElement()->m_name, a->GetDrawing(one)->GetName());
    EXPECT_EQ(strip->Tile(1)->GetElement()->m_name, a->GetDrawing(two)->GetName());
    // A queued drawing already listed is not listed twice.
    window->Add2Slt(strip->Tile(0)->GetElement()->m_key);
    // The key names the drawing by scene, element and drawing id, the way the strip identifies its
    // entries. This one is new, so the count goes from 2 to 3.
    window->Add2Slt(AS_DrawingKey(scene->GetDopeSheetId(), b->GetCommonLevelId(), x, UT_Id(0)));
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->Tile(2)->GetElement()->m_name, b->GetDrawing(x)->GetName());
    EXPECT_EQ(control.GetElements().size(), 3u);
    // The tiles go before the control they show.
    strip->OnRemoveAll();
    EXPECT_TRUE(control.GetElements().empty());
}

// A full round trip: change the settings through window and grid, save, replace the project, load,
// and check that a new window shows the same state.
TEST_F(SheetWindowTest, DisplaySettingsColourAndWidthKeptThroughSaveAndReopen)
{
    MakeWindow();
    PR_UserColorSettings* settings = project->GetTimelineSettings();
    window->OnDopeSheetShowLevelName();
    window->OnDopeSheetExposureWithText();
    settings->SetShowNotes(false);
    Grid()->userResizeColumn(Column(a), 135);
    SelectCells(b, 0, 0);
    CM_SingleVersionColor colour(UT_String(), CM_Color::Solid, 0, false);
    colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(0.0, CM_Rgba(250, 120, 5, 255)));
    Impl()->OnColorPickerChange(colour);
    // The pointers a and b die with the old project. The ids are copied because they find the same
    // elements in the loaded one.
    const DopeSheetLevelId aId = a->GetLevelId(), bId = b->GetLevelId();
    window.reset();

    TestTempDir dir;
    ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(dir.path().c_str())), project.get()));
    // Storing the project is followed by executing the save log; both have to succeed before the
    // folder is read back.
    ASSERT_TRUE(CDatabaseManager::GetSaveLog()->Execute());
    const UT_String name = project->Get_AnimationSet_Name();

    // The project is closed and read back into a new one.
    project->GetDopeSheetNotifProxy()->RemoveObserver(&spy);
    // The global pointer to the open project is cleared before the next line destroys the old
    // object, so it never refers to a dead project.
    CAnimationSetObj::SetOpenProject(nullptr);
    project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    // The new project has its own notification proxy, so the spy has to be registered again.
    project->GetDopeSheetNotifProxy()->AddObserver(&spy);
    ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(
        PL_FileSpec(UT_String((dir.path() + "/" + name.ToQString().toStdString()).c_str())), project.get()));
    scene = project->GetCurrentDopeSheet();
    ASSERT_NE(scene, nullptr);
    a = dynamic_cast<AS_VectorGraphicLevelObj*>(scene->GetLevelPtr(aId));
    b = dynamic_cast<AS_VectorGraphicLevelObj*>(scene->GetLevelPtr(bId));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The global cursor still refers to the scene of the destroyed project. It must be moved to
    // the loaded scene before MakeWindow() builds a window that reads it.
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());

    MakeWindow();
    EXPECT_FALSE(Impl()->m_showLevelName);
    EXPECT_FALSE(Impl()->m_showTimingAsBar);
    EXPECT_FALSE(Impl()->m_showNotes);
    EXPECT_FALSE(Grid()->GetShowLevelName());
    EXPECT_FALSE(Grid()->GetShowTimingAsBar());
    EXPECT_EQ(Grid()->columnWidth(Column(a)), 135);
    const PR_UserColorSettings::ColumnSettings s = project->GetTimelineSettings()->GetSettingForLevelObj(*b);
    EXPECT_EQ(s.m_red, 250);
    EXPECT_EQ(s.m_green, 120);
    EXPECT_EQ(s.m_blue, 5);
}

// Each kind of cursor notice has its own mix of work: a full update, an immediate selection
// refresh, a deferred one, or none of these.
TEST_F(SheetWindowTest, CursorNotificationsAsOneTable)
{
    MakeWindow();
    // Lets work queued while the window was built finish, so the first row starts from a steady
    // count.
    QTest::qWait(5);
    struct Row {
        AS_CellIteratorObserverData::State kind;
        // The second number is a running total that includes the first: PlaybackStopped with 1 and
        // 2 means one refresh at once and one more from the event loop.
        int immediate, afterTurn; // selection refreshes now and after an event-loop turn
        bool columnsFollow;       // a full update brings the grid to the scene's columns
    } rows[] = {
        {AS_CellIteratorObserverData::FrameMoved, 0, 0, true},
        {AS_CellIteratorObserverData::SelectionChanged, 0, 1, false},
        {AS_CellIteratorObserverData::PlaybackTick, 0, 0, false},
        {AS_CellIteratorObserverData::PlaybackStep, 1, 1, false},
        {AS_CellIteratorObserverData::PlaybackStopped, 1, 2, false},
    };
    for (const Row& r : rows) {
        // The scene has 2 visible columns, so 4 is deliberately wrong. A full update corrects it
        // to 2; a mere selection refresh leaves it.
        Grid()->setNumLevels(4);
        const int before = Impl()->SelectionUpdateCount();
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(r.kind));
        EXPECT_EQ(Impl()->SelectionUpdateCount() - before, r.immediate) << r.kind;
        QTest::qWaitFor([&] { return Impl()->SelectionUpdateCount() - before >= r.afterTurn; }, 2000);
        // For a row that expects no refresh the wait above returns at once, so this pause is what
        // would reveal an unwanted one.
        QTest::qWait(30);
        EXPECT_EQ(Impl()->SelectionUpdateCount() - before, r.afterTurn) << r.kind;
        EXPECT_EQ(Grid()->numLevels(), r.columnsFollow ? 2 : 4) << r.kind;
    }
}

// The notices are sent by hand and nothing in the project changes with them. The scene reported as
// removed therefore still exists for the rows that follow.
TEST_F(SheetWindowTest, DrawingTimingAndSceneNotificationsRefreshTheSelection)
{
    MakeWindow();
    auto proxy = [this] { return project->GetDopeSheetNotifProxy(); };
    AS_DopeSheetDrawingObj* drawing = a->GetDrawing(one);
    const AS_DrawingKey key(scene->GetDopeSheetId(), a->GetCommonLevelId(), one, UT_Id(0));
    struct Row {
        const char* name;
        std::function<void()> notify;
        int refreshes; // selection copies into the grid
    };
    const std::vector<Row> rows = {
        {"drawing renamed",
         [&] { proxy()->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingRenamed, key, *scene, a, drawing); },
         1},
        {"drawing lock",
         [&] {
             proxy()->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingLockChanged, key, *scene, a, drawing);
         },
         1},
        {"drawing added is left to its own refresh",
         [&] { proxy()->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingAdded, key, *scene, a, drawing); },
         0},
        {"drawing cleared likewise",
         [&] { proxy()->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingCleared, key, *scene, a, drawing); },
         0},
        {"timing changed",
         [&] {
             proxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_GlobalCellIteratorObservable);
         },
         1},
        {"cells removed",
         [&] { proxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::CellsRemoved, AS_GlobalCellIteratorObservable); },
         1},
        {"cell note",
         [&] {
             proxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::CellNoteChanged, AS_GlobalCellIteratorObservable);
         },
         1},
        {"scene removed", [&] { proxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRemoved, *scene); }, 1},
        {"scene renamed changes nothing shown",
         [&] { proxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, *scene); }, 0},
    };
    for (const Row& row : rows) {
        const int before = Impl()->SelectionUpdateCount();
        row.notify();
        // Compared straight after the notice, without running the event loop, so the number covers
        // refreshes made during the call and not deferred ones.
        EXPECT_EQ(Impl()->SelectionUpdateCount() - before, row.refreshes) << row.name;
    }
    // A timing change at a cursor on another element applies its stored width.
    project->GetTimelineSettings()->SetColumnWidth(*b, 75);
    // The grid takes the stored 75 during the timing notice itself; the test makes no call to
    // InternalUpdate().
    proxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_GlobalCellIteratorObservable);
    EXPECT_EQ(Grid()->columnWidth(Column(b)), 75);
}
