#pragma once
// What the movie reader and writer share over FFmpeg: its error texts as
// exceptions, and frames and packets that free themselves.

#include "document/sound/QT_Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

inline std::string MMX_AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Throws a negative FFmpeg result as a QT_Exception naming what failed.
inline void MMX_AvCheck(int code, const char* what)
{
    if (code < 0)
        throw QT_Exception(code, std::string(what) + ": " + MMX_AvText(code));
}

struct MMX_AvFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct MMX_AvPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using MMX_AvFramePtr = std::unique_ptr<AVFrame, MMX_AvFrameDeleter>;
using MMX_AvPacketPtr = std::unique_ptr<AVPacket, MMX_AvPacketDeleter>;
