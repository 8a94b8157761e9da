// The cell iterator: selections and their type bits, bounded and unbounded
// moves, drawing navigation, full iterations, the global cursor (removals
// under it, group conversions, timing records) and the exposure-sheet view.

#include "DocumentTestSupport.h"
#include "DrawingTestSupport.h"

#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Frame navigation and sound look-ups as this product configures them.
struct ProductCursorConfig {
    // These flags are static and are not put back. CursorScene holds this struct as its first
    // member, so they are set before the environment and the scene are built.
    ProductCursorConfig()
    {
        auto& bools = UT_Config<UT_ConfigCore>::_boolConfigs;
        bools[UT_ConfigCore::kBool51_FrameNavigationBoundedByScene] = false;
        bools[UT_ConfigCore::kBool56_SoundEditing] = false;
    }
};

// A scene whose group-1 index i is element i: 0 vector "AAABB..C",
// 1 bitmap "A", 2 peg, 3 camera, 4 page.
class CursorScene {
public:
    // Common level ids run one ahead of the indices: the vector is id 1 at index 0 and the page is
    // id 5 at index 4. Tests that delete or reparent use the ids, and those that select use the
    // indices.
    CursorScene()
    {
        scene.Initialize(1, UT_String("S"), nullptr);
        auto* page = AS_PageLevelObj::BuildLevel(UT_String("P"), 5);
        auto* camera = new TestLevel(new TestCommonLevel(4), 4, AS_DopeSheetLevelType::kCamera);
        auto* peg = new TestLevel(new TestCommonLevel(3), 3, AS_DopeSheetLevelType::kPeg);
        // The peg covers frames 2 to 4, both included, which differs from the vector's 0 to 7.
        // That lets a test see whose span a whole-element selection took.
        peg->range = 3, peg->first = 2, peg->last = 4, peg->drawable = 4;
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("B"), 2);
        vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), 1);
        // Frames 0 to 2 show A, 3 and 4 show B, 5 and 6 are empty and 7 shows C, so the last
        // exposed frame is 7.
        SetCells(*vector, "AAABB..C");
        SetCells(*bitmap, "A");
        // The list runs backwards compared with the resulting indices: the vector is added last
        // and ends up at index 0. Changing this order renumbers the elements for the tests below.
        for (AS_DopeSheetLevelObj* level : std::initializer_list<AS_DopeSheetLevelObj*>{page, camera, peg, bitmap, vector})
            scene.AddLevel(level, false);
        order = scene.GetSPCompositionOrder();
    }

    ProductCursorConfig config;
    DrawingEnvironment env;
    CDopeSheetObj scene;
    AS_SPCompositionOrder* order = nullptr;
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_BitmapLevelObj* bitmap = nullptr;
};

AS_COVisIdx G1(int i) { return AS_COVisIdx(AS_COVisIdx::AllGroup, i); }

// Leaves the global cursor as the program starts with it.
struct GlobalCursorReset {
    // The global cursor outlives the test. Declare this after the CursorScene, so that it is
    // destroyed first and the cursor lets go of the order while the scene still exists.
    ~GlobalCursorReset()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, G1(0));
    }
};

} // namespace

TEST(LevelsSelection, InsertionOrderCursorAndStream)
{
    AS_LevelsSelection s;
    // The arguments are a first frame and a count: (5, 3) covers frames 5, 6 and 7.
    s.AddLevel(2, AS_FramesSelection(5, 3));
    s.AddLevel(0, AS_FramesSelection(1, 1));
    s.AddLevel(1);
    s.AddLevel(2, AS_FramesSelection(9, 9)); // present: ignored
    EXPECT_EQ(s.GetNumberOfLevels(), 3);
    EXPECT_EQ(s.GetCurrentLevel(), 2) << "cursor -1 reads the first";
    std::vector<int> walk{s.GotoFirstLevel()};
    for (int l = s.GotoNextLevel(); l != -1; l = s.GotoNextLevel())
        walk.push_back(l);
    EXPECT_EQ(walk, (std::vector<int>{2, 0, 1}));
    // Unlike the walk above, which follows insertion order, GetNextLevel goes by level number:
    // from -1 it gives 0, 1, 2 and then -1.
    EXPECT_EQ(s.GetNextLevel(-1), 0);
    EXPECT_EQ(s.GetNextLevel(0), 1);
    EXPECT_EQ(s.GetNextLevel(1), 2);
    EXPECT_EQ(s.GetNextLevel(2), -1);
    // Levels 2 and 0 start at frames 5 and 1, so the minimum of 0 comes from level 1, which was
    // added without frames.
    EXPECT_EQ(s.GetMinFrame(), 0);
    EXPECT_EQ(s.GetMaxFrame(), 7);
    // The range is not the span from 0 to 7, which would be 8; the counts 3 and 1 given above add
    // up to 4.
    EXPECT_EQ(s.GetRange(), 4);
    EXPECT_EQ(s.GetMinLevel(), 0);
    EXPECT_EQ(s.GetMaxLevel(), 2);

    // The cursor is a place in the insertion order 2, 0, 1. Level 1 holds the last place, so
    // removing it leaves the cursor past the end, while removing level 2 from the first place lets
    // level 0 slide under it.
    ASSERT_TRUE(s.GotoLevel(1));
    s.RemoveLevel(1); // the last one, under the cursor
    EXPECT_EQ(s.GetCurrentLevel(), -1) << "a cursor past the end designates nothing";
    EXPECT_EQ(s.GetFrames(), AS_FramesSelection());
    ASSERT_TRUE(s.GotoLevel(2));
    s.RemoveLevel(2);
    EXPECT_EQ(s.GetCurrentLevel(), 0) << "the cursor designates the following level";
    EXPECT_EQ(s.GetFrames(), AS_FramesSelection(1, 1));

    AS_FramesSelection f(4, 3);
    EXPECT_EQ(f.GetFirstRange(), 4);
    EXPECT_EQ(f.GetMaxFrame(), 6);
    // The result is the first frame of the range that holds the frame, not the frame itself. Frame
    // 7 is just past 4 to 6, and a range with count 0 has no first frame at all.
    EXPECT_EQ(f.GotoRangeIncludingFrame(6), 4);
    EXPECT_EQ(f.GotoRangeIncludingFrame(7), -1);
    EXPECT_EQ(AS_FramesSelection(4, 0).GetFirstRange(), -1);

    DB_MemFile file;
    {
        // The inner scope destroys the writing store before the file is measured and rewound.
        CPersistentStore out(&file, true);
        out << s;
    }
    // One level is left, so the record is a level count, the level, a frames count, one
    // first-and-count pair of 8 bytes and the cursor: 24 bytes.
    EXPECT_EQ(file.GetLength(), 4u + 4 + 4 + 8 + 4);
    file.Reset();
    AS_LevelsSelection back;
    CPersistentStore in(&file, true);
    in >> back;
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.GetCursor(), s.GetCursor());

    // Vectors that do not run in parallel are damage.
    DB_MemFile bad;
    {
        CPersistentStore out(&bad, true);
        // The same layout with one level, 7, but zero frame selections, followed by a cursor of
        // -1.
        out << 1u << 7 << 0u << -1;
    }
    bad.Reset();
    CPersistentStore badIn(&bad, true);
    AS_LevelsSelection none;
    EXPECT_THROW(badIn >> none, DB_Exception);
}

TEST(CellIterator, BindingSelectsOneCellAndTypesFollowTheElements)
{
    CursorScene s;
    AS_CellIterator it(&s.scene, s.order);
    EXPECT_TRUE(it.IsOneCellSelection());
    EXPECT_FALSE(it.IsWholeLevelsSelection());
    EXPECT_EQ(it.GetSelectionGroup(), AS_COVisIdx::AllGroup);
    EXPECT_EQ(it.GetCurrentPos(), CSelection(0, G1(0)));
    EXPECT_EQ(it.GetSelectionType(), AS_CellIterator::kDrawingLevel);
    EXPECT_EQ(it.GetCurrentLevelPtr(), s.vector);
    EXPECT_EQ(it.GetCurrentDrawingLevelPtr(), s.vector);
    EXPECT_EQ(it.GetCurrentLevelName(), "V");
    EXPECT_EQ(it.GetCommonLevelId().GetId(), 1);

    // The numbers are first frame, first index, last frame and last index, so this takes frames 0
    // to 3 of all five elements. Vector, bitmap and page share the drawing bit, which is why only
    // three bits come out.
    it.SetSelection(AS_COVisIdx::AllGroup, 0, 0, 3, 4);
    EXPECT_EQ(it.GetSelectionType(), AS_CellIterator::kDrawingLevel | AS_CellIterator::kPegLevel |
                                         AS_CellIterator::kCameraLevel);
    EXPECT_EQ(it.GetCurrentPos(), CSelection(0, G1(0))) << "the position is not moved";

    // Selecting by index alone takes the whole element and, unlike the rectangle above, moves the
    // position onto it.
    it.SetSelection(G1(2));
    EXPECT_TRUE(it.IsWholeLevelsSelection());
    EXPECT_EQ(it.GetSelectionType(), AS_CellIterator::kPegLevel);
    EXPECT_EQ(it.GetCurrentPos().m_visIdx, G1(2));
    EXPECT_EQ(it.GetTopFrame(), 2) << "whole elements: their spans";
    EXPECT_EQ(it.GetBottomFrame(), 4);
    // The span becomes the union of the peg's 2 to 4 and the vector's 0 to 7.
    it.AddToSelection(G1(0));
    EXPECT_EQ(it.GetTopFrame(), 0);
    EXPECT_EQ(it.GetBottomFrame(), 7);

    const AS_LevelsSelection before = it.GetAbsoluteSelection();
    it.AddToSelection(G1(0));
    EXPECT_EQ(it.GetAbsoluteSelection(), before) << "adding a selected index changes nothing";
    it.RemoveFromSelection(G1(2));
    EXPECT_EQ(it.GetCurrentPos().m_visIdx, G1(0)) << "the position left with its element";
    it.RemoveFromSelection(G1(0));
    EXPECT_TRUE(it.IsEmptySelection());
    EXPECT_EQ(it.GetSelectionGroup(), AS_COVisIdx::AllGroup);

    // The selection is empty at this point, so the type bits come from the point alone. Spline
    // points and frame points have separate getters, and the one not in use gives -1.
    it.SelectSplinePoint(s.vector, 3);
    EXPECT_EQ(it.GetSelectionType(), AS_CellIterator::kSplinePoint);
    EXPECT_EQ(it.GetSelectedSplinePointIndex(), 3);
    EXPECT_EQ(it.GetSelectedFramePoint(), -1);
    it.SelectFramePoint(s.vector, 4);
    EXPECT_EQ(it.GetSelectedFramePoint(), 4);
    it.SelectSplinePoint(s.order->GetLevelVisiblePtr(G1(3)), 1);
    EXPECT_TRUE(it.IsEmptySelection()) << "a camera resets instead";
    EXPECT_EQ(it.GetSelectedSplinePointIndex(), -1);

    // The valid indices are 0 to 4. A position outside them is accepted, and the element look-ups
    // answer with null, "NoLevel" or -1.
    it.SetCurrentPos(0, G1(-1));
    EXPECT_EQ(it.GetCurrentLevelPtr(), nullptr);
    EXPECT_EQ(it.GetCurrentLevelName(), "NoLevel");
    EXPECT_EQ(it.GetCommonLevelId().GetId(), -1);
    it.SetCurrentPos(0, G1(9));
    EXPECT_EQ(it.GetCurrentLevelPtr(), nullptr);
}

TEST(CellIterator, BoundedAndUnboundedMoves)
{
    CursorScene s;
    // The two corners bound the iterator to frames 1 to 3 of indices 0 and 1, and the position
    // starts at the first corner.
    AS_CellIterator it(&s.scene, s.order, CSelection(1, G1(0)), CSelection(3, G1(1)));
    EXPECT_EQ(it.GetCurrentPos(), CSelection(1, G1(0)));
    EXPECT_TRUE(it.NextFrame());
    EXPECT_TRUE(it.NextFrame());
    EXPECT_EQ(it.GetCurrentFrame(), 3);
    EXPECT_FALSE(it.NextFrame()) << "the end of the range";
    // The position was at frame 3; moving to the next element this way also returns it to the top
    // frame, 1.
    EXPECT_TRUE(it.NextTopLevel());
    EXPECT_EQ(it.GetCurrentPos(), CSelection(1, G1(1)));
    EXPECT_FALSE(it.NextLevel());
    EXPECT_TRUE(it.FirstLevel());
    EXPECT_EQ(it.GetCurrentPos().m_visIdx, G1(0));
    EXPECT_TRUE(it.BottomRight());
    EXPECT_EQ(it.GetCurrentPos(), CSelection(3, G1(1)));
    EXPECT_TRUE(it.TopLeft());
    EXPECT_TRUE(it.IsAtTopLeft());

    // Fifty steps from frame 1 reach 51, past both the selected range and the vector's last
    // exposed frame. Going backwards, the unbounded moves still stop at frame 0 and index 0.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(it.NextFrameUnbounded());
    EXPECT_EQ(it.GetCurrentFrame(), 51);
    it.SetCurrentFrame(0);
    EXPECT_FALSE(it.PreviousFrameUnbounded());
    EXPECT_FALSE(it.PreviousLevelUnbounded());
    EXPECT_TRUE(it.NextLevelUnbounded());
    it.SetCurrentPos(0, G1(4));
    EXPECT_FALSE(it.NextLevelUnbounded()) << "the last index of the group";
    EXPECT_TRUE(it.FirstLevelUnBounded());
    EXPECT_EQ(it.GetCurrentPos().m_visIdx, G1(0));
    EXPECT_EQ(it.GetMaxVisibleRange(), 7);
    // The return value tells whether the position moved, so a second call on the same frame gives
    // false.
    EXPECT_TRUE(it.LastDrawableFrame());
    EXPECT_TRUE(it.IsLastDrawableFrame());
    EXPECT_FALSE(it.LastDrawableFrame()) << "already there";
    // An iterator with no scene has nowhere to go; its moves return false.
    AS_CellIterator unbound;
    EXPECT_FALSE(unbound.LastDrawableFrame());
    EXPECT_FALSE(AS_CellIterator().FirstLevel());
}

TEST(CellIterator, DrawingNavigation)
{
    CursorScene s;
    // Replaces the cells of the scene: B on frames 0 and 1, A on 4 to 6, C on 8 and 9. Frames 2, 3
    // and 7 are empty.
    SetCells(*s.vector, "BB..AAA.CC");
    AS_CellIterator it(&s.scene, s.order, CSelection(0, G1(0)), CSelection(9, G1(0)));
    EXPECT_TRUE(it.NextDrawing());
    EXPECT_EQ(it.GetCurrentFrame(), 4);
    EXPECT_TRUE(it.NextDrawing());
    EXPECT_EQ(it.GetCurrentFrame(), 8);
    EXPECT_FALSE(it.NextDrawing());
    // Frame 5 lies inside A, yet the move goes to B at frame 0 and not to the start of A at 4.
    // From 9, inside C, it likewise goes to the start of A.
    it.SetCurrentFrame(5);
    EXPECT_TRUE(it.PreviousDrawing()) << "skips empty cells to the previous exposure";
    EXPECT_EQ(it.GetCurrentFrame(), 0);
    EXPECT_FALSE(it.PreviousDrawing());
    it.SetCurrentFrame(9);
    EXPECT_TRUE(it.PreviousDrawing());
    EXPECT_EQ(it.GetCurrentFrame(), 4) << "lands on the exposure's first frame";

    // Bounded by the selection; the unbounded forms by the element.
    it.SetSelection(AS_COVisIdx::AllGroup, 0, 0, 5, 0);
    it.SetCurrentFrame(4);
    EXPECT_FALSE(it.NextDrawing());
    EXPECT_TRUE(it.NextDrawingUnbounded());
    EXPECT_EQ(it.GetCurrentFrame(), 8);
    EXPECT_TRUE(it.PreviousDrawingUnbounded());
    EXPECT_EQ(it.GetCurrentFrame(), 4);
    EXPECT_EQ(it.GetDrawing(), nullptr) << "ids without drawings";

    it.SetCurrentPos(0, G1(2));
    EXPECT_FALSE(it.NextDrawing()) << "a peg exposes no drawings";
    // Frame 9 already exposes C; creating a drawing there puts the new drawing's id in that cell.
    it.SetCurrentPos(9, G1(0));
    AS_DopeSheetDrawingObj* created = it.CreateDrawing(nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(s.vector->GetCellDrawingId(9), created->GetDrawingId());
    EXPECT_EQ(it.GetDrawing(), created);
}

TEST(CellIterator, FullIterations)
{
    CursorScene s;
    AS_CellIterator it(&s.scene, s.order);
    // With true the iteration starts at the first cell, and with false, further down, at the last
    // one: frame 7 of index 4. The selection covers explicit frames, so it does not count as whole
    // levels.
    it.BeginVisibleFullIteration(true);
    EXPECT_EQ(it.GetAbsoluteSelection().GetNumberOfLevels(), 5);
    EXPECT_FALSE(it.IsWholeLevelsSelection());
    EXPECT_EQ(it.GetTopFrame(), 0);
    EXPECT_EQ(it.GetBottomFrame(), 7);
    EXPECT_EQ(it.GetCurrentPos(), CSelection(0, G1(0)));
    it.BeginFullIteration(false);
    EXPECT_EQ(it.GetBottomFrame(), 7);
    EXPECT_EQ(it.GetCurrentPos(), CSelection(7, G1(4)));

    // Walking every selected cell visits elements times frames.
    int cells = 0;
    // The position already stands on a cell, so both loops count first and move afterwards. A move
    // that returns false leaves the frame at the end, hence FirstFrame before each element.
    it.TopLeft();
    do {
        it.FirstFrame();
        do
            ++cells;
        while (it.NextFrame());
    } while (it.NextLevel());
    EXPECT_EQ(cells, 5 * 8);
}

TEST(CellIterator, GlobalCursorFollowsRemovalsAndStaysInGroupOne)
{
    CursorScene s;
    GlobalCursorReset reset;
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable;
    global.Initialize(&s.scene, s.order);
    // Frames 2 to 4 of indices 3 and 4, with the position on the page at index 4, which is about
    // to be deleted.
    global.SetSelection(AS_COVisIdx::AllGroup, 2, 3, 4, 4);
    global.SetCurrentPos(2, G1(4));

    AS_DopeSheetUpdateData removed;
    removed.m_category = AS_DopeSheetUpdateData::LevelCategory;
    removed.m_kind = AS_DopeSheetUpdateData::LevelsRemoved;
    s.scene.DeleteLevel(DopeSheetLevelId(5), false); // the page at index 4
    // The test delivers the removal record itself. Indices 0 to 3 remain, so the cursor drops
    // index 4 and falls back to index 3.
    global.OnUpdateDopeSheetObj(removed);
    EXPECT_TRUE(global.IsOneCellSelection());
    EXPECT_EQ(global.GetCurrentPos(), CSelection(0, G1(3))) << "the first selected element, at frame 0";

    // Still valid: nothing moves.
    global.SetCurrentPos(5, G1(1));
    global.OnUpdateDopeSheetObj(removed);
    EXPECT_EQ(global.GetCurrentPos(), CSelection(5, G1(1)));
    AS_DopeSheetUpdateData other;
    other.m_category = AS_DopeSheetUpdateData::TimingCategory;
    // This empties the scene, so index 1 no longer exists. The timing record leaves the stale
    // position alone, and the following removal record brings it to -1.
    for (int id : {1, 2, 3, 4})
        s.scene.DeleteLevel(DopeSheetLevelId(id), false);
    global.OnUpdateDopeSheetObj(other);
    EXPECT_EQ(global.GetCurrentPos(), CSelection(5, G1(1))) << "only element records re-validate";
    global.OnUpdateDopeSheetObj(removed);
    EXPECT_EQ(global.GetCurrentPos().m_visIdx.GetIndex(), -1) << "an emptied group leaves index -1";
}

TEST(CellIterator, GlobalCursorConvertsColumnsToGroupOne)
{
    CursorScene s;
    GlobalCursorReset reset;
    // Columns 0 and 1 of group 3, whatever elements they are.
    const int abs0 = s.order->GetIdxFromVisIdx(AS_COVisIdx::ColumnGroup, 0);
    const int abs1 = s.order->GetIdxFromVisIdx(AS_COVisIdx::ColumnGroup, 1);
    ASSERT_NE(abs0, -1);
    ASSERT_NE(abs1, -1);
    AS_CellIterator columns(&s.scene, s.order, CSelection(2, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0)),
                            CSelection(5, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 1)));
    EXPECT_EQ(columns.GetSelectionGroup(), AS_COVisIdx::ColumnGroup) << "other iterators keep their group";
    // The assignment is where the conversion happens: columns 0 and 1 become the group-1 indices
    // abs0 and abs1. Frames 2 to 5 are kept and read back as (2, 4), first frame and count.
    AS_GlobalCellIteratorObservable = columns;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable;
    EXPECT_EQ(global.GetSelectionGroup(), AS_COVisIdx::AllGroup);
    EXPECT_EQ(global.GetAbsoluteSelection().GetLevels(), (std::vector<int>{abs0, abs1}));
    EXPECT_EQ(global.GetAbsoluteSelection().GetAllFrames(),
              (std::vector<AS_FramesSelection>{AS_FramesSelection(2, 4), AS_FramesSelection(2, 4)}));
    EXPECT_EQ(global.GetCurrentPos(), CSelection(2, G1(abs0)));
    EXPECT_EQ(global.GetCurrentPos().m_visIdx.GetGroup(), AS_COVisIdx::AllGroup);
}

TEST(CellIterator, ExposureSheetViewDropsElementsWithoutColumns)
{
    CursorScene s;
    const int pegColumn = s.order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, 2);
    ASSERT_EQ(pegColumn, -1) << "pegs have no exposure column";
    // Frames 0 to 3 of vector, bitmap and peg. The peg at index 2 has no column, so it should be
    // missing from the sheet's selection.
    AS_CellIterator cursor(&s.scene, s.order, CSelection(0, G1(0)), CSelection(3, G1(2)));
    AS_DopeSheetCellIterator sheet(cursor);
    EXPECT_EQ(sheet.GetSelectionGroup(), AS_COVisIdx::ColumnGroup);
    std::vector<int> expected;
    // The expected columns are looked up in the same order as the selected indices; an element
    // without a column adds nothing, and the peg is left out from the start.
    for (int abs : {0, 1})
        if (int c = s.order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, abs); c != -1)
            expected.push_back(c);
    EXPECT_EQ(sheet.GetAbsoluteSelection().GetLevels(), expected);
    EXPECT_EQ(sheet.GetCurrentPos().m_visIdx.GetGroup(), AS_COVisIdx::ColumnGroup);
    EXPECT_EQ(sheet.GetCurrentLevelPtr(), s.vector);
    EXPECT_EQ(sheet.GetCellName(), "");
    EXPECT_TRUE(sheet.SelectionWithCells());
    AS_DopeSheetCellIterator same(sheet);
    EXPECT_EQ(same.GetAbsoluteSelection(), sheet.GetAbsoluteSelection());

    // Frames 20 to 30 lie beyond the last exposed frame, 7, so columns are selected but there are
    // no cells in them.
    AS_CellIterator late(&s.scene, s.order, CSelection(20, G1(0)), CSelection(30, G1(1)));
    EXPECT_FALSE(AS_DopeSheetCellIterator(late).SelectionWithCells());
    // Only the peg is selected, so no column is left after the conversion and the cell name falls
    // back to "NoLevel".
    AS_CellIterator onPeg(&s.scene, s.order, CSelection(0, G1(2)), CSelection(0, G1(2)));
    EXPECT_EQ(AS_DopeSheetCellIterator(onPeg).GetCellName(), "NoLevel");
}

TEST(CellIterator, TimingRecordsCarryACopyOfTheCursor)
{
    CursorScene s;
    struct Recorder : AS_DopeSheetObserverInterface {
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& d) override
        {
            category = d.m_category;
            scene = d.m_scene;
            // A record without an iterator gives -1, so the later check for frame 6 also rules out
            // a null pointer, which would otherwise pass as a copy on the next line.
            frame = d.m_cellIterator ? d.m_cellIterator->GetCurrentFrame() : -1;
            copied = d.m_cellIterator != original;
        }
        int32_t category = -1;
        CDopeSheetObj* scene = nullptr;
        int frame = -1;
        bool copied = false;
        const AS_CellIterator* original = nullptr;
    } recorder;
    AS_DopeSheetObservable channel;
    channel.AddObserver(&recorder);
    AS_CellIterator it(&s.scene, s.order);
    it.SetCurrentFrame(6);
    // Set before the notification, since the recorder compares addresses while it is being called.
    recorder.original = &it;
    // The first argument is null, so the scene found in the record can only have come by way of
    // the iterator.
    channel.NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, it);
    EXPECT_EQ(recorder.category, AS_DopeSheetUpdateData::TimingCategory);
    EXPECT_EQ(recorder.scene, &s.scene);
    EXPECT_EQ(recorder.frame, 6);
    EXPECT_TRUE(recorder.copied);
}

TEST(CellIterator, ParentsAndChildrenInTheSelection)
{
    CursorScene s;
    // The bitmap goes under the vector element, which carries peg behaviour.
    const int vectorIndex = s.order->GetIdxFromLevelId(DopeSheetLevelId(1));
    ASSERT_TRUE(s.order->ChangeParent(s.order->GetIdxFromLevelId(DopeSheetLevelId(2)), vectorIndex));
    // Both indices are looked up again by id, because changing the parent may reorder the
    // elements.
    const int parent = s.order->GetIdxFromLevelId(DopeSheetLevelId(1));
    const int child = s.order->GetIdxFromLevelId(DopeSheetLevelId(2));
    ASSERT_EQ(s.order->GetParentIdx(child), parent);
    AS_CellIterator it(&s.scene, s.order);
    it.SetSelection(G1(parent));
    EXPECT_TRUE(it.HasSelectedParent(G1(child)));
    EXPECT_FALSE(it.HasSelectedParent(G1(parent)));
    // Starts out true so that the false expected below proves HasChildren wrote to it.
    bool childSelected = true;
    EXPECT_TRUE(it.HasChildren(G1(parent), childSelected, false));
    EXPECT_FALSE(childSelected);
    it.AddToSelection(G1(child));
    // With true as the last argument the selected children are taken out of the selection. The
    // flag still reports that one was selected, as it describes the state before the removal.
    EXPECT_TRUE(it.HasChildren(G1(parent), childSelected, true));
    EXPECT_TRUE(childSelected);
    EXPECT_FALSE(it.IsLevelSelected(G1(child))) << "removed when asked";
    EXPECT_FALSE(it.HasChildren(G1(child), childSelected, false));
    // Selecting an element does not make it its own selected parent; the vector itself is no
    // longer selected here.
    it.SetSelection(G1(child));
    EXPECT_FALSE(it.HasSelectedParent(G1(child)));
}

TEST(CellIterator, SelectedMotionPathPointAndPageElements)
{
    CursorScene s;
    FakeMotion motion;
    auto* peg = static_cast<FakeCommonPeg*>(s.vector->GetCommonPegLevel());
    // Two keys, at frames 0 and 6. Point index 1 is the second key, so y is 5 and the frame is 6;
    // index 2 is past the end.
    peg->path.reset(new C3DFunction({{0, VS_Vector(1, 2, 3)}, {6, VS_Vector(4, 5, 6)}}));
    AS_CellIterator it(&s.scene, s.order);
    VS_Vector point;
    double frame = -1;
    EXPECT_FALSE(it.GetSelectedSplinePoint(point, frame)) << "no point selected";
    it.SelectSplinePoint(s.vector, 1);
    ASSERT_TRUE(it.GetSelectedSplinePoint(point, frame));
    EXPECT_EQ(point.y, 5);
    EXPECT_EQ(frame, 6);
    it.SelectSplinePoint(s.vector, 2);
    EXPECT_FALSE(it.GetSelectedSplinePoint(point, frame)) << "past the path's keys";

    // The page element bit needs a page whose current element is set.
    struct PageServices : FakeDrawingServices {
        bool HasCurrentPageElement(const CPersistentObjBase* p) const override { return p == current; }
        CPersistentObjBase* GetCurrentPageElement(const CPersistentObjBase* p) const override
        {
            return p == current ? const_cast<CPersistentObjBase*>(p) : nullptr;
        }
        const CPersistentObjBase* current = nullptr;
    } pages;
    AS_DrawingObjServices::Set(&pages);
    auto* page = static_cast<AS_PageLevelObj*>(s.order->GetLevelVisiblePtr(G1(4)));
    const DopeSheetDrawingId id = page->CreateDrawing();
    auto* object = new FakePage;
    page->GetDrawing(id)->SetDrawingObj(object);
    // The page is exposed at frame 0 only; frame 1 stays empty and serves for the last check.
    page->SetCellDrawingId(id, 0);
    it.SetCurrentPos(0, G1(4));
    EXPECT_EQ(it.GetCurrentLevelSelectionType(), AS_CellIterator::kDrawingLevel);
    EXPECT_EQ(it.GetCurrentPageElement(), nullptr);
    pages.current = object;
    EXPECT_EQ(it.GetCurrentLevelSelectionType(), AS_CellIterator::kPageElement);
    EXPECT_EQ(it.GetCurrentPageElement(), object);
    it.SetCurrentFrame(1);
    EXPECT_EQ(it.GetCurrentLevelSelectionType(), AS_CellIterator::kDrawingLevel) << "no page at that frame";
    // Pages is a local object, so the shared services pointer goes back to the environment's own
    // before the test ends.
    AS_DrawingObjServices::Set(&s.env.services);
}
