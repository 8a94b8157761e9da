#pragma once
// The layer renderer: turns one layer of a vector drawing into a display list
// (fills as indexed triangles or paths, strokes as convex polygons, thin lines
// as polylines), keeps it in the display-list cache under the layer's
// canvas-object id and a power-of-two scale, and replays, recolours or
// repaints it in picking colours.
//
// Every part of a list sits in a flat object carrying a reference id: the
// fillable contours first (1 to n, in the sorted contour order), then one id
// per group of connected strokes of equal line style. Recolouring, picking and
// the colour-id transform rebuild that numbering from the layer through the
// same two functions (GetSortedDrawableContours and FillAndSortStrokeCol), so
// an id always names the same contour or stroke group.
//
// Flat-object flags: 7 a contour with a palette colour, 2 a contour of the
// empty colour or a line of type 2 (drawn in picking passes only), 3 a visible
// line. Draw flags: 1 normal, 2 picking, 4 through a colour transform,
// 16 gradient and texture fills.
//
// The renderer's members are scratch state of one build; one renderer serves
// every render context in turn, on the GUI thread only.

#include "canvas/VS_ArrayType.h"
#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/geometry/GR_VZTriangulation.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CGraphicOps;
class GR_BezierPath2d;
class GR_Color;
class GR_Contour;
class GR_Layer;
class GR_LineStyle;
class GR_TextLayer;
class GR_VectorStroke;
class VS_CanvasObj;
class VS_CanvasObjBuilder;
class VS_Shader;
struct VS_Vector;

// The colour references of one layer as parallel lists: entry i names the
// reference id, the palette colour id it was built from and the canvas-object
// id of its gradient or texture (0 for none).
class GR_LayerRendererColorRefData {
public:
    VS_ArrayType<unsigned> m_refIds;
    std::vector<CM_ColorId_t> m_colorIds;
    std::vector<VS_CanvasObjId> m_canvasObjIds;
};

class GR_LayerRenderer {
public:
    struct DiscretizedVectorStrokeInfo {
        uint32_t first = 0; // index of the stroke's first point in the shared point list
        uint32_t count = 0;
        uint32_t memo = ~0u; // the stroke's entry in the build's layer memo, if any
    };
    struct ContourElem {
        const GR_Contour* contour = nullptr;
        unsigned id = 0;
    };
    using ContourCol = std::vector<ContourElem>;

    GR_LayerRenderer();
    virtual ~GR_LayerRenderer();
    GR_LayerRenderer(const GR_LayerRenderer&) = delete;
    GR_LayerRenderer& operator=(const GR_LayerRenderer&) = delete;

    // ---- display lists ----
    // Draws the layer on the render context's visual canvas, building and
    // caching its list when no list of its zoom band exists.
    void Draw(CGraphicOps& ops, const GR_Layer* layer);
    // Records a new list (owned by the caller) on the visual canvas's builder;
    // null without a visual canvas. minimumArea is the smallest device area
    // (square pixels) of a contour still filled.
    VS_CanvasObj* BuildCanvasObj(CGraphicOps& ops, const GR_Layer* layer, bool fills, bool strokes,
                                 double minimumArea);
    void Init(CGraphicOps& ops);
    // The context's discretisation scale (× 0.8 outside drawing mode) rounded
    // down to a power of two.
    float GetDiscretizationScale(CGraphicOps& ops) const;
    // The fillable contours (not outlines, with an inside colour) numbered
    // from counter + 1 in layer order, then sorted by colour id.
    void GetSortedDrawableContours(const GR_Layer* layer, ContourCol& list, unsigned& counter);

    // ---- fills ----
    bool ContourIsInteresting(CGraphicOps& ops, const GR_Contour* contour, double minimumArea);
    void FeedContourPointsToCollection(const GR_Contour* contour);
    // Where both ways of filling a contour start: the builder, the flat object's flags and box, and the
    // outline's and holes' points in the triangulation's collection. False when there is nothing to fill.
    struct ContourFillStart {
        VS_CanvasObjBuilder* builder = nullptr;
        const GR_Color* inside = nullptr;
        unsigned char flags = 0;
        const GR_Box2d* box = nullptr;
    };
    bool BeginContourFill(CGraphicOps& ops, const GR_Contour* contour, double minimumArea, ContourFillStart& start);
    void DrawContour(CGraphicOps& ops, const GR_Contour* contour, unsigned id, bool unused, double minimumArea);
    void DrawHighLevelContour(CGraphicOps& ops, const GR_Contour* contour, unsigned id, bool unused,
                              double minimumArea);
    void DrawTrianglesOfTheContour(CGraphicOps& ops, GR_Color* colour, const GR_Box2d& box,
                                   const std::vector<GR_VZTriangulation::Triangle>& triangles, unsigned id);
    void RenderTriangles(VS_CanvasObjBuilder* builder, const std::vector<GR_VZTriangulation::Triangle>& triangles,
                         VS_RGBA colour);

    // ---- strokes ----
    // Returns whether the line is visible (types 3 and 4).
    bool GetStrokeRenderingParameter(CGraphicOps& ops, const GR_LineStyle& style, VS_RGBA& colour, bool& hairline,
                                     float& halfWidth, bool& roundedEnds) const;
    DiscretizedVectorStrokeInfo GetDiscretizedStrokeInfo(GR_VectorStroke* stroke);
    int DiscretizeBezierPath(double scale, std::vector<GR_Point2d>& out, const GR_BezierPath2d& path);
    void DrawStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour, bool hairline,
                    float halfWidth, bool roundedEnds, unsigned id, unsigned flags) const;
    // A capsule from a to b (a dot when a = b); without start cap the half
    // circle around a is left out.
    void DrawStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& circle,
                           const GR_Point2d& a, const GR_Point2d& b, float halfWidth, float depth,
                           bool noStartCap) const;
    // The segment a to b with a rounded join at b towards c.
    void DrawInnerStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& circle,
                                const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c, float halfWidth,
                                float depth) const;
    // The segment a to b of a plain line, mitred with the segments from
    // before and to after (butt ends where open).
    void DrawPlainStrokeSegment(VS_CanvasObjBuilder* builder, const GR_Point2d& before, const GR_Point2d& a,
                                const GR_Point2d& b, const GR_Point2d& after, float halfWidth, bool openStart,
                                bool openEnd, float depth) const;
    // The corner at p on side (+1 left, -1 right) where the offset line of the
    // segment along dir meets that of its neighbour along neighbourDir (both
    // unit directions of travel). The butt corner p + side·t·n when the lines
    // are parallel or the mitre would reach beyond the limit; bevelled then
    // reports whether a bevel is needed there.
    static GR_Point2d GetMitreCorner(const GR_Point2d& p, const GR_Vector2d& dir, const GR_Vector2d& neighbourDir,
                                     double halfWidth, double side, bool& bevelled);

    // Single paths for tools, drawn or recorded on the visual canvas.
    void DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, VS_RGBA colour, bool hairline,
                        float halfWidth, float scaleFactor);
    void DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, const GR_LineStyle& style, float scaleFactor);
    // Outlines: one polyline per flattened piece.
    void DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour,
                                    float lineWidth);
    void DrawTextLayerOutline(CGraphicOps& ops, GR_TextLayer* textLayer, VS_RGBA colour);
    void DrawContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour);
    void DrawSingleContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour);

    // ---- colour references ----
    // The palette colours of every reference (normal transform, pick mode 0).
    void UpdateColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list);
    // One pickable object and picking colour per contour and per stroke.
    void ApplyDrawingPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list);
    // The one current picking colour for every reference.
    void ApplySPPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list);
    void InitColorRefDataForLayer(CGraphicOps& ops, GR_LayerRendererColorRefData& data, const GR_Layer* layer);

    // The circle list k (k + 3 unit vectors), k clamped to 0..24.
    static const std::vector<GR_Vector2d>& GetCircle(int k);
    // Whether a stroke of a group takes part in recolouring and picking.
    bool StrokeTakesPart(CGraphicOps& ops, const GR_VectorStroke* stroke) const;
    // Walks a layer's colour references in the order its lists hold them: the sorted fillable contours,
    // then the strokes that take part, under their group's id.
    template <class OnContour, class OnStroke>
    void ForEachColorRef(CGraphicOps& ops, const GR_Layer* layer, OnContour&& onContour, OnStroke&& onStroke);

    // How many strokes the renderers have flattened from their paths (not
    // taken from an earlier build), for tests and benchmarks.
    static uint64_t StrokesMade() { return s_strokesMade; }

    // Scratch state, exposed for the text layer renderer and tests.
    const std::vector<GR_Point2d>& GetSharedPoints() const { return m_points; }
    double GetCurrentScale() const { return m_scale; }
    const GR_Box2d& GetStrokeBox() const { return m_strokeBox; }

protected:
    void DrawStrokeGroups(CGraphicOps& ops, VS_CanvasObjBuilder* builder, const GR_Layer* layer,
                          unsigned& counter);
    // DrawStroke for a stroke of the layer being built: the line recorded by
    // an earlier build of the layer is recorded again when the stroke's
    // points and line parameters are those it was made from.
    void DrawLayerStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info,
                         VS_RGBA colour, bool hairline, float halfWidth, bool roundedEnds, unsigned id,
                         unsigned flags);
    // The shape of a line: a polyline or triangles, as DrawStroke records
    // them between the flat object's colour and its end.
    void RecordStrokeShape(VS_CanvasObjBuilder* builder, const GR_Point2d* points, size_t n, float halfWidth,
                           float width, bool roundedEnds) const;

    // What one build of a layer keeps of each stroke for the next build of
    // the same layer at the same scale, so that an edit flattens and
    // tessellates only the strokes it touched: the flattened points and the
    // line last recorded from them. A stroke's path never changes while it
    // names the same entry of its drawing (the entry is the registry's key)
    // and serials are never reused, so an entry serves the stroke of its
    // serial while that stroke names the same path entry; what a build did
    // not meet is dropped after it.
    struct StrokeMemo {
        uint64_t serial = 0;
        const GR_BezierPath2d* path = nullptr;
        uint32_t pointFirst = 0, pointCount = 0;   // in LayerMemo::points
        uint32_t vertexFirst = 0, vertexCount = 0; // in LayerMemo::vertices
        bool shaped = false;                       // the line below is valid
        bool hairline = false, rounded = false;
        float halfWidth = 0.0f;
        unsigned kind = 0;
        GR_Box2d box;
    };
    struct LayerMemo {
        const GR_Layer* layer = nullptr;
        double scale = 0.0;
        // The last build's entries, found by serial through an open table of
        // entry index + 1 (0 free).
        std::vector<StrokeMemo> strokes;
        std::vector<uint32_t> table;
        // The entries of the build under way.
        std::vector<StrokeMemo> met;
        // Where the entries' points and lines are; grows until what no entry
        // names outweighs the rest, then is packed.
        std::vector<GR_Point2d> points;
        std::vector<VS_Vector> vertices;
        const StrokeMemo* Find(uint64_t serial) const;
        void Index();
        void Pack();
    };
    // The memos of the layers built last, the most recent at the back.
    static constexpr size_t kLayerMemos = 8;
    void BeginLayerMemo(const GR_Layer* layer);
    void EndLayerMemo();
    std::vector<std::unique_ptr<LayerMemo>> m_layerMemos;
    static inline uint64_t s_strokesMade = 0;
    LayerMemo* m_memo = nullptr; // of the build under way

    std::vector<int> m_indexMap;
    GR_VZTriangulation m_triangulation;
    double m_scale = 0.1;
    std::vector<GR_Point2d> m_points;
    // The strokes flattened in this build into m_points: open addressing by
    // address, no node per stroke (a dense layer meets thousands).
    class StrokeInfoTable {
    public:
        void clear();
        const DiscretizedVectorStrokeInfo* find(const GR_VectorStroke* stroke) const;
        void emplace(const GR_VectorStroke* stroke, const DiscretizedVectorStrokeInfo& info);

    private:
        size_t Slot(const GR_VectorStroke* stroke) const;
        std::vector<std::pair<const GR_VectorStroke*, DiscretizedVectorStrokeInfo>> m_slots;
        size_t m_used = 0;
    };
    StrokeInfoTable m_strokeMap;
    std::vector<std::vector<GR_VectorStroke*>> m_groups; // the stroke groups of the build
    std::vector<VS_Vector> m_unused;
    mutable GR_Box2d m_strokeBox;
};

// The stroke groups of a layer: strokes of line type 2, 3 or 4 in layer
// order, each group the strokes connected at their ends with an equal line
// style to the first stroke not yet grouped.
void FillAndSortStrokeCol(std::vector<std::vector<GR_VectorStroke*>>& groups, const GR_Layer* layer);
