/*
 * Turns painted contours into centre-line strokes. Each contour is triangulated, and the midpoints
 * of shared triangle edges become a graph of vertices with local widths and edges kept in both
 * directions. Short spurs are pruned, then the graph is used up into vertex paths, which are cut
 * into pieces of one colour and inserted as strokes. The maps hold one contour at a time and are
 * cleared before the next. With a colour layer, a second pass recolours the strokes, orders them
 * through a constraint graph and moves them to a new layer.
 */
#include "vector/centreline/GR_CenterLineExtractor.h"

#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/centreline/GR_TriangleIOWrapper.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

GR_Point2d Mid(const GR_Point2d& a, const GR_Point2d& b) { return GR_Point2d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5); }
double Cross(const GR_Vector2d& a, const GR_Vector2d& b) { return a.x * b.y - a.y * b.x; }

} // namespace

GR_CenterLineExtractor::GR_CenterLineExtractor() = default;
GR_CenterLineExtractor::~GR_CenterLineExtractor() = default;

void GR_CenterLineExtractor::InitMaps()
{
    m_trianglePoints.clear();
    m_vertexIndex.clear();
    m_vertices.clear();
    m_edges.clear();
    m_tips.clear();
    m_junctions.clear();
    m_junctionOutlines.clear();
    m_taggedOutlines.clear();
}

// The lookup is exact, so p must already be rounded to kGrid, as AddCenterLineStroke leaves its
// arguments.
int GR_CenterLineExtractor::FindVertex(const GR_Point2d& p) const
{
    auto it = m_vertexIndex.find(p);
    return it == m_vertexIndex.end() ? -1 : it->second;
}

// Returns false with an empty graph for fewer than three points or a failed triangulation. Hair
// removal comes last because it needs the complete edge set and its mean width.
bool GR_CenterLineExtractor::BuildGraph(const GR_TriangleIOWrapper& input)
{
    InitMaps();
    if (input.GetNumberOfRecordPoints() < 3)
        return false;
    GR_TriangleIOWrapper output;
    if (!input.Triangulate(output))
        return false;
    ProcessTriangles(input.GetPoints(), output.GetNumberOfTriangles(), output.GetTriangles(),
                     output.GetNeighbours());
    HairRemoval();
    return true;
}

// Sorts triangles by their number of neighbours: one is the end of a limb, two a stretch of it,
// three a fork; none adds nothing. Neighbour k lies across the edge opposite corner k, so the
// order in which corners are passed on tells the handlers which edges are shared.
void GR_CenterLineExtractor::ProcessTriangles(const std::vector<GR_Point2d>& points, int triangleCount,
                                              const int* corners, const int* neighbours)
{
    m_trianglePoints = points;
    const int pointCount = static_cast<int>(points.size());
    auto validCorners = [&](int t) {
        for (int k = 0; k < 3; ++k)
            if (corners[3 * t + k] < 0 || corners[3 * t + k] >= pointCount)
                return false;
        return true;
    };
    auto neighbourCount = [&](int t) {
        int n = 0;
        for (int k = 0; k < 3; ++k)
            if (neighbours[3 * t + k] >= 0 && neighbours[3 * t + k] < triangleCount)
                ++n;
        return n;
    };
    for (int t = 0; t < triangleCount; ++t) {
        if (!validCorners(t))
            continue;
        const int c[3] = {corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]};
        const int* nb = neighbours + 3 * t;
        auto exists = [&](int k) { return nb[k] >= 0 && nb[k] < triangleCount; };
        const int count = neighbourCount(t);
        if (count == 1) {
            for (int k = 0; k < 3; ++k)
                if (exists(k)) {
                    Process1NeighbourTriangle(c[k], c[(k + 1) % 3], c[(k + 2) % 3]);
                    break;
                }
        } else if (count == 2) {
            for (int k = 0; k < 3; ++k)
                if (!exists(k)) {
                    Process2NeighbourTriangle(c[k], c[(k + 1) % 3], c[(k + 2) % 3]);
                    break;
                }
        } else if (count == 3) {
            // Of two adjoining forks, the corner opposite the shared edge goes first, so that the
            // strokes run through that edge's midpoint. The first such neighbour decides; with
            // none, the fork gets a centre point of its own.
            bool done = false;
            for (int k = 0; k < 3 && !done; ++k)
                if (neighbourCount(nb[k]) == 3) {
                    Process3NeighbourTriangle(c[k], c[(k + 1) % 3], c[(k + 2) % 3], false);
                    done = true;
                }
            if (!done)
                Process3NeighbourTriangle(c[2], c[0], c[1], true);
        }
    }
}

// A point met again keeps its index, and its width becomes the mean of the old value and the new:
// 4, then 8, then 10 gives 6 and then 8.
int GR_CenterLineExtractor::AddVertex(const GR_Point2d& p, double width)
{
    auto found = m_vertexIndex.find(p);
    if (found != m_vertexIndex.end()) {
        VertexInfo& v = m_vertices[static_cast<size_t>(found->second)];
        v.width = (v.width + width) / 2.0;
        return found->second;
    }
    const int index = static_cast<int>(m_vertices.size());
    m_vertexIndex.emplace(p, index);
    m_vertices.emplace_back(p, width);
    return index;
}

// Rounds p and q in place, so that midpoints reached from two triangles share one vertex and the
// caller can look its points up afterwards. Both directions are stored because GetNextEdge
// searches by first index; code that erases an edge must erase its reverse too.
void GR_CenterLineExtractor::AddCenterLineStroke(GR_Point2d& p, GR_Point2d& q, double width)
{
    p.Round(kGrid);
    q.Round(kGrid);
    const int ip = AddVertex(p, width);
    const int iq = AddVertex(q, width);
    m_edges.emplace(ip, iq);
    m_edges.emplace(iq, ip);
}

// Ends a limb at its free corner a, across from the shared edge bc, and records that corner as a
// tip for HairRemoval. The width is the extent of bc at right angles to the stroke: B (0,0), C
// (0,4), A (6,2) gives 24 / 6 = 4.
void GR_CenterLineExtractor::Process1NeighbourTriangle(int a, int b, int c)
{
    GR_Point2d& A = m_trianglePoints[static_cast<size_t>(a)];
    const GR_Point2d B = m_trianglePoints[static_cast<size_t>(b)];
    const GR_Point2d C = m_trianglePoints[static_cast<size_t>(c)];
    GR_Point2d M = Mid(B, C);
    const GR_Vector2d w = C - B;
    // With both long sides 10, a base of 3 passes (20 > 18) and a base of 4 does not (20 < 24). No
    // tip is recorded here, so HairRemoval does not start from this end.
    if (A.GetDistance(B) + A.GetDistance(C) > 6.0 * B.GetDistance(C)) {
        // A long thin tip: stop at its centroid rather than run into the point.
        GR_Point2d P = GR_Point2d::Interpolate(A, 1.0 / 3.0, B, 1.0 / 3.0, C);
        const GR_Vector2d v = P - M;
        const double len = v.GetLength();
        const double width = len == 0.0 ? w.GetLength() : std::fabs(Cross(w, v)) / len;
        AddCenterLineStroke(P, M, width);
        return;
    }
    const GR_Vector2d v = M - A;
    const double len = v.GetLength();
    const double width = len == 0.0 ? w.GetLength() : std::fabs(Cross(w, v)) / len;
    AddCenterLineStroke(M, A, width);
    m_tips.push_back(FindVertex(A));
}

// Joins the midpoints of the shared edges ab and ac. That stroke is parallel to bc, so both cross
// products give the height of A over bc: A (0,4), B (0,0), C (6,0) yields (12 + 12) / 2 / 3 = 4.
// If B and C coincide the stroke has no length, and the mean side length is used.
void GR_CenterLineExtractor::Process2NeighbourTriangle(int a, int b, int c)
{
    const GR_Point2d A = m_trianglePoints[static_cast<size_t>(a)];
    const GR_Point2d B = m_trianglePoints[static_cast<size_t>(b)];
    const GR_Point2d C = m_trianglePoints[static_cast<size_t>(c)];
    GR_Point2d M1 = Mid(A, B), M2 = Mid(A, C);
    const GR_Vector2d d = M1 - M2;
    const double len = d.GetLength();
    const double width = len == 0.0 ? (A.GetDistance(B) + A.GetDistance(C)) / 2.0
                                    : (std::fabs(Cross(d, A - B)) + std::fabs(Cross(d, A - C))) / 2.0 / len;
    AddCenterLineStroke(M1, M2, width);
}

bool GR_CenterLineExtractor::IsSkinnyTriangle(const GR_Point2d& p, const GR_Point2d& q, const GR_Point2d& r) const
{
    const double e1 = p.GetDistance(q), e2 = q.GetDistance(r), e3 = r.GetDistance(p);
    const double longest = std::max({e1, e2, e3});
    const double shortest = std::min({e1, e2, e3});
    return longest > 2.0 * shortest;
}

// Stores the closed outline a, b, c, a under the junction point. When two joined forks share a
// key, the second inserts the first point of the stored outline, its partner's far corner, between
// b and c, so that the result covers both triangles.
void GR_CenterLineExtractor::StoreJunctionOutline(const GR_Point2d& key, int a, int b, int c, bool centre)
{
    GR_BezierPath2d outline;
    outline.Append(m_trianglePoints[static_cast<size_t>(a)], true);
    outline.Append(m_trianglePoints[static_cast<size_t>(b)], true);
    auto stored = m_junctionOutlines.find(key);
    if (!centre && stored != m_junctionOutlines.end() && stored->second.GetNumPoints() > 0)
        outline.Append(stored->second.GetPoint(0), true);
    outline.Append(m_trianglePoints[static_cast<size_t>(c)], true);
    outline.Append(m_trianglePoints[static_cast<size_t>(a)], true);
    m_junctionOutlines[key] = outline;
}

// With centre set, three strokes meet in P. Otherwise two strokes pass through the midpoint of bc,
// the edge shared with the neighbouring fork; if that fork picked the same edge, its two strokes
// meet there as well and form one four-armed junction.
void GR_CenterLineExtractor::Process3NeighbourTriangle(int a, int b, int c, bool centre)
{
    const GR_Point2d A = m_trianglePoints[static_cast<size_t>(a)];
    const GR_Point2d B = m_trianglePoints[static_cast<size_t>(b)];
    const GR_Point2d C = m_trianglePoints[static_cast<size_t>(c)];
    GR_Point2d Mab = Mid(A, B), Mbc = Mid(B, C), Mca = Mid(C, A);
    const double ab = A.GetDistance(B), bc = B.GetDistance(C), ca = C.GetDistance(A);
    const double width = (ab + bc + ca) / 3.0;
    if (centre) {
        GR_Point2d P;
        // Sides 3, 7 and 8 count as skinny (8 > 6); P then lies halfway between the midpoints of
        // the two longer sides instead of at the centroid.
        if (IsSkinnyTriangle(A, B, C)) {
            if (ab <= bc && ab <= ca)
                P = Mid(Mbc, Mca);
            else if (bc <= ab && bc <= ca)
                P = Mid(Mab, Mca);
            else
                P = Mid(Mab, Mbc);
        } else {
            P = GR_Point2d::Interpolate(A, 1.0 / 3.0, B, 1.0 / 3.0, C);
        }
        AddCenterLineStroke(Mab, P, width);
        AddCenterLineStroke(Mbc, P, width);
        AddCenterLineStroke(Mca, P, width);
        m_junctions.insert(FindVertex(P));
        if (m_diagnostic)
            StoreJunctionOutline(P, a, b, c, true);
        return;
    }
    AddCenterLineStroke(Mab, Mbc, width);
    AddCenterLineStroke(Mbc, Mca, width);
    m_junctions.insert(FindVertex(Mbc));
    if (m_diagnostic)
        StoreJunctionOutline(Mbc, a, b, c, false);
}

// Looks for the continuation of edge beyond its second vertex, ignoring the way back. A single
// continuation gives next and true, a dead end gives next == edge and true, and a fork gives next
// == edge and false.
bool GR_CenterLineExtractor::GetNextEdge(const Edge& edge, Edge& next) const
{
    const int32_t a = edge.first, b = edge.second;
    int count = 0;
    Edge found;
    for (auto it = m_edges.lower_bound(Edge(b, INT32_MIN)); it != m_edges.end() && it->first == b; ++it) {
        if (it->second == a)
            continue;
        if (++count == 1)
            found = *it;
    }
    if (count == 1) {
        next = found;
        return true;
    }
    next = edge;
    return count == 0;
}

void GR_CenterLineExtractor::ComputeAverageWidth()
{
    double sum = 0.0;
    for (const Edge& e : m_edges)
        sum += m_vertices[static_cast<size_t>(e.first)].width;
    m_averageWidth = m_edges.empty() ? 1.0 : std::max(1.0, sum / static_cast<double>(m_edges.size()));
}

// Walks inwards from each tip. Edges collected within one average width are erased whatever
// follows; those up to twice that go only if the walk ended at a fork, which marks a short side
// branch. With an average of 10, edges of 4, 4 and 8 up to a fork all go (16 <= 20); if the line
// runs on past 20, the 8 stays.
void GR_CenterLineExtractor::HairRemoval()
{
    ComputeAverageWidth();
    const double limit = 2.0 * m_averageWidth;
    for (int32_t& tip : m_tips) {
        auto first = m_edges.lower_bound(Edge(tip, INT32_MIN));
        if (first == m_edges.end() || first->first != tip)
            continue;
        Edge current = *first;
        double length = 0.0;
        int steps = 0;
        bool r = true;
        std::vector<Edge> nearEdges, farEdges;
        for (;;) {
            Edge next;
            r = GetNextEdge(current, next);
            // The last edge before a dead end is not collected, so a separate line without forks
            // keeps at least one edge.
            if (next == current && r)
                break; // a dead end
            length += m_vertices[static_cast<size_t>(current.first)].position.GetDistance(
                m_vertices[static_cast<size_t>(current.second)].position);
            if (length <= m_averageWidth) {
                nearEdges.push_back(current);
                nearEdges.emplace_back(current.second, current.first);
            } else if (length <= limit) {
                farEdges.push_back(current);
                farEdges.emplace_back(current.second, current.first);
            }
            tip = current.second;
            if (next == current)
                break;
            current = next;
            if (length > limit || !r)
                break;
            // Bounds walks whose edges add little length; stopping here counts as no fork, so the
            // far edges stay.
            if (++steps == kMaxHairEdges) {
                r = true;
                break;
            }
        }
        for (const Edge& e : nearEdges)
            m_edges.erase(e);
        if (!r)
            for (const Edge& e : farEdges)
                m_edges.erase(e);
    }
    ComputeAverageWidth();
}

// Called once a path's edges are gone, so it counts what still leaves the junction; with two or
// more, the outline is kept for the diagnostic layer. The entry is dropped either way, so the
// first path to end here decides.
void GR_CenterLineExtractor::Tag3NeighbourTriangleIfNecessary(int vertex)
{
    if (vertex < 0 || vertex >= static_cast<int>(m_vertices.size()))
        return;
    const GR_Point2d& p = m_vertices[static_cast<size_t>(vertex)].position;
    auto stored = m_junctionOutlines.find(p);
    if (stored == m_junctionOutlines.end())
        return;
    int leaving = 0;
    for (auto it = m_edges.lower_bound(Edge(vertex, INT32_MIN)); it != m_edges.end() && it->first == vertex; ++it)
        ++leaving;
    if (leaving >= 2)
        m_taggedOutlines[p] = stored->second;
    m_junctionOutlines.erase(stored);
}

// A vertex with a colour keeps it. Where none is found, a second try is made 1/2048 further along
// both axes; if that fails too, ExtractPaths can fill the gap.
void GR_CenterLineExtractor::ColourVertices(const std::function<bool(const GR_Point2d&, UT_Id&)>& colourAt)
{
    const UT_Id none(-1);
    for (VertexInfo& v : m_vertices) {
        if (v.colour != none)
            continue;
        UT_Id colour(-1);
        if (colourAt(v.position, colour) ||
            colourAt(GR_Point2d(v.position.x + 1.0 / 2048.0, v.position.y + 1.0 / 2048.0), colour))
            v.colour = colour;
    }
}

// Uses up m_edges, one path a round. With edges 0-3 and 0-4 the path starts as 0, 3; nothing
// follows 3, and the backward walk puts 4 in front, giving 4, 0, 3. The start edge is erased with
// the rest, so each round shrinks the set and the loop ends.
void GR_CenterLineExtractor::ExtractPaths(std::vector<std::deque<int>>& paths, bool fillColours,
                                          const UT_Id& fallback)
{
    const UT_Id none(-1);
    while (!m_edges.empty()) {
        const Edge start = *m_edges.begin();
        std::deque<int> path{start.first, start.second};
        bool closed = false;
        // Each step takes a new edge: the walk cannot be longer than the set.
        const size_t maxSteps = m_edges.size() + 1;
        auto extend = [&](Edge current, bool forwards) {
            const Edge origin = current;
            for (size_t step = 0; step < maxSteps; ++step) {
                Edge next;
                const bool r = GetNextEdge(current, next);
                if (next == current)
                    return;
                // Back at the starting edge means a ring. Its first vertex is repeated at the end
                // so that the closing edge is erased and drawn as well.
                if (next == origin) {
                    if (forwards) {
                        closed = true;
                        if (path.back() != path.front())
                            path.push_back(path.front());
                    }
                    return;
                }
                if (forwards)
                    path.push_back(next.second);
                else
                    path.push_front(next.second);
                current = next;
                if (!r)
                    return;
                // HairRemoval can leave a junction with just two arms, which GetNextEdge walks
                // straight through; outside mode 3 the path still stops there.
                if (m_mode != 3 && m_junctions.count(next.second))
                    return;
            }
        };
        extend(start, true);
        if (!closed)
            extend(Edge(start.second, start.first), false);
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            m_edges.erase(Edge(path[k], path[k + 1]));
            m_edges.erase(Edge(path[k + 1], path[k]));
        }
        if (m_diagnostic) {
            Tag3NeighbourTriangleIfNecessary(path.front());
            if (path.back() != path.front())
                Tag3NeighbourTriangleIfNecessary(path.back());
        }
        if (fillColours) {
            auto colourOf = [&](int v) -> UT_Id& { return m_vertices[static_cast<size_t>(v)].colour; };
            // Colours none, none, 5, none, 7 become 5, 5, 5, 5, 7. The results go into the shared
            // vertices, so a junction coloured here keeps its colour for later paths.
            if (colourOf(path[0]) == none) {
                UT_Id c = fallback;
                for (size_t k = 1; k < path.size(); ++k)
                    if (colourOf(path[k]) != none) {
                        c = colourOf(path[k]);
                        break;
                    }
                colourOf(path[0]) = c;
            }
            for (size_t k = 1; k < path.size(); ++k)
                if (colourOf(path[k]) == none)
                    colourOf(path[k]) = colourOf(path[k - 1]);
        }
        paths.push_back(std::move(path));
    }
}

// Gives start positions with colours, closed by an entry at n. No break is placed at position 1 or
// at the last two positions: colours 5, 5, 5, 7, 7, 7, 7, 7 give (0, 5), (3, 7), (8, 7).
void GR_CenterLineExtractor::SplitPathAtColorBreaks(const std::deque<int>& path,
                                                    std::vector<std::pair<int, UT_Id>>& pieces) const
{
    pieces.clear();
    const int n = static_cast<int>(path.size());
    if (n < 2)
        return;
    auto colourOf = [&](int k) { return m_vertices[static_cast<size_t>(path[static_cast<size_t>(k)])].colour; };
    // A junction's colour may come from another path, so a path starting at one takes its colour
    // from further along.
    const bool junctionFirst = m_junctions.count(path[0]) != 0;
    if (m_singleColour || n == 2) {
        const UT_Id c = colourOf(junctionFirst ? 1 : 0);
        pieces.emplace_back(0, c);
        pieces.emplace_back(n, c);
        return;
    }
    UT_Id current = colourOf(junctionFirst ? 2 : 0);
    pieces.emplace_back(0, current);
    for (int i = 2; i <= n - 3; ++i)
        if (colourOf(i) != current) {
            current = colourOf(i);
            pieces.emplace_back(i, current);
        }
    pieces.emplace_back(n, current);
}

void GR_CenterLineExtractor::FitPath(const GR_BezierPath2d& in, GR_BezierPath2d& out, double tolerance)
{
    GR_BezierPath2dFitter fitter(tolerance, 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    fitter.Fit(in, out, false);
}

// Mode 3 fits each piece; other modes keep the polyline. ExtractPaths empties the edges, so a
// second call without BuildGraph gives no pieces.
void GR_CenterLineExtractor::BuildPieces(std::vector<Piece>& pieces, bool fillColours, const UT_Id& fallback)
{
    std::vector<std::deque<int>> paths;
    ExtractPaths(paths, fillColours, fallback);
    for (const std::deque<int>& path : paths) {
        if (path.size() < 2)
            continue;
        std::vector<std::pair<int, UT_Id>> breaks;
        SplitPathAtColorBreaks(path, breaks);
        const int n = static_cast<int>(path.size());
        for (size_t k = 0; k + 1 < breaks.size(); ++k) {
            // Each piece runs to the first vertex of the next so the strokes join.
            const int first = breaks[k].first;
            const int last = std::min(breaks[k + 1].first, n - 1);
            if (last <= first)
                continue;
            GR_BezierPath2d polyline;
            for (int v = first; v <= last; ++v)
                polyline.Append(m_vertices[static_cast<size_t>(path[static_cast<size_t>(v)])].position, true);
            Piece piece;
            piece.colour = breaks[k].second;
            if (m_mode == 3)
                FitPath(polyline, piece.path, m_tolerance);
            else
                piece.path = polyline;
            pieces.push_back(std::move(piece));
        }
    }
}

// ---- layers ----

namespace {

// The colour id of the painted contour of layer at p; false where none.
bool PaintedColourAt(const GR_Layer* layer, const GR_Point2d& p, UT_Id& colour)
{
    const GR_Contour* contour = layer->FindContainingContour(p);
    if (!contour || !contour->GetInsideColor())
        return false;
    colour = contour->GetInsideColor()->GetColorID();
    return true;
}

// Latches the erasure of one layer's node: the batches the extraction
// closes may empty and remove any layer they touch, the caller's source
// layers included.
class LayerWatch : public GR_DrawingAccess::GR_Listener {
public:
    explicit LayerWatch(const GR_Layer* layer) : m_layer(layer) {}
    void Notify(const GR_VectorDrawingObj&, const UT_Node& node, const Event& event) override
    {
        // Nodes of other kinds fail the cast, and a null m_layer never latches, which covers a
        // missing colour layer.
        const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
        if (!m_erased && m_layer && layerNode && layerNode->GetLayer() == m_layer && event.GetType() == Event::Erase)
            m_erased = true;
    }
    bool Erased() const { return m_erased; }

private:
    const GR_Layer* m_layer;
    bool m_erased = false;
};

} // namespace

// The graph is consumed even without an output layer. The caller's style keeps the last colour set
// here, and a piece without colour is drawn with whatever the style then holds.
void GR_CenterLineExtractor::FillLayerWithStrokes(const GR_Layer* colourLayer, const GR_Layer*, GR_Layer* outLayer,
                                                  GR_LineStyle& style, GR_DrawingAccess& access)
{
    if (colourLayer)
        ColourVertices([&](const GR_Point2d& p, UT_Id& c) { return PaintedColourAt(colourLayer, p, c); });
    std::vector<Piece> pieces;
    BuildPieces(pieces, colourLayer != nullptr, style.GetColorID());
    if (!outLayer)
        return;
    const UT_Id none(-1);
    for (Piece& piece : pieces) {
        if (piece.colour != none)
            style.SetColorID(piece.colour);
        GR_StrokeData data;
        data.GetPath() = piece.path;
        data.SetLineStyle(style);
        if (GR_VectorStroke* stroke = access.Insert(data, outLayer))
            access.SetLineStyle(stroke, style);
    }
}

// Returns false when the contour gives no graph. The InitMaps call here matters when the point
// check skips BuildGraph. With m_setThickness the caller's style takes half the average width, 6
// for an average of 12.
bool GR_CenterLineExtractor::ProcessContour(const GR_Contour* contour, const GR_Layer* shapeLayer, GR_Layer* outLayer,
                                            GR_LineStyle& style, GR_DrawingAccess& access)
{
    GR_TriangleIOWrapper input(contour);
    InitMaps();
    if (input.GetNumberOfRecordPoints() < 3 || !BuildGraph(input))
        return false;
    if (m_setThickness)
        style.SetThickness(static_cast<float>(0.5 * m_averageWidth));
    const int32_t mode = m_mode;
    // Mode 1 keeps these strokes as unfitted polylines; ColourAndOrderStrokes gets the caller's
    // mode and does any fitting after the cutting.
    m_mode = 1;
    FillLayerWithStrokes(nullptr, shapeLayer, outLayer, style, access);
    m_mode = mode;
    return true;
}

// Works in three passes: colour each stroke from the colour layer at its middle, give short stubs
// a neighbour's colour, then move the strokes to newLayer in the order the constraint graph
// releases them.
void GR_CenterLineExtractor::ColourAndOrderStrokes(const GR_Layer* colourLayer, GR_Layer* outLayer,
                                                   GR_Layer* newLayer, int mode, GR_DrawingAccess& access)
{
    m_constraintGraph.Clear();
    std::vector<GR_VectorStroke*> strokes(outLayer->GetStrokes().begin(), outLayer->GetStrokes().end());
    for (GR_VectorStroke* stroke : strokes) {
        const GR_BezierPath2d& path = stroke->GetPath();
        const unsigned onCurve = path.GetNumPointsOnCurve();
        const GR_Point2d middle = onCurve == 0 ? GR_Point2d() : path.Evaluate((onCurve - 1) * 0.5);
        GR_LineStyle style = stroke->GetLineStyle();
        UT_Id colour(-1);
        if (colourLayer && PaintedColourAt(colourLayer, middle, colour))
            style.SetColorID(colour);
        else
            style.SetLineType(GR_LineStyle::ThinLine);
        access.SetLineStyle(stroke, style);
        m_constraintGraph.AddNode(stroke);
    }
    for (GR_VectorStroke* stroke : strokes) {
        const float length = static_cast<float>(stroke->GetPath().GetPolygonLength());
        // A stub is shorter than twice its thickness: at thickness 6, a length of 10 qualifies and
        // 12 does not.
        if (!(2.0f * stroke->GetLineStyle().GetThickness() > length))
            continue;
        for (int end = 0; end < 2; ++end) {
            const GR_StrokeAccess at(stroke, end), other(stroke, 1 - end);
            // The stub must continue into a single stroke at one end and meet a junction at the
            // other. It takes that stroke's colour, and both are tied in the constraint graph to
            // the strokes on either side at the junction.
            if (at.GetJointDegree() != 2 || other.GetJointDegree() <= 2)
                continue;
            GR_VectorStroke* neighbour = at.GetRightTurn().GetStroke();
            if (!neighbour)
                continue;
            GR_LineStyle style = stroke->GetLineStyle();
            style.SetColorID(neighbour->GetLineStyle().GetColorID());
            access.SetLineStyle(stroke, style);
            for (GR_VectorStroke* x : {other.GetRightTurn().GetStroke(), other.GetLeftTurn().GetStroke()}) {
                if (!x)
                    continue;
                ConnectNodes(stroke, x);
                ConnectNodes(neighbour, x);
            }
            break;
        }
    }
    // By serial: emitted strokes are deleted.
    std::set<uint64_t> emitted;
    while (!m_constraintGraph.Empty()) {
        auto node = FindSinkingNode();
        // When no sinking node is found the pass stops, and strokes still in the graph stay in
        // outLayer.
        if (node == m_constraintGraph.End())
            break;
        GR_VectorStroke* stroke = node->first;
        m_constraintGraph.RemoveNode(node);
        if (!emitted.insert(stroke->GetSerial()).second || stroke->GetLayer() != outLayer)
            continue;
        GR_StrokeData data;
        stroke->GetStrokeData(data);
        if (mode >= 2) {
            GR_BezierPath2d fitted;
            FitPath(stroke->GetPath(), fitted, m_tolerance);
            data.GetPath() = fitted;
        }
        access.Insert(data, newLayer);
        access.Erase(stroke);
    }
}

// Handles the painted contours of shapeLayer one by one. An edit batch must be open on entry,
// because with a colour layer each contour closes and reopens it.
void GR_CenterLineExtractor::ExtractCenterLine(const GR_Layer* colourLayer, const GR_Layer* shapeLayer,
                                               GR_Layer* outLayer, GR_LineStyle& style, GR_DrawingAccess& access,
                                               double tolerance, int mode, GR_Layer* diagnosticLayer)
{
    using Event = GR_DrawingAccess::GR_Listener::Event;
    m_tolerance = tolerance;
    m_mode = mode;
    if (diagnosticLayer && colourLayer)
        for (const GR_VectorStroke* stroke : colourLayer->GetStrokes()) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            access.Insert(data, diagnosticLayer);
        }
    if (diagnosticLayer)
        m_diagnostic = true;
    if (!shapeLayer)
        return;
    // The watches tell whether a closed batch removed a source layer, whose pointer must not be
    // used after that.
    LayerWatch shapeWatch(shapeLayer), colourWatch(colourLayer);
    access.AddListener(&shapeWatch);
    access.AddListener(&colourWatch);
    // By index: the shape layer's contours are looked up again after every
    // batch the colours close and reopen.
    for (int i = 0;; ++i) {
        if (shapeWatch.Erased())
            break;
        if (colourWatch.Erased())
            colourLayer = nullptr;
        shapeLayer->UpdateTopology();
        if (i >= shapeLayer->GetNumContours())
            break;
        const GR_Contour* contour = *shapeLayer->GetContourByNdx(i);
        if (contour->IsOutlineContour() || !contour->GetInsideColor())
            continue;
        // Created on demand, for the first usable contour and again after the previous layer was
        // erased.
        if (!outLayer)
            outLayer = access.CreateLayerAbove(GR_Layer::CentreLine, nullptr);
        if (!outLayer)
            return;
        const int32_t rememberedMode = m_mode;
        if (!ProcessContour(contour, shapeLayer, outLayer, style, access))
            continue;
        if (colourLayer) {
            // The colour layer's lines cut the centre lines where they cross.
            for (const GR_VectorStroke* stroke : colourLayer->GetStrokes()) {
                GR_StrokeData data;
                data.GetPath() = stroke->GetPath();
                GR_LineStyle cutting = stroke->GetLineStyle();
                cutting.SetLineType(GR_LineStyle::CuttingLine);
                data.SetLineStyle(cutting);
                access.Insert(data, outLayer);
            }
            // Registered before the batch closes, so that it sees what closing does to outLayer.
            GR_DrawingAccess::GR_LayerListener listener(*outLayer);
            access.AddListener(&listener);
            access.EndOperations(true);
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            if (listener.GetEvent().GetType() != Event::Erase && !colourWatch.Erased()) {
                GR_Layer* placed = access.CreateLayerAbove(GR_Layer::General, nullptr);
                if (placed)
                    ColourAndOrderStrokes(colourLayer, listener.GetLayer(), placed, rememberedMode, access);
                access.EndOperations(true);
                access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            }
            access.RemoveListener(&listener);
            // The emptied output layer goes with its batch: the next contour
            // makes a new one.
            if (listener.GetEvent().GetType() == Event::Erase)
                outLayer = nullptr;
        }
        // Written for each contour, because InitMaps clears the tagged outlines for the next one.
        if (m_diagnostic && diagnosticLayer) {
            GR_LineStyle thin = style;
            thin.SetLineType(GR_LineStyle::ThinLine);
            for (const auto& [at, outline] : m_taggedOutlines) {
                GR_StrokeData data;
                data.GetPath() = outline;
                data.SetLineStyle(thin);
                access.Insert(data, diagnosticLayer);
            }
        }
        m_mode = rememberedMode;
    }
    access.RemoveListener(&colourWatch);
    access.RemoveListener(&shapeWatch);
}
