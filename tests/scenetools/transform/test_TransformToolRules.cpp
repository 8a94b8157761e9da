// The transform tools (2 and 3) without a window: what each selection slot
// does to the selection and to the drag flag, which extensions are refused,
// the drag arithmetic (Shift's 15-degree floor, mirroring scales, skews whose
// grabbed edge follows the pointer, degenerate presses that change nothing),
// the arrow offsets of each view, the pivot (fixed in the world, kept across
// frames, a camera's in front of it) and the flip as one undo step.

#include "scenetools/commands/TransformCommandSupport.h"

#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "motion/SPO_Settings.h"
#include "scenetools/commands/DC_InteractiveCommand.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/transform/SP_CanvasTransformTool.h"
#include "support/UndoRoundTrip.h"

#include <QDomDocument>
#include <QFile>
#include <QtCore/qnamespace.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Converts the case tables' degrees to the radians that std::cos and std::sin take.
constexpr double kPi = 3.14159265358979323846;

// Build is not called by the fixture itself, so a test that needs levels calls it first. The
// rotation, scale and skew tests skip it on purpose: they run with null level pointers and a null
// settings manager, and with no selected peg to add to the pivot.
class TransformToolTest : public TransformSceneTest {
protected:
    // Two root pegs (A with a child peg and an element under it, B), a
    // clone of A, an element of its own, a second camera and an effect.
    void Build()
    {
        pegA = MakePeg("PegA");
        pegB = MakePeg("PegB");
        childPeg = MakePeg("ChildPeg");
        red = scene->Drawing("Red", 10, 5, 0, CM_Rgba(200, 0, 0, 255));
        blue = scene->Drawing("Blue", 400, 5, 0, CM_Rgba(0, 0, 200, 255));
        // The clone gets a fresh level id from the scene and has to be added by hand. The cast is
        // needed because Clone hands back a more general level type.
        cloneA = dynamic_cast<AS_PegLevelObj*>(pegA->Clone(scene->scene->GetNextLevelId(), true));
        scene->scene->AddLevel(cloneA, false);
        camera = scene->Camera("Camera2");
        // The pivot test relies on this distance: it expects the camera's pivot at -1500 - 4000 =
        // -5500.
        camera->SetPositionFB(-1500);
        effect = scene->Effect("Effect");
        scene->Bind();
        Parent(childPeg, pegA);
        Parent(red, pegA);
        // Tests that loop over both tools call Build again, which replaces this manager. The tool
        // of the previous round is a local of the loop body, so it is gone before its settings
        // are.
        settings = std::make_unique<SPO_SettingsMgr>(Project());
    }
    std::unique_ptr<SP_CanvasTransformTool> Tool(bool isStatic)
    {
        auto tool = std::make_unique<SP_CanvasTransformTool>(isStatic);
        // The tool gets a bare pointer and the fixture keeps ownership, so a tool must not outlive
        // the fixture or the next Build.
        tool->SetSettingsMgr(settings.get());
        return tool;
    }
    bool Selected(AS_DopeSheetLevelObj* level)
    {
        // The selection lives in one global object and is looked up by level id. Two tools in the
        // same test therefore act on the same selection, and it carries over from one case to the
        // next unless it is reset.
        return AS_GlobalCellIteratorObservable.IsLevelSelected(level->GetLevelId());
    }
    int Count() { return AS_GlobalCellIteratorObservable.GetAbsoluteSelection().GetNumberOfLevels(); }

    AS_PegLevelObj *pegA = nullptr, *pegB = nullptr, *childPeg = nullptr, *cloneA = nullptr;
    AS_VectorGraphicLevelObj *red = nullptr, *blue = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    AS_EffectLevel* effect = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
};

// VS_Vector holds floats, so the doubles are narrowed here. Small whole numbers such as 10 or -3
// survive exactly, which is why some checks can use EXPECT_EQ.
VS_Vector V(double x, double y, double z = 0) { return VS_Vector(float(x), float(y), float(z)); }

// Treats the vector as a point, translation included: the tests expect a pivot away from the
// origin to map onto itself.
VS_Vector Map(const VS_Matrix& m, const VS_Vector& p) { return m.TransformVector(p); }

} // namespace

TEST_F(TransformToolTest, ThePressesOfEachToolSelectAndDragAsTheirRulesSay)
{
    Build();
    // Chooses which of the tool's setters the press goes through. kChildElement presses the red
    // drawing, whose parent is pegA, while kElement presses the blue one, which has no parent
    // here.
    enum What { kPeg, kElement, kCamera, kChildElement };
    struct Case {
        const char* name;
        bool isStatic;
        AS_DopeSheetLevelObj* selectedBefore; // null: nothing selected
        bool shift;
        What what;
        // Expected: the pressed level selected afterwards, how many levels
        // are selected, whether the press drags.
        bool selectedAfter;
        // Together with selectedAfter this tells replacing from ignoring. With pegB selected
        // before, a camera press ends at 1 for both tools: for tool 3 it is the camera, for tool 2
        // it is still pegB.
        int count;
        bool grab;
    };
    // The rows copy the level pointers, so Build has to run before the table is made.
    const Case cases[] = {
        {"Shift on a selected peg removes it", true, pegA, true, kPeg, false, 0, false},
        {"Shift on a selected peg removes it (tool 2)", false, pegA, true, kPeg, false, 0, false},
        {"a plain click on a selected peg drags", true, pegA, false, kPeg, true, 1, true},
        {"a plain click on a selected peg drags (tool 2)", false, pegA, false, kPeg, true, 1, true},
        {"an unselected element is selected, not dragged", true, nullptr, false, kElement, true, 1, false},
        {"an unselected element is selected, not dragged (tool 2)", false, pegB, false, kElement, true, 1, false},
        {"tool 3 selects a camera and drags it", true, pegB, false, kCamera, true, 1, true},
        {"tool 2 ignores a camera", false, pegB, false, kCamera, false, 1, false},
        {"a child of a selected peg drags the peg", true, pegA, false, kChildElement, false, 1, true},
        {"a child of a selected peg drags the peg (tool 2)", false, pegA, false, kChildElement, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left in the global selection, so that a null
        // selectedBefore really means an empty one.
        AS_GlobalCellIteratorObservable.resetSelection();
        if (c.selectedBefore)
            Select({c.selectedBefore}, 0);
        auto tool = Tool(c.isStatic);
        tool->InitPivotPoint(true);
        // A nonzero offset serves as a marker: it must read (0, 0) after a Shift removal and still
        // (7, -3) after a camera press that tool 2 ignores.
        tool->SetPivotOffset(V(7, -3));
        // The extend flag must be set before the press, because the setters below decide between
        // replacing, adding and removing by it.
        tool->SetExtend(c.shift);
        AS_DopeSheetLevelObj* pressed = nullptr;
        switch (c.what) {
        case kPeg:
            pressed = pegA;
            tool->SetSelectedPeg(pegA);
            break;
        case kElement:
            pressed = blue;
            tool->SetSelectedBaseLevelElement(blue);
            break;
        case kCamera:
            pressed = camera;
            tool->SetSelectedCamera(camera);
            break;
        case kChildElement:
            pressed = red;
            tool->SetSelectedBaseLevelElement(red);
            break;
        }
        EXPECT_EQ(Selected(pressed), c.selectedAfter);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(tool->IsGrab(), c.grab);
        // The count of 1 and the unselected child leave open which level is selected. This pins it
        // to the parent peg, the one the drag will move.
        if (c.what == kChildElement) {
            EXPECT_TRUE(Selected(pegA));
        }
        if (c.shift) { // removing resets the user's pivot offset
            EXPECT_EQ(tool->GetPivotOffset(), V(0, 0));
        }
        if (c.what == kCamera && !c.isStatic) {
            EXPECT_EQ(tool->GetPivotOffset(), V(7, -3)) << "a camera press changes nothing for tool 2";
        }
    }
}

TEST_F(TransformToolTest, ExtensionsRefuseRelativesClonesMixedFamiliesAndEffects)
{
    Build();
    // One tool serves the whole table, so its extend flag stays as last set. The later parts of
    // this test set it again before they depend on it.
    auto tool = Tool(true);
    struct Case {
        const char* name;
        AS_DopeSheetLevelObj* first;
        AS_DopeSheetLevelObj* added;
        bool accepted;
    };
    const Case cases[] = {
        {"a descendant of a selected peg", pegA, childPeg, false},
        {"an ancestor of a selected peg", childPeg, pegA, false},
        {"a clone of a selected peg", pegA, cloneA, false},
        {"an unrelated peg", pegA, pegB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.first}, 0);
        tool->SetExtend(true);
        tool->SetSelectedLevel(c.added);
        EXPECT_EQ(Selected(c.added), c.accepted);
        // A refused extension must leave the earlier selection as it was, not empty it or swap it
        // for the new level.
        EXPECT_TRUE(Selected(c.first));
        // Holds for the refused rows because the relative or clone never got in, and for the
        // accepted row because two unrelated pegs may be dragged together.
        EXPECT_TRUE(tool->ValidateExistingSelection());
    }

    // Mixed families pass one by one but not together: no drag starts.
    Select({pegB}, 0);
    tool->SetExtend(true);
    tool->SetSelectedBaseLevelElement(blue);
    EXPECT_TRUE(Selected(blue));
    EXPECT_FALSE(tool->ValidateExistingSelection());

    // An effect level: tool 3 selects it alone, tool 2 ignores it; neither drags it.
    Select({pegB}, 0);
    // A second tool of the other kind looks at the same global selection, so pegB must still be
    // selected after its press.
    auto tool2 = Tool(false);
    tool2->SetSelectedEffectLevel(effect);
    EXPECT_TRUE(Selected(pegB));
    // Extend is still on from the mixed-family part. Without clearing it, this press would be an
    // extension and the check for a lone effect would test something else.
    tool->SetExtend(false);
    tool->SetSelectedEffectLevel(effect);
    EXPECT_TRUE(Selected(effect));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(tool->ValidateExistingSelection());

    // An empty press empties the selection unless Shift extends it.
    Select({pegA}, 0);
    // The extending press comes first because it must leave pegA in place for the plain press that
    // follows to remove.
    tool->SetExtend(true);
    tool->SetEmptySelection();
    EXPECT_TRUE(Selected(pegA));
    tool->SetExtend(false);
    tool->SetEmptySelection();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(tool->HasSelectionChanged());
    EXPECT_TRUE(tool->GetSelectionBox().IsEmpty());
}

TEST_F(TransformToolTest, ShiftFloorsRotationsToFifteenDegrees)
{
    auto tool = Tool(true);
    // Nothing is selected, so the offset alone makes up the world pivot: (10, 20).
    tool->SetPivotOffset(V(10, 20));
    tool->SetSelectedHandle(SP_CanvasTransformTool::kRotation);
    struct Case {
        double theta; // the unconstrained angle, degrees
        bool shift;
        double expected;
    };
    // Shift rounds down to a multiple of 15, not toward zero and not to the nearest. 29.9 / 15 =
    // 1.99 floors to 1, giving 15. -0.1 / 15 floors to -1, giving -15, where truncation would give
    // 0. -29.9 floors to -2, giving -30.
    const Case cases[] = {{29.9, true, 15}, {-0.1, true, -15}, {15, true, 15}, {44.99, true, 30},
                          {-29.9, true, -30}, {29.9, false, 29.9}, {-0.1, false, -0.1}};
    const VS_Vector pivot = tool->GetWorldPivot();
    // A hard stop, since the points below are laid out around (10, 20) and would mean nothing with
    // another pivot.
    ASSERT_EQ(pivot.x, 10);
    ASSERT_EQ(pivot.y, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta);
        // The angle grows as the pointer turns clockwise from the press.
        const double a = -c.theta * kPi / 180.0;
        const VS_Vector press = V(10 + 100, 20, pivot.z);
        // The pointer sits at radius 50 while the press is at 100. If distance leaked into the
        // result, the mapped press would leave its circle of radius 100 and the checks on q would
        // fail.
        const VS_Vector now = V(10 + 50 * std::cos(a), 20 + 50 * std::sin(a), pivot.z);
        tool->SetGesturePoints(press, now);
        tool->SetShiftHeld(c.shift);
        VS_Matrix m;
        // Both start as true so that the false expected below proves the call writes them.
        bool fx = true, fy = true;
        VS_Vector current = now;
        tool->CalculateCurrentTransform(m, current, fx, fy);
        // The angle is read after CalculateCurrentTransform, which works it out from the gesture
        // points and the Shift state set just before.
        EXPECT_NEAR(tool->GetDragAngle(), c.expected, 1e-3);
        EXPECT_FALSE(fx);
        EXPECT_FALSE(fy);
        // The pivot stays; the press turns by the angle about it.
        const VS_Vector p = Map(m, pivot);
        EXPECT_NEAR(p.x, 10, 1e-3);
        EXPECT_NEAR(p.y, 20, 1e-3);
        const VS_Vector q = Map(m, press);
        EXPECT_NEAR(q.z, pivot.z, 1e-2);
        // For 29.9 with Shift the expected turn is 15 degrees clockwise: the press at (110, 20)
        // goes to (10 + 96.59, 20 - 25.88) = (106.59, -5.88).
        const double e = -c.expected * kPi / 180.0;
        EXPECT_NEAR(q.x, 10 + 100 * std::cos(e), 1e-2);
        EXPECT_NEAR(q.y, 20 + 100 * std::sin(e), 1e-2);
    }
}

TEST_F(TransformToolTest, ScalesMirrorAcrossThePivotAndNeverReachZero)
{
    auto tool = Tool(true);
    tool->SetPivotOffset(V(0, 0));
    // Points are given from the pivot, at its depth.
    const VS_Vector pivot = tool->GetWorldPivot();
    struct Case {
        int handle;
        VS_Vector press, now;
        bool shift;
        // Each factor is the pointer's distance from the pivot over that of the press, per axis
        // and with its sign. A flip flag is expected exactly where the factor is negative.
        double sx, sy;
        bool flipX, flipY;
    };
    // Pressed at x 100 and dragged to -50, the horizontal handle gives -50 / 100 = -0.5 and
    // ignores y. At x 0 the factor becomes 0.0001, as zero would flatten the level beyond
    // recovery. With Shift the diagonals use the larger magnitude on both axes and keep each
    // axis's sign: (50, -120) from (100, 40) gives 0.5 and -3, hence 3 and -3.
    const Case cases[] = {
        {SP_CanvasTransformTool::kScaleHorizontal, V(100, 40), V(-50, 90), false, -0.5, 1, true, false},
        {SP_CanvasTransformTool::kScaleHorizontal, V(100, 40), V(0, 40), false, 0.0001, 1, false, false},
        {SP_CanvasTransformTool::kScaleVertical, V(100, 40), V(-50, 20), false, 1, 0.5, false, false},
        {SP_CanvasTransformTool::kScaleVertical, V(100, 40), V(30, -80), false, 1, -2, false, true},
        {SP_CanvasTransformTool::kScaleDiagonalUp, V(100, 40), V(200, 60), false, 2, 1.5, false, false},
        {SP_CanvasTransformTool::kScaleDiagonalUp, V(100, 40), V(200, 60), true, 2, 2, false, false},
        {SP_CanvasTransformTool::kScaleDiagonalDown, V(100, 40), V(-150, 60), true, -1.5, 1.5, true, false},
        {SP_CanvasTransformTool::kScaleDiagonalDown, V(100, 40), V(50, -120), true, 3, -3, false, true},
        // The pointer on the pivot itself: no ratio, no change.
        {SP_CanvasTransformTool::kScaleDiagonalDown, V(100, 40), V(0, 0), false, 1, 1, false, false},
        // The press level with the pivot in x (or y): that factor stays 1.
        {SP_CanvasTransformTool::kScaleHorizontal, V(0, 40), V(80, 40), false, 1, 1, false, false},
        {SP_CanvasTransformTool::kScaleDiagonalUp, V(0, 40), V(80, 80), false, 1, 2, false, false},
        {SP_CanvasTransformTool::kScaleDiagonalUp, V(100, 0), V(50, 80), false, 0.5, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << " " << c.now.x << "," << c.now.y << " shift " << c.shift);
        tool->SetSelectedHandle(c.handle);
        tool->SetShiftHeld(c.shift);
        // The table is relative to the pivot, so the pivot is added back to get the world points
        // that SetGesturePoints takes.
        const VS_Vector press = pivot + c.press, now = pivot + c.now;
        tool->SetGesturePoints(press, now);
        VS_Matrix m;
        bool fx = false, fy = false;
        VS_Vector current = now;
        tool->CalculateCurrentTransform(m, current, fx, fy);
        // Elements 0 and 5 lie on the diagonal of the 4x4 matrix and hold the x and y factors.
        EXPECT_NEAR(m[0], c.sx, 1e-6);
        EXPECT_NEAR(m[5], c.sy, 1e-6);
        EXPECT_EQ(fx, c.flipX);
        EXPECT_EQ(fy, c.flipY);
        // Looks at the whole matrix, because a division by a zero distance could also spoil the
        // translation that keeps the pivot in place, which the two factors would not show.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m[i]));
    }
}

TEST_F(TransformToolTest, SkewsShearAboutThePivotSoTheGrabbedEdgeFollowsThePointer)
{
    auto tool = Tool(true);
    tool->SetPivotOffset(V(20, -10));
    const VS_Vector pivot = tool->GetWorldPivot();
    // At the pivot's depth.
    auto V = [&pivot](double x, double y) { return VS_Vector(float(x), float(y), pivot.z); };
    struct Case {
        int handle;
        VS_Vector press, now;
    };
    // The shear is the pointer's travel along the edge over the edge's distance from the pivot
    // (20, -10). First row: travel 110 - 50 = 60, distance 90 + 10 = 100, shear 0.6. Third row:
    // travel 35, distance -70 + 10 = -60, so the shear is negative and the bottom edge still goes
    // right with the pointer.
    const Case cases[] = {
        {SP_CanvasTransformTool::kSkewHorizontal, V(50, 90), V(110, 95)}, // top edge, right
        {SP_CanvasTransformTool::kSkewHorizontal, V(50, 90), V(-40, 60)}, // top edge, left
        {SP_CanvasTransformTool::kSkewHorizontal, V(0, -70), V(35, -80)}, // bottom edge (below the pivot)
        {SP_CanvasTransformTool::kSkewVertical, V(80, 0), V(90, 60)},     // right edge, up
        {SP_CanvasTransformTool::kSkewVertical, V(-30, 10), V(-35, -45)}, // left edge (left of the pivot)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << " " << c.now.x << "," << c.now.y);
        tool->SetSelectedHandle(c.handle);
        tool->SetGesturePoints(c.press, c.now);
        VS_Matrix m;
        bool fx = false, fy = false;
        VS_Vector current = c.now;
        tool->CalculateCurrentTransform(m, current, fx, fy);
        const VS_Vector p = Map(m, pivot);
        EXPECT_NEAR(p.x, pivot.x, 1e-3);
        EXPECT_NEAR(p.y, pivot.y, 1e-3);
        const VS_Vector s = Map(m, c.press);
        if (c.handle == SP_CanvasTransformTool::kSkewHorizontal) {
            EXPECT_NEAR(s.x, c.now.x, 1e-3); // the edge moves along itself with the pointer
            EXPECT_NEAR(s.y, c.press.y, 1e-3);
        } else {
            EXPECT_NEAR(s.x, c.press.x, 1e-3);
            EXPECT_NEAR(s.y, c.now.y, 1e-3);
        }
        // The line through the pivot parallel to the edge stays put.
        const VS_Vector onAxis = c.handle == SP_CanvasTransformTool::kSkewHorizontal ? V(pivot.x + 70, pivot.y)
                                                                                     : V(pivot.x, pivot.y + 70);
        // A shear keeps a whole line fixed, not just the pivot. A point 70 units along that line
        // would move if the matrix held a rotation or a scale instead.
        const VS_Vector a = Map(m, onAxis);
        EXPECT_NEAR(a.x, onAxis.x, 1e-3);
        EXPECT_NEAR(a.y, onAxis.y, 1e-3);
    }

    // An edge grabbed on the pivot has no lever: no shear at all.
    for (int handle : {int(SP_CanvasTransformTool::kSkewHorizontal), int(SP_CanvasTransformTool::kSkewVertical)}) {
        tool->SetSelectedHandle(handle);
        // The distance from the pivot is 0 here while the travel is 40 or 30, so the plain
        // quotient would be infinite. The result must be the identity exactly, not just close to
        // it.
        tool->SetGesturePoints(pivot, V(pivot.x + 40, pivot.y + 30));
        VS_Matrix m;
        bool fx = false, fy = false;
        VS_Vector current = V(pivot.x + 40, pivot.y + 30);
        tool->CalculateCurrentTransform(m, current, fx, fy);
        EXPECT_EQ(m, VS_Matrix::CreateIdentity()) << handle;
    }
}

TEST_F(TransformToolTest, DegeneratePressesPutNothingNonFiniteIntoTheDocument)
{
    for (bool isStatic : {true, false}) {
        SCOPED_TRACE(isStatic ? "tool 3" : "tool 2");
        // Gives the second tool a fresh scene, so its checks don't depend on edits the first one
        // finalized.
        Reset();
        Build();
        Select({pegB}, 3);
        auto tool = Tool(isStatic);
        tool->InitPivotPoint(true);
        const VS_Vector pivot = tool->GetWorldPivot();
        struct Case {
            int handle;
            VS_Vector press, now;
        };
        // Each press shares with the pivot the coordinate its handle divides by: x for the
        // horizontal scale and vertical skew, y for the vertical scale and horizontal skew, both
        // for the diagonal. The pointer then moves away, so an unguarded division would give
        // infinity.
        const Case cases[] = {
            {SP_CanvasTransformTool::kScaleHorizontal, V(pivot.x, pivot.y + 30), V(pivot.x + 90, pivot.y + 30)},
            {SP_CanvasTransformTool::kScaleVertical, V(pivot.x + 40, pivot.y), V(pivot.x + 40, pivot.y + 70)},
            {SP_CanvasTransformTool::kScaleDiagonalUp, pivot, V(pivot.x + 40, pivot.y + 70)},
            {SP_CanvasTransformTool::kSkewHorizontal, V(pivot.x + 10, pivot.y), V(pivot.x + 80, pivot.y + 20)},
            {SP_CanvasTransformTool::kSkewVertical, V(pivot.x, pivot.y + 10), V(pivot.x + 20, pivot.y + 80)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.handle);
            // Taken anew for each case, so a failure points to the handle that moved the peg and
            // not to an earlier one.
            const RowMatrix before = World(pegB, 3);
            tool->SetSelectedHandle(c.handle);
            // The calls follow a real drag: Initialize at the press, ApplyTransform for a preview,
            // Finalize at the release. Finiteness is checked after the preview and again after the
            // release, since either could leave a bad value in the levels.
            tool->GetCommand()->Initialize();
            tool->SetGesturePoints(c.press, c.now);
            VS_Matrix m;
            bool fx = false, fy = false;
            VS_Vector current = c.now;
            tool->CalculateCurrentTransform(m, current, fx, fy);
            tool->GetCommand()->ApplyTransform(context, m, fx, fy, false, false);
            EXPECT_TRUE(AllFinite());
            tool->GetCommand()->Finalize(context, m, fx, fy, false);
            EXPECT_TRUE(AllFinite());
            EXPECT_EQ(m, VS_Matrix::CreateIdentity());
            EXPECT_LT((World(pegB, 3) - before).norm(), 1e-3) << "a degenerate press moved the peg";
        }
    }
}

TEST_F(TransformToolTest, ArrowOffsetsFollowTheView)
{
    struct Case {
        int view;
        int key;
        bool alt;
        double x, y, z;
    };
    const double s = 2.5;
    // In view 1 the arrows move in x and y, and Alt turns up and down into depth, with up as -z.
    // View 2 has y and z, with right as -z; view 3 has x and z, with up as -z. A view or key
    // without a rule gives zero on all three axes.
    const Case cases[] = {
        {1, Qt::Key_Up, false, 0, s, 0},     {1, Qt::Key_Down, false, 0, -s, 0}, {1, Qt::Key_Right, false, s, 0, 0},
        {1, Qt::Key_Left, false, -s, 0, 0},  {1, Qt::Key_Up, true, 0, 0, -s},    {1, Qt::Key_Down, true, 0, 0, s},
        {1, Qt::Key_Right, true, s, 0, 0},   {2, Qt::Key_Up, false, 0, s, 0},    {2, Qt::Key_Down, false, 0, -s, 0},
        {2, Qt::Key_Right, false, 0, 0, -s}, {2, Qt::Key_Left, false, 0, 0, s},  {3, Qt::Key_Up, false, 0, 0, -s},
        {3, Qt::Key_Down, false, 0, 0, s},   {3, Qt::Key_Right, false, s, 0, 0}, {3, Qt::Key_Left, false, -s, 0, 0},
        {4, Qt::Key_Up, false, 0, 0, 0},     {1, Qt::Key_A, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that the zeros are written too, rather than left as they were
        // passed in. Note the argument order of the call: dy comes before dx.
        double dy = 9, dx = 9, dz = 9;
        SP_CanvasTransformTool::CalculateOffset(c.view, PL_Keyboard::Key(c.key), c.alt, s, dy, dx, dz);
        EXPECT_EQ(dx, c.x) << c.view << " " << c.key << " " << c.alt;
        EXPECT_EQ(dy, c.y) << c.view << " " << c.key << " " << c.alt;
        EXPECT_EQ(dz, c.z) << c.view << " " << c.key << " " << c.alt;
    }
}

TEST_F(TransformToolTest, ThePivotStaysInTheWorldKeepsItsOffsetAndSitsBeforeACamera)
{
    Build();
    // Moved and turned, the peg's own space differs from the world's, so a pivot that skipped the
    // conversion would miss the target below.
    pegB->SetOffsetEW(120);
    pegB->SetPegStaticRotation(30);
    Select({pegB}, 2);
    auto tool = Tool(false);
    tool->OnEnterTool();
    tool->Refresh(context, false);
    // The base pivot is in the peg's own space: it reads (3, -2) in spite of the offset of 120 and
    // the 30-degree turn.
    const VS_Vector base = tool->GetBasePivot();
    EXPECT_NEAR(base.x, 3, 1e-4);
    EXPECT_NEAR(base.y, -2, 1e-4);

    // A pivot put somewhere in the world is found there again.
    const VS_Vector target = V(150, 60);
    tool->SetWorldPivot(target);
    EXPECT_NEAR(tool->GetWorldPivot().x, 150, 1e-2);
    EXPECT_NEAR(tool->GetWorldPivot().y, 60, 1e-2);
    const VS_Vector offset = tool->GetPivotOffset();
    // Makes sure the offset is not zero. Otherwise the later check that it is kept across frames
    // would pass without proving anything.
    EXPECT_GT(std::abs(offset.x) + std::abs(offset.y), 1.0f);

    // During a rotation the pivot is the one taken at the press, however
    // the previews move the peg.
    tool->SetSelectedHandle(SP_CanvasTransformTool::kRotation);
    // The handle is chosen before the pivot is taken and the command is started, so that the pivot
    // is held for this rotation.
    tool->InitPivotPoint(false);
    tool->GetCommand()->Initialize();
    const VS_Vector fixed = tool->GetWorldPivot();
    VS_Matrix drag;
    drag.TranslateMatrix(300, -40, 0);
    tool->GetCommand()->ApplyTransform(context, drag, false, false, false, false);
    // Compared exactly: the preview has moved the peg by (300, -40), so a pivot read again from
    // the peg would differ plainly.
    EXPECT_EQ(tool->GetWorldPivot(), fixed);
    tool->GetCommand()->Finalize(context, drag, false, false, false);
    // Letting go of the handle ends the hold on the pivot, which is then worked out from the peg's
    // new place: about (150 + 300, 60 - 40) = (450, 20).
    tool->SetSelectedHandle(SP_CanvasTransformTool::kNoHandle);
    // After a move the pivot has gone with the peg.
    EXPECT_NEAR(tool->GetWorldPivot().x, fixed.x + 300, 1e-2);
    EXPECT_NEAR(tool->GetWorldPivot().y, fixed.y - 40, 1e-2);

    // Another frame: the base pivot is read again, the offset is kept.
    SetPathKeys(pegB->GetPegPivotPoint(), {{0, C3DPoint(3, -2, 0)}, {19, C3DPoint(43, 18, 0)}});
    // Frame 10 lies between the keys at 0 and 19, so the pivot has to be interpolated. The test
    // compares with the peg's own value there instead of a fixed number, and the bound of 3.5
    // shows it has left the 3 of the first key.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(10);
    tool->Refresh(context, false);
    EXPECT_EQ(tool->GetPivotOffset(), offset);
    EXPECT_NEAR(tool->GetBasePivot().x, pegB->GetPegPivotPointValueAt(10, false).x, 1e-4);
    EXPECT_GT(tool->GetBasePivot().x, 3.5f);

    // A camera's pivot lies 4000 units before its stored distance.
    auto tool3 = Tool(true);
    Select({camera}, 0);
    tool3->InitPivotPoint(true);
    EXPECT_FLOAT_EQ(tool3->GetWorldPivot().z, float(-1500 - 4000));
}

TEST_F(TransformToolTest, AFlipIsOneUndoStepAndTwoGiveBackTheStoredBytes)
{
    for (bool isStatic : {true, false}) {
        SCOPED_TRACE(isStatic ? "tool 3" : "tool 2");
        Reset();
        Build();
        // The peg is shifted but not turned, so two flips can restore the stored bytes exactly.
        // The turned peg further down is compared with a tolerance instead.
        pegB->SetOffsetEW(80);
        Select({pegB}, 0);
        auto tool = Tool(isStatic);
        tool->OnEnterTool();
        const VS_Vector pivot = tool->GetWorldPivot();
        const RowMatrix worldBefore = World(pegB, 0);
        const UndoRoundTrip::Bytes before = Bytes();
        UndoRoundTrip trip(*Project());
        trip.Run([&] { tool->FlipSelection(context, true, false); });
        // Mirrored in x about the pivot.
        const RowMatrix worldAfter = World(pegB, 0);
        // Points are row vectors, so the product reads left to right: world to the peg's space by
        // the old placement, then back to the world by the new one. The probe at 30 right and 10
        // up from the pivot must land 30 left and 10 up.
        Eigen::RowVector4d probe(pivot.x + 30, pivot.y + 10, 0, 1);
        const Eigen::RowVector4d a = probe * worldBefore.inverse() * worldAfter;
        EXPECT_NEAR(a.x(), pivot.x - 30, 1e-2);
        EXPECT_NEAR(a.y(), pivot.y + 10, 1e-2);
        // Counted after the first flip and compared after the second, which is called directly so
        // that nothing but that one flip can add a step.
        const size_t steps = Undo()->GetUndoCount();
        tool->FlipSelection(context, true, false);
        EXPECT_EQ(Undo()->GetUndoCount(), steps + 1);
        EXPECT_TRUE(Bytes() == before) << "two flips did not give back the stored bytes";
        trip.Run([&] { tool->FlipSelection(context, false, true); });
        // The flip must not leave its mirror in the drag matrix, where it could be applied again
        // with the next gesture.
        EXPECT_EQ(tool->GetDragMatrix(), VS_Matrix::CreateIdentity());

        // A turned peg comes back to its placement (to float precision).
        pegB->SetPegStaticRotation(12);
        // The rotation was set on the peg directly, behind the tool's back, so the tool has to
        // read the peg again before it flips.
        tool->Refresh(context, false);
        const RowMatrix turned = World(pegB, 0);
        tool->FlipSelection(context, false, true);
        // Proves the first flip really changed the placement. Without it, a flip that did nothing
        // would pass the return check below.
        EXPECT_GT((World(pegB, 0) - turned).norm(), 1.0);
        tool->FlipSelection(context, false, true);
        EXPECT_LT((World(pegB, 0) - turned).norm(), 1e-3);
    }
}

TEST_F(TransformToolTest, ToolsTwoAndThreeAreRegisteredAndThreeStarts)
{
    const SP_ToolTable::Maker* two = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kTransform);
    const SP_ToolTable::Maker* three = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kStaticTransform);
    // Find returns a pointer to the maker, so both are checked before they are called below.
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);
    // The makers return bare pointers and these unique_ptrs take ownership. Both ids yield the
    // same tool class; the static flag and the type of the command tell the two apart.
    std::unique_ptr<SP_CanvasTool> a((*two)()), b((*three)());
    auto* t2 = dynamic_cast<SP_CanvasTransformTool*>(a.get());
    auto* t3 = dynamic_cast<SP_CanvasTransformTool*>(b.get());
    ASSERT_NE(t2, nullptr);
    ASSERT_NE(t3, nullptr);
    EXPECT_FALSE(t2->IsStatic());
    EXPECT_TRUE(t3->IsStatic());
    EXPECT_NE(dynamic_cast<DC_InteractiveDynamicTransformCommand*>(t2->GetCommand()), nullptr);
    EXPECT_NE(dynamic_cast<DC_InteractiveStaticTransformCommand*>(t3->GetCommand()), nullptr);

    SPO_SettingsMgr settingsMgr(Project());
    // Declared after the settings manager it points to, so it is destroyed first. No tool is
    // chosen here: the current tool must already be the static one.
    SP_ScenePlanningToolManager manager(Project(), &settingsMgr);
    EXPECT_EQ(manager.GetCurrentToolID(), SP_ScenePlanningToolManager::kStaticTransform);
    EXPECT_NE(dynamic_cast<SP_CanvasTransformTool*>(manager.GetCurrentTool()), nullptr);
}

TEST_F(TransformToolTest, CursorsDuringGesturesFollowTheHandle)
{
    Build();
    Select({pegB}, 0);
    for (bool isStatic : {true, false}) {
        auto tool = Tool(isStatic);
        tool->OnEnterTool();
        EXPECT_EQ(tool->GetInteractiveCursor(context, UT_Point(0, 0)), 1) << "no gesture: the arrow";
        struct Case {
            int handle;
            int cursor;
        };
        for (const Case& c : {Case{-1, 3}, Case{2, 5}, Case{3, 57}, Case{4, 51}, Case{5, 54}, Case{6, 60},
                              Case{7, 51}, Case{8, 57}}) {
            tool->SetSelectedHandle(c.handle);
            // Starting the command is what makes this a gesture. Before it, the same query gave
            // the arrow, cursor 1.
            tool->GetCommand()->Initialize();
            EXPECT_EQ(tool->GetInteractiveCursor(context, UT_Point(0, 0)), c.cursor) << c.handle;
            VS_Matrix identity = VS_Matrix::CreateIdentity();
            // Ends the gesture with an identity matrix, so the peg stays put and the next handle
            // starts from rest.
            tool->GetCommand()->Finalize(context, identity, false, false, false);
        }
        tool->SetSelectedHandle(SP_CanvasTransformTool::kPivot);
        // For the pivot handle, choosing it is enough to be interactive; no command is started as
        // it is for the handles above.
        EXPECT_TRUE(tool->InInteractiveMode());
        EXPECT_EQ(tool->GetInteractiveCursor(context, UT_Point(0, 0)), 3);
        // Clears the handle so that the cursor seen during the nudge comes from the nudge and not
        // from the pivot handle.
        tool->SetSelectedHandle(SP_CanvasTransformTool::kNoHandle);

        // An arrow without a focused scene view starts a nudge that moves
        // nothing; its key release ends it. Every key counts as used.
        const RowMatrix before = World(pegB, 0);
        EXPECT_TRUE(tool->OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Right), false));
        EXPECT_TRUE(tool->IsNudgeActive());
        EXPECT_EQ(tool->GetInteractiveCursor(context, UT_Point(0, 0)), 1) << "a nudge shows the arrow";
        EXPECT_TRUE(tool->OnKeyUp(context, PL_Keyboard::Key(Qt::Key_Right)));
        EXPECT_FALSE(tool->IsNudgeActive());
        EXPECT_LT((World(pegB, 0) - before).norm(), 1e-4);
        // The return value says that the key was used, not that a nudge began: Shift and A return
        // true as well, yet leave the nudge off.
        EXPECT_TRUE(tool->OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Shift), false));
        EXPECT_TRUE(tool->OnKeyDown(context, PL_Keyboard::Key(Qt::Key_A), false));
        EXPECT_FALSE(tool->IsNudgeActive());
    }
}

// The action file's scene-tool entries reach the manager: each slot and its
// update slot exist on it, and the transform tools are among them.
TEST(TransformToolActions, EverySceneToolActionHasItsSlotAndUpdateSlot)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&f));
    // The static meta object lists the slots by itself, so no manager or scene has to be created.
    const QMetaObject& meta = SP_ScenePlanningToolManager::staticMetaObject;
    std::set<std::string> seen;
    const QDomNodeList list = doc.elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.attribute("target") != "ScenePlanningToolManager")
            continue;
        // indexOfSlot compares signatures as text in Qt's normalized form, so any extra spaces in
        // the file's entry must be removed first.
        const QByteArray slot = QMetaObject::normalizedSignature(e.attribute("slot").toLatin1().constData());
        EXPECT_GE(meta.indexOfSlot(slot.constData()), 0) << slot.constData();
        // The leading 1 is the code Qt's SLOT macro puts before a signature. The name is built in
        // that form, and substr(1) drops the code again because indexOfSlot expects a bare
        // signature.
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
        // The rotate cycle has no update slot: the router leaves it enabled.
        const bool noUpdate = slot == "OnCycleRotate()";
        // Checks both directions: a missing update slot fails, and so would one that exists for
        // the rotate cycle, which would make the exception outdated.
        EXPECT_EQ(meta.indexOfSlot(update.c_str()) >= 0, !noUpdate) << update;
        seen.insert(slot.toStdString());
    }
    // Guards against an empty run: if no action matched the target, the loop would check nothing
    // and still pass.
    EXPECT_TRUE(seen.count("OnTransformTool()"));
    EXPECT_TRUE(seen.count("OnStaticTransformTool()"));
    EXPECT_TRUE(seen.count("OnMotionTool()"));
}
