// Key and exposure edits through the binding, read back from the scene,
// each one undo step by the stored bytes.

#include "timeline/edits/EditFixture.h"

#include "motion/SPO_Settings.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionBase.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct KeyCounts {
    int path, rotation, scale, skew;
};

KeyCounts Keys(AS_PegLevelBase* peg)
{
    auto count = [](CFunctionBase* f) { return f ? f->GetPointCount() : -1; };
    return {peg->GetPegMotionPath() ? peg->GetPegMotionPath()->GetPointCount() : -1, count(peg->GetPegRotationAngle()),
            count(peg->GetPegScaleEW()), count(peg->GetPegSkewingAngle())};
}

std::vector<double> Frames(CFunctionBase* f)
{
    std::vector<double> frames;
    for (const CFunctionPoint* p : f->GetPointList())
        frames.push_back(p->GetFrame());
    return frames;
}

// The value of the key at that frame (NaN when there is none).
double KeyValue(CFunctionBase* f, double frame)
{
    for (const CFunctionPoint* p : f->GetPointList())
        if (p->GetFrame() == frame)
            return p->GetValue();
    return std::nan("");
}

// The current scene tool chooses the functions a key goes on.
TEST(TimelineKeyEdits, TheCurrentToolChoosesTheKeyedFunctions)
{
    using T = SP_ScenePlanningToolManager;
    struct Case {
        int tool;
        bool path, rotation, scale, skew;
    };
    const Case cases[] = {{-1, true, true, true, true},          {T::kRotate, false, true, false, false},
                          {T::kScale, false, false, true, false}, {T::kSkew, false, false, false, true},
                          {T::kMotionPoints, true, false, false, false}, {T::kTransform, true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EditFixture f;
        SPO_SettingsMgr settings(f.project.get());
        std::unique_ptr<T> manager;
        if (c.tool != -1) {
            manager = std::make_unique<T>(f.project.get(), &settings);
            ASSERT_TRUE(manager->SelectTool(static_cast<T::ToolEnum>(c.tool)));
            f.binding.SetSPToolManager(manager.get());
        }
        f.Select({f.Index(f.peg)}, 5);
        const KeyCounts before = Keys(f.peg);
        // The curves before the key: the key takes the value they had there.
        const std::vector<double> rotationBefore = Frames(f.peg->GetPegRotationAngle());
        const double rotationAt5 = f.peg->GetPegRotationAngle()->ValueAt(5);
        const double scaleAt5 = f.peg->GetPegScaleEW()->ValueAt(5);
        f.Step([&] { f.binding.AddKeyframe(); }, "Add Keyframe");
        const KeyCounts after = Keys(f.peg);
        EXPECT_EQ(after.path > before.path, c.path);
        EXPECT_EQ(after.rotation > before.rotation, c.rotation);
        EXPECT_EQ(after.scale > before.scale, c.scale);
        EXPECT_EQ(after.skew > before.skew, c.skew);
        if (c.rotation) {
            CFunctionBase* rotation = f.peg->GetPegRotationAngle();
            ASSERT_TRUE(rotation->IsKeyPoint(5));
            EXPECT_NEAR(KeyValue(rotation, 5), rotationAt5, 1e-9);
        }
        if (c.scale) {
            ASSERT_TRUE(f.peg->GetPegScaleEW()->IsKeyPoint(5));
            EXPECT_NEAR(KeyValue(f.peg->GetPegScaleEW(), 5), scaleAt5, 1e-9);
        }

        // And the key comes off again with the same functions.
        f.Select({f.Index(f.peg)}, 5, TL_CellsSelection(5, 1));
        f.Step([&] { f.binding.RemoveKeyframe(); }, "Remove Keyframe");
        const KeyCounts removed = Keys(f.peg);
        EXPECT_EQ(removed.rotation, before.rotation);
        EXPECT_EQ(removed.path, before.path);
        EXPECT_EQ(Frames(f.peg->GetPegRotationAngle()), rotationBefore);
        EXPECT_NEAR(f.peg->GetPegRotationAngle()->ValueAt(5), rotationAt5, 1e-9);
        f.binding.SetSPToolManager(nullptr);
    }
}

// Colour-transform points go only strictly inside the effect's function;
// a range that holds none records no step at all.
TEST(TimelineKeyEdits, ColourTransformPointsOnlyInsideTheFunction)
{
    EditFixture f;
    f.effect->SetStartFrame(2);
    f.effect->SetFunctionDuration(6);
    f.effect->SetRange(6);
    const int e = f.Index(f.effect);

    // Key frames count from the effect's start: scene frames 2 to 7 are effect frames 0 to 5.
    ASSERT_FALSE(f.effect->IsKeyFrame(5));
    // Frames 0 to 9 selected: points at scene frames 3 to 6 only, none on the last frame.
    f.Select({e}, 0, TL_CellsSelection(0, 10));
    f.Step([&] { f.binding.AddKeyframe(); }, "Add Keyframe");
    for (int k = 1; k < 5; ++k)
        EXPECT_TRUE(f.effect->IsKeyFrame(k)) << k;
    EXPECT_FALSE(f.effect->IsKeyFrame(5));
    EXPECT_FALSE(f.effect->IsKeyFrame(6));

    // Only the last frame: nothing to add, no empty step.
    f.Select({e}, 7, TL_CellsSelection(7, 1));
    f.NoStep([&] { f.binding.AddKeyframe(); });

    // Only the first frame: nothing to add, no empty step.
    f.Select({e}, 2, TL_CellsSelection(2, 1));
    f.NoStep([&] { f.binding.AddKeyframe(); });
    // Nor a step for an effect that is no colour transform.
    f.Select({f.Index(f.group)}, 4, TL_CellsSelection(4, 1));
    f.NoStep([&] { f.binding.AddKeyframe(); });

    f.Select({e}, 4, TL_CellsSelection(4, 2));
    f.Step([&] { f.binding.RemoveKeyframe(); }, "Remove Keyframe");
    // Scene frames 4 and 5 are effect frames 2 and 3.
    EXPECT_FALSE(f.effect->IsKeyFrame(2));
    EXPECT_FALSE(f.effect->IsKeyFrame(3));
    EXPECT_TRUE(f.effect->IsKeyFrame(1));
    EXPECT_TRUE(f.effect->IsKeyFrame(4));
}

// Constant Z follows the first selected peg.
TEST(TimelineKeyEdits, ConstantZFollowsTheFirstPeg)
{
    EditFixture f;
    AS_PegLevelObj* second = AS_PegLevelObj::BuildPeg(UT_String("Q"), f.scene->GetNextLevelId(), 8);
    f.AddLevel(second);
    // Q comes first in the order.
    ASSERT_LT(f.Index(second), f.Index(f.peg));
    auto* first = dynamic_cast<CCatmullCurve*>(second->GetPegMotionPath());
    auto* other = dynamic_cast<CCatmullCurve*>(f.peg->GetPegMotionPath());
    ASSERT_TRUE(first && other);
    first->SetConstantZ(true);
    other->SetConstantZ(false);

    // The first selected peg has it: every selected peg loses it, whatever the value asked.
    f.Select({f.Index(second), f.Index(f.peg)}, 0);
    f.binding.SetInternalSelection([&] {
        TL_Selection s;
        s.AddLayer(f.Index(f.peg));
        s.AddLayer(f.Index(second));
        return s;
    }());
    f.Step([&] { f.binding.OnSetConstantZ(true); }, "Set Constant Z");
    EXPECT_FALSE(first->IsConstantZ());
    EXPECT_FALSE(other->IsConstantZ());
    f.Step([&] { f.binding.OnSetConstantZ(true); }, "Set Constant Z");
    EXPECT_TRUE(first->IsConstantZ());
    EXPECT_TRUE(other->IsConstantZ());

    // No peg among the targets: no step.
    f.Select({f.Index(f.vector)}, 0);
    f.NoStep([&] { f.binding.OnSetConstantZ(true); });
}

// Default keys reach each peg of the tree once, also with pegs selected at
// several depths of it.
TEST(TimelineKeyEdits, DefaultKeysReachEachNestedPegOnce)
{
    EditFixture f;
    AS_PegLevelObj* middle = AS_PegLevelObj::BuildPeg(UT_String("Q"), f.scene->GetNextLevelId(), 12);
    AS_PegLevelObj* inner = AS_PegLevelObj::BuildPeg(UT_String("R"), f.scene->GetNextLevelId(), 12);
    f.AddLevel(inner);
    f.AddLevel(middle);
    f.Parent(middle, f.peg);
    f.Parent(inner, middle);
    f.Rebuild();

    const int rotation[3] = {Keys(f.peg).rotation, Keys(middle).rotation, Keys(inner).rotation};
    f.Select({f.Index(f.peg), f.Index(inner)}, 4);
    f.Step([&] { f.binding.AddDefaultKeyframe(); }, "Add Default Keyframe");
    // One change per peg in the step.
    auto* step = dynamic_cast<const UT_ComplexCommand*>(f.Undo().GetUndoCommand());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetCount(), 3u);
    AS_PegLevelObj* pegs[3] = {f.peg, middle, inner};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Keys(pegs[i]).rotation, rotation[i] + 1) << i;
        EXPECT_TRUE(pegs[i]->GetPegRotationAngle()->IsKeyPoint(4)) << i;
        EXPECT_EQ(pegs[i]->GetPegRotationAngle()->ValueAt(4), 0.0);
        EXPECT_EQ(pegs[i]->GetPegScaleEW()->ValueAt(4), 1.0);
    }
}

// "Add Frame" on three layers is one step adding a frame to each at the
// current frame; "Remove Frame" takes it back.
TEST(TimelineKeyEdits, AddFrameOnThreeLayersIsOneStep)
{
    EditFixture f;
    std::vector<AS_VectorGraphicLevelObj*> levels;
    for (const char* name : {"V1", "V2", "V3"}) {
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), f.scene->GetNextLevelId());
        level->CreateCells(0, false, 6);
        const DopeSheetDrawingId a = level->CreateDrawing();
        const DopeSheetDrawingId b = level->CreateDrawing();
        level->SetCellDrawingId(a, 0, 3);
        level->SetCellDrawingId(b, 3, 3);
        f.AddLevel(level);
        levels.push_back(level);
    }
    std::vector<int> indices;
    for (auto* level : levels)
        indices.push_back(f.Index(level));
    f.Select(indices, 1, TL_CellsSelection(1, 1));
    const size_t steps = f.Undo().GetUndoCount();
    f.Step([&] { f.binding.AddExposure(); }, "Add Frame");
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    for (auto* level : levels) {
        EXPECT_EQ(level->Range(), 7);
        EXPECT_EQ(level->GetCellDrawingId(3u), level->GetCellDrawingId(0u));
    }
    f.Step([&] { f.binding.RemoveExposure(); }, "Remove Frame");
    for (auto* level : levels)
        EXPECT_EQ(level->Range(), 6);
}

} // namespace

namespace {

// The interval holding the current frame becomes constant, and back.
TEST(TimelineKeyEdits, ConstantIntervalsOfTheSelectedPeg)
{
    EditFixture f;
    CFunctionBase* rotation = f.peg->GetPegRotationAngle();
    ASSERT_NE(rotation, nullptr);
    f.Select({f.Index(f.peg)}, 5);
    ASSERT_NE(rotation->GetSegmentKeyPoint(5), nullptr);
    ASSERT_FALSE(rotation->GetSegmentKeyPoint(5)->IsConstantKeyFrame());
    f.Step([&] { f.binding.OnSetConstantKeyframe(true); }, "Toggle constant interval");
    EXPECT_TRUE(f.peg->GetPegRotationAngle()->GetSegmentKeyPoint(5)->IsConstantKeyFrame());
    f.Select({f.Index(f.peg)}, 5);
    f.Step([&] { f.binding.OnSetConstantKeyframe(false); }, "Toggle constant interval");
    EXPECT_FALSE(f.peg->GetPegRotationAngle()->GetSegmentKeyPoint(5)->IsConstantKeyFrame());
    // A sound or camera has no interval to change.
    f.Select({f.Index(f.sound)}, 5);
    f.NoStep([&] { f.binding.OnSetConstantKeyframe(true); });
}

// A key made even with its neighbour is one step; nothing to even, no step.
TEST(TimelineKeyEdits, UniformKeyframeIsOneStepOrNone)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 5, TL_CellsSelection(5, 1));
    f.Step([&] { f.binding.AddKeyframe(); }, "Add Keyframe");
    CFunctionBase* rotation = f.peg->GetPegRotationAngle();
    rotation->MakeKeyPoint(5, 40.0, false, 0, false);
    // The key before frame 5 holds another value.
    const std::vector<double> frames = Frames(rotation);
    const auto at5 = std::find(frames.begin(), frames.end(), 5.0);
    ASSERT_NE(at5, frames.end());
    ASSERT_NE(at5, frames.begin());
    const double previous = *(at5 - 1);
    ASSERT_NE(KeyValue(rotation, previous), 40.0);
    f.Select({f.Index(f.peg)}, 5);
    f.Step([&] { f.binding.UniformKeyframe(true, false); }, "Uniform Keyframe");
    // Made even with frame 5's value: the key before takes 40 and the curve
    // holds it between them; no key came or went.
    rotation = f.peg->GetPegRotationAngle();
    EXPECT_EQ(Frames(rotation), frames);
    EXPECT_NEAR(KeyValue(rotation, previous), 40.0, 1e-9);
    EXPECT_NEAR(KeyValue(rotation, 5), 40.0, 1e-9);
    EXPECT_NEAR(rotation->ValueAt((previous + 5) / 2), 40.0, 1e-6);
    f.Select({f.Index(f.sound)}, 5);
    f.NoStep([&] { f.binding.UniformKeyframe(false, true); });
}

// An empty cell goes, closing the gap; removing a frame where there is no
// exposure records nothing.
TEST(TimelineKeyEdits, RemovingABlankCellAndNothingToRemove)
{
    EditFixture f;
    f.Select({f.Index(f.vector)}, 6, TL_CellsSelection(6, 1));
    ASSERT_EQ(f.vector->GetCellDrawingId(6u).GetId(), -1);
    f.Step([&] { f.binding.RemoveBlankFrame(); }, "&Delete Cell");
    EXPECT_EQ(f.vector->Range(), 7);
    EXPECT_EQ(f.vector->GetCellDrawingId(6u), f.drawings[3]);

    // A camera has no exposure to shorten.
    f.Select({f.Index(f.camera)}, 3, TL_CellsSelection(3, 1));
    f.NoStep([&] { f.binding.RemoveExposure(); });
}

} // namespace
