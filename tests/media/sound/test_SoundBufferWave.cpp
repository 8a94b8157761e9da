// Sound buffers as the media library makes them, and the waveform overview
// against sox's 1500 Hz rendering.

#include "core/base/UT_Progress.h"
#include "document/sound/QT_Exception.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/SoundFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The list is cut at "--": what stands before it describes the output file and goes ahead of the
// path, what follows is the effect. {"-r", "8000", "--", "synth", "30"} becomes -n -r 8000 path
// synth 30. An existing file is returned without looking at synth, so one name must always mean
// one sound.
QString Make(const QString& name, const QStringList& synth)
{
    const QString path = soundfx::Folder() + "/" + name;
    if (!QFile::exists(path))
        soundfx::Run("sox", QStringList{"-n"} + synth.mid(0, synth.indexOf("--")) + QStringList{path} +
                                synth.mid(synth.indexOf("--") + 1));
    return path;
}

// Counts steps and asks to stop after the first.
struct StopAfterFirst : UT_Progress {
    void SetRange(unsigned, unsigned upper, unsigned) override { m_upper = upper; }
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return 1; }
    void NextStep() override { ++m_steps; }
    // Turns true with the first NextStep and stays true, as nothing sets m_steps back; a second
    // run with the same object starts out cancelled.
    bool Cancelled() const override { return m_steps >= 1; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return m_steps; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String& text) override { m_msg = text; }
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}
    unsigned m_upper = 0;
    unsigned m_steps = 0;
    UT_String m_msg;
};

} // namespace

TEST(SoundBuffers, FactoryMakesWholeSoundsClonesAndRefuses)
{
    MMX_SoundBufferFactory& factory = MMX_SoundBufferFactory::Instance();
    const QString path = Make("twoandahalf.wav", {"-r", "22050", "-c", "1", "--", "synth", "2.5", "sine", "440"});
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(path);
    std::unique_ptr<SE_SoundBufferIntrf> whole(factory.Create(sound, 24));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetProperties().m_stopFrame, 61u); // 2.5 x 24 + 1
    EXPECT_EQ(whole->GetProperties().m_startFrame, 0u);
    EXPECT_EQ(whole->GetProperties().m_outTime, 2.5f);
    // The size is 2.5 x 24 = 60, without the extra frame that the stop frame counts.
    EXPECT_EQ(whole->GetSize(), 60);

    // An unsupported sound: the framework's 'nilp'.
    UT_SharedPtr<SE_SoundData> odd = soundfx::SoundOf(QByteArray("whatever"), "odd.xyz");
    // Creating with a frame rate needs the sound's duration, which these bytes cannot give, so the
    // call has to throw. The delete matters only if it wrongly returns a buffer.
    try {
        delete factory.Create(odd, 24);
        FAIL() << "made a buffer";
    } catch (const QT_Exception& e) {
        EXPECT_EQ(e.Code(), 0x6E696C70);
    }
    // Placing needs no format.
    EXPECT_TRUE(std::unique_ptr<SE_SoundBufferIntrf>(factory.Create(odd, SE_SoundBufferDesc())));
    EXPECT_EQ(factory.GetIterator(nullptr), nullptr);

    SE_SoundBufferDesc desc;
    desc.m_envelope.AddPoint({0.0f, 0.0f, 0.0f});
    desc.m_envelope.AddPoint({0.5f, 1.0f, 0.5f});
    desc.m_envelope.AddPoint({1.0f, 0.25f, 1.0f});
    whole->SetProperties(desc);
    std::unique_ptr<SE_SoundBufferIntrf> copy(factory.Clone(whole.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), whole.get());
    EXPECT_EQ(copy->GetProperties().m_envelope.GetPoints().size(), 3u);
    EXPECT_EQ(copy->GetProperties(), whole->GetProperties());
    // The clone is a separate buffer with equal properties, but it refers to the very same sound
    // object instead of a copy of it.
    EXPECT_EQ(copy->GetSoundData().get(), sound.get());
    EXPECT_EQ(factory.Clone(nullptr), nullptr);
}

TEST(SoundBuffers, AmplitudeStretchesOfTheOverview)
{
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(QByteArray("x"), "pairs.wav");
    std::unique_ptr<SE_SoundBufferIntrf> buffer(MMX_SoundBufferFactory::Instance().Create(sound, SE_SoundBufferDesc()));
    SE_WaveForm out;
    // Both start at values the failing call must overwrite: without an overview the duration comes
    // back as 0 and stereo as false.
    double duration = 9;
    bool stereo = true;
    EXPECT_FALSE(buffer->GetWaveFormAmplitude(out, 0, 1, duration, stereo));
    EXPECT_EQ(duration, 0.0);
    EXPECT_FALSE(stereo);

    // The sound holds the overview from SetWFFData on; the test keeps the pointer for comparing
    // and does not delete it.
    auto* overview = new SE_WaveForm;
    // 251 and 97 share no factor, so a pair repeats only after 251 x 97 = 24347 entries. All 3000
    // pairs differ, and a stretch shifted by a single pair fails the comparison.
    for (int i = 0; i < 3000; ++i)
        overview->emplace_back(char(i % 251), char(-(i % 97)));
    sound->SetWFFData(overview);
    EXPECT_FALSE(buffer->IsDisplayable()); // no format yet
    SE_SoundData::SoundFormat format;
    format.m_sampleRate = 22050;
    format.m_bitsPerSample = 16;
    format.m_channels = 2;
    // Two seconds at 1500 pairs a second match the 3000 pairs above.
    format.m_duration = 2.0f;
    sound->SetSoundFormat(format);
    EXPECT_TRUE(buffer->IsDisplayable());

    struct Case {
        double from, to;
        size_t first, last;
        double duration;
    };
    // Pair index is seconds x 1500, so 0.5 to 1.0 gives 750 to 1500. An end past the sound is cut
    // to its 2 seconds, in the pairs and in the duration (2.0 - 0.5 = 1.5). A reversed range
    // yields no pairs and a negative duration. A start before 0 is cut for the pairs only: -1.0 to
    // 0.0 is empty yet reports 1.0.
    for (const Case& c : {Case{0.5, 1.0, 750, 1500, 0.5}, Case{0.5, 3.0, 750, 3000, 1.5},
                          Case{1.0, 0.5, 750, 750, -0.5}, Case{-1.0, 0.0, 0, 0, 1.0}}) {
        SCOPED_TRACE(c.from);
        out.clear();
        ASSERT_TRUE(buffer->GetWaveFormAmplitude(out, c.from, c.to, duration, stereo));
        EXPECT_EQ(out, SE_WaveForm(overview->begin() + long(c.first), overview->begin() + long(c.last)));
        EXPECT_DOUBLE_EQ(duration, c.duration);
        EXPECT_TRUE(stereo);
    }
}

TEST(SoundBuffers, OverviewIsTheUpperBytesOf1500HzStereo)
{
    // Low tones, so any two resamplers agree closely.
    const QString path =
        Make("overview.wav", {"-r", "44100", "-c", "2", "-b", "16", "--", "synth", "3", "sine", "60", "sine", "110"});
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(path);
    auto* buffer = static_cast<MMX_SoundBuffer*>(MMX_SoundBufferFactory::Instance().Create(sound, 24));
    // Takes over deletion; buffer stays as the view with the concrete type, used for the sampling
    // call.
    std::unique_ptr<SE_SoundBufferIntrf> owner(buffer);
    EXPECT_FALSE(buffer->IsDisplayable());
    ASSERT_TRUE(buffer->SampleWaveForm(nullptr));
    ASSERT_TRUE(buffer->IsDisplayable());
    const SE_WaveForm& ours = *sound->GetWFFData();

    const std::vector<uint8_t> ref = soundfx::Reference(path, 1500, 16, 2, false);
    // One reference frame is two 16-bit samples, 4 bytes, and matches one overview pair: 3 s x
    // 1500 = 4500 pairs.
    ASSERT_EQ(ours.size(), ref.size() / 4);
    // The first and last pair are each resampler's own filter edge.
    int most = 0;
    for (size_t i = 1; i + 1 < ours.size(); ++i) {
        int16_t l, r;
        std::memcpy(&l, &ref[4 * i], 2);
        std::memcpy(&r, &ref[4 * i + 2], 2);
        // The shift keeps the signed upper byte and rounds down, so -300 becomes -2 where a
        // division by 256 would give -1.
        const int d = std::max(std::abs(int(ours[i].first) - (l >> 8)), std::abs(int(ours[i].second) - (r >> 8)));
        most = std::max(most, d);
    }
    // One step is allowed because resamplers differing by a single unit can fall on either side of
    // a byte boundary: 255 gives 0 and 256 gives 1.
    EXPECT_LE(most, 1);

    // A sound nothing reads gives no overview.
    UT_SharedPtr<SE_SoundData> odd = soundfx::SoundOf(QByteArray("whatever"), "odd.xyz");
    std::unique_ptr<MMX_SoundBuffer> none(
        static_cast<MMX_SoundBuffer*>(MMX_SoundBufferFactory::Instance().Create(odd, SE_SoundBufferDesc())));
    EXPECT_FALSE(none->SampleWaveForm(nullptr));
    EXPECT_EQ(odd->GetWFFData(), nullptr);
}

TEST(SoundBuffers, CancelledSamplingLeavesNoOverviewAndASavedOneIsUsed)
{
    // More than one block of 32768 frames at 1500 Hz.
    const QString path = Make("long.wav", {"-r", "8000", "-c", "1", "--", "synth", "30", "sine", "200"});
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(path);
    auto* buffer = static_cast<MMX_SoundBuffer*>(MMX_SoundBufferFactory::Instance().Create(sound, 24));
    std::unique_ptr<SE_SoundBufferIntrf> owner(buffer);
    StopAfterFirst progress;
    EXPECT_FALSE(buffer->SampleWaveForm(&progress));
    EXPECT_EQ(progress.m_steps, 1u);
    // 30 s x 1500 = 45000 frames, and 45000 / 32768 truncates to 1. The 12232 frames left after
    // the full block are what the cancelled run must not go on to deliver.
    EXPECT_EQ(progress.m_upper, 45000u >> 15);
    EXPECT_EQ(progress.m_msg, UT_String("Waveform sampling"));
    EXPECT_EQ(sound->GetWFFData(), nullptr);
    EXPECT_FALSE(buffer->IsDisplayable());
    // The same buffer can be sampled again after a cancelled run, and then gives all 45000 pairs.
    EXPECT_TRUE(buffer->SampleWaveForm(nullptr));
    EXPECT_EQ(sound->GetWFFData()->size(), 45000u);

    // In a project folder an overview file beside the sound is taken as it
    // is: the sound's bytes are never decoded (they are not even a sound).
    const QString folder = soundfx::Folder() + "/project";
    QDir().mkpath(folder);
    QFile junk(folder + "/voice.wav");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF but nothing else");
    junk.close();
    QFile wff(folder + "/voice.wff");
    ASSERT_TRUE(wff.open(QIODevice::WriteOnly));
    // Four letters of tag, then left and right as signed bytes: 05 fb reads as 5, -5 and 7f 80 as
    // 127, -128, the extremes of the range. The length is given so that exactly these 8 bytes are
    // written.
    wff.write(QByteArray("BINW\x05\xfb\x7f\x80", 8));
    wff.close();
    UT_SharedPtr<SE_SoundData> saved(new SE_SoundData);
    // Opened by name within the folder, not imported from bytes as soundfx::SoundOf does, so that
    // the overview beside it can be found.
    saved->OpenFile_priv(UT_String("voice.wav"), PL_FileSpec(UT_String(folder)));
    // Set by hand because the junk bytes cannot supply a format, and a buffer is not displayable
    // without one.
    SE_SoundData::SoundFormat format;
    format.m_sampleRate = 22050;
    format.m_channels = 2;
    format.m_bitsPerSample = 16;
    format.m_duration = 1.0f;
    saved->SetSoundFormat(format);
    std::unique_ptr<MMX_SoundBuffer> user(
        static_cast<MMX_SoundBuffer*>(MMX_SoundBufferFactory::Instance().Create(saved, SE_SoundBufferDesc())));
    // progress still counts as cancelled from the run above, so success also shows that taking a
    // saved overview is not stopped by it.
    ASSERT_TRUE(user->SampleWaveForm(&progress));
    ASSERT_TRUE(saved->GetWFFData());
    EXPECT_EQ(*saved->GetWFFData(), (SE_WaveForm{{5, -5}, {127, -128}}));
    EXPECT_TRUE(user->IsDisplayable());
}

// A whole sound covers frame 0 up to, not including, the truncation of
// duration x frame rate + 1: every frame the sound reaches, a partial last
// one included, and the frame it ends on. The sound editor shows that stop
// frame counted from 1, so a 3.000 s sound at 24 fps reads 74 there.
TEST(SoundBuffers, AWholeSoundsStopFrameFollowsItsDurationAndTheFrameRate)
{
    struct Row {
        // Kept as text so that sox and the file name get the same digits, with no rounding through
        // a number.
        const char* seconds;
        int frameRate;
        uint32_t stopFrame;
    };
    const Row rows[] = {
        {"3.000", 24, 73}, // 72 + 1
        {"3.000", 30, 91}, // 90 + 1
        {"7.315", 24, 176}, // 175.56 -> 175, + 1
        {"7.315", 25, 183}, // 182.88 -> 182, + 1
        {"7.315", 30, 220}, // 219.45 -> 219, + 1
        {"2.5", 12, 31},    // 30 + 1
        {"0.02", 24, 1},    // 0.48 -> 0, + 1
    };
    MMX_SoundBufferFactory& factory = MMX_SoundBufferFactory::Instance();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.seconds) + " s at " + std::to_string(r.frameRate) + " fps");
        // The name depends on the length alone, so the rows for 7.315 s share one file and differ
        // just in the frame rate.
        const QString path = Make(QString("length-%1.wav").arg(r.seconds),
                                  {"-r", "22050", "-c", "1", "--", "synth", r.seconds, "sine", "440"});
        std::unique_ptr<SE_SoundBufferIntrf> whole(factory.Create(soundfx::SoundOf(path), r.frameRate));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->GetProperties().m_startFrame, 0u);
        EXPECT_EQ(whole->GetProperties().m_stopFrame, r.stopFrame);
    }
}
