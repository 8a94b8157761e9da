#pragma once
// PCM samples as a complete sound file image in memory: AIFC (big-endian,
// 72-byte header, "twos" or "raw " samples) or WAV (little-endian, 44-byte
// header). SWF import stores the sounds of a movie this way and hands the
// image to the project's sound manager, which reads it like any sound file.

#include <cstdint>
#include <vector>

class MMX_SoundWriter {
public:
    // bits 8 or 16, channels 1 or 2; anything else throws std::invalid_argument.
    MMX_SoundWriter(bool aifc, unsigned long sampleRate, int bits, int channels);

    // Appends sampleFrames frames of interleaved samples in the machine's
    // order (16-bit) or unsigned bytes (8-bit). Throws std::length_error when
    // the image would pass 4 GiB, the limit of both formats' length fields.
    void AddSamples(const unsigned char* data, unsigned long sampleFrames);

    // The image (header filled in for the samples so far); valid until the
    // next AddSamples.
    const unsigned char* GetData(unsigned long& size);

    unsigned long GetDataSize() const { return m_dataSize; }
    unsigned HeaderSize() const { return m_aifc ? 72u : 44u; }

    // The 80-bit extended form of a rate (sign and 15-bit exponent, then the
    // 64-bit mantissa with its integer bit), most significant byte first.
    static void ToExtended80(double value, unsigned char out[10]);

private:
    void writeHeader();

    unsigned long m_sampleRate;
    int m_bits;
    int m_channels;
    bool m_aifc;
    std::vector<unsigned char> m_image;
    unsigned long m_dataSize = 0;
};
