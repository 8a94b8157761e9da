// The scene export iterator over projects and scenes, export ranges, unique
// element names and the background auto-extension settings.

#include "DocumentTestSupport.h"
#include "DrawingTestSupport.h"

#include "document/project/AS_BkgAutoExtention.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/templates/AS_NodeMap.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/UT_MakeUnique.h"
#include "document/templates/TB_TemplateNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A project with scenes of one vector element each; cells as letters.
class ExportProject {
public:
    ExportProject(std::initializer_list<std::pair<const char*, bool>> scenes)
    {
        auto& bools = UT_Config<UT_ConfigCore>::_boolConfigs;
        bools[UT_ConfigCore::kBool51_FrameNavigationBoundedByScene] = false;
        bools[UT_ConfigCore::kBool56_SoundEditing] = false;
        int id = 1;
        for (const auto& [cells, visible] : scenes) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), nullptr);
            scene->SetVisible(visible);
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), id++);
            SetCells(*level, cells);
            scene->AddLevel(level, false);
            project.AddDopeSheet(scene, 1000);
            levels.push_back(level);
        }
        current = project.GetDopeSheetOrder().front();
        project.SetCurrentDopeSheet(current, CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    ~ExportProject()
    {
        CAnimationSetObj::SetOpenProject(nullptr);
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
    }

    DrawingEnvironment env;
    CAnimationSetObj project;
    CDopeSheetObj* current = nullptr;
    std::vector<AS_VectorGraphicLevelObj*> levels;
};

} // namespace

TEST(SceneExport, WholeProjectSkipsHiddenScenes)
{
    ExportProject p({{"AAAA", true}, {"AAAAAAAAAA", false}, {"AAAAAA", true}});
    AS_SceneExportIterator exporter;
    exporter.InitIterator(&p.project, AS_SceneExportIterator::kNoData);
    EXPECT_TRUE(exporter.ExportFullAnimation());
    AS_CellIterator it;
    std::vector<CDopeSheetObj*> yielded;
    std::vector<int> bottoms;
    while (exporter.GetNextIterator(it)) {
        yielded.push_back(it.GetDopeSheet());
        bottoms.push_back(it.GetBottomFrame());
        EXPECT_EQ(it.GetTopFrame(), 0);
        EXPECT_EQ(it.GetCurrentPos().m_frame, 0) << "at the top-left corner";
    }
    const auto& order = p.project.GetDopeSheetOrder();
    EXPECT_EQ(yielded, (std::vector<CDopeSheetObj*>{order[0], order[2]}));
    EXPECT_EQ(bottoms, (std::vector<int>{3, 5}));
    EXPECT_FALSE(exporter.GetNextIterator(it)) << "stays finished";

    AS_SceneExportIterator counting;
    counting.InitIterator(&p.project, AS_SceneExportIterator::kNoData);
    EXPECT_EQ(counting.GetTotalNbOfFrames(), 4 + 6);
    EXPECT_EQ(counting.GetTotalNbOfFrames(), 10) << "counting walks a copy";
    AS_SceneExportIterator none;
    EXPECT_FALSE(none.GetNextIterator(it));
}

TEST(SceneExport, OneSceneYieldsOnceAndIsClippedToItsLastFrame)
{
    ExportProject p({{"AAAAAAA", true}});
    AS_SceneExportIterator exporter;
    exporter.InitIterator(&p.project, true, 1, 10);
    EXPECT_FALSE(exporter.ExportFullAnimation());
    AS_CellIterator it;
    ASSERT_TRUE(exporter.GetNextIterator(it));
    EXPECT_EQ(it.GetTopFrame(), 0);
    EXPECT_EQ(it.GetBottomFrame(), 6) << "frames 0 to 9 asked, the element ends at 6";
    EXPECT_EQ(it.GetDopeSheet(), p.current);
    EXPECT_FALSE(exporter.GetNextIterator(it));

    AS_SceneExportIterator middle;
    middle.InitIterator(&p.project, true, 3, 5);
    ASSERT_TRUE(middle.GetNextIterator(it));
    EXPECT_EQ(it.GetTopFrame(), 2);
    EXPECT_EQ(it.GetBottomFrame(), 4);
    EXPECT_EQ(it.GetCurrentPos().m_frame, 2);

    AS_SceneExportIterator past;
    past.InitIterator(&p.project, true, 20, 30);
    ASSERT_TRUE(past.GetNextIterator(it));
    EXPECT_TRUE(it.IsOneCellSelection()) << "nothing to export past the end: one cell at frame 0";
    EXPECT_EQ(it.GetTopFrame(), 0);
}

TEST(SceneExport, HiddenElementsAreLeftOutOfThePrivateOrder)
{
    ExportProject p({{"AAA", true}});
    AS_SPCompositionOrder* order = p.current->GetSPCompositionOrder();
    order->SetLevelVisible(0, true);
    order->SetSceneVisible(0, false);
    AS_SceneExportIterator exporter;
    exporter.InitIterator(&p.project, true, -1, -1);
    AS_CellIterator it;
    ASSERT_TRUE(exporter.GetNextIterator(it));
    ASSERT_NE(it.GetCompositionOrder(), order) << "a private copy";
    EXPECT_FALSE(it.GetCompositionOrder()->IsLevelVisible(0));
    EXPECT_TRUE(order->IsLevelVisible(0)) << "the scene's own order is untouched";
}

TEST(SceneExport, ExposureStartsOfTheCurrentElement)
{
    ExportProject p({{"AAAABBBBBB", true}});
    AS_GlobalCellIteratorObservable.Initialize(p.current, p.current->GetSPCompositionOrder());
    AS_SceneExportIterator exporter;
    exporter.InitIterator(&p.project, AS_SceneExportIterator::kExposureStarts, true, -1, -1);
    AS_CellIterator it;
    ASSERT_TRUE(exporter.GetNextIterator(it));
    EXPECT_EQ(it.GetSelectionGroup(), AS_COVisIdx::ColumnGroup) << "seen as the exposure sheet sees the cursor";
    EXPECT_EQ(exporter.GetExportRange(it), (std::vector<int>{0, 4}));
    EXPECT_FALSE(exporter.GetNextIterator(it));

    AS_SceneExportIterator counting;
    counting.InitIterator(&p.project, AS_SceneExportIterator::kExposureStarts, true, -1, -1);
    EXPECT_EQ(counting.GetTotalNbOfFrames(), 2);
    AS_SceneExportIterator frames;
    frames.InitIterator(&p.project, AS_SceneExportIterator::kExposureStarts, true, 2, 8);
    ASSERT_TRUE(frames.GetNextIterator(it));
    EXPECT_EQ(it.GetTopFrame(), 1);
    EXPECT_EQ(it.GetBottomFrame(), 7);
    EXPECT_EQ(frames.GetExportRange(it), (std::vector<int>{4})) << "only frames where an exposure starts";
}

namespace {
struct Names {
    bool Taken(const UT_String& name) const { return taken.count(name.utf8()) != 0; }
    std::set<std::string> taken;
};
} // namespace

TEST(UniqueNames, MakeUniqueCountsOnOrAppends)
{
    const struct {
        std::set<std::string> taken;
        const char* name;
        const char* unique;
    } cases[] = {
        {{}, "Element", "Element"},
        {{"Element", "Element 2"}, "Element", "Element 3"},
        {{"Element", "Element 2"}, "Element 2", "Element 3"},
        {{"Element x"}, "Element x", "Element x 2"},
        {{"1", "2"}, "1", "3"},
        {{"Tree 0"}, "Tree 0", "Tree 0 2"},
        {{"A 7", "A 8"}, "A 7", "A 9"},
    };
    for (const auto& c : cases) {
        Names names{c.taken};
        EXPECT_EQ(UT_MakeUnique<Names>(&names, &Names::Taken).MakeUnique(UT_String(c.name)), c.unique) << c.name;
    }
    // Scenes use it for element names.
    DrawingEnvironment env;
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), nullptr);
    scene.AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 1), false);
    EXPECT_EQ(scene.UniqLevelName(UT_String("Tree")), "Tree 2");
}

TEST(BackgroundExtension, FrameRangeOfTheCurrentOrGivenScene)
{
    AS_BkgAutoExtention* settings = AS_BkgAutoExtention::GetInstance();
    ASSERT_EQ(settings, AS_BkgAutoExtention::GetInstance());
    CAnimationSetObj::SetOpenProject(nullptr);
    EXPECT_EQ(settings->GetFirstFrame(nullptr), -1);
    EXPECT_EQ(settings->GetLastFrame(nullptr), -1);
    EXPECT_FALSE(settings->GetFirstFlag());
    EXPECT_TRUE(settings->GetSecondFlag());
    EXPECT_TRUE(settings->GetExcluded().empty());
    {
        CDopeSheetObj alone;
        alone.Initialize(1, UT_String("S"), nullptr);
        EXPECT_EQ(settings->GetFirstFrame(&alone), -1) << "no project open";
    }
    {
        const std::string frames1to48 = "." + std::string(48, 'A');
        ExportProject p({{frames1to48.c_str(), true}, {"AA", true}});
        EXPECT_EQ(settings->GetFirstFrame(nullptr), 1);
        EXPECT_EQ(settings->GetLastFrame(nullptr), 48);
        CDopeSheetObj* second = p.project.GetDopeSheetOrder()[1];
        EXPECT_EQ(settings->GetLastFrame(second), 1);
        EXPECT_EQ(settings->GetLastFrame(nullptr), 48) << "a null scene is the current scene again";
        EXPECT_FALSE(p.current->IsBackgroundExtensionLevel(DopeSheetLevelId(1)));
    }
    // Its record: two flags and the id list.
    DB_MemFile file;
    {
        CPersistentStore out(&file, true);
        settings->Store(out);
    }
    EXPECT_EQ(BytesOf(file), (Bytes{0, 1, 0, 0, 0, 0}));
}

namespace {
struct FakeNodeServices : AS_NodeMapServices {
    UT_Id GetNodeId(const TB_Node* n) const override { return n->GetId(); }
    UT_String GetFullDisplayName(const TB_Node* n) const override { return n->GetName(); }
    TB_Node* TryRecover(const UT_String& name, bool local) override
    {
        recovered.push_back({name.utf8(), local});
        return nullptr;
    }
    std::vector<std::pair<std::string, bool>> recovered;
};
} // namespace

TEST(NodeMap, InsertFindRemoveAndCompatibilityFind)
{
    FakeNodeServices services;
    AS_NodeMapServices::Set(&services);
    TB_Node global(UT_Id(5), UT_String("Global/Trees/Oak")), local(UT_Id(3), UT_String("Local/Trees/Elm")),
        twin(UT_Id(5), UT_String("Global/Other"));
    AS_NodeMap map;
    EXPECT_TRUE(map.Insert(&global));
    EXPECT_TRUE(map.Insert(&local));
    EXPECT_FALSE(map.Insert(&twin)) << "the id is present";
    EXPECT_EQ(map.Find(UT_Id(5)), &global);
    EXPECT_EQ(map.CompatibilityFind(UT_String("Trees/Oak"), false), &global);
    EXPECT_EQ(map.CompatibilityFind(UT_String("Trees/Oak"), true), nullptr) << "only under the global prefix";
    EXPECT_EQ(services.recovered, (std::vector<std::pair<std::string, bool>>{{"Local/Trees/Oak", true}}));
    EXPECT_EQ(map.CompatibilityFind(UT_String("Trees/Elm"), true), &local);
    EXPECT_EQ(map.Remove(UT_Id(3)), &local);
    EXPECT_EQ(map.Remove(UT_Id(3)), nullptr);
    EXPECT_EQ(map.Find(UT_Id(3)), nullptr);
    AS_NodeMapServices::Set(nullptr);
}

TEST(ProjectCursor, TheProjectAimsTheGlobalCursorAndItsChannelKeepsItValid)
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable;
    {
        ExportProject p({{"AAA", true}, {"BBBB", true}});
        EXPECT_EQ(global.GetDopeSheet(), p.current);
        EXPECT_EQ(global.GetCompositionOrder(), p.current->GetSPCompositionOrder());
        EXPECT_TRUE(global.IsOneCellSelection());

        // Element changes reach the cursor first through the project's channel.
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 1, 0, 2, 0);
        AS_GlobalCellIteratorObservable.SetCurrentPos(2, AS_COVisIdx(1, 0));
        p.current->DeleteLevel(p.levels[0]->GetLevelId(), false);
        p.project.GetDopeSheetNotifProxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsRemoved, *p.current,
                                                           {p.levels[0]->GetLevelId()}, {});
        EXPECT_EQ(global.GetCurrentPos().m_visIdx.GetIndex(), -1);
        EXPECT_EQ(global.GetCurrentPos().m_frame, 0);

        // An iterator of the other scene is re-aimed at the current one.
        CDopeSheetObj* second = p.project.GetDopeSheetOrder()[1];
        p.project.SetCurrentDopeSheet(second, CAnimationSetObj::ProjectScene);
        EXPECT_EQ(global.GetDopeSheet(), second);
        AS_CellIterator old(p.current, p.current->GetSPCompositionOrder(), CSelection(1, AS_COVisIdx(1, 0)),
                            CSelection(9, AS_COVisIdx(1, 0)));
        p.project.ValidateIterator(old, true);
        EXPECT_EQ(old.GetDopeSheet(), second);
        EXPECT_EQ(old.GetCompositionOrder(), second->GetSPCompositionOrder());
        EXPECT_EQ(old.GetCurrentPos(), CSelection(1, AS_COVisIdx(1, 0)));
        EXPECT_EQ(old.GetBottomFrame(), 3) << "frames clamped to the scene's range";
    }
    EXPECT_EQ(global.GetCompositionOrder(), nullptr) << "a closed project leaves no order behind";
}

TEST(SceneExport, PegKeysAndExposureStarts)
{
    ExportProject p({{"AAAAABBBBB", true}});
    FakeMotion motion;
    auto* peg = static_cast<FakeCommonPeg*>(p.levels[0]->GetCommonPegLevel());
    peg->rotation.reset(new CFunctionBase({{0, 0}, {3, 1}, {7, 2}}, 8));

    AS_SceneExportIterator keys;
    keys.InitIterator(&p.project, AS_SceneExportIterator::kPegKeys);
    AS_CellIterator it;
    ASSERT_TRUE(keys.GetNextIterator(it));
    EXPECT_EQ(keys.GetExportRange(it), (std::vector<int>{0, 3, 7}));

    // Keys that start a new exposure only: 3 lies in the exposure listed at 0.
    AS_GlobalCellIteratorObservable.Initialize(p.current, p.current->GetSPCompositionOrder());
    AS_SceneExportIterator both;
    both.InitIterator(&p.project, AS_SceneExportIterator::kPegKeysAndExposureStarts, true, -1, -1);
    ASSERT_TRUE(both.GetNextIterator(it));
    EXPECT_EQ(both.GetExportRange(it), (std::vector<int>{0, 7}));
    EXPECT_EQ(both.GetTotalNbOfFrames(), 0) << "the iterator was used up";
    AS_SceneExportIterator fresh;
    fresh.InitIterator(&p.project, AS_SceneExportIterator::kPegKeysAndExposureStarts, true, -1, -1);
    EXPECT_EQ(fresh.GetTotalNbOfFrames(), 2);
}
