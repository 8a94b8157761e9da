#include "acquisition/sane/TW_SanePage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool Component(int format) { return format >= TW_SaneFrame::kRed && format <= TW_SaneFrame::kBlue; }

// Bytes a row needs at least for its pixels.
int64_t RowBytes(const TW_SaneFrame& f, int samples)
{
    return (int64_t(f.pixelsPerLine) * samples * f.depth + 7) / 8;
}

bool Describable(const TW_SaneFrame& f, int samples)
{
    return f.pixelsPerLine > 0 && f.bytesPerLine > 0 && (f.depth == 1 || f.depth == 8 || f.depth == 16) &&
           f.bytesPerLine >= RowBytes(f, samples);
}

// Whole rows the frame holds: those it announced, if it sent them all.
int64_t Rows(const TW_SaneFrame& f)
{
    const int64_t whole = int64_t(f.bytes.size()) / f.bytesPerLine;
    return f.lines >= 0 ? std::min<int64_t>(f.lines, whole) : whole;
}

bool TooLarge(int64_t pixelsPerLine, int64_t lines, int64_t maximumBitmapBytes)
{
    return lines > 0 && pixelsPerLine > 0 &&
           (lines > maximumBitmapBytes / 4 / pixelsPerLine ||
            pixelsPerLine * lines * 4 > maximumBitmapBytes);
}

} // namespace

size_t TW_SaneFrameByteLimit(const TW_SaneFrame& frame, int64_t maximumBitmapBytes)
{
    if (frame.pixelsPerLine <= 0 || frame.bytesPerLine <= 0 || maximumBitmapBytes <= 0)
        return 0;
    const int64_t rowsAllowed = maximumBitmapBytes / 4 / frame.pixelsPerLine;
    int64_t rows = rowsAllowed + 1;
    if (frame.lines >= 0)
        rows = std::min<int64_t>(rows, frame.lines);
    const int64_t bytes = rows * frame.bytesPerLine;
    return bytes > int64_t(std::numeric_limits<size_t>::max() / 2) ? 0 : size_t(bytes);
}

bool TW_ReadSaneFrame(TW_SaneFrame& frame, size_t limit,
                      const std::function<int(unsigned char* out, int max, int* count)>& read)
{
    frame.bytes.clear();
    constexpr size_t kChunk = 1 << 16;
    while (frame.bytes.size() < limit) {
        const size_t at = frame.bytes.size();
        const size_t want = std::min(kChunk, limit - at);
        frame.bytes.resize(at + want);
        int count = 0;
        const int status = read(frame.bytes.data() + at, int(want), &count);
        if (status < 0) {
            frame.bytes.resize(at);
            return false;
        }
        // Never more than asked for, whatever the device says.
        frame.bytes.resize(at + size_t(std::clamp(count, 0, int(want))));
        if (status > 0)
            break;
    }
    return true;
}

bool TW_AssembleSanePage(const std::vector<TW_SaneFrame>& frames, int64_t maximumBitmapBytes, TW_SanePage& page)
{
    page = TW_SanePage();
    if (frames.empty())
        return false;
    const TW_SaneFrame& first = frames.front();
    if (first.format == TW_SaneFrame::kGray || first.format == TW_SaneFrame::kRGB) {
        const int samples = first.format == TW_SaneFrame::kGray ? 1 : 3;
        if (frames.size() != 1 || !Describable(first, samples))
            return false;
        page.samples = samples;
        page.depth = first.depth;
        page.pixelsPerLine = first.pixelsPerLine;
        page.bytesPerLine = first.bytesPerLine;
        const int64_t rows = Rows(first);
        const int64_t described = first.lines >= 0 ? first.lines : rows;
        if (TooLarge(first.pixelsPerLine, described, maximumBitmapBytes)) {
            page.tooLarge = true;
            page.lines = int(std::min<int64_t>(described, std::numeric_limits<int>::max()));
            return true;
        }
        page.lines = int(rows);
        page.bytes.assign(first.bytes.begin(), first.bytes.begin() + rows * first.bytesPerLine);
        // The device's line-art is black where set; the page's is white where set.
        if (samples == 1 && page.depth == 1)
            for (unsigned char& b : page.bytes)
                b = static_cast<unsigned char>(~b);
        return true;
    }
    if (!Component(first.format))
        return false;

    // Three frames, one of each component, alike in everything but colour.
    if (frames.size() != 3)
        return false;
    const TW_SaneFrame* parts[3] = {nullptr, nullptr, nullptr};
    for (const TW_SaneFrame& f : frames) {
        if (!Component(f.format) || parts[f.format - TW_SaneFrame::kRed] || !Describable(f, 1) ||
            (f.depth != 8 && f.depth != 16) || f.pixelsPerLine != first.pixelsPerLine ||
            f.bytesPerLine != first.bytesPerLine || f.depth != first.depth || f.lines != first.lines)
            return false;
        parts[f.format - TW_SaneFrame::kRed] = &f;
    }
    const int sampleBytes = first.depth / 8;
    page.samples = 3;
    page.depth = first.depth;
    page.pixelsPerLine = first.pixelsPerLine;
    page.bytesPerLine = first.pixelsPerLine * 3 * sampleBytes;
    int64_t rows = std::numeric_limits<int64_t>::max();
    for (const TW_SaneFrame* f : parts)
        rows = std::min(rows, Rows(*f));
    const int64_t described = first.lines >= 0 ? first.lines : rows;
    if (TooLarge(first.pixelsPerLine, described, maximumBitmapBytes)) {
        page.tooLarge = true;
        page.lines = int(std::min<int64_t>(described, std::numeric_limits<int>::max()));
        return true;
    }
    page.lines = int(rows);
    page.bytes.resize(size_t(rows) * size_t(page.bytesPerLine));
    for (int64_t y = 0; y < rows; ++y) {
        unsigned char* out = page.bytes.data() + y * page.bytesPerLine;
        for (int c = 0; c < 3; ++c) {
            const unsigned char* in = parts[c]->bytes.data() + y * parts[c]->bytesPerLine;
            for (int x = 0; x < page.pixelsPerLine; ++x)
                std::memcpy(out + (x * 3 + c) * sampleBytes, in + x * sampleBytes, size_t(sampleBytes));
        }
    }
    return true;
}
