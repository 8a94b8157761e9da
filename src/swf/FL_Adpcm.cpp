#include "swf/FL_Adpcm.h"

#include <algorithm>
#include <cstdlib>

const int FL_Adpcm::kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {

const int kIndex2[] = {-1, 2};
const int kIndex3[] = {-1, -1, 2, 4};
const int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

const int* indexTable(int codeBits)
{
    switch (codeBits) {
    case 2:
        return kIndex2;
    case 3:
        return kIndex3;
    case 4:
        return kIndex4;
    default:
        return kIndex5;
    }
}

int clampSample(int value) { return std::clamp(value, -32768, 32767); }

} // namespace

FL_Adpcm::FL_Adpcm(bool stereo, unsigned char codeBits)
    : m_stereo(stereo), m_codeBits(codeBits == 0 ? 0 : std::clamp<unsigned char>(codeBits, 2, 5))
{
}

uint64_t FL_Adpcm::CompressedSize(unsigned int frameCount, bool stereo, unsigned char codeBits)
{
    const uint64_t channels = stereo ? 2 : 1;
    const uint64_t bits = std::clamp<unsigned char>(codeBits, 2, 5);
    const uint64_t packets = (uint64_t(frameCount) + kPacketFrames - 1) / kPacketFrames;
    const uint64_t total = 2 + packets * 22 * channels + (uint64_t(frameCount) - packets) * bits * channels;
    return (total + 7) / 8;
}

// ---------------------------------------------------------------- encoding

void FL_Adpcm::putBits(uint32_t value, int count)
{
    m_accumulator = (m_accumulator << count) | (value & ((uint64_t(1) << count) - 1));
    m_bitCount += count;
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        m_out[m_outPosition++] = static_cast<unsigned char>(m_accumulator >> m_bitCount);
    }
}

void FL_Adpcm::encodeSample(int channel, int sample)
{
    int d = sample - m_predicted[channel];
    uint32_t sign = 0;
    if (d < 0) {
        sign = 1;
        d = -d;
    }
    int step = kStepTable[m_index[channel]];
    uint32_t code = 0;
    int sum = 0;
    for (int bit = m_codeBits - 2; bit >= 0; --bit) {
        const int half = step >> 1;
        if (d >= step) {
            code |= 1u << bit;
            sum += step;
            d -= step;
        }
        step = half;
    }
    // The decoder adds the last halved step: the middle of the interval.
    const int delta = sum + step;
    m_predicted[channel] = clampSample(sign ? m_predicted[channel] - delta : m_predicted[channel] + delta);
    m_index[channel] = std::clamp(m_index[channel] + indexTable(m_codeBits)[code], 0, 88);
    putBits(code | sign << (m_codeBits - 1), m_codeBits);
}

unsigned int FL_Adpcm::Compress(const short* samples, unsigned char* out, unsigned int frameCount)
{
    if (m_codeBits == 0)
        m_codeBits = 5; // a decoder asked to encode writes the widest codes
    const int channels = m_stereo ? 2 : 1;
    m_out = out;
    m_outPosition = 0;
    m_accumulator = 0;
    m_bitCount = 0;
    putBits(uint32_t(m_codeBits - 2), 2);
    for (unsigned int i = 0; i < frameCount; ++i) {
        const short* frame = samples + size_t(i) * size_t(channels);
        if (i % kPacketFrames == 0) {
            for (int c = 0; c < channels; ++c) {
                const int sample = frame[c];
                putBits(uint32_t(uint16_t(sample)), 16);
                m_predicted[c] = sample;
                // The first step should reach the next frame's sample; a
                // packet opening at the last frame has nothing to reach.
                const int next = i + 1 < frameCount ? frame[channels + c] : sample;
                const int difference = std::abs(next - sample);
                int index = 0;
                while (index < 63 && kStepTable[index] < difference)
                    ++index;
                m_index[c] = index;
                putBits(uint32_t(index), 6);
            }
        } else {
            for (int c = 0; c < channels; ++c)
                encodeSample(c, frame[c]);
        }
    }
    if (m_bitCount > 0)
        putBits(0, 8 - m_bitCount);
    m_out = nullptr;
    return m_outPosition;
}

// ---------------------------------------------------------------- decoding

uint32_t FL_Adpcm::getBits(int count)
{
    while (m_bitCount < count) {
        const unsigned char byte = m_inPosition < m_length ? m_data[m_inPosition] : 0;
        ++m_inPosition;
        m_accumulator = (m_accumulator << 8) | byte;
        m_bitCount += 8;
    }
    m_bitCount -= count;
    return uint32_t(m_accumulator >> m_bitCount) & ((uint32_t(1) << count) - 1);
}

int FL_Adpcm::decodeSample(int channel, uint32_t code)
{
    const uint32_t magnitudeMask = (1u << (m_codeBits - 1)) - 1;
    const uint32_t magnitude = code & magnitudeMask;
    int step = kStepTable[m_index[channel]];
    int diff = 0;
    for (int bit = m_codeBits - 2; bit >= 0; --bit) {
        const int half = step >> 1;
        if (magnitude & (1u << bit))
            diff += step;
        step = half;
    }
    diff += step;
    if (code & (1u << (m_codeBits - 1)))
        diff = -diff;
    m_predicted[channel] = clampSample(m_predicted[channel] + diff);
    m_index[channel] = std::clamp(m_index[channel] + indexTable(m_codeBits)[magnitude], 0, 88);
    return m_predicted[channel];
}

unsigned long FL_Adpcm::Decompress(const unsigned char* data, unsigned long length, short* out, unsigned int frameCount)
{
    const int channels = m_stereo ? 2 : 1;
    m_data = data;
    m_length = data ? length : 0;
    m_inPosition = 0;
    m_accumulator = 0;
    m_bitCount = 0;
    if (m_codeBits == 0)
        m_codeBits = static_cast<unsigned char>(getBits(2) + 2);
    for (unsigned int i = 0; i < frameCount; ++i, ++m_frameCounter) {
        short* frame = out + size_t(i) * size_t(channels);
        if (m_frameCounter % kPacketFrames == 0) {
            for (int c = 0; c < channels; ++c) {
                const int sample = int16_t(uint16_t(getBits(16)));
                m_predicted[c] = sample;
                m_index[c] = int(getBits(6));
                frame[c] = short(sample);
            }
        } else {
            for (int c = 0; c < channels; ++c)
                frame[c] = short(decodeSample(c, getBits(m_codeBits)));
        }
    }
    m_data = nullptr;
    return std::min(m_inPosition, m_length);
}
