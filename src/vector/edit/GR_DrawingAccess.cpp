// The edit facade: construction, listeners, the stroke index, recorded stroke
// edits, node edits, pastes and queries. Batches are in
// GR_DrawingAccessBatch.cpp, colour resolution in GR_DrawingAccessColors.cpp.

#include "vector/edit/GR_DrawingAccess.h"

#include "core/platform/PL_WorkerPool.h"
#include "vector/edit/GR_CrossingSearch.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_GeometricHashTable.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <unordered_map>

namespace {
// The strokes per cell, over the drawing's box, beyond which the stroke
// index halves its cells (at most twice).
constexpr double kIndexStrokesPerCell = 4.0;

// Whether cells of that size over the box would hold more strokes each than
// the index is laid out for.
bool crowded(std::size_t strokes, const GR_Box2d& box, double cellWidth, double cellHeight)
{
    // With no measurable box or cell size the answer is no, so newIndex keeps its coarsest grid
    // and LoadMatrix keeps the index it has. The negated tests on the cell sizes also turn a NaN
    // away.
    if (box.IsEmpty() || !std::isfinite(box.GetWidth()) || !std::isfinite(box.GetHeight()) || !(cellWidth > 0.0) ||
        !(cellHeight > 0.0))
        return false;
    // One cell is added before rounding up because a box seldom starts on a cell border and so may
    // reach one column or row further; it also keeps a flat box at one cell rather than none. A
    // box 640 wide over cells of 64 counts ceil(10 + 1) = 11 columns.
    const double cells = std::ceil(box.GetWidth() / cellWidth + 1.0) * std::ceil(box.GetHeight() / cellHeight + 1.0);
    return double(strokes) > kIndexStrokesPerCell * cells;
}

// Works on a copy, so a paste can derive the place of each child in turn from the same parent
// position.
UT_NodePosition extended(const UT_NodePosition& p, unsigned index)
{
    UT_NodePosition r = p;
    r.Append(index);
    return r;
}

// The place just after ref among its siblings: only the last index goes up, so {0, 2, 1} gives {0,
// 2, 2}. Without ref it is the place after the root's last child, {0, 3} where the root has three
// children, and {0, 0} where there is no root yet.
UT_NodePosition above(const UT_Node* ref, const UT_Node* root)
{
    if (ref) {
        std::vector<unsigned> idx = UT_NodePosition(ref).Indexes();
        UT_NodePosition p;
        for (std::size_t i = 0; i < idx.size(); ++i)
            p.Append(i + 1 == idx.size() ? idx[i] + 1 : idx[i]);
        return p;
    }
    return UT_NodePosition{0, root ? root->CountImmediateChildren() : 0u};
}

// Every layer held in the subtree of a node.
void collectLayers(UT_Node* node, std::vector<GR_Layer*>& out)
{
    // A layer node's own children are walked as well, and a layer node holding no layer adds
    // nothing. The node itself must not be null.
    if (auto* ln = dynamic_cast<GR_LayerNode*>(node)) {
        if (ln->GetLayer())
            out.push_back(ln->GetLayer());
    }
    for (UT_Node* c = node->GetFirstChild(); c; c = c->GetNext())
        collectLayers(c, out);
}
} // namespace

// The stamp starts at a fresh value of the shared counter, not at a fixed one that several facades
// would have in common.
GR_DrawingAccess::GR_DrawingAccess(CGraphicOps* ops) : m_ops(ops), m_indexStamp(++GR_DrawingObjModif::m_globalVal) {}

// The pending edits are copied into this facade's own operation memory, so their map does not lean
// on the memory of the facade it was copied from.
GR_DrawingAccess::GR_DrawingAccess(const GR_DrawingAccess& o)
    : m_drawing(o.m_drawing),
      m_ops(o.m_ops),
      m_indexStamp(++GR_DrawingObjModif::m_globalVal),
      m_listeners(o.m_listeners),
      m_fillType(o.m_fillType),
      m_inBatch(o.m_inBatch),
      m_pending(o.m_pending, &m_operationMemory),
      m_movedApart(o.m_movedApart),
      m_touched(o.m_touched),
      m_tally(o.m_tally)
{
    // The copy builds its own stroke index on first use.
}

// The old index goes first, since it points at strokes of the drawing this facade is about to
// leave. The self-assignment test has to come before that, or the facade would throw away its own
// index for nothing.
GR_DrawingAccess& GR_DrawingAccess::operator=(const GR_DrawingAccess& o)
{
    if (this == &o)
        return *this;
    delete m_index;
    m_index = nullptr;
    m_indexRegion.SetEmpty();
    m_indexStamp = ++GR_DrawingObjModif::m_globalVal;
    m_drawing = o.m_drawing;
    m_ops = o.m_ops;
    m_listeners = o.m_listeners;
    m_fillType = o.m_fillType;
    m_inBatch = o.m_inBatch;
    m_pending = o.m_pending;
    m_movedApart = o.m_movedApart;
    m_touched = o.m_touched;
    m_tally = o.m_tally;
    return *this;
}

// The index is what this facade frees by hand; the drawing and the graphics object are merely let
// go of.
GR_DrawingAccess::~GR_DrawingAccess()
{
    delete m_index;
    m_index = nullptr;
    m_drawing = nullptr;
    m_ops = nullptr;
}

// Null, or a drawing of another kind, leaves the facade without a current drawing, and the other
// methods then do nothing or return null or false. Setting the same drawing again returns early
// and so keeps the pending edits and the record of announced layers.
void GR_DrawingAccess::SetCurrentDrawing(GR_DrawingObj* drawing)
{
    auto* d = dynamic_cast<GR_VectorDrawingObj*>(drawing);
    if (d == m_drawing)
        return;
    // Runs while m_drawing still names the drawing being left.
    discardCancelled();
    m_drawing = d;
    // The layers already announced belonged to the former drawing; with the set empty, each layer
    // of the new one is announced at its first change.
    m_touched.clear();
    if (m_drawing && m_drawing->GetSelfMergeMode() != 0)
        SelfMergeCurrentDrawing();
}

void GR_DrawingAccess::AddListener(GR_Listener* listener)
{
    if (listener)
        m_listeners.insert(listener);
}

void GR_DrawingAccess::RemoveListener(GR_Listener* listener)
{
    if (listener)
        m_listeners.erase(listener);
}

void GR_DrawingAccess::callListeners(const UT_Node& node, const Event& event)
{
    if (!m_drawing)
        return;
    // A listener may leave the set while it is being told.
    const ListenerSet listeners = m_listeners;
    // The loop walks the copy but asks the live set before each call, so a listener removed by an
    // earlier one is not called any more. One added meanwhile is not in the copy and first hears
    // of the next event.
    for (GR_Listener* l : listeners)
        if (m_listeners.count(l))
            l->Notify(*m_drawing, node, event);
}

// Insert and Modify events of a layer pass once, until m_touched forgets that layer; a layer
// inserted and then modified is therefore told of only as inserted. Erase and Move events, and
// events of group nodes, always pass.
void GR_DrawingAccess::Notify(const UT_Node& node, const Event& event)
{
    const auto* ln = dynamic_cast<const GR_LayerNode*>(&node);
    if (ln && ln->GetLayer() && (event.GetType() == Event::Insert || event.GetType() == Event::Modify)) {
        if (!m_touched.insert(ln->GetLayer()).second)
            return;
    }
    callListeners(node, event);
}

// Tells listeners of a change to a layer, sharing m_touched with Notify so that the two together
// announce it once. An Erase skips that record both ways: it is always told and does not mark the
// layer.
void GR_DrawingAccess::announce(GR_Layer* layer, Event::Type type)
{
    if (!layer)
        return;
    if (type != Event::Erase) {
        // A batch announces its one layer for every stroke it enters: that
        // layer, already told, is seen without the set's serial comparisons.
        if (m_touched.size() == 1 && *m_touched.begin() == layer)
            return;
        if (!m_touched.insert(layer).second)
            return;
    }
    GR_LayerNode* node = layer->GetLayerNode();
    if (!node)
        return;
    callListeners(*node, Event(type, UT_NodePosition(node)));
}

// Makes the index cover the whole drawing. It is kept only if the drawing's modification stamp is
// the one it was built under, its region is empty (which means it is not limited to a region), and
// its cells have not become overfull by growth; otherwise every stroke is entered anew.
void GR_DrawingAccess::LoadMatrix() const
{
    if (!m_drawing)
        return;
    const uint64_t stamp = m_drawing->GetModifCounter().GetValue();
    // A grid that grew for a stroke far out has cells several times the
    // size it was laid out with, for every later batch: where they hold
    // more strokes each than a grid is laid out for, it is laid out again.
    if (m_index && stamp == m_indexStamp && m_indexRegion.IsEmpty() &&
        !(m_index->HasGrown() && crowded(m_index->GetStrokeCount(), m_drawing->GetBox(), m_index->GetCellWidth(),
                                         m_index->GetCellHeight())))
        return;
    newIndex();
    for (const GR_LayerNode* n = m_drawing->LayerBegin(); n; n = n->GetNextLayerNode())
        for (GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            m_index->Insert(s);
    m_indexStamp = stamp;
}

// The threaded way to find what LoadMatrixNear indexes. False means that nothing was gathered and
// the caller has to walk the layers itself; true leaves the region and its strokes, sorted by
// serial, in the two output arguments.
bool GR_DrawingAccess::gatherNear(const GR_Box2d& near, GR_Box2d& region, std::vector<GR_VectorStroke*>& out) const
{
    // A dense drawing's strokes lie scattered in memory, each box a cache
    // miss or two away down its layer's list: the paths' registry is one
    // table, read in shares on several threads, each entry's box loaded
    // some slots ahead. It also holds the paths of strokes out of every
    // layer (kept for an undo, say): a stroke counts only in one of the
    // drawing's layers, as a walk of the layers finds.
    constexpr std::size_t kFromSlots = 16384, kPerTurn = 4096, kAhead = 16;
    const GR_VectorDrawingObj::SharedPathRegistry& paths = m_drawing->GetSharedPaths();
    const std::size_t slotCount = paths.SlotCount();
    const unsigned threads = apartThreads();
    // Small registries are not worth sharing out: at 16384 slots there are four turns of 4096, the
    // fewest this route ever runs with.
    if (slotCount < kFromSlots || threads <= 1 || !GR_CrossingSearch::Parallel())
        return false;
    std::vector<const GR_Layer*> layers;
    for (const GR_LayerNode* n = m_drawing->LayerBegin(); n; n = n->GetNextLayerNode())
        layers.push_back(n->GetLayer());
    // Sorted by address only so that inDrawing can search it by halves; the order reaches no
    // result.
    std::sort(layers.begin(), layers.end());
    const auto inDrawing = [&layers](const GR_VectorStroke* s) {
        return s->IsLinked() && std::binary_search(layers.begin(), layers.end(), s->GetHolder());
    };
    // Each share of slots read once: the boxes kept beside their entries,
    // one after the other, for the region's second look.
    const std::size_t turns = (slotCount + kPerTurn - 1) / kPerTurn;
    struct Share {
        GR_Box2d grown;
        std::vector<std::pair<const GR_SharedPath*, GR_Box2d>> boxes;
        std::vector<GR_VectorStroke*> found;
    };
    std::vector<Share> shares(turns);
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    // Runs one pass over all turns. Threads draw turn numbers from a common counter, so each share
    // is written by a single thread and needs no lock. The pass must be over before its results
    // are read, since the second pass uses the region and boxes left by the first.
    const auto run = [&](auto&& turn) {
        std::atomic<std::size_t> next{0};
        PL_WorkerPool::Run(int(std::min<std::size_t>(threads, turns)), [&] {
            try {
                for (std::size_t t = next.fetch_add(1); t < turns && !failed.load(std::memory_order_relaxed);
                     t = next.fetch_add(1))
                    turn(t, shares[t]);
            } catch (...) {
                // The exchange lets only the first failing thread write the exception. The others
                // see the flag before their next turn and stop, and the exception is thrown again
                // on the caller's thread once the pool has returned.
                if (!failed.exchange(true))
                    failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
    };
    // The region: the boxes of the strokes meeting the one given ...
    run([&](std::size_t t, Share& share) {
        const std::size_t end = std::min(slotCount, (t + 1) * kPerTurn);
        share.boxes.reserve(end - t * kPerTurn);
        for (std::size_t i = t * kPerTurn; i < end; ++i) {
            if (i + kAhead < end)
                if (const GR_SharedPath* ahead = paths.EntryAt(i + kAhead))
                    __builtin_prefetch(&ahead->box);
            const GR_SharedPath* e = paths.EntryAt(i);
            if (!e)
                continue;
            // Kept even where the box misses the area asked for, because the second pass tests it
            // against the region, which may have grown to reach it.
            share.boxes.emplace_back(e, e->box);
            // The box test is the cheap one and comes first. A path whose strokes all lie outside
            // the drawing's layers must not widen the region.
            if (e->box.IsIntersecting(near) && std::any_of(e->strokes.begin(), e->strokes.end(), inDrawing))
                share.grown.Add(e->box);
        }
    });
    // Starting from the given area keeps it inside the region even if no stroke meets it.
    region = near;
    for (const Share& share : shares)
        if (!share.grown.IsEmpty())
            region.Add(share.grown);
    // The same margin as in LoadMatrixNear's own walk, so that both routes arrive at the same
    // region.
    region.Enlarge(1.0);
    // ... and then every stroke meeting it.
    run([&](std::size_t, Share& share) {
        for (const auto& [e, box] : share.boxes)
            if (box.IsIntersecting(region))
                for (GR_VectorStroke* s : e->strokes)
                    if (inDrawing(s))
                        share.found.push_back(s);
    });
    out.clear();
    for (const Share& share : shares)
        out.insert(out.end(), share.found.begin(), share.found.end());
    // By serial, as the index takes them fastest.
    std::sort(out.begin(), out.end(), GR_VectorStroke::SerialLess());
    return true;
}

// Builds an index of only the strokes around an area and records in m_indexRegion how far it can
// be relied on. Does nothing without a drawing or with an empty area. The index is always rebuilt;
// whether the present one would do is for the caller to decide, as EraseStrokes does.
void GR_DrawingAccess::LoadMatrixNear(const GR_Box2d& near) const
{
    if (!m_drawing || near.IsEmpty())
        return;
    {
        GR_Box2d region;
        std::vector<GR_VectorStroke*> strokes;
        if (gatherNear(near, region, strokes)) {
            newIndex();
            for (GR_VectorStroke* s : strokes)
                m_index->Insert(s);
            // Set after newIndex, which empties the region; left empty, it would pass this partial
            // index off as one of the whole drawing.
            m_indexRegion = region;
            m_indexStamp = m_drawing->GetModifCounter().GetValue();
            return;
        }
    }
    GR_Box2d region = near;
    // The boxes are read once, in layer order: a dense drawing's strokes
    // are not walked a second time. Their list is kept for the next call:
    // fresh memory for a hundred thousand boxes costs more in page faults
    // than reading them.
    static thread_local std::vector<std::pair<GR_VectorStroke*, GR_Box2d>> boxes;
    // Clearing drops the strokes of the previous call, which may no longer exist, but keeps the
    // memory.
    boxes.clear();
    for (const GR_LayerNode* n = m_drawing->LayerBegin(); n; n = n->GetNextLayerNode()) {
        boxes.reserve(boxes.size() + n->GetLayer()->GetStrokeCount());
        for (GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            boxes.emplace_back(s, s->GetBox());
            // Tested against the area asked for, not against the growing region, so the region
            // widens by one step and not from stroke to stroke. With an area from 0 to 10, a
            // stroke from 5 to 20 widens it to 20; one from 18 to 30 does not widen it further,
            // yet is indexed because it meets the result.
            if (boxes.back().second.IsIntersecting(near))
                region.Add(boxes.back().second);
        }
    }
    // A margin for the rounding of pieces cut from those strokes.
    region.Enlarge(1.0);
    newIndex();
    // Needs the finished region: a stroke read early may meet only a part that a later stroke
    // added.
    for (const auto& [s, box] : boxes)
        if (box.IsIntersecting(region))
            m_index->Insert(s);
    m_indexRegion = region;
    m_indexStamp = m_drawing->GetModifCounter().GetValue();
}

// Replaces the index by an empty grid fitted to the drawing. The caller fills it, sets its stamp
// and, for a partial index, its region. The drawing must not be null.
void GR_DrawingAccess::newIndex() const
{
    delete m_index;
    m_index = nullptr;
    m_indexRegion.SetEmpty();
    // The grid always spans 8192 units (so it grows on the same strokes), but
    // a dense drawing gets finer cells: with a hundred strokes per cell every
    // intersection search met most of its neighbourhood.
    const GR_Box2d box = m_drawing->GetBox();
    std::size_t strokes = 0;
    for (const GR_LayerNode* n = m_drawing->LayerBegin(); n; n = n->GetNextLayerNode())
        strokes += n->GetLayer()->GetStrokeCount();
    int split = 1;
    // Cells go from 64 to 32 to 16 units while their number grows from 128 to 256 to 512, so the
    // span stays 8192. 500 strokes over a box of 640 by 640 are too many for 11 × 11 cells (limit
    // 484) but fit 21 × 21 (limit 1764), and the halving stops at 32.
    while (split < 4 && crowded(strokes, box, 64.0 / split, 64.0 / split))
        split *= 2;
    m_index = new GR_GeometricHashTable(box, 128 * split, 64.0 / split);
}

// Without an index there is nothing to keep in step: the next LoadMatrix reads the strokes from
// the layers. The same holds for insertInIndex.
void GR_DrawingAccess::eraseFromIndex(GR_VectorStroke* stroke)
{
    if (m_index)
        m_index->Erase(stroke);
}

void GR_DrawingAccess::insertInIndex(GR_VectorStroke* stroke)
{
    if (m_index)
        m_index->Insert(stroke);
}

// ---- stroke edits ----

GR_VectorStroke* GR_DrawingAccess::Insert(const GR_StrokeData& data, GR_Layer* layer)
{
    // The stroke is made and noted as Inserted but linked into no layer here. Without a layer no
    // stroke is made, and callers get null.
    if (!layer)
        return nullptr;
    auto* s = new GR_VectorStroke(data, layer);
    // The newest serial of all: its place is at the end of the batch.
    m_pending.emplace_hint(m_pending.end(), s, Inserted);
    return s;
}

// Takes over the stroke data: every entry is freed, also when the layer is null and no stroke
// comes of it, and the vector ends empty. Null entries are passed over.
void GR_DrawingAccess::Insert(std::vector<GR_StrokeData*>& data, GR_Layer* layer)
{
    for (GR_StrokeData*& d : data) {
        if (d)
            Insert(*d, layer);
        delete d;
        // Cleared at once, so that if a later insertion throws, the vector holds no pointer to
        // freed data.
        d = nullptr;
    }
    data.clear();
}

// Notes a duplicate of the stroke as Inserted, aimed at the layer. Within one drawing the
// duplicate keeps the original's current layer and only its target differs.
GR_VectorStroke* GR_DrawingAccess::Copy(const GR_VectorStroke* stroke, GR_Layer* layer)
{
    if (!stroke || !layer)
        return nullptr;
    auto* s = new GR_VectorStroke(*stroke);
    s->SetToLayer(layer);
    // A copy taken from another drawing keeps no pointer into that drawing.
    if (!s->GetLayer() || s->GetLayer()->GetDrawing() != layer->GetDrawing())
        s->SetLayer(layer);
    m_pending[s] = Inserted;
    return s;
}

// Notes the erasure without unlinking or freeing anything. A stroke with no entry yet gets one
// here, read as None. One that is already Erased or Discarded stays as it is, so erasing twice is
// harmless.
void GR_DrawingAccess::Erase(GR_VectorStroke* stroke)
{
    if (!stroke)
        return;
    Operation& op = m_pending[stroke];
    switch (op) {
    case Inserted:
        // A stroke created in this batch lies in no layer yet, so it is marked as dropped, not as
        // erased from a layer.
        op = Discarded;
        break;
    case Moved:
        op = Erased;
        // The move is taken back first: the stroke never left its current layer, and that is the
        // layer it is erased from.
        stroke->SetToLayer(stroke->GetLayer());
        break;
    case None:
        op = Erased;
        break;
    default:
        break;
    }
}

// Only the target changes; the stroke stays linked where it is. An inserted stroke remains
// Inserted and simply lands elsewhere, while an erased or discarded one ignores the move.
void GR_DrawingAccess::Move(GR_VectorStroke* stroke, GR_Layer* layer)
{
    if (!stroke || !layer)
        return;
    Operation& op = m_pending[stroke];
    if (op == None)
        op = Moved;
    if (op == Inserted || op == Moved)
        stroke->SetToLayer(layer);
}

void GR_DrawingAccess::MoveApart(GR_VectorStroke* stroke, GR_Layer* layer)
{
    if (!stroke || !layer)
        return;
    // Looked up before Move is called, which would add an entry and overwrite the target layer
    // recorded here.
    const auto it = m_pending.find(stroke);
    // Only a stroke still where it was (no pending edit) is known to meet
    // its layer's other strokes at their ends alone.
    if (it == m_pending.end() && stroke->GetToLayer() && stroke->IsLinked())
        m_movedApart.emplace(stroke->GetSerial(), stroke->GetToLayer()->GetSerial());
    Move(stroke, layer);
}

// Searches instead of indexing the map, so that asking about a stroke does not add an entry for
// it. The cast serves only to match the key type.
GR_DrawingAccess::Operation GR_DrawingAccess::GetOperation(const GR_VectorStroke* stroke) const
{
    auto it = m_pending.find(const_cast<GR_VectorStroke*>(stroke));
    return it == m_pending.end() ? None : it->second;
}

// Erases the layer's strokes as a batch of its own. Walking the live list is possible because
// Erase only records; nothing is unlinked inside the loop.
void GR_DrawingAccess::Erase(GR_Layer* layer)
{
    if (!layer || !m_drawing)
        return;
    BeginOperations(TopologicalFill);
    for (GR_VectorStroke* s : layer->GetStrokes())
        Erase(s);
    EndOperations(true);
}

// As with erasing a layer, the strokes are only recorded in the loop, so the source list can be
// walked directly. The const is cast away because the move sets each stroke's target layer.
void GR_DrawingAccess::Move(const GR_Layer* from, GR_Layer* to)
{
    if (!from || !to || !m_drawing)
        return;
    BeginOperations(TopologicalFill);
    for (const GR_VectorStroke* s : from->GetStrokes())
        Move(const_cast<GR_VectorStroke*>(s), to);
    EndOperations(true);
}

void GR_DrawingAccess::Clear()
{
    if (!m_drawing)
        return;
    BeginOperations(TopologicalFill);
    for (const GR_LayerNode* n = m_drawing->LayerBegin(); n; n = n->GetNextLayerNode())
        for (GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            Erase(s);
    EndOperations(true);
}

// Puts the eraser's strokes in a new layer on top and a copy of each into every other layer they
// may reach, then leaves the cutting to the end of the batch. The data stays the caller's.
void GR_DrawingAccess::EraseStrokes(const std::vector<GR_StrokeData*>& strokes)
{
    if (!m_drawing)
        return;
    // A drawing changed since it was indexed gets an index of the strokes
    // near the eraser's only: an eraser stroke across a dense drawing meets
    // a few hundred of its strokes, and indexing them all cost more than the
    // cuts. A search beyond it indexes the whole drawing.
    GR_Box2d near;
    for (const GR_StrokeData* d : strokes)
        if (d)
            near.Add(d->GetPath().GetBox());
    // The present index will do if the drawing has not changed since and it covers either
    // everything or at least the eraser's box.
    const bool current = m_index && m_drawing->GetModifCounter().GetValue() == m_indexStamp &&
                         (m_indexRegion.IsEmpty() || m_indexRegion.IsContaining(near));
    if (!current && !near.IsEmpty())
        LoadMatrixNear(near);
    BeginOperations(TopologicalFill);
    GR_Layer* eraser = CreateLayerAbove(GR_Layer::General, nullptr);
    // The batch has been opened by now, so it must be closed on this way out too.
    if (!eraser) {
        EndOperations(true);
        return;
    }
    std::vector<GR_VectorStroke*> made;
    GR_Box2d box;
    for (const GR_StrokeData* d : strokes) {
        if (!d)
            continue;
        GR_VectorStroke* s = Insert(*d, eraser);
        made.push_back(s);
        // Taken from the strokes made, not from the data, because a path is rounded to the grid as
        // it enters the drawing.
        box.Add(s->GetBox());
    }
    std::vector<GR_Layer*> layers;
    // The eraser's own layer is left out: it holds the originals already, and copies would double
    // them.
    for (GR_LayerNode* n = m_drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer() != eraser)
            layers.push_back(n->GetLayer());
    for (GR_Layer* layer : layers) {
        // A layer whose box the eraser does not meet gets no copies and so takes no part in the
        // erasing.
        if (!layer->GetBox().IsIntersecting(box))
            continue;
        for (GR_VectorStroke* s : made)
            Copy(s, layer);
    }
    EndOperations(true);
}

// The variant that takes over the data: it is freed only after the edit has read it, and the
// vector is left empty.
void GR_DrawingAccess::Erase(std::vector<GR_StrokeData*>& strokes)
{
    EraseStrokes(strokes);
    for (GR_StrokeData* d : strokes)
        delete d;
    strokes.clear();
}

// Works at once, with no pending entry. Listeners are told before the colour changes, so they can
// still read the former state; the layer told is the stroke's target layer. SetLineStyle keeps the
// same order.
void GR_DrawingAccess::SetColor(GR_VectorStroke* stroke, UT_SharedPtr<GR_Color>& color,
                                GR_VectorStroke::StrokeSide side)
{
    if (!stroke)
        return;
    announce(stroke->GetToLayer(), Event::Modify);
    stroke->SetColor(color, side);
}

void GR_DrawingAccess::SetLineStyle(GR_VectorStroke* stroke, const GR_LineStyle& style)
{
    if (!stroke)
        return;
    announce(stroke->GetToLayer(), Event::Modify);
    stroke->SetLineStyle(style);
}

// ---- node edits ----

UT_Node* GR_DrawingAccess::CreateGroupNodeAt(const UT_NodePosition& position)
{
    // The node is made before the drawing is checked, hence the one failure path that frees it,
    // both without a drawing and when the tree refuses the position.
    auto* node = new UT_Node();
    if (!m_drawing || !m_drawing->InsertNodeAt(position, *node)) {
        delete node;
        return nullptr;
    }
    Notify(*node, Event(Event::Insert, position));
    return node;
}

// Returns null, with the node freed, where the tree refuses the position. Listeners are told only
// once the node is in the tree.
GR_LayerNode* GR_DrawingAccess::CreateLayerNodeAt(GR_Layer::LayerType type, const UT_NodePosition& position)
{
    if (!m_drawing)
        return nullptr;
    auto* node = new GR_LayerNode(new GR_Layer(m_drawing, type));
    if (!m_drawing->InsertNodeAt(position, *node)) {
        delete node;
        return nullptr;
    }
    Notify(*node, Event(Event::Insert, position));
    return node;
}

GR_Layer* GR_DrawingAccess::CreateLayerUnder(GR_Layer::LayerType type, const UT_Node* ref)
{
    // Uses ref's own place, where CreateLayerAbove uses the one after it; without ref this is the
    // very first place under the root.
    GR_LayerNode* n = CreateLayerNodeAt(type, ref ? UT_NodePosition(ref) : UT_NodePosition{0, 0});
    return n ? n->GetLayer() : nullptr;
}

GR_Layer* GR_DrawingAccess::CreateLayerAbove(GR_Layer::LayerType type, const UT_Node* ref)
{
    if (!m_drawing)
        return nullptr;
    GR_LayerNode* n = CreateLayerNodeAt(type, above(ref, m_drawing->GetRootnode()));
    return n ? n->GetLayer() : nullptr;
}

// Makes a layer and fills it in one batch. The stroke data is consumed on every path, also when no
// layer can be made.
GR_Layer* GR_DrawingAccess::CreateLayerAbove(std::vector<GR_StrokeData*>& strokes, GR_Layer::LayerType type,
                                             const GR_Layer* ref)
{
    if (!m_drawing) {
        for (GR_StrokeData* d : strokes)
            delete d;
        strokes.clear();
        return nullptr;
    }
    BeginOperations(TopologicalFill);
    GR_Layer* layer = CreateLayerAbove(type, ref ? ref->GetLayerNode() : nullptr);
    if (!layer) {
        for (GR_StrokeData* d : strokes)
            delete d;
        strokes.clear();
        EndOperations(true);
        return nullptr;
    }
    // Has to be listening before the batch ends, since the batch may erase the new layer. It is a
    // local object, so it must leave the set before this method returns.
    GR_LayerListener listener(*layer);
    AddListener(&listener);
    Insert(strokes, layer);
    EndOperations(true);
    RemoveListener(&listener);
    // Null when the batch erased the layer, in place of a pointer to a layer that is gone.
    return listener.GetEvent().GetType() == Event::Erase ? nullptr : layer;
}

GR_TextNode* GR_DrawingAccess::CreateTextNodeAt(const UT_NodePosition& position)
{
    return CreateTextNodeAtNoUndo(position);
}

// Listeners are not told of text nodes, neither here nor when they are erased or moved.
GR_TextNode* GR_DrawingAccess::CreateTextNodeAtNoUndo(const UT_NodePosition& position)
{
    if (!m_drawing)
        return nullptr;
    auto* node = new GR_TextNode(new GR_TextLayer());
    if (!m_drawing->InsertTextNodeAt(position, *node)) {
        delete node;
        return nullptr;
    }
    return node;
}

GR_TextLayer* GR_DrawingAccess::CreateTextLayerAbove(const UT_Node* ref)
{
    if (!m_drawing)
        return nullptr;
    GR_TextNode* n = CreateTextNodeAtNoUndo(above(ref, m_drawing->GetTextRootnode()));
    return n ? n->GetTextLayer() : nullptr;
}

// The reference layer is ignored: the new text layer always goes after the last one. It differs
// from the NoUndo variant only in the batch around it.
GR_TextLayer* GR_DrawingAccess::CreateTextLayerAbove(const GR_TextLayer*)
{
    if (!m_drawing)
        return nullptr;
    BeginOperations(TopologicalFill);
    // The cast picks the overload taking a node; a bare nullptr would fit both.
    GR_TextLayer* t = CreateTextLayerAbove(static_cast<const UT_Node*>(nullptr));
    EndOperations(true);
    return t;
}

GR_TextLayer* GR_DrawingAccess::CreateTextLayerAboveNoUndo(const GR_TextLayer*)
{
    return CreateTextLayerAbove(static_cast<const UT_Node*>(nullptr));
}

// A layer node loses its strokes in a batch and is not removed here directly, whereas a group node
// is taken out of the tree at once. The result is true for a layer node alone.
bool GR_DrawingAccess::EraseNodeAt(const UT_NodePosition& position)
{
    UT_Node* node = m_drawing ? m_drawing->GetNodeAt(position) : nullptr;
    if (!node)
        return false;
    if (auto* ln = dynamic_cast<GR_LayerNode*>(node)) {
        Erase(ln->GetLayer());
        return true;
    }
    BeginOperations(TopologicalFill);
    LowLevelEraseNode(node);
    EndOperations(true);
    return false;
}

bool GR_DrawingAccess::EraseTextNodeAt(const UT_NodePosition& position)
{
    UT_Node* node = m_drawing ? m_drawing->GetTextNodeAt(position) : nullptr;
    if (!node)
        return false;
    LowLevelEraseTextNode(node);
    return true;
}

// Removes a node and then each parent left without children, stopping below the root. A group
// holding a single layer thus goes together with that layer. The node must belong to this
// drawing's tree of layers, not to its text tree.
bool GR_DrawingAccess::LowLevelEraseNode(UT_Node* node)
{
    if (!node || !m_drawing || node->GetRootnode() != m_drawing->GetRootnode())
        return false;
    while (node) {
        // Told before the removal, while the node still has a position and its content can be
        // read.
        callListeners(*node, Event(Event::Erase, UT_NodePosition(node)));
        // Nothing of the facade may keep pointing into what goes away.
        std::vector<GR_Layer*> layers;
        collectLayers(node, layers);
        for (GR_Layer* layer : layers) {
            for (GR_VectorStroke* s : layer->GetStrokes())
                eraseFromIndex(s);
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                GR_VectorStroke* s = it->first;
                // An entry is dropped if its stroke lies in the vanishing layer or is aimed at it;
                // the others stay pending.
                if (s->GetLayer() != layer && s->GetToLayer() != layer) {
                    ++it;
                    continue;
                }
                eraseFromIndex(s);
                // A stroke in no list would be lost with its entry, so it is freed here. The entry
                // must then be erased by iterator, as below: finding it by key would read the
                // serial of a freed stroke.
                if (!s->IsLinked())
                    delete s;
                it = m_pending.erase(it);
            }
            // A later layer could be created at the same address and would then pass for one
            // already announced.
            m_touched.erase(layer);
        }
        // The parent is read now because the node cannot be asked once it is erased.
        UT_Node* parent = node->GetParent();
        const bool parentIsRoot = !parent || !parent->GetParent();
        if (!m_drawing->Erase(node))
            return false;
        if (parentIsRoot || parent->GetFirstChild())
            break;
        node = parent;
    }
    return true;
}

// Climbs like LowLevelEraseNode, through the text tree; no listeners are called, and there are no
// pending strokes or index entries to drop.
bool GR_DrawingAccess::LowLevelEraseTextNode(UT_Node* node)
{
    if (!node || !m_drawing || node->GetRootnode() != m_drawing->GetTextRootnode())
        return false;
    while (node) {
        UT_Node* parent = node->GetParent();
        const bool parentIsRoot = !parent || !parent->GetParent();
        if (!m_drawing->Erase(node))
            return false;
        if (parentIsRoot || parent->GetFirstChild())
            break;
        node = parent;
    }
    return true;
}

bool GR_DrawingAccess::MoveNode(const UT_NodePosition& to, const UT_NodePosition& from)
{
    if (to == from)
        return true;
    UT_Node* node = m_drawing ? m_drawing->GetNodeAt(from) : nullptr;
    if (!node || !node->GetParent())
        return false;
    // The target is given for the tree with the node still in it, but the insertion happens after
    // the node is detached. It is therefore carried over as if the node had been erased; an empty
    // result means there is no such place, and nothing has been touched yet.
    const UT_NodePosition dest = GR_Utilities::TransformForwardWithEvent(Event(Event::Erase, from), to);
    if (dest.IsEmpty())
        return false;
    node->DetachFromGraph();
    if (m_drawing->InsertNodeAt(dest, *node)) {
        Notify(*node, Event(Event::Move, from, dest));
        return true;
    }
    // With the node detached the tree is the one in which its old position is free, so putting it
    // back there restores the former state.
    m_drawing->InsertNodeAt(from, *node);
    return false;
}

// Follows MoveNode in the text tree. The result position is written only when the node really
// moves; callers passing equal positions keep what they had in it.
bool GR_DrawingAccess::MoveTextNode(const UT_NodePosition& to, const UT_NodePosition& from, UT_NodePosition& result)
{
    if (to == from)
        return true;
    UT_Node* node = m_drawing ? m_drawing->GetTextNodeAt(from) : nullptr;
    if (!node || !node->GetParent())
        return false;
    const UT_NodePosition dest = GR_Utilities::TransformForwardWithEvent(Event(Event::Erase, from), to);
    if (dest.IsEmpty())
        return false;
    node->DetachFromGraph();
    if (m_drawing->InsertTextNodeAt(dest, *node)) {
        result = dest;
        return true;
    }
    m_drawing->InsertTextNodeAt(from, *node);
    return false;
}

// Copies a subtree through the facade's own edits: nodes are created and announced one by one,
// while strokes are only recorded by Copy. Paste therefore opens a batch around it.
void GR_DrawingAccess::PasteNodeAt(const UT_NodePosition& position, const UT_Node& node)
{
    if (!m_drawing)
        return;
    if (const auto* ln = dynamic_cast<const GR_LayerNode*>(&node)) {
        const GR_Layer* source = ln->GetLayer();
        GR_LayerNode* made = CreateLayerNodeAt(source ? source->GetType() : GR_Layer::General, position);
        if (made && source)
            for (const GR_VectorStroke* s : source->GetStrokes())
                Copy(s, made->GetLayer());
        return;
    }
    if (const auto* tn = dynamic_cast<const GR_TextNode*>(&node)) {
        GR_TextNode* made = CreateTextNodeAt(position);
        if (made && tn->GetTextLayer())
            *made->GetTextLayer() = *tn->GetTextLayer();
        return;
    }
    if (!CreateGroupNodeAt(position))
        return;
    // The group has to be in the tree before its children can be placed under it; they get places
    // 0, 1, 2 and so on, in the source's order.
    unsigned i = 0;
    for (const UT_Node* c = node.GetFirstChild(); c; c = c->GetNext(), ++i)
        PasteNodeAt(extended(position, i), *c);
}

// Links the copies straight into the layer, with no pending entries, unlike Copy. Both layer
// pointers are set to the new layer, so nothing points back to the source.
void GR_DrawingAccess::pasteLayerCopies(GR_Layer* layer, const GR_Layer* source)
{
    for (const GR_VectorStroke* s : source->GetStrokes()) {
        auto* c = new GR_VectorStroke(*s);
        c->SetToLayer(layer);
        c->SetLayer(layer);
        // A copy the layer does not take is held by nobody else and is freed here.
        if (!layer->Insert(c))
            delete c;
    }
}

// Brings a layer in line with its source by applying only the recorded change: removals, then
// changes to kept strokes, then additions. All checks come before the first edit, so false means
// that the layer is untouched.
bool GR_DrawingAccess::MirrorLayer(GR_Layer& layer, const GR_Layer& source, const GR_LayerTracker::Change& change)
{
    GR_LayerNode* node = layer.GetLayerNode();
    if (!m_drawing || layer.GetDrawing() != m_drawing || !node || &layer == &source)
        return false;
    const std::size_t count = source.GetStrokeCount();
    // The sizes must add up: 10 strokes before, 2 removed and 3 added require 11 in the source.
    // More removals than strokes are turned away before the subtraction, which is unsigned and
    // would wrap.
    if (layer.GetStrokeCount() != change.countBefore || change.removed.size() > change.countBefore ||
        count != change.countBefore - change.removed.size() + change.added.size())
        return false;
    // Added strokes must be the source's last ones, in order. With 11 strokes and 3 added, the
    // places have to be 8, 9 and 10.
    for (std::size_t k = 0; k < change.added.size(); ++k)
        if (change.added[k] != count - change.added.size() + k)
            return false;
    {
        // The layer's list must run by strictly rising serial, starting above 0.
        uint64_t last = 0;
        for (const GR_VectorStroke* s : layer.GetStrokes()) {
            if (s->GetSerial() <= last)
                return false;
            last = s->GetSerial();
        }
    }
    // Listeners are called directly, so they hear of this change even if the layer was announced
    // before, and they hear of it before any stroke is altered.
    m_touched.insert(&layer);
    callListeners(*node, Event(Event::Modify, UT_NodePosition(node)));
    if (!change.removed.empty()) {
        // The removed places count in the list as it was before, so they are looked up in a
        // snapshot; in the live list each erasure would shift the later ones. Each place must be
        // below countBefore.
        const std::vector<GR_VectorStroke*> list(layer.GetStrokes().begin(), layer.GetStrokes().end());
        for (std::size_t place : change.removed) {
            GR_VectorStroke* s = list[place];
            eraseFromIndex(s);
            layer.Erase(s);
            delete s;
        }
    }
    if (!change.changed.empty()) {
        // The kept strokes are the list's first ones on both sides, in order.
        auto kept = layer.GetStrokes().begin();
        auto from = source.GetStrokes().begin();
        std::size_t i = 0;
        // Both iterators only move forward, so the changed places must come in ascending order.
        // They count in the list after the removals.
        for (std::size_t place : change.changed) {
            for (; i < place; ++i, ++kept, ++from) {
            }
            GR_VectorStroke* s = *kept;
            const GR_VectorStroke* o = *from;
            // Colours are compared as objects, not by value, so the stroke ends up holding the
            // very colour object its source holds. Setting only what differs spares the layer
            // needless notices.
            if (s->GetColor(0).get() != o->GetColor(0).get())
                s->SetColor(o->GetColor(0), 0);
            if (s->GetColor(1).get() != o->GetColor(1).get())
                s->SetColor(o->GetColor(1), 1);
            if (!(s->GetLineStyle() == o->GetLineStyle()))
                s->SetLineStyle(o->GetLineStyle());
        }
    }
    if (!change.added.empty()) {
        // Steps over the kept strokes to reach the added ones: with 11 strokes and 3 added, the
        // first 8 are passed.
        auto from = source.GetStrokes().begin();
        for (std::size_t i = 0; i < count - change.added.size(); ++i)
            ++from;
        for (; from != source.GetStrokes().end(); ++from) {
            auto* c = new GR_VectorStroke(**from);
            c->SetToLayer(&layer);
            c->SetLayer(&layer);
            if (!layer.Insert(c))
                delete c;
        }
    }
    if (layer.GetType() != source.GetType())
        layer.SetType(source.GetType());
    layer.DropCanvasObjects();
    return true;
}

// The direct counterpart of PasteNodeAt: strokes are linked at once and nothing is left pending.
// Text nodes are skipped.
void GR_DrawingAccess::PasteNodeAtPriv(const UT_NodePosition& position, const UT_Node& node)
{
    if (!m_drawing)
        return;
    if (const auto* ln = dynamic_cast<const GR_LayerNode*>(&node)) {
        const GR_Layer* source = ln->GetLayer();
        auto* made = new GR_LayerNode(new GR_Layer(m_drawing, source ? source->GetType() : GR_Layer::General));
        if (!m_drawing->InsertNodeAt(position, *made)) {
            delete made;
            return;
        }
        if (source)
            pasteLayerCopies(made->GetLayer(), source);
        // Told after the strokes are in, so listeners find the layer filled. In PasteNodeAt they
        // are told when the node is created, before its strokes.
        callListeners(*made, Event(Event::Insert, UT_NodePosition(made)));
        return;
    }
    if (dynamic_cast<const GR_TextNode*>(&node))
        return;
    auto* group = new UT_Node();
    if (!m_drawing->InsertNodeAt(position, *group)) {
        delete group;
        return;
    }
    unsigned i = 0;
    for (const UT_Node* c = node.GetFirstChild(); c; c = c->GetNext(), ++i)
        PasteNodeAtPriv(extended(position, i), *c);
    // The children were announced during the recursion, so a group is told of after everything in
    // it.
    callListeners(*group, Event(Event::Insert, UT_NodePosition(group)));
}

// Appends after any nodes already under the root, and updates the drawing's modification flags
// once at the end, since no batch is run for these strokes.
void GR_DrawingAccess::PasteOnEmptyDrawing(const GR_VectorDrawingObj* source)
{
    if (!source || !m_drawing)
        return;
    const UT_Node* root = source->GetConstRootnode();
    unsigned n = m_drawing->GetRootnode() ? m_drawing->GetRootnode()->CountImmediateChildren() : 0;
    if (root)
        for (const UT_Node* c = root->GetFirstChild(); c; c = c->GetNext(), ++n)
            PasteNodeAtPriv(UT_NodePosition{0, n}, *c);
    m_drawing->UpdateModificationFlags();
}

void GR_DrawingAccess::Paste(const GR_VectorDrawingObj* source)
{
    if (!source || !m_drawing || source == m_drawing)
        return;
    const UT_Node* root = m_drawing->GetRootnode();
    // A drawing with layers or a text tree is pasted into as a batch; only one with neither takes
    // the direct way. Pasting a drawing into itself was refused above, since its tree would grow
    // while being walked.
    if ((root && root->GetFirstChild()) || m_drawing->GetTextRootnode()) {
        BeginOperations(TopologicalFill);
        unsigned n = root ? root->CountImmediateChildren() : 0;
        if (const UT_Node* src = source->GetConstRootnode())
            for (const UT_Node* c = src->GetFirstChild(); c; c = c->GetNext(), ++n)
                PasteNodeAt(UT_NodePosition{0, n}, *c);
        EndOperations(true);
    } else {
        PasteOnEmptyDrawing(source);
    }
    // No colour object may stay shared with the source; strokes that shared
    // one keep sharing one.
    std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>> images;
    // Seeded so that a side without colour maps to no colour and the null pointer is never read
    // below.
    images.emplace(nullptr, UT_SharedPtr<GR_Color>());
    // Runs after the paste has finished, over every stroke of the drawing and not just the pasted
    // ones. Two strokes sharing one colour object look up the same entry and receive the same new
    // object.
    for (GR_LayerNode* n = m_drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        for (GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            for (int side = 0; side < 2; ++side) {
                const GR_Color* c = s->GetColor(side).get();
                auto it = images.find(c);
                if (it == images.end())
                    it = images.emplace(c, GR_Color::CreateWith(c->GetColorID(), c->GetMatrix())).first;
                s->SetColor(it->second, side);
            }
        }
    }
}

// ---- queries ----

bool GR_DrawingAccess::GetClosestPoint(const GR_Point2d& p, double maxDistanceSquared,
                                       std::pair<GR_VectorStroke*, double>& out) const
{
    if (!m_drawing)
        return false;
    LoadMatrix();
    if (!m_index)
        return false;
    // The search square reaches as far as the distance allowed: a squared distance of 25 gives a
    // square 10 wide around the point.
    const double r = std::sqrt(maxDistanceSquared);
    GR_Box2d box;
    box.AddClosed(GR_Point2d(p.x - r, p.y - r));
    box.AddClosed(GR_Point2d(p.x + r, p.y + r));
    GR_VectorStroke::StrokeSet candidates;
    m_index->RangeQuery(box, candidates);
    double best = maxDistanceSquared;
    bool found = false;
    for (GR_VectorStroke* s : candidates) {
        // The limit tightens with each hit, so strokes whose box lies further off than the best so
        // far are passed over without reading their path.
        if (s->GetBox().GetDistanceSq(p) > best)
            continue;
        double d = best;
        double t = 0.0;
        // Equality counts as a hit, so a point exactly at the maximum distance is found, and among
        // equally near strokes the one with the highest serial decides.
        if (s->GetClosestPoint(p, d, t) && d <= best) {
            // Gives the first stroke on the path by serial, not necessarily the candidate, so all
            // strokes sharing a path yield the same answer. When nothing is found, the output
            // stays as it was.
            out = {*s->GetSharingStrokesBegin(), t};
            found = true;
            best = d;
        }
    }
    return found;
}

// Adds to the strokes already in the output set, and does not test those again; the set is emptied
// only when there is no drawing.
void GR_DrawingAccess::GetIntersectingVectorStroke(const GR_BezierPath2d& path, GR_VectorStroke::StrokeSet& out,
                                                   bool alsoContainingStart) const
{
    if (!m_drawing) {
        out.clear();
        return;
    }
    LoadMatrix();
    if (!m_index || path.GetNumPointsOnCurve() < 1)
        return;
    // Two searches, because a stroke lying wholly inside the path need not come near its outline:
    // the box query finds those, the path query the ones that may cross it.
    GR_VectorStroke::StrokeSet inBox, onPath;
    m_index->RangeQuery(path.GetBox(), inBox);
    m_index->RangeQuery(path, onPath);
    for (GR_VectorStroke* s : inBox) {
        if (out.count(s))
            continue;
        // One end inside is enough here; a stroke that only passes through, with both ends
        // outside, is left to the crossing test below.
        if (path.IsContaining(s->Head(), GR_Constants::NonZero) || path.IsContaining(s->Tail(), GR_Constants::NonZero))
            out.insert(s);
        else if (alsoContainingStart && s->GetPath().IsContaining(path.GetFromPoint(), GR_Constants::NonZero))
            out.insert(s);
    }
    for (GR_VectorStroke* s : onPath)
        if (!out.count(s) && path.IsIntersecting(s->GetPath(), true))
            out.insert(s);
}
