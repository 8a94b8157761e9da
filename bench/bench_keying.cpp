// The keying filter on a 1920x1080 green-screen frame for each kind, with and
// without an effect on the matte, and on a screen-sized grab of a 4K frame as
// the keying dialog keys it while a slider moves. Beside it, in the same run:
// a plain per-pixel pass over the same QImage (distance to the key into the
// alpha byte; the floor of any keyer) and ffmpeg's colorkey filter on the same
// frame, timed alone: ffmpeg -benchmark over a null sink with colorkey, minus
// the same run through a pass-through filter (reading and the graph), per
// frame. Counters: ms per frame and the ratios to the floor and to ffmpeg.
#include "bitmap/IMA_Filters.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kW = 1920, kH = 1080;
const QColor kKey(0, 255, 0);
constexpr int kMinimum = 40, kMaximum = 90;

// A subject on a lit green screen, with sensor noise, as a camera gives it.
QImage GreenScreen(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double light = 0.8 + 0.2 * std::cos(3.0 * (x - w / 2.0) / w) * std::cos(2.0 * (y - h / 2.0) / h);
            auto c = [&](double v) { return std::clamp(int(v * light + noise(rng)), 0, 255); };
            line[x] = qRgb(c(20), c(235), c(30));
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 60, 40));
    p.drawEllipse(QRectF(w * 0.3, h * 0.15, w * 0.4, h * 0.75));
    p.setBrush(QColor(230, 200, 170));
    p.drawEllipse(QRectF(w * 0.42, h * 0.05, w * 0.16, h * 0.3));
    p.end();
    return image;
}

const QImage& Frame()
{
    static const QImage frame = GreenScreen(kW, kH);
    return frame;
}

const QImage& Backdrop()
{
    static const QImage damier = IMA_Filters::CreateDamier(kW, kH);
    return damier;
}

// The floor: one row-major pass, RGB distance to the key ramped into alpha.
QImage PlainPass(const QImage& source)
{
    QImage out(source.size(), QImage::Format_ARGB32);
    const double span = double(kMaximum - kMinimum);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int dr = qRed(in[x]) - kKey.red(), dg = qGreen(in[x]) - kKey.green(),
                      db = qBlue(in[x]) - kKey.blue();
            const double d = (std::sqrt(double(dr * dr + dg * dg + db * db)) - kMinimum) / span * 255.0;
            o[x] = (in[x] & 0x00ffffffu) | (QRgb(std::clamp(int(d), 0, 255)) << 24);
        }
    }
    return out;
}

double FloorMs()
{
    static const double ms = Millis([] { benchmark::DoNotOptimize(PlainPass(Frame()).constBits()); }, 5);
    return ms;
}

// ffmpeg's real time for `frames` frames through filter, in ms (best of 3);
// negative when ffmpeg is missing or failed.
double FfmpegMs(const QString& ffmpeg, const QString& raw, const QString& filter, int frames)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess p;
        p.start(ffmpeg, {"-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-filter_threads", "1",
                         "-f", "rawvideo", "-pix_fmt", "bgra", "-s", QStringLiteral("%1x%2").arg(kW).arg(kH),
                         "-stream_loop", QString::number(frames - 1), "-i", raw, "-vf", filter, "-f", "null", "-"});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return -1;
        const QString log = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("rtime=([0-9.]+)s")).match(log);
        if (!m.hasMatch())
            return -1;
        const double ms = m.captured(1).toDouble() * 1000.0;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// colorkey's own time per frame, in ms (0 when ffmpeg could not be run).
double FfmpegColorkeyMs()
{
    static const double ms = [] {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QTemporaryDir dir;
        if (ffmpeg.isEmpty() || !dir.isValid())
            return 0.0;
        // The frame's bytes as they lie in memory (B, G, R, A on this machine).
        const QString raw = dir.filePath(QStringLiteral("frame.bgra"));
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly))
            return 0.0;
        file.write(reinterpret_cast<const char*>(Frame().constBits()), Frame().sizeInBytes());
        file.close();
        constexpr int frames = 60;
        // Similarity and blend as fractions of the largest RGB distance, as our bounds are of 255.
        const QString key = QStringLiteral("colorkey=0x00ff00:%1:%2")
                                .arg(kMinimum / 255.0 / std::sqrt(3.0), 0, 'f', 4)
                                .arg((kMaximum - kMinimum) / 255.0 / std::sqrt(3.0), 0, 'f', 4);
        const double keyed = FfmpegMs(ffmpeg, raw, key, frames);
        const double plain = FfmpegMs(ffmpeg, raw, QStringLiteral("null"), frames);
        if (keyed < 0 || plain < 0)
            return 0.0;
        return std::max(0.0, keyed - plain) / frames;
    }();
    return ms;
}

void Report(benchmark::State& state, double msPerFrame)
{
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["x_floor"] = msPerFrame / FloorMs();
    if (const double peer = FfmpegColorkeyMs(); peer > 0)
        state.counters["x_ffmpeg_colorkey"] = msPerFrame / peer;
}

// Arguments: the kind (1 chroma YUV, 2 chroma RGB, 3 luma) and the effect (0 none, 1 Gaussian, 3 erode).
// Arguments: the kind (1 chroma YUV, 2 chroma RGB, 3 luma) and the effect (0 none, 1 Gaussian, 3 erode).
void FilterKeying(benchmark::State& state)
{
    const auto kind = IMA_Filters::t_ColorSpace(state.range(0));
    const auto effect = IMA_Filters::t_EffectFilter(state.range(1));
    // Luma keys the dark strokes off a white page; the frame serves all the same.
    const QColor key = kind == IMA_Filters::eLumaYUV ? QColor(Qt::white) : kKey;
    QImage out;
    double total = 0;
    for (auto _ : state) {
        total += Millis(
            [&] {
                IMA_Filters::filterKeying(kind, key, kMinimum, kMaximum, effect, 1.0, false, false, Frame(), out,
                                          Backdrop(), false, nullptr);
            },
            1);
        benchmark::DoNotOptimize(out.constBits());
    }
    Report(state, total / double(state.iterations()));
}
BENCHMARK(FilterKeying)
    ->ArgsProduct({{1, 2, 3}, {0, 1, 3}})
    ->ArgNames({"kind", "effect"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// While a slider moves the dialog keys a grab of its view, not the image: a
// 4K frame shown fitted in a screen-sized view is keyed as a 1920x1080 grab
// (the view's RGB32 pixels). The full 4K keying of the release is beside it.
void FilterKeyingScreenGrab(benchmark::State& state)
{
    const bool grab = state.range(0) == 1;
    static const QImage big = GreenScreen(2 * kW, 2 * kH);
    static const QImage bigBackdrop = IMA_Filters::CreateDamier(2 * kW, 2 * kH);
    static const QImage shown =
        big.scaled(kW, kH, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage& source = grab ? shown : big;
    const QImage& backdrop = grab ? Backdrop() : bigBackdrop;
    QImage out;
    double total = 0;
    for (auto _ : state) {
        total += Millis(
            [&] {
                IMA_Filters::filterKeying(IMA_Filters::eChromaYUV, kKey, kMinimum, kMaximum, IMA_Filters::eNoEffect,
                                          1.0, false, false, source, out, backdrop, false, nullptr);
            },
            1);
        benchmark::DoNotOptimize(out.constBits());
    }
    Report(state, total / double(state.iterations()));
}
BENCHMARK(FilterKeyingScreenGrab)->Arg(1)->Arg(0)->ArgName("grab")->Unit(benchmark::kMillisecond)->UseRealTime();

// The two peers alone, for the record.
void PlainPerPixelPass(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPass(Frame()).constBits());
    state.counters["ms_per_frame"] = FloorMs();
}
BENCHMARK(PlainPerPixelPass)->Unit(benchmark::kMillisecond);

void FfmpegColorkeyAlone(benchmark::State& state)
{
    const double ms = FfmpegColorkeyMs();
    for (auto _ : state)
        benchmark::DoNotOptimize(ms);
    state.counters["ms_per_frame"] = ms;
}
BENCHMARK(FfmpegColorkeyAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The frames and both peers are made before any timing.
    Frame();
    Backdrop();
    FloorMs();
    FfmpegColorkeyMs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
