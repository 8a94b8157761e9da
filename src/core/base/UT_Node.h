/*
 * Links nodes into ordered trees and names places in them. A UT_Node carries its own links, so
 * walking from node to node needs no outside container. A UT_NodePosition holds indexes and no
 * pointers, so it can be stored, compared and sorted without the tree, then resolved against a
 * given top node with GetNode.
 */
#pragma once
// An intrusive ordered tree node, and the position of a node as the path of
// sibling indexes from the top of its tree (stable across copies of a tree).

#include <cstddef>
#include <initializer_list>
#include <vector>

class UT_Node {
public:
    UT_Node() = default;
    // A copied node would hold the same raw links while its neighbours still pointed at the
    // original, so copying is ruled out.
    UT_Node(const UT_Node&) = delete;
    UT_Node& operator=(const UT_Node&) = delete;
    // Detaches from the tree, then deletes the children.
    virtual ~UT_Node();

    void AppendChild(UT_Node& node);
    void PreAppendChild(UT_Node& node);
    void AddAfter(UT_Node& node);
    void AddBefore(UT_Node& node);
    void DetachFromGraph();
    void DeleteChildren();
    void ReassignIndexes();

    UT_Node* GetRootnode();
    const UT_Node* GetRootnode() const;
    UT_Node* GetLastNext();
    const UT_Node* GetLastNext() const;
    UT_Node* GetChildAt(unsigned i) const;
    unsigned CountImmediateChildren() const;
    UT_Node* GetNextLeaf();
    const UT_Node* GetNextLeaf() const;
    UT_Node* GetPreviousLeaf();
    const UT_Node* GetPreviousLeaf() const;

    // These getters are const but hand out mutable neighbours: a const node does not protect the
    // tree around it.
    UT_Node* GetParent() const { return m_parent; }
    UT_Node* GetFirstChild() const { return m_firstChild; }
    UT_Node* GetNext() const { return m_next; }
    UT_Node* GetPrevious() const { return m_previous; }
    unsigned GetIndex() const { return m_index; }
    UT_Node* GetLastChild() const;

private:
    UT_Node* m_parent = nullptr;
    UT_Node* m_firstChild = nullptr;
    UT_Node* m_next = nullptr;
    UT_Node* m_previous = nullptr;
    unsigned m_index = 0;
};

class UT_NodePosition {
public:
    UT_NodePosition() = default;
    explicit UT_NodePosition(const UT_Node* node);
    UT_NodePosition(std::initializer_list<unsigned> indexes) : m_indexes(indexes) {}

    void Set(const UT_Node& node);
    // Goes one level deeper: {0, 2} with 1 appended becomes {0, 2, 1}.
    void Append(unsigned index) { m_indexes.push_back(index); }

    UT_Node* GetNode(UT_Node* top) const;
    const UT_Node* GetNode(const UT_Node* top) const;

    unsigned EqualityLevel(const UT_NodePosition& other) const;

    const std::vector<unsigned>& Indexes() const { return m_indexes; }
    std::size_t Depth() const { return m_indexes.size(); }
    bool IsEmpty() const { return m_indexes.empty(); }

    // Vectors compare index by index and a prefix sorts first, so {0, 1} < {0, 1, 4} < {0, 2}: a
    // parent comes before its descendants, and they come before its next sibling.
    friend bool operator<(const UT_NodePosition& a, const UT_NodePosition& b) { return a.m_indexes < b.m_indexes; }
    friend bool operator>(const UT_NodePosition& a, const UT_NodePosition& b) { return a.m_indexes > b.m_indexes; }
    friend bool operator==(const UT_NodePosition& a, const UT_NodePosition& b) { return a.m_indexes == b.m_indexes; }
    friend bool operator!=(const UT_NodePosition& a, const UT_NodePosition& b) { return a.m_indexes != b.m_indexes; }

private:
    std::vector<unsigned> m_indexes;
};
