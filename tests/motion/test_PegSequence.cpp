// Peg sequence editing: frames deleted and inserted, dropped and pasted peg
// sequences merged into a peg, undo restores, and the velocity kept spanning
// the frames it drives; warnings of a batch shown once.
#include "MotionLevelSupport.h"

#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/CCatmullCurve.h"
#include "motion/CInterpolation.h"
#include "motion/CMotionServices.h"
#include "motion/CSpline.h"

#include <memory>
#include <set>

namespace {

// Builds a standalone peg that the caller owns. A positive duration gives each function end keys
// on frames 0 and duration - 1, which is why later tests expect frames 0 and 9 from MakePeg(10). A
// duration of 0 gives a peg without keys, used as an empty drop target.
std::unique_ptr<AS_PegLevelObj> MakePeg(int duration, int id = 1)
{
    return std::unique_ptr<AS_PegLevelObj>(AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(id), duration));
}

// Returns the key frames in list order, so comparing the result with a literal vector checks the
// order and number of keys as well as their positions.
std::vector<double> Frames(const CFunctionBase* f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.push_back(p->GetFrame());
    return out;
}

std::vector<double> Values(const CFunctionBase* f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.push_back(p->GetValue());
    return out;
}

// A key at every frame: value = base + step * frame.
void KeyEveryFrame(CFunctionBase* f, int duration, double base, double step)
{
    for (int i = 0; i < duration; ++i)
        f->AddPoint(true, false, i, base + step * i, false);
    // A second pass over the finished list sets each value from the key's own frame. The end keys
    // that MakePeg already placed therefore follow the same formula, whatever AddPoint does when a
    // key exists on that frame.
    for (CFunctionPoint* p : f->GetPointList())
        p->SetValue(base + step * p->GetFrame());
}

// Reads source's drag properties into target as a drop does (the caller
// reads id, name and common id first).
void DropPropertiesOf(AS_PegLevelObj& source, AS_PegLevelObj& target, bool flag)
{
    // The properties go through a stream, not a direct copy, so target receives what source held
    // at this moment. Changes to source, such as a new start frame, must be made before this call.
    std::unique_ptr<DD_DragDataStore> box(source.CreateLevelProperties());
    box->GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    *box->GetStore() >> id >> name >> common;
    // Loads the properties into target without merging them into its functions yet. The merge
    // happens in the later Drop call, so each test calls this helper first.
    target.DropProperties(box.get(), flag);
    // Nothing may be left in the stream: the reader has to consume exactly what
    // CreateLevelProperties wrote, or the two formats have drifted apart.
    EXPECT_EQ(box->GetStore()->GetStream()->Remaining(), 0u);
}

// Forwards to DropSequence with neutral values for the arguments these tests do not vary. The
// caller supplies the shared list, because consecutive drops may need to see the same one. Without
// a warnings set, the texts go into a local set and are discarded.
bool Drop(AS_PegLevelObj& target, long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
          DB_RegisterObjList& shared, std::set<UT_String>* warnings = nullptr)
{
    AS_SPCompositionOrder order;
    std::set<UT_String> local;
    return target.DropSequence(frame, count, data, mode, UnusedBank(), shared, false, 0, order, nullptr, nullptr,
                               warnings ? *warnings : local);
}

// Overwrite mode replaces keys in place and keeps the peg's length. A default DD_DropMode inserts
// instead: three frames dropped into a ten-frame peg give 13 frames, against 10 with this mode.
DD_DropMode Overwrite()
{
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kOverwrite);
    return mode;
}

} // namespace

TEST(PegDeleteFrames, BeyondTheDurationChangesNothing)
{
    auto peg = MakePeg(10);
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kRemove);
    // Frame 10 is the first one past the end, since ten frames are numbered 0 to 9. This is the
    // boundary case; the next call starts further out. Both return the unchanged duration.
    EXPECT_EQ(peg->GetPegCommon()->DeleteFrames(10, 3, mode), 10);
    EXPECT_EQ(peg->GetPegCommon()->DeleteFrames(12, 3, mode), 10);
    EXPECT_EQ(Frames(peg->GetPegVelocity()), (std::vector<double>{0, 9}));
}

TEST(PegDeleteFrames, RemovalShiftsKeysEarlier)
{
    auto peg = MakePeg(10);
    CFunctionBase* rotation = peg->GetPegRotationAngle();
    rotation->AddPoint(true, false, 5, 50, false);
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kRemove);
    // Frames 0 to 4 go, so the key on 5 moves to 0 and the end key on 9 moves to 4. The key on 0
    // lay in the removed range and disappears, which leaves the value 50 first.
    EXPECT_EQ(peg->GetPegCommon()->DeleteFrames(0, 5, mode), 5);
    EXPECT_EQ(Frames(rotation), (std::vector<double>{0, 4}));
    EXPECT_EQ(Values(rotation), (std::vector<double>{50, 0}));
    EXPECT_EQ(peg->GetPegDuration(), 10); // the caller resequences
    // DeleteFrames moves keys and reports the new length but does not store it. This second step
    // makes the peg's duration match the returned 5.
    peg->GetPegCommon()->ResequenceFunctions(5, true);
    EXPECT_EQ(peg->GetPegDuration(), 5);
}

TEST(PegDeleteFrames, ClearingKeysByOption)
{
    // The six flags select which functions lose their keys in the range, expected is the value
    // DeleteFrames returns, and rotationFrames lists the rotation keys left afterwards.
    struct Row { bool rotation, scaling, skew, motion, velocity, pivot; int expected; std::vector<double> rotationFrames; };
    const Row rows[] = {
        // Only rotation: the functions not cleared set the result back.
        {true, false, false, false, false, false, 10, {0, 9}},
        {false, false, false, false, false, false, 10, {0, 3, 9}},
        // Everything: the result is the cleared functions' durations.
        {true, true, true, true, true, true, 10, {0, 9}},
    };
    for (const Row& r : rows) {
        auto peg = MakePeg(10);
        peg->GetPegRotationAngle()->AddPoint(true, false, 3, 30, false);
        // No read mode is set here, so keys are cleared without closing the gap: the key on 3
        // disappears while the end key stays on 9.
        DD_DropMode mode;
        mode.SetRotation(r.rotation);
        mode.SetScaling(r.scaling);
        mode.SetSkew(r.skew);
        mode.SetMotion(r.motion);
        mode.SetVelocity(r.velocity);
        mode.SetPivotPath(r.pivot);
        EXPECT_EQ(peg->GetPegCommon()->DeleteFrames(2, 3, mode), r.expected);
        EXPECT_EQ(Frames(peg->GetPegRotationAngle()), r.rotationFrames);
    }
    // Clearing the last keys of every function shortens the result to the
    // functions' durations.
    auto peg = MakePeg(10);
    DD_DropMode all;
    // Clearing frames 5 to 9 takes the end key on 9 from each function and leaves the one on 0.
    // The last remaining key is on frame 0, so the result is 1.
    EXPECT_EQ(peg->GetPegCommon()->DeleteFrames(5, 5, all), 1);
}

TEST(PegDeleteFrames, CellDeletionThroughTheLevel)
{
    auto peg = MakePeg(10);
    peg->SetStartFrame(2);
    peg->GetPegRotationAngle()->AddPoint(true, false, 6, 60, false);
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kRemove);
    // DeleteCells takes scene frames, so the peg's start of 2 is subtracted first. Keys on 6 and 9
    // move back by three to 3 and 6. Unlike DeleteFrames on the common part, this route also
    // updates the stored duration, here from 10 to 7.
    peg->DeleteCells(4, 3, mode); // peg frames 2..4
    EXPECT_EQ(peg->GetPegDuration(), 7);
    EXPECT_EQ(Frames(peg->GetPegRotationAngle()), (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(peg->GetStartFrame(), 2);
}

TEST(PegDrop, StartOffsetTakesTheFramesAfterIt)
{
    auto source = MakePeg(10, 1);
    KeyEveryFrame(source->GetPegRotationAngle(), 10, 0, 10);
    source->GetPegCommon()->SetPegStaticRotation(30);
    source->GetPegCommon()->SetPegStaticScaleEW(2);
    source->GetPegCommon()->SetPegStaticSkewing(4);
    auto target = MakePeg(0, 2);
    DropPropertiesOf(*source, *target, true);
    // A positive offset delays the start and cuts frames from the end of the source: 20 + 3 = 23
    // is the start, and 10 - 3 = 7 frames remain.
    DD_DragOffset offset(3);
    DB_RegisterObjList shared;
    EXPECT_TRUE(Drop(*target, 20, 10, offset, DD_DropMode(), shared));
    // Seven source frames from source frame 0, placed after the offset.
    EXPECT_EQ(target->GetStartFrame(), 23);
    EXPECT_EQ(target->GetPegDuration(), 7);
    EXPECT_EQ(Frames(target->GetPegRotationAngle()), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
    // A peg without duration takes the dropped keys and statics unchanged.
    EXPECT_EQ(Values(target->GetPegRotationAngle()), (std::vector<double>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(target->GetPegStaticRotation(), 30);
    EXPECT_EQ(target->GetPegStaticScaleEW(), 2);
    EXPECT_EQ(target->GetPegStaticSkewing(), 4);
    EXPECT_FALSE(target->GetPegCommon()->IsDurationUnset());
    // The source is untouched.
    EXPECT_EQ(source->GetPegDuration(), 10);
}

TEST(PegDrop, StaticValuesAdjustTheDroppedKeys)
{
    // The target's static values are the inputs; the last two fields are the rotation and scale
    // expected on target frame 6, which receives source frame 1.
    struct Row { double targetRotation, targetEW; double rotationAt6, scaleAt6; };
    const Row rows[] = {
        {10, 4, 30, 1.0},  // rotation +20, EW x 0.5
        {30, 0, 10, 2.0},  // same rotation, a target EW of 0 uses factor 1
    };
    for (const Row& r : rows) {
        auto source = MakePeg(10, 1);
        KeyEveryFrame(source->GetPegRotationAngle(), 10, 0, 10);
        KeyEveryFrame(source->GetPegScaleEW(), 10, 1, 1);
        source->GetPegCommon()->SetPegStaticRotation(30);
        source->GetPegCommon()->SetPegStaticScaleEW(2);
        auto target = MakePeg(10, 2);
        // Dropped keys are adjusted so that static value plus key still gives the source's
        // rotation. Source frame 1 holds 10 under a static 30; with a target static of 10 the key
        // becomes 10 + 20 = 30. Scale works by ratio: the key 2 times 2 / 4 gives 1.
        target->GetPegCommon()->SetPegStaticRotation(r.targetRotation);
        target->GetPegCommon()->SetPegStaticScaleEW(r.targetEW);
        DropPropertiesOf(*source, *target, true);
        DD_DragOffset offset(0);
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 5, 3, offset, Overwrite(), shared));
        EXPECT_EQ(target->GetStartFrame(), 0);
        EXPECT_EQ(target->GetPegDuration(), 10);
        // Source frames 0..2 land on target frames 5..7.
        EXPECT_NEAR(target->GetPegRotationAngle()->ValueAt(6), r.rotationAt6, 1e-9);
        EXPECT_NEAR(target->GetPegScaleEW()->ValueAt(6), r.scaleAt6, 1e-9);
        // The difference is absorbed by the dropped keys, so the target's own static value must
        // come through unchanged.
        EXPECT_EQ(target->GetPegStaticRotation(), r.targetRotation);
    }
}

TEST(PegDrop, ClonesOfOneCommonPartMergeOnce)
{
    auto source = MakePeg(10, 1);
    KeyEveryFrame(source->GetPegRotationAngle(), 10, 0, 10);
    auto target = MakePeg(0, 2);
    // The clone has its own start frame but shares the functions and duration with target, so a
    // merge made through one is visible through the other.
    std::unique_ptr<AS_PegLevelObj> clone(static_cast<AS_PegLevelObj*>(target->Clone(3, false)));
    DropPropertiesOf(*source, *target, true);
    // One list serves all three drops. It carries the record that the common part has been merged,
    // so the drops on the clone leave the keys and the duration of 10 alone.
    DB_RegisterObjList shared;
    DD_DragOffset first(0), second(-4), third(3);
    EXPECT_TRUE(Drop(*target, 8, 10, first, DD_DropMode(), shared));
    EXPECT_EQ(target->GetPegDuration(), 10);
    EXPECT_EQ(target->GetStartFrame(), 8);
    EXPECT_TRUE(Drop(*clone, 8, 10, third, DD_DropMode(), shared));
    EXPECT_EQ(clone->GetStartFrame(), 3); // only the start moves
    EXPECT_EQ(clone->GetPegDuration(), 10);
    // The start does not go negative: an offset of -4 ends at frame 0.
    EXPECT_TRUE(Drop(*clone, 8, 10, second, DD_DropMode(), shared));
    EXPECT_EQ(clone->GetStartFrame(), 0);
}

TEST(PegDrop, OffsetsFromSequencesAndFromTheDroppedStart)
{
    auto source = MakePeg(10, 1);
    KeyEveryFrame(source->GetPegRotationAngle(), 10, 0, 10);
    {
        // A sequence supplies its own offset when the mode says so.
        auto target = MakePeg(0, 2);
        DropPropertiesOf(*source, *target, true);
        DD_DragSequence sequence;
        // The offset of 2 inside the sequence acts like a separate offset object: the start
        // becomes 10 + 2 = 12 and 10 - 2 = 8 frames are taken.
        sequence.SetOffset(new DD_DragOffset(2));
        DD_DropMode mode;
        mode.SetVecToPeg(true);
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 10, 10, sequence, mode, shared));
        EXPECT_EQ(target->GetStartFrame(), 12);
        EXPECT_EQ(target->GetPegDuration(), 8);
    }
    {
        // Without an offset object: the start frame read from the drag data.
        source->SetStartFrame(-2);
        auto target = MakePeg(0, 2);
        DropPropertiesOf(*source, *target, true);
        // The source's start frame travels with the properties and is kept aside here, without
        // moving the target. The drop below falls back on it because DD_DragFrame carries no
        // offset.
        EXPECT_EQ(target->GetPegValues().alternateStartFrame, -2);
        DD_DragFrame frame;
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 10, 10, frame, DD_DropMode(), shared));
        // A negative offset cuts from the front, unlike a positive one, which cuts from the end.
        // With -2 the peg still starts on the drop frame, source frames 0 and 1 are skipped, and
        // source frame 2 becomes peg frame 0.
        EXPECT_EQ(target->GetStartFrame(), 10);
        EXPECT_EQ(Frames(target->GetPegRotationAngle()).front(), 0);
        EXPECT_EQ(target->GetPegDuration(), 8); // source frames 2..9
    }
    {
        // No peg function selected, or no loaded properties: nothing happens.
        auto target = MakePeg(5, 2);
        DD_DropMode none;
        // Turns off all six peg function flags through member pointers. With none selected, the
        // drop still returns true but leaves the duration at 5.
        for (auto set : {&DD_DropMode::SetVelocity, &DD_DropMode::SetMotion, &DD_DropMode::SetScaling,
                         &DD_DropMode::SetRotation, &DD_DropMode::SetSkew, &DD_DropMode::SetPivotPath})
            (none.*set)(false);
        DD_DragOffset offset(0);
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 3, 10, offset, none, shared));
        EXPECT_EQ(target->GetPegDuration(), 5);
        // No properties were loaded into this target, so the call hands back the 7 passed as its
        // third argument and leaves the functions alone.
        EXPECT_EQ(target->GetPegCommon()->DropSequence(3, 10, 7, 0, DD_DropMode(), {}, 0), 7);
        EXPECT_EQ(target->GetPegDuration(), 5);
    }
}

TEST(PegDrop, UndoSentinelRestoresTheSavedPeg)
{
    auto peg = MakePeg(10, 1);
    peg->SetStartFrame(6);
    peg->SetOffsetNS(4);
    peg->GetPegRotationAngle()->AddPoint(true, false, 4, 40, false);
    peg->GetPegCommon()->SetPegStaticRotation(15);
    DB_RegisterObjList shared;
    std::unique_ptr<CPersistentObjBase> undo(peg->CreateSequence(6, 10, shared, DD_DragMode(true), 0, nullptr));
    auto* sentinel = dynamic_cast<DD_DragOffset*>(undo.get());
    ASSERT_NE(sentinel, nullptr);
    // This offset is a marker that tells DropSequence to restore saved properties; it is not a
    // distance in frames.
    EXPECT_EQ(sentinel->GetStartOffset(), AS_PegLevelBase::UNDO_COMMAND_OFFSET);
    DD_DragMode keep(true);
    keep.SetKeepOffset(true);
    std::unique_ptr<CPersistentObjBase> kept(peg->CreateSequence(4, 10, shared, keep, 0, nullptr));
    // With keep offset set, the result is an ordinary distance from the requested frame to the
    // peg's start: 6 - 4 = 2.
    EXPECT_EQ(dynamic_cast<DD_DragOffset*>(kept.get())->GetStartOffset(), 2);
    // The snapshot must be taken before the drop below, because it holds the keys, start, offset
    // and static rotation that the undo has to bring back.
    std::unique_ptr<DD_DragDataStore> saved(peg->CreateLevelProperties());

    // The drop changes the peg ...
    auto other = MakePeg(3, 2);
    KeyEveryFrame(other->GetPegRotationAngle(), 3, 100, 1);
    DropPropertiesOf(*other, *peg, true);
    DD_DragOffset offset(0);
    EXPECT_TRUE(Drop(*peg, 2, 3, offset, DD_DropMode(), shared));
    peg->SetOffsetNS(-1);
    peg->GetPegCommon()->SetPegStaticRotation(0);

    // ... and the undo puts it back, functions included.
    saved->GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    *saved->GetStore() >> id >> name >> common;
    // The flag is false for this restore, where the ordinary drops in this file pass true.
    peg->DropProperties(saved.get(), false);
    DB_RegisterObjList again;
    // Frame and count are both 0 because a restore does not use them to place anything: the start
    // of 6 and the length of 10 come from the saved properties.
    EXPECT_TRUE(Drop(*peg, 0, 0, *sentinel, DD_DropMode(), again));
    EXPECT_EQ(peg->GetStartFrame(), 6);
    EXPECT_EQ(peg->GetOffsetNS(), 4);
    EXPECT_EQ(peg->GetPegStaticRotation(), 15);
    EXPECT_EQ(peg->GetPegDuration(), 10);
    EXPECT_EQ(Frames(peg->GetPegRotationAngle()), (std::vector<double>{0, 4, 9}));
    EXPECT_EQ(Values(peg->GetPegRotationAngle()), (std::vector<double>{0, 40, 0}));
    auto* path = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath());
    ASSERT_NE(path, nullptr);
    // The restored path must refer to the peg's current velocity box. A link to the one from
    // before the restore would let path and velocity drift apart.
    EXPECT_EQ(path->GetVelocityBox(), peg->GetPegVelocityBox());
    // The loaded functions have been handed over to the peg, so no dropped rotation may stay
    // behind for a later drop to pick up.
    EXPECT_EQ(peg->GetPegCommon()->GetDroppedAttributes().rotation.Get(), nullptr);
}

TEST(PegVelocity, AdjustMovesOrExtendsTheEnds)
{
    ScenePrefs prefs(false, false); // curved splines: added keys are reshaped
    // The keys and values fields describe the velocity before the call; frames and mapped describe
    // it afterwards. The path of an 11-frame peg runs from 0 to 10, so those are the ends to
    // reach.
    struct Row { bool extend; std::vector<double> keys, values, frames, mapped; };
    const Row rows[] = {
        {false, {2, 8}, {0, 100}, {0, 10}, {0, 100}},
        {true, {2, 8}, {30, 60}, {0, 2, 8, 10}, {0, 20, 80, 100}},
        {false, {0, 5, 12}, {0, 50, 100}, {0, 10}, {0, 100}}, // a key beyond the path goes
    };
    for (const Row& r : rows) {
        auto peg = MakePeg(11);
        auto* v = new CSpline();
        for (size_t i = 0; i < r.keys.size(); ++i)
            v->AddPoint(true, false, r.keys[i], r.values[i], false);
        // SetPegVelocity does not free the function it replaces, so the old one is deleted here
        // and v then belongs to the peg.
        delete peg->GetPegVelocity();
        peg->GetPegCommon()->SetPegVelocity(v);
        // Without extend, the end keys move to the path's ends. With it, new end keys are added:
        // 30 on frame 2 and 60 on frame 8 rise by 5 per frame, giving 20 on 0 and 70 on 10. The
        // range 20 to 70 is then stretched to 0 to 100, so 30 becomes 20 and 60 becomes 80.
        EXPECT_TRUE(peg->GetPegCommon()->adjustVelocity(r.extend));
        EXPECT_EQ(Frames(v), r.frames);
        const std::vector<double> values = Values(v);
        ASSERT_EQ(values.size(), r.mapped.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], r.mapped[i], 1e-9);
        // The path depends on the velocity, so a change to the velocity must mark it for
        // recalculation.
        EXPECT_TRUE(peg->GetPegMotionPath()->IsDirty());
        EXPECT_FALSE(peg->GetPegCommon()->adjustVelocity(false)); // already spanning
    }
}

TEST(PegVelocity, NothingToAdjust)
{
    auto noKeys = MakePeg(0);
    EXPECT_FALSE(noKeys->GetPegCommon()->adjustVelocity(true)); // the path has no points
    auto linear = MakePeg(10);
    // The old velocity is fetched before the setter replaces it, since afterwards the peg no
    // longer gives access to it and it still has to be freed.
    CFunctionBase* old = linear->GetPegVelocity();
    linear->GetPegCommon()->SetPegVelocity(new CInterpolation(0.0f, 0, 0.0, 9, 100.0));
    delete old;
    EXPECT_FALSE(linear->GetPegCommon()->adjustVelocity(true)); // not a spline
}

TEST(PegWarnings, ABatchShowsEachWarningOnce)
{
    auto makeLoose = [] {
        auto peg = MakePeg(10);
        C3DFunction* path = peg->GetPegMotionPath();
        // Unlocking the last path key in time sets up the condition under which clearing frames in
        // this test raises a warning.
        path->GetPointList().back()->SetLockInTime(false);
        return peg;
    };
    DD_DropMode clear;
    {
        RecordedMessages messages;
        auto a = makeLoose(), b = makeLoose();
        a->GetPegCommon()->DeleteFrames(2, 2, clear);
        b->GetPegCommon()->DeleteFrames(2, 2, clear);
        // With no batch open, each peg reports for itself, so the same warning is shown twice.
        EXPECT_EQ(messages.handler.records.size(), 2u);
    }
    {
        RecordedMessages messages;
        auto a = makeLoose(), b = makeLoose();
        {
            // The inner braces matter: warnings are held until the batch is destroyed, so nothing
            // may be recorded before the closing brace, and the two equal texts then come out as
            // one.
            CMotionWarningBatch batch;
            a->GetPegCommon()->DeleteFrames(2, 2, clear);
            b->GetPegCommon()->DeleteFrames(2, 2, clear);
            EXPECT_TRUE(messages.handler.records.empty());
        }
        ASSERT_EQ(messages.handler.records.size(), 1u);
        EXPECT_EQ(messages.handler.records[0].type, UT_MessageHandler::kWarning);
        EXPECT_FALSE(CMotionWarningBatch::IsOpen());
    }
    {
        // A caller that reports the messages of a larger operation collects
        // them in a set; nested batches report through the outermost.
        RecordedMessages messages;
        std::set<UT_String> warnings;
        {
            // Given a set, the outermost batch writes its texts there when it closes and shows no
            // message itself.
            CMotionWarningBatch outer(&warnings);
            CMotionServices::Warning(UT_String("one"));
            {
                CMotionWarningBatch inner;
                CMotionServices::Warning(UT_String("two"));
                CMotionServices::Warning(UT_String("one"));
            }
            // Closing the inner batch must not deliver anything yet. Its texts pass to the outer
            // one, where the second "one" merges with the first.
            EXPECT_TRUE(warnings.empty());
        }
        EXPECT_EQ(warnings, (std::set<UT_String>{UT_String("one"), UT_String("two")}));
        EXPECT_TRUE(messages.handler.records.empty());
    }
}

TEST(PegDrop, InsertingBeforeAndInsideAPegWithFrames)
{
    auto source = MakePeg(3, 1);
    KeyEveryFrame(source->GetPegRotationAngle(), 3, 100, 1);
    // The dropped scale follows the velocity: the target's scale takes its kind.
    CFunctionBase* oldNS = source->GetPegScaleNS();
    auto* byVelocity = new CVelocityBased();
    byVelocity->AddPoint(true, false, 0, 1, false);
    byVelocity->AddPoint(true, false, 2, 3, false);
    source->GetPegCommon()->SetPegScaleNS(byVelocity);
    delete oldNS;
    {
        // Inside: the target's later keys move on by the inserted frames.
        auto target = MakePeg(10, 2);
        target->GetPegRotationAngle()->AddPoint(true, false, 7, 70, false);
        DropPropertiesOf(*source, *target, true);
        DD_DragOffset offset(0);
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 5, 3, offset, DD_DropMode(), shared));
        EXPECT_EQ(target->GetStartFrame(), 0);
        EXPECT_EQ(target->GetPegDuration(), 13);
        // Three frames go in at frame 5, so the target's keys on 7 and 9 move to 10 and 12, while
        // the key on 0 stays. The dropped keys take 5, 6 and 7, and the duration becomes 10 + 3 =
        // 13.
        EXPECT_EQ(Frames(target->GetPegRotationAngle()), (std::vector<double>{0, 5, 6, 7, 10, 12}));
        EXPECT_EQ(Values(target->GetPegRotationAngle()), (std::vector<double>{0, 100, 101, 102, 70, 0}));
        auto* ns = dynamic_cast<CVelocityBased*>(target->GetPegScaleNS());
        ASSERT_NE(ns, nullptr);
        // The scale that arrives must read the target's velocity. A reference to the source's box
        // would tie it to a peg with its own separate lifetime.
        EXPECT_EQ(ns->GetReferenceFunction(), target->GetPegVelocityBox());
    }
    {
        // Before: the peg starts at the drop and its own keys keep their
        // scene frames.
        auto target = MakePeg(10, 2);
        target->SetStartFrame(10);
        target->GetPegRotationAngle()->AddPoint(true, false, 7, 70, false);
        DropPropertiesOf(*source, *target, true);
        DD_DragOffset offset(0);
        DB_RegisterObjList shared;
        EXPECT_TRUE(Drop(*target, 6, 3, offset, DD_DropMode(), shared));
        EXPECT_EQ(target->GetStartFrame(), 6);
        // The target's last key was on scene frame 19 and moves on by the three inserted frames to
        // 22. From the new start on 6 through 22 makes 17 frames.
        EXPECT_EQ(target->GetPegDuration(), 17);
        // This getter takes scene frames, so 6 and 8 address the first and last of the three
        // dropped keys.
        EXPECT_NEAR(target->GetPegRotationAngleValueAt(6), 100, 1e-9);
        EXPECT_NEAR(target->GetPegRotationAngleValueAt(8), 102, 1e-9);
        EXPECT_NEAR(target->GetPegRotationAngleValueAt(17 + 3), 70, 1e-9); // scene frame 17 moved on by 3
    }
}
