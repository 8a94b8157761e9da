#pragma once
// An opened live-video input: the libavdevice input (video4linux2 or lavfi),
// its video stream and that stream's decoder. Used by one thread at a time.

#include "IMAQT_Av.h"
#include "IMAQT_DeviceList.h"

#include <atomic>
#include <memory>
#include <string>

class IMAQT_Input {
public:
    // Null on failure, with FFmpeg's description of the error in *error.
    static std::unique_ptr<IMAQT_Input> open(const IMAQT_Source& source, std::string* error);
    ~IMAQT_Input();
    IMAQT_Input(const IMAQT_Input&) = delete;
    IMAQT_Input& operator=(const IMAQT_Input&) = delete;

    enum class Read { Frame, Again, End };
    // The next decoded frame into frame: Frame, Again (nothing yet) or End
    // (the input ended, failed or was interrupted).
    Read next(AVFrame* frame);
    // Makes a blocked or later read end (any thread).
    void interrupt() { m_interrupted = true; }

    // One frame's duration as a time value in units of 1/timeScale.
    void frameDuration(const AVFrame* frame, long long* timeValue, long long* timeScale) const;
    // Presentation time of the frame in seconds, or a negative value when unknown.
    double seconds(const AVFrame* frame) const;

private:
    IMAQT_Input() = default;
    static int interruptCallback(void* input);

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    bool m_draining = false;
    std::atomic<bool> m_interrupted{false};
};
