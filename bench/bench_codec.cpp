// The image codec on a 4500 x 4500 image (the largest RGBA image a load
// accepts): load and save of PNG, JPEG and TGA through BM_System, beside
// bare QImageReader/QImageWriter and ImageMagick's `convert` on the same
// files, in the same run. The codec's load includes the conversion into a
// bitmap and its save the conversion out of one; `convert` includes its
// process start. Ratios (codec / peer, lower is better) are printed last.
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "core/platform/PL_FileSpecs.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// One image is 20,250,000 pixels, or 81,000,000 bytes at four bytes each. The source map, the
// QImage copy and the size given to `convert` all use this side, so they must change together.
constexpr int kSide = 4500;
// The benchmark argument indexes this array, and each string serves as file extension, codec
// format name and part of the result label. TGA stays last so that QtWrite can leave it out by
// stopping at index 1.
const char* const kFormats[] = {"png", "jpg", "tga"};

QTemporaryDir& folder()
{
    // Created on first use and deleted with its contents when the process ends normally.
    static QTemporaryDir dir;
    return dir;
}

std::string path(const std::string& name) { return (folder().path() + "/" + QString::fromStdString(name)).toStdString(); }

// Soft gradients with a fine pattern: neither flat nor noise.
BM_PixelMap<BM_PixelRgba32>& source()
{
    // Built by the first call and shared afterwards, so the codec and the copy in sourceImage()
    // hold the same pixels.
    static std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> map = [] {
        auto m = std::make_unique<BM_PixelMap<BM_PixelRgba32>>(
            kSide, kSide, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
        // Red grows with x and green with y: x = 2250 gives 2250 * 255 / 4500 = 127. Blue changes
        // every 8 pixels and stays within 0 to 63: x = 100, y = 40 gives 12 ^ 5 = 9.
        for (unsigned y = 0; y < kSide; ++y)
            for (unsigned x = 0; x < kSide; ++x)
                m->SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * 255 / kSide),
                                                   static_cast<unsigned char>(y * 255 / kSide),
                                                   static_cast<unsigned char>(((x / 8) ^ (y / 8)) & 0x3F), 255});
        return m;
    }();
    return *map;
}

QImage& sourceImage()
{
    static QImage image = [] {
        QImage i(kSide, kSide, QImage::Format_RGBA8888);
        // Copies 18,000 bytes a row, which relies on the map keeping the pixels of a row adjacent
        // and in R, G, B, A byte order, as Format_RGBA8888 does.
        for (int y = 0; y < kSide; ++y)
            std::memcpy(i.scanLine(y), source().GetPixelAt(0, static_cast<unsigned>(y)), kSide * 4);
        return i;
    }();
    return image;
}

// The files every load reads, written once by the codec; the raw pixels
// `convert` starts its saves from.
void prepare()
{
    static bool done = false;
    if (done)
        return;
    // Also builds both static images on the way, so no timed save has to pay for creating them.
    done = true;
    for (const char* f : kFormats)
        BM_System::GetInstance()->Save(PL_FileSpec(UT_String(path(std::string("in.") + f))), source(), f, 0);
    // A row of 18,000 bytes is a multiple of four, so QImage adds no padding and the dump is plain
    // pixels, as the `rgba:` reader expects.
    QImage raw = sourceImage();
    FILE* out = std::fopen(path("in.rgba").c_str(), "wb");
    std::fwrite(raw.constBits(), 1, static_cast<size_t>(raw.sizeInBytes()), out);
    std::fclose(out);
}

// Filled by keep() and read by main(). Labels have the form "codec load png", and main() rebuilds
// them from the same three words.
std::map<std::string, double> g_best; // label -> best milliseconds

void keep(const std::string& label, double ms)
{
    // The first time for a label is stored as it is; later ones replace it only when smaller.
    auto it = g_best.find(label);
    if (it == g_best.end() || ms < it->second)
        g_best[label] = ms;
}

template <class F>
void timed(benchmark::State& state, const std::string& label, F&& f)
{
    // Stays ahead of the loop so that writing the input files is not measured.
    prepare();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Expects seconds and takes effect through UseManualTime in CODEC_BENCH. keep() gets
        // milliseconds: 0.25 s is stored as 250.
        state.SetIterationTime(s);
        keep(label, s * 1000);
    }
}

void run(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    // Waits for up to ten minutes, so the caller's clock covers process start, work and exit.
    p.waitForFinished(600000);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "convert %s failed\n", qPrintable(args.join(' ')));
}

void CodecLoad(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    timed(state, "codec load " + f, [&] {
        BM_Bitmap* map = BM_System::GetInstance()->Load(PL_FileSpec(UT_String(path("in." + f))), 0, true);
        if (!map)
            std::fprintf(stderr, "codec load %s failed\n", f.c_str());
        // The caller owns the loaded bitmap. Freeing it is part of the measured time, and after a
        // failed load the delete does nothing.
        delete map;
    });
}

void QtRead(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    timed(state, "qt load " + f, [&] {
        QImageReader reader(QString::fromStdString(path("in." + f)));
        // Zero turns off Qt's limit on the memory of a decoded image.
        reader.setAllocationLimit(0);
        if (reader.read().isNull())
            std::fprintf(stderr, "qt load %s failed: %s\n", f.c_str(), qPrintable(reader.errorString()));
    });
}

void MagickLoad(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    // The `null:` target discards the result, so `convert` decodes the file without encoding
    // another.
    timed(state, "magick load " + f, [&] { run({QString::fromStdString(path("in." + f)), "null:"}); });
}

void CodecSave(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    timed(state, "codec save " + f, [&] {
        // Writes to "codec." names, which leaves the "in." files that the loads read untouched;
        // each iteration overwrites its own output.
        if (!BM_System::GetInstance()->Save(PL_FileSpec(UT_String(path("codec." + f))), source(), f.c_str(), 0))
            std::fprintf(stderr, "codec save %s failed\n", f.c_str());
    });
}

// The toolkit has no TGA writer: JPEG and PNG only.
void QtWrite(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    timed(state, "qt save " + f, [&] {
        QImageWriter writer(QString::fromStdString(path("qt." + f)), f == "jpg" ? "jpeg" : "png");
        // JPEG is written at 100, the same value MagickSave passes; -1 leaves PNG at Qt's default.
        writer.setQuality(f == "jpg" ? 100 : -1);
        if (!writer.write(sourceImage()))
            std::fprintf(stderr, "qt save %s failed: %s\n", f.c_str(), qPrintable(writer.errorString()));
    });
}

void MagickSave(benchmark::State& state)
{
    const std::string f = kFormats[state.range(0)];
    timed(state, "magick save " + f, [&] {
        // Raw pixels have no header, so size and depth must come before the file name. Both %1
        // marks take the side, giving 4500x4500.
        run({"-size", QStringLiteral("%1x%1").arg(kSide), "-depth", "8", "rgba:" + QString::fromStdString(path("in.rgba")),
             "-quality", "100", QString::fromStdString(path("magick." + f))});
    });
}

// `formats` is the last index, not a count: 2 runs indices 0, 1 and 2.
#define CODEC_BENCH(fn, formats) BENCHMARK(fn)->DenseRange(0, formats)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
CODEC_BENCH(CodecLoad, 2);
CODEC_BENCH(QtRead, 2);
CODEC_BENCH(MagickLoad, 2);
CODEC_BENCH(CodecSave, 2);
CODEC_BENCH(QtWrite, 1);
CODEC_BENCH(MagickSave, 2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The table follows the runs because it needs the times they leave in g_best.
    benchmark::Shutdown();
    std::printf("\nbest ms, and codec / peer (lower is better):\n");
    for (const char* op : {"load", "save"})
        for (const char* f : kFormats) {
            const std::string codec = std::string("codec ") + op + " " + f;
            // A benchmark left out by a command-line filter has no entry, and its row is dropped.
            if (!g_best.count(codec))
                continue;
            std::printf("%-16s %8.1f ms", codec.c_str(), g_best[codec]);
            for (const char* peer : {"qt", "magick"}) {
                const std::string key = std::string(peer) + " " + op + " " + f;
                // Peers without a time are passed over, such as Qt saving TGA. With 300 ms for the
                // codec and 200 ms for the peer the row shows x1.50.
                if (g_best.count(key))
                    std::printf("   %s %8.1f ms  x%.2f", peer, g_best[key], g_best[codec] / g_best[key]);
            }
            std::printf("\n");
        }
    return 0;
}
