#pragma once
// The change events of a vector drawing's node trees and the listeners that
// receive them. The edit facade sends, synchronously: Insert after a node was
// inserted, Erase before a node is removed, Modify before the first change of
// a layer's content in a batch, Move after a node was moved (old and new
// position, the new one counted in the tree after the move).
//
// Listeners carry a serial number: wherever listeners are kept in a set, that
// number orders them, never their addresses.
//
// The facade itself is the one way tools change a drawing: stroke edits are
// recorded between BeginOperations and EndOperations and carried out when the
// batch closes (crossing strokes cut, face colours resolved, needless strokes
// and emptied layers removed); node edits, pastes and merges go through it
// too. Every order that would follow addresses follows serial numbers.

#include "core/base/UT_Node.h"
#include "core/base/UT_SharedPtr.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_LayerTracker.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class CGraphicOps;
class GR_BezierPath2d;
class GR_Color;
class GR_Component;
class GR_Contour;
class GR_DrawingObj;
class GR_GeometricHashTable;
class GR_Layer;
class GR_LayerNode;
class GR_LineStyle;
class GR_TextLayer;
class GR_TextNode;
class GR_VectorDrawingObj;

class GR_DrawingAccess {
public:
    class GR_Listener {
    public:
        class Event {
        public:
            enum Type : int { Insert = 0, Erase = 1, Modify = 2, Move = 3 };

            Event() = default;
            Event(Type type, const UT_NodePosition& position) : m_type(type), m_first(position) {}
            Event(Type type, const UT_NodePosition& first, const UT_NodePosition& second)
                : m_type(type), m_first(first), m_second(second)
            {
            }

            Type GetType() const { return m_type; }
            const UT_NodePosition& GetFirstPosition() const { return m_first; }
            const UT_NodePosition& GetSecondPosition() const { return m_second; }

            bool operator==(const Event& o) const
            {
                return m_type == o.m_type && m_first == o.m_first && m_second == o.m_second;
            }

        private:
            Type m_type = Modify;
            UT_NodePosition m_first;
            UT_NodePosition m_second;
        };

        GR_Listener();
        GR_Listener(const GR_Listener&);
        GR_Listener& operator=(const GR_Listener&) { return *this; }
        virtual ~GR_Listener() = default;
        virtual void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) = 0;

        uint64_t GetSerial() const { return m_serial; }
        struct SerialLess {
            bool operator()(const GR_Listener* a, const GR_Listener* b) const { return a->m_serial < b->m_serial; }
        };

    private:
        uint64_t m_serial;
    };
    using Event = GR_Listener::Event;
    using ListenerSet = std::set<GR_Listener*, GR_Listener::SerialLess>;

    // Follows one layer: remembers the last event sent for its node.
    class GR_LayerListener : public GR_Listener {
    public:
        explicit GR_LayerListener(GR_Layer& layer) : m_event(Event::Insert, UT_NodePosition()), m_layer(&layer) {}
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        const Event& GetEvent() const { return m_event; }
        GR_Layer* GetLayer() const { return m_layer; }

    private:
        Event m_event;
        GR_Layer* m_layer;
    };

    // Records every event except Modify, in arrival order.
    class GR_ChangeListener : public GR_Listener {
    public:
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        const std::vector<Event>& GetEvents() const { return m_events; }
        void Clear() { m_events.clear(); }

        // Where a node that was at the position before the first event is now
        // (empty: erased).
        UT_NodePosition GetTranslatedLayerPosition(const UT_NodePosition& position) const;
        // The positions, now, of the nodes inserted since recording began.
        void GetAllNewLayerPosition(std::set<UT_NodePosition>& out) const;
        // Their layers, in ascending position (null for nodes that are not layer nodes).
        void GetAllNewLayers(const GR_VectorDrawingObj& drawing, std::vector<GR_Layer*>& out) const;

        template <class It>
        static UT_NodePosition WalkPosition(const UT_NodePosition& position, It first, It last, bool* gone = nullptr);

    protected:
        std::vector<Event> m_events;
    };

    // ---- the facade ----

    // Pending state of one stroke in a batch.
    enum Operation : int { None = 0, Inserted = 1, Moved = 2, Erased = 3, Discarded = 4 };
    // Colour resolution of a batch: 1 and 3 topological, 4 and 5 heuristic, others none.
    enum FillType : int { TopologicalFill = 1, DominantTopologicalFill = 3, HeuristicFill = 4 };

    // A batch's map takes its nodes from the facade's own memory: a crossing
    // stroke's pass enters and drops tens of thousands.
    using OperationMap = std::pmr::map<GR_VectorStroke*, Operation, GR_VectorStroke::SerialLess>;

    // One cut of a path.
    struct Intersection {
        GR_Point2d point;
        GR_VectorStroke* stroke = nullptr;  // the first, by serial, of the strokes sharing the path
        double parameter = 0.0;
        bool cutByCuttingLine = false;
        // The stroke's serial (0: read it from the stroke), kept beside it: a crossing
        // stroke's cuts are ordered in thousands of comparisons, and the
        // strokes lie scattered in memory.
        uint64_t serial = 0;
    };
    // Stroke serial, then parameter.
    struct IntersectionLess {
        bool operator()(const Intersection& a, const Intersection& b) const;
    };
    // Its nodes may come from a batch's own memory (a crossing stroke's
    // tens of thousands of cuts are made and dropped together).
    using IntersectionSet = std::pmr::set<Intersection, IntersectionLess>;

    // Net crossings into a colour of one source layer.
    struct ColorElement {
        GR_Layer* layer = nullptr;
        UT_SharedPtr<GR_Color> color;
        int count = 0;
        // The order of colour objects of one layer (first-seen rank in the facade).
        uint64_t rank = 0;
        // Same layer: by colour rank; else by the layers' node positions.
        bool operator<(const ColorElement& o) const;
    };
    using StrokeAccessLess = GR_StrokeAccess::SerialLess;
    struct StrokeAccessHash {
        std::size_t operator()(const GR_StrokeAccess& a) const
        {
            return std::hash<const void*>()(a.GetStroke()) ^ std::size_t(a.GetExtremity());
        }
    };
    struct LayerLess {
        bool operator()(const GR_Layer* a, const GR_Layer* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using LayerSet = std::set<GR_Layer*, LayerLess>;

    explicit GR_DrawingAccess(CGraphicOps* ops);
    GR_DrawingAccess(const GR_DrawingAccess& o);
    GR_DrawingAccess& operator=(const GR_DrawingAccess& o);
    virtual ~GR_DrawingAccess();

    void SetCurrentDrawing(GR_DrawingObj* drawing);
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_drawing; }
    CGraphicOps* GetGrOps() const { return m_ops; }
    void SetGrOps(CGraphicOps* ops) { m_ops = ops; }
    void AddListener(GR_Listener* listener);
    void RemoveListener(GR_Listener* listener);
    // Node rule: a layer node's Insert or Modify is heard once per batch.
    void Notify(const UT_Node& node, const Event& event);
    void LoadMatrix() const;
    // The stroke index over only the strokes near a region, for batches
    // whose strokes all lie near it (the cutter's): the region grows by the
    // boxes of the strokes meeting it, and the index takes every stroke
    // meeting that. A batch keeps it while current; a search of a stroke
    // beyond it, and every other query, index the whole drawing first.
    void LoadMatrixNear(const GR_Box2d& region) const;
    const GR_GeometricHashTable* GetStrokeIndex() const { return m_index; }

    // ---- stroke edits (inside a batch) ----
    GR_VectorStroke* Insert(const GR_StrokeData& data, GR_Layer* layer);
    void Insert(std::vector<GR_StrokeData*>& data, GR_Layer* layer);
    GR_VectorStroke* Copy(const GR_VectorStroke* stroke, GR_Layer* layer);
    void Erase(GR_VectorStroke* stroke);
    void Move(GR_VectorStroke* stroke, GR_Layer* layer);
    // As Move, for a stroke that sits in its layer: the strokes of one layer
    // already meet only at their ends, so the batch does not search two
    // strokes moved this way out of the same layer against each other.
    void MoveApart(GR_VectorStroke* stroke, GR_Layer* layer);
    void Erase(GR_Layer* layer);
    void Move(const GR_Layer* from, GR_Layer* to);
    void Clear();
    void EraseStrokes(const std::vector<GR_StrokeData*>& strokes);
    void Erase(std::vector<GR_StrokeData*>& strokes);
    void SetColor(GR_VectorStroke* stroke, UT_SharedPtr<GR_Color>& color, GR_VectorStroke::StrokeSide side);
    void SetLineStyle(GR_VectorStroke* stroke, const GR_LineStyle& style);
    // The pending state of a stroke (None when it has no entry).
    Operation GetOperation(const GR_VectorStroke* stroke) const;
    const OperationMap& GetPendingOperations() const { return m_pending; }
    bool IsInBatch() const { return m_inBatch; }
    FillType GetFillType() const { return m_fillType; }
    const LayerSet& GetTouchedLayers() const { return m_touched; }

    // ---- node edits ----
    UT_Node* CreateGroupNodeAt(const UT_NodePosition& position);
    GR_LayerNode* CreateLayerNodeAt(GR_Layer::LayerType type, const UT_NodePosition& position);
    GR_Layer* CreateLayerUnder(GR_Layer::LayerType type, const UT_Node* ref);
    GR_Layer* CreateLayerAbove(GR_Layer::LayerType type, const UT_Node* ref);
    GR_Layer* CreateLayerAbove(std::vector<GR_StrokeData*>& strokes, GR_Layer::LayerType type, const GR_Layer* ref);
    GR_TextNode* CreateTextNodeAt(const UT_NodePosition& position);
    GR_TextNode* CreateTextNodeAtNoUndo(const UT_NodePosition& position);
    GR_TextLayer* CreateTextLayerAbove(const UT_Node* ref);
    GR_TextLayer* CreateTextLayerAbove(const GR_TextLayer* ignored);
    GR_TextLayer* CreateTextLayerAboveNoUndo(const GR_TextLayer* ignored);
    bool EraseNodeAt(const UT_NodePosition& position);
    bool EraseTextNodeAt(const UT_NodePosition& position);
    bool LowLevelEraseNode(UT_Node* node);
    bool LowLevelEraseTextNode(UT_Node* node);
    bool MoveNode(const UT_NodePosition& to, const UT_NodePosition& from);
    bool MoveTextNode(const UT_NodePosition& to, const UT_NodePosition& from, UT_NodePosition& result);
    void PasteNodeAt(const UT_NodePosition& position, const UT_Node& node);
    void PasteNodeAtPriv(const UT_NodePosition& position, const UT_Node& node);
    void PasteOnEmptyDrawing(const GR_VectorDrawingObj* source);
    void Paste(const GR_VectorDrawingObj* source);
    // Outside a batch: brings the layer, which held what the source held
    // when the tracker's change began, to what the source holds now by
    // redoing that change only (strokes copied as a paste copies them, kept
    // strokes given the source's colour objects and line style, the source's
    // type). The listeners hear the layer's Modify first, whatever the batch
    // heard before, so an undo capture keeps just the change. False, the
    // layer untouched, when its strokes are not the ones the change started
    // from by count, or when the result would not be what a paste of the
    // source gives: the layer's strokes out of serial order, or strokes
    // linked elsewhere than after the kept ones (their serials would then
    // not follow the list as a paste's do).
    bool MirrorLayer(GR_Layer& layer, const GR_Layer& source, const GR_LayerTracker::Change& change);

    // ---- queries ----
    bool GetClosestPoint(const GR_Point2d& p, double maxDistanceSquared,
                         std::pair<GR_VectorStroke*, double>& out) const;
    void GetIntersectingVectorStroke(const GR_BezierPath2d& path, GR_VectorStroke::StrokeSet& out,
                                     bool alsoContainingStart) const;

    // ---- batches ----
    void BeginOperations(FillType fill);
    void EndOperations(bool cleanUpColours);
    void ExecuteOperations(OperationMap& map);
    void FindIntersections(OperationMap& map, IntersectionSet& cuts);
    // FindIntersections for a pass whose strokes each search only what came
    // before them, walked on several threads; false (nothing done) when the
    // pass is not such a one.
    bool findIntersectionsApart(OperationMap& map, IntersectionSet& cuts);
    void SplitStrokes(IntersectionSet& cuts, OperationMap& map);
    void CleanUpStrokes(GR_Layer* layer, bool cleanUpColours);

    // ---- colour resolution ----
    void ResolveColors(GR_Layer* layer);
    void TopologicalResolveColors(GR_Layer* layer);
    void TopologicalResolveColors(GR_Contour* contour);
    void HeuristicResolveColors(GR_Layer* layer);
    void SetContourColorAndLineStyle(GR_Contour* contour);
    bool GetTopColorElement(ColorElement& out) const;
    void InsertColor(GR_Layer* layer, const UT_SharedPtr<GR_Color>& color, int delta);
    const std::set<ColorElement>& GetColorTally() const { return m_tally; }
    void ClearColorTally();
    void CleanUpColors(GR_Layer* layer);
    void CleanUpColors(GR_Component* component);
    void CleanUpColors(GR_Contour* contour);
    static bool IsContourColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color);
    static bool IsContourAndChildrenColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color);
    void SetContourColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color);
    void SetContourAndChildrenColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color);
    static void FindConnectedLineStyles(GR_VectorStroke* stroke, GR_VectorStroke::StrokeSet& out);

    // ---- merge ----
    GR_Layer::LayerType GetLayerType(const LayerSet& layers) const;
    void Merge(LayerSet& layers);
    void Merge();
    void SelfMergeCurrentDrawing();

    // The line style a stroke gets when it is only a boundary between fills.
    static GR_LineStyle BoundaryLineStyle();

private:
    void announce(GR_Layer* layer, Event::Type type);
    void callListeners(const UT_Node& node, const Event& event);
    uint64_t colorRank(const UT_SharedPtr<GR_Color>& color);
    // The layer's top-level components a resolution need walk (those not
    // settled), and the colours of theirs that a walk of all would have met
    // first in a settled one, with its place; false when all are to be walked.
    using EarlyColors = std::vector<std::pair<std::size_t, UT_SharedPtr<GR_Color>>>;
    bool planResolution(GR_Layer* layer, const std::vector<GR_Component*>& top, std::vector<GR_Component*>& walk,
                        EarlyColors& early);
    void discardCancelled();
    bool pollCancel();
    // An empty index on the grid a whole index of the drawing takes.
    void newIndex() const;
    void eraseFromIndex(GR_VectorStroke* stroke);
    void insertInIndex(GR_VectorStroke* stroke);
    // Ends a batch's cutting: the pending strokes stay as executed.
    void settleUncut(OperationMap& map);
    // What a pass's execution carries from one stretch of its map to the
    // next, until it is finished.
    struct Execution;
    void executeStretch(OperationMap::iterator from, OperationMap::iterator to, Execution& x);
    // The cells in the index of a walked pass's strokes, made on whichever
    // threads take a share of them.
    struct PassCells;
    // The map's strokes before firstInserted, all going, as executeStretch
    // carries them out; the index's part on another thread when they are
    // many, and the cells of the pass to come on others meanwhile.
    void executeGoing(OperationMap& map, OperationMap::iterator firstInserted, Execution& x,
                      PassCells* ahead = nullptr, GR_Layer::ApartEntry* apart = nullptr);
    // A stroke entering its layer, as the execution enters it; false when refused.
    bool enterComing(GR_VectorStroke* stroke, Execution& x, const GR_Layer::JointHint* tailHint = nullptr);
    // The map's strokes from the list's first on, all entering, as
    // executeStretch carries them out; through the apart entry when given
    // (opened here, for the list's strokes), unless it refuses them.
    // The strokes' polls come first then, and opened is called once the
    // entry may start, before this thread enters any.
    void executeComing(OperationMap& map, const std::vector<GR_VectorStroke*>& coming, Execution& x,
                       const std::vector<GR_Layer::JointHint>& tailHints, GR_Layer::ApartEntry* apart = nullptr,
                       const std::function<void()>& opened = {});
    static void dropKeptJoints(Execution& x);
    // Frees the strokes the execution dropped so far; their entries leave the map.
    void freeDropped(OperationMap& map, Execution& x);
    void finishExecution(OperationMap& map, Execution& x);
    // A pass of strokes going and then strokes coming, the new ones entered
    // in their layers while they are searched on other threads: the map
    // executed and searched as ExecuteOperations and FindIntersections
    // would; false (nothing done) when the pass is not such a one.
    bool executeWhileSearching(OperationMap& map, IntersectionSet& cuts);
    // Whether a pass of this many new strokes is searched on several threads.
    bool apartWalkable(std::size_t strokes) const;
    static unsigned apartThreads();
    // The strokes near a region for LoadMatrixNear, and the region grown
    // (see there), found on several threads; false when the drawing is too
    // small for them (nothing is set then).
    bool gatherNear(const GR_Box2d& near, GR_Box2d& region, std::vector<GR_VectorStroke*>& out) const;
    // The joints of a dense hashed layer whose circles hold an overlap, by
    // point, found on several threads; false (nothing done) when the layer
    // is not such a one.
    static bool jointsOfOverlaps(const GR_Layer& layer, std::size_t guardSteps, std::vector<const GR_Joint*>& out);
    // The walk of findIntersectionsApart over the pass's strokes, in the
    // map's order; with an execution, the strokes (the map's from its first
    // inserted on) are executed by the calling thread during the walk, given
    // their tails' joint hints when there are as many. ahead, when given,
    // holds the strokes' cells made so far. False (nothing searched) when a
    // stroke is not of such a pass.
    // With an entry apart, the pieces' joints are entered on threads of
    // their own, and with freeFirst the execution's dropped strokes are
    // freed by the calling thread meanwhile, before any search.
    bool walkApart(OperationMap& map, IntersectionSet& cuts, const std::vector<GR_VectorStroke*>& strokes,
                   Execution* executing, PassCells* ahead = nullptr,
                   const std::vector<GR_Layer::JointHint>* tailHints = nullptr, GR_Layer::ApartEntry* apart = nullptr,
                   bool freeFirst = false);
    // FindIntersections' walk of one stroke after another on this thread.
    void findIntersectionsInTurn(OperationMap& map, IntersectionSet& cuts);
    // group: the strokes sharing the representative's path, by serial; data
    // is any record, overwritten.
    void buildPieces(GR_VectorStroke* representative, const std::vector<GR_VectorStroke*>& group,
                     const Intersection* from, const Intersection* to, GR_StrokeData& data, OperationMap& map,
                     bool& cancelled);
    void markCut(const std::vector<GR_VectorStroke*>& group, OperationMap& map, OperationMap::iterator hint);
    bool cutRun(const Intersection* const* run, std::size_t runSize, const std::vector<GR_VectorStroke*>& group,
                GR_StrokeData& data, OperationMap& map, OperationMap::iterator& firstPiece);
    bool cutPieces(const Intersection* const* run, std::size_t runSize, const std::vector<GR_VectorStroke*>& group,
                   GR_StrokeData& data, OperationMap& map);
    // SplitStrokes' cutting on several threads, for many cut strokes, the
    // drawing's registry first given room for that many more paths; false
    // (nothing done) when it is not worth it.
    bool splitApart(const std::vector<const Intersection*>& cutsInOrder, const std::vector<std::size_t>& runStarts,
                    OperationMap& map, std::size_t paths);
    void pasteLayerCopies(GR_Layer* layer, const GR_Layer* source);

    GR_VectorDrawingObj* m_drawing = nullptr;
    CGraphicOps* m_ops = nullptr;
    mutable GR_GeometricHashTable* m_index = nullptr;
    mutable uint64_t m_indexStamp = 0;
    // Where a partial index answers for (empty: the index is whole).
    mutable GR_Box2d m_indexRegion;
    ListenerSet m_listeners;
    FillType m_fillType = TopologicalFill;
    bool m_inBatch = false;
    bool m_cancelled = false;
    // The pending map's nodes, each made once in a batch and all freed
    // together once the map is empty again (see releaseOperations). Used by
    // the thread that changes the map at the time, one at a time.
    std::pmr::monotonic_buffer_resource m_operationMemory;
    OperationMap m_pending{&m_operationMemory};
    void releaseOperations();
    // Empties the pending map at once.
    void forgetOperations(OperationMap& map);
    // The new strokes a split on several threads made into an empty map, in
    // the map's order (after every stroke it cut), and the layers they go
    // to, each where it first comes: the pass of them takes these rather
    // than read the whole map and every stroke again. Good while the map
    // named holds as many entries as when the split ended.
    struct SplitPass {
        const OperationMap* map = nullptr;
        std::size_t entries = 0;
        std::vector<GR_VectorStroke*> pieces;
        std::vector<GR_Layer*> layers;
        // Each piece's hint for its tail where that is a cut (layer null elsewhere).
        std::vector<GR_Layer::JointHint> tailHints;
        // The pieces (by place, in order) whose paths are also those of
        // strokes the pass erases, and only theirs.
        std::vector<std::size_t> sharingWithGoing;
    };
    SplitPass m_split;
    // Whether every other stroke on piece's path is erased in map.
    static bool sharesOnlyWithGoing(const GR_VectorStroke* piece, const OperationMap& map);
    // The strokes given to MoveApart in this batch (stroke serial to the
    // serial of the layer they sat in): serials, as a stroke the batch frees
    // may give its address to a new piece.
    std::unordered_map<uint64_t, uint64_t> m_movedApart;
    LayerSet m_touched;
    std::set<ColorElement> m_tally;
    // The stamp of the running topological resolution: strokes carry their
    // accesses' contours under it (GR_VectorStroke::SetPassContour).
    uint64_t m_contourPass = 0;
    std::size_t m_contourAccesses = 0;
    // The walk's stack and path of each depth of nested resolution, kept
    // from one contour to the next (a dense layer has thousands).
    struct ResolveScratch {
        std::vector<GR_StrokeAccess> stack;
        std::vector<GR_StrokeAccess> path;
    };
    std::vector<std::unique_ptr<ResolveScratch>> m_resolveScratch;
    std::size_t m_resolveDepth = 0;
    // First-seen rank of each colour object met by the tally; the reference
    // keeps the object alive so its entry can never be reused.
    std::unordered_map<const GR_Color*, std::pair<uint64_t, UT_SharedPtr<GR_Color>>> m_colorRanks;
    uint64_t m_nextColorRank = 0;
    // The last topological resolution of a layer, for its clean-up to settle
    // the components it walked; and whether a clean-up left a colour that a
    // later one could replace (a palette's kind of colour can change).
    const GR_Layer* m_settlingLayer = nullptr;
    uint64_t m_settlingPass = 0;
    bool m_cleanUpFragile = false;
};

// The colour most common, by stroke length, along a contour's boundary
// (overlapping strokes at a joint count too); null when the walk is empty.
UT_SharedPtr<GR_Color> GetBestContourColor(const GR_Contour* contour);

namespace GR_Utilities {
using Event = GR_DrawingAccess::GR_Listener::Event;

// Where a node at P before the event is after it (empty: it no longer exists).
UT_NodePosition TransformForwardWithEvent(const Event& event, const UT_NodePosition& P);
// Where a node at P after the event was before it (empty: it did not exist).
UT_NodePosition TransformBackwardWithEvent(const Event& event, const UT_NodePosition& P);

// The forward transforms of the events in order, stopping once the position is empty.
template <class It>
UT_NodePosition WalkForward(It first, It last, const UT_NodePosition& P)
{
    UT_NodePosition p = P;
    for (; first != last && !p.IsEmpty(); ++first)
        p = TransformForwardWithEvent(*first, p);
    return p;
}
} // namespace GR_Utilities

template <class It>
UT_NodePosition GR_DrawingAccess::GR_ChangeListener::WalkPosition(const UT_NodePosition& position, It first, It last,
                                                                  bool* gone)
{
    UT_NodePosition p = GR_Utilities::WalkForward(first, last, position);
    if (gone)
        *gone = p.IsEmpty();
    return p;
}
