// Grouping, ungrouping, flattening and optimizing the selection of a real
// drawing: node layouts before and after, one undo step each given back byte
// for byte, and the software-rasterised frame unchanged by flatten and
// optimize.

#include "edittools/OperationsFixture.h"

#include "../support/UndoRoundTrip.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "render/SoftwareTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs group, ungroup and merge operations on small drawings and checks the node tree, the
// selection, the undo count and, for merges, the rendered pixels. Layout cases build the drawing
// from a string in which letters written together share a layer, brackets enclose a group and
// later entries lie higher. The selection lives in the fixture and has to be made after the
// drawing is built and before the operation runs. Undoable operations are mostly run through a
// round trip object, whose hooks look at the state after do, undo and redo. The rendering cases
// keep a frame from before the operation and compare it at each of those stages.
class SelectionGrouping : public OperationsFixture {};

TEST_F(SelectionGrouping, GroupKeepsTheStackingOrderInsideTheGroup)
{
    struct Row {
        const char* before;
        const char* select;
        const char* after;
    };
    // The select letters are an unordered set: "ca" still gives [a c], because the order in the
    // group comes from the drawing. The group takes the place of the highest selected object. In
    // "[a b] c d" with a and c picked that is c, so the new group ends up below d.
    const std::vector<Row> rows = {
        {"a b c d", "bd", "a c [b d]"},
        {"a b c", "ca", "b [a c]"},
        {"ab c", "ac", "b [a c]"},           // part of a layer splits off into the group
        {"[a b] c d", "ac", "[[a b] c] d"},  // a group goes in whole; the group sits above the highest
        {"a b", "ab", "[a b]"},
    };
    UndoRoundTrip trip(*project.project);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " / " + row.select);
        Build(row.before);
        Select(row.select);
        // The lambdas hold references to row and to locals of this iteration, so they must not be
        // kept beyond it.
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(Layout(), row.after);
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Group Selection"));
            // The group alone is selected: every stroke in it.
            std::set<const UT_Node*> primaries;
            Zones().GetSelectedPrimaryNodes(primaries);
            // A failed ASSERT returns from this lambda, which keeps the dereference of begin()
            // below away from an empty set.
            ASSERT_EQ(primaries.size(), 1u);
            // A null cast means that the selected node is no layer node: the selection reports the
            // group itself and not the layers in it.
            EXPECT_EQ(dynamic_cast<const GR_LayerNode*>(*primaries.begin()), nullptr);
            EXPECT_TRUE(Selection().HasBackup());
        };
        hooks.afterUndo = [&] { EXPECT_EQ(Layout(), row.before); };
        hooks.afterRedo = [&] { EXPECT_EQ(Layout(), row.after); };
        trip.Run([&] { DT_SelectionUtil::Group(*context, Selection()); }, hooks);
    }
}

TEST_F(SelectionGrouping, GroupingOneObjectDoesNothing)
{
    Build("a b");
    Select("a");
    // Read after Build and Select, so a step added by the preparation would not be mistaken for
    // one added by Group.
    const size_t steps = Undo().GetUndoCount();
    DT_SelectionUtil::Group(*context, Selection());
    EXPECT_EQ(Layout(), "a b");
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    // The undo-free core says so too, and hands back no group.
    UT_Node* group = reinterpret_cast<UT_Node*>(1);
    EXPECT_FALSE(DT_SelectionUtil::Group(Access(), Zones(), group));
    EXPECT_EQ(group, nullptr);
    // A whole group is one object as well.
    Build("[a b] c");
    Zones().Clear();
    // Picking a stands for the whole of [a b], so the core counts one object and does not wrap the
    // group in a second one.
    Select("a");
    EXPECT_FALSE(DT_SelectionUtil::Group(Access(), Zones(), group));
    EXPECT_EQ(Layout(), "[a b] c");
}

TEST_F(SelectionGrouping, TheUndoFreeCoreGroupsWithoutAStep)
{
    Build("a b c");
    Select("ac");
    const size_t steps = Undo().GetUndoCount();
    UT_Node* group = nullptr;
    ASSERT_TRUE(DT_SelectionUtil::Group(Access(), Zones(), group));
    ASSERT_NE(group, nullptr);
    // b drops to index 0 once a has left, and the group follows at index 1. The leading 0 of the
    // position is the root.
    EXPECT_EQ(UT_NodePosition(group), (UT_NodePosition{0, 1}));
    EXPECT_EQ(group->CountImmediateChildren(), 2u);
    EXPECT_EQ(Layout(), "b [a c]");
    // The layout changed but the undo count did not, so a caller that wants this to be undoable
    // has to record the step itself.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(SelectionGrouping, UngroupDissolvesOneLevelOnly)
{
    struct Row {
        const char* before;
        const char* select;
        const char* after;
        const char* selected;
    };
    // A single letter picks its outermost group. In "[[a b] c] d" picking a therefore removes the
    // outer brackets alone and leaves a, b and c selected, while the third row dissolves two
    // groups in one step.
    const std::vector<Row> rows = {
        {"a [b c] d", "b", "a b c d", "bc"},
        {"[[a b] c] d", "a", "[a b] c d", "abc"},         // the inner group stays
        {"[a b] c [d e]", "ace", "a b c d e", "abcde"},  // a layer beside the groups stays selected
        {"[a [b c]] d", "a", "a [b c] d", "abc"},
    };
    UndoRoundTrip trip(*project.project);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " / " + row.select);
        Build(row.before);
        Select(row.select);
        // Carries Ungroup's return value from the action into afterDo. It starts false for each
        // row, so a result from an earlier row cannot hide a failure.
        bool released = false;
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_TRUE(released);
            EXPECT_EQ(Layout(), row.after);
            EXPECT_EQ(Selected(), row.selected);
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String("UnGroup Selection"));
        };
        hooks.afterUndo = [&] { EXPECT_EQ(Layout(), row.before); };
        hooks.afterRedo = [&] { EXPECT_EQ(Layout(), row.after); };
        trip.Run([&] { released = DT_SelectionUtil::Ungroup(*context, Selection()); }, hooks);
    }

    // Without a group nothing happens.
    Build("a b");
    Select("ab");
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(DT_SelectionUtil::Ungroup(*context, Selection()));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Layout(), "a b");
}

namespace {

// The drawing's layers, bottom first, through the software renderer.
QImage Frame(sw::Soft& soft, const GR_VectorDrawingObj& drawing)
{
    soft.Begin();
    // Drawing from the bottom up lets later layers cover earlier ones, which the pixel checks
    // depend on.
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        soft.Draw(n->GetLayer());
    soft.End();
    // A plain QImage copy shares its pixels. The explicit copy keeps an earlier frame intact while
    // the same canvas is drawn on again.
    return soft.canvas.GetImage()->copy();
}

// The walk enters groups too: Art puts three layers at the root and one in a group, and the count
// is 4.
int LayerCount(const GR_VectorDrawingObj& drawing)
{
    int count = 0;
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        ++count;
    return count;
}

} // namespace

class SelectionMerging : public OperationsFixture {
public:
    void SetUp() override
    {
        OperationsFixture::SetUp();
        renderer = std::make_unique<SR_BitMapRenderer>(false, true, false, false, false, false, false);
        soft = std::make_unique<sw::Soft>(renderer.get(), 120, 120);
        // Art stores these ids in its fills and its line, so they have to come from the palette of
        // the renderer that draws them.
        red = soft->pal.Add(CM_Rgba(255, 0, 0, 255))->GetColorId();
        blue = soft->pal.Add(CM_Rgba(0, 0, 255, 255))->GetColorId();
        green = soft->pal.Add(CM_Rgba(0, 160, 0, 255))->GetColorId();
        black = soft->pal.Add(CM_Rgba(0, 0, 0, 255))->GetColorId();
    }
    void TearDown() override
    {
        // soft was given a raw pointer to the renderer and so goes first. The base fixture is torn
        // down last, in the reverse order of SetUp.
        soft.reset();
        renderer.reset();
        OperationsFixture::TearDown();
    }
    // Overlapping painted squares in layers of their own, a line over them,
    // and a group holding one more square: the upper layers hide the lower.
    void Art()
    {
        Fresh();
        GR_DrawingAccess& a = Access();
        auto square = [&](GR_Layer* layer, double x, double y, double s, CM_ColorId_t id) {
            a.BeginOperations(GR_DrawingAccess::TopologicalFill);
            et::Square(a, layer, x, y, s, GR_Color::CreateWith(id), 0);
            a.EndOperations(true);
        };
        // A null reference layer puts the new layer on top. Red covers -40 to 10 in both
        // directions and blue -20 to 30, so (0, 0) lies in both and has to show blue.
        square(a.CreateLayerAbove(GR_Layer::General, nullptr), -40, -40, 50, red);
        square(a.CreateLayerAbove(GR_Layer::Brush, nullptr), -20, -20, 50, blue);
        GR_Layer* lines = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_StrokeData line = et::Line({{-50, 45}, {50, 45}}, 0);
        line.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, black, 4.0f, true));
        a.Insert(line, lines);
        a.EndOperations(true);
        // The three layers made so far hold indices 0 to 2 under the root, so index 3 puts the
        // group on top. Its first child is then {0, 3, 0}.
        ASSERT_NE(a.CreateGroupNodeAt(UT_NodePosition{0, 3}), nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_LayerNode* inGroup = a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 3, 0});
        ASSERT_NE(inGroup, nullptr);
        // Green spans x 0 to 30 and y -50 to -20. It covers red where x is 0 to 10 and y is -40 to
        // -20, so the stacking of the grouped layer shows in the frame as well.
        et::Square(a, inGroup->GetLayer(), 0, -50, 30, GR_Color::CreateWith(green), 0);
        a.EndOperations(true);
        ASSERT_EQ(LayerCount(*drawing), 4);
    }
    void SelectAll()
    {
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            ASSERT_TRUE(Zones().AddToSelection(*n->GetLayer()));
    }
    QImage Render() { return Frame(*soft, *drawing); }

    std::unique_ptr<SR_BitMapRenderer> renderer;
    std::unique_ptr<sw::Soft> soft;
    CM_ColorId_t red, blue, green, black;
};

TEST_F(SelectionMerging, FlattenMakesOneLayerAndTheFrameStaysTheSame)
{
    Art();
    const QImage before = Render();
    // Device (60 + x, 60 − y): each colour shows where expected.
    ASSERT_EQ(before.pixel(60 - 35, 60 + 35), qRgba(255, 0, 0, 255));
    ASSERT_EQ(before.pixel(60 + 0, 60 - 0), qRgba(0, 0, 255, 255));
    // This is model (15, -45), right of red's edge at 10 and below blue's edge at -20, so green is
    // the only paint here.
    ASSERT_EQ(before.pixel(60 + 15, 60 + 45), qRgba(0, 160, 0, 255));
    ASSERT_EQ(before.pixel(60, 60 - 45), qRgba(0, 0, 0, 255));
    SelectAll();
    UndoRoundTrip trip(*project.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Flatten Drawing"));
        const UT_Node* root = drawing->GetConstRootnode();
        ASSERT_NE(root, nullptr);
        // Counts groups as well as layers, so an emptied group left behind would fail here
        // although the layer count would still be 1.
        EXPECT_EQ(root->CountImmediateChildren(), 1u) << "one layer node is left";
        ASSERT_EQ(LayerCount(*drawing), 1);
        const GR_Layer* merged = drawing->GetLayerAt(UT_NodePosition{0, 0});
        ASSERT_NE(merged, nullptr);
        // The set of source layers mixes types: the merged layer's type is
        // the facade's choice for that set, and it is selected alone.
        ASSERT_EQ(Zones().GetLayers().size(), 1u);
        EXPECT_EQ(Zones().GetLayers().begin()->first, merged);
        // QImage compares the pixel content exactly, so a single changed pixel fails the check.
        EXPECT_TRUE(Render() == before) << "the flattened drawing looks the same";
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(LayerCount(*drawing), 4);
        EXPECT_TRUE(Render() == before);
    };
    hooks.afterRedo = [&] { EXPECT_TRUE(Render() == before); };
    const auto result = trip.Run([&] { DT_SelectionUtil::MergeSelectionIntoOneLayer(*context, Selection()); }, hooks);
    EXPECT_TRUE(result.recorded);
}

TEST_F(SelectionMerging, FlattenOfPartOfTheDrawingLandsAboveTheHighestSelected)
{
    Build("a b c d");
    Select("ac");
    DT_SelectionUtil::MergeSelectionIntoOneLayer(*context, Selection());
    // "ac" without a space is one layer holding both objects. It sits where c was: b is now the
    // lowest and d is still on top.
    EXPECT_EQ(Layout(), "b ac d");
    EXPECT_EQ(Selected(), "ac");
    // Nothing selected: nothing happens.
    Zones().Clear();
    const size_t steps = Undo().GetUndoCount();
    DT_SelectionUtil::MergeSelectionIntoOneLayer(*context, Selection());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(SelectionMerging, OptimizeKeepsTheFrameWithNoMoreLayersAndSelectsThem)
{
    Art();
    const QImage before = Render();
    SelectAll();
    UndoRoundTrip trip(*project.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Optimize Drawing"));
        const int layers = LayerCount(*drawing);
        EXPECT_GE(layers, 1);
        // Art starts with four layers, so at least one merge has to happen. The exact number is
        // left open.
        EXPECT_LT(layers, 4) << "lines and paint that do not conflict share a layer";
        // Only what the merge produced is left, all of it plain layers on
        // top, and all of it selected.
        const UT_Node* root = drawing->GetConstRootnode();
        ASSERT_NE(root, nullptr);
        // An empty group left at the root would push the child count above the layer count.
        EXPECT_EQ(int(root->CountImmediateChildren()), layers) << "the group went with its content";
        EXPECT_EQ(int(Zones().GetLayers().size()), layers);
        EXPECT_TRUE(Render() == before) << "the optimized drawing looks the same";
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(LayerCount(*drawing), 4);
        EXPECT_TRUE(Render() == before);
    };
    hooks.afterRedo = [&] { EXPECT_TRUE(Render() == before); };
    const auto result = trip.Run([&] { DT_SelectionUtil::MergeSelectionIntoNLayer(*context, Selection()); }, hooks);
    EXPECT_TRUE(result.recorded);
}
