#pragma once
// The pictures of a movie export: MMX_BitmapExporter renders the frame of a
// given index of an export (which may span several scenes) onto a software
// canvas; MMX_VideoTrackSource hands those pictures out by movie time at a
// time scale of frame rate x 100.

#include "document/drawings/AS_SceneExportIterator.h"
#include "render/frame/VS_FrameRenderer.h"

#include <QImage>

#include <memory>

class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;
class VS_Canvas;
class VL_View;

class MMX_BitmapExporter {
public:
    // In scene-planning mode the frames are seen through a camera view of
    // its own; otherwise through view, or a drawing view of its own.
    MMX_BitmapExporter(SR_BitMapRenderer* renderer, VS_Canvas* canvas, const AS_SceneExportIterator& iterator,
                       VL_View* view);
    virtual ~MMX_BitmapExporter();
    MMX_BitmapExporter(const MMX_BitmapExporter&) = delete;
    MMX_BitmapExporter& operator=(const MMX_BitmapExporter&) = delete;

    // index counts the exported frames of all scenes in order; false past
    // the last one.
    bool RenderFrame(int index);

private:
    SR_BitMapRenderer* m_renderer;
    VS_Canvas* m_canvas;
    VL_View* m_view = nullptr;
    bool m_ownsView = false;
    AS_SceneExportIterator m_iterator;
    VS_FrameRenderer m_frames;
};

// Statuses in the platform's manner.
constexpr int kMovieEndOfFile = -39;
constexpr int kMovieBadParameter = -50;
constexpr int kMovieOutOfMemory = -108;

class MMX_VideoTrackSource {
public:
    // Nothing is made before the first picture is asked for.
    MMX_VideoTrackSource(int width, int height, int depth, const AS_SceneExportIterator& iterator, VL_View* view);
    ~MMX_VideoTrackSource();
    MMX_VideoTrackSource(const MMX_VideoTrackSource&) = delete;
    MMX_VideoTrackSource& operator=(const MMX_VideoTrackSource&) = delete;

    // The track's duration (total frames x 100 - 1) and its time scale.
    int64_t Duration() const;
    int TimeScale() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Depth() const { return m_depth; }

    // The picture shown at time (in units of the time scale): 0 with the
    // picture, its actual start time and its duration (100); kMovieEndOfFile
    // past the last frame; kMovieOutOfMemory when no canvas can be made.
    int GetData(int64_t time, int64_t& actualTime, int64_t& duration, QImage& picture);

private:
    int m_width;
    int m_height;
    int m_depth;
    AS_SceneExportIterator m_iterator;
    VL_View* m_view;
    std::unique_ptr<SR_BitMapCanvasQImage> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    std::unique_ptr<MMX_BitmapExporter> m_exporter;
};
