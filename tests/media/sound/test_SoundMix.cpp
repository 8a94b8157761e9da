// Clips as placed and the mixes of a sound column, against sox renders of
// the same stretches (trim, repeat, vol, fade, pad, -m).

#include "document/sound/AS_SoundLevel.h"
#include "media/MMX_MediaGateway.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"
#include "media/sound/MMX_SoundTrackMix.h"
#include "media/sound/SoundFixtures.h"
#include "media/sound/SoundMixThreads.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned long kRate = 22050;
constexpr int kFps = 24;

using Samples = std::vector<int16_t>;

// 2 s at 22050 Hz, stereo: a different tone on each side, peaks near half scale.
QString Source()
{
    const QString path = soundfx::Folder() + "/mixsource.wav";
    if (!QFile::exists(path))
        soundfx::Run("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", path, "synth", "2.0", "sine", "300", "sine",
                             "450", "gain", "-6"});
    return path;
}

Samples ToSamples(const QByteArray& raw)
{
    Samples out(size_t(raw.size()) / 2);
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

// sox's rendering of the source through the effects, as raw 22050 Hz 16-bit stereo.
Samples Sox(const QStringList& effects, const QString& input = Source())
{
    bool ok = false;
    const QByteArray raw = soundfx::Run("sox", QStringList{"-D", "-V1", input, "-t", "raw", "-e", "signed-integer",
                                                           "-b", "16", "-L", "-r", "22050", "-c", "2", "-"} +
                                                   effects,
                                        &ok);
    EXPECT_TRUE(ok) << effects.join(' ').toStdString();
    return ToSamples(raw);
}

// The same into a WAV file, for sox -m.
QString SoxFile(const QString& name, const QStringList& effects)
{
    const QString out = soundfx::Folder() + "/" + name;
    bool ok = false;
    soundfx::Run("sox", QStringList{"-D", "-V1", Source(), "-b", "16", out} + effects, &ok);
    EXPECT_TRUE(ok);
    return out;
}

// Every frame an iterator gives, asked for in blocks.
Samples Drain(SE_SoundDataIteratorInterface& it, unsigned long block = 1000, size_t most = 10000000)
{
    Samples out;
    std::vector<int16_t> buffer(size_t(block) * 2);
    while (out.size() < most) {
        unsigned long n = block;
        if (!it.FillNextBuffer(buffer.data(), n))
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(n) * 2);
    }
    return out;
}

// Largest difference of two sample runs, which must be equally long.
int MaxDiff(const Samples& a, const Samples& b)
{
    EXPECT_EQ(a.size(), b.size());
    int most = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

SE_SoundBufferDesc Desc(float in, float out, uint32_t loops = 1, uint32_t start = 0, uint32_t stop = 1000)
{
    SE_SoundBufferDesc d;
    d.m_inTime = in;
    d.m_outTime = out;
    d.m_loopCount = loops;
    d.m_startFrame = start;
    d.m_stopFrame = stop;
    return d;
}

UT_SharedPtr<SE_SoundData> Sound()
{
    static UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(Source());
    return sound;
}

std::unique_ptr<SE_SoundBufferIntrf> Buffer(const SE_SoundBufferDesc& desc)
{
    return std::unique_ptr<SE_SoundBufferIntrf>(MMX_SoundBufferFactory::Instance().Create(Sound(), desc));
}

Samples Play(const SE_SoundBufferDesc& desc, int frameRate)
{
    MMX_SoundBufferDataIterator it(Sound(), desc, frameRate);
    it.Begin(kRate, 16, 2);
    return Drain(it, 777);
}

} // namespace

TEST(SoundClip, PlaysAsPlacedLikeSox)
{
    struct Case {
        const char* what;
        SE_SoundBufferDesc desc;
        int frameRate;
        std::vector<SE_EnvelopeDesc::TimeAndLevels> envelope;
        QStringList sox;
        size_t frames;
        int tolerance;
    };
    auto withVolume = [](SE_SoundBufferDesc d, float v) {
        d.m_volume = v;
        return d;
    };
    const std::vector<Case> cases = {
        {"1.0-1.5 s three times", Desc(1.0f, 1.5f, 3), -1, {}, {"trim", "22050s", "11025s", "repeat", "2"}, 33075, 0},
        {"cut at a 12-frame span at 12 fps", Desc(1.0f, 1.5f, 3, 0, 12), 12, {},
         {"trim", "22050s", "11025s", "repeat", "2", "trim", "0s", "22050s"}, 22050, 0},
        {"span of other frames", Desc(1.0f, 1.5f, 3, 7, 19), 12, {},
         {"trim", "22050s", "11025s", "repeat", "2", "trim", "0s", "22050s"}, 22050, 0},
        {"volume 0.5", withVolume(Desc(0.0f, 2.0f), 0.5f), -1, {}, {"vol", "0.5"}, 44100, 1},
        {"two-point fade-in over 1 s", Desc(0.0f, 2.0f), -1, {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
         {"fade", "t", "1"}, 44100, 2},
        {"full scale saturates", withVolume(Desc(0.0f, 2.0f), 4.0f), -1, {}, {"vol", "4"}, 44100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SE_SoundBufferDesc desc = c.desc;
        for (const auto& p : c.envelope)
            desc.m_envelope.AddPoint(p);
        const Samples ours = Play(desc, c.frameRate);
        EXPECT_EQ(ours.size(), c.frames * 2);
        EXPECT_LE(MaxDiff(ours, Sox(c.sox)), c.tolerance);
    }
}

TEST(SoundClip, VolumeTruncatesTowardZeroAndAFirstPointHoldsFromZero)
{
    const Samples raw = Play(Desc(0.0f, 2.0f), -1);
    ASSERT_EQ(raw.size(), 44100u * 2);

    SE_SoundBufferDesc half = Desc(0.0f, 2.0f);
    half.m_volume = 0.5f;
    const Samples halved = Play(half, -1);
    ASSERT_EQ(halved.size(), raw.size());
    int odd = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        ASSERT_EQ(halved[i], int16_t(raw[i] / 2)) << i; // C++ division truncates toward zero
        odd += raw[i] < 0 && raw[i] % 2 != 0;
    }
    EXPECT_GT(odd, 1000); // negative odd samples: floor would differ

    // First point at 0.5 s (levels 0.25 left, 0.75 right): held from 0;
    // full level from the second point at 1 s on.
    SE_SoundBufferDesc held = Desc(0.0f, 2.0f);
    held.m_envelope.AddPoint({0.5f, 0.25f, 0.75f});
    held.m_envelope.AddPoint({1.0f, 1.0f, 1.0f});
    const Samples shaped = Play(held, -1);
    ASSERT_EQ(shaped.size(), raw.size());
    for (size_t f = 0; f < 11025; ++f) {
        ASSERT_EQ(shaped[2 * f], int16_t(double(raw[2 * f]) * 0.25)) << f;
        ASSERT_EQ(shaped[2 * f + 1], int16_t(double(raw[2 * f + 1]) * 0.75)) << f;
    }
    for (size_t i = 2 * 22050; i < raw.size(); ++i)
        ASSERT_EQ(shaped[i], raw[i]) << i;
}

TEST(SoundClip, SeekContinuesInItsLoop)
{
    MMX_SoundBufferDataIterator it(Sound(), Desc(1.0f, 1.5f, 3), -1);
    it.Begin(kRate, 16, 2);
    EXPECT_EQ(it.GetSampleCount(), 33075u);
    it.Seek(20000ul);
    EXPECT_EQ(it.GetLoopIndex(), 1);
    EXPECT_EQ(it.GetSourcePosition(), 22050u + 8975u);
    const Samples rest = Drain(it);
    const Samples all = Sox({"trim", "22050s", "11025s", "repeat", "2"});
    EXPECT_EQ(MaxDiff(rest, Samples(all.begin() + 40000, all.end())), 0);

    // Past its length the clip has ended; a seek inside brings it back.
    it.Seek(33075ul);
    EXPECT_TRUE(it.IsEnded());
    unsigned long n = 10;
    int16_t buffer[20];
    EXPECT_FALSE(it.FillNextBuffer(buffer, n));
    EXPECT_EQ(n, 0u);
    it.Seek(33074ul);
    n = 10;
    EXPECT_TRUE(it.FillNextBuffer(buffer, n));
    EXPECT_EQ(n, 1u);

    // A sound nothing decodes.
    UT_SharedPtr<SE_SoundData> bad = soundfx::SoundOf(QByteArray("not a sound"), "bad.xyz");
    try {
        MMX_SoundBufferDataIterator none(bad, Desc(0.0f, 1.0f), -1);
        FAIL() << "made an iterator";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "nil pointer");
    }
}

namespace {

// Three clips: A at frame 0 (0-0.6 s, ends inside a frame while B and C
// play; its span ends at frame 100), B at frame 5 (1.0-1.5 s twice), C at
// frame 12 (0.2-1.0 s); B and C span up to frame 200.
struct ThreeClips {
    ThreeClips()
    {
        a = Buffer(Desc(0.0f, 0.6f, 1, 0, 100));
        b = Buffer(Desc(1.0f, 1.5f, 2, 5, 200));
        c = Buffer(Desc(0.2f, 1.0f, 1, 12, 200));
        for (SE_SoundBufferIntrf* buffer : {a.get(), b.get(), c.get()})
            column.emplace_back(buffer);
    }
    // sox -m of the clips, each padded to the sample its frame starts on.
    static const Samples& Reference()
    {
        static const Samples mix = [] {
            const QString a = SoxFile("clipA.wav", {"trim", "0s", "13230s"});
            const QString b = SoxFile("clipB.wav", {"trim", "22050s", "11025s", "repeat", "1", "pad", "4594s"});
            const QString c = SoxFile("clipC.wav", {"trim", "4410s", "17640s", "pad", "11025s"});
            bool ok = false;
            const QByteArray raw = soundfx::Run("sox", {"-D", "-V1", "-m", "-v", "1", a, "-v", "1", b, "-v", "1", c,
                                                        "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"},
                                                &ok);
            EXPECT_TRUE(ok);
            return ToSamples(raw);
        }();
        return mix;
    }
    std::unique_ptr<SE_SoundBufferIntrf> a, b, c;
    AS_SoundCol column;
};

Samples Slice(const Samples& s, size_t fromFrame, size_t frames)
{
    const size_t from = std::min(s.size(), fromFrame * 2);
    const size_t to = std::min(s.size(), from + frames * 2);
    return Samples(s.begin() + long(from), s.begin() + long(to));
}

} // namespace

// The thread test (test_SoundMixThreads.cpp) plays the three clips.
std::unique_ptr<SoundMixThreadClips> MakeSoundMixThreadClips()
{
    struct Clips : SoundMixThreadClips {
        Clips() { column = three.column; }
        ThreeClips three;
    };
    return std::make_unique<Clips>();
}

TEST(SoundSceneMix, ThreeClipsAtTheirFramesEqualSoxMix)
{
    ThreeClips clips;
    std::unique_ptr<MMX_SoundTrackDataIterator> mix(
        MMX_MediaGateway::Instance().CreateSoundTrackDataIterator(true, kRate, 16, 2, kFps));
    ASSERT_TRUE(mix);
    mix->AddBuffers(clips.column);
    EXPECT_EQ(mix->GetSampleCount(), 200u * kRate / kFps);
    mix->Begin(kRate, 16, 2);
    const Samples& ref = ThreeClips::Reference();
    ASSERT_EQ(ref.size(), size_t(11025 + 17640) * 2);
    const Samples ours = Drain(*mix, 1500);
    // To its stop frame (200): the mix, then silence.
    ASSERT_EQ(ours.size(), size_t(std::ceil(200 * 918.75)) * 2);
    EXPECT_EQ(MaxDiff(Slice(ours, 0, ref.size() / 2), ref), 0);
    EXPECT_TRUE(std::all_of(ours.begin() + long(ref.size()), ours.end(), [](int16_t s) { return s == 0; }));

    // Into the middle of all three (B in its second loop): each resumes at its place.
    for (long frame : {14L, 20L}) {
        SCOPED_TRACE(frame);
        const size_t at = size_t(std::ceil(frame * 918.75));
        mix->SeekToFrame(frame);
        EXPECT_EQ(mix->GetPosition(), at);
        const Samples rest = Drain(*mix, 1000);
        EXPECT_EQ(MaxDiff(Slice(rest, 0, ref.size() / 2 - at), Slice(ref, at, ref.size())), 0);
    }

    // A stop frame ends it there.
    mix->SetStopFrame(15);
    mix->Begin(kRate, 16, 2);
    const Samples cut = Drain(*mix, 4096);
    EXPECT_EQ(cut.size(), size_t(13782) * 2);
    EXPECT_EQ(MaxDiff(cut, Slice(ref, 0, 13782)), 0);
    unsigned long n = 100;
    int16_t buffer[200];
    EXPECT_FALSE(mix->FillNextBuffer(buffer, n));
    EXPECT_EQ(n, 0u);
}

TEST(SoundSceneMix, FramesAre918Or919SamplesAt24)
{
    ThreeClips clips;
    MMX_SoundTrackMix mix(true, kRate, 16, 2, kFps);
    mix.AddBuffers(clips.column);
    std::vector<size_t> sizes;
    size_t before = 0;
    for (long stop = 1; stop <= 8; ++stop) {
        mix.SetStopFrame(stop);
        mix.Begin(kRate, 16, 2);
        const size_t now = Drain(mix, 100000).size() / 2;
        sizes.push_back(now - before);
        before = now;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{919, 919, 919, 918, 919, 919, 919, 918}));
}

TEST(SoundSceneMix, SilenceBeforeTheFirstClipIsNoData)
{
    auto late = Buffer(Desc(0.0f, 0.5f, 1, 10, 30));
    AS_SoundCol column;
    column.emplace_back(late.get());
    MMX_SoundTrackMix mix(false, kRate, 16, 2, kFps);
    mix.AddBuffers(column);
    mix.Begin(kRate, 16, 2);
    long next = -1;
    ASSERT_TRUE(mix.GetNextInterrestingFrame(next));
    EXPECT_EQ(next, 10);
    // Ten frames' worth: produced, but silent, so no data.
    std::vector<int16_t> buffer(9188 * 2, 7);
    unsigned long n = 9188;
    EXPECT_FALSE(mix.FillNextBuffer(buffer.data(), n));
    EXPECT_EQ(n, 9188u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(mix.GetCurrentFrame(), 10);
    n = 919;
    EXPECT_TRUE(mix.FillNextBuffer(buffer.data(), n));
    EXPECT_EQ(MaxDiff(Samples(buffer.begin(), buffer.begin() + 919 * 2), Slice(Sox({}), 0, 919)), 0);
    // Past its last clip there is nothing more to find.
    mix.SeekToFrame(11);
    EXPECT_FALSE(mix.GetNextInterrestingFrame(next));

    // The continuous mix counts silence as data.
    MMX_SoundTrackMix continuous(true, kRate, 16, 2, kFps);
    continuous.AddBuffers(column);
    continuous.Begin(kRate, 16, 2);
    n = 9188;
    EXPECT_TRUE(continuous.FillNextBuffer(buffer.data(), n));
}

TEST(SoundFrameMix, TriggeredFramesStartAndReseekClips)
{
    ThreeClips clips;
    std::unique_ptr<MMX_FrameTrackDataIterator> base(
        MMX_MediaGateway::Instance().CreateFrameTrackDataIterator(kRate, 16, 2, kFps));
    auto* mix = dynamic_cast<MMX_FrameTrackMix*>(base.get());
    ASSERT_TRUE(mix);
    mix->AddBuffers(clips.column);
    mix->Begin(kRate, 16, 2);
    const Samples& ref = ThreeClips::Reference();
    auto fill = [&](unsigned long frames) {
        std::vector<int16_t> buffer(size_t(frames) * 2);
        unsigned long n = frames;
        EXPECT_TRUE(mix->FillNextBuffer(buffer.data(), n));
        EXPECT_EQ(n, frames);
        return Samples(buffer.begin(), buffer.end());
    };

    // Forward from frame 0: A only until frame 5 starts B from its beginning.
    mix->TriggerFrame(0);
    EXPECT_EQ(mix->ActiveCount(), 1u);
    EXPECT_EQ(MaxDiff(fill(4594), Slice(ref, 0, 4594)), 0);
    mix->TriggerFrame(5);
    EXPECT_EQ(mix->ActiveCount(), 2u);
    EXPECT_EQ(MaxDiff(fill(3000), Slice(ref, 4594, 3000)), 0);

    // Back to frame 6 from 20: A and B sought to their place at frame 6.
    mix->TriggerFrame(20);
    EXPECT_EQ(mix->ActiveCount(), 3u);
    mix->TriggerFrame(6);
    EXPECT_EQ(mix->ActiveCount(), 2u);
    EXPECT_EQ(MaxDiff(fill(5000), Slice(ref, 5513, 5000)), 0);

    // Forward past A's span (frames 0 to 100): it leaves; C at 12 joins.
    mix->TriggerFrame(12);
    EXPECT_EQ(mix->ActiveCount(), 3u);
    mix->TriggerFrame(99);
    EXPECT_EQ(mix->ActiveCount(), 3u);
    mix->TriggerFrame(100);
    EXPECT_EQ(mix->ActiveCount(), 2u);

    // Never ends by itself: silence after every clip.
    const Samples tail = fill(30000);
    EXPECT_TRUE(std::all_of(tail.begin() + 20000 * 2, tail.end(), [](int16_t s) { return s == 0; }));
}
