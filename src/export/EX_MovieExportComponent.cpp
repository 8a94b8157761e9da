/*
 * Turns a settings container and the caller's track sources into a movie file or a picture
 * sequence. Settings are range-checked when they are set and decoded again, with fallbacks, when
 * an export starts. The export loop pulls pictures and sound on the calling thread and posts each
 * encoding step to one writer thread, which runs them in posting order. A video source has to be
 * added before the export, and the writer thread has to finish before the output is committed. The
 * extra descriptions and the dialog are process-wide, shared by all components.
 */
#include "export/EX_MovieExportComponent.h"

#include "document/sound/QT_Exception.h"
#include "export/movie/EX_MovieSources.h"


#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <exception>
#include <numeric>

namespace {

// One row per built-in format: the code is the lookup key, the name is a localization key, and the
// media list becomes the description's resource.
struct FormatEntry {
    uint32_t code;
    const char* name;
    uint32_t extension;
    std::vector<uint32_t> media;
};

const std::vector<FormatEntry>& FormatTable()
{
    // Row order is the order in which components are listed. The table is built once and never
    // changed, so pointers to its rows stay valid.
    static const std::vector<FormatEntry> table = {
        {EX_MovieExportComponent::kQuickTimeMovie, "QuickTime Movie",
         EX_FourCC("mov "), {EX_FourCC("vide"), EX_FourCC("soun")}},
        {EX_MovieExportComponent::kDVStream, "DV Stream",
         EX_FourCC("dv  "), {EX_FourCC("vide"), EX_FourCC("soun")}},
        {EX_MovieExportComponent::kImageSequence, "Image Sequence",
         EX_FourCC("png "), {EX_FourCC("vide")}},
        {EX_MovieExportComponent::kAVI, "AVI", EX_FourCC("avi "),
         {EX_FourCC("vide"), EX_FourCC("soun")}},
        {EX_MovieExportComponent::kMPEG4, "MPEG-4", EX_FourCC("mp4 "),
         {EX_FourCC("vide"), EX_FourCC("soun")}},
    };
    return table;
}

// Returns a pointer into the static table, not owned by the caller, or null for an unknown code.
// Registered extras are not searched, so a description there does not make its code openable.
const FormatEntry* FindEntry(uint32_t format)
{
    for (const FormatEntry& e : FormatTable())
        if (e.code == format)
            return &e;
    return nullptr;
}

// A function-local static is built on first use, so registration works even from another file's
// static initialisation.
std::vector<EX_MovieExportComponent::Description>& Extras()
{
    static std::vector<EX_MovieExportComponent::Description> extras;
    return extras;
}

EX_MovieExportComponent::DialogProc& Dialog()
{
    static EX_MovieExportComponent::DialogProc dialog;
    return dialog;
}

// Needs at + 4 <= b.size(). The uint8_t casts stop sign extension: where char is signed, the bytes
// 00 00 00 80 would otherwise give 0xFFFFFF80 instead of 128.
uint32_t Get32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// A format counts as available once the encoder layer offers at least one codec for it.
bool IsAvailable(uint32_t format) { return !EX_MovieEncoder::Codecs(format).empty(); }

// Runs the writing steps in order on a thread of its own, at most two
// behind, so that the next picture renders while the last one is encoded;
// the output is the same as writing them in line. A failing step stops the
// rest and its exception comes back at the next Post or at Finish.
class WriterThread {
public:
    WriterThread() : m_thread([this] { Run(); }) {}
    // Joins after the step that is running; steps still queued are dropped. Whoever needs all of
    // them written calls Finish first.
    ~WriterThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_ready.notify_all();
        m_thread.join();
    }
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    void Post(std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The running step has already left the queue, so two waiting steps and one running step
        // can hold pictures at the same time. This bounds memory when rendering is faster than
        // encoding.
        m_room.wait(lock, [&] { return m_steps.size() < 2 || m_error; });
        // The error is kept, not cleared, so each later Post or Finish throws it again.
        if (m_error)
            std::rethrow_exception(m_error);
        m_steps.push_back(std::move(step));
        m_ready.notify_one();
    }
    // Waits until every step ran.
    void Finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue is not enough: the last step is popped before it runs. Without m_busy,
        // Finish could return while that step still uses the encoder.
        m_room.wait(lock, [&] { return (m_steps.empty() && !m_busy) || m_error; });
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> step;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [&] { return m_stop || !m_steps.empty(); });
                if (m_stop) // a cancel or a failure drops what is left
                    return;
                step = std::move(m_steps.front());
                m_steps.pop_front();
                // Set under the same lock as the pop, so Finish cannot see an empty queue and an
                // idle thread in between.
                m_busy = true;
            }
            std::exception_ptr error;
            try {
                // Runs without the lock, so the caller can queue the next step while this one
                // encodes.
                step();
            } catch (...) {
                // An exception that left the thread function would end the program, so it is
                // carried to the posting thread instead.
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_busy = false;
                if (error) {
                    m_error = error;
                    m_steps.clear();
                }
            }
            // Wakes a Post waiting for room as well as a Finish waiting for the end.
            m_room.notify_all();
        }
    }

    // Guards the queue, the error and both flags. m_ready wakes the worker, m_room the posting
    // thread.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<std::function<void()>> m_steps;
    std::exception_ptr m_error;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace

// The braces build the string from a character list, so zero bytes count and the length is always
// 4: 320 << 16 gives 01 40 00 00.
std::string EX_BigEndian32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Layout: codec type at 0, codec at 4, depth at 8 in two bytes, quality at 10, 14 bytes in all.
// When the atom cannot be read, out keeps its values.
bool EX_SpatialSettings::Read(const QT_AtomContainer& c, EX_SpatialSettings& out)
{
    char b[kSize];
    if (!QT_AtomContainerGetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial,
                                      kSize, b))
        return false;
    const std::string s(b, kSize);
    out.codecType = Get32(s, 0);
    out.codec = Get32(s, 4);
    out.depth = int16_t(uint16_t(uint8_t(s[8]) << 8 | uint8_t(s[9])));
    out.spatialQuality = Get32(s, 10);
    return true;
}

// The inverse of Read; field order and widths have to change in both together.
std::string EX_SpatialSettings::Bytes() const
{
    return EX_BigEndian32(codecType) + EX_BigEndian32(codec) +
           std::string{char(uint16_t(depth) >> 8), char(uint16_t(depth))} + EX_BigEndian32(spatialQuality);
}

// Three 4-byte fields: quality, frame rate, key frame rate. The rate is 16.16 fixed point, so 24
// frames a second is stored as 24 << 16 = 1572864.
bool EX_TemporalSettings::Read(const QT_AtomContainer& c, EX_TemporalSettings& out)
{
    char b[kSize];
    if (!QT_AtomContainerGetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kTemporal,
                                      kSize, b))
        return false;
    const std::string s(b, kSize);
    out.temporalQuality = Get32(s, 0);
    out.frameRate = int32_t(Get32(s, 4));
    out.keyFrameRate = int32_t(Get32(s, 8));
    return true;
}

std::string EX_TemporalSettings::Bytes() const
{
    return EX_BigEndian32(temporalQuality) + EX_BigEndian32(uint32_t(frameRate)) + EX_BigEndian32(uint32_t(keyFrameRate));
}

// Gives the raw 16.16 number; callers shift it right by 16 for whole pixels. On failure value is
// untouched, which lets a caller keep its own default.
bool EX_ReadFixedSize(const QT_AtomContainer& c, uint32_t atom, int32_t& value)
{
    char b[4];
    if (!QT_AtomContainerGetParameter(c, EX_MovieExportComponent::kVideoMedia, atom, 4, b))
        return false;
    value = int32_t(Get32(std::string(b, 4), 0));
    return true;
}

// Two types give 4 + 2 x 12 = 28 bytes, with the types at offsets 8 and 20.
std::string EX_MovieExportComponent::MediaTypeResource(const std::vector<uint32_t>& types)
{
    std::string r = EX_BigEndian32(uint32_t(types.size()));
    for (uint32_t t : types)
        r += EX_BigEndian32(0) + EX_BigEndian32(t) + EX_BigEndian32(0); // the type at 8 + 12 x index
    return r;
}

std::vector<EX_MovieExportComponent::Description> EX_MovieExportComponent::InstalledComponents()
{
    std::vector<Description> found;
    for (const FormatEntry& e : FormatTable()) {
        if (!IsAvailable(e.code))
            continue;
        Description d;
        d.subType = e.code;
        // The dialog flag reflects the moment of the call, so a dialog installed later shows only
        // in a new listing.
        d.flags = kCanExportFromProcedures | (Dialog() ? kHasSettingsDialog : 0);
        d.name = UT_LoadString(UT_String(e.name), "Localizable");
        d.extension = e.extension;
        d.mediaTypes = MediaTypeResource(e.media);
        found.push_back(d);
    }
    // Extras follow the built-in formats and are listed without an availability check.
    for (const Description& d : Extras())
        found.push_back(d);
    return found;
}

void EX_MovieExportComponent::RegisterExtraComponent(const Description& description)
{
    Extras().push_back(description);
}

void EX_MovieExportComponent::ClearExtraComponents() { Extras().clear(); }

// Both checks are made here because the constructor makes none: it would accept an unknown code
// and give it the default branch's settings.
std::unique_ptr<EX_MovieExportComponent> EX_MovieExportComponent::Open(uint32_t format)
{
    if (!FindEntry(format) || !IsAvailable(format))
        return nullptr;
    return std::make_unique<EX_MovieExportComponent>(format);
}

void EX_MovieExportComponent::InstallDialog(DialogProc dialog) { Dialog() = std::move(dialog); }

EX_MovieExportComponent::EX_MovieExportComponent(uint32_t format) : m_format(format), m_settings(DefaultSettings(format))
{
}

EX_MovieExportComponent::~EX_MovieExportComponent() = default;

// For picture sequences the extension follows the chosen picture format; other formats take it
// from the table. An unknown code gives 0.
uint32_t EX_MovieExportComponent::FileNameExtension() const
{
    if (m_format == kImageSequence) {
        EX_SpatialSettings s;
        if (EX_SpatialSettings::Read(m_settings, s)) {
            const std::string name = EX_ImageSequenceWriter::ImageFormat(s.codecType);
            // Four blanks are added before the cut so that Get32 always finds four bytes: "png"
            // becomes "png ".
            std::string code = (name + "    ").substr(0, 4);
            return Get32(code, 0);
        }
    }
    const FormatEntry* e = FindEntry(m_format);
    return e ? e->extension : 0;
}

QT_AtomContainer EX_MovieExportComponent::DefaultSettings(uint32_t format)
{
    QT_AtomContainer c = QT_AtomContainerNew();
    if (format == kImageSequence)
        return c; // the exporter gives the graphics settings
    const uint8_t sound = 1;
    QT_AtomContainerInsertParameter(c, 0, kSoundEnabled, 1, &sound);
    EX_SpatialSettings sp;
    EX_TemporalSettings tp;
    int width = 320, height = 240;
    sp.depth = 24;
    // Half of 0x400, the highest quality SettingsUsable accepts.
    sp.spatialQuality = 0x200;
    tp.frameRate = 24 << 16;
    switch (format) {
    case kQuickTimeMovie:
        sp.codecType = EX_FourCC("rle ");
        sp.spatialQuality = 0x400;
        break;
    case kDVStream:
        sp.codecType = EX_FourCC("dvc ");
        // Truncates to 1964115, close to but not exactly 30000/1001. ExportToFile therefore uses
        // the exact fraction for DV instead of this number.
        tp.frameRate = int32_t(30000.0 / 1001.0 * 65536.0);
        width = 720;
        height = 480;
        break;
    case kAVI: sp.codecType = EX_FourCC("cvid"); break;
    default: sp.codecType = EX_FourCC("mp4v"); break;
    }
    const std::string spatial = sp.Bytes(), temporal = tp.Bytes();
    QT_AtomContainerInsertParameter(c, kVideoMedia, kSpatial, spatial.size(), spatial.data());
    QT_AtomContainerInsertParameter(c, kVideoMedia, kTemporal, temporal.size(), temporal.data());
    // Sizes are stored as 16.16, so the pixels go into the upper half.
    const std::string w = EX_BigEndian32(uint32_t(width) << 16), h = EX_BigEndian32(uint32_t(height) << 16);
    QT_AtomContainerInsertParameter(c, kVideoMedia, kWidth, 4, w.data());
    QT_AtomContainerInsertParameter(c, kVideoMedia, kHeight, 4, h.data());
    if (format == kDVStream) {
        const uint8_t ntsc = 1;
        QT_AtomContainerInsertParameter(c, kVideoMedia, kDVStandard, 1, &ntsc);
    }
    return c;
}

// Every atom is optional: a missing one passes, but one that is present must be readable and in
// range.
bool EX_MovieExportComponent::SettingsUsable(uint32_t format, const QT_AtomContainer& c)
{
    if (!QT_AtomContainerIsValid(c))
        return false;
    if (QT_AtomContainerHasParameter(c, 0, kSoundEnabled)) {
        uint8_t on = 0;
        if (!QT_AtomContainerGetParameter(c, 0, kSoundEnabled, 1, &on) || on > 1)
            return false;
    }
    if (QT_AtomContainerHasParameter(c, kVideoMedia, kSpatial)) {
        EX_SpatialSettings sp;
        if (!EX_SpatialSettings::Read(c, sp))
            return false;
        (void)format; // a compressor the format lacks falls back to its default at export
        // Depth 0 leaves the choice between 24 and 32 to ExportToFile, which decides by codec.
        if (sp.depth != 0 && sp.depth != 24 && sp.depth != 32)
            return false;
        if (sp.spatialQuality > 0x400)
            return false;
    }
    if (QT_AtomContainerHasParameter(c, kVideoMedia, kTemporal)) {
        EX_TemporalSettings tp;
        // The lowest rate, 1 << 12, is one frame in 16 seconds; the highest is 1000 frames a
        // second. A rate of zero is refused, so the export's fallback rate applies only without
        // this atom.
        if (!EX_TemporalSettings::Read(c, tp) || tp.frameRate < (1 << 12) || tp.frameRate > (1000 << 16) ||
            tp.keyFrameRate < 0 || tp.keyFrameRate > 100000 || tp.temporalQuality > 0x400)
            return false;
    }
    for (uint32_t atom : {kWidth, kHeight}) {
        if (!QT_AtomContainerHasParameter(c, kVideoMedia, atom))
            continue;
        int32_t v = 0;
        // At least one whole pixel and at most 16384; a negative number fails the first
        // comparison.
        if (!EX_ReadFixedSize(c, atom, v) || v < (1 << 16) || (v >> 16) > 16384)
            return false;
    }
    if (QT_AtomContainerHasParameter(c, kVideoMedia, kDVStandard)) {
        uint8_t ntsc = 0;
        if (!QT_AtomContainerGetParameter(c, kVideoMedia, kDVStandard, 1, &ntsc) || ntsc > 1)
            return false;
    }
    return true;
}

int EX_MovieExportComponent::SetSettingsFromAtomContainer(const QT_AtomContainer& settings)
{
    if (!SettingsUsable(m_format, settings))
        return -50;
    m_settings = settings;
    return 0;
}

// A second source of the same kind replaces the first. The pointer is only borrowed, so the source
// has to live until ExportToFile returns. Picture sequences refuse sound.
int EX_MovieExportComponent::AddDataSource(uint32_t mediaType, int timeScale, MMX_TrackSource* source)
{
    if (!source || timeScale <= 0)
        return -50;
    if (mediaType == kVideoMedia) {
        m_video = source;
        m_videoScale = timeScale;
    } else if (mediaType == kSoundMedia && m_format != kImageSequence) {
        m_audio = source;
        m_audioScale = timeScale;
    } else {
        return -50;
    }
    // Done only once the source is accepted; a refused one is left unchanged and uses up no track
    // number.
    source->m_trackId = m_nextTrack++;
    source->m_component = this;
    return 0;
}

int EX_MovieExportComponent::DoUserDialog(const QImage& sample, bool& cancelled)
{
    // Cleared first, so the caller reads a definite answer even when no dialog is installed.
    cancelled = false;
    if (!Dialog())
        return -50;
    return Dialog()(*this, sample, cancelled);
}

// Needs a video source; sound is optional. Settings are resolved first, then the output is opened,
// then pictures and sound are fed frame by frame, and Commit comes last. Each early return skips
// Commit, and the writer's destructor drops the queued steps.
int EX_MovieExportComponent::ExportToFile(const std::string& target)
{
    if (!m_video)
        return -50;
    try {
        EX_SpatialSettings sp;
        const bool hasSpatial = EX_SpatialSettings::Read(m_settings, sp);
        const std::vector<uint32_t> codecs = Codecs();
        if (codecs.empty())
            return QT_Exception::kNilPointer;
        if (!hasSpatial) {
            sp.depth = 24;
            sp.spatialQuality = 0x200;
        }
        // Also covers settings without a spatial atom, where the codec type is still 0: the
        // format's first codec is taken.
        if (std::find(codecs.begin(), codecs.end(), sp.codecType) == codecs.end())
            sp.codecType = codecs.front();
        EX_TemporalSettings tp;
        if (!EX_TemporalSettings::Read(m_settings, tp))
            tp.frameRate = 0;
        int width = 0, height = 0;
        int32_t fixed = 0;
        if (EX_ReadFixedSize(m_settings, kWidth, fixed))
            width = fixed >> 16;
        if (EX_ReadFixedSize(m_settings, kHeight, fixed))
            height = fixed >> 16;
        // If either side is missing, both are asked from the source, so that width and height come
        // from the same place.
        if (width <= 0 || height <= 0) {
            m_video->GetProperty(MMX_TrackSource::kWidth, &width);
            m_video->GetProperty(MMX_TrackSource::kHeight, &height);
        }
        int64_t videoDuration = 0;
        if (m_video->GetProperty(MMX_TrackSource::kDuration, &videoDuration) != 0 || videoDuration < 0)
            return -50;
        const bool alphaCodec = sp.codecType == EX_FourCC("rle ") || sp.codecType == EX_FourCC("png ") ||
                                sp.codecType == EX_FourCC("tiff");
        // An explicit 32 is kept. Depth 0 gives 32 for the three codecs above and 24 for others,
        // so 0 with 'png ' becomes 32.
        const int depth = sp.depth == 32 || (sp.depth == 0 && alphaCodec) ? 32 : 24;

        // The movie's frame rate: the settings' (the video track's own when
        // none), DV's fixed by its standard.
        int64_t rateNum = tp.frameRate > 0 ? tp.frameRate : int64_t(m_videoScale / 100) << 16;
        // The denominator matches the 16.16 rate. Without a rate in the settings, a track scale of
        // 2400 gives 2400 / 100 = 24 frames a second.
        int64_t rateDen = 65536;
        bool dv = m_format == kDVStream;
        if (dv) {
            uint8_t ntsc = 1;
            QT_AtomContainerGetParameter(m_settings, kVideoMedia, kDVStandard, 1, &ntsc);
            rateNum = ntsc ? 30000 : 25;
            rateDen = ntsc ? 1001 : 1;
            width = 720;
            height = ntsc ? 480 : 576;
        }
        // A track scale below 100 divides to 0; this makes it one frame a second and keeps the
        // divisions by rateNum below valid.
        if (rateNum <= 0)
            rateNum = 65536;
        // Reduces 1572864/65536 to 24/1 and 12.5 frames a second to 25/2, which keeps the products
        // below small.
        const int64_t g = std::gcd(rateNum, rateDen);
        rateNum /= g;
        rateDen /= g;
        // Frames of the movie: the track's length at the movie's rate.
        const int64_t scale = m_videoScale;
        // Rounds up, counting one unit beyond the duration. At scale 600 and 24 frames a second, a
        // duration of 599 gives (600 x 24 + 599) / 600 = 24 frames; a duration of 0 still gives
        // one.
        const int64_t frames = std::max<int64_t>(1, ((videoDuration + 1) * rateNum + scale * rateDen - 1) / (scale * rateDen));

        uint8_t soundOn = 1;
        QT_AtomContainerGetParameter(m_settings, 0, kSoundEnabled, 1, &soundOn);
        const bool sound = m_audio && soundOn && m_format != kImageSequence;
        int64_t soundLength = 0;
        if (sound)
            m_audio->GetProperty(MMX_TrackSource::kDuration, &soundLength);

        EX_MovieEncoder movie;
        EX_ImageSequenceWriter images;
        if (m_format == kImageSequence) {
            // Maps quality from 0..0x400 to 0..100, so 0x200 becomes 50.
            images.Open(target, sp.codecType, depth, int(frames), int(sp.spatialQuality * 100 / 0x400));
        } else {
            EX_MovieEncoder::Parameters p;
            p.format = m_format;
            p.codec = sp.codecType;
            p.width = width;
            p.height = height;
            p.depth = depth;
            p.rateNum = int(rateNum);
            p.rateDen = int(rateDen);
            p.quality = int(sp.spatialQuality);
            p.keyFrameRate = tp.keyFrameRate;
            p.sound = sound;
            p.soundRate = dv ? 48000 : 44100;
            movie.Open(target, p);
        }
        // Asked before the writer thread exists, so a stop here ends the export with no picture
        // rendered.
        if (m_progress) {
            const int stop = m_progress(0, 0.0);
            if (stop != 0)
                return stop;
        }
        // Declared after the writers: it stops before they go.
        WriterThread writer;
        QImage held;
        // An empty time window, so the first frame always fetches a picture.
        int64_t heldFrom = -1, heldUntil = -1;
        int64_t soundFed = 0;
        bool soundEnded = false;
        // Pulls sound until soundFed, counted in sample frames, reaches the given position. The
        // source is read on this thread; only the encoding is posted.
        auto feedSound = [&](int64_t until) {
            while (sound && !soundEnded && soundFed < until) {
                MovieExportGetDataParams request;
                request.requestedTime = soundFed;
                const int status = m_audio->GetData(&request);
                if (status == MMX_TrackSource::kEndOfData) {
                    soundEnded = true;
                    break;
                }
                // The lambda returns nothing, so a failing status travels as an exception and
                // becomes the return value in the handler below.
                if (status != 0)
                    throw QT_Exception(status);
                // Each sample frame is two values. Taking the smaller of the stated count and the
                // buffer's content keeps AddSound from reading past the end.
                const int n = std::min<int>(request.sampleCount, int(request.samples.size() / 2));
                // An empty answer would never advance soundFed, and the loop would not end.
                if (n <= 0) {
                    soundEnded = true;
                    break;
                }
                request.samples.resize(size_t(n) * 2);
                // The samples move into the step because request is gone before it runs. movie can
                // be captured by reference since it outlives the writer.
                writer.Post([&movie, samples = std::move(request.samples), n] { movie.AddSound(samples.data(), n); });
                soundFed += n;
            }
        };
        int64_t written = 0;
        for (int64_t i = 0; i < frames; ++i) {
            // The picture shown at the frame's time: held pictures are
            // rendered once.
            const int64_t time = i * scale * rateDen / rateNum;
            // The window is half open. At scale 600 and 24 frames a second, a picture at 0 lasting
            // 50 serves frames 0 and 1 (times 0 and 25); frame 2 at time 50 asks for a new one.
            if (!(time >= heldFrom && time < heldUntil)) {
                MovieExportGetDataParams request;
                request.requestedTime = time;
                const int status = m_video->GetData(&request);
                // A source that ends early shortens the movie; the pictures posted so far are
                // still written.
                if (status == MMX_TrackSource::kEndOfData)
                    break;
                if (status != 0)
                    return status;
                held = request.picture;
                heldFrom = request.actualTime;
                // At least one unit, so a picture without a duration still covers its own time.
                heldUntil = request.actualTime + std::max<int64_t>(request.durationPerSample, 1);
            }
            // A copy of its own: the source draws the next picture meanwhile.
            if (m_format == kImageSequence)
                writer.Post([&images, picture = held.copy()] { images.AddPicture(picture); });
            else
                writer.Post([&movie, picture = held.copy()] { movie.AddPicture(picture); });
            ++written;
            // Feeds sound up to the end of this frame so that both tracks advance together. At 24
            // frames a second the first call reaches 44100 / 24 = 1837 sample frames.
            feedSound(std::min<int64_t>(soundLength, (i + 1) * 44100 * rateDen / rateNum));
            if (m_progress) {
                // The fraction counts posted pictures, so it can reach 1.0 while the last ones are
                // still being encoded.
                const int stop = m_progress(1, double(i + 1) / double(frames));
                if (stop != 0)
                    return stop;
            }
        }
        if (written == 0)
            return MMX_TrackSource::kEndOfData;
        if (m_format == kImageSequence) {
            // Commit runs on this thread, so every posted step has to be done first. Finish also
            // brings back an error from the last steps, which no later Post would report.
            writer.Finish();
            images.Commit();
        } else {
            // Sends the sound that lasts beyond the final picture.
            feedSound(soundLength);
            // DV interleaves a fixed share of sound with every picture: the
            // last pictures are written only when their sound is there.
            if (dv && sound) {
                // Reaches one frame past the last: 30 NTSC frames need 31 x 44100 x 1001 / 30000 =
                // 45615 sample frames, and silence fills what the source did not supply.
                const int64_t cover = (frames + 1) * 44100 * rateDen / rateNum;
                while (soundFed < cover) {
                    // Silence goes out in blocks of at most 1024 sample frames; the last block is
                    // cut to fit.
                    const int n = int(std::min<int64_t>(1024, cover - soundFed));
                    writer.Post([&movie, n] {
                        const std::vector<int16_t> silence(size_t(n) * 2, 0);
                        movie.AddSound(silence.data(), n);
                    });
                    soundFed += n;
                }
            }
            writer.Finish();
            movie.Commit();
        }
        return 0;
    } catch (const QT_Exception& e) {
        // Code 0 would read as success to the caller, so it is replaced by an error status.
        return e.Code() != 0 ? int(e.Code()) : -108;
    } catch (const std::exception&) {
        // Other standard exceptions, such as a failed allocation, carry no status and share one
        // code.
        return -108;
    }
}
