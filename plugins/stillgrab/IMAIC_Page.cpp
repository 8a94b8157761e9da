/*
 * Carries a scanned page from raw bytes to the host's pixels: a frame is read in chunks, one frame
 * or three single-colour frames become a packed 8-bit RGB page, and the page is written out in one
 * of four 32-bit layouts. RowBytes is the gate: the other helpers divide by fields it has found
 * positive, so it has to accept a frame first. Rows the device did not fill completely are cut
 * off, so a short frame gives a shorter page.
 */
#include "IMAIC_Page.h"

#include "acquisition/IMA_Interfaces.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// Ended by IMA_PIXELFORMAT_END; the four formats before it are the ones IMAIC_ConvertPage accepts,
// so the two must change together.
const unsigned long long IMAIC_kPixelFormats[5] = {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_BGRA32,
                                                   IMA_PIXELFORMAT_XRGB32, IMA_PIXELFORMAT_ARGB32,
                                                   IMA_PIXELFORMAT_END};

namespace {

int SamplesOf(int format)
{
    return format == IMAIC_Frame::kRGB ? 3 : 1;
}

// The bytes one row needs at least; 0 when the frame describes no row.
uint64_t RowBytes(const IMAIC_Frame& f)
{
    if (f.format < IMAIC_Frame::kGray || f.format > IMAIC_Frame::kBlue)
        return 0;
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return 0;
    if (f.pixelsPerLine <= 0 || uint64_t(f.pixelsPerLine) > IMAIC_kMaxPagePixels)
        return 0;
    // Rounded up to whole bytes: 2550 pixels of 1-bit gray need (2550 + 7) / 8 = 319 bytes, 8-bit
    // RGB needs 7650.
    const uint64_t bits = uint64_t(f.pixelsPerLine) * uint64_t(f.depth) * uint64_t(SamplesOf(f.format));
    const uint64_t need = (bits + 7) / 8;
    if (f.bytesPerLine <= 0 || uint64_t(f.bytesPerLine) < need)
        return 0;
    return need;
}

// The most rows kept of a frame: no more pixels than the largest page, no
// more bytes (rows padded however widely) than such a page in 16-bit colour.
uint64_t MaxRows(const IMAIC_Frame& f)
{
    return std::min(IMAIC_kMaxPagePixels / uint64_t(f.pixelsPerLine), IMAIC_kMaxFrameBytes / uint64_t(f.bytesPerLine));
}

// The rows the frame's bytes fill completely (never more than it announced).
uint64_t WholeRows(const IMAIC_Frame& f)
{
    // A row cut short is not counted: 1050 bytes at 100 per line make 10 rows. A negative line
    // count means the height is unknown.
    uint64_t rows = f.bytes.size() / uint64_t(f.bytesPerLine);
    if (f.lines >= 0)
        rows = std::min<uint64_t>(rows, uint64_t(f.lines));
    return std::min(rows, MaxRows(f));
}

// Sample s (0-based, counted along the row) of a row as 8 bits.
unsigned char Sample(const unsigned char* row, int depth, uint64_t s, bool bitSetIsDark)
{
    switch (depth) {
    case 8:
        return row[s];
    case 16: {
        uint16_t v;
        // Copied because the row may not be aligned for 16-bit access; the value is in the
        // machine's byte order and its high byte is kept, so 0xABCD gives 0xAB.
        std::memcpy(&v, row + 2 * s, 2);
        return static_cast<unsigned char>(v >> 8);
    }
    default: {
        // The leftmost pixel is the highest bit: sample 10 is in byte 1, shifted right by 5. In
        // 1-bit gray a set bit is black, in a colour component it is full intensity.
        const bool set = (row[s / 8] >> (7 - s % 8)) & 1;
        return (set != bitSetIsDark) ? 255 : 0;
    }
    }
}

} // namespace

// The most bytes to store for a frame, 0 when it is refused. With unknown height the limit is one
// byte more than the largest page, so a page of exactly that size stays below it and reaching it
// means too tall.
size_t IMAIC_FrameByteLimit(const IMAIC_Frame& frame)
{
    if (RowBytes(frame) == 0)
        return 0;
    const uint64_t maxRows = MaxRows(frame);
    if (frame.lines >= 0) {
        if (uint64_t(frame.lines) > maxRows || frame.lines == 0 || maxRows == 0)
            return 0;
        return size_t(uint64_t(frame.bytesPerLine) * uint64_t(frame.lines));
    }
    if (maxRows == 0)
        return 0;
    return size_t(uint64_t(frame.bytesPerLine) * maxRows + 1);
}

// read returns a negative status on failure and 1 at the end of the frame; other values mean more
// to come. stop is asked before each read, so a read in progress is not interrupted.
IMAIC_ReadResult IMAIC_ReadFrame(IMAIC_Frame& frame,
                                 const std::function<int(unsigned char* out, int max, int* count)>& read,
                                 const std::function<void(int rows)>& progress, const std::function<bool()>& stop)
{
    frame.bytes.clear();
    const size_t limit = IMAIC_FrameByteLimit(frame);
    if (limit == 0)
        return IMAIC_ReadResult::Error;
    constexpr int kChunk = 1 << 16;
    std::vector<unsigned char> chunk(kChunk);
    uint64_t dropped = 0;
    uint64_t rowsReported = 0;
    for (;;) {
        if (stop && stop())
            return IMAIC_ReadResult::Stopped;
        int count = 0;
        const int status = read(chunk.data(), kChunk, &count);
        if (status < 0)
            return IMAIC_ReadResult::Error;
        count = std::clamp(count, 0, kChunk);
        // Excess bytes are counted but not kept, so a device that sends a little too much can
        // still finish: with a limit of 1000, 900 stored and 300 arriving, 100 are kept and 200
        // dropped.
        const size_t keep = std::min<size_t>(size_t(count), limit - frame.bytes.size());
        frame.bytes.insert(frame.bytes.end(), chunk.begin(), chunk.begin() + keep);
        dropped += uint64_t(count) - keep;
        if (frame.lines < 0 && frame.bytes.size() >= limit)
            return IMAIC_ReadResult::Error; // taller than the largest page
        if (dropped > limit)
            return IMAIC_ReadResult::Error; // a device that never ends its frame
        const uint64_t rows = WholeRows(frame);
        if (progress && rows > rowsReported) {
            rowsReported = rows;
            progress(int(rows));
        }
        // Tested after storing, since the call that ends the frame may also deliver bytes.
        if (status == 1)
            return IMAIC_ReadResult::Done;
        if (count == 0) // a device with nothing ready yet
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool IMAIC_AssemblePage(const std::vector<IMAIC_Frame>& frames, IMAIC_Page& page)
{
    // Reset first, so each refusal leaves an empty page.
    page = IMAIC_Page();
    if (frames.empty())
        return false;
    for (const IMAIC_Frame& f : frames)
        if (RowBytes(f) == 0)
            return false;

    const IMAIC_Frame& first = frames.front();
    if (first.format == IMAIC_Frame::kGray || first.format == IMAIC_Frame::kRGB) {
        // One frame makes the page; a device that sends more is not believed.
        const uint64_t rows = WholeRows(first);
        if (rows == 0)
            return false;
        page.width = unsigned(first.pixelsPerLine);
        page.height = unsigned(rows);
        page.rgb.resize(size_t(page.width) * page.height * 3);
        const bool rgb = first.format == IMAIC_Frame::kRGB;
        for (uint64_t y = 0; y < rows; ++y) {
            const unsigned char* row = first.bytes.data() + y * uint64_t(first.bytesPerLine);
            unsigned char* out = page.rgb.data() + y * uint64_t(page.width) * 3;
            for (uint64_t x = 0; x < page.width; ++x) {
                if (rgb) {
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = Sample(row, first.depth, 3 * x + c, false);
                } else {
                    const unsigned char v = Sample(row, first.depth, x, true);
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
                }
            }
        }
        return true;
    }

    // Three frames, one per component, alike in size and depth.
    const IMAIC_Frame* component[3] = {nullptr, nullptr, nullptr};
    for (const IMAIC_Frame& f : frames) {
        if (f.format < IMAIC_Frame::kRed || f.format > IMAIC_Frame::kBlue)
            return false;
        // The colours may arrive in any order; a second frame of the same colour is refused.
        const IMAIC_Frame*& slot = component[f.format - IMAIC_Frame::kRed];
        if (slot)
            return false;
        if (f.pixelsPerLine != first.pixelsPerLine || f.depth != first.depth)
            return false;
        slot = &f;
    }
    if (!component[0] || !component[1] || !component[2])
        return false;
    // The shortest component sets the height, so that each pixel has all three. Line strides may
    // differ; each frame is walked by its own.
    uint64_t rows = WholeRows(*component[0]);
    rows = std::min(rows, WholeRows(*component[1]));
    rows = std::min(rows, WholeRows(*component[2]));
    if (rows == 0)
        return false;
    page.width = unsigned(first.pixelsPerLine);
    page.height = unsigned(rows);
    page.rgb.resize(size_t(page.width) * page.height * 3);
    for (int c = 0; c < 3; ++c) {
        const IMAIC_Frame& f = *component[c];
        for (uint64_t y = 0; y < rows; ++y) {
            const unsigned char* row = f.bytes.data() + y * uint64_t(f.bytesPerLine);
            unsigned char* out = page.rgb.data() + y * uint64_t(page.width) * 3;
            for (uint64_t x = 0; x < page.width; ++x)
                out[3 * x + c] = Sample(row, f.depth, x, false);
        }
    }
    return true;
}

bool IMAIC_ConvertPage(const IMAIC_Page& page, IMA_PixelData* pixels)
{
    if (!pixels || page.width == 0 || page.height == 0 ||
        page.rgb.size() != size_t(page.width) * page.height * 3)
        return false;
    const unsigned long long format = pixels->pixelFormat();
    if (format != IMA_PIXELFORMAT_BGRA32 && format != IMA_PIXELFORMAT_BGRX32 && format != IMA_PIXELFORMAT_ARGB32 &&
        format != IMA_PIXELFORMAT_XRGB32)
        return false;
    // Decides the byte order: RGB 10, 20, 30 becomes 30, 20, 10, 255 or 255, 10, 20, 30.
    const bool littleEndian = (format >> 8 & 0xff) == 1;
    pixels->lock();
    pixels->setSize(page.width, page.height);
    // The size is read back because the buffer may not have taken it; writing 4 bytes per pixel
    // needs these to hold.
    bool ok = pixels->width() == page.width && pixels->height() == page.height && pixels->bytesPerPixel() == 4 &&
              pixels->bytesPerLine() >= 4ull * page.width;
    for (unsigned y = 0; ok && y < page.height; ++y) {
        auto* out = static_cast<unsigned char*>(pixels->pixels(y));
        if (!out) {
            // Leaves by break, not return, so that unlock still runs.
            ok = false;
            break;
        }
        const unsigned char* in = page.rgb.data() + size_t(y) * page.width * 3;
        for (unsigned x = 0; x < page.width; ++x, in += 3, out += 4) {
            if (littleEndian) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            } else {
                out[0] = 255;
                out[1] = in[0];
                out[2] = in[1];
                out[3] = in[2];
            }
        }
    }
    pixels->unlock();
    return ok;
}
