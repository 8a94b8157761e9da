#pragma once
// The bookkeeping between a player's blocks and a sound output that pulls
// frames on its own thread: the output reads a steady stream (the queued
// blocks, silence between them), and a block counts as heard once the
// output's processed position has passed its last frame in that stream.
// Its clock counts the frames of blocks heard: it stands still while the
// output plays silence (before the first block reaches the speaker, or when
// the blocks come late), so the play time is what has been heard.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class MMX_DeviceFeed {
public:
    // Copies the frames (16-bit stereo).
    void Queue(int block, const int16_t* samples, unsigned long frames);
    // Drops every block, queued or handed over, without a report; the output
    // is to be reset, and reads give silence until it has been (Restarted).
    void Silence();

    // The output's read: exactly frames frames into data, silence where no
    // block waits.
    void Read(int16_t* data, uint64_t frames);
    // Whether a reset is wanted; Restarted once the output was reset and
    // started again (its processed position back at 0).
    bool ResetWanted() const;
    void Restarted();
    struct Heard {
        int block;
        uint64_t audible; // the clock when its last frame was heard
        bool operator==(const Heard& o) const { return block == o.block && audible == o.audible; }
    };
    // The output has played processed frames of the stream: the blocks heard
    // by then, in their order, each once.
    std::vector<Heard> TakeHeard(uint64_t processed);
    // Frames of blocks heard up to the last processed position given; never
    // goes back.
    uint64_t AudibleFrames() const;

private:
    struct Pending {
        int block;
        std::vector<int16_t> samples;
        unsigned long handed = 0;
        uint64_t startFrame = 0; // in the stream, once its first frame was handed
    };
    struct Sent {
        int block;
        uint64_t startFrame;
        uint64_t endFrame;
    };
    uint64_t audibleLocked() const;
    mutable std::mutex m_mutex;
    std::deque<Pending> m_pending;
    std::deque<Sent> m_sent;
    uint64_t m_streamFrames = 0;
    uint64_t m_processed = 0;
    uint64_t m_heardAudible = 0; // frames of blocks reported or dropped
    bool m_resetWanted = false;
};
