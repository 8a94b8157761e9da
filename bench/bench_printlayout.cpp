// A 100-frame flipbook laid out into a PDF on Letter paper at the printer's
// high resolution (the frames at the size the exporter renders them for that
// paper, 1650 x 1237), beside ImageMagick's montage laying out the same PNG
// files eight to a page, in the same run. Debian's ImageMagick policy
// refuses to write PDF, so the peer writes its pages as PNG files: the same
// layout and the same lossless compression of the pictures; its disk limit
// refuses the 100 frames at once, so montage runs once per page.
// layout_vs_montage is our time over montage's (the target is at most 1).
//
//   build/bench/bin/bench_printlayout

#include "export/print/EX_PrinterExporter.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFrames = 100;

// Line drawings on white, a ball crossing the frame: what animators print.
void MakeFrames(const QString& folder, QSize size)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kFrames; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 6));
        p.drawLine(0, size.height() * 3 / 4, size.width(), size.height() * 3 / 4);
        const double x = size.width() * (0.1 + 0.8 * i / kFrames);
        const double y = size.height() * (0.3 + 0.4 * std::abs(std::sin(i * 0.3)));
        p.setBrush(QColor(200, 60, 40));
        p.drawEllipse(QPointF(x, y), size.height() / 10.0, size.height() / 10.0);
        p.end();
        image.save(QDir(folder).filePath(QString::asprintf("output%04d.png", i + 1)), "PNG");
    }
}

void BM_FlipbookPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString frames = dir.filePath("frames");
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setPageSize(QPageSize(QPageSize::Letter));
    const QSize size = EX_PrinterExporter::FrameSize(EX_PrinterExporter::kFlipbook, 1, 1,
                                                     probe.paperRect(QPrinter::DevicePixel).height(), 640, 480);
    MakeFrames(frames, size);
    const QString pdf = dir.filePath("flipbook.pdf");
    double ourMs = 0, montageMs = 0;
    for (auto _ : state) {
        ourMs = Millis([&] {
            EX_PrinterExporter e;
            QPrinter* p = e.ExportPrinter();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            p->setPageSize(QPageSize(QPageSize::Letter));
            e.InitLayout(EX_PrinterExporter::kFlipbook, 1, 1, EX_PrinterExporter::kNoDecoration, true,
                         p->paperRect(QPrinter::DevicePixel), p->pageRect(QPrinter::DevicePixel), QPageLayout::Portrait);
            if (!e.PrintFolder(frames, nullptr))
                state.SkipWithError("the layout failed");
        }, 2);
        // Eight strips a page, two columns of four, each frame at its size;
        // a page per run, as the policy's disk limit refuses all 100 at once.
        const QStringList names = QDir(frames).entryList({"*.png"}, QDir::Files, QDir::Name);
        montageMs = Millis([&] {
            for (int first = 0; first < names.size(); first += 8) {
                QStringList args;
                for (int i = first; i < std::min<int>(first + 8, names.size()); ++i)
                    args << QDir(frames).filePath(names[i]);
                args << "-tile" << "2x4" << "-geometry" << QString("%1x%2+40+40").arg(size.width()).arg(size.height())
                     << dir.filePath(QString::asprintf("montage-%02d.png", first / 8));
                QProcess m;
                m.start("montage", args);
                if (!m.waitForFinished(-1) || m.exitCode() != 0) {
                    state.SkipWithError("montage failed");
                    return;
                }
            }
        }, 2);
    }
    state.counters["frames"] = kFrames;
    state.counters["frame_w"] = size.width();
    state.counters["frame_h"] = size.height();
    state.counters["layout_s"] = ourMs / 1000.0;
    state.counters["montage_s"] = montageMs / 1000.0;
    state.counters["layout_vs_montage"] = montageMs > 0 ? ourMs / montageMs : -1.0;
}

BENCHMARK(BM_FlipbookPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
