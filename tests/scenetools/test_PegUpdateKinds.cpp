// Every kind of the peg update command through the undo round trip: the
// peg after the doing, the stored bytes after undo and redo, labels,
// notifications, the size for the undo budget and ownership of functions.
#include "PegTestSupport.h"

#include "motion/CCatmullCurve.h"

#include <functional>
#include <string>

namespace {

using K = DC_UpdatePegCommand;
using Data = DC_UpdatePegCommand::stPegData_t;

// Returns a copy of the path with its keys replaced by one at the origin and one at the given end,
// on the first and last frames of the 16-frame peg. The caller owns the copy until it is put into
// the data of a command.
C3DFunction* PathCopy(C3DFunction* p, const C3DPoint& end)
{
    C3DFunction* copy = p->Duplicate(true);
    SetPathKeys(copy, {{0, C3DPoint(0, 0, 0)}, {15, end}});
    return copy;
}

// One table entry for a kind: how to build its data from the current peg, and what the peg must
// look like afterwards. The data is made anew for every command, since a command destroys the
// functions it holds and the same pointers cannot serve twice.
struct Row {
    K::enPegDataType kind;
    std::function<Data(AS_PegLevelObj*)> make;
    std::function<void(AS_PegLevelObj*)> check;
    // For the restores that only ever run as the undo of their pair: the
    // pair runs first, outside the history, and its reverse is the command.
    int pre = -1;
};

// Builds the table that the round trip test walks through. The lambdas take the peg as a parameter
// and do not capture it, because the project and its peg are rebuilt for every row.
std::vector<Row> Rows()
{
    // Captured by value below, since the lambdas are called after this function has returned.
    const KeyList k45{{0, 0.0}, {15, 45.0}};
    std::vector<Row> rows;
    // Leaves pre at -1, meaning that the command is built directly. The two rows that need another
    // kind run first set it through rows.back(), which must directly follow their own add.
    auto add = [&](K::enPegDataType kind, std::function<Data(AS_PegLevelObj*)> make,
                   std::function<void(AS_PegLevelObj*)> check) { rows.push_back({kind, make, check}); };

    add(K::ePegOffset, [](AS_PegLevelObj*) { Data d; d.offsetEW = 3; d.offsetNS = 4; d.offsetFB = 5; return d; },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetOffsetEW(), 3);
            EXPECT_EQ(p->GetOffsetNS(), 4);
            EXPECT_EQ(p->GetOffsetFB(), 5);
        });
    add(K::ePegLoopFlag, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) { EXPECT_TRUE(p->GetLoopFlag()); });
    add(K::ePegLoopType, [](AS_PegLevelObj*) { Data d; d.loopType = 1; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetLoopType(), AS_PegLevelBase::LoopUntilFrame); });
    // The loop value is a whole number and 3.7 is cut to 3; rounding would give 4.
    add(K::ePegLoopValue, [](AS_PegLevelObj*) { Data d; d.value = 3.7; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetLoopValue(), 3); });
    add(K::ePegExtend, [](AS_PegLevelObj*) { Data d; d.duration = 20; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegDuration(), 20); });
    add(K::ePegExtendRestore,
        [](AS_PegLevelObj* p) {
            Data d;
            // Set before the backup, so the expected 12 also relies on BackupAllFunctions leaving
            // the duration alone.
            d.duration = 12;
            K::BackupAllFunctions(d, p);
            return d;
        },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegDuration(), 12); });
    // The function kind and its restore share one builder and one check, as both install the
    // function handed to them. The pairs below follow the same pattern.
    for (auto kind : {K::ePegRotationFunction, K::ePegRotationRestore})
        add(kind, [k45](AS_PegLevelObj* p) { Data d; d.function = KeyedCopy(p->GetPegRotationAngle(), k45); return d; },
            [k45](AS_PegLevelObj* p) { EXPECT_EQ(Keys(p->GetPegRotationAngle()), k45); });
    for (auto kind : {K::ePegSkewFunction, K::ePegSkewRestore})
        add(kind, [k45](AS_PegLevelObj* p) { Data d; d.function = KeyedCopy(p->GetPegSkewingAngle(), k45); return d; },
            [k45](AS_PegLevelObj* p) { EXPECT_EQ(Keys(p->GetPegSkewingAngle()), k45); });
    for (auto kind : {K::ePegScaleNSFunction, K::ePegScaleNSRestore})
        add(kind,
            [](AS_PegLevelObj* p) {
                Data d;
                d.function = KeyedCopy(p->GetPegScaleNS(), {{0, 1.0}, {15, 5.0}});
                // The two scales and the motion path call this backup on their data, while
                // rotation and skewing do without it. Whatever it puts into the data belongs to
                // the command, just like the new function.
                K::BackupVeloFunction(d, p);
                return d;
            },
            [](AS_PegLevelObj* p) { EXPECT_EQ(Keys(p->GetPegScaleNS()), (KeyList{{0, 1.0}, {15, 5.0}})); });
    for (auto kind : {K::ePegScaleEWFunction, K::ePegScaleEWRestore})
        add(kind,
            [](AS_PegLevelObj* p) {
                Data d;
                d.function = KeyedCopy(p->GetPegScaleEW(), {{0, 1.0}, {15, 6.0}});
                K::BackupVeloFunction(d, p);
                return d;
            },
            [](AS_PegLevelObj* p) { EXPECT_EQ(Keys(p->GetPegScaleEW()), (KeyList{{0, 1.0}, {15, 6.0}})); });
    add(K::ePegVelocityFunction,
        [](AS_PegLevelObj* p) {
            Data d;
            d.function = p->GetPegVelocity()->Duplicate(true);
            // The key is added to the copy, so the peg keeps its own velocity until the command
            // runs. Half the curve's value at frame 7 makes the new key a real change of the curve
            // and not just a point lying on it.
            d.function->AddPoint(true, false, 7, d.function->ValueAt(7) * 0.5, true);
            return d;
        },
        [](AS_PegLevelObj* p) { EXPECT_TRUE(p->GetPegVelocity()->IsKeyPoint(7)); });
    for (auto kind : {K::ePegPivotPath, K::ePegPivotPathRestore})
        add(kind, [](AS_PegLevelObj* p) { Data d; d.path = PathCopy(p->GetPegPivotPoint(), C3DPoint(7, 7, 0)); return d; },
            [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegPivotPoint()->GetPointList().back()->GetPosition(), C3DPoint(7, 7, 0)); });
    for (auto kind : {K::ePegMotionPath, K::ePegMotionPathRestore})
        add(kind,
            [](AS_PegLevelObj* p) {
                Data d;
                d.path = PathCopy(p->GetPegMotionPath(), C3DPoint(50, 0, 0));
                K::BackupVeloFunction(d, p);
                return d;
            },
            [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegMotionPath()->GetPointList().back()->GetPosition(), C3DPoint(50, 0, 0)); });
    // Replaces the motion path and the five number functions in one command. The path goes into
    // motionPath, not into path as for the single path kinds. Both scales get equal keys to agree
    // with flag1, which turns proportional scaling on.
    for (auto kind : {K::ePegTransform, K::ePegTransformRestore})
        add(kind,
            [k45](AS_PegLevelObj* p) {
                Data d;
                d.flag1 = true;
                d.motionPath = PathCopy(p->GetPegMotionPath(), C3DPoint(60, 0, 0));
                d.rotation = KeyedCopy(p->GetPegRotationAngle(), k45);
                d.skewing = KeyedCopy(p->GetPegSkewingAngle(), k45);
                d.scaleEW = KeyedCopy(p->GetPegScaleEW(), {{0, 2.0}, {15, 2.0}});
                d.scaleNS = KeyedCopy(p->GetPegScaleNS(), {{0, 2.0}, {15, 2.0}});
                d.velocity = p->GetPegVelocity()->Duplicate(true);
                return d;
            },
            [k45](AS_PegLevelObj* p) {
                EXPECT_TRUE(p->GetProportionalScaling());
                EXPECT_EQ(Keys(p->GetPegRotationAngle()), k45);
                EXPECT_EQ(Keys(p->GetPegScaleNS()), (KeyList{{0, 2.0}, {15, 2.0}}));
                EXPECT_EQ(p->GetPegMotionPath()->GetPointList().back()->GetPosition(), C3DPoint(60, 0, 0));
            });
    add(K::ePegStaticScaleEW, [](AS_PegLevelObj*) { Data d; d.value = 2; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegStaticScaleEW(), 2); });
    add(K::ePegStaticScaleNS, [](AS_PegLevelObj*) { Data d; d.value = 3; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegStaticScaleNS(), 3); });
    add(K::ePegStaticRotation, [](AS_PegLevelObj*) { Data d; d.value = 30; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegStaticRotation(), 30); });
    add(K::ePegStaticSkewing, [](AS_PegLevelObj*) { Data d; d.value = 5; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegStaticSkewing(), 5); });
    // Turning proportions on gives the vertical scale the horizontal keys, in a function object of
    // its own: the keys must match and the pointers must not.
    add(K::ePegKeepProportions, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) {
            EXPECT_TRUE(p->GetProportionalScaling());
            EXPECT_EQ(Keys(p->GetPegScaleNS()), Keys(p->GetPegScaleEW()));
            EXPECT_NE(p->GetPegScaleNS(), p->GetPegScaleEW());
        });
    add(K::ePegRetime,
        [](AS_PegLevelObj*) {
            Data d;
            d.startFrame = 8;
            d.duration = 20;
            d.loopType = 2;
            // Equal to the duration, so with loop type 2 the peg ends up not looping.
            d.value = 20;
            return d;
        },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetStartFrame(), 8);
            EXPECT_EQ(p->GetPegDuration(), 20);
            EXPECT_FALSE(p->GetLoopFlag());
        });
    // These restores take start and duration from the data as they stand, together with a complete
    // set of functions, and so can be run without the forward command that normally produces them.
    for (auto kind : {K::ePegRetimeRestore, K::ePegStretchRestore})
        add(kind,
            [](AS_PegLevelObj* p) {
                Data d;
                d.startFrame = 3;
                d.duration = 10;
                d.loopType = 2;
                d.value = 10;
                K::BackupAllFunctions(d, p);
                return d;
            },
            [](AS_PegLevelObj* p) {
                EXPECT_EQ(p->GetStartFrame(), 3);
                EXPECT_EQ(p->GetPegDuration(), 10);
            });
    add(K::ePegStartDuration, [](AS_PegLevelObj*) { Data d; d.startFrame = 7; d.duration = 9; return d; },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetStartFrame(), 7);
            EXPECT_EQ(p->GetPegDuration(), 9);
        });
    // Does nothing and therefore has nothing to check on the peg; the round trip test compares the
    // stored bytes before and after instead.
    add(K::ePegUnassigned, [](AS_PegLevelObj*) { return Data(); }, [](AS_PegLevelObj*) {});
    add(K::ePegPivotType, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) { EXPECT_TRUE(p->GetPivotAppliesToScaling()); });
    add(K::ePegClear, [](AS_PegLevelObj*) { return Data(); },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetStartFrame(), 0);
            EXPECT_EQ(p->GetPegStaticRotation(), 0);
            // A cleared peg still has a rotation function, only without its old keys. The
            // assertion leaves the check before a null function would be read.
            ASSERT_NE(p->GetPegRotationAngle(), nullptr);
            EXPECT_NE(Keys(p->GetPegRotationAngle()), (KeyList{{0, 0.0}, {15, 90.0}}));
        });
    // The data stays empty because it goes to the clear that runs first; the restoring functions
    // come from the reverse of that clear. The check then expects the fixture's own peg: start 5,
    // duration 16 and the rotation from 0 to 90.
    add(K::ePegClearRestore, [](AS_PegLevelObj*) { return Data(); },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetStartFrame(), 5);
            EXPECT_EQ(p->GetPegDuration(), 16);
            EXPECT_EQ(Keys(p->GetPegRotationAngle()), (KeyList{{0, 0.0}, {15, 90.0}}));
        });
    rows.back().pre = K::ePegClear;
    // Scene frame 20 is peg frame 15, as the peg starts at 5. With only flag2 set the rotation
    // loses its key there, while the horizontal scale keeps its own.
    add(K::ePegClearKey, [](AS_PegLevelObj*) { Data d; d.frame = 20; d.flag2 = true; return d; },
        [](AS_PegLevelObj* p) {
            EXPECT_FALSE(p->GetPegRotationAngle()->IsKeyPoint(15));
            EXPECT_TRUE(p->GetPegScaleEW()->IsKeyPoint(15));
        });
    // All three flags are set for the clearing that runs first, so that its reverse has to put
    // back keys of several functions and not just the rotation.
    add(K::ePegClearKeyRestore, [](AS_PegLevelObj*) { Data d; d.frame = 20; d.flag1 = d.flag2 = d.flag3 = true; return d; },
        [](AS_PegLevelObj* p) {
            EXPECT_TRUE(p->GetPegRotationAngle()->IsKeyPoint(15));
            EXPECT_TRUE(p->GetPegScaleNS()->IsKeyPoint(15));
        });
    rows.back().pre = K::ePegClearKey;
    add(K::ePegGroupOnExport, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) { EXPECT_TRUE(p->GetGroupOnExport()); });
    add(K::ePegAddCompositeForGroup, [](AS_PegLevelObj*) { Data d; d.flag1 = false; return d; },
        [](AS_PegLevelObj* p) { EXPECT_FALSE(p->GetAddCompositeForGroup()); });
    add(K::ePegAddRemoveExposure, [](AS_PegLevelObj*) { Data d; d.frame = 10; d.duration = 2; return d; },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetPegDuration(), 18); });
    add(K::ePegAddRemoveExposureRestore,
        [](AS_PegLevelObj* p) {
            Data d;
            K::BackupAllFunctions(d, p);
            // For this kind the peg's start comes out as the 6 stored in duration, not the 16
            // stored in startFrame. Exchanging the two values to match the field names would break
            // the check. Both are set after the backup.
            d.duration = 6;
            d.startFrame = 16;
            return d;
        },
        [](AS_PegLevelObj* p) { EXPECT_EQ(p->GetStartFrame(), 6); });
    add(K::ePegConstantZ, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) {
            // The constant depth flag is a property of CCatmullCurve and not of the general path
            // class, so the test needs a motion path of that type and stops here if it has
            // another.
            auto* curve = dynamic_cast<CCatmullCurve*>(p->GetPegMotionPath());
            ASSERT_NE(curve, nullptr);
            EXPECT_TRUE(curve->IsConstantZ());
        });
    add(K::ePegStretch,
        [](AS_PegLevelObj*) {
            // Stretched by 2 around frame 5, which is also the start, so the start stays. The 15
            // steps between the first and last frames become 30, giving 31 frames and not 32, and
            // the key at 15 lands on 30.
            Data d;
            d.startFrame = 5;
            d.value = 2;
            d.loopType = 2;
            return d;
        },
        [](AS_PegLevelObj* p) {
            EXPECT_EQ(p->GetStartFrame(), 5);
            EXPECT_EQ(p->GetPegDuration(), 31);
            EXPECT_TRUE(p->GetPegRotationAngle()->IsKeyPoint(30));
        });
    add(K::ePegRotationOrientedToPath, [](AS_PegLevelObj*) { Data d; d.flag1 = true; return d; },
        [](AS_PegLevelObj* p) { EXPECT_TRUE(p->IsRotationOrientedToPath()); });
    return rows;
}

// Adds up the sizes of all functions and paths in the data, skipping the null ones. A function
// member added to the data and counted by the command has to be listed here too, or the size check
// of the round trip test fails.
size_t HeldSize(const Data& d)
{
    size_t size = 0;
    for (CFunctionBase* f : {d.function, d.rotation, d.skewing, d.scaleEW, d.scaleNS, d.velocity})
        if (f)
            size += f->GetSize();
    for (C3DFunction* p : {d.path, d.motionPath, d.pivotPath})
        if (p)
            size += p->GetSize();
    return size;
}

} // namespace

TEST_F(PegProjectTest, EveryKindRoundTripsThroughUndoAndRedo)
{
    const std::vector<Row> rows = Rows();
    // Marks the kinds that have a row. The loop at the end of the test fails for any kind left
    // unmarked, so a new kind cannot be added without a row in the table.
    std::vector<bool> covered(K::kKindCount, false);
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        covered[static_cast<size_t>(row.kind)] = true;
        // Every row starts from the same peg in a new project.
        TearDown();
        SetUp();

        // Destroyed unexecuted, a command destroys the functions it holds.
        { auto unexecuted = Command(row.kind, row.make(peg)); }

        std::unique_ptr<DC_UpdatePegCommand> command;
        if (row.pre >= 0) {
            // The first command is executed directly and not through the manager, so the history
            // does not record it. Execute returns its reverse, which the test takes over as the
            // command under test; it must outlive the pair, which is destroyed at the end of this
            // block.
            auto pair = Command(static_cast<K::enPegDataType>(row.pre), row.make(peg));
            command.reset(static_cast<DC_UpdatePegCommand*>(pair->Execute()));
            ASSERT_NE(command, nullptr);
            // Confirms that the reverse is the very kind the row is about, and not merely some
            // command that undoes the first.
            ASSERT_EQ(command->GetKind(), row.kind);
        } else {
            command = Command(row.kind, row.make(peg));
        }
        // Copies the pointers and not the functions, so it may be read only while the command
        // still owns them, that is before the command is moved away below.
        const Data data = command->GetData();
        EXPECT_EQ(command->GetSize(), K::kBaseSize + HeldSize(data));
        EXPECT_EQ(command->GetLabel().utf8(), std::string(K::GetLabelText(row.kind)));
        // Taken beforehand, because the order in which arguments are evaluated is not fixed:
        // asking the command for its label within the call that moves it could reach an empty
        // pointer.
        const UT_String label = command->GetLabel();
        // A row with a first command may already have caused a notification, which must not count
        // towards the single one expected below. The round trip is likewise created after that
        // command, so its starting state is the changed peg.
        notes.seen.clear();
        UndoRoundTrip trip(*project);
        // Notifications are counted only after the doing. The row's own check runs again after
        // redo, which must lead to the same peg as the first execution.
        auto result = trip.RunCommand(std::move(command), label,
                                      {[&] {
                                           row.check(peg);
                                           ASSERT_EQ(notes.seen.size(), 1u);
                                           EXPECT_EQ(notes.seen[0].kind, K::NotificationKind(row.kind));
                                           EXPECT_EQ(notes.seen[0].level, peg);
                                       },
                                       {},
                                       [&] { row.check(peg); }});
        // Compares what is stored before and after the doing, so that a row whose data happens to
        // equal the fixture's peg is caught as testing nothing.
        if (row.kind == K::ePegUnassigned)
            EXPECT_TRUE(result.done == result.before);
        else if (row.kind != K::ePegGroupOnExport && row.kind != K::ePegAddCompositeForGroup)
            // (the two export flags are not part of the scene record at the
            // current version: checked on the peg alone)
            EXPECT_FALSE(result.done == result.before) << "the kind changed nothing stored";

    }
    for (int kind = 0; kind < K::kKindCount; ++kind)
        EXPECT_TRUE(covered[static_cast<size_t>(kind)]) << "kind " << kind << " not in the table";
}

TEST_F(PegProjectTest, NotificationKindsAndLabels)
{
    for (int kind = 0; kind < K::kKindCount; ++kind) {
        const auto k = static_cast<K::enPegDataType>(kind);
        // The forward kinds alone have numbers of their own: the pivot path and pivot type give 34
        // and the motion path 33. The restores of both paths fall under the general 30.
        const int expected = (k == K::ePegPivotPath || k == K::ePegPivotType) ? 34 : k == K::ePegMotionPath ? 33 : 30;
        EXPECT_EQ(K::NotificationKind(k), expected) << kind;
    }
    // These kinds carry no label of their own, so GetLabel gives an empty string for them.
    for (auto k : {K::ePegRetime, K::ePegRetimeRestore, K::ePegStartDuration, K::ePegUnassigned, K::ePegClear,
                   K::ePegClearRestore, K::ePegClearKey, K::ePegClearKeyRestore, K::ePegStretch,
                   K::ePegStretchRestore})
        EXPECT_TRUE(K::GetLabel(k).empty()) << k;
    EXPECT_EQ(K::GetLabel(K::ePegOffset).utf8(), "Move Peg");
    EXPECT_EQ(K::GetLabel(K::ePegAddCompositeForGroup).utf8(), "Add composite for export group");
}

TEST_F(PegProjectTest, ALevelNamingNoPegChangesNothingAndKeepsTheHistory)
{
    UT_UndoRedoManager* manager = project->GetUndoRedoManager();
    // A successful command first puts one entry into the history. Without it, a history that was
    // kept could not be told from one that was emptied.
    Data offset;
    offset.offsetEW = 1;
    auto first = Command(K::ePegOffset, offset);
    ASSERT_TRUE(manager->ExecuteCommand(first.get(), first->GetLabel()));
    ASSERT_EQ(manager->GetUndoCount(), 1u);

    const auto before = UndoRoundTrip(*project).Store();
    Data data;
    data.function = peg->GetPegRotationAngle()->Duplicate(true); // freed though never installed
    // The id 999 names no peg in this scene. The command is otherwise complete and holds a
    // function, so it has to cope both with finding no level and with freeing what it never handed
    // over.
    DC_UpdatePegCommand missing(project.get(), DopeSheetLevelId(999), K::ePegRotationFunction, data,
                                scene->GetDopeSheetId());
    // Removes the notification of the offset command, so that the empty list below speaks for the
    // failed command alone.
    notes.seen.clear();
    EXPECT_FALSE(manager->ExecuteCommand(&missing, missing.GetLabel()));
    // ExecuteCommand returns false and the command itself reports that nothing changed. Together
    // with the count of 1, this shows that such a failure neither adds an entry nor discards the
    // earlier one.
    EXPECT_TRUE(missing.ChangedNothing());
    EXPECT_EQ(manager->GetUndoCount(), 1u) << "the history is kept";
    EXPECT_TRUE(notes.seen.empty());
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
}

TEST_F(PegProjectTest, ReversesDroppedByTheUndoLimitsFreeTheirFunctions)
{
    // A manager of the test's own, apart from the project's, so that its entries come only from
    // the commands below.
    UT_UndoRedoManager manager;
    // Five more commands than the limit allows, alternating between a reverse with one function
    // and one with several, so that both sorts are dropped.
    for (size_t i = 0; i < UT_UndoRedoManager::kMaxEntries + 5; ++i) {
        Data d;
        d.function = KeyedCopy(peg->GetPegRotationAngle(), {{0, double(i)}, {15, 1.0}});
        auto command = Command(i % 2 ? K::ePegRotationFunction : K::ePegTransform, Data());
        if (i % 2 == 0) {
            // The rotation copy has not been given to a command yet, so the test still owns it. It
            // must be deleted before the data is reset, or the only pointer to it would be lost.
            delete d.function;
            d = Data();
            d.motionPath = peg->GetPegMotionPath()->Duplicate(true);
            d.rotation = peg->GetPegRotationAngle()->Duplicate(true);
            d.skewing = peg->GetPegSkewingAngle()->Duplicate(true);
            d.scaleEW = peg->GetPegScaleEW()->Duplicate(true);
            d.scaleNS = peg->GetPegScaleNS()->Duplicate(true);
        }
        command = Command(i % 2 ? K::ePegRotationFunction : K::ePegTransform, d);
        ASSERT_TRUE(manager.ExecuteCommand(command.get(), command->GetLabel()));
    }
    // The entry limit or the byte budget dropped the oldest reverses.
    EXPECT_LE(manager.GetUndoCount(), UT_UndoRedoManager::kMaxEntries);
    // Leaves an entry to redo, so that the check for an empty redo list after the last command has
    // something to prove.
    manager.Undo();
    manager.ClipUndo(3);
    // Executing again empties the redo list.
    Data d;
    d.offsetEW = 2;
    auto last = Command(K::ePegOffset, d);
    ASSERT_TRUE(manager.ExecuteCommand(last.get(), last->GetLabel()));
    EXPECT_TRUE(manager.IsRedoListEmpty());
    // LeakSanitizer checks at exit that every dropped reverse freed what it held.
}
