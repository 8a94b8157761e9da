#pragma once
// A scene for the rotate command and its gizmo: pegs and elements under
// parents, a recording canvas behind a camera-view render context looking
// through the scene's camera, the scene-planning settings and a tool
// context on the project; helpers to draw the gizmo, turn a direction and
// read keys and world positions back.

#include "canvas/TraceCanvas.h"
#include "scenetools/PegTestSupport.h"
#include "scenetools/SceneToolsScene.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_Utils.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "support/UndoRoundTrip.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

inline constexpr double kPi = std::numbers::pi;

// (x, y) of v turned by degrees about z, counter-clockwise; z kept.
inline VS_Vector Turned(const VS_Vector& v, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return VS_Vector(float(v.x * std::cos(a) - v.y * std::sin(a)), float(v.x * std::sin(a) + v.y * std::cos(a)), v.z);
}

inline double Distance2D(const VS_Vector& a, const VS_Vector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class RotateSceneTest : public ::testing::Test {
protected:
    static constexpr unsigned kWidth = 400;
    static constexpr unsigned kHeight = 300;

    void SetUp() override { Reset(); }
    void TearDown() override
    {
        rt::Attach(ops, nullptr);
        settings.reset();
        scene.reset();
    }
    // A fresh project; the view looks through its camera.
    void Reset()
    {
        rt::Attach(ops, nullptr);
        settings.reset();
        scene.reset();
        scene = std::make_unique<SceneToolsProject>();
        settings = std::make_unique<SPO_SettingsMgr>(scene->project.get());
        canvas = std::make_unique<TraceCanvas>(false, kWidth, kHeight);
        ops.SetWindowCoord(0, 0, int(kWidth), int(kHeight));
        ops.m_pickMode = CGraphicOps::NoPicking;
        ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
        rt::Attach(ops, canvas.get());
        Look(dynamic_cast<AS_CameraLevelObj*>(scene->scene->GetCurrentCamera()));
        context = SP_ToolContext();
        context.m_project = Project();
        context.m_undoManager = Undo();
        context.m_renderContext = &ops;
        context.m_viewType = 1;
        context.m_settings = settings.get();
    }
    void Look(AS_CameraLevelObj* camera)
    {
        view.SetCamera(camera);
        view.SetupGraphicOps(ops, AS_GlobalCellIteratorObservable.GetCurrentFrame());
    }
    CAnimationSetObj* Project() { return scene->project.get(); }
    UT_UndoRedoManager* Undo() { return Project()->GetUndoRedoManager(); }
    std::string UndoLabel() { return Undo()->GetUndoLabel().utf8(); }

    // A peg on frames 0..frames-1 at (x, y) with constant rotation and pivot.
    AS_PegLevelObj* MakePeg(const char* name, double x = 0, double y = 0, int frames = 20, double rotation = 0,
                            C3DPoint pivot = C3DPoint(0, 0, 0))
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), scene->scene->GetNextLevelId(), frames);
        scene->scene->AddLevel(peg, false);
        peg->SetOffsetEW(x);
        peg->SetOffsetNS(y);
        SetKeys(peg->GetPegRotationAngle(), {{0, rotation}, {frames - 1, rotation}});
        SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {frames - 1, C3DPoint(0, 0, 0)}});
        SetPathKeys(peg->GetPegPivotPoint(), {{0, pivot}, {frames - 1, pivot}});
        scene->Bind();
        return peg;
    }
    AS_VectorGraphicLevelObj* MakeElement(const char* name, double x, double y, double z = 0)
    {
        AS_VectorGraphicLevelObj* e = scene->Drawing(name, x, y, z, CM_Rgba(200, 0, 0, 255), 40, 20);
        scene->Bind();
        return e;
    }
    void Parent(AS_DopeSheetLevelObj* child, AS_DopeSheetLevelObj* parent)
    {
        scene->Parent(child, parent);
        scene->Bind();
    }
    // The level alone selected and current at frame.
    void Select(AS_DopeSheetLevelObj* level, int frame)
    {
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        scene->Select(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        view.SetupGraphicOps(ops, frame);
    }
    // The gizmo drawn afresh into the recording canvas.
    void Draw(DC_InteractiveRotateCommand& command)
    {
        canvas->drawn.clear();
        canvas->calls.clear();
        command.Draw(ops, true);
    }
    // The level's own matrix followed by its parents' at frame.
    static VS_Matrix World(AS_DopeSheetLevelObj* level, int frame)
    {
        VS_Matrix own, parent, world;
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
            peg->GetMatrix(own, frame);
        else
            own.IdentityMatrix();
        SP_Utils::GetParentMatrix(parent, frame, level);
        world.MatrixMult(own, parent);
        return world;
    }
    VS_Vector Device(const VS_Vector& world)
    {
        VS_Vector d;
        ops.WorldToDevice(world, d);
        return d;
    }
    UndoRoundTrip::Bytes Bytes() { return UndoRoundTrip(*Project()).Store(); }

    std::unique_ptr<SceneToolsProject> scene;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<TraceCanvas> canvas;
    VL_CameraView view;
    CGraphicOps ops;
    SP_ToolContext context;
};
