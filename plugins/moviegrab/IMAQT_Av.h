#pragma once
// FFmpeg's headers (C) and the few owning holders the plug-in needs.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <mutex>
#include <string>

struct IMAQT_FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using IMAQT_FramePtr = std::unique_ptr<AVFrame, IMAQT_FrameFree>;

// A new reference to the frame's buffers (null for a null frame).
inline IMAQT_FramePtr IMAQT_FrameRef(const AVFrame* frame)
{
    return IMAQT_FramePtr(frame ? av_frame_clone(frame) : nullptr);
}

// FFmpeg's text for an error code.
inline std::string IMAQT_ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0)
        return "Unknown error";
    return text;
}

// Makes libavdevice's inputs (video4linux2, lavfi) known to libavformat; once
// per process, from any thread.
inline void IMAQT_RegisterDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}
