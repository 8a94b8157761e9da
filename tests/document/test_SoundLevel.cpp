/*
 * Exercises sound elements of a dope sheet, whose cells play a stretch of a sound over a range of
 * frames at 24 frames per second. The SoundLevel fixture supplies an empty element and a
 * two-second sound; tests put cells down with Place, edit them and compare the start and stop
 * frames that Cells returns. Record and payload tests write a byte stream for a chosen file
 * version, then load it or drop it on another element. The sound file manager and converter
 * factory are shared static pointers, so a test that swaps one resets it before its local object
 * dies. Stop frames are exclusive, but range queries use an inclusive last frame.
 */
#include "DocumentTestSupport.h"
#include "SoundTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bytes = std::vector<unsigned char>;

class SoundLevel : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty element
    // and its own registered voice. The bytes stay in a member because later tests compare payload
    // sizes with them and write them into hand-made payloads.
    SoundLevel()
    {
        voiceBytes = MakeToneWav(8000, 1, 2.0);
        voice = Sound("voice.wav", voiceBytes);
        level.reset(AS_SoundLevel::BuildLevel(UT_String("Dialogue"), DopeSheetLevelId(4)));
    }

    // Goes through the environment's manager rather than building a sound directly, so the name is
    // known there. Records and payloads that mention "voice.wav" are expected to lead back to this
    // same object.
    UT_SharedPtr<SE_SoundData> Sound(const char* name, const std::string& bytes)
    {
        return env.manager().CreateWithPtr(UT_String(name), reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size());
    }

    // A cell start..stop (exclusive) playing from in time, one second per 24 frames.
    long Place(AS_SoundLevel& l, uint32_t start, uint32_t stop, float in, UT_SharedPtr<SE_SoundData> sound = {})
    {
        // The out time follows from the frame count, so a placed cell plays at normal speed: 0..10
        // from 0.5 s ends at 0.5 + 10/24, about 0.917 s. The subtraction is unsigned, so stop must
        // not be below start.
        SE_SoundBufferDesc desc;
        desc.m_startFrame = start;
        desc.m_stopFrame = stop;
        desc.m_inTime = in;
        desc.m_outTime = in + static_cast<float>(stop - start) / 24.0f;
        // An empty pointer, the default argument, selects the fixture's voice. The result is the
        // number of frames Import placed.
        return l.Import(sound ? sound : voice, desc);
    }

    // Reduces the cells to start and exclusive stop pairs, in the order the element keeps them, so
    // a comparison also checks that order.
    std::vector<std::pair<uint32_t, uint32_t>> Cells(const AS_SoundLevel& l) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : l.GetCells())
            out.emplace_back(c.GetStartFrame(), c.GetStopFrame());
        return out;
    }

    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

    // Declared first on purpose: members are built in this order and destroyed in reverse, so the
    // environment and its manager exist before the constructor registers a sound and outlive both
    // voice and level.
    SoundEnvironment env;
    std::string voiceBytes;
    UT_SharedPtr<SE_SoundData> voice;
    std::unique_ptr<AS_SoundLevel> level;
};

TEST_F(SoundLevel, StoredClassesAreTheRealOnes)
{
    // Ids 11 and 15 are the numbers under which the repository finds the two classes. A different
    // class behind either number makes the dynamic_cast below return null and the check fail.
    std::unique_ptr<CPersistentObjBase> a(CTypeInfoRepository::FindType(11)->CreateObject());
    std::unique_ptr<CPersistentObjBase> b(CTypeInfoRepository::FindType(15)->CreateObject());
    EXPECT_TRUE(dynamic_cast<AS_SoundLevel*>(a.get()));
    EXPECT_TRUE(dynamic_cast<AS_CommonSoundLevel*>(b.get()));
    EXPECT_EQ(level->GetLevelType(), AS_DopeSheetLevelType::kSound);
    // BuildLevel was given only the level id 4, so the id of the common part takes the same
    // number.
    EXPECT_EQ(level->GetCommonLevelId(), AS_CommonLevelId(4));
    EXPECT_EQ(level->GetLevelName(), "Dialogue");
    EXPECT_EQ(level->ToSoundLevelBase(), level.get());
    EXPECT_TRUE(level->IsEnabled());
}

TEST_F(SoundLevel, SplitAndMergeAgain)
{
    // Import reports the cell's length, 10 frames, not its stop frame. The two agree here only
    // because the cell starts at 0.
    EXPECT_EQ(Place(*level, 0, 10, 0.5f), 10);
    AS_DopeSheetSoundCell* cell = level->GetSoundCellAt(0);
    // Set before the split on a frame that ends up in the second half. Mouths are addressed by
    // element frame, so frame 6 must still answer 3 after the split and again after the merge.
    cell->SetLipSyncInfo(6, 3, false);
    level->SplitSoundCell(cell, 3);
    ASSERT_EQ(Cells(*level), (Ranges{{0, 3}, {3, 10}}));
    SE_SoundBufferDesc first, second;
    level->GetSoundDesc(0, &first);
    level->GetSoundDesc(3, &second);
    // The second half has to start where the first stops playing: three frames on, 3/24 = 0.125 s,
    // so 0.625 s after an in time of 0.5 s.
    EXPECT_FLOAT_EQ(second.m_inTime - first.m_inTime, 3.0f / 24.0f);
    EXPECT_EQ(level->GetLipSyncInfo(6), 3);
    // The list is static and holds the live buffers, so this counts one buffer for each half.
    // Merging must release one of them, which the count of 1 at the end of the test checks.
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::sSoundBufferList.size(), 2u);
    // Nothing to split at a cell's first frame or outside cells.
    level->SplitSoundCell(level->GetSoundCellAt(3), 3);
    level->SplitSoundCell(nullptr, 20);
    EXPECT_EQ(level->GetCells().size(), 2u);

    // The halves touch at frame 3, use the same sound and have times that run on, so they join.
    // The joined cell must regain the out time of the second half, not keep that of the first.
    level->MergeSoundCells();
    ASSERT_EQ(Cells(*level), (Ranges{{0, 10}}));
    level->GetSoundDesc(0, &first);
    EXPECT_FLOAT_EQ(first.m_inTime, 0.5f);
    EXPECT_FLOAT_EQ(first.m_outTime, 0.5f + 10.0f / 24.0f);
    EXPECT_EQ(level->GetLipSyncInfo(6), 3);
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::sSoundBufferList.size(), 1u);
}

TEST_F(SoundLevel, CellsThatDoNotContinueStayApart)
{
    // Same sound, both from its start.
    Place(*level, 0, 5, 0.0f);
    // The frames touch, but the sound jumps back: the first cell ends at 5/24 s and this one
    // starts at 0, so joining them would change what is heard.
    Place(*level, 5, 10, 0.0f);
    // Continuing times but another sound.
    auto other = Sound("other.wav", MakeToneWav(8000, 1, 2.0, 300));
    // The in time of 5/24 s equals the previous cell's out time, which leaves the different sound
    // as the one reason not to merge.
    Place(*level, 10, 15, 5.0f / 24.0f, other);
    // Continuing, same sound, a different envelope.
    Place(*level, 15, 20, 10.0f / 24.0f, other);
    SE_SoundBufferDesc desc;
    // The description is a copy, so the fade has an effect only once it is written back with
    // SetSoundDesc. Frame 15 is the first frame of the last cell, whose in time of 10/24 s would
    // otherwise continue the cell before it.
    level->GetSoundDesc(15, &desc);
    desc.m_envelope.FadeIn(0.1f);
    level->SetSoundDesc(15, &desc);
    level->MergeSoundCells();
    EXPECT_EQ(Cells(*level), (Ranges{{0, 5}, {5, 10}, {10, 15}, {15, 20}}));
}

TEST_F(SoundLevel, DeletingFramesMovesLaterCellsEarlier)
{
    Place(*level, 0, 8, 0.0f);
    Place(*level, 12, 20, 1.0f);
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    // Takes out frames 5 to 9. The first cell loses its tail and becomes 0..5; the second lies
    // wholly behind the removed frames and moves 5 earlier, from 12..20 to 7..15.
    level->DeleteCells(5, 5, remove);
    EXPECT_EQ(Cells(*level), (Ranges{{0, 5}, {7, 15}}));

    // Read mode 1 empties the frames and keeps the rest in place.
    level->DeleteCells(2, 1, DD_DropMode());
    EXPECT_EQ(Cells(*level), (Ranges{{0, 2}, {3, 5}, {7, 15}}));
    // Emptying the gap again merges nothing away; creating cells shifts.
    level->CreateCells(9, true, 4);
    EXPECT_EQ(Cells(*level), (Ranges{{0, 2}, {3, 5}, {7, 9}, {13, 19}}));
    // Drops the whole cell that holds frame 3 and closes no gap, unlike DeleteCells in remove
    // mode.
    level->Remove(3);
    EXPECT_EQ(Cells(*level), (Ranges{{0, 2}, {7, 9}, {13, 19}}));
}

TEST_F(SoundLevel, ImportsAreLimitedByTheNextCell)
{
    Place(*level, 30, 40, 0.0f);
    // A two-second sound spans 49 frames at 24 per second.
    EXPECT_EQ(level->Import(voice, 10L), 20);
    EXPECT_EQ(Cells(*level), (Ranges{{10, 30}, {30, 40}}));
    SE_SoundBufferDesc desc;
    level->GetSoundDesc(10, &desc);
    EXPECT_FLOAT_EQ(desc.m_outTime, 2.0f);
    // Frame 12 is already inside the cell just placed, so nothing is imported and the result is 0,
    // the same answer as for an empty sound pointer.
    EXPECT_EQ(level->Import(voice, 12L), 0);
    EXPECT_EQ(level->Import(UT_SharedPtr<SE_SoundData>(), 50L), 0);
    // Half a second is 12 frames plus one, the same rule that gives the two-second sound 49, so
    // the cell is 50..63.
    EXPECT_EQ(level->Import(env.Tone("beep.wav", 0.5, 8000), 50L), 13);
    EXPECT_EQ(Cells(*level), (Ranges{{10, 30}, {30, 40}, {50, 63}}));
    UT_String name;
    EXPECT_TRUE(level->GetCellName(55, name));
    EXPECT_EQ(name, "beep.wav");
    // A sound whose format cannot be read is not placed.
    EXPECT_EQ(level->Import(Sound("bad.wav", "not a sound"), 70L), 0);

    EXPECT_EQ(level->FirstFrame(), 10);
    EXPECT_EQ(level->LastFrame(), 62);
    // Counts from the first used frame to the last, gaps included: 62 - 10 + 1 = 53. The last
    // frame is 62 because the stop of 63 is exclusive.
    EXPECT_EQ(level->Range(), 53);
    EXPECT_EQ(level->ComputeMaxRange(), 53);
    EXPECT_EQ(level->FindSoundStartFrame(35), 30);
    EXPECT_EQ(level->FindSoundStartFrame(45), -1);
    long first = 0, last = 0;
    EXPECT_TRUE(level->GetSoundRangeAt(12, first, last));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 29);
    // The answers are 2 where no cell lies, 1 for a cell outside lip-sync mode and, as the
    // converter test shows, 0 for a cell in that mode.
    EXPECT_EQ(level->GetSoundCellType(45), 2);
    EXPECT_EQ(level->GetSoundCellType(12), 1);
    // A null progress means leaving lip-sync mode, so a cell that was not in it keeps type 1 and
    // needs no converter.
    level->SetActiveLipSync(12, nullptr);
    EXPECT_EQ(level->GetSoundCellType(12), 1);
    double begin = 0, end = 0, clipped = 0;
    // Times are positions in the sound, not in the scene: frame 12 is two frames into the cell
    // that starts at 10 with in time 0, so it covers 2/24 to 3/24 s.
    EXPECT_TRUE(level->GetInfoForWaveCell(12, begin, end, clipped));
    EXPECT_DOUBLE_EQ(begin, 2.0 / 24.0);
    EXPECT_DOUBLE_EQ(end, 3.0 / 24.0);
    EXPECT_TRUE(level->GetInfoForWaveCell(39, begin, end, clipped));
    // Frame 39 is the last of 30..40 and ends at 10/24 s. The out time is a float, and 10/24
    // rounds down in single precision, so a value limited by it falls just below the end computed
    // in double; hence the tolerance here and the strict comparison after it.
    EXPECT_NEAR(clipped, 10.0 / 24.0, 1e-6);
    EXPECT_LT(clipped, end);
    EXPECT_FALSE(level->GetInfoForWaveCell(45, begin, end, clipped));
}

TEST_F(SoundLevel, RepeatingCellsAreEditedOnlyAsAWhole)
{
    Place(*level, 10, 20, 0.0f);
    SE_SoundBufferDesc desc;
    level->GetSoundDesc(10, &desc);
    desc.m_loopCount = 2;
    level->SetSoundDesc(10, &desc);
    // Both arguments are inclusive frames. A range that cuts through the repeating cell 10..20 is
    // refused; 10 to 19 covers it exactly and 0 to 5 misses it, so both are allowed.
    EXPECT_FALSE(level->IsEditable(12, 14));
    EXPECT_FALSE(level->IsEditable(5, 12));
    EXPECT_TRUE(level->IsEditable(10, 19));
    EXPECT_TRUE(level->IsEditable(0, 5));
    EXPECT_TRUE(level->IsEmpty(0, 9));
    // Shows the inclusive end: frame 10 is the cell's first, so 0 to 10 is not empty while 0 to 9
    // is. At the other side frame 19 is still used and 20 is free.
    EXPECT_FALSE(level->IsEmpty(0, 10));
    EXPECT_FALSE(level->IsEmpty(19, 30));
    EXPECT_TRUE(level->IsEmpty(20, 30));
}

TEST_F(SoundLevel, RecordsRoundTripAndOldFilesLoadDisabled)
{
    Place(*level, 0, 10, 0.0f);
    Place(*level, 20, 30, 1.0f);
    level->GetSoundCellAt(20)->SetLipSyncInfo(21, 4, false);
    level->SetEnabled(true);
    // Stores an element and loads it again at a given file version. The version is set on both
    // stores because it selects the layout; a mismatch would make the reader take the bytes for
    // other fields.
    auto roundTrip = [](AS_SoundLevel& l, int version) {
        DB_MemFile file;
        {
            // The writing store lives in a scope of its own so that it is finished before the file
            // is reset and a second store reads it.
            CPersistentStore store(&file, false);
            store.SetFileVersion(version);
            EXPECT_TRUE(store.StoreObject(&l));
        }
        file.Reset();
        CPersistentStore store(&file, false);
        store.SetFileVersion(version);
        std::unique_ptr<AS_SoundLevel> back(store.LoadDynamicAs<AS_SoundLevel>());
        // No bytes may be left over: a reader that skips a field the writer stored could still
        // yield a plausible element, and this catches it.
        EXPECT_EQ(file.Remaining(), 0u);
        return back;
    };
    std::unique_ptr<AS_SoundLevel> back = roundTrip(*level, 64);
    ASSERT_TRUE(back);
    EXPECT_EQ(Cells(*back), Cells(*level));
    EXPECT_EQ(back->GetLevelName(), "Dialogue");
    EXPECT_EQ(back->GetLipSyncInfo(21), 4);
    EXPECT_EQ(back->GetSoundData(25), voice);
    EXPECT_TRUE(back->IsEnabled());
    AS_SoundCol col;
    back->CollectSound(col, true, 7);
    ASSERT_EQ(col.size(), 2u);
    EXPECT_EQ(col[1].m_startFrame, 20);
    EXPECT_EQ(col[1].m_endFrame, 30);
    // The offset is kept beside the frames and not added to them: the run stays 20 to 30, and
    // GetLastFrame adds the 7 to give 37.
    EXPECT_EQ(col[1].m_frameOffset, 7);
    EXPECT_EQ(col.GetLastFrame(), 37);

    // Version 36 holds no enabled flag: such elements are left out of
    // enabled-only collections.
    std::unique_ptr<AS_SoundLevel> plain(AS_SoundLevel::BuildLevel(UT_String(), DopeSheetLevelId(2)));
    std::unique_ptr<AS_SoundLevel> old = roundTrip(*plain, 36);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->IsEnabled());
    Place(*old, 0, 5, 0.0f);
    col.clear();
    old->CollectSound(col, true, 0);
    EXPECT_TRUE(col.empty());
    old->CollectSound(col, false, 0);
    EXPECT_EQ(col.size(), 1u);

    // Clones share the common part and copy the cells with buffers of their own.
    std::unique_ptr<AS_ClonableLevel> clone(level->Clone(DopeSheetLevelId(9), true));
    std::unique_ptr<AS_ClonableLevel> copy(level->Duplicate(UT_String("Copy"), DopeSheetLevelId(10), true));
    // The casts give borrowed pointers; clone and copy keep ownership and delete the elements.
    auto* c = dynamic_cast<AS_SoundLevel*>(clone.get());
    auto* d = dynamic_cast<AS_SoundLevel*>(copy.get());
    ASSERT_TRUE(c && d);
    EXPECT_EQ(c->GetCommon(), level->GetCommon());
    EXPECT_EQ(d->GetLevelName(), "Copy");
    EXPECT_EQ(Cells(*c), Cells(*level));
    // Equal frames alone would not show that the cells are separate. With a shared buffer, editing
    // the clone would also change the source.
    EXPECT_NE(c->GetBufferAt(0), level->GetBufferAt(0));
    EXPECT_EQ(Cells(*d), Cells(*level));
}

TEST_F(SoundLevel, SoundCollections)
{
    SE_SoundBufferDesc desc;
    desc.m_startFrame = 10;
    desc.m_stopFrame = 30;
    // The elements below are given the raw pointer while this unique_ptr keeps ownership, so the
    // buffer has to outlive them.
    std::unique_ptr<SE_SoundBufferIntrf> buffer(SE_SoundBufferFactoryAbstract::m_impl->Create(voice, desc));
    // A run from 100 to 140 showing media frame 15 at 100: the cell began 5
    // frames before; its end is counted as e - s - L + R.
    AS_SoundColElem a(buffer.get(), 15, 100, 140);
    // The cell starts at media frame 10 and the run shows frame 15 first, so 15 - 10 = 5 frames of
    // the sound are passed over.
    EXPECT_EQ(a.m_skip, 5);
    EXPECT_EQ(a.m_startFrame, 100);
    EXPECT_EQ(a.m_endFrame, 105);
    // Showing media frame 4: the cell starts 6 frames into the run, cut at its stop.
    AS_SoundColElem b(buffer.get(), 4, 100, 120);
    EXPECT_EQ(b.m_skip, 0);
    // Media frame 4 lies before the cell's start at 10, so the sound waits 10 - 4 = 6 frames and
    // begins at 106, with nothing to skip.
    EXPECT_EQ(b.m_startFrame, 106);
    EXPECT_EQ(b.m_endFrame, 120);
    AS_SoundCol col, other;
    col.push_back(a);
    other.push_back(b);
    col.Merge(other);
    // Applied after the merge, so both elements get it. The last frame is the larger of 105 + 3
    // and 120 + 3, thus 123; an empty collection answers 0.
    col.AddOffset(3);
    EXPECT_EQ(col.size(), 2u);
    EXPECT_EQ(col.GetLastFrame(), 123);
    EXPECT_EQ(col[0].m_frameOffset, 3);
    EXPECT_EQ(AS_SoundCol().GetLastFrame(), 0);
}

TEST_F(SoundLevel, WaveformsArePaddedAndFollowLoops)
{
    SE_WaveForm pairs;
    bool stereo = true;
    level->GetWaveFormAmplitude(0, 23, pairs, stereo);
    // The overview has 1500 pairs for 24 frames, or 62.5 a frame. All positions below follow from
    // this: frame 12 is pair 750, frame 36 is pair 2250.
    EXPECT_EQ(pairs.size(), 1500u);
    EXPECT_TRUE(std::all_of(pairs.begin(), pairs.end(), [](auto p) { return p.first == 0 && p.second == 0; }));
    // Set to true beforehand, so this shows that the call resets the flag when no cell supplies a
    // stereo sound.
    EXPECT_FALSE(stereo);

    // A stereo tone of one second with its overview; a zero-length cell
    // (in time = out time) after it, then the tone twice at 0.25 s a time.
    auto tone = Sound("tone.wav", MakeToneWav(15000, 2, 1.0, 50));
    std::unique_ptr<SE_SoundBufferIntrf> whole(SE_SoundBufferFactoryAbstract::m_impl->Create(tone, 24));
    // Must run before the element is asked for amplitudes: the result is kept with the sound,
    // where GetWFFData finds it, so cells using this tone can draw on it.
    whole->ComputeWaveForm(nullptr);
    Place(*level, 12, 24, 0.0f, tone);
    SE_SoundBufferDesc silent;
    silent.m_startFrame = 24;
    silent.m_stopFrame = 30;
    silent.m_inTime = silent.m_outTime = 0.5f;
    level->Import(tone, silent);
    SE_SoundBufferDesc loop;
    loop.m_startFrame = 36;
    loop.m_stopFrame = 48;
    // The 12 frames of 36..48 last 0.5 s while the stretch lasts 0.25 s, so two passes fill the
    // cell exactly, with 375 pairs for each.
    loop.m_outTime = 0.25f;
    loop.m_loopCount = 2;
    level->Import(tone, loop);

    level->GetWaveFormAmplitude(0, 47, pairs, stereo);
    EXPECT_TRUE(stereo);
    EXPECT_EQ(pairs.size(), 3000u);
    const SE_WaveForm& all = *tone->GetWFFData();
    // Frames 0..11 padded, then the first half second of the tone.
    EXPECT_EQ(pairs[749], (std::pair<char, char>(0, 0)));
    EXPECT_EQ(SE_WaveForm(pairs.begin() + 750, pairs.begin() + 1500), SE_WaveForm(all.begin(), all.begin() + 750));
    // The silent cell and the gap after it: zeros.
    EXPECT_TRUE(std::all_of(pairs.begin() + 1500, pairs.begin() + 2250, [](auto p) { return p.first == 0; }));
    // Two repetitions of the tone's first quarter second.
    const SE_WaveForm quarter(all.begin(), all.begin() + 375);
    EXPECT_EQ(SE_WaveForm(pairs.begin() + 2250, pairs.begin() + 2625), quarter);
    EXPECT_EQ(SE_WaveForm(pairs.begin() + 2625, pairs.begin() + 3000), quarter);
    // Guards the two comparisons above, which would also hold if the tone and the result were both
    // silent.
    EXPECT_NE(quarter[10], (std::pair<char, char>(0, 0)));

    // Starting inside the second repetition.
    level->GetWaveFormAmplitude(42, 47, pairs, stereo);
    EXPECT_EQ(SE_WaveForm(pairs.begin(), pairs.end()), quarter);
}

TEST_F(SoundLevel, RangePayloadsCarryEachSoundOnceAndDropBack)
{
    Place(*level, 0, 10, 0.0f);
    Place(*level, 10, 20, 1.0f);
    Place(*level, 30, 40, 0.0f);
    AS_DopeSheetSoundCell* second = level->GetSoundCellAt(10);
    // Frames 10 to 19 get mouths 1 to 10 (f - 9), all different, so a shift by even one frame in
    // the payload or the drop shows up in the checks below.
    second->SetLipSyncMode(true);
    for (int f = 10; f < 20; ++f)
        second->SetLipSyncInfo(f, f - 9, false);
    second->SetLipSyncInfo(12, UT_String("ee"));

    // Records the sounds already written to the payload, so the second cell using the same voice
    // does not add its bytes again.
    DB_RegisterObjList registry;
    std::unique_ptr<CPersistentObjBase> payload(
        level->CreateSequence(5, 10, registry, DD_DragMode(), AS_DopeSheetId(1), nullptr));
    auto* data = dynamic_cast<DD_DragDataStore*>(payload.get());
    ASSERT_TRUE(data);
    // Two cells, the bytes once.
    EXPECT_LT(data->GetStoreSize(), 2 * voiceBytes.size());
    EXPECT_GT(data->GetStoreSize(), voiceBytes.size());
    EXPECT_TRUE(registry.IsRegistered(voice.get()));

    // Dropped over frames 100..109 of another element.
    std::unique_ptr<AS_SoundLevel> target(AS_SoundLevel::BuildLevel(UT_String("B"), DopeSheetLevelId(5)));
    Place(*target, 95, 120, 3.0f);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList loaded;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    DD_DropMode overwrite(DD_DropMode::kOverwrite);
    // Source frame 5 lands on 100, a shift of 95. Overwriting splits the target's 95..120 around
    // the range, leaving 95..100 and 110..120 beside the two dropped pieces.
    EXPECT_FALSE(target->DropSequence(100, 10, *payload, overwrite, banks, loaded, false, AS_DopeSheetId(1), order,
                                      nullptr, nullptr, warnings));
    EXPECT_EQ(Cells(*target), (Ranges{{95, 100}, {100, 105}, {105, 110}, {110, 120}}));
    ASSERT_TRUE(banks.FindBank(UT_String(AS_SoundLevel::SoundBankName())));
    SE_SoundBufferDesc desc;
    target->GetSoundDesc(100, &desc);
    // The first piece begins five frames into its cell, so its in time moves on by 5/24 s. The
    // second starts at its cell's first frame and keeps 1.0 s.
    EXPECT_FLOAT_EQ(desc.m_inTime, 5.0f / 24.0f);
    target->GetSoundDesc(105, &desc);
    EXPECT_FLOAT_EQ(desc.m_inTime, 1.0f);
    // A cell cut by the range's end: out time = in time + count / frame rate.
    EXPECT_FLOAT_EQ(desc.m_outTime, 1.0f + 10.0f / 24.0f);
    EXPECT_EQ(target->GetSoundData(105), voice);
    EXPECT_EQ(target->GetLipSyncInfo(105), 1);
    // Frame 109 comes from source frame 14, whose mouth is 14 - 9 = 5. In the same way 107 comes
    // from 12, the frame named "ee".
    EXPECT_EQ(target->GetLipSyncInfo(109), 5);
    UT_String mouth;
    target->GetLipSyncName(107, mouth);
    EXPECT_EQ(mouth, "ee");
    EXPECT_TRUE(target->InLipSyncMode(107));
    EXPECT_FALSE(target->InLipSyncMode(102));
    EXPECT_TRUE(target->ContainLipSync());

    // Inserted at frame 0 of a third element: its cell moves 10 frames on.
    std::unique_ptr<AS_SoundLevel> third(AS_SoundLevel::BuildLevel(UT_String("C"), DopeSheetLevelId(6)));
    Place(*third, 0, 10, 0.0f);
    // The same payload is dropped again, so DropSequence must read it from its beginning whatever
    // an earlier drop consumed.
    EXPECT_FALSE(third->DropSequence(0, 10, *payload, DD_DropMode(DD_DropMode::kInsert), banks, loaded, false,
                                     AS_DopeSheetId(1), order, nullptr, nullptr, warnings));
    EXPECT_EQ(Cells(*third), (Ranges{{0, 5}, {5, 10}, {10, 20}}));

    // Write mode 3 changes nothing.
    const auto before = Cells(*third);
    third->DropSequence(0, 10, *payload, DD_DropMode(DD_DropMode::kKeepExposure), banks, loaded, false,
                        AS_DopeSheetId(1), order, nullptr, nullptr, warnings);
    EXPECT_EQ(Cells(*third), before);

    // Pasted into another project: the sound comes back from the bytes.
    AS_SoundFileManager elsewhere;
    elsewhere.SetRootDirectory(PL_FileSpec(UT_String(env.file("Other.vzpd").c_str())));
    // The manager is found through this static instance, so switching it is what makes the drop
    // act in another project. The bank list is new as well, since the earlier one belongs to drops
    // made with the first manager.
    AS_SoundFileManager::SetInstance(&elsewhere);
    {
        // The inner scope destroys the element and its bank list while the second manager is still
        // the current one.
        std::unique_ptr<AS_SoundLevel> fourth(AS_SoundLevel::BuildLevel(UT_String("D"), DopeSheetLevelId(7)));
        DD_SharedCellsBankList otherBanks;
        fourth->DropSequence(0, 10, *payload, overwrite, otherBanks, loaded, false, AS_DopeSheetId(1), order,
                             nullptr, nullptr, warnings);
        EXPECT_EQ(Cells(*fourth), (Ranges{{0, 5}, {5, 10}}));
        ASSERT_EQ(elsewhere.GetSounds().size(), 1u);
        EXPECT_EQ(elsewhere.GetSounds()[0]->GetName(), "voice.wav");
        EXPECT_NE(fourth->GetSoundData(0), voice);
    }
    // The second manager is a local object, so the static pointer must go back to the fixture's
    // manager before this function ends.
    AS_SoundFileManager::SetInstance(&env.manager());
}

TEST_F(SoundLevel, DroppedSoundBytesInsertOrPlace)
{
    Place(*level, 0, 10, 0.0f);
    const std::string beep = MakeToneWav(8000, 1, 1.0, 1000);
    const auto* bytes = reinterpret_cast<const unsigned char*>(beep.data());
    unsigned int length = 99;
    // One second gives 24 + 1 = 25 frames. Inserting at 0 moves the existing cell from 0..10 to
    // 25..35, and length reports the frames used, replacing the 99 set above.
    EXPECT_TRUE(level->DropSound(bytes, static_cast<unsigned>(beep.size()), UT_String("beep.wav"), 0,
                                 DD_DropMode(DD_DropMode::kInsert), length));
    EXPECT_EQ(length, 25u);
    EXPECT_EQ(Cells(*level), (Ranges{{0, 25}, {25, 35}}));
    // In this mode the call succeeds but places nothing, so a caller has to look at length, here
    // 0, and not just at the result.
    EXPECT_TRUE(level->DropSound(bytes, static_cast<unsigned>(beep.size()), UT_String("beep.wav"), 40,
                                 DD_DropMode(DD_DropMode::kKeepExposure), length));
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(level->DropSound(bytes, static_cast<unsigned>(beep.size()), UT_String("beep.wav"), 40,
                                 DD_DropMode(DD_DropMode::kOverwrite), length));
    EXPECT_EQ(length, 25u);
    EXPECT_EQ(Cells(*level), (Ranges{{0, 25}, {25, 35}, {40, 65}}));
    // One sound for the three drops.
    EXPECT_EQ(level->GetSoundData(0), level->GetSoundData(50));
    EXPECT_FALSE(level->DropSound(bytes, 4, UT_String("../beep.wav"), 70, DD_DropMode(), length));
}

TEST_F(SoundLevel, DragPropertiesCarryTheEnabledFlag)
{
    level->SetEnabled(false);
    level->SetAnnotation(UT_String("note"));
    std::unique_ptr<DD_DragDataStore> props(level->CreateLevelProperties());
    CPersistentStore& s = *props->GetStore();
    // The store was just written, so it has to be rewound before reading. The order of id, name
    // and common id is part of the payload's layout.
    s.Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    s >> id >> name >> common;
    EXPECT_EQ(id, DopeSheetLevelId(4));
    std::unique_ptr<AS_SoundLevel> other(AS_SoundLevel::BuildLevel(UT_String("X"), DopeSheetLevelId(8)));
    // With false the flag in the payload is ignored and the element stays enabled; the second call
    // passes true and takes it over. Both use a payload whose read position was moved above, so
    // DropProperties has to find the start itself.
    other->DropProperties(props.get(), false);
    EXPECT_TRUE(other->IsEnabled());
    other->DropProperties(props.get(), true);
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_EQ(other->GetAnnotation(), "note");
}

} // namespace

namespace {

// An 8-bit string as files of version 40 and earlier hold it.
void OldString(CPersistentStore& s, const std::string& text)
{
    // The length comes first as a 32-bit count of bytes, followed by the bare characters with no
    // terminator. An embedded or wrong count would shift everything read after it.
    s << static_cast<int32_t>(text.size());
    s.StoreBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()));
}

TEST_F(SoundLevel, OldPayloadsAndDamagedOnes)
{
    // Version 31: a second name, the old description with fades at 0.1 s
    // and 1.0 s of the 8000 Hz sound, no mouths, the bytes.
    DD_DragDataStore old;
    CPersistentStore& s = *old.GetStore();
    // Set before anything is written or read: the version tells the reader to expect the old
    // layout, and the fields below have to follow that layout one by one.
    s.SetFileVersion(31);
    s << 1u;
    OldString(s, "voice.wav");
    OldString(s, "dropped");
    // The sound runs from 0 to 1.5 s over frames 0 to 36, as 1.5 * 24 = 36. Dropped at 10 it must
    // therefore fill 10..46.
    s << 0.0 << 1.5 << 0u << 36u << 1u;
    s << static_cast<signed char>(0) << static_cast<signed char>(3) << static_cast<signed char>(0)
      << static_cast<signed char>(0);
    // Positions count samples of the 8000 Hz voice, so 800 becomes 0.1 s and 8000 becomes 1.0 s.
    // All eight entries are written, used or not, because the record has a fixed size.
    const int32_t positions[8] = {0, 800, 8000, 0, 0, 0, 0, 0};
    for (int32_t p : positions)
        s << p << static_cast<short>(0) << static_cast<short>(0);
    for (int i = 0; i < 4; ++i)
        s << 0u;
    s << false << static_cast<uint32_t>(voiceBytes.size());
    s.StoreBuffer(reinterpret_cast<const unsigned char*>(voiceBytes.data()),
                  static_cast<unsigned int>(voiceBytes.size()));

    DD_SharedCellsBankList banks;
    DB_RegisterObjList loaded;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    level->DropSequence(10, 36, old, DD_DropMode(DD_DropMode::kOverwrite), banks, loaded, false, AS_DopeSheetId(1),
                        order, nullptr, nullptr, warnings);
    ASSERT_EQ(Cells(*level), (Ranges{{10, 46}}));
    // The payload's name and bytes match a sound already registered, so the existing object is
    // used instead of a second one.
    EXPECT_EQ(level->GetSoundData(10), voice);
    SE_SoundBufferDesc desc;
    level->GetSoundDesc(10, &desc);
    const auto& points = desc.m_envelope.GetPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[1].m_time, 0.1f);
    EXPECT_FLOAT_EQ(points[2].m_time, 1.0f);
    // The last envelope point sits at the cell's out time, 1.5 s, so the fade out ends with the
    // cell.
    EXPECT_FLOAT_EQ(points[3].m_time, 1.5f);

    // Counts beyond the bytes present are refused before anything is made.
    DD_DragDataStore many;
    *many.GetStore() << 100000u << UT_String("voice.wav");
    EXPECT_THROW(level->DropSequence(60, 5, many, DD_DropMode(), banks, loaded, false, AS_DopeSheetId(1), order,
                                     nullptr, nullptr, warnings),
                 DB_Exception);
    DD_DragDataStore mouths;
    SE_SoundBufferDesc huge;
    // Claims more than two billion frames while no such amount of data follows. The count has to
    // be checked against the bytes left before memory is reserved for it.
    huge.m_stopFrame = 0x7FFFFFFF;
    *mouths.GetStore() << 1u << UT_String("voice.wav") << huge << true << true << true;
    EXPECT_THROW(level->DropSequence(60, 5, mouths, DD_DropMode(), banks, loaded, false, AS_DopeSheetId(1), order,
                                     nullptr, nullptr, warnings),
                 DB_Exception);
    // Both failed drops leave the element as it was: the exception has to come before any cell is
    // added or removed.
    EXPECT_EQ(Cells(*level), (Ranges{{10, 46}}));
}

} // namespace

namespace {

// Gives every frame of the cell mouth A (1), reporting one step.
class FakeConverter : public SE_SoundConverter {
public:
    using SE_SoundConverter::CoreLipSyncCompute;
    // Fills the cell's frames up to its exclusive stop. Validation comes last because changing a
    // mouth clears the valid state, and it needs all frames to be set. The progress pointer may be
    // null.
    void CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double rate, SE_SoundConverterProgressIntrf* progress) override
    {
        lastRate = rate;
        for (uint32_t f = cell->GetStartFrame(); f < cell->GetStopFrame(); ++f)
            cell->SetLipSyncInfo(static_cast<long>(f), 1, false);
        cell->ValidateLipSync();
        if (progress)
            progress->StepTo(1);
    }
    double lastRate = 0;
};

class FakeConverters : public SE_SoundConverterFactory {
public:
    UT_SharedPtr<SE_SoundConverter> Converter() override { return converter; }
    // Created once and handed out on each call, so the test can read lastRate from the very object
    // that did the work.
    UT_SharedPtr<SE_SoundConverter> converter{new FakeConverter};
};

class CountingProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override {}
    void Hide() override {}
    void SetBuffNumber(int) override {}
    void SetMax(int) override {}
    // The counter is raised before the comparison, so even the first step returns true.
    bool StepTo(int) override { return ++steps > 0; }
    int steps = 0;
};

TEST_F(SoundLevel, LipSyncThroughTheRegisteredConverter)
{
    Place(*level, 4, 10, 0.0f);
    FakeConverters converters;
    // The factory is a local object behind a static pointer, so the pointer is cleared right after
    // use and cannot refer to it once the test is over.
    SE_SoundConverterFactory::_instance = &converters;
    CountingProgress progress;
    // Frame 5 merely picks the cell. The whole of 4..10 is converted, which is why frames 4 and 9
    // are checked afterwards.
    level->SetActiveLipSync(5, &progress);
    SE_SoundConverterFactory::_instance = nullptr;
    EXPECT_EQ(progress.steps, 1);
    // The converter is given the frame rate, 24 frames per second, not the sound's 8000 Hz sample
    // rate.
    EXPECT_DOUBLE_EQ(static_cast<FakeConverter*>(converters.converter.get())->lastRate, 24.0);
    EXPECT_TRUE(level->InLipSyncMode(4));
    EXPECT_EQ(level->GetSoundCellType(4), 0);
    EXPECT_TRUE(level->IsLipSyncValid(9));
    EXPECT_EQ(level->GetLipSyncInfo(9), 1);
    // Changing a mouth by hand invalidates; validating again needs all frames.
    level->SetLipSyncInfo(6, 7);
    level->SetLipSyncName(6, UT_String("oo"));
    EXPECT_FALSE(level->IsLipSyncValid(6));
    // The state belongs to the whole cell. All six frames still have a mouth, counting the changed
    // one, so it can become valid again, and the hand-set mouth 7 and name "oo" remain.
    level->ValidateLipSync(6);
    EXPECT_TRUE(level->IsLipSyncValid(6));
    UT_String name;
    EXPECT_TRUE(level->GetLipSyncName(6, name));
    EXPECT_EQ(name, "oo");
    EXPECT_EQ(level->GetLipSyncInfo(6), 7);
    // Leaving lip-sync mode keeps the mouths.
    level->SetActiveLipSync(6, nullptr);
    EXPECT_FALSE(level->InLipSyncMode(6));
    EXPECT_TRUE(level->ContainLipSync());
}

TEST_F(SoundLevel, OldCellRecordsTurnTheirFadesIntoAnEnvelope)
{
    DB_MemFile file;
    {
        CPersistentStore s(&file, false);
        s.SetFileVersion(31);
        // The record holds the name without the sound's bytes, so loading depends on the fixture
        // having registered "voice.wav". That sound's 8000 Hz rate also turns position 4000 into
        // 0.5 s.
        OldString(s, "voice.wav");
        s << 0.0 << 2.0 << 0u << 49u << 1u;
        s << static_cast<signed char>(0) << static_cast<signed char>(1) << static_cast<signed char>(0)
          << static_cast<signed char>(0);
        // Type 1 with a first entry of kind 0: a fade in to entry 1 (0.5 s).
        const int32_t positions[8] = {0, 4000, 0, 0, 0, 0, 0, 0};
        for (int32_t p : positions)
            s << p << static_cast<short>(0) << static_cast<short>(0);
        for (int i = 0; i < 4; ++i)
            s << 0u;
        s << 0 << 0u << 0u;
    }
    file.Reset();
    CPersistentStore s(&file, false);
    s.SetFileVersion(31);
    AS_DopeSheetSoundCell cell;
    s >> cell;
    // The test takes ownership of the buffer made while loading, so the cell must not delete it as
    // well.
    std::unique_ptr<SE_SoundBufferIntrf> owned(cell.GetSoundBuffer());
    ASSERT_TRUE(owned);
    EXPECT_EQ(file.Remaining(), 0u);
    EXPECT_EQ(owned->GetProperties().m_envelope.GetPoints(),
              (std::vector<SE_EnvelopeDesc::TimeAndLevels>{{0, 0, 0}, {0.5f, 1, 1}}));
    EXPECT_FALSE(cell.GetLipSyncValidFlag());
}

} // namespace

namespace {

// A media link stand-in that makes sound.
class SoundingLink : public AS_SoundLevelBase {
public:
    // Adds one run without a buffer, whatever the enabled-only argument says. Its end of 99 lies
    // beyond the other cells of the scene, so the last frame of a collection shows whether the
    // link took part.
    void CollectSound(AS_SoundCol& col, bool, int offset) override
    {
        AS_SoundColElem e(nullptr);
        e.m_frameOffset = offset;
        e.m_endFrame = 99;
        col.push_back(e);
    }
};

class TestMediaLink : public TestLevel {
public:
    TestMediaLink() : TestLevel(new TestCommonLevel(AS_CommonLevelId(9)), 9, AS_DopeSheetLevelType::kMediaLink) {}
    // Hands out a member object, so a level that is not itself a sound level can still supply
    // sounds. The pointer is valid as long as this level exists.
    AS_SoundLevelBase* ToSoundLevelBase() override { return &sound; }
    SoundingLink sound;
};

TEST_F(SoundLevel, SceneSoundsCollectedThroughTheCursor)
{
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), nullptr);
    AS_SoundLevel* a = AS_SoundLevel::BuildLevel(UT_String("A"), DopeSheetLevelId(1));
    AS_SoundLevel* b = AS_SoundLevel::BuildLevel(UT_String("B"), DopeSheetLevelId(2));
    AS_SoundLevel* hidden = AS_SoundLevel::BuildLevel(UT_String("H"), DopeSheetLevelId(3));
    Place(*a, 0, 10, 0.0f);
    Place(*b, 5, 8, 0.0f);
    Place(*b, 20, 30, 0.0f);
    Place(*hidden, 0, 4, 0.0f);
    b->SetEnabled(false);
    for (AS_DopeSheetLevelObj* l : std::initializer_list<AS_DopeSheetLevelObj*>{a, b, hidden, new TestMediaLink})
        scene.AddLevel(l, false);
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    // Visibility belongs to the composition order, not to the element, so the element has to be
    // looked up there by its id. Its one cell is left out of all the counts below.
    order->SetSceneVisible(order->GetIdxFromLevelId(DopeSheetLevelId(3)), false);
    auto collect = [&](bool onlyEnabled, bool links) {
        // The selection spans the four levels, 0 to 3. It is set anew and returned to the first
        // level on each call because collecting moves the cursor.
        it.SetSelection(AS_COVisIdx::AllGroup, 0, 0, 0, 3);
        it.FirstLevel();
        AS_SoundCol col;
        AS_SoundUtil::AS_CollectSound(it, onlyEnabled, links, col, 100);
        return col;
    };
    // One cell from A and two from the disabled B give 3. Asking for enabled elements leaves just
    // A's, and allowing links adds one run to the 3.
    EXPECT_EQ(collect(false, false).size(), 3u);
    EXPECT_EQ(collect(true, false).size(), 1u);
    const AS_SoundCol all = collect(false, true);
    EXPECT_EQ(all.size(), 4u);
    // The link's run ends last: 99 plus the offset 100 is 199, while B's cell ending at 30 reaches
    // 130.
    EXPECT_EQ(all.GetLastFrame(), 199);
    for (const AS_SoundColElem& e : all)
        EXPECT_EQ(e.m_frameOffset, 100);
    // A cursor without a scene has no levels to visit, and the collection stays empty instead of
    // failing.
    AS_CellIterator none;
    AS_SoundCol col;
    AS_SoundUtil::AS_CollectSound(none, false, true, col, 0);
    EXPECT_TRUE(col.empty());
}

} // namespace
