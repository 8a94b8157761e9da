// The motion-point tool (tool 7) without windows: views that pick what the
// test names, identity view matrices so that device points are path
// points; adding, deleting and dragging points, the path hit test, the
// selection across overrides.
#include "MotionPointTestSupport.h"

#include "render/VL_View.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "app/editors/VZS_EditorInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using M = SP_ScenePlanningToolManager;

// A scene view whose picking finds what the test put there.
class PickingView : public CSceneViewInterface {
public:
    explicit PickingView(VL_View* parameters) : parameters(parameters) {}
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override {}
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return parameters.get(); }
    bool BuildPickingCanvas() override { return false; }
    CScenePickableInterface* PerformPicking(const UT_Point&, bool) override { return picked.get(); }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override {}
    void Repaint() override {}

    std::unique_ptr<VL_View> parameters;
    std::unique_ptr<SP_PickableObject> picked;
};

PL_Keyboard::Flags Mods(Qt::KeyboardModifiers modifiers) { return PL_Keyboard::Flags(int(modifiers)); }

class MotionPointTool : public MotionPointTest {
protected:
    void SetUp() override
    {
        MotionPointTest::SetUp();
        // A peg from frame 0 whose path runs straight from the origin to
        // (100, 0, 100) over ten frames.
        line = AS_PegLevelObj::BuildPeg(UT_String("Line"), scene->GetNextLevelId(), 11);
        ASSERT_TRUE(scene->AddLevel(line, false));
        SetPathKeys(line->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {10, C3DPoint(100, 0, 100)}});
        line->GetPegMotionPath()->DiscretizeCurve(true);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }
    void TearDown() override
    {
        manager.reset();
        views.clear();
        MotionPointTest::TearDown();
    }
    PickingView* View(VL_View* parameters)
    {
        views.push_back(std::make_unique<PickingView>(parameters));
        manager->SetCurrentView(views.back().get());
        return views.back().get();
    }
    void PickPeg(PickingView* view, AS_DopeSheetLevelObj* level)
    {
        view->picked = std::make_unique<SP_PickablePegLevelObj>(level, false);
    }
    // The device point of the path at a frame (identity matrices).
    UT_Point At(AS_PegLevelObj* level, double frame)
    {
        const C3DPoint p = level->GetPegMotionPath()->ValueAt(frame);
        return UT_Point(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    size_t Undos() const { return project->GetUndoRedoManager()->GetUndoCount(); }

    AS_PegLevelObj* line = nullptr;
    std::vector<std::unique_ptr<PickingView>> views;
};

} // namespace

TEST_F(MotionPointTool, AltClickAddsAKeyAtTheRoundedFrameShiftAControlPointAtTheExactOne)
{
    PickingView* view = View(new VL_TopView);
    PickPeg(view, line);
    const UT_Point p = At(line, 4.5);
    SelectPoint(line, -1);
    tool->SetMatrices(Context());
    C3DPoint hit;
    double t = 0;
    ASSERT_TRUE(tool->FindInDiscretizedCurve(p, hit, t));
    ASSERT_GT(t, 4.4);
    ASSERT_LT(t, 4.6);
    const int rounded = int(std::floor(t + 0.5));

    const size_t before = Undos();
    tool->OnLButtonDown(Context(), Mods(Qt::AltModifier), p, 1);
    tool->OnLButtonUp(Context(), Mods(Qt::AltModifier), p);
    // Undo puts back a copy of the path: always ask the peg for it.
    auto path = [&] { return line->GetPegMotionPath(); };
    ASSERT_EQ(path()->GetPointList().size(), 3u);
    const short key = path()->GetKeyPointNumber(rounded);
    ASSERT_GE(key, 0);
    EXPECT_TRUE(path()->GetFunctionPoint(key)->GetLockedInTime());
    EXPECT_EQ(Undos(), before + 1);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Add Point");
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), key);

    // The occupied frame: a beep and nothing added.
    SelectPoint(line, -1);
    tool->OnLButtonDown(Context(), Mods(Qt::AltModifier), p, 1);
    tool->OnLButtonUp(Context(), Mods(Qt::AltModifier), p);
    EXPECT_EQ(path()->GetPointList().size(), 3u);
    EXPECT_EQ(Undos(), before + 1);

    // Shift: a control point at the fractional frame under the pointer.
    ASSERT_TRUE(project->GetUndoRedoManager()->Undo());
    SelectPoint(line, -1);
    tool->SetMatrices(Context());
    ASSERT_TRUE(tool->FindInDiscretizedCurve(p, hit, t));
    tool->OnLButtonDown(Context(), Mods(Qt::ShiftModifier), p, 1);
    tool->OnLButtonUp(Context(), Mods(Qt::ShiftModifier), p);
    ASSERT_EQ(path()->GetPointList().size(), 3u);
    const C3DFunctionPoint* added = path()->GetFunctionPoint(1);
    // A point not locked in time is retimed along the path when added: its
    // frame is the pointer's to within the path's own arithmetic.
    EXPECT_NEAR(added->GetFrame(), t, 1e-6);
    EXPECT_NE(added->GetFrame(), std::floor(added->GetFrame()));
    EXPECT_FALSE(added->GetLockedInTime());

    // A plain click adds nothing.
    SelectPoint(line, -1);
    tool->OnLButtonDown(Context(), Mods(Qt::NoModifier), At(line, 8), 1);
    tool->OnLButtonUp(Context(), Mods(Qt::NoModifier), At(line, 8));
    EXPECT_EQ(path()->GetPointList().size(), 3u);
}

TEST_F(MotionPointTool, AddingAPointIsOneUndoableStep)
{
    SelectPoint(line, -1);
    C3DPoint p(50, 0, 50);
    const auto trip = UndoRoundTrip(*project).Run([&] { EXPECT_EQ(tool->AddControlPoint(Context(), p, 5, true), 1); });
    EXPECT_TRUE(trip.recorded);
}

TEST_F(MotionPointTool, ThePathBehindTheCameraCannotBeHit)
{
    AS_CameraLevelObj* eye = AS_CameraLevelObj::BuildCamera(UT_String("Eye"), scene->GetNextLevelId(), 10, 640, 480);
    ASSERT_TRUE(scene->AddLevel(eye, false));
    eye->SetPositionFB(50);
    auto* parameters = new VL_CameraView;
    parameters->SetCamera(eye);
    View(parameters);
    SelectPoint(line, -1);
    tool->SetMatrices(Context());
    C3DPoint hit;
    double t = 0;
    // In front (z below 50) it is hit; behind the camera it is not.
    EXPECT_TRUE(tool->FindInDiscretizedCurve(At(line, 2.5), hit, t));
    EXPECT_LE(hit.z, 50.0f);
    EXPECT_FALSE(tool->FindInDiscretizedCurve(At(line, 7.5), hit, t));
    // Seen from further back the whole path can be hit.
    eye->SetPositionFB(1000);
    EXPECT_TRUE(tool->FindInDiscretizedCurve(At(line, 7.5), hit, t));
}

TEST_F(MotionPointTool, OfTwoCrossingsTheOneNearerTheEyeWins)
{
    AS_CameraLevelObj* eye = AS_CameraLevelObj::BuildCamera(UT_String("Eye"), scene->GetNextLevelId(), 10, 640, 480);
    ASSERT_TRUE(scene->AddLevel(eye, false));
    eye->SetPositionFB(1000);
    auto* parameters = new VL_CameraView;
    parameters->SetCamera(eye);
    View(parameters);
    // Out far away, then back nearer the eye over the same device points.
    SetPathKeys(line->GetPegMotionPath(),
                {{0, C3DPoint(0, 0, -500)}, {5, C3DPoint(100, 0, -500)}, {10, C3DPoint(0, 0, 0)}});
    line->GetPegMotionPath()->DiscretizeCurve(true);
    SelectPoint(line, -1);
    tool->SetMatrices(Context());
    std::vector<SP_CanvasControlPointTool::stSelection_t> candidates;
    tool->FindPoints(UT_Point(50, 0), candidates);
    bool before = false, after = false;
    for (const auto& c : candidates)
        (c.frame < 5 ? before : after) = true;
    ASSERT_TRUE(before && after) << candidates.size();
    SP_CanvasControlPointTool::stSelection_t chosen;
    ASSERT_TRUE(tool->ChoosePoint(candidates, chosen));
    EXPECT_GT(chosen.frame, 5.0);
    for (const auto& c : candidates)
        EXPECT_LE(std::fabs(1000.0 - chosen.point.z), std::fabs(1000.0 - c.point.z));
}

TEST_F(MotionPointTool, AltDragOfAChildInTheCameraViewMovesThePointInDepth)
{
    auto* parameters = new VL_CameraView;
    PickingView* view = View(parameters);
    AS_VectorGraphicLevelObj* child = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Child"), scene->GetNextLevelId());
    ASSERT_TRUE(scene->AddLevel(child, false));
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->ChangeParent(order->GetIdxFromLevelId(child->GetLevelId()), order->GetIdxFromLevelId(line->GetLevelId()));
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(10);
    SelectPoint(line, -1);
    view->picked = std::make_unique<SP_PickableBaseLevelObj>(child);

    const C3DPoint start = line->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition();
    const auto trip = UndoRoundTrip(*project).Run([&] {
        tool->OnLButtonDown(Context(), Mods(Qt::AltModifier), UT_Point(10, 10), 1);
        ASSERT_EQ(tool->GetChild(), child);
        ASSERT_NE(tool->GetChildCommand(), nullptr);
        const UT_Point moved(10, 12);
        tool->OnMouseMove(Context(), Mods(Qt::AltModifier), &moved, nullptr, 1);
        tool->OnLButtonUp(Context(), Mods(Qt::AltModifier), moved);
    });
    EXPECT_TRUE(trip.recorded);
    // Redone: the key at frame 10 moved 2 pixels x 30 in depth only.
    const C3DPoint end = line->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition();
    EXPECT_FLOAT_EQ(end.x, start.x);
    EXPECT_FLOAT_EQ(end.y, start.y);
    EXPECT_FLOAT_EQ(std::fabs(end.z - start.z), 60.0f);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), line);
}

TEST_F(MotionPointTool, DeletingTheSecondOfThreeSelectsTheThirdUnderItsNewNumber)
{
    SetPathKeys(line->GetPegMotionPath(),
                {{0, C3DPoint(0, 0, 0)}, {5, C3DPoint(50, 0, 0)}, {10, C3DPoint(100, 0, 0)}});
    SelectPoint(line, 1);
    const auto trip = UndoRoundTrip(*project).Run([&] { EXPECT_TRUE(tool->DeleteControlPoint(Context(), false)); });
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Remove Point");
    EXPECT_EQ(PathFrames(line->GetPegMotionPath()), (std::vector<int>{0, 10}));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 1);
    EXPECT_EQ(line->GetPegMotionPath()->GetFunctionPoint(1)->GetFrame(), 10);

    // The two ends stay, by key and by command.
    const size_t undo = Undos();
    for (int end : {0, 1}) {
        SelectPoint(line, end);
        EXPECT_FALSE(tool->DeleteControlPoint(Context(), true)) << end;
        EXPECT_TRUE(tool->OnKeyDown(Context(), PL_Keyboard::Key(Qt::Key_Delete), false));
    }
    EXPECT_EQ(Undos(), undo);
    EXPECT_EQ(line->GetPegMotionPath()->GetPointList().size(), 2u);
    // Without a selected point Delete is not the tool's.
    SelectPoint(line, -1);
    EXPECT_FALSE(tool->OnKeyDown(Context(), PL_Keyboard::Key(Qt::Key_Delete), false));
}

TEST_F(MotionPointTool, AnOverrideKeepsThePointSelectionAndLeavingDropsItToItsLevel)
{
    SelectPoint(peg, 2);
    tool->OnEnterOverride();
    // The grabber or zoom empties the selection meanwhile.
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    tool->OnExitOverride();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), peg);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 2);

    // Through the manager: Space gives the grabber, its release the tool.
    SelectPoint(peg, 1);
    tool->OnEnterOverride();
    manager->SelectTool(M::kGrabber);
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    tool->OnExitOverride();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 1);

    // A level without a peg part is not remembered.
    SelectPoint(colour, -1);
    tool->OnEnterOverride();
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    tool->OnExitOverride();
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());

    // Leaving the tool: the point gives way to its peg.
    SelectPoint(peg, 1);
    tool->OnExitTool();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kPegLevel));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), peg);
}

TEST_F(MotionPointTool, PasteNeedsASelectedPointAndTakesThePositionOnly)
{
    SP_SplinePointClipboardInfo info;
    info.m_x = 7;
    info.m_y = 8;
    info.m_z = 9;
    info.m_rotation = 45;
    SP_SplinePointPasteSpec spec;
    SelectPoint(line, -1);
    EXPECT_FALSE(tool->CanPerformPastePoint());
    EXPECT_FALSE(tool->PerformPastePoint(Context(), info, false, spec));
    tool->GetPasteSpecs(spec);
    EXPECT_TRUE(spec.m_positionX && spec.m_positionY && spec.m_positionZ);
    spec.m_positionX = spec.m_positionY = spec.m_positionZ = false;
    EXPECT_FALSE(spec.Any());

    SelectPoint(line, 1);
    EXPECT_TRUE(tool->CanPerformPastePoint());
    const KeyList rotation = Keys(line->GetPegRotationAngle());
    EXPECT_TRUE(tool->PerformPastePoint(Context(), info, false, spec));
    const C3DPoint p = line->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition();
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(p.z, 9);
    EXPECT_EQ(Keys(line->GetPegRotationAngle()), rotation);
}
