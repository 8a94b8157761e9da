/*
 * Plays one sound iterator through a sink as two alternating blocks. PlayImpl fills and queues
 * both, then StreamingLoop waits for BlockFinished to free the watched block, moves the clock on
 * and refills it, until a block marked last has been heard or StopImpl sets state 2. While a
 * LoopFiller exists, the same stream is fed by FillForScrubbing instead of straight from the
 * iterator. Frame mode runs without the thread: PlayFrame reads a slice and FrameModeImpl queues
 * it. Neither mutex is recursive, so no call path may take the same one twice.
 */
#include "media/sound/MMX_SinkSoundPlayer.h"

#include "media/sound/MMX_AudioSink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kChannels = 2;

// Multiplies both samples of a frame by g in double precision, truncating.
void Scale(int16_t* frame, double g)
{
    // A gain of at most 1 keeps the product within 16 bits: 1001 at 0.5 gives 500, and -1001 gives
    // -500.
    g = std::clamp(g, 0.0, 1.0);
    frame[0] = static_cast<int16_t>(frame[0] * g);
    frame[1] = static_cast<int16_t>(frame[1] * g);
}

// Up to wanted frames: a decoder may deliver less than asked before its
// end, so only a short read at the end of the sound leaves a block short.
// An undecodable stretch ends the sound.
unsigned long FillFully(SE_SoundDataIteratorInterface* iterator, int16_t* out, unsigned long wanted)
{
    unsigned long done = 0;
    try {
        while (done < wanted) {
            unsigned long n = wanted - done;
            if (!iterator->FillNextBuffer(out + done * kChannels, n) || n == 0)
                break;
            // n comes back as the frames delivered; the min keeps done within wanted even if an
            // iterator reports more than it was asked for.
            done += std::min(n, wanted - done);
        }
    } catch (const std::exception&) {
    }
    // Also reached after an exception, with the frames read before it still counted.
    return done;
}

} // namespace

// ---- loop filler ----

unsigned long MMX_SinkSoundPlayer::LoopFiller::FillBuffer(int16_t* out, unsigned long n)
{
    if (m_position >= m_loopEnd)
        return 0;
    const unsigned long want = std::min(m_loopEnd - m_position, n);
    const unsigned long got = FillFully(m_iterator, out, want);
    // Frames the iterator cannot give become silence but still count, so a loop reaching past the
    // end of the sound keeps its length: with 1000 wanted and 300 read, 700 silent frames follow.
    std::memset(out + got * kChannels, 0, (want - got) * kChannels * sizeof(int16_t));

    const unsigned long p = m_position;
    // The gain rises by 1/400 a frame from the loop start: frame 0 is silent, frame 200 plays at
    // 0.5, frame 400 at full level.
    if (p < kFadeFrames) {
        const unsigned long k = std::min(kFadeFrames - p, want);
        for (unsigned long i = 0; i < k; ++i)
            Scale(out + i * kChannels, static_cast<double>(p + i) * 0.0025);
    } else {
        // Measured from the loop end as it stands now, so the fade moves along when Abort brings
        // the end nearer. 100 frames after fadeStart the gain is 0.75.
        const long long fadeStart = static_cast<long long>(m_loopEnd) - static_cast<long long>(kFadeFrames);
        for (unsigned long i = 0; i < want; ++i) {
            const long long q = static_cast<long long>(p + i);
            if (q >= fadeStart)
                Scale(out + i * kChannels, 1.0 - static_cast<double>(q - fadeStart) * 0.0025);
        }
    }
    m_position += want;
    m_delivered += want;
    return want;
}

void MMX_SinkSoundPlayer::LoopFiller::Abort()
{
    // One move is enough to schedule the end; the flag stays set until FillForScrubbing restarts
    // the loop.
    if (m_aborted)
        return;
    // With 5000 frames delivered and the position at 5000, a loop end of 20000 moves to 5400, just
    // long enough for the fade-out. The min keeps a loop that is about to end from being
    // lengthened.
    const unsigned long extra = m_delivered < 4411 ? 4410 : kFadeFrames;
    m_loopEnd = std::min(m_position + extra, m_loopEnd);
    m_aborted = true;
}

// ---- player ----

MMX_SinkSoundPlayer::MMX_SinkSoundPlayer(SE_SoundDataIteratorInterface* iterator, std::unique_ptr<MMX_AudioSink> sink)
    : m_iterator(iterator), m_rate(kSampleRate), m_sink(std::move(sink))
{
    try {
        m_iterator->Begin(kSampleRate, kBits, kChannels);
    } catch (...) {
        // The iterator stays the caller's when no player is made.
        (void)m_iterator.release();
        throw;
    }
    m_sink->SetFinished([this](int block, uint64_t endNs) { BlockFinished(block, endNs); });
}

MMX_SinkSoundPlayer::~MMX_SinkSoundPlayer()
{
    // StopImpl and not Stop, which does nothing while scrubbing. It ends the streaming thread
    // before the objects that thread uses are destroyed.
    StopImpl();
    if (m_frameMode)
        m_sink->Silence();
    // The sink goes first (its reports stop), then the iterator and filler.
    m_sink.reset();
}

void MMX_SinkSoundPlayer::Seek(float seconds)
{
    // IsStreaming takes the back-end lock, so it has to be asked before the player lock is taken;
    // the other way round would reverse the lock order.
    if (m_filler || IsStreaming())
        return;
    std::lock_guard lock(m_playerMutex);
    m_iterator->Seek(seconds);
    // CurrentSample counts from the start of a run, so GetCurrentPlayTime needs this offset to
    // give a time in the sound.
    m_startOffset = seconds;
}

void MMX_SinkSoundPlayer::Play()
{
    if (!m_filler)
        PlayImpl();
}

void MMX_SinkSoundPlayer::Stop()
{
    if (!m_filler)
        StopImpl();
}

bool MMX_SinkSoundPlayer::IsPlaying() const { return !m_filler && IsStreaming(); }

float MMX_SinkSoundPlayer::GetCurrentPlayTime() const
{
    if (!IsStreaming())
        return -1.0f;
    if (m_filler) {
        std::lock_guard lock(m_playerMutex);
        return static_cast<float>(m_scrubPosition) / static_cast<float>(m_rate);
    }
    return static_cast<float>(CurrentSample()) / static_cast<float>(m_rate) + m_startOffset;
}

// ---- scrubbing ----

void MMX_SinkSoundPlayer::StartScrubbing(float time, float duration)
{
    if (m_filler || IsStreaming())
        return;
    {
        // This scope must close before PlayImpl, which takes the back-end lock and then this one
        // again to fill the first blocks. A duration of 5 s is cut to 3 s, or 66150 frames.
        std::lock_guard lock(m_playerMutex);
        m_scrubLoop = SE_SoundDataIteratorInterface::SecondsToFrame(std::min(3.0f, duration), m_rate);
        m_scrubPosition = std::min(SE_SoundDataIteratorInterface::SecondsToFrame(time, m_rate),
                                   m_iterator->GetSampleCount());
        m_filler = std::make_unique<LoopFiller>(m_iterator.get(), m_scrubLoop);
        m_iterator->Seek(m_scrubPosition);
        m_scrubMoved = false;
    }
    PlayImpl();
}

void MMX_SinkSoundPlayer::DoScrubbing(float time)
{
    const unsigned long p = SE_SoundDataIteratorInterface::SecondsToFrame(time, m_rate);
    std::lock_guard lock(m_playerMutex);
    // Only notes the move; the seek happens in FillForScrubbing when the streaming thread next
    // refills a block.
    if (m_filler && p != m_scrubPosition) {
        m_scrubPosition = std::min(p, m_iterator->GetSampleCount());
        m_scrubMoved = true;
    }
}

void MMX_SinkSoundPlayer::StopScrubbing()
{
    // Must come before the player lock: StopImpl waits for the streaming thread, which may itself
    // need that lock to finish a fill. Afterwards nothing uses the filler.
    StopImpl();
    std::lock_guard lock(m_playerMutex);
    m_filler.reset();
}

void MMX_SinkSoundPlayer::FillNextPlayerBuffer(int16_t* out, unsigned long& frames)
{
    std::lock_guard lock(m_playerMutex);
    // While scrubbing, frames stays as asked because FillForScrubbing fills the whole block. No
    // block is then short, so the run lasts until it is stopped.
    if (m_filler) {
        FillForScrubbing(out, frames);
        return;
    }
    frames = FillFully(m_iterator.get(), out, frames);
}

void MMX_SinkSoundPlayer::FillForScrubbing(int16_t* out, unsigned long frames)
{
    if (m_scrubMoved) {
        m_filler->Abort();
        m_scrubMoved = false;
    }
    // A loop of no length would never fill: it sounds as silence.
    if (m_scrubLoop == 0) {
        std::memset(out, 0, frames * kChannels * sizeof(int16_t));
        return;
    }
    // A short fill means the loop end was reached, and the rest of the block starts the loop
    // again. With a loop of 10000 frames, the second block of 8192 takes 1808, seeks back and
    // takes 6384 more.
    while (frames > 0) {
        const unsigned long d = m_filler->FillBuffer(out, frames);
        if (d < frames) {
            m_iterator->Seek(m_scrubPosition);
            m_filler->m_position = 0;
            m_filler->m_loopEnd = m_scrubLoop;
            // m_delivered is cleared only after a move, so it adds up over repeats of the loop at
            // one position.
            if (m_filler->m_aborted) {
                m_filler->m_delivered = 0;
                m_filler->m_aborted = false;
            }
        }
        out += d * kChannels;
        frames -= d;
    }
}

// ---- streaming ----

bool MMX_SinkSoundPlayer::IsStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_state == 1;
}

// The caller holds the back-end lock; the player lock is taken inside.
bool MMX_SinkSoundPlayer::FillAndPlay(int i)
{
    Block& block = m_blocks[i];
    unsigned long frames = kBlockFrames;
    FillNextPlayerBuffer(block.samples.data(), frames);
    if (frames == 0)
        return false;
    block.frames = std::min(frames, kBlockFrames);
    block.busy = true;
    // A short block ends the sound. A sound of exactly 16384 frames fills both blocks without
    // marking either, and the end shows only when the next fill gives 0.
    block.last = block.frames < kBlockFrames;
    m_sink->Queue(i, block.samples.data(), block.frames);
    return true;
}

void MMX_SinkSoundPlayer::BlockFinished(int block, uint64_t endNs)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks[block].busy = false;
        m_blocks[block].endNs = endNs;
        // Frame mode has no thread waiting for a report; the cleared busy flag is enough for
        // FrameModeImpl.
        if (m_frameMode)
            return;
    }
    m_cond.notify_all();
}

void MMX_SinkSoundPlayer::PlayImpl()
{
    // The thread of a run that ended by itself has returned or is returning.
    {
        std::lock_guard lock(m_mutex);
        if (m_state != 0 || m_frameMode)
            return;
    }
    // A finished thread stays joinable, and assigning a new one over it would terminate the
    // program. The join comes before the lock because the thread may still be running its stopped
    // notice.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_base = 0;
    m_stamp = m_sink->NowNs();
    // With no first block the state stays 0: no thread starts and no stopped notice follows.
    if (!FillAndPlay(0))
        return;
    // Nothing for the second block: the first is the last one.
    if (!FillAndPlay(1))
        m_blocks[0].last = true;
    // Set under the lock StreamingLoop needs, so the new thread finds state 1.
    m_state = 1;
    m_thread = std::thread([this] { StreamingLoop(); });
}

void MMX_SinkSoundPlayer::StreamingLoop()
{
    std::unique_lock lock(m_mutex);
    // The blocks are heard in turn, 0, 1, 0, 1, so only the one due to end next is watched.
    int watch = 0;
    while (m_state == 1) {
        Block& block = m_blocks[watch];
        if (!block.busy) {
            // Heard: the clock now counts from its end.
            m_base += kBlockFrames;
            m_stamp = block.endNs;
            if (block.last)
                break;
            if (!FillAndPlay(watch)) {
                // The sound ran out on a block boundary: the other block,
                // when still queued, is the last one.
                Block& other = m_blocks[1 - watch];
                if (!other.busy)
                    break;
                other.last = true;
            }
            watch = 1 - watch;
            continue;
        }
        // Woken by a block report or a stop; the loop tests the state and busy again, so a
        // spurious wake changes nothing.
        m_cond.wait(lock);
    }
    // Setting the state to 0 is what StopImpl waits for. The notice runs with the lock released,
    // for a normal end and a requested stop alike.
    const int state = m_state;
    m_state = 0;
    lock.unlock();
    m_cond.notify_all();
    if ((state == 1 || state == 2) && m_stoppedNotice)
        m_stoppedNotice();
}

void MMX_SinkSoundPlayer::StopImpl()
{
    {
        std::unique_lock lock(m_mutex);
        if (m_state != 0) {
            m_state = 2;
            // The streaming thread needs the lock to see state 2 and set it to 0.
            lock.unlock();
            m_cond.notify_all();
            m_sink->Silence();
            lock.lock();
            m_cond.wait(lock, [this] { return m_state == 0; });
            m_blocks[0].busy = m_blocks[1].busy = false;
        }
    }
    // Also needed when the state was already 0, as a run that ended by itself leaves its thread to
    // be joined.
    if (m_thread.joinable()) {
        // Never on its own thread (the owner gets the end notice elsewhere),
        // but a detach there beats a deadlock.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

unsigned long MMX_SinkSoundPlayer::CurrentSample() const
{
    std::lock_guard lock(m_mutex);
    if (m_state != 1)
        return 0;
    const uint64_t now = m_sink->NowNs();
    // 2205 / 10^8 is 22050 frames per 10^9 ns in whole numbers. With m_base 8192 and 100 ms
    // elapsed the result is 8192 + 2205 = 10397. A stamp later than now counts as no time elapsed.
    const uint64_t elapsed = now > m_stamp ? now - m_stamp : 0;
    return m_base + static_cast<unsigned long>(elapsed * 2205ull / 100000000ull);
}

// ---- frame mode ----

void MMX_SinkSoundPlayer::StartFrameMode()
{
    {
        std::lock_guard lock(m_playerMutex);
        // Makes the first PlayFrame seek, whatever frame it asks for.
        m_lastFrame = INT_MIN;
    }
    std::lock_guard lock(m_mutex);
    if (m_state != 0)
        return;
    m_frameMode = true;
    m_lastBackFrame = -1;
    for (Block& block : m_blocks)
        block.busy = block.last = false;
}

void MMX_SinkSoundPlayer::StopFrameMode()
{
    // Silence is called only if the mode was on, so a stray call does not cut off a streaming run.
    bool wasOn = false;
    {
        std::lock_guard lock(m_mutex);
        wasOn = m_frameMode;
        m_frameMode = false;
    }
    if (wasOn)
        m_sink->Silence();
}

bool MMX_SinkSoundPlayer::PlayFrame(int frame, float frameRate)
{
    // Written this way round, the test also rejects NaN.
    if (!(frameRate > 0))
        return false;
    unsigned long got = 0;
    {
        std::lock_guard lock(m_playerMutex);
        // Consecutive frames read on from where the iterator stands. At 25 frames a second each
        // slice is 882 samples per channel; frame 15 after frame 12 seeks to 0.6 s.
        if (frame != m_lastFrame + 1)
            m_iterator->Seek(static_cast<float>(frame) / frameRate);
        m_lastFrame = frame;
        const unsigned long n = SE_SoundDataIteratorInterface::SecondsToFrame(1.0f / frameRate, m_rate);
        if (m_frameBuffer.size() < n * kChannels)
            m_frameBuffer.assign(n * kChannels, 0);
        got = FillFully(m_iterator.get(), m_frameBuffer.data(), n);
    }
    if (got == 0)
        return false;
    // Called after the player lock is released, since it takes the back-end lock.
    FrameModeImpl(frame, m_frameBuffer.data(), got);
    return true;
}

void MMX_SinkSoundPlayer::FrameModeImpl(int frame, const int16_t* samples, unsigned long frames)
{
    std::lock_guard lock(m_mutex);
    if (!m_frameMode)
        return;
    // With both blocks still queued, or after a jump in frame numbers, the queued sound is dropped
    // so that the new slice is heard at once.
    int pick = !m_blocks[0].busy ? 0 : !m_blocks[1].busy ? 1 : -1;
    if (pick < 0 || static_cast<long long>(frame) != static_cast<long long>(m_lastBackFrame) + 1) {
        m_sink->Silence();
        m_blocks[0].busy = m_blocks[1].busy = false;
        pick = 0;
    }
    m_lastBackFrame = frame;
    // A slice longer than a block is cut: at 2 frames a second, 11025 becomes 8192.
    const unsigned long n = std::min(frames, kBlockFrames);
    if (n == 0)
        return;
    Block& block = m_blocks[pick];
    std::memcpy(block.samples.data(), samples, n * kChannels * sizeof(int16_t));
    block.frames = n;
    block.busy = true;
    m_sink->Queue(pick, block.samples.data(), n);
}
