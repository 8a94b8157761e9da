#include "media/sound/MMX_QTSoundDataIterator.h"

#include "document/sound/QT_Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace {

constexpr int kIoBufferBytes = 32768;
// Packets decoded again before the one holding a sought frame: MP3's bit
// reservoir and AAC's overlap reach back less than this.
constexpr int kCompressedPreRoll = 7;
// Source samples fed to the converter before a sought frame when the rate
// changes: more than its filter reaches at any ratio we are asked for.
constexpr int64_t kConverterLeadIn = 2048;
// What the converter accepts.
constexpr int kMaxChannels = 8;
constexpr unsigned long kMaxRate = 768000;
// A frame count the length fields of the sound formats never reach.
constexpr int64_t kLengthUnknown = std::numeric_limits<int64_t>::max();

// The platform statuses the sound readers report.
constexpr long kFileNotFound = -43;
constexpr long kNoCodec = -8961;
constexpr long kInvalidMedia = -2008;
constexpr long kMemoryFull = -108;

void freePacket(AVPacket*& packet) { av_packet_free(&packet); }

} // namespace

MMX_QTSoundDataIterator::MMX_QTSoundDataIterator(UT_SharedPtr<SE_SoundData> sound) : m_sound(sound)
{
    try {
        open();
    } catch (...) {
        close();
        throw;
    }
}

MMX_QTSoundDataIterator::~MMX_QTSoundDataIterator() { close(); }

void MMX_QTSoundDataIterator::close()
{
    for (Packet& p : m_packets)
        freePacket(p.packet);
    m_packets.clear();
    swr_free(&m_converter);
    avcodec_free_context(&m_decoder);
    av_frame_free(&m_frame);
    if (m_format)
        avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_bytes && m_sound)
        m_sound->UnlockData();
    m_bytes = nullptr;
}

int MMX_QTSoundDataIterator::readBytes(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<MMX_QTSoundDataIterator*>(opaque);
    const int64_t left = self->m_size - self->m_at;
    if (left <= 0)
        return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buffer, self->m_bytes + self->m_at, size_t(n));
    self->m_at += n;
    return n;
}

int64_t MMX_QTSoundDataIterator::seekBytes(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<MMX_QTSoundDataIterator*>(opaque);
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return self->m_size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = self->m_at + offset; break;
    case SEEK_END: to = self->m_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0 || to > self->m_size)
        return AVERROR(EINVAL);
    self->m_at = to;
    return to;
}

void MMX_QTSoundDataIterator::open()
{
    unsigned long size = 0;
    char* bytes = m_sound ? m_sound->GetSoundDataPtr(size) : nullptr;
    if (!bytes || size == 0) {
        if (bytes)
            m_sound->UnlockData();
        throw QT_Exception(kFileNotFound);
    }
    // Held locked as long as the decoder reads it.
    m_bytes = reinterpret_cast<const uint8_t*>(bytes);
    m_size = int64_t(size);
    m_name = m_sound->GetName();

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        throw QT_Exception(kMemoryFull);
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &readBytes, nullptr, &seekBytes);
    if (!m_io) {
        av_free(buffer);
        throw QT_Exception(kMemoryFull);
    }
    m_format = avformat_alloc_context();
    if (!m_format)
        throw QT_Exception(kMemoryFull);
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name only helps the probe; nothing is opened by it.
    const std::string hint = m_name.utf8();
    if (int status = avformat_open_input(&m_format, hint.c_str(), nullptr, nullptr); status < 0) {
        m_format = nullptr; // freed by the failed open
        throw QT_Exception(kInvalidMedia, "not a sound file");
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        throw QT_Exception(kInvalidMedia, "no stream information");
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_stream < 0)
        throw QT_Exception(QT_Exception::kNilPointer, "no sound track");
    const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
    if (par->sample_rate <= 0 || par->sample_rate > int(kMaxRate) || par->ch_layout.nb_channels <= 0 ||
        par->ch_layout.nb_channels > 64)
        throw QT_Exception(kInvalidMedia, "sound format out of range");
    // Anything but plain PCM (MP3, AAC, ADPCM...) may need the packets
    // before to decode a packet: restarted a few packets early.
    const bool pcm = par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    m_preRoll = pcm ? 0 : kCompressedPreRoll;

    m_frame = av_frame_alloc();
    if (!m_frame)
        throw QT_Exception(kMemoryFull);
    restartDecoder();
    m_sourceRate = par->sample_rate;
    m_sourceChannels = par->ch_layout.nb_channels;
    m_sourceBits = av_get_bytes_per_sample(m_decoder->sample_fmt) == 1 ? 8 : 16;
    m_rate = (unsigned long)m_sourceRate;
    m_bits = m_sourceBits;
    m_channels = std::min(m_sourceChannels, kMaxChannels);

    indexPackets();

    // The length the container declares: the end of its last packet (an
    // edit list shortens that packet by the encoder's padding).
    int64_t declared = 0;
    if (!m_packets.empty()) {
        const AVStream* st = m_format->streams[m_stream];
        const Packet& last = m_packets.back();
        const int64_t duration = last.packet->duration > 0
                                     ? av_rescale_q(last.packet->duration, st->time_base, AVRational{1, m_sourceRate})
                                     : av_get_audio_frame_duration2(st->codecpar, last.packet->size);
        declared = std::max<int64_t>(0, last.first + std::max<int64_t>(0, duration));
    }
    SE_SoundData::SoundFormat stored;
    if (m_sound->GetSoundFormat(stored) && stored.m_sourceFrames > 0) {
        m_sourceFrames = stored.m_sourceFrames;
    } else if (m_preRoll == 0) {
        // Uncompressed: every packet's length is known without decoding.
        m_sourceFrames = (unsigned long)declared;
    } else {
        // Decoded once to count what a reader will get, up to the declared
        // end (the decoder drops the padding a gapless header declares).
        m_sourceFrames = (unsigned long)declared;
        Reset(m_rate, m_bits, m_channels);
        startAt(0);
        const size_t frameBytes = size_t(m_channels) * size_t(m_bits / 8);
        std::vector<uint8_t> scratch(frameBytes * 32768);
        unsigned long total = 0;
        for (;;) {
            unsigned long frames = 32768;
            if (!FillNextBuffer(scratch.data(), frames))
                break;
            total += frames;
        }
        m_sourceFrames = total;
    }
    Reset(m_rate, m_bits, m_channels);
    startAt(0);
}

void MMX_QTSoundDataIterator::restartDecoder()
{
    avcodec_free_context(&m_decoder);
    const AVStream* st = m_format->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        throw QT_Exception(kNoCodec);
    m_decoder = avcodec_alloc_context3(codec);
    if (!m_decoder)
        throw QT_Exception(kMemoryFull);
    if (avcodec_parameters_to_context(m_decoder, st->codecpar) < 0)
        throw QT_Exception(kInvalidMedia);
    // Lets the decoder move time stamps past the samples it drops at the
    // start (encoder delay), so that they keep naming the samples.
    m_decoder->pkt_timebase = st->time_base;
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder, codec, nullptr) < 0)
        throw QT_Exception(kNoCodec);
}

void MMX_QTSoundDataIterator::indexPackets()
{
    const AVStream* st = m_format->streams[m_stream];
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw QT_Exception(kMemoryFull);
    // The bytes are in memory: at most one packet per byte, and reading
    // stops at their end.
    while (av_read_frame(m_format, packet) >= 0) {
        if (packet->stream_index == m_stream && packet->size > 0) {
            Packet p;
            p.packet = av_packet_clone(packet);
            if (!p.packet) {
                av_packet_free(&packet);
                throw QT_Exception(kMemoryFull);
            }
            m_packets.push_back(p);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);

    // Sample 0 is the first sample the decoder gives from the start; its
    // time stamp places every packet.
    m_originKnown = false;
    for (size_t i = 0; i < m_packets.size() && !m_originKnown; ++i) {
        if (avcodec_send_packet(m_decoder, m_packets[i].packet) < 0)
            continue;
        while (avcodec_receive_frame(m_decoder, m_frame) >= 0) {
            const int64_t ts = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->pkt_dts;
            if (!m_originKnown && ts != AV_NOPTS_VALUE && m_frame->nb_samples > 0) {
                m_originPts = ts;
                m_originKnown = true;
            }
            av_frame_unref(m_frame);
        }
    }
    restartDecoder();
    int64_t next = 0;
    for (Packet& p : m_packets) {
        const int64_t ts = p.packet->pts != AV_NOPTS_VALUE ? p.packet->pts : p.packet->dts;
        if (m_originKnown && ts != AV_NOPTS_VALUE)
            p.first = av_rescale_q(ts - m_originPts, st->time_base, AVRational{1, m_sourceRate});
        else
            p.first = next;
        const int64_t duration = p.packet->duration > 0
                                     ? av_rescale_q(p.packet->duration, st->time_base, AVRational{1, m_sourceRate})
                                     : av_get_audio_frame_duration2(st->codecpar, p.packet->size);
        next = p.first + std::max<int64_t>(0, duration);
    }
    // Damaged time stamps must not send a search backwards.
    for (size_t i = 1; i < m_packets.size(); ++i)
        m_packets[i].first = std::max(m_packets[i].first, m_packets[i - 1].first);
}

int64_t MMX_QTSoundDataIterator::sampleOf(const AVFrame* frame) const
{
    const int64_t ts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->pkt_dts;
    if (!m_originKnown || ts == AV_NOPTS_VALUE)
        return m_running;
    return av_rescale_q(ts - m_originPts, m_format->streams[m_stream]->time_base, AVRational{1, m_sourceRate});
}

unsigned long MMX_QTSoundDataIterator::GetSampleCount() const
{
    if (int64_t(m_sourceFrames) == kLengthUnknown)
        return (unsigned long)kLengthUnknown;
    if (m_sourceRate <= 0)
        return 0;
    const double frames = double(m_sourceFrames) * double(m_rate) / double(m_sourceRate);
    if (!(frames > 0.0))
        return 0;
    return frames >= 4294967295.0 ? 4294967295ul : (unsigned long)frames;
}

void MMX_QTSoundDataIterator::Reset(unsigned long rate, int bits, int channels)
{
    m_pending.clear();
    m_pendingAt = 0;
    m_position = 0;
    if (rate == m_rate && bits == m_bits && channels == m_channels)
        return;
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    swr_free(&m_converter);
}

bool MMX_QTSoundDataIterator::Begin(unsigned long rate, int bits, int channels)
{
    if (rate == 0 || rate > kMaxRate || (bits != 8 && bits != 16) || channels < 1 || channels > kMaxChannels) {
        m_failed = true;
        return false;
    }
    m_failed = false;
    try {
        Reset(rate, bits, channels);
        startAt(0);
    } catch (const std::exception&) {
        m_failed = true;
        return false;
    }
    return true;
}

void MMX_QTSoundDataIterator::Seek(unsigned long frame)
{
    if (m_rate == 0)
        return;
    try {
        Reset(m_rate, m_bits, m_channels);
        startAt(std::min(frame, GetSampleCount()));
    } catch (const std::exception&) {
        m_failed = true;
    }
}

void MMX_QTSoundDataIterator::startAt(unsigned long frame)
{
    const int64_t source = m_sourceRate;
    const int64_t output = int64_t(m_rate);
    const int64_t target = int64_t(frame) * source / output;
    int64_t from = target;
    int64_t outputFrom = int64_t(frame);
    if (source != output && target > 0) {
        // Start on a source sample that falls exactly on an output frame,
        // early enough that the converter has settled by the target.
        const int64_t g = std::gcd(source, output);
        const int64_t period = source / g;
        from = std::max<int64_t>(0, (target - kConverterLeadIn) / period * period);
        outputFrom = from / period * (output / g);
    }
    // The last packet starting at or before the first wanted sample, then
    // the pre-roll before it.
    size_t packet = 0;
    if (!m_packets.empty()) {
        auto after = std::upper_bound(m_packets.begin(), m_packets.end(), from,
                                      [](int64_t s, const Packet& p) { return s < p.first; });
        packet = after == m_packets.begin() ? 0 : size_t(after - m_packets.begin()) - 1;
        packet = packet > size_t(m_preRoll) ? packet - size_t(m_preRoll) : 0;
    }
    restartDecoder();
    if (m_converter && swr_init(m_converter) < 0)
        swr_free(&m_converter);
    m_next = packet;
    m_drained = false;
    m_flushed = false;
    m_running = m_packets.empty() ? 0 : m_packets[packet].first;
    m_sourceFrom = from;
    m_converted = 0;
    m_outputFrom = outputFrom;
    m_dropOutput = (unsigned long)(int64_t(frame) - outputFrom);
    m_pending.clear();
    m_pendingAt = 0;
    m_position = frame;
}

bool MMX_QTSoundDataIterator::openConverter()
{
    swr_free(&m_converter);
    // Both start zeroed: av_channel_layout_copy frees what its destination
    // holds first, and av_channel_layout_default leaves the mask and the
    // opaque pointer alone for a channel count it has no layout for.
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_channels);
    AVChannelLayout in{};
    if (m_decoder->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&m_decoder->ch_layout)) {
        if (av_channel_layout_copy(&in, &m_decoder->ch_layout) < 0) {
            av_channel_layout_uninit(&out);
            return false;
        }
    } else {
        av_channel_layout_default(&in, m_decoder->ch_layout.nb_channels);
    }
    const AVSampleFormat format = m_bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    const int status = swr_alloc_set_opts2(&m_converter, &out, format, int(m_rate), &in, m_decoder->sample_fmt,
                                           m_decoder->sample_rate, 0, nullptr);
    // A mono sound plays at its own level on every output channel; the
    // converter's default spreads it 3 dB quieter, as a centre speaker.
    bool matrixSet = true;
    if (status >= 0 && in.nb_channels == 1 && out.nb_channels > 1) {
        const std::vector<double> everyChannel(size_t(out.nb_channels), 1.0);
        matrixSet = swr_set_matrix(m_converter, everyChannel.data(), 1) >= 0;
    }
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (status < 0 || !matrixSet || swr_init(m_converter) < 0) {
        swr_free(&m_converter);
        return false;
    }
    m_converterFormat = m_decoder->sample_fmt;
    m_converterRate = m_decoder->sample_rate;
    m_converterChannels = m_decoder->ch_layout.nb_channels;
    ++m_converterOpens;
    return true;
}

bool MMX_QTSoundDataIterator::convert(const AVFrame* frame, int64_t first)
{
    const uint8_t** in = nullptr;
    const uint8_t* planes[64] = {};
    int count = 0;
    if (frame) {
        // The frame's samples before the wanted start and past the sound's
        // end are dropped here, in source samples: exact at any rate.
        int64_t begin = std::max<int64_t>(0, m_sourceFrom - first);
        int64_t end = frame->nb_samples;
        if (int64_t(m_sourceFrames) != kLengthUnknown)
            end = std::min<int64_t>(end, int64_t(m_sourceFrames) - first);
        if (begin >= end)
            return true;
        if (!m_converter && !openConverter())
            return false;
        // The decoder takes each frame's format as its own, so the frame is
        // held to what the converter was made for: a stream that changes
        // format midway is not one sound.
        if (frame->format != m_converterFormat || frame->sample_rate != m_converterRate ||
            frame->ch_layout.nb_channels != m_converterChannels)
            return false;
        const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        if (channels > 64)
            return false;
        if (av_sample_fmt_is_planar(AVSampleFormat(frame->format))) {
            for (int c = 0; c < channels; ++c)
                planes[c] = frame->extended_data[c] + begin * bytes;
        } else {
            planes[0] = frame->extended_data[0] + begin * bytes * channels;
        }
        in = planes;
        count = int(end - begin);
    }
    if (!m_converter && !openConverter())
        return false;
    const int frameBytes = m_channels * (m_bits / 8);
    for (;;) {
        const int room = std::max(swr_get_out_samples(m_converter, count), 0) + 32;
        const size_t at = m_pending.size();
        m_pending.resize(at + size_t(room) * size_t(frameBytes));
        uint8_t* out = m_pending.data() + at;
        const int made = swr_convert(m_converter, &out, room, in, count);
        if (made < 0) {
            m_pending.resize(at);
            return false;
        }
        m_pending.resize(at + size_t(made) * size_t(frameBytes));
        m_converted += made;
        // Converted frames before the position (the lead-in of a seek).
        if (m_dropOutput > 0 && m_pending.size() > m_pendingAt) {
            const size_t drop =
                std::min<size_t>(size_t(m_dropOutput), (m_pending.size() - m_pendingAt) / size_t(frameBytes));
            m_pendingAt += drop * size_t(frameBytes);
            m_dropOutput -= (unsigned long)drop;
        }
        in = nullptr;
        count = 0;
        // Draining gives what the converter still holds, maybe in pieces.
        if (frame || made == 0)
            return true;
    }
}

bool MMX_QTSoundDataIterator::produce()
{
    if (m_failed)
        return false;
    if (!m_drained) {
        int status = 0;
        if (m_next < m_packets.size()) {
            status = avcodec_send_packet(m_decoder, m_packets[m_next++].packet);
            // A damaged packet is left out; the next one may decode.
            if (status < 0 && status != AVERROR(EAGAIN))
                return true;
        } else {
            avcodec_send_packet(m_decoder, nullptr);
            m_drained = true;
        }
        for (;;) {
            status = avcodec_receive_frame(m_decoder, m_frame);
            if (status < 0)
                break;
            const int64_t first = sampleOf(m_frame);
            m_running = first + m_frame->nb_samples;
            const bool ok = convert(m_frame, first);
            av_frame_unref(m_frame);
            if (!ok) {
                m_failed = true;
                return false;
            }
        }
        return true;
    }
    if (!m_flushed) {
        m_flushed = true;
        if (m_converter && !convert(nullptr, 0)) {
            m_failed = true;
            return false;
        }
        return true;
    }
    return false;
}

bool MMX_QTSoundDataIterator::FillNextBuffer(void* out, unsigned long& frames)
{
    if (frames == 0)
        return true;
    const unsigned long wanted = frames;
    frames = 0;
    if (m_rate == 0 || m_failed)
        return false;
    try {
        const size_t frameBytes = size_t(m_channels) * size_t(m_bits / 8);
        const unsigned long length = GetSampleCount();
        const unsigned long left = m_position < length ? length - m_position : 0;
        const unsigned long want = std::min(wanted, left);
        auto* to = static_cast<uint8_t*>(out);
        unsigned long done = 0;
        while (done < want) {
            const size_t ready = (m_pending.size() - m_pendingAt) / frameBytes;
            if (ready > 0) {
                const size_t take = std::min<size_t>(ready, want - done);
                std::memcpy(to + done * frameBytes, m_pending.data() + m_pendingAt, take * frameBytes);
                m_pendingAt += take * frameBytes;
                done += (unsigned long)take;
                continue;
            }
            m_pending.clear();
            m_pendingAt = 0;
            if (!produce())
                break;
        }
        if (m_pendingAt == m_pending.size()) {
            m_pending.clear();
            m_pendingAt = 0;
        }
        frames = done;
        m_position += done;
        return done > 0;
    } catch (const std::bad_alloc&) {
        m_failed = true;
        frames = 0;
        return false;
    }
}
