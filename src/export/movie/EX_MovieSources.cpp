/*
 * Turns a range of scenes and a set of sounds into pictures and sample frames that a movie export
 * pulls by request. The two sources differ in how they read time: a picture request is turned into
 * a frame index and may come in any order, while sound requests run straight on from the previous
 * one. Pictures are drawn by RangeRenderer, which finds the scene holding the index and renders it
 * into its one canvas; the sample image takes the same path through a camera view. The factory
 * hands out both sources, or passes control to an installed one.
 */
#include "export/movie/EX_MovieSources.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/QT_Exception.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"

#include <algorithm>
#include <exception>

MMX_TrackSource::~MMX_TrackSource() = default;
EX_MovieSourceFactory::~EX_MovieSourceFactory() = default;
EX_MovieSourceFactory* EX_MovieSourceFactory::_instance = nullptr;

VL_View* EX_ExportView(bool camera, VL_View* given, bool& owns)
{
    // The caller deletes what is made here, a camera view or the default one. With camera set, a
    // given view is ignored and stays with its owner.
    owns = camera || !given;
    if (camera)
        return new VL_CameraView(VL_CameraView::NoFixedViewPoint, 1.0f);
    if (given)
        return given;
    auto* drawing = new VL_DrawingView;
    drawing->m_fieldSize = 5000;
    return drawing;
}

namespace {

constexpr int kSampleRate = 44100;
constexpr int kFramesPerRequest = 256;

// Renders exported frames by index over every scene of a range.
class RangeRenderer {
public:
    RangeRenderer(int width, int height, int depth, const AS_SceneExportIterator& range, VL_View* view,
                  bool camera)
        : m_range(range)
    {
        // The canvas has 32 bits whatever the depth; depth reaches only the renderer's last flag.
        // The throw comes before any view is made, as the destructor does not run for a half-built
        // object.
        if (width <= 0 || height <= 0 || !m_canvas.Create(unsigned(width), unsigned(height), 32))
            throw QT_Exception(MMX_TrackSource::kNoMemory);
        m_renderer = std::make_unique<SR_BitMapRenderer>(true, true, true, true, true, true, depth == 32);
        m_view = EX_ExportView(camera || m_range.InScenePlanning(), view, m_ownsView);
        m_frames.Setup(camera || m_range.InScenePlanning(), unsigned(width), unsigned(height), &m_canvas, m_view,
                       m_renderer.get(), 32);
    }
    ~RangeRenderer()
    {
        // m_frames is destroyed after this body, when an owned view is already gone, so the scene
        // is detached while the view still exists.
        m_frames.SetRenderScene(nullptr);
        if (m_ownsView)
            delete m_view;
    }

    // False past the last exported frame.
    bool Render(int index)
    {
        // Walking a copy leaves m_range at its start, so each call counts from the first scene and
        // frames can be asked for in any order.
        AS_SceneExportIterator walk(m_range);
        AS_CellIterator it;
        while (walk.GetNextIterator(it)) {
            const std::vector<int> chosen = walk.GetExportRange(it);
            // An empty list means the whole scene from top to bottom frame; otherwise only the
            // listed frames count.
            const int count = chosen.empty() ? it.GetBottomFrame() - it.GetTopFrame() + 1 : int(chosen.size());
            if (index >= count) {
                // What remains is the index within the later scenes: with scenes of 10 and 5
                // frames, index 12 becomes 2 and picks the third frame of the second. The max
                // keeps a negative count from raising the index.
                index -= std::max(count, 0);
                continue;
            }
            m_frames.SetRenderScene(it.GetDopeSheet());
            it.SetCurrentFrame(chosen.empty() ? it.GetTopFrame() + index : chosen[size_t(index)]);
            m_frames.Render(it);
            return true;
        }
        return false;
    }
    QImage Picture() const { return m_canvas.GetImage() ? *m_canvas.GetImage() : QImage(); }

private:
    AS_SceneExportIterator m_range;
    SR_BitMapCanvasQImage m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
    VL_View* m_view = nullptr;
    bool m_ownsView = false;
    // Declared last so that it is destroyed first, before the canvas and renderer it was given
    // pointers to.
    VS_FrameRenderer m_frames;
};

class RenderedVideoSource : public MMX_TrackSource {
public:
    RenderedVideoSource(int width, int height, int depth, const AS_SceneExportIterator& range, VL_View* view)
        : m_width(width), m_height(height), m_depth(depth), m_range(range), m_view(view)
    {
    }
    int GetProperty(unsigned long type, void* value) const override
    {
        // One tick short of the end, so the duration still falls in the last frame: 48 frames give
        // 4799, and 4799 / 100 is frame 47.
        if (type == kDuration) {
            *static_cast<int64_t*>(value) = int64_t(m_range.GetTotalNbOfFrames()) * 100 - 1;
            return kNoError;
        }
        if (type == kTimeScale) {
            CAnimationSetObj* project = m_range.GetAnimationSet();
            *static_cast<int*>(value) = (project ? project->GetFrameRate() : 24) * 100;
            return kNoError;
        }
        if (type == kWidth || type == kHeight) {
            *static_cast<int*>(value) = type == kWidth ? m_width : m_height;
            return kNoError;
        }
        return kUnknownProperty;
    }
    int GetData(MovieExportGetDataParams* p) override
    {
        try {
            // Negative times must be refused here, since division truncates towards zero and -50
            // would otherwise give frame 0.
            if (!p || p->requestedTime < 0)
                return kBadParameter;
            // A size the canvas refuses therefore shows up as a status of this call, not when the
            // source is created. m_frames stays null then, and the next request tries again.
            if (!m_frames) // nothing is made before the first picture is asked for
                m_frames = std::make_unique<RangeRenderer>(m_width, m_height, m_depth, m_range, m_view, false);
            // Any time within a frame gives that frame: 250 yields frame 2, answered with
            // actualTime 200.
            const int frame = int(p->requestedTime / 100);
            if (!m_frames->Render(frame))
                return kEndOfData;
            p->picture = m_frames->Picture();
            p->actualTime = int64_t(frame) * 100;
            p->durationPerSample = 100;
            p->sampleCount = 1;
            return p->picture.isNull() ? kNoMemory : kNoError;
        } catch (const QT_Exception& e) {
            // No exception of these kinds leaves GetData: a QT_Exception keeps its own code, other
            // standard ones become kNoMemory.
            return int(e.Code());
        } catch (const std::exception&) {
            return kNoMemory;
        }
    }

private:
    int m_width, m_height, m_depth;
    AS_SceneExportIterator m_range;
    // Borrowed and not deleted here; it must outlive the source.
    VL_View* m_view;
    std::unique_ptr<RangeRenderer> m_frames;
};

class MixedAudioSource : public MMX_TrackSource {
public:
    MixedAudioSource(const AS_SoundCol& sounds, int lastFrame, int frameRate)
    {
        const int rate = std::max(frameRate, 1);
        // Rounded down to whole sample frames: one picture at 24 a second gives 1837, not 1837.5.
        // The 64-bit product keeps long movies from overflowing, and rate is at least 1, so the
        // division holds.
        m_length = int64_t(std::max(lastFrame, 0) + 1) * kSampleRate / rate;
        if (SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl) {
            m_mixer.reset(manager->CreateSoundTrackDataIterator(false, kSampleRate, 16, 2, rate));
            if (m_mixer) {
                m_mixer->AddBuffers(sounds);
                m_mixer->SetStopFrame(lastFrame + 1);
                // A mixer that cannot begin is dropped, and the source then delivers silence of
                // the same length.
                if (!m_mixer->Begin(kSampleRate, 16, 2))
                    m_mixer.reset();
            }
        }
    }
    int GetProperty(unsigned long type, void* value) const override
    {
        if (type == kDuration) {
            *static_cast<int64_t*>(value) = m_length;
            return kNoError;
        }
        if (type == kTimeScale) {
            *static_cast<int*>(value) = kSampleRate;
            return kNoError;
        }
        return kUnknownProperty;
    }
    int GetData(MovieExportGetDataParams* p) override
    {
        if (!p)
            return kBadParameter;
        // requestedTime is not looked at; m_position alone decides what comes next, so a second
        // pass needs a new source.
        if (m_position >= m_length)
            return kEndOfData;
        // The last block may be short: a length of 1837 gives seven blocks of 256 and one of 45.
        const int frames = int(std::min<int64_t>(kFramesPerRequest, m_length - m_position));
        p->samples.assign(size_t(frames) * 2, 0);
        if (m_mixer) {
            unsigned long got = static_cast<unsigned long>(frames);
            // A failed fill may have left part of the buffer written, so it is cleared again and
            // the track keeps its timing.
            if (!m_mixer->FillNextBuffer(p->samples.data(), got))
                std::fill(p->samples.begin(), p->samples.end(), int16_t(0));
        }
        p->actualTime = m_position;
        p->durationPerSample = 1;
        p->sampleCount = frames;
        m_position += frames;
        return kNoError;
    }

private:
    int64_t m_length = 0;
    int64_t m_position = 0;
    std::unique_ptr<MMX_SoundTrackDataIterator> m_mixer;
};

} // namespace

EX_MovieSourceFactory& EX_MovieSourceFactory::Get()
{
    static EX_MovieSourceFactory builtIn;
    // _instance is read on each call, so installing or clearing a maker takes effect at the next
    // Get. It is not deleted here.
    return _instance ? *_instance : builtIn;
}

std::unique_ptr<MMX_TrackSource> EX_MovieSourceFactory::CreateVideoSource(int width, int height, int depth,
                                                                          const AS_SceneExportIterator& range,
                                                                          VL_View* view)
{
    return std::make_unique<RenderedVideoSource>(width, height, depth, range, view);
}

std::unique_ptr<MMX_TrackSource> EX_MovieSourceFactory::CreateAudioSource(const AS_SoundCol& sounds, int lastFrame,
                                                                          int frameRate)
{
    return std::make_unique<MixedAudioSource>(sounds, lastFrame, frameRate);
}

QImage EX_MovieSourceFactory::GetSampleImage(const AS_SceneExportIterator& range, int width, int height)
{
    try {
        CAnimationSetObj* project = range.GetAnimationSet();
        if (!project || !project->GetCurrentDopeSheet())
            return QImage();
        AS_SceneExportIterator current;
        // The given range serves only to find the project; the picture comes from an iterator set
        // up afresh.
        current.InitIterator(project, false, 1, 1);
        RangeRenderer frames(width, height, 32, current, nullptr, true);
        return frames.Render(0) ? frames.Picture() : QImage();
    } catch (const std::exception&) {
        return QImage();
    }
}
