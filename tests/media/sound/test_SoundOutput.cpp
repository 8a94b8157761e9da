// The sound output's side of a player: the feed between the blocks and an
// output pulling frames (what is handed over, when a block counts as heard,
// what silencing drops), and the choice of output on a machine without one.

#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_DeviceFeed.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A block whose frames carry their number (both channels).
std::vector<int16_t> Numbered(int from, unsigned long frames)
{
    std::vector<int16_t> samples(frames * 2);
    for (unsigned long i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(from + static_cast<int>(i));
    return samples;
}

std::vector<int16_t> Pull(MMX_DeviceFeed& feed, uint64_t frames)
{
    std::vector<int16_t> out(frames * 2, -1);
    feed.Read(out.data(), frames);
    return out;
}

} // namespace

TEST(SoundOutput, BlocksAreHeardOnceTheProcessedPositionPassesTheirEnd)
{
    MMX_DeviceFeed feed;
    const std::vector<int16_t> a = Numbered(1, 8192), b = Numbered(10000, 1808);
    feed.Queue(0, a.data(), 8192);
    feed.Queue(1, b.data(), 1808);
    // The output reads ahead of what it has played: 3000 frames at a time.
    std::vector<int16_t> stream;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int16_t> chunk = Pull(feed, 3000);
        stream.insert(stream.end(), chunk.begin(), chunk.end());
    }
    ASSERT_EQ(stream.size(), 2u * 12000);
    EXPECT_EQ(stream[0], 1);
    EXPECT_EQ(stream[2 * 8191], 8192);
    EXPECT_EQ(stream[2 * 8192], 10000) << "the second block follows at once";
    EXPECT_EQ(stream[2 * (8192 + 1807)], 10000 + 1807);
    EXPECT_EQ(stream[2 * 10000], 0) << "silence once nothing waits";

    struct Step {
        uint64_t processed;
        std::vector<int> heard;
    };
    const Step steps[] = {
        {0, {}}, {8191, {}}, {8192, {0}}, {8192, {}}, {9999, {}}, {10000, {1}}, {12000, {}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(feed.TakeHeard(step.processed), step.heard) << step.processed;
}

TEST(SoundOutput, SilenceDropsEveryBlockUntilTheOutputRestarts)
{
    MMX_DeviceFeed feed;
    const std::vector<int16_t> a = Numbered(1, 8192), b = Numbered(20000, 100);
    feed.Queue(0, a.data(), 8192);
    feed.Queue(1, a.data(), 8192);
    (void)Pull(feed, 8192 + 10); // block 0 handed over, block 1 begun
    feed.Silence();
    EXPECT_TRUE(feed.ResetWanted());
    EXPECT_TRUE(feed.TakeHeard(1u << 30).empty()) << "dropped blocks are never reported";
    // Queued before the output was reset: it waits for the restart.
    feed.Queue(0, b.data(), 100);
    EXPECT_EQ(Pull(feed, 10)[0], 0);
    feed.Restarted();
    EXPECT_FALSE(feed.ResetWanted());
    // The restarted output counts from 0 again.
    const std::vector<int16_t> after = Pull(feed, 200);
    EXPECT_EQ(after[0], 20000);
    EXPECT_EQ(after[2 * 100], 0);
    EXPECT_TRUE(feed.TakeHeard(99).empty());
    EXPECT_EQ(feed.TakeHeard(100), std::vector<int>{0});
}

TEST(SoundOutput, WithoutAnOutputDeviceThePlayerRunsOnTheSilentSink)
{
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has a sound output";
    EXPECT_EQ(MMX_CreateDeviceSink(), nullptr);
    const std::unique_ptr<MMX_AudioSink> sink = MMX_AudioSink::Create();
    ASSERT_TRUE(sink);
    EXPECT_TRUE(dynamic_cast<MMX_SilentSink*>(sink.get()));
}
