#pragma once
// A scanned page, read straight from the device into memory and drawn into
// the host's pixel buffer: no file is written on the way. A page comes as one
// frame (grey or colour) or as three (red, green and blue, in any order);
// its height may be known only at its end (hand scanners). Everything the
// device says is checked: a frame that describes no page, components missing
// or sent twice, frames that disagree, rows cut short (whole rows are kept),
// more than the largest page the plug-in keeps.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class IMA_PixelData;

struct IMAIC_Frame {
    enum Format { kGray = 0, kRGB = 1, kRed = 2, kGreen = 3, kBlue = 4 };
    int format = kGray;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1: unknown until the frame ends
    int depth = 0;
    bool lastFrame = true;
    std::vector<unsigned char> bytes;
};

// 8-bit RGB, rows of 3 * width bytes.
struct IMAIC_Page {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;
};

// The largest page kept, in pixels (a 32-bit buffer of it is 1 GiB).
inline constexpr uint64_t IMAIC_kMaxPagePixels = uint64_t(1) << 28;
// The most bytes kept of one frame (such a page in 16-bit colour).
inline constexpr uint64_t IMAIC_kMaxFrameBytes = IMAIC_kMaxPagePixels * 6;

// Bytes of the frame worth keeping: every described row up to the largest
// page, plus one byte for a frame of unknown height (reaching it tells the
// page is too large). 0 for a frame that cannot make a page.
size_t IMAIC_FrameByteLimit(const IMAIC_Frame& frame);

enum class IMAIC_ReadResult { Done, Error, Stopped };

// Reads the frame's bytes through read (as sane_read: fills up to max bytes
// and sets the count; returns 0 for more, 1 at the frame's end, -1 on a
// device error) until the frame ends. Bytes past the limit are read and
// dropped, so the device reaches its frame's end, but a device that goes on
// sending past twice the limit is an error, as is a frame of unknown height
// past the largest page. progress gets the count of whole rows kept whenever
// it grows; stop is asked between reads.
IMAIC_ReadResult IMAIC_ReadFrame(IMAIC_Frame& frame,
                                 const std::function<int(unsigned char* out, int max, int* count)>& read,
                                 const std::function<void(int rows)>& progress, const std::function<bool()>& stop);

// Puts the frames of one page together as 8-bit RGB: 16-bit samples keep
// their high byte (samples in the machine's order), grey line-art has set
// bits black, a one-bit colour component set bits full. False when the frames
// do not make a page.
bool IMAIC_AssemblePage(const std::vector<IMAIC_Frame>& frames, IMAIC_Page& page);

// The pixel formats a page is drawn into, in order of preference, ended by 0.
extern const unsigned long long IMAIC_kPixelFormats[5];

// Draws the page into the buffer (resized to the page), without alpha: the
// fourth byte of each pixel (last in memory for the little-endian formats,
// first for the big-endian ones) is set to 255. False for a format not
// listed, or when the buffer cannot hold the page.
bool IMAIC_ConvertPage(const IMAIC_Page& page, IMA_PixelData* pixels);
