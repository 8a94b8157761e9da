#pragma once
// Decodes a project sound held in memory with FFmpeg: libavformat reads the
// sound's bytes through an AVIOContext of our own (no temporary file),
// libavcodec decodes, libswresample converts to the rate, sample size
// (16-bit native order or 8-bit unsigned) and channel count Begin asks for.
//
// Positions are sample-exact, also in compressed sources: the packets are
// indexed once at opening and each packet's first sample is known from its
// time stamp, so a Seek restarts the decoder seven packets before the one
// holding the target (codecs with packet delay: MP3, AAC) and drops the
// decoded samples before it. Frame 0 is the sound's first sample after the
// encoder delay the file declares (gapless header, priming), and the length
// leaves out its padding. When the rate changes, decoding starts a little
// earlier still, on a source sample that falls on an output frame, and the
// converted frames before the target are dropped at the output rate; the
// converter's start-up thus never reaches a delivered frame.

#include "media/sound/MMX_SoundDataIterator.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

class MMX_QTSoundDataIterator : public MMX_SoundDataIterator {
public:
    using MMX_SoundDataIterator::Seek;

    // Throws QT_Exception: -43 without bytes, 'nilp' without a sound
    // stream, the framework's status when the file cannot be read.
    explicit MMX_QTSoundDataIterator(UT_SharedPtr<SE_SoundData> sound);
    ~MMX_QTSoundDataIterator() override;
    MMX_QTSoundDataIterator(const MMX_QTSoundDataIterator&) = delete;
    MMX_QTSoundDataIterator& operator=(const MMX_QTSoundDataIterator&) = delete;

    bool Begin(unsigned long rate, int bits, int channels) override;
    void Seek(unsigned long frame) override;
    // Never throws; false with 0 frames at the end or on any failure.
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    // The source length at the output rate.
    unsigned long GetSampleCount() const override;

    // Back to the start; a format other than the current one closes the
    // converter (the next fill opens it for the new one).
    void Reset(unsigned long rate, int bits, int channels);

    bool IsCompressed() const { return m_preRoll > 0; }
    // Packets decoded again before the one holding a sought frame.
    int PreRoll() const { return m_preRoll; }
    // How often a converter was opened (tests: a new format reopens it).
    int ConverterOpenCount() const { return m_converterOpens; }

private:
    struct Packet {
        AVPacket* packet = nullptr;
        int64_t first = 0; // source sample of its first decoded sample
    };

    void open();
    void indexPackets();
    // The source sample of a decoded frame.
    int64_t sampleOf(const AVFrame* frame) const;
    void restartDecoder();
    bool openConverter();
    // Decodes the next packet (or drains) into the pending output; false
    // when nothing more will come.
    bool produce();
    bool convert(const AVFrame* frame, int64_t first);
    void startAt(unsigned long frame);
    void close();

    static int readBytes(void* opaque, uint8_t* buffer, int size);
    static int64_t seekBytes(void* opaque, int64_t offset, int whence);

    UT_SharedPtr<SE_SoundData> m_sound;
    const uint8_t* m_bytes = nullptr;
    int64_t m_size = 0;
    int64_t m_at = 0;

    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_converter = nullptr;
    // The input the converter was made for: a frame of another format, rate
    // or channel count would be read past its planes.
    int m_converterFormat = -1;
    int m_converterRate = 0;
    int m_converterChannels = 0;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    int m_preRoll = 0;
    int m_converterOpens = 0;

    std::vector<Packet> m_packets;
    int64_t m_originPts = 0; // the time stamp of source sample 0
    bool m_originKnown = false;

    // Decoding state since the last Begin or Seek.
    size_t m_next = 0;            // the next packet to decode
    bool m_drained = false;       // the decoder gave its last frame
    bool m_flushed = false;       // the converter gave its last frames
    int64_t m_running = 0;        // the source sample after the last frame (frames without time stamps)
    int64_t m_sourceFrom = 0;     // source samples before it are dropped
    int64_t m_converted = 0;      // output frames the converter made since the restart
    int64_t m_outputFrom = 0;     // the output frame the converter's first frame stands for
    unsigned long m_dropOutput = 0; // converted frames still to drop before the position
    std::vector<uint8_t> m_pending; // converted bytes not delivered yet
    size_t m_pendingAt = 0;
    bool m_failed = false;
};
