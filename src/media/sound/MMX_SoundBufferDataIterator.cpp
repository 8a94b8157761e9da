/*
 * Plays one clip by pulling frames from an owned decoder and counting them as positions in the
 * looped clip. Begin sets the output format and puts the decoder at the in time; FillNextBuffer
 * then reads up to the out time, seeks back for the next loop and passes the filled buffer through
 * ApplyEnvelope. Lengths and loop bounds are worked out from m_rate on each call, so a Begin at
 * another rate changes them, and a frame number from before it no longer marks the same moment.
 * Once m_ended is set no more frames come until Begin, or a Seek inside the length, clears it.
 */
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include "media/sound/MMX_SoundDataIterator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Turns a null sound, a null iterator and a std::exception from the making into the same
// runtime_error, so the constructors have one failure to report.
SE_SoundDataIteratorInterface* decoderFor(const UT_SharedPtr<SE_SoundData>& sound)
{
    SE_SoundDataIteratorInterface* decoder = nullptr;
    try {
        decoder = sound ? MMX_SoundDataIterator::CreateSoundIterator(sound) : nullptr;
    } catch (const std::exception&) {
        decoder = nullptr;
    }
    if (!decoder)
        throw std::runtime_error("nil pointer");
    return decoder;
}

} // namespace

MMX_SoundBufferDataIterator::MMX_SoundBufferDataIterator(const SE_SoundBufferIntrf* buffer, int frameRate)
    : MMX_SoundBufferDataIterator(buffer ? buffer->GetSoundData() : UT_SharedPtr<SE_SoundData>(),
                                  buffer ? buffer->GetProperties() : SE_SoundBufferDesc(), frameRate)
{
}

MMX_SoundBufferDataIterator::MMX_SoundBufferDataIterator(UT_SharedPtr<SE_SoundData> sound,
                                                         const SE_SoundBufferDesc& desc, int frameRate)
    : MMX_SoundBufferDataIterator(decoderFor(sound), desc, frameRate)
{
}

MMX_SoundBufferDataIterator::MMX_SoundBufferDataIterator(SE_SoundDataIteratorInterface* decoder,
                                                         const SE_SoundBufferDesc& desc, int frameRate)
    : m_desc(desc), m_frameRate(frameRate), m_decoder(decoder)
{
    if (!m_decoder)
        throw std::runtime_error("nil pointer");
    // The decoder's own format stands until Begin, so lengths and the format getters can be used
    // before it.
    m_rate = m_decoder->GetSampleRate();
    m_bits = m_decoder->GetSampleSize();
    m_channels = m_decoder->GetChannels();
}

MMX_SoundBufferDataIterator::~MMX_SoundBufferDataIterator() = default;

unsigned long MMX_SoundBufferDataIterator::startSample() const { return SecondsToFrame(m_desc.m_inTime, m_rate); }

unsigned long MMX_SoundBufferDataIterator::endSample() const { return SecondsToFrame(m_desc.m_outTime, m_rate); }

// An out time at or before the in time gives 0; the plain unsigned difference would wrap to a huge
// length.
unsigned long MMX_SoundBufferDataIterator::loopLength() const
{
    const unsigned long s0 = startSample(), s1 = endSample();
    return s1 > s0 ? s1 - s0 : 0;
}

// The smallest of the looped length, the frame span and the limit. At 44100 Hz a 2 second stretch
// looped 3 times is 264600 frames; a span of 24 frames at 12 per second cuts it to 24 x 44100 / 12
// = 88200. A loop count of 0 plays once. The sums are 64-bit because unsigned long may have 32
// bits.
unsigned long MMX_SoundBufferDataIterator::GetSampleCount() const
{
    const uint64_t loops = std::max<uint32_t>(m_desc.m_loopCount, 1);
    uint64_t total = uint64_t(loopLength()) * loops;
    if (m_frameRate > 0) {
        const uint64_t span = m_desc.m_stopFrame > m_desc.m_startFrame ? m_desc.m_stopFrame - m_desc.m_startFrame : 0;
        total = std::min<uint64_t>(total, span * m_rate / uint64_t(m_frameRate));
    }
    total = std::min<uint64_t>(total, m_limit);
    return static_cast<unsigned long>(std::min<uint64_t>(total, std::numeric_limits<unsigned long>::max()));
}

bool MMX_SoundBufferDataIterator::Begin(unsigned long rate, int bits, int channels)
{
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    const bool ok = m_decoder->Begin(rate, bits, channels);
    // After the decoder's Begin, which may rewind it as the scratch file's does; an earlier seek
    // would be lost.
    m_decoder->Seek(m_desc.m_inTime);
    m_position = 0;
    m_loop = 0;
    m_ended = false;
    return ok;
}

void MMX_SoundBufferDataIterator::Seek(unsigned long frame)
{
    // The clip is marked ended, but m_position and the decoder stay where they were.
    if (frame >= GetSampleCount()) {
        m_ended = true;
        return;
    }
    const unsigned long L = loopLength(); // not 0: the length is not 0
    m_position = frame;
    // With a loop of 1000 frames starting at 500, frame 2300 is in loop 2 and puts the decoder at
    // 500 + 300 = 800.
    m_loop = static_cast<int>(frame / L);
    m_decoder->Seek(startSample() + frame % L);
    m_ended = false;
}

// On entry frames is the room in out, on return the count delivered. One call may cross several
// loops, and false means that nothing was delivered.
bool MMX_SoundBufferDataIterator::FillNextBuffer(void* out, unsigned long& frames)
{
    const unsigned long capacity = frames;
    frames = 0;
    if (m_ended || !out)
        return false;
    const unsigned long s1 = endSample();
    const unsigned long L = loopLength();
    const unsigned long total = GetSampleCount();
    const size_t frameBytes = size_t(std::max(m_channels, 1)) * size_t(std::max(m_bits / 8, 1));
    auto* bytes = static_cast<unsigned char*>(out);
    const uint32_t loops = std::max<uint32_t>(m_desc.m_loopCount, 1);
    bool starved = false;
    while (m_position < total && frames < capacity) {
        unsigned long available;
        // When the sound is shorter than the out time, the decoder never reaches s1. The starved
        // flag then forces the next loop, and since each such turn uses up a loop, a silent
        // decoder cannot keep this running for ever.
        if (m_decoder->GetPosition() >= s1 || starved) {
            // The stretch is played out (or the sound gave nothing more):
            // the next loop, or the end.
            m_decoder->Seek(m_desc.m_inTime);
            ++m_loop;
            if (uint32_t(m_loop) >= loops) {
                m_ended = true;
                break;
            }
            available = L;
        } else {
            available = s1 - m_decoder->GetPosition();
        }
        // Stops at the nearest of the stretch's end, the buffer's end and the clip's end. With 300
        // frames left in the stretch and room for 512, this turn takes 300 and the next one seeks
        // back for the other 212.
        unsigned long n = std::min({available, capacity - frames, total - m_position});
        if (!m_decoder->FillNextBuffer(bytes + size_t(frames) * frameBytes, n))
            n = 0;
        starved = n == 0;
        frames += n;
        m_position += n;
    }
    if (frames == 0)
        return false;
    // Done once for the whole buffer, since envelope time runs on across loops. m_position has
    // already moved on, so the buffer's first frame is at m_position - frames.
    ApplyEnvelope(m_desc, m_rate, m_bits, m_channels, out, m_position - frames, frames);
    return true;
}

void MMX_SoundBufferDataIterator::ApplyEnvelope(const SE_SoundBufferDesc& desc, unsigned long rate, int bits,
                                                int channels, void* data, unsigned long p0, unsigned long frames)
{
    std::vector<SE_EnvelopeDesc::TimeAndLevels> points = desc.m_envelope.GetPoints();
    // Without points the volume alone counts: 1 leaves the samples untouched, and another value
    // becomes one point held for the whole clip.
    if (points.empty()) {
        if (desc.m_volume == 1.0f)
            return;
        points.push_back({0.0f, 1.0f, 1.0f});
    }
    for (SE_EnvelopeDesc::TimeAndLevels& p : points) {
        p.m_level1 *= desc.m_volume;
        p.m_level2 *= desc.m_volume;
    }
    const double p1 = double(p0) + double(frames);
    const double start = double(p0);
    const bool stereo = channels == 2;
    const int step = std::max(channels, 1);

    // Applies the part of segment a to b that falls in the buffer: skip is how much of it lies
    // before the buffer, first is where it begins inside. For a segment from 100 to 300 rising
    // from 0 to 1 and a buffer from 200 to 260, skip is 100, the level starts at 0.5 and 60 frames
    // are scaled. An open segment has no end and a flat level, so it never divides by b - a.
    auto ramp = [&](double a, double b, const SE_EnvelopeDesc::TimeAndLevels& la,
                    const SE_EnvelopeDesc::TimeAndLevels& lb, bool open) {
        const double skip = a < start ? start - a : 0.0;
        const double first = a > start ? a - start : 0.0;
        const double count = open ? p1 - start - first : std::min(p1 - start - first, b - a - skip);
        if (count <= 0.0)
            return;
        const double slope1 = open ? 0.0 : (double(lb.m_level1) - double(la.m_level1)) / (b - a);
        const double slope2 = open ? 0.0 : (double(lb.m_level2) - double(la.m_level2)) / (b - a);
        double level1 = double(la.m_level1) + slope1 * skip;
        double level2 = double(la.m_level2) + slope2 * skip;
        const size_t from = size_t(first);
        const size_t n = size_t(count);
        for (size_t f = from; f < from + n; ++f) {
            for (int c = 0; c < step; ++c) {
                const double level = (stereo && c == 1) ? level2 : level1;
                const size_t at = f * size_t(step) + size_t(c);
                if (bits == 16) {
                    int16_t sample;
                    std::memcpy(&sample, static_cast<unsigned char*>(data) + at * 2, 2);
                    const double v = double(sample) * level;
                    // Saturated before the cast, because converting a double outside the range of
                    // int16_t is undefined: 20000 at level 2 gives 32767.
                    const int16_t result = v >= 32767.0 ? int16_t(32767) : v <= -32768.0 ? int16_t(-32768)
                                                                                          : int16_t(v);
                    std::memcpy(static_cast<unsigned char*>(data) + at * 2, &result, 2);
                } else if (bits == 8) {
                    unsigned char& sample = static_cast<unsigned char*>(data)[at];
                    // 8-bit samples are unsigned around 128, so they are centred first: 28 at
                    // level 0.5 becomes -100, then -50, and is stored as 78.
                    const double v = (double(sample) - 128.0) * level;
                    const int result = v >= 127.0 ? 127 : v <= -128.0 ? -128 : int(v);
                    sample = static_cast<unsigned char>(result + 128);
                }
            }
            level1 += slope1;
            level2 += slope2;
        }
    };

    // The held first level, the ramps between points, the held last level.
    double a = 0.0;
    for (size_t i = 0; i <= points.size(); ++i) {
        const bool open = i == points.size();
        const double b = open ? 0.0 : double(SecondsToFrame(points[i].m_time, rate));
        // In the first turn both ends are the first point, which gives the flat level before it.
        const SE_EnvelopeDesc::TimeAndLevels& la = points[i == 0 ? 0 : i - 1];
        const SE_EnvelopeDesc::TimeAndLevels& lb = points[open ? points.size() - 1 : i];
        if (a > p1)
            break;
        if (open) {
            ramp(a, a, la, lb, true);
            break;
        }
        // Points on the same frame make an empty segment; skipping it avoids a division by zero
        // and lets the level jump. Segments that end before the buffer are passed over.
        if (b > a && b >= start)
            ramp(a, b, la, lb, false);
        a = std::max(a, b);
    }
}
