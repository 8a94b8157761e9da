// The sound editor's waveform: a 10-minute stereo clip drawn from its stored
// overview at zoom 1 (960 pixels a second) across 1,600 pixels of a QImage,
// beside QPainter::drawPolyline of the very points it draws (recorded
// beforehand) on the same image, in the same run. Two calls of the strip:
// the visible stretch only, and the whole sound (end time -1; the overview
// of all 10 minutes is copied, the drawing stops at the right edge).
// Counters: our time, the peer's, ours over theirs.
#include "BenchQtMain.h"
#include "BenchTiming.h"

#include "core/platform/PL_DeviceContext.h"
#include "media/editor/EditDataSupport.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 200;
constexpr float kSeconds = 600.0f;

// Records the lines drawn on it, to replay them as polylines.
class LineRecorder : public QPaintDevice {
public:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawLines(const QLine* l, int n) override { lines.insert(lines.end(), l, l + n); }
        Type type() const override { return QPaintEngine::User; }
        std::vector<QLine> lines;
    };
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable Engine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return kWidth;
        case PdmHeight:
            return kHeight;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }
};

struct Clip {
    Clip()
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> value(-128, 127);
        SE_WaveForm overview;
        overview.reserve(static_cast<size_t>(kSeconds * 1500));
        for (size_t i = 0; i < static_cast<size_t>(kSeconds * 1500); ++i)
            overview.emplace_back(static_cast<char>(value(random)), static_cast<char>(value(random)));
        auto* buffer = new editfx::ClipBuffer(kSeconds, 2, &overview);
        SE_SoundBufferDesc d;
        d.m_outTime = kSeconds;
        d.m_stopFrame = static_cast<uint32_t>(kSeconds * 24);
        buffer->SetProperties(d);
        cells.emplace_back(buffer);
        data.SetPars(&cells, streamed, 24, 0);
        data.SetZoomFactor(1.0f);
    }
    ~Clip() { editfx::Release(cells); }

    void Draw(QPaintDevice& device, float end) const
    {
        QPainter painter(&device);
        PL_DeviceContext dc(&painter);
        data.DrawWave(0, dc, data.GetPixelPerSecond(), UT_Point(0, 0), UT_Size(kWidth, kHeight), 0.0f, end,
                      0x00202020, false);
    }

    // The polylines DrawWave draws, one per channel (each starts on its centre line).
    std::vector<QPolygon> Polylines(float end) const
    {
        LineRecorder recorder;
        Draw(recorder, end);
        std::vector<QPolygon> out;
        QPoint last(-1, -1);
        for (const QLine& l : recorder.engine.lines) {
            if (out.empty() || l.p1() != last) {
                out.emplace_back();
                out.back() << l.p1();
            }
            out.back() << l.p2();
            last = l.p2();
        }
        return out;
    }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
};

void Compare(benchmark::State& state, float end)
{
    static Clip clip;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::vector<QPolygon> lines = clip.Polylines(end);
    size_t points = 0;
    for (const QPolygon& p : lines)
        points += static_cast<size_t>(p.size());
    const auto ours = [&] { clip.Draw(image, end); };
    const auto peer = [&] {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (const QPolygon& p : lines)
            painter.drawPolyline(p);
    };
    for (auto _ : state)
        ours();
    const double oursUs = MicrosPerRun(50, ours);
    const double peerUs = MicrosPerRun(50, peer);
    state.counters["points"] = static_cast<double>(points);
    state.counters["ours_us"] = oursUs;
    state.counters["drawPolyline_us"] = peerUs;
    state.counters["ours/drawPolyline"] = oursUs / peerUs;
}

void BM_DrawWaveVisibleStretch(benchmark::State& state) { Compare(state, kWidth / 960.0f); }
BENCHMARK(BM_DrawWaveVisibleStretch)->Unit(benchmark::kMicrosecond);

void BM_DrawWaveWholeSound(benchmark::State& state) { Compare(state, -1.0f); }
BENCHMARK(BM_DrawWaveWholeSound)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
