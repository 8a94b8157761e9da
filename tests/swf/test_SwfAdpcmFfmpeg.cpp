// Our ADPCM against FFmpeg's: a streamed soundtrack we write is decoded by
// ffmpeg to exactly the samples our decoder gives, and the packets FFmpeg's
// own adpcm_swf encoder writes (read with libavformat) decode with ours to
// exactly FFmpeg's samples.
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/FL_Adpcm.h"
#include "swf/flaMovie.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace swftest;

namespace {

// Checks the ADPCM codec and the streamed sound tags against FFmpeg in both directions. The first
// test encodes a block per frame, writes a movie, and compares FFmpeg's decoding of it with our
// own, then reads the file back with flaMovie and a Node parser. The second has FFmpeg encode,
// splits the result into packets with libavformat and decodes each with FL_Adpcm. The samples must
// match exactly, and the reference is always the decoded sound, not the source wave, because ADPCM
// is lossy. The ffmpeg and node programs must be available to run.
std::vector<short> readRaw(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    std::vector<short> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The frames a complete ADPCM stream of `size` bytes holds, counted the way
// FFmpeg counts them.
unsigned framesIn(const unsigned char* data, int size, int channels)
{
    if (size < 1)
        return 0;
    // The stream's first two bits give the code size and belong to no packet.
    const int bits = size * 8 - 2;
    // Those two bits, 0 to 3, stand for codes of 2 to 5 bits.
    const int codeBits = (data[0] >> 6) + 2;
    // Per channel, a 16-bit starting sample and a 6-bit step index.
    const int header = 22 * channels;
    // A full packet holds 4096 frames: the first is the header's own sample, the other 4095 are
    // codes.
    const int packet = header + codeBits * channels * 4095;
    unsigned frames = unsigned(bits / packet) * 4096;
    const int left = bits % packet;
    // A partial packet gives one frame for its header and one for each complete set of codes. Mono
    // with 4-bit codes in 100 bytes: 798 bits, less 22 is 776, so 1 + 194 = 195 frames.
    if (left >= header)
        frames += 1 + unsigned((left - header) / (codeBits * channels));
    return frames;
}

} // namespace

TEST(SwfAdpcmFfmpeg, StreamedSoundtrackDecodesWithFfmpegToOurSamples)
{
    // 22050 samples a second at 10 frames a second make 2205 for each movie frame.
    const int spf = 2205, frames = 4;
    std::vector<short> pcm(size_t(spf) * frames * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        // The channels differ, a steady tone on the left and a rising one on the right, so swapped
        // or mixed channels would show.
        pcm[2 * i] = short(9000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
        pcm[2 * i + 1] = short(7000 * std::sin(2 * M_PI * (200 + double(i) / 20) * double(i) / 22050));
    }
    flaMovie movie;
    movie.SetFrameRate(10);
    movie.ActivateStreamedSoundExport(spf);
    movie.CreateFrames(frames);
    std::vector<Bytes> blocks;
    std::vector<short> ours;
    for (int f = 0; f < frames; ++f) {
        Bytes block(FL_Adpcm::CompressedSize(spf, true, 5));
        FL_Adpcm encoder(true, 5);
        // The block is first sized by CompressedSize, then cut to the length Compress returns, so
        // no unused tail gets into the file.
        block.resize(encoder.Compress(pcm.data() + size_t(f) * spf * 2, block.data(), spf));
        blocks.push_back(block);
        // The movie's buffer gets a heap copy that this test does not delete; the bytes in blocks
        // stay for the comparison after reading back.
        auto* own = new unsigned char[block.size()];
        std::memcpy(own, block.data(), block.size());
        auto* buffer = new flaBuffer;
        buffer->SetData(own, uint32_t(block.size()));
        movie.GetFrame(f)->PlaceStreamedSoundInFrame(buffer);
        // Each block is a whole stream: a new decoder for each.
        FL_Adpcm decoder(true, 0);
        std::vector<short> out(size_t(spf) * 2);
        decoder.Decompress(block.data(), block.size(), out.data(), spf);
        ours.insert(ours.end(), out.begin(), out.end());
    }
    QTemporaryDir dir;
    const QString swf = dir.filePath("stream.swf");
    flaDump dump(640, nullptr);
    bool compress = false;
    ASSERT_TRUE(movie.DumpMovieToFile(PL_FileSpec(UT_String(swf.toStdString())), dump, compress));

    // Tag codes in file order: 45 is the stream head, 19 a sound block, 9 the background colour, 1
    // shows a frame and 0 ends the movie. Each frame's block must come before its show tag.
    const std::vector<int> expected = {45, 19, 9, 1, 19, 1, 19, 1, 19, 1, 0};
    const Bytes& file = dump.GetBuffer();
    const std::vector<Tag> tags = WalkTags(file, FirstTagOffset(file));
    ASSERT_EQ(Codes(tags), expected);
    // 1B is 0001 1011: format 1, rate 2, 16-bit, stereo. 9D 08 is little-endian 0x089D, which is
    // 2205.
    EXPECT_EQ(Hex(tags[0].body), "00 1B 9D 08"); // ADPCM, 22 kHz, 16-bit, stereo; 2205 per frame

    const QString raw = dir.filePath("stream.raw");
    const ProcessResult ff = RunProgram("ffmpeg", {"-v", "error", "-y", "-i", swf, "-f", "s16le", "-c:a", "pcm_s16le", raw});
    ASSERT_EQ(ff.exitCode, 0) << ff.err;
    const std::vector<short> theirs = readRaw(raw);
    ASSERT_EQ(theirs.size(), ours.size());
    EXPECT_TRUE(theirs == ours);

    // Read back: the head and every frame's block as written.
    flaMovie back;
    ASSERT_TRUE(back.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    const flaSound* head = back.GetStreamedSound();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->IsStreamed());
    EXPECT_EQ(head->GetCompressFormat(), flaSound::ADPCM);
    EXPECT_EQ(head->GetSampleRate(), 22050u);
    EXPECT_EQ(head->GetChannels(), 2);
    EXPECT_EQ(head->GetSampleSize(), 16);
    // The head counts samples per movie frame, 2205, not the 8820 of the whole soundtrack.
    EXPECT_EQ(head->GetSampleCount(), unsigned(spf));
    for (int f = 0; f < frames; ++f) {
        const flaBuffer* block = back.GetFrame(f)->GetStreamedSound();
        ASSERT_NE(block, nullptr);
        // The lengths must agree before memcmp, which would otherwise read past the shorter block.
        ASSERT_EQ(block->GetLength(), blocks[size_t(f)].size());
        EXPECT_EQ(std::memcmp(block->GetData(), blocks[size_t(f)].data(), block->GetLength()), 0);
    }

    // swf-parser reads the head's fields.
    const ProcessResult node = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", swf});
    ASSERT_EQ(node.exitCode, 0) << node.err;
    const QJsonArray parsed = QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object()["tags"].toArray();
    int blocksSeen = 0;
    for (const QJsonValue& t : parsed) {
        const QJsonObject o = t.toObject();
        if (o["tagName"] == "SoundStreamHead") {
            EXPECT_EQ(o["streamFormat"].toInt(), 1);
            // The parser reports the nominal rate, 22000, for the rate code that flaSound gives as
            // 22050.
            EXPECT_EQ(o["streamSoundRate"].toInt(), 22000);
            EXPECT_EQ(o["streamSoundType"].toInt(), 1);
            EXPECT_EQ(o["streamSoundSize"].toInt(), 16);
            EXPECT_EQ(o["streamSampleCount"].toInt(), spf);
        }
        blocksSeen += o["tagName"] == "SoundStreamBlock";
    }
    EXPECT_EQ(blocksSeen, frames);
}

TEST(SwfAdpcmFfmpeg, FfmpegPacketsDecodeWithOursToFfmpegsSamples)
{
    const struct {
        const char* name;
        const char* source;
        int channels;
    } cases[] = {
        {"stereo", "aevalsrc=0.6*sin(2*PI*300*t)|0.3*sin(2*PI*(200+400*t)*t):s=22050:d=0.7", 2},
        {"mono", "aevalsrc=0.8*sin(2*PI*1000*t)*sin(2*PI*3*t):s=44100:d=0.3", 1},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString flv = dir.filePath(QString(c.name) + ".flv");
        const QString raw = dir.filePath(QString(c.name) + ".raw");
        ProcessResult ff = RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", c.source, "-c:a", "adpcm_swf", flv});
        ASSERT_EQ(ff.exitCode, 0) << ff.err;
        // Decoding the file just encoded gives FFmpeg's reading of the very bytes our decoder gets
        // below.
        ff = RunProgram("ffmpeg", {"-v", "error", "-y", "-i", flv, "-f", "s16le", "-c:a", "pcm_s16le", raw});
        ASSERT_EQ(ff.exitCode, 0) << ff.err;
        const std::vector<short> theirs = readRaw(raw);

        AVFormatContext* format = nullptr;
        ASSERT_EQ(avformat_open_input(&format, flv.toUtf8().constData(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        ASSERT_GE(stream, 0);
        EXPECT_EQ(format->streams[stream]->codecpar->codec_id, AV_CODEC_ID_ADPCM_SWF);
        std::vector<short> ours;
        AVPacket* packet = av_packet_alloc();
        int packets = 0;
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) {
                ++packets;
                // The frame count is worked out from the packet's bytes; it sizes the output and
                // tells the decoder where to stop.
                const unsigned n = framesIn(packet->data, packet->size, c.channels);
                // Each packet begins with its own code size and header, so each gets a new
                // decoder. The 0 leaves the code size to be taken from the stream.
                FL_Adpcm decoder(c.channels == 2, 0);
                std::vector<short> out(size_t(n) * size_t(c.channels));
                decoder.Decompress(packet->data, unsigned(packet->size), out.data(), n);
                ours.insert(ours.end(), out.begin(), out.end());
            }
            // Packets of other streams are released too; the next read would otherwise lose hold
            // of their data.
            av_packet_unref(packet);
        }
        // Freed ahead of the size check, because a failing ASSERT leaves the test at once.
        av_packet_free(&packet);
        avformat_close_input(&format);
        // At 0.7 s of 22050 Hz, 15435 frames, the sound outgrows one packet of 4096, so the joins
        // between packets are tested as well.
        EXPECT_GT(packets, 1);
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
}
