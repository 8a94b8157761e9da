/*
 * Tests composition orders, which keep a tree as a flat list of nodes in display order: a node's
 * parent is the nearest earlier node whose depth is one less. Orders are built with AddLevel or
 * loaded from records written to a memory file, and they look their levels up by id in a fake
 * scene, which therefore has to outlive them. Edits are judged by reducing the order to (id,
 * depth) pairs, which fix the whole tree. Other cases cover the derived column and drawing lists,
 * the cached frame range, the record layouts of several file versions and records that must be
 * refused.
 */
#include "DocumentTestSupport.h"

#include "core/store/CPersistentType.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/project/AS_CompositionOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

using K = AS_DopeSheetLevelType;
using G = AS_COVisIdx;

// Answers the two questions an order asks about its levels. It sends no notice when its contents
// change, so a test that alters it afterwards has to make the order refresh.
class FakeScene : public AS_CompositionOrderScene {
public:
    // Each level sits behind a unique_ptr, so references and pointers handed out stay valid while
    // more ids are added. Adding an id a second time destroys its first level.
    TestLevel& Add(int id, int kind)
    {
        auto& slot = levels[id];
        slot = std::make_unique<TestLevel>(nullptr, id, kind);
        return *slot;
    }
    AS_DopeSheetLevelObj* GetLevelPtr(const DopeSheetLevelId& id) const override
    {
        // An unknown id gives null and creates no entry, so an order may hold ids the scene lacks.
        auto it = levels.find(id.GetId());
        return it == levels.end() ? nullptr : it->second.get();
    }
    bool IsBackgroundExtensionLevel(const DopeSheetLevelId& id) const override
    {
        return background.count(id.GetId()) != 0;
    }
    std::map<int, std::unique_ptr<TestLevel>> levels;
    std::set<int> background;
};

// The column filter follows core configuration bool 44 (false in the product).
struct ColumnConfig {
    // Copies the whole map, not just the one value, so a key that was absent before is absent
    // again after the restore. Guards may nest, because destruction in reverse order puts the
    // outer setting back last.
    explicit ColumnConfig(bool drawingsOnly) : saved(UT_Config<UT_ConfigCore>::_boolConfigs)
    {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool44] = drawingsOnly;
    }
    ~ColumnConfig() { UT_Config<UT_ConfigCore>::_boolConfigs = saved; }
    std::map<UT_ConfigCore::BoolConfig_t, bool> saved;
};

// An order with the given (id, depth) nodes, all visible and scene visible.
AS_SPCompositionOrder MakeOrder(FakeScene* scene, const std::vector<std::pair<int, int>>& nodes)
{
    // Writes the stored form by hand: the count, then for each node its id, visible flag, depth
    // and four more flags. The sequence has to match what Load reads at the store's default
    // version, or later fields shift into the wrong places.
    DB_MemFile f;
    CPersistentStore out(&f, true);
    out << static_cast<int>(nodes.size());
    for (auto [id, depth] : nodes)
        out << id << true << depth << false << true << true << false;
    CPersistentStore in(&f, true);
    AS_SPCompositionOrder order(scene);
    order.Load(in);
    return order;
}

// Depth and position together determine every parent, so equal shapes mean equal trees. Flags are
// left out of the comparison.
std::vector<std::pair<int, int>> Shape(const AS_CompositionOrder& order)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& n : order.GetNodes())
        out.emplace_back(n.m_levelId.GetId(), n.m_depth);
    return out;
}

using Shape_t = std::vector<std::pair<int, int>>;

TEST(CompositionOrder, AddLevelAndVisibilityGroups)
{
    ColumnConfig config(false);
    FakeScene scene;
    const int kinds[] = {K::kVectorDrawing, K::kPeg, K::kSound, K::kCamera, K::kMediaLink, K::kBitmap, K::kPage, K::kEffect};
    AS_SPCompositionOrder order(&scene);
    for (int id = 1; id <= 8; ++id) {
        scene.Add(id, kinds[id - 1]);
        // A new node goes to index 0 and pushes the others down, so in the end level id stands at
        // index 8 - id: level 5, the media link, becomes node 3.
        order.AddLevel(DopeSheetLevelId(id), true);
        EXPECT_EQ(order.GetLevelId(0), DopeSheetLevelId(id));
    }
    // Display order 8 7 6 5 4 3 2 1 (effect, page, bitmap, media, camera, sound, peg, vector).
    EXPECT_EQ(order.GetColumnList(), (std::vector<int>{1, 2, 3, 5, 7}));
    // Of the column kinds, the media link (node 3) and the sound (node 5) do not count as
    // drawings.
    EXPECT_EQ(order.GetDrawingList(), (std::vector<int>{1, 2, 7}));
    const AS_CompositionOrder::Node& top = order.GetNodes()[0];
    EXPECT_EQ(top.m_depth, 1);
    EXPECT_TRUE(top.m_sceneVisible && top.m_considered && top.m_includeChildGroups && top.m_showChildElements);
    EXPECT_FALSE(top.m_noteLevel || top.m_collapsed || top.m_timelineVisible);

    EXPECT_EQ(order.GetVisibleSize(G::SceneGroup), 8);
    EXPECT_EQ(order.GetVisibleSize(G::AllGroup), 8);
    EXPECT_EQ(order.GetVisibleSize(G::ColumnGroup), 5);
    // A group number outside the known ones counts as empty.
    EXPECT_EQ(order.GetVisibleSize(static_cast<G::eVisGroup>(4)), 0);
    // A visible index is a position in the group's list: position 2 of {1, 2, 3, 5, 7} is node 3.
    // Position 5 is past the end and gives -1.
    EXPECT_EQ(order.GetIdxFromVisIdx(G::ColumnGroup, 2), 3);
    EXPECT_EQ(order.GetIdxFromVisIdx(G::ColumnGroup, 5), -1);
    EXPECT_EQ(order.GetIdxFromVisIdx(G::AllGroup, 6), 6);
    // The reverse lookup: node 5 is found at position 3, while node 4, the camera, is not a column
    // and gives -1.
    EXPECT_EQ(order.GetVisIdxFromIdx(G::ColumnGroup, 5), 3);
    EXPECT_EQ(order.GetVisIdxFromIdx(G::ColumnGroup, 4), -1);
    EXPECT_EQ(order.GetVisIdxFromIdx(G::AllGroup, 4), 4);
    // Unlike a node missing from its group, an unknown group gives 0 here, not -1.
    EXPECT_EQ(order.GetVisIdxFromIdx(static_cast<G::eVisGroup>(7), 4), 0);
    EXPECT_EQ(order.GetVisIdxFromLevelId(G::DrawingGroup, DopeSheetLevelId(1)), G(G::DrawingGroup, 2));
    // A lookup in the scene group comes back tagged as the all group, with the plain node index.
    EXPECT_EQ(order.GetVisIdxFromLevelId(G::SceneGroup, DopeSheetLevelId(1)), G(G::AllGroup, 7));
    EXPECT_EQ(order.GetVisIdxFromLevelId(G::ColumnGroup, DopeSheetLevelId(2)).m_index, -1);
    EXPECT_EQ(order.GetLevelVisiblePtr(G::ColumnGroup, 0), scene.GetLevelPtr(DopeSheetLevelId(7)));
    EXPECT_EQ(order.GetLevelVisiblePtr(G::ColumnGroup, -1), nullptr);

    // Visibility index checks.
    EXPECT_TRUE(order.checkVisibilityIndex(G(G::ColumnGroup, -1), false));
    // With the second argument false, -1 is accepted as "no index"; with true, a real position is
    // required. Position 5 fails either way, since the five columns end at 4.
    EXPECT_FALSE(order.checkVisibilityIndex(G(G::ColumnGroup, -1), true));
    EXPECT_FALSE(order.checkVisibilityIndex(G(G::ColumnGroup, 5), false));
    EXPECT_TRUE(order.checkVisibilityIndex(G(G::AllGroup, 7), true));
    EXPECT_FALSE(order.checkVisibilityIndex(G(-1, 0), false));
    EXPECT_FALSE(order.checkVisibilityIndex(G(4, 0), false));

    // Hidden nodes leave groups 2 and 3; background extensions leave group 2.
    order.SetVisible(G::ColumnGroup, 2, false);
    // The index passed to SetVisible counts nodes even when the column group is named: node 2 left
    // the list. Position 2 would have meant node 3.
    EXPECT_EQ(order.GetColumnList(), (std::vector<int>{1, 3, 5, 7}));
    // With the scene group the call clears the scene visible flag instead, which has no effect on
    // the column list.
    order.SetVisible(G::SceneGroup, 3, false);
    EXPECT_FALSE(order.IsSceneVisible(3));
    EXPECT_EQ(order.GetColumnList(), (std::vector<int>{1, 3, 5, 7}));
    scene.background.insert(7);
    // The lists are stored, and the order cannot notice the change in the scene's set, so they are
    // rebuilt explicitly. Drawings were {1, 2, 7}; node 2 is hidden and node 1 (level 7) is now
    // background, which leaves {7}.
    order.UpdateVisibleLevels();
    EXPECT_EQ(order.GetDrawingList(), (std::vector<int>{7}));
    EXPECT_EQ(order.GetColumnList(), (std::vector<int>{1, 3, 5, 7}));

    ColumnConfig drawingsOnly(true);
    AS_SPCompositionOrder other(&scene);
    for (int id = 1; id <= 8; ++id)
        other.AddLevel(DopeSheetLevelId(id), true);
    // Node 1 stays although level 7 is still a background extension, because that status only
    // affects the drawing group.
    EXPECT_EQ(other.GetColumnList(), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(other.GetKindFilter(3), 0x01u);
}

TEST(CompositionOrder, TreeQueries)
{
    FakeScene scene;
    scene.Add(1, K::kPeg);
    scene.Add(2, K::kVectorDrawing);
    scene.Add(3, K::kPeg);
    scene.Add(4, K::kVectorDrawing);
    scene.Add(5, K::kBitmap);
    scene.Add(6, K::kSound);
    // 1 peg; 2 under it; 3 nested peg with 4 under it; 5 under 1; 6 top.
    auto order = MakeOrder(&scene, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 2}, {6, 1}});
    EXPECT_EQ(order.GetParentIdx(0), -1);
    // Node 3 has depth 3, and the nearest earlier node of depth 2 is node 2. Top-level nodes and
    // indices out of range both give -1.
    EXPECT_EQ(order.GetParentIdx(3), 2);
    EXPECT_EQ(order.GetParentIdx(4), 0);
    EXPECT_EQ(order.GetParentIdx(9), -1);
    EXPECT_EQ(order.GetParentIdx(DopeSheetLevelId(4)), 2);
    EXPECT_TRUE(order.IsParentOf(2, 3));
    EXPECT_FALSE(order.IsParentOf(0, 3));
    // Ancestry covers any distance, and -1 as the ancestor means the root above all nodes. As the
    // descendant, -1 or an index out of range gives false.
    EXPECT_TRUE(order.IsAncestorOf(0, 3));
    EXPECT_TRUE(order.IsAncestorOf(-1, 3));
    EXPECT_FALSE(order.IsAncestorOf(0, -1));
    EXPECT_FALSE(order.IsAncestorOf(0, 9));
    // A node counts as its own ancestor, which fits ChangeParent refusing to put a node under
    // itself.
    EXPECT_TRUE(order.IsAncestorOf(3, 3));
    EXPECT_FALSE(order.IsAncestorOf(5, 3));
    EXPECT_EQ(order.GetParent(scene.GetLevelPtr(DopeSheetLevelId(4))), scene.GetLevelPtr(DopeSheetLevelId(3)));
    EXPECT_EQ(order.GetNextPegParent(DopeSheetLevelId(4)), scene.GetLevelPtr(DopeSheetLevelId(3)));
    EXPECT_EQ(order.GetNextPegParent(DopeSheetLevelId(5)), scene.GetLevelPtr(DopeSheetLevelId(1)));
    EXPECT_EQ(order.GetNextPegParent(DopeSheetLevelId(6)), nullptr);

    // The last argument limits the count to direct children. Below node 0 these are 1, 2 and 4, so
    // child 2 is node 4; with false the nested node 3 counts too, and child 2 is node 3. A missing
    // child gives -2, distinct from the -1 used for the root.
    EXPECT_EQ(order.GetChildIndex(0, 0, true), 1);
    EXPECT_EQ(order.GetChildIndex(0, 2, true), 4);
    EXPECT_EQ(order.GetChildIndex(0, 3, true), -2);
    EXPECT_EQ(order.GetChildIndex(0, 2, false), 3);
    EXPECT_EQ(order.GetChildIndex(-1, 1, true), 5);
    EXPECT_EQ(order.GetChildIndex(1, 0, true), -2);
    EXPECT_EQ(order.GetChildIndex(DopeSheetLevelId(3), 0, true), 3);

    // A scanner carries its own position, so each one serves a single pass. Completion shows only
    // after the call that finds nothing more, so GetNextChild has to run before each check and its
    // last result is dropped.
    auto scan = [&](AS_CompositionOrder::ChildScannerBase& s) {
        std::vector<int> out;
        for (int i = order.GetNextChild(s); !s.IsScanComplete(); i = order.GetNextChild(s))
            out.push_back(i);
        return out;
    };
    AS_CompositionOrder::ImmediateChildScanner immediate(order, 0);
    EXPECT_EQ(scan(immediate), (std::vector<int>{1, 2, 4}));
    AS_CompositionOrder::AllChildScanner all(order, 0);
    EXPECT_EQ(scan(all), (std::vector<int>{1, 2, 3, 4}));
    AS_CompositionOrder::NoPegRecursionChildScanner noPeg(order, -1);
    // Pegs are returned but not entered: from the root, node 0 appears and its children do not.
    EXPECT_EQ(scan(noPeg), (std::vector<int>{0, 5}));
    AS_CompositionOrder::NoPegRecursionChildScanner underPeg(order, 0);
    // The starting node may itself be a peg. Only the nested peg, node 2, stays closed, so node 3
    // is missing.
    EXPECT_EQ(scan(underPeg), (std::vector<int>{1, 2, 4}));
    AS_CompositionOrder::AllChildScanner outside(order, 17);
    // A parent out of range is turned into -1 but scans nothing, whereas an explicit -1 below
    // walks all six nodes.
    EXPECT_EQ(scan(outside), std::vector<int>{});
    EXPECT_EQ(outside.GetParentIdx(), -1);
    AS_CompositionOrder::AllChildScanner root(order, -1);
    EXPECT_EQ(scan(root).size(), 6u);
}

TEST(CompositionOrder, MovingBranches)
{
    FakeScene scene;
    for (int id = 1; id <= 7; ++id)
        scene.Add(id, K::kVectorDrawing);
    const Shape_t start = {{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 1}, {6, 1}, {7, 2}};

    // The branch 1(2(3),4) under node 7 of depth 2: root depth 3, relative depths kept.
    auto order = MakeOrder(&scene, start);
    EXPECT_TRUE(order.ChangeParent(0, 6));
    EXPECT_EQ(Shape(order), (Shape_t{{5, 1}, {6, 1}, {7, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 4}}));
    // Back to the root: depth 1, at the end.
    EXPECT_TRUE(order.ChangeParent(3, -1));
    // Level 1 had moved to index 3 at depth 3, so the whole branch rises by 2: depths 3, 4, 5, 4
    // become 1, 2, 3, 2.
    EXPECT_EQ(Shape(order), (Shape_t{{5, 1}, {6, 1}, {7, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 2}}));
    // Under an earlier node: the last child of 5.
    EXPECT_TRUE(order.ChangeParent(4, 0));
    EXPECT_EQ(Shape(order), (Shape_t{{5, 1}, {2, 2}, {3, 3}, {6, 1}, {7, 2}, {1, 1}, {4, 2}}));
    // Not under itself or a descendant.
    EXPECT_FALSE(order.ChangeParent(1, 2));
    // Node 2 is a child of node 1 here; accepting either move would cut the branch off from the
    // rest of the tree.
    EXPECT_FALSE(order.ChangeParent(1, 1));

    // Visible parents: only from group 1.
    auto visible = MakeOrder(&scene, start);
    EXPECT_FALSE(visible.ChangeVisibleParent(G(G::ColumnGroup, 4), G(G::AllGroup, 0)));
    EXPECT_EQ(Shape(visible), start);
    // Node 5 (level 6) goes under node 4, directly before it, so positions stay and only the
    // depths of levels 6 and 7 grow by one.
    EXPECT_TRUE(visible.ChangeVisibleParent(G(G::AllGroup, 5), G(G::AllGroup, 4)));
    EXPECT_EQ(Shape(visible), (Shape_t{{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 1}, {6, 2}, {7, 3}}));

    // Reordering keeps depths; "after" skips the target's descendants.
    auto reorder = MakeOrder(&scene, start);
    // The last argument true places the branch before the target, false after it.
    reorder.ReorderLevel(4, 0, true);
    EXPECT_EQ(Shape(reorder), (Shape_t{{5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {6, 1}, {7, 2}}));
    reorder.ReorderLevel(1, 5, false);
    // The target, level 6, has level 7 below it, so the branch of level 1 lands behind 7 and not
    // between the two.
    EXPECT_EQ(Shape(reorder), (Shape_t{{5, 1}, {6, 1}, {7, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 2}}));
    reorder.ReorderLevel(3, 0, false);
    EXPECT_EQ(Shape(reorder), (Shape_t{{5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {6, 1}, {7, 2}}));
    reorder.ReorderLevel(1, 2, true); // into its own branch: nothing
    EXPECT_EQ(Shape(reorder), (Shape_t{{5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {6, 1}, {7, 2}}));
    reorder.ReorderVisibleLevel(G(G::AllGroup, 5), 0, true);
    EXPECT_EQ(Shape(reorder), (Shape_t{{6, 1}, {7, 2}, {5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 2}}));

    // Deleting with and without descendants.
    auto del = MakeOrder(&scene, start);
    del.DeleteLevel(0, false);
    // Without its descendants, only level 1 goes and the nodes below it move up one depth: 2, 3, 2
    // become 1, 2, 1.
    EXPECT_EQ(Shape(del), (Shape_t{{2, 1}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 2}}));
    del.DeleteLevel(4, true);
    EXPECT_EQ(Shape(del), (Shape_t{{2, 1}, {3, 2}, {4, 1}, {5, 1}}));
    // Deleting by id takes the descendants along, so level 3 goes with level 2. The repeated call
    // finds nothing and returns -1.
    EXPECT_EQ(del.DeleteLevel(DopeSheetLevelId(2)), 0);
    EXPECT_EQ(Shape(del), (Shape_t{{4, 1}, {5, 1}}));
    EXPECT_EQ(del.DeleteLevel(DopeSheetLevelId(2)), -1);
    // Lists follow every change.
    EXPECT_EQ(del.GetColumnList(), (std::vector<int>{0, 1}));
}

TEST(CompositionOrder, FrameRange)
{
    FakeScene scene;
    TestLevel& a = scene.Add(1, K::kVectorDrawing);
    TestLevel& b = scene.Add(2, K::kVectorDrawing);
    scene.Add(3, K::kPeg);
    a.range = 5, a.first = 3, a.last = 7, a.drawable = 7;
    // The cell range below still gives 13, the last frame of this level, so the drawable test
    // applies to the frame range alone.
    b.range = 4, b.first = 10, b.last = 13, b.drawable = -1; // nothing drawable: not counted
    auto order = MakeOrder(&scene, {{1, 1}, {2, 1}, {3, 1}});
    int first = 0, last = 0;
    order.GetFrameRange(first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 7));
    EXPECT_EQ(order.CalculateCellRange(), 13);
    // Cached until invalidated.
    a.first = 1;
    // Writing to the level directly does not reach the order, so the old first frame 3 is returned
    // until the cache is dropped.
    order.GetFrameRange(first, last);
    EXPECT_EQ(first, 3);
    order.InvalidateFrameRange();
    order.GetFrameRange(first, last);
    EXPECT_EQ(first, 1);

    for (int i = 0; i < 3; ++i)
        order.SetSceneVisible(i, false);
    order.InvalidateFrameRange();
    order.GetFrameRange(first, last);
    // With no scene visible level left there is no range, which is reported as -1 for both ends,
    // and the cell range falls to 0.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(-1, -1));
    EXPECT_EQ(order.CalculateCellRange(), 0);
}

TEST(CompositionOrder, RecordsAcrossVersions)
{
    FakeScene scene;
    scene.Add(1, K::kVectorDrawing);
    scene.Add(2, K::kSound);
    AS_SPCompositionOrder order(&scene);
    order.AddLevel(DopeSheetLevelId(1), true);
    order.AddLevel(DopeSheetLevelId(2), false);
    // Level 2 was added last and is node 0. The flags are spread over both nodes so that a
    // mixed-up field or node would show after loading.
    order.SetCollapsed(0, true);
    order.SetShowChildElements(0, false);
    order.SetNoteLevel(1, true);
    order.SetSceneVisible(1, false);
    order.SetConsidered(1, false);
    order.SetTimelineVisible(1, true);
    struct Case {
        int version;
        size_t bytes;
    };
    // Sizes are a 4-byte count plus the nodes. A full node takes 13 bytes: two ints and five
    // flags. Version 62 lacks the note flag and version 52 also the child elements flag, which
    // gives totals of 30, 30, 28 and 26.
    for (const Case c : {Case{64, 4 + 2 * 13}, Case{63, 4 + 2 * 13}, Case{62, 4 + 2 * 12}, Case{52, 4 + 2 * 11}}) {
        SCOPED_TRACE(c.version);
        DB_MemFile f;
        CPersistentStore out(&f, true);
        out.SetFileVersion(c.version);
        order.Store(out);
        EXPECT_EQ(f.GetLength(), c.bytes);
        CPersistentStore in(&f, true);
        in.SetFileVersion(c.version);
        AS_SPCompositionOrder back(&scene);
        back.Load(in);
        ASSERT_EQ(back.GetSize(), 2);
        EXPECT_EQ(back.GetLevelId(0), DopeSheetLevelId(2));
        EXPECT_FALSE(back.IsLevelVisible(0));
        EXPECT_TRUE(back.IsCollapsed(0));
        // A flag missing from an older record takes its default on loading: true for child
        // elements, false for notes.
        EXPECT_EQ(back.IsShowChildElements(0), c.version < 53);
        EXPECT_EQ(back.IsNoteLevel(1), c.version >= 63);
        EXPECT_FALSE(back.IsSceneVisible(1));
        EXPECT_TRUE(back.IsConsidered(1));      // not stored
        EXPECT_FALSE(back.IsTimelineVisible(1)); // not stored
        // Node 0 is a sound and would be a column, but it was stored as not visible. Node 1 stays
        // listed although it is not scene visible.
        EXPECT_EQ(back.GetColumnList(), (std::vector<int>{1}));
        // Update reloads from scratch.
        f.Reset();
        CPersistentStore again(&f, true);
        again.SetFileVersion(c.version);
        back.Update(again);
        // Two nodes and not four: the reload replaces the existing ones.
        EXPECT_EQ(back.GetSize(), 2);
    }
}

TEST(CompositionOrder, SceneReadsTwoOrdersBeforeVersion53)
{
    FakeScene scene;
    AS_DSCompositionOrder ds;
    // The first order holds one level and the second two, so the size checked below also shows
    // which of them was kept.
    ds.AddLevel(DopeSheetLevelId(9), true);
    AS_SPCompositionOrder sp;
    sp.AddLevel(DopeSheetLevelId(1), true);
    sp.AddLevel(DopeSheetLevelId(2), true);
    DB_MemFile f;
    {
        CPersistentStore out(&f, true);
        out.SetFileVersion(52);
        out << 2;
        ASSERT_TRUE(out.StoreObject(&ds));
        ASSERT_TRUE(out.StoreObject(&sp));
        // The first object's type id follows the 4-byte count.
        EXPECT_EQ(f.GetBuffer()[4], 5); // type ids 5 then 4
    }
    CPersistentStore in(&f, true);
    in.SetFileVersion(52);
    std::unique_ptr<AS_CompositionOrder> kept(AS_CompositionOrder::LoadSceneOrder(in));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(typeid(*kept), typeid(AS_SPCompositionOrder));
    EXPECT_EQ(kept->GetSize(), 2);
    EXPECT_TRUE(kept->IsShowChildElements(0));
    EXPECT_FALSE(kept->IsNoteLevel(0));
    // A loaded order has no scene until one is attached.
    EXPECT_EQ(kept->GetDopeSheet(), nullptr);
    kept->SetDopeSheet(&scene);

    // From 53 on, one scene-planning order; anything else is refused.
    DB_MemFile g;
    CPersistentStore out(&g, true);
    out.StoreObject(&ds);
    CPersistentStore in2(&g, true);
    // The result is deleted so that nothing leaks if the call returns instead of throwing.
    EXPECT_THROW(delete AS_CompositionOrder::LoadSceneOrder(in2), DB_Exception);
}

TEST(CompositionOrder, RegisteredUnderTheirIds)
{
    // These ids are written in front of stored objects, so changing one would make existing
    // records load as another type or fail.
    std::unique_ptr<CPersistentObjBase> sp(CTypeInfoRepository::FindType(4)->CreateObject());
    std::unique_ptr<CPersistentObjBase> ds(CTypeInfoRepository::FindType(5)->CreateObject());
    EXPECT_EQ(typeid(*sp), typeid(AS_SPCompositionOrder));
    EXPECT_EQ(typeid(*ds), typeid(AS_DSCompositionOrder));
    unsigned short id = 0;
    EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName("AS_SPCompositionOrder", id));
    EXPECT_EQ(id, 4);
    EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName("AS_DSCompositionOrder", id));
    EXPECT_EQ(id, 5);
}

TEST(CompositionOrder, DamagedRecordsThrow)
{
    {
        DB_MemFile f;
        CPersistentStore out(&f, true);
        // The count promises a million nodes, but the data ends within the first.
        out << 1000000 << 1 << true;
        CPersistentStore in(&f, true);
        AS_SPCompositionOrder order;
        EXPECT_THROW(order.Load(in), DB_Exception);
    }
    {
        DB_MemFile f;
        CPersistentStore out(&f, true);
        // The values are the count, the id, the visible flag and then the depth, where anything
        // below 1 has no place in the tree.
        out << 1 << 1 << true << -5 << false << true << true << false;
        CPersistentStore in(&f, true);
        AS_SPCompositionOrder order;
        EXPECT_THROW(order.Load(in), DB_Exception);
    }
    {
        // A pre-53 scene with a single order.
        DB_MemFile f;
        CPersistentStore out(&f, true);
        out << 1;
        AS_DSCompositionOrder ds;
        out.StoreObject(&ds);
        CPersistentStore in(&f, true);
        in.SetFileVersion(52);
        EXPECT_THROW(delete AS_CompositionOrder::LoadSceneOrder(in), DB_Exception);
    }
}

} // namespace
