#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "drawtools/convert/DT_PencilToBrush.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/geometry/GR_Segment2d.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

std::vector<GR_Layer*> layersOf(const GR_VectorDrawingObj* drawing)
{
    std::vector<GR_Layer*> out;
    if (drawing == nullptr)
        return out;
    for (const GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode())
        if (node->GetLayer())
            out.push_back(node->GetLayer());
    return out;
}

// A copy of the layer's list: the caller may erase strokes as it goes.
std::vector<GR_VectorStroke*> strokesOf(const GR_Layer* layer)
{
    std::vector<GR_VectorStroke*> out;
    for (const GR_VectorStroke* stroke : layer->GetStrokes())
        out.push_back(const_cast<GR_VectorStroke*>(stroke));
    return out;
}

// The bit width of an index into a list of count entries.
int indexCost(size_t count)
{
    return count <= 1 ? 1 : 1 + int(std::floor(std::log2(double(count))));
}

int segmentCount(const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPointsOnCurve();
    return n < 2 ? 0 : int(n - 1);
}

void appendOnCurve(GR_BezierPath2d& out, const GR_Point2d& p)
{
    if (out.GetNumPoints() > 0 && out.IsLastPointOnCurve() && out.GetPoint(out.GetNumPoints() - 1) == p)
        return;
    out.Append(p, true);
}

// What out.Append(curve) does with segment k of in, read from the path's
// points instead of a curve made of them.
void appendSegment(const GR_BezierPath2d& in, int k, GR_BezierPath2d& out)
{
    const unsigned from = in.GetOnCurveIndex(unsigned(k)), to = in.GetOnCurveIndex(unsigned(k) + 1);
    if (!out.IsLastPointOnCurve())
        out.Append(in.GetPoint(from), true);
    for (unsigned i = from + 1; i <= to; ++i)
        out.Append(in.GetPoint(i), i == to);
}

// A path of two or more points, every one on the curve and listed by its own
// index (no uniform degree): what the linear pass makes of such a path by
// appending each of its straight segments.
bool isListedPolyline(const GR_BezierPath2d& path)
{
    const std::vector<uint16_t>& indices = path.GetIndices();
    if (path.GetUniformDegree() != 0 || path.GetNumPoints() < 2 || indices.size() != path.GetNumPoints())
        return false;
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] != i)
            return false;
    return true;
}

// Between two ends of equal cost: the lower end (y, then x), then at one
// point the smaller signed angle of the way the pen leaves.
bool winsTie(const GR_Point2d& q, GR_VectorStroke* stroke, int end, const GR_Point2d& bestAt,
             GR_VectorStroke* bestStroke, int bestEnd)
{
    if (GR_Point2d::PointLessYX(q, bestAt))
        return true;
    return q.x == bestAt.x && q.y == bestAt.y &&
           GR_Vector2d::VectorLessSignedAngle(GR_StrokeAccess(stroke, end).GetTangent(),
                                              GR_StrokeAccess(bestStroke, bestEnd).GetTangent());
}

// Whether c (pixels) continues the straight run from a to b (pixels):
// GR_Segment2d(a, b).GetProjectedRatio(c) >= 0.99 and GetDistance(c) < 0.1,
// with the same operations in the same order, worked out here for every
// point of every stroke rather than through the out-of-line members.
inline bool continuesRun(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double ux = c.x - a.x, uy = c.y - a.y;
    const double q = vx * vx + vy * vy;
    const double ratio = q == 0.0 ? 0.0 : (ux * vx + uy * vy) / q;
    if (!(ratio >= 0.99))
        return false;
    const double g = ux * vx + uy * vy;
    double squared;
    if (g <= 0.0) {
        squared = ux * ux + uy * uy;
    } else {
        const double m = vx * vx + vy * vy;
        if (g >= m) {
            const double rx = c.x - b.x, ry = c.y - b.y;
            squared = rx * rx + ry * ry;
        } else {
            const double cross = ux * vy - uy * vx;
            squared = cross * cross / m;
        }
    }
    return std::sqrt(squared) < 0.1;
}

// Up to this many entries of the simplified map are kept for the next drawing.
constexpr size_t kSpareEntries = 8192;
// Below this many strokes a layer is scanned whole.
constexpr size_t kGridMinimum = 16;
// Up to this many grid cells stay allocated from one layer to the next.
constexpr size_t kGridKept = 4096;

} // namespace

// ---------------------------------------------------------------- set-up

GR_StrokeData FL_DrawingOptimizer::StrokeMap::Convert(GR_VectorStroke* stroke)
{
    if (const GR_StrokeData* data = m_owner.simplified(stroke))
        return *data;
    // A stroke the map does not hold goes on unchanged.
    GR_StrokeData data;
    if (stroke)
        stroke->GetStrokeData(data);
    return data;
}

const GR_StrokeData* FL_DrawingOptimizer::StrokeMap::Find(const GR_VectorStroke* stroke) const
{
    const SimplifiedMap& map = m_owner.m_simplified;
    if (m_hasNext && m_next != map.end() && m_next->first == stroke)
        return &(m_next++)->second;
    const auto found = map.find(const_cast<GR_VectorStroke*>(stroke));
    if (found == map.end())
        return nullptr;
    m_next = std::next(found);
    m_hasNext = true;
    return &found->second;
}

FL_DrawingOptimizer::FL_DrawingOptimizer(const CM_PaletteList& palettes, const AS_DopeSheetId& scene)
    : m_access(&m_ops)
{
    m_ops.AttachPalettes(&palettes, scene);
}

FL_DrawingOptimizer::~FL_DrawingOptimizer()
{
    m_access.SetCurrentDrawing(nullptr);
}

void FL_DrawingOptimizer::SetPaletteList(const CM_PaletteList& palettes, const AS_DopeSheetId& scene)
{
    m_ops.AttachPalettes(&palettes, scene);
}

void FL_DrawingOptimizer::SetCurrentDrawing(GR_VectorDrawingObj* drawing, double drawingScale)
{
    m_access.SetCurrentDrawing(drawing);
    m_source = nullptr;
    recycleSimplified();
    forgetVisits();
    m_drawingScale = drawingScale;
}

bool FL_DrawingOptimizer::CanReadInPlace(const GR_VectorDrawingObj& drawing)
{
    if (drawing.GetSelfMergeMode() != GR_VectorDrawingObj::NoMerge || drawing.TextLayerBegin() != nullptr)
        return false;
    // A copy's layers are made in the order of the tree's walk, which is the
    // stack's order only when every layer is a child of the root.
    if (const UT_Node* root = drawing.GetRootnode())
        for (const UT_Node* n = root->GetFirstChild(); n; n = n->GetNext()) {
            const auto* layerNode = dynamic_cast<const GR_LayerNode*>(n);
            if (!layerNode || !layerNode->GetLayer() || n->GetFirstChild())
                return false;
        }
    for (const GR_LayerNode* node = drawing.LayerBegin(); node; node = node->GetNextLayerNode())
        for (const GR_VectorStroke* stroke : node->GetLayer()->GetStrokes()) {
            const GR_LineStyle::LineType type = stroke->GetLineStyle().GetLineType();
            if (type == GR_LineStyle::CuttingLine || type == GR_LineStyle::ThinLine)
                return false;
            // A load reads a line of colour 0 as a line of no colour.
            if (type != GR_LineStyle::NoLine && stroke->GetLineStyle().GetColorID() == CM_ColorId_t(0))
                return false;
        }
    return true;
}

bool FL_DrawingOptimizer::SetSourceDrawing(const GR_VectorDrawingObj* source)
{
    const GR_VectorDrawingObj* current = m_access.GetCurrentDrawing();
    if (source == nullptr || current == nullptr || current->HasAnyLayer() || !CanReadInPlace(*source))
        return false;
    m_source = source;
    recycleSimplified();
    return true;
}

const GR_VectorDrawingObj* FL_DrawingOptimizer::readDrawing() const
{
    return m_source ? m_source : m_access.GetCurrentDrawing();
}

const GR_StrokeData* FL_DrawingOptimizer::simplified(const GR_VectorStroke* stroke) const
{
    const auto found = m_simplified.find(const_cast<GR_VectorStroke*>(stroke));
    return found == m_simplified.end() ? nullptr : &found->second;
}

void FL_DrawingOptimizer::recycleSimplified()
{
    // Each entry is left as a fresh one would be (holding no colour), its
    // path's storage kept for the next drawing's strokes.
    while (!m_simplified.empty()) {
        if (m_spareEntries.size() >= kSpareEntries) {
            m_simplified.clear();
            break;
        }
        SimplifiedMap::node_type node = m_simplified.extract(m_simplified.begin());
        node.mapped() = m_blankEntry;
        m_spareEntries.push_back(std::move(node));
    }
}

GR_StrokeData& FL_DrawingOptimizer::freshEntry(GR_VectorStroke* stroke)
{
    if (m_spareEntries.empty())
        return m_simplified[stroke];
    // What operator[] gives: the entry the map holds, else a fresh one.
    SimplifiedMap::node_type node = std::move(m_spareEntries.back());
    m_spareEntries.pop_back();
    node.key() = stroke;
    // A layer's strokes mostly come in serial order: the end is tried first
    // (the hint changes only where the search starts).
    const auto placed = m_simplified.insert(m_simplified.end(), std::move(node));
    if (node)
        m_spareEntries.push_back(std::move(node));
    return placed->second;
}

GR_Point2d FL_DrawingOptimizer::toPixels(const GR_Point2d& p) const
{
    return {p.x * double(m_frameWidth) * m_scaleX, p.y * double(m_frameHeight) * m_scaleY};
}

// ---------------------------------------------------------------- clean-up

void FL_DrawingOptimizer::CleanUpInvisibleStrokes()
{
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    // A source has no line the clean-up changes (SetSourceDrawing checks).
    if (drawing == nullptr || m_source != nullptr)
        return;
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (GR_Layer* layer : layersOf(drawing)) {
        for (GR_VectorStroke* stroke : strokesOf(layer)) {
            const GR_LineStyle::LineType type = stroke->GetLineStyle().GetLineType();
            if (type == GR_LineStyle::CuttingLine)
                m_access.SetLineStyle(stroke, GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
            else if (type == GR_LineStyle::ThinLine && stroke->GetColor(0).get() == stroke->GetColor(1).get())
                m_access.Erase(stroke);
        }
    }
    m_access.EndOperations(true);
}

// ---------------------------------------------------------------- cubic to quadratic

double FL_DrawingOptimizer::GetTolerance(double drawingScale)
{
    return drawingScale > 10.0 ? 100.0 / std::log(drawingScale) : 100.0;
}

void FL_DrawingOptimizer::ReduceDegreeAndCopyToSimplifiedMap(int mode, bool fieldSized)
{
    const GR_VectorDrawingObj* drawing = readDrawing();
    if ((mode != 1 && mode != 2) || drawing == nullptr)
        return;
    recycleSimplified();
    if (mode == 2) {
        const GR_BezierPath2dOperator::DegreeReducer reducer(2, GetTolerance(m_drawingScale));
        for (GR_Layer* layer : layersOf(drawing)) {
            for (GR_VectorStroke* stroke : strokesOf(layer)) {
                // Made in its place in the map (the map is empty, each
                // stroke comes once), not copied in.
                GR_StrokeData& entry = freshEntry(stroke);
                // Segments of degree two or less go through the reducer as
                // they are: a path of only those is appended point by point.
                const GR_BezierPath2d& path = stroke->GetPath();
                const int segments = segmentCount(path);
                bool low = true;
                bool whole = segments > 0 && path.GetOnCurveIndex(0) == 0 &&
                             path.GetOnCurveIndex(unsigned(segments)) + 1 == path.GetNumPoints();
                for (int k = 0; k < segments && low; ++k) {
                    const unsigned degree = path.GetDegree(unsigned(k));
                    low = degree <= 2;
                    whole = whole && degree >= 1;
                }
                // A path that starts and ends on the curve, every segment of
                // one point or more: the appends give its points as they are,
                // with their indices listed.
                if (low && whole) {
                    entry.GetPath() = path;
                    entry.GetPath().RecomputeIndices();
                } else if (low)
                    for (int k = 0; k < segments; ++k)
                        appendSegment(path, k, entry.GetPath());
                else
                    reducer.ComputeApproximation(path, entry.GetPath());
                entry.SetColor(stroke->GetColor(0), 0);
                entry.SetColor(stroke->GetColor(1), 1);
                entry.SetLineStyle(stroke->GetLineStyle());
            }
        }
        return;
    }
    double b = 5000.0;
    if (!fieldSized) {
        const GR_Box2d box = drawing->GetBox();
        b = box.IsEmpty() ? 0.0 : std::max(box.GetWidth(), box.GetHeight());
        if (!(b > 0.0))
            b = 1.0;
    }
    const double precision = std::sqrt(double(m_frameWidth) * double(m_frameHeight)) / b;
    for (GR_Layer* layer : layersOf(drawing)) {
        for (GR_VectorStroke* stroke : strokesOf(layer)) {
            GR_StrokeData entry;
            GR_BezierPathDiscretizer discretizer(precision, nullptr);
            discretizer.Init(stroke->GetPath());
            GR_Point2d p;
            while (discretizer.GetNextPoint(p)) {
                p.Round(1.0 / 1024.0);
                entry.GetPath().Append(p, true);
            }
            entry.SetColor(stroke->GetColor(0), 0);
            entry.SetColor(stroke->GetColor(1), 1);
            entry.SetLineStyle(stroke->GetLineStyle());
            m_simplified[stroke] = entry;
        }
    }
}

// ---------------------------------------------------------------- filters

void FL_DrawingOptimizer::FilterLinearBeziers()
{
    for (auto& [stroke, data] : m_simplified) {
        // A polyline listed point by point comes out as it went in (each
        // straight segment appended as it is): it is left where it is.
        if (isListedPolyline(data.GetPath()))
            continue;
        // The path is read from a copy kept across the strokes and written
        // again where it was: no path is made and copied for each stroke.
        m_scratch = data.GetPath();
        data.GetPath().Clear();
        FilterLinearBeziers(m_scratch, data.GetPath(), true);
    }
}

void FL_DrawingOptimizer::FilterLinearBeziers(const GR_BezierPath2d& in, GR_BezierPath2d& out,
                                              bool flattenUnbalanced) const
{
    const double area = double(m_frameWidth) * double(m_frameHeight) * m_scaleX * m_scaleY;
    const int segments = segmentCount(in);
    if (segments == 0) {
        out.Append(in);
        return;
    }
    for (int k = 0; k < segments; ++k) {
        GR_Bezier2d curve;
        in.GetBezier(k, curve);
        if (curve.GetDegree() != 2) {
            out.Append(curve);
            continue;
        }
        const GR_Point2d P0 = curve.GetPoint(0), P1 = curve.GetPoint(1), P2 = curve.GetPoint(2);
        GR_Point2d A = toPixels(P0), B = toPixels(P1), C = toPixels(P2);
        A.Round(1.0);
        B.Round(1.0);
        C.Round(1.0);
        const double d1 = ((P0.x - P1.x) * (P0.x - P1.x) + (P0.y - P1.y) * (P0.y - P1.y)) * area;
        const double d2 = ((P1.x - P2.x) * (P1.x - P2.x) + (P1.y - P2.y) * (P1.y - P2.y)) * area;
        const GR_Segment2d chord(A, C);
        const double ratio = chord.GetProjectedRatio(B);
        if ((ratio >= 0.0 && ratio <= 1.0 && chord.GetDistance(B) < 0.3) || d1 < 1.0 || d2 < 1.0) {
            out.Append(GR_Segment2d(P0, P2));
            continue;
        }
        const double balance = d1 / d2;
        if (flattenUnbalanced && (balance < 1.0 / 7.0 || balance > 7.0)) {
            GR_BezierDiscretizer discretizer(std::sqrt(double(m_frameWidth) * double(m_frameHeight) / 5000.0) *
                                                 m_drawingScale,
                                             nullptr);
            discretizer.Init(curve);
            GR_Point2d p;
            while (discretizer.GetNextPoint(p))
                appendOnCurve(out, p);
            continue;
        }
        out.Append(curve);
    }
}

void FL_DrawingOptimizer::FilterColinearities()
{
    // A run of straight segments is read as its points, not as a path of
    // its own: the per-path filter below, on those points, and the path's
    // append of what it keeps (the first point skipped when the path ends
    // on a point) give the same path.
    std::vector<GR_Point2d> run, kept;
    for (auto& [stroke, data] : m_simplified) {
        const int segments = segmentCount(data.GetPath());
        if (segments == 0)
            continue;
        // A polyline whose points are listed by their own indices is one run
        // of straight segments, and the rewrite below appends what the filter
        // keeps to an empty path: the very points and indices it had when
        // the filter keeps them all. Such a path is left where it is.
        if (const GR_BezierPath2d& path = data.GetPath(); isListedPolyline(path)) {
            const unsigned n = path.GetNumPoints();
            if (n < 3)
                continue;
            // The filter keeps every point when none continues the run of
            // the two before it (while it keeps them, each test is from the
            // point before last to the last): looked at in place.
            GR_Point2d before = toPixels(path.GetPoint(0)), last = toPixels(path.GetPoint(1));
            bool keptAll = true;
            for (unsigned i = 2; i < n && keptAll; ++i) {
                const GR_Point2d next = toPixels(path.GetPoint(i));
                keptAll = !continuesRun(before, last, next);
                before = last;
                last = next;
            }
            if (keptAll)
                continue;
        }
        // Read from a copy kept across the strokes, written again where it
        // was (as the linear pass does).
        m_scratch = data.GetPath();
        const GR_BezierPath2d& in = m_scratch;
        GR_BezierPath2d& out = data.GetPath();
        out.Clear();
        auto flush = [&] {
            if (run.size() >= 3)
                filterColinearPoints(run, kept);
            else
                kept.swap(run);
            for (std::size_t i = !kept.empty() && out.IsLastPointOnCurve() ? 1 : 0; i < kept.size(); ++i)
                out.Append(kept[i], true);
            run.clear();
            kept.clear();
        };
        for (int k = 0; k < segments; ++k) {
            const unsigned from = in.GetOnCurveIndex(unsigned(k)), to = in.GetOnCurveIndex(unsigned(k) + 1);
            if (to - from == 1) {
                if (run.empty())
                    run.push_back(in.GetPoint(from));
                run.push_back(in.GetPoint(to));
                continue;
            }
            flush();
            GR_Bezier2d curve;
            in.GetBezier(k, curve);
            out.Append(curve);
        }
        flush();
    }
}

void FL_DrawingOptimizer::filterColinearPoints(const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out) const
{
    out.clear();
    const std::size_t n = in.size();
    if (n <= 2) {
        out = in;
        return;
    }
    GR_Point2d pending = in[1];
    out.push_back(in[0]);
    GR_Point2d from = toPixels(in[0]), to = toPixels(pending);
    for (std::size_t k = 2; k < n; ++k) {
        const GR_Point2d c = in[k];
        const GR_Point2d pc = toPixels(c);
        if (continuesRun(from, to, pc)) {
            pending = c;
            continue;
        }
        out.push_back(pending);
        from = toPixels(pending);
        to = pc;
        pending = c;
    }
    out.push_back(pending);
}

void FL_DrawingOptimizer::FilterColinearities(const GR_BezierPath2d& in, GR_BezierPath2d& out) const
{
    const unsigned n = in.GetNumPointsOnCurve();
    if (n <= 2) {
        out.Append(in);
        return;
    }
    auto point = [&](unsigned k) { return in.GetPoint(in.GetOnCurveIndex(k)); };
    GR_Point2d pending = point(1);
    out.Append(point(0), true);
    GR_Segment2d test(toPixels(point(0)), toPixels(pending));
    for (unsigned k = 2; k < n; ++k) {
        const GR_Point2d c = point(k);
        const GR_Point2d pc = toPixels(c);
        if (test.GetProjectedRatio(pc) >= 0.99 && test.GetDistance(pc) < 0.1) {
            pending = c;
            continue;
        }
        out.Append(pending, true);
        test = GR_Segment2d(toPixels(pending), pc);
        pending = c;
    }
    out.Append(pending, true);
}

// ---------------------------------------------------------------- merge

void FL_DrawingOptimizer::Merge(bool singleLayer)
{
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (drawing == nullptr)
        return;
    if (m_source != nullptr) {
        mergeFromSource(singleLayer);
        return;
    }
    if (!singleLayer) {
        StrokeMap map(*this);
        GR_Merge merge(m_access);
        merge.Merge(&map);
        return;
    }
    const std::vector<GR_Layer*> layers = layersOf(drawing);
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* target = m_access.CreateLayerAbove(GR_Layer::General, static_cast<const UT_Node*>(nullptr));
    StrokeMap map(*this);
    for (GR_Layer* layer : layers) {
        if (layer == target)
            continue;
        for (GR_VectorStroke* stroke : strokesOf(layer)) {
            GR_VectorStroke* fresh = m_access.Insert(map.Convert(stroke), layer);
            if (fresh)
                m_access.Move(fresh, target);
            m_access.Erase(stroke);
        }
    }
    m_access.EndOperations(true);
}

void FL_DrawingOptimizer::mergeFromSource(bool singleLayer)
{
    StrokeMap map(*this);
    if (!singleLayer) {
        GR_Merge merge(m_access);
        merge.MergeFrom(*m_source, map);
        return;
    }
    // As above on a copy: an empty stand-in for each of the copy's layers,
    // made bottom to top as a load makes them, holds each replacement until
    // it moves up; the batch removes the stand-ins, left empty, as it
    // removes the copy's emptied layers.
    const std::vector<GR_Layer*> layers = layersOf(m_source);
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    std::vector<GR_Layer*> standIns;
    for (const GR_Layer* layer : layers)
        standIns.push_back(m_access.CreateLayerAbove(layer->GetType(), static_cast<const UT_Node*>(nullptr)));
    GR_Layer* target = m_access.CreateLayerAbove(GR_Layer::General, static_cast<const UT_Node*>(nullptr));
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (GR_VectorStroke* stroke : strokesOf(layers[i])) {
            GR_VectorStroke* fresh = m_access.Insert(map.Convert(stroke), standIns[i]);
            if (fresh)
                m_access.Move(fresh, target);
        }
    m_access.EndOperations(true);
}

// ---------------------------------------------------------------- baking a placement

GR_Matrix2x3 FL_DrawingOptimizer::ToMatrix2x3(const VS_Matrix& m)
{
    double w = double(m.Get(3, 3));
    // A projective term of 0 would turn every coordinate infinite.
    if (!(std::isfinite(w) && w != 0.0))
        w = 1.0;
    return GR_Matrix2x3(m.Get(0, 0) / w, m.Get(0, 1) / w, m.Get(1, 0) / w, m.Get(1, 1) / w, m.Get(3, 0) / w,
                        m.Get(3, 1) / w);
}

void FL_DrawingOptimizer::MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target,
                                        const VS_Matrix& matrix)
{
    GR_VectorDrawingObj* current = m_access.GetCurrentDrawing();
    MergeDrawingsIntoSingleOne(source, target, matrix, m_ops, m_access);
    m_access.SetCurrentDrawing(current);
}

void FL_DrawingOptimizer::MergeDrawingsIntoSingleOne(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target,
                                                     const VS_Matrix& matrix, CGraphicOps& ops,
                                                     GR_DrawingAccess& access)
{
    if (source == nullptr || target == nullptr)
        return;
    const GR_Matrix2x3 m = ToMatrix2x3(matrix);
    auto* copy = new GR_VectorDrawingObj();
    access.SetCurrentDrawing(copy);
    access.PasteOnEmptyDrawing(source);
    if (copy->HasAnyLayer())
        DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(copy, &ops, &access);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (GR_Layer* layer : layersOf(copy)) {
        for (GR_VectorStroke* stroke : strokesOf(layer)) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            data.GetPath() *= m;
            access.Insert(data, layer);
            access.Erase(stroke);
        }
    }
    access.EndOperations(true);
    access.SetCurrentDrawing(target);
    access.Paste(copy);
    // The copy holds the strokes only: its text layers are the source's.
    for (const GR_TextNode* node = source->TextLayerBegin(); node; node = node->GetNextTextNode()) {
        const GR_TextLayer* text = node->GetTextLayer();
        if (text == nullptr)
            continue;
        GR_TextLayer* added = access.CreateTextLayerAboveNoUndo(nullptr);
        if (added == nullptr)
            continue;
        *added = *text;
        added->setTransform(text->getTransform() * m);
    }
    access.SetCurrentDrawing(nullptr);
    delete copy;
}

// ---------------------------------------------------------------- traversal

int FL_DrawingOptimizer::Cost(GR_StrokeAccess& from, GR_StrokeAccess& to) const
{
    int cost = 0;
    const GR_VectorStroke* a = from.GetStroke();
    const GR_VectorStroke* b = to.GetStroke();
    if (a == nullptr || b == nullptr)
        return cost;
    if (a->GetColor(1).get() != b->GetColor(1).get())
        cost += m_colorCost;
    if (a->GetColor(0).get() != b->GetColor(0).get())
        cost += m_colorCost;
    if (!(a->GetLineStyle() == b->GetLineStyle()))
        cost += m_lineStyleCost;
    return cost + MoveCost(from.GetJointPosition(), to.GetJointPosition());
}

namespace {

// MoveCost on the frame size and scale given as they are read from the
// optimiser (the grid search keeps them in registers).
inline int moveBits(const GR_Point2d& p, const GR_Point2d& q, double frameWidth, double frameHeight, double scaleX,
                    double scaleY)
{
    if (p.x == q.x && p.y == q.y)
        return 0;
    // 5 + the bit width of the whole twips of |twips + 0.5| on the wider
    // axis, at most 62 bits (4e18 twips and more). From t = 1 on, the width
    // of t's whole part is t's binary exponent + 1 (0 below 1), read from
    // its bits; the bits of non-negative doubles order as their values, an
    // infinity and then a NaN last: both take the cap.
    const double tx = std::fabs((p.x - q.x) * frameWidth * 20.0 * scaleX + 0.5);
    const double ty = std::fabs((p.y - q.y) * frameHeight * 20.0 * scaleY + 0.5);
    const int exponent = int(std::max(std::bit_cast<uint64_t>(tx), std::bit_cast<uint64_t>(ty)) >> 52);
    return exponent < 1023 ? 5 : 5 + std::min(exponent - 1022, 62);
}

} // namespace

inline int FL_DrawingOptimizer::MoveCost(const GR_Point2d& p, const GR_Point2d& q) const
{
    return moveBits(p, q, double(m_frameWidth), double(m_frameHeight), m_scaleX, m_scaleY);
}

bool FL_DrawingOptimizer::BestOfEntries(const GR_StrokeAccess& current, GR_StrokeAccess& best, int& bestCost) const
{
    size_t index = 0;
    if (!current.GetStroke() || !entryOf(current.GetStroke(), index))
        return false;
    const TraversalEntry& from = m_entries[index];
    const GR_Point2d p = current.GetJointPosition();
    bool chosen = false;
    const TraversalEntry* bestEntry = nullptr;
    int bestEnd = 0;
    GR_Point2d bestAt;
    for (const TraversalEntry& e : m_entries) {
        if (e.visited)
            continue;
        int attributes = 0;
        if (from.colour1 != e.colour1)
            attributes += m_colorCost;
        if (from.colour0 != e.colour0)
            attributes += m_colorCost;
        if (from.lineStyle != e.lineStyle)
            attributes += m_lineStyleCost;
        for (int end : {int(GR_StrokeAccess::Tail), int(GR_StrokeAccess::Head)}) {
            const GR_Point2d& q = end == int(GR_StrokeAccess::Tail) ? e.tail : e.head;
            const int c = attributes + MoveCost(p, q);
            const bool take = !chosen || c < bestCost ||
                              (c == bestCost && winsTie(q, e.stroke, end, bestAt, bestEntry->stroke, bestEnd));
            if (take) {
                bestEntry = &e;
                bestEnd = end;
                bestAt = q;
                bestCost = c;
                chosen = true;
            }
        }
    }
    if (chosen)
        best = GR_StrokeAccess(bestEntry->stroke, bestEnd);
    return chosen;
}

void FL_DrawingOptimizer::BuildGrid()
{
    m_gridColumns = m_gridRows = 0;
    if (!m_nearFirst || m_entries.size() < kGridMinimum)
        return;
    // The move cost grows with the distance along either axis at the
    // smaller of the two rates: the bound a far cell's ends cannot beat.
    const double kx = std::fabs(double(m_frameWidth) * 20.0 * m_scaleX);
    const double ky = std::fabs(double(m_frameHeight) * 20.0 * m_scaleY);
    if (!std::isfinite(kx) || !std::isfinite(ky))
        return;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const TraversalEntry& e : m_entries)
        for (const GR_Point2d& p : {e.tail, e.head}) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const double w = x1 - x0, h = y1 - y0;
    if (!std::isfinite(w) || !std::isfinite(h))
        return;
    // About one stroke a cell, at most a thousand cells a side.
    double cell = std::sqrt(w * h / double(m_entries.size()));
    cell = std::max({cell, w / 1000.0, h / 1000.0});
    if (!(cell > 0.0) || !std::isfinite(cell))
        return;
    m_gridX = x0, m_gridY = y0, m_gridCell = cell;
    m_gridColumns = int(w / cell) + 1;
    m_gridRows = int(h / cell) + 1;
    // The cells of the last layer are emptied, their storage kept: one
    // layer after another needs about as many. The ends are counted by
    // cell, then laid out cell after cell.
    const size_t count = size_t(m_gridColumns) * size_t(m_gridRows);
    m_cellSpans.assign(count, CellSpan{0, 0});
    for (TraversalEntry& e : m_entries)
        for (uint32_t end = 0; end < 2; ++end) {
            const GR_Point2d& p = end ? e.head : e.tail;
            const uint32_t cell = uint32_t(size_t(gridIndex(p.y, m_gridY, m_gridRows)) * size_t(m_gridColumns) +
                                           size_t(gridIndex(p.x, m_gridX, m_gridColumns)));
            (end ? e.headCell : e.tailCell) = cell;
            ++m_cellSpans[cell].end;
        }
    uint32_t at = 0;
    for (CellSpan& span : m_cellSpans) {
        const uint32_t ends = span.end;
        span.begin = span.end = at;
        at += ends;
    }
    m_gridEnds.resize(m_entries.size() * 2);
    for (size_t k = 0; k < m_entries.size(); ++k)
        for (uint32_t end = 0; end < 2; ++end) {
            const TraversalEntry& e = m_entries[k];
            m_gridEnds[m_cellSpans[end ? e.headCell : e.tailCell].end++] =
                GridEnd{end ? e.head : e.tail, uint32_t(k * 2 + end), uint32_t(e.lineStyle), e.colourIndex0,
                        e.colourIndex1};
        }
}

void FL_DrawingOptimizer::leaveGrid(const TraversalEntry& e, uint32_t index)
{
    if (m_gridColumns == 0)
        return;
    // A cell's order does not matter: the candidates are sorted by end.
    for (uint32_t end = 0; end < 2; ++end) {
        CellSpan& span = m_cellSpans[end ? e.headCell : e.tailCell];
        const uint32_t id = index * 2 + end;
        for (uint32_t i = span.begin; i < span.end; ++i)
            if (m_gridEnds[i].end == id) {
                m_gridEnds[i] = m_gridEnds[--span.end];
                break;
            }
    }
}

inline int FL_DrawingOptimizer::gridIndex(double v, double origin, int count) const
{
    const double f = std::floor((v - origin) / m_gridCell);
    if (!(f > 0.0))
        return 0;
    return f >= double(count - 1) ? count - 1 : int(f);
}

inline int FL_DrawingOptimizer::LeastMoveCost(double distance, double rate) const
{
    // One twip below the distance covers MoveCost's half-twip offset and
    // its rounding.
    const double t = distance * rate - 1.0;
    if (!(t >= 1.0))
        return 5;
    // The bit width of t's whole part, at most 62, from t's exponent as
    // MoveCost reads it.
    const int exponent = int(std::bit_cast<uint64_t>(t) >> 52);
    return 5 + std::min(exponent - 1022, 62);
}

inline double FL_DrawingOptimizer::MoveReach(int limit, double rate) const
{
    // MoveCost is 0 for the same point, else 5 + the bit width of the
    // distance in twips (plus half a twip): an end whose distance along one
    // axis passes the bound below costs more than limit. The bound is
    // widened a little for the rounding of the products.
    if (limit < 5)
        return 0.0;
    if (limit - 5 >= 62 || !(rate > 0.0))
        return HUGE_VAL;
    return (double(uint64_t(1) << (limit - 5)) + 0.5) / rate * (1.0 + 1e-9);
}

bool FL_DrawingOptimizer::BestOfGrid(const GR_StrokeAccess& current, GR_StrokeAccess& best, int& bestCost)
{
    size_t index = 0;
    if (!current.GetStroke() || !entryOf(current.GetStroke(), index))
        return false;
    const TraversalEntry& from = m_entries[index];
    // The entry holds the joint positions of both its ends.
    const GR_Point2d p = current.GetExtremity() == GR_StrokeAccess::Tail ? from.tail : from.head;
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return BestOfEntries(current, best, bestCost);
    // p's cell, as the grid was built.
    const uint32_t at = current.GetExtremity() == GR_StrokeAccess::Tail ? from.tailCell : from.headCell;
    const int cx = int(at % uint32_t(m_gridColumns)), cy = int(at / uint32_t(m_gridColumns));
    const int rings = std::max({cx, m_gridColumns - 1 - cx, cy, m_gridRows - 1 - cy});
    const double rateX = std::fabs(double(m_frameWidth) * 20.0 * m_scaleX);
    const double rateY = std::fabs(double(m_frameHeight) * 20.0 * m_scaleY);
    // Every end as cheap as the cheapest: the scan's choice is among them.
    int least = -1;
    // Ends farther than this from p along x or y cost more than least.
    double reachX = HUGE_VAL, reachY = HUGE_VAL;
    m_gridBest.clear();
    // Read once: the loop below stores candidates, after which the
    // members would be read again.
    const uint32_t fromColour0 = from.colourIndex0, fromColour1 = from.colourIndex1;
    const uint32_t fromLine = uint32_t(from.lineStyle);
    const int colourCost = m_colorCost, lineStyleCost = m_lineStyleCost;
    const double frameWidth = double(m_frameWidth), frameHeight = double(m_frameHeight);
    const double scaleX = m_scaleX, scaleY = m_scaleY;
    const GridEnd* const ends = m_gridEnds.data();
    const CellSpan* const spans = m_cellSpans.data();
    const size_t columns = size_t(m_gridColumns);
    const auto readCell = [&](int x, int y) __attribute__((always_inline)) {
        const CellSpan span = spans[size_t(y) * columns + size_t(x)];
        const GridEnd* const stop = ends + span.end;
        for (const GridEnd* g = ends + span.begin; g != stop; ++g) {
            const GR_Point2d& q = g->at;
            if (std::fabs(p.x - q.x) > reachX || std::fabs(p.y - q.y) > reachY)
                continue;
            const uint32_t id = g->end;
            int c = moveBits(p, q, frameWidth, frameHeight, scaleX, scaleY);
            if (fromColour1 != g->colour1)
                c += colourCost;
            if (fromColour0 != g->colour0)
                c += colourCost;
            if (fromLine != g->lineStyle)
                c += lineStyleCost;
            if (least < 0 || c < least) {
                least = c;
                reachX = MoveReach(least, rateX);
                reachY = MoveReach(least, rateY);
                m_gridBest.clear();
            }
            if (c == least)
                m_gridBest.push_back({c, id});
        }
    };
    // The cells an end within reach can lie in: the cell index is monotone
    // in the coordinate, and the box is widened for the rounding of p - reach.
    const auto span = [&](double v, double reach, double origin, int count, int& lo, int& hi) {
        const double r = reach * (1.0 + 1e-9) + 1e-9 * std::fabs(v);
        lo = gridIndex(v - r, origin, count);
        hi = gridIndex(v + r, origin, count);
    };
    const double leastRate = std::min(rateX, rateY);
    const double margin = 1e-9 * (std::fabs(m_gridX) + std::fabs(m_gridY) + std::fabs(p.x) + std::fabs(p.y));
    int x0 = 0, x1 = m_gridColumns - 1, y0 = 0, y1 = m_gridRows - 1, spanned = -1, extent = rings;
    for (int r = 0; r <= rings; ++r) {
        if (least >= 0) {
            // Ends r cells away lie at least r - 1 cells away along x or y
            // (less a margin for the rounding of the cell index).
            if (r > 0 && LeastMoveCost(double(r - 1) * m_gridCell * (1.0 - 1e-9) - margin, leastRate) > least)
                break;
            if (spanned != least) {
                span(p.x, reachX, m_gridX, m_gridColumns, x0, x1);
                span(p.y, reachY, m_gridY, m_gridRows, y0, y1);
                extent = std::max({cx - x0, x1 - cx, cy - y0, y1 - cy});
                spanned = least;
            }
            if (r > extent)
                break;
        }
        for (int y = std::max(cy - r, y0); y <= std::min(cy + r, y1); ++y) {
            if (y == cy - r || y == cy + r) {
                for (int x = std::max(cx - r, x0); x <= std::min(cx + r, x1); ++x)
                    readCell(x, y);
            } else {
                if (cx - r >= x0)
                    readCell(cx - r, y);
                if (cx + r <= x1)
                    readCell(cx + r, y);
            }
        }
    }
    if (least < 0)
        return false;
    // In the scan's order, with the scan's ties.
    if (m_gridBest.size() > 1)
        std::sort(m_gridBest.begin(), m_gridBest.end(),
                  [](const GridCandidate& u, const GridCandidate& v) { return u.end < v.end; });
    const TraversalEntry* bestEntry = nullptr;
    int bestEnd = 0;
    GR_Point2d bestAt;
    for (const GridCandidate& g : m_gridBest) {
        const TraversalEntry& e = m_entries[g.end >> 1];
        const int end = (g.end & 1) ? int(GR_StrokeAccess::Head) : int(GR_StrokeAccess::Tail);
        const GR_Point2d& q = (g.end & 1) ? e.head : e.tail;
        if (!bestEntry || winsTie(q, e.stroke, end, bestAt, bestEntry->stroke, bestEnd)) {
            bestEntry = &e;
            bestEnd = end;
            bestAt = q;
        }
    }
    bestCost = least;
    best = GR_StrokeAccess(bestEntry->stroke, bestEnd);
    return true;
}

GR_StrokeAccess FL_DrawingOptimizer::GetBestNextStrokeAccess(const GR_Layer* layer, GR_StrokeAccess& current)
{
    GR_StrokeAccess best = current;
    int bestCost = -1;
    bool chosen = false;
    // Around the current joint first.
    if (current.GetStroke()) {
        GR_StrokeAccess candidate = current.GetRightTurn();
        size_t guard = 0;
        const size_t limit = layer->GetStrokeCount() * 2 + 2;
        while (!candidate.IsNull() && candidate != current && guard++ < limit) {
            if (!isVisited(candidate.GetStroke())) {
                const int c = Cost(current, candidate);
                if (!chosen || c < bestCost) {
                    best = candidate;
                    bestCost = c;
                    chosen = true;
                }
                if (bestCost == 0)
                    return best.GetOpposite();
            }
            candidate = candidate.GetRightTurn();
        }
    }
    if (!chosen && layer == m_entriesLayer &&
        (m_gridColumns > 0 ? BestOfGrid(current, best, bestCost) : BestOfEntries(current, best, bestCost)))
        return best.GetOpposite();
    if (!chosen) {
        for (GR_VectorStroke* stroke : strokesOf(layer)) {
            if (isVisited(stroke))
                continue;
            for (int end : {int(GR_StrokeAccess::Tail), int(GR_StrokeAccess::Head)}) {
                GR_StrokeAccess candidate(stroke, end);
                const int c = Cost(current, candidate);
                bool take = !chosen || c < bestCost;
                if (!take && c == bestCost) {
                    const GR_Point2d p = candidate.GetJointPosition(), q = best.GetJointPosition();
                    if (GR_Point2d::PointLessYX(p, q))
                        take = true;
                    else if (p.x == q.x && p.y == q.y &&
                             GR_Vector2d::VectorLessSignedAngle(candidate.GetTangent(), best.GetTangent()))
                        take = true;
                }
                if (take) {
                    best = candidate;
                    bestCost = c;
                    chosen = true;
                }
            }
        }
    }
    return chosen ? best.GetOpposite() : current;
}

bool FL_DrawingOptimizer::entryOf(const GR_VectorStroke* stroke, size_t& index) const
{
    if (stroke == m_lastStroke && stroke) {
        index = m_lastEntry;
        return true;
    }
    if (!stroke || m_entrySlots.empty())
        return false;
    const EntrySlot& slot = m_entrySlots[slotOf(stroke)];
    if (slot.stroke != stroke)
        return false;
    index = slot.index;
    return true;
}

size_t FL_DrawingOptimizer::slotOf(const GR_VectorStroke* stroke) const
{
    // The stroke's slot, or the free one where it would go.
    size_t at = size_t((uint64_t(reinterpret_cast<uintptr_t>(stroke)) * 0x9E3779B97F4A7C15ull) >> 32) & m_entryMask;
    while (m_entrySlots[at].stroke && m_entrySlots[at].stroke != stroke)
        at = (at + 1) & m_entryMask;
    return at;
}

bool FL_DrawingOptimizer::isVisited(const GR_VectorStroke* stroke) const
{
    size_t index = 0;
    if (entryOf(stroke, index))
        return m_entries[index].visited;
    return m_otherVisited.count(stroke) != 0;
}

void FL_DrawingOptimizer::markVisited(GR_VectorStroke* stroke)
{
    size_t index = 0;
    if (!entryOf(stroke, index)) {
        if (m_otherVisited.insert(stroke).second)
            ++m_visitedCount;
        return;
    }
    TraversalEntry& e = m_entries[index];
    if (!e.visited) {
        e.visited = true;
        ++m_visitedCount;
        leaveGrid(e, uint32_t(index));
    }
    m_lastStroke = stroke;
    m_lastEntry = index;
}

void FL_DrawingOptimizer::forgetVisits()
{
    m_otherVisited.clear();
    m_visitedCount = 0;
    m_entries.clear();
    m_entrySlots.clear();
    m_entryMask = 0;
    m_lastStroke = nullptr;
}

void FL_DrawingOptimizer::FindOptimalTraversalOrder(const GR_Layer* layer, std::vector<GR_StrokeAccess>& order)
{
    forgetVisits();
    order.clear();
    if (layer == nullptr || layer->GetStrokeCount() == 0)
        return;
    m_lineStyles.clear();
    m_colors.clear();
    // Each stroke's line style index, in the order the entries are made.
    m_strokeLineStyles.clear();
    for (const GR_VectorStroke* stroke : layer->GetStrokes()) {
        const auto found = std::find(m_lineStyles.begin(), m_lineStyles.end(), stroke->GetLineStyle());
        m_strokeLineStyles.push_back(size_t(found - m_lineStyles.begin()));
        if (found == m_lineStyles.end())
            m_lineStyles.push_back(stroke->GetLineStyle());
        for (int side = 0; side < 2; ++side)
            if (const GR_Color* c = stroke->GetColor(side).get())
                m_colors.insert(c);
    }
    m_colourList.assign(m_colors.begin(), m_colors.end());
    const auto colourIndex = [this](const GR_Color* c) {
        return c ? uint32_t(1 + (std::lower_bound(m_colourList.begin(), m_colourList.end(), c) - m_colourList.begin()))
                 : uint32_t(0);
    };
    m_colorCost = indexCost(m_colors.size());
    m_lineStyleCost = indexCost(m_lineStyles.size());
    // At most half the slots taken.
    size_t tableSize = 16;
    while (tableSize < 2 * layer->GetStrokeCount())
        tableSize *= 2;
    m_entrySlots.assign(tableSize, EntrySlot{});
    m_entryMask = tableSize - 1;
    for (GR_VectorStroke* stroke : strokesOf(layer)) {
        TraversalEntry e;
        e.stroke = stroke;
        e.tail = GR_StrokeAccess(stroke, GR_StrokeAccess::Tail).GetJointPosition();
        e.head = GR_StrokeAccess(stroke, GR_StrokeAccess::Head).GetJointPosition();
        e.colour0 = stroke->GetColor(0).get();
        e.colour1 = stroke->GetColor(1).get();
        e.colourIndex0 = colourIndex(e.colour0);
        e.colourIndex1 = colourIndex(e.colour1);
        // The first equal style listed: the one found, or the one added, above.
        e.lineStyle = m_strokeLineStyles[m_entries.size()];
        if (stroke) {
            EntrySlot& slot = m_entrySlots[slotOf(stroke)];
            if (!slot.stroke)
                slot = EntrySlot{stroke, m_entries.size()};
        }
        m_entries.push_back(e);
    }
    m_entriesLayer = layer;
    BuildGrid();

    const GR_Layer::JointMap& joints = layer->GetJoints();
    GR_StrokeAccess current;
    bool first = true;
    for (const auto& [position, joint] : joints) {
        if (joint.IsEmpty())
            continue;
        if (first) {
            current = joint.GetFirst();
            first = false;
        }
        const int degree = joint.GetJointDegree();
        if (degree == 1) {
            current = joint.GetFirst().GetOpposite();
            break;
        }
        if (degree % 2 == 1)
            current = joint.GetFirst().GetOpposite();
    }
    if (current.IsNull())
        current = GR_StrokeAccess(strokesOf(layer).front(), GR_StrokeAccess::Tail);

    markVisited(current.GetStroke());
    for (;;) {
        order.push_back(current);
        if (m_visitedCount >= layer->GetStrokeCount())
            break;
        GR_StrokeAccess next = GetBestNextStrokeAccess(layer, current);
        if (next.IsNull() || isVisited(next.GetStroke()))
            break; // nothing left to reach: the layer's count and list disagree
        current = next;
        markVisited(current.GetStroke());
    }
    // The entries stay till the next traversal: they tell which strokes
    // this one visited.
    m_entriesLayer = nullptr;
    // A large grid is not kept for the next layer.
    if (m_cellSpans.size() > kGridKept) {
        m_cellSpans = {};
        m_gridEnds = {};
    }
    m_gridColumns = m_gridRows = 0;
}
