// The sound element editor's working copy: placement rules of every edit,
// the flags word each change sends, and that an unchanged value sends none.

#include "media/editor/EditDataSupport.h"

#include "document/sound/AS_SoundLevel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using editfx::Cells;
using editfx::Placement;
using editfx::Recorder;

namespace {

// Runs a SE_SoundLevelDlgData on a small vector of cells and compares its getters, and the flags
// words its observer received, with expected values. The fixture owns the cells, the streamed
// switch and the recorder; data edits the first two in place, so a test can look at either side.
// Use() swaps in new clips and may run several times in one test, while the recorder is attached
// once and keeps collecting, which is why many tests clear it just before the edit they look at.
// The lip sync test also replaces the converter factory's instance, so that the request is noted.
class SoundEditData : public ::testing::Test {
protected:
    void Use(const std::vector<Placement>& placements, long frameRate = 12)
    {
        // The clips of an earlier Use() are released first, because the assignment below
        // overwrites the cells that lead to their buffers. TearDown does the same for the last
        // set.
        editfx::Release(cells);
        cells = Cells(placements);
        // The vector member keeps its address however often its contents are replaced, so the
        // pointer handed over here stays good for the whole test.
        data.SetPars(&cells, streamed, frameRate, 0x00336699);
    }
    void TearDown() override { editfx::Release(cells); }

    // cells and streamed stand before data, which works on them from outside; members are
    // destroyed in reverse order, so data goes first.
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    Recorder recorder;

    void SetUp() override { data.AddObserver(&recorder); }
};

} // namespace

TEST_F(SoundEditData, ViewStateNotifiesItsFlagOnlyOnChange)
{
    Use({{0, 5}, {8, 12}});
    EXPECT_EQ(data.GetNbOfBuffer(), 2);
    EXPECT_EQ(data.GetFrameRate(), 12);
    EXPECT_EQ(data.GetVorlZaskSoundColor(), 0x00336699u);
    EXPECT_EQ(data.GetSelection(), -1);

    float start = -1, end = -1;
    // The pair is adjusted before it is stored: 0.5 and 0.7 come out as 1 and 1.5. The same call
    // further down is adjusted to the same pair and therefore sends no flag.
    data.SetRange(0.5f, 0.7f);
    data.GetRange(start, end);
    EXPECT_FLOAT_EQ(start, 1.0f);
    EXPECT_FLOAT_EQ(end, 1.5f);
    data.SetRange(0.5f, 0.7f);
    data.SetRange(3.0f, 9.6f);
    int s = 0, e = 0;
    // The playback selection is in whole frames and drops the fraction, so an end of 9.6 gives 9.
    data.GetPlaybackRangeSelection(s, e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 9);

    data.SetZoomFactor(2.0f); // limited to 1, which it already is
    data.SetZoomFactor(0.5f);
    // The two scales differ by the frame rate: 486 pixels a second at 12 frames a second is 40.5
    // pixels a frame.
    EXPECT_FLOAT_EQ(data.GetPixelPerSecond(), 486.0f);
    EXPECT_FLOAT_EQ(data.GetPixelPerFrame(), 40.5f);
    // A negative factor is limited as well, here to 12 pixels a second, which is one pixel a
    // frame.
    data.SetZoomFactor(-1.0f);
    EXPECT_FLOAT_EQ(data.GetPixelPerSecond(), 12.0f);

    data.SetSelection(1);
    data.SetSelection(1);

    data.SetStreamed(true);
    EXPECT_TRUE(streamed);
    EXPECT_TRUE(data.Streamed());
    data.SetScrubbing(true);
    EXPECT_TRUE(data.ScrubbingEnabled());

    // Two changed ranges send 128 twice, two changed zooms 64 twice, and the first SetSelection(1)
    // sends 1. The repeated calls, SetStreamed and SetScrubbing add nothing.
    EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{128, 128, 64, 64, 1}));
}

// Each row: clips, one edit, the clip it looks at, the expected frames and
// played part, loop count, markers and flags words.
TEST_F(SoundEditData, ClipEditsKeepThePlacementRules)
{
    struct Case {
        const char* what;
        std::vector<Placement> clips;
        // Counted from 1 where clip frames count from 0: the clip from 8 to 12 has its edges at
        // markers 9 and 13. A first value of 0 stands for a row without markers.
        float markers[2];
        std::function<void(SE_SoundLevelDlgData&)> edit;
        int clip;
        // Neighbours and the clip's own other edge limit a frame. With clips 0-5 and 8-12, moving
        // the second start to 3 stops at 5, and moving it to 20 stops at 11, so one frame remains.
        long start, stop;
        // Seconds within the sound. SetStartTimeStopTime keeps the window's length when it hits an
        // end: in a sound of 4 seconds, -0.5 to 1.5 becomes 0 to 2, and 3 to 5 becomes 2 to 4.
        float in, out;
        // A played part of 1.5 seconds is 18 frames at 12 frames a second, so 5 loops need 90
        // frames and 2 need 36. A clip starting at 60 cuts the stop frame to 60 but leaves the
        // count at 5. The stop frame grows when the loops need it and is not pulled in when they
        // fit. In the longest row 15997 loops of 18 frames give 287946.
        long loops;
        // Compared just in rows that set markers. When the stop goes from 20 to 10, markers 12 and
        // 15 are both passed over: the start lands on the new edge, 10 + 1 = 11, and the end one
        // further on, at 12.
        float markersAfter[2];
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {"start raised to the previous clip's end", {{0, 5}, {8, 12}}, {0, 0},
         [](auto& d) { d.SetStartFrame(1, 3); }, 1, 5, 12, 0, 1, 1, {0, 0}, {8}},
        {"start lowered below its own stop", {{0, 5}, {8, 12}}, {0, 0},
         [](auto& d) { d.SetStartFrame(1, 20); }, 1, 11, 12, 0, 1, 1, {0, 0}, {8}},
        {"start below 0", {{4, 9}}, {0, 0}, [](auto& d) { d.SetStartFrame(0, -3); }, 0, 0, 9, 0, 1, 1, {0, 0}, {8}},
        {"the start marker follows the start", {{0, 5}, {8, 12}}, {9, 13},
         [](auto& d) { d.SetStartFrame(1, 6); }, 1, 6, 12, 0, 1, 1, {7, 13}, {8, 128}},
        {"markers passed over move with the stop", {{0, 5}, {8, 20}}, {12, 15},
         [](auto& d) { d.SetStopFrame(1, 10); }, 1, 8, 10, 0, 1, 1, {11, 12}, {8, 128}},
        {"the same start frame changes nothing", {{0, 5}, {8, 12}}, {9, 13},
         [](auto& d) { d.SetStartFrame(1, 8); }, 1, 8, 12, 0, 1, 1, {9, 13}, {}},
        {"stop lowered to the next clip's start", {{0, 5}, {8, 12}}, {0, 0},
         [](auto& d) { d.SetStopFrame(0, 10); }, 0, 0, 8, 0, 1, 1, {0, 0}, {8}},
        {"stop raised past its own start", {{3, 5}}, {0, 0}, [](auto& d) { d.SetStopFrame(0, 1); }, 0, 3, 4, 0, 1, 1,
         {0, 0}, {8}},
        {"stop time limited to the sound", {{0, 5, 0, 1, 4}}, {0, 0}, [](auto& d) { d.SetStopTime(0, 9); }, 0, 0, 5,
         0, 4, 1, {0, 0}, {2}},
        {"stop time before the start time", {{0, 5, 1, 2, 4}}, {0, 0}, [](auto& d) { d.SetStopTime(0, 0.5f); }, 0, 0,
         5, 1, 2, 1, {0, 0}, {}},
        {"start time at the stop time", {{0, 5, 1, 2, 4}}, {0, 0}, [](auto& d) { d.SetStartTime(0, 2.5f); }, 0, 0, 5,
         1, 2, 1, {0, 0}, {}},
        {"start time below 0", {{0, 5, 1, 2, 4}}, {0, 0}, [](auto& d) { d.SetStartTime(0, -1); }, 0, 0, 5, 0, 2, 1,
         {0, 0}, {2}},
        {"window shifted right to 0", {{0, 5, 1, 2, 4}}, {0, 0},
         [](auto& d) { d.SetStartTimeStopTime(0, -0.5f, 1.5f); }, 0, 0, 5, 0, 2, 1, {0, 0}, {2}},
        {"window shifted left to the end", {{0, 5, 1, 2, 4}}, {0, 0},
         [](auto& d) { d.SetStartTimeStopTime(0, 3, 5); }, 0, 0, 5, 2, 4, 1, {0, 0}, {2}},
        {"an empty window changes nothing", {{0, 5, 1, 2, 4}}, {0, 0},
         [](auto& d) { d.SetStartTimeStopTime(0, 3, 3); }, 0, 0, 5, 1, 2, 1, {0, 0}, {}},
        {"loops stop at the next clip", {{0, 19, 0, 1.5f, 4}, {60, 70}}, {0, 0},
         [](auto& d) { d.SetLooping(0, 5); }, 0, 0, 60, 0, 1.5f, 5, {0, 0}, {16}},
        {"loops of the last clip lengthen it", {{0, 19, 0, 1.5f, 4}}, {0, 0}, [](auto& d) { d.SetLooping(0, 5); }, 0,
         0, 90, 0, 1.5f, 5, {0, 0}, {16}},
        {"two loops lengthen to 36", {{0, 19, 0, 1.5f, 4}}, {0, 0}, [](auto& d) { d.SetLooping(0, 2); }, 0, 0, 36,
         0, 1.5f, 2, {0, 0}, {16}},
        {"loops that fit keep the stop frame", {{0, 50, 0, 1.5f, 4}}, {0, 0}, [](auto& d) { d.SetLooping(0, 2); },
         0, 0, 50, 0, 1.5f, 2, {0, 0}, {16}},
        {"loops bounded by the longest play", {{0, 19, 0, 1.5f, 4}}, {0, 0},
         [](auto& d) { d.SetLooping(0, 100000); }, 0, 0, 287946, 0, 1.5f, 15997, {0, 0}, {16}},
        {"the same loop count changes nothing", {{0, 19, 0, 1.5f, 4}}, {0, 0}, [](auto& d) { d.SetLooping(0, 1); },
         0, 0, 19, 0, 1.5f, 1, {0, 0}, {}},
        {"loops of an empty played part change nothing", {{0, 19, 1.5f, 1.5f, 4}}, {0, 0},
         [](auto& d) { d.SetLooping(0, 5); }, 0, 0, 19, 1.5f, 1.5f, 1, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.clips);
        data.SetRange(c.markers[0], c.markers[1]);
        // A range of 0 and 0 would be adjusted to the first frames, where edits to a clip's edges
        // could drag it along. The loop row that ends at 287946 passes 1000 too, and must still
        // leave these markers alone.
        if (c.markers[0] == 0) {
            // No markers in this row: put them out of the way.
            data.SetRange(1000, 1001);
        }
        float before[2];
        data.GetRange(before[0], before[1]);
        // The SetRange calls above have already sent 128, so the words are dropped here to leave
        // those of the edit alone.
        recorder.flags.clear();
        c.edit(data);
        EXPECT_EQ(data.GetStartFrame(c.clip), c.start);
        EXPECT_EQ(data.GetStopFrame(c.clip), c.stop);
        EXPECT_FLOAT_EQ(data.GetStartTime(c.clip), c.in);
        EXPECT_FLOAT_EQ(data.GetStopTime(c.clip), c.out);
        EXPECT_EQ(data.GetLooping(c.clip), c.loops);
        float after[2];
        data.GetRange(after[0], after[1]);
        if (c.markers[0] != 0) {
            EXPECT_FLOAT_EQ(after[0], c.markersAfter[0]);
            EXPECT_FLOAT_EQ(after[1], c.markersAfter[1]);
        } else {
            EXPECT_FLOAT_EQ(after[0], before[0]);
            EXPECT_FLOAT_EQ(after[1], before[1]);
        }
        // The whole vector is compared, so order counts too: the clip's 8 comes before the
        // markers' 128.
        EXPECT_EQ(recorder.flags, c.flags);
    }
}

TEST_F(SoundEditData, VolumeAndEnvelope)
{
    Use({{0, 5}});
    // Volume is held between 0 and 10, and a change of it sends no flags word.
    data.SetVolume(0, 12);
    EXPECT_FLOAT_EQ(data.GetVolume(0), 10.0f);
    data.SetVolume(0, -3);
    EXPECT_FLOAT_EQ(data.GetVolume(0), 0.0f);
    data.SetVolume(-1, 5); // ignored, and not thrown
    EXPECT_FLOAT_EQ(data.GetVolume(0), 0.0f);
    EXPECT_TRUE(recorder.flags.empty());

    SE_EnvelopeDesc envelope;
    EXPECT_FALSE(data.GetEnvelope(0, envelope));
    // The added point makes the envelope differ from the clip's initial state, so the first
    // SetEnvelope counts as a change and the second does not.
    ASSERT_TRUE(envelope.AddPoint(0.5f));
    data.SetEnvelope(0, envelope);
    data.SetEnvelope(0, envelope);
    SE_EnvelopeDesc back;
    EXPECT_TRUE(data.GetEnvelope(0, back));
    EXPECT_EQ(back, envelope);
    EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{32}));
    // Reading past the last clip throws, unlike SetVolume with index -1 above.
    EXPECT_THROW(data.GetStartFrame(1), std::out_of_range);
}

TEST_F(SoundEditData, InsertIsOKOutsideEveryClip)
{
    // The stop frame is the first free one: a clip from 3 to 8 blocks 7 but not 8. Its start frame
    // is taken, and a negative frame is refused even with no clips.
    const struct {
        std::vector<Placement> clips;
        long frame;
        bool ok;
    } cases[] = {
        {{{8, 12}}, 8, false}, {{{3, 8}}, 8, true}, {{{3, 8}}, 7, false}, {{}, -1, false}, {{}, 0, true},
    };
    for (const auto& c : cases) {
        Use(c.clips);
        EXPECT_EQ(data.InsertIsOK(c.frame), c.ok) << c.frame;
    }
}

TEST_F(SoundEditData, MoveSoundsRefusesOverlapsAndReordersOtherwise)
{
    const struct {
        const char* what;
        // Maps a clip's index before the move to its new start frame. A clip keeps its length, so
        // clip 0 put at 8 would cover 8 to 13 and run into the clip at 8 to 12.
        std::map<int, long> moves;
    } refused[] = {
        {"onto another clip's start", {{0, 8}}},
        {"into another clip", {{1, 3}}},
        {"before frame 0", {{0, -2}}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        Use({{0, 5}, {8, 12}});
        data.SetSelection(0);
        data.SetRange(9, 13);
        recorder.flags.clear();
        // A refused move is dropped whole: starts and selection stay as they were and no observer
        // hears of it.
        data.MoveSounds(r.moves);
        EXPECT_EQ(data.GetStartFrame(0), 0);
        EXPECT_EQ(data.GetStartFrame(1), 8);
        EXPECT_EQ(data.GetSelection(), 0);
        EXPECT_TRUE(recorder.flags.empty());
    }

    // Clip 0 moves behind clip 1: the order changes, the selection follows
    // its sound, the stop frame moves with the start.
    Use({{0, 5}, {8, 12}});
    // Taken before the move, since indices change with the order and the buffer is what identifies
    // the sound afterwards.
    SE_SoundBufferIntrf* first = data.GetSoundBuffer(0);
    data.SetSelection(0);
    recorder.flags.clear();
    data.MoveSounds({{0, 20}});
    EXPECT_EQ(data.GetSoundBuffer(1), first);
    EXPECT_EQ(data.GetStartFrame(0), 8);
    EXPECT_EQ(data.GetStartFrame(1), 20);
    EXPECT_EQ(data.GetStopFrame(1), 25);
    EXPECT_EQ(data.GetSelection(), 1);
    // The selection went from 0 to 1, yet no selection word is sent, because it still means the
    // same sound.
    EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{8}));

    // A clip that keeps its place takes the markers on its edges along.
    Use({{0, 5}, {8, 12}});
    data.SetRange(9, 13);
    recorder.flags.clear();
    // Moving the clip from 8 to 10 shifts both edges by 2, so markers 9 and 13 become 11 and 15.
    data.MoveSounds({{1, 10}});
    float start, end;
    data.GetRange(start, end);
    EXPECT_FLOAT_EQ(start, 11);
    EXPECT_FLOAT_EQ(end, 15);
    EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{8, 128}));

    // Nothing moves: nothing is sent.
    recorder.flags.clear();
    data.MoveSounds({{1, 10}});
    EXPECT_TRUE(recorder.flags.empty());
}

TEST_F(SoundEditData, EraseKeepsTheSelectionOnItsClip)
{
    const struct {
        const char* what;
        int selected, erased, after;
    } cases[] = {
        {"the selected clip", 1, 1, -1},
        {"a clip after it", 0, 2, 0},
        {"a clip before it", 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Use({{0, 5}, {8, 12}, {20, 30}});
        data.SetSelection(c.selected);
        SE_SoundBufferIntrf* selected = data.GetSoundBuffer(c.selected);
        // Counted after Use(), which itself releases and creates buffers, so the difference below
        // comes from the erase alone.
        const int live = editfx::ClipBuffer::s_live;
        recorder.flags.clear();
        data.EraseSoundBuffer(c.erased);
        EXPECT_EQ(data.GetNbOfBuffer(), 2);
        EXPECT_EQ(editfx::ClipBuffer::s_live, live - 1);
        EXPECT_EQ(data.GetSelection(), c.after);
        if (c.after >= 0) {
            EXPECT_EQ(data.GetSoundBuffer(c.after), selected);
        }
        // 5 is 4 + 1 in a single word; the 1 is what SetSelection sends, and it is included even
        // when the selected index stays the same.
        EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{5}));
    }
}

TEST_F(SoundEditData, PlaybackCollectionAndLipSyncByFrame)
{
    Use({{0, 5}, {8, 12}});
    AS_SoundCol* col = data.InitLevelPlayBack();
    ASSERT_NE(col, nullptr);
    ASSERT_EQ(col->size(), 2u);
    EXPECT_EQ((*col)[1].m_buffer, data.GetSoundBuffer(1));
    EXPECT_EQ((*col)[1].m_startFrame, 8);
    EXPECT_EQ((*col)[1].m_endFrame, 12);
    EXPECT_EQ(data.GetFirstStartFrame(), 0);
    EXPECT_EQ(data.GetLastStopFrame(), 12);

    EXPECT_FALSE(data.LipSyncExistAtFrame(9));
    // Lip sync is addressed by frame, and the clip covering the frame takes it: 9 lies in the clip
    // from 8 to 12. Frame 6 lies in no clip, so the next call has nothing to write to.
    data.SetLipSyncInfo(9, 3);
    data.SetLipSyncInfo(6, 2); // between clips: nothing
    EXPECT_TRUE(data.LipSyncExistAtFrame(9));
    EXPECT_FALSE(data.LipSyncExistAtFrame(2));
    UT_String name;
    int code = 0;
    EXPECT_TRUE(data.GetLipSyncInfo(9, name, code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(data.GetLipSyncInfo(6, name, code));
}

namespace {

// Notes the cell and frame rate each analysis is asked for.
class NotingConverter : public SE_SoundConverter {
public:
    using SE_SoundConverter::CoreLipSyncCompute;
    // Overriding one overload would hide the base class's others of that name, hence the
    // using-declaration. The body notes its arguments and runs no analysis.
    void CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double frameRate, SE_SoundConverterProgressIntrf*) override
    {
        cells.push_back(cell);
        rates.push_back(frameRate);
    }
    std::vector<AS_DopeSheetSoundCell*> cells;
    std::vector<double> rates;
};

class NotingConverters : public SE_SoundConverterFactory {
public:
    // The old instance is read in the initialiser list, before the body overwrites it. The
    // destructor puts it back, so the replacement lasts as long as this object and later tests get
    // the former factory.
    NotingConverters() : m_before(_instance) { _instance = this; }
    ~NotingConverters() override { _instance = m_before; }
    UT_SharedPtr<SE_SoundConverter> Converter() override { return converter; }
    UT_SharedPtr<NotingConverter> converter{new NotingConverter};

private:
    SE_SoundConverterFactory* m_before;
};

} // namespace

TEST_F(SoundEditData, ComputeLipSyncAnalysesTheClipAtTheEditorsFrameRate)
{
    // 15 differs from the fixture's usual 12, so the rate noted below must come from SetPars.
    Use({{0, 5}, {8, 12}}, 15);
    NotingConverters converters;
    data.ComputeLipSync(1, nullptr);
    ASSERT_EQ(converters.converter->cells.size(), 1u);
    // Comparing addresses shows that the converter gets the editor's own cell and not a copy, so
    // results written to it would reach the clip.
    EXPECT_EQ(converters.converter->cells[0], &cells[1]);
    EXPECT_EQ(converters.converter->rates[0], 15.0);
}
