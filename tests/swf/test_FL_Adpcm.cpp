// The SWF ADPCM codec: the stream's layout bit for bit, packets, what a
// decoder gives back of what the encoder wrote, and the quality of a sweep.
#include "swf/FL_Adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Bits of a byte stream, most significant first; independent of the codec.
uint32_t bitsAt(const std::vector<unsigned char>& bytes, size_t bit, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit)
        value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
}

std::vector<short> sweep(unsigned frames, int channels, double amplitude = 12000)
{
    std::vector<short> samples(size_t(frames) * size_t(channels));
    double phase = 0;
    for (unsigned i = 0; i < frames; ++i) {
        const double f = 100.0 + 4000.0 * i / frames; // 100 Hz to 4100 Hz at 22050 Hz
        phase += 2 * M_PI * f / 22050.0;
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] = short(std::lround(amplitude * std::sin(phase + c)));
    }
    return samples;
}

std::vector<unsigned char> encode(const std::vector<short>& samples, bool stereo, unsigned char bits, unsigned frames)
{
    std::vector<unsigned char> out(FL_Adpcm::CompressedSize(frames, stereo, bits) + 16, 0xEE);
    FL_Adpcm encoder(stereo, bits);
    const unsigned written = encoder.Compress(samples.data(), out.data(), frames);
    EXPECT_EQ(written, FL_Adpcm::CompressedSize(frames, stereo, bits));
    EXPECT_EQ(out[written], 0xEE); // nothing past what it said
    out.resize(written);
    return out;
}

} // namespace

TEST(FL_Adpcm, PacketLayoutAndSize)
{
    const std::vector<short> samples = sweep(4097, 1);
    const std::vector<unsigned char> one = encode(samples, false, 5, 4096);
    // 2 + 22 + 4095 × 5 bits.
    EXPECT_EQ(one.size(), 2563u);
    EXPECT_EQ(bitsAt(one, 0, 2), 3u); // code size 5
    EXPECT_EQ(int16_t(bitsAt(one, 2, 16)), samples[0]);
    EXPECT_EQ(bitsAt(one, 20499, 5), 0u); // padding

    // A 4097th frame opens a new packet with its header: the sample itself.
    const std::vector<unsigned char> two = encode(samples, false, 5, 4097);
    EXPECT_EQ(two.size(), (20499u + 22 + 7) / 8);
    EXPECT_EQ(int16_t(bitsAt(two, 20499, 16)), samples[4096]);
    // That packet starts at the last frame: nothing ahead, difference 0 and
    // the smallest step index.
    EXPECT_EQ(bitsAt(two, 20499 + 16, 6), 0u);
    // The first packet's index reaches the next frame's sample.
    const int difference = std::abs(samples[1] - samples[0]);
    const uint32_t index = bitsAt(two, 18, 6);
    EXPECT_GE(FL_Adpcm::kStepTable[index], difference);
    if (index > 0)
        EXPECT_LT(FL_Adpcm::kStepTable[index - 1], difference);
}

TEST(FL_Adpcm, DecodingGivesBackEveryPacketsFirstSample)
{
    const unsigned frames = 3 * 4096 + 100;
    for (bool stereo : {false, true})
        for (unsigned char bits = 2; bits <= 5; ++bits) {
            SCOPED_TRACE(testing::Message() << (stereo ? "stereo " : "mono ") << int(bits) << " bits");
            const int channels = stereo ? 2 : 1;
            const std::vector<short> samples = sweep(frames, channels);
            const std::vector<unsigned char> data = encode(samples, stereo, bits, frames);
            EXPECT_EQ(bitsAt(data, 0, 2), unsigned(bits - 2));
            FL_Adpcm decoder(stereo, 0);
            std::vector<short> out(samples.size());
            decoder.Decompress(data.data(), data.size(), out.data(), frames);
            EXPECT_EQ(decoder.GetCodeBits(), bits);
            for (unsigned f = 0; f < frames; f += 4096)
                for (int c = 0; c < channels; ++c)
                    EXPECT_EQ(out[size_t(f) * channels + c], samples[size_t(f) * channels + c]) << "frame " << f;
        }
}

TEST(FL_Adpcm, SweepSignalToNoiseAboveFloor)
{
    // A 100 Hz to 4.1 kHz sweep at 22050 Hz: 5-bit codes keep it above 27 dB,
    // 4-bit codes above 21 dB (each bit is worth about 6 dB).
    const struct {
        unsigned char bits;
        double floorDb;
    } cases[] = {{5, 27.0}, {4, 21.0}};
    const unsigned frames = 22050 * 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bits));
        const std::vector<short> samples = sweep(frames, 2);
        const std::vector<unsigned char> data = encode(samples, true, c.bits, frames);
        FL_Adpcm decoder(true, 0);
        std::vector<short> out(samples.size());
        decoder.Decompress(data.data(), data.size(), out.data(), frames);
        double signal = 0, noise = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            signal += double(samples[i]) * samples[i];
            noise += (double(out[i]) - samples[i]) * (double(out[i]) - samples[i]);
        }
        const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
        RecordProperty("snr_db_" + std::to_string(c.bits), std::to_string(snr));
        EXPECT_GT(snr, c.floorDb);
    }
}

TEST(FL_Adpcm, DecoderStateCarriesAcrossCallsAndShortDataReadsZeros)
{
    const unsigned frames = 5000;
    const std::vector<short> samples = sweep(frames, 1);
    const std::vector<unsigned char> data = encode(samples, false, 4, frames);
    FL_Adpcm whole(false, 0);
    std::vector<short> all(frames);
    whole.Decompress(data.data(), data.size(), all.data(), frames);

    // Frames past the data decode from zero bits: no read past the end.
    FL_Adpcm past(false, 0);
    std::vector<short> more(frames + 5000);
    past.Decompress(data.data(), data.size(), more.data(), frames + 5000);
    for (unsigned i = 0; i < frames; ++i)
        ASSERT_EQ(more[i], all[i]);
    EXPECT_EQ(more[8192], 0); // a packet header of zero bits

    // No data at all: zero bits, a packet header of sample 0.
    FL_Adpcm empty(true, 0);
    std::vector<short> none(20, 7);
    empty.Decompress(nullptr, 0, none.data(), 10);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[1], 0);
    EXPECT_EQ(empty.GetCodeBits(), 2);

    // Two calls on one decoder continue the stream's packets and state.
    FL_Adpcm split(false, 0);
    std::vector<short> first(frames);
    split.Decompress(data.data(), data.size(), first.data(), 100);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 100, all.begin()));
}
