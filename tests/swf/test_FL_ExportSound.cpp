// The sound export: stream blocks that keep to their frames, event sounds
// with their sound-info records, MP3 taken over as it is. Sounds decode and
// mix through the test gateway over FFmpeg's libraries; the movies are
// written by the object library's writer and read back by ffmpeg and
// swf-parser.
#include "SwfExportTestSupport.h"
#include "SwfSoundTestSupport.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/QT_Exception.h"
#include "swf/export/FL_ExportSound.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaMovie.h"

#include <map>
#include <set>

using namespace swftest;
using namespace swfexport;
using namespace swfsound;

namespace {

class SoundExport : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        movie.SetFrameRate(24);
    }
    // A clip of the stream at movie frames start..end (exclusive): a WAV of
    // the samples (22050 Hz stereo) placed by a buffer of the gateway.
    SE_SoundBufferIntrf* Clip(const std::vector<short>& pcm, int startFrame, int endFrame)
    {
        SE_SoundBufferDesc desc;
        desc.m_startFrame = uint32_t(startFrame);
        desc.m_stopFrame = uint32_t(endFrame);
        return Clip(pcm, desc);
    }
    SE_SoundBufferIntrf* Clip(const std::vector<short>& pcm, const SE_SoundBufferDesc& desc)
    {
        clips.emplace_back(gateway.buffers.Create(Wav("clip" + QString::number(clips.size()) + ".wav", pcm), desc));
        samplesOf[clips.back().get()] = pcm;
        return clips.back().get();
    }

    flaMovie movie;
    FL_SizeReporter sizes{nullptr};
    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> clips;
    std::map<const SE_SoundBufferIntrf*, std::vector<short>> samplesOf;
};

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
    SE_SoundBufferIntrf* a = Clip(Tone(shortLength, 440), 0, 10);
    SE_SoundBufferIntrf* b = Clip(Tone(FL_ExportSound::StreamBlockEnd(3, 24), 660), 8, 11);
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
        const std::vector<short>& pcm = samplesOf[f < 8 ? a : b];
        const unsigned long from = FL_ExportSound::StreamBlockEnd(unsigned(f), 24) -
                                   (f < 8 ? 0 : FL_ExportSound::StreamBlockEnd(8, 24));
        std::vector<short> expected(size_t(n) * 2, 0);
        for (unsigned i = 0; i < n && (from + i) * 2 < pcm.size(); ++i) {
            expected[2 * i] = pcm[2 * (from + i)];
            expected[2 * i + 1] = pcm[2 * (from + i) + 1];
        }
        const std::vector<short> got = DecodeBlock(*block, n);
        EXPECT_GT(Snr(expected, got), 20.0);
        if (f == 4) { // padded with silence after the clip's end
            for (unsigned i = 400; i < n; ++i)
                ASSERT_LT(std::abs(got[2 * i]), 200) << i;
        }
    }
}

TEST_F(SoundExport, StreamDecodedByFfmpegMatchesTheMixAndAClickStaysInItsFrameAfterTenMinutes)
{
    movie.SetFrameRate(24);
    const int frames = 24 * 600;
    const unsigned long total = FL_ExportSound::StreamBlockEnd(frames, 24);
    // A quiet bed under the whole movie, a second tone with a delay, and a
    // click at frame 14000.
    std::vector<short> bed = Tone(total, 300, 2000);
    std::vector<short> second = Tone(22050 * 3, 500, 6000);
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
    const std::vector<short> decoded = ReadShorts(f.readAll().toStdString());
    ASSERT_EQ(decoded.size(), mix.size());
    EXPECT_GT(Snr(mix, decoded), 25.0);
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

// A looping cell gets a stop record at its last frame exactly when its loops
// would run past it, also when it has no out point (it then loops its own
// length, so a second loop always runs past its end).
TEST_F(SoundExport, LoopingCellsStopAtTheirEndWhenTheirLoopsRunPast)
{
    const auto data = Data("tone.wav", Sox("tone.wav", 22050, 1, 1.0));
    const struct {
        float in, out;
        uint32_t loops;
        bool stop;
    } cases[] = {
        {0.25f, 1.0f, 3, true},  // 0.75 s x 3 against a 0.5 s cell
        {0.0f, 0.0f, 3, true},   // no out point: three cell lengths
        {0.0f, 0.0f, 2, true},   // two cell lengths
        {0.0f, 0.2f, 2, false},  // 0.4 s fits in the cell
        {0.1f, 0.25f, 3, false}, // 0.45 s fits
        {0.0f, 0.0f, 1, false},  // played once, cut by its out point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.out << " x" << c.loops);
        flaMovie m;
        m.SetFrameRate(24);
        auto level = Level(data, Desc(0, 12, c.in, c.out, c.loops));
        FL_ExportSound exporter(nullptr, m, sizes);
        ExportFrames(exporter, m, *level, 14);
        EXPECT_EQ(m.GetFrame(0)->GetSoundCount(), 1u);
        EXPECT_EQ(m.GetFrame(11)->GetSoundCount(), c.stop ? 1u : 0u);
        for (int f = 1; f < 14; ++f)
            if (f != 11) {
                EXPECT_EQ(m.GetFrame(f)->GetSoundCount(), 0u) << f;
            }
    }
    // Each exporter opens the sound once to learn its length, once to decode it.
    EXPECT_EQ(gateway.buffers.opened["tone.wav"], 2 * int(std::size(cases)));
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
    EXPECT_EQ(gateway.buffers.opened["noise.wav"], 1);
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
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("a.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("b.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("c.wav"), 0);
    ASSERT_EQ(messages.records.size(), 2u);
    EXPECT_EQ(messages.records[0].text.utf8(), "The file \"a.wav\" cannot be found.\nThe file may have been moved, "
                                               "renamed or deleted.\nFurther error messages will be suppressed.");
    EXPECT_EQ(messages.records[1].text.utf8(), "The format of (c.wav) is invalid or unsupported.");
    SE_SoundPlayerManagerAbstract::ResetMissingFileNotice();
}

TEST_F(SoundExport, ScenesAreCollectedAtTheirMovieFrames)
{
    // Scene one: an element at frames 0..3 and a disabled one; scene two
    // starts at movie frame 10 with an element at its frames 2..4.
    CDopeSheetObj one, two;
    one.Initialize(1, UT_String("One"), nullptr);
    two.Initialize(2, UT_String("Two"), nullptr);
    auto build = [&](CDopeSheetObj& scene, int id, uint32_t start, uint32_t stop, double freq, bool enabled) {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Snd"), DopeSheetLevelId(id));
        SE_SoundBufferDesc desc = Desc(start, stop);
        const auto data = Wav("tone" + QString::number(id) + ".wav",
                              Tone(FL_ExportSound::StreamBlockEnd(stop - start, 24), freq));
        EXPECT_GT(level->Import(data, desc), 0);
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
    const std::vector<short> expected = Tone(n, 660);
    EXPECT_GT(Snr(expected, DecodeBlock(*movie.GetFrame(12)->GetStreamedSound(), n)), 20.0);
    EXPECT_TRUE(movie.GetSounds().empty()); // the stream is no event sound
}

// The test gateway hears the fixtures as the ffmpeg program does: sox's WAV
// and AIFF files at every rate, mono and stereo, and an MP3, decoded to
// 22050 Hz stereo (mono on both sides at its own level); its format before
// decoding is the source's.
TEST_F(SoundExport, TheGatewayDecodesFixturesAsTheFfmpegProgramDoes)
{
    const struct {
        const char* file;
        int rate, channels;
    } cases[] = {
        {"g8k.wav", 8000, 1},     {"g8k2.aiff", 8000, 2},   {"g16k.aiff", 16000, 1}, {"g16k2.wav", 16000, 2},
        {"g22k.wav", 22050, 1},   {"g22k2.aiff", 22050, 2}, {"g44k.aiff", 44100, 1}, {"g44k2.wav", 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = Sox(c.file, c.rate, c.channels, 0.3, 350);
        const SourceFormat format = Probe(bytes.constData(), size_t(bytes.size()));
        EXPECT_EQ(format.rate, unsigned(c.rate));
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.bits, 16);
        EXPECT_EQ(format.samples, unsigned(0.3 * c.rate));
        const std::vector<short> ours = Decode(bytes.constData(), size_t(bytes.size()), 22050, 2);
        const std::vector<short> theirs =
            FfmpegDecode(dir.filePath(c.file), {"-af", c.channels == 1 ? "pan=stereo|c0=c0|c1=c0" : "anull", "-ar",
                                                "22050", "-ac", "2"});
        ASSERT_FALSE(theirs.empty());
        EXPECT_NEAR(double(ours.size()), double(theirs.size()), 2.0 * 64);
        EXPECT_GT(Snr(theirs, ours), 40.0);
    }
    const QByteArray mp3 = Make("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=0.5:r=44100", "-c:a",
                                           "libmp3lame", "-b:a", "96k", dir.filePath("g.mp3")},
                                "g.mp3");
    const std::vector<short> ours = Decode(mp3.constData(), size_t(mp3.size()), 22050, 2);
    const std::vector<short> theirs =
        FfmpegDecode(dir.filePath("g.mp3"), {"-af", "pan=stereo|c0=c0|c1=c0", "-ar", "22050", "-ac", "2"});
    EXPECT_GT(Snr(theirs, ours), 40.0);
    EXPECT_THROW(Probe("RIFF but nothing else", 21), QT_Exception);
}
