#pragma once
// A scene for the transform commands: pegs and elements under parents with
// keyed functions, a tool context on the project, selection helpers, world
// matrices read back, drag matrices made with Eigen, and a check that every
// stored motion value is finite.

#include "scenetools/PegTestSupport.h"
#include "scenetools/SceneToolsScene.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_Utils.h"
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"
#include "scenetools/commands/DC_InteractiveStaticTransformCommand.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <Eigen/Geometry>

#include <cmath>
#include <initializer_list>
#include <random>

using RowMatrix = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

inline RowMatrix ToEigen(const VS_Matrix& m)
{
    RowMatrix r;
    for (int i = 0; i < 16; ++i)
        r(i / 4, i % 4) = m[i];
    return r;
}

inline VS_Matrix ToVS(const RowMatrix& r)
{
    VS_Matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(r(i / 4, i % 4));
    return m;
}

// A drag in the row-vector form the document uses (p' = p x D), made from a
// column-vector affine map: about pivot, scale (negative = mirror), skew
// (shear of x by y), rotation (degrees), then translation.
inline RowMatrix Drag(double tx, double ty, double rotation, double shear, double sx, double sy,
                      const Eigen::Vector2d& pivot, double tz = 0)
{
    Eigen::Affine3d a = Eigen::Affine3d::Identity();
    a.translate(Eigen::Vector3d(pivot.x() + tx, pivot.y() + ty, tz));
    a.rotate(Eigen::AngleAxisd(rotation * M_PI / 180.0, Eigen::Vector3d::UnitZ()));
    Eigen::Matrix3d s = Eigen::Matrix3d::Identity();
    s(0, 1) = shear;
    a.linear() = a.linear() * s;
    a.scale(Eigen::Vector3d(sx, sy, 1));
    a.translate(Eigen::Vector3d(-pivot.x(), -pivot.y(), 0));
    return RowMatrix(a.matrix().transpose());
}

class TransformSceneTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        scene.reset();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
    }
    // A fresh project (the previous one is closed).
    void Reset()
    {
        scene.reset();
        scene = std::make_unique<SceneToolsProject>();
        context = SP_ToolContext();
        context.m_project = scene->project.get();
        context.m_undoManager = scene->project->GetUndoRedoManager();
        context.m_renderContext = &ops;
        context.m_viewType = 1;
    }
    CAnimationSetObj* Project() { return scene->project.get(); }
    UT_UndoRedoManager* Undo() { return Project()->GetUndoRedoManager(); }

    // A peg on frames start..start+frames-1 with two keys on each function.
    AS_PegLevelObj* MakePeg(const char* name, int start = 0, int frames = 20)
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), scene->scene->GetNextLevelId(), frames);
        scene->scene->AddLevel(peg, false);
        peg->SetStartFrame(start);
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {frames - 1, 30.0}});
        SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {frames - 1, 1.5}});
        SetKeys(peg->GetPegScaleNS(), {{0, 1.0}, {frames - 1, 0.75}});
        SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}, {frames - 1, 10.0}});
        SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {frames - 1, C3DPoint(40, 20, 0)}});
        SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(3, -2, 0)}, {frames - 1, C3DPoint(3, -2, 0)}});
        scene->Bind();
        return peg;
    }
    void Parent(AS_DopeSheetLevelObj* child, AS_DopeSheetLevelObj* parent)
    {
        scene->Parent(child, parent);
        scene->Bind();
    }
    // The levels selected in this order, the cursor at frame on the first.
    void Select(std::initializer_list<AS_DopeSheetLevelObj*> levels, int frame)
    {
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        bool first = true;
        for (AS_DopeSheetLevelObj* level : levels) {
            if (first) {
                scene->Select(level);
                first = false;
                continue;
            }
            AS_GlobalCellIteratorObservable.AddToSelection(scene->Order()->GetVisIdxFromLevelId(
                AS_GlobalCellIteratorObservable.GetSelectionGroup(), level->GetLevelId()));
        }
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
    }
    // The level's own matrix followed by its parents' at frame.
    static RowMatrix World(AS_DopeSheetLevelObj* level, int frame)
    {
        VS_Matrix own, parent;
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
            peg->GetMatrix(own, frame, false);
        else
            own.IdentityMatrix();
        SP_Utils::GetParentMatrix(parent, frame, level);
        return ToEigen(own) * ToEigen(parent);
    }
    UndoRoundTrip::Bytes Bytes() { return UndoRoundTrip(*Project()).Store(); }

    // Every key, static value, offset and camera position of the scene.
    bool AllFinite()
    {
        AS_SPCompositionOrder* order = scene->Order();
        for (int i = 0; i < order->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = order->GetLevelPtr(unsigned(i));
            if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level))
                if (!std::isfinite(camera->GetPositionEW()) || !std::isfinite(camera->GetPositionNS()) ||
                    !std::isfinite(camera->GetPositionFB()))
                    return false;
            auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
            if (!peg)
                continue;
            for (double v : {peg->GetOffsetEW(), peg->GetOffsetNS(), peg->GetOffsetFB(), peg->GetPegStaticRotation(),
                             peg->GetPegStaticSkewing(), peg->GetPegStaticScaleEW(), peg->GetPegStaticScaleNS()})
                if (!std::isfinite(v))
                    return false;
            for (CFunctionBase* f : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                                     peg->GetPegScaleNS()})
                if (f)
                    for (const CFunctionPoint* p : f->GetPointList())
                        if (!std::isfinite(p->GetValue()))
                            return false;
            if (C3DFunction* path = peg->GetPegMotionPath())
                for (const C3DFunctionPoint* p : path->GetPointList()) {
                    const C3DPoint q = p->GetPosition();
                    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                        return false;
                }
        }
        return true;
    }

    std::unique_ptr<SceneToolsProject> scene;
    CGraphicOps ops;
    SP_ToolContext context;
};

// Each family behind one face, so that a test runs on both.
struct TransformFamily {
    const char* name;
    std::function<std::unique_ptr<DC_InteractiveTransformCommand>()> make;
};

inline std::vector<TransformFamily> Families()
{
    return {{"dynamic", [] { return std::make_unique<DC_InteractiveDynamicTransformCommand>(); }},
            {"static", [] { return std::make_unique<DC_InteractiveStaticTransformCommand>(); }}};
}
