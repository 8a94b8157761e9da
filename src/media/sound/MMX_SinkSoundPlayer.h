#pragma once
// The player of one data iterator through a sink (MMX_AudioSink.h), at
// 22050 Hz, 16-bit stereo. Three ways of playing:
// - streaming from a start time to the end, a thread of each run keeping two
//   blocks of 8192 frames queued and refilling each once it has been heard;
// - scrubbing: a loop of up to 3 s from the scrub position, faded in and
//   out over 400 frames, that follows the position as it moves;
// - frame mode: one frame's slice of sound per frame shown, no thread.
//
// Locks: the back-end lock guards the run state, the blocks and the clock;
// the player lock guards the iterator and the scrub fields. The streaming
// thread takes the player lock while holding the back-end lock, never the
// other way. Every public call is made on the GUI thread; the player is
// destroyed there too, never on its streaming thread.

#include "document/sound/MMX_SoundTrack.h"

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MMX_AudioSink;

class MMX_SinkSoundPlayer : public MMX_SoundPlayer {
public:
    static constexpr unsigned long kBlockFrames = 8192;
    static constexpr unsigned long kFadeFrames = 400;

    // Takes the iterator (begun at the player format here) and the sink;
    // when Begin throws, the iterator stays the caller's.
    MMX_SinkSoundPlayer(SE_SoundDataIteratorInterface* iterator, std::unique_ptr<MMX_AudioSink> sink);
    ~MMX_SinkSoundPlayer() override;

    // Ignored while streaming or scrubbing.
    void Seek(float seconds) override;
    // Play and Stop are ignored while scrubbing.
    void Play() override;
    void Stop() override;
    bool IsPlaying() const override;
    // -1 when not streaming; the scrub position while scrubbing; else the
    // time heard (the sink's clock between block reports) from the seek time.
    float GetCurrentPlayTime() const override;

    void StartScrubbing(float time, float duration) override;
    void DoScrubbing(float time) override;
    void StopScrubbing() override;

    // Only entered while idle.
    void StartFrameMode() override;
    void StopFrameMode() override;
    void DoFrameMode(int frame, float frameRate) override { PlayFrame(frame, frameRate); }
    // False when the iterator had nothing for the frame.
    bool PlayFrame(int frame, float frameRate);

    // Called on the streaming thread once a run has ended (its thread is
    // then about to return): the owner must carry it to its own thread.
    void SetStoppedNotice(std::function<void()> notice) { m_stoppedNotice = std::move(notice); }

    // The scrub loop: plays the iterator from where it stands up to the loop
    // end, fading in at its start and out before its end.
    class LoopFiller {
    public:
        LoopFiller(SE_SoundDataIteratorInterface* iterator, unsigned long loopEnd)
            : m_iterator(iterator), m_loopEnd(loopEnd)
        {
        }
        // Always n frames unless the loop end is reached (then fewer).
        unsigned long FillBuffer(int16_t* out, unsigned long n);
        // The position moved: end the loop soon, but let each position sound
        // 4410 frames (0.2 s) first.
        void Abort();

        SE_SoundDataIteratorInterface* m_iterator;
        unsigned long m_loopEnd;
        unsigned long m_position = 0;
        unsigned long m_delivered = 0;
        bool m_aborted = false;
    };

private:
    struct Block {
        std::vector<int16_t> samples = std::vector<int16_t>(kBlockFrames * 2);
        unsigned long frames = 0;
        bool busy = false;
        bool last = false;
        uint64_t endNs = 0;
    };

    void FillNextPlayerBuffer(int16_t* out, unsigned long& frames);
    void FillForScrubbing(int16_t* out, unsigned long frames);
    bool FillAndPlay(int block);
    void BlockFinished(int block, uint64_t endNs);
    void StreamingLoop();
    void PlayImpl();
    void StopImpl();
    bool IsStreaming() const;
    unsigned long CurrentSample() const;
    void FrameModeImpl(int frame, const int16_t* samples, unsigned long frames);

    std::unique_ptr<SE_SoundDataIteratorInterface> m_iterator;
    unsigned long m_rate;
    float m_startOffset = 0;

    mutable std::mutex m_playerMutex;
    std::unique_ptr<LoopFiller> m_filler;
    unsigned long m_scrubPosition = 0;
    unsigned long m_scrubLoop = 0;
    bool m_scrubMoved = false;
    std::vector<int16_t> m_frameBuffer;
    long long m_lastFrame = INT_MIN;

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    Block m_blocks[2];
    uint64_t m_stamp = 0;
    unsigned long m_base = 0;
    int m_lastBackFrame = -1;
    bool m_frameMode = false;
    int m_state = 0; // 0 idle, 1 streaming, 2 stop requested
    std::thread m_thread;
    std::function<void()> m_stoppedNotice;

    // Last: destroyed first, so that no report reaches a half-destroyed player.
    std::unique_ptr<MMX_AudioSink> m_sink;
};
