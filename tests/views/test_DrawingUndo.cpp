// Undo capture of drawing edits: how the recorded changes coalesce, that
// undo gives back the drawing's record byte for byte and redo the edited one
// (random edit sequences, groups included), the tool selection coming back,
// the cell brought back before replaying, the command's record at file
// versions 63 and 64, the stream form of recorded commands, and the recorder
// of edits made outside the capture.
#include "views/DrawingEditSupport.h"

#include "vector/DrawingHelpers.h"
#include "vector/EditHelpers.h"
#include "views/undo/DT_LayerDelta.h"
#include "views/util/DT_Util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

using Event = DT_VectorDrawingCommand::Event;
using Bytes = std::vector<unsigned char>;

// Fixture for the undo tests. Edits go through Access() to the current drawing, while the checks
// read the record of the drawing member, so a test that goes to another cell has to reassign
// drawing before it uses the two together.
class DrawingUndo : public DrawingEditFixture {
public:
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        drawing = MakeDrawing();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // drawing without checking it again. The next check ties that pointer to the drawing the
        // access edits.
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(Access().GetCurrentDrawing(), drawing);
    }
    // The changes made by edit, recorded by a listener on the access.
    std::unique_ptr<DT_VectorDrawingCommand> Record(const std::function<void()>& edit)
    {
        // The listener lives on this stack frame, so it has to be off the access again before the
        // function returns. Retrieve hands over ownership of the command and gives null when
        // nothing was recorded, which callers have to allow for.
        DT_Util::UndoListener listener;
        Access().AddListener(&listener);
        edit();
        Access().RemoveListener(&listener);
        return std::unique_ptr<DT_VectorDrawingCommand>(listener.Retrieve());
    }
    // The same edit as one captured undo step.
    void Capture(const std::function<void()>& edit, const char* label = "Edit")
    {
        // All edits between BeginUndo and EndUndo count as one step. Unlike Record, this goes
        // through the undo stack, so the tests replay with Undo().Undo() and Undo().Redo() instead
        // of executing a command themselves.
        context->BeginUndo(UT_String(label));
        edit();
        context->EndUndo();
    }
    // Not owned here. It is the drawing of the cell a test works in, set again after each Goto
    // that is followed by edits compared through it.
    GR_VectorDrawingObj* drawing = nullptr;
};

// Turns the events of a command into one string in recorded order, so a whole expectation fits in
// a literal: a move followed by a modify with a snapshot gives "move modify+". A command without
// events gives "".
std::string Kinds(const DT_VectorDrawingCommand& command)
{
    // Indexed by the event type, so the order has to match the values of the enum: 0 insert, 1
    // erase, 2 modify, 3 move. A new type needs an entry here, or the lookup reads past the end.
    static const char* names[] = {"insert", "erase", "modify", "move"};
    std::string out;
    for (const auto& info : command.GetEvents()) {
        out += out.empty() ? "" : " ";
        out += names[info.event.GetType()];
        out += info.HasSnapshot() ? "+" : "";
    }
    return out;
}

// Checks which events remain after an edit, then plays the command back and forth. A recorded
// command undoes its edit when executed and returns the command that does the opposite.
TEST_F(DrawingUndo, TheRecordedChangesCoalescePerNode)
{
    struct Case {
        const char* name;
        std::function<void(DrawingUndo&)> before;  // outside the capture
        std::function<void(DrawingUndo&)> edit;
        const char* kinds;                        // "+" marks a node snapshot
    } cases[] = {
        {"a stroke in a new layer", [](DrawingUndo&) {}, [](DrawingUndo& t) { t.AddStrokeLayer(0); }, "insert"},
        {"a layer modified twice keeps the snapshot from before the first change",
         [](DrawingUndo& t) { t.AddStrokeLayer(0); },
         [](DrawingUndo& t) {
             // Both strokes go to the same layer, so the second change must not add an event or
             // replace the snapshot: one taken after the first stroke would undo only half the
             // edit.
             GR_Layer* layer = t.drawing->GetTopLayer();
             t.AddStrokeTo(layer, 40);
             t.AddStrokeTo(layer, 60);
         },
         "modify+"},
        {"a layer inserted then erased leaves nothing", [](DrawingUndo&) {},
         [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             // The first index of a position stands for the root and the next for the child within
             // it, so {0, 0} is the lowest layer, the only one here. An insert and an erase of the
             // same node cancel out.
             t.Access().EraseNodeAt(UT_NodePosition{0, 0});
         },
         ""},
        {"a layer modified then erased is one erase with the older snapshot",
         [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             t.AddStrokeLayer(30);
         },
         [](DrawingUndo& t) {
             // The top layer is the one at {0, 1}, so the change and the erase concern the same
             // node. The snapshot has to date from before the added stroke, or undo would bring
             // the layer back with that stroke in it.
             t.AddStrokeTo(t.drawing->GetTopLayer(), 40);
             t.Access().EraseNodeAt(UT_NodePosition{0, 1});
         },
         "erase+"},
        {"a move", [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             t.AddStrokeLayer(30);
         },
         [](DrawingUndo& t) { t.Access().MoveNode(UT_NodePosition{0, 0}, UT_NodePosition{0, 1}); }, "move"},
        {"a moved layer modified after its move", [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             t.AddStrokeLayer(30);
         },
         [](DrawingUndo& t) {
             // MoveNode takes the target first and the source second: the upper layer goes from
             // {0, 1} down to {0, 0}, which is where the next line finds it.
             t.Access().MoveNode(UT_NodePosition{0, 0}, UT_NodePosition{0, 1});
             t.AddStrokeTo(t.drawing->GetLayerAt(UT_NodePosition{0, 0}), 50);
         },
         "move modify+"},
    };
    // The loop variable has to be a reference into the array: its distance from the start gives
    // the frame, so the first case works in frame 1 and the second in frame 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh drawing of a cell of its own.
        Goto(project.vector, static_cast<int>(&c - cases) + 1);
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        c.before(*this);
        // Taken after the preparation and before the edit, so it is the state that executing the
        // recorded command has to restore.
        const Bytes original = DrawingRecord(*drawing);
        std::unique_ptr<DT_VectorDrawingCommand> recorded = Record([&] { c.edit(*this); });
        // Both outcomes of an edit that leaves nothing are accepted, a null command and one
        // without events; either compares as "".
        const std::string kinds = recorded ? Kinds(*recorded) : "";
        EXPECT_EQ(kinds, c.kinds);
        if (!recorded || recorded->IsEmpty())
            continue;
        const Bytes edited = DrawingRecord(*drawing);
        // Execute returns a command the caller owns. Executing that one in turn has to give the
        // edited record again, which is the redo path.
        std::unique_ptr<UT_Command> inverse(recorded->Execute());
        EXPECT_EQ(DrawingRecord(*drawing), original);
        ASSERT_NE(inverse, nullptr);
        std::unique_ptr<UT_Command> again(inverse->Execute());
        EXPECT_EQ(DrawingRecord(*drawing), edited);
    }
}

// Undoing an insert only needs the position, so the recorded event has no snapshot. Executing it
// removes the layer, so its inverse must carry the content to be able to put the layer back.
TEST_F(DrawingUndo, TheInverseOfANewLayerIsAnEraseWithItsSnapshot)
{
    std::unique_ptr<DT_VectorDrawingCommand> recorded = Record([&] { AddStrokeLayer(0); });
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(Kinds(*recorded), "insert");
    std::unique_ptr<UT_Command> inverse(recorded->Execute());
    EXPECT_EQ(drawing->GetLayerCount(), 0);
    auto* back = dynamic_cast<DT_VectorDrawingCommand*>(inverse.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Kinds(*back), "erase+");
    std::unique_ptr<UT_Command> redo(back->Execute());
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    // The count of layers alone would also pass for an empty layer; the stroke shows that the
    // content came back from the snapshot.
    EXPECT_EQ(drawing->GetTopLayer()->GetStrokeCount(), 1u);
}

TEST_F(DrawingUndo, ACaptureThatChangesNothingFilesNothingAndOneThatDoesFilesOneStep)
{
    const size_t before = Undo().GetUndoCount();
    Capture([] {});
    EXPECT_EQ(Undo().GetUndoCount(), before);
    // This capture does make changes, but they cancel out: the insert and the erase of the same
    // layer leave no event, and so no step either.
    Capture([&] {
        AddStrokeLayer(0);
        Access().EraseNodeAt(UT_NodePosition{0, 0});
    });
    EXPECT_EQ(Undo().GetUndoCount(), before);
    Capture([&] { AddStrokeLayer(0); }, "Brush");
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Brush"));
}

// Every node of the layer tree with its position, in tree order.
void CollectNodes(const UT_Node* node, UT_NodePosition at, std::vector<std::pair<UT_NodePosition, const UT_Node*>>& out)
{
    // Counts siblings from 0 at each level, since a position is the path of child indices. The
    // first child of a group at {0, 1} is listed as {0, 1, 0}, straight after its group.
    unsigned i = 0;
    for (const UT_Node* c = node->GetFirstChild(); c; c = c->GetNext(), ++i) {
        UT_NodePosition p = at;
        p.Append(i);
        out.emplace_back(p, c);
        CollectNodes(c, p, out);
    }
}

// One random edit through the access: layers and strokes inserted, erased,
// modified and moved, groups made.
void RandomEdit(DrawingUndo& t, GR_VectorDrawingObj& drawing, std::mt19937& random)
{
    // The edits go to the current drawing of the access while the positions are read from the
    // drawing passed in, so both have to be the same one.
    GR_DrawingAccess& access = t.Access();
    std::vector<std::pair<UT_NodePosition, const UT_Node*>> nodes;
    if (drawing.GetRootnode())
        CollectNodes(drawing.GetRootnode(), UT_NodePosition{0}, nodes);
    std::vector<std::pair<UT_NodePosition, GR_Layer*>> layers;
    // Starts with the root's own position, so there is a group to pick even in an empty drawing
    // and pick is not called with 0 for it.
    std::vector<UT_NodePosition> groups{UT_NodePosition{0}};
    for (const auto& [position, node] : nodes) {
        // A node that is not a layer node is taken as a group and may receive children.
        if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(node))
            layers.emplace_back(position, layerNode->GetLayer());
        else
            groups.push_back(position);
    }
    // Needs n above 0, because it takes a remainder. The raw engine is used instead of a standard
    // distribution, whose results may differ between library implementations, so a seed gives the
    // same numbers everywhere.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto childPositions = [&](const UT_NodePosition& group) {
        // A position of depth 1 is the root itself, which is read from the drawing directly. A
        // missing node counts as one without children, leaving index 0 as the only place to
        // insert.
        const UT_Node* g = group.Depth() == 1 ? drawing.GetRootnode() : drawing.GetNodeAt(group);
        return g ? g->CountImmediateChildren() : 0u;
    };
    const double x = static_cast<double>(random() % 200);
    // Without a layer the only choice is to insert one. The other cases can therefore rely on
    // nodes and layers holding at least one entry.
    switch (layers.empty() ? 0 : random() % 6) {
    case 0: {  // a new layer with a stroke, in a random group
        UT_NodePosition at = groups[pick(groups.size())];
        if (!drawing.GetRootnode())
            at = UT_NodePosition{0};
        // The added 1 allows the place after the last child: with two children the index is 0, 1
        // or 2.
        at.Append(static_cast<unsigned>(random() % (childPositions(at) + 1)));
        // Creation may give null, in which case no stroke is added and the edit does nothing. The
        // test tolerates that, as it compares only the records before and after.
        if (GR_LayerNode* made = access.CreateLayerNodeAt(GR_Layer::General, at)) {
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            access.Insert(et::Line({{x, 0}, {x + 3, 40}}, 2), made->GetLayer());
            access.EndOperations(true);
        }
        break;
    }
    case 1: {  // a group holding a new layer
        UT_NodePosition at = groups[pick(groups.size())];
        at.Append(static_cast<unsigned>(random() % (childPositions(at) + 1)));
        if (access.CreateGroupNodeAt(at)) {
            // The new group now sits at the chosen position, so its first child is that position
            // with a 0 appended.
            UT_NodePosition inside = at;
            inside.Append(0);
            if (GR_LayerNode* made = access.CreateLayerNodeAt(GR_Layer::General, inside)) {
                access.BeginOperations(GR_DrawingAccess::TopologicalFill);
                access.Insert(et::Line({{x, 5}, {x + 7, 45}}, 2), made->GetLayer());
                access.EndOperations(true);
            }
        }
        break;
    }
    case 2:  // a node erased
        // Picked from layers and groups alike, so erased groups with content are part of the mix.
        access.EraseNodeAt(nodes[pick(nodes.size())].first);
        break;
    case 3: {  // a layer modified: one stroke more
        GR_Layer* layer = layers[pick(layers.size())].second;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(et::Line({{x, 50}, {x + 20, 60}}, 2), layer);
        access.EndOperations(true);
        break;
    }
    case 4: {  // a stroke erased
        GR_Layer* layer = layers[pick(layers.size())].second;
        // Leaves before BeginOperations, so the bracket is not opened without being closed, and
        // the first stroke of an empty list is not read.
        if (layer->GetStrokes().empty())
            break;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Erase(*layer->GetStrokes().begin());
        access.EndOperations(true);
        break;
    }
    case 5: {  // a node moved
        // The target is drawn while the source is still in place, so it can be the source's own
        // position or lie inside the moved group. Such draws are left in the mix.
        const UT_NodePosition from = nodes[pick(nodes.size())].first;
        UT_NodePosition to = groups[pick(groups.size())];
        to.Append(static_cast<unsigned>(random() % (childPositions(to) + 1)));
        access.MoveNode(to, from);
        break;
    }
    }
}

TEST_F(DrawingUndo, UndoGivesBackTheRecordByteForByteAndRedoTheEditedOne)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The whole sequence of edits follows from the seed, so the seed in the trace is enough to
        // repeat a failing run. Each seed also gets a frame of its own.
        std::mt19937 random(seed);
        Goto(project.vector, static_cast<int>(seed));
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        // A starting drawing, made outside the capture.
        for (int i = 0; i < 4; ++i)
            RandomEdit(*this, *drawing, random);
        const Bytes original = DrawingRecord(*drawing);
        // The selection at the start of the capture belongs to the step. It is set to 22 after the
        // capture, so undo has to give back 11, and redo the 22 that was current when undo ran.
        brush->selected = 11;
        const size_t steps = Undo().GetUndoCount();
        Capture([&] {
            for (int i = 0; i < 10; ++i)
                RandomEdit(*this, *drawing, random);
        });
        const Bytes edited = DrawingRecord(*drawing);
        // Ten random edits may cancel each other out. Then no step may have been filed, and there
        // is nothing to undo; an Undo() here would replay an older step.
        if (edited == original) {
            EXPECT_EQ(Undo().GetUndoCount(), steps);
            continue;
        }
        ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
        brush->selected = 22;
        // Each replay produces the command for the next one, so repeating the round shows whether
        // something gets lost from one inverse to the next, which a single round would miss.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(Undo().Undo());
            ASSERT_EQ(DrawingRecord(*drawing), original) << "round " << round;
            EXPECT_EQ(brush->selected, 11);
            ASSERT_TRUE(Undo().Redo());
            ASSERT_EQ(DrawingRecord(*drawing), edited) << "round " << round;
            EXPECT_EQ(brush->selected, 22);
        }
    }
}

// ---------------------------------------------------------------- in place

Bytes Encoded(const std::function<void(CPersistentStore&)>& write, int version);

// Records as the undo capture does: a layer changed in place is followed.
class FollowingListener : public GR_DrawingAccess::GR_Listener {
public:
    // Following is switched on before the first event arrives, since it decides how a changed
    // layer is kept: as a delta instead of a whole snapshot.
    FollowingListener() : command(std::make_unique<DT_VectorDrawingCommand>()) { command->SetFollowLayers(true); }
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override
    {
        command->AddEvent(drawing, node, event);
    }
    // Public so that the test can move the command out once the listener is off the access. No
    // event may arrive after that, because Notify uses the pointer unchecked.
    std::unique_ptr<DT_VectorDrawingCommand> command;
};

// A layer of crossing-free segments (a grid of short strokes), one stroke
// in nine without a line, colours on some sides.
GR_Layer* DenseLayer(DrawingUndo& t, int rows, const UT_SharedPtr<GR_Color>& colour)
{
    GR_DrawingAccess& a = t.Access();
    GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 8; ++c) {
            // Each stroke spans 6 by 3 units in a square of 10 by 10, so neighbours do not touch.
            // A layer has eight strokes a row and reaches x = 76; with 6 rows it reaches y = 53.
            const double x = 10.0 * c, y = 10.0 * r;
            // The strokes numbered 4, 13, 22 and so on get type 0.
            const int type = (r * 8 + c) % 9 == 4 ? 0 : 2;
            // Columns 0, 3 and 6 get the colour on this argument, the others an empty pointer. The
            // colour passed in may itself be empty, which makes a layer without colours.
            a.Insert(et::Line({{x, y}, {x + 6, y + 3}}, type, (c % 3 == 0) ? colour : UT_SharedPtr<GR_Color>()),
                     layer);
        }
    a.EndOperations(true);
    return layer;
}

// The n-th stroke of a layer in list order.
GR_VectorStroke* StrokeAt(GR_Layer* layer, std::size_t n)
{
    // Walks the list, comparing n before it is decremented: with n = 2 two strokes are skipped and
    // the third is returned. An index past the end gives null, which the callers do not check for.
    for (GR_VectorStroke* s : layer->GetStrokes())
        if (n-- == 0)
            return s;
    return nullptr;
}

TEST_F(DrawingUndo, ALayerChangedInPlaceKeepsItsChangeOnlyAndUndoesRedoesAndStoresAsTheWholeLayerWould)
{
    // One colour object is used by several layers and cases, so the deltas also have to be right
    // when layers share a colour. The lambdas capture it by reference, so it has to outlive the
    // table.
    const UT_SharedPtr<GR_Color> shared = et::Colour(5);
    struct Case {
        const char* name;
        std::function<void(DrawingUndo&)> before;  // outside the capture
        std::function<void(DrawingUndo&)> edit;
        const char* kinds;
    } cases[] = {
        {"a stroke crossing a dense layer cuts it", [&](DrawingUndo& t) { DenseLayer(t, 6, shared); },
         [](DrawingUndo& t) {
             GR_DrawingAccess& a = t.Access();
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.Insert(et::Line({{-5, -5}, {85, 55}}, 2), t.drawing->GetTopLayer());
             a.EndOperations(true);
         },
         "modify+"},
        {"an eraser path through two layers", [&](DrawingUndo& t) {
             DenseLayer(t, 5, shared);
             DenseLayer(t, 4, shared);
         },
         [](DrawingUndo& t) {
             // The left side at x = 12 cuts the strokes of column 1, which run from 10 to 16.
             // Columns 2 and 3 lie wholly inside, and the right side at x = 38 passes through the
             // gap before column 4. Height 44 covers the rows of both layers.
             std::vector<GR_StrokeData*> eraser{new GR_StrokeData(
                 et::Line({{12, -4}, {38, -4}, {38, 44}, {12, 44}, {12, -4}}, 2))};
             t.Access().Erase(eraser);
         },
         "insert modify+ modify+"},
        {"the first, a middle and the last stroke erased", [&](DrawingUndo& t) { DenseLayer(t, 4, shared); },
         [](DrawingUndo& t) {
             GR_Layer* layer = t.drawing->GetTopLayer();
             GR_DrawingAccess& a = t.Access();
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // Each index refers to the list as it is at that call, which is why the last stroke
             // is found from the current count and not from a fixed number.
             a.Erase(StrokeAt(layer, 0));
             a.Erase(StrokeAt(layer, 13));
             a.Erase(StrokeAt(layer, layer->GetStrokeCount() - 1));
             a.EndOperations(true);
         },
         "modify+"},
        {"a fill given and a line style changed", [&](DrawingUndo& t) {
             GR_DrawingAccess& a = t.Access();
             GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             et::Square(a, layer, 0, 0, 20, shared);
             et::Square(a, layer, 30, 0, 20, shared);
             a.EndOperations(true);
         },
         [](DrawingUndo& t) {
             GR_Layer* layer = t.drawing->GetTopLayer();
             GR_DrawingAccess& a = t.Access();
             UT_SharedPtr<GR_Color> red = et::Colour(9);
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // Nothing is inserted or erased here: the delta has to restore the attributes of
             // strokes that stay in the layer.
             a.SetColor(StrokeAt(layer, 1), red, GR_VectorStroke::Left);
             a.SetLineStyle(StrokeAt(layer, 5), GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(3), 4.0f, true));
             a.EndOperations(true);
         },
         "modify+"},
        {"a square cut in two over layers sharing its colour", [&](DrawingUndo& t) {
             GR_DrawingAccess& a = t.Access();
             for (int i = 0; i < 2; ++i) {
                 GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
                 a.BeginOperations(GR_DrawingAccess::TopologicalFill);
                 et::Square(a, layer, 40.0 * i, 0, 30, shared);
                 a.EndOperations(true);
             }
         },
         [](DrawingUndo& t) {
             GR_DrawingAccess& a = t.Access();
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // The two lines go to different layers within one bracket, so one operation has to
             // yield a modify for each layer, with its own snapshot.
             a.Insert(et::Line({{-5, 15}, {75, 15}}, 2), t.drawing->GetTopLayer());
             a.Insert(et::Line({{15, -5}, {15, 35}}, 1), t.drawing->GetLayerAt(UT_NodePosition{0, 0}));
             a.EndOperations(true);
         },
         "modify+ modify+"},
        {"strokes moved to another layer", [&](DrawingUndo& t) {
             DenseLayer(t, 3, shared);
             DenseLayer(t, 2, UT_SharedPtr<GR_Color>());
         },
         [](DrawingUndo& t) {
             GR_Layer* from = t.drawing->GetLayerAt(UT_NodePosition{0, 0});
             GR_DrawingAccess& a = t.Access();
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // A move between layers changes the one left as well as the one entered. Two moves
             // still give one modify for each layer, not four events.
             a.Move(StrokeAt(from, 2), t.drawing->GetTopLayer());
             a.Move(StrokeAt(from, 9), t.drawing->GetTopLayer());
             a.EndOperations(true);
         },
         "modify+ modify+"},
        {"every stroke of a layer erased: the layer goes", [&](DrawingUndo& t) {
             DenseLayer(t, 1, shared);
             DenseLayer(t, 2, shared);
         },
         [](DrawingUndo& t) {
             GR_Layer* layer = t.drawing->GetLayerAt(UT_NodePosition{0, 0});
             GR_DrawingAccess& a = t.Access();
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // This first erase makes the layer a modified one. When the rest goes, that modify
             // has to become an erase whose snapshot holds all eight strokes, not the seven left
             // after this line.
             a.Erase(StrokeAt(layer, 3));
             a.EndOperations(true);
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // A copy of the list, because Erase takes strokes out of the list that would
             // otherwise be walked.
             std::vector<GR_VectorStroke*> all(layer->GetStrokes().begin(), layer->GetStrokes().end());
             for (GR_VectorStroke* s : all)
                 a.Erase(s);
             a.EndOperations(true);
         },
         "erase+"},
        {"a layer changed, moved over another, both then changed", [&](DrawingUndo& t) {
             DenseLayer(t, 2, shared);
             DenseLayer(t, 2, shared);
         },
         [](DrawingUndo& t) {
             GR_DrawingAccess& a = t.Access();
             GR_Layer* layer = t.drawing->GetLayerAt(UT_NodePosition{0, 0});
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.Erase(StrokeAt(layer, 4));
             a.EndOperations(true);
             // The target index 2 is the place after the last of the two layers. The layer pointer
             // is still used after the move, whereas {0, 0} then means the other layer.
             a.MoveNode(UT_NodePosition{0, 2}, UT_NodePosition{0, 0});
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // The moved layer changes a second time and the other one for the first time. Three
             // events are expected, so the moved layer's second change belongs to its first modify
             // and the last modify is the other layer's.
             a.Insert(et::Line({{-5, 2}, {85, 2}}, 2), layer);
             a.Insert(et::Line({{-5, 12}, {85, 12}}, 2), t.drawing->GetLayerAt(UT_NodePosition{0, 0}));
             a.EndOperations(true);
         },
         "modify+ move modify+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Goto(project.vector, static_cast<int>(&c - cases) + 1);
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        c.before(*this);
        const Bytes original = DrawingRecord(*drawing);

        // The same edit heard by a whole-layer recorder and a following one.
        DT_Util::UndoListener whole;
        FollowingListener following;
        Access().AddListener(&whole);
        Access().AddListener(&following);
        c.edit(*this);
        Access().RemoveListener(&following);
        Access().RemoveListener(&whole);
        std::unique_ptr<DT_VectorDrawingCommand> wholeCommand(whole.Retrieve());
        std::unique_ptr<DT_VectorDrawingCommand> command = std::move(following.command);
        // Closes the capture after the last event. The deltas, the stored form and the replay are
        // looked at only after this.
        command->EndCapture();
        ASSERT_NE(wholeCommand, nullptr);
        const Bytes edited = DrawingRecord(*drawing);
        // Guards the case itself: an edit that changed nothing would let the undo and redo checks
        // below pass without showing anything.
        ASSERT_NE(edited, original);
        EXPECT_EQ(Kinds(*command), c.kinds);
        EXPECT_EQ(Kinds(*wholeCommand), c.kinds);
        // A delta is expected exactly where a modify remains. The case that ends as a lone erase
        // must have none, since a layer that is gone is kept whole.
        bool inPlace = false;
        for (const auto& info : command->GetEvents())
            inPlace = inPlace || info.delta;
        EXPECT_EQ(inPlace, std::string(c.kinds).find("modify+") != std::string::npos);
        // Stored, the change is the record of the layer as it was.
        EXPECT_EQ(Encoded([&](CPersistentStore& s) { command->Store(s); }, 64),
                      Encoded([&](CPersistentStore& s) { wholeCommand->Store(s); }, 64));

        // Only the following command is replayed. The whole-layer one describes the same edit and
        // serves for comparison, so running it too would undo the edit twice.
        std::unique_ptr<UT_Command> step(command.release());
        for (int round = 0; round < 3; ++round) {
            std::unique_ptr<UT_Command> undone(step->Execute());
            ASSERT_NE(undone, nullptr);
            ASSERT_EQ(DrawingRecord(*drawing), original) << "round " << round;
            // The inverse becomes the step of the next round, so the three rounds form one chain
            // of commands, each made by the one before.
            step.reset(undone->Execute());
            ASSERT_NE(step, nullptr);
            ASSERT_EQ(DrawingRecord(*drawing), edited) << "round " << round;
        }
    }
}

TEST_F(DrawingUndo, ManyCapturedChangesOfADenseLayerUndoneAndRedoneStepByStep)
{
    Goto(project.vector, 12);
    drawing = MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    const UT_SharedPtr<GR_Color> shared = et::Colour(5);
    // This pointer is used through all forty captures, so the layer has to survive them. It starts
    // with 96 strokes, and the eraser, 8 by 8 units, runs only ten times.
    GR_Layer* layer = DenseLayer(*this, 12, shared);
    DenseLayer(*this, 3, shared);
    std::mt19937 random(17);
    // Entry 0 is the state before the first capture and each filed step adds one, so the list
    // holds one entry more than there are steps. Both replay loops rely on that.
    std::vector<Bytes> records{DrawingRecord(*drawing)};
    const size_t steps = Undo().GetUndoCount();
    for (int k = 0; k < 40; ++k) {
        const double x = double(random() % 70), y = double(random() % 100);
        Capture([&] {
            GR_DrawingAccess& a = Access();
            switch (k % 4) {
            case 0: {  // a brush-like layer over it
                std::vector<GR_StrokeData*> strokes{new GR_StrokeData(et::Line({{x, y}, {x + 9, y + 14}}, 2))};
                a.CreateLayerAbove(strokes, GR_Layer::Brush, nullptr);
                // The stroke data still belongs to this test after the layer has been made from
                // it, so it is deleted here.
                for (GR_StrokeData* s : strokes)
                    delete s;
                break;
            }
            case 1: {  // an eraser path
                std::vector<GR_StrokeData*> eraser{new GR_StrokeData(
                    et::Line({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}, {x, y}}, 2))};
                a.Erase(eraser);
                break;
            }
            case 2:  // a crossing line
                a.BeginOperations(GR_DrawingAccess::TopologicalFill);
                a.Insert(et::Line({{x - 20, y - 7}, {x + 25, y + 9}}, 2), layer);
                a.EndOperations(true);
                break;
            default: {  // a colour given
                UT_SharedPtr<GR_Color> colour = et::Colour(int(random() % 4));
                a.BeginOperations(GR_DrawingAccess::TopologicalFill);
                // The remainder needs a layer that still has a stroke, and it keeps the index
                // inside the list so that StrokeAt does not give null.
                a.SetColor(StrokeAt(layer, random() % layer->GetStrokeCount()), colour, GR_VectorStroke::Right);
                a.EndOperations(true);
                break;
            }
            }
        });
        // Each filed step with the record it leaves.
        if (Undo().GetUndoCount() == steps + records.size())
            records.push_back(DrawingRecord(*drawing));
        // Holds whether or not the capture filed a step. The first filed step takes the count to
        // steps + 1, the list grows to 2, and steps + 2 - 1 matches; a capture without effect
        // leaves both as they were.
        ASSERT_EQ(Undo().GetUndoCount(), steps + records.size() - 1) << "step " << k;
    }
    // Entry i is the state after step i, so undoing it has to give entry i - 1. Stopping at i > 0
    // keeps the unsigned index from wrapping below zero.
    for (size_t i = records.size() - 1; i > 0; --i) {
        ASSERT_TRUE(Undo().Undo());
        ASSERT_EQ(DrawingRecord(*drawing), records[i - 1]) << "undo to " << i - 1;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        ASSERT_TRUE(Undo().Redo());
        ASSERT_EQ(DrawingRecord(*drawing), records[i]) << "redo to " << i;
    }
}

TEST_F(DrawingUndo, UndoOfACaptureMadeInAnotherCellBringsTheCellBackFirst)
{
    Goto(project.vector, 3);
    // Kept in a pointer of its own, since the check at the end reads this drawing whichever cell
    // is current by then.
    GR_VectorDrawingObj* there = MakeDrawing();
    ASSERT_NE(there, nullptr);
    const Bytes original = DrawingRecord(*there);
    Capture([&] { AddStrokeLayer(0); });
    // Elsewhere now: another frame of the element.
    Goto(project.vector, 7);
    // Makes sure the current frame really is another one; otherwise finding frame 3 after the undo
    // would show nothing.
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 7);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 3);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetTopFrame(), 3);
    EXPECT_EQ(DrawingRecord(*there), original);
}

TEST_F(DrawingUndo, AMissingDrawingRaisesTheTypedError)
{
    std::unique_ptr<DT_VectorDrawingCommand> recorded = Record([&] { AddStrokeLayer(0); });
    ASSERT_NE(recorded, nullptr);
    // The drawing goes away (its element's drawing removed).
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.vector);
    // The event names its drawing by a key that is resolved when the command runs, so recording
    // still succeeds and only Execute finds the drawing missing. The drawing member must not be
    // used after this.
    level->DeleteDrawing(recorded->GetEvents().front().key.GetDrawingId());
    try {
        std::unique_ptr<UT_Command> inverse(recorded->Execute());
        // Reached only when Execute returns normally. The catch then pins the type and the exact
        // text of the error.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DT_VectorDrawingCommand::GetDrawingWithInfo invalid drawing");
    }
}

// ---------------------------------------------------------------- records

Bytes Encoded(const std::function<void(CPersistentStore&)>& write, int version)
{
    DB_MemFile file;
    {
        // The store is destroyed before the buffer is read, so anything it writes up to its end is
        // included. The version is set before the first write, because the layout depends on it.
        CPersistentStore store(&file, true);
        store.SetFileVersion(version);
        write(store);
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

TEST_F(DrawingUndo, TheCommandRecordAtVersions63And64)
{
    Goto(project.vector, 2);
    drawing = MakeDrawing();
    AddStrokeLayer(0);
    AS_GlobalCellIteratorObservable.SetCurrentPos(2, AS_GlobalCellIteratorObservable.GetCurrentPos().m_visIdx);
    std::unique_ptr<DT_VectorDrawingCommand> recorded =
        Record([&] { Access().EraseNodeAt(UT_NodePosition{0, 0}); });
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(Kinds(*recorded), "erase+");
    // Refers into the recorded command, which is therefore kept and not executed; the replays
    // below use the loaded copies.
    const DT_VectorDrawingCommand::Info& info = recorded->GetEvents().front();
    const AS_DopeSheetId scene = project.scene->GetDopeSheetId();
    EXPECT_EQ(info.key.GetDopeSheetId(), scene);
    EXPECT_EQ(info.key.GetCommonLevelId(), project.vector->GetCommonLevelId());

    // The record by hand: at version 64 the key ends with an int 0 and each
    // event with another; at 63 neither is there.
    auto record = [&](int version) {
        // Built field by field instead of by Store, so a change in the layout shows up even if
        // Store and Load change together.
        vt::Out bytes;
        bytes.u8(0).u8(0);                  // tool state, no selection snapshot
        bytes.u32(static_cast<uint32_t>(recorded->GetScene()));
        bytes.u32(1);                       // one event
        bytes.u32(static_cast<uint32_t>(scene)).u32(static_cast<uint32_t>(info.key.GetCommonLevelId().GetId()));
        bytes.u32(static_cast<uint32_t>(info.key.GetDrawingId().GetId())).u64(uint64_t(info.key.GetUId().Value()));
        if (version == 64)
            bytes.u32(0);
        // The same numbering that Kinds relies on.
        bytes.u32(1);                       // erase
        // A position is written as its depth followed by the indices, so {0, 0} becomes 2, 0, 0
        // and an absent one is a single 0.
        bytes.u32(2).u32(0).u32(0);         // first position {0, 0}
        bytes.u32(0);                       // no second position
        bytes.u16(1).u16(600);              // a shared memory file, first use
        bytes.u32(info.node->GetLength());
        bytes.bytes(Bytes(info.node->GetBuffer(), info.node->GetBuffer() + info.node->GetLength()));
        // The selection and the position are written by their own operators at the same version,
        // so this test fixes where they stand in the record but not their inner layout.
        bytes.bytes(Encoded([&](CPersistentStore& s) { s << info.selection; }, version));
        bytes.bytes(Encoded([&](CPersistentStore& s) { s << info.position; }, version));
        if (version == 64)
            bytes.u32(0);
        return bytes.b;
    };
    const Bytes v64 = record(64);
    EXPECT_EQ(Encoded([&](CPersistentStore& s) { recorded->Store(s); }, 64), v64);

    for (int version : {63, 64}) {
        SCOPED_TRACE(version);
        vt::Reader reader(record(version), version);
        DT_VectorDrawingCommand loaded;
        // A failed load is reported with the place in the file where reading stopped, which points
        // to the field that does not fit.
        try {
            loaded.Load(reader.store);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << " at " << reader.file.GetPos();
        }
        // Bytes left over would mean that Load skipped a field, such as the closing ints of
        // version 64.
        EXPECT_EQ(reader.file.Remaining(), 0u);
        ASSERT_EQ(Kinds(loaded), "erase+");
        EXPECT_EQ(loaded.GetEvents().front().key, info.key);
        // Written again today: the version 64 record.
        EXPECT_EQ(Encoded([&](CPersistentStore& s) { loaded.Store(s); }, 64), v64);
        // And replayed, it puts the layer back.
        const int layers = drawing->GetLayerCount();
        std::unique_ptr<UT_Command> inverse(loaded.Execute());
        EXPECT_EQ(drawing->GetLayerCount(), layers + 1);
        // Takes the layer out again, so the next version starts from the same drawing as this one
        // did.
        std::unique_ptr<UT_Command> again(inverse->Execute());
        EXPECT_EQ(drawing->GetLayerCount(), layers);
    }
}

TEST_F(DrawingUndo, StoredCommandsReadBackAsTheCommandsThatWereStored)
{
    auto storeBytes = [](const UT_Command* command) {
        // Commands are compared by their stored bytes throughout this test: whatever was loaded
        // has to store to the same bytes again.
        return Encoded([&](CPersistentStore& s) { DT_Util::StoreCommand(s, command); }, 64);
    };
    auto load = [](const Bytes& bytes) {
        vt::Reader reader(bytes, 64);
        std::unique_ptr<UT_Command> command(DT_Util::LoadCommand(reader.store));
        EXPECT_EQ(reader.file.Remaining(), 0u);
        return command;
    };
    // None.
    EXPECT_EQ(storeBytes(nullptr), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(load(storeBytes(nullptr)), nullptr);

    // One command: 1, then its record.
    std::unique_ptr<DT_VectorDrawingCommand> one = Record([&] { AddStrokeLayer(0); });
    ASSERT_NE(one, nullptr);
    const Bytes oneBytes = storeBytes(one.get());
    // The record opens with the number of commands as four bytes, lowest first.
    EXPECT_EQ(Bytes(oneBytes.begin(), oneBytes.begin() + 4), (Bytes{1, 0, 0, 0}));
    std::unique_ptr<UT_Command> oneBack = load(oneBytes);
    ASSERT_NE(dynamic_cast<DT_VectorDrawingCommand*>(oneBack.get()), nullptr);
    EXPECT_EQ(storeBytes(oneBack.get()), oneBytes);

    // A complex of three: 3, then each.
    UT_ComplexCommand three;
    // The complex takes over each released command. Every Record call uses a listener of its own,
    // so the three layers end up in three commands instead of one.
    for (int i = 0; i < 3; ++i)
        three.AddCommand(Record([&] { AddStrokeLayer(20.0 * i); }).release());
    const Bytes threeBytes = storeBytes(&three);
    EXPECT_EQ(Bytes(threeBytes.begin(), threeBytes.begin() + 4), (Bytes{3, 0, 0, 0}));
    std::unique_ptr<UT_Command> threeBack = load(threeBytes);
    auto* complex = dynamic_cast<UT_ComplexCommand*>(threeBack.get());
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(complex->GetCount(), 3u);
    EXPECT_EQ(storeBytes(threeBack.get()), threeBytes);

    // Short complexes are flattened: none reads back as no command, one part
    // as that part.
    UT_ComplexCommand empty;
    EXPECT_EQ(storeBytes(&empty), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(load(storeBytes(&empty)), nullptr);
    UT_ComplexCommand single;
    single.AddCommand(Record([&] { AddStrokeLayer(90); }).release());
    const Bytes singleBytes = storeBytes(&single);
    // A complex with one part stores exactly as that part does, so the wrapper cannot be told from
    // the bytes and does not come back on loading.
    EXPECT_EQ(singleBytes, storeBytes(single.GetCommand(0)));
    EXPECT_NE(dynamic_cast<DT_VectorDrawingCommand*>(load(singleBytes).get()), nullptr);
}

TEST_F(DrawingUndo, TheRecorderMakesOneCommandForTwoDrawingsAndNoneWhenNothingChanged)
{
    GR_VectorDrawingObj* first = drawing;
    Goto(project.vector, 5);
    GR_VectorDrawingObj* second = MakeDrawing();
    ASSERT_NE(second, nullptr);
    // Two different drawings are the point of the test: with the same one twice, the keys compared
    // below would be equal.
    ASSERT_NE(first, second);
    const Bytes firstBefore = DrawingRecord(*first);
    const Bytes secondBefore = DrawingRecord(*second);

    DT_Util::UndoListener listener;
    // A separate access on the same operations, switched between the drawings by hand, so the
    // listener hears both without the cell changing in between.
    GR_DrawingAccess a(&ops);
    a.AddListener(&listener);
    a.SetCurrentDrawing(first);
    a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.SetCurrentDrawing(second);
    a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.RemoveListener(&listener);
    std::unique_ptr<DT_VectorDrawingCommand> both(listener.Retrieve());
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetEvents().size(), 2u);
    EXPECT_NE(both->GetEvents().front().key, both->GetEvents().back().key);
    // Retrieve gives the command away, so a second call finds nothing recorded.
    EXPECT_EQ(listener.Retrieve(), nullptr);
    // The access still has the second drawing as its current one, yet both are restored: each
    // event finds its drawing by its own key.
    std::unique_ptr<UT_Command> inverse(both->Execute());
    EXPECT_EQ(DrawingRecord(*first), firstBefore);
    EXPECT_EQ(DrawingRecord(*second), secondBefore);

    DT_Util::UndoListener idle;
    a.AddListener(&idle);
    a.RemoveListener(&idle);
    EXPECT_EQ(idle.Retrieve(), nullptr);
    // The null from an idle listener can be stored directly and gives the same four zero bytes as
    // having no command at all.
    EXPECT_EQ(Encoded([&](CPersistentStore& s) { DT_Util::StoreCommand(s, idle.Retrieve()); }, 64),
              (Bytes{0, 0, 0, 0}));
}

} // namespace
