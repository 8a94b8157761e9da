// The drawing selection: grouping, empty entries, the page-element rule,
// contour choice, connected lines, queries, regions, store and restore.

#include "edittools/SelectionFixture.h"

#include "canvas/painter/VS_CanvasCG.h"
#include "render/CGraphicOpsRend.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/CGraphicOps.h"

#include <functional>
#include <random>

namespace {

using DS = DT_DrawingSelection;

// Reduces the selection to its layer keys. A layer counts as soon as it has an entry in the map,
// whatever its contour and stroke sets hold, so the comparison below is about which layers take
// part and not about what is picked in them.
std::set<GR_Layer*> LayersOf(const DS& s)
{
    std::set<GR_Layer*> out;
    for (const auto& e : s.GetLayers())
        out.insert(e.first);
    return out;
}

}  // namespace

// TEST_F takes the name of the fixture class as the suite name, hence a class without members of
// its own. The case functions below also receive the running test through this type.
class DrawingSelection : public SelectionFixture {};

TEST_F(DrawingSelection, InvariantsOnSmallFixtures)
{
    // The functions capture nothing and reach the fixture only through their argument. A failed
    // ASSERT_ returns from that one function, so the remaining cases still run.
    struct Case {
        const char* name;
        std::function<void(DrawingSelection&)> run;
    };
    const Case cases[] = {
        {"a contour inside a group selects the whole group, a stroke of it removes every entry",
         [](DrawingSelection& t) {
             GR_Layer* alone = t.FilledSquare(t.NewLayer(), 100, 0, 10);
             // The layer of alone has the slot {0, 0}, so the group goes to {0, 1}. Its children
             // are then addressed by a third index: {0, 1, 0} and {0, 1, 1} for the two layers,
             // {0, 1, 2} for the text.
             ASSERT_NE(t.access->CreateGroupNodeAt(UT_NodePosition{0, 1}), nullptr);
             GR_LayerNode* a = t.access->CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 1, 0});
             GR_LayerNode* b = t.access->CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 1, 1});
             ASSERT_TRUE(a && b);
             t.FilledSquare(a->GetLayer(), 0, 0, 10);
             t.FilledSquare(b->GetLayer(), 20, 0, 10);
             auto* text = new GR_TextNode(new GR_TextLayer);
             ASSERT_TRUE(t.drawing->InsertNodeAt(UT_NodePosition{0, 1, 2}, *text));
             // Only a face of the first layer is picked. The second layer and the text must follow
             // purely because they share the group.
             GR_SolidContourData picked(ContourAt(a->GetLayer(), 5, 5), a->GetLayer());
             ASSERT_NE(picked.m_contour, nullptr);
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &picked));
             EXPECT_EQ(LayersOf(t.Sel()), (std::set<GR_Layer*>{a->GetLayer(), b->GetLayer()}));
             ASSERT_EQ(t.Sel().GetTextLayers().size(), 1u);
             EXPECT_EQ(t.Sel().GetTextLayers()[0], text->GetTextLayer());
             EXPECT_TRUE(t.Sel().DetermineIfHasGroups());
             // Two layers and a text are selected, yet the count is 1, because a group counts as
             // one object.
             EXPECT_EQ(t.Sel().CountPrimaryObjects(), 1);
             // Every stroke (lines) and the filled face of both layers.
             EXPECT_EQ(t.Sel().GetLayers().at(b->GetLayer()).second.size(), 4u);
             EXPECT_EQ(t.Sel().GetLayers().at(b->GetLayer()).first.size(), 1u);
             // An ungrouped layer joins so that the removal has something to spare. The stroke
             // belongs to b, but a must go as well, which leaves alone as the only key.
             t.Sel().AddToSelection(*alone);
             GR_StyledStrokeData stroke(FirstStroke(b->GetLayer()), b->GetLayer());
             EXPECT_TRUE(t.Sel().RemoveFromSelection(*t.access, &stroke));
             EXPECT_EQ(LayersOf(t.Sel()), std::set<GR_Layer*>{alone});
         }},
        {"no entry stays with two empty sets",
         [](DrawingSelection& t) {
             GR_Layer* layer = t.NewLayer();
             GR_VectorStroke* s = t.Stroke(layer, {{0, 0}, {10, 0}}, 0);
             // An open stroke of style 0 is neither a line nor the border of a face, so nothing
             // about it can be selected. The call must not leave a layer key with two empty sets,
             // or IsEmpty would turn false.
             t.Sel().AddStrokesToSelection(*t.access, std::set<GR_VectorStroke*>{s});
             EXPECT_TRUE(t.Sel().IsEmpty());
             t.Sel().AddToSelection(*layer);
             EXPECT_TRUE(t.Sel().IsEmpty());
             // A contour removed leaves no entry behind.
             GR_Layer* square = t.FilledSquare(t.NewLayer(), 0, 20, 10, 0);
             // The square spans x 0 to 10 and y 20 to 30, so (5, 25) is inside it. Its border
             // strokes have style 0 and are no lines, which makes the contour the only content of
             // the entry.
             GR_SolidContourData c(ContourAt(square, 5, 25), square);
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &c));
             EXPECT_TRUE(t.Sel().RemoveFromSelection(*t.access, &c));
             EXPECT_TRUE(t.Sel().IsEmpty());
             // Removing what is no longer selected returns false and changes nothing.
             EXPECT_FALSE(t.Sel().RemoveFromSelection(*t.access, &c));
         }},
        {"page elements and drawing objects refuse each other in both orders",
         [](DrawingSelection& t) {
             GR_Layer* layer = t.FilledSquare(t.NewLayer(), 0, 0, 10);
             // The page and the text layer are locals, and the selection refers to them by
             // pointer. The Clear calls and the last removal empty it before they go out of scope.
             GR_PageObj page;
             GR_PageElementObj* element = page.CreatePageElement(nullptr);
             GR_PageElementData e(element);
             GR_StyledStrokeData s(FirstStroke(layer), layer);
             GR_TextLayer textLayer;
             GR_TextLayerData text(&textLayer);
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &s));
             EXPECT_FALSE(t.Sel().AddToSelection(*t.access, &e));
             // A refused object must not leave a trace either: the return value and the content
             // are checked separately.
             EXPECT_FALSE(t.Sel().HasPageElements());
             t.Sel().Clear();
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &text));
             EXPECT_FALSE(t.Sel().AddToSelection(*t.access, &e));
             t.Sel().Clear();
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &e));
             EXPECT_FALSE(t.Sel().AddToSelection(*t.access, &s));
             EXPECT_FALSE(t.Sel().AddToSelection(*t.access, &text));
             EXPECT_FALSE(t.Sel().HasObjects());
             EXPECT_FALSE(t.Sel().HasText());
             EXPECT_TRUE(t.Sel().IsInSelection(&e));
             EXPECT_TRUE(t.Sel().RemoveFromSelection(*t.access, &e));
             EXPECT_TRUE(t.Sel().IsEmpty());
             // Anything else is not selectable.
             GR_AnchorData<int> anchor(3);
             EXPECT_FALSE(DS::IsSelectable(&anchor));
             EXPECT_FALSE(t.Sel().AddToSelection(*t.access, &anchor));
             EXPECT_TRUE(DS::IsSelectable(&e) && DS::IsSelectable(&s) && DS::IsSelectable(&text));
         }},
        {"an outline contour is replaced by its parent contour",
         [](DrawingSelection& t) {
             GR_Layer* layer = t.FilledSquare(t.NewLayer(), 0, 0, 40, 2, 5);
             // An island inside: fill 6 within, the face around it (5) outside.
             const TestPoint p[5] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
             // The five points close the loop, so stroke i runs from p[i] to p[i + 1]. The
             // direction round the square is the same for the four strokes, which keeps colour 6
             // on the inner side and 5 on the outer side of each.
             GR_VectorStroke* island = nullptr;
             for (int i = 0; i < 4; ++i) {
                 GR_VectorStroke* s = t.Stroke(layer, {p[i], p[i + 1]}, 0, et::Colour(6), et::Colour(5));
                 if (!island)
                     island = s;
             }
             ASSERT_NE(island, nullptr);
             // (5, 5) lies between the border of the big square and the island, (15, 15) inside
             // the island. The two lookups must give different contours, or the comparison below
             // would prove nothing.
             GR_Contour* ring = ContourAt(layer, 5, 5);
             GR_Contour* inner = ContourAt(layer, 15, 15);
             ASSERT_TRUE(ring && inner && ring != inner);
             // A single island stroke borders two faces. On its inner side that is inner itself;
             // on the other side it is the outline of the hole, for which the selection has to
             // take ring, the contour around it.
             t.Sel().AddStrokesToSelection(*t.access, std::set<GR_VectorStroke*>{island});
             ASSERT_EQ(t.Sel().GetLayers().size(), 1u);
             // This refers to the set inside the selection and not to a copy, so the selection
             // must not change while contours is in use.
             const DS::ContourSet& contours = t.Sel().GetLayers().begin()->second.first;
             EXPECT_EQ(contours, (DS::ContourSet{ring, inner}));
             for (const GR_Contour* c : contours)
                 EXPECT_FALSE(c->IsOutlineContour());
             // The island's strokes are no lines: no stroke entered.
             EXPECT_TRUE(t.Sel().GetLayers().begin()->second.second.empty());
         }},
        {"connected line strokes join and leave together",
         [](DrawingSelection& t) {
             GR_Layer* layer = t.NewLayer();
             // a ends at (10, 0), where b starts, so the two are connected. The third stroke
             // shares no end with them and has to be picked by itself.
             GR_VectorStroke* a = t.Stroke(layer, {{0, 0}, {10, 0}}, 2);
             GR_VectorStroke* b = t.Stroke(layer, {{10, 0}, {10, 10}}, 2);
             GR_VectorStroke* apart = t.Stroke(layer, {{50, 0}, {60, 0}}, 2);
             GR_StyledStrokeData pickA(a, layer), pickB(b, layer), pickApart(apart, layer);
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &pickA));
             EXPECT_EQ(t.Sel().GetLayers().at(layer).second, (DS::StrokeSet{a, b}));
             EXPECT_TRUE(t.Sel().IsInSelection(&pickB));
             EXPECT_FALSE(t.Sel().IsInSelection(&pickApart));
             EXPECT_TRUE(t.Sel().AddToSelection(*t.access, &pickApart));
             // Removing by b also takes out a, although a was the one picked first. It does not
             // matter which stroke of a connected run is used.
             EXPECT_TRUE(t.Sel().RemoveFromSelection(*t.access, &pickB));
             EXPECT_EQ(t.Sel().GetLayers().at(layer).second, DS::StrokeSet{apart});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the selection and the access let go of the previous drawing before
        // the cell gets a new one, and UseCell then binds the fixture to it. Otherwise a case
        // could start with pointers to strokes of the case before it.
        Sel().Clear();
        access->SetCurrentDrawing(nullptr);
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        UseCell(cell);
        c.run(*this);
    }
}

TEST_F(DrawingSelection, Queries)
{
    // Style 0 makes the border strokes no lines, so picking the face selects a contour without
    // bringing in a line style.
    GR_Layer* filled = FilledSquare(NewLayer(), 0, 0, 10, 0);
    GR_Layer* lines = NewLayer();
    GR_VectorStroke* thin = Stroke(lines, {{0, 50}, {10, 50}}, 2);
    GR_VectorStroke* thick = Stroke(lines, {{40, 50}, {50, 50}}, 4);
    // The two layers above take the slots 0 and 1, so the group is made at index 2.
    ASSERT_NE(access->CreateGroupNodeAt(UT_NodePosition{0, 2}), nullptr);
    GR_LayerNode* grouped = access->CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 2, 0});
    FilledSquare(grouped->GetLayer(), 100, 0, 10);

    // Only contours: no line width, the width stays.
    GR_SolidContourData face(ContourAt(filled, 5, 5), filled);
    ASSERT_TRUE(Sel().AddToSelection(*access, &face));
    // 77 is a marker: finding it again after the call shows that GetLineWidth left its argument
    // alone when it returned false.
    unsigned width = 77;
    EXPECT_FALSE(Sel().GetLineWidth(width));
    EXPECT_EQ(width, 77u);
    EXPECT_TRUE(Sel().HasContour());
    EXPECT_FALSE(Sel().HasLineStyle());
    EXPECT_FALSE(Sel().DetermineIfHasGroups());
    EXPECT_EQ(Sel().CountPrimaryObjects(), 1);

    // Width: the first line stroke in set order decides.
    struct WidthCase {
        GR_VectorStroke* stroke;
        float thickness;
        unsigned expected;
    } widths[] = {{thick, 6.7f, 6u}, {thick, -3.0f, 0u}, {thin, 9.0f, 0u}};
    for (const WidthCase& w : widths) {
        Sel().Clear();
        // The style is a copy, so the new thickness has no effect on the stroke until SetLineStyle
        // writes it back.
        GR_LineStyle style = w.stroke->GetLineStyle();
        style.SetThickness(w.thickness);
        w.stroke->SetLineStyle(style);
        GR_StyledStrokeData pick(w.stroke, lines);
        ASSERT_TRUE(Sel().AddToSelection(*access, &pick));
        // Reset for every case, so that the result of the case before cannot pass for this one.
        width = 99;
        EXPECT_TRUE(Sel().GetLineWidth(width));
        EXPECT_EQ(width, w.expected);
    }

    // Counts: two strokes of a top-level layer, one group, text layers.
    Sel().Clear();
    GR_StyledStrokeData pickThin(thin, lines), pickThick(thick, lines);
    Sel().AddToSelection(*access, &pickThin);
    Sel().AddToSelection(*access, &pickThick);
    Sel().AddToSelection(*grouped->GetLayer());
    // The two unconnected strokes count one each and the group counts one, however many strokes
    // and faces its layer has: 1 + 1 + 1 = 3.
    EXPECT_EQ(Sel().CountPrimaryObjects(), 3);
    EXPECT_TRUE(Sel().DetermineIfHasGroups());
    std::set<const UT_Node*> primaries;
    Sel().GetSelectedPrimaryNodes(primaries);
    // Nodes are counted differently from objects: both strokes lead to the same layer node, and
    // the grouped layer is represented by its parent. That makes two nodes for three objects.
    EXPECT_EQ(primaries, (std::set<const UT_Node*>{lines->GetLayerNode(), grouped->GetParent()}));
    GR_TextLayer* t1 = access->CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
    GR_TextLayer* t2 = access->CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
    ASSERT_TRUE(t1 && t2);
    EXPECT_TRUE(Sel().AddToSelection(*t1));
    EXPECT_TRUE(Sel().AddToSelection(*t2));
    // Adding a text layer again still returns true, but it is not stored twice, so the size stays
    // 2.
    EXPECT_TRUE(Sel().AddToSelection(*t1));
    EXPECT_EQ(Sel().GetTextLayers().size(), 2u);
    EXPECT_EQ(Sel().CountPrimaryTextObjects(), 2);
    EXPECT_TRUE(Sel().RemoveFromSelection(*t2));
    EXPECT_FALSE(Sel().RemoveFromSelection(*t2));
    EXPECT_EQ(Sel().CountPrimaryTextObjects(), 1);

    // The box: strokes and contours, plus the text layer's four corners.
    GR_Box2d expected;
    expected.Add(thin->GetBox()).Add(thick->GetBox());
    for (auto c = grouped->GetLayer()->GetContourBegin(); c != grouped->GetLayer()->GetContourEnd(); ++c)
        if (DS::IsSelectableContour(*c))
            expected.Add((*c)->GetBox());
    for (const GR_VectorStroke* s : grouped->GetLayer()->GetStrokes())
        expected.Add(s->GetBox());
    GR_Point2d corners[4];
    t1->getTransfoBox(corners);
    for (const GR_Point2d& p : corners)
        expected.AddClosed(p);
    const GR_Box2d box = Sel().GetBoundingBox();
    EXPECT_EQ(box.GetMin().x, expected.GetMin().x);
    EXPECT_EQ(box.GetMax().x, expected.GetMax().x);
    EXPECT_EQ(box.GetMax().y, expected.GetMax().y);
    // The grouped square spans x 100 to 110 and is the rightmost object. The result may fall short
    // of 110 by rounding but may not exceed it, so the box follows the paths and gets no margin
    // for the line width.
    EXPECT_LE(box.GetMax().x, 110.0);
    EXPECT_GE(box.GetMax().x, 110.0 - 1e-9);

    // Line strokes dropped: the top-level layer loses its strokes, the group goes.
    Sel().RemoveStyledStrokeFromSelection();
    // The face of the grouped square was selected too and is no line. It goes all the same,
    // because taking a stroke out of a group takes out the whole group.
    EXPECT_FALSE(Sel().HasObjects());
    EXPECT_TRUE(Sel().HasText());
}

TEST_F(DrawingSelection, PageElementContainerZOrdersAndMerges)
{
    GR_PageObj page;
    GR_PageElementObj* e[3];
    for (auto& element : e)
        element = page.CreatePageElement(nullptr);
    // Without a page: one more than the highest held, 0 when empty.
    DS::PageElementContainer loose;
    // The first element gets 0 and the second 1. Inserting e[1] again must neither give it a new
    // number nor raise the size.
    loose.insert(e[0], nullptr);
    loose.insert(e[1], nullptr);
    loose.insert(e[1], nullptr);
    EXPECT_EQ(loose.byElement().at(e[0]), 0u);
    EXPECT_EQ(loose.byElement().at(e[1]), 1u);
    EXPECT_EQ(loose.size(), 2u);
    // With a page: the page's z-order (the front element is the highest).
    DS::PageElementContainer paged;
    // Inserted back to front: the numbers 2 and 0 come from the order on the page, so the order of
    // the insert calls has no influence here.
    paged.insert(e[2], &page);
    paged.insert(e[0], &page);
    EXPECT_EQ(paged.byElement().at(e[2]), 2u);
    EXPECT_EQ(paged.byElement().at(e[0]), 0u);
    // Merging keeps both maps in step.
    DS::PageElementContainer merged = loose;
    // e[0] is in both containers with the same number 0, so two plus two elements make three. The
    // merge works on a copy and leaves loose as it was.
    merged.add(paged);
    EXPECT_EQ(merged.size(), 3u);
    for (const auto& [element, z] : merged.byElement())
        EXPECT_EQ(merged.byZOrder().at(z), element);
    EXPECT_TRUE(merged.remove(e[2]));
    EXPECT_FALSE(merged.remove(e[2]));
    // remove has to clear the element from the map by z-order as well as from the map by element;
    // a number left behind would still lead to an element that is no longer held.
    EXPECT_EQ(merged.byZOrder().count(2u), 0u);
    // Through the selection: in z-order, the box of every element.
    Sel().AddToSelection(e[1]);
    Sel().AddToSelection(paged);
    EXPECT_EQ(Sel().GetPageElements().size(), 3u);
    GR_Box2d expected;
    for (GR_PageElementObj* element : e)
        expected.Add(element->GetWorldBBox());
    const GR_Box2d box = Sel().GetBoundingBox();
    EXPECT_EQ(box.IsEmpty(), expected.IsEmpty());
    // The corners are compared only if there is a box at all; for an empty one, being empty on
    // both sides is the whole check.
    if (!expected.IsEmpty()) {
        EXPECT_EQ(box.GetMin().x, expected.GetMin().x);
        EXPECT_EQ(box.GetMax().y, expected.GetMax().y);
    }
}

TEST_F(DrawingSelection, AClosedStrokeSelectedAsContourAndLineStoresOneRegion)
{
    GR_Layer* layer = NewLayer();
    // One stroke closes on itself and has a line style, so it can be selected in two ways: as the
    // border of the face and as a line.
    GR_VectorStroke* loop = Stroke(layer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, et::Colour(5));
    ASSERT_NE(loop, nullptr);
    GR_Contour* face = ContourAt(layer, 5, 5);
    ASSERT_NE(face, nullptr);
    GR_SolidContourData pickFace(face, layer);
    GR_StyledStrokeData pickLoop(loop, layer);
    ASSERT_TRUE(Sel().AddToSelection(*access, &pickFace));
    ASSERT_TRUE(Sel().AddToSelection(*access, &pickLoop));
    DS::ConstStrokeDataContainer container;
    ASSERT_TRUE(Sel().GetSelection(*layer, container));
    // Both picks come down to the same stroke, index 0 in the container. Two regions with the
    // index set {0} would be duplicates, so one is stored, and it is the contour that stays.
    ASSERT_EQ(container.strokes.size(), 1u);
    ASSERT_EQ(container.regions.size(), 1u);
    EXPECT_FALSE(container.regions.begin()->isLine);

    auto stored = StoreSelection();
    Sel().Clear();
    EXPECT_TRUE(RestoreSelection(*stored));
    ASSERT_EQ(Sel().GetLayers().size(), 1u);
    // The round trip therefore brings back the face alone. The line entry made before storing is
    // not rebuilt from the contour region.
    EXPECT_EQ(Sel().GetLayers().at(layer).first, DS::ContourSet{face});
    EXPECT_TRUE(Sel().GetLayers().at(layer).second.empty());
}

namespace {

// The selection as positions and paths, to compare across restores.
std::vector<std::string> Describe(const DS& s)
{
    // Uses positions and coordinates and no addresses, so that equal selections give equal text. A
    // line starting at (200, 30) on the layer at {0, 1} reads "0.1. L(200.000000,30.000000)".
    std::vector<std::string> out;
    DS::ConstContainerMap map;
    s.GetSelection(map);
    for (const auto& [position, container] : map) {
        std::string line;
        for (unsigned i : position.Indexes())
            line += std::to_string(i) + ".";
        for (const DS::Region& r : container.regions) {
            line += r.isLine ? " L" : " C";
            // A region holds indices into the stroke list of its own container, so they are
            // resolved to the first point of each path. Comparing raw indices would depend on the
            // numbering.
            for (uint32_t i : r.indices) {
                const GR_BezierPath2d& p = container.strokes[i]->GetPath();
                line += "(" + std::to_string(p.GetPoint(0).x) + "," + std::to_string(p.GetPoint(0).y) + ")";
            }
        }
        out.push_back(line);
    }
    // Text layers are listed in the order the selection keeps them, and the result is compared as
    // a vector, so a restore has to bring them back in the same order.
    for (const GR_TextLayer* t : s.GetTextLayers())
        out.push_back("text " + std::to_string(UT_NodePosition(t->GetTextNode()).Indexes().back()));
    return out;
}

}  // namespace

TEST_F(DrawingSelection, SeededRandomSelectionsRoundTrip)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Seeding with the loop number gives the same content on each run of a build, and the
        // trace above names the seed when a check fails.
        std::mt19937 rng(seed);
        Sel().Clear();
        access->SetCurrentDrawing(nullptr);
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        UseCell(cell);
        const int layers = 1 + int(rng() % 4);
        for (int l = 0; l < layers; ++l) {
            GR_Layer* layer = NewLayer();
            const int squares = 1 + int(rng() % 3);
            // Squares start at x 0, 30 and 60 and are 10 wide, rows are 30 apart, and the lines
            // begin at x 200. Nothing touches, so one pick never spreads to a neighbouring shape.
            // The style is 0 or 2, giving squares with and without lines.
            for (int s = 0; s < squares; ++s)
                FilledSquare(layer, 30.0 * s, 30.0 * l, 10, int(rng() % 2) * 2, 5 + int(rng() % 2));
            // The limit is drawn again before each pass. The first pass needs a draw of 1 or 2,
            // the second a draw of 2, and a third is impossible since the limit never exceeds 2.
            for (int s = 0; s < int(rng() % 3); ++s)
                Stroke(layer, {{200.0 + 20 * s, 30.0 * l}, {210.0 + 20 * s, 30.0 * l + 5}}, 2 + int(rng() % 3));
        }
        for (int t = 0; t < int(rng() % 3); ++t)
            access->CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
        // Pick about half of everything.
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
            GR_Layer* layer = n->GetLayer();
            for (auto c = layer->GetContourBegin(); c != layer->GetContourEnd(); ++c) {
                GR_SolidContourData pick(*c, layer);
                // The number is drawn only for contours that can be selected, because && stops at
                // the first false operand. Changing the order of the two tests would change
                // everything picked after it for the same seed.
                if (DS::IsSelectableContour(*c) && rng() % 2)
                    Sel().AddToSelection(*access, &pick);
            }
            // Connected lines are selected together, so one hit on a square with line style brings
            // in its four edges, and later hits on them change nothing.
            for (GR_VectorStroke* s : layer->GetStrokes()) {
                GR_StyledStrokeData pick(s, layer);
                if (s->GetLineStyle().IsLine() && rng() % 2)
                    Sel().AddToSelection(*access, &pick);
            }
        }
        for (GR_TextNode* n = drawing->GetBottomTextNode(); n; n = n->GetNextTextNode())
            if (rng() % 2)
                Sel().AddToSelection(*n->GetTextLayer());
        const std::vector<std::string> before = Describe(Sel());
        auto stored = StoreSelection();
        Sel().Clear();
        EXPECT_TRUE(RestoreSelection(*stored));
        EXPECT_EQ(Describe(Sel()), before);
        // A trailing value after the record stays readable.
        DB_MemFile file;
        {
            // The inner scope ends the writing store before the file is rewound and read through a
            // second one.
            CPersistentStore store(&file, true);
            Sel().Store(*context, store);
            store << int32_t(4242);
        }
        file.Reset();
        CPersistentStore store(&file, true);
        // The selection is still filled here and the result is not looked at; what counts is the
        // read position. 4242 appears only if Restore consumed exactly the bytes that Store wrote,
        // no more and no fewer.
        Sel().Restore(*context, store, nullptr);
        int32_t trailing = 0;
        store >> trailing;
        EXPECT_EQ(trailing, 4242);
    }
}

TEST_F(DrawingSelection, RestoreIntoAnotherDrawingBringsBackOnlyPageElements)
{
    GR_Layer* layer = FilledSquare(NewLayer(), 0, 0, 10);
    access->CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
    Sel().AddToSelection(*layer);
    Sel().AddToSelection(*drawing->GetBottomTextNode()->GetTextLayer());
    auto strokes = StoreSelection();

    // The same content under another drawing id: nothing matches.
    AS_DopeSheetDrawingObj other;
    other.SetDrawingId(DopeSheetDrawingId(2));
    {
        DB_MemFile copy;
        {
            CPersistentStore store(&copy, true);
            // Writing the drawing out and loading it again gives a copy with the same layers and
            // paths, so the id is what tells the two apart.
            store.StoreObject(drawing);
        }
        copy.Reset();
        CPersistentStore store(&copy, true);
        other.SetDrawingObj(store.LoadDynamic());
    }
    UseCell(other);
    // Makes sure there are layers to match, so that the empty selection below is due to the id and
    // not to an empty drawing.
    ASSERT_NE(drawing->GetLayerCount(), 0);
    // The result is true although nothing is selected: a record of another drawing is handled
    // normally and simply contributes no strokes or text.
    EXPECT_TRUE(RestoreSelection(*strokes));
    EXPECT_TRUE(Sel().IsEmpty());

    // Page elements come back by id, whatever the drawing.
    AS_DopeSheetDrawingObj pageCell;
    pageCell.SetDrawingId(DopeSheetDrawingId(3));
    auto* page = new GR_PageObj;
    pageCell.SetDrawingObj(page);
    GR_PageElementObj* kept = page->CreatePageElement(nullptr);
    GR_PageElementObj* gone = page->CreatePageElement(nullptr);
    manager->SetCurrentDrawing(&pageCell);
    Sel().AddToSelection(kept);
    Sel().AddToSelection(gone);
    auto elements = StoreSelection();
    // Deleted after storing, so the record names an element that the page no longer has. The
    // restore has to pass over it and still bring back the other one.
    page->DeletePageElement(gone);
    // The id differs from the one in the record, as it did for the strokes above; page elements
    // must come back in spite of that.
    pageCell.SetDrawingId(DopeSheetDrawingId(4));
    Sel().Clear();
    EXPECT_TRUE(RestoreSelection(*elements));
    ASSERT_EQ(Sel().GetPageElements().size(), 1u);
    EXPECT_TRUE(Sel().GetPageElements().contains(kept));
    // pageCell and other are locals, so the manager is detached and the fixture's own cell put
    // back before they go out of scope.
    manager->SetCurrentDrawing(nullptr);
    UseCell(cell);
}

TEST_F(DrawingSelection, AReshapedStrokeDropsItsRegionsAndTheOthersAreRenumbered)
{
    // Dropped strokes: every region naming one goes, the rest are renumbered.
    {
        GR_Layer* layer = NewLayer();
        GR_VectorStroke* x = Stroke(layer, {{0, 0}, {1, 0}}, 2);
        GR_VectorStroke* y = Stroke(layer, {{0, 5}, {1, 5}}, 2);
        DS::ConstStrokeDataContainer c;
        // The null at index 1 stands for a stroke that was not found again, and x appears twice on
        // purpose: its entries 0 and 3 are renumbered separately.
        c.strokes = {x, nullptr, y, x};
        c.regions = {DS::Region{{0}, true}, DS::Region{{1, 3}, false}, DS::Region{{2}, true},
                     DS::Region{{0, 3}, false}};
        // Without index 1 the remaining indices 0, 2 and 3 become 0, 1 and 2. So {0} stays, {1, 3}
        // is dropped because it names the lost stroke, {2} becomes {1} and {0, 3} becomes {0, 2}.
        DS::RemoveUnrestoredStrokes(c);
        ASSERT_EQ(c.strokes.size(), 3u);
        EXPECT_EQ(c.strokes[1], y);
        std::set<std::set<uint32_t>> regions;
        for (const DS::Region& r : c.regions)
            regions.insert(r.indices);
        EXPECT_EQ(regions, (std::set<std::set<uint32_t>>{{0}, {1}, {0, 2}}));
        // The second part starts on a new drawing, so that x and y cannot be found among its
        // strokes.
        Sel().Clear();
        access->SetCurrentDrawing(nullptr);
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        UseCell(cell);
    }
    GR_Layer* layer = NewLayer();
    GR_VectorStroke* first = Stroke(layer, {{100, 0}, {110, 0}}, 2);
    // Style 0 keeps the borders out of the stroke set. The selection then has two faces from the
    // squares and two lines from first and last, which makes it easy to see which of the four is
    // lost.
    FilledSquare(layer, 0, 0, 10, 0);
    FilledSquare(layer, 50, 0, 10, 0);
    GR_VectorStroke* last = Stroke(layer, {{100, 50}, {110, 50}}, 2);
    GR_SolidContourData a(ContourAt(layer, 5, 5), layer), b(ContourAt(layer, 55, 5), layer);
    GR_StyledStrokeData pickFirst(first, layer), pickLast(last, layer);
    for (GR_ManipulableObj* o : std::initializer_list<GR_ManipulableObj*>{&pickFirst, &a, &b, &pickLast})
        ASSERT_TRUE(Sel().AddToSelection(*access, o));
    auto stored = StoreSelection();

    // The bottom edge of the second square gets a bend (same ends).
    GR_VectorStroke* edge = nullptr;
    // The bottom edge of the second square has min x 50 and max y 0. first passes the same test
    // with min x 100 and max y 0, so there is no break and the last match wins; the edge has to
    // follow first in stroke order.
    for (GR_VectorStroke* s : layer->GetStrokes())
        if (s->GetBox().GetMin().x >= 50.0 && s->GetBox().GetMax().y <= 0.0)
            edge = s;
    ASSERT_NE(edge, nullptr);
    // The ends are copied before Erase, as the stroke may not be used afterwards.
    const GR_Point2d h = edge->Head(), t = edge->Tail();
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    access->Erase(edge);
    // From (50, 0) to (60, 0) the bend is at (55, -3). Keeping the direction from h to t keeps
    // colour 5 on the side of the face, so the square stays filled.
    access->Insert(et::Line({{h.x, h.y}, {(h.x + t.x) / 2, -3}, {t.x, t.y}}, 0, et::Colour(5)), layer);
    access->EndOperations(false);
    GR_Contour* bentFace = ContourAt(layer, 55, 5);
    // The face still exists after the edit. If it is missing from the restored selection, that is
    // because the path of one border stroke changed.
    ASSERT_NE(bentFace, nullptr);

    Sel().Clear();
    ASSERT_TRUE(RestoreSelection(*stored));
    ASSERT_EQ(Sel().GetLayers().count(layer), 1u);
    // One changed stroke costs only the region that names it. The first square and both lines
    // return, which also needs their indices to be renumbered correctly after the gap.
    EXPECT_EQ(Sel().GetLayers().at(layer).first, DS::ContourSet{ContourAt(layer, 5, 5)});
    EXPECT_EQ(Sel().GetLayers().at(layer).second, (DS::StrokeSet{first, last}));
}

namespace {

// A fixed translation to stand in for the listener: a position of two indices has its last one
// raised by one, so {0, 0} becomes {0, 1}. Deeper positions, such as layers in a group, pass
// through unchanged.
class Shift : public DS::LayerTranslate {
public:
    UT_NodePosition operator()(const UT_NodePosition& p) const override
    {
        std::vector<unsigned> i = p.Indexes();
        if (i.size() == 2)
            ++i[1];
        UT_NodePosition out;
        for (unsigned v : i)
            out.Append(v);
        return out;
    }
};

}  // namespace

TEST_F(DrawingSelection, ALayerMovedByAnEditIsFoundThroughAChangeListener)
{
    GR_Layer* layer = FilledSquare(NewLayer(), 0, 0, 10);
    Sel().AddToSelection(*layer);
    const std::size_t strokes = Sel().GetLayers().at(layer).second.size();
    auto stored = StoreSelection();
    // A layer on top moves underneath: the selected one moves up by one.
    GR_Layer* other = FilledSquare(NewLayer(), 50, 0, 10);
    // The listener collects moves only while it is registered, so it is added before the
    // operations begin. It is a local and is removed again before its scope ends.
    DS::ChangeListener listener;
    access->AddListener(&listener);
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    // Afterwards the other layer is at {0, 0}, the very position under which the record keeps the
    // selected one, and the selected layer is at {0, 1}.
    ASSERT_TRUE(access->MoveNode(UT_NodePosition{0, 0}, UT_NodePosition{0, 1}));
    access->EndOperations(false);
    access->RemoveListener(&listener);
    ASSERT_EQ(drawing->GetLayerAt(UT_NodePosition{0, 0}), other);
    ASSERT_EQ(UT_NodePosition(layer->GetLayerNode()).Indexes(), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(listener(UT_NodePosition{0, 0}).Indexes(), (std::vector<unsigned>{0, 1}));

    Sel().Clear();
    // The call itself succeeds. The stored {0, 0} now leads to the square at x 50, whose paths
    // differ from the stored ones at x 0.
    ASSERT_TRUE(RestoreSelection(*stored));
    EXPECT_EQ(Sel().GetLayers().count(layer), 0u) << "without translation the other layer's paths do not match";
    // The listener maps the stored {0, 0} to {0, 1} before the layer is looked up, so the paths
    // are compared with those of the right layer.
    ASSERT_TRUE(RestoreSelection(*stored, &listener));
    ASSERT_EQ(Sel().GetLayers().count(layer), 1u);
    EXPECT_EQ(Sel().GetLayers().at(layer).second.size(), strokes);
    // Any translation is honoured.
    Sel().Clear();
    Shift shift;
    ASSERT_TRUE(RestoreSelection(*stored, &shift));
    EXPECT_EQ(Sel().GetLayers().count(layer), 1u);
}

TEST_F(DrawingSelection, RecordsWithoutADrawingOrBeforeVersion64)
{
    GR_Layer* layer = FilledSquare(NewLayer(), 0, 0, 10);
    Sel().AddToSelection(*layer);
    const auto before = Describe(Sel());
    // Version 63: no marker in front, and the key without its last word.
    const AS_DrawingKey key = context->GetCurrentDrawingId();
    // keyOnly receives just the key, to learn how many bytes it takes; layers receives the key
    // followed by the strokes.
    DB_MemFile keyOnly, layers;
    {
        CPersistentStore store(&keyOnly, true);
        store << key;
    }
    {
        CPersistentStore store(&layers, true);
        DS::ConstContainerMap map;
        Sel().GetSelection(map);
        DS::StoreStrokes(*context, store, map);
    }
    DB_MemFile old;
    {
        CPersistentStore store(&old, true);
        store.SetFileVersion(63);
        // The older key is written field by field. The cast fixes the width of the first value at
        // 32 bits, since the size of what is streamed decides the layout.
        store << int32_t(key.GetDopeSheetId()) << key.GetCommonLevelId() << key.GetDrawingId() << key.GetUId();
        // Skips the current key at the front of layers and copies the rest, so the strokes follow
        // the older key directly. The offset is the length of keyOnly, and the length is reduced
        // by the same amount.
        store.StoreBuffer(layers.GetBuffer() + keyOnly.GetLength(), layers.GetLength() - keyOnly.GetLength());
        store << uint32_t(0) << uint32_t(0) << int32_t(7);
    }
    old.Reset();
    Sel().Clear();
    {
        CPersistentStore store(&old, true);
        // The reading store is a new object and has to be told the version as well, before Restore
        // reads the first value.
        store.SetFileVersion(63);
        EXPECT_TRUE(Sel().Restore(*context, store, nullptr));
        int32_t trailing = 0;
        store >> trailing;
        EXPECT_EQ(trailing, 7);
    }
    EXPECT_EQ(Describe(Sel()), before);

    // No drawing to match: the record is read to its end all the same.
    auto stored = StoreSelection();
    manager->SetCurrentDrawing(nullptr);
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        // The stored record is copied into a new file so that a value can be put right behind it.
        store.StoreBuffer(stored->GetBuffer(), stored->GetLength());
        store << int32_t(99);
    }
    file.Reset();
    {
        CPersistentStore store(&file, true);
        // Here the result is false, unlike the restore into a different drawing, which returned
        // true: without a current drawing there is nothing to compare with.
        EXPECT_FALSE(Sel().Restore(*context, store, nullptr));
        int32_t trailing = 0;
        store >> trailing;
        EXPECT_EQ(trailing, 99);
    }
    // RestoreStrokes without a drawing: read, nothing matched, false.
    DB_MemFile strokesOnly;
    {
        CPersistentStore store(&strokesOnly, true);
        DS::ContainerMap none;
        // An empty map gives false, but a record is still written. RestoreStrokes must be able to
        // read past it to reach the 5.
        EXPECT_FALSE(DS::StoreStrokes(*context, store, none));
        store << int32_t(5);
    }
    strokesOnly.Reset();
    {
        CPersistentStore store(&strokesOnly, true);
        EXPECT_FALSE(Sel().RestoreStrokes(*context, store, nullptr));
        int32_t trailing = 0;
        store >> trailing;
        EXPECT_EQ(trailing, 5);
    }
    UseCell(cell);
}

TEST_F(DrawingSelection, TheManagersSelectionBacksUpAndRestores)
{
    GR_Layer* layer = FilledSquare(NewLayer(), 0, 0, 10);
    DT_Selection& selection = manager->GetSelection();
    selection.GetPaintedZoneSelection().AddToSelection(*layer);
    // The layer went in through the manager's selection and is read through Sel(), so both have to
    // be the same object for this test to mean anything.
    const auto before = Describe(Sel());
    selection.Backup(*context);
    ASSERT_TRUE(selection.HasBackup());
    // Clear empties the selection but keeps the backup, which is what makes the following restores
    // possible.
    selection.Clear();
    EXPECT_TRUE(selection.Empty());
    selection.Restore(*context);
    EXPECT_EQ(Describe(Sel()), before);
    selection.Clear();
    selection.Restore(*context);
    EXPECT_EQ(Describe(Sel()), before) << "a second restore gives the same selection";
    // With the backup gone, Restore has nothing to bring back and the selection stays empty.
    selection.FlushBackup();
    selection.Clear();
    selection.Restore(*context);
    EXPECT_TRUE(selection.Empty());
    // A backup of an empty selection removes the older one.
    selection.GetPaintedZoneSelection().AddToSelection(*layer);
    selection.Backup(*context);
    selection.Clear();
    selection.Backup(*context);
    EXPECT_FALSE(selection.HasBackup());
    selection.Restore(*context);
    EXPECT_TRUE(selection.Empty());
}

namespace {

// A frame rasterised by the painter canvas; model units are device pixels.
struct Frame {
    // Points passed to Near must lie between 1 and 118 in both directions, because their
    // neighbours are read too and a negative coordinate would turn into a huge unsigned one.
    static constexpr unsigned W = 120, H = 120;
    Frame() : canvas(W, H, false)
    {
        canvas.Create(W, H, 32);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        ops.SetWindowCoord(0, 0, int(W), int(H));
        // Maps pixels to clip space: (0, 0) goes to (-1, 1), (60, 60) to (0, 0) and (120, 120) to
        // (1, -1). The negative y scale is needed because clip space counts upwards and pixel rows
        // count downwards.
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.Scale(2.0f / float(W), -2.0f / float(H), 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(&canvas);
    }
    // The graphics object has been given a pointer to a canvas it shares this frame with, so the
    // link is cut before the two members are destroyed.
    ~Frame() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    void Draw(DS& selection)
    {
        // If the canvas cannot begin, the assertion leaves this function with nothing drawn, and
        // the caller carries on with its own pixel checks.
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        selection.Draw(ops);
        canvas.EndDraw(false);
    }
    // The colour found within one pixel of the point.
    bool Near(int x, int y, const VS_RGBA& colour)
    {
        // Looks at a block of three by three pixels, since an outline on a pixel boundary may land
        // on either side of it. The colour itself must match exactly, so a blended edge pixel does
        // not count.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.GetPixel(unsigned(x + dx), unsigned(y + dy)) == colour)
                    return true;
        return false;
    }
    VS_CanvasCG canvas;
    CGraphicOps ops;
};

}  // namespace

TEST_F(DrawingSelection, DrawOutlinesArtAndPageElementsInTheirColours)
{
    const VS_RGBA art(255, 128, 0, 255), element(128, 255, 0, 255);
    // The square spans 20 to 60 both ways and has no line strokes, so an outline around it can
    // only come from the selected face.
    GR_Layer* layer = FilledSquare(NewLayer(), 20, 20, 40, 0);
    GR_VectorStroke* line = Stroke(NewLayer(), {{20, 90}, {100, 90}}, 2);
    GR_SolidContourData face(ContourAt(layer, 30, 30), layer);
    GR_StyledStrokeData pickLine(line, line->GetLayer());
    ASSERT_TRUE(Sel().AddToSelection(*access, &face));
    ASSERT_TRUE(Sel().AddToSelection(*access, &pickLine));
    {
        Frame f;
        f.Draw(Sel());
        // The three points are in the middle of the left edge, the edge at y 60 and the right
        // edge; the fourth is on the separate line, at y 90.
        EXPECT_TRUE(f.Near(20, 40, art));
        EXPECT_TRUE(f.Near(40, 60, art));
        EXPECT_TRUE(f.Near(60, 40, art));
        EXPECT_TRUE(f.Near(70, 90, art));
        EXPECT_FALSE(f.Near(40, 40, art)) << "outlines only";
        EXPECT_FALSE(f.Near(40, 20, element));
    }
    // Page elements: their frames in the other colour.
    auto* style = new GR_PageElementStyle;
    GR_BezierPath2d frame;
    for (GR_Point2d p : {GR_Point2d(30, 30), GR_Point2d(90, 30), GR_Point2d(90, 80), GR_Point2d(30, 80)})
        frame.Append(p, true);
    frame.ClosePath();
    style->SetFrameCountour({frame});
    // The repository is shared beyond this test, and the element finds the style through its id.
    // That is why the style is registered before SetStyleID and the repository emptied at the end.
    ASSERT_TRUE(GR_PageElementStyleRepository::Instance().AddStyleWithID(style, UT_Id(777)));
    GR_PageObj page;
    GR_PageElementObj* e = page.CreatePageElement(nullptr);
    e->SetStyleID(UT_Id(777), false);
    Sel().Clear();
    Sel().AddToSelection(e);
    {
        // A new frame starts from the white background, so no pixel of the art drawn before can be
        // found again.
        Frame f;
        f.Draw(Sel());
        EXPECT_TRUE(f.Near(30, 50, element));
        EXPECT_TRUE(f.Near(60, 80, element));
        EXPECT_TRUE(f.Near(90, 50, element));
        // (60, 50) is the middle region of the rectangle from (30, 30) to (90, 80): the frame is
        // drawn as an outline without a filling.
        EXPECT_FALSE(f.Near(60, 50, element));
        EXPECT_FALSE(f.Near(30, 50, art));
    }
    // The selection lets go of the element while its style is still registered and its page still
    // exists.
    Sel().Clear();
    GR_PageElementStyleRepository::Instance().RemoveAll();
}
