/*
 * Builds vector drawings in memory and checks the tree of groups and layers, the strokes inside
 * the layers, the paths that strokes share, and the colour, line and hit queries that rest on
 * them. The tests fill a fresh GR_VectorDrawingObj through helpers or by node position and compare
 * what its queries return. Layers are numbered by walking the node tree from the bottom up, while
 * paths sit in a table of the drawing and live as long as a stroke uses them. A node belongs to
 * the drawing once InsertNodeAt accepts it; a stroke taken out with Erase belongs to the caller
 * again.
 */
#include "DrawingHelpers.h"
#include "core/base/VS_CanvasObjRegisterIntrf.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Spells a path through the tree: the first number is the root, the next a place among its
// children, and so on, so {0, 1} is the root's second child.
UT_NodePosition Pos(std::initializer_list<unsigned> v) { return UT_NodePosition(v); }

// A drawing has no root until something is inserted, so node and layer lookups answer null and the
// boxes come out empty.
TEST(DrawingModel, EmptyDrawing)
{
    GR_VectorDrawingObj d;
    EXPECT_EQ(d.GetLayerCount(), 0);
    EXPECT_EQ(d.GetTopLayer(), nullptr);
    EXPECT_EQ(d.LayerBegin(), nullptr);
    EXPECT_FALSE(d.HasAnyLayer());
    EXPECT_TRUE(d.GetBox().IsEmpty());
    EXPECT_EQ(d.GetNodeAt(Pos({0})), nullptr);
    EXPECT_EQ(d.GetLayerAt(0u), nullptr);
    CGraphicOps ops;
    EXPECT_TRUE(d.GetDeviceBBox(ops).IsEmpty());
}

TEST(DrawingModel, InsertNodeAtPositions)
{
    GR_VectorDrawingObj d;
    auto* a = new GR_LayerNode(new GR_Layer(&d, GR_Layer::General));
    // There is no root yet: inserting at {0, 0} creates it and makes the node its first child,
    // which is why the child count below is 1.
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 0}), *a));
    ASSERT_NE(d.GetRootnode(), nullptr);
    EXPECT_EQ(d.GetRootnode()->CountImmediateChildren(), 1u);
    auto* b = new GR_LayerNode(new GR_Layer(&d, GR_Layer::Brush));
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 1}), *b));
    // The root has two children: place 3 has no sibling before it.
    auto* c = new GR_LayerNode(new GR_Layer(&d, GR_Layer::Pencil));
    // A refused node stays with the caller and is left unchanged, so the same c can go in at place
    // 2 just below.
    EXPECT_FALSE(d.InsertNodeAt(Pos({0, 3}), *c));
    EXPECT_EQ(d.GetLayerCount(), 2);
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 2}), *c));
    EXPECT_EQ(d.GetTopLayerNode(), c);
    EXPECT_EQ(d.GetLayerAt(Pos({0, 1})), b->GetLayer());
    EXPECT_EQ(d.GetLayerAt(2u), c->GetLayer());
    EXPECT_EQ(d.GetLayerAt(3u), nullptr);
    // A group node is not a layer.
    auto* g = new UT_Node();
    // Place 0 is taken already. The group goes in front of the three layers and pushes them along,
    // so the layer count stays 3.
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 0}), *g));
    EXPECT_EQ(d.GetLayerAt(Pos({0, 0})), nullptr);
    EXPECT_EQ(d.GetLayerCount(), 3);
    // A place under a missing parent.
    auto* e = new UT_Node();
    // {0, 9, 0} asks for a child of the root's tenth child, which does not exist. The refusal
    // leaves e with the test, hence the delete.
    EXPECT_FALSE(d.InsertNodeAt(Pos({0, 9, 0}), *e));
    delete e;
}

// Layer numbers follow a depth-first walk, not the order of creation. The tree is l1, then a group
// holding l3, then l2, then an empty group, so the numbers run l1 = 0, l3 = 1, l2 = 2 although l3
// was made last.
TEST(DrawingModel, LayerOrderThroughGroupsAndErase)
{
    GR_VectorDrawingObj d;
    GR_Layer* l1 = AddLayer(d);
    auto* g = new UT_Node();
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 1}), *g));
    GR_Layer* l2 = AddLayer(d);
    auto* l3 = new GR_Layer(&d, GR_Layer::General);
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 1, 0}), *new GR_LayerNode(l3)));
    // An empty group is skipped.
    ASSERT_TRUE(d.InsertNodeAt(Pos({0, 3}), *new UT_Node()));
    ASSERT_EQ(d.GetLayerCount(), 3);
    EXPECT_EQ(d.GetLayerAt(0u), l1);
    EXPECT_EQ(d.GetLayerAt(1u), l3);
    EXPECT_EQ(d.GetLayerAt(2u), l2);
    EXPECT_EQ(d.GetBottomLayer(), l1);
    EXPECT_EQ(d.GetTopLayer(), l2);
    EXPECT_EQ(d.GetTopLayerNode()->GetPreviousLayerNode()->GetLayer(), l3);

    const uint64_t before = d.GetModifCounter().GetValue();
    // Erasing a group takes its subtree along: l3 goes too and the count falls from 3 to 2.
    EXPECT_TRUE(d.Erase(g));
    EXPECT_NE(d.GetModifCounter().GetValue(), before);
    EXPECT_TRUE(d.IsDrawingModified());
    EXPECT_EQ(d.GetLayerCount(), 2);
    EXPECT_FALSE(d.Erase(static_cast<UT_Node*>(nullptr)));
    UT_Node stranger;
    // A node that is not in this drawing's tree is refused. This one lives on the stack, so Erase
    // must not try to free it either.
    EXPECT_FALSE(d.Erase(&stranger));
    EXPECT_TRUE(d.Erase(l1->GetLayerNode()));
    EXPECT_TRUE(d.Erase(l2->GetLayerNode()));
    // The root went with the last child... except that an empty group remains.
    ASSERT_NE(d.GetRootnode(), nullptr);
    // The empty group was the root's last child; once it goes, the root goes as well.
    EXPECT_TRUE(d.Erase(d.GetRootnode()->GetFirstChild()));
    EXPECT_EQ(d.GetRootnode(), nullptr);
}

TEST(DrawingModel, ErasingTheOnlyLayerDeletesTheRoot)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    EXPECT_TRUE(d.Erase(l->GetLayerNode()));
    EXPECT_EQ(d.GetRootnode(), nullptr);
    EXPECT_FALSE(d.HasAnyLayer());
}

// An update stamps the parent after the drawing itself, so a parent always compares newer than the
// drawing that changed it.
TEST(DrawingModel, ParentStampIsNewer)
{
    GR_VectorDrawingObj d;
    GR_DrawingObjModif parent;
    d.setParentModifCounter(&parent);
    d.UpdateModificationFlags();
    EXPECT_GT(parent.GetValue(), d.GetModifCounter().GetValue());
    // The reset cuts the link to the parent: the next update leaves the parent's value at p.
    d.resetModifCounter();
    const uint64_t p = parent.GetValue();
    d.UpdateModificationFlags();
    EXPECT_EQ(parent.GetValue(), p);
}

// The list links sit in the strokes themselves. Erase therefore only unlinks a stroke, and the
// same object can be inserted again, at the end of the list. Joints follow along: b ends and c
// starts at (1, 1), so the degree there goes from 2 to 1 and back to 2.
TEST(DrawingModel, IntrusiveStrokeList)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* a = AddSegment(l, 0, 0, 1, 0);
    GR_VectorStroke* b = AddSegment(l, 1, 0, 1, 1);
    GR_VectorStroke* c = AddSegment(l, 1, 1, 0, 0);
    ASSERT_TRUE(a && b && c);
    std::vector<const GR_VectorStroke*> order(l->GetStrokes().begin(), l->GetStrokes().end());
    EXPECT_EQ(order, (std::vector<const GR_VectorStroke*>{a, b, c}));
    l->Erase(b);
    EXPECT_FALSE(b->IsLinked());
    EXPECT_EQ(l->GetStrokeCount(), 2u);
    EXPECT_EQ(l->FindJoint(GR_Point2d(1, 1))->GetJointDegree(), 1);
    ASSERT_TRUE(l->Insert(b));
    order.assign(l->GetStrokes().begin(), l->GetStrokes().end());
    EXPECT_EQ(order, (std::vector<const GR_VectorStroke*>{a, c, b}));
    EXPECT_EQ(l->FindJoint(GR_Point2d(1, 1))->GetJointDegree(), 2);
}

TEST(DrawingModel, SharedPathsAndGridRounding)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* a = AddStroke(l, MakePath({{0, 0}, {10, 0}}));
    // Less than half a grid step away in every coordinate: the same path.
    GR_VectorStroke* b = AddStroke(l, MakePath({{0.0004, -0.0004}, {10.0004, 0}}));
    ASSERT_TRUE(a && b);
    // At 1024 steps to the unit, 0.0004 is about 0.41 of a step and rounds to 0, and 10.0004 is
    // about 10240.41 steps and rounds to 10240, which is 10. Both strokes thus end up with one
    // path object, not just equal ones.
    EXPECT_EQ(&a->GetPath(), &b->GetPath());
    EXPECT_EQ(d.GetSharedPaths().size(), 1u);
    GR_VectorStroke::StrokeSet sharing;
    a->GetSharingStrokes(sharing);
    EXPECT_EQ(sharing, (GR_VectorStroke::StrokeSet{a, b}));
    // The shared path lies on the 2^-10 grid.
    EXPECT_EQ(a->GetPath().GetPoint(0).x, 0.0);

    // Erase does not free the stroke, so each one is deleted by hand. The table entry stays while
    // b still uses the path and disappears with the last user.
    l->Erase(a);
    delete a;
    EXPECT_EQ(d.GetSharedPaths().size(), 1u);
    l->Erase(b);
    delete b;
    EXPECT_TRUE(d.GetSharedPaths().empty());
}

TEST(DrawingModel, CopyAndMoveAcrossDrawings)
{
    GR_VectorDrawingObj d1, d2;
    GR_Layer* l1 = AddLayer(d1);
    GR_Layer* l2 = AddLayer(d2);
    GR_VectorStroke* a = AddStroke(l1, MakePath({{0, 0}, {5, 5}}));
    // The copy shares the path object of a. It is in no layer and, being declared after d1, is
    // destroyed before the drawing that owns the table.
    GR_VectorStroke copy(*a);
    EXPECT_EQ(&copy.GetPath(), &a->GetPath());
    auto* moved = new GR_VectorStroke(*a);
    // Changing to a layer of another drawing registers the path in that drawing's table. The
    // points stay equal, but it is a different object, and d1 keeps its own entry for a.
    moved->SetToLayer(l2);
    EXPECT_EQ(d2.GetSharedPaths().size(), 1u);
    EXPECT_NE(&moved->GetPath(), &a->GetPath());
    EXPECT_EQ(moved->GetPath(), a->GetPath());
    ASSERT_TRUE(l2->Insert(moved));
    EXPECT_EQ(d1.GetSharedPaths().size(), 1u);
}

// A path with a single point, or with all its points in one place, has no extent and makes no
// stroke. A refusal must leave neither a stroke in the layer nor an entry in the path table.
TEST(DrawingModel, DegenerateStrokesRefused)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_StrokeData one = Data(MakePath({{1, 1}}));
    EXPECT_FALSE(l->Insert(one));
    GR_StrokeData same = Data(MakePath({{1, 1}, Ctl(1, 1), {1, 1}}));
    EXPECT_FALSE(l->Insert(same));
    EXPECT_EQ(l->GetStrokeCount(), 0u);
    EXPECT_TRUE(d.GetSharedPaths().empty());
    GR_StrokeData ok = Data(MakePath({{1, 1}, {2, 1}}));
    EXPECT_TRUE(GR_LayerFriend::InsertInLayer(l, ok));
}

// Only strokes that have a line count here. The thick line along y = 0 grows the box by its
// thickness 2 on each side, giving -2 and 2; the stroke up to y = 50 has no line and leaves box
// and colour alone.
TEST(DrawingModel, LineStyleBoxAndColour)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    EXPECT_EQ(l->GetLineStyleColor(), CM_ColorId_t(-1));
    EXPECT_TRUE(l->GetLineStyleBox().IsEmpty());
    GR_StrokeData thick = Data(MakePath({{0, 0}, {10, 0}}));
    thick.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(7), 2.0f, true));
    ASSERT_TRUE(l->Insert(thick));
    GR_StrokeData none = Data(MakePath({{0, 0}, {0, 50}}));
    ASSERT_TRUE(l->Insert(none));
    EXPECT_EQ(l->GetLineStyleColor(), CM_ColorId_t(7));
    GR_Box2d box = l->GetLineStyleBox();
    EXPECT_EQ(box.GetMin().x, -2.0);
    EXPECT_EQ(box.GetMax().y, 2.0);
    GR_StrokeData thin = Data(MakePath({{0, 0}, {-3, -3}}));
    thin.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(8), 0.0f, true));
    ASSERT_TRUE(l->Insert(thin));
    // Lines of colour 7 and colour 8 in one layer have no common answer, so the result is -1, the
    // same as for a layer without lines.
    EXPECT_EQ(l->GetLineStyleColor(), CM_ColorId_t(-1));
}

// Without pressure the pen has one width, so the minimum is raised to the maximum: 4 and 9 become
// 9 and 9. With pressure on, the second call puts the minimum of 4 back.
TEST(DrawingModel, PenAttributesFollowPressure)
{
    CPenStyle pen(4, 9, 3, 2, UT_String("p"));
    pen.SetPressure(false);
    GR_StrokeData data;
    data.SetPenAttributes(pen);
    EXPECT_EQ(data.GetPen().GetMinSize(), 9u);
    EXPECT_EQ(data.GetPen().GetMaxSize(), 9u);
    EXPECT_EQ(data.GetPen().GetSmoothing(), 3u);
    pen.SetPressure(true);
    data.SetPenAttributes(pen);
    EXPECT_EQ(data.GetPen().GetMinSize(), 4u);
}

GR_BezierPath2d SquarePath(double x, double y, double s, bool ccw) { return Square(x, y, s, ccw); }

TEST(DrawingModel, FindContainingContourSkipsUncolouredTop)
{
    GR_VectorDrawingObj d;
    auto red = GR_Color::CreateWith(CM_ColorId_t(5));
    GR_Layer* bottom = AddLayer(d);
    // Clockwise: the right side (side 1) faces the inside.
    AddStroke(bottom, SquarePath(0, 0, 10, false), {}, red);
    GR_Layer* top = AddLayer(d);
    AddStroke(top, SquarePath(0, 0, 10, false));
    // The point lies inside both squares. The upper contour has no colour, so the search goes on
    // down and answers with the one of the bottom layer.
    GR_Contour* c = d.FindContainingContour(GR_Point2d(5.5, 5.5));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetComponent(), *bottom->GetComponentBegin());
    EXPECT_TRUE(d.IsColorUsed(CM_ColorId_t(5)));
    EXPECT_FALSE(d.IsColorUsed(CM_ColorId_t(6)));
    EXPECT_EQ(d.FindContainingContour(GR_Point2d(50, 50)), nullptr);
    // This segment crosses the square's left edge at x = 0; the next one lies wholly outside.
    EXPECT_TRUE(d.IsIntersecting(MakePath({{-5, 5}, {5, 5}})));
    EXPECT_FALSE(d.IsIntersecting(MakePath({{20, 20}, {30, 20}})));
    EXPECT_EQ(d.GetBox().GetMax().x, 10.0);
}

// Coherent means that the outer side of a nested outline holds the very colour object that fills
// the contour around it. Here the hole has that object on side 0, so the check passes at first.
TEST(DrawingModel, ColourCoherenceComparesObjects)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    auto outer = GR_Color::CreateWith(CM_ColorId_t(5));
    AddStroke(l, SquarePath(0, 0, 100, false), {}, outer);
    GR_VectorStroke* hole = AddStroke(l, SquarePath(10, 10, 10, false), outer, outer);
    EXPECT_TRUE(d.IsColorCoherent());
    // Same id, another object around the hole: not coherent.
    hole->SetColor(GR_Color::CreateWith(CM_ColorId_t(5)), 0);
    EXPECT_FALSE(d.IsColorCoherent());
    // A top-level outline must be uncoloured.
    GR_VectorDrawingObj d2;
    GR_Layer* l2 = AddLayer(d2);
    // Side 0 of this square is coloured although nothing surrounds it.
    AddStroke(l2, SquarePath(0, 0, 10, false), outer, outer);
    EXPECT_FALSE(d2.IsColorCoherent());
}

// The strokes handed out are copies that the caller must delete, listed from the bottom layer up.
// Each copy holds its colours as well, so they have to go before the counts are read: 2 is then
// this test and the stroke in the layer, and 1 is this test alone.
TEST(DrawingModel, AllDataStrokesAndClear)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    auto red = GR_Color::CreateWith(CM_ColorId_t(5));
    AddStroke(l, MakePath({{0, 0}, {3, 0}}), red);
    AddStroke(AddLayer(d), MakePath({{0, 0}, {0, 3}}));
    std::vector<GR_StrokeData*> all;
    d.GetAllDataStrokes(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetColor(0), red);
    EXPECT_EQ(all[1]->GetPath().GetToPoint().y, 3.0);
    for (auto* s : all)
        delete s;
    EXPECT_EQ(red->GetRefCount(), 2);
    d.ClearContent();
    EXPECT_EQ(red->GetRefCount(), 1);
    EXPECT_TRUE(d.GetSharedPaths().empty());
    EXPECT_EQ(d.GetRootnode(), nullptr);
}

// Notes the ids passed to DestroyAllCanvasObj and ignores the other calls.
class RecordingRegister : public VS_CanvasObjRegisterIntrf {
public:
    void AddGradientCanvasObj(VS_CanvasObjId, CM_Color*) override {}
    void AddTextureCanvasObj(VS_CanvasObjId, const QImage&) override {}
    void DestroyAllCanvasObj(VS_CanvasObjId id) override { destroyed.push_back(VS_CanvasObjIdFriend::GetId(id)); }
    void SetTile(VS_CanvasObjId, bool) override {}
    std::vector<int> destroyed;
};

TEST(DrawingModel, LayerHandsBackItsCanvasObjectId)
{
    RecordingRegister reg;
    // The register is a global pointer. It is put back before the test ends, since reg lives on
    // the stack.
    VS_CanvasObjRegisterIntrf* saved = VS_CanvasObjRegisterIntrf::_instance;
    VS_CanvasObjRegisterIntrf::_instance = &reg;
    int id = 0;
    {
        // The drawing lives in an inner block so that its layers are destroyed while reg is still
        // installed.
        GR_VectorDrawingObj d;
        GR_Layer* used = AddLayer(d);
        // This layer never asks for an id and so has none to hand back, which is why exactly one
        // id is expected.
        AddLayer(d);
        id = used->GetCanvasObjId();
        EXPECT_EQ(used->GetCanvasObjId(), id);
    }
    VS_CanvasObjRegisterIntrf::_instance = saved;
    EXPECT_EQ(reg.destroyed, std::vector<int>{id});
}

} // namespace

// A stroke keeps, of the data it is made from (and a copy of the stroke it
// is copied from, in its drawing or another's), the colours, line, cut ends
// and the pen as SetPenAttributes takes it: maximum, smoothing and shape; the
// minimum only while the pen follows the pressure; no path of its own.
TEST(DrawingModel, StrokesKeepTheAttributesOfTheirData)
{
    const UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(5));
    const UT_SharedPtr<GR_Color> blue = GR_Color::CreateWith(CM_ColorId_t(7));
    // One combination of attributes; the rows mix null, different and equal side colours, the line
    // types, and pens with and without pressure.
    struct Case {
        UT_SharedPtr<GR_Color> left, right;
        GR_LineStyle line;
        bool headCut, tailCut, pressure;
        unsigned minimum, maximum, smoothing;
        int shape;
    };
    const Case cases[] = {
        {{}, {}, GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true), false, false, true, 3, 12, 2, 0},
        {red, {}, GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(2), 0.0f, false), true, false, false, 4, 9, 3, 2},
        {{}, blue, GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(3), 4.5f, true), false, true, true, 1, 30, 7, 1},
        {red, blue, GR_LineStyle(GR_LineStyle::CuttingLine, CM_ColorId_t(-1), 2.0f, false), true, true, false, 8, 8, 0,
         3},
        {blue, blue, GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(9), 0.75f, true), true, false, true, 0, 1000,
         10, 5},
    };
    GR_VectorDrawingObj d;
    GR_Layer* layer = AddLayer(d);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        GR_StrokeData data;
        // Each case gets a path of its own: k = 0 runs from (0, 0) to (10, 3), k = 1 from (1, 0)
        // to (10, 4).
        data.GetPath() = MakePath({{0.0 + double(k), 0}, {10, 3.0 + double(k)}});
        data.SetColor(c.left, 0);
        data.SetColor(c.right, 1);
        data.SetLineStyle(c.line);
        data.SetHeadCut(c.headCut);
        data.SetTailCut(c.tailCut);
        CPenStyle pen(c.minimum, c.maximum, c.smoothing, c.shape, UT_String("named"));
        pen.SetPressure(c.pressure);
        // Colour id, pressure flag and name are set only to show that they do not come through:
        // the check expects those of a default pen.
        pen.SetColorID(CM_ColorId_t(11));
        data.SetPenAttributes(pen);
        const CPenStyle fresh;
        auto check = [&](const GR_VectorStroke& s) {
            const GR_StrokeData& a = s.GetAttributes();
            EXPECT_EQ(a.GetColor(0).get(), c.left.get());
            EXPECT_EQ(a.GetColor(1).get(), c.right.get());
            EXPECT_TRUE(a.GetLineStyle() == c.line);
            EXPECT_EQ(a.GetHeadCut(), c.headCut);
            EXPECT_EQ(a.GetTailCut(), c.tailCut);
            EXPECT_EQ(a.GetPen().GetMaxSize(), c.maximum);
            // With pressure the first case keeps its minimum of 3; without it the second case
            // reads 9, its maximum, instead of 4.
            EXPECT_EQ(a.GetPen().GetMinSize(), c.pressure ? c.minimum : c.maximum);
            EXPECT_EQ(a.GetPen().GetSmoothing(), c.smoothing);
            EXPECT_EQ(a.GetPen().GetShape(), c.shape);
            EXPECT_EQ(a.GetPen().GetPressure(), fresh.GetPressure());
            EXPECT_EQ(a.GetPen().GetColorID(), fresh.GetColorID());
            EXPECT_TRUE(a.GetPen().GetName() == fresh.GetName());
            EXPECT_EQ(a.GetPath().GetNumPoints(), 0u);
        };
        auto* made = new GR_VectorStroke(data, layer);
        check(*made);
        const GR_VectorStroke copy(*made);
        check(copy);
        ASSERT_TRUE(layer->Insert(made));
        // The clone holds the strokes of the earlier cases too, so its layer has k + 1 of them and
        // the one to check is the last.
        const std::unique_ptr<GR_VectorDrawingObj> other = d.CloneContent();
        const GR_Layer* copied = other->GetLayerAt(0u);
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->GetStrokeCount(), k + 1);
        check(*copied->GetStrokes().back());
    }
}
