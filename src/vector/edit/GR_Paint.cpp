/*
 * Finds the region around a point and turns its boundary into a contour in a paint layer. A ray
 * from the point collects stroke crossings, and each usable crossing starts a walk along the
 * strokes that yields a closed outline; further rays look for islands inside the region. Where
 * strokes do not quite meet, the walk may bridge the gap with a temporary stroke, and pockets cut
 * off by such strokes are given back when they are too small to matter. The outlines' strokes are
 * then copied into a new layer, where the contour is looked up. Stroke flags, m_pathRanges and
 * m_gapLayers carry state between these steps, so the point, the target layer and the largest
 * thickness are set before the search begins.
 */
#include "vector/edit/GR_Paint.h"

#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/drawing/GR_GeometricHashTable.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <cmath>

namespace {

constexpr double kGrid = 1.0 / 1024.0;
constexpr uint16_t kVisited = GR_VectorStroke::PaintVisited;
constexpr uint16_t kGapMark = GR_VectorStroke::GapStroke;

// These two widen a parameter range outward to whole steps of 1/1024. For 0.3 the product is
// 307.2, so the ceiling gives 308/1024 and the floor 307/1024.
double ceilGrid(double t) { return std::ceil(1024.0 * t) / 1024.0; }
double floorGrid(double t) { return std::floor(1024.0 * t) / 1024.0; }

GR_LineStyle thinLine()
{
    return GR_LineStyle(GR_LineStyle::ThinLine, UT_Id(0), 1.0f, true);
}

GR_BezierPath2d twoPointPath(const GR_Point2d& a, const GR_Point2d& b)
{
    GR_BezierPath2d p;
    p.Append(a, true);
    p.Append(b, true);
    return p;
}

// Curve parameters count on-curve points from zero, so a path with four of them ends at parameter
// 3. An empty path gives 0 instead of wrapping below zero.
unsigned lastParameter(const GR_BezierPath2d& p)
{
    const unsigned n = p.GetNumPointsOnCurve();
    return n ? n - 1 : 0;
}

// An access names the end of the stroke the walk is heading for: towards the tail the parameter
// rises, towards the head it falls.
bool isForward(const GR_StrokeAccess& a) { return a.GetExtremity() == GR_StrokeAccess::Tail; }

// The outline as a polyline, every segment handed out with both its ends.
std::vector<GR_Point2d> flatten(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> out;
    if (path.GetNumPointsOnCurve() < 2)
        return out;
    GR_BezierPathDiscretizer d(0.2);
    d.Init(path);
    GR_Point2d p;
    while (d.GetNextPoint(p))
        out.push_back(p);
    return out;
}

struct IntersectionLessFn {
    bool operator()(const GR_Segment2d::Intersection& a, const GR_Segment2d::Intersection& b) const
    {
        return a.IsLess(b);
    }
};
struct IntersectionGreaterFn {
    bool operator()(const GR_Segment2d::Intersection& a, const GR_Segment2d::Intersection& b) const
    {
        return a.IsGreater(b);
    }
};

} // namespace

// ---------------------------------------------------------------------------

bool GR_Paint::StrokeIntersectionLess::operator()(const Crossing& a, const Crossing& b) const
{
    if (a.first.IsLess(b.first))
        return true;
    if (b.first.IsLess(a.first))
        return false;
    // Strokes hit at the same place are ordered by serial, so both stay in the set and their order
    // does not depend on addresses. A missing stroke counts as serial 0.
    const GR_VectorStroke* sa = a.second.GetStroke();
    const GR_VectorStroke* sb = b.second.GetStroke();
    const uint64_t ka = sa ? sa->GetSerial() : 0, kb = sb ? sb->GetSerial() : 0;
    return ka < kb;
}

GR_Paint::GR_Paint(GR_DrawingAccess& access, bool useLineThickness, double gapDistance, double minGapArea)
    : m_access(access), m_useLineThickness(useLineThickness), m_gapDistance(gapDistance), m_minGapArea(minGapArea)
{
}

// With a target layer set, strokes of layers at a lower node position do not bound the region.
// Without one, or when it is not in the stack, nothing is ignored.
bool GR_Paint::IsIgnored(const GR_VectorStroke* stroke) const
{
    if (!m_layer || !m_layer->GetLayerNode())
        return false;
    const GR_Layer* l = stroke->GetLayer();
    if (!l || !l->GetLayerNode())
        return true;
    if (l == m_layer)
        return false;
    return UT_NodePosition(m_layer->GetLayerNode()) > UT_NodePosition(l->GetLayerNode());
}

// Strokes sharing one geometry count as a single line as thick as the thickest of them:
// thicknesses 2 and 5 give 5, not 7.
double GR_Paint::GetGroupThickness(const GR_VectorStroke* stroke) const
{
    double t = 0.0;
    for (auto it = stroke->GetSharingStrokesBegin(); it != stroke->GetSharingStrokesEnd(); ++it) {
        const GR_VectorStroke* s = *it;
        if (IsIgnored(s) || s->GetLineStyle().GetLineType() != GR_LineStyle::ThickLine)
            continue;
        t = std::max(t, double(s->GetLineStyle().GetThickness()));
    }
    return t;
}

// Takes the first candidate out together with the strokes sharing its geometry, so a caller's loop
// shrinks on each pass and tests each geometry once. The set must not be empty. The representative
// stays null when every member is ignored, which callers have to check.
GR_Paint::Group GR_Paint::takeGroup(GR_VectorStroke::StrokeSet& candidates, const GR_Layer* layer) const
{
    Group g;
    GR_VectorStroke* first = *candidates.begin();
    GR_VectorStroke::StrokeSet members;
    first->GetSharingStrokes(members);
    members.insert(first);
    for (GR_VectorStroke* s : members) {
        candidates.erase(s);
        if (layer && s->GetLayer() == layer)
            g.sameLayer = true;
        if (IsIgnored(s))
            continue;
        if (!g.representative)
            g.representative = s;
        if (s->GetLineStyle().GetLineType() == GR_LineStyle::ThickLine)
            g.thickness = std::max(g.thickness, double(s->GetLineStyle().GetThickness()));
    }
    return g;
}

// Compares addresses and never reads through the pointer, so it can be asked about a layer that a
// batch may already have removed.
bool GR_Paint::isLayerAlive(const GR_Layer* layer) const
{
    const GR_VectorDrawingObj* d = m_access.GetCurrentDrawing();
    if (!d || !layer)
        return false;
    for (const GR_LayerNode* n = d->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer() == layer)
            return true;
    return false;
}

// ---------------------------------------------------------------------------

GR_Contour* GR_Paint::Paint(GR_Point2d point, GR_Layer* layer)
{
    point.Round(1.0 / 2048.0);
    m_point = point;
    m_layer = layer;
    // The largest thickness widens every gap search below, so it has to be known before the walk
    // starts.
    m_maxLineThickness = GetMaxLineThickness();
    GR_Contour* result = Paint();
    // Runs whatever the search returned, so temporary gap strokes do not outlive the call even
    // when nothing was painted.
    DeleteAllGapLayers();
    return result;
}

GR_Contour* GR_Paint::Paint()
{
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing)
        return nullptr;
    // Flags left by an earlier search would make strokes invisible to this one.
    UnmarkAllStrokes();
    const GR_Box2d dbox = drawing->GetBox();
    const double w = dbox.IsEmpty() ? 0.0 : dbox.GetWidth();
    // One unit longer than the drawing is wide, so from a point within the box the ray passes the
    // right edge. With a box from 0 to 100 and a point at 30 it ends at 131.
    const GR_BezierPath2d shot = twoPointPath(m_point, GR_Point2d(m_point.x + w + 1.0, m_point.y));

    std::vector<PaintOutline> outlines;
    // The answer is the index of the outline that encloses the point, -1 when the ray found none,
    // or -2 when a walk failed. Either negative value means there is no region to paint.
    const int a = ShootRay(shot, outlines);
    if (a < 0)
        return nullptr;

    GR_Box2d B = outlines[size_t(a)].path.GetBox();
    B.Enlarge(2.0);
    m_access.LoadMatrix();
    GR_VectorStroke::StrokeSet candidates;
    if (const GR_GeometricHashTable* index = m_access.GetStrokeIndex())
        index->RangeQuery(B, candidates);

    // Strokes reaching outside the region's box cannot be islands inside it.
    for (GR_VectorStroke* s : candidates)
        if (!s->HasFlag(kVisited) && !s->HasFlag(kGapMark) && !B.IsContaining(s->GetInnerBox()))
            SetVisitedComponent(s);

    for (GR_VectorStroke* s : candidates) {
        if (s->HasFlag(kVisited) || s->HasFlag(kGapMark))
            continue;
        // A stroke that is still unvisited and inside the region may belong to an island. The ray
        // aimed at it adds the island's outline and marks its strokes, so the loop does not start
        // on them again.
        if (IsInsidePaintRegion(s, outlines)) {
            GR_BezierPath2d l;
            GetManhatanBezierPath(m_point, s, B, l);
            if (ShootRay(l, outlines) == -2)
                return nullptr;
        } else {
            SetVisitedComponent(s);
        }
    }
    return CreatePaintContour(outlines);
}

// Handles the hits in order along the shot. Outlines already found narrow the region, so strokes
// behind an outer boundary or inside a hole are marked as visited without being walked.
int GR_Paint::ShootRay(const GR_BezierPath2d& shot, std::vector<PaintOutline>& outlines)
{
    CrossingSet hits;
    FindIntersections(shot, hits, true);
    int result = -1;
    for (const Crossing& h : hits) {
        GR_VectorStroke* s = h.second.GetStroke();
        if (s->HasFlag(kVisited))
            continue;
        if (!IsInsidePaintRegion(s, outlines)) {
            SetVisitedComponent(s);
            continue;
        }
        PaintOutline O;
        O.start = h;
        const double t = h.first.first.ratio;
        // When the ray reaches its stroke across a gap, it is cut at the jump and continued
        // straight to the landing point. The gap test then sees the whole route from the point to
        // the boundary.
        if (h.first.gapLengthSq > 0.0) {
            O.ray = shot;
            O.ray.TruncateFrom(ceilGrid(t));
            O.ray.SetToPoint(h.first.first.point);
            O.ray.Append(h.first.second.point, true);
            const unsigned n = O.ray.GetNumPointsOnCurve();
            m_pathRanges[&O.ray].push_back(Range(0.0, n ? double(n - 1) : 0.0));
        } else {
            O.ray = shot;
            m_pathRanges[&O.ray].push_back(Range(0.0, ceilGrid(t)));
        }
        const bool ok = FollowContour(O, true);
        // The range is filed under the address of O.ray, so it must go before O is moved into the
        // vector or destroyed.
        m_pathRanges.erase(&O.ray);
        if (!ok) {
            result = -2;
            break;
        }
        for (GR_VectorStroke* st : O.strokes)
            SetVisitedComponent(st);
        // An outline that does not contain the point is a hole and leaves the result alone. If
        // several enclose it, the last one found is reported.
        if (!O.isHole)
            result = int(outlines.size());
        outlines.push_back(std::move(O));
    }
    return result;
}

void GR_Paint::FindIntersections(const GR_BezierPath2d& path, CrossingSet& out, bool allowGaps) const
{
    // The query margin must cover the widest gap accepted below. With a gap distance of 3 and a
    // largest thickness of 4 it is 11, while a stroke of thickness 1 is then tested with 3 + 1 + 4
    // = 8.
    const double margin = allowGaps ? m_gapDistance + (m_useLineThickness ? 2.0 * m_maxLineThickness : 0.0) : 0.0;
    m_access.LoadMatrix();
    const GR_GeometricHashTable* index = m_access.GetStrokeIndex();
    if (!index)
        return;
    GR_VectorStroke::StrokeSet candidates;
    index->RangeQuery(path, margin, candidates);
    Intersection reference;
    reference.first.ratio = 0.0;
    const GR_Bezier2d::GapTest acceptAll;
    const unsigned n = path.GetNumPointsOnCurve();
    while (!candidates.empty()) {
        const Group g = takeGroup(candidates, nullptr);
        GR_VectorStroke* rep = g.representative;
        if (!rep || rep->HasFlag(kVisited))
            continue;
        const double gap = (allowGaps && !rep->HasFlag(kGapMark))
                               ? m_gapDistance + (m_useLineThickness ? g.thickness + m_maxLineThickness : 0.0)
                               : 0.0;
        Crossing best;
        // The path's last parameter is n - 1, so starting from n lets a hit at the very end still
        // count as nearer. For a two-point path that is 2 against a last parameter of 1.
        best.first.first.ratio = n ? double(n) : 1.0;
        const bool found = gap != 0.0 ? path.GetMinGap(rep->GetPath(), reference, gap, acceptAll, best.first)
                                      : path.GetMinIntersection(rep->GetPath(), reference, best.first);
        if (!found)
            continue;
        if (best.first.gapLengthSq > 0.0) {
            // The straight step of the gap lands on the first stroke it crosses.
            const GR_BezierPath2d G = twoPointPath(best.first.first.point, best.first.second.point);
            CrossingSet sub;
            // Gaps are switched off for this inner search, so the recursion stops after one level.
            // If the step crosses nothing usable, the hit is dropped.
            FindIntersections(G, sub, false);
            if (sub.empty())
                continue;
            best.first.second = sub.begin()->first.second;
            best.second = sub.begin()->second;
            out.insert(best);
        } else {
            // The stored extremity is the direction in which a walk starting from this crossing
            // will follow the stroke.
            best.second = GR_StrokeAccess(rep, best.first.IsLessFrom() ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail);
            out.insert(best);
        }
    }
}

// Walks from O.start, leaving each stroke at the nearest exit in the walking direction, until an
// exit is taken a second time. On success it fills the crossings, path, strokes, lengths and
// isHole. It gives up when a crossing has no stroke, when too many gap strokes turn up, or after
// kMaxIterations rounds.
bool GR_Paint::FollowContour(PaintOutline& O, bool allowGaps)
{
    Crossing cur = O.start;
    // In a crossing the first side lies on the stroke being left and the second on the stroke
    // being entered. After the swap, cur.first.first is the place where the walk entered the
    // current stroke.
    cur.first.Swap();
    bool allowNow = allowGaps;
    bool gapStrokeSeen = false;
    int gapCount = 0;
    int iterations = 0;
    // Exits are kept per direction because a walk can pass along both sides of one stroke, and the
    // return trip must not be taken for a closed loop.
    std::map<GR_VectorStroke*, std::set<Intersection, IntersectionLessFn>, GR_VectorStroke::SerialLess> forwardExits;
    std::map<GR_VectorStroke*, std::set<Intersection, IntersectionGreaterFn>, GR_VectorStroke::SerialLess> backwardExits;
    bool closed = false;
    const GR_VectorStroke* startStroke = O.start.second.GetStroke();

    while (!closed) {
        GR_VectorStroke* S = cur.second.GetStroke();
        if (!S)
            return false;
        const bool forward = isForward(cur.second);
        const double curT = GetGroupThickness(S);
        const double margin = (allowNow && !S->HasFlag(kGapMark))
                                  ? m_gapDistance + (m_useLineThickness ? curT + m_maxLineThickness : 0.0)
                                  : 0.0;
        m_access.LoadMatrix();
        GR_VectorStroke::StrokeSet candidates;
        if (const GR_GeometricHashTable* index = m_access.GetStrokeIndex())
            index->RangeQuery(S->GetPath(), margin, candidates);

        // The default: the joint at the end of S towards which the walk goes.
        Crossing best;
        {
            // The right turn names a stroke by its end at this joint, so flipping the extremity
            // gives the far end to walk to. At a loose end there is no turn, and the flip sends
            // the walk back along S itself.
            GR_StrokeAccess r = cur.second.GetRightTurn();
            if (r.IsNull())
                r = cur.second;
            GR_StrokeAccess next(r.GetStroke(), 1 - r.GetExtremity());
            for (auto it = next.GetStroke()->GetSharingStrokesBegin(); it != next.GetStroke()->GetSharingStrokesEnd();
                 ++it)
                if (!IsIgnored(*it)) {
                    next = GR_StrokeAccess(*it, next.GetExtremity());
                    break;
                }
            best.second = next;
            const GR_Point2d p = cur.second.GetJointPosition();
            // The joint is written up as an ordinary crossing with no gap, so candidates can be
            // compared with it. The side on which a curve has ended gets a zero direction, since
            // nothing continues there.
            Intersection& I = best.first;
            I.first.point = p;
            I.second.point = p;
            I.gapLengthSq = 0.0;
            if (forward) {
                I.first.ratio = lastParameter(S->GetPath());
                I.first.backward = S->GetTangent(1);
                I.first.forward = GR_Vector2d(0.0, 0.0);
            } else {
                I.first.ratio = 0.0;
                I.first.backward = GR_Vector2d(0.0, 0.0);
                I.first.forward = S->GetTangent(0);
            }
            const GR_VectorStroke* ns = next.GetStroke();
            if (isForward(next)) {
                I.second.ratio = 0.0;
                I.second.backward = GR_Vector2d(0.0, 0.0);
                I.second.forward = ns->GetTangent(0);
            } else {
                I.second.ratio = lastParameter(ns->GetPath());
                I.second.backward = ns->GetTangent(1);
                I.second.forward = GR_Vector2d(0.0, 0.0);
            }
        }

        while (!candidates.empty()) {
            const Group g = takeGroup(candidates, S->GetLayer());
            GR_VectorStroke* rep = g.representative;
            if (!rep || rep->HasFlag(kVisited))
                continue;
            // Gap strokes take part in real crossings only. Allowing a gap to or from one would
            // let bridges be built on bridges.
            const double total = (allowNow && !S->HasFlag(kGapMark) && !rep->HasFlag(kGapMark))
                                     ? m_gapDistance + (m_useLineThickness ? g.thickness + curT : 0.0)
                                     : 0.0;
            // Strokes of S's own layer meet it only at joints, unless a gap may be taken.
            if (!g.sameLayer || total != 0.0)
                GetMinIntersection(O, cur, rep, total, best);
        }

        // A gap becomes a real stroke, and the same stroke S is then searched again with gaps off.
        // That second pass meets the new stroke as a normal crossing, after which gaps are allowed
        // again.
        if (best.first.gapLengthSq > 0.0) {
            CreateGapLayer(best.first);
            allowNow = false;
        } else {
            if (!allowGaps) {
                // The first gap stroke met besides the starting one is free, and later meetings
                // count against the limit. A limit of 0 therefore fails on the second meeting, a
                // limit of 20 on the twenty-second.
                GR_VectorStroke* gs = best.second.GetStroke();
                if (gs->HasFlag(kGapMark) && gs != startStroke) {
                    if (gapStrokeSeen) {
                        ++gapCount;
                        if (gapCount > m_gapStrokeLimit)
                            return false;
                    }
                    gapStrokeSeen = true;
                }
            }
            // Stored before the repeat is tested, so a closed walk ends with the exit that
            // occurred twice. TrimStrokeIntersections relies on that.
            O.crossings.push_back(best);
            const bool inserted = forward ? forwardExits[S].insert(best.first).second
                                          : backwardExits[S].insert(best.first).second;
            if (!inserted) {
                closed = true;
                break;
            }
            // Records the stretch just walked, widened outward to the grid. Going forward from 0.3
            // to 0.7 stores 307/1024 to 717/1024; going backward the larger value is stored first,
            // and the gap test reads the direction from that order.
            const double e = cur.first.first.ratio, x = best.first.first.ratio;
            m_pathRanges[&S->GetPath()].push_back(forward ? Range(floorGrid(e), ceilGrid(x))
                                                          : Range(ceilGrid(e), floorGrid(x)));
            cur = best;
            cur.first.Swap();
            allowNow = allowGaps;
        }
        if (++iterations >= kMaxIterations)
            return false;
    }
    // The lead-in has to be trimmed before the outline is built, and the pockets are judged from
    // the finished outline. Only walks that allow gaps filter them, and the filter itself walks
    // without gaps, so the two do not recurse endlessly.
    TrimStrokeIntersections(O);
    ComputeBezierOutline(O);
    if (allowGaps)
        FilterGaps(O);
    return true;
}

// Walking backward, the parameter falls, so the nearest exit is the one with the largest
// parameter. The current best is the bound handed to the search, and it is replaced only when the
// candidate beats it.
bool GR_Paint::GetMinIntersection(PaintOutline& O, const Crossing& cur, GR_VectorStroke* candidate, double gap,
                                  Crossing& best) const
{
    const GR_BezierPath2d& P = cur.second.GetStroke()->GetPath();
    const GR_BezierPath2d& Q = candidate->GetPath();
    const bool forward = isForward(cur.second);
    Intersection found = best.first;
    bool ok;
    if (gap != 0.0) {
        const PaintGapTest test(*this, m_pathRanges, &O.ray, &P, &Q);
        ok = forward ? P.GetMinGap(Q, cur.first, gap, test, found) : P.GetMaxGap(Q, cur.first, gap, test, found);
    } else {
        ok = forward ? P.GetMinIntersection(Q, cur.first, found) : P.GetMaxIntersection(Q, cur.first, found);
    }
    if (!ok)
        return false;
    best.first = found;
    const bool head = forward ? found.IsLessFrom() : found.IsGreaterFrom();
    best.second = GR_StrokeAccess(candidate, head ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail);
    return true;
}

// The bridge gets a thin line and a layer of its own. Its strokes are flagged so that later
// searches neither start nor end a gap on them, and the layer is remembered for
// DeleteAllGapLayers.
void GR_Paint::CreateGapLayer(Intersection& I)
{
    auto* data = new GR_StrokeData;
    data->GetPath() = twoPointPath(I.first.point, I.second.point);
    data->SetLineStyle(thinLine());
    std::vector<GR_StrokeData*> v{data};
    GR_Layer* layer = m_access.CreateLayerAbove(v, GR_Layer::GapClosing, nullptr);
    if (!layer)
        return;
    for (GR_VectorStroke* s : layer->GetStrokes())
        s->SetFlag(kGapMark);
    m_gapLayers.insert(layer);
}

void GR_Paint::DeleteAllGapLayers()
{
    if (m_gapLayers.empty())
        return;
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // A batch may have removed a gap layer in the meantime, so each one is looked for in the stack
    // before its strokes are read.
    for (GR_Layer* layer : m_gapLayers)
        if (isLayerAlive(layer))
            for (GR_VectorStroke* s : layer->GetStrokes())
                m_access.Erase(s);
    m_access.EndOperations(true);
    m_gapLayers.clear();
}

// Removes the lead-in before the closed loop. With exits a, b, c, b the last one repeats, so a and
// the first b are popped and c, b remain, each corner of the loop once.
void GR_Paint::TrimStrokeIntersections(PaintOutline& O) const
{
    const size_t n = O.crossings.size();
    if (n == 0)
        return;
    const Intersection L = O.crossings[n - 1].first;
    const GR_StrokeAccess A = n >= 2 ? O.crossings[n - 2].second : O.start.second;
    const bool toTail = isForward(A);
    Crossing prev = O.start;
    for (size_t k = 0; k < n && !O.crossings.empty(); ++k) {
        const Crossing e = O.crossings.front();
        O.crossings.pop_front();
        const bool equal = toTail ? (!e.first.IsLess(L) && !L.IsLess(e.first))
                                  : (!e.first.IsGreater(L) && !L.IsGreater(e.first));
        // The same exit has to be taken from the same stroke in the same direction; a match of
        // position alone could be another stroke passing there.
        if (prev.second == A && equal)
            break;
        prev = e;
    }
}

// Builds the outline from one piece of stroke between each pair of neighbouring crossings,
// wrapping from the last to the first. The lengths keep the order of the crossings, which
// IsOutlineUseful depends on when it pairs them.
void GR_Paint::ComputeBezierOutline(PaintOutline& O) const
{
    O.path.Clear();
    O.strokes.clear();
    O.lengths.clear();
    const size_t n = O.crossings.size();
    for (size_t i = 0; i < n; ++i) {
        Crossing a = O.crossings[i];
        a.first.Swap();
        const Crossing& b = O.crossings[(i + 1) % n];
        GR_VectorStroke* s = a.second.GetStroke();
        GR_BezierPath2d piece = s->GetPath();
        if (isForward(a.second)) {
            piece.Truncate(a.first.first.ratio, b.first.first.ratio);
            piece.SetFromPoint(a.first.first.point);
            // The piece ends at the crossing's point on the next stroke, which is exactly where
            // the next piece starts, so the path closes without small jumps.
            piece.SetToPoint(b.first.second.point);
            piece.Round(kGrid);
            O.path.Append(piece);
        } else {
            // Walking backward, the exit has the smaller parameter, so the piece is cut in
            // ascending order and appended in reverse.
            piece.Truncate(b.first.first.ratio, a.first.first.ratio);
            piece.SetFromPoint(b.first.second.point);
            piece.SetToPoint(a.first.first.point);
            piece.Round(kGrid);
            O.path.AppendReverse(piece);
        }
        O.lengths.push_back(piece.GetPolygonLength());
        O.strokes.insert(s);
    }
    // An outline that does not wind round the painted point belongs to an island and bounds the
    // region from inside.
    O.isHole = !O.path.IsContaining(m_point, GR_Constants::NonZero);
}

// Tests the head of the stroke alone. It must lie inside each enclosing outline and outside each
// hole; with no outlines yet, any stroke passes.
bool GR_Paint::IsInsidePaintRegion(GR_VectorStroke* s, const std::vector<PaintOutline>& outlines) const
{
    const GR_Point2d p = s->Head();
    for (const PaintOutline& o : outlines)
        if (o.path.IsContaining(p, GR_Constants::NonZero) != !o.isHole)
            return false;
    return true;
}

// Builds a route of axis-parallel steps from p that crosses the stroke's line at its head end and
// runs on to the edge of B, so the ray is sure to be aimed at that stroke.
void GR_Paint::GetManhatanBezierPath(GR_Point2d p, const GR_VectorStroke* s, const GR_Box2d& B,
                                     GR_BezierPath2d& out) const
{
    out.Clear();
    out.Append(p, true);
    const GR_Point2d H = s->Head();
    const GR_Vector2d T = s->GetTangent(0);
    GR_Segment2d seg(H, H + T);
    // A point on the line itself has no side, so the route first steps off it along the normal.
    int side = seg.GetSide(p);
    if (side == 0) {
        p = p + seg.GetNormal();
        out.Append(p, true);
        side = seg.GetSide(p);
    }
    // Turning the segment round puts p on side -1 in both cases, so one test below is enough.
    if (side == 1)
        seg = GR_Segment2d(H + T, H);
    const GR_Point2d F = seg.GetFrom();
    GR_Point2d C(p.x, F.y);
    GR_Point2d E;
    // The corner must be on p's own side, otherwise the route would not cross the line on its last
    // leg. For p at (0,0) and a horizontal line at height 4, the corner (0,4) lies on the line, so
    // the route goes sideways first and crosses vertically.
    if (seg.GetSide(C) == -1) {
        out.Append(C, true);
        E = GR_Point2d(F.x > p.x ? B.GetMax().x : B.GetMin().x, F.y);
    } else {
        C = GR_Point2d(F.x, p.y);
        out.Append(C, true);
        E = GR_Point2d(F.x, F.y > p.y ? B.GetMax().y : B.GetMin().y);
    }
    out.Append(E, true);
}

// Marks s, the strokes met while turning about its two ends, and those sharing geometry with any
// of them. The strokes are collected first and flagged afterwards, because the collecting loop
// tests the same flag.
void GR_Paint::SetVisitedComponent(GR_VectorStroke* s) const
{
    if (s->HasFlag(kVisited))
        return;
    GR_VectorStroke::StrokeSet T{s};
    for (int ext = 0; ext < 2; ++ext) {
        const GR_StrokeAccess start(s, ext);
        size_t guard = 0;
        // The turn ends at a loose end or on coming back to the start; the guard bounds it if the
        // links do neither.
        for (GR_StrokeAccess a = start.GetRightTurn(); !a.IsNull() && a != start && guard < (size_t(1) << 30);
             a = a.GetRightTurn(), ++guard)
            if (!a.GetStroke()->HasFlag(kVisited))
                T.insert(a.GetStroke());
    }
    for (GR_VectorStroke* t : T)
        for (auto it = t->GetSharingStrokesBegin(); it != t->GetSharingStrokesEnd(); ++it)
            (*it)->SetFlag(kVisited);
}

void GR_Paint::UnmarkAllStrokes() const
{
    GR_VectorDrawingObj* d = m_access.GetCurrentDrawing();
    if (!d)
        return;
    for (GR_LayerNode* n = d->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            s->ClearFlag(uint16_t(kVisited | kGapMark));
}

// Takes in strokes of ignored layers too, so the result is an upper bound for any group's
// thickness.
double GR_Paint::GetMaxLineThickness() const
{
    double t = 0.0;
    const GR_VectorDrawingObj* d = m_access.GetCurrentDrawing();
    if (!d)
        return t;
    for (const GR_LayerNode* n = d->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            if (s->GetLineStyle().GetLineType() == GR_LineStyle::ThickLine && s->GetLineStyle().GetThickness() > t)
                t = s->GetLineStyle().GetThickness();
    return t;
}

// Works in separate batches: copy the outline strokes into a new layer, look up the face around
// the point, then reduce the layer to that face. The lookup has to wait for the first batch to
// end.
GR_Contour* GR_Paint::CreatePaintContour(std::vector<PaintOutline>& outlines)
{
    if (outlines.empty())
        return nullptr;
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* L = m_layer ? m_access.CreateLayerAbove(GR_Layer::PaintContours, nullptr)
                          : m_access.CreateLayerUnder(GR_Layer::PaintContours, nullptr);
    if (!L) {
        m_access.EndOperations(true);
        return nullptr;
    }
    for (const PaintOutline& o : outlines)
        for (GR_VectorStroke* s : o.strokes) {
            GR_VectorStroke* c = m_access.Copy(s, L);
            if (!c)
                continue;
            // The copies bring the fills of their source layers with them, so both sides are
            // cleared before the new face is coloured.
            UT_SharedPtr<GR_Color> none;
            m_access.SetColor(c, none, GR_VectorStroke::Left);
            m_access.SetColor(c, none, GR_VectorStroke::Right);
            const int type = c->GetLineStyle().GetLineType();
            // A stroke keeps its look only if it comes from the target layer and has a drawn line.
            // Borrowed strokes become thin here, and the second batch turns thin lines into
            // NoLine, so they bound the fill without showing.
            if (!m_layer || s->GetLayer() != m_layer || type == GR_LineStyle::NoLine ||
                type == GR_LineStyle::CuttingLine)
                m_access.SetLineStyle(c, thinLine());
        }
    m_access.EndOperations(true);

    // The batch may have removed the new layer, so it is looked for in the stack before it is
    // read.
    GR_Contour* contour = isLayerAlive(L) ? L->FindContainingContour(m_point) : nullptr;
    if (!contour) {
        // Nothing to paint: the layer and its copies go again, so the drawing
        // is left exactly as it was.
        if (isLayerAlive(L)) {
            m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            for (GR_VectorStroke* s : L->GetStrokes())
                m_access.Erase(s);
            m_access.EndOperations(true);
            if (isLayerAlive(L))
                m_access.LowLevelEraseNode(L->GetLayerNode());
        }
        return nullptr;
    }

    // Strokes that bound neither the contour nor its children, such as loose ends, are surplus and
    // are erased below.
    GR_VectorStroke::StrokeSet keep;
    contour->GetContourAndChildrenStrokes(keep);
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    UT_SharedPtr<GR_Color> placeholder = GR_Color::CreateWith(UT_Id(-1));
    m_access.SetContourAndChildrenColor(contour, placeholder);
    const GR_LineStyle invisible(GR_LineStyle::NoLine, UT_Id(0), 1.0f, true);
    for (GR_VectorStroke* s : L->GetStrokes()) {
        if (!keep.count(s))
            m_access.Erase(s);
        else if (s->GetLineStyle().GetLineType() == GR_LineStyle::ThinLine)
            m_access.SetLineStyle(s, invisible);
    }
    m_access.EndOperations(true);

    if (m_layer) {
        // Once the layer has been moved into the target, the contour is looked up there by the
        // point; the pointer used above refers to a face from before the edits.
        m_access.Move(L, m_layer);
        return m_layer->FindContainingContour(m_point);
    }
    return L->FindContainingContour(m_point);
}

// ---------------------------------------------------------------------------
// Gap closing

GR_Paint::PaintGapTest::PaintGapTest(const GR_Paint& paint, const PathRanges& ranges, const GR_BezierPath2d* ray,
                                     const GR_BezierPath2d* current, const GR_BezierPath2d* candidate)
    : m_paint(&paint), m_ranges(&ranges), m_ray(ray), m_current(current), m_candidate(candidate)
{
}

// Lists the crossings of g and p in ascending parameter on p, with those at the same parameter
// reduced to one. The result stays in m_kept until the next call, so a caller needing two results
// has to copy the first.
int GR_Paint::PaintGapTest::GetIntersections(const GR_BezierPath2d& g, const GR_BezierPath2d& p) const
{
    m_found.clear();
    m_kept.clear();
    g.GetIntersections(p, true, m_found);
    std::map<double, Intersection> byParameter;
    for (const Intersection& x : m_found)
        byParameter[x.second.ratio] = x;
    for (auto& [t, x] : byParameter) {
        Intersection k = x;
        const GR_Vector2d& b = k.second.backward;
        const GR_Vector2d& f = k.second.forward;
        // Where the directions before and after the crossing are not exactly opposite, the
        // position is evaluated again from p with rounding.
        if (!(b.x == -f.x && b.y == -f.y))
            p.EvaluateAndRound(t, k.second);
        m_kept.push_back(k);
    }
    return int(m_kept.size());
}

// Asks whether a crossing falls on a walked stretch and leaves it on the given side. A range from
// 0.2 to 0.8 was walked forward and one from 0.8 to 0.2 backward, so a hit at 0.5 lies in both but
// is compared with opposite directions. A path not walked gives false.
bool GR_Paint::PaintGapTest::rangeTest(const GR_BezierPath2d* p, const Intersection& x, int forwardDir,
                                       int backwardDir) const
{
    auto it = m_ranges->find(p);
    if (it == m_ranges->end())
        return false;
    const double a = x.second.ratio;
    const int dir = x.GetNextNonAlignedDirection(Intersection::FirstBackward);
    for (const Range& r : it->second) {
        const double lo = r.first, hi = r.second;
        if (lo <= a && a <= hi && dir == forwardDir)
            return true;
        if (hi <= a && a <= lo && dir == backwardDir)
            return true;
    }
    return false;
}

bool GR_Paint::PaintGapTest::RangeTest(const GR_BezierPath2d* p, const Intersection& x) const
{
    return rangeTest(p, x, Intersection::SecondForward, Intersection::SecondBackward);
}

bool GR_Paint::PaintGapTest::InverseRangeTest(const GR_BezierPath2d* p, const Intersection& x) const
{
    return rangeTest(p, x, Intersection::SecondBackward, Intersection::SecondForward);
}

// Accepts a gap only if its straight step does not wrongly cross what has been walked so far. It
// may also shorten the gap, moving its landing point to the first walked path in the way.
bool GR_Paint::PaintGapTest::IsValid(Intersection& I) const
{
    if (!(I.gapLengthSq > 0.0))
        return true;
    const GR_BezierPath2d G = twoPointPath(I.first.point, I.second.point);
    const int c = GetIntersections(G, *m_current);
    const bool self = m_candidate == m_current;
    // The step has to touch the current path just where it leaves it, or at both ends when the
    // path closes a gap onto itself.
    if (c != (self ? 2 : 1))
        return false;
    Intersection start, end;
    if (self) {
        const Intersection& x0 = m_kept[0];
        const Intersection& x1 = m_kept[1];
        // Kept in ascending parameter on the current path: on a tie along G the
        // later one starts.
        if (x0.first.ratio < x1.first.ratio) {
            start = x0;
            end = x1;
        } else {
            start = x1;
            end = x0;
        }
    } else {
        // Copied out at once, because the next GetIntersections call overwrites m_kept.
        start = m_kept[0];
        if (GetIntersections(G, *m_candidate) != 1)
            return false;
        end = m_kept[0];
    }

    // Holds the paths met at the nearest end found so far. A strictly nearer crossing empties the
    // map, while a tie is added beside the others.
    m_firstCrossings.clear();
    m_firstCrossings[m_candidate] = end;
    for (const auto& [P, ranges] : *m_ranges) {
        (void)ranges;
        if (P == m_current || P == m_candidate || P == m_ray)
            continue;
        Intersection X;
        // The step has two points and parameters from 0 to 1, so 2 lies beyond any crossing on it.
        X.first.ratio = 2.0;
        if (G.GetMinIntersection(*P, start, X) && !end.IsLess(X)) {
            if (X.IsLess(end)) {
                m_firstCrossings.clear();
                end = X;
            }
            m_firstCrossings[P] = X;
        }
    }

    const int b = m_ray ? GetIntersections(G, *m_ray) : 0;
    if (b > 2)
        return false;
    // Counts crossings of the ray before the end, plus one for one side and minus one for the
    // other. Only a balance of 0 or -1 can still be a valid gap.
    int count = 0;
    const std::vector<Intersection> rayCrossings = m_kept;
    for (const Intersection& C : rayCrossings) {
        if (C.first.ratio < end.first.ratio) {
            if (RangeTest(m_ray, C))
                ++count;
            if (InverseRangeTest(m_ray, C))
                --count;
        } else if (C.first.ratio == end.first.ratio && C.IsLess(end)) {
            m_firstCrossings.clear();
            end = C;
            m_firstCrossings[m_ray] = C;
        }
    }
    if (count != 0 && count != -1)
        return false;
    // Each walked path met at the end adds one if it is met from the walked side. Starting from -1
    // one such hit gives 0 and passes; starting from 0 it gives 1 and the gap is refused.
    for (const auto& [P, X] : m_firstCrossings)
        if (RangeTest(P, X) && ++count > 0)
            return false;

    I.second = end.second;
    const GR_Vector2d f = I.second.forward;
    const GR_Vector2d bk = I.second.backward;
    // Where the curve runs straight through the landing point, rounding goes across the curve, in
    // a sense chosen by the side the gap comes from.
    if (bk.x == -f.x && bk.y == -f.y) {
        const GR_Segment2d line(I.second.point, f);
        const GR_Vector2d dir = line.GetSide(I.first.point) == -1 ? GR_Vector2d(-f.y, f.x) : GR_Vector2d(f.y, -f.x);
        I.second.point.Round(dir, kGrid);
    }
    I.gap = I.second.point - I.first.point;
    return true;
}

void GR_Paint::FilterGaps(PaintOutline& O)
{
    if (!m_useLineThickness && !(m_gapDistance > 0.0))
        return;
    O.strokes.clear();
    const size_t n = O.crossings.size();
    size_t i = 0;
    while (i < n) {
        const Crossing e = O.crossings[i];
        GR_VectorStroke* S = e.second.GetStroke();
        ++i;
        if (!S->HasFlag(kGapMark)) {
            O.strokes.insert(S);
            continue;
        }
        // The pocket behind the gap stroke, walked back along it.
        PaintOutline P;
        // The pocket walk starts where the outline left the gap stroke and runs back along it, so
        // it follows the other side.
        P.start.first = O.crossings[i % n].first;
        P.start.first.Swap();
        P.start.second = GR_StrokeAccess(S, 1 - e.second.GetExtremity());
        if (!FollowContour(P, false)) {
            PaintOutline P2;
            // A failed walk leaves crossings behind in P, so the second attempt starts from a
            // fresh outline with the same start.
            P2.start = P.start;
            if (!FollowContourAfterInsertingStroke(P2)) {
                O.strokes.insert(S);
                continue;
            }
            P = std::move(P2);
        }
        const double d = e.first.first.point.GetDistance(P.start.first.first.point);
        double area = 0.0;
        // A useful pocket normally keeps its gap stroke. The exception is a narrow entrance that a
        // shorter bridge further in can cut off, in which case only the strokes of that entrance
        // join the region.
        if (IsOutlineUseful(P, d, area)) {
            PaintOutline P2;
            P2.start = P.start;
            if (!FollowContourAfterInsertingStroke(P2)) {
                O.strokes.insert(S);
                continue;
            }
            P = std::move(P2);
        }
        for (GR_VectorStroke* st : P.strokes)
            if (st != S && !st->HasFlag(kGapMark))
                O.strokes.insert(st);
    }
}

// Judges whether a pocket is large enough to be a region of its own, by its area, its spread and
// the area its lines cover.
bool GR_Paint::IsOutlineUseful(PaintOutline& O, double gapLength, double& area) const
{
    // With a gap distance of 3, a gap length of 4 and no extra minimum, the threshold is 18 + 16 =
    // 34.
    const double minArea = 2.0 * m_gapDistance * m_gapDistance + gapLength * gapLength + m_minGapArea;
    const std::vector<GR_Point2d> pts = flatten(O.path);
    GR_BezierPath2d Q;
    for (const GR_Point2d& p : pts)
        Q.Append(p, true);
    area = -Q.GetPolygonArea();
    // A negative area means the walk ran in the opposite sense, so it did not go round a small
    // pocket and the size tests do not apply.
    if (area < 0.0)
        return true;
    if (area < minArea)
        return false;
    const double m = double(pts.size());
    if (m > 0.0) {
        double mx = 0, my = 0, mxx = 0, myy = 0, mxy = 0;
        for (const GR_Point2d& p : pts) {
            mx += p.x;
            my += p.y;
            mxx += p.x * p.x;
            myy += p.y * p.y;
            mxy += p.x * p.y;
        }
        mx /= m;
        my /= m;
        mxx /= m;
        myy /= m;
        mxy /= m;
        // The variances and covariance of the points give the spread along the two main axes. With
        // variances 16 and 4 and no covariance, s is 20 and q is 144, so l1 = 16 and l2 = 4 and
        // the spreads are 4 and 2. A gap distance of 1.5 demands 3 and rejects the pocket as too
        // narrow.
        const double vx = mxx - mx * mx, vy = myy - my * my, cxy = mxy - mx * my;
        const double s = vx + vy;
        double q = s * s - 4.0 * (vx * vy - cxy * cxy);
        // Rounding can push this just below zero, which would make the square root invalid.
        if (q < 0.0)
            q = 0.0;
        const double l1 = std::fabs((s + std::sqrt(q)) / 2.0);
        const double l2 = std::fabs((s - std::sqrt(q)) / 2.0);
        if (2.0 * m_gapDistance > std::sqrt(l1) || 2.0 * m_gapDistance > std::sqrt(l2))
            return false;
    }
    double W = 0.0, L = 0.0;
    for (size_t i = 0; i < O.crossings.size() && i < O.lengths.size(); ++i) {
        W += GetGroupThickness(O.crossings[i].second.GetStroke()) * O.lengths[i];
        L += O.lengths[i];
    }
    // This is the circumference of a circle with the same area. A longer, ragged outline would
    // overstate the area under its lines: with an area of about 314 the limit is about 62.8, so a
    // length twice that halves W.
    const double circumference = 2.0 * std::sqrt(M_PI * area);
    if (L > 0.0 && L > circumference)
        W = W * circumference / L;
    return minArea <= area - W;
}

// Looks for a shorter bridge near the gap stroke, inserts it and walks the pocket again. True
// means that the part now cut off is not useful, so FilterGaps may hand it to the region.
bool GR_Paint::FollowContourAfterInsertingStroke(PaintOutline& O)
{
    // The first walk fills O, so the start is saved here for the second walk.
    const PaintOutline C = O;
    const GR_BezierPath2d& gp = O.start.second.GetStroke()->GetPath();
    const GR_Segment2d gapSeg(gp.GetFromPoint(), gp.GetToPoint());
    // Other gap strokes are tolerated during this walk only. The limit goes back to 0 straight
    // afterwards, as the plain pocket walks depend on it.
    m_gapStrokeLimit = 20;
    bool ok = FollowContour(O, false);
    m_gapStrokeLimit = 0;
    if (!ok)
        return false;
    const std::vector<GR_Point2d> P = flatten(O.path);
    const size_t n = P.size();
    if (n == 0)
        return false;
    const GR_Point2d A = gapSeg.GetFrom(), Bp = gapSeg.GetTo();
    auto isEnd = [&](const GR_Point2d& p) { return p == A || p == Bp; };
    // Finds where the gap stroke lies in the flattened outline, preferably as a whole edge,
    // otherwise by one of its ends. The value n stands for not found.
    size_t v = n;
    for (size_t k = 0; k < n && v == n; ++k) {
        const GR_Point2d& p = P[k];
        const GR_Point2d& q = P[(k + 1) % n];
        if ((p == A && q == Bp) || (p == Bp && q == A))
            v = k;
    }
    for (size_t k = 0; k < n && v == n; ++k)
        if (isEnd(P[k]))
            v = k;
    if (v == n)
        return false;

    // Half the outline at most, so the two runs do not meet on the far side: 30 points allow 15
    // each way and 100 points allow 20.
    const size_t K = std::min<size_t>(n / 2, 20);
    std::vector<GR_Point2d> fwd, bwd;
    for (size_t j = 0; j < K; ++j) {
        const GR_Point2d f = P[(v + 1 + j) % n];
        double r = gapSeg.GetProjectedRatio(f);
        if (r > 1.5 || r < -1.5)
            break;
        fwd.push_back(f);
        // Adding twice n keeps the unsigned index from wrapping. For v = 0, n = 30 and j = 0 it is
        // 59 % 30 = 29, the point before the first.
        const GR_Point2d b = P[(v + 2 * n - 1 - j) % n];
        r = gapSeg.GetProjectedRatio(b);
        if (r > 1.5 || r < -1.5)
            break;
        bwd.push_back(b);
    }
    if (fwd.empty() || bwd.empty())
        return false;

    // The gap stroke itself is the length to beat, so an unchanged best below means no shorter
    // bridge was found.
    GR_Segment2d best = gapSeg;
    auto lengthSq = [](const GR_Segment2d& s) {
        const GR_Vector2d d = s.GetVector();
        return d.x * d.x + d.y * d.y;
    };
    auto consider = [&](const GR_Segment2d& cand) {
        if (lengthSq(cand) < lengthSq(best) && !(cand == gapSeg) && !cand.IsIntersecting(gapSeg))
            best = cand;
    };
    if (fwd.size() > 1 && bwd.size() > 1) {
        for (size_t i = 0; i + 1 < fwd.size(); ++i) {
            const GR_Segment2d eF(fwd[i], fwd[i + 1]);
            for (size_t k = 0; k + 1 < bwd.size(); ++k) {
                const GR_Segment2d eB(bwd[k], bwd[k + 1]);
                Intersection r[2];
                const double maxSq = lengthSq(best);
                const int count = eF.GetGap(eB, maxSq, r[0], r[1]);
                for (int j = 0; j < count && j < 2; ++j) {
                    GR_Point2d s = r[j].first.point, t = r[j].second.point;
                    // A bridge ending exactly on a corner is moved slightly along the edge, so
                    // that it meets one edge and not the joint of two.
                    if (r[j].first.ratio == 0.0)
                        s = eF.Interpolate(0.001);
                    else if (r[j].first.ratio == 1.0)
                        s = eF.Interpolate(0.999);
                    if (r[j].second.ratio == 0.0)
                        t = eB.Interpolate(0.001);
                    else if (r[j].second.ratio == 1.0)
                        t = eB.Interpolate(0.999);
                    consider(GR_Segment2d(s, t));
                }
            }
        }
    } else {
        for (const GR_Point2d& f : fwd)
            for (const GR_Point2d& b : bwd)
                consider(GR_Segment2d(f, b));
    }
    if (!(best == gapSeg) && best.GetFrom() != best.GetTo())
        best = GR_Segment2d(best.Interpolate(-0.125), best.Interpolate(1.125));
    // Checked again, because the lengthened bridge may now reach the gap stroke.
    if (!(best == gapSeg) && !best.IsIntersecting(gapSeg) && best.GetFrom() != best.GetTo()) {
        auto* data = new GR_StrokeData;
        data->GetPath() = twoPointPath(best.GetFrom(), best.GetTo());
        data->SetLineStyle(thinLine());
        std::vector<GR_StrokeData*> v1{data};
        if (GR_Layer* layer = m_access.CreateLayerAbove(v1, GR_Layer::GapClosing, nullptr))
            m_gapLayers.insert(layer);
        // The walk starts over from the saved state, with the new bridge in place as a stroke it
        // can turn at.
        O = C;
        m_gapStrokeLimit = 20;
        ok = FollowContour(O, false);
        m_gapStrokeLimit = 0;
        double area = 0.0;
        if (ok)
            return !IsOutlineUseful(O, std::sqrt(lengthSq(gapSeg)), area);
        return false;
    }
    return false;
}
