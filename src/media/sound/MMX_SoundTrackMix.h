#pragma once
// The mixes of a sound column (AS_SoundCol): every clip starts at its key
// (frame offset + start frame, a scene frame) and plays as placed
// (MMX_SoundBufferDataIterator). A media sequence's clip cut at its start
// (the element's skip) plays from the cut and stops where the element ends.
//
// MMX_SoundTrackMix streams the column from a frame on: playback of a scene
// or an element, movie and SWF export. MMX_FrameTrackMix follows the frames
// the timeline reaches while a player's thread pulls sound from it.
//
// 16-bit output is added with saturation; 8-bit output around 128. Clips
// are mixed in column order, so saturated sums do not depend on addresses.

#include "core/platform/PL_Mutex.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <map>
#include <memory>
#include <set>
#include <vector>


// The clips of a column at an output format and frame rate.
class MMX_SoundTrackClips {
public:
    struct Clip {
        std::unique_ptr<MMX_SoundBufferDataIterator> it;
        long key = 0;              // scene frame where it starts
        long length = 0;           // frames it covers from its key
        unsigned long skip = 0;    // output frames cut from its start
    };

    // Frames to output frames: frames x rate / frame rate.
    unsigned long FramesToSamples(long frames) const;
    // The output frame where a scene frame begins: ceil(frame x rate / frame
    // rate) in single precision, the boundary the streamed mix advances its
    // frames on, so a clip sought into resumes on the sample it would have
    // reached playing from its start.
    double FrameStart(long frame) const;
    // The clip's own output frame for output position s (its skip before it).
    unsigned long OffsetAt(const Clip& clip, unsigned long s) const;
    // A clip iterator per element, begun at the format (the clip iterator's
    // "nil pointer" passes).
    void Build(const AS_SoundCol& column, unsigned long rate, int bits, int channels, int frameRate);
    void Clear() { m_clips.clear(); }

    std::vector<Clip> m_clips; // column order
    unsigned long m_rate = 0;
    int m_frameRate = 1;
};

// Adds frames of 16-bit (saturated) or 8-bit samples into out.
void MMX_MixInto(void* out, const void* in, unsigned long frames, int bits, int channels);
// Silence for frames.
void MMX_Silence(void* out, unsigned long frames, int bits, int channels);

class MMX_SoundTrackMix : public MMX_SoundTrackDataIterator {
public:
    using SE_SoundDataIteratorInterface::Seek;

    // continuous false: silent stretches report no data (SWF export skips them).
    MMX_SoundTrackMix(bool continuous, unsigned long rate, int bits, int channels, int frameRate);
    ~MMX_SoundTrackMix() override;

    void AddBuffers(const AS_SoundCol& column) override;
    void SetStopFrame(long frame) override { m_stopFrame = frame; }
    void SeekToFrame(long frame) override;
    bool GetNextInterrestingFrame(long& frame) override;

    bool Begin(unsigned long rate, int bits, int channels) override;
    void Seek(unsigned long samples) override;
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    unsigned long GetSampleCount() const override;
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return m_bits; }
    unsigned long GetPosition() const override { return m_position; }

    long GetCurrentFrame() const { return m_currentFrame; }
    size_t ActiveCount() const { return m_active.size(); }

private:
    // Starts every clip that covers the current frame (not those starting on it).
    void activateCovering();
    // The output frame where frame begins (saturated, 0 for negative frames).
    unsigned long frameStart(long frame) const;

    bool m_continuous;
    unsigned long m_rate;
    int m_bits;
    int m_channels;
    int m_frameRate;
    AS_SoundCol m_column;
    MMX_SoundTrackClips m_clips;
    std::multimap<long, size_t> m_byKey; // key -> clip index
    std::set<size_t> m_active;
    long m_currentFrame = 0;
    long m_lastTriggered = -1;
    long m_lastFrame = 0;
    long m_stopFrame = 0;
    unsigned long m_position = 0;
    std::vector<unsigned char> m_work;
};

class MMX_FrameTrackMix : public MMX_FrameTrackDataIterator {
public:
    using SE_SoundDataIteratorInterface::Seek;

    MMX_FrameTrackMix(unsigned long rate, int bits, int channels, int frameRate);
    ~MMX_FrameTrackMix() override;

    void AddBuffers(const AS_SoundCol& column) override;
    // GUI thread: the timeline reached frame. Back (or the first call):
    // every clip covering it restarts at its place there. Forward: ended
    // clips leave, clips starting after the last triggered frame up to this
    // one join (at their place, when frames were skipped).
    void TriggerFrame(unsigned long frame) override;

    bool Begin(unsigned long rate, int bits, int channels) override;
    void Seek(unsigned long samples) override;
    // The player's thread: always the whole buffer, silent where no clip
    // plays; the timeline stops the player.
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    unsigned long GetSampleCount() const override;
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return m_bits; }
    unsigned long GetPosition() const override { return m_position; }

    size_t ActiveCount();

private:
    void activateAt(unsigned long frame, unsigned long samples);

    unsigned long m_rate;
    int m_bits;
    int m_channels;
    int m_frameRate;
    AS_SoundCol m_column;
    MMX_SoundTrackClips m_clips;
    std::set<size_t> m_active; // under m_mutex
    unsigned long m_lastTriggered = ~0ul;
    long m_lastFrame = 0;
    unsigned long m_position = 0;
    std::vector<unsigned char> m_work;
    PL_Mutex m_mutex;
};
