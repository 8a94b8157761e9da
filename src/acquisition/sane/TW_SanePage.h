#pragma once
// One scanned page as a SANE device delivers it, gathered whole before the
// session fetches it in strips: grey or colour in one frame, colour in
// three frames (one per component, in any order), of a known height or of
// one the device learns only at the end (hand scanners). Line-art comes
// with set bits black; the page keeps set bits white, as the session reads
// one-bit images. What the device sends is checked: frames that disagree,
// a component missing or sent twice, rows cut short, more than the largest
// single bitmap could hold.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One frame as the device describes it (its SANE parameters) and its bytes.
struct TW_SaneFrame {
    enum Format { kGray = 0, kRGB = 1, kRed = 2, kGreen = 3, kBlue = 4 };
    int format = kGray;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1: unknown until the frame ends
    int depth = 0;
    std::vector<unsigned char> bytes;
};

struct TW_SanePage {
    int samples = 0; // 1 grey, 3 colour; 0 for a page that cannot be described
    int depth = 0;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = 0;
    std::vector<unsigned char> bytes; // lines rows of bytesPerLine
    // Set when the page would not fit the largest single bitmap: its
    // description is kept (so the session can refuse it), its bytes are not.
    bool tooLarge = false;
};

// Bytes of a frame worth reading: enough to fill the largest single bitmap
// (4 bytes a pixel) and one row more, so that reaching it tells the page is
// too large. 0 when the frame has no usable row.
size_t TW_SaneFrameByteLimit(const TW_SaneFrame& frame, int64_t maximumBitmapBytes);

// Reads a frame's bytes through read (as sane_read: fills up to max bytes,
// sets the count; returns 0 for more, 1 at the frame's end, -1 on a device
// error) up to limit bytes. False on a device error.
bool TW_ReadSaneFrame(TW_SaneFrame& frame, size_t limit,
                      const std::function<int(unsigned char* out, int max, int* count)>& read);

// Puts the frames of one page together; false (page undescribed) when they
// do not make one page. A frame cut short keeps its whole rows only.
bool TW_AssembleSanePage(const std::vector<TW_SaneFrame>& frames, int64_t maximumBitmapBytes, TW_SanePage& page);
