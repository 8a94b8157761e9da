// The thumbnail refresh tracker: which cells are settled and the queue.
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DS_RefreshThumbSys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace {

using Queue = std::vector<std::pair<int, long>>; // (element id, frame), front first

// Gives the queue as plain number pairs that can be written as literals. The order is turned
// round: ColRow(2, kB) takes the frame first, but appears as {2002, 2}.
Queue QueueOf(const DS_RefreshThumbSys& tracker)
{
    Queue out;
    for (const ColRow& cell : tracker.GetQueue())
        out.emplace_back(cell.m_level.GetId(), cell.m_frame);
    return out;
}

// The ids rise from kA to kC, so the order by element id is also A, B, C in the expected queues.
const DopeSheetLevelId kA(2001), kB(2002), kC(2003);

// The steps share one tracker and build on each other: each expected queue depends on all steps
// before it, so they can't be reordered or run alone.
TEST(RefreshThumbSys, QueueingRemovingSkippingAndResetting)
{
    // Each step acts on the tracker, then the queue must read as given.
    struct Step {
        const char* what;
        std::function<void(DS_RefreshThumbSys&)> act;
        Queue queue;
    };
    DS_RefreshThumbSys t;
    const Step steps[] = {
        {"unknown cell queued twice without onlyKnown",
         [](DS_RefreshThumbSys& s) {
             // Queueing an unknown cell records no state for it, so the second call finds it just
             // as unknown and adds a second entry.
             s.UpdateCurrent(kA, 4, false, false);
             s.UpdateCurrent(kA, 4, false, false);
         },
         {{2001, 4}, {2001, 4}}},
        {"unknown cell with onlyKnown: nothing", [](DS_RefreshThumbSys& s) { s.UpdateCurrent(kB, 1, true, false); },
         {{2001, 4}, {2001, 4}}},
        {"RemoveCurrent drops both entries", [](DS_RefreshThumbSys& s) { s.RemoveCurrent(kA, 4); }, {}},
        {"a known settled cell with onlyKnown stays out",
         [](DS_RefreshThumbSys& s) { s.UpdateCurrent(kA, 4, true, false); }, {}},
        {"known unsettled cells queue at the back and the front",
         [](DS_RefreshThumbSys& s) {
             // A cell must be known and unsettled before onlyKnown lets it into the queue, hence
             // these two calls first. Then (2002, 2) goes to the back and (2003, 0) in front of
             // it.
             s.UpdateGlobal(kB, 2, false);
             s.UpdateGlobal(kC, 0, false);
             s.UpdateCurrent(kB, 2, true, false);
             s.UpdateCurrent(kC, 0, true, true);
         },
         {{2003, 0}, {2002, 2}}},
        {"queued twice, SkipCurrent drops only the first",
         [](DS_RefreshThumbSys& s) {
             // The cell became settled when it was queued in the step before; onlyKnown false lets
             // it in again. Of its two entries SkipCurrent drops one, and the cell counts as
             // unsettled although the other is still waiting.
             s.UpdateCurrent(kB, 2, false, false);
             s.SkipCurrent(ColRow(2, kB));
         },
         {{2003, 0}, {2002, 2}}},
        {"the skipped cell is unsettled: the refresh queues it again once, and again does nothing",
         [](DS_RefreshThumbSys& s) {
             s.MakeAllunSynchCurrent();
             s.MakeAllunSynchCurrent();
         },
         {{2003, 0}, {2002, 2}, {2002, 2}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(t);
        EXPECT_EQ(QueueOf(t), step.queue);
    }
    ColRow front;
    ASSERT_TRUE(t.GetCurrent(&front));
    EXPECT_EQ(front, ColRow(0, kC));
    // A null target gives false even with entries waiting; the size check that follows shows that
    // the queue is left alone.
    EXPECT_FALSE(t.GetCurrent(nullptr));
    EXPECT_EQ(t.QueueSize(), 3u);
    // Done from the front: the queue empties in order.
    std::vector<long> done;
    // Three entries give only two rounds, because RemoveCurrent drops both entries of (2002, 2) at
    // once. Looking at the front removes nothing, so without that call the loop wouldn't end.
    while (t.GetCurrent(&front)) {
        done.push_back(front.m_frame);
        t.RemoveCurrent(front.m_level, front.m_frame);
    }
    EXPECT_EQ(done, (std::vector<long>{0, 2}));
    EXPECT_EQ(t.QueueSize(), 0u);
    t.ClearAll();
    EXPECT_FALSE(t.GetCurrent(&front));
    EXPECT_TRUE(t.GetStates().empty());
}

TEST(RefreshThumbSys, AfterResetTheQueuedCellsComeBackInMapOrderWithTheOtherUnsettledOnes)
{
    DS_RefreshThumbSys t;
    // Recorded out of order; the map orders by element id, then frame.
    t.UpdateGlobal(kC, 1, false);
    t.UpdateGlobal(kA, 9, false);
    t.UpdateGlobal(kB, 3, true);
    t.UpdateGlobal(kA, 2, false);
    t.UpdateGlobal(kB, 0, true);
    // The two kB cells were recorded as settled and stay out; the other three are queued by id and
    // frame, not in the order they were recorded.
    t.MakeAllunSynchCurrent();
    EXPECT_EQ(QueueOf(t), (Queue{{2001, 2}, {2001, 9}, {2003, 1}}));
    // Two settled cells queued by hand at the front, in reverse.
    t.UpdateGlobal(kB, 3, false);
    // The cell was set to unsettled just before, as onlyKnown would otherwise turn it away. Frame
    // 0 is pushed to the front after frame 3 and so ends up ahead of it.
    t.UpdateCurrent(kB, 3, true, true);
    t.UpdateGlobal(kB, 0, false);
    t.UpdateCurrent(kB, 0, true, true);
    EXPECT_EQ(QueueOf(t), (Queue{{2002, 0}, {2002, 3}, {2001, 2}, {2001, 9}, {2003, 1}}));
    // Empties the queue and makes the five cells in it unsettled again. The next refresh returns
    // them with the new (2003, 0) in map order, and the earlier places at the front are forgotten.
    t.ResetCurrent();
    EXPECT_EQ(QueueOf(t), Queue{});
    t.UpdateGlobal(kC, 0, false);
    t.MakeAllunSynchCurrent();
    EXPECT_EQ(QueueOf(t), (Queue{{2001, 2}, {2001, 9}, {2002, 0}, {2002, 3}, {2003, 0}, {2003, 1}}));
}

// A plain model of the tracker: the states in a map, the live queue entries
// in a deque, every removal a scan.
struct PlainTracker {
    // A cell missing here is unknown, which is a third state beside settled and unsettled.
    // Iterating the map gives the refresh its order.
    std::map<ColRow, bool> states;
    // The same cell may stand here more than once.
    std::deque<ColRow> queue;

    void Push(const ColRow& c, bool toFront) { toFront ? queue.push_front(c) : queue.push_back(c); }
    // Touches the state only; entries already queued stay, even when the cell is now called
    // settled.
    void UpdateGlobal(const ColRow& c, bool settled) { states[c] = settled; }
    void UpdateCurrent(const ColRow& c, bool onlyKnown, bool toFront)
    {
        auto it = states.find(c);
        if (it == states.end()) {
            // An unknown cell goes to the back whatever toFront says, and it stays unknown.
            if (!onlyKnown)
                Push(c, false);
            return;
        }
        if (it->second && onlyKnown)
            return;
        Push(c, toFront);
        // Queueing counts as settling, so the next refresh doesn't queue the cell a second time.
        it->second = true;
    }
    void MakeAllunSynchCurrent()
    {
        // The binding is a reference; with a copy the flag would change only in the copy and each
        // refresh would queue the cell again.
        for (auto& [c, settled] : states)
            if (!settled) {
                Push(c, false);
                settled = true;
            }
    }
    // The argument must not refer to an element of the queue itself, as it is still used after the
    // erase. The random run passes a copy of the front for this reason.
    void SkipCurrent(const ColRow& c)
    {
        if (auto it = std::find(queue.begin(), queue.end(), c); it != queue.end())
            queue.erase(it);
        // Done also for a cell that wasn't queued or known, which thereby becomes known and
        // unsettled.
        states[c] = false;
    }
    void RemoveCurrent(const ColRow& c)
    {
        states[c] = true;
        // Drops every entry of the cell, unlike SkipCurrent, which drops the first only.
        queue.erase(std::remove(queue.begin(), queue.end(), c), queue.end());
    }
    void ResetCurrent()
    {
        // The states are written before the queue is cleared, since the queue is the only list of
        // the cells concerned. Cells queued while unknown become known here.
        for (const ColRow& c : queue)
            states[c] = false;
        queue.clear();
    }
};

TEST(RefreshThumbSys, ARandomRunMatchesAPlainQueueAndMap)
{
    // Few cells, so the same cell is queued, skipped and removed often.
    const DopeSheetLevelId levels[] = {kA, kB, kC};
    DS_RefreshThumbSys t;
    PlainTracker plain;
    // A fixed seed makes each run repeat the same steps, so a failing step number can be looked
    // into again.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // periods. The multiplication wraps modulo 2^32, which is defined for unsigned types.
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        const ColRow c(static_cast<long>(next(4)), levels[next(3)]);
        // Out of 100: 20 state changes, 30 queueings, 8 refreshes, 14 skips, 24 removals, 3 resets
        // and 1 full clear. Clearing is rare so that queues and states have time to build up.
        const uint32_t op = next(100);
        if (op < 20) {
            const bool settled = next(2) == 0;
            t.UpdateGlobal(c.m_level, c.m_frame, settled);
            plain.UpdateGlobal(c, settled);
        } else if (op < 50) {
            const bool onlyKnown = next(2) == 0, toFront = next(2) == 0;
            t.UpdateCurrent(c.m_level, c.m_frame, onlyKnown, toFront);
            plain.UpdateCurrent(c, onlyKnown, toFront);
        } else if (op < 58) {
            t.MakeAllunSynchCurrent();
            plain.MakeAllunSynchCurrent();
        } else if (op < 72) {
            // Mostly the front cell, as the window does.
            ColRow front = c;
            // In two of three cases the front cell is taken if there is one; otherwise the random
            // cell stays, which also covers cells that aren't queued.
            if (next(3) != 0 && !plain.queue.empty())
                front = plain.queue.front();
            t.SkipCurrent(front);
            plain.SkipCurrent(front);
        } else if (op < 96) {
            ColRow done = c;
            if (next(3) != 0 && !plain.queue.empty())
                done = plain.queue.front();
            t.RemoveCurrent(done.m_level, done.m_frame);
            plain.RemoveCurrent(done);
        } else if (op < 99) {
            t.ResetCurrent();
            plain.ResetCurrent();
        } else {
            t.ClearAll();
            plain = PlainTracker();
        }
        SCOPED_TRACE(step);
        // Compared after each step and with hard stops, so the first difference is reported and
        // not what follows from it. Comparing the states as well finds an error before it reaches
        // the queue.
        ASSERT_EQ(t.GetQueue(), std::vector<ColRow>(plain.queue.begin(), plain.queue.end()));
        ASSERT_EQ(t.QueueSize(), plain.queue.size());
        ASSERT_EQ(t.GetStates(), plain.states);
        ColRow front;
        ASSERT_EQ(t.GetCurrent(&front), !plain.queue.empty());
        if (!plain.queue.empty())
            ASSERT_EQ(front, plain.queue.front());
    }
}

TEST(RefreshThumbSys, CellsOrderByElementThenFrameAndIndexByTheCompositionOrder)
{
    EXPECT_TRUE(ColRow(5, kA) < ColRow(1, kB)) << "element first, whatever the frames";
    EXPECT_TRUE(ColRow(1, kB) < ColRow(5, kB));
    // A cell must not be less than itself, a condition std::map sets for its keys.
    EXPECT_FALSE(ColRow(5, kB) < ColRow(5, kB));

    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), nullptr);
    AS_VectorGraphicLevelObj* a = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), kA);
    AS_VectorGraphicLevelObj* b = AS_VectorGraphicLevelObj::BuildLevel(UT_String("B"), kB);
    scene.AddLevel(a, false);
    scene.AddLevel(b, false);
    AS_CompositionOrder* order = scene.GetSPCompositionOrder();
    // Compared with the order's own answer, so the test doesn't depend on where a newly added
    // level is placed.
    EXPECT_EQ(DS_RefreshThumbSys::GetIdxFromRow(ColRow(0, kB), order), order->GetIdxFromLevelId(kB));
    // kC was never added to the scene, and a level that the order doesn't hold gives -1.
    EXPECT_EQ(DS_RefreshThumbSys::GetIdxFromRow(ColRow(0, kC), order), -1);
    EXPECT_EQ(DS_RefreshThumbSys::GetIdxFromRow(ColRow(0, kA), nullptr), -1);
}

} // namespace
