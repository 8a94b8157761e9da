// The vector PDF of a drawing of 400 painted squares (every fourth filled
// with a linear gradient, every square edged with a 10-unit pencil line)
// written through libharu, beside cairo's PDF surface writing the same
// squares, gradients and lines to a file in the same run. pdf_vs_cairo is our
// time over cairo's (the target is at most 1; our gradients are 256 bands
// each where cairo writes one shading).
//
//   build/bench/bin/bench_vectorpdf

#include "export/pdf/PDFExport.h"
#include "export/pdf/PDF_Framework.h"

#include "BenchPaintedSquares.h"
#include "BenchQtMain.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>

namespace {

constexpr int kSide = 20;          // 20 x 20 squares
// Squares are 200 units wide, which leaves gaps of 40 between neighbours.
constexpr double kStep = 240.0;    // drawing units between centres
constexpr double kHalf = 100.0;

struct Art {
    Art()
    {
        CM_Palette* palette = nullptr;
        solids = AddEightColourPalette(palettes, palette);
        const CM_StyleId style = palette->GetCurrentStyleId();
        gradient = new CM_Color(style, UT_String("g"), CM_Color::LinearGradient, 0, false);
        // The end colours are the same as those of the cairo gradient below, so both sides paint
        // the same ramp.
        gradient->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(250, 240, 40, 255)));
        gradient->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(30, 30, 220, 255)));
        palette->AddColor(gradient);
        CGraphicOps scratch;
        GR_DrawingAccess access(&scratch);
        access.SetCurrentDrawing(&drawing);
        for (int i = 0; i < kSide * kSide; ++i) {
            // Columns and rows run from -10 to 9 steps: square 27 is column 7 of row 1, with its
            // centre at -720, -2160.
            const double cx = (i % kSide - kSide / 2) * kStep, cy = (i / kSide - kSide / 2) * kStep;
            auto* layer = new GR_Layer(&drawing, GR_Layer::General);
            drawing.InsertNodeAt(UT_NodePosition{0, unsigned(i)}, *new GR_LayerNode(layer));
            GR_StrokeData data;
            // The fifth point repeats the first, which closes the outline so that there is an
            // inside to fill.
            for (const GR_Point2d& p : std::vector<GR_Point2d>{{cx - kHalf, cy - kHalf}, {cx + kHalf, cy - kHalf},
                                                              {cx + kHalf, cy + kHalf}, {cx - kHalf, cy + kHalf},
                                                              {cx - kHalf, cy - kHalf}})
                data.Append(p, true);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, solids[0]->GetColorId(), 10.0f, true));
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            access.Insert(data, layer);
            access.EndOperations(true);
            // Multiples of 4 take the gradient, so solids 0 and 4 are never used as fills; square
            // 6 takes solid 6. The list must hold at least eight colours.
            const CM_Color* paint = i % 4 == 0 ? gradient : solids[size_t(i % 8)];
            // The fill can be coloured only once the operations above have ended and the layer has
            // its contours. The first contour that is not an outline is the inside of the square,
            // and the search stops there.
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour()) {
                    UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(paint->GetColorId());
                    access.SetContourColor(*it, colour);
                    break;
                }
        }
    }
    CM_PaletteList palettes;
    std::vector<CM_Color*> solids;
    CM_Color* gradient = nullptr;
    GR_VectorDrawingObj drawing;
};

// The same page with cairo: 864 x 648 points, 0.1728 points a unit.
void WithCairo(const QString& path)
{
    // 864 / 5000 and 648 / 3750 both give 0.1728, so the page shows a field of 5000 by 3750 units
    // with the origin in its middle.
    const double k = 0.1728;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.toLocal8Bit().constData(), 864, 648);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < kSide * kSide; ++i) {
        const double cx = (i % kSide - kSide / 2) * kStep, cy = (i / kSide - kSide / 2) * kStep;
        // Cairo's y axis points down, so y is negated and the corner is the top left one. A square
        // centred on the origin lands at 414.72, 306.72 with a side of 34.56, and its middle is
        // the page centre, 432, 324.
        const double x = (cx - kHalf + 2500) * k, y = (1875 - cy - kHalf) * k, w = 2 * kHalf * k;
        cairo_rectangle(cr, x, y, w, w);
        if (i % 4 == 0) {
            // The ramp starts at the square's left edge and is as long as the page is wide, so a
            // square shows only its first 4 percent.
            cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + 5000 * k, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, 250 / 255.0, 240 / 255.0, 40 / 255.0);
            cairo_pattern_add_color_stop_rgb(p, 1, 30 / 255.0, 30 / 255.0, 220 / 255.0);
            cairo_set_source(cr, p);
            // Preserving the path lets the stroke below edge the same rectangle. That stroke then
            // clears it, so the next square starts with an empty path.
            cairo_fill_preserve(cr);
            // The context holds its own reference to the pattern, so ours can be dropped here.
            cairo_pattern_destroy(p);
        } else {
            cairo_set_source_rgb(cr, (30 * (i % 8)) / 255.0, (200 - 20 * (i % 8)) / 255.0, 90 / 255.0);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the document, so the whole cost of producing the file falls
    // inside the caller's timing.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_VectorPdf(benchmark::State& state)
{
    if (!PDF_Framework::initFramework()) {
        state.SkipWithError("libhpdf is not installed");
        return;
    }
    // The drawing is built once, before the loop, so neither side's time includes it.
    Art art;
    QTemporaryDir dir;
    double ours = 0, cairo = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        // Constructing the exporter counts in our time. Its destruction does not, as it lives
        // until the end of the round, after the last clock reading.
        PDFExport pdf;
        pdf.setPaletteList(&art.palettes);
        pdf.setSceneId(0);
        benchmark::DoNotOptimize(pdf.ExportJXQ(&art.drawing, dir.filePath("ours.pdf"), 12.0));
        const auto b = std::chrono::steady_clock::now();
        WithCairo(dir.filePath("cairo.pdf"));
        const auto c = std::chrono::steady_clock::now();
        ours += Ms(b - a);
        cairo += Ms(c - b);
        ++runs;
    }
    state.counters["squares"] = kSide * kSide;
    state.counters["pdf_ms"] = ours / runs;
    state.counters["cairo_ms"] = cairo / runs;
    // The ratio of the totals equals the ratio of the means, as both sides ran equally often. A
    // value of -1 stands for no measured cairo time.
    state.counters["pdf_vs_cairo"] = cairo > 0 ? ours / cairo : -1.0;
    // Each round overwrites both files, so the sizes are those of the last one. They must be read
    // before dir goes out of scope and deletes them.
    state.counters["pdf_kB"] = QFileInfo(dir.filePath("ours.pdf")).size() / 1024.0;
    state.counters["cairo_kB"] = QFileInfo(dir.filePath("cairo.pdf")).size() / 1024.0;
}

BENCHMARK(BM_VectorPdf)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
