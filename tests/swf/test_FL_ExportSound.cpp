// The sound export: stream blocks that keep to their frames, event sounds
// with their sound-info records, MP3 taken over as it is. Sounds are decoded
// by ffmpeg (the test's stand-in for the media framework), the movies are
// written by the object library's writer and read back by ffmpeg and
// swf-parser.
#include "SwfExportTestSupport.h"
#include "SwfTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/QT_Exception.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "swf/FL_Adpcm.h"
#include "swf/export/FL_ExportSound.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaMovie.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <memory>

using namespace swftest;
using namespace swfexport;

namespace {

// ---- the media framework's stand-in ----

class BytesImpl : public SE_SoundDataImplIntrf {
public:
    bool ReadFile(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const char* bytes, unsigned long size) override
    {
        m_block.assign(bytes, size);
        return true;
    }
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_block.size(); }
    void AddData(const char* bytes, unsigned long size) override { m_block.append(bytes, size); }
    void LockData(char**) override {}
    void UnlockData(char**) override {}
    void LockData() override {}
    void UnlockData() override {}
    char** GetHandle() override
    {
        m_pointer = m_block.data();
        return &m_pointer;
    }
    bool IsReadFailed() const override { return false; }

private:
    std::string m_block;
    char* m_pointer = nullptr;
};

class BytesFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new BytesImpl; }
};

std::vector<short> readShorts(const std::string& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Decodes a sound's bytes with ffmpeg: the source's format from ffprobe,
// the samples at the rate and channels Begin asks for.
class FfmpegIterator : public SE_SoundDataIteratorInterface {
public:
    FfmpegIterator(const UT_SharedPtr<SE_SoundData>& data, QString folder) : m_folder(std::move(folder))
    {
        unsigned long size = 0;
        const char* bytes = data->GetSoundDataPtr(size);
        m_path = m_folder + "/decode-" + data->GetName().ToQString();
        QFile f(m_path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes, qint64(size));
        f.close();
        const ProcessResult probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                           "stream=sample_rate,channels", "-of", "csv=p=0", m_path});
        if (probe.exitCode != 0 || probe.out.empty())
            throw QT_Exception(-2048);
        const QStringList fields = QString::fromStdString(probe.out).trimmed().split(',');
        m_rate = fields.value(0).toULong();
        m_channels = fields.value(1).toInt();
    }
    bool Begin(unsigned long rate, int bits, int channels) override
    {
        if (bits != 16)
            return false;
        m_outChannels = channels;
        const ProcessResult ff = RunProgram("ffmpeg", {"-v", "error", "-i", m_path, "-f", "s16le", "-ar",
                                                       QString::number(rate), "-ac", QString::number(channels), "-"});
        if (ff.exitCode != 0)
            throw std::runtime_error(ff.err);
        m_samples = readShorts(ff.out);
        m_at = 0;
        return true;
    }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        const size_t left = (m_samples.size() - m_at) / size_t(m_outChannels);
        frames = std::min<unsigned long>(frames, left);
        std::memcpy(out, m_samples.data() + m_at, frames * size_t(m_outChannels) * 2);
        m_at += frames * size_t(m_outChannels);
        return frames > 0;
    }
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return 16; }

private:
    QString m_folder, m_path;
    unsigned long m_rate = 0;
    int m_channels = 0;
    int m_outChannels = 1;
    std::vector<short> m_samples;
    size_t m_at = 0;
};

// A buffer of the stream tests carries its 22050 Hz stereo samples.
class TestBuffer : public SE_SoundBufferIntrf {
public:
    explicit TestBuffer(const UT_SharedPtr<SE_SoundData>& data) : SE_SoundBufferIntrf(data) {}
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
    std::vector<short> pcm; // interleaved stereo, 22050 Hz
};

class TestBufferFactory : public SE_SoundBufferFactoryAbstract {
public:
    explicit TestBufferFactory(QString folder) : m_folder(std::move(folder)) {}
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override
    {
        auto* b = new TestBuffer(data);
        b->SetProperties(desc);
        return b;
    }
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int) override { return data ? new TestBuffer(data) : nullptr; }
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* b) override { return Create(b->GetSoundData(), b->GetProperties()); }
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf* b) override
    {
        ++iterators;
        return new FfmpegIterator(b->GetSoundData(), m_folder);
    }
    int iterators = 0;

private:
    QString m_folder;
};

// The scene mix: each clip's samples from frame (offset + start), cut at
// its end frame; frame f starts at sample floor(f x 22050 / fps).
class TestMixer : public MMX_SoundTrackDataIterator {
public:
    explicit TestMixer(int fps) : m_fps(fps) {}
    void AddBuffers(const AS_SoundCol& col) override { m_col = col; }
    void SetStopFrame(long f) override { m_stop = f; }
    void SeekToFrame(long f) override { m_at = sampleOf(f); }
    bool Begin(unsigned long, int, int) override { return true; }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        auto* s = static_cast<short*>(out);
        unsigned long n = 0;
        const uint64_t stop = sampleOf(m_stop);
        for (; n < frames && m_at + n < stop; ++n) {
            bool any = false;
            int mix[2] = {0, 0};
            for (const AS_SoundColElem& e : m_col) {
                const auto* b = static_cast<const TestBuffer*>(e.m_buffer);
                const uint64_t from = sampleOf(e.m_frameOffset + e.m_startFrame);
                const uint64_t to = std::min<uint64_t>(from + b->pcm.size() / 2, sampleOf(e.m_frameOffset + e.m_endFrame));
                const uint64_t at = m_at + n;
                if (at < from || at >= to)
                    continue;
                any = true;
                mix[0] += b->pcm[2 * (at - from)];
                mix[1] += b->pcm[2 * (at - from) + 1];
            }
            if (!any)
                break;
            s[2 * n] = short(std::clamp(mix[0], -32768, 32767));
            s[2 * n + 1] = short(std::clamp(mix[1], -32768, 32767));
        }
        m_at += n;
        frames = n;
        return n > 0;
    }
    bool GetNextInterrestingFrame(long& frame) override
    {
        const long now = long(m_at * uint64_t(m_fps) / 22050);
        long best = -1;
        for (const AS_SoundColElem& e : m_col) {
            const long f = e.m_frameOffset + e.m_startFrame;
            if (f > now && f < m_stop && (best < 0 || f < best))
                best = f;
        }
        frame = best;
        return best >= 0;
    }

private:
    uint64_t sampleOf(long f) const { return uint64_t(f) * 22050 / uint64_t(m_fps); }
    int m_fps;
    AS_SoundCol m_col;
    long m_stop = 0;
    uint64_t m_at = 0;
};

class TestManager : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String&) override { return true; }
    MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool, unsigned long, int, int, int fps) override
    {
        return new TestMixer(fps);
    }
};

int TwentyFour() { return 24; }

// Installs the stand-ins for one test.
class SoundExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = std::make_unique<TestBufferFactory>(dir.path());
        SE_SoundDataAbstrFactory::m_impl = &dataFactory;
        SE_SoundBufferFactoryAbstract::m_impl = factory.get();
        SE_SoundPlayerManagerAbstract::m_impl = &manager;
        AS_SoundLevel::SetFrameRateSource(&TwentyFour);
        previous = UT_GetMessageHandler();
        UT_SetMessageHandler(&messages);
        movie.SetFrameRate(24);
    }
    void TearDown() override
    {
        UT_SetMessageHandler(previous);
        AS_SoundLevel::SetFrameRateSource(nullptr);
        SE_SoundPlayerManagerAbstract::m_impl = nullptr;
        SE_SoundBufferFactoryAbstract::m_impl = nullptr;
        SE_SoundDataAbstrFactory::m_impl = nullptr;
    }

    UT_SharedPtr<SE_SoundData> Data(const QString& name, const QByteArray& bytes)
    {
        UT_SharedPtr<SE_SoundData> data(new SE_SoundData);
        data->ImportFile_priv(bytes.constData(), bytes.size(), UT_String(name));
        return data;
    }
    // A fixture file made by a program, read as bytes.
    QByteArray Make(const QString& program, const QStringList& args, const QString& file)
    {
        const ProcessResult r = RunProgram(program, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        QFile f(dir.filePath(file));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QByteArray Sox(const QString& file, int rate, int channels, double seconds)
    {
        return Make("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
                            dir.filePath(file), "synth", QString::number(seconds), "sine", "440"},
                    file);
    }
    // A clip of the stream at a movie frame.
    TestBuffer* Clip(std::vector<short> pcm, int startFrame, int endFrame)
    {
        auto* b = new TestBuffer(Data("clip.wav", "x"));
        b->pcm = std::move(pcm);
        SE_SoundBufferDesc desc;
        desc.m_startFrame = uint32_t(startFrame);
        desc.m_stopFrame = uint32_t(endFrame);
        b->SetProperties(desc);
        clips.emplace_back(b);
        return b;
    }

    QTemporaryDir dir;
    BytesFactory dataFactory;
    std::unique_ptr<TestBufferFactory> factory;
    TestManager manager;
    UT_RecordingMessageHandler messages;
    UT_MessageHandler* previous = nullptr;
    flaMovie movie;
    FL_SizeReporter sizes{nullptr};
    std::vector<std::unique_ptr<TestBuffer>> clips;
};

std::vector<short> tone(size_t frames, double freq, double amplitude = 8000)
{
    std::vector<short> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = short(amplitude * std::sin(2 * M_PI * freq * double(i) / 22050));
        pcm[2 * i + 1] = short(amplitude * 0.5 * std::sin(2 * M_PI * freq * 1.5 * double(i) / 22050));
    }
    return pcm;
}

std::vector<short> decodeBlock(const flaBuffer& block, unsigned frames)
{
    FL_Adpcm decoder(true, 0);
    std::vector<short> out(size_t(frames) * 2);
    decoder.Decompress(block.GetData(), block.GetLength(), out.data(), frames);
    return out;
}

double snr(const std::vector<short>& ref, const std::vector<short>& got)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(ref.size(), got.size()); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += (double(ref[i]) - got[i]) * (double(ref[i]) - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

} // namespace

TEST(SoundExportRates, EventRatesFollowTheBoundaries)
{
    const struct {
        unsigned long source, expected;
    } cases[] = {{8000, 5500},   {8250, 5500},   {8251, 11025},  {11025, 11025}, {16000, 11025}, {16537, 11025},
                 {16538, 22050}, {22050, 22050}, {33075, 22050}, {33076, 44100}, {44100, 44100}, {48000, 44100}};
    for (const auto& c : cases)
        EXPECT_EQ(FL_ExportSound::EventSampleRate(c.source), c.expected) << c.source;
}

TEST(SoundExportRates, StreamBlocksAlternateAndSumToTheFrameBoundaries)
{
    const struct {
        int fps;
        unsigned low, high;
    } cases[] = {{25, 882, 882}, {12, 1837, 1838}, {24, 918, 919}, {30, 735, 735}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        unsigned long sum = 0;
        std::set<unsigned> seen;
        for (unsigned long n = 0; n < 14400; ++n) {
            const unsigned count = FL_ExportSound::StreamBlockSamples(n, c.fps);
            seen.insert(count);
            sum += count;
            ASSERT_EQ(sum, (n + 1) * 22050 / unsigned(c.fps)) << n;
        }
        EXPECT_EQ(*seen.begin(), c.low);
        EXPECT_EQ(*seen.rbegin(), c.high);
    }
}

TEST_F(SoundExport, StreamBlocksKeepToTheirFramesPadTheLastAndSkipSilence)
{
    // Two clips at 24 fps: frames 0..9 (the last one cut short inside frame
    // 4), then silence, then a clip from frame 8.
    movie.SetFrameRate(24);
    const unsigned long shortLength = FL_ExportSound::StreamBlockEnd(4, 24) + 300;
    TestBuffer* a = Clip(tone(shortLength, 440), 0, 10);
    TestBuffer* b = Clip(tone(FL_ExportSound::StreamBlockEnd(3, 24), 660), 8, 11);
    AS_SoundCol col;
    col.emplace_back(a);
    col.emplace_back(b);
    FL_ExportSound exporter(nullptr, movie, sizes);
    exporter.AddStreamedSounds(col);
    EXPECT_TRUE(exporter.AlreadyExportAsStream(a));
    EXPECT_FALSE(exporter.AlreadyExportAsStream(nullptr));
    exporter.ExportAllStreams(12);

    EXPECT_EQ(movie.GetStreamedSoundExport().GetSamplesPerFrame(), 918);
    const std::vector<bool> hasBlock = {true, true, true, true, true, false, false, false, true, true, true, false};
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        const flaBuffer* block = movie.GetFrame(f)->GetStreamedSound();
        ASSERT_EQ(block != nullptr, bool(hasBlock[size_t(f)]));
        if (!block)
            continue;
        const unsigned n = FL_ExportSound::StreamBlockSamples(unsigned(f), 24);
        EXPECT_EQ(block->sampleCount, int(n));
        EXPECT_EQ(block->GetLength(), FL_Adpcm::CompressedSize(n, true, 5));
        // The block holds the frame's own samples of its clip.
        const TestBuffer* clip = f < 8 ? a : b;
        const unsigned long from = FL_ExportSound::StreamBlockEnd(unsigned(f), 24) -
                                   (f < 8 ? 0 : FL_ExportSound::StreamBlockEnd(8, 24));
        std::vector<short> expected(size_t(n) * 2, 0);
        for (unsigned i = 0; i < n && (from + i) * 2 < clip->pcm.size(); ++i) {
            expected[2 * i] = clip->pcm[2 * (from + i)];
            expected[2 * i + 1] = clip->pcm[2 * (from + i) + 1];
        }
        const std::vector<short> got = decodeBlock(*block, n);
        EXPECT_GT(snr(expected, got), 20.0);
        if (f == 4) // padded with silence after the clip's end
            for (unsigned i = 400; i < n; ++i)
                ASSERT_LT(std::abs(got[2 * i]), 200) << i;
    }
}

TEST_F(SoundExport, StreamDecodedByFfmpegMatchesTheMixAndAClickStaysInItsFrameAfterTenMinutes)
{
    movie.SetFrameRate(24);
    const int frames = 24 * 600;
    const unsigned long total = FL_ExportSound::StreamBlockEnd(frames, 24);
    // A quiet bed under the whole movie, a second tone with a delay, and a
    // click at frame 14000.
    std::vector<short> bed = tone(total, 300, 2000);
    std::vector<short> second = tone(22050 * 3, 500, 6000);
    std::vector<short> click(2 * 40, 0);
    for (int i = 0; i < 40; ++i)
        click[size_t(2 * i)] = click[size_t(2 * i + 1)] = 20000;
    AS_SoundCol col;
    col.emplace_back(Clip(bed, 0, frames));
    col.emplace_back(Clip(second, 48, 48 + 72));
    col.emplace_back(Clip(click, 14000, 14001));
    FL_ExportSound exporter(nullptr, movie, sizes);
    exporter.AddStreamedSounds(col);
    exporter.ExportAllStreams(frames);

    std::vector<short> mix = bed;
    for (size_t i = 0; i < second.size(); ++i)
        mix[FL_ExportSound::StreamBlockEnd(48, 24) * 2 + i] += second[i];
    const unsigned long clickAt = FL_ExportSound::StreamBlockEnd(14000, 24);
    for (size_t i = 0; i < click.size(); ++i)
        mix[clickAt * 2 + i] = short(std::clamp(int(mix[clickAt * 2 + i]) + click[i], -32768, 32767));

    const QString swf = dir.filePath("stream.swf");
    ASSERT_TRUE(WriteMovie(movie, swf));
    const QString raw = dir.filePath("stream.raw");
    const ProcessResult ff = RunProgram("ffmpeg", {"-v", "error", "-y", "-i", swf, "-f", "s16le", "-ar", "22050",
                                                   "-ac", "2", raw});
    ASSERT_EQ(ff.exitCode, 0) << ff.err;
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::vector<short> decoded = readShorts(f.readAll().toStdString());
    ASSERT_EQ(decoded.size(), mix.size());
    EXPECT_GT(snr(mix, decoded), 25.0);
    // The click is found where its frame's samples are.
    size_t loudest = 0;
    for (size_t i = 0; i < decoded.size() / 2; ++i)
        if (decoded[2 * i] > decoded[2 * loudest])
            loudest = i;
    EXPECT_GE(loudest, FL_ExportSound::StreamBlockEnd(14000, 24));
    EXPECT_LT(loudest, FL_ExportSound::StreamBlockEnd(14001, 24));
}

namespace {

// A sound element with one cell on the data.
std::unique_ptr<AS_SoundLevel> Level(const UT_SharedPtr<SE_SoundData>& data, const SE_SoundBufferDesc& desc)
{
    auto level = std::make_unique<AS_SoundLevel>();
    SE_SoundBufferDesc copy = desc;
    EXPECT_GT(level->Import(data, copy), 0);
    return level;
}

SE_SoundBufferDesc Desc(uint32_t start, uint32_t stop, float in = 0, float out = 0, uint32_t loops = 1,
                        float volume = 1)
{
    SE_SoundBufferDesc d;
    d.m_startFrame = start;
    d.m_stopFrame = stop;
    d.m_inTime = in;
    d.m_outTime = out;
    d.m_loopCount = loops;
    d.m_volume = volume;
    return d;
}

// Every frame of the element goes through the exporter, as the driver does.
void ExportFrames(FL_ExportSound& exporter, flaMovie& movie, const AS_SoundLevel& level, unsigned frames)
{
    movie.CreateFrameUpTo(int(frames));
    for (unsigned f = 0; f < frames; ++f)
        exporter.ExportLevel(*movie.GetFrame(int(f)), f, level, 0);
}

} // namespace

TEST_F(SoundExport, EventSoundsFromSoxFixturesTakeTheirRateChannelsAndCount)
{
    const struct {
        const char* file;
        int rate, channels;
        unsigned long eventRate;
        int swfRate;
    } cases[] = {
        {"a8k.wav", 8000, 1, 5500, 5500},     {"a16k.aiff", 16000, 2, 11025, 11000},
        {"a22k.wav", 22050, 1, 22050, 22000}, {"a44k.aiff", 44100, 2, 44100, 44000},
    };
    FL_ExportSound exporter(nullptr, movie, sizes);
    std::vector<std::unique_ptr<AS_SoundLevel>> levels;
    for (const auto& c : cases) {
        const auto data = Data(c.file, Sox(c.file, c.rate, c.channels, 0.5));
        levels.push_back(Level(data, Desc(0, 12)));
        ExportFrames(exporter, movie, *levels.back(), 12);
    }
    const QString swf = dir.filePath("events.swf");
    ASSERT_TRUE(WriteMovie(movie, swf));
    const QJsonObject read = NodeRead(swf);
    const std::vector<QJsonObject> defined = TagsNamed(read, "DefineSound");
    ASSERT_EQ(defined.size(), std::size(cases));
    for (size_t i = 0; i < defined.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(defined[i]["format"].toInt(), 1); // ADPCM
        EXPECT_EQ(defined[i]["soundRate"].toInt(), cases[i].swfRate);
        EXPECT_EQ(defined[i]["soundType"].toInt(), cases[i].channels - 1);
        EXPECT_NEAR(defined[i]["sampleCount"].toDouble(), 0.5 * double(cases[i].eventRate), 2.0);
    }
    EXPECT_EQ(TagsNamed(read, "StartSound").size(), std::size(cases));
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(SoundExport, StartSoundRecordsCarryPointsLoopsEnvelopeAndTheStop)
{
    const auto data = Data("tone.wav", Sox("tone.wav", 22050, 1, 1.0));
    SE_SoundBufferDesc looped = Desc(0, 12, 0.25f, 1.0f, 3, 0.5f);
    SE_SoundBufferDesc faded = Desc(20, 32, 0.0f, 2.0f, 1, 0.5f);
    faded.m_envelope.AddPoint({0.0f, 1.0f, 0.5f});
    faded.m_envelope.AddPoint({0.5f, 0.25f, 0.0f});
    auto level = Level(data, looped);
    SE_SoundBufferDesc copy = faded;
    ASSERT_GT(level->Import(data, copy), 0);
    FL_ExportSound exporter(nullptr, movie, sizes);
    ExportFrames(exporter, movie, *level, 40);

    const QString swf = dir.filePath("info.swf");
    ASSERT_TRUE(WriteMovie(movie, swf));
    const QJsonObject read = NodeRead(swf);
    EXPECT_EQ(TagsNamed(read, "DefineSound").size(), 1u); // one data, stored once
    const std::vector<QJsonObject> starts = TagsNamed(read, "StartSound");
    ASSERT_EQ(starts.size(), 3u);
    const QJsonObject first = starts[0]["soundInfo"].toObject();
    EXPECT_EQ(first["inPoint"].toInt(), 11025);
    EXPECT_EQ(first["outPoint"].toInt(), 44100); // looping: the out point itself
    EXPECT_EQ(first["loopCount"].toInt(), 3);
    const QJsonArray env = first["envelopeRecords"].toArray();
    ASSERT_EQ(env.size(), 1);
    EXPECT_EQ(env[0].toObject()["pos44"].toInt(), 0);
    EXPECT_EQ(env[0].toObject()["leftLevel"].toInt(), 16383);
    EXPECT_EQ(env[0].toObject()["rightLevel"].toInt(), 16383);
    EXPECT_FALSE(first["syncStop"].toBool());

    // The three loops would run past frame 11: a stop there.
    const QJsonObject stop = starts[1]["soundInfo"].toObject();
    EXPECT_TRUE(stop["syncStop"].toBool());
    EXPECT_FALSE(stop.contains("loopCount") && !stop["loopCount"].isNull());

    // Played once: the shorter of the cell (12 frames = 0.5 s) and the out point.
    const QJsonObject second = starts[2]["soundInfo"].toObject();
    EXPECT_FALSE(second.contains("inPoint") && !second["inPoint"].isNull());
    EXPECT_EQ(second["outPoint"].toInt(), 22050);
    const QJsonArray env2 = second["envelopeRecords"].toArray();
    ASSERT_EQ(env2.size(), 2);
    EXPECT_EQ(env2[0].toObject()["leftLevel"].toInt(), 16383);
    EXPECT_EQ(env2[0].toObject()["rightLevel"].toInt(), 8191);
    EXPECT_EQ(env2[1].toObject()["pos44"].toInt(), 22050);
    EXPECT_EQ(env2[1].toObject()["leftLevel"].toInt(), 4095);
    EXPECT_EQ(env2[1].toObject()["rightLevel"].toInt(), 0);

    // The records sit in the cells' first and last frames.
    EXPECT_EQ(movie.GetFrame(0)->GetSoundCount(), 1u);
    EXPECT_EQ(movie.GetFrame(11)->GetSoundCount(), 1u);
    EXPECT_EQ(movie.GetFrame(20)->GetSoundCount(), 1u);
    EXPECT_EQ(movie.GetFrame(31)->GetSoundCount(), 0u);
}

TEST_F(SoundExport, Mp3GoesInAsItIsAndAnUnreadableMp3IsConvertedInstead)
{
    const QByteArray mp3 = Make("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=1:r=22050", "-c:a",
                                           "libmp3lame", "-b:a", "64k", "-id3v2_version", "0", "-write_xing", "0",
                                           dir.filePath("tone.mp3")},
                                "tone.mp3");
    ASSERT_FALSE(mp3.isEmpty());
    const auto good = Data("tone.mp3", mp3);
    const auto wavNamedMp3 = Data("other.MP3", Sox("other.wav", 22050, 1, 0.5));
    auto a = Level(good, Desc(0, 24));
    auto b = Level(wavNamedMp3, Desc(0, 12));
    auto c = Level(good, Desc(3, 9)); // the same data on another element
    FL_ExportSound exporter(nullptr, movie, sizes);
    ExportFrames(exporter, movie, *a, 24);
    ExportFrames(exporter, movie, *b, 12);
    ExportFrames(exporter, movie, *c, 12);
    EXPECT_EQ(movie.GetSounds().size(), 2u);

    const QString swf = dir.filePath("mp3.swf");
    ASSERT_TRUE(WriteMovie(movie, swf));
    const std::vector<QJsonObject> defined = TagsNamed(NodeRead(swf), "DefineSound");
    ASSERT_EQ(defined.size(), 2u);
    EXPECT_EQ(defined[0]["format"].toInt(), 2); // MP3
    EXPECT_EQ(defined[1]["format"].toInt(), 1); // ADPCM
    // The MP3 data: a 2-byte seek count, then the file's frames unchanged.
    const QJsonArray bytes = defined[0]["data"].toArray();
    QByteArray data;
    for (const QJsonValue& v : bytes)
        data.append(char(v.toInt()));
    ASSERT_GT(data.size(), 2);
    EXPECT_EQ(data.mid(2), mp3);
    // ffmpeg decodes the stored data to the source's samples.
    QFile out(dir.filePath("stored.mp3"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data.mid(2));
    out.close();
    const ProcessResult source = RunProgram("ffmpeg", {"-v", "error", "-i", dir.filePath("tone.mp3"), "-f", "s16le", "-"});
    const ProcessResult stored = RunProgram("ffmpeg", {"-v", "error", "-i", dir.filePath("stored.mp3"), "-f", "s16le", "-"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_GT(source.out.size(), 20000u);
    EXPECT_TRUE(source.out == stored.out);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(SoundExport, UndecodableDataIsReportedOnceWhateverTheFrames)
{
    const auto bad = Data("noise.wav", QByteArray("this is not a sound file at all", 31));
    auto level = Level(bad, Desc(0, 30));
    auto other = Level(bad, Desc(2, 10));
    FL_ExportSound exporter(nullptr, movie, sizes);
    ExportFrames(exporter, movie, *level, 30);
    ExportFrames(exporter, movie, *other, 30);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "The format of (noise.wav) is invalid or unsupported.");
    EXPECT_EQ(factory->iterators, 1);
    EXPECT_TRUE(movie.GetSounds().empty());
    for (int f = 0; f < 30; ++f)
        EXPECT_EQ(movie.GetFrame(f)->GetSoundCount(), 0u);
}

TEST(SoundExportErrors, FrameworkCodesReachTheFormatError)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    SE_SoundPlayerManagerAbstract::ResetMissingFileNotice();
    EXPECT_EQ(QT_ExceptionCode(QT_Exception(-43)), -43);
    EXPECT_EQ(QT_ExceptionCode(std::runtime_error("x")), 0);
    EXPECT_STREQ(QT_Exception(QT_Exception::kNilPointer).what(), "NULL pointer exception");
    EXPECT_STREQ(QT_Exception(-43).what(), "File not found error");
    EXPECT_STREQ(QT_Exception(-108).what(), "Memory full error");
    EXPECT_STREQ(QT_Exception(-12345).what(), "-12345");
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("a.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("b.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("c.wav"), 0);
    ASSERT_EQ(messages.records.size(), 2u);
    EXPECT_EQ(messages.records[0].text.utf8(), "The file \"a.wav\" cannot be found.\nThe file may have been moved, "
                                               "renamed or deleted.\nFurther error messages will be suppressed.");
    EXPECT_EQ(messages.records[1].text.utf8(), "The format of (c.wav) is invalid or unsupported.");
    SE_SoundPlayerManagerAbstract::ResetMissingFileNotice();
}

TEST_F(SoundExport, ScenesAreCollectedAtTheirMovieFramesAndTheirElementsGetNoEventSound)
{
    const auto data = Data("tone.wav", Sox("tone.wav", 22050, 2, 0.5));
    // Scene one: an element at frames 0..3 and a disabled one; scene two
    // starts at movie frame 10 with an element at its frames 2..4.
    CDopeSheetObj one, two;
    one.Initialize(1, UT_String("One"), nullptr);
    two.Initialize(2, UT_String("Two"), nullptr);
    auto build = [&](CDopeSheetObj& scene, int id, uint32_t start, uint32_t stop, double freq, bool enabled) {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Snd"), DopeSheetLevelId(id));
        SE_SoundBufferDesc desc = Desc(start, stop);
        EXPECT_GT(level->Import(data, desc), 0);
        static_cast<TestBuffer*>(level->GetBufferAt(int(start)))->pcm =
            tone(FL_ExportSound::StreamBlockEnd(stop - start, 24), freq);
        level->SetEnabled(enabled);
        scene.AddLevel(level, false);
        return level;
    };
    AS_SoundLevel* a = build(one, 1, 0, 4, 440, true);
    AS_SoundLevel* off = build(one, 2, 0, 4, 880, false);
    AS_SoundLevel* b = build(two, 3, 2, 5, 660, true);

    FL_ExportSound exporter(nullptr, movie, sizes);
    exporter.CollectStreamedSounds(AS_CellIterator(&one, one.GetSPCompositionOrder()), 0, true);
    exporter.CollectStreamedSounds(AS_CellIterator(&two, two.GetSPCompositionOrder()), 10, true);
    ASSERT_EQ(exporter.GetStreamedSounds().size(), 2u);
    EXPECT_EQ(exporter.GetFirstFrame(), 0u);
    EXPECT_TRUE(exporter.AlreadyExportAsStream(a->GetBufferAt(0)));
    EXPECT_TRUE(exporter.AlreadyExportAsStream(b->GetBufferAt(2)));
    EXPECT_FALSE(exporter.AlreadyExportAsStream(off->GetBufferAt(0)));

    exporter.ExportAllStreams(16);
    std::vector<int> framesWithBlocks;
    for (int f = 0; f < 16; ++f)
        if (movie.GetFrame(f)->GetStreamedSound())
            framesWithBlocks.push_back(f);
    EXPECT_EQ(framesWithBlocks, (std::vector<int>{0, 1, 2, 3, 12, 13, 14}));
    // The second scene's block at frame 12 holds the start of its tone.
    const unsigned n = FL_ExportSound::StreamBlockSamples(12, 24);
    const std::vector<short> expected = tone(n, 660);
    EXPECT_GT(snr(expected, decodeBlock(*movie.GetFrame(12)->GetStreamedSound(), n)), 20.0);
    EXPECT_TRUE(movie.GetSounds().empty()); // the stream is no event sound
}

TEST_F(SoundExport, StreamEqualsTheMixSoxMakesOfTheElements)
{
    // Two fixtures placed as elements: a delay, a trim, two loops, a volume.
    Make("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", dir.filePath("a.wav"), "synth", "1.0", "sine", "300",
                 "sine", "450", "vol", "0.4"},
         "a.wav");
    Make("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", dir.filePath("b.aiff"), "synth", "0.6", "sine", "700", "vol", "0.4"},
         "b.aiff");
    // Mono goes to both sides at full level (ffmpeg's own up-mix lowers it).
    auto decode = [&](const char* file, bool mono) {
        const ProcessResult r = RunProgram("ffmpeg", {"-v", "error", "-i", dir.filePath(file), "-af",
                                                      mono ? "pan=stereo|c0=c0|c1=c0" : "anull", "-f", "s16le", "-ar",
                                                      "22050", "-ac", "2", "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readShorts(r.out);
    };
    // a: from frame 12 (0.5 s), in 0.2 s to out 0.7 s, volume 0.5.
    std::vector<short> a = decode("a.wav", false);
    a = std::vector<short>(a.begin() + 2 * 4410, a.begin() + 2 * 15435);
    for (short& s : a)
        s = short(s / 2);
    // b: from frame 24 (1 s), played twice.
    std::vector<short> b = decode("b.aiff", true);
    b.insert(b.end(), b.begin(), b.end());
    const int frames = 72;
    AS_SoundCol col;
    col.emplace_back(Clip(a, 12, frames));
    col.emplace_back(Clip(b, 24, frames));
    // A silent bed keeps the stream whole from frame 0.
    col.emplace_back(Clip(std::vector<short>(size_t(FL_ExportSound::StreamBlockEnd(frames, 24)) * 2, 0), 0, frames));
    FL_ExportSound exporter(nullptr, movie, sizes);
    exporter.AddStreamedSounds(col);
    exporter.ExportAllStreams(frames);
    const QString swf = dir.filePath("mix.swf");
    ASSERT_TRUE(WriteMovie(movie, swf));
    const ProcessResult ours = RunProgram("ffmpeg", {"-v", "error", "-i", swf, "-f", "s16le", "-ar", "22050", "-ac", "2", "-"});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;

    const QString mix = dir.filePath("mix.wav");
    const ProcessResult sox = RunProgram(
        "sox", {"-m", "-v", "1", "|sox " + dir.filePath("a.wav") + " -p trim 0.2 0.5 vol 0.5 pad 0.5",
                "-v", "1", "|sox " + dir.filePath("b.aiff") + " -p rate 22050 channels 2 repeat 1 pad 1",
                "-r", "22050", "-c", "2", "-b", "16", mix, "pad", "0", "2"});
    ASSERT_EQ(sox.exitCode, 0) << sox.err;
    const ProcessResult theirs = RunProgram("ffmpeg", {"-v", "error", "-i", mix, "-f", "s16le", "-"});
    std::vector<short> expected = readShorts(theirs.out);
    const std::vector<short> got = readShorts(ours.out);
    ASSERT_EQ(got.size(), size_t(FL_ExportSound::StreamBlockEnd(frames, 24)) * 2);
    expected.resize(got.size(), 0);
    EXPECT_GT(snr(expected, got), 20.0);
}
