// The scale tool's drag: both scale functions in one "Scale Peg" step, no
// end hold at the last frame, the pivot of a peg or an element, and a release
// on no handle leaving the document as at the press.

#include "DragCommandSupport.h"

#include <Eigen/Geometry>

namespace {

// The two readers hand back plain values rather than pointers into a function, so a list taken
// before a drag stays as it was and can be compared with one taken after it.
class ScaleCommandTest : public DragCommandTest {
protected:
    // The key of f at frame, or NaN.
    static double KeyAt(CFunctionBase* f, int frame)
    {
        // Only a key sitting exactly on the frame counts; a value interpolated between two keys is
        // not reported.
        for (auto [at, value] : Keys(f))
            if (at == frame)
                return value;
        // NaN equals nothing, itself included, so an EXPECT_EQ on a missing key fails whatever
        // value was expected.
        return std::nan("");
    }
    static std::vector<std::pair<int, C3DPoint>> PathKeys(C3DFunction* path)
    {
        // Positions are copied into the pairs, since the tests go on to change the path these
        // points belong to.
        std::vector<std::pair<int, C3DPoint>> out;
        for (const C3DFunctionPoint* p : path->GetPointList())
            out.emplace_back(int(p->GetFrame()), p->GetPosition());
        return out;
    }
};

} // namespace

// The press lies before the peg's range, so the range has to grow as well: 8..17 becomes 4..17,
// which is 14 frames. One undo must take back the keys and the range together.
TEST_F(ScaleCommandTest, OneHandleRecordsBothScalesThenTheRangeInOneStep)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 8, 10); // frames 8..17, the cursor at 4
    Select({peg}, 4);
    // Both key lists are read before the press; they give the key count expected during the drag
    // and the exact state expected after the undo.
    const KeyList ew = Keys(peg->GetPegScaleEW()), ns = Keys(peg->GetPegScaleNS());
    DC_InteractiveScalePegCommand command(nullptr, peg);
    command.SetSelectedHandle(1);
    EXPECT_EQ(command.GetLevelObj(), peg);

    UndoRoundTrip::Bytes previewed;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Scale Peg");
        EXPECT_EQ(peg->GetStartFrame(), 4);
        EXPECT_EQ(peg->GetPegDuration(), 14);
        // Keys are counted from the peg's start. With the start moved to 4, the value dragged at
        // scene frame 4 is found at key 0.
        EXPECT_EQ(KeyAt(peg->GetPegScaleEW(), 0), 2.5);
        EXPECT_EQ(KeyAt(peg->GetPegScaleNS(), 0), 0.5) << "the untouched vertical value is recorded too";
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(Keys(peg->GetPegScaleEW()), ew);
        EXPECT_EQ(Keys(peg->GetPegScaleNS()), ns);
        EXPECT_EQ(peg->GetStartFrame(), 8);
        EXPECT_EQ(peg->GetPegDuration(), 10);
    };
    const auto r = UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            EXPECT_TRUE(command.IsActive());
            // Counted after Initialize, so the comparison further down covers the moves alone.
            const size_t undoCount = Undo()->GetUndoCount();
            Listen(true);
            // The values rise and then fall, so the final 2.5 shows that the last move wins, not
            // the largest or the product of them all. Scale takes the vertical factor first: 0.5
            // goes to NS and h to EW.
            for (double h : {1.5, 3.0, 2.5}) {
                command.Scale(0.5, h, 4);
                // Every move starts from the captures: one key more, never two.
                EXPECT_EQ(Keys(peg->GetPegScaleEW()).size(), ew.size() + 1);
                EXPECT_EQ(KeyAt(peg->GetPegScaleEW(), 0), h);
            }
            // One message per move, each about this peg. Listening starts after Initialize and
            // stops before Finalize, so neither the press nor the release adds to the three.
            EXPECT_EQ(Heard(), (Heard_t(3, {30, peg})));
            Listen(false);
            EXPECT_EQ(Undo()->GetUndoCount(), undoCount) << "nothing is recorded while the drag lasts";
            // The snapshot has to be taken between the last move and Finalize; it is later
            // compared with the state the finished step leaves.
            previewed = Bytes();
            command.Finalize(context);
            EXPECT_FALSE(command.IsActive());
            EXPECT_EQ(command.GetLevelObj(), nullptr);
        },
        hooks);
    EXPECT_TRUE(r.done == previewed) << "the release keeps what the last move showed";
}

// No Scale call comes between press and release, yet the release must still leave a "Scale Peg"
// step.
TEST_F(ScaleCommandTest, ThePressAndReleaseAloneStillRecords)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    Select({peg}, 6);
    DC_InteractiveScalePegCommand command(nullptr, peg);
    command.SetSelectedHandle(0);
    UndoRoundTrip(*Project()).Run([&] {
        command.Initialize(Project(), peg);
        command.Finalize(context);
        EXPECT_EQ(UndoLabel(), "Scale Peg");
    });
}

// Both functions hold their end (last two keys equal). Written at frame 10
// the last key follows the new key (3); written at the last frame the key
// keeps 3 instead of being put back to the value before it (1).
TEST_F(ScaleCommandTest, TheLastFrameIsNeverSnapped)
{
    // Snapping is switched on for both rows; with it off, an unchanged last key would prove
    // nothing about the command.
    const SnapPref snapping(true);
    for (int frame : {10, 19}) {
        SCOPED_TRACE(frame);
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 0, 20);
        // Equal values at 0 and 19 make the end hold. In the first row the drag adds 3 at frame 10
        // and the key at 19 goes from 1 to 3 with it; in the second row the drag writes 19 itself.
        SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {19, 1.0}});
        SetKeys(peg->GetPegScaleNS(), {{0, 1.0}, {19, 1.0}});
        Select({peg}, frame);
        DC_InteractiveScalePegCommand command(nullptr, peg);
        command.SetSelectedHandle(2);
        command.Initialize(Project(), peg);
        command.Scale(3.0, 3.0, frame);
        // The peg starts at 0 and lasts 20 frames, so 19 is its last frame and 10 is not.
        EXPECT_EQ(command.IsLastFrame(), frame == 19);
        for (CFunctionBase* f : {peg->GetPegScaleEW(), peg->GetPegScaleNS()}) {
            EXPECT_EQ(KeyAt(f, frame), 3.0);
            EXPECT_EQ(KeyAt(f, 19), 3.0) << "preview";
        }
        const UndoRoundTrip::Bytes previewed = Bytes();
        command.Finalize(context);
        for (CFunctionBase* f : {peg->GetPegScaleEW(), peg->GetPegScaleNS()})
            EXPECT_EQ(KeyAt(f, 19), 3.0) << "record";
        // Checking key 19 alone would miss other changes, so the whole stored state must also
        // match the preview.
        EXPECT_TRUE(Bytes() == previewed);
    }
}

// Without Shift the whole pivot path moves so that its value at the frame is
// the pointer turned by the peg's rotation there (checked with Eigen).
TEST_F(ScaleCommandTest, ThePegPivotShiftsTheWholePathInTheUnrotatedFrame)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 0, 20);
    peg->SetPegStaticRotation(25);
    SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(3, -2, 0)}, {19, C3DPoint(7, 1, 0)}});
    Select({peg}, 6);
    // The angle is the animated rotation at the frame plus the static 25 degrees. For scale, 25
    // degrees alone would turn (10, 4) into about (7.37, 7.85).
    const double rho = peg->GetPegRotationAngleValueAt(6) + 25;
    ASSERT_GT(rho, 25) << "the animated rotation takes part";
    const Eigen::Vector2d q = Eigen::Rotation2Dd(rho * M_PI / 180) * Eigen::Vector2d(10, 4);
    // Read before the command runs, because the expected shift is the distance from the unmoved
    // path to the turned pointer.
    const VS_Vector now = peg->GetPegPivotPointValueAt(6, false);
    const Eigen::Vector2d shift(q.x() - now.x, q.y() - now.y);
    const auto before = PathKeys(peg->GetPegPivotPoint());

    DC_InteractiveScalePegCommand command(nullptr, peg);
    command.SetSelectedHandle(DC_InteractiveScaleCommand::kPivotHandle);
    Shift(false);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { EXPECT_EQ(UndoLabel(), "Move Pivot Point"); };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            Listen(true);
            // The same point is sent twice: the second move must land where the first did, not add
            // the shift again.
            for (int move = 0; move < 2; ++move) {
                VS_Vector point(10, 4, 0);
                command.MovePivot(point, 6);
                const auto after = PathKeys(peg->GetPegPivotPoint());
                ASSERT_EQ(after.size(), before.size());
                for (size_t i = 0; i < after.size(); ++i) {
                    EXPECT_EQ(after[i].first, before[i].first);
                    EXPECT_NEAR(after[i].second.x, before[i].second.x + shift.x(), 1e-3);
                    EXPECT_NEAR(after[i].second.y, before[i].second.y + shift.y(), 1e-3);
                    // Depth takes no part in the shift, so z is compared exactly, while x and y
                    // get a tolerance for the rotation arithmetic.
                    EXPECT_EQ(after[i].second.z, before[i].second.z);
                }
                const VS_Vector at = peg->GetPegPivotPointValueAt(6, false);
                EXPECT_NEAR(at.x, q.x(), 1e-3);
                EXPECT_NEAR(at.y, q.y(), 1e-3);
            }
            EXPECT_EQ(Heard().size(), 2u);
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

// With Shift (or on an empty path) only the key at the frame moves or is added.
TEST_F(ScaleCommandTest, WithShiftOnlyTheKeyAtTheFrameMovesOrIsAdded)
{
    struct Case {
        int frame;
        bool shift, empty;
        size_t points;
    };
    // The path starts with keys at 0 and 19. Frame 0 already has a key, so two remain; frame 6 has
    // none, so a third is added; the emptied path gets its first key even without Shift.
    for (const Case& c : {Case{0, true, false, 2}, Case{6, true, false, 3}, Case{6, false, true, 1}}) {
        SCOPED_TRACE(c.frame);
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 0, 20);
        C3DFunction* pivot = peg->GetPegPivotPoint();
        SetPathKeys(pivot, {{0, C3DPoint(3, -2, 0)}, {19, C3DPoint(7, 1, 0)}});
        if (c.empty)
            pivot->clearAllPoints();
        Select({peg}, c.frame);
        const auto before = PathKeys(pivot);
        Shift(c.shift);
        DC_InteractiveScalePegCommand command(nullptr, peg);
        command.SetSelectedHandle(3);
        UndoRoundTrip(*Project()).Run([&] {
            command.Initialize(Project(), peg);
            // The pointer carries a depth of 5, but the key is expected at z 0. Its x and y arrive
            // as given, without the turn by the peg's rotation that shifting the whole path
            // applies.
            VS_Vector point(10, 4, 5);
            command.MovePivot(point, c.frame);
            // Repeating the move at the same frame must reuse the key, or the count below would be
            // one too high.
            command.MovePivot(point, c.frame);
            const auto after = PathKeys(peg->GetPegPivotPoint());
            ASSERT_EQ(after.size(), c.points);
            for (const auto& [frame, at] : after) {
                if (frame == c.frame) {
                    EXPECT_TRUE(at.x == 10 && at.y == 4 && at.z == 0) << at.x << " " << at.y << " " << at.z;
                    continue;
                }
                // Any other key must match one from before the drag in frame and position,
                // exactly; together with the count this rules out a shifted path.
                bool kept = false;
                for (const auto& [f0, p0] : before)
                    kept |= f0 == frame && p0.x == at.x && p0.y == at.y && p0.z == at.z;
                EXPECT_TRUE(kept) << "key at " << frame << " moved";
            }
            command.Finalize(context);
        });
    }
}

// An element has a single scaling pivot instead of a path: the pointer (5, 6, 9) gives (5, 6, 7),
// keeping the stored depth. The step has its own label and the move its own message number.
TEST_F(ScaleCommandTest, AnElementsScalingPivotChangesInXAndYOnly)
{
    auto* element = scene->Drawing("Element", 10, 5, 0, CM_Rgba(0, 0, 200, 255));
    scene->Bind();
    element->SetScalingPivot(VS_Vector(1, 2, 7));
    Select({element}, 3);
    DC_InteractiveScalePegCommand command(nullptr, element);
    command.SetSelectedHandle(3);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Move Scaling Pivot");
        EXPECT_EQ(element->GetScalingPivot(), VS_Vector(5, 6, 7));
    };
    hooks.afterUndo = [&] { EXPECT_EQ(element->GetScalingPivot(), VS_Vector(1, 2, 7)); };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), element);
            Listen(true);
            VS_Vector point(5, 6, 9);
            command.MovePivot(point, 3);
            EXPECT_EQ(element->GetScalingPivot(), VS_Vector(5, 6, 7));
            EXPECT_EQ(Heard(), (Heard_t{{29, element}}));
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

// A release on no handle records nothing and takes back the range widening
// of the press: the stored bytes are those before the press.
TEST_F(ScaleCommandTest, AReleaseOnNoHandleLeavesThePressBytes)
{
    // The values just below and just above the handles 0 to 3 that the other tests drag with.
    for (int handle : {-1, 4}) {
        SCOPED_TRACE(handle);
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 8, 10);
        Select({peg}, 4);
        // Taken before Initialize, since the press itself already moves the start from 8 to 4.
        const UndoRoundTrip::Bytes before = Bytes();
        DC_InteractiveScalePegCommand command(nullptr, peg);
        command.SetSelectedHandle(handle);
        command.Initialize(Project(), peg);
        EXPECT_EQ(peg->GetStartFrame(), 4) << "the press widened the range";
        // Both kinds of move are tried, because without a handle neither may leave a trace once
        // the drag is released.
        command.Scale(2, 2, 4);
        VS_Vector point(9, 9, 0);
        command.MovePivot(point, 4);
        command.Finalize(context);
        EXPECT_EQ(Undo()->GetUndoCount(), 0u);
        EXPECT_TRUE(Bytes() == before);
        EXPECT_EQ(peg->GetStartFrame(), 8);
    }
}

TEST_F(ScaleCommandTest, TheBaseAndALevelLessCommandDoNothing)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    Select({peg}, 6);
    const UndoRoundTrip::Bytes before = Bytes();
    DC_InteractiveScaleCommand base(nullptr);
    base.Scale(2, 2, 6);
    VS_Vector point(1, 1, 0);
    base.MovePivot(point, 6);
    EXPECT_EQ(base.GetLevelObj(), nullptr);
    DC_InteractiveScalePegCommand none(nullptr, nullptr);
    none.Scale(2, 2, 6);
    none.MovePivot(point, 6);
    none.SetSelectedHandle(0);
    // Finalize comes here without any Initialize before it and has to cope with having no level
    // and no captured state.
    none.Finalize(context);
    // A camera is no peg: the command keeps no level.
    AS_CameraLevelObj* camera = scene->Camera("Camera");
    scene->Bind();
    // Adding the camera changes the document, so the earlier snapshot no longer serves and a new
    // one is needed.
    const UndoRoundTrip::Bytes withCamera = Bytes();
    none.Initialize(Project(), camera);
    EXPECT_EQ(none.GetLevelObj(), nullptr);
    none.Scale(2, 2, 6);
    none.Finalize(context);
    EXPECT_TRUE(Bytes() == withCamera);
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
    // The two snapshots must differ; this shows that the byte comparison does notice a change in
    // the scene.
    EXPECT_FALSE(before == withCamera);
}

// Deleted mid-drag, or started again, the command frees what it captured
// (LeakSanitizer) and leaves the previewed state without a step.
TEST_F(ScaleCommandTest, ReplacedOrDeletedMidDragLeaksNothing)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 8, 10);
    Select({peg}, 4);
    // Held by pointer so that the command can be destroyed while its drag is still open and the
    // peg examined afterwards.
    auto command = std::make_unique<DC_InteractiveScalePegCommand>(nullptr, peg);
    command->SetSelectedHandle(0);
    command->Initialize(Project(), peg);
    command->Scale(2, 2, 4);
    // A second press without a Finalize: the command must drop its first captures and start again
    // from the peg as already previewed at scale 2.
    command->Initialize(Project(), peg);
    command->Scale(3, 3, 4);
    const UndoRoundTrip::Bytes previewed = Bytes();
    command.reset();
    // Destroying the command neither restores the peg nor records a step, so the preview at scale
    // 3 stays in the document.
    EXPECT_TRUE(Bytes() == previewed);
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
}
