// Undo capture of drawing edits: how the recorded changes coalesce, that
// undo gives back the drawing's record byte for byte and redo the edited one
// (random edit sequences, groups included), the tool selection coming back,
// the cell brought back before replaying, the command's record at file
// versions 63 and 64, the stream form of recorded commands, and the recorder
// of edits made outside the capture.
#include "views/DrawingEditSupport.h"

#include "vector/DrawingHelpers.h"
#include "views/util/DT_Util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

using Event = DT_VectorDrawingCommand::Event;
using Bytes = std::vector<unsigned char>;

class DrawingUndo : public DrawingEditFixture {
public:
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(Access().GetCurrentDrawing(), drawing);
    }
    // The changes made by edit, recorded by a listener on the access.
    std::unique_ptr<DT_VectorDrawingCommand> Record(const std::function<void()>& edit)
    {
        DT_Util::UndoListener listener;
        Access().AddListener(&listener);
        edit();
        Access().RemoveListener(&listener);
        return std::unique_ptr<DT_VectorDrawingCommand>(listener.Retrieve());
    }
    // The same edit as one captured undo step.
    void Capture(const std::function<void()>& edit, const char* label = "Edit")
    {
        context->BeginUndo(UT_String(label));
        edit();
        context->EndUndo();
    }
    GR_VectorDrawingObj* drawing = nullptr;
};

std::string Kinds(const DT_VectorDrawingCommand& command)
{
    static const char* names[] = {"insert", "erase", "modify", "move"};
    std::string out;
    for (const auto& info : command.GetEvents()) {
        out += out.empty() ? "" : " ";
        out += names[info.event.GetType()];
        out += info.node ? "+" : "";
    }
    return out;
}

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
             GR_Layer* layer = t.drawing->GetTopLayer();
             t.AddStrokeTo(layer, 40);
             t.AddStrokeTo(layer, 60);
         },
         "modify+"},
        {"a layer inserted then erased leaves nothing", [](DrawingUndo&) {},
         [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             t.Access().EraseNodeAt(UT_NodePosition{0, 0});
         },
         ""},
        {"a layer modified then erased is one erase with the older snapshot",
         [](DrawingUndo& t) {
             t.AddStrokeLayer(0);
             t.AddStrokeLayer(30);
         },
         [](DrawingUndo& t) {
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
             t.Access().MoveNode(UT_NodePosition{0, 0}, UT_NodePosition{0, 1});
             t.AddStrokeTo(t.drawing->GetLayerAt(UT_NodePosition{0, 0}), 50);
         },
         "move modify+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh drawing of a cell of its own.
        Goto(project.vector, static_cast<int>(&c - cases) + 1);
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        c.before(*this);
        const Bytes original = DrawingRecord(*drawing);
        std::unique_ptr<DT_VectorDrawingCommand> recorded = Record([&] { c.edit(*this); });
        const std::string kinds = recorded ? Kinds(*recorded) : "";
        EXPECT_EQ(kinds, c.kinds);
        if (!recorded || recorded->IsEmpty())
            continue;
        const Bytes edited = DrawingRecord(*drawing);
        std::unique_ptr<UT_Command> inverse(recorded->Execute());
        EXPECT_EQ(DrawingRecord(*drawing), original);
        ASSERT_NE(inverse, nullptr);
        std::unique_ptr<UT_Command> again(inverse->Execute());
        EXPECT_EQ(DrawingRecord(*drawing), edited);
    }
}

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
    EXPECT_EQ(drawing->GetTopLayer()->GetStrokeCount(), 1u);
}

TEST_F(DrawingUndo, ACaptureThatChangesNothingFilesNothingAndOneThatDoesFilesOneStep)
{
    const size_t before = Undo().GetUndoCount();
    Capture([] {});
    EXPECT_EQ(Undo().GetUndoCount(), before);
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
    GR_DrawingAccess& access = t.Access();
    std::vector<std::pair<UT_NodePosition, const UT_Node*>> nodes;
    if (drawing.GetRootnode())
        CollectNodes(drawing.GetRootnode(), UT_NodePosition{0}, nodes);
    std::vector<std::pair<UT_NodePosition, GR_Layer*>> layers;
    std::vector<UT_NodePosition> groups{UT_NodePosition{0}};
    for (const auto& [position, node] : nodes) {
        if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(node))
            layers.emplace_back(position, layerNode->GetLayer());
        else
            groups.push_back(position);
    }
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto childPositions = [&](const UT_NodePosition& group) {
        const UT_Node* g = group.Depth() == 1 ? drawing.GetRootnode() : drawing.GetNodeAt(group);
        return g ? g->CountImmediateChildren() : 0u;
    };
    const double x = static_cast<double>(random() % 200);
    switch (layers.empty() ? 0 : random() % 6) {
    case 0: {  // a new layer with a stroke, in a random group
        UT_NodePosition at = groups[pick(groups.size())];
        if (!drawing.GetRootnode())
            at = UT_NodePosition{0};
        at.Append(static_cast<unsigned>(random() % (childPositions(at) + 1)));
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
        if (layer->GetStrokes().empty())
            break;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Erase(*layer->GetStrokes().begin());
        access.EndOperations(true);
        break;
    }
    case 5: {  // a node moved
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
        std::mt19937 random(seed);
        Goto(project.vector, static_cast<int>(seed));
        drawing = MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        // A starting drawing, made outside the capture.
        for (int i = 0; i < 4; ++i)
            RandomEdit(*this, *drawing, random);
        const Bytes original = DrawingRecord(*drawing);
        brush->selected = 11;
        const size_t steps = Undo().GetUndoCount();
        Capture([&] {
            for (int i = 0; i < 10; ++i)
                RandomEdit(*this, *drawing, random);
        });
        const Bytes edited = DrawingRecord(*drawing);
        if (edited == original) {
            EXPECT_EQ(Undo().GetUndoCount(), steps);
            continue;
        }
        ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
        brush->selected = 22;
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

TEST_F(DrawingUndo, UndoOfACaptureMadeInAnotherCellBringsTheCellBackFirst)
{
    Goto(project.vector, 3);
    GR_VectorDrawingObj* there = MakeDrawing();
    ASSERT_NE(there, nullptr);
    const Bytes original = DrawingRecord(*there);
    Capture([&] { AddStrokeLayer(0); });
    // Elsewhere now: another frame of the element.
    Goto(project.vector, 7);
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
    level->DeleteDrawing(recorded->GetEvents().front().key.GetDrawingId());
    try {
        std::unique_ptr<UT_Command> inverse(recorded->Execute());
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
    const DT_VectorDrawingCommand::Info& info = recorded->GetEvents().front();
    const AS_DopeSheetId scene = project.scene->GetDopeSheetId();
    EXPECT_EQ(info.key.GetDopeSheetId(), scene);
    EXPECT_EQ(info.key.GetCommonLevelId(), project.vector->GetCommonLevelId());

    // The record by hand: at version 64 the key ends with an int 0 and each
    // event with another; at 63 neither is there.
    auto record = [&](int version) {
        vt::Out bytes;
        bytes.u8(0).u8(0);                  // tool state, no selection snapshot
        bytes.u32(static_cast<uint32_t>(recorded->GetScene()));
        bytes.u32(1);                       // one event
        bytes.u32(static_cast<uint32_t>(scene)).u32(static_cast<uint32_t>(info.key.GetCommonLevelId().GetId()));
        bytes.u32(static_cast<uint32_t>(info.key.GetDrawingId().GetId())).u64(uint64_t(info.key.GetUId().Value()));
        if (version == 64)
            bytes.u32(0);
        bytes.u32(1);                       // erase
        bytes.u32(2).u32(0).u32(0);         // first position {0, 0}
        bytes.u32(0);                       // no second position
        bytes.u16(1).u16(600);              // a shared memory file, first use
        bytes.u32(info.node->GetLength());
        bytes.bytes(Bytes(info.node->GetBuffer(), info.node->GetBuffer() + info.node->GetLength()));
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
        try {
            loaded.Load(reader.store);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << " at " << reader.file.GetPos();
        }
        EXPECT_EQ(reader.file.Remaining(), 0u);
        ASSERT_EQ(Kinds(loaded), "erase+");
        EXPECT_EQ(loaded.GetEvents().front().key, info.key);
        // Written again today: the version 64 record.
        EXPECT_EQ(Encoded([&](CPersistentStore& s) { loaded.Store(s); }, 64), v64);
        // And replayed, it puts the layer back.
        const int layers = drawing->GetLayerCount();
        std::unique_ptr<UT_Command> inverse(loaded.Execute());
        EXPECT_EQ(drawing->GetLayerCount(), layers + 1);
        std::unique_ptr<UT_Command> again(inverse->Execute());
        EXPECT_EQ(drawing->GetLayerCount(), layers);
    }
}

TEST_F(DrawingUndo, StoredCommandsReadBackAsTheCommandsThatWereStored)
{
    auto storeBytes = [](const UT_Command* command) {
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
    EXPECT_EQ(Bytes(oneBytes.begin(), oneBytes.begin() + 4), (Bytes{1, 0, 0, 0}));
    std::unique_ptr<UT_Command> oneBack = load(oneBytes);
    ASSERT_NE(dynamic_cast<DT_VectorDrawingCommand*>(oneBack.get()), nullptr);
    EXPECT_EQ(storeBytes(oneBack.get()), oneBytes);

    // A complex of three: 3, then each.
    UT_ComplexCommand three;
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
    EXPECT_EQ(singleBytes, storeBytes(single.GetCommand(0)));
    EXPECT_NE(dynamic_cast<DT_VectorDrawingCommand*>(load(singleBytes).get()), nullptr);
}

TEST_F(DrawingUndo, TheRecorderMakesOneCommandForTwoDrawingsAndNoneWhenNothingChanged)
{
    GR_VectorDrawingObj* first = drawing;
    Goto(project.vector, 5);
    GR_VectorDrawingObj* second = MakeDrawing();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    const Bytes firstBefore = DrawingRecord(*first);
    const Bytes secondBefore = DrawingRecord(*second);

    DT_Util::UndoListener listener;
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
    EXPECT_EQ(listener.Retrieve(), nullptr);
    std::unique_ptr<UT_Command> inverse(both->Execute());
    EXPECT_EQ(DrawingRecord(*first), firstBefore);
    EXPECT_EQ(DrawingRecord(*second), secondBefore);

    DT_Util::UndoListener idle;
    a.AddListener(&idle);
    a.RemoveListener(&idle);
    EXPECT_EQ(idle.Retrieve(), nullptr);
    EXPECT_EQ(Encoded([&](CPersistentStore& s) { DT_Util::StoreCommand(s, idle.Retrieve()); }, 64),
              (Bytes{0, 0, 0, 0}));
}

} // namespace
