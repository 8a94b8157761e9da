// The motion-path and key-value commands: every kind through the table of
// the family, then keys made and removed at frames, snapping of the last
// point, all-points tension, whole-path undo of a removal and the ownership
// of the add and delete commands' backups.
#include "SceneCommandTestSupport.h"

#include "scenetools/DC_MotionPathCommands.h"

namespace {

using S = DC_UpdateSplineCommand;
using P = DC_UpdateSplinePointCommand;

// The frame in the data is a scene frame, while the keys of the peg's functions are counted from
// the peg's start. With a start at 5, scene frame 15 means key frame 10.
std::unique_ptr<S> Spline(SceneCommandTest& t, S::enSplineDataType kind, const S::unSplineData_t& d)
{
    return std::make_unique<S>(t.project.get(), t.peg->GetLevelId(), kind, d, t.sceneId());
}

// With all false the data names one point by pointNumber. With all true it carries a list of
// values, one for each point.
std::unique_ptr<P> Point(SceneCommandTest& t, P::enSplinePointDataType kind, bool all, const P::splinePointData_t& d)
{
    return std::make_unique<P>(t.project.get(), t.peg->GetLevelId(), kind, all, d, t.sceneId());
}

// The frame is a scene frame here too, so 12 adds a point at the peg's frame 7. With restore true
// the command is made in the form a reverse has, and holds a backup from the start.
std::unique_ptr<DC_AddSplinePointCommand> Add(SceneCommandTest& t, C3DPoint p, double frame, bool restore = false)
{
    return std::make_unique<DC_AddSplinePointCommand>(t.project.get(), t.peg->GetLevelId(), p, frame, true,
                                                      t.sceneId(), false, true, restore);
}

// The index is the point's position in the path, not a frame. In the fixture's path with keys at
// 0, 5, 10 and 15, index 2 is the point at frame 10.
std::unique_ptr<DC_DeleteSplinePointCommand> Delete(SceneCommandTest& t, short index, bool restore = false)
{
    return std::make_unique<DC_DeleteSplinePointCommand>(t.project.get(), t.peg->GetLevelId(), index, t.sceneId(),
                                                         restore);
}

// Bias, tension, continuity, the locks and the constant flag are read through CCatmullPoint, hence
// the cast. The index must name an existing point, since the callers use the result directly.
CCatmullPoint* CurvePoint(SceneCommandTest& t, short n)
{
    return dynamic_cast<CCatmullPoint*>(t.path()->GetFunctionPoint(n));
}

AS_DopeSheetLevelObj* PegOf(SceneCommandTest& t) { return t.peg; }

// Builds the row for a command on key values. The expected label comes from the static text for
// the kind, so the row checks that a command of that kind shows the same label. An empty rev
// leaves only the class and the kind of the reverse to check.
CommandRow SplineRow(const std::string& name, S::enSplineDataType kind, S::unSplineData_t d,
                     std::function<void(SceneCommandTest&)> check, std::function<void(const S::unSplineData_t&)> rev)
{
    return {name,
            [kind, d](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Spline(t, kind, d); },
            S::GetLabelText(kind),
            std::move(check),
            [kind, rev](SceneCommandTest&, UT_Command& c) {
                auto* r = dynamic_cast<S*>(&c);
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->GetKind(), kind);
                if (rev)
                    rev(r->GetData());
            },
            {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::PegChanged, nullptr},
            PegOf};
}

// Works like SplineRow for commands on path points, with another notification. The reverse must
// also keep the all-points flag, because that flag decides whether it reads the single fields or
// the list.
CommandRow PointRow(const std::string& name, P::enSplinePointDataType kind, bool all, P::splinePointData_t d,
                    std::function<void(SceneCommandTest&)> check, std::function<void(const P::splinePointData_t&)> rev)
{
    return {name,
            [kind, all, d](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Point(t, kind, all, d); },
            P::GetLabelText(kind),
            std::move(check),
            [kind, all, rev](SceneCommandTest&, UT_Command& c) {
                auto* r = dynamic_cast<P*>(&c);
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->GetKind(), kind);
                // A reverse with the other setting would restore from fields that were never
                // filled.
                EXPECT_EQ(r->GetAllPoints(), all);
                if (rev)
                    rev(r->GetData());
            },
            {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::SplinePointChanged, nullptr},
            PegOf};
}

// Every frame of the discretised path.
std::vector<C3DPoint> Sampled(SceneCommandTest& t)
{
    // Sixteen positions, for the peg's frames 0 to 15, the span from the first key of the
    // fixture's path to the last. Comparing them shows a change of shape between the keys that
    // comparing the keys alone would miss.
    std::vector<C3DPoint> out;
    t.path()->DiscretizeCurve(true);
    for (int f = 0; f <= 15; ++f)
        out.push_back(t.path()->ValueAt(f));
    return out;
}

} // namespace

TEST_F(SceneCommandTest, PathKindsRoundTripThroughUndoAndRedo)
{
    // The peg starts at frame 5: scene frame 15 is the peg's frame 10.
    S::unSplineData_t rotation;
    // No key index is given, so the frame chooses the key. The rotation has keys only at the peg's
    // frames 0 and 15, so one has to be made at 10.
    rotation.frame = 15;
    rotation.value = 45;
    S::unSplineData_t rotationKey;
    // The index picks an existing key directly: key 1 is the one at the peg's frame 15, whose
    // value goes from 90 to 80. No key is made or removed.
    rotationKey.keyIndex = 1;
    rotationKey.value = 80;
    S::unSplineData_t pivot;
    pivot.frame = 15;
    pivot.point = C3DPoint(4, 5, 0);
    S::unSplineData_t scales;
    // One set of data serves three rows. The kind decides whether valueNS, valueEW or both are
    // used, and the checks make sure that the unused one leaves no key behind.
    scales.frame = 15;
    scales.valueNS = 2.5;
    scales.valueEW = 1.25;

    P::splinePointData_t move;
    move.pointNumber = 1;
    move.point = C3DPoint(12, 3, 0);
    P::splinePointData_t tension;
    // Used for bias, tension and continuity alike, each of which reads value. A half is exact in a
    // float, so the results can be compared for equality.
    tension.pointNumber = 2;
    tension.value = 0.5f;
    P::splinePointData_t lockTime;
    lockTime.pointNumber = 1;
    // The peg's start at 5 plus the point's own frame 5 gives scene frame 10. The reverse must
    // report the same scene frame, not the peg's.
    lockTime.frame = 5 + 5;
    lockTime.locked = false;
    P::splinePointData_t lockSpace;
    lockSpace.pointNumber = 1;
    lockSpace.frame = 5 + 5;
    lockSpace.locked = true;
    P::splinePointData_t constant;
    constant.pointNumber = 1;
    constant.frame = 5 + 5;
    constant.constant = true;
    P::splinePointData_t allTension;
    // Each entry pairs a point's index with its new value. The list covers all four points of the
    // path, and the reverse must come back with four entries too.
    allTension.values = {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}};

    std::vector<CommandRow> rows = {
        SplineRow("rotation key made at a frame", S::eSplineRotation, rotation,
                  [](SceneCommandTest& t) {
                      // IsKeyPoint counts from the peg's start and is asked for 10, while
                      // GetPegRotationAngleValueAt takes scene frame 15 for the same moment. Since
                      // the command made this key, its reverse asks for a removal and holds no old
                      // value to set.
                      ASSERT_TRUE(t.peg->GetPegRotationAngle()->IsKeyPoint(10));
                      EXPECT_EQ(t.peg->GetPegRotationAngleValueAt(15), 45);
                  },
                  [](const S::unSplineData_t& r) { EXPECT_EQ(r.keyIndex, -1); EXPECT_TRUE(r.remove); }),
        SplineRow("rotation key by index", S::eSplineRotation, rotationKey,
                  [](SceneCommandTest& t) { EXPECT_EQ(Keys(t.peg->GetPegRotationAngle()), (KeyList{{0, 0.0}, {15, 80.0}})); },
                  [](const S::unSplineData_t& r) { EXPECT_EQ(r.keyIndex, 1); EXPECT_EQ(r.value, 90); }),
        SplineRow("pivot key", S::eSplinePivot, pivot,
                  [](SceneCommandTest& t) {
                      ASSERT_TRUE(t.peg->GetPegPivotPoint()->IsKeyPoint(10));
                      EXPECT_EQ(t.peg->GetPegPivotPoint()->ValueAt(10), C3DPoint(4, 5, 0));
                  },
                  [](const S::unSplineData_t& r) { EXPECT_TRUE(r.remove); }),
        SplineRow("both scales", S::eSplineScale, scales,
                  [](SceneCommandTest& t) {
                      // Neither scale had a key at this frame, so both removal flags are set in
                      // the reverse. The two rows after this one set just the flag of the axis
                      // they touched.
                      EXPECT_EQ(t.peg->GetPegScaleNSValueAt(15), 2.5);
                      EXPECT_EQ(t.peg->GetPegScaleEWValueAt(15), 1.25);
                  },
                  [](const S::unSplineData_t& r) { EXPECT_TRUE(r.removeNS); EXPECT_TRUE(r.removeEW); }),
        SplineRow("horizontal scale", S::eSplineScaleEW, scales,
                  [](SceneCommandTest& t) {
                      // The data has values for both axes, but this kind may key only the
                      // horizontal one.
                      EXPECT_TRUE(t.peg->GetPegScaleEW()->IsKeyPoint(10));
                      EXPECT_FALSE(t.peg->GetPegScaleNS()->IsKeyPoint(10));
                  },
                  [](const S::unSplineData_t& r) { EXPECT_TRUE(r.removeEW); EXPECT_FALSE(r.removeNS); }),
        SplineRow("vertical scale", S::eSplineScaleNS, scales,
                  [](SceneCommandTest& t) {
                      EXPECT_TRUE(t.peg->GetPegScaleNS()->IsKeyPoint(10));
                      EXPECT_FALSE(t.peg->GetPegScaleEW()->IsKeyPoint(10));
                  },
                  [](const S::unSplineData_t& r) { EXPECT_TRUE(r.removeNS); EXPECT_FALSE(r.removeEW); }),
        PointRow("move point", P::eSplinePointMove, false, move,
                 [](SceneCommandTest& t) { EXPECT_EQ(t.path()->GetFunctionPoint(1)->GetPosition(), C3DPoint(12, 3, 0)); },
                 [](const P::splinePointData_t& r) { EXPECT_EQ(r.point, C3DPoint(10, 0, 0)); }),
        PointRow("bias", P::eSplinePointBias, false, tension,
                 [](SceneCommandTest& t) { EXPECT_EQ(CurvePoint(t, 2)->GetBias(), 0.5f); },
                 [](const P::splinePointData_t& r) { EXPECT_EQ(r.value, 0.0f); }),
        PointRow("tension", P::eSplinePointTension, false, tension,
                 [](SceneCommandTest& t) { EXPECT_EQ(CurvePoint(t, 2)->GetTension(), 0.5f); }, nullptr),
        PointRow("continuity", P::eSplinePointContinuity, false, tension,
                 [](SceneCommandTest& t) { EXPECT_EQ(CurvePoint(t, 2)->GetContinuity(), 0.5f); }, nullptr),
        PointRow("unlock in time", P::eSplinePointLockInTime, false, lockTime,
                 [](SceneCommandTest& t) { EXPECT_FALSE(CurvePoint(t, 1)->GetLockedInTime()); },
                 [](const P::splinePointData_t& r) { EXPECT_TRUE(r.locked); EXPECT_EQ(r.frame, 10); }),
        PointRow("lock in space", P::eSplinePointLockInSpace, false, lockSpace,
                 [](SceneCommandTest& t) { EXPECT_TRUE(CurvePoint(t, 1)->GetLockedInSpace()); },
                 [](const P::splinePointData_t& r) { EXPECT_FALSE(r.locked); }),
        PointRow("constant interval", P::eSplinePointConstantInterval, false, constant,
                 [](SceneCommandTest& t) { EXPECT_TRUE(CurvePoint(t, 1)->IsConstant()); },
                 [](const P::splinePointData_t& r) { EXPECT_FALSE(r.constant); }),
        PointRow("tension of all points", P::eSplinePointTension, true, allTension,
                 [](SceneCommandTest& t) {
                     // All four points must change, the first and the last included.
                     for (short n = 0; n < 4; ++n)
                         EXPECT_EQ(CurvePoint(t, n)->GetTension(), 0.5f) << n;
                 },
                 [](const P::splinePointData_t& r) { EXPECT_EQ(r.values.size(), 4u); }),
    };
    // Scene frame 12 is the peg's frame 7, between the keys at 5 and 10, so the path grows from
    // four points to five.
    rows.push_back({"add point",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Add(t, C3DPoint(15, 5, 0), 12); },
                    "Add Point",
                    [](SceneCommandTest& t) {
                        EXPECT_EQ(t.path()->GetPointCount(), 5);
                        EXPECT_TRUE(t.path()->IsKeyPoint(7));
                    },
                    [](SceneCommandTest&, UT_Command& c) {
                        // The reverse of an addition is not a delete command but an add command in
                        // restore mode, carrying a backup to put back.
                        auto* r = dynamic_cast<DC_AddSplinePointCommand*>(&c);
                        ASSERT_NE(r, nullptr);
                        EXPECT_TRUE(r->IsRestore());
                        EXPECT_TRUE(r->HoldsBackup());
                    },
                    {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::SplinePointChanged, nullptr},
                    PegOf});
    rows.push_back({"remove point",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Delete(t, 2); },
                    "Remove Point",
                    [](SceneCommandTest& t) {
                        // Index 2 is the point at frame 10. Its neighbours keep their frames.
                        EXPECT_EQ(PathFrames(t.path()), (std::vector<int>{0, 5, 15}));
                    },
                    [](SceneCommandTest&, UT_Command& c) {
                        auto* r = dynamic_cast<DC_DeleteSplinePointCommand*>(&c);
                        ASSERT_NE(r, nullptr);
                        // As with the addition, the reverse keeps the class of its command and is
                        // marked as a restore. It still knows the index of the removed point.
                        EXPECT_TRUE(r->IsRestore());
                        EXPECT_EQ(r->GetPointIndex(), 2);
                    },
                    {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::SplinePointRemoved, nullptr},
                    PegOf});
    // Four classes share this table, so the label is found by trying each in turn. The last cast
    // is to a reference and throws if the command is of none of them.
    RunCommandTable(*this, rows, [](UT_Command& c) {
        if (auto* s = dynamic_cast<S*>(&c))
            return s->GetLabel().utf8();
        if (auto* p = dynamic_cast<P*>(&c))
            return p->GetLabel().utf8();
        if (auto* a = dynamic_cast<DC_AddSplinePointCommand*>(&c))
            return a->GetLabel().utf8();
        return dynamic_cast<DC_DeleteSplinePointCommand&>(c).GetLabel().utf8();
    });
}

TEST_F(SceneCommandTest, ARotationAtAFrameWithoutAKeyMakesItAtTheInterpolatedValue)
{
    // Read before the command exists, because it is both the value to set and the value to expect
    // afterwards. Scene frame 12 is the peg's frame 7, where the rotation has no key.
    const double interpolated = peg->GetPegRotationAngleValueAt(12);
    S::unSplineData_t d;
    d.frame = 12;
    d.value = interpolated; // moved onto the value it has: only the key is new
    auto command = Spline(*this, S::eSplineRotation, d);
    UndoRoundTrip(*project).RunCommand(std::move(command), S::GetLabel(S::eSplineRotation),
                                       {[&] {
                                            ASSERT_TRUE(peg->GetPegRotationAngle()->IsKeyPoint(7));
                                            // The rotation goes from two keys to three while its
                                            // value at this frame stays the same.
                                            EXPECT_EQ(peg->GetPegRotationAngle()->GetPointCount(), 3);
                                            EXPECT_DOUBLE_EQ(peg->GetPegRotationAngleValueAt(12), interpolated);
                                        },
                                        [&] {
                                            // Since the value did not move, only the key itself
                                            // can show that undo worked: it has to be gone, not
                                            // merely set back.
                                            EXPECT_FALSE(peg->GetPegRotationAngle()->IsKeyPoint(7));
                                            EXPECT_EQ(peg->GetPegRotationAngle()->GetPointCount(), 2);
                                        }, {}});
}

TEST_F(SceneCommandTest, BothScalesWithOnlyAHorizontalKeyMakeTheVerticalOne)
{
    // Keys the horizontal scale alone at the peg's frame 6, which is scene frame 11. The command
    // thus meets an existing key on one axis and none on the other.
    peg->GetPegScaleEW()->AddPoint(true, false, 6, 1.5, true);
    ASSERT_FALSE(peg->GetPegScaleNS()->IsKeyPoint(6));
    S::unSplineData_t d;
    d.frame = 11;
    d.valueNS = 4;
    d.valueEW = 3;
    UndoRoundTrip(*project).RunCommand(Spline(*this, S::eSplineScale, d), S::GetLabel(S::eSplineScale),
                                       {[&] {
                                            // The horizontal count stays at 3, because the key at
                                            // frame 6 is given a new value. The vertical count
                                            // rises to 3, because there a key had to be made.
                                            EXPECT_EQ(peg->GetPegScaleEW()->GetPointCount(), 3);
                                            EXPECT_EQ(peg->GetPegScaleNS()->GetPointCount(), 3);
                                            EXPECT_EQ(peg->GetPegScaleNSValueAt(11), 4);
                                            EXPECT_EQ(peg->GetPegScaleEWValueAt(11), 3);
                                        },
                                        [&] {
                                            // The reverse treats the axes apart: the horizontal
                                            // key is set back to 1.5, the vertical one is removed.
                                            // Removing both would lose a key that the command did
                                            // not make.
                                            EXPECT_TRUE(peg->GetPegScaleEW()->IsKeyPoint(6)) << "the key that was there stays";
                                            EXPECT_EQ(peg->GetPegScaleEWValueAt(11), 1.5);
                                            EXPECT_FALSE(peg->GetPegScaleNS()->IsKeyPoint(6));
                                        }, {}});
}

TEST_F(SceneCommandTest, MovingTheLastPointNeverSnapsAnotherPointSnapsTheLast)
{
    SnapPref snap(true);
    // The last two points share the position (20, 10, 0). This is the state in which moving the
    // one before the last takes the last along.
    SetPathKeys(path(), {{0, C3DPoint(0, 0, 0)}, {5, C3DPoint(10, 0, 0)}, {10, C3DPoint(20, 10, 0)},
                         {15, C3DPoint(20, 10, 0)}});
    P::splinePointData_t last;
    last.pointNumber = 3;
    last.point = C3DPoint(40, 0, 0);
    UndoRoundTrip(*project).RunCommand(Point(*this, P::eSplinePointMove, false, last), P::GetLabel(P::eSplinePointMove),
                                       {[&] {
                                            EXPECT_EQ(path()->GetFunctionPoint(3)->GetPosition(), C3DPoint(40, 0, 0));
                                            // Even with the preference on and the points together,
                                            // moving the last one leaves its neighbour where it
                                            // was. The link works in one direction only.
                                            EXPECT_EQ(path()->GetFunctionPoint(2)->GetPosition(), C3DPoint(20, 10, 0));
                                        }, {}, {}});
    ASSERT_TRUE(manager()->Undo()); // back to the last two points together
    P::splinePointData_t before;
    // Now the point before the last moves, from the shared position to (25, 5, 0).
    before.pointNumber = 2;
    before.point = C3DPoint(25, 5, 0);
    UndoRoundTrip(*project).RunCommand(Point(*this, P::eSplinePointMove, false, before),
                                       P::GetLabel(P::eSplinePointMove),
                                       {[&] {
                                            EXPECT_EQ(path()->GetFunctionPoint(2)->GetPosition(), C3DPoint(25, 5, 0));
                                            EXPECT_EQ(path()->GetFunctionPoint(3)->GetPosition(), C3DPoint(25, 5, 0))
                                                << "the last point follows";
                                        },
                                        [&] {
                                            // The command moved two points though its data names
                                            // one, so undo has to bring the last point back as
                                            // well.
                                            EXPECT_EQ(path()->GetFunctionPoint(3)->GetPosition(), C3DPoint(20, 10, 0));
                                        }, {}});
    // Without the preference the last point stays.
    ASSERT_TRUE(manager()->Undo());
    SnapPref off(false);
    // The same move from the same starting position, executed directly. The reverse is dropped at
    // once, as nothing here is undone.
    std::unique_ptr<UT_Command>(Point(*this, P::eSplinePointMove, false, before)->Execute());
    EXPECT_EQ(path()->GetFunctionPoint(3)->GetPosition(), C3DPoint(20, 10, 0));
}

TEST_F(SceneCommandTest, TensionOfAllPointsIsUndonePointByPoint)
{
    // The four tensions differ, 0.1 to 0.4, so a reverse that wrote one value to all points would
    // be noticed.
    for (short n = 0; n < 4; ++n)
        CurvePoint(*this, n)->SetTension(0.1f * float(n + 1));
    P::splinePointData_t d;
    std::vector<P::singleSplinePointData_t> preview;
    // A panel previews the slider, then records the command.
    P::CopyAllPointParams(path()->GetPointList(), preview, P::eSplinePointTension);
    P::RestoreAndSetAllPointParams(path()->GetPointList(), preview, P::eSplinePointTension, 0.5f);
    d.values = preview;
    UndoRoundTrip(*project).RunCommand(Point(*this, P::eSplinePointTension, true, d),
                                       P::GetLabel(P::eSplinePointTension),
                                       {[&] {
                                            for (short n = 0; n < 4; ++n)
                                                EXPECT_EQ(CurvePoint(*this, n)->GetTension(), 0.5f);
                                        },
                                        [&] {
                                            // The expected values are computed by the same float
                                            // expression that set them, so an exact comparison is
                                            // right.
                                            for (short n = 0; n < 4; ++n)
                                                EXPECT_EQ(CurvePoint(*this, n)->GetTension(), 0.1f * float(n + 1));
                                        }, {}});
}

TEST_F(SceneCommandTest, UndoingARemovalGivesBackTheWholePath)
{
    // Gives the point to be removed a tension of its own. A reverse that put back only position
    // and frame would then bend the curve differently and fail.
    CurvePoint(*this, 2)->SetTension(0.25f);
    const std::vector<C3DPoint> samples = Sampled(*this);
    // While the point is gone, the samples must differ from those taken before; otherwise their
    // match after undo would prove nothing.
    auto result = UndoRoundTrip(*project).RunCommand(Delete(*this, 2), UT_String("Remove Point"),
                                                     {[&] { EXPECT_NE(Sampled(*this), samples); },
                                                      [&] {
                                                          EXPECT_EQ(PathFrames(path()), (std::vector<int>{0, 5, 10, 15}));
                                                          EXPECT_EQ(CurvePoint(*this, 2)->GetTension(), 0.25f);
                                                          EXPECT_EQ(Sampled(*this), samples);
                                                      }, {}});
    // Compares the whole stored project, which also covers what the samples and the tension do
    // not.
    EXPECT_TRUE(result.undone == result.before);
}

TEST_F(SceneCommandTest, PathCommandsOnAMissingPegOrPointChangeNothing)
{
    S::unSplineData_t rotation;
    auto first = Spline(*this, S::eSplineRotation, rotation);
    // One successful command goes in first, so that the count at the end can show the history
    // unchanged.
    ASSERT_TRUE(manager()->ExecuteCommand(first.get(), first->GetLabel()));
    const auto before = UndoRoundTrip(*project).Store();
    C3DPoint p(1, 1, 1);
    std::vector<std::unique_ptr<UT_Command>> refused;
    // The refused commands fail in different places: an unknown level here, a point number beyond
    // the path's four points next, then the camera, a level that exists but is not a peg.
    refused.push_back(std::make_unique<S>(project.get(), DopeSheetLevelId(999), S::eSplineRotation, rotation, sceneId()));
    P::splinePointData_t far;
    far.pointNumber = 9;
    refused.push_back(Point(*this, P::eSplinePointMove, false, far));
    // A point's tension is read through another class than its position, so the missing point is
    // tried with this kind as well as with the move.
    refused.push_back(Point(*this, P::eSplinePointTension, false, far));
    refused.push_back(Delete(*this, 9));
    refused.push_back(std::make_unique<DC_AddSplinePointCommand>(project.get(), camera->GetLevelId(), p, 3.0, true,
                                                                 sceneId(), false, true, false));
    refused.push_back(std::make_unique<DC_DeleteSplinePointCommand>(project.get(), DopeSheetLevelId(999), 1, sceneId(),
                                                                    false));
    for (auto& command : refused) {
        // False means that the manager recorded nothing, and ChangedNothing must agree on the
        // command itself.
        EXPECT_FALSE(manager()->ExecuteCommand(command.get(), UT_String("Refused")));
        EXPECT_TRUE(command->ChangedNothing());
    }
    EXPECT_EQ(manager()->GetUndoCount(), 1u);
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
}

TEST_F(SceneCommandTest, AddAndDeleteCommandsOwnTheirBackups)
{
    // Made as reverses and destroyed unexecuted: the backups go with them.
    {
        // Both commands are made in restore mode and never executed, so their destructors are what
        // has to free the backups at the end of this block.
        auto add = Add(*this, C3DPoint(1, 2, 3), 8, true);
        auto del = Delete(*this, 1, true);
        EXPECT_TRUE(add->HoldsBackup());
        EXPECT_TRUE(del->HoldsBackup());
    }
    // Reverses holding backups, dropped by the undo limits and by a new
    // command emptying the redo list.
    UT_UndoRedoManager limited;
    for (int i = 0; i < 12; ++i) {
        // The scene frames run from 6 to 9, so the new point always lies between the path's keys
        // at 0 and 5 and gets index 1. The removal below therefore takes out the very point just
        // added, and each round ends with the path it started from.
        auto add = Add(*this, C3DPoint(float(i), 1, 0), 6 + i % 4); // peg frames 1 to 4
        ASSERT_TRUE(limited.ExecuteCommand(add.get(), add->GetLabel()));
        auto del = Delete(*this, 1);
        ASSERT_TRUE(limited.ExecuteCommand(del.get(), del->GetLabel()));
    }
    ASSERT_TRUE(limited.Undo()); // a removal back: its redo is a plain removal
    ASSERT_TRUE(limited.Undo()); // an addition back: its redo is a plain addition
    // Shortens the undo list, so the reverses that drop out are destroyed without having been
    // executed, along with their backups.
    limited.ClipUndo(3);
    // After the two undos the path has its own four points again, so index 1 is now the point at
    // frame 5.
    auto last = Delete(*this, 1);
    ASSERT_TRUE(limited.ExecuteCommand(last.get(), last->GetLabel()));
    // The new command empties the redo list, which held the two steps undone above.
    EXPECT_TRUE(limited.IsRedoListEmpty());
    limited.ClearUndoList();
    EXPECT_EQ(limited.GetUndoCount(), 0u);
    // An executed restore passed its backups to the peg.
    std::unique_ptr<UT_Command> reverse(Delete(*this, 1)->Execute());
    // The reverse of a removal is again a delete command, so the cast reaches its question about
    // the backup.
    auto* restore = dynamic_cast<DC_DeleteSplinePointCommand*>(reverse.get());
    ASSERT_NE(restore, nullptr);
    std::unique_ptr<UT_Command> again(restore->Execute());
    // Ownership must have moved with the execution. A restore that still held the backup would
    // delete, when it is destroyed, what the peg is now using.
    EXPECT_FALSE(restore->HoldsBackup());
    // LeakSanitizer checks at exit that nothing above leaked.
}

TEST_F(SceneCommandTest, AddingAKeyRetimesALaterLoosePointAlikeOnDoingAndRedo)
{
    // The point at frame 10 follows the path's timing instead of a key frame.
    CurvePoint(*this, 2)->SetLockInTime(false);
    // The path is worked out again after the unlocking, so that the frame read next is the one its
    // timing gives the loose point and not its former key frame.
    path()->DiscretizeCurve(true);
    const double looseBefore = CurvePoint(*this, 2)->GetFrame();
    double looseDone = looseBefore;
    UndoRoundTrip trip(*project);
    // The peg starts at frame 5: the key goes at the peg's frame 7, between
    // the key at 5 and the loose point, well off the path.
    const UndoRoundTrip::Result r = trip.Run(
        [&] {
            // The temporary command lives until the end of this statement, long enough for the
            // call. The manager keeps the reverse, not this command.
            manager()->ExecuteCommand(Add(*this, C3DPoint(12, 12, 0), 12).get(), UT_String("Add Point"));
            ASSERT_EQ(path()->GetPointCount(), 5);
            ASSERT_TRUE(path()->IsKeyPoint(7));
            // The new point takes index 2, so the loose one moves to index 3. After undo it is
            // found at index 2 again, which is why the checks below use different indices.
            looseDone = CurvePoint(*this, 3)->GetFrame();
            // A view draws the path before anything is stored.
            path()->ValueAt(9.0);
        },
        {[&] { EXPECT_EQ(CurvePoint(*this, 3)->GetFrame(), looseDone) << "reading the path retimes nothing"; },
         [&] { EXPECT_EQ(CurvePoint(*this, 2)->GetFrame(), looseBefore); },
         [&] { EXPECT_EQ(CurvePoint(*this, 3)->GetFrame(), looseDone); }});
    // Without this the checks above could pass with nothing retimed at all: undone and redone
    // frames would agree simply because the frame never changed.
    EXPECT_NE(looseDone, looseBefore) << "the new key retimes the loose point";
    EXPECT_FALSE(r.done == r.before);
}
