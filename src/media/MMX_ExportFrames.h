#pragma once
// The pictures and the sound of a movie export.
//
// MMX_QuickTimeCanvas is a software raster canvas whose finished rows go
// straight into a QT_GWorld surface (24 bits: RGB888, 32 and 64: ARGB32),
// at the component indices the surface reports. MMX_BitmapExporter renders
// the frame of a given index of an export (which may span several scenes)
// onto a canvas. The two track sources hand the movie-export component its
// data by time: pictures at a time scale of frame rate x 100, the scene's
// sound at 44100 (16-bit stereo, 256 frames a request). Both answer the
// component's settings for their media ('vide' or 'soun') converted from the
// container's big-endian bytes. MMX_InstallMovieSources puts their maker in
// EX_MovieSourceFactory::_instance.

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/sound/AS_SoundLevel.h"
#include "export/movie/EX_MovieSources.h"
#include "media/framework/QT_GWorld.h"
#include "render/frame/VS_FrameRenderer.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class MMX_SoundTrackDataIterator;
class SR_BitMapRenderer;
class VS_Canvas;
class VL_View;

class MMX_QuickTimeCanvas : public SR_BitMapCanvas {
public:
    MMX_QuickTimeCanvas();
    ~MMX_QuickTimeCanvas() override;

    void SetDepthMode(bool enabled, bool clipping) override
    {
        m_depthEnabled = enabled;
        m_depthClipping = clipping;
    }
    bool IsDepthModeEnabled() const override { return m_depthEnabled; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    void SetDepthTestImpl(DepthMode mode) override { m_depthTest = mode; }
    DepthMode GetDepthTest() override { return m_depthTest; }
    void SetBlendModeImpl(BlendMode) override {}

    using SR_BitMapCanvas::Create;
    // Depths 24 (3 bytes a pixel), 32 and 64 (4); false for any other, and
    // then no surface is made. A later Create keeps the surface and resizes it.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool) override {}
    void ClearDepthBuffer() override {}
    void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) override;
    bool LockRows(SR_RowTarget& rows) override;

    // The surface's bounds (rect untouched without one), its picture (null
    // without one) and its bits per pixel (0 without one).
    void GetBounds(QRect& rect) const;
    QImage* GetPixMap();
    int GetPixDepth() const;
    QT_GWorld* GetWorld() const { return m_world.get(); }

private:
    std::unique_ptr<QT_GWorld> m_world;
    bool m_depthEnabled = false;
    bool m_depthClipping = false;
    DepthMode m_depthTest = DepthLessOrEqual;
};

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

    // Frame 0 of the project's current scene through a camera view, onto canvas.
    static void GetSampleImage(const AS_SceneExportIterator& iterator, SR_BitMapRenderer* renderer,
                               VS_Canvas* canvas);

private:
    SR_BitMapRenderer* m_renderer;
    VS_Canvas* m_canvas;
    VL_View* m_view = nullptr;
    bool m_ownsView = false;
    AS_SceneExportIterator m_iterator;
    VS_FrameRenderer m_frames;
};

// The properties both sources answer beside those of MMX_TrackSource.
namespace MMX_TrackProperty {
constexpr unsigned long kUseConfiguredSettings = 0x75636667; // 'ucfg': one bool
}

class MMX_VideoTrackSource : public MMX_TrackSource {
public:
    // Nothing is made before the first picture is asked for.
    MMX_VideoTrackSource(int width, int height, int depth, const AS_SceneExportIterator& iterator, VL_View* view);
    ~MMX_VideoTrackSource() override;

    // Duration (int64_t: total frames x 100 - 1), time scale (int: frame
    // rate x 100), width and height (int), 'ucfg'; any other from the
    // component's 'vide' settings (see the .cpp), -50 when unset or unknown.
    int GetProperty(unsigned long type, void* value) const override;
    // The picture covering the requested time (the surface's 32-bit pixels);
    // -39 past the last frame, -108 when no canvas can be made.
    int GetData(MovieExportGetDataParams* params) override;

    // Made on the first GetData.
    const MMX_QuickTimeCanvas* GetCanvas() const { return m_canvas.get(); }
    const SR_BitMapRenderer* GetRendererAdaptor() const { return m_renderer.get(); }

private:
    int m_width;
    int m_height;
    int m_depth;
    AS_SceneExportIterator m_iterator;
    VL_View* m_view;
    std::unique_ptr<MMX_QuickTimeCanvas> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    std::unique_ptr<MMX_BitmapExporter> m_exporter;
};

class MMX_AudioTrackSource : public MMX_TrackSource {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kFramesPerRequest = 256;

    // The mix of sounds over the exported frames 0 .. lastFrame at frameRate.
    MMX_AudioTrackSource(const AS_SoundCol& sounds, int lastFrame, int frameRate);
    ~MMX_AudioTrackSource() override;

    // Duration (int64_t: (lastFrame + 1) x 44100 / frame rate), time scale
    // (int: 44100), 'ucfg'; 'ssct', 'ssrt' (uint32_t), 'ssss', 'sscc'
    // (uint16_t) and 'cdec' (a new handle) from the 'soun' settings.
    int GetProperty(unsigned long type, void* value) const override;
    // Up to 256 frames from the requested time on; sound is delivered for
    // every time below the duration (silence where no clip plays), -39 from
    // the duration on.
    int GetData(MovieExportGetDataParams* params) override;

    // The 36-byte sound description ('sowt', 2 channels, 16 bits, 44100).
    const std::vector<char>& GetSoundDescription() const { return m_description; }
    // How often the mix was sought (a request away from the position).
    int GetSeekCount() const { return m_seeks; }

private:
    int m_lastFrame;
    int m_frameRate;
    std::unique_ptr<MMX_SoundTrackDataIterator> m_iterator;
    int64_t m_position = 0;
    std::vector<int16_t> m_buffer;
    std::vector<char> m_description;
    int m_seeks = 0;
};

// Installs the media library's maker of movie-export sources.
void MMX_InstallMovieSources();
