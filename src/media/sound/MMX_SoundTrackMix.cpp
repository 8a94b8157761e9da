/*
 * Mixes the clips of a sound column into 8-bit or 16-bit output, either as a self-advancing stream
 * or following frames reported from outside. AddBuffers only merges into the column; Begin turns
 * it into iterators, so it must come after AddBuffers and before filling. The active sets and the
 * key map hold indices into the clip vector and are refilled after a rebuild. The streamed mix
 * moves its own scene frame while filling, cutting the buffer at frame boundaries to start clips
 * on time. In the frame-triggered mix, TriggerFrame chooses the clips and FillNextBuffer drains
 * them, with a mutex between the two threads.
 */
#include "media/sound/MMX_SoundTrackMix.h"

#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Both factors are at least 1, so the size is never zero, even for a zero channel count. 16-bit
// stereo gives 4 bytes.
size_t frameBytes(int bits, int channels) { return size_t(std::max(channels, 1)) * size_t(std::max(bits / 8, 1)); }

// PL_Mutex under a scoped guard.
struct Locked {
    explicit Locked(PL_Mutex& m) : m_m(m) { m_m.Lock(); }
    ~Locked() { m_m.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    PL_Mutex& m_m;
};

} // namespace

void MMX_MixInto(void* out, const void* in, unsigned long frames, int bits, int channels)
{
    // Sums are formed in int and clamped before narrowing, so loud passages flatten instead of
    // wrapping: 30000 + 10000 becomes 32767. Depths other than 8 and 16 leave out unchanged.
    const size_t samples = size_t(frames) * size_t(std::max(channels, 1));
    if (bits == 16) {
        auto* o = static_cast<int16_t*>(out);
        const auto* i = static_cast<const int16_t*>(in);
        for (size_t k = 0; k < samples; ++k)
            o[k] = int16_t(std::clamp(int(o[k]) + int(i[k]), -32768, 32767));
    } else if (bits == 8) {
        // Both 8-bit inputs carry the 128 midpoint, so one is subtracted again: 128 + 150 - 128
        // stays 150, and 200 + 200 - 128 = 272 is held at 255.
        auto* o = static_cast<unsigned char*>(out);
        const auto* i = static_cast<const unsigned char*>(in);
        for (size_t k = 0; k < samples; ++k)
            o[k] = static_cast<unsigned char>(std::clamp(int(o[k]) + int(i[k]) - 128, 0, 255));
    }
}

void MMX_Silence(void* out, unsigned long frames, int bits, int channels)
{
    std::memset(out, bits == 8 ? 128 : 0, size_t(frames) * frameBytes(bits, channels));
}

// ---- the clips of a column ----

unsigned long MMX_SoundTrackClips::FramesToSamples(long frames) const
{
    // Rounds down, unlike FrameStart: at 44100 Hz and 24 frames a second, 5 frames are 9187.5
    // output frames, giving 9187 here and 9188 there. The product is taken in 64 bits so long
    // columns do not overflow.
    if (frames <= 0)
        return 0;
    return static_cast<unsigned long>(uint64_t(frames) * m_rate / uint64_t(m_frameRate));
}

double MMX_SoundTrackClips::FrameStart(long frame) const
{
    return double(std::ceil(float(frame) * float(m_rate) / float(m_frameRate)));
}

unsigned long MMX_SoundTrackClips::OffsetAt(const Clip& clip, unsigned long s) const
{
    // A position before the clip's start yields just the skip. At 48000 Hz and 24 frames a second,
    // a clip with key 10 starts at 20000, so position 24000 is 4000 past its skip.
    const double into = double(s) - FrameStart(clip.key);
    return clip.skip + (into > 0.0 ? static_cast<unsigned long>(std::min(into, 4294967295.0)) : 0ul);
}

void MMX_SoundTrackClips::Build(const AS_SoundCol& column, unsigned long rate, int bits, int channels, int frameRate)
{
    m_clips.clear();
    // The rate and the frame rate must be set before the loop, because FramesToSamples reads them.
    // The frame rate is at least 1, since it is used as a divisor.
    m_rate = rate;
    m_frameRate = std::max(frameRate, 1);
    m_clips.reserve(column.size());
    for (const AS_SoundColElem& e : column) {
        Clip clip;
        clip.it = std::make_unique<MMX_SoundBufferDataIterator>(e.m_buffer, m_frameRate);
        clip.it->Begin(rate, bits, channels);
        clip.key = long(e.m_frameOffset) + long(e.m_startFrame);
        clip.length = std::max<long>(long(e.m_endFrame) - long(e.m_startFrame), 0);
        // A media sequence cut at its start plays from the cut and ends
        // with the sequence; other clips have no skip and end with their span.
        clip.skip = FramesToSamples(e.m_skip);
        // The limit includes the skip because playback begins at the skip. With 12 frames skipped
        // and a span of 24, at 48000 Hz and 24 frames a second, the skip is 24000 and the limit
        // 72000, leaving 48000 to hear.
        clip.it->SetLengthLimit(FramesToSamples(long(e.m_skip) + clip.length));
        m_clips.push_back(std::move(clip));
    }
}

// ---- the streamed mix ----

MMX_SoundTrackMix::MMX_SoundTrackMix(bool continuous, unsigned long rate, int bits, int channels, int frameRate)
    : m_continuous(continuous), m_rate(rate), m_bits(bits), m_channels(channels), m_frameRate(std::max(frameRate, 1))
{
}

MMX_SoundTrackMix::~MMX_SoundTrackMix() = default;

void MMX_SoundTrackMix::AddBuffers(const AS_SoundCol& column)
{
    // Resets the stop frame to the end of the merged column, so SetStopFrame has to be called
    // after the last AddBuffers.
    m_column.Merge(column);
    m_lastFrame = m_column.GetLastFrame();
    m_stopFrame = m_lastFrame;
}

unsigned long MMX_SoundTrackMix::GetSampleCount() const
{
    // Measures up to the column's last frame; an earlier stop frame does not shorten it.
    return static_cast<unsigned long>(uint64_t(std::max(m_lastFrame, 0l)) * m_rate / uint64_t(m_frameRate));
}

bool MMX_SoundTrackMix::Begin(unsigned long rate, int bits, int channels)
{
    m_currentFrame = 0;
    m_lastTriggered = -1;
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    m_position = 0;
    // The old indices go before the clips are rebuilt, as they may point past the end of the new
    // vector.
    m_active.clear();
    m_byKey.clear();
    m_clips.Build(m_column, rate, bits, channels, m_frameRate);
    for (size_t i = 0; i < m_clips.m_clips.size(); ++i)
        m_byKey.emplace(m_clips.m_clips[i].key, i);
    // Reserves one second of output up front; FillNextBuffer enlarges the buffer if a chunk needs
    // more.
    const size_t least = size_t(rate) * frameBytes(bits, channels);
    if (m_work.size() < least)
        m_work.resize(least);
    SeekToFrame(0);
    return true;
}

unsigned long MMX_SoundTrackMix::frameStart(long frame) const
{
    const float start = std::ceil(float(frame) * float(m_rate) / float(m_frameRate));
    // The range is tested before the cast because converting an out-of-range float to an integer
    // is undefined. The test uses 4294967296 since a float cannot hold 4294967295 exactly.
    return start > 0.0f ? (start >= 4294967296.0f ? 4294967295ul : static_cast<unsigned long>(start)) : 0ul;
}

void MMX_SoundTrackMix::activateCovering()
{
    for (size_t i = 0; i < m_clips.m_clips.size(); ++i) {
        MMX_SoundTrackClips::Clip& clip = m_clips.m_clips[i];
        // The lower bound is strict: a clip keyed on the current frame is left for FillNextBuffer
        // to start. Key 10 with length 5 matches frames 11 to 14.
        if (!(clip.key < m_currentFrame && m_currentFrame < clip.key + clip.length))
            continue;
        const unsigned long offset = m_clips.OffsetAt(clip, m_position);
        // A sound shorter than its span may already be over at this position, and is then not
        // activated.
        if (offset < clip.it->GetSampleCount()) {
            clip.it->Seek(offset);
            m_active.insert(i);
        }
    }
}

void MMX_SoundTrackMix::SeekToFrame(long frame)
{
    m_active.clear();
    // No frame counts as triggered after a jump, so the next fill starts the clips keyed on the
    // new frame. The position must be set before activateCovering, which derives the clip offsets
    // from it.
    m_lastTriggered = -1;
    m_currentFrame = frame;
    m_position = frameStart(frame);
    activateCovering();
}

void MMX_SoundTrackMix::Seek(unsigned long samples)
{
    m_active.clear();
    m_lastTriggered = -1;
    m_position = samples;
    // Rounds down to the frame containing the position: sample 5000 at 48000 Hz and 24 frames a
    // second is 2.5, so frame 2. The next fill then runs 1000 output frames to the start of frame
    // 3.
    m_currentFrame = m_rate ? long(std::floor(float(samples) * float(m_frameRate) / float(m_rate))) : 0;
    activateCovering();
}

// On entry frames is the capacity, on return the count produced. The buffer is filled in chunks
// that end at the next scene frame or at the end of the buffer, whichever comes first: with 2000
// output frames per scene frame, a capacity of 3000 is done as 2000 and 1000, and the next call
// resumes inside the second scene frame.
bool MMX_SoundTrackMix::FillNextBuffer(void* out, unsigned long& frames)
{
    if (m_currentFrame >= m_stopFrame || !out) {
        frames = 0;
        return false;
    }
    const unsigned long endSample =
        static_cast<unsigned long>(uint64_t(std::max(m_stopFrame, 0l)) * m_rate / uint64_t(m_frameRate));
    const unsigned long capacity = frames;
    const size_t fb = frameBytes(m_bits, m_channels);
    // The clips are added onto the buffer, so it has to hold silence first.
    MMX_Silence(out, capacity, m_bits, m_channels);
    frames = 0;
    unsigned long mixed = 0;
    auto* bytes = static_cast<unsigned char*>(out);
    while (m_position < endSample && frames < capacity && m_currentFrame < m_stopFrame) {
        // A scene frame can span several buffers; this test starts its clips once instead of
        // rewinding them on the next call.
        if (m_currentFrame != m_lastTriggered) {
            const auto [first, last] = m_byKey.equal_range(m_currentFrame);
            for (auto at = first; at != last; ++at) {
                MMX_SoundTrackClips::Clip& clip = m_clips.m_clips[at->second];
                clip.it->Seek(clip.skip);
                m_active.insert(at->second);
            }
            m_lastTriggered = m_currentFrame;
        }
        const double boundary = double(frameStart(m_currentFrame + 1));
        const double n = std::max(0.0, double(boundary) - double(m_position));
        const unsigned long room = capacity - frames;
        unsigned long chunk;
        // The frame advances only when its remainder fits. Otherwise it stays current and its rest
        // is left for the next call.
        if (n <= double(room)) {
            chunk = static_cast<unsigned long>(n);
            ++m_currentFrame;
        } else {
            chunk = room;
        }
        if (m_work.size() < size_t(chunk) * fb)
            m_work.resize(size_t(chunk) * fb);
        unsigned long largest = 0;
        for (auto at = m_active.begin(); at != m_active.end();) {
            unsigned long got = chunk;
            if (chunk > 0 && m_clips.m_clips[*at].it->FillNextBuffer(m_work.data(), got)) {
                MMX_MixInto(bytes + size_t(frames) * fb, m_work.data(), got, m_bits, m_channels);
                largest = std::max(largest, got);
                // With an empty chunk the iterators are not asked for data, so clips stay active;
                // only one that fails to deliver is dropped.
                ++at;
            } else if (chunk == 0) {
                ++at;
            } else {
                at = m_active.erase(at);
            }
        }
        mixed += largest;
        // Time advances by the whole chunk even when the clips delivered less, which keeps silent
        // gaps at their full length.
        m_position += chunk;
        frames += chunk;
    }
    // Without continuous output a wholly silent buffer returns false, yet frames and the position
    // have moved on, so false alone does not mean the end.
    if (frames > 0)
        return m_continuous || mixed > 0;
    m_currentFrame = m_stopFrame;
    return false;
}

bool MMX_SoundTrackMix::GetNextInterrestingFrame(long& frame)
{
    if (m_currentFrame >= m_stopFrame)
        return false;
    if (m_continuous)
        return m_currentFrame != 0;
    // A clip keyed on the current frame counts as next. Clips already sounding are not considered,
    // and frame is written only on this path.
    const auto next = m_byKey.lower_bound(m_currentFrame);
    if (next == m_byKey.end())
        return false;
    frame = next->first;
    return true;
}

// ---- the frame-triggered mix ----

MMX_FrameTrackMix::MMX_FrameTrackMix(unsigned long rate, int bits, int channels, int frameRate)
    : m_rate(rate), m_bits(bits), m_channels(channels), m_frameRate(std::max(frameRate, 1))
{
}

MMX_FrameTrackMix::~MMX_FrameTrackMix() = default;

void MMX_FrameTrackMix::AddBuffers(const AS_SoundCol& column)
{
    m_column.Merge(column);
    m_lastFrame = m_column.GetLastFrame();
}

unsigned long MMX_FrameTrackMix::GetSampleCount() const
{
    return static_cast<unsigned long>(uint64_t(std::max(m_lastFrame, 0l)) * m_rate / uint64_t(m_frameRate));
}

size_t MMX_FrameTrackMix::ActiveCount()
{
    // The filling thread may be erasing finished clips at this moment, so even reading the size
    // needs the lock.
    Locked lock(m_mutex);
    return m_active.size();
}

bool MMX_FrameTrackMix::Begin(unsigned long rate, int bits, int channels)
{
    Locked lock(m_mutex);
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    m_position = 0;
    m_active.clear();
    m_clips.Clear();
    // The largest value makes the first TriggerFrame look like a step back, which activates the
    // clips covering that frame and not just newly reached ones.
    m_lastTriggered = ~0ul;
    m_clips.Build(m_column, rate, bits, channels, m_frameRate);
    const size_t least = size_t(rate) * frameBytes(bits, channels);
    if (m_work.size() < least)
        m_work.resize(least);
    return true;
}

// Every clip covering frame, at its place for output position samples.
void MMX_FrameTrackMix::activateAt(unsigned long frame, unsigned long samples)
{
    for (size_t i = 0; i < m_clips.m_clips.size(); ++i) {
        MMX_SoundTrackClips::Clip& clip = m_clips.m_clips[i];
        // Takes no lock; its callers hold it. The key itself is included here, unlike in
        // activateCovering, because no later step would start those clips.
        if (!(clip.key <= long(frame) && long(frame) < clip.key + clip.length))
            continue;
        const unsigned long offset = m_clips.OffsetAt(clip, samples);
        if (offset < clip.it->GetSampleCount()) {
            clip.it->Seek(offset);
            m_active.insert(i);
        }
    }
}

void MMX_FrameTrackMix::TriggerFrame(unsigned long frame)
{
    // Clips are positioned only under the lock: the player's thread may be
    // reading any of them.
    Locked lock(m_mutex);
    const unsigned long s = frame > 0 ? static_cast<unsigned long>(
                                            std::min(m_clips.FrameStart(long(frame)), 4294967295.0))
                                      : 0;
    // Repeating the last frame matches neither branch, so the playing clips run on without being
    // repositioned.
    if (frame < m_lastTriggered) {
        m_active.clear();
        activateAt(frame, s);
    } else if (frame > m_lastTriggered) {
        for (auto at = m_active.begin(); at != m_active.end();) {
            const MMX_SoundTrackClips::Clip& clip = m_clips.m_clips[*at];
            if (clip.key + clip.length <= long(frame))
                at = m_active.erase(at);
            else
                ++at;
        }
        // Frames the timeline skipped still start their clips, at their
        // place now.
        for (size_t i = 0; i < m_clips.m_clips.size(); ++i) {
            MMX_SoundTrackClips::Clip& clip = m_clips.m_clips[i];
            // Joins clips with keys after the last frame up to this one. Going from 10 to 14 at
            // 48000 Hz and 24 frames a second, a clip keyed at 12 enters 4000 output frames past
            // its skip. One already active keeps its place.
            if (clip.key > long(m_lastTriggered) && clip.key <= long(frame) && !m_active.count(i)) {
                const unsigned long offset = m_clips.OffsetAt(clip, s);
                if (offset < clip.it->GetSampleCount()) {
                    clip.it->Seek(offset);
                    m_active.insert(i);
                }
            }
        }
    }
    m_lastTriggered = frame;
}

void MMX_FrameTrackMix::Seek(unsigned long samples)
{
    Locked lock(m_mutex);
    m_active.clear();
    m_position = samples;
    // The product needs 64 bits: 200,000,000 samples x 24 is beyond a 32-bit unsigned long.
    const unsigned long frame =
        m_rate ? static_cast<unsigned long>(uint64_t(samples) * uint64_t(m_frameRate) / m_rate) + 1 : 0;
    activateAt(frame, samples);
}

bool MMX_FrameTrackMix::FillNextBuffer(void* out, unsigned long& frames)
{
    if (!out) {
        frames = 0;
        return false;
    }
    const unsigned long capacity = frames;
    const size_t fb = frameBytes(m_bits, m_channels);
    MMX_Silence(out, capacity, m_bits, m_channels);
    {
        // The lock covers the work buffer, the active set and the iterators' reads, so
        // TriggerFrame cannot reposition a clip halfway through a mix.
        Locked lock(m_mutex);
        if (m_work.size() < size_t(capacity) * fb)
            m_work.resize(size_t(capacity) * fb);
        for (auto at = m_active.begin(); at != m_active.end();) {
            unsigned long got = capacity;
            // A clip may deliver less than the capacity; the rest of its stretch keeps the silence
            // or the other clips' sound.
            if (m_clips.m_clips[*at].it->FillNextBuffer(m_work.data(), got)) {
                MMX_MixInto(out, m_work.data(), got, m_bits, m_channels);
                ++at;
            } else {
                at = m_active.erase(at);
            }
        }
        m_position += capacity;
    }
    frames = capacity;
    return true;
}
