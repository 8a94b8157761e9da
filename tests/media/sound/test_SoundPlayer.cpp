// The sound player on a sink with a manual clock: streamed blocks against
// sox renders, the scrub loop's fades, frame slices, the player manager
// (ends delivered to the GUI thread by serial number) and the media sound
// player.

#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_MediaSoundPlayer.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"
#include "media/sound/MMX_SoundPlayerManager.h"
#include "media/sound/ManualSink.h"
#include "media/sound/SoundFixtures.h"
#include "media/sound/SoundPlayerThreads.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Literal numbers further down depend on this rate: the "22050" in the sox arguments, the
// 66150-frame loop (3 s) and the slice lengths. One 8192-frame block lasts about 0.37 s.
constexpr unsigned long kRate = 22050;

// Left: 8000 throughout; right: the frame's position / 4, so that the
// samples tell where they were read.
class TagIterator : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;
    explicit TagIterator(unsigned long frames) : m_count(frames) {}
    // The requested format is ignored, and the position goes back to 0, so a Seek has to come
    // after Begin to have an effect.
    bool Begin(unsigned long, int, int) override
    {
        m_position = 0;
        return true;
    }
    // Clamping to the count keeps m_count - m_position in FillNextBuffer from wrapping around,
    // since both are unsigned.
    void Seek(unsigned long frame) override { m_position = std::min(frame, m_count); }
    // frames holds the room in out on entry and the frames written on return. A short last fill
    // still returns true; false means that nothing was left.
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        auto* s = static_cast<int16_t*>(out);
        const unsigned long n = std::min(frames, m_count - m_position);
        for (unsigned long i = 0; i < n; ++i) {
            s[2 * i] = 8000;
            s[2 * i + 1] = Tag(m_position + i);
        }
        m_position += n;
        frames = n;
        return n > 0;
    }
    int GetChannels() const override { return 2; }
    unsigned long GetSampleRate() const override { return kRate; }
    int GetSampleSize() const override { return 16; }
    unsigned long GetSampleCount() const override { return m_count; }
    unsigned long GetPosition() const override { return m_position; }
    // Dividing by 4 keeps the tags of a 5 s sound within int16_t: 110250 / 4 is 27562. Four
    // neighbouring frames share a tag, so a check on the right channel can miss a shift of up to
    // three frames.
    static int16_t Tag(unsigned long position) { return static_cast<int16_t>(position / 4); }

private:
    unsigned long m_count;
    unsigned long m_position = 0;
};

// Counts the end notices of a player's runs.
struct Notices {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    // The hook keeps a pointer to this object, so the Notices must outlive the last run that can
    // call it.
    std::function<void()> Hook()
    {
        return [this] {
            {
                // The lock ends before notify_all, so a woken waiter can take the mutex at once.
                std::lock_guard lock(mutex);
                ++count;
            }
            cv.notify_all();
        };
    }
    // Gives up after 20 s, so a lost notice fails the test instead of hanging it. The predicate
    // also covers a notice that came before the wait began.
    bool WaitFor(int n)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

// The player owns the sink; the raw pointer is for driving the clock and is valid only as long as
// the player lives.
struct Rig {
    ManualSink* sink;
    std::unique_ptr<MMX_SinkSoundPlayer> player;
};

Rig Make(SE_SoundDataIteratorInterface* iterator)
{
    auto sink = std::make_unique<ManualSink>();
    // Taken before the move, which leaves the unique_ptr empty.
    ManualSink* raw = sink.get();
    return Rig{raw, std::make_unique<MMX_SinkSoundPlayer>(iterator, std::move(sink))};
}

// Turns frames into the seconds that the sink's clock is advanced by.
double Seconds(unsigned long frames) { return static_cast<double>(frames) / kRate; }

// A stereo 22050 Hz sound of exactly that many frames, written by sox.
QString SoxSound(unsigned long frames)
{
    const QString path = soundfx::Folder() + QString("/player%1.wav").arg(frames);
    // The name holds just the length, so tests asking for the same length share one file. The "s"
    // after the number makes sox count samples instead of seconds, and each channel gets its own
    // tone, so swapped channels would show.
    if (!QFile::exists(path))
        soundfx::Run("sox", {"-r", "22050", "-c", "2", "-n", "-b", "16", path, "synth", QString("%1s").arg(frames),
                             "sine", "300", "sine", "450", "gain", "-6"});
    return path;
}

std::unique_ptr<SE_SoundBufferIntrf> WholeBuffer(const QString& path)
{
    return std::unique_ptr<SE_SoundBufferIntrf>(
        MMX_SoundBufferFactory::Instance().Create(soundfx::SoundOf(path), 24));
}

std::vector<int16_t> SoxRaw(const QString& path)
{
    const std::vector<uint8_t> raw = soundfx::Reference(path, kRate, 16, 2, false);
    // The reference comes as bytes; two make a sample, and two samples, left then right, make a
    // frame.
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}

// Lengths in frames, in the order received. A silence has a negative block number and counts as 0,
// so an unexpected one shows up in a comparison.
std::vector<size_t> BlockSizes(const ManualSink& sink)
{
    std::vector<size_t> sizes;
    for (const ManualSink::Received& r : sink.GetReceived())
        sizes.push_back(r.block < 0 ? 0 : r.samples.size() / 2);
    return sizes;
}

} // namespace

// Kept out of the unnamed namespace because test_SoundPlayerThreads.cpp calls it too.
std::unique_ptr<SE_SoundBufferIntrf> MakeShortSoundBuffer(unsigned long frames)
{
    return WholeBuffer(SoxSound(frames));
}

namespace {

// The clamp lets callers pass a ramp's value beyond its ends: a gain of 2.5 counts as 1. The
// product is cut towards zero, and the tests compare exactly, so the player has to round the same
// way.
int16_t Faded(int16_t value, double g) { return static_cast<int16_t>(value * std::clamp(g, 0.0, 1.0)); }

} // namespace

TEST(SoundPlayer, StreamsBlocksOfTheSoundAndEndsOnce)
{
    struct Case {
        unsigned long frames;
        std::vector<size_t> blocks;
    };
    // 16384 is exactly two blocks: no empty third block may follow. The other two lengths end in a
    // partial block, such as 10000 - 8192 = 1808.
    const Case cases[] = {{10000, {8192, 1808}}, {16384, {8192, 8192}}, {20000, {8192, 8192, 3616}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const QString path = SoxSound(c.frames);
        // Declared before the rig so that it is destroyed after it: the player's iterator works on
        // this buffer.
        std::unique_ptr<SE_SoundBufferIntrf> buffer = WholeBuffer(path);
        ASSERT_TRUE(buffer);
        Rig rig = Make(new MMX_SoundBufferDataIterator(buffer.get(), -1));
        Notices notices;
        // Set before Play, because the run ends on another thread.
        rig.player->SetStoppedNotice(notices.Hook());
        rig.player->Play();
        ASSERT_TRUE(rig.player->IsPlaying());
        // Block by block: each one heard lets the thread queue the next.
        for (size_t i = 2; i < c.blocks.size(); ++i) {
            // Play queues two blocks by itself, so just the 20000-frame case gets here: one
            // block's time is heard, then the third block must arrive.
            rig.sink->Advance(Seconds(8192));
            ASSERT_TRUE(rig.sink->WaitForReceived(i + 1));
        }
        // At most two blocks are still waiting, so this much time ends the sound in all three
        // cases.
        rig.sink->Advance(Seconds(2 * 8192));
        // The end must have been reported before the received blocks are compared, or the
        // streaming thread might still be at work.
        ASSERT_TRUE(notices.WaitFor(1));
        EXPECT_EQ(BlockSizes(*rig.sink), c.blocks);
        const std::vector<int16_t> heard = rig.sink->Samples();
        const std::vector<int16_t> reference = SoxRaw(path);
        ASSERT_EQ(heard.size(), 2 * c.frames);
        EXPECT_TRUE(heard == reference);
        rig.player->Stop();
        EXPECT_FALSE(rig.player->IsPlaying());
        // Stopping a run that has already ended must not send a second notice.
        EXPECT_EQ(notices.count, 1);
    }
}

// The first fill yields nothing, so Play must neither start a run nor send anything to the sink,
// not even a silence. A play time of -1 stands for "not playing".
TEST(SoundPlayer, AnEmptySoundStaysIdle)
{
    Rig rig = Make(new TagIterator(0));
    rig.player->Play();
    EXPECT_FALSE(rig.player->IsPlaying());
    EXPECT_TRUE(rig.sink->GetReceived().empty());
    EXPECT_EQ(rig.player->GetCurrentPlayTime(), -1.0f);
}

TEST(SoundPlayer, PlayTimeFollowsTheSinkClockFromTheSeekTime)
{
    Rig rig = Make(new TagIterator(3 * kRate));
    EXPECT_EQ(rig.player->GetCurrentPlayTime(), -1.0f);
    rig.player->Seek(2.0f);
    rig.player->Play();
    // Past the end of the first block: the time counts on from its end.
    rig.sink->Advance(0.5);
    EXPECT_NEAR(rig.player->GetCurrentPlayTime(), 2.5f, 1e-3);
    // Index 1 is the right channel of the first frame, whose tag shows that reading began at 2 s,
    // frame 44100.
    EXPECT_EQ(rig.sink->GetReceived()[0].samples[1], TagIterator::Tag(2 * kRate));
    rig.player->Stop();
    EXPECT_EQ(rig.player->GetCurrentPlayTime(), -1.0f);
}

TEST(SoundPlayer, ScrubLoopRestartsWithFades)
{
    Rig rig = Make(new TagIterator(5 * kRate));
    // Five seconds are asked for and four remain after 1 s, yet the expected loop is 3 s long.
    rig.player->StartScrubbing(1.0f, 5.0f);
    // Scrubbing does not count as playing; the play time is what shows that it is active.
    EXPECT_FALSE(rig.player->IsPlaying());
    EXPECT_FLOAT_EQ(rig.player->GetCurrentPlayTime(), 1.0f);
    // Nine blocks cover the 3 s loop (66150 frames) and its restart.
    for (size_t n = 3; n <= 9; ++n) {
        // Two blocks are queued at the start, and each block heard makes room for one more. Nine
        // blocks hold 73728 frames, enough to pass the restart at 66150 and its fade in.
        rig.sink->Advance(Seconds(8192));
        ASSERT_TRUE(rig.sink->WaitForReceived(n));
    }
    const std::vector<int16_t> s = rig.sink->Samples();
    const unsigned long loop = 66150;
    ASSERT_GT(s.size() / 2, loop + 400);
    // Both ends of each 400-frame ramp, a point in the steady middle, and the restart, where the
    // fade in begins again.
    for (unsigned long f : {0ul, 1ul, 200ul, 399ul, 400ul, 30000ul, loop - 400, loop - 1, loop, loop + 200}) {
        SCOPED_TRACE(f);
        // Position within the loop. For f = loop + 200, q is 200 and the gain 0.5, so the left
        // channel is 4000; for f = loop - 1 the gain is 1 - 399 * 0.0025 = 0.0025.
        const unsigned long q = f % loop;
        double g = 1.0;
        if (q < 400)
            g = q * 0.0025;
        else if (q >= loop - 400)
            g = 1.0 - (q - (loop - 400)) * 0.0025;
        EXPECT_EQ(s[2 * f], Faded(8000, g));
        EXPECT_EQ(s[2 * f + 1], Faded(TagIterator::Tag(kRate + q), g));
    }
    // Plain numbers, so that a mistake shared by Faded and the gain formula above cannot hide.
    EXPECT_EQ(s[2 * 200], 4000);
    EXPECT_EQ(s[2 * 400], 8000);
    rig.player->StopScrubbing();
    EXPECT_EQ(rig.player->GetCurrentPlayTime(), -1.0f);
}

TEST(SoundPlayer, AMovedScrubIsHeardAfterAFadeOut)
{
    Rig rig = Make(new TagIterator(5 * kRate));
    rig.player->StartScrubbing(1.0f, 2.0f);
    rig.sink->Advance(0.1);
    rig.player->DoScrubbing(3.0f);
    // The reported time jumps at once, although the sound already queued is still from the old
    // place.
    EXPECT_FLOAT_EQ(rig.player->GetCurrentPlayTime(), 3.0f);
    // Two blocks were queued before the move: the refill of the first ends
    // the old loop over 400 frames and starts at 3 s fading in.
    rig.sink->Advance(Seconds(8192));
    ASSERT_TRUE(rig.sink->WaitForReceived(3));
    const std::vector<int16_t> third = rig.sink->GetReceived()[2].samples;
    // The old loop goes on where the two queued blocks stopped, 16384 frames after 1 s, while its
    // gain falls from 1.
    for (unsigned long i : {0ul, 100ul, 399ul}) {
        EXPECT_EQ(third[2 * i], Faded(8000, 1.0 - i * 0.0025)) << i;
        EXPECT_EQ(third[2 * i + 1], Faded(TagIterator::Tag(kRate + 16384 + i), 1.0 - i * 0.0025)) << i;
    }
    // The new place starts right after the 400 frames of fade out, at frame 66150 of the sound. At
    // j = 1000 the ramp is long over and the clamp holds the gain at 1.
    for (unsigned long j : {0ul, 1ul, 200ul, 400ul, 1000ul}) {
        EXPECT_EQ(third[2 * (400 + j)], Faded(8000, j * 0.0025)) << j;
        EXPECT_EQ(third[2 * (400 + j) + 1], Faded(TagIterator::Tag(3 * kRate + j), j * 0.0025)) << j;
    }
    rig.player->StopScrubbing();
}

TEST(SoundPlayer, AbortLetsEachPlaceSoundFor4410Frames)
{
    struct Case {
        const char* what;
        unsigned long before; // frames delivered before the abort
        int aborts;
        unsigned long end; // the loop end that follows
    };
    // An abort after 2205 or 4410 frames lets 4410 more sound; after 5000 just the 400 of the fade
    // out remain. At 66000 another 400 would pass the loop's end, so that end stands.
    const Case cases[] = {
        {"0.1 s in", 2205, 1, 2205 + 4410},
        {"just under 4411 in", 4410, 1, 4410 + 4410},
        {"past 4410", 5000, 1, 5000 + 400},
        {"a second abort changes nothing", 2205, 2, 2205 + 4410},
        {"near the loop end", 66000, 1, 66150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagIterator it(5 * kRate);
        // Driven directly, without player or sink, so that the abort falls on an exact frame.
        MMX_SinkSoundPlayer::LoopFiller filler(&it, 66150);
        // Room for more than the whole loop, so a single call can fetch all that is left after the
        // abort.
        std::vector<int16_t> out(2 * 70000);
        EXPECT_EQ(filler.FillBuffer(out.data(), c.before), c.before);
        for (int i = 0; i < c.aborts; ++i)
            filler.Abort();
        EXPECT_EQ(filler.m_loopEnd, c.end);
        // Writes from the start of out again, so the index of the last frame below counts from the
        // abort. In the first case 6615 - 2205 = 4410 frames come back.
        const unsigned long rest = filler.FillBuffer(out.data(), 70000);
        EXPECT_EQ(rest, c.end - c.before);
        // Once the aborted loop has run out, a further fill gives 0 frames instead of starting
        // over.
        EXPECT_EQ(filler.FillBuffer(out.data(), 10), 0u);
        // The last frame before the loop end is faded almost to nothing.
        EXPECT_EQ(out[2 * (rest - 1)], Faded(8000, 1.0 - 399 * 0.0025));
    }
}

TEST(SoundPlayer, CallsThatDoNotFitTheModeAreIgnored)
{
    struct Case {
        const char* what;
        bool scrubbing;
        std::function<void(MMX_SinkSoundPlayer&)> call;
        // 1.0 throughout: both modes start at 1 s and the manual clock is not advanced, so a call
        // that took effect would show as another time.
        float time; // the play time after the call
    };
    const Case cases[] = {
        {"Play while scrubbing", true, [](MMX_SinkSoundPlayer& p) { p.Play(); }, 1.0f},
        {"Stop while scrubbing", true, [](MMX_SinkSoundPlayer& p) { p.Stop(); }, 1.0f},
        {"Seek while scrubbing", true, [](MMX_SinkSoundPlayer& p) { p.Seek(4.0f); }, 1.0f},
        {"scrubbing again", true, [](MMX_SinkSoundPlayer& p) { p.StartScrubbing(2.0f, 1.0f); }, 1.0f},
        {"Seek while streaming", false, [](MMX_SinkSoundPlayer& p) { p.Seek(4.0f); }, 1.0f},
        {"scrubbing while streaming", false, [](MMX_SinkSoundPlayer& p) { p.StartScrubbing(3.0f, 1.0f); }, 1.0f},
        {"frame mode while streaming", false,
         [](MMX_SinkSoundPlayer& p) {
             p.StartFrameMode();
             // Frame 80 at 24 fps lies at 3.33 s, well away from the 1 s being played.
             p.DoFrameMode(80, 24.0f);
         },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig = Make(new TagIterator(5 * kRate));
        if (c.scrubbing) {
            rig.player->StartScrubbing(1.0f, 2.0f);
        } else {
            rig.player->Seek(1.0f);
            rig.player->Play();
        }
        // The sink records silences as entries too, so an unchanged count rules out both a silence
        // and a new block.
        const size_t received = rig.sink->GetReceived().size();
        c.call(*rig.player);
        EXPECT_FLOAT_EQ(rig.player->GetCurrentPlayTime(), c.time);
        EXPECT_EQ(rig.player->IsPlaying(), !c.scrubbing);
        // Nothing silenced, nothing queued.
        EXPECT_EQ(rig.sink->GetReceived().size(), received);
        if (c.scrubbing)
            rig.player->StopScrubbing();
    }
}

TEST(SoundPlayer, FrameModeQueuesSlicesBackToBackAndRepositionsOnAJump)
{
    Rig rig = Make(new TagIterator(5 * kRate));
    rig.player->StartFrameMode();
    for (int frame : {10, 11, 12}) {
        EXPECT_TRUE(rig.player->PlayFrame(frame, 24.0f));
        // A 24th of a second is 918.75 frames, a little more than the 918 of a slice, so the slice
        // has been heard when the next frame comes.
        rig.sink->Advance(1.0 / 24);
    }
    // 40 does not follow 12, so the player must silence the output and seek anew.
    EXPECT_TRUE(rig.player->PlayFrame(40, 24.0f));
    const std::vector<ManualSink::Received> got = rig.sink->GetReceived();
    // A silence before the first slice and before the jump only.
    ASSERT_EQ(got.size(), 6u);
    // Each slice was heard before the next frame: block 0 is free again.
    const int blocks[] = {-1, 0, 0, 0, -1, 0};
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].block, blocks[i]) << i;
    // Uses the interface's own conversion with the same float division, so the rounding cannot
    // differ from the expected position.
    const unsigned long first = SE_SoundDataIteratorInterface::SecondsToFrame(10.0f / 24.0f, kRate);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(got[1 + i].samples.size(), 2u * 918);
        // The slices join without gaps: each starts 918 frames after the last, not at the position
        // worked out from its own frame number.
        EXPECT_EQ(got[1 + i].samples[1], TagIterator::Tag(first + 918 * i)) << i;
    }
    EXPECT_EQ(got[5].samples[1], TagIterator::Tag(SE_SoundDataIteratorInterface::SecondsToFrame(40.0f / 24.0f, kRate)));
    rig.player->StopFrameMode();
    EXPECT_EQ(rig.sink->GetReceived().back().block, -1);
    EXPECT_FALSE(rig.player->PlayFrame(400, 24.0f)) << "past the end";
}

TEST(SoundPlayer, FrameSlicesFollowTheFrameRate)
{
    struct Case {
        float fps;
        size_t frames;
    };
    // The rate divided by fps, cut to whole frames: 918.75 gives 918, 1837.5 gives 1837 and 22050
    // / 30 is exactly 735.
    for (const Case& c : {Case{24.0f, 918}, Case{12.0f, 1837}, Case{30.0f, 735}}) {
        SCOPED_TRACE(c.fps);
        Rig rig = Make(new TagIterator(5 * kRate));
        rig.player->StartFrameMode();
        ASSERT_TRUE(rig.player->PlayFrame(3, c.fps));
        EXPECT_EQ(rig.sink->GetReceived().back().samples.size(), 2 * c.frames);
    }
}

// ---- manager ----

namespace {

// Makes the manager's players run on manual sinks. Declare it before the manager, so that the
// sinks are gone before the counter they point to.
struct ManagerRig {
    std::atomic<int> alive{0};
    // Entries stay after their sink is destroyed, so the size counts the sinks ever made; use a
    // pointer only while its player lives.
    std::vector<ManualSink*> sinks;
    ManagerRig()
    {
        MMX_AudioSink::s_maker = [this] {
            auto sink = std::make_unique<ManualSink>(&alive);
            sinks.push_back(sink.get());
            return std::unique_ptr<MMX_AudioSink>(std::move(sink));
        };
    }
    // The maker is shared by the whole program and captures this rig, so it must not stay behind.
    ~ManagerRig() { MMX_AudioSink::s_maker = nullptr; }
    // Delivers the queued end notices until the manager holds count players.
    static bool SettleTo(const MMX_SoundPlayerManager& manager, size_t count)
    {
        for (int i = 0; i < 20000 && manager.PlayerCount() != count; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return manager.PlayerCount() == count;
    }
};

} // namespace

TEST(SoundPlayerManager, OnePlayerPerBufferUntilItsSoundEnds)
{
    ManagerRig rig;
    std::unique_ptr<SE_SoundBufferIntrf> buffer = WholeBuffer(SoxSound(10000));
    MMX_SoundPlayerManager manager;
    manager.PlayerStart(buffer.get(), 0.0f);
    // The buffer already has a player, so this start must neither make a second sink nor move the
    // first to 0.2 s.
    manager.PlayerStart(buffer.get(), 0.2f);
    ASSERT_EQ(rig.sinks.size(), 1u);
    EXPECT_EQ(manager.PlayerCount(), 1u);
    EXPECT_TRUE(manager.PlayerIsPlaying(buffer.get()));
    EXPECT_NEAR(manager.PlayerGetCurrentTime(buffer.get()), 0.0f, 1e-6) << "not sought again";
    // Longer than the sound, which lasts 10000 / 22050 = 0.45 s.
    rig.sinks[0]->Advance(1.0);
    ASSERT_TRUE(ManagerRig::SettleTo(manager, 0));
    EXPECT_EQ(rig.alive.load(), 0);
    EXPECT_FALSE(manager.PlayerIsPlaying(buffer.get()));
    EXPECT_EQ(manager.PlayerGetCurrentTime(buffer.get()), -1.0f);
    // Ended, it plays again.
    manager.PlayerStart(buffer.get(), 0.0f);
    EXPECT_EQ(rig.sinks.size(), 2u);
}

TEST(SoundPlayerManager, FramesOfAClipLimitWhatPlays)
{
    ManagerRig rig;
    std::unique_ptr<SE_SoundBufferIntrf> buffer = WholeBuffer(SoxSound(3 * kRate));
    SE_SoundBufferDesc desc = buffer->GetProperties();
    desc.m_startFrame = 10;
    desc.m_stopFrame = 100;
    // desc is a copy, so the changed frames take effect only when it is set again.
    buffer->SetProperties(desc);
    MMX_SoundPlayerManager manager;
    manager.PlayerStart(buffer.get(), 6, 12.0, 0.25);
    // 0.25 s is 5512.5 frames, hence the tolerance of one frame. It fits into a single block of
    // 8192, so the clock need not move before the samples are counted.
    ASSERT_EQ(rig.sinks.size(), 1u);
    // Frames 10 to 16 at 12 fps are 0.5 s; from 0.25 s on, 0.25 s is heard
    // (one block, queued at the start).
    EXPECT_NEAR(static_cast<double>(rig.sinks[0]->Samples().size() / 2), 0.25 * kRate, 1.0);
    rig.sinks[0]->Advance(1.0);
    ASSERT_TRUE(ManagerRig::SettleTo(manager, 0));
}

TEST(SoundPlayerManager, StopAllDestroysEveryPlayer)
{
    ManagerRig rig;
    // Three buffers of the same sound file: players are told apart by buffer, not by what they
    // play.
    std::unique_ptr<SE_SoundBufferIntrf> buffers[] = {WholeBuffer(SoxSound(3 * kRate)),
                                                      WholeBuffer(SoxSound(3 * kRate)),
                                                      WholeBuffer(SoxSound(3 * kRate))};
    MMX_SoundPlayerManager manager;
    for (auto& b : buffers)
        manager.PlayerStart(b.get(), 0.0f);
    EXPECT_EQ(manager.PlayerCount(), 3u);
    EXPECT_EQ(rig.alive.load(), 3);
    // Unlike an end reached by itself, this takes effect at once; no events are processed before
    // the counts are checked.
    manager.PlayerStopAll();
    EXPECT_EQ(manager.PlayerCount(), 0u);
    EXPECT_EQ(rig.alive.load(), 0);
    for (auto& b : buffers)
        EXPECT_FALSE(manager.PlayerIsPlaying(b.get()));
}

TEST(SoundPlayerManager, ALateEndNoticeSparesTheNextPlayerOfTheBuffer)
{
    ManagerRig rig;
    std::unique_ptr<SE_SoundBufferIntrf> buffer = WholeBuffer(SoxSound(10000));
    MMX_SoundPlayerManager manager;
    manager.PlayerStart(buffer.get(), 0.0f);
    // The first run ends on its thread; its notice waits for the GUI thread.
    rig.sinks[0]->Advance(1.0);
    // Sleeps without processing events, on purpose: the end notice has to stay queued until the
    // second player exists.
    for (int i = 0; i < 20000 && manager.PlayerIsPlaying(buffer.get()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(manager.PlayerIsPlaying(buffer.get()));
    manager.PlayerStop(buffer.get());
    // Most likely made at the address just freed.
    manager.PlayerStart(buffer.get(), 0.0f);
    ASSERT_TRUE(manager.PlayerIsPlaying(buffer.get()));
    // Now the first run's notice is delivered. It must not remove the new player, which cannot
    // have ended by itself because its clock has not moved.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(manager.PlayerIsPlaying(buffer.get()));
    EXPECT_EQ(manager.PlayerCount(), 1u);
}

// ---- media sound player ----

TEST(MediaSoundPlayer, PlaysTheSelectionOfTheSequenceAndStopsOnTheTimer)
{
    // In place before PlayColumn, which creates the player's sink through it.
    ManagerRig rig;
    const QString path = SoxSound(3 * kRate);
    std::unique_ptr<SE_SoundBufferIntrf> buffer = WholeBuffer(path);
    AS_SoundCol column;
    column.push_back(AS_SoundColElem(buffer.get()));
    // The braces matter: with parentheses this line would declare a function.
    MMX_MediaSoundPlayer media{AS_CellIterator()};
    // Frames 20 to 44 of a sequence starting at 8, at 24 fps.
    media.PlayColumn(column, 8, 20, 44, 24);
    ASSERT_TRUE(media.GetPlayer());
    // The sequence starts at frame 8, so the selection runs from (20 - 8) / 24 = 0.5 s to (44 - 8)
    // / 24 = 1.5 s of the sound.
    EXPECT_FLOAT_EQ(media.GetEndTime(), 1.5f);
    EXPECT_TRUE(media.GetTimer().isActive());
    EXPECT_EQ(media.GetTimer().interval(), 50);
    EXPECT_NEAR(media.GetPlayer()->GetCurrentPlayTime(), 0.5f, 1e-4);
    ASSERT_EQ(rig.sinks.size(), 1u);
    // The sound from 0.5 s, as sox renders it.
    const std::vector<int16_t> reference = SoxRaw(path);
    const std::vector<int16_t> first = rig.sinks[0]->GetReceived()[0].samples;
    // An index into samples, two to a frame: half a second is 11025 frames, or 22050 samples.
    const size_t from = 2 * (kRate / 2);
    // Keeps the comparison below from reading past the end of the reference.
    ASSERT_GE(reference.size(), from + first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), reference.begin() + from));

    // The clock and the timer's calls are both driven by hand, so the test does not depend on real
    // time.
    rig.sinks[0]->Advance(0.9);
    media.OnTimeout();
    EXPECT_TRUE(media.GetPlayer()) << "1.4 s: still playing";
    // Brings the play time to 0.5 + 1.0 = 1.5 s, the end time itself; the next timeout must then
    // destroy the player and stop the timer.
    rig.sinks[0]->Advance(0.1);
    media.OnTimeout();
    EXPECT_FALSE(media.GetPlayer());
    EXPECT_FALSE(media.GetTimer().isActive());
    EXPECT_EQ(rig.alive.load(), 0);
}
