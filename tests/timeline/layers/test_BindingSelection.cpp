// The binding's notifications, its one rebuild per Update, the selection in
// both directions with the cell cursor, the selected ranges, the scenes and
// the frames of the selection.

#include "timeline/layers/BindingFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records each broadcast of the cursor with the binding's notifying flag as it stood at that
// moment. The flag has to be read inside the callback, since it is down again once the binding has
// finished. Without a binding the flag reads false.
struct CursorSpy : AS_CellIteratorObserverInterface {
    TL_WebVorlLayerList* binding = nullptr;
    std::vector<std::pair<int, bool>> heard; // state, binding notifying
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        heard.emplace_back(data.m_state, binding && binding->IsNotifyingCellIterator());
    }
};

// Keeps only the kind of each notification, in order of arrival.
struct DocumentSpy : AS_DopeSheetObserverInterface {
    std::vector<int> kinds;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override { kinds.push_back(data.m_kind); }
};

// Counts notifications with code 0 and ignores all other codes.
struct Counter : TL_Listener {
    int n = 0;
    void OnNotified(TL_Notifier*, int code) override { n += code == 0; }
};

// Flattens a selection for comparison: each layer index is paired with start * 100 + count, or
// with -1 when the whole layer is selected. Three cells from 4 read 403. The encoding needs counts
// below 100. Rows keep the selection's own order, and the parameter is a copy because the walk
// keeps its position inside the selection.
std::vector<std::pair<int, int>> Rows(TL_Selection selection)
{
    std::vector<std::pair<int, int>> out;
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer())
        out.emplace_back(i, selection.GetCells().IsCell() ? selection.GetCells().GetStartCell() * 100 +
                                                                selection.GetCells().GetNumberOfCells()
                                                          : -1);
    return out;
}

// Drops the group and keeps the plain indices, in the order of the collection.
std::vector<int> Indices(const AS_COVisIdxCol& levels)
{
    std::vector<int> out;
    for (const AS_COVisIdx& level : levels)
        out.push_back(level.GetIndex());
    return out;
}

// Adds two counters to a connected binding, one for general notices and one for selection notices,
// so that a test can tell which of the two channels was used.
class BindingSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        binding.ConnectToDataSet(fixture.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        // The counters join after the connection, so anything announced while connecting is not
        // counted.
        binding.AddListener(listeners);
        binding.AddSelectionListener(selectionListeners);
    }
    void TearDown() override { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }
    // Forces a rebuild and passes true, which restores the selection by level instead of taking it
    // from the cursor.
    void Rebuild()
    {
        binding.MarkForUpdate(true);
        binding.Update(true);
    }

    SceneFixture fixture;
    ExposeBinding binding;
    Counter listeners;
    Counter selectionListeners;
};

// ---- notifications ----

TEST_F(BindingSelection, DocumentNotificationsMarkByCategory)
{
    using D = AS_DopeSheetUpdateData;
    AS_CellIterator timing(fixture.scene, fixture.Order());
    // The arguments are top frame, left index, bottom frame and right index: frames 0..3 of level
    // 1.
    timing.SetSelection(AS_COVisIdx::AllGroup, 0, 1, 3, 1);
    struct Case {
        const char* what;
        int category;
        D::enNotifKind kind;
        AS_DopeSheetLevelObj* level;
        const AS_CellIterator* cursor;
        // Whether the notification must leave the binding marked for an update.
        bool marks;
        // Whether the notification must empty the remembered children.
        bool forgets;
    };
    // Renames, moves and timing changes keep the remembered children. A scene change, a refresh
    // after removal, a drawing being removed and a changed order drop them. "levels removed"
    // appears twice to separate a notice with ids from one without.
    const Case cases[] = {
        {"scene renamed", D::SceneCategory, D::SceneRenamed, nullptr, nullptr, true, false},
        {"current scene changed", D::SceneCategory, D::CurrentSceneChanged, nullptr, nullptr, true, true},
        {"level removed refresh", D::LevelCategory, D::LevelRemovedRefresh, nullptr, nullptr, true, true},
        {"level renamed", D::LevelCategory, D::LevelRenamed, fixture.vector, nullptr, true, false},
        {"levels removed", D::LevelCategory, D::LevelsRemoved, nullptr, nullptr, true, false},
        {"levels removed without ids", D::LevelCategory, D::LevelsRemoved, nullptr, nullptr, false, false},
        {"drawing renamed", D::DrawingLevelCategory, D::DrawingRenamed, fixture.vector, nullptr, true, false},
        {"drawing removing", D::DrawingLevelCategory, D::DrawingRemoving, fixture.vector, nullptr, true, true},
        {"drawing without level", D::DrawingLevelCategory, D::DrawingAdded, nullptr, nullptr, true, false},
        {"timing", D::TimingCategory, D::TimingChanged, nullptr, &timing, true, false},
        {"timing without a cursor", D::TimingCategory, D::TimingChanged, nullptr, nullptr, false, false},
        {"order changed", D::CompositionOrderCategory, D::CompositionOrderChanged, nullptr, nullptr, true, true},
        {"element moved", D::CompositionOrderCategory, D::ElementMoved, nullptr, nullptr, true, false},
        {"peg changed", D::ScenePlanningCategory, D::PegChanged, fixture.peg, nullptr, true, false},
        {"scene planning", D::ScenePlanningCategory, D::CameraChanged, nullptr, nullptr, true, false},
        {"settings", D::AnimSettingsCategory, D::NoKind, nullptr, nullptr, true, false},
        {"effects", D::EffectCategory, D::EffectChanged, nullptr, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the mark left by the previous row, so that the check after the call reflects this
        // row alone.
        binding.Update(true);
        ASSERT_FALSE(binding.IsMarkedForUpdate());
        // An arbitrary pair is planted so that an empty map afterwards can only mean that this
        // notification cleared it.
        binding.rememberedChildren()[DopeSheetLevelId(1)] = DopeSheetLevelId(2);
        D data;
        data.m_scene = fixture.scene;
        data.m_category = c.category;
        data.m_kind = c.kind;
        data.m_level = c.level;
        data.m_cellIterator = c.cursor;
        if (std::string(c.what) == "levels removed")
            data.m_levelIds = {fixture.vector->GetLevelId()};
        const int rebuilds = binding.GetRebuildCount();
        binding.OnUpdateDopeSheet(data);
        EXPECT_EQ(binding.IsMarkedForUpdate(), c.marks);
        EXPECT_EQ(binding.rememberedChildren().empty(), c.forgets);
        EXPECT_EQ(binding.GetRebuildCount(), rebuilds); // nothing rebuilds before Update
    }
}

// Here the notices go through the project's notification proxy instead of a direct call. On that
// path a rename or a timing change does not mark the binding, although a direct call with a
// renamed level does.
TEST_F(BindingSelection, ItsOwnObserverMarksOrderChangesAndLocksOnly)
{
    using D = AS_DopeSheetUpdateData;
    struct Case {
        int category;
        D::enNotifKind kind;
        bool marks;
    };
    const Case cases[] = {{D::CompositionOrderCategory, D::ElementMoved, true},
                          {D::LevelCategory, D::LevelLockChanged, true},
                          {D::LevelCategory, D::LevelRenamed, false},
                          {D::TimingCategory, D::TimingChanged, false}};
    for (const Case& c : cases) {
        binding.Update(true);
        const int before = listeners.n;
        D data;
        data.m_category = c.category;
        data.m_kind = c.kind;
        fixture.project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);
        EXPECT_EQ(binding.IsMarkedForUpdate(), c.marks) << c.kind;
        // A notice that marks also tells the listeners exactly once; one that is ignored tells
        // them nothing.
        EXPECT_EQ(listeners.n - before, c.marks ? 1 : 0) << c.kind;
    }
}

// Sends each cursor state from 0 to 6 to the binding. State 0 only marks, state 2 takes over the
// cursor's selection, state 4 is silent, and the states other than 0 and 4 tell the listeners
// once.
TEST_F(BindingSelection, CursorStatesReflectMarkAndRefresh)
{
    fixture.Order();
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        binding.Update(true);
        // Frames 1..2 of level 3 on the cursor. Setting this sends nothing the binding acts on;
        // the explicit broadcast below does.
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 1, 3, 2, 3);
        AS_GlobalCellIteratorObservable.SetCurrentPos(1, AS_COVisIdx(AS_COVisIdx::AllGroup, 3));
        const int before = listeners.n;
        AS_CellIteratorObserverData data(static_cast<AS_CellIteratorObserverData::State>(state));
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        EXPECT_EQ(binding.IsMarkedForUpdate(), state == 0);
        EXPECT_EQ(listeners.n - before, state == 0 || state == 4 ? 0 : 1);
        EXPECT_EQ(binding.GetInternalSelection().IsLayerIncluded(3), state == 2);
        // Emptied after each round, otherwise the layer taken over in state 2 would still be
        // included in the rounds after it.
        binding.SetInternalSelection(TL_Selection());
    }
    // A selection change without a current element empties the selection.
    binding.SetInternalSelection(TL_Selection(2));
    // Index -1 means that there is no current element. The cursor's selected range is not cleared
    // by any call here.
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, -1));
    AS_CellIteratorObserverData changed(AS_CellIteratorObserverData::SelectionChanged);
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, changed);
    EXPECT_EQ(binding.GetInternalSelection().GetNumberOfLayers(), 0);
}

// Fifteen marks by three routes must cost one rebuild, and levels that survive must keep their
// layer objects.
TEST_F(BindingSelection, SeveralMarksThenOneUpdateRebuildOnceKeepingSurvivingLayers)
{
    // Keyed by level id, because the indices behind the deleted level shift down by one.
    std::map<int, TL_Layer*> before;
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i)
        before[binding.GetLevelIds()[static_cast<size_t>(i)].GetId()] = binding.GetInternalLayer(i);
    const DopeSheetLevelId removed = fixture.bitmap->GetLevelId();
    fixture.scene->DeleteLevel(removed, false);
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::CompositionOrderCategory;
    data.m_kind = AS_DopeSheetUpdateData::ElementMoved;
    const int rebuilds = binding.GetRebuildCount();
    for (int i = 0; i < 5; ++i) {
        binding.OnUpdateDopeSheet(data);
        binding.MarkForUpdate(fixture.vector->GetLevelId());
        binding.MarkForUpdate(true);
    }
    binding.Update(true);
    // The first Update has cleared the mark, so this call and the next find nothing to do,
    // whatever their argument.
    binding.Update(true);
    binding.Update(false);
    EXPECT_EQ(binding.GetRebuildCount(), rebuilds + 1);
    ASSERT_EQ(binding.GetNumberOfInternalLayers(), 8);
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i) {
        const int id = binding.GetLevelIds()[static_cast<size_t>(i)].GetId();
        EXPECT_NE(id, removed.GetId());
        // Compared by pointer: a surviving level keeps the very same layer, even at a new index.
        EXPECT_EQ(binding.GetInternalLayer(i), before[id]) << id;
    }
}

// Covers the gap between the deletion of a level and the next rebuild, in which the layer still
// exists and can be hovered.
TEST_F(BindingSelection, ALayerOfADeletedLevelNeverReadsItBeforeTheRebuild)
{
    TL_ElementLayer* layer = static_cast<TL_ElementLayer*>(binding.GetInternalLayer(1));
    ASSERT_EQ(layer->GetLevel(), fixture.vector);
    const DopeSheetLevelId id = fixture.vector->GetLevelId();
    // The level is gone after this call, while the layer held a pointer to it. The id was copied
    // beforehand because the notice still needs it.
    fixture.scene->DeleteLevel(id, false);
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::LevelCategory;
    data.m_kind = AS_DopeSheetUpdateData::LevelsRemoved;
    data.m_levelIds = {id};
    binding.OnUpdateDopeSheet(data);
    // Still the old layer, but it has let go of its level: a hover reads nothing.
    EXPECT_EQ(binding.GetInternalLayer(1), layer);
    // The notice itself cuts the link, using the ids it carries; it does not wait for the rebuild.
    EXPECT_EQ(layer->GetLevel(), nullptr);
    UT_String tip;
    EXPECT_FALSE(layer->GetToolTip(3, tip));
    // Pointer input rebuilds first.
    const int rebuilds = binding.GetRebuildCount();
    binding.UpdateBeforeInput();
    EXPECT_EQ(binding.GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(binding.FindInternalLayerIndexFromLevelId(id), -1);
    // With nothing marked the second call does not rebuild, so calling this ahead of every input
    // event costs no extra rebuild.
    binding.UpdateBeforeInput();
    EXPECT_EQ(binding.GetRebuildCount(), rebuilds + 1);
}

// ---- selection ----

TEST_F(BindingSelection, VisibleToInternalAndBack)
{
    // Collapsing P removes A and B from the rows, so row 1 is internal 3, row 2 is internal 4 and
    // row 6 is internal 8.
    fixture.Order()->SetCollapsed(0, true);
    Rebuild();
    ASSERT_EQ(binding.GetVisibleLayerList(), std::vector<int>({0, 3, 4, 5, 6, 7, 8}));
    TL_Selection visible;
    visible.AddLayer(2, TL_CellsSelection(4, 3));
    visible.AddLayer(1);
    visible.AddLayer(40); // no such row: dropped
    binding.SetSelection(visible);
    TL_Selection internal = binding.GetInternalSelection();
    // Rows 2 and 1 become internal 4 and 3 in the order they were added, with the cells carried
    // over unchanged.
    EXPECT_EQ(Rows(internal), (std::vector<std::pair<int, int>>{{4, 403}, {3, -1}}));
    // No current layer was set on the visible selection; the one added first is the current one.
    EXPECT_EQ(internal.GetCurrentSelectedLayer(), 4);
    EXPECT_TRUE(binding.GetInternalLayer(4)->IsSelected());
    EXPECT_TRUE(binding.GetInternalLayer(4)->IsCurrent());
    EXPECT_TRUE(binding.GetInternalLayer(3)->IsSelected());
    EXPECT_FALSE(binding.GetInternalLayer(3)->IsCurrent());
    TL_Selection back = binding.GetSelection();
    EXPECT_EQ(Rows(back), (std::vector<std::pair<int, int>>{{2, 403}, {1, -1}}));
    EXPECT_EQ(back.GetCurrentSelectedLayer(), 2);

    // A hidden child in the internal selection is not a row, but its parent row knows.
    TL_Selection hidden;
    hidden.AddLayer(1);
    hidden.AddLayer(5);
    hidden.SetCurrentSelectedLayer(1);
    binding.SetInternalSelection(hidden);
    // A has no row while P is collapsed, so only M remains, at row 3. The current layer was A, so
    // the visible selection has none and gives -1.
    EXPECT_EQ(Rows(binding.GetSelection()), (std::vector<std::pair<int, int>>{{3, -1}}));
    EXPECT_EQ(binding.GetSelection().GetCurrentSelectedLayer(), -1);
    // The argument is a visible row. Row 0 is P, whose hidden child A is selected, row 3 is M
    // without children, and a row that does not exist gives false.
    EXPECT_TRUE(binding.ChildIsSelected(0));
    EXPECT_FALSE(binding.ChildIsSelected(3));
    EXPECT_FALSE(binding.ChildIsSelected(99));

    // With children: the peg brings its two elements.
    binding.SetSelectionWithChilds(TL_Selection(0));
    // P is still collapsed here, so the children are added although they have no rows of their
    // own.
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {2, -1}}));
}

// Takes the cursor's selection into the binding, first as a block of cells, then as a list of
// whole levels, then empty.
TEST_F(BindingSelection, CursorToSelection)
{
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    // Top frame 2, left index 1, bottom frame 5, right index 2. Both ends are included, so each
    // layer gets four cells from 2, written 204.
    cursor.SetSelection(AS_COVisIdx::AllGroup, 2, 1, 5, 2);
    cursor.SetCurrentPos(3, AS_COVisIdx(AS_COVisIdx::AllGroup, 2));
    binding.ReflectCellIteratorSelection();
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{1, 204}, {2, 204}}));
    EXPECT_EQ(binding.GetInternalSelection().GetCurrentSelectedLayer(), 2);

    // A list of levels selects them whole, and they need not be neighbours. The current layer
    // comes from the cursor's position, not from the order of the list.
    cursor.SetSelection(AS_COVisIdxCol{{AS_COVisIdx::AllGroup, 3}, {AS_COVisIdx::AllGroup, 6}});
    cursor.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 6));
    binding.ReflectCellIteratorSelection();
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{3, -1}, {6, -1}}));
    EXPECT_EQ(binding.GetInternalSelection().GetCurrentSelectedLayer(), 6);
    EXPECT_EQ(selectionListeners.n, 0); // nobody is told

    cursor.SetEmptySelection();
    binding.ReflectCellIteratorSelection();
    EXPECT_EQ(binding.GetInternalSelection().GetNumberOfLayers(), 0);
}

// The opposite direction, on a separate cursor. Each row gives a selection and three flags and
// expects the levels, the frame range and whether whole levels are selected.
TEST_F(BindingSelection, SelectionToCursor)
{
    AS_CellIterator cursor(fixture.scene, fixture.Order());
    // Frame 9 lies outside the cell ranges used below. Each row must move the current level but
    // leave the cursor on this frame.
    cursor.SetCurrentPos(9, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
    struct Case {
        const char* what;
        std::vector<std::pair<int, TL_CellsSelection>> layers;
        int current;
        // Passed in this order to SetSelectionOnIterator: take frames from the bars, set frames at
        // all, and stretch the range back to frame 0.
        bool useBars, setFrames, fromZero;
        std::vector<int> levels;
        int top, bottom;
        bool whole;
    };
    // In "cells", frames 6..7 of one layer and 2..4 of the other join to 2..7. "cells from zero"
    // widens 2..4 to 0..4. In "range" the first layer has 4..5 and the second 1, and only the
    // first counts.
    const Case cases[] = {
        {"cells", {{3, TL_CellsSelection(6, 2)}, {1, TL_CellsSelection(2, 3)}}, 3, false, true, false, {1, 3}, 2, 7,
         false},
        {"cells from zero", {{1, TL_CellsSelection(2, 3)}}, 1, false, true, true, {1}, 0, 4, false},
        // Whole layers by their bars: the element 0..7, the peg 0..11.
        {"bars", {{1, TL_CellsSelection()}, {0, TL_CellsSelection()}}, 1, true, true, false, {0, 1}, 0, 11, true},
        // Whole layers without bars: the cursor's frame alone.
        {"whole", {{1, TL_CellsSelection()}, {3, TL_CellsSelection()}}, 3, false, true, false, {1, 3}, 9, 9, true},
        // Without frames the range comes from the first layer's cells.
        {"range", {{2, TL_CellsSelection(4, 2)}, {1, TL_CellsSelection(1, 1)}}, 2, false, false, false, {1, 2}, 4, 5,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TL_Selection selection;
        for (const auto& [layer, cells] : c.layers)
            selection.AddLayer(layer, cells);
        selection.SetCurrentSelectedLayer(c.current);
        binding.SetInternalSelection(selection);
        binding.SetSelectionOnIterator(selection, cursor, c.useBars, c.setFrames, c.fromZero);
        std::vector<int> levels = cursor.GetAbsoluteSelection().GetLevels();
        // Sorted first, so a row checks which levels were set and not in what order.
        std::sort(levels.begin(), levels.end());
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(cursor.GetSelectionGroup(), AS_COVisIdx::AllGroup);
        // For whole levels the range is read from the absolute selection, for cells from the top
        // and bottom frames of the cursor.
        if (!c.whole) {
            EXPECT_EQ(cursor.GetTopFrame(), c.top);
            EXPECT_EQ(cursor.GetBottomFrame(), c.bottom);
        } else {
            EXPECT_EQ(cursor.GetAbsoluteSelection().GetMinFrame(), c.top);
            EXPECT_EQ(cursor.GetAbsoluteSelection().GetMaxFrame(), c.bottom);
        }
        EXPECT_EQ(cursor.IsWholeLevelsSelection(), c.whole);
        EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::AllGroup), c.current);
        EXPECT_EQ(cursor.GetCurrentFrame(), 9);
    }
    // An empty selection must empty the cursor too, not leave the last row's levels on it.
    binding.SetSelectionOnIterator(TL_Selection(), cursor, false, true, false);
    EXPECT_TRUE(cursor.IsEmptySelection());
}

// Two broadcasts reach the spy: state 2 with the flag down, then state 0 with the flag up. An
// outside broadcast in state 0 marks the binding, and this one must not.
TEST_F(BindingSelection, ItsOwnBroadcastsAreMarkedByTheNotifyingFlag)
{
    CursorSpy spy;
    spy.binding = &binding;
    AS_GlobalCellIteratorObservable.AddObserver(&spy);
    TL_Selection selection;
    selection.AddLayer(1, TL_CellsSelection(2, 2));
    selection.SetCurrentSelectedLayer(1);
    binding.SetInternalSelection(selection);
    const int rebuilds = binding.GetRebuildCount();
    binding.NotifySelectionListeners();
    // The observable is global and the spy is a local, so the spy has to be taken off before the
    // test ends.
    AS_GlobalCellIteratorObservable.RemoveObserver(&spy);
    EXPECT_EQ(spy.heard, (std::vector<std::pair<int, bool>>{{2, false}, {0, true}}));
    EXPECT_FALSE(binding.IsNotifyingCellIterator());
    EXPECT_EQ(selectionListeners.n, 1);
    // The binding did not hear itself: no mark, the same selection.
    EXPECT_FALSE(binding.IsMarkedForUpdate());
    EXPECT_EQ(binding.GetRebuildCount(), rebuilds);
    // Two cells from frame 2 arrive on the cursor as frames 2..3, both included.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetTopFrame(), 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetBottomFrame(), 3);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::AllGroup), 1);
}

// Deletes levels one after another and checks that the selection follows the levels, not the
// indices, and that the cursor is brought into line after a rebuild.
TEST_F(BindingSelection, ARebuildKeepsTheSelectionByLevel)
{
    // A with cells and the sound whole; the sound is current.
    TL_Selection selection;
    selection.AddLayer(1, TL_CellsSelection(2, 3));
    selection.AddLayer(3);
    selection.SetCurrentSelectedLayer(3);
    binding.SetInternalSelection(selection);
    CursorSpy spy;
    spy.binding = &binding;
    AS_GlobalCellIteratorObservable.AddObserver(&spy);

    // Another level goes: the selection moves with its levels.
    fixture.scene->DeleteLevel(fixture.bitmap->GetLevelId(), false);
    Rebuild();
    // A stays at 1 with its three cells from 2. The sound moves from 3 to 2 because B was in front
    // of it, and it is still current.
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{1, 203}, {2, -1}}));
    EXPECT_EQ(binding.GetInternalSelection().GetCurrentSelectedLayer(), 2);
    // The rebuild sends a single broadcast, with the flag up, so the binding does not take it for
    // a change from outside.
    EXPECT_EQ(spy.heard, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::AllGroup), 2);

    // A selected level that is not current goes: dropped alone.
    fixture.scene->DeleteLevel(fixture.vector->GetLevelId(), false);
    Rebuild();
    // With A gone as well, only the sound is left, now at index 1 behind the peg.
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{1, -1}}));
    EXPECT_EQ(binding.GetInternalSelection().GetCurrentSelectedLayer(), 1);

    // The current level goes: nothing stays selected, on the cursor either.
    fixture.scene->DeleteLevel(fixture.sound->GetLevelId(), false);
    Rebuild();
    AS_GlobalCellIteratorObservable.RemoveObserver(&spy);
    EXPECT_EQ(binding.GetInternalSelection().GetNumberOfLayers(), 0);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i)
        EXPECT_FALSE(binding.GetInternalLayer(i)->IsSelected());

    // Without restoring, the rebuild takes the cursor's selection.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 0, 2, 0, 2);
    binding.MarkForUpdate(true);
    binding.Update(false);
    // Frame 0 alone on level 2 is start 0 and count 1, hence 1 in the encoding of Rows.
    EXPECT_EQ(Rows(binding.GetInternalSelection()), (std::vector<std::pair<int, int>>{{2, 1}}));
}

// Checks how the flags widen or narrow the list of selected levels. Results come in ascending
// index order, even when the selection was made as 3, 0.
TEST_F(BindingSelection, SelectedLayerRangeFlagCombinations)
{
    // Order: 0 P (1 A, 2 B), 3 S, 4 C, 5 M, 6 E (7 G), 8 Pg.
    fixture.Order()->SetCollapsed(6, true);
    Rebuild(); // G is no longer timeline-visible
    struct Case {
        std::vector<int> selected;
        // In the order of the call's arguments: add hidden children, use the current element when
        // nothing is selected, keep only topmost levels, add all descendants.
        bool hidden, currentIfEmpty, topOnly, all;
        bool result;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {{3, 0}, false, false, false, false, true, {0, 3}},
        {{0, 1}, false, false, true, false, true, {0}},       // top only drops A under P
        {{0, 3}, false, false, false, true, true, {0, 1, 2, 3}}, // all descendants of P (up to the last selected)
        {{0}, false, false, false, true, true, {0, 1, 2}},     // the last selected's descendants beyond it
        {{6}, false, false, false, false, true, {6, 7}},       // collapsed: all of them
        {{0}, true, false, false, false, true, {0}},           // P's children are visible: not added
        {{}, false, false, false, false, false, {}},
        {{}, false, true, false, false, true, {4}},            // the cursor's current element
    };
    // Needed by the last row alone, where nothing is selected and the cursor's element 4 steps in.
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 4));
    for (const Case& c : cases) {
        TL_Selection selection;
        for (int i : c.selected)
            selection.AddLayer(i);
        binding.SetInternalSelection(selection);
        AS_COVisIdxCol levels;
        EXPECT_EQ(binding.GetSelectedLayerRange(levels, c.hidden, c.currentIfEmpty, c.topOnly, c.all), c.result);
        EXPECT_EQ(Indices(levels), c.levels);
    }
    // Hidden direct children of the last selected entry with withHiddenChildren.
    fixture.Order()->SetCollapsed(6, false);
    fixture.Order()->SetIncludeChildGroups(6, false);
    Rebuild();
    // E is expanded now, and G is hidden only by the child group switch. Unlike the collapsed case
    // above, G is added only when hidden children are asked for.
    binding.SetInternalSelection(TL_Selection(6));
    AS_COVisIdxCol levels;
    EXPECT_TRUE(binding.GetSelectedLayerRange(levels, true, false, false, false));
    EXPECT_EQ(Indices(levels), std::vector<int>({6, 7}));
    // Emptied so that the second result is checked without entries from the first.
    levels.clear();
    EXPECT_TRUE(binding.GetSelectedLayerRange(levels, false, false, false, false));
    EXPECT_EQ(Indices(levels), std::vector<int>({6}));
}

// Indices are taken as long as they follow each other: 3, 4, 8 gives 3..4, because 8 comes after a
// gap. With nothing selected the call returns false and the iterator is not looked at.
TEST_F(BindingSelection, SelectedIteratorTakesTheFirstRun)
{
    // The frames 3..6 expected below come from this cursor selection. The layers are selected
    // whole and carry no cells of their own.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 3, 1, 6, 1);
    struct Case {
        std::vector<int> selected;
        bool result;
        int left, right;
    };
    const Case cases[] = {{{1, 2, 3}, true, 1, 3}, {{3, 4, 8}, true, 3, 4}, {{5}, true, 5, 5}, {{}, false, -1, -1}};
    for (const Case& c : cases) {
        TL_Selection selection;
        for (int i : c.selected)
            selection.AddLayer(i);
        binding.SetInternalSelection(selection);
        AS_CellIterator out;
        EXPECT_EQ(binding.GetSelectedIterator(out), c.result);
        if (!c.result)
            continue;
        EXPECT_EQ(out.GetLeftIdx().GetIndex(), c.left);
        EXPECT_EQ(out.GetRightIdx().GetIndex(), c.right);
        EXPECT_EQ(out.GetTopFrame(), 3);
        EXPECT_EQ(out.GetBottomFrame(), 6);
    }
}

// The length runs from the earliest start to the latest end over the selected layers, with any gap
// in between counted. A layer selected whole contributes its bar.
TEST_F(BindingSelection, SelectionFramesCountInSceneFrames)
{
    struct Case {
        std::vector<std::pair<int, TL_CellsSelection>> layers;
        int start, count;
    };
    // The peg's bar runs 0..11 and the element's 0..7; cells are scene frames.
    const Case cases[] = {
        {{{1, TL_CellsSelection(5, 3)}}, 5, 3},
        {{{1, TL_CellsSelection(5, 3)}, {2, TL_CellsSelection(12, 2)}}, 5, 9},
        {{{0, TL_CellsSelection()}}, 0, 12},
        {{{1, TL_CellsSelection()}, {0, TL_CellsSelection(14, 2)}}, 0, 16},
        {{{3, TL_CellsSelection()}}, 0, 0}, // a sound without frames contributes nothing
    };
    for (const Case& c : cases) {
        TL_Selection selection;
        for (const auto& [layer, cells] : c.layers)
            selection.AddLayer(layer, cells);
        selection.SetCurrentSelectedLayer(c.layers.front().first);
        binding.SetInternalSelection(selection);
        EXPECT_EQ(binding.GetSelectionNumberOfFrames(), c.count);
        if (c.count > 0 && c.layers.front().second.IsCell())
            EXPECT_EQ(binding.GetSelectionStartFrame(), c.start);
    }
}

// A parameter group counts as complete only together with the effect it belongs to: G alone is
// not, G with E is, and a plain element needs nothing else.
TEST_F(BindingSelection, SelectionCompletenessOfParameterGroups)
{
    binding.SetInternalSelection(TL_Selection(7));
    EXPECT_FALSE(binding.IsSelectionComplete());
    TL_Selection both(7);
    both.AddLayer(6);
    binding.SetInternalSelection(both);
    EXPECT_TRUE(binding.IsSelectionComplete());
    binding.SetInternalSelection(TL_Selection(1));
    EXPECT_TRUE(binding.IsSelectionComplete());
    binding.DeselectAll();
    EXPECT_EQ(binding.GetInternalSelection().GetNumberOfLayers(), 0);
    // Only DeselectAll tells the listeners; setting the internal selection three times before it
    // told nobody.
    EXPECT_EQ(selectionListeners.n, 1);
}

// Scenes are numbered in project order. An index past the end gives an empty name instead of
// failing.
TEST_F(BindingSelection, ScenesAndSwitchingTheCurrentOne)
{
    EXPECT_EQ(binding.GetNumberOfScenes(), 2);
    EXPECT_EQ(binding.GetSceneName(0), UT_String("First"));
    EXPECT_EQ(binding.GetSceneName(1), UT_String("Timed"));
    EXPECT_EQ(binding.GetSceneName(2), UT_String());
    EXPECT_EQ(binding.GetCurrentScene(), 1);
    DocumentSpy spy;
    fixture.project->GetDopeSheetNotifProxy()->AddObserver(&spy);
    binding.SetCurrentScene(0);
    fixture.project->GetDopeSheetNotifProxy()->RemoveObserver(&spy);
    // The switch sends two notifications, and their order is part of the check.
    EXPECT_EQ(spy.kinds, std::vector<int>({6, 5}));
    EXPECT_EQ(binding.GetCurrentScene(), 0);
    // The project itself has moved to the first scene, not just the index that the binding
    // reports.
    EXPECT_EQ(fixture.project->GetCurrentDopeSheet(), fixture.project->GetDopeSheetOrder()[0]);
}

// Calls on a binding without project or cursor must return empty results instead of reading
// through null. TearDown then disconnects a second time, so a repeated disconnect has to work as
// well.
TEST_F(BindingSelection, DisconnectedItOnlyEmptiesTheSelection)
{
    binding.ConnectToDataSet(nullptr, nullptr, nullptr);
    EXPECT_EQ(binding.GetNumberOfInternalLayers(), 0);
    EXPECT_EQ(binding.GetCellIterator(), nullptr);
    binding.SetInternalSelection(TL_Selection());
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_EQ(binding.GetNumberOfLayers(), 0);
    EXPECT_EQ(binding.GetSelectionStartFrame(), 0);
    EXPECT_EQ(binding.GetNumberOfScenes(), 0);
    // No longer on the channels: a notification reaches nobody.
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::FrameMoved);
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    EXPECT_FALSE(binding.IsMarkedForUpdate());
}

} // namespace
