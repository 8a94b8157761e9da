#include "IMAQT_ImageConverter.h"

#include "IMAQT_Av.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

// The opaque byte and the swap below read BGRA bytes as one native word.
static_assert(std::endian::native == std::endian::little);

bool IsDrawnFormat(unsigned long long format)
{
    return format == IMA_PIXELFORMAT_BGRA32 || format == IMA_PIXELFORMAT_BGRX32 ||
           format == IMA_PIXELFORMAT_ARGB32 || format == IMA_PIXELFORMAT_XRGB32;
}

bool IsBigEndian(unsigned long long format) { return ((format >> 8) & 0xff) == 2; }

} // namespace

IMAQT_ImageConverter::~IMAQT_ImageConverter() { drop(); }

void IMAQT_ImageConverter::drop()
{
    sws_freeContext(_context);
    _context = nullptr;
}

bool IMAQT_ImageConverter::process(const AVFrame* frame, IMA_PixelData* pixels)
{
    if (!frame || !pixels)
        return false;
    const unsigned long long format = pixels->pixelFormat();
    if (format == IMA_PIXELFORMAT_FRAME_OBJECT) {
        pixels->lock();
        pixels->setObject(av_frame_clone(frame));
        pixels->unlock();
        return true;
    }
    if (!IsDrawnFormat(format) || frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return false;
    const unsigned long long width = unsigned(frame->width);
    const unsigned long long height = unsigned(frame->height);

    // Sized and written under the buffer's lock: the program reads it from
    // its own thread. Converting straight into it saves a copy of every frame.
    std::lock_guard<IMA_PixelData> guard(*pixels);
    pixels->setSize(width, height);
    const unsigned long long bytesPerLine = pixels->bytesPerLine();
    auto* target = static_cast<std::uint8_t*>(pixels->pixels(0));
    if (pixels->width() != width || pixels->height() != height || !target || bytesPerLine < width * 4 ||
        bytesPerLine > unsigned(INT_MAX))
        return false; // the buffer could not take the size: left unfilled

    if (!_context || width != _width || height != _height || format != _pixelFormat ||
        bytesPerLine != _bytesPerRow || frame->format != _sourceFormat || frame->width != _sourceWidth ||
        frame->height != _sourceHeight) {
        drop();
        _pixelFormat = format;
        _width = width;
        _height = height;
        _bytesPerRow = bytesPerLine;
        _sourceFormat = frame->format;
        _sourceWidth = frame->width;
        _sourceHeight = frame->height;
        const AVPixFmtDescriptor* source = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        _sourceAlpha = source && (source->flags & AV_PIX_FMT_FLAG_ALPHA);
        // Always BGRA, bicubic, as ffmpeg's own conversions: the same frames give
        // the same pixels in every layout (libswscale's other orders round
        // differently); the big-endian layouts are that word byte-swapped.
        _context = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                  frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        ++m_builds;
        if (!_context)
            return false;
    }

    std::uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {int(bytesPerLine), 0, 0, 0};
    if (sws_scale(_context, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height)
        return false;
    const bool bigEndian = IsBigEndian(format);
    if (_sourceAlpha || bigEndian) {
        // Drawn without alpha: the skipped byte is opaque whatever the frame held.
        const std::uint32_t opaque = _sourceAlpha ? 0xff000000u : 0u;
        for (unsigned long long y = 0; y < height; ++y) {
            std::uint8_t* row = target + y * bytesPerLine;
            for (unsigned long long x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, row + x * 4, 4);
                word |= opaque;
                if (bigEndian)
                    word = __builtin_bswap32(word);
                std::memcpy(row + x * 4, &word, 4);
            }
        }
    }
    return true;
}
