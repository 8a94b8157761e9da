// Frame-type cursors over functions, motion paths and the pegs below a peg.

#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "motion/CInterpolation.h"
#include "timeline/layers/TL_FrameTypeCursors.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A function whose points are (frame, constant) as given.
std::unique_ptr<CFunctionBase> Function(const std::vector<std::pair<double, bool>>& keys)
{
    // Cleared first, so that the function holds the given keys and nothing a new one may start
    // with.
    auto f = std::make_unique<CInterpolation>();
    f->clearAllPoints();
    for (const auto& [frame, constant] : keys) {
        CFunctionPoint* p = f->MakeNewPointObject();
        p->SetFrame(frame);
        p->SetConstantKeyFrame(constant);
        // Points are appended without sorting, so callers list their keys in rising frame order.
        f->GetPointList().push_back(p);
    }
    return f;
}

// One motion path point. Past the first point, one that is not locked in time is no key for the
// cursor, and its constant flag has no effect.
struct PathKey {
    double frame;
    bool lockedInTime;
    bool constant;
};

void SetPath(C3DFunction& path, const std::vector<PathKey>& keys)
{
    // The list holds plain pointers, and clearing it would not free the points, so they are
    // deleted first.
    for (C3DFunctionPoint* p : path.GetPointList())
        delete p;
    path.GetPointList().clear();
    for (const PathKey& key : keys) {
        C3DFunctionPoint* p = path.MakeNewPointObject();
        p->SetFrame(key.frame);
        p->SetLockInTime(key.lockedInTime);
        p->SetConstant(key.constant);
        path.GetPointList().push_back(p);
    }
}

// Each call moves the cursor on by one frame, so a second walk over the same cursor goes on where
// the first one stopped.
template <class Cursor>
std::vector<int> Walk(Cursor& cursor, int calls)
{
    std::vector<int> out;
    for (int i = 0; i < calls; ++i)
        out.push_back(cursor.NextSymbol());
    return out;
}

// Spells out runs of (value, count): {{2, 1}, {1, 3}} becomes 2 1 1 1.
std::vector<int> Expected(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> out;
    for (const auto& [value, count] : runs)
        out.insert(out.end(), static_cast<size_t>(count), value);
    return out;
}

TEST(FrameTypeCursor2D, KeysAtZeroAndTenInterpolatingOrConstant)
{
    // The answers are 2 on a key, 1 in between two keys and 0 for a constant stretch or a frame
    // outside the keys.
    struct Case {
        bool firstConstant;
        int firstFrame;
        std::vector<int> expected;
    };
    // In the first row the calls stand for frames 0 to 14: a key at 0, in between on 1 to 9, a key
    // at 10, then nothing on 11 to 14, as no later key follows.
    const Case cases[] = {
        {false, 0, Expected({{2, 1}, {1, 9}, {2, 1}, {0, 4}})},
        {true, 0, Expected({{2, 1}, {0, 9}, {2, 1}, {0, 4}})},
        // From frame 5 the key at 0 is already current: in between until the key at 10 (sixth call).
        {false, 5, Expected({{1, 5}, {2, 1}, {0, 4}})},
        {true, 5, Expected({{0, 5}, {2, 1}, {0, 4}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstFrame) + (c.firstConstant ? " constant" : ""));
        auto f = Function({{0, c.firstConstant}, {10, false}});
        TL_FrameTypeCursor2D cursor(f.get(), c.firstFrame);
        EXPECT_EQ(Walk(cursor, static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST(FrameTypeCursor2D, FractionalKeysNeverHitAndTheirFlagRulesAfterThem)
{
    auto interpolating = Function({{0, true}, {10.5, false}, {20, false}});
    TL_FrameTypeCursor2D a(interpolating.get(), 0);
    // 0: key; 1..10 constant after key 0; 11..19 in between after 10.5; 20 key.
    EXPECT_EQ(Walk(a, 22), Expected({{2, 1}, {0, 10}, {1, 9}, {2, 1}, {0, 1}}));

    auto constant = Function({{0, false}, {10.5, true}, {20, false}});
    TL_FrameTypeCursor2D b(constant.get(), 0);
    // Frames 1 to 10 are in between after the key at 0. The key at 10.5 falls on no whole frame,
    // yet its constant flag turns 11 to 19 into 0 until the key at 20.
    EXPECT_EQ(Walk(b, 21), Expected({{2, 1}, {1, 10}, {0, 9}, {2, 1}}));

    // No points, or no function: nothing anywhere.
    auto none = Function({});
    TL_FrameTypeCursor2D c(none.get(), 0);
    EXPECT_EQ(Walk(c, 5), Expected({{0, 5}}));
    // A null function is accepted and answers like one without points.
    TL_FrameTypeCursor2D d(nullptr, 3);
    EXPECT_EQ(Walk(d, 3), Expected({{0, 3}}));
}

TEST(FrameTypeCursor3D, PointsNotLockedInTimeOnlyShapeThePath)
{
    C3DInterpolation path;
    SetPath(path, {{0, true, false}, {4, false, false}, {8, false, true}, {12, true, false}, {20, true, false}});
    // The 23 calls stand for frames 0 to 22. The constant flag of the point at 8 does not break
    // the stretch from 1 to 11.
    TL_FrameTypeCursor3D cursor(&path, 0);
    // Keys at 0, 12 and 20; the unlocked 4 and 8 give no key and no constant stretch.
    EXPECT_EQ(Walk(cursor, 23), Expected({{2, 1}, {1, 11}, {2, 1}, {1, 7}, {2, 1}, {0, 2}}));

    // The first point counts whether locked or not.
    C3DInterpolation loose;
    SetPath(loose, {{2, false, true}, {6, true, false}});
    TL_FrameTypeCursor3D second(&loose, 0);
    // Frames 0 and 1 lie before the first point. It gives the key at 2 and, being constant, the
    // zeros on 3 to 5, although it is not locked.
    EXPECT_EQ(Walk(second, 8), Expected({{0, 2}, {2, 1}, {0, 3}, {2, 1}, {0, 1}}));
}

// Builds small peg hierarchies in a scene. New pegs have no keys, so whatever a cursor answers
// comes from keys the test itself has set.
class ChildPegCursor : public ::testing::Test {
protected:
    void SetUp() override { scene.Initialize(1, UT_String("S"), nullptr); }

    AS_PegLevelObj* AddPeg(const char* name, int id, int start)
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), DopeSheetLevelId(id), 30);
        peg->SetStartFrame(start);
        SetPath(*peg->GetPegMotionPath(), {});
        // Pointers that are null are skipped, so a peg need not have each of these functions.
        for (CFunctionBase* f : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                                 peg->GetPegScaleNS()})
            if (f)
                f->clearAllPoints();
        scene.AddLevel(peg, false);
        return peg;
    }
    void Parent(AS_PegLevelObj* child, AS_PegLevelObj* parent)
    {
        // The indices are looked up from the level ids at each call, because changing a parent may
        // move levels within the order. Ids must therefore differ between the pegs of a test.
        AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
        ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(child->GetLevelId()),
                                        order->GetIdxFromLevelId(parent->GetLevelId())));
    }
    // The frame counts from the start of the peg that owns the function, not from the start of the
    // scene.
    static void Key(CFunctionBase* f, double frame)
    {
        ASSERT_NE(f, nullptr);
        CFunctionPoint* p = f->MakeNewPointObject();
        p->SetFrame(frame);
        f->GetPointList().push_back(p);
    }

    CDopeSheetObj scene;
};

TEST_F(ChildPegCursor, APegWithoutChildPegsGivesNothing)
{
    AS_PegLevelObj* parent = AddPeg("P", 1, 0);
    TL_FrameTypeChildPegCursor cursor(scene.GetSPCompositionOrder(), parent);
    EXPECT_EQ(cursor.GetNumberOfCursors(), 0);
    EXPECT_EQ(Walk(cursor, 6), Expected({{0, 6}}));
}

TEST_F(ChildPegCursor, AChildStartingFiveFramesLateAnswersOnTheSixthCall)
{
    AS_PegLevelObj* parent = AddPeg("P", 1, 0);
    AS_PegLevelObj* child = AddPeg("C", 2, 5);
    Parent(child, parent);
    Key(child->GetPegRotationAngle(), 0);
    TL_FrameTypeChildPegCursor cursor(scene.GetSPCompositionOrder(), parent);
    // One child peg brings five cursors; with a grandchild there are ten.
    EXPECT_EQ(cursor.GetNumberOfCursors(), 5);
    // The child starts at 5 and the parent at 0, so the child's key at its own frame 0 falls on
    // parent frame 5, the sixth call.
    EXPECT_EQ(Walk(cursor, 8), Expected({{0, 5}, {2, 1}, {0, 2}}));
}

TEST_F(ChildPegCursor, GrandChildPegsCountAndInBetweensDoNot)
{
    // Counting starts at the parent's first frame, scene frame 10. The child's offset is therefore
    // 0 and the grandchild's is 2.
    AS_PegLevelObj* parent = AddPeg("P", 1, 10);
    AS_PegLevelObj* child = AddPeg("C", 2, 10);
    AS_PegLevelObj* grandChild = AddPeg("G", 3, 12);
    Parent(child, parent);
    Parent(grandChild, child);
    // The child interpolates between 1 and 4 (in between is not a key); the grandchild keys its scale at 3.
    Key(child->GetPegScaleEW(), 1);
    Key(child->GetPegScaleEW(), 4);
    Key(grandChild->GetPegScaleNS(), 3);
    SetPath(*grandChild->GetPegMotionPath(), {{0, true, false}});
    TL_FrameTypeChildPegCursor cursor(scene.GetSPCompositionOrder(), parent);
    EXPECT_EQ(cursor.GetNumberOfCursors(), 10);
    // Parent frames: child keys at 1 and 4; grandchild keys at its 0 (parent 2) and 3 (parent 5).
    EXPECT_EQ(Walk(cursor, 8), std::vector<int>({0, 2, 2, 0, 2, 2, 0, 0}));
}

} // namespace

namespace {

// Runs of answers equal the answers one call at a time, for random keys.
TEST(FrameTypeCursorRuns, BatchesAnswerAsSingleCalls)
{
    // The fixed seed makes each run draw the same keys, so a failing round can be repeated by its
    // number.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        // Unsigned arithmetic wraps by definition. The low bits of such a generator repeat
        // quickly, so the result is taken from the higher ones; it lies in 0 to range - 1.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::pair<double, bool>> keys;
        std::vector<PathKey> pathKeys;
        // Starts between -2 and 3, so that keys also occur before frame 0.
        double frame = static_cast<double>(next(6)) - 2;
        const int n = static_cast<int>(next(8));
        for (int k = 0; k < n; ++k) {
            // Integral, fractional and repeated frames.
            const unsigned kind = next(4);
            // Two of the four kinds step by 1 to 9 frames, one repeats the frame and one adds a
            // half. After a half step the later frames stay fractional until the next one.
            frame += kind == 0 ? 0.0 : kind == 1 ? 0.5 : static_cast<double>(next(9) + 1);
            keys.emplace_back(frame, next(2) == 0);
            // A braced list evaluates its draws from left to right, which keeps the sequence the
            // same on each compiler.
            pathKeys.push_back({frame, next(3) != 0, next(2) == 0});
        }
        // Cursors start between -4 and 7 and run for 1 to 60 frames, so they may begin before,
        // among or after the keys.
        const int first = static_cast<int>(next(12)) - 4;
        const int count = static_cast<int>(next(60)) + 1;
        auto f = Function(keys);
        // Each cursor keeps its own position, so two over the same function can be compared.
        TL_FrameTypeCursor2D single(f.get(), first), batch(f.get(), first);
        std::vector<unsigned char> out(static_cast<size_t>(count));
        batch.NextSymbols(count, out.data());
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], single.NextSymbol()) << "function frame " << first + i;
        // Both go on alike afterwards.
        EXPECT_EQ(batch.NextSymbol(), single.NextSymbol());

        C3DInterpolation path;
        SetPath(path, pathKeys);
        TL_FrameTypeCursor3D singlePath(&path, first), batchPath(&path, first);
        // The buffer still holds the function's answers; the same count of path answers overwrites
        // them fully.
        batchPath.NextSymbols(count, out.data());
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], singlePath.NextSymbol()) << "path frame " << first + i;
        EXPECT_EQ(batchPath.NextSymbol(), singlePath.NextSymbol());
    }
}

TEST_F(ChildPegCursor, BatchesOfTheChildPegCursorAnswerAsSingleCalls)
{
    AS_PegLevelObj* parent = AddPeg("P", 1, 0);
    AS_PegLevelObj* child = AddPeg("C", 2, 3);
    Parent(child, parent);
    Key(child->GetPegRotationAngle(), 0);
    Key(child->GetPegRotationAngle(), 7.5);
    Key(child->GetPegScaleNS(), 9);
    // The child starts 3 frames late. Its keys at 0, 2, 9 and 11 fall on parent frames 3, 5, 12
    // and 14. The rotation key at 7.5 hits no frame, and the path point at 4 is not locked in
    // time.
    SetPath(*child->GetPegMotionPath(), {{2, true, false}, {4, false, false}, {11, true, true}});
    TL_FrameTypeChildPegCursor single(scene.GetSPCompositionOrder(), parent);
    TL_FrameTypeChildPegCursor batch(scene.GetSPCompositionOrder(), parent);
    std::vector<unsigned char> out(20);
    batch.NextSymbols(20, out.data());
    std::vector<int> batched(out.begin(), out.end());
    // The single calls show that both ways agree; the literal list below shows that what they
    // agree on is right.
    EXPECT_EQ(batched, Walk(single, 20));
    EXPECT_EQ(batched, std::vector<int>({0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0}));
}

} // namespace
