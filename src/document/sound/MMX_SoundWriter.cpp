/*
 * Grows one memory block that holds a sound file: room for the header, then the samples in the
 * file's byte order. AddSamples converts and appends, and GetData adds the pad byte and writes a
 * header that matches the samples so far. The two may be called alternately, because positions are
 * computed from m_dataSize and not from the length of the block, which may include a pad byte.
 */
#include "document/sound/MMX_SoundWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {
// The put helpers store bytes by shifting, so the result does not depend on the machine's own
// order: 0x12345678 is stored here as 12 34 56 78.
void putBE32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void putBE16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void putLE32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void putLE16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Copies four characters without a terminator, so shorter tags carry a trailing space, as in "fmt
// ".
void put4(unsigned char* p, const char* tag) { std::memcpy(p, tag, 4); }
} // namespace

MMX_SoundWriter::MMX_SoundWriter(bool aifc, unsigned long sampleRate, int bits, int channels)
    : m_sampleRate(sampleRate), m_bits(bits), m_channels(channels), m_aifc(aifc)
{
    // These limits keep the frame size at 1, 2 or 4 bytes, so BuildHeader never divides by zero,
    // and let the rate fit its 32-bit WAV field.
    if ((bits != 8 && bits != 16) || channels < 1 || channels > 2 || sampleRate == 0 ||
        sampleRate > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("unsupported sound format");
}

void MMX_SoundWriter::AddSamples(const unsigned char* data, unsigned long sampleFrames)
{
    const uint64_t frameBytes = uint64_t(m_bits / 8) * unsigned(m_channels);
    const uint64_t bytes = uint64_t(sampleFrames) * frameBytes;
    if (bytes == 0)
        return;
    // Both formats count the file in 32 bits, header and pad byte included.
    if (bytes > uint64_t(std::numeric_limits<uint32_t>::max()) - HeaderSize() - 1 - m_dataSize)
        throw std::length_error("sound too long for its file format");
    if (m_capacity < m_dataSize + bytes) {
        // Doubling keeps many small appends cheap; the image stays one block.
        const uint64_t grown = std::max<uint64_t>(uint64_t(m_capacity) * 2, m_dataSize + bytes);
        // Reserves the header and pad byte too, while m_capacity counts sample bytes alone.
        // Appending 100 bytes and then 10 gives capacities of 100 and 200.
        m_image.reserve(size_t(HeaderSize() + grown + 1));
        m_capacity = (unsigned long)grown;
    }
    // Starts right after the last sample, so a pad byte left by GetData is overwritten.
    const size_t at = HeaderSize() + m_dataSize;
    m_image.resize(at + size_t(bytes));
    // Taken after the resize, which may move the block.
    unsigned char* out = m_image.data() + at;
    if (m_bits == 16) {
        // The caller's samples are in machine order: AIFC wants big-endian,
        // WAV little-endian.
        for (uint64_t i = 0; i < bytes; i += 2) {
            uint16_t v;
            // Copied bytewise because data need not be aligned for 16-bit access.
            std::memcpy(&v, data + i, 2);
            if (m_aifc)
                putBE16(out + i, v);
            else
                putLE16(out + i, v);
        }
    } else {
        std::memcpy(out, data, size_t(bytes));
    }
    m_dataSize += (unsigned long)bytes;
}

const unsigned char* MMX_SoundWriter::GetData(unsigned long& size) const
{
    if (m_dataSize == 0) {
        size = 0;
        return nullptr;
    }
    // The samples end where AddSamples left them; an odd count gets its pad.
    const size_t end = HeaderSize() + m_dataSize;
    m_image.resize(end + (m_dataSize & 1u));
    if (m_dataSize & 1u)
        m_image[end] = 0;
    SoundFileHeader header;
    BuildHeader(header, m_dataSize);
    // Copies HeaderSize() bytes and not the whole struct: for WAV, all 72 would overwrite the
    // first 28 bytes of samples.
    std::memcpy(m_image.data(), header.bytes, HeaderSize());
    size = (unsigned long)m_image.size();
    return m_image.data();
}

// For 22050, frexp gives about 0.673 x 2^15, so the biased exponent is 15 - 1 + 16383 = 0x400D and
// the mantissa starts with AC 44. Zero, infinity and NaN give ten zero bytes.
void MMX_SoundWriter::ToExtended80(double value, unsigned char out[10])
{
    std::memset(out, 0, 10);
    if (value == 0.0 || !std::isfinite(value))
        return;
    unsigned sign = 0;
    if (value < 0) {
        sign = 0x8000;
        value = -value;
    }
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent); // value = fraction × 2^exponent, fraction in [0.5, 1)
    const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64) >= 18446744073709551615.0
                                           ? 18446744073709551615.0
                                           : std::ldexp(fraction, 64));
    // One less than frexp's exponent, because the extended format's mantissa lies in [1, 2) and
    // not in [0.5, 1).
    const unsigned biased = unsigned(exponent - 1 + 16383);
    putBE16(out, uint16_t(sign | (biased & 0x7FFF)));
    for (int i = 0; i < 8; ++i)
        out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

void MMX_SoundWriter::BuildHeader(SoundFileHeader& header, unsigned long dataSize) const
{
    unsigned char* h = header.bytes;
    std::memset(h, 0, sizeof header.bytes);
    const uint32_t data = uint32_t(dataSize);
    const uint32_t pad = data & 1u;
    const uint32_t frameBytes = uint32_t(m_bits / 8 * m_channels);
    if (m_aifc) {
        put4(h, "FORM");
        // The length leaves out the 8 bytes of tag and length, so 72 becomes 64. Five sample bytes
        // give 5 + 64 + 1 = 70 in an image of 78 bytes.
        putBE32(h + 4, data + 64 + pad);
        put4(h + 8, "AIFC");
        put4(h + 12, "FVER");
        putBE32(h + 16, 4);
        putBE32(h + 20, 0xA2805140u);
        put4(h + 24, "COMM");
        putBE32(h + 28, 24);
        putBE16(h + 32, uint16_t(m_channels));
        putBE32(h + 34, data / frameBytes);
        putBE16(h + 38, uint16_t(m_bits));
        ToExtended80(double(m_sampleRate), h + 40);
        put4(h + 50, m_bits == 8 ? "raw " : "twos");
        // A counted string of one space; with its count byte it takes two bytes, which completes
        // the chunk's 24.
        h[54] = 1;
        h[55] = 0x20;
        put4(h + 56, "SSND");
        // The 8 covers the two zero fields that stand between this length and the samples.
        putBE32(h + 60, data + 8);
        putBE32(h + 64, 0);
        putBE32(h + 68, 0);
    } else {
        put4(h, "RIFF");
        putLE32(h + 4, data + 36 + pad);
        put4(h + 8, "WAVE");
        put4(h + 12, "fmt ");
        putLE32(h + 16, 16);
        putLE16(h + 20, 1);
        putLE16(h + 22, uint16_t(m_channels));
        putLE32(h + 24, uint32_t(m_sampleRate));
        // Bytes per second: 22050 Hz in 16-bit stereo gives 22050 x 4 = 88200.
        putLE32(h + 28, uint32_t(m_sampleRate) * frameBytes);
        putLE16(h + 32, uint16_t(frameBytes));
        putLE16(h + 34, uint16_t(m_bits));
        put4(h + 36, "data");
        putLE32(h + 40, data);
    }
}
