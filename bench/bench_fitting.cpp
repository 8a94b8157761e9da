// Flattening, fitting and triangulation beside independent implementations:
// nanoseconds per cubic flattened at a matched error beside
// QPainterPath::toSubpathPolygons; time and segment count to fit a 1000-point
// input at a fixed tolerance beside lib2geom's bezier_fit_cubic; triangles per
// millisecond on glyph outlines and 10,000-vertex brush contours beside the GLU
// tessellator (non-zero rule).
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/geometry/GR_VZTriangulation.h"

#include <2geom/bezier-utils.h>
#include <GL/glu.h>
#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTransform>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>

namespace {

const double kPi = std::acos(-1.0);

// ---- flattening ------------------------------------------------------------------

std::vector<std::array<GR_Point2d, 4>> RandomCubics(int n)
{
    // The fixed seed gives both flattening benchmarks the same 256 cubics, so their times and
    // errors compare like for like.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> c(-100, 100);
    std::vector<std::array<GR_Point2d, 4>> out;
    for (int i = 0; i < n; ++i)
        out.push_back({GR_Point2d(c(rng), c(rng)), GR_Point2d(c(rng), c(rng)), GR_Point2d(c(rng), c(rng)),
                       GR_Point2d(c(rng), c(rng))});
    return out;
}

// Largest distance of a dense sampling of the cubic from the polyline.
double Deviation(const std::array<GR_Point2d, 4>& k, const std::vector<GR_Point2d>& poly)
{
    // Measured one way, from curve to polyline: for 201 evenly spaced parameters the nearest
    // segment is found, and the worst of those distances is returned.
    GR_Bezier2d c(3);
    for (unsigned i = 0; i < 4; ++i)
        c.SetPoint(i, k[i]);
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        GR_Point2d p = c.Evaluate(i / 200.0);
        // A polyline of fewer than two points has no segment, so the result is infinite and a
        // failed flattening shows in the counter.
        double best = HUGE_VAL;
        for (size_t j = 0; j + 1 < poly.size(); ++j)
            best = std::min(best, GR_Segment2d(poly[j], poly[j + 1]).GetDistance(p));
        worst = std::max(worst, best);
    }
    return worst;
}

// The scale is the number of flattening units per drawing unit. Ours keeps the
// chords within about one flattening unit; Qt flattens after its transform to
// about a quarter of a device unit, so it gets a quarter of the scale to meet
// the same error in drawing units (max_dev_x_scale reports the error reached,
// in units of 1 / scale, for both).
void BM_FlattenCubic(benchmark::State& state)
{
    // Arguments 1, 4, 16 and 64 give scales 0.25, 1, 4 and 16, since benchmark arguments are whole
    // numbers.
    const double scale = double(state.range(0)) / 4.0;
    auto cubics = RandomCubics(256);
    GR_BezierDiscretizer d(scale);
    std::vector<GR_Point2d> out;
    size_t points = 0, n = 0;
    for (auto _ : state) {
        for (const auto& k : cubics) {
            // Built inside the timed loop, so the time per cubic includes setting up the curve
            // object.
            GR_Bezier2d c(3);
            for (unsigned i = 0; i < 4; ++i)
                c.SetPoint(i, k[i]);
            out.clear();
            d.Discretize(c, out);
            points += out.size();
            ++n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    double dev = 0;
    // The error is measured after timing and on the first 16 cubics, because every sample is
    // compared with every segment of its polyline.
    for (int i = 0; i < 16; ++i) {
        GR_Bezier2d c(3);
        for (unsigned j = 0; j < 4; ++j)
            c.SetPoint(j, cubics[size_t(i)][j]);
        out.clear();
        d.Discretize(c, out);
        dev = std::max(dev, Deviation(cubics[size_t(i)], out));
    }
    // Rate and invert together give seconds per cubic, shown with an SI prefix: 2,560,000 cubics
    // in 0.5 s come out as about 195n, which is 195 ns.
    state.counters["ns_per_cubic"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["points_per_cubic"] = double(points) / double(n);
    state.counters["max_dev_x_scale"] = dev * scale;
}

void BM_FlattenCubicQt(benchmark::State& state)
{
    const double scale = double(state.range(0)) / 4.0;
    auto cubics = RandomCubics(256);
    std::vector<QPainterPath> paths;
    for (const auto& k : cubics) {
        // The constructor sets the start point, from which cubicTo continues. Each path is thus a
        // single subpath, which is why front() is the whole polyline below.
        QPainterPath p(QPointF(k[0].x, k[0].y));
        p.cubicTo(k[1].x, k[1].y, k[2].x, k[2].y, k[3].x, k[3].y);
        paths.push_back(p);
    }
    // For argument 16 the scale is 4 and Qt gets 1. This factor must also be divided out of Qt's
    // points before they are compared with the untransformed cubics.
    const double qtScale = scale / 4.0;
    const QTransform t = QTransform::fromScale(qtScale, qtScale);
    size_t points = 0, n = 0;
    QList<QPolygonF> polys;
    for (auto _ : state) {
        for (const QPainterPath& p : paths) {
            polys = p.toSubpathPolygons(t);
            points += size_t(polys.front().size());
            ++n;
        }
        benchmark::DoNotOptimize(polys.data());
    }
    double dev = 0;
    for (int i = 0; i < 16; ++i) {
        std::vector<GR_Point2d> poly;
        const QList<QPolygonF> flat = paths[size_t(i)].toSubpathPolygons(t);
        for (const QPointF& q : flat.front())
            poly.emplace_back(q.x() / qtScale, q.y() / qtScale);
        dev = std::max(dev, Deviation(cubics[size_t(i)], poly));
    }
    state.counters["ns_per_cubic"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["points_per_cubic"] = double(points) / double(n);
    state.counters["max_dev_x_scale"] = dev * scale;
}

BENCHMARK(BM_FlattenCubic)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_FlattenCubicQt)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// ---- fitting ---------------------------------------------------------------------

// A recorded brush stroke: a loose spiral with a little hand tremor.
std::vector<GR_Point2d> Stroke(int n)
{
    // n must be at least 2, as the angle is divided by n - 1. The angle runs from 0 to 5 pi, two
    // and a half turns, while the radius grows from 30 to about 344.
    std::mt19937 rng(2);
    std::normal_distribution<double> tremor(0.0, 0.15);
    std::vector<GR_Point2d> out;
    for (int i = 0; i < n; ++i) {
        double a = 5 * kPi * i / (n - 1);
        double r = 30 + 20 * a;
        out.emplace_back(r * std::cos(a) + tremor(rng), r * std::sin(a) + tremor(rng));
    }
    return out;
}

void BM_Fit1000(benchmark::State& state)
{
    // Keep equal to the tolerance in the lib2geom benchmark, or the two segment counts no longer
    // compare.
    const double tol = 1.0;
    GR_BezierPath2d in;
    for (const GR_Point2d& p : Stroke(1000))
        in.Append(p, true);
    GR_BezierPath2dFitter f(tol);
    GR_BezierPath2d out;
    for (auto _ : state)
        f.Fit(in, out, false);
    // An open path has one more on-curve point than segments: 13 points mean 12 segments.
    state.counters["segments"] = double(out.GetNumPointsOnCurve() - 1);
}

void BM_Fit1000Lib2geom(benchmark::State& state)
{
    const double tol = 1.0;
    std::vector<Geom::Point> data;
    for (const GR_Point2d& p : Stroke(1000))
        data.emplace_back(p.x, p.y);
    const unsigned maxBeziers = 1000;
    // Each cubic takes four control points, so the buffer must hold four times the segment limit
    // passed to the fit.
    std::vector<Geom::Point> bezier(4 * maxBeziers);
    int segments = 0;
    for (auto _ : state) {
        // lib2geom compares squared distances with its error argument.
        segments = Geom::bezier_fit_cubic_r(bezier.data(), data.data(), int(data.size()), tol * tol, maxBeziers);
        benchmark::DoNotOptimize(bezier.data());
    }
    state.counters["segments"] = segments;
}

BENCHMARK(BM_Fit1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fit1000Lib2geom)->Unit(benchmark::kMicrosecond);

// ---- triangulation ---------------------------------------------------------------

using Outline = std::vector<GR_Point2d>;
using Shape = std::vector<Outline>;

Shape Glyphs()
{
    QFont font;
    // The outlines are flattened without a transform, so this size decides how finely curves are
    // split and so how many vertices the triangulators get. The shapes also depend on the fonts
    // installed.
    font.setPixelSize(400);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("Vorl Zask @&%8 gB"));
    Shape shape;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        Outline o;
        // Closed subpaths repeat their first point at the end. It is dropped because contours are
        // closed implicitly: a square of five points gives four vertices. Negating y turns Qt's
        // downward axis up and reverses every outline alike, so holes still run against their
        // surrounding outline.
        for (int i = 0; i + 1 < poly.size(); ++i)
            o.emplace_back(poly[i].x(), -poly[i].y());
        if (o.size() >= 3)
            shape.push_back(o);
    }
    return shape;
}

// The outline of a brush stroke along a wavy spine, 5000 points each side,
// whose width swells and thins; tight turns make it overlap itself.
Shape BrushContour()
{
    const int n = 5000;
    Outline left, right;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / (n - 1);
        double x = 2000 * t, y = 200 * std::sin(t * 14 * kPi);
        // The derivative of the spine by t. Turned a quarter and divided by its length, it is the
        // unit normal along which both sides are offset.
        double dx = 2000, dy = 200 * 14 * kPi * std::cos(t * 14 * kPi);
        double len = std::hypot(dx, dy);
        // Half the width, between 20 and 60 with five swells. At the crests the spine's radius of
        // curvature is only about 10, less than the half width, so the inner side folds over
        // itself.
        double w = 20 + 40 * std::sin(t * 5 * kPi) * std::sin(t * 5 * kPi);
        left.emplace_back(x - dy / len * w, y + dx / len * w);
        right.emplace_back(x + dy / len * w, y - dx / len * w);
    }
    Outline o = left;
    // The right side is added backwards so the contour goes out along one side and returns along
    // the other. In forward order it would jump from the end of the stroke back to its start.
    o.insert(o.end(), right.rbegin(), right.rend());
    return {o};
}

Shape ShapeFor(int which) { return which == 0 ? Glyphs() : BrushContour(); }

void BM_Triangulate(benchmark::State& state)
{
    Shape shape = ShapeFor(int(state.range(0)));
    GR_VZTriangulation tr(nullptr);
    size_t triangles = 0;
    for (auto _ : state) {
        // Refilling the points is part of the timed work, as feeding the vertices is in the GLU
        // benchmark.
        GR_TriangulationPointCollection& pc = tr.GetPoints();
        pc.Clear();
        for (const Outline& o : shape) {
            pc.BeginPath();
            for (const GR_Point2d& p : o)
                pc.AddPoint(p.x, p.y);
            pc.EndPath();
        }
        tr.Triangulate();
        triangles = tr.GetTriangles().size();
    }
    state.counters["triangles"] = double(triangles);
    // Thousands of triangles per second: triangles per millisecond.
    state.counters["tri_per_ms"] = benchmark::Counter(double(triangles) / 1000.0,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

// State of one tessellation, handed to the callbacks as polygon data. It owns the vertices made by
// GluCombine; each has its own allocation, so the pointers GLU holds stay valid when the vector
// grows.
struct GluState {
    size_t vertices = 0;
    std::vector<std::unique_ptr<GLdouble[]>> combined;
};

void GLAPIENTRY GluVertex(void*, void* data) { ++static_cast<GluState*>(data)->vertices; }
void GLAPIENTRY GluBegin(GLenum, void*) {}
void GLAPIENTRY GluEnd(void*) {}
// Empty, but it must be registered: with an edge flag callback GLU emits separate triangles
// instead of fans and strips, and the division of the vertex count by three relies on that.
void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}
// GLU needs a new vertex where edges cross, as in the self-overlapping brush contour. Without this
// callback such input ends in an error instead of triangles.
void GLAPIENTRY GluCombine(GLdouble c[3], void*[4], GLfloat[4], void** out, void* data)
{
    auto* s = static_cast<GluState*>(data);
    s->combined.emplace_back(new GLdouble[3]{c[0], c[1], c[2]});
    *out = s->combined.back().get();
}

void BM_TriangulateGlu(benchmark::State& state)
{
    Shape shape = ShapeFor(int(state.range(0)));
    // Filled completely before tessellation starts, because GLU is given pointers to the elements
    // and later growth would move them.
    std::vector<std::array<GLdouble, 3>> storage;
    for (const Outline& o : shape)
        for (const GR_Point2d& p : o)
            storage.push_back({p.x, p.y, 0.0});
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluCombine));
    // GLU's default is the odd-even rule, which would leave holes where the brush contour overlaps
    // itself.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // All vertices lie in the plane z = 0. Giving the normal spares GLU from working it out from
    // the vertices in each iteration.
    gluTessNormal(tess, 0, 0, 1);
    size_t triangles = 0;
    for (auto _ : state) {
        // Must outlive gluTessEndPolygon, which may still use the combined vertices. A fresh one
        // per iteration restarts the vertex count at zero.
        GluState s;
        gluTessBeginPolygon(tess, &s);
        // Runs on across outlines in the order storage was filled: after an outline of 4 vertices,
        // the next begins at 4.
        size_t k = 0;
        for (const Outline& o : shape) {
            gluTessBeginContour(tess);
            for (size_t i = 0; i < o.size(); ++i, ++k)
                gluTessVertex(tess, storage[k].data(), storage[k].data());
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        triangles = s.vertices / 3;
    }
    gluDeleteTess(tess);
    state.counters["triangles"] = double(triangles);
    // The library multiplies by the iterations and divides by the time: 10,000 triangles give 10,
    // and 500 iterations in one second report 5,000 per millisecond.
    state.counters["tri_per_ms"] = benchmark::Counter(double(triangles) / 1000.0,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

// 0: glyph outlines, 1: a 10,000-vertex brush contour.
BENCHMARK(BM_Triangulate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangulateGlu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Glyph outlines need a font database, hence an application object.
int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin on construction. A
    // platform already set is kept; otherwise offscreen lets the benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Takes the arguments Qt knows out of argv before the benchmark library parses the rest, and
    // stays alive while the benchmarks run.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
