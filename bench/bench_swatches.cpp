// The colour panels' swatch painters: 200 list-box swatches (15 x 16) and 20
// pots of 40 x 40 under an elliptic mask, half-transparent colours, beside
// QPainter fillRect with an 8 x 8 checkerboard brush that gives the same
// pixels (checked before timing). Counters: milliseconds for each and the
// ratio painters / fillRect.
#include "BenchQtMain.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "document/colour/CM_Tint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

CM_Rgba ColourOf(int i) { return CM_Rgba(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13), uint8_t(40 + i % 200)); }

QRgb Blend(unsigned long background, const CM_Rgba& c)
{
    unsigned long out = 0;
    BlendColor(background, c, out);
    return qRgb(int(out & 0xFF), int((out >> 8) & 0xFF), int((out >> 16) & 0xFF));
}

// The peer: the upper half filled opaque, the rest with a checkerboard
// brush of the two blended colours anchored at the swatch's corner.
void PeerSwatch(QPainter& p, const QRect& r, const CM_Rgba& c)
{
    const int upper = r.height() / 2 + 1;
    p.fillRect(QRect(r.left(), r.top(), r.width(), upper), QColor(c.r, c.g, c.b));
    QImage tile(8, 8, QImage::Format_RGB32);
    const QRgb white = Blend(0xFFFFFF, c), grey = Blend(0xD2D2D2, c);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, ((x / 4 + y / 4) % 2 == 0) ? white : grey);
    QBrush brush(tile);
    p.setBrushOrigin(r.topLeft());
    p.fillRect(QRect(r.left(), r.top() + upper, r.width(), r.height() - upper), brush);
}

constexpr int kListSwatches = 200;
constexpr int kPots = 20;

// The list box's swatches in a column, then the pots in a row below.
void PaintAll(QImage& canvas, bool peer)
{
    QPainter p(&canvas);
    for (int i = 0; i < kListSwatches; ++i) {
        const QRect r(0, i * 16, 15, 16);
        peer ? PeerSwatch(p, r, ColourOf(i)) : CUI_DrawHelperQt::DrawSolidColorRect(r, p, ColourOf(i));
    }
    for (int i = 0; i < kPots; ++i) {
        const QRect r(20 + i * 44, 0, 40, 40);
        QPainterPath mask;
        mask.addEllipse(QRectF(r));
        p.setClipPath(mask);
        peer ? PeerSwatch(p, r, ColourOf(i + 7)) : CUI_DrawHelperQt::DrawSolidColorRect(r, p, ColourOf(i + 7));
        p.setClipping(false);
    }
}

QImage Canvas()
{
    QImage canvas(20 + kPots * 44, kListSwatches * 16, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    return canvas;
}

double TimeOnce(bool peer)
{
    QImage canvas = Canvas();
    const auto start = std::chrono::steady_clock::now();
    PaintAll(canvas, peer);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SwatchesBesideFillRect(benchmark::State& state)
{
    {
        QImage ours = Canvas(), peer = Canvas();
        PaintAll(ours, false);
        PaintAll(peer, true);
        // Pixels on the mask's antialiased edge may differ; the swatches must not.
        int differ = 0;
        for (int y = 0; y < kListSwatches * 16; ++y)
            for (int x = 0; x < 15; ++x)
                differ += ours.pixel(x, y) != peer.pixel(x, y);
        if (differ) {
            state.SkipWithError("the peer does not paint the same pixels");
            return;
        }
    }
    double oursMs = 0, peerMs = 0;
    for (auto _ : state) {
        const double a = TimeOnce(false);
        const double b = TimeOnce(true);
        oursMs += a;
        peerMs += b;
        state.SetIterationTime((a + b) / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["painters_ms"] = oursMs / n;
    state.counters["fillrect_ms"] = peerMs / n;
    state.counters["ratio"] = oursMs / peerMs;
}
BENCHMARK(SwatchesBesideFillRect)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
