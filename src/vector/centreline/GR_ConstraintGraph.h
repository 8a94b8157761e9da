#pragma once
// Stacking constraints between strokes: "a must be placed before b" edges,
// and the pick of the next stroke to place. A cycle never blocks: the node
// with the fewest predecessors is taken and its remaining constraints are
// dropped. Keys are ordered by Less (serial numbers, never addresses).

#include <cstddef>
#include <map>
#include <set>

template <class Key, class Less = std::less<Key>>
class GR_ConstraintGraph {
public:
    struct ConstraintGraphNode {
        std::set<Key, Less> successors;   // placed after this one
        std::set<Key, Less> predecessors; // placed before this one
    };
    using Map = std::map<Key, ConstraintGraphNode, Less>;
    using iterator = typename Map::iterator;

    void Clear() { m_nodes.clear(); }
    bool Empty() const { return m_nodes.empty(); }
    std::size_t Size() const { return m_nodes.size(); }
    iterator End() { return m_nodes.end(); }
    Map& Nodes() { return m_nodes; }
    const Map& Nodes() const { return m_nodes; }

    // An empty node for key (kept when it exists).
    ConstraintGraphNode& AddNode(const Key& key) { return m_nodes[key]; }

    // b is placed after a.
    void ConnectNodes(const Key& a, const Key& b)
    {
        m_nodes[a].successors.insert(b);
        m_nodes[b].predecessors.insert(a);
    }

    // The first node without predecessors, else the first with the fewest;
    // its predecessors are cut off before it is returned. End when empty.
    iterator FindSinkingNode()
    {
        iterator best = m_nodes.end();
        for (iterator it = m_nodes.begin(); it != m_nodes.end(); ++it) {
            if (it->second.predecessors.empty()) {
                best = it;
                break;
            }
            if (best == m_nodes.end() || it->second.predecessors.size() < best->second.predecessors.size())
                best = it;
        }
        if (best == m_nodes.end())
            return best;
        for (const Key& p : best->second.predecessors) {
            auto found = m_nodes.find(p);
            if (found != m_nodes.end())
                found->second.successors.erase(best->first);
        }
        best->second.predecessors.clear();
        return best;
    }

    // Takes the node out: its successors no longer wait for it.
    void RemoveNode(iterator node)
    {
        for (const Key& s : node->second.successors) {
            auto found = m_nodes.find(s);
            if (found != m_nodes.end())
                found->second.predecessors.erase(node->first);
        }
        m_nodes.erase(node);
    }

private:
    Map m_nodes;
};
