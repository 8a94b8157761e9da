/*
 * Opens a live-video device through libavdevice and hands out its decoded frames one by one.
 * open() builds the demuxer, the decoder and the packet in turn; a failure returns null, and the
 * destructor frees whatever exists by then. next() alternates between taking frames from the
 * decoder and feeding it packets until the input ends or another thread calls interrupt(). An
 * ended input stays ended: reading on takes a new open().
 */
#include "IMAQT_Input.h"

int IMAQT_Input::interruptCallback(void* input)
{
    return static_cast<IMAQT_Input*>(input)->m_interrupted.load() ? 1 : 0;
}

std::unique_ptr<IMAQT_Input> IMAQT_Input::open(const IMAQT_Source& source, std::string* error)
{
    IMAQT_RegisterDevices();
    auto fail = [&](int code, const char* text) {
        if (error)
            *error = text ? std::string(text) : IMAQT_ErrorText(code);
        return std::unique_ptr<IMAQT_Input>();
    };
    const AVInputFormat* format = av_find_input_format(source.formatName());
    if (!format)
        return fail(AVERROR_DEMUXER_NOT_FOUND, nullptr);

    std::unique_ptr<IMAQT_Input> input(new IMAQT_Input);
    input->m_format = avformat_alloc_context();
    if (!input->m_format)
        return fail(AVERROR(ENOMEM), nullptr);
    input->m_format->interrupt_callback.callback = &IMAQT_Input::interruptCallback;
    // The callback gets the bare object pointer, which stays valid: moving the unique_ptr does not
    // move the object, and the destructor closes the format before the object is gone.
    input->m_format->interrupt_callback.opaque = input.get();
    int rc = avformat_open_input(&input->m_format, source.id.c_str(), format, nullptr);
    if (rc < 0) {
        input->m_format = nullptr; // freed by the failed open
        return fail(rc, nullptr);
    }
    rc = avformat_find_stream_info(input->m_format, nullptr);
    if (rc < 0)
        return fail(rc, nullptr);
    const AVCodec* decoder = nullptr;
    rc = av_find_best_stream(input->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (rc < 0 || !decoder)
        return fail(rc < 0 ? rc : AVERROR_DECODER_NOT_FOUND, rc == AVERROR_STREAM_NOT_FOUND ? "No video stream" : nullptr);
    input->m_stream = rc;
    // Unwanted streams are discarded in the demuxer; next() still compares the stream index before
    // it decodes.
    for (unsigned i = 0; i < input->m_format->nb_streams; ++i)
        if (int(i) != input->m_stream)
            input->m_format->streams[i]->discard = AVDISCARD_ALL;

    input->m_codec = avcodec_alloc_context3(decoder);
    if (!input->m_codec)
        return fail(AVERROR(ENOMEM), nullptr);
    rc = avcodec_parameters_to_context(input->m_codec, input->m_format->streams[input->m_stream]->codecpar);
    if (rc < 0)
        return fail(rc, nullptr);
    // One thread: a camera frame is wanted now, not a few frames later.
    input->m_codec->thread_count = 1;
    rc = avcodec_open2(input->m_codec, decoder, nullptr);
    if (rc < 0)
        return fail(rc, nullptr);
    input->m_packet = av_packet_alloc();
    if (!input->m_packet)
        return fail(AVERROR(ENOMEM), nullptr);
    return input;
}

IMAQT_Input::~IMAQT_Input()
{
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_format)
        avformat_close_input(&m_format);
}

IMAQT_Input::Read IMAQT_Input::next(AVFrame* frame)
{
    for (;;) {
        // Checked on every pass, so after interrupt() the result is End even if the decoder still
        // holds frames.
        if (m_interrupted)
            return Read::End;
        // The decoder is emptied before it gets another packet, since one packet can yield several
        // frames or none.
        int rc = avcodec_receive_frame(m_codec, frame);
        if (rc == 0)
            return Read::Frame;
        // Another error is one damaged frame: the next packets may decode.
        if (rc == AVERROR_EOF || m_draining)
            return Read::End;
        rc = av_read_frame(m_format, m_packet);
        if (rc == AVERROR(EAGAIN))
            return Read::Again;
        if (rc < 0) {
            // The end of a finite source, an unplugged camera or an interruption:
            // what the decoder still holds comes out first.
            m_draining = true;
            // A null packet switches the decoder to draining. From then on a call returns a held
            // frame, or End at the first other result, and the input is not read again.
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream)
            rc = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (rc < 0 && rc != AVERROR(EAGAIN))
            continue; // a damaged packet: the next one may decode
    }
}

// A duration of 1001 in a 1/30000 time base gives 1001 and 30000, about 29.97 frames a second. The
// fallback turns a rate of 30000/1001 over into the same pair; with no rate either, both values
// are 0.
void IMAQT_Input::frameDuration(const AVFrame* frame, long long* timeValue, long long* timeScale) const
{
    const AVStream* stream = m_format->streams[m_stream];
    const AVRational base = stream->time_base;
    long long duration = frame->pkt_duration;
    if (duration > 0 && base.num > 0 && base.den > 0) {
        *timeValue = duration * base.num;
        *timeScale = base.den;
        return;
    }
    // No duration on the frame: the stream's frame rate stands in.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    *timeValue = rate.num > 0 ? rate.den : 0;
    *timeScale = rate.num > 0 ? rate.num : 0;
}

double IMAQT_Input::seconds(const AVFrame* frame) const
{
    const long long pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const AVRational base = m_format->streams[m_stream]->time_base;
    if (pts == AV_NOPTS_VALUE || base.den <= 0)
        return -1;
    // A timestamp of 90 in a 1/30 time base is 3 seconds.
    return double(pts) * av_q2d(base);
}
