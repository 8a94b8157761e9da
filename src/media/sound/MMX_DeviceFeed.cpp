/*
 * Blocks wait in a pending queue until reads have copied them out, then move to a sent queue
 * stamped with their end position in the stream, and leave it once playback reaches that stamp.
 * Silence empties both queues and raises a flag that holds back reads and reports until Restarted
 * begins a new stream at frame 0. One mutex guards all of this state.
 */
#include "media/sound/MMX_DeviceFeed.h"

#include <algorithm>
#include <cstring>

void MMX_DeviceFeed::Queue(int block, const int16_t* samples, unsigned long frames)
{
    std::lock_guard lock(m_mutex);
    if (frames > 0)
        m_pending.push_back({block, std::vector<int16_t>(samples, samples + frames * 2)});
}

void MMX_DeviceFeed::Silence()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    m_sent.clear();
    m_resetWanted = true;
}

void MMX_DeviceFeed::Read(int16_t* data, uint64_t frames)
{
    std::lock_guard lock(m_mutex);
    uint64_t done = 0;
    while (done < frames && !m_resetWanted && !m_pending.empty()) {
        Pending& front = m_pending.front();
        const unsigned long total = static_cast<unsigned long>(front.samples.size() / 2);
        const uint64_t n = std::min<uint64_t>(total - front.handed, frames - done);
        std::memcpy(data + done * 2, front.samples.data() + front.handed * 2, n * 4);
        front.handed += static_cast<unsigned long>(n);
        done += n;
        m_streamFrames += n;
        if (front.handed == total) {
            // After 100 frames of silence, a 300-frame block is stamped 400: TakeHeard(399) keeps
            // it, TakeHeard(400) reports it.
            m_sent.push_back({front.block, m_streamFrames});
            m_pending.pop_front();
        }
    }
    std::memset(data + done * 2, 0, (frames - done) * 4);
    // Padding counts too, because the output's processed position includes it.
    m_streamFrames += frames - done;
}

bool MMX_DeviceFeed::ResetWanted() const
{
    std::lock_guard lock(m_mutex);
    return m_resetWanted;
}

void MMX_DeviceFeed::Restarted()
{
    std::lock_guard lock(m_mutex);
    m_sent.clear();
    m_streamFrames = 0;
    m_resetWanted = false;
}

std::vector<int> MMX_DeviceFeed::TakeHeard(uint64_t processed)
{
    std::vector<int> heard;
    std::lock_guard lock(m_mutex);
    if (m_resetWanted)
        return heard;
    while (!m_sent.empty() && m_sent.front().endFrame <= processed) {
        heard.push_back(m_sent.front().block);
        m_sent.pop_front();
    }
    return heard;
}
