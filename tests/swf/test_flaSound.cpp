// Sounds in movies: StartSound and DefineSound records written, read back and
// read by swf-parser; the recognition of sound files (WAV, AIFF, MP3) on
// fixtures made by sox, lame and ffmpeg and checked with ffprobe.
#include "SwfShapeBytes.h"
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"
#include "swf/flaSound.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace swftest;

namespace {

// Gives the whole record, tag header included, so the result can be walked from offset 0 and also
// handed to a flaRead that starts with GetTag.
Bytes dumpStartSound(const flaSoundInfo& info)
{
    flaDump dump(640, nullptr);
    info.DumpSoundStartInFile(dump);
    return dump.GetBuffer();
}

flaSoundInfo::EnvelopePoint point(uint32_t at, uint16_t left, uint16_t right)
{
    flaSoundInfo::EnvelopePoint p;
    p.position = at;
    p.left = left;
    p.right = right;
    return p;
}

// Opened without text translation, so the bytes come back exactly as stored, which the comparisons
// of MP3 data at the end of a file rely on.
std::string readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

// Runs the node script on the file and takes the "tags" array from the JSON it prints. The exit
// code is checked without ending the caller; output that is no JSON gives an empty array, so the
// callers' own checks on the tags fail after it.
QJsonArray parserTags(const QString& path)
{
    const ProcessResult node = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    EXPECT_EQ(node.exitCode, 0) << node.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object()["tags"].toArray();
}

// Sound bytes held in memory, as the media framework would hold a file.
class MemorySoundData : public SE_SoundDataImplIntrf {
public:
    // Loading by file name is refused here. Bytes get in through ImportFile_priv with a pointer
    // and a size, which replaces the content, or through AddData, which appends to it.
    bool ReadFile(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const char* bytes, unsigned long size) override
    {
        m_bytes.assign(bytes, size);
        return true;
    }
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_bytes.size(); }
    void AddData(const char* bytes, unsigned long size) override { m_bytes.append(bytes, size); }
    // The lock calls move no memory and leave the passed handle alone. They keep a balance: each
    // LockData adds one and each UnlockData takes one away, in both overloads.
    void LockData(char**) override { ++locks; }
    void UnlockData(char**) override { --locks; }
    void LockData() override { ++locks; }
    void UnlockData() override { --locks; }
    // Returns a handle, that is, the address of a pointer to the bytes. Without bytes the handle
    // itself is null, so a caller has to test it before it dereferences it.
    char** GetHandle() override
    {
        if (m_bytes.empty())
            return nullptr;
        // Fetched anew on every call, because an import or an append may move the string's storage
        // and leave the earlier pointer stale.
        m_pointer = m_bytes.data();
        return &m_pointer;
    }
    bool IsReadFailed() const override { return false; }
    // Static, so one balance covers all instances. A test sets it to 0 before the call it watches
    // and expects 0 after it; a lock left open would show as 1.
    static inline int locks = 0;

private:
    std::string m_bytes;
    char* m_pointer = nullptr;
};

class MemorySoundFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new MemorySoundData; }
};

// Builds a sound data object backed by MemorySoundData. The factory is installed in the static
// m_impl just for the construction and taken out again, so nothing made later picks it up by
// accident. It is a static local, so it outlives this call. Empty `bytes` skip the import and
// leave an object without content, which the tests use for a sound with no data.
UT_SharedPtr<SE_SoundData> soundData(const std::string& bytes)
{
    static MemorySoundFactory factory;
    SE_SoundDataAbstrFactory::m_impl = &factory;
    UT_SharedPtr<SE_SoundData> data(new SE_SoundData);
    SE_SoundDataAbstrFactory::m_impl = nullptr;
    if (!bytes.empty())
        data->ImportFile_priv(bytes.data(), bytes.size(), UT_String("s"));
    return data;
}

} // namespace

// Each case is set on a fresh record, written, compared with the expected bytes, and read back
// into a second record that must equal the first.
TEST(flaSound, StartSoundRecords)
{
    // Eight is the largest envelope SetEnvelope takes. The positions do not ascend, since 700
    // follows 0xFFFFFFFF, and the levels reach from 0 to 32768.
    const flaSoundInfo::EnvelopePoint eight[8] = {point(0, 0, 32768),      point(100, 1, 2),   point(200, 3, 4),
                                                  point(300, 5, 6),        point(400, 7, 8),   point(500, 9, 10),
                                                  point(0xFFFFFFFF, 11, 12), point(700, 32768, 0)};
    // `length` counts the tag body without its header. For the first case that is 2 bytes of id, 1
    // of flags, 4 for the in point, 4 for the out point and 2 for the loops: 13. The envelope case
    // has 3 bytes, a count byte and 8 points of 8 bytes: 68. An empty `body` means that the bytes
    // are not compared and the case rests on its length and the round trip.
    const struct Case {
        const char* name;
        std::function<void(flaSoundInfo&)> set;
        uint32_t length;
        bool longHeader;
        Bytes body;
    } cases[] = {
        {"in, out and loops", [](flaSoundInfo& i) { i.SetInPoint(0x01020304); i.SetOutPoint(7); i.SetLoopCount(3); }, 13,
         false, BitString().u16(5).bits("0000 0 1 1 1").u32(0x01020304).u32(7).u16(3).bytes()},
        {"envelope of 8 points", [&](flaSoundInfo& i) { ASSERT_TRUE(i.SetEnvelope(eight, eight + 8)); }, 68, true, {}},
        {"nothing", [](flaSoundInfo&) {}, 3, false, BitString().u16(5).u8(0).bytes()},
        {"sync flags and an out point", [](flaSoundInfo& i) { i.SetSyncFlags(flaSoundInfo::SyncNoMultiple); i.SetOutPoint(9); },
         7, false, BitString().u16(5).bits("0001 0 0 1 0").u32(9).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaSoundInfo info(5);
        c.set(info);
        EXPECT_EQ(info.GetTagLength(), c.length);
        const Bytes bytes = dumpStartSound(info);
        const auto tags = WalkTags(bytes, 0);
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].code, 15);
        EXPECT_EQ(tags[0].longForm, c.longHeader);
        EXPECT_EQ(tags[0].body.size(), c.length);
        // A short header is one little-endian word with the code above the low six bits: 15 << 6
        // is 0x03C0. A length of 0x3F in those bits announces the long form, so 62 is the longest
        // short body and the envelope's 68 bytes need the long header.
        if (!c.longHeader)
            EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x03C0 | int(c.length));
        if (!c.body.empty())
            EXPECT_EQ(Hex(tags[0].body), Hex(c.body));

        // GetTag has to come first: it consumes the header and sets the tag length against which
        // Read and RestOfTagLength work.
        flaRead reader(int(bytes.size()), bytes.data());
        ASSERT_EQ(reader.GetTag(), 15);
        flaSoundInfo back;
        back.Read(reader);
        EXPECT_TRUE(back == info);
        // Nothing left in the tag shows that Read took every optional field the flags announce.
        EXPECT_EQ(reader.RestOfTagLength(), 0u);
    }
    // The short header of the first case, as the format has it.
    flaSoundInfo first(5);
    cases[0].set(first);
    const Bytes bytes = dumpStartSound(first);
    // Code 15 gives 0x03C0 and the 13 bytes of the body are 0x0D, together 0x03CD.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x03CD);
}

// The limit holds on both ways in: SetEnvelope returns false and leaves the record as it was,
// while Read throws.
TEST(flaSound, EnvelopeOfMoreThanEightPointsIsRefused)
{
    flaSoundInfo::EnvelopePoint nine[9];
    flaSoundInfo info(1);
    EXPECT_FALSE(info.SetEnvelope(nine, nine + 9));
    EXPECT_FALSE(info.HasEnvelope());
    // Still the 3 bytes of id and flags, so the refused points have left no trace in the length
    // either.
    EXPECT_EQ(info.GetTagLength(), 3u);

    // Read from a file: damage, not a buffer overrun.
    const Bytes tag = BitString().u16(15 << 6 | 0x3F).u32(3 + 1 + 72).u16(1).u8(0x08).u8(9).raw(Bytes(72, 1)).bytes();
    // The tag is complete: 3 bytes of id and flags, the count byte and 72 bytes for nine points of
    // 8 bytes make the 76 it announces. Flag 0x08 says that an envelope follows. So the count of 9
    // has to cause the exception, not a lack of data.
    flaRead reader(int(tag.size()), tag.data());
    ASSERT_EQ(reader.GetTag(), 15);
    flaSoundInfo back;
    EXPECT_THROW(back.Read(reader), flaRead::formatError);
}

namespace {
// The bytes of one file beside the tags swf-parser found in that same file.
struct Written {
    Bytes file;
    QJsonArray parsed;
};

// A movie of two frames whose first starts every sound; written to a file,
// read by swf-parser.
Written writeMovie(flaMovie& movie, const QString& path)
{
    flaDump dump(640, nullptr);
    bool compress = false;
    EXPECT_TRUE(movie.DumpMovieToFile(PL_FileSpec(UT_String(path.toStdString())), dump, compress));
    const std::string bytes = readFile(path);
    return {Bytes(bytes.begin(), bytes.end()), parserTags(path)};
}
} // namespace

// One movie per case goes three ways: its tags are checked byte by byte, flaMovie reads them back,
// and swf-parser reads the same movie from a file.
TEST(flaSound, DefineSoundWrittenReadBackAndReadBySwfParser)
{
    // `rateCode` is the two-bit rate in the tag. The format has four rates, so 8000 Hz is stored
    // as code 0 and comes back as 5500: that case loses its rate on the round trip. `seekSamples`
    // differs from 0 just for MP3, the one format here that stores it.
    const struct Case {
        const char* name;
        flaSound::CompressFormat_e format;
        unsigned long rate;
        unsigned short size;
        unsigned short channels;
        int rateCode;
        unsigned long readRate; // the rate of the code
        int16_t seekSamples;
    } cases[] = {
        {"ADPCM 11025 mono", flaSound::ADPCM, 11025, 16, 1, 1, 11025, 0},
        {"8-bit 8000 stereo", flaSound::NotCompressed, 8000, 8, 2, 0, 5500, 0},
        {"ADPCM 44100 stereo", flaSound::ADPCM, 44100, 16, 2, 3, 44100, 0},
        {"MP3 22050 with SeekSamples", flaSound::MP3, 22050, 16, 2, 2, 22050, 576},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaMovie movie;
        movie.CreateFrames(2);
        auto* sound = new flaSound;
        sound->SetCompressFormat(c.format);
        sound->SetSampleRate(c.rate);
        sound->SetSampleSize(c.size);
        sound->SetChannels(c.channels);
        sound->SetSampleCount(1234);
        // 77 bytes push the body past 62, so the long header is certain. The pattern runs 1, 8, 15
        // and so on, cut to a byte, and repeats no value within 77 bytes, so a shifted or swapped
        // byte shows.
        Bytes data(77);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 1);
        // SetSamples gets a new[] array of its own that the test does not delete. `data` stays
        // behind as the reference for the later comparisons.
        auto* own = new unsigned char[data.size()];
        std::copy(data.begin(), data.end(), own);
        sound->SetSamples(own, uint32_t(data.size()));
        sound->GetBuffer().seekSamples = c.seekSamples;
        sound->SetCostCode(3);
        const int id = movie.AddSound(sound);
        // Adding the same object again gives back the id it has and leaves one entry, so a second
        // definition cannot arise from it.
        EXPECT_EQ(movie.AddSound(sound), id); // once
        EXPECT_EQ(movie.GetSounds().size(), 1u);
        flaSoundInfo event(id);
        event.SetLoopCount(2);
        ASSERT_TRUE(movie.PlaceSoundInFrame(event, 0));
        ASSERT_TRUE(movie.PlaceSoundInFrame(event, 1)); // defined once

        // Collects the bits written for each cost code. For ADPCM the definition has a body of 7 +
        // 77 bytes and a long header of 2 + 4, so code 3 must show 90 × 8 = 720 bits.
        RecordingCallback sizes;
        flaDump dump(640, &sizes);
        // The header goes into the buffer before the tags, and FirstTagOffset then skips it.
        movie.DumpHeaderToBuffer(dump);
        movie.DumpMovieToBuffer(dump);
        const auto tags = WalkTags(dump.GetBuffer(), FirstTagOffset(dump.GetBuffer()));
        // DefineSound, StartSound, SetBackgroundColor, ShowFrame, then StartSound, ShowFrame and
        // End. The definition stands before the first StartSound that names it, and the second
        // frame refers to it without another 14.
        const std::vector<int> expected = {14, 15, 9, 1, 15, 1, 0};
        ASSERT_EQ(Codes(tags), expected);
        ASSERT_TRUE(tags[0].longForm);
        const Bytes& body = tags[0].body;
        EXPECT_EQ(body[0] | body[1] << 8, id);
        // Format in the high four bits, then two bits of rate, one for 16-bit samples and one for
        // stereo. The MP3 case gives 2 << 4 | 2 << 2 | 2 | 1 = 0x2B.
        EXPECT_EQ(body[2], (int(c.format) << 4) | (c.rateCode << 2) | (c.size == 16 ? 2 : 0) | (c.channels - 1));
        EXPECT_EQ(body[3] | body[4] << 8 | body[5] << 16 | body[6] << 24, 1234);
        // MP3 data begins with a signed 16-bit SeekSamples, between the sample count and the
        // frames. It is part of the body and moves the sample bytes from offset 7 to 9.
        const size_t extra = c.format == flaSound::MP3 ? 2 : 0;
        ASSERT_EQ(body.size(), 7 + extra + data.size());
        if (extra)
            EXPECT_EQ(int16_t(body[7] | body[8] << 8), c.seekSamples);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), body.begin() + long(7 + extra)));
        // The definition is charged to the sound's cost code.
        EXPECT_EQ(sizes.bitsPerCode[3], (tags[0].body.size() + 6) * 8);

        // Read back.
        flaMovie back;
        ASSERT_TRUE(back.ReadMovieFromBuffer(dump.GetBuffer().data(), int(dump.GetBuffer().size()), nullptr));
        const flaSound* read = back.GetSound(id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetCompressFormat(), c.format);
        // Compared with the rate the code stands for, not with the rate that was set.
        EXPECT_EQ(read->GetSampleRate(), c.readRate);
        EXPECT_EQ(read->GetSampleSize(), c.size);
        EXPECT_EQ(read->GetChannels(), c.channels);
        EXPECT_EQ(read->GetSampleCount(), 1234u);
        // The two bytes have gone back into their own field, so the data size that follows is 77
        // for MP3 as well.
        EXPECT_EQ(read->GetBuffer().seekSamples, c.seekSamples);
        ASSERT_EQ(read->GetSize(), data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), read->GetSamplePtr()));
        for (int f = 0; f < 2; ++f) {
            ASSERT_EQ(back.GetFrame(f)->GetSoundCount(), 1u);
            EXPECT_TRUE(*back.GetFrame(f)->GetSound(0) == event);
        }

        // swf-parser reads the same fields.
        const Written w = writeMovie(movie, dir.filePath(QString("sound%1.swf").arg(int(c.format))));
        QJsonObject define;
        int starts = 0;
        for (const QJsonValue& t : w.parsed) {
            if (t.toObject()["tagName"].toString() == "DefineSound")
                define = t.toObject();
            if (t.toObject()["tagName"].toString() == "StartSound") {
                ++starts;
                EXPECT_EQ(t.toObject()["soundId"].toInt(), id);
                EXPECT_EQ(t.toObject()["soundInfo"].toObject()["loopCount"].toInt(), 2);
            }
        }
        // One start for each of the two frames, both with the loop count of the single event.
        EXPECT_EQ(starts, 2);
        ASSERT_FALSE(define.isEmpty());
        EXPECT_EQ(define["id"].toInt(), id);
        EXPECT_EQ(define["format"].toInt(), int(c.format));
        EXPECT_EQ(define["soundType"].toInt(), c.channels - 1);
        EXPECT_EQ(define["soundSize"].toInt(), c.size);
        // swf-parser reports rounded rates, for example 22000 where flaSound says 22050, so the
        // table is indexed by the code and not compared with readRate.
        static const int parserRates[4] = {5500, 11000, 22000, 44000};
        EXPECT_EQ(define["soundRate"].toInt(), parserRates[c.rateCode]);
        EXPECT_EQ(define["sampleCount"].toInt(), 1234);
        // swf-parser leaves SeekSamples at the front of the data, so MP3 gives 79 bytes here and
        // the other formats 77.
        EXPECT_EQ(define["data"].toArray().size(), qsizetype(data.size() + extra));
    }
}

// Writing and reading treat a stop differently: its record is in the file, but reading it puts no
// event in the frame.
TEST(flaSound, SyncStopAddsNoEventAndUnknownSoundsAreSkipped)
{
    flaMovie movie;
    movie.CreateFrames(2);
    auto* sound = new flaSound;
    sound->SetCompressFormat(flaSound::ADPCM);
    sound->SetSamples(new unsigned char[4]{1, 2, 3, 4}, 4);
    const int id = movie.AddSound(sound);
    flaSoundInfo stop(id);
    stop.SetSyncFlags(flaSoundInfo::SyncStop);
    movie.PlaceSoundInFrame(stop, 0);
    movie.PlaceSoundInFrame(flaSoundInfo(id), 1);
    movie.PlaceSoundInFrame(flaSoundInfo(id + 50), 1); // names no sound: not written

    flaDump dump(640, nullptr);
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);
    // The first 15 is the stop in frame 0 and the second is the plain start in frame 1. A record
    // for id + 50 would have been another 15 before the second ShowFrame.
    const std::vector<int> expected = {14, 15, 9, 1, 15, 1, 0};
    EXPECT_EQ(Codes(WalkTags(dump.GetBuffer(), FirstTagOffset(dump.GetBuffer()))), expected);

    flaMovie back;
    ASSERT_TRUE(back.ReadMovieFromBuffer(dump.GetBuffer().data(), int(dump.GetBuffer().size()), nullptr));
    EXPECT_EQ(back.GetFrame(0)->GetSoundCount(), 0u);
    ASSERT_EQ(back.GetFrame(1)->GetSoundCount(), 1u);
    EXPECT_EQ(back.GetFrame(1)->GetSound(0)->GetSoundId(), id);
}

// The sample count in the header is kept as read, but the number of bytes comes from what is left
// in the tag.
TEST(flaSound, UncompressedDataIsSizedByTheTagNotTheHeader)
{
    // A header that promises 2^31 16-bit stereo samples over 4 bytes.
    const Bytes tag = BitString().u16(14 << 6 | 0x3F).u32(7 + 4).u16(9).u8(0x0F).u32(0x80000000u).raw({1, 2, 3, 4}).bytes();
    // Flags 0x0F mean uncompressed, 44100 Hz, 16-bit and stereo, so the count asks for 2^31 × 4 =
    // 2^33 bytes, which does not even fit 32 bits. The tag length is 11, of which 7 are fields,
    // and that leaves 4.
    flaRead reader(int(tag.size()), tag.data());
    ASSERT_EQ(reader.GetTag(), 14);
    flaSound sound;
    sound.ReadSoundFromFile(reader);
    EXPECT_EQ(sound.GetSampleCount(), 0x80000000u);
    EXPECT_EQ(sound.GetSize(), 4u);
    EXPECT_EQ(sound.GetSamplePtr()[3], 4);
}

TEST(flaSound, FrameHeaderFieldsAndRateClasses)
{
    // The header is one number with the file's first byte on top. In 0xFFFB9064 the top 11 bits
    // are the sync, then come version 11 and layer 01; the 9 is the bitrate index and the two bits
    // after it are the sample-rate index. Each invalid row breaks one of these fields or the
    // emphasis in the lowest two bits.
    const struct {
        unsigned long header;
        bool valid;
    } headers[] = {
        {0xFFFB9064, true},  // MPEG-1 layer III, 128 kbit/s, 44100 Hz
        {0xFFFD9064, true},  // layer II: a valid header (the sniffer wants layer III)
        {0xFF7B9064, false}, // a sync bit missing
        {0xFFEB9064, false}, // version 01 (reserved)
        {0xFFF99064, false}, // layer 00 (reserved)
        {0xFFFBF064, false}, // bitrate index 1111
        {0xFFFB9C64, false}, // sample-rate index 11
        {0xFFFB9066, false}, // emphasis 10
        {0xFFE39064, true},  // MPEG-2.5 layer III
    };
    for (const auto& h : headers)
        EXPECT_EQ(flaSound::IsValidMP3FrameHeader(h.header), h.valid) << std::hex << h.header;

    // The rate index means something else in each MPEG version: index 0 is 44100, 22050 or 11025
    // Hz. A rate that SWF lacks is mapped to one of its four, as 48000 to 44100, and the sound
    // then counts as unsupported.
    const struct {
        unsigned long header;
        unsigned long mpegRate, swfRate;
        bool supported;
    } rates[] = {
        {0xFFFB9464, 48000, 44100, false}, {0xFFFB9064, 44100, 44100, true}, {0xFFF39064, 22050, 22050, true},
        {0xFFF39864, 16000, 11025, false}, {0xFFE39064, 11025, 11025, true}, {0xFFE39864, 8000, 5500, false},
    };
    for (const auto& r : rates) {
        SCOPED_TRACE(r.mpegRate);
        EXPECT_EQ(flaSound::MP3SampleRate(r.header), r.mpegRate);
        // A new sound for each row, since IsSupported has to start out true before
        // SetMP3SampleRate can turn it off.
        flaSound sound(soundData(""));
        ASSERT_TRUE(sound.IsSupported());
        sound.SetMP3SampleRate(r.header);
        EXPECT_EQ(sound.GetSampleRate(), r.swfRate);
        EXPECT_EQ(sound.IsSupported(), r.supported);
    }
    // The pairs pin the borders of the classes: code 0 up to 8250, 1 up to 16537, 2 up to 33075
    // and 3 above that. 33075 lies exactly between 22050 and 44100 and goes to the lower one.
    const std::pair<unsigned long, int> codes[] = {{11025, 1}, {8000, 0},  {44100, 3}, {22050, 2}, {8250, 0},
                                                   {8251, 1},  {16537, 1}, {16538, 2}, {33075, 2}, {33076, 3}};
    for (const auto& [rate, code] : codes)
        EXPECT_EQ(flaSound::RateCode(rate), code) << rate;
}

// Makes the fixtures with the outside tools, then asks each sniffer in turn and lets RipInfo
// decide on the same bytes.
TEST(flaSound, SniffingFixtures)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(name); };
    // A fatal assertion inside a lambda leaves just the lambda. A tool that fails is reported
    // here, and a fixture that was not made reads as empty and ends the test at the size check
    // below.
    const auto run = [](const QString& program, const QStringList& arguments) {
        const ProcessResult r = RunProgram(program, arguments);
        ASSERT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.err;
    };
    // Stereo sources for the encoders. 48000.wav also serves for id3.mp3, which lame resamples to
    // 44100.
    for (const char* rate : {"48000", "22050", "11025"})
        run("sox", {"-n", "-r", rate, "-c", "2", path(rate) + ".wav", "synth", "0.3", "sine", "440"});
    run("sox", {"-n", "-r", "22050", "-c", "1", path("a.wav"), "synth", "0.2", "sine", "300"});
    run("sox", {"-n", "-r", "22050", "-c", "1", path("a.aiff"), "synth", "0.2", "sine", "300"});
    run("sox", {"-n", "-r", "22050", "-c", "1", "-t", "aifc", path("a.aifc"), "synth", "0.2", "sine", "300"});
    // The three rates cover the three MPEG versions: 48000 is MPEG-1, 22050 is MPEG-2 and 11025 is
    // MPEG-2.5. The middle file is mono, so the channel check sees both counts.
    run("lame", {"--quiet", "--resample", "48", "-b", "64", path("48000.wav"), path("48000.mp3")});
    run("lame", {"--quiet", "--resample", "22.05", "-m", "m", "-b", "32", path("22050.wav"), path("22050.mp3")});
    run("lame", {"--quiet", "--resample", "11.025", "-b", "32", path("11025.wav"), path("11025.mp3")});
    // A cover picture holding, after its first marker, bytes that look like
    // an MPEG-2 layer III mono frame header at 16000 Hz.
    run("convert", {"-size", "8x8", "xc:red", path("p.jpg")});
    std::string jpeg = readFile(path("p.jpg"));
    // Offset 2 is just behind the two bytes of the JPEG's opening marker, so the picture still
    // starts as a JPEG. In the inserted header 0x48 holds rate index 10, which is 16000 Hz in
    // MPEG-2, and the top bits 11 of 0xC4 say mono.
    jpeg.insert(2, std::string("\xFF\xF3\x48\xC4", 4));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // lame reads it.
    std::ofstream(path("cover.jpg").toStdString(), std::ios::binary) << jpeg;
    run("lame", {"--quiet", "--resample", "44.1", "-b", "64", "--ti", path("cover.jpg"), path("48000.wav"), path("id3.mp3")});
    // Layer II has valid frame headers but is not MP3, so IsMP3 and RipInfo must both turn it
    // down.
    run("ffmpeg", {"-v", "error", "-y", "-i", path("22050.wav"), "-c:a", "mp2", path("a.mp2")});

    // `swfRate` and `supported` are looked at just where `rip` is true; in the other rows they
    // have no effect.
    const struct Fixture {
        const char* file;
        bool wav, aiff, mp3, rip;
        unsigned long swfRate;
        bool supported;
    } fixtures[] = {
        {"a.wav", true, false, false, false, 0, true},      {"a.aiff", false, true, false, false, 0, true},
        {"a.aifc", false, true, false, false, 0, true},     {"48000.mp3", false, false, true, true, 44100, false},
        {"22050.mp3", false, false, true, true, 22050, true}, {"11025.mp3", false, false, true, true, 11025, true},
        {"id3.mp3", false, false, true, true, 44100, true}, {"a.mp2", false, false, false, false, 0, true},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        const std::string bytes = readFile(path(f.file));
        ASSERT_GT(bytes.size(), 100u);
        std::istringstream stream(bytes);
        EXPECT_EQ(flaSound::IsWAV(stream), f.wav);
        // The sniffers run one after the other on a single stream. That works because one that
        // says no puts the stream back at its start.
        if (!f.wav) {
            EXPECT_EQ(stream.tellg(), 0); // left at its start for the next test
            EXPECT_EQ(flaSound::IsAIFF(stream), f.aiff);
            // A match leaves the stream behind the FORM id and its size, 4 bytes each.
            EXPECT_EQ(stream.tellg(), f.aiff ? 8 : 0);
        }
        if (!f.wav && !f.aiff) {
            EXPECT_EQ(flaSound::IsMP3(stream), f.mp3);
            // After a match the stream stands on the frame header itself, which is how the header
            // is found again in `bytes`.
            if (f.mp3) {
                // The header found agrees with ffprobe.
                const std::streamoff at = stream.tellg();
                // With false the first byte becomes the highest, the order in which the header
                // functions expect the number.
                const unsigned long header = flaSound::ULong(bytes.data() + at, false);
                const ProcessResult probe = RunProgram(
                    "ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=sample_rate,channels",
                                "-of", "csv=p=0", path(f.file)});
                const QStringList fields = QString::fromStdString(probe.out).trimmed().split(',', Qt::SkipEmptyParts);
                ASSERT_EQ(fields.size(), 2);
                EXPECT_EQ(flaSound::MP3SampleRate(header), fields[0].toULong());
                // The two bits above the low six are the channel mode. The value 3 is mono; the
                // other three modes have two channels.
                EXPECT_EQ(((header >> 6) & 3) == 3 ? 1 : 2, fields[1].toInt());
            } else {
                EXPECT_EQ(stream.tellg(), 0);
            }
        }

        // RipInfo takes over MP3 data alone, from the sound's bytes.
        flaSound sound(soundData(bytes));
        // Set to 0 after the sound has been built, so the balance covers RipInfo and nothing
        // before it.
        MemorySoundData::locks = 0;
        EXPECT_EQ(sound.RipInfo(), f.rip);
        EXPECT_EQ(MemorySoundData::locks, 0); // unlocked again
        if (f.rip) {
            EXPECT_EQ(sound.GetCompressFormat(), flaSound::MP3);
            EXPECT_EQ(sound.GetSampleRate(), f.swfRate);
            EXPECT_EQ(sound.IsSupported(), f.supported);
            EXPECT_EQ(sound.GetSampleSize(), 16);
            // The largest positive 32-bit number, not a count of the frames: a fixture of 0.3
            // seconds holds far fewer samples.
            EXPECT_EQ(sound.GetSampleCount(), 0x7FFFFFFFu);
            // The data from the frame header to the end of the file.
            ASSERT_GT(sound.GetSize(), 0u);
            EXPECT_EQ(sound.GetSamplePtr()[0], 0xFF);
            ASSERT_LE(sound.GetSize(), bytes.size());
            // The first 16 bytes must equal the file's bytes at its length minus GetSize, and the
            // last 16 must equal the file's end. Together they place the data as one run up to the
            // end of the file.
            EXPECT_EQ(Hex(Bytes(sound.GetSamplePtr(), sound.GetSamplePtr() + 16)),
                      Hex(Bytes(bytes.end() - long(sound.GetSize()), bytes.end() - long(sound.GetSize()) + 16)));
            EXPECT_EQ(Hex(Bytes(sound.GetSamplePtr() + sound.GetSize() - 16, sound.GetSamplePtr() + sound.GetSize())),
                      Hex(Bytes(bytes.end() - 16, bytes.end())));
        }
    }

    // The fault the ID3 fixture shows: the first 0xFF byte followed by 0xE0
    // or more lies in the tag and reads as a valid header of another rate
    // and channel count.
    const std::string id3 = readFile(path("id3.mp3"));
    // Does what a plain search for a sync would do: stop at the first 0xFF whose next byte has its
    // top three bits set. The JPEG's opening 0xFF 0xD8 does not qualify, since 0xD8 is below 0xE0.
    size_t first = 0;
    while (first + 1 < id3.size() && !(uint8_t(id3[first]) == 0xFF && uint8_t(id3[first + 1]) >= 0xE0))
        ++first;
    const unsigned long falseHeader = flaSound::ULong(id3.data() + first, false);
    EXPECT_TRUE(flaSound::IsValidMP3FrameHeader(falseHeader));
    EXPECT_EQ(flaSound::MP3SampleRate(falseHeader), 16000u);
    std::istringstream stream(id3);
    ASSERT_TRUE(flaSound::IsMP3(stream));
    // The header IsMP3 settles on lies behind the false one, so it has not taken the bytes in the
    // picture for a frame.
    EXPECT_GT(size_t(stream.tellg()), first);

    flaSound nothing(soundData(""));
    EXPECT_FALSE(nothing.RipInfo()); // no bytes
    flaSound none;
    EXPECT_FALSE(none.RipInfo()); // no sound data
}

// The movie keeps one streamed sound with the format, while each frame keeps the block of data
// that plays with it.
TEST(flaSound, StreamedMp3BlocksKeepTheirSampleCounts)
{
    const Bytes head = Tag(18, BitString().u8(0x0A).u8(0x2B).u16(576).u16(0).bytes()); // MP3, 22 kHz, 16-bit, stereo
    // A block starts with its sample count and its seek samples, 2 bytes each. The -3 is stored as
    // 0xFFFD and has to be read back as signed. The four bytes after them are the data.
    const Bytes block = Tag(19, BitString().u16(576).u16(uint16_t(-3)).raw({0xFF, 0xF3, 0x48, 0xC4}).bytes());
    MovieHeader header;
    header.frames = 2;
    const Bytes file = Movie(Concat({head, block, Tag(1, {}), Tag(1, {}), Tag(0, {})}), header);
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    const flaSound* stream = movie.GetStreamedSound();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsStreamed());
    EXPECT_EQ(stream->GetPlayback(), 0x0A);
    EXPECT_EQ(stream->GetCompressFormat(), flaSound::MP3);
    EXPECT_EQ(stream->GetSampleRate(), 22050u);
    EXPECT_EQ(stream->GetChannels(), 2);
    EXPECT_EQ(stream->GetSampleCount(), 576u);
    // The block stands before the first ShowFrame and so belongs to frame 0. Its length counts
    // just the 4 data bytes, without the two numbers in front.
    const flaBuffer* b = movie.GetFrame(0)->GetStreamedSound();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->sampleCount, 576);
    EXPECT_EQ(b->seekSamples, -3);
    EXPECT_EQ(Hex(Bytes(b->GetData(), b->GetData() + b->GetLength())), "FF F3 48 C4");
    // No block came between the two ShowFrame tags, so the second frame has a null pointer and not
    // an empty buffer.
    EXPECT_EQ(movie.GetFrame(1)->GetStreamedSound(), nullptr);
}
