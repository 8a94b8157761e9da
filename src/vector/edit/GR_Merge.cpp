/*
 * Moves the strokes of several layers into fewer layers, editing the drawing through the facade
 * and bracketing each pass between BeginOperations and EndOperations. The plain merges empty a set
 * of layers into one new layer, while the self-merge re-enters strokes in the layers they already
 * belong to. GR_Merge works in three steps that depend on their order: a node per layer, weighted
 * edges between overlapping layers, then levels derived from the edges, each level becoming one
 * merged layer. The graph and the levels are members shared by these steps, refilled for each
 * merge and cleared at its end.
 */
#include "vector/edit/GR_Merge.h"

#include "vector/graphics/CGraphicOps.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>

// ---- merging through the facade ----

GR_Layer::LayerType GR_DrawingAccess::GetLayerType(const LayerSet& layers) const
{
    // The empty set has no first layer to read a type from, so it answers General, as does a set
    // of mixed types.
    if (layers.empty())
        return GR_Layer::General;
    const GR_Layer::LayerType type = (*layers.begin())->GetType();
    for (const GR_Layer* l : layers)
        if (l->GetType() != type)
            return GR_Layer::General;
    return type;
}

void GR_DrawingAccess::Merge(LayerSet& layers)
{
    if (layers.empty() || !m_drawing)
        return;
    BeginOperations(TopologicalFill);
    GR_Layer* merged = CreateLayerAbove(GetLayerType(layers), nullptr);
    if (merged)
        for (GR_Layer* l : layers)
            for (GR_VectorStroke* s : l->GetStrokes())
                Move(s, merged);
    EndOperations(true);
}

void GR_DrawingAccess::Merge()
{
    if (!m_drawing)
        return;
    LayerSet all;
    for (GR_LayerNode* n = m_drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        all.insert(n->GetLayer());
    Merge(all);
}

void GR_DrawingAccess::SelfMergeCurrentDrawing()
{
    if (!m_drawing)
        return;
    // Only import mode colours heuristically; any other flag value is taken
    // as the legacy mode.
    const bool heuristic = m_drawing->GetSelfMergeMode() == GR_VectorDrawingObj::ImportMerge;
    BeginOperations(heuristic ? HeuristicFill : TopologicalFill);
    for (GR_LayerNode* n = m_drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        GR_Layer* layer = n->GetLayer();
        for (GR_VectorStroke* s : layer->GetStrokes()) {
            // The data is read out before the original is erased, and the copy goes back into the
            // same layer, so the strokes pass through the facade's insertion without a new layer
            // being made.
            GR_StrokeData data;
            s->GetStrokeData(data);
            Insert(data, layer);
            Erase(s);
        }
    }
    EndOperations(true);
    m_drawing->SetSelfMergeMode(GR_VectorDrawingObj::NoMerge);
}

namespace {
// The loader's self-merge of drawings flagged for it, through a facade on a
// context that sees the store's palettes.
void selfMergeHook(GR_VectorDrawingObj& drawing, CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    CGraphicOps ops;
    ops.AttachPalettes(palettes, scene);
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    if (drawing.GetSelfMergeMode() != 0)
        access.SelfMergeCurrentDrawing();
}

// Constructing the one static object at start-up sets the hook pointer, so the drawing class can
// reach the merge without depending on this code.
struct InstallSelfMerge {
    InstallSelfMerge() { GR_VectorDrawingObj::s_selfMergeHook = &selfMergeHook; }
} s_installSelfMerge;
} // namespace

// ---- GR_Merge ----

GR_Merge::Node::Node() : m_serial(GR_NextSerial()) {}

// Both ends store the edge with the same weight. FindMinimalGeometry counts the edges in m_below
// but walks those in m_above, so an edge kept at one end only would upset its count.
void GR_Merge::Node::Connect(Node* lower, int weight)
{
    auto b = m_below.find(lower);
    if (b == m_below.end())
        m_below.emplace(lower, std::max(0, weight));
    else
        b->second = std::max(b->second, weight);
    auto a = lower->m_above.find(this);
    if (a == lower->m_above.end())
        lower->m_above.emplace(this, std::max(0, weight));
    else
        a->second = std::max(a->second, weight);
}

GR_Merge::Graph::~Graph() { Clear(); }

void GR_Merge::Graph::Insert(GR_Layer* layer)
{
    // A second node for the same layer would place its strokes in two levels, so a known layer is
    // skipped. The nodes are owned by the graph and freed in Clear.
    if (!layer || m_byLayer.count(layer))
        return;
    auto* n = new Node();
    n->m_layers.insert(layer);
    m_nodes.insert(n);
    m_byLayer.emplace(layer, n);
}

GR_Merge::Node* GR_Merge::Graph::Find(GR_Layer* layer) const
{
    auto it = m_byLayer.find(layer);
    return it == m_byLayer.end() ? nullptr : it->second;
}

void GR_Merge::Graph::Connect(GR_Layer* upper, GR_Layer* lower, int weight)
{
    Node* u = Find(upper);
    Node* l = Find(lower);
    // A layer without a node is skipped, so Insert has to come first. A node joined to itself
    // would wait for itself and never be placed.
    if (u && l && u != l)
        u->Connect(l, weight);
}

void GR_Merge::Graph::Clear()
{
    for (Node* n : m_nodes)
        delete n;
    m_nodes.clear();
    m_byLayer.clear();
}

GR_Merge::GR_Merge(GR_DrawingAccess& access) : m_access(access) {}

GR_Merge::~GR_Merge() = default;

void GR_Merge::InitializeConstraintGraph() { InitializeConstraintGraph(m_access.GetCurrentDrawing()); }

void GR_Merge::BuildConstraintGraph() { BuildConstraintGraph(m_access.GetCurrentDrawing()); }

void GR_Merge::InitializeConstraintGraph(const GR_VectorDrawingObj* d)
{
    // Clearing comes before the null test, so that no drawing means an empty graph and not the
    // previous one.
    m_graph.Clear();
    if (!d)
        return;
    for (const GR_LayerNode* n = d->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        m_graph.Insert(n->GetLayer());
}

// Compares each layer with those below it by boxes alone. The upper layer is the later one in the
// stack, so edges point one way and the graph has no cycle. The cost grows with the square of the
// number of layers.
void GR_Merge::BuildConstraintGraph(const GR_VectorDrawingObj* d)
{
    if (!d)
        return;
    struct Boxes {
        GR_Layer* layer;
        CM_ColorId_t lineColor;
        GR_Box2d line, fill, translucent, content;
    };
    std::vector<Boxes> layers;
    // A lone layer has no other to be weighed against: its line colour and
    // box, read stroke by stroke, are not needed (its contour boxes are
    // still read: reading them builds its faces).
    const GR_LayerNode* bottom = d->GetBottomLayerNode();
    const bool pairs = bottom && bottom->GetNextLayerNode();
    for (const GR_LayerNode* n = bottom; n; n = n->GetNextLayerNode()) {
        GR_Layer* l = n->GetLayer();
        Boxes b{l, pairs ? l->GetLineStyleColor() : kCM_NoColorId, pairs ? l->GetLineStyleBox() : GR_Box2d(),
                l->GetColoredContourBox(), GR_Box2d(), GR_Box2d()};
        if (m_access.GetGrOps())
            b.translucent = l->GetSemiTransparentContourBox(*m_access.GetGrOps());
        b.content = b.line;
        b.content.Add(b.fill);
        layers.push_back(b);
    }
    const CM_ColorId_t mixed = kCM_NoColorId;
    for (std::size_t j = 0; j < layers.size(); ++j) {
        const Boxes& up = layers[j];
        for (std::size_t i = 0; i < j; ++i) {
            const Boxes& low = layers[i];
            // The value -1 means no edge. The first matching conflict sets 1, and weaker overlaps
            // can only add a 0 afterwards.
            int weight = -1;
            if (up.translucent.IsIntersecting(low.fill))
                weight = 1;
            else if (up.fill.IsIntersecting(low.line))
                weight = 1;
            else if (!(up.lineColor != mixed && up.lineColor == low.lineColor) && up.line.IsIntersecting(low.line))
                weight = 1;
            if (weight < 0 && up.content.IsIntersecting(low.content))
                weight = 0;
            if (weight >= 0)
                m_graph.Connect(up.layer, low.layer, weight);
        }
    }
}

// Finds each node's longest weighted path from the bottom by taking nodes whose lower neighbours
// are all placed. With B over A at weight 1 and C over B at weight 0, the levels are 0, 1 and 1,
// so three layers become two.
void GR_Merge::FindMinimalGeometry()
{
    std::map<Node*, std::size_t, Node::SerialLess> pending;
    std::map<Node*, int, Node::SerialLess> level;
    std::vector<Node*> stack;
    for (Node* n : m_graph.GetNodes()) {
        pending[n] = n->m_below.size();
        level[n] = 0;
        if (n->m_below.empty())
            stack.push_back(n);
    }
    m_levels.clear();
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->m_placed = true;
        const int v = level[n];
        if (m_levels.size() < std::size_t(v) + 1)
            m_levels.resize(std::size_t(v) + 1);
        m_levels[std::size_t(v)].insert(n->m_layers.begin(), n->m_layers.end());
        for (const auto& [m, w] : n->m_above) {
            // The level may still rise while lower neighbours are outstanding. It is final once
            // pending reaches zero, which is why the node is pushed only then.
            level[m] = std::max(level[m], v + w);
            if (--pending[m] == 0)
                stack.push_back(m);
        }
    }
}

// Levels are handled lowest first, so the merged layers are created in the order in which they
// must cover each other. A null map moves the strokes themselves; otherwise each stroke is
// replaced by what the map returns.
void GR_Merge::Merge(StrokeMap* map)
{
    InitializeConstraintGraph();
    BuildConstraintGraph();
    FindMinimalGeometry();
    if (m_access.GetCurrentDrawing()) {
        m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (GR_DrawingAccess::LayerSet& levelLayers : m_levels) {
            GR_Layer* merged = m_access.CreateLayerAbove(m_access.GetLayerType(levelLayers), nullptr);
            if (!merged)
                continue;
            for (GR_Layer* l : levelLayers) {
                for (GR_VectorStroke* s : l->GetStrokes()) {
                    if (!map) {
                        m_access.Move(s, merged);
                        continue;
                    }
                    // The replacement is read while the original still exists, made in the
                    // original's own layer and then moved, so it takes the same route into the
                    // merged layer as an unmapped stroke.
                    const GR_StrokeData data = map->Convert(s);
                    GR_VectorStroke* made = m_access.Insert(data, l);
                    m_access.Move(made, merged);
                    m_access.Erase(s);
                }
            }
        }
        m_access.EndOperations(true);
    }
    // Nodes and levels hold plain pointers to layers the batch has just emptied, so they are
    // dropped here. GetLevels therefore has something to show after FindMinimalGeometry, but not
    // after a merge.
    m_graph.Clear();
    m_levels.clear();
}

void GR_Merge::MergeFrom(const GR_VectorDrawingObj& source, StrokeMap& map)
{
    InitializeConstraintGraph(&source);
    BuildConstraintGraph(&source);
    FindMinimalGeometry();
    if (m_access.GetCurrentDrawing()) {
        m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // The stand-ins are made bottom to top, as a copy's layers are
        // loaded: their serials order them, and the levels' layers with them,
        // as the copy's would be. Touched and left empty, the batch removes
        // them as it removes the emptied layers of a copy.
        std::map<const GR_Layer*, GR_Layer*> standIn;
        for (const GR_LayerNode* n = source.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            standIn[n->GetLayer()] = m_access.CreateLayerAbove(n->GetLayer()->GetType(), nullptr);
        for (const GR_DrawingAccess::LayerSet& levelLayers : m_levels) {
            std::map<GR_Layer*, const GR_Layer*, GR_DrawingAccess::LayerLess> ordered;
            GR_DrawingAccess::LayerSet stand;
            for (GR_Layer* l : levelLayers) {
                GR_Layer* s = standIn[l];
                if (!s)
                    continue;
                ordered.emplace(s, l);
                stand.insert(s);
            }
            GR_Layer* merged = m_access.CreateLayerAbove(m_access.GetLayerType(stand), nullptr);
            if (!merged)
                continue;
            for (const auto& [s, l] : ordered)
                for (const GR_VectorStroke* stroke : l->GetStrokes()) {
                    const GR_StrokeData* held = map.Find(stroke);
                    GR_VectorStroke* made = held ? m_access.Insert(*held, s)
                                                 : m_access.Insert(map.Convert(const_cast<GR_VectorStroke*>(stroke)), s);
                    m_access.Move(made, merged);
                }
        }
        m_access.EndOperations(true);
    }
    m_graph.Clear();
    m_levels.clear();
}
