#pragma once
// One use of a project sound (a sound cell's buffer) as the media library
// makes it: the sound's format learned through its decoding iterator, and
// the factory the document asks for buffers and iterators
// (SE_SoundBufferFactoryAbstract::m_impl, installed when the library loads).
// The waveform overview (one pair of signed bytes per 1/1500 s: the upper
// bytes of a 16-bit stereo rendering at 1500 Hz) is sampled once per sound,
// or taken from the overview file saved beside it; a buffer without one is
// not displayable.

#include "document/sound/SE_SoundBuffer.h"

class MMX_SoundBuffer : public SE_SoundBufferIntrf {
public:
    explicit MMX_SoundBuffer(const UT_SharedPtr<SE_SoundData>& data);
    ~MMX_SoundBuffer() override;

    void ComputeWaveForm(UT_Progress* progress) override { SampleWaveForm(progress); }
    // Gives the sound an overview (the saved one when there is one). False
    // when progress reports cancellation (no overview then) or when no
    // iterator reads the sound.
    bool SampleWaveForm(UT_Progress* progress);
    // Makes sure the sound knows its format; QT_Exception('nilp') when no
    // iterator can be made for it.
    void ComputeFormat() override;
    bool IsDisplayable() const override;
    bool GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration, bool& stereo) override;
    long GetSize() const override;
};

class MMX_SoundBufferFactory : public SE_SoundBufferFactoryAbstract {
public:
    // Frames of the 1500 Hz rendering asked for at a time.
    static constexpr unsigned long kWaveFormBlock = 32768;

    // Null for null data or when anything fails.
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override;
    // The whole sound from frame 0 to duration x frameRate + 1; the format
    // check's QT_Exception passes, and a format still unknown after it is
    // std::runtime_error("can't open sound file").
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override;
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) override;
    // A clip iterator on the buffer as placed, without frame span (null when
    // the sound cannot be decoded).
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf* buffer) override;

    static MMX_SoundBufferFactory& Instance();
};
