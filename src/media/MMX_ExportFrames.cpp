/*
 * Supplies a movie export with its pictures and sound. A video source turns a requested time into
 * a frame index, has the bitmap exporter find that frame in the chosen scenes and render it into a
 * canvas backed by a QT_GWorld, and hands out the canvas's picture. An audio source mixes the
 * sounds into 16-bit stereo blocks. Both describe themselves through GetProperty, passing on the
 * export component's stored settings for types they don't answer themselves.
 * MMX_InstallMovieSources makes the factory for these sources available to the exporter.
 */
#include "media/MMX_ExportFrames.h"

#include "canvas/software/SR_Sampling.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/QT_AtomContainer.h"
#include "document/sound/QT_Exception.h"
#include "document/sound/SE_SoundBuffer.h"
#include "export/EX_MovieExportComponent.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>

// ---------------------------------------------------------------- canvas

MMX_QuickTimeCanvas::MMX_QuickTimeCanvas() = default;
MMX_QuickTimeCanvas::~MMX_QuickTimeCanvas() = default;

bool MMX_QuickTimeCanvas::Create(unsigned width, unsigned height, unsigned depth)
{
    // The base class goes first, because the pixel format below is taken from the m_channels of
    // this canvas. A second call resizes the existing world instead of making another.
    if (!SR_BitMapCanvas::Create(width, height, depth))
        return false;
    const QT_GWorld::GWorldPixelFormat format = m_channels == 3 ? 24 : 32;
    const QRect bounds(0, 0, int(width), int(height));
    if (m_world)
        m_world->Update(bounds, format, 0x10000000); // clip pixels
    else
        m_world = std::make_unique<QT_GWorld>(bounds, format, 0, nullptr);
    return m_world != nullptr;
}

bool MMX_QuickTimeCanvas::BeginDraw(bool, bool clear, bool)
{
    if (!m_world)
        return false;
    // Without clear the earlier pixels stay and drawing goes on over them.
    if (!clear)
        return true;
    const VS_RGBA bg = GetBackground();
    if (m_channels == 3) {
        m_world->ClearImage(bg.red, bg.green, bg.blue);
        return true;
    }
    // A 32-bit background has to carry its alpha too, so the pixels are written here in the
    // world's own channel order.
    unsigned char bytes = 4, red = 0, green = 1, blue = 2, alpha = 3;
    m_world->GetPixelFormat(bytes, red, green, blue, alpha);
    // The smaller of the canvas and image sizes bounds the loops, so no write passes the end of a
    // line or of the image.
    const unsigned rows = std::min<unsigned>(m_height, unsigned(m_world->GetImage().height()));
    const unsigned columns = std::min<unsigned>(m_width, unsigned(m_world->GetImage().width()));
    // The four bytes at their indices make one pixel word, written whole.
    unsigned char pixel[4] = {0, 0, 0, 0};
    // The mask keeps each index within the four bytes. With alpha at 0 and red, green and blue at
    // 1 to 3, the pixel is stored as alpha, red, green, blue.
    pixel[red & 3] = bg.red;
    pixel[green & 3] = bg.green;
    pixel[blue & 3] = bg.blue;
    pixel[alpha & 3] = bg.alpha;
    uint32_t word = 0;
    // Copying the bytes in and out of the word keeps their order on either kind of processor.
    std::memcpy(&word, pixel, 4);
    for (unsigned y = 0; y < rows; ++y) {
        char* line = m_world->GetPixelLine(y);
        for (unsigned x = 0; x < columns; ++x)
            std::memcpy(line + size_t(x) * 4, &word, 4);
    }
    return true;
}

void MMX_QuickTimeCanvas::Compose(const SR_Options& options, int row, const SR_Sampling& sampling)
{
    // Rows outside the picture are dropped without an error.
    if (!m_world || row < 0 || row >= m_world->GetImage().height())
        return;
    unsigned char bytes = 4, red = 0, green = 1, blue = 2, alpha = 3;
    m_world->GetPixelFormat(bytes, red, green, blue, alpha);
    sampling.Compose(options, reinterpret_cast<unsigned char*>(m_world->GetPixelLine(unsigned(row))), bytes, red,
                     green, blue, alpha);
}

// The rows handed out whole so that bands of them are shaded on several
// threads; the layout is the one Compose uses.
bool MMX_QuickTimeCanvas::LockRows(SR_RowTarget& rows)
{
    if (!m_world || m_world->GetImage().isNull())
        return false;
    unsigned char bytes = 4, red = 0, green = 1, blue = 2, alpha = 3;
    m_world->GetPixelFormat(bytes, red, green, blue, alpha);
    QImage& image = m_world->GetImage();
    rows.data = reinterpret_cast<unsigned char*>(m_world->GetPixelLine(0)); // detaches a shared picture first
    rows.rowBytes = size_t(image.bytesPerLine());
    rows.rows = unsigned(image.height());
    rows.deep = false;
    rows.channels = bytes;
    rows.red = red;
    rows.green = green;
    rows.blue = blue;
    // A three-byte pixel has no alpha byte, so the index is put outside the pixel.
    rows.alpha = bytes == 3 ? 255 : alpha;
    return true;
}

void MMX_QuickTimeCanvas::GetBounds(QRect& rect) const
{
    // Without a world rect keeps what the caller put in it.
    if (m_world)
        rect = m_world->GetBounds();
}

QImage* MMX_QuickTimeCanvas::GetPixMap() { return m_world ? &m_world->GetImage() : nullptr; }

int MMX_QuickTimeCanvas::GetPixDepth() const { return m_world ? m_world->GetPixDepth() : 0; }

// ---------------------------------------------------------------- frames

MMX_BitmapExporter::MMX_BitmapExporter(SR_BitMapRenderer* renderer, VS_Canvas* canvas,
                                       const AS_SceneExportIterator& iterator, VL_View* view)
    : m_renderer(renderer), m_canvas(canvas), m_iterator(iterator)
{
    // m_ownsView records whether the view in use is this object's to delete; the destructor relies
    // on it.
    m_view = EX_ExportView(m_iterator.InScenePlanning(), view, m_ownsView);
    unsigned width = 0, height = 0;
    if (m_canvas)
        m_canvas->GetDimension(width, height);
    // Without a canvas the frames are set up with a size of 0 x 0.
    m_frames.Setup(m_iterator.InScenePlanning(), width, height, m_canvas, m_view, m_renderer, 32);
}

MMX_BitmapExporter::~MMX_BitmapExporter()
{
    // The frame renderer lets go of its scene before the view it was set up with is deleted.
    m_frames.SetRenderScene(nullptr);
    if (m_ownsView)
        delete m_view;
}

// Renders the frame at index, counted from 0 through all scenes of the export in order; false when
// index lies past the last one. Say the first scene exports frames 1 to 10 whole and the second
// only 5, 8 and 9: index 12 is beyond the first scene's ten, becomes 2, and picks frame 9 of the
// second. A negative index is not handled here, so callers must refuse it first.
bool MMX_BitmapExporter::RenderFrame(int index)
{
    // Walking a copy leaves m_iterator at its start, so frames can be asked for in any order and
    // more than once.
    AS_SceneExportIterator walk(m_iterator);
    AS_CellIterator it;
    while (walk.GetNextIterator(it)) {
        m_frames.SetRenderScene(it.GetDopeSheet());
        const std::vector<int> chosen = walk.GetExportRange(it);
        // An empty list means that the scene is exported whole, from its top to its bottom frame,
        // both included.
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
                // Both ends count, hence the added 1: frames 3 to 7 are five frames.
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

// Draws one picture of the project's current scene through the camera view. The iterator only
// supplies the project; its frame choice plays no part. Nothing is drawn without a project or a
// canvas.
void MMX_BitmapExporter::GetSampleImage(const AS_SceneExportIterator& iterator, SR_BitMapRenderer* renderer,
                                        VS_Canvas* canvas)
{
    CAnimationSetObj* project = iterator.GetAnimationSet();
    if (!project || !canvas)
        return;
    VL_CameraView view(VL_CameraView::NoFixedViewPoint, 1.0f);
    unsigned width = 0, height = 0;
    canvas->GetDimension(width, height);
    VS_FrameRenderer frames;
    frames.Setup(true, width, height, canvas, &view, renderer, 32);
    frames.SetRenderScene(project->GetCurrentDopeSheet());
    frames.Render(0);
    // The project's scene is released before the local renderer and view go out of scope.
    frames.SetRenderScene(nullptr);
}

// ---------------------------------------------------------------- settings

namespace {

// Being constexpr, the result can serve as a case label, and the array type accepts only codes of
// four characters.
constexpr unsigned long Code(const char (&c)[5]) { return QT_FourCC(c); }

// Reads a big-endian number at any alignment. The length is not checked, so the caller makes sure
// that four bytes follow at.
uint32_t Big32(const std::string& b, size_t at)
{
    return qFromBigEndian<uint32_t>(reinterpret_cast<const unsigned char*>(b.data()) + at);
}
uint16_t Big16(const std::string& b, size_t at)
{
    return qFromBigEndian<uint16_t>(reinterpret_cast<const unsigned char*>(b.data()) + at);
}

// The fields of a settings atom turned to the processor's order, in place.
struct Field {
    size_t offset;
    int bytes; // 2 or 4
};

// Works on its own copy of the atom's bytes, so the stored settings stay as they are. Atoms
// shorter than size are refused with value untouched; longer ones are cut to size. The fields must
// lie within size, and value must have room for size bytes. The stored bytes 00 00 03 E8 in a
// four-byte field come out as the number 1000.
int Converted(std::string data, size_t size, std::initializer_list<Field> fields, void* value)
{
    if (data.size() < size)
        return MMX_TrackSource::kBadParameter;
    for (const Field& f : fields) {
        if (f.bytes == 4) {
            const uint32_t v = Big32(data, f.offset);
            std::memcpy(data.data() + f.offset, &v, 4);
        } else {
            const uint16_t v = Big16(data, f.offset);
            std::memcpy(data.data() + f.offset, &v, 2);
        }
    }
    std::memcpy(value, data.data(), size);
    return MMX_TrackSource::kNoError;
}

// A new handle with the atom's bytes, the caller's to dispose of.
int CopiedHandle(const std::string& data, void* value)
{
    auto_handle handle(4);
    handle.get()->assign(data.begin(), data.end());
    *static_cast<auto_handle::Handle*>(value) = handle.release();
    return MMX_TrackSource::kNoError;
}

// A settings property of the component's atom under media; -50 when the
// component has no such atom or the property is not one of media's.
int SettingsProperty(const EX_MovieExportComponent* component, unsigned long media, unsigned long type, void* value)
{
    if (!component || !value)
        return MMX_TrackSource::kBadParameter;
    const QT_AtomContainer settings = component->GetSettingsAsAtomContainer();
    std::string data;
    if (!QT_AtomContainerGetParameterData(settings, media, type, data))
        return MMX_TrackSource::kBadParameter;
    // The two media have separate lists, so a picture setting asked of the sound track is refused
    // even if the atom holds one.
    if (media == Code("soun")) {
        switch (type) {
        case Code("ssct"):
        case Code("ssrt"): return Converted(data, 4, {{0, 4}}, value);
        case Code("ssss"):
        case Code("sscc"): return Converted(data, 2, {{0, 2}}, value);
        case Code("cdec"): return CopiedHandle(data, value);
        default: return MMX_TrackSource::kBadParameter;
        }
    }
    switch (type) {
    case Code("ksim"):
    case Code("pref"):
    case Code("sequ"):
    case Code("cmfr"): return Converted(data, 4, {{0, 4}}, value);
    // Bytes 4 to 7 are the chosen compressor itself, kept as stored.
    case Code("sptl"): return Converted(data, 14, {{0, 4}, {8, 2}, {10, 4}}, value);
    case Code("tprl"): return Converted(data, 12, {{0, 4}, {4, 4}, {8, 4}}, value);
    case Code("drat"): return Converted(data, 16, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}, value);
    // Two 16-bit numbers, turned one by one: turning all four bytes together would swap the two on
    // a little-endian processor.
    case Code("wndw"): return Converted(data, 4, {{0, 2}, {2, 2}}, value);
    // Only the four bytes at 8 are turned; the other forty are passed on as stored.
    case Code("xprc"): return Converted(data, 44, {{8, 4}}, value);
    case Code("cflg"): return Converted(data, 2, {{0, 2}}, value);
    case Code("ssta"):
    case Code("clut"):
    case Code("cdec"):
    case Code("iflt"):
    case Code("ctyl"): return CopiedHandle(data, value);
    default: return MMX_TrackSource::kBadParameter;
    }
}

} // namespace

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

// The type decides what value must point to: an int64_t for the duration, an int for the time
// scale and the sizes, a bool for the use of configured settings, and for the rest whatever layout
// SettingsProperty writes.
int MMX_VideoTrackSource::GetProperty(unsigned long type, void* value) const
{
    if (!value)
        return kBadParameter;
    switch (type) {
    // One frame lasts 100 time units, and the duration ends one unit short of the next frame. For
    // 48 frames it is 4799, which GetData still maps to index 47, the last frame.
    case kDuration: *static_cast<int64_t*>(value) = int64_t(m_iterator.GetTotalNbOfFrames()) * 100 - 1; return 0;
    // The scale is 100 units for each frame in a second, 2400 at 24 frames, so it must change
    // together with the 100 used for the duration and in GetData.
    case kTimeScale: {
        CAnimationSetObj* project = m_iterator.GetAnimationSet();
        *static_cast<int*>(value) = (project ? project->GetFrameRate() : 24) * 100;
        return 0;
    }
    case MMX_TrackProperty::kUseConfiguredSettings: *static_cast<bool*>(value) = true; return 0;
    case kWidth: *static_cast<int*>(value) = m_width; return 0;
    case kHeight: *static_cast<int*>(value) = m_height; return 0;
    default: return SettingsProperty(m_component, Code("vide"), type, value);
    }
}

int MMX_VideoTrackSource::GetData(MovieExportGetDataParams* params)
{
    if (!params)
        return kBadParameter;
    try {
        // The canvas and renderers are made at the first request. m_exporter is set last, so when
        // a step before it fails the next request tries again from the start.
        if (!m_exporter) {
            auto canvas = std::make_unique<MMX_QuickTimeCanvas>();
            // The surface is 32-bit whatever the movie's depth; a 24-bit
            // movie only drops the alpha the adaptor would keep.
            if (!canvas->Create(unsigned(std::max(m_width, 0)), unsigned(std::max(m_height, 0)), 32))
                return kNoMemory;
            m_canvas = std::move(canvas);
            m_renderer = std::make_unique<SR_BitMapRenderer>(true, true, true, true, true, true, m_depth == 32);
            m_exporter = std::make_unique<MMX_BitmapExporter>(m_renderer.get(), m_canvas.get(), m_iterator, m_view);
        }
        // RenderFrame needs an index of at least 0, and the division below would turn -50 into
        // frame 0.
        if (params->requestedTime < 0)
            return kBadParameter;
        // Any time within a frame gives that frame: 250 becomes frame 2, reported below as
        // starting at 200.
        const int frame = int(params->requestedTime / 100);
        if (!m_exporter->RenderFrame(frame))
            return kEndOfData;
        const QImage* picture = m_canvas->GetPixMap();
        if (!picture || picture->isNull())
            return kNoMemory;
        // A QImage assignment shares the pixels until one side writes to them, so no picture is
        // copied here.
        params->picture = *picture;
        params->actualTime = int64_t(frame) * 100;
        params->durationPerSample = 100;
        params->sampleCount = 1;
        return kNoError;
    } catch (const QT_Exception& e) {
        // Errors go back as codes: a QT_Exception keeps its own, while other standard exceptions
        // are reported as lack of memory.
        return int(e.Code());
    } catch (const std::exception&) {
        return kNoMemory;
    }
}

// ---------------------------------------------------------------- audio source

MMX_AudioTrackSource::MMX_AudioTrackSource(const AS_SoundCol& sounds, int lastFrame, int frameRate)
    : m_lastFrame(std::max(lastFrame, 0)), m_frameRate(std::max(frameRate, 1)),
      m_buffer(size_t(kFramesPerRequest) * 2, 0), m_description(36, 0)
{
    // Without a sound manager, or when Begin fails, m_iterator stays empty and the track still
    // runs its full length, in silence. The clamped values above keep the length positive and the
    // later divisions by the frame rate valid.
    if (SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl) {
        m_iterator.reset(manager->CreateSoundTrackDataIterator(true, kSampleRate, 16, 2, m_frameRate));
        if (m_iterator) {
            m_iterator->AddBuffers(sounds);
            // The mix plays on to the end of the last exported frame.
            m_iterator->SetStopFrame(m_lastFrame + 1);
            if (!m_iterator->Begin(kSampleRate, 16, 2))
                m_iterator.reset();
        }
    }
    // Size, format 'sowt' (16-bit samples in the processor's order, as the
    // mix delivers them), then at 24 the channels, the sample size and at 32
    // a 16.16 sample rate; a description in memory, in the processor's order.
    auto put32 = [this](size_t at, uint32_t v) { std::memcpy(m_description.data() + at, &v, 4); };
    auto put16 = [this](size_t at, uint16_t v) { std::memcpy(m_description.data() + at, &v, 2); };
    // The bytes not written here, 8 to 23 and 28 to 31, stay zero from the constructor.
    put32(0, 36);
    put32(4, Code("sowt"));
    put16(24, 2);
    put16(26, 16);
    // The upper half, 0xAC44, is 44100 and the lower half, the fraction, is zero. The value needs
    // an unsigned type, as it is too large for a signed 32-bit one.
    put32(32, 0xAC440000u);
}

MMX_AudioTrackSource::~MMX_AudioTrackSource() = default;

int MMX_AudioTrackSource::GetProperty(unsigned long type, void* value) const
{
    if (!value)
        return kBadParameter;
    switch (type) {
    // The length in sample frames, widened to 64 bits before the multiplication so that long
    // movies don't overflow. With last frame 47 at 24 frames a second it is 48 / 24, two seconds'
    // worth. GetData computes the same length and has to stay in step with it.
    case kDuration: *static_cast<int64_t*>(value) = int64_t(m_lastFrame + 1) * kSampleRate / m_frameRate; return 0;
    case kTimeScale: *static_cast<int*>(value) = kSampleRate; return 0;
    case MMX_TrackProperty::kUseConfiguredSettings: *static_cast<bool*>(value) = true; return 0;
    default: return SettingsProperty(m_component, Code("soun"), type, value);
    }
}

int MMX_AudioTrackSource::GetData(MovieExportGetDataParams* params)
{
    if (!params)
        return kBadParameter;
    try {
        const int64_t t = params->requestedTime;
        const int64_t duration = int64_t(m_lastFrame + 1) * kSampleRate / m_frameRate;
        // The whole declared duration is delivered: the sound does not stop
        // at the start of the last frame.
        if (t < 0 || t >= duration)
            return kEndOfData;
        // The last block is cut to what remains, so the track ends exactly at its duration.
        const unsigned long n = static_cast<unsigned long>(std::min<int64_t>(kFramesPerRequest, duration - t));
        // The buffer is cleared before mixing, so whatever the mix leaves unfilled is silence and
        // not the previous block.
        std::fill(m_buffer.begin(), m_buffer.end(), int16_t(0));
        if (m_iterator) {
            // m_position is where the previous block ended. Requests that follow on one another
            // read straight on, and only a jump costs a seek.
            if (t != m_position) {
                m_iterator->Seek(static_cast<unsigned long>(t));
                ++m_seeks;
            }
            // Past the clips the mix may give less or nothing: silence.
            unsigned long got = n;
            // A failed fill may have left part of a block behind, so the buffer is cleared again.
            if (!m_iterator->FillNextBuffer(m_buffer.data(), got))
                std::fill(m_buffer.begin(), m_buffer.end(), int16_t(0));
        }
        m_position = t + int64_t(n);
        // Each sample frame has a left and a right value: n of 100 hands over 200 numbers, while
        // sampleCount below stays 100.
        params->samples.assign(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(n) * 2);
        params->actualTime = t;
        params->durationPerSample = 1;
        params->sampleCount = int(n);
        return kNoError;
    } catch (const QT_Exception& e) {
        return int(e.Code());
    } catch (const std::exception&) {
        return kNoMemory;
    }
}

// ---------------------------------------------------------------- maker

namespace {

// Lets the exporter create the sources through the EX_MovieSourceFactory interface. The caller
// owns the sources it gets; the sample image is a null QImage when there is no current scene, a
// size isn't positive or rendering throws.
class MediaSourceFactory : public EX_MovieSourceFactory {
public:
    std::unique_ptr<MMX_TrackSource> CreateVideoSource(int width, int height, int depth,
                                                       const AS_SceneExportIterator& range, VL_View* view) override
    {
        return std::make_unique<MMX_VideoTrackSource>(width, height, depth, range, view);
    }
    std::unique_ptr<MMX_TrackSource> CreateAudioSource(const AS_SoundCol& sounds, int lastFrame,
                                                       int frameRate) override
    {
        return std::make_unique<MMX_AudioTrackSource>(sounds, lastFrame, frameRate);
    }
    QImage GetSampleImage(const AS_SceneExportIterator& range, int width, int height) override
    {
        try {
            CAnimationSetObj* project = range.GetAnimationSet();
            if (!project || !project->GetCurrentDopeSheet() || width <= 0 || height <= 0)
                return QImage();
            MMX_QuickTimeCanvas canvas;
            if (!canvas.Create(unsigned(width), unsigned(height), 32))
                return QImage();
            SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
            MMX_BitmapExporter::GetSampleImage(range, &renderer, &canvas);
            // The copy has pixels of its own, independent of the local canvas, which is destroyed
            // on return.
            return canvas.GetPixMap() ? canvas.GetPixMap()->copy() : QImage();
        } catch (const std::exception&) {
            return QImage();
        }
    }
};

} // namespace

// Has to run before an export asks for the factory through _instance. The static object lasts
// until the program ends, so the stored pointer stays good, and calling this again sets the same
// pointer.
void MMX_InstallMovieSources()
{
    static MediaSourceFactory factory;
    EX_MovieSourceFactory::_instance = &factory;
}
