// One rebuild of the capture preview as the panel runs it at display speed: a
// camera frame (640x480 and 1280x720) scaled to the 480x360 widget, chroma
// keyed in RGB with two Erode passes on the matte, the light-table drawing
// blended over it, painted. Beside it, in the same run, OpenCV (single
// thread) doing the same work on the same frames: resize, a per-pixel RGB
// distance to the key ramped into a mask, two 3x3 erosions, the mask applied
// and addWeighted with the resized drawing.
//
// Counters: ms per rebuild (mean) and the best, OpenCV's best, the ratio of
// the bests (a loaded machine slows single runs, not the best), and fits_8fps
// (1 when a rebuild takes under 125 ms on average, the panel's frame budget at
// 8 frames a second).
#include "acquisition/IA_PreviewWidget.h"
#include "bitmap/IMA_Filters.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QPainter>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

const QColor kKey(0, 255, 0);
constexpr int kMinimum = 5, kMaximum = 20;
const QSize kWidget(480, 360);

// A subject on a lit green screen with sensor noise, as a camera gives it.
QImage GreenScreen(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            auto c = [&](double v) { return std::clamp(int(v + noise(rng)), 0, 255); };
            line[x] = qRgb(c(10), c(245), c(12));
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 60, 40));
    p.drawEllipse(QRectF(w * 0.3, h * 0.15, w * 0.4, h * 0.75));
    p.setBrush(QColor(40, 60, 190));
    p.drawRect(QRectF(w * 0.05, h * 0.05, w * 0.2, h * 0.3));
    return image;
}

// The light-table drawing: dark strokes on white, 500x375.
QImage Drawing()
{
    QImage image(500, 375, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 4));
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(250, 190), 20.0 + 15 * i, 10.0 + 12 * i);
    return image;
}

const QImage& Frame(int width)
{
    static const QImage vga = GreenScreen(640, 480);
    static const QImage hd = GreenScreen(1280, 720);
    return width == 640 ? vga : hd;
}

// ---- OpenCV doing the same work.

cv::Mat Wrap(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

struct CvWork {
    cv::Mat drawing;
    cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::Mat small, diff, sq, dist, mask, keyed, reference, out;
};

void OpenCvRebuild(const QImage& frame, const QImage& drawing, CvWork& w)
{
    const QSize fit = frame.size().scaled(kWidget, Qt::KeepAspectRatio);
    const cv::Size size(fit.width(), fit.height());
    cv::resize(Wrap(frame), w.small, size, 0, 0, cv::INTER_AREA);
    // Distance to the key (B, G, R, A in memory), ramped between the bounds.
    cv::absdiff(w.small, cv::Scalar(kKey.blue(), kKey.green(), kKey.red(), 255), w.diff);
    w.diff.convertTo(w.sq, CV_32FC4);
    cv::multiply(w.sq, w.sq, w.sq);
    cv::transform(w.sq, w.dist, cv::Matx<float, 1, 4>(1, 1, 1, 0));
    cv::sqrt(w.dist, w.dist);
    w.dist.convertTo(w.mask, CV_8U, 255.0 / (kMaximum - kMinimum), -kMinimum * 255.0 / (kMaximum - kMinimum));
    cv::erode(w.mask, w.mask, w.kernel, cv::Point(-1, -1), 2, cv::BORDER_REPLICATE);
    // The frame through the mask, then the light table.
    w.keyed.create(w.small.size(), CV_8UC4);
    w.keyed.setTo(cv::Scalar::all(0));
    w.small.copyTo(w.keyed, w.mask);
    cv::resize(Wrap(drawing), w.reference, size, 0, 0, cv::INTER_AREA);
    cv::addWeighted(w.keyed, 0.5, w.reference, 0.5, 0.0, w.out);
}

double OpenCvMs(int width)
{
    static std::map<int, double> cache;
    if (auto it = cache.find(width); it != cache.end())
        return it->second;
    static const QImage drawing = Drawing();
    CvWork work;
    OpenCvRebuild(Frame(width), drawing, work); // warm
    const double ms = Millis([&] { OpenCvRebuild(Frame(width), drawing, work); }, 20);
    cache[width] = ms;
    return ms;
}

// ---- The preview widget.

// Argument: the frame's width (640 or 1280).
void PreviewRebuild(benchmark::State& state)
{
    const int width = int(state.range(0));
    IA_PreviewWidget widget;
    widget.resize(kWidget);
    widget.setColorSpace(IMA_Filters::eChromaRGB);
    widget.setChromaKeyColor(kKey);
    widget.setMinimum(kMinimum);
    widget.setMaximum(kMaximum);
    widget.setEffectFilter(IMA_Filters::eErode);
    widget.setEffectFilterIntensity(2.0);
    widget.setBackgroundImage(Drawing());
    widget.setShowOnionSkin(true);
    widget.setBlend(0.5);
    widget.show();
    QApplication::processEvents();
    widget.setImage(Frame(width));
    widget.repaint();
    double total = 0, best = 1e30;
    for (auto _ : state) {
        const double ms = Millis(
            [&] {
                widget.setImage(Frame(width));
                widget.repaint(); // rebuilds: filters, light table, pixmap, paint
            },
            1);
        total += ms;
        best = std::min(best, ms);
        benchmark::DoNotOptimize(widget.displayPixmap().cacheKey());
    }
    const double mean = total / double(state.iterations());
    const double peer = OpenCvMs(width); // its best of 20
    state.counters["ms_per_rebuild"] = mean;
    state.counters["best_ms"] = best;
    state.counters["opencv_best_ms"] = peer;
    state.counters["x_opencv"] = best / peer;
    state.counters["fits_8fps"] = mean < 125.0 ? 1 : 0;
}
BENCHMARK(PreviewRebuild)->Arg(640)->Arg(1280)->ArgName("frame")->Unit(benchmark::kMillisecond)->UseRealTime();

// The filtering alone (scale, key, erode, light table), without the pixmap and the paint.
void PreviewFiltersOnly(benchmark::State& state)
{
    const int width = int(state.range(0));
    IA_PreviewWidget widget;
    widget.resize(kWidget);
    widget.setColorSpace(IMA_Filters::eChromaRGB);
    widget.setChromaKeyColor(kKey);
    widget.setEffectFilter(IMA_Filters::eErode);
    widget.setEffectFilterIntensity(2.0);
    widget.setBackgroundImage(Drawing());
    widget.setShowOnionSkin(true);
    widget.ClearPreview(QImage()); // the picture's size becomes the widget's
    for (auto _ : state)
        benchmark::DoNotOptimize(widget.applyFilters(Frame(width), true).constBits());
}
BENCHMARK(PreviewFiltersOnly)->Arg(640)->Arg(1280)->ArgName("frame")->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer alone, for the record.
void OpenCvSameWork(benchmark::State& state)
{
    const int width = int(state.range(0));
    static const QImage drawing = Drawing();
    CvWork work;
    for (auto _ : state) {
        OpenCvRebuild(Frame(width), drawing, work);
        benchmark::DoNotOptimize(work.out.data);
    }
}
BENCHMARK(OpenCvSameWork)->Arg(640)->Arg(1280)->ArgName("frame")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both run on one thread: Qt's smooth scaling and conversions would
    // otherwise spread over its global pool, OpenCV over its own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    cv::setNumThreads(1);
    Frame(640);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
