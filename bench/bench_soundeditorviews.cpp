// A full redraw of the sound element editor's strips, offscreen at zoom 1 in
// a 1600-pixel scroller: the level strip over 50 clips of a 10-minute
// element (12 s each, every one a stretch of one 10-minute stereo sound),
// and the sound strip over a 10-minute sound looped 3 times, scrolled into
// its second pass. Each redraw draws the whole view tree into the back
// buffer (ruler, clips, waveforms from the 1500 Hz overview, markers, labels,
// envelope) and copies it to the widget.
//
// Peer, in the same run: QPainter filling the same rectangles, drawing the
// same ruler ticks and labels and drawing the waveform as polylines from
// points computed beforehand (three points per screen column per channel,
// as the strips draw them), on an image of the same size. Counters: our
// microseconds per redraw, the peer's, ours over theirs.
#include "BenchQtMain.h"
#include "BenchTiming.h"

#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_SingleWaveView.h"
#include "media/editor/SE_SoundLevelDlgData.h"
#include "media/editor/SE_SoundLevelView.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kMinutes = 10.f;
constexpr int kWidth = 1600;
constexpr int kFrameRate = 12;

const SE_WaveForm& Overview()
{
    static const SE_WaveForm pairs = [] {
        SE_WaveForm p;
        const int n = int(kMinutes * 60 * 1500);
        p.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const double t = i / 1500.0;
            p.emplace_back(char(100 * std::sin(t * 7.1) * std::sin(i * 0.9)), char(90 * std::cos(t * 3.3) * std::sin(i * 1.3)));
        }
        return p;
    }();
    return pairs;
}

// A buffer over the shared overview of a stereo sound.
class OverviewBuffer : public SE_SoundBufferIntrf {
public:
    explicit OverviewBuffer(float duration) : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>(new SE_SoundData))
    {
        SE_SoundData::SoundFormat format;
        format.m_sampleRate = 22050;
        format.m_bitsPerSample = 16;
        format.m_channels = 2;
        format.m_duration = duration;
        m_data->SetSoundFormat(format);
    }
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return true; }
    bool GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration, bool& stereo) override
    {
        const SE_WaveForm& all = Overview();
        const auto a = std::min(all.size(), size_t(from * 1500.0 + 0.5));
        const auto b = std::min(all.size(), size_t(to * 1500.0 + 0.5));
        pairs.insert(pairs.end(), all.begin() + long(a), all.begin() + long(b));
        duration = to - from;
        stereo = true;
        return true;
    }
    long GetSize() const override { return 1000; }
};

struct Element {
    explicit Element(bool level)
    {
        if (level) {
            for (int i = 0; i < 50; ++i) {
                auto* b = new OverviewBuffer(kMinutes * 60);
                SE_SoundBufferDesc d;
                d.m_startFrame = uint32_t(i * 12 * kFrameRate);
                d.m_stopFrame = uint32_t((i + 1) * 12 * kFrameRate);
                d.m_inTime = float(i * 12);
                d.m_outTime = float(i * 12 + 12);
                b->SetProperties(d);
                cells.emplace_back(b);
            }
        } else {
            auto* b = new OverviewBuffer(kMinutes * 60);
            SE_SoundBufferDesc d;
            d.m_startFrame = 0;
            d.m_stopFrame = uint32_t(3 * kMinutes * 60 * kFrameRate);
            d.m_inTime = 0;
            d.m_outTime = kMinutes * 60;
            d.m_loopCount = 3;
            d.m_envelope.AddPoint({1.f, 1.f, 0.5f});
            d.m_envelope.AddPoint({900.f, 0.3f, 1.f});
            b->SetProperties(d);
            cells.emplace_back(b);
        }
        data.SetPars(&cells, streamed, kFrameRate, 0x00c08040);
        data.SetZoomFactor(1.f);
        data.SetSelection(level ? 20 : 0);
    }
    ~Element()
    {
        for (AS_DopeSheetSoundCell& c : cells)
            delete c.GetSoundBuffer();
    }
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
};

// What the peer draws: rectangles, tick lines, labels and polylines.
struct Scene {
    std::vector<std::pair<QRect, QColor>> rects;
    std::vector<QLine> ticks;
    std::vector<std::pair<QPoint, QString>> labels;
    std::vector<std::pair<std::vector<QPoint>, QColor>> lines;
};

// Three points per column per channel, as the strips draw the overview
// from sound time t0 on, starting at x, over `width` columns.
void AddWave(Scene& s, int x, int width, double t0, double pps, int top, int height, QColor colour)
{
    const SE_WaveForm& all = Overview();
    const double perColumn = 1500.0 / pps;
    for (int ch = 0; ch < 2; ++ch) {
        const int centre = top + (ch == 0 ? height / 4 : 3 * (height / 4));
        const double scale = height / 512.0;
        std::vector<QPoint> pts;
        for (int c = 0; c < width; ++c) {
            const size_t a = size_t(t0 * 1500 + c * perColumn), b = size_t(t0 * 1500 + (c + 1) * perColumn);
            int lo = 127, hi = -128, last = 0;
            for (size_t k = a; k < std::max(b, a + 1) && k < all.size(); ++k) {
                last = ch == 0 ? all[k].first : all[k].second;
                lo = std::min(lo, last);
                hi = std::max(hi, last);
            }
            pts.emplace_back(x + c, centre + int(scale * lo));
            pts.emplace_back(x + c, centre + int(scale * hi));
            pts.emplace_back(x + c, centre + int(scale * last));
        }
        s.lines.emplace_back(std::move(pts), colour);
    }
}

void AddRuler(Scene& s, double pixelsPerUnit, double unit, int x0, int precision)
{
    const int h = SE_Ruler::kHeight;
    s.rects.push_back({QRect(0, 0, kWidth, h), QColor(212, 208, 200)});
    const SE_Ruler::Division d = SE_Ruler::CalcRulerDivision(float(pixelsPerUnit));
    const double step = d.m * pixelsPerUnit;
    for (int i = int(x0 / step); i <= int((x0 + kWidth) / step); ++i) {
        const int x = int(i * step) - x0;
        const bool major = i % d.n == 0;
        s.ticks.emplace_back(x, major ? 0 : h * 3 / 4 - 1, x, h - 1);
        if (major)
            s.labels.push_back({QPoint(x + 2, h - 8), QString::asprintf("%.*f", precision, i * d.m * unit)});
    }
}

void AddMarkers(Scene& s, int left, int right, int top, int bottom, const QString& a, const QString& b)
{
    s.rects.push_back({QRect(left, top, 2, bottom - top), QColor(0, 255, 0)});
    s.rects.push_back({QRect(left + 1, top + 6, 20, 14), QColor(0, 255, 0)});
    s.labels.push_back({QPoint(left + 3, top + 18), a});
    s.rects.push_back({QRect(right - 2, top, 2, bottom - top), QColor(255, 255, 0)});
    s.rects.push_back({QRect(right - 24, top + 6, 24, 14), QColor(255, 255, 0)});
    s.labels.push_back({QPoint(right - 22, top + 18), b});
}

void Paint(const Scene& s, QPixmap& target)
{
    target.fill(Qt::white);
    QPainter p(&target);
    p.setFont(SE_Ruler::LabelFont());
    for (const auto& [r, c] : s.rects)
        p.fillRect(r, c);
    p.setPen(QColor(64, 64, 64));
    p.drawLines(s.ticks.data(), int(s.ticks.size()));
    for (const auto& [pts, c] : s.lines) {
        p.setPen(c);
        p.drawPolyline(pts.data(), int(pts.size()));
    }
    p.setPen(Qt::black);
    for (const auto& [at, text] : s.labels)
        p.drawText(at, text);
}

template <class Strip>
void Report(benchmark::State& state, Strip* strip, SE_ScrollerQt& scroller, const Scene& peer)
{
    QPixmap image(scroller.size());
    // Painting the widget into an image of its size runs its paint event:
    // the whole tree into the back buffer, then the copy.
    auto redraw = [&] {
        strip->Refresh(true);
        scroller.render(&image);
    };
    for (auto _ : state)
        redraw();
    const int runs = 30;
    const double ours = MicrosPerRun(runs, redraw);
    const double theirs = MicrosPerRun(runs, [&] { Paint(peer, image); });
    state.counters["ours_us"] = ours;
    state.counters["qpainter_us"] = theirs;
    state.counters["ratio"] = ours / theirs;
    state.counters["full_draws"] = scroller.FullDrawCount();
}

void BM_LevelStripRedraw(benchmark::State& state)
{
    Element e(true);
    SE_ScrollerQt scroller;
    scroller.resize(kWidth, SE_ScrollerQt::kHeight);
    auto* level = new SE_SoundLevelView(&e.data, SE_ScrollerQt::kHeight);
    level->CreateInit();
    level->SetBinding({true, true, true, true});
    scroller.InstallView(level);
    scroller.show();
    level->UpdateDisplay();
    // Into the selected clip (20), across its end into clip 21.
    const float ppf = e.data.GetPixelPerFrame();
    const int x0 = int(float(21 * 12 * kFrameRate) * ppf) - kWidth / 2;
    level->ScrollImageTo(x0, 0);

    Scene peer;
    AddRuler(peer, ppf, 1, x0, 0);
    const double pps = e.data.GetPixelPerSecond();
    for (int i = 20; i <= 21; ++i) {
        const int left = int(float(e.data.GetStartFrame(i) + 1) * ppf) - x0;
        const int right = left + int(float(e.data.GetStopFrame(i) - e.data.GetStartFrame(i)) * ppf);
        const int from = std::max(left, 0), to = std::min(right, kWidth);
        if (i == 20)
            peer.rects.push_back({QRect(from, 24, to - from, 104), QColor(0x40, 0x80, 0xc0)});
        AddWave(peer, from, to - from, e.data.GetStartTime(i) + (from - left) / pps, pps, 23, 105, Qt::black);
        AddMarkers(peer, left, right, 23, 128, QString::number(e.data.GetStartFrame(i) + 1),
                   QString::number(e.data.GetStopFrame(i) + 1));
    }
    Report(state, level, scroller, peer);
}
BENCHMARK(BM_LevelStripRedraw)->Unit(benchmark::kMicrosecond);

void BM_SoundStripRedraw(benchmark::State& state)
{
    Element e(false);
    SE_ScrollerQt scroller;
    scroller.resize(kWidth, SE_ScrollerQt::kHeight);
    auto* strip = new SE_SingleWaveView(SE_ScrollerQt::kHeight);
    strip->CreateInit();
    strip->SetBinding({true, true, true, true});
    scroller.InstallView(strip);
    scroller.show();
    strip->SetDisplayData(&e.data);
    strip->UpdateDisplay();
    // Across the end of the first pass into the first grey one.
    const double pps = e.data.GetPixelPerSecond();
    const int x0 = int(kMinutes * 60 * pps) - kWidth / 2;
    strip->ScrollImageTo(x0, 0);

    Scene peer;
    AddRuler(peer, pps / 1000, 0.001, x0, 3);
    const int split = kWidth / 2;
    peer.rects.push_back({QRect(0, 31, split, 91), QColor(0x40, 0x80, 0xc0)});
    AddWave(peer, 0, split, kMinutes * 60 - split / pps, pps, 31, 91, Qt::black);
    AddWave(peer, split, kWidth - split, 0, pps, 31, 91, QColor(150, 150, 150));
    for (int ch = 0; ch < 2; ++ch)
        peer.lines.push_back({{QPoint(0, 60 + 40 * ch), QPoint(kWidth, 70 + 40 * ch)}, QColor(0, 0, 255)});
    Report(state, strip, scroller, peer);
}
BENCHMARK(BM_SoundStripRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInQtApplication(argc, argv);
}
