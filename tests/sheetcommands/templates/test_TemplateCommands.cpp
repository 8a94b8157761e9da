// The template commands: import-and-merge places a template from the view
// (the origin in view, the place remembered per template, frame and page
// element, the centre of the current page element) and merges it as one
// undo step; a new template from the selection takes the strokes or page
// elements centred on the view into a catalog under a unique, valid name,
// or refuses with nothing changed.
#include "sheetcommands/CellTestSupport.h"
#include "sheetcommands/templates/TemplateLibraryDouble.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/selection/DT_Selection.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/templates/DC_TemplateCommands.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Clip = DT_SelectToolClipboard;

// Compares each component on its own with an absolute tolerance of 1e-6.
bool Near(const GR_Vector2d& a, double x, double y) { return std::abs(a.x - x) < 1e-6 && std::abs(a.y - y) < 1e-6; }

// A merge that puts one stroke of the dropped art, moved by the drop
// offset, into the element's drawing at the frame; its undo puts the art
// back as it was.
class MovingMerge : public AS_DSLevelModifierAbstract {
public:
    // Installs itself as the global merge for its lifetime. The previous one is saved by the
    // initializer before the body overwrites it, and the destructor restores it, so nested
    // instances must end in reverse order.
    MovingMerge() : m_previous(_instance) { _instance = this; }
    ~MovingMerge() override { _instance = m_previous; }

    // Swaps the drawing's art with the one it holds. Undo and redo are both this class, each run
    // returning a new command with the art that was just replaced.
    class PutBack : public UT_Command {
    public:
        PutBack(AS_DopeSheetDrawingObj* drawing, CPersistentObjBase* art, CM_PaletteList* palettes,
                const AS_DopeSheetId& scene)
            : m_drawing(drawing), m_art(art), m_palettes(palettes), m_scene(scene)
        {
        }
        // Frees the art if the command never ran; after a run the pointer is null.
        ~PutBack() override { delete m_art; }
        UT_Command* Execute() override
        {
            // The current art must be copied before SetDrawingObj replaces it, since this copy is
            // what the returned command puts back.
            CPersistentObjBase* now = DB_CopyObject(m_drawing->GetDrawingObj(), m_palettes, m_scene);
            m_drawing->SetDrawingObj(m_art);
            // The drawing holds the art now, so the destructor must not delete it.
            m_art = nullptr;
            return new PutBack(m_drawing, now, m_palettes, m_scene);
        }

    private:
        AS_DopeSheetDrawingObj* m_drawing;
        CPersistentObjBase* m_art;
        CM_PaletteList* m_palettes;
        AS_DopeSheetId m_scene;
    };

    // The variant for page levels is required by the base class and deliberately merges nothing
    // here.
    void MergeIn(AS_PageLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*, AS_SPCompositionOrder&,
                 const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset&, int, UT_ComplexCommand*) override
    {
    }
    void MergeIn(AS_VectorGraphicLevelObj* level, CPersistentObjBase* dropped, CM_PaletteList* palettes, CAnimationSetObj*,
                 AS_SPCompositionOrder&, const AS_DopeSheetId& scene, const DD_DropMode& mode,
                 const AS_DropOffset& offset, int frame, UT_ComplexCommand* command) override
    {
        // Recorded ahead of the checks below, so a test sees the call even when there is nothing
        // to merge into.
        offsets.emplace_back(offset.x, offset.y);
        frames.push_back(frame);
        writeModes.push_back(mode.GetWriteMode());
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
        auto* art = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        auto* from = dynamic_cast<GR_VectorDrawingObj*>(dropped);
        if (!art || !from || !from->GetBottomLayerNode() || !art->GetBottomLayerNode())
            return;
        // The undo copy is made before the first insert; taken later, it would already contain the
        // merged strokes.
        command->AddCommand(new PutBack(drawing, DB_CopyObject(art, palettes, scene), palettes, scene));
        // Goes through all strokes of the bottom layer, each as a copy of its data, so the dropped
        // art itself is not moved.
        for (GR_VectorStroke* stroke : from->GetBottomLayerNode()->GetLayer()->GetStrokes()) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            // The path is shifted before the insert: with offset (5, 3), a point at (10, 10) lands
            // at (15, 13).
            data.GetPath() *= GR_Matrix2x3::CreateTranslate(GR_Vector2d(offset.x, offset.y));
            art->GetBottomLayerNode()->GetLayer()->Insert(data);
        }
    }
    std::vector<GR_Vector2d> offsets;
    std::vector<int> frames;
    std::vector<int> writeModes;

private:
    // The merge that was installed before this one, not owned.
    AS_DSLevelModifierAbstract* m_previous;
};

// Collects message boxes instead of showing them, as pairs of title and text, and answers each
// with 1 so that nothing waits for a user.
class Boxes : public UT_MessageHandler {
public:
    Boxes() : m_setter(this) {}
    int HandleMessage(MessageType, const UT_String& title, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown.emplace_back(title.utf8(), text.utf8());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> shown;

private:
    UT_MsgHandlerSetter m_setter;
};

// Gives the tests a graphics view with simple numbers, one vector level with drawings at frames 0
// and 1, and templates that are registered with the project's media manager while the test runs.
class TemplateCommands : public ::testing::Test, public CellScene {
protected:
    TemplateCommands()
    {
        // One device pixel per unit; model (x, y) shows at device (256 + x, 128 - y).
        ops.SetWindowCoord(0, 0, 512, 256);
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // The scale maps 512 model units to the full width of clip space, from -1 to 1. Model x 44
        // gives 44 * 2 / 512 = 0.171875, which is device x 256 + 44 = 300.
        p.m[0] = float(2.0 / 512);
        p.m[5] = float(2.0 / 256);
        ops.SetProjectionMatrix(p);
        // The placements live in a static map that outlasts a test. Without clearing it, a first
        // import could find a placement left by an earlier test.
        DC_ImportAndMergeTemplateCommand::GetOffsetMap().clear();
        media = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        anna = AddNumbered("Anna", 2);
        Lay(anna, 0, {"1", "2"});
        spy.Clear();
    }
    // The media manager was given plain pointers, so the nodes are unregistered here before
    // m_nodes frees them. The dropped art is reset because tests point it at the art of one of the
    // level's own drawings.
    ~TemplateCommands() override
    {
        for (const auto& node : m_nodes)
            media->RemoveTemplateNode(node->GetId());
        anna->SetDroppedVectorDrObj(nullptr);
    }
    // Builds a template from the given frames of the level and registers it. The reference stays
    // valid when more templates follow, since the vector holds pointers and not the objects.
    StoredTemplate& Template(AS_DrawingLevelObj* level, int first, int last)
    {
        // May end with this function: StoredTemplate turns the payload into bytes in its
        // constructor.
        DD_CellItrDragAdapter cells(*scene, *Order(), {Column(level)}, first, last, DD_DragMode());
        m_nodes.push_back(std::make_unique<StoredTemplate>(UT_String("Walk"), cells));
        media->InsertTemplateNode(m_nodes.back().get());
        return *m_nodes.back();
    }
    // Null when the frame has no drawing or when the drawing is not vector art.
    static GR_VectorDrawingObj* ArtOf(AS_DrawingLevelObj* level, unsigned frame)
    {
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(frame);
        return drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    }
    // Accepts null, so it can be chained directly after ArtOf or a failed cast.
    static GR_Layer* Bottom(GR_VectorDrawingObj* art)
    {
        return art && art->GetBottomLayerNode() ? art->GetBottomLayerNode()->GetLayer() : nullptr;
    }
    // The one drawing a template's payload holds, read back (the caller owns it).
    CPersistentObjBase* ReadBack(const TB_Node& node)
    {
        // A plain catalog node has no payload to read and gives null, which callers must check.
        const auto* stored = dynamic_cast<const StoredTemplate*>(&node);
        if (!stored)
            return nullptr;
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        stored->GetDragLevelList(levels, descriptors, bitmaps, version);
        CPersistentObjBase* found = nullptr;
        if (levels)
            ForEachDragFrame(*levels, [&](unsigned, DD_DragFrame& frame) {
                DB_RegisterObjList shared;
                std::set<UT_String> warnings;
                // Loads until one drawing is found and skips the frames after it; loading more
                // would overwrite the pointer and leak the earlier object.
                if (!found)
                    found = AS_DrawingLevelObj::LoadDrawingFromDataStore(&frame, shared, project->GetMainPaletteList(),
                                                                         false, scene->GetDopeSheetId(), warnings);
            });
        return found;
    }
    // Lists the drawings the level has, whether or not a cell shows them. A temporary drawing left
    // behind would therefore appear here.
    std::vector<std::string> DrawingNames(AS_DrawingLevelObj* level)
    {
        std::vector<std::string> names;
        for (auto it = level->GetCommon()->BeginDrawing(); it != level->GetCommon()->EndDrawing(); ++it)
            names.push_back(it->second.GetNameSuffix().utf8());
        return names;
    }

    CGraphicOps ops;
    AS_MediaManager* media = nullptr;
    AS_VectorGraphicLevelObj* anna = nullptr;

private:
    // Owns the templates; the media manager merely refers to them.
    std::vector<std::unique_ptr<StoredTemplate>> m_nodes;
};

TEST_F(TemplateCommands, WithTheOriginInViewTheFirstImportLandsThereAndMergesAsOneExactStep)
{
    // This test relies on the real merge and not on MovingMerge, so the library must have
    // installed one.
    ASSERT_NE(AS_DSLevelModifierAbstract::_instance, nullptr) << "the views' merge is installed";
    StoredTemplate& walk = Template(anna, 0, 0);
    GR_VectorDrawingObj* dropped = ArtOf(anna, 0);
    // The art of frame 0 is offered as the dropped drawing of the level.
    anna->SetDroppedVectorDrObj(dropped);
    AS_GlobalCellIteratorObservable.InitializeOnlyCompOrder(scene, Order());
    // Selects frames 0 to 1 in Anna's column, so the merge has two drawings to go to.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 0, Column(anna).GetIndex(), 1,
                                                 Column(anna).GetIndex());
    // The model origin shows at device (256, 128), inside this view. That is why the offset must
    // be zero although the art box lies around (320, 310).
    const UT_Rect view(0, 0, 512, 256);
    GR_Box2d art;
    art.AddClosed(GR_Point2d(300, 300));
    art.AddClosed(GR_Point2d(340, 320));
    DC_ImportAndMergeTemplateCommand import(&walk, project.get(), scene->GetDopeSheetId(), At(anna, 1, 1), true, view,
                                            art, &ops, true, nullptr);
    // The harness compares the stored state before, after, undone and redone, so the import has to
    // be a single recorded step. Execute is called by hand and its inverse is added within one
    // undo mark.
    const UndoRoundTrip::Result r = Trip({anna}).Run([&] {
        Undo().OpenUndoMark();
        Undo().AddUndo(import.Execute(), UT_String("Import Template"));
        Undo().CloseUndoMark(UT_String("Import Template"));
    });
    ASSERT_TRUE(r.recorded);
    EXPECT_TRUE(Near(import.GetOffset(), 0, 0));
    // Both selected drawings took the art, at the offset.
    EXPECT_NE(r.done, r.before) << "the art was merged";
    // The import also remembers its placement, even a zero one.
    EXPECT_EQ(DC_ImportAndMergeTemplateCommand::GetOffsetMap().size(), 1u);
}

TEST_F(TemplateCommands, TheSameTemplateAtTheSameFrameAndPageReusesItsPlacementReFittedToTheView)
{
    StoredTemplate& walk = Template(anna, 0, 0);
    // The view shows model x from 44 to 256: not the origin.
    const UT_Rect view(300, 0, 512, 256);
    // Centred on the origin, unlike the view.
    GR_Box2d art;
    art.AddClosed(GR_Point2d(-20, -10));
    art.AddClosed(GR_Point2d(20, 10));
    DC_ImportAndMergeTemplateCommand first(&walk, project.get(), scene->GetDopeSheetId(), At(anna, 1, 1), false,
                                           view, art, &ops, false, nullptr);
    first.CalcOffset();
    // The expected value comes from the same clipboard function, fed with no earlier placement, so
    // the test pins the inputs the command uses and not a literal result.
    Clip::PasteOffsets fresh{GR_Vector2d(0, 0), GR_Vector2d(0, 0)};
    GR_Vector2d expected(0, 0);
    Clip::CalculateFinalPastePos(ops, GR_Point2d(0, 0), view, true, fresh, expected);
    EXPECT_TRUE(Near(first.GetOffset(), expected.x, expected.y)) << first.GetOffset().x << "," << first.GetOffset().y;
    // Guards the comparison above: if the expected offset were zero too, the test would not show
    // that the view was taken into account.
    EXPECT_FALSE(Near(first.GetOffset(), 0, 0));
    // The key consists of the template, the frame and the page element; a level without page
    // elements uses the zero id.
    const DC_ImportAndMergeTemplateCommand::OffsetKey key(walk.GetId(), 1, UT_Id(0));
    ASSERT_EQ(DC_ImportAndMergeTemplateCommand::GetOffsetMap().count(key), 1u);

    // Again at the same frame: from the stored placement.
    DC_ImportAndMergeTemplateCommand again(&walk, project.get(), scene->GetDopeSheetId(), At(anna, 1, 1), false,
                                           view, art, &ops, false, nullptr);
    again.CalcOffset();
    // Same calculation, now starting from the offset the first import stored.
    Clip::PasteOffsets stored{GR_Vector2d(0, 0), first.GetOffset()};
    GR_Vector2d refit(0, 0);
    Clip::CalculateFinalPastePos(ops, GR_Point2d(0, 0), view, true, stored, refit);
    EXPECT_TRUE(Near(again.GetOffset(), refit.x, refit.y));
    // Another frame is another key.
    DC_ImportAndMergeTemplateCommand elsewhere(&walk, project.get(), scene->GetDopeSheetId(), At(anna, 0, 0), false,
                                               view, art, &ops, false, nullptr);
    // Template and view are unchanged and only the frame differs, so a second entry proves that
    // the frame is part of the key.
    elsewhere.CalcOffset();
    EXPECT_EQ(DC_ImportAndMergeTemplateCommand::GetOffsetMap().size(), 2u);
    // The merge puts the art at the placement.
    {
        // Limited to this block, so the previous merge is back in place for the code after it.
        MovingMerge merge;
        AS_GlobalCellIteratorObservable.InitializeOnlyCompOrder(scene, Order());
        // Frame 1 alone is selected, hence exactly one recorded merge below.
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 1, Column(anna).GetIndex(), 1,
                                                     Column(anna).GetIndex());
        anna->SetDroppedVectorDrObj(ArtOf(anna, 0));
        DC_ImportAndMergeTemplateCommand merged(&walk, project.get(), scene->GetDopeSheetId(), At(anna, 1, 1), true,
                                                view, art, &ops, false, nullptr);
        std::unique_ptr<UT_Command> undo(merged.Execute());
        ASSERT_NE(undo, nullptr);
        ASSERT_EQ(merge.offsets.size(), 1u);
        // Ties the calculated placement to the merge: the offset handed over is the one the
        // command reports.
        EXPECT_TRUE(Near(merge.offsets[0], merged.GetOffset().x, merged.GetOffset().y));
        EXPECT_EQ(merge.frames, std::vector<int>{1});
        EXPECT_EQ(merge.writeModes, std::vector<int>{DD_DropMode::kMerge});
        // Running the inverse takes the merged strokes out of frame 1 again; the command it
        // returns is simply destroyed at the end of the block.
        std::unique_ptr<UT_Command> redo(undo->Execute());
    }
    // A node that is not a template file drops nothing.
    TB_TemplateNode plain(UT_Id(), UT_String("Movie"));
    DC_ImportAndMergeTemplateCommand none(&plain, project.get(), scene->GetDopeSheetId(), At(anna, 1, 1), false, view,
                                          art, &ops, false, nullptr);
    // A null result alone could also mean a failure, so ChangedNothing is checked with it.
    EXPECT_EQ(none.Execute(), nullptr);
    EXPECT_TRUE(none.ChangedNothing());
}

TEST_F(TemplateCommands, AOneDrawingTemplateGoesToTheCentreOfTheCurrentPageElement)
{
    // The style repository is shared by the whole process. It is emptied before the test, so that
    // the id is free, and again at the end.
    auto& styles = GR_PageElementStyleRepository::Instance();
    styles.RemoveAll();
    const UT_Id square = UT_Id::FromInt64(77);
    auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(0));
    // A closed unit square as the frame of the page element.
    GR_BezierPath2d frame;
    frame.Append(GR_Point2d(0, 0), true);
    frame.Append(GR_Point2d(1, 0), true);
    frame.Append(GR_Point2d(1, 1), true);
    frame.Append(GR_Point2d(0, 1), true);
    frame.ClosePath();
    style->SetFrameCountour({frame});
    ASSERT_TRUE(styles.AddStyleWithID(style, square));

    AS_PageLevelObj* pages = AS_PageLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    const DopeSheetDrawingId id = pages->CreateDrawing();
    pages->GetDrawing(id)->CreateDrawing();
    Expose(pages, id, 0, 1);
    auto* page = dynamic_cast<GR_PageObj*>(pages->GetDrawing(id)->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* element = page->CreatePageElement(nullptr);
    element->SetStyleID(square, false);
    GR_Box2d where;
    where.AddClosed(GR_Point2d(100, 20));
    where.AddClosed(GR_Point2d(140, 60));
    // The box set here has its centre at ((100 + 140) / 2, (20 + 60) / 2) = (120, 40), the offset
    // expected below.
    element->SetBBox(where);
    page->AddPageElement(element, true);
    // The command takes its position from the current element of the page, so merely adding the
    // element would not be enough.
    ASSERT_TRUE(page->SetCurrentPageElement(element));

    StoredTemplate& walk = Template(anna, 0, 0);
    const UT_Rect view(0, 0, 512, 256);
    GR_Box2d art;
    art.AddClosed(GR_Point2d(0, 0));
    art.AddClosed(GR_Point2d(10, 10));
    // The true before the last argument marks the template as holding one drawing, which is what
    // sends it to the page element.
    DC_ImportAndMergeTemplateCommand onPage(&walk, project.get(), scene->GetDopeSheetId(), At(pages, 0, 0), false,
                                            view, art, &ops, true, nullptr);
    onPage.CalcOffset();
    // The origin is inside this view as well, so a result other than (0, 0) shows that the page
    // element takes precedence over the view.
    EXPECT_TRUE(Near(onPage.GetOffset(), 120, 40)) << onPage.GetOffset().x << "," << onPage.GetOffset().y;
    // On a page, the third part of the key is the id of the current element.
    const DC_ImportAndMergeTemplateCommand::OffsetKey key(walk.GetId(), 0, element->GetID());
    EXPECT_EQ(DC_ImportAndMergeTemplateCommand::GetOffsetMap().count(key), 1u);
    // Not a one-drawing template: the view decides (the origin is in it).
    DC_ImportAndMergeTemplateCommand several(&walk, project.get(), scene->GetDopeSheetId(), At(pages, 0, 0), false,
                                             view, art, &ops, false, nullptr);
    // Removes the placement (120, 40) that onPage stored for this template and frame, so that the
    // next result is calculated afresh.
    DC_ImportAndMergeTemplateCommand::GetOffsetMap().clear();
    several.CalcOffset();
    EXPECT_TRUE(Near(several.GetOffset(), 0, 0));
    styles.RemoveAll();
}

// Adds two selected lines on Anna's second drawing and an empty catalog. The tests look at what
// reaches the catalog and at whether the level is left as it was.
class NewTemplate : public TemplateCommands {
protected:
    NewTemplate()
    {
        art = ArtOf(anna, 1);
        // Two lines on Anna's drawing 2, around (100..130, 40..52).
        for (int i = 0; i < 2; ++i) {
            GR_StrokeData line;
            // The paths run from (100, 40) to (110, 52) and from (120, 40) to (130, 52), which
            // puts their common centre at (115, 46).
            line.GetPath().Append(GR_Point2d(100 + 20 * i, 40), true);
            line.GetPath().Append(GR_Point2d(110 + 20 * i, 52), true);
            line.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, kCM_DefaultColorId, 4.0f, true));
            Bottom(art)->Insert(line);
        }
        selection.GetPaintedZoneSelection().AddToSelection(*Bottom(art));
    }
    // Targets frame 1, the cell of the drawing the selection belongs to. The selection and the
    // catalog are those of the fixture, so changes a test makes to them before this call take
    // effect.
    std::unique_ptr<DC_NewTemplateFromSelectionCommand> Command(const char* name)
    {
        return std::make_unique<DC_NewTemplateFromSelectionCommand>(project.get(), scene->GetDopeSheetId(), true,
                                                                    &catalog, selection, &ops, At(anna, 1, 1),
                                                                    UT_String(name), nullptr, nullptr);
    }
    // Belongs to the drawing at frame 1, not to the fixture.
    GR_VectorDrawingObj* art = nullptr;
    DT_Selection selection;
    CatalogDouble catalog;
};

TEST_F(NewTemplate, TheSelectedStrokesGoIntoTheCatalogCentredOnTheView)
{
    // The command works through a temporary drawing on the level. The names taken here show
    // afterwards that it was removed again.
    const std::vector<std::string> drawings = DrawingNames(anna);
    const size_t strokes = Bottom(art)->GetStrokeCount();
    // Measured before the command runs, as the size the copy must keep.
    const GR_Box2d box = selection.GetPaintedZoneSelection().GetBoundingBox();
    std::unique_ptr<DC_NewTemplateFromSelectionCommand> command = Command("Walk");
    const UndoRoundTrip::Result r = Trip({anna}).Run([&] { Undo().ExecuteCommand(command.get(), UT_String("New Template")); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(DrawingNames(anna), drawings) << "the temporary drawing left the element";
    ASSERT_EQ(catalog.Nodes().size(), 1u);
    // The given name had no extension; the catalog supplies "tpl".
    EXPECT_EQ(command->GetName().utf8(), "Walk.tpl");
    ASSERT_EQ(catalog.calls.size(), 1u);
    EXPECT_EQ(catalog.calls[0].name.utf8(), "Walk.tpl");
    EXPECT_EQ(catalog.calls[0].catalogId, catalog.GetId());
    EXPECT_EQ(catalog.calls[0].scene, scene->GetDopeSheetId());

    // Parsed from the template's bytes, so the checks cover what a library would really keep.
    std::unique_ptr<CPersistentObjBase> back(ReadBack(*catalog.Nodes().front()));
    auto* copy = dynamic_cast<GR_VectorDrawingObj*>(back.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(Bottom(copy), nullptr);
    EXPECT_EQ(Bottom(copy)->GetStrokeCount(), 2u) << "the selected lines, not the rest of the layer";
    EXPECT_GT(strokes, 2u);
    // The view's centre is the model origin: the copy is centred there, the
    // source stays where it was.
    const GR_Box2d moved = copy->GetWorldBBox();
    // The midpoint of the box must be the origin in both directions. For paths centred at (115,
    // 46) that is a shift of about (-115, -46).
    EXPECT_NEAR((moved.GetMin().x + moved.GetMax().x) / 2, 0.0, 1e-6);
    EXPECT_NEAR((moved.GetMin().y + moved.GetMax().y) / 2, 0.0, 1e-6);
    // An equal width shows that the art was moved and not scaled.
    EXPECT_NEAR(moved.GetWidth(), box.GetWidth(), 1e-6);
    // If the command had shifted the source strokes instead of a copy, both boxes would start at
    // the same x.
    EXPECT_NE(selection.GetPaintedZoneSelection().GetBoundingBox().GetMin().x, moved.GetMin().x);
    // Undone, the node is out of the catalog again.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(catalog.Nodes().empty());
}

TEST_F(NewTemplate, SelectedTextLayersComeAlongMovedByTheSameOffset)
{
    auto* text = new GR_TextLayer;
    text->insertString(UT_String("walk"));
    // The place (12, 34) is the reference from which the text's shift is measured below.
    text->translate(GR_Vector2d(12, 34));
    ASSERT_TRUE(art->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text)));
    selection.GetPaintedZoneSelection().AddToSelection(*text);
    // Taken after the text was added to the selection, so the box covers lines and text. Its
    // centre differs from that of the lines alone, which is what makes the check at the end
    // meaningful.
    const GR_Box2d lines = Bottom(art)->GetStrokeCount() ? selection.GetPaintedZoneSelection().GetBoundingBox()
                                                          : GR_Box2d();
    std::unique_ptr<DC_NewTemplateFromSelectionCommand> command = Command("Walk");
    std::unique_ptr<UT_Command> inverse(command->Execute());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(art->GetTextLayerCount(), 1) << "the source keeps its text";
    std::unique_ptr<CPersistentObjBase> back(ReadBack(*catalog.Nodes().front()));
    auto* copy = dynamic_cast<GR_VectorDrawingObj*>(back.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetTextLayerCount(), 1);
    ASSERT_NE(Bottom(copy), nullptr);
    // The lines and the text moved by one offset: the selection's centre
    // (lines and text) went to the view's centre.
    GR_Box2d moved;
    // Joins the path boxes of the copied strokes, which leaves the line thickness out of the
    // comparison.
    for (GR_VectorStroke* stroke : Bottom(copy)->GetStrokes()) {
        GR_StrokeData data;
        stroke->GetStrokeData(data);
        moved.Add(data.GetPath().GetBox());
    }
    // The source layer holds more strokes than the two lines, so it is filtered by line style; the
    // copy above needs no filter.
    GR_Box2d original;
    for (GR_VectorStroke* stroke : Bottom(art)->GetStrokes())
        if (stroke->GetLineStyle().IsLine()) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            original.Add(data.GetPath().GetBox());
        }
    // Both boxes enclose the same lines, so the difference between their lower corners is the
    // shift of the lines.
    const GR_Vector2d offset(moved.GetMin().x - original.GetMin().x, moved.GetMin().y - original.GetMin().y);
    const GR_Point2d at = copy->GetTextLayerAt(0)->getLocation();
    const GR_Vector2d textOffset(at.x - 12, at.y - 34);
    // Stroke points are single precision.
    EXPECT_NEAR(textOffset.x, offset.x, 1e-2);
    EXPECT_NEAR(textOffset.y, offset.y, 1e-2);
    const GR_Point2d centre((lines.GetMin().x + lines.GetMax().x) / 2, (lines.GetMin().y + lines.GetMax().y) / 2);
    // The centre of the old selection plus the shift must give the origin. The text position
    // allows the tight tolerance here, unlike the stroke points above.
    EXPECT_NEAR(centre.x + textOffset.x, 0.0, 1e-6);
    EXPECT_NEAR(centre.y + textOffset.y, 0.0, 1e-6);
}

TEST_F(NewTemplate, ANameTheCatalogHoldsTakesItsUniqueVariant)
{
    // Put directly, with the extension, because the clash is decided on the full name. "Walk"
    // becomes "Walk.tpl", which is taken, so "Walk 1.tpl" is used.
    catalog.Put(std::make_unique<TB_Node>(UT_Id(), UT_String("Walk.tpl")));
    std::unique_ptr<DC_NewTemplateFromSelectionCommand> command = Command("Walk");
    std::unique_ptr<UT_Command> inverse(command->Execute());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(command->GetName().utf8(), "Walk 1.tpl");
    ASSERT_EQ(catalog.Nodes().size(), 2u);
    // Put appends, so the new template is the last node.
    EXPECT_EQ(catalog.Nodes().back()->GetName().utf8(), "Walk 1.tpl");
}

TEST_F(NewTemplate, NothingIsMadeForABadNameAnEmptySelectionOrAnotherElement)
{
    const QByteArray before = Stored();
    const std::vector<std::string> drawings = DrawingNames(anna);
    // An empty name, one with a slash and one with a colon; selection and target cell are valid,
    // so the name alone must cause the refusal.
    for (const char* name : {"", "a/b", "bad:name"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<DC_NewTemplateFromSelectionCommand> command = Command(name);
        EXPECT_EQ(command->Execute(), nullptr);
        EXPECT_TRUE(command->ChangedNothing());
    }
    // Here name and selection are good and only the target is wrong: a peg level in place of the
    // drawing the strokes belong to.
    AS_PegLevelObj* peg = AddPeg("Peg");
    DC_NewTemplateFromSelectionCommand onPeg(project.get(), scene->GetDopeSheetId(), true, &catalog, selection, &ops,
                                             At(peg, 0, 0), UT_String("Walk"), nullptr, nullptr);
    EXPECT_EQ(onPeg.Execute(), nullptr);
    // The last case varies the selection alone, with a good name and cell.
    DT_Selection empty;
    DC_NewTemplateFromSelectionCommand nothing(project.get(), scene->GetDopeSheetId(), true, &catalog, empty, &ops,
                                               At(anna, 1, 1), UT_String("Walk"), nullptr, nullptr);
    EXPECT_EQ(nothing.Execute(), nullptr);
    // The refusal must come before a template is built or a catalog command requested, not just
    // before the node is added.
    EXPECT_EQ(catalog.created, 0);
    EXPECT_TRUE(catalog.calls.empty());
    EXPECT_EQ(DrawingNames(anna), drawings);
}

TEST_F(NewTemplate, APendingDocumentErrorRefusesTheTemplateWithAMessage)
{
    // Created before the command runs, so that the message lands in the list.
    Boxes boxes;
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    // An error already waiting in the log is enough for a refusal, although name, selection and
    // cell are all valid.
    errors->AddErrorMessage(UT_String("A drawing could not be read"));
    const std::vector<std::string> drawings = DrawingNames(anna);
    std::unique_ptr<DC_NewTemplateFromSelectionCommand> command = Command("Walk");
    EXPECT_EQ(command->Execute(), nullptr);
    EXPECT_TRUE(command->ChangedNothing());
    // Exactly one message is expected; comparing the whole list also catches a second one.
    EXPECT_EQ(boxes.shown, (std::vector<std::pair<std::string, std::string>>{{"Error", "Cannot create template"}}));
    EXPECT_TRUE(catalog.Nodes().empty());
    EXPECT_EQ(DrawingNames(anna), drawings) << "the temporary drawing left the element";
}

TEST_F(NewTemplate, SelectedPageElementsBecomeAPageTemplate)
{
    AS_PageLevelObj* pages = AS_PageLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    const DopeSheetDrawingId id = pages->CreateDrawing();
    pages->GetDrawing(id)->CreateDrawing();
    Expose(pages, id, 0, 1);
    auto* page = dynamic_cast<GR_PageObj*>(pages->GetDrawing(id)->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    // A selection of its own, since the one in the fixture already holds Anna's strokes.
    DT_Selection picked;
    for (int i = 0; i < 2; ++i) {
        GR_PageElementObj* element = page->CreatePageElement(nullptr);
        page->AddPageElement(element, true);
        // The elements join the page before they are selected, so the selection refers to parts of
        // the page.
        picked.GetPaintedZoneSelection().AddToSelection(element);
    }
    const size_t drawings = pages->GetCommon()->GetDrawingCount();
    DC_NewTemplateFromSelectionCommand command(project.get(), scene->GetDopeSheetId(), true, &catalog, picked, &ops,
                                               At(pages, 0, 0), UT_String("Sheet"), nullptr, nullptr);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_NE(inverse, nullptr);
    // As with strokes, the temporary drawing must be gone from the level once the command is done.
    EXPECT_EQ(pages->GetCommon()->GetDrawingCount(), drawings);
    EXPECT_EQ(page->GetElements().size(), 2u) << "the source page keeps its elements";
    ASSERT_EQ(catalog.Nodes().size(), 1u);
    std::unique_ptr<CPersistentObjBase> back(ReadBack(*catalog.Nodes().front()));
    // The type is the point here: the stored drawing has to be a page, not vector art, and hold
    // both elements.
    auto* copy = dynamic_cast<GR_PageObj*>(back.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetElements().size(), 2u);
}

} // namespace
