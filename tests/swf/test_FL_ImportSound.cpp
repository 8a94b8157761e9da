// Sounds of imported movies and the undoable import command: the sound file
// images, the ADPCM block counts, streamed and event sounds placed in sound
// elements (checked against FFmpeg's decoding of the same movie), the
// command's names, scales and messages, and the undo round trip.
#include "SwfImportTestSupport.h"
#include "SwfSoundGateway.h"
#include "support/UndoRoundTrip.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundWriter.h"
#include "document/sound/SE_SoundBufferDesc.h"
#include "library/items/TB_SwfTest.h"
#include "swf/FL_Adpcm.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "swf/import/FL_ImportLevelSound.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QDir>
#include <QJsonArray>

#include <cmath>
#include <cstring>

using namespace swfimport;

namespace {

// Every message shown, by kind; questions answered with `answer`.
class RecordingHandler : public UT_MessageHandler {
public:
    // A text for the first button marks a question. It is counted, its wording is not kept, and
    // like any other message it gets the answer 1. Whatever is not an error is filed under
    // warnings.
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String& button1,
                      const UT_String&, const UT_String&) override
    {
        if (!button1.empty()) {
            ++questions;
            return 1;
        }
        (type == kError ? errors : warnings).push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> errors, warnings;
    int questions = 0;
};

// The samples are interleaved, and count is per channel. Channel c sounds at c + 1 times the
// frequency, so swapped or merged channels would give different samples.
std::vector<short> Tone(size_t count, int channels, double frequency, unsigned rate)
{
    std::vector<short> s(count * size_t(channels));
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * size_t(channels) + size_t(c)] =
                short(std::lround(9000.0 * std::sin(2.0 * M_PI * frequency * (c + 1) * double(i) / rate)));
    return s;
}

// Hexadecimal text is how the fixture descriptions carry binary data. The bytes are taken in
// memory order, so 16-bit samples keep the byte order of the machine.
QString Hex(const void* data, size_t size) { return QString(QByteArray(static_cast<const char*>(data), int(size)).toHex()); }

// One ADPCM block per call, made by a fresh encoder as a stream block is.
QString AdpcmBlock(const std::vector<short>& samples, int channels, unsigned char bits = 4)
{
    FL_Adpcm encoder(channels == 2, bits);
    const unsigned frames = unsigned(samples.size() / size_t(channels));
    // The buffer is sized for the same frame count, channels and code size before Compress writes
    // into it. Compress returns the bytes it really used, and just those are passed on.
    std::vector<unsigned char> out(FL_Adpcm::CompressedSize(frames, channels == 2, bits));
    const unsigned n = encoder.Compress(samples.data(), out.data(), frames);
    return Hex(out.data(), n);
}

// The samples of an AIFC image of 16-bit sound.
std::vector<short> AifcSamples(const std::string& bytes)
{
    std::vector<short> s;
    // Anything too short for the 72-byte header, or not marked AIFC, gives an empty vector, so a
    // comparison with real samples fails without reading past the end.
    if (bytes.size() < 72 || bytes.compare(8, 4, "AIFC") != 0)
        return s;
    // The samples are stored high byte first: the bytes 0x01 0x02 give 0x0102, that is 258. Each
    // char is made unsigned before the shift, as a negative one would spread its sign over the
    // other byte. An odd byte at the end is left out.
    for (size_t i = 72; i + 1 < bytes.size(); i += 2)
        s.push_back(short(uint16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]))));
    return s;
}

// An absent sound and one without data both give an empty string. Otherwise the bytes are copied
// by their size, so zero bytes within the sound are kept.
std::string Bytes(const UT_SharedPtr<SE_SoundData>& data)
{
    if (!data)
        return {};
    unsigned long size = 0;
    char** handle = data->GetSoundDataHandle(size);
    return handle && *handle ? std::string(*handle, size) : std::string();
}

// A project with one scene, the sound gateway and a sound manager.
class SwfProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project is made the open one before its empty scene is created, and the scene can be
        // fetched only after that. The sound manager, frame rate source and message handler set
        // below are global, so TearDown has to take each of them back.
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        scene = project->GetCurrentDopeSheet();
        AS_SoundFileManager::SetInstance(&sounds);
        // The same 12 frames a second that Movie() writes into the fixtures, so one second of
        // sound covers 12 frames in the movie and in the scene.
        AS_SoundLevel::SetFrameRateSource([] { return 12; });
        previous = UT_GetMessageHandler();
        UT_SetMessageHandler(&messages);
    }
    void TearDown() override
    {
        // The globals point into this fixture, whose members are destroyed after TearDown. They
        // are reset here, while the objects still exist, so that the next test does not meet a
        // dangling pointer.
        UT_SetMessageHandler(previous);
        AS_SoundLevel::SetFrameRateSource(nullptr);
        AS_SoundFileManager::SetInstance(nullptr);
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    QString Write(const char* stem, const QJsonObject& description)
    {
        return WriteFixture(folder, stem, QJsonDocument(description).toJson());
    }
    // The command itself ends with this call. What comes back is the command that undoes the
    // import, or null when nothing was imported. Letting go of the result does not undo anything.
    std::unique_ptr<UT_Command> ImportFile(const QString& path, const char* name, bool report = true)
    {
        FL_FlashImportCommand command(PL_FileSpec(UT_String(path)), UT_String(name), *scene, *project, progress,
                                      report);
        return std::unique_ptr<UT_Command>(command.Execute());
    }
    // Removed elements can stay in the level list, marked as deleted, so they have to be skipped.
    // The sound elements come in list order.
    std::vector<AS_SoundLevel*> SoundLevels() const
    {
        std::vector<AS_SoundLevel*> out;
        for (const auto& e : scene->GetLevelList())
            if (auto* s = dynamic_cast<AS_SoundLevel*>(e.m_level); s && !e.m_deleted)
                out.push_back(s);
        return out;
    }
    std::vector<std::string> LevelNames() const
    {
        std::vector<std::string> out;
        for (const auto& e : scene->GetLevelList())
            if (!e.m_deleted)
                out.push_back(e.m_level->GetLevelName().utf8());
        return out;
    }

    QTemporaryDir folder;
    swfsound::Gateway gateway;
    AS_SoundFileManager sounds;
    // Members are destroyed in reverse order, so the project and the levels in it go before the
    // sound manager and the gateway declared above.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    UT_SilentProgress progress;
    RecordingHandler messages;
    UT_MessageHandler* previous = nullptr;
};

// A closed square of 400 twips, or 20 pixels, a side.
const char* kSquare = R"({"id": 1, "fills": [{"type": "solid", "rgba": [200, 0, 0, 255]}],
  "records": [{"move": [0, 0], "fill1": 1}, {"edge": [400, 0]}, {"edge": [0, 400]}, {"edge": [-400, 0]}, {"edge": [0, -400]}]})";

// Without the square the movie has neither shapes nor placements, so any element its import
// creates comes from its sounds.
QJsonObject Movie(int frames, bool square = false, int width = 500, int height = 400)
{
    QJsonObject d{{"width", width}, {"height", height}, {"rate", 12}, {"frames", frames}};
    if (square) {
        d["shapes"] = QJsonArray{QJsonDocument::fromJson(kSquare).object()};
        d["place"] = QJsonArray{QJsonObject{{"id", 1}, {"depth", 1}}};
    }
    return d;
}

} // namespace

// ---- the sound file images ----

TEST(SoundWriter, AifcAndWavImagesReadBackByFfmpeg)
{
    const std::vector<short> tone = Tone(2205, 2, 440, 22050);
    for (const bool aifc : {true, false}) {
        MMX_SoundWriter writer(aifc, 22050, 16, 2);
        // The count is in frames, not in single samples: 1000 stereo frames are 2000 values, which
        // is where the second call starts. 1000 + 1205 makes up the 2205 frames, and the split
        // shows that a second call appends.
        writer.AddSamples(reinterpret_cast<const unsigned char*>(tone.data()), 1000);
        writer.AddSamples(reinterpret_cast<const unsigned char*>(tone.data() + 2000), 1205);
        unsigned long size = 0;
        const unsigned char* bytes = writer.GetData(size);
        // 2205 stereo frames are 4410 values or 8820 bytes, so the images have 8892 bytes as AIFC
        // and 8864 as WAV.
        ASSERT_EQ(size, (aifc ? 72u : 44u) + tone.size() * 2);
        const std::string image(reinterpret_cast<const char*>(bytes), size);
        EXPECT_EQ(image.substr(0, 4), aifc ? "FORM" : "RIFF");
        if (aifc) {
            // The rate as an 80-bit extended number: 22050 = 0x5622 × 2^0, exponent 16383 + 14.
            const unsigned char rate[10] = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
            // The mantissa is kept with its top bit set: 22050 is 0x5622, and shifted left by one
            // it is 0xAC44. The exponent 16397 is 0x400D.
            EXPECT_EQ(std::memcmp(bytes + 40, rate, 10), 0);
            EXPECT_EQ(image.substr(50, 4), "twos");
            EXPECT_EQ(AifcSamples(image), tone);
        }
        const swfsound::SourceFormat f = swfsound::Probe(image.data(), image.size());
        EXPECT_EQ(f.rate, 22050u);
        EXPECT_EQ(f.channels, 2);
        // Decoded at the rate and channel count it was written with, so nothing is resampled and
        // the samples can be compared exactly.
        EXPECT_EQ(swfsound::Decode(image.data(), image.size(), 22050, 2), tone) << (aifc ? "AIFC" : "WAV");
    }
    // A sample size of 12 bits is refused when the writer is constructed, before any samples are
    // given.
    EXPECT_THROW(MMX_SoundWriter(true, 22050, 12, 1), std::invalid_argument);
}

// ---- ADPCM block counts ----

TEST(SoundImport, AdpcmBlockCounts)
{
    // A block has 2 bits for the code size, then packets of a 22-bit start per channel followed by
    // codes. For 922 bytes, 7376 - 2 - 22 leaves 7352 bits, or 3676 codes of 2 bits, and with the
    // start sample 3677. For 3 bytes just the start fits, which is 1 sample.
    const struct {
        unsigned long size;
        unsigned bits, channels;
        // For 2094 stereo bytes the bits run out before the layout count does. Of 16750 bits the
        // first packet takes 44 + 4095 × 4 = 16424, which leaves 326. Less another 44, that holds
        // 70 pairs of codes, so the total is 4096 + 71 = 4167.
        unsigned layout, decoded;
    } cases[] = {
        {922, 2, 1, 3677, 3677},  // one partial packet
        {1027, 2, 1, 4095, 4095}, // exactly one whole packet
        // Stereo: the layout claims 2 samples where the bits after the code
        // size hold no whole first sample (2 × 22 bits).
        {5, 2, 2, 4, 0},
        // Two stereo packets' worth: the layout counts 4171, the bits hold 4167.
        {2094, 2, 2, 4171, 4167},
        {3, 2, 1, 1, 1},
        {0, 2, 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FL_ImportLevelSound::AdpcmLayoutSampleCount(c.size, c.bits, c.channels), c.layout) << c.size;
        EXPECT_EQ(FL_ImportLevelSound::AdpcmBlockSampleCount(c.size, c.bits, c.channels), c.decoded) << c.size;
        // The count used for decoding must not pass what the bits can hold, or the decoder would
        // be asked for samples that are not there.
        EXPECT_LE(c.decoded, FL_ImportLevelSound::AdpcmWholeSampleCount(c.size, c.bits, c.channels));
    }
}

// ---- sounds placed in elements ----

TEST_F(SwfProject, StreamSegmentsBecomeTwoSoundsEqualToFfmpeg)
{
    // 11025 Hz mono ADPCM of 2-bit codes, 919 samples a frame (233 bytes, of
    // which the 4 fill bits read as 2 more codes); blocks in frames 0-9 and 20-29.
    const unsigned perFrame = 919;
    // Each frame gets a tone of its own, 300 Hz plus 10 for each frame number, so a block that is
    // lost or out of place changes the samples.
    QJsonObject blocks;
    for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29})
        blocks[QString::number(f)] = AdpcmBlock(Tone(perFrame, 1, 300 + 10 * f, 11025), 1, 2);
    QJsonObject d = Movie(30);
    d["stream"] = QJsonObject{{"format", 1}, {"rate", 1}, {"per_frame", int(perFrame)}, {"blocks", blocks}};
    const QString path = Write("stream", d);
    std::unique_ptr<UT_Command> undo = ImportFile(path, "intro.swf");
    ASSERT_TRUE(undo);

    const std::vector<AS_SoundLevel*> levels = SoundLevels();
    // The two runs do not overlap, so one element holds both. The gap from frame 10 to 19 is what
    // divides the stream into two sounds.
    ASSERT_EQ(levels.size(), 1u);
    const UT_SharedPtr<SE_SoundData> first = levels[0]->GetSoundData(0), second = levels[0]->GetSoundData(20);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetName().utf8(), "intro-1.aiff");
    EXPECT_EQ(second->GetName().utf8(), "intro-2.aiff");
    EXPECT_EQ(levels[0]->FindSoundStartFrame(20), 20);

    // FFmpeg decodes the movie's stream block by block.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray movie = file.readAll();
    const std::vector<short> ffmpeg = swfsound::Decode(movie.constData(), size_t(movie.size()), 11025, 1);
    std::vector<short> ours = AifcSamples(Bytes(first));
    const std::vector<short> rest = AifcSamples(Bytes(second));
    // Ten blocks of 919 + 2 samples make 9210. The two extra ones a block are the codes read from
    // its fill bits, which have to be kept to match FFmpeg.
    ASSERT_EQ(ours.size(), 10u * (perFrame + 2));
    // FFmpeg's output has no silence for the frames without blocks, so the two sounds are simply
    // joined before the comparison.
    ours.insert(ours.end(), rest.begin(), rest.end());
    ASSERT_EQ(ffmpeg.size(), ours.size());
    // Compared as one truth value, so that a failure does not print thousands of samples.
    EXPECT_TRUE(ffmpeg == ours) << "the samples differ from FFmpeg's decoding";
}

TEST_F(SwfProject, EventSoundsLoopsFormatsAndElements)
{
    const std::vector<short> tone = Tone(11025, 1, 440, 11025); // one second
    const QString raw = Hex(tone.data(), tone.size() * 2);
    // Equal sounds are one sound to the reader: the second differs.
    const std::vector<short> tone2 = Tone(11025, 1, 660, 11025);
    const QString raw2 = Hex(tone2.data(), tone2.size() * 2);
    // An MP3 frame header (MPEG-1 layer III, 128 kbit/s, 44.1 kHz) twice, zero-filled frames.
    QByteArray mp3;
    for (int i = 0; i < 2; ++i) {
        // At 128 kbit/s and 44.1 kHz a frame without padding is 144 × 128000 / 44100 = 417 bytes,
        // rounded down. Two frames of 1152 samples give the count of 2304 declared for this sound.
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x90), frame[3] = char(0x00);
        mp3 += frame;
    }
    QJsonObject d = Movie(40);
    d["sounds"] = QJsonArray{
        QJsonObject{{"id", 10}, {"format", 0}, {"rate", 1}, {"count", 11025}, {"data", raw}},
        QJsonObject{{"id", 11}, {"format", 0}, {"rate", 1}, {"count", 11025}, {"data", raw2}},
        QJsonObject{{"id", 12}, {"format", 2}, {"rate", 3}, {"count", 2304}, {"data", QString(mp3.toHex())}},
        QJsonObject{{"id", 13}, {"format", 6}, {"rate", 1}, {"count", 100}, {"data", QString(QByteArray(64, 'x').toHex())}},
    };
    // The keys are frame numbers. Two sounds start together in frame 0 and therefore need two
    // elements. Both run to frame 12, so the start in frame 10 finds neither of them free.
    d["starts"] = QJsonObject{
        {"0", QJsonArray{QJsonObject{{"id", 10}}, QJsonObject{{"id", 11}}}},
        // After the first element's sound ends (12 frames): the same element and data.
        {"20", QJsonArray{QJsonObject{{"id", 10}}}},
        {"10", QJsonArray{QJsonObject{{"id", 12}}}},
        {"30", QJsonArray{QJsonObject{{"id", 13}, {"in", 44100}, {"out", 88200}, {"loops", 3},
                                      {"envelope", QJsonArray{QJsonArray{0, 32767, 0}}}}}},
    };
    std::unique_ptr<UT_Command> undo = ImportFile(Write("events", d), "intro");
    ASSERT_TRUE(undo);

    const std::vector<AS_SoundLevel*> levels = SoundLevels();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0]->GetLevelName().utf8(), "intro");
    EXPECT_NE(levels[1]->GetLevelName().utf8(), "intro");
    const UT_SharedPtr<SE_SoundData> a = levels[0]->GetSoundData(0), b = levels[1]->GetSoundData(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetName().utf8(), "intro-1.aiff");
    EXPECT_EQ(b->GetName().utf8(), "intro-2.aiff");
    // The movie's raw samples come back with the same values, although the AIFC image stores them
    // in the opposite byte order to the fixture's on a little-endian machine.
    EXPECT_EQ(AifcSamples(Bytes(a)), tone);
    // A start without an out point plays the whole second: 12 frames.
    ASSERT_FALSE(levels[0]->GetCells().empty());
    EXPECT_EQ(levels[0]->GetCells().front().GetStopFrame(), 12u);
    EXPECT_EQ(levels[0]->GetSoundData(20).get(), a.get()) << "a later start reuses the element and the data";

    // MP3 is kept as it is, in the first element free at frame 10.
    AS_SoundLevel* mp3Level = nullptr;
    // Having sound at frame 10 is not enough, as the first two elements are still playing there.
    // The start frame must be 10 as well.
    for (AS_SoundLevel* l : levels)
        if (l->GetSoundData(10) && l->FindSoundStartFrame(10) == 10)
            mp3Level = l;
    ASSERT_TRUE(mp3Level);
    EXPECT_EQ(mp3Level->GetSoundData(10)->GetName().utf8(), "intro-3.mp3");
    EXPECT_EQ(Bytes(mp3Level->GetSoundData(10)), mp3.toStdString());

    // Nellymoser: no sound data, no file.
    for (const UT_SharedPtr<SE_SoundData>& s : sounds.GetSounds())
        EXPECT_EQ(s->GetName().utf8().find("intro-4"), std::string::npos);
    // The sound that cannot be converted is passed over in silence: the import still succeeds and
    // shows no warning.
    EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(SwfProject, LoopedStartStopsByItsLoops)
{
    const std::vector<short> tone = Tone(5 * 11025, 1, 440, 11025); // five seconds
    QJsonObject d = Movie(12);
    d["sounds"] = QJsonArray{QJsonObject{{"id", 10}, {"format", 0}, {"rate", 1}, {"count", int(tone.size())},
                                         {"data", Hex(tone.data(), tone.size() * 2)}}};
    // The in and out points and the envelope position count in 44100ths of a second, whatever the
    // sound's own rate of 11025: 44100 is 1 second and 88200 is 2.
    d["starts"] = QJsonObject{{"10", QJsonArray{QJsonObject{{"id", 10}, {"in", 44100}, {"out", 88200}, {"loops", 3},
                                                            {"envelope", QJsonArray{QJsonArray{44100, 32767, 0}}}}}}};
    // The undo command is dropped at the end of this statement, and the imported elements stay in
    // the scene.
    ASSERT_TRUE(ImportFile(Write("loops", d), "intro"));
    const std::vector<AS_SoundLevel*> levels = SoundLevels();
    ASSERT_EQ(levels.size(), 1u);
    SE_SoundBufferDesc desc;
    ASSERT_TRUE(levels[0]->GetSoundDesc(10, &desc));
    EXPECT_EQ(desc.m_loopCount, 3u);
    EXPECT_FLOAT_EQ(desc.m_inTime, 1.0f);
    EXPECT_FLOAT_EQ(desc.m_outTime, 2.0f);
    // One second played three times is 36 frames at 12 a second, and from frame 10 that ends at 46
    // at the latest.
    EXPECT_LE(desc.m_stopFrame, 46u);
    ASSERT_EQ(desc.m_envelope.GetPoints().size(), 1u);
    EXPECT_FLOAT_EQ(desc.m_envelope.GetPoints()[0].m_time, 1.0f);
    EXPECT_FLOAT_EQ(desc.m_envelope.GetPoints()[0].m_level2, 0.0f);
}

// ---- the command ----

TEST_F(SwfProject, CommandEdgeCases)
{
    const QString unsupported7 = [&] {
        QJsonObject d = Movie(2, true);
        d["head_tags"] = QJsonArray{QJsonArray{43, "61626300"}}; // FrameLabel: code 7, named by nothing
        return Write("label", d);
    }();
    const QString buttons = [&] {
        QJsonObject d = Movie(2);
        // DefineButton2 (34) with no records, placed: a character nothing imports.
        d["head_tags"] = QJsonArray{QJsonArray{34, "05000000000000"}};
        d["place"] = QJsonArray{QJsonObject{{"id", 5}, {"depth", 1}}};
        return Write("buttons", d);
    }();
    const struct {
        const char* label;
        QString path;
        const char* name;
        // Whether the import gives back an undo command. It does so in just the cases that create
        // an element, so an import with nothing to show leaves no empty undo step.
        bool inverse;
        std::vector<std::string> created;
        std::vector<std::string> warnings;
    } cases[] = {
        {"no frames", Write("empty", Movie(0)), "e", false, {}, {}},
        {"upper-case extension", Write("a", Movie(1, true)), "intro.SWF", true, {"intro"}, {}},
        {"only an extension", Write("b", Movie(1, true)), ".swf", true, {".swf"}, {}},
        {"doubled extension", Write("c", Movie(1, true)), "a.swf.swf", true, {"a.swf"}, {}},
        {"code 7 only", unsupported7, "l", true, {"l"}, {"The following features in the swf file are not supported:\n\n"}},
        {"buttons only", buttons, "k", false, {}, {}},
    };
    // All cases import into the same scene. A single .swf is taken off the name, in either letter
    // case: a.swf.swf becomes a.swf. A name that is nothing but the extension stays whole, as it
    // would otherwise be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages.warnings.clear();
        const std::vector<std::string> before = LevelNames();
        std::unique_ptr<UT_Command> undo = ImportFile(c.path, c.name);
        EXPECT_EQ(bool(undo), c.inverse);
        std::vector<std::string> now = LevelNames();
        // New elements are added at the end of the list, so dropping as many names as there were
        // before leaves those of this import.
        now.erase(now.begin(), now.begin() + long(before.size()));
        EXPECT_EQ(now, c.created);
        EXPECT_EQ(messages.warnings, c.warnings);
        EXPECT_TRUE(messages.errors.empty());
    }
    // The argument is width over height. These values fit 3750 times the ratio, held at 5000: a
    // square gives 3750, 4:3 reaches 5000 and 2:1 stays there. A ratio that is not a number gives
    // 5000. The 4:3 case has a tolerance because 640 / 480 has no exact binary value.
    EXPECT_EQ(FL_FlashImport::ImportScale(2.0), 5000.0f);
    EXPECT_EQ(FL_FlashImport::ImportScale(1.0), 3750.0f);
    EXPECT_NEAR(FL_FlashImport::ImportScale(640.0 / 480.0), 5000.0f, 0.01f);
    EXPECT_EQ(FL_FlashImport::ImportScale(std::nan("")), 5000.0f);
}

TEST_F(SwfProject, UnreadableAndProtectedMoviesReportOnlyWhenAsked)
{
    QFile bad(folder.filePath("bad.swf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The escape ends before the g, which is no hexadecimal digit, so the version byte is 8 and
    // the rest is text that does not form a movie.
    bad.write("FWS\x08garbage");
    // Closed before the import, so that the bytes are in the file and not still in a buffer.
    bad.close();
    QJsonObject p = Movie(1, true);
    // Tag 24 is Protect, here with an empty body. The movie is otherwise a good one, so its
    // refusal can come from this tag alone.
    p["head_tags"] = QJsonArray{QJsonArray{24, ""}};
    const QString protectedPath = Write("protected", p);
    const struct {
        QString path;
        bool report;
        std::vector<std::string> errors;
    } cases[] = {
        {bad.fileName(), true, {"Invalid flash movie."}},
        {bad.fileName(), false, {}},
        {protectedPath, true, {"Protected Flash movies cannot be imported."}},
        {protectedPath, false, {}},
    };
    const size_t levels = LevelNames().size();
    for (const auto& c : cases) {
        messages.errors.clear();
        // The report flag changes what the user sees and not the outcome: with or without it,
        // there is no undo command and no new element.
        EXPECT_FALSE(ImportFile(c.path, "x", c.report));
        EXPECT_EQ(messages.errors, c.errors);
        EXPECT_EQ(LevelNames().size(), levels) << "nothing is created";
    }
    EXPECT_TRUE(messages.warnings.empty());

    // The utility: extension compared exactly, the protected and unreadable refused.
    EXPECT_TRUE(FL_FlashUtil::IsFormatSupported(UT_String("swf")));
    // The exact comparison belongs to this utility. The import command does accept upper case, as
    // it takes .SWF off an element's name.
    EXPECT_FALSE(FL_FlashUtil::IsFormatSupported(UT_String("SWF")));
    EXPECT_TRUE(FL_FlashUtil::isProtected(PL_FileSpec(UT_String(protectedPath))));
    // A file that cannot be read counts as protected, so a caller that asks only this question
    // refuses it too.
    EXPECT_TRUE(FL_FlashUtil::isProtected(PL_FileSpec(UT_String(bad.fileName()))));
    const QString good = Write("good", Movie(1, true));
    EXPECT_FALSE(FL_FlashUtil::isProtected(PL_FileSpec(UT_String(good))));
    // Installed in the template library when the SWF library loaded.
    EXPECT_TRUE(TB_SwfTest::IsFormatSupported(UT_String("swf")));
    EXPECT_FALSE(TB_SwfTest::IsProtected(PL_FileSpec(UT_String(good))));
    // The map starts with an unrelated entry to show that the call replaces the contents instead
    // of adding to them.
    std::map<std::string, std::set<std::string>> filters{{"x", {"y"}}};
    EXPECT_TRUE(FL_FlashUtil::GetFlashFilter(filters));
    EXPECT_EQ(filters, (std::map<std::string, std::set<std::string>>{{"Flash", {"swf"}}}));
}

// A movie whose frame is one pixel wide puts a large shape far beyond the
// drawing area: its edges are left out, the small shape beside it kept, and
// the import can be stored and undone.
TEST_F(SwfProject, EdgesBeyondTheDrawingAreaAreLeftOut)
{
    // In a frame of 1 pixel, or 20 twips, the small square is 20 frame widths across and the big
    // one 400. Coordinates are scaled by the frame, which is how an ordinary shape gets so far
    // out.
    QJsonObject d = Movie(1, false, 1, 1);
    const char* big = R"({"id": 2, "fills": [{"type": "solid", "rgba": [0, 0, 200, 255]}],
      "records": [{"move": [0, 0], "fill1": 1}, {"edge": [8000, 0]}, {"edge": [0, 8000]}, {"edge": [-8000, 0]},
                  {"edge": [0, -8000]}]})";
    d["shapes"] = QJsonArray{QJsonDocument::fromJson(kSquare).object(), QJsonDocument::fromJson(big).object()};
    d["place"] = QJsonArray{QJsonObject{{"id", 1}, {"depth", 1}}, QJsonObject{{"id", 2}, {"depth", 2}}};
    std::unique_ptr<UT_Command> undo = ImportFile(Write("tiny", d), "tiny");
    ASSERT_TRUE(undo);
    size_t strokes = 0;
    for (const auto& e : scene->GetLevelList()) {
        auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(e.m_level);
        AS_DopeSheetDrawingObj* cell = level ? level->GetDrawing(0u) : nullptr;
        // The strokes are counted layer by layer from the bottom. Elements of other kinds, empty
        // cells and nodes without a layer add nothing.
        if (auto* drawing = cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr)
            for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
                strokes += node->GetLayer() ? node->GetLayer()->GetStrokeCount() : 0;
    }
    // The four edges of the small square form one path with one fill, hence one stroke, and the
    // big square must add none.
    EXPECT_EQ(strokes, 1u) << "the small square's outline alone";
    UndoRoundTrip stored(*project);
    // Storing is the real check: a coordinate beyond the range that can be stored would show up
    // here and not during the import.
    EXPECT_NO_THROW(stored.Store());
    std::unique_ptr<UT_Command> redo;
    // Running the undo command gives back the command that would redo the import.
    EXPECT_NO_THROW(redo.reset(undo->Execute()));
    EXPECT_TRUE(redo);
}

TEST(FlashImportMessages, CollectorKeepsEachTextOnceAndAnswersQuestionsUnseen)
{
    RecordingHandler shown;
    UT_MsgHandlerSetter outer(&shown);
    {
        // Declared before the setter, so it is destroyed after it. By then the outer handler is in
        // force again, and the collector hands its text to that one as it goes.
        FLImport_MessageHandler collector;
        UT_MsgHandlerSetter inner(&collector);
        UT_WarningMessage(UT_String("a"));
        UT_ErrorMessage(UT_String("b"));
        UT_WarningMessage(UT_String("a"));
        // The collector answers 0, where the recording handler would answer 1. The question is
        // neither kept with the texts nor passed on, so the count of questions stays 0.
        EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), UT_String("q?"), UT_String("Yes"),
                                UT_String("No"), UT_String()),
                  0);
        UT_String all;
        // Reading the texts does not empty the collector, as the same two lines are still
        // delivered when it ends.
        EXPECT_TRUE(collector.GetMessages(all));
        EXPECT_EQ(all.utf8(), "a\nb\n");
    }
    // Everything arrives as one warning, including the text that was reported as an error.
    EXPECT_EQ(shown.warnings, std::vector<std::string>{"a\nb\n"});
    EXPECT_EQ(shown.questions, 0);
}

// ---- undo ----

TEST_F(SwfProject, ImportUndoRedoAndTheBufferForm)
{
    QJsonObject d = Movie(3, true);
    // 1000 samples of 16 bits are the 2000 bytes given.
    d["sounds"] = QJsonArray{QJsonObject{{"id", 10}, {"format", 0}, {"rate", 1}, {"count", 1000},
                                         {"data", QString(QByteArray(2000, '\x01').toHex())}}};
    d["starts"] = QJsonObject{{"0", QJsonArray{QJsonObject{{"id", 10}}}}};
    const QString path = Write("undo", d);
    const size_t palettesBefore = project->GetMainPaletteList()->GetPalettes().size();

    // Import, undo: the stored scene equals the one before (the element id
    // counter may only advance), the new palette removed; redo: the bytes of
    // the import exactly, the palette back. Undo keeps removed elements
    // marked: they are purged, as a save does, so the redo builds them from
    // the bytes the undo kept.
    UndoRoundTrip trip(*project, {{"element ids", [&] { return (long long)scene->GetLastLevelId(); },
                                   [&](long long v) { scene->SetLastLevelId(int32_t(v)); }}});
    const std::vector<std::string> before = LevelNames();
    UT_UndoRedoManager* manager = project->GetUndoRedoManager();
    std::vector<std::string> afterDo;
    size_t palettesAfter = 0;
    const UndoRoundTrip::Result r = trip.Run(
        [&] {
            std::unique_ptr<UT_Command> undo = ImportFile(path, "intro");
            // A failure here leaves just this lambda. The values recorded below then stay empty,
            // and the counts after the round trip fail as well.
            ASSERT_TRUE(undo);
            // The undo manager takes the command over, so that undo and redo go through it as they
            // do in the program.
            manager->AddUndo(undo.release(), UT_String("Import"));
            // Noted while the import is in place, to be compared after the redo.
            afterDo = LevelNames();
            palettesAfter = project->GetMainPaletteList()->GetPalettes().size();
        },
        UndoRoundTripHooks{nullptr,
                           [&] {
                               scene->PurgeDeletedLevels();
                               EXPECT_EQ(project->GetMainPaletteList()->GetPalettes().size(), palettesBefore)
                                   << "the new palette is removed";
                           },
                           [&] {
                               EXPECT_EQ(LevelNames(), afterDo);
                               // The redo has to bring back the palette as well as the elements,
                               // since the drawings refer to its colours.
                               EXPECT_EQ(project->GetMainPaletteList()->GetPalettes().size(), palettesAfter);
                           }});
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(afterDo.size() - before.size(), 2u) << "a drawing and a sound element";
    EXPECT_GT(palettesAfter, palettesBefore);

    // The buffer form: the same elements, no undo step, no notification.
    const size_t created = afterDo.size() - before.size();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The first import is in the scene again after the redo, so both the undo steps and the
    // elements are checked by their change and not by their totals.
    const size_t undoCount = project->GetUndoRedoManager()->GetUndoCount();
    const size_t levelsBefore = LevelNames().size();
    FL_FlashImport buffer(UT_String("intro"), *scene, nullptr);
    EXPECT_TRUE(buffer.ImportFromBuffer(bytes.constData(), unsigned(bytes.size())));
    EXPECT_EQ(LevelNames().size() - levelsBefore, created);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), undoCount);
    // Three bytes are a signature with nothing after it. The call reports failure for so short a
    // buffer.
    EXPECT_FALSE(buffer.ImportFromBuffer("FWS", 3));
}
