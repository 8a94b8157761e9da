// Updating drawings from the library templates they came from: the
// template ids of an element, the query the validation dialog shows, the
// update as one undo step, the drawing option by scene and element, and the
// temporary elements of levels the element cannot take.
#include "sheetcommands/CellTestSupport.h"
#include "sheetcommands/templates/TemplateLibraryDouble.h"

#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Cells = std::vector<std::string>;

// Fixture whose "Library" scene holds one vector column, Walk. A test stores cells of that column
// as a template, drops it into the test's own scene, changes the library art and calls Renew on
// the same node, so the dropped drawings have something newer to be updated from. Results are read
// as drawing names and stroke counts, and reads shows which templates were opened and in what
// order. The media manager works with raw pointers to nodes the fixture owns.
class UpdateFromTemplate : public ::testing::Test, public CellScene {
protected:
    UpdateFromTemplate()
    {
        media = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        library = AddScene("Library");
        walk = AddVector(library, "Walk");
        // Drawing 1 has one stroke and sits on frame 0, drawing 2 has two strokes and sits on
        // frame 1. The differing stroke counts let a test tell whose art a drawing shows.
        for (int i = 0; i < 2; ++i)
            Expose(walk, AddDrawing(walk, 1 + i, 5.0 * (i + 1)), static_cast<unsigned>(i), 1);
        spy.Clear();
    }
    ~UpdateFromTemplate() override
    {
        // The manager was given bare pointers, and m_nodes frees the nodes only after this body
        // has run, so they are taken out of the manager first.
        for (const auto& node : m_nodes)
            media->RemoveTemplateNode(node->GetId());
    }
    static AS_COVisIdx ColumnIn(CDopeSheetObj* in, const AS_DopeSheetLevelObj* level)
    {
        // The index is valid only with the composition order of the scene passed in. A level of
        // the library has to be looked up there and not in the test's own scene.
        return in->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
    }
    // A library template of the columns' cells over the frames.
    StoredTemplate& Template(CDopeSheetObj* in, const AS_COVisIdxCol& columns, int first, int last)
    {
        // Both frame bounds are inclusive: 0 to 1 covers two frames, 1 to 1 a single one.
        DD_CellItrDragAdapter cells(*in, *in->GetSPCompositionOrder(), columns, first, last, DD_DragMode());
        // The node receives the address of reads and reports to it when its content is fetched.
        // Holding nodes by unique_ptr keeps their addresses fixed when the vector grows, so a
        // reference returned earlier survives a second call.
        m_nodes.push_back(std::make_unique<StoredTemplate>(UT_String("Walk"), cells, &reads));
        media->InsertTemplateNode(m_nodes.back().get());
        return *m_nodes.back();
    }
    static void Renew(StoredTemplate& node, CDopeSheetObj* in, const AS_COVisIdxCol& columns, int first, int last)
    {
        DD_CellItrDragAdapter cells(*in, *in->GetSPCompositionOrder(), columns, first, last, DD_DragMode());
        // The content is replaced inside the node that is already registered, so drawings that
        // remember its id now lead to the new cells.
        node.SetContent(cells);
    }
    // The template dropped into the scene as a new element whose drawings
    // remember it.
    AS_DrawingLevelObj* DropAsNew(StoredTemplate& node, int columns = 1)
    {
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        node.GetDragLevelList(levels, descriptors, bitmaps, version);
        // release() gives the three lists up to the adapter, so they cannot serve a second
        // adapter; another drop has to fetch them again.
        DD_CellItrDragAdapter adapter(levels.release(), descriptors.release(), bitmaps.release());
        DD_DropMode mode(DD_DropMode::kInsert);
        mode.SetCopy(true);
        // This is what makes the dropped drawings remember their template; an update finds its
        // templates through those remembered ids.
        mode.SetTemplateSource(node.GetId(), node.GetVersionId());
        const int before = Order()->GetSize();
        // The undo command is freed when this helper returns and is not pushed, so the drop stays
        // in the scene without a step in the undo history.
        std::unique_ptr<UT_Command> undo(adapter.DropToDopsheetObject(project.get(), *scene, *Order(), mode, true,
                                                                      AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, false));
        // EXPECT is used because the ASSERT macros need a function returning void. Callers assert
        // on the returned pointer instead.
        EXPECT_NE(undo, nullptr);
        EXPECT_EQ(Order()->GetSize(), before + columns);
        // Only this scene's order is searched, so the library's own Walk cannot be found. With two
        // dropped columns the name picks out the vector one, and a null result means no such
        // column arrived.
        for (int i = 0; i < Order()->GetSize(); ++i)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(Order()->GetLevelPtr(static_cast<unsigned>(i))))
                if (level->GetLevelName().utf8() == "Walk")
                    return level;
        return nullptr;
    }
    // Counts the strokes of the bottom layer only. The result is also 0 when there is no vector
    // art to look at, so a 0 does not prove that the drawing exists.
    static size_t Strokes(AS_DrawingLevelObj* level, const char* name)
    {
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(level->FindDrawing(UT_String(name)));
        auto* art = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        if (!art || !art->GetBottomLayerNode())
            return 0;
        return art->GetBottomLayerNode()->GetLayer()->GetStrokeCount();
    }
    static std::vector<std::string> DrawingNames(AS_DrawingLevelObj* level)
    {
        std::vector<std::string> names;
        // Goes through the drawings themselves and not the cells, so drawings that are not exposed
        // are listed too.
        for (auto it = level->GetCommon()->BeginDrawing(); it != level->GetCommon()->EndDrawing(); ++it)
            names.push_back(it->second.GetNameSuffix().utf8());
        // Sorting makes the comparison independent of the container's order. It is a text sort,
        // which would put "10" before "2".
        std::sort(names.begin(), names.end());
        return names;
    }
    AS_CellIterator Cursor() const { return AS_CellIterator(scene, Order()); }

    AS_MediaManager* media = nullptr;
    CDopeSheetObj* library = nullptr;
    AS_VectorGraphicLevelObj* walk = nullptr;
    // Template ids in the order they were read. It keeps growing, so a test clears it just before
    // the call it wants to observe.
    std::vector<UT_Id> reads;

private:
    std::vector<std::unique_ptr<StoredTemplate>> m_nodes;
};

TEST_F(UpdateFromTemplate, TheTemplateIdsOfAnElementAreSortedAndDistinct)
{
    AS_VectorGraphicLevelObj* mix = AddNumbered("Mix", 5);
    const UT_Id low = UT_Id::FromInt64(7), high = UT_Id::FromInt64(900);
    // Five entries for the five drawings of Mix. The repeats must collapse and the zero id,
    // meaning no template, must be left out, which leaves 7 and 900.
    const std::vector<UT_Id> given = {high, low, high, UT_Id(0), low};
    int i = 0;
    for (auto it = mix->GetCommon()->BeginDrawing(); it != mix->GetCommon()->EndDrawing(); ++it, ++i)
        it->second.SetTemplateId(UT_Id::FromInt64(i + 1), given[static_cast<size_t>(i)], UT_Id(0));
    // Starts with a foreign id to show that the call replaces the vector's content and does not
    // append to it. The second call below likewise has to empty it.
    std::vector<UT_Id> ids = {UT_Id::FromInt64(3)};
    DC_UpdateFromTemplate::GetTemplateIds(mix, ids);
    EXPECT_EQ(ids, (std::vector<UT_Id>{low, high}));
    DC_UpdateFromTemplate::GetTemplateIds(AddNumbered("Plain", 2), ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(UpdateFromTemplate, TheQueryListsNewAndChangedDrawingsAndTheUpdateIsOneExactStep)
{
    StoredTemplate& node = Template(library, {ColumnIn(library, walk)}, 0, 1);
    AS_DrawingLevelObj* target = DropAsNew(node);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(DrawingNames(target), (std::vector<std::string>{"1", "2"}));
    // The library's walk gets a third drawing and more art in its second.
    Expose(walk, AddDrawing(walk, 3, 40.0), 2, 1);
    SheetProject::AddDrawing(walk, 0, 0.0); // an unexposed drawing does not travel
    // The index counts from 0, so 1u is the drawing named "2".
    auto* second = dynamic_cast<GR_VectorDrawingObj*>(walk->GetDrawing(1u)->GetDrawingObj());
    ASSERT_NE(second, nullptr);
    GR_StrokeData data;
    data.GetPath().Append(GR_Point2d(90, 90), true);
    data.GetPath().Append(GR_Point2d(95, 99), true);
    second->GetBottomLayerNode()->GetLayer()->Insert(data);
    // Two strokes from the fixture plus the one just inserted give 3, while the dropped copy in
    // the target still has 2.
    const size_t secondStrokes = Strokes(walk, "2");
    // The range now reaches frame 2, where the third drawing is exposed; with the old range it
    // would stay out of the template.
    Renew(node, library, {ColumnIn(library, walk)}, 0, 2);

    DC_UpdateFromTemplate update(project.get(), Cursor(), {Column(target)});
    DD_DrawingUpdateInfoCol col;
    reads.clear();
    update.CheckChangedDrawings(col);
    EXPECT_EQ(col.GetTemplateLevelName().utf8(), "Walk");
    std::set<std::string> existing, made;
    // m_new separates drawings the target lacks from those it already has. Names here join the
    // template's level name and the drawing name, as in "Walk-3".
    for (auto it = col.Begin(); it != col.End(); ++it)
        (it->m_new ? made : existing).insert(it->m_templateDrawingName.utf8());
    EXPECT_EQ(existing, (std::set<std::string>{"Walk-1", "Walk-2"}));
    EXPECT_EQ(made, (std::set<std::string>{"Walk-3"}));

    const UndoRoundTrip::Result r = Trip({target}).Run([&] {
        // A failed ASSERT leaves only this lambda and not the test, which is why r.recorded is
        // asserted once Run is back.
        UT_ComplexCommand* undo = update.Update(col, false);
        ASSERT_NE(undo, nullptr);
        Undo().AddUndo(undo, UT_String("Update Drawings"));
    });
    ASSERT_TRUE(r.recorded);
    // Run ends with the step redone, so the updated state is visible here. The unexposed fourth
    // library drawing is absent.
    EXPECT_EQ(DrawingNames(target), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Strokes(target, "2"), secondStrokes);
    EXPECT_EQ(Strokes(target, "3"), 3u);
    // One undo has to take back both effects: the new drawing 3 and the stroke added to drawing 2.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(DrawingNames(target), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Strokes(target, "2"), 2u);
}

TEST_F(UpdateFromTemplate, AnElementFromTwoTemplatesIsUpdatedFromBothInIdOrderAndOtherColumnsAreSkipped)
{
    StoredTemplate& first = Template(library, {ColumnIn(library, walk)}, 0, 0);
    StoredTemplate& second = Template(library, {ColumnIn(library, walk)}, 1, 1);
    AS_VectorGraphicLevelObj* target = AddNumbered("Walk", 2);
    Lay(target, 0, {"1", "2"});
    // Drawing 1 came from the later template, drawing 2 from the earlier.
    const StoredTemplate& later = first.GetId() < second.GetId() ? second : first;
    const StoredTemplate& earlier = first.GetId() < second.GetId() ? first : second;
    // Walking the drawings in order would meet the later template first, so the expected reads
    // below can only come from sorting by id.
    target->GetDrawing(target->FindDrawing(UT_String("1")))->SetTemplateId(UT_Id(0), later.GetId(), UT_Id(0));
    target->GetDrawing(target->FindDrawing(UT_String("2")))->SetTemplateId(UT_Id(0), earlier.GetId(), UT_Id(0));
    AS_PegLevelObj* peg = AddPeg("Peg");

    // The peg comes first in the list, so it has to be skipped without ending the work on the
    // column after it.
    DC_UpdateFromTemplate update(project.get(), Cursor(), {Column(peg), Column(target)});
    DD_DrawingUpdateInfoCol col;
    reads.clear();
    update.CheckChangedDrawings(col);
    EXPECT_EQ(reads, (std::vector<UT_Id>{earlier.GetId(), later.GetId()}));
    reads.clear();
    std::unique_ptr<UT_ComplexCommand> undo(update.Update(col, true));
    // Update fetches the templates again and does not reuse what the query read, and it keeps the
    // same order.
    EXPECT_EQ(reads, (std::vector<UT_Id>{earlier.GetId(), later.GetId()}));

    // Only columns that are not drawing elements: nothing is read or made.
    reads.clear();
    DC_UpdateFromTemplate pegs(project.get(), Cursor(), {Column(peg)});
    DD_DrawingUpdateInfoCol none;
    pegs.CheckChangedDrawings(none);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_EQ(pegs.Update(none, false), nullptr);
    EXPECT_TRUE(reads.empty());
}

TEST_F(UpdateFromTemplate, AnUpdateThatCreatesNothingReturnsNothingAndPushesNothing)
{
    AS_VectorGraphicLevelObj* plain = AddNumbered("Plain", 2);
    Lay(plain, 0, {"1", "2"});
    // A drawing naming a template the libraries do not hold.
    plain->GetDrawing(plain->FindDrawing(UT_String("1")))->SetTemplateId(UT_Id(0), UT_Id::FromInt64(5), UT_Id(0));
    const size_t steps = Undo().GetUndoCount();
    // Taken after the template id was set, so that change does not count as a difference made by
    // the update.
    const QByteArray before = Stored();
    DC_UpdateFromTemplate update(project.get(), Cursor(), {Column(plain)});
    DD_DrawingUpdateInfoCol col;
    update.CheckChangedDrawings(col);
    EXPECT_EQ(col.Size(), 0u);
    // A null result is the normal answer when there is nothing to update, so callers have to test
    // it before adding an undo step.
    EXPECT_EQ(update.Update(col, false), nullptr);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Stored(), before);
}

TEST_F(UpdateFromTemplate, DroppedWhereItWasMadeATemplateKeepsTheDrawingsElsewhereTheyAreNew)
{
    // Made from Anna of this scene; Anna's second drawing changes since.
    AS_VectorGraphicLevelObj* anna = AddNumbered("Anna", 2);
    Lay(anna, 0, {"1", "2"});
    StoredTemplate& node = Template(scene, {Column(anna)}, 0, 1);
    // A third drawing that the template does not contain. It must survive the update, which is why
    // the count is compared below.
    SheetProject::AddDrawing(anna, 0, 0.0);
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(anna->GetDrawing(1u)->GetDrawingObj());
    GR_StrokeData data;
    data.GetPath().Append(GR_Point2d(1, 1), true);
    data.GetPath().Append(GR_Point2d(3, 8), true);
    art->GetBottomLayerNode()->GetLayer()->Insert(data);
    // Confirms that drawing 2 now differs from the template, which was made while it had 2
    // strokes. Otherwise the check for the returned art would prove nothing.
    ASSERT_EQ(Strokes(anna, "2"), 3u);

    // Builds a fresh adapter for each drop, because the lists are handed over and cannot be used
    // twice.
    const auto adapterFor = [&] {
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        node.GetDragLevelList(levels, descriptors, bitmaps, version);
        return std::make_unique<DD_TemplateUpdateDragAdapter>(levels.release(), descriptors.release(),
                                                              bitmaps.release());
    };
    DD_DropMode mode;
    mode.SetTemplateSource(node.GetId(), node.GetVersionId());
    const size_t drawings = DrawingNames(anna).size();
    const UndoRoundTrip::Result same = Trip({anna}).Run([&] {
        // The adapter is a temporary that dies at the end of this statement, so the command it
        // returns has to undo and redo without it.
        Undo().AddUndo(adapterFor()->DropToLevel(project.get(), *scene, Cursor(), mode, anna), UT_String("Update"));
    });
    ASSERT_TRUE(same.recorded);
    EXPECT_EQ(DrawingNames(anna).size(), drawings) << "the drawings keep their ids";
    EXPECT_EQ(Strokes(anna, "2"), 2u) << "the template's art is back in drawing 2";

    // The same template on an element of another scene with drawings of
    // the same names: they are matched as new drawings.
    AS_VectorGraphicLevelObj* other = AddVector(library, "Anna");
    // Four strokes in both drawings, a count neither template drawing has, so an overwritten
    // drawing would show up.
    for (int i = 0; i < 2; ++i)
        Expose(other, AddDrawing(other, 4, 1.0 + i), static_cast<unsigned>(i), 1);
    std::unique_ptr<UT_Command> undo(adapterFor()->DropToLevel(project.get(), *library,
                                                               AS_CellIterator(library, library->GetSPCompositionOrder()),
                                                               mode, other));
    // The element's two drawings plus two from the template; matching by name would have left 2.
    EXPECT_EQ(DrawingNames(other).size(), 4u);
    EXPECT_EQ(Strokes(other, "2"), 4u) << "the element's own drawing stays";
    ASSERT_NE(undo, nullptr);
    // Executing the undo command removes the two added drawings again and returns the command for
    // redo.
    std::unique_ptr<UT_Command> redo(undo->Execute());
    EXPECT_EQ(DrawingNames(other).size(), 2u);
}

TEST_F(UpdateFromTemplate, LevelsTheElementCannotTakeNeverLeaveTemporaryElements)
{
    AS_BitmapLevelObj* back = AS_BitmapLevelObj::BuildLevel(UT_String("Back"), library->GetNextLevelId());
    library->AddLevel(back, false);
    const DopeSheetDrawingId plate = back->CreateDrawing();
    // The bitmap column covers frames 0 and 1, so it is part of the template beside Walk.
    Expose(back, plate, 0, 2);
    StoredTemplate& node = Template(library, {ColumnIn(library, walk), ColumnIn(library, back)}, 0, 1);
    AS_DrawingLevelObj* target = DropAsNew(node, 2);
    ASSERT_NE(target, nullptr);
    Expose(walk, AddDrawing(walk, 2, 60.0), 2, 1);
    Renew(node, library, {ColumnIn(library, walk), ColumnIn(library, back)}, 0, 2);

    const int columns = Order()->GetSize();
    const size_t levels = scene->GetLevelList().size();
    // Only the vector column is selected, yet the template also carries a bitmap column that this
    // element cannot take.
    DC_UpdateFromTemplate update(project.get(), Cursor(), {Column(target)});
    DD_DrawingUpdateInfoCol col;
    update.CheckChangedDrawings(col);
    std::unique_ptr<UT_ComplexCommand> undo(update.Update(col, false));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(DrawingNames(target), (std::vector<std::string>{"1", "2", "3"}));
    // The column order and the level list are checked separately, since a temporary element could
    // lose its column and still keep its entry in the list.
    EXPECT_EQ(Order()->GetSize(), columns);
    EXPECT_EQ(scene->GetLevelList().size(), levels) << "no entry of a temporary element is left";
}

} // namespace
