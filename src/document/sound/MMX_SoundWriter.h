#pragma once
// PCM samples as a complete sound file image in memory: AIFC (big-endian,
// 72-byte header, "twos" or "raw " samples) or WAV (little-endian, 44-byte
// header). SWF import stores the sounds of a movie this way and hands the
// image to the project's sound manager, which reads it like any sound file.
//
// An odd number of sample bytes (8-bit mono, odd frame count) is followed
// by the pad byte both formats require after a chunk; the FORM or RIFF
// length counts it, the sample chunk's own length does not.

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

    // The image (header filled in for the samples so far), null with size 0
    // before any sample; valid until the next AddSamples.
    const unsigned char* GetData(unsigned long& size) const;

    // The header for dataSize bytes of samples (72 bytes for AIFC, the
    // first 44 for WAV).
    struct SoundFileHeader {
        unsigned char bytes[72];
    };
    void BuildHeader(SoundFileHeader& header, unsigned long dataSize) const;

    unsigned long GetDataSize() const { return m_dataSize; }
    // Sample bytes the image holds room for without moving.
    unsigned long GetCapacity() const { return m_capacity; }
    unsigned HeaderSize() const { return m_aifc ? 72u : 44u; }

    // The 80-bit extended form of a rate (sign and 15-bit exponent, then the
    // 64-bit mantissa with its integer bit), most significant byte first.
    static void ToExtended80(double value, unsigned char out[10]);

private:

    unsigned long m_sampleRate;
    int m_bits;
    int m_channels;
    bool m_aifc;
    // Header, samples and room for the pad byte; GetData writes the header.
    mutable std::vector<unsigned char> m_image;
    unsigned long m_dataSize = 0;
    unsigned long m_capacity = 0;
};
