/*
 * Converts 16-bit samples, interleaved when stereo, to and from the ADPCM sound data of SWF. The
 * bit stream opens with two bits for the code width; each packet of kPacketFrames frames then
 * starts with a raw sample and a step index per channel, followed by one code per channel and
 * frame. Encoder and decoder keep the same predictor and step index, m_predicted and m_index, and
 * must change them by identical arithmetic, or the output drifts until the next packet restarts
 * both. Compress and Decompress pick a template instance by width and channels and move bits
 * through the shared accumulator, highest bit first.
 */
#include "swf/FL_Adpcm.h"

#include <algorithm>
#include <cstdlib>

// Used by both directions. A step index must stay within 0 to 88, which the clamps in encodeOne
// and decodeOne ensure.
const int FL_Adpcm::kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {

// Change of the step index, looked up by a code's magnitude without its sign bit, so a table for
// n-bit codes has 2^(n-1) entries. Small magnitudes shrink the step and large ones widen it: with
// 4 bits, magnitude 3 lowers the index by 1 and magnitude 7 raises it by 8.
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

// Width 0 is kept and means undecided: Decompress then takes the width from the data, and Compress
// uses 5. Others are forced into 2 to 5, the range the two-bit field can express, so 1 becomes 2
// and 9 becomes 5.
FL_Adpcm::FL_Adpcm(bool stereo, unsigned char codeBits)
    : m_stereo(stereo), m_codeBits(codeBits == 0 ? 0 : std::clamp<unsigned char>(codeBits, 2, 5))
{
}

uint64_t FL_Adpcm::CompressedSize(unsigned int frameCount, bool stereo, unsigned char codeBits)
{
    const uint64_t channels = stereo ? 2 : 1;
    const uint64_t bits = std::clamp<unsigned char>(codeBits, 2, 5);
    // Rounded up, since a last, partly filled packet has a full header too. A packet's first frame
    // costs 22 bits per channel (16 for the sample, 6 for the index) and the others one code each.
    // One mono frame: 2 + 22 = 24 bits, 3 bytes; one stereo frame: 2 + 44 = 46 bits, 6 bytes.
    const uint64_t packets = (uint64_t(frameCount) + kPacketFrames - 1) / kPacketFrames;
    const uint64_t total = 2 + packets * 22 * channels + (uint64_t(frameCount) - packets) * bits * channels;
    return (total + 7) / 8;
}

// ---------------------------------------------------------------- encoding

void FL_Adpcm::putBits(uint32_t value, int count)
{
    // Fewer than 32 bits are held between calls, so adding up to 16 fits the 64-bit accumulator.
    // With 30 held and 16 added, the upper 32 of the 46 go out and 14 stay. Bits already written
    // remain above them, and the cast to uint32_t cuts them off.
    m_accumulator = (m_accumulator << count) | (value & ((uint64_t(1) << count) - 1));
    m_bitCount += count;
    if (m_bitCount >= 32) {
        m_bitCount -= 32;
        const uint32_t word = uint32_t(m_accumulator >> m_bitCount);
        unsigned char* out = m_out + m_outPosition;
        out[0] = static_cast<unsigned char>(word >> 24);
        out[1] = static_cast<unsigned char>(word >> 16);
        out[2] = static_cast<unsigned char>(word >> 8);
        out[3] = static_cast<unsigned char>(word);
        m_outPosition += 4;
    }
}

namespace {

// One code: d = sample - predicted; a magnitude bit per halving of the
// step; the predictor moves by what the decoder will add (the chosen steps
// plus the last halved step), clamped to 16 bits.
template <int Bits>
inline uint32_t encodeOne(int sample, int32_t& predicted, int32_t& index, const int* indexTable)
{
    int d = sample - predicted;
    const uint32_t sign = d < 0 ? 1u : 0u;
    if (sign)
        d = -d;
    int step = FL_Adpcm::kStepTable[index];
    uint32_t code = 0;
    int sum = 0;
    for (int bit = Bits - 2; bit >= 0; --bit) {
        // Without branches: the bit is set when d reaches the step.
        const int taken = -int(d >= step);
        // taken is 0 or -1; -1 has all bits set, so each & yields either the full value or zero.
        code |= (1u << bit) & uint32_t(taken);
        sum += step & taken;
        d -= step & taken;
        step >>= 1;
    }
    // Example with 4 bits, step 16, predicted 0 and sample 30: 16, 8 and 4 are all taken, giving
    // code 7, sum 28 and a leftover step of 2. The predictor becomes 30 and the index rises by 8.
    const int delta = sum + step;
    predicted = clampSample(sign ? predicted - delta : predicted + delta);
    index = std::clamp(index + indexTable[code], 0, 88);
    return code | sign << (Bits - 1);
}

// Mirrors encodeOne, including the rounding down at each halving. With 4 bits and step 16, code 7
// adds 16 + 8 + 4 + 2 = 30 and code 15, the same with the sign bit, subtracts 30. Magnitude 0
// still moves the predictor by the leftover 2.
template <int Bits>
inline int decodeOne(uint32_t code, int32_t& predicted, int32_t& index, const int* indexTable)
{
    const uint32_t magnitude = code & ((1u << (Bits - 1)) - 1);
    int step = FL_Adpcm::kStepTable[index];
    int diff = 0;
    for (int bit = Bits - 2; bit >= 0; --bit) {
        const int half = step >> 1;
        if (magnitude & (1u << bit))
            diff += step;
        step = half;
    }
    diff += step;
    if (code & (1u << (Bits - 1)))
        diff = -diff;
    predicted = clampSample(predicted + diff);
    index = std::clamp(index + indexTable[magnitude], 0, 88);
    return predicted;
}

} // namespace

// Width and channel count are template parameters, so the loops over bits and channels have
// constant bounds. The predictor follows the decoder's result, not the true samples, so coding
// errors do not add up.
template <int Bits, int Channels>
void FL_Adpcm::encodeFrames(const short* samples, unsigned int first, unsigned int frameCount)
{
    const int* table = indexTable(Bits);
    for (unsigned int i = first; i < frameCount; ++i) {
        const short* frame = samples + size_t(i) * Channels;
        if (i % kPacketFrames == 0) {
            for (int c = 0; c < Channels; ++c) {
                const int sample = frame[c];
                putBits(uint32_t(uint16_t(sample)), 16);
                m_predicted[c] = sample;
                // The first step should reach the next frame's sample; a
                // packet opening at the last frame has nothing to reach.
                const int next = i + 1 < frameCount ? frame[Channels + c] : sample;
                const int difference = std::abs(next - sample);
                int index = 0;
                // Stops at 63 because the field has six bits, although the table goes on to 88.
                // For samples 100 and 150 the difference is 50, and the first step not below it is
                // kStepTable[20] = 50, so the index is 20.
                while (index < 63 && kStepTable[index] < difference)
                    ++index;
                m_index[c] = index;
                putBits(uint32_t(index), 6);
            }
            // The rest of the packet: codes only.
            const unsigned int end = std::min(frameCount, i + kPacketFrames);
            for (++i; i < end; ++i) {
                const short* f = samples + size_t(i) * Channels;
                if constexpr (Channels == 2) {
                    const uint32_t left = encodeOne<Bits>(f[0], m_predicted[0], m_index[0], table);
                    const uint32_t right = encodeOne<Bits>(f[1], m_predicted[1], m_index[1], table);
                    // Left goes into the higher bits and so comes first in the stream;
                    // decodeFrames splits the pair the same way.
                    putBits(left << Bits | right, 2 * Bits);
                } else {
                    putBits(encodeOne<Bits>(f[0], m_predicted[0], m_index[0], table), Bits);
                }
            }
            // The inner loop ends on the next packet's first frame and the outer loop adds one
            // more; without this step back that frame would be skipped and no new packet header
            // written.
            --i;
        }
    }
}

// out must have room for the size CompressedSize gives for the width written. Each call starts a
// new stream with its own width field and returns the number of bytes written.
unsigned int FL_Adpcm::Compress(const short* samples, unsigned char* out, unsigned int frameCount)
{
    if (m_codeBits == 0)
        m_codeBits = 5; // a decoder asked to encode writes the widest codes
    m_out = out;
    m_outPosition = 0;
    m_accumulator = 0;
    m_bitCount = 0;
    putBits(uint32_t(m_codeBits - 2), 2);
    // Width and channels form one key: 4 bits in stereo is 4 * 2 + 1 = 9. Decompress uses the same
    // keys.
    switch (m_codeBits * 2 + (m_stereo ? 1 : 0)) {
    case 4: encodeFrames<2, 1>(samples, 0, frameCount); break;
    case 5: encodeFrames<2, 2>(samples, 0, frameCount); break;
    case 6: encodeFrames<3, 1>(samples, 0, frameCount); break;
    case 7: encodeFrames<3, 2>(samples, 0, frameCount); break;
    case 8: encodeFrames<4, 1>(samples, 0, frameCount); break;
    case 9: encodeFrames<4, 2>(samples, 0, frameCount); break;
    case 10: encodeFrames<5, 1>(samples, 0, frameCount); break;
    default: encodeFrames<5, 2>(samples, 0, frameCount); break;
    }
    // The bits still held, whole bytes, the last completed with zero bits.
    if (m_bitCount % 8)
        putBits(0, 8 - m_bitCount % 8);
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        m_out[m_outPosition++] = static_cast<unsigned char>(m_accumulator >> m_bitCount);
    }
    m_out = nullptr;
    return m_outPosition;
}

// ---------------------------------------------------------------- decoding

uint32_t FL_Adpcm::getBits(int count)
{
    // A refill takes at most 8 bytes, so one test of the position covers the whole fast loop. The
    // slow loop moves the position on even for bytes that do not exist, which keeps the count in
    // Decompress consistent.
    if (m_bitCount < count) {
        // Whole bytes up to 56 bits; past the end of the data, zero bytes.
        if (m_inPosition + 8 <= m_length) {
            while (m_bitCount <= 56) {
                m_accumulator = (m_accumulator << 8) | m_data[m_inPosition++];
                m_bitCount += 8;
            }
        } else {
            while (m_bitCount <= 56) {
                const unsigned char byte = m_inPosition < m_length ? m_data[m_inPosition] : 0;
                ++m_inPosition;
                m_accumulator = (m_accumulator << 8) | byte;
                m_bitCount += 8;
            }
        }
    }
    m_bitCount -= count;
    return uint32_t(m_accumulator >> m_bitCount) & ((uint32_t(1) << count) - 1);
}

// i places frames in this call's output, while m_frameCounter decides where packets begin.
// Decompress does not reset the counter, so packet boundaries carry on from one call to the next.
template <int Bits, int Channels>
void FL_Adpcm::decodeFrames(short* out, unsigned int frameCount)
{
    const int* table = indexTable(Bits);
    for (unsigned int i = 0; i < frameCount; ++i, ++m_frameCounter) {
        short* frame = out + size_t(i) * Channels;
        if (m_frameCounter % kPacketFrames == 0) {
            for (int c = 0; c < Channels; ++c) {
                const int sample = int16_t(uint16_t(getBits(16)));
                m_predicted[c] = sample;
                // Six bits give at most 63, so the index is valid for kStepTable without a clamp.
                m_index[c] = int(getBits(6));
                frame[c] = short(sample);
            }
            continue;
        }
        if constexpr (Channels == 2) {
            const uint32_t codes = getBits(2 * Bits);
            frame[0] = short(decodeOne<Bits>(codes >> Bits, m_predicted[0], m_index[0], table));
            frame[1] = short(decodeOne<Bits>(codes & ((1u << Bits) - 1), m_predicted[1], m_index[1], table));
        } else {
            frame[0] = short(decodeOne<Bits>(getBits(Bits), m_predicted[0], m_index[0], table));
        }
    }
}

unsigned long FL_Adpcm::Decompress(const unsigned char* data, unsigned long length, short* out, unsigned int frameCount)
{
    m_data = data;
    m_length = data ? length : 0;
    m_inPosition = 0;
    m_accumulator = 0;
    m_bitCount = 0;
    // The width is read only while it is still 0. An object that already has one, from the
    // constructor or an earlier call, takes the first bits as sample data.
    if (m_codeBits == 0)
        m_codeBits = static_cast<unsigned char>(getBits(2) + 2);
    switch (m_codeBits * 2 + (m_stereo ? 1 : 0)) {
    case 4: decodeFrames<2, 1>(out, frameCount); break;
    case 5: decodeFrames<2, 2>(out, frameCount); break;
    case 6: decodeFrames<3, 1>(out, frameCount); break;
    case 7: decodeFrames<3, 2>(out, frameCount); break;
    case 8: decodeFrames<4, 1>(out, frameCount); break;
    case 9: decodeFrames<4, 2>(out, frameCount); break;
    case 10: decodeFrames<5, 1>(out, frameCount); break;
    default: decodeFrames<5, 2>(out, frameCount); break;
    }
    m_data = nullptr;
    // The bytes read, less those still held whole in the accumulator.
    const unsigned long consumed = m_inPosition - unsigned(m_bitCount / 8);
    // The position can lie past the end after a refill, hence the limit. For one mono frame in 3
    // bytes the refill moves it to 8; 24 of 64 bits are used, 40 remain, and 8 - 5 = 3 bytes are
    // reported. A partly used byte counts as consumed.
    return std::min(consumed, m_length);
}
