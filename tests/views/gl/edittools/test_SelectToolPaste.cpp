// The select tool's copy and paste in the editor window: what a copy writes
// and resets, a paste into an empty drawing of another element as one
// "Create Drawing" step, pastes into an existing drawing as "P&aste" steps,
// the cascade at a fixed zoom, grouped and gradient art, and page elements
// on a page level.
#include "views/gl/PaintToolSupport.h"
#include "vector/EditHelpers.h"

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
#include "edittools/manipulators/DT_SelectionManipulator.h"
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
#include <random>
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
    // Undone, the scene stores as before, the element's drawing counter included.
    UndoRoundTrip trip(*s.editor.Project());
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

namespace {

// The device centre of the top layer's strokes (their paths' box).
QPoint TopCentre(EditorFixture& editor, const GR_VectorDrawingObj& d)
{
    GR_Box2d box;
    for (const GR_VectorStroke* stroke : d.GetTopLayerNode()->GetLayer()->GetStrokes())
        box.Add(stroke->GetPath().GetBox());
    return ToDevice(editor, box.GetCenter());
}

} // namespace

TEST(SelectToolPasteWindow, PastesCascadeStartColumnsRestartAtTheLeftAndCentreAtAFixedZoom)
{
    PasteSetup s;
    // The view: the canvas widget's client area, both edges included.
    QWidget* widget = s.editor.View().GetWindowWidget();
    ASSERT_NE(widget, nullptr);
    const int R = widget->width() - 1, B = widget->height() - 1;
    const double unit = Unit(s.editor);
    // A diagonal stroke of 20 pixels centred on c, alone selected, copied.
    auto copyAt = [&](const QPoint& c) {
        GR_Layer* layer = s.Line(c - QPoint(10, 10), c + QPoint(10, 10));
        s.Tool().SetEmptySelection();
        EXPECT_TRUE(s.Selection().AddToSelection(*layer));
        return s.Copy();
    };
    struct Step {
        QPoint offset;  // from the copied art, in device pixels
        const char* what;
    };
    auto pasteAndCheck = [&](const Bytes& bytes, const QPoint& c, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            ASSERT_TRUE(s.Paste(bytes)) << step.what;
            GR_VectorDrawingObj* d = s.editor.CurrentDrawing();
            const QPoint at = TopCentre(s.editor, *d);
            EXPECT_LE((at - (c + step.offset)).manhattanLength(), 1)
                << step.what << ": at " << at.x() << "," << at.y() << ", zoom " << unit;
        }
    };

    // Three pastes into the source drawing: 1, 2 and 3 steps of 5 pixels;
    // the fourth leaves the view at the bottom and starts a column 15
    // pixels to the right.
    const QPoint c1(R / 2, B - 18);
    pasteAndCheck(copyAt(c1), c1,
                  {{{5, 5}, "first"}, {{10, 10}, "second"}, {{15, 15}, "third"}, {{20, 5}, "new column"},
                   {{25, 10}, "down the column"}});
    // Near the bottom right corner the column leaves the view too: the
    // cascade restarts at the left.
    const QPoint c2(R - 18, B - 18);
    pasteAndCheck(copyAt(c2), c2, {{{5, 5}, "first"}, {{10, 10}, "second"}, {{15, 15}, "third"},
                                   {{10, 10}, "restarted at the left"}});
    // Art whose every cascade step lies outside: centred in the view.
    const QPoint c3(R - 4, B / 2);
    pasteAndCheck(copyAt(c3), c3, {{QPoint(R / 2, B / 2) - c3, "centred"}});

    // The first paste into another drawing lands on the copied place.
    const Bytes bytes = copyAt(c1);
    s.editor.Goto(s.editor.Vector(), 1);
    ASSERT_NE(s.editor.MakeDrawing(), nullptr);
    s.editor.DrawingTools().OnSelectTool();
    pasteAndCheck(bytes, c1, {{{0, 0}, "in place"}, {{5, 5}, "then one step"}});
    // Back in the source drawing the cascade goes on where the copy left it.
    s.editor.Goto(s.editor.Vector(), 0);
    s.editor.DrawingTools().OnSelectTool();
    pasteAndCheck(bytes, c1, {{{5, 5}, "source after the copy"}});
}

TEST(SelectToolPasteWindow, AGroupPastesAsOneNewGroupAfterEveryTopLevelNodeWhollySelected)
{
    PasteSetup s;
    s.Line(QPoint(40, 40), QPoint(100, 40));
    // A group of two layers as the second top-level node.
    GR_DrawingAccess& access = Context(s.editor).GetCurrentDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    ASSERT_NE(access.CreateGroupNodeAt(UT_NodePosition{0, 1}), nullptr);
    GR_LayerNode* g0 = access.CreateLayerNodeAt(GR_Layer::Brush, UT_NodePosition{0, 1, 0});
    GR_LayerNode* g1 = access.CreateLayerNodeAt(GR_Layer::Pencil, UT_NodePosition{0, 1, 1});
    ASSERT_TRUE(g0 && g1);
    access.Insert(Stroke({ToModel(s.editor, QPoint(60, 80)), ToModel(s.editor, QPoint(120, 80))}, s.ink), g0->GetLayer());
    access.Insert(Stroke({ToModel(s.editor, QPoint(60, 120)), ToModel(s.editor, QPoint(120, 140))}, s.ink),
                  g1->GetLayer());
    access.EndOperations(true);
    s.Line(QPoint(200, 40), QPoint(260, 40));
    const UT_Node* root = s.drawing->GetConstRootnode();
    ASSERT_EQ(root->CountImmediateChildren(), 3u);

    s.Tool().SetEmptySelection();
    ASSERT_TRUE(s.Selection().AddToSelection(*UT_NodePosition{0, 1}.GetNode(root)));
    const Bytes bytes = s.Copy();
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { ASSERT_TRUE(s.Paste(bytes)); });

    root = s.drawing->GetConstRootnode();
    ASSERT_EQ(root->CountImmediateChildren(), 4u) << "one new top-level node";
    const UT_Node* group = UT_NodePosition{0, 3}.GetNode(root);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dynamic_cast<const GR_LayerNode*>(group), nullptr) << "a group, not a layer";
    ASSERT_EQ(group->CountImmediateChildren(), 2u);
    const auto* p0 = dynamic_cast<const GR_LayerNode*>(UT_NodePosition{0, 3, 0}.GetNode(root));
    const auto* p1 = dynamic_cast<const GR_LayerNode*>(UT_NodePosition{0, 3, 1}.GetNode(root));
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(p0->GetLayer()->GetType(), GR_Layer::Brush);
    EXPECT_EQ(p1->GetLayer()->GetType(), GR_Layer::Pencil);
    // The whole new group is selected, nothing else.
    std::set<const UT_Node*> primary;
    s.Selection().GetSelectedPrimaryNodes(primary);
    EXPECT_EQ(primary, std::set<const UT_Node*>{group});
    EXPECT_EQ(s.Selection().GetLayers().size(), 2u);
}

TEST(SelectToolPasteWindow, AGradientMovesWithItsStrokesAndStaysShared)
{
    PasteSetup s;
    const CM_ColorId_t ramp = AddColour(s.editor, CM_Rgba(255, 0, 0, 255), CM_Color::LinearGradient)->GetColorId();
    const GR_Point2d origin = ToModel(s.editor, QPoint(100, 100));
    const UT_SharedPtr<GR_Color> gradient =
        GR_Color::CreateWith(ramp, GR_Matrix2x3::CreateTranslate(origin - GR_Point2d(0, 0)));
    ASSERT_TRUE(gradient->IsMatrixInitialized());
    // Two zones of one layer filled with the one gradient (squares of 40
    // pixels, their lower left corners at device (60, 100) and (140, 100)).
    const double side = 40 * Unit(s.editor);
    const GR_Point2d left = ToModel(s.editor, QPoint(60, 100)), right = ToModel(s.editor, QPoint(140, 100));
    GR_DrawingAccess& access = Context(s.editor).GetCurrentDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    et::Square(access, layer, left.x, left.y, side, gradient);
    et::Square(access, layer, right.x, right.y, side, gradient);
    access.EndOperations(true);
    auto fillAt = [&](const GR_Layer* l, const QPoint& p) {
        const GR_Point2d m = ToModel(s.editor, p);
        return et::FillAt(l, m.x, m.y);
    };
    ASSERT_EQ(fillAt(layer, QPoint(80, 80)).get(), fillAt(layer, QPoint(160, 80)).get()) << "shared in the source";
    ASSERT_TRUE(fillAt(layer, QPoint(80, 80)));

    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_TRUE(s.Paste(s.Copy()));
    // One step of 5 pixels down and right.
    const GR_Layer* pasted = s.drawing->GetTopLayerNode()->GetLayer();
    ASSERT_NE(pasted, layer);
    const UT_SharedPtr<GR_Color> moved = fillAt(pasted, QPoint(85, 85));
    ASSERT_TRUE(moved && moved->IsMatrixInitialized());
    EXPECT_EQ(moved.get(), fillAt(pasted, QPoint(165, 85)).get()) << "still one shared gradient";
    EXPECT_NE(moved.get(), gradient.get());
    EXPECT_EQ(moved->GetColorID(), ramp);
    const QPoint placed = ToDevice(s.editor, moved->GetMatrix().Transform(GR_Point2d(0, 0)));
    EXPECT_LE((placed - QPoint(105, 105)).manhattanLength(), 1) << placed.x() << "," << placed.y();
    // The source keeps its placement.
    const QPoint kept = ToDevice(s.editor, fillAt(layer, QPoint(80, 80))->GetMatrix().Transform(GR_Point2d(0, 0)));
    EXPECT_LE((kept - QPoint(100, 100)).manhattanLength(), 1);
}

TEST(SelectToolPasteWindow, OnAPageLevelWithoutCurrentElementOnlyPageElementsPasteWithNewIds)
{
    PasteSetup s;
    // A stroke in the vector drawing, for a stream holding art as well.
    GR_Layer* art = s.Line(QPoint(60, 60), QPoint(140, 60));
    s.editor.Goto(s.editor.Page(), 0);
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    ASSERT_NE(cell, nullptr);
    cell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* element = page->CreatePageElement(nullptr);
    page->AddPageElement(element, true);
    AS_GlobalCellIteratorObservable.UpdateAllObserver(
        nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    s.editor.DrawingTools().OnSelectTool();
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentPageElement(), nullptr);

    // The tool's copy of the page's elements.
    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_TRUE(s.Selection().HasPageElements());
    {
        ClipStore read(s.editor, s.Copy());
        Clip::PasteContent content;
        ASSERT_TRUE(Clip::ReadStream(*read.store, content));
        EXPECT_EQ(content.elements.size(), 1u);
        EXPECT_TRUE(content.strokes.empty());
    }
    // A stream with the vector drawing's stroke and the element.
    ClipStore mixed(s.editor);
    {
        DT_DrawingSelection strokes;
        strokes.AddToSelection(*art);
        DT_SelectionManipulator m;
        Clip::ContainerMap containers;
        m.GetOriginalStrokes(strokes, containers);
        Clip::TypeMap types;
        Clip::CollectLayerTypes(*s.drawing, containers, types);
        DT_DrawingSelection::PageElementContainer elements;
        elements.insert(element, page);
        Clip::WriteStream(*mixed.store, UT_Id(), AS_DrawingKey(), {}, containers, types, {}, elements);
    }
    const Bytes bytes = mixed.Written();
    const auto vectorBefore = StoredDrawingRecord(*s.drawing);

    std::set<UT_Id> ids{element->GetID()};
    for (int i = 1; i <= 2; ++i) {
        UndoRoundTrip trip(*s.editor.Project());
        trip.Run([&] { ASSERT_TRUE(s.Paste(bytes)); });
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("P&aste"));
        ASSERT_EQ(page->GetElements().size(), size_t(1 + i));
        for (const auto& [id, e] : page->GetElements())
            ids.insert(e->GetID());
        EXPECT_EQ(ids.size(), size_t(1 + i)) << "a new id each time";
        // The pasted element is what is selected; no art went anywhere.
        EXPECT_TRUE(s.Selection().HasPageElements());
        EXPECT_EQ(s.Selection().GetPageElements().size(), 1u);
        EXPECT_FALSE(s.Selection().HasObjects());
    }
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), vectorBefore);

    // A stream of art alone has nothing to paste here: no step.
    s.editor.Goto(s.editor.Vector(), 0);
    s.editor.DrawingTools().OnSelectTool();
    s.Tool().SetEmptySelection();
    ASSERT_TRUE(s.Selection().AddToSelection(*art));
    const Bytes artOnly = s.Copy();
    s.editor.Goto(s.editor.Page(), 0);
    s.editor.DrawingTools().OnSelectTool();
    const size_t steps = s.Undo().GetUndoCount();
    EXPECT_FALSE(s.Paste(artOnly));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
}

TEST(SelectToolPasteWindow, APasteTellsThePenEditorsTheWidthOfWhatWasPasted)
{
    PasteSetup s;
    struct PenPanel : GR_PenStyleObserverInterface {
        std::vector<int> kinds;
        void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { kinds.push_back(data.kind); }
    } panel;
    struct InForce {
        CPenStyle pen;
        CPenStyle* previous = GR_GlobalPenStyleObservable().m_penInForce;
        InForce() { GR_GlobalPenStyleObservable().m_penInForce = &pen; }
        ~InForce() { GR_GlobalPenStyleObservable().m_penInForce = previous; }
    } inForce;
    inForce.pen.SetMaxSize(30);
    GR_Layer* layer =
        AddStrokes(s.editor, {Stroke({ToModel(s.editor, QPoint(60, 60)), ToModel(s.editor, QPoint(140, 60))}, s.ink,
                                     GR_LineStyle::ThickLine, 6.0f)});
    s.Tool().SetEmptySelection();
    ASSERT_TRUE(s.Selection().AddToSelection(*layer));
    const Bytes bytes = s.Copy();
    s.Tool().SetEmptySelection();
    GR_GlobalPenStyleObservable().AddObserver(&panel);
    const bool pasted = s.Paste(bytes);
    GR_GlobalPenStyleObservable().RemoveObserver(&panel);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(inForce.pen.GetMaxSize(), 6u);
    ASSERT_GE(panel.kinds.size(), 2u);
    EXPECT_EQ(panel.kinds[panel.kinds.size() - 2], int(OB_PenStyleUpdateData::SelectionPen));
    EXPECT_EQ(panel.kinds.back(), int(OB_PenStyleUpdateData::PressureToggled));
}

TEST(SelectToolPasteWindow, DamagedStreamsNeverCrashAndRefusedOnesChangeNothing)
{
    PasteSetup s;
    // Art in two layers, one of them in a colour the project then loses,
    // so that an accepted paste has a colour to recover.
    const CM_ColorId_t lost = AddColour(s.editor, CM_Rgba(0, 200, 0, 255))->GetColorId();
    s.Line(QPoint(60, 60), QPoint(140, 60));
    AddStrokes(s.editor, {Stroke({ToModel(s.editor, QPoint(60, 100)), ToModel(s.editor, QPoint(140, 130))}, lost,
                                 GR_LineStyle::ThickLine, s.width)});
    ASSERT_TRUE(s.Tool().SelectAll());
    const Bytes bytes = s.Copy();
    ScenePalette(s.editor)->RemoveColor(lost);
    auto palettes = [&] {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            s.editor.Scene()->GetPalList()->Store(store);
        }
        return Bytes(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
    };
    const auto record = StoredDrawingRecord(*s.drawing);
    const Bytes palettesBefore = palettes();
    const size_t steps = s.Undo().GetUndoCount();
    // True when the paste was accepted (and undone again).
    auto paste = [&](const Bytes& damaged, const std::string& what) {
        bool pasted = false;
        try {
            pasted = s.Paste(damaged);
        } catch (const DB_Exception&) {
            pasted = false;
        }
        EXPECT_FALSE(s.Undo().IsUndoMarkOpen()) << what;
        if (pasted) {
            EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1) << what;
            EXPECT_TRUE(s.Undo().Undo()) << what;
        } else {
            EXPECT_EQ(palettes(), palettesBefore) << what;
        }
        EXPECT_EQ(StoredDrawingRecord(*s.drawing), record) << what;
        EXPECT_EQ(s.Undo().GetUndoCount(), steps) << what;
        return pasted;
    };
    for (size_t n = 0; n < bytes.size() && !HasFailure(); ++n)
        EXPECT_FALSE(paste(bytes.substr(0, n), "cut at " + std::to_string(n)));
    std::mt19937 random(80);
    int accepted = 0;
    for (int i = 0; i < 2000 && !HasFailure(); ++i) {
        Bytes flipped = bytes;
        flipped[random() % flipped.size()] ^= char(1 + random() % 255);
        accepted += paste(flipped, "flip " + std::to_string(i)) ? 1 : 0;
    }
    EXPECT_GT(accepted, 0) << "flips inside coordinates still paste";
}
