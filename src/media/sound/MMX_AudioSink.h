#pragma once
// Where a player's blocks of 22050 Hz 16-bit stereo sound go. A sink plays
// the blocks queued to it one after the other and reports each block once,
// after it has been heard (not merely handed over), with the time on its
// own clock at which its last frame was heard. Silence drops every queued
// block without a report.
//
// The report comes on any thread, never while the sink holds a lock of its
// own: the player queues blocks while holding its lock and takes that lock
// in the report.

#include <cstdint>
#include <functional>
#include <memory>

class MMX_AudioSink {
public:
    using Finished = std::function<void(int block, uint64_t endNs)>;
    static constexpr unsigned long kRate = 22050;

    virtual ~MMX_AudioSink();
    // Set once, before the first block.
    void SetFinished(Finished finished) { m_finished = std::move(finished); }
    // Copies the frames; the block number comes back in the report.
    virtual void Queue(int block, const int16_t* samples, unsigned long frames) = 0;
    virtual void Silence() = 0;
    // A monotonic clock in nanoseconds.
    virtual uint64_t NowNs() const = 0;

    // The sound output when there is one, else a silent sink; a maker set
    // by the tests comes first, and VZ_SOUND_RECORD (a file every block
    // heard is appended to) makes it the silent sink.
    static std::unique_ptr<MMX_AudioSink> Create();
    static std::function<std::unique_ptr<MMX_AudioSink>()> s_maker;

    static uint64_t SteadyNowNs();
    // Nanoseconds of frames at 22050 Hz.
    static uint64_t FramesToNs(uint64_t frames) { return frames * 1000000000ull / kRate; }

protected:
    void Report(int block, uint64_t endNs)
    {
        if (m_finished)
            m_finished(block, endNs);
    }

private:
    Finished m_finished;
};

// Consumes the blocks in real time on the steady clock and throws the
// samples away: every path of a player runs without a sound device.
class MMX_SilentSink : public MMX_AudioSink {
public:
    MMX_SilentSink();
    ~MMX_SilentSink() override;
    void Queue(int block, const int16_t* samples, unsigned long frames) override;
    void Silence() override;
    uint64_t NowNs() const override { return SteadyNowNs(); }

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The default sound output, a QAudioSink pulling the queued blocks on a
// thread of its own (MMX_DeviceFeed); null when the system has no output
// device or it does not open.
std::unique_ptr<MMX_AudioSink> MMX_CreateDeviceSink();
