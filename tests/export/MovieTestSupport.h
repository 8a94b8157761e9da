/*
 * Sets up a four-second scene with known sound for an export, then reads the finished file back
 * through outside tools and measures it. GrowingSquares makes its project the open one and
 * Installed points two global hooks at its own members, so both have to stay alive while an export
 * runs. Sound goes from kTones through ToneGateway into an AS_SoundCol, which ToneSource turns
 * into samples. Pictures come from the built-in source behind a counting wrapper. RunTool starts
 * the programs that decode the result, and PSNR and SNR express the difference from a reference in
 * decibels.
 */
#pragma once
// Pieces of the movie-export tests: a 48-frame scene at 12 frames a second
// whose drawings grow every 12 frames, two tone sounds placed through the
// media gateway, sources that render through the frame renderer and mix the
// tones, and the outside programs (ffprobe, ffmpeg, sox) as references.
#include "ExportTestSupport.h"

#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "export/movie/EX_MovieSources.h"
#include "support/RunQueueClock.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

namespace mvtest {

constexpr int kRate = 12;
// Has to match the four drawings of 12 frames laid out in GrowingSquares and the end of the last
// tone.
constexpr int kFrames = 48;
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// One tone: frequency, first and last frame (exclusive) at kRate.
struct Tone {
    double frequency;
    int first;
    int end;
};
// The tones overlap in frames 12 to 23, so a mix of the two can be told from either one alone.
inline const Tone kTones[2] = {{440.0, 0, 24}, {660.0, 12, 48}};

class GrowingSquares {
public:
    GrowingSquares()
    {
        project.SettingsChanged(kRate, kWidth, kHeight);
        auto* scene = new CDopeSheetObj;
        scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), &palettes);
        builder = std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, &palettes);
        AS_VectorGraphicLevelObj* level =
            builder->Drawing("A", 0, 0, 0, 0, CM_Rgba(200, 40, 40, 255), 60, 1);
        CM_Color* colour = builder->Colour(CM_Rgba(40, 160, 60, 255));
        // Drawing i covers frames 12i to 12i + 11 and gets the size argument 300 + 350i: 300, 650,
        // 1000 and 1350, starting at frames 0, 12, 24 and 36.
        for (int i = 0; i < 4; ++i) {
            const DopeSheetDrawingId id = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(id)->SetDrawingObj(drawing);
            rt::AddPaintedSquare(*drawing, 300.0 + 350.0 * i, colour, ops);
            level->SetCellDrawingId(id, unsigned(12 * i), 12u);
        }
        builder->Scene().SetCurrentCamera(builder->Camera("camera"));
        project.AddDopeSheet(scene, 1000);
        project.SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    // The global pointer is cleared before the members go, so it never refers to a destroyed
    // project.
    ~GrowingSquares() { CAnimationSetObj::SetOpenProject(nullptr); }

    AS_SceneExportIterator WholeAnimation()
    {
        AS_SceneExportIterator it;
        it.InitIterator(&project, AS_SceneExportIterator::kNoData);
        return it;
    }

    // Declared first and so destroyed last: the scene and the builder were both given its address.
    CM_PaletteList palettes;
    CAnimationSetObj project;
    std::unique_ptr<st::SceneBuilder> builder;
    CGraphicOps ops;
};

// The gateway's range sounds: the two tones, or none.
class ToneGateway : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String&) override { return true; }
    void DoExport(const AS_SceneExportIterator&, AS_SoundCol& sounds) override
    {
        // Emptied even when withSound is false, so entries left by the caller never survive.
        sounds.clear();
        if (!withSound)
            return;
        for (const Tone& t : kTones) {
            AS_SoundColElem e(nullptr);
            e.m_frameOffset = t.first;
            e.m_startFrame = 0;
            // Counted from the sound's own start, not from the scene's: the 660 Hz tone gets
            // offset 12 and end 36, not 48.
            e.m_endFrame = t.end - t.first;
            sounds.push_back(e);
        }
    }
    bool withSound = true;
};

// Sines at amplitude 0.3 from each sound's first frame, phase 0 there.
class ToneSource : public MMX_TrackSource {
public:
    // lastFrame is inclusive, hence the + 1: frame 47 at 12 frames a second gives 48 * 44100 / 12
    // = 176400 samples. Multiplying before dividing, in 64 bits, keeps rates that do not divide
    // 44100 accurate.
    ToneSource(const AS_SoundCol& sounds, int lastFrame, int frameRate)
        : m_sounds(sounds), m_rate(frameRate), m_length(int64_t(lastFrame + 1) * 44100 / frameRate)
    {
    }
    int GetProperty(unsigned long type, void* value) const override
    {
        // Duration is the one property answered, and value must then point to an int64_t.
        if (type != kDuration)
            return kUnknownProperty;
        *static_cast<int64_t*>(value) = m_length;
        return kNoError;
    }
    int GetData(MovieExportGetDataParams* p) override
    {
        if (m_position >= m_length)
            return kEndOfData;
        // Blocks hold 256 sample frames except perhaps the last: 176400 is 689 full blocks and one
        // of 16.
        const int n = int(std::min<int64_t>(256, m_length - m_position));
        p->samples.assign(size_t(n) * 2, 0);
        for (int i = 0; i < n; ++i) {
            const int64_t s = m_position + i;
            double v = 0;
            // The frequency is chosen by position in the list, so the sounds must arrive in the
            // order of kTones; entries past the second stay silent.
            for (size_t k = 0; k < m_sounds.size() && k < 2; ++k) {
                const int64_t from = int64_t(m_sounds[k].m_frameOffset) * 44100 / m_rate;
                // Adding m_endFrame to the offset gives the end only because the gateway sets
                // m_startFrame to 0. The second tone runs from sample 44100 up to, not including,
                // 176400.
                const int64_t to = int64_t(m_sounds[k].m_frameOffset + m_sounds[k].m_endFrame) * 44100 / m_rate;
                if (s >= from && s < to)
                    v += 0.3 * std::sin(2 * M_PI * kTones[k].frequency * double(s - from) / 44100.0);
            }
            // Two tones peak at 0.6 at most, about 19660; the clamp keeps louder sums from
            // wrapping in 16 bits.
            const auto q = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
            p->samples[size_t(i) * 2] = q;
            p->samples[size_t(i) * 2 + 1] = q;
        }
        // Time is in samples, so one sample lasts 1 and each block starts where the previous one
        // ended.
        p->actualTime = m_position;
        p->durationPerSample = 1;
        p->sampleCount = n;
        m_position += n;
        return kNoError;
    }

private:
    AS_SoundCol m_sounds;
    int m_rate;
    int64_t m_length;
    int64_t m_position = 0;
};

// Frames through the built-in sources, sound through the tones; counts the
// pictures asked for.
class ToneSources : public EX_MovieSourceFactory {
public:
    std::unique_ptr<MMX_TrackSource> CreateVideoSource(int width, int height, int depth,
                                                       const AS_SceneExportIterator& range, VL_View* view) override
    {
        class Counting : public MMX_TrackSource {
        public:
            Counting(std::unique_ptr<MMX_TrackSource> inner, int& count) : m_inner(std::move(inner)), m_count(count) {}
            int GetProperty(unsigned long type, void* value) const override { return m_inner->GetProperty(type, value); }
            int GetData(MovieExportGetDataParams* p) override
            {
                // Counts requests, including one that the inner source answers with an end or an
                // error.
                ++m_count;
                return m_inner->GetData(p);
            }
            std::unique_ptr<MMX_TrackSource> m_inner;
            // Refers to the factory's pictures member, so the factory must outlive the source.
            int& m_count;
        };
        lastDepth = depth;
        return std::make_unique<Counting>(EX_MovieSourceFactory::CreateVideoSource(width, height, depth, range, view),
                                          pictures);
    }
    std::unique_ptr<MMX_TrackSource> CreateAudioSource(const AS_SoundCol& sounds, int lastFrame,
                                                       int frameRate) override
    {
        return std::make_unique<ToneSource>(sounds, lastFrame, frameRate);
    }
    int pictures = 0;
    int lastDepth = 0;
};

// Installs the gateway and the sources for a test's lifetime.
class Installed {
public:
    Installed()
    {
        // Kept for the destructor, so nested instances work if they end in reverse order.
        m_previousGateway = SE_SoundPlayerManagerAbstract::m_impl;
        m_previousSources = EX_MovieSourceFactory::_instance;
        SE_SoundPlayerManagerAbstract::m_impl = &gateway;
        EX_MovieSourceFactory::_instance = &sources;
    }
    ~Installed()
    {
        SE_SoundPlayerManagerAbstract::m_impl = m_previousGateway;
        EX_MovieSourceFactory::_instance = m_previousSources;
    }
    ToneGateway gateway;
    ToneSources sources;

private:
    SE_SoundPlayerManagerAbstract* m_previousGateway;
    EX_MovieSourceFactory* m_previousSources;
};

struct ToolRun {
    // Stays -1 when the program does not start within 20 seconds, and is set to -1 again after a
    // crash.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    ToolRun r;
    if (!p.waitForStarted(20000))
        return r;
    // Gives the program end of input, so one that reads standard input does not wait forever.
    p.closeWriteChannel();
    vztest::WaitForFinished(p, 300000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Counting frames makes ffprobe decode the stream, so nb_read_frames is a real count rather than a
// header value. Output that is not JSON yields an empty object.
inline QJsonObject Probe(const std::string& file)
{
    const ToolRun r = RunTool("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                      "stream=codec_type,codec_name,width,height,nb_read_frames,r_frame_rate,"
                                      "sample_rate,channels,pix_fmt:format=format_name,duration",
                                      "-of", "json", QString::fromStdString(file)});
    return QJsonDocument::fromJson(r.out).object();
}

// Returns the first stream of the type, or an empty object, which tests can use to show that a
// movie has no sound.
inline QJsonObject Stream(const QJsonObject& probe, const char* type)
{
    for (const QJsonValue& s : probe["streams"].toArray())
        if (s.toObject()["codec_type"].toString() == type)
            return s.toObject();
    return QJsonObject();
}

// Every picture of a movie decoded by ffmpeg as RGBA at a size.
inline std::vector<QImage> DecodePictures(const std::string& file, int width, int height)
{
    const ToolRun r = RunTool("ffmpeg", {"-v", "error", "-i", QString::fromStdString(file), "-map", "0:v",
                                     "-vf", QString("scale=%1:%2:flags=bicubic").arg(width).arg(height),
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    std::vector<QImage> pictures;
    const qsizetype size = qsizetype(width) * height * 4;
    // An incomplete last picture is dropped. The copy is needed because QImage only wraps the
    // bytes of r.out, which die on return.
    for (qsizetype at = 0; at + size <= r.out.size(); at += size)
        pictures.push_back(QImage(reinterpret_cast<const uchar*>(r.out.constData() + at), width, height,
                                  QImage::Format_RGBA8888)
                               .copy());
    return pictures;
}

// Sample frames of a file's sound, 44100 Hz 16-bit stereo interleaved.
inline std::vector<int16_t> DecodeSound(const QString& file, const QStringList& input = {})
{
    QStringList args = {"-v", "error"};
    // The extra input options go before -i, where ffmpeg applies them to the file being read, for
    // example to describe headerless sound.
    args << input << "-i" << file << "-map" << "0:a" << "-f" << "s16le" << "-ac" << "2" << "-ar" << "44100" << "-";
    const ToolRun r = RunTool("ffmpeg", args);
    std::vector<int16_t> samples(size_t(r.out.size()) / 2);
    std::memcpy(samples.data(), r.out.constData(), samples.size() * 2);
    return samples;
}

// Both pictures are brought to one byte layout first. Different sizes give 0 and identical
// pictures 200 in place of infinity; a difference of 1 in every compared byte gives about 48.1.
inline double PSNR(const QImage& a, const QImage& b, bool alpha)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888), y = b.convertToFormat(QImage::Format_RGBA8888);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    int64_t n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) {
            // Every fourth byte is alpha; skipping it also leaves it out of n, so the mean covers
            // colour only.
            if (!alpha && i % 4 == 3)
                continue;
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
            ++n;
        }
    }
    return sum == 0 ? 200.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// Compares value by value over the shorter length, so a shift in time counts as noise while
// missing samples at the end do not; lengths need their own check. An error of a tenth of the
// signal's amplitude gives 20.
inline double SNR(const std::vector<int16_t>& reference, const std::vector<int16_t>& test)
{
    const size_t n = std::min(reference.size(), test.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - test[i];
        noise += d * d;
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace mvtest
