// Decoding every fixture through the FFmpeg iterator: formats, lengths,
// conversion and sample-exact seeking in compressed sounds.

#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Reads from the current position until enough frames are in or the iterator has no more. Begin
// must come first, because the frame size is taken from the current output format. The default
// piece is no multiple of a packet length, so requests cut across packets.
std::vector<uint8_t> DecodeFrom(MMX_QTSoundDataIterator& it, unsigned long frames, unsigned long piece = 3001)
{
    const size_t frameBytes = size_t(it.GetChannels()) * size_t(it.GetSampleSize() / 8);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece * frameBytes);
    while (out.size() / frameBytes < frames) {
        // Carries the request in and the delivered count out, so only n frames of the buffer are
        // copied.
        unsigned long n = std::min<unsigned long>(piece, frames - out.size() / frameBytes);
        if (!it.FillNextBuffer(buffer.data(), n))
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(n * frameBytes));
    }
    return out;
}

// The limit is out of reach, so the end of the sound stops the loop. Nothing is rewound here; the
// tests call Begin first, which starts the sound over.
std::vector<uint8_t> DecodeAll(MMX_QTSoundDataIterator& it) { return DecodeFrom(it, ~0ul); }

// Takes 16-bit samples of all channels together and gives 0 for an empty run instead of dividing
// by zero.
double Rms(const std::vector<uint8_t>& samples)
{
    double sum = 0;
    const size_t n = samples.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        int16_t v;
        std::memcpy(&v, &samples[2 * i], 2);
        sum += double(v) * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// What the iterator must report about a fixture, and also the format in which the reference is
// decoded.
struct Source {
    const char* fixture;
    int rate, bits, channels;
    bool compressed;
};

const Source kSources[] = {
    {"wav16", 44100, 16, 2, false}, {"wav8", 11025, 8, 1, false},  {"aiff", 22050, 16, 2, false},
    {"aifc", 32000, 16, 1, false},  {"au", 8000, 16, 1, false},    {"mp3", 44100, 16, 2, true},
    {"m4a", 44100, 16, 2, true},
};

class SoundDecoding : public ::testing::TestWithParam<Source> {};

} // namespace

TEST_P(SoundDecoding, OwnFormatAndConversionsAgreeWithTheReferenceDecoders)
{
    const Source& s = GetParam();
    const QString file = soundfx::Fixture(s.fixture);
    ASSERT_FALSE(file.isEmpty()) << s.fixture;
    MMX_QTSoundDataIterator it(soundfx::SoundOf(file));
    EXPECT_EQ(it.IsCompressed(), s.compressed);
    EXPECT_EQ(it.GetSourceRate(), s.rate);
    EXPECT_EQ(it.GetSourceBits(), s.bits);
    EXPECT_EQ(it.GetSourceChannels(), s.channels);

    // The file's own format: its samples unchanged.
    ASSERT_TRUE(it.Begin(s.rate, s.bits, s.channels));
    const std::vector<uint8_t> own = DecodeAll(it);
    std::vector<uint8_t> reference = soundfx::Reference(file, s.rate, s.bits, s.channels, s.compressed);
    ASSERT_FALSE(reference.empty());
    // ffmpeg's own program plays the AAC encoder's padding after the end
    // the file declares; we stop there.
    if (std::string(s.fixture) == "m4a" && reference.size() > own.size())
        reference.resize(own.size());
    EXPECT_EQ(own.size(), reference.size());
    EXPECT_TRUE(own == reference) << "samples differ from the reference decode";
    EXPECT_EQ(it.GetSampleCount(), it.GetSourceFrameCount());
    // Trimming the m4a reference would hide a decode that stops early, so the byte count is also
    // held against the frame count. A frame is 4 bytes for wav16 and 1 byte for wav8.
    EXPECT_EQ(own.size(), it.GetSourceFrameCount() * size_t(s.channels * s.bits / 8));

    // The formats players and lip-sync ask for; each new one reopens the
    // converter.
    int opened = it.ConverterOpenCount();
    const struct {
        unsigned long rate;
        int channels;
    } formats[] = {{22050, 2}, {8000, 1}};
    for (const auto& f : formats) {
        // Worked out before Begin, which changes what the getters return. The aiff fixture is
        // already at 22050 Hz, 16 bits, stereo, so its first format must not reopen the converter,
        // but 8000 Hz mono must.
        const bool changed = f.rate != it.GetSampleRate() || f.channels != it.GetChannels() || it.GetSampleSize() != 16;
        ASSERT_TRUE(it.Begin(f.rate, 16, f.channels));
        const std::vector<uint8_t> ours = DecodeAll(it);
        EXPECT_EQ(it.ConverterOpenCount(), opened + (changed ? 1 : 0));
        opened = it.ConverterOpenCount();
        std::vector<uint8_t> theirs = soundfx::Reference(file, f.rate, 16, f.channels, s.compressed);
        if (std::string(s.fixture) == "m4a" && theirs.size() > ours.size())
            theirs.resize(ours.size());
        // The fraction is cut off: 1001 source frames at 44100 Hz would make 500 at 22050 Hz.
        EXPECT_EQ(it.GetSampleCount(), (unsigned long)(double(it.GetSourceFrameCount()) * f.rate / s.rate));
        EXPECT_EQ(ours.size() / 2 / size_t(f.channels), it.GetSampleCount());
        // The allowance is in bytes: about 30 at 22050 Hz stereo, some 7 frames, and 8 at 8000 Hz
        // mono, which is 4 frames.
        EXPECT_NEAR(double(ours.size()), double(theirs.size()), 2.0 * 2 * f.channels * (1 + f.rate / 8000.0));
        // Different resamplers: the same sound within a stated error.
        EXPECT_GT(soundfx::Snr(theirs, ours), s.rate == 8000 && f.rate == 8000 ? 60.0 : 25.0)
            << f.rate << " Hz, " << f.channels << " channels";
        // At the same level: a mono sound on two channels is as loud on each.
        EXPECT_NEAR(Rms(ours) / Rms(theirs), 1.0, 0.05) << f.rate << " Hz, " << f.channels << " channels";
    }
}

// The fixture name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, SoundDecoding, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST(SoundDecodingLength, HalfRateIsHalfTheFramesAndStoredFormatsAreTrusted)
{
    const QString file = soundfx::Fixture("mp3");
    auto sound = soundfx::SoundOf(file);
    MMX_QTSoundDataIterator counted(sound);
    // MP3 without a stored format: decoded once to count, encoder delay and
    // padding left out: the length sox reports for what was encoded.
    const QByteArray soxi = soundfx::Run("soxi", {"-s", soundfx::Folder() + "/source.wav"}).trimmed();
    // soxi prints the count as text, so the numbers are compared as text.
    EXPECT_EQ(QByteArray::number(qulonglong(counted.GetSourceFrameCount())), soxi);
    MMX_QTSoundDataIterator aac(soundfx::SoundOf(soundfx::Fixture("m4a")));
    EXPECT_EQ(QByteArray::number(qulonglong(aac.GetSourceFrameCount())), soxi);
    ASSERT_TRUE(counted.Begin(22050, 16, 2));
    EXPECT_EQ(counted.GetSampleCount(), counted.GetSourceFrameCount() / 2);

    // A stored format is believed without decoding.
    SE_SoundData::SoundFormat format;
    format.m_sampleRate = 44100;
    format.m_sourceFrames = 1000;
    // Set before the next iterator is made, since its constructor takes the length from here.
    sound->SetSoundFormat(format);
    MMX_QTSoundDataIterator stored(sound);
    EXPECT_EQ(stored.GetSourceFrameCount(), 1000u);
    ASSERT_TRUE(stored.Begin(44100, 16, 2));
    // The stored length also ends the decoding: 1000 frames * 4 bytes = 4000, however much the
    // file holds.
    EXPECT_EQ(DecodeAll(stored).size(), 4000u);
}

namespace {

class SoundSeeking : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(SoundSeeking, SoughtFramesEqualAContinuousDecode)
{
    const QString file = soundfx::Fixture(GetParam());
    MMX_QTSoundDataIterator it(soundfx::SoundOf(file));
    ASSERT_TRUE(it.IsCompressed());
    // At the source rate of 44100 Hz a sought decode must match bit for bit. Where the sound is
    // resampled, a sample may be off by 2.
    const struct {
        unsigned long rate;
        int channels;
        int tolerance;
    } formats[] = {{44100, 2, 0}, {22050, 2, 2}, {8000, 1, 2}};
    for (const auto& f : formats) {
        ASSERT_TRUE(it.Begin(f.rate, 16, f.channels));
        const std::vector<uint8_t> all = DecodeAll(it);
        const unsigned long length = it.GetSampleCount();
        // Has to hold before going on, because the comparison below indexes into this buffer by
        // frame.
        ASSERT_EQ(all.size(), length * 2 * f.channels);
        // Packets are 1152 (MP3) or 1024 (AAC) source frames.
        const unsigned long packet = std::string(GetParam()) == "mp3" ? 1152 : 1024;
        // Aims at the start of packets, just before one and inside them, in no sorted order, so
        // that seeks go backward too.
        std::vector<unsigned long> frames = {0, 1, 100, 700, packet, packet - 1, 3 * packet, 7 * packet + 5,
                                             9 * packet, length - 1, length / 2};
        // Scales to the output rate, multiplying first to keep precision: MP3 frame 3456 becomes
        // 1728 at 22050 Hz and 626 at 8000 Hz. The cap keeps each position inside the sound, so
        // length - frame cannot wrap around.
        for (unsigned long& frame : frames)
            frame = std::min(length - 1, frame * f.rate / 44100);
        // The fixed seed gives the same positions on every run.
        std::mt19937 random(17);
        for (int i = 0; i < 6; ++i)
            frames.push_back(random() % length);
        const size_t frameBytes = 2 * size_t(f.channels);
        for (const unsigned long frame : frames) {
            it.Seek(frame);
            EXPECT_EQ(it.GetPosition(), frame);
            // Read as 997, 997 and 506 frames; at 44100 Hz that runs past two whole packets of
            // either format.
            const std::vector<uint8_t> got = DecodeFrom(it, 2500, 997);
            // Near the end fewer frames remain: a seek to the last one yields exactly 1.
            const size_t expected = std::min<size_t>(2500, length - frame) * frameBytes;
            ASSERT_EQ(got.size(), expected) << f.rate << " Hz at " << frame;
            int worst = 0;
            for (size_t i = 0; i < got.size(); i += 2) {
                int16_t a, b;
                std::memcpy(&a, &got[i], 2);
                std::memcpy(&b, &all[frame * frameBytes + i], 2);
                // Subtracted as int, since two 16-bit samples can differ by up to 65535.
                worst = std::max(worst, std::abs(int(a) - int(b)));
            }
            EXPECT_LE(worst, f.tolerance) << f.rate << " Hz at frame " << frame;
        }
        // Past the end: at the end, nothing more.
        it.Seek(length + 10);
        // The position is held to the length and does not keep the 10 extra frames.
        EXPECT_EQ(it.GetPosition(), length);
        EXPECT_TRUE(DecodeFrom(it, 10).empty());
    }
}

// Only compressed fixtures belong here, as the test insists on it. A further format also needs its
// packet length above, where every name but mp3 gets 1024.
INSTANTIATE_TEST_SUITE_P(Compressed, SoundSeeking, ::testing::Values("mp3", "m4a"),
                         [](const auto& info) { return std::string(info.param); });
