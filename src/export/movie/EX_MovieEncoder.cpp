/*
 * Writes movies through FFmpeg and numbered picture files through Qt, both by the same steps:
 * Open, AddPicture for each frame, then Commit, or Abort to drop the work. Output first goes to a
 * temporary file or folder beside the target and reaches its final name in Commit. For movies,
 * pictures are scaled and encoded while sound passes through a resampler and a queue, and Drain
 * hands the packets of both to the muxer. Failures are thrown as QT_Exception; the movie's FFmpeg
 * state lives in Impl, whose destructor cleans up after any of them.
 */
#include "export/movie/EX_MovieEncoder.h"

#include "document/sound/QT_Exception.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long kBadParameter = -50;
constexpr long kFolderRefused = -5000; // the platform's "access denied"
constexpr long kWriteFailed = -36;

// FFmpeg reports errors as negative numbers, while zero and positive results are valid and pass.
// The caller's code replaces FFmpeg's own.
void Check(int result, long code = kWriteFailed)
{
    if (result < 0)
        throw QT_Exception(code);
}

// Pairs the code kept in the settings with the encoder FFmpeg knows by name.
struct CodecChoice {
    uint32_t codec;
    const char* encoder; // FFmpeg encoder name
};

// The muxer of a format and its compressors, the default first.
struct FormatChoice {
    uint32_t format;
    const char* muxer;
    std::vector<CodecChoice> codecs;
    const char* soundEncoder;
};

const std::vector<FormatChoice>& Formats()
{
    // Built on the first call and kept until the program ends, so the pointers FindFormat returns
    // stay valid.
    static const std::vector<FormatChoice> formats = {
        {EX_FourCC("MooV"), "mov",
         {{EX_FourCC("rle "), "qtrle"},
          {EX_FourCC("mp4v"), "mpeg4"},
          {EX_FourCC("png "), "png"},
          {EX_FourCC("jpeg"), "mjpeg"}},
         "pcm_s16be"},
        {EX_FourCC("dvc!"), "dv", {{EX_FourCC("dvc "), "dvvideo"}}, "pcm_s16le"},
        {EX_FourCC("VfW "), "avi", {{EX_FourCC("cvid"), "cinepak"}}, "pcm_s16le"},
        {EX_FourCC("M4V "), "mp4", {{EX_FourCC("mp4v"), "mpeg4"}, {EX_FourCC("avc1"), "libx264"}}, "aac"},
    };
    return formats;
}

const FormatChoice* FindFormat(uint32_t format)
{
    for (const FormatChoice& f : Formats())
        if (f.format == format)
            return &f;
    return nullptr;
}

// Needs the format as well as the codec, as a codec is allowed in some formats and not in others:
// "avc1" is found under "M4V " but gives null under "MooV".
const char* EncoderName(uint32_t format, uint32_t codec)
{
    if (const FormatChoice* f = FindFormat(format))
        for (const CodecChoice& c : f->codecs)
            if (c.codec == codec)
                return c.encoder;
    return nullptr;
}

// The depth matters for "rle " and "png " alone, where 32 keeps the alpha channel. The other
// codecs have a fixed layout without alpha.
AVPixelFormat PixelFormat(uint32_t codec, int depth, bool pal)
{
    switch (codec) {
    case EX_FourCC("rle "): return depth == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
    case EX_FourCC("png "): return depth == 32 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    case EX_FourCC("cvid"): return AV_PIX_FMT_RGB24;
    case EX_FourCC("jpeg"): return AV_PIX_FMT_YUVJ420P;
    case EX_FourCC("dvc "): return pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    default: return AV_PIX_FMT_YUV420P;
    }
}

// A temporary name in the target's folder, created empty and private.
std::string MakeTemporary(const std::string& target)
{
    const fs::path t(target);
    // Same folder as the target, so that the final rename stays on one file system. For walk.mov
    // the pattern is .walk.mov.XXXXXX, and mkstemp replaces the X's in this very string, which is
    // then returned as the real name.
    std::string pattern = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw QT_Exception(kFolderRefused);
    // mkstemp makes the file private; the movie gets the modes of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return pattern;
}

} // namespace

// ---------------------------------------------------------------- movie files

struct EX_MovieEncoder::Impl {
    // Owns everything one open movie needs. The pointers start null so that the destructor can run
    // on a half-built object when Open throws.
    EX_MovieEncoder::Parameters p;
    std::string target, temporary;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    // Counts pictures, and nextSample counts sound samples; each is the time stamp of the next
    // frame in its encoder's time base.
    int64_t nextPicture = 0;
    int64_t nextSample = 0;
    bool headerWritten = false;

    // Serves success, failure and Abort alike. The file is closed before its context is freed and
    // removed last; Commit closes it itself, which leaves pb null here.
    ~Impl()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        av_frame_free(&frame);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
        // A name still set means the movie was not committed, so the partial file goes.
        if (!temporary.empty()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
        }
    }

    // Must run after each frame sent, or the encoder's output queue fills up and it takes no more
    // input.
    void Drain(AVCodecContext* c, AVStream* s)
    {
        for (;;) {
            const int got = avcodec_receive_packet(c, packet);
            // Both are normal ends: the encoder wants more input, or it has been flushed and is
            // empty.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            Check(got);
            // A picture lasts one frame: without a duration the container
            // gives the last sample none, and a one-frame movie lasts 0 s.
            if (c == video && packet->duration <= 0)
                packet->duration = 1;
            // The muxer may have chosen another time base than the encoder's. With 1/600 in the
            // stream, picture 3 at 25 frames per second moves from 3 to 72. The duration is
            // converted too, so it has to be set before this.
            av_packet_rescale_ts(packet, c->time_base, s->time_base);
            packet->stream_index = s->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next round.
            Check(av_interleaved_write_frame(format, packet));
        }
    }

    // Cuts the queued sound into the block size the encoder asks for. A rest smaller than a block
    // waits for more sound, unless flush is set, which sends it as a short last block.
    void SendSound(bool flush)
    {
        // PCM encoders accept any size and report 0, so 1024 is used. With 2500 samples queued,
        // two blocks leave and 452 stay for the next call or the flush.
        const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= size || (flush && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo));
            // The encoder may still hold the previous block, so each round gets a new buffer.
            // Unreferencing also clears the fields, which is why they are filled in again.
            av_frame_unref(soundFrame);
            soundFrame->nb_samples = n;
            soundFrame->format = audio->sample_fmt;
            soundFrame->sample_rate = audio->sample_rate;
            Check(av_channel_layout_copy(&soundFrame->ch_layout, &audio->ch_layout));
            Check(av_frame_get_buffer(soundFrame, 0), -108);
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(soundFrame->data), n) != n)
                throw QT_Exception(kWriteFailed);
            soundFrame->pts = nextSample;
            nextSample += n;
            Check(avcodec_send_frame(audio, soundFrame));
            Drain(audio, audioStream);
        }
    }
};

EX_MovieEncoder::EX_MovieEncoder() = default;
// Defined here, where Impl is complete, because deleting it needs its destructor. A movie left
// open is dropped with its temporary file.
EX_MovieEncoder::~EX_MovieEncoder() = default;

// Being in the table is not enough: FFmpeg can be built without an encoder such as libx264, so the
// library is asked too.
bool EX_MovieEncoder::CanWrite(uint32_t format, uint32_t codec)
{
    const FormatChoice* f = FindFormat(format);
    const char* name = EncoderName(format, codec);
    return f && name && av_guess_format(f->muxer, nullptr, nullptr) && avcodec_find_encoder_by_name(name);
}

std::vector<uint32_t> EX_MovieEncoder::Codecs(uint32_t format)
{
    std::vector<uint32_t> codecs;
    // Image sequences are written by Qt, not FFmpeg, so this format is absent from the table and
    // its codecs depend on the image plugins installed.
    if (format == EX_FourCC("grex")) {
        for (uint32_t c : {EX_FourCC("png "), EX_FourCC("jpeg"), EX_FourCC("tiff"), EX_FourCC("BMPf")})
            if (QImageWriter::supportedImageFormats().contains(EX_ImageSequenceWriter::ImageFormat(c)))
                codecs.push_back(c);
        return codecs;
    }
    if (const FormatChoice* f = FindFormat(format))
        for (const CodecChoice& c : f->codecs)
            if (CanWrite(format, c.codec))
                codecs.push_back(c.codec);
    // Keeps the table's order; empty for an unknown format.
    return codecs;
}

// Everything is set up in a local Impl that becomes m_impl in the last line. If a step throws, the
// local object removes the temporary file and the encoder stays closed.
void EX_MovieEncoder::Open(const std::string& target, const Parameters& parameters)
{
    // An unfinished earlier movie is dropped first, even if the new parameters are then refused.
    m_impl.reset();
    const FormatChoice* f = FindFormat(parameters.format);
    const char* encoderName = EncoderName(parameters.format, parameters.codec);
    if (!f || !encoderName || parameters.width <= 0 || parameters.height <= 0 || parameters.width > 16384 ||
        parameters.height > 16384 || parameters.rateNum <= 0 || parameters.rateDen <= 0)
        throw QT_Exception(kBadParameter);
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    const AVOutputFormat* muxer = av_guess_format(f->muxer, nullptr, nullptr);
    if (!encoder || !muxer)
        throw QT_Exception(QT_Exception::kNilPointer);

    // Encoders chat on the console at their default level.
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
    auto impl = std::make_unique<Impl>();
    Impl& w = *impl;
    w.p = parameters;
    w.target = target;
    // The folder must take a new file before anything is rendered or encoded.
    w.temporary = MakeTemporary(target);

    const bool dv = parameters.codec == EX_FourCC("dvc ");
    // A height of 576 lines marks PAL; it decides between 4:2:0 and 4:1:1 in PixelFormat.
    const bool pal = dv && parameters.height == 576;
    Check(avformat_alloc_output_context2(&w.format, muxer, nullptr, w.temporary.c_str()), -108);
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(encoder);
    if (!w.videoStream || !w.video)
        throw QT_Exception(-108);
    AVCodecContext* c = w.video;
    // The 4:2:0 and 4:1:1 codecs need even sizes.
    const AVPixelFormat pixels = PixelFormat(parameters.codec, parameters.depth, pal);
    const bool subsampled = pixels != AV_PIX_FMT_RGB24 && pixels != AV_PIX_FMT_ARGB && pixels != AV_PIX_FMT_RGBA;
    // Cinepak works on 4 x 4 blocks.
    const int multiple = parameters.codec == EX_FourCC("cvid") ? 4 : subsampled ? 2 : 1;
    // Rounded up to the next multiple: a width of 321 becomes 322 for a 4:2:0 codec and 324 for
    // Cinepak, and stays 321 for RGB. AddPicture scales each picture to this size, so nothing is
    // cut off.
    c->width = (parameters.width + multiple - 1) / multiple * multiple;
    c->height = (parameters.height + multiple - 1) / multiple * multiple;
    c->pix_fmt = pixels;
    // The inverse of the frame rate, so that one tick is one picture: 30000/1001 frames per second
    // gives 1001/30000 s.
    c->time_base = AVRational{parameters.rateDen, parameters.rateNum};
    c->framerate = AVRational{parameters.rateNum, parameters.rateDen};
    w.videoStream->time_base = c->time_base;
    // Zero or less leaves the encoder's own key frame distance.
    if (parameters.keyFrameRate > 0)
        c->gop_size = parameters.keyFrameRate;
    if (parameters.codec == EX_FourCC("mp4v") || parameters.codec == EX_FourCC("jpeg")) {
        // Spatial quality 0x400 (lossless) to 0 maps to quantiser 2 to 31.
        const int q = 2 + (0x400 - std::clamp(parameters.quality, 0, 0x400)) * 29 / 0x400;
        // The flag asks for a constant quantiser instead of a bit rate, and global_quality takes
        // it in lambda units. Half quality, 0x200, gives 2 + 512 * 29 / 1024 = 16.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * q;
        if (parameters.codec == EX_FourCC("jpeg"))
            c->color_range = AVCOL_RANGE_JPEG;
    }
    if (parameters.codec == EX_FourCC("avc1")) {
        // For x264 a lower number means a better picture: quality 0x400 gives 0, 0x200 gives 26
        // and 0 gives 51.
        const int crf = 51 - std::clamp(parameters.quality, 0, 0x400) * 51 / 0x400;
        av_opt_set_int(c->priv_data, "crf", crf, 0);
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
    }
    // Containers with this flag keep the codec's headers once in the file header. The encoder must
    // know before it is opened.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(c, encoder, nullptr), QT_Exception::kNilPointer);
    // Copied after opening, as the encoder fills in its header data while it opens.
    Check(avcodec_parameters_from_context(w.videoStream->codecpar, c));

    if (parameters.sound) {
        const AVCodec* soundEncoder = avcodec_find_encoder_by_name(f->soundEncoder);
        if (!soundEncoder)
            throw QT_Exception(QT_Exception::kNilPointer);
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audio = avcodec_alloc_context3(soundEncoder);
        if (!w.audioStream || !w.audio)
            throw QT_Exception(-108);
        AVCodecContext* a = w.audio;
        a->sample_rate = parameters.soundRate;
        // Takes the first sample format the encoder lists; the resampler converts to it, so
        // AddSound's callers need not know it.
        a->sample_fmt = soundEncoder->sample_fmts ? soundEncoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&a->ch_layout, 2);
        a->time_base = AVRational{1, parameters.soundRate};
        if (std::string(f->soundEncoder) == "aac")
            a->bit_rate = 192000;
        if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
            a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(a, soundEncoder, nullptr), QT_Exception::kNilPointer);
        Check(avcodec_parameters_from_context(w.audioStream->codecpar, a));
        w.audioStream->time_base = a->time_base;
        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        // Input is fixed at 44100 Hz, stereo, interleaved 16-bit, which is what AddSound must be
        // given. Output follows the encoder, so with a soundRate of 48000 a second of 44100
        // samples becomes 48000.
        Check(swr_alloc_set_opts2(&w.resampler, &a->ch_layout, a->sample_fmt, a->sample_rate, &stereo,
                                  AV_SAMPLE_FMT_S16, 44100, 0, nullptr),
              -108);
        Check(swr_init(w.resampler), -108);
        // Bridges the resampler's uneven output and the encoder's fixed block size. 4096 is a
        // starting size; the queue grows when more is written.
        w.fifo = av_audio_fifo_alloc(a->sample_fmt, 2, 4096);
        w.soundFrame = av_frame_alloc();
        if (!w.fifo || !w.soundFrame)
            throw QT_Exception(-108);
    }

    Check(avio_open(&w.format->pb, w.temporary.c_str(), AVIO_FLAG_WRITE), kFolderRefused);
    // Both streams have to be complete before the header is written. Writing it may change their
    // time bases, which is why Drain reads them from the stream.
    Check(avformat_write_header(w.format, nullptr));
    w.headerWritten = true;
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.frame || !w.packet)
        throw QT_Exception(-108);
    w.frame->format = c->pix_fmt;
    w.frame->width = c->width;
    w.frame->height = c->height;
    // One picture buffer, reused by each AddPicture.
    Check(av_frame_get_buffer(w.frame, 0), -108);
    m_impl = std::move(impl);
}

void EX_MovieEncoder::AddPicture(const QImage& picture)
{
    if (!m_impl || picture.isNull())
        throw QT_Exception(kBadParameter);
    Impl& w = *m_impl;
    // Gives the scaler one known byte order, whatever format the picture came in.
    const QImage source = picture.convertToFormat(QImage::Format_RGBA8888);
    // Reuses the scaler while the picture size stays the same and makes a new one when it changes,
    // so pictures may differ in size.
    w.scaler = sws_getCachedContext(w.scaler, source.width(), source.height(), AV_PIX_FMT_RGBA, w.video->width,
                                    w.video->height, w.video->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                    nullptr, nullptr, nullptr);
    if (!w.scaler)
        throw QT_Exception(-108);
    // The encoder may still refer to the last picture's buffer; this gives the frame a new one
    // then, so that a queued picture is not overwritten.
    Check(av_frame_make_writable(w.frame), -108);
    const uint8_t* planes[1] = {source.constBits()};
    const int strides[1] = {int(source.bytesPerLine())};
    sws_scale(w.scaler, planes, strides, 0, source.height(), w.frame->data, w.frame->linesize);
    // At 25 frames per second, picture 50 starts at 2 s. The count goes up by one per call, so a
    // still has to be added once for each frame it lasts.
    w.frame->pts = w.nextPicture++;
    Check(avcodec_send_frame(w.video, w.frame));
    w.Drain(w.video, w.videoStream);
}

// Does nothing for a movie without sound, so a caller may pass sound regardless. A frame here is
// one left and one right sample.
void EX_MovieEncoder::AddSound(const int16_t* samples, int frames)
{
    if (!m_impl || !m_impl->audio || frames <= 0)
        return;
    Impl& w = *m_impl;
    // An upper limit that includes samples the resampler held back earlier; the real number comes
    // from swr_convert.
    const int room = swr_get_out_samples(w.resampler, frames);
    uint8_t** out = nullptr;
    int lineSize = 0;
    Check(av_samples_alloc_array_and_samples(&out, &lineSize, 2, std::max(room, 1), w.audio->sample_fmt, 0), -108);
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int got = swr_convert(w.resampler, out, room, in, frames);
    int written = got > 0 ? av_audio_fifo_write(w.fifo, reinterpret_cast<void**>(out), got) : got;
    // Two blocks were allocated, the samples and the array of channel pointers. Both are freed
    // before Check, which may throw; the result waits in written until then.
    av_freep(&out[0]);
    av_freep(&out);
    Check(written);
    w.SendSound(false);
}

// Empties each stage in the order the data flows, then finishes the file and renames it. If a step
// throws before the rename, the target is untouched and the temporary file lasts until Abort, the
// next Open or destruction.
void EX_MovieEncoder::Commit()
{
    if (!m_impl)
        throw QT_Exception(kBadParameter);
    Impl& w = *m_impl;
    if (w.audio) {
        // What the resampler still holds, then the encoder's own delay.
        const int room = swr_get_out_samples(w.resampler, 0);
        if (room > 0) {
            uint8_t** out = nullptr;
            int lineSize = 0;
            Check(av_samples_alloc_array_and_samples(&out, &lineSize, 2, room, w.audio->sample_fmt, 0), -108);
            // A null input asks for the samples held back for the resampling filter; without this
            // the sound would end slightly early.
            const int got = swr_convert(w.resampler, out, room, nullptr, 0);
            if (got > 0)
                av_audio_fifo_write(w.fifo, reinterpret_cast<void**>(out), got);
            av_freep(&out[0]);
            av_freep(&out);
        }
        w.SendSound(true);
        // A null frame ends the stream: the encoder gives out what it has delayed and takes no
        // more frames.
        Check(avcodec_send_frame(w.audio, nullptr));
        w.Drain(w.audio, w.audioStream);
    }
    // Encoders that look ahead still hold pictures here, which would be missing from the end of
    // the movie.
    Check(avcodec_send_frame(w.video, nullptr));
    w.Drain(w.video, w.videoStream);
    Check(av_write_trailer(w.format));
    // Closing writes out the last buffered bytes, so a full disk can first show here. Checked
    // before the rename, it cannot replace a good older movie with a cut one.
    Check(avio_closep(&w.format->pb));
    std::error_code error;
    // Replaces an existing target in one step.
    fs::rename(w.temporary, w.target, error);
    if (error)
        throw QT_Exception(kWriteFailed);
    // The file now belongs to the user under its new name, so the destructor must find nothing to
    // remove.
    w.temporary.clear();
    m_impl.reset();
}

void EX_MovieEncoder::Abort() { m_impl.reset(); }

// ---------------------------------------------------------------- image sequences

// The image writer's compression scale (0 to 100) reaches zlib's levels
// as value * 9 / 91: 67 gives level 6, zlib's default.
static constexpr int kPngDefaultCompression = 67;

EX_ImageSequenceWriter::~EX_ImageSequenceWriter() { Abort(); }

// The result serves both as Qt's format name and as the file extension. An unknown code gives
// "png".
const char* EX_ImageSequenceWriter::ImageFormat(uint32_t codec)
{
    switch (codec) {
    case EX_FourCC("jpeg"): return "jpg";
    case EX_FourCC("tiff"): return "tif";
    case EX_FourCC("BMPf"): return "bmp";
    default: return "png";
    }
}

// Turns a zero-based index into a one-based number: index 0 of 20 frames for walk.png gives
// walk0001.png, and of 20000 frames walk00001.png. The extension comes from the codec, not from
// the target.
std::string EX_ImageSequenceWriter::PictureName(const std::string& target, uint32_t codec, int index, int frames)
{
    const fs::path t(target);
    int digits = 4;
    for (int n = 10000; n <= frames - 1 && digits < 10; n *= 10)
        ++digits;
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", digits, index + 1);
    return (t.parent_path() / (t.stem().string() + number + "." + ImageFormat(codec))).string();
}

void EX_ImageSequenceWriter::Open(const std::string& target, uint32_t codec, int depth, int frames, int quality)
{
    Abort();
    const fs::path t(target);
    // A hidden folder beside the target, so that Commit can rename the pictures on the same file
    // system.
    std::string pattern = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw QT_Exception(kFolderRefused);
    m_folder = pattern;
    m_target = target;
    m_codec = codec;
    m_depth = depth;
    // Fixes the number of digits for the whole sequence; AddPicture and Commit must build the same
    // names from it.
    m_frames = std::max(frames, 1);
    m_quality = quality;
    m_written = 0;
}

void EX_ImageSequenceWriter::AddPicture(const QImage& picture)
{
    if (m_folder.empty() || picture.isNull())
        throw QT_Exception(kBadParameter);
    const std::string name = fs::path(PictureName(m_target, m_codec, m_written, m_frames)).filename().string();
    // JPEG and BMP are written without alpha, whatever the depth.
    const bool alpha = m_depth == 32 && m_codec != EX_FourCC("jpeg") && m_codec != EX_FourCC("BMPf");
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Encoded in memory, then written and flushed with every step checked:
    // the image writer does not look at its file's flush, so a full disk
    // would give a cut picture taken for a whole one.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, ImageFormat(m_codec));
        if (std::string(ImageFormat(m_codec)) == "png") {
            // PNG is lossless at every level: the quality would only choose
            // how hard zlib works, and the top quality means no compression
            // at all. zlib's own default level (6) it is.
            writer.setCompression(kPngDefaultCompression);
        } else if (m_quality >= 0) {
            // A negative quality leaves the writer's default.
            writer.setQuality(m_quality);
        }
        if (!writer.write(image))
            throw QT_Exception(kWriteFailed);
    }
    QFile file(QString::fromStdString((fs::path(m_folder) / name).string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError)
        throw QT_Exception(kWriteFailed);
    file.close();
    // Closing can fail as well, so the state is looked at once more before the picture counts as
    // written.
    if (file.error() != QFileDevice::NoError)
        throw QT_Exception(kWriteFailed);
    // Counted after the last check: if a picture fails, its number is used again by the next call.
    ++m_written;
}

// Moves the pictures out one by one, replacing files of the same name. If a rename fails, the
// pictures before it are already in place and the rest wait in the folder until Abort.
void EX_ImageSequenceWriter::Commit()
{
    if (m_folder.empty())
        throw QT_Exception(kBadParameter);
    for (int i = 0; i < m_written; ++i) {
        const std::string to = PictureName(m_target, m_codec, i, m_frames);
        std::error_code error;
        fs::rename(fs::path(m_folder) / fs::path(to).filename(), to, error);
        if (error)
            throw QT_Exception(kWriteFailed);
    }
    // The folder is empty by now; this removes it and closes the writer.
    Abort();
}

// May be called at any time, also twice. Errors are ignored because the destructor runs this too.
// An empty m_folder marks the writer as closed, and AddPicture and Commit then throw.
void EX_ImageSequenceWriter::Abort()
{
    if (m_folder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    m_folder.clear();
}
