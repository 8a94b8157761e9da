#include "DocumentTestSupport.h"
#include "DragTestSupport.h"
#include "DrawingTestSupport.h"

#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragDataStore.h"

#include <gtest/gtest.h>

namespace {

using Cell = DC_DrawingSelection::CellInfo;

// Element V (id 1) shows d2 d2 d1 d2 . d1; its clone (id 2) shows d1 at frame 3.
class SelectionScene : public ::testing::Test {
protected:
    SelectionScene()
    {
        scene.Initialize(7, UT_String("S"), nullptr);
        vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), scene.GetNextLevelId());
        scene.AddLevel(vector, false);
        d1 = vector->CreateDrawing();
        d2 = vector->CreateDrawing();
        // Six cells are made first and five are then filled, which leaves frame 4 without a
        // drawing.
        vector->CreateCells(0, false, 6);
        for (auto [frame, id] : std::vector<std::pair<unsigned, DopeSheetDrawingId>>{{0, d2}, {1, d2}, {2, d1}, {3, d2}, {5, d1}})
            vector->SetCellDrawingId(id, frame);
        const DopeSheetLevelId cloneId = scene.CloneLevel(vector->GetLevelId(), DopeSheetLevelId(-1), false);
        clone = dynamic_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(cloneId));
        clone->CreateCells(0, false, 4);
        // d1 was created on the original element. The clone can show it by the same id because
        // both share one common part, and so one key covers both.
        clone->SetCellDrawingId(d1, 3u);
    }

    // Uses the scene id 7 set in the constructor and the common id, not the level id, so a key
    // does not tell the original from its clone.
    AS_DrawingKey Key(DopeSheetDrawingId id) const { return AS_DrawingKey(7, vector->GetCommonLevelId(), id, UT_Id(-1)); }

    DrawingEnvironment env;
    CDopeSheetObj scene;
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_DrawingLevelObj* clone = nullptr;
    DopeSheetDrawingId d1, d2;
};

TEST_F(SelectionScene, AnIteratorSelectionNamesEachDrawingOnceWithEveryCellShowingIt)
{
    ASSERT_NE(clone, nullptr);
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    const int column = scene.GetSPCompositionOrder()->GetVisIdxFromIdx(
        AS_COVisIdx::AllGroup, scene.GetSPCompositionOrder()->GetIdxFromLevelId(vector->GetLevelId()));
    // Selects frames 0 to 3 of V's column, which show d2 d2 d1 d2. Entries follow first
    // appearance, so d2 comes before d1. The cells reach beyond the selection: d1 also lists V's
    // frame 5 and the clone's frame 3.
    it.SetSelection(AS_COVisIdx::AllGroup, 0, column, 3, column);
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(it, true);
    ASSERT_EQ(selection.GetDrawingCount(), 2u);
    const DC_DrawingSelection::DrawingInfo& first = *selection.BeginDrawing();
    const DC_DrawingSelection::DrawingInfo& second = *(selection.BeginDrawing() + 1);
    EXPECT_EQ(first.GetKey(), Key(d2));
    EXPECT_EQ(second.GetKey(), Key(d1));
    const DopeSheetLevelId v = vector->GetLevelId(), c = clone->GetLevelId();
    EXPECT_EQ(first.GetCells(), (std::vector<Cell>{{v, 0}, {v, 1}, {v, 3}}));
    // The element's frames first, then its clone's, in the scene's order.
    EXPECT_EQ(second.GetCells(), (std::vector<Cell>{{v, 2}, {v, 5}, {c, 3}}));
    // Two entries: no cell range.
    EXPECT_EQ(selection.BeginCell(), selection.EndCell());

    // With false the entries carry keys only and no cells are collected.
    DC_DrawingSelection keysOnly;
    keysOnly.BuildSelectionFromIterator(it, false);
    ASSERT_EQ(keysOnly.GetDrawingCount(), 2u);
    EXPECT_TRUE(keysOnly.BeginDrawing()->GetCells().empty());
}

TEST_F(SelectionScene, ASingleDrawingGivesItsCellsAndMissingScenesGiveFalse)
{
    DC_DrawingSelection selection;
    // The entry passed in is filled in place. It is not added to the selection, which is still
    // empty further down after this successful call.
    DC_DrawingSelection::DrawingInfo info(Key(d1));
    ASSERT_TRUE(selection.BuildSelectionFromDrawing(&scene, info));
    EXPECT_EQ(info.GetCells().size(), 3u);
    // No element has common id 99, so there is nothing to collect from.
    DC_DrawingSelection::DrawingInfo stranger(AS_DrawingKey(7, AS_CommonLevelId(99), d1, UT_Id(-1)));
    EXPECT_FALSE(selection.BuildSelectionFromDrawing(&scene, stranger));

    // An empty project holds no scene with id 7, so the key cannot be resolved.
    CAnimationSetObj project;
    EXPECT_FALSE(selection.BuildSelectionFromDrawing(&project, Key(d1)));
    EXPECT_TRUE(selection.IsEmpty());
    // With exactly one entry the cell range of the selection is that entry's cells; with two it
    // was empty.
    selection.AddDrawing(Key(d2));
    ASSERT_TRUE(selection.BuildSelectionFromDrawing(&scene, *selection.BeginDrawing()));
    EXPECT_EQ(std::vector<Cell>(selection.BeginCell(), selection.EndCell()),
              (std::vector<Cell>{{vector->GetLevelId(), 0}, {vector->GetLevelId(), 1}, {vector->GetLevelId(), 3}}));

    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    // Only the drawing id is given; the scene id in the key comes from the iterator.
    selection.AddDrawing(it, d1);
    EXPECT_EQ((selection.BeginDrawing() + 1)->GetKey().GetDopeSheetId(), 7);
    EXPECT_EQ((selection.BeginDrawing() + 1)->GetKey().GetUId(), UT_Id(-1));
}

DD_DragDataStore* Content(int value)
{
    auto* data = new DD_DragDataStore();
    *data->GetStore() << static_cast<int32_t>(value);
    return data;
}

// Rewinds before reading, so the same content can be read more than once, as the store test does
// with the value 11.
int ContentValue(const DD_DragDataStore* data)
{
    int32_t value = 0;
    data->GetStore()->Rewind();
    *data->GetStore() >> value;
    return value;
}

TEST_F(SelectionScene, SelectionsAndContentsAreStoredApart)
{
    DC_DrawingSelection selection;
    selection.AddDrawing(Key(d1), Content(11));
    selection.AddDrawing(Key(d2));
    // Entries with, without and with content: the gap in the middle shows that contents return to
    // the right entries.
    selection.AddDrawing(Key(DopeSheetDrawingId(1010)), Content(33));
    ASSERT_TRUE(selection.BuildSelectionFromDrawing(&scene, *selection.BeginDrawing()));

    DB_MemFile file;
    {
        // The writing store ends with this block, before the file is reset for reading.
        CPersistentStore store(&file, true);
        store.SetFileVersion(64);
        store << selection;
        selection.StoreDrawings(store);
    }
    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(64);
    DC_DrawingSelection back;
    store >> back;
    ASSERT_EQ(back.GetDrawingCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((back.BeginDrawing() + i)->GetKey(), (selection.BeginDrawing() + i)->GetKey());
        EXPECT_EQ((back.BeginDrawing() + i)->GetCells(), (selection.BeginDrawing() + i)->GetCells());
        EXPECT_EQ((back.BeginDrawing() + i)->GetContent(), nullptr); // not part of this form
    }
    // Must follow the reading of the selection, both because the contents come second in the file
    // and because they are put into entries that already exist.
    back.LoadDrawings(store);
    ASSERT_NE(back.BeginDrawing()->GetContent(), nullptr);
    EXPECT_EQ(ContentValue(back.BeginDrawing()->GetContent()), 11);
    EXPECT_EQ((back.BeginDrawing() + 1)->GetContent(), nullptr);
    EXPECT_EQ(ContentValue((back.BeginDrawing() + 2)->GetContent()), 33);

    // A copy of an entry takes its content with it.
    DC_DrawingSelection::DrawingInfo copy(*back.BeginDrawing());
    EXPECT_EQ(back.BeginDrawing()->GetContent(), nullptr);
    EXPECT_EQ(ContentValue(copy.GetContent()), 11);
}

TEST_F(SelectionScene, DamagedSelectionsAreRefused)
{
    // Both inputs announce a count with no data behind it: a million entries, or one entry with
    // 50000 cells.
    const std::vector<dd_test::Bytes> damaged = {
        dd_test::Write(64, [](CPersistentStore& s) { s << uint32_t(1000000); }),
        dd_test::Write(64, [](CPersistentStore& s) {
            s << uint32_t(1) << AS_DrawingKey(7, AS_CommonLevelId(1), DopeSheetDrawingId(1002), UT_Id(-1))
              << uint32_t(50000);
        }),
    };
    for (const dd_test::Bytes& bytes : damaged) {
        DC_DrawingSelection selection;
        EXPECT_THROW(dd_test::Read(64, bytes, [&](CPersistentStore& s) { s >> selection; }), DB_Exception);
    }
    // A content reference to something else leaves the entry without content.
    const dd_test::Bytes other = dd_test::Write(64, [](CPersistentStore& s) {
        DD_DragOffset offset(4);
        s.StoreRegisteredObj(&offset);
    });
    DC_DrawingSelection selection;
    // LoadDrawings fills existing entries, so one is added by hand before it reads the foreign
    // object.
    selection.AddDrawing(Key(d1));
    dd_test::Read(64, other, [&](CPersistentStore& s) { selection.LoadDrawings(s); });
    EXPECT_EQ(selection.BeginDrawing()->GetContent(), nullptr);
}

TEST_F(SelectionScene, ElementsAreCreatedWithUniqueNamesAndClonedByTheHelpers)
{
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    AS_DopeSheetLevelObj* first =
        DC_Level::DC_CreateLevel(&scene, 3, UT_String("Ink"), AS_DopeSheetLevelType(0), 0, ids, commons);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(commons.size(), 3u);
    EXPECT_EQ(first->GetLevelId(), ids[0]);
    std::vector<std::string> names;
    for (const DopeSheetLevelId& id : ids)
        names.push_back(scene.GetLevelPtr(id)->GetLevelName().utf8());
    // Each name is what the scene's unique-name rule gives after the ones before.
    EXPECT_EQ(names, (std::vector<std::string>{"Ink", "Ink 2", "Ink 3"}));
    // A kind the factory cannot make stops the creation.
    EXPECT_EQ(DC_Level::DC_CreateLevel(&scene, 2, UT_String("X"), AS_DopeSheetLevelType(6), 0, ids, commons), nullptr);
    // Still the three ids from before: the failed call neither adds to the lists nor clears them.
    EXPECT_EQ(ids.size(), 3u);

    DopeSheetLevelId cloned;
    ASSERT_TRUE(DC_Level::DC_CloneLevel(&scene, ids[0], cloned, false));
    EXPECT_NE(cloned.GetId(), -1);
    // A failed clone also resets the result to -1, so the id from the previous call does not
    // survive.
    EXPECT_FALSE(DC_Level::DC_CloneLevel(&scene, DopeSheetLevelId(999), cloned, false));
    EXPECT_EQ(cloned.GetId(), -1);

    std::vector<AS_CommonLevelId> fromClones;
    // V and its clone share a common id, which is listed once, and the unknown id 999 is passed
    // over.
    DC_Level::DC_BuildCommonLevelIds(scene, {vector->GetLevelId(), clone->GetLevelId(), DopeSheetLevelId(999)},
                                     fromClones);
    EXPECT_EQ(fromClones, (std::vector<AS_CommonLevelId>{vector->GetCommonLevelId()}));
}

// Pegs and cameras as test elements, remembering the camera size asked for.
class PegMaker : public AS_MotionLevelMaker {
public:
    // The factory is given this object's address, so the maker must outlive the creation calls;
    // the destructor takes the pointer out again.
    PegMaker() { AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(this); }
    ~PegMaker() override { AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(nullptr); }
    AS_DopeSheetLevelObj* BuildPeg(const UT_String& name, DopeSheetLevelId id, int) override
    {
        auto* peg = new TestLevel(new TestCommonLevel(AS_CommonLevelId(id.GetId())), id.GetId(), 3);
        peg->SetLevelName(name);
        return peg;
    }
    AS_DopeSheetLevelObj* BuildCamera(const UT_String& name, DopeSheetLevelId id, int, int w, int h) override
    {
        width = w, height = h;
        auto* camera = new TestLevel(new TestCommonLevel(AS_CommonLevelId(id.GetId())), id.GetId(), 4);
        camera->SetLevelName(name);
        return camera;
    }
    // Start at -1, so a match with the project's size shows that BuildCamera was really called.
    int width = -1, height = -1;
};

TEST_F(SelectionScene, CreatedPegsAreHiddenInScenePlanningAndCamerasTakeTheProjectsSize)
{
    PegMaker motion;
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    ASSERT_NE(DC_Level::DC_CreateLevel(&scene, 1, UT_String("Peg"), AS_DopeSheetLevelType(3), 10, ids, commons), nullptr);
    const AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    EXPECT_FALSE(order->IsSceneVisible(order->GetIdxFromLevelId(ids[0])));
    // V serves as the contrast: it is visible, so being hidden comes from creating a peg and not
    // from the scene.
    EXPECT_TRUE(order->IsSceneVisible(order->GetIdxFromLevelId(vector->GetLevelId())));
    CAnimationSetObj project;
    CAnimationSetObj::SetOpenProject(&project);
    ASSERT_NE(DC_Level::DC_CreateLevel(&scene, 1, UT_String("Cam"), AS_DopeSheetLevelType(4), 0, ids, commons), nullptr);
    // The open project is kept outside this test, so the pointer to the local project is taken
    // back once the camera is made.
    CAnimationSetObj::SetOpenProject(nullptr);
    EXPECT_EQ(motion.width, project.GetCameraWidth());
    EXPECT_EQ(motion.height, project.GetCameraHeight());
}

} // namespace
