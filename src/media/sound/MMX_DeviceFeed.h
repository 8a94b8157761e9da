#pragma once
// The bookkeeping between a player's blocks and a sound output that pulls
// frames on its own thread: the output reads a steady stream (the queued
// blocks, silence between them), and a block counts as heard once the
// output's processed position has passed its last frame in that stream.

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
    // The blocks heard by the time processed frames have been played, in
    // their order, each once.
    std::vector<int> TakeHeard(uint64_t processed);

private:
    struct Pending {
        int block;
        std::vector<int16_t> samples;
        unsigned long handed = 0;
    };
    struct Sent {
        int block;
        uint64_t endFrame;
    };
    mutable std::mutex m_mutex;
    std::deque<Pending> m_pending;
    std::deque<Sent> m_sent;
    uint64_t m_streamFrames = 0;
    bool m_resetWanted = false;
};
