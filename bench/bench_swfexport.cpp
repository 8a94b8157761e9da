// The SWF export of a 1,000-frame scene (10 drawing elements cycling through
// 5 painted drawings each, 50 distinct drawings, 5 bitmap elements of
// 512 x 384 and a sound element of 60 s of stereo 22,050 Hz) through the
// export driver in scene planning. The movie runs at 16 fps, so its 1,000
// frames (62.5 s) hold the whole sound: the export's seconds and megabytes
// include the streamed sound.
//
// Split: composing (compositor and level lists of every frame), shapes (the
// 50 drawings through the drawing exporter), bitmaps (the 5 bitmaps
// encoded), sound (the export's own step: the sound element mixed into one
// ADPCM stream block per frame), writing (the movie to its file); the export
// pass and the whole export. The sound data is decoded by the tests' FFmpeg
// gateway (tests/swf/SwfSoundGateway), the stand-in until the media library
// installs its own.
//
// Peers timed in the same run: the frame renderer's software adaptor
// rendering the same 1,000 frames at the camera size (640 x 480), ffmpeg
// encoding the same 60 s of sound with adpcm_swf, and libjpeg-turbo's cjpeg
// encoding the same 5 bitmaps at the same quality. Counters give seconds,
// megabytes and the ratio of each of our steps to its peer.
//
//   build/bench/bin/bench_swfexport

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_FlashExport.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaMovie.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "render/SceneTestSupport.h"
#include "swf/SwfSoundGateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr unsigned kW = 640, kH = 480, kFrames = 1000, kFps = 16;
constexpr unsigned kBitmapW = 512, kBitmapH = 384, kQuality = 80;
constexpr unsigned kSoundSeconds = 60, kRate = 22050;
static_assert(kFrames >= kSoundSeconds * kFps, "the movie holds the whole sound");

int FramesPerSecond() { return int(kFps); }

std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> Picture(unsigned seed)
{
    auto map = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(kBitmapW, kBitmapH);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (unsigned y = 0; y < kBitmapH; ++y)
        for (unsigned x = 0; x < kBitmapW; ++x) {
            auto clamp = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
            map->SetPixelAt(x, y, BM_PixelRgb24{clamp(int(x * 255 / kBitmapW) + noise(rng)),
                                                clamp(int(y * 255 / kBitmapH) + noise(rng)),
                                                clamp(int(128 + 100 * std::sin((x + seed * 40) * 0.05)))});
        }
    return map;
}

struct Scene {
    st::SceneBuilder s;
    std::vector<AS_DopeSheetDrawingObj*> drawings;
    std::vector<const BM_PixelMap<BM_PixelRgb24>*> pictures;
    CGraphicOps ops;
    explicit Scene(const std::vector<short>& sound)
    {
        // The sound element: the whole sound from frame 0.
        SE_SoundBufferDesc cell;
        cell.m_startFrame = 0;
        cell.m_stopFrame = kSoundSeconds * kFps;
        AS_SoundLevel* track = s.Sound("track");
        track->Import(swfsound::Gateway::Data("track.wav", swfsound::WavBytes(sound, kRate, 2)), cell);
        AS_CameraLevelObj* camera = s.Camera("camera");
        s.Scene().SetCurrentCamera(camera);
        for (int i = 0; i < 5; ++i) {
            auto picture = Picture(unsigned(i + 1));
            pictures.push_back(picture.get());
            auto* level = AS_BitmapLevelObj::BuildLevel(UT_String("bitmap"), DopeSheetLevelId(1000 + i));
            const DopeSheetDrawingId id = level->CreateDrawing();
            level->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(picture.release())));
            level->SetCellDrawingId(id, 0, kFrames);
            level->SetOffsetEW(-1500 + i * 700.0);
            level->SetOffsetNS(900);
            s.Scene().AddLevel(level, false);
        }
        for (int i = 0; i < 10; ++i) {
            AS_VectorGraphicLevelObj* level =
                s.Drawing("drawing", -1800 + i * 400.0, -400 + (i % 3) * 300.0, 0, 0,
                          CM_Rgba(static_cast<unsigned char>(20 * i), 120, 200, 255), 60, 1);
            std::vector<DopeSheetDrawingId> ids{level->GetCellDrawingId(0)};
            drawings.push_back(level->GetDrawing(ids[0]));
            for (int k = 1; k < 5; ++k) {
                const DopeSheetDrawingId id = level->CreateDrawing();
                auto* drawing = new GR_VectorDrawingObj;
                rt::AddPaintedSquare(*drawing, 60 + 25 * k, s.Colour(CM_Rgba(200, static_cast<unsigned char>(40 * k), 40, 255)),
                                     ops);
                level->GetDrawing(id)->SetDrawingObj(drawing);
                drawings.push_back(level->GetDrawing(id));
                ids.push_back(id);
            }
            for (unsigned f = 0; f < kFrames; f += 2)
                level->SetCellDrawingId(ids[(f / 2 + unsigned(i)) % 5], f, 2);
        }
    }
    AS_CellIterator Whole()
    {
        AS_CellIterator it(&s.Scene(), s.Order());
        it.BeginVisibleFullIteration(true);
        return it;
    }
};

VS_Matrix ExportMatrix()
{
    VS_Matrix m;
    m.IdentityMatrix();
    m.Scale(1.0f / 5000.0f, -1.0f / 5000.0f, 1.0f);
    m.Translate(0.5f, 0.5f * kH / kW, 0.0f);
    return m;
}

std::vector<short> Sound()
{
    std::vector<short> samples(size_t(kSoundSeconds) * kRate * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / kRate;
        samples[2 * i] = short(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 97 * t));
        samples[2 * i + 1] = short(8000 * std::sin(2 * M_PI * 660 * t));
    }
    return samples;
}

// The frame count in the header of an uncompressed movie file (0 when
// unreadable): after the signature, version, length and the frame rectangle
// (5 bits of field size, then four fields), the rate and the count.
int MovieFrames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(64);
    if (head.size() < 9 || head.left(3) != "FWS")
        return 0;
    const int bits = (uchar(head[8]) >> 3) & 0x1f;
    const int at = 8 + (5 + 4 * bits + 7) / 8 + 2;
    return at + 2 <= head.size() ? uchar(head[at]) | (uchar(head[at + 1]) << 8) : 0;
}

double RunPeer(const QString& program, const QStringList& arguments)
{
    QProcess p;
    const double ms = Millis(
        [&] {
            p.start(program, arguments);
            p.waitForFinished(-1);
        },
        1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? ms : -1.0;
}

void BM_SwfExport(benchmark::State& state)
{
    // Sound elements place their cells at the movie's rate.
    AS_SoundLevel::SetFrameRateSource(&FramesPerSecond);
    swfsound::Gateway gateway;
    const std::vector<short> samples = Sound();
    Scene scene(samples);
    QTemporaryDir folder;
    const QString movie = folder.filePath("movie.swf");

    double composeMs = 0, prepareMs = 0, soundMs = 0, passMs = 0, writeMs = 0, shapesMs = 0, bitmapsMs = 0;
    double rendererMs = 0, ffmpegMs = 0, cjpegMs = 0;
    qint64 bytes = 0;
    int movieFrames = 0;
    for (auto _ : state) {
        // Composing: the compositor and the level lists of every frame.
        {
            FL_FlashExport driver(true, kFps, kW, kH, false, true, false, kQuality, false, false,
                                  *scene.s.Palettes(), 1, nullptr, nullptr);
            composeMs = Millis(
                [&] {
                    AS_DopeSheetRenderData data;
                    for (unsigned f = 0; f < kFrames; ++f) {
                        AS_DopeSheetCompositor compositor;
                        compositor.m_includeSounds = true;
                        compositor.Compose(&data, scene.s.Order(), int(f), DopeSheetLevelId(-1), nullptr, false,
                                           false, false, true, VL_ViewType::CameraView);
                        FL_Info::LevelList list;
                        driver.AddLevels(list, data, f, false, FL_Info(), nullptr);
                        benchmark::DoNotOptimize(list.size());
                    }
                },
                1);
        }
        // The whole export step by step: the preparing pass, the sound (the
        // stream mixed and encoded), the export pass, then the file.
        {
            FL_FlashExport driver(true, kFps, kW, kH, false, true, false, kQuality, false, false,
                                  *scene.s.Palettes(), 1, nullptr, nullptr);
            prepareMs = Millis([&] { driver.PrepareScene(scene.Whole()); }, 1);
            soundMs = Millis([&] { driver.BeginExport(int(kFrames)); }, 1);
            passMs = Millis([&] { driver.ExportScene(scene.Whole()); }, 1);
            writeMs = Millis([&] { driver.EndExport(PL_FileSpec(UT_String(movie))); }, 1);
            bytes = QFileInfo(movie).size();
            movieFrames = MovieFrames(movie);
        }
        // Shapes and bitmaps alone, in a movie of their own.
        {
            flaMovie m;
            m.SetFrameSize(int(kW), int(kH));
            m.CreateFrames(1);
            FL_SizeReporter sizes(nullptr);
            const VS_Matrix exportMatrix = ExportMatrix();
            FL_ExportBitmap bitmaps(m, kQuality, exportMatrix, sizes);
            FL_ExportDrawing shapes(m, bitmaps, *scene.s.Palettes(), exportMatrix, sizes, 1);
            const flaMatrix identity;
            shapesMs = Millis(
                [&] {
                    unsigned depth = 1;
                    for (AS_DopeSheetDrawingObj* d : scene.drawings)
                        shapes.ExportDrawing(*m.GetFrame(0), depth, UT_String("d"), d, &identity, 0, flaColorXForm(),
                                             0, 1.0f, false);
                },
                1);
            std::vector<std::unique_ptr<BM_PixelMap<BM_PixelRgb24>>> copies;
            for (const auto* p : scene.pictures)
                copies.push_back(std::make_unique<BM_PixelMap<BM_PixelRgb24>>(*p));
            bitmapsMs = Millis(
                [&] {
                    for (const auto& b : copies)
                        benchmark::DoNotOptimize(bitmaps.AddBitmapToMovie(*b, 0));
                },
                1);
        }

        // The peers.
        {
            SR_BitMapCanvasQImage canvas;
            SR_BitMapRenderer software(true, true, true, true, true, true, false);
            VS_FrameRenderer fr;
            fr.Setup(true, kW, kH, &canvas, nullptr, &software, 32);
            canvas.SetWindowPos(0, 0, kW, kH);
            fr.SetRenderScene(&scene.s.Scene());
            rendererMs = Millis(
                [&] {
                    for (unsigned f = 0; f < kFrames; ++f)
                        fr.Render(int(f));
                },
                1);
            fr.SetRenderScene(nullptr);
        }
        {
            const QString raw = folder.filePath("sound.raw");
            QFile out(raw);
            out.open(QIODevice::WriteOnly);
            out.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(short)));
            out.close();
            ffmpegMs = RunPeer("ffmpeg", {"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(kRate), "-ac", "2",
                                          "-i", raw, "-c:a", "adpcm_swf", "-f", "flv", folder.filePath("sound.flv")});
        }
        {
            QStringList ppms;
            for (size_t i = 0; i < scene.pictures.size(); ++i) {
                const QString path = folder.filePath(QString("picture%1.ppm").arg(i));
                QFile out(path);
                out.open(QIODevice::WriteOnly);
                out.write(QString("P6\n%1 %2\n255\n").arg(kBitmapW).arg(kBitmapH).toLatin1());
                const auto* p = scene.pictures[i];
                for (unsigned y = 0; y < kBitmapH; ++y)
                    for (unsigned x = 0; x < kBitmapW; ++x) {
                        const BM_PixelRgb24 px = *p->GetPixelAt(x, y);
                        const char rgb[3] = {char(px.r), char(px.g), char(px.b)};
                        out.write(rgb, 3);
                    }
                ppms << path;
            }
            cjpegMs = 0;
            for (const QString& ppm : ppms) {
                const double ms = RunPeer("cjpeg", {"-quality", QString::number(kQuality), "-outfile", ppm + ".jpg", ppm});
                cjpegMs = ms < 0 || cjpegMs < 0 ? -1.0 : cjpegMs + ms;
            }
        }
    }
    const double exportMs = prepareMs + soundMs + passMs + writeMs;
    state.counters["export_s"] = exportMs / 1000.0;
    state.counters["movie_MB"] = double(bytes) / 1e6;
    state.counters["movie_frames"] = movieFrames;
    state.counters["compose_s"] = composeMs / 1000.0;
    state.counters["shapes_s"] = shapesMs / 1000.0;
    state.counters["bitmaps_s"] = bitmapsMs / 1000.0;
    state.counters["sound_s"] = soundMs / 1000.0;
    state.counters["write_s"] = writeMs / 1000.0;
    state.counters["prepare_pass_s"] = prepareMs / 1000.0;
    state.counters["export_pass_s"] = passMs / 1000.0;
    state.counters["renderer_s"] = rendererMs / 1000.0;
    state.counters["ffmpeg_s"] = ffmpegMs / 1000.0;
    state.counters["cjpeg_s"] = cjpegMs / 1000.0;
    state.counters["export_vs_renderer"] = rendererMs > 0 ? exportMs / rendererMs : -1.0;
    state.counters["sound_vs_ffmpeg"] = ffmpegMs > 0 ? soundMs / ffmpegMs : -1.0;
    state.counters["bitmaps_vs_cjpeg"] = cjpegMs > 0 ? bitmapsMs / cjpegMs : -1.0;
    AS_SoundLevel::SetFrameRateSource(nullptr);
}

} // namespace

BENCHMARK(BM_SwfExport)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
