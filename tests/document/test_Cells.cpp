// Exposure cells of drawing elements: creation, deletion with and without
// auto-extension, exposures, timing, names and name order. Cells are
// written as letters ('.' an empty cell).

#include "DocumentTestSupport.h"
#include "DrawingTestSupport.h"

#include "document/payloads/DD_DropMode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One character makes one cell, and a letter repeated in neighbouring cells is one drawing held
// longer, so "AABCCC" reads as exposures of 2, 1 and 3 frames. The caller owns the level; the
// tables build a new one per row so that no edit carries over.
std::unique_ptr<AS_VectorGraphicLevelObj> Level(const std::string& cells)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("E"), 1));
    SetCells(*level, cells);
    return level;
}

// Velocity, motion, scaling, rotation, skew and pivot path are set to false so that a result
// depends on the four arguments alone. In the DeleteCells table, read mode 0 takes cells out and
// closes the gap, while read mode 1 keeps the cells and empties them.
DD_DropMode Mode(int readMode, bool autoExtend, bool keyFrames = false, bool timing = true)
{
    DD_DropMode mode;
    mode.SetReadMode(readMode);
    mode.SetAutoExtendExposure(autoExtend);
    mode.SetKeyFrameMode(keyFrames);
    mode.SetDrawingTiming(timing);
    mode.SetVelocity(false);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetRotation(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    return mode;
}

} // namespace

TEST(Cells, FramesAndRanges)
{
    DrawingEnvironment env;
    // For "..AB." the outermost drawings are at 2 and 3, so Range is 3 - 2 + 1 = 2, while
    // ComputeMaxRange is the index of the last cell, 4. Without drawings both frames read 0, the
    // same as for a lone drawing at frame 0; Range is what tells "" (0) from "A" (1).
    const struct {
        const char* cells;
        long first, last, range;
        int maxRange;
    } cases[] = {{"", 0, 0, 0, 0},       {"...", 0, 0, 0, 2},   {"A", 0, 0, 1, 0},
                 {"..AB.", 2, 3, 2, 4}, {"A..B", 0, 3, 4, 3}};
    for (const auto& c : cases) {
        auto level = Level(c.cells);
        EXPECT_EQ(level->FirstFrame(), c.first) << c.cells;
        EXPECT_EQ(level->LastFrame(), c.last) << c.cells;
        EXPECT_EQ(level->LastDrawableFrame(), c.last) << c.cells;
        EXPECT_EQ(level->ComputeMaxRange(), c.maxRange) << c.cells;
        // The range counts only when the first frame's cell holds a drawing.
        EXPECT_EQ(level->Range(), c.range) << c.cells;
    }
    auto level = Level("..A.B");
    EXPECT_TRUE(level->IsEmpty(0, 1));
    EXPECT_FALSE(level->IsEmpty(1, 2));
    EXPECT_TRUE(level->IsEmpty(3, 3));
    EXPECT_TRUE(level->IsEmpty(5, 100));
    EXPECT_TRUE(level->IsEmpty(4, 2)) << "first after last";
    // As an unsigned number -1 is the largest value, so this is another range whose first frame
    // lies after its last, and it counts as empty although frames 2 and 4 hold drawings.
    EXPECT_TRUE(level->IsEmpty(-1, 4)) << "frames compare unsigned";
}

TEST(Cells, CreateCells)
{
    DrawingEnvironment env;
    // With insert set, later cells move right: "ABC" at 2 with count 2 pushes C to frame 4.
    // Without it, cells are emptied where they stand, and the level grows if the range runs past
    // its end. A frame beyond the end first fills the gap with empty cells.
    const struct {
        const char* before;
        int frame;
        bool insert;
        int count;
        const char* after;
    } cases[] = {
        {"ABCDE", 10, false, 3, "ABCDE........"}, // grown to 13, cells 5 to 12 empty
        {"ABC", 2, true, 2, "AB..C"},
        {"ABC", 3, true, 1, "ABC."},
        {"ABCDE", 1, false, 2, "A..DE"},          // emptied in place
        {"ABC", 2, false, 3, "AB..."},            // past the end: cut and appended
        {"AB", 5, true, 1, "AB....."},            // grown to 6, then one inserted
        {"", 0, false, 2, ".."},
    };
    for (const auto& c : cases) {
        auto level = Level(c.before);
        level->CreateCells(c.frame, c.insert, c.count);
        EXPECT_EQ(CellsOf(*level), c.after) << c.before << " " << c.frame << " " << c.insert << " " << c.count;
    }
    auto noted = Level("AB");
    noted->SetCellAnnotation(1, UT_String("n"));
    noted->CreateCells(1, false, 1);
    EXPECT_EQ(noted->GetCellAnnotation(1), "") << "emptying clears notes";
}

TEST(Cells, DeleteCells)
{
    DrawingEnvironment env;
    // Auto-extension fills emptied cells with the drawing in the cell just before the range: in
    // "AABBC", frames 2 and 3 take A from frame 1. With key frames on, the range first stretches
    // to the end of the exposure it touches, unless the limit frame stops it earlier; the limit
    // frame itself is not deleted.
    const struct {
        const char* before;
        int frame, count;
        DD_DropMode mode;
        int limit;
        const char* after;
    } cases[] = {
        {"AABBC", 2, 2, Mode(0, false), -1, "AAC"},
        {"AABBC", 2, 2, Mode(1, false), -1, "AA..C"},
        {"AABBC", 2, 2, Mode(1, true), -1, "AAAAC"},
        {"AABBC", 2, 2, Mode(0, true), -1, "AAC"},           // removal never extends
        {"AABBC", 0, 2, Mode(1, true), -1, "..BBC"},         // nothing before frame 0
        {"A.BBC", 2, 2, Mode(1, true), -1, "A...C"},         // empty cell before the range
        {"AABBC", 2, 9, Mode(1, false), -1, "AA..."},        // clipped to the cells
        {"AABBC", 2, 2, Mode(1, true, false, false), -1, "AABBC"}, // drawing timing off
        {"AABBBC", 2, 1, Mode(1, true, true), -1, "AAAAAC"}, // key frames: the rest of B's exposure
        {"AABBBC", 2, 1, Mode(1, true, true), 3, "AAABBC"},  // cut at the limit frame
        {"AABBBC", 2, 1, Mode(1, true, false), -1, "AAABBC"},
    };
    for (const auto& c : cases) {
        auto level = Level(c.before);
        level->DeleteCells(c.frame, c.count, c.mode, c.limit);
        EXPECT_EQ(CellsOf(*level), c.after) << c.before << " " << c.frame << "+" << c.count;
    }
    auto level = Level("AABBBC");
    // In "AABBBC" drawing B still covers frames 2, 3 and 4, so a request for one frame becomes
    // three. The stretch needs both key frame mode and read mode 1; with either missing, the count
    // stays 1.
    EXPECT_EQ(level->ComputeDeleteCellsRange(2, 1, Mode(1, true, true), -1), 3);
    EXPECT_EQ(level->ComputeDeleteCellsRange(2, 1, Mode(1, true, false), -1), 1);
    EXPECT_EQ(level->ComputeDeleteCellsRange(2, 1, Mode(0, true, true), -1), 1);
    // The limit is exclusive: from frame 2, limit 3 leaves 3 - 2 = 1 frame and limit 4 leaves 2.
    EXPECT_EQ(level->GetNumberFrameToRemove(2, 1, 3), 1);
    EXPECT_EQ(level->GetNumberFrameToRemove(2, 1, 4), 2);
    EXPECT_EQ(level->GetNumberFrameToRemove(0, 1, -1), 1) << "nothing exposed before";

    // Called without a limit. Removing frames 1 and 2 takes one A and one B out, so the rest
    // closes up to "ABC"; EmptyCells then blanks frame 0 and moves nothing.
    auto simple = Level("AABBC");
    simple->DeleteCells(1, 2, Mode(0, false));
    EXPECT_EQ(CellsOf(*simple), "ABC");
    simple->EmptyCells(0, 1, false);
    EXPECT_EQ(CellsOf(*simple), ".BC");
}

TEST(Cells, CurrentExposureAndRangeTiming)
{
    DrawingEnvironment env;
    // A frame outside the cells, on either side, counts as an exposure of 1 that starts at itself.
    // A run of empty cells has a length only when a drawing follows it: frame 1 of "A..B" gives 2,
    // but frame 1 of "A.." gives 1.
    const struct {
        const char* cells;
        int frame;
        int length;
        int start;
    } cases[] = {
        {"AABB", 4, 1, 4}, {"AABB", 3, 2, 2}, {"AABB", 0, 2, 0}, {"A..B", 1, 2, 1}, // empties before a drawing
        {"A..", 1, 1, 1},                                                           // empties to the end
        {"AAA", 2, 3, 0}, {"AB", -1, 1, -1},
    };
    for (const auto& c : cases) {
        auto level = Level(c.cells);
        // The call takes the frame by reference and moves it back to the start of the exposure,
        // for example from 3 to 2 in "AABB", so it works on a copy and the table value stays
        // usable in the messages.
        int frame = c.frame;
        EXPECT_EQ(level->GetCurrentExposure(frame), c.length) << c.cells << " @" << c.frame;
        EXPECT_EQ(frame, c.start) << c.cells << " @" << c.frame;
    }
    // An exposure that the range only touches is reported at its full length: frames 1 to 2 of
    // "AABCCC" start inside A and still give 2 for it. Empty runs count as entries too, and a
    // range past the last cell gives none.
    const struct {
        const char* cells;
        int first, last;
        std::vector<int> lengths;
    } ranges[] = {{"AABCCC", 0, 5, {2, 1, 3}},
                  {"AABCCC", 1, 2, {2, 1}},
                  {"A..B", 0, 9, {1, 2, 1}},
                  {"AB", 5, 9, {}}};
    for (const auto& r : ranges) {
        auto level = Level(r.cells);
        std::vector<int> lengths;
        level->GetRangeTiming(r.first, r.last, lengths);
        EXPECT_EQ(lengths, r.lengths) << r.cells;
    }
}

TEST(Cells, SetTiming)
{
    DrawingEnvironment env;
    // Drawings in the range get the new length and empty cells keep theirs: "AB.C" at length 2
    // becomes 2 + 2 + 1 + 2 = 7 cells. The last value returned is one past the final retimed cell,
    // so AAAABB, where only A was retimed, reports 0 and 4.
    const struct {
        const char* before;
        unsigned frame;
        int n, length;
        const char* after;
        int first, last;
    } cases[] = {
        {"AAABB", 1, 1, 4, "AAAABB", 0, 4},
        {"AAABB", 0, 5, 1, "AB", 0, 2},
        {"AB.C", 0, 4, 2, "AABB.CC", 0, 7},
        {"AAB", 5, 1, 2, "AAB", -1, -1},
        {"AABBCC", 2, 2, 3, "AABBBCC", 2, 5},
    };
    for (const auto& c : cases) {
        auto level = Level(c.before);
        level->SetCellAnnotation(0, UT_String("kept"));
        // Seeded with a value no row expects, so the -1 pair for a frame past the end has to be
        // written by the call itself.
        int first = 99, last = 99;
        level->SetTiming(c.frame, c.n, c.length, first, last);
        EXPECT_EQ(CellsOf(*level), c.after) << c.before;
        EXPECT_EQ(first, c.first) << c.before;
        EXPECT_EQ(last, c.last) << c.before;
        EXPECT_EQ(level->GetCellAnnotation(0), "kept");
    }
}

TEST(Cells, CellNamesAndNameOrder)
{
    DrawingEnvironment env;
    // The names are created out of order, and "A" before "a", so that the checks below can tell id
    // order from name order.
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), 1));
    const DopeSheetDrawingId a = level->CreateDrawing(UT_String("A"));
    level->CreateDrawing(UT_String("10"));
    level->CreateDrawing(UT_String("2"));
    level->CreateDrawing(UT_String("a"));
    level->CreateDrawing(UT_String("1"));

    level->SetCellName(UT_String("3"), 0, 2);
    EXPECT_EQ(level->GetCells().size(), 2u);
    EXPECT_TRUE(level->IsEmpty(0, 1)) << "no drawing is named 3";
    // The match ignores case and "A" was created first, so asking for "a" puts "A" into frames 1
    // and 2. The level grows from two cells to three on the way.
    level->SetCellName(UT_String("a"), 1, 2);
    EXPECT_EQ(level->GetCellDrawingId(1), a) << "first match in id order, case ignored";
    EXPECT_EQ(level->GetCellDrawingId(2), a);
    EXPECT_EQ(level->GetCellName(1), "Tree-A");
    EXPECT_EQ(level->GetCellName(0), "");

    AS_MediaName name;
    level->GetCellName(2, name);
    EXPECT_EQ(name.GetName(), "Tree");
    EXPECT_EQ(name.GetLabels(), std::vector<UT_String>{UT_String("A")});
    // Frame 7 has no cell. The name passed in still holds label "A" from the call before, so this
    // also checks that labels are replaced, not appended.
    level->GetCellName(7, name);
    EXPECT_EQ(name.GetLabels(), std::vector<UT_String>{UT_String()});

    std::vector<AS_MediaName> names;
    level->GetNameCol(names);
    ASSERT_EQ(names.size(), 1u);
    const std::vector<UT_String> sorted = {UT_String("1"), UT_String("2"), UT_String("10"), UT_String("A"),
                                           UT_String("a")};
    EXPECT_EQ(names[0].GetLabels(), sorted);
    AS_MediaName pick;
    pick.AddLabel(UT_String("x"));
    pick.AddLabel(UT_String("10"));
    // Picks the second label, "10", and writes it over frame 0, which has been empty until now.
    level->SetCellName(pick, 1, 0, 1);
    EXPECT_EQ(level->GetCellName(0), "Tree-10");

    std::unique_ptr<AS_VectorGraphicLevelObj> empty(AS_VectorGraphicLevelObj::BuildLevel(UT_String("E"), 2));
    names.clear();
    empty->GetNameCol(names);
    EXPECT_TRUE(names.empty());
    // Names made of digits compare as numbers. As plain text "10" would come before "2".
    DrawingNameSortPred less;
    EXPECT_TRUE(less(UT_String("2"), UT_String("10")));
    EXPECT_FALSE(less(UT_String("10"), UT_String("2")));
    EXPECT_TRUE(less(UT_String("A"), UT_String("B")));
    EXPECT_TRUE(less(UT_String("0"), UT_String("1")));
}

TEST(Cells, SingleCellsAndDrawingsAtFrames)
{
    DrawingEnvironment env;
    auto level = Level("");
    const DopeSheetDrawingId id = level->CreateDrawing();
    auto* object = new FakeVectorDrawing;
    object->value = 8;
    level->GetDrawing(id)->SetDrawingObj(object);
    // Fills frames 3 and 4 of a level that has no cells yet, which leaves frames 0 to 2 empty and
    // makes five cells.
    level->SetCellDrawingId(id, 3, 2);
    EXPECT_EQ(CellsOf(*level).size(), 5u);
    // The argument type selects the lookup: an unsigned number is a frame, a DopeSheetDrawingId is
    // a drawing. The u suffix on these literals therefore matters.
    EXPECT_EQ(level->GetDrawing(3u), level->GetDrawing(id));
    EXPECT_EQ(level->GetDrawing(0u), nullptr);
    EXPECT_EQ(level->GetDrawing(9u), nullptr);
    EXPECT_FALSE(level->GetBBox(4).empty);
    EXPECT_EQ(level->GetBBox(4).maxX, 8);
    EXPECT_TRUE(level->GetBBox(0).empty);
    level->LockDrawing(id, true);
    EXPECT_TRUE(level->GetDrawing(id)->IsDrawingLocked());

    const Bytes one = [&] {
        DB_MemFile f;
        CPersistentStore s(&f, true);
        level->StoreCell(s, 4);
        // Frame 40 has no cell, yet a record is still written for it; when loaded below it gives
        // the id -1.
        level->StoreCell(s, 40);
        return BytesOf(f);
    }();
    auto other = Level("");
    DB_MemFile f;
    f.Write(one.data(), one.size());
    f.Reset();
    CPersistentStore s(&f, true);
    // Records come back in the order they were stored, but the target frame is free: the cell from
    // frame 4 lands on frame 6 and grows the level to seven cells. The id is taken over although
    // this level has no such drawing.
    other->LoadCell(s, 6);
    other->LoadCell(s, 1);
    EXPECT_EQ(other->GetCells().size(), 7u);
    EXPECT_EQ(other->GetCellDrawingId(6), id);
    EXPECT_EQ(other->GetCellDrawingId(1).GetId(), -1);

    level->DeleteDrawing(id);
    EXPECT_EQ(level->GetDrawing(id), nullptr);
    EXPECT_EQ(level->GetCellDrawingId(3), id) << "cells keep the id";
}
