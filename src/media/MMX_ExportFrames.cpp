#include "media/MMX_ExportFrames.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "media/MMX_Movie.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "document/sound/QT_Exception.h"
#include "export/movie/EX_MovieSources.h"

#include <exception>

// ---------------------------------------------------------------- frames

MMX_BitmapExporter::MMX_BitmapExporter(SR_BitMapRenderer* renderer, VS_Canvas* canvas,
                                       const AS_SceneExportIterator& iterator, VL_View* view)
    : m_renderer(renderer), m_canvas(canvas), m_iterator(iterator)
{
    m_view = EX_ExportView(m_iterator.InScenePlanning(), view, m_ownsView);
    unsigned width = 0, height = 0;
    if (m_canvas)
        m_canvas->GetDimension(width, height);
    m_frames.Setup(m_iterator.InScenePlanning(), width, height, m_canvas, m_view, m_renderer, 32);
}

MMX_BitmapExporter::~MMX_BitmapExporter()
{
    m_frames.SetRenderScene(nullptr);
    if (m_ownsView)
        delete m_view;
}

bool MMX_BitmapExporter::RenderFrame(int index)
{
    AS_SceneExportIterator walk(m_iterator);
    AS_CellIterator it;
    while (walk.GetNextIterator(it)) {
        m_frames.SetRenderScene(it.GetDopeSheet());
        const std::vector<int> chosen = walk.GetExportRange(it);
        if (!chosen.empty()) {
            if (index >= int(chosen.size())) {
                index -= int(chosen.size());
                continue;
            }
            it.SetCurrentFrame(chosen[size_t(index)]);
        } else {
            const int top = it.GetTopFrame();
            const int bottom = it.GetBottomFrame();
            if (index > bottom - top) {
                index -= bottom - top + 1;
                continue;
            }
            it.SetCurrentFrame(top + index);
        }
        m_frames.Render(it);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- video source

MMX_VideoTrackSource::MMX_VideoTrackSource(int width, int height, int depth, const AS_SceneExportIterator& iterator,
                                           VL_View* view)
    : m_width(width), m_height(height), m_depth(depth), m_iterator(iterator), m_view(view)
{
}

MMX_VideoTrackSource::~MMX_VideoTrackSource()
{
    // The frame renderer's context refers to the adaptor and the canvas.
    m_exporter.reset();
    m_renderer.reset();
    m_canvas.reset();
}

int MMX_VideoTrackSource::TimeScale() const
{
    CAnimationSetObj* project = m_iterator.GetAnimationSet();
    return (project ? project->GetFrameRate() : 24) * 100;
}

int64_t MMX_VideoTrackSource::Duration() const { return int64_t(m_iterator.GetTotalNbOfFrames()) * 100 - 1; }

int MMX_VideoTrackSource::GetData(int64_t time, int64_t& actualTime, int64_t& duration, QImage& picture)
{
    try {
        if (!m_exporter) {
            auto canvas = std::make_unique<SR_BitMapCanvasQImage>();
            if (m_width <= 0 || m_height <= 0 || !canvas->Create(unsigned(m_width), unsigned(m_height), 32))
                return kMovieOutOfMemory;
            m_canvas = std::move(canvas);
            m_renderer = std::make_unique<SR_BitMapRenderer>(true, true, true, true, true, true, m_depth == 32);
            m_exporter = std::make_unique<MMX_BitmapExporter>(m_renderer.get(), m_canvas.get(), m_iterator, m_view);
        }
        if (time < 0)
            return kMovieBadParameter;
        const int frame = int(time / 100);
        if (!m_exporter->RenderFrame(frame))
            return kMovieEndOfFile;
        const QImage* image = m_canvas->GetImage();
        if (!image)
            return kMovieOutOfMemory;
        picture = *image;
        actualTime = int64_t(frame) * 100;
        duration = 100;
        return 0;
    } catch (const QT_Exception& e) {
        return e.Code();
    } catch (const std::exception&) {
        return kMovieOutOfMemory;
    }
}
