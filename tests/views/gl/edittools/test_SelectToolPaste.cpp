// The select tool's copy and paste in the editor window: what a copy writes
// and resets, a paste into an empty drawing of another element as one
// "Create Drawing" step, pastes into an existing drawing as "P&aste" steps,
// the cascade at a fixed zoom, grouped and gradient art, and page elements
// on a page level.
#include "views/gl/PaintToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/select/DT_SelectTool.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_Color.h"
#include "vector/pages/GR_PageObj.h"
#include "views/canvas/CCanvasView.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace painttest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using Clip = DT_SelectToolClipboard;
using Bytes = std::string;

// The manager's store for the clipboard: the scene's palettes as colour
// context, over the bytes given (empty for writing).
struct ClipStore {
    ClipStore(EditorFixture& editor, const Bytes& bytes = Bytes())
    {
        if (!bytes.empty()) {
            file.Write(bytes.data(), bytes.size());
            file.Reset();
        }
        store = std::make_unique<CPersistentStore>(&file, true);
        store->SetColorContext(editor.Scene()->GetPalList(), editor.Scene()->GetDopeSheetId());
    }
    Bytes Written()
    {
        store.reset();
        return Bytes(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
    }
    DB_MemFile file;
    std::unique_ptr<CPersistentStore> store;
};

struct PasteSetup {
    PasteSetup() : editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        width = float(2.0 * Unit(editor));
        editor.DrawingTools().OnSelectTool();
    }
    DT_SelectTool& Tool() { return dynamic_cast<DT_SelectTool&>(*editor.DrawingTools().GetDrawingTool()); }
    DT_DrawingSelection& Selection() { return *Tool().GetSelection(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }

    // A straight stroke across the device points, in a new layer.
    GR_Layer* Line(const QPoint& from, const QPoint& to, GR_Layer::LayerType type = GR_Layer::General)
    {
        return AddStrokes(editor, {Stroke({ToModel(editor, from), ToModel(editor, to)}, ink, GR_LineStyle::ThickLine,
                                          width)},
                          type);
    }
    Bytes Copy()
    {
        ClipStore clip(editor);
        Tool().SerializeToStore(*clip.store);
        return clip.Written();
    }
    bool Paste(const Bytes& bytes)
    {
        ClipStore clip(editor, bytes);
        return Tool().AddFromStore(*clip.store);
    }
    // A second vector element, its cell at frame 0 current (no drawing yet).
    AS_DopeSheetLevelObj* OtherElement()
    {
        if (!other) {
            CDopeSheetObj* scene = editor.Scene();
            other = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), scene->GetNextLevelId());
            scene->AddLevel(other, false);
            AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        }
        editor.Goto(other, 0);
        return other;
    }

    const bool rows = (DT_AddSelectToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    AS_DopeSheetLevelObj* other = nullptr;
    CM_ColorId_t ink;
    float width = 1.0f;
};

// Each layer's stroke records (the bytes of their stroke data), bottom to top.
std::vector<std::vector<Bytes>> LayerRecords(const GR_VectorDrawingObj& d)
{
    std::vector<std::vector<Bytes>> out;
    for (const GR_LayerNode* n = d.GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        std::vector<Bytes> layer;
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            GR_StrokeData data;
            s->GetStrokeData(data);
            DB_MemFile file;
            {
                CPersistentStore store(&file, true);
                data.Store(store, true);
            }
            layer.emplace_back(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
        }
        std::sort(layer.begin(), layer.end());
        out.push_back(layer);
    }
    return out;
}

} // namespace

TEST(SelectToolPasteWindow, ACopyWritesTheSelectionAndRestartsTheCascade)
{
    PasteSetup s;
    s.Line(QPoint(60, 60), QPoint(140, 60));
    s.Line(QPoint(60, 100), QPoint(140, 130), GR_Layer::Pencil);
    ASSERT_TRUE(s.Tool().SelectAll());
    DT_VectorToolContext& context = Context(s.editor);
    // Offsets left by earlier pastes elsewhere go with a copy.
    const AS_DrawingKey elsewhere(AS_DopeSheetId(7), AS_CommonLevelId(8), DopeSheetDrawingId(99), UT_Id(-1));
    context.SetPasteOffsetMap(elsewhere, {GR_Vector2d(1, 2), GR_Vector2d(3, 4)});
    const auto before = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();

    const Bytes bytes = s.Copy();
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), before) << "copying changes nothing";
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(s.Tool().SelectionExist()) << "the selection stays";
    DT_VectorToolContext::PasteOffsets pair;
    EXPECT_FALSE(context.GetPasteInfo(elsewhere, pair));
    ASSERT_TRUE(context.GetPasteInfo(context.GetCurrentDrawingId(), pair));
    EXPECT_EQ(pair.first, GR_Vector2d(0, 0));
    EXPECT_EQ(pair.second, GR_Vector2d(0, 0));
    ASSERT_TRUE(context.IsPasteIDSet());

    ClipStore read(s.editor, bytes);
    Clip::PasteContent content;
    ASSERT_TRUE(Clip::ReadStream(*read.store, content));
    EXPECT_EQ(content.pasteId, context.GetPasteID());
    EXPECT_EQ(content.source, context.GetCurrentDrawingId());
    ASSERT_EQ(content.colors.size(), 1u);
    EXPECT_EQ(content.colors.begin()->first, s.ink);
    ASSERT_EQ(content.strokes.size(), 2u);
    // Two top-level nodes, renumbered from 0.
    EXPECT_EQ(content.strokes.begin()->first, (UT_NodePosition{0, 0}));
    EXPECT_EQ(content.types.at(UT_NodePosition{0, 1}), GR_Layer::Pencil);
    EXPECT_TRUE(content.texts.empty());
    EXPECT_TRUE(content.elements.empty());

    // Nothing selected: an empty stroke section.
    s.Tool().SetEmptySelection();
    ClipStore empty(s.editor, s.Copy());
    Clip::PasteContent none;
    ASSERT_TRUE(Clip::ReadStream(*empty.store, none));
    EXPECT_TRUE(none.IsEmpty());
    // Nothing at all to paste: false, no step.
    EXPECT_FALSE(s.Paste(s.Copy()));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
}

TEST(SelectToolPasteWindow, PastingIntoAnEmptyCellOfAnotherElementGivesBackTheArtInPlace)
{
    PasteSetup s;
    s.Line(QPoint(60, 60), QPoint(140, 60));
    s.Line(QPoint(60, 100), QPoint(140, 130), GR_Layer::Pencil);
    const auto source = LayerRecords(*s.drawing);
    ASSERT_TRUE(s.Tool().SelectAll());
    const Bytes bytes = s.Copy();

    // The other element has a drawing later on; its empty cell at frame 3
    // is pasted into.
    AS_DopeSheetLevelObj* other = s.OtherElement();
    s.editor.Goto(other, 6);
    ASSERT_NE(s.editor.MakeDrawing(), nullptr);
    s.editor.Goto(other, 3);
    ASSERT_EQ(s.editor.CurrentDrawing(), nullptr);
    // The element's next drawing id may only advance.
    AS_CommonDrawingLevel* common = dynamic_cast<AS_DrawingLevelObj*>(other)->GetCommon();
    UndoRoundTrip trip(*s.editor.Project(),
                       {{"next drawing id", [common] { return static_cast<long long>(common->GetNextDrawingId()); },
                         [common](long long v) { common->SetNextDrawingId(static_cast<int32_t>(v)); }}});
    const auto result = trip.Run([&] { ASSERT_TRUE(s.Paste(bytes)); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Create Drawing"));
    // Undo removed the drawing and redo made it again: look it up anew.
    GR_VectorDrawingObj* made = s.editor.CurrentDrawing();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(LayerRecords(*made), source) << "the same art at the same place";
    // What was pasted is selected.
    s.editor.DrawingTools().OnSelectTool();
    ASSERT_TRUE(s.Tool().SelectionExist());
    EXPECT_EQ(s.Selection().GetLayers().size(), 2u);
}

TEST(SelectToolPasteWindow, PastingIntoAnExistingDrawingIsOnePasteStepAboveEverything)
{
    PasteSetup s;
    GR_Layer* a = s.Line(QPoint(60, 60), QPoint(140, 60));
    s.Line(QPoint(60, 150), QPoint(140, 150));
    s.Tool().SetEmptySelection();
    ASSERT_TRUE(s.Selection().AddToSelection(*a));
    const Bytes bytes = s.Copy();
    const int layers = s.drawing->GetLayerCount();

    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] { ASSERT_TRUE(s.Paste(bytes)); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("P&aste"));
    ASSERT_EQ(s.drawing->GetLayerCount(), layers + 1);
    // The copy went on top, one 5-pixel step down and right of the source.
    const GR_Layer* top = s.drawing->GetTopLayerNode()->GetLayer();
    ASSERT_EQ(top->GetStrokes().size(), 1u);
    const GR_VectorStroke* pasted = *top->GetStrokes().begin();
    const QPoint from = ToDevice(s.editor, pasted->GetPath().GetFromPoint());
    EXPECT_LE((from - QPoint(65, 65)).manhattanLength(), 1) << from.x() << "," << from.y();
    EXPECT_EQ(s.Selection().GetLayers().size(), 1u);
    EXPECT_TRUE(s.Selection().FindLayer(*top) != s.Selection().GetLayers().end());

    // Another tool's stream and a damaged one change nothing.
    const auto before = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();
    ClipStore other(s.editor);
    *other.store << UT_Id() << UT_String("DT_CutterTool") << uint32_t(0);
    EXPECT_FALSE(s.Paste(other.Written()));
    EXPECT_THROW(s.Paste(bytes.substr(0, bytes.size() - 3)), DB_Exception);
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), before);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_FALSE(s.Undo().IsUndoMarkOpen());
}
