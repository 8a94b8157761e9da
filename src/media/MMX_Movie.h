#pragma once
// The movie files behind previews and movie playback, on FFmpeg's libraries:
// MMX_MovieWriter encodes finished pictures into a movie file, one sample per
// frame at a time scale of its own; MMX_Movie opens a movie file for playback
// and hands out the picture shown at any time.
//
// Times are seconds as doubles. A movie's frames are indexed once at open
// (from the container's packets, without decoding), so stepping and seeking
// know every frame's time; pictures are decoded on demand.

#include "core/strings/UT_String.h"
#include "document/sound/QT_Exception.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <exception>
#include <string>
#include <memory>
#include <vector>

class MMX_MovieWriter {
public:
    // The codecs this writer offers, by their four-character codes.
    static constexpr uint32_t kAnimation = 0x726C6520; // 'rle '
    static constexpr uint32_t kPNG = 0x706E6720;       // 'png '

    MMX_MovieWriter();
    ~MMX_MovieWriter();
    MMX_MovieWriter(const MMX_MovieWriter&) = delete;
    MMX_MovieWriter& operator=(const MMX_MovieWriter&) = delete;

    // Creates the file (a QuickTime movie) for width x height pictures of
    // depth 24 or 32 in the codec, with a time scale in units per second;
    // throws QT_Exception on failure.
    void Open(const UT_String& path, uint32_t codec, int width, int height, int depth, int timeScale);
    // Adds one picture at time (in time-scale units) lasting duration units.
    // The picture is scaled to the movie's size when it differs.
    void AddFrame(const QImage& picture, int64_t time, int64_t duration);
    // Writes the index and closes the file; throws QT_Exception on failure.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class MMX_Movie {
public:
    // Opens a movie file read-only; throws QT_Exception when it cannot be
    // read or holds no pictures.
    explicit MMX_Movie(const UT_String& path);
    ~MMX_Movie();
    MMX_Movie(const MMX_Movie&) = delete;
    MMX_Movie& operator=(const MMX_Movie&) = delete;

    // The file the movie was opened from.
    const UT_String& Path() const { return m_path; }
    double Duration() const { return m_duration; }
    QSize NaturalSize() const { return m_size; }
    bool HasSound() const { return m_hasSound; }
    int FrameCount() const { return int(m_times.size()); }
    // Start times of the frames, ascending.
    const std::vector<double>& FrameTimes() const { return m_times; }
    // The frame shown at time t: the last one starting at or before t.
    int FrameAt(double t) const;
    // The next frame's start after t (direction > 0) or the start of the
    // frame before the one shown at t (direction < 0); t itself when there
    // is none.
    double NextInterestingTime(double t, int direction) const;
    // The picture of frame index (ARGB32); a null image when it cannot be
    // decoded.
    QImage Picture(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<double> m_times;
    std::vector<int64_t> m_pts;
    UT_String m_path;
    double m_duration = 0.0;
    QSize m_size;
    bool m_hasSound = false;
};
