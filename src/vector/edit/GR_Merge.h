#pragma once
// Merging layers: strokes of several layers moved into fewer layers in one
// batch of the edit facade, so they are cut against each other and their
// faces recoloured with upper layers winning. GR_Merge finds the smallest
// stack of merged layers that looks like the stack it replaces: layers that
// do not conflict share a merged layer, layers that must keep their order go
// to different ones.

#include "vector/edit/GR_DrawingAccess.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class GR_Merge {
public:
    // Replacement data for a stroke; implementations belong to the callers.
    class StrokeMap {
    public:
        virtual ~StrokeMap() = default;
        virtual GR_StrokeData Convert(GR_VectorStroke* stroke) = 0;
        // The replacement held by the map, if it holds one, read where it is
        // instead of copied out: what Convert would return (null: ask Convert).
        virtual const GR_StrokeData* Find(const GR_VectorStroke*) const { return nullptr; }
    };

    class Node {
    public:
        struct SerialLess {
            bool operator()(const Node* a, const Node* b) const { return a->m_serial < b->m_serial; }
        };
        using EdgeMap = std::map<Node*, int, SerialLess>;

        Node();
        // below[lower] and lower's above[this] become the larger of their value and weight.
        void Connect(Node* lower, int weight);

        uint64_t GetSerial() const { return m_serial; }
        GR_DrawingAccess::LayerSet m_layers;
        EdgeMap m_above;
        EdgeMap m_below;
        bool m_placed = false;

    private:
        uint64_t m_serial;
    };

    class Graph {
    public:
        Graph() = default;
        Graph(const Graph&) = delete;
        Graph& operator=(const Graph&) = delete;
        virtual ~Graph();
        // A node for the layer unless it has one already.
        void Insert(GR_Layer* layer);
        // Weight 1: upper strictly above lower; 0: they may share a level.
        void Connect(GR_Layer* upper, GR_Layer* lower, int weight);
        void Clear();
        Node* Find(GR_Layer* layer) const;
        const std::set<Node*, Node::SerialLess>& GetNodes() const { return m_nodes; }

    private:
        std::set<Node*, Node::SerialLess> m_nodes;
        std::map<GR_Layer*, Node*, GR_DrawingAccess::LayerLess> m_byLayer;
    };

    explicit GR_Merge(GR_DrawingAccess& access);
    GR_Merge(const GR_Merge&) = delete;
    GR_Merge& operator=(const GR_Merge&) = delete;
    virtual ~GR_Merge();

    virtual void Merge(StrokeMap* map);
    // The current drawing, empty, receives what Merge(map) would leave in a
    // copy of source: the levels are found from source's layers, each of
    // them stands in the batch as an empty layer of its type, and every
    // stroke's replacement is made in its stand-in and moved up as Merge
    // moves it. source is only read; it must be a flat stack of layers.
    void MergeFrom(const GR_VectorDrawingObj& source, StrokeMap& map);
    void InitializeConstraintGraph();
    void BuildConstraintGraph();
    void FindMinimalGeometry();

    const Graph& GetGraph() const { return m_graph; }
    const std::vector<GR_DrawingAccess::LayerSet>& GetLevels() const { return m_levels; }

private:
    void InitializeConstraintGraph(const GR_VectorDrawingObj* drawing);
    void BuildConstraintGraph(const GR_VectorDrawingObj* drawing);

    GR_DrawingAccess& m_access;
    Graph m_graph;
    std::vector<GR_DrawingAccess::LayerSet> m_levels;
};
