// The SWF ADPCM codec: about 10 minutes of 22050 Hz stereo (3229 packets of
// 4096 frames, a music-like mix of tones and noise) encoded with FL_Adpcm at
// 5 bits and decoded again, beside FFmpeg's adpcm_swf encoder and decoder
// (libavcodec) on the same samples in the same iteration; our decoder also
// reads FFmpeg's packets (the same bits FFmpeg's decoder reads, checked
// equal). Counters: nanoseconds per sample of each and the ratios ours /
// FFmpeg's. FFmpeg's encoder writes 4-bit codes (it has no other size), ours
// 5-bit: ours writes a quarter more bits.
#include "swf/FL_Adpcm.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A whole number of 4096-frame packets, so at that frame size the loop in Encode leaves no tail
// and the decoded length can equal the input's.
constexpr unsigned kFrames = 3229 * 4096; // 599.8 s at 22050 Hz
// Counts both channels, 26,451,968 values, so the results are per single value and not per stereo
// frame.
constexpr double kSamples = 2.0 * kFrames;

// Interleaved left and right, built on the first call from a fixed seed. BM_Adpcm calls it before
// its first clock reading, so the call inside Encode adds no synthesis to FFmpeg's time.
const std::vector<short>& Pcm()
{
    static const std::vector<short> pcm = [] {
        std::vector<short> out(size_t(kFrames) * 2);
        std::mt19937 random(148);
        std::normal_distribution<double> noise(0, 600);
        for (size_t i = 0; i < kFrames; ++i) {
            const double t = double(i) / 22050;
            // The 1760 Hz tone swells and fades with a slow sine, so the level keeps changing. The
            // tones together stay within 10000; the clamp keeps the sum with the noise in the
            // range of a short.
            const double tone = 7000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1760 * t) *
                                std::sin(2 * M_PI * 0.5 * t);
            out[2 * i] = short(std::lround(std::clamp(tone + noise(random), -32768.0, 32767.0)));
            // Draws its own noise value, so the right channel is no scaled copy of the left.
            out[2 * i + 1] = short(std::lround(std::clamp(0.7 * tone - noise(random), -32768.0, 32767.0)));
        }
        return out;
    }();
    return pcm;
}

double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

struct FfmpegRun {
    std::vector<std::vector<unsigned char>> packets;
    std::vector<short> decoded;
    bool ok = false;
};

// Fills run.packets with one entry per packet received, the input of Decode. The caller's clock
// also covers opening the codec and copying the packets out.
bool Encode(FfmpegRun& run)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_SWF);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->sample_rate = 22050;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&context->ch_layout, 2);
    if (avcodec_open2(context, codec, nullptr) < 0)
        return false;
    // The encoder sets its frame size when it is opened, so this can't be read earlier.
    const int frameSize = context->frame_size;
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = frameSize;
    frame->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    // Sizes the buffer from the sample count, format and layout, which must therefore be set
    // first.
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const short* pcm = Pcm().data();
    // One frame sent may yield no packet or several, so this reads until the encoder has none
    // ready. The bytes are copied because the unref releases them.
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            run.packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (unsigned at = 0; at + unsigned(frameSize) <= kFrames; at += unsigned(frameSize)) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        av_frame_make_writable(frame);
        // Four bytes a frame: two channels of 16 bits, interleaved in the first plane.
        std::memcpy(frame->data[0], pcm + size_t(at) * 2, size_t(frameSize) * 4);
        if (avcodec_send_frame(context, frame) < 0)
            return false;
        drain();
    }
    // A null frame marks the end of input, and the drain after it collects what the encoder still
    // held.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return true;
}

bool Decode(FfmpegRun& run)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->sample_rate = 22050;
    av_channel_layout_default(&context->ch_layout, 2);
    if (avcodec_open2(context, codec, nullptr) < 0)
        return false;
    // Room for the whole result, so the inserts below do not reallocate.
    run.decoded.reserve(size_t(kFrames) * 2);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (std::vector<unsigned char>& bytes : run.packets) {
        packet->data = bytes.data();
        packet->size = int(bytes.size());
        if (avcodec_send_packet(context, packet) < 0)
            return false;
        while (avcodec_receive_frame(context, frame) == 0) {
            const short* s = reinterpret_cast<const short*>(frame->data[0]);
            // nb_samples counts per channel, hence the factor of two.
            run.decoded.insert(run.decoded.end(), s, s + size_t(frame->nb_samples) * 2);
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return true;
}

void BM_Adpcm(benchmark::State& state)
{
    const std::vector<short>& pcm = Pcm();
    double encodeNs = 0, decodeNs = 0, ffEncodeNs = 0, ffDecodeNs = 0, oursOnTheirsNs = 0, snr = 0;
    size_t ourBytes = 0, theirBytes = 0;
    for (auto _ : state) {
        // Both buffers are made before the clock starts; the stream is then cut to the size
        // Compress returns.
        std::vector<unsigned char> stream(FL_Adpcm::CompressedSize(kFrames, true, 5));
        std::vector<short> back(pcm.size());
        const auto t0 = Clock::now();
        FL_Adpcm encoder(true, 5);
        stream.resize(encoder.Compress(pcm.data(), stream.data(), kFrames));
        const auto t1 = Clock::now();
        // Built with 0 where the encoder got 5. The decoders for FFmpeg's 4-bit packets are built
        // the same way, so the code size comes from the stream.
        FL_Adpcm decoder(true, 0);
        decoder.Decompress(stream.data(), stream.size(), back.data(), kFrames);
        const auto t2 = Clock::now();
        FfmpegRun run;
        const bool encoded = Encode(run);
        const auto t3 = Clock::now();
        const bool decoded = encoded && Decode(run);
        const auto t4 = Clock::now();
        // Ours reading FFmpeg's packets: one whole stream each.
        std::vector<short> mine(size_t(kFrames) * 2);
        size_t at = 0;
        for (const std::vector<unsigned char>& p : run.packets) {
            // A fresh decoder for each packet, so no state carries over. The offset counts shorts:
            // the second packet lands at 8192.
            FL_Adpcm packetDecoder(true, 0);
            packetDecoder.Decompress(p.data(), p.size(), mine.data() + at, 4096);
            at += 4096 * 2;
        }
        const auto t5 = Clock::now();
        // Cut to what the packets filled, so a missing packet shows up as a length mismatch in the
        // check below.
        mine.resize(at);
        if (!decoded || run.decoded.size() != pcm.size() || mine != run.decoded) {
            state.SkipWithError("FFmpeg failed or the decoders disagree");
            return;
        }
        // Signal energy over the energy of our 5-bit round trip's error, in decibels: an error
        // energy a hundredth of the signal's gives 20 dB. It runs after the last clock reading.
        double signal = 0, noise = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            signal += double(pcm[i]) * pcm[i];
            noise += (double(back[i]) - pcm[i]) * (double(back[i]) - pcm[i]);
        }
        snr = 10 * std::log10(signal / noise);
        encodeNs += Ns(t0, t1);
        decodeNs += Ns(t1, t2);
        ffEncodeNs += Ns(t2, t3);
        ffDecodeNs += Ns(t3, t4);
        oursOnTheirsNs += Ns(t4, t5);
        // Sizes are replaced and not summed, as every iteration codes the same samples; the times
        // above do add up.
        ourBytes = stream.size();
        theirBytes = 0;
        for (const auto& p : run.packets)
            theirBytes += p.size();
    }
    const double n = double(state.iterations()) * kSamples;
    state.counters["encode_ns_per_sample"] = encodeNs / n;
    state.counters["ffmpeg_encode_ns_per_sample"] = ffEncodeNs / n;
    state.counters["decode_ns_per_sample"] = decodeNs / n;
    state.counters["ffmpeg_decode_ns_per_sample"] = ffDecodeNs / n;
    state.counters["decode_ffmpeg_packets_ns_per_sample"] = oursOnTheirsNs / n;
    // Ratios below 1 mean ours is faster. Only x_decode_same_packets has both decoders reading the
    // same bits.
    state.counters["x_encode"] = encodeNs / ffEncodeNs;
    state.counters["x_decode"] = decodeNs / ffDecodeNs;
    state.counters["x_decode_same_packets"] = oursOnTheirsNs / ffDecodeNs;
    state.counters["snr_db"] = snr;
    state.counters["bytes"] = double(ourBytes);
    state.counters["ffmpeg_bytes"] = double(theirBytes);
    std::printf("encode %.2f ns/sample (FFmpeg %.2f, x%.2f); decode %.2f ns/sample (FFmpeg %.2f, x%.2f; ours on "
                "FFmpeg's packets %.2f, x%.2f); 5-bit SNR %.1f dB\n",
                encodeNs / n, ffEncodeNs / n, encodeNs / ffEncodeNs, decodeNs / n, ffDecodeNs / n, decodeNs / ffDecodeNs,
                oursOnTheirsNs / n, oursOnTheirsNs / ffDecodeNs, snr);
}

} // namespace

// Google Benchmark's own time covers the whole loop body, comparison and SNR included, so the
// codec speeds are in the counters.
BENCHMARK(BM_Adpcm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
