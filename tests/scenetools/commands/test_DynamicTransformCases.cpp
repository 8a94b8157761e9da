// The dynamic transform's own cases: mirrors, the end hold, several
// levels under one peg, skew-only previews, ranges widened at the press and
// scales of zero.

#include "TransformCommandSupport.h"

namespace {

// Plays a whole drag through the command and compares matrices within a tolerance. Every test sets
// up pegs, selects levels and reads keys or world matrices back from the document. The member Drag
// hides the free function of that name, so the tests write ::Drag to build a matrix and plain Drag
// to carry one out.
class DynamicTransformTest : public TransformSceneTest {
protected:
    // Press, one move and release with the same matrix and flip. skewOnly reaches the move alone,
    // since Finalize takes no such argument. Selection must be set before this call, because
    // Initialize takes its records from it.
    void Drag(const RowMatrix& drag, bool flipX, bool skewOnly = false)
    {
        DC_InteractiveDynamicTransformCommand command;
        command.Initialize();
        VS_Matrix m = ToVS(drag);
        command.ApplyTransform(context, m, flipX, false, true, skewOnly);
        command.Finalize(context, m, flipX, false, true);
    }
    // The tolerance grows with the entry, as the values have passed through float matrices and
    // float keys: an expected 0 allows 0.002, an expected 100 allows about 0.2.
    static void ExpectSameMatrix(const RowMatrix& got, const RowMatrix& expected)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got(i / 4, i % 4), expected(i / 4, i % 4), 2e-3 * (1 + std::fabs(expected(i / 4, i % 4))))
                << "entry " << i;
    }
};

RowMatrix Identity() { return RowMatrix::Identity(); }

} // namespace

// The drag is the identity, so the world matrix has to come back unchanged in every row while the
// sign of the key differs. The flip therefore chooses how the matrix is split into functions, not
// where the peg ends up.
TEST_F(DynamicTransformTest, ANegativeRecordedScaleCountsAsMirroredUnlessTheFlipIsAsked)
{
    struct Case {
        double staticScale;
        bool flipX;
        double keyAfter; // horizontal scale key at the frame
    };
    // The sign of the key follows flipX alone: static scales of -1 and 1 both give 1 without the
    // flip and -1 with it.
    const Case cases[] = {{-1, false, 1}, {-1, true, -1}, {1, false, 1}, {1, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.staticScale) + (c.flipX ? " flip" : ""));
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg");
        // MakePeg runs this scale from 1 to 1.5. Held at 1, the key expected at frame 7 has a size
        // of exactly 1.
        SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {19, 1.0}});
        peg->SetPegStaticScaleEW(c.staticScale);
        Select({peg}, 7);
        const RowMatrix before = World(peg, 7);
        Drag(Identity(), c.flipX);
        EXPECT_NEAR(peg->GetPegScaleEW()->ValueAt(7), c.keyAfter, 1e-4);
        ExpectSameMatrix(World(peg, 7), before);
    }
}

TEST_F(DynamicTransformTest, EditingAtTheLastFrameNeverSnaps)
{
    // With the preference on, the row at frame 9 can miss the snap only because of its frame.
    SnapPref snapping(true);
    struct Case {
        int frame;
        KeyList preview; // horizontal scale keys after the preview and after Finalize
    };
    // The peg covers frames 0 to 9 and holds 2 from frame 5 on. A drag by 1.5 at frame 5 gives 2 x
    // 1.5 = 3 and carries the closing key at 9 along; at frame 9 the same drag writes that key and
    // leaves the 2 at frame 5.
    const Case cases[] = {{5, {{0, 1.0}, {5, 3.0}, {9, 3.0}}}, {9, {{0, 1.0}, {5, 2.0}, {9, 3.0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 0, 10);
        SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {5, 2.0}, {9, 2.0}});
        // One key each keeps rotation, skew and vertical scale constant, so the peg's matrix is a
        // plain horizontal scaling and the drag's factor lands wholly in the horizontal scale.
        // MakePeg's own ramps would mix into it.
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}});
        SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}});
        SetKeys(peg->GetPegScaleNS(), {{0, 1.0}});
        Select({peg}, c.frame);
        DC_InteractiveDynamicTransformCommand command;
        command.Initialize();
        ASSERT_EQ(command.GetRecords().size(), 1u);
        EXPECT_EQ(command.GetRecords()[0].snapScaleEW, c.frame != 9);
        // Half the way first: the hold must follow the last move, not the first.
        VS_Matrix half = ToVS(::Drag(0, 0, 0, 0, 1.25, 1, Eigen::Vector2d(0, 0)));
        command.ApplyTransform(context, half, false, false, true, false);
        // Each move is measured from the press: 2 x 1.5 = 3. Built on the half-way preview it
        // would give 2 x 1.25 x 1.5 = 3.75.
        VS_Matrix m = ToVS(::Drag(0, 0, 0, 0, 1.5, 1, Eigen::Vector2d(0, 0)));
        command.ApplyTransform(context, m, false, false, true, false);
        // Frames must match exactly and values to 1e-4. The sizes are compared first because the
        // loop indexes both lists.
        auto near = [](const KeyList& got, const KeyList& want) {
            if (got.size() != want.size())
                return false;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i].first != want[i].first || std::fabs(got[i].second - want[i].second) > 1e-4)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(Keys(peg->GetPegScaleEW()), c.preview)) << "preview";
        command.Finalize(context, m, false, false, true);
        EXPECT_TRUE(near(Keys(peg->GetPegScaleEW()), c.preview)) << "recorded";
    }
}

// The selection holds the children and not the peg, yet each record carries the peg's id. Records
// are not merged, so two children make two records for one peg, and the drag must still be applied
// once, not twice.
TEST_F(DynamicTransformTest, TwoLevelsUnderOnePegGiveTwoRecords)
{
    const RowMatrix drag = ::Drag(12, -7, 35, 0.1, 1.2, 0.9, Eigen::Vector2d(4, 2));
    UndoRoundTrip::Bytes single;
    // Both effects are built in either pass, so the stored bytes can differ only through the
    // selection. The pass with one level has to run first, as it fills single for the comparison
    // in the other.
    for (int both = 0; both < 2; ++both) {
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg");
        AS_EffectLevel* first = scene->Effect("First");
        AS_EffectLevel* second = scene->Effect("Second");
        scene->Bind();
        Parent(first, peg);
        Parent(second, peg);
        if (both)
            Select({first, second}, 6);
        else
            Select({first}, 6);
        // With row vectors the drag goes on the right, after the peg's own matrix. It is read
        // before the command starts to write keys.
        const RowMatrix expected = World(peg, 6) * drag;
        DC_InteractiveDynamicTransformCommand command;
        command.Initialize();
        ASSERT_EQ(command.GetRecords().size(), both ? 2u : 1u);
        for (const auto& record : command.GetRecords())
            EXPECT_EQ(record.levelId, peg->GetLevelId());
        VS_Matrix m = ToVS(drag);
        const auto r = UndoRoundTrip(*Project()).Run([&] {
            command.ApplyTransform(context, m, false, false, true, false);
            command.Finalize(context, m, false, false, true);
        });
        Undo()->Redo();
        ExpectSameMatrix(World(peg, 6), expected);
        if (both)
            EXPECT_TRUE(r.done == single) << "the later record writes the same keys last";
        else
            single = r.done;
    }
}

TEST_F(DynamicTransformTest, SkewOnlyPreviewsTheSkewAndStillRecordsAllFive)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    Select({peg}, 6);
    const KeyList rotation = Keys(peg->GetPegRotationAngle());
    const KeyList scaleEW = Keys(peg->GetPegScaleEW());
    const KeyList scaleNS = Keys(peg->GetPegScaleNS());
    const KeyList skew = Keys(peg->GetPegSkewingAngle());
    const std::vector<int> path = PathFrames(peg->GetPegMotionPath());
    // Kept to compare addresses after the undo, not to read through.
    CFunctionBase* const liveRotation = peg->GetPegRotationAngle();
    C3DFunction* const livePath = peg->GetPegMotionPath();
    const RowMatrix drag = ::Drag(5, 0, 20, 0.3, 1, 1, Eigen::Vector2d(0, 0));
    DC_InteractiveDynamicTransformCommand command;
    // Initialize runs inside the round trip, so the stored state it starts from is the one before
    // the press.
    const auto r = UndoRoundTrip(*Project()).Run([&] {
        command.Initialize();
        VS_Matrix m = ToVS(drag);
        command.ApplyTransform(context, m, false, false, true, true);
        EXPECT_EQ(Keys(peg->GetPegRotationAngle()), rotation);
        EXPECT_EQ(Keys(peg->GetPegScaleEW()), scaleEW);
        EXPECT_EQ(Keys(peg->GetPegScaleNS()), scaleNS);
        EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), path);
        EXPECT_NE(Keys(peg->GetPegSkewingAngle()), skew) << "the skew is previewed";
        command.Finalize(context, m, false, false, true);
    });
    EXPECT_FALSE(r.done == r.before);
    // The step swapped all five functions: undo installs the copies taken
    // at the press in place of the live rotation and path too.
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_NE(peg->GetPegRotationAngle(), liveRotation);
    EXPECT_NE(peg->GetPegMotionPath(), livePath);
    EXPECT_EQ(Keys(peg->GetPegRotationAngle()), rotation);
    EXPECT_EQ(Keys(peg->GetPegSkewingAngle()), skew);
}

// The peg covers frames 6 to 10 and the press is at frame 2. The start moves back to 2 and the
// last frame stays, so the duration grows to 10 - 2 + 1 = 9.
TEST_F(DynamicTransformTest, UndoAfterADragBegunOutsideTheRangeRestoresKeysAndRange)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 6, 5);
    Select({peg}, 2);
    const KeyList rotation = Keys(peg->GetPegRotationAngle());
    const std::vector<int> path = PathFrames(peg->GetPegMotionPath());
    Drag(::Drag(10, 4, 15, 0, 1, 1, Eigen::Vector2d(0, 0)), false);
    EXPECT_EQ(peg->GetStartFrame(), 2);
    EXPECT_EQ(peg->GetPegDuration(), 9);
    // The count is absolute: building the scene in this fresh project adds no step.
    EXPECT_EQ(Undo()->GetUndoCount(), 1u) << "one step for the widening and the keys";
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_EQ(peg->GetStartFrame(), 6);
    EXPECT_EQ(peg->GetPegDuration(), 5);
    EXPECT_EQ(Keys(peg->GetPegRotationAngle()), rotation);
    EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), path);
}

// A scale of 0 cannot be divided out and a flattened matrix has no inverse, so each row could
// bring infinities or NaN into the keys. The parent is there so that its matrix takes part as
// well.
TEST_F(DynamicTransformTest, ZeroScalesNeverBringNonFiniteValues)
{
    struct Case {
        const char* name;
        double staticEW;
        RowMatrix drag;
    };
    // With pivot (1, 1) and a move of (5, 5), the second row sends every x to 1 + 5 = 6, and the
    // third sends every point to (6, 6).
    const Case cases[] = {{"recorded scale 0", 0.0, ::Drag(5, 5, 30, 0, 2, 1.5, Eigen::Vector2d(1, 1))},
                          {"drag to scale 0", 1.0, ::Drag(5, 5, 0, 0, 0, 1, Eigen::Vector2d(1, 1))},
                          {"drag to a point", 1.0, ::Drag(5, 5, 0, 0, 0, 0, Eigen::Vector2d(1, 1))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        AS_PegLevelObj* parent = MakePeg("Parent");
        AS_PegLevelObj* peg = MakePeg("Peg");
        peg->SetPegStaticScaleEW(c.staticEW);
        Parent(peg, parent);
        Select({peg}, 4);
        Drag(c.drag, false);
        EXPECT_TRUE(AllFinite());
        // Undo puts other function copies into the peg, so these are checked as well.
        ASSERT_TRUE(Undo()->Undo());
        EXPECT_TRUE(AllFinite());
    }
}
