// The frame-triggered mix between the timeline's thread and the player's.
// Built into the media test program and, on stand-in sounds, into the
// ThreadSanitizer program (test_soundmix_threads).

#include "media/sound/MMX_SoundTrackMix.h"
#include "media/sound/SoundMixThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

TEST(SoundFrameMix, TriggeringWhileAnotherThreadFillsIsClean)
{
    const std::unique_ptr<SoundMixThreadClips> clips = MakeSoundMixThreadClips();
    MMX_FrameTrackMix mix(22050, 16, 2, 24);
    mix.AddBuffers(clips->column);
    mix.Begin(22050, 16, 2);
    std::atomic<bool> done{false};
    std::thread player([&] {
        std::vector<int16_t> buffer(512 * 2);
        for (int round = 0; round < 10000; ++round) {
            unsigned long n = 512;
            mix.FillNextBuffer(buffer.data(), n);
            ASSERT_EQ(n, 512u);
        }
        done = true;
    });
    unsigned long frame = 0;
    for (int round = 0; !done; ++round) {
        // Mostly forward, now and then back.
        frame = round % 7 == 6 ? frame / 2 : frame + 1;
        mix.TriggerFrame(frame % 40);
    }
    player.join();
    EXPECT_EQ(mix.GetPosition(), 10000u * 512u);
}
