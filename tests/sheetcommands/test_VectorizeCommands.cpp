// Vectorising bitmap elements through a vectoriser double built on the
// landed driver: one vector drawing per bitmap drawing, same timing.
#include "SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_BmpVectorizeBase.h"
#include "bitmap/BM_CellIteratorVectorizeCells.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/elements/AS_PegLevelBase.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DS_VectorizeCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes one vector drawing per held bitmap (strokes by the bitmap's width)
// into the element at the column it was made on, from frame 0 with the
// bitmaps' exposures; its step puts the element back as it was.
class FakeVectorizer : public BM_BmpVectorizeBase {
public:
    // The base class gets the iterator in its own cell form to collect the bitmaps from, while
    // m_target keeps the place where the drawings go. The two can differ once more bitmaps are
    // added with AddSelection.
    FakeVectorizer(const AS_CellIterator& target, CAnimationSetObj* project)
        : BM_BmpVectorizeBase(BM_CellIteratorVectorizeCells(target), project, eWithTexture), m_target(target)
    {
    }
    UT_Command* VectorizeBmpCommand(UT_Progress*, bool) override
    {
        // Counted before the cancel check, so a cancelled run counts as well.
        ++runs;
        AS_DrawingLevelObj* level = m_target.GetCurrentDrawingLevelPtr();
        // Null tells the caller that there is no step to record. Nothing has been changed up to
        // here.
        if (cancel || !level)
            return nullptr;
        // The element as it is now, to be put back whole by the step's undo.
        const AS_DopeSheetId scene = m_target.GetDopeSheet()->GetDopeSheetId();
        const std::vector<DopeSheetLevelId> ids{level->GetLevelId()};
        auto* step = new UT_ComplexCommand;
        // Made before the loop changes the element, while the matching remove command is made
        // after it. The pair therefore brackets the change, and moving either line across the loop
        // would have both made on the same state.
        step->AddCommand(new DC_AddLevelCommand(GetProject(), false, scene, ids));
        // Running start frame of the next drawing. Exposures of 2, 3 and 1 put the drawings at
        // frames 0, 2 and 5 and leave the counter at 6, with no gaps between them.
        int frame = 0;
        for (const BitmapStruct& each : GetBitmapList()) {
            const DopeSheetDrawingId id =
                SheetProject::AddDrawing(level, static_cast<int>(each.bitmap->GetWidth()), frame + 1.0);
            SheetProject::Expose(level, id, static_cast<unsigned>(frame), static_cast<unsigned>(each.exposure));
            frame += each.exposure;
        }
        step->AddCommand(new DC_RemoveLevelCommand(GetProject(), false, scene, ids));
        return step;
    }
    void VectorizeBitmapDrawingObj(GR_BitmapDrawingObj*) override {}

    int runs = 0;
    bool cancel = false;

private:
    AS_CellIterator m_target;
};

class Vectorize : public ::testing::Test, public SoundSheet {
protected:
    // Sets up a scene with an empty vector element in front and a bitmap element behind it, whose
    // three scans cover six frames.
    Vectorize()
    {
        front = AddVector("Front");
        scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
        scene->AddLevel(scan, false);
        order = scene->GetSPCompositionOrder();
        // The scan behind the front element.
        order->ReorderLevel(Index(scan->GetLevelId()), Index(front->GetLevelId()) + 1, true);
        // Each width is different, and FakeVectorizer passes it on as the stroke count, so a
        // vector drawing can be traced to its bitmap.
        const int widths[] = {3, 4, 5};
        const unsigned exposures[] = {2, 3, 1};
        unsigned frame = 0;
        for (int i = 0; i < 3; ++i) {
            const std::string path = env.file("scan" + std::to_string(i) + ".png");
            // These checks are EXPECTs because a fatal gtest assertion contains a return statement
            // that a constructor does not allow.
            EXPECT_TRUE(MakeMagickImage(path, widths[i], 3));
            BM_Bitmap* image = BM_System::GetInstance()->Load(PL_FileSpec(UT_String(path.c_str())), 0, false);
            EXPECT_NE(image, nullptr);
            const DopeSheetDrawingId id = scan->CreateDrawing();
            scan->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(image)));
            Expose(scan, id, frame, exposures[i]);
            frame += exposures[i];
        }
        // Five different values, so a copy that mixes up two axes or leaves one out shows in the
        // checks.
        scan->SetPegStaticScaleEW(1.25);
        scan->SetPegStaticScaleNS(0.5);
        scan->SetElementOffsetEW(3.5);
        scan->SetElementOffsetNS(-2.0);
        scan->SetElementOffsetFB(7.0);
        // Drops what was recorded during set-up, so that a test starts from an empty record.
        spy.Clear();
    }
    int Index(const DopeSheetLevelId& id) const { return order->GetIdxFromLevelId(id); }
    AS_CellIterator OnScan()
    {
        return Cursor(scene, scan, 0);
    }
    UndoRoundTrip Trip()
    {
        // Gives the round trip a way to read the scene's last level id and to set it back. New
        // elements take their ids from this counter.
        return UndoRoundTrip(*project, {{"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                                         [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }}});
    }
    // The run lengths of an element's cells from frame 0.
    static std::vector<int> Runs(AS_DrawingLevelObj* level)
    {
        // Empty cells are skipped, and a cell with the same drawing as the one before lengthens
        // the current run. Cells A A B B B C give 2, 3, 1.
        std::vector<int> runs;
        const auto& cells = level->GetCells();
        for (size_t f = 0; f < cells.size(); ++f) {
            if (cells[f].IsEmpty())
                continue;
            if (f > 0 && cells[f - 1].GetDrawingId() == cells[f].GetDrawingId())
                ++runs.back();
            else
                runs.push_back(1);
        }
        return runs;
    }

    AS_VectorGraphicLevelObj* front = nullptr;
    AS_BitmapLevelObj* scan = nullptr;
    AS_SPCompositionOrder* order = nullptr;
};

TEST_F(Vectorize, ABitmapElementBecomesAVectorElementInFrontWithTheSameTimingScaleAndPosition)
{
    // Stores the whole bitmap element as bytes, to be compared with a second copy at the end. This
    // catches a change in any stored value and not just in those checked by name.
    const QByteArray scanBefore = [&] {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            store.StoreObject(scan);
        }
        return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
    }();
    AS_CellIterator cursor = OnScan();
    FakeVectorizer vectorizer(OnScan(), project.get());
    AS_DrawingLevelObj* made = nullptr;
    const auto trip = Trip().Run([&] {
        DS_VectorizeBmpLevelCmd command(project.get(), true, scene->GetDopeSheetId(), cursor, &vectorizer, UT_String(),
                                        nullptr);
        // A fatal assertion in here leaves only the lambda and not the test, so the checks after
        // the trip still run.
        UT_Command* undo = command.Execute();
        ASSERT_NE(undo, nullptr);
        Undo().AddUndo(undo, UT_String("Bitmap Vectorization Import"));
        SettleAsReloaded(scene->GetLevelPtr(order->GetLevelId(Index(scan->GetLevelId()) - 1)));
    }, Purging(*project, UndoRoundTripHooks{[&] {
        // The element is looked up by its place, one in front of the scan, and not kept from the
        // first run, as a redo may put another object there.
        made = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(order->GetLevelId(Index(scan->GetLevelId()) - 1)));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetLevelType().Get(), AS_DopeSheetLevelType::kVectorDrawing);
        EXPECT_EQ(made->GetLevelName(), UT_String("Drawing"));
        EXPECT_EQ(Runs(made), (std::vector<int>{2, 3, 1}));
        // The scale and offset getters are reached through another base class, hence the second
        // cast from the same object.
        auto* peg = dynamic_cast<AS_PegLevelBase*>(made);
        ASSERT_NE(peg, nullptr);
        EXPECT_DOUBLE_EQ(peg->GetPegStaticScaleEW(), 1.25);
        EXPECT_DOUBLE_EQ(peg->GetPegStaticScaleNS(), 0.5);
        EXPECT_DOUBLE_EQ(peg->GetOffsetEW(), 3.5);
        EXPECT_DOUBLE_EQ(peg->GetOffsetNS(), -2.0);
        EXPECT_DOUBLE_EQ(peg->GetOffsetFB(), 7.0);
        EXPECT_LT(Index(made->GetLevelId()), Index(scan->GetLevelId())) << "in front of the bitmap element";
        EXPECT_EQ(Runs(scan), (std::vector<int>{2, 3, 1})) << "the bitmap element untouched";
    }, nullptr, nullptr}));
    EXPECT_TRUE(trip.recorded);
    // Still 1 after the whole round trip, so undo and redo replay the recorded step and do not
    // vectorise again.
    EXPECT_EQ(vectorizer.runs, 1);
    ASSERT_EQ(vectorizer.GetBitmapList().size(), 3u);
    EXPECT_EQ(vectorizer.GetThreshold(), BM_BmpVectorizeBase::kTextureThreshold);
    DB_MemFile file;
    {
        // Uses the same store settings as the first copy, as the bytes could otherwise differ
        // without any change to the element.
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreObject(scan);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size())), scanBefore);
}

TEST_F(Vectorize, AnEmptyNameGivesDrawingThenDrawingTwo)
{
    for (const char* expected : {"Drawing", "Drawing 2"}) {
        AS_CellIterator cursor = OnScan();
        FakeVectorizer vectorizer(OnScan(), project.get());
        DS_VectorizeBmpLevelCmd command(project.get(), true, scene->GetDopeSheetId(), cursor, &vectorizer,
                                        UT_String(), nullptr);
        // The step is destroyed at the end of each turn without being undone, so the first element
        // stays in the scene. The second turn then finds "Drawing" taken and gets "Drawing 2".
        std::unique_ptr<UT_Command> undo(command.Execute());
        ASSERT_NE(undo, nullptr);
        // Each new element is placed directly in front of the scan, so this index finds the newest
        // one.
        AS_DopeSheetLevelObj* made = scene->GetLevelPtr(order->GetLevelId(Index(scan->GetLevelId()) - 1));
        EXPECT_EQ(made->GetLevelName(), UT_String(expected));
    }
}

TEST_F(Vectorize, WithoutBitmapsNothingHappensAndACancelledRunKeepsTheElementInTheStep)
{
    // The iterator on a vector element: no bitmap, no change.
    AS_CellIterator onFront = Cursor(scene, front, 0);
    // The vectoriser is made on an element without bitmaps and serves both commands, as neither
    // may change anything with it.
    FakeVectorizer none(onFront, project.get());
    const QByteArray before = Stored();
    DS_VectorizeBmpLevelCmd level(project.get(), true, scene->GetDopeSheetId(), onFront, &none, UT_String("V"),
                                  nullptr);
    EXPECT_EQ(level.Execute(), nullptr);
    // Says outright that the null result means no change. The comparison of the stored bytes below
    // confirms it for both commands together.
    EXPECT_TRUE(level.ChangedNothing());
    DS_VectorizeBmpCmd plain(project.get(), true, scene->GetDopeSheetId(), onFront, &none, nullptr);
    EXPECT_EQ(plain.Execute(), nullptr);
    EXPECT_TRUE(plain.ChangedNothing());
    EXPECT_EQ(Stored(), before);

    // Cancelled at the start: the new element and its values stay in the step.
    AS_CellIterator cursor = OnScan();
    FakeVectorizer cancelled(OnScan(), project.get());
    // The double now returns no step of its own. The command must still return one, because by
    // then it has added the new element, and without a step that could not be undone.
    cancelled.cancel = true;
    Trip().Run([&] {
        DS_VectorizeBmpLevelCmd command(project.get(), true, scene->GetDopeSheetId(), cursor, &cancelled,
                                        UT_String("Ink"), nullptr);
        UT_Command* undo = command.Execute();
        ASSERT_NE(undo, nullptr);
        Undo().AddUndo(undo, UT_String("Bitmap Vectorization Import"));
        SettleAsReloaded(scene->GetLevelPtr(order->GetLevelId(Index(scan->GetLevelId()) - 1)));
    }, Purging(*project, UndoRoundTripHooks{[&] {
        AS_DopeSheetLevelObj* made = scene->GetLevelPtr(order->GetLevelId(Index(scan->GetLevelId()) - 1));
        EXPECT_EQ(made->GetLevelName(), UT_String("Ink"));
    }, nullptr, nullptr}));
}

TEST_F(Vectorize, TheHeldBitmapsGoIntoTheElementTheVectoriserWasMadeOn)
{
    SettleAsReloaded(front);
    AS_CellIterator onFront = Cursor(scene, front, 0);
    FakeVectorizer vectorizer(onFront, project.get());
    // The vectoriser was made on the front element, which has no bitmaps, and now gets those of
    // the scan. Source and target are thus different elements, and the drawings must go to the
    // target.
    vectorizer.AddSelection(BM_CellIteratorVectorizeCells(OnScan()));
    ASSERT_TRUE(vectorizer.HasBitmap());
    Trip().Run([&] {
        // Unlike the level command, this one takes no name and makes no new element, so the runs
        // of 2, 3 and 1 are expected in the front element itself.
        DS_VectorizeBmpCmd command(project.get(), true, scene->GetDopeSheetId(), onFront, &vectorizer, nullptr);
        UT_Command* undo = command.Execute();
        ASSERT_NE(undo, nullptr);
        Undo().AddUndo(undo, UT_String("Bitmap Vectorization Import"));
    }, UndoRoundTripHooks{[&] { EXPECT_EQ(Runs(front), (std::vector<int>{2, 3, 1})); }, nullptr, nullptr});
}

} // namespace
