#pragma once
// A live-video session. Three threads meet here:
// - the program's thread makes every interface call;
// - the delivery thread reads and decodes the input and keeps only the
//   newest frame (onNewVideoFrame), paced to the frames' own times;
// - the background thread answers queued requests and, while previewing is
//   on, the periodic preview request once a period.
// Locks: the wake lock (held by the background thread except while it
// waits) is always taken before the frame lock, which guards the newest
// frame, the frame rate, the preview frequency, the preview request and both
// queues and is held only for short copies. Conversions run outside the
// frame lock on a reference to the frame, each thread with its converter.
//
// The background thread is started in the constructor and joined in the
// destructor; closing (an atomic flag) ends it after its current pass.

#include "acquisition/IMA_Interfaces.h"

#include "IMAQT_Av.h"
#include "IMAQT_DeviceList.h"
#include "IMAQT_ImageConverter.h"

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class IMAQT_Input;

// A queued request: a copy of the call's input (owned) and one reference to
// the buffer to fill.
struct IMAQT_QueuedCapture {
    std::unique_ptr<IMA_Parameters> _parameters;
    IMA_PixelDataPtr _pixelData;
};

class IMAQT_Session : public IMA_SessionInterface {
public:
    // input may be null: a session without a delivery thread, fed through
    // onNewVideoFrame (tests).
    IMAQT_Session(IMA_DeviceSocket* socket, IMAQT_Source source, std::unique_ptr<IMAQT_Input> input);
    // Closes when still open, then ends and joins the background thread.
    ~IMAQT_Session() override;
    IMAQT_Session(const IMAQT_Session&) = delete;
    IMAQT_Session& operator=(const IMAQT_Session&) = delete;

    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    unsigned long long const* supportedPixelFormats() const override;
    void preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    bool cancelCapture(IMA_Parameters const* in, IMA_Parameters* out) override;
    void startPreviewing(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    void stopPreviewing(IMA_Parameters const* in, IMA_Parameters* out) override;
    void close(IMA_Parameters* out) override;
    // No settings dialog here: stops and restarts the input.
    void showProperties(void* parentWindow) override;
    eMediaStatus mediaStarded() override { return eMediaNotStarted; }
    void setMediaStarted(eMediaStatus) override {}

    // A decoded frame (borrowed; a reference is kept) and its duration as
    // timeValue / timeScale seconds. Any thread.
    void onNewVideoFrame(const AVFrame* frame, long long timeValue, long long timeScale);
    // True once a frame is there; tries 10 times, 100 ms apart.
    bool waitForFirstFrame() const;
    // Converts the newest frame into pixels and sends it with "type"; false
    // when there is no frame yet.
    bool captureAsync(IMA_PixelData* pixels, int type);

    bool isClosed() const { return m_closed; }
    double frameRate() const;
    double previewFrequency() const;
    // Scaler builds of the converter serving the program's thread.
    unsigned long long syncConverterBuilds() const { return m_syncConverter.builds(); }

    // 1 / (timeValue / timeScale), a scale of 0 counting as 1; 0 for a
    // duration that is not positive.
    static double FrameRate(long long timeValue, long long timeScale);
    // The frequency previews run at for an asked "frequence": 0 (and a value
    // that is not a number) gives 8, below 1 gives 1, above 30 gives 30.
    static double PreviewFrequency(double asked);
    // Nanoseconds between passes: 100 ms with previews off, else 1 s / frequency.
    static long long PreviewPeriodNs(double frequency);

private:
    void backgroundThread();
    void drainQueues();
    void readerThread();
    void startReader();
    void stopReader();
    void signal();

    IMA_DeviceSocket* m_socket;
    IMAQT_Source m_source;
    std::unique_ptr<IMAQT_Input> m_input;
    std::atomic<bool> m_closed{false};

    // Frame lock and what it guards.
    mutable std::mutex m_frameLock;
    IMAQT_FramePtr m_newestFrame;
    double m_frameRate = 0;
    double m_previewFrequency = 0;
    IMAQT_QueuedCapture m_previewRequest;
    std::deque<IMAQT_QueuedCapture> m_previewQueue;
    std::deque<IMAQT_QueuedCapture> m_captureQueue;

    // Wake lock and condition of the background thread.
    std::mutex m_wakeLock;
    std::condition_variable m_wake;

    IMAQT_ImageConverter m_syncConverter;       // the program's thread
    IMAQT_ImageConverter m_backgroundConverter; // the background thread

    // The delivery thread and what lets it stop while it paces.
    std::thread m_reader;
    std::mutex m_readerLock;
    std::condition_variable m_readerWake;
    bool m_stopReading = false;

    std::thread m_thread;
};
