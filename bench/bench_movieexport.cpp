// The movie export of a 1,000-frame scene (a square growing over 20 drawings
// held 50 frames each, and one turning over every frame through its peg) at
// the camera size (640 x 480) and at 1920 x 1080, with the Animation codec
// and MPEG-4, under a progress object: frames per second of the whole
// export, split into rendering (the built-in video source alone on the same
// frames) and encoding (the rest). The peer, timed in the same run: ffmpeg
// encoding the same frames, written beforehand as PNG files, with the same
// codec. encode_vs_ffmpeg is the time beyond rendering over ffmpeg's time
// (the target is at most 1).
//
//   build/bench/bin/bench_movieexport

#include "app/VZSCoreConfig.h"
#include "core/base/UT_Progress.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/QT_AtomContainer.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/movie/EX_MovieSources.h"

#include "BenchExportScene.h"
#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "render/SceneTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFrames = 1000, kFps = 24;

class QuietProgress : public UT_SilentProgress {
public:
    void PeekAndPump() override { ++pumps; }
    int pumps = 0;
};

struct Project : BenchExportScene {
    Project() : BenchExportScene(kFps, 640, 480, kFrames, 20, 50, 90.0) {}
};

QT_AtomContainer Settings(uint32_t codec, int width, int height)
{
    QT_AtomContainer c = EX_MovieExportComponent::DefaultSettings(EX_MovieExportComponent::kQuickTimeMovie);
    EX_SpatialSettings sp;
    sp.codecType = codec;
    sp.depth = 24;
    sp.spatialQuality = 0x200;
    const std::string s = sp.Bytes();
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial, s.size(),
                                 s.data());
    EX_TemporalSettings tp;
    tp.frameRate = kFps << 16;
    const std::string t = tp.Bytes();
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kTemporal, t.size(),
                                 t.data());
    const std::string w = EX_BigEndian32(uint32_t(width) << 16), h = EX_BigEndian32(uint32_t(height) << 16);
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kWidth, 4, w.data());
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kHeight, 4,
                                 h.data());
    return c;
}

void BM_MovieExport(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool mpeg4 = state.range(2) != 0;
    const uint32_t codec = mpeg4 ? EX_FourCC("mp4v") : EX_FourCC("rle ");
    Project p;
    QTemporaryDir tmp;
    // The frames as PNG files for the peer, and the rendering time alone.
    double renderMs = 0;
    {
        auto source = EX_MovieSourceFactory().CreateVideoSource(width, height, 24, p.Range(), nullptr);
        std::vector<QImage> frames;
        renderMs = Millis(
            [&] {
                for (int i = 0; i < kFrames; ++i) {
                    MovieExportGetDataParams r;
                    r.requestedTime = int64_t(i) * 100;
                    source->GetData(&r);
                    if (frames.size() < size_t(kFrames))
                        frames.push_back(r.picture);
                }
            },
            1);
        for (int i = 0; i < kFrames; ++i)
            frames[size_t(i)].save(tmp.filePath(QString("f%1.png").arg(i, 4, 10, QChar('0'))));
    }
    const UT_String group("ExportQuickTime");
    PR_Preferences::StoreUserBinaryPref(group, EX_QuickTimeExporter::SettingsKey(EX_QuickTimeExporter::kQuickTimeMovie),
                                        Settings(codec, width, height));
    double exportMs = 0;
    for (auto _ : state) {
        EX_QuickTimeExporter e;
        QuietProgress progress;
        e.PrepareExport(EX_QuickTimeExporter::kQuickTimeMovie, PL_FileSpec(UT_String(tmp.filePath("m.mov"))), p.Range(),
                        nullptr, EX_ExporterBase::kStoredSettings, nullptr, 0);
        exportMs = Millis([&] { e.DoExport(&progress, nullptr); }, 1);
    }
    const double ffmpegMs = Millis(
        [&] {
            QProcess ffmpeg;
            QStringList args = {"-v", "error", "-y", "-framerate", QString::number(kFps), "-i", tmp.filePath("f%04d.png"),
                                "-c:v", mpeg4 ? "mpeg4" : "qtrle"};
            if (mpeg4)
                args << "-pix_fmt" << "yuv420p" << "-q:v" << "16";
            else
                args << "-pix_fmt" << "rgb24";
            args << tmp.filePath("peer.mov");
            ffmpeg.start("ffmpeg", args);
            ffmpeg.waitForFinished(-1);
        },
        1);
    const double encodeMs = exportMs - renderMs;
    state.counters["export_fps"] = exportMs > 0 ? kFrames * 1000.0 / exportMs : 0;
    state.counters["render_s"] = renderMs / 1000.0;
    state.counters["encode_s"] = encodeMs / 1000.0;
    state.counters["ffmpeg_s"] = ffmpegMs / 1000.0;
    state.counters["encode_vs_ffmpeg"] = ffmpegMs > 0 ? encodeMs / ffmpegMs : -1.0;
}

} // namespace

BENCHMARK(BM_MovieExport)
    ->ArgNames({"w", "h", "mpeg4"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The stored settings go to a private store, never the user's.
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    QTemporaryDir settings;
    UserSettings::SetStoreFolders(settings.filePath("user").toStdString(), settings.filePath("machine").toStdString());
    return RunBenchmarksInGuiApplication(argc, argv);
}
