// The element factory of the document makes real pegs and cameras once the
// motion library is loaded.
#include "MotionLevelSupport.h"

#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"

#include <memory>

TEST(InstalledMotionMaker, FactoryMakesPegsAndCameras)
{
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    std::unique_ptr<AS_DopeSheetLevelObj> peg(factory.CreateLevel(
        AS_DopeSheetLevelType(AS_DopeSheetLevelType::kPeg), UT_String("Walk"), DopeSheetLevelId(7), 12, 0, 0));
    auto* realPeg = dynamic_cast<AS_PegLevelObj*>(peg.get());
    ASSERT_NE(realPeg, nullptr);
    EXPECT_EQ(realPeg->GetLevelName().utf8(), "Walk");
    EXPECT_EQ(realPeg->GetLevelType().Get(), AS_DopeSheetLevelType::kPeg);
    ASSERT_NE(realPeg->GetPegCommon(), nullptr);
    EXPECT_EQ(realPeg->GetPegCommon()->GetPegDuration(), 12);

    struct Row { int duration, width, height, expectedDuration; };
    for (Row r : {Row{0, 1920, 1080, 10}, Row{48, 640, 480, 48}}) {
        SCOPED_TRACE(r.duration);
        std::unique_ptr<AS_DopeSheetLevelObj> camera(
            factory.CreateLevel(AS_DopeSheetLevelType(AS_DopeSheetLevelType::kCamera), UT_String("Cam"),
                                DopeSheetLevelId(8), r.duration, r.width, r.height));
        auto* realCamera = dynamic_cast<AS_CameraLevelObj*>(camera.get());
        ASSERT_NE(realCamera, nullptr);
        EXPECT_EQ(realCamera->GetLevelName().utf8(), "Cam");
        EXPECT_EQ(realCamera->GetDuration(), r.expectedDuration);
        EXPECT_EQ(realCamera->GetWidth(), r.width);
        EXPECT_EQ(realCamera->GetHeight(), r.height);
    }
}

// The global scene-planning selection follows every project's document
// channel and its current scene.
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/SP_SelectionManager.h"

namespace {

CDopeSheetObj* AddScene(CAnimationSetObj& project, const char* name)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(project.GetNextDopeSheetId(), UT_String(name), nullptr);
    project.AddDopeSheet(scene, 0);
    return scene;
}

} // namespace

TEST(InstalledSceneSelection, FollowsTheProjectsChannelAndCurrentScene)
{
    SP_SelectionMgrObservable& manager = SP_GlobalSelectionMgrObservable;
    {
        CAnimationSetObj project;
        // Second on the channel, after the global cell cursor.
        const auto& observers = project.GetDopeSheetNotifProxy()->GetObservers();
        ASSERT_EQ(observers.size(), 2u);
        EXPECT_EQ(observers[0], &AS_GlobalCellIteratorObservable);
        EXPECT_EQ(observers[1], &manager);

        CDopeSheetObj* first = AddScene(project, "One");
        CDopeSheetObj* second = AddScene(project, "Two");
        AS_VectorGraphicLevelObj* ink = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 1);
        second->AddLevel(ink, false);
        project.SetCurrentDopeSheet(first, CAnimationSetObj::ProjectScene);
        EXPECT_EQ(manager.GetProject(), &project);
        EXPECT_EQ(manager.GetCompositionOrder(), first->GetSPCompositionOrder());
        project.SetCurrentDopeSheet(second, CAnimationSetObj::ProjectScene);
        EXPECT_EQ(manager.GetCompositionOrder(), second->GetSPCompositionOrder());
        ASSERT_NE(manager.GetCellIterator(), nullptr);

        // Removing the selected element through the channel clears the selection.
        AS_GlobalCellIteratorObservable.SetSelection(ink);
        ASSERT_TRUE(AS_GlobalCellIteratorObservable.IsLevelSelected(ink->GetLevelId()));
        AS_DopeSheetUpdateData removed;
        removed.m_category = AS_DopeSheetUpdateData::LevelCategory;
        removed.m_kind = AS_DopeSheetUpdateData::LevelsRemoved;
        removed.m_scene = second;
        removed.m_levelIds = {ink->GetLevelId()};
        project.GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, removed);
        EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    }
    // A closed project is followed no longer.
    EXPECT_EQ(manager.GetProject(), nullptr);
    EXPECT_EQ(manager.GetCompositionOrder(), nullptr);
    EXPECT_EQ(manager.GetCellIterator(), nullptr);
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    AS_GlobalCellIteratorObservable.resetSelection();
}

// The program ends with the global selection still on the cell cursor: the
// cursor and the scene access made after the selection are gone by the time
// the selection lets go of the cursor.
TEST(InstalledSceneSelectionDeathTest, ExitWhileTheSelectionHoldsTheCursorEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SP_GlobalSelectionMgrObservable.InitializeForDopesheet(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
