// Scene picking without a window: what the pickable factory makes for each
// kind of level and mark, how each picked object hands itself to a tool
// (slot, arguments, hover cursor, priority), the select-tool rule of motion
// path ghosts, the hooks installed when the library loads, and the
// manager's picking step (a found object selects, nothing found empties the
// selection, observers hear both).
#include "SceneToolsScene.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "motion/SPO_Settings.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/picking/SP_SceneInit.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes every selection call and hover question as one line.
class SlotTool : public SP_CanvasTool {
public:
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override {}
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override {}
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override {}

    void SetSelectedHandle(int h) override { Note("handle " + std::to_string(h)); }
    void SetSelectedCamera(AS_CameraLevelObj* c) override { Note("camera " + Name(c)); }
    void SetSelectedPeg(AS_DopeSheetLevelObj* p) override { Note("peg " + Name(p)); }
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* e) override { Note("element " + Name(e)); }
    void SetSelectedEffectLevel(AS_EffectLevel* e) override { Note("effect " + Name(e)); }
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* p, int f) override
    {
        Note("frame " + Name(p) + " " + std::to_string(f));
    }
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* p, int n) override
    {
        Note("point " + Name(p) + " " + std::to_string(n));
    }
    void SetSelectedGhostSpline(AS_DopeSheetLevelObj* p, AS_BaseLevelElement* e) override
    {
        Note("ghost " + Name(p) + " " + Name(e));
    }
    void SetEmptySelection() override { Note("empty"); }
    void NotifyForNewSelection() override { Note("notify"); }
    int GetHandleHoverCursor(int h) override { return 100 + h; }
    int GetCameraHoverCursor() override { return 20; }
    int GetPegHoverCursor(bool pivot) override { return pivot ? 31 : 30; }
    int GetDrawingHoverCursor(AS_BaseLevelElement*) override { return 40; }
    int GetFramePointHoverCursor(int frame) override { return 200 + frame; }
    int GetSplinePointHoverCursor(int point) override { return 300 + point; }
    int GetEffectHoverCursor() override { return 50; }

    static std::string Name(const AS_DopeSheetLevelObj* level)
    {
        return level ? level->GetLevelName().utf8() : std::string("-");
    }
    void Note(const std::string& s) { log.push_back(s); }
    std::vector<std::string> log;
};

// The select tool for the ghost rule.
class SelectLikeTool : public SlotTool {};

bool IsSelectLike(const SP_CanvasTool* tool) { return dynamic_cast<const SelectLikeTool*>(tool) != nullptr; }

// A scene view that answers a chosen pickable.
class PickingView : public CSceneViewInterface {
public:
    CGraphicOps* GetGrOps() override { return &ops; }
    void InvalidateCanvas() override {}
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    bool BuildPickingCanvas() override { return true; }
    CScenePickableInterface* PerformPicking(const UT_Point& p, bool wide) override
    {
        asked.push_back({p.x, p.y, wide});
        return answer;
    }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override {}
    void Repaint() override {}

    struct Ask {
        int x, y;
        bool wide;
    };
    std::vector<Ask> asked;
    CScenePickableInterface* answer = nullptr;
    CGraphicOps ops;
};

class ScenePicking : public ::testing::Test {
protected:
    void SetUp() override
    {
        vector = s.Drawing("vector", 0, 0, 0, CM_Rgba(200, 0, 0, 255));
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("bitmap"), s.scene->GetNextLevelId());
        s.scene->AddLevel(bitmap, false);
        page = AS_PageLevelObj::BuildLevel(UT_String("page"), s.scene->GetNextLevelId());
        s.scene->AddLevel(page, false);
        link = AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), s.scene->GetNextLevelId());
        s.scene->AddLevel(link, false);
        peg = s.Peg("peg", 0, 0, C3DPoint(10, 0, 0));
        camera = s.Camera("camera");
        effect = s.Effect("effect");
        sound = s.Sound("sound");
        param = s.Param("param");
        s.Bind();
    }
    static std::unique_ptr<GR_PickableObj> Make(std::function<GR_PickableObj*(SP_PickableLevelObjFactoryInterface&)> f)
    {
        return std::unique_ptr<GR_PickableObj>(f(*SP_PickableLevelObjFactoryInterface::_instance));
    }

    SceneToolsProject s;
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_DopeSheetLevelObj* bitmap = nullptr;
    AS_DopeSheetLevelObj* page = nullptr;
    AS_DopeSheetLevelObj* link = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    AS_EffectLevel* effect = nullptr;
    AS_SoundLevel* sound = nullptr;
    AS_ParamGroupLevel* param = nullptr;
};

} // namespace

TEST_F(ScenePicking, LoadingTheLibraryInstallsTheFactoryTheRenderingPartAndThePickableTest)
{
    SP_PickableLevelObjFactoryInterface* factory = SP_PickableLevelObjFactoryInterface::_instance;
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory, &SP_PickableLevelObjFactoryImpl::Instance());
    AS_DopeSheetRenderer::SPRendering* rendering = AS_DopeSheetRenderer::m_spRendering;
    ASSERT_NE(rendering, nullptr);
    EXPECT_EQ(AS_DopeSheetRenderer::GetSPRenderingImplementation(), rendering);
    // Once more changes nothing.
    EXPECT_TRUE(Sg_InitSP());
    EXPECT_EQ(AS_DopeSheetRenderer::m_spRendering, rendering);
    EXPECT_EQ(SP_PickableLevelObjFactoryInterface::_instance, factory);

    ASSERT_TRUE(SP_ScenePlanningToolManager::s_scenePickableOf);
    SP_PickableHandle handle(3, 0.5);
    EXPECT_EQ(SP_ScenePlanningToolManager::s_scenePickableOf(&handle), &handle);
    CScenePickableInterface other;
    EXPECT_EQ(SP_ScenePlanningToolManager::s_scenePickableOf(&other), nullptr);
}

TEST_F(ScenePicking, TheFactoryMakesOneKindPerLevelKindAndNothingForSoundsAndParameterGroups)
{
    struct Case {
        AS_DopeSheetLevelObj* level;
        const char* kind;
    };
    const Case cases[] = {{vector, "element"}, {bitmap, "element"}, {page, "element"}, {link, "element"},
                          {peg, "peg"},        {camera, "camera"},  {effect, "effect"}, {sound, nullptr},
                          {param, nullptr},    {nullptr, nullptr}};
    for (const Case& c : cases) {
        for (bool pivot : {false, true}) {
            auto made = Make([&](auto& f) { return f.GetPickableDSLevelObj(c.level, pivot); });
            const std::string name = SlotTool::Name(c.level);
            if (!c.kind) {
                EXPECT_EQ(made, nullptr) << name;
                continue;
            }
            ASSERT_NE(made, nullptr) << name;
            auto* level = dynamic_cast<SP_PickableLevelObj*>(made.get());
            ASSERT_NE(level, nullptr) << name;
            EXPECT_EQ(level->GetLevelObj(), c.level) << name;
            const std::string kind = c.kind;
            if (kind == "element")
                EXPECT_NE(dynamic_cast<SP_PickableBaseLevelObj*>(level), nullptr) << name;
            else if (kind == "peg") {
                auto* p = dynamic_cast<SP_PickablePegLevelObj*>(level);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->IsOnPivotPath(), pivot);
            } else if (kind == "camera")
                EXPECT_NE(dynamic_cast<SP_PickableCameraLevelObj*>(level), nullptr);
            else
                EXPECT_NE(dynamic_cast<SP_PickableEffectLevelObj*>(level), nullptr);
        }
    }
}

TEST_F(ScenePicking, EachPickedObjectCallsItsToolSlotAndNamesItsCursorAndPriority)
{
    struct Case {
        std::function<GR_PickableObj*(SP_PickableLevelObjFactoryInterface&)> make;
        std::string selection;
        int cursor;
        int priority;
    };
    const std::vector<Case> cases = {
        {[&](auto& f) { return f.GetPickableDSLevelObj(vector, false); }, "element vector", 40, 1},
        {[&](auto& f) { return f.GetPickableDSLevelObj(peg, false); }, "peg peg", 30, 2},
        {[&](auto& f) { return f.GetPickableDSLevelObj(peg, true); }, "peg peg", 31, 2},
        {[&](auto& f) { return f.GetPickableDSLevelObj(camera, false); }, "camera camera", 20, 1},
        {[&](auto& f) { return f.GetPickableDSLevelObj(effect, false); }, "effect effect", 50, 1},
        {[&](auto& f) { return f.GetPickableHandle(7, 2.5); }, "handle 7", 107, 1},
        {[&](auto& f) { return f.GetPickableSplinePointObj(peg, 2); }, "point peg 2", 302, 3},
        {[&](auto& f) { return f.GetPickableFramePointObj(peg, 4); }, "frame peg 4", 204, 3},
        // The current frame's marker.
        {[&](auto& f) { return f.GetPickableFramePointObj(peg, AS_CellIterator::CURRENT_FRAME); }, "frame peg -2",
         198, 3},
    };
    for (const Case& c : cases) {
        auto made = Make(c.make);
        auto* picked = dynamic_cast<SP_PickableObject*>(made.get());
        ASSERT_NE(picked, nullptr) << c.selection;
        SlotTool tool;
        picked->PerformSelection(&tool);
        EXPECT_EQ(tool.log, std::vector<std::string>{c.selection});
        EXPECT_EQ(picked->GetHoverCursor(&tool), c.cursor) << c.selection;
        EXPECT_EQ(picked->GetPickingPriority(), c.priority) << c.selection;
        // Without a tool nothing is selected and the cursor is the arrow.
        picked->PerformSelection(nullptr);
        EXPECT_EQ(picked->GetHoverCursor(nullptr), 1) << c.selection;
    }
    auto handle = Make([](auto& f) { return f.GetPickableHandle(7, 2.5); });
    EXPECT_EQ(static_cast<SP_PickableHandle*>(handle.get())->GetValue(), 2.5);
}

TEST_F(ScenePicking, AFramePointKeepsThePegsMotionPartAndWithAnElementSelectsTheGhost)
{
    SP_PickableFramePointObj plain(peg, 3, nullptr);
    EXPECT_EQ(plain.GetPegBase(), static_cast<AS_PegLevelBase*>(peg));
    SP_PickableFramePointObj ofCamera(camera, 3, nullptr);
    EXPECT_EQ(ofCamera.GetPegBase(), nullptr);
    SP_PickableFramePointObj ghost(peg, 3, vector);
    SlotTool tool;
    ghost.PerformSelection(&tool);
    EXPECT_EQ(tool.log, std::vector<std::string>{"ghost peg vector"});
    EXPECT_EQ(ghost.GetHoverCursor(&tool), 203);
}

TEST_F(ScenePicking, GhostsAreTakenOnlyByTheSelectTool)
{
    auto made = Make([&](auto& f) { return f.GetPickableGhostSpline(peg, vector); });
    auto* ghost = dynamic_cast<SP_PickableGhostSpline*>(made.get());
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetPickingPriority(), 1);
    SlotTool other;
    SelectLikeTool select;

    // Until the select tool is known, no tool takes a ghost.
    const SP_PickableGhostSpline::SelectToolTest installed = SP_PickableGhostSpline::GetSelectToolTest();
    SP_PickableGhostSpline::SetSelectToolTest(nullptr);
    ghost->PerformSelection(&select);
    EXPECT_TRUE(select.log.empty());
    EXPECT_EQ(ghost->GetHoverCursor(&select), 1);

    SP_PickableGhostSpline::SetSelectToolTest(&IsSelectLike);
    ghost->PerformSelection(&other);
    EXPECT_TRUE(other.log.empty());
    EXPECT_EQ(ghost->GetHoverCursor(&other), 1);
    ghost->PerformSelection(&select);
    EXPECT_EQ(select.log, std::vector<std::string>{"ghost peg vector"});
    EXPECT_EQ(ghost->GetHoverCursor(&select), 3);
    SP_PickableGhostSpline::SetSelectToolTest(installed);
}

TEST_F(ScenePicking, TheManagerSelectsWhatTheViewFindsOrEmptiesTheSelectionAndNotifiesEitherWay)
{
    SPO_SettingsMgr settings(s.project.get());
    SP_ScenePlanningToolManager manager(s.project.get(), &settings);
    PickingView view;
    manager.SetCurrentView(&view);
    SlotTool tool;

    SP_PickablePegLevelObj found(peg, false);
    view.answer = &found;
    manager.PerformPicking(manager.GetToolContext(), &tool, UT_Point(12, 34), true);
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].x, 12);
    EXPECT_EQ(view.asked[0].y, 34);
    EXPECT_TRUE(view.asked[0].wide);
    EXPECT_EQ(tool.log, (std::vector<std::string>{"peg peg", "notify"}));

    // Empty space, and a pickable that is none of the scene tools'.
    CScenePickableInterface foreign;
    for (CScenePickableInterface* answer : {static_cast<CScenePickableInterface*>(nullptr), &foreign}) {
        tool.log.clear();
        view.answer = answer;
        manager.PerformPicking(manager.GetToolContext(), &tool, UT_Point(1, 2), false);
        EXPECT_FALSE(view.asked.back().wide);
        EXPECT_EQ(tool.log, (std::vector<std::string>{"empty", "notify"}));
    }
    manager.SetCurrentView(nullptr);
}
