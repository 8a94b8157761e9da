// A paste of 10,000 characters of plain text into a text object, as the text
// tool pastes it (the system clipboard's text through DT_TextAccess) and laid
// out once (the caret's place); then also with what the canvas redraws (the
// box and the glyph outlines). Beside the same text inserted into a
// QTextDocument and laid out. Reports milliseconds per paste and the ratio to
// the QTextDocument peer.
#include "BenchQtMain.h"
#include "BenchTiming.h"

#include "drawtools/text/DT_TextAccess.h"
#include "vector/text/GR_GlyphContourSink.h"
#include "vector/text/GR_TextLayer.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Words and line breaks, as a pasted paragraph or two of prose.
QString PastedText(int length)
{
    static const char* const words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "a ", "lazy ", "dog. "};
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QString::fromLatin1(words[i % 9]);
        if (i % 40 == 39)
            text += QLatin1Char('\n');
    }
    text.truncate(length);
    return text;
}

class CountingSink : public GR_GlyphContourSink {
public:
    void InsertGlyph(const std::vector<GR_BezierPath2d>& contours, long long, const GR_Matrix2x3&) override
    {
        paths += long(contours.size());
    }
    long paths = 0;
};

double g_peerMs = 0.0;

void BM_QTextDocumentInsert(benchmark::State& state)
{
    const QString text = PastedText(int(state.range(0)));
    double total = 0.0;
    for (auto _ : state) {
        total += Millis(
            [&] {
                QTextDocument document;
                document.setTextWidth(800);
                QTextCursor cursor(&document);
                cursor.insertText(text);
                benchmark::DoNotOptimize(document.documentLayout()->documentSize());
            },
            1);
    }
    g_peerMs = total / double(state.iterations());
    state.counters["ms"] = g_peerMs;
}
BENCHMARK(BM_QTextDocumentInsert)->Arg(10000)->Unit(benchmark::kMillisecond);

void PasteBenchmark(benchmark::State& state, bool redraw)
{
    const QString text = PastedText(int(state.range(0)));
    QGuiApplication::clipboard()->setText(text);
    DT_TextAccess access(nullptr);
    double total = 0.0;
    for (auto _ : state) {
        total += Millis(
            [&] {
                GR_TextLayer layer;
                layer.setFixedWidth(true);
                layer.setTextWidth(800.0);
                access.PasteText(&layer);
                GR_Point2d ends[2];
                layer.compCursor(ends);
                if (redraw) {
                    GR_Point2d corners[4];
                    layer.getTransfoBox(corners);
                    CountingSink sink;
                    layer.buildOutlines(&sink);
                    benchmark::DoNotOptimize(sink.paths);
                }
                benchmark::DoNotOptimize(ends[0]);
            },
            1);
    }
    const double ms = total / double(state.iterations());
    state.counters["ms"] = ms;
    if (g_peerMs > 0.0)
        state.counters["ratio_to_qtextdocument"] = ms / g_peerMs;
}

void BM_PasteIntoTextLayer(benchmark::State& state) { PasteBenchmark(state, false); }
BENCHMARK(BM_PasteIntoTextLayer)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PasteAndRedrawOutlines(benchmark::State& state) { PasteBenchmark(state, true); }
BENCHMARK(BM_PasteAndRedrawOutlines)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
