// Cells payloads into scenes: the typed parts of a drag object, elements
// built for the payload's columns (tree, clones, placement), sequences
// dropped column by column with the drawing mode of a drop back onto the
// source element, the dropped rectangle, and damaged payloads.

#include "DrawingTestSupport.h"
#include "DocumentTestSupport.h"

#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One column of a payload: the element it is taken from, the depth its descriptor announces, and
// the frames to capture, count of them starting at first.
struct Column {
    AS_DrawingLevelObj* element;
    int depth;
    long first, count;
};

// A cells payload of the given columns, captured as a copy would be.
struct Payload {
    // Builds the two parallel lists a cells payload consists of. Column i of the input becomes
    // level i in one list and descriptor i in the other, so both must be appended in the same pass
    // and order. The same element may be given twice, which is how the clone test gets two columns
    // of one element.
    Payload(const std::vector<Column>& columns, AS_DopeSheetId sceneId)
        : levels(new DD_DragLevelList(UT_String("drag"), sceneId)), descriptors(new DD_DragLevelDescriptorList)
    {
        // A single table serves the CreateSequence calls of the whole payload, not one table for
        // each column.
        DB_RegisterObjList table;
        for (const Column& c : columns) {
            auto* level = new DD_DragLevel;
            // The properties are what BuildLevel later reads to identify the dragged element; the
            // damaged payload tests overwrite just this part and leave the sequences whole.
            level->SetProperties(c.element->CreateLevelProperties(), true);
            level->AddSequence(c.first,
                               c.element->CreateSequence(c.first, c.count, table, DD_DragMode(false), sceneId, nullptr),
                               true);
            levels->AddLevel(level, true);
            // Depth travels only in the descriptor, not in the level, so a test can give a column
            // a depth that differs from the one its element has in its own scene.
            auto* d = new DD_DragVectorLevelDescriptor(c.depth, true, false);
            d->AddSequence(c.first, c.count);
            descriptors->AddObjectDescriptor(d, true);
        }
    }
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
};

class DragUtil : public ::testing::Test {
protected:
    DragUtil() { scene.Initialize(1, UT_String("S"), nullptr); }

    // Builds a vector element under the scene's next free id and adds it to the scene. The
    // returned pointer is for looking at the element; callers do not delete it.
    AS_VectorGraphicLevelObj* Add(const char* name)
    {
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene.GetNextLevelId());
        scene.AddLevel(level, false);
        return level;
    }
    // Writes the composition order as name:depth pairs separated by spaces, for instance "X:1 A:1
    // B:2 C:1", so that one string comparison checks names, order and nesting together.
    std::string Tree() const
    {
        std::string out;
        for (const AS_CompositionOrder::Node& n : scene.GetSPCompositionOrder()->GetNodes()) {
            if (!out.empty())
                out += ' ';
            out += scene.GetLevelPtr(n.m_levelId)->GetLevelName().utf8() + ":" + std::to_string(n.m_depth);
        }
        return out;
    }
    AS_SPCompositionOrder& Order() { return *scene.GetSPCompositionOrder(); }

    // Declared before the scene, so it is constructed first and destroyed last: the environment is
    // in place for the whole life of the scene and its drawings.
    DrawingEnvironment env;
    CDopeSheetObj scene;
};

// Creates a drawing with the given name suffix and gives it a fake payload carrying value. The
// drawing is not shown in a cell yet; callers do that with SetCellDrawingId before they capture a
// payload from the element.
DopeSheetDrawingId Draw(AS_DrawingLevelObj& level, const char* suffix, int value)
{
    const DopeSheetDrawingId id = level.CreateDrawing(UT_String(suffix));
    auto* v = new FakeVectorDrawing;
    v->value = value;
    level.GetDrawing(id)->SetDrawingObj(v);
    return id;
}

} // namespace

TEST(DragUtilInfo, PartsOfAPayload)
{
    // These results are declared outside the blocks and reused by each GetDragInfo call. The
    // second block expects external to be null although the first one set it, so a call must clear
    // what it does not find and not leave the old pointer.
    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* external = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* descriptors = nullptr;
    DD_DragObjectDataList* data = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
    {
        auto* outside = new DD_DragExternalFileDescriptor;
        // Only a descriptor and no data: just one of the results may be set. A single external
        // descriptor is not a list, so descriptors stays null too.
        DD_DragObject object(nullptr, outside, nullptr, 64);
        DD_DragUtil::GetDragInfo(object, levelDescriptors, levels, external, fileDescriptor, file, descriptors, data,
                                 bitmaps);
        EXPECT_EQ(external, outside);
        EXPECT_EQ(levelDescriptors, nullptr);
        EXPECT_EQ(levels, nullptr);
        EXPECT_EQ(fileDescriptor, nullptr);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(descriptors, nullptr);
    }
    {
        auto* list = new DD_DragLevelDescriptorList;
        auto* cells = new DD_DragLevelList;
        auto* bmp = new DD_DragBmpList;
        // Here the lists are themselves the top-level data and descriptor, with no mixed list
        // around them.
        DD_DragObject object(cells, list, bmp, 64);
        DD_DragUtil::GetDragInfo(object, levelDescriptors, levels, external, fileDescriptor, file, descriptors, data,
                                 bitmaps);
        EXPECT_EQ(levelDescriptors, list);
        EXPECT_EQ(descriptors, list) << "a level descriptor list is a descriptor list";
        EXPECT_EQ(levels, cells);
        EXPECT_EQ(bitmaps, bmp);
        EXPECT_EQ(external, nullptr);
    }
    {
        // Mixed: a file entry, then cells.
        auto* list = new DD_DragObjectDescriptorList;
        auto* values = new DD_DragObjectDataList;
        auto* templ = new DD_DragTemplateFileDescriptor;
        auto* dragFile = new DD_DragFile(UT_Id(5), UT_String("t"));
        auto* cellDescriptors = new DD_DragLevelDescriptorList;
        auto* cells = new DD_DragLevelList;
        // Descriptors and data are matched by position: the template descriptor goes with the file
        // at index 0, the cells descriptor with the cells at index 1. GetDragInfo has to look
        // inside the lists to find the typed parts, while descriptors and data refer to the outer
        // lists.
        list->AddObjectDescriptor(templ, true);
        values->AddData(dragFile, true);
        list->AddObjectDescriptor(cellDescriptors, true);
        values->AddData(cells, true);
        DD_DragObject object(values, list, nullptr, 64);
        DD_DragUtil::GetDragInfo(object, levelDescriptors, levels, external, fileDescriptor, file, descriptors, data,
                                 bitmaps);
        EXPECT_EQ(levelDescriptors, cellDescriptors);
        EXPECT_EQ(levels, cells);
        EXPECT_EQ(fileDescriptor, templ);
        EXPECT_EQ(file, dragFile);
        EXPECT_EQ(data, values);
        // The variant for descriptors alone works on a const list and must find the same parts
        // without any data at hand.
        const DD_DragLevelDescriptorList* cl = nullptr;
        const DD_DragExternalFileDescriptor* ce = nullptr;
        const DD_DragFileDescriptor* cf = nullptr;
        const DD_DragObjectDescriptorList* cd = nullptr;
        DD_DragUtil::GetDragDescriptorInfo(*list, cl, ce, cf, cd);
        EXPECT_EQ(cl, cellDescriptors);
        EXPECT_EQ(cf, templ);
        EXPECT_EQ(cd, list);
        EXPECT_EQ(ce, nullptr);
    }
}

TEST(DragUtilInfo, SelectSequenceGrowsTheRectangle)
{
    // An empty selection has frame -1, so the first sequence must set both corners. Taking a plain
    // minimum would leave the first frame at -1.
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    // The result is the last frame covered, not the one after it: start 4 with length 3 gives 4 +
    // 3 - 1 = 6.
    EXPECT_EQ(DD_CellItrDragUtil::SelectSequence(AS_COVisIdx(1, 3), 4, 3, first, last), 6);
    EXPECT_EQ(first.m_frame, 4);
    EXPECT_EQ(last.m_frame, 6);
    EXPECT_EQ(first.m_visIdx.GetIndex(), 3);
    // The corners grow separately in frames and columns. Column 1 covers frames 8 to 9 and column
    // 5 covers frame 2, so the first corner becomes frame 2 in column 1, a cell that none of the
    // sequences contains, and the last corner becomes frame 9 in column 5.
    DD_CellItrDragUtil::SelectSequence(AS_COVisIdx(1, 1), 8, 2, first, last);
    DD_CellItrDragUtil::SelectSequence(AS_COVisIdx(1, 5), 2, 1, first, last);
    EXPECT_EQ(first.m_frame, 2);
    EXPECT_EQ(first.m_visIdx.GetIndex(), 1);
    EXPECT_EQ(last.m_frame, 9);
    EXPECT_EQ(last.m_visIdx.GetIndex(), 5);
}

TEST_F(DragUtil, NewElementsFollowTheDepthsOfThePayload)
{
    Add("X");
    CDopeSheetObj other;
    other.Initialize(2, UT_String("O"), nullptr);
    // The ids are chosen by hand and belong to the other scene. They say nothing about ids in the
    // target scene, which is why the infos have to link dragged and new elements.
    auto* a = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 1);
    auto* b = AS_VectorGraphicLevelObj::BuildLevel(UT_String("B"), 2);
    auto* c = AS_VectorGraphicLevelObj::BuildLevel(UT_String("C"), 3);
    for (auto* e : {a, b, c})
        other.AddLevel(e, false);
    // Depths 1, 2, 1 make B a child of A and bring C back to the level of A. The elements
    // themselves are added flat to the other scene, so the nesting can only come from the
    // descriptors.
    Payload payload({{a, 1, 0, 1}, {b, 2, 0, 1}, {c, 1, 0, 1}}, 2);
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    ASSERT_TRUE(DD_CellItrDragUtil::BuildLevel(payload.levels.get(), payload.descriptors.get(), scene, Order(), true,
                                               AS_COVisIdx(AS_COVisIdx::AllGroup, -1), true, infos));
    EXPECT_EQ(Tree(), "X:1 A:1 B:2 C:1");
    // The infos keep the order of the payload's columns, one for each column. In an info
    // m_draggedCommonId refers to the element that was dragged and m_levelId to the one made in
    // this scene.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[1].m_draggedCommonId, b->GetCommonLevelId());
    AS_DopeSheetLevelObj* newB = scene.GetLevelPtr(infos[1].m_levelId);
    ASSERT_NE(newB, nullptr);
    // The depth in Tree() is only a number; this checks that the order really links B to the new A
    // as its parent.
    EXPECT_EQ(Order().GetParent(newB), scene.GetLevelPtr(infos[0].m_levelId));

    // Dropped into an existing element (not after it): beside it, as its siblings.
    std::vector<DD_CellItrDragUtil::LevelInfo> again;
    ASSERT_TRUE(DD_CellItrDragUtil::BuildLevel(payload.levels.get(), payload.descriptors.get(), scene, Order(), true,
                                               AS_COVisIdx(AS_COVisIdx::AllGroup, 0), false, again));
    EXPECT_NE(scene.GetLevelPtr(again[0].m_levelId)->GetLevelName(), UT_String("A")) << "names stay unique";
    // X, the three elements of the first drop and three more from the second make 7 nodes.
    EXPECT_EQ(Order().GetNodes().size(), 7u);
}

// Two columns of one element must not become two independent elements. The second column has the
// same common id in its properties as the first, so BuildLevel has to give it a new element that
// shares the common part made for the first.
TEST_F(DragUtil, DraggedClonesStayClones)
{
    CDopeSheetObj other;
    other.Initialize(2, UT_String("O"), nullptr);
    auto* a = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 1);
    other.AddLevel(a, false);
    Draw(*a, "1", 1);
    a->SetCellDrawingId(a->FindDrawing(UT_String("1")), 0);
    Payload payload({{a, 1, 0, 1}, {a, 1, 0, 1}}, 2);
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    ASSERT_TRUE(DD_CellItrDragUtil::BuildLevel(payload.levels.get(), payload.descriptors.get(), scene, Order(), true,
                                               AS_COVisIdx(AS_COVisIdx::AllGroup, -1), true, infos));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(scene.GetLevelPtr(infos[0].m_levelId)->GetLevelName(), UT_String("A"));
    // Different level ids with equal common ids are what makes the two elements clones.
    EXPECT_NE(infos[0].m_levelId, infos[1].m_levelId);
    EXPECT_EQ(infos[0].m_commonId, infos[1].m_commonId) << "one common part";

    // Both columns drop into the shared drawings once.
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    // The banks are handed to the drop empty and serve both columns of the call.
    DD_SharedCellsBankList banks;
    ASSERT_TRUE(DD_CellItrDragUtil::DropSequences(payload.levels.get(), payload.descriptors.get(),
                                                  DD_DropMode(DD_DropMode::kOverwrite), scene, nullptr, Order(), 3,
                                                  infos, true, false, first, last, banks, nullptr));
    // The cast relies on the dragged element being a vector element, so the one built for it is a
    // drawing element as well.
    auto* made = static_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(infos[0].m_levelId));
    // Each column carries the same single drawing. A count of 2 would mean the second column had
    // added its own copy to the shared common part.
    EXPECT_EQ(made->GetCommon()->GetDrawingCount(), 1u);
    // Both columns hold one cell and land on frame 3, so the rectangle starts and ends there.
    EXPECT_EQ(first.m_frame, 3);
    EXPECT_EQ(last.m_frame, 3);
}

// The same payload is dropped first on the element it came from and then on another one. Whether a
// drawing is reused depends on the dragged common id matching the target's, not on an equal name
// alone.
TEST_F(DragUtil, DrawingModeTwoReusesDrawingsOnlyOnTheSourceElement)
{
    AS_VectorGraphicLevelObj* source = Add("S");
    AS_VectorGraphicLevelObj* other = Add("O");
    const DopeSheetDrawingId one = Draw(*source, "1", 10);
    source->SetCellDrawingId(one, 0);
    // Captured once, before the first drop, so both targets receive the same content.
    Payload payload({{source, 1, 0, 1}}, scene.GetDopeSheetId());
    DD_DropMode mode(DD_DropMode::kOverwrite);
    mode.SetDrawingMode(2);
    for (AS_VectorGraphicLevelObj* target : {source, other}) {
        std::vector<DD_CellItrDragUtil::LevelInfo> infos;
        // With create false no element is made; the info refers to the existing column at the
        // given index. That index is looked up from the target's id, so the test does not depend
        // on where the elements stand.
        ASSERT_TRUE(DD_CellItrDragUtil::BuildLevel(
            payload.levels.get(), payload.descriptors.get(), scene, Order(), false,
            Order().GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, target->GetLevelId()), false, infos));
        CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
        DD_SharedCellsBankList banks;
        ASSERT_TRUE(DD_CellItrDragUtil::DropSequences(payload.levels.get(), payload.descriptors.get(), mode, scene,
                                                      nullptr, Order(), 2, infos, false, false, first, last, banks,
                                                      nullptr));
    }
    // The source keeps its one drawing and cell 2 shows the original id. The other element had no
    // drawings, so it receives a new one that keeps the suffix "1".
    EXPECT_EQ(source->GetCommon()->GetDrawingCount(), 1u) << "the same drawing again";
    EXPECT_EQ(source->GetCellDrawingId(2), one);
    EXPECT_EQ(other->GetCommon()->GetDrawingCount(), 1u);
    EXPECT_EQ(other->GetDrawing(other->GetCellDrawingId(2))->GetNameSuffix(), UT_String("1"));

    // Onto the source again where a drawing "1" exists with another element's
    // payload: a new drawing.
    Payload foreign({{other, 1, 2, 1}}, scene.GetDopeSheetId());
    // Written by hand instead of by BuildLevel: target level, target common id, dragged common id.
    // The last two differ here, which marks the drop as coming from a foreign element.
    std::vector<DD_CellItrDragUtil::LevelInfo> infos{{source->GetLevelId(), source->GetCommonLevelId(),
                                                      other->GetCommonLevelId()},
                                                     };
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;
    ASSERT_TRUE(DD_CellItrDragUtil::DropSequences(foreign.levels.get(), foreign.descriptors.get(), mode, scene,
                                                  nullptr, Order(), 5, infos, false, false, first, last, banks,
                                                  nullptr));
    // The suffix "1" is taken on the source by a drawing that is not the dragged one, so the count
    // goes from 1 to 2 and the added drawing is named "2".
    EXPECT_EQ(source->GetCommon()->GetDrawingCount(), 2u);
    EXPECT_EQ(source->GetDrawing(source->GetCellDrawingId(5))->GetNameSuffix(), UT_String("2"));
}

// BuildLevel reads each column's element identity from the properties. When that data ends early,
// the store error has to stay inside BuildLevel and come out as false, with neither an info nor an
// element left behind.
TEST_F(DragUtil, DamagedPropertiesFailTheBuildWithoutAStoreError)
{
    AS_VectorGraphicLevelObj* source = Add("S");
    Draw(*source, "1", 1);
    source->SetCellDrawingId(source->FindDrawing(UT_String("1")), 0);
    // Identities that stop short: after the element id, inside the name,
    // before the common id.
    const std::vector<std::function<void(CPersistentStore&)>> damaged = {
        [](CPersistentStore& s) { s << int32_t(7); },
        [](CPersistentStore& s) { s << int32_t(7) << uint32_t(1000) << uint16_t('A'); },
        [](CPersistentStore& s) { s << int32_t(7) << UT_String("S"); },
    };
    for (size_t k = 0; k < damaged.size(); ++k)
        for (const bool create : {true, false}) {
            SCOPED_TRACE(std::to_string(k) + (create ? " new elements" : " into columns"));
            // A new intact payload for each of the six runs, since the run then replaces its
            // properties.
            Payload payload({{source, 1, 0, 1}}, scene.GetDopeSheetId());
            auto* broken = new DD_DragDataStore;
            damaged[k](*broken->GetStore());
            // Only the properties are replaced, after the capture. The sequences and descriptors
            // stay valid, so a failure can only come from the identity.
            payload.levels->GetLevel(0)->SetProperties(broken, true);
            // Taken just before the build, so the later comparison shows an element that was added
            // and not removed again.
            const int before = Order().GetSize();
            std::vector<DD_CellItrDragUtil::LevelInfo> infos;
            // Starts as true so that the check below fails if BuildLevel throws and never assigns
            // a result.
            bool built = true;
            EXPECT_NO_THROW(built = DD_CellItrDragUtil::BuildLevel(payload.levels.get(), payload.descriptors.get(),
                                                                   scene, Order(), create,
                                                                   AS_COVisIdx(AS_COVisIdx::AllGroup, 0), false, infos));
            EXPECT_FALSE(built);
            EXPECT_TRUE(infos.empty());
            EXPECT_EQ(Order().GetSize(), before) << "no element made for the column";
        }
}

// The frame numbers come from the payload and cannot be relied on, so DropSequences must check
// each range against the scene's limit before it makes cells. Valid frames run from 0 to limit -
// 1.
TEST_F(DragUtil, CellRangesPastTheLastFrameAreRefused)
{
    AS_VectorGraphicLevelObj* source = Add("S");
    Draw(*source, "1", 1);
    source->SetCellDrawingId(source->FindDrawing(UT_String("1")), 0);
    const int32_t limit = static_cast<int32_t>(CDopeSheetObj::kMaxFrames);
    struct Case {
        int target;
        // A gap counts from the end of the range before. {0, 1} then {limit - 2, 1} starts at 0 +
        // 1 + limit - 2 = limit - 1, the last frame, and drops; a gap of limit - 1 starts at limit
        // and is refused. {INT32_MAX - 1, 1} after one cell starts at INT32_MAX, where adding the
        // length no longer fits in 32 bits, so the sum needs a wider type or a check beforehand.
        std::vector<std::pair<int32_t, int32_t>> ranges; // (gap, length) as a payload holds them
        bool drops;
    };
    // The cheap cases come first: before the bound they made a hundred
    // thousand cells, not billions.
    const std::vector<Case> cases = {
        {0, {{0, limit + 1}}, false},
        {0, {{0, 1}, {limit - 1, 1}}, false}, // the second range starts at the limit
        {limit - 1, {{0, 1}}, true},          // the last frame
        {0, {{0, 1}, {limit - 2, 1}}, true},
        {0, {{0, INT32_MAX}}, false},
        {0, {{0, 1}, {INT32_MAX - 1, 1}}, false},
        {limit, {{0, 0}}, false}, // starts past the last frame, though empty
        {0, {{0, -3}}, false},
        {0, {{0, 1}, {-5, 1}}, false}, // before the first frame
    };
    // Inserting cells makes the range's length at once; timing cells makes
    // them up to each frame the payload carries.
    const std::vector<DD_DropMode> modes = {DD_DropMode(DD_DropMode::kInsert), DD_DropMode(DD_DropMode::kOverwrite)};
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t m = 0; m < modes.size(); ++m) {
            const Case& c = cases[i];
            SCOPED_TRACE("case " + std::to_string(i) + " mode " + std::to_string(m));
            DD_DropMode mode = modes[m];
            // Only the overwrite mode, at index 1, gets drawing timing; the insert mode runs
            // without it.
            mode.SetDrawingTiming(m == 1);
            // A new element for each run, so finding it without cells afterwards proves that this
            // run dropped nothing.
            AS_VectorGraphicLevelObj* target = Add("T");
            auto levels = std::make_unique<DD_DragLevelList>(UT_String("drag"), scene.GetDopeSheetId());
            auto descriptors = std::make_unique<DD_DragLevelDescriptorList>();
            auto* level = new DD_DragLevel;
            auto* descriptor = new DD_DragVectorLevelDescriptor(1, true, false);
            DB_RegisterObjList table;
            for (const auto& [gap, length] : c.ranges) {
                // The sequence really holds one cell, whatever length the descriptor claims. The
                // huge ranges therefore cost nothing to build, and the two parts of the payload
                // deliberately disagree.
                level->AddSequence(0, source->CreateSequence(0, 1, table, DD_DragMode(false), scene.GetDopeSheetId(),
                                                             nullptr),
                                   true);
                descriptor->AddSequence(gap, length);
            }
            levels->AddLevel(level, true);
            descriptors->AddObjectDescriptor(descriptor, true);
            // BuildLevel is skipped and the target given directly. The dragged common id is left
            // at its default, as these cases concern frames and not the reuse of drawings.
            std::vector<DD_CellItrDragUtil::LevelInfo> infos{
                {target->GetLevelId(), target->GetCommonLevelId(), AS_CommonLevelId()}};
            CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
            DD_SharedCellsBankList banks;
            const bool dropped = DD_CellItrDragUtil::DropSequences(levels.get(), descriptors.get(), mode, scene,
                                                                   nullptr, Order(), c.target, infos, false, false,
                                                                   first, last, banks, nullptr);
            EXPECT_EQ(dropped, c.drops);
            if (c.drops) // inserting past the end first grows the element up to the frame
                EXPECT_LE(target->GetCells().size(), static_cast<size_t>(limit) + 1);
            else // stops a run that would go on to make billions of cells
                ASSERT_TRUE(target->GetCells().empty()) << "a refused column drops nothing";
        }
}

// A skipped column and a damaged one must be told apart: the first is a success that drops
// nothing, the second a failure.
TEST_F(DragUtil, SkippedColumnsAndDamagedPayloads)
{
    AS_VectorGraphicLevelObj* source = Add("S");
    Draw(*source, "1", 1);
    source->SetCellDrawingId(source->FindDrawing(UT_String("1")), 0);
    Payload payload({{source, 1, 0, 1}}, scene.GetDopeSheetId());
    // Default ids refer to no element, which marks the column as one to pass over.
    std::vector<DD_CellItrDragUtil::LevelInfo> infos{{DopeSheetLevelId(), AS_CommonLevelId(), AS_CommonLevelId()}};
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;
    ASSERT_TRUE(DD_CellItrDragUtil::DropSequences(payload.levels.get(), payload.descriptors.get(),
                                                  DD_DropMode(DD_DropMode::kOverwrite), scene, nullptr, Order(), 4,
                                                  infos, false, false, first, last, banks, nullptr));
    EXPECT_EQ(first.m_frame, -1) << "a skipped column selects nothing";

    // Properties that stop short raise a store error: the drop fails.
    auto* broken = new DD_DragDataStore;
    *broken->GetStore() << int32_t(7);
    payload.levels->GetLevel(0)->SetProperties(broken, true);
    // The column now has a real target again. With the empty info it would be skipped and the
    // damaged properties would not decide the result.
    infos[0] = {source->GetLevelId(), source->GetCommonLevelId(), AS_CommonLevelId()};
    EXPECT_FALSE(DD_CellItrDragUtil::DropSequences(payload.levels.get(), payload.descriptors.get(),
                                                   DD_DropMode(DD_DropMode::kOverwrite), scene, nullptr, Order(), 4,
                                                   infos, false, false, first, last, banks, nullptr));
    EXPECT_EQ(env.messages.records.size(), 0u) << "no warnings shown for a failed drop";
}
