// Peg behaviour shared by pegs and transformable elements: loops, climbing
// functions, orientation, records, cell deletion, cubes and snapping.

#include "DragTestSupport.h"
#include "MotionFakes.h"

#include "core/settings/PR_Preferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace dd_test;
using Loop = AS_PegLevelBase;

namespace {

// Tests the peg logic of an element against fakes. Each test shapes the fake peg through peg(),
// giving it a duration, functions or a cube, then sets start frame and loop on the element and
// checks what the element derives from both. Callers pass absolute frames, while the functions are
// keyed from the start of the peg, so most expected values come from subtracting the start frame
// and then applying the loop.
class PegTest : public ::testing::Test {
protected:
    PegTest() : element(new FakeElementCommon(AS_CommonLevelId(1)), 1) {}
    FakeCommonPeg& peg() { return element.Peg(); }

    FakeMotion motion;
    FakePegFactory factory;
    FakeElement element;
};

// With motion off, DeletePegCells takes its plain path; the cases using allPeg keep the default
// motion setting and place the start frame differently.
DD_DropMode ModeWithoutPegFunctions(int readMode)
{
    DD_DropMode mode;
    mode.SetReadMode(readMode);
    mode.SetMotion(false);
    return mode;
}

} // namespace

TEST_F(PegTest, LoopClippingPerKind)
{
    // Five frames from start 10 cover frames 10 to 14, and one cycle spans 5 - 1 = 4 frames
    // because neighbouring cycles share a frame.
    peg().duration = 5;
    element.SetStartFrame(10);
    element.SetLoopFlag(true);

    element.SetLoopType(Loop::LoopCycles);
    element.SetLoopValue(3);
    EXPECT_EQ(element.PegRange(), 13); // 3 x (5 - 1) + 1
    // Frame 30 is 20 after the start and is clipped to 13, the range itself. A fixed length of the
    // same range clips one lower, at 12.
    EXPECT_EQ(element.GetClippedFrameNumber(30, true, Loop::LoopCycles), 13);
    // The last looped frame is 10 + 13 - 1 = 22.
    EXPECT_EQ(element.LastPegFrameWithLoops(), 22);

    element.SetLoopType(Loop::LoopFixedLength);
    element.SetLoopValue(13);
    EXPECT_EQ(element.PegRange(), 13);
    EXPECT_EQ(element.GetClippedFrameNumber(30, true, Loop::LoopFixedLength), 12);

    element.SetLoopType(Loop::LoopUntilFrame);
    element.SetLoopValue(20);
    // Frames 10 to 20 inclusive make 11, so the last offset from the start is 10.
    EXPECT_EQ(element.PegRange(), 11);
    EXPECT_EQ(element.GetClippedFrameNumber(30, true, Loop::LoopUntilFrame), 10);
    // Below start + duration - 1 it reads back raised.
    element.SetLoopValue(3);
    // The lowest value here is 10 + 5 - 1 = 14, so the loop cannot end before the peg itself does.
    EXPECT_EQ(element.GetLoopValue(), 14);
    EXPECT_EQ(element.GetPegValues().loopValue, 14);

    // Without looping: frames after the start, never below 0.
    EXPECT_EQ(element.GetClippedFrameNumber(5, false, Loop::LoopCycles), 0);
    // Fractions survive: 12.5 - 10 = 2.5. The flag passed in decides, since the element's own loop
    // flag is still on here.
    EXPECT_EQ(element.GetClippedFrameNumber(12.5, false, Loop::LoopCycles), 2.5);
    EXPECT_EQ(element.FirstPegFrame(), 10);
    EXPECT_EQ(element.LastPegFrame(), 14);
}

TEST_F(PegTest, ALoopEndingBeforeTheStartHoldsTheFirstFrame)
{
    // Loop values from damaged records that end the loop before the first
    // frame: every frame reads the first one, the path queries included
    // (which take the frame as an int).
    peg().duration = 5;
    peg().path = std::make_unique<C3DFunction>(
        std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(1, 2, 0)}, {4, VS_Vector(8, 4, 0)}});
    element.SetStartFrame(10);
    element.SetLoopFlag(true);
    const struct {
        Loop::enPegLoopTypes_t type;
        int value;
    } rows[] = {{Loop::LoopFixedLength, INT_MIN}, {Loop::LoopCycles, INT_MIN}, {Loop::LoopFixedLength, -5}};
    // INT_MIN is the hard case, because value - 1 or value x 4 does not fit in an int; -5 is an
    // ordinary negative length.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        element.SetLoopType(row.type);
        element.SetLoopValue(row.value);
        // Covers a frame before the start, the start itself, one past the last key and one far
        // beyond any range.
        for (double frame : {0.0, 10.0, 30.0, 1e9})
            EXPECT_EQ(element.GetClippedFrameNumber(frame, true, row.type), 0.0) << frame;
        VS_Vector point, before, after;
        // Only has to cope with the frame; its results are not checked.
        element.GetPegMotionPathBracketedFramePoint(30, point, before, after);
        // Frame 30 lies after the last key (8, 4), yet the value is that of the first key, (1, 2).
        EXPECT_FLOAT_EQ(element.GetPegMotionPathValueAt(30).x, 1.0f);
        EXPECT_FLOAT_EQ(element.GetPegMotionPathValueAt(30).y, 2.0f);
    }
    // Comparisons with NaN are false, so a simple clamp could let it through; it has to come out
    // as 0.
    EXPECT_EQ(element.GetClippedFrameNumber(std::nan(""), false, Loop::LoopCycles), 0.0);
}

TEST_F(PegTest, LoopFlagNeedsTwoFrames)
{
    peg().duration = 1;
    element.SetLoopFlag(true);
    element.SetLoopType(Loop::LoopFixedLength);
    element.SetLoopValue(7);
    EXPECT_EQ(element.PegRange(), 7); // the stored flag
    // A one-frame peg cannot loop, so the flag reads as off although it was set.
    EXPECT_FALSE(element.GetLoopFlag());
    EXPECT_FALSE(element.GetPegValues().loop);
    // The order of these checks matters: the reads above also switch the stored flag off, so the
    // range drops from 7 to the duration of 1.
    EXPECT_EQ(element.PegRange(), 1);

    element.SetPegDuration(0);
    element.SetStartFrame(9);
    // The duration is already 0, but setting it again still moves the start from 9 back to 0.
    element.SetPegDuration(0);
    EXPECT_EQ(element.GetStartFrame(), 0);
}

TEST_F(PegTest, FunctionsClimbAtEveryRepetition)
{
    peg().duration = 5;
    peg().rotation = std::make_unique<CFunctionBase>(std::vector<std::pair<double, double>>{{0, 0}, {4, 90}}, 5);
    // The two keys are joined linearly, so frame 2 gives 45, and without a loop the last value
    // holds after frame 4.
    const std::pair<double, double> plain[] = {{0, 0}, {2, 45}, {4, 90}, {8, 90}};
    for (const auto& [frame, value] : plain)
        EXPECT_DOUBLE_EQ(element.GetPegRotationAngleValueAt(frame), value) << frame;

    element.SetLoopFlag(true);
    element.SetLoopType(Loop::LoopCycles);
    element.SetLoopValue(3);
    // Each cycle of 4 frames adds the full 90 degrees instead of jumping back: frame 6 is 90 + 45
    // = 135. Frame 40 is clipped to 13, which gives 3 x 90 + 22.5 = 292.5.
    const std::pair<double, double> looped[] = {{2, 45}, {4, 90}, {6, 135}, {8, 180}, {12, 270}, {40, 292.5}};
    // Clipped at 3 x 4 + 1 = 13: one frame into a fourth cycle.
    for (const auto& [frame, value] : looped)
        EXPECT_DOUBLE_EQ(element.GetPegRotationAngleValueAt(frame), value) << frame;

    // The same for a path: each repetition moves by P(D) - P(0).
    peg().path = std::make_unique<C3DFunction>(
        std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(0, 0, 0)}, {4, VS_Vector(8, 4, 0)}});
    // Frame 6 is two frames into the second repetition: (8, 4) + (4, 2) = (12, 6).
    const VS_Vector p = element.GetPegMotionPathValueAt(6);
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    VS_Matrix m;
    element.GetTranslationMatrix(m, 8);
    // Element 12 is the x translation; after two whole repetitions it is 2 x 8 = 16.
    EXPECT_FLOAT_EQ(m[12], 16.0f);
}

TEST_F(PegTest, OrientationAlongThePath)
{
    peg().duration = 11;
    peg().oriented = true;
    // The angle is the negated direction of travel: (10, 10) gives -45 and (0, 10) gives -90.
    // Straight left must be +180, not -180, and a path that does not move gives 0.
    const std::pair<VS_Vector, double> cases[] = {
        {VS_Vector(0, 10, 0), -90.0}, {VS_Vector(0, -10, 0), 90.0}, {VS_Vector(-10, 0, 0), 180.0},
        {VS_Vector(10, 10, 0), -45.0}, {VS_Vector(10, 0, 0), 0.0}, {VS_Vector(0, 0, 0), 0.0},
        {VS_Vector(-10, 10, 0), -135.0},
    };
    for (const auto& [end, angle] : cases) {
        peg().path = std::make_unique<C3DFunction>(
            std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(0, 0, 0)}, {10, end}});
        EXPECT_NEAR(element.GetPegOrientPathRotation(5), angle, 1e-9) << end.x << "," << end.y;
    }
    // The last path, which gave -135, is still in place, so the 0 comes from the switch alone.
    peg().oriented = false;
    EXPECT_EQ(element.GetPegOrientPathRotation(5), 0.0);
}

TEST_F(PegTest, PropertyRecordByVersion)
{
    // Lays out start frame, 48 zero bytes, one byte of 1, loop type, loop value and a closing
    // integer. With an integer loop value that is 4 + 48 + 1 + 4 + 4 + 4 = 65 bytes, the size that
    // version 64 also writes below.
    auto record = [](int32_t start, int32_t loopType, Bytes loopValue) {
        return Cat({Int32(start), Bytes(48, 0), {1}, Int32(loopType), loopValue, Int32(77)});
    };
    peg().duration = 5;
    // Set to the opposite of what the load must leave, because version 64 does not hold these
    // three flags and loading has to reset them.
    element.SetGroupOnExport(true);
    element.SetAddCompositeForGroup(false);
    element.SetUseDrawingPivot(true);
    EXPECT_EQ(Read(64, record(1000000, Loop::LoopFixedLength, Int32(9)),
                   [&](CPersistentStore& s) { element.PegPropertyLoad(s, false, true); }),
              0u);
    // A plain load does not accept a start frame of 1000000 and falls back to 0.
    EXPECT_EQ(element.GetStartFrame(), 0);
    EXPECT_FALSE(element.GetGroupOnExport());
    EXPECT_TRUE(element.GetAddCompositeForGroup());
    EXPECT_FALSE(element.GetUseDrawingPivot());
    EXPECT_EQ(element.GetPegValues().reserved, 77);
    EXPECT_EQ(element.GetLoopValue(), 9);

    // Every load turns the loop into a fixed length of the same range.
    Read(64, record(2, Loop::LoopCycles, Int32(3)), [&](CPersistentStore& s) { element.PegPropertyLoad(s, false, true); });
    EXPECT_EQ(element.GetLoopType(), Loop::LoopFixedLength);
    // Three cycles of a five-frame peg are 3 x 4 + 1 = 13 frames.
    EXPECT_EQ(element.GetLoopValue(), 13);

    // Dropped properties that replace: the start frame goes aside, unclamped.
    element.SetStartFrame(4);
    Read(64, record(1000000, Loop::LoopFixedLength, Int32(6)),
         [&](CPersistentStore& s) { element.PegPropertyLoad(s, true, true); });
    // The element keeps its place on a drop; the other values, such as the loop value of 6, do
    // take effect.
    EXPECT_EQ(element.GetStartFrame(), 4);
    EXPECT_EQ(element.GetPegValues().alternateStartFrame, 1000000);
    EXPECT_EQ(element.GetLoopValue(), 6);

    // Dropped properties that do not replace: the saved set only.
    Read(64, record(3, Loop::LoopFixedLength, Int32(8)),
         [&](CPersistentStore& s) { element.PegPropertyLoad(s, true, false); });
    EXPECT_EQ(element.GetLoopValue(), 6);
    EXPECT_EQ(element.GetSavedPegValues().loopValue, 8);
    EXPECT_EQ(element.GetSavedPegValues().alternateStartFrame, 3);
    // Undoing that drop brings the saved set back with its start frame.
    element.RestoreSavedPegValues();
    EXPECT_EQ(element.GetStartFrame(), 3);
    EXPECT_EQ(element.GetLoopValue(), 8);

    // Versions 30 and 31 hold the loop value as a double.
    double d = 7.9;
    Bytes asDouble(8);
    std::memcpy(asDouble.data(), &d, 8);
    Read(30, record(1, Loop::LoopFixedLength, asDouble), [&](CPersistentStore& s) { element.PegPropertyLoad(s, false, true); });
    EXPECT_EQ(element.GetLoopValue(), 7);
    d = 1e300;
    std::memcpy(asDouble.data(), &d, 8);
    EXPECT_THROW(Read(31, record(1, 0, asDouble), [&](CPersistentStore& s) { element.PegPropertyLoad(s, false, true); }),
                 DB_Exception);

    // The export flags above 10000, the drawing pivot above 10004.
    element.SetGroupOnExport(true);
    element.SetAddCompositeForGroup(false);
    element.SetUseDrawingPivot(true);
    element.SetOffsetEW(2.5);
    const Bytes at64 = Write(64, [&](CPersistentStore& s) { element.PegPropertyStore(s); });
    const Bytes at10001 = Write(10001, [&](CPersistentStore& s) { element.PegPropertyStore(s); });
    const Bytes at10005 = Write(10005, [&](CPersistentStore& s) { element.PegPropertyStore(s); });
    // The two export flags add 2 bytes to the 65, and the drawing pivot adds 1 more, giving 67 and
    // 68.
    EXPECT_EQ(at64.size(), 65u);
    EXPECT_EQ(at10001.size(), 67u);
    EXPECT_EQ(at10005.size(), 68u);
    // A separate element, so the flags and the offset checked below can only come from the stored
    // bytes.
    FakeElement back(new FakeElementCommon, 2);
    back.Peg().duration = 5;
    Read(10005, at10005, [&](CPersistentStore& s) { back.PegPropertyLoad(s, false, true); });
    EXPECT_TRUE(back.GetGroupOnExport());
    EXPECT_FALSE(back.GetAddCompositeForGroup());
    EXPECT_TRUE(back.GetUseDrawingPivot());
    EXPECT_EQ(back.GetOffsetEW(), 2.5);
}

TEST_F(PegTest, DeletePegCellsModes)
{
    struct Case {
        const char* name;
        DD_DropMode mode;
        // A nextKey of -1 means that the fake peg reports no following key.
        int first, count, nextKey;
        int startAfter;
        std::vector<std::pair<int, int>> deletions;
    };
    DD_DropMode allPeg;
    allPeg.SetReadMode(0);
    // The peg covers frames 10 to 29, and deletions are counted from its start, so 15 becomes 5.
    // Cutting 10 cells from 4 removes 6 before the peg and 4 inside it. Mode 0 closes the gap and
    // the start moves to 4; mode 1 only empties the cells, so it stays at 10. Mode 2 changes
    // nothing.
    const Case cases[] = {
        {"read mode 2", ModeWithoutPegFunctions(2), 12, 3, -1, 10, {}},
        {"inside", ModeWithoutPegFunctions(0), 15, 3, -1, 10, {{5, 3}}},
        {"before, removing", ModeWithoutPegFunctions(0), 4, 10, -1, 4, {{0, 4}}},
        {"before, emptying", ModeWithoutPegFunctions(1), 4, 10, -1, 10, {{0, 4}}},
        {"before only", ModeWithoutPegFunctions(0), 2, 5, -1, 5, {}},
        {"past the duration", ModeWithoutPegFunctions(0), 40, 3, -1, 10, {}},
        {"all peg functions, next key", allPeg, 4, 10, 2, 6, {{0, 2}}},
        {"all peg functions, no key", allPeg, 4, 10, -1, 8, {{0, 4}}},
    };
    for (const Case& c : cases) {
        FakeElement e(new FakeElementCommon, 3);
        e.Peg().duration = 20;
        // With all peg functions a following key limits the cut: key 2 leaves only 2 of the 4
        // frames to delete and the start goes to 4 + 2 = 6. Without a key all 4 go and the start
        // is 4 + 4 = 8.
        e.Peg().nextKey = c.nextKey;
        e.SetStartFrame(10);
        e.DeletePegCells(c.first, c.count, c.mode, 0);
        EXPECT_EQ(e.GetStartFrame(), c.startAfter) << c.name;
        EXPECT_EQ(e.Peg().deletions, c.deletions) << c.name;
        // Every deletion is followed by one resequencing, and no deletion means none.
        EXPECT_EQ(e.Peg().resequenced.size(), c.deletions.size()) << c.name;
    }
    // A peg left without frames starts at 0.
    FakeElement e(new FakeElementCommon, 4);
    e.Peg().duration = 3;
    e.SetStartFrame(10);
    // Mode 1 normally leaves the start alone, but this cut takes all three frames of the peg, so
    // the start is reset.
    e.DeletePegCells(10, 3, ModeWithoutPegFunctions(1), 0);
    EXPECT_EQ(e.GetStartFrame(), 0);
    // Nor does one without frames move when cells go before it.
    FakeElement none(new FakeElementCommon, 5);
    none.Peg().duration = 0;
    none.Peg().nextKey = -1;
    none.DeletePegCells(0, 3, allPeg, 0);
    EXPECT_EQ(none.GetStartFrame(), 0);
    EXPECT_TRUE(none.Peg().deletions.empty());
}

TEST_F(PegTest, BoundingCubeGrowsWithLoops)
{
    peg().duration = 5;
    peg().cube.low = VS_Vector(0, 0, 0);
    peg().cube.high = VS_Vector(1, 1, 0);
    peg().path = std::make_unique<C3DFunction>(
        std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(0, 0, 0)}, {4, VS_Vector(10, 0, 0)}});
    SP_Cube cube;
    element.GetBoundingCube(cube, VS_Matrix::CreateIdentity());
    // Without a loop the path does not widen the cube.
    EXPECT_EQ(cube.high.x, 1.0f);
    element.SetLoopFlag(true);
    element.SetLoopType(Loop::LoopCycles);
    element.SetLoopValue(2);
    // Each repetition shifts the peg by 10 in x, and two repetitions widen the cube to 1 + 2 x 10
    // = 21. The path does not move in y, so that side stays at 1.
    element.GetBoundingCube(cube, VS_Matrix::CreateIdentity());
    EXPECT_EQ(cube.low.x, 0.0f);
    EXPECT_EQ(cube.high.x, 21.0f);
    EXPECT_EQ(cube.high.y, 1.0f);
}

TEST_F(PegTest, SnappingTheLastKeyFollowsThePreference)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The preferences are shared by the whole process, so the value is put back at the end. The
    // checks are EXPECTs, which do not leave the test early and so cannot skip that.
    const bool saved = prefs->m_shouldSnapLastFrame;
    // The last key differs from the one before by 0.00005, and the pivot by about 0.00001 in z:
    // close enough to snap.
    peg().scaleNS = std::make_unique<CFunctionBase>(std::vector<std::pair<double, double>>{{0, 1}, {4, 1.00005}}, 5);
    peg().pivot = std::make_unique<C3DFunction>(
        std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(1, 2, 3)}, {4, VS_Vector(1, 2, 3.00001f)}});
    prefs->m_shouldSnapLastFrame = false;
    EXPECT_FALSE(element.ShouldSnapLastFrame(kSPScaleNS));
    prefs->m_shouldSnapLastFrame = true;
    EXPECT_TRUE(element.ShouldSnapLastFrame(kSPScaleNS));
    EXPECT_TRUE(element.ShouldSnapLastFrame(kSPPivotPoint));
    EXPECT_FALSE(element.ShouldSnapLastFrame(kSPRotationAngle)); // no function
    element.SnapLastFrame(kSPScaleNS);
    element.SnapLastFrame(kSPPivotPoint);
    // Snapping copies the value of the previous key and keeps the key's own frame, 4.
    EXPECT_EQ(peg().scaleNS->keys[1], (std::pair<double, double>{4, 1}));
    EXPECT_EQ(peg().pivot->keys[1].second, VS_Vector(1, 2, 3));
    peg().scaleNS->keys[1].second = 2;
    // A difference of 1 is a real change, so it is not snapped even with the preference on.
    EXPECT_FALSE(element.ShouldSnapLastFrame(kSPScaleNS));
    prefs->m_shouldSnapLastFrame = saved;
}

TEST_F(PegTest, FramePropertiesAndPivots)
{
    peg().duration = 5;
    peg().rotation = std::make_unique<CFunctionBase>(std::vector<std::pair<double, double>>{{0, 0}}, 5);
    peg().pivot = std::make_unique<C3DFunction>(std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(1, 1, 0)}});
    element.SetStartFrame(10);
    // Absolute frames 11 and 13 become offsets 1 and 3 from the start at 10.
    element.DuplicateFrameProperties(11, 13, false, false);
    element.DuplicateFrameProperties(9, 12, false, true);  // before the start
    element.DuplicateFrameProperties(11, 15, false, true); // past the duration
    // Each list holds one pair, so the calls with frame 9 (before the start) and frame 15 (offset
    // 5, while the last is 4) were dropped whole.
    EXPECT_EQ(motion.duplicated, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(motion.pathDuplicated, (std::vector<std::pair<int, int>>{{1, 3}}));

    motion.hasChildPivot = true;
    motion.childPivot = VS_Vector(5, 0, 0);
    // A child pivot is available, but the element ignores it until the drawing pivot is switched
    // on.
    EXPECT_EQ(element.GetPegPivotPointValueAt(12, false), VS_Vector(1, 1, 0));
    element.SetUseDrawingPivot(true);
    // The child pivot is added to the peg's own: (5, 0, 0) + (1, 1, 0) = (6, 1, 0). Passing true
    // as the second argument leaves it out again.
    EXPECT_EQ(element.GetPegPivotPointValueAt(12, false), VS_Vector(6, 1, 0));
    EXPECT_EQ(element.GetPegPivotPointValueAt(12, true), VS_Vector(1, 1, 0));
}
