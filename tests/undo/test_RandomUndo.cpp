// Random runs of real edits over one project: every operation recorded on
// the project's undo manager, then undo all gives back the stored bytes the
// project had, and redo all the bytes after the run. A failing run is shrunk
// to its shortest failing sequence, which the failure prints.
#include "undo/ShrinkSequence.h"
#include "undo/UndoWorld.h"

#include "core/commands/UT_UndoRedoManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    bool ok = true;
    std::string why;
    size_t steps = 0;
};

std::string FirstDifference(const UndoWorld::Bytes& want, const UndoWorld::Bytes& got)
{
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    std::ostringstream out;
    out << "first difference at byte " << i << " of " << want.size() << " (got " << got.size() << " bytes)";
    return out.str();
}

// Runs the operations on a fresh project: each undo step taken back gives
// the bytes before its operation, each redo the bytes after it, so undo
// all gives the stored bytes the project had and redo all the bytes after
// the run; undone again after the redo, each step gives the bytes before
// it once more (what a redo hands the next undo is exact too). recorded (when given) counts the undo steps each kind left.
Outcome RunOps(const std::vector<UndoOp>& ops, std::map<std::string, int>* recorded = nullptr)
{
    struct Step {
        size_t op;
        std::vector<long long> counters, countersAfter;
        UndoWorld::Bytes before, after;
    };
    UndoWorld world;
    UT_UndoRedoManager& undo = world.Undo();
    const bool verbose = std::getenv("VZ_UNDO_VERBOSE") != nullptr;
    std::vector<Step> steps;
    for (size_t i = 0; i < ops.size(); ++i) {
        const size_t count = undo.GetUndoCount();
        Step step{i, world.Counters(), {}, world.Stored(), {}};
        world.Apply(ops[i]);
        if (verbose)
            std::printf("after %s (%s):\n%s", Describe(ops[i]).c_str(), undo.GetUndoLabel().utf8().c_str(),
                        world.Summary().c_str());
        if (undo.IsUndoMarkOpen())
            return {false, "operation " + std::to_string(i + 1) + " left an undo mark open"};
        if (undo.GetUndoCount() < count)
            return {false, "operation " + std::to_string(i + 1) + " took steps off the history"};
        if (undo.GetUndoCount() > count + 1)
            return {false, "operation " + std::to_string(i + 1) + " recorded more than one step"};
        if (undo.GetUndoCount() == count)
            continue;
        if (recorded) {
            const std::string name = Describe(ops[i]);
            ++(*recorded)[name.substr(0, name.find('{'))];
        }
        step.after = world.Stored();
        step.countersAfter = world.Counters();
        steps.push_back(std::move(step));
    }
    Outcome outcome;
    outcome.steps = steps.size();
    const auto where = [&](const Step& step) {
        return "operation " + std::to_string(step.op + 1) + " " + Describe(ops[step.op]) + " (\"" +
               undo.GetUndoLabel().utf8() + "\")";
    };
    for (size_t k = steps.size(); k-- > 0;) {
        const Step& step = steps[k];
        const std::string what = where(step);
        if (!undo.Undo())
            return {false, "the undo of " + what + " was refused", outcome.steps};
        bool counters = true;
        const UndoWorld::Bytes undone = world.Stored(&step.counters, &counters);
        if (verbose)
            std::printf("undone %s:\n%s", what.c_str(), world.Summary().c_str());
        if (!counters)
            return {false, "the undo of " + what + " put an id counter back", outcome.steps};
        if (undone != step.before && verbose) {
            size_t i = 0;
            while (i < undone.size() && i < step.before.size() && undone[i] == step.before[i])
                ++i;
            for (const UndoWorld::Bytes* b : {&step.before, &undone}) {
                for (size_t q = i > 48 ? i - 48 : 0; q < i + 64 && q < b->size(); ++q)
                    std::printf("%02x%s", (*b)[q], q + 1 == i ? "|" : " ");
                std::printf("\n");
            }
        }
        if (undone != step.before)
            return {false, "the undo of " + what + " did not give the bytes before it: " +
                               FirstDifference(step.before, undone),
                    outcome.steps};
    }
    // A redo before the last one may find the counters ahead (the later
    // steps' undo left them there); the last one gives the bytes after the
    // run exactly.
    for (const Step& step : steps) {
        if (!undo.Redo())
            return {false, "the redo of operation " + std::to_string(step.op + 1) + " was refused", outcome.steps};
        bool counters = true;
        const bool last = &step == &steps.back();
        const UndoWorld::Bytes redone = last ? world.Stored() : world.Stored(&step.countersAfter, &counters);
        if (!counters)
            return {false, "the redo of " + where(step) + " put an id counter back", outcome.steps};
        if (redone != step.after)
            return {false, "the redo of " + where(step) + " did not give the bytes after it: " +
                               FirstDifference(step.after, redone),
                    outcome.steps};
    }
    // Undone once more after the redo: each step gives the bytes before it again.
    for (size_t k = steps.size(); k-- > 0;) {
        const Step& step = steps[k];
        const std::string what = where(step);
        if (!undo.Undo())
            return {false, "the second undo of " + what + " was refused", outcome.steps};
        const UndoWorld::Bytes undone = world.Stored(&step.counters);
        if (undone != step.before)
            return {false, "the second undo of " + what + " did not give the bytes before it: " +
                               FirstDifference(step.before, undone),
                    outcome.steps};
    }
    return outcome;
}

// Runs the seed's operations; on a failure shrinks them and reports the
// shortest failing sequence.
void CheckSeed(uint32_t seed, int count, std::map<std::string, int>* recorded = nullptr)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<UndoOp> ops = RandomOps(seed, count);
    const Outcome outcome = RunOps(ops, recorded);
    if (outcome.ok) {
        // Most operations find something to act on.
        EXPECT_GE(outcome.steps, static_cast<size_t>(count) / 3);
        if (std::getenv("VZ_UNDO_VERBOSE"))
            std::printf("seed %u: %zu undo steps\n", seed, outcome.steps);
        return;
    }
    const std::vector<UndoOp> shortest =
        ShrinkSequence<UndoOp>(ops, [](const std::vector<UndoOp>& candidate) { return !RunOps(candidate).ok; }, 600);
    ADD_FAILURE() << "seed " << seed << ": " << outcome.why << "\nshortest failing sequence (" << shortest.size()
                  << " of " << ops.size() << " operations): " << RunOps(shortest).why << "\n"
                  << Describe(shortest);
}

TEST(RandomUndo, TwoHundredRealEditsUndoToTheStoredBytesAndRedoToTheBytesAfter)
{
    std::map<std::string, int> recorded;
    for (uint32_t seed : {20261u, 77u, 4049u})
        CheckSeed(seed, 200, &recorded);
    if (std::getenv("VZ_UNDO_VERBOSE"))
        for (const auto& [kind, steps] : recorded)
            std::printf("%s: %d\n", kind.c_str(), steps);
    // Every kind of operation was really done (and recorded) in the runs.
    for (const std::string kind :
         {"Pencil", "Brush", "Line", "Rectangle", "Ellipse", "Eraser", "Paint", "SelectMove", "SelectScale",
          "SelectFlip", "SelectRotate", "SelectDelete", "InsertBlankCell", "NumberedCell", "DeleteCells",
          "RenameDrawing", "AddKey", "RemoveKey", "AddExposure", "RemoveExposure", "SetExposure", "MoveBar",
          "InsertFrames", "ClearDrawing", "RemoveDrawing"})
        EXPECT_GT(recorded[kind], 0) << kind << " never recorded a step";
}

// More seeds on request: VZ_UNDO_SEEDS="5 6 7" (200 operations each).
TEST(RandomUndo, SeedsFromTheEnvironment)
{
    const char* seeds = std::getenv("VZ_UNDO_SEEDS");
    if (!seeds)
        GTEST_SKIP() << "VZ_UNDO_SEEDS not set";
    std::istringstream in(seeds);
    for (uint32_t seed = 0; in >> seed;)
        CheckSeed(seed, 200);
}

// Sequences the random runs found, shrunk: each failed once.
TEST(RandomUndo, ShrunkSequencesOfEarlierFailures)
{
    using K = UndoOpKind;
    const std::vector<std::vector<UndoOp>> sequences = {
        // A drawing made by a tool in an empty cell, then numbered cells:
        // undoing the drawing put the drawing counter back under the
        // numbered drawings' ids, and their redo brought them back beside a
        // counter that would hand out their ids again.
        {{K::Rectangle, 1, 8, {520, 361, 263, 77}}, {K::NumberedCell, 1, 2, {215, 392, 247, 945}}},
        // The same after the element's bar moved (its first cell empty).
        {{K::MoveBar, 0, 5, {712, 153, 746, 247}},
         {K::Brush, 0, 1, {391, 526, 362, 396}},
         {K::NumberedCell, 0, 1, {317, 999, 550, 629}}},
        // A drawing a tool made in an empty cell where the element had a
        // rotation key: undoing it emptied the cell again and took the key.
        {{K::MoveBar, 1, 10, {447, 944, 87, 270}},
         {K::AddKey, 1, 0, {128, 920, 133, 276}},
         {K::Pencil, 1, 2, {434, 109, 709, 882}}},
        // The first cells deleted moved the start of the element's motion,
        // which had no frames, and the next step's undo gave it back at 0.
        {{K::DeleteCells, 0, 8, {320, 808, 600, 432}}, {K::AddExposure, 0, 8, {641, 422, 432, 637}}},
        // A stroke in a cleared drawing made its art object, which the
        // stroke's undo left behind.
        {{K::ClearDrawing, 0, 5, {12, 500, 300, 44}}, {K::Pencil, 0, 5, {200, 300, 700, 600}}},
        // The same in a numbered cell's drawing, which never had art.
        {{K::NumberedCell, 1, 3, {0, 0, 0, 0}}, {K::Pencil, 1, 3, {250, 400, 650, 700}}},
        // Frames inserted across the elements after key edits on the peg:
        // the last insertion's undo did not give the peg's motion back.
        {{K::AddKey, 2, 2, {34, 691, 214, 907}},
         {K::InsertFrames, 1, 1, {370, 790, 84, 221}},
         {K::InsertFrames, 0, 1, {1, 922, 631, 938}},
         {K::InsertFrames, 1, 2, {345, 661, 743, 171}},
         {K::RemoveKey, 2, 8, {476, 100, 211, 939}},
         {K::InsertFrames, 1, 5, {213, 103, 652, 382}}},
        // Keys on a drawing element, one removed, then a drawing made by a
        // tool: emptying its cell again renumbered the handles of the
        // element's other functions (the last key's among them).
        {{K::InsertBlankCell, 1, 3, {0, 0, 0, 0}},
         {K::InsertBlankCell, 1, 11, {2, 0, 0, 0}},
         {K::MoveBar, 1, 0, {5, 0, 0, 0}},
         {K::AddKey, 1, 11, {0, 0, 0, 0}},
         {K::AddKey, 1, 5, {1, 0, 0, 0}},
         {K::MoveBar, 1, 10, {1, 0, 0, 0}},
         {K::RemoveKey, 1, 1, {2, 0, 0, 0}},
         {K::Pencil, 1, 7, {300, 300, 600, 500}}},
    };
    for (const std::vector<UndoOp>& ops : sequences) {
        const Outcome outcome = RunOps(ops);
        EXPECT_TRUE(outcome.ok) << outcome.why << "\n" << Describe(ops);
        EXPECT_EQ(outcome.steps, ops.size()) << Describe(ops);
    }
}

// The shrinking finds the shortest failing sequence when failing needs
// items far apart, and keeps their order.
TEST(RandomUndo, ShrinkingKeepsOnlyWhatTheFailureNeeds)
{
    std::vector<int> sequence;
    for (int i = 0; i < 200; ++i)
        sequence.push_back(i);
    int trials = 0;
    // Fails when 17 comes before 150 and 42 is present.
    const auto fails = [&trials](const std::vector<int>& s) {
        ++trials;
        size_t at17 = s.size(), at150 = s.size();
        bool has42 = false;
        for (size_t i = 0; i < s.size(); ++i) {
            at17 = s[i] == 17 ? i : at17;
            at150 = s[i] == 150 ? i : at150;
            has42 = has42 || s[i] == 42;
        }
        return at17 < at150 && at150 < s.size() && has42;
    };
    EXPECT_EQ(ShrinkSequence<int>(sequence, fails), (std::vector<int>{17, 42, 150}));
    EXPECT_LT(trials, 200);

    // A single item that fails alone stays; a budget of trials is kept.
    trials = 0;
    EXPECT_EQ(ShrinkSequence<int>(sequence, [](const std::vector<int>& s) {
                  for (int v : s)
                      if (v == 99)
                          return true;
                  return false;
              }),
              (std::vector<int>{99}));
    trials = 0;
    const std::vector<int> partial = ShrinkSequence<int>(sequence, fails, 3);
    EXPECT_EQ(trials, 3);
    EXPECT_GT(partial.size(), 3u);
}

} // namespace
