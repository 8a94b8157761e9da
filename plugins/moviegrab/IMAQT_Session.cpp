/*
 * Keeps the newest frame of one live-video input and serves previews and captures from it. A
 * reader thread takes frames from the input, holds them back until they are due and swaps them
 * into m_newestFrame. Synchronous requests convert that frame on the caller's thread, while queued
 * requests and the repeating preview are answered through the socket by a background thread.
 * m_frameLock guards the frame, its rate, the queues and the preview request; m_wakeLock and
 * m_readerLock serve to wake and stop the two threads. The reader must be stopped before the input
 * is replaced or released.
 */
#include "IMAQT_Session.h"

#include "IMAQT_Input.h"

#include <cmath>
#include <string>

namespace {

// supportedPixelFormats() returns a bare pointer without a count, so the end marker has to stay
// last.
constexpr unsigned long long kPixelFormats[] = {IMA_PIXELFORMAT_FRAME_OBJECT, IMA_PIXELFORMAT_BGRX32,
                                                IMA_PIXELFORMAT_BGRA32,       IMA_PIXELFORMAT_XRGB32,
                                                IMA_PIXELFORMAT_ARGB32,       IMA_PIXELFORMAT_END};

// Ten tries of 100 ms: a caller waits about one second for the first frame at most.
constexpr int kFrameWaitTries = 10;
constexpr auto kFrameWaitStep = std::chrono::milliseconds(100);
constexpr auto kNoFrameRetry = std::chrono::milliseconds(100);
// A paced frame more than this far from its due time restarts the pacing.
constexpr auto kPacingSlack = std::chrono::seconds(1);

} // namespace

IMAQT_Session::IMAQT_Session(IMA_DeviceSocket* socket, IMAQT_Source source, std::unique_ptr<IMAQT_Input> input)
    : m_socket(socket), m_source(std::move(source)), m_input(std::move(input))
{
    // Threads start in the body, once the members they use have been initialised. Without an input
    // no reader starts.
    startReader();
    m_thread = std::thread(&IMAQT_Session::backgroundThread, this);
}

IMAQT_Session::~IMAQT_Session()
{
    // close() ends the background loop but does not join its thread, so the join below is needed
    // even when the session was closed earlier.
    if (!m_closed)
        close(nullptr);
    m_closed = true;
    signal();
    if (m_thread.joinable())
        m_thread.join();
}

// ---- Frames ---------------------------------------------------------------

double IMAQT_Session::FrameRate(long long timeValue, long long timeScale)
{
    // One frame lasting 1001/30000 s gives about 29.97. An unknown duration arrives as 0 and 0,
    // and the result is 0, meaning no known rate.
    if (timeScale == 0)
        timeScale = 1;
    if (timeValue <= 0 || timeScale < 0)
        return 0;
    return 1.0 / (double(timeValue) / double(timeScale));
}

void IMAQT_Session::onNewVideoFrame(const AVFrame* frame, long long timeValue, long long timeScale)
{
    IMAQT_FramePtr incoming = IMAQT_FrameRef(frame);
    if (!incoming)
        return;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        // The rate is taken from the first frame only. m_newestFrame is not cleared afterwards, so
        // the rate also stays the same when showProperties() reopens the device.
        if (!m_newestFrame)
            m_frameRate = FrameRate(timeValue, timeScale);
        m_newestFrame.swap(incoming);
    }
    // The replaced frame is released outside the lock.
}

bool IMAQT_Session::waitForFirstFrame() const
{
    for (int i = 0; i < kFrameWaitTries; ++i) {
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            if (m_newestFrame)
                return true;
        }
        // Sleeps without the lock, or the reader could not store the frame that is being waited
        // for.
        std::this_thread::sleep_for(kFrameWaitStep);
    }
    return false;
}

double IMAQT_Session::frameRate() const
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    return m_frameRate;
}

double IMAQT_Session::previewFrequency() const
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    return m_previewFrequency;
}

// ---- Properties -----------------------------------------------------------

bool IMAQT_Session::queryPropertyList(IMA_Parameters* out) const
{
    if (!out)
        return false;
    // These names have to match the branches of queryProperties(): a name listed here without a
    // branch there would get no answer and no error.
    for (const char* name :
         {IMA_KEY_MAX_WIDTH_PX, IMA_KEY_MAX_HEIGHT_PX, IMA_KEY_MAX_DEPTH, IMA_KEY_MAX_FPS, IMA_KEY_HAS_PROPERTIES_DIALOG})
        out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    return true;
}

bool IMAQT_Session::queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const
{
    // Missing arguments and unknown names are not errors; the result is true either way.
    if (!in || !out)
        return true;
    // The first frame property of the call waits for a frame and keeps it for
    // the rest of the call; with none yet, the next one waits again.
    IMAQT_FramePtr frame;
    double rate = 0;
    // Width, height and rate of one call come from the same frame. If no frame arrives, asking for
    // all three takes about three seconds, as each one waits anew, and none of them is set.
    auto haveFrame = [&]() {
        if (!frame && waitForFirstFrame()) {
            std::lock_guard<std::mutex> guard(m_frameLock);
            frame = IMAQT_FrameRef(m_newestFrame.get());
            rate = m_frameRate;
        }
        return bool(frame);
    };
    const unsigned count = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned i = 0; i < count; ++i) {
        const char* asked = in->getString(IMA_KEY_PROPERTIES, i);
        if (!asked)
            continue;
        // As a std::string the name is compared by content; comparing the bare pointers would not
        // do that.
        const std::string name = asked;
        if (name == IMA_KEY_MAX_DEPTH) {
            // Depth and the dialog flag are constants, answered without waiting for a frame.
            out->setUInteger(IMA_KEY_MAX_DEPTH, 32, 0);
        } else if (name == IMA_KEY_HAS_PROPERTIES_DIALOG) {
            out->setUInteger(IMA_KEY_HAS_PROPERTIES_DIALOG, 0, 0);
        } else if (name == IMA_KEY_MAX_WIDTH_PX) {
            if (haveFrame())
                out->setDouble(IMA_KEY_MAX_WIDTH_PX, double(frame->width), 0);
        } else if (name == IMA_KEY_MAX_HEIGHT_PX) {
            if (haveFrame())
                out->setDouble(IMA_KEY_MAX_HEIGHT_PX, double(frame->height), 0);
        } else if (name == IMA_KEY_MAX_FPS) {
            if (haveFrame())
                out->setDouble(IMA_KEY_MAX_FPS, rate, 0);
        }
    }
    return true;
}

void IMAQT_Session::changeProperties(IMA_Parameters const*, IMA_Parameters*) {}

unsigned long long const* IMAQT_Session::supportedPixelFormats() const { return kPixelFormats; }

// ---- Previews and captures ------------------------------------------------

void IMAQT_Session::preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels)
{
    // An asynchronous request is only queued here: the call returns before the buffer is filled,
    // and captureAsync() later reports the result through the socket.
    if (in && in->getUInteger(IMA_KEY_ASYNC, 0) == 1) {
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            m_previewQueue.push_back({std::unique_ptr<IMA_Parameters>(in->clone(false)), IMA_PixelDataPtr(pixels)});
        }
        // Called after m_frameLock is released, because the background thread takes m_wakeLock
        // first and m_frameLock second; the opposite order here could deadlock.
        signal();
        if (out)
            out->setUInteger(IMA_KEY_ASYNC, 1, 0);
        return;
    }
    // A preview never waits: without a frame the buffer stays as it is.
    IMAQT_FramePtr frame;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        // The reference is taken under the lock so that the reader cannot swap the frame away
        // meanwhile; the slow conversion then runs without the lock.
        frame = IMAQT_FrameRef(m_newestFrame.get());
    }
    if (frame)
        m_syncConverter.process(frame.get(), pixels);
}

void IMAQT_Session::capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels)
{
    if (in && in->getUInteger(IMA_KEY_ASYNC, 0) == 1) {
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            m_captureQueue.push_back({std::unique_ptr<IMA_Parameters>(in->clone(false)), IMA_PixelDataPtr(pixels)});
        }
        signal();
        if (out)
            out->setUInteger(IMA_KEY_ASYNC, 1, 0);
        return;
    }
    // Unlike a preview, a capture waits for the first frame. The result is ignored because
    // m_newestFrame is looked at again below; if it is still empty, the buffer stays as it is.
    waitForFirstFrame();
    IMAQT_FramePtr frame;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        frame = IMAQT_FrameRef(m_newestFrame.get());
    }
    if (frame)
        m_syncConverter.process(frame.get(), pixels);
}

// Nothing is cancelled: a queued capture stays in its queue.
bool IMAQT_Session::cancelCapture(IMA_Parameters const*, IMA_Parameters*) { return false; }

// Runs on the background thread. False means only that no frame exists yet and the request should
// be tried again.
bool IMAQT_Session::captureAsync(IMA_PixelData* pixels, int type)
{
    IMAQT_FramePtr frame;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        frame = IMAQT_FrameRef(m_newestFrame.get());
    }
    if (!frame)
        return false;
    // With nobody to report to, the request counts as answered; false would make drainQueues() put
    // it back again and again.
    if (!m_socket)
        return true;
    std::unique_ptr<IMA_Parameters> result(m_socket->createParameters());
    // A converter serves one thread at a time, so this thread has its own, apart from the one used
    // by synchronous calls.
    m_backgroundConverter.process(frame.get(), pixels);
    // Let go before the socket call, so the frame's memory is not held for as long as the receiver
    // takes.
    frame.reset();
    if (result) {
        result->setInteger(IMA_KEY_TYPE, type, 0);
        m_socket->sessionCapture(this, result.get(), pixels, false);
    }
    return true;
}

// ---- Previewing ------------------------------------------------------------

double IMAQT_Session::PreviewFrequency(double asked)
{
    // NaN needs its own test: it fails both comparisons below and would be returned unchanged.
    // Otherwise 0 gives 8, 0.5 and -3 give 1, and 60 gives 30. The result is never 0, which in
    // m_previewFrequency means that previewing is off.
    if (asked == 0 || std::isnan(asked))
        return 8;
    if (asked < 1)
        return 1;
    return asked > 30 ? 30 : asked;
}

long long IMAQT_Session::PreviewPeriodNs(double frequency)
{
    // While previewing is off the background thread still wakes every 100 ms, which is also when
    // requests left waiting for a first frame are tried again.
    if (frequency == 0)
        return 100'000'000;
    // 8 a second gives 125,000,000 ns; 30 gives 33,333,333, the fraction being cut off.
    return static_cast<long long>(1'000'000'000.0 / frequency);
}

void IMAQT_Session::signal()
{
    // The background thread holds this lock from testing m_closed until it waits, so a
    // notification cannot fall between the two and be lost.
    std::lock_guard<std::mutex> wake(m_wakeLock);
    m_wake.notify_all();
}

void IMAQT_Session::startPreviewing(IMA_Parameters const* in, IMA_Parameters*, IMA_PixelData* pixels)
{
    const double frequency = PreviewFrequency(in ? in->getDouble(IMA_KEY_FREQUENCE, 0) : 0);
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        // Frequency and request change under one lock. A second start replaces the first request;
        // previews do not add up.
        m_previewFrequency = frequency;
        m_previewRequest._parameters.reset(in ? in->clone(false) : nullptr);
        m_previewRequest._pixelData = pixels;
    }
    signal();
}

void IMAQT_Session::stopPreviewing(IMA_Parameters const*, IMA_Parameters*)
{
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        // Does not wait for the background thread, so a preview already under way may still be
        // delivered.
        m_previewFrequency = 0;
    }
    signal();
}

// ---- The background thread ----------------------------------------------

void IMAQT_Session::drainQueues()
{
    for (;;) {
        IMAQT_QueuedCapture entry;
        int type;
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            // Captures go before previews. The choice is made anew for each entry, so a capture
            // that arrives while previews are being answered is next.
            if (!m_captureQueue.empty()) {
                entry = std::move(m_captureQueue.front());
                m_captureQueue.pop_front();
                type = IMA_CAPTURE_TYPE_CAPTURE;
            } else if (!m_previewQueue.empty()) {
                entry = std::move(m_previewQueue.front());
                m_previewQueue.pop_front();
                type = IMA_CAPTURE_TYPE_PREVIEW;
            } else {
                return;
            }
        }
        // Called without m_frameLock, which captureAsync() takes itself and which is not
        // recursive.
        if (!captureAsync(entry._pixelData.p, type)) {
            // No frame yet: back to the front of its queue, answered later.
            std::lock_guard<std::mutex> guard(m_frameLock);
            (type == IMA_CAPTURE_TYPE_CAPTURE ? m_captureQueue : m_previewQueue).push_front(std::move(entry));
            return;
        }
    }
}

void IMAQT_Session::backgroundThread()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> wake(m_wakeLock);
    Clock::time_point deadline = Clock::now();
    double seen;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        seen = m_previewFrequency;
    }
    auto period = std::chrono::nanoseconds(PreviewPeriodNs(seen));

    while (!m_closed) {
        // The lock is held here except while waiting and while the queues are drained. A signal or
        // a spurious wake-up before the deadline only leads to a look at the queues and the
        // frequency.
        bool timedOut = m_wake.wait_until(wake, deadline) == std::cv_status::timeout;
        // Only a wait that ran to its deadline sends a repeating preview, so signals for queued
        // requests do not cause extra ones.
        if (timedOut && seen != 0) {
            IMA_PixelDataPtr pixels;
            {
                std::lock_guard<std::mutex> guard(m_frameLock);
                pixels = m_previewRequest._pixelData;
            }
            if (!captureAsync(pixels.p, IMA_CAPTURE_TYPE_PREVIEW)) {
                // No frame yet: try again in 100 ms (a signal cuts the pause short).
                m_wake.wait_for(wake, kNoFrameRetry);
                // Keeps the deadline where it is, already past, so that the next wait ends at once
                // and the preview is tried again.
                timedOut = false;
            }
        }
        // Released so that callers of signal() are not held up while queued requests are converted
        // and delivered.
        wake.unlock();
        drainQueues();
        wake.lock();
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            if (m_previewFrequency != seen) {
                // Previewing was off: the schedule starts from now rather than from the idle tick.
                // A change between two running frequencies keeps the current deadline and uses the
                // new period after it.
                if (seen == 0)
                    deadline = Clock::now();
                seen = m_previewFrequency;
                period = std::chrono::nanoseconds(PreviewPeriodNs(seen));
            }
        }
        if (timedOut) {
            // Counting from the old deadline, not from now, keeps small delays from adding up.
            // With a 125 ms period, a deadline moved to 125 ms when it is already 300 ms is more
            // than a period behind and becomes 300.
            deadline += period;
            // A pass that overran by more than a period does not make up the
            // missed ones in a burst.
            const Clock::time_point now = Clock::now();
            if (deadline + period < now)
                deadline = now;
        }
    }
}

// ---- The delivery thread --------------------------------------------------

void IMAQT_Session::startReader()
{
    // A reader that ended by itself is still joinable, so a new one starts only after stopReader()
    // has joined it.
    if (!m_input || m_reader.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_readerLock);
        // The last stopReader() left this true; a new reader would return at once.
        m_stopReading = false;
    }
    m_reader = std::thread(&IMAQT_Session::readerThread, this);
}

void IMAQT_Session::stopReader()
{
    if (!m_reader.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_readerLock);
        m_stopReading = true;
    }
    // The reader may be sleeping until a frame is due, which the notification ends, or blocked in
    // the input, which interrupt() ends. Both are needed before the join. The interruption cannot
    // be undone, so the input has to be replaced afterwards.
    m_readerWake.notify_all();
    m_input->interrupt();
    m_reader.join();
}

void IMAQT_Session::readerThread()
{
    using Clock = std::chrono::steady_clock;
    IMAQT_FramePtr frame(av_frame_alloc());
    if (!frame)
        return;
    Clock::time_point start = Clock::now();
    double first = -1;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_readerLock);
            if (m_stopReading)
                return;
        }
        const IMAQT_Input::Read read = m_input->next(frame.get());
        // The last frame stays in m_newestFrame, so previews and captures go on showing it after
        // the input has ended.
        if (read == IMAQT_Input::Read::End)
            return;
        if (read == IMAQT_Input::Read::Again) {
            std::unique_lock<std::mutex> lock(m_readerLock);
            m_readerWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_stopReading; });
            continue;
        }
        // Frames come when their time comes, as from a camera (a test
        // source would otherwise run as fast as it is read).
        const double seconds = m_input->seconds(frame.get());
        if (seconds >= 0) {
            const Clock::time_point now = Clock::now();
            if (first < 0)
                first = seconds, start = now;
            // If the first frame is stamped 10.0 s, one stamped 10.5 s is due 500 ms after start.
            Clock::time_point due =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds - first));
            // A jump in the timestamps or a long stall makes this frame the new origin and
            // delivers it at once. A frame less than a second late is also delivered at once but
            // keeps the origin, so the following ones catch up.
            if (due > now + kPacingSlack || due + kPacingSlack < now) {
                first = seconds;
                start = now;
            } else if (due > now) {
                std::unique_lock<std::mutex> lock(m_readerLock);
                // True means the session is stopping, and the frame is dropped.
                if (m_readerWake.wait_until(lock, due, [this] { return m_stopReading; }))
                    return;
            }
        }
        long long timeValue = 0;
        long long timeScale = 0;
        m_input->frameDuration(frame.get(), &timeValue, &timeScale);
        onNewVideoFrame(frame.get(), timeValue, timeScale);
        // Empties the reused frame, so this thread holds no picture while the next read blocks.
        av_frame_unref(frame.get());
    }
}

// ---- Settings and closing ---------------------------------------------

void IMAQT_Session::showProperties(void*)
{
    if (m_closed)
        return;
    // The old input is stopped and released before the same source is opened again. If that fails,
    // m_input stays null and no reader runs, but the session remains open and keeps its last
    // frame.
    stopReader();
    m_input.reset();
    std::string error;
    m_input = IMAQT_Input::open(m_source, &error);
    if (!m_input) {
        if (m_socket)
            m_socket->reportError(this, "The video device could not be started again.", error.c_str(), false);
        return;
    }
    startReader();
}

void IMAQT_Session::close(IMA_Parameters*)
{
    if (m_closed)
        return;
    // The reader uses m_input without a lock, so it must have been joined before the reset. A
    // second close() does nothing.
    stopReader();
    m_input.reset();
    m_closed = true;
    signal();
}
