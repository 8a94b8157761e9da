/*
 * Decodes sound bytes held in memory to 16-bit samples with FFmpeg, and hands them to the
 * framework as iterators, buffers and a scene mix. Probe and Decode each run a fresh Decoder over
 * the bytes; the iterator, the buffer factory and the mixer are built on these two. The mixer
 * decodes and places clips in AddBuffers, then FillNextBuffer mixes forward from the shared
 * position until nothing sounds, and GetNextInterrestingFrame tells where to go on. Gateway points
 * the framework's static factory pointers at its own members for as long as it lives.
 */
#include "SwfSoundGateway.h"

#include "document/sound/QT_Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace swfsound {

namespace {

// The framework's code for data that holds no media it can read.
constexpr long kNotMedia = -2048;

// A view of the caller's bytes, which it does not own; at stays between 0 and size.
struct MemoryReader {
    const uint8_t* data;
    int64_t size;
    int64_t at = 0;
};

// Gives a short read near the end and reports the end by AVERROR_EOF, not by 0. With 10000 bytes
// and at = 8192, a request for 4096 returns 1808 and the next one ends.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* r = static_cast<MemoryReader*>(opaque);
    const int64_t n = std::min<int64_t>(size, r->size - r->at);
    if (n <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, r->data + r->at, size_t(n));
    r->at += n;
    return int(n);
}

int64_t seekPacket(void* opaque, int64_t offset, int whence)
{
    auto* r = static_cast<MemoryReader*>(opaque);
    // A question for the total size, answered without moving the position.
    if (whence & AVSEEK_SIZE)
        return r->size;
    int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: to = r->at + offset; break;
    case SEEK_END: to = r->size + offset; break;
    default: return AVERROR(EINVAL);
    }
    // Landing exactly on the end is allowed; the next read then reports the end of the data.
    if (to < 0 || to > r->size)
        return AVERROR(EINVAL);
    r->at = to;
    return to;
}

// Owns everything one decoding needs; every member is freed in reverse.
class Decoder {
public:
    Decoder(const char* bytes, size_t size) : m_reader{reinterpret_cast<const uint8_t*>(bytes), int64_t(size)}
    {
        // A throwing constructor runs no destructor: free what was made.
        try {
            open(bytes, size);
        } catch (...) {
            release();
            throw;
        }
    }
    ~Decoder() { release(); }
    // A copy would free the FFmpeg objects twice, and its m_io would still read through the
    // m_reader of the other object.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void open(const char* bytes, size_t size)
    {
        // Refused before anything is allocated; bytesOf gives exactly this pair for missing data.
        if (!bytes || size == 0)
            throw QT_Exception(kNotMedia);
        constexpr int kBlock = 4096;
        auto* block = static_cast<unsigned char*>(av_malloc(kBlock));
        // From here the block belongs to the context, which may swap it for another one; release
        // therefore frees m_io->buffer and not this pointer.
        m_io = avio_alloc_context(block, kBlock, 0, &m_reader, &readPacket, nullptr, &seekPacket);
        if (!m_io) {
            av_free(block);
            throw QT_Exception(QT_Exception::kNilPointer);
        }
        m_format = avformat_alloc_context();
        if (!m_format)
            throw QT_Exception(QT_Exception::kNilPointer);
        m_format->pb = m_io;
        // Keeps libavformat from closing m_io along with the format, so release frees it itself.
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0) {
            m_format = nullptr; // freed by the failed open
            throw QT_Exception(kNotMedia);
        }
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            throw QT_Exception(kNotMedia);
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            throw QT_Exception(kNotMedia);
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0 ||
            avcodec_open2(m_codec, codec, nullptr) < 0)
            throw QT_Exception(kNotMedia);
        // Both must be positive: the rate feeds the converter and later divides the sample count
        // in the buffer factory, and the channel count sizes the output.
        if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
            throw QT_Exception(kNotMedia);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame)
            throw QT_Exception(QT_Exception::kNilPointer);
    }
    // Also runs on a half-opened decoder, as these FFmpeg calls accept a null pointer and reset
    // what they free. The format goes before m_io because it reads through it.
    void release()
    {
        swr_free(&m_swr);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

    SourceFormat Format() const
    {
        SourceFormat f;
        f.rate = static_cast<unsigned long>(m_codec->sample_rate);
        f.channels = m_codec->ch_layout.nb_channels;
        const int raw = m_format->streams[m_stream]->codecpar->bits_per_raw_sample;
        // The declared precision wins over the size of the decoded sample: 24-bit sound decoded
        // into 32-bit samples reports 24 if the stream says so, and 32 if it says nothing.
        f.bits = raw > 0 ? raw : av_get_bytes_per_sample(m_codec->sample_fmt) * 8;
        return f;
    }

    // Every sample as 16-bit frames at rate (0: the source's) with the
    // source's channels (more than two are mixed down to two).
    std::vector<short> All(unsigned long rate, int& channels)
    {
        // Reads the stream through to its end, so one Decoder yields its samples once; another
        // pass needs a new one.
        AVChannelLayout in{};
        // Some sources give only a channel count with no speaker order; the converter needs a
        // layout, so the usual one for that count is taken.
        if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, m_codec->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&in, &m_codec->ch_layout) < 0)
            throw QT_Exception(QT_Exception::kNilPointer);
        // One channel stays one, two stay two, and six become two.
        channels = std::min(2, in.nb_channels);
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels);
        const int outRate = rate ? int(rate) : m_codec->sample_rate;
        const int made = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, outRate, &in, m_codec->sample_fmt,
                                             m_codec->sample_rate, 0, nullptr);
        // The converter has its own copies of the layouts, so both are released before the check
        // below can throw.
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(m_swr) < 0)
            throw std::runtime_error("the sound's samples cannot be converted");

        std::vector<short> samples;
        auto convert = [&](const uint8_t** data, int count) {
            for (;;) {
                // An upper bound that includes samples the converter still holds. The vector grows
                // to it and is cut back to what was really made: with two channels, room for 1200
                // frames takes 2400 values, and 1152 converted frames leave 2304.
                const int room = swr_get_out_samples(m_swr, count);
                if (room <= 0)
                    return;
                const size_t at = samples.size();
                samples.resize(at + size_t(room) * size_t(channels));
                auto* target = reinterpret_cast<uint8_t*>(samples.data() + at);
                const int n = swr_convert(m_swr, &target, room, data, count);
                if (n < 0)
                    throw std::runtime_error("the sound's samples cannot be converted");
                samples.resize(at + size_t(n) * size_t(channels));
                // Draining gives the converter's tail; stop when it is dry.
                if (data || n == 0)
                    return;
            }
        };
        // One packet may give no frame, one or several. AVERROR(EAGAIN) means the decoder wants
        // more input, which is not a failure.
        auto receive = [&]() {
            for (;;) {
                const int r = avcodec_receive_frame(m_codec, m_frame);
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                    return;
                if (r < 0)
                    throw std::runtime_error("the sound cannot be decoded");
                // extended_data holds one pointer per channel for planar formats and a single one
                // for interleaved formats; the converter was told the sample format and reads
                // either.
                convert(const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
                av_frame_unref(m_frame);
            }
        };
        while (av_read_frame(m_format, m_packet) >= 0) {
            if (m_packet->stream_index == m_stream) {
                // A damaged packet is left out, as players do.
                if (avcodec_send_packet(m_codec, m_packet) >= 0)
                    receive();
            }
            // Each read hands over a new reference, so it is dropped for packets of other streams
            // too.
            av_packet_unref(m_packet);
        }
        // A null packet tells the decoder to give up the frames it still holds back. These must
        // pass through the converter before the converter's own tail is drained, or the end would
        // come out of order.
        avcodec_send_packet(m_codec, nullptr);
        receive();
        convert(nullptr, 0);
        return samples;
    }

private:
    MemoryReader m_reader;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_swr = nullptr;
    int m_stream = -1;
};

// Both counts are 1 or 2 here: All gives at most two channels and Decode checks the request.
std::vector<short> toChannels(std::vector<short> samples, int from, int to)
{
    if (from == to)
        return samples;
    if (from == 1) {
        std::vector<short> stereo(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            stereo[2 * i] = stereo[2 * i + 1] = samples[i];
        return stereo;
    }
    std::vector<short> mono(samples.size() / 2);
    // The sum is taken as int, since two loud sides such as 30000 and 30001 exceed a short; the
    // mean is 30000, with the half cut off towards zero.
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = short((int(samples[2 * i]) + samples[2 * i + 1]) / 2);
    return mono;
}

// The size is cleared first, so missing data gives null and 0. The pointer belongs to the sound
// data and must not be freed.
const char* bytesOf(const UT_SharedPtr<SE_SoundData>& data, unsigned long& size)
{
    size = 0;
    return data ? data->GetSoundDataPtr(size) : nullptr;
}

} // namespace

SourceFormat Probe(const char* bytes, size_t size)
{
    Decoder decoder(bytes, size);
    SourceFormat format = decoder.Format();
    int channels = 0;
    // Decodes the whole sound just to count it, so the figure is what Decode would really produce
    // at the source rate, at the cost of a full pass.
    const size_t count = decoder.All(0, channels).size();
    // The divisor is the channel count after mixing down, not format.channels, which may be
    // larger: 88200 values in two channels are 44100 frames.
    format.samples = static_cast<unsigned long>(count / size_t(std::max(1, channels)));
    return format;
}

std::vector<short> Decode(const char* bytes, size_t size, unsigned long rate, int channels)
{
    if (channels != 1 && channels != 2)
        throw std::runtime_error("one or two channels only");
    Decoder decoder(bytes, size);
    int decoded = 0;
    std::vector<short> samples = decoder.All(rate, decoded);
    return toChannels(std::move(samples), decoded, channels);
}

std::string WavBytes(const std::vector<short>& samples, unsigned long rate, int channels)
{
    std::string out;
    // Writes by shifts, low byte first, so the result does not depend on the machine's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    out += "RIFF";
    // The size leaves out the first 8 bytes of the file. The 36 are the WAVE mark (4), the format
    // chunk with its header (8 + 16) and the data chunk's header (8).
    u32(36 + dataSize);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 22050 in stereo gives 88200 and 4.
    u32(uint32_t(rate * unsigned(channels) * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out += "data";
    u32(dataSize);
    for (short s : samples)
        u16(uint16_t(s));
    return out;
}

// ---- sound data ----

bool MemorySoundData::ImportFile_priv(const char* bytes, unsigned long size)
{
    // Copies the bytes and replaces any held before, so the caller may drop its buffer afterwards.
    m_block.assign(bytes, size);
    return true;
}

char** MemorySoundData::GetHandle()
{
    if (m_block.empty())
        return nullptr;
    // Taken afresh at each call, because importing or adding data can move the block; a handle
    // should not be kept across such a change.
    m_pointer = m_block.data();
    return &m_pointer;
}

// ---- iterator ----

FfmpegSoundIterator::FfmpegSoundIterator(const UT_SharedPtr<SE_SoundData>& data) : m_data(data)
{
    unsigned long size = 0;
    const char* bytes = bytesOf(data, size);
    // Lets Probe's exception out, so an iterator exists only for sound that can be decoded, and
    // its format is known before Begin.
    m_format = Probe(bytes, size);
}

// Decodes the whole sound at the wanted format up front. A refused format returns false and leaves
// earlier samples and position alone; undecodable bytes throw.
bool FfmpegSoundIterator::Begin(unsigned long rate, int bits, int channels)
{
    if (bits != 16 || rate == 0 || (channels != 1 && channels != 2))
        return false;
    unsigned long size = 0;
    const char* bytes = bytesOf(m_data, size);
    m_samples = Decode(bytes, size, rate, channels);
    m_outChannels = channels;
    m_at = 0;
    return true;
}

bool FfmpegSoundIterator::FillNextBuffer(void* out, unsigned long& frames)
{
    // Zero channels means no Begin has succeeded yet.
    if (m_outChannels == 0) {
        frames = 0;
        return false;
    }
    const size_t left = (m_samples.size() - m_at) / size_t(m_outChannels);
    // On entry frames is the room in the buffer, on return the number written. With 10 frames
    // left, a request for 4096 gives 10 and true, and the next call gives 0 and false.
    frames = std::min<unsigned long>(frames, left);
    std::memcpy(out, m_samples.data() + m_at, frames * size_t(m_outChannels) * sizeof(short));
    m_at += frames * size_t(m_outChannels);
    return frames > 0;
}

// ---- buffers ----

FfmpegSoundBuffer::FfmpegSoundBuffer(const UT_SharedPtr<SE_SoundData>& data) : SE_SoundBufferIntrf(data)
{
    // Paired with Unregister in the destructor, so the factory's register follows the lifetime of
    // each buffer.
    SE_SoundBufferFactoryAbstract::Register(this);
}

FfmpegSoundBuffer::~FfmpegSoundBuffer() { SE_SoundBufferFactoryAbstract::Unregister(this); }

SE_SoundBufferIntrf* FfmpegSoundBufferFactory::Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc)
{
    if (!data)
        return nullptr;
    auto* buffer = new FfmpegSoundBuffer(data);
    buffer->SetProperties(desc);
    return buffer;
}

SE_SoundBufferIntrf* FfmpegSoundBufferFactory::Create(UT_SharedPtr<SE_SoundData> data, int frameRate)
{
    if (!data)
        return nullptr;
    // Counted before the bytes are probed, so an attempt that throws is counted as well.
    ++opened[data->GetName().utf8()];
    unsigned long size = 0;
    const char* bytes = bytesOf(data, size);
    const SourceFormat format = Probe(bytes, size);
    SE_SoundBufferDesc desc;
    const double seconds = double(format.samples) / double(format.rate);
    // Rounded up so that a last, partly filled frame is still covered: 1.5 s at 24 frames a second
    // gives 36, and 1.51 s gives 37.
    desc.m_stopFrame = uint32_t(std::ceil(seconds * std::max(1, frameRate)));
    return Create(data, desc);
}

SE_SoundBufferIntrf* FfmpegSoundBufferFactory::Clone(SE_SoundBufferIntrf* buffer)
{
    // Goes through the overload that takes a description, so a clone neither reads the bytes nor
    // adds to opened.
    return buffer ? Create(buffer->GetSoundData(), buffer->GetProperties()) : nullptr;
}

SE_SoundDataIteratorInterface* FfmpegSoundBufferFactory::GetIterator(SE_SoundBufferIntrf* buffer)
{
    if (!buffer || !buffer->GetSoundData())
        return nullptr;
    ++opened[buffer->GetSoundData()->GetName().utf8()];
    return new FfmpegSoundIterator(buffer->GetSoundData());
}

// ---- mixer ----

FfmpegTrackMixer::FfmpegTrackMixer(unsigned long rate, int channels, int frameRate)
    : m_rate(rate ? rate : 22050), m_channels(channels == 1 ? 1 : 2), m_fps(std::max(1, frameRate))
{
}

// Multiplies before dividing and works from frame 0 each time, so rounding does not pile up: at
// 22050 and 24 frames a second, frame 1 is sample 918 (from 918.75) and frame 24 is exactly 22050.
// Frames below 0 count as 0.
uint64_t FfmpegTrackMixer::sampleOf(long frame) const
{
    return frame <= 0 ? 0 : uint64_t(frame) * m_rate / uint64_t(m_fps);
}

void FfmpegTrackMixer::AddBuffers(const AS_SoundCol& column)
{
    for (const AS_SoundColElem& e : column) {
        if (!e.m_buffer)
            continue;
        const UT_SharedPtr<SE_SoundData> data = e.m_buffer->GetSoundData();
        if (!data)
            continue;
        // A sound used by several elements is decoded once.
        auto found = m_decoded.find(data.get());
        if (found == m_decoded.end()) {
            unsigned long size = 0;
            const char* bytes = bytesOf(data, size);
            std::vector<short> pcm;
            try {
                // Clips are kept in stereo whatever the output is; FillNextBuffer folds them to
                // mono at the end. After a failure the empty result is stored too, so the sound is
                // not tried again, and its clip is dropped below for having no length.
                pcm = Decode(bytes, size, m_rate, 2);
            } catch (const std::exception&) {
                // Undecodable sounds are silent in the mix.
            }
            found = m_decoded.emplace(data.get(), std::move(pcm)).first;
        }
        const SE_SoundBufferDesc& desc = e.m_buffer->GetProperties();
        Clip clip;
        // A map does not move its entries when others are added, so the pointer stays good as
        // m_decoded grows.
        clip.pcm = &found->second;
        clip.startFrame = int64_t(e.m_frameOffset) + e.m_startFrame;
        clip.from = int64_t(sampleOf(long(clip.startFrame)));
        clip.to = int64_t(sampleOf(long(int64_t(e.m_frameOffset) + e.m_endFrame)));
        clip.skip = int64_t(sampleOf(e.m_skip));
        const int64_t total = int64_t(clip.pcm->size() / 2);
        // Times in seconds become stereo frames kept within the sound. At 22050, in 0.5 and out 2
        // on a three-second sound give in = 11025, out = 44100 and length = 33075.
        clip.in = std::clamp<int64_t>(std::llround(double(desc.m_inTime) * double(m_rate)), 0, total);
        const int64_t out =
            desc.m_outTime > 0 ? std::min<int64_t>(std::llround(double(desc.m_outTime) * double(m_rate)), total) : total;
        clip.length = std::max<int64_t>(0, out - clip.in);
        clip.loops = std::max<uint32_t>(1, desc.m_loopCount);
        clip.volume = desc.m_volume;
        clip.envelope = desc.m_envelope.GetPoints();
        // FillNextBuffer takes a remainder by length, so a clip of length 0 must never get into
        // the list.
        if (clip.length > 0 && clip.to > clip.from)
            m_clips.push_back(std::move(clip));
    }
}

// Converts nothing: it accepts only the format the mixer was built with. It also goes back to
// sample 0, so a seek has to come after it.
bool FfmpegTrackMixer::Begin(unsigned long rate, int bits, int channels)
{
    if (bits != 16 || rate != m_rate || channels != m_channels)
        return false;
    m_at = 0;
    return true;
}

bool FfmpegTrackMixer::sounds(const Clip& clip, int64_t at) const
{
    if (at < clip.from || at >= clip.to)
        return false;
    // A clip can fall silent before its range ends: with from 0, to 44100, length 10000, loops 2
    // and no skip, it stops at sample 20000.
    return at - clip.from + clip.skip < clip.length * clip.loops;
}

// position counts within the current loop, so the envelope starts over with each one.
float FfmpegTrackMixer::envelopeAt(const Clip& clip, int64_t position, int side) const
{
    if (clip.envelope.empty())
        return 1.0f;
    const float t = float(double(position) / double(m_rate));
    auto level = [side](const SE_EnvelopeDesc::TimeAndLevels& p) { return side == 0 ? p.m_level1 : p.m_level2; };
    if (t <= clip.envelope.front().m_time)
        return level(clip.envelope.front());
    for (size_t i = 1; i < clip.envelope.size(); ++i) {
        const auto& a = clip.envelope[i - 1];
        const auto& b = clip.envelope[i];
        // The first point at or after t closes the segment. Between level 0 at 0 s and level 1 at
        // 2 s, t = 0.5 gives 0.25. Two points at the same time make a step: the earlier one holds
        // at that instant, the later one just after it.
        if (t <= b.m_time) {
            const float span = b.m_time - a.m_time;
            return span <= 0 ? level(b) : level(a) + (level(b) - level(a)) * (t - a.m_time) / span;
        }
    }
    return level(clip.envelope.back());
}

bool FfmpegTrackMixer::FillNextBuffer(void* out, unsigned long& frames)
{
    auto* target = static_cast<short*>(out);
    // The stop frame itself is not played; a negative m_stop means no limit.
    const int64_t stop = m_stop >= 0 ? int64_t(sampleOf(m_stop)) : INT64_MAX;
    unsigned long n = 0;
    for (; n < frames; ++n) {
        const int64_t at = int64_t(m_at) + int64_t(n);
        if (at >= stop)
            break;
        bool any = false;
        float mix[2] = {0, 0};
        for (const Clip& clip : m_clips) {
            if (!sounds(clip, at))
                continue;
            any = true;
            // Folds the time into one loop. With from = 1000, length = 10000 and no skip, sample
            // 13500 is 12500 into the play and so at position 2500; with in = 500 it reads stereo
            // frame 3000, index 6000.
            const int64_t position = (at - clip.from + clip.skip) % clip.length;
            const size_t i = size_t(clip.in + position) * 2;
            for (int side = 0; side < 2; ++side)
                mix[side] += float((*clip.pcm)[i + size_t(side)]) * clip.volume * envelopeAt(clip, position, side);
        }
        // Tests whether a clip covers this sample, not whether the sum is zero, so a clip at
        // volume 0 keeps the mix running.
        if (!any)
            break;
        if (m_channels == 2) {
            // Limited only after all clips are added: two at 30000 make 60000, which is written as
            // 32767 instead of wrapping to a negative value.
            target[2 * n] = short(std::clamp(std::lround(mix[0]), -32768L, 32767L));
            target[2 * n + 1] = short(std::clamp(std::lround(mix[1]), -32768L, 32767L));
        } else {
            target[n] = short(std::clamp(std::lround((mix[0] + mix[1]) / 2), -32768L, 32767L));
        }
    }
    m_at += n;
    // A stretch that ends inside the buffer is returned as a short count with true; the next call
    // starts on the silence and returns false.
    frames = n;
    return n > 0;
}

bool FfmpegTrackMixer::GetNextInterrestingFrame(long& frame)
{
    // The frame under the position; a clip starting there already had its
    // chance to sound.
    const int64_t now = int64_t(m_at * uint64_t(m_fps) / m_rate);
    // Doubles as the mark for nothing found, and is what the caller gets in frame along with
    // false. With clips at 5, 30 and 12 and the position in frame 8, the answer is 12; with a stop
    // frame of 12 there is none.
    int64_t best = -1;
    for (const Clip& clip : m_clips) {
        const int64_t f = clip.startFrame;
        if (f > now && (m_stop < 0 || f < m_stop) && (best < 0 || f < best))
            best = f;
    }
    frame = long(best);
    return best >= 0;
}

// ---- manager ----

bool FfmpegSoundManager::IsFormatSupported(const UT_String& extension)
{
    // Case does not matter, but the extension must come without its dot.
    const std::string e = extension.ToQString().toLower().toStdString();
    return e == "wav" || e == "wave" || e == "aif" || e == "aiff" || e == "aifc" || e == "mp3" || e == "au";
}

MMX_SoundTrackDataIterator* FfmpegSoundManager::CreateSoundTrackDataIterator(bool, unsigned long rate, int bits,
                                                                               int channels, int frameRate)
{
    // A refused request gives null and is not counted in mixers. Rate and channels are not
    // refused: the mixer turns a rate of 0 into 22050 and any channel count but 1 into stereo.
    if (bits != 16)
        return nullptr;
    ++mixers;
    return new FfmpegTrackMixer(rate, channels, frameRate);
}

// ---- installation ----

Gateway::Gateway()
    : m_previousData(SE_SoundDataAbstrFactory::m_impl), m_previousBuffers(SE_SoundBufferFactoryAbstract::m_impl),
      m_previousManager(SE_SoundPlayerManagerAbstract::m_impl)
{
    // The decoders' notes on timestamps of MP3 padding are not failures.
    av_log_set_level(AV_LOG_ERROR);
    // The pointers lead to members of this object, and the old values were saved in the
    // initializer list before being overwritten here.
    SE_SoundDataAbstrFactory::m_impl = &dataFactory;
    SE_SoundBufferFactoryAbstract::m_impl = &buffers;
    SE_SoundPlayerManagerAbstract::m_impl = &manager;
}

// Puts back what this object found, so nested gateways must be destroyed in the reverse order of
// their creation.
Gateway::~Gateway()
{
    SE_SoundPlayerManagerAbstract::m_impl = m_previousManager;
    SE_SoundBufferFactoryAbstract::m_impl = m_previousBuffers;
    SE_SoundDataAbstrFactory::m_impl = m_previousData;
}

UT_SharedPtr<SE_SoundData> Gateway::Data(const std::string& name, const std::string& bytes)
{
    UT_SharedPtr<SE_SoundData> data(new SE_SoundData);
    // The size goes along with the pointer because sound bytes may contain zeros, while the name
    // is passed as a C string.
    data->ImportFile_priv(bytes.data(), static_cast<unsigned long>(bytes.size()), UT_String(name.c_str()));
    return data;
}

} // namespace swfsound
