// The sound output's side of a player: the feed between the blocks and an
// output pulling frames (what is handed over, when a block counts as heard,
// what silencing drops), and the choice of output on a machine without one.

#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_DeviceFeed.h"
#include "media/sound/MMX_SinkSoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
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

// Silence of a given length.
class QuietIterator : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;
    explicit QuietIterator(unsigned long frames) : m_count(frames) {}
    bool Begin(unsigned long, int, int) override { return true; }
    void Seek(unsigned long frame) override { m_position = std::min(frame, m_count); }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        frames = std::min(frames, m_count - m_position);
        std::fill_n(static_cast<int16_t*>(out), frames * 2, int16_t(0));
        m_position += frames;
        return frames > 0;
    }
    int GetChannels() const override { return 2; }
    unsigned long GetSampleRate() const override { return 22050; }
    int GetSampleSize() const override { return 16; }
    unsigned long GetSampleCount() const override { return m_count; }
    unsigned long GetPosition() const override { return m_position; }

private:
    unsigned long m_count;
    unsigned long m_position = 0;
};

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

    using H = MMX_DeviceFeed::Heard;
    struct Step {
        uint64_t processed;
        std::vector<H> heard;
        uint64_t audible;
    };
    const Step steps[] = {
        {0, {}, 0},           {8191, {}, 8191},        {8192, {{0, 8192}}, 8192}, {8192, {}, 8192},
        {9999, {}, 9999}, {10000, {{1, 10000}}, 10000}, {12000, {}, 10000},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(feed.TakeHeard(step.processed) == step.heard) << step.processed;
        EXPECT_EQ(feed.AudibleFrames(), step.audible) << step.processed;
    }
}

TEST(SoundOutput, SilenceDropsEveryBlockUntilTheOutputRestarts)
{
    MMX_DeviceFeed feed;
    const std::vector<int16_t> a = Numbered(1, 8192), b = Numbered(20000, 100);
    feed.Queue(0, a.data(), 8192);
    feed.Queue(1, a.data(), 8192);
    (void)Pull(feed, 8192 + 10); // block 0 handed over, block 1 begun
    EXPECT_EQ(feed.TakeHeard(8192 + 5).size(), 1u) << "block 0 heard, 5 frames of block 1";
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
    // The clock kept what was heard before the silence (block 0 and 5
    // frames of block 1) and goes on from there.
    const std::vector<MMX_DeviceFeed::Heard> heard = feed.TakeHeard(100);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].block, 0);
    EXPECT_EQ(heard[0].audible, 8192u + 5u + 100u);
}

TEST(SoundOutput, TheClockStandsStillWhileTheOutputPlaysSilence)
{
    MMX_DeviceFeed feed;
    // The output had read ahead before the sound came.
    (void)Pull(feed, 3000);
    const std::vector<int16_t> a = Numbered(1, 1000);
    feed.Queue(0, a.data(), 1000);
    (void)Pull(feed, 3000);
    struct Step {
        uint64_t processed;
        uint64_t audible;
    };
    for (const Step& step : {Step{1000, 0}, Step{3000, 0}, Step{3500, 500}, Step{4000, 1000}, Step{5900, 1000}}) {
        (void)feed.TakeHeard(step.processed);
        EXPECT_EQ(feed.AudibleFrames(), step.audible) << step.processed;
    }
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

TEST(SoundOutput, OnAnOutputDeviceASoundEndsOnceHeard)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has no sound output";
    std::unique_ptr<MMX_AudioSink> sink = MMX_CreateDeviceSink();
    ASSERT_TRUE(sink) << "the output did not open";
    // 20000 frames (0.91 s): a full block and a short last one.
    MMX_SinkSoundPlayer player(new QuietIterator(20000), std::move(sink));
    std::atomic<int> notices{0};
    player.SetStoppedNotice([&notices] { ++notices; });
    const auto start = std::chrono::steady_clock::now();
    player.Play();
    ASSERT_TRUE(player.IsPlaying());
    float last = 0;
    while (notices == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        const float now = player.GetCurrentPlayTime();
        if (now >= 0) {
            EXPECT_GE(now + 0.02f, last) << "the play time never goes back";
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(notices.load(), 1);
    // Not before it could have been heard.
    EXPECT_GE(seconds, 20000.0 / 22050.0 - 0.02);
    EXPECT_FALSE(player.IsPlaying());
}
