/*
 * Runs the base class of bitmap vectorization with fakes for the cells and the converter. Bitmaps
 * reach a driver from files, from the caller or from a selection of cells, and each ends up as a
 * copy in its bitmap list with a drawing id and an exposure. VectorizeBmp then calls the
 * converter's command method and files the result in the undo manager, which the fixture supplies
 * through a static source. That source must be set before a driver converts and taken away before
 * the fixture's undo manager goes.
 */
#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_BmpVectorizeBase.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_Cache.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace bmtest;

namespace {

// Cells of one element: frame -> (drawing id, payload); a null payload is a
// non-bitmap drawing.
class FakeCells : public BM_VectorizeCells {
public:
    struct Cell {
        int id;
        BM_VZTBitmap* payload;
    };
    // A clone copies the map of cells but shares both counters, so calls made on a clone still
    // show up in the test's own object.
    std::unique_ptr<BM_VectorizeCells> Clone() const override { return std::make_unique<FakeCells>(*this); }
    bool HasBitmapElement() const override { return bitmapElement; }
    // The map is ordered by frame, so its last key is the highest filled frame; no cells give 0.
    int LastFrame() const override { return cells.empty() ? 0 : cells.rbegin()->first; }
    bool GetBitmapDrawing(int frame, GR_BitmapDrawingObj*& drawing, DopeSheetDrawingId& id,
                          BM_VZTBitmap*& payload) const override
    {
        // Counted before the lookup, so a frame without a bitmap is recorded as a visit too. On
        // false the output arguments are left unset.
        ++*visits;
        visited->push_back(frame);
        auto it = cells.find(frame);
        if (it == cells.end() || !it->second.payload)
            return false;
        // Not a real drawing object: it may be compared or passed on, but not dereferenced.
        drawing = reinterpret_cast<GR_BitmapDrawingObj*>(it->second.payload); // any distinct pointer
        id = it->second.id;
        payload = it->second.payload;
        return true;
    }
    // Returns the length of the run of equal ids around frame and moves frame back to its start.
    // With id 10 on frames 0 to 2, asking for frame 1 gives start 0, end 2 and a result of 3. A
    // gap or another id ends the run; an empty frame counts as 1 and stays where it is.
    int GetCurrentExposure(int& frame) const override
    {
        auto it = cells.find(frame);
        if (it == cells.end())
            return 1;
        int start = frame;
        while (start > 0 && cells.count(start - 1) && cells.at(start - 1).id == it->second.id)
            --start;
        int end = frame;
        while (cells.count(end + 1) && cells.at(end + 1).id == it->second.id)
            ++end;
        frame = start;
        return end - start + 1;
    }

    // The payloads are borrowed, so the test must keep them alive as long as the cells are used.
    std::map<int, Cell> cells;
    bool bitmapElement = true;
    // Held by shared pointers so that const methods and clones can update the same record.
    std::shared_ptr<int> visits = std::make_shared<int>(0);
    std::shared_ptr<std::vector<int>> visited = std::make_shared<std::vector<int>>();
};

class Command : public UT_Command {
public:
    UT_Command* Execute() override { return new Command; }
};

// The converter of the import subsystem as a test double: hands back the
// command it was given.
class Converter : public BM_BmpVectorizeBase {
public:
    using BM_BmpVectorizeBase::BM_BmpVectorizeBase;
    // Sets the flag and counts the run even when produce is false and no command comes back, which
    // lets a test tell a run without result from no run at all.
    UT_Command* VectorizeBmpCommand(UT_Progress*, bool) override
    {
        ++runs;
        SetConverterFlag(true);
        return produce ? new Command : nullptr;
    }
    void VectorizeBitmapDrawingObj(GR_BitmapDrawingObj*) override {}
    bool produce = true;
    int runs = 0;
};

class Vectorize : public ::testing::Test {
protected:
    void SetUp() override
    {
        cachetest::Clear();
        // Hands out the undo manager for the fixture's own project handle and null for another
        // project, so a driver that passes on the wrong project gets no undo manager.
        BM_BmpVectorizeBase::SetUndoManagerSource([this](CAnimationSetObj* project) {
            return project == projectHandle() ? &undo : nullptr;
        });
    }
    void TearDown() override
    {
        // The source captures this fixture, so it must not outlive the test.
        BM_BmpVectorizeBase::SetUndoManagerSource(nullptr);
        UT_Cache::Instance()->OnAppClosing();
    }
    // The project is only handed through; any distinct pointer stands for it.
    CAnimationSetObj* projectHandle() { return reinterpret_cast<CAnimationSetObj*>(&undo); }
    UT_UndoRedoManager undo;
    FakeCells cells;
    TestTempDir dir;
};

} // namespace

TEST_F(Vectorize, FileListsReportEveryFileLeftOut)
{
    std::unique_ptr<BM_Bitmap> first(pattern(11, 7, true)), third(pattern(5, 5, true));
    const std::string a = dir.file("a.png"), c = dir.file("c.png");
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(a)), *first, "png", 0));
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(c)), *third, "png", 0));
    // b.png is never written and stands in the middle, so loading has to carry on past a failure
    // to reach c.png.
    const std::vector<PL_FileSpec> files = {PL_FileSpec(UT_String(a)), PL_FileSpec(UT_String(dir.file("b.png"))),
                                            PL_FileSpec(UT_String(c))};
    Converter some(cells, projectHandle(), files, 100, 3, BM_BmpVectorizeBase::eBlackAndWhite);
    EXPECT_TRUE(some.IsLoaded());
    ASSERT_EQ(some.GetBitmapList().size(), 2u);
    // The widths tell the files apart: 5 at index 1 means that c.png moved up and the failed file
    // left no empty entry.
    EXPECT_EQ(some.GetBitmapList()[1].bitmap->GetWidth(), 5u);
    // A bitmap from a file belongs to no drawing yet, hence id -1 and an exposure of one frame.
    EXPECT_EQ(some.GetBitmapList()[0].drawingId, DopeSheetDrawingId(-1));
    EXPECT_EQ(some.GetBitmapList()[0].exposure, 1);
    ASSERT_TRUE(some.HasBitmap());
    EXPECT_EQ(some.GetCurrentBitmap()->GetWidth(), 11u);
    // The current bitmap is an object of its own with the first entry's size, not a pointer into
    // the list.
    EXPECT_NE(some.GetCurrentBitmap(), some.GetBitmapList()[0].bitmap);
    EXPECT_EQ(some.GetThreshold(), 100);
    EXPECT_EQ(some.GetFilterSetting(), 3u);
    ASSERT_EQ(some.GetFailedFiles().size(), 1u);
    EXPECT_EQ(some.GetFailedFiles()[0].GetName(true).utf8(), "b.png");
    ASSERT_EQ(cachetest::Warnings().size(), 1u);
    EXPECT_EQ(cachetest::Warnings()[0], "Some files could not be loaded and were not imported.");

    cachetest::Clear();
    Converter none(cells, projectHandle(), {PL_FileSpec(UT_String(dir.file("b.png")))}, 100, 0,
                   BM_BmpVectorizeBase::eWithTexture);
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_FALSE(none.HasBitmap());
    // With texture the threshold is 254 and the 100 passed in is ignored, even when no file loads.
    EXPECT_EQ(none.GetThreshold(), 254);
    EXPECT_EQ(cachetest::Warnings().size(), 1u);
}

TEST_F(Vectorize, SettingsAndHandedOverBitmaps)
{
    Converter plain(cells, projectHandle());
    EXPECT_EQ(plain.GetThreshold(), 127);
    EXPECT_EQ(plain.GetVectorizationType(), BM_BmpVectorizeBase::eBlackAndWhite);
    EXPECT_FALSE(plain.GetConverterFlag());
    EXPECT_EQ(plain.GetStepName().utf8(), "Bitmap Vectorization Import");
    Converter textured(cells, projectHandle(), BM_BmpVectorizeBase::eWithTexture);
    EXPECT_EQ(textured.GetThreshold(), 254);

    std::unique_ptr<BM_Bitmap> mine(pattern(3, 2, true));
    Converter handed(cells, projectHandle(), {mine.get()}, 100, 0, BM_BmpVectorizeBase::eWithTexture);
    EXPECT_EQ(handed.GetThreshold(), 254);
    ASSERT_EQ(handed.GetBitmapList().size(), 1u);
    EXPECT_NE(handed.GetBitmapList()[0].bitmap, mine.get()); // the caller keeps its own
    EXPECT_TRUE(handed.HasBitmap());
    // Init swaps the current bitmap alone: null removes it, another bitmap takes its place.
    // ClearBitmapList below empties the list and drops the current bitmap as well.
    handed.Init(nullptr);
    EXPECT_FALSE(handed.HasBitmap());
    handed.Init(mine.get());
    EXPECT_EQ(handed.GetCurrentBitmap()->GetWidth(), 3u);
    handed.ClearBitmapList();
    EXPECT_TRUE(handed.GetBitmapList().empty());
    EXPECT_FALSE(handed.HasBitmap());

    // The element type is spelled out because bare braces would not say whether files or bitmaps
    // are meant.
    Converter empty(cells, projectHandle(), std::vector<BM_Bitmap*>{}, 100, 0, BM_BmpVectorizeBase::eBlackAndWhite);
    EXPECT_FALSE(empty.HasBitmap());
}

TEST_F(Vectorize, SelectionCollectsEachExposureOnce)
{
    BM_VZTBitmap drawingA(pattern(4, 4)), drawingB(pattern(6, 2));
    // Frames 0 to 2 form one exposure of drawing 10, frame 3 is a gap, and frame 4 holds drawing
    // 20 alone.
    cells.cells[0] = {10, &drawingA};
    cells.cells[1] = {10, &drawingA};
    cells.cells[2] = {10, &drawingA};
    cells.cells[4] = {20, &drawingB};
    Converter driver(cells, projectHandle());
    *cells.visits = 0;
    // The record is emptied after the driver is built, so it holds just the visits made by
    // AddSelection.
    cells.visited->clear();
    driver.AddSelection(cells);
    const auto& list = driver.GetBitmapList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].drawingId, DopeSheetDrawingId(10));
    EXPECT_EQ(list[0].exposure, 3);
    EXPECT_EQ(list[0].bitmap->GetWidth(), 4u);
    EXPECT_NE(list[0].bitmap, drawingA.GetBitmap(false));
    EXPECT_EQ(list[1].drawingId, DopeSheetDrawingId(20));
    EXPECT_EQ(list[1].exposure, 1);
    // Start frame to length: the gap at frame 3 lasts one frame.
    EXPECT_EQ(driver.GetFramesWithoutBitmap(), (std::map<int, int>{{3, 1}}));
    EXPECT_EQ(driver.GetDrawingMap().size(), 2u);
    // The map is keyed by source drawing id; -1 stands there as long as nothing has been
    // converted.
    EXPECT_EQ(driver.GetDrawingMap().at(10), DopeSheetDrawingId(-1));
    // Each step jumps by the exposure: 0 + 3 = 3, 3 + 1 = 4, and LastFrame ends the walk there.
    // Frames 1 and 2 are not asked for, so drawing 10 enters the list once.
    EXPECT_EQ(*cells.visited, (std::vector<int>{0, 3, 4})); // nothing after frame 4
    ASSERT_TRUE(driver.HasBitmap());
    EXPECT_EQ(driver.GetCurrentBitmap()->GetWidth(), 4u);

    // Not a bitmap element: nothing happens.
    FakeCells other;
    other.bitmapElement = false;
    other.cells[0] = {30, &drawingB};
    Converter untouched(cells, projectHandle());
    untouched.AddSelection(other);
    EXPECT_TRUE(untouched.GetBitmapList().empty());
    // The element type is checked before a cell is read, so the bitmap waiting in frame 0 is not
    // even looked at.
    EXPECT_EQ(*other.visits, 0);
}

TEST_F(Vectorize, OneUndoStepInsideOrOutsideAnOpenMark)
{
    Converter driver(cells, projectHandle());
    // With no mark open, the driver opens one, adds the command and closes it under its step name.
    EXPECT_TRUE(driver.VectorizeBmp(nullptr, false));
    EXPECT_FALSE(undo.IsUndoMarkOpen());
    ASSERT_EQ(undo.GetUndoCount(), 1u);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Bitmap Vectorization Import");

    // Nothing converted: the history is as it was.
    driver.produce = false;
    // Having nothing to convert still counts as success, but it must not leave an empty step or an
    // open mark behind.
    EXPECT_TRUE(driver.VectorizeBmp(nullptr, false));
    EXPECT_FALSE(undo.IsUndoMarkOpen());
    EXPECT_EQ(undo.GetUndoCount(), 1u);

    // Inside a mark opened by the caller: added to it, left open.
    driver.produce = true;
    undo.OpenUndoMark();
    EXPECT_TRUE(driver.VectorizeBmp(nullptr, false));
    EXPECT_TRUE(undo.IsUndoMarkOpen());
    // The count stays at 1 while the mark is open; the command becomes part of the second step
    // when the caller closes it, under the caller's label.
    EXPECT_EQ(undo.GetUndoCount(), 1u);
    undo.CloseUndoMark(UT_String("Caller's step"));
    EXPECT_EQ(undo.GetUndoCount(), 2u);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Caller's step");
    // Includes the run that produced no command.
    EXPECT_EQ(driver.runs, 3);
    EXPECT_TRUE(driver.GetConverterFlag());
}
