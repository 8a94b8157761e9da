// Stand-ins for the ThreadSanitizer programs, which build the mixes, the
// players and the clip iterator from their sources and link none of the
// libraries: the sound element's column, the buffer and sound bases, the
// track iterator bases and a decoder that gives a 2 s tone for every sound.

#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/sound/MMX_SoundDataIterator.h"
#include "media/sound/SoundMixThreads.h"
#include "media/sound/SoundPlayerThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// ---- the document's side, reduced to what the mixes read ----

SE_SoundData::SE_SoundData() = default;
SE_SoundData::~SE_SoundData() = default;
// The format is copied even when it is not known, so callers must go by the result and not by what
// was filled in.
bool SE_SoundData::GetSoundFormat(SoundFormat& format) const
{
    format = m_format;
    return m_formatKnown;
}

SE_SoundBufferIntrf::~SE_SoundBufferIntrf() = default;
UT_String SE_SoundBufferIntrf::GetSoundName() const { return UT_String(); }
// Without data the answer is false and the caller's format is left untouched.
bool SE_SoundBufferIntrf::GetSoundFormat(SE_SoundData::SoundFormat& format) const
{
    return m_data && m_data->GetSoundFormat(format);
}
// Replaces the whole description. Column elements made earlier keep the start and end frames they
// copied in Init.
void SE_SoundBufferIntrf::SetProperties(const SE_SoundBufferDesc& desc) { m_desc = desc; }

SE_SoundDataIteratorInterface::~SE_SoundDataIteratorInterface() = default;
bool SE_SoundDataIteratorInterface::Begin(unsigned long, int, int) { return false; }
// The count is zeroed as well as false returned, so a caller that looks at either one sees the
// end.
bool SE_SoundDataIteratorInterface::FillNextBuffer(void*, unsigned long& frames)
{
    frames = 0;
    return false;
}
// Rounds down: 0.5 s at 22050 is frame 11025. Negative times and NaN fail the comparison and give
// 0, which also avoids converting a negative float to unsigned, undefined in C++.
unsigned long SE_SoundDataIteratorInterface::SecondsToFrame(float seconds, unsigned long rate)
{
    const float frame = float(rate) * seconds;
    return frame > 0.0f ? static_cast<unsigned long>(frame) : 0ul;
}
// Converts with the current sample rate, so Begin must have set the rate before a seek in seconds.
void SE_SoundDataIteratorInterface::Seek(float seconds) { Seek(SecondsToFrame(seconds, GetSampleRate())); }

MMX_SoundTrackIteratorBase::~MMX_SoundTrackIteratorBase() = default;
MMX_FrameTrackDataIterator::~MMX_FrameTrackDataIterator() = default;
MMX_SoundTrackDataIterator::~MMX_SoundTrackDataIterator() = default;

AS_SoundColElem::AS_SoundColElem(SE_SoundBufferIntrf* buffer) { Init(buffer); }
// The buffer is read at once and must not be null. Only its pointer is kept, so it has to outlive
// the element's use of it.
void AS_SoundColElem::Init(SE_SoundBufferIntrf* buffer)
{
    m_buffer = buffer;
    m_startFrame = int32_t(buffer->GetProperties().m_startFrame);
    m_endFrame = int32_t(buffer->GetProperties().m_stopFrame);
}
void AS_SoundCol::Merge(const AS_SoundCol& other) { insert(end(), other.begin(), other.end()); }
// The search starts at 0, so an empty column gives 0 and the result is never negative.
int AS_SoundCol::GetLastFrame() const
{
    int last = 0;
    for (const AS_SoundColElem& e : *this)
        last = std::max(last, e.m_frameOffset + e.m_endFrame);
    return last;
}

// ---- the decoder ----

namespace {

// A 2 s 16-bit tone at whatever format Begin asks for.
class ToneDecoder : public SE_SoundDataIteratorInterface {
public:
    using SE_SoundDataIteratorInterface::Seek;

    // Stores the format and rewinds. Only 16 bits are accepted because FillNextBuffer writes
    // int16_t values.
    bool Begin(unsigned long rate, int bits, int channels) override
    {
        m_rate = rate;
        m_bits = bits;
        m_channels = channels;
        m_position = 0;
        return bits == 16;
    }
    // Clamping to the end keeps the subtraction in FillNextBuffer from wrapping below zero.
    void Seek(unsigned long frame) override { m_position = std::min(frame, GetSampleCount()); }
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        // frames goes in as the room in the buffer and comes out as what was written: at 22050 Hz,
        // asking for 1000 from position 44000 gives 100, and the next call gives 0 and false.
        frames = std::min(frames, GetSampleCount() - m_position);
        auto* samples = static_cast<int16_t*>(out);
        // Each value depends on the position alone, so reading in pieces or after a seek gives the
        // same samples as one long read.
        for (unsigned long f = 0; f < frames; ++f, ++m_position)
            for (int c = 0; c < m_channels; ++c)
                samples[size_t(f) * size_t(m_channels) + size_t(c)] =
                    int16_t(8000.0 * std::sin(double(m_position) * 0.05 * (c + 1)));
        return frames > 0;
    }
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return m_bits; }
    // Two seconds at the current rate, so the length in frames changes with Begin: 44100 frames at
    // 22050 Hz.
    unsigned long GetSampleCount() const override { return 2 * m_rate; }
    unsigned long GetPosition() const override { return m_position; }

private:
    unsigned long m_rate = 22050;
    int m_bits = 16;
    int m_channels = 2;
    unsigned long m_position = 0;
};

class ToneBuffer : public SE_SoundBufferIntrf {
public:
    // The description is assigned in the body because m_desc belongs to the base, whose
    // constructor is given only the data.
    ToneBuffer(const UT_SharedPtr<SE_SoundData>& data, const SE_SoundBufferDesc& desc) : SE_SoundBufferIntrf(data)
    {
        m_desc = desc;
    }
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
};

// in and out are seconds within the sound, while start and stop are frames of the timeline.
SE_SoundBufferDesc Desc(float in, float out, uint32_t loops, uint32_t start, uint32_t stop)
{
    SE_SoundBufferDesc d;
    d.m_inTime = in;
    d.m_outTime = out;
    d.m_loopCount = loops;
    d.m_startFrame = start;
    d.m_stopFrame = stop;
    return d;
}

} // namespace

// Each call makes a new decoder with its own position, which the caller owns; an empty sound gives
// null. The sound's contents are not read.
SE_SoundDataIteratorInterface* MMX_SoundDataIterator::CreateSoundIterator(UT_SharedPtr<SE_SoundData> sound)
{
    return sound ? new ToneDecoder : nullptr;
}

// The media tests' three clips: at frame 0 for 0.6 s, at frame 5 looping
// 0.5 s twice, at frame 12 for 0.8 s.
std::unique_ptr<SoundMixThreadClips> MakeSoundMixThreadClips()
{
    struct Clips : SoundMixThreadClips {
        Clips()
        {
            // One sound is shared by all three buffers; they differ only in their descriptions.
            const UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
            buffers[0] = std::make_unique<ToneBuffer>(sound, Desc(0.0f, 0.6f, 1, 0, 100));
            // Plays 1.0 s to 1.5 s twice, one second of sound in all; every clip's range lies
            // inside the 2 s tone.
            buffers[1] = std::make_unique<ToneBuffer>(sound, Desc(1.0f, 1.5f, 2, 5, 200));
            buffers[2] = std::make_unique<ToneBuffer>(sound, Desc(0.2f, 1.0f, 1, 12, 200));
            // Runs after the buffers have their descriptions, since each element copies its start
            // and end frames when it is built.
            for (const std::unique_ptr<ToneBuffer>& buffer : buffers)
                column.emplace_back(buffer.get());
        }
        std::unique_ptr<ToneBuffer> buffers[3];
    };
    return std::make_unique<Clips>();
}

// The first frames of the tone.
std::unique_ptr<SE_SoundBufferIntrf> MakeShortSoundBuffer(unsigned long frames)
{
    const UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
    // The out time assumes 22050 Hz: 2205 frames become 0.1 s. Played at another rate, the same
    // time covers a different number of frames.
    return std::make_unique<ToneBuffer>(sound, Desc(0.0f, float(frames) / 22050.0f, 1, 0, 1000));
}
