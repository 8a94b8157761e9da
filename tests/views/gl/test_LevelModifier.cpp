// Drawings dropped onto a cell in merge mode (write mode 4), through the
// document's drop of a drawing sequence and the cells payload of the sheet
// commands: into an empty cell the cell and the art are made and one undo
// removes the cell; into an existing drawing the dropped layers land above,
// grouped and moved by the drop offset, and undo gives the stored record
// back; a page adds copies of its elements; a vector drawing dropped on a
// page cell goes into the current element's drawing.
#include "views/gl/PaintToolSupport.h"
#include "views/gl/TextToolSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/merge/DT_DSLevelModifier.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace painttest;

namespace {

// Runs during static initialisation, before any main body can construct the application object. Qt
// wants the context sharing attribute set before that point; the bool merely gives the initialiser
// something to initialise.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using Segment = std::pair<GR_Point2d, GR_Point2d>;

// One pair per stroke, in the layer's stroke order, holding the first and last point of its path.
// A change that bends a path between unchanged ends does not show in a comparison of two results.
std::vector<Segment> SegmentsOf(const GR_Layer& layer)
{
    std::vector<Segment> out;
    for (const GR_VectorStroke* s : layer.GetStrokes())
        out.emplace_back(s->GetPath().GetFromPoint(), s->GetPath().GetToPoint());
    return out;
}

// An object's stored record.
std::vector<unsigned char> ObjectBytes(const CPersistentObjBase& object)
{
    DB_MemFile file;
    {
        // The inner scope destroys the store before the file's buffer is read below, so the bytes
        // are taken with no writer left on the file.
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // After a failure the caller still gets whatever was written.
        EXPECT_TRUE(store.StoreObject(&object));
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

GR_Box2d Box(const GR_Point2d& lo, const GR_Point2d& hi)
{
    GR_Box2d box;
    box.SetPoints(lo, hi);
    return box;
}

// An absolute distance in drawing units: it forgives the rounding of a transform, but not a
// visible shift.
bool Near(const GR_Point2d& a, const GR_Point2d& b) { return a.GetDistance(b) < 1e-9; }

// The scene shared by the drop tests: a vector level holding the drawing to be dropped, an empty
// page level that the page test fills itself, and the editor's own levels as targets. The raw
// pointers are not deleted here. A test normally takes a Payload from one level and passes it to
// Drop for another.
struct MergeSetup {
    MergeSetup() : editor(EditorFixture::Backend::Painter)
    {
        CDopeSheetObj* scene = editor.Scene();
        source = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Source"), scene->GetNextLevelId());
        scene->AddLevel(source, false);
        sourcePage = AS_PageLevelObj::BuildLevel(UT_String("Source page"), scene->GetNextLevelId());
        scene->AddLevel(sourcePage, false);
        // ink has no default value, so it has to be set before the strokes below use it.
        ink = AddColour(editor, CM_Rgba(10, 20, 30, 255))->GetColorId();

        // The dropped drawing: two layers (a general and a brush one) and a text.
        editor.Goto(source, 0);
        // Goto comes first so that the drawing lands in the source level at frame 0, the cell
        // Payload takes later. The strokes and the text then go into this drawing.
        dropped = editor.MakeDrawing();
        AddStrokes(editor, {Stroke({GR_Point2d(0, 0), GR_Point2d(40, 0)}, ink)});
        AddStrokes(editor, {Stroke({GR_Point2d(0, 30), GR_Point2d(40, 30)}, ink)}, GR_Layer::Brush);
        EXPECT_TRUE(dropped->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("words", 5, 60)));
    }
    // Selections and drops address a level by its column in the composition order, not by its id.
    // The column is looked up on every call, so levels added in between cannot leave a stale
    // index.
    AS_COVisIdx ColumnOf(AS_DopeSheetLevelObj* level) const
    {
        return editor.Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup,
                                                                               level->GetLevelId());
    }
    // The cell of from at frame 0 as the exposure sheet drags it (taking
    // it marks the source's drawing as stored).
    std::unique_ptr<DD_CellItrDragAdapter> Payload(AS_DopeSheetLevelObj* from)
    {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_COVisIdxCol columns{ColumnOf(from)};
        // First and last frame are both 0, so with the single column the selection is exactly one
        // cell.
        it.SetSelection(columns, 0, 0);
        return std::make_unique<DD_CellItrDragAdapter>(it, DD_DragMode());
    }
    // Drops the payload onto into at frame, merging; the drop's undo goes
    // onto the undo manager as one step.
    void Drop(DD_CellItrDragAdapter& payload, AS_DopeSheetLevelObj* into, int frame, GR_Vector2d offset)
    {
        // The drop call below has no parameter for an offset, so it is left on the target level
        // beforehand. into has to be a drawing level for the cast to give an object.
        dynamic_cast<AS_DrawingLevelObj*>(into)->SetDropOffset(AS_DropOffset{offset.x, offset.y});
        DD_DropMode mode(DD_DropMode::kMerge);
        // With copy set the source cell keeps its drawing; the tests check this by counting the
        // source's layers or elements after the drop.
        mode.SetCopy(true);
        mode.SetDrawingTiming(true);
        mode.SetDrawingMode(2);
        UT_Command* undo = payload.DropToDopsheetObject(editor.Project(), *editor.Scene(),
                                                        *editor.Scene()->GetSPCompositionOrder(), mode, false,
                                                        ColumnOf(into), frame, false);
        // A fatal failure here leaves Drop but not the test that called it, which runs on to its
        // own checks.
        ASSERT_NE(undo, nullptr);
        // The drop returns a raw command and the caller takes it over. Wrapping it hands it to the
        // undo manager, under the label that the drawing test reads back.
        Undo().AddUndo(std::unique_ptr<UT_Command>(undo), UT_String("Merge"));
    }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    DT_DrawingToolManager& Tools() { return editor.DrawingTools(); }
    // Gives null for a level that is not a drawing level.
    AS_DrawingLevelObj* Level(AS_DopeSheetLevelObj* level) { return dynamic_cast<AS_DrawingLevelObj*>(level); }

    EditorFixture editor;
    AS_DopeSheetLevelObj* source = nullptr;
    AS_DopeSheetLevelObj* sourcePage = nullptr;
    GR_VectorDrawingObj* dropped = nullptr;
    CM_ColorId_t ink;
};

// Compares addresses: the document's abstract hook must be this very modifier object, with no
// fixture built to set it up.
TEST(LevelModifier, IsTheDocumentsModifierFromLoad)
{
    EXPECT_EQ(AS_DSLevelModifierAbstract::_instance, &DT_DSLevelModifier::Instance());
}

TEST(LevelModifier, IntoAnEmptyCellTheCellAndTheArtAreMadeAndOneUndoRemovesTheCell)
{
    MergeSetup s;
    AS_DrawingLevelObj* target = s.Level(s.editor.Vector());
    // Frame 3 must start empty; otherwise the drop would take the path of merging into existing
    // art.
    ASSERT_EQ(target->GetDrawing(3u), nullptr);
    // Counted on the level's common part as well as through the cell, since an undo could clear
    // the cell and still leave its drawing behind.
    const size_t drawings = target->GetCommon()->GetDrawingCount();
    std::unique_ptr<DD_CellItrDragAdapter> payload = s.Payload(s.source);
    // Read after the payload is made, so that only the drop counts. Drop itself adds one step, so
    // steps + 1 also shows that the merge pushed none of its own.
    const size_t steps = s.Undo().GetUndoCount();
    s.Drop(*payload, s.editor.Vector(), 3, GR_Vector2d(7, -4));
    ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
    AS_DopeSheetDrawingObj* cell = target->GetDrawing(3u);
    ASSERT_NE(cell, nullptr);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    ASSERT_NE(drawing, nullptr);
    // The two layers, grouped into one top-level node, and the text.
    EXPECT_EQ(drawing->GetLayerCount(), 2);
    // Two layers but one immediate child of the root: both sit inside a group.
    EXPECT_EQ(drawing->GetRootnode()->CountImmediateChildren(), 1u);
    EXPECT_EQ(drawing->GetTextLayerCount(), 1);
    const std::vector<unsigned char> made = StoredDrawingRecord(*drawing);
    EXPECT_EQ(target->GetCommon()->GetDrawingCount(), drawings + 1);

    // One undo: the cell and its drawing are gone.
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(target->GetDrawing(3u), nullptr);
    EXPECT_EQ(target->GetCommon()->GetDrawingCount(), drawings);
    // Redo makes them again, art and all.
    ASSERT_TRUE(s.Undo().Redo());
    // Looked up afresh, because undo took away the cell and the drawing that the earlier pointers
    // referred to.
    cell = target->GetDrawing(3u);
    ASSERT_NE(cell, nullptr);
    drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    ASSERT_NE(drawing, nullptr);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two long byte vectors.
    EXPECT_TRUE(StoredDrawingRecord(*drawing) == made);
}

TEST(LevelModifier, IntoADrawingTheLayersLandAboveGroupedAndMovedAndUndoGivesTheRecordBack)
{
    MergeSetup s;
    // The fixture leaves the editor on the source level, so the target cell has to be selected
    // before MakeDrawing.
    s.editor.Goto(s.editor.Vector(), 0);
    GR_VectorDrawingObj* target = s.editor.MakeDrawing();
    GR_Layer* own = AddStrokes(s.editor, {Stroke({GR_Point2d(-50, -50), GR_Point2d(-10, -50)}, s.ink)});
    ASSERT_TRUE(target->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("own", -40, -80)));
    const std::vector<Segment> ownSegments = SegmentsOf(*own);
    const std::vector<unsigned char> record = StoredDrawingRecord(*target);
    const GR_Vector2d offset(12.5, -3.0);
    // Taken before the drop, as the unshifted transform from which the expected one is computed.
    const GR_Matrix2x3 droppedText = s.dropped->GetTextLayerAt(0)->getTransform();
    std::unique_ptr<DD_CellItrDragAdapter> payload = s.Payload(s.source);

    s.Drop(*payload, s.editor.Vector(), 0, offset);
    ASSERT_EQ(s.Undo().GetUndoLabel().ToQString(), QStringLiteral("Merge"));
    // The target's own layer stays at the bottom, the dropped ones form one
    // group above it, in their order and types, moved by the offset.
    ASSERT_EQ(target->GetLayerCount(), 3);
    UT_Node* root = target->GetRootnode();
    ASSERT_EQ(root->CountImmediateChildren(), 2u);
    // GetLayerAt counts layers through the groups: 0 is the target's own layer, 1 and 2 are the
    // two inside the group, although the root has just two children.
    EXPECT_EQ(target->GetLayerAt(0u), own);
    EXPECT_TRUE(SegmentsOf(*own) == ownSegments);
    UT_Node* group = root->GetChildAt(1);
    ASSERT_EQ(group->CountImmediateChildren(), 2u);
    const GR_Layer* first = target->GetLayerAt(1u);
    const GR_Layer* second = target->GetLayerAt(2u);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetType(), GR_Layer::General);
    EXPECT_EQ(second->GetType(), GR_Layer::Brush);
    const std::vector<Segment> a = SegmentsOf(*first), b = SegmentsOf(*second);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The offset is added to both ends: (0, 0) to (40, 0) becomes (12.5, -3) to (52.5, -3). The
    // brush stroke at y = 30 ends up at 30 - 3 = 27.
    EXPECT_TRUE(Near(a[0].first, GR_Point2d(12.5, -3.0)) && Near(a[0].second, GR_Point2d(52.5, -3.0)));
    EXPECT_TRUE(Near(b[0].first, GR_Point2d(12.5, 27.0)) && Near(b[0].second, GR_Point2d(52.5, 27.0)));
    // The text after the target's own, moved by the offset too.
    ASSERT_EQ(target->GetTextLayerCount(), 2);
    EXPECT_EQ(text_test::TextAt(*target, 0), QStringLiteral("own"));
    EXPECT_EQ(text_test::TextAt(*target, 1), QStringLiteral("words"));
    // The offset is multiplied on the right of the text's own transform, the same order as for the
    // page elements in the next test. The comparison is exact.
    EXPECT_TRUE(target->GetTextLayerAt(1)->getTransform() == droppedText * GR_Matrix2x3::CreateTranslate(offset));
    // The dropped drawing is only copied.
    EXPECT_EQ(s.dropped->GetLayerCount(), 2);

    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*target) == record);
    // Redoes the merge and keeps its record, so that the second undo runs on art made by redo and
    // not by the drop.
    const std::vector<unsigned char> merged = [&] {
        EXPECT_TRUE(s.Undo().Redo());
        return StoredDrawingRecord(*target);
    }();
    EXPECT_EQ(target->GetLayerCount(), 3);
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*target) == record);
    // Guards the comparisons above: if the merge left the record unchanged, they would pass
    // without undo doing anything.
    EXPECT_FALSE(merged == record);
}

TEST(LevelModifier, APageOnAPageCellAddsCopiesOfItsElementsWithNewIds)
{
    MergeSetup s;
    // The dropped page: two elements.
    s.editor.Goto(s.sourcePage, 0);
    // Built after Goto, so that it starts from the cell just selected. The cell is made first and
    // its art second; the page can be fetched only after both.
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* sourceCell = it.CreateDrawing(nullptr);
    ASSERT_NE(sourceCell, nullptr);
    sourceCell->CreateDrawing();
    auto* sourcePage = dynamic_cast<GR_PageObj*>(sourceCell->GetDrawingObj());
    ASSERT_NE(sourcePage, nullptr);
    std::vector<UT_Id> sourceIds;
    for (int i = 0; i < 2; ++i) {
        GR_PageElementObj* element = sourcePage->CreatePageElement(nullptr);
        // The boxes are (10, 10) to (60, 50) and (110, 10) to (160, 50), so the two elements have
        // different places and their copies can be told apart.
        element->SetBBox(Box(GR_Point2d(10 + 100 * i, 10), GR_Point2d(60 + 100 * i, 50)));
        sourcePage->AddPageElement(element, false);
        sourceIds.push_back(element->GetID());
    }
    // The target page: one element of its own.
    s.editor.Goto(s.editor.Page(), 0);
    AS_CellIterator at(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* targetCell = at.CreateDrawing(nullptr);
    ASSERT_NE(targetCell, nullptr);
    targetCell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(targetCell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* own = page->CreatePageElement(nullptr);
    own->SetBBox(Box(GR_Point2d(-80, -80), GR_Point2d(-40, -40)));
    page->AddPageElement(own, false);
    s.editor.Goto(s.editor.Page(), 0);
    std::unique_ptr<DD_CellItrDragAdapter> payload = s.Payload(s.sourcePage);

    // Pages are merged only while the drawing tools are the current ones
    // (window focus changes from earlier windows can hand over to the twin).
    s.Tools().SetCurrentToolManager(true);
    VZSAppCommandInterface* app = VZSAppCommandInterface::_instance;
    ASSERT_NE(app, nullptr);
    // Checked ahead of the drop, so that a wrong tool manager is reported here and not as a
    // puzzling element count later.
    ASSERT_EQ(dynamic_cast<DT_DrawingToolManager*>(app->GetCurrentToolManager()), &s.Tools());
    ASSERT_NE(dynamic_cast<GR_PageObj*>(sourceCell->GetDrawingObj()), nullptr);
    const std::vector<unsigned char> before = ObjectBytes(*page);
    s.Drop(*payload, s.editor.Page(), 0, GR_Vector2d(5, 6));
    ASSERT_EQ(page->GetElements().size(), 3u) << "undo steps: " << s.Undo().GetUndoCount();
    EXPECT_NE(page->GetPageElementByID(own->GetID()), nullptr);
    for (const auto& [id, element] : page->GetElements()) {
        if (element == own)
            continue;
        // The map's key is the element's id, and a copy must not reuse the id of either source
        // element.
        EXPECT_TRUE(std::find(sourceIds.begin(), sourceIds.end(), id) == sourceIds.end());
        EXPECT_EQ(element->GetOwner(), page);
    }
    // Each copy sits where its source was, moved by the offset.
    std::multiset<std::pair<double, double>> places, want;
    // The copies have new ids, so their order in the map says nothing about the order of the
    // sources. Multisets compare the places regardless of order and still count duplicates.
    for (const auto& [id, element] : page->GetElements())
        if (element != own)
            places.insert({element->GetTransformation().e, element->GetTransformation().f});
    const GR_Matrix2x3 shift = GR_Matrix2x3::CreateTranslate(GR_Vector2d(5, 6));
    for (const UT_Id& id : sourceIds) {
        // The source's transform followed by the shift (5, 6). Just the translation parts e and f
        // are compared, so a change of scale or rotation would go unnoticed here.
        const GR_Matrix2x3 m = sourcePage->GetPageElementByID(id)->GetTransformation() * shift;
        want.insert({m.e, m.f});
    }
    EXPECT_EQ(places, want);
    EXPECT_EQ(sourcePage->GetElements().size(), 2u);
    const std::vector<unsigned char> after = ObjectBytes(*page);

    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(page->GetElements().size(), 1u);
    EXPECT_TRUE(ObjectBytes(*page) == before);
    ASSERT_TRUE(s.Undo().Redo());
    EXPECT_EQ(page->GetElements().size(), 3u);
    EXPECT_TRUE(ObjectBytes(*page) == after);
}

TEST(LevelModifier, AVectorDrawingOnAPageCellGoesIntoTheCurrentElementsDrawing)
{
    MergeSetup s;
    s.editor.Goto(s.editor.Page(), 0);
    AS_CellIterator at(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = at.CreateDrawing(nullptr);
    ASSERT_NE(cell, nullptr);
    cell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* left = page->CreatePageElement(nullptr);
    left->SetBBox(Box(GR_Point2d(0, 0), GR_Point2d(100, 100)));
    page->AddPageElement(left, false);
    GR_PageElementObj* right = page->CreatePageElement(nullptr);
    right->SetBBox(Box(GR_Point2d(200, 0), GR_Point2d(300, 100)));
    page->AddPageElement(right, false);
    // Made current explicitly, so the test does not depend on which element adding them leaves
    // current.
    ASSERT_TRUE(page->SetCurrentPageElement(right));
    s.editor.Goto(s.editor.Page(), 0);
    std::unique_ptr<DD_CellItrDragAdapter> payload = s.Payload(s.source);

    s.Drop(*payload, s.editor.Page(), 0, GR_Vector2d(1, 2));
    // The dropped strokes span x 0 to 40 and y 0 to 30, numbers that fall in the left element's
    // box. They still go to the right one: being current decides, not position.
    EXPECT_EQ(left->GetContent()->GetLayerCount(), 0);
    EXPECT_EQ(right->GetContent()->GetLayerCount(), 2);
    EXPECT_EQ(right->GetContent()->GetTextLayerCount(), 1);
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(right->GetContent()->GetLayerCount(), 0);
}

TEST(LevelModifier, WithoutAPlaceToMergeNothingIsAdded)
{
    MergeSetup s;
    // A page cell without a current element takes no vector drawing.
    s.editor.Goto(s.editor.Page(), 0);
    AS_CellIterator at(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = at.CreateDrawing(nullptr);
    ASSERT_NE(cell, nullptr);
    cell->CreateDrawing();
    // MergeIn is called directly here, without the drop around it. It records its undo steps in
    // this command, so an empty command means that nothing was recorded.
    UT_ComplexCommand command;
    DT_DSLevelModifier& modifier = DT_DSLevelModifier::Instance();
    DD_DropMode mode(DD_DropMode::kMerge);
    // The cast picks the overload for page levels at compile time. The page was just created and
    // has no elements, hence no current one to receive the drawing.
    modifier.MergeIn(dynamic_cast<AS_PageLevelObj*>(s.editor.Page()), s.dropped,
                     s.editor.Project()->GetMainPaletteList(), s.editor.Project(),
                     *s.editor.Scene()->GetSPCompositionOrder(), s.editor.Scene()->GetDopeSheetId(), mode,
                     AS_DropOffset{0, 0}, 0, &command);
    EXPECT_TRUE(command.IsEmpty());
    // Another element kind: nothing.
    modifier.MergeIn(static_cast<AS_DopeSheetLevelObj*>(s.editor.Vector()), s.dropped, nullptr, s.editor.Project(),
                     *s.editor.Scene()->GetSPCompositionOrder(), s.editor.Scene()->GetDopeSheetId(), mode,
                     AS_DropOffset{0, 0}, 0, &command);
    // The same command served both calls, so it must still be empty after the second.
    EXPECT_TRUE(command.IsEmpty());
    // The vector level's cell was never filled in this test, so a drawing at frame 0 could only
    // come from the call above.
    EXPECT_EQ(s.Level(s.editor.Vector())->GetDrawing(0u), nullptr);
}

} // namespace
