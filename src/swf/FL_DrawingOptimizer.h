#pragma once

// Prepares one vector drawing for SWF export. SWF edges are straight or
// quadratic: cubic segments become quadratic pieces within a tolerance,
// nearly straight quadratics become lines, points of straight runs that
// nearly coincide with the end of the piece before them go, strokes that draw
// nothing go, and per layer the strokes are put in an order and direction
// that needs few style changes and short pen moves.
//
// One optimiser serves a whole export. Per drawing, in order:
// SetCurrentDrawing, (frame size), CleanUpInvisibleStrokes,
// ReduceDegreeAndCopyToSimplifiedMap(2, ...), (scales), FilterLinearBeziers,
// FilterColinearities, Merge, then FindOptimalTraversalOrder per layer.
// The drawing's own strokes stay as they are until Merge.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/VS_Matrix.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/edit/GR_Merge.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CM_PaletteList;
class GR_Color;
class GR_Layer;
class GR_VectorDrawingObj;

class FL_DrawingOptimizer {
public:
    using SimplifiedMap = std::map<GR_VectorStroke*, GR_StrokeData, GR_VectorStroke::SerialLess>;
    // The layer merge's view of the simplified map: each stroke becomes a
    // copy of its simplified data. The map must not change while one is in use.
    class StrokeMap : public GR_Merge::StrokeMap {
    public:
        explicit StrokeMap(const FL_DrawingOptimizer& owner) : m_owner(owner) {}
        GR_StrokeData Convert(GR_VectorStroke* stroke) override;
        const GR_StrokeData* Find(const GR_VectorStroke* stroke) const override;

    private:
        const FL_DrawingOptimizer& m_owner;
        // The entry after the last one found: a merge mostly asks for the
        // strokes in the map's own order.
        mutable SimplifiedMap::const_iterator m_next;
        mutable bool m_hasNext = false;
    };

    FL_DrawingOptimizer(const CM_PaletteList& palettes, const AS_DopeSheetId& scene);
    virtual ~FL_DrawingOptimizer();
    FL_DrawingOptimizer(const FL_DrawingOptimizer&) = delete;
    FL_DrawingOptimizer& operator=(const FL_DrawingOptimizer&) = delete;

    void SetPaletteList(const CM_PaletteList& palettes, const AS_DopeSheetId& scene);
    // The drawing (not owned) becomes current; the simplified map empties.
    void SetCurrentDrawing(GR_VectorDrawingObj* drawing, double drawingScale);
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_access.GetCurrentDrawing(); }
    // Whether a drawing can be read where it is instead of through a copy:
    // a flat stack of layers, no text layer, no pending self-merge, and no
    // stroke the clean-up would change (no cutting or thin lines) or a load
    // would read otherwise (a line of colour 0).
    static bool CanReadInPlace(const GR_VectorDrawingObj& drawing);
    // After SetCurrentDrawing on an empty drawing: the passes read source
    // (not owned, left as it is) and Merge fills the current drawing with
    // what it would leave in a copy of source. Refused (false, nothing set)
    // for a source CanReadInPlace refuses.
    bool SetSourceDrawing(const GR_VectorDrawingObj* source);

    // Cutting lines become plain edges; thin lines between two sides of the
    // same colour object are erased.
    void CleanUpInvisibleStrokes();
    // Mode 2: every stroke's path through the degree reducer (at most
    // quadratic); mode 1: every stroke flattened to a polyline. Other modes
    // do nothing.
    void ReduceDegreeAndCopyToSimplifiedMap(int mode, bool fieldSized);
    // The reduction tolerance for a drawing scale: 100, or 100 / ln(scale)
    // above a scale of 10.
    static double GetTolerance(double drawingScale);

    // The map-wide passes; the first flattens unbalanced quadratics.
    void FilterLinearBeziers();
    void FilterColinearities();
    // The per-path filters (pixel tests through the frame size and scales).
    void FilterLinearBeziers(const GR_BezierPath2d& in, GR_BezierPath2d& out, bool flattenUnbalanced) const;
    void FilterColinearities(const GR_BezierPath2d& in, GR_BezierPath2d& out) const;

    // Every stroke replaced by its simplified data: through the layer merge
    // (as few layers as it allows), or all into one new layer on top.
    void Merge(bool singleLayer);

    // The write order of a layer's strokes; each access names the end where
    // the pen arrives (end 1: drawn head to tail).
    void FindOptimalTraversalOrder(const GR_Layer* layer, std::vector<GR_StrokeAccess>& order);
    GR_StrokeAccess GetBestNextStrokeAccess(const GR_Layer* layer, GR_StrokeAccess& current);
    // The estimated bits of the style change and pen move from the end of
    // from to the start of to (to names the end where drawing starts).
    int Cost(GR_StrokeAccess& from, GR_StrokeAccess& to) const;
    // The search for the nearest unvisited stroke looks near the pen first
    // (a grid of the layer's stroke ends); off, it reads every stroke. Both
    // choose the same stroke: the scan is kept as the reference.
    void SetNearFirstSearch(bool on) { m_nearFirst = on; }

    // Bakes the placement matrix into a copy of source pasted into target.
    void MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix);
    static void MergeDrawingsIntoSingleOne(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target,
                                           const VS_Matrix& matrix, CGraphicOps& ops, GR_DrawingAccess& access);
    // The 2×3 matrix of a 4×4 placement, every term divided by the last
    // diagonal term (left undivided when that term is 0 or not finite).
    static GR_Matrix2x3 ToMatrix2x3(const VS_Matrix& matrix);

    const SimplifiedMap& GetSimplifiedMap() const { return m_simplified; }
    SimplifiedMap& GetSimplifiedMap() { return m_simplified; }

    void SetFrameSize(int width, int height)
    {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    void SetScale(double x, double y)
    {
        m_scaleX = x;
        m_scaleY = y;
    }
    int GetColorCost() const { return m_colorCost; }
    int GetLineStyleCost() const { return m_lineStyleCost; }
    double GetDrawingScale() const { return m_drawingScale; }
    GR_DrawingAccess& GetAccess() { return m_access; }
    CGraphicOps& GetGraphicOps() { return m_ops; }

private:
    // The traversal's view of one stroke of the layer being ordered, in the
    // layer's order: what the cost of reaching it reads, read once.
    struct TraversalEntry {
        GR_VectorStroke* stroke = nullptr;
        GR_Point2d tail, head;
        const GR_Color* colour0 = nullptr;
        const GR_Color* colour1 = nullptr;
        size_t lineStyle = 0; // index in m_lineStyles
        // The colours as indices in m_colourList (0: none), as the grid holds them.
        uint32_t colourIndex0 = 0, colourIndex1 = 0;
        bool visited = false;
        // The grid cells of the tail and the head, when there is a grid.
        uint32_t tailCell = 0, headCell = 0;
    };
    // The bits of a move between two joint positions (0 when they are one).
    int MoveCost(const GR_Point2d& from, const GR_Point2d& to) const;
    // GetBestNextStrokeAccess's search of every unvisited stroke, on the
    // entries: the same choice, without reading each stroke again.
    bool BestOfEntries(const GR_StrokeAccess& current, GR_StrokeAccess& best, int& bestCost) const;
    // The same choice from the grid: only the cells that may hold a stroke
    // end as cheap as the best found so far are read.
    bool BestOfGrid(const GR_StrokeAccess& current, GR_StrokeAccess& best, int& bestCost);
    void BuildGrid();
    // The entry of a stroke of the entries' layer (the first, if listed twice).
    bool entryOf(const GR_VectorStroke* stroke, size_t& index) const;
    bool isVisited(const GR_VectorStroke* stroke) const;
    void markVisited(GR_VectorStroke* stroke);
    // No stroke visited, no entries.
    void forgetVisits();
    // Takes the entry's ends out of their cells (it has been visited).
    void leaveGrid(const TraversalEntry& e, uint32_t index);
    // The least move cost to any point at least distance away along x or y
    // (rate: the smaller of the axes' twips a unit).
    int LeastMoveCost(double distance, double rate) const;
    // The distance along an axis (rate twips a unit) past which a move
    // costs more than limit bits.
    double MoveReach(int limit, double rate) const;
    int gridIndex(double v, double origin, int count) const;

    GR_Point2d toPixels(const GR_Point2d& p) const;
    // The drawing the passes read: the source, else the current drawing.
    const GR_VectorDrawingObj* readDrawing() const;
    // FilterColinearities(in, out) on the points of a run of straight segments.
    void filterColinearPoints(const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out) const;
    void mergeFromSource(bool singleLayer);
    const GR_StrokeData* simplified(const GR_VectorStroke* stroke) const;
    // The simplified map emptied, its entries kept as fresh ones.
    void recycleSimplified();
    // m_simplified[stroke], in a kept entry when there is one.
    GR_StrokeData& freshEntry(GR_VectorStroke* stroke);

    CGraphicOps m_ops;
    GR_DrawingAccess m_access;
    // The strokes visited since the last traversal began: those of the
    // entries by their flags, any other (a joint's stroke the layer does not
    // list) hashed; and how many in all.
    std::unordered_set<const GR_VectorStroke*> m_otherVisited;
    size_t m_visitedCount = 0;
    // The last stroke visited and its entry: the next step starts from it.
    const GR_VectorStroke* m_lastStroke = nullptr;
    size_t m_lastEntry = 0;
    std::vector<GR_LineStyle> m_lineStyles;
    std::vector<size_t> m_strokeLineStyles;
    // Filled while FindOptimalTraversalOrder orders m_entriesLayer.
    std::vector<TraversalEntry> m_entries;
    // The entries by stroke: open addressing over a power-of-two table (no
    // node to allocate per stroke), the first entry of a stroke kept; a
    // null stroke marks a free slot.
    struct EntrySlot {
        const GR_VectorStroke* stroke = nullptr;
        size_t index = 0;
    };
    std::vector<EntrySlot> m_entrySlots;
    size_t m_entryMask = 0;
    size_t slotOf(const GR_VectorStroke* stroke) const;
    const GR_Layer* m_entriesLayer = nullptr;
    // The grid of the unvisited stroke ends (entry index * 2, + 1 for the
    // head) over the layer's box, cell after cell in one array (a cell's
    // ends from its span's begin to its end; a visited end is swapped out
    // past the end), each with its point and its stroke's styles, so the
    // search reads nothing else; m_gridColumns 0 when the layer has no
    // usable grid.
    struct GridCandidate {
        int cost;
        uint32_t end;
    };
    struct GridEnd {
        GR_Point2d at;
        uint32_t end;
        uint32_t lineStyle;
        uint32_t colour0, colour1;
    };
    struct CellSpan {
        uint32_t begin, end;
    };
    std::vector<GridEnd> m_gridEnds;
    std::vector<CellSpan> m_cellSpans;
    std::vector<GridCandidate> m_gridBest;
    // The layer's colours in order, for their indices (1 + place).
    std::vector<const GR_Color*> m_colourList;
    int m_gridColumns = 0, m_gridRows = 0;
    double m_gridX = 0, m_gridY = 0, m_gridCell = 1;
    bool m_nearFirst = true;
    std::set<const GR_Color*> m_colors;
    SimplifiedMap m_simplified;
    std::vector<SimplifiedMap::node_type> m_spareEntries;
    const GR_StrokeData m_blankEntry;
    // The passes' copy of the path they rewrite.
    GR_BezierPath2d m_scratch;
    const GR_VectorDrawingObj* m_source = nullptr;
    int32_t m_colorCost = 4;
    int32_t m_lineStyleCost = 4;
    int32_t m_frameWidth = 500;
    int32_t m_frameHeight = 500;
    double m_scaleX = 0.0002;
    double m_scaleY = 0.0002;
    double m_drawingScale = 1.0;
};
