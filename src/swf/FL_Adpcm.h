#pragma once
// The SWF ADPCM sound codec. A stream starts with the code size (2 bits,
// size - 2); every packet of 4096 frames opens with, per channel, the sample
// itself (16 bits) and a step index (6 bits); every other frame holds one
// code per channel: a sign bit above (code size - 1) magnitude bits. Fields
// are packed most significant bit first; the last byte is completed with
// zero bits. Channels are interleaved left then right.

#include <cstdint>

class FL_Adpcm {
public:
    static constexpr unsigned int kPacketFrames = 4096;

    // An encoder with a code size of 2 to 5 bits, or a decoder with 0 (the
    // size then comes from the data). Code sizes outside 2 to 5 are taken as
    // the nearest one.
    FL_Adpcm(bool stereo, unsigned char codeBits);

    // Encodes frameCount frames and returns the bytes written. `out` must hold
    // CompressedSize(frameCount) bytes.
    unsigned int Compress(const short* samples, unsigned char* out, unsigned int frameCount);
    // Decodes frameCount frames into `out` (frameCount × channels samples).
    // Reading past the end of the data yields zero bits. The frame counter and
    // the channel state persist across calls; the bit reader starts anew at
    // each call's data. Returns the number of bytes of the data consumed.
    unsigned long Decompress(const unsigned char* data, unsigned long length, short* out, unsigned int frameCount);

    // The bytes Compress writes for frameCount frames with this code size.
    static uint64_t CompressedSize(unsigned int frameCount, bool stereo, unsigned char codeBits);

    bool IsStereo() const { return m_stereo; }
    unsigned char GetCodeBits() const { return m_codeBits; }

    static const int kStepTable[89];

private:
    void putBits(uint32_t value, int count);
    uint32_t getBits(int count);
    // The per-frame work, unrolled for each code size and channel count.
    template <int Bits, int Channels>
    void encodeFrames(const short* samples, unsigned int first, unsigned int frameCount);
    template <int Bits, int Channels>
    void decodeFrames(short* out, unsigned int frameCount);

    bool m_stereo;
    unsigned char m_codeBits;
    int32_t m_predicted[2] = {0, 0};
    int32_t m_index[2] = {0, 0};
    uint32_t m_frameCounter = 0;
    const unsigned char* m_data = nullptr;
    unsigned long m_length = 0;
    unsigned long m_inPosition = 0;
    unsigned char* m_out = nullptr;
    unsigned int m_outPosition = 0;
    uint64_t m_accumulator = 0;
    int m_bitCount = 0;
};
