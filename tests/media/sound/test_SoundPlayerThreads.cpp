// A player's streaming thread against its owner on the GUI thread: runs that
// end by themselves while the owner stops, restarts or destroys the player,
// and the manager's end notices while players of the same buffers come and
// go. Built into the media test program and, on stand-in sounds, into the
// ThreadSanitizer program (test_soundplayer_threads).

#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundPlayerManager.h"
#include "media/sound/SoundPlayerThreads.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

// Frames of a ramp: what is heard does not matter here, only when it ends.
class RampIterator : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;
    explicit RampIterator(unsigned long frames) : m_count(frames) {}
    bool Begin(unsigned long, int, int) override
    {
        m_position = 0;
        return true;
    }
    void Seek(unsigned long frame) override { m_position = std::min(frame, m_count); }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        auto* s = static_cast<int16_t*>(out);
        const unsigned long n = std::min(frames, m_count - m_position);
        for (unsigned long i = 0; i < n; ++i)
            s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(m_position + i);
        m_position += n;
        frames = n;
        return n > 0;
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

bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && !done(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

TEST(SoundPlayerThreads, EveryRunEndsOnceWhateverTheOwnerDoes)
{
    // Real-time silent sinks: sounds of 1 to 15 ms, ending on their
    // threads while the owner reads the clock, stops, plays again or
    // destroys the player.
    std::atomic<int> notices{0};
    int runs = 0;
    for (int round = 0; round < 400; ++round) {
        const unsigned long frames = 20 + static_cast<unsigned long>(round % 9) * 37;
        auto player =
            std::make_unique<MMX_SinkSoundPlayer>(new RampIterator(frames), std::make_unique<MMX_SilentSink>());
        player->SetStoppedNotice([&notices] { ++notices; });
        player->Play();
        ++runs;
        switch (round % 4) {
        case 0: // destroyed at once
            break;
        case 1:
            (void)player->GetCurrentPlayTime();
            player->Stop();
            EXPECT_FALSE(player->IsPlaying());
            break;
        case 2: // a second run once the first has ended by itself
            ASSERT_TRUE(WaitUntil([&] { return !player->IsPlaying(); }));
            player->Seek(0.0f);
            player->Play();
            ++runs;
            break;
        default:
            std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 7)));
            (void)player->GetCurrentPlayTime();
            break;
        }
        player.reset();
    }
    EXPECT_EQ(notices.load(), runs);
}

TEST(SoundPlayerThreads, ScrubMovesAndFrameStepsWhileTheOutputReports)
{
    // The scrub loop refilled on the streaming thread while the GUI thread
    // moves it; frame slices queued while the output reports the last ones.
    for (int round = 0; round < 20; ++round) {
        MMX_SinkSoundPlayer player(new RampIterator(2 * 22050), std::make_unique<MMX_SilentSink>());
        player.StartScrubbing(0.5f, 0.05f);
        for (int i = 0; i < 200; ++i) {
            player.DoScrubbing(static_cast<float>((i * 7 + round) % 40) / 20.0f);
            EXPECT_GE(player.GetCurrentPlayTime(), 0.0f);
            if (i % 20 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        player.StopScrubbing();
        EXPECT_FALSE(player.IsPlaying());
        player.StartFrameMode();
        for (int frame = 0; frame < 100; ++frame) {
            // Mostly forward, now and then a jump back.
            EXPECT_TRUE(player.PlayFrame(frame % 17 == 16 ? frame / 2 : frame, 480.0f));
            if (frame % 10 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        player.StopFrameMode();
    }
}

TEST(SoundPlayerThreads, ShortSoundsEndingWhilePlayersComeAndGo)
{
    // Each sound lasts about 2 ms: its end notices cross the GUI thread's
    // starts and stops of players of the same buffers, often at addresses
    // just freed.
    std::unique_ptr<SE_SoundBufferIntrf> a = MakeShortSoundBuffer(40);
    std::unique_ptr<SE_SoundBufferIntrf> b = MakeShortSoundBuffer(60);
    ASSERT_TRUE(a && b);
    MMX_AudioSink::s_maker = [] { return std::unique_ptr<MMX_AudioSink>(std::make_unique<MMX_SilentSink>()); };
    {
        MMX_SoundPlayerManager manager;
        for (int round = 0; round < 500; ++round) {
            manager.PlayerStart(a.get(), 0.0f);
            manager.PlayerStart(b.get(), 0.0f);
            (void)manager.PlayerGetCurrentTime(b.get());
            if (round % 3 == 0)
                manager.PlayerStop(a.get());
            if (round % 5 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            QCoreApplication::processEvents();
            if (round % 7 == 0)
                manager.PlayerStopAll();
        }
        EXPECT_TRUE(WaitUntil([&] { return manager.PlayerCount() == 0; }));
    }
    MMX_AudioSink::s_maker = nullptr;
}
