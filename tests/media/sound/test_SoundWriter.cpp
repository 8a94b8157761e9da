// Sound file images in memory: header bytes, growth, the pad byte of odd
// sample counts, and what sox, ffprobe and our own decoder read from them.

#include "document/sound/MMX_SoundWriter.h"
#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/SoundFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Shifts build the value from single bytes, so the result does not depend on the host's byte order
// or the pointer's alignment. The cast comes before the shift because a byte of 0x80 or more
// shifted by 24 would overflow int. AIFF-C fields are read with this one, RIFF fields with the two
// below.
uint32_t BE32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t LE32(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t LE16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

// Makes interleaved frames in the writer's input layout: unsigned bytes around 128, or 16-bit
// values in host order. Channel c runs at c + 1 times the base frequency, so swapped or mixed
// channels could not compare equal.
std::vector<uint8_t> Samples(unsigned long frames, int bits, int channels)
{
    std::vector<uint8_t> out;
    for (unsigned long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The factor 0.8 keeps clear of the limits: 8-bit samples stay within 27 to 229,
            // 16-bit ones within 26213 of zero.
            const double v = std::sin(0.05 * double(i) * (c + 1)) * 0.8;
            if (bits == 8) {
                out.push_back(uint8_t(128 + int(v * 127)));
            } else {
                const int16_t s = int16_t(v * 32767);
                out.insert(out.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 2);
            }
        }
    return out;
}

// The QFile is closed when it goes out of scope, so the bytes are on disk before another program
// is given the returned path.
QString Save(const std::string& name, const unsigned char* bytes, unsigned long size)
{
    const QString path = soundfx::Folder() + "/" + QString::fromStdString(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    return path;
}

} // namespace

TEST(SoundWriter, HeadersOfTheDocumentedExamples)
{
    MMX_SoundWriter empty(true, 22050, 16, 2);
    // Starts at 99 so that the 0 expected below must have been written by GetData.
    unsigned long size = 99;
    EXPECT_EQ(empty.GetData(size), nullptr);
    EXPECT_EQ(size, 0u);

    MMX_SoundWriter aifc(true, 22050, 16, 2);
    // Three stereo frames are 6 values, 12 bytes. The image is 72 header bytes + 12 = 84, its
    // length field 84 - 8 = 76, and the sample chunk 12 + 8 = 20, since the chunk also counts its
    // offset and block size fields.
    const int16_t three[6] = {0x1234, 0, 0, 0, 0, 0};
    aifc.AddSamples(reinterpret_cast<const unsigned char*>(three), 3);
    const unsigned char* a = aifc.GetData(size);
    ASSERT_EQ(size, 84u);
    EXPECT_EQ(BE32(a + 4), 76u);
    EXPECT_EQ(BE32(a + 34), 3u);
    EXPECT_EQ(BE32(a + 60), 20u);
    // The sample was passed in host order; the file must hold the high byte first.
    EXPECT_EQ(a[72], 0x12);
    EXPECT_EQ(a[73], 0x34);

    MMX_SoundWriter wav(false, 11025, 8, 1);
    const std::vector<uint8_t> hundred(100, 128);
    wav.AddSamples(hundred.data(), 100);
    const unsigned char* w = wav.GetData(size);
    // 44 header bytes + 100 samples; the RIFF length leaves out its own first 8 bytes, giving 136.
    ASSERT_EQ(size, 144u);
    EXPECT_EQ(BE32(w), 0x52494646u); // RIFF
    EXPECT_EQ(LE32(w + 4), 136u);
    EXPECT_EQ(LE32(w + 24), 11025u);
    EXPECT_EQ(LE32(w + 28), 11025u);
    EXPECT_EQ(LE16(w + 32), 1u);
    EXPECT_EQ(LE32(w + 40), 100u);

    unsigned char rate[10];
    MMX_SoundWriter::ToExtended80(44100.0, rate);
    // 44100 lies between 2^15 and 2^16, so the exponent is 16383 + 15 = 0x400E. The mantissa has
    // an explicit top bit and begins with 0xAC44, which is 44100 itself.
    const unsigned char expected[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rate, expected, 10), 0);
    MMX_SoundWriter::SoundFileHeader header;
    MMX_SoundWriter(true, 44100, 8, 1).BuildHeader(header, 6);
    EXPECT_EQ(std::memcmp(header.bytes + 40, expected, 10), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes) + 50, 4), "raw ");
}

TEST(SoundWriter, GrowsByDoublingAndPadsOddSampleBytes)
{
    MMX_SoundWriter writer(false, 8000, 16, 2);
    const uint8_t frame[4] = {1, 2, 3, 4};
    // Capacity in bytes after each 4-byte frame: the third needs 12 and doubles 8 to 16, the
    // fourth fills 16 exactly without growing, the fifth needs 20 and doubles to 32.
    const unsigned long capacities[] = {4, 8, 16, 16, 32};
    for (unsigned long expected : capacities) {
        writer.AddSamples(frame, 1);
        EXPECT_EQ(writer.GetCapacity(), expected);
    }
    unsigned long size = 0;
    const unsigned char* image = writer.GetData(size);
    ASSERT_EQ(size, 44u + 20u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::memcmp(image + 44 + 4 * i, frame, 4), 0);

    // Three 8-bit mono frames: one pad byte, counted by the file's length
    // and not by the sample chunk's.
    const uint8_t odd[3] = {10, 200, 30};
    // WAV: 44 + 3 + 1 pad = 48, file length 40, chunk 3. AIFC: 72 + 3 + 1 = 76, file length 68,
    // chunk 3 + 8 = 11.
    const struct {
        bool aifc;
        unsigned long size, fileLength, chunkLength;
        unsigned fileAt, chunkAt;
    } cases[] = {{false, 48, 40, 3, 4, 40}, {true, 76, 68, 11, 4, 60}};
    for (const auto& c : cases) {
        MMX_SoundWriter w(c.aifc, 8000, 8, 1);
        w.AddSamples(odd, 3);
        const unsigned char* bytes = w.GetData(size);
        ASSERT_EQ(size, c.size) << c.aifc;
        EXPECT_EQ(c.aifc ? BE32(bytes + c.fileAt) : LE32(bytes + c.fileAt), c.fileLength);
        EXPECT_EQ(c.aifc ? BE32(bytes + c.chunkAt) : LE32(bytes + c.chunkAt), c.chunkLength);
        EXPECT_EQ(bytes[size - 1], 0);
        // More samples after a GetData overwrite the pad.
        w.AddSamples(odd, 1);
        bytes = w.GetData(size);
        // The fourth sample takes the pad's place, so the size stays the same while the sample
        // count goes from 3 to 4.
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(bytes[size - 1], 10);
        // Read to its last sample: by sox (which takes no 8-bit AIFC, whose
        // samples are "raw ") and by ffmpeg.
        const QString file = Save(c.aifc ? "odd.aifc" : "odd.wav", bytes, size);
        bool ok = false;
        if (!c.aifc) {
            const QByteArray raw =
                soundfx::Run("sox", {"-V2", file, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-"}, &ok);
            EXPECT_TRUE(ok);
            // These are 10, 200, 30 and the added 10; a lost last sample or an extra pad would
            // change the length.
            EXPECT_EQ(raw, QByteArray("\x0a\xc8\x1e\x0a", 4));
        }
        const QByteArray decoded = soundfx::Run("ffmpeg", {"-v", "error", "-i", file, "-f", "u8", "-"}, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(decoded, QByteArray("\x0a\xc8\x1e\x0a", 4)) << c.aifc;
    }
}

TEST(SoundWriter, ImagesReadBackBySoxFfprobeAndOurDecoder)
{
    // The 1001 mono 8-bit frames make an odd byte count, so that image carries a pad byte; the
    // other three are even.
    const struct {
        bool aifc;
        unsigned long rate;
        int bits, channels;
        unsigned long frames;
    } cases[] = {{true, 22050, 16, 2, 2205}, {true, 11025, 8, 1, 1001}, {false, 44100, 16, 1, 4410},
                 {false, 8000, 8, 2, 799}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> samples = Samples(c.frames, c.bits, c.channels);
        MMX_SoundWriter writer(c.aifc, c.rate, c.bits, c.channels);
        // In uneven pieces.
        const size_t frameBytes = size_t(c.bits / 8 * c.channels);
        writer.AddSamples(samples.data(), 300);
        // The writer counts in frames while the pointer moves in bytes: for 16-bit stereo the
        // second piece starts at byte 1200. Each case needs at least 300 frames, or this unsigned
        // subtraction would wrap.
        writer.AddSamples(samples.data() + 300 * frameBytes, c.frames - 300);
        unsigned long size = 0;
        const unsigned char* image = writer.GetData(size);
        const std::string name = std::string("image") + std::to_string(c.rate) + (c.aifc ? ".aifc" : ".wav");
        const QString file = Save(name, image, size);

        // simplified() collapses the runs of spaces that soxi aligns its columns with, so the
        // searches below can use single spaces.
        const QByteArray soxi = soundfx::Run("soxi", {"-V1", file}).simplified();
        if (!(c.aifc && c.bits == 8)) { // sox reads no "raw " AIFC
            EXPECT_TRUE(soxi.contains("Channels : " + QByteArray::number(c.channels))) << soxi.constData();
            EXPECT_TRUE(soxi.contains("Sample Rate : " + QByteArray::number(qulonglong(c.rate)))) << soxi.constData();
            EXPECT_TRUE(soxi.contains("= " + QByteArray::number(qulonglong(c.frames)) + " samples")) << soxi.constData();
        }
        // duration_ts counts in the stream's time base, here one tick per frame, so it can be
        // compared with the frame count directly: the first case reads "22050,2,2205".
        const QByteArray probe =
            soundfx::Run("ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts", "-of",
                                     "csv=p=0", file})
                .trimmed();
        EXPECT_EQ(probe, QByteArray::number(qulonglong(c.rate)) + "," + QByteArray::number(c.channels) + "," +
                             QByteArray::number(qulonglong(c.frames)));

        MMX_QTSoundDataIterator it(soundfx::SoundOf(QByteArray(reinterpret_cast<const char*>(image), int(size)),
                                                    QString::fromStdString(name)));
        ASSERT_TRUE(it.Begin(c.rate, c.bits, c.channels));
        // The 64 spare bytes cover the 10 extra frames requested below, at most 40 bytes, should
        // the decoder deliver them.
        std::vector<uint8_t> back(samples.size() + 64);
        // Asks for more than there is; the decoder must lower the count to the real one. A pad
        // byte taken for a sample would show here as 1002 instead of 1001.
        unsigned long frames = c.frames + 10;
        ASSERT_TRUE(it.FillNextBuffer(back.data(), frames));
        EXPECT_EQ(frames, c.frames);
        back.resize(frames * frameBytes);
        EXPECT_TRUE(back == samples) << name;
    }
}
