// The edit facade: pending operations, node edits and their events, batches
// that cut crossing strokes, clean-up, and cancellation.

#include "EditHelpers.h"
#include "core/base/UT_Progress.h"
#include "vector/edit/GR_CrossingSearch.h"
#include "vector/edit/GR_Merge.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

using namespace et;
using Event = GR_DrawingAccess::Event;

namespace {

struct Recorder : GR_DrawingAccess::GR_Listener {
    std::vector<Event> events;
    void Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event& e) override { events.push_back(e); }
    int Count(Event::Type t) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.GetType() == t;
        return n;
    }
};

struct Fixture : ::testing::Test {
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access{nullptr};
    Recorder rec;
    void SetUp() override
    {
        access.SetCurrentDrawing(&drawing);
        access.AddListener(&rec);
    }
    void TearDown() override { access.RemoveListener(&rec); }
};

// Cancels at the n-th poll and from then on.
struct CancelAt : UT_ProgressLogger {
    explicit CancelAt(int n) : at(n) {}
    int at;
    int polls = 0;
    void ProcessLogStep(eStepType, const UT_String&) override {}
    bool ProcessIsCanceled() override { return ++polls >= at; }
    void ProcessUpdate() override {}
};

using DrawingAccessTest = Fixture;

TEST_F(DrawingAccessTest, PendingStateMachine)
{
    GR_Layer* a = vt::AddLayer(drawing);
    GR_Layer* b = vt::AddLayer(drawing);
    GR_VectorStroke* existing = vt::AddSegment(a, 0, 0, 10, 0);
    GR_VectorStroke* other = vt::AddSegment(a, 0, 5, 10, 5);
    for (GR_VectorStroke* s : {existing, other})
        s->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(3), 1.0f, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    EXPECT_TRUE(access.IsInBatch());

    GR_VectorStroke* fresh = access.Insert(Line({{0, 20}, {10, 20}}), a);
    EXPECT_EQ(access.GetOperation(fresh), GR_DrawingAccess::Inserted);
    access.Move(fresh, b);  // an inserted stroke only changes target
    EXPECT_EQ(access.GetOperation(fresh), GR_DrawingAccess::Inserted);
    EXPECT_EQ(fresh->GetToLayer(), b);
    access.Erase(fresh);
    EXPECT_EQ(access.GetOperation(fresh), GR_DrawingAccess::Discarded);
    access.Erase(fresh);
    access.Move(fresh, a);
    EXPECT_EQ(access.GetOperation(fresh), GR_DrawingAccess::Discarded);

    access.Move(existing, b);
    EXPECT_EQ(access.GetOperation(existing), GR_DrawingAccess::Moved);
    EXPECT_EQ(existing->GetToLayer(), b);
    access.Erase(existing);
    EXPECT_EQ(access.GetOperation(existing), GR_DrawingAccess::Erased);
    EXPECT_EQ(existing->GetToLayer(), a);
    access.Move(existing, b);  // erased strokes are left alone
    EXPECT_EQ(access.GetOperation(existing), GR_DrawingAccess::Erased);
    EXPECT_EQ(existing->GetToLayer(), a);
    EXPECT_EQ(access.GetOperation(other), GR_DrawingAccess::None);

    access.EndOperations(true);
    EXPECT_FALSE(access.IsInBatch());
    EXPECT_TRUE(access.GetPendingOperations().empty());
    // The discarded stroke never entered a layer: b was never touched.
    EXPECT_EQ(drawing.GetLayerCount(), 2);
    EXPECT_EQ(b->GetStrokeCount(), 0u);
    ASSERT_EQ(a->GetStrokeCount(), 1u);
    EXPECT_EQ(a->GetStrokes().front(), other);
    // Only the layer that changed was announced.
    EXPECT_EQ(rec.Count(Event::Modify), 1);
    EXPECT_EQ(rec.Count(Event::Erase), 0);
}

TEST_F(DrawingAccessTest, NodeEditsAndTheirEvents)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(access.CreateLayerAbove(GR_Layer::General, nullptr), nullptr);
    ASSERT_EQ(rec.Count(Event::Insert), 4);
    EXPECT_EQ(rec.events[3].GetFirstPosition(), (UT_NodePosition{0, 3}));
    GR_Layer* moved = drawing.GetLayerAt(UT_NodePosition{0, 1});
    rec.events.clear();

    EXPECT_TRUE(access.MoveNode(UT_NodePosition{0, 3}, UT_NodePosition{0, 1}));
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], Event(Event::Move, UT_NodePosition{0, 1}, UT_NodePosition{0, 2}));
    EXPECT_EQ(drawing.GetLayerAt(UT_NodePosition{0, 2}), moved);
    EXPECT_FALSE(access.MoveNode(UT_NodePosition{0, 9}, UT_NodePosition{0, 7}));  // nothing there
    EXPECT_TRUE(access.MoveNode(UT_NodePosition{0, 1}, UT_NodePosition{0, 1}));
    EXPECT_EQ(rec.events.size(), 1u);

    // A group with one layer under it; erasing the layer takes the group too,
    // child first, and the root stays.
    UT_Node* group = access.CreateGroupNodeAt(UT_NodePosition{0, 4});
    ASSERT_NE(group, nullptr);
    GR_LayerNode* inner = access.CreateLayerNodeAt(GR_Layer::Brush, UT_NodePosition{0, 4, 0});
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(access.CreateLayerNodeAt(GR_Layer::Brush, UT_NodePosition{0, 9, 0}), nullptr);
    rec.events.clear();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    EXPECT_TRUE(access.LowLevelEraseNode(inner));
    access.EndOperations(true);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], Event(Event::Erase, UT_NodePosition{0, 4, 0}));
    EXPECT_EQ(rec.events[1], Event(Event::Erase, UT_NodePosition{0, 4}));
    EXPECT_NE(drawing.GetRootnode(), nullptr);
    EXPECT_EQ(drawing.GetRootnode()->CountImmediateChildren(), 4u);

    // Positions without a node: false, nothing changes, nothing announced.
    rec.events.clear();
    EXPECT_FALSE(access.EraseNodeAt(UT_NodePosition{0, 17}));
    EXPECT_FALSE(access.EraseTextNodeAt(UT_NodePosition{0, 0}));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(access.IsInBatch());

    // A layer node without strokes: true, and the batch never touches it.
    EXPECT_TRUE(access.EraseNodeAt(UT_NodePosition{0, 0}));
    EXPECT_EQ(drawing.GetLayerCount(), 4);
    // A layer node with strokes: its strokes go, then the emptied node.
    GR_Layer* top = drawing.GetLayerAt(UT_NodePosition{0, 3});
    vt::AddSegment(top, 0, 0, 5, 5);
    access.LoadMatrix();
    rec.events.clear();
    EXPECT_TRUE(access.EraseNodeAt(UT_NodePosition{0, 3}));
    EXPECT_EQ(drawing.GetLayerCount(), 3);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].GetType(), Event::Modify);
    EXPECT_EQ(rec.events[1], Event(Event::Erase, UT_NodePosition{0, 3}));

    // Text nodes: no events; erasing the only one drops the text tree.
    ASSERT_NE(access.CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr)), nullptr);
    ASSERT_NE(access.CreateTextLayerAboveNoUndo(nullptr), nullptr);
    EXPECT_EQ(drawing.GetTextLayerCount(), 2);
    UT_NodePosition result;
    EXPECT_TRUE(access.MoveTextNode(UT_NodePosition{0, 2}, UT_NodePosition{0, 0}, result));
    EXPECT_EQ(result, (UT_NodePosition{0, 1}));
    EXPECT_TRUE(access.EraseTextNodeAt(UT_NodePosition{0, 0}));
    EXPECT_TRUE(access.EraseTextNodeAt(UT_NodePosition{0, 0}));
    EXPECT_EQ(drawing.GetTextRootnode(), nullptr);
    EXPECT_EQ(rec.Count(Event::Insert), 0);
}

TEST_F(DrawingAccessTest, ModifyAnnouncedOncePerLayerAndBatch)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    GR_VectorStroke* s1 = vt::AddSegment(layer, 0, 0, 10, 0);
    GR_VectorStroke* s2 = vt::AddSegment(layer, 0, 5, 10, 5);
    s1->SetLineStyle(GR_LineStyle(GR_LineStyle::Hairline, CM_ColorId_t(3), 1.0f, true));
    UT_SharedPtr<GR_Color> red = Colour(100);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.SetColor(s1, red, GR_VectorStroke::Left);
    access.SetColor(s2, red, GR_VectorStroke::Right);
    access.SetLineStyle(s2, GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(3), 1.0f, true));
    EXPECT_EQ(rec.Count(Event::Modify), 1);
    EXPECT_EQ(s1->GetColor(0), red);
    EXPECT_EQ(s2->GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
    access.EndOperations(true);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.SetColor(s1, red, GR_VectorStroke::Right);
    EXPECT_EQ(rec.Count(Event::Modify), 2);
    access.EndOperations(true);
}

TEST_F(DrawingAccessTest, CreateLayerAboveFromStrokes)
{
    std::vector<GR_StrokeData*> none;
    EXPECT_EQ(access.CreateLayerAbove(none, GR_Layer::Brush, nullptr), nullptr);
    EXPECT_EQ(drawing.GetLayerCount(), 0);
    EXPECT_EQ(rec.Count(Event::Insert), 1);
    EXPECT_EQ(rec.Count(Event::Erase), 1);

    std::vector<GR_StrokeData*> data{new GR_StrokeData(Line({{0, 0}, {10, 0}}, 2)),
                                     new GR_StrokeData(Line({{5, 5}, {5, 5}}, 2))};  // degenerate: refused
    GR_Layer* layer = access.CreateLayerAbove(data, GR_Layer::Brush, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(layer->GetStrokeCount(), 1u);
    EXPECT_EQ(layer->GetType(), GR_Layer::Brush);
    GR_Layer* under = access.CreateLayerUnder(GR_Layer::Pencil, layer->GetLayerNode());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(drawing.GetBottomLayer(), under);
}

TEST_F(DrawingAccessTest, TwoCrossingStrokesGiveFourAndOneJointOfDegreeFour)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.LoadMatrix();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 10}}, 2), layer);
    access.Insert(Line({{0, 10}, {10, 0}}, 2), layer);
    access.EndOperations(true);
    ASSERT_EQ(layer->GetStrokeCount(), 4u);
    const GR_Joint* centre = layer->FindJoint(GR_Point2d(5, 5));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->GetJointDegree(), 4);
    EXPECT_EQ(layer->GetJoints().size(), 5u);
    EXPECT_TRUE(IsPlanar(layer));
    // Whole-number cuts of segments at t = 0.5 are not whole: pieces stay new until searched.
    for (const GR_VectorStroke* s : layer->GetStrokes())
        EXPECT_EQ(s->GetLayer(), layer);
    // The index knows every stroke and the facade takes it as current.
    ASSERT_NE(access.GetStrokeIndex(), nullptr);
    EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), 4u);
    const GR_GeometricHashTable* before = access.GetStrokeIndex();
    access.LoadMatrix();
    EXPECT_EQ(access.GetStrokeIndex(), before);
}

// A dense drawing's stroke index has finer cells over the same 8192-unit
// grid; a line across a lattice of them is still cut at every crossing.
TEST(DrawingAccessIndex, FinerCellsForDenseDrawingsFindEveryCrossing)
{
    struct Case {
        int lines;        // per direction, evenly across the extent
        double extent;    // drawing units
        double cellWidth; // of the index after the lattice is drawn
    };
    const Case cases[] = {{4, 1000.0, 64.0}, {8, 500.0, 64.0}, {10, 200.0, 32.0}, {30, 60.0, 16.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        GR_VectorDrawingObj drawing;
        GR_DrawingAccess lattice(nullptr);
        lattice.SetCurrentDrawing(&drawing);
        GR_Layer* layer = vt::AddLayer(drawing);
        const int n = c.lines;
        const double e = c.extent;
        lattice.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < n; ++i) {
            const double at = e * (i + 0.5) / n;
            lattice.Insert(Line({{0, at}, {e, at}}, 2), layer);
            lattice.Insert(Line({{at, 0}, {at, e}}, 2), layer);
        }
        lattice.EndOperations(true);
        const std::size_t strokes = std::size_t(2 * n * (n + 1));
        ASSERT_EQ(layer->GetStrokeCount(), strokes);
        ASSERT_EQ(layer->GetJoints().size(), std::size_t(n * n + 4 * n));

        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        access.LoadMatrix();
        const GR_GeometricHashTable* index = access.GetStrokeIndex();
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->GetCellWidth(), c.cellWidth);
        EXPECT_EQ(index->GetGridBox().GetWidth(), 8192.0);
        EXPECT_EQ(index->GetStrokeCount(), strokes);
        // Between two rows: it meets each column once, away from the joints.
        const double y = e / n;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Line({{-1, y}, {e + 1, y}}, 2), layer);
        access.EndOperations(true);
        EXPECT_EQ(layer->GetStrokeCount(), strokes + std::size_t(n + 1) + std::size_t(n));
        EXPECT_EQ(layer->GetJoints().size(), std::size_t(n * n + 4 * n + n + 2));
        EXPECT_TRUE(IsPlanar(layer));
    }
}

TEST_F(DrawingAccessTest, EndingOnAStrokeCutsOnlyThatStroke)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 2), layer);
    access.EndOperations(true);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{5, 8}, {5, 0}}, 2), layer);
    access.EndOperations(true);
    EXPECT_EQ(layer->GetStrokeCount(), 3u);
    ASSERT_NE(layer->FindJoint(GR_Point2d(5, 0)), nullptr);
    EXPECT_EQ(layer->FindJoint(GR_Point2d(5, 0))->GetJointDegree(), 3);

    // A stroke crossing itself is cut at both parameters of the crossing.
    GR_Layer* loop = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 20}, {10, 30}, {10, 20}, {0, 30}}, 2), loop);
    access.EndOperations(true);
    EXPECT_EQ(loop->GetStrokeCount(), 3u);
    EXPECT_TRUE(IsPlanar(loop));
}

TEST_F(DrawingAccessTest, CutAtAnOnCurvePointGivesPiecesNotNew)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {5, 0}, {10, 0}}, 2), layer);
    access.EndOperations(true);
    GR_DrawingAccess::OperationMap map;
    GR_VectorStroke* s = layer->GetStrokes().front();
    GR_DrawingAccess::IntersectionSet cuts;
    cuts.insert(GR_DrawingAccess::Intersection{GR_Point2d(5, 0), s, 1.0, false});
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.SplitStrokes(cuts, map);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(s), GR_DrawingAccess::Erased);
    for (const auto& [piece, op] : map)
        if (piece != s) {
            EXPECT_EQ(op, GR_DrawingAccess::Inserted);
            EXPECT_FALSE(piece->HasFlag(GR_VectorStroke::NewStroke));
            EXPECT_FALSE(piece->IsLinked());
            delete piece;
        }
    access.EndOperations(true);
    EXPECT_EQ(layer->GetStrokeCount(), 1u);
}

TEST_F(DrawingAccessTest, RandomBatchesKeepEveryLayerPlanar)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coord(0.0, 200.0);
    std::uniform_int_distribution<int> points(2, 4);
    GR_Layer* layers[2] = {vt::AddLayer(drawing), vt::AddLayer(drawing)};
    for (int batch = 0; batch < 12; ++batch) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int k = 0; k < 4; ++k) {
            GR_StrokeData d;
            const int n = points(rng);
            for (int i = 0; i < n; ++i)
                d.GetPath().Append(GR_Point2d(std::round(coord(rng) * 64) / 64, std::round(coord(rng) * 64) / 64), true);
            d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(4), 1.0f, true));
            access.Insert(d, layers[k % 2]);
        }
        // Erase one stroke now and then, and move one between the layers.
        if (batch % 3 == 2 && layers[0]->GetStrokeCount())
            access.Erase(layers[0]->GetStrokes().front());
        if (batch % 4 == 3 && layers[1]->GetStrokeCount())
            access.Move(layers[1]->GetStrokes().back(), layers[0]);
        access.EndOperations(true);
        for (GR_Layer* l : layers)
            ASSERT_TRUE(IsPlanar(l)) << "after batch " << batch;
        std::size_t total = 0;
        for (GR_Layer* l : layers)
            total += l->GetStrokeCount();
        ASSERT_EQ(access.GetStrokeIndex()->GetStrokeCount(), total);
    }
}

TEST_F(DrawingAccessTest, IdenticalStrokesLeaveOneCopy)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    UT_SharedPtr<GR_Color> red = Colour(100);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 0, red), layer);
    access.Insert(Line({{0, 0}, {10, 0}}, 3), layer);
    access.EndOperations(true);
    ASSERT_EQ(layer->GetStrokeCount(), 1u);
    const GR_VectorStroke* s = layer->GetStrokes().front();
    EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::Hairline);
    EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), 1u);
}

TEST_F(DrawingAccessTest, CleanUpOfCuttingAndInvisibleLines)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    UT_SharedPtr<GR_Color> red = Colour(100);
    UT_SharedPtr<GR_Color> blue = Colour(101);
    struct Case {
        int type;
        UT_SharedPtr<GR_Color> left, right;
        bool stays;
        int typeAfter;
    } cases[] = {
        {1, red, {}, true, 0},    // between a fill and nothing: a plain boundary
        {1, {}, {}, false, 0},    // no colour on either side: gone
        {1, red, red, true, 1},   // inside one fill: stays a cutting line
        {0, red, red, false, 0},  // an invisible line between equal fills: gone
        {0, red, Colour(100), false, 0},
        {0, red, blue, true, 0},
        {2, red, red, true, 2},   // visible lines always stay
    };
    std::vector<GR_VectorStroke*> strokes;
    double y = 0;
    for (const Case& c : cases) {
        GR_StrokeData d = Line({{0, y}, {10, y}}, c.type, c.left, c.right);
        auto* s = new GR_VectorStroke(d, layer);
        ASSERT_TRUE(layer->Insert(s));
        strokes.push_back(s);
        y += 5;
    }
    access.LoadMatrix();
    access.CleanUpStrokes(layer, true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bool found = false;
        for (GR_VectorStroke* s : layer->GetStrokes())
            if (s == strokes[i]) {
                found = true;
                EXPECT_EQ(int(s->GetLineStyle().GetLineType()), cases[i].typeAfter) << i;
            }
        EXPECT_EQ(found, cases[i].stays) << i;
    }
    EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), layer->GetStrokeCount());
}

TEST_F(DrawingAccessTest, CuttingLineAcrossAFilledSquare)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    UT_SharedPtr<GR_Color> red = Colour(100);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, layer, 0, 0, 10, red);
    access.EndOperations(true);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{-5, 5}, {15, 5}}, 1), layer);
    access.EndOperations(true);
    // The parts outside are gone, the part inside stays a cutting line
    // between two red halves.
    int cutting = 0;
    for (const GR_VectorStroke* s : layer->GetStrokes())
        cutting += s->GetLineStyle().GetLineType() == GR_LineStyle::CuttingLine;
    EXPECT_EQ(cutting, 1);
    EXPECT_EQ(layer->GetStrokeCount(), 7u);
    EXPECT_EQ(FillIdAt(layer, 5, 2), 100);
    EXPECT_EQ(FillIdAt(layer, 5, 8), 100);
    EXPECT_EQ(FillIdAt(layer, 20, 20), 0);
}

TEST_F(DrawingAccessTest, EraseStrokesCutsAndLeavesNoTemporaryLayer)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 2), layer);
    access.EndOperations(true);
    std::vector<GR_StrokeData*> erasers{new GR_StrokeData(Line({{5, -5}, {5, 5}}, 1))};
    access.Erase(erasers);
    EXPECT_TRUE(erasers.empty());
    EXPECT_EQ(drawing.GetLayerCount(), 1);
    EXPECT_EQ(layer->GetStrokeCount(), 2u);  // cut in two; the uncoloured cutting line is gone
    EXPECT_TRUE(IsPlanar(layer));
}

TEST_F(DrawingAccessTest, ClearAndMoveLayers)
{
    GR_Layer* a = vt::AddLayer(drawing);
    GR_Layer* b = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 10}}, 2), a);
    access.Insert(Line({{0, 10}, {10, 0}}, 2), b);
    access.EndOperations(true);
    EXPECT_EQ(a->GetStrokeCount() + b->GetStrokeCount(), 2u);  // layers do not cut each other
    access.Move(b, a);
    EXPECT_EQ(drawing.GetLayerCount(), 1);
    EXPECT_EQ(a->GetStrokeCount(), 4u);
    access.Clear();
    EXPECT_EQ(drawing.GetLayerCount(), 0);
    EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), 0u);
}

TEST_F(DrawingAccessTest, PasteIntoEmptyAndIntoFilledDrawing)
{
    GR_VectorDrawingObj source;
    {
        GR_DrawingAccess src(nullptr);
        src.SetCurrentDrawing(&source);
        UT_Node* group = src.CreateGroupNodeAt(UT_NodePosition{0, 0});
        ASSERT_NE(group, nullptr);
        GR_LayerNode* ln = src.CreateLayerNodeAt(GR_Layer::Brush, UT_NodePosition{0, 0, 0});
        src.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(src, ln->GetLayer(), 0, 0, 10, Colour(100));
        src.EndOperations(true);
    }
    access.Paste(&source);
    EXPECT_EQ(rec.Count(Event::Modify), 0);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], Event(Event::Insert, UT_NodePosition{0, 0, 0}));
    EXPECT_EQ(rec.events[1], Event(Event::Insert, UT_NodePosition{0, 0}));
    GR_Layer* pasted = drawing.GetLayerAt(UT_NodePosition{0, 0, 0});
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetStrokeCount(), 4u);
    EXPECT_EQ(FillIdAt(pasted, 5, 5), 100);
    const GR_Layer* original = source.GetLayerAt(UT_NodePosition{0, 0, 0});
    // No colour object is shared with the source, but the pasted strokes share one.
    EXPECT_NE(FillAt(pasted, 5, 5), FillAt(original, 5, 5));
    for (const GR_VectorStroke* s : pasted->GetStrokes())
        EXPECT_EQ(s->GetColor(0), FillAt(pasted, 5, 5));

    rec.events.clear();
    access.Paste(&source);
    EXPECT_EQ(drawing.GetRootnode()->CountImmediateChildren(), 2u);
    EXPECT_EQ(rec.Count(Event::Insert), 2);
    GR_Layer* second = drawing.GetLayerAt(UT_NodePosition{0, 1, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetStrokeCount(), 4u);
    EXPECT_EQ(FillIdAt(second, 5, 5), 100);
    for (const GR_VectorStroke* s : second->GetStrokes())
        EXPECT_EQ(s->GetLayer(), second);
}

TEST_F(DrawingAccessTest, Queries)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 2), layer);
    access.Insert(Line({{0, 20}, {10, 20}}, 2), layer);
    access.EndOperations(true);
    std::pair<GR_VectorStroke*, double> out{nullptr, -1.0};
    EXPECT_FALSE(access.GetClosestPoint(GR_Point2d(5, 10), 4.0, out));
    EXPECT_EQ(out.first, nullptr);
    ASSERT_TRUE(access.GetClosestPoint(GR_Point2d(5, 17), 25.0, out));
    EXPECT_EQ(out.first->Head().y, 20.0);
    EXPECT_DOUBLE_EQ(out.second, 0.5);

    GR_VectorStroke::StrokeSet hit;
    access.GetIntersectingVectorStroke(MakePath({{5, -5}, {5, 5}}), hit, false);
    EXPECT_EQ(hit.size(), 1u);
    hit.clear();
    access.GetIntersectingVectorStroke(Square(-1, 15, 20), hit, false);  // contains both ends of the upper one
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ((*hit.begin())->Head().y, 20.0);
    GR_DrawingAccess none(nullptr);
    hit.insert(layer->GetStrokes().front());
    none.GetIntersectingVectorStroke(Square(-1, 15, 20), hit, false);
    EXPECT_TRUE(hit.empty());
}

TEST_F(DrawingAccessTest, CancelledBatchFreesPendingStrokesAndRebuildsIndex)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {100, 0}}, 2), layer);
    access.EndOperations(true);
    struct Case {
        int cancelAt;
    } cases[] = {{1}, {2}, {3}, {4}};
    for (const Case& c : cases) {
        UT_ProgressLogger::SetImpl(new CancelAt(c.cancelAt));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // One stroke crossing the line three times: cut into several pieces.
        access.Insert(Line({{10, -10}, {20, 10}, {30, -10}, {40, 10}}, 2), layer);
        access.Insert(Line({{60, -10}, {60, 10}}, 2), layer);
        GR_VectorStroke* discarded = access.Insert(Line({{0, 50}, {5, 50}}, 2), layer);
        access.Erase(discarded);
        access.EndOperations(true);
        UT_ProgressLogger::SetImpl(nullptr);
        if (c.cancelAt <= 3) {
            EXPECT_TRUE(access.IsInBatch()) << c.cancelAt;
            EXPECT_TRUE(access.GetPendingOperations().empty());
            EXPECT_EQ(access.GetStrokeIndex(), nullptr);
        }
        // Whatever was left, the next batch starts clean and its index is whole.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        ASSERT_NE(access.GetStrokeIndex(), nullptr);
        std::size_t total = 0;
        for (const GR_LayerNode* n = drawing.LayerBegin(); n; n = n->GetNextLayerNode())
            total += n->GetLayer()->GetStrokeCount();
        EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), total) << c.cancelAt;
        access.EndOperations(true);
        access.Clear();
        if (!drawing.GetLayerCount())
            layer = vt::AddLayer(drawing);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Line({{0, 0}, {100, 0}}, 2), layer);
        access.EndOperations(true);
    }
}

// A listener that throws when told of a layer the execution comes to after
// erasing a stroke of another: the error goes on from EndOperations, and the
// first layer, whose erase emptied a joint, keeps no empty joint for later
// readers; the next batch edits both layers.
TEST_F(DrawingAccessTest, AnExecutionAnErrorEndsLeavesNoJointKeptEmpty)
{
    GR_Layer* first = vt::AddLayer(drawing);
    GR_Layer* second = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorStroke* a = access.Insert(Line({{0, 0}, {10, 0}}, 2), first);
    access.Insert(Line({{10, 0}, {20, 5}}, 2), first);
    GR_VectorStroke* c = access.Insert(Line({{0, 50}, {10, 50}}, 2), second);
    access.EndOperations(true);
    ASSERT_EQ(first->GetStrokeCount(), 2u);

    struct Throws : GR_DrawingAccess::GR_Listener {
        const GR_Layer* at = nullptr;
        void Notify(const GR_VectorDrawingObj&, const UT_Node& node, const Event& e) override
        {
            const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
            if (e.GetType() == Event::Modify && layerNode && layerNode->GetLayer() == at)
                throw std::runtime_error("listener");
        }
    } throws;
    throws.at = second;
    access.AddListener(&throws);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Erase(a);
    access.Erase(c);
    EXPECT_THROW(access.EndOperations(true), std::runtime_error);
    access.RemoveListener(&throws);

    EXPECT_FALSE(first->KeepsEmptyJoints());
    for (const auto& [point, joint] : first->GetJoints())
        EXPECT_FALSE(joint.IsEmpty()) << point.x << " " << point.y;
    // The first layer's joint at (0, 0) went with its stroke.
    EXPECT_EQ(first->FindJoint(GR_Point2d(0, 0)), nullptr);

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{5, -5}, {15, 5}}, 2), first);
    access.Insert(Line({{5, 45}, {5, 55}}, 2), second);
    access.EndOperations(true);
    EXPECT_FALSE(access.IsInBatch());
    for (GR_Layer* layer : {first, second})
        for (const auto& [point, joint] : layer->GetJoints())
            EXPECT_FALSE(joint.IsEmpty()) << point.x << " " << point.y;
}

TEST_F(DrawingAccessTest, CopiesOfFacadeBuildTheirOwnIndex)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 2), layer);
    access.EndOperations(true);
    GR_DrawingAccess copy(access);
    EXPECT_EQ(copy.GetStrokeIndex(), nullptr);
    copy.LoadMatrix();
    ASSERT_NE(copy.GetStrokeIndex(), nullptr);
    EXPECT_NE(copy.GetStrokeIndex(), access.GetStrokeIndex());
    GR_DrawingAccess assigned(nullptr);
    assigned = copy;
    EXPECT_EQ(assigned.GetCurrentDrawing(), &drawing);
    copy.RemoveListener(&rec);
    assigned.RemoveListener(&rec);
}

} // namespace

namespace {

TEST_F(DrawingAccessTest, SharedPathIsCutInEveryLayer)
{
    GR_Layer* a = vt::AddLayer(drawing);
    GR_Layer* b = vt::AddLayer(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorStroke* inA = access.Insert(Line({{0, 0}, {10, 0}}, 2), a);
    GR_VectorStroke* inB = access.Insert(Line({{0, 0}, {10, 0}}, 2), b);
    EXPECT_EQ(inA->GetSharedPath(), inB->GetSharedPath());
    access.EndOperations(true);
    ASSERT_EQ(a->GetStrokeCount(), 1u);
    ASSERT_EQ(b->GetStrokeCount(), 1u);
    rec.events.clear();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{4, -5}, {4, 5}}, 2), a);
    access.EndOperations(true);
    EXPECT_EQ(a->GetStrokeCount(), 4u);
    EXPECT_EQ(b->GetStrokeCount(), 2u);  // the same cut, though nothing crossed it in b
    ASSERT_NE(b->FindJoint(GR_Point2d(4, 0)), nullptr);
    EXPECT_EQ(rec.Count(Event::Modify), 2);
    EXPECT_TRUE(IsPlanar(a));
    EXPECT_TRUE(IsPlanar(b));
}

struct Thicken : GR_Merge::StrokeMap {
    int calls = 0;
    GR_StrokeData Convert(GR_VectorStroke* s) override
    {
        ++calls;
        GR_StrokeData d;
        s->GetStrokeData(d);
        d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(9), 3.0f, true));
        return d;
    }
};

TEST_F(DrawingAccessTest, MergeWithAStrokeConversion)
{
    GR_Layer* a = vt::AddLayer(drawing, GR_Layer::Brush);
    GR_Layer* b = vt::AddLayer(drawing, GR_Layer::Brush);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{0, 0}, {10, 0}}, 2), a);
    access.Insert(Line({{0, 50}, {10, 50}}, 2), b);  // apart: one level
    access.EndOperations(true);
    Thicken map;
    GR_Merge merge(access);
    merge.Merge(&map);
    EXPECT_EQ(map.calls, 2);
    ASSERT_EQ(drawing.GetLayerCount(), 1);
    GR_Layer* merged = drawing.GetTopLayer();
    EXPECT_EQ(merged->GetType(), GR_Layer::Brush);
    ASSERT_EQ(merged->GetStrokeCount(), 2u);
    for (const GR_VectorStroke* s : merged->GetStrokes()) {
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
        EXPECT_EQ(s->GetLayer(), merged);
    }
    EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), 2u);
}

} // namespace

namespace {

TEST_F(DrawingAccessTest, ExecutionStopsBeforeTheThousandthEntryWhenCancelled)
{
    // On the caller's thread alone, and with the strokes searched on other
    // threads while they enter the layer (so the cancel stops that walk).
    struct Case {
        bool parallel;
        std::size_t from;
    };
    const std::size_t usual = GR_CrossingSearch::ParallelFrom();
    for (const Case c : {Case{false, usual}, Case{true, 0}}) {
        SCOPED_TRACE(c.parallel);
        const bool parallelBefore = GR_CrossingSearch::Parallel();
        GR_CrossingSearch::SetParallel(c.parallel);
        GR_CrossingSearch::SetParallelFrom(c.from);
        const uint64_t executed = GR_CrossingSearch::ExecutedWalks();
        GR_Layer* layer = vt::AddLayer(drawing);
        UT_ProgressLogger::SetImpl(new CancelAt(2));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < 1500; ++i)
            access.Insert(Line({{0, double(i)}, {10, double(i)}}, 2), layer);
        access.EndOperations(true);
        UT_ProgressLogger::SetImpl(nullptr);
        GR_CrossingSearch::SetParallel(parallelBefore);
        GR_CrossingSearch::SetParallelFrom(usual);
        if (c.parallel && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(GR_CrossingSearch::ExecutedWalks(), executed) << "the walk went on while executing";
        }
        // 999 strokes entered the layer; the other 501 never did and are freed.
        EXPECT_EQ(layer->GetStrokeCount(), 999u);
        EXPECT_TRUE(access.IsInBatch());
        EXPECT_TRUE(access.GetPendingOperations().empty());
        EXPECT_EQ(drawing.GetSharedPaths().size(), 999u);
        // Closing it now finishes the colour work and takes the index as current.
        access.EndOperations(true);
        EXPECT_FALSE(access.IsInBatch());
        EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), 999u);
        access.Clear();
    }
}

} // namespace

namespace {

// A stored drawing of one stroke whose second control point stands at far.
vt::Bytes SpikeRecord(float far)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    GR_BezierPath2d p;
    p.Append(GR_Point2d(-288, -222), true);
    p.Append(GR_Point2d(246, 250), false);
    p.Append(GR_Point2d(50, -600), false);
    p.Append(GR_Point2d(68, 39), true);
    GR_StrokeData data = vt::Data(p, Colour(3));
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(7), 1.0f, true));
    EXPECT_TRUE(l->Insert(data));
    vt::Bytes b = vt::Encode([&](CPersistentStore& s) { d.Store(s); });
    // The control point's bytes are put in place, as damage would.
    const float was = -600.0f;
    auto at = std::search(b.begin(), b.end(), reinterpret_cast<const unsigned char*>(&was),
                          reinterpret_cast<const unsigned char*>(&was) + 4);
    EXPECT_NE(at, b.end());
    std::memcpy(&*at, &far, 4);
    return b;
}

} // namespace

// A control point damaged to millions of units below the drawing made its
// stroke a long thin spike, and the first edit after loading never finished
// cutting it. Such records are refused; a spike within the drawing area
// loads and is edited as any stroke.
TEST(DrawingAccessBatch, FarSpikesAreRefusedAndNearOnesEdited)
{
    GR_VectorDrawingObj damaged;
    vt::Reader bad(SpikeRecord(-7906370.0f));
    EXPECT_THROW(damaged.Load(bad.store), DB_Exception);

    GR_VectorDrawingObj d;
    vt::Reader good(SpikeRecord(-1000000.0f));
    d.Load(good.store);
    ASSERT_EQ(d.GetLayerCount(), 1);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    GR_Layer* l = d.GetLayerAt(0);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{-500, -400}, {500, 450}}, 2, Colour(4)), l);
    access.EndOperations(true);
    // The line passes above the spike: both stay whole.
    ASSERT_EQ(l->GetStrokeCount(), 2u);
    std::vector<std::pair<GR_Point2d, GR_Point2d>> ends;
    for (const GR_VectorStroke* s : l->GetStrokes())
        ends.emplace_back(s->GetPath().GetFromPoint(), s->GetPath().GetToPoint());
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    EXPECT_EQ(ends[0], std::make_pair(GR_Point2d(-500, -400), GR_Point2d(500, 450)));
    EXPECT_EQ(ends[1], std::make_pair(GR_Point2d(-288, -222), GR_Point2d(68, 39)));
}

// A stroke already in memory with a point millions of units out: pieces cut
// near the origin were found to meet the spike again, pass after pass, and
// the batch never ended. Cutting stops after a bounded number of passes.
TEST(DrawingAccessBatch, CuttingThatNeverSettlesStops)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    GR_BezierPath2d p;
    const std::pair<bool, GR_Point2d> points[] = {
        {true, {-123.831, 245.157}}, {true, {-288.38, -221.982}}, {false, {246.269, 250.117}},
        {false, {50.6338, -7.90637e+06}}, {true, {68.3633, 39.5469}}, {false, {119.855, 53.583}},
        {true, {-51.5664, -238.6}}};
    for (const auto& [on, at] : points)
        p.Append(at, on);
    ASSERT_NE(vt::AddStroke(l, p, Colour(3), {}), nullptr);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{-500, -400}, {500, 450}}, 2, Colour(4)), l);
    access.EndOperations(true);
    // The batch ends with the handful of pieces the passes left.
    EXPECT_GE(l->GetStrokeCount(), 2u);
    EXPECT_LE(l->GetStrokeCount(), 8u);
}

// Moving strokes apart out of their layers skips only the search of two
// strokes that sat in the same layer: every result is that of a plain move.
namespace {
struct ApartCase {
    const char* name;
    // A second source layer whose strokes cross the first's.
    bool secondLayer;
    // A crossing stroke inserted into the first layer in the moving batch.
    bool insertedInBatch;
    // A crossing stroke already in the layer the strokes go into.
    bool targetHeld;
};

// Filled squares and a diagonal in one layer (cut where they cross), maybe a
// crossing layer; then the strokes left of x = 25 of those layers go into a
// new top layer, by Move or by MoveApart.
vt::Bytes MovedLeftHalf(const ApartCase& c, bool apart, std::size_t& moved, bool& planar)
{
    GR_VectorDrawingObj d;
    GR_DrawingAccess a(nullptr);
    a.SetCurrentDrawing(&d);
    GR_Layer* first = vt::AddLayer(d);
    GR_Layer* second = c.secondLayer ? vt::AddLayer(d) : nullptr;
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < 4; ++i)
        Square(a, first, i * 12.0, (i % 2) * 5.0, 10.0, Colour(3 + i));
    a.Insert(Line({{-2, -2}, {50, 17}}, 2), first);
    if (second)
        Square(a, second, 3.0, 3.0, 30.0, Colour(9));
    a.EndOperations(true);
    GR_Layer* target = a.CreateLayerAbove(GR_Layer::General, nullptr);
    if (c.targetHeld) {
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(Line({{2, 14}, {22, 0}}, 2), target);
        a.EndOperations(true);
    }
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    std::vector<GR_VectorStroke*> left;
    for (GR_Layer* l : {first, second})
        if (l)
            for (GR_VectorStroke* s : l->GetStrokes())
                if (s->GetBox().GetMax().x <= 25.0)
                    left.push_back(s);
    if (c.insertedInBatch)
        left.push_back(a.Insert(Line({{1, 12}, {24, -1}}, 2), first));
    for (GR_VectorStroke* s : left)
        apart ? a.MoveApart(s, target) : a.Move(s, target);
    a.EndOperations(true);
    moved = target->GetStrokeCount();
    planar = IsPlanar(target);
    return vt::Encode([&](CPersistentStore& s) { d.Store(s); });
}
} // namespace

TEST(DrawingAccessBatch, MovingApartGivesWhatMovingGives)
{
    for (const ApartCase& c :
         {ApartCase{"one layer", false, false, false}, ApartCase{"two crossing layers", true, false, false},
          ApartCase{"a stroke inserted in the batch", false, true, false},
          ApartCase{"a crossing stroke already there", false, false, true}}) {
        SCOPED_TRACE(c.name);
        std::size_t movedPlain = 0, movedApart = 0;
        bool planarPlain = false, planarApart = false;
        const vt::Bytes plain = MovedLeftHalf(c, false, movedPlain, planarPlain);
        const vt::Bytes apart = MovedLeftHalf(c, true, movedApart, planarApart);
        EXPECT_GT(movedPlain, 8u);
        EXPECT_TRUE(planarPlain);
        EXPECT_TRUE(planarApart);
        EXPECT_EQ(movedApart, movedPlain);
        EXPECT_EQ(apart, plain);
    }
}

// A batch over an index of only the strokes near a region gives what it gives
// over the whole drawing's index, within the region and beyond it.
namespace {
struct NearCase {
    const char* name;
    // The region the index is made for.
    GR_Box2d region;
    // The stroke the batch inserts.
    std::initializer_list<TestPoint> stroke;
};

vt::Bytes CutNear(const NearCase& c, bool partial, std::size_t& indexed, std::size_t& strokes)
{
    GR_VectorDrawingObj d;
    GR_DrawingAccess a(nullptr);
    a.SetCurrentDrawing(&d);
    GR_Layer* layer = vt::AddLayer(d);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < 25; ++i)
        Square(a, layer, (i % 5) * 12.0, (i / 5) * 12.0, 10.0, Colour(3 + i % 4));
    a.Insert(Line({{-5, 30}, {65, 31}}, 2), layer);
    a.EndOperations(true);
    GR_DrawingAccess b(nullptr);
    b.SetCurrentDrawing(&d);
    if (partial)
        b.LoadMatrixNear(c.region);
    indexed = b.GetStrokeIndex() ? b.GetStrokeIndex()->GetStrokeCount() : 0;
    strokes = layer->GetStrokeCount();
    b.BeginOperations(GR_DrawingAccess::TopologicalFill);
    b.Insert(Line(c.stroke, 2, Colour(9)), layer);
    b.EndOperations(true);
    EXPECT_TRUE(IsPlanar(layer));
    return vt::Encode([&](CPersistentStore& s) { d.Store(s); });
}

GR_Box2d Box(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x0, y0));
    b.AddClosed(GR_Point2d(x1, y1));
    return b;
}
} // namespace

TEST(DrawingAccessIndex, APartialIndexCutsAsTheWholeOne)
{
    for (const NearCase& c :
         {NearCase{"within the region", Box(2, 2, 20, 34), {{3, 3}, {19, 3}, {19, 33}, {3, 33}, {3, 3}}},
          NearCase{"beyond the region", Box(2, -1, 8, 8), {{40, 20}, {58, 40}, {40, 58}}}}) {
        SCOPED_TRACE(c.name);
        std::size_t indexedPartial = 0, indexedWhole = 0, strokes = 0;
        const vt::Bytes whole = CutNear(c, false, indexedWhole, strokes);
        const vt::Bytes partial = CutNear(c, true, indexedPartial, strokes);
        EXPECT_EQ(indexedWhole, 0u);
        EXPECT_GT(indexedPartial, 0u);
        EXPECT_LT(indexedPartial, strokes / 2);
        EXPECT_EQ(partial, whole);
        EXPECT_GT(partial.size(), 1000u);
    }
}

// An eraser over a drawing changed since it was indexed indexes only the
// strokes near it, and erases as over the whole drawing's index: across the
// squares, within one, and with a second eraser stroke far from the first.
namespace {
vt::Bytes EraseNear(const std::vector<GR_StrokeData>& erasers, bool wholeFirst, std::size_t& indexed,
                    std::size_t& strokes)
{
    GR_VectorDrawingObj d;
    GR_DrawingAccess a(nullptr);
    a.SetCurrentDrawing(&d);
    GR_Layer* layer = vt::AddLayer(d);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < 25; ++i)
        Square(a, layer, (i % 5) * 12.0, (i / 5) * 12.0, 10.0, Colour(3 + i % 4));
    a.Insert(Line({{-5, 30}, {65, 31}}, 2), layer);
    a.EndOperations(true);
    GR_DrawingAccess b(nullptr);
    b.SetCurrentDrawing(&d);
    if (wholeFirst)
        b.LoadMatrix();
    strokes = layer->GetStrokeCount();
    std::vector<GR_StrokeData*> made;
    for (const GR_StrokeData& e : erasers)
        made.push_back(new GR_StrokeData(e));
    b.Erase(made);
    indexed = b.GetStrokeIndex() ? b.GetStrokeIndex()->GetStrokeCount() : 0;
    EXPECT_TRUE(IsPlanar(layer));
    EXPECT_EQ(d.GetLayerCount(), 1);
    return vt::Encode([&](CPersistentStore& s) { d.Store(s); });
}
} // namespace

TEST(DrawingAccessIndex, AnEraserIndexesOnlyWhatItMeets)
{
    struct Case {
        const char* name;
        std::vector<GR_StrokeData> erasers;
        bool partial;
    };
    const Case cases[] = {
        {"across a row", {Line({{-3, 17}, {62, 18}}, 1)}, true},
        {"within one square", {Line({{27, 26}, {31, 28}, {33, 26}}, 1)}, true},
        {"two far apart", {Line({{1, 1}, {9, 9}}, 1), Line({{50, 50}, {58, 52}}, 1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t indexedNear = 0, indexedWhole = 0, strokes = 0;
        const vt::Bytes whole = EraseNear(c.erasers, true, indexedWhole, strokes);
        const vt::Bytes near = EraseNear(c.erasers, false, indexedNear, strokes);
        EXPECT_EQ(near, whole);
        EXPECT_GT(indexedWhole, strokes);
        if (c.partial)
            EXPECT_LT(indexedNear, strokes / 2);
        EXPECT_NE(whole, EraseNear({}, true, indexedWhole, strokes));
    }
}

// A drawing large enough that the strokes near a region are gathered from
// its paths' registry on several threads: the index holds what the walk of
// the layers gives. Among the strokes are a path two layers share, strokes
// out of every layer but alive (as an undo keeps them), near the region and
// far from it, and a long stroke meeting it, whose box grows the region.
TEST(DrawingAccessIndex, TheStrokesNearARegionAreThoseItsLayersHold)
{
    GR_VectorDrawingObj d;
    GR_Layer* lower = vt::AddLayer(d);
    GR_Layer* upper = vt::AddLayer(d);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(-1000.0, 1000.0), step(-6.0, 6.0);
    std::vector<GR_VectorStroke*> all, kept;
    for (int i = 0; i < 24000; ++i) {
        const double x = at(rng), y = at(rng);
        GR_StrokeData data = Line({{x, y}, {x + step(rng), y + step(rng)}}, 2);
        GR_Layer* to = i % 3 ? lower : upper;
        auto* s = new GR_VectorStroke(data, to);
        ASSERT_TRUE(to->Insert(s));
        all.push_back(s);
        if (i % 500 == 0) {
            // The same path in the other layer.
            auto* twin = new GR_VectorStroke(data, to == lower ? upper : lower);
            ASSERT_TRUE(twin->GetToLayer()->Insert(twin));
            all.push_back(twin);
        }
    }
    GR_StrokeData longOne = Line({{-30, -30}, {400, 700}}, 2);
    auto* reach = new GR_VectorStroke(longOne, lower);
    ASSERT_TRUE(lower->Insert(reach));
    all.push_back(reach);
    for (const TestPoint& p : std::vector<TestPoint>{{-10, -10}, {5, 5}, {350, 650}, {-900, 900}}) {
        auto* s = new GR_VectorStroke(Line({p, {p.x + 3, p.y + 2}}, 2), upper);
        ASSERT_TRUE(upper->Insert(s));
        upper->Erase(s);
        kept.push_back(s);
    }
    ASSERT_GE(d.GetSharedPaths().SlotCount(), 16384u);
    const GR_Box2d near = Line({{-40, -40}, {40, 40}}).GetPath().GetBox();

    const bool parallel = GR_CrossingSearch::Parallel();
    std::vector<std::vector<bool>> indexed;
    for (bool apart : {true, false}) {
        GR_CrossingSearch::SetParallel(apart);
        GR_DrawingAccess a(nullptr);
        a.SetCurrentDrawing(&d);
        a.LoadMatrixNear(near);
        ASSERT_NE(a.GetStrokeIndex(), nullptr);
        std::vector<bool> in;
        for (const GR_VectorStroke* s : all)
            in.push_back(a.GetStrokeIndex()->Contains(s));
        for (const GR_VectorStroke* s : kept)
            EXPECT_FALSE(a.GetStrokeIndex()->Contains(s));
        EXPECT_TRUE(a.GetStrokeIndex()->Contains(reach));
        EXPECT_EQ(a.GetStrokeIndex()->GetStrokeCount(), std::size_t(std::count(in.begin(), in.end(), true)));
        indexed.push_back(in);
    }
    GR_CrossingSearch::SetParallel(parallel);
    EXPECT_EQ(indexed[0], indexed[1]);
    // The region grew along the long stroke: strokes near its far end are in.
    std::size_t farIn = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (indexed[0][i] && all[i]->GetBox().GetMin().y > 300.0)
            ++farIn;
    EXPECT_GT(farIn, 0u);
    for (GR_VectorStroke* s : kept)
        delete s;
}

// A stroke the layer refuses at the end of a batch leaves the batch and the
// stroke index with it: the searches after it meet only live strokes.
TEST_F(DrawingAccessTest, RefusedStrokesLeaveTheBatchAndTheIndex)
{
    const std::vector<GR_StrokeData> refused = {
        Line({{5, 5}, {5, 5}}, 2),
        Line({{5, 5}, {5, 5}, {5, 5}}, 2),
    };
    for (const GR_StrokeData& data : refused) {
        GR_VectorDrawingObj d;
        GR_DrawingAccess a{nullptr};
        a.SetCurrentDrawing(&d);
        GR_Layer* layer = vt::AddLayer(d);
        a.LoadMatrix();
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(Line({{0, 0}, {10, 10}}, 2), layer);
        a.Insert(data, layer);
        a.Insert(Line({{0, 10}, {10, 0}}, 2), layer);
        a.EndOperations(true);
        ASSERT_NE(a.GetStrokeIndex(), nullptr);
        EXPECT_EQ(layer->GetStrokeCount(), 4u);
        EXPECT_EQ(a.GetStrokeIndex()->GetStrokeCount(), layer->GetStrokeCount());
        // A later crossing over the refused stroke's place.
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(Line({{0, 3}, {10, 3}}, 2), layer);
        a.EndOperations(true);
        EXPECT_EQ(a.GetStrokeIndex()->GetStrokeCount(), layer->GetStrokeCount());
        EXPECT_TRUE(IsPlanar(layer));
    }
}
