// Pages as a scanner device sends them: up to three frames (format, depth,
// pixels and bytes a line, lines or unknown, bytes), read through the frame
// reader and put together into a page; an accepted page is fetched by the
// session's strips into its bitmap, converted and kept as a delivered page.
#include "FuzzSupport.h"

#include "acquisition/TW_ImageStrip.h"
#include "acquisition/sane/TW_SanePage.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A small largest bitmap, so that too large pages are reached.
constexpr int64_t kMaximum = 1 << 18;
const int kDepths[] = {1, 8, 16, 4};

unsigned Read16(const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

void Put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

// Frame: format, depth index, pixels a line, bytes a line, lines (0xffff:
// unknown), byte count, bytes.
void AddFrame(std::string& in, int format, int depthIndex, unsigned pixels, unsigned perLine, unsigned lines,
              unsigned count)
{
    in.push_back(char(format));
    in.push_back(char(depthIndex));
    Put16(in, pixels);
    Put16(in, perLine);
    Put16(in, lines);
    Put16(in, count);
    for (unsigned i = 0; i < count; ++i)
        in.push_back(char((i * 29 + unsigned(format)) & 0xff));
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    std::string grey(1, char(1));
    AddFrame(grey, TW_SaneFrame::kGray, 1, 9, 9, 5, 45);
    seeds.push_back(grey);
    std::string art(1, char(1));
    AddFrame(art, TW_SaneFrame::kGray, 0, 12, 2, 0xffff, 9);
    seeds.push_back(art);
    std::string colour(1, char(1));
    AddFrame(colour, TW_SaneFrame::kRGB, 2, 4, 24, 3, 72);
    seeds.push_back(colour);
    std::string three(1, char(3));
    AddFrame(three, TW_SaneFrame::kBlue, 1, 5, 5, 4, 20);
    AddFrame(three, TW_SaneFrame::kRed, 1, 5, 5, 4, 20);
    AddFrame(three, TW_SaneFrame::kGreen, 1, 5, 5, 4, 18);
    seeds.push_back(three);
    std::string large(1, char(1));
    AddFrame(large, TW_SaneFrame::kGray, 1, 300, 300, 0xffff, 600);
    seeds.push_back(large);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned count = std::min<unsigned>(data[0], 4);
    size_t at = 1;
    std::vector<TW_SaneFrame> frames;
    for (unsigned n = 0; n < count && at + 10 <= size; ++n) {
        TW_SaneFrame frame;
        frame.format = data[at] % 6;
        frame.depth = kDepths[data[at + 1] % 4];
        frame.pixelsPerLine = int(std::min(Read16(data + at + 2), 1024u));
        frame.bytesPerLine = int(std::min(Read16(data + at + 4), 6144u));
        const unsigned lines = Read16(data + at + 6);
        frame.lines = lines == 0xffff ? -1 : int(lines);
        const size_t bytes = std::min<size_t>(Read16(data + at + 8), size - at - 10);
        at += 10;
        // The device's bytes, read as the manager reads them: in pieces, up to the frame's limit.
        size_t given = 0;
        TW_ReadSaneFrame(frame, TW_SaneFrameByteLimit(frame, kMaximum), [&](unsigned char* out, int max, int* got) {
            const size_t piece = std::min<size_t>({bytes - given, size_t(max), size_t(97)});
            if (piece)
                std::memcpy(out, data + at + given, piece);
            given += piece;
            *got = int(piece);
            return given >= bytes ? 1 : 0;
        });
        at += bytes;
        frames.push_back(std::move(frame));
    }
    vzfuzz::Guard([&] {
        TW_SanePage page;
        if (!TW_AssembleSanePage(frames, kMaximum, page) || page.tooLarge || page.samples == 0)
            return;
        if (page.bytes.size() != size_t(page.lines) * size_t(page.bytesPerLine))
            __builtin_trap();
        TW_IMAGEINFO info;
        info.ImageWidth = page.pixelsPerLine;
        info.ImageLength = page.lines;
        info.SamplesPerPixel = TW_INT16(page.samples);
        info.BitsPerPixel = TW_INT16(page.samples * page.depth);
        for (int s = 0; s < page.samples; ++s)
            info.BitsPerSample[s] = TW_INT16(page.depth);
        TW_BitmapChoice choice;
        std::unique_ptr<BM_UncompressedBitmap> bitmap(TW_ChooseBitmap(info, false, choice));
        if (!bitmap)
            return;
        // Fetched in strips of three rows, as the session asks.
        for (int row = 0; row < page.lines; row += 3) {
            TW_IMAGEMEMXFER strip;
            strip.YOffset = TW_UINT32(row);
            strip.Rows = TW_UINT32(std::min(3, page.lines - row));
            strip.BytesPerRow = TW_UINT32(page.bytesPerLine);
            const size_t length = size_t(strip.Rows) * size_t(page.bytesPerLine);
            std::unique_ptr<unsigned char[]> buffer(new unsigned char[length ? length : 1]);
            if (length)
                std::memcpy(buffer.get(), page.bytes.data() + size_t(row) * size_t(page.bytesPerLine), length);
            TW_CopyImageData(info, strip, *bitmap, buffer.get(), length);
        }
        bitmap->GetBuffer().SetPersistent(false);
        BM_PixelMap<BM_PixelRgb24> rgb(bitmap->GetWidth(), bitmap->GetHeight());
        BM_Util::Convert(rgb, *bitmap);
        UT_BitmapAccumulator pages;
        pages.Start();
        pages.AddImage(bitmap.release());
        (void)pages.GetBitmaps().size();
    });
    return 0;
}
