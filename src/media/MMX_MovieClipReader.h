#pragma once
// A movie file read front to back for import, on FFmpeg's libraries: whether
// it has pictures and sound, its duration, and the picture shown at times
// that only ever move forward. Only the picture on show and the one after it
// are held, so a movie of any length reads in the memory of two pictures.
//
// Times are in the movie's time units (TimeScale() per second), counted from
// the first picture's stream start.

#include "core/strings/UT_String.h"
#include "document/sound/QT_Exception.h"

#include <cstdint>
#include <memory>

class MMX_MovieClipReader {
public:
    // The largest picture side taken (and no more pixels in all than
    // kMMX_MaxPicturePixels of MMX_Av.h); larger ones are damaged headers.
    static constexpr int kMaxSide = 16384;
    // Longer movies are damaged headers: their cells alone would not fit.
    static constexpr double kMaxSeconds = 12.0 * 3600.0;

    // Opens the file; throws QT_Exception when it cannot be read as a movie
    // (neither pictures nor sound).
    explicit MMX_MovieClipReader(const UT_String& path);
    ~MMX_MovieClipReader();
    MMX_MovieClipReader(const MMX_MovieClipReader&) = delete;
    MMX_MovieClipReader& operator=(const MMX_MovieClipReader&) = delete;

    bool HasPictures() const { return m_hasPictures; }
    bool HasSound() const { return m_hasSound; }
    // The decoded pictures carry alpha.
    bool KeepAlpha() const { return m_keepAlpha; }
    // Display size (sample aspect applied).
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Units per second, and the duration in units (0 without pictures or
    // length). Once the pictures run out the duration ends with the last one.
    int64_t TimeScale() const { return m_timeScale; }
    int64_t Duration() const { return m_duration; }

    // Decodes on to the picture shown at time (the last one starting at or
    // before it); times before the previous call's keep the current picture.
    void MoveTo(int64_t time);
    // The start of the picture after the one on show; -1 when there is none.
    int64_t NextInterestingTime() const;
    // Copies the picture on show as rows of RGBA (alpha true) or RGB bytes
    // at the display size; black (opaque) before the first picture.
    void CopyPicture(unsigned char* pixels, int rowBytes, bool alpha);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_hasPictures = false;
    bool m_hasSound = false;
    bool m_keepAlpha = false;
    int m_width = 0;
    int m_height = 0;
    int64_t m_timeScale = 600;
    int64_t m_duration = 0;
};
