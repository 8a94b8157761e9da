// Scanned image strips: an image description and strips of rows as a
// source would transfer them, turned into a bitmap and copied strip by
// strip, then converted and used like a delivered page.
#include "FuzzSupport.h"

#include "acquisition/TW_ImageStrip.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include <cstring>
#include <memory>

namespace {

// Layouts a source may describe: samples, bits per pixel, bits per sample.
const int kLayouts[][3] = {{1, 1, 1}, {1, 8, 8}, {1, 16, 16}, {3, 24, 8}, {3, 48, 16}, {3, 24, 16}, {4, 32, 8}, {1, 4, 4}};
constexpr unsigned kLayoutCount = sizeof(kLayouts) / sizeof(kLayouts[0]);

unsigned Read16(const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

void Put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

// Header: width, height (16 bits each, at most 512), layout, wants grey.
// Then strips: first row, rows, bytes per row, byte count (16 bits each), bytes.
std::string Page(unsigned width, unsigned height, unsigned layout, bool grey)
{
    std::string in;
    Put16(in, width);
    Put16(in, height);
    in.push_back(char(layout));
    in.push_back(char(grey));
    const unsigned bits = unsigned(kLayouts[layout][1]);
    const unsigned perRow = (width * bits + 7) / 8;
    for (unsigned first = 0; first < height; first += 2) {
        const unsigned rows = std::min(2u, height - first);
        Put16(in, first);
        Put16(in, rows);
        Put16(in, perRow);
        Put16(in, perRow * rows);
        for (unsigned i = 0; i < perRow * rows; ++i)
            in.push_back(char((i * 37 + first) & 0xff));
    }
    return in;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (unsigned layout = 0; layout < kLayoutCount; ++layout) {
        seeds.push_back(Page(9, 5, layout, false));
        seeds.push_back(Page(7, 3, layout, true));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    TW_IMAGEINFO info;
    info.ImageWidth = TW_INT32(std::min(Read16(data), 512u));
    info.ImageLength = TW_INT32(std::min(Read16(data + 2), 512u));
    const int* layout = kLayouts[data[4] % kLayoutCount];
    info.SamplesPerPixel = TW_INT16(layout[0]);
    info.BitsPerPixel = TW_INT16(layout[1]);
    for (int s = 0; s < layout[0]; ++s)
        info.BitsPerSample[s] = TW_INT16(layout[2]);
    const bool grey = data[5] & 1;
    vzfuzz::Guard([&] {
        TW_BitmapChoice choice;
        std::unique_ptr<BM_UncompressedBitmap> bitmap(TW_ChooseBitmap(info, grey, choice));
        if (!bitmap)
            return;
        size_t at = 6;
        while (at + 8 <= size) {
            TW_IMAGEMEMXFER strip;
            strip.YOffset = Read16(data + at);
            strip.Rows = Read16(data + at + 2);
            strip.BytesPerRow = Read16(data + at + 4);
            const size_t count = std::min<size_t>(Read16(data + at + 6), size - at - 8);
            at += 8;
            // The buffer is exactly the strip's bytes: a read past it is a fault.
            std::unique_ptr<unsigned char[]> buffer(new unsigned char[count ? count : 1]);
            if (count)
                std::memcpy(buffer.get(), data + at, count);
            TW_CopyImageData(info, strip, *bitmap, buffer.get(), count);
            at += count;
        }
        bitmap->GetBuffer().SetPersistent(false);
        // Used as a delivered page: kept as a 32-bit copy and converted to RGB.
        BM_PixelMap<BM_PixelRgb24> rgb(bitmap->GetWidth(), bitmap->GetHeight());
        BM_Util::Convert(rgb, *bitmap);
        UT_BitmapAccumulator pages;
        pages.Start();
        pages.AddImage(bitmap.release());
        (void)pages.GetBitmaps().size();
    });
    return 0;
}
