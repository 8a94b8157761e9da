/*
 * Exercises a timeline level that plays media as a list of runs, each holding a start, an
 * exclusive stop, a link offset into the media and a media object. The fixture builds one level
 * and three library media, and most tests write runs as plain tuples with Set, call one operation
 * and compare the resulting list through Runs. Payload and record tests push the same runs through
 * a store and read them back in the order they were written. The media are raw pointers obtained
 * from a manager that can release them, so a test that causes a release has to stop using the old
 * pointer or fetch a new one.
 */
#include "DragTestSupport.h"
#include "MediaTestSupport.h"
#include "MotionFakes.h"
#include "SoundTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaName.h"
#include "document/project/CAnimationSetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace media_test;

namespace {

// start, stop (exclusive), link offset, media index
using Seg = std::tuple<unsigned, unsigned, unsigned, int>;

// Index 0, 1 and 2 of media stand for walk-20, run-30 and jump-6 in every tuple. The number ending
// a name is the media's length in frames, which the tests count on: walk-20 gives 20 labels.
class MediaLink : public ::testing::Test {
protected:
    MediaLink()
    {
        CAnimationSetObj::SetOpenProject(&project);
        manager = AS_MediaManager::GetInstance();
        for (const char* name : {"walk-20", "run-30", "jump-6"})
            media.push_back(manager->FindOrAddTemplate(*library.Add(name)));
        level.reset(AS_MediaLinkLevelObj::BuildLevel(UT_String("Clips"), DopeSheetLevelId(7)));
        level->SetMediaManager(manager);
    }
    ~MediaLink() override
    {
        // The level goes while the project is still open, since it holds the manager and media
        // pointers. Clearing the open project afterwards keeps the global pointer from outliving
        // the member it points to.
        level.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    // Replaces the whole run list of the given level. The last tuple field indexes media
    // unchecked, so the -1 that Runs can return must not be fed back in here.
    void Set(AS_MediaLinkLevelObj& l, const std::vector<Seg>& runs)
    {
        std::vector<AS_MediaSequence> seqs;
        for (const auto& [start, stop, link, m] : runs)
            seqs.emplace_back(media[static_cast<size_t>(m)], static_cast<int>(start), static_cast<int>(stop), link);
        l.SetSequences(seqs);
    }
    void Set(const std::vector<Seg>& runs) { Set(*level, runs); }

    // Turns runs back into tuples by looking each media pointer up in the fixture's list. A media
    // that is not in that list gives -1, which the library drop test relies on for its extra clip.
    std::vector<Seg> Runs(const AS_MediaLinkLevelObj& l) const
    {
        std::vector<Seg> out;
        for (const AS_MediaSequence& s : l.GetSequences()) {
            int index = -1;
            for (size_t i = 0; i < media.size(); ++i)
                if (media[i] == s.GetMediaObj())
                    index = static_cast<int>(i);
            out.emplace_back(s.GetStartFrame(), s.GetStopFrame(), s.GetLinkOffset(), index);
        }
        return out;
    }
    std::vector<Seg> Runs() const { return Runs(*level); }

    // Builds a drop mode in which one flag switches all six peg functions together. By default a
    // delete closes the gap and the pegs stay out of it.
    static DD_DropMode Mode(int write, int read = DD_DropMode::kRemove, bool pegs = false)
    {
        DD_DropMode mode;
        mode.SetWriteMode(write);
        mode.SetReadMode(read);
        mode.SetVelocity(pegs);
        mode.SetMotion(pegs);
        mode.SetScaling(pegs);
        mode.SetRotation(pegs);
        mode.SetSkew(pegs);
        mode.SetPivotPath(pegs);
        return mode;
    }

    // Members are destroyed in reverse order, so both fakes outlive the project, the library and
    // the level declared below them.
    FakePegFactory pegs;
    FakeTemplateDrop drop;
    Library library{"Local"};
    CAnimationSetObj project;
    AS_MediaManager* manager = nullptr;
    // Not owned. An entry dangles once the manager lets its media go.
    std::vector<AS_MediaObj*> media;
    std::unique_ptr<AS_MediaLinkLevelObj> level;
};

TEST_F(MediaLink, AnElementWithoutRunsHasNoFrames)
{
    EXPECT_EQ(level->FirstFrame(), 0);
    // A level with a single cell on frame 0 would also report last frame 0, so only a range of 0
    // tells that there are no runs.
    EXPECT_EQ(level->LastFrame(), 0);
    EXPECT_EQ(level->Range(), 0);
    EXPECT_TRUE(level->IsEmpty(0, 100));
    EXPECT_EQ(level->GetLevelType(), AS_DopeSheetLevelType::kMediaLink);
    EXPECT_EQ(level->GetSubDir().utf8(), "Sound");
    EXPECT_EQ(level->GetExtension().utf8(), "med");
    EXPECT_NE(level->GetCommon(), nullptr);
    EXPECT_EQ(level->GetCommonLevelId().GetId(), 7);
    EXPECT_FALSE(level->CanCreateDrawing());
    EXPECT_EQ(level->CreateDrawing().GetId(), -1);
}

TEST_F(MediaLink, TheCellColumnNamesTheRunOrTheNextRun)
{
    Set({{2, 5, 0, 0}, {7, 9, 3, 1}});
    // One entry per frame up to the last stop, holding a run index. Frames 0-1 lie before run 0
    // and name it, frames 5-6 lie in the gap and already name run 1.
    const std::vector<int32_t> column = {0, 0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(level->GetCellCol(), column);
    EXPECT_EQ(level->FirstFrame(), 2);
    // The last frame is inclusive, one less than the stop of 9, and the range is 8 - 2 + 1 = 7.
    EXPECT_EQ(level->LastFrame(), 8);
    EXPECT_EQ(level->Range(), 7);
    EXPECT_EQ(level->GetMediaSequenceUnderSeq(0, 1), nullptr);
    EXPECT_EQ(level->GetMediaSequenceUnderSeq(0, 3), &level->GetSequences()[0]);
    // Both bounds are inclusive: 5 to 6 is just the gap, while 5 to 7 touches the first frame of
    // the second run.
    EXPECT_TRUE(level->IsEmpty(5, 6));
    EXPECT_FALSE(level->IsEmpty(5, 7));
    int m = 0;
    ASSERT_TRUE(level->GetCellFrameSequence(8, m));
    // Media frames are counted from 1 here: frame 8 is the second cell of a run with link offset
    // 3, so 8 - 7 + 3 + 1 = 5.
    EXPECT_EQ(m, 5);
    EXPECT_FALSE(level->GetCellFrameSequence(6, m));
    // The whole list moves by the distance of the first run, here -2, and link offsets stay as
    // they are.
    level->SetFirstFrame(0);
    EXPECT_EQ(Runs(), (std::vector<Seg>{{0, 3, 0, 0}, {5, 7, 3, 1}}));
}

TEST_F(MediaLink, HeldFramesAreOneExposureAndRunningFramesOneEach)
{
    // Frames 5-7 hold media frame 3; frame 8 runs on with 4.
    Set({{2, 5, 0, 0}, {5, 6, 3, 0}, {6, 7, 3, 0}, {7, 8, 3, 0}, {8, 10, 4, 0}});
    // The frame is passed by reference and rewound to the start of the hold, so asking on 5, 6 or
    // 7 gives 5 and the full exposure. The loop works on a copy for that reason.
    for (int f : {5, 6, 7}) {
        int frame = f;
        EXPECT_EQ(level->GetCurrentExposure(frame), 3) << f;
        EXPECT_EQ(frame, 5) << f;
    }
    int frame = 8;
    EXPECT_EQ(level->GetCurrentExposure(frame), 1);
    EXPECT_EQ(frame, 8);
    frame = 0; // a gap: the distance to the next run
    EXPECT_EQ(level->GetCurrentExposure(frame), 2);
    EXPECT_EQ(frame, 0);
    // Past the last run there is no next run to measure to, so the exposure falls back to 1 and
    // the frame is left alone.
    frame = 40;
    EXPECT_EQ(level->GetCurrentExposure(frame), 1);
    EXPECT_EQ(frame, 40);
    std::vector<int> timing;
    level->GetRangeTiming(0, 100, timing);
    // The leading gap counts as 2, frames 2 to 4 as 1 each, the hold on 5-7 as 3 and frames 8 and
    // 9 as 1 each. Nothing is added for the empty frames after 9.
    EXPECT_EQ(timing, (std::vector<int>{2, 1, 1, 1, 3, 1, 1}));
    timing.clear();
    level->GetRangeTiming(6, 8, timing); // starts inside the hold
    // The hold is reported with its full 3 although just frames 6 and 7 are in the range, and the
    // end frame 8 is included.
    EXPECT_EQ(timing, (std::vector<int>{3, 1}));
}

TEST_F(MediaLink, CellNamesGiveTheMediaNameThenItsFrames)
{
    Set({{0, 10, 0, 0}, {10, 12, 0, 1}, {14, 16, 4, 0}});
    UT_String text;
    EXPECT_TRUE(level->GetCellName(0, text));
    EXPECT_EQ(text.utf8(), "walk-20");
    EXPECT_TRUE(level->GetCellName(4, text));
    // Only the cell that starts a media shows its name. Later cells show the media frame counted
    // from 1, so frame 4 of an unshifted run reads 5.
    EXPECT_EQ(text.utf8(), "| 5");
    EXPECT_TRUE(level->GetCellName(10, text));
    // Frame 10 follows directly on frame 9, but the media changes, so the name is shown again.
    EXPECT_EQ(text.utf8(), "run-30");
    EXPECT_FALSE(level->GetCellName(12, text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(level->GetCellName(14, text)); // after a gap: the name again
    EXPECT_EQ(text.utf8(), "walk-20");

    AS_MediaName name;
    // This overload fills in the name and the label even in the middle of a run, where the text
    // version gives only the frame number.
    level->GetCellName(3u, name);
    EXPECT_EQ(name.GetName().utf8(), "walk-20");
    ASSERT_EQ(name.GetLabels().size(), 1u);
    EXPECT_EQ(name.GetLabel(0).utf8(), "4");
    EXPECT_EQ(name.GetMedia().get(), nullptr);

    const UT_String note = level->GetMediaAnnotation(11);
    EXPECT_NE(note.utf8().find("run-30"), std::string::npos);
    EXPECT_NE(note.utf8().find("Local/run-30"), std::string::npos);
    EXPECT_NE(note.utf8().find("0 (not loaded)"), std::string::npos);
    EXPECT_TRUE(level->GetMediaAnnotation(13).empty());

    std::vector<AS_MediaName> names;
    level->GetNameCol(names);
    // walk-20 is listed once although two runs play it, and jump-6 is absent because no run does.
    // The labels cover the whole media, not just the frames in use.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].GetName().utf8(), "walk-20");
    EXPECT_EQ(names[0].GetLabels().size(), 20u);
    EXPECT_EQ(names[0].GetLabel(19).utf8(), "20");
    EXPECT_EQ(names[1].GetLabels().size(), 30u);

    // Naming cells holds one media frame over them.
    level->SetCellName(names[1], 7, 20u, 3u);
    // Label index 7 becomes the link offset, and the three cells from 20 on become one-frame runs
    // with that same offset. The last of them is 22-23, and together they read as one exposure
    // starting at 20.
    EXPECT_EQ(Runs().back(), Seg(22, 23, 7, 1));
    int frame = 21;
    EXPECT_EQ(level->GetCurrentExposure(frame), 3);
    EXPECT_EQ(frame, 20);
}

TEST_F(MediaLink, DeletingCellsFollowsTheSixRules)
{
    // The worked example: frames 10-14 out of a run on 5-19.
    Set({{5, 20, 0, 0}});
    level->DeleteCells(10, 5, Mode(DD_DropMode::kOverwrite, DD_DropMode::kRemove));
    // The run splits at 10, and its tail resumes at media offset 15 - 5 = 10. Removing moves that
    // tail from 15 down to 10.
    EXPECT_EQ(Runs(), (std::vector<Seg>{{5, 10, 0, 0}, {10, 15, 10, 0}}));
    Set({{5, 20, 0, 0}});
    level->DeleteCells(10, 5, Mode(DD_DropMode::kOverwrite, DD_DropMode::kEmpty));
    // Emptying makes the same split but leaves frames 10-14 as a gap, so the tail stays on 15-20.
    EXPECT_EQ(Runs(), (std::vector<Seg>{{5, 10, 0, 0}, {15, 20, 10, 0}}));

    // Rules 2 to 6 over frames 6..15: cut, untouched, removed, trimmed, moved.
    struct Case {
        int read;
        std::vector<Seg> expected;
    };
    const std::vector<Case> cases = {
        {DD_DropMode::kRemove, {{0, 4, 0, 0}, {4, 6, 0, 0}, {6, 8, 2, 1}, {10, 12, 0, 1}}},
        {DD_DropMode::kEmpty, {{0, 4, 0, 0}, {4, 6, 0, 0}, {16, 18, 2, 1}, {20, 22, 0, 1}}},
    };
    for (const Case& c : cases) {
        // Deleting ten frames from 6 cuts 4-8 to 4-6, drops 8-12, and trims 14-18 to 16-18 with
        // link offset 2. With kRemove the trimmed run then moves to 6-8 and 20-22 moves to 10-12;
        // with kEmpty both keep their frames.
        Set({{0, 4, 0, 0}, {4, 8, 0, 0}, {8, 12, 0, 2}, {14, 18, 0, 1}, {20, 22, 0, 1}});
        // Still three, although the runs set earlier played walk-20 alone. Neither Set nor those
        // deletes release media that merely have no run.
        ASSERT_EQ(manager->GetMediaCount(), 3u);
        level->DeleteCells(6, 10, Mode(DD_DropMode::kOverwrite, c.read));
        EXPECT_EQ(Runs(), c.expected) << c.read;
        // The removed run's media was used by nothing else: released.
        EXPECT_EQ(manager->GetMediaCount(), 2u);
        EXPECT_EQ(manager->Find(AS_DopeSheetId(2147483645)), nullptr);
        // The old pointer went stale with the release, so the next case needs a newly created
        // media in this slot.
        media[2] = manager->FindOrAddTemplate(*library.Add("jump-6"));
    }
}

TEST_F(MediaLink, InsertingAndMovingSplitsTheRunUnderTheFrame)
{
    Set({{0, 10, 0, 0}, {12, 14, 0, 1}});
    level->CreateCells(4, true, 3);
    // The run is cut at frame 4, and its tail moves by 3 to 7-13 while still starting at media
    // offset 4. The run behind it moves by the same 3.
    EXPECT_EQ(Runs(), (std::vector<Seg>{{0, 4, 0, 0}, {7, 13, 4, 0}, {15, 17, 0, 1}}));
    level->CreateCells(0, false, 5); // no shift: nothing changes
    EXPECT_EQ(Runs().size(), 3u);
    // Extending restarts the media and runs it whole, up to the next run.
    EXPECT_TRUE(level->ExtendSequenceUnderSeq(7, 0));
    // Twenty frames from 7 would reach 27, but the run on 15 stops the extension there. The link
    // offset goes from 4 back to 0.
    EXPECT_EQ(Runs(), (std::vector<Seg>{{0, 4, 0, 0}, {7, 15, 0, 0}, {15, 17, 0, 1}}));
    // The run already has its full extent, so a second call has nothing to change and says so.
    EXPECT_FALSE(level->ExtendSequenceUnderSeq(7, 0));
}

TEST_F(MediaLink, RetimingHoldsEachExposure)
{
    Set({{0, 3, 0, 0}});
    int first = 0, end = 0;
    // Three cells held for 2 frames each need 6, so the reported range is 0 to an exclusive 6.
    level->SetTiming(0, 3, 2, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 6);
    // Each media frame is shown twice (runs that keep running merge).
    std::vector<int> shown;
    // Reads cell by cell instead of comparing runs. Frames 1 and 2 show media frames 1 and 2,
    // which is ordinary running and may therefore sit in one run.
    for (int f = 0; f < 6; ++f) {
        int m = 0;
        EXPECT_TRUE(level->GetCellFrameSequence(f, m));
        shown.push_back(m);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    std::vector<int> timing;
    level->GetRangeTiming(0, 10, timing);
    EXPECT_EQ(timing, (std::vector<int>{2, 2, 2}));
    // Frame 50 lies past every run, so nothing is retimed and both outputs become -1.
    level->SetTiming(50, 1, 2, first, end);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(end, -1);
}

TEST_F(MediaLink, ARangePayloadStoresRunsRelativeToItsFirstFrame)
{
    Set({{5, 20, 0, 0}});
    DB_RegisterObjList shared;
    std::unique_ptr<CPersistentObjBase> object(
        level->CreateSequence(8, 5, shared, DD_DragMode(false), AS_DopeSheetId(1), nullptr));
    auto* payload = dynamic_cast<DD_DragDataStore*>(object.get());
    ASSERT_NE(payload, nullptr);
    CPersistentStore& store = *payload->GetStore();
    // Reading starts from the front and must follow the written order: the run count, then for
    // each run the media body, start, stop and link offset.
    store.Rewind();
    int32_t count = 0;
    store >> count;
    ASSERT_EQ(count, 1);
    AS_MediaObj body;
    body.Load(store);
    EXPECT_EQ(body.GetGuid(), media[0]->GetGuid());
    EXPECT_EQ(body.GetDopeSheetId(), media[0]->GetDopeSheetId());
    // Preset to a value none of the three should end up with, so a read that leaves them untouched
    // shows.
    uint32_t start = 9, stop = 9, link = 9;
    store >> start >> stop >> link;
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(stop, 5u);
    // The payload begins at frame 8, three frames into a run that starts at 5, so its own frames
    // are 0-5 and its link offset is 3.
    EXPECT_EQ(link, 3u);
    auto* offset = dynamic_cast<DD_DragOffset*>(payload->GetOffset());
    ASSERT_NE(offset, nullptr);
    // The offset is the negated first frame, which lets a drop work out how far the cells have
    // travelled.
    EXPECT_EQ(offset->GetStartOffset(), -8);
    std::unique_ptr<CPersistentObjBase> undo(
        level->CreateSequence(8, 5, shared, DD_DragMode(true), AS_DopeSheetId(1), nullptr));
    // An undo payload carries a marker in place of the distance. Asking to keep the offset, as
    // below, brings back -8 even in undo mode.
    EXPECT_EQ(dynamic_cast<DD_DragOffset*>(static_cast<DD_DragDataStore*>(undo.get())->GetOffset())->GetStartOffset(),
              AS_PegLevelBase::UNDO_COMMAND_OFFSET);
    DD_DragMode keep(true);
    keep.SetKeepOffset(true);
    std::unique_ptr<CPersistentObjBase> kept(level->CreateSequence(8, 5, shared, keep, AS_DopeSheetId(1), nullptr));
    EXPECT_EQ(dynamic_cast<DD_DragOffset*>(static_cast<DD_DragDataStore*>(kept.get())->GetOffset())->GetStartOffset(), -8);
}

TEST_F(MediaLink, APayloadDropsIntoAnotherElementByWriteMode)
{
    Set({{5, 20, 0, 0}, {20, 22, 0, 1}});
    DB_RegisterObjList shared;
    // Fourteen frames from 8 take in part of both runs: relative 0-12 with link offset 3, and
    // 12-14 with link offset 0.
    std::unique_ptr<CPersistentObjBase> payload(
        level->CreateSequence(8, 14, shared, DD_DragMode(false), AS_DopeSheetId(1), nullptr));
    std::unique_ptr<AS_MediaLinkLevelObj> target(AS_MediaLinkLevelObj::BuildLevel(UT_String("T"), DopeSheetLevelId(9)));
    target->SetMediaManager(manager);
    DD_SharedCellsBankList banks;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    // Drops the same payload again on each call, so reading it must not use it up. Each drop gets
    // its own registration table, which keeps one from affecting the next.
    auto dropAt = [&](long from, const DD_DropMode& mode) {
        DB_RegisterObjList table;
        return target->DropSequence(from, 14, *payload, mode, banks, table, false, AS_DopeSheetId(1), order,
                                    &project, nullptr, warnings);
    };
    Set(*target, {{0, 40, 0, 2}});
    // This write mode is refused, and the target keeps its single run.
    EXPECT_FALSE(dropAt(3, Mode(DD_DropMode::kKeepExposure)));
    EXPECT_EQ(Runs(*target).size(), 1u);
    ASSERT_TRUE(dropAt(3, Mode(DD_DropMode::kInsert)));
    // The target splits at 3, the payload fills 3-17, and the remaining 37 frames move by 14 to
    // 17-54, still starting at media offset 3.
    EXPECT_EQ(Runs(*target), (std::vector<Seg>{{0, 3, 0, 2}, {3, 15, 3, 0}, {15, 17, 0, 1}, {17, 54, 3, 2}}));
    Set(*target, {{0, 40, 0, 2}});
    ASSERT_TRUE(dropAt(3, Mode(DD_DropMode::kOverwrite)));
    // Overwriting moves nothing: the covered frames 3-16 are lost, and the tail stays on 17-40
    // with link offset 17.
    EXPECT_EQ(Runs(*target), (std::vector<Seg>{{0, 3, 0, 2}, {3, 15, 3, 0}, {15, 17, 0, 1}, {17, 40, 17, 2}}));
    // The media came back as the manager's objects.
    EXPECT_EQ(manager->GetMediaCount(), 3u);
    // Without a manager nothing is read.
    target->SetMediaManager(nullptr);
    EXPECT_FALSE(dropAt(0, Mode(DD_DropMode::kOverwrite)));
    DD_DragOffset notAPayload(0);
    DB_RegisterObjList table;
    EXPECT_FALSE(target->DropSequence(0, 1, notAPayload, Mode(DD_DropMode::kOverwrite), banks, table, false,
                                      AS_DopeSheetId(1), order, &project, nullptr, warnings));
}

TEST_F(MediaLink, APayloadWithPegFunctionsRestoresOrMovesThePeg)
{
    Set({{0, 4, 0, 0}});
    // Set before the payload is made, so the payload carries start frame 6.
    level->SetStartFrame(6);
    DB_RegisterObjList shared;
    std::unique_ptr<CPersistentObjBase> payload(
        level->CreateSequence(0, 4, shared, DD_DragMode(false), AS_DopeSheetId(1), nullptr));
    auto* peg = dynamic_cast<FakeCommonPeg*>(level->GetCommonPegLevel());
    ASSERT_NE(peg, nullptr);
    DD_SharedCellsBankList banks;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    // Shared by the next two drops on purpose. The first registers the peg in it, and that entry
    // is how the second finds the peg already handled.
    DB_RegisterObjList table;
    ASSERT_TRUE(level->DropSequence(10, 4, *payload, Mode(DD_DropMode::kInsert, 0, true), banks, table, false,
                                    AS_DopeSheetId(1), order, &project, nullptr, warnings));
    EXPECT_TRUE(table.IsRegistered(peg));
    level->SetStartFrame(0);
    // A second run of the same drop moves no functions again: the start
    // frame is the payload's.
    ASSERT_TRUE(level->DropSequence(20, 4, *payload, Mode(DD_DropMode::kInsert, 0, true), banks, table, false,
                                    AS_DopeSheetId(1), order, &project, nullptr, warnings));
    EXPECT_EQ(level->GetStartFrame(), 6);
    // An undo payload brings back the saved peg values.
    level->SavedPegValues().alternateStartFrame = 3;
    std::unique_ptr<CPersistentObjBase> undo(
        level->CreateSequence(0, 4, shared, DD_DragMode(true), AS_DopeSheetId(1), nullptr));
    DB_RegisterObjList other;
    ASSERT_TRUE(level->DropSequence(0, 4, *undo, Mode(DD_DropMode::kInsert, 0, true), banks, other, false,
                                    AS_DopeSheetId(1), order, &project, nullptr, warnings));
    // The live start frame is 6 at this point, so 3 can come only from the saved peg values. The
    // undo drop also leaves the peg unregistered.
    EXPECT_EQ(level->GetStartFrame(), 3);
    EXPECT_FALSE(other.IsRegistered(peg));
}

TEST_F(MediaLink, ALibraryMediaDropRespectsOccupiedFrames)
{
    TB_TemplateNode* clip = library.Add("clip-8");
    Set({{10, 14, 0, 0}});
    // Starts at a value no drop produces, so the 0 below proves that the length is written even
    // when nothing is placed.
    unsigned length = 99;
    // Write mode 2 onto an occupied frame drops nothing.
    EXPECT_TRUE(level->DropMedia(*clip, 11, Mode(DD_DropMode::kOverwrite), length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Runs().size(), 1u);
    // Onto a free frame the run stops where the next run starts.
    EXPECT_TRUE(level->DropMedia(*clip, 5, Mode(DD_DropMode::kOverwrite), length));
    // The clip is 8 frames long and would run to 13, but the run on 10 cuts it to 5.
    EXPECT_EQ(length, 5u);
    // The clip is not one of the fixture's media, hence -1. The next check compares its pointer
    // with the manager's object instead.
    EXPECT_EQ(Runs()[0], Seg(5, 10, 0, -1));
    EXPECT_EQ(level->GetSequences()[0].GetMediaObj(), manager->Find(clip->GetId()));
    // Inserting moves what follows by the media's length.
    EXPECT_TRUE(level->DropMedia(*clip, 0, Mode(DD_DropMode::kInsert), length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(Runs().back(), Seg(18, 22, 0, 0));
    EXPECT_FALSE(level->DropMedia(*clip, 40, Mode(DD_DropMode::kKeepExposure), length));
    // Frame 40 is free and the mode is one that placed the clip above, so the refusal comes from
    // the template itself.
    EXPECT_FALSE(level->DropMedia(*library.Add("broken"), 40, Mode(DD_DropMode::kOverwrite), length));
    level->SetMediaManager(nullptr);
    EXPECT_FALSE(level->DropMedia(*clip, 40, Mode(DD_DropMode::kOverwrite), length));
}

TEST_F(MediaLink, TheElementRecordRoundTripsAndRejoinsTheManagersMedia)
{
    // The last two runs repeat link offset 7, so a hold goes through the record as well.
    Set({{0, 5, 2, 0}, {5, 6, 7, 1}, {6, 7, 7, 1}});
    level->SetAnnotation(UT_String("note"));
    DB_MemFile file;
    {
        // The scope ends the writing store before the file is reset and read. The reader below
        // must set the same file version.
        CPersistentStore store(&file, true);
        store.SetFileVersion(64);
        store.StoreObject(level.get());
    }
    // The manager forgets one media: reading the run hands it back.
    UT_Id lostGuid = media[1]->GetGuid();
    // Dropping the runs alone does not release run-30. It only leaves the media unused, and
    // Cleanup then lets it go.
    std::vector<AS_MediaSequence> keep = {level->GetSequences()[0]};
    level->SetSequences(keep);
    manager->Cleanup();
    ASSERT_EQ(manager->Find(lostGuid), nullptr);

    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(64);
    std::unique_ptr<AS_MediaLinkLevelObj> back(store.LoadDynamicAs<AS_MediaLinkLevelObj>());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLevelName().utf8(), "Clips");
    EXPECT_EQ(back->GetAnnotation().utf8(), "note");
    ASSERT_EQ(back->GetSequences().size(), 3u);
    EXPECT_EQ(back->GetSequences()[0].GetMediaObj(), media[0]); // the manager's object
    AS_MediaObj* recovered = manager->Find(lostGuid);
    ASSERT_NE(recovered, nullptr);
    // Both runs of the forgotten media must share one recovered object, not get one each.
    EXPECT_EQ(back->GetSequences()[1].GetMediaObj(), recovered);
    EXPECT_EQ(back->GetSequences()[2].GetMediaObj(), recovered);
    EXPECT_EQ(back->GetCellCol().size(), 7u);
}

TEST_F(MediaLink, RunsReadAfterTheirMediaListJoinThatListWhateverProjectIsOpen)
{
    Set({{0, 5, 0, 0}});
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(64);
        // The list goes in before the level, and the reader has to load them in that order from
        // one store, because the runs look for the media list read ahead of them.
        manager->Store(store);
        store.StoreObject(level.get());
    }
    const size_t before = manager->GetMediaCount();
    // Declared before the level that is read back, so it is destroyed after it and the level's
    // media pointers stay valid.
    AS_MediaManager other;
    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(64);
    other.Load(store);
    std::unique_ptr<AS_MediaLinkLevelObj> back(store.LoadDynamicAs<AS_MediaLinkLevelObj>());
    ASSERT_NE(back, nullptr);
    // One of the three media arrives, the one that a run plays.
    ASSERT_EQ(other.GetMediaCount(), 1u);
    EXPECT_EQ(back->GetSequences()[0].GetMediaObj(), other.Begin()->get());
    EXPECT_EQ(manager->GetMediaCount(), before);
}

TEST_F(MediaLink, DamagedRunsAreRefused)
{
    // The first record stops at 3 before it starts at 5. The second has a valid range, so its
    // refusal comes from what follows the link offset.
    const std::vector<dd_test::Bytes> damaged = {
        dd_test::Write(64, [](CPersistentStore& s) { s << uint32_t(5) << uint32_t(3) << uint32_t(0) << short(2); }),
        dd_test::Write(64, [](CPersistentStore& s) { s << uint32_t(0) << uint32_t(3) << uint32_t(0) << short(1) << uint16_t(75) << int32_t(1); }),
    };
    for (const dd_test::Bytes& bytes : damaged) {
        AS_MediaSequence run;
        EXPECT_THROW(dd_test::Read(64, bytes, [&](CPersistentStore& s) { run.Load(s); }), DB_Exception);
    }
}

TEST_F(MediaLink, ClonesShareTheCommonPartAndDuplicatesGetTheirOwn)
{
    Set({{0, 5, 0, 0}});
    std::unique_ptr<AS_ClonableLevel> clone(level->Clone(DopeSheetLevelId(8), true));
    auto* c = dynamic_cast<AS_MediaLinkLevelObj*>(clone.get());
    ASSERT_NE(c, nullptr);
    // A clone points to the very same common object, so a change made there shows in both levels.
    // The runs and the manager come along too.
    EXPECT_EQ(c->GetCommon(), level->GetCommon());
    EXPECT_EQ(Runs(*c), Runs());
    EXPECT_EQ(c->GetMediaManager(), manager);
    std::unique_ptr<AS_ClonableLevel> dup(level->Duplicate(UT_String("Other"), DopeSheetLevelId(9), false));
    auto* d = dynamic_cast<AS_MediaLinkLevelObj*>(dup.get());
    ASSERT_NE(d, nullptr);
    // The duplicate has a common part of its own, numbered after the level id passed in, and
    // starts without runs.
    EXPECT_NE(d->GetCommon(), level->GetCommon());
    EXPECT_EQ(d->GetLevelName().utf8(), "Other");
    EXPECT_EQ(d->GetCommonLevelId().GetId(), 9);
    EXPECT_TRUE(d->GetSequences().empty());
    level->PurgeForDelete();
    EXPECT_TRUE(level->GetSequences().empty());
}

} // namespace

namespace {

// A media scene with a picture element of 10 frames and a sound element
// whose one cell plays on frames 2..5.
class SoundSceneDrop : public FakeTemplateDrop {
public:
    explicit SoundSceneDrop(SoundEnvironment& env) : m_env(env) {}
    bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                 CAnimationSetObj* project, DD_DragFileDescriptor* d, const DD_DropMode& mode, int g,
                                 int i, int f, bool after) override
    {
        // The base call comes first because it sets up the scene with its picture element, and the
        // sound element is then added to it.
        FakeTemplateDrop::DropTemplateToDopeSheet(node, scene, order, project, d, mode, g, i, f, after);
        const std::string bytes = MakeToneWav(8000, 1, 1.0);
        UT_SharedPtr<SE_SoundData> sound = m_env.manager().CreateWithPtr(
            UT_String("talk.wav"), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        auto* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), DopeSheetLevelId(2));
        SE_SoundBufferDesc desc;
        desc.m_startFrame = 2;
        // The stop is exclusive: frames 2 to 5 are four frames, matching the 4/24 second taken
        // from a one second tone.
        desc.m_stopFrame = 6;
        desc.m_inTime = 0;
        desc.m_outTime = 4.0f / 24.0f;
        voice->Import(sound, desc);
        // Read at the time of the drop, so changing the flag affects media loaded later and not
        // scenes that already exist.
        voice->SetEnabled(enabled);
        scene.AddLevel(voice, false);
        return true;
    }
    bool enabled = true;

private:
    SoundEnvironment& m_env;
};

TEST_F(MediaLink, SoundsOfThePlayedMediaAreCollectedWithTheRunsOffsets)
{
    SoundEnvironment env;
    SoundSceneDrop sounds(env);
    AS_MediaObj* talk = manager->FindOrAddTemplate(*library.Add("talk-10"));
    // The second run enters the media at offset 4, after the sound has begun on media frame 2, so
    // it has to start partway into the sound.
    level->SetSequences({AS_MediaSequence(talk, 10, 20, 0), AS_MediaSequence(talk, 30, 35, 4)});
    AS_SoundCol col;
    // Sounds come from loaded media only.
    level->CollectSound(col, true, 100);
    EXPECT_TRUE(col.empty());
    ASSERT_TRUE(talk->Load());
    level->CollectSound(col, true, 100);
    ASSERT_EQ(col.size(), 2u);
    // The offset passed in travels beside the start frames and is not added to them.
    EXPECT_EQ(col[0].m_frameOffset, 100);
    EXPECT_EQ(col[1].m_frameOffset, 100);
    // Media frame 2 in a run starting at 10 gives 12 with nothing skipped. In the second run the
    // sound would have begun two frames early, so it starts on 30 and skips 2.
    EXPECT_EQ(col[0].m_startFrame, 12);
    EXPECT_EQ(col[0].m_skip, 0);
    EXPECT_EQ(col[1].m_startFrame, 30);
    EXPECT_EQ(col[1].m_skip, 2);
    // A disabled sound element counts only when every sound is asked for.
    AS_MediaObj* quiet = nullptr;
    sounds.enabled = false;
    quiet = manager->FindOrAddTemplate(*library.Add("quiet-10"));
    level->SetSequences({AS_MediaSequence(quiet, 0, 10, 0)});
    ASSERT_TRUE(quiet->Load());
    AS_SoundCol none;
    level->CollectSound(none, true, 0);
    EXPECT_TRUE(none.empty());
    level->CollectSound(none, false, 0);
    EXPECT_EQ(none.size(), 1u);
    // The environment is local and goes before the fixture's manager, which keeps both media.
    // Their scenes hold sounds made by that environment, so they are emptied while it still
    // exists.
    level->SetSequences({});
    talk->ClearDopeSheet();
    quiet->ClearDopeSheet();
}

} // namespace

namespace {

TEST_F(MediaLink, DragPropertiesCarryTheElementAndItsPlacement)
{
    level->SetAnnotation(UT_String("note"));
    level->SetRotationPivot(VS_Vector(1, 2, 3));
    std::unique_ptr<DD_DragDataStore> props(level->CreateLevelProperties());
    std::unique_ptr<AS_MediaLinkLevelObj> other(AS_MediaLinkLevelObj::BuildLevel(UT_String("X"), DopeSheetLevelId(8)));
    // The pass without taking runs first, so the empty annotation is checked before the second
    // pass fills it. Each pass rewinds and reads the id, name and common id ahead of the drop.
    for (bool take : {false, true}) {
        CPersistentStore& s = *props->GetStore();
        s.Rewind();
        DopeSheetLevelId id;
        UT_String name;
        AS_CommonLevelId common;
        s >> id >> name >> common;
        EXPECT_EQ(id, DopeSheetLevelId(7));
        EXPECT_EQ(name.utf8(), "Clips");
        other->DropProperties(props.get(), take);
        EXPECT_EQ(other->GetAnnotation().utf8(), take ? "note" : "");
    }
    EXPECT_EQ(other->GetRotationPivot().x, 1.0f);
    EXPECT_EQ(other->GetRotationPivot().z, 3.0f);
}

// Records the media it is asked for.
class FakeMediaDragObjects : public DD_CreateMediaDragObjInterface {
public:
    // Registers itself as the one global creator and clears the slot when destroyed, so two of
    // these must not be alive at once.
    FakeMediaDragObjects() { DD_CreateMediaDragObjInterface::_instance = this; }
    ~FakeMediaDragObjects() override { DD_CreateMediaDragObjInterface::_instance = nullptr; }
    DD_DragObject* GetDragObject(AS_MediaObj* media) override
    {
        asked.push_back(media);
        // The caller takes ownership; the test wraps the result in a unique_ptr.
        return new DD_DragObject();
    }
    std::vector<AS_MediaObj*> asked;
};

TEST_F(MediaLink, AMediaHandsOutADragObjectOfItsCellsOnceLoaded)
{
    EXPECT_EQ(media[0]->GetDragObject(), nullptr) << "no creator";
    FakeMediaDragObjects creator;
    EXPECT_EQ(media[0]->GetDragObject(), nullptr) << "not loaded";
    ASSERT_TRUE(media[0]->Load());
    std::unique_ptr<DD_DragObject> drag(media[0]->GetDragObject());
    EXPECT_NE(drag, nullptr);
    // A single entry shows that the call on the unloaded media returned before asking the creator.
    EXPECT_EQ(creator.asked, std::vector<AS_MediaObj*>{media[0]});
}

} // namespace
