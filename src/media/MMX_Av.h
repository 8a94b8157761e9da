#pragma once
// What the movie reader and writer share over FFmpeg: its error texts as
// exceptions, frames and packets that free themselves, and the largest
// picture a movie file may declare.

#include "document/sound/QT_Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The largest picture read from a movie file. 16384 pixels a side is twice
// the width of 8K; 8192 x 4608 pixels in all (37.7 million: 8K UHD at
// 7680 x 4320 and DCI 8K at 8192 x 4320 pass) keeps one 32-bit picture under
// 151 MB. A header claiming more is damaged: it is refused before anything is
// decoded, so a few hundred bytes cannot make a reader hold gigabytes.
constexpr int kMMX_MaxPictureSide = 16384;
constexpr int64_t kMMX_MaxPicturePixels = int64_t(8192) * 4608;

inline bool MMX_PictureSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMMX_MaxPictureSide && height <= kMMX_MaxPictureSide &&
           width * height <= kMMX_MaxPicturePixels;
}

// Throws QT_Exception (-50) naming the size when it is out of range.
inline void MMX_CheckPictureSize(int64_t width, int64_t height)
{
    if (!MMX_PictureSizeAllowed(width, height))
        throw QT_Exception(-50, "the movie's picture size (" + std::to_string(width) + " x " +
                                    std::to_string(height) + ") is out of range");
}

// The picture size each stream declares in the file's header, taken before
// the stream probe (which clears a size its decoders refuse).
struct MMX_DeclaredSize {
    int width = 0;
    int height = 0;
};

// avformat_find_stream_info with every decoder it opens to look at the
// streams bounded to the largest picture: one that declares a larger picture
// fails to decode instead of allocating it. declared gets each stream's
// size from the header, by stream index.
inline int MMX_FindStreamInfo(AVFormatContext* format, std::vector<MMX_DeclaredSize>& declared)
{
    declared.assign(format->nb_streams, MMX_DeclaredSize{});
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        declared[i] = {format->streams[i]->codecpar->width, format->streams[i]->codecpar->height};
        av_dict_set_int(&options[i], "max_pixels", kMMX_MaxPicturePixels, 0);
    }
    const int status = avformat_find_stream_info(format, options.empty() ? nullptr : options.data());
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    return status;
}

// Checks the size a stream declared in the header, where it declared one,
// then the size the probe settled on.
inline void MMX_CheckStreamPictureSize(const AVFormatContext* format, int stream,
                                       const std::vector<MMX_DeclaredSize>& declared)
{
    if (stream >= 0 && size_t(stream) < declared.size() && (declared[stream].width || declared[stream].height))
        MMX_CheckPictureSize(declared[stream].width, declared[stream].height);
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    MMX_CheckPictureSize(par->width, par->height);
}
