#pragma once
// Centre lines of painted regions: each region is triangulated, the
// triangles are walked to build a graph through the middle of the region
// (tips, sleeves and junctions each add their own pieces), short hairs at
// free ends are removed, and the graph's paths become strokes whose
// thickness is half the region's average width, coloured by the painted
// region they lie in and ordered so that short connecting strokes lie below
// the strokes they join.

#include "core/base/UT_Id.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/centreline/GR_ConstraintGraph.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GR_Contour;
class GR_DrawingAccess;
class GR_Layer;
class GR_LineStyle;
class GR_TriangleIOWrapper;

class GR_CenterLineExtractor {
public:
    using Edge = std::pair<int32_t, int32_t>;
    struct PointLess {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const { return GR_Point2d::PointLessXY(a, b); }
    };

    struct VertexInfo {
        VertexInfo(const GR_Point2d& p, double w) : position(p), width(w), colour(-1) {}
        GR_Point2d position;
        double width;  // local half-width of the region here
        UT_Id colour;  // -1: none
    };

    // One piece of a centre-line path with one colour, as a polyline (or,
    // in mode 3, fitted).
    struct Piece {
        GR_BezierPath2d path;
        UT_Id colour;
    };

    // Stacking constraints between output strokes, by stroke serial.
    using ConstraintGraph = GR_ConstraintGraph<GR_VectorStroke*, GR_VectorStroke::SerialLess>;
    using ConstraintGraphNode = ConstraintGraph::ConstraintGraphNode;

    // Layer and line types used here.
    static constexpr int kCentreLineLayerType = 9;

    // Positions are kept on this grid.
    static constexpr double kGrid = 1.0 / 1024.0;
    // Hair removal looks this many edges from a tip at most.
    static constexpr int kMaxHairEdges = 10;

    GR_CenterLineExtractor();
    ~GR_CenterLineExtractor();

    // ---- one region ----
    void InitMaps();
    // Triangulates the region and builds its centre-line graph (hairs
    // removed). False when the library refused the input or it has fewer
    // than three points; the graph is then empty.
    bool BuildGraph(const GR_TriangleIOWrapper& input);
    // Walks the triangles of a triangulation whose corners index points.
    void ProcessTriangles(const std::vector<GR_Point2d>& points, int triangleCount, const int* corners,
                          const int* neighbours);

    void Process1NeighbourTriangle(int a, int b, int c);
    void Process2NeighbourTriangle(int a, int b, int c);
    void Process3NeighbourTriangle(int a, int b, int c, bool centre);
    void AddCenterLineStroke(GR_Point2d& p, GR_Point2d& q, double width);
    void HairRemoval();
    bool GetNextEdge(const Edge& edge, Edge& next) const;
    bool IsSkinnyTriangle(const GR_Point2d& p, const GR_Point2d& q, const GR_Point2d& r) const;
    void Tag3NeighbourTriangleIfNecessary(int vertex);

    // ---- turning the graph into strokes ----
    // Colours every uncoloured vertex with colourAt's answer at its position,
    // else a 1/2048 step up and right of it (false: no coloured region there).
    void ColourVertices(const std::function<bool(const GR_Point2d&, UT_Id&)>& colourAt);
    // Takes the graph's paths out of the edge set. With fillColours, the
    // uncoloured vertices of each path take their neighbours' colours (the
    // first one the next coloured vertex's, or fallback).
    void ExtractPaths(std::vector<std::deque<int>>& paths, bool fillColours, const UT_Id& fallback);
    void SplitPathAtColorBreaks(const std::deque<int>& path, std::vector<std::pair<int, UT_Id>>& pieces) const;
    // Every path of the graph split at its colour breaks; fitted in mode 3.
    void BuildPieces(std::vector<Piece>& pieces, bool fillColours, const UT_Id& fallback);
    // The stroke fitter's settings of this class.
    static void FitPath(const GR_BezierPath2d& in, GR_BezierPath2d& out, double tolerance);

    // ---- layers (every change through the caller's open edit batch) ----
    // The whole conversion: every painted contour of shapeLayer becomes
    // centre-line strokes; with a colour layer they are cut where its lines
    // cross them, coloured by its painted regions, ordered and fitted, and
    // moved into a new layer per contour. The caller has a batch open
    // (fill type 1) and closes the last one itself.
    void ExtractCenterLine(const GR_Layer* colourLayer, const GR_Layer* shapeLayer, GR_Layer* outLayer,
                           GR_LineStyle& style, GR_DrawingAccess& access, double tolerance, int mode,
                           GR_Layer* diagnosticLayer);
    // The graph's paths as strokes of outLayer in the style, coloured from
    // the painted contours of colourLayer when given (shapeLayer is not
    // read). Pieces without a colour keep the style's colour.
    void FillLayerWithStrokes(const GR_Layer* colourLayer, const GR_Layer* shapeLayer, GR_Layer* outLayer,
                              GR_LineStyle& style, GR_DrawingAccess& access);
    // One painted contour of shapeLayer into strokes of outLayer: Triangle
    // input, graph, thickness (half the average width when set thickness is
    // on) and strokes, with the path mode 1. False when the contour gave
    // nothing to triangulate.
    bool ProcessContour(const GR_Contour* contour, const GR_Layer* shapeLayer, GR_Layer* outLayer,
                        GR_LineStyle& style, GR_DrawingAccess& access);
    // Gives each stroke of outLayer the colour of the painted contour of
    // colourLayer at its middle (line type 2 where there is none), puts
    // short connecting strokes below the strokes they join, and moves the
    // strokes into newLayer in that order (fitted when mode is 2 or more).
    void ColourAndOrderStrokes(const GR_Layer* colourLayer, GR_Layer* outLayer, GR_Layer* newLayer, int mode,
                               GR_DrawingAccess& access);
    void ConnectNodes(GR_VectorStroke* a, GR_VectorStroke* b) { m_constraintGraph.ConnectNodes(a, b); }
    ConstraintGraph::iterator FindSinkingNode() { return m_constraintGraph.FindSinkingNode(); }
    ConstraintGraph& GetConstraintGraph() { return m_constraintGraph; }

    // ---- state ----
    const std::vector<GR_Point2d>& GetTrianglePoints() const { return m_trianglePoints; }
    const std::vector<VertexInfo>& GetVertices() const { return m_vertices; }
    const std::set<Edge>& GetEdges() const { return m_edges; }
    const std::vector<int32_t>& GetTips() const { return m_tips; }
    const std::set<int32_t>& GetJunctions() const { return m_junctions; }
    double GetAverageWidth() const { return m_averageWidth; }
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double t) { m_tolerance = t; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool GetSetThickness() const { return m_setThickness; }
    void SetDiagnostic(bool on) { m_diagnostic = on; }
    const std::map<GR_Point2d, GR_BezierPath2d, PointLess>& GetJunctionOutlines() const { return m_junctionOutlines; }
    const std::map<GR_Point2d, GR_BezierPath2d, PointLess>& GetTaggedOutlines() const { return m_taggedOutlines; }
    // The vertex at a position, -1 when none.
    int FindVertex(const GR_Point2d& p) const;

private:
    int AddVertex(const GR_Point2d& p, double width);
    void ComputeAverageWidth();
    void StoreJunctionOutline(const GR_Point2d& key, int a, int b, int c, bool centre);

    ConstraintGraph m_constraintGraph;
    std::vector<GR_Point2d> m_trianglePoints;
    std::map<GR_Point2d, int32_t, PointLess> m_vertexIndex;
    std::vector<VertexInfo> m_vertices;
    std::set<Edge> m_edges;
    std::vector<int32_t> m_tips;
    std::set<int32_t> m_junctions;
    bool m_setThickness = true;
    double m_averageWidth = 5.0;
    double m_tolerance = 10.0;
    int32_t m_mode = 3;
    std::map<GR_Point2d, GR_BezierPath2d, PointLess> m_junctionOutlines;
    std::map<GR_Point2d, GR_BezierPath2d, PointLess> m_taggedOutlines;
    bool m_diagnostic = false;
    bool m_singleColour = false;
};
