// Paint bucket: time per click in drawings of 1,000 and 10,000 strokes made
// of small squares (four strokes each), with and without gap closing. With
// gap closing every square has a narrow opening in its top edge that the
// paint must bridge. The painted layer is erased again between clicks.
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/edit/GR_Paint.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Neighbouring squares stand 10 units apart (40 - 30), so no two share an edge and each is a
// region of its own.
constexpr double kCell = 40.0, kSide = 30.0;

// Lays the squares out row by row in a grid as near square as the count allows: 1,000 strokes
// asked for give 250 squares in 16 columns, 15 full rows and 10 in the last.
void Fill(GR_VectorDrawingObj& d, int strokes, bool open)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    const int squares = strokes / 4;
    const int side = int(std::ceil(std::sqrt(double(squares))));
    auto add = [&](double x0, double y0, double x1, double y1) {
        GR_StrokeData data;
        data.Append(GR_Point2d(x0, y0), true);
        data.Append(GR_Point2d(x1, y1), true);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, UT_Id(5), 1.0f, true));
        layer->Insert(data);
    };
    for (int i = 0; i < squares; ++i) {
        const double x = (i % side) * kCell, y = (i / side) * kCell;
        add(x, y, x + kSide, y);
        add(x + kSide, y, x + kSide, y + kSide);
        if (open) {
            // The edge is split 1 unit either side of its middle: at x = 0 the halves end at 16
            // and 14, an opening of 2, below the 4.0 that Click passes for gap closing.
            add(x + kSide, y + kSide, x + kSide / 2 + 1, y + kSide);
            add(x + kSide / 2 - 1, y + kSide, x, y + kSide);
            add(x, y + kSide, x, y);
        } else {
            add(x + kSide, y + kSide, x, y + kSide);
            add(x, y + kSide, x, y);
        }
    }
}

void Click(benchmark::State& state, bool gaps)
{
    GR_VectorDrawingObj d;
    Fill(d, int(state.range(0)), gaps);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    // Must match the column count in Fill, or the click point misses its square.
    const int side = int(std::ceil(std::sqrt(double(state.range(0) / 4))));
    // With 16 columns this gives 8 * 40 + 15 - 3 = 332, inside the square spanning 320 to 350 on
    // both axes and 3 off its centre.
    const double mid = (side / 2) * kCell + kSide / 2 - 3.0;
    for (auto _ : state) {
        GR_Paint paint(access, false, gaps ? 4.0 : 0.0, 0.0);
        GR_Contour* c = paint.Paint(GR_Point2d(mid, mid), nullptr);
        if (!c)
            state.SkipWithError("nothing painted");
        // The clock stops here so that erasing doesn't count towards the click.
        state.PauseTiming();
        GR_Layer* bottom = d.GetBottomLayer();
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (GR_VectorStroke* s : bottom->GetStrokes())
            access.Erase(s);
        access.EndOperations(true);
        state.ResumeTiming();
    }
}

void BM_PaintClick(benchmark::State& state) { Click(state, false); }
void BM_PaintClickGapClosing(benchmark::State& state) { Click(state, true); }

} // namespace

BENCHMARK(BM_PaintClick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintClickGapClosing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
