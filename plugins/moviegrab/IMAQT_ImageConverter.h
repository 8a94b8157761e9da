#pragma once
// Turns a decoded frame into the layout of the host's pixel buffer with
// libswscale. Code 1 hands over the frame itself (a new reference the buffer
// owns and frees with av_frame_free); 0x2001xx fills blue, green, red and an
// opaque fourth byte, 0x2002xx an opaque first byte then red, green, blue;
// other codes are left alone. The pixels are drawn without alpha: the byte
// the format skips (or calls alpha) is always 0xFF.
//
// The scaler is kept while the frame's size and format and the buffer's
// format, size and bytes per line stay the same. The buffer is sized and
// written only under its lock; the frame is converted straight into it (no
// drawing buffer of our own, no second copy of each frame).
//
// One converter serves one thread at a time.

#include "acquisition/IMA_Interfaces.h"

#include <cstdint>

struct AVFrame;
struct SwsContext;

class IMAQT_ImageConverter {
public:
    IMAQT_ImageConverter() = default;
    ~IMAQT_ImageConverter();
    IMAQT_ImageConverter(const IMAQT_ImageConverter&) = delete;
    IMAQT_ImageConverter& operator=(const IMAQT_ImageConverter&) = delete;

    // True when the buffer received the frame.
    bool process(const AVFrame* frame, IMA_PixelData* pixels);

    // How many times the scaler was made.
    unsigned long long builds() const { return m_builds; }

private:
    void drop();

    SwsContext* _context = nullptr;
    unsigned long long _pixelFormat = 0;
    unsigned long long _width = 0;
    unsigned long long _height = 0;
    unsigned long long _bytesPerRow = 0;
    int _sourceFormat = -1;
    int _sourceWidth = 0;
    int _sourceHeight = 0;
    bool _sourceAlpha = false;
    unsigned long long m_builds = 0;
};
