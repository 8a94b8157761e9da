/*
 * Writes finished pictures into a QuickTime movie and reads pictures back out of movie files,
 * through FFmpeg. On the writing side Open builds the encoder and file, each AddFrame converts one
 * picture, encodes it and drains the resulting packets, and Close flushes the encoder and writes
 * the index. On the reading side the constructor runs through the packets once to build a sorted
 * frame index, and Picture later decodes towards an indexed timestamp. Frame times in seconds and
 * raw timestamps sit in two parallel lists, so one frame number serves both. The decoder keeps its
 * position between calls, which makes stepping forward cheap and stepping back a seek.
 */
#include "media/MMX_Movie.h"

#include "media/MMX_Av.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Thrown both when no encoder is found and when a file has no decodable video stream or no
// timestamped picture.
constexpr int kMissing = 0x6E696C70; // 'nilp'

} // namespace

// ---------------------------------------------------------------- writer

struct MMX_MovieWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    MMX_AvFramePtr frame;
    MMX_AvPacketPtr packet;
    int width = 0;
    int height = 0;
    bool headerWritten = false;
    // Set once avio_open has succeeded; the destructor must then close the file itself, because
    // freeing the format context does not.
    bool ioOpen = false;
    // The encoders here hold no frames back: each packet is the picture
    // just sent, and lasts as long as it.
    int64_t lastDuration = 1;

    // Also cleans up when Open throws halfway: fields not reached yet are null, which the FFmpeg
    // free calls accept. The file handle lives inside the format context, so it is closed before
    // that context is freed. No trailer is written here; that is Close's work.
    ~Impl()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format) {
            if (ioOpen)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every packet the encoder has ready into the file.
    void drain()
    {
        // EAGAIN means the encoder wants another picture, EOF that it has been flushed to the end.
        // Both are normal ends of the loop; other errors throw.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            MMX_AvCheck(got, "encoding a picture");
            if (packet->duration <= 0)
                packet->duration = lastDuration;
            // The muxer may pick its own time base when the header is written, so packet times are
            // converted from the encoder's. With 1/24 in the encoder and 1/12288 in the stream,
            // time 3 becomes 1536.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The write call takes over the packet's data and leaves the packet blank, so it can
            // be reused without an unref.
            MMX_AvCheck(av_interleaved_write_frame(format, packet.get()), "writing a picture");
        }
    }
};

MMX_MovieWriter::MMX_MovieWriter() = default;
MMX_MovieWriter::~MMX_MovieWriter() = default;

// Everything is built in a local Impl and moved into m_impl only at the end, so a throw at any
// step leaves m_impl as it was and frees the partial work.
void MMX_MovieWriter::Open(const UT_String& path, uint32_t codec, int width, int height, int depth, int timeScale)
{
    if (width <= 0 || height <= 0 || timeScale <= 0 || (depth != 24 && depth != 32))
        throw QT_Exception(-50, "bad movie parameters");
    auto impl = std::make_unique<Impl>();
    const QByteArray file = path.ToQString().toUtf8();
    MMX_AvCheck(avformat_alloc_output_context2(&impl->format, nullptr, "mov", file.constData()), "making the movie");
    // Any value other than kPNG selects the Animation encoder; unknown codes are not refused.
    const AVCodecID id = codec == kPNG ? AV_CODEC_ID_PNG : AV_CODEC_ID_QTRLE;
    const AVCodec* encoder = avcodec_find_encoder(id);
    if (!encoder)
        throw QT_Exception(kMissing, "no encoder for the movie's codec");
    impl->stream = avformat_new_stream(impl->format, nullptr);
    impl->codec = avcodec_alloc_context3(encoder);
    if (!impl->stream || !impl->codec)
        throw QT_Exception(-108, "out of memory");
    AVCodecContext* c = impl->codec;
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, timeScale};
    // The pixel format has to be one the chosen encoder takes: with alpha, PNG wants RGBA and
    // Animation ARGB. AddFrame converts to whatever is set here.
    if (id == AV_CODEC_ID_PNG)
        c->pix_fmt = depth == 32 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    else
        c->pix_fmt = depth == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
    // Such containers keep the codec's setup data in the file header. The flag only works when set
    // before the encoder is opened.
    if (impl->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    MMX_AvCheck(avcodec_open2(c, encoder, nullptr), "opening the encoder");
    // Copied after opening, since the encoder may fill in setup data only then; the header written
    // below needs it.
    MMX_AvCheck(avcodec_parameters_from_context(impl->stream->codecpar, c), "describing the track");
    impl->stream->time_base = c->time_base;
    MMX_AvCheck(avio_open(&impl->format->pb, file.constData(), AVIO_FLAG_WRITE), "creating the movie file");
    impl->ioOpen = true;
    MMX_AvCheck(avformat_write_header(impl->format, nullptr), "writing the movie header");
    impl->headerWritten = true;
    impl->frame.reset(av_frame_alloc());
    impl->packet.reset(av_packet_alloc());
    if (!impl->frame || !impl->packet)
        throw QT_Exception(-108, "out of memory");
    // Format and size must be set before av_frame_get_buffer, which works out the allocation from
    // them.
    impl->frame->format = c->pix_fmt;
    impl->frame->width = width;
    impl->frame->height = height;
    MMX_AvCheck(av_frame_get_buffer(impl->frame.get(), 0), "making a picture buffer");
    impl->width = width;
    impl->height = height;
    m_impl = std::move(impl);
}

void MMX_MovieWriter::AddFrame(const QImage& picture, int64_t time, int64_t duration)
{
    if (!m_impl)
        throw QT_Exception(-50, "no movie open");
    Impl& w = *m_impl;
    // ARGB32 is a native 32-bit value, so on a little-endian machine its bytes lie as B, G, R, A,
    // which is the BGRA layout given to the scaler.
    QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        throw QT_Exception(-50, "no picture");
    // The scaler keeps its context while the source size stays the same.
    w.scaler = sws_getCachedContext(w.scaler, source.width(), source.height(), AV_PIX_FMT_BGRA, w.width, w.height,
                                    w.codec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!w.scaler)
        throw QT_Exception(-108, "no picture converter");
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    MMX_AvCheck(av_frame_make_writable(w.frame.get()), "reusing the picture buffer");
    const uint8_t* planes[1] = {source.constBits()};
    const int strides[1] = {int(source.bytesPerLine())};
    sws_scale(w.scaler, planes, strides, 0, source.height(), w.frame->data, w.frame->linesize);
    // Counted in the encoder's time base of 1/timeScale: at a time scale of 24, time 48 is two
    // seconds in.
    w.frame->pts = time;
    w.frame->pkt_duration = duration;
    w.lastDuration = std::max<int64_t>(duration, 1);
    // Draining right after each send keeps the encoder ready to accept the next picture.
    MMX_AvCheck(avcodec_send_frame(w.codec, w.frame.get()), "encoding a picture");
    w.drain();
}

void MMX_MovieWriter::Close()
{
    if (!m_impl)
        return;
    // Taking the Impl out first means the writer counts as closed even if a step below throws, and
    // a second Close does nothing. The file itself is closed when this local goes away.
    std::unique_ptr<Impl> w = std::move(m_impl);
    // A null frame tells the encoder that no more pictures come; drain then runs until EOF, and
    // only after that may the trailer be written.
    MMX_AvCheck(avcodec_send_frame(w->codec, nullptr), "finishing the encoder");
    w->drain();
    MMX_AvCheck(av_write_trailer(w->format), "writing the movie index");
}

// ---------------------------------------------------------------- reader

struct MMX_Movie::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    MMX_AvPacketPtr packet{av_packet_alloc()};
    MMX_AvFramePtr frame{av_frame_alloc()};
    // The decoder's position: the timestamp of the last frame it returned,
    // so a later frame is decoded on without seeking.
    int64_t lastPts = INT64_MIN;
    // False means the next decodeTo must seek first. It starts false because the constructor's
    // index pass leaves the file read to its end.
    bool positioned = false;
    QImage lastPicture;

    ~Impl()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Changes only the pixel format, not the size. Returns a null image when the size is refused
    // or no scaler can be made.
    QImage convert(const AVFrame* f)
    {
        // The stream's size was checked when it opened; a picture that
        // changes its size midway is checked again.
        if (!MMX_PictureSizeAllowed(f->width, f->height))
            return {};
        scaler = sws_getCachedContext(scaler, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return {};
        QImage image(f->width, f->height, QImage::Format_ARGB32);
        uint8_t* planes[1] = {image.bits()};
        const int strides[1] = {int(image.bytesPerLine())};
        sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
        // Pictures without alpha come out opaque.
        if (!av_pix_fmt_desc_get(AVPixelFormat(f->format)) ||
            !(av_pix_fmt_desc_get(AVPixelFormat(f->format))->flags & AV_PIX_FMT_FLAG_ALPHA))
            for (int y = 0; y < image.height(); ++y) {
                // Sets the top byte of each pixel: 0x00102030 becomes 0xFF102030.
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    row[x] |= 0xFF000000u;
            }
        return image;
    }

    static int64_t stamp(const AVFrame* f)
    {
        return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    }

    // Decodes up to the frame of timestamp target: that frame's picture, or
    // the last one before it when the stream skips it.
    QImage decodeTo(int64_t target)
    {
        // Decoding only runs forward, so a target at or behind the last frame needs a seek.
        // Equality counts too: a frame that overshot an earlier target moved lastPts without being
        // converted.
        if (!positioned || lastPts >= target) {
            // Lands on a key frame at or before the target; with key frames at 0 and 300, target
            // 340 decodes on from 300. If that fails, the start of the stream is tried.
            if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
            // Drops frames and references from the old position, and lets a drained decoder take
            // packets again.
            avcodec_flush_buffers(codec);
            lastPts = INT64_MIN;
            lastPicture = QImage();
            positioned = true;
        }
        bool draining = false;
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame.get());
            if (got == 0) {
                const int64_t pts = stamp(frame.get());
                lastPts = pts;
                // Each frame up to the target is converted, since it may prove to be the last one
                // before a gap. With frames at 0, 40 and 120 and target 80, the frame at 120 ends
                // the loop and the picture of 40 is returned.
                if (pts <= target)
                    lastPicture = convert(frame.get());
                av_frame_unref(frame.get());
                if (pts >= target)
                    return lastPicture;
                continue;
            }
            if (got == AVERROR_EOF) {
                // A drained decoder gives nothing more until it is flushed, so the next call has
                // to seek.
                positioned = false;
                return lastPicture;
            }
            if (got != AVERROR(EAGAIN)) {
                positioned = false;
                return lastPicture;
            }
            if (draining)
                return lastPicture;
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                // A null packet at the end of the file makes the decoder hand out the frames it
                // still holds back.
                avcodec_send_packet(codec, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet.get());
            av_packet_unref(packet.get());
        }
    }
};

MMX_Movie::MMX_Movie(const UT_String& path) : m_impl(std::make_unique<Impl>()), m_path(path)
{
    Impl& m = *m_impl;
    if (!m.packet || !m.frame)
        throw QT_Exception(-108, "out of memory");
    const QByteArray file = path.ToQString().toUtf8();
    MMX_AvCheck(avformat_open_input(&m.format, file.constData(), nullptr, nullptr), "opening the movie");
    std::vector<MMX_DeclaredSize> declared;
    MMX_AvCheck(MMX_FindStreamInfo(m.format, declared), "reading the movie");
    const AVCodec* decoder = nullptr;
    m.stream = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m.stream < 0 || !decoder)
        throw QT_Exception(kMissing, "the movie holds no pictures");
    for (unsigned i = 0; i < m.format->nb_streams; ++i)
        if (m.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_hasSound = true;
    AVStream* video = m.format->streams[m.stream];
    // A picture larger than any screen or export is a damaged header:
    // refused before a decoder allocates it.
    MMX_CheckStreamPictureSize(m.format, m.stream, declared);
    m.codec = avcodec_alloc_context3(decoder);
    if (!m.codec)
        throw QT_Exception(-108, "out of memory");
    MMX_AvCheck(avcodec_parameters_to_context(m.codec, video->codecpar), "reading the track");
    // Makes the decoder itself refuse oversized pictures, also when the size changes within the
    // stream.
    m.codec->max_pixels = kMMX_MaxPicturePixels;
    MMX_AvCheck(avcodec_open2(m.codec, decoder, nullptr), "opening the decoder");
    m_size = QSize(video->codecpar->width, video->codecpar->height);

    // The frame index, from the packets alone.
    int64_t end = 0;
    while (av_read_frame(m.format, m.packet.get()) >= 0) {
        if (m.packet->stream_index == m.stream) {
            // Packets without a presentation time fall back to the decoding time; those with
            // neither are left out of the index.
            const int64_t pts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
            if (pts != AV_NOPTS_VALUE) {
                m_pts.push_back(pts);
                end = std::max(end, pts + std::max<int64_t>(m.packet->duration, 0));
            }
        }
        av_packet_unref(m.packet.get());
    }
    if (m_pts.empty())
        throw QT_Exception(kMissing, "the movie holds no pictures");
    // Packets arrive in decoding order, for example 0, 120, 40, 80, so they are sorted. Duplicates
    // go, so that each frame number stands for one distinct timestamp.
    std::sort(m_pts.begin(), m_pts.end());
    m_pts.erase(std::unique(m_pts.begin(), m_pts.end()), m_pts.end());
    const double tb = av_q2d(video->time_base);
    // Times count from the stream's start or its first frame, whichever is earlier. With a time
    // base of 1/600 and start 100, timestamps 100 and 125 become 0 and about 0.0417 s.
    const int64_t start = video->start_time != AV_NOPTS_VALUE ? std::min(video->start_time, m_pts.front()) : 0;
    for (int64_t pts : m_pts)
        m_times.push_back(double(pts - start) * tb);
    // The stated duration can lengthen the movie but not cut off indexed packets; the last frame's
    // start is the lower limit.
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        end = std::max(end, start + video->duration);
    m_duration = std::max(double(end - start) * tb, m_times.back());
}

MMX_Movie::~MMX_Movie() = default;

// The list is never empty, as the constructor throws otherwise. With starts 0, 0.04 and 0.08, t =
// 0.05 gives frame 1; a time before the first start gives frame 0.
int MMX_Movie::FrameAt(double t) const
{
    // A hair of tolerance: times come back from the slider and the clock
    // as floats.
    const auto it = std::upper_bound(m_times.begin(), m_times.end(), t + 1e-9);
    return it == m_times.begin() ? 0 : int(it - m_times.begin()) - 1;
}

// With starts 0, 0.04 and 0.08, forward from 0.05 gives 0.08, back from 0.05 gives 0.04, and back
// from 0.04 gives 0.
double MMX_Movie::NextInterestingTime(double t, int direction) const
{
    if (direction > 0) {
        const auto it = std::upper_bound(m_times.begin(), m_times.end(), t + 1e-9);
        return it == m_times.end() ? t : *it;
    }
    const int shown = FrameAt(t);
    // Inside a frame, back goes to its own start first.
    if (m_times[shown] < t - 1e-9)
        return m_times[shown];
    return shown > 0 ? m_times[shown - 1] : t;
}

// Rising indexes decode straight on; asking for the same or an earlier frame costs a seek to a key
// frame.
QImage MMX_Movie::Picture(int index)
{
    if (index < 0 || index >= FrameCount())
        return {};
    return m_impl->decodeTo(m_pts[index]);
}
