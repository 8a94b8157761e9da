#include "media/MMX_MovieClipReader.h"

#include "media/MMX_Av.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr int64_t kNone = -1;
static_assert(MMX_MovieClipReader::kMaxSide == kMMX_MaxPictureSide);

} // namespace

struct MMX_MovieClipReader::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    AVRational units{1, 600};
    int64_t start = 0;
    MMX_AvPacketPtr packet{av_packet_alloc()};
    // The picture on show and the one after it (decoded ahead, so the time
    // the picture on show ends is known).
    MMX_AvFramePtr current{av_frame_alloc()};
    MMX_AvFramePtr next{av_frame_alloc()};
    bool hasCurrent = false;
    bool hasNext = false;
    int64_t currentTime = kNone;
    int64_t nextTime = kNone;
    int64_t lastFetched = std::numeric_limits<int64_t>::min();
    bool started = false;
    bool flushed = false;
    bool finished = false;
    int64_t packets = 0;
    // Whole-movie estimate of one picture's length, for the last one.
    int64_t frameLength = 1;

    ~Impl()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    int64_t toUnits(int64_t stamp) const
    {
        const int64_t from = stamp - start;
        return std::max<int64_t>(0, av_rescale_q_rnd(from, timeBase, units,
                                                     AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX)));
    }

    // Decodes the next picture into frame; false once the stream is spent.
    // A stream that stops decoding midway is treated as ended there.
    bool fetch(AVFrame* frame, int64_t& time)
    {
        if (finished)
            return false;
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                int64_t stamp = frame->best_effort_timestamp;
                if (stamp == AV_NOPTS_VALUE)
                    stamp = frame->pts;
                int64_t t = stamp == AV_NOPTS_VALUE ? lastFetched : toUnits(stamp);
                if (t == std::numeric_limits<int64_t>::min())
                    t = 0;
                // Times never run backwards: a damaged stamp joins the one before.
                t = std::max(t, lastFetched);
                lastFetched = t;
                time = t;
                return true;
            }
            if (got != AVERROR(EAGAIN)) {
                finished = true;
                return false;
            }
            if (flushed) {
                finished = true;
                return false;
            }
            const int read = av_read_frame(format, packet.get());
            // A file cut short or damaged midway is no movie to import: a
            // part of it would pass for the whole.
            if (read < 0 && read != AVERROR_EOF)
                throw QT_Exception(read, "reading the movie: " + MMX_AvText(read));
            if (read < 0) {
                if (stream >= 0 && format->streams[stream]->nb_frames > 0 &&
                    packets < format->streams[stream]->nb_frames)
                    throw QT_Exception(-39, "the movie ends before its last picture");
                avcodec_send_packet(codec, nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_CORRUPT)) {
                av_packet_unref(packet.get());
                throw QT_Exception(-39, "the movie's pictures are cut short");
            }
            if (packet->stream_index == stream) {
                ++packets;
                const int sent = avcodec_send_packet(codec, packet.get());
                // Damaged packets are skipped; the decoder goes on with the next.
                (void)sent;
            }
            av_packet_unref(packet.get());
        }
    }
};

MMX_MovieClipReader::MMX_MovieClipReader(const UT_String& path) : m_impl(std::make_unique<Impl>())
{
    Impl& m = *m_impl;
    if (!m.packet || !m.current || !m.next)
        throw QT_Exception(-108, "out of memory");
    const QByteArray file = path.ToQString().toUtf8();
    MMX_AvCheck(avformat_open_input(&m.format, file.constData(), nullptr, nullptr), "opening the movie");
    std::vector<MMX_DeclaredSize> declared;
    MMX_AvCheck(MMX_FindStreamInfo(m.format, declared), "reading the movie");

    for (unsigned i = 0; i < m.format->nb_streams; ++i)
        if (m.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_hasSound = true;

    const AVCodec* decoder = nullptr;
    int video = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    // A cover picture of a sound file is no movie picture.
    if (video >= 0 && (m.format->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        video = -1;
    m_hasPictures = video >= 0 && decoder;
    if (!m_hasPictures && !m_hasSound)
        throw QT_Exception(QT_Exception::kNilPointer, "the file holds neither pictures nor sound");

    if (!m_hasPictures) {
        // Only the sound matters: its length in the default units.
        if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0)
            m_duration = av_rescale_q(m.format->duration, AV_TIME_BASE_Q, m.units);
        m_timeScale = m.units.den;
        return;
    }

    AVStream* s = m.format->streams[video];
    m.stream = video;
    m.timeBase = s->time_base;
    if (m.timeBase.num <= 0 || m.timeBase.den <= 0)
        throw QT_Exception(-50, "the movie's time base is damaged");
    // Stream units when they are whole fractions of a second, else 1/90000.
    m.units = m.timeBase.num == 1 ? AVRational{1, m.timeBase.den} : AVRational{1, 90000};
    m_timeScale = m.units.den;
    m.start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;

    // The decoded picture and the displayed one (the bitmaps made from it)
    // are both bounded, before a decoder allocates anything.
    MMX_CheckStreamPictureSize(m.format, video, declared);
    m.codec = avcodec_alloc_context3(decoder);
    if (!m.codec)
        throw QT_Exception(-108, "out of memory");
    MMX_AvCheck(avcodec_parameters_to_context(m.codec, s->codecpar), "reading the track");
    m.codec->thread_count = 0;
    m.codec->max_pixels = kMMX_MaxPicturePixels;
    MMX_AvCheck(avcodec_open2(m.codec, decoder, nullptr), "opening the decoder");

    const AVRational aspect = av_guess_sample_aspect_ratio(m.format, s, nullptr);
    int64_t width = m.codec->width;
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
        width = av_rescale(width, aspect.num, aspect.den);
    MMX_CheckPictureSize(width, m.codec->height);
    m_width = int(width);
    m_height = m.codec->height;
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(m.codec->pix_fmt);
    m_keepAlpha = layout && (layout->flags & AV_PIX_FMT_FLAG_ALPHA);

    if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0)
        m.frameLength = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(s->avg_frame_rate), m.units));
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        m_duration = av_rescale_q(s->duration, m.timeBase, m.units);
    else if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0)
        m_duration = av_rescale_q(m.format->duration, AV_TIME_BASE_Q, m.units);
    else
        m_duration = av_rescale_q(int64_t(kMaxSeconds), AVRational{1, 1}, m.units); // ends with the pictures
    if (m_duration < 0 || double(m_duration) / double(m_timeScale) > kMaxSeconds)
        throw QT_Exception(-50, "the movie's duration is out of range");
}

MMX_MovieClipReader::~MMX_MovieClipReader() = default;

void MMX_MovieClipReader::MoveTo(int64_t time)
{
    Impl& m = *m_impl;
    if (!m_hasPictures)
        return;
    if (!m.started) {
        m.started = true;
        m.hasNext = m.fetch(m.next.get(), m.nextTime);
    }
    while (m.hasNext && m.nextTime <= time) {
        std::swap(m.current, m.next);
        m.currentTime = m.nextTime;
        m.hasCurrent = true;
        av_frame_unref(m.next.get());
        m.hasNext = m.fetch(m.next.get(), m.nextTime);
    }
    // The pictures ran out: the movie ends with the last one, whatever its
    // header said (a damaged header cannot stretch it to hours).
    if (!m.hasNext && m.hasCurrent) {
        int64_t length = m.frameLength;
        if (m.current->pkt_duration > 0)
            length = std::max<int64_t>(1, av_rescale_q(m.current->pkt_duration, m.timeBase, m.units));
        m_duration = std::min(m_duration, m.currentTime + length);
    } else if (!m.hasNext && !m.hasCurrent) {
        m_duration = 0;
    }
}

int64_t MMX_MovieClipReader::NextInterestingTime() const
{
    return m_impl->hasNext ? m_impl->nextTime : kNone;
}

void MMX_MovieClipReader::CopyPicture(unsigned char* pixels, int rowBytes, bool alpha)
{
    Impl& m = *m_impl;
    const int bytes = alpha ? 4 : 3;
    auto black = [&] {
        for (int y = 0; y < m_height; ++y) {
            unsigned char* row = pixels + size_t(y) * size_t(rowBytes);
            std::memset(row, 0, size_t(m_width) * size_t(bytes));
            if (alpha)
                for (int x = 0; x < m_width; ++x)
                    row[x * 4 + 3] = 255;
        }
    };
    const AVFrame* f = m.current.get();
    if (!m.hasCurrent || !MMX_PictureSizeAllowed(f->width, f->height)) {
        black();
        return;
    }
    // The scaler ffmpeg's own command line uses, so the pictures equal its.
    m.scaler = sws_getCachedContext(m.scaler, f->width, f->height, AVPixelFormat(f->format), m_width, m_height,
                                    alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                    nullptr);
    if (!m.scaler) {
        black();
        return;
    }
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {rowBytes, 0, 0, 0};
    if (sws_scale(m.scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0)
        black();
}
