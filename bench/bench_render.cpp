// The layer renderer on one 5,000-stroke, 2,000-contour layer (a 50 × 40 grid
// of painted cells edged by pencil lines, plus free curved pencil lines) at
// three zoom bands: building the display list, replaying it and recolouring
// it, on the QPainter canvas (path route) and on the OpenGL canvas (off-screen,
// triangulated route; run under xvfb-run). Each build also times, on the same
// flattened geometry, QPainterPathStroker outlines with QPainter fills, cairo
// stroke and fill, and GLU's tessellator on the fill rings, and reports the
// ratio of our time to each.
//
//   xvfb-run -a build/bench/bin/bench_render

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "render/CGraphicOpsRend.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "support/OffscreenCanvas.h"

#include <GL/glu.h>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Times the renderer's three jobs on one layer that is built once and shared by all runs. Each
// benchmark makes a Target, which joins an off-screen canvas, graphic ops and a renderer, sets the
// zoom, runs its timed loop, and then measures our side again with Millis beside the work it is
// compared with. For the peers the layer is flattened to polylines and rings at the scale the
// renderer reports, so the zoom has to be set before flattening. Ratios are our time over the
// other's: below 1 means ours is faster.
constexpr unsigned W = 1024, H = 1024;
constexpr int kCols = 50, kRows = 40;
constexpr double kCell = 5.0;
// The grid spans 250 by 200 units: 125 by 100 pixels at 0.5, 500 by 400 at 2, and 2000 by 1600 at
// 8, where a good part falls outside the canvas.
const double kZooms[3] = {0.5, 2.0, 8.0};

struct Layer {
    Layer()
    {
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        for (int i = 0; i < 8; ++i) {
            auto* c = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
            c->AddColorMarker(s, CM_GradientData(0.0, CM_Rgba(uint8_t(30 * i), uint8_t(200 - 20 * i), 90, 255)));
            palette->AddColor(c);
            colours.push_back(c);
        }
        layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        const GR_LineStyle pencil(GR_LineStyle::ThickLine, colours[0]->GetColorId(), 0.4f, true);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        auto add = [&](const GR_Point2d& a, const GR_Point2d& b, const GR_LineStyle& style) {
            // A gently bent piece: its controls off the chord.
            GR_StrokeData d;
            const GR_Vector2d v = b - a;
            // The normal is 0.15 of the chord's length. On a 5-unit cell edge a control moves at
            // most 0.75 sideways, too little for opposite edges of a cell to touch.
            const GR_Vector2d n(-v.y * 0.15, v.x * 0.15);
            d.Append(a, true);
            d.Append(a + v * (1.0 / 3) + n * u(rng), false);
            d.Append(a + v * (2.0 / 3) + n * u(rng), false);
            d.Append(b, true);
            d.SetLineStyle(style);
            GR_LayerFriend::InsertInLayer(layer, d);
        };
        // 41 rows of 50 edges and 51 columns of 40 give 2,050 + 2,040 = 4,090 pieces. Neighbouring
        // pieces compute their shared corner from the same product, so their ends meet exactly and
        // the 50 * 40 cells close.
        for (int y = 0; y <= kRows; ++y)
            for (int x = 0; x < kCols; ++x)
                add(GR_Point2d(x * kCell, y * kCell), GR_Point2d((x + 1) * kCell, y * kCell), pencil);
        for (int x = 0; x <= kCols; ++x)
            for (int y = 0; y < kRows; ++y)
                add(GR_Point2d(x * kCell, y * kCell), GR_Point2d(x * kCell, (y + 1) * kCell), pencil);
        // Free lines above the grid up to 5,000 strokes, of several widths.
        std::uniform_real_distribution<double> p(0, 1);
        // Tops the layer up by its own stroke count, so a change to the grid changes how many free
        // lines are added. They start at y = 42 * 5 = 210 or beyond, past the grid's last row at
        // 200.
        while (layer->GetStrokeCount() < 5000) {
            const GR_Point2d a(kCols * kCell * p(rng), (kRows + 2) * kCell + 40 * p(rng));
            // Scaling by 7.99 instead of 8 keeps the index at 7 or below even if the random number
            // rounds up to 1.
            const GR_LineStyle free(GR_LineStyle::ThickLine, colours[size_t(p(rng) * 7.99)]->GetColorId(),
                                    float(0.2 + 0.6 * p(rng)), p(rng) < 0.5);
            add(a, a + GR_Vector2d(10 * u(rng), 10 * u(rng)), free);
        }
        // k counts the painted contours alone, as outline contours are passed over. The first
        // eight take colours 0 to 7 and the ninth starts again at 0.
        int k = 0;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour())
                (*it)->SetContourColor(GR_Color::CreateWith(colours[size_t(k++ % 8)]->GetColorId()));
        contours = k;
    }
    CM_PaletteList palettes;
    CM_Palette* palette;
    std::vector<CM_Color*> colours;
    GR_VectorDrawingObj drawing;
    GR_Layer* layer;
    int contours = 0;
};

// Made once and kept to the end: its colours would otherwise outlive the
// display-list cache they unregister from at exit.
Layer& TheLayer()
{
    static Layer* layer = new Layer;
    return *layer;
}

// The same geometry as plain data, flattened at the renderer's scale.
struct Flat {
    struct Line {
        std::vector<GR_Point2d> pts;
        double halfWidth;
        bool round;
    };
    std::vector<Line> lines;
    std::vector<std::vector<GR_Point2d>> rings;
};

Flat Flatten(const GR_Layer* layer, double scale)
{
    Flat f;
    GR_BezierPathDiscretizer d(scale);
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        Flat::Line l;
        d.Discretize(s->GetPath(), l.pts);
        l.halfWidth = s->GetLineStyle().GetThickness();
        l.round = s->GetLineStyle().GetLineFlag();
        f.lines.push_back(std::move(l));
    }
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        if ((*it)->IsOutlineContour())
            continue;
        std::vector<GR_Point2d> ring;
        for (const GR_StrokeAccess& a : (*it)->GetWalk()) {
            std::vector<GR_Point2d> pts;
            d.Discretize(a.GetStroke()->GetPath(), pts);
            // The walk can pass a stroke from its head end, while Discretize follows the stroke's
            // own direction. Without the reversal the ring would jump to the far end of that piece
            // and run back.
            if (a.GetExtremity() == GR_StrokeAccess::Head)
                std::reverse(pts.begin(), pts.end());
            // The last point of a piece is the first of the next, so it is left out: four edges of
            // 9 points each make a ring of 32, not 36. pts must not be empty, or end() - 1 would
            // be out of range.
            ring.insert(ring.end(), pts.begin(), pts.end() - 1);
        }
        f.rings.push_back(std::move(ring));
    }
    return f;
}

// ---- peers ----

struct QtPeer {
    std::vector<QPainterPath> outlines, fills;
    void Build(const Flat& f, double zoom)
    {
        outlines.clear();
        fills.clear();
        QPainterPathStroker stroker;
        for (const Flat::Line& l : f.lines) {
            QPainterPath p;
            p.moveTo(l.pts[0].x * zoom, l.pts[0].y * zoom);
            for (size_t i = 1; i < l.pts.size(); ++i)
                p.lineTo(l.pts[i].x * zoom, l.pts[i].y * zoom);
            // The points are already in pixels here, so the width takes the zoom too: 2 * 0.4 * 8
            // = 6.4 pixels for the pencil at the closest band. The cairo peer scales its whole
            // drawing instead, line width included.
            stroker.setWidth(2 * l.halfWidth * zoom);
            stroker.setCapStyle(l.round ? Qt::RoundCap : Qt::FlatCap);
            stroker.setJoinStyle(l.round ? Qt::RoundJoin : Qt::MiterJoin);
            stroker.setMiterLimit(4);
            outlines.push_back(stroker.createStroke(p));
        }
        for (const auto& r : f.rings) {
            QPainterPath p;
            p.setFillRule(Qt::OddEvenFill);
            p.moveTo(r[0].x * zoom, r[0].y * zoom);
            for (size_t i = 1; i < r.size(); ++i)
                p.lineTo(r[i].x * zoom, r[i].y * zoom);
            p.closeSubpath();
            fills.push_back(p);
        }
    }
    void Draw(QImage& image)
    {
        QPainter painter(&image);
        // No pen, or each path would also be stroked around its edge. Fills go first so that the
        // lines end up on top, as in the cairo peer.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        for (const QPainterPath& p : fills)
            painter.drawPath(p);
        painter.setBrush(QColor(20, 100, 20));
        for (const QPainterPath& p : outlines)
            painter.drawPath(p);
    }
};

void CairoDraw(const Flat& f, double zoom)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W), int(H));
    cairo_t* cr = cairo_create(s);
    // QPainter leaves antialiasing off unless asked, so turning it off here gives both peers the
    // same kind of edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_scale(cr, zoom, zoom);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    for (const auto& r : f.rings) {
        cairo_move_to(cr, r[0].x, r[0].y);
        for (size_t i = 1; i < r.size(); ++i)
            cairo_line_to(cr, r[i].x, r[i].y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.1, 0.4, 0.1);
    cairo_set_miter_limit(cr, 4);
    for (const Flat::Line& l : f.lines) {
        cairo_set_line_width(cr, 2 * l.halfWidth);
        cairo_set_line_cap(cr, l.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, l.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cr, l.pts[0].x, l.pts[0].y);
        for (size_t i = 1; i < l.pts.size(); ++i)
            cairo_line_to(cr, l.pts[i].x, l.pts[i].y);
        cairo_stroke(cr);
    }
    cairo_surface_flush(s);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

void GluTessellate(const Flat& f)
{
    // Static so that a captureless lambda, which has to convert to a plain function pointer, can
    // reach it. The count adds up over calls.
    static size_t vertices = 0;
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void (*)()>(+[](void*) { ++vertices; }));
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void (*)()>(+[](GLenum) {}));
    std::vector<std::array<GLdouble, 3>> coords;
    for (const auto& r : f.rings) {
        // GLU holds on to the pointers given to gluTessVertex until the polygon ends, so the
        // vector gets its full size before the first vertex. Growing it inside the loop could move
        // points already handed over.
        coords.resize(r.size());
        gluTessBeginPolygon(tess, nullptr);
        gluTessBeginContour(tess);
        for (size_t i = 0; i < r.size(); ++i) {
            coords[i] = {r[i].x, r[i].y, 0};
            gluTessVertex(tess, coords[i].data(), coords[i].data());
        }
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
    }
    gluDeleteTess(tess);
    benchmark::DoNotOptimize(vertices);
}

// ---- our side ----

enum CanvasKind { Painter = 0, GL = 1 };

struct Target {
    // The layer renderer alone needs no framework, so none is made.
    explicit Target(int kind)
        : surface(kind == GL ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H,
                  OffscreenCanvas::Framework::Leave)
    {
        // Without a surface, canvas stays null, which each benchmark tests before it does anything
        // else with the target.
        if (!surface.Valid())
            return;
        canvas = surface.canvas();
        ops.AttachPalettes(&TheLayer().palettes, 0);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(canvas);
    }
    // This body runs before the members are destroyed, so the canvas is unhooked while the surface
    // still exists. The members then go in reverse order, ops ahead of surface.
    ~Target() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    void Zoom(double z)
    {
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // With the move acting after the scale, x = 1024 gives 1024 * 2 / 1024 - 1 = 1 and y =
        // 1024 gives -1, so y grows downward as in QImage. The model matrix carries the zoom
        // alone, the same factor the peers use.
        p.Scale(2.0f / W, -2.0f / H, 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m.Scale(float(z), float(z), 1);
        ops.SetModelMatrix(m);
    }
    OffscreenCanvas surface;
    VS_Canvas* canvas = nullptr;
    CGraphicOps ops;
    GR_LayerRenderer renderer;
};

void BM_Build(benchmark::State& state)
{
    Target t(int(state.range(0)));
    if (!t.canvas) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    const double zoom = kZooms[state.range(1)];
    t.Zoom(zoom);
    const GR_Layer* layer = TheLayer().layer;
    for (auto _ : state) {
        std::unique_ptr<VS_CanvasObj> list(t.renderer.BuildCanvasObj(t.ops, layer, true, true, 2.0));
        benchmark::DoNotOptimize(list.get());
    }
    // BuildCanvasObj hands its result to the caller, so deleting it is part of the time, here as
    // in the loop above.
    const double ours = Millis([&] { delete t.renderer.BuildCanvasObj(t.ops, layer, true, true, 2.0); });
    // Leaves out the lines, for a figure to set against GLU, which is given the rings alone.
    const double fillsOnly = Millis([&] { delete t.renderer.BuildCanvasObj(t.ops, layer, true, false, 2.0); });
    const Flat flat = Flatten(layer, t.renderer.GetDiscretizationScale(t.ops));
    QtPeer qt;
    QImage image(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    // Takes in both making the paths and painting them; BM_Replay times the painting by itself.
    const double qtMs = Millis([&] {
        qt.Build(flat, zoom);
        qt.Draw(image);
    });
    const double cairoMs = Millis([&] { CairoDraw(flat, zoom); });
    const double gluMs = Millis([&] { GluTessellate(flat); });
    state.counters["contours"] = TheLayer().contours;
    state.counters["vs_QPainterStroker"] = ours / qtMs;
    state.counters["vs_cairo"] = ours / cairoMs;
    state.counters["fills_vs_GLU"] = fillsOnly / gluMs;
}

void BM_Replay(benchmark::State& state)
{
    Target t(int(state.range(0)));
    if (!t.canvas) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    const double zoom = kZooms[state.range(1)];
    t.Zoom(zoom);
    const GR_Layer* layer = TheLayer().layer;
    auto frame = [&] {
        t.canvas->BeginDraw(true, true, false);
        t.renderer.Draw(t.ops, layer);
        t.canvas->EndDraw(false);
        benchmark::DoNotOptimize(t.canvas->GetPixel(1, 1)); // waits for the frame
    };
    frame(); // builds and caches the list
    for (auto _ : state)
        frame();
    const double ours = Millis(frame);
    const Flat flat = Flatten(layer, t.renderer.GetDiscretizationScale(t.ops));
    QtPeer qt;
    // The paths are made outside the timing, to match our cached list. CairoDraw keeps nothing
    // between calls and traces each line again.
    qt.Build(flat, zoom);
    QImage image(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    state.counters["vs_QPainter_cached_paths"] = ours / Millis([&] { qt.Draw(image); });
    state.counters["vs_cairo"] = ours / Millis([&] { CairoDraw(flat, zoom); });
}

void BM_Recolour(benchmark::State& state)
{
    Target t(int(state.range(0)));
    if (!t.canvas) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    t.Zoom(kZooms[state.range(1)]);
    const GR_Layer* layer = TheLayer().layer;
    // One list serves all passes, and no colour changes between them, so the time is that of an
    // update over unchanged colours. Being declared after t, the list is destroyed before the
    // renderer and the canvas.
    std::unique_ptr<VS_CanvasObj> list(t.renderer.BuildCanvasObj(t.ops, layer, true, true, 2.0));
    for (auto _ : state)
        t.renderer.UpdateColors(t.ops, layer, list.get());
    const double ours = Millis([&] { t.renderer.UpdateColors(t.ops, layer, list.get()); });
    const double build = Millis([&] { delete t.renderer.BuildCanvasObj(t.ops, layer, true, true, 2.0); });
    state.counters["vs_build"] = ours / build;
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "zoomband"});
    // Six runs per benchmark: the kind arrives as range(0) and z as range(1), an index into the
    // three entries of kZooms.
    for (int kind : {Painter, GL})
        for (int z = 0; z < 3; ++z)
            b->Args({kind, z});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Build)->Apply(Args);
BENCHMARK(BM_Replay)->Apply(Args);
BENCHMARK(BM_Recolour)->Apply(Args);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
