// The scene sound-track services the player manager gives playback and
// scrubbing: the scene's column (enabled, shown clips overlapping the
// iterator's frame range, moved by a shift) and the player's ownership of
// the iterator it is made on, whether or not a player comes back.
#include "SoundTestSupport.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/MMX_SoundTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Counts its live instances in an int owned by the test, which makes the deletion of an iterator
// visible after its pointer is gone. The int must outlive the iterator, as the destructor writes
// to it.
struct CountingIterator : MMX_SoundTrackDataIterator {
    explicit CountingIterator(int& live) : m_live(live) { ++m_live; }
    ~CountingIterator() override { --m_live; }
    void AddBuffers(const AS_SoundCol&) override {}
    int& m_live;
};

struct OwningPlayer : MMX_SoundPlayer {
    // Takes ownership of the iterator, so deleting the player deletes the iterator with it.
    explicit OwningPlayer(SE_SoundDataIteratorInterface* it) : m_it(it) {}
    void Play() override {}
    void StartFrameMode() override {}
    void StopFrameMode() override {}
    void DoFrameMode(int, float) override {}
    std::unique_ptr<SE_SoundDataIteratorInterface> m_it;
};

// Makes a player, none, or throws, as told.
struct Manager : SE_SoundPlayerManagerAbstract {
    enum Mode { kPlayer, kNone, kThrow } mode = kPlayer;
    // Installs itself as the one manager for as long as it lives. The destructor sets null and
    // restores no earlier manager, so two of these must not overlap; a test that declares none
    // runs without a manager.
    Manager() { m_impl = this; }
    ~Manager() override { m_impl = nullptr; }
    bool IsFormatSupported(const UT_String&) override { return true; }
    // In the modes kNone and kThrow the iterator is left untouched here, so freeing it falls to
    // the static MMX_SoundPlayer::CreateSoundPlayer that called.
    MMX_SoundPlayer* CreateSoundPlayer(SE_SoundDataIteratorInterface* it) override
    {
        if (mode == kThrow)
            throw std::runtime_error("no device");
        return mode == kPlayer ? new OwningPlayer(it) : nullptr;
    }
};

class SoundTrackServices : public ::testing::Test {
protected:
    SoundTrackServices()
    {
        // Three seconds are 72 frames at 24 a second, longer than the last clip end used below,
        // which is 50.
        bytes = MakeToneWav(8000, 1, 3.0);
        tone = env.manager().CreateWithPtr(UT_String("tone.wav"), reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size());
        scene.Initialize(1, UT_String("S"), nullptr);
    }
    AS_SoundLevel* Sound(int id, std::vector<std::pair<uint32_t, uint32_t>> cells)
    {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Snd"), DopeSheetLevelId(id));
        for (auto [start, stop] : cells) {
            SE_SoundBufferDesc desc;
            desc.m_startFrame = start;
            desc.m_stopFrame = stop;
            // The end of the clip in seconds at 24 frames a second, counted from the clip's own
            // start: the pair {20, 30} gives 10 / 24, about 0.417.
            desc.m_outTime = static_cast<float>(stop - start) / 24.0f;
            EXPECT_GT(level->Import(tone, desc), 0);
        }
        scene.AddLevel(level, false);
        return level;
    }
    SoundEnvironment env;
    std::string bytes;
    UT_SharedPtr<SE_SoundData> tone;
    CDopeSheetObj scene;
};

TEST_F(SoundTrackServices, TheColumnHoldsTheShownEnabledClipsOverlappingTheRangeMovedByTheShift)
{
    Manager manager;
    // Just this first element may show up in the column: the second is disabled and the third
    // hidden, though both overlap the ranges tested.
    Sound(1, {{0, 10}, {20, 30}, {40, 50}});
    AS_SoundLevel* off = Sound(2, {{0, 50}});
    off->SetEnabled(false);
    Sound(3, {{5, 15}});
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    order->SetSceneVisible(order->GetIdxFromLevelId(DopeSheetLevelId(3)), false);

    struct Case {
        int first;
        int last;
        int shift;
        std::vector<std::pair<int, int>> expected; // (start + offset, end + offset)
    };
    // A clip's start counts as inside and its stop as outside. Range 9..20 meets {0, 10} at frame
    // 9 and {20, 30} at frame 20, while 10..19 meets neither, since frame 10 is already past the
    // first clip.
    const Case cases[] = {
        {0, 100, 0, {{0, 10}, {20, 30}, {40, 50}}},
        {9, 20, 0, {{0, 10}, {20, 30}}},   // touching both ends
        {10, 19, 0, {}},                     // between two clips
        {25, 25, 7, {{27, 37}}},             // one frame, moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        AS_CellIterator it(&scene, order);
        it.SetSelection(AS_COVisIdx::AllGroup, c.first, 0, c.last, order->GetVisibleSize(AS_COVisIdx::AllGroup) - 1);
        AS_SoundCol column;
        MMX_SoundTrackExporter::BuildSoundTrackForOneScene(it, c.shift, column);
        std::vector<std::pair<int, int>> got;
        // Offset and frame are added so that the check does not depend on how the shift is split
        // between them: clip {20, 30} with shift 7 must come out as 27 and 37.
        for (const AS_SoundColElem& e : column)
            got.emplace_back(e.m_frameOffset + e.m_startFrame, e.m_frameOffset + e.m_endFrame);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
    // Without a selection, or without a manager, nothing.
    AS_CellIterator empty(&scene, order);
    AS_SoundCol column;
    MMX_SoundTrackExporter::BuildSoundTrackForOneScene(empty, 0, column);
    EXPECT_TRUE(column.empty());
}

TEST_F(SoundTrackServices, WithoutAManagerTheColumnStaysEmpty)
{
    // No Manager is declared here, so this clip, which the full iteration covers, must still give
    // an empty column.
    Sound(1, {{0, 10}});
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    it.BeginVisibleFullIteration(true);
    AS_SoundCol column;
    MMX_SoundTrackExporter::BuildSoundTrackForOneScene(it, 0, column);
    EXPECT_TRUE(column.empty());
}

TEST_F(SoundTrackServices, ThePlayerTakesItsIteratorInEveryCase)
{
    int live = 0;
    {
        // No manager: the iterator goes at once.
        EXPECT_EQ(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(live)), nullptr);
        EXPECT_EQ(live, 0);
    }
    Manager manager;
    // Manager does not override these two, so the null comes from the base class.
    EXPECT_EQ(manager.CreateFrameTrackDataIterator(22050, 16, 2, 24), nullptr);
    EXPECT_EQ(manager.CreateSoundTrackDataIterator(true, 22050, 16, 2, 24), nullptr);
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(live)));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(live, 1);
    player.reset();
    EXPECT_EQ(live, 0);
    manager.mode = Manager::kNone;
    EXPECT_EQ(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(live)), nullptr);
    EXPECT_EQ(live, 0);
    manager.mode = Manager::kThrow;
    // The exception must reach the caller, and the iterator must be freed on the way; the live
    // count below shows both halves of the rule hold together.
    EXPECT_THROW(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(live)), std::runtime_error);
    EXPECT_EQ(live, 0);
}

} // namespace
