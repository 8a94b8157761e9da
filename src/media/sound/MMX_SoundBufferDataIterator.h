#pragma once
// One clip as placed: the stretch of its sound between the description's in
// and out times, repeated loop-count times, cut at its frame span when a
// frame rate is given, scaled by its volume and shaped by its envelope.
//
// At output rate r the stretch runs from s0 = r x in time to s1 = r x out
// time (saturating float conversion); a loop is L = s1 - s0 frames and the
// clip L x loop count, or (stop frame - start frame) x r / frame rate when
// that is smaller and the frame rate is positive.
//
// Envelope times are seconds from the start of the clip's playback, loops
// included: the level holds the first point's value before it, runs
// linearly between points and holds the last point's value after it; every
// level is multiplied by the volume. 16-bit samples are truncated toward
// zero and saturated.

#include "document/sound/SE_SoundBuffer.h"

#include <memory>

class MMX_SoundBufferDataIterator : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;

    // std::runtime_error("nil pointer") when the sound cannot be decoded
    // (no buffer, no sound, no iterator for it). frameRate <= 0: the frame
    // span does not cut the clip.
    MMX_SoundBufferDataIterator(const SE_SoundBufferIntrf* buffer, int frameRate);
    MMX_SoundBufferDataIterator(UT_SharedPtr<SE_SoundData> sound, const SE_SoundBufferDesc& desc, int frameRate);
    // On a decoding iterator of the caller's choice, which it takes.
    MMX_SoundBufferDataIterator(SE_SoundDataIteratorInterface* decoder, const SE_SoundBufferDesc& desc,
                                int frameRate);
    ~MMX_SoundBufferDataIterator() override;
    MMX_SoundBufferDataIterator(const MMX_SoundBufferDataIterator&) = delete;
    MMX_SoundBufferDataIterator& operator=(const MMX_SoundBufferDataIterator&) = delete;

    bool Begin(unsigned long rate, int bits, int channels) override;
    // Past the length the clip ends; inside it the loop and the place in
    // the loop follow from the frame.
    void Seek(unsigned long frame) override;
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    unsigned long GetSampleCount() const override;
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return m_bits; }
    unsigned long GetPosition() const override { return m_position; }

    // A further cut of the clip's length (output frames); the mixes cut a
    // media sequence's clip where the sequence ends.
    void SetLengthLimit(unsigned long frames) { m_limit = frames; }

    const SE_SoundBufferDesc& GetDesc() const { return m_desc; }
    int GetLoopIndex() const { return m_loop; }
    bool IsEnded() const { return m_ended; }
    // Where the decoder stands in the sound (output frames).
    unsigned long GetSourcePosition() const { return m_decoder->GetPosition(); }

    // Applies the description's volume and envelope to frames that stand at
    // clip positions p0 .. p0 + frames.
    static void ApplyEnvelope(const SE_SoundBufferDesc& desc, unsigned long rate, int bits, int channels, void* data,
                              unsigned long p0, unsigned long frames);

private:
    unsigned long startSample() const;
    unsigned long endSample() const;
    unsigned long loopLength() const;

    SE_SoundBufferDesc m_desc;
    int m_frameRate;
    std::unique_ptr<SE_SoundDataIteratorInterface> m_decoder;
    unsigned long m_rate = 0;
    int m_bits = 0;
    int m_channels = 0;
    unsigned long m_position = 0;
    unsigned long m_limit = ~0ul;
    int m_loop = 0;
    bool m_ended = false;
};
